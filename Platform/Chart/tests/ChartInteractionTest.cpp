/*
 * Drives a visible chart with simulated mouse input and checks the resulting axis ranges, signals
 * and backing image. A helper creates and exposes the chart and repaints it, because mouse
 * positions are derived from axis and point pixels that exist only after a drawing. Signal spies
 * are connected before the input they count. Expected ranges are converted from pixels before a
 * zoom, since the conversion depends on the range in force at that moment.
 */
#include "ChartTestUtil.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace chart_test;

namespace {
// A shown chart with one line y = x * x for x from 0 to 10, so the automatic ranges are easy to
// predict. The chart is created by the member initializer, before the constructor body adds the
// series.
struct Shown {
    std::unique_ptr<Chart> chart = makeChart(400, 300);
    ChartSeries *series = nullptr;
    Shown() {
        series = chart->addSeries(SeriesKind::Line);
        for (int i = 0; i <= 10; ++i)
            series->add(i, i * i);
        chart->show();
        // An ASSERT macro returns from the function and cannot be used in a constructor, so a
        // failure here is recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(chart.get()));
        chart->repaint();
    }
};
} // namespace

TEST(ChartInteraction, LeftDragZoomsReverseDragRestoresRightDragScrolls) {
    Shown s;
    Chart &c = *s.chart;
    ChartAxis *bx = c.bottomAxis(), *ly = c.leftAxis();
    // Kept for the comparisons after both the zoom and the scrolling have been taken back.
    const double x0 = bx->minimum(), x1 = bx->maximum(), y0 = ly->minimum(), y1 = ly->maximum();
    ASSERT_EQ(x0, 0);
    ASSERT_EQ(x1, 10);
    QSignalSpy zoomed(&c, &Chart::zoomed), undone(&c, &Chart::zoomUndone), scrolled(&c, &Chart::scrolled);

    const QRect plot = c.plotRect();
    // a is the upper left corner of the drag and b the lower right one, which makes this direction
    // a zoom. The frame covers the second quarter of the width and the middle half of the height.
    const QPoint a = plot.topLeft() + QPoint(plot.width() / 4, plot.height() / 4);
    const QPoint b = plot.topLeft() + QPoint(plot.width() / 2, plot.height() * 3 / 4);
    const double ex0 = bx->calcPosPoint(a.x()), ex1 = bx->calcPosPoint(b.x());
    // b lies lower on the screen, so it supplies the minimum of the vertical range.
    const double ey0 = ly->calcPosPoint(b.y()), ey1 = ly->calcPosPoint(a.y());
    QTest::mousePress(&c, Qt::LeftButton, Qt::ControlModifier, a);
    QTest::mouseMove(&c, b);
    QTest::mouseRelease(&c, Qt::LeftButton, Qt::ControlModifier, b);
    ASSERT_EQ(zoomed.count(), 1);
    EXPECT_EQ(zoomed.at(0).at(0).value<Qt::KeyboardModifiers>(), Qt::ControlModifier);
    EXPECT_TRUE(c.isZoomed());
    EXPECT_DOUBLE_EQ(bx->minimum(), ex0);
    EXPECT_DOUBLE_EQ(bx->maximum(), ex1);
    EXPECT_DOUBLE_EQ(ly->minimum(), ey0);
    EXPECT_DOUBLE_EQ(ly->maximum(), ey1);
    EXPECT_FALSE(bx->automatic());

    // towards the upper left: back to the exact former ranges and automatic flags
    QTest::mousePress(&c, Qt::LeftButton, Qt::ShiftModifier, b);
    QTest::mouseMove(&c, a);
    QTest::mouseRelease(&c, Qt::LeftButton, Qt::ShiftModifier, a);
    ASSERT_EQ(undone.count(), 1);
    EXPECT_EQ(undone.at(0).at(0).value<Qt::KeyboardModifiers>(), Qt::ShiftModifier);
    EXPECT_FALSE(c.isZoomed());
    c.repaint();
    EXPECT_EQ(bx->minimum(), x0);
    EXPECT_EQ(bx->maximum(), x1);
    EXPECT_EQ(ly->minimum(), y0);
    EXPECT_EQ(ly->maximum(), y1);
    EXPECT_TRUE(bx->automatic());

    // right drag by 40 pixels to the right: the content follows the mouse
    const double perPixel = (x1 - x0) / (bx->endPixel() - bx->startPixel());
    const QPoint m = plot.center();
    QTest::mousePress(&c, Qt::RightButton, {}, m);
    // The limits move against the mouse: if the axis were 400 pixels long for 0 to 10, 40 pixels
    // would be one unit and the range would become -1 to 9.
    QTest::mouseMove(&c, m + QPoint(40, 0));
    QTest::mouseRelease(&c, Qt::RightButton, {}, m + QPoint(40, 0));
    // The number of signals per drag is left open, as scrolling may report more than one step.
    EXPECT_GE(scrolled.count(), 1);
    EXPECT_NEAR(bx->minimum(), x0 - 40 * perPixel, 1e-9);
    EXPECT_NEAR(bx->maximum(), x1 - 40 * perPixel, 1e-9);
    EXPECT_NEAR(ly->minimum(), y0, 1e-9);
    // Scrolling counts as a zoomed state too, so undoZoom also takes back a pure shift.
    EXPECT_TRUE(c.isZoomed());
    c.undoZoom();
    EXPECT_EQ(bx->minimum(), x0);
}

