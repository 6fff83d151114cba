/*
 * Parses the text form of a component tree into Object, Property and Value structures and writes
 * such a tree back as text. Reader is a recursive descent parser over one position, p_: object
 * reads properties and child objects, value picks a parser from the first character, and a failure
 * throws Error with the line number. Writer walks the tree the same way and appends to one string.
 * Numbers keep their source spelling, while strings are held as UTF-8 and pass through UTF-16 in
 * both directions, because character codes in the text are UTF-16 units.
 */
#include "Platform/ComponentText/ComponentText.h"

#include <cctype>
#include <charconv>

namespace platform::componenttext {

namespace {

// Compares byte by byte; the unsigned char casts are required because tolower is undefined for
// negative char values.
bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Does no range check of its own; stringValue replaces lone surrogates before calling it. For
// example 0x416 becomes the bytes D0 96.
void appendUtf8(std::string &out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-8 into UTF-16 code units; a byte that is no valid sequence stands for itself (Latin-1).
std::u16string utf16Of(std::string_view s) {
    std::u16string out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = c;
        size_t n = 1;
        // The lead byte fixes the length and gives the top bits. Starting at C2 excludes overlong
        // two-byte forms, so the later check handles lengths 3 and 4.
        if (c >= 0xC2 && c <= 0xDF)
            n = 2, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF)
            n = 3, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4)
            n = 4, cp = c & 0x07;
        // A single byte is valid just below 0x80; a longer sequence must fit in the remaining
        // input before its bytes are read.
        bool ok = n == 1 ? c < 0x80 : i + n <= s.size();
        for (size_t k = 1; ok && k < n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (d & 0x3F);
        }
        // Rejects overlong forms, values above 0x10FFFF and encoded surrogates.
        if (ok && n > 1 && ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                            (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            // Only one byte is consumed, so decoding resumes at the very next byte and valid text
            // after a bad one is kept.
            out += static_cast<char16_t>(c);
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 leaves 0xF600, giving D83D and DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += n;
    }
    return out;
}

// Holds a view of the text, which must outlive the parse. Unless noted, p_ stands on the next
// unread character, and functions that look for a token skip white space first.
class Reader {
  public:
    Reader(std::string_view text, const Limits &limits) : s_(text), limits_(limits) {}

    // One object has to fill the whole text; white space around it is allowed.
    Object top() {
        skip();
        Object o = object(0);
        skip();
        if (p_ != s_.size())
            fail("текст после конца объекта");
        return o;
    }

  private:
    std::string_view s_;
    Limits limits_;
    size_t p_ = 0;

