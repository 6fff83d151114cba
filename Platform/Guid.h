/*
 * Holds a GUID as a 16-byte value and converts it to and from the braced text form and Qt's QUuid.
 * Text comes in through tryParse, which parse and fromString both use, and goes out through
 * toStdString, which toString wraps. The QUuid conversions copy field by field, so the numeric
 * values stay the same. Parsing and comparison are constexpr, so GUID constants can be built and
 * checked while compiling.
 */
#pragma once
// 16-byte GUIDs as the records and files keep them (Data1..Data4 in the little-endian layout),
// with the "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" text form.
#include <QString>
#include <QUuid>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

#pragma pack(push, 1)
// Packing and the size assertion after the struct hold it to 16 bytes without padding. A new data
// member or a wider field stops the build there instead of silently shifting the layout of stored
// records.
struct Guid {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {0, 0, 0, 0, 0, 0, 0, 0};

    constexpr bool isNull() const {
        if (Data1 || Data2 || Data3)
            return false;
        for (uint8_t b : Data4)
            if (b)
                return false;
        return true;
    }

    friend constexpr bool operator==(const Guid &a, const Guid &b) {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return false;
        return true;
    }
    friend constexpr bool operator!=(const Guid &a, const Guid &b) { return !(a == b); }

    // Reads the braced text form (either case). Nothing for any other text.
    static constexpr std::optional<Guid> tryParse(std::string_view s) {
        // The length test must come first: the indexed reads after it rely on all 38 characters
        // being there, which are two braces, four dashes and 32 hex digits.
        if (s.size() != 38 || s[0] != '{' || s[37] != '}' || s[9] != '-' || s[14] != '-' || s[19] != '-' ||
            s[24] != '-')
            return std::nullopt;
        uint64_t parts[11] = {};
        // Field start and length in hex digits: Data1, Data2, Data3, then the eight bytes of Data4.
        constexpr int start[11] = {1, 10, 15, 20, 22, 25, 27, 29, 31, 33, 35};
        constexpr int len[11] = {8, 4, 4, 2, 2, 2, 2, 2, 2, 2, 2};
        // Field 3 reads characters 20 and 21 and field 4 reads 22 and 23. The dash at 24 is
        // stepped over because field 5 starts at 25.
        for (int f = 0; f < 11; ++f) {
            uint64_t v = 0;
            for (int i = 0; i < len[f]; ++i) {
                char c = s[static_cast<size_t>(start[f] + i)];
                int d = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                               : -1;
                if (d < 0)
                    return std::nullopt;
                v = v * 16 + static_cast<uint64_t>(d);
            }
            parts[f] = v;
        }
        Guid g;
        g.Data1 = static_cast<uint32_t>(parts[0]);
        g.Data2 = static_cast<uint16_t>(parts[1]);
        g.Data3 = static_cast<uint16_t>(parts[2]);
        for (int i = 0; i < 8; ++i)
            g.Data4[i] = static_cast<uint8_t>(parts[3 + i]);
        return g;
    }

    // For GUIDs written in the code: a malformed text does not compile when used in a constant.
    static constexpr Guid parse(std::string_view s) {
        auto g = tryParse(s);
        // In a constant expression, reaching the throw is a compile error. At run time the same
        // call throws a const char pointer, so input text belongs in tryParse.
        if (!g)
            throw "malformed GUID text";
        return *g;
    }

    // Upper-case braced text form.
    std::string toStdString() const {
        static const char hex[] = "0123456789ABCDEF";
        std::string out = "{";
        // Writes exactly the given number of hex digits, highest first, so leading zeros are kept:
        // put(0x1A, 4) gives 001A.
        auto put = [&](uint64_t v, int digits) {
            for (int i = digits - 1; i >= 0; --i)
                out += hex[(v >> (i * 4)) & 0xF];
        };
        put(Data1, 8);
        out += '-';
        put(Data2, 4);
        out += '-';
        put(Data3, 4);
        out += '-';
        put(Data4[0], 2);
        put(Data4[1], 2);
        out += '-';
        for (int i = 2; i < 8; ++i)
            put(Data4[i], 2);
        out += '}';
        return out;
    }
    QString toString() const { return QString::fromLatin1(toStdString()); }

    // Surrounding white space is dropped first, since tryParse accepts exactly 38 characters.
    static std::optional<Guid> fromString(const QString &s) { return tryParse(s.trimmed().toStdString()); }

    QUuid toUuid() const {
        return QUuid(Data1, Data2, Data3, Data4[0], Data4[1], Data4[2], Data4[3], Data4[4], Data4[5], Data4[6],
                     Data4[7]);
    }
    static Guid fromUuid(const QUuid &u) {
        Guid g;
        g.Data1 = u.data1;
        g.Data2 = u.data2;
        g.Data3 = u.data3;
        for (int i = 0; i < 8; ++i)
            g.Data4[i] = u.data4[i];
        return g;
    }
    static Guid create() { return fromUuid(QUuid::createUuid()); }
};
#pragma pack(pop)
static_assert(sizeof(Guid) == 16);

} // namespace platform
