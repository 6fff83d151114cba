#include "DspJRecBtn.h"

TDspJRecBtn::TDspJRecBtn(QWidget *owner) : TDspButton(owner) {
    SetCaption(QStringLiteral("Запись журнала"));
    resize(100, 25);
}
