/*
 * Turns a syntax tree into the executable nodes stored in a Program, or compiles one expression
 * against a finished Program. program() declares routines and globals before it compiles anything
 * that may name them, so the order of declarations in the script matters little. After that
 * stmt(), expr() and target() descend the tree together, and names are resolved by lookup()
 * through the current Scope in sc_. Classes known for expressions are remembered on the way, so
 * that members and argument counts can be checked early. An error leaves the compiler as a thrown
 * CompileFailure with the position of the node.
 */
#include "Compiler.h"

#include "Nodes.h"

#include <QSet>

namespace platform::script {

using namespace nodes;
using ast::K;
using ast::Node;
using ast::Op;

namespace {

// Never returns, so callers can use it as the last step of a function that must give a value. The
// node passed in decides the position reported, which is why the smallest offending one is given.
[[noreturn]] void failAt(const Node &n, const QString &msg) { throw CompileFailure{msg, n.line, n.col}; }

// Makes an executable node with the position of its source node. It needs a default constructor,
// so nodes such as ConstE, LocalE and ClassE, which are built with arguments, get their line and
// column by hand.
template <class T> std::unique_ptr<T> at(const Node &n) {
    auto p = std::make_unique<T>();
    p->line = n.line;
    p->col = n.col;
    return p;
}

// Serves one compilation: the counters, name tables and pending lists are not reset. It holds
// references to the Program and the limits, which must outlive it, and the Program's library must
// be set beforehand because the constructor dereferences it.
class Compiler {
  public:
    Compiler(Program &p, const Limits &l) : prog_(p), lib_(*p.library), dialect_(p.dialect), limits_(l) {}

    void program(const Node &root);
    ExprP expressionIn(const Node &e, RoutineCode &temps);

  private:
    // The names of one frame, either the main one or a routine's. code receives the slots, and
    // names maps a key from nameKey() to the slot's index in code->vars.
    struct Scope {
        RoutineCode *code = nullptr;
        QHash<QString, int> names;
        bool isMain = false;
        // Filled only for functions. Inside a procedure its own name is therefore found as an
        // ordinary routine.
        QString routineKey; // a function's own name
        int routineIndex = -1;
    };
    // One object of a With statement that is being compiled. The object itself lies in a hidden
    // slot of the current frame.
    struct WithInfo {
        int slot;
        const ClassInfo *cls; // null: known only at run time
    };
    enum class BK { None, Local, Global, Routine, HostObject, Class, Constant, Function, OwnName };
    // The result of a look-up; kind tells which other fields count. index is a frame slot for
    // Local, a position in globals, routines or host objects for Global, Routine, OwnName and
    // HostObject. cls goes with HostObject and Class, constant with Constant and fn with Function.
    struct Binding {
        BK kind = BK::None;
        int index = -1;
        const ClassInfo *cls = nullptr;
        const Value *constant = nullptr;
        const FunctionInfo *fn = nullptr;
    };

    Program &prog_;
    const Library &lib_;
    Dialect dialect_;
    const Limits &limits_;
    Scope *sc_ = nullptr;
    // Innermost object last. The slots refer to the frame in sc_, so the list must be empty again
    // when a routine ends; the With case removes what it added.
    std::vector<WithInfo> withs_;
    // How many loops surround the statement being compiled; with switches_ it decides whether
    // break, continue and the loop forms of Exit are allowed.
    int loops_ = 0;
    int switches_ = 0;
    QHash<QString, int> globalNames_;
    // Runs parallel to prog_.routines: declareRoutine() appends to both, so the same index gives a
    // routine's code and its tree.
    std::vector<const Node *> routineNodes_;
    // The class known at compile time for an expression, keyed by the node's address. Moving the
    // owning pointer into a parent keeps that address, so the entry stays valid. No entry, or a
    // null one, means that the class is unknown and the member checks are left out.
    QHash<const Expr *, const ClassInfo *> staticClass_;

    bool cLike() const { return dialect_ == Dialect::JScript || dialect_ == Dialect::Cpp; }
    // The languages in which assigning to an undeclared name creates a variable.
    bool implicitVars() const { return dialect_ == Dialect::Basic || dialect_ == Dialect::JScript; }

    // ----- types and constants

    TypeRef type(const Node *t) {
        // A declaration without a type gives a variant.
        if (!t || t->kind == K::Empty)
            return TypeRef::variant();
        if (t->text == u"array") {
            TypeRef r;
            r.kind = TypeKind::Array;
            r.name = QStringLiteral("array");
            int64_t total = 1;
            const Node *elem = nullptr;
            for (const auto &k : t->kids) {
                if (k->kind == K::Range) {
                    int64_t lo = constInt(*k->kids[0]), hi = constInt(*k->kids[1]);
                    if (hi < lo)
                        failAt(*k, QStringLiteral("Неверные границы массива"));
                    int64_t n = hi - lo + 1;
                    // total is the number of elements over the dimensions read so far. With bounds
                    // 1..10 and 0..4 it goes from 1 to 10 and then to 50. The single dimension is
                    // tested first, which keeps the factor of the product within the limit.
                    if (n > limits_.maxArrayLength || total * n > limits_.maxArrayLength)
                        failAt(*k, QStringLiteral("Слишком большой массив"));
                    total *= n;
                    r.bounds.emplace_back(lo, hi);
                } else {
                    elem = k.get();
                }
            }
            if (elem)
                r.element = std::make_shared<TypeRef>(type(elem));
            return r;
        }
        TypeRef r;
        // Built-in type names are tried before classes, so a class of the same name cannot replace
        // them.
        if (typeFromName(t->text, r))
            return r;
        if (const ClassInfo *c = prog_.findClass(t->text)) {
            r.kind = TypeKind::Object;
            r.className = c->name;
            r.name = t->text;
            return r;
        }
        failAt(*t, QStringLiteral("Неизвестный тип: %1").arg(t->text));
    }

    // Evaluates the few forms allowed where a value is needed at compile time, such as array
    // bounds and parameter defaults. Names are looked up only among the library's constants;
    // constants declared in the script are not known here.
    Value constValue(const Node &n) {
        switch (n.kind) {
        case K::Literal: return n.value;
        case K::Unary:
            // A sign before a value that is neither integer nor double leaves the switch and ends
            // in the error below; the same holds for "not" before a value that is not Boolean.
            if (n.op == Op::Neg) {
                Value v = constValue(*n.kids[0]);
                if (v.type() == ValueType::Integer)
                    return Value(-v.rawInt());
                if (v.type() == ValueType::Double)
                    return Value(-v.rawDouble());
            } else if (n.op == Op::Plus) {
                return constValue(*n.kids[0]);
            } else if (n.op == Op::Not || n.op == Op::LNot) {
                Value v = constValue(*n.kids[0]);
                if (v.type() == ValueType::Boolean)
                    return Value(!v.rawBool());
            }
            break;
        case K::Name:
            if (const Value *c = lib_.findConstant(n.text))
                return *c;
            break;
        case K::SetLit: return Value::array(std::vector<Value>{});
        default: break;
        }
        failAt(n, QStringLiteral("Ожидается константа"));
    }

    int64_t constInt(const Node &n) {
        Value v = constValue(n);
        // No conversion takes place: a value stored as a double is refused even when it is whole.
        if (v.type() != ValueType::Integer)
            failAt(n, QStringLiteral("Ожидается целая константа"));
        return v.rawInt();
    }

    // ----- vars

    int addSlot(Scope &s, const QString &name, const TypeRef &t, bool isConst, bool hidden = false) {
        VarSlot v;
        v.name = name;
        v.type = t;
        v.isConst = isConst;
        v.hidden = hidden;
        s.code->vars.push_back(v);
        int i = static_cast<int>(s.code->vars.size()) - 1;
        // A hidden slot gets no entry, so a script cannot reach it by name. For a visible one,
        // insert() would silently redirect an existing name to the new slot, which is why the
        // declaring code mostly tests for the name first.
        if (!hidden)
            s.names.insert(nameKey(name), i);
        return i;
    }

    // Reserves a slot for the compiler's own use, here the objects of With. The name comes from
    // the current size, so a frame with three slots gets "$3".
    int hiddenSlot() {
        VarSlot v;
        v.name = QStringLiteral("$") + QString::number(sc_->code->vars.size());
        v.hidden = true;
        sc_->code->vars.push_back(v);
        return static_cast<int>(sc_->code->vars.size()) - 1;
    }

