#pragma once
// The configuration dialog of the time statistics.
#include "AlgDialogs.h"

namespace jreports {

class TTimeStats;

class TfrmTimeStatsCfg : public TAlgDialog {
    Q_OBJECT
  public:
    TfrmTimeStatsCfg(TTimeStats &algorithm, bool adding, QWidget *parent = nullptr);
};

} // namespace jreports
