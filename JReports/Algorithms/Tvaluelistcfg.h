#pragma once
// The configuration dialog of the table of values.
#include "AlgDialogs.h"

class QComboBox;
class QSpinBox;

namespace jreports {

class TValueList;

class TfrmValueListCfg : public TAlgDialog {
    Q_OBJECT
  public:
    TfrmValueListCfg(TValueList &algorithm, bool adding, QWidget *parent = nullptr);
    QSpinBox *RxSpEdSimplePeriod;
    QComboBox *CBoxSamplePeriod;
};

// The units of the table's step, in the list's order.
const QStringList &SamplePeriodUnits();

} // namespace jreports
