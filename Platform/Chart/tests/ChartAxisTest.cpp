/*
 * Checks how chart axes turn values into pixels and back, where custom axes land around the plot,
 * and which label values and texts an axis produces. The tests configure a chart and its series,
 * call render, and only then read pixels, ranges or labels, because layout results belong to the
 * last drawing; a test that changes a setting renders again before it reads. Expected pixels are
 * recomputed from plotRect with the same rounding the axis has to use, and two tests also look for
 * the axis colour in the rendered image. Date values are day numbers whose fraction is the time of
 * day.
 */
#include "ChartTestUtil.h"

#include "Platform/Format/Format.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace chart_test;
using platform::format::encodeDateTime;

// One axis is taken through three scales in turn, so the inversion has to be switched off before
// the logarithmic part, otherwise its expected top and bottom would be swapped.
TEST(ChartAxis, ValueToPixelAndBackLinearInvertedLogarithmic) {
    auto c = makeChart();
    ChartSeries *s = c->addSeries(SeriesKind::Line);
    s->add(0, 1);
    s->add(10, 1000);
    ChartAxis *left = c->leftAxis();
    left->setMinMax(0, 100);
    render(*c);
    // On a vertical axis startPixel is the upper end, so the minimum belongs to endPixel and
    // larger values get smaller y coordinates.
    const int top = left->startPixel(), bottom = left->endPixel();
    EXPECT_EQ(top, c->plotRect().top());
    EXPECT_NEAR(left->calcPosValue(0), bottom, 1e-9);
    EXPECT_NEAR(left->calcPosValue(100), top, 1e-9);
    // A quarter of the range lies a quarter of the way up from the bottom: with top 20 and bottom
    // 220, the value 25 falls on 220 - 50 = 170.
    EXPECT_NEAR(left->calcPosValue(25), bottom - 0.25 * (bottom - top), 1e-9);
    for (double v : {0.0, 12.5, 50.0, 99.0})
        EXPECT_NEAR(left->calcPosPoint(left->calcPosValue(v)), v, 1e-9);

    left->setInverted(true);
    render(*c);
    EXPECT_NEAR(left->calcPosValue(0), top, 1e-9);
    EXPECT_NEAR(left->calcPosValue(100), bottom, 1e-9);
    EXPECT_NEAR(left->calcPosPoint(left->calcPosValue(30)), 30, 1e-9);

    left->setInverted(false);
    left->setLogarithmic(true);
    // The range must start above zero before the logarithmic axis is drawn, since zero has no
    // logarithm.
    left->setMinMax(1, 1000);
    render(*c);
    EXPECT_NEAR(left->calcPosValue(1), bottom, 1e-9);
    EXPECT_NEAR(left->calcPosValue(1000), top, 1e-9);
    // Equal ratios take equal distances: log10(10) / log10(1000) = 1/3, so 10 sits a third of the
    // way up.
    EXPECT_NEAR(left->calcPosValue(10), bottom - (bottom - top) / 3.0, 1e-9);
    // The way back goes through an exponential, which magnifies rounding errors, hence the wider
    // tolerance than on the linear scale.
    EXPECT_NEAR(left->calcPosPoint(left->calcPosValue(200)), 200, 1e-6);
    std::vector<double> labels;
    for (const auto &l : left->labels())
        labels.push_back(l.value);
    EXPECT_EQ(labels, (std::vector<double>{1, 10, 100, 1000}));

    // A horizontal axis runs the other way round from a vertical one: its minimum is at
    // startPixel, the left end.
    ChartAxis *bottomAxis = c->bottomAxis();
    bottomAxis->setMinMax(0, 10);
    render(*c);
    EXPECT_NEAR(bottomAxis->calcPosValue(0), bottomAxis->startPixel(), 1e-9);
    EXPECT_NEAR(bottomAxis->calcPosValue(10), bottomAxis->endPixel(), 1e-9);
    EXPECT_NEAR(bottomAxis->calcPosPoint(bottomAxis->calcPosValue(7.5)), 7.5, 1e-9);
}