    // The global counterpart of addSlot(). It only reserves the variable; an initial value reaches
    // globalInits separately.
    int addGlobal(const QString &name, const TypeRef &t, bool isConst) {
        VarSlot v;
        v.name = name;
        v.type = t;
        v.isConst = isConst;
        prog_.globals.push_back(v);
        int i = static_cast<int>(prog_.globals.size()) - 1;
        globalNames_.insert(nameKey(name), i);
        return i;
    }

    // ----- name look-up

    Binding lookup(const QString &key) const {
        // The order settles which meaning hides which: the frame's names, the function's own name,
        // globals, script routines, host objects, classes, library constants and last library
        // functions. A script can thus redefine a library name. The key must already have gone
        // through nameKey().
        Binding b;
        // sc_ is still null while program() collects the globals, so at that stage only global and
        // library names are found.
        if (sc_) {
            auto it = sc_->names.constFind(key);
            if (it != sc_->names.constEnd()) {
                b.kind = BK::Local;
                b.index = it.value();
                return b;
            }
            // Comes after the locals but before the globals, because inside a function its name
            // may stand for the result variable as well as for the function. name(), call() and
            // target() decide which.
            if (!sc_->routineKey.isEmpty() && key == sc_->routineKey) {
                b.kind = BK::OwnName;
                b.index = sc_->routineIndex;
                return b;
            }
        }
        if (auto it = globalNames_.constFind(key); it != globalNames_.constEnd()) {
            b.kind = BK::Global;
            b.index = it.value();
            return b;
        }
        if (auto it = prog_.routineByName.constFind(key); it != prog_.routineByName.constEnd()) {
            b.kind = BK::Routine;
            b.index = it.value();
            return b;
        }
        if (prog_.host) {
            if (auto it = prog_.host->objectByName.constFind(key); it != prog_.host->objectByName.constEnd()) {
                b.kind = BK::HostObject;
                b.index = it.value();
                b.cls = prog_.host->objects[static_cast<size_t>(it.value())].cls;
                return b;
            }
        }
        if (const ClassInfo *c = prog_.findClass(key)) {
            b.kind = BK::Class;
            b.cls = c;
            return b;
        }
        if (const Value *c = lib_.findConstant(key)) {
            b.kind = BK::Constant;
            b.constant = c;
            return b;
        }
        // The script's language takes part in the search, so a name can be a function in one
        // language and unknown in another.
        if (const FunctionInfo *f = lib_.findFunction(key, prog_.language)) {
            b.kind = BK::Function;
            b.fn = f;
            return b;
        }
        return b;
    }

    // Reached when nothing bears the name. A name the library refuses gets its own message, so the
    // author of a script sees that it is forbidden and not misspelt.
    [[noreturn]] void unknown(const Node &n, const QString &name) {
        if (lib_.isRefused(nameKey(name)))
            failAt(n, QStringLiteral("Запрещено: %1").arg(name));
        failAt(n, QStringLiteral("Неизвестный идентификатор: %1").arg(name));
    }

    void checkRefused(const Node &n, const QString &name) {
        if (lib_.isRefused(nameKey(name)))
            failAt(n, QStringLiteral("Запрещено: %1").arg(name));
    }

    // Takes whatever is not Global for a slot of the current frame, so it may be called only with
    // a Local or Global binding.
    const TypeRef &slotType(const Binding &b) const {
        return b.kind == BK::Global ? prog_.globals[static_cast<size_t>(b.index)].type
                                    : sc_->code->vars[static_cast<size_t>(b.index)].type;
    }

    // Makes the node that reads or writes a variable. Both expr() and target() come here, so the
    // same node kind serves on either side of an assignment.
    ExprP varExpr(const Node &n, const Binding &b) {
        ExprP e;
        if (b.kind == BK::Global) {
            const VarSlot &g = prog_.globals[static_cast<size_t>(b.index)];
            e = std::make_unique<GlobalE>(b.index, &g.type);
        } else {
            const VarSlot &v = sc_->code->vars[static_cast<size_t>(b.index)];
            // A var parameter stands for a variable of the caller, so it needs the node that goes
            // through the reference.
            if (v.isParam && v.mode == ParamMode::Var)
                e = std::make_unique<LocalRefE>(b.index, &v.type);
            else
                e = std::make_unique<LocalE>(b.index, &v.type);
        }
        e->line = n.line;
        e->col = n.col;
        const TypeRef &t = slotType(b);
        // Remembering the declared class lets a member written after this variable be checked at
        // compile time.
        if (t.kind == TypeKind::Object)
            staticClass_.insert(e.get(), prog_.findClass(t.className));
        return e;
    }

    bool isConstSlot(const Binding &b) const {
        if (b.kind == BK::Global)
            return prog_.globals[static_cast<size_t>(b.index)].isConst;
        if (b.kind == BK::Local)
            return sc_->code->vars[static_cast<size_t>(b.index)].isConst;
        return false;
    }

    const ClassInfo *sclass(const Expr *e) const { return staticClass_.value(e, nullptr); }

    // The static with-object that has the member, or -1; dyn receives the with-objects whose
    // class is known only at run time.
    int withStatic(const QString &key, std::vector<int> &dyn) const {
        // Searched from the inside out, so the nearest With wins. Objects of unknown class passed
        // on the way are collected in the same order, nearest first.
        for (auto it = withs_.rbegin(); it != withs_.rend(); ++it) {
            if (it->cls) {
                if (it->cls->findProperty(key) || it->cls->findMethod(key))
                    return it->slot;
            } else {
                dyn.push_back(it->slot);
            }
        }
        return -1;
    }

    const ClassInfo *withClass(int slot) const {
        for (const WithInfo &w : withs_)
            if (w.slot == slot)
                return w.cls;
        return nullptr;
    }

    // Reads the object from its hidden slot, so the expression written after With is not evaluated
    // again for each member used in the body.
    ExprP withObject(const Node &n, int slot) {
        auto e = std::make_unique<LocalE>(slot, &sc_->code->vars[static_cast<size_t>(slot)].type);
        e->line = n.line;
        e->col = n.col;
        staticClass_.insert(e.get(), withClass(slot));
        return e;
    }

    // ----- members

    void checkMember(const Node &n, const Expr *obj, const QString &key, const QString &name) {
        // A refused name fails even when the class of the object is unknown. The remaining checks
        // need the class and are skipped without it.
        checkRefused(n, name);
        const ClassInfo *c = sclass(obj);
        if (!c)
            return;
        if (c->findProperty(key) || c->findMethod(key))
            return;
        // On a class itself, as opposed to an object, create and classname are accepted although
        // the class does not list them. create also requires that the class has a constructor.
        if (dynamic_cast<const ClassE *>(obj) && (key == u"create" || key == u"classname")) {
            if (key == u"create" && !c->hasConstructor())
                failAt(n, QStringLiteral("Объект класса %1 нельзя создать").arg(c->name));
            return;
        }
        failAt(n, QStringLiteral("У класса %1 нет члена %2").arg(c->name, name));
    }

    // Tells the class of what a member yields, so that chains such as a.b.c are checked link by
    // link. The first link of unknown or non-object type gives null, and the checks stop from
    // there on.
    const ClassInfo *memberClass(const Expr *obj, const QString &key) const {
        const ClassInfo *c = sclass(obj);
        if (!c)
            return nullptr;
        if (dynamic_cast<const ClassE *>(obj) && key == u"create")
            return c;
        if (const PropertyInfo *p = c->findProperty(key))
            if (p->type.kind == TypeKind::Object)
                return prog_.findClass(p->type.className);
        if (const MethodInfo *m = c->findMethod(key))
            if (m->sig.isFunction && m->sig.result.kind == TypeKind::Object)
                return prog_.findClass(m->sig.result.className);
        return nullptr;
    }

    // With two parameters of which one is required, one or two arguments pass while none or three
    // fail. A variadic signature has no upper bound, but the lower one still holds.
    void checkArgCount(const Node &n, const Signature &sig, size_t count) {
        if (count > sig.params.size() && !sig.variadic)
            failAt(n, QStringLiteral("Слишком много параметров: %1").arg(sig.name));
        if (static_cast<int>(count) < sig.required())
            failAt(n, QStringLiteral("Не хватает параметров: %1").arg(sig.name));
    }

    // Only methods are counted. A property, or an object of unknown class, passes.
    void checkMethodArgs(const Node &n, const Expr *obj, const QString &key, size_t count) {
        const ClassInfo *c = sclass(obj);
        if (!c)
            return;
        if (const MethodInfo *m = c->findMethod(key))
            checkArgCount(n, m->sig, count);
    }

