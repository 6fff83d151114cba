/*
 * Pins down how the point container orders, searches and flags its points, and how chart enums
 * convert to and from names and stored ordinals. The container tests build a SeriesData, edit it
 * step by step and read it back by index, so later expectations depend on the edits above them. A
 * point's x, y, label, colour and null flag must move together whenever points are sorted,
 * inserted or dropped. The conversion tests share no state and feed in known and unknown names or
 * numbers to fix the fallback.
 */
#include "Platform/Chart/SeriesData.h"
#include "Platform/Chart/ChartTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace platform::chart;

TEST(SeriesData, AscendingKeepsSortedNoneKeepsArrival) {
    SeriesData a(XOrder::Ascending);
    a.add(3, 30, "c");
    a.add(1, 10, "a");
    a.add(2, 20, "b");
    ASSERT_EQ(a.count(), 3);
    EXPECT_EQ(a.x(0), 1);
    EXPECT_EQ(a.label(1), "b");
    EXPECT_EQ(a.y(2), 30);

    // With XOrder::None the x values stand as 3, 1, so indexOfX has to find 1 without relying on
    // sorted order. sortByX must then carry the labels along with their x values.
    SeriesData n(XOrder::None);
    n.add(3, 30, "c");
    n.add(1, 10, "a");
    EXPECT_EQ(n.x(0), 3);
    EXPECT_EQ(n.indexOfX(1), 1);
    n.sortByX();
    EXPECT_EQ(n.x(0), 1);
    EXPECT_EQ(n.label(0), "a");
    EXPECT_EQ(n.label(1), "c");
}

TEST(SeriesData, NullPointsAndRanges) {
    SeriesData d;
    d.add(0, 5);
    d.addNull(1, "gap");
    d.add(2, std::numeric_limits<double>::quiet_NaN());
    d.add(3, -2);
    EXPECT_TRUE(d.isNull(1));
    EXPECT_TRUE(d.isNull(2)); // not finite: a null point
    EXPECT_EQ(d.label(1), "gap");
    double lo, hi;
    // Passing true counts nulls in, yet the NaN at index 2 must not reach the result: the range
    // stays -2 to 5.
    ASSERT_TRUE(d.yRange(lo, hi, true));
    EXPECT_EQ(lo, -2);
    EXPECT_EQ(hi, 5);
    // a null point's stored value counts only when nulls are in the range
    d.setY(1, 100);
    // Writing a finite y does not revive a null point; only its stored value changes.
    EXPECT_TRUE(d.isNull(1));
    ASSERT_TRUE(d.yRange(lo, hi, true));
    EXPECT_EQ(hi, 100);
    ASSERT_TRUE(d.yRange(lo, hi, false));
    EXPECT_EQ(hi, 5);
    EXPECT_EQ(d.minX(), 0);
    EXPECT_EQ(d.maxX(), 3);
}

TEST(SeriesData, EditOperationsAndSearch) {
    SeriesData d;
    for (int i = 0; i < 10; ++i)
        d.add(i * 10, i);
    EXPECT_EQ(d.indexOfX(50), 5);
    EXPECT_EQ(d.indexOfX(55), -1);
    // The x values are 0, 10, ... 90. The first one not below 55 is 60 at index 6, and the first
    // one above 50 is that same point.
    EXPECT_EQ(d.lowerBound(55), 6);
    EXPECT_EQ(d.upperBound(50), 6);
    d.remove(5);
    EXPECT_EQ(d.count(), 9);
    EXPECT_EQ(d.indexOfX(50), -1);
    d.insert(0, 50, 77, "back");
    EXPECT_EQ(d.indexOfX(50), 5); // sorted place, not the index asked for
    d.setLabel(0, "first");
    d.setColor(2, Qt::green);
    EXPECT_EQ(d.label(0), "first");
    EXPECT_EQ(d.color(2), QColor(Qt::green));
    EXPECT_FALSE(d.color(3).isValid());
    EXPECT_EQ(d.maxY(), 77);
    // Overwrites the point holding the maximum 77. The maximum must fall back to 9, the y at x 90,
    // so a cached extreme that can only widen would fail here.
    d.setY(5, 1);
    EXPECT_EQ(d.maxY(), 9);
    SeriesData copy;
    copy.assign(d);
    EXPECT_EQ(copy.count(), d.count());
    EXPECT_EQ(copy.label(5), "back");
    d.clear();
    EXPECT_TRUE(d.isEmpty());
    double lo = 0, hi = 0;
    EXPECT_FALSE(d.yRange(lo, hi));
    // The copy was taken before clear() and keeps its ten points: nine left after the removal plus
    // the inserted one.
    EXPECT_EQ(copy.count(), 10);
}

