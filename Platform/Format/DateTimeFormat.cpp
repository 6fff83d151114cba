/*
 * Turns a TDateTime into text by walking a mask from left to right. The value is first decoded
 * into calendar parts; formatInto then takes a run of equal letters as one token, and calls itself
 * for tokens that stand for another format of the settings. Output goes through one Writer, shared
 * by the nested calls, which holds the text to kMaxFormattedLength bytes and tells the loop when
 * to stop.
 */
#include "Format.h"

#include <cctype>

namespace platform::format {

namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The text 'what' must be given in lower case, since just the characters of s are lowered.
bool startsWithNoCase(std::string_view s, std::size_t pos, std::string_view what) {
    if (pos + what.size() > s.size())
        return false;
    for (std::size_t i = 0; i < what.size(); ++i)
        if (lower(s[pos + i]) != what[i])
            return false;
    return true;
}

class Writer {
  public:
    explicit Writer(std::string &out) : m_out(out) {}
    void put(std::string_view s) {
        // The inner minimum keeps the unsigned subtraction from wrapping when the string is
        // already longer than the limit.
        std::size_t room = kMaxFormattedLength - std::min(kMaxFormattedLength, m_out.size());
        if (s.size() <= room) {
            m_out.append(s);
            return;
        }
        // Cut on a character boundary.
        std::size_t n = room;
        // s[n] is the first byte left out; while it continues a UTF-8 character, the cut moves
        // left. With room for 3 bytes and two letters of 2 bytes, n goes from 3 to 2 and one whole
        // letter is kept.
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
            --n;
        m_out.append(s.substr(0, n));
        // A cut on a boundary can leave the text a few bytes short of the limit, so the size alone
        // would not stop a later, shorter piece from being appended after the gap.
        m_full = true;
    }
    // Digits are gathered from the lowest up, padded and then reversed. The width is a minimum: 7
    // with width 2 gives "07", 123 stays "123". A negative number is written as 0.
    void number(int v, int width) {
        char buf[16];
        int len = 0;
        unsigned u = v < 0 ? 0u : static_cast<unsigned>(v);
        do {
            buf[len++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u && len < 15);
        while (len < width && len < 15)
            buf[len++] = '0';
        std::string s(buf, buf + len);
        put(std::string(s.rbegin(), s.rend()));
    }
    bool full() const { return m_full || m_out.size() >= kMaxFormattedLength; }

  private:
    std::string &m_out;
    bool m_full = false;
};

// The whole mask is searched beforehand because the mark usually follows the hour it affects.
// Quoted text does not count.
bool hasAmPm(std::string_view mask) {
    char quote = 0;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        char c = mask[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        if (startsWithNoCase(mask, i, "am/pm") || startsWithNoCase(mask, i, "a/p") || startsWithNoCase(mask, i, "ampm"))
            return true;
    }
    return false;
}

void formatInto(Writer &w, std::string_view mask, const DateTimeParts &p, bool hasTime, const FormatSettings &fs,
                int depth) {
    // Settings whose formats refer to themselves, such as a short date format holding "c", would
    // otherwise recurse without end. Levels 0 to 2 write, deeper ones add nothing.
    if (depth > 2)
        return;
    // Decided for this mask alone: a nested time format follows its own mark, not that of the mask
    // around it.
    const bool twelve = hasAmPm(mask);
    char lastToken = 0;
    std::size_t i = 0;
    while (i < mask.size() && !w.full()) {
        char c = mask[i];
        if (c == '\'' || c == '"') {
            // A quote that is never closed takes the rest of the mask as literal text.
            std::size_t end = mask.find(c, i + 1);
            if (end == std::string_view::npos)
                end = mask.size();
            w.put(mask.substr(i + 1, end - i - 1));
            i = end < mask.size() ? end + 1 : end;
            continue;
        }
        char t = lower(c);
        if (!(t >= 'a' && t <= 'z')) {
            if (c == ':')
                w.put(fs.timeSeparator);
            else if (c == '/')
                w.put(fs.dateSeparator);
            else
                w.put(mask.substr(i, 1));
            ++i;
            continue;
        }
        std::size_t n = 1;
        while (i + n < mask.size() && lower(mask[i + n]) == t)
            ++n;
        // Separators and quoted text leave lastToken alone, so "hh:mm" reads as minutes. The token
        // is then remembered as 'n', so in "hh:mm mm" the second one is the month again.
        if (t == 'm' && (lastToken == 'h'))
            t = 'n';
        switch (t) {
        case 'd':
            if (n == 1 || n == 2)
                w.number(p.day, static_cast<int>(n));
            else if (n == 3)
                w.put(fs.shortDayNames[static_cast<std::size_t>(p.dayOfWeek - 1)]);
            else if (n == 4)
                w.put(fs.longDayNames[static_cast<std::size_t>(p.dayOfWeek - 1)]);
            else if (n == 5)
                formatInto(w, fs.shortDateFormat, p, hasTime, fs, depth + 1);
            else
                formatInto(w, fs.longDateFormat, p, hasTime, fs, depth + 1);
            break;
        case 'm':
            if (n <= 2)
                w.number(p.month, static_cast<int>(n));
            else if (n == 3)
                w.put(fs.shortMonthNames[static_cast<std::size_t>(p.month - 1)]);
            else
                w.put(fs.longMonthNames[static_cast<std::size_t>(p.month - 1)]);
            break;
        case 'y':
            if (n <= 2)
                w.number(p.year % 100, 2);
            else
                w.number(p.year, 4);
            break;
        case 'h': {
            int h = p.hour;
            if (twelve) {
                // Hour 0 becomes 12 and hour 13 becomes 1.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            w.number(h, n >= 2 ? 2 : 1);
            break;
        }
        case 'n':
            w.number(p.minute, n >= 2 ? 2 : 1);
            break;
        case 's':
            w.number(p.second, n >= 2 ? 2 : 1);
            break;
        case 'z':
            w.number(p.millisecond, n >= 3 ? 3 : 1);
            break;
        case 't':
            formatInto(w, n >= 2 ? fs.longTimeFormat : fs.shortTimeFormat, p, hasTime, fs, depth + 1);
            break;
        case 'c':
            formatInto(w, fs.shortDateFormat, p, hasTime, fs, depth + 1);
            // A value at exactly midnight shows as a bare date.
            if (hasTime) {
                w.put(" ");
                formatInto(w, fs.longTimeFormat, p, hasTime, fs, depth + 1);
            }
            break;
        case 'a':
            // The run length n covers just the letters 'a', so it is replaced by the length of the
            // mark to step over all of it. The first letter's case picks the case of the first two
            // marks; "ampm" takes the strings of the settings.
            if (startsWithNoCase(mask, i, "am/pm")) {
                bool upper = mask[i] == 'A';
                std::string s = p.hour < 12 ? "am" : "pm";
                if (upper)
                    s = p.hour < 12 ? "AM" : "PM";
                w.put(s);
                n = 5;
            } else if (startsWithNoCase(mask, i, "a/p")) {
                bool upper = mask[i] == 'A';
                w.put(p.hour < 12 ? (upper ? "A" : "a") : (upper ? "P" : "p"));
                n = 3;
            } else if (startsWithNoCase(mask, i, "ampm")) {
                w.put(p.hour < 12 ? fs.timeAmString : fs.timePmString);
                n = 4;
            } else {
                w.put(mask.substr(i, n));
            }
            break;
        default:
            w.put(mask.substr(i, n));
            break;
        }
        lastToken = t;
        i += n;
    }
}

} // namespace

std::string formatDateTime(std::string_view mask, double dateTime, const FormatSettings &settings) {
    DateTimeParts p;
    if (!decodeDateTime(dateTime, p))
        return {};
    std::string out;
    Writer w(out);
    // Taken from the decoded parts, hence after rounding to milliseconds: a tiny fraction that
    // rounds to zero counts as no time.
    bool hasTime = p.hour || p.minute || p.second || p.millisecond;
    formatInto(w, mask.empty() ? std::string_view("c") : mask, p, hasTime, settings, 0);
    return out;
}

} // namespace platform::format