    // Builds a member written without parentheses. The class of the result is worked out before
    // obj is moved into the node, because the pointer is empty afterwards.
    ExprP member(const Node &n, ExprP obj, const QString &name) {
        QString key = nameKey(name);
        checkMember(n, obj.get(), key, name);
        const ClassInfo *mc = memberClass(obj.get(), key);
        // Naming create on a class without parentheses is already a constructor call, so it
        // becomes a call node and not a property read.
        if (dynamic_cast<const ClassE *>(obj.get()) && key == u"create") {
            auto c = at<CallMemberE>(n);
            c->obj = std::move(obj);
            c->key = key;
            c->name = name;
            staticClass_.insert(c.get(), mc);
            return c;
        }
        // A method named alone counts as a call without arguments, so one with required parameters
        // fails here.
        checkMethodArgs(n, obj.get(), key, 0);
        auto m = at<MemberE>(n);
        m->obj = std::move(obj);
        m->key = key;
        m->name = name;
        if (mc)
            staticClass_.insert(m.get(), mc);
        return m;
    }

    // Builds a member written with arguments, or used as a statement. As in member(), everything
    // that needs obj is asked before it is moved.
    ExprP callMember(const Node &n, ExprP obj, const QString &name, std::vector<ExprP> args) {
        QString key = nameKey(name);
        checkMember(n, obj.get(), key, name);
        checkMethodArgs(n, obj.get(), key, args.size());
        const ClassInfo *mc = memberClass(obj.get(), key);
        auto c = at<CallMemberE>(n);
        c->obj = std::move(obj);
        c->key = key;
        c->name = name;
        c->args = std::move(args);
        if (mc)
            staticClass_.insert(c.get(), mc);
        return c;
    }

    // Compiles the children from the given one on. The default skips kids[0], which is the callee
    // or the indexed base; New has no such child and passes 0.
    std::vector<ExprP> args(const Node &call, size_t from = 1) {
        std::vector<ExprP> out;
        for (size_t i = from; i < call.kids.size(); ++i)
            out.push_back(expr(*call.kids[i]));
        return out;
    }

    ExprP routineRef(const Node &n, int index) {
        auto r = at<RoutineRefE>(n);
        r->routine = index;
        r->name = prog_.routines[static_cast<size_t>(index)]->name;
        return r;
    }

    // Needs only the signature of the routine, not its body. Since signatures are declared first,
    // routines may call each other in either direction and also themselves.
    ExprP callScript(const Node &n, int index, std::vector<ExprP> a) {
        const RoutineCode &code = *prog_.routines[static_cast<size_t>(index)];
        checkArgCount(n, code.sig, a.size());
        auto c = at<CallScriptE>(n);
        c->routine = index;
        c->args = std::move(a);
        if (code.sig.isFunction && code.sig.result.kind == TypeKind::Object)
            staticClass_.insert(c.get(), prog_.findClass(code.sig.result.className));
        return c;
    }

    ExprP callNative(const Node &n, const FunctionInfo *fn, std::vector<ExprP> a) {
        checkArgCount(n, fn->sig, a.size());
        auto c = at<CallNativeE>(n);
        c->fn = fn;
        c->args = std::move(a);
        return c;
    }

    // A bare name (not called with parentheses).
    ExprP name(const Node &n, bool statement) {
        // Members of a surrounding With come before every other meaning of the name. A statement
        // makes it a call, while elsewhere it is a property read.
        QString key = nameKey(n.text);
        std::vector<int> dyn;
        int ws = withStatic(key, dyn);
        if (ws >= 0) {
            if (statement) {
                return callMember(n, withObject(n, ws), n.text, {});
            }
            return member(n, withObject(n, ws), n.text);
        }
        Binding b = lookup(key);
        ExprP resolved;
        switch (b.kind) {
        case BK::Local:
        case BK::Global: resolved = varExpr(n, b); break;
        case BK::OwnName:
            // In Basic, reading the function's name inside it gives the result assigned so far. As
            // a statement it is not a read and takes the branches below.
            if (dialect_ == Dialect::Basic && !statement) {
                Binding rb;
                rb.kind = BK::Local;
                rb.index = sc_->code->resultSlot;
                resolved = varExpr(n, rb);
            } else if (cLike()) {
                resolved = routineRef(n, b.index);
            } else {
                const RoutineCode &code = *prog_.routines[static_cast<size_t>(b.index)];
                // Without required parameters the bare name is a recursive call; otherwise there
                // is nothing to pass, and the name stands for the routine itself.
                resolved = code.sig.required() == 0 ? callScript(n, b.index, {}) : routineRef(n, b.index);
            }
            break;
        // The language and the place decide between a call and a reference. In the C-like
        // languages a bare name in an expression is a reference. As a statement it is a call, so a
        // missing argument is reported. Elsewhere a routine that needs no argument is called, and
        // one that does is referred to.
        case BK::Routine: {
            const RoutineCode &code = *prog_.routines[static_cast<size_t>(b.index)];
            if (cLike() && !statement)
                resolved = routineRef(n, b.index);
            else if (statement || code.sig.required() == 0)
                resolved = callScript(n, b.index, {});
            else
                resolved = routineRef(n, b.index);
            break;
        }
        case BK::HostObject: {
            auto h = at<HostObjectE>(n);
            h->index = b.index;
            staticClass_.insert(h.get(), b.cls);
            resolved = std::move(h);
            break;
        }
        case BK::Class: {
            auto c = std::make_unique<ClassE>(b.cls);
            c->line = n.line;
            c->col = n.col;
            staticClass_.insert(c.get(), b.cls);
            resolved = std::move(c);
            break;
        }
        case BK::Constant: {
            auto c = std::make_unique<ConstE>(*b.constant);
            c->line = n.line;
            c->col = n.col;
            resolved = std::move(c);
            break;
        }
        // A library function without parentheses is called with no arguments, so the count check
        // may refuse it.
        case BK::Function: resolved = callNative(n, b.fn, {}); break;
        case BK::None: break;
        }
        // Whether one of these objects has the member is known only when the script runs. The node
        // carries the candidates and, as fallback, the ordinary meaning found above. That may be
        // null, and then no error is raised here, since an object may still supply the name.
        if (!dyn.empty()) {
            auto d = at<DynWithE>(n);
            d->vars = dyn;
            d->key = key;
            d->name = n.text;
            d->fallback = std::move(resolved);
            if (statement) {
                auto c = at<DynWithCallE>(n);
                c->vars = dyn;
                c->key = key;
                c->name = n.text;
                c->fallback = std::move(d->fallback);
                return c;
            }
            return d;
        }
        if (!resolved)
            unknown(n, n.text);
        return resolved;
    }

    // Compiles a name or member followed by arguments. Other callees, such as the result of
    // another call, are refused. For a bare name the order is the same as in name(): the With
    // objects first, then lookup().
    ExprP call(const Node &n) {
        const Node &callee = *n.kids[0];
        if (callee.kind == K::Member) {
            ExprP obj = expr(*callee.kids[0]);
            return callMember(callee, std::move(obj), callee.text, args(n));
        }
        if (callee.kind != K::Name)
            failAt(n, QStringLiteral("Ожидается имя процедуры"));
        QString key = nameKey(callee.text);
        std::vector<int> dyn;
        int ws = withStatic(key, dyn);
        if (ws >= 0)
            return callMember(n, withObject(callee, ws), callee.text, args(n));
        Binding b = lookup(key);
        ExprP resolved;
        switch (b.kind) {
        case BK::Routine:
        // With parentheses a function's own name is recursion in each of the languages, in Basic
        // too, where the bare name would read the result.
        case BK::OwnName: resolved = callScript(n, b.index, args(n)); break;
        case BK::Function: resolved = callNative(n, b.fn, args(n)); break;
        case BK::Local:
        case BK::Global: {
            // Basic writes array elements with parentheses, so a variable followed by arguments is
            // an index there. In the other languages it is an error.
            if (dialect_ != Dialect::Basic)
                failAt(callee, QStringLiteral("'%1' не является процедурой").arg(callee.text));
            auto ix = at<IndexE>(n);
            ix->base = varExpr(callee, b);
            ix->idx = args(n);
            resolved = std::move(ix);
            break;
        }
        case BK::Class: {
            // A class name applied to one value is a cast. The callee counts as a child, hence 2.
            if (n.kids.size() != 2)
                failAt(n, QStringLiteral("Приведение типа к %1 требует одного значения").arg(b.cls->name));
            auto c = at<CastE>(n);
            c->e = expr(*n.kids[1]);
            c->type.kind = TypeKind::Object;
            c->type.className = b.cls->name;
            staticClass_.insert(c.get(), b.cls);
            resolved = std::move(c);
            break;
        }
        case BK::HostObject:
        case BK::Constant: failAt(callee, QStringLiteral("'%1' не является процедурой").arg(callee.text));
        case BK::None: {
            TypeRef t;
            // A built-in type name with exactly one argument converts the value. Any other use
            // leaves resolved empty and ends as an unknown name, unless a With object may have it.
            if (typeFromName(callee.text, t) && t.kind != TypeKind::Variant && n.kids.size() == 2) {
                auto c = at<CastE>(n);
                c->e = expr(*n.kids[1]);
                c->type = t;
                resolved = std::move(c);
            }
            break;
        }
        }
        if (!dyn.empty()) {
            auto c = at<DynWithCallE>(n);
            c->vars = dyn;
            c->key = key;
            c->name = callee.text;
            // The arguments are compiled a second time because the fallback already owns its own
            // nodes, and a node has a single owner.
            c->args = args(n);
            c->fallback = std::move(resolved);
            return c;
        }
        if (!resolved)
            unknown(callee, callee.text);
        return resolved;
    }