TEST(ChartNames, DateTimeStepsAndPointerStylesBothWays) {
    struct Step {
        const char *name;
        double seconds;
    };
    // Rows stand in enum order, since the loop uses the row index as the ordinal. Months count as
    // 30 days, a year as 365, and dtNone still has a length of one day.
    const Step steps[] = {{"dtOneSecond", 1},          {"dtFiveSeconds", 5},        {"dtTenSeconds", 10},
                          {"dtFifteenSeconds", 15},    {"dtThirtySeconds", 30},     {"dtOneMinute", 60},
                          {"dtFiveMinutes", 300},      {"dtTenMinutes", 600},       {"dtFifteenMinutes", 900},
                          {"dtThirtyMinutes", 1800},   {"dtOneHour", 3600},         {"dtTwoHours", 7200},
                          {"dtSixHours", 21600},       {"dtTwelveHours", 43200},    {"dtOneDay", 86400},
                          {"dtTwoDays", 2 * 86400},    {"dtThreeDays", 3 * 86400},  {"dtOneWeek", 7 * 86400},
                          {"dtHalfMonth", 15 * 86400}, {"dtOneMonth", 30 * 86400},  {"dtTwoMonths", 60 * 86400},
                          {"dtThreeMonths", 90 * 86400}, {"dtFourMonths", 120 * 86400}, {"dtSixMonths", 182 * 86400},
                          {"dtOneYear", 365 * 86400},  {"dtNone", 86400}};
    static_assert(std::size(steps) == kDateTimeStepCount);
    for (int i = 0; i < kDateTimeStepCount; ++i) {
        auto step = static_cast<DateTimeStep>(i);
        EXPECT_STREQ(dateTimeStepName(step), steps[i].name);
        EXPECT_EQ(dateTimeStepFromName(steps[i].name), step);
        // Lengths are held in days, so one second is the fraction 1/86400 and needs a tolerance
        // after scaling back.
        EXPECT_NEAR(dateTimeStepDays(step) * 86400, steps[i].seconds, 1e-6) << steps[i].name;
        EXPECT_EQ(dateTimeStepFromOrdinal(i), step);
    }
    EXPECT_EQ(dateTimeStepFromName("dtFortnight"), DateTimeStep::None);
    // Valid ordinals run from 0 to 25, which makes 26 the first one past the end.
    EXPECT_EQ(dateTimeStepFromOrdinal(26), DateTimeStep::None);
    EXPECT_EQ(dateTimeStepFromOrdinal(-1), DateTimeStep::None);

    const char *pointers[] = {"psRectangle", "psCircle", "psTriangle", "psDownTriangle", "psCross",
                              "psDiagCross", "psStar",   "psDiamond",  "psSmallDot"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_STREQ(pointerStyleName(static_cast<PointerStyle>(i)), pointers[i]);
        EXPECT_EQ(pointerStyleFromName(pointers[i]), static_cast<PointerStyle>(i));
        EXPECT_EQ(pointerStyleFromOrdinal(i), static_cast<PointerStyle>(i));
    }
    // Unknown pointer styles fall back to Circle, which is ordinal 1 and not the first entry.
    EXPECT_EQ(pointerStyleFromName("psHexagon"), PointerStyle::Circle);
    EXPECT_EQ(pointerStyleFromName(""), PointerStyle::Circle);
    EXPECT_EQ(pointerStyleFromOrdinal(9), PointerStyle::Circle);
}

// Bevel 2, legend 3, pie 4 and fill 7 are the last ordinals accepted, as the next number already
// falls back. Appending an enumerator to one of these moves its limit and needs a change here.
TEST(ChartNames, StoredOrdinalsOutOfRangeGiveTheFirst) {
    EXPECT_EQ(bevelStyleFromOrdinal(2), BevelStyle::Raised);
    EXPECT_EQ(bevelStyleFromOrdinal(3), BevelStyle::None);
    EXPECT_EQ(legendAlignmentFromOrdinal(3), LegendAlignment::Bottom);
    EXPECT_EQ(legendAlignmentFromOrdinal(4), LegendAlignment::Left);
    EXPECT_EQ(pieLegendStyleFromOrdinal(4), PieLegendStyle::LabelPercent);
    EXPECT_EQ(pieLegendStyleFromOrdinal(5), PieLegendStyle::Label);
    EXPECT_EQ(barStyleFromOrdinal(5), BarStyle::Arrow);
    EXPECT_EQ(barStyleFromOrdinal(-1), BarStyle::Rectangle);
    EXPECT_EQ(marksStyleFromOrdinal(4), MarksStyle::LabelValue);
    EXPECT_EQ(marksStyleFromOrdinal(99), MarksStyle::Value);
    EXPECT_EQ(fillStyleFromOrdinal(7), FillStyle::DiagCross);
    EXPECT_EQ(fillStyleFromOrdinal(8), FillStyle::Solid);
    EXPECT_EQ(qtBrushStyle(FillStyle::None), Qt::NoBrush);
    EXPECT_EQ(qtBrushStyle(FillStyle::FDiagonal), Qt::FDiagPattern);
}

