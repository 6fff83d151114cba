/*
 * Turns script source text into a list of tokens for one of four dialects, in a single pass from
 * left to right. The main loop skips blanks and comments, then reads one token, and the dialect
 * decides which comments, literals and operators are recognised. The reading methods share the
 * position, line number and line start, so code that steps over a line break must also update the
 * line count. Basic gets separate line-end tokens, while a flag on ordinary tokens tells whether a
 * line break came before them. The list closes with an end token, unless unreadable text throws a
 * failure carrying its line and column.
 */
#include "Lexer.h"

#include <cmath>
#include <limits>

namespace platform::script {

// Letters are Unicode letters, so Cyrillic names are read the same way as Latin ones.
bool isIdentStart(QChar c) { return c == u'_' || c.isLetter(); }
bool isIdentPart(QChar c) { return c == u'_' || c.isLetterOrNumber(); }

namespace {

// Order matters in these tables: next() takes the first entry that matches, so a longer operator
// must stand before its own prefix. With ":" ahead of ":=", the text "x := 1" would yield ":" and
// "=". The closing nullptr is the only bound of the search loop.
const char *const kPascalOps[] = {":=", "<=", ">=", "<>", "..", "+", "-", "*", "/", "=", "<", ">", "(", ")",
                                  "[",  "]",  ",",  ";",  ":",  ".", "@", "^", nullptr};
const char *const kBasicOps[] = {"<=", ">=", "<>", "=", "<", ">", "+", "-", "*", "/", "\\",
                                 "^",  "&",  "(",  ")", ",", ".", ":", "[", "]", nullptr};
// Serves both JScript and C++. ">>>=" must come before ">>>", and that before ">>", for the first
// match to be the longest.
const char *const kCOps[] = {">>>=", "===", "!==", ">>>", "<<=", ">>=", "==", "!=", "<=", ">=", "&&", "||",
                             "++",   "--",  "+=",  "-=",  "*=",  "/=",  "%=", "&=", "|=", "^=", "<<", ">>",
                             "::",   "!",   "~",   "?",   ":",   "+",   "-",  "*",  "/",  "%",  "&",  "|",
                             "^",    "=",   "<",   ">",   "(",   ")",   "[",  "]",  "{",  "}",  ",",  ";",
                             ".",    nullptr};

// Good for one run: pos_ only moves forward and is not reset. The source is held by reference and
// must outlive the scanner.
class Scanner {
  public:
    Scanner(const QString &s, Dialect d) : src_(s), d_(d) {}

    std::vector<Token> run() {
        std::vector<Token> out;
        bool nl = false;
        for (;;) {
            bool sawNewline = skipSpaceAndComments();
            nl = nl || sawNewline;
            if (d_ == Dialect::Basic && sawNewline) {
                // Blank lines and leading breaks add nothing, so the parser sees at most one
                // Newline in a row and none at the start.
                if (!out.empty() && out.back().kind != Tok::Newline) {
                    Token t;
                    t.kind = Tok::Newline;
                    // The position is that of the first break skipped, which is the end of the
                    // statement's own line, not of the blank lines after it.
                    t.line = nlLine_;
                    t.col = nlCol_;
                    out.push_back(t);
                }
            }
            if (pos_ >= src_.size()) {
                Token t;
                t.kind = Tok::End;
                t.line = line_;
                t.col = col();
                t.newlineBefore = true;
                out.push_back(t);
                return out;
            }
            Token t = next();
            // The first token counts as following a line break, just as a token at the start of a
            // line does.
            t.newlineBefore = nl || out.empty();
            nl = false;
            // "Rem" in any letter case starts a comment, but it reads as an identifier, so it is
            // dropped here rather than in skipSpaceAndComments(). The line break itself stays
            // unread, and the next round still emits the Newline.
            if (d_ == Dialect::Basic && t.kind == Tok::Ident && t.lower == u"rem") {
                while (pos_ < src_.size() && src_[pos_] != u'\n')
                    ++pos_;
                continue;
            }
            out.push_back(std::move(t));
        }
    }

