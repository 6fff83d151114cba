#include "Cp1251Text.h"

#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <array>
#include <unordered_map>

namespace platform {
namespace {
// Unicode code points of bytes 0x80..0xFF; 0x98 has no character and maps to U+0098.
constexpr std::array<char16_t, 128> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

const std::unordered_map<char32_t, char> &reverseTable() {
    static const std::unordered_map<char32_t, char> table = [] {
        std::unordered_map<char32_t, char> t;
        for (size_t i = 0; i < kHigh.size(); ++i)
            t.emplace(kHigh[i], static_cast<char>(0x80 + i));
        return t;
    }();
    return table;
}

// Decodes one UTF-8 sequence at s[i]; returns false on a malformed one.
bool decodeUtf8(std::string_view s, size_t &i, char32_t &cp) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len;
    if (c < 0x80) {
        cp = c;
        len = 1;
    } else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        len = 2;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        len = 3;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07;
        len = 4;
    } else {
        return false;
    }
    if (i + len > s.size())
        return false;
    for (int k = 1; k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (cc & 0x3F);
    }
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    i += len;
    return true;
}
} // namespace

std::string fromCp1251(std::string_view bytes) {
    // Written through a pointer into room for the longest form (three bytes a character), then cut.
    std::string out;
    out.resize(bytes.size() * 3);
    char *o = out.data();
    for (char ch : bytes) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            *o++ = ch;
            continue;
        }
        const char32_t cp = kHigh[c - 0x80];
        if (cp < 0x800) {
            *o++ = static_cast<char>(0xC0 | (cp >> 6));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *o++ = static_cast<char>(0xE0 | (cp >> 12));
            *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

std::string toCp1251(std::string_view utf8) {
    // One byte out for each character in, never more than the bytes in.
    std::string out;
    out.resize(utf8.size());
    char *o = out.data();
    const auto *u = reinterpret_cast<const unsigned char *>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = u[i];
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
            ++i;
            continue;
        }
        // А..я (U+0410..U+044F, bytes 0xC0..0xFF) straight from their two-byte form
        if ((c == 0xD0 || c == 0xD1) && i + 1 < n && (u[i + 1] & 0xC0) == 0x80) {
            const char32_t cp = (char32_t(c & 0x1F) << 6) | (u[i + 1] & 0x3F);
            if (cp >= 0x410 && cp <= 0x44F) {
                *o++ = static_cast<char>(0xC0 + (cp - 0x410));
                i += 2;
                continue;
            }
        }
        char32_t cp;
        if (!decodeUtf8(utf8, i, cp)) {
            *o++ = '?';
            ++i;
            continue;
        }
        if (cp < 0x80) {
            *o++ = static_cast<char>(cp);
            continue;
        }
        if (cp >= 0x410 && cp <= 0x44F) {
            *o++ = static_cast<char>(0xC0 + (cp - 0x410));
            continue;
        }
        const auto &rev = reverseTable();
        auto it = rev.find(cp);
        *o++ = it == rev.end() ? '?' : it->second;
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}


bool isValidUtf8(std::string_view bytes) {
    size_t i = 0;
    char32_t cp;
    const auto *u = reinterpret_cast<const unsigned char *>(bytes.data());
    const size_t n = bytes.size();
    // One character from i on.
    auto step = [&] {
        const unsigned char c = u[i];
        if (c < 0x80) {
            ++i;
            return true;
        }
        // Two-byte sequences (Cyrillic) without the general decoder.
        if (c >= 0xC2 && c <= 0xDF && i + 1 < n && (u[i + 1] & 0xC0) == 0x80) {
            i += 2;
            return true;
        }
        return decodeUtf8(bytes, i, cp);
    };
#ifdef __SSE2__
    // Sixteen bytes at a time while they hold only ASCII and two-byte sequences: each continuation
    // byte must follow a lead byte (carry: the block before ended with one), and each lead byte
    // be followed by one. Any other byte has the block read character by character.
    const __m128i leadFirst = _mm_set1_epi8(static_cast<char>(0xC2)), leadRange = _mm_set1_epi8(0xDF - 0xC2),
                  contFirst = _mm_set1_epi8(static_cast<char>(0x80)), contRange = _mm_set1_epi8(0x3F);
    unsigned carry = 0;
    while (i + 16 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u + i));
        const unsigned high = unsigned(_mm_movemask_epi8(v));
        if (!high && !carry) {
            i += 16;
            continue;
        }
        const __m128i l = _mm_sub_epi8(v, leadFirst), k = _mm_sub_epi8(v, contFirst);
        const unsigned lead = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(l, leadRange), l)));
        const unsigned cont = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(k, contRange), k)));
        if ((high & ~(lead | cont)) == 0) {
            if (cont != (((lead << 1) | carry) & 0xFFFF))
                return false;
            carry = lead >> 15;
            i += 16;
            continue;
        }
        // A longer sequence or a wrong byte: this block character by character.
        i -= carry;
        carry = 0;
        const size_t past = i + 16;
        while (i < past && i < n)
            if (!step())
                return false;
    }
    i -= carry;
#endif
    while (i < n) {
        // Runs of plain ASCII eight bytes at a time.
        if (i + 8 <= n) {
            uint64_t w;
            std::memcpy(&w, u + i, 8);
            if ((w & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        if (!step())
            return false;
    }
    return true;
}

} // namespace platform
