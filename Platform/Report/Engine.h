#pragma once
// The template engine: forms a workbook from a template, its bands, data sets, aliases, the value
// hook and, when one is given, a script host. Synchronous on the caller's thread.
#include "Platform/Report/ReportTypes.h"

#include <QString>
#include <atomic>
#include <functional>
#include <vector>

namespace platform::report {

class AliasManager;
class DataSet;
class ScriptHost;
class Template;
class Workbook;

// Answers an expression nothing else resolved: gets the text inside the brackets and a result that
// starts as that text; whatever it leaves there, with its type, becomes the value.
using ValueHook = std::function<void(const QString &expression, CellValue &result)>;

struct GenerateRequest {
    const Template *templ = nullptr;
    Workbook *target = nullptr;              // cleared, then formed
    std::vector<DataSet *> dataSets;         // found by name, in any letter case
    const AliasManager *aliases = nullptr;   // null: the template's own link
    ValueHook hook;
    ScriptHost *script = nullptr;            // null: the template's script is skipped
    const std::atomic<bool> *cancel = nullptr; // checked per band repetition
};

struct GenerateResult {
    enum class Status { Ok, Cancelled, Failed };
    Status status = Status::Ok;
    QString message; // why it failed
    bool ok() const { return status == Status::Ok; }
};

GenerateResult generate(const GenerateRequest &request);

} // namespace platform::report
