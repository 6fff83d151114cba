/*
 * Declares a widget that its host drives through six interfaces and through Qt properties.
 * Configuration sits in one TBusLineSettings value, while handles, look state and hint are
 * separate members, so replacing the settings leaves an existing binding as it is. A host restores
 * properties and calls AfterRestoreProperties, binds with AddAllPasspsToGroups, then reports polls
 * through PasspsChanged. SetAdjustMode and SetWorkMode choose what is shown until a poll decides
 * the look.
 */
#pragma once
// The bus or line element: a horizontal or vertical bar in the colour of a voltage class whose look
// follows up to two discrete passports (energized, broken); a passport in error shows the error mark.
#include "JVMOI.h"
#include "Platform/Gdi/Gdi.h"

#include <QString>
#include <cstdint>

// Every setting of the element: the property form edits a copy of it. The element itself keeps the
// two heads in its passport objects.
struct TBusLineSettings {
    // Held as int, as are the line types below, so this struct can stand before the class that
    // declares the enums; the getters turn the number back into an enum value.
    int DrawDirection = 0; // TBusLine::TDrawDirection
    bool UseLink = false;
    uint8_t BusWidth = 1;
    TPasspHead Passport1{0, 0, 0, 0};
    TPasspHead Passport2{0, 0, 0, 0};
    // The value that counts as energized for the first signal. ValueP2Set is likewise the value
    // that means broken for the second.
    bool ValueP1Set = true;
    bool ValueP2Set = true;
    // Used in looks 0 and 1 together with ClassVoltageIndex. LineTypeP1 with VClassIndexP1 serves
    // look 2, and LineTypeP2 with VClassIndexP2 serves look 3.
    int BasicLineType = 0; // TBusLine::TLineType
    int LineTypeP1 = 0;
    // 1 is ltDash, so a broken line is dashed by default while the other looks are solid.
    int LineTypeP2 = 1;
    uint8_t ClassVoltageIndex = 0;
    uint8_t VClassIndexP1 = 0;
    uint8_t VClassIndexP2 = 0;
    // While false, no second handle is requested and the first signal alone decides the look.
    bool UsePassp2 = false;
    bool IsHideInPrint = false;
    // Colour between the dashes of ltClrDash, shared by all looks that use this type.
    uint8_t VClassIndexP3 = 0;
};

