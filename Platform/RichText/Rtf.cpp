#include "Rtf.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace platform::rtf {

namespace {

// Bytes 0x80 to 0xBF only; decodeByte computes the rest. 0xFFFD marks an unassigned byte.
const char16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C,
    0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A,
    0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9,
    0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};
// Bytes 0x80 to 0x9F only, because from 0xA0 on the byte value is the code point.
const char16_t kCp1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                  0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                  0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Surrogates have no UTF-8 form, so each becomes U+FFFD. Example: U+0416 gives 0xC0 | 0x10 and
// 0x80 | 0x16, the bytes D0 96.
void appendUtf8(std::string &out, char32_t c) {
    if (c >= 0xD800 && c <= 0xDFFF)
        c = 0xFFFD;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Decides what a group's bytes do: Text adds to paragraphs, the two tables fill fonts and colours,
// Skip and PnText drop them.
enum class Dest { Text, FontTable, ColorTable, Skip, PnText };

// Copied at "{" and popped at "}". Anything that must outlive its group, such as paragraph
// properties, has to stay out of it.
struct State {
    CharFormat format;
    Dest dest = Dest::Text;
    int ucSkip = 1;
    bool ignorable = false; // "\*" seen at the group's start
    bool firstWord = true;
};

// Counts the root state too, so 1023 nested groups get a state of their own.
constexpr int kMaxDepth = 1024;

// Good for one run() only, which moves the document out. It keeps a view, so the bytes must
// outlive it.
class Reader {
  public:
    explicit Reader(std::string_view in) : in_(in.substr(0, std::min(in.size(), kMaxRtfSize))) {}

    Document run() {
        // The root state lets st() work before the first brace and for input without braces.
        stack_.push_back(State{});
        while (pos_ < in_.size()) {
            const char c = in_[pos_++];
            if (c == '{') {
                if (stack_.size() < kMaxDepth) {
                    State s = stack_.back();
                    s.ignorable = false;
                    s.firstWord = true;
                    stack_.push_back(s);
                } else {
                    // Too deep to stack: the group shares the state of the deepest stacked one and
                    // is only counted, so that its closing brace can be matched.
                    ++overflow_;
                }
            } else if (c == '}') {
                // Counted groups are the innermost, so they close before any stacked one.
                if (overflow_ > 0) {
                    --overflow_;
                    continue;
                }
                // The root is never popped; a brace with no group to close ends the reading.
                if (stack_.size() > 1) {
                    // Must come before the pop, since it looks at the closing group's destination.
                    endGroup();
                    stack_.pop_back();
                } else {
                    break;
                }
            } else if (c == '\\') {
                control();
            } else if (c == '\r' || c == '\n') {
            } else {
                byteChar(static_cast<unsigned char>(c));
            }
        }
        finish();
        return std::move(doc_);
    }

  private:
    State &st() { return stack_.back(); }

    void endGroup() {
        if (st().dest == Dest::FontTable && haveFont_) {
            // a font entry without ";"
            trimName();
        }
    }

    // Callers check haveFont_ first, so the entry already exists and the lookup does not create
    // one.
    void trimName() {
        Font &f = doc_.fonts[currentFont_];
        while (!f.name.empty() && (f.name.back() == ' ' || f.name.back() == ';'))
            f.name.pop_back();
    }

    // Entered with pos_ just past the backslash; a backslash that is the last byte is dropped.
    void control() {
        if (pos_ >= in_.size())
            return;
        const char c = in_[pos_];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            symbol(c);
            return;
        }
        const size_t start = pos_;
        while (pos_ < in_.size() && pos_ - start < 32 && std::isalpha(static_cast<unsigned char>(in_[pos_])))
            ++pos_;
        const std::string_view word = in_.substr(start, pos_ - start);
        // Without this the letters after the 32nd would be read as text.
        while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_])))
            ++pos_; // an overlong word: the rest is dropped
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        if (pos_ < in_.size() && in_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        int digits = 0;
        while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
            // Digits after the tenth are consumed but not counted, so param cannot overflow before
            // the clamp fits it into an int.
            if (digits < 10)
                param = param * 10 + (in_[pos_] - '0');
            ++digits;
            ++pos_;
            hasParam = true;
        }
        if (negative)
            param = -param;
        param = std::clamp<long long>(param, -2147483647LL, 2147483647LL);
        // One space ends a control word and is not text; a second space is.
        if (pos_ < in_.size() && in_[pos_] == ' ')
            ++pos_;
        word_(word, hasParam, int(param));
        // Cleared only after word_, which tests it to recognise the word right behind "\*".
        st().firstWord = false;
    }

    void symbol(char c) {
        switch (c) {
        case '\'': {
            // Takes up to two hex digits, so "\'c6" is byte 198; with no digit nothing is added.
            int v = 0, n = 0;
            while (n < 2 && pos_ < in_.size() && std::isxdigit(static_cast<unsigned char>(in_[pos_]))) {
                const char h = in_[pos_++];
                v = v * 16 + (std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (std::tolower(h) - 'a' + 10));
                ++n;
            }
            if (n > 0)
                byteChar(static_cast<unsigned char>(v), true);
            break;
        }
        case '\\':
        case '{':
        case '}':
            byteChar(static_cast<unsigned char>(c));
            break;
        case '~':
            codePoint(0x00A0);
            break;
        case '_':
            codePoint(0x2011);
            break;
        case '*':
            st().ignorable = true;
            // Returns without clearing firstWord, so the next word still counts as the group's
            // first.
            return; // the destination's word follows
        case '\r':
        case '\n':
            endParagraph();
            break;
        case '\t':
            codePoint('\t');
            break;
        default:
            break; // "\-" and the other symbols carry no text
        }
        st().firstWord = false;
    }

    // Destination words are tested before the current destination, so they take effect even inside
    // a skipped group. The remaining words mean different things in a table and in text, hence the
    // order of the checks.
    void word_(std::string_view w, bool hasParam, int p) {
        State &s = st();
        // A toggle without a number is on: \b and \b1 set bold, \b0 clears it.
        auto on = [&] { return !hasParam || p != 0; };
        // Destinations.
        if (w == "fonttbl") {
            s.dest = Dest::FontTable;
            return;
        }
        if (w == "colortbl") {
            s.dest = Dest::ColorTable;
            return;
        }
        if (w == "pntext") {
            s.dest = Dest::PnText;
            // The flag sits in para_, so it survives the end of this group and lasts until \pard;
            // the literal bullet text is dropped.
            para_.bullet = true;
            return;
        }
        if (w == "pnlvlblt") {
            para_.bullet = true;
            return;
        }
        static const char *const skipped[] = {"stylesheet", "info",   "pict",      "object",   "header",  "footer",
                                              "footnote",   "fldinst", "themedata", "datastore", "latentstyles",
                                              "listtable",  "listoverridetable", "rsidtbl", "generator", "xmlnstbl",
                                              "headerl",    "headerr", "footerl",   "footerr",  "pn",      "bkmkstart",
                                              "bkmkend",    "filetbl", "revtbl",    "colorschememapping", "mmathPr"};
        for (const char *k : skipped)
            if (w == k) {
                if (w == "pn")
                    para_.bullet = true;
                s.dest = Dest::Skip;
                return;
            }
        if (s.dest == Dest::Skip || s.dest == Dest::PnText)
            return;
        if (s.dest == Dest::FontTable) {
            if (w == "f") {
                currentFont_ = p;
                // A repeated font number starts afresh, discarding the earlier name and character
                // set.
                doc_.fonts[p] = Font{};
                haveFont_ = true;
            } else if (w == "fcharset" && haveFont_) {
                doc_.fonts[currentFont_].charset = p;
            }
            return;
        }
        if (s.dest == Dest::ColorTable) {
            if (w == "red")
                color_.red = std::clamp(p, 0, 255);
            else if (w == "green")
                color_.green = std::clamp(p, 0, 255);
            else if (w == "blue")
                color_.blue = std::clamp(p, 0, 255);
            // Tells an explicit black, "\red0\green0\blue0;", from a bare ";", which is the
            // automatic colour.
            colorSet_ = true;
            return;
        }
        // Known destinations have returned by now, so they are honoured even behind "\*".
        if (s.ignorable && s.firstWord) {
            // "{\*\unknown ...}": a destination this reader does not know.
            s.dest = Dest::Skip;
            return;
        }
        // Character words change the group's copy and end with it; paragraph words change para_
        // and outlast the group.
        CharFormat &f = s.format;
        if (w == "par") endParagraph();
        else if (w == "pard") {
            // Resets the paragraph only; the character format is left for \plain.
            para_.alignment = AlignLeft;
            para_.firstTwips = para_.leftTwips = para_.rightTwips = 0;
            para_.bullet = false;
        }
        else if (w == "plain") { f = CharFormat{}; f.font = doc_.defaultFont; }
        else if (w == "f") f.font = p;
        else if (w == "fs") f.halfPoints = hasParam && p > 0 ? std::min(p, 3276) : 24;
        else if (w == "b") f.bold = on();
        else if (w == "i") f.italic = on();
        else if (w == "ul") f.underline = on();
        else if (w == "ulnone") f.underline = false;
        else if (w == "strike") f.strike = on();
        else if (w == "cf") f.color = std::max(0, p);
        else if (w == "ql") para_.alignment = AlignLeft;
        else if (w == "qr") para_.alignment = AlignRight;
        else if (w == "qc") para_.alignment = AlignCenter;
        else if (w == "qj") para_.alignment = AlignJustify;
        else if (w == "fi") para_.firstTwips = clampTwips(p);
        else if (w == "li") para_.leftTwips = clampTwips(p);
        else if (w == "ri") para_.rightTwips = clampTwips(p);
        else if (w == "uc") s.ucSkip = std::clamp(p, 0, 16);
        else if (w == "u") { codePoint(char32_t(p < 0 ? p + 65536 : p)); skip_ = s.ucSkip; }
        else if (w == "tab") codePoint('\t');
        else if (w == "line") codePoint(0x2028);
        else if (w == "emdash") codePoint(0x2014);
        else if (w == "endash") codePoint(0x2013);
        else if (w == "bullet") codePoint(0x2022);
        else if (w == "lquote") codePoint(0x2018);
        else if (w == "rquote") codePoint(0x2019);
        else if (w == "ldblquote") codePoint(0x201C);
        else if (w == "rdblquote") codePoint(0x201D);
        else if (w == "deff") { doc_.defaultFont = p; f.font = p; }
        else if (w == "ansicpg") doc_.codePage = p;
    }

    // 31680 twips are 22 inches, at 1440 to the inch.
    static int clampTwips(int v) { return std::clamp(v, -31680, 31680); }

    void byteChar(unsigned char b, bool escaped = false) {
        State &s = st();
        if (s.dest == Dest::Skip || s.dest == Dest::PnText)
            return;
        if (s.dest == Dest::FontTable) {
            if (!haveFont_)
                return;
            // Closes the entry: further bytes are ignored until the next \f.
            if (b == ';') {
                trimName();
                haveFont_ = false;
            } else {
                // Font names are decoded as windows-1252 whatever their character set, and kept to
                // 256 bytes of UTF-8.
                appendUtf8(doc_.fonts[currentFont_].name, decodeByte(b, 1252));
                if (doc_.fonts[currentFont_].name.size() > 256)
                    doc_.fonts[currentFont_].name.resize(256);
            }
            return;
        }
        if (s.dest == Dest::ColorTable) {
            if (b == ';') {
                Color c = color_;
                c.automatic = !colorSet_;
                // Colours past the limit are dropped, which leaves the indices of the kept ones
                // unchanged.
                if (doc_.colors.size() < 4096)
                    doc_.colors.push_back(c);
                color_ = Color{};
                colorSet_ = false;
            }
            return;
        }
        if (skip_ > 0) {
            --skip_;
            return;
        }
        if (b < 0x80 && !escaped) {
            codePoint(b);
            return;
        }
        // The run's font chooses the code page, and the document's serves when the font is not in
        // the table. Byte C6 is U+0416 under character set 204 but U+00C6 under 0.
        int cp = doc_.codePage;
        auto it = doc_.fonts.find(s.format.font);
        if (it != doc_.fonts.end())
            cp = codePageOfCharset(it->second.charset, doc_.codePage);
        codePoint(decodeByte(b, cp), false);
    }

    void codePoint(char32_t c, bool fromUnicode = true) {
        (void)fromUnicode;
        State &s = st();
        if (s.dest != Dest::Text)
            return;
        if (c == 0)
            return;
        // A run starts only when a character arrives in a different format, so format changes with
        // no text between them leave no empty runs.
        if (para_.runs.empty() || !(para_.runs.back().format == s.format))
            para_.runs.push_back(Run{{}, s.format});
        appendUtf8(para_.runs.back().text, c);
        if (++chars_ > kMaxRtfSize)
            pos_ = in_.size();
    }

    void endParagraph() {
        if (st().dest != Dest::Text)
            return;
        // Stores a copy and clears only the runs: alignment, indents and bullet carry over to the
        // next paragraph until \pard.
        doc_.paragraphs.push_back(para_);
        para_.runs.clear();
        ended_ = true;
    }

    void finish() {
        // Keeps text after the last \par, while a final \par adds no empty paragraph. Input
        // without any \par still yields one paragraph, possibly empty.
        if (!para_.runs.empty() || !ended_)
            doc_.paragraphs.push_back(para_);
    }

    std::string_view in_;
    size_t pos_ = 0;
    std::vector<State> stack_;
    int overflow_ = 0;
    Document doc_;
    Paragraph para_;
    // Meaningful only while haveFont_ is true.
    int currentFont_ = 0;
    bool haveFont_ = false;
    Color color_;
    bool colorSet_ = false;
    int skip_ = 0;
    bool ended_ = false;
    size_t chars_ = 0;
};

