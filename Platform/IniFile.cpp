/*
 * Parses INI text into a list of lines and serves reads and edits from that list, so comments,
 * blank lines and unrecognised lines survive a save. loadFromBytes decodes and classifies the
 * lines; findSection, sectionEnd and findKey then locate them by scanning, the readers convert the
 * stored value, and the writers rewrite or insert lines. Edits stay in memory until save turns the
 * list back into bytes. Lookups take the first match, so of repeated sections or keys the earlier
 * one counts. There is no locking, so threads sharing an object must guard it themselves.
 */
#include "IniFile.h"

#include "Cp1251.h"
#include "SafeFile.h"

#include <QString>
#include <charconv>

namespace platform {
namespace {
// Strips spaces and tabs only; loadFromBytes removes the carriage return itself. The result is a
// view into the caller's text and must not outlive it.
std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}
} // namespace

IniFile::IniFile(std::string path, Encoding encoding) : path_(std::move(path)), encoding_(encoding) {}

bool IniFile::equalNoCase(std::string_view a, std::string_view b) {
    // Pure ASCII texts are settled here without building QStrings. Different byte lengths rule out
    // a match only when both sides are ASCII, because the upper and lower case of some other
    // letters take different numbers of UTF-8 bytes.
    if (a.size() == b.size()) {
        bool ascii = true;
        for (size_t i = 0; i < a.size(); ++i) {
            unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
            if (x >= 0x80 || y >= 0x80) {
                ascii = false;
                break;
            }
            if (std::tolower(x) != std::tolower(y))
                return false;
        }
        if (ascii)
            return true;
    } else {
        bool ascii = true;
        for (char c : a)
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        for (char c : b)
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (ascii)
            return false;
    }
    return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
               .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())), Qt::CaseInsensitive) == 0;
}

std::optional<int64_t> IniFile::parseInteger(std::string_view text) {
    std::string_view t = trim(text);
    if (t.empty())
        return std::nullopt;
    bool neg = false;
    if (t[0] == '-' || t[0] == '+') {
        neg = t[0] == '-';
        t.remove_prefix(1);
    }
    int base = 10;
    // The sign is already cut, so "-$1F" gets base 16 here, yields 31 and returns -31. A bare "0x"
    // or "$" is too short to count as a prefix, stays decimal and is refused in the digit loop.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    } else if (t.size() > 1 && t[0] == '$') {
        base = 16;
        t.remove_prefix(1);
    }
    if (t.empty())
        return std::nullopt;
    uint64_t v = 0;
    for (char c : t) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        // Checks before multiplying, since unsigned arithmetic would wrap silently. With v =
        // 1844674407370955161 in base 10, digit 5 gives exactly UINT64_MAX and passes, while digit
        // 6 lowers the limit to 1844674407370955160 and is refused.
        if (v > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base))
            return std::nullopt;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    // Hexadecimal may fill all 64 bits and is taken as a bit pattern, so 0xFFFFFFFFFFFFFFFF
    // becomes -1. Decimal text has to fit the signed range.
    if (base == 10 && v > static_cast<uint64_t>(INT64_MAX))
        return std::nullopt;
    int64_t r = static_cast<int64_t>(v);
    return neg ? -r : r;
}

bool IniFile::load() {
    lines_.clear();
    auto data = readFile(path_);
    if (!data)
        return false;
    loadFromBytes(*data);
    return true;
}

