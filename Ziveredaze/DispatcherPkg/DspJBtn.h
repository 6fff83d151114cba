#pragma once
// The journal button TDspJBtn: a button on a mimic that opens one journal of the dispatcher's
// journal database in the package's journal window; its settings dialog in set-up mode.
#include "DspButton.h"

inline constexpr TGUID kDspJBtnClassId = TGUID::parse("{868BF062-CE20-4B8E-B865-E40352E39E51}");

class TDspJBtn : public TDspButton, public IMOAdjust, public IMOProperties, public IMOFormTransparency, public IMOResize {
    Q_OBJECT
    Q_INTERFACES(IMOAdjust IMOProperties IMOFormTransparency IMOResize)
    Q_PROPERTY(int PJournalId READ PJournalId WRITE SetPJournalId)
  public:
    Q_INVOKABLE explicit TDspJBtn(QWidget *owner);

    int PJournalId() const { return journalId_; }
    void SetPJournalId(int v) { journalId_ = v; }

    // IMOAdjust
    void SetAdjustMode() override {}
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override {}
    // IMOProperties
    void GetPublishedMOPropList(TMOPropList &) override {}
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool) override {}
    // IMOFormTransparency
    void AlphaBlendChanged(bool enabled, uint8_t value) override { SetAlphaBlend(enabled, value); }
    // IMOResize
    void BaseSizeChanged(int32_t, int32_t) override {}
    void ScaleChanged(double scale) override { SetScale(scale); }

  protected:
    // Opens the journal window on PJournalId.
    void Click() override;

  private:
    int journalId_ = 0;
};
