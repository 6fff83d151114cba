#pragma once
// Scanning XML text where it lies, for the readers that take their records straight from a file
// in the form the system writes and leave anything else to the document parser. The text ends
// with a NUL (at `end`): every scan stops there.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace xmlscan {

enum : uint8_t { kNameStart = 1, kNameChar = 2, kBlank = 4, kValueStop = 8 };

struct Classes {
    uint8_t of[256] = {};
    Classes() {
        for (int c = 0; c < 26; ++c)
            of['a' + c] = of['A' + c] = kNameStart | kNameChar;
        of[int('_')] = of[int(':')] = kNameStart | kNameChar;
        for (int c = '0'; c <= '9'; ++c)
            of[c] = kNameChar;
        of[int('-')] = of[int('.')] = kNameChar;
        for (int c : {' ', '\t', '\r', '\n'})
            of[c] = kBlank;
        for (char c : {'\0', '<', '&', '\t', '\r', '\n', '"', '\''})
            of[static_cast<unsigned char>(c)] |= kValueStop;
    }
};
inline const Classes kClasses;

inline bool is(char c, uint8_t k) { return kClasses.of[static_cast<unsigned char>(c)] & k; }

inline const char *skipBlanks(const char *s) {
    while (is(*s, kBlank))
        ++s;
    return s;
}

// A name of ASCII letters, digits and "_:.-" (not starting with a digit, '-' or '.').
inline bool name(const char *&s, std::string_view &n) {
    if (!is(*s, kNameStart))
        return false;
    const char *b = s;
    while (is(*s, kNameChar))
        ++s;
    n = {b, size_t(s - b)};
    return true;
}

inline bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// A name of at most eight characters as one little-endian word.
constexpr uint64_t nameWord(std::string_view n) {
    uint64_t w = 0;
    for (size_t i = 0; i < n.size() && i < 8; ++i)
        w |= uint64_t(static_cast<unsigned char>(n[i])) << (8 * i);
    return w;
}

// The name at s when it is n, whose word is given (the name ends there; s is stepped over it).
inline bool nameIs(const char *&s, const char *end, std::string_view n, uint64_t word) {
    const size_t size = n.size();
    if (size <= 8 && end - s >= 8) {
        uint64_t a;
        std::memcpy(&a, s, 8);
        const uint64_t mask = size == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * size)) - 1;
        if ((a ^ word) & mask)
            return false;
    } else {
        for (size_t i = 0; i < size; ++i)
            if (s[i] != n[i])
                return false;
    }
    if (is(s[size], kNameChar))
        return false;
    s += size;
    return true;
}

// The end tag's name at s when it is n, a name earlier in the same text.
inline bool endNameIs(const char *&s, const char *end, std::string_view n) {
    uint64_t word = 0;
    if (n.size() <= 8 && end - s >= 8)
        std::memcpy(&word, n.data(), 8); // n lies before s: its eight bytes are in the text
    return nameIs(s, end, n, word);
}

// An XML declaration of plain characters at s is stepped over; false when one starts there
// but is not that.
inline bool declaration(const char *&s, const char *end) {
    static constexpr std::string_view kStart = "<?xml ";
    if (std::string_view(s, std::min<size_t>(size_t(end - s), kStart.size())) != kStart)
        return true;
    for (const char *p = s + kStart.size(); p + 1 < end; ++p) {
        if (p[0] == '?' && p[1] == '>') {
            s = p + 2;
            return true;
        }
        if (!is(*p, kNameChar | kBlank) && *p != '=' && *p != '"' && *p != '\'')
            return false;
    }
    return false;
}

// The first character from s on where an attribute value may end or need decoding.
inline const char *valueStop(const char *s, const char *end) {
#ifdef __SSE2__
    const __m128i lt = _mm_set1_epi8('<'), amp = _mm_set1_epi8('&'), quote = _mm_set1_epi8('"'),
                  apos = _mm_set1_epi8('\''), low = _mm_set1_epi8(13);
    while (end - s >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        // Every byte up to 13 is taken (NUL, tab, line feed, carriage return among them).
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, amp)),
                                   _mm_cmpeq_epi8(_mm_min_epu8(v, low), v));
        hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, apos)));
        const int bits = _mm_movemask_epi8(hit);
        if (!bits) {
            s += 16;
            continue;
        }
        s += __builtin_ctz(static_cast<unsigned>(bits));
        if (is(*s, kValueStop))
            return s;
        ++s;
    }