// Decodes UTF-8 and writes it as RTF text. A stray lead byte or a sequence cut off at the end
// becomes U+FFFD and advances one byte, so the loop always moves on.
void escapeText(std::string &out, const std::string &utf8) {
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp;
        int len;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c >> 5) == 6 && i + 1 < utf8.size()) { cp = ((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F); len = 2; }
        else if ((c >> 4) == 14 && i + 2 < utf8.size()) { cp = ((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F); len = 3; }
        else if ((c >> 3) == 30 && i + 3 < utf8.size()) { cp = ((c & 0x07) << 18) | ((utf8[i + 1] & 0x3F) << 12) | ((utf8[i + 2] & 0x3F) << 6) | (utf8[i + 3] & 0x3F); len = 4; }
        else { cp = 0xFFFD; len = 1; }
        i += size_t(len);
        // The space after \tab and \line ends the word; without it, following letters would join
        // it.
        if (cp == '\\' || cp == '{' || cp == '}') { out += '\\'; out += char(cp); }
        else if (cp == '\t') out += "\\tab ";
        else if (cp == 0x2028 || cp == '\n') out += "\\line ";
        else if (cp == '\r') {}
        else if (cp < 0x80) out += char(cp);
        else {
            // \uN with the windows-1251 byte as the fallback of readers without Unicode.
            int fallback = '?';
            for (int b = 0x80; b < 0x100; ++b)
                if (decodeByte(static_cast<unsigned char>(b), 1251) == cp) { fallback = b; break; }
            if (cp > 0xFFFF) cp = 0xFFFD; // one 16-bit \u per character
            const int v = cp > 32767 ? int(cp) - 65536 : int(cp);
            out += "\\u" + std::to_string(v);
            if (fallback == '?') out += '?';
            else { char hex[8]; std::snprintf(hex, sizeof hex, "\\'%02x", fallback); out += hex; }
        }
    }
}

} // namespace

