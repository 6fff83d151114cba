/*
 * Converts date-times between UTC, local time and FILETIME with the C library's zone rules. Each
 * public function first tests the value with isDate, then finds an offset in seconds and adds or
 * subtracts it as a fraction of a day. From UTC the offset follows directly from the moment; from
 * local time localZone has to search for it, and LocalTimeToUTCzl takes it from the rules of the
 * year and the caller's flag. Nothing is cached here, so each call asks the system anew.
 */
#include "HxDateTime.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace HxDateTime {
namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kFirstDate = -109205.0;    // 1601-01-01
constexpr double kPastLastDate = 2958466.0; // 10000-01-01
// The end of the date range in FILETIME ticks, so a raw value can be tested before it is
// converted.
constexpr int64_t kFileTimePastLastDate =
    platform::kFileTimeAtDateTimeZero + static_cast<int64_t>(kPastLastDate) * platform::kFileTimeTicksPerDay;

// The upper bound is exclusive: 2958465.5 is a date, 2958466 is not.
bool isDate(TDateTime dt) {
    return std::isfinite(dt) && dt >= kFirstDate && dt < kPastLastDate;
}

// Seconds since 1970 of a date-time read as UTC (rounded to the millisecond, then floored).
int64_t unixSeconds(TDateTime dt) {
    // Division rounds towards zero, so negative values need the correction: -1500 ms gives -(2499
    // / 1000) = -2, where plain division would give -1.
    int64_t ms = platform::unixMsFromDateTime(dt);
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

struct Zone {
    long offset = 0; // seconds east of UTC
    bool daylight = false;
    bool ok = false;
};

Zone zoneAt(int64_t unixSec) {
    std::time_t t = static_cast<std::time_t>(unixSec);
    std::tm tm{};
    if (!::localtime_r(&t, &tm))
        return {};
    return {tm.tm_gmtoff, tm.tm_isdst > 0, true};
}

// The zone in force at a local wall-clock time (seconds, read as UTC).
Zone localZone(int64_t wall) {
    // One day either way brackets a zone change near the wall time, and is more than the error of
    // reading that time as UTC.
    Zone before = zoneAt(wall - 86400), after = zoneAt(wall + 86400);
    if (!before.ok || !after.ok)
        return {};
    // An offset fits only if the moment it leads to really has that offset. With offsets 3600 and
    // 7200 and a change at 01:00 UTC, a repeated 02:30 fits both, while a skipped 02:30 fits
    // neither.
    auto check = [wall](long offset, Zone &out) {
        Zone z = zoneAt(wall - offset);
        if (!z.ok || z.offset != offset)
            return false;
        out = z;
        return true;
    };
    long hi = std::max(before.offset, after.offset), lo = std::min(before.offset, after.offset);
    Zone zHi, zLo;
    bool validHi = check(hi, zHi);
    bool validLo = lo != hi && check(lo, zLo);
    if (validHi) // also the repeated hour of autumn: read as daylight-saving time
        return zHi;
    if (validLo)
        return zLo;
    // The hour skipped in spring: daylight-saving time.
    Zone z = zoneAt(wall - hi);
    // With the larger offset 7200 a skipped 02:30 becomes 00:30 UTC. The probe's own offset there
    // is 3600, so it is overwritten.
    z.offset = hi;
    z.daylight = lo != hi ? true : z.daylight;
    z.ok = true;
    return z;
}

// Standard offset and daylight-saving shift of the zone in the year of a moment.
void yearRules(int64_t unixSec, long &standardOffset, long &daylightShift) {
    std::time_t t = static_cast<std::time_t>(unixSec);
    std::tm tm{};
    standardOffset = 0;
    daylightShift = 0;
    if (!::gmtime_r(&t, &tm))
        return;
    bool haveStandard = false, haveDaylight = false;
    long daylightOffset = 0;
    long minOffset = 0;
    bool any = false;
    for (int month = 0; month < 12; ++month) {
        // Two noon probes a month find both offsets of a year without knowing the dates of the
        // changes; the first probe of each sort counts.
        for (int day : {1, 15}) {
            std::tm probe{};
            probe.tm_year = tm.tm_year;
            probe.tm_mon = month;
            probe.tm_mday = day;
            probe.tm_hour = 12;
            Zone z = zoneAt(static_cast<int64_t>(::timegm(&probe)));
            if (!z.ok)
                continue;
            if (!any || z.offset < minOffset)
                minOffset = z.offset;
            any = true;
            if (z.daylight && !haveDaylight) {
                haveDaylight = true;
                daylightOffset = z.offset;
            } else if (!z.daylight && !haveStandard) {
                haveStandard = true;
                standardOffset = z.offset;
            }
        }
    }
    // A year with daylight time in every probe has no standard one, so the smallest offset stands
    // in.
    if (!haveStandard)
        standardOffset = minOffset;
    if (haveDaylight)
        daylightShift = daylightOffset - standardOffset;
}

} // namespace

