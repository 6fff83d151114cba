#pragma once
// The record button TDspJRecBtn: a button on a mimic bound to one journal record. Its caption is a
// free text or the display text of one field of the record, read when the mimic is loaded; a click
// opens the record in its journal's edit form (for viewing only without the package's edit right).
#include "DspButton.h"

#include <cstdint>

inline constexpr TGUID kDspJRecBtnClassId = TGUID::parse("{98955290-E376-4B5C-A94A-A17E58DEDD01}");

class TDspJRecBtn : public TDspButton,
                    public IMOAdjust,
                    public IMOProperties,
                    public IMOFormTransparency,
                    public IMOResize {
    Q_OBJECT
    Q_INTERFACES(IMOAdjust IMOProperties IMOFormTransparency IMOResize)
    Q_PROPERTY(int PJRecId READ PJRecId WRITE SetPJRecId)
    Q_PROPERTY(bool PTextFree READ PTextFree WRITE SetPTextFree)
    Q_PROPERTY(int PIdField READ PIdField WRITE SetPIdField)

  public:
    Q_INVOKABLE explicit TDspJRecBtn(QWidget *owner);
    ~TDspJRecBtn() override;

    int PJRecId() const { return recordId_; }
    void SetPJRecId(int v) { recordId_ = v; }
    bool PTextFree() const { return textFree_; }
    void SetPTextFree(bool v) { textFree_ = v; }
    int PIdField() const { return fieldId_; }
    void SetPIdField(int v) { fieldId_ = v; }

    // The caption from the record's field (nothing for a free text); every failure leaves it.
    void RefreshCaption();
    // Opens the record (editable only with the package's edit right); the caption stays.
    void Click() override;

    // IMOAdjust
    void SetAdjustMode() override {}
    bool ShowEditWindow(bool adding, int32_t x, int32_t y) override;
    void SetWorkMode() override {}
    // IMOProperties
    void GetPublishedMOPropList(TMOPropList &) override {}
    void GetStoredMOPropList(TMOPropList &list) override;
    void AfterRestoreProperties(bool) override { RefreshCaption(); }
    // IMOFormTransparency
    void AlphaBlendChanged(bool enabled, uint8_t value) override { SetAlphaBlend(enabled, value); }
    // IMOResize
    void BaseSizeChanged(int32_t, int32_t) override {}
    void ScaleChanged(double scale) override { SetScale(scale); }

  private:
    int recordId_ = 0;
    bool textFree_ = true;
    int fieldId_ = 0;
};
