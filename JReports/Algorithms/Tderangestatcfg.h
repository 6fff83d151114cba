#pragma once
// The configuration dialog of the violation sampling.
#include "AlgDialogs.h"

namespace jreports {

class TDerangeStat;

class TfrmDerangeStatCfg : public TAlgDialog {
    Q_OBJECT
  public:
    TfrmDerangeStatCfg(TDerangeStat &algorithm, bool adding, QWidget *parent = nullptr);
};

} // namespace jreports
