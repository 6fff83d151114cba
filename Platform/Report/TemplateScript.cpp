/*
 * Compiles a template's script once per text, then calls its procedures and evaluates its
 * expressions on one interpreter kept between calls. A successful compile also runs the main
 * statements, so later calls and evaluations work on the global variables these set; without it
 * they are refused. Each run first sets its step and time limits, and a call also borrows the
 * number and date formats of the workbook it fills. Workbooks passed to a call enter an update
 * bracket, which ends with the call or, inside an execution bracket, with the outermost
 * endExecution or the destructor.
 */
#include "TemplateScript.h"

#include "Platform/IniFile.h"
#include "Platform/InstallSettings.h"
#include "Platform/Report/ScriptObjects.h"
#include "Platform/Report/Workbook.h"
#include "Platform/Script/Interpreter.h"

#include <QSet>
#include <algorithm>

namespace platform::report {

namespace {

// Zero and negative settings fall back to def, so a limit cannot be switched off:
// TemplateMaxSteps=0 still gives 1000000 steps.
std::int64_t positive(const platform::IniFile &ini, const char *key, std::int64_t def) {
    const std::int64_t v = ini.readInteger("Scripts", key, def);
    return v > 0 ? v : def;
}

QString located(const QString &message, int line, int column) {
    if (line <= 0)
        return message;
    return QStringLiteral("%1 (строка %2, позиция %3)").arg(message).arg(line).arg(column);
}

} // namespace

TemplateScriptLimits TemplateScriptLimits::fromFile(const QString &path) {
    TemplateScriptLimits l;
    platform::IniFile ini(path.toStdString());
    if (!ini.load())
        return l;
    l.generationSteps = positive(ini, "TemplateMaxSteps", l.generationSteps);
    l.generationMilliseconds = positive(ini, "TemplateMaxMilliseconds", l.generationMilliseconds);
    l.passpValuesSteps = positive(ini, "PasspValuesMaxSteps", l.passpValuesSteps);
    l.passpValuesMilliseconds = positive(ini, "PasspValuesMaxMilliseconds", l.passpValuesMilliseconds);
    return l;
}

TemplateScriptLimits TemplateScriptLimits::fromSettings() {
    const std::string file = install::settingsFile();
    return file.empty() ? TemplateScriptLimits{} : fromFile(QString::fromStdString(file));
}

struct TemplateScript::Private {
    script::Interpreter interp{templateScriptLibrary()};
    QString language;
    QString text;
    // True only after both the compilation and the main statements succeeded.
    bool compiled = false;
    QSet<QString> procedures; // lower case
    format::FormatSettings settings;
    int executionDepth = 0;
    std::vector<Workbook *> held; // workbooks in an update bracket until the execution bracket ends