    // Finds the line by counting breaks before p_, so the position must still be near the fault
    // when this is called. It never returns, which lets callers go on without a result.
    [[noreturn]] void fail(const std::string &what) const {
        size_t line = 1;
        for (size_t i = 0; i < p_ && i < s_.size(); ++i)
            if (s_[i] == '\n')
                ++line;
        throw Error("Ошибка в тексте компонента, строка " + std::to_string(line) + ": " + what);
    }
    // Called on entry to objects, lists and collections, the constructs that recurse, so hostile
    // or damaged nesting ends in an Error and not in stack exhaustion. A maxDepth of 3 admits
    // depths 0, 1 and 2.
    void enter(int depth) const {
        if (depth >= limits_.maxDepth)
            fail("слишком глубокая вложенность");
    }
    bool atEnd() const { return p_ >= s_.size(); }
    // Gives '\0' at the end, so callers can compare characters without a bounds test.
    char peek() const { return atEnd() ? '\0' : s_[p_]; }
    void skip() {
        while (!atEnd() && (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\r' || s_[p_] == '\n'))
            ++p_;
    }
    static bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
    static bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
    // A name, possibly dotted.
    std::string ident() {
        skip();
        if (!identStart(peek()))
            fail("ожидается имя");
        size_t b = p_;
        for (;;) {
            while (!atEnd() && identChar(s_[p_]))
                ++p_;
            // A dot joins the name only if another name part follows: "Font.Name" is one
            // identifier, while the dot in "Font." is left unread.
            if (peek() == '.' && p_ + 1 < s_.size() && identStart(s_[p_ + 1])) {
                ++p_;
                continue;
            }
            break;
        }
        return std::string(s_.substr(b, p_ - b));
    }
    void expect(char c) {
        skip();
        if (peek() != c)
            fail(std::string("ожидается '") + c + "'");
        ++p_;
    }
    // "[n]" after a class name or "item".
    std::string bracketIndex() {
        skip();
        // The index is optional; an empty string means there was none. The number is kept as text,
        // so its spelling survives writing.
        if (peek() != '[')
            return {};
        ++p_;
        skip();
        size_t b = p_;
        if (peek() == '-' || peek() == '+')
            ++p_;
        while (!atEnd() && std::isdigit(static_cast<unsigned char>(s_[p_])))
            ++p_;
        if (p_ == b)
            fail("ожидается номер");
        std::string n(s_.substr(b, p_ - b));
        expect(']');
        return n;
    }
    // Tests for a whole word in any letter case: "end" matches "END" but not "endpoint". It moves
    // past white space but leaves the word itself unread, so callers advance by its length.
    bool keywordAhead(std::string_view word) {
        skip();
        // After skip p_ is at most the size, so the unsigned subtraction cannot wrap.
        if (s_.size() - p_ < word.size() || !iequals(s_.substr(p_, word.size()), word))
            return false;
        return p_ + word.size() == s_.size() || !identChar(s_[p_ + word.size()]);
    }

    Object object(int depth) {
        enter(depth);
        Object o;
        std::string kw = ident();
        if (iequals(kw, "object"))
            o.kind = Object::Kind::Object;
        else if (iequals(kw, "inherited"))
            o.kind = Object::Kind::Inherited;
        else if (iequals(kw, "inline"))
            o.kind = Object::Kind::Inline;
        else
            fail("ожидается object, inherited или inline");
        std::string first = ident();
        skip();
        // "object Panel1: TPanel" has a name and a class; in "object TPanel" the first identifier
        // is the class and the name stays empty.
        if (peek() == ':') {
            ++p_;
            o.name = first;
            o.className = ident();
        } else {
            o.className = first;
        }
        o.position = bracketIndex();
        for (;;) {
            skip();
            if (atEnd())
                fail("нет end");
            if (keywordAhead("end")) {
                p_ += 3;
                return o;
            }
            // A property may bear one of these words as its name. The word is read ahead and p_
            // put back: "=" after it means a property, anything else a child object.
            if (keywordAhead("object") || keywordAhead("inherited") || keywordAhead("inline")) {
                size_t save = p_;
                ident();
                skip();
                bool assignment = peek() == '=';
                p_ = save;
                if (!assignment) {
                    o.children.push_back(object(depth + 1));
                    continue;
                }
            }
            // Properties and children may be mixed in the input; they go to separate lists, so
            // their relative order is not kept.
            o.properties.push_back(property(depth));
        }
    }

    Property property(int depth) {
        Property pr;
        pr.name = ident();
        expect('=');
        pr.value = value(depth);
        return pr;
    }

    // The first character decides the kind, and the chosen parser starts on that character. Depth
    // is passed on just to the kinds that can nest.
    Value value(int depth) {
        skip();
        char c = peek();
        if (c == '\'' || c == '#')
            return stringValue();
        if (c == '-' || c == '+' || c == '$' || std::isdigit(static_cast<unsigned char>(c)))
            return number();
        if (c == '[')
            return setValue();
        if (c == '(')
            return listValue(depth);
        if (c == '<')
            return collection(depth);
        if (c == '{')
            return binary();
        if (identStart(c)) {
            Value v;
            v.kind = Value::Kind::Identifier;
            v.text = ident();
            return v;
        }
        fail("ожидается значение");
    }

    // Checks the syntax and stores the digits as written; conversion waits until toInt. "$0A" and
    // "10" therefore remain distinct texts.
    Value number() {
        size_t b = p_;
        Value v;
        v.kind = Value::Kind::Integer;
        if (peek() == '-' || peek() == '+')
            ++p_;
        if (peek() == '$') {
            ++p_;
            size_t d = p_;
            while (!atEnd() && std::isxdigit(static_cast<unsigned char>(s_[p_])))
                ++p_;
            if (p_ == d)
                fail("ожидаются шестнадцатеричные цифры");
        } else {
            size_t d = p_;
            while (!atEnd() && std::isdigit(static_cast<unsigned char>(s_[p_])))
                ++p_;
            if (p_ == d)
                fail("ожидается число");
            if (peek() == '.' && p_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_ + 1]))) {
                v.kind = Value::Kind::Float;
                ++p_;
                while (!atEnd() && std::isdigit(static_cast<unsigned char>(s_[p_])))
                    ++p_;
            }
            // The exponent is taken only when a digit follows, after an optional sign. In "12e"
            // the letter stays unread and the final check rejects it.
            if (peek() == 'e' || peek() == 'E') {
                size_t e = p_ + 1;
                if (e < s_.size() && (s_[e] == '-' || s_[e] == '+'))
                    ++e;
                if (e < s_.size() && std::isdigit(static_cast<unsigned char>(s_[e]))) {
                    v.kind = Value::Kind::Float;
                    p_ = e;
                    while (!atEnd() && std::isdigit(static_cast<unsigned char>(s_[p_])))
                        ++p_;
                }
            }
            char sfx = static_cast<char>(std::tolower(static_cast<unsigned char>(peek())));
            // A suffix letter makes the number a Float even without a fraction, as in "12c". It
            // must end the word, so "12cm" is refused.
            if ((sfx == 's' || sfx == 'c' || sfx == 'd') && (p_ + 1 >= s_.size() || !identChar(s_[p_ + 1]))) {
                v.kind = Value::Kind::Float;
                ++p_;
            }
        }
        // Stops a number from running into a name: "12abc" is an error, not 12 followed by an
        // identifier.
        if (!atEnd() && identChar(s_[p_]))
            fail("неверное число");
        v.text = std::string(s_.substr(b, p_ - b));
        return v;
    }

