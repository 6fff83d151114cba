/*
 * Collects classes and objects of the host, compiles a script against them and runs it, reporting
 * script failures through stored error records. compile() turns the registrations into fresh
 * HostTables, parses and compiles the source, and hands the Program to load(), which gives it a
 * new RunState. execute() replaces that state and runs the main part, while call() and evaluate()
 * work on the current one, so globals carry over between them. They share one Engine, whose chain
 * of active Executions lets variableText() and setVariableText() reach the locals of routines
 * being run.
 */
#include "Interpreter.h"

#include "Compiler.h"
#include "Parsers.h"
#include "Runtime.h"

#include <QPointer>

#include <unordered_set>

namespace platform::script {

namespace {

// Leaves d untouched when the name is unknown, so the caller must test the result before using it.
bool dialectOf(const QString &language, Dialect &d) {
    if (language.compare(u"PascalScript", Qt::CaseInsensitive) == 0)
        d = Dialect::Pascal;
    else if (language.compare(u"BasicScript", Qt::CaseInsensitive) == 0)
        d = Dialect::Basic;
    else if (language.compare(u"JScript", Qt::CaseInsensitive) == 0)
        d = Dialect::JScript;
    else if (language.compare(u"C++Script", Qt::CaseInsensitive) == 0)
        d = Dialect::Cpp;
    else
        return false;
    return true;
}

// The Program stores this spelling, so a language set as 'jscript' is recorded as JScript.
QString canonicalLanguage(Dialect d) {
    switch (d) {
    case Dialect::Pascal: return QStringLiteral("PascalScript");
    case Dialect::Basic: return QStringLiteral("BasicScript");
    case Dialect::JScript: return QStringLiteral("JScript");
    case Dialect::Cpp: return QStringLiteral("C++Script");
    }
    return {};
}

// Globals are filled in the order of the program's slots, so one index serves both lists;
// findPlace relies on that.
std::shared_ptr<RunState> freshState(const std::shared_ptr<const Program> &p) {
    auto s = std::make_shared<RunState>();
    s->program = p;
    for (const VarSlot &g : p->globals)
        s->globals.push_back(defaultValue(g.type));
    return s;
}

// Procedure values in a state's globals hold that state: the cycle is cut when the interpreter
// lets the state go, so that the state then lives only as long as a created window's handler
// needs it.
void retireValue(Value &v, const RunState *state, std::unordered_set<const ArrayData *> &seen) {
    if (RoutineRef *r = v.routineRef()) {
        if (r->state.get() == state) {
            // The reference is copied and not changed in place, because other values may share it
            // and still need the strong hold on the state.
            auto weak = std::make_shared<RoutineRef>(*r);
            // The state has to be noted in retired before the strong pointer is emptied on the
            // next line.
            weak->retired = weak->state;
            weak->state.reset();
            v = Value::routine(std::move(weak));
        }
        return;
    }
    if (ArrayData *a = v.arrayData()) {
        // An array can be reached twice or even contain itself. Each is visited once, otherwise
        // the recursion would not end.
        if (!seen.insert(a).second)
            return;
        for (Value &item : a->items)
            retireValue(item, state, seen);
    }
}

void retireState(std::shared_ptr<RunState> &state) {
    if (!state)
        return;
    // This copy keeps the state alive during the loop. The values being replaced may hold the last
    // other references to it, and without the copy the globals could be destroyed while they are
    // walked.
    std::shared_ptr<RunState> keep = state;
    state.reset();
    std::unordered_set<const ArrayData *> seen;
    for (Value &g : keep->globals)
        retireValue(g, keep.get(), seen);
}

} // namespace

std::shared_ptr<const Library> makeStandardLibrary(bool hmiProfile) {
    LibraryBuilder b(hmiProfile ? QStringLiteral("HMI") : QStringLiteral("Template"));
    addStandardLibrary(b, hmiProfile);
    return b.build();
}

// The registrations here are only raw material: adding to them changes nothing in an already
// compiled Program until compile() builds new tables.
struct Interpreter::Private {
    std::shared_ptr<const Library> parent;
    std::shared_ptr<Engine> engine = std::make_shared<Engine>();
    // The ancestor is kept as a name and looked up in buildTables, so a class may be registered
    // before its ancestor.
    struct PClass {
        QString name, ancestor;
        std::vector<std::pair<Signature, MethodDispatcher>> methods;
        std::vector<std::tuple<QString, TypeRef, PropertyReader>> props;
    };
    std::vector<PClass> classes;
    struct PObject {
        QString name;
        // Becomes null by itself when the host destroys the object, so no dangling pointer gets
        // into the tables.
        QPointer<QObject> instance;
        QString cls;
    };
    std::vector<PObject> objects;
    // Parsed signatures by the exact declaration text. They depend on nothing but that text, so
    // clear() keeps them.
    QHash<QString, Signature> declCache;
    QString language = QStringLiteral("PascalScript");
    QString source;
    Limits limits;
    std::shared_ptr<const Program> program;
    std::shared_ptr<RunState> state;
    CompileError cerr;
    RunError rerr;
    // Holds the last registration failure. A later success doesn't reset it; clear() does.
    QString regError;