// A rolling window drops its oldest points; the columns of labels, nulls and colours stay aligned
// with X and Y through many drops and later inserts.
TEST(SeriesData, RemoveFrontKeepsColumnsAligned) {
    SeriesData d;
    for (int i = 0; i < 1000; ++i) {
        if (i % 7 == 0)
            d.addNull(i, QString::number(i));
        else
            d.add(i, i * 2.0, {}, i % 5 == 0 ? QColor(Qt::red) : QColor());
        // From i = 100 on, each add is paired with one drop, so the count stays at 100 and x 900
        // to 999 remain at the end.
        if (i >= 100)
            d.removeFront(1); // keep the last 100
    }
    ASSERT_EQ(d.count(), 100);
    for (int k = 0; k < d.count(); ++k) {
        // Slot 3 is x 903, a multiple of 7: null and labelled "903". Slot 5 is x 905, coloured and
        // unlabelled. Slot 10 is x 910, a multiple of both 5 and 7, and is null without a colour.
        const int i = 900 + k;
        ASSERT_EQ(d.x(k), i);
        EXPECT_EQ(d.isNull(k), i % 7 == 0) << i;
        EXPECT_EQ(d.label(k), i % 7 == 0 ? QString::number(i) : QString()) << i;
        EXPECT_EQ(d.color(k).isValid(), i % 5 == 0 && i % 7 != 0) << i;
        if (i % 7 != 0)
            EXPECT_EQ(d.y(k), i * 2.0);
    }
    // xs() must expose just the surviving points, starting at the first one kept.
    EXPECT_EQ(d.xs().size(), 100u);
    EXPECT_EQ(d.xs()[0], 900);
    EXPECT_EQ(d.lowerBound(950), 50);
    EXPECT_EQ(d.upperBound(950), 51);
    EXPECT_EQ(d.indexOfX(905), 5);
    EXPECT_EQ(d.minX(), 900);
    // A point that goes back in time lands in its sorted place.
    d.add(950.5, -1);
    EXPECT_EQ(d.x(51), 950.5);
    EXPECT_EQ(d.label(51), QString());
    EXPECT_EQ(d.minY(), -1);
    d.removeFront(500); // more than there are
    EXPECT_TRUE(d.isEmpty());
    // Adding after everything was dropped must start again at index 0 in the label column too.
    d.add(1, 1, "again");
    EXPECT_EQ(d.label(0), "again");
}

// The null points' indexes follow every change that moves, adds or clears a null.
TEST(SeriesData, NullIndexesFollowEveryChange) {
    SeriesData d;
    // Asks for the indexes afresh on each call and copies them, so no result is held across an
    // edit.
    auto indexes = [&] {
        const auto s = d.nullIndexes();
        return std::vector<int>(s.begin(), s.end());
    };
    EXPECT_TRUE(indexes().empty());
    for (int i = 0; i < 40; ++i) {
        if (i % 9 == 4)
            d.addNull(i);
        else
            d.add(i, i);
    }
    EXPECT_EQ(indexes(), (std::vector<int>{4, 13, 22, 31}));
    d.add(2.5, 0); // a point before the nulls moves them on
    EXPECT_EQ(indexes(), (std::vector<int>{5, 14, 23, 32}));
    d.setY(0, std::numeric_limits<double>::infinity()); // not finite: null
    d.setNull(14, false);
    d.remove(23);
    // Index 0 became null through setY, 5 was untouched, 14 was cleared, 23 was removed, and that
    // removal moved 32 down to 31.
    EXPECT_EQ(indexes(), (std::vector<int>{0, 5, 31}));
    d.removeFront(3);
    // Dropping three points takes the null at 0 with them and shifts 5 to 2 and 31 to 28.
    EXPECT_EQ(indexes(), (std::vector<int>{2, 28}));
    SeriesData copy;
    copy.assign(d);
    d.setNull(10, true);
    // A null set between two others must appear in ascending place, while the copy made beforehand
    // keeps its own list.
    EXPECT_EQ(indexes(), (std::vector<int>{2, 10, 28}));
    const auto c = copy.nullIndexes();
    EXPECT_EQ(std::vector<int>(c.begin(), c.end()), (std::vector<int>{2, 28}));
    d.clear();
    EXPECT_TRUE(indexes().empty());
}