std::string Paragraph::text() const {
    std::string t;
    for (const Run &r : runs)
        t += r.text;
    return t;
}

std::string Document::plainText() const {
    std::string t;
    for (size_t i = 0; i < paragraphs.size(); ++i)
        t += (i ? "\n" : "") + paragraphs[i].text();
    return t;
}

bool isRtf(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\t'))
        ++i;
    // Input that is empty, blank or too short gives a shorter piece here and compares unequal.
    return bytes.substr(i, 5) == "{\\rtf";
}

// Does not look for the RTF header; bytes without it go through the same parser.
Document read(std::string_view bytes) {
    return Reader(bytes).run();
}

char32_t decodeByte(unsigned char b, int codePage) {
    if (b < 0x80)
        return b;
    // From C0 on the alphabet is contiguous, so FF gives U+044F.
    if (codePage == 1251)
        return b >= 0xC0 ? char32_t(0x0410 + (b - 0xC0)) : char32_t(kCp1251High[b - 0x80]);
    if (codePage == 42) // symbol fonts: the private-use area, as the platform maps them
        return char32_t(0xF000 + b);
    // Any code page other than 1251 and 42 is decoded as windows-1252.
    if (b < 0xA0)
        return kCp1252High[b - 0x80];
    return b; // Latin-1
}

