/*
 * Converts between local wall-clock time and UTC in FILETIME ticks, with daylight time taken from
 * the zone's POSIX rule. CurrentTimeZone finds that rule through TZ or a tzdata file,
 * ZoneFromPosixRule turns it into biases and two transition rules, and the result is cached under
 * the TZ value. A conversion then takes the year of its input, turns both rules into moments of
 * that year and compares them with the input to choose the bias. The date arithmetic underneath
 * counts days from 1970 and shifts them to 1601, where FILETIME begins.
 */
#include "Time_vcl.h"

#include <QByteArray>
#include <QFile>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace {

constexpr int64_t kMinute = 600000000LL;
constexpr int64_t kDay = platform::kFileTimeTicksPerDay;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years run from March here, so that 29 February is the last day of a year and shifts no later
    // month. 1970-01-01 becomes year 1969, era 4, year of era 369, day 306; 4 * 146097 + 135080 -
    // 719468 gives 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int &y, unsigned &m, unsigned &d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

const int64_t kDays1601 = daysFromCivil(1601, 1, 1);

bool leap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

// FILETIME of a date and a time of day; false for an invalid date.
bool fileTimeOf(int year, int month, int day, const TSystemTime &time, int64_t &out) {
    // Hour is not limited here, because a rule may name one past 24 or below 0; the sum below
    // carries it into a neighbouring day. Hour 25 on 30 March gives 01:00 on 31 March. The month
    // is tested before daysInMonth uses it as an index.
    if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
        time.Minute > 59 || time.Second > 59 || time.Milliseconds > 999)
        return false;
    out = (daysFromCivil(year, unsigned(month), unsigned(day)) - kDays1601) * kDay +
          ((int64_t(time.Hour) * 60 + time.Minute) * 60 + time.Second) * 10000000LL + int64_t(time.Milliseconds) * 10000;
    return true;
}

int yearOf(int64_t ft) {
    int64_t days = ft / kDay;
    if (ft < 0 && ft % kDay != 0)
        --days;
    int y;
    unsigned m, d;
    civilFromDays(days + kDays1601, y, m, d);
    return y;
}

// D (start of daylight time) and S (its end) of year Y as wall-clock moments; false without
// daylight time or for a rule that gives no date.
bool transitions(const TTimeZoneInformation &zone, int year, int64_t &d, int64_t &s) {
    if (zone.StandardDate.Month == 0 || zone.DaylightDate.Month == 0)
        return false;
    auto moment = [year](const TSystemTime &rule, int64_t &out) {
        if (rule.Year != 0)
            return fileTimeOf(year, rule.Month, rule.Day, rule, out);
        platform::FILETIME ft;
        if (!TransitionToFileTime(rule, year, ft))
            return false;
        out = platform::toInt64(ft);
        return true;
    };
    return moment(zone.DaylightDate, d) && moment(zone.StandardDate, s);
}

// ---- POSIX rules

struct Cursor {
    // A reference, so the text must outlive the cursor. peek gives a zero character at the end,
    // which matches no digit, letter or sign, so the parsers need no length test of their own.
    const std::string &text;
    size_t pos = 0;
    bool end() const { return pos >= text.size(); }
    char peek() const { return end() ? '\0' : text[pos]; }
};

bool parseName(Cursor &c) {
    if (c.peek() == '<') {
        const size_t close = c.text.find('>', c.pos);
        if (close == std::string::npos)
            return false;
        c.pos = close + 1;
        return true;
    }
    const size_t start = c.pos;
    while (std::isalpha(static_cast<unsigned char>(c.peek())))
        ++c.pos;
    return c.pos - start >= 3;
}

bool parseNumber(Cursor &c, int &value) {
    if (!std::isdigit(static_cast<unsigned char>(c.peek())))
        return false;
    value = 0;
    while (std::isdigit(static_cast<unsigned char>(c.peek())))
        value = value * 10 + (c.text[c.pos++] - '0');
    return true;
}

// [+-]hh[:mm[:ss]] in seconds.
bool parseTime(Cursor &c, int &seconds) {
    int sign = 1;
    if (c.peek() == '+' || c.peek() == '-')
        sign = c.text[c.pos++] == '-' ? -1 : 1;
    int h = 0, m = 0, s = 0;
    if (!parseNumber(c, h))
        return false;
    if (c.peek() == ':') {
        ++c.pos;
        if (!parseNumber(c, m))
            return false;
        if (c.peek() == ':') {
            ++c.pos;
            if (!parseNumber(c, s))
                return false;
        }
    }
    seconds = sign * ((h * 60 + m) * 60 + s);
    return true;
}

void setTimeOfDay(TSystemTime &rule, int seconds) {
    // Both divisions round down, so that Minute and Second stay 0 to 59 and only Hour turns
    // negative. For -5400 seconds, minutes is -90, Hour -2 and Minute 30, which adds up to -1:30.
    const int minutes = seconds >= 0 ? seconds / 60 : -((-seconds + 59) / 60);
    rule.Hour = minutes >= 0 ? minutes / 60 : -((-minutes + 59) / 60);
    rule.Minute = static_cast<uint16_t>(minutes - rule.Hour * 60);
    rule.Second = static_cast<uint16_t>(seconds - minutes * 60);
}

