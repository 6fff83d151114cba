#pragma once
// The common base of the switching devices (breaker, disconnector, earthing switch, fuse, cell with
// a withdrawable breaker). Two discrete passports make one display state: the main one ("IO") says
// on or off, the second one ("OO") is a fault signal (the truck position of the cell). The base binds
// and evaluates them, shows passport errors, blinks on faults, shows and acknowledges alarms and
// holds the control set(s); the subclasses draw the shapes.
//
// Display states: 0 not polled yet (or DefaultSost 0), 1 on, 2 off, 3 fault, 4 error.
#include "JVMOI.h"
#include "SwitchToolsRegisterAllClasses.h"

#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>

class QTimer;
class QWidget;

// A control set: the operator writes 1 or 0 through it.
struct TCntrl {
    bool Use = false;                     // CanControlBaseParam / C2CanControlBaseParam
    bool UseSeparate = false;             // UseControlPassp / C2UseControlPassp: write to Passport
    TPasspHeadObject *Passport = nullptr; // CPassport / C2Passport (owned by the element)
    QString Info;                         // caption of the set's group in the control window
    QString Txt1;
    TColor Clr1 = TColor(0x008000); // clGreen
    QString Txt0;
    TColor Clr0 = TColor(0x0000FF);   // clRed
    QString Cmd1, Cmd0;               // button captions
    QString Cnf1, Cnf0;               // confirmation questions; empty: none
    QString Evt1, Evt0;               // event texts after a successful write; empty: none
    TPasspHandle StateRec = nullptr;  // run time: the host's record of the control passport
    uint8_t Polled1 = 0, Polled2 = 0; // run time: 254 and 1 once added to polling
};

// How the property form presents a class.
struct TFormProps {
    QString Caption;
    QString IconName;           // a package icon (SwitchToolsIcon)
    bool AllDirections = false; // otherwise only the 180° and 270° buttons
    bool ColorBoxVisible = true;
    QString PasspTabCaption;
};

