#pragma once
// What the engine asks of a template script's interpreter. The interpreter itself lives elsewhere;
// every call answers success or an error text and lets no exception out.
#include "Platform/Report/ReportTypes.h"

#include <QString>
#include <vector>

namespace platform::report {

class Worksheet;

struct ScriptDiagnostic {
    QString message;
    int line = 0;   // 1-based
    int column = 0; // 1-based
};

struct ScriptStatus {
    bool ok = true;
    QString error;
    static ScriptStatus success() { return {}; }
    static ScriptStatus failure(QString text) { return {false, std::move(text)}; }
};

// One argument of a procedure call: a worksheet of the template (read only) or of the workbook.
struct ScriptArgument {
    QString name; // "TemplateWorksheet", "WorkbookWorksheet"
    const Worksheet *templateWorksheet = nullptr;
    Worksheet *workbookWorksheet = nullptr;
};

class ScriptHost {
  public:
    virtual ~ScriptHost() = default;
    // Compiles the template's script; diagnostics tell where it fails.
    virtual ScriptStatus compile(const QString &language, const QString &text,
                                 std::vector<ScriptDiagnostic> &diagnostics) = 0;
    // Calls a procedure of the compiled script by name.
    virtual ScriptStatus call(const QString &procedure, const std::vector<ScriptArgument> &arguments) = 0;
    // Evaluates an expression; false when the script cannot evaluate it.
    virtual bool evaluate(const QString &expression, CellValue &value) = 0;
    // The execution bracket around a caller's series of calls.
    virtual ScriptStatus beginExecution() = 0;
    virtual ScriptStatus endExecution() = 0;
};

} // namespace platform::report