    // ----- expressions

    ExprP expr(const Node &n) {
        // Compiles whatever yields a value. Kinds without a case, statements among them, end in
        // the error at the bottom.
        switch (n.kind) {
        case K::Literal: {
            auto c = std::make_unique<ConstE>(n.value);
            c->line = n.line;
            c->col = n.col;
            return c;
        }
        case K::Name: return name(n, false);
        case K::Member: return member(n, expr(*n.kids[0]), n.text);
        case K::Index: {
            const Node &base = *n.kids[0];
            // An indexed member stays one node with object, name and indexes together, so that it
            // can stand for an indexed property and not only for an element of the value the
            // member returns.
            if (base.kind == K::Member) {
                ExprP obj = expr(*base.kids[0]);
                QString key = nameKey(base.text);
                checkMember(base, obj.get(), key, base.text);
                auto m = at<MemberIndexE>(n);
                m->obj = std::move(obj);
                m->key = key;
                m->name = base.text;
                m->idx = args(n);
                return m;
            }
            // The same for a bare name that belongs to a With object of known class. If none has
            // it, the general path below compiles the base through name(), which also handles the
            // objects of unknown class.
            if (base.kind == K::Name && !withs_.empty()) {
                std::vector<int> dyn;
                int ws = withStatic(nameKey(base.text), dyn);
                if (ws >= 0) {
                    auto m = at<MemberIndexE>(n);
                    m->obj = withObject(base, ws);
                    m->key = nameKey(base.text);
                    m->name = base.text;
                    m->idx = args(n);
                    return m;
                }
            }
            auto ix = at<IndexE>(n);
            ix->base = expr(base);
            ix->idx = args(n);
            return ix;
        }
        case K::Call: return call(n);
        case K::Unary: {
            auto u = at<UnaryE>(n);
            u->op = n.op;
            u->e = expr(*n.kids[0]);
            return u;
        }
        case K::Binary: {
            auto b = at<BinaryE>(n);
            b->op = n.op;
            b->l = expr(*n.kids[0]);
            b->r = expr(*n.kids[1]);
            return b;
        }
        // The elements are pairs, with a null second part for a single value: [1, 3..5] gives (1,
        // null) and (3, 5).
        case K::SetLit: {
            auto s = at<SetLitE>(n);
            for (const auto &k : n.kids) {
                if (k->kind == K::Range)
                    s->elems.emplace_back(expr(*k->kids[0]), expr(*k->kids[1]));
                else
                    s->elems.emplace_back(expr(*k), nullptr);
            }
            return s;
        }
        case K::New: {
            // Arrays are no class of the library, so the C-like "new Array" is caught before the
            // class look-up would refuse it.
            if (cLike() && nameKey(n.text) == u"array") {
                auto a = at<NewArrayE>(n);
                a->args = args(n, 0);
                return a;
            }
            checkRefused(n, n.text);
            const ClassInfo *c = prog_.findClass(n.text);
            if (!c)
                failAt(n, QStringLiteral("Неизвестный класс: %1").arg(n.text));
            if (!c->hasConstructor())
                failAt(n, QStringLiteral("Объект класса %1 нельзя создать").arg(c->name));
            auto e = at<NewE>(n);
            e->cls = c;
            e->args = args(n, 0);
            staticClass_.insert(e.get(), c);
            return e;
        }
        case K::RoutineRef: {
            // Only routines of the script can be referred to; a library function gives the error.
            int i = prog_.findRoutine(n.text);
            if (i < 0)
                failAt(n, QStringLiteral("'%1' не является процедурой сценария").arg(n.text));
            return routineRef(n, i);
        }
        case K::Cond: {
            auto c = at<CondE>(n);
            c->c = expr(*n.kids[0]);
            c->a = expr(*n.kids[1]);
            c->b = expr(*n.kids[2]);
            return c;
        }
        case K::AssignExpr: {
            auto a = at<AssignE>(n);
            a->target = target(*n.kids[0]);
            a->value = expr(*n.kids[1]);
            a->op = n.op;
            // A slot is recorded only for a plain local or global whose new value cannot change
            // variables while it is computed. Otherwise the assignment keeps to the target node
            // alone.
            if (auto *l = dynamic_cast<const LocalE *>(a->target.get()); l && !sideEffects(*n.kids[1])) {
                a->slot = l->slot;
            } else if (auto *g = dynamic_cast<const GlobalE *>(a->target.get()); g && !sideEffects(*n.kids[1])) {
                a->slot = g->slot;
                a->global = true;
            }
            return a;
        }
        case K::IncDec: {
            auto a = at<IncDecE>(n);
            // Goes through target(), so constants are refused here as in an assignment.
            a->target = target(*n.kids[0]);
            a->delta = n.value.toInt();
            a->prefix = (n.flags & ast::fPrefix) != 0;
            return a;
        }
        case K::Is: {
            const ClassInfo *c = prog_.findClass(n.text);
            if (!c)
                failAt(n, QStringLiteral("Неизвестный класс: %1").arg(n.text));
            auto e = at<IsE>(n);
            e->e = expr(*n.kids[0]);
            e->cls = c;
            return e;
        }
        default: break;
        }
        failAt(n, QStringLiteral("Ожидается выражение"));
    }

    // An assignment target.
    ExprP target(const Node &n) {
        // Compiles the left side of an assignment, a loop counter or a catch variable. It differs
        // from expr() in that a bare name is never called, constants are refused and a function's
        // own name means its result.
        switch (n.kind) {
        case K::Name: {
            QString key = nameKey(n.text);
            std::vector<int> dyn;
            int ws = withStatic(key, dyn);
            if (ws >= 0)
                return member(n, withObject(n, ws), n.text);
            Binding b = lookup(key);
            ExprP resolved;
            // Assigning to the function's name sets its result, whatever the language. Reading the
            // same name can be a recursive call, so this case cannot be left to name().
            if (b.kind == BK::OwnName) {
                Binding rb;
                rb.kind = BK::Local;
                rb.index = sc_->code->resultSlot;
                if (rb.index < 0)
                    failAt(n, QStringLiteral("Процедура не возвращает значения: %1").arg(n.text));
                resolved = varExpr(n, rb);
            } else if (b.kind == BK::Local || b.kind == BK::Global) {
                if (isConstSlot(b))
                    failAt(n, QStringLiteral("Нельзя присвоить значение константе %1").arg(n.text));
                resolved = varExpr(n, b);
            } else if (b.kind == BK::Constant) {
                failAt(n, QStringLiteral("Нельзя присвоить значение константе %1").arg(n.text));
            } else if (b.kind != BK::None && dyn.empty()) {
                failAt(n, QStringLiteral("Левая часть присваивания не может быть изменена"));
            }
            if (!dyn.empty()) {
                auto d = at<DynWithE>(n);
                d->vars = dyn;
                d->key = key;
                d->name = n.text;
                d->fallback = std::move(resolved);
                return d;
            }
            if (!resolved)
                unknown(n, n.text);
            return resolved;
        }
        case K::Member:
        case K::Index: return expr(n);
        // A call on the left side is an indexed target, as in Basic's a(i) = x or obj.Item(i) = x.
        // A member keeps its object, name and indexes in one node, as in expr().
        case K::Call: {
            const Node &callee = *n.kids[0];
            if (callee.kind == K::Member) {
                ExprP obj = expr(*callee.kids[0]);
                QString key = nameKey(callee.text);
                checkMember(callee, obj.get(), key, callee.text);
                auto m = at<MemberIndexE>(n);
                m->obj = std::move(obj);
                m->key = key;
                m->name = callee.text;
                m->idx = args(n);
                return m;
            }
            if (callee.kind == K::Name) {
                Binding b = lookup(nameKey(callee.text));
                if (b.kind == BK::Local || b.kind == BK::Global) {
                    auto ix = at<IndexE>(n);
                    ix->base = varExpr(callee, b);
                    ix->idx = args(n);
                    return ix;
                }
                std::vector<int> dyn;
                int ws = withStatic(nameKey(callee.text), dyn);
                if (ws >= 0) {
                    auto m = at<MemberIndexE>(n);
                    m->obj = withObject(callee, ws);
                    m->key = nameKey(callee.text);
                    m->name = callee.text;
                    m->idx = args(n);
                    return m;
                }
            }
            break;
        }
        default: break;
        }
        failAt(n, QStringLiteral("Левая часть присваивания не может быть изменена"));
    }

