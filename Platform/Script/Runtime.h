#pragma once
// The executable form every front end compiles into, and the machine that runs it.
#include "Interpreter.h"
#include "Lexer.h"
#include "Library.h"
#include "Platform/Format/Format.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace platform::script {

class Execution;

enum class Flow : uint8_t { Normal, Break, Continue, Exit };

// Loop kinds that a Basic Exit For / Exit Do names; Any for the others.
enum class LoopKind : uint8_t { Any, For, Do, While };

// Uncatchable ends of a run: Terminate and the limits.
struct TerminateSignal {};
struct LimitSignal {
    QString message;
};

// A place a var parameter refers to.
struct RefData {
    virtual ~RefData() = default;
    virtual Value get(Execution &ex) = 0;
    virtual void set(Execution &ex, const Value &v) = 0;
};

struct Expr {
    int line = 0;
    int col = 0;
    virtual ~Expr() = default;
    virtual Value eval(Execution &ex) const = 0;
    virtual bool isLValue() const { return false; }
    virtual void assign(Execution &ex, const Value &v) const;
    // A reference for a var parameter; for a non-place a copy of the value.
    virtual std::shared_ptr<RefData> ref(Execution &ex) const;
    // The class a value of this expression always has, when known at compile time.
    virtual const ClassInfo *staticClass() const { return nullptr; }
};
using ExprP = std::unique_ptr<Expr>;

struct Stmt {
    int line = 0;
    int col = 0;
    virtual ~Stmt() = default;
    virtual Flow exec(Execution &ex) const = 0;
};
using StmtP = std::unique_ptr<Stmt>;

struct VarSlot {
    QString name;
    TypeRef type;
    bool isConst = false;
    bool isParam = false;
    ParamMode mode = ParamMode::Value;
    bool hidden = false; // compiler temporaries (with objects, loop limits)
};

struct RoutineCode {
    QString name;
    Signature sig;
    std::vector<VarSlot> vars; // parameters first, then Result, then locals
    int resultSlot = -1;
    int paramCount = 0;
    std::vector<std::pair<int, ExprP>> initializers; // local constants and initial values
    StmtP body;
    int line = 0;
    int col = 0;
};

struct HostObject {
    QString name;
    Value value; // the object reference
    const ClassInfo *cls = nullptr;
};

// The registrations a program was compiled against.
struct HostTables {
    std::vector<std::shared_ptr<ClassInfo>> classes;
    QHash<QString, const ClassInfo *> classByName;
    std::vector<HostObject> objects;
    QHash<QString, int> objectByName;
};

class Program {
  public:
    QString language;
    Dialect dialect = Dialect::Pascal;
    std::shared_ptr<const Library> library;
    std::shared_ptr<const HostTables> host;
    std::vector<VarSlot> globals;
    std::vector<std::pair<int, ExprP>> globalInits;
    std::vector<std::unique_ptr<RoutineCode>> routines;
    QHash<QString, int> routineByName;
    std::unique_ptr<RoutineCode> main; // the main block (its frame holds the temporaries)
    bool hasMain = false;

    const ClassInfo *findClass(const QString &name) const;
    int findRoutine(const QString &name) const;
    int findGlobal(const QString &name) const;
};

struct RunState {
    std::shared_ptr<const Program> program;
    std::vector<Value> globals;
    bool initialized = false;
};

struct RoutineRef {
    std::shared_ptr<const Program> program;
    std::shared_ptr<RunState> state;
    // A procedure value left in the globals of a state its interpreter let go: that state lives on
    // only while something else holds it (a created window's handler).
    std::weak_ptr<RunState> retired;
    int routine = -1;
    QString name;
    std::shared_ptr<RunState> runState() const { return state ? state : retired.lock(); }
};

struct Frame {
    const RoutineCode *code = nullptr;
    std::vector<Value> locals;
    std::vector<std::shared_ptr<RefData>> refs; // var parameters by slot
    bool resumeNext = false;
    int line = 0;
    int col = 0;
};

struct Engine::Private {
    std::vector<QPointer<QObject>> created;
    Execution *active = nullptr;
    int modalDepth = 0;
    bool terminate = false;
    QHash<int, std::function<void()>> terminateListeners;
    int nextListener = 1;
    bool closing = false; // no handler runs while created objects go
    QString fileRoot;
    QPointer<QObject> ownerWindow;
    std::function<void(const RunError &)> handlerErrorSink;
    // Settings the runs of this engine take (copied in from the interpreter).
    Limits limits;
    platform::format::FormatSettings formatSettings;
    std::function<void(const QString &, const QString &)> lineHook;
    std::mt19937_64 rng{0x5eed5eedULL};
    std::chrono::steady_clock::time_point runStart;
};

