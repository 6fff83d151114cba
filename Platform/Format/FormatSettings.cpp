/*
 * Keeps the process-wide format settings behind a mutex and converts between TDateTime values and
 * calendar parts. The short overloads of the formatters take a copy of the settings and pass it
 * on, so a change made during a call does not affect that call. Both conversions go through day
 * numbers counted from 1970-01-01, shifted by kEpochShift to the count from 1899-12-30.
 */
#include "Format.h"

#include <cmath>
#include <mutex>

namespace platform::format {

namespace {
// Built on first use, so the settings can be reached from static initialisers of other files
// whatever their order.
std::mutex &settingsMutex() {
    static std::mutex m;
    return m;
}
FormatSettings &settingsStore() {
    static FormatSettings s;
    return s;
}

long long daysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, int &y, int &m, int &d) {
    // Moves the start to 0000-03-01, so that a leap day falls at the end of its counted year.
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March as 0: 9 is December, 10 is January of the next calendar year,
    // which the last line adds.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

// Days from 1970-01-01 to 1899-12-30.
constexpr long long kEpochShift = -25569;
} // namespace

FormatSettings formatSettings() {
    // The copy is made before the lock is released.
    std::lock_guard lock(settingsMutex());
    return settingsStore();
}

void setFormatSettings(const FormatSettings &settings) {
    std::lock_guard lock(settingsMutex());
    settingsStore() = settings;
}

std::string formatDateTime(std::string_view mask, double dateTime) {
    return formatDateTime(mask, dateTime, formatSettings());
}

std::string formatFloat(std::string_view mask, double value) { return formatFloat(mask, value, formatSettings()); }

bool decodeDateTime(double dateTime, DateTimeParts &p) {
    // These bounds are a day wider than the years 1 to 9999 at both ends and keep the cast below
    // in range; the exact limit is the year check after the conversion.
    if (!std::isfinite(dateTime) || dateTime < -693594.0 || dateTime > 2958466.0)
        return false;
    double dayPart = std::trunc(dateTime);
    // The time runs forward even for negative values: -1.25 is 1899-12-29 at 06:00.
    double frac = std::fabs(dateTime - dayPart);
    long long ms = std::llround(frac * 86400000.0);
    long long day = static_cast<long long>(dayPart);
    if (ms >= 86400000) {
        ms -= 86400000;
        day += dateTime < 0 ? -1 : 1;
    }
    civilFromDays(day + kEpochShift, p.year, p.month, p.day);
    if (p.year < 1 || p.year > 9999)
        return false;
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.millisecond = static_cast<int>(ms % 1000);
    // 1970-01-01 was a Thursday.
    long long w = (day + kEpochShift) % 7;
    // The remainder of a negative number is negative in C++.
    if (w < 0)
        w += 7;
    // w is 0 for a Thursday, which gives 4.
    p.dayOfWeek = static_cast<int>((w + 3) % 7) + 1;
    return true;
}

double encodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    double days = static_cast<double>(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                                      kEpochShift);
    double t = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / 86400000.0;
    // Before the epoch the time is subtracted, the form that decodeDateTime expects: 1899-12-29
    // 06:00 is -1 - 0.25 = -1.25.
    return days >= 0 ? days + t : days - t;
}

} // namespace platform::format
