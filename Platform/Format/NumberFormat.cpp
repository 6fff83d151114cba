/*
 * Writes numbers as text, through a mask or in the general form. For a mask, splitSections cuts it
 * up, analyse counts the placeholders of the chosen section, makeParts rounds the value to digit
 * strings that fit those counts, and render walks the section again to put the digits between its
 * literals. Both ways share toDecimal and roundDigits, so rounding is done on decimal digits and
 * not on the double. The sign is handled apart, as Decimal holds the absolute value.
 */
#include "Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace platform::format {

namespace {

// What one scan of a mask section found. The text is a view into the caller's mask, which must
// outlive it.
struct Section {
    std::string_view text;
    int intPlaceholders = 0;
    int intZeros = 0; // placeholders from the first '0' to the point
    int decZeros = 0; // decimals always shown
    int decMax = 0;   // decimals shown at most
    bool grouping = false;
    bool scientific = false;
    bool expAlwaysSign = false;
    int expDigits = 0;
    bool hasDigits = false;
};

constexpr int kMaxDecimals = 18;

// Gives one to three sections, so the first is there even for an empty mask. After two cuts a
// further ';' stays in the third section as a literal, as does a quoted one anywhere.
std::vector<std::string_view> splitSections(std::string_view mask) {
    std::vector<std::string_view> out;
    char quote = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        char c = mask[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';' && out.size() < 2) {
            out.push_back(mask.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(mask.substr(start));
    return out;
}

// Without a sign after it, the letter is an ordinary literal.
bool isExponentAt(std::string_view s, std::size_t i) {
    return (s[i] == 'e' || s[i] == 'E') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-');
}

Section analyse(std::string_view text) {
    Section s;
    s.text = text;
    bool afterPoint = false;
    bool seenZero = false;
    int decCount = 0;
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        // After the exponent the remaining characters are literals and count for nothing; quotes
        // are still followed above.
        if (s.scientific)
            continue;
        if (c == '0' || c == '#') {
            s.hasDigits = true;
            if (!afterPoint) {
                ++s.intPlaceholders;
                if (c == '0')
                    seenZero = true;
                // From the first '0' on, a '#' is obligatory as well: "#,##0" has 4 placeholders
                // and 1 zero, "0##" has 3 and 3.
                if (seenZero)
                    ++s.intZeros;
            } else {
                ++decCount;
                // The place of the last '0' counts, so a '#' before it is always shown too:
                // "0.#0#" gives decZeros 2 and decMax 3.
                if (c == '0')
                    s.decZeros = decCount;
            }
        } else if (c == '.') {
            afterPoint = true;
        } else if (c == ',') {
            if (!afterPoint)
                s.grouping = true;
        } else if (isExponentAt(text, i) && s.hasDigits) {
            s.scientific = true;
            s.expAlwaysSign = text[i + 1] == '+';
            std::size_t j = i + 2;
            // At most four zeros set the width of the exponent; render skips any surplus.
            while (j < text.size() && text[j] == '0' && s.expDigits < 4) {
                ++s.expDigits;
                ++j;
            }
        }
    }
    s.decMax = std::min(decCount, kMaxDecimals);
    // Holds decZeros to the cap as well, or the padding would ask for more decimals than were
    // rounded for.
    s.decZeros = std::min(s.decZeros, s.decMax);
    return s;
}

// Decimal digits of |v| (15 significant, rounded half away from zero at the given place).
struct Decimal {
    std::string digits; // without leading zeros; empty for zero
    int exponent = 0;   // value = 0.d1d2d3... x 10^exponent
};

// 123.45 is printed as 1.23450000000000e+02, which gives the digits "12345" and the exponent 3.
Decimal toDecimal(double v) {
    Decimal d;
    v = std::fabs(v);
    if (v == 0)
        return d;
    char buf[64];
    // to_chars: the same digits whatever the C library's locale.
    *std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::scientific, 14).ptr = '\0';
    // buf: d.dddddddddddddde[+-]xxx
    std::string digits;
    digits += buf[0];
    const char *p = buf + 2;
    while (*p && *p != 'e')
        digits += *p++;
    int e = 0;
    if (*p == 'e')
        e = std::atoi(p + 1);
    // Trailing zeros are dropped; the exponent keeps the magnitude, so 1200 is "12" with exponent
    // 4.
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    d.digits = digits;
    // One more than printed, because the point moves from behind the first digit to before it.
    d.exponent = e + 1;
    return d;
}

// Keeps 'keep' digits (may be <= 0), rounding half up; adjusts the exponent on carry.
void roundDigits(Decimal &d, int keep) {
    if (d.digits.empty())
        return;
    // The value is then less than a tenth of the last place kept and rounds to zero: 0.04 without
    // decimals has exponent -1, so keep is -1.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    if (static_cast<int>(d.digits.size()) <= keep)
        return;
    // keep may be 0 here: 0.6 without decimals has no digit to keep, its 6 rounds up and the carry
    // below makes it 1.
    bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        // A carry runs left through the nines. 9.96 to one decimal has digits "996" and keeps 2:
        // both nines turn to 0, a 1 goes in front and the exponent rises from 1 to 2, which is 10.
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') {
            d.digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[static_cast<std::size_t>(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

struct Parts {
    std::string intDigits;
    std::string fracDigits;
    std::string exponent; // with sign, empty when not scientific
    bool zero = true;
};

// Splits the rounded value into the strings that render places. The sign is lost here, and 'zero'
// tells whether anything was left after rounding.
Parts makeParts(double value, const Section &s) {
    Parts r;
    Decimal d = toDecimal(value);
    if (s.scientific) {
        // 12345 through "0.00E+00" has one integer digit and two decimals, so "123" is kept; the
        // exponent 5 less 1 gives 4, padded to "+04", for 1.23E+04 in the end.
        int intDigits = std::max(1, s.intZeros > 0 ? s.intZeros : s.intPlaceholders);
        roundDigits(d, intDigits + s.decMax);
        int exp = d.digits.empty() ? 0 : d.exponent - intDigits;
        std::string all = d.digits;
        // Rounding dropped trailing zeros, so they are put back for the two substr calls to find
        // their full length.
        all.resize(static_cast<std::size_t>(intDigits + s.decMax), '0');
        r.intDigits = all.substr(0, static_cast<std::size_t>(intDigits));
        r.fracDigits = all.substr(static_cast<std::size_t>(intDigits));
        r.zero = d.digits.empty();
        std::string e = std::to_string(std::abs(exp));
        while (static_cast<int>(e.size()) < s.expDigits)
            e.insert(e.begin(), '0');
        r.exponent = (exp < 0 ? "-" : (s.expAlwaysSign ? "+" : "")) + e;
    } else {
        // d.exponent is the number of integer digits, so this keeps those and decMax decimals:
        // 123.456 with two decimals keeps 5 digits.
        roundDigits(d, d.exponent + s.decMax);
        r.zero = d.digits.empty();
        if (!r.zero) {
            if (d.exponent > 0) {
                r.intDigits = d.digits.substr(0, std::min<std::size_t>(d.digits.size(), static_cast<std::size_t>(d.exponent)));
                // Restores zeros that the digit string does not hold: "12" with exponent 4 becomes
                // "1200".
                if (static_cast<int>(r.intDigits.size()) < d.exponent)
                    r.intDigits.append(static_cast<std::size_t>(d.exponent) - r.intDigits.size(), '0');
                if (static_cast<int>(d.digits.size()) > d.exponent)
                    r.fracDigits = d.digits.substr(static_cast<std::size_t>(d.exponent));
            } else {
                // A negative exponent counts the zeros after the point: 0.05 is "5" with exponent
                // -1, so the fraction is "05".
                r.fracDigits = std::string(static_cast<std::size_t>(-d.exponent), '0') + d.digits;
            }
        }
    }
    while (static_cast<int>(r.intDigits.size()) < s.intZeros)
        r.intDigits.insert(r.intDigits.begin(), '0');
    // Zeros in places marked '#' go, those within decZeros stay: 1.50 through "0.0#" keeps one
    // decimal.
    while (static_cast<int>(r.fracDigits.size()) > s.decZeros && !r.fracDigits.empty() && r.fracDigits.back() == '0')
        r.fracDigits.pop_back();
    while (static_cast<int>(r.fracDigits.size()) < s.decZeros)
        r.fracDigits.push_back('0');
    return r;
}

class Out {
  public:
    void put(std::string_view s) {
        if (m_s.size() + s.size() <= kMaxFormattedLength) {
            m_s.append(s);
            return;
        }
        // m_s never exceeds the limit, so this cannot wrap. The cut then moves left to a character
        // boundary.
        std::size_t n = kMaxFormattedLength - m_s.size();
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
            --n;
        m_s.append(s.substr(0, n));
    }
    void put(char c) { put(std::string_view(&c, 1)); }
    std::string take() { return std::move(m_s); }

  private:
    std::string m_s;
};

// Walks the section once more and replaces its placeholders. The parts must have been made for
// this same section, as the digit counts are tied to it.
std::string render(const Section &s, const Parts &p, bool minus, const FormatSettings &fs) {
    Out out;
    if (minus)
        out.put('-');
    const std::string_view text = s.text;
    const int total = static_cast<int>(p.intDigits.size());
    int placeholder = 0; // integer placeholders met so far
    int fracIndex = 0;
    bool afterPoint = false;
    bool expDone = false;
    auto putIntDigit = [&](int index) {
        out.put(p.intDigits[static_cast<std::size_t>(index)]);
        int fromRight = total - 1 - index;
        // A separator follows a digit that has a multiple of three digits to its right: in 1234567
        // after the 1 and after the 4.
        if (s.grouping && fromRight > 0 && fromRight % 3 == 0)
            out.put(fs.thousandSeparator);
    };
    char quote = 0;
    std::size_t litStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quote) {
            if (c == quote) {
                out.put(text.substr(litStart, i - litStart));
                quote = 0;
            }
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            litStart = i + 1;
            continue;
        }
        if (expDone) {
            out.put(c);
            continue;
        }
        if (c == '0' || c == '#') {
            if (!afterPoint) {
                // 12345 through "0" gives first = 4, so four digits come before the placeholder's
                // own. 42 through "#,##0" gives first = -2: two placeholders stay empty and the
                // last two take the 4 and the 2.
                int first = total - s.intPlaceholders; // digits beyond the placeholders go first
                if (placeholder == 0)
                    for (int k = 0; k < first; ++k)
                        putIntDigit(k);
                int index = first + placeholder;
                if (index >= 0 && index < total)
                    putIntDigit(index);
                ++placeholder;
            } else {
                if (fracIndex < static_cast<int>(p.fracDigits.size()))
                    out.put(p.fracDigits[static_cast<std::size_t>(fracIndex)]);
                ++fracIndex;
            }
        } else if (c == '.') {
            if (!afterPoint) {
                // A mask such as ".00" has no place for integer digits, so they are written just
                // before the point: 12.5 becomes 12.50.
                if (placeholder == 0 && s.intPlaceholders == 0)
                    for (int k = 0; k < total; ++k)
                        putIntDigit(k);
                afterPoint = true;
                // Without decimals the separator is left out: 3 through "0.##" is "3".
                if (!p.fracDigits.empty())
                    out.put(fs.decimalSeparator);
            }
        } else if (c == ',') {
            // grouping flag only
        } else if (s.scientific && isExponentAt(text, i)) {
            out.put(c);
            out.put(p.exponent);
            std::size_t j = i + 2;
            // The mask's zeros are stepped over, since p.exponent already holds the sign and the
            // padded digits. The index stops one short because the loop adds one.
            while (j < text.size() && text[j] == '0')
                ++j;
            i = j - 1;
            expDone = true;
        } else {
            out.put(c);
        }
    }
    // An unclosed quote makes the rest of the section literal.
    if (quote)
        out.put(text.substr(litStart));
    return out.take();
}

// The form for an empty mask: 1e15 has 16 integer digits, more than the precision of 15, and is
// written 1E+15.
std::string general(double value, const FormatSettings &fs) {
    GeneralForm form;
    form.minExponentDigits = 2;
    form.exponentPlus = true;
    form.style = GeneralForm::Style::Printf;
    return formatGeneral(value, form, fs);
}

} // namespace

std::string formatGeneral(double value, const GeneralForm &form, const FormatSettings &fs) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    const bool printf = form.style == GeneralForm::Style::Printf;
    const std::string sign = (printf ? std::signbit(value) : value < 0) ? "-" : "";
    if (value == 0)
        return sign + "0";
    const int precision = std::clamp(form.precision, 1, 15);
    Decimal d = toDecimal(value);
    roundDigits(d, precision);
    if (d.digits.empty())
        return sign + "0";
    // value = 0.d1d2... x 10^exponent: exponent integer digits.
    const bool small = printf ? d.exponent - 1 < -4 : std::fabs(value) < 0.00001 - 1e-20;
    // Judged after rounding, which can add an integer digit: 999.6 with precision 3 becomes 0.1 x
    // 10^4, so the exponent 4 exceeds 3 and the result is 1E3 in the default form.
    if (d.exponent <= precision && !small) {
        std::string ip, fp;
        if (d.exponent > 0) {
            ip = d.digits.substr(0, std::min<std::size_t>(d.digits.size(), static_cast<std::size_t>(d.exponent)));
            // Fills integer places whose zeros were stripped from the digits.
            ip.append(static_cast<std::size_t>(d.exponent) - ip.size(), '0');
            if (static_cast<int>(d.digits.size()) > d.exponent)
                fp = d.digits.substr(static_cast<std::size_t>(d.exponent));
        } else {
            ip = "0";
            fp = std::string(static_cast<std::size_t>(-d.exponent), '0') + d.digits;
        }
        return sign + (fp.empty() ? ip : ip + fs.decimalSeparator + fp);
    }
    std::string m(1, d.digits[0]);
    if (d.digits.size() > 1)
        m += fs.decimalSeparator + d.digits.substr(1);
    // The mantissa has one digit before the point, so the power is one less: 123456 with precision
    // 3 has exponent 6 and gives 1.23E5.
    const int e = d.exponent - 1;
    std::string es = std::to_string(std::abs(e));
    if (static_cast<int>(es.size()) < form.minExponentDigits)
        es.insert(es.begin(), static_cast<std::size_t>(form.minExponentDigits) - es.size(), '0');
    return sign + m + "E" + (e < 0 ? "-" : form.exponentPlus ? "+" : "") + es;
}

