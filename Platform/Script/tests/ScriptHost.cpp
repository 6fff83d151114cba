/*
 * Takes a script text through compile and execute and hands back either the printed text or the
 * error with its place. One dispatcher, registered under four method signatures, answers the calls
 * a script makes on "Out" and tells them apart by name, ignoring case. It holds the recorder by
 * reference, so the recorder has to outlive the interpreter; a run declares it first for that
 * reason.
 */
#include "ScriptHost.h"

#include "Platform/Format/Format.h"

#include <limits>

namespace script_test {

using namespace platform::script;

std::shared_ptr<const Library> standardLibrary() {
    static std::shared_ptr<const Library> lib = makeStandardLibrary(true);
    return lib;
}

void addTestHost(Interpreter &interp, Recorder &rec) {
    interp.addClass("TTestHost", "TObject");
    auto dispatcher = [&rec](QObject *, const QString &, const QString &name, std::vector<Value> &p) -> Value {
        if (name.compare("Print", Qt::CaseInsensitive) == 0) {
            rec.lines << Interpreter::displayText(p[0], platform::format::FormatSettings());
        } else if (name.compare("Twice", Qt::CaseInsensitive) == 0) {
            return Value(p[0].toInt() * 2);
        } else if (name.compare("Reading", Qt::CaseInsensitive) == 0) {
            // What a passport gives that holds no number.
            return Value(std::numeric_limits<double>::quiet_NaN());
        } else if (name.compare("Fill", Qt::CaseInsensitive) == 0) {
            // The var parameters S and N are p[1] and p[2]; assigning to these slots hands the
            // values back, while p[0], the const Name, stays untouched.
            p[1] = Value(QStringLiteral("filled"));
            p[2] = Value(int64_t(7));
        }
        return Value();
    };
    interp.addMethod("TTestHost", "procedure Print(V: Variant)", dispatcher);
    interp.addMethod("TTestHost", "function Twice(I: Integer): Integer", dispatcher);
    interp.addMethod("TTestHost", "function Reading: Extended", dispatcher);
    interp.addMethod("TTestHost", "procedure Fill(const Name: string; var S: string; var N: Integer)", dispatcher);
    interp.addObject("Out", &rec, "TTestHost");
}

RunResult runScript(const QString &language, const QString &source, std::shared_ptr<const Library> lib) {
    RunResult r;
    Recorder rec;
    Interpreter interp(lib ? lib : standardLibrary());
    addTestHost(interp, rec);
    interp.setLanguage(language);
    interp.setSource(source);
    r.compiled = interp.compile();
    if (!r.compiled) {
        r.error = interp.compileError().message;
        r.line = interp.compileError().line;
        r.column = interp.compileError().column;
        // Here ran is still false and output empty, so a caller may test ran alone.
        return r;
    }
    r.ran = interp.execute();
    if (!r.ran) {
        r.error = interp.runError().message;
        r.line = interp.runError().line;
        r.column = interp.runError().column;
    }
    // Joined after a failed run too, which keeps the lines printed before the error.
    r.output = rec.lines.join("\n");
    return r;
}

} // namespace script_test