    // The pointer leads into the vector and is valid only until the next class is added.
    PClass *findClass(const QString &name) {
        for (PClass &c : classes)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    }

    // Builds the host side of a Program in three passes: empty classes, then their ancestors and
    // members, then objects. Unknown names are thrown as CompileFailure, which compile() turns
    // into its error record.
    std::shared_ptr<const HostTables> buildTables(const Library &lib) {
        auto t = std::make_shared<HostTables>();
        // All classes must exist before the ancestors are resolved, since one may name another
        // that was registered later.
        for (const PClass &pc : classes) {
            auto ci = std::make_shared<ClassInfo>();
            ci->name = pc.name;
            // The map holds plain pointers; the shared pointers in t->classes own the objects and
            // keep them in place.
            t->classByName.insert(nameKey(pc.name), ci.get());
            t->classes.push_back(ci);
        }
        for (size_t i = 0; i < classes.size(); ++i) {
            const PClass &pc = classes[i];
            ClassInfo &ci = *t->classes[i];
            if (!pc.ancestor.isEmpty()) {
                // Classes of the host come before those of the library when both have the name.
                const ClassInfo *a = t->classByName.value(nameKey(pc.ancestor), nullptr);
                if (!a)
                    a = lib.findClass(pc.ancestor);
                // A class that names itself as its ancestor finds itself in the map and is refused
                // like an unknown name.
                if (!a || a == &ci)
                    throw CompileFailure{QStringLiteral("Неизвестный класс-предок: %1").arg(pc.ancestor), 0, 0};
                ci.ancestor = a;
            }
            // A host class may carry the name of a library class. That one is remembered as the
            // namesake unless it is already the ancestor.
            if (const ClassInfo *same = lib.findClass(pc.name); same && same != ci.ancestor)
                ci.namesake = same;
            for (const auto &[sig, disp] : pc.methods) {
                MethodInfo m;
                m.sig = sig;
                // The wrapper owns copies of the dispatcher and the names, because the tables live
                // on in a Program that may outlast clear() and the registrations.
                QString cls = pc.name, name = sig.name;
                MethodDispatcher d = disp;
                m.fn = [d, cls, name](CallContext &, ObjectRef &r, std::vector<Value> &a) {
                    return d(r.object.data(), cls, name, a);
                };
                ci.addMethod(std::move(m));
            }
            for (const auto &[name, type, reader] : pc.props) {
                PropertyInfo p;
                p.name = name;
                p.type = type;
                // Readers get the property name in upper case, whereas method dispatchers get the
                // name as it was declared.
                QString cls = pc.name, upper = name.toUpper();
                PropertyReader rd = reader;
                p.get = [rd, cls, upper](CallContext &, ObjectRef &r) { return rd(r.object.data(), cls, upper); };
                ci.addProperty(std::move(p));
            }
        }
        for (const PObject &o : objects) {
            HostObject h;
            h.name = o.name;
            h.cls = t->classByName.value(nameKey(o.cls), nullptr);
            if (!h.cls)
                h.cls = lib.findClass(o.cls);
            if (!h.cls)
                throw CompileFailure{QStringLiteral("Неизвестный класс объекта %1: %2").arg(o.name, o.cls), 0, 0};
            h.value = Value::object(h.cls, o.instance.data());
            // The index is the place the object takes two lines below, so this must come before
            // the push. With a repeated name the later object wins the lookup, though both stay in
            // the list.
            t->objectByName.insert(nameKey(o.name), static_cast<int>(t->objects.size()));
            t->objects.push_back(std::move(h));
        }
        return t;
    }

