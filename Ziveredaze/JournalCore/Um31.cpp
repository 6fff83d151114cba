#include "Um31.h"

#include <QDateTime>
#include <array>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

struct Tables {
    std::array<uint8_t, 256> lo{}, hi{};
    Tables() {
        for (int i = 0; i < 256; ++i) {
            uint16_t c = uint16_t(i);
            for (int b = 0; b < 8; ++b)
                c = (c & 1) ? uint16_t((c >> 1) ^ 0xA001) : uint16_t(c >> 1);
            lo[i] = uint8_t(c);
            hi[i] = uint8_t(c >> 8);
        }
    }
};
const Tables &tables() {
    static const Tables t;
    return t;
}

std::mutex logLock;
TLog unitLog;

std::string cutPassword(const TUm31Psw &p) {
    return p.size() > 8 ? p.substr(0, 8) : p;
}

void finish(std::string &text) {
    if (!text.empty())
        text += Um31ChecksumText(text) + "\n\n";
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    throw std::invalid_argument(std::string("'") + c + "' is not a valid hexadecimal digit");
}

int hexByte(const std::string &s, size_t at) {
    return hexDigit(s[at]) * 16 + hexDigit(s[at + 1]);
}

// True when a maximal run of decimal digits of the text, read as a number, equals the serial.
// Returns the end of that run in end.
bool serialRunMatches(const std::string &text, uint32_t serial, size_t &end) {
    size_t i = 0;
    while (i < text.size()) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        size_t j = i;
        uint64_t v = 0;
        bool big = false;
        while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
            v = v * 10 + uint64_t(text[j] - '0');
            if (v > 0xFFFFFFFFull)
                big = true, v = 0xFFFFFFFFull + 1;
            ++j;
        }
        if (!big && v == serial) {
            end = j;
            return true;
        }
        i = j;
    }
    return false;
}

// The serial block: its "<SNUM" text holds the serial number as a whole number.
int findSerialBlock(const std::vector<std::string> &blocks, uint32_t serial, std::string &serialText) {
    for (size_t k = 0; k < blocks.size(); ++k) {
        const std::string &b = blocks[k];
        const size_t p = b.find("<SNUM\n");
        if (p == std::string::npos || p < 2)
            continue;
        const size_t from = p + 6;
        size_t to = b.find("<\n", from);
        if (to == std::string::npos)
            to = b.size();
        const std::string text = b.substr(from, to - from);
        size_t end = 0;
        if (serialRunMatches(text, serial, end)) {
            serialText = text.substr(0, std::min(text.size(), end + 1));
            return int(k);
        }
    }
    return -1;
}

bool number(const std::string &s, size_t at, size_t n, int &v) {
    v = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
        v = v * 10 + (s[i] - '0');
    }
    return true;
}

bool parseDateTime(const std::string &header, TUm31Data &r) {
    const size_t p = header.find("<DT\n");
    if (p == std::string::npos)
        return false;
    const size_t s = p + 4;
    if (header.size() < s + 19)
        return false;
    int d, mo, y, h, mi, se;
    if (!number(header, s, 2, d) || !number(header, s + 3, 2, mo) || !number(header, s + 6, 4, y) ||
        !number(header, s + 11, 2, h) || !number(header, s + 14, 2, mi) || !number(header, s + 17, 2, se))
        return false;
    const QDate date(y, mo, d);
    const QTime time(h, mi, se);
    if (!date.isValid() || !time.isValid())
        return false;
    r.DateTime = platform::dateTimeFromQDateTime(QDateTime(date, time, Qt::UTC));
    r.DtFlag = header.size() > s + 20 ? header.substr(s + 20, 1) : std::string();
    return true;
}

std::string tagValue(const std::string &block, const std::string &tag, const std::string &alt) {
    size_t p = block.find(tag);
    size_t len = tag.size();
    if (p == std::string::npos) {
        p = block.find(alt);
        len = alt.size();
    }
    if (p == std::string::npos)
        return {};
    const size_t from = p + len;
    const size_t to = block.find("<\n", from);
    if (to == std::string::npos)
        return {};
    return block.substr(from, to - from);
}

