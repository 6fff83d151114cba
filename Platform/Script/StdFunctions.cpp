// The standard functions of every profile (Languages.md, "Standard functions").
#include "DateParse.h"
#include "Library.h"
#include "Ops.h"
#include "Platform/Format/Format.h"
#include "StdText.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace platform::script {

namespace fmt = platform::format;

namespace {

using Args = std::vector<Value>;

// The text follows the number and date settings of the run. Functions use this for Variant
// arguments, while an argument declared String has been converted by the time the native runs and
// is read with rawString().
QString str(CallContext &ctx, const Value &v) { return v.toString(ctx.formatSettings()); }

// The length is checked after the string has been built, so this suits results whose size is not
// known in advance. Where the size can be worked out first, as in Insert and Replace,
// checkStringLength is called before building.
Value checked(CallContext &ctx, QString s) {
    ctx.checkStringLength(s.size());
    return Value(std::move(s));
}

// The clock is read once and split afterwards, so the date and the time belong to the same instant
// even at midnight. The result is local time with milliseconds as the fraction of a day.
double nowLocal() {
    QDateTime n = QDateTime::currentDateTime();
    QDate d = n.date();
    QTime t = n.time();
    return fmt::encodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

// Turns a failed decoding into a script error, so callers can use the parts without a test.
// DateAdd also calls it just for this check and drops the parts.
fmt::DateTimeParts decode(double dt) {
    fmt::DateTimeParts p;
    if (!fmt::decodeDateTime(dt, p))
        throw ScriptError(QStringLiteral("Неверное значение даты и времени"));
    return p;
}

// Century years count only when divisible by 400: 2000 and 2024 are leap years, 1900 is not.
bool leapYear(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// A month outside 1..12 gives 0 instead of an error, and the script function DaysInMonth passes
// that 0 on. The check must precede the table access, which would otherwise run outside the array.
int daysInMonth(int64_t y, int64_t m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12)
        return 0;
    return d[m - 1] + (m == 2 && leapYear(y) ? 1 : 0);
}

// The ranges are tested on the 64-bit values before they are narrowed to int, so a huge argument
// cannot wrap round into a valid date. A day past the month's end is an error and does not roll
// over: 29.02.2023 is refused.
double encodeDate(int64_t y, int64_t m, int64_t d) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m))
        throw ScriptError(QStringLiteral("Неверная дата: %1.%2.%3").arg(d).arg(m).arg(y));
    return fmt::encodeDateTime(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
}

// Gives the time as a fraction of a day: 12:00 is 43200000 / 86400000 = 0.5. Since 24:00 is
// refused, the result stays below 1. The sum is made in double, so a later change to the ranges
// would not bring in integer overflow.
double encodeTime(int64_t h, int64_t n, int64_t s, int64_t ms) {
    if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
        throw ScriptError(QStringLiteral("Неверное время"));
    return (h * 3600000.0 + n * 60000.0 + s * 1000.0 + static_cast<double>(ms)) / 86400000.0;
}

double real(const Value &v) { return v.toDouble(); }

// The rounding rule is that of roundToInt; a value it cannot represent becomes a script error. The
// Round of BasicScript without digits comes through here too, so both share the rule.
Value roundValue(double d) {
    int64_t i = 0;
    if (!roundToInt(d, i))
        throw ScriptError(QStringLiteral("Число вне допустимого диапазона"));
    return Value(i);
}

// The bound is 2^63. Converting a double outside the int64_t range is undefined in C++, so NaN,
// infinities and values that large must be stopped before the cast. The fraction is dropped
// towards zero: -2.7 gives -2.
Value truncValue(double d) {
    if (!std::isfinite(d) || std::fabs(d) >= 9.2233720368547758e18)
        throw ScriptError(QStringLiteral("Число вне допустимого диапазона"));
    return Value(static_cast<int64_t>(std::trunc(d)));
}


// Months added to a date, the day kept or moved to the month's last day.
double addMonths(double dt, int64_t months) {
    fmt::DateTimeParts p = decode(dt);
    // Months are counted from year 0 with January as 0, so the carry into the year falls out of
    // the division. January 2024 plus 1 is 2024 * 12 + 0 + 1 = 24289, which gives year 2024 and
    // month 24289 % 12 + 1 = 2.
    int64_t total = static_cast<int64_t>(p.year) * 12 + (p.month - 1) + months;
    int64_t y = total / 12, m = total % 12 + 1;
    // This also covers a negative total: the division then gives a year of 0 or less, so the wrong
    // month its remainder would yield is not used.
    if (y < 1 || y > 9999)
        throw ScriptError(QStringLiteral("Неверная дата"));
    // 31 January 2024 plus one month becomes 29 February, as min(31, 29) is 29. The move is not
    // undone later: another month from there gives 29 March.
    int d = std::min(p.day, daysInMonth(y, m));
    double day = fmt::encodeDateTime(static_cast<int>(y), static_cast<int>(m), d);
    // The time of day is the size of the fraction, whatever the sign of the date. Before day zero
    // it is put on away from zero, so a quarter of a day on day -10 is -10.25 and not -9.75.
    double frac = std::fabs(dt - std::trunc(dt));
    return day >= 0 ? day + frac : day - frac;
}

// Spaces and letter case in the interval are ignored, which lets DateAdd and DateDiff compare with
// lower-case literals.
QString intervalOf(CallContext &ctx, const Value &v) { return str(ctx, v).trimmed().toLower(); }

} // namespace

