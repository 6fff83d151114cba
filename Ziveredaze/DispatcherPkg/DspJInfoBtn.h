#pragma once
// The journal information object TDspJInfoBtn: a hot zone on a mimic showing one field of one
// journal record in the information window.
#include "DspButton.h"

inline constexpr TGUID kDspJInfoBtnClassId = TGUID::parse("{B487028F-194D-446E-9D1F-9F3665EF270E}");

class TDspJInfoBtn : public TDspButton {
    Q_OBJECT
  public:
    Q_INVOKABLE explicit TDspJInfoBtn(QWidget *owner);
};
