#include "HxDateTime.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace HxDateTime;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

int64_t unixSec(int y, unsigned mo, unsigned d, int h, int mi, int s) {
    return daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

TDateTime dt(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
    return 25569.0 + static_cast<double>(unixSec(y, mo, d, h, mi, s)) / 86400.0;
}

FILETIME ft(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
    return platform::toFileTime(unixSec(y, mo, d, h, mi, s) * 10000000LL + 116444736000000000LL);
}

constexpr double kSecond = 1.0 / 86400.0;
constexpr double kTolerance = 0.001 * kSecond;

// Runs a test in a time zone of its own.
class TimeZoneTest : public ::testing::Test {
  protected:
    void useZone(const char *zone) {
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    void SetUp() override {
        const char *old = std::getenv("TZ");
        hadOld_ = old != nullptr;
        if (old)
            old_ = old;
    }
    void TearDown() override {
        if (hadOld_)
            ::setenv("TZ", old_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

  private:
    std::string old_;
    bool hadOld_ = false;
};

struct Pair {
    TDateTime utc, local;
    bool standard;
    const char *what;
};

} // namespace

TEST_F(TimeZoneTest, BerlinAcrossDaylightSaving) {
    useZone("Europe/Berlin");
    // UTC -> local: both directions of each change, and a plain winter and summer day.
    const Pair toLocal[] = {
        {dt(2024, 1, 15, 12), dt(2024, 1, 15, 13), true, "winter"},
        {dt(2024, 7, 1, 12), dt(2024, 7, 1, 14), false, "summer"},
        {dt(2024, 3, 31, 0, 59, 59), dt(2024, 3, 31, 1, 59, 59), true, "last second of winter time"},
        {dt(2024, 3, 31, 1), dt(2024, 3, 31, 3), false, "first second of summer time"},
        {dt(2024, 10, 27, 0, 59, 59), dt(2024, 10, 27, 2, 59, 59), false, "last second of summer time"},
        {dt(2024, 10, 27, 1), dt(2024, 10, 27, 2), true, "first second of winter time"},
        {dt(1999, 8, 1, 10), dt(1999, 8, 1, 12), false, "another year's rules"},
    };
    for (const Pair &p : toLocal) {
        bool standard = !p.standard;
        EXPECT_NEAR(UTCToLocalTime(p.utc), p.local, kTolerance) << p.what;
        EXPECT_NEAR(UTCToLocalTimeZL(p.utc, standard), p.local, kTolerance) << p.what;
        EXPECT_EQ(standard, p.standard) << p.what;
    }
    // Local -> UTC; the skipped and the repeated hour are read as summer time.
    const Pair toUtc[] = {
        {dt(2024, 1, 15, 12), dt(2024, 1, 15, 13), true, "winter"},
        {dt(2024, 7, 1, 12), dt(2024, 7, 1, 14), false, "summer"},
        {dt(2024, 3, 31, 0, 59, 59), dt(2024, 3, 31, 1, 59, 59), true, "before the change"},
        {dt(2024, 3, 31, 0, 30), dt(2024, 3, 31, 2, 30), false, "skipped hour"},
        {dt(2024, 3, 31, 1), dt(2024, 3, 31, 3), false, "after the change"},
        {dt(2024, 10, 27, 0, 30), dt(2024, 10, 27, 2, 30), false, "repeated hour"},
        {dt(2024, 10, 27, 2), dt(2024, 10, 27, 3), true, "after the change back"},
        {dt(2024, 10, 26, 23, 59), dt(2024, 10, 27, 1, 59), false, "before the repeated hour"},
    };
    for (const Pair &p : toUtc) {
        EXPECT_NEAR(LocalTimeToUTC(p.local), p.utc, kTolerance) << p.what;
        EXPECT_EQ(GetLocalTimeZL(p.local), p.standard) << p.what;
        FILETIME f{1, 2};
        ASSERT_TRUE(DateTimeToFileTime(p.local, f)) << p.what;
        EXPECT_EQ(platform::toInt64(f), platform::fileTimeFromDateTime(p.utc)) << p.what;
        EXPECT_NEAR(FileTimeToDateTime(f), p.local == dt(2024, 3, 31, 2, 30) ? dt(2024, 3, 31, 1, 30) : p.local,
                    kTolerance)
            << p.what;
    }
    // By the flag: the zone's bias, plus the daylight shift whenever the flag says summer time.
    EXPECT_NEAR(LocalTimeToUTCzl(dt(2024, 1, 15, 13), true), dt(2024, 1, 15, 12), kTolerance);
    EXPECT_NEAR(LocalTimeToUTCzl(dt(2024, 1, 15, 13), false), dt(2024, 1, 15, 11), kTolerance);
    EXPECT_NEAR(LocalTimeToUTCzl(dt(2024, 7, 1, 14), false), dt(2024, 7, 1, 12), kTolerance);
    EXPECT_NEAR(LocalTimeToUTCzl(dt(2024, 7, 1, 14), true), dt(2024, 7, 1, 13), kTolerance);
}

TEST_F(TimeZoneTest, ZonesWithoutDaylightSaving) {
    struct Zone {
        const char *name;
        int hours;
    } zones[] = {{"Asia/Tokyo", 9}, {"UTC", 0}, {"America/Phoenix", -7}};
    for (const Zone &z : zones) {
        useZone(z.name);
        for (TDateTime utc : {dt(2024, 1, 15, 12), dt(2024, 3, 31, 1), dt(2024, 7, 1, 12), dt(2024, 10, 27, 1)}) {
            const TDateTime local = utc + z.hours / 24.0;
            bool standard = false;
            EXPECT_NEAR(UTCToLocalTimeZL(utc, standard), local, kTolerance) << z.name;
            EXPECT_TRUE(standard) << z.name;
            EXPECT_NEAR(LocalTimeToUTC(local), utc, kTolerance) << z.name;
            EXPECT_TRUE(GetLocalTimeZL(local)) << z.name;
            EXPECT_NEAR(LocalTimeToUTCzl(local, false), utc, kTolerance) << z.name << ": no daylight shift";
            FILETIME f{};
            ASSERT_TRUE(DateTimeToFileTime(local, f));
            EXPECT_EQ(platform::toInt64(f), platform::fileTimeFromDateTime(utc)) << z.name;
        }
    }
}

TEST_F(TimeZoneTest, FileTimeConversions) {
    useZone("Europe/Berlin");
    EXPECT_EQ(platform::toInt64(ft(2024, 7, 1, 12)), 1719835200LL * 10000000 + 116444736000000000LL);
    EXPECT_NEAR(FileTimeToUTCDateTime(ft(2024, 7, 1, 12)), dt(2024, 7, 1, 12), kTolerance);
    EXPECT_NEAR(FileTimeToUTCDateTime(ft(1601, 1, 1)), -109205.0, kTolerance);
    EXPECT_EQ(platform::toInt64(UTCDateTimeToFileTime(dt(2024, 10, 27, 1))), platform::toInt64(ft(2024, 10, 27, 1)));
    EXPECT_NEAR(FileTimeToDateTime(ft(2024, 10, 27, 1)), dt(2024, 10, 27, 2), kTolerance);
    EXPECT_NEAR(FileTimeToDateTime(ft(2024, 10, 27, 0, 30)), dt(2024, 10, 27, 2, 30), kTolerance);

    // Failures: 0 from the readers, an untouched FILETIME from DateTimeToFileTime.
    FILETIME negative{0, 0x80000000u};
    EXPECT_EQ(FileTimeToUTCDateTime(negative), 0.0);
    EXPECT_EQ(FileTimeToDateTime(negative), 0.0);
    EXPECT_EQ(FileTimeToUTCDateTime(ft(10000, 1, 1)), 0.0);
    EXPECT_EQ(platform::toInt64(UTCDateTimeToFileTime(dt(1600, 12, 31))), 0);
    EXPECT_EQ(platform::toInt64(UTCDateTimeToFileTime(NAN)), 0);
    for (TDateTime bad : {static_cast<double>(NAN), dt(1600, 12, 31, 23), 3.0e6}) {
        FILETIME f{123, 456};
        EXPECT_FALSE(DateTimeToFileTime(bad, f));
        EXPECT_EQ(f.dwLowDateTime, 123u);
        EXPECT_EQ(f.dwHighDateTime, 456u);
    }
    EXPECT_TRUE(std::isnan(UTCToLocalTime(NAN)));
    EXPECT_EQ(LocalTimeToUTC(3.0e6), 3.0e6) << "no date: unchanged";
}
