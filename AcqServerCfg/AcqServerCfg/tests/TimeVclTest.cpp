// Local time and UTC FILETIME: the transition rule, the conversions under zone rules, and a check
// against the system's own zone database (zdump).
#include "LiveWindows.h"
#include "Time_vcl.h"

#include "TestEnv.h"

#include <QDateTime>
#include <QLocale>
#include <QProcess>
#include <QStringList>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace {

// Checks the conversions between local time, held as a day count, and UTC FILETIME values, from
// single transition rules up to whole zones. Rules are first turned into moments and parsed from
// POSIX zone strings; the conversions are then run both ways under several zones and compared with
// zdump and the C library. The shared state is the zone in force, which ScopedZone sets for its
// scope, so local times must be built and converted while it lives. Expected values made by this
// helper are fixed in UTC and do not depend on that zone.
int64_t utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return platform::fileTimeFromQDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC));
}


// Describes a yearly recurring day, not a date: weekday 0 is Sunday, and Day holds which
// occurrence in the month is meant, with 5 standing for the last one. The year is passed
// separately when the rule is resolved.
TSystemTime rule(int month, int weekday, int n, int hour = 2) {
    TSystemTime r;
    r.Month = uint16_t(month);
    r.DayOfWeek = uint16_t(weekday);
    r.Day = uint16_t(n);
    r.Hour = hour;
    return r;
}

TEST(TimeVcl, TransitionToFileTime) {
    // The moments are the rule's wall-clock hour written as a FILETIME, with no zone offset
    // applied. February 2026 has Sundays on 1, 8, 15 and 22, so n = 5 falls back to the 22nd;
    // February 2024 does have a fifth Thursday, the 29th.
    const struct {
        TSystemTime rule;
        int year;
        bool ok;
        int64_t moment;
        const char *what;
    } cases[] = {
        {rule(3, 0, 5), 2026, true, utc(2026, 3, 29, 2), "last Sunday of March"},
        {rule(10, 0, 5, 3), 2026, true, utc(2026, 10, 25, 3), "last Sunday of October"},
        {rule(10, 0, 1), 2026, true, utc(2026, 10, 4, 2), "first Sunday of October"},
        {rule(2, 0, 5), 2026, true, utc(2026, 2, 22, 2), "n = 5 in a month with four Sundays"},
        {rule(2, 4, 5), 2024, true, utc(2024, 2, 29, 2), "a fifth Thursday in a leap February"},
        {rule(11, 0, 1), 2026, true, utc(2026, 11, 1, 2), "the first day is the weekday"},
        {rule(13, 0, 1), 2026, false, 0, "month 13"},
        {rule(0, 0, 1), 2026, false, 0, "month 0"},
        {rule(3, 7, 1), 2026, false, 0, "weekday 7"},
        {rule(3, 0, 5), 1500, false, 0, "before 1601"},
    };
    for (const auto &c : cases) {
        // The 42 is a marker: a rejected rule must return false and leave the output untouched.
        platform::FILETIME out = platform::toFileTime(42);
        EXPECT_EQ(TransitionToFileTime(c.rule, c.year, out), c.ok) << c.what;
        EXPECT_EQ(platform::toInt64(out), c.ok ? c.moment : 42) << c.what;
    }
    // All bytes differ and the low half has its top bit set, so swapped halves or a sign extension
    // would show.
    EXPECT_EQ(FileTimeToInt64(platform::toFileTime(0x0123456789ABCDEFLL)), 0x0123456789ABCDEFULL);
}

