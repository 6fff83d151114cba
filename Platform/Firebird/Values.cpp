/*
 * Converts engine values to plain numbers and texts, and TDateTime to engine timestamps and back.
 * The conversions from Value try the kinds they accept in turn and fall through to the default, or
 * to an empty text, when none fits. Dates are day counts, which civil() splits into year, month
 * and day for the texts.
 */
#include "Firebird.h"

#include <cmath>
#include <cstdio>
#include <ibase.h>

namespace fb {

bool Error::isDuplicate() const {
    return gdsCode_ == isc_unique_key_violation || gdsCode_ == isc_no_dup;
}

int64_t asInt(const Value &v, int64_t def) {
    if (auto p = std::get_if<int64_t>(&v))
        return *p;
    if (auto p = std::get_if<double>(&v))
        return std::isfinite(*p) ? static_cast<int64_t>(*p) : def;
    if (auto p = std::get_if<std::string>(&v)) {
        try {
            // Reads a leading number, so "12abc" gives 12; text without one, or out of range,
            // throws and ends at def.
            return std::stoll(*p);
        } catch (...) {
        }
    }
    return def;
}

double asDouble(const Value &v, double def) {
    if (auto p = std::get_if<double>(&v))
        return *p;
    if (auto p = std::get_if<int64_t>(&v))
        return static_cast<double>(*p);
    if (auto p = std::get_if<std::string>(&v)) {
        try {
            return std::stod(*p);
        } catch (...) {
        }
    }
    return def;
}

namespace {
// Civil date of a day count since 1858-11-17 (proleptic Gregorian).
void civil(int32_t engineDays, int &y, int &m, int &d) {
    // Days since 1970-01-01, then the usual civil-from-days.
    long z = static_cast<long>(engineDays) - 40587 + 719468;
    // Division cuts towards zero; the shift makes it a floor for negative z.
    long era = (z >= 0 ? z : z - 146096) / 146097;
    long doe = z - era * 146097;
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long yy = yoe + era * 400;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Years run from March here, which puts the leap day last; January and February (mp 10 and 11)
    // therefore get the next year's number below. 15018 days give yy 1899, doy 304, mp 9:
    // 1899-12-30.
    long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

std::string dateText(int32_t days) {
    int y, m, d;
    civil(days, y, m, d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

std::string timeText(uint32_t ticks) {
    // Fractions of a second are dropped: 452967890 ticks give 12:34:56.
    unsigned s = ticks / 10000;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", s / 3600, s / 60 % 60, s % 60);
    return buf;
}
} // namespace

std::string asText(const Value &v) {
    if (auto p = std::get_if<std::string>(&v))
        return *p;
    if (auto p = std::get_if<int64_t>(&v))
        return std::to_string(*p);
    if (auto p = std::get_if<double>(&v)) {
        char buf[64];
        // Fifteen digits hide binary noise: 0.1 + 0.2 shows as 0.3.
        std::snprintf(buf, sizeof buf, "%.15g", *p);
        return buf;
    }
    if (auto p = std::get_if<Date>(&v))
        return dateText(p->days);
    if (auto p = std::get_if<Time>(&v))
        return timeText(p->ticks);
    if (auto p = std::get_if<Timestamp>(&v))
        return dateText(p->days) + " " + timeText(p->ticks);
    return {};
}

// 1.5 becomes day 15019 with 432000000 ticks, noon of 1899-12-31.
Timestamp timestampOfDateTime(double dt) {
    double whole = std::floor(dt);
    double ticks = std::round((dt - whole) * kTicksPerDay);
    // Just before midnight rounding can reach a full day; the carry keeps ticks below
    // kTicksPerDay.
    if (ticks >= kTicksPerDay) {
        whole += 1;
        ticks -= kTicksPerDay;
    }
    return {static_cast<int32_t>(whole) + kDateOfTDateTimeZero, static_cast<uint32_t>(ticks)};
}

double dateTimeOfTimestamp(Timestamp ts) {
    return static_cast<double>(ts.days - kDateOfTDateTimeZero) + static_cast<double>(ts.ticks) / kTicksPerDay;
}

std::string connectionString(const std::string &server, const std::string &file, bool localServer) {
    if (localServer || server.empty())
        return file;
    return server + ":" + file;
}

} // namespace fb
