/*
 * Builds, reads and converts the interpreter's variant values. The factory functions set type_
 * together with the matching heap_ or union member, and the accessors cast heap_ back only after
 * checking type_, so the two must change together. Copies of a value share its ObjectRef,
 * ArrayData or RoutineRef. Conversions switch on type_ and send text through parseNumber, while
 * convertTo picks the conversion by the declared type of the target place. A value that does not
 * convert ends in a ScriptError.
 */
#include "Value.h"

#include "DateParse.h"
#include "Library.h"
#include "Platform/Format/Format.h"
#include "StdText.h"

#include <QObject>

#include <cmath>
#include <limits>

namespace platform::script {

// The weak pointer reads null once the object has been deleted elsewhere, and deleting null does
// nothing, so an explicit Free followed by the last reference going deletes only once.
ObjectKeeper::~ObjectKeeper() { delete object.data(); }

Value Value::object(std::shared_ptr<ObjectRef> ref) {
    Value v;
    // A null ref becomes a Null value, so a value of type Object has a non-null heap_. isNilObject
    // and qobject dereference objectRef() relying on this.
    if (!ref)
        return null();
    v.type_ = ValueType::Object;
    v.heap_ = std::move(ref);
    return v;
}

Value Value::object(const ClassInfo *cls, QObject *object) {
    if (!object)
        return null();
    auto r = std::make_shared<ObjectRef>();
    r->cls = cls;
    r->object = object;
    return Value::object(std::move(r));
}

// Copies of the returned value share one ObjectRef and through it one keeper. Call this once per
// object: a second call makes a separate keeper, and whichever keeper ends first deletes the
// object while the other value still refers to it.
Value Value::ownedObject(const ClassInfo *cls, QObject *object) {
    if (!object)
        return null();
    auto r = std::make_shared<ObjectRef>();
    r->cls = cls;
    r->object = object;
    r->keeper = std::make_shared<ObjectKeeper>(object);
    return Value::object(std::move(r));
}

Value Value::array(std::shared_ptr<ArrayData> a) {
    Value v;
    v.type_ = ValueType::Array;
    // A null pointer gives a new empty array, so arrayData() of an Array value is not null.
    v.heap_ = a ? std::move(a) : std::make_shared<ArrayData>();
    return v;
}

// low is the script index of items[0]: with low 1 and three items the script indexes run from 1 to
// 3.
Value Value::array(std::vector<Value> items, int64_t low) {
    auto a = std::make_shared<ArrayData>();
    a->items = std::move(items);
    a->low = low;
    return array(std::move(a));
}

Value Value::routine(std::shared_ptr<RoutineRef> r) {
    Value v;
    // As with objects, a missing routine becomes Null instead of a Routine value without data.
    if (!r)
        return null();
    v.type_ = ValueType::Routine;
    v.heap_ = std::move(r);
    return v;
}

Value Value::classRef(const ClassInfo *cls) {
    Value v;
    v.type_ = ValueType::Class;
    v.u_.cls = cls;
    return v;
}

// The shared accessors take part in ownership, so the data outlives the Value they came from; the
// raw accessors in the header lend a pointer that lasts only as long as some owner does.
std::shared_ptr<ObjectRef> Value::sharedObjectRef() const {
    return type_ == ValueType::Object ? std::static_pointer_cast<ObjectRef>(heap_) : nullptr;
}
std::shared_ptr<ArrayData> Value::sharedArray() const {
    return type_ == ValueType::Array ? std::static_pointer_cast<ArrayData>(heap_) : nullptr;
}
std::shared_ptr<RoutineRef> Value::sharedRoutine() const {
    return type_ == ValueType::Routine ? std::static_pointer_cast<RoutineRef>(heap_) : nullptr;
}

// An unassigned value counts as nil too. A freed object keeps type Object and is recognised only
// by its weak pointer having gone null.
bool Value::isNilObject() const {
    if (type_ == ValueType::Null || type_ == ValueType::Empty)
        return true;
    if (type_ == ValueType::Object)
        return objectRef()->object.isNull();
    return false;
}

QObject *Value::qobject() const {
    if (type_ != ValueType::Object)
        return nullptr;
    return objectRef()->object.data();
}

QString Value::typeName(ValueType t) {
    switch (t) {
    case ValueType::Empty: return QStringLiteral("Empty");
    case ValueType::Null: return QStringLiteral("Null");
    case ValueType::Boolean: return QStringLiteral("Boolean");
    case ValueType::Integer: return QStringLiteral("Integer");
    case ValueType::Double: return QStringLiteral("Double");
    case ValueType::String: return QStringLiteral("String");
    case ValueType::Date: return QStringLiteral("TDateTime");
    case ValueType::Object: return QStringLiteral("Object");
    case ValueType::Array: return QStringLiteral("Array");
    case ValueType::Pointer: return QStringLiteral("Pointer");
    case ValueType::Routine: return QStringLiteral("Procedure");
    case ValueType::Class: return QStringLiteral("Class");
    }
    return {};
}

namespace {
// Raises the common conversion error. Text is quoted and cut to 64 characters, other values are
// named by type. Being noreturn, it lets the conversion switches end a case without a return.
[[noreturn]] void cannotConvert(const Value &v, const char *to) {
    QString what = v.type() == ValueType::String ? QStringLiteral("'%1'").arg(v.rawString().left(64))
                                                 : Value::typeName(v.type());
    // Both places are filled by one arg() call, so a "%2" inside the script's own text is not
    // taken for a placeholder.
    throw ScriptError(QStringLiteral("Не удалось преобразовать %1 в %2").arg(what, QLatin1String(to)));
}
} // namespace

// Leaves out untouched when it returns false, which happens for NaN, an infinity and a result
// outside 64 bits.
bool roundToInt(double d, int64_t &out) {
    if (!std::isfinite(d))
        return false;
    double r = std::nearbyint(d); // the default rounding mode: half to even
    // Exact halves are decided here by parity, whatever rounding mode is in force: 2.5 truncates
    // to 2, which is even and stays 2; 3.5 truncates to 3, which is odd and becomes 4; -3.5
    // becomes -4.
    if (std::fabs(d - std::trunc(d)) == 0.5) {
        double t = std::trunc(d);
        r = std::fmod(t, 2.0) == 0 ? t : t + (d > 0 ? 1 : -1);
    }
    // The bounds are -2^63 and 2^63. The lower one fits an int64_t and is accepted, the upper one
    // is one too many and is refused; casting it would be undefined.
    if (r < -9.2233720368547758e18 || r >= 9.2233720368547758e18)
        return false;
    out = static_cast<int64_t>(r);
    return true;
}

// On success out is an Integer or a Double, nothing else, and the callers rely on that. On failure
// out keeps its old value.
bool parseNumber(const QString &textIn, Value &out) {
    QString text = textIn.trimmed();
    if (text.isEmpty())
        return false;
    bool neg = false;
    // The sign is taken off before the prefix test, so "-$10" is read as hexadecimal 16 and then
    // negated to -16.
    QStringView s(text);
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        neg = s[0] == u'-';
        s = s.mid(1);
    }
    // A prefix counts only with something after it. A bare "$" or "0x" goes on to the character
    // loop and is refused there.
    auto hexPrefix = [&](QStringView pfx) { return s.size() > pfx.size() && s.startsWith(pfx, Qt::CaseInsensitive); };
    int skip = hexPrefix(u"$") ? 1 : (hexPrefix(u"0x") || hexPrefix(u"&H")) ? 2 : 0;
    if (skip) {
        bool ok = false;
        // Parsed as unsigned so that all 64 bits can be written: $FFFFFFFFFFFFFFFF is accepted and
        // becomes -1 in the cast below.
        qulonglong v = s.mid(skip).toULongLong(&ok, 16);
        if (!ok)
            return false;
        int64_t i = static_cast<int64_t>(v);
        out = Value(neg ? -i : i);
        return true;
    }
    bool integral = true;
    for (QChar c : s) {
        if (c.isDigit())
            continue;
        if (c == u'.' || c == u',' || c == u'e' || c == u'E' || c == u'+' || c == u'-') {
            integral = false;
            continue;
        }
        return false;
    }
    if (s.isEmpty())
        return false;
    // Digits too many for 64 bits are not an error: 9223372036854775808 fails here and goes on to
    // become a Double.
    if (integral) {
        bool ok = false;
        qlonglong v = s.toLongLong(&ok, 10);
        if (ok) {
            out = Value(static_cast<int64_t>(neg ? -v : v));
            return true;
        }
    }
    QString t = s.toString();
    int commas = t.count(u',');
    int points = t.count(u'.');
    // One separator at most, because either character may be the decimal one: "1,5" is 1.5, while
    // "1,234.5" is refused rather than guessed at.
    if (commas + points > 1)
        return false;
    t.replace(u',', u'.');
    // Refuses a second sign, as in "--5", and an exponent without a mantissa, as in "e5"; ".5" is
    // allowed.
    if (!t[0].isDigit() && t[0] != u'.')
        return false;
    bool ok = false;
    double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    out = Value(neg ? -d : d);
    return true;
}

