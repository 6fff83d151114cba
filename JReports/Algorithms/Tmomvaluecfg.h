#pragma once
// The configuration dialog of the moment values: the moment page in place of the range page.
#include "AlgDialogs.h"

class QSpinBox;

namespace jreports {

class TMomentValue;
class TfrmMoment;

class TfrmMomValueCfg : public TAlgDialog {
    Q_OBJECT
  public:
    TfrmMomValueCfg(TMomentValue &algorithm, bool adding, QWidget *parent = nullptr);
    QWidget *TabMoment;
    TfrmMoment *fMoment;
    QSpinBox *RxSpEdPeriod;
    void fMomentTimerTimer();

  private:
    // The dialog has no interval page: OK keeps the interval as it was.
    bool inheritIntrv_;
    TIntTmp interval_;
    TPeriod period_;
};

} // namespace jreports
