/*
 * Converts between FILETIME ticks, TDateTime day counts, Unix milliseconds and QDateTime. Most
 * conversions pass through Unix milliseconds, which limits them to that precision;
 * dateTimeFromFileTime instead splits the ticks into days and a remainder.
 */
#include "FileTime.h"

#include <chrono>
#include <cmath>

namespace platform {

int64_t unixMsFromDateTime(TDateTime dt) {
    return static_cast<int64_t>(std::llround((dt - kDateTimeAtUnixEpoch) * 86400000.0));
}

TDateTime dateTimeFromUnixMs(int64_t ms) { return kDateTimeAtUnixEpoch + static_cast<double>(ms) / 86400000.0; }

int64_t fileTimeFromDateTime(TDateTime dt) { return fileTimeFromUnixMs(unixMsFromDateTime(dt)); }

TDateTime dateTimeFromFileTime(int64_t ft) {
    int64_t rel = ft - kFileTimeAtDateTimeZero;
    // Whole days and the rest kept apart so that the double loses no precision on the day.
    int64_t days = rel / kFileTimeTicksPerDay;
    int64_t rest = rel % kFileTimeTicksPerDay;
    // Division truncates towards zero, so before day zero the remainder is negative. Six hours
    // before gives day 0 and -6 h, turned into day -1 and 18 h, which adds up to -0.25.
    if (rest < 0) {
        rest += kFileTimeTicksPerDay;
        --days;
    }
    // Adding half a millisecond rounds to the nearest one, which relies on the remainder being
    // non-negative by now.
    int64_t ms = (rest + kFileTimeTicksPerMs / 2) / kFileTimeTicksPerMs;
    return static_cast<double>(days) + static_cast<double>(ms) / 86400000.0;
}

int64_t fileTimeNowUtc() {
    using namespace std::chrono;
    auto now = time_point_cast<microseconds>(system_clock::now()).time_since_epoch().count();
    return now * 10 + kFileTimeAtUnixEpoch;
}

QDateTime qDateTimeFromFileTime(int64_t ftUtc) {
    return QDateTime::fromMSecsSinceEpoch(unixMsFromFileTime(ftUtc), Qt::UTC);
}

int64_t fileTimeFromQDateTime(const QDateTime &dt) { return fileTimeFromUnixMs(dt.toMSecsSinceEpoch()); }

QDateTime qDateTimeFromDateTime(TDateTime dt, Qt::TimeSpec zone) {
    QDateTime utc = QDateTime::fromMSecsSinceEpoch(unixMsFromDateTime(dt), Qt::UTC);
    if (zone == Qt::UTC)
        return utc;
    // Only the zone label changes: 12:00 stays 12:00, so the instant may differ.
    return QDateTime(utc.date(), utc.time(), zone);
}

TDateTime dateTimeFromQDateTime(const QDateTime &dt) {
    // Labelling the fields as UTC keeps the zone offset out of the result.
    QDateTime fields(dt.date(), dt.time(), Qt::UTC);
    return dateTimeFromUnixMs(fields.toMSecsSinceEpoch());
}

} // namespace platform