    // ----- declarations inside bodies

    void declareLocalVars(const Node &n, Scope &s, bool globalsToo) {
        // Var / Const declarations anywhere in a body (Basic, JScript, C++Script hoisting)
        switch (n.kind) {
        // A routine has a frame of its own, so its declarations must not leak into this one.
        case K::Routine: return;
        case K::VarDecl:
            for (const auto &v : n.kids) {
                QString key = nameKey(v->text);
                if (globalsToo) {
                    if (!globalNames_.contains(key))
                        addGlobal(v->text, type(v->kids[0].get()), false);
                } else if (!s.names.contains(key)) {
                    // A repeated declaration adds nothing: the first one fixes the slot and the
                    // type.
                    addSlot(s, v->text, type(v->kids[0].get()), false);
                }
            }
            return;
        case K::ConstDecl:
            for (const auto &c : n.kids) {
                QString key = nameKey(c->text);
                if (globalsToo) {
                    if (!globalNames_.contains(key)) {
                        // The entry in globalInits is reserved at once with an empty expression,
                        // which keeps the constant's place in the order. flushConsts() finds it
                        // later by its slot.
                        int g = addGlobal(c->text, type(c->kids[0].get()), true);
                        prog_.globalInits.emplace_back(g, nullptr); // filled below
                        pendingConsts_.push_back({g, c->kids[1].get(), true});
                    }
                } else if (!s.names.contains(key)) {
                    int slot = addSlot(s, c->text, type(c->kids[0].get()), true);
                    pendingConsts_.push_back({slot, c->kids[1].get(), false});
                }
            }
            return;
        case K::Except:
            // The name of a caught exception is a variable too and is declared as a variant. The
            // break then lets the walk continue into the handler, whose own declarations count as
            // well.
            if (!n.text.isEmpty() && !globalsToo && !s.names.contains(nameKey(n.text)))
                addSlot(s, n.text, TypeRef::variant(), false);
            else if (!n.text.isEmpty() && globalsToo && !globalNames_.contains(nameKey(n.text)))
                addGlobal(n.text, TypeRef::variant(), false);
            break;
        default: break;
        }
        for (const auto &k : n.kids)
            declareLocalVars(*k, s, globalsToo);
    }

    // Names that a plain assignment or loop gives a value to (implicit variables).
    void collectTargets(const Node &n, QStringList &out) {
        // Only bare names are collected; a.b = 1 or a(1) = 1 creates no variable. A name can
        // appear several times in the list, so callers test it again before each declaration.
        switch (n.kind) {
        case K::Routine: return;
        case K::Assign:
        case K::AssignExpr:
            if (n.kids[0]->kind == K::Name)
                out.push_back(n.kids[0]->text);
            break;
        case K::For:
        case K::ForIn:
            if (n.kids[0]->kind == K::Name)
                out.push_back(n.kids[0]->text);
            break;
        default: break;
        }
        for (const auto &k : n.kids)
            collectTargets(*k, out);
    }

    // Any meaning counts, not only variables: assigning to the name of a routine or a library
    // constant does not create a variable that would hide it.
    bool resolvable(const QString &key) const { return lookup(key).kind != BK::None; }

    // A constant that has its slot but not yet its value. slot counts in globals or in the frame,
    // depending on global. value points into the syntax tree, which must therefore live until
    // flushConsts().
    struct PendingConst {
        int slot;
        const Node *value;
        bool global;
    };
    std::vector<PendingConst> pendingConsts_;

    // ----- statements

    StmtP block(const Node &n) {
        // Statements that leave nothing to execute, such as an empty one or a constant
        // declaration, come back null and are left out.
        auto b = at<BlockS>(n);
        for (const auto &k : n.kids)
            if (StmtP s = stmt(*k))
                b->body.push_back(std::move(s));
        return b;
    }

    // Null stands for a missing or empty body. Callers whose node must have one, such as Try and
    // With, put an empty block in its place.
    StmtP body(const Node *n) {
        if (!n || n->kind == K::Empty)
            return nullptr;
        return stmt(*n);
    }

    // Turns the word stored by the parser into a loop kind. "sub", "function" and no word at all
    // give Any, which the Exit case takes as leaving the routine.
    LoopKind basicKind(const Value &v) const {
        QString k = v.isString() ? v.rawString() : QString();
        if (k == u"for")
            return LoopKind::For;
        if (k == u"do")
            return LoopKind::Do;
        if (k == u"while")
            return LoopKind::While;
        return LoopKind::Any;
    }

    // Only the body counts as inside the loop. Conditions and bounds are compiled outside this
    // call.
    StmtP loopBody(const Node *n) {
        ++loops_;
        StmtP s = body(n);
        --loops_;
        return s;
    }

    ExprP valueOfAssign(const Node &v) {
        // an event handler given by a bare procedure name
        if (v.kind == K::Name && !cLike()) {
            Binding b = lookup(nameKey(v.text));
            std::vector<int> dyn;
            // The reference is made only when no surrounding With could own the name. Otherwise,
            // and for functions, the name goes through expr(), where it may become a call: x := F
            // takes the result of F, while OnClick := P takes P itself.
            if (b.kind == BK::Routine && withStatic(nameKey(v.text), dyn) < 0 && dyn.empty()) {
                const RoutineCode &code = *prog_.routines[static_cast<size_t>(b.index)];
                if (!code.sig.isFunction)
                    return routineRef(v, b.index);
            }
        }
        return expr(v);
    }

    // Whether evaluating the expression may change a script variable (calls of script routines,
    // assignments inside it, host calls with var outputs).
    bool sideEffects(const Node &n) const {
        // Answers yes when in doubt, since a wrong no would let appendStatement() and the slot
        // form of assignments compute with a changed variable.
        switch (n.kind) {
        case K::AssignExpr:
        case K::IncDec: return true;
        case K::Call: {
            const Node &callee = *n.kids[0];
            if (callee.kind != K::Name)
                return true;
            Binding b = lookup(nameKey(callee.text));
            // Inside a With even a name known as a library function may turn out to be a member,
            // so the answer is yes.
            if (b.kind != BK::Function || !withs_.empty())
                return true;
            for (const ParamInfo &p : b.fn->sig.params)
                if (p.mode == ParamMode::Var)
                    return true;
            break;
        }
        case K::Name: {
            // A bare routine name may be a call without arguments, and within a With the name may
            // reach an object.
            Binding b = lookup(nameKey(n.text));
            if (b.kind == BK::Routine || b.kind == BK::OwnName || !withs_.empty())
                return true;
            break;
        }
        case K::Member:
        case K::Index: break;
        default: break;
        }
        for (const auto &k : n.kids)
            if (sideEffects(*k))
                return true;
        return false;
    }

