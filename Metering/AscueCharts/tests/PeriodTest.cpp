// Periods, intervals and fractions, with a fixed "today".
#include "ChartStream.h"
#include "Fractions.h"
#include "Interval.h"
#include "Period.h"

#include "Platform/Format/Format.h"

#include <cmath>
#include <gtest/gtest.h>

using platform::format::encodeDateTime;

namespace {

double D(int y, int m, int d, int h = 0, int n = 0) { return encodeDateTime(y, m, d, h, n); }

class Today : public ::testing::Test {
  protected:
    void SetUp() override { setToday(D(2024, 3, 20)); }
    void TearDown() override { SetIntervalClock({}); }
    void setToday(double t) {
        today = t;
        SetIntervalClock([this] { return today; });
    }
    double today = 0;
};

TEST(Period, SlotCounts) {
    struct C {
        const TArcPrd *prd;
        double d1, d2;
        uint32_t n;
    };
    const C cases[] = {
        {&ap30MIN, D(2024, 3, 1), D(2024, 3, 3), 144},
        {&ap30MIN, D(2024, 3, 1), D(2024, 3, 1), 48},
        {&ap1DAY, D(2024, 3, 5), D(2024, 3, 5), 1},
        {&ap1DAY, D(2024, 2, 27), D(2024, 3, 1), 4}, // leap year
        {&ap1MONTH, D(2024, 1, 15), D(2024, 3, 2), 3},
        {&ap1MONTH, D(2023, 11, 30), D(2024, 1, 1), 3},
        {&ap1MONTH, D(2024, 5, 1), D(2024, 5, 31), 1},
        {&ap30MIN, D(2024, 3, 3), D(2024, 3, 2), 0}, // reversed
        {&ap1DAY, D(2024, 3, 3), D(2024, 3, 1), 0},
        {&ap1MONTH, D(2024, 3, 3), D(2024, 1, 1), 0},
        {&apUndefined, D(2024, 3, 1), D(2024, 3, 3), 0},
    };
    for (const C &c : cases)
        EXPECT_EQ(DataCount(*c.prd, c.d1, c.d2), c.n) << c.d1 << ".." << c.d2;
    const TArcPrd year{puYear, 0, 1, 1, 0};
    EXPECT_EQ(DataCount(year, D(2023, 6, 1), D(2023, 7, 1)), 1u);
    EXPECT_EQ(DataCount(year, D(2022, 6, 1), D(2024, 1, 1)), 3u);
    const TArcPrd hour{puHour, 0, 1, 1, 0};
    EXPECT_EQ(DataCount(hour, D(2024, 3, 1), D(2024, 3, 2)), 48u);
}

TEST(Period, SpansAndSteps) {
    EXPECT_EQ(PeriodStart(ap30MIN, D(2024, 3, 5, 13, 40)), D(2024, 3, 5));
    EXPECT_EQ(PeriodEnd(ap30MIN, D(2024, 3, 5, 13, 40)), D(2024, 3, 6));
    EXPECT_EQ(PeriodStart(ap1MONTH, D(2023, 12, 10, 8)), D(2023, 12, 1));
    EXPECT_EQ(PeriodEnd(ap1MONTH, D(2023, 12, 10)), D(2024, 1, 1));
    EXPECT_EQ(PeriodStart(apUndefined, D(2023, 12, 10)), 0);
    EXPECT_EQ(PeriodEnd(apUndefined, D(2023, 12, 10)), 0);

    EXPECT_EQ(PeriodInc(ap1MONTH, D(2024, 1, 31), 1), D(2024, 2, 29));
    EXPECT_EQ(PeriodInc(ap1MONTH, D(2023, 1, 31, 10), 1), D(2023, 2, 28, 10)); // time of day stays
    EXPECT_EQ(PeriodInc(ap1MONTH, D(2024, 3, 31), -1), D(2024, 2, 29));
    EXPECT_EQ(PeriodInc(ap1MONTH, D(2024, 1, 15), 13), D(2025, 2, 15));
    const double t = D(2024, 3, 5, 10, 0);
    EXPECT_NEAR(PeriodInc(ap30MIN, t, -1), D(2024, 3, 5, 9, 30), 1e-9);
    EXPECT_NEAR(PeriodInc(ap1DAY, t, 2), D(2024, 3, 7, 10, 0), 1e-9);
    EXPECT_EQ(PeriodInc(apUndefined, t, 1), 0);

    EXPECT_NEAR(PeriodMajor(ap30MIN, D(2024, 3, 5, 10, 14)), D(2024, 3, 5, 10, 15), 1e-9);
    EXPECT_EQ(PeriodMajor(ap1DAY, D(2024, 3, 5, 10, 14)), D(2024, 3, 6));
    EXPECT_EQ(PeriodMajor(ap1MONTH, D(2024, 1, 31, 10, 14)), D(2024, 2, 29));

    EXPECT_EQ(PeriodAsFloat(ap1MONTH), 30.4375);
    EXPECT_NEAR(PeriodAsFloat(ap30MIN), 1.0 / 48, 1e-15);
    EXPECT_EQ(PeriodAsFloat(apUndefined), 0);

    TArcPrd notRounded = ap30MIN;
    notRounded.Rounded = 0;
    EXPECT_TRUE(SamePeriods(ap30MIN, notRounded));
    EXPECT_FALSE(SamePeriods(ap30MIN, ap1DAY));

    EXPECT_EQ(FirstDatesBetween(D(2024, 1, 15), D(2024, 4, 1)), 2u); // 1 Feb, 1 Mar
    EXPECT_EQ(FirstDatesBetween(D(2024, 1, 1), D(2024, 4, 2)), 4u);
    EXPECT_EQ(FirstDatesBetween(D(2024, 4, 2), D(2024, 1, 1)), 0u);
}

TEST_F(Today, RelativeIntervalMovesWithTheCalendar) {
    TInterval iv;
    EXPECT_EQ(iv.Kind(), pkRelative);
    EXPECT_EQ(iv.Date1(), today);
    EXPECT_EQ(iv.Date2(), today);
    int changes = 0;
    iv.OnChanged = [&](TInterval *) { ++changes; };
    iv.SetDate1(today - 7);
    EXPECT_EQ(iv.RawDate1(), 7);
    EXPECT_EQ(changes, 1);
    iv.SetDate1(today - 7); // unchanged: no event
    EXPECT_EQ(changes, 1);
    iv.OnChangedEnabled = false;
    iv.SetDate2(today - 1);
    EXPECT_EQ(changes, 1);
    iv.OnChangedEnabled = true;
    iv.SetDate2(today);

    setToday(D(2024, 4, 2)); // opened on a later day
    EXPECT_EQ(iv.Date1(), D(2024, 3, 26));
    EXPECT_EQ(iv.Date2(), D(2024, 4, 2));

    // A change of kind keeps the readings of the same day.
    iv.SetKind(pkAbsolute);
    EXPECT_EQ(iv.Date1(), D(2024, 3, 26));
    EXPECT_EQ(iv.RawDate1(), D(2024, 3, 26));
    setToday(D(2024, 5, 1));
    EXPECT_EQ(iv.Date1(), D(2024, 3, 26));
    iv.SetKind(pkRelative);
    EXPECT_EQ(iv.Date1(), D(2024, 3, 26));
}

TEST_F(Today, IfDate2AndDescr) {
    TInterval iv;
    iv.SetKind(pkAbsolute);
    iv.SetDate1(D(2024, 3, 1));
    iv.SetDate2(D(2024, 3, 5));
    int changes = 0;
    iv.OnChanged = [&](TInterval *) { ++changes; };
    EXPECT_EQ(iv.Descr(), "01.03.2024..05.03.2024");
    iv.SetIfDate2(false);
    EXPECT_FALSE(iv.IfDate2());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(iv.Date2(), today);
    EXPECT_EQ(iv.Descr(), "01.03.2024...20.03.2024");
    iv.SetIfDate2(false); // reads today already: nothing more
    EXPECT_EQ(changes, 1);
    iv.SetIfDate2(true);
    EXPECT_TRUE(iv.IfDate2());
    EXPECT_EQ(changes, 2);
    iv.SetDate2(D(2024, 3, 1));
    EXPECT_EQ(iv.Descr(), "01.03.2024");
    // An interval ending today: switching IfDate2 off changes nothing.
    iv.SetDate2(today);
    changes = 0;
    iv.SetIfDate2(false);
    EXPECT_TRUE(iv.IfDate2());
    EXPECT_EQ(changes, 0);
}

TEST_F(Today, StreamIsEighteenBytes) {
    TInterval iv;
    iv.SetDate1(today - 7);
    TChartWriter w;
    iv.SaveToStream(w);
    // IfDate2 1, relative 1, 7.0, 0.0 as little-endian doubles.
    const unsigned char want[18] = {1, 1, 0, 0, 0, 0, 0, 0, 0x1C, 0x40, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(w.bytes().size(), 18u);
    EXPECT_EQ(w.bytes(), std::string(reinterpret_cast<const char *>(want), 18));
    setToday(D(2025, 1, 10));
    TInterval back;
    back.SetKind(pkAbsolute);
    int changes = 0;
    back.OnChanged = [&](TInterval *) { ++changes; };
    TChartReader r(w.bytes());
    back.LoadFromStream(r);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(back.Kind(), pkRelative);
    EXPECT_EQ(back.Date1(), D(2025, 1, 3));
    EXPECT_EQ(back.Date2(), D(2025, 1, 10));
    TChartReader shortOne(std::string_view(w.bytes()).substr(0, 17));
    EXPECT_THROW(back.LoadFromStream(shortOne), EChartStream);
}

TEST(Fractions, ResultsAndSums) {
    EXPECT_EQ(FractionResult(TFraction{5, 0}), REAL_INFINITY);
    EXPECT_THROW(FractionResult(TFraction{0, 0}), std::exception);
    EXPECT_EQ(FractionResult(TFraction{0, 0}, -1), -1);
    EXPECT_EQ(FractionResult(TFraction{3, 4}, -1), 0.75);
    FractionDevByZeroException = true;
    EXPECT_THROW(FractionResult(TFraction{5, 0}), std::exception);
    EXPECT_EQ(FractionResult(TFraction{5, 0}, -2), -2);
    FractionDevByZeroException = false;
    EXPECT_TRUE(IsFractionInfinity(FRACTION_INFINITY));
    EXPECT_FALSE(IsFractionInfinity(FRACTION_NULL));
    const TFraction t = FractionTotal({3, 4}, {1, 6});
    EXPECT_EQ(t.Enumenator, 4);
    EXPECT_EQ(t.Denominator, 10);
    const TFraction s = FractionSum({1, 2}, {1, 3});
    EXPECT_EQ(s.Enumenator, 5);
    EXPECT_EQ(s.Denominator, 6);
}

} // namespace