class TBusLine : public TControl,
                 public IMOPrint,
                 public IMOPassp,
                 public IMOMovingObject,
                 public IMOResize,
                 public IMOProperties,
                 public IMOAdjust {
    Q_OBJECT
    Q_INTERFACES(IMOPrint IMOPassp IMOMovingObject IMOResize IMOProperties IMOAdjust)
  public:
    // The numeric values are what TBusLineSettings holds, so reordering either enum would change
    // the meaning of existing settings.
    enum TDrawDirection { ddHorizontal, ddVertical };
    // Registers the enum with the meta-object system, so its property can be handled by key name
    // as well as by number.
    Q_ENUM(TDrawDirection)
    enum TLineType { ltSolid, ltDash, ltClrDash };
    Q_ENUM(TLineType)

  private:
    // The property names are also the strings listed in kProps and kStoredOnly, so a rename has to
    // be made in both places. The two passports have no WRITE part: a head is changed through the
    // object the getter returns.
    Q_PROPERTY(TDrawDirection DrawDirection READ GetDrawDirection WRITE SetDrawDirection)
    Q_PROPERTY(bool UseLink READ GetUseLink WRITE SetUseLink)
    Q_PROPERTY(quint8 BusWidth READ GetBusWidth WRITE SetBusWidth)
    Q_PROPERTY(TPasspHeadObject *Passport1 READ GetPassport1)
    Q_PROPERTY(TPasspHeadObject *Passport2 READ GetPassport2)
    Q_PROPERTY(bool ValueP1Set READ GetValueP1Set WRITE SetValueP1Set)
    Q_PROPERTY(bool ValueP2Set READ GetValueP2Set WRITE SetValueP2Set)
    Q_PROPERTY(TLineType BasicLineType READ GetBasicLineType WRITE SetBasicLineType)
    Q_PROPERTY(TLineType LineTypeP1 READ GetLineTypeP1 WRITE SetLineTypeP1)
    Q_PROPERTY(TLineType LineTypeP2 READ GetLineTypeP2 WRITE SetLineTypeP2)
    Q_PROPERTY(quint8 ClassVoltageIndex READ GetClassVoltageIndex WRITE SetClassVoltageIndex)
    Q_PROPERTY(quint8 VClassIndexP1 READ GetVClassIndexP1 WRITE SetVClassIndexP1)
    Q_PROPERTY(quint8 VClassIndexP2 READ GetVClassIndexP2 WRITE SetVClassIndexP2)
    Q_PROPERTY(bool UsePassp2 READ GetUsePassp2 WRITE SetUsePassp2)
    Q_PROPERTY(bool IsHideInPrint READ GetIsHideInPrint WRITE SetIsHideInPrint)
    Q_PROPERTY(quint8 VClassIndexP3 READ GetVClassIndexP3 WRITE SetVClassIndexP3)

  public:
    // Q_INVOKABLE lets the element be created through its meta-object, without a direct
    // constructor call.
    Q_INVOKABLE explicit TBusLine(QWidget *owner);
    ~TBusLine() override;

    // Look states: 0 normal (not bound yet), 1 energized, 2 de-energized, 3 broken, 4 error mark.
    uint8_t LookState() const { return lookState_; }
    // Returns the text even when it is not shown; HintShown tells whether it is also the tooltip.
    QString Hint() const { return hint_; }
    bool HintShown() const { return showHint_; }

    TBusLineSettings Settings() const;
    // Repaints but neither limits values nor rebinds: handles already obtained stay until the next
    // AddAllPasspsToGroups.
    void SetSettings(const TBusLineSettings &s);

    // IMOPrint
    void BeforePrint() override;
    void AfterPrint() override;
    // IMOPassp
    void AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) override;
    // The group is ignored; every call reads both bound passports afresh.
    void PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                       const TCBGetPasspErrorString &getErrorText) override;
    // IMOMovingObject
    void MovingObject(const TCBMOMovedOrResized &notifier) override;
    // IMOResize
    void BaseSizeChanged(int32_t baseHeight, int32_t baseWidth) override;
    void ScaleChanged(double scale) override;
    // IMOProperties
    void GetPublishedMOPropList(TMOPropList &list) override;
    // The published list plus VClassIndexP3, which is thus stored without appearing among the
    // published properties.
    void GetStoredMOPropList(TMOPropList &list) override;
    // Call it after a batch of property writes, since it brings width and basic class into range
    // and repaints.
    void AfterRestoreProperties(bool fromEditor) override;
    // IMOAdjust
    void SetAdjustMode() override;
    // Runs the form modally and returns true only when it closes with mrOk; the arguments are not
    // used.
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    // Without UseLink the plain bar is shown at once; otherwise the error mark is.
    void SetWorkMode() override;

    // Any stored number other than ddVertical reads as horizontal.
    TDrawDirection GetDrawDirection() const { return s_.DrawDirection == ddVertical ? ddVertical : ddHorizontal; }
    // Like the other setters, it only stores the value and asks for no repaint.
    void SetDrawDirection(TDrawDirection v) { s_.DrawDirection = v; }
    bool GetUseLink() const { return s_.UseLink; }
    void SetUseLink(bool v) { s_.UseLink = v; }
    quint8 GetBusWidth() const { return s_.BusWidth; }
    void SetBusWidth(quint8 v) { s_.BusWidth = v; }
    TPasspHeadObject *GetPassport1() const { return passport1_; }
    TPasspHeadObject *GetPassport2() const { return passport2_; }
    bool GetValueP1Set() const { return s_.ValueP1Set; }
    void SetValueP1Set(bool v) { s_.ValueP1Set = v; }
    bool GetValueP2Set() const { return s_.ValueP2Set; }
    void SetValueP2Set(bool v) { s_.ValueP2Set = v; }
    TLineType GetBasicLineType() const { return lineType(s_.BasicLineType); }
    void SetBasicLineType(TLineType v) { s_.BasicLineType = v; }
    TLineType GetLineTypeP1() const { return lineType(s_.LineTypeP1); }
    void SetLineTypeP1(TLineType v) { s_.LineTypeP1 = v; }
    TLineType GetLineTypeP2() const { return lineType(s_.LineTypeP2); }
    void SetLineTypeP2(TLineType v) { s_.LineTypeP2 = v; }
    quint8 GetClassVoltageIndex() const { return s_.ClassVoltageIndex; }
    void SetClassVoltageIndex(quint8 v) { s_.ClassVoltageIndex = v; }
    quint8 GetVClassIndexP1() const { return s_.VClassIndexP1; }
    void SetVClassIndexP1(quint8 v) { s_.VClassIndexP1 = v; }
    quint8 GetVClassIndexP2() const { return s_.VClassIndexP2; }
    void SetVClassIndexP2(quint8 v) { s_.VClassIndexP2 = v; }
    bool GetUsePassp2() const { return s_.UsePassp2; }
    void SetUsePassp2(bool v) { s_.UsePassp2 = v; }
    bool GetIsHideInPrint() const { return s_.IsHideInPrint; }
    void SetIsHideInPrint(bool v) { s_.IsHideInPrint = v; }
    quint8 GetVClassIndexP3() const { return s_.VClassIndexP3; }
    void SetVClassIndexP3(quint8 v) { s_.VClassIndexP3 = v; }

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    // Maps an unknown number to ltSolid, so 7 draws as a solid line instead of leaving the enum's
    // range.
    static TLineType lineType(int v) { return v == ltDash ? ltDash : v == ltClrDash ? ltClrDash : ltSolid; }
    // Picks class and line type by look state, then draws along the longer axis given by the
    // direction, not by the widget's actual proportions.
    void DrawBar(platform::gdi::Canvas &canvas);
    // Uses no settings, so the mark is the same whichever signal failed; the reason is in the
    // tooltip.
    void DrawErrorMark(platform::gdi::Canvas &canvas);
    void SetHint(const QString &text, bool shown);
    // Sets the look state; repaints when it changed.
    void SetLook(uint8_t state);
    // Reads a passport's record; false when it cannot be given.
    static bool ReadState(TPasspHandle handle, const TCBGetPasspState &getState, TPassp &state);

    // Its two passport heads are only a copy from the last SetSettings; the objects below hold the
    // current ones.
    TBusLineSettings s_;
    // Created in the constructor with the element as owner and never replaced, so the pointers
    // stay fixed.
    TPasspHeadObject *passport1_;
    TPasspHeadObject *passport2_;
    // Null means not bound. Both handles are reset at the start of each binding.
    TPasspHandle state1_ = nullptr;
    TPasspHandle state2_ = nullptr;
    uint8_t lookState_ = 0;
    QString hint_;
    bool showHint_ = false;
    // Set when a passport is refused, so that SetWorkMode keeps the refusal hint instead of
    // replacing it.
    bool bindFailed_ = false;
    int32_t baseWidth_ = 0;
    int32_t baseHeight_ = 0;
    double scale_ = 1.0;
    TCBMOMovedOrResized moved_;
};
