/*
 * Turns a template's stored script into lines for editing and back. A blank script is replaced by
 * one stub procedure per worksheet, and accepting the lines binds each worksheet through the same
 * name function the stubs use, so the two stay in step.
 */
#include "ScriptSkeleton.h"

#include "Platform/Report/Template.h"

namespace platform::report {

QString afterGenerateProcedure(const QString &worksheetName) {
    return worksheetName + QStringLiteral("_Events_AfterGenerate");
}

QString afterSetPasspValuesProcedure(const QString &worksheetName) {
    return worksheetName + QStringLiteral("_AfterSetPasspValues");
}

ScriptSkeleton afterGenerateSkeleton(const Template &templ) {
    ScriptSkeleton s;
    for (int i = 0; i < templ.worksheetCount(); ++i) {
        s.lines << QStringLiteral("sub ") + afterGenerateProcedure(templ.worksheet(i).name()) +
                       QStringLiteral("(ByVal TemplateWorksheet, ByVal WorkbookWorksheet)")
                << QString() << QStringLiteral("end sub");
    }
    s.caretLine = s.lines.isEmpty() ? 0 : 1;
    return s;
}

ScriptSkeleton scriptWindowText(const Template &templ) {
    if (templ.scriptText().trimmed().isEmpty())
        return afterGenerateSkeleton(templ);
    ScriptSkeleton s;
    QString text = templ.scriptText();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.lines = text.split(QLatin1Char('\n'));
    // Text ending in a line break splits into one extra empty line, which is dropped; a lone empty
    // line is kept.
    if (s.lines.size() > 1 && s.lines.back().isEmpty())
        s.lines.removeLast();
    return s;
}

void acceptScriptWindowText(Template &templ, const QStringList &lines) {
    for (int i = 0; i < templ.worksheetCount(); ++i) {
        Worksheet &ws = templ.worksheet(i);
        ws.setAfterGenerate(afterGenerateProcedure(ws.name()));
    }
    templ.setScriptText(lines.join(QLatin1Char('\n')));
}

} // namespace platform::report