    // The engine has its own limits, so they are handed over again before each run.
    void syncEngine() { engine->d->limits = limits; }
};

Interpreter::Interpreter(std::shared_ptr<const Library> parent) : d(std::make_unique<Private>()) {
    d->parent = std::move(parent);
    d->engine->d->formatSettings = platform::format::formatSettings();
}

// Without this a global that holds a procedure value would keep its own state alive after the
// interpreter is gone.
Interpreter::~Interpreter() { retireState(d->state); }

QStringList Interpreter::languages() {
    return {QStringLiteral("PascalScript"), QStringLiteral("BasicScript"), QStringLiteral("JScript"),
            QStringLiteral("C++Script")};
}

void Interpreter::setParent(std::shared_ptr<const Library> parent) { d->parent = std::move(parent); }
std::shared_ptr<const Library> Interpreter::parent() const { return d->parent; }

// The language, the limits, the parent library and the last run error stay as they are.
void Interpreter::clear() {
    d->classes.clear();
    d->objects.clear();
    d->source.clear();
    d->program.reset();
    retireState(d->state);
    d->cerr = {};
    d->regError.clear();
}

bool Interpreter::addClass(const QString &name, const QString &ancestor) {
    if (name.isEmpty()) {
        d->regError = QStringLiteral("Пустое имя класса");
        return false;
    }
    if (Private::PClass *c = d->findClass(name)) {
        // Registering a known name again, in any letter case, changes only the ancestor; the
        // methods and properties added so far stay.
        c->ancestor = ancestor;
        return true;
    }
    d->classes.push_back({name, ancestor, {}, {}});
    return true;
}

bool Interpreter::addMethod(const QString &className, const QString &declaration, MethodDispatcher dispatcher) {
    Private::PClass *c = d->findClass(className);
    if (!c) {
        d->regError = QStringLiteral("Неизвестный класс: %1").arg(className);
        return false;
    }
    // The same declaration often serves several classes, so its text is parsed once. A failed
    // parse is not stored and is tried again next time.
    auto it = d->declCache.constFind(declaration);
    Signature sig;
    if (it != d->declCache.constEnd()) {
        sig = it.value();
    } else {
        QString err;
        if (!parseDeclaration(declaration, sig, &err)) {
            d->regError = QStringLiteral("%1: %2").arg(declaration, err);
            return false;
        }
        d->declCache.insert(declaration, sig);
    }
    c->methods.emplace_back(std::move(sig), std::move(dispatcher));
    return true;
}

bool Interpreter::addProperty(const QString &className, const QString &name, const QString &typeName,
                              PropertyReader reader) {
    Private::PClass *c = d->findClass(className);
    if (!c) {
        d->regError = QStringLiteral("Неизвестный класс: %1").arg(className);
        return false;
    }
    TypeRef t;
    if (!typeFromName(typeName, t)) {
        // A name that is no built-in type is taken as a class name, without checking here that
        // such a class exists.
        t.kind = TypeKind::Object;
        t.className = typeName;
    }
    c->props.emplace_back(name, t, std::move(reader));
    return true;
}

bool Interpreter::addObject(const QString &name, QObject *instance, const QString &className) {
    if (name.isEmpty() || className.isEmpty()) {
        d->regError = QStringLiteral("Пустое имя объекта или класса");
        return false;
    }
    // The class name is looked up only when the tables are built, so an unknown one shows up as a
    // compile error and not here.
    d->objects.push_back({name, instance, className});
    return true;
}

QString Interpreter::lastRegistrationError() const { return d->regError; }

void Interpreter::setLanguage(const QString &language) { d->language = language; }
QString Interpreter::language() const { return d->language; }
void Interpreter::setSource(const QString &text) { d->source = text; }
void Interpreter::setLines(const QStringList &lines) { d->source = lines.join(u'\n'); }
QString Interpreter::source() const { return d->source; }

void Interpreter::setLimits(const Limits &limits) {
    d->limits = limits;
    d->syncEngine();
}
const Limits &Interpreter::limits() const { return d->limits; }

void Interpreter::setFormatSettings(const platform::format::FormatSettings &settings) {
    d->engine->d->formatSettings = settings;
}

// The new program is installed only at the very end, so a failed compile leaves the previous
// program and its globals usable.
bool Interpreter::compile() {
    d->cerr = {};
    auto fail = [&](const QString &msg, int line, int col) {
        d->cerr.message = msg;
        d->cerr.line = line;
        d->cerr.column = col;
        d->cerr.position = positionText(line, col);
        return false;
    };
    Dialect dialect;
    if (!dialectOf(d->language, dialect))
        return fail(QStringLiteral("Неизвестный язык: %1").arg(d->language), 1, 1);
    if (d->source.size() > d->limits.maxSourceLength)
        return fail(QStringLiteral("Слишком длинный текст сценария"), 1, 1);
    std::shared_ptr<const Library> lib = d->parent;
    // Without a parent the script is compiled against an empty library, so the code below needs no
    // null checks.
    if (!lib)
        lib = LibraryBuilder(QString()).build();
    try {
        auto prog = std::make_shared<Program>();
        prog->language = canonicalLanguage(dialect);
        prog->dialect = dialect;
        prog->library = lib;
        // Tables are built anew for each compile, so every Program keeps the registrations it was
        // compiled with. A Program handed out by program() is not changed by later ones.
        prog->host = d->buildTables(*lib);
        ast::NodeP root = parseProgram(d->source, dialect, d->limits.maxNesting);
        compileProgram(*root, *prog, d->limits);
        load(prog);
        return true;
    } catch (const CompileFailure &f) {
        // Failures from buildTables carry position 0, 0, which is raised to 1, 1 so that a
        // reported position is always valid.
        return fail(f.message, std::max(f.line, 1), std::max(f.column, 1));
    } catch (const std::bad_alloc &) {
        return fail(QStringLiteral("Недостаточно памяти"), 1, 1);
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()), 1, 1);
    }
}