    // Collects all pieces as UTF-16 units first and converts to UTF-8 at the end, since the two
    // halves of a surrogate pair may come from separate pieces.
    Value stringValue() {
        std::u16string units;
        for (;;) {
            char c = peek();
            if (c == '\'') {
                ++p_;
                for (;;) {
                    if (atEnd())
                        fail("незакрытая строка");
                    char d = s_[p_];
                    if (d == '\'') {
                        // A doubled quote inside quotes stands for one quote: 'it''s' reads as
                        // it's.
                        if (p_ + 1 < s_.size() && s_[p_ + 1] == '\'') {
                            units += u'\'';
                            p_ += 2;
                            continue;
                        }
                        ++p_;
                        break;
                    }
                    // Control characters, line breaks among them, cannot stand inside quotes; they
                    // must be given as # codes.
                    if (static_cast<unsigned char>(d) < ' ')
                        fail("незакрытая строка");
                    size_t b = p_;
                    while (p_ < s_.size() && s_[p_] != '\'' && static_cast<unsigned char>(s_[p_]) >= ' ')
                        ++p_;
                    // The run is decoded as a whole, so a multi-byte UTF-8 character is never cut.
                    units += utf16Of(s_.substr(b, p_ - b));
                }
            } else if (c == '#') {
                ++p_;
                size_t b = p_;
                uint32_t n = 0;
                // At most six digits are read, which keeps n far from overflow; a seventh digit,
                // or a value above 65535, is an error.
                while (!atEnd() && std::isdigit(static_cast<unsigned char>(s_[p_])) && p_ - b < 6)
                    n = n * 10 + static_cast<uint32_t>(s_[p_++] - '0');
                if (p_ == b || n > 0xFFFF || (!atEnd() && std::isdigit(static_cast<unsigned char>(s_[p_]))))
                    fail("неверный код символа");
                units += static_cast<char16_t>(n);
            } else {
                break;
            }
            // Pieces join when they touch, or with "+" between them.
            if (peek() == '\'' || peek() == '#')
                continue;
            // In a list, 'a' 'b' are two elements. Without a "+" the string ends here, and the
            // white space is handed back to the caller.
            const size_t after = p_;
            skip();
            if (peek() != '+') {
                p_ = after;
                break;
            }
            ++p_;
            skip();
            if (peek() != '\'' && peek() != '#')
                fail("ожидается строка после +");
        }
        Value v;
        v.kind = Value::Kind::String;
        for (size_t i = 0; i < units.size(); ++i) {
            uint32_t u = units[i];
            if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
                // Joins a pair: #55357#56832, that is D83D and DE00, becomes U+1F600.
                u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                ++i;
            } else if (u >= 0xD800 && u <= 0xDFFF) {
                // A surrogate without its partner has no UTF-8 form and becomes the replacement
                // character.
                u = 0xFFFD;
            }
            appendUtf8(v.text, u);
        }
        return v;
    }