// Mm.w.d, Jn or n, then [/time].
bool parseRule(Cursor &c, TSystemTime &rule) {
    rule = {};
    if (c.peek() == 'M') {
        ++c.pos;
        int m = 0, w = 0, d = 0;
        if (!parseNumber(c, m) || c.peek() != '.')
            return false;
        ++c.pos;
        if (!parseNumber(c, w) || c.peek() != '.')
            return false;
        ++c.pos;
        if (!parseNumber(c, d) || m < 1 || m > 12 || w < 1 || w > 5 || d > 6)
            return false;
        rule.Month = uint16_t(m);
        rule.Day = uint16_t(w);
        rule.DayOfWeek = uint16_t(d);
    } else {
        // A day of the year: an absolute date of a year without 29 February.
        const bool julian = c.peek() == 'J';
        if (julian)
            ++c.pos;
        int n = 0;
        if (!parseNumber(c, n))
            return false;
        // The form without J counts from 0 and J from 1; both are brought to 1 to 365. J60 loses
        // 31 for January and 28 for February and ends as 1 March.
        if (!julian)
            ++n;
        if (n < 1 || n > 365)
            return false;
        int month = 1;
        while (n > daysInMonth(2001, month))
            n -= daysInMonth(2001, month++);
        rule.Year = 1;
        rule.Month = uint16_t(month);
        rule.Day = uint16_t(n);
    }
    int seconds = 2 * 3600;
    if (c.peek() == '/') {
        ++c.pos;
        if (!parseTime(c, seconds))
            return false;
    }
    setTimeOfDay(rule, seconds);
    return true;
}

} // namespace

// Works on a local z and writes zone only when the whole text has parsed, so a false result leaves
// the caller's value alone. Zone names such as Europe/Berlin fail at parseTime, which is how
// CurrentTimeZone tells them from rules.
bool ZoneFromPosixRule(const std::string &text, TTimeZoneInformation &zone) {
    Cursor c{text};
    TTimeZoneInformation z;
    int stdOffset = 0;
    if (!parseName(c) || !parseTime(c, stdOffset))
        return false;
    // POSIX offsets are positive west of Greenwich, the same sense as UTC = local + Bias: CET-1
    // gives -60.
    z.Bias = stdOffset / 60;
    if (c.end()) {
        zone = z; // no daylight time: equal transitions
        return true;
    }
    if (!parseName(c))
        return false;
    // Daylight time is one hour ahead unless the text gives its own offset. DaylightBias is
    // relative to standard time, so EST5EDT yields Bias 300 and DaylightBias -60.
    int dstOffset = stdOffset - 3600;
    if (!c.end() && c.peek() != ',' && !parseTime(c, dstOffset))
        return false;
    z.DaylightBias = (dstOffset - stdOffset) / 60;
    std::string rules = c.end() ? std::string(",M3.2.0,M11.1.0") : text.substr(c.pos);
    Cursor r{rules};
    if (r.peek() != ',')
        return false;
    ++r.pos;
    if (!parseRule(r, z.DaylightDate) || r.peek() != ',')
        return false;
    ++r.pos;
    if (!parseRule(r, z.StandardDate) || !r.end())
        return false;
    zone = z;
    return true;
}

std::string PosixRuleOfZoneFile(const std::string &path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray data = file.readAll();
    if (!data.startsWith("TZif") || data.size() < 5 || data[4] < '2')
        return {};
    // The rule stands between the last two newlines, so the closing one is removed before
    // searching for the other.
    if (data.endsWith('\n'))
        data.chop(1);
    const qsizetype nl = data.lastIndexOf('\n');
    if (nl < 0)
        return {};
    return data.mid(nl + 1).toStdString();
}

TTimeZoneInformation CurrentTimeZone() {
    static std::mutex mutex;
    static std::string cachedKey;
    static bool cached = false;
    static TTimeZoneInformation cachedZone;
    const char *tz = std::getenv("TZ");
    // The '=' keeps an empty TZ apart from an unset one. While the key stays the same the cached
    // zone is returned, so a changed /etc/localtime is not seen until then.
    const std::string key = tz ? std::string("=") + tz : std::string();
    std::lock_guard lock(mutex);
    if (cached && key == cachedKey)
        return cachedZone;
    TTimeZoneInformation zone;
    std::string value = tz ? tz : "";
    if (!value.empty() && value[0] == ':')
        value.erase(0, 1);
    // A value that is no rule is taken as a zone file: an absolute path as it stands, otherwise a
    // name below TZDIR or the system's zoneinfo folder. When that yields no rule either, zone
    // keeps its zero biases, which is UTC.
    if (value.empty() || !ZoneFromPosixRule(value, zone)) {
        std::string path = "/etc/localtime";
        if (!value.empty()) {
            const char *dir = std::getenv("TZDIR");
            path = value[0] == '/' ? value : std::string(dir && *dir ? dir : "/usr/share/zoneinfo") + "/" + value;
        }
        zone = {};
        const std::string rule = PosixRuleOfZoneFile(path);
        if (!rule.empty())
            ZoneFromPosixRule(rule, zone);
    }
    cachedKey = key;
    cachedZone = zone;
    cached = true;
    return zone;
}

