#pragma once
// The record button TDspJRecBtn: a button on a mimic bound to one journal record.
#include "DspButton.h"

inline constexpr TGUID kDspJRecBtnClassId = TGUID::parse("{98955290-E376-4B5C-A94A-A17E58DEDD01}");

class TDspJRecBtn : public TDspButton {
    Q_OBJECT
  public:
    Q_INVOKABLE explicit TDspJRecBtn(QWidget *owner);
};