    // s := s + a + b ... on a plain variable: the in-place form.
    StmtP appendStatement(const Node &n) {
        // Recognises a chain whose leftmost operand is the target. It returns null whenever a
        // condition fails, and the caller then compiles an ordinary assignment from the same tree.
        const Node &t = *n.kids[0];
        const Node *v = n.kids[1].get();
        if (t.kind != K::Name || v->kind != K::Binary)
            return nullptr;
        Op op = v->op;
        if (op != Op::Add && op != Op::AddConcat && op != Op::Concat)
            return nullptr;
        std::vector<const Node *> parts;
        // The tree leans left: s + a + b is (s + a) + b. The loop peels off b, then a, and leaves
        // v at s. A different operator ends the peeling, so s := a + s stops at a and does not
        // qualify.
        while (v->kind == K::Binary && v->op == op) {
            parts.push_back(v->kids[1].get());
            v = v->kids[0].get();
        }
        if (v->kind != K::Name || nameKey(v->text) != nameKey(t.text))
            return nullptr;
        // The ordinary form reads s before the parts are evaluated. If a part changed s, appending
        // in place would work on the new value and give another result.
        for (const Node *p : parts)
            if (sideEffects(*p))
                return nullptr;
        ExprP tgt = target(t);
        auto s = at<AppendS>(n);
        // Only a plain local or global can be extended in place. A var parameter, a member or a
        // name to be settled at run time returns to the ordinary form.
        if (auto *l = dynamic_cast<const LocalE *>(tgt.get())) {
            s->slot = l->slot;
        } else if (auto *g = dynamic_cast<const GlobalE *>(tgt.get())) {
            s->slot = g->slot;
            s->global = true;
        } else {
            return nullptr;
        }
        s->target = std::move(tgt);
        s->op = op;
        // The parts were gathered from right to left, so they are compiled in reverse to restore
        // the written order.
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            s->parts.push_back(expr(**it));
        return s;
    }

    // Compiles one statement, or returns null when nothing is left to execute. Enclosing blocks
    // rely on the null to drop it.
    StmtP stmt(const Node &n) {
        switch (n.kind) {
        case K::Block: return block(n);
        case K::Empty: return nullptr;
        case K::ExprStmt: {
            const Node &e = *n.kids[0];
            auto s = at<ExprS>(n);
            // A bare name as a statement is a call, which expr() could not know, so name() is told
            // directly.
            if (e.kind == K::Name)
                s->e = name(e, true);
            else
                s->e = expr(e);
            return s;
        }
        case K::Assign: {
            // The in-place form is tried first; null means that it does not apply.
            if (StmtP a = appendStatement(n))
                return a;
            auto s = at<AssignS>(n);
            s->target = target(*n.kids[0]);
            s->value = valueOfAssign(*n.kids[1]);
            return s;
        }
        case K::If: {
            auto s = at<IfS>(n);
            s->cond = expr(*n.kids[0]);
            s->then = body(n.kids[1].get());
            if (n.kids.size() > 2)
                s->otherwise = body(n.kids[2].get());
            s->cTruth = cLike();
            return s;
        }
        case K::Case: {
            auto s = at<CaseS>(n);
            s->sel = expr(*n.kids[0]);
            for (size_t i = 1; i < n.kids.size(); ++i) {
                const Node &k = *n.kids[i];
                // The Else part is kept apart from the branches, so it is not tested in turn with
                // them.
                if (k.kind == K::Else) {
                    s->otherwise = body(k.kids.empty() ? nullptr : k.kids[0].get());
                    continue;
                }
                CaseS::Branch br;
                for (const auto &l : k.kids[0]->kids) {
                    CaseLabel cl;
                    // A range fills both bounds, a single value only the first. "Case Is > 5"
                    // keeps 5 in a and the operator in cmp.
                    if (l->kind == K::Range) {
                        cl.a = expr(*l->kids[0]);
                        cl.b = expr(*l->kids[1]);
                    } else if (l->kind == K::CmpLabel) {
                        cl.a = expr(*l->kids[0]);
                        cl.cmp = l->op;
                    } else {
                        cl.a = expr(*l);
                    }
                    br.labels.push_back(std::move(cl));
                }
                br.body = body(k.kids[1].get());
                s->branches.push_back(std::move(br));
            }
            return s;
        }
        case K::Switch: {
            auto s = at<SwitchS>(n);
            s->sel = expr(*n.kids[0]);
            // Lets break through inside the cases. continue is still refused unless a loop
            // surrounds the switch.
            ++switches_;
            for (size_t i = 1; i < n.kids.size(); ++i) {
                const Node &c = *n.kids[i];
                ExprP label = c.kids[0]->kind == K::Empty ? nullptr : expr(*c.kids[0]);
                // The statements of the cases lie in one flat list, and each case notes where its
                // own begin. With two statements in the first case and one in the second, the
                // starts are 0 and 2, so running on from a start falls through to the next case. A
                // null label marks the default.
                s->cases.emplace_back(std::move(label), s->stmts.size());
                for (size_t j = 1; j < c.kids.size(); ++j)
                    if (StmtP st = stmt(*c.kids[j]))
                        s->stmts.push_back(std::move(st));
            }
            --switches_;
            return s;
        }
        case K::For: {
            auto s = at<ForS>(n);
            s->counter = target(*n.kids[0]);
            s->from = expr(*n.kids[1]);
            s->to = expr(*n.kids[2]);
            // The children are counter, from, to, an optional step and the body, so only a fifth
            // child means that a step was written.
            if (n.kids.size() > 4)
                s->step = expr(*n.kids[3]);
            s->down = (n.flags & ast::fDownto) != 0;
            s->reread = dialect_ == Dialect::Basic;
            s->body = loopBody(n.kids.back().get());
            return s;
        }
        case K::ForC: {
            auto s = at<ForCS>(n);
            // The first part is a statement and may be empty; cond and step are expressions and
            // stay null when they are missing.
            s->init = body(n.kids[0].get());
            if (n.kids[1]->kind != K::Empty)
                s->cond = expr(*n.kids[1]);
            if (n.kids[2]->kind != K::Empty)
                s->step = expr(*n.kids[2]);
            s->body = loopBody(n.kids[3].get());
            return s;
        }
        case K::ForIn: {
            auto s = at<ForInS>(n);
            s->target = target(*n.kids[0]);
            s->coll = expr(*n.kids[1]);
            s->keys = dialect_ == Dialect::JScript;
            s->body = loopBody(n.kids[2].get());
            return s;
        }
        case K::While: {
            auto s = at<WhileS>(n);
            s->cond = expr(*n.kids[0]);
            s->cTruth = cLike();
            s->kind = dialect_ == Dialect::Basic ? LoopKind::While : LoopKind::Any;
            s->body = loopBody(n.kids[1].get());
            return s;
        }
        case K::Repeat: {
            auto s = at<LoopS>(n);
            s->body = loopBody(n.kids[0].get());
            s->cond = expr(*n.kids[1]);
            // Repeat runs its body and then tests; the condition ends the loop when it becomes
            // true. It shares the node with the Do loops.
            s->until = true;
            return s;
        }
        case K::DoLoop: {
            auto s = at<LoopS>(n);
            // A Do without a condition leaves cond null, so only a jump out of the body can end
            // it.
            if (n.kids[0]->kind != K::Empty)
                s->cond = expr(*n.kids[0]);
            s->body = loopBody(n.kids[1].get());
            s->preTest = (n.flags & ast::fPreTest) != 0;
            s->until = (n.flags & ast::fUntil) != 0;
            s->cTruth = cLike();
            s->kind = dialect_ == Dialect::Basic ? LoopKind::Do : LoopKind::Any;
            return s;
        }
        case K::Try: {
            auto s = at<TryS>(n);
            s->body = body(n.kids[0].get());
            if (!s->body)
                s->body = std::make_unique<BlockS>();
            const Node &exc = *n.kids[1];
            if (exc.kind == K::Except) {
                s->hasExcept = true;
                if (!exc.text.isEmpty()) {
                    // A temporary name node sends the catch variable through target(), so it
                    // resolves like any assignment. declareLocalVars() has declared the name
                    // before, in the languages that declare from the body.
                    ast::Node nameNode(K::Name, exc.line, exc.col);
                    nameNode.text = exc.text;
                    s->catchTarget = target(nameNode);
                }
                for (const auto &k : exc.kids) {
                    if (k->kind == K::On) {
                        TryS::OnClause on;
                        const Node &cn = *k->kids[0];
                        on.cls = prog_.findClass(cn.text);
                        if (!on.cls)
                            failAt(cn, QStringLiteral("Неизвестный класс: %1").arg(cn.text));
                        on.slot = -1;
                        if (!k->text.isEmpty()) {
                            QString key = nameKey(k->text);
                            auto it = sc_->names.constFind(key);
                            // An existing local of that name is reused. Otherwise a new slot is
                            // added, and it stays visible until the end of the routine. A clause
                            // without a variable keeps -1.
                            on.slot = it != sc_->names.constEnd() ? it.value()
                                                                  : addSlot(*sc_, k->text, TypeRef::variant(), false);
                        }
                        on.body = body(k->kids[1].get());
                        s->ons.push_back(std::move(on));
                    } else if (k->kind == K::Else) {
                        s->onElse = body(k->kids.empty() ? nullptr : k->kids[0].get());
                    } else {
                        s->handler = body(k.get());
                    }
                }
            }
            const Node &fin = *n.kids[2];
            if (fin.kind == K::Finally) {
                // An empty Finally still gets a block, so a null fin means that none was written.
                s->fin = body(fin.kids[0].get());
                if (!s->fin)
                    s->fin = std::make_unique<BlockS>();
            }
            return s;
        }
        case K::Raise: {
            auto s = at<RaiseS>(n);
            if (!n.kids.empty())
                s->e = expr(*n.kids[0]);
            return s;
        }
        case K::Exit: {
            LoopKind k = basicKind(n.value);
            // "Exit For" and its like become a break that carries the kind of loop to leave. The
            // other forms leave the routine.
            if (k != LoopKind::Any) {
                if (loops_ == 0)
                    failAt(n, QStringLiteral("Exit вне цикла"));
                auto b = at<BreakS>(n);
                b->kind = k;
                return b;
            }
            auto s = at<ExitS>(n);
            if (!n.kids.empty()) {
                // A value can be returned only where the routine has a result slot. The slot and
                // its type are passed on below even when no value is given.
                if (sc_->code->resultSlot < 0)
                    failAt(n, QStringLiteral("Процедура не возвращает значения"));
                s->value = expr(*n.kids[0]);
            }
            s->resultSlot = sc_->code->resultSlot;
            if (s->resultSlot >= 0)
                s->type = &sc_->code->vars[static_cast<size_t>(s->resultSlot)].type;
            return s;
        }
        case K::Break:
            if (loops_ == 0 && switches_ == 0)
                failAt(n, QStringLiteral("break вне цикла"));
            return at<BreakS>(n);
        case K::Continue:
            if (loops_ == 0)
                failAt(n, QStringLiteral("continue вне цикла"));
            return at<ContinueS>(n);
        case K::With: {
            auto s = at<WithS>(n);
            size_t pushed = 0;
            // The last child is the body. Each expression is compiled before its own object is
            // added, so in "with a, b" the second may be a member of the first, but a is not
            // searched for within itself.
            for (size_t i = 0; i + 1 < n.kids.size(); ++i) {
                ExprP e = expr(*n.kids[i]);
                const ClassInfo *c = sclass(e.get());
                int slot = hiddenSlot();
                s->objects.emplace_back(slot, std::move(e));
                withs_.push_back({slot, c});
                ++pushed;
            }
            s->body = body(n.kids.back().get());
            if (!s->body)
                s->body = std::make_unique<BlockS>();
            // Removes just the objects added here, so an outer With is in force again. The hidden
            // slots remain part of the frame.
            withs_.resize(withs_.size() - pushed);
            return s;
        }
        case K::OnError: {
            auto s = at<OnErrorS>(n);
            s->resume = (n.flags & ast::fResumeNext) != 0;
            return s;
        }
        case K::VarDecl: {
            // declarations were made beforehand; initial values are assignments in place
            auto b = at<BlockS>(n);
            for (const auto &v : n.kids) {
                // A variable without an initial value needs no code, since its slot already
                // exists.
                if (v->kids.size() < 2 || v->kids[1]->kind == K::Empty)
                    continue;
                auto a = at<AssignS>(*v);
                ast::Node nameNode(K::Name, v->line, v->col);
                nameNode.text = v->text;
                a->target = target(nameNode);
                a->value = valueOfAssign(*v->kids[1]);
                b->body.push_back(std::move(a));
            }
            // A declaration with nothing to assign disappears, and one with a single assignment
            // needs no block around it.
            if (b->body.empty())
                return nullptr;
            if (b->body.size() == 1)
                return std::move(b->body[0]);
            return b;
        }
        // The value is already among the initializers, put there by flushConsts().
        case K::ConstDecl: return nullptr;
        case K::Delete: {
            auto s = at<DeleteS>(n);
            s->e = expr(*n.kids[0]);
            return s;
        }
        default: break;
        }
        failAt(n, QStringLiteral("Ожидается оператор"));
    }

