/*
 * Runs a compiled script by walking a tree of nodes. A statement enters through run, which calls
 * the hooks and positions errors, and gives back a Flow that tells the enclosing nodes whether to
 * go on, leave a loop or leave the routine. Expressions give a Value from eval; those that name a
 * place also offer assign and ref, the latter for var parameters. Nodes stay unchanged while they
 * run: variables, the pending break kind and the error mode live in Execution and its frames. The
 * order in which operands are evaluated is visible to scripts, so it must be kept.
 */
#pragma once
// Executable nodes: expressions evaluate, statements execute. Built by the compiler only.
#include "Ops.h"
#include "Runtime.h"

#include <cmath>

namespace platform::script::nodes {

using ast::Op;

// Runs one statement: the step and the line hook first, the position put on errors.
struct StmtBase : Stmt {
    // Set for pure containers. run then skips the statement hook, so that a block does not count
    // as a step besides the statements in it.
    bool isBlock = false;
};

// The cast needs each statement passed in to derive from StmtBase. A Flow other than Normal is
// passed on untouched for the caller to act on.
inline Flow run(Execution &ex, const Stmt &s) {
    const bool block = static_cast<const StmtBase &>(s).isBlock;
    if (!block)
        ex.beforeStatement(s);
    try {
        return s.exec(ex);
    } catch (ScriptError &e) {
        // The innermost statement sees the error first and stamps its own position; the outer ones
        // find it already set and leave it alone.
        if (!e.hasPosition())
            e.setPosition(s.line, s.col);
        // In resume-next mode the failed statement counts as finished and its successor runs.
        // Blocks are left out, since their inner statements have already had this chance and
        // swallowing here would drop the rest of the block.
        if (!block && ex.frame()->resumeNext)
            return Flow::Normal;
        throw;
    }
}

// ----- references for var parameters

struct SlotRef : RefData {
    // Points at the variable's slot without owning it, so the slot must neither move nor die while
    // the reference is in use. Writes are converted to the declared type, except for Variant,
    // which takes the value as it comes.
    Value *p;
    const TypeRef *type;
    SlotRef(Value *pp, const TypeRef *t) : p(pp), type(t) {}
    Value get(Execution &) override { return *p; }
    void set(Execution &ex, const Value &v) override {
        *p = type->kind == TypeKind::Variant ? v : convertTo(v, *type, ex.formatSettings());
    }
};

// Holds its own value, so a write stays in this object and does not reach any variable of the
// script.
struct ValueRef : RefData {
    Value v;
    explicit ValueRef(Value x) : v(std::move(x)) {}
    Value get(Execution &) override { return v; }
    void set(Execution &, const Value &x) override { v = x; }
};

// Keeps only the expression and evaluates it anew at each get and set. The node is borrowed from
// the tree and must outlive the reference.
struct ExprRef : RefData {
    const Expr *e; // a place whose own parts have no side effects worth repeating
    explicit ExprRef(const Expr *x) : e(x) {}
    Value get(Execution &ex) override { return e->eval(ex); }
    void set(Execution &ex, const Value &v) override { e->assign(ex, v); }
};

// The object is evaluated once, when the reference is made, while the member is read and written
// live. If the variable that held the object changes during the call, the reference still
// addresses the first object.
struct MemberRef : RefData {
    Value obj;
    QString key, name;
    int line, col;
    Value get(Execution &ex) override { return ex.getMember(obj, key, name, line, col); }
    void set(Execution &ex, const Value &v) override { ex.setMember(obj, key, name, v, line, col); }
};

// Base and indexes are fixed when the reference is made: after passing a[i], a change of i in the
// callee does not shift the element meant.
struct IndexRef : RefData {
    Value base;
    std::vector<Value> idx;
    int line, col;
    Value get(Execution &ex) override { return ex.index(base, idx, line, col); }
    void set(Execution &ex, const Value &v) override { ex.setIndex(base, idx, v, line, col); }
};

// ----- expressions

struct ConstE : Expr {
    Value v;
    explicit ConstE(Value x) : v(std::move(x)) {}
    Value eval(Execution &) const override { return v; }
};

struct LocalE : Expr {
    int slot;
    const TypeRef *type;
    LocalE(int s, const TypeRef *t) : slot(s), type(t) {}
    Value eval(Execution &ex) const override { return ex.local(slot); }
    bool isLValue() const override { return true; }
    // The slot is looked up and the value converted at each write, so a variable keeps its
    // declared type whatever is assigned to it. A conversion that raises leaves the old value in
    // place.
    void assign(Execution &ex, const Value &v) const override {
        ex.local(slot) = type->kind == TypeKind::Variant ? v : convertTo(v, *type, ex.formatSettings());
    }
    std::shared_ptr<RefData> ref(Execution &ex) const override {
        return std::make_shared<SlotRef>(&ex.local(slot), type);
    }
};

// A var parameter: reads and writes go to the caller's place.
struct LocalRefE : Expr {
    int slot;
    const TypeRef *type;
    LocalRefE(int s, const TypeRef *t) : slot(s), type(t) {}
    Value eval(Execution &ex) const override { return ex.frame()->refs[slot]->get(ex); }
    bool isLValue() const override { return true; }
    void assign(Execution &ex, const Value &v) const override {
        // The value is first converted to the parameter's own type; the caller's place then
        // applies its own rule in set.
        ex.frame()->refs[slot]->set(ex, type->kind == TypeKind::Variant ? v : convertTo(v, *type, ex.formatSettings()));
    }
    // Passes on the reference it was given instead of wrapping it, so a var parameter handed down
    // through several calls still leads straight to the first caller's place.
    std::shared_ptr<RefData> ref(Execution &ex) const override { return ex.frame()->refs[slot]; }
};

struct GlobalE : Expr {
    int slot;
    const TypeRef *type;
    GlobalE(int s, const TypeRef *t) : slot(s), type(t) {}
    Value eval(Execution &ex) const override { return ex.global(slot); }
    bool isLValue() const override { return true; }
    void assign(Execution &ex, const Value &v) const override {
        ex.global(slot) = type->kind == TypeKind::Variant ? v : convertTo(v, *type, ex.formatSettings());
    }
    std::shared_ptr<RefData> ref(Execution &ex) const override {
        return std::make_shared<SlotRef>(&ex.global(slot), type);
    }
};

struct HostObjectE : Expr {
    // Must be set to a valid position in the host's object list before eval, as the access is not
    // range checked.
    int index = -1;
    Value eval(Execution &ex) const override { return ex.program().host->objects[static_cast<size_t>(index)].value; }
};

struct ClassE : Expr {
    const ClassInfo *cls;
    explicit ClassE(const ClassInfo *c) : cls(c) {}
    Value eval(Execution &) const override { return Value::classRef(cls); }
};

struct MemberE : Expr {
    ExprP obj;
    QString key, name;
    Value eval(Execution &ex) const override { return ex.getMember(obj->eval(ex), key, name, line, col); }
    bool isLValue() const override { return true; }
    // The value is already computed when the object expression runs, so in an assignment the right
    // side comes first.
    void assign(Execution &ex, const Value &v) const override {
        Value o = obj->eval(ex);
        ex.setMember(o, key, name, v, line, col);
    }
    std::shared_ptr<RefData> ref(Execution &ex) const override {
        auto r = std::make_shared<MemberRef>();
        r->obj = obj->eval(ex);
        r->key = key;
        r->name = name;
        r->line = line;
        r->col = col;
        return r;
    }
};

// Evaluates from left to right and fills two parallel lists: exprs[i] is the expression that gave
// vals[i], so the callee can still get from a value to the place it came from. The expressions are
// borrowed from the tree.
inline void evalArgs(Execution &ex, const std::vector<ExprP> &args, std::vector<Value> &vals,
                     std::vector<const Expr *> &exprs) {
    vals.reserve(args.size());
    exprs.reserve(args.size());
    for (const ExprP &a : args) {
        vals.push_back(a->eval(ex));
        exprs.push_back(a.get());
    }
}

struct CallMemberE : Expr {
    ExprP obj;
    QString key, name;
    std::vector<ExprP> args;
    // The object is evaluated before the arguments, and once only, whatever callMember then makes
    // of the name.
    Value eval(Execution &ex) const override {
        Value o = obj->eval(ex);
        std::vector<Value> vals;
        std::vector<const Expr *> exprs;
        evalArgs(ex, args, vals, exprs);
        return ex.callMember(o, key, name, vals, exprs, line, col);
    }
};

// obj.Prop[i] / obj.Items(i): an indexed property, or an indexed value of a plain property.
struct MemberIndexE : Expr {
    ExprP obj;
    QString key, name;
    std::vector<ExprP> idx;
    // Reading takes the same road as a method call, because obj.Name(i) may be either and
    // callMember decides when the class is known.
    Value eval(Execution &ex) const override {
        Value o = obj->eval(ex);
        std::vector<Value> vals;
        std::vector<const Expr *> exprs;
        evalArgs(ex, idx, vals, exprs);
        return ex.callMember(o, key, name, vals, exprs, line, col);
    }
    bool isLValue() const override { return true; }
    void assign(Execution &ex, const Value &v) const override;
    std::shared_ptr<RefData> ref(Execution &) const override { return std::make_shared<ExprRef>(this); }
};

struct IndexE : Expr {
    ExprP base;
    std::vector<ExprP> idx;
    bool grow = false; // JScript: a[length] appends
    Value eval(Execution &ex) const override {
        Value b = base->eval(ex);
        std::vector<Value> vals;
        vals.reserve(idx.size());
        for (const ExprP &e : idx)
            vals.push_back(e->eval(ex));
        return ex.index(b, vals, line, col);
    }
    bool isLValue() const override { return true; }
    void assign(Execution &ex, const Value &v) const override;
    std::shared_ptr<RefData> ref(Execution &ex) const override {
        Value b = base->eval(ex);
        // A string base is not captured, since a write would then reach only the held copy. The
        // reference keeps the whole expression, so a write goes through assign to the place that
        // holds the string.
        if (b.type() == ValueType::String)
            return std::make_shared<ExprRef>(this);
        auto r = std::make_shared<IndexRef>();
        r->base = b;
        for (const ExprP &e : idx)
            r->idx.push_back(e->eval(ex));
        r->line = line;
        r->col = col;
        return r;
    }
};

// Calls a script routine by its number in the program. Arguments for var parameters travel as
// references and the others as values. An argument that is not a place, or lies past the declared
// parameters, is evaluated as a plain value.
struct CallScriptE : Expr {
    int routine;
    std::vector<ExprP> args;
    Value eval(Execution &ex) const override {
        const RoutineCode &code = *ex.program().routines[static_cast<size_t>(routine)];
        std::vector<Value> vals;
        vals.reserve(args.size());
        std::vector<std::shared_ptr<RefData>> refs;
        for (size_t i = 0; i < args.size(); ++i) {
            bool byRef = static_cast<int>(i) < code.paramCount && code.vars[i].mode == ParamMode::Var &&
                         args[i]->isLValue();
            if (byRef) {
                // The list is made only when the first reference is needed, with null for
                // arguments passed by value. For f(a, 5) with a var first parameter, refs is
                // {place of a, null} and vals is {empty, 5}; the empty filler keeps both lists
                // aligned.
                if (refs.empty())
                    refs.resize(args.size());
                refs[i] = args[i]->ref(ex);
                vals.emplace_back();
            } else {
                vals.push_back(args[i]->eval(ex));
            }
        }
        return ex.call(code, vals, refs.empty() ? nullptr : &refs, line, col);
    }
};

struct CallNativeE : Expr {
    const FunctionInfo *fn;
    std::vector<ExprP> args;
    Value eval(Execution &ex) const override {
        std::vector<Value> vals;
        std::vector<const Expr *> exprs;
        evalArgs(ex, args, vals, exprs);
        // The callable takes the list that callNative passes to it and does not capture vals, so
        // it works on the arguments as callNative hands them over.
        return ex.callNative(
            fn->sig, [&](std::vector<Value> &a) { return fn->fn(ex, a); }, exprs, &vals, line, col);
    }
};

// A type name used as a function: a cast (TButton(Sender), Integer(x)).
struct CastE : Expr {
    ExprP e;
    TypeRef type;
    Value eval(Execution &ex) const override {
        Value v = e->eval(ex);
        // A cast to a class gives the value back unchanged, without a test of its class here.
        if (type.kind == TypeKind::Object)
            return v;
        // A number becomes the character with that code, cut to 16 bits: 65 gives "A", and so does
        // 65601, which is 65536 + 65. Other values take the general conversion.
        if (type.kind == TypeKind::Char && v.isNumber())
            return Value(QString(QChar(static_cast<char16_t>(v.toInt() & 0xFFFF))));
        return convertTo(v, type, ex.formatSettings());
    }
};

struct UnaryE : Expr {
    Op op;
    ExprP e;
    Value eval(Execution &ex) const override { return unaryOp(op, e->eval(ex), ex); }
};

struct BinaryE : Expr {
    Op op;
    ExprP l, r;
    Value eval(Execution &ex) const override {
        switch (op) {
        case Op::AndThen:
        case Op::OrElse: {
            Value a = l->eval(ex);
            // Only a Boolean on the left can cut the evaluation short: False and X gives False
            // without running X, True or X gives True. With any other type on the left both sides
            // run and binaryOp decides.
            if (a.type() == ValueType::Boolean) {
                if (op == Op::AndThen && !a.rawBool())
                    return a;
                if (op == Op::OrElse && a.rawBool())
                    return a;
                Value b = r->eval(ex);
                if (b.type() == ValueType::Boolean)
                    return b;
                return Value(truth(b));
            }
            return binaryOp(op, a, r->eval(ex), ex);
        }
        // The result is one of the operands as it stands, not a Boolean, and the right side runs
        // only when the left does not settle the matter.
        case Op::LAnd: {
            Value a = l->eval(ex);
            if (!truthC(a))
                return a;
            return r->eval(ex);
        }
        case Op::LOr: {
            Value a = l->eval(ex);
            if (truthC(a))
                return a;
            return r->eval(ex);
        }
        default: {
            Value a = l->eval(ex);
            Value b = r->eval(ex);
            if (a.type() == ValueType::Integer && b.type() == ValueType::Integer) {
                // the common case of loops and counters without the general rules
                int64_t x = a.rawInt(), y = b.rawInt(), z = 0;
                // Shortcuts for two integers. An inner break leaves only this switch and so
                // reaches binaryOp below, which keeps the rules for overflow and for the operators
                // not listed.
                switch (op) {
                case Op::Add:
                case Op::AddConcat:
                    if (!__builtin_add_overflow(x, y, &z))
                        return Value(z);
                    break;
                case Op::Sub:
                    if (!__builtin_sub_overflow(x, y, &z))
                        return Value(z);
                    break;
                case Op::Mul:
                    if (!__builtin_mul_overflow(x, y, &z))
                        return Value(z);
                    break;
                case Op::Mod:
                case Op::ModC:
                    // Positive divisors only: zero and the overflow of the smallest integer
                    // divided by -1 are left to binaryOp. Division cuts toward zero, so -7 gives
                    // -2 and the remainder -1 for a divisor of 3.
                    if (y > 0)
                        return Value(x % y);
                    break;
                case Op::IntDiv:
                    if (y > 0)
                        return Value(x / y);
                    break;
                case Op::Eq: return Value(x == y);
                case Op::Ne:
                case Op::StrictNe: return Value(x != y);
                case Op::StrictEq: return Value(x == y);
                case Op::Lt: return Value(x < y);
                case Op::Le: return Value(x <= y);
                case Op::Gt: return Value(x > y);
                case Op::Ge: return Value(x >= y);
                default: break;
                }
            }
            return binaryOp(op, a, b, ex);
        }
        }
    }
};

struct CondE : Expr {
    ExprP c, a, b;
    // Just one of the two branches is evaluated, so side effects of the other do not happen.
    Value eval(Execution &ex) const override { return truthC(c->eval(ex)) ? a->eval(ex) : b->eval(ex); }
};

// [a, b..c]: a set (Pascal) or an array literal (JScript).
struct SetLitE : Expr {
    std::vector<std::pair<ExprP, ExprP>> elems; // second: the end of a range, or null
    Value eval(Execution &ex) const override {
        std::vector<Value> out;
        for (const auto &[a, b] : elems) {
            Value x = a->eval(ex);
            if (!b) {
                out.push_back(std::move(x));
                continue;
            }
            Value y = b->eval(ex);
            // Two one-character strings span characters: 'a'..'c' gives "a", "b", "c". A range
            // whose end lies before its start adds nothing.
            if (x.type() == ValueType::String && y.type() == ValueType::String && x.rawString().size() == 1 &&
                y.rawString().size() == 1) {
                char16_t from = x.rawString()[0].unicode(), to = y.rawString()[0].unicode();
                if (to - from > 65535)
                    ex.fail(QStringLiteral("Слишком большой диапазон"), line, col);
                // The counter is wider than a character, so a range that ends at 65535 can step
                // past it and stop.
                for (char32_t c = from; c <= to; ++c)
                    out.emplace_back(QString(QChar(static_cast<char16_t>(c))));
            } else {
                int64_t p = x.toInt(), q = y.toInt();
                // At most 65536 numbers come from one range: 0..65535 passes and 0..65536 fails.
                // The first test lets a backward range such as 5..1 through, which then adds no
                // element.
                if (q >= p && q - p >= 65536)
                    ex.fail(QStringLiteral("Слишком большой диапазон"), line, col);
                for (int64_t i = p; i <= q; ++i)
                    out.emplace_back(i);
            }
        }
        return Value::array(std::move(out));
    }
};

struct NewE : Expr {
    const ClassInfo *cls;
    std::vector<ExprP> args;
    Value eval(Execution &ex) const override {
        std::vector<Value> vals;
        std::vector<const Expr *> exprs;
        evalArgs(ex, args, vals, exprs);
        // Takes the road of an explicit call of Create on the class, so both spellings of object
        // creation follow the same rules.
        return ex.callMember(Value::classRef(cls), QStringLiteral("create"), QStringLiteral("Create"), vals, exprs,
                             line, col);
    }
};

// new Array(n) / new Array(a, b, c) of JScript and C++Script.
struct NewArrayE : Expr {
    std::vector<ExprP> args;
    Value eval(Execution &ex) const override {
        std::vector<Value> vals;
        for (const ExprP &a : args)
            vals.push_back(a->eval(ex));
        // A single integer is a length and not an element: new Array(3) gives three empty values,
        // while new Array("3") gives one string and new Array() an empty array. The length is
        // checked before any memory is taken for it.
        if (vals.size() == 1 && vals[0].type() == ValueType::Integer) {
            int64_t n = vals[0].rawInt();
            if (n < 0 || n > ex.engine().d->limits.maxArrayLength)
                ex.limit(QStringLiteral("Превышен размер массива"));
            return Value::array(std::vector<Value>(static_cast<size_t>(n)));
        }
        return Value::array(std::move(vals));
    }
};

struct RoutineRefE : Expr {
    int routine;
    QString name;
    // A routine number means something only within its own program, so the value carries the
    // program and its state along with the number.
    Value eval(Execution &ex) const override {
        auto r = std::make_shared<RoutineRef>();
        r->program = ex.state()->program;
        r->state = ex.state();
        r->routine = routine;
        r->name = name;
        return Value::routine(std::move(r));
    }
};

struct IsE : Expr {
    ExprP e;
    const ClassInfo *cls;
    Value eval(Execution &ex) const override {
        Value v = e->eval(ex);
        ObjectRef *r = v.objectRef();
        // False for values that are not objects and for a reference whose object pointer is null,
        // so the test raises no error on them.
        return Value(r && r->object && r->cls && r->cls->inheritsFrom(cls));
    }
};

// Whether a + b joins strings in place: a is a string and the operator joins with b.
inline bool joinsInPlace(Op op, const Value &place, const Value &rhs) {
    if (place.type() != ValueType::String)
        return false;
    switch (op) {
    case Op::Concat:
    case Op::AddConcat: return rhs.type() != ValueType::Object && rhs.type() != ValueType::Array;
    case Op::Add: return rhs.type() == ValueType::String || rhs.type() == ValueType::Empty;
    default: return false;
    }
}

// Call it only after joinsInPlace said yes, since it takes the place to be a string. The length is
// checked before appending, so a refused string leaves the variable as it was.
inline void appendInPlace(Execution &ex, Value &place, const Value &rhs) {
    QString add = rhs.type() == ValueType::String ? rhs.rawString() : rhs.toString(ex.formatSettings());
    ex.checkStringLength(place.rawString().size() + add.size());
    place.appendString(add);
}

// s := s + a + b (s a plain variable, a and b without side effects on s): the string grows in
// place instead of being copied at every step; any other case evaluates as written.
struct AppendS : StmtBase {
    int slot = -1;
    bool global = false;
    ExprP target; // the same variable, for the general case
    Op op = Op::Add;
    std::vector<ExprP> parts;
    Flow exec(Execution &ex) const override {
        Value &place = global ? ex.global(slot) : ex.local(slot);
        size_t i = 0;
        for (; i < parts.size(); ++i) {
            Value r = parts[i]->eval(ex);
            // The first part that does not join ends the quick way. With s = "a", the operator Add
            // and the parts "b", 5, "c", s has become "ab" by then; 5 and "c" go through binaryOp,
            // and the result is assigned through target, which applies the variable's type.
            if (!joinsInPlace(op, place, r)) {
                Value cur = binaryOp(op, place, r, ex);
                for (++i; i < parts.size(); ++i)
                    cur = binaryOp(op, cur, parts[i]->eval(ex), ex);
                target->assign(ex, cur);
                return Flow::Normal;
            }
            appendInPlace(ex, place, r);
        }
        return Flow::Normal;
    }
};

// a = b, a += b as an expression (JScript, C++Script); the result is the new value.
struct AssignE : Expr {
    ExprP target, value;
    Op op = Op::None;
    int slot = -1;      // the target is a plain variable: a string grows in place
    bool global = false;
    Value eval(Execution &ex) const override {
        // Used for compound assignment to a plain variable. The slot is looked up after the right
        // side has run, so no reference to it is held while other script code may be running.
        if (slot >= 0 && op != Op::None) {
            Value r = value->eval(ex);
            Value &place = global ? ex.global(slot) : ex.local(slot);
            if (joinsInPlace(op, place, r)) {
                appendInPlace(ex, place, r);
                return place;
            }
            Value v = binaryOp(op, place, r, ex);
            target->assign(ex, v);
            return v;
        }
        if (op == Op::None) {
            Value v = value->eval(ex);
            target->assign(ex, v);
            return v;
        }
        // For other places the old value is read first, then the right side is evaluated, and the
        // result is written back through assign.
        Value cur = target->eval(ex);
        Value v = binaryOp(op, cur, value->eval(ex), ex);
        target->assign(ex, v);
        return v;
    }
};

struct IncDecE : Expr {
    ExprP target;
    int64_t delta = 1;
    bool prefix = true;
    Value eval(Execution &ex) const override {
        Value cur = target->eval(ex);
        int64_t z = 0;
        // An integer that would overflow goes to the general addition instead of wrapping. A
        // decrement uses the same code with a delta of -1.
        Value v = cur.type() == ValueType::Integer && !__builtin_add_overflow(cur.rawInt(), delta, &z)
                      ? Value(z)
                      : binaryOp(Op::Add, cur, Value(delta), ex);
        target->assign(ex, v);
        // With i = 5 and a delta of 1 both forms store 6; the prefix form gives 6 and the postfix
        // form 5.
        return prefix ? v : cur;
    }
};

// A bare name inside with-statements whose objects' classes are not known when compiling: the
// first with-object that has the member, else the name outside.
struct DynWithE : Expr {
    // Local slots that WithS fills before its body runs. The order decides which object wins when
    // several have the member.
    std::vector<int> vars; // innermost first
    QString key, name;
    ExprP fallback; // may be null
    bool objectHas(Execution &, const Value &o) const { return objectHasMember(o, key); }
    Value eval(Execution &ex) const override {
        for (int s : vars) {
            const Value &o = ex.local(s);
            if (objectHas(ex, o))
                return ex.getMember(o, key, name, line, col);
        }
        if (fallback)
            return fallback->eval(ex);
        ex.fail(QStringLiteral("Неизвестный идентификатор: %1").arg(name), line, col);
    }
    bool isLValue() const override { return true; }
    // Must search in the same order as eval, so that reading and writing a name reach the same
    // object. Without a matching object the name outside is written, if it is a place at all.
    void assign(Execution &ex, const Value &v) const override {
        for (int s : vars) {
            const Value &o = ex.local(s);
            if (objectHas(ex, o)) {
                ex.setMember(o, key, name, v, line, col);
                return;
            }
        }
        if (fallback && fallback->isLValue()) {
            fallback->assign(ex, v);
            return;
        }
        ex.fail(QStringLiteral("Неизвестный идентификатор: %1").arg(name), line, col);
    }
    // Nothing is captured: each access through the reference searches the with-objects again.
    std::shared_ptr<RefData> ref(Execution &) const override { return std::make_shared<ExprRef>(this); }
};

struct DynWithCallE : Expr {
    std::vector<int> vars;
    QString key, name;
    std::vector<ExprP> args;
    ExprP fallback; // the call outside the with-objects, may be null
    Value eval(Execution &ex) const override {
        for (int s : vars) {
            const Value &o = ex.local(s);
            if (objectHasMember(o, key)) {
                // Arguments are evaluated only once an object with the member is found. The
                // fallback is a complete call with its own arguments, so they do not run twice.
                std::vector<Value> vals;
                std::vector<const Expr *> exprs;
                evalArgs(ex, args, vals, exprs);
                return ex.callMember(o, key, name, vals, exprs, line, col);
            }
        }
        if (fallback)
            return fallback->eval(ex);
        ex.fail(QStringLiteral("Неизвестный идентификатор: %1").arg(name), line, col);
    }
};

// ----- statements

struct ExprS : StmtBase {
    ExprP e;
    Flow exec(Execution &ex) const override {
        e->eval(ex);
        return Flow::Normal;
    }
};

struct AssignS : StmtBase {
    ExprP target, value;
    Flow exec(Execution &ex) const override {
        // The right side runs before the object and index parts of the target.
        target->assign(ex, value->eval(ex));
        return Flow::Normal;
    }
};

struct BlockS : StmtBase {
    std::vector<StmtP> body;
    BlockS() { isBlock = true; }
    Flow exec(Execution &ex) const override {
        for (const StmtP &s : body) {
            Flow f = run(ex, *s);
            // Break, Continue and Exit end the block at once and go up to the node that handles
            // them.
            if (f != Flow::Normal)
                return f;
        }
        return Flow::Normal;
    }
};

struct IfS : StmtBase {
    ExprP cond;
    StmtP then, otherwise;
    bool cTruth = false;
    Flow exec(Execution &ex) const override {
        Value c = cond->eval(ex);
        // The languages differ in what counts as true, so the flag picks the rule for this
        // statement.
        bool t = cTruth ? truthC(c) : truth(c);
        if (t)
            return then ? run(ex, *then) : Flow::Normal;
        return otherwise ? run(ex, *otherwise) : Flow::Normal;
    }
};

struct CaseLabel {
    ExprP a, b;      // b: the end of a range
    Op cmp = Op::Eq; // Case Is > 5
};

struct CaseS : StmtBase {
    ExprP sel;
    struct Branch {
        std::vector<CaseLabel> labels;
        StmtP body;
    };
    std::vector<Branch> branches;
    StmtP otherwise;
    // The selector is evaluated once; labels are then tried in order and evaluated only until the
    // first hit. One branch runs at most, with no falling into the next.
    Flow exec(Execution &ex) const override {
        Value v = sel->eval(ex);
        const auto &fs = ex.formatSettings();
        for (const Branch &br : branches) {
            for (const CaseLabel &l : br.labels) {
                Value a = l.a->eval(ex);
                bool hit;
                if (l.b) {
                    Value b = l.b->eval(ex);
                    bool ok1 = true, ok2 = true;
                    // Both ends belong to the range, so 1..9 takes 1 and 9. A comparison that
                    // reports the values as not comparable makes the label miss instead of raising
                    // an error.
                    hit = compareValues(v, a, fs, ok1) >= 0 && compareValues(v, b, fs, ok2) <= 0 && ok1 && ok2;
                } else if (l.cmp != Op::Eq) {
                    // The selector stands on the left: for Case Is > 5 a selector of 7 tests 7 >
                    // 5.
                    hit = truth(binaryOp(l.cmp, v, a, ex));
                } else {
                    hit = looseEqual(v, a, fs);
                }
                if (hit)
                    return br.body ? run(ex, *br.body) : Flow::Normal;
            }
        }
        return otherwise ? run(ex, *otherwise) : Flow::Normal;
    }
};

// Decides whether a pending break ends at this node. A break without a kind stops at the nearest
// one, while a break with a kind passes through the others until it matches. The kind is reset
// once used, so it cannot affect a later break.
inline bool breakHere(Execution &ex, LoopKind kind) {
    if (ex.breakKind == LoopKind::Any || ex.breakKind == kind) {
        ex.breakKind = LoopKind::Any;
        return true;
    }
    return false;
}

struct SwitchS : StmtBase {
    ExprP sel;
    std::vector<std::pair<ExprP, size_t>> cases; // label (null: default) and its first statement
    std::vector<StmtP> stmts;
    Flow exec(Execution &ex) const override {
        Value v = sel->eval(ex);
        // One past the end marks "no label found". The end itself is a valid start, for a label
        // with no statements after it: with three statements such a label has 3 and runs nothing,
        // while 4 leads to the search for the default.
        size_t start = stmts.size() + 1;
        for (const auto &[label, first] : cases)
            if (label && strictEqual(v, label->eval(ex))) {
                start = first;
                break;
            }
        // The default is looked for only after all labels have failed, so it may stand anywhere
        // among them.
        if (start > stmts.size())
            for (const auto &[label, first] : cases)
                if (!label)
                    start = first;
        // Runs on from the chosen statement to the end, across later labels, until a break.
        // Continue is not handled here and goes up to the enclosing loop.
        for (size_t i = start; i < stmts.size(); ++i) {
            Flow f = run(ex, *stmts[i]);
            if (f == Flow::Break) {
                // Only a break without a kind ends the switch; one aimed at a certain kind of loop
                // goes on outward.
                if (breakHere(ex, LoopKind::Any))
                    return Flow::Normal;
                return f;
            }
            if (f != Flow::Normal)
                return f;
        }
        return Flow::Normal;
    }
};

// The outcome of a loop body: true when the loop goes on; out gets what the loop returns.
inline bool loopGoesOn(Execution &ex, Flow f, LoopKind kind, Flow &out) {
    switch (f) {
    case Flow::Normal:
    case Flow::Continue: return true;
    case Flow::Break:
        // A break meant for this loop becomes Normal, so the statement after the loop runs. One
        // meant for an outer loop stays Break and keeps its kind.
        out = breakHere(ex, kind) ? Flow::Normal : Flow::Break;
        return false;
    case Flow::Exit: out = Flow::Exit; return false;
    }
    return false;
}

struct ForS : StmtBase {
    ExprP counter, from, to, step;
    bool down = false;
    bool reread = false; // Basic: the body may change the counter
    StmtP body;
    Flow exec(Execution &ex) const override {
        // Limits and step are evaluated once before the first pass, so changes to them in the body
        // do not affect the loop.
        Value f = from->eval(ex), t = to->eval(ex);
        Value s = step ? step->eval(ex) : Value(int64_t(down ? -1 : 1));
        Flow out = Flow::Normal;
        // Booleans and empty values count as whole numbers here, so such limits keep the exact
        // integer loop.
        auto integral = [](const Value &v) {
            return v.type() == ValueType::Integer || v.type() == ValueType::Boolean || v.type() == ValueType::Empty;
        };
        bool ints = integral(f) && integral(t) && integral(s);
        // Limits given as text still get the integer loop when both read as whole numbers, as in
        // "1" to "10".
        if (!ints && (f.type() == ValueType::String || t.type() == ValueType::String)) {
            Value nf, nt;
            ints = parseNumber(f.toString(), nf) && parseNumber(t.toString(), nt) &&
                   nf.type() == ValueType::Integer && nt.type() == ValueType::Integer && integral(s);
        }
        if (ints) {
            int64_t i = f.toInt(), last = t.toInt(), st = s.toInt();
            if (st == 0)
                ex.fail(QStringLiteral("Шаг цикла равен нулю"), line, col);
            for (;;) {
                // The sign of the step sets the direction, and the test comes before the body, so
                // 5 to 1 with step 1 makes no pass.
                if (st > 0 ? i > last : i < last)
                    break;
                counter->assign(ex, Value(i));
                ex.loopTick();
                if (body && !loopGoesOn(ex, run(ex, *body), LoopKind::For, out))
                    return out;
                // Without this flag the loop runs on its own copy i, and a change of the counter
                // in the body does not alter the number of passes.
                if (reread)
                    i = counter->eval(ex).toInt();
                // A limit at the end of the 64-bit range would otherwise wrap the counter and loop
                // on; here the overflow ends the loop.
                if (__builtin_add_overflow(i, st, &i))
                    break;
            }
            if (reread)
                counter->assign(ex, Value(i)); // Basic: the counter ends one step past the limit
        } else {
            double i = f.toDouble(), last = t.toDouble(), st = s.toDouble();
            if (st == 0 || !std::isfinite(st))
                ex.fail(QStringLiteral("Шаг цикла равен нулю"), line, col);
            for (;;) {
                if (st > 0 ? i > last : i < last)
                    break;
                counter->assign(ex, Value(i));
                ex.loopTick();
                if (body && !loopGoesOn(ex, run(ex, *body), LoopKind::For, out))
                    return out;
                if (reread)
                    i = counter->eval(ex).toDouble();
                // The counter grows by adding the step: 0 to 1 with step 0.25 makes five passes,
                // the last one at exactly 1.
                i += st;
            }
            if (reread)
                counter->assign(ex, Value(i));
        }
        return Flow::Normal;
    }
};

struct ForCS : StmtBase {
    StmtP init;
    ExprP cond, step;
    StmtP body;
    Flow exec(Execution &ex) const override {
        if (init)
            run(ex, *init);
        Flow out = Flow::Normal;
        for (;;) {
            if (cond && !truthC(cond->eval(ex)))
                break;
            ex.loopTick();
            // Continue counts as going on, so the step below still runs after it; a break returns
            // before it.
            if (body && !loopGoesOn(ex, run(ex, *body), LoopKind::For, out))
                return out;
            if (step)
                step->eval(ex);
        }
        return Flow::Normal;
    }
};

struct ForInS : StmtBase {
    ExprP target, coll;
    StmtP body;
    bool keys = false; // JScript for-in gives indexes
    Flow exec(Execution &ex) const override;
};

struct WhileS : StmtBase {
    ExprP cond;
    StmtP body;
    bool cTruth = false;
    LoopKind kind = LoopKind::While;
    Flow exec(Execution &ex) const override {
        Flow out = Flow::Normal;
        for (;;) {
            Value c = cond->eval(ex);
            if (!(cTruth ? truthC(c) : truth(c)))
                break;
            // Called on each pass, even without a body, so an empty loop goes through it too.
            ex.loopTick();
            if (body && !loopGoesOn(ex, run(ex, *body), kind, out))
                return out;
        }
        return Flow::Normal;
    }
};

// repeat ... until, do ... while, Do ... Loop in all four forms.
struct LoopS : StmtBase {
    ExprP cond; // null: for ever
    StmtP body;
    bool preTest = false;
    bool until = false;
    bool cTruth = false;
    LoopKind kind = LoopKind::Do;
    // Tells whether the loop should end. An until condition ends it when true, a while condition
    // when false, and no condition means not done.
    bool done(Execution &ex) const {
        if (!cond)
            return false;
        Value c = cond->eval(ex);
        bool t = cTruth ? truthC(c) : truth(c);
        return until ? t : !t;
    }
    Flow exec(Execution &ex) const override {
        Flow out = Flow::Normal;
        for (;;) {
            // The flag places the one test before or after the body; with the test at the end the
            // body runs at least once. Continue also leads to the test at the end.
            if (preTest && done(ex))
                break;
            ex.loopTick();
            if (body && !loopGoesOn(ex, run(ex, *body), kind, out))
                return out;
            if (!preTest && done(ex))
                break;
        }
        return Flow::Normal;
    }
};

struct TryS : StmtBase {
    StmtP body;
    bool hasExcept = false;
    StmtP handler;     // except / catch block (may be null: an empty except)
    ExprP catchTarget; // catch (e), Catch e: receives the exception
    struct OnClause {
        const ClassInfo *cls;
        int slot; // -1: no name
        StmtP body;
    };
    std::vector<OnClause> ons;
    StmtP onElse;
    StmtP fin;
    Flow handle(Execution &ex, const ScriptError &e) const;
    // The finally part runs on each way out shown here: after the body, after a handler, and
    // before a ScriptError goes on. Other C++ exceptions are not caught and pass by both the
    // handler and the finally part.
    Flow exec(Execution &ex) const override {
        Flow f = Flow::Normal;
        try {
            f = run(ex, *body);
        } catch (ScriptError &e) {
            if (!hasExcept) {
                if (fin)
                    run(ex, *fin);
                throw;
            }
            // The handler may raise an error itself, the same one or a new one; the finally part
            // then runs before that error leaves.
            try {
                f = handle(ex, e);
            } catch (ScriptError &) {
                if (fin)
                    run(ex, *fin);
                throw;
            }
        }
        if (fin) {
            Flow g = run(ex, *fin);
            // A break, continue or exit inside the finally part replaces the one pending from the
            // body; otherwise the body's own result goes on.
            if (g != Flow::Normal)
                return g;
        }
        return f;
    }
};

struct RaiseS : StmtBase {
    ExprP e; // null: raise again the exception being handled
    Flow exec(Execution &ex) const override;
};

struct ExitS : StmtBase {
    ExprP value;
    int resultSlot = -1;
    const TypeRef *type = nullptr;
    Flow exec(Execution &ex) const override {
        // The value is evaluated only when there is a result slot to take it, and then type must
        // be set too. It is converted like an assignment to a variable of that type.
        if (value && resultSlot >= 0) {
            Value v = value->eval(ex);
            ex.local(resultSlot) = type->kind == TypeKind::Variant ? v : convertTo(v, *type, ex.formatSettings());
        }
        return Flow::Exit;
    }
};

struct BreakS : StmtBase {
    LoopKind kind = LoopKind::Any;
    Flow exec(Execution &ex) const override {
        // Return values carry no loop kind, so it is left in the execution for breakHere to read.
        ex.breakKind = kind;
        return Flow::Break;
    }
};

struct ContinueS : StmtBase {
    // Has no kind: the nearest enclosing loop takes it as the end of its pass.
    Flow exec(Execution &) const override { return Flow::Continue; }
};

struct WithS : StmtBase {
    std::vector<std::pair<int, ExprP>> objects;
    StmtP body;
    Flow exec(Execution &ex) const override {
        // Each object goes into its own local slot before the next expression runs, so a later one
        // can use members of an earlier one. A class is accepted as well as an object.
        for (const auto &[slot, e] : objects) {
            Value v = e->eval(ex);
            if (v.type() != ValueType::Object && v.type() != ValueType::Class)
                ex.fail(QStringLiteral("В операторе with нужен объект"), line, col);
            ex.local(slot) = v;
        }
        Flow f = run(ex, *body);
        // The slots are emptied so that the frame does not hold on to the objects after the
        // statement.
        for (const auto &o : objects)
            ex.local(o.first) = Value();
        return f;
    }
};

struct OnErrorS : StmtBase {
    bool resume = true;
    Flow exec(Execution &ex) const override {
        // The mode belongs to the current frame. It is read by run when a statement fails, so it
        // applies from here on until another such statement changes it.
        ex.frame()->resumeNext = resume;
        return Flow::Normal;
    }
};

struct DeleteS : StmtBase {
    ExprP e;
    Flow exec(Execution &ex) const override;
};

} // namespace platform::script::nodes
