#pragma once
// The base of the package's objects: the property lists from one table per class, the repaint
// after a restore, the scale of fonts and drawing, the dotted frame of set-up mode, and no input of
// their own in set-up mode. THxPasspControl adds one passport in the normal polling group.
#include "JVMOI.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <utility>
#include <vector>

class QPainter;

class THxControl : public TControl, public IMOProperties, public IMOResize {
    Q_OBJECT
    Q_INTERFACES(IMOProperties IMOResize)
  public:
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(TAlignment)
    enum TTextLayout { tlTop, tlCenter, tlBottom };
    Q_ENUM(TTextLayout)
    enum THxOrientation { boVertical, boHorizontal };
    Q_ENUM(THxOrientation)

    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool fromEditor) override;
    void BaseSizeChanged(int32_t baseHeight, int32_t baseWidth) override;
    void ScaleChanged(double scale) override;

    // Arial, 10 points, black, Cyrillic charset.
    static TFont DefaultFont();

  protected:
    explicit THxControl(QWidget *owner);
    // Name and caption of every stored property, in order.
    virtual std::vector<std::pair<const char *, QString>> PropertyTable() const = 0;
    // Called after a restore and after a change of a property; repaints by default.
    virtual void PropertiesChanged() { update(); }

    bool event(QEvent *event) override;
    void DrawSetUpFrame(QPainter &p) const;

    QFont ScaledFont(const TFont &font) const;
    // The scaled font made the widget's own, so that the painter of each repaint starts with it:
    // a painter's setFont resolves the font and looks its glyphs' engine up again at every paint.
    void UseFont(const TFont &font);
    // The painter's font set to the scaled font unless it holds that font already (from UseFont).
    void SetPainterFont(QPainter &p, const TFont &font) const;
    int Scaled(int pixels) const;
    static QColor ToQColor(TColor c);

    double scale_ = 1;

  private:
    // The last font made, for the repaints of a polling pass.
    mutable TFont fontOf_;
    mutable double fontScale_ = 0;
    mutable QFont font_;
    QFont usedFont_; // the font UseFont gave the widget last
    bool fontUsed_ = false;
};

class THxPasspControl : public THxControl, public IMOPassp, public IMOChangePassp {
    Q_OBJECT
    Q_INTERFACES(IMOPassp IMOChangePassp)
    Q_PROPERTY(TPasspHeadObject *Passp READ GetPasspObject)
  public:
    TPasspHeadObject *GetPasspObject() const { return passp_; }

    void AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) override;
    void PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                       const TCBGetPasspErrorString &getErrorText) override;
    TPasspHead *GetPassp() override;
    bool SetPassp(const TPasspHead *head, uint8_t valueKind) override;

  protected:
    explicit THxPasspControl(QWidget *owner);
    // A new state (status, value or time changed); repaints by default.
    virtual void StateChanged() { update(); }
    void PropertiesChanged() override;

    bool Bound() const { return handle_ != nullptr; }
    // A state was received and its status is 0 to 4.
    bool GoodState() const { return hasState_ && state_.State <= 4; }
    // The value kind: the record's, before the first answer the one SetPassp stored.
    uint8_t ValueKind() const;
    // A copy of the last state to write, with the head and value kind when none came yet.
    TPassp WriteCopy() const;
    // The passport's information from the host, asked once per passport.
    bool Info(TPasspInfo &info);

    TPasspHeadObject *passp_;
    TPasspHandle handle_ = nullptr;
    TPassp state_{};
    bool hasState_ = false;

  private:
    bool infoAsked_ = false;
    bool infoKnown_ = false;
    TPasspInfo info_;
};

// A number with that many decimals and "." (the HMI's format settings).
QString HxFormatValue(double value, int decimals);
// The general number format.
QString HxFormatGeneral(double value);