class TTemplay2Signals : public TControl,
                         public IMOAlarms,
                         public IMOChangePassp,
                         public IMOPrint,
                         public IMOPassp,
                         public IMOResize,
                         public IMOProperties,
                         public IMOAdjust {
    Q_OBJECT
    Q_INTERFACES(IMOAlarms IMOChangePassp IMOPrint IMOPassp IMOResize IMOProperties IMOAdjust)

  public:
    enum TDirection { ddAngle0, ddAngle180, ddAngle270, ddAngle90 };
    Q_ENUM(TDirection)
    enum TActions { acChangeColor, acError, acBlink };
    Q_ENUM(TActions)
    enum TAlarmActions { aaBorderBlink, aaChangeColor, aaBorder };
    Q_ENUM(TAlarmActions)

    // The element's property block (the property form edits a copy). The passport objects are the
    // element's own; CopyProps copies their contents.
    struct TBasicPropsInOut {
        double Scale = 1.0;
        uint8_t ElWidth = 1;
        TDirection Direction = ddAngle0;
        bool UseLink = false;
        uint8_t Sost = 0; // display state
        uint8_t ClassVoltageIndex = 0;
        bool IsHideInPrint = false;
        TPasspHandle IOState = nullptr;
        TPasspHeadObject *IOPassport = nullptr;
        bool IOValueSet = true;
        uint8_t IOVClassIndexOn = 0;
        uint8_t IOVClassIndexOff = 0;
        bool IOAlarmUse = false;
        TAlarmActions IOAlarmViewState = aaBorderBlink;
        TColor IOAlarmViewColor = TColor(0x0000FF); // clRed
        bool IOAlarmCanFixit = false;
        TDateTime IOTime = 0;
        uint32_t IOValue = 0;
        bool UseOutOrder = false;
        TPasspHandle OOState = nullptr;
        TPasspHeadObject *OOPassport = nullptr;
        bool OOValueSet = true;
        TActions OOAction = acError;
        uint8_t OOClrClassIndex = 0;
        uint8_t OOSost = 254;
        TDateTime OOTime = 0;
        uint32_t OOValue = 0;
        uint8_t State = 0; // truck position: 0 unknown, 1 rolled in, 2 rolled out
        uint8_t PrevState = 0;
        TCntrl C;
        TCntrl C2;
        bool UseDiagInNOffSost = false;
        bool NeedConfirm = false;
        uint8_t DefaultSost = 0;
    };

  private:
    Q_PROPERTY(TDirection Direction READ GetDirection WRITE SetDirection)
    Q_PROPERTY(double Scale READ GetScale WRITE SetScale)
    Q_PROPERTY(quint8 ElWidth READ GetElWidth WRITE SetElWidth)
    Q_PROPERTY(bool UseLink READ GetUseLink WRITE SetUseLink)
    Q_PROPERTY(bool UseOutOrder READ GetUseOutOrder WRITE SetUseOutOrder)
    Q_PROPERTY(quint8 ClassVoltageIndex READ GetClassVoltageIndex WRITE SetClassVoltageIndex)
    Q_PROPERTY(bool IsHideInPrint READ GetIsHideInPrint WRITE SetIsHideInPrint)
    Q_PROPERTY(quint8 DefaultSost READ GetDefaultSost WRITE SetDefaultSost)
    Q_PROPERTY(TPasspHeadObject *IOPassport READ GetIOPassport)
    Q_PROPERTY(bool IOValueSet READ GetIOValueSet WRITE SetIOValueSet)
    Q_PROPERTY(quint8 IOVClassIndexOn READ GetIOVClassIndexOn WRITE SetIOVClassIndexOn)
    Q_PROPERTY(quint8 IOVClassIndexOff READ GetIOVClassIndexOff WRITE SetIOVClassIndexOff)
    Q_PROPERTY(bool IOAlarmUse READ GetIOAlarmUse WRITE SetIOAlarmUse)
    Q_PROPERTY(TAlarmActions IOAlarmViewState READ GetIOAlarmViewState WRITE SetIOAlarmViewState)
    Q_PROPERTY(TColor IOAlarmViewColor READ GetIOAlarmViewColor WRITE SetIOAlarmViewColor)
    Q_PROPERTY(bool IOAlarmCanFixit READ GetIOAlarmCanFixit WRITE SetIOAlarmCanFixit)
    Q_PROPERTY(TPasspHeadObject *OOPassport READ GetOOPassport)
    Q_PROPERTY(bool OOValueSet READ GetOOValueSet WRITE SetOOValueSet)
    Q_PROPERTY(TActions OOAction READ GetOOAction WRITE SetOOAction)
    Q_PROPERTY(quint8 OOClrClassIndex READ GetOOClrClassIndex WRITE SetOOClrClassIndex)
    Q_PROPERTY(bool NeedConfirm READ GetNeedConfirm WRITE SetNeedConfirm)
    Q_PROPERTY(bool UseDiagInNOffSost READ GetUseDiagInNOffSost WRITE SetUseDiagInNOffSost)
    Q_PROPERTY(quint8 State READ GetState WRITE SetState)
    // Control set C.
    Q_PROPERTY(bool CanControlBaseParam READ GetCanControlBaseParam WRITE SetCanControlBaseParam)
    Q_PROPERTY(bool UseControlPassp READ GetUseControlPassp WRITE SetUseControlPassp)
    Q_PROPERTY(TPasspHeadObject *CPassport READ GetCPassport)
    Q_PROPERTY(QString CInfo READ GetCInfo WRITE SetCInfo)
    Q_PROPERTY(QString CTxt1 READ GetCTxt1 WRITE SetCTxt1)
    Q_PROPERTY(TColor CClr1 READ GetCClr1 WRITE SetCClr1)
    Q_PROPERTY(QString CTxt0 READ GetCTxt0 WRITE SetCTxt0)
    Q_PROPERTY(TColor CClr0 READ GetCClr0 WRITE SetCClr0)
    Q_PROPERTY(QString CCmd1 READ GetCCmd1 WRITE SetCCmd1)
    Q_PROPERTY(QString CCmd0 READ GetCCmd0 WRITE SetCCmd0)
    Q_PROPERTY(QString CCnf1 READ GetCCnf1 WRITE SetCCnf1)
    Q_PROPERTY(QString CCnf0 READ GetCCnf0 WRITE SetCCnf0)
    Q_PROPERTY(QString CEvt1 READ GetCEvt1 WRITE SetCEvt1)
    Q_PROPERTY(QString CEvt0 READ GetCEvt0 WRITE SetCEvt0)
    // Control set C2 (the cell's truck).
    Q_PROPERTY(bool C2CanControlBaseParam READ GetC2CanControlBaseParam WRITE SetC2CanControlBaseParam)
    Q_PROPERTY(bool C2UseControlPassp READ GetC2UseControlPassp WRITE SetC2UseControlPassp)
    Q_PROPERTY(TPasspHeadObject *C2Passport READ GetC2Passport)
    Q_PROPERTY(QString C2Info READ GetC2Info WRITE SetC2Info)
    Q_PROPERTY(QString C2Txt1 READ GetC2Txt1 WRITE SetC2Txt1)
    Q_PROPERTY(TColor C2Clr1 READ GetC2Clr1 WRITE SetC2Clr1)
    Q_PROPERTY(QString C2Txt0 READ GetC2Txt0 WRITE SetC2Txt0)
    Q_PROPERTY(TColor C2Clr0 READ GetC2Clr0 WRITE SetC2Clr0)
    Q_PROPERTY(QString C2Cmd1 READ GetC2Cmd1 WRITE SetC2Cmd1)
    Q_PROPERTY(QString C2Cmd0 READ GetC2Cmd0 WRITE SetC2Cmd0)
    Q_PROPERTY(QString C2Cnf1 READ GetC2Cnf1 WRITE SetC2Cnf1)
    Q_PROPERTY(QString C2Cnf0 READ GetC2Cnf0 WRITE SetC2Cnf0)
    Q_PROPERTY(QString C2Evt1 READ GetC2Evt1 WRITE SetC2Evt1)
    Q_PROPERTY(QString C2Evt0 READ GetC2Evt0 WRITE SetC2Evt0)

  public:
    ~TTemplay2Signals() override;

    // The element's drawing in its current display state with that property block; it may set the
    // element's size (SetDrawnSize). Called by the paint event, and by the property form on a
    // canvas of its own.
    virtual void Draw(platform::gdi::Canvas &canvas, TBasicPropsInOut &props) = 0;
    // The 24 x 24 picture of a direction button of the property form.
    virtual void DrawGlyph(platform::gdi::Canvas &canvas, TDirection direction) = 0;

    // IMOProperties (a subclass appends its own rows after calling these).
    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool fromEditor) override;
    // IMOAlarms
    void AlarmsChanged(TGetAlarmFunc getAlarm) override;
    // IMOChangePassp
    TPasspHead *GetPassp() override;
    bool SetPassp(const TPasspHead *head, uint8_t valueKind) override;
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
    // IMOAdjust
    void SetAdjustMode() override;
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override;

    // The click sequence: write a control value or acknowledge the standing alarm.
    void ChangePasspValue(QObject *sender);

    // The property block, and a copy of another element's (passport contents, both control sets,
    // State); the display state, run-time records and timers stay.
    TBasicPropsInOut &Props() { return props_; }
    const TBasicPropsInOut &Props() const { return props_; }
    void CopyProps(const TTemplay2Signals &source);
    const TFormProps &FormProps() const { return formProps_; }

    // Draws once on a scratch canvas (the element takes the size its drawing sets) and repaints.
    void Redraw();
    // Which mouse handling the element has: the click sequence, the mouse button, hover. The
    // property form's preview switches all off.
    void SetMouseHandling(bool click, bool mouseDown, bool hover);

    // Run-time state, read by tests, the control windows and the subclasses.
    uint8_t DisplayState() const { return props_.Sost; }
    uint8_t ErrorCode() const { return errorCode_; }
    bool WorkMode() const { return workMode_; }
    bool AlarmShown() const { return alarmShown_; }
    bool AlarmPhase() const { return alarmPhase_; }
    bool AlarmFrameVisible() const { return alarmFrameDrawn_; }
    bool HintsOn() const { return hintsOn_; }
    bool Hover() const { return hover_; }
    bool Blinking() const { return blinkTimer_ != nullptr; }
    TColor BlinkColor() const { return blinkColor_; }
    double HostScale() const { return hostScale_; }
    QString HintText() const { return hint_; }
    QPoint ClickPos() const { return clickPos_; }

    // Property accessors.
    TDirection GetDirection() const { return props_.Direction; }
    void SetDirection(TDirection v);
    double GetScale() const { return props_.Scale; }
    void SetScale(double v);
    quint8 GetElWidth() const { return props_.ElWidth; }
    void SetElWidth(quint8 v);
    bool GetUseLink() const { return props_.UseLink; }
    void SetUseLink(bool v);
    bool GetUseOutOrder() const { return props_.UseOutOrder; }
    void SetUseOutOrder(bool v) { props_.UseOutOrder = v; }
    quint8 GetClassVoltageIndex() const { return props_.ClassVoltageIndex; }
    void SetClassVoltageIndex(quint8 v);
    bool GetIsHideInPrint() const { return props_.IsHideInPrint; }
    void SetIsHideInPrint(bool v) { props_.IsHideInPrint = v; }
    quint8 GetDefaultSost() const { return props_.DefaultSost; }
    void SetDefaultSost(quint8 v);
    TPasspHeadObject *GetIOPassport() const { return props_.IOPassport; }
    bool GetIOValueSet() const { return props_.IOValueSet; }
    void SetIOValueSet(bool v) { props_.IOValueSet = v; }
    quint8 GetIOVClassIndexOn() const { return props_.IOVClassIndexOn; }
    void SetIOVClassIndexOn(quint8 v);
    quint8 GetIOVClassIndexOff() const { return props_.IOVClassIndexOff; }
    void SetIOVClassIndexOff(quint8 v);
    bool GetIOAlarmUse() const { return props_.IOAlarmUse; }
    void SetIOAlarmUse(bool v) { props_.IOAlarmUse = v; }
    TAlarmActions GetIOAlarmViewState() const { return props_.IOAlarmViewState; }
    void SetIOAlarmViewState(TAlarmActions v) { props_.IOAlarmViewState = v; }
    TColor GetIOAlarmViewColor() const { return props_.IOAlarmViewColor; }
    void SetIOAlarmViewColor(TColor v) { props_.IOAlarmViewColor = v; }
    bool GetIOAlarmCanFixit() const { return props_.IOAlarmCanFixit; }
    void SetIOAlarmCanFixit(bool v) { props_.IOAlarmCanFixit = v; }
    TPasspHeadObject *GetOOPassport() const { return props_.OOPassport; }
    bool GetOOValueSet() const { return props_.OOValueSet; }
    void SetOOValueSet(bool v) { props_.OOValueSet = v; }
    TActions GetOOAction() const { return props_.OOAction; }
    void SetOOAction(TActions v);
    quint8 GetOOClrClassIndex() const { return props_.OOClrClassIndex; }
    void SetOOClrClassIndex(quint8 v);
    bool GetNeedConfirm() const { return props_.NeedConfirm; }
    void SetNeedConfirm(bool v) { props_.NeedConfirm = v; }
    bool GetUseDiagInNOffSost() const { return props_.UseDiagInNOffSost; }
    void SetUseDiagInNOffSost(bool v);
    quint8 GetState() const { return props_.State; }
    void SetState(quint8 v);

    bool GetCanControlBaseParam() const { return props_.C.Use; }
    void SetCanControlBaseParam(bool v) { props_.C.Use = v; }
    bool GetUseControlPassp() const { return props_.C.UseSeparate; }
    void SetUseControlPassp(bool v) { props_.C.UseSeparate = v; }
    TPasspHeadObject *GetCPassport() const { return props_.C.Passport; }
    QString GetCInfo() const { return props_.C.Info; }
    void SetCInfo(const QString &v) { props_.C.Info = v; }
    QString GetCTxt1() const { return props_.C.Txt1; }
    void SetCTxt1(const QString &v) { props_.C.Txt1 = v; }
    TColor GetCClr1() const { return props_.C.Clr1; }
    void SetCClr1(TColor v) { props_.C.Clr1 = v; }
    QString GetCTxt0() const { return props_.C.Txt0; }
    void SetCTxt0(const QString &v) { props_.C.Txt0 = v; }
    TColor GetCClr0() const { return props_.C.Clr0; }
    void SetCClr0(TColor v) { props_.C.Clr0 = v; }
    QString GetCCmd1() const { return props_.C.Cmd1; }
    void SetCCmd1(const QString &v) { props_.C.Cmd1 = v; }
    QString GetCCmd0() const { return props_.C.Cmd0; }
    void SetCCmd0(const QString &v) { props_.C.Cmd0 = v; }
    QString GetCCnf1() const { return props_.C.Cnf1; }
    void SetCCnf1(const QString &v) { props_.C.Cnf1 = v; }
    QString GetCCnf0() const { return props_.C.Cnf0; }
    void SetCCnf0(const QString &v) { props_.C.Cnf0 = v; }
    QString GetCEvt1() const { return props_.C.Evt1; }
    void SetCEvt1(const QString &v) { props_.C.Evt1 = v; }
    QString GetCEvt0() const { return props_.C.Evt0; }
    void SetCEvt0(const QString &v) { props_.C.Evt0 = v; }

    bool GetC2CanControlBaseParam() const { return props_.C2.Use; }
    void SetC2CanControlBaseParam(bool v) { props_.C2.Use = v; }
    bool GetC2UseControlPassp() const { return props_.C2.UseSeparate; }
    void SetC2UseControlPassp(bool v) { props_.C2.UseSeparate = v; }
    TPasspHeadObject *GetC2Passport() const { return props_.C2.Passport; }
    QString GetC2Info() const { return props_.C2.Info; }
    void SetC2Info(const QString &v) { props_.C2.Info = v; }
    QString GetC2Txt1() const { return props_.C2.Txt1; }
    void SetC2Txt1(const QString &v) { props_.C2.Txt1 = v; }
    TColor GetC2Clr1() const { return props_.C2.Clr1; }
    void SetC2Clr1(TColor v) { props_.C2.Clr1 = v; }
    QString GetC2Txt0() const { return props_.C2.Txt0; }
    void SetC2Txt0(const QString &v) { props_.C2.Txt0 = v; }
    TColor GetC2Clr0() const { return props_.C2.Clr0; }
    void SetC2Clr0(TColor v) { props_.C2.Clr0 = v; }
    QString GetC2Cmd1() const { return props_.C2.Cmd1; }
    void SetC2Cmd1(const QString &v) { props_.C2.Cmd1 = v; }
    QString GetC2Cmd0() const { return props_.C2.Cmd0; }
    void SetC2Cmd0(const QString &v) { props_.C2.Cmd0 = v; }
    QString GetC2Cnf1() const { return props_.C2.Cnf1; }
    void SetC2Cnf1(const QString &v) { props_.C2.Cnf1 = v; }
    QString GetC2Cnf0() const { return props_.C2.Cnf0; }
    void SetC2Cnf0(const QString &v) { props_.C2.Cnf0 = v; }
    QString GetC2Evt1() const { return props_.C2.Evt1; }
    void SetC2Evt1(const QString &v) { props_.C2.Evt1 = v; }
    QString GetC2Evt0() const { return props_.C2.Evt0; }
    void SetC2Evt0(const QString &v) { props_.C2.Evt0 = v; }

    // The 14 rows of a control set (CanControlBaseParam, UseControlPassp, CPassport, CInfo ... CEvt0,
    // or the C2 names with second) with their texts after the prefix ("1.", "2.").
    static void AddControlSetRows(TMOPropList &list, bool second, const QString &prefixText);

  protected:
    explicit TTemplay2Signals(QWidget *owner);

    // Every Draw begins here: clear brush, pen width ElWidth (1 for 0) x host scale rounded, pen
    // colour of ClassVoltageIndex; sets the unit u = 3 x Scale x host scale.
    void DrawPart(platform::gdi::Canvas &canvas, const TBasicPropsInOut &props);
    // The short error mark of the current error code, red, in the middle of the element.
    void WriteError(platform::gdi::Canvas &canvas);
    // Fault blinking: a 400 ms timer alternating the blink colour between ClassVoltageIndex and
    // OOClrClassIndex (only when none runs); DelTimer stops it.
    void InsTimer();
    void DelTimer();
    // A line between points in units u (each coordinate rounded after multiplying by u), and one in
    // pixels.
    void DoLine(platform::gdi::Canvas &canvas, double x1, double y1, double x2, double y2);
    void DoLine2(platform::gdi::Canvas &canvas, int x1, int y1, int x2, int y2);
    // Places a window at the last click position (screen coordinates), or centred on the screen when
    // there was none, then inside the work area.
    void CalcMessBoxPosition(QWidget *form);
    // Sets the element's size when its drawing gives another one.
    void SetDrawnSize(int width, int height);
    // The alarm frame on or off.
    void SetAlarm(bool on);
    // The mouse enters (hover) or leaves.
    void MouseEnter();
    void MouseLeave();
    void MouseDown(Qt::MouseButton button, const QPoint &pos);

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

    // Set by each subclass's constructor.
    TFormProps formProps_;
    // Rows of the property lists that depend on the class: DefaultSost (the disconnector) and the
    // rows of set C in the published list (all but the cell).
    bool listDefaultSost_ = false;
    bool listControlSet_ = true;
    // The cell: the main passport is evaluated also on a "fault" (truck rolled in), and a change of
    // State alone repaints.
    bool truckCell_ = false;

    TBasicPropsInOut props_;
    double u_ = 3.0;
    double hostScale_ = 1.0;
    bool hover_ = false;
    bool workMode_ = false;
    uint8_t lastSost_ = 0;
    uint8_t errorCode_ = 0;
    TColor blinkColor_ = TColor(0);
    QString hint_;

  private:
    void setHint(const QString &text);
    void setHintsOn(bool on);
    void blinkTick();
    void alarmTick();
    void onClick();

    QTimer *blinkTimer_ = nullptr;
    bool blinkPhase_ = false;
    std::array<TColor, 2> blinkColors_{};
    QTimer *alarmTimer_ = nullptr;
    bool alarmPhase_ = false;
    bool alarmShown_ = false;
    bool alarmFrameDrawn_ = false;
    bool hintsOn_ = false;
    QPoint clickPos_;
    bool pressed_ = false;
    bool handlesClick_ = true;
    bool handlesMouseDown_ = true;
    bool handlesHover_ = true;
    bool drawing_ = false;
};

using TDirection = TTemplay2Signals::TDirection;
using TActions = TTemplay2Signals::TActions;
using TAlarmActions = TTemplay2Signals::TAlarmActions;
using TBasicPropsInOut = TTemplay2Signals::TBasicPropsInOut;