TEST(TimeVcl, ZoneRulesGiveBiasAndTransitions) {
    TTimeZoneInformation z;
    ASSERT_TRUE(ZoneFromPosixRule("CET-1CEST,M3.5.0,M10.5.0/3", z));
    // Bias is the number of minutes to add to local time to get UTC, so zones east of Greenwich
    // are negative. DaylightBias comes on top: -60 and -60 make -120 in summer.
    EXPECT_EQ(z.Bias, -60);
    EXPECT_EQ(z.DaylightBias, -60);
    EXPECT_EQ(z.DaylightDate.Month, 3);
    EXPECT_EQ(z.DaylightDate.Day, 5);
    // The March rule names no hour and gets the POSIX default of 2; the October rule sets 3 with
    // its "/3".
    EXPECT_EQ(z.DaylightDate.Hour, 2);
    EXPECT_EQ(z.StandardDate.Month, 10);
    EXPECT_EQ(z.StandardDate.Hour, 3);
    ASSERT_TRUE(ZoneFromPosixRule("<+0330>-3:30", z));
    EXPECT_EQ(z.Bias, -210);
    // The structure is reused, so a month of 0 also proves that the October rule of the zone
    // before was cleared.
    EXPECT_EQ(z.StandardDate.Month, 0) << "no daylight time";
    ASSERT_TRUE(ZoneFromPosixRule("EST5EDT", z)) << "daylight time without rules takes the default ones";
    EXPECT_EQ(z.Bias, 300);
    // Among the refused strings are a zone name, a name without an offset, a start rule without an
    // end rule and a month of 13.
    for (const char *bad : {"", "Europe/Berlin", "CET", "CET-1CEST,M3.5.0", "CET-1CEST,M13.5.0,M10.5.0"})
        EXPECT_FALSE(ZoneFromPosixRule(bad, z)) << bad;
}

TEST(TimeVcl, ConversionsOfAPeriodFromWinterToSummer) {
    // In Sydney the January offset is 11 hours and the July one 10, so local noon is 01:00 and
    // 02:00 UTC. A conversion that took July for summer everywhere would fail here.
    const struct {
        const char *tz;
        int64_t winterUtc, summerUtc; // of local 12:00 on 15 January and 15 July 2026
    } zones[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", utc(2026, 1, 15, 11), utc(2026, 7, 15, 10)},
        {"<+03>-3", utc(2026, 1, 15, 9), utc(2026, 7, 15, 9)},                          // no daylight time
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", utc(2026, 1, 15, 1), utc(2026, 7, 15, 2)}, // southern summer in January
    };
    for (const auto &z : zones) {
        testing_support::ScopedZone zone(z.tz);
        const platform::TDateTime winter = LocalDays(QDateTime(QDate(2026, 1, 15), QTime(12, 0)));
        const platform::TDateTime summer = LocalDays(QDateTime(QDate(2026, 7, 15), QTime(12, 0)));
        EXPECT_EQ(LocalDateTimeToUTC(winter), z.winterUtc) << z.tz;
        EXPECT_EQ(LocalDateTimeToUTC(summer), z.summerUtc) << z.tz;
        EXPECT_DOUBLE_EQ(UTCToLocalDateTime(z.winterUtc), winter) << z.tz;
        EXPECT_DOUBLE_EQ(UTCToLocalDateTime(z.summerUtc), summer) << z.tz;
        // Each end uses its own year's transitions: the turn of the year in the south is summer.
        const int64_t newYear = LocalDateTimeToUTC(LocalDays(QDateTime(QDate(2027, 1, 1), QTime(0, 0))));
        EXPECT_DOUBLE_EQ(UTCToLocalDateTime(newYear), LocalDays(QDateTime(QDate(2027, 1, 1), QTime(0, 0)))) << z.tz;
    }
    // A bad date-time leaves the output as it was.
    platform::FILETIME out = platform::toFileTime(7);
    LocalDateTimeToUTCFileTime(std::nan(""), out);
    EXPECT_EQ(platform::toInt64(out), 7);
}

TEST(TimeVcl, PointTimesShowTheDateAloneAtMidnight) {
    testing_support::ScopedZone zone("<+03>-3");
    const QLocale locale;
    // 21:00 UTC is midnight of the next day at three hours ahead, so the text must be the local
    // date, 28 December, with no time after it.
    EXPECT_EQ(PointTimeText(utc(2026, 12, 27, 21)), locale.toString(QDate(2026, 12, 28), QLocale::ShortFormat));
    EXPECT_TRUE(PointTimeText(utc(2026, 12, 28, 9, 30)).endsWith("12:30:00"));
    EXPECT_TRUE(PointTimeText(utc(2026, 12, 28, 9, 30)).startsWith(locale.toString(QDate(2026, 12, 28), QLocale::ShortFormat)));
}

