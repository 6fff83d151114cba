// Format and FormatMaskText of the scripts. Our own formatter: no format text ever reaches a
// printf-style call; numbers are taken to 15 significant digits and rounded half away from zero
// on that decimal form, as the Pascal runtime does.
#include "Platform/Format/Format.h"
#include "StdText.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace platform::script {

namespace fmt = platform::format;

namespace {

// |x| as 15 significant decimal digits: x = 0.d1d2...d15 * 10^(exp+1), i.e. d1 stands at 10^exp.
struct Decimal {
    // For 123.45 this is "123450000000000" with exp 2. roundTo shortens the string, and digitAt
    // reads the places cut off as zeros.
    std::string digits; // 15 digits, "0..." for zero
    int exp = 0;
    bool zero = false;
};

// The value must be finite, because the text of an infinity or NaN has no exponent mark to split
// at. formatText sends such values to generalFloat instead. The sign is dropped here and put back
// by the caller.
Decimal toDecimal(double x) {
    Decimal d;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
    std::string s(buf);
    std::size_t e = s.find('e');
    for (std::size_t i = 0; i < e; ++i)
        if (s[i] != '.')
            d.digits += s[i];
    d.exp = std::atoi(s.c_str() + e + 1);
    d.zero = x == 0;
    return d;
}

// Keeps the first n digits, rounding half up on the next one; a carry may add a digit.
void roundTo(Decimal &d, int n) {
    // A negative count means that even the first digit lies more than one place below the last one
    // kept, so the value rounds to zero. With two decimals, 0.0004 has exp -4 and gives n = -1.
    if (n < 0) {
        d.digits = "0";
        d.zero = true;
        return;
    }
    if (n >= static_cast<int>(d.digits.size()))
        return;
    bool up = d.digits[static_cast<std::size_t>(n)] >= '5';
    d.digits.resize(static_cast<std::size_t>(n));
    if (up) {
        // The carry runs leftwards through the nines. Keeping three digits of 9.996 turns 999 into
        // 000, then the block below makes it 100 and raises exp to 1, which reads as 10.0.
        int i = n - 1;
        for (; i >= 0; --i) {
            if (d.digits[static_cast<std::size_t>(i)] == '9') {
                d.digits[static_cast<std::size_t>(i)] = '0';
            } else {
                ++d.digits[static_cast<std::size_t>(i)];
                break;
            }
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            d.digits.pop_back();
            ++d.exp;
            // With n = 0 there is no digit left to carry into, so the carry itself becomes the
            // value: 0.7 without decimals becomes "1" with exp 0.
            if (d.digits.empty())
                d.digits = "1";
        }
    }
    if (d.digits.empty() || d.digits.find_first_not_of('0') == std::string::npos)
        d.zero = !up || d.digits.empty();
}

// An index outside the digits gives '0'. That supplies the zeros after the decimal point of small
// numbers (negative index) and those behind the last kept digit.
char digitAt(const Decimal &d, int i) {
    return i >= 0 && i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(i)] : '0';
}

QString grouped(const QString &intPart, const QString &sep) {
    if (sep.isEmpty() || intPart.size() <= 3)
        return intPart;
    QString out;
    int n = static_cast<int>(intPart.size());
    for (int i = 0; i < n; ++i) {
        // A separator goes in wherever the number of digits still to come is a multiple of three,
        // so 1234567 becomes 1,234,567 when the separator is a comma.
        if (i > 0 && (n - i) % 3 == 0)
            out += sep;
        out += intPart[i];
    }
    return out;
}

