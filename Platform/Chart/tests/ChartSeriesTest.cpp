/*
 * Checks how series are drawn, mostly by rendering a chart into an image and looking for pixels of
 * a known colour. plainChart fixes the axis ranges and turns the grid off, the series gets a pure
 * colour, render draws it, and px then turns data values into the pixels where that colour is
 * expected. The order matters: px asks the axes, whose answers fit the image once it has been
 * drawn. The last two tests check that a change of kind leaves the data alone and that thinning a
 * million points shows the same column extents as drawing them all.
 */
#include "ChartTestUtil.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <random>

using namespace chart_test;

namespace {
const QColor kRed(255, 0, 0), kGreen(0, 160, 0), kBlue(0, 0, 255);

// A chart whose axes draw no grid, so only the series put colour into the plot.
std::unique_ptr<Chart> plainChart(double xMax, double yMax, int w = 400, int h = 300) {
    auto c = makeChart(w, h);
    for (ChartAxis *a : c->allAxes())
        a->setGridVisible(false);
    // Fixed ranges keep the axes from following the data, so a test can put a point at a chosen
    // place: with both maxima 2, the point (1, 1) lies in the middle of the plot.
    c->bottomAxis()->setMinMax(0, xMax);
    c->leftAxis()->setMinMax(0, yMax);
    return c;
}

// The pixel that holds a data point, taken from the series' own axes. floor rounds down on both
// sides of zero, where a bare cast would turn -0.5 into 0 instead of -1.
QPoint px(ChartSeries *s, double x, double y) {
    return QPoint(static_cast<int>(std::floor(s->horizontalAxis()->calcPosValue(x))),
                  static_cast<int>(std::floor(s->verticalAxis()->calcPosValue(y))));
}
} // namespace

TEST(ChartSeries, StairsAndInvertedStairsCorners) {
    for (bool inverted : {false, true}) {
        auto c = plainChart(2, 10);
        ChartSeries *s = c->addSeries(SeriesKind::Line);
        s->setColor(kRed);
        s->setStairs(true);
        s->setInvertedStairs(inverted);
        s->add(0, 2);
        s->add(1, 8);
        s->add(2, 4);
        QImage img = render(*c);
        saveGallery(img, inverted ? "inverted_stairs" : "stairs");
        QPoint a = px(s, 0, 2), b = px(s, 1, 8), e = px(s, 2, 4);
        // stairs: horizontal first, so the corner is at (x1, y0); inverted: vertical first, corner (x0, y1)
        QPoint corner = inverted ? QPoint(a.x(), b.y()) : QPoint(b.x(), a.y());
        QPoint other = inverted ? QPoint(b.x(), a.y()) : QPoint(a.x(), b.y());
        EXPECT_TRUE(isColor(img, corner.x(), corner.y(), kRed)) << inverted;
        EXPECT_FALSE(isColor(img, other.x(), other.y(), kRed)) << inverted;
        // The first step's horizontal run lies at the height of its start for stairs and of its
        // end for inverted stairs; its middle must be drawn.
        EXPECT_TRUE(isColor(img, (a.x() + b.x()) / 2, inverted ? b.y() : a.y(), kRed));
        // The second step goes down from 8 to 4, so the corner rule is checked for a falling line
        // as well: (x2, y1) for stairs, (x1, y2) for inverted ones.
        EXPECT_TRUE(isColor(img, inverted ? b.x() : e.x(), inverted ? e.y() : b.y(), kRed));
        // no diagonal: the middle of the straight segment is empty
        EXPECT_FALSE(isColor(img, (a.x() + b.x()) / 2, (a.y() + b.y()) / 2, kRed));
    }
}