QString formatReal(double d, const platform::format::FormatSettings &fs) { return generalFloat(d, 15, fs); }

bool Value::toBool() const {
    switch (type_) {
    case ValueType::Empty:
    case ValueType::Null: return false;
    case ValueType::Boolean: return u_.b;
    case ValueType::Integer: return u_.i != 0;
    case ValueType::Double:
    case ValueType::Date: return u_.d != 0;
    case ValueType::Pointer: return u_.p != 0;
    // The words are tried first, then a number: "0,0" is false, "-1" is true, and text that is
    // neither raises an error.
    case ValueType::String: {
        QString t = str_.trimmed();
        if (t.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(u"false", Qt::CaseInsensitive) == 0)
            return false;
        Value n;
        if (parseNumber(t, n))
            return n.type() == ValueType::Integer ? n.rawInt() != 0 : n.rawDouble() != 0;
        cannotConvert(*this, "Boolean");
    }
    // Tests whether the object still exists, so a reference turns false once its object is freed.
    case ValueType::Object: return !isNilObject();
    default: cannotConvert(*this, "Boolean");
    }
}

int64_t Value::toInt() const {
    switch (type_) {
    case ValueType::Empty:
    case ValueType::Null: return 0;
    case ValueType::Boolean: return u_.b ? 1 : 0;
    case ValueType::Integer: return u_.i;
    // A pointer of 2^63 or more comes out negative; toPointer turns that integer back into the
    // same pointer.
    case ValueType::Pointer: return static_cast<int64_t>(u_.p);
    case ValueType::Double:
    case ValueType::Date: {
        int64_t i = 0;
        if (!roundToInt(u_.d, i))
            throw ScriptError(QStringLiteral("Число вне допустимого диапазона"));
        return i;
    }
    case ValueType::String: {
        Value n;
        if (!parseNumber(str_, n))
            cannotConvert(*this, "Integer");
        // The parsed value is an Integer or a Double, so this recurses once. "2.5" is parsed to
        // 2.5 and then rounds to 2.
        return n.toInt();
    }
    default: cannotConvert(*this, "Integer");
    }
}

