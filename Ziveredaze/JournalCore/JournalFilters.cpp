#include "JournalFilters.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace journalfilters {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

[[noreturn]] void notA(std::string_view what, std::string_view text) {
    throw ConversionError("\"" + std::string(text) + "\" не является " + std::string(what));
}

// Days from 1899-12-30 to the given civil date.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468 + 25569; // 1970-01-01 is day 25569
}

bool compare(int32_t kind, double v, double b, double e) {
    switch (kind) {
    case Equal: return v == b;
    case Greater: return v > b;
    case GreaterOrEqual: return v >= b;
    case Less: return v < b;
    case LessOrEqual: return v <= b;
    case InRange: return b <= v && v <= e;
    default: return false;
    }
}

// One UTF-8 sequence at i: its code point and length (a stray byte stands for itself).
char32_t decode(std::string_view s, size_t i, size_t &len) {
    const auto c = static_cast<unsigned char>(s[i]);
    auto cont = [&](size_t k) { return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80; };
    if (c < 0x80) {
        len = 1;
        return c;
    }
    if ((c & 0xE0) == 0xC0 && cont(1)) {
        len = 2;
        return (char32_t(c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
    }
    if ((c & 0xF0) == 0xE0 && cont(1) && cont(2)) {
        len = 3;
        return (char32_t(c & 0x0F) << 12) | (char32_t(static_cast<unsigned char>(s[i + 1]) & 0x3F) << 6) |
               (static_cast<unsigned char>(s[i + 2]) & 0x3F);
    }
    len = 1;
    return 0xFFFFFFFF;
}

void encode(char32_t cp, std::string &out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

bool tryReadInt(std::string_view text, int32_t &out) {
    std::string_view s = text;
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    bool neg = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        neg = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty())
        return false;
    int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        if (v > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (neg)
        v = -v;
    if (v > INT32_MAX || v < INT32_MIN)
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

int32_t readInt(std::string_view text) {
    int32_t v = 0;
    if (!tryReadInt(text, v))
        notA("целым числом", text);
    return v;
}

bool tryReadFloat(std::string_view text, double &out) {
    const std::string_view s = trimmed(text);
    if (s.empty())
        return false;
    std::string c;
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-')
        c += s[i++];
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        c += s[i++], ++digits;
    if (i < s.size() && s[i] == ',') {
        c += '.';
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            c += s[i++], ++digits;
    }
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        c += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            c += s[i++];
        size_t exp = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            c += s[i++], ++exp;
        if (exp == 0)
            return false;
    }
    if (i != s.size())
        return false;
    errno = 0;
    const double v = std::strtod(c.c_str(), nullptr);
    if (!std::isfinite(v))
        return false;
    out = v;
    return true;
}

double readFloat(std::string_view text) {
    double v = 0;
    if (!tryReadFloat(text, v))
        notA("числом", text);
    return v;
}

const platform::format::FormatSettings &journalFormat() {
    static const platform::format::FormatSettings fs = [] {
        platform::format::FormatSettings s; // the defaults hold the Russian names
        s.decimalSeparator = ',';
        s.dateSeparator = ".";
        s.timeSeparator = ":";
        s.shortDateFormat = "dd.mm.yyyy";
        s.shortTimeFormat = "hh:nn";
        s.longTimeFormat = "hh:nn:ss";
        return s;
    }();
    return fs;
}

bool tryReadDateTime(std::string_view text, double &out, int currentYear) {
    platform::format::DateTimeReading how;
    how.currentYear = currentYear;
    return platform::format::parseDateTime(text, journalFormat(), out, how);
}

double readDateTime(std::string_view text, int currentYear) {
    double v = 0;
    if (!tryReadDateTime(text, v, currentYear))
        notA("датой и временем", text);
    return v;
}

std::string upperCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t len = 1;
        char32_t cp = decode(text, i, len);
        if (cp == 0xFFFFFFFF) {
            out += text[i];
            i += 1;
            continue;
        }
        if (cp >= 'a' && cp <= 'z')
            cp -= 32;
        else if ((cp >= 0xE0 && cp <= 0xFE && cp != 0xF7))
            cp -= 32;
        else if (cp >= 0x430 && cp <= 0x44F)
            cp -= 32;
        else if (cp >= 0x450 && cp <= 0x45F)
            cp -= 80;
        encode(cp, out);
        i += len;
    }
    return out;
}

bool matchNumeric(std::string_view value, int32_t kind, std::string_view begin, std::string_view end, double now) {
    if (value.empty())
        return false;
    const int32_t v = readInt(value);
    const int32_t b = readInt(begin);
    const int32_t e = end.empty() ? 0 : readInt(end);
    if (kind == Today)
        return v == std::trunc(now);
    if (kind == Now)
        return v == now;
    return compare(kind, v, b, e);
}

bool matchFloat(std::string_view value, int32_t kind, std::string_view begin, std::string_view end, double now) {
    if (value.empty())
        return false;
    const float v = static_cast<float>(readFloat(value));
    const float b = static_cast<float>(readFloat(begin));
    const float e = end.empty() ? 0.0f : static_cast<float>(readFloat(end));
    if (kind == Today)
        return std::trunc(v) == std::trunc(now);
    if (kind == Now)
        return v == now;
    return compare(kind, v, b, e);
}

bool matchDate(std::string_view value, int32_t kind, std::string_view begin, std::string_view end, double now) {
    if (value.empty())
        return false;
    const double v = readDateTime(value);
    const double b = begin.empty() ? now : readDateTime(begin);
    const double e = end.empty() ? now : readDateTime(end);
    if (kind == Today)
        return std::trunc(v) == std::trunc(now);
    if (kind == Now)
        return v == now;
    return compare(kind, v, b, e);
}

bool matchText(std::string_view value, int32_t kind, std::string_view begin) {
    const std::string v = upperCase(value), b = upperCase(begin);
    const bool occurs = !b.empty() && v.find(b) != std::string::npos;
    if (kind == NotContains)
        return (!v.empty() && b.empty()) || !occurs;
    return (v.empty() && b.empty()) || occurs;
}

bool matchValue(int32_t dataType, std::string_view value, int32_t kind, std::string_view begin, std::string_view end,
                double now) {
    switch (dataType) {
    case 8: return matchNumeric(value, kind, begin, end, now);
    case 10: return matchFloat(value, kind, begin, end, now);
    case 12:
    case 13:
    case 35: return matchDate(value, kind, begin, end, now);
    case 37:
    case 38:
    case 100:
    case 102:
    case 130: return matchText(value, kind, begin);
    default: return false;
    }
}

double currentMoment() {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    localtime_r(&ts.tv_sec, &tm);
    const double day = static_cast<double>(daysFromCivil(tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1),
                                                         static_cast<unsigned>(tm.tm_mday)));
    const double ms = tm.tm_hour * 3600000.0 + tm.tm_min * 60000.0 + tm.tm_sec * 1000.0 + ts.tv_nsec / 1000000;
    return day + ms / 86400000.0;
}

} // namespace journalfilters
