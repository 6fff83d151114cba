#pragma once
// Time values kept as the records store them: FILETIME (100 ns since 1601-01-01 UTC, 64 bits)
// and TDateTime (days since 1899-12-30 as a double). No time-zone change happens here.
#include <QDateTime>
#include <cstdint>

namespace platform {

#pragma pack(push, 1)
struct FILETIME {
    uint32_t dwLowDateTime = 0;
    uint32_t dwHighDateTime = 0;
};
#pragma pack(pop)
static_assert(sizeof(FILETIME) == 8);

using TDateTime = double;

constexpr int64_t kFileTimeTicksPerMs = 10000;
constexpr int64_t kFileTimeTicksPerDay = 864000000000LL;
constexpr int64_t kFileTimeAtUnixEpoch = 116444736000000000LL; // 1970-01-01
constexpr double kDateTimeAtUnixEpoch = 25569.0;              // 1970-01-01
constexpr int64_t kFileTimeAtDateTimeZero = 94353120000000000LL; // 1899-12-30

inline int64_t toInt64(FILETIME ft) {
    return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}
inline FILETIME toFileTime(int64_t v) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<uint32_t>(static_cast<uint64_t>(v) & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32);
    return ft;
}

constexpr int64_t fileTimeFromUnixMs(int64_t ms) { return ms * kFileTimeTicksPerMs + kFileTimeAtUnixEpoch; }
// Milliseconds since 1970 (floor for times before 1970 is not needed by the records).
constexpr int64_t unixMsFromFileTime(int64_t ft) { return (ft - kFileTimeAtUnixEpoch) / kFileTimeTicksPerMs; }

// Date-time and FILETIME of the same zone; rounded to the millisecond like the class library.
int64_t fileTimeFromDateTime(TDateTime dt);
TDateTime dateTimeFromFileTime(int64_t ft);
TDateTime dateTimeFromUnixMs(int64_t ms);
int64_t unixMsFromDateTime(TDateTime dt);

// Current time as a UTC FILETIME.
int64_t fileTimeNowUtc();

QDateTime qDateTimeFromFileTime(int64_t ftUtc);           // UTC QDateTime
int64_t fileTimeFromQDateTime(const QDateTime &dt);       // any time zone; converted to UTC
// A TDateTime read as wall-clock fields of the given zone (no zone change of the fields).
QDateTime qDateTimeFromDateTime(TDateTime dt, Qt::TimeSpec zone = Qt::UTC);
TDateTime dateTimeFromQDateTime(const QDateTime &dt); // the fields as they stand

} // namespace platform