    Value setValue() {
        ++p_;
        Value v;
        v.kind = Value::Kind::Set;
        skip();
        if (peek() == ']') {
            ++p_;
            return v;
        }
        for (;;) {
            // A name is required after each comma, so "[a,]" fails while "[]" is an empty set.
            v.elements.push_back(ident());
            skip();
            if (peek() == ',') {
                ++p_;
                continue;
            }
            expect(']');
            return v;
        }
    }

    Value listValue(int depth) {
        enter(depth + 1);
        ++p_;
        Value v;
        v.kind = Value::Kind::List;
        for (;;) {
            skip();
            if (atEnd())
                fail("нет ')'");
            if (peek() == ')') {
                ++p_;
                return v;
            }
            // Elements are separated by white space alone and may be of any kind, including
            // further lists.
            v.list.push_back(value(depth + 1));
        }
    }

    Value collection(int depth) {
        enter(depth + 1);
        ++p_;
        Value v;
        v.kind = Value::Kind::Collection;
        for (;;) {
            skip();
            if (atEnd())
                fail("нет '>'");
            if (peek() == '>') {
                ++p_;
                return v;
            }
            if (!keywordAhead("item"))
                fail("ожидается item");
            p_ += 4;
            CollectionItem item;
            // Items have no name or class, just an optional index and properties; a child object
            // is not accepted here.
            item.index = bracketIndex();
            for (;;) {
                skip();
                if (atEnd())
                    fail("нет end");
                if (keywordAhead("end")) {
                    p_ += 3;
                    break;
                }
                // The depth grows by one inside a collection, so a list or collection in an item's
                // property is checked one level deeper.
                item.properties.push_back(property(depth + 1));
            }
            v.items.push_back(std::move(item));
        }
    }

    Value binary() {
        ++p_;
        Value v;
        v.kind = Value::Kind::Binary;
        // Holds the first digit of a pair until the second arrives; -1 means no digit is waiting.
        // White space may fall even inside a pair.
        int high = -1;
        for (;;) {
            if (atEnd())
                fail("нет '}'");
            char c = s_[p_++];
            if (c == '}')
                break;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
                continue;
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else
                fail("не шестнадцатеричная цифра в двоичных данных");
            if (high < 0) {
                high = d;
            } else {
                v.text += static_cast<char>(high * 16 + d);
                high = -1;
            }
        }
        // A digit still waiting at the closing brace means half a byte, which is an error.
        if (high >= 0)
            fail("нечётное число цифр в двоичных данных");
        return v;
    }
};

// Appends to out throughout. Level counts indentation steps of two spaces, and the given line
// break is used wherever a line ends.
class Writer {
  public:
    explicit Writer(std::string_view lineBreak) : nl_(lineBreak) {}
    std::string out;