#endif
    while (!is(*s, kValueStop))
        ++s;
    return s;
}

// The closing '"' of a value that starts at s, or null when a '<' or the text's end comes first;
// plain is cleared when a character that needs decoding (an entity, a blank other than ' ') comes
// before it.
inline const char *quotedValueEnd(const char *s, const char *end, bool &plain) {
    for (;;) {
#ifdef __SSE2__
        const __m128i quote = _mm_set1_epi8('"'), lt = _mm_set1_epi8('<'), amp = _mm_set1_epi8('&'),
                      low = _mm_set1_epi8(13);
        while (end - s >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
            const unsigned q = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote)));
            // Every byte up to 13 is taken (NUL, tab, line feed, carriage return among them).
            const unsigned other = unsigned(_mm_movemask_epi8(_mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, amp)), _mm_cmpeq_epi8(_mm_min_epu8(v, low), v))));
            if (q && !(other & ((q & -q) - 1)))
                return s + __builtin_ctz(q);
            if (other) {
                s += __builtin_ctz(other);
                break;
            }
            s += 16;
        }
#endif
        s = valueStop(s, end);
        const char c = *s;
        if (c == '"')
            return s;
        if (c == 0 || c == '<')
            return nullptr;
        if (c != '\'')
            plain = false;
        ++s;
    }
}

// How many times c occurs in [s, end).
inline size_t countOf(const char *s, const char *end, char c) {
    size_t n = 0;
#ifdef __SSE2__
    const __m128i key = _mm_set1_epi8(c), zero = _mm_setzero_si128();
    while (end - s >= 16) {
        // Each byte lane counts up to 255 matches, then the lanes are summed.
        __m128i lanes = zero;
        for (int i = 0; i < 255 && end - s >= 16; ++i, s += 16)
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s)), key));
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        n += size_t(_mm_cvtsi128_si32(sums)) + size_t(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    for (; s < end; ++s)
        n += *s == c;
    return n;
}

// What follows an element's name or an attribute's value: the element's '>' or "/>" (stepped
// over; empty set for the latter), or blanks, the next attribute's name and '=' (stepped over up
// to the value's quote; the name in n).
enum class AttributeStep { End, Attribute, Bad };
inline AttributeStep nextAttribute(const char *&s, bool &empty, std::string_view &n) {
    const char *before = s;
    s = skipBlanks(s);
    if (*s == '/') {
        if (s[1] != '>')
            return AttributeStep::Bad;
        s += 2;
        empty = true;
        return AttributeStep::End;
    }
    if (*s == '>') {
        ++s;
        empty = false;
        return AttributeStep::End;
    }
    if (s == before || !name(s, n) || *s != '=')
        return AttributeStep::Bad;
    ++s;
    return AttributeStep::Attribute;
}

// The general case of skipAttributes.
inline bool skipSomeAttributes(const char *&s, const char *end, bool &empty) {
    for (;;) {
        std::string_view n;
        const AttributeStep step = nextAttribute(s, empty, n);
        if (step != AttributeStep::Attribute)
            return step == AttributeStep::End;
        const char quote = *s;
        if (quote != '"' && quote != '\'')
            return false;
        for (++s;; ++s) {
            s = valueStop(s, end);
            if (*s == quote)
                break;
            if (*s == 0 || *s == '<')
                return false;
        }
        ++s;
    }
}

// Steps over attributes up to the element's '>' or "/>" (empty set for the latter); false when
// they are not in plain form (blank-separated, quoted, no '<' in a value).
inline bool skipAttributes(const char *&s, const char *end, bool &empty) {
    if (*s == '>') {
        ++s;
        empty = false;
        return true;
    }
    return skipSomeAttributes(s, end, empty);
}

// Decodes the five predefined entities of [b, e) onto out; false when the text holds another
// reference or a carriage return (those are left to the document parser).
inline bool decodeSimple(const char *b, const char *e, std::string &out) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    out.clear();
    for (const char *s = b; s < e;) {
        if (*s == '\r')
            return false;
        if (*s != '&') {
            out += *s++;
            continue;
        }
        const std::string_view rest(s, size_t(e - s));
        bool known = false;
        for (const auto &[entity, c] : kEntities)
            if (rest.substr(0, entity.size()) == entity) {
                out += c;
                s += entity.size();
                known = true;
                break;
            }
        if (!known)
            return false;
    }
    return true;
}

} // namespace xmlscan