// Only the pages decodeByte distinguishes are worth returning, so other character sets, such as
// 161, follow a 1251 document and otherwise use 1252.
int codePageOfCharset(int charset, int documentCodePage) {
    switch (charset) {
    case 204: return 1251;
    case 0: return 1252;
    case 2: return 42;
    case 1: return documentCodePage;
    default: return documentCodePage == 1251 ? 1251 : 1252;
    }
}

std::string write(const Document &d) {
    std::string out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl";
    // A copy, so that a default can be added; the bullet code below needs at least one font.
    std::map<int, Font> fonts = d.fonts;
    if (fonts.empty())
        fonts[0] = Font{"MS Sans Serif", 204};
    for (const auto &[n, f] : fonts) {
        out += "{\\f" + std::to_string(n) + "\\fnil\\fcharset" + std::to_string(f.charset) + " ";
        escapeText(out, f.name);
        out += ";}";
    }
    out += "}\r\n";
    if (!d.colors.empty()) {
        out += "{\\colortbl ";
        for (const Color &c : d.colors) {
            // An automatic colour is written as a bare ";", which the reader turns back into an
            // automatic one.
            if (!c.automatic)
                out += "\\red" + std::to_string(c.red) + "\\green" + std::to_string(c.green) + "\\blue" + std::to_string(c.blue);
            out += ";";
        }
        out += "}\r\n";
    }
    out += "\\viewkind4\\uc1";
    for (const Paragraph &p : d.paragraphs) {
        // Clears what the previous paragraph set, so only values other than the defaults need
        // writing.
        out += "\\pard";
        static const char *const align[] = {"", "\\qr", "\\qc", "\\qj"};
        if (p.alignment > 0 && p.alignment < 4)
            out += align[p.alignment];
        if (p.bullet) {
            const int bulletFont = fonts.rbegin()->first; // any listed font; the bullet is \'B7 of windows-1251
            // The bullet is written twice: as literal text for readers without numbering support,
            // and as a \pn group. Either one sets the flag when read back.
            out += "{\\pntext\\f" + std::to_string(bulletFont) + "\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf" +
                   std::to_string(bulletFont) + "\\pnindent0{\\pntxtb\\'B7}}";
        }
        if (p.firstTwips)
            out += "\\fi" + std::to_string(p.firstTwips);
        if (p.leftTwips)
            out += "\\li" + std::to_string(p.leftTwips);
        if (p.rightTwips)
            out += "\\ri" + std::to_string(p.rightTwips);
        for (const Run &r : p.runs) {
            const CharFormat &f = r.format;
            // \plain clears the previous run's attributes, so only those switched on follow.
            out += "\\plain\\f" + std::to_string(f.font) + "\\fs" + std::to_string(f.halfPoints);
            if (f.bold) out += "\\b";
            if (f.italic) out += "\\i";
            if (f.underline) out += "\\ul";
            if (f.strike) out += "\\strike";
            if (f.color) out += "\\cf" + std::to_string(f.color);
            // Ends the last control word; otherwise "\fs24" before the text "5" would read as
            // \fs245.
            out += " ";
            escapeText(out, r.text);
        }
        // Written after the last paragraph too, from which reading back makes no extra one.
        out += "\\par\r\n";
    }
    out += "}\r\n";
    return out;
}

} // namespace platform::rtf