void IniFile::loadFromBytes(std::string_view bytes) {
    lines_.clear();
    bom_ = false;
    // A byte order mark overrides the encoding chosen in the constructor. It is cut off so that it
    // does not hide a section header on the first line, and bom_ makes toBytes put it back.
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bom_ = true;
        encoding_ = Encoding::Utf8;
        bytes.remove_prefix(3);
    }
    std::string text = encoding_ == Encoding::Utf8 ? std::string(bytes) : fromCp1251(bytes);
    // One CRLF anywhere, or no line break at all, selects CRLF for the whole output. toBytes ends
    // each line with this choice, including a last line that had no break when read.
    eol_ = text.find("\r\n") != std::string::npos || text.find('\n') == std::string::npos ? "\r\n" : "\n";
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view raw(text.data() + pos, (nl == std::string::npos ? text.size() : nl) - pos);
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        Line line;
        line.text = std::string(raw);
        std::string_view t = trim(raw);
        // A "[" without a closing "]" stays Kind::Other: it is written back but starts no section,
        // so keys below it belong to the previous one.
        if (!t.empty() && t[0] == '[') {
            size_t close = t.find(']');
            if (close != std::string_view::npos) {
                line.kind = Kind::Section;
                line.name = std::string(trim(t.substr(1, close - 1)));
            }
        } else if (!t.empty() && t[0] != ';' && t[0] != '#') {
            size_t eq = t.find('=');
            // The first "=" splits the line, so a=b=c is key a with value b=c. A line that begins
            // with "=" has no name and stays Kind::Other.
            if (eq != std::string_view::npos && eq > 0) {
                line.kind = Kind::Key;
                line.name = std::string(trim(t.substr(0, eq)));
                std::string_view v = trim(t.substr(eq + 1));
                // One outer pair of quotes is cut after trimming, which lets a quoted value keep
                // its leading and trailing spaces. The minimum of two characters stops a lone
                // quote from counting as both ends.
                if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
                    v = v.substr(1, v.size() - 2);
                line.value = std::string(v);
            }
        }
        lines_.push_back(std::move(line));
        if (nl == std::string::npos)
            break;
        pos = nl + 1;
    }
}

std::string IniFile::toBytes() const {
    std::string text;
    for (const Line &l : lines_) {
        text += l.text;
        text += eol_;
    }
    if (encoding_ == Encoding::Utf8)
        return bom_ ? "\xEF\xBB\xBF" + text : text;
    return toCp1251(text);
}

bool IniFile::save(std::string *error, const std::string &backupPath, int mode) const {
    ReplaceOptions opt;
    opt.backupPath = backupPath;
    opt.mode = mode;
    return replaceFile(path_, toBytes(), opt, error);
}

long IniFile::findSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Kind::Section && equalNoCase(lines_[i].name, section))
            return static_cast<long>(i);
    return -1;
}

size_t IniFile::sectionEnd(size_t header) const {
    // Starts one past the header, because the header is itself a section line and would end the
    // scan at once.
    size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != Kind::Section)
        ++i;
    return i;
}

long IniFile::findKey(std::string_view section, std::string_view key) const {
    long s = findSection(section);
    if (s < 0)
        return -1;
    size_t end = sectionEnd(static_cast<size_t>(s));
    for (size_t i = static_cast<size_t>(s) + 1; i < end; ++i)
        if (lines_[i].kind == Kind::Key && equalNoCase(lines_[i].name, key))
            return static_cast<long>(i);
    return -1;
}

bool IniFile::hasSection(std::string_view section) const { return findSection(section) >= 0; }
bool IniFile::hasKey(std::string_view section, std::string_view key) const { return findKey(section, key) >= 0; }

std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> out;
    for (const Line &l : lines_) {
        if (l.kind != Kind::Section)
            continue;
        // A repeated section is listed once, in the spelling of its first header; keys() treats
        // repeated keys the same way.
        bool seen = false;
        for (const auto &s : out)
            seen = seen || equalNoCase(s, l.name);
        if (!seen)
            out.push_back(l.name);
    }
    return out;
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
    std::vector<std::string> out;
    long s = findSection(section);
    // An unknown section and a section without keys both give an empty list; hasSection tells them
    // apart.
    if (s < 0)
        return out;
    size_t end = sectionEnd(static_cast<size_t>(s));
    for (size_t i = static_cast<size_t>(s) + 1; i < end; ++i) {
        if (lines_[i].kind != Kind::Key)
            continue;
        bool seen = false;
        for (const auto &k : out)
            seen = seen || equalNoCase(k, lines_[i].name);
        if (!seen)
            out.push_back(lines_[i].name);
    }
    return out;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    long k = findKey(section, key);
    if (k < 0)
        return std::nullopt;
    // A key with nothing after "=" yields an empty string, not nullopt, so readString returns that
    // empty string and not its default.
    return lines_[static_cast<size_t>(k)].value;
}

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view def) const {
    auto v = value(section, key);
    return v ? *v : std::string(def);
}

