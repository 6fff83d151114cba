#include "Runtime.h"

#include "CoreClasses.h"
#include "Nodes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QVariant>

namespace platform::script {

using namespace nodes;

QString positionText(int line, int col) { return QString::number(line) + u':' + QString::number(col); }

bool parsePosition(const QString &position, int &line, int &column) {
    int c = position.indexOf(u':');
    if (c <= 0)
        return false;
    bool ok1 = false, ok2 = false;
    line = position.left(c).toInt(&ok1);
    column = position.mid(c + 1).toInt(&ok2);
    return ok1 && ok2;
}

// ----- default behaviour of expressions

void Expr::assign(Execution &ex, const Value &) const {
    ex.fail(QStringLiteral("Левая часть присваивания не может быть изменена"), line, col);
}

std::shared_ptr<RefData> Expr::ref(Execution &ex) const { return std::make_shared<ValueRef>(eval(ex)); }

// ----- program look-ups

const ClassInfo *Program::findClass(const QString &name) const {
    QString k = nameKey(name);
    if (host) {
        auto it = host->classByName.constFind(k);
        if (it != host->classByName.constEnd())
            return it.value();
    }
    return library ? library->findClass(name) : nullptr;
}

int Program::findRoutine(const QString &name) const { return routineByName.value(nameKey(name), -1); }

int Program::findGlobal(const QString &name) const {
    QString k = nameKey(name);
    for (size_t i = 0; i < globals.size(); ++i)
        if (!globals[i].hidden && nameKey(globals[i].name) == k)
            return static_cast<int>(i);
    return -1;
}

bool objectHasMember(const Value &v, const QString &key) {
    if (v.type() == ValueType::Object) {
        const ObjectRef *r = v.objectRef();
        return r->cls && (r->cls->findProperty(key) || r->cls->findMethod(key));
    }
    if (v.type() == ValueType::Class)
        return key == u"create" || key == u"classname";
    return false;
}

// ----- engine

Engine::Engine() : d(std::make_unique<Private>()) {}

Engine::~Engine() {
    d->closing = true;
    for (const QPointer<QObject> &o : d->created)
        if (o)
            delete o.data();
}

void Engine::adopt(QObject *object) {
    if (!object)
        return;
    if (d->created.size() > 64) {
        std::erase_if(d->created, [](const QPointer<QObject> &p) { return p.isNull(); });
    }
    d->created.emplace_back(object);
}

void Engine::closeCreatedObjects() {
    std::vector<QPointer<QObject>> objs;
    objs.swap(d->created);
    bool was = d->closing;
    d->closing = true; // no handler runs while the windows go
    for (const QPointer<QObject> &o : objs) {
        if (!o)
            continue;
        if (o->isWidgetType())
            o->setProperty("visible", false);
        o->setParent(nullptr);
        if (QCoreApplication::instance() && o->thread() == QThread::currentThread())
            o->deleteLater();
        else
            delete o.data();
    }
    d->closing = was;
}

int Engine::createdObjectCount() const {
    int n = 0;
    for (const QPointer<QObject> &o : d->created)
        if (o)
            ++n;
    return n;
}

void Engine::fireHandler(const Value &routine, std::vector<Value> args) {
    if (d->closing)
        return;
    RoutineRef *r = routine.routineRef();
    std::shared_ptr<RunState> state = r ? r->runState() : nullptr;
    if (!r || !state || r->routine < 0)
        return;
    if (d->active && d->active->modalDepth() == 0)
        return; // a run of this interpreter executes: the event is dropped
    RunError err;
    bool failed = false;
    try {
        Execution ex(*this, state);
        ex.callRoutineValue(routine, args);
    } catch (ScriptError &e) {
        failed = true;
        err.message = e.message();
        err.line = e.line();
        err.column = e.column();
    } catch (TerminateSignal &) {
    } catch (LimitSignal &l) {
        failed = true;
        err.limit = true;
        err.message = l.message;
    } catch (std::exception &e) {
        failed = true;
        err.message = QString::fromUtf8(e.what());
    } catch (...) {
        failed = true;
        err.message = QStringLiteral("Внутренняя ошибка");
    }
    if (failed && d->handlerErrorSink) {
        try {
            d->handlerErrorSink(err);
        } catch (...) {
        }
    }
}

void Engine::enterModal() {
    if (d->active)
        d->active->setModalDepth(d->active->modalDepth() + 1);
}

void Engine::leaveModal() {
    if (d->active && d->active->modalDepth() > 0)
        d->active->setModalDepth(d->active->modalDepth() - 1);
}

bool Engine::running() const { return d->active != nullptr; }

void Engine::terminate() {
    if (!d->active)
        return;
    d->terminate = true;
    auto listeners = d->terminateListeners;
    for (auto &l : listeners)
        if (l)
            l();
}

bool Engine::terminateRequested() const { return d->terminate; }

int Engine::addTerminateListener(std::function<void()> listener) {
    int id = d->nextListener++;
    d->terminateListeners.insert(id, std::move(listener));
    return id;
}

void Engine::removeTerminateListener(int id) { d->terminateListeners.remove(id); }

void Engine::setFileRoot(const QString &folder) { d->fileRoot = folder; }
QString Engine::fileRoot() const { return d->fileRoot; }

bool Engine::resolveFilePath(const QString &path, QString &resolved) const {
    if (d->fileRoot.isEmpty() || path.isEmpty() || path.contains(QChar(0)))
        return false;
    QString root = QFileInfo(d->fileRoot).canonicalFilePath();
    if (root.isEmpty())
        return false;
    QString p = QDir::fromNativeSeparators(path);
    p.replace(u'\\', u'/');
    QString full = QDir::cleanPath(QFileInfo(p).isAbsolute() ? p : root + u'/' + p);
    // ".." left after normalising leaves the folder
    if (full == u".." || full.startsWith(u"../") || full.contains(u"/../"))
        return false;
    QFileInfo fi(full);
    QString canon;
    if (fi.exists()) {
        canon = fi.canonicalFilePath();
    } else {
        QString dir = QFileInfo(fi.absolutePath()).canonicalFilePath();
        if (dir.isEmpty())
            return false;
        canon = dir + u'/' + fi.fileName();
    }
    if (!canon.startsWith(root + u'/'))
        return false;
    resolved = canon;
    return true;
}

void Engine::setOwnerWindow(QObject *window) { d->ownerWindow = window; }
QObject *Engine::ownerWindow() const { return d->ownerWindow.data(); }

void Engine::setHandlerErrorSink(std::function<void(const RunError &)> sink) { d->handlerErrorSink = std::move(sink); }

void Engine::returnedFromEventLoop() {
    if (d->active)
        d->active->restartSlice();
}

// ----- execution

namespace {
struct FrameGuard {
    std::vector<std::unique_ptr<Frame>> &stack;
    Frame *&current;
    Frame *previous;
    FrameGuard(std::vector<std::unique_ptr<Frame>> &s, Frame *&cur, std::unique_ptr<Frame> f)
        : stack(s), current(cur), previous(cur) {
        stack.push_back(std::move(f));
        current = stack.back().get();
    }
    ~FrameGuard() {
        stack.pop_back();
        current = previous;
    }
};

template <class F> Value guarded(F &&f) {
    try {
        return f();
    } catch (ScriptError &) {
        throw;
    } catch (TerminateSignal &) {
        throw;
    } catch (LimitSignal &) {
        throw;
    } catch (std::bad_alloc &) {
        throw LimitSignal{QStringLiteral("Недостаточно памяти")};
    } catch (std::exception &e) {
        throw ScriptError(QString::fromUtf8(e.what()));
    }
}
} // namespace

Execution::Execution(Engine &engine, std::shared_ptr<RunState> state)
    : engine_(engine), keepEngine_(engine.shared_from_this()), state_(std::move(state)) {
    previous_ = engine_.d->active;
    engine_.d->active = this;
    sliceStart_ = std::chrono::steady_clock::now();
    if (!previous_)
        engine_.d->terminate = false;
}

Execution::~Execution() {
    engine_.d->active = previous_;
    if (!previous_)
        engine_.d->terminate = false;
}

void Execution::fail(const QString &message, int line, int col) const { throw ScriptError(message, line, col); }

void Execution::limit(const QString &message) const { throw LimitSignal{message}; }

void Execution::checkTime() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sliceStart_);
    if (ms.count() > engine_.d->limits.maxMilliseconds)
        limit(QStringLiteral("Превышено время выполнения"));
}

