#pragma once
// The frame of the values curve: one chart with the values, set-point and bottom series and the
// set-point axis above the top axis.
#include "JVMOI.h"
#include "Platform/Chart/Chart.h"

class TframeValsCurve : public TControl {
    Q_OBJECT
  public:
    explicit TframeValsCurve(QWidget *owner);
    ~TframeValsCurve() override;

    platform::chart::Chart *Chart;
    platform::chart::ChartSeries *Series1; // values
    platform::chart::ChartSeries *Series2; // set-points
    platform::chart::ChartSeries *Series3; // bottom labels
    platform::chart::ChartAxis *SetsAxis;

  protected:
    virtual void ChartResize() {}
    virtual void ChartBeforeDrawAxes() {}
    void resizeEvent(QResizeEvent *event) override;
};