    // ----- routines

    Signature signature(const Node &r) {
        // Reads only the heads of parameters and result, never the body. This is what allows calls
        // to be compiled before the routine itself.
        Signature sig;
        sig.name = r.text;
        sig.isFunction = (r.flags & ast::fFunction) != 0;
        for (const auto &p : r.kids[0]->kids) {
            ParamInfo pi;
            pi.name = p->text;
            pi.type = type(p->kids[0].get());
            pi.mode = (p->flags & ast::fVar) ? ParamMode::Var : (p->flags & ast::fConst) ? ParamMode::Const
                                                                                        : ParamMode::Value;
            // Once a parameter has a default, those after it need one too: (a, b = 1, c) fails at
            // c. Otherwise the arguments could not be matched by position when some are left out.
            // The default must be something constValue() can evaluate.
            if (p->kids.size() > 1 && p->kids[1]->kind != K::Empty)
                pi.defaultValue = constValue(*p->kids[1]);
            else if (!sig.params.empty() && sig.params.back().defaultValue)
                failAt(*p, QStringLiteral("Параметр без значения по умолчанию после параметра со значением"));
            sig.params.push_back(std::move(pi));
        }
        sig.result = type(r.kids[1].get());
        return sig;
    }

    // Registers name and signature; the body stays empty until compileRoutine(). The index is
    // taken from the size before the routine is appended, so the two steps must stay in this
    // order.
    void declareRoutine(const Node &r) {
        QString key = nameKey(r.text);
        if (prog_.routineByName.contains(key))
            failAt(r, QStringLiteral("Повторное объявление: %1").arg(r.text));
        auto code = std::make_unique<RoutineCode>();
        code->name = r.text;
        code->line = r.line;
        code->col = r.col;
        code->sig = signature(r);
        code->paramCount = static_cast<int>(code->sig.params.size());
        prog_.routineByName.insert(key, static_cast<int>(prog_.routines.size()));
        prog_.routines.push_back(std::move(code));
        routineNodes_.push_back(&r);
    }

    // Compiles the values put aside once the names around them are declared, so a constant may use
    // one declared further down. sc_ must already be the scope s, since expr() resolves names
    // through it. The list is emptied for the next routine.
    void flushConsts(Scope &s) {
        for (const PendingConst &pc : pendingConsts_) {
            ExprP e = expr(*pc.value);
            if (pc.global) {
                // Looks for the entry reserved for this constant, the one with its slot and no
                // expression yet.
                for (auto &gi : prog_.globalInits)
                    if (gi.first == pc.slot && !gi.second)
                        gi.second = std::move(e);
            } else {
                s.code->initializers.emplace_back(pc.slot, std::move(e));
            }
        }
        pendingConsts_.clear();
    }

