/*
 * Pins down the exact texts that formatDateTime, formatFloat and formatGeneral produce and the
 * values parseDateTime reads, mostly through tables of input and expected result walked in a loop.
 * A date-time is a double: whole days from 30.12.1899, with the time of day as the fraction. Calls
 * without a settings argument use the process-wide settings, so the one test that replaces them
 * has to put them back. Tests that need other separators or another date order pass a local
 * FormatSettings instead.
 */
#include "Platform/Format/Format.h"
#include "Locale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>

using namespace platform::format;

namespace {
// Monday, 5 February 2024, 14:07:09.045
double sample() { return encodeDateTime(2024, 2, 5, 14, 7, 9, 45); }
} // namespace

struct DateCase {
    const char *mask;
    double value;
    const char *expected;
};

// "mm" is the month, except after an hour, where it means minutes: "dd.mm.yy hh:mm" gives
// "05.02.24 14:07". An empty mask drops the time when it is midnight, and an unclosed quote runs
// to the end of the mask.
TEST(FormatDateTime, MasksOfTheChartsAndTrends) {
    const double t = sample();
    // For a negative value the fraction still counts forward from midnight: -1.25 is day -1,
    // 29.12.1899, plus 0.25 of a day, 06:00. Subtracting 0.0000001 of a day takes off 8.64 ms,
    // hence 23:59:59.991.
    const DateCase cases[] = {
        {"dd mmm yyyy hh:nn:ss::zz", t, "05 фев 2024 14:07:09::45"},
        {"ss::zz", t, "09::45"},
        {"nn:ss", t, "07:09"},
        {"hh:nn", t, "14:07"},
        {"dd mmm hh ч", t, "05 фев 14 ч"},
        {"dd mmm yyyy", t, "05 фев 2024"},
        {"dd-mm-yy hh:nn:ss (ddd)", t, "05-02-24 14:07:09 (Пн)"},
        {"dd mmmm yyyy г. hh час nn мин ss сек (dddd)", t, "05 февраля 2024 г. 14 час 07 мин 09 сек (понедельник)"},
        {"hh:nn:ss dd.mm.yy", t, "14:07:09 05.02.24"},
        {"dd.mm.yy hh:mm", t, "05.02.24 14:07"},
        {"d/m/yy h:n:s z zzz", t, "5.2.24 14:7:9 45 045"},
        {"HH:NN:SS DD.MM.YYYY", t, "14:07:09 05.02.2024"},
        {"hh:nn am/pm", t, "02:07 pm"},
        {"h:nn AM/PM", encodeDateTime(2024, 2, 5, 0, 30), "12:30 AM"},
        {"'d' dd \"mm\" x", t, "d 05 mm x"},
        {"", t, "05.02.2024 14:07:09"},
        {"", encodeDateTime(2024, 2, 5), "05.02.2024"},
        {"ddddd t", t, "05.02.2024 14:07"},
        {"dddd, d mmmm", encodeDateTime(2024, 2, 11), "воскресенье, 11 февраля"},
        {"mmm mmmm", encodeDateTime(2023, 12, 31), "дек декабря"},
        {"dd.mm.yyyy hh:nn", -1.25, "29.12.1899 06:00"},
        {"dd.mm.yyyy hh:nn:ss.zzz", encodeDateTime(2024, 3, 1) - 0.0000001, "29.02.2024 23:59:59.991"},
        {"'unterminated", t, "unterminated"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatDateTime(c.mask, c.value), c.expected) << c.mask;
}

TEST(FormatDateTime, SettingsChangeTheSeparatorsAndShortForms) {
    FormatSettings saved = formatSettings();
    FormatSettings fs = saved;
    fs.shortDateFormat = "dd.mm.yy";
    fs.shortTimeFormat = "hh:nn";
    // The ":" in a time mask stands for this separator and is not copied literally, so "hh:nn"
    // must come out as "14-07".
    fs.timeSeparator = "-";
    setFormatSettings(fs);
    EXPECT_EQ(formatDateTime("ddddd t", sample()), "05.02.24 14-07");
    // EXPECT_EQ above does not leave the test when it fails, so this restore is still reached; an
    // ASSERT there would leak the changed settings into later tests.
    setFormatSettings(saved);
    EXPECT_EQ(formatDateTime("ddddd t", sample()), "05.02.2024 14:07");
}

// NaN and a day count far outside the calendar give an empty text, not a wrong date.
TEST(FormatDateTime, OutOfRangeAndRoundTrip) {
    EXPECT_EQ(formatDateTime("dd.mm.yyyy", std::numeric_limits<double>::quiet_NaN()), "");
    EXPECT_EQ(formatDateTime("dd.mm.yyyy", 1e12), "");
    DateTimeParts p;
    // ASSERT, because the fields of p mean something only after a successful decode.
    ASSERT_TRUE(decodeDateTime(sample(), p));
    EXPECT_EQ(p.year, 2024);
    EXPECT_EQ(p.month, 2);
    EXPECT_EQ(p.day, 5);
    EXPECT_EQ(p.hour, 14);
    EXPECT_EQ(p.minute, 7);
    EXPECT_EQ(p.second, 9);
    EXPECT_EQ(p.millisecond, 45);
    EXPECT_EQ(p.dayOfWeek, 1);
    EXPECT_DOUBLE_EQ(encodeDateTime(1899, 12, 30), 0.0);
    // Day 0 is 30.12.1899 and day 1 is 31.12.1899, so 1 January 1900 is 2.
    EXPECT_DOUBLE_EQ(encodeDateTime(1900, 1, 1), 2.0);
}

struct NumberCase {
    const char *mask;
    double value;
    const char *expected;
};

// Exact halves round away from zero (0.125 gives "0.13"), and a negative that rounds to nothing
// loses its sign (-0.001 gives "0"). Sections split by ";" serve positive, negative and zero
// values; the negative section supplies its own marking, so -1.25 gives "(1.3)" without a minus.
TEST(FormatFloat, MasksOfTheChartsAndTrends) {
    const NumberCase cases[] = {
        {"0.##", 3.14159, "3.14"},
        {"0.##", 2, "2"},
        {"0.##", 0.005, "0.01"},
        {"0.##", -1.5, "-1.5"},
        {"0.##", -0.001, "0"},
        {"0.###", 1.0005, "1.001"},
        {"0.###", 12.3, "12.3"},
        {"#,##0.000", 1234567.891, "1 234 567.891"},
        {"#,##0.000", 0.5, "0.500"},
        {"#,##0.000", -1234.5, "-1 234.500"},
        {"#,##0", 999999.5, "1 000 000"},
        {"0.000e+0", 12345, "1.235e+4"},
        {"0.000e+0", 0.00012345, "1.235e-4"},
        {"0.000e+0", 0, "0.000e+0"},
        {"0.00E+00", 1.5, "1.50E+00"},
        {"0.0E-0", 1500, "1.5E3"},
        {"0.", 5.6, "6"},
        {"0.#", 5.25, "5.3"},
        {"0.###", 5.25, "5.25"},
        {"0.00000", 1.5, "1.50000"},
        {"0.00", 0.125, "0.13"},
        {"0.###     ", 2.5, "2.5     "},
        {"0.0;(0.0);'zero'", 1.25, "1.3"},
        {"0.0;(0.0);'zero'", -1.25, "(1.3)"},
        {"0.0;(0.0);'zero'", 0, "zero"},
        {"#.##", 0.5, ".5"},
        {"0 \"kWh\"", 12, "12 kWh"},
        {"00000", 42, "00042"},
        {"0", 1e20, "100000000000000000000"},
        {"", 0.1, "0.1"},
        {"", 1e20, "1E+20"},
        {"'n/a'", 7, "n/a"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatFloat(c.mask, c.value), c.expected) << c.mask << " " << c.value;
    // A value that is not finite ignores the mask altogether.
    EXPECT_EQ(formatFloat("0.##", std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(formatFloat("0.##", -std::numeric_limits<double>::infinity()), "-INF");
}

TEST(FormatFloat, DigitsAfterPointMasks) {
    // "0." followed by N zeros, and by N '#'.
    const double v = 2.0 / 3.0;
    // Indexed by the number of digits after the point. Both arrays agree because 2/3 never rounds
    // to a trailing zero here; the whole value 2 below shows where '0' and '#' differ.
    const char *zeros[] = {"1", "0.7", "0.67", "0.667", "0.6667"};
    const char *hashes[] = {"1", "0.7", "0.67", "0.667", "0.6667"};
    // The bound must match the length of both arrays. With n = 0 the mask is "0.", which rounds to
    // a whole number and prints no point.
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(formatFloat("0." + std::string(static_cast<std::size_t>(n), '0'), v), zeros[n]) << n;
        EXPECT_EQ(formatFloat("0." + std::string(static_cast<std::size_t>(n), '#'), v), hashes[n]) << n;
    }
    EXPECT_EQ(formatFloat("0.000", 2), "2.000");
    EXPECT_EQ(formatFloat("0.###", 2), "2");
}

// In a mask "." and "," only mark the decimal point and the grouping; the characters printed come
// from the settings, so they can even swap places.
TEST(FormatFloat, DecimalSeparatorFromSettings) {
    FormatSettings fs;
    fs.decimalSeparator = ',';
    fs.thousandSeparator = ".";
    EXPECT_EQ(formatFloat("#,##0.00", 1234.5, fs), "1.234,50");
}

// The texts do not follow the C library's numeric locale (Qt programs take it from LANG).
TEST(FormatFloat, TheCLibrarysLocaleChangesNothing) {
    testing_support::ScopedLocale ru("ru_RU.UTF-8");
    // Without the locale in force the checks below would pass and prove nothing, so a missing
    // locale fails the test here.
    ASSERT_TRUE(ru.active()) << ru.error();
    EXPECT_EQ(formatFloat("0.000", 3), "3.000");
    EXPECT_EQ(formatFloat("0.###", 1.0005), "1.001");
    EXPECT_EQ(formatFloat("0.00E+00", 1.5), "1.50E+00");
    EXPECT_EQ(formatFloat("", 0.1), "0.1");
    // The exponent form with a fraction goes through here too, so its decimal point is covered as
    // well as that of fixed texts.
    EXPECT_EQ(formatFloat("", -2.5e-7), "-2.5E-07");
    EXPECT_EQ(formatFloat("", 1e20), "1E+20");
}

TEST(Format, OutputIsBounded) {
    std::string mask(20000, '0');
    EXPECT_LE(formatFloat(mask, 1).size(), kMaxFormattedLength);
    std::string dmask;
    // Five mask bytes expand to 23 output bytes on a Monday (11 two-byte letters and a space), so
    // unbounded output would reach 115000 bytes from a mask of 25000.
    for (int i = 0; i < 5000; ++i)
        dmask += "dddd ";
    EXPECT_LE(formatDateTime(dmask, sample()).size(), kMaxFormattedLength);
    // Cut on a character boundary: the result is whole characters.
    std::string out = formatDateTime(dmask, sample());
    EXPECT_EQ(out.find("понедельник"), 0u);
    // Walks the text from lead byte to lead byte. If the cut had split the last letter, its lead
    // byte would promise two bytes with one left, and i + len would pass the end.
    std::size_t i = 0;
    while (i < out.size()) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        // The high bits of a UTF-8 lead byte give the length: 0xD0 >> 5 is 6, so a Cyrillic letter
        // counts as two bytes.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        ASSERT_LE(i + len, out.size());
        i += len;
    }
}

// precision is the number of significant digits and also the most integer digits a fixed text may
// have. expDigits is the least number of exponent digits, padded with zeros: exponent 7 prints as
// "E0007" for 4 and "E7" for 0.
TEST(FormatGeneral, DigitCountExponentDigitsAndSeparator) {
    FormatSettings comma;
    comma.decimalSeparator = ',';
    FormatSettings point;
    struct Case {
        double value;
        int precision, expDigits;
        // Points at the local settings above, which outlive the loop.
        const FormatSettings *fs;
        const char *expected;
    };
    const Case cases[] = {
        {1.5, 7, 4, &comma, "1,5"},
        {1.5, 7, 4, &point, "1.5"},
        {123.456789, 7, 4, &comma, "123,4568"},      // rounded to 7 significant digits
        {1234567.4, 7, 4, &comma, "1234567"},        // seven integer digits still fixed
        {12345678.0, 7, 4, &comma, "1,234568E0007"}, // eight are scientific
        {1.5e20, 7, 4, &point, "1.5E0020"},
        {-2.5e-7, 7, 4, &comma, "-2,5E-0007"},       // below 0.00001
        {0.00001, 7, 4, &comma, "0,00001"},           // the smallest fixed value
        {0.25, 7, 0, &comma, "0,25"},
        {12345678.0, 7, 0, &point, "1.234568E7"},
        {0.0, 7, 4, &comma, "0"},
        {-0.0, 7, 4, &comma, "0"},
        {0.1f, 7, 4, &comma, "0,1"}, // a single's binary tail is below the seventh digit
        {0.125, 2, 0, &point, "0.13"}, // half away from zero
        {9.9999996, 7, 0, &point, "10"}, // a carry adds an integer digit
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatGeneral(c.value, c.precision, c.expDigits, *c.fs), c.expected) << c.value;
    EXPECT_EQ(formatGeneral(std::nan(""), 7, 4, comma), "NAN");
    EXPECT_EQ(formatGeneral(-INFINITY, 7, 4, comma), "-INF");
}

TEST(FormatGeneral, ThePrintfStyleOfTheEmptyMask) {
    // The empty mask keeps its texts: exponent sign and two digits, fixed from 0.0001, "-0".
    struct Case {
        double value;
        const char *expected;
    };
    // Behaves like printf's %.15G: 123456789012345 has 15 integer digits and stays fixed, while
    // 1e15 has 16 and turns scientific. Unlike formatGeneral above, 0.00001 is already scientific
    // here.
    const Case cases[] = {{123.456, "123.456"}, {1e-5, "1E-05"},      {0.0001, "0.0001"},
                          {1e20, "1E+20"},      {1e15, "1E+15"},      {123456789012345.0, "123456789012345"},
                          {-0.0, "-0"},         {1.0 / 3, "0.333333333333333"}};
    for (const Case &c : cases)
        EXPECT_EQ(formatFloat("", c.value), c.expected) << c.value;
}

TEST(ParseDateTime, DatesAndTimesByTheSettings) {
    FormatSettings dot; // "." decimal, "dd.mm.yyyy"
    FormatSettings journal = dot;
    journal.decimalSeparator = ',';
    FormatSettings us = dot;
    us.dateSeparator = "/";
    us.shortDateFormat = "m/d/yyyy";
    struct C {
        const FormatSettings *fs;
        const char *text;
        int mode; // 1 date, 2 time, 3 both
        std::optional<double> value;
    };
    const double d15 = encodeDateTime(2026, 6, 15);
    // Day and month order comes from the short date format, and a missing year is taken from
    // currentYear. The digits after the seconds count milliseconds, so ",5" adds 0.005 s and
    // ".250" adds 0.25 s.
    const C cases[] = {
        {&journal, "30.12.1899", 3, 0},
        {&journal, "30.12.99", 3, 36524},       // the window of 2026: 1976..2075
        {&journal, "01.01.25", 3, 45658},       // 2025
        {&journal, "01.01.76", 3, encodeDateTime(1976, 1, 1)},
        {&journal, "31.12.75", 3, encodeDateTime(2075, 12, 31)},
        {&journal, "15.06.2026 14:30", 3, d15 + 14.5 / 24},
        {&journal, "  15.06.26   14:30:36 ", 3, d15 + (14 * 3600 + 30 * 60 + 36) / 86400.0},
        {&journal, "15.06", 3, d15},             // the current year
        {&journal, "06:00", 3, 0.25},
        {&journal, "14:30:00,5", 2, (14.5 * 3600 + 0.005) / 86400}, // milliseconds as a whole number
        {&dot, "14:30:00.250", 3, (14.5 * 3600 + 0.25) / 86400},
        {&journal, "29.02.2024", 3, encodeDateTime(2024, 2, 29)},
        {&journal, "29.02.2025", 3, std::nullopt},
        {&journal, "32.01.2026", 1, std::nullopt},
        {&journal, "15.13.2026", 1, std::nullopt},
        {&journal, "24:00", 3, std::nullopt},
        {&journal, "12:60", 2, std::nullopt},
        {&journal, "15/06/2026", 3, std::nullopt}, // only the settings' separator
        {&journal, "15.06.2026 14", 3, std::nullopt},
        {&journal, "14", 2, 14.0 / 24},          // an hour alone, time only
        {&journal, "14", 3, std::nullopt},
        {&journal, "15.06.2026", 2, std::nullopt},
        {&journal, "14:30", 1, std::nullopt},
        {&journal, "1.2.3.4", 3, std::nullopt},
        {&journal, "-1.02.2026", 3, std::nullopt},
        {&journal, "15.06.20261", 3, std::nullopt},
        {&journal, "", 3, std::nullopt},
        {&journal, "abc", 3, std::nullopt},
        {&dot, "02:30 PM", 2, 14.5 / 24},
        {&dot, "12:15 am", 2, 0.25 / 24},
        {&dot, "13:00 PM", 2, std::nullopt},
        {&us, "6/15/2026 14:30", 3, d15 + 14.5 / 24}, // month first as the short date format says
        {&us, "6/15", 1, d15},
    };
    for (const C &c : cases) {
        SCOPED_TRACE(c.text);
        DateTimeReading how;
        // The mode is a bit mask: 3 sets both flags, so a date, a time or the two together are
        // accepted.
        how.date = c.mode & 1;
        how.time = c.mode & 2;
        // A fixed year keeps the two-digit years and the texts without a year independent of the
        // day the test runs.
        how.currentYear = 2026;
        // A marker no row expects, so that a refused text can be shown to leave the output alone.
        double v = -7;
        const bool ok = parseDateTime(c.text, *c.fs, v, how);
        // Must stop the test on a mismatch: the next branch dereferences the expected value, which
        // is empty for refused texts.
        ASSERT_EQ(ok, c.value.has_value());
        // The tolerance of 1e-9 days is about 0.09 ms, so an error of a single millisecond still
        // fails.
        if (ok)
            EXPECT_NEAR(v, *c.value, 1e-9);
        else
            EXPECT_EQ(v, -7); // unchanged
    }
}

// Two-digit years fall into the hundred years from currentYear - 50 to currentYear + 49: for 2060,
// "09" is 2109 while "10" is 2010.
TEST(ParseDateTime, TheWindowFollowsTheCurrentYear) {
    const FormatSettings fs;
    DateTimeReading how;
    double v = 0;
    how.currentYear = 2060; // 2010..2109
    ASSERT_TRUE(parseDateTime("01.01.09", fs, v, how));
    EXPECT_DOUBLE_EQ(v, encodeDateTime(2109, 1, 1));
    ASSERT_TRUE(parseDateTime("01.01.10", fs, v, how));
    EXPECT_DOUBLE_EQ(v, encodeDateTime(2010, 1, 1));
    how.currentYear = 0; // the clock: this year's "01.01.yy" reads as this year
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm_year counts from 1900.
    const int year = tm.tm_year + 1900;
    char text[16];
    std::snprintf(text, sizeof text, "01.01.%02d", year % 100);
    ASSERT_TRUE(parseDateTime(text, fs, v, how));
    EXPECT_DOUBLE_EQ(v, encodeDateTime(year, 1, 1));
}