// Every transition zdump lists for 2026 converts the same way here (the zone's file footer).
TEST(TimeVcl, AgreesWithTheZoneDatabase) {
    // One zone changes in the northern spring, one in the southern, and one not at all.
    for (const char *name : {"Europe/Berlin", "Australia/Sydney", "Asia/Tokyo"}) {
        QProcess zdump;
        zdump.start("zdump", {"-v", "-c", "2026,2027", name});
        // A skip ends the whole test, including the zones not yet reached.
        if (!zdump.waitForFinished(10000) || zdump.exitCode() != 0) {
            GTEST_SKIP() << "zdump is not available";
        }
        if (PosixRuleOfZoneFile(std::string("/usr/share/zoneinfo/") + name).empty())
            GTEST_SKIP() << "no tzdata file for " << name;
        testing_support::ScopedZone zone(name);
        int checked = 0;
        bool previousDst = false;
        for (const QString &line : QString::fromLocal8Bit(zdump.readAllStandardOutput()).split('\n')) {
            // Runs of blanks are collapsed first, because a padded one-digit day would otherwise
            // shift the field numbers used below.
            const QStringList parts = line.simplified().split(' ');
            // name, 5 fields UT, "UT", "=", 5 fields local, abbreviation, isdst=, gmtoff=
            if (parts.size() < 16 || parts[6] != "UT")
                continue;
            // zdump prints English day and month names, which the C locale reads whatever the
            // user's language is.
            const QLocale c = QLocale::c();
            const QDateTime ut = c.toDateTime(parts.mid(1, 5).join(' '), "ddd MMM d HH:mm:ss yyyy");
            QDateTime local = c.toDateTime(parts.mid(8, 5).join(' '), "ddd MMM d HH:mm:ss yyyy");
            ASSERT_TRUE(ut.isValid() && local.isValid()) << line.toStdString();
            const bool dst = parts[14] == "isdst=1";
            // The parsed value counts as local time, so its date and time are taken over unchanged
            // and marked as UTC.
            const int64_t u = platform::fileTimeFromQDateTime(QDateTime(ut.date(), ut.time(), Qt::UTC));
            const platform::TDateTime l = LocalDays(local);
            EXPECT_DOUBLE_EQ(UTCToLocalDateTime(u), l) << name << ": " << line.toStdString();
            // The first standard-time moment after daylight time is ambiguous as a local time.
            if (!(previousDst && !dst))
                EXPECT_EQ(LocalDateTimeToUTC(l), u) << name << ": " << line.toStdString();
            // Remembered to spot the end of daylight time. In Berlin on 25 October 2026 both 00:00
            // and 01:00 UTC read 02:00 on the clock, so the way back to UTC has two answers and is
            // left out for that line.
            previousDst = dst;
            ++checked;
        }
        // Two changes a year with a line just before and a line at each make 4. The count also
        // keeps the test from passing when no line was recognised.
        if (std::string(name) == "Asia/Tokyo")
            EXPECT_EQ(checked, 0) << "no transitions";
        else
            EXPECT_EQ(checked, 4) << name;
        // Midsummer and midwinter of the zone against the C library.
        for (int month : {1, 7}) {
            // For Tokyo, which has no transition lines, these two dates are the conversions that
            // get compared.
            const int64_t u = utc(2026, month, 15, 12);
            std::time_t t = std::time_t(platform::unixMsFromFileTime(u) / 1000);
            std::tm tm{};
            localtime_r(&t, &tm);
            const platform::TDateTime expected =
                LocalDays(QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min)));
            EXPECT_DOUBLE_EQ(UTCToLocalDateTime(u), expected) << name << " month " << month;
        }
    }
}

} // namespace
