/*
 * Checks the conversions between 100 ns file times, day-count doubles and QDateTime against fixed
 * values in both directions, then compares the current time with Qt's clock.
 */
#include "Platform/FileTime.h"

#include <gtest/gtest.h>

using namespace platform;

// Expected values computed outside the code under test (Python datetime arithmetic).
struct TimeCase {
    int64_t fileTime;
    double dateTime;
};

TEST(FileTime, KnownValues) {
    const TimeCase cases[] = {
        {134192214000000000LL, 46110.0625},               // 2026-03-29 01:30:00
        {125911583995000000LL, 36525.999994212965},       // 1999-12-31 23:59:59.500
        {kFileTimeAtUnixEpoch, 25569.0},                  // 1970-01-01
        {kFileTimeAtDateTimeZero, 0.0},                   // 1899-12-30
    };
    for (const auto &c : cases) {
        // Towards file time the match is exact; back to days 1e-9 is allowed, about 86
        // microseconds. The fraction is the time of day: 0.0625 of 24 hours is 01:30.
        EXPECT_EQ(fileTimeFromDateTime(c.dateTime), c.fileTime) << c.dateTime;
        EXPECT_NEAR(dateTimeFromFileTime(c.fileTime), c.dateTime, 1e-9) << c.fileTime;
    }
    QDateTime q = qDateTimeFromFileTime(134192214000000000LL);
    EXPECT_EQ(q, QDateTime(QDate(2026, 3, 29), QTime(1, 30), Qt::UTC));
    EXPECT_EQ(fileTimeFromQDateTime(q), 134192214000000000LL);
    EXPECT_EQ(toInt64(toFileTime(134192214000000000LL)), 134192214000000000LL);
}

TEST(FileTime, NowIsNow) {
    int64_t ms = QDateTime::currentMSecsSinceEpoch();
    // The two clocks are read one after the other, so two seconds of difference are allowed.
    EXPECT_NEAR(static_cast<double>(unixMsFromFileTime(fileTimeNowUtc())), static_cast<double>(ms), 2000.0);
}