    void useLimits(std::int64_t steps, std::int64_t ms) {
        // Starts from the interpreter's current limits so that the other fields keep their values.
        script::Limits l = interp.limits();
        l.maxSteps = steps;
        l.maxMilliseconds = ms;
        interp.setLimits(l);
    }
    void hold(Workbook &wb) {
        // A workbook enters once, because the bracket's end calls endUpdate once per entry; a
        // second beginUpdate would leave its listeners silent.
        if (std::find(held.begin(), held.end(), &wb) != held.end())
            return;
        wb.beginUpdate();
        held.push_back(&wb);
    }
};

TemplateScript::TemplateScript(const TemplateScriptLimits &limits, const format::FormatSettings &settings)
    : d(std::make_unique<Private>()), m_limits(limits) {
    setFormatSettings(settings);
    d->interp.setLanguage(QStringLiteral("BasicScript"));
}

TemplateScript::~TemplateScript() {
    // Closes the brackets of an execution that was not ended; the held pointers are used here, so
    // those workbooks must still exist.
    for (Workbook *wb : d->held)
        wb->endUpdate();
}

void TemplateScript::setFormatSettings(const format::FormatSettings &settings) {
    d->settings = settings;
    d->interp.setFormatSettings(settings);
}

ScriptStatus TemplateScript::failed(const QString &message, int line, int column) {
    m_lastError = ScriptDiagnostic{message, line, column};
    return ScriptStatus::failure(located(message, line, column));
}

ScriptStatus TemplateScript::compile(const QString &language, const QString &text,
                                     std::vector<ScriptDiagnostic> &diagnostics) {
    try {
        if (d->compiled && text == d->text && language.compare(d->language, Qt::CaseInsensitive) == 0) {
            m_lastError.reset();
            return ScriptStatus::success();
        }
        // The old state goes before anything can fail, so a failed compile leaves no former
        // procedure callable and the same text is tried again next time.
        d->compiled = false;
        d->procedures.clear();
        d->text = text;
        d->language = language;
        auto fail = [&](const QString &message, int line, int column) {
            diagnostics.push_back({message, line, column});
            return failed(message, line, column);
        };
        // Both names lead to the one dialect set in the constructor; the language is checked here
        // but not passed on.
        if (language.compare(u"VBScript", Qt::CaseInsensitive) != 0 &&
            language.compare(u"BasicScript", Qt::CaseInsensitive) != 0)
            return fail(QStringLiteral("Неизвестный язык скрипта: %1").arg(language), 1, 1);
        d->interp.setSource(text);
        if (!d->interp.compile()) {
            const script::CompileError &e = d->interp.compileError();
            return fail(e.message, e.line, e.column);
        }
        // Stored in lower case because hasProcedure lowers its argument too.
        for (const script::ScopeItem &item : d->interp.scopeItems())
            if (item.kind == script::ScopeItem::Routine)
                d->procedures.insert(item.name.toLower());
        // the main statements set the script's global variables
        d->interp.setFormatSettings(d->settings);
        // The main statements run under the generation limits whatever call kind is set.
        d->useLimits(m_limits.generationSteps, m_limits.generationMilliseconds);
        if (!d->interp.execute()) {
            const script::RunError &e = d->interp.runError();
            return fail(e.message, e.line, e.column);
        }
        d->compiled = true;
        m_lastError.reset();
        return ScriptStatus::success();
    } catch (...) {
        d->compiled = false;
        diagnostics.push_back({QStringLiteral("Сбой интерпретатора"), 1, 1});
        return failed(QStringLiteral("Сбой интерпретатора"), 1, 1);
    }
}

bool TemplateScript::compiled() const { return d->compiled; }

bool TemplateScript::hasProcedure(const QString &name) const { return d->procedures.contains(name.toLower()); }

ScriptStatus TemplateScript::call(const QString &procedure, const std::vector<ScriptArgument> &arguments) {
    if (!d->compiled)
        return failed(QStringLiteral("Скрипт шаблона не откомпилирован"), 0, 0);
    try {
        const script::Library &lib = *templateScriptLibrary();
        const script::ClassInfo *cls = lib.findClass(QStringLiteral("TWorksheet"));
        // Owns the wrappers whose raw pointers the script values carry, so it has to outlive the
        // interpreter's call.
        std::vector<std::unique_ptr<ScriptWorksheet>> sheets;
        std::vector<script::Value> args;
        std::vector<Workbook *> bracketed;
        const format::FormatSettings *settings = &d->settings;
        for (const ScriptArgument &a : arguments) {
            // An argument with neither worksheet becomes a script null, which keeps the later
            // arguments in their positions.
            if (!a.templateWorksheet && !a.workbookWorksheet) {
                args.push_back(script::Value::null());
                continue;
            }
            sheets.push_back(std::make_unique<ScriptWorksheet>(a.templateWorksheet, a.workbookWorksheet));
            args.push_back(script::Value::object(cls, sheets.back().get()));
            if (a.workbookWorksheet) {
                Workbook &wb = a.workbookWorksheet->workbook();
                // With several workbook worksheets, the last one's workbook decides the formats.
                settings = &wb.formatSettings();
                // Inside an execution bracket the workbook stays held across calls; otherwise it
                // is bracketed for this call, once even if two arguments share it.
                if (d->executionDepth > 0)
                    d->hold(wb);
                else if (std::find(bracketed.begin(), bracketed.end(), &wb) == bracketed.end())
                    bracketed.push_back(&wb);
            }
        }
        for (Workbook *wb : bracketed)
            wb->beginUpdate();
        // Ends the call's brackets on every way out, a failed call and an exception included.
        struct EndUpdates {
            std::vector<Workbook *> &list;
            ~EndUpdates() {
                for (Workbook *wb : list)
                    wb->endUpdate();
            }
        } end{bracketed};
        d->interp.setFormatSettings(*settings);
        if (m_kind == TemplateCallKind::PasspValues)
            d->useLimits(m_limits.passpValuesSteps, m_limits.passpValuesMilliseconds);
        else
            d->useLimits(m_limits.generationSteps, m_limits.generationMilliseconds);
        const bool ok = d->interp.call(procedure, std::move(args));
        // Puts the host's own formats back, so that a later evaluate does not use the workbook's.
        d->interp.setFormatSettings(d->settings);
        if (!ok) {
            const script::RunError &e = d->interp.runError();
            return failed(e.message, e.line, e.column);
        }
        m_lastError.reset();
        return ScriptStatus::success();
    } catch (...) {
        return failed(QStringLiteral("Сбой интерпретатора"), 0, 0);
    }
}

// A failed evaluation leaves value and the last error as they were. It runs under the generation
// limits even when the call kind is PasspValues.
bool TemplateScript::evaluate(const QString &expression, CellValue &value) {
    if (!d->compiled || expression.trimmed().isEmpty())
        return false;
    try {
        d->useLimits(m_limits.generationSteps, m_limits.generationMilliseconds);
        script::Value result;
        if (!d->interp.evaluate(expression, result))
            return false;
        value = toCellValue(result);
        return true;
    } catch (...) {
        return false; // a value no cell takes: the hook answers
    }
}

ScriptStatus TemplateScript::beginExecution() {
    if (!d->compiled)
        return failed(QStringLiteral("Скрипт шаблона не откомпилирован"), 0, 0);
    ++d->executionDepth;
    return ScriptStatus::success();
}

ScriptStatus TemplateScript::endExecution() {
    if (d->executionDepth == 0)
        return ScriptStatus::failure(QStringLiteral("Выполнение скрипта не начато"));
    if (--d->executionDepth == 0) {
        // The list is emptied before the notifications, so a listener that calls back into the
        // host cannot alter the list being walked.
        std::vector<Workbook *> held;
        held.swap(d->held);
        for (Workbook *wb : held)
            wb->endUpdate();
    }
    return ScriptStatus::success();
}

} // namespace platform::report
