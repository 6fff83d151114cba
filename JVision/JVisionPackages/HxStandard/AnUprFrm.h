#pragma once
// The analog control dialog " Управление аналоговым параметром": the value in a spin editor, the
// check against the passport's measurement limits (the first border pair, or the third with the
// alternative limits), the write through the host.
#include "UprBase.h"

class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;

class TAUprForm : public TUprForm {
    Q_OBJECT
  public:
    TAUprForm();

    QGroupBox *GroupBox = nullptr;
    QDoubleSpinBox *RxSpinEdit = nullptr;
    QLabel *MeasureUnitLabel = nullptr;
    QCheckBox *CheckBox = nullptr;

    TPasspInfo PasspInfo;
    bool AlternativeLimits = false;

    void OKBtnClick();

  protected:
    void Closing() override;
};

// The dialog for a copy of a passport's record: the host's translucency, the editor's decimals,
// the alternative limits and the left-top corner on the screen (0, 0: centred). True when the
// value was written; false at once for no record.
bool AnalogUprav(const TPassp *passp, bool alphaBlend, uint8_t alphaValue, int decimals, bool alternativeLimits, int x,
                 int y);
