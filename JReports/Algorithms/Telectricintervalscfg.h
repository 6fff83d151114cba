/*
 * Declares a dialog that adds step, ratio, date and time controls to the common algorithm dialog.
 */
#pragma once
// The configuration dialog of the interval power and energy.
#include "AlgDialogs.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QSpinBox;

namespace jreports {

class TElectricIntervals;

class TfrmElectricIntervalsCfg : public TAlgDialog {
    Q_OBJECT
  public:
    TfrmElectricIntervalsCfg(TElectricIntervals &algorithm, bool adding, QWidget *parent = nullptr);
    // The controls are parented to the dialog or its tabs, so Qt deletes them; nothing here frees
    // them.
    QLabel *LblStep, *LblStepMins, *LblTypeTimeOut;
    QSpinBox *RxSpEdStep;
    QCheckBox *ChBoxApplyKT;
    QGroupBox *RdGrpTypeDateOut;
    QButtonGroup *TypeDateOutButtons;
    QComboBox *CmbBoxTypeTimeOut;
};

} // namespace jreports
