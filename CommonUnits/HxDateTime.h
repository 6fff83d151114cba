#pragma once
// Date and time helpers: local time, UTC and FILETIME conversions by the time-zone rules of the
// system (the TZ setting or /etc/localtime), daylight saving included; each date uses the rules
// in force on that date. A TDateTime is days since 1899-12-30; a FILETIME counts 100 ns since
// 1601-01-01 UTC.
#include "Platform/FileTime.h"

namespace HxDateTime {

using platform::FILETIME;
using platform::TDateTime;

// The same moment in the other time base. A local time that does not exist (the hour skipped
// in spring) or exists twice (the hour repeated in autumn) is read as daylight-saving time.
// A value that is not a date is returned unchanged.
TDateTime UTCToLocalTime(TDateTime utc);
TDateTime LocalTimeToUTC(TDateTime local);

// Local date-time -> UTC FILETIME; false, and ft left as it was, when the value is no date
// between 1601 and 9999.
bool DateTimeToFileTime(TDateTime local, FILETIME &ft);
// No zone change; 0 when the FILETIME is no date up to 9999 (or the value no date from 1601).
TDateTime FileTimeToUTCDateTime(const FILETIME &ft);
FILETIME UTCDateTimeToFileTime(TDateTime utc);
// UTC FILETIME -> local date-time; 0 on failure.
TDateTime FileTimeToDateTime(const FILETIME &ft);

// UTC -> local; standardTime tells whether the result lies in standard (winter) time.
TDateTime UTCToLocalTimeZL(TDateTime utc, bool &standardTime);
// Local -> UTC by the flag: the zone's standard offset, and its daylight-saving shift too when
// the flag is false (the shift of that year; 0 in a zone without daylight saving).
TDateTime LocalTimeToUTCzl(TDateTime local, bool standardTime);
// True when the local date-time lies in standard time.
bool GetLocalTimeZL(TDateTime local);

} // namespace HxDateTime
