#pragma once
// Local time and UTC FILETIME for the history windows. The zone data (bias, standard and
// daylight transition rules, daylight bias, in minutes; UTC = local + bias) come from the zone's
// POSIX rule: the TZ value when it is a rule, else the rule at the end of the zone's tzdata file
// (TZ's zone, else /etc/localtime). A zone without daylight time has equal transition moments.
#include "Platform/FileTime.h"

#include <cstdint>
#include <string>

// A transition rule or a calendar moment. Year 0: a weekday rule (Day is the occurrence 1 to 5,
// 5 the last); otherwise an absolute date whose year the conversions replace.
struct TSystemTime {
    uint16_t Year = 0;
    uint16_t Month = 0; // 1 to 12
    uint16_t DayOfWeek = 0; // 0 Sunday
    uint16_t Day = 0;
    int32_t Hour = 0; // a rule's time of day may pass 24 h or lie before 0 h
    uint16_t Minute = 0;
    uint16_t Second = 0;
    uint16_t Milliseconds = 0;
};

struct TTimeZoneInformation {
    int32_t Bias = 0;
    TSystemTime StandardDate; // the end of daylight time (wall clock in daylight time)
    int32_t StandardBias = 0;
    TSystemTime DaylightDate; // its start (wall clock in standard time)
    int32_t DaylightBias = 0;
};

// The zone data of a POSIX TZ rule ("CET-1CEST,M3.5.0,M10.5.0/3"); false when it is none.
bool ZoneFromPosixRule(const std::string &rule, TTimeZoneInformation &zone);
// The rule in the footer of a tzdata file; "" when it has none.
std::string PosixRuleOfZoneFile(const std::string &path);
// The zone data of this process (TZ, else /etc/localtime); UTC when neither gives a rule.
TTimeZoneInformation CurrentTimeZone();

// The moment of a weekday rule in year Y; false (out unchanged) for an invalid rule or date.
bool TransitionToFileTime(const TSystemTime &rule, int year, platform::FILETIME &out);
uint64_t FileTimeToInt64(const platform::FILETIME &time);

// With the zone given (tests) or the process's own.
bool LocalFileTimeToUTC(const platform::FILETIME &local, platform::FILETIME &utc, const TTimeZoneInformation &zone);
bool UTCFileTimeToLocal(const platform::FILETIME &utc, platform::FILETIME &local, const TTimeZoneInformation &zone);
bool LocalFileTimeToUTC(const platform::FILETIME &local, platform::FILETIME &utc);
bool UTCFileTimeToLocal(const platform::FILETIME &utc, platform::FILETIME &local);
// Days since 1899-12-30 in local time.
platform::TDateTime UTCFileTimeToLocalDateTime(const platform::FILETIME &utc);
// Leaves utc as it was on an error.
void LocalDateTimeToUTCFileTime(platform::TDateTime local, platform::FILETIME &utc);
// The same with 64-bit values.
int64_t LocalDateTimeToUTC(platform::TDateTime local);
platform::TDateTime UTCToLocalDateTime(int64_t utc);