TEST(ChartAxis, CustomVerticalAxesAtStartEndAndPosition) {
    auto c = makeChart(500, 300);
    c->setMarginLeft(30);
    struct AxisCase {
        double start, end, position;
        bool otherSide;
        QColor color;
    };
    // Start and end are percentages of the plot height, position is a percentage of the plot
    // width. A negative position moves the axis out of the plot, to the left normally and to the
    // right with otherSide.
    const AxisCase cases[] = {{0, 100, 0, false, QColor(255, 0, 0)},
                              {0, 50, -10, false, QColor(0, 200, 0)},
                              {50, 100, -20, false, QColor(0, 0, 255)},
                              {10, 90, -5, true, QColor(200, 0, 200)}};
    std::vector<ChartAxis *> axes;
    for (const auto &ac : cases) {
        ChartAxis *a = c->addCustomAxis(false);
        a->setStartPosition(ac.start);
        a->setEndPosition(ac.end);
        a->setPositionPercent(ac.position);
        a->setOtherSide(ac.otherSide);
        a->setAxisColor(ac.color);
        // Grid, labels and ticks are switched off, and the series pen below as well, so that the
        // axis line alone carries the axis colour and its extent can be measured in one pixel
        // column.
        a->setGridVisible(false);
        a->setLabelsVisible(false);
        a->setTickLength(0);
        a->setMinorTicksVisible(false);
        ChartSeries *s = c->addSeries(SeriesKind::Line);
        s->setPenVisible(false);
        s->add(0, 0);
        s->add(1, 1);
        s->setCustomVertAxis(a);
        axes.push_back(a);
    }
    // Leaves room for the fourth axis, which stands 5 % of the plot width beyond the right edge.
    c->setMarginRight(20);
    QImage img = render(*c);
    saveGallery(img, "custom_axes");
    const QRect plot = c->plotRect();
    for (std::size_t i = 0; i < axes.size(); ++i) {
        const auto &ac = cases[i];
        // Position 0 is the column just outside the plot, left() - 1 or right() + 1. With a plot
        // 400 pixels wide, -10 gives left() - 41, and -5 on the other side gives right() + 21.
        int expectedX = ac.otherSide ? plot.right() + 1 - static_cast<int>(std::lround(plot.width() * ac.position / 100))
                                     : plot.left() - 1 + static_cast<int>(std::lround(plot.width() * ac.position / 100));
        EXPECT_EQ(axes[i]->axisPosition(), expectedX) << i;
        // From the first to the last pixel row there are height - 1 steps, so 100 % hits the
        // bottom row itself and not the one below: for a height of 201, 50 % is top + 100.
        int top = plot.top() + static_cast<int>(std::lround((plot.height() - 1) * ac.start / 100));
        int bottom = plot.top() + static_cast<int>(std::lround((plot.height() - 1) * ac.end / 100));
        auto [lo, hi] = columnExtent(img, expectedX, ac.color);
        EXPECT_EQ(lo, top) << i;
        EXPECT_EQ(hi, bottom) << i;
        if (ac.position < 0 && !ac.otherSide) {
            EXPECT_LT(expectedX, plot.left());
        }
        // The series holds just 0 and 1, so the automatic range ends exactly at these values and
        // they map to the two ends of the axis, even where it covers only part of the height.
        EXPECT_NEAR(axes[i]->calcPosValue(1), top, 1e-9);
        EXPECT_NEAR(axes[i]->calcPosValue(0), bottom, 1e-9);
    }
}

