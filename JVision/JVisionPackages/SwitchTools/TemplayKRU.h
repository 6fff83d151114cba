#pragma once
// The switchgear cell template: the truck of a cell without a passport, its properties, size unit,
// property lists and property form. Subclasses draw the cell and the direction glyphs.
#include "JVMOI.h"
#include "Platform/Gdi/Gdi.h"

#include <QString>

class TTemplayKRU : public TControl,
                    public IMOPrint,
                    public IMOPassp,
                    public IMOResize,
                    public IMOProperties,
                    public IMOAdjust {
    Q_OBJECT
    Q_INTERFACES(IMOPrint IMOPassp IMOResize IMOProperties IMOAdjust)
  public:
    enum TDirection { ddAngle0, ddAngle180, ddAngle270, ddAngle90 };
    Q_ENUM(TDirection)
    enum TPosition { pWork, pRepair, pTest };
    Q_ENUM(TPosition)

    // The properties as one block: what Draw receives and the property form copies.
    struct TBasicProps {
        TDirection Direction = ddAngle90;
        double Scale = 1.0;
        bool UseLink = false;
        bool IsHideInPrint = false;
        TPosition Position = pWork;
        uint8_t ClassVoltageIndex = 8;
    };

  private:
    Q_PROPERTY(TTemplayKRU::TDirection Direction READ GetDirection WRITE SetDirection)
    Q_PROPERTY(double Scale READ GetScale WRITE SetScale)
    Q_PROPERTY(bool UseLink READ GetUseLink WRITE SetUseLink)
    Q_PROPERTY(bool IsHideInPrint READ GetIsHideInPrint WRITE SetIsHideInPrint)
    Q_PROPERTY(TTemplayKRU::TPosition Position READ GetPosition WRITE SetPosition)
    Q_PROPERTY(quint8 ClassVoltageIndex READ GetClassVoltageIndex WRITE SetClassVoltageIndex)

  public:
    Q_INVOKABLE explicit TTemplayKRU(QWidget *owner);
    ~TTemplayKRU() override;

    // Draws the cell for the block and sizes the control; the template itself draws nothing and
    // takes 10 x 9 units.
    virtual void Draw(platform::gdi::Canvas &canvas, const TBasicProps &props, bool mode);
    // The picture of a direction button (22 x 22); the template's is empty.
    virtual void DrawGlyph(platform::gdi::Canvas &canvas, int direction);

    // IMOPrint
    void BeforePrint() override;
    void AfterPrint() override;
    // IMOPassp: the cell takes no passport.
    void AddAllPasspsToGroups(const TCBAddPasspToGroup &) override {}
    void PasspsChanged(TPasGroup, const TCBGetPasspState &, const TCBGetPasspErrorString &) override {}
    // IMOResize
    void BaseSizeChanged(int32_t, int32_t) override {}
    void ScaleChanged(double scale) override;
    // IMOProperties
    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool fromEditor) override;
    // IMOAdjust
    void SetAdjustMode() override;
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override;

    const TBasicProps &Props() const { return props_; }
    void SetProps(const TBasicProps &props) { props_ = props; }
    // Draws once off screen with the current block, which sets the control's size.
    void DrawOnce();

    double Unit() const { return u_; }
    double HostScale() const { return hostScale_; }
    bool Mode() const { return mode_; }
    const QString &FormCaption() const { return formCaption_; }
    const QString &FormIcon() const { return formIcon_; }

    TDirection GetDirection() const { return props_.Direction; }
    void SetDirection(TDirection v) { props_.Direction = v; }
    double GetScale() const { return props_.Scale; }
    void SetScale(double v) { props_.Scale = v; }
    bool GetUseLink() const { return props_.UseLink; }
    void SetUseLink(bool v) { props_.UseLink = v; }
    bool GetIsHideInPrint() const { return props_.IsHideInPrint; }
    void SetIsHideInPrint(bool v) { props_.IsHideInPrint = v; }
    TPosition GetPosition() const { return props_.Position; }
    void SetPosition(TPosition v) { props_.Position = v; }
    quint8 GetClassVoltageIndex() const { return props_.ClassVoltageIndex; }
    void SetClassVoltageIndex(quint8 v) { props_.ClassVoltageIndex = v; }

    // Horizontal for ddAngle0 and ddAngle180.
    static bool Horizontal(TDirection d) { return d == ddAngle0 || d == ddAngle180; }

  protected:
    void paintEvent(QPaintEvent *event) override;

    TBasicProps props_;
    double u_ = 3.0;
    double hostScale_ = 1.0;
    bool mode_ = false;
    QString formCaption_;
    QString formIcon_;
};