// Each registration pairs a declaration in Pascal syntax with the code that runs it. The arguments
// arrive in declared order, converted to the declared types and with defaults filled in, so the
// number and order of parameters must match the indexes used in the lambda. A var parameter is
// returned by assigning to its element of the vector, and a procedure returns an empty Value.
// Functions added under a language name belong to that language.
void addStandardLibrary(LibraryBuilder &b, bool hmiProfile) {
    for (const char *u : {"Classes", "Graphics", "Controls", "Forms", "Dialogs", "StdCtrls", "ExtCtrls", "SysUtils"})
        b.addUnit(QString::fromLatin1(u));

    // ----- conversions
    b.addFunction("function IntToStr(i: Integer): String", [](CallContext &, Args &a) {
        return Value(QString::number(a[0].toInt()));
    });
    b.addFunction("function FloatToStr(e: Extended): String", [](CallContext &c, Args &a) {
        return Value(formatReal(real(a[0]), c.formatSettings()));
    });
    b.addFunction("function DateToStr(e: Extended): String", [](CallContext &c, Args &a) {
        return Value(dateToText(real(a[0]), c.formatSettings()));
    });
    b.addFunction("function TimeToStr(e: Extended): String", [](CallContext &c, Args &a) {
        return Value(timeToText(real(a[0]), c.formatSettings()));
    });
    b.addFunction("function DateTimeToStr(e: Extended): String", [](CallContext &c, Args &a) {
        return Value(dateTimeToText(real(a[0]), c.formatSettings()));
    });
    b.addFunction("function VarToStr(v: Variant): String", [](CallContext &c, Args &a) {
        // Objects and arrays are answered with the name of their type and are not passed to str.
        if (a[0].type() == ValueType::Object || a[0].type() == ValueType::Array)
            return Value(Value::typeName(a[0].type()));
        return Value(str(c, a[0]));
    });
    b.addFunction("function StrToInt(s: String): Integer", [](CallContext &, Args &a) {
        Value n;
        // parseNumber also accepts reals, so the type has to be tested as well: a text that parses
        // to something other than an Integer is refused here, while StrToFloat takes it.
        if (!parseNumber(a[0].rawString(), n) || n.type() != ValueType::Integer)
            throw ScriptError(QStringLiteral("'%1' не является целым числом").arg(a[0].rawString().left(64)));
        // parseNumber has already made an Integer value, so it is returned as it is. The error
        // above quotes no more than 64 characters, which keeps a long input from filling the
        // message.
        return n;
    });
    b.addFunction("function StrToFloat(s: String): Extended", [](CallContext &, Args &a) {
        Value n;
        if (!parseNumber(a[0].rawString(), n))
            throw ScriptError(QStringLiteral("'%1' не является числом").arg(a[0].rawString().left(64)));
        return Value(n.toDouble());
    });
    // Builds the body of the three functions below from two flags. They are captured by value
    // because the returned lambda runs long after this call has ended.
    auto strToDate = [](bool date, bool time) {
        return [date, time](CallContext &c, Args &a) {
            double d = 0;
            if (!textToDateTime(a[0].rawString(), c.formatSettings(), d, date, time))
                throw ScriptError(QStringLiteral("'%1' не является %2")
                                      .arg(a[0].rawString().left(64),
                                           date && time ? QStringLiteral("датой и временем")
                                           : date       ? QStringLiteral("датой")
                                                        : QStringLiteral("временем")));
            // Value::date marks the number as a date, which a plain Value(d) would lose. The other
            // functions that return TDateTime do the same.
            return Value::date(d);
        };
    };
    b.addFunction("function StrToDate(s: String): TDateTime", strToDate(true, false));
    b.addFunction("function StrToTime(s: String): TDateTime", strToDate(false, true));
    b.addFunction("function StrToDateTime(s: String): TDateTime", strToDate(true, true));

    // ----- formatting
    b.addFunction("function Format(Fmt: String; Args: array): String", [](CallContext &c, Args &a) {
        // The array's items become the format arguments. A single value that is not an array
        // counts as a list of one, and an empty second argument as no arguments at all.
        std::vector<Value> args;
        if (a[1].type() == ValueType::Array)
            args = a[1].arrayData()->items;
        else if (!a[1].isEmpty())
            args.push_back(a[1]);
        return Value(formatText(a[0].rawString(), args, c));
    });
    b.addFunction("function FormatFloat(Fmt: String; Value: Extended): String", [](CallContext &c, Args &a) {
        // The format library works on std::string. Both Qt conversions use UTF-8, so non-Latin
        // text in the mask survives the way there and back.
        return Value(QString::fromStdString(fmt::formatFloat(a[0].rawString().toStdString(), real(a[1]),
                                                              c.formatSettings())));
    });
    b.addFunction("function FormatDateTime(Fmt: String; DateTime: TDateTime): String", [](CallContext &c, Args &a) {
        return Value(QString::fromStdString(
            fmt::formatDateTime(a[0].rawString().toStdString(), real(a[1]), c.formatSettings())));
    });
    b.addFunction("function FormatMaskText(EditMask: string; Value: string): string", [](CallContext &c, Args &a) {
        // The result can outgrow the inputs' own checks, so its length is tested once the mask has
        // been applied.
        return checked(c, formatMaskText(a[0].rawString(), a[1].rawString()));
    });

    // ----- dates and times
    b.addFunction("function EncodeDate(Year, Month, Day: Word): TDateTime", [](CallContext &, Args &a) {
        return Value::date(encodeDate(a[0].toInt(), a[1].toInt(), a[2].toInt()));
    });
    b.addFunction("procedure DecodeDate(const DateTime: TDateTime; var Year, Month, Day: Word)",
                  [](CallContext &, Args &a) {
                      // The decoding comes before the assignments, so a bad date raises the error
                      // with the var parameters still untouched.
                      fmt::DateTimeParts p = decode(real(a[0]));
                      a[1] = Value(p.year);
                      a[2] = Value(p.month);
                      a[3] = Value(p.day);
                      return Value();
                  });
    b.addFunction("function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime", [](CallContext &, Args &a) {
        return Value::date(encodeTime(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()));
    });
    b.addFunction("procedure DecodeTime(const DateTime: TDateTime; var Hour, Min, Sec, MSec: Word)",
                  [](CallContext &, Args &a) {
                      fmt::DateTimeParts p = decode(real(a[0]));
                      a[1] = Value(p.hour);
                      a[2] = Value(p.minute);
                      a[3] = Value(p.second);
                      a[4] = Value(p.millisecond);
                      return Value();
                  });
    // Today is the whole part of the current moment: 45000.75 gives 45000. Time below returns the
    // rest, 0.75.
    b.addFunction("function Date: TDateTime", [](CallContext &, Args &) { return Value::date(std::floor(nowLocal())); });
    b.addFunction("function Time: TDateTime", [](CallContext &, Args &) {
        // The moment is kept in a variable because two readings could fall on either side of
        // midnight or of a tick and give a wrong difference.
        double n = nowLocal();
        return Value::date(n - std::floor(n));
    });
    b.addFunction("function Now: TDateTime", [](CallContext &, Args &) { return Value::date(nowLocal()); });
    b.addFunction("function DayOfWeek(aDate: TDateTime): Integer", [](CallContext &, Args &a) {
        fmt::DateTimeParts p = decode(real(a[0]));
        // The remainder turns a Sunday held as 7 into 0 before the shift: 7 % 7 + 1 = 1, while a
        // Saturday held as 6 gives 7.
        return Value(p.dayOfWeek % 7 + 1); // 1 Sunday ... 7 Saturday
    });
    b.addFunction("function IsLeapYear(Year: Word): Boolean",
                  [](CallContext &, Args &a) { return Value(leapYear(a[0].toInt())); });
    b.addFunction("function DaysInMonth(nYear, nMonth: Integer): Integer", [](CallContext &, Args &a) {
        return Value(daysInMonth(a[0].toInt(), a[1].toInt()));
    });

    // ----- arrays and strings
    b.addFunction("procedure SetLength(var S: Variant; L: Integer)", [](CallContext &c, Args &a) {
        int64_t n = a[1].toInt();
        // A negative length is treated as zero and empties the string or array without an error.
        if (n < 0)
            n = 0;
        if (a[0].type() == ValueType::String) {
            // Checked before the resize, so an excessive request fails before the memory is taken.
            c.checkStringLength(n);
            QString s = a[0].rawString();
            // A longer string is padded with spaces and a shorter one loses its end.
            s.resize(static_cast<qsizetype>(n), u' ');
            a[0] = Value(s);
        } else {
            // The limit is 16777216 elements, again tested before anything is allocated. It
            // applies to arrays, while strings follow the limit of the run.
            if (n > 16 * 1024 * 1024)
                throw ScriptError(QStringLiteral("Превышен размер массива"));
            std::vector<Value> items;
            int64_t low = 0;
            // The elements are copied and the lower bound is kept, so an array 1..3 set to length
            // 5 becomes 1..5. A value that was neither string nor array is replaced by a new array
            // starting at 0. Just the outer dimension changes; added elements are default values.
            if (const ArrayData *old = a[0].arrayData()) {
                items = old->items;
                low = old->low;
            }
            items.resize(static_cast<size_t>(n));
            a[0] = Value::array(std::move(items), low);
        }
        return Value();
    });
    b.addFunction("function Length(S: Variant): Integer", [](CallContext &c, Args &a) {
        // Arrays give their element count. Other values are measured as text, so the number 123
        // has length 3.
        if (const ArrayData *arr = a[0].arrayData())
            return Value(static_cast<int64_t>(arr->items.size()));
        return Value(static_cast<int64_t>(str(c, a[0]).size()));
    });
    b.addFunction("function High(A: Variant): Integer", [](CallContext &c, Args &a) {
        // An empty array gives one less than its lower bound, such as -1 for a bound of 0, so a
        // loop from Low to High makes no round. For other values High is the text length, which
        // pairs with Low returning 1.
        if (const ArrayData *arr = a[0].arrayData())
            return Value(arr->low + static_cast<int64_t>(arr->items.size()) - 1);
        return Value(static_cast<int64_t>(str(c, a[0]).size()));
    });
    b.addFunction("function Low(A: Variant): Integer", [](CallContext &, Args &a) {
        if (const ArrayData *arr = a[0].arrayData())
            return Value(arr->low);
        // Without an array the value is treated as text, and string positions in these functions
        // start at 1.
        return Value(int64_t(1));
    });
    b.addFunction("function Copy(S: String; Index, Count: Integer): String", [](CallContext &, Args &a) {
        const QString &s = a[0].rawString();
        int64_t i = a[1].toInt(), n = a[2].toInt();
        // A start below 1 is moved to 1 and the count is not shortened for it: Copy('abc', -1, 2)
        // gives 'ab'. Mid of BasicScript raises an error in that case.
        if (i < 1)
            i = 1;
        if (n <= 0 || i > s.size())
            return Value(QString());
        // Limiting the count to the string's length keeps the narrowing to qsizetype in range; mid
        // itself stops at the end. Copy('abcd', 3, 10) becomes mid(2, 4) and gives 'cd'.
        return Value(s.mid(static_cast<qsizetype>(i - 1), static_cast<qsizetype>(std::min<int64_t>(n, s.size()))));
    });
    b.addFunction("function Pos(SubStr, S: String): Integer", [](CallContext &, Args &a) {
        // An empty search text has to be handled first, because indexOf would find it at 0 and the
        // result would be 1.
        if (a[0].rawString().isEmpty())
            return Value(int64_t(0));
        // indexOf counts from 0 and returns -1 for no match, so adding 1 gives both the script
        // position and 0 for not found.
        return Value(static_cast<int64_t>(a[1].rawString().indexOf(a[0].rawString()) + 1));
    });
    b.addFunction("procedure Delete(var S: String; Index, Count: Integer)", [](CallContext &, Args &a) {
        QString s = a[0].rawString();
        int64_t i = a[1].toInt(), n = a[2].toInt();
        // An index outside the string leaves it unchanged. Unlike Copy, an index below 1 is not
        // moved to the start.
        if (i >= 1 && i <= s.size() && n > 0)
            s.remove(static_cast<qsizetype>(i - 1), static_cast<qsizetype>(std::min<int64_t>(n, s.size())));
        a[0] = Value(s);
        return Value();
    });
    b.addFunction("procedure Insert(Source: String; var S: String; Index: Integer)", [](CallContext &c, Args &a) {
        QString s = a[1].rawString();
        // The index is brought into 1..length + 1: 0 inserts at the front, and a position beyond
        // the end appends.
        int64_t i = std::clamp<int64_t>(a[2].toInt(), 1, s.size() + 1);
        // The sum is the exact length of the result, so the limit can be enforced before the
        // string grows.
        c.checkStringLength(s.size() + a[0].rawString().size());
        s.insert(static_cast<qsizetype>(i - 1), a[0].rawString());
        a[1] = Value(s);
        return Value();
    });
    b.addFunction("function UpperCase(S: String): String",
                  [](CallContext &, Args &a) { return Value(a[0].rawString().toUpper()); });
    b.addFunction("function LowerCase(S: String): String",
                  [](CallContext &, Args &a) { return Value(a[0].rawString().toLower()); });
    b.addFunction("function Trim(S: String): String",
                  [](CallContext &, Args &a) { return Value(a[0].rawString().trimmed()); });
    b.addFunction("function IntToHex(Value: Integer; Digits: Integer): String", [](CallContext &c, Args &a) {
        int64_t d = std::clamp<int64_t>(a[1].toInt(), 0, 64);
        (void)c;
        // A negative number is shown as its 64-bit two's complement, so -1 gives sixteen F digits.
        // Digits is a minimum width: 255 with 4 gives 00FF, and a longer number is not cut. The
        // clamp on the width bounds the padding.
        return Value(QString::number(static_cast<quint64>(a[0].toInt()), 16).toUpper().rightJustified(d, u'0'));
    });
    b.addFunction("function Chr(i: Integer): String", [](CallContext &, Args &a) {
        int64_t i = a[0].toInt();
        // The result is a single UTF-16 unit. Codes above 0xFFFF would need two units and are
        // refused.
        if (i < 0 || i > 0xFFFF)
            throw ScriptError(QStringLiteral("Неверный код символа: %1").arg(i));
        return Value(QString(QChar(static_cast<char16_t>(i))));
    });
    b.addFunction("function Ord(X: Variant): Integer", [](CallContext &, Args &a) {
        // A string gives the UTF-16 unit of its first character, and the empty string has none to
        // give, hence the error. The Boolean is answered separately so that True is 1 whatever
        // toInt makes of it.
        if (a[0].type() == ValueType::String) {
            if (a[0].rawString().isEmpty())
                throw ScriptError(QStringLiteral("Ord пустой строки"));
            return Value(static_cast<int64_t>(a[0].rawString()[0].unicode()));
        }
        if (a[0].type() == ValueType::Boolean)
            return Value(int64_t(a[0].rawBool() ? 1 : 0));
        return Value(a[0].toInt());
    });
    b.addFunction("function Assigned(Obj: Variant): Boolean", [](CallContext &, Args &a) {
        if (a[0].type() == ValueType::Routine)
            return Value(true);
        // A pointer counts as assigned when it is not zero. Other values count unless they are a
        // nil object, so a plain number gives True.
        return Value(!a[0].isNilObject() && a[0].type() != ValueType::Pointer
                         ? true
                         : a[0].type() == ValueType::Pointer && a[0].rawPointer() != 0);
    });

    // ----- arithmetic
    b.addFunction("function Round(e: Extended): Integer", [](CallContext &, Args &a) { return roundValue(real(a[0])); });
    b.addFunction("function Trunc(e: Extended): Integer", [](CallContext &, Args &a) { return truncValue(real(a[0])); });
    // Drops the fraction towards zero, so Int(-2.5) is -2. BasicScript registers its own Int,
    // which rounds down and gives -3.
    b.addFunction("function Int(e: Extended): Extended",
                  [](CallContext &, Args &a) { return Value(std::trunc(real(a[0]))); });
    b.addFunction("function Frac(X: Extended): Extended", [](CallContext &, Args &a) {
        double x = real(a[0]);
        // The fraction keeps the sign of the number: Frac(-2.25) is -0.25, so Int and Frac add up
        // to the argument.
        return Value(x - std::trunc(x));
    });
    // The root of a negative number is NaN, and Exp can overflow to infinity, so such results go
    // through checkedReal. Sin, Cos and ArcTan are finite for finite input and do without it.
    b.addFunction("function Sqrt(e: Extended): Extended",
                  [](CallContext &, Args &a) { return Value(checkedReal(std::sqrt(real(a[0])))); });
    b.addFunction("function Abs(e: Extended): Extended", [](CallContext &, Args &a) {
        // The parameter is declared Extended, so the result is a real even when the script passes
        // an integer.
        return Value(std::fabs(real(a[0])));
    });
    b.addFunction("function Sin(e: Extended): Extended", [](CallContext &, Args &a) { return Value(std::sin(real(a[0]))); });
    b.addFunction("function Cos(e: Extended): Extended", [](CallContext &, Args &a) { return Value(std::cos(real(a[0]))); });
    b.addFunction("function ArcTan(X: Extended): Extended",
                  [](CallContext &, Args &a) { return Value(std::atan(real(a[0]))); });
    b.addFunction("function Tan(X: Extended): Extended",
                  [](CallContext &, Args &a) { return Value(checkedReal(std::tan(real(a[0])))); });
    b.addFunction("function Exp(X: Extended): Extended",
                  [](CallContext &, Args &a) { return Value(checkedReal(std::exp(real(a[0])))); });
    b.addFunction("function Ln(X: Extended): Extended", [](CallContext &, Args &a) {
        double x = real(a[0]);
        // Tested before the call because std::log gives minus infinity for 0 and NaN below it.
        if (x <= 0)
            throw ScriptError(QStringLiteral("Недопустимая операция с плавающей точкой"));
        return Value(std::log(x));
    });
    b.addFunction("function Pi: Extended", [](CallContext &, Args &) { return Value(M_PI); });
    b.addFunction("procedure Inc(var i: Integer; incr: Integer = 1)", [](CallContext &c, Args &a) {
        // Uses the same operation as the script's + operator, so Inc(i) and i := i + 1 agree on
        // result type and overflow. Dec does the same with subtraction.
        a[0] = binaryOp(ast::Op::Add, a[0], a[1], c);
        return Value();
    });
    b.addFunction("procedure Dec(var i: Integer; decr: Integer = 1)", [](CallContext &c, Args &a) {
        a[0] = binaryOp(ast::Op::Sub, a[0], a[1], c);
        return Value();
    });
    // The return type is written out because a lambda that just throws would be deduced as void
    // and would not fit the registration.
    b.addFunction("procedure RaiseException(Param: String)",
                  [](CallContext &, Args &a) -> Value { throw ScriptError(a[0].rawString()); });
    b.addFunction("procedure Randomize", [](CallContext &c, Args &) {
        c.randomize();
        return Value();
    });
    b.addFunction("function Random(Range: Integer = 0): Variant", [](CallContext &c, Args &a) {
        int64_t r = a[0].toInt();
        // The number is drawn before the branch, so both forms advance the generator by one draw.
        // With Range 6 a draw of 0.5 gives 3, and draws below 1 give 0..5. A zero or negative
        // Range returns the draw itself.
        double x = c.random();
        if (r > 0)
            return Value(static_cast<int64_t>(std::floor(x * static_cast<double>(r))));
        return Value(x);
    });
    b.addFunction("function ValidInt(cInt: String): Boolean", [](CallContext &, Args &a) {
        Value n;
        // The same test as in StrToInt, so True means that StrToInt accepts this text. Keep the
        // two in step; ValidFloat and StrToFloat pair up in the same way.
        return Value(parseNumber(a[0].rawString(), n) && n.type() == ValueType::Integer);
    });
    b.addFunction("function ValidFloat(cFlt: String): Boolean", [](CallContext &, Args &a) {
        Value n;
        return Value(parseNumber(a[0].rawString(), n));
    });
    b.addFunction("function ValidDate(cDate: String): Boolean", [](CallContext &c, Args &a) {
        double d = 0;
        // Both flags are set, so this answers for StrToDateTime and not for the date-only
        // StrToDate.
        return Value(textToDateTime(a[0].rawString(), c.formatSettings(), d, true, true));
    });
    b.addFunction("function ExceptionMessage: String", [](CallContext &c, Args &) {
        // The text is empty when no except block is being run.
        return Value(c.currentExceptionMessage());
    });

    // ----- BasicScript: the built-ins of the VBScript subset, in VBScript's sense
    const QString basic = QStringLiteral("BasicScript");
    b.addLanguageFunction(basic, "function Len(S: Variant): Integer", [](CallContext &c, Args &a) {
        // Null stays Null here and is not measured as text.
        if (a[0].isNull())
            return Value::null();
        return Value(static_cast<int64_t>(str(c, a[0]).size()));
    });
    b.addLanguageFunction(basic, "function Mid(S: String; Start: Integer; Length: Integer = -1): String",
                          [](CallContext &, Args &a) {
                              const QString &s = a[0].rawString();
                              int64_t st = a[1].toInt(), n = a[2].toInt();
                              // A start below 1 is an error, while one past the end gives an empty
                              // string.
                              if (st < 1)
                                  throw ScriptError(QStringLiteral("Неверный аргумент Mid: %1").arg(st));
                              if (st > s.size())
                                  return Value(QString());
                              // The default length -1 means the rest of the string, and so does
                              // another negative length. Mid("abcdef", 3, 2) becomes mid(2, 2) and
                              // gives "cd".
                              return Value(n < 0 ? s.mid(static_cast<qsizetype>(st - 1))
                                                 : s.mid(static_cast<qsizetype>(st - 1),
                                                         static_cast<qsizetype>(std::min<int64_t>(n, s.size()))));
                          });
    b.addLanguageFunction(basic, "function Left(S: String; Length: Integer): String", [](CallContext &, Args &a) {
        int64_t n = a[1].toInt();
        // QString::left would return the whole string for a negative length, so the error has to
        // be raised here. Right needs the test for the same reason.
        if (n < 0)
            throw ScriptError(QStringLiteral("Неверный аргумент Left: %1").arg(n));
        return Value(a[0].rawString().left(static_cast<qsizetype>(std::min<int64_t>(n, a[0].rawString().size()))));
    });
    b.addLanguageFunction(basic, "function Right(S: String; Length: Integer): String", [](CallContext &, Args &a) {
        int64_t n = a[1].toInt();
        if (n < 0)
            throw ScriptError(QStringLiteral("Неверный аргумент Right: %1").arg(n));
        return Value(a[0].rawString().right(static_cast<qsizetype>(std::min<int64_t>(n, a[0].rawString().size()))));
    });
    b.addLanguageFunction(
        basic, "function InStr(A: Variant; B: Variant; C: Variant = Null): Integer", [](CallContext &c, Args &a) {
            int64_t start = 1;
            QString s1, s2;
            // The third argument decides the form. When it is Null the call is InStr(text, find);
            // otherwise it is InStr(start, text, find) and the arguments shift by one.
            if (a[2].isNull()) {
                s1 = str(c, a[0]);
                s2 = str(c, a[1]);
            } else {
                start = a[0].toInt();
                s1 = str(c, a[1]);
                s2 = str(c, a[2]);
            }
            if (start < 1)
                throw ScriptError(QStringLiteral("Неверный аргумент InStr: %1").arg(start));
            // This comes before the test for an empty search text, so an empty text gives 0 even
            // when the search text is empty too.
            if (start > s1.size())
                return Value(int64_t(0));
            if (s2.isEmpty())
                return Value(start);
            // The start narrows the search but the result still counts from the beginning:
            // InStr(3, "abcabc", "a") searches from index 2, finds 3 and returns 4.
            return Value(static_cast<int64_t>(s1.indexOf(s2, static_cast<qsizetype>(start - 1)) + 1));
        });
    b.addLanguageFunction(basic, "function Replace(S: String; Find: String; ReplaceWith: String): String",
                          [](CallContext &c, Args &a) {
                              // QString would match an empty search text between the characters
                              // and insert the replacement there, so the input is returned
                              // unchanged.
                              if (a[1].rawString().isEmpty())
                                  return a[0];
                              QString s = a[0].rawString();
                              qsizetype hits = s.count(a[1].rawString());
                              // The growth is worked out before the replacement is made: "a" to
                              // "bb" in "aaa" gives 3 + 3 * (2 - 1) = 6.
                              c.checkStringLength(s.size() + hits * (a[2].rawString().size() - a[1].rawString().size()));
                              s.replace(a[1].rawString(), a[2].rawString());
                              return Value(s);
                          });
    b.addLanguageFunction(basic, "function UCase(S: String): String",
                          [](CallContext &, Args &a) { return Value(a[0].rawString().toUpper()); });
    b.addLanguageFunction(basic, "function LCase(S: String): String",
                          [](CallContext &, Args &a) { return Value(a[0].rawString().toLower()); });
    b.addLanguageFunction(basic, "function CStr(V: Variant): String",
                          [](CallContext &c, Args &a) { return Value(str(c, a[0])); });
    b.addLanguageFunction(basic, "function CInt(V: Variant): Integer", [](CallContext &, Args &a) {
        // A string is read as a real first, so toInt sees a number and not text. The range is that
        // of a 16-bit integer, although the value is stored in 64 bits: 32768 is an overflow.
        int64_t i = Value(a[0].isString() ? Value(a[0].toDouble()) : a[0]).toInt();
        if (i < -32768 || i > 32767)
            throw ScriptError(QStringLiteral("Переполнение: %1").arg(i));
        return Value(i);
    });
    b.addLanguageFunction(basic, "function CLng(V: Variant): Integer", [](CallContext &, Args &a) {
        int64_t i = Value(a[0].isString() ? Value(a[0].toDouble()) : a[0]).toInt();
        // The same conversion as CInt with the 32-bit range.
        if (i < INT32_MIN || i > INT32_MAX)
            throw ScriptError(QStringLiteral("Переполнение: %1").arg(i));
        return Value(i);
    });
    b.addLanguageFunction(basic, "function CDbl(V: Variant): Double",
                          [](CallContext &, Args &a) { return Value(a[0].toDouble()); });
    b.addLanguageFunction(basic, "function CDate(V: Variant): TDateTime", [](CallContext &c, Args &a) {
        if (a[0].isString()) {
            double d = 0;
            if (!textToDateTime(a[0].rawString(), c.formatSettings(), d, true, true))
                throw ScriptError(QStringLiteral("'%1' не является датой").arg(a[0].rawString().left(64)));
            return Value::date(d);
        }
        // A number is taken as a count of days with the time as its fraction, so 1.5 is noon of
        // day 1.
        return Value::date(a[0].toDouble());
    });
    b.addLanguageFunction(basic, "function IsEmpty(V: Variant): Boolean",
                          [](CallContext &, Args &a) { return Value(a[0].isEmpty()); });
    b.addLanguageFunction(basic, "function IsNull(V: Variant): Boolean",
                          [](CallContext &, Args &a) { return Value(a[0].isNull()); });
    b.addLanguageFunction(basic, "function IsNumeric(V: Variant): Boolean", [](CallContext &, Args &a) {
        // An empty value and a Boolean count as numeric. A string counts when parseNumber accepts
        // it, and types not listed, such as objects and arrays, do not.
        switch (a[0].type()) {
        case ValueType::Integer:
        case ValueType::Double:
        case ValueType::Boolean:
        case ValueType::Empty: return Value(true);
        case ValueType::String: {
            Value n;
            return Value(parseNumber(a[0].rawString(), n));
        }
        default: return Value(false);
        }
    });
    // The number picks an element of the array built below, so the order of its elements and the
    // indexes 0..5 in the registrations must change together.
    auto part = [](int which) {
        return [which](CallContext &, Args &a) {
            fmt::DateTimeParts p = decode(real(a[0]));
            int v[] = {p.year, p.month, p.day, p.hour, p.minute, p.second};
            return Value(v[which]);
        };
    };
    b.addLanguageFunction(basic, "function Year(D: TDateTime): Integer", part(0));
    b.addLanguageFunction(basic, "function Month(D: TDateTime): Integer", part(1));
    b.addLanguageFunction(basic, "function Day(D: TDateTime): Integer", part(2));
    b.addLanguageFunction(basic, "function Hour(D: TDateTime): Integer", part(3));
    b.addLanguageFunction(basic, "function Minute(D: TDateTime): Integer", part(4));
    b.addLanguageFunction(basic, "function Second(D: TDateTime): Integer", part(5));
    b.addLanguageFunction(
        basic, "function DateAdd(Interval: String; Number: Double; D: TDateTime): TDateTime", [](CallContext &c, Args &a) {
            QString iv = intervalOf(c, a[0]);
            double n = real(a[1]), d = real(a[2]);
            // The fraction of Number is dropped towards zero before the interval is applied: 1.9
            // adds 1 and -1.9 subtracts 1.
            int64_t whole = truncValue(n).rawInt();
            double r;
            // Years, quarters and months go through addMonths, which keeps the day within the
            // target month. The remaining intervals have a fixed length and are added as days or
            // fractions of a day: 36 hours add 1.5. Minutes are "n" because "m" is taken by
            // months.
            if (iv == u"yyyy")
                r = addMonths(d, whole * 12);
            else if (iv == u"q")
                r = addMonths(d, whole * 3);
            else if (iv == u"m")
                r = addMonths(d, whole);
            else if (iv == u"d" || iv == u"y" || iv == u"w")
                r = d + static_cast<double>(whole);
            else if (iv == u"ww")
                r = d + static_cast<double>(whole) * 7;
            else if (iv == u"h")
                r = d + static_cast<double>(whole) / 24.0;
            else if (iv == u"n")
                r = d + static_cast<double>(whole) / 1440.0;
            else if (iv == u"s")
                r = d + static_cast<double>(whole) / 86400.0;
            else
                throw ScriptError(QStringLiteral("Неверный интервал: %1").arg(iv));
            // The parts are not needed; the call raises the error when the sum has left the range
            // of valid dates.
            decode(r);
            return Value::date(r);
        });
    b.addLanguageFunction(
        basic, "function DateDiff(Interval: String; D1: TDateTime; D2: TDateTime): Integer", [](CallContext &c, Args &a) {
            QString iv = intervalOf(c, a[0]);
            double d1 = real(a[1]), d2 = real(a[2]);
            // Both dates are decoded whatever the interval, so an invalid one is an error even
            // where the parts are not used.
            fmt::DateTimeParts p = decode(d1), q = decode(d2);
            auto days = [](double d) { return std::floor(d); };
            // Years, quarters and months count the calendar borders crossed, not the time elapsed:
            // from 31.12.2023 to 01.01.2024 is one year.
            if (iv == u"yyyy")
                return Value(int64_t(q.year - p.year));
            // Quarters are numbered through from year 0, with (month - 1) / 3 giving 0..3. March
            // gives 0 and April 1, so 31 March to 1 April is one quarter.
            if (iv == u"q")
                return Value(int64_t((q.year * 4 + (q.month - 1) / 3) - (p.year * 4 + (p.month - 1) / 3)));
            if (iv == u"m")
                return Value(int64_t((q.year * 12 + q.month) - (p.year * 12 + p.month)));
            if (iv == u"d" || iv == u"y")
                return Value(static_cast<int64_t>(days(d2) - days(d1)));
            // Full spans of seven days, cut towards zero: 13 days give 1. From a Saturday to the
            // next day this is 0, while "ww" gives 1 because a new week has begun.
            if (iv == u"w")
                return Value(static_cast<int64_t>(std::trunc((days(d2) - days(d1)) / 7)));
            if (iv == u"ww") {
                // Sundays between: weeks counted by their first day
                auto weekStart = [&](double d) { return days(d) - (decode(d).dayOfWeek % 7); };
                // Both values are the Sundays that open their weeks, so the difference is a
                // multiple of 7 and the division leaves no remainder.
                return Value(static_cast<int64_t>((weekStart(d2) - weekStart(d1)) / 7));
            }
            // Most fractions of a day are not exact in binary, so 7:00 may come out as
            // 6.9999999999 hours. The small addition keeps floor from taking it for the hour
            // before. Clock borders are counted: 7:59 to 8:01 is one hour.
            auto unitsOf = [](double d, double perDay) { return std::floor(d * perDay + 1e-7); };
            if (iv == u"h")
                return Value(static_cast<int64_t>(unitsOf(d2, 24) - unitsOf(d1, 24)));
            if (iv == u"n")
                return Value(static_cast<int64_t>(unitsOf(d2, 1440) - unitsOf(d1, 1440)));
            // Seconds are rounded to the nearest one, which absorbs the same inexactness without
            // the addition.
            if (iv == u"s")
                return Value(static_cast<int64_t>(std::llround(d2 * 86400) - std::llround(d1 * 86400)));
            throw ScriptError(QStringLiteral("Неверный интервал: %1").arg(iv));
        });
    b.addLanguageFunction(basic,
                          "function FormatNumber(V: Double; Digits: Integer = -1; LeadingDigit: Integer = -2; "
                          "Parens: Integer = -2; Group: Integer = -2): String",
                          [](CallContext &c, Args &a) {
                              int64_t digits = a[1].toInt();
                              // A negative number of digits, as in the default, means two
                              // decimals. The cap of 15 below bounds the length of the mask.
                              if (digits < 0)
                                  digits = 2;
                              digits = std::min<int64_t>(digits, 15);
                              bool leading = a[2].toInt() != 0;
                              // The default -2 is neither 0 nor -1. It therefore switches the
                              // leading digit and the grouping on, since they test for non-zero,
                              // but leaves the parentheses off, since they need exactly -1.
                              bool parens = a[3].toInt() == -1;
                              bool group = a[4].toInt() != 0;
                              QString mask = group ? QStringLiteral("#,##0") : QStringLiteral("0");
                              if (!leading)
                                  mask = group ? QStringLiteral("#,###") : QStringLiteral("#");
                              if (digits > 0)
                                  mask += u'.' + QString(static_cast<qsizetype>(digits), u'0');
                              double v = real(a[0]);
                              // The absolute value is formatted and the sign is put on afterwards,
                              // where the choice between a minus and parentheses is made.
                              QString out = QString::fromStdString(
                                  fmt::formatFloat(mask.toStdString(), std::fabs(v), c.formatSettings()));
                              if (out.isEmpty() || out.startsWith(QChar::fromLatin1(c.formatSettings().decimalSeparator)))
                                  out = (leading ? QStringLiteral("0") : QString()) + out;
                              // The sign is added when a non-zero digit is left after rounding:
                              // -0.001 with two decimals shows zero without a minus.
                              if (v < 0 && out.contains(QRegularExpression(QStringLiteral("[1-9]"))))
                                  out = parens ? u'(' + out + u')' : u'-' + out;
                              return Value(out);
                          });
    b.addLanguageFunction(basic, "function FormatDateTime(D: Variant; NamedFormat: Variant = 0): String",
                          [](CallContext &c, Args &a) {
                              const auto &fs = c.formatSettings();
                              // FormatDateTime('dd.mm.yyyy', d) of the other languages also works here
                              if (a[0].isString() && !a[1].isString()) {
                                  Value n;
                                  // Text that is not a number, followed by something other than a
                                  // string, is taken as the mask and the second argument as the
                                  // date. A numeric string goes on to the named formats below.
                                  if (!parseNumber(a[0].rawString(), n)) {
                                      double dt = real(a[1]);
                                      return Value(QString::fromStdString(
                                          fmt::formatDateTime(a[0].rawString().toStdString(), dt, fs)));
                                  }
                              }
                              double d = a[0].isString() ? Value(convertTo(a[0], TypeRef::of(TypeKind::DateTime), fs))
                                                               .rawDouble()
                                                         : real(a[0]);
                              // Code 0 and codes outside 1..4 share the general form in the
                              // default branch.
                              switch (a[1].toInt()) {
                              case 1: return Value(QString::fromStdString(fmt::formatDateTime(fs.longDateFormat, d, fs)));
                              case 2: return Value(dateToText(d, fs));
                              case 3: return Value(timeToText(d, fs));
                              case 4:
                                  return Value(QString::fromStdString(fmt::formatDateTime(fs.shortTimeFormat, d, fs)));
                              default: {
                                  // the general form: the date unless 0, the time unless midnight
                                  double day = std::trunc(d);
                                  bool hasTime = std::fabs(d - day) > 0;
                                  // With day zero and a time, just the time is shown, so 0.5
                                  // prints as noon. 45000 prints the date alone, 45000.5 both, and
                                  // 0 the date of day zero.
                                  if (day == 0 && hasTime)
                                      return Value(timeToText(d, fs));
                                  return Value(hasTime ? dateTimeToText(d, fs) : dateToText(d, fs));
                              }
                              }
                          });
    b.addLanguageFunction(basic, "function Round(V: Double; Digits: Integer = 0): Variant", [](CallContext &, Args &a) {
        double v = real(a[0]);
        int64_t d = a[1].toInt();
        // Negative digits act like 0. The rounded integer is turned back into a real, so both
        // branches return the same type.
        if (d <= 0)
            return Value(static_cast<double>(roundValue(v).rawInt()));
        d = std::min<int64_t>(d, 15);
        double scale = std::pow(10.0, static_cast<double>(d));
        double x = v * scale;
        // In the default rounding mode halves go to the even neighbour: 0.125 with two digits is
        // scaled to 12.5, rounded to 12 and returned as 0.12.
        double r = std::nearbyint(x);
        return Value(r / scale);
    });
    // Rounds down, so Int(-2.5) is -3, while Fix below cuts towards zero and gives -2.
    b.addLanguageFunction(basic, "function Int(V: Double): Double",
                          [](CallContext &, Args &a) { return Value(std::floor(real(a[0]))); });
    b.addLanguageFunction(basic, "function Fix(V: Double): Double",
                          [](CallContext &, Args &a) { return Value(std::trunc(real(a[0]))); });
    b.addLanguageFunction(basic, "function RGB(R: Integer; G: Integer; B: Integer): Integer", [](CallContext &, Args &a) {
        // Each part is held to 0..255, because a larger one would spill into the bits of the next
        // colour. Red takes the lowest byte: RGB(255, 128, 0) is 255 + 128 * 256 = 33023.
        auto c = [](int64_t x) { return std::clamp<int64_t>(x, 0, 255); };
        return Value(c(a[0].toInt()) | (c(a[1].toInt()) << 8) | (c(a[2].toInt()) << 16));
    });
    b.addLanguageFunction(basic, "function Asc(S: String): Integer", [](CallContext &, Args &a) {
        if (a[0].rawString().isEmpty())
            throw ScriptError(QStringLiteral("Asc пустой строки"));
        return Value(static_cast<int64_t>(a[0].rawString()[0].unicode()));
    });
    // A factory for UBound and LBound. Dimensions are nested arrays, and the walk enters the first
    // element at each level, so that element stands for its whole dimension.
    auto bound = [](bool upper) {
        return [upper](CallContext &, Args &a) {
            const ArrayData *arr = a[0].arrayData();
            if (!arr)
                throw ScriptError(QStringLiteral("Значение не является массивом"));
            int64_t dim = a[1].toInt();
            Value cur = a[0];
            // Dimension 2 takes one step inwards. A dimension of 1 or less takes none and gives
            // the bound of the outer array.
            for (int64_t k = 1; k < dim; ++k) {
                const ArrayData *x = cur.arrayData();
                // An empty array has no element to enter, so asking for its inner dimension is an
                // error, just as with elements that are not arrays.
                if (!x || x->items.empty() || !x->items[0].arrayData())
                    throw ScriptError(QStringLiteral("Неверная размерность массива"));
                cur = x->items[0];
            }
            // This cannot be null: the argument was tested at the top and each step tested the
            // element it entered. An empty array with lower bound 0 gives -1 as its upper bound.
            arr = cur.arrayData();
            return Value(upper ? arr->low + static_cast<int64_t>(arr->items.size()) - 1 : arr->low);
        };
    };
    b.addLanguageFunction(basic, "function UBound(A: Variant; Dimension: Integer = 1): Integer", bound(true));
    b.addLanguageFunction(basic, "function LBound(A: Variant; Dimension: Integer = 1): Integer", bound(false));

    // With hmiProfile set, these names are not refused here. The same flag goes on to
    // addCoreClasses, so the functions and the classes are set up for one profile.
    if (!hmiProfile) {
        // template scripts reach only the worksheets and the pure built-ins
        for (const char *n : {"CreateObject", "GetObject", "Execute", "ExecuteGlobal", "Eval", "MsgBox", "InputBox",
                              "ShowMessage", "MessageDlg", "InputQuery", "Shell", "Run", "Sleep", "Application"})
            b.addRefusedName(QString::fromLatin1(n));
    }
    addCoreClasses(b, hmiProfile);
}

} // namespace platform::script