double Value::toDouble() const {
    switch (type_) {
    case ValueType::Empty:
    case ValueType::Null: return 0;
    case ValueType::Boolean: return u_.b ? 1 : 0;
    // Integers beyond 2^53 may lose their lowest digits here.
    case ValueType::Integer: return static_cast<double>(u_.i);
    case ValueType::Pointer: return static_cast<double>(u_.p);
    case ValueType::Double:
    case ValueType::Date: return u_.d;
    case ValueType::String: {
        Value n;
        if (!parseNumber(str_, n))
            cannotConvert(*this, "Double");
        return n.toDouble();
    }
    default: cannotConvert(*this, "Double");
    }
}

uint64_t Value::toPointer() const {
    switch (type_) {
    case ValueType::Pointer: return u_.p;
    case ValueType::Empty:
    case ValueType::Null: return 0;
    case ValueType::Integer: return static_cast<uint64_t>(u_.i);
    case ValueType::Double: {
        // The negated comparison refuses NaN along with negative numbers. The upper limit is 2^64,
        // the first value that no longer fits.
        if (!(u_.d >= 0) || u_.d >= 1.8446744073709552e19)
            throw ScriptError(QStringLiteral("Число вне допустимого диапазона"));
        return static_cast<uint64_t>(std::nearbyint(u_.d));
    }
    case ValueType::String: {
        bool ok = false;
        // Tried before parseNumber to keep large pointers exact: 18446744073709551615 exceeds a
        // signed integer, would become a Double rounded up to 2^64, and would then be refused as
        // out of range.
        qulonglong p = str_.trimmed().toULongLong(&ok, 10);
        if (ok)
            return p;
        Value n;
        if (!parseNumber(str_, n))
            cannotConvert(*this, "Pointer");
        return n.toPointer();
    }
    default: cannotConvert(*this, "Pointer");
    }
}