bool TransitionToFileTime(const TSystemTime &rule, int year, platform::FILETIME &out) {
    if (rule.Month < 1 || rule.Month > 12 || rule.DayOfWeek > 6 || year < 1601 || year > 30827)
        return false;
    const int first = int((daysFromCivil(year, rule.Month, 1) % 7 + 7 + 4) % 7); // 1970-01-01 was a Thursday
    const int wanted = rule.DayOfWeek;
    // day starts at the first wanted weekday, and each pass moves a week on until n occurrences
    // are counted or the month is over; the step back then returns to the last one that fits. For
    // the fifth Sunday of March 2021 it runs 7, 14, 21, 28, 35, and 35 exceeds 31, so 28 remains.
    int day = wanted >= first ? 1 + (wanted - first) : 1 + 7 - (first - wanted);
    const int last = daysInMonth(year, rule.Month);
    int n = rule.Day;
    for (;;) {
        if (day > last)
            break;
        --n;
        day += 7;
        if (n == 0)
            break;
    }
    day -= 7;
    int64_t ft = 0;
    if (!fileTimeOf(year, rule.Month, day, rule, ft))
        return false;
    out = platform::toFileTime(ft);
    return true;
}

uint64_t FileTimeToInt64(const platform::FILETIME &time) {
    return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

bool LocalFileTimeToUTC(const platform::FILETIME &local, platform::FILETIME &utc, const TTimeZoneInformation &zone) {
    const int64_t t = platform::toInt64(local);
    int64_t d = 0, s = 0;
    bool daylight = false;
    // Where D comes after S, daylight time spans the new year, so both ends of the year count. S
    // is in daylight wall clock, so a time in the repeated hour is taken as its first pass, in
    // daylight time.
    if (transitions(zone, yearOf(t), d, s))
        daylight = (d < s && d < t && t < s) || (d > s && (t > d || t < s));
    utc = platform::toFileTime(t + int64_t(zone.Bias) * kMinute + (daylight ? int64_t(zone.DaylightBias) * kMinute : 0));
    return true;
}

bool UTCFileTimeToLocal(const platform::FILETIME &utc, platform::FILETIME &local, const TTimeZoneInformation &zone) {
    const int64_t u = platform::toInt64(utc);
    const int64_t s0 = u - int64_t(zone.Bias) * kMinute;
    int64_t d = 0, s = 0;
    bool daylight = false;
    if (transitions(zone, yearOf(u), d, s)) {
        // S is wall clock in daylight time while s0 is standard time, so S is moved over before
        // they are compared: 03:00 with a DaylightBias of -60 becomes 02:00.
        const int64_t s2 = s + int64_t(zone.DaylightBias) * kMinute;
        daylight = (d < s && d <= s0 && s0 < s2) || (d > s && (s0 >= d || s0 < s2));
    }
    local = platform::toFileTime(daylight ? s0 - int64_t(zone.DaylightBias) * kMinute : s0);
    return true;
}

bool LocalFileTimeToUTC(const platform::FILETIME &local, platform::FILETIME &utc) {
    return LocalFileTimeToUTC(local, utc, CurrentTimeZone());
}

bool UTCFileTimeToLocal(const platform::FILETIME &utc, platform::FILETIME &local) {
    return UTCFileTimeToLocal(utc, local, CurrentTimeZone());
}

platform::TDateTime UTCFileTimeToLocalDateTime(const platform::FILETIME &utc) {
    platform::FILETIME local;
    UTCFileTimeToLocal(utc, local);
    return platform::dateTimeFromFileTime(platform::toInt64(local));
}

void LocalDateTimeToUTCFileTime(platform::TDateTime local, platform::FILETIME &utc) {
    // -109205 is 1601-01-01 and 2958466 is 10000-01-01. NaN would slip through both comparisons,
    // hence the isfinite test.
    if (!std::isfinite(local) || local < -109205.0 || local > 2958466.0)
        return;
    const platform::FILETIME ft = platform::toFileTime(platform::fileTimeFromDateTime(local));
    LocalFileTimeToUTC(ft, utc);
}

int64_t LocalDateTimeToUTC(platform::TDateTime local) {
    platform::FILETIME utc;
    LocalDateTimeToUTCFileTime(local, utc);
    return platform::toInt64(utc);
}

platform::TDateTime UTCToLocalDateTime(int64_t utc) {
    return UTCFileTimeToLocalDateTime(platform::toFileTime(utc));
}