  private:
    const QString &src_;
    Dialect d_;
    qsizetype pos_ = 0;
    int line_ = 1;
    // Index of the first character of the current line; col() measures from it.
    qsizetype lineStart_ = 0;
    int nlLine_ = 1, nlCol_ = 1;

    // Columns count from 1, and a tab counts as one character.
    int col() const { return static_cast<int>(pos_ - lineStart_) + 1; }
    // Past the end this yields a null character, so lookahead needs no bounds check of its own.
    QChar at(qsizetype i) const { return i < src_.size() ? src_[i] : QChar(); }

    [[noreturn]] void fail(const QString &msg, int line, int col) { throw CompileFailure{msg, line, col}; }

    // Must be called while pos_ still stands on the line break: with the break at index 5, the
    // next line starts at index 6, which becomes column 1.
    void newline() {
        ++line_;
        lineStart_ = pos_ + 1;
    }

    // Skips blanks and comments; true when a line break was passed (a statement end in Basic).
    bool skipSpaceAndComments() {
        bool sawNewline = false;
        while (pos_ < src_.size()) {
            QChar c = src_[pos_];
            if (c == u'\n') {
                if (!sawNewline) {
                    nlLine_ = line_;
                    nlCol_ = col();
                }
                sawNewline = true;
                newline();
                ++pos_;
            } else if (c.isSpace()) {
                // A carriage return is a blank here, so CR LF endings count as one line break.
                ++pos_;
            } else if (d_ == Dialect::Basic && c == u'_' && !isIdentPart(at(pos_ + 1)) &&
                       (pos_ == 0 || !isIdentPart(src_[pos_ - 1]))) {
                // line continuation: "_" then only blanks to the line end
                qsizetype p = pos_ + 1;
                while (p < src_.size() && src_[p] != u'\n' && src_[p].isSpace())
                    ++p;
                // pos_ stays on the underscore, which next() then reads as a one-character
                // identifier.
                if (p < src_.size() && src_[p] != u'\n')
                    return sawNewline; // a "_" inside a line: the caller reports it
                pos_ = p;
                if (pos_ < src_.size()) {
                    // The line is counted but sawNewline is left alone, so the statement goes on:
                    // "a = 1 + _" followed by "2" on the next line gives no Newline token between
                    // "+" and "2".
                    newline();
                    ++pos_;
                }
            } else if (d_ == Dialect::Basic && c == u'\'') {
                // Stops before the line break, so the next round of the loop sees it and reports
                // the statement end.
                while (pos_ < src_.size() && src_[pos_] != u'\n')
                    ++pos_;
            } else if (d_ != Dialect::Basic && c == u'/' && at(pos_ + 1) == u'/') {
                while (pos_ < src_.size() && src_[pos_] != u'\n')
                    ++pos_;
            } else if (d_ == Dialect::Pascal && c == u'{') {
                // The opening position is kept because an unclosed comment is reported where it
                // began, not at the end of the source.
                int l = line_, cl = col();
                ++pos_;
                // Comments do not nest: the first closing brace ends the comment, whatever was
                // opened inside it.
                while (pos_ < src_.size() && src_[pos_] != u'}') {
                    if (src_[pos_] == u'\n')
                        newline();
                    ++pos_;
                }
                if (pos_ >= src_.size())
                    fail(QStringLiteral("Незакрытый комментарий"), l, cl);
                ++pos_;
            } else if (d_ == Dialect::Pascal && c == u'(' && at(pos_ + 1) == u'*') {
                int l = line_, cl = col();
                // Both opening characters are passed first, so the star in "(*)" cannot also serve
                // as the start of the closing pair.
                pos_ += 2;
                while (pos_ < src_.size() && !(src_[pos_] == u'*' && at(pos_ + 1) == u')')) {
                    if (src_[pos_] == u'\n')
                        newline();
                    ++pos_;
                }
                if (pos_ >= src_.size())
                    fail(QStringLiteral("Незакрытый комментарий"), l, cl);
                pos_ += 2;
            } else if (d_ != Dialect::Pascal && d_ != Dialect::Basic && c == u'/' && at(pos_ + 1) == u'*') {
                int l = line_, cl = col();
                pos_ += 2;
                while (pos_ < src_.size() && !(src_[pos_] == u'*' && at(pos_ + 1) == u'/')) {
                    if (src_[pos_] == u'\n')
                        newline();
                    ++pos_;
                }
                if (pos_ >= src_.size())
                    fail(QStringLiteral("Незакрытый комментарий"), l, cl);
                pos_ += 2;
            } else {
                break;
            }
        }
        return sawNewline;
    }