TEST(ChartAxis, ThreeBandsAndTopAxisAboveThePlot) {
    auto c = makeChart(400, 330);
    c->setMarginTop(15);
    const double bands[][2] = {{0, 33}, {33, 66}, {66, 100}};
    for (auto &b : bands) {
        ChartAxis *a = c->addCustomAxis(false);
        a->setStartPosition(b[0]);
        a->setEndPosition(b[1]);
        a->setMinMax(0, 10);
        ChartSeries *s = c->addSeries(SeriesKind::Line);
        s->add(0, 0);
        s->add(10, 10);
        s->setCustomVertAxis(a);
    }
    // Added after the three band axes, so that customAxis(0) to customAxis(2) below are still the
    // bands.
    ChartAxis *top = c->addCustomAxis(true);
    top->setOtherSide(true);
    top->setPositionPercent(-10);
    top->setAxisColor(QColor(0, 0, 255));
    top->setLabelsVisible(false);
    top->setTickLength(0);
    top->setMinorTicksVisible(false);
    top->setGridVisible(false);
    QImage img = render(*c);
    saveGallery(img, "bands");
    const QRect plot = c->plotRect();
    for (int i = 0; i < 3; ++i) {
        ChartAxis *a = c->customAxis(i);
        EXPECT_EQ(a->startPixel(), plot.top() + static_cast<int>(std::lround((plot.height() - 1) * bands[i][0] / 100)));
        EXPECT_EQ(a->endPixel(), plot.top() + static_cast<int>(std::lround((plot.height() - 1) * bands[i][1] / 100)));
        // each series spans exactly its band
        EXPECT_NEAR(c->series(i)->pointPosition(1).y(), a->startPixel(), 1e-9);
        EXPECT_NEAR(c->series(i)->pointPosition(0).y(), a->endPixel(), 1e-9);
    }
    // 33 %, 33 % and 34 % of the height
    const double h = plot.height() - 1;
    // Both ends of a band are rounded separately, each by up to half a pixel, so the length may
    // differ from the exact share by one.
    EXPECT_NEAR(c->customAxis(0)->endPixel() - c->customAxis(0)->startPixel(), h * 0.33, 1);
    EXPECT_NEAR(c->customAxis(1)->endPixel() - c->customAxis(1)->startPixel(), h * 0.33, 1);
    EXPECT_NEAR(c->customAxis(2)->endPixel() - c->customAxis(2)->startPixel(), h * 0.34, 1);
    // For the top axis the percentage refers to the plot height and is counted from top() without
    // the extra pixel the vertical axes have: a height of 200 gives top() - 20.
    const int y = plot.top() + static_cast<int>(std::lround(plot.height() * -0.10));
    EXPECT_EQ(top->axisPosition(), y);
    EXPECT_LT(y, plot.top());
    const int mid = (plot.left() + plot.right()) / 2;
    EXPECT_TRUE(isColor(img, mid, y, QColor(0, 0, 255)));
    EXPECT_FALSE(isColor(img, mid, y + 3, QColor(0, 0, 255)));
}

// One date axis setup: the visible span and desired step in days, the text mask, and the label
// values with their texts.
struct DateSpanCase {
    const char *name;
    double from, to, increment;
    const char *mask;
    std::vector<std::pair<double, const char *>> labels;
};