int64_t IniFile::readInteger(std::string_view section, std::string_view key, int64_t def) const {
    auto v = value(section, key);
    if (!v)
        return def;
    auto n = parseInteger(*v);
    return n ? *n : def;
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool def) const {
    auto v = value(section, key);
    if (!v)
        return def;
    // Numbers are tried first: 2 and -1 read as true, 0x0 as false.
    if (auto n = parseInteger(*v))
        return *n != 0;
    if (equalNoCase(*v, "true"))
        return true;
    if (equalNoCase(*v, "false"))
        return false;
    return def;
}

double IniFile::readFloat(std::string_view section, std::string_view key, double def) const {
    auto v = value(section, key);
    if (!v || v->empty())
        return def;
    // The decimal comma is accepted: 1,5 reads as 1.5. Text such as 1,234.5 turns into 1.234.5,
    // where parsing stops at the second dot and def is returned.
    std::string s = *v;
    for (char &c : s)
        if (c == ',')
            c = '.';
    // from_chars, unlike strtod, does not follow the numeric locale.
    const char *begin = s.data() + (s[0] == '+' ? 1 : 0), *end = s.data() + s.size();
    double d = 0;
    // from_chars takes no leading plus, which is why one is skipped above. Requiring stop to equal
    // end refuses trailing text such as 5mm.
    auto [stop, ec] = std::from_chars(begin, end, d);
    return ec == std::errc() && stop == end ? d : def;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view rawValue) {
    // A line break inside a value would become keys or sections of its own when read again.
    std::string cleaned(rawValue);
    for (char &c : cleaned)
        if (c == '\r' || c == '\n')
            c = ' ';
    const std::string_view value = cleaned;
    long k = findKey(section, key);
    if (k >= 0) {
        // The key keeps its spelling from the file, while the old spacing and quotes go. Both text
        // and value must change together, since toBytes writes text and the readers use value.
        Line &l = lines_[static_cast<size_t>(k)];
        l.text = l.name + "=" + std::string(value);
        l.value = std::string(value);
        return;
    }
    Line line;
    line.kind = Kind::Key;
    line.name = std::string(key);
    line.value = std::string(value);
    line.text = line.name + "=" + line.value;
    long s = findSection(section);
    if (s < 0) {
        // Sets a new section off with a blank line, unless the document is empty or already ends
        // with one.
        if (!lines_.empty() && !trim(lines_.back().text).empty())
            lines_.push_back(Line{});
        Line header;
        header.kind = Kind::Section;
        header.name = std::string(section);
        header.text = "[" + header.name + "]";
        lines_.push_back(std::move(header));
        lines_.push_back(std::move(line));
        return;
    }
    // After the section's last key, so blank lines before the next section stay in place.
    size_t end = sectionEnd(static_cast<size_t>(s));
    // With the header at 4, keys at 5 and 6 and a blank line at 7, the new key goes in at 7 and
    // pushes the blank line down. A section without keys gets it directly under the header.
    size_t at = static_cast<size_t>(s) + 1;
    for (size_t i = static_cast<size_t>(s) + 1; i < end; ++i)
        if (lines_[i].kind == Kind::Key)
            at = i + 1;
    lines_.insert(lines_.begin() + static_cast<long>(at), std::move(line));
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int64_t value) {
    writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
    writeString(section, key, value ? "1" : "0");
}

void IniFile::deleteKey(std::string_view section, std::string_view key) {
    long k;
    // Removing just the first of several duplicates would bring the next one into effect, so the
    // search repeats until none is found. It starts afresh each time because erasing shifts the
    // indexes.
    while ((k = findKey(section, key)) >= 0)
        lines_.erase(lines_.begin() + k);
}

void IniFile::eraseSection(std::string_view section) {
    long s;
    while ((s = findSection(section)) >= 0) {
        // The range runs up to the next header, so the section's comments and blank lines go with
        // it.
        size_t end = sectionEnd(static_cast<size_t>(s));
        lines_.erase(lines_.begin() + s, lines_.begin() + static_cast<long>(end));
    }
}

} // namespace platform