const CompileError &Interpreter::compileError() const { return d->cerr; }
std::shared_ptr<const Program> Interpreter::program() const { return d->program; }

// Null is refused and the current program stays. Otherwise the program starts with default
// globals; the old state is retired first so that procedure values in it don't keep it alive.
bool Interpreter::load(std::shared_ptr<const Program> program) {
    if (!program)
        return false;
    d->program = std::move(program);
    retireState(d->state);
    d->state = freshState(d->program);
    return true;
}

namespace {
// Runs f and turns whatever it throws into err, so no exception gets past this point. The specific
// handlers must stand before std::exception, since bad_alloc derives from it and would lose its
// limit flag.
template <class F> bool runGuarded(Engine &engine, RunError &err, F &&f) {
    err = {};
    Execution *outer = engine.d->active;
    (void)outer;
    try {
        f();
        return true;
    } catch (ScriptError &e) {
        err.message = e.message();
        err.line = e.line();
        err.column = e.column();
    } catch (TerminateSignal &) {
        // The terminated and limit flags let the host tell a stopped run from an error in the
        // script itself.
        err.terminated = true;
        err.message = QStringLiteral("Выполнение прервано");
    } catch (LimitSignal &l) {
        err.limit = true;
        err.message = l.message;
    } catch (std::bad_alloc &) {
        err.limit = true;
        err.message = QStringLiteral("Недостаточно памяти");
    } catch (std::exception &e) {
        err.message = QString::fromUtf8(e.what());
    } catch (...) {
        err.message = QStringLiteral("Внутренняя ошибка");
    }
    return false;
}
} // namespace