std::string formatGeneral(double value, int precision, int minExponentDigits, const FormatSettings &fs) {
    GeneralForm form;
    form.precision = precision;
    form.minExponentDigits = minExponentDigits;
    return formatGeneral(value, form, fs);
}

// Picks the section by the sign of the value, then again if rounding left zero. NaN and infinities
// are answered first, as they have no digits to place.
std::string formatFloat(std::string_view mask, double value, const FormatSettings &fs) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    if (mask.empty())
        return general(value, fs);
    std::vector<std::string_view> sections = splitSections(mask);
    Section pos = analyse(sections[0]);
    Section chosen = pos;
    bool minus = false;
    if (value < 0) {
        // A negative section brings its own sign: -5 through "0;(0)" is "(5)". If it is missing or
        // empty, the first section is used with a minus in front.
        if (sections.size() > 1 && !sections[1].empty())
            chosen = analyse(sections[1]);
        else
            minus = true;
    }
    Parts parts = makeParts(value, chosen);
    // Zero is judged after rounding, so -0.001 through "0.00" is "0.00" without a minus.
    if (parts.zero) {
        minus = false;
        if (sections.size() > 2 && !sections[2].empty()) {
            chosen = analyse(sections[2]);
            // The parts are made anew because the zeros to pad depend on the section.
            parts = makeParts(0.0, chosen);
        } else if (value < 0 && sections.size() > 1 && !sections[1].empty()) {
            // a negative value that rounds to zero shows as the positive zero
            chosen = pos;
            parts = makeParts(0.0, chosen);
        }
    }
    // A section of pure literals shows no number, so it gets no minus either.
    if (!chosen.hasDigits)
        return render(chosen, parts, false, fs);
    return render(chosen, parts, minus, fs);
}

} // namespace platform::format
