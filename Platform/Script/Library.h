#pragma once
// The global unit a script sees: standard functions, constants and classes. A Library is built
// once (LibraryBuilder) and then only read, so one library may serve interpreters on several
// threads. Host classes registered through the interpreter use the same ClassInfo shape.
#include "Value.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;

namespace platform::format {
struct FormatSettings;
}

namespace platform::script {

class Engine;

enum class ParamMode : uint8_t { Value, Var, Const };

struct ParamInfo {
    QString name;
    TypeRef type;
    ParamMode mode = ParamMode::Value;
    std::optional<Value> defaultValue;
};

struct Signature {
    QString name;
    bool isFunction = false;
    std::vector<ParamInfo> params;
    TypeRef result;
    bool variadic = false; // further arguments are passed as they come (Format's Args, Max...)
    int required() const;
};

// What a native function or method can ask of the running script.
class CallContext {
  public:
    virtual ~CallContext() = default;
    virtual const platform::format::FormatSettings &formatSettings() const = 0;
    // Raises the limit error when a string would grow past the string limit.
    virtual void checkStringLength(qsizetype length) const = 0;
    // The engine that runs the script: created objects, handlers, file root, owner window.
    virtual Engine &engine() = 0;
    // Control came back from an event loop (a modal window, ProcessMessages, a message box):
    // the run time count starts again, and a terminate request made meanwhile ends the run here.
    virtual void returnedFromEventLoop() = 0;
    // The routine of the running program with that name, as a value (event handlers by name).
    virtual Value findRoutine(const QString &name) = 0;
    // Calls a routine value with arguments (Sort compare functions and the like).
    virtual Value callRoutine(const Value &routine, std::vector<Value> &args) = 0;
    // A fresh pseudo-random number in [0, 1) of this interpreter.
    virtual double random() = 0;
    virtual void randomize() = 0;
    // The class of that name visible to the script, or nullptr.
    virtual const ClassInfo *findClass(const QString &name) const = 0;
    // The message of the exception the innermost except block handles (empty outside one).
    virtual QString currentExceptionMessage() const = 0;
};

using NativeFunction = std::function<Value(CallContext &, std::vector<Value> &args)>;
using NativeMethod = std::function<Value(CallContext &, ObjectRef &self, std::vector<Value> &args)>;
using NativeGetter = std::function<Value(CallContext &, ObjectRef &self)>;
using NativeSetter = std::function<void(CallContext &, ObjectRef &self, const Value &value)>;
using NativeIndexedGetter = std::function<Value(CallContext &, ObjectRef &self, std::vector<Value> &index)>;
using NativeIndexedSetter =
    std::function<void(CallContext &, ObjectRef &self, std::vector<Value> &index, const Value &value)>;
// A constructor: the new object as a value (owned by the script or by the engine's pool).
using NativeConstructor = std::function<Value(CallContext &, const ClassInfo &cls, std::vector<Value> &args)>;

struct FunctionInfo {
    Signature sig;
    NativeFunction fn;
};

struct MethodInfo {
    Signature sig;
    NativeMethod fn;
};

struct PropertyInfo {
    QString name;
    TypeRef type;
    NativeGetter get;             // null: write-only
    NativeSetter set;             // null: read-only
    NativeIndexedGetter indexedGet; // indexed properties (Strings[i], Items[i])
    NativeIndexedSetter indexedSet;
    int indexCount = 0;
    bool isEvent = false; // takes a script procedure (or its name)
};

class ClassInfo {
  public:
    QString name;
    const ClassInfo *ancestor = nullptr;
    // A host class that stands in for a library class of the same name looks there next.
    const ClassInfo *namesake = nullptr;
    NativeConstructor constructor;
    QString defaultProperty; // the indexed property of obj[i]

    const PropertyInfo *findProperty(const QString &name) const;
    const MethodInfo *findMethod(const QString &name) const;
    bool inheritsFrom(const ClassInfo *other) const;
    bool inheritsFrom(const QString &className) const;
    bool hasConstructor() const;
    // The default indexed property, inherited.
    QString defaultPropertyName() const;
    Value construct(CallContext &ctx, std::vector<Value> &args) const;

    void addProperty(PropertyInfo p);
    void addMethod(MethodInfo m);
    // Names in declaration order (debugger, completion).
    QStringList memberNames() const;

  private:
    QHash<QString, PropertyInfo> props_; // by lower-case name
    QHash<QString, MethodInfo> methods_;
    QStringList order_;
};

// Function names a profile refuses at compile time with their own message (template scripts).
struct RefusedName {
    QString name;
};

class Library {
  public:
    const FunctionInfo *findFunction(const QString &name, const QString &language) const;
    const Value *findConstant(const QString &name) const;
    const ClassInfo *findClass(const QString &name) const;
    bool isRefused(const QString &name) const;
    QString profileName() const { return profile_; }
    QStringList functionNames() const;
    // The same with the functions one language has in its own sense (BasicScript's Len, Mid...).
    QStringList functionNames(const QString &language) const;
    QStringList classNames() const;
    // Names of the built-in units a Pascal "uses" may name.
    bool isUnitName(const QString &name) const;

  private:
    friend class LibraryBuilder;
    QString profile_;
    QHash<QString, FunctionInfo> functions_;               // by lower-case name
    QHash<QString, QHash<QString, FunctionInfo>> overlays_; // language -> functions in its own sense
    QHash<QString, Value> constants_;
    QHash<QString, std::shared_ptr<ClassInfo>> classes_;
    QHash<QString, bool> refused_;
    QStringList functionOrder_;
    QStringList classOrder_;
    QStringList units_;
};

class LibraryBuilder {
  public:
    explicit LibraryBuilder(const QString &profileName);
    // Adds a function declared by its Pascal heading text ("function IntToStr(i: Integer): String").
    void addFunction(const QString &declaration, NativeFunction fn, bool variadic = false);
    // The same name in another sense for one language only (BasicScript's Int, Round...).
    void addLanguageFunction(const QString &language, const QString &declaration, NativeFunction fn);
    void addConstant(const QString &name, const Value &value);
    ClassInfo &addClass(const QString &name, const QString &ancestor);
    ClassInfo *findClass(const QString &name);
    void addRefusedName(const QString &name);
    void addUnit(const QString &name);
    std::shared_ptr<const Library> build();

    // Helpers for class definitions.
    static void method(ClassInfo &cls, const QString &declaration, NativeMethod fn);
    static void property(ClassInfo &cls, const QString &name, const QString &type, NativeGetter get,
                         NativeSetter set = {});
    static void indexedProperty(ClassInfo &cls, const QString &name, const QString &type, int indexCount,
                                NativeIndexedGetter get, NativeIndexedSetter set = {});
    static void event(ClassInfo &cls, const QString &name, NativeGetter get, NativeSetter set);

  private:
    std::shared_ptr<Library> lib_;
};

// Parses a declaration "procedure|function Name(params) : Result" with Pascal rules (var and
// const parameters, defaults). False with a message when the text does not parse.
bool parseDeclaration(const QString &text, Signature &out, QString *error = nullptr);
// A type by its name as the declarations write it; false for an unknown name.
bool typeFromName(const QString &name, TypeRef &out);

// The lower-case key under which names are looked up (names match in any letter case).
inline QString nameKey(const QString &name) { return name.toLower(); }

// The standard library of the given profile without the widget classes: "HMI" or "Template".
void addStandardLibrary(LibraryBuilder &b, bool hmiProfile);
// A fresh library of the standard functions and the widget-free classes.
std::shared_ptr<const Library> makeStandardLibrary(bool hmiProfile);

} // namespace platform::script