bool Interpreter::execute() {
    d->rerr = {};
    if (!d->program) {
        d->rerr.message = QStringLiteral("Нет откомпилированного сценария");
        return false;
    }
    // A host method called by the script may call execute() again. For the same program that would
    // replace the globals under the running code, so it is refused; a different program may run
    // nested.
    if (d->engine->running() && d->engine->d->active->state() &&
        d->engine->d->active->state()->program == d->program) {
        d->rerr.message = QStringLiteral("Сценарий уже выполняется");
        return false;
    }
    d->syncEngine();
    // Every run starts from default globals, and nothing is left over from the previous run or
    // from call().
    retireState(d->state);
    d->state = freshState(d->program);
    // Only execute() restarts this clock; call() and evaluate() leave it running.
    d->engine->d->runStart = std::chrono::steady_clock::now();
    int line = 0, col = 0;
    bool ok = runGuarded(*d->engine, d->rerr, [&] {
        Execution ex(*d->engine, d->state);
        // Declared after ex, so it is destroyed before ex, also while an exception unwinds. That
        // is the last moment at which the position can still be read.
        struct Pos {
            Execution &ex;
            int &l, &c;
            ~Pos() {
                l = ex.lastLine();
                c = ex.lastColumn();
            }
        } pos{ex, line, col};
        ex.runMain();
    });
    // Errors without a position of their own, such as a limit or a termination, get the last line
    // that was executed.
    if (!ok && d->rerr.line == 0) {
        d->rerr.line = line;
        d->rerr.column = col;
    }
    return ok;
}

// Runs one routine on the current state, so it sees the globals left by execute() and by earlier
// calls.
bool Interpreter::call(const QString &routineName, std::vector<Value> args, Value *result) {
    d->rerr = {};
    if (!d->program || !d->state) {
        d->rerr.message = QStringLiteral("Нет откомпилированного сценария");
        return false;
    }
    int i = d->program->findRoutine(routineName);
    if (i < 0) {
        d->rerr.message = QStringLiteral("Процедура '%1' не найдена").arg(routineName);
        return false;
    }
    d->syncEngine();
    int line = 0, col = 0;
    bool ok = runGuarded(*d->engine, d->rerr, [&] {
        Execution ex(*d->engine, d->state);
        struct Pos {
            Execution &ex;
            int &l, &c;
            ~Pos() {
                l = ex.lastLine();
                c = ex.lastColumn();
            }
        } pos{ex, line, col};
        // A call may come straight after compile(), with no execute() before it, so this step has
        // to precede the routine.
        ex.ensureInitialized();
        const RoutineCode &code = *d->program->routines[static_cast<size_t>(i)];
        Value r = ex.call(code, args, nullptr, code.line, code.col);
        // The result is optional and is written only when the routine ended without an error.
        if (result)
            *result = r;
    });
    if (!ok && d->rerr.line == 0) {
        d->rerr.line = line;
        d->rerr.column = col;
    }
    return ok;
}

