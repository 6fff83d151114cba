#pragma once
// The script host of templates: the engine's ScriptHost on one interpreter of the template
// library (ScriptObjects.h), in BasicScript, the VBScript subset of the templates. Used on the
// caller's thread; one host per generation, or one per parameter table (its compilation is kept
// until the script text changes).
//
// Every call runs under a step and a wall-time limit; a breach, a compile error or a run error is
// a failure carrying its message with the line and column.
#include "Platform/Report/ScriptHost.h"

#include "Platform/Format/Format.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace platform::report {

// Limits per call, from section [Scripts] of the installation settings file: TemplateMaxSteps,
// TemplateMaxMilliseconds (generation), PasspValuesMaxSteps, PasspValuesMaxMilliseconds (the
// parameter table's filling). A missing, unreadable or non-positive value keeps the default.
struct TemplateScriptLimits {
    std::int64_t generationSteps = 1'000'000;
    std::int64_t generationMilliseconds = 2000;
    std::int64_t passpValuesSteps = 100'000;
    std::int64_t passpValuesMilliseconds = 100;
    static TemplateScriptLimits fromSettings();
    // The same from one settings file (tests).
    static TemplateScriptLimits fromFile(const QString &path);
};

// Which limits the following calls run under.
enum class TemplateCallKind { Generation, PasspValues };

class TemplateScript : public ScriptHost {
  public:
    explicit TemplateScript(const TemplateScriptLimits &limits = TemplateScriptLimits::fromSettings(),
                            const format::FormatSettings &settings = format::formatSettings());
    ~TemplateScript() override;
    TemplateScript(const TemplateScript &) = delete;
    TemplateScript &operator=(const TemplateScript &) = delete;

    // Number and date texts of expressions; a call takes those of its workbook worksheet's workbook.
    void setFormatSettings(const format::FormatSettings &settings);
    void setCallKind(TemplateCallKind kind) { m_kind = kind; }
    TemplateCallKind callKind() const { return m_kind; }
    const TemplateScriptLimits &limits() const { return m_limits; }

    // "VBScript" or "BasicScript". Compiles once per text: the same text again keeps the program
    // and its global variables. The script's main statements run once, after compiling.
    ScriptStatus compile(const QString &language, const QString &text,
                         std::vector<ScriptDiagnostic> &diagnostics) override;
    bool compiled() const;
    // True when the compiled script has a procedure of that name.
    bool hasProcedure(const QString &name) const;
    // Changes to workbook worksheets run inside their workbook's update bracket: the call's own,
    // or the one of the execution bracket around it.
    ScriptStatus call(const QString &procedure, const std::vector<ScriptArgument> &arguments) override;
    bool evaluate(const QString &expression, CellValue &value) override;
    // Nested brackets count; the workbooks a call changed inside one notify once at its end, so a
    // bracket ends before its workbooks go. Refused before a successful compile.
    ScriptStatus beginExecution() override;
    ScriptStatus endExecution() override;

    // Where the last compile or call failed (the editor's error line); none after a success.
    const std::optional<ScriptDiagnostic> &lastError() const { return m_lastError; }

  private:
    struct Private;
    ScriptStatus failed(const QString &message, int line, int column);
    std::unique_ptr<Private> d;
    TemplateScriptLimits m_limits;
    TemplateCallKind m_kind = TemplateCallKind::Generation;
    std::optional<ScriptDiagnostic> m_lastError;
};

} // namespace platform::report
