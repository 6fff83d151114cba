#pragma once
// The transformer template: properties, the fault passport, the blink timer, the error mark, the
// winding symbols and the property form. A concrete class draws the element (Draw).
#include "JVMOI.h"
#include "Platform/Gdi/Gdi.h"

#include <QPointer>
#include <QString>
#include <cstdint>

class QTimer;

class TTemplayTrans : public TControl,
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
    enum TActions { acChangeColor, acError, acBlink };
    Q_ENUM(TActions)
    enum TWinding { wNone, wWye, wWyeNull, wTriangle, wOpenTriangle, w3SinglePhase };
    Q_ENUM(TWinding)
    enum TTransVariety { ttTwo, ttThree };
    Q_ENUM(TTransVariety)
    enum TTransType { tpU, tpI };
    Q_ENUM(TTransType)

    // The look state: normal, fault signal present, error (2 is not used).
    static constexpr uint8_t kLookNormal = 0;
    static constexpr uint8_t kLookFault = 1;
    static constexpr uint8_t kLookError = 3;

    // The property block: what Draw receives and the property form copies as a whole (the
    // passport reference is copied on its own).
    struct TBasicPropsInOut {
        TDirection Direction = ddAngle0;
        double Scale = 1.0;
        bool UseLink = false;
        bool ValueSet = true;
        uint8_t ClassVoltageIndex = 0;
        TActions SignalAction = acError;
        uint8_t SignalClrClassIndex = 0;
        bool IsHideInPrint = false;
        TTransVariety TransVariety = ttTwo;
        TWinding Winding1 = wNone;
        TWinding Winding2 = wNone;
        TWinding Winding3 = wNone;
        int PenWidth = 1;
        TTransType ElementType = tpU;
        bool UseColorWindings = false;
        uint8_t WindingVI1 = 0;
        uint8_t WindingVI2 = 0;
        uint8_t WindingVI3 = 0;
        uint8_t LookState = kLookNormal;
    };

  private:
    Q_PROPERTY(TDirection Direction READ Direction WRITE SetDirection)
    Q_PROPERTY(double Scale READ Scale WRITE SetScale)
    Q_PROPERTY(bool UseLink READ UseLink WRITE SetUseLink)
    Q_PROPERTY(TPasspHeadObject *Passport READ Passport)
    Q_PROPERTY(bool ValueSet READ ValueSet WRITE SetValueSet)
    Q_PROPERTY(quint8 ClassVoltageIndex READ ClassVoltageIndex WRITE SetClassVoltageIndex)
    Q_PROPERTY(TActions SignalAction READ SignalAction WRITE SetSignalAction)
    Q_PROPERTY(quint8 SignalClrClassIndex READ SignalClrClassIndex WRITE SetSignalClrClassIndex)
    Q_PROPERTY(bool IsHideInPrint READ IsHideInPrint WRITE SetIsHideInPrint)
    Q_PROPERTY(TTransVariety TransVariety READ TransVariety WRITE SetTransVariety)
    Q_PROPERTY(TWinding Winding1 READ Winding1 WRITE SetWinding1)
    Q_PROPERTY(TWinding Winding2 READ Winding2 WRITE SetWinding2)
    Q_PROPERTY(TWinding Winding3 READ Winding3 WRITE SetWinding3)
    Q_PROPERTY(int PenWidth READ PenWidth WRITE SetPenWidth)
    Q_PROPERTY(TTransType ElementType READ ElementType WRITE SetElementType)
    Q_PROPERTY(bool UseColorWindings READ UseColorWindings WRITE SetUseColorWindings)
    Q_PROPERTY(quint8 WindingVI1 READ WindingVI1 WRITE SetWindingVI1)
    Q_PROPERTY(quint8 WindingVI2 READ WindingVI2 WRITE SetWindingVI2)
    Q_PROPERTY(quint8 WindingVI3 READ WindingVI3 WRITE SetWindingVI3)

  public:
    ~TTemplayTrans() override;

    // The published properties.
    TDirection Direction() const { return props_.Direction; }
    void SetDirection(TDirection v) { Set(props_.Direction, v); }
    double Scale() const { return props_.Scale; }
    void SetScale(double v) { Set(props_.Scale, v); }
    bool UseLink() const { return props_.UseLink; }
    void SetUseLink(bool v) { Set(props_.UseLink, v); }
    TPasspHeadObject *Passport() const { return passport_; }
    bool ValueSet() const { return props_.ValueSet; }
    void SetValueSet(bool v) { Set(props_.ValueSet, v); }
    quint8 ClassVoltageIndex() const { return props_.ClassVoltageIndex; }
    void SetClassVoltageIndex(quint8 v) { Set(props_.ClassVoltageIndex, v); }
    TActions SignalAction() const { return props_.SignalAction; }
    void SetSignalAction(TActions v) { Set(props_.SignalAction, v); }
    quint8 SignalClrClassIndex() const { return props_.SignalClrClassIndex; }
    void SetSignalClrClassIndex(quint8 v) { Set(props_.SignalClrClassIndex, v); }
    bool IsHideInPrint() const { return props_.IsHideInPrint; }
    void SetIsHideInPrint(bool v) { Set(props_.IsHideInPrint, v); }
    TTransVariety TransVariety() const { return props_.TransVariety; }
    void SetTransVariety(TTransVariety v) { Set(props_.TransVariety, v); }
    TWinding Winding1() const { return props_.Winding1; }
    void SetWinding1(TWinding v) { Set(props_.Winding1, v); }
    TWinding Winding2() const { return props_.Winding2; }
    void SetWinding2(TWinding v) { Set(props_.Winding2, v); }
    TWinding Winding3() const { return props_.Winding3; }
    void SetWinding3(TWinding v) { Set(props_.Winding3, v); }
    int PenWidth() const { return props_.PenWidth; }
    void SetPenWidth(int v) { Set(props_.PenWidth, v); }
    TTransType ElementType() const { return props_.ElementType; }
    void SetElementType(TTransType v) { Set(props_.ElementType, v); }
    bool UseColorWindings() const { return props_.UseColorWindings; }
    void SetUseColorWindings(bool v) { Set(props_.UseColorWindings, v); }
    quint8 WindingVI1() const { return props_.WindingVI1; }
    void SetWindingVI1(quint8 v) { Set(props_.WindingVI1, v); }
    quint8 WindingVI2() const { return props_.WindingVI2; }
    void SetWindingVI2(quint8 v) { Set(props_.WindingVI2, v); }
    quint8 WindingVI3() const { return props_.WindingVI3; }
    void SetWindingVI3(quint8 v) { Set(props_.WindingVI3, v); }

    // The whole block (the property form's copy) and the run-time state the tests look at.
    const TBasicPropsInOut &Props() const { return props_; }
    void SetProps(const TBasicPropsInOut &props);
    bool WorkMode() const { return workMode_; }
    uint8_t LookState() const { return props_.LookState; }
    uint8_t LastPasspError() const { return lastError_; }
    bool Blinking() const { return blinkTimer_ != nullptr; }
    bool BlinkToggle() const { return blinkToggle_; }
    QString Hint() const { return hint_; }
    bool HintShown() const { return showHint_; }
    double Unit() const { return u_; }
    double HostScale() const { return hostScale_; }
    const QString &FormCaption() const { return formCaption_; }
    const QString &FormIcon() const { return formIcon_; }

    // Draws the element onto the canvas and sizes it; painting calls it with the element's own
    // canvas and block.
    virtual void Draw(platform::gdi::Canvas &canvas, const TBasicPropsInOut &props, bool workMode) = 0;
    virtual void DrawGlyph(platform::gdi::Canvas &canvas, TDirection direction) = 0;
    // Draws on a scratch canvas so that the element takes the size its properties give.
    void Redraw();

    // IMOPrint
    void BeforePrint() override;
    void AfterPrint() override;
    // IMOPassp
    void AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) override;
    void PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                       const TCBGetPasspErrorString &getErrorText) override;
    // IMOResize
    void BaseSizeChanged(int32_t baseHeight, int32_t baseWidth) override;
    void ScaleChanged(double scale) override;
    // IMOProperties
    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool fromEditor) override;
    // IMOAdjust
    void SetAdjustMode() override;
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override;

  protected:
    explicit TTemplayTrans(QWidget *owner);

    // The colour of a voltage class (black for an index the table lacks).
    static TColor ClassColor(int index);
    // The blink timer: started once while the fault lasts, stopped as the element rules say.
    void StartBlink();
    void StopBlink();
    // The silver error mark with the short mark of the last passport error.
    void DrawErrorMark(platform::gdi::Canvas &canvas);
    // One winding symbol at the reference point (x, y) in units.
    void DrawWindings(platform::gdi::Canvas &canvas, TWinding winding, double x, double y, TColor color) const;
    // Resizes the element (Draw's last step).
    void SetElementSize(int width, int height);

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

    TBasicPropsInOut props_;
    TPasspHeadObject *passport_;
    TPasspHandle state_ = nullptr;
    bool workMode_ = false;
    uint8_t lastError_ = 0;
    QTimer *blinkTimer_ = nullptr;
    TColor blinkNormal_, blinkFault_, blinkCurrent_;
    bool blinkToggle_ = false;
    // Set by a Draw that started the timer, so that the same Draw does not stop it.
    bool blinkStartedNow_ = false;
    double u_ = 3.0;
    double hostScale_ = 1.0;
    QString formCaption_;
    QString formIcon_;

  private:
    template <class V> void Set(V &field, V value) {
        field = value;
        update();
    }
    void SetHint(const QString &text, bool show);
    void BlinkTick();

    QString hint_;
    bool showHint_ = false;
};