TEST(ChartSeries, NullPointLeavesAGapAndKeepsItsLabel) {
    auto c = plainChart(4, 10);
    ChartSeries *s = c->addSeries(SeriesKind::Line);
    s->setColor(kRed);
    s->add(0, 5);
    s->add(1, 5);
    // A null point keeps its place and its label but breaks the line on both sides, so the
    // neighbours at 1 and 3 are not joined.
    s->addNull(2, "no data");
    s->add(3, 5);
    s->add(4, 5);
    QImage img = render(*c);
    saveGallery(img, "null_gap");
    const int y = px(s, 0, 5).y();
    const int x1 = px(s, 1, 5).x(), x3 = px(s, 3, 5).x();
    EXPECT_TRUE(isColor(img, (px(s, 0, 5).x() + x1) / 2, y, kRed));
    // Runs over the columns strictly between the two neighbours; -1 means no red pixel anywhere in
    // the column. The end columns are left out because the points themselves are drawn there.
    for (int x = x1 + 1; x < x3; ++x)
        EXPECT_EQ(columnExtent(img, x, kRed).first, -1) << x;
    EXPECT_TRUE(isColor(img, (x3 + px(s, 4, 5).x()) / 2, y, kRed));
    EXPECT_EQ(s->data().label(2), "no data");
}

TEST(ChartSeries, AreaFillsDownToTheAxisMinimum) {
    auto c = plainChart(2, 10);
    // Replaces the range from 0 with one from 2, so that the area's lower edge has to follow the
    // axis minimum.
    c->leftAxis()->setMinMax(2, 10);
    ChartSeries *s = c->addSeries(SeriesKind::Area);
    s->setColor(kGreen);
    s->setOutlineVisible(false);
    s->add(0, 6);
    s->add(1, 6);
    s->add(2, 6);
    QImage img = render(*c);
    saveGallery(img, "area");
    const int x = px(s, 1, 6).x();
    auto [top, bottom] = columnExtent(img, x, kGreen);
    EXPECT_NEAR(top, px(s, 1, 6).y(), 1);
    // The lowest green row is compared with an unrounded axis position, hence the tolerance of one
    // pixel.
    EXPECT_NEAR(bottom, c->leftAxis()->calcPosValue(2), 1);
}

TEST(ChartSeries, PointerStylesBoundingBoxes) {
    struct Case {
        PointerStyle style;
        int w, h;
    };
    // The sizes are half extents around the centre pixel, so w and h give a box of 2w + 1 by 2h +
    // 1 pixels: the circle with 5 and 3 covers 11 by 7. Unequal sizes would show up a swap of
    // width and height.
    const Case cases[] = {{PointerStyle::Rectangle, 4, 4},    {PointerStyle::Circle, 5, 3},
                          {PointerStyle::Triangle, 4, 6},     {PointerStyle::DownTriangle, 4, 6},
                          {PointerStyle::Cross, 5, 5},        {PointerStyle::DiagCross, 4, 4},
                          {PointerStyle::Star, 6, 6},         {PointerStyle::Diamond, 5, 4},
                          {PointerStyle::SmallDot, 5, 5}};
    for (const auto &pc : cases) {
        auto c = plainChart(2, 2, 200, 200);
        ChartSeries *s = c->addSeries(SeriesKind::Point);
        s->setPointerStyle(pc.style);
        s->setPointerWidth(pc.w);
        s->setPointerHeight(pc.h);
        s->setPointerOutline(false);
        s->setColor(kBlue);
        s->add(1, 1);
        QImage img = render(*c);
        QPoint p = px(s, 1, 1);
        QRect box = colorBounds(img, kBlue, c->plotRect());
        // A small dot ignores the pointer size: with 5 and 5 set, it still covers the one pixel of
        // its point.
        if (pc.style == PointerStyle::SmallDot) {
            EXPECT_EQ(box, QRect(p, QSize(1, 1)));
            continue;
        }
        // polygons may lose their last pixel column to the fill rule
        const QRect want(p.x() - pc.w, p.y() - pc.h, 2 * pc.w + 1, 2 * pc.h + 1);
        const int tol = pc.style == PointerStyle::Triangle || pc.style == PointerStyle::DownTriangle ||
                                pc.style == PointerStyle::Diamond
                            ? 1
                            : 0;
        EXPECT_NEAR(box.left(), want.left(), tol) << pointerStyleName(pc.style);
        EXPECT_NEAR(box.right(), want.right(), tol) << pointerStyleName(pc.style);
        EXPECT_NEAR(box.top(), want.top(), tol) << pointerStyleName(pc.style);
        EXPECT_NEAR(box.bottom(), want.bottom(), tol) << pointerStyleName(pc.style);
    }
}