TEST(ChartAxis, DateTimeLabelsOnRoundSteps) {
    // One second as a fraction of a day, the unit for the steps below.
    const double s = 1.0 / 86400;
    // Expected values and texts computed with Python's datetime.
    const DateSpanCase cases[] = {
        {"3 s", 45327.588292824075, 45327.5883275463, s, "hh:nn:ss",
         {{45327.588298611, "14:07:09"}, {45327.588310185, "14:07:10"}, {45327.588321759, "14:07:11"}}},
        {"4 min", 45327.58715277778, 45327.58993055556, 60 * s, "hh:nn",
         {{45327.5875, "14:06"}, {45327.588194444, "14:07"}, {45327.588888889, "14:08"}, {45327.589583333, "14:09"}}},
        {"3 h", 45327.555555555555, 45327.680555555555, 3600 * s, "hh:nn",
         {{45327.583333333, "14:00"}, {45327.625, "15:00"}, {45327.666666667, "16:00"}}},
        {"3 days", 45327.25, 45330.25, 1, "dd.mm.yyyy",
         {{45328.0, "06.02.2024"}, {45329.0, "07.02.2024"}, {45330.0, "08.02.2024"}}},
        {"2 months", 45311.0, 45371.0, 30, "dd.mm.yyyy", {{45323.0, "01.02.2024"}, {45352.0, "01.03.2024"}}},
    };
    for (const auto &dc : cases) {
        auto c = makeChart(1000, 300);
        ChartSeries *ser = c->addSeries(SeriesKind::Line);
        ser->setXDateTime(true);
        ser->add(dc.from, 0);
        ser->add(dc.to, 1);
        // The step sets the spacing, but labels fall on round times and not on from plus a
        // multiple: the first span starts at 14:07:08.5 and its first label is 14:07:09. A step of
        // 30 days gives the first of each month, 1 February and 1 March, although these are 29
        // days apart.
        c->bottomAxis()->setIncrement(dc.increment);
        c->bottomAxis()->setDateTimeFormat(dc.mask);
        render(*c);
        const auto &labels = c->bottomAxis()->labels();
        // Has to stop the test on a mismatch, because the loop indexes the expected list by the
        // actual label count.
        ASSERT_EQ(labels.size(), dc.labels.size()) << dc.name;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            // The expected values are written with nine decimals; 1e-8 days is just under a
            // millisecond.
            EXPECT_NEAR(labels[i].value, dc.labels[i].first, 1e-8) << dc.name << " " << i;
            EXPECT_EQ(labels[i].text.toStdString(), dc.labels[i].second) << dc.name << " " << i;
        }
    }
}

TEST(ChartAxis, DateTimeStepChosenSoLabelsDoNotOverlap) {
    // Two months on 1000 pixels with no desired increment: days and two or three days overlap, a week fits;
    // the weeks are whole multiples of seven days (Saturdays, Python's datetime).
    auto c = makeChart(1000, 300);
    ChartSeries *ser = c->addSeries(SeriesKind::Line);
    ser->setXDateTime(true);
    ser->add(45311.0, 0);
    ser->add(45371.0, 1);
    QImage img = render(*c);
    saveGallery(img, "date_axis_weeks");
    const char *expected[] = {"20.01.2024", "27.01.2024", "03.02.2024", "10.02.2024", "17.02.2024",
                              "24.02.2024", "02.03.2024", "09.03.2024", "16.03.2024"};
    const auto &labels = c->bottomAxis()->labels();
    ASSERT_EQ(labels.size(), std::size(expected));
    for (std::size_t i = 0; i < labels.size(); ++i)
        EXPECT_EQ(labels[i].text.toStdString(), expected[i]);
    // 45311 is 7 * 6473, so the first label falls on the start of the range; the ninth is 45311 +
    // 56 = 45367, and the next, 45374, would lie past 45371.
    EXPECT_DOUBLE_EQ(c->bottomAxis()->currentIncrement(), 7.0);
}

TEST(ChartAxis, LabelCallbacksReplaceTextsAndSeeAllValuesFirst) {
    auto c = makeChart(600, 300);
    ChartSeries *s = c->addSeries(SeriesKind::Line);
    s->add(0, 0);
    s->add(100, 100);
    c->leftAxis()->setMinMax(0, 100);
    c->leftAxis()->setIncrement(10);
    std::vector<double> seen;
    int callsBeforeList = 0;
    // The handlers belong to the chart and are called for its other axes too, so each one has to
    // filter by axis.
    c->setAxisLabelsHandler([&](ChartAxis *a, const std::vector<double> &values) {
        if (a == c->leftAxis())
            seen = values;
    });
    c->setAxisLabelHandler([&](ChartAxis *a, double v, const QString &text) -> QString {
        if (a != c->leftAxis())
            return text;
        // Counts label calls that come before the list of values; the count must stay zero, so a
        // handler can choose its texts knowing the whole list.
        if (seen.empty())
            ++callsBeforeList;
        // An empty text blanks the label but does not remove it: the axis still has 11 labels, and
        // number 5 is empty.
        if (v == 50)
            return {};
        return QStringLiteral("<%1>").arg(text);
    });
    QImage img = render(*c);
    EXPECT_EQ(callsBeforeList, 0);
    ASSERT_EQ(seen.size(), 11u);
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 100);
    const auto &labels = c->leftAxis()->labels();
    ASSERT_EQ(labels.size(), 11u);
    EXPECT_EQ(labels[1].text, "<10>");
    EXPECT_TRUE(labels[5].text.isEmpty());
    // the widest label is a replaced one
    EXPECT_EQ(c->leftAxis()->maxLabelWidth(), static_cast<int>(std::ceil(QFontMetricsF(c->leftAxis()->labelsFont()).horizontalAdvance("<100>"))));
}