// Fixed form with dec decimals (dec in 0..18), without the sign.
QString fixedDigits(double x, int dec, const fmt::FormatSettings &fs, bool group) {
    Decimal d = toDecimal(x);
    QString ip, fp;
    if (!d.zero) {
        // The digits to keep are the exp + 1 integer digits plus the decimals. 2.675 is stored
        // slightly below that value, but its 15 digits read 2.67500000000000, so two decimals give
        // 2.68. The loops below must use d.exp after this call, since a carry can raise it.
        roundTo(d, d.exp + 1 + dec);
        if (d.exp >= 0)
            for (int i = 0; i <= d.exp; ++i)
                ip += QChar::fromLatin1(digitAt(d, i));
        for (int i = 0; i < dec; ++i)
            fp += QChar::fromLatin1(digitAt(d, d.exp + 1 + i));
    }
    if (ip.isEmpty())
        ip = QStringLiteral("0");
    // Rounding may have turned a non-zero value into zero, so the decimals are written again as
    // plain zeros.
    if (d.zero)
        fp = QString(dec, u'0');
    if (group)
        ip = grouped(ip, QString::fromStdString(fs.thousandSeparator));
    return dec > 0 ? ip + QChar::fromLatin1(fs.decimalSeparator) + fp : ip;
}

QString stripZeros(QString s) {
    while (s.endsWith(u'0'))
        s.chop(1);
    return s;
}

QString scientific(double x, int sig, const fmt::FormatSettings &fs, bool strip, int expDigits, bool expPlus) {
    Decimal d = toDecimal(x);
    // Rounding comes before the exponent is read, because a carry changes it: 999.9 to three
    // digits is 1.00E+003, not 10.0E+002.
    if (!d.zero)
        roundTo(d, sig);
    QString m = QString(QChar::fromLatin1(d.zero ? '0' : digitAt(d, 0)));
    QString rest;
    for (int i = 1; i < sig; ++i)
        rest += QChar::fromLatin1(d.zero ? '0' : digitAt(d, i));
    if (strip)
        rest = stripZeros(rest);
    if (!rest.isEmpty())
        m += QChar::fromLatin1(fs.decimalSeparator) + rest;
    int e = d.zero ? 0 : d.exp;
    QString es = QString::number(std::abs(e)).rightJustified(expDigits, u'0');
    return m + u'E' + (e < 0 ? QStringLiteral("-") : expPlus ? QStringLiteral("+") : QString()) + es;
}

} // namespace

// The general form of FloatToStr and %g: fixed while the value has at most sig integer digits and
// is at least 0.00001, scientific otherwise; no trailing zeros.
QString generalFloat(double x, int sig, const fmt::FormatSettings &fs) {
    return QString::fromStdString(fmt::formatGeneral(x, sig, 1, fs));
}

