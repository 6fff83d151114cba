// Date and time functions and the number conversions of the meter protocols.
#include <gtest/gtest.h>

#include "RtDateTime.h"

using namespace rt;

namespace {
// Takes milliseconds last, although the record stores them before the winter flag, and defaults to
// winter time.
RtDateTime dt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int winter = 1, int ms = 0) {
    return RtDateTime{uint16_t(y),  uint16_t(mo), uint16_t(d),  uint16_t(h),
                      uint16_t(mi), uint16_t(s),  uint16_t(ms), uint16_t(winter)};
}
// Leaves out milliseconds; tests that care about them check msec themselves.
void expectFields(const RtDateTime &r, int y, int mo, int d, int h, int mi, int s, int winter) {
    EXPECT_EQ(r.year, y);
    EXPECT_EQ(r.month, mo);
    EXPECT_EQ(r.day, d);
    EXPECT_EQ(r.hour, h);
    EXPECT_EQ(r.minute, mi);
    EXPECT_EQ(r.second, s);
    EXPECT_EQ(r.winter, winter);
}
} // namespace

// Seconds count from the start of 2000. March 1 of that year is day 60 (31 + 29), while 2100 has
// no February 29, so its March 1 is day 36525 + 59 = 36584.
TEST(DateTime, SecondsCountAndBack) {
    struct Case {
        RtDateTime d;
        uint32_t seconds;
    } cases[] = {
        {dt(2000, 1, 1), 0},
        {dt(2009, 11, 28, 12), 312724800},
        {dt(2000, 3, 1), 60u * 86400},          // 2000 is a leap year
        {dt(2100, 3, 1, 0, 0, 1), 3160857601u}, // 2100 is not
    };
    for (auto &c : cases) {
        EXPECT_EQ(dtSeconds(c.d), c.seconds) << c.d.year;
        RtDateTime back{};
        dtFromSeconds(c.seconds, back);
        expectFields(back, c.d.year, c.d.month, c.d.day, c.d.hour, c.d.minute, c.d.second, 0);
    }
    // Weekdays run from Monday as 0: both fives are Saturdays and the six is a Sunday.
    EXPECT_EQ(dtWeekday(dt(2009, 11, 28)), 5);
    EXPECT_EQ(dtWeekday(dt(2000, 1, 1)), 5);
    EXPECT_EQ(dtWeekday(dt(2009, 3, 29)), 6);
}

TEST(DateTime, PackAndUnpack) {
    uint32_t packed = 0;
    dtPack(dt(2009, 11, 28, 12, 34, 56, 1), &packed);
    EXPECT_EQ(packed, 0xA6F8C8B8u);
    // Starts with every field different from the packed time, so a field that dtUnpack fails to
    // write shows up.
    RtDateTime r = dt(1999, 1, 1, 1, 1, 1, 0, 500);
    dtUnpack(packed, r);
    expectFields(r, 2009, 11, 28, 12, 34, 56, 1);
    EXPECT_EQ(r.msec, 0);
    dtPack(RtDateTime{}, &packed);
    EXPECT_EQ(packed, 0u);
}

TEST(DateTime, SummerTimeRule) {
    uint32_t start, end;
    dtSummerBounds(2009, start, end);
    // Both bounds are the last Sunday of their month at 02:00.
    EXPECT_EQ(start, dtSeconds(dt(2009, 3, 29, 2)));
    EXPECT_EQ(end, dtSeconds(dt(2009, 10, 25, 2)));

    // Given as winter time inside the summer period, so the hour moves from 10 to 11 and the flag
    // clears.
    RtDateTime july = dt(2009, 7, 1, 10);
    dtNormalize(july);
    expectFields(july, 2009, 7, 1, 11, 0, 0, 0);
    RtDateTime dec = dt(2009, 12, 1, 10);
    dtNormalize(dec);
    expectFields(dec, 2009, 12, 1, 10, 0, 0, 1);
}

TEST(DateTime, Intervals) {
    // Crosses the end of summer time: 02:50 plus 30 minutes is 03:20 summer time, which is 02:20
    // winter time.
    RtDateTime r = dt(2009, 10, 25, 2, 50, 0, 0);
    dtAddInterval(r, dt(0, 0, 0, 0, 30, 0, 0));
    expectFields(r, 2009, 10, 25, 2, 20, 0, 1);

    RtDateTime m = dt(2009, 12, 15, 10);
    dtAddInterval(m, dt(0, 1, 0, 0, 0, 0, 0));
    expectFields(m, 2010, 1, 15, 10, 0, 0, 1);

    // 59.700 s plus 0.600 s is 60.300 s, so the carry reaches the minute and 300 ms remain.
    RtDateTime ms = dt(2009, 12, 15, 10, 0, 59, 1, 700);
    dtAddInterval(ms, dt(0, 0, 0, 0, 0, 0, 0, 600));
    expectFields(ms, 2009, 12, 15, 10, 1, 0, 1);
    EXPECT_EQ(ms.msec, 300);

    // One month back gives December 15, one day back December 14 at 00:10, and 20 minutes back
    // 23:50 on the 13th.
    RtDateTime s = dt(2010, 1, 15, 0, 10);
    dtSubInterval(s, dt(0, 1, 1, 0, 20, 0, 0));
    expectFields(s, 2009, 12, 13, 23, 50, 0, 1);
}

TEST(DateTime, Comparisons) {
    const RtDateTime summer = dt(2009, 7, 1, 11, 0, 0, 0);
    const RtDateTime winter = dt(2009, 7, 1, 10, 0, 0, 1);
    // 11:00 summer time and 10:00 winter time are the same instant. Result 1 means the first is
    // later, 2 that it is earlier.
    EXPECT_EQ(dtCompare(summer, winter), 0);
    EXPECT_EQ(dtCompare(winter, dt(2009, 7, 1, 9)), 1);
    EXPECT_EQ(dtCompare(winter, dt(2009, 7, 1, 11)), 2);
    EXPECT_EQ(dtDifference(dt(2009, 7, 1, 11), winter), 3600);
    EXPECT_EQ(dtCompareFields(winter, winter), 0);
    EXPECT_EQ(dtCompareFields(winter, dt(2009, 7, 1, 9)), 1);
    EXPECT_EQ(dtCompareFields(winter, dt(2009, 7, 1, 10, 0, 0, 0)), 2); // only the winter flag differs
}

TEST(DateTime, NowAndNumberConversions) {
    EXPECT_EQ(dtNow(nullptr), -1);
    RtDateTime now{};
    EXPECT_EQ(dtNow(&now), 0);
    // Needs a machine whose clock is set to 2024 or later.
    EXPECT_GE(now.year, 2024);
    EXPECT_LE(now.winter, 1);
    EXPECT_EQ(bcdToNum(0x42), 42);
    EXPECT_EQ(numToBcd(99), 0x99);
    EXPECT_EQ(swap16(0x1234), 0x3412);
    uint8_t b[4];
    putLe32(b, 0x01020304);
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(getLe32(b), 0x01020304u);
    const uint16_t words[2] = {0x1234, 0x5678};
    // The first word is the high half, unlike the byte order of putLe32, which stores the low byte
    // first.
    EXPECT_EQ(wordPairTo32(words), 0x12345678u);
}