    void object(const Object &o, int level) {
        indent(level);
        out += o.kind == Object::Kind::Inherited ? "inherited " : o.kind == Object::Kind::Inline ? "inline " : "object ";
        if (!o.name.empty())
            out += o.name + ": ";
        out += o.className;
        if (!o.position.empty())
            out += " [" + o.position + "]";
        out += nl_;
        // All properties precede the children, whatever order the source had.
        for (const Property &p : o.properties)
            property(p, level + 1);
        for (const Object &c : o.children)
            object(c, level + 1);
        indent(level);
        out += "end";
        out += nl_;
    }

  private:
    std::string nl_;

    void indent(int level) { out.append(static_cast<size_t>(level) * 2, ' '); }
    void newLine(int level) {
        out += nl_;
        indent(level);
    }
    // Writes the indent and the final line break; value itself ends without one, so nested values
    // can be closed on the same line.
    void property(const Property &p, int level) {
        indent(level);
        out += p.name + " = ";
        value(p.value, level);
        out += nl_;
    }
    void value(const Value &v, int level) {
        switch (v.kind) {
        case Value::Kind::Integer:
        case Value::Kind::Float:
        case Value::Kind::Identifier:
            // The stored text goes out unchanged, so a number read as "$00FF" is written as
            // "$00FF".
            out += v.text;
            break;
        case Value::Kind::String:
            string(v.text, level);
            break;
        case Value::Kind::Set:
            out += '[';
            for (size_t i = 0; i < v.elements.size(); ++i) {
                if (i)
                    out += ", ";
                out += v.elements[i];
            }
            out += ']';
            break;
        case Value::Kind::List:
            out += '(';
            for (const Value &item : v.list) {
                // Each element starts on a new line, and the closing bracket follows the last one
                // directly; an empty list is "()".
                newLine(level + 1);
                value(item, level + 1);
            }
            out += ')';
            break;
        case Value::Kind::Collection:
            out += '<';
            for (const CollectionItem &item : v.items) {
                newLine(level + 1);
                out += "item";
                if (!item.index.empty())
                    out += " [" + item.index + "]";
                out += nl_;
                for (const Property &p : item.properties)
                    property(p, level + 2);
                indent(level + 1);
                // No break follows, as the next item begins with its own and the last one is
                // closed by ">" on this line.
                out += "end";
            }
            out += '>';
            break;
        case Value::Kind::Binary: {
            static const char hex[] = "0123456789ABCDEF";
            out += '{';
            const size_t n = v.text.size();
            // From 32 bytes on, the data starts on its own line with 32 bytes per line: 40 bytes
            // give lines of 32 and 8. Shorter data stays beside the property name.
            const bool multiLine = n >= 32;
            for (size_t pos = 0; pos < n; pos += 32) {
                if (multiLine)
                    newLine(level + 1);
                for (size_t i = pos; i < n && i < pos + 32; ++i) {
                    unsigned char b = static_cast<unsigned char>(v.text[i]);
                    out += hex[b >> 4];
                    out += hex[b & 15];
                }
            }
            out += '}';
            break;
        }
        }
    }
    // Printable ASCII in quotes, every other character as #code (UTF-16), a break with " +"
    // after 64 characters; a long string starts on a line of its own.
    void string(const std::string &utf8, int level) {
        const std::u16string s = utf16Of(utf8);
        const size_t lineLength = 64;
        const size_t len = s.size();
        if (len == 0) {
            out += "''";
            return;
        }
        const int inner = level + 1;
        // A string of 65 units or more leaves the line of the property name; one of exactly 64
        // stays on it.
        if (len > lineLength)
            newLine(inner);
        // i is the next unit to write, k the unit at which the current output line began; i - k is
        // what the limit is measured against.
        size_t i = 0, k = 0;
        while (i < len) {
            bool lineBreak = false;
            // A quote is not doubled but written as a code: it's becomes 'it'#39's'. The reader
            // accepts both forms.
            if (s[i] >= u' ' && s[i] != u'\'' && s[i] <= 127) {
                out += '\'';
                do {
                    out += static_cast<char>(s[i]);
                    ++i;
                } while (i < len && s[i] >= u' ' && s[i] != u'\'' && s[i] <= 127 && i - k < lineLength);
                out += '\'';
            } else {
                out += '#';
                // Characters beyond U+FFFF come out as two codes, one for each surrogate, which
                // stringValue joins again.
                out += std::to_string(static_cast<unsigned>(s[i]));
                ++i;
            }
            if (i - k >= lineLength)
                lineBreak = true;
            // No "+" is written after the last unit, because the reader demands another piece
            // behind it. 70 letters give a line of 64, " +", and a line of 6.
            if (lineBreak && i < len) {
                out += " +";
                newLine(inner);
                k = i;
            }
        }
    }
};

} // namespace