TDateTime UTCToLocalTime(TDateTime utc) {
    bool standard;
    return UTCToLocalTimeZL(utc, standard);
}

TDateTime UTCToLocalTimeZL(TDateTime utc, bool &standardTime) {
    // Set before the tests, so the flag is defined even when the value is returned unchanged.
    standardTime = true;
    if (!isDate(utc))
        return utc;
    Zone z = zoneAt(unixSeconds(utc));
    if (!z.ok)
        return utc;
    standardTime = !z.daylight;
    // 10800 seconds east become 10800 / 86400 = 0.125 of a day.
    return utc + z.offset / kSecondsPerDay;
}

TDateTime LocalTimeToUTC(TDateTime local) {
    if (!isDate(local))
        return local;
    Zone z = localZone(unixSeconds(local));
    if (!z.ok)
        return local;
    return local - z.offset / kSecondsPerDay;
}

bool GetLocalTimeZL(TDateTime local) {
    if (!isDate(local))
        return true;
    Zone z = localZone(unixSeconds(local));
    return !z.ok || !z.daylight;
}

TDateTime LocalTimeToUTCzl(TDateTime local, bool standardTime) {
    if (!isDate(local))
        return local;
    long standardOffset, daylightShift;
    // The local value is read as UTC just to pick the year, so the rules are those of the local
    // calendar year.
    yearRules(unixSeconds(local), standardOffset, daylightShift);
    long offset = standardOffset + (standardTime ? 0 : daylightShift);
    return local - offset / kSecondsPerDay;
}

bool DateTimeToFileTime(TDateTime local, FILETIME &ft) {
    if (!isDate(local))
        return false;
    TDateTime utc = LocalTimeToUTC(local);
    // The shift can leave the range: 1601-01-01 00:00 local, three hours east, is still 1600 in
    // UTC.
    if (!isDate(utc))
        return false;
    ft = platform::toFileTime(platform::fileTimeFromDateTime(utc));
    return true;
}

TDateTime FileTimeToUTCDateTime(const FILETIME &ft) {
    int64_t v = platform::toInt64(ft);
    if (v < 0 || v >= kFileTimePastLastDate)
        return 0;
    return platform::dateTimeFromFileTime(v);
}

FILETIME UTCDateTimeToFileTime(TDateTime utc) {
    if (!isDate(utc))
        return FILETIME{};
    int64_t v = platform::fileTimeFromDateTime(utc);
    return v < 0 ? FILETIME{} : platform::toFileTime(v);
}

TDateTime FileTimeToDateTime(const FILETIME &ft) {
    int64_t v = platform::toInt64(ft);
    if (v < 0 || v >= kFileTimePastLastDate)
        return 0;
    return UTCToLocalTime(platform::dateTimeFromFileTime(v));
}

} // namespace HxDateTime
