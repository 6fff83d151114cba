#pragma once
// The script a template's script window starts from, and the binding of the worksheets'
// after-generate procedures to it. Procedure names are made from the worksheets' component names,
// which are always identifiers (a title need not be one: "Лист 1").
#include <QString>
#include <QStringList>

namespace platform::report {

class Template;

// "<name>_Events_AfterGenerate", the after-generate procedure of a report builder's worksheet.
QString afterGenerateProcedure(const QString &worksheetName);
// "<name>_AfterSetPasspValues", run by a parameter table after every filling of the worksheet.
QString afterSetPasspValuesProcedure(const QString &worksheetName);

struct ScriptSkeleton {
    QStringList lines;
    int caretLine = 0; // 0-based, first column
};

// Per worksheet in order: "sub " + procedure + "(ByVal TemplateWorksheet, ByVal WorkbookWorksheet)",
// an empty line and "end sub"; the caret on the first empty line.
ScriptSkeleton afterGenerateSkeleton(const Template &templ);
// What the script window shows: the skeleton for an empty script, otherwise the script's lines.
ScriptSkeleton scriptWindowText(const Template &templ);
// On OK: every worksheet's after-generate procedure is bound to its name and the lines become the
// template's script.
void acceptScriptWindowText(Template &templ, const QStringList &lines);

} // namespace platform::report