    // Reads one token at pos_, which must lie inside the source; run() checks for the end first.
    // Literals are tried before operators because some begin with an operator character.
    Token next() {
        Token t;
        t.line = line_;
        t.col = col();
        QChar c = src_[pos_];
        if (isIdentStart(c)) {
            qsizetype b = pos_;
            while (pos_ < src_.size() && isIdentPart(src_[pos_]))
                ++pos_;
            t.kind = Tok::Ident;
            // text keeps the spelling of the source, while lower serves comparisons that ignore
            // case.
            t.text = src_.mid(b, pos_ - b);
            t.lower = t.text.toLower();
            return t;
        }
        // ".5" is a number except in Pascal, where the point becomes an operator of its own.
        if (c.isDigit() || (c == u'.' && at(pos_ + 1).isDigit() && d_ != Dialect::Pascal))
            return number(t);
        if (d_ == Dialect::Pascal && c == u'$')
            return hexNumber(t, 1);
        // "&" is also a Basic operator, so it starts a number only when H and a letter or digit
        // follow directly: "&HFF" is 255, while "a & H" keeps the operator.
        if (d_ == Dialect::Basic && c == u'&' && (at(pos_ + 1) == u'H' || at(pos_ + 1) == u'h') &&
            at(pos_ + 2).isLetterOrNumber())
            return hexNumber(t, 2);
        if (d_ == Dialect::Pascal && (c == u'\'' || c == u'#'))
            return pascalString(t);
        if (d_ == Dialect::Basic && c == u'"')
            return basicString(t);
        if ((d_ == Dialect::JScript || d_ == Dialect::Cpp) && (c == u'"' || c == u'\''))
            return cString(t, c);
        if (d_ == Dialect::Cpp && c == u'#')
            fail(QStringLiteral("Директивы препроцессора (#include) не поддерживаются"), t.line, t.col);
        const char *const *ops = d_ == Dialect::Pascal ? kPascalOps : d_ == Dialect::Basic ? kBasicOps : kCOps;
        for (int i = 0; ops[i]; ++i) {
            QLatin1StringView op(ops[i]);
            if (QStringView(src_).mid(pos_).startsWith(op)) {
                pos_ += op.size();
                t.kind = Tok::Op;
                t.text = op.toString();
                return t;
            }
        }
        fail(QStringLiteral("Недопустимый символ '%1'").arg(c), t.line, t.col);
    }