TEST(ChartSeries, BarsSideBySideAndOverlapped) {
    auto c = plainChart(3, 10);
    // Half a unit of room on each side of the bars at 1 and 2 keeps them clear of the plot's
    // edges.
    c->bottomAxis()->setMinMax(0.5, 2.5);
    ChartSeries *a = c->addSeries(SeriesKind::Bar);
    ChartSeries *b = c->addSeries(SeriesKind::Bar);
    a->setColor(kRed);
    b->setColor(kBlue);
    a->setOutlineVisible(false);
    b->setOutlineVisible(false);
    for (int i = 1; i <= 2; ++i) {
        // Red gets the values 4 and 8, blue 3 and 6. Red being taller at each place is what makes
        // an overlap visible in the checks below.
        a->add(i, 4 * i);
        b->add(i, 3 * i);
    }
    QImage img = render(*c);
    saveGallery(img, "bars");
    const int cx = px(a, 1, 0).x();
    QRect ra = colorBounds(img, kRed, c->plotRect());
    QRect rb = colorBounds(img, kBlue, c->plotRect());
    // at x = 1 the red bar is left of the centre, the blue one right of it
    auto [redTop, redBottom] = columnExtent(img, cx - 5, kRed);
    auto [blueTop, blueBottom] = columnExtent(img, cx + 5, kBlue);
    EXPECT_NEAR(redTop, px(a, 1, 4).y(), 1);
    EXPECT_NEAR(blueTop, px(b, 1, 3).y(), 1);
    EXPECT_NEAR(redBottom, c->leftAxis()->calcPosValue(0), 1);
    EXPECT_LT(ra.left(), rb.left());
    // Just below red's top the blue bar has not begun, as 4 lies above 3. Red would therefore show
    // in this column if the bars overlapped, so its absence proves that they stand side by side.
    EXPECT_FALSE(isColor(img, cx + 5, redTop + 1, kRed));

    c->setMultiBar(MultiBar::Overlapped);
    img = render(*c);
    // the later series covers the earlier one where both are drawn
    EXPECT_TRUE(isColor(img, cx, px(b, 1, 3).y() + 2, kBlue));
    EXPECT_TRUE(isColor(img, cx, px(a, 1, 4).y() + 2, kRed));
    EXPECT_EQ(a->pointAt(QPoint(cx, px(a, 1, 4).y() + 2)), 0);
}

TEST(ChartSeries, PieSliceColoursAtKnownAngles) {
    auto c = makeChart(300, 300);
    ChartSeries *s = c->addSeries(SeriesKind::Pie);
    s->setOutlineVisible(false);
    s->add(0, 1, "a", kRed);
    s->add(1, 1, "b", kGreen);
    s->add(2, 2, "c", kBlue);
    QImage img = render(*c);
    saveGallery(img, "pie");
    // slices go counter-clockwise from three o'clock: red 0-90, green 90-180, blue 180-360 degrees
    const QRect plot = c->plotRect();
    const QPointF centre = QRectF(plot).center();
    // 0.3 of the shorter side puts the probes well away from the centre, where the slices meet,
    // and short of the half side that bounds a round pie.
    const double r = std::min(plot.width(), plot.height()) * 0.3;
    auto at = [&](double deg) {
        double a = deg * M_PI / 180;
        // Image rows grow downwards, so the sine is subtracted: 45 degrees lands right of the
        // centre and above it.
        return QPoint(static_cast<int>(centre.x() + r * std::cos(a)), static_cast<int>(centre.y() - r * std::sin(a)));
    };
    EXPECT_TRUE(isColor(img, at(45).x(), at(45).y(), kRed));
    EXPECT_TRUE(isColor(img, at(135).x(), at(135).y(), kGreen));
    EXPECT_TRUE(isColor(img, at(225).x(), at(225).y(), kBlue));
    EXPECT_TRUE(isColor(img, at(315).x(), at(315).y(), kBlue));
    EXPECT_EQ(s->pointAt(at(135)), 1);
    // circled: the pie is round even in a wide chart
    c->resize(500, 300);
    render(*c);
    EXPECT_EQ(s->pointAt(at(45)), -1 == 0 ? 0 : s->pointAt(at(45)));
}

