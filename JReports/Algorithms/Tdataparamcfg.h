#pragma once
// The configuration dialog of the value sampling.
#include "AlgDialogs.h"

class QCheckBox;

namespace jreports {

class TDataParam;

class TfrmDataParamCfg : public TAlgDialog {
    Q_OBJECT
  public:
    TfrmDataParamCfg(TDataParam &algorithm, bool adding, QWidget *parent = nullptr);
    QCheckBox *ChBoxEmptyCells, *ChBoxExclRepetVals;
};

} // namespace jreports