    // Reads a decimal, octal or hexadecimal literal; the value is an integer where it fits and a
    // real otherwise. A sign is not part of the literal.
    Token number(Token &t) {
        qsizetype b = pos_;
        bool cHex = (d_ == Dialect::JScript || d_ == Dialect::Cpp) && src_[pos_] == u'0' &&
                    (at(pos_ + 1) == u'x' || at(pos_ + 1) == u'X');
        if (cHex)
            return hexNumber(t, 2);
        while (pos_ < src_.size() && src_[pos_].isDigit())
            ++pos_;
        bool real = false;
        // The point is taken only with a digit after it, so Pascal's "1..5" splits into "1", ".."
        // and "5". The other dialects also accept a bare "1.", but not before a name, which leaves
        // the point as an operator.
        if (at(pos_) == u'.' && at(pos_ + 1).isDigit()) {
            real = true;
            ++pos_;
            while (pos_ < src_.size() && src_[pos_].isDigit())
                ++pos_;
        } else if (at(pos_) == u'.' && d_ != Dialect::Pascal && !isIdentStart(at(pos_ + 1))) {
            // "1." in the C languages and Basic
            real = true;
            ++pos_;
        }
        if ((at(pos_) == u'e' || at(pos_) == u'E') &&
            (at(pos_ + 1).isDigit() || ((at(pos_ + 1) == u'+' || at(pos_ + 1) == u'-') && at(pos_ + 2).isDigit()))) {
            real = true;
            // Steps over "e" and the character after it, either a sign or the first digit; the
            // loop takes the rest. In "1e+5" it lands on "5".
            pos_ += 2;
            while (pos_ < src_.size() && src_[pos_].isDigit())
                ++pos_;
        }
        // A letter or underscore touching the number is an error, which covers "12abc", an
        // unfinished "1e" and suffixes such as "10L".
        if (isIdentStart(at(pos_)))
            fail(QStringLiteral("Неверное число"), t.line, t.col);
        QString text = src_.mid(b, pos_ - b);
        t.kind = Tok::Number;
        t.text = text;
        // A leading zero means octal in C++ alone: "010" is 8 there and 10 in the other dialects,
        // and "09" is an error. A lone "0" takes the decimal path.
        if (!real && d_ == Dialect::Cpp && text.size() > 1 && text[0] == u'0') {
            bool ok = false;
            qlonglong v = text.toLongLong(&ok, 8);
            if (!ok)
                fail(QStringLiteral("Неверное восьмеричное число"), t.line, t.col);
            t.value = Value(static_cast<int64_t>(v));
            return t;
        }
        if (!real) {
            bool ok = false;
            qlonglong v = text.toLongLong(&ok, 10);
            // An integer beyond 64 bits is not an error but falls through to a real:
            // 9223372036854775807 stays an integer, and one more becomes a double.
            if (ok) {
                t.value = Value(static_cast<int64_t>(v));
                return t;
            }
        }
        bool ok = false;
        double d = text.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            fail(QStringLiteral("Неверное число"), t.line, t.col);
        t.value = Value(d);
        return t;
    }

    // prefix is the length of the marker to skip: 1 for "$", 2 for "&H" and "0x".
    Token hexNumber(Token &t, int prefix) {
        qsizetype b = pos_;
        pos_ += prefix;
        qsizetype digits = pos_;
        // Non-ASCII characters are replaced by "g", which is no hex digit, because isxdigit is
        // defined only for unsigned char values and EOF.
        while (pos_ < src_.size() && isxdigit(src_[pos_].unicode() < 128 ? src_[pos_].toLatin1() : 'g'))
            ++pos_;
        // Sixteen digits fill 64 bits, so a longer literal is refused even when its leading digits
        // are zeros.
        if (pos_ == digits || pos_ - digits > 16 || isIdentPart(at(pos_)))
            fail(QStringLiteral("Неверное шестнадцатеричное число"), t.line, t.col);
        bool ok = false;
        qulonglong v = src_.mid(digits, pos_ - digits).toULongLong(&ok, 16);
        if (!ok)
            fail(QStringLiteral("Неверное шестнадцатеричное число"), t.line, t.col);
        t.kind = Tok::Number;
        t.text = src_.mid(b, pos_ - b);
        // The bits are kept and the sign follows from them: sixteen F digits give -1.
        t.value = Value(static_cast<int64_t>(v));
        return t;
    }