TEST(ChartAxis, DegenerateRangesDrawWithoutEndlessLabels) {
    struct Case {
        double lo, hi, increment;
        bool log;
    };
    // Equal, reversed and huge ranges, a negative step, logarithmic scales with limits at or below
    // zero, and a step of 1e-12, which taken literally would mean 1e14 labels between 0 and 100.
    const Case cases[] = {{5, 5, 0, false},  {0, 0, 0, false},     {10, 1, 0, false}, {0, 100, -5, false},
                          {0, 100, 1e-12, false}, {-5, 100, 0, true}, {0, 0, 0, true},   {1, 1e300, 0, false}};
    for (const auto &cs : cases) {
        auto c = makeChart(300, 200);
        ChartSeries *s = c->addSeries(SeriesKind::Line);
        s->add(0, 1);
        s->add(1, 2);
        c->leftAxis()->setMinMax(cs.lo, cs.hi);
        c->leftAxis()->setIncrement(cs.increment);
        c->leftAxis()->setLogarithmic(cs.log);
        render(*c);
        const auto &labels = c->leftAxis()->labels();
        // At most about one label per pixel row, which bounds the loop that creates them whatever
        // the step.
        EXPECT_LE(static_cast<int>(labels.size()), c->plotRect().height() + 1) << cs.lo << " " << cs.hi;
        double y = c->leftAxis()->calcPosValue(1.5);
        EXPECT_TRUE(std::isfinite(y));
    }
    // an empty automatic range is widened symmetrically
    auto c = makeChart(300, 200);
    ChartSeries *s = c->addSeries(SeriesKind::Line);
    s->add(0, 7);
    s->add(1, 7);
    render(*c);
    // A sum of 14 puts the middle of the range at 7; the next check rules out that both limits
    // simply stayed at 7.
    EXPECT_NEAR(c->leftAxis()->minimum() + c->leftAxis()->maximum(), 14, 1e-9);
    EXPECT_LT(c->leftAxis()->minimum(), 7);
}

TEST(ChartAxis, NumberLabelsUseTheFormatMaskAndIncrement) {
    auto c = makeChart(400, 400);
    ChartSeries *s = c->addSeries(SeriesKind::Line);
    s->add(0, 0);
    s->add(1, 1);
    c->leftAxis()->setMinMax(0, 1);
    c->leftAxis()->setIncrement(0.25);
    c->leftAxis()->setValueFormat("0.000");
    render(*c);
    std::vector<QString> texts;
    for (const auto &l : c->leftAxis()->labels())
        texts.push_back(l.text);
    EXPECT_EQ(texts, (std::vector<QString>{"0.000", "0.250", "0.500", "0.750", "1.000"}));
    // The width is that of the text after the mask is applied, \"0.500\" and not \"0.5\", rounded
    // up to whole pixels.
    EXPECT_EQ(c->leftAxis()->labelWidth(0.5), static_cast<int>(std::ceil(QFontMetricsF(c->leftAxis()->labelsFont()).horizontalAdvance("0.500"))));
    // a desired increment too small for the height grows until the labels fit
    c->leftAxis()->setIncrement(0.001);
    render(*c);
    EXPECT_LT(c->leftAxis()->labels().size(), 40u);
    EXPECT_GE(c->leftAxis()->currentIncrement(), 0.001);
}