QString Value::toString(const platform::format::FormatSettings &fs) const {
    switch (type_) {
    case ValueType::Empty:
    case ValueType::Null: return QString();
    case ValueType::Boolean: return u_.b ? QStringLiteral("True") : QStringLiteral("False");
    case ValueType::Integer: return QString::number(u_.i);
    case ValueType::Pointer: return QString::number(u_.p);
    case ValueType::Double: return formatReal(u_.d, fs);
    case ValueType::Date: return dateTimeToText(u_.d, fs);
    case ValueType::String: return str_;
    // Objects, arrays, routines and classes have no text form and raise an error.
    default: cannotConvert(*this, "String");
    }
}

QString Value::toString() const { return toString(platform::format::formatSettings()); }

namespace {
// Keeps the low bits instead of raising an error: 300 becomes 44 as a Byte, -1 becomes 65535 as a
// Word, and 2147483648 becomes -2147483648 as an Int32.
int64_t wrapTo(int64_t v, TypeKind k) {
    switch (k) {
    case TypeKind::Int32: return static_cast<int32_t>(static_cast<uint32_t>(v));
    case TypeKind::Byte: return v & 0xFF;
    case TypeKind::Word: return v & 0xFFFF;
    default: return v;
    }
}
} // namespace

double checkedReal(double r) {
    if (std::isnan(r))
        throw ScriptError(QStringLiteral("Недопустимая операция с плавающей точкой"));
    if (std::isinf(r))
        throw ScriptError(QStringLiteral("Переполнение при операции с плавающей точкой"));
    return r;
}

