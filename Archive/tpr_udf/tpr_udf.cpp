// Server functions of the system's databases, loaded by the Firebird engine from its UDF folder.
#include <ibase.h>
#include <time.h>

extern "C" {

// GET_NOW_AS_UTC: the database server's current UTC time (RETURNS PARAMETER 1).
ISC_TIMESTAMP *GetNowAsSystemTime(ISC_TIMESTAMP *result) {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long kDaysFrom1858To1970 = 40587;
    long long secs = static_cast<long long>(now.tv_sec);
    long long days = secs / 86400;
    long long rest = secs % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    result->timestamp_date = static_cast<ISC_DATE>(days + kDaysFrom1858To1970);
    result->timestamp_time = static_cast<ISC_TIME>(rest * 10000 + now.tv_nsec / 100000);
    return result;
}

} // extern "C"