    // Fills in a routine registered by declareRoutine(). The slots are laid out in a fixed order:
    // parameters, then the result, then the locals.
    void compileRoutine(int index, const Node &r) {
        RoutineCode &code = *prog_.routines[static_cast<size_t>(index)];
        Scope s;
        s.code = &code;
        s.routineIndex = index;
        Scope *outer = sc_;
        sc_ = &s;
        // The frame is empty here, so parameter i gets slot i. Two parameters take 0 and 1, and
        // the result of a function takes 2.
        for (size_t i = 0; i < code.sig.params.size(); ++i) {
            const ParamInfo &p = code.sig.params[i];
            QString key = nameKey(p.name);
            if (s.names.contains(key))
                failAt(*r.kids[0]->kids[i], QStringLiteral("Повторное объявление: %1").arg(p.name));
            int slot = addSlot(s, p.name, p.type, false);
            code.vars[static_cast<size_t>(slot)].isParam = true;
            code.vars[static_cast<size_t>(slot)].mode = p.mode;
        }
        if (code.sig.isFunction) {
            code.resultSlot = addSlot(s, QStringLiteral("Result"), code.sig.result, false);
            // Only Pascal scripts can use the name Result. Elsewhere the slot stays but loses its
            // name, and the result is reached through the function's own name or a returned value.
            if (dialect_ != Dialect::Pascal)
                s.names.remove(QStringLiteral("result"));
            s.routineKey = nameKey(code.name);
        }
        const Node &locals = *r.kids[2];
        const Node &bodyNode = *r.kids[3];
        if (dialect_ == Dialect::Pascal) {
            // Pascal's declarations stand before the body and are handled in their order. A value
            // is compiled as soon as its own slot exists, so it sees the locals above it but not
            // those below.
            for (const auto &d : locals.kids) {
                if (d->kind == K::VarDecl) {
                    for (const auto &v : d->kids) {
                        if (s.names.contains(nameKey(v->text)))
                            failAt(*v, QStringLiteral("Повторное объявление: %1").arg(v->text));
                        int slot = addSlot(s, v->text, type(v->kids[0].get()), false);
                        if (v->kids.size() > 1 && v->kids[1]->kind != K::Empty)
                            code.initializers.emplace_back(slot, expr(*v->kids[1]));
                    }
                } else if (d->kind == K::ConstDecl) {
                    for (const auto &c : d->kids) {
                        if (s.names.contains(nameKey(c->text)))
                            failAt(*c, QStringLiteral("Повторное объявление: %1").arg(c->text));
                        int slot = addSlot(s, c->text, type(c->kids[0].get()), true);
                        code.initializers.emplace_back(slot, expr(*c->kids[1]));
                    }
                }
            }
        } else {
            // Here declarations may stand anywhere in the body, so all of it is searched first and
            // a variable is known even above its declaration.
            declareLocalVars(bodyNode, s, false);
            flushConsts(s);
            if (implicitVars()) {
                QStringList targets;
                collectTargets(bodyNode, targets);
                for (const QString &t : targets) {
                    QString key = nameKey(t);
                    // Tested again for each name, because a name assigned twice is in the list
                    // twice and has been declared by its first occurrence.
                    if (resolvable(key))
                        continue;
                    if (dialect_ == Dialect::JScript)
                        addGlobal(t, TypeRef::variant(), false); // JScript: assignments create globals
                    else
                        addSlot(s, t, TypeRef::variant(), false);
                }
            }
        }
        code.body = stmt(bodyNode);
        sc_ = outer;
    }

    // Initial values of globals, held back until the globals are declared, so that one may refer
    // to another.
    std::vector<std::pair<int, const Node *>> pendingInits_;

    // Names a routine declares itself: parameters and var declarations.
    void declaredNames(const Node &n, QSet<QString> &out) {
        // Constants are not gathered here. The walk takes in the entire routine, parameters
        // included, because they are children of its node.
        if (n.kind == K::VarDecl)
            for (const auto &v : n.kids)
                out.insert(nameKey(v->text));
        if (n.kind == K::Param)
            out.insert(nameKey(n.text));
        if (n.kind == K::Except && !n.text.isEmpty())
            out.insert(nameKey(n.text));
        for (const auto &k : n.kids)
            declaredNames(*k, out);
    }
};

// Runs in stages because each relies on names from the one before. Signatures come first, then the
// globals, then the values and bodies that may use either. sc_ stays null until the globals are
// complete, so the tests for free names in between see no frame.
void Compiler::program(const Node &root) {
    // 1. routines
    for (const auto &k : root.kids)
        if (k->kind == K::Routine)
            declareRoutine(*k);
    // the main frame
    prog_.main = std::make_unique<RoutineCode>();
    prog_.main->name = QStringLiteral("$main");
    Scope mainScope;
    mainScope.code = prog_.main.get();
    mainScope.isMain = true;
    // 2. globals
    const Node *mainNode = nullptr;
    for (const auto &k : root.kids) {
        switch (k->kind) {
        case K::Uses:
            // The units are only checked against the library's list; nothing is loaded for them.
            for (const auto &u : k->kids)
                if (!lib_.isUnitName(u->text))
                    failAt(*u, QStringLiteral("Модуль %1 не входит в библиотеку").arg(u->text));
            break;
        case K::VarDecl:
            for (const auto &v : k->kids) {
                // Pascal refuses a second declaration of a global, while in the other languages
                // the first one stands.
                if (globalNames_.contains(nameKey(v->text))) {
                    if (dialect_ == Dialect::Pascal)
                        failAt(*v, QStringLiteral("Повторное объявление: %1").arg(v->text));
                    continue;
                }
                int g = addGlobal(v->text, type(v->kids[0].get()), false);
                if (v->kids.size() > 1 && v->kids[1]->kind != K::Empty)
                    pendingInits_.emplace_back(g, v->kids[1].get());
            }
            break;
        case K::ConstDecl:
            for (const auto &c : k->kids) {
                if (globalNames_.contains(nameKey(c->text)))
                    failAt(*c, QStringLiteral("Повторное объявление: %1").arg(c->text));
                int g = addGlobal(c->text, type(c->kids[0].get()), true);
                pendingInits_.emplace_back(g, c->kids[1].get());
            }
            break;
        case K::Main: mainNode = k.get(); break;
        default: break;
        }
    }
    // Variables among the top-level statements become globals in Basic and JScript, where routines
    // can see them. In C++Script they are locals of the main frame.
    if (mainNode) {
        const Node &body = *mainNode->kids[0];
        if (dialect_ == Dialect::Basic || dialect_ == Dialect::JScript) {
            // declarations among the top-level statements are globals
            declareLocalVars(body, mainScope, true);
        } else if (dialect_ == Dialect::Cpp) {
            declareLocalVars(body, mainScope, false);
        }
    }
    if (implicitVars()) {
        QStringList targets;
        if (mainNode)
            collectTargets(*mainNode->kids[0], targets);
        // A repeated name is resolvable after its first addition, so it is added only once.
        for (const QString &t : targets)
            if (!resolvable(nameKey(t)))
                addGlobal(t, TypeRef::variant(), false);
    }
    if (dialect_ == Dialect::JScript) {
        // an assignment to an undeclared name inside a function makes a global
        for (const Node *r : routineNodes_) {
            // Done for the routines together before any body is compiled, so a function may read a
            // global that only a later function assigns.
            QSet<QString> own;
            declaredNames(*r, own);
            QStringList targets;
            collectTargets(*r->kids[3], targets);
            for (const QString &t : targets)
                if (!own.contains(nameKey(t)) && !resolvable(nameKey(t)))
                    addGlobal(t, TypeRef::variant(), false);
        }
    }
    // 3. global initial values, in declaration order
    sc_ = &mainScope;
    // The values are compiled with the main scope current, so a slot they might need belongs to
    // the main frame.
    for (const auto &[g, valueNode] : pendingInits_)
        prog_.globalInits.emplace_back(g, expr(*valueNode));
    flushConsts(mainScope);
    // 4. routine bodies
    for (size_t i = 0; i < routineNodes_.size(); ++i)
        compileRoutine(static_cast<int>(i), *routineNodes_[i]);
    // 5. the main block
    sc_ = &mainScope;
    if (mainNode) {
        prog_.main->body = stmt(*mainNode->kids[0]);
        prog_.hasMain = true;
    }
    // mainScope ends with this function, so the pointer to it must not remain.
    sc_ = nullptr;
}

// Works on a Program compiled earlier by another Compiler, so the table of global names is rebuilt
// from the globals themselves, without the hidden ones. The scope starts with no names, so locals
// of routines are out of reach. Any slot needed goes to temps.
ExprP Compiler::expressionIn(const Node &e, RoutineCode &temps) {
    for (size_t i = 0; i < prog_.globals.size(); ++i)
        if (!prog_.globals[i].hidden)
            globalNames_.insert(nameKey(prog_.globals[i].name), static_cast<int>(i));
    Scope s;
    s.code = &temps;
    s.isMain = true;
    sc_ = &s;
    ExprP out = expr(e);
    sc_ = nullptr;
    return out;
}

} // namespace

// The library, dialect and host must be set in out beforehand. A CompileFailure passes through to
// the caller and leaves out partly filled.
void compileProgram(const ast::Node &root, Program &out, const Limits &limits) {
    Compiler c(out, limits);
    c.program(root);
}

ExprP compileExpression(const ast::Node &expr, const Program &program, RoutineCode &temps, const Limits &limits) {
    // The constructor takes a Program it may change, but compiling an expression only reads it;
    // new globals are added only by the declaration steps, which are not run here.
    Compiler c(const_cast<Program &>(program), limits);
    return c.expressionIn(expr, temps);
}

} // namespace platform::script