class Execution : public CallContext {
  public:
    Execution(Engine &engine, std::shared_ptr<RunState> state);
    ~Execution() override;

    // Runs the global initializers (once per run state) and the main block.
    void runMain();
    void ensureInitialized();
    // Evaluates an expression compiled against the program (temps: its frame of temporaries).
    Value evaluateTop(const Expr &e, const RoutineCode &temps);
    // Calls a routine with values (var parameters may be given refs).
    Value call(const RoutineCode &code, std::vector<Value> &args, std::vector<std::shared_ptr<RefData>> *refs,
               int line, int col);
    Value callRoutineValue(const Value &routine, std::vector<Value> &args);

    // Before each statement: steps, limits, terminate, the line hook.
    void beforeStatement(const Stmt &s);
    // Each loop round (a loop with an empty body must still honour terminate and the limits).
    void loopTick();
    [[noreturn]] void fail(const QString &message, int line, int col) const;
    [[noreturn]] void limit(const QString &message) const;

    Value &local(int slot) { return frame_->locals[slot]; }
    Frame *frame() { return frame_; }
    Value &global(int slot) { return state_->globals[slot]; }
    const Program &program() const { return *state_->program; }
    const std::shared_ptr<RunState> &state() const { return state_; }
    LoopKind breakKind = LoopKind::Any;
    // The exception of the innermost except block being run (ExceptionMessage, raise).
    std::vector<ScriptError> handling;
    std::vector<std::unique_ptr<Frame>> &stack() { return stack_; }

    // CallContext
    const platform::format::FormatSettings &formatSettings() const override { return engine_.d->formatSettings; }
    void checkStringLength(qsizetype length) const override;
    Engine &engine() override { return engine_; }
    void returnedFromEventLoop() override;
    Value findRoutine(const QString &name) override;
    Value callRoutine(const Value &routine, std::vector<Value> &args) override;
    double random() override;
    void randomize() override;
    const ClassInfo *findClass(const QString &name) const override;
    QString currentExceptionMessage() const override {
        return handling.empty() ? QString() : handling.back().message();
    }

    // Member access on values: properties, methods without arguments, array and string members.
    Value getMember(const Value &obj, const QString &key, const QString &name, int line, int col);
    void setMember(const Value &obj, const QString &key, const QString &name, const Value &v, int line, int col);
    Value callMember(const Value &obj, const QString &key, const QString &name, std::vector<Value> &args,
                     const std::vector<const Expr *> &argExprs, int line, int col);
    Value index(const Value &base, std::vector<Value> &idx, int line, int col);
    void setIndex(const Value &base, std::vector<Value> &idx, const Value &v, int line, int col);
    void setIndexedMember(const Value &obj, const QString &key, const QString &name, std::vector<Value> &idx,
                          const Value &v, int line, int col);
    // Calls a native with the declared conversions and the write-back of var parameters.
    Value callNative(const Signature &sig, const std::function<Value(std::vector<Value> &)> &fn,
                     const std::vector<const Expr *> &argExprs, std::vector<Value> *given, int line, int col);
    ObjectRef &objectOf(const Value &v, int line, int col);

    int64_t steps() const { return steps_; }
    int modalDepth() const { return modalDepth_; }
    void setModalDepth(int d) { modalDepth_ = d; }
    void restartSlice();
    Execution *previous() const { return previous_; }
    int lastLine() const { return lastLine_; }
    int lastColumn() const { return lastCol_; }

  private:
    Engine &engine_;
    std::shared_ptr<Engine> keepEngine_;
    std::shared_ptr<RunState> state_;
    std::vector<std::unique_ptr<Frame>> stack_;
    Frame *frame_ = nullptr;
    int64_t steps_ = 0;
    int modalDepth_ = 0;
    int lastLine_ = 0;
    int lastCol_ = 0;
    std::chrono::steady_clock::time_point sliceStart_;
    Execution *previous_ = nullptr;
    void checkTime();
};

// Whether the value is an object (or class) with that member (lower-case key).
bool objectHasMember(const Value &v, const QString &key);

// The frame's current position as the debugger shows it.
QString positionText(int line, int col);

} // namespace platform::script
