#pragma once
// Operators on values, by the rules of Languages.md.
#include "Ast.h"
#include "Library.h"
#include "Value.h"

namespace platform::script {

Value binaryOp(ast::Op op, const Value &a, const Value &b, CallContext &ctx);
Value unaryOp(ast::Op op, const Value &a, CallContext &ctx);

// Loose comparison: -1, 0, 1; false when the two cannot be ordered (ok = false).
int compareValues(const Value &a, const Value &b, const platform::format::FormatSettings &fs, bool &ok);
bool looseEqual(const Value &a, const Value &b, const platform::format::FormatSettings &fs);
bool strictEqual(const Value &a, const Value &b);

// Truth of a condition: Booleans as they are, numbers not zero, "True"/"False", objects not nil.
inline bool truth(const Value &v) {
    if (v.type() == ValueType::Boolean)
        return v.rawBool();
    return v.toBool();
}
// Truth in JScript and C++Script: besides the above, a string is true when not empty, an
// array or routine always.
inline bool truthC(const Value &v) {
    switch (v.type()) {
    case ValueType::Boolean: return v.rawBool();
    case ValueType::String: return !v.rawString().isEmpty();
    case ValueType::Array:
    case ValueType::Routine:
    case ValueType::Class: return true;
    default: return v.toBool();
    }
}

} // namespace platform::script