// Chooses by the kind of the target place. A value already of the matching type is mostly returned
// as it is, and the remaining ones go through the toX methods, whose errors pass on to the caller.
Value convertTo(const Value &v, const TypeRef &t, const platform::format::FormatSettings &fs) {
    switch (t.kind) {
    case TypeKind::Variant: return v;
    case TypeKind::Integer:
        if (v.type() == ValueType::Integer)
            return v;
        return Value(v.toInt());
    case TypeKind::Int32:
    case TypeKind::Byte:
    case TypeKind::Word: return Value(wrapTo(v.toInt(), t.kind));
    case TypeKind::Boolean:
        if (v.type() == ValueType::Boolean)
            return v;
        return Value(v.toBool());
    case TypeKind::Single: {
        // A real beyond the single range is an overflow, never an infinity in the place.
        const double d = v.toDouble();
        const auto f = static_cast<float>(d);
        // Raises only when the narrowing itself made the infinity, as with 1e39; an infinite or
        // NaN source passes through.
        if (std::isinf(f) && std::isfinite(d))
            checkedReal(static_cast<double>(f));
        // Widened back to double but with single precision kept: 0.1 is stored as about
        // 0.100000001490116.
        return Value(static_cast<double>(f));
    }
    case TypeKind::Double:
        if (v.type() == ValueType::Double)
            return v;
        return Value(v.toDouble());
    case TypeKind::String:
        if (v.type() == ValueType::String)
            return v;
        return Value(v.toString(fs));
    case TypeKind::Char: {
        // An Integer is a character code, so 65 gives "A". Other values go through their text, so
        // the string "65" gives "6".
        if (v.type() == ValueType::Integer)
            return Value(QString(QChar(static_cast<char16_t>(v.rawInt() & 0xFFFF))));
        QString s = v.toString(fs);
        return Value(s.left(1));
    }
    case TypeKind::DateTime:
        if (v.type() == ValueType::Date)
            return v;
        if (v.type() == ValueType::String) {
            double d = 0;
            if (!textToDateTime(v.rawString(), fs, d, true, true))
                throw ScriptError(QStringLiteral("'%1' не является датой и временем").arg(v.rawString().left(64)));
            return Value::date(d);
        }
        return Value::date(v.toDouble());
    case TypeKind::Pointer:
        if (v.type() == ValueType::Pointer)
            return v;
        return Value::pointer(v.toPointer());
    case TypeKind::Object:
        switch (v.type()) {
        case ValueType::Object:
        case ValueType::Null: return v;
        case ValueType::Empty: return Value::null();
        case ValueType::Integer:
            // Integer 0 is accepted as nil; other integers leave the switch and raise the error
            // below.
            if (v.rawInt() == 0)
                return Value::null();
            break;
        default: break;
        }
        throw ScriptError(QStringLiteral("Несовместимые типы: %1 и %2").arg(Value::typeName(v.type()), t.className));
    case TypeKind::Array:
        // The result shares its ArrayData with v, so a change to the elements through one is seen
        // through the other.
        if (v.type() == ValueType::Array)
            return v;
        if (v.type() == ValueType::Empty || v.type() == ValueType::Null)
            return defaultValue(t);
        throw ScriptError(QStringLiteral("Несовместимые типы: %1 и массив").arg(Value::typeName(v.type())));
    }
    return v;
}

Value defaultValue(const TypeRef &t) {
    switch (t.kind) {
    case TypeKind::Variant: return Value();
    case TypeKind::Integer:
    case TypeKind::Int32:
    case TypeKind::Byte:
    case TypeKind::Word: return Value(int64_t(0));
    case TypeKind::Boolean: return Value(false);
    case TypeKind::Single:
    case TypeKind::Double: return Value(0.0);
    case TypeKind::String:
    case TypeKind::Char: return Value(QString());
    case TypeKind::DateTime: return Value::date(0);
    case TypeKind::Pointer: return Value::pointer(0);
    case TypeKind::Object: return Value::null();
    case TypeKind::Array: {
        // A dynamic array starts empty with low index 0, in an ArrayData of its own.
        if (t.bounds.empty())
            return Value::array(std::make_shared<ArrayData>());
        // static bounds: nested arrays, each element the element type's default
        std::function<Value(size_t)> build = [&](size_t dim) -> Value {
            auto a = std::make_shared<ArrayData>();
            a->low = t.bounds[dim].first;
            // Both bounds are inclusive: 5..7 gives 7 - 5 + 1 = 3 elements with low 5.
            int64_t n = t.bounds[dim].second - t.bounds[dim].first + 1;
            a->items.reserve(static_cast<size_t>(n));
            // Builds a new value per element, so rows do not share data. Bounds 0..1 and 5..7 give
            // an outer array of two separate arrays of three. The innermost dimension takes the
            // element type's default, or an Empty value when no element type is given.
            for (int64_t i = 0; i < n; ++i)
                a->items.push_back(dim + 1 < t.bounds.size() ? build(dim + 1)
                                                             : (t.element ? defaultValue(*t.element) : Value()));
            return Value::array(std::move(a));
        };
        return build(0);
    }
    }
    return Value();
}

} // namespace platform::script