Value Value::integer(int64_t v) {
    Value x;
    x.kind = Kind::Integer;
    x.text = std::to_string(v);
    return x;
}
Value Value::identifier(std::string name) {
    Value x;
    x.kind = Kind::Identifier;
    x.text = std::move(name);
    return x;
}
Value Value::string(std::string utf8) {
    Value x;
    x.kind = Kind::String;
    x.text = std::move(utf8);
    return x;
}
// The text field holds the raw bytes here, not hex digits; Writer makes the digits.
Value Value::binary(std::string bytes) {
    Value x;
    x.kind = Kind::Binary;
    x.text = std::move(bytes);
    return x;
}

// Accepts the spellings number produces for an Integer: "-$10" gives -16. Other kinds throw, a
// Float included.
int64_t Value::toInt() const {
    if (kind != Kind::Integer)
        throw Error("Значение не целое число");
    std::string_view t = text;
    bool neg = false;
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        neg = t[0] == '-';
        t.remove_prefix(1);
    }
    int base = 10;
    if (!t.empty() && t[0] == '$') {
        base = 16;
        t.remove_prefix(1);
    }
    uint64_t n = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), n, base);
    // The whole text must be consumed, so empty text, stray characters, a second sign and values
    // beyond 64 bits are errors.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size())
        throw Error("Неверное целое число: " + text);
    return neg ? -static_cast<int64_t>(n) : static_cast<int64_t>(n);
}

bool Value::operator==(const Value &o) const {
    // Compares spelling, not numeric value: "10" and "$0A" are unequal although toInt gives 10 for
    // both.
    return kind == o.kind && text == o.text && elements == o.elements && list == o.list && items == o.items;
}

// Ignores letter case and returns the first match. The reader does not refuse repeated names, so
// later duplicates are hidden from this lookup.
const Property *Object::find(std::string_view propertyName) const {
    for (const Property &p : properties)
        if (iequals(p.name, propertyName))
            return &p;
    return nullptr;
}
Property *Object::find(std::string_view propertyName) {
    for (Property &p : properties)
        if (iequals(p.name, propertyName))
            return &p;
    return nullptr;
}
// An existing property keeps its place and the spelling of its name; a new one goes to the end.
void Object::set(const std::string &propertyName, Value value) {
    if (Property *p = find(propertyName))
        p->value = std::move(value);
    else
        properties.push_back({propertyName, std::move(value)});
}

Object read(std::string_view text, const Limits &limits) {
    // Checked before parsing starts, so an oversized text costs no work.
    if (text.size() > limits.maxTextBytes)
        throw Error("Текст компонента больше " + std::to_string(limits.maxTextBytes / (1024 * 1024)) + " МБ");
    return Reader(text, limits).top();
}

// Writes the tree as given without checking names or number texts; a tree built by hand must hold
// valid ones for read to accept the result.
std::string write(const Object &object, std::string_view lineBreak) {
    Writer w(lineBreak);
    w.object(object, 0);
    return w.out;
}

} // namespace platform::componenttext
