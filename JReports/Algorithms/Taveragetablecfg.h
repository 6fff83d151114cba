#pragma once
// The configuration dialog of the table of averages.
#include "AlgDialogs.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace jreports {

class TAverageTable;

class TfrmAverageTableCfg : public TAlgDialog {
    Q_OBJECT
  public:
    TfrmAverageTableCfg(TAverageTable &algorithm, bool adding, QWidget *parent = nullptr);
    QLabel *LblStep;
    QSpinBox *RxSpEdStep;
    QComboBox *CBoxTypeStep;
    QCheckBox *ChBoxTrimRightBorders;
};

} // namespace jreports
