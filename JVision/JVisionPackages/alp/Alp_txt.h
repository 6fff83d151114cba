/*
 * Declares a host control that wraps a single QLabel and exposes its look, text and passport as Qt
 * properties. The host drives it through three interfaces: one switches between set-up and work
 * mode, one lists the properties and one reports scale changes. The alarm service enters through
 * two static callbacks that forward to OnState and OnAlarm.
 */
#pragma once
// "Сообщение": a label bound to one passport. In work mode it shows the message of the last active
// record the alarm service sends for that passport; in set-up mode its design-time text.
#include "JVMOI.h"

class QLabel;

class TAlpTxt : public TControl, public IMOAdjust, public IMOProperties, public IMOResize {
    Q_OBJECT
    Q_INTERFACES(IMOAdjust IMOProperties IMOResize)
  public:
    // The edit dialog casts a combo box index straight to this type, so the order must match its
    // items: left 0, right 1, centre 2. TTextLayout is bound the same way, but has its centre at
    // 1.
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(TAlignment)
    enum TTextLayout { tlTop, tlCenter, tlBottom };
    Q_ENUM(TTextLayout)

  private:
    // The passport has no WRITE accessor: callers change the PasspHead inside the object they
    // read.
    Q_PROPERTY(bool bktransparent READ GetBkTransparent WRITE SetBkTransparent)
    Q_PROPERTY(TColor bkclr READ GetBkClr WRITE SetBkClr)
    Q_PROPERTY(TFont font READ GetFont WRITE SetFont)
    Q_PROPERTY(TPasspHeadObject *passphead READ GetPasspHead)
    Q_PROPERTY(bool autosz READ GetAutoSz WRITE SetAutoSz)
    Q_PROPERTY(QString txt READ GetTxt WRITE SetTxt)
    Q_PROPERTY(TAlignment align READ GetAlign WRITE SetAlign)
    Q_PROPERTY(TTextLayout layout READ GetLayout WRITE SetLayout)

  public:
    // Q_INVOKABLE lets the meta-object system create the control from its class information.
    Q_INVOKABLE explicit TAlpTxt(QWidget *owner);
    ~TAlpTxt() override;

    bool GetBkTransparent() const { return bktransparent_; }
    void SetBkTransparent(bool v);
    TColor GetBkClr() const { return bkclr_; }
    void SetBkClr(TColor v);
    TFont GetFont() const { return font_; }
    void SetFont(const TFont &f);
    // Gives the live object, not a copy, so a write through it changes the passport OnAlarm
    // compares with.
    TPasspHeadObject *GetPasspHead() const { return passphead_; }
    bool GetAutoSz() const { return autosz_; }
    void SetAutoSz(bool v);
    QString GetTxt() const { return txt_; }
    void SetTxt(const QString &v);
    TAlignment GetAlign() const { return align_; }
    void SetAlign(TAlignment v);
    TTextLayout GetLayout() const { return layout_; }
    void SetLayout(TTextLayout v);

    // IMOAdjust
    void SetAdjustMode() override;
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override;
    // IMOProperties
    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool fromEditor) override;
    // IMOResize
    void BaseSizeChanged(int32_t, int32_t) override {}
    void ScaleChanged(double scale) override;

    // Static because the service is given plain function pointers; the last argument carries the
    // object's address back.
    static void MessageStateProc(uint8_t station, uint8_t connected, intptr_t object);
    static void MessageAlarmProc(uint8_t station, const TAlrmStr *record, intptr_t object);
    void OnState(uint8_t station, bool connected);
    void OnAlarm(uint8_t station, const TAlrmStr &record);

    // The text on screen, which may be "?", empty or an alarm message, whereas GetTxt gives the
    // design text.
    QString Caption() const;
    void SetCaption(const QString &text);
    QLabel *Label() const { return label_; }
    int32_t SubscriptionId() const { return subscription_; }
    double Scale() const { return scale_; }
    bool Connected() const { return connected_; }

  private:
    void ApplyLook();
    void FitText();

    bool bktransparent_ = true;
    TColor bkclr_ = 0xFFFFFF;
    // Kept at its unscaled size; the label gets a scaled copy.
    TFont font_;
    TPasspHeadObject *passphead_;
    bool autosz_ = true;
    QString txt_ = QStringLiteral("Сообщение");
    TAlignment align_ = taCenter;
    TTextLayout layout_ = tlCenter;
    QLabel *label_;
    double scale_ = 1.0;
    // Id from AlarmsSubscribe; a negative value means there is nothing to unsubscribe.
    int32_t subscription_ = -1;
    bool connected_ = false;
};
// Makes the enum types known to QVariant.
Q_DECLARE_METATYPE(TAlpTxt::TAlignment)
Q_DECLARE_METATYPE(TAlpTxt::TTextLayout)

inline constexpr TGUID kAlpTxtId = TGUID::parse("{7C08079B-178D-4EC0-9CD0-665A3F1344BE}");
