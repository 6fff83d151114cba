#pragma once
// Print templates kept in the journal database: TEMPLATE of DOC_PRINT_TEMPLATES (a journal's) and
// DIR_PRINT_TEMPLATES (a reference book's) holds the report layer's template document.
#include <QByteArray>
#include <cstdint>

#include <QString>

namespace platform::report {
class AliasManager;
class DataSet;
class PrintEngine;
class Template;
class Workbook;
} // namespace platform::report

namespace journalsframe {

// Where a template lives: 1 journal templates, 0 reference book templates.
enum class TemplateOwner : int { ReferenceBook = 0, Journal = 1 };

// The template of a template not saved yet: cleared, "VBScript", one worksheet titled "Лист1".
void MakeFreshTemplate(platform::report::Template &templ);

// The stored form of a template.
QByteArray TemplateBlob(const platform::report::Template &templ);

// What a print needs of the window that hosts the printing: the data set DS, the template, the
// alias manager, the output workbook and the print engine.
struct ReportPieces {
    platform::report::DataSet &DS;
    platform::report::Template &templ;
    platform::report::AliasManager &aliases;
    platform::report::Workbook &workbook;
    platform::report::PrintEngine &printEngine;
};

// Forms the template into the output workbook from DS and the aliases; the template's script runs
// in the template script host with its limits. Empty when it worked, else why it failed.
QString GenerateReport(const ReportPieces &pieces);
// After a generation: DS's changes cancelled, the set closed and its fields dropped, the template
// cleared and the aliases removed (the output workbook stays for the preview and the print).
void ClearReportData(const ReportPieces &pieces);

} // namespace journalsframe

// Loads a stored template into templ: kind 1 from DOC_PRINT_TEMPLATES, 0 from DIR_PRINT_TEMPLATES.
// 0 when loaded (a missing row or a null TEMPLATE leave the fresh template); -1 without a
// connection or after the error box (a blob of another format leaves the fresh template too).
int LoadPrintTemplate(int kind, int32_t templateId, platform::report::Template &templ);