void Execution::restartSlice() { sliceStart_ = std::chrono::steady_clock::now(); }

void Execution::beforeStatement(const Stmt &s) {
    frame_->line = s.line;
    frame_->col = s.col;
    lastLine_ = s.line;
    lastCol_ = s.col;
    ++steps_;
    Engine::Private &d = *engine_.d;
    if (d.terminate)
        throw TerminateSignal{};
    if (d.limits.maxSteps && steps_ > d.limits.maxSteps)
        limit(QStringLiteral("Превышено число шагов выполнения"));
    if (d.limits.maxMilliseconds && (steps_ & 63) == 0)
        checkTime();
    if (d.lineHook) {
        d.lineHook(QString(), positionText(s.line, s.col));
        // a pause in the hook does not count as run time
        restartSlice();
        if (d.terminate)
            throw TerminateSignal{};
    }
}

void Execution::loopTick() {
    ++steps_;
    Engine::Private &d = *engine_.d;
    if (d.terminate)
        throw TerminateSignal{};
    if (d.limits.maxSteps && steps_ > d.limits.maxSteps)
        limit(QStringLiteral("Превышено число шагов выполнения"));
    if (d.limits.maxMilliseconds && (steps_ & 63) == 0)
        checkTime();
}

void Execution::checkStringLength(qsizetype length) const {
    if (length > engine_.d->limits.maxStringLength)
        limit(QStringLiteral("Превышен размер строки"));
}

