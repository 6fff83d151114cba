/*
 * Declares the control behind the diagram, with its settings and the fifteen passport slots that
 * feed it: four for each of three phases, then three angles. A slot is reached in three ways: by
 * property through a borrowed head pointer, by index through Slots(), and by name through the
 * group suffix with the same index. The settings dialog writes the public fields directly and
 * repaints afterwards, and the values window reads the slots. Readings reach the drawing code as
 * small value records, so what is drawn need not come from the phase's own slots.
 */
#pragma once
// The per-phase vector diagram TPhaseDiagram: for each phase the voltage vector along the phase's
// direction and the current vector turned from it by the power angle atan2(Q, P).
#include "ETPassp.h"
#include "Electrotechnology.h"
#include "JVMOI.h"
#include "Platform/Color.h"
#include "Platform/Gdi/Gdi.h"

#include <QPoint>
#include <QRect>
#include <array>

// Keeps a phase's inputs together with the geometry of its drawing. The geometry belongs to the
// drawing side; the settings dialog touches the passports and the colour.
class TPhase {
  public:
    TETPassp PasspI, PasspU, PasspP, PasspQ;
    // Plain storage without a repaint: whoever changes it must also ask the control to update.
    TColor Color;
    QPoint AxisStart, AxisEnd;
    std::array<QPoint, 4> UPoints{}, IPoints{};
    QRect LabelRect; // where the phase's error code was written, empty otherwise
    QString Hint;
};

