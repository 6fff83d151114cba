/*
 * Splits script text in Pascal, Basic, JScript and C++ syntax into styled tokens for a QScintilla
 * editor. The editor asks for a byte range; styleText() widens it to whole lines, runs a fresh
 * Scanner over each line and hands the token lengths back as styling. The only thing carried from
 * one line to the next is the comment state, kept in Scintilla's per-line state, so styling can
 * resume in the middle of a document. The style numbers the scanner returns are also the indexes
 * into the name table, through which callers turn an attribute name into a style and back.
 */
#include "ScriptLexers.h"

#include <Qsci/qsciscintilla.h>

#include <QSet>

namespace platform::script::ui {

namespace {

// The position of a name is its style number: styleName() indexes the table with the style and
// styleOf() returns the index. A new style therefore has to take the same place here as in the
// enum, below StyleCount.
const char *const kStyleNames[] = {"Char",   "Comment", "Float",   "Hex",   "Identifier", "Key",   "Number",
                                   "Space",  "String",  "Symbol",  "Invalid", "Octal",    "Event", "NonReservedKey",
                                   "Builtin"};

// Entries must be written in lower case, because scan() lowers a word before looking it up and the
// set itself compares exactly.
QSet<QString> words(std::initializer_list<const char *> list) {
    QSet<QString> s;
    for (const char *w : list)
        s.insert(QString::fromLatin1(w));
    return s;
}

// The set is built on the first call and then shared by all scanners, so a keystroke doesn't
// rebuild it.
const QSet<QString> &pascalKeys() {
    static const QSet<QString> k =
        words({"and",   "array", "as",     "begin",    "case",   "const",  "div",       "do",     "downto", "else",
               "end",   "except", "exit",  "finally",  "for",    "function", "if",      "in",     "is",     "mod",
               "nil",   "not",   "of",     "or",       "procedure", "program", "raise", "repeat", "shl",    "shr",
               "then",  "to",    "try",    "type",     "until",  "uses",   "var",       "while",  "with",   "xor",
               "break", "continue", "out", "otherwise", "true",  "false"});
    return k;
}

const QSet<QString> &basicKeys() {
    static const QSet<QString> k =
        words({"and",   "as",     "byref",  "byval",   "call",   "case",   "catch",   "const", "dim",    "do",
               "each",  "else",   "elseif", "empty",   "end",    "error",  "exit",    "false", "finally", "for",
               "function", "goto", "if",    "in",      "is",     "loop",   "mod",     "new",   "next",   "not",
               "nothing", "null", "on",     "optional", "or",    "private", "public", "rem",   "resume", "return",
               "select", "set",   "step",   "sub",     "then",   "to",     "true",    "try",   "until",  "wend",
               "while", "xor"});
    return k;
}

const QSet<QString> &jsKeys() {
    static const QSet<QString> k =
        words({"break", "case",  "catch", "continue", "default", "delete", "do",     "else",   "false", "finally",
               "for",   "function", "if", "in",       "new",     "null",   "return", "switch", "this",  "throw",
               "true",  "try",   "typeof", "var",     "void",    "while",  "with",   "undefined"});
    return k;
}

// Looked up only after jsKeys(), so a word in both sets, such as "function", gets Key and not
// NonReservedKey.
const QSet<QString> &jsNonReserved() {
    static const QSet<QString> k = words({"array", "boolean", "date", "function", "math", "number", "object", "regexp",
                                          "string", "nan", "infinity", "arguments", "prototype", "length"});
    return k;
}

const QSet<QString> &cppKeys() {
    static const QSet<QString> k =
        words({"bool",   "break",  "case",  "catch",  "char",    "const",  "continue", "default", "delete", "do",
               "double", "else",   "false", "finally", "float",  "for",    "if",       "int",     "long",   "new",
               "null",   "nil",    "return", "short", "string",  "switch", "throw",    "true",    "try",    "unsigned",
               "variant", "void",  "while", "byte",   "word",    "extended", "boolean", "integer", "pointer"});
    return k;
}

// A scanner that never fails: everything it does not know is a symbol or invalid.
struct Token {
    int style;
    // Counted in UTF-16 units of the scanned line, not in the bytes that Scintilla counts;
    // styleText() converts.
    qsizetype length;
};

// Stored as Scintilla line states. Normal has to stay 0, since that is what Scintilla reports for
// a line whose state was never set.
enum LineState { Normal = 0, InBrace = 1, InParenStar = 2, InSlashStar = 3 };

// Tokenizes one line, starting from the comment state the previous line ended in. It keeps a
// reference to the text and a pointer to the built-in names, so both must outlive it. After next()
// has returned false, state() is what the following line must start with.
class Scanner {
  public:
    Scanner(const QString &text, ScriptLexer::Language lang, int state, const QSet<QString> *builtins = nullptr)
        : s_(text), lang_(lang), state_(state), builtins_(builtins) {}

