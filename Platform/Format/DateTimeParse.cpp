// Reading of date-time texts. Self-contained (the C++ library only): the journal filter unit, which
// runs inside the database engine, links this file alone.
#include "Platform/Format/Format.h"

#include <algorithm>
#include <ctime>
#include <vector>

namespace platform::format {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The result is a view into the caller's text, nothing is copied.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Splits at every occurrence of sep (an empty separator gives the whole text).
std::vector<std::string_view> split(std::string_view s, std::string_view sep) {
    std::vector<std::string_view> out;
    if (sep.empty()) {
        out.push_back(s);
        return out;
    }
    size_t start = 0;
    // Adjacent separators give an empty part: "1..2" splits into "1", "" and "2", and readNumber
    // then refuses the empty one.
    for (;;) {
        const size_t p = s.find(sep, start);
        if (p == std::string_view::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, p - start));
        start = p + sep.size();
    }
}

// One to four decimal digits.
bool readNumber(std::string_view s, int &out) {
    // The limit of four digits keeps the value at 9999 or less, so the sum below cannot overflow.
    // Signs and inner blanks are refused as non-digits.
    if (s.empty() || s.size() > 4)
        return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

// Case is folded for the letters A to Z alone; other bytes, such as those of Cyrillic letters,
// must match exactly. An empty 'what' never matches.
bool startsWithNoCase(std::string_view s, std::string_view what) {
    if (what.empty() || s.size() < what.size())
        return false;
    for (size_t i = 0; i < what.size(); ++i) {
        char a = s[i], b = what[i];
        if (a >= 'a' && a <= 'z')
            a = static_cast<char>(a - 32);
        if (b >= 'a' && b <= 'z')
            b = static_cast<char>(b - 32);
        if (a != b)
            return false;
    }
    return true;
}

// The size is checked first because the unsigned difference would wrap and make substr throw.
bool endsWithNoCase(std::string_view s, std::string_view what) {
    return s.size() >= what.size() && startsWithNoCase(s.substr(s.size() - what.size()), what);
}

int clockYear() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_year + 1900;
}

// Days from 1899-12-30 to a civil date.
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day at the end; January and February
    // belong to the year before. For 1970-01-01 y becomes 1969, era 4, yoe 369, doy 306 and doe
    // 135080; 4 * 146097 + 135080 - 719468 is 0, and the shift gives 25569.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468 + 25569; // 1970-01-01 is day 25569
}

// Parts are matched to day, month and year by position and checked as a calendar date at the end;
// 'out' is written just on success.
bool readDate(std::string_view s, const FormatSettings &fs, const DateTimeReading &how, double &out) {
    const auto parts = split(s, fs.dateSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    int v[3] = {0, 0, 0};
    for (size_t i = 0; i < parts.size(); ++i)
        if (!readNumber(parts[i], v[i]))
            return false;
    // The order of day, month and year is that of the short date format.
    std::string f = fs.shortDateFormat;
    std::transform(f.begin(), f.end(), f.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
    struct Slot {
        size_t pos;
        char what;
    };
    // Position of a letter in the format, or its place in day, month, year order when the format
    // lacks it. "dd.mm.yyyy" gives 0, 3 and 6; "yyyy-mm-dd" gives 8, 5 and 0, so the year is read
    // first.
    auto at = [&](char c, size_t fallback) {
        const size_t p = f.find(c);
        return p == std::string::npos ? fallback : p;
    };
    Slot order[3] = {{at('d', 0), 'd'}, {at('m', 1), 'm'}, {at('y', 2), 'y'}};
    // The sort is stable so that equal positions, possible with the fallbacks, keep the order day,
    // month, year.
    std::stable_sort(order, order + 3, [](const Slot &a, const Slot &b) { return a.pos < b.pos; });
    const int current = how.currentYear ? how.currentYear : clockYear();
    int day = 0, month = 0, year = current;
    size_t k = 0;
    for (const Slot &slot : order) {
        if (slot.what == 'y' && parts.size() == 2)
            continue; // day and month only: the current year
        const int x = v[k];
        // The number of digits typed decides about the century, not the value: "99" goes through
        // the window below, "0099" is the year 99.
        const size_t len = parts[k].size();
        ++k;
        if (slot.what == 'd') {
            day = x;
        } else if (slot.what == 'm') {
            month = x;
        } else {
            year = x;
            if (len <= 2) {
                // The hundred years from 'window' years before the current one.
                const int pivot = current - how.centuryWindow;
                // With 2030 and a window of 50 the pivot is 1980: "80" becomes 1980 and stays,
                // "79" becomes 1979, lies before the pivot and moves to 2079.
                year += pivot / 100 * 100;
                if (year < pivot)
                    year += 100;
            }
        }
    }
    static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    // By the Gregorian rule 2000 is a leap year and 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > mdays[month - 1] + (month == 2 && leap ? 1 : 0))
        return false;
    out = static_cast<double>(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)));
    return true;
}