// TControl stays first in the list because moc needs the QObject-derived base ahead of the plain
// interfaces. An interface added to the bases must be added to Q_INTERFACES too, or qobject_cast
// will not find it.
class TPhaseDiagram : public TControl,
                      public IMOAdjust,
                      public IMOFormTransparency,
                      public IMOResize,
                      public IMOMovingObject,
                      public IMOProperties,
                      public IMOPassp {
    Q_OBJECT
    Q_INTERFACES(IMOAdjust IMOFormTransparency IMOResize IMOMovingObject IMOProperties IMOPassp)
    Q_PROPERTY(bool PFromPasspGroup MEMBER PFromPasspGroup)
    Q_PROPERTY(QString PPasspGroupName MEMBER PPasspGroupName)
    Q_PROPERTY(TPasspHeadObject *PPasspAI READ PPasspAI)
    Q_PROPERTY(TPasspHeadObject *PPasspAU READ PPasspAU)
    Q_PROPERTY(TPasspHeadObject *PPasspAP READ PPasspAP)
    Q_PROPERTY(TPasspHeadObject *PPasspAQ READ PPasspAQ)
    Q_PROPERTY(TColor PVectorAColor READ PVectorAColor WRITE SetPVectorAColor)
    Q_PROPERTY(TPasspHeadObject *PPasspBI READ PPasspBI)
    Q_PROPERTY(TPasspHeadObject *PPasspBU READ PPasspBU)
    Q_PROPERTY(TPasspHeadObject *PPasspBP READ PPasspBP)
    Q_PROPERTY(TPasspHeadObject *PPasspBQ READ PPasspBQ)
    Q_PROPERTY(TColor PVectorBColor READ PVectorBColor WRITE SetPVectorBColor)
    Q_PROPERTY(TPasspHeadObject *PPasspCI READ PPasspCI)
    Q_PROPERTY(TPasspHeadObject *PPasspCU READ PPasspCU)
    Q_PROPERTY(TPasspHeadObject *PPasspCP READ PPasspCP)
    Q_PROPERTY(TPasspHeadObject *PPasspCQ READ PPasspCQ)
    Q_PROPERTY(TColor PVectorCColor READ PVectorCColor WRITE SetPVectorCColor)
    Q_PROPERTY(TPasspHeadObject *PPasspAngleUab READ PPasspAngleUab)
    Q_PROPERTY(TPasspHeadObject *PPasspAngleUac READ PPasspAngleUac)
    Q_PROPERTY(TPasspHeadObject *PPasspAngleUbc READ PPasspAngleUbc)
    Q_PROPERTY(int PVectorsWidth READ PVectorsWidth WRITE SetPVectorsWidth)
    Q_PROPERTY(TFont PLblsFont MEMBER PLblsFont)
    Q_PROPERTY(bool PBackTransp MEMBER PBackTransp)
    Q_PROPERTY(TColor PColorBack MEMBER PColorBack)
    Q_PROPERTY(bool PShowAxis MEMBER PShowAxis)
    Q_PROPERTY(bool PShowFrmVals MEMBER PShowFrmVals)

  public:
    // Q_INVOKABLE lets the meta-object system construct the control by way of newInstance, which
    // needs this exact QWidget pointer argument.
    Q_INVOKABLE explicit TPhaseDiagram(QWidget *owner);
    ~TPhaseDiagram() override;

    // Selects how the slots are bound. When true, the heads are looked up by PPasspGroupName plus
    // a suffix; when false, the dialog sets each head on its own.
    bool PFromPasspGroup = false;
    QString PPasspGroupName;
    TFont PLblsFont;
    // While this is true PColorBack keeps its value, but the dialog locks the colour controls.
    bool PBackTransp = true;
    TColor PColorBack = platform::color::clWhite;
    bool PShowAxis = true;
    bool PShowFrmVals = true;

    // Index 0, 1, 2 is phase A, B, C. The property accessors below, the slot order and the
    // dialog's pages all rely on it.
    TPhase Phases[3];
    TETPassp AngleAB, AngleAC, AngleBC;

    // The slot keeps ownership of the head, so the pointer is borrowed and must not be deleted or
    // kept after the slot's head changes. These properties have no WRITE part, so a property
    // loader can change a passport just through the object returned here.
    TPasspHeadObject *PPasspAI() const { return Phases[0].PasspI.Head.get(); }
    TPasspHeadObject *PPasspAU() const { return Phases[0].PasspU.Head.get(); }
    TPasspHeadObject *PPasspAP() const { return Phases[0].PasspP.Head.get(); }
    TPasspHeadObject *PPasspAQ() const { return Phases[0].PasspQ.Head.get(); }
    TPasspHeadObject *PPasspBI() const { return Phases[1].PasspI.Head.get(); }
    TPasspHeadObject *PPasspBU() const { return Phases[1].PasspU.Head.get(); }
    TPasspHeadObject *PPasspBP() const { return Phases[1].PasspP.Head.get(); }
    TPasspHeadObject *PPasspBQ() const { return Phases[1].PasspQ.Head.get(); }
    TPasspHeadObject *PPasspCI() const { return Phases[2].PasspI.Head.get(); }
    TPasspHeadObject *PPasspCU() const { return Phases[2].PasspU.Head.get(); }
    TPasspHeadObject *PPasspCP() const { return Phases[2].PasspP.Head.get(); }
    TPasspHeadObject *PPasspCQ() const { return Phases[2].PasspQ.Head.get(); }
    TPasspHeadObject *PPasspAngleUab() const { return AngleAB.Head.get(); }
    TPasspHeadObject *PPasspAngleUac() const { return AngleAC.Head.get(); }
    TPasspHeadObject *PPasspAngleUbc() const { return AngleBC.Head.get(); }
    TColor PVectorAColor() const { return Phases[0].Color; }
    // Stores the colour and nothing more; the caller triggers the repaint.
    void SetPVectorAColor(TColor c) { Phases[0].Color = c; }
    TColor PVectorBColor() const { return Phases[1].Color; }
    void SetPVectorBColor(TColor c) { Phases[1].Color = c; }
    TColor PVectorCColor() const { return Phases[2].Color; }
    void SetPVectorCColor(TColor c) { Phases[2].Color = c; }
    int PVectorsWidth() const { return vectorsWidth_; }
    // Keeps the width at 1 or more: 0 and -3 both become 1, while 5 stays 5. This is why the
    // property goes through a setter and is not bound to the member.
    void SetPVectorsWidth(int v) { vectorsWidth_ = v <= 0 ? 1 : v; }

    // IMOAdjust
    void SetAdjustMode() override;
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override;
    // IMOFormTransparency
    void AlphaBlendChanged(bool enabled, uint8_t value) override;
    // IMOResize
    void BaseSizeChanged(int32_t baseHeight, int32_t baseWidth) override;
    void ScaleChanged(double scale) override;
    // IMOMovingObject
    void MovingObject(const TCBMOMovedOrResized &notifier) override;
    // IMOProperties
    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool fromEditor) override;
    // IMOPassp
    void AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) override;
    void PasspsChanged(TPasGroup group, const TCBGetPasspState &getState,
                       const TCBGetPasspErrorString &getErrorText) override;

    // The fifteen slots in the order I, U, P, Q of phases A, B, C, then the angles.
    std::array<TETPassp *, 15> Slots();
    // In group mode TakeOver calls this in place of setting the heads one by one, and stores
    // PPasspGroupName first.
    void FindPasspsInGroup();
    void Paint(platform::gdi::Canvas &canvas);
    // The pointer at a point: the hint over an error code.
    void PointerAt(QPoint at);
    // A click as the mouse gives it, at a screen point.
    void Clicked(QPoint screen);
    bool RefreshPending() const { return refresh_; }
    const QString &HintText() const { return hint_; }
    bool HintShown() const { return hintShown_; }
    // Test this before using AlphaBlendValue(), whose initial 0 would otherwise mean a fully
    // invisible window.
    bool AlphaBlend() const { return alphaBlend_; }
    uint8_t AlphaBlendValue() const { return alphaValue_; }

    // Draws from an outside array of value records (the metering point's values window); no state
    // is tested and no error code is written.
    void UseExternalValues(const TTUValueRec *records) { ext_ = records; }

    // The fifteen suffixes of the passports' names in a group.
    static const char *const kGroupSuffixes[15];

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    // None of the fields has a default, so code that builds a record must set all three.
    struct Value {
        bool defined;
        uint8_t status;
        float value;
    };
    // The order i, u, p, q matches the order of a phase's slots; a braced initializer depends on
    // it.
    struct Values {
        Value i, u, p, q;
    };
    static Values valuesOf(const TPhase &phase);
    // The phase is passed as non-const, so the points and the label rectangle kept in it can be
    // updated while drawing; the readings come separately in v.
    void paintPhase(platform::gdi::Canvas &canvas, TPhase &phase, const Values &v, double alpha, double kU, double kI,
                    double h, double beta);
    void writeCode(platform::gdi::Canvas &canvas, TPhase &phase, uint8_t status);

    TCBMOMovedOrResized onMoved_;
    double scale_ = 1.0;
    bool refresh_ = false;
    // Written through SetPVectorsWidth, which keeps it at 1 or more.
    int vectorsWidth_ = 2;
    bool alphaBlend_ = false;
    uint8_t alphaValue_ = 0;
    QString hint_;
    bool hintShown_ = false;
    // Borrowed: UseExternalValues stores just the address, so the caller must keep the records
    // alive for as long as they are set here.
    const TTUValueRec *ext_ = nullptr;
};
