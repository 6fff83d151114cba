#pragma once
// The frame that edits one time-of-day zone border: a constant time or a passport.
#include "ExtValFrame.h"

class QTimeEdit;

class TfrExtDTVal : public TfrExtBorder {
    Q_OBJECT
  public:
    explicit TfrExtDTVal(QWidget *parent);
    void InitExtDTValueFrame(TExtDTValue *value);

    QTimeEdit *TimeEdit;

  private:
    TExtDTValue *value_ = nullptr;
};
