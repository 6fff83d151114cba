#include "Ops.h"

#include "Platform/Format/Format.h"
#include "Runtime.h"

#include <QObject>

#include <cmath>

namespace platform::script {

using ast::Op;

namespace {

bool isIntegral(const Value &v) {
    switch (v.type()) {
    case ValueType::Integer:
    case ValueType::Boolean:
    case ValueType::Empty:
    case ValueType::Null:
    case ValueType::Pointer: return true;
    default: return false;
    }
}

// The value as a number: strings are read ("1,5" and "1.5"), others converted.
Value numeric(const Value &v) {
    if (v.type() == ValueType::String) {
        Value n;
        if (!parseNumber(v.rawString(), n))
            throw ScriptError(QStringLiteral("Не удалось преобразовать '%1' в число").arg(v.rawString().left(64)));
        return n;
    }
    if (v.type() == ValueType::Integer || v.type() == ValueType::Double || v.type() == ValueType::Date)
        return v;
    if (v.type() == ValueType::Boolean || v.type() == ValueType::Empty || v.type() == ValueType::Null ||
        v.type() == ValueType::Pointer)
        return Value(v.toInt());
    throw ScriptError(QStringLiteral("Несовместимые типы: %1 в числовом выражении").arg(Value::typeName(v.type())));
}

QString joined(const QString &a, const QString &b, CallContext &ctx) {
    ctx.checkStringLength(a.size() + b.size());
    return a + b;
}

[[noreturn]] void divByZero() { throw ScriptError(QStringLiteral("Деление на ноль")); }

Value arith(Op op, const Value &x, const Value &y) {
    Value a = numeric(x), b = numeric(y);
    bool date = a.type() == ValueType::Date || b.type() == ValueType::Date;
    if (a.type() == ValueType::Integer && b.type() == ValueType::Integer) {
        int64_t r = 0, p = a.rawInt(), q = b.rawInt();
        switch (op) {
        case Op::Add:
            if (!__builtin_add_overflow(p, q, &r))
                return Value(r);
            return Value(static_cast<double>(p) + static_cast<double>(q));
        case Op::Sub:
            if (!__builtin_sub_overflow(p, q, &r))
                return Value(r);
            return Value(static_cast<double>(p) - static_cast<double>(q));
        case Op::Mul:
            if (!__builtin_mul_overflow(p, q, &r))
                return Value(r);
            return Value(static_cast<double>(p) * static_cast<double>(q));
        default: break;
        }
    }
    double p = a.toDouble(), q = b.toDouble(), r = 0;
    switch (op) {
    case Op::Add: r = p + q; break;
    case Op::Sub: r = p - q; break;
    case Op::Mul: r = p * q; break;
    default: break;
    }
    r = checkedReal(r);
    if (date) {
        // date +- number is a date; date - date a number of days
        if (op == Op::Sub && a.type() == ValueType::Date && b.type() == ValueType::Date)
            return Value(r);
        if (op != Op::Mul)
            return Value::date(r);
    }
    return Value(r);
}

Value setOp(Op op, const ArrayData &a, const ArrayData &b, const platform::format::FormatSettings &fs) {
    std::vector<Value> out;
    auto contains = [&](const ArrayData &s, const Value &v) {
        for (const Value &x : s.items)
            if (looseEqual(x, v, fs))
                return true;
        return false;
    };
    if (op == Op::Add) {
        out = a.items;
        for (const Value &v : b.items)
            if (!contains(a, v))
                out.push_back(v);
    } else if (op == Op::Sub) {
        for (const Value &v : a.items)
            if (!contains(b, v))
                out.push_back(v);
    } else {
        for (const Value &v : a.items)
            if (contains(b, v))
                out.push_back(v);
    }
    return Value::array(std::move(out));
}

int64_t shiftCount(const Value &v) { return v.toInt() & 63; }

} // namespace

int compareValues(const Value &a, const Value &b, const platform::format::FormatSettings &fs, bool &ok) {
    ok = true;
    ValueType ta = a.type(), tb = b.type();
    if (ta == ValueType::String && tb == ValueType::String) {
        int c = QString::compare(a.rawString(), b.rawString(), Qt::CaseSensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (ta == ValueType::Null || tb == ValueType::Null) {
        if (ta == tb)
            return 0;
        // nil against an object: equal when the object is gone
        const Value &other = ta == ValueType::Null ? b : a;
        if (other.type() == ValueType::Object || other.type() == ValueType::Empty)
            return other.isNilObject() ? 0 : 1;
        ok = false;
        return 1;
    }
    if (ta == ValueType::Object || tb == ValueType::Object || ta == ValueType::Array || tb == ValueType::Array ||
        ta == ValueType::Routine || tb == ValueType::Routine || ta == ValueType::Class || tb == ValueType::Class) {
        ok = false;
        if (ta != tb) {
            if ((ta == ValueType::Empty && b.isNilObject()) || (tb == ValueType::Empty && a.isNilObject())) {
                ok = true;
                return 0;
            }
            return 1;
        }
        switch (ta) {
        case ValueType::Object: return a.qobject() == b.qobject() ? 0 : 1;
        case ValueType::Array: return a.arrayData() == b.arrayData() ? 0 : 1;
        case ValueType::Routine: {
            auto *x = a.routineRef();
            auto *y = b.routineRef();
            return x->routine == y->routine && x->program == y->program ? 0 : 1;
        }
        case ValueType::Class: return a.classInfo() == b.classInfo() ? 0 : 1;
        default: return 1;
        }
    }
    if (ta == ValueType::String || tb == ValueType::String) {
        const Value &s = ta == ValueType::String ? a : b;
        const Value &n = ta == ValueType::String ? b : a;
        if (n.type() == ValueType::Empty) {
            int c = s.rawString().isEmpty() ? 0 : 1;
            return ta == ValueType::String ? c : -c;
        }
        Value parsed;
        if (parseNumber(s.rawString(), parsed)) {
            double x = ta == ValueType::String ? parsed.toDouble() : a.toDouble();
            double y = ta == ValueType::String ? b.toDouble() : parsed.toDouble();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        QString x = a.toString(fs), y = b.toString(fs);
        int c = QString::compare(x, y, Qt::CaseSensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (isIntegral(a) && isIntegral(b) && ta != ValueType::Pointer && tb != ValueType::Pointer) {
        int64_t x = a.toInt(), y = b.toInt();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (ta == ValueType::Pointer && tb == ValueType::Pointer) {
        uint64_t x = a.rawPointer(), y = b.rawPointer();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    double x = a.toDouble(), y = b.toDouble();
    if (std::isnan(x) || std::isnan(y)) {
        ok = false;
        return 1;
    }
    return x < y ? -1 : x > y ? 1 : 0;
}

bool looseEqual(const Value &a, const Value &b, const platform::format::FormatSettings &fs) {
    bool ok = true;
    int c = compareValues(a, b, fs, ok);
    return c == 0;
}

bool strictEqual(const Value &a, const Value &b) {
    auto cat = [](ValueType t) {
        switch (t) {
        case ValueType::Integer:
        case ValueType::Double:
        case ValueType::Date: return 1;
        default: return static_cast<int>(t) + 10;
        }
    };
    if (cat(a.type()) != cat(b.type()))
        return false;
    static const platform::format::FormatSettings fs;
    return looseEqual(a, b, fs);
}

Value binaryOp(Op op, const Value &a, const Value &b, CallContext &ctx) {
    const auto &fs = ctx.formatSettings();
    switch (op) {
    case Op::Add:
        if (a.type() == ValueType::String && (b.type() == ValueType::String || b.type() == ValueType::Empty))
            return Value(joined(a.rawString(), b.type() == ValueType::String ? b.rawString() : QString(), ctx));
        if (b.type() == ValueType::String && a.type() == ValueType::Empty)
            return b;
        if (a.type() == ValueType::Array && b.type() == ValueType::Array)
            return setOp(op, *a.arrayData(), *b.arrayData(), fs);
        return arith(op, a, b);
    case Op::AddConcat:
        if (a.type() == ValueType::String || b.type() == ValueType::String)
            return Value(joined(a.toString(fs), b.toString(fs), ctx));
        return arith(Op::Add, a, b);
    case Op::Sub:
    case Op::Mul:
        if (a.type() == ValueType::Array && b.type() == ValueType::Array)
            return setOp(op, *a.arrayData(), *b.arrayData(), fs);
        return arith(op, a, b);
    case Op::Concat: return Value(joined(a.toString(fs), b.toString(fs), ctx));
    case Op::DivReal: {
        double q = numeric(b).toDouble();
        if (q == 0)
            divByZero();
        return Value(checkedReal(numeric(a).toDouble() / q));
    }
    case Op::DivC: {
        Value x = numeric(a), y = numeric(b);
        if (x.type() == ValueType::Integer && y.type() == ValueType::Integer) {
            if (y.rawInt() == 0)
                divByZero();
            if (y.rawInt() == -1)
                return arith(Op::Mul, x, Value(int64_t(-1)));
            return Value(x.rawInt() / y.rawInt());
        }
        double q = y.toDouble();
        if (q == 0)
            divByZero();
        return Value(checkedReal(x.toDouble() / q));
    }
    case Op::IntDiv:
    case Op::Mod: {
        int64_t x = numeric(a).toInt(), y = numeric(b).toInt();
        if (y == 0)
            divByZero();
        if (y == -1)
            return op == Op::Mod ? Value(int64_t(0)) : arith(Op::Mul, Value(x), Value(int64_t(-1)));
        return Value(op == Op::Mod ? x % y : x / y);
    }
    case Op::ModC: {
        Value x = numeric(a), y = numeric(b);
        if (x.type() == ValueType::Integer && y.type() == ValueType::Integer) {
            if (y.rawInt() == 0)
                divByZero();
            if (y.rawInt() == -1)
                return Value(int64_t(0));
            return Value(x.rawInt() % y.rawInt());
        }
        double q = y.toDouble();
        if (q == 0)
            divByZero();
        return Value(checkedReal(std::fmod(x.toDouble(), q)));
    }
    case Op::Power: return Value(checkedReal(std::pow(numeric(a).toDouble(), numeric(b).toDouble())));
    case Op::Shl: return Value(static_cast<int64_t>(static_cast<uint64_t>(numeric(a).toInt()) << shiftCount(b)));
    case Op::Shr: return Value(static_cast<int64_t>(static_cast<uint64_t>(numeric(a).toInt()) >> shiftCount(b)));
    case Op::Sar: return Value(numeric(a).toInt() >> shiftCount(b));
    case Op::And:
    case Op::AndThen:
    case Op::Or:
    case Op::OrElse:
    case Op::Xor:
        if (a.type() == ValueType::Boolean && b.type() == ValueType::Boolean) {
            bool x = a.rawBool(), y = b.rawBool();
            return Value(op == Op::And || op == Op::AndThen ? (x && y) : op == Op::Xor ? (x != y) : (x || y));
        }
        if (a.type() == ValueType::Boolean || b.type() == ValueType::Boolean) {
            // a Boolean with a non-Boolean: logical when the other reads as one
            if (a.type() == ValueType::String || b.type() == ValueType::String) {
                bool x = a.toBool(), y = b.toBool();
                return Value(op == Op::And || op == Op::AndThen ? (x && y) : op == Op::Xor ? (x != y) : (x || y));
            }
        }
        {
            int64_t x = numeric(a).toInt(), y = numeric(b).toInt();
            return Value(op == Op::And || op == Op::AndThen ? (x & y) : op == Op::Xor ? (x ^ y) : (x | y));
        }
    case Op::BitAnd: return Value(numeric(a).toInt() & numeric(b).toInt());
    case Op::BitOr: return Value(numeric(a).toInt() | numeric(b).toInt());
    case Op::BitXor: return Value(numeric(a).toInt() ^ numeric(b).toInt());
    case Op::Eq: return Value(looseEqual(a, b, fs));
    case Op::Ne: return Value(!looseEqual(a, b, fs));
    case Op::StrictEq: return Value(strictEqual(a, b));
    case Op::StrictNe: return Value(!strictEqual(a, b));
    case Op::Lt:
    case Op::Le:
    case Op::Gt:
    case Op::Ge: {
        bool ok = true;
        int c = compareValues(a, b, fs, ok);
        if (!ok) {
            if (a.type() == ValueType::Object || b.type() == ValueType::Object || a.type() == ValueType::Array ||
                b.type() == ValueType::Array)
                throw ScriptError(QStringLiteral("Несравнимые значения: %1 и %2")
                                      .arg(Value::typeName(a.type()), Value::typeName(b.type())));
            return Value(false);
        }
        switch (op) {
        case Op::Lt: return Value(c < 0);
        case Op::Le: return Value(c <= 0);
        case Op::Gt: return Value(c > 0);
        default: return Value(c >= 0);
        }
    }
    case Op::In: {
        if (b.type() != ValueType::Array)
            throw ScriptError(QStringLiteral("Справа от in должно стоять множество или массив"));
        for (const Value &x : b.arrayData()->items)
            if (looseEqual(a, x, fs))
                return Value(true);
        return Value(false);
    }
    default: break;
    }
    throw ScriptError(QStringLiteral("Недопустимая операция"));
}

Value unaryOp(Op op, const Value &a, CallContext &) {
    switch (op) {
    case Op::Neg: {
        Value n = numeric(a);
        if (n.type() == ValueType::Integer) {
            if (n.rawInt() == INT64_MIN)
                return Value(-static_cast<double>(n.rawInt()));
            return Value(-n.rawInt());
        }
        if (n.type() == ValueType::Date)
            return Value::date(-n.rawDouble());
        return Value(-n.toDouble());
    }
    case Op::Plus: return numeric(a);
    case Op::Not:
        if (a.type() == ValueType::Boolean)
            return Value(!a.rawBool());
        if (a.type() == ValueType::Integer)
            return Value(~a.rawInt());
        if (a.type() == ValueType::String || a.type() == ValueType::Object || a.type() == ValueType::Null ||
            a.type() == ValueType::Empty)
            return Value(!a.toBool());
        return Value(~numeric(a).toInt());
    case Op::LNot: return Value(!truthC(a));
    case Op::BitNot: return Value(~numeric(a).toInt());
    default: break;
    }
    throw ScriptError(QStringLiteral("Недопустимая операция"));
}

} // namespace platform::script
