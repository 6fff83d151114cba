/*
 * Steps, rounds and counts archive periods by switching on the unit of a TArcPrd. Seconds to days
 * are plain fractions of a day number, while months and years go through decoded calendar parts,
 * because their length varies. For months, DataCount relies on PeriodStart, PeriodEnd and
 * FirstDatesBetween, which in turn steps with IncMonth. An undefined unit yields 0 from these
 * switches, not an error.
 */
#include "Period.h"

#include <cmath>

#include "Interval.h"
#include "Platform/Format/Format.h"

using platform::format::DateTimeParts;
using platform::format::decodeDateTime;
using platform::format::encodeDateTime;

namespace {

DateTimeParts parts(double dt) {
    DateTimeParts p;
    decodeDateTime(dt, p);
    return p;
}

int daysInMonth(int y, int m) {
    static const int d[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
        return 29;
    return d[m - 1];
}

double timeOf(double dt) { return dt - DateOf(dt); }

} // namespace

double DateOf(double dt) { return std::floor(dt + 1e-9 / 86400.0); }

// Works on a running month number and cuts the day to the length of the new month: 31 January 2023
// plus 1 gives 2023 * 12 + 0 + 1 = 24277, so year 2023, month 2, day 28. The time of day is kept.
double IncMonth(double dt, int months) {
    const DateTimeParts p = parts(dt);
    int total = p.year * 12 + (p.month - 1) + months;
    const int y = total / 12, m = total % 12 + 1;
    const int d = std::min(p.day, daysInMonth(y, m));
    return encodeDateTime(y, m, d) + timeOf(dt);
}

double PeriodInc(const TArcPrd &Prd, double Base, int32_t IncPrd) {
    // A negative IncPrd steps back. Three steps of ap30MIN make n = 90, which is 90 / 1440 =
    // 0.0625 day.
    const double n = static_cast<double>(IncPrd) * Prd.Value;
    switch (Prd.Units) {
    case puSec:
        return Base + n / 86400.0;
    case puMin:
        return Base + n / 1440.0;
    case puHour:
        return Base + n / 24.0;
    case puDay:
        return Base + n;
    case puMonth:
        return IncMonth(Base, static_cast<int>(n));
    case puYear:
        return IncMonth(Base, static_cast<int>(n) * 12);
    default:
        return 0;
    }
}

// Below a day the result is the next whole second, minute or hour, even from an exact boundary:
// 10:00:00 in minutes gives 10:01.
double PeriodMajor(const TArcPrd &Prd, double Base) {
    const DateTimeParts p = parts(Base);
    const double date = DateOf(Base);
    switch (Prd.Units) {
    case puSec:
        return date + p.hour / 24.0 + p.minute / 1440.0 + (p.second + 1) / 86400.0;
    case puMin:
        return date + p.hour / 24.0 + (p.minute + 1) / 1440.0;
    case puHour:
        return date + (p.hour + 1) / 24.0;
    case puDay:
    case puMonth:
    case puYear:
        return PeriodInc(Prd, date, 1);
    default:
        return 0;
    }
}

double PeriodAsFloat(const TArcPrd &Prd) {
    switch (Prd.Units) {
    case puSec:
        return Prd.Value / 86400.0;
    case puMin:
        return Prd.Value / 1440.0;
    case puHour:
        return Prd.Value / 24.0;
    case puDay:
        return Prd.Value;
    case puMonth:
        // Average length, 365.25 / 12, so it suits estimates but not stepping through dates.
        return 30.4375;
    case puYear:
        return 365.25;
    default:
        return 0;
    }
}

double PeriodStart(const TArcPrd &Prd, double Base) {
    switch (Prd.Units) {
    case puSec:
    case puMin:
    case puHour:
    case puDay:
        return DateOf(Base);
    case puMonth: {
        const DateTimeParts p = parts(Base);
        return encodeDateTime(p.year, p.month, 1);
    }
    case puYear:
        return encodeDateTime(parts(Base).year, 1, 1);
    default:
        return 0;
    }
}

// The end is exclusive: midnight after the last day of the day, month or year that holds Base.
double PeriodEnd(const TArcPrd &Prd, double Base) {
    switch (Prd.Units) {
    case puSec:
    case puMin:
    case puHour:
    case puDay:
        return DateOf(Base) + 1;
    case puMonth: {
        const DateTimeParts p = parts(Base);
        return p.month == 12 ? encodeDateTime(p.year + 1, 1, 1) : encodeDateTime(p.year, p.month + 1, 1);
    }
    case puYear:
        return encodeDateTime(parts(Base).year + 1, 1, 1);
    default:
        return 0;
    }
}

uint32_t DataCount(const TArcPrd &Prd, double d1, double d2) {
    // Both end days count, so d2 = d1 + 1 is 2 days, and ap30MIN then gives 2 * 1440 / 30 = 96.
    const double days = std::nearbyint(d2 - d1) + 1;
    // The sub-month units divide by Value below, so a zero must stop here.
    if (days <= 0 || Prd.Value == 0 && Prd.Units != puMonth && Prd.Units != puYear)
        return 0;
    const auto nd = static_cast<uint64_t>(days);
    switch (Prd.Units) {
    case puSec:
        return static_cast<uint32_t>(nd * 86400 / Prd.Value);
    case puMin:
        return static_cast<uint32_t>(nd * 1440 / Prd.Value);
    case puHour:
        return static_cast<uint32_t>(nd * 24 / Prd.Value);
    case puDay:
        return static_cast<uint32_t>(nd / Prd.Value);
    case puMonth:
        // 15 January to 10 March becomes 1 January up to 1 April, exclusive, which holds 3 first
        // days.
        return FirstDatesBetween(PeriodStart(Prd, d1), PeriodEnd(Prd, d2));
    case puYear: {
        // Calendar years from d1's year to d2's year, both included.
        const int y1 = parts(d1).year, y2 = parts(d2).year;
        return y2 >= y1 ? static_cast<uint32_t>(y2 - y1 + 1) : 0;
    }
    default:
        return 0;
    }
}

uint32_t DataCount(const TArcPrd &Prd, const TInterval *pint) {
    return pint ? DataCount(Prd, pint->Date1(), pint->Date2()) : 0;
}

// Rounded and the alignment bytes don't take part in the comparison.
bool SamePeriods(const TArcPrd &Prd1, const TArcPrd &Prd2) {
    return Prd1.Units == Prd2.Units && Prd1.Value == Prd2.Value;
}

uint32_t FirstDatesBetween(double d1, double d2) {
    if (d1 > d2)
        return 0;
    const DateTimeParts p = parts(d1);
    // Starts at the first of d1's month, which may lie before d1, hence the test in the loop. d2
    // itself is not counted.
    double d = encodeDateTime(p.year, p.month, 1);
    uint32_t n = 0;
    while (d < d2) {
        if (d >= d1)
            ++n;
        d = IncMonth(d, 1);
    }
    return n;
}
