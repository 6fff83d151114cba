#pragma once
// Helpers of the widget-free classes that the runtime itself needs (Exception, Free).
#include "Library.h"
#include "Value.h"

#include <QObject>
#include <QString>

namespace platform::script {

class Engine;

// The object behind an Exception value.
class ScriptExceptionObject : public QObject {
  public:
    explicit ScriptExceptionObject(const QString &m) : message(m) {}
    QString message;
};

// What TStrings methods work on: a string list, or the lines of a memo or a list box.
class ScriptStrings : public QObject {
  public:
    virtual int count() const = 0;
    virtual QString get(int i) const = 0;
    virtual void set(int i, const QString &s) = 0;
    virtual void insert(int i, const QString &s) = 0;
    virtual void remove(int i) = 0;
    virtual void clear() = 0;
    virtual int add(const QString &s);
    QString text() const;             // lines joined, each ended by CR LF
    void setText(const QString &text); // split at any line break
};

// A new Exception object with that message (nullptr class when the library lacks Exception).
Value makeException(CallContext &ctx, const QString &message);
// The message of an Exception object, or the value as text.
QString exceptionMessageOf(const Value &v, const platform::format::FormatSettings &fs);
// Frees an object the script created; objects of the host are left alone. True when freed.
bool freeScriptObject(Engine &engine, ObjectRef &ref);
// Whether the engine's pool holds the object (a window or timer a script created).
bool engineOwns(const Engine &engine, const QObject *object);

} // namespace platform::script