    int state() const { return state_; }

    // Returns false at the end of the text. A scan that consumed nothing is turned into a
    // one-character symbol, so each call moves forward and the caller's loop ends.
    bool next(Token &t) {
        if (p_ >= s_.size())
            return false;
        qsizetype b = p_;
        t.style = scan();
        t.length = p_ - b;
        if (t.length == 0) {
            ++p_;
            t.length = 1;
            t.style = ScriptLexer::Symbol;
        }
        return true;
    }

  private:
    const QString &s_;
    ScriptLexer::Language lang_;
    int state_;
    const QSet<QString> *builtins_;
    qsizetype p_ = 0;

    // Gives a null character past the end, so scan() can look one or two characters ahead without
    // checking the length each time.
    QChar at(qsizetype i) const { return i < s_.size() ? s_[i] : QChar(); }
    bool pascal() const { return lang_ == ScriptLexer::Language::Pascal; }
    bool basic() const { return lang_ == ScriptLexer::Language::Basic; }
    bool cLike() const { return !pascal() && !basic(); }

    // Lets scan() keep a keyword a keyword even when the built-in names contain the same word.
    bool isKey(const QString &w) const {
        switch (lang_) {
        case ScriptLexer::Language::Pascal: return pascalKeys().contains(w);
        case ScriptLexer::Language::Basic: return basicKeys().contains(w);
        case ScriptLexer::Language::JScript: return jsKeys().contains(w);
        case ScriptLexer::Language::Cpp: return cppKeys().contains(w);
        }
        return false;
    }

    void toLineEnd() {
        while (p_ < s_.size() && s_[p_] != u'\n')
            ++p_;
    }

    // Consumes up to and including the closing mark. The caller sets state_ before entering; only
    // finding the mark resets it, so a comment left open passes its state to the next line. For
    // Pascal, "{ a" ends in InBrace, and on the next line "b } c" yields "b }" as Comment before
    // normal scanning resumes. closeLen must be the length of close.
    int block(const char *close, int closeLen) {
        QLatin1StringView c(close, closeLen);
        for (;;) {
            if (p_ >= s_.size())
                return ScriptLexer::Comment;
            if (QStringView(s_).mid(p_).startsWith(c)) {
                p_ += closeLen;
                state_ = Normal;
                return ScriptLexer::Comment;
            }
            ++p_;
        }
    }

