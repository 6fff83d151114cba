#pragma once
// A test host: the object "Out" of class TTestHost records what scripts print and call.
#include "Platform/Script/Interpreter.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace script_test {

class Recorder : public QObject {
  public:
    QStringList lines;
};

struct RunResult {
    bool compiled = false;
    bool ran = false;
    QString output;  // printed lines joined by "\n"
    QString error;   // compile or run error message
    int line = 0;
    int column = 0;
};

// A library of the standard functions (HMI profile without widgets).
std::shared_ptr<const platform::script::Library> standardLibrary();

// Registers TTestHost and "Out" (Print, Twice, Reading: a value that is no number, Fill) on the
// interpreter.
void addTestHost(platform::script::Interpreter &interp, Recorder &rec);

RunResult runScript(const QString &language, const QString &source,
                    std::shared_ptr<const platform::script::Library> lib = {});

} // namespace script_test
