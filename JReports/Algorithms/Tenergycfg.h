#pragma once
// The configuration dialog of the metering-point energy.
#include "AlgDialogs.h"

class QLabel;
class QSpinBox;

namespace jreports {

class TEnergy;

class TfrmTEnergyCfg : public TAlgDialog {
    Q_OBJECT
  public:
    TfrmTEnergyCfg(TEnergy &algorithm, bool adding, QWidget *parent = nullptr);
    QLabel *LblPeriod, *LblPHours;
    QSpinBox *RxSpEdPeriod;
};

} // namespace jreports