void parseIdLine(const std::string &block, TUm31Data &r) {
    const size_t p = block.find("<ID\n");
    if (p == std::string::npos)
        return;
    size_t from = p + 4;
    size_t lineEnd = block.find("<\n", from);
    if (lineEnd == std::string::npos)
        lineEnd = block.size();
    std::string *fields[4] = {&r.Id1, &r.Id2, &r.Id3, &r.Id4};
    for (int i = 0; i < 4; ++i) {
        const size_t semi = block.find(';', from);
        if (semi == std::string::npos || semi > lineEnd)
            break;
        *fields[i] = block.substr(from, semi - from);
        from = semi + 1;
    }
}

void parseHeader(const std::string &header, TUm31Data &r) {
    if (header.empty() || header[0] != '<')
        return;
    const size_t e = header.find("<\n", 1);
    if (e == std::string::npos)
        return;
    r.HeaderName = header.substr(1, e - 1);
    const size_t v = e + 3;
    if (v > header.size())
        return;
    const size_t n = header.find('<', v);
    r.HeaderValue = header.substr(v, n == std::string::npos ? std::string::npos : n - v);
}

} // namespace

uint16_t Um31CrcUpdate(uint8_t byte, uint16_t reg) {
    const Tables &t = tables();
    const uint8_t index = uint8_t(byte ^ (reg >> 8));
    const uint8_t high = uint8_t(t.lo[index] ^ (reg & 0xFF));
    const uint8_t low = t.hi[index];
    return uint16_t(high << 8 | low);
}

uint16_t Um31Crc(const uint8_t *bytes, size_t length) {
    uint16_t reg = Um31CrcUpdate(0x00, 0xFFFF);
    for (size_t i = 0; i < length; ++i)
        reg = Um31CrcUpdate(bytes[i], reg);
    return reg;
}

std::string Um31ChecksumText(const std::string &text) {
    const uint16_t c = Um31Crc(reinterpret_cast<const uint8_t *>(text.data()), text.size());
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", unsigned(c));
    return buf;
}

void Um31Command(const TUm31Psw &password, int kind, std::string &text) {
    text.clear();
    if (kind == 0) {
        text = cutPassword(password) + ",READCURR";
    } else if (kind >= 1 && kind <= 12) {
        char m[4];
        std::snprintf(m, sizeof m, "%02d", kind);
        text = cutPassword(password) + ",READMONTH=" + m;
    }
    finish(text);
}

void Um31Synchro(const TUm31Psw &password, std::string &text, platform::TDateTime time) {
    const QDateTime t = time == 0 ? QDateTime::currentDateTime() : platform::qDateTimeFromDateTime(time);
    text = cutPassword(password) + ",SETDATETIME=" + t.toString("dd.MM.yy hh:mm:ss").toStdString();
    finish(text);
}

bool Um31Data(const std::string &answer, uint32_t serial, TUm31Data &record) {
    const size_t len = answer.size();
    if (len <= 6 || answer.compare(len - 2, 2, "\n\n") != 0)
        return false;
    const int given = hexByte(answer, len - 6) << 8 | hexByte(answer, len - 4);
    const bool crcOk = given == Um31Crc(reinterpret_cast<const uint8_t *>(answer.data()), len - 6);

    std::vector<std::string> parts;
    size_t p = answer.find("<ID\n");
    parts.push_back(p == std::string::npos ? std::string() : answer.substr(0, p));
    while (p != std::string::npos) {
        const size_t next = answer.find("<ID\n", p + 4);
        parts.push_back(answer.substr(p, next == std::string::npos ? std::string::npos : next - p));
        p = next;
    }
    std::string serialText;
    const int k = findSerialBlock(parts, serial, serialText);
    if (k < 0)
        return false;
    TUm31Data r;
    r.SerialText = serialText;
    if (!parseDateTime(parts[0], r))
        return false;
    r.Valid = crcOk ? 1 : 0;
    const std::string &block = parts[size_t(k)];
    for (int t = 0; t <= 4; ++t) {
        const std::string d = std::to_string(t) + "\n";
        r.APlus[t] = tagValue(block, "<A+" + d, "<MA+" + d);
        r.RPlus[t] = tagValue(block, "<R+" + d, "<MR+" + d);
        r.AMinus[t] = tagValue(block, "<A-" + d, "<MA-" + d);
        r.RMinus[t] = tagValue(block, "<R-" + d, "<MR-" + d);
    }
    parseIdLine(block, r);
    parseHeader(parts[0], r);
    record = std::move(r);
    return true;
}

void SetLog(TLog log) {
    std::lock_guard l(logLock);
    unitLog = std::move(log);
}
