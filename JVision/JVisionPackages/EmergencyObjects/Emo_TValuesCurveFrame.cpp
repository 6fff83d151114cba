/*
 * Sets up the chart frame of the values curve and keeps the chart the size of the frame. The
 * constructor styles the axes first, makes three line series from one shared recipe, and then
 * gives the set-points an axis of their own that copies the top axis. The chart's signals are
 * passed on to the virtual hooks ChartResize and ChartBeforeDrawAxes, which are empty here, so a
 * derived class adds its behaviour by overriding them.
 */
#include "Emo_TValuesCurveFrame.h"

#include <QPainter>
#include <QResizeEvent>

namespace pc = platform::chart;

TframeValsCurve::TframeValsCurve(QWidget *owner) : TControl(owner) {
    Chart = new pc::Chart(this);
    Chart->setObjectName(QStringLiteral("Chart"));
    Chart->title()->setVisible(false);
    Chart->legend()->setVisible(false);
    Chart->setZoomEnabled(false);
    Chart->setPanEnabled(false);
    Chart->setMarginLeft(2);
    Chart->setMarginTop(2);
    Chart->setMarginRight(2);
    Chart->setMarginBottom(2);
    Chart->setBackWallColor(Qt::white);
    Chart->setBackWallTransparent(true);
    for (pc::ChartAxis *a : {Chart->bottomAxis(), Chart->topAxis()}) {
        a->setLabelStyle(pc::AxisLabelStyle::Text);
        a->setMinorTicksVisible(false);
        a->setTickInnerLength(0);
        a->setTickLength(3);
    }
    // The pointer gets its own pen and brush colours, so recolouring a series later means setting
    // all three colours.
    auto line = [this](const char *title, pc::HorizAxis axis, const QColor &color) {
        pc::ChartSeries *s = Chart->addSeries(pc::SeriesKind::Line);
        s->setTitle(QString::fromLatin1(title));
        s->setHorizAxis(axis);
        s->setColor(color);
        s->setMarksVisible(false);
        s->setXOrder(platform::chart::XOrder::Ascending);
        s->setNullsInRange(false);
        s->setPointerVisible(true);
        s->setPointerStyle(pc::PointerStyle::Circle);
        s->setPointerWidth(3);
        s->setPointerHeight(3);
        s->setPointerPenColor(color);
        s->setPointerBrushColor(color);
        return s;
    };
    Series1 = line("SeriesCurVals", pc::HorizAxis::Top, Qt::blue);
    Series2 = line("SeriesSets", pc::HorizAxis::Top, Qt::red);
    Series2->setActive(false);
    Series3 = line("SeriesBtm", pc::HorizAxis::Bottom, Qt::green);
    Series3->setPenVisible(false);
    Series3->setPointerVisible(false);
    Series3->setPointerStyle(pc::PointerStyle::Rectangle);

    // Must come after the loop that styles the top axis, because the width, ticks and label style
    // are copied once and do not follow later changes.
    SetsAxis = Chart->addCustomAxis(true);
    SetsAxis->setOtherSide(true);
    SetsAxis->setPositionPercent(-10);
    pc::ChartAxis *top = Chart->topAxis();
    SetsAxis->setAxisWidth(top->axisWidth());
    SetsAxis->setTickLength(top->tickLength());
    SetsAxis->setMinorTicksVisible(top->minorTicksVisible());
    SetsAxis->setTickInnerLength(top->tickInnerLength());
    SetsAxis->setLabelStyle(top->labelStyle());
    SetsAxis->setLabelsColor(Qt::red);
    SetsAxis->setGridVisible(false);
    // Replaces the top axis given to Series2 above, so set-point labels are laid out apart from
    // those of the values.
    Series2->setCustomHorizAxis(SetsAxis);

    // A signal sent while this constructor still runs reaches the empty hook, since the derived
    // part does not exist yet.
    connect(Chart, &pc::Chart::chartResized, this, [this] { ChartResize(); });
    // The handler before the axes only binds the set-points' axis: the axes may be kept drawn.
    connect(Chart, &pc::Chart::beforeDrawAxes, this, [this](QPainter *) { ChartBeforeDrawAxes(); });
    Chart->setStaticLayerKept(true);
    resize(320, 240);
    // Qt holds back the resize event of a hidden widget until it is shown, so the chart gets its
    // first size directly.
    Chart->setGeometry(0, 0, 320, 240);
}

TframeValsCurve::~TframeValsCurve() = default;

void TframeValsCurve::resizeEvent(QResizeEvent *event) {
    TControl::resizeEvent(event);
    Chart->setGeometry(0, 0, event->size().width(), event->size().height());
}