// Copies the text and replaces each % specifier by the next argument. One running argument
// position serves explicit indexes, asterisks and values alike, so '%*d' with 5 and 42 takes 5 as
// the width and then prints 42 padded to five characters.
QString formatText(const QString &f, const std::vector<Value> &args, CallContext &ctx) {
    const fmt::FormatSettings &fs = ctx.formatSettings();
    QString out;
    size_t argIndex = 0;
    auto nextArg = [&]() -> const Value & {
        if (argIndex >= args.size())
            throw ScriptError(QStringLiteral("Не хватает аргументов для Format: '%1'").arg(f.left(64)));
        return args[argIndex++];
    };
    auto bad = [&]() -> ScriptError { return ScriptError(QStringLiteral("Неверный формат: '%1'").arg(f.left(64))); };
    constexpr int kMaxWidth = 4096;
    for (qsizetype i = 0; i < f.size(); ++i) {
        QChar c = f[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        if (++i >= f.size())
            throw bad();
        if (f[i] == u'%') {
            out += u'%';
            continue;
        }
        // [index:] [-] [width] [.prec] type
        auto readNumber = [&](int &v) -> bool {
            // An asterisk takes the number from the arguments. It is clamped before the cast to
            // int, so a huge argument can't wrap around, and the result can be negated without
            // overflow.
            if (f[i] == u'*') {
                v = static_cast<int>(std::clamp<int64_t>(nextArg().toInt(), -kMaxWidth, kMaxWidth));
                ++i;
                return true;
            }
            qsizetype b = i;
            while (i < f.size() && f[i].isDigit())
                ++i;
            if (i == b)
                return false;
            // At most five digits are accepted, so the conversion below always fits an int.
            if (i - b > 5)
                throw bad();
            v = f.mid(b, i - b).toInt();
            return true;
        };
        int n = 0;
        // Leading digits may be an index or a width, and only a colon after them tells which. In
        // '%5d' there is none, so the position goes back and 5 is read again as the width. An
        // asterisk is not tried here, so no argument is used up by the attempt.
        qsizetype save = i;
        if (i < f.size() && f[i].isDigit() && readNumber(n) && i < f.size() && f[i] == u':') {
            // The index moves the running position for the following specifiers too: after '%0:s'
            // a plain '%s' takes argument 1. Its range is checked by nextArg.
            argIndex = static_cast<size_t>(std::max(0, n));
            ++i;
        } else {
            i = save;
        }
        bool left = false;
        if (i < f.size() && f[i] == u'-') {
            left = true;
            ++i;
        }
        int width = -1, prec = -1;
        if (i < f.size() && readNumber(width)) {
            // Only an asterisk can give a negative width, which means left alignment with the
            // absolute value.
            if (width < 0) {
                left = true;
                width = -width;
            }
        }
        if (i < f.size() && f[i] == u'.') {
            ++i;
            // A point without a number means precision 0. A negative precision from an asterisk
            // stays negative and counts as not given in the cases below.
            if (i >= f.size() || !readNumber(prec))
                prec = 0;
        }
        if (i >= f.size())
            throw bad();
        width = std::min(width, kMaxWidth);
        prec = std::min(prec, kMaxWidth);
        QChar type = f[i].toLower();
        // The value is taken last, after the arguments used by asterisks for width and precision.
        const Value &a = nextArg();
        QString s;
        switch (type.unicode()) {
        case 'd':
        case 'u': {
            // A Double is accepted for whole numbers only when it has no fraction: 3.0 prints as 3
            // and 3.5 raises an error.
            if (a.type() == ValueType::Double && a.rawDouble() != std::trunc(a.rawDouble()))
                throw ScriptError(QStringLiteral("Неверный аргумент для %%%1").arg(type));
            int64_t v = a.toInt();
            // The magnitude is negated as an unsigned number, because the lowest int64 has no
            // positive counterpart. With 'u' a negative value shows its 64-bit pattern, so -1
            // prints as 18446744073709551615.
            bool neg = v < 0 && type == u'd';
            QString digits = type == u'u' ? QString::number(static_cast<quint64>(v))
                                          : QString::number(neg ? -static_cast<quint64>(v) : static_cast<quint64>(v));
            // Precision is a minimum digit count here and the sign is not part of it: '%.4d' of -7
            // gives -0007.
            if (prec > 0)
                digits = digits.rightJustified(prec, u'0');
            s = neg ? u'-' + digits : digits;
            break;
        }
        case 'x': {
            QString digits = QString::number(static_cast<quint64>(a.toInt()), 16).toUpper();
            if (prec > 0)
                digits = digits.rightJustified(prec, u'0');
            s = digits;
            break;
        }
        case 'p': s = QString::number(a.toPointer(), 16).toUpper().rightJustified(16, u'0'); break;
        case 's': {
            if (a.type() == ValueType::Object || a.type() == ValueType::Array)
                throw ScriptError(QStringLiteral("Неверный аргумент для %s"));
            s = a.toString(fs);
            // For text the precision is a maximum length, so '%.3s' of 'abcdef' gives 'abc'.
            if (prec >= 0)
                s = s.left(prec);
            break;
        }
        case 'f':
        case 'n':
        case 'm': {
            double x = a.toDouble();
            if (!std::isfinite(x)) {
                s = generalFloat(x, 15, fs);
                break;
            }
            int dec = std::clamp(prec < 0 ? 2 : prec, 0, 18);
            s = fixedDigits(x, dec, fs, type != u'f');
            // The sign is added only when a non-zero digit is left after rounding, so -0.004 with
            // two decimals prints as 0.00 without a minus.
            if (x < 0 && s.contains(QRegularExpression(QStringLiteral("[1-9]"))))
                s = u'-' + s;
            if (type == u'm')
                s += QStringLiteral(" р.");
            break;
        }
        case 'e': {
            double x = a.toDouble();
            if (!std::isfinite(x)) {
                s = generalFloat(x, 15, fs);
                break;
            }
            // Precision counts all significant digits here, not decimals: '%.3e' of 12345.678
            // gives 1.23E+004. More than 15 are never produced, as toDecimal holds no more.
            int sig = std::clamp(prec < 0 ? 15 : prec, 1, 18);
            s = scientific(std::fabs(x), std::min(sig, 15), fs, false, 3, true);
            if (x < 0)
                s = u'-' + s;
            break;
        }
        case 'g': s = generalFloat(a.toDouble(), prec < 0 ? 15 : std::max(prec, 1), fs); break;
        default: throw bad();
        }
        // Width only pads; a longer text is kept whole.
        if (width > s.size())
            s = left ? s.leftJustified(width, u' ') : s.rightJustified(width, u' ');
        ctx.checkStringLength(out.size() + s.size());
        out += s;
    }
    return out;
}

// Lays the value into the mask one character at a time. Placeholders don't check what kind of
// character they receive, and value characters beyond the last placeholder are dropped.
QString formatMaskText(const QString &maskIn, const QString &value) {
    // mask;saveLiterals;blank
    QString mask = maskIn;
    bool saveLiterals = true;
    QChar blank = u'_';
    {
        // the last two ";" sections, when present
        qsizetype last = mask.lastIndexOf(u';');
        // A semicolon behind a backslash belongs to the mask and doesn't start a section.
        if (last >= 0 && last > 0 && mask[last - 1] != u'\\') {
            QString tail = mask.mid(last + 1);
            qsizetype prev = mask.lastIndexOf(u';', last - 1);
            // Two sections give both options: '00/00;0;_' leaves the mask 00/00, literals not
            // saved and the blank '_'. A single section sets only the literal flag.
            if (prev >= 0 && (prev == 0 || mask[prev - 1] != u'\\')) {
                QString mid = mask.mid(prev + 1, last - prev - 1);
                saveLiterals = mid.trimmed() != u"0";
                blank = tail.isEmpty() ? u' ' : tail[0];
                mask = mask.left(prev);
            } else {
                saveLiterals = tail.trimmed() != u"0";
                mask = mask.left(last);
            }
        }
    }
    QString out;
    qsizetype vi = 0;
    int caseMode = 0; // 1 upper, -1 lower
    for (qsizetype i = 0; i < mask.size(); ++i) {
        QChar m = mask[i];
        if (m == u'!')
            continue;
        if (m == u'>') {
            if (i + 1 < mask.size() && mask[i + 1] == u'<') {
                caseMode = 0;
                ++i;
            } else {
                caseMode = 1;
            }
            continue;
        }
        if (m == u'<') {
            caseMode = -1;
            continue;
        }
        bool literal = false;
        QChar lit;
        if (m == u'\\' && i + 1 < mask.size()) {
            literal = true;
            lit = mask[++i];
        } else if (QStringLiteral("0 9#LlAaCc").indexOf(m) < 0 || m == u' ') {
            // Whatever is not a placeholder is copied as it stands, spaces included, except that
            // '_' in the mask prints a space.
            literal = true;
            lit = m == u'_' ? u' ' : m;
        }
        if (literal) {
            out += lit;
            // With saved literals the value already contains them, so a matching one is stepped
            // over: '12/34' in 00/00 stays 12/34. A value without the literal keeps its character
            // for the next placeholder.
            if (saveLiterals && vi < value.size() && value[vi] == lit)
                ++vi;
            continue;
        }
        // A value that ends early is filled up with blanks: '123' in 00/00 gives 12/3_.
        QChar v = vi < value.size() ? value[vi++] : blank;
        if (caseMode > 0)
            v = v.toUpper();
        else if (caseMode < 0)
            v = v.toLower();
        out += v;
    }
    return out;
}

} // namespace platform::script
