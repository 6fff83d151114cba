#pragma once
// The configuration dialog of the parameter information: the parameters and the outputs.
#include "AlgDialogs.h"

namespace jreports {

class TParamInfo;

class TfrmParInfoCfg : public TAlgDialog {
    Q_OBJECT
  public:
    TfrmParInfoCfg(TParamInfo &algorithm, bool adding, QWidget *parent = nullptr);

  private:
    // The algorithm ignores intervals: OK keeps them as they were.
    bool inheritIntrv_;
    TIntTmp interval_;
    TPeriod period_;
};

} // namespace jreports
