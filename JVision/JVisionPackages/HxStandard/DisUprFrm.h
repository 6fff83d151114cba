#pragma once
// The discrete control dialog " Управление дискретным параметром": write 1 (the byte 255) or 0.
#include "UprBase.h"

class QGroupBox;
class QRadioButton;

class TDUprForm : public TUprForm {
    Q_OBJECT
  public:
    TDUprForm();

    QGroupBox *RadioGroup = nullptr;
    QRadioButton *WriteOne = nullptr;  // "Записать в паспорт 1"
    QRadioButton *WriteZero = nullptr; // "Записать в паспорт 0"

    void OKBtnClick();
};

// The dialog for a copy of a passport's record with the host's translucency at the screen point
// (0, 0: centred). True when the value was written; false at once for no record.
bool DiscrUprav(const TPassp *passp, bool alphaBlend, uint8_t alphaValue, int x, int y);
