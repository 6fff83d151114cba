#pragma once
// The full power vector TAllPowerVector: the complex power plane with the P and Q axes, a circle
// and an arrow from the centre in the direction of S = P + jQ.
#include "ETPassp.h"
#include "Electrotechnology.h"
#include "JVMOI.h"
#include "Platform/Color.h"
#include "Platform/Gdi/Gdi.h"

class TAllPowerVector : public TControl,
                        public IMOAdjust,
                        public IMOFormTransparency,
                        public IMOResize,
                        public IMOMovingObject,
                        public IMOProperties,
                        public IMOPassp {
    Q_OBJECT
    Q_INTERFACES(IMOAdjust IMOFormTransparency IMOResize IMOMovingObject IMOProperties IMOPassp)
    Q_PROPERTY(TPasspHeadObject *PPasspActivePower READ PPasspActivePower)
    Q_PROPERTY(TPasspHeadObject *PPasspReactivePower READ PPasspReactivePower)
    Q_PROPERTY(int PAxisWidth READ PAxisWidth WRITE SetPAxisWidth)
    Q_PROPERTY(TColor PAxisColor MEMBER PAxisColor)
    Q_PROPERTY(TFont PAxisFont MEMBER PAxisFont)
    Q_PROPERTY(int PVectorWidth READ PVectorWidth WRITE SetPVectorWidth)
    Q_PROPERTY(TColor PVectorColor MEMBER PVectorColor)
    Q_PROPERTY(bool PBackTransp MEMBER PBackTransp)
    Q_PROPERTY(TColor PColorBack MEMBER PColorBack)

  public:
    Q_INVOKABLE explicit TAllPowerVector(QWidget *owner);
    ~TAllPowerVector() override;

    TColor PAxisColor = platform::color::clBlack;
    TFont PAxisFont;
    TColor PVectorColor = platform::color::clRed;
    bool PBackTransp = true;
    TColor PColorBack = platform::color::clWhite;

    TPasspHeadObject *PPasspActivePower() const { return passpP_.Head.get(); }
    TPasspHeadObject *PPasspReactivePower() const { return passpQ_.Head.get(); }
    int PAxisWidth() const { return axisWidth_; }
    void SetPAxisWidth(int v) { axisWidth_ = v <= 0 ? 1 : v; }
    int PVectorWidth() const { return vectorWidth_; }
    void SetPVectorWidth(int v) { vectorWidth_ = v <= 0 ? 1 : v; }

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

    void Paint(platform::gdi::Canvas &canvas);
    // The embedded variant of the metering point's values window: P and Q from its value records,
    // drawn without any state test.
    void UseExternalValues(const TTUValueRec *p, const TTUValueRec *q) {
        extP_ = p;
        extQ_ = q;
    }
    TETPassp &P() { return passpP_; }
    TETPassp &Q() { return passpQ_; }
    bool AdjustMode() const { return adjust_; }
    bool RefreshPending() const { return refresh_; }
    const QString &HintText() const { return hint_; }
    bool HintShown() const { return hintShown_; }
    bool AlphaBlend() const { return alphaBlend_; }
    uint8_t AlphaBlendValue() const { return alphaValue_; }

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    TETPassp passpP_, passpQ_;
    TCBMOMovedOrResized onMoved_;
    bool refresh_ = false;
    bool adjust_ = false;
    double scale_ = 1.0;
    int axisWidth_ = 1;
    int vectorWidth_ = 2;
    bool alphaBlend_ = false;
    uint8_t alphaValue_ = 0;
    QString hint_;
    bool hintShown_ = false;
    const TTUValueRec *extP_ = nullptr, *extQ_ = nullptr;
};
