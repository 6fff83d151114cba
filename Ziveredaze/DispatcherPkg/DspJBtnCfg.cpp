#include "DspJBtnCfg.h"

#include "DspJBtn.h"

TfrmDspJBtnCfg::TfrmDspJBtnCfg(TDspJBtn &button, QWidget *parent) : QDialog(parent), button_(button) {
    setWindowTitle(QStringLiteral("Кнопка доступа к оперативному журналу диспетчера"));
}

bool TfrmDspJBtnCfg::Edit(TDspJBtn &button, int32_t x, int32_t y) {
    (void)button;
    (void)x;
    (void)y;
    return false;
}