bool Interpreter::evaluate(const QString &expression, Value &result) {
    d->rerr = {};
    if (!d->program || !d->state)
        return false;
    try {
        // The dialect comes from the loaded program, since setLanguage() may have been called
        // after it was compiled.
        ast::NodeP e = parseExpression(expression, d->program->dialect, d->limits.maxNesting);
        // compileExpression and evaluateTop both work with temps, so it has to live until the
        // evaluation is over.
        RoutineCode temps;
        ExprP code = compileExpression(*e, *d->program, temps, d->limits);
        d->syncEngine();
        return runGuarded(*d->engine, d->rerr, [&] {
            Execution ex(*d->engine, d->state);
            result = ex.evaluateTop(*code, temps);
        });
    } catch (const CompileFailure &f) {
        d->rerr.message = f.message;
        return false;
    } catch (...) {
        return false;
    }
}

const RunError &Interpreter::runError() const { return d->rerr; }
bool Interpreter::running() const { return d->engine->running(); }
void Interpreter::terminate() { d->engine->terminate(); }

void Interpreter::setLineHook(std::function<void(const QString &, const QString &)> hook) {
    d->engine->d->lineHook = std::move(hook);
}

// Lists host objects, then globals, then routines with their variables nested inside. Before the
// first successful compile or load the list is empty.
std::vector<ScopeItem> Interpreter::scopeItems() const {
    std::vector<ScopeItem> out;
    if (!d->program)
        return out;
    const Program &p = *d->program;
    if (p.host)
        for (const HostObject &o : p.host->objects)
            out.push_back({o.name, ScopeItem::Object, {}});
    for (const VarSlot &g : p.globals)
        if (!g.hidden)
            out.push_back({g.name, g.isConst ? ScopeItem::Constant : ScopeItem::Variable, {}});
    for (const auto &r : p.routines) {
        ScopeItem item{r->name, ScopeItem::Routine, {}};
        for (size_t i = 0; i < r->vars.size(); ++i) {
            const VarSlot &s = r->vars[i];
            // Besides the hidden slots, the slot of the function result is left out; it is known
            // by its index.
            if (s.hidden || static_cast<int>(i) == r->resultSlot)
                continue;
            item.items.push_back({s.name, s.isConst ? ScopeItem::Constant : ScopeItem::Variable, {}});
        }
        out.push_back(std::move(item));
    }
    return out;
}

namespace {
// Exactly one of value and ref is set when findPlace succeeds. The pointers lead into live state
// or frames, so a Place must be used at once and not kept.
struct Place {
    Value *value = nullptr;
    std::shared_ptr<RefData> ref;
    const VarSlot *slot = nullptr;
};

// A plain name means a global, and 'Proc.Var' means a variable of a routine being run. The second
// form finds nothing while no script is active.
bool findPlace(Engine &engine, const Program *program, RunState *state, const QString &name, Place &out) {
    int dot = name.indexOf(u'.');
    if (dot < 0) {
        if (!program || !state)
            return false;
        int g = program->findGlobal(name);
        if (g < 0 || static_cast<size_t>(g) >= state->globals.size())
            return false;
        out.value = &state->globals[static_cast<size_t>(g)];
        out.slot = &program->globals[static_cast<size_t>(g)];
        return true;
    }
    QString proc = name.left(dot), var = name.mid(dot + 1);
    // The search goes from the innermost execution outwards and through each stack from the top,
    // so for a recursive routine the latest call is the one found.
    for (Execution *ex = engine.d->active; ex; ex = ex->previous()) {
        auto &stack = ex->stack();
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            Frame &f = **it;
            if (!f.code || f.code->name.compare(proc, Qt::CaseInsensitive) != 0)
                continue;
            for (size_t i = 0; i < f.code->vars.size(); ++i) {
                const VarSlot &s = f.code->vars[i];
                if (s.hidden || s.name.compare(var, Qt::CaseInsensitive) != 0)
                    continue;
                out.slot = &s;
                // A slot with a reference stands for a variable kept elsewhere, so it must be
                // reached through the reference and not through the frame's own local.
                if (i < f.refs.size() && f.refs[i])
                    out.ref = f.refs[i];
                else
                    out.value = &f.locals[i];
                return true;
            }
            // The latest call of the routine settles the matter: if it has no such variable, older
            // calls and outer executions are not searched.
            return false;
        }
    }
    return false;
}
} // namespace

