#pragma once
// The configuration dialog of the arithmetic processing.
#include "AlgDialogs.h"

class QCheckBox;

namespace jreports {

class TArifm;

class TfrmArifmCfg : public TAlgDialog {
    Q_OBJECT
  public:
    TfrmArifmCfg(TArifm &algorithm, bool adding, QWidget *parent = nullptr);
    QCheckBox *ChBoxTrimRightBorder;
};

// Centres a dialog on the main window when there is one.
void CentreOnMainForm(QWidget &dialog);

} // namespace jreports