void Execution::returnedFromEventLoop() {
    restartSlice();
    if (engine_.d->terminate)
        throw TerminateSignal{};
}

double Execution::random() {
    std::uniform_real_distribution<double> dist(0.0, 1.0);
    return dist(engine_.d->rng);
}

void Execution::randomize() {
    engine_.d->rng.seed(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

const ClassInfo *Execution::findClass(const QString &name) const { return program().findClass(name); }

Value Execution::findRoutine(const QString &name) {
    int i = program().findRoutine(name);
    if (i < 0)
        throw ScriptError(QStringLiteral("Процедура '%1' не найдена").arg(name));
    auto r = std::make_shared<RoutineRef>();
    r->program = state_->program;
    r->state = state_;
    r->routine = i;
    r->name = program().routines[static_cast<size_t>(i)]->name;
    return Value::routine(std::move(r));
}

Value Execution::callRoutine(const Value &routine, std::vector<Value> &args) {
    return callRoutineValue(routine, args);
}

void Execution::ensureInitialized() {
    if (state_->initialized)
        return;
    state_->initialized = true;
    const Program &p = program();
    if (state_->globals.size() != p.globals.size()) {
        state_->globals.clear();
        for (const VarSlot &g : p.globals)
            state_->globals.push_back(defaultValue(g.type));
    }
    if (p.globalInits.empty())
        return;
    auto f = std::make_unique<Frame>();
    f->code = p.main.get();
    f->locals.resize(p.main ? p.main->vars.size() : 0);
    FrameGuard guard(stack_, frame_, std::move(f));
    for (const auto &[slot, e] : p.globalInits) {
        Value v = e->eval(*this);
        const TypeRef &t = p.globals[static_cast<size_t>(slot)].type;
        state_->globals[static_cast<size_t>(slot)] =
            t.kind == TypeKind::Variant ? v : convertTo(v, t, formatSettings());
    }
}

void Execution::runMain() {
    ensureInitialized();
    const Program &p = program();
    if (!p.main || !p.main->body)
        return;
    auto f = std::make_unique<Frame>();
    f->code = p.main.get();
    f->locals.resize(p.main->vars.size());
    for (size_t i = 0; i < p.main->vars.size(); ++i)
        f->locals[i] = defaultValue(p.main->vars[i].type);
    FrameGuard guard(stack_, frame_, std::move(f));
    for (const auto &[slot, e] : p.main->initializers)
        local(slot) = e->eval(*this);
    run(*this, *p.main->body);
}

Value Execution::evaluateTop(const Expr &e, const RoutineCode &temps) {
    ensureInitialized();
    auto f = std::make_unique<Frame>();
    f->code = &temps;
    f->locals.resize(temps.vars.size());
    FrameGuard guard(stack_, frame_, std::move(f));
    return e.eval(*this);
}

Value Execution::call(const RoutineCode &code, std::vector<Value> &args, std::vector<std::shared_ptr<RefData>> *refs,
                      int line, int col) {
    if (static_cast<int>(stack_.size()) >= engine_.d->limits.maxCallDepth)
        limit(QStringLiteral("Слишком глубокая рекурсия"));
    if (args.size() > static_cast<size_t>(code.paramCount))
        fail(QStringLiteral("Слишком много параметров: %1").arg(code.name), line, col);
    auto f = std::make_unique<Frame>();
    f->code = &code;
    f->locals.resize(code.vars.size());
    bool anyVar = false;
    for (int i = 0; i < code.paramCount; ++i)
        if (code.vars[static_cast<size_t>(i)].mode == ParamMode::Var)
            anyVar = true;
    if (anyVar)
        f->refs.resize(code.vars.size());
    const auto &fs = formatSettings();
    for (int i = 0; i < code.paramCount; ++i) {
        const VarSlot &slot = code.vars[static_cast<size_t>(i)];
        const ParamInfo &pi = code.sig.params[static_cast<size_t>(i)];
        size_t ui = static_cast<size_t>(i);
        if (slot.mode == ParamMode::Var) {
            if (refs && ui < refs->size() && (*refs)[ui]) {
                f->refs[ui] = (*refs)[ui];
                continue;
            }
            Value v = ui < args.size() ? args[ui] : pi.defaultValue ? *pi.defaultValue : defaultValue(slot.type);
            f->locals[ui] = slot.type.kind == TypeKind::Variant ? v : convertTo(v, slot.type, fs);
            f->refs[ui] = std::make_shared<SlotRef>(&f->locals[ui], &slot.type);
            continue;
        }
        Value v;
        if (ui < args.size())
            v = args[ui];
        else if (pi.defaultValue)
            v = *pi.defaultValue;
        else
            fail(QStringLiteral("Не хватает параметров: %1").arg(code.name), line, col);
        f->locals[ui] = slot.type.kind == TypeKind::Variant ? v : convertTo(v, slot.type, fs);
    }
    for (size_t i = static_cast<size_t>(code.paramCount); i < code.vars.size(); ++i)
        f->locals[i] = defaultValue(code.vars[i].type);
    FrameGuard guard(stack_, frame_, std::move(f));
    for (const auto &[slot, e] : code.initializers) {
        Value v = e->eval(*this);
        const TypeRef &t = code.vars[static_cast<size_t>(slot)].type;
        local(slot) = t.kind == TypeKind::Variant ? v : convertTo(v, t, fs);
    }
    if (code.body) {
        Flow fl = run(*this, *code.body);
        if (fl == Flow::Break)
            breakKind = LoopKind::Any;
    }
    return code.resultSlot >= 0 ? frame_->locals[static_cast<size_t>(code.resultSlot)] : Value();
}

Value Execution::callRoutineValue(const Value &routine, std::vector<Value> &args) {
    Value rv = routine;
    if (rv.type() == ValueType::String)
        rv = findRoutine(rv.rawString());
    RoutineRef *r = rv.routineRef();
    if (!r || r->routine < 0)
        throw ScriptError(QStringLiteral("Значение не является процедурой"));
    std::shared_ptr<RunState> state = r->runState();
    if (!state)
        throw ScriptError(QStringLiteral("Значение не является процедурой"));
    if (state != state_) {
        Execution nested(engine_, state);
        nested.ensureInitialized();
        return nested.callRoutineValue(rv, args);
    }
    ensureInitialized();
    const RoutineCode &code = *program().routines[static_cast<size_t>(r->routine)];
    // handlers may declare fewer parameters than the event passes
    std::vector<Value> a(args.begin(), args.begin() + std::min(args.size(), static_cast<size_t>(code.paramCount)));
    return call(code, a, nullptr, code.line, code.col);
}

ObjectRef &Execution::objectOf(const Value &v, int line, int col) {
    if (v.type() == ValueType::Object) {
        ObjectRef *r = v.objectRef();
        if (!r->object)
            fail(QStringLiteral("Объект уже освобождён"), line, col);
        return *r;
    }
    if (v.type() == ValueType::Null || v.type() == ValueType::Empty)
        fail(QStringLiteral("Обращение к несуществующему объекту (nil)"), line, col);
    fail(QStringLiteral("Значение типа %1 не является объектом").arg(Value::typeName(v.type())), line, col);
}

namespace {
// Host getters give objects without their class: the property's declared type names it.
void fixClass(Value &v, const TypeRef &t, const Program &p) {
    if (v.type() == ValueType::Object && !v.objectRef()->cls && t.kind == TypeKind::Object)
        v.objectRef()->cls = p.findClass(t.className);
    if (v.type() == ValueType::Object && !v.objectRef()->cls)
        v.objectRef()->cls = p.findClass(QStringLiteral("TObject"));
}
} // namespace

Value Execution::callNative(const Signature &sig, const std::function<Value(std::vector<Value> &)> &fn,
                            const std::vector<const Expr *> &argExprs, std::vector<Value> *given, int line, int col) {
    std::vector<Value> &a = *given;
    if (a.size() > sig.params.size() && !sig.variadic)
        fail(QStringLiteral("Слишком много параметров: %1").arg(sig.name), line, col);
    if (static_cast<int>(a.size()) < sig.required())
        fail(QStringLiteral("Не хватает параметров: %1").arg(sig.name), line, col);
    for (size_t i = a.size(); i < sig.params.size(); ++i)
        a.push_back(sig.params[i].defaultValue ? *sig.params[i].defaultValue : Value());
    const auto &fs = formatSettings();
    std::vector<Value> before;
    bool anyVar = false;
    for (size_t i = 0; i < sig.params.size(); ++i) {
        const ParamInfo &p = sig.params[i];
        if (p.type.kind != TypeKind::Variant && !(p.mode == ParamMode::Var && a[i].isEmpty())) {
            try {
                a[i] = convertTo(a[i], p.type, fs);
            } catch (ScriptError &e) {
                if (p.mode != ParamMode::Var)
                    throw ScriptError(e.message(), line, col);
            }
        }
        if (p.mode == ParamMode::Var)
            anyVar = true;
    }
    if (anyVar)
        before = a;
    Value r = guarded([&] { return fn(a); });
    if (anyVar) {
        for (size_t i = 0; i < sig.params.size() && i < argExprs.size(); ++i) {
            if (sig.params[i].mode != ParamMode::Var || !argExprs[i] || !argExprs[i]->isLValue())
                continue;
            // an output the routine did not set leaves the script's argument as it was
            if (strictEqual(a[i], before[i]) && a[i].type() == before[i].type())
                continue;
            argExprs[i]->assign(*this, a[i]);
        }
    }
    if (sig.isFunction) {
        fixClass(r, sig.result, program());
        if (sig.result.kind != TypeKind::Variant && sig.result.kind != TypeKind::Object)
            r = convertTo(r, sig.result, fs);
    }
    return r;
}

Value Execution::getMember(const Value &obj, const QString &key, const QString &name, int line, int col) {
    switch (obj.type()) {
    case ValueType::Object: {
        ObjectRef &r = objectOf(obj, line, col);
        const ClassInfo *c = r.cls;
        if (!c)
            fail(QStringLiteral("Класс объекта неизвестен"), line, col);
        if (const PropertyInfo *p = c->findProperty(key)) {
            if (p->indexCount > 0)
                fail(QStringLiteral("Свойству %1 нужен индекс").arg(p->name), line, col);
            if (!p->get)
                fail(QStringLiteral("Свойство %1 только для записи").arg(p->name), line, col);
            Value v = guarded([&] { return p->get(*this, r); });
            fixClass(v, p->type, program());
            return v;
        }
        if (const MethodInfo *m = c->findMethod(key)) {
            std::vector<Value> none;
            return callNative(
                m->sig, [&](std::vector<Value> &a) { return m->fn(*this, r, a); }, {}, &none, line, col);
        }
        fail(QStringLiteral("У класса %1 нет члена %2").arg(c->name, name), line, col);
    }
    case ValueType::Class: {
        const ClassInfo *c = obj.classInfo();
        if (key == u"create") {
            std::vector<Value> none;
            std::vector<const Expr *> ne;
            return callMember(obj, key, name, none, ne, line, col);
        }
        if (key == u"classname")
            return Value(c->name);
        fail(QStringLiteral("У класса %1 нет члена %2").arg(c->name, name), line, col);
    }
    case ValueType::Array: {
        const ArrayData *a = obj.arrayData();
        if (key == u"length" || key == u"count")
            return Value(static_cast<int64_t>(a->items.size()));
        if (key == u"high")
            return Value(a->low + static_cast<int64_t>(a->items.size()) - 1);
        if (key == u"low")
            return Value(a->low);
        break;
    }
    case ValueType::String:
        if (key == u"length")
            return Value(static_cast<int64_t>(obj.rawString().size()));
        break;
    case ValueType::Null:
    case ValueType::Empty:
        fail(QStringLiteral("Обращение к несуществующему объекту (nil): %1").arg(name), line, col);
    default: break;
    }
    fail(QStringLiteral("Значение типа %1 не имеет члена %2").arg(Value::typeName(obj.type()), name), line, col);
}

void Execution::setMember(const Value &obj, const QString &key, const QString &name, const Value &v, int line,
                          int col) {
    if (obj.type() == ValueType::Array && key == u"length" && program().dialect != Dialect::Pascal) {
        int64_t n = v.toInt();
        if (n < 0 || n > engine_.d->limits.maxArrayLength)
            limit(QStringLiteral("Превышен размер массива"));
        obj.arrayData()->items.resize(static_cast<size_t>(n));
        return;
    }
    ObjectRef &r = objectOf(obj, line, col);
    const ClassInfo *c = r.cls;
    if (!c)
        fail(QStringLiteral("Класс объекта неизвестен"), line, col);
    const PropertyInfo *p = c->findProperty(key);
    if (!p)
        fail(QStringLiteral("У класса %1 нет свойства %2").arg(c->name, name), line, col);
    if (!p->set)
        fail(QStringLiteral("Свойство %1 только для чтения").arg(p->name), line, col);
    Value x = v;
    if (p->isEvent && x.type() == ValueType::String && !x.rawString().isEmpty())
        x = findRoutine(x.rawString());
    else if (p->type.kind != TypeKind::Variant)
        x = convertTo(v, p->type, formatSettings());
    guarded([&] {
        p->set(*this, r, x);
        return Value();
    });
}

Value Execution::callMember(const Value &obj, const QString &key, const QString &name, std::vector<Value> &args,
                            const std::vector<const Expr *> &argExprs, int line, int col) {
    if (obj.type() == ValueType::Class) {
        const ClassInfo *c = obj.classInfo();
        if (key == u"create") {
            if (!c->hasConstructor())
                fail(QStringLiteral("Объект класса %1 нельзя создать").arg(c->name), line, col);
            return guarded([&] { return c->construct(*this, args); });
        }
        if (key == u"classname" && args.empty())
            return Value(c->name);
        fail(QStringLiteral("У класса %1 нет члена %2").arg(c->name, name), line, col);
    }
    if (obj.type() != ValueType::Object) {
        Value v = getMember(obj, key, name, line, col);
        return args.empty() ? v : index(v, args, line, col);
    }
    ObjectRef &r = objectOf(obj, line, col);
    const ClassInfo *c = r.cls;
    if (!c)
        fail(QStringLiteral("Класс объекта неизвестен"), line, col);
    if (const MethodInfo *m = c->findMethod(key))
        return callNative(
            m->sig, [&](std::vector<Value> &a) { return m->fn(*this, r, a); }, argExprs, &args, line, col);
    if (const PropertyInfo *p = c->findProperty(key)) {
        if (p->indexCount > 0) {
            if (!p->indexedGet)
                fail(QStringLiteral("Свойство %1 только для записи").arg(p->name), line, col);
            if (static_cast<int>(args.size()) != p->indexCount)
                fail(QStringLiteral("Неверное число индексов свойства %1").arg(p->name), line, col);
            Value v = guarded([&] { return p->indexedGet(*this, r, args); });
            fixClass(v, p->type, program());
            return v;
        }
        Value v = getMember(obj, key, name, line, col);
        return args.empty() ? v : index(v, args, line, col);
    }
    fail(QStringLiteral("У класса %1 нет члена %2").arg(c->name, name), line, col);
}

void Execution::setIndexedMember(const Value &obj, const QString &key, const QString &name, std::vector<Value> &idx,
                                 const Value &v, int line, int col) {
    ObjectRef &r = objectOf(obj, line, col);
    const ClassInfo *c = r.cls;
    const PropertyInfo *p = c ? c->findProperty(key) : nullptr;
    if (!p)
        fail(QStringLiteral("У класса %1 нет свойства %2").arg(c ? c->name : QString(), name), line, col);
    if (p->indexCount > 0) {
        if (!p->indexedSet)
            fail(QStringLiteral("Свойство %1 только для чтения").arg(p->name), line, col);
        if (static_cast<int>(idx.size()) != p->indexCount)
            fail(QStringLiteral("Неверное число индексов свойства %1").arg(p->name), line, col);
        Value x = p->type.kind != TypeKind::Variant ? convertTo(v, p->type, formatSettings()) : v;
        guarded([&] {
            p->indexedSet(*this, r, idx, x);
            return Value();
        });
        return;
    }
    Value container = getMember(obj, key, name, line, col);
    setIndex(container, idx, v, line, col);
}

Value Execution::index(const Value &base, std::vector<Value> &idx, int line, int col) {
    Value cur = base;
    for (size_t k = 0; k < idx.size(); ++k) {
        switch (cur.type()) {
        case ValueType::Array: {
            const ArrayData *a = cur.arrayData();
            int64_t n = idx[k].toInt() - a->low;
            if (n < 0 || n >= static_cast<int64_t>(a->items.size()))
                fail(QStringLiteral("Индекс вне границ массива: %1").arg(idx[k].toInt()), line, col);
            Value next = a->items[static_cast<size_t>(n)];
            cur = std::move(next);
            break;
        }
        case ValueType::String: {
            const QString &s = cur.rawString();
            int64_t n = idx[k].toInt() - (program().dialect == Dialect::Pascal ? 1 : 0);
            if (n < 0 || n >= s.size())
                fail(QStringLiteral("Индекс вне границ строки: %1").arg(idx[k].toInt()), line, col);
            cur = Value(QString(s[static_cast<qsizetype>(n)]));
            break;
        }
        case ValueType::Object: {
            ObjectRef &r = objectOf(cur, line, col);
            const ClassInfo *c = r.cls;
            QString def = c ? c->defaultPropertyName() : QString();
            if (def.isEmpty())
                fail(QStringLiteral("Объект класса %1 не индексируется").arg(c ? c->name : QString()), line, col);
            std::vector<Value> rest(idx.begin() + static_cast<long>(k), idx.end());
            std::vector<const Expr *> none;
            return callMember(cur, nameKey(def), def, rest, none, line, col);
        }
        default:
            fail(QStringLiteral("Значение типа %1 не индексируется").arg(Value::typeName(cur.type())), line, col);
        }
    }
    return cur;
}

void Execution::setIndex(const Value &base, std::vector<Value> &idx, const Value &v, int line, int col) {
    if (idx.empty())
        fail(QStringLiteral("Нужен индекс"), line, col);
    Value cur = base;
    for (size_t k = 0; k + 1 < idx.size(); ++k) {
        if (cur.type() == ValueType::Object) {
            std::vector<Value> rest(idx.begin() + static_cast<long>(k), idx.end());
            ObjectRef &r = objectOf(cur, line, col);
            QString def = r.cls ? r.cls->defaultPropertyName() : QString();
            if (def.isEmpty())
                fail(QStringLiteral("Объект не индексируется"), line, col);
            setIndexedMember(cur, nameKey(def), def, rest, v, line, col);
            return;
        }
        std::vector<Value> one{idx[k]};
        cur = index(cur, one, line, col);
    }
    const Value &i = idx.back();
    switch (cur.type()) {
    case ValueType::Array: {
        ArrayData *a = cur.arrayData();
        int64_t n = i.toInt() - a->low;
        if (n == static_cast<int64_t>(a->items.size()) && program().dialect == Dialect::JScript) {
            if (n >= engine_.d->limits.maxArrayLength)
                limit(QStringLiteral("Превышен размер массива"));
            a->items.push_back(v);
            return;
        }
        if (n < 0 || n >= static_cast<int64_t>(a->items.size()))
            fail(QStringLiteral("Индекс вне границ массива: %1").arg(i.toInt()), line, col);
        a->items[static_cast<size_t>(n)] = v;
        return;
    }
    case ValueType::Object: {
        ObjectRef &r = objectOf(cur, line, col);
        QString def = r.cls ? r.cls->defaultPropertyName() : QString();
        if (def.isEmpty())
            fail(QStringLiteral("Объект класса %1 не индексируется").arg(r.cls ? r.cls->name : QString()), line, col);
        std::vector<Value> one{i};
        setIndexedMember(cur, nameKey(def), def, one, v, line, col);
        return;
    }
    default: fail(QStringLiteral("Значение типа %1 не индексируется").arg(Value::typeName(cur.type())), line, col);
    }
}

// ----- out-of-line nodes

namespace nodes {

void MemberIndexE::assign(Execution &ex, const Value &v) const {
    Value o = obj->eval(ex);
    std::vector<Value> vals;
    for (const ExprP &e : idx)
        vals.push_back(e->eval(ex));
    if (o.type() != ValueType::Object) {
        Value container = ex.getMember(o, key, name, line, col);
        ex.setIndex(container, vals, v, line, col);
        return;
    }
    ex.setIndexedMember(o, key, name, vals, v, line, col);
}

void IndexE::assign(Execution &ex, const Value &v) const {
    Value b = base->eval(ex);
    std::vector<Value> vals;
    vals.reserve(idx.size());
    for (const ExprP &e : idx)
        vals.push_back(e->eval(ex));
    if (b.type() == ValueType::String && vals.size() == 1) {
        if (!base->isLValue())
            ex.fail(QStringLiteral("Левая часть присваивания не может быть изменена"), line, col);
        QString s = b.rawString();
        int64_t n = vals[0].toInt() - (ex.program().dialect == Dialect::Pascal ? 1 : 0);
        if (n < 0 || n >= s.size())
            ex.fail(QStringLiteral("Индекс вне границ строки: %1").arg(vals[0].toInt()), line, col);
        QString c = v.toString(ex.formatSettings());
        if (c.size() != 1)
            ex.fail(QStringLiteral("Нужен один символ"), line, col);
        s[static_cast<qsizetype>(n)] = c[0];
        base->assign(ex, Value(s));
        return;
    }
    ex.setIndex(b, vals, v, line, col);
}

Flow ForInS::exec(Execution &ex) const {
    Value c = coll->eval(ex);
    Flow out = Flow::Normal;
    if (c.type() == ValueType::Array) {
        std::vector<Value> items = c.arrayData()->items;
        int64_t low = c.arrayData()->low;
        for (size_t i = 0; i < items.size(); ++i) {
            target->assign(ex, keys ? Value(low + static_cast<int64_t>(i)) : items[i]);
            ex.loopTick();
            if (body && !loopGoesOn(ex, run(ex, *body), LoopKind::For, out))
                return out;
        }
        return Flow::Normal;
    }
    if (c.type() == ValueType::String) {
        QString s = c.rawString();
        for (qsizetype i = 0; i < s.size(); ++i) {
            target->assign(ex, keys ? Value(static_cast<int64_t>(i)) : Value(QString(s[i])));
            ex.loopTick();
            if (body && !loopGoesOn(ex, run(ex, *body), LoopKind::For, out))
                return out;
        }
        return Flow::Normal;
    }
    if (c.type() == ValueType::Object) {
        int64_t n = ex.getMember(c, QStringLiteral("count"), QStringLiteral("Count"), line, col).toInt();
        for (int64_t i = 0; i < n; ++i) {
            std::vector<Value> one{Value(i)};
            target->assign(ex, keys ? Value(i) : ex.index(c, one, line, col));
            ex.loopTick();
            if (body && !loopGoesOn(ex, run(ex, *body), LoopKind::For, out))
                return out;
        }
        return Flow::Normal;
    }
    ex.fail(QStringLiteral("Перебирать можно массив, строку или список"), line, col);
}

namespace {
Value exceptionValue(Execution &ex, const ScriptError &e) {
    if (e.payload)
        return *e.payload;
    return makeException(ex, e.message());
}

bool exceptionIs(Execution &ex, const ScriptError &e, const ClassInfo *cls) {
    if (!cls)
        return true;
    if (e.payload && e.payload->type() == ValueType::Object) {
        const ObjectRef *r = e.payload->objectRef();
        return r->cls && r->cls->inheritsFrom(cls);
    }
    const ClassInfo *exc = ex.findClass(QStringLiteral("Exception"));
    return exc && exc->inheritsFrom(cls);
}

struct HandlingGuard {
    Execution &ex;
    HandlingGuard(Execution &x, const ScriptError &e) : ex(x) { ex.handling.push_back(e); }
    ~HandlingGuard() { ex.handling.pop_back(); }
};
} // namespace

Flow TryS::handle(Execution &ex, const ScriptError &e) const {
    HandlingGuard g(ex, e);
    if (!ons.empty()) {
        for (const OnClause &on : ons) {
            if (!exceptionIs(ex, e, on.cls))
                continue;
            if (on.slot >= 0)
                ex.local(on.slot) = exceptionValue(ex, e);
            return on.body ? run(ex, *on.body) : Flow::Normal;
        }
        if (onElse)
            return run(ex, *onElse);
        throw e;
    }
    if (catchTarget)
        catchTarget->assign(ex, exceptionValue(ex, e));
    return handler ? run(ex, *handler) : Flow::Normal;
}

Flow RaiseS::exec(Execution &ex) const {
    if (!e) {
        if (ex.handling.empty())
            ex.fail(QStringLiteral("raise без исключения вне блока except"), line, col);
        throw ScriptError(ex.handling.back());
    }
    Value v = e->eval(ex);
    ScriptError err(exceptionMessageOf(v, ex.formatSettings()), line, col);
    err.payload = std::make_shared<Value>(v);
    throw err;
}

Flow DeleteS::exec(Execution &ex) const {
    Value v = e->eval(ex);
    if (v.type() == ValueType::Object && v.objectRef()->object)
        freeScriptObject(ex.engine(), *v.objectRef());
    return Flow::Normal;
}

} // namespace nodes

} // namespace platform::script