// Gives no text when the name is not found or when reading the value fails.
std::optional<QString> Interpreter::variableText(const QString &name) const {
    Place p;
    if (!findPlace(*d->engine, d->program.get(), d->state.get(), name, p))
        return std::nullopt;
    const auto &fs = d->engine->d->formatSettings;
    try {
        if (p.ref) {
            if (!d->engine->d->active)
                return std::nullopt;
            return displayText(p.ref->get(*d->engine->d->active), fs);
        }
        return displayText(*p.value, fs);
    } catch (...) {
        return std::nullopt;
    }
}

bool Interpreter::setVariableText(const QString &name, const QString &text) {
    Place p;
    // Constants can be read by variableText() but are refused here.
    if (!findPlace(*d->engine, d->program.get(), d->state.get(), name, p) || !p.slot || p.slot->isConst)
        return false;
    const auto &fs = d->engine->d->formatSettings;
    try {
        Value v;
        // A Variant has no type to convert to, so the text decides: exactly True or False gives a
        // Boolean, a readable number gives that number, and the rest stays a string.
        if (p.slot->type.kind == TypeKind::Variant) {
            Value n;
            if (text == u"True" || text == u"False")
                v = Value(text == u"True");
            else if (parseNumber(text, n))
                v = n;
            else
                v = Value(text);
        } else if (p.slot->type.kind == TypeKind::Object || p.slot->type.kind == TypeKind::Array) {
            // An object or an array can't be made from a text.
            return false;
        } else {
            // A text that doesn't fit the type throws here, before anything is assigned, so the
            // variable keeps its old value.
            v = convertTo(Value(text), p.slot->type, fs);
        }
        if (p.ref) {
            if (!d->engine->d->active)
                return false;
            p.ref->set(*d->engine->d->active, v);
        } else {
            *p.value = v;
        }
        return true;
    } catch (...) {
        return false;
    }
}

int64_t Interpreter::elapsedMilliseconds() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 d->engine->d->runStart)
        .count();
}

Engine &Interpreter::engine() { return *d->engine; }
// A holder of this pointer keeps the engine alive even after the interpreter is destroyed.
std::shared_ptr<Engine> Interpreter::sharedEngine() const { return d->engine; }

// Short text of a value for display, not meant to be read back: objects show only their class name
// in parentheses.
QString Interpreter::displayText(const Value &v, const platform::format::FormatSettings &fs) {
    switch (v.type()) {
    case ValueType::Empty: return QString();
    case ValueType::Null: return QStringLiteral("nil");
    case ValueType::Object: {
        const ObjectRef *r = v.objectRef();
        // The value outlives its object, so one that has been destroyed shows as nil.
        if (!r->object)
            return QStringLiteral("nil");
        return u'(' + (r->cls ? r->cls->name : QStringLiteral("Object")) + u')';
    }
    case ValueType::Array: {
        const ArrayData *a = v.arrayData();
        QStringList parts;
        // Long arrays are cut: one with 20 items shows the first 16 and then three dots. Nested
        // arrays are cut in the same way.
        for (size_t i = 0; i < a->items.size() && i < 16; ++i)
            parts << displayText(a->items[i], fs);
        if (a->items.size() > 16)
            parts << QStringLiteral("...");
        return u'[' + parts.join(QStringLiteral(", ")) + u']';
    }
    case ValueType::Routine: return u'@' + v.routineRef()->name;
    case ValueType::Class: return v.classInfo() ? v.classInfo()->name : QString();
    default: return v.toString(fs);
    }
}

} // namespace platform::script
