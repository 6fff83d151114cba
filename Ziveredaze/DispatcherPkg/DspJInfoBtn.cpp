#include "DspJInfoBtn.h"

TDspJInfoBtn::TDspJInfoBtn(QWidget *owner) : TDspButton(owner) { SetTransparent(true); }