    // Reads one token at p_, which must be inside the text; next() checks that. The order of the
    // tests matters: an open comment comes first, comment openers come before the single-character
    // symbols they begin with, and the last line takes whatever is left.
    int scan() {
        if (state_ == InBrace)
            return block("}", 1);
        if (state_ == InParenStar)
            return block("*)", 2);
        if (state_ == InSlashStar)
            return block("*/", 2);
        QChar c = s_[p_];
        if (c.isSpace()) {
            while (p_ < s_.size() && s_[p_].isSpace())
                ++p_;
            return ScriptLexer::Space;
        }
        if (pascal() && c == u'{') {
            ++p_;
            state_ = InBrace;
            return block("}", 1);
        }
        // Both opening characters are skipped before the search, so the star in "(*)" can't serve
        // as part of the closing mark as well.
        if (pascal() && c == u'(' && at(p_ + 1) == u'*') {
            p_ += 2;
            state_ = InParenStar;
            return block("*)", 2);
        }
        if (!basic() && c == u'/' && at(p_ + 1) == u'/') {
            toLineEnd();
            return ScriptLexer::Comment;
        }
        if (cLike() && c == u'/' && at(p_ + 1) == u'*') {
            p_ += 2;
            state_ = InSlashStar;
            return block("*/", 2);
        }
        if (basic() && c == u'\'') {
            toLineEnd();
            return ScriptLexer::Comment;
        }
        if (lang_ == ScriptLexer::Language::Cpp && c == u'#') {
            toLineEnd();
            return ScriptLexer::Invalid;
        }
        if (c == u'_' || c.isLetter()) {
            qsizetype b = p_;
            while (p_ < s_.size() && (s_[p_] == u'_' || s_[p_].isLetterOrNumber()))
                ++p_;
            QString w = s_.mid(b, p_ - b).toLower();
            // The whole word is compared, so "rem" comments out the rest of the line while
            // "remark" remains an ordinary word.
            if (basic() && w == u"rem") {
                toLineEnd();
                return ScriptLexer::Comment;
            }
            if (builtins_ && builtins_->contains(w) && !isKey(w))
                return ScriptLexer::Builtin;
            switch (lang_) {
            case ScriptLexer::Language::Pascal: return pascalKeys().contains(w) ? ScriptLexer::Key : ScriptLexer::Identifier;
            case ScriptLexer::Language::Basic: return basicKeys().contains(w) ? ScriptLexer::Key : ScriptLexer::Identifier;
            case ScriptLexer::Language::JScript:
                if (jsKeys().contains(w))
                    return ScriptLexer::Key;
                if (jsNonReserved().contains(w))
                    return ScriptLexer::NonReservedKey;
                // Reached only by words in neither JScript set: "onclick" becomes Event, while a
                // bare "on" is too short and stays Identifier.
                if (w.size() > 2 && w.startsWith(u"on"))
                    return ScriptLexer::Event;
                return ScriptLexer::Identifier;
            case ScriptLexer::Language::Cpp: return cppKeys().contains(w) ? ScriptLexer::Key : ScriptLexer::Identifier;
            }
        }
        if (pascal() && c == u'$') {
            ++p_;
            // isxdigit() is defined only for unsigned char values and EOF, so a non-ASCII
            // character is replaced by 'g', which is no hex digit and ends the loop.
            while (p_ < s_.size() && isxdigit(s_[p_].unicode() < 128 ? s_[p_].toLatin1() : 'g'))
                ++p_;
            return ScriptLexer::Hex;
        }
        // Covers decimal and hex character codes, such as #13 and #$0D. The next '#' ends the run,
        // so #13#10 gives two tokens.
        if (pascal() && c == u'#') {
            ++p_;
            if (at(p_) == u'$')
                ++p_;
            while (p_ < s_.size() && s_[p_].isLetterOrNumber())
                ++p_;
            return ScriptLexer::Char;
        }
        if (c.isDigit()) {
            // JScript has no Hex among its attribute names, so its hex literals are styled as
            // Number.
            if (cLike() && c == u'0' && (at(p_ + 1) == u'x' || at(p_ + 1) == u'X')) {
                p_ += 2;
                while (p_ < s_.size() && isxdigit(s_[p_].unicode() < 128 ? s_[p_].toLatin1() : 'g'))
                    ++p_;
                return lang_ == ScriptLexer::Language::Cpp ? ScriptLexer::Hex : ScriptLexer::Number;
            }
            qsizetype b = p_;
            while (p_ < s_.size() && s_[p_].isDigit())
                ++p_;
            bool real = false;
            // The dot belongs to the number only if a digit follows. In Pascal's "1..5" the scan
            // stops after "1" and the dots become symbols.
            if (at(p_) == u'.' && at(p_ + 1).isDigit()) {
                real = true;
                ++p_;
                while (p_ < s_.size() && s_[p_].isDigit())
                    ++p_;
            }
            // An exponent needs at least one digit, so "2e" is the number 2 followed by a word.
            // The jump by two passes the 'e' plus either the sign or the first digit: in "1e+10"
            // the loop then reads "10", in "1e5" nothing remains.
            if ((at(p_) == u'e' || at(p_) == u'E') &&
                (at(p_ + 1).isDigit() || ((at(p_ + 1) == u'+' || at(p_ + 1) == u'-') && at(p_ + 2).isDigit()))) {
                real = true;
                p_ += 2;
                while (p_ < s_.size() && s_[p_].isDigit())
                    ++p_;
            }
            // 017 is Octal, but a lone 0 is a Number, and 0.5 has already been marked real.
            if (lang_ == ScriptLexer::Language::Cpp && !real && s_[b] == u'0' && p_ - b > 1)
                return ScriptLexer::Octal;
            if (real && (pascal() || lang_ == ScriptLexer::Language::Cpp))
                return ScriptLexer::Float;
            return ScriptLexer::Number;
        }
        if (basic() && c == u'&' && (at(p_ + 1) == u'H' || at(p_ + 1) == u'h')) {
            p_ += 2;
            while (p_ < s_.size() && s_[p_].isLetterOrNumber())
                ++p_;
            return ScriptLexer::Number;
        }
        QChar quote = pascal() ? u'\'' : basic() ? u'"' : QChar();
        if (c == quote || (cLike() && (c == u'"' || c == u'\''))) {
            QChar q = c;
            ++p_;
            // A string ends at the line's end even when unclosed, and state_ isn't touched, so a
            // missing quote doesn't colour the following lines.
            while (p_ < s_.size() && s_[p_] != u'\n') {
                // Skipping the escaped character keeps \" from closing the string. A backslash at
                // the very end moves p_ one past the text; the bounds tests use < and >=, and
                // mid() in styleText() clamps the longer length.
                if (cLike() && s_[p_] == u'\\') {
                    p_ += 2;
                    continue;
                }
                if (s_[p_] == q) {
                    // In Pascal and Basic a doubled quote stands for the quote itself, so 'it''s'
                    // is a single token.
                    if (!cLike() && at(p_ + 1) == q) {
                        p_ += 2;
                        continue;
                    }
                    ++p_;
                    break;
                }
                ++p_;
            }
            if (lang_ == ScriptLexer::Language::Cpp && q == u'\'')
                return ScriptLexer::Char;
            return ScriptLexer::String;
        }
        if (lang_ == ScriptLexer::Language::Cpp && (c == u'@' || c == u'$' || c == u'`')) {
            ++p_;
            return ScriptLexer::Invalid;
        }
        ++p_;
        return ScriptLexer::Symbol;
    }
};

} // namespace

ScriptLexer::ScriptLexer(Language language, QObject *parent) : QsciLexerCustom(parent), lang_(language) {}

// Accepts the names that language() returns, in any letter case, and gives nullptr for others,
// which the caller has to check. The new lexer belongs to parent; without one the caller must
// delete it.
ScriptLexer *ScriptLexer::forLanguage(const QString &name, QObject *parent) {
    if (name.compare(u"PascalScript", Qt::CaseInsensitive) == 0)
        return new ScriptLexer(Language::Pascal, parent);
    if (name.compare(u"BasicScript", Qt::CaseInsensitive) == 0)
        return new ScriptLexer(Language::Basic, parent);
    if (name.compare(u"JScript", Qt::CaseInsensitive) == 0)
        return new ScriptLexer(Language::JScript, parent);
    if (name.compare(u"C++Script", Qt::CaseInsensitive) == 0)
        return new ScriptLexer(Language::Cpp, parent);
    return nullptr;
}

// The styles a language offers by name. Builtin is in none of the lists, so styleOf() can't find
// it, and description() handles it separately.
QStringList ScriptLexer::attributeNamesOf(Language language) {
    switch (language) {
    case Language::Pascal:
        return {"Char", "Comment", "Float", "Hex", "Identifier", "Key", "Number", "Space", "String", "Symbol"};
    case Language::Basic: return {"Comment", "Identifier", "Key", "Number", "Space", "String", "Symbol"};
    case Language::JScript:
        return {"Comment", "Event", "Identifier", "Key", "NonReservedKey", "Number", "Space", "String", "Symbol"};
    case Language::Cpp:
        return {"Char", "Comment", "Float", "Hex", "Identifier", "Key", "Number", "Space", "String", "Symbol",
                "Invalid", "Octal"};
    }
    return {};
}

QStringList ScriptLexer::attributeNames() const { return attributeNamesOf(lang_); }

// Returns -1 for a name the language doesn't offer, even if the table has it: "float" gives 2 for
// Pascal and -1 for Basic.
int ScriptLexer::styleOf(const QString &attributeName) const {
    if (!attributeNames().contains(attributeName, Qt::CaseInsensitive))
        return -1;
    for (int i = 0; i < StyleCount; ++i)
        if (attributeName.compare(QLatin1String(kStyleNames[i]), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString ScriptLexer::styleName(int style) {
    return style >= 0 && style < StyleCount ? QString::fromLatin1(kStyleNames[style]) : QString();
}

const char *ScriptLexer::language() const {
    switch (lang_) {
    case Language::Pascal: return "PascalScript";
    case Language::Basic: return "BasicScript";
    case Language::JScript: return "JScript";
    case Language::Cpp: return "C++Script";
    }
    return "";
}

// Replaces the earlier names and lowers them to match the lowered words in scan(). Text already
// styled isn't touched here; it changes when it is next styled.
void ScriptLexer::setBuiltinNames(const QStringList &names) {
    builtins_.clear();
    for (const QString &n : names)
        builtins_.insert(n.toLower());
}

// An empty description tells QScintilla that the style isn't used, so Builtin appears only once
// names have been set.
QString ScriptLexer::description(int style) const {
    if (style == Builtin)
        return builtins_.isEmpty() ? QString() : styleName(style);
    QString n = styleName(style);
    return attributeNames().contains(n) ? n : QString();
}

// Works by whole lines, since a Scanner can only begin at a line's start. It may go past end when
// a comment was opened or closed, because that changes how later lines read.
void ScriptLexer::styleText(int start, int end) {
    QsciScintilla *ed = editor();
    if (!ed || start >= end)
        return;
    int line = static_cast<int>(ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, start));
    int lineStart = static_cast<int>(ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line));
    int length = static_cast<int>(ed->SendScintilla(QsciScintilla::SCI_GETLENGTH));
    int lastLine = static_cast<int>(ed->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, end));
    // The first line continues from the state stored for the line above it, which must have been
    // styled before.
    int state = line > 0 ? static_cast<int>(ed->SendScintilla(QsciScintilla::SCI_GETLINESTATE, line - 1)) : Normal;
    startStyling(lineStart);
    for (int l = line;; ++l) {
        int ls = static_cast<int>(ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, l));
        int le = static_cast<int>(ed->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, l));
        int next = static_cast<int>(ed->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, l + 1));
        // The first line is exempt, so that an empty line at the document's end is still handled
        // once.
        if (ls >= length && l > line)
            break;
        // The extra byte is for the terminating zero that SCI_GETTEXTRANGE writes after the text.
        QByteArray bytes(le - ls + 1, '\0');
        if (le > ls)
            ed->SendScintilla(QsciScintilla::SCI_GETTEXTRANGE, ls, le, bytes.data());
        QString text = QString::fromUtf8(bytes.constData(), le - ls);
        Scanner sc(text, lang_, state, builtins_.isEmpty() ? nullptr : &builtins_);
        Token t;
        qsizetype pos = 0;
        while (sc.next(t)) {
            // Scintilla counts bytes: "é" is one unit in the QString but two bytes in UTF-8, and a
            // wrong sum would shift the styles of the rest.
            int bytesLen = static_cast<int>(text.mid(pos, t.length).toUtf8().size());
            setStyling(bytesLen, t.style);
            pos += t.length;
        }
        // the line break itself
        if (next > le)
            setStyling(next - le, sc.state() == Normal ? Space : Comment);
        // The old state has to be read before it is overwritten, as the stop test below compares
        // the two. Typing "{" in a Pascal line changes its state from 0 to 1, so the following
        // lines are styled again, until one past the range ends in the state it already had, such
        // as the line with the closing brace.
        int old = static_cast<int>(ed->SendScintilla(QsciScintilla::SCI_GETLINESTATE, l));
        ed->SendScintilla(QsciScintilla::SCI_SETLINESTATE, l, sc.state());
        state = sc.state();
        if (next <= ls || next >= length)
            break;
        // past the asked range, go on only while the comment state of later lines changes
        if (l >= lastLine && old == state)
            break;
    }
}

} // namespace platform::script::ui