// Gives the time as a fraction of a day, from 0 to just below 1. hourAlone lets "14" read as
// 14:00.
bool readTime(std::string_view s, const FormatSettings &fs, bool hourAlone, double &out) {
    s = trimmed(s);
    bool am = false, pm = false;
    // The mark is removed before the search for milliseconds, since a mark with a point in it,
    // such as "p.m.", would be taken for their start.
    if (endsWithNoCase(s, fs.timePmString) && !fs.timePmString.empty()) {
        pm = true;
        s = trimmed(s.substr(0, s.size() - fs.timePmString.size()));
    } else if (endsWithNoCase(s, fs.timeAmString) && !fs.timeAmString.empty()) {
        am = true;
        s = trimmed(s.substr(0, s.size() - fs.timeAmString.size()));
    }
    // Milliseconds after "." or the decimal separator.
    int ms = 0;
    size_t dot = std::string_view::npos;
    // A character that belongs to the time separator does not start the milliseconds: with "." as
    // the separator, "12.30" is an hour and minutes.
    for (size_t i = 0; i < s.size(); ++i)
        if ((s[i] == '.' || s[i] == fs.decimalSeparator) && fs.timeSeparator.find(s[i]) == std::string::npos) {
            dot = i;
            break;
        }
    if (dot != std::string_view::npos) {
        const std::string_view m = s.substr(dot + 1);
        // The digits are a count of milliseconds, not a decimal fraction: ".5" is 5 ms. A point
        // with nothing after it is refused by readNumber.
        if (m.size() > 3 || !readNumber(m, ms))
            return false;
        s = s.substr(0, dot);
    }
    const auto parts = split(s, fs.timeSeparator);
    if (parts.size() > 3 || (parts.size() == 1 && !hourAlone))
        return false;
    // Minutes or seconds not given stay 0.
    int v[3] = {0, 0, 0};
    for (size_t i = 0; i < parts.size(); ++i)
        if (!readNumber(parts[i], v[i]))
            return false;
    int h = v[0];
    if (am || pm) {
        // With a mark the hour must lie in 1 to 12: 12 AM becomes 0, 12 PM stays 12 and 1 PM
        // becomes 13.
        if (h < 1 || h > 12)
            return false;
        if (pm && h < 12)
            h += 12;
        if (am && h == 12)
            h = 0;
    }
    if (h > 23 || v[1] > 59 || v[2] > 59)
        return false;
    // 18:00 is 64800000 of the day's 86400000 milliseconds, hence 0.75.
    out = (h * 3600000.0 + v[1] * 60000.0 + v[2] * 1000.0 + ms) / 86400000.0;
    return true;
}

} // namespace

// Works on a local value and stores it at the very end, so a failed reading leaves the caller's
// variable as it was.
bool parseDateTime(std::string_view text, const FormatSettings &fs, double &out, const DateTimeReading &how) {
    const std::string_view s = trimmed(text);
    if (s.empty() || (!how.date && !how.time))
        return false;
    double v = 0;
    if (how.date && how.time) {
        // The first blank parts date from time; further blanks are trimmed by readTime. Without a
        // blank, the time separator tells a time from a date, and it is tested first, so when both
        // separators are equal the text reads as a time.
        const size_t sp = s.find_first_of(" \t");
        if (sp != std::string_view::npos) {
            double d = 0, t = 0;
            // After a date an hour alone is refused, minutes are needed.
            if (!readDate(s.substr(0, sp), fs, how, d) || !readTime(s.substr(sp + 1), fs, false, t))
                return false;
            v = d + t;
        } else if (!fs.timeSeparator.empty() && s.find(fs.timeSeparator) != std::string_view::npos) {
            if (!readTime(s, fs, false, v))
                return false;
        } else if (!readDate(s, fs, how, v)) {
            return false;
        }
    } else if (how.date) {
        if (!readDate(s, fs, how, v))
            return false;
    } else if (!readTime(s, fs, true, v)) {
        return false;
    }
    out = v;
    return true;
}

} // namespace platform::format
