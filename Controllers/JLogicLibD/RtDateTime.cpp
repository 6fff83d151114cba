#include "RtDateTime.h"

#include <cstring>
#include <ctime>
#include <sys/time.h>

namespace rt {
namespace {

// Days since 1970-01-01 of a Gregorian date (day may run past the month's end).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

void civilFromDays(int64_t z, int &y, unsigned &m, unsigned &d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = int(yoe + era * 400 + (m <= 2));
}

constexpr int64_t kDays2000 = 10957; // 2000-01-01 in days since 1970

struct SummerCache {
    int year = -1;
    uint32_t start = 0;
    uint32_t end = 0;
} g_summer;

uint32_t secondsOf(int year, unsigned month, unsigned day, unsigned h, unsigned mi, unsigned s) {
    const int64_t days = daysFromCivil(year, month ? month : 1, day ? day : 1) - kDays2000;
    return uint32_t(uint64_t(days * 86400 + int64_t(h) * 3600 + int64_t(mi) * 60 + s));
}

// Weekday (0 Monday) of days since 1970 (1970-01-01 was a Thursday).
int weekdayOfDays(int64_t days) {
    int64_t w = (days + 3) % 7;
    return int(w < 0 ? w + 7 : w);
}

uint32_t lastSunday(int year, unsigned month) {
    unsigned day = 31;
    while (weekdayOfDays(daysFromCivil(year, month, day)) != 6)
        --day;
    return secondsOf(year, month, day, 2, 0, 0);
}

void summerOf(int year, uint32_t &start, uint32_t &end) {
    if (g_summer.year != year) {
        g_summer.year = year;
        g_summer.start = lastSunday(year, 3);
        g_summer.end = lastSunday(year, 10);
    }
    start = g_summer.start;
    end = g_summer.end;
}

void addMonths(RtDateTime &r, int years, int months) {
    int y = int(r.year) + years;
    int m = int(r.month) + months;
    while (m > 12) {
        m -= 12;
        ++y;
    }
    while (m < 1) {
        m += 12;
        --y;
    }
    r.year = uint16_t(y);
    r.month = uint16_t(m);
}

} // namespace

int dtNow(RtDateTime *r) {
    if (!r)
        return -1;
    timeval tv{};
    gettimeofday(&tv, nullptr);
    const time_t t = tv.tv_sec;
    std::tm tm{};
    localtime_r(&t, &tm);
    const uint16_t year = uint16_t(tm.tm_year + 1900);
    if (year != r->year)
        g_summer.year = -1;
    r->year = year;
    r->month = uint16_t(tm.tm_mon + 1);
    r->day = uint16_t(tm.tm_mday);
    r->hour = uint16_t(tm.tm_hour);
    r->minute = uint16_t(tm.tm_min);
    r->second = uint16_t(tm.tm_sec);
    r->msec = uint16_t(tv.tv_usec / 1000);
    r->winter = tm.tm_isdst > 0 ? 0 : 1;
    return 0;
}

int dtWeekday(const RtDateTime &r) {
    return weekdayOfDays(daysFromCivil(r.year, r.month ? r.month : 1, r.day ? r.day : 1));
}

uint32_t dtSeconds(const RtDateTime &r) {
    return secondsOf(r.year, r.month, r.day, r.hour, r.minute, r.second);
}

void dtFromSeconds(uint32_t s, RtDateTime &r) {
    int y;
    unsigned m, d;
    civilFromDays(int64_t(s / 86400) + kDays2000, y, m, d);
    r.year = uint16_t(y);
    r.month = uint16_t(m);
    r.day = uint16_t(d);
    const uint32_t rest = s % 86400;
    r.hour = uint16_t(rest / 3600);
    r.minute = uint16_t(rest % 3600 / 60);
    r.second = uint16_t(rest % 60);
}

void dtSummerBounds(int year, uint32_t &start, uint32_t &end) {
    summerOf(year, start, end);
}

void dtNormalize(RtDateTime &r) {
    const uint32_t s = dtSeconds(r);
    r.winter = 1;
    uint32_t start, end;
    summerOf(r.year, start, end);
    if (start <= s && s < end) {
        dtFromSeconds(s + 3600, r);
        r.winter = 0;
    }
}

uint32_t dtStdSeconds(const RtDateTime &r) {
    return dtSeconds(r) - (r.winter == 0 ? 3600u : 0u);
}

void dtAddInterval(RtDateTime &r, RtDateTime iv) {
    addMonths(r, iv.year, iv.month);
    const uint32_t ms = uint32_t(r.msec) + iv.msec;
    const uint32_t s = dtStdSeconds(r) + uint32_t(iv.day) * 86400 + uint32_t(iv.hour) * 3600 +
                       uint32_t(iv.minute) * 60 + iv.second + ms / 1000;
    dtFromSeconds(s, r);
    r.msec = uint16_t(ms % 1000);
    dtNormalize(r);
}

void dtSubInterval(RtDateTime &r, RtDateTime iv) {
    addMonths(r, -int(iv.year), -int(iv.month));
    const uint32_t s =
        dtStdSeconds(r) - uint32_t(iv.day) * 86400 - uint32_t(iv.hour) * 3600 - uint32_t(iv.minute) * 60 - iv.second;
    dtFromSeconds(s, r);
    dtNormalize(r);
}

int dtCompare(const RtDateTime &a, const RtDateTime &b) {
    const uint32_t sa = a.year ? dtStdSeconds(a) : 0;
    const uint32_t sb = b.year ? dtStdSeconds(b) : 0;
    if (sa == sb)
        return 0;
    return sb < sa ? 1 : 2;
}

int dtCompareFields(RtDateTime a, RtDateTime b) {
    if (std::memcmp(&a, &b, sizeof a) == 0)
        return 0;
    auto msOfDay = [](const RtDateTime &r) {
        return uint32_t(r.hour) * 3600000 + uint32_t(r.minute) * 60000 + uint32_t(r.second) * 1000 + r.msec;
    };
    const uint64_t ka = (uint64_t(a.year) << 48) | (uint64_t(a.month) << 40) | (uint64_t(a.day) << 32) | msOfDay(a);
    const uint64_t kb = (uint64_t(b.year) << 48) | (uint64_t(b.month) << 40) | (uint64_t(b.day) << 32) | msOfDay(b);
    return kb < ka ? 1 : 2;
}

int32_t dtDifference(const RtDateTime &a, const RtDateTime &b) {
    return int32_t(dtStdSeconds(a) - dtStdSeconds(b));
}

void dtPack(const RtDateTime &r, uint32_t *dest) {
    if (!dest)
        return;
    const uint32_t y = r.year ? uint32_t(r.year - 2000) & 0x1F : 0;
    *dest = (uint32_t(r.second) & 0x3F) | ((uint32_t(r.minute) & 0x3F) << 6) | ((uint32_t(r.hour) & 0x1F) << 12) |
            ((uint32_t(r.day) & 0x1F) << 17) | ((uint32_t(r.month) & 0x0F) << 22) | (y << 26) |
            (uint32_t(r.winter ? 1 : 0) << 31);
}

void dtUnpack(uint32_t p, RtDateTime &r) {
    r = RtDateTime{};
    r.second = uint16_t(p & 0x3F);
    r.minute = uint16_t((p >> 6) & 0x3F);
    r.hour = uint16_t((p >> 12) & 0x1F);
    r.day = uint16_t((p >> 17) & 0x1F);
    r.month = uint16_t((p >> 22) & 0x0F);
    r.year = uint16_t(2000 + ((p >> 26) & 0x1F));
    r.winter = uint16_t(p >> 31);
}

uint8_t bcdToNum(uint8_t b) {
    return uint8_t((b >> 4) * 10 + (b & 0x0F));
}
uint8_t numToBcd(uint8_t v) {
    return uint8_t(((v / 10) << 4) | (v % 10));
}
uint16_t swap16(uint16_t v) {
    return uint16_t((v >> 8) | (v << 8));
}
void putLe16(uint8_t *p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void putLe32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
uint16_t getLe16(const uint8_t *p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t getLe32(const uint8_t *p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
uint16_t getBe16(const uint8_t *p) {
    return uint16_t((p[0] << 8) | p[1]);
}
uint32_t getBe32(const uint8_t *p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint32_t wordPairTo32(const uint16_t *w) {
    return (uint32_t(w[0]) << 16) | w[1];
}

} // namespace rt