TEST(ChartInteraction, SwitchedOffZoomAndPanAndAnimatedFrames) {
    Shown s;
    Chart &c = *s.chart;
    // Both gestures are performed in full with the switches off, and must cause neither signals
    // nor a changed state.
    c.setZoomEnabled(false);
    c.setPanEnabled(false);
    const QRect plot = c.plotRect();
    QSignalSpy zoomed(&c, &Chart::zoomed), scrolled(&c, &Chart::scrolled);
    QTest::mousePress(&c, Qt::LeftButton, {}, plot.topLeft() + QPoint(10, 10));
    QTest::mouseMove(&c, plot.center());
    QTest::mouseRelease(&c, Qt::LeftButton, {}, plot.center());
    QTest::mousePress(&c, Qt::RightButton, {}, plot.center());
    QTest::mouseMove(&c, plot.center() + QPoint(30, 0));
    QTest::mouseRelease(&c, Qt::RightButton, {}, plot.center() + QPoint(30, 0));
    EXPECT_EQ(zoomed.count(), 0);
    EXPECT_EQ(scrolled.count(), 0);
    EXPECT_FALSE(c.isZoomed());

    c.setZoomEnabled(true);
    c.setZoomAnimated(true);
    c.setAnimatedZoomSteps(4);
    int frames = 0;
    std::vector<double> mins;
    // Records the left limit of each drawn frame, which makes the course of the animation visible.
    QObject::connect(&c, &Chart::afterDraw, [&] {
        ++frames;
        mins.push_back(c.bottomAxis()->minimum());
    });
    // Has to be computed before zoomRect changes the range. The left edge of the rectangle is the
    // middle of the plot, so the target is about 5.
    const double target = c.bottomAxis()->calcPosPoint(plot.left() + plot.width() / 2);
    c.zoomRect(QRect(plot.left() + plot.width() / 2, plot.top() + 5, plot.width() / 4, plot.height() / 2));
    // Checked without running an event loop in between: zoomRect draws its four frames before it
    // returns.
    EXPECT_EQ(frames, 4);
    ASSERT_EQ(mins.size(), 4u);
    EXPECT_LT(mins[0], mins[1]);
    EXPECT_LT(mins[2], mins[3]);
    // The last frame has to hit the target itself and not stop one step short.
    EXPECT_DOUBLE_EQ(mins[3], target);
}

