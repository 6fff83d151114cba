#pragma once
// Fixture templates of the consumers' shapes, built in code, and a text dump of formed sheets.
#include "Platform/Report/AliasManager.h"
#include "Platform/Report/DataSet.h"
#include "Platform/Report/Engine.h"
#include "Platform/Report/Template.h"

#include <QColor>
#include <QStringList>
#include <memory>

namespace fixtures {

using namespace platform::report;

// An image of one colour in a format Qt writes ("PNG", "ICO", ...).
QByteArray pngBytes(int w, int h, QColor c, const char *format = "PNG");

// Every row of a sheet as "a|b|c" of displayed texts (a merged area's text at its top-left cell).
QStringList dump(const Worksheet &ws);

// The events report: a groups sheet grouped by category, an events sheet grouped by date with a
// Count footer; millisecond formats on the time columns.
struct EventsReport {
    Template templ;
    DataSet groups{"DSGroups"};
    DataSet events{"DSEvents"};
    EventsReport();
    GenerateRequest request(Workbook &target);
};

// The report builder: a value sample band reached through an alias path, a vertical table band,
// common outputs answered by the hook.
struct BuilderReport {
    Template templ;
    AliasManager aliases;
    DataSet sample{"DataParam1_125"};
    DataSet table{"ValueList1"};
    DataSet switches{"SwitchSelection1"};
    BuilderReport();
    GenerateRequest request(Workbook &target);
};

// A journal print: "F"+id fields reached through field aliases by caption, a value alias, an
// auto-height data band with a multi-line memo.
struct JournalPrint {
    Template templ;
    AliasManager aliases;
    DataSet ds{"DS"};
    JournalPrint();
    GenerateRequest request(Workbook &target);
};

} // namespace fixtures