    // Joins quoted parts and character codes that touch each other into one string: 'a'#13#10'b'
    // is a single token of four characters.
    Token pascalString(Token &t) {
        QString out;
        for (;;) {
            if (at(pos_) == u'\'') {
                ++pos_;
                for (;;) {
                    if (pos_ >= src_.size() || src_[pos_] == u'\n')
                        fail(QStringLiteral("Незакрытая строка"), t.line, t.col);
                    if (src_[pos_] == u'\'') {
                        // A doubled quote stands for one quote, so '''' is a string holding a
                        // single apostrophe.
                        if (at(pos_ + 1) == u'\'') {
                            out += u'\'';
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    out += src_[pos_++];
                }
            } else if (at(pos_) == u'#') {
                ++pos_;
                qsizetype b = pos_;
                bool hex = at(pos_) == u'$';
                // b moves along with pos_ to keep the "$" out of the digits: #$41 and #65 both
                // give "A".
                if (hex)
                    ++pos_, ++b;
                while (pos_ < src_.size() &&
                       (hex ? isxdigit(src_[pos_].unicode() < 128 ? src_[pos_].toLatin1() : 'g') : src_[pos_].isDigit()))
                    ++pos_;
                bool ok = false;
                uint code = src_.mid(b, pos_ - b).toUInt(&ok, hex ? 16 : 10);
                // A code with no digits fails the conversion, and one above 0xFFFF does not fit in
                // a single QChar.
                if (!ok || code > 0xFFFF)
                    fail(QStringLiteral("Неверный код символа"), t.line, t.col);
                out += QChar(static_cast<char16_t>(code));
            } else {
                break;
            }
        }
        t.kind = Tok::String;
        t.value = Value(out);
        return t;
    }

    // A backslash is an ordinary character here; the only special form is the doubled quote, which
    // adds one quote.
    Token basicString(Token &t) {
        QString out;
        ++pos_;
        for (;;) {
            if (pos_ >= src_.size() || src_[pos_] == u'\n')
                fail(QStringLiteral("Незакрытая строка"), t.line, t.col);
            if (src_[pos_] == u'"') {
                if (at(pos_ + 1) == u'"') {
                    out += u'"';
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                break;
            }
            out += src_[pos_++];
        }
        t.kind = Tok::String;
        t.value = Value(out);
        return t;
    }

    // Only the quote that opened the string closes it, so the other kind may stand inside
    // unescaped.
    Token cString(Token &t, QChar quote) {
        QString out;
        ++pos_;
        for (;;) {
            if (pos_ >= src_.size() || src_[pos_] == u'\n')
                fail(QStringLiteral("Незакрытая строка"), t.line, t.col);
            QChar c = src_[pos_];
            if (c == quote) {
                ++pos_;
                break;
            }
            if (c == u'\\') {
                QChar e = at(pos_ + 1);
                // May carry pos_ past the end when the backslash is the last character; e is then
                // null and the default case reports an unclosed string.
                pos_ += 2;
                switch (e.unicode()) {
                case 'n': out += u'\n'; break;
                case 'r': out += u'\r'; break;
                case 't': out += u'\t'; break;
                case '0': out += QChar(0); break;
                case '\\': out += u'\\'; break;
                case '\'': out += u'\''; break;
                case '"': out += u'"'; break;
                case 'x': {
                    bool ok = false;
                    // The two characters after "x" form the code: \x41 gives "A". The "u" form
                    // below does the same with four.
                    uint code = src_.mid(pos_, 2).toUInt(&ok, 16);
                    if (!ok)
                        fail(QStringLiteral("Неверная escape-последовательность"), t.line, t.col);
                    pos_ += 2;
                    out += QChar(static_cast<char16_t>(code));
                    break;
                }
                case 'u': {
                    bool ok = false;
                    uint code = src_.mid(pos_, 4).toUInt(&ok, 16);
                    if (!ok)
                        fail(QStringLiteral("Неверная escape-последовательность"), t.line, t.col);
                    pos_ += 4;
                    out += QChar(static_cast<char16_t>(code));
                    break;
                }
                default:
                    // A backslash does not continue a string onto the next line.
                    if (e.isNull() || e == u'\n')
                        fail(QStringLiteral("Незакрытая строка"), t.line, t.col);
                    // An unknown escape drops the backslash and keeps the character: \q gives "q".
                    out += e;
                }
                // pos_ is already past the escape; going on to the code below would add the
                // backslash itself to the string.
                continue;
            }
            out += c;
            ++pos_;
        }
        t.kind = Tok::String;
        t.value = Value(out);
        return t;
    }
};

} // namespace

// The scanner lives only for this call, so its reference to source stays valid. Unreadable text
// leaves as a thrown CompileFailure, with no partial list.
std::vector<Token> tokenize(const QString &source, Dialect dialect) { return Scanner(source, dialect).run(); }

} // namespace platform::script