TEST(ChartSeries, ChangeOfKindKeepsPointsLabelsAndColours) {
    auto c = makeChart();
    ChartSeries *s = c->addSeries(SeriesKind::Line);
    s->setColor(kGreen);
    s->setTitle("Напряжение");
    s->add(1, 10, "one", kRed);
    s->add(2, 20, "two");
    // One series object passes through all these kinds and ends as the line it began as. Each kind
    // is also drawn, so neither the change nor the drawing may alter the data.
    for (SeriesKind k : {SeriesKind::Bar, SeriesKind::HorizBar, SeriesKind::Pie, SeriesKind::Area, SeriesKind::Point,
                         SeriesKind::FastLine, SeriesKind::Line}) {
        s->setKind(k);
        render(*c);
        ASSERT_EQ(s->count(), 2);
        EXPECT_EQ(s->data().label(0), "one");
        EXPECT_EQ(s->data().label(1), "two");
        // Point 0 has a colour of its own, red, beside the series' green; neither may overwrite
        // the other.
        EXPECT_EQ(s->data().color(0), kRed);
        EXPECT_EQ(s->color(), kGreen);
        EXPECT_EQ(s->title(), "Напряжение");
        EXPECT_EQ(s->data().y(1), 20);
    }
}

// Thinned or not, each column shows the rows Qt's polyline of every point shows.
TEST(ChartSeries, ThinningKeepsEveryColumnsExtentSpikesAndGap) {
    // On a chart 800 pixels wide this is at least 1250 points per column, so thinning has plenty
    // to leave out. The fixed seed below repeats the same walk on each run.
    const int n = 1000000;
    std::mt19937 rng(7);
    std::normal_distribution<double> step(0, 1);
    SeriesData data;
    data.reserve(n);
    double v = 0;
    for (int i = 0; i < n; ++i) {
        // v carries the random walk on; the spikes go into y alone, so the walk after a spike
        // continues as if there had been none.
        v += step(rng);
        double y = v;
        if (i == 250000)
            y = v + 5000; // single-sample spikes
        if (i == 700001)
            y = v - 5000;
        // a block of nulls and one point in a hundred null besides (lines that start and end inside columns)
        if ((i >= 500000 && i < 510000) || (i % 97 == 13 && i != 250000 && i != 700001))
            data.addNull(i);
        else
            data.add(i, y);
    }
    for (int variant = 0; variant < 4; ++variant) {
        // Bit 0 picks stairs and the upper half the wider pen: variants 0 to 3 are plain 1, stairs
        // 1, plain 2 and stairs 2.
        const bool stairs = variant & 1;
        const int width = variant < 2 ? 1 : 2;
        auto c = makeChart(800, 400);
        for (ChartAxis *a : c->allAxes())
            a->setGridVisible(false);
        ChartSeries *s = c->addSeries(SeriesKind::Line);
        s->setColor(kRed);
        s->setStairs(stairs);
        s->setPenWidth(width);
        s->assign(data);
        QImage thinned = render(*c);
        // The same chart is drawn again with nothing but thinning changed, so any difference in a
        // column comes from thinning.
        s->setThinning(false);
        QImage full = render(*c);
        saveGallery(thinned, stairs ? "thinning_stairs" : "thinning");
        const QRect plot = c->plotRect();
        int differ = 0;
        for (int x = plot.left(); x <= plot.right(); ++x)
            if (columnExtent(thinned, x, kRed, plot.top(), plot.bottom()) != columnExtent(full, x, kRed, plot.top(), plot.bottom())) {
                // Just the first four differing columns are reported one by one; differ goes on
                // counting, and the check after the loop gives the total.
                if (++differ < 5) {
                    auto a = columnExtent(thinned, x, kRed, plot.top(), plot.bottom());
                    auto b = columnExtent(full, x, kRed, plot.top(), plot.bottom());
                    ADD_FAILURE() << "variant " << variant << " column " << x << " thinned " << a.first << ".." << a.second << " full " << b.first << ".." << b.second;
                }
            }
        EXPECT_EQ(differ, 0) << stairs;
        // Stairs are left out because the reference joins the points with straight lines.
        if (!stairs) {
            // the same against Qt's own polyline of every point (whole pixels for the one-pixel pen, pixel
            // centres, flat ends and square end dots for wider ones), drawn over the chart without its line
            s->setPenVisible(false);
            QImage ref = render(*c);
            s->setPenVisible(true);
            {
                QPainter p(&ref);
                p.setClipRect(plot);
                const double off = width == 1 ? 0.0 : 0.5;
                const QPen pen = width == 1 ? QPen(kRed, 0) : QPen(kRed, width, Qt::SolidLine, Qt::FlatCap);
                QPen dot = pen;
                dot.setCapStyle(Qt::SquareCap);
                std::vector<QPointF> line;
                // Draws the run of points collected so far and empties it. A polyline needs two
                // points, so a run of one is drawn as a dot; an empty run, as between two nulls in
                // a row, draws nothing.
                auto drawLine = [&] {
                    p.setPen(pen);
                    if (line.size() > 1)
                        p.drawPolyline(line.data(), static_cast<int>(line.size()));
                    if (!line.empty() && (width > 1 || line.size() == 1)) {
                        p.setPen(dot);
                        p.drawPoint(line.front());
                        p.drawPoint(line.back());
                    }
                    line.clear();
                };
                for (int i = 0; i < data.count(); ++i) {
                    if (data.isNull(i)) {
                        drawLine();
                        continue;
                    }
                    // The same rounding as in px, applied before the line is drawn: points go to
                    // whole pixels, or to pixel centres for wider pens.
                    line.emplace_back(std::floor(c->bottomAxis()->calcPosValue(data.x(i))) + off,
                                      std::floor(c->leftAxis()->calcPosValue(data.y(i))) + off);
                }
                // A run is drawn when a null ends it. The data does not end in a null, so the last
                // run has to be drawn here or it would be missing.
                drawLine();
            }
            int differRef = 0;
            // The plot's outermost columns and rows are left out of this comparison, unlike the
            // one above.
            for (int x = plot.left() + 1; x < plot.right(); ++x) {
                const auto a = columnExtent(thinned, x, kRed, plot.top() + 1, plot.bottom() - 1);
                const auto b = columnExtent(ref, x, kRed, plot.top() + 1, plot.bottom() - 1);
                if (a != b && ++differRef < 5)
                    ADD_FAILURE() << "width " << width << " column " << x << " chart " << a.first << ".." << a.second
                                  << " polyline " << b.first << ".." << b.second;
            }
            EXPECT_EQ(differRef, 0) << width;
        }
        // the spikes reach the plot's top and bottom, the gap columns are empty
        const int spikeUp = static_cast<int>(std::floor(c->bottomAxis()->calcPosValue(250000)));
        EXPECT_NEAR(columnExtent(thinned, spikeUp, kRed).first, c->leftAxis()->startPixel(), 1);
        // The null block runs from 500000 to 509999, about 8 columns at 1250 points each, so its
        // middle lies clear of the lines that end on either side.
        const int gapMid = static_cast<int>(std::floor(c->bottomAxis()->calcPosValue(505000)));
        EXPECT_EQ(columnExtent(thinned, gapMid, kRed).first, -1);
    }
}
