#pragma once
// The script interpreter: one runtime, four front ends ("PascalScript", "BasicScript", "JScript",
// "C++Script"). A host registers its classes, methods and objects, sets the language and the
// source, compiles, and executes the compiled program. Languages.md beside this file gives the
// grammars, the value rules and the library.
//
// An interpreter is used on one thread and keeps no global state; the parent library it is given
// is read only and may be shared.
#include "Library.h"
#include "Value.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;
class QWidget;

namespace platform::script {

class Program;
struct RunState;
class Execution;

// Bounds against hostile scripts; a breach is a compile or run-time error.
struct Limits {
    int maxNesting = 200;                     // nesting of expressions and statements in the source
    int maxCallDepth = 256;                   // script routines active at once
    qsizetype maxStringLength = 16 * 1024 * 1024; // characters of one string
    qsizetype maxArrayLength = 16 * 1024 * 1024;  // elements of one array
    qsizetype maxSourceLength = 4 * 1024 * 1024;  // characters of a script's source
    int64_t maxSteps = 0;                     // statements and loop rounds per run, 0: no limit
    int64_t maxMilliseconds = 0;              // per run, 0: no limit (see Engine::returnedFromEventLoop)
};

struct CompileError {
    QString message;
    QString position; // "line:column"
    int line = 0;
    int column = 0;
    QString unit; // the unit the error lies in, empty for the script itself
};

struct RunError {
    QString message;
    int line = 0;
    int column = 0;
    bool terminated = false; // ended by terminate(), not by an error
    bool limit = false;      // a step, time, depth or size limit
};

// Calls of host methods: params by declared position; var outputs are written back into params.
using MethodDispatcher = std::function<Value(QObject *instance, const QString &className, const QString &name,
                                             std::vector<Value> &params)>;
// Reads of host properties; the name comes in upper case ("MAINFORM").
using PropertyReader = std::function<Value(QObject *instance, const QString &className, const QString &upperName)>;

struct ScopeItem {
    enum Kind { Variable, Constant, Routine, Object, Class };
    QString name;
    Kind kind = Variable;
    std::vector<ScopeItem> items; // a routine's parameters and local variables
};

// The shared core of an interpreter: what outlives one run (objects a script created, handlers).
class Engine : public std::enable_shared_from_this<Engine> {
  public:
    Engine();
    ~Engine();

    // Objects a script created (windows, timers) belong to the engine, not to one run.
    void adopt(QObject *object);
    // Closes every window the scripts created and frees every created object.
    void closeCreatedObjects();
    int createdObjectCount() const;

    // Runs an event handler (a routine value) of an object a script created, by the running
    // rule: dropped while a run of this interpreter executes, unless that run waits in a modal
    // window, when the handler is part of it.
    void fireHandler(const Value &routine, std::vector<Value> args);

    // A modal wait of the running script (ShowModal).
    void enterModal();
    void leaveModal();
    bool running() const;
    // The host gave control to the event loop and got it back (a passport write waiting for its
    // answer): the run time count starts again.
    void returnedFromEventLoop();

    void terminate();
    bool terminateRequested() const;
    // Called when terminate() is asked (modal loops quit on it); returns an id for removal.
    int addTerminateListener(std::function<void()> listener);
    void removeTerminateListener(int id);

    // Files scripts may open lie inside this folder; empty: no file may be opened.
    void setFileRoot(const QString &folder);
    QString fileRoot() const;
    // The full path when path (relative to the root or absolute) lies inside the root.
    bool resolveFilePath(const QString &path, QString &resolved) const;

    // The window that owns the scripts' dialogs and forms (the HMI's main window).
    void setOwnerWindow(QObject *window);
    QObject *ownerWindow() const;

    // Errors of event handlers run outside the run that created them.
    void setHandlerErrorSink(std::function<void(const RunError &)> sink);

    // The runtime's own state (Runtime.h).
    struct Private;
    std::unique_ptr<Private> d;
};

class Interpreter {
  public:
    explicit Interpreter(std::shared_ptr<const Library> parent = {});
    ~Interpreter();
    Interpreter(const Interpreter &) = delete;
    Interpreter &operator=(const Interpreter &) = delete;

    // "PascalScript", "BasicScript", "JScript", "C++Script".
    static QStringList languages();

    // The global unit: standard functions and class libraries.
    void setParent(std::shared_ptr<const Library> parent);
    std::shared_ptr<const Library> parent() const;

    // Drops every registration, the source and the compiled code (created objects stay).
    void clear();
    // A class whose members are reached through the dispatchers; it inherits the published
    // members of the ancestor (a library or host class).
    bool addClass(const QString &name, const QString &ancestor);
    // A method by its Pascal declaration text, whatever the script's language.
    bool addMethod(const QString &className, const QString &declaration, MethodDispatcher dispatcher);
    // A read-only property of the given type.
    bool addProperty(const QString &className, const QString &name, const QString &typeName, PropertyReader reader);
    // A named object the scripts reach ("JVScript", "Application").
    bool addObject(const QString &name, QObject *instance, const QString &className);
    QString lastRegistrationError() const;

    void setLanguage(const QString &language);
    QString language() const;
    void setSource(const QString &text);
    void setLines(const QStringList &lines);
    QString source() const;

    void setLimits(const Limits &limits);
    const Limits &limits() const;
    void setFormatSettings(const platform::format::FormatSettings &settings);

    // Compiles the source in the language; the program is then loaded.
    bool compile();
    const CompileError &compileError() const;
    std::shared_ptr<const Program> program() const;
    // Loads a compiled program (fresh global variables).
    bool load(std::shared_ptr<const Program> program);

    // Runs the main block of the loaded program.
    bool execute();
    // Calls a routine of the loaded program by name (the globals of the last run or load stay).
    bool call(const QString &routineName, std::vector<Value> args, Value *result = nullptr);
    // Evaluates an expression against the loaded program's globals; false when it cannot.
    bool evaluate(const QString &expression, Value &result);
    const RunError &runError() const;
    bool running() const;
    // Ends the run at its next statement.
    void terminate();

    // Debugger: called before each statement with the unit name and "line:column". The hook may
    // run a nested event loop (a pause); the interpreter itself never does.
    void setLineHook(std::function<void(const QString &unit, const QString &position)> hook);
    // Global items in declaration order; routines carry their parameters and locals.
    std::vector<ScopeItem> scopeItems() const;
    // A variable ("name" or "routine.name") as text; nothing when it cannot be read now.
    std::optional<QString> variableText(const QString &name) const;
    // Assigns a variable from text, converted to its type; false when refused.
    bool setVariableText(const QString &name, const QString &text);
    // Milliseconds since the last execute() began.
    int64_t elapsedMilliseconds() const;

    Engine &engine();
    std::shared_ptr<Engine> sharedEngine() const;

    // Text of a value as the debugger shows it.
    static QString displayText(const Value &v, const platform::format::FormatSettings &fs);

  private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Position text "line:column" to numbers; false when it does not read.
bool parsePosition(const QString &position, int &line, int &column);

} // namespace platform::script