TEST(ChartInteraction, ClicksOnSeriesPointersLegendAndMouseEvents) {
    Shown s;
    Chart &c = *s.chart;
    c.legend()->setVisible(true);
    ChartSeries *points = c.addSeries(SeriesKind::Point);
    points->setPointerStyle(PointerStyle::Circle);
    // Both points lie well away from the line, which passes through 25 at x = 5 and 49 at x = 7,
    // so a click on a marker does not land on the line.
    points->add(5, 80);
    points->add(7, 20);
    points->setTitle("points");
    s.series->setTitle("line");
    // Point positions and legend rectangles have to be up to date before they are used as click
    // targets.
    c.repaint();
    QSignalSpy series(&c, &Chart::seriesClicked), pointer(&c, &Chart::pointerClicked), legend(&c, &Chart::legendClicked),
        down(&c, &Chart::chartMouseDown), up(&c, &Chart::chartMouseUp), dbl(&c, &Chart::chartDoubleClicked);

    QTest::mouseClick(&c, Qt::LeftButton, {}, points->pointPosition(1).toPoint());
    ASSERT_EQ(pointer.count(), 1);
    EXPECT_EQ(pointer.at(0).at(0).value<ChartSeries *>(), points);
    EXPECT_EQ(pointer.at(0).at(1).toInt(), 1);

    // on the line between points 3 and 4 of the line series
    QPointF p3 = s.series->pointPosition(3), p4 = s.series->pointPosition(4);
    // Drops whatever the marker click has reported, so that the next count covers the click on the
    // line alone.
    series.clear();
    QTest::mouseClick(&c, Qt::LeftButton, {}, ((p3 + p4) / 2).toPoint());
    ASSERT_EQ(series.count(), 1);
    EXPECT_EQ(series.at(0).at(0).value<ChartSeries *>(), s.series);
    // A hit between two points is reported with the index of the first one, here 3 for the piece
    // from 3 to 4.
    EXPECT_EQ(series.at(0).at(1).toInt(), 3);

    ASSERT_EQ(c.legend()->itemCount(), 2);
    QTest::mouseClick(&c, Qt::LeftButton, {}, c.legend()->item(1).rect.center());
    ASSERT_EQ(legend.count(), 1);
    EXPECT_EQ(legend.at(0).at(0).toInt(), 1);

    EXPECT_GE(down.count(), 3);
    EXPECT_EQ(up.count(), down.count());
    // The first recorded press belongs to the click on the marker, and the third signal argument
    // is its position.
    EXPECT_EQ(down.at(0).at(2).toPoint(), points->pointPosition(1).toPoint());
    QTest::mouseDClick(&c, Qt::LeftButton, Qt::AltModifier, c.plotRect().center());
    ASSERT_EQ(dbl.count(), 1);
    EXPECT_EQ(dbl.at(0).at(1).value<Qt::KeyboardModifiers>(), Qt::AltModifier);
}

TEST(ChartInteraction, XorOverlayTwiceRestoresThePixelsAndShowsTheCursorColour) {
    Shown s;
    Chart &c = *s.chart;
    // The grid is hidden so that the plain wall colour lies under the tested pixel; over a grid
    // line the XOR would give another colour.
    c.bottomAxis()->setGridVisible(false);
    c.leftAxis()->setGridVisible(false);
    c.setBackWallColor(QColor(0xFF, 0xFF, 0xF0));
    c.repaint();
    const QImage before = c.backingImage().copy();
    const QColor cursor(0, 0x80, 0xFF);
    // XOR with the wall colour cancels out when drawn on the wall: FFFFF0 ^ 0080FF = FF7F0F, and
    // FFFFF0 ^ FF7F0F = 0080FF, the wanted cursor colour.
    const QColor pen = QColor::fromRgb((c.backWallColor().rgb() ^ cursor.rgb()) & 0xFFFFFF);
    const QRect plot = c.plotRect();
    const int x = plot.left() + 7;
    // The same function draws and erases. It has to paint identical pixels both times, or traces
    // would remain; a dashed frame and a filled strip are included to test more than a solid line.
    auto cursorLine = [&](QPainter &p) {
        p.setPen(QPen(pen, 1));
        p.drawLine(x, plot.top(), x, plot.bottom());
        p.setPen(QPen(pen, 1, Qt::DashLine));
        p.drawRect(QRect(plot.left() + 20, plot.top() + 20, 50, 30));
        p.fillRect(QRect(plot.right() - 40, plot.top(), 20, plot.height()), QColor(Qt::yellow));
    };
    c.drawOverlay(cursorLine);
    const QImage &mid = c.backingImage();
    EXPECT_TRUE(isColor(mid, x, plot.top() + 3, cursor));
    EXPECT_NE(mid, before);
    c.drawOverlay(cursorLine);
    QImage after = c.backingImage().copy();
    ASSERT_EQ(after.size(), before.size());
    bool same = true;
    for (int y = 0; y < after.height() && same; ++y)
        for (int xx = 0; xx < after.width() && same; ++xx)
            same = (after.pixel(xx, y) & 0xFFFFFF) == (before.pixel(xx, y) & 0xFFFFFF);
    EXPECT_TRUE(same);
    // a full repaint clears an overlay
    c.drawOverlay(cursorLine);
    // The overlay was drawn once more and not erased. The image is read right after the request,
    // without an event loop, so the overlay has to be gone by then.
    c.scheduleRepaint();
    EXPECT_FALSE(isColor(c.backingImage(), x, plot.top() + 3, cursor));
}
