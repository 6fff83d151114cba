#pragma once
// Printing the records of a journal: a print template of the journal loaded from the database,
// the data set DS and the aliases built from the record list, the report generated over the
// host's report pieces, then the preview or the printer.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class JournalsHost;
class TfrmJournals;
namespace platform::report {
class AliasManager;
class DataSet;
class Template;
class Workbook;
} // namespace platform::report

namespace journalsframe {

// What is printed: the columns in column order and the rows in list order.
struct ReportColumn {
    int32_t fieldId = 0;
    int32_t dataType = 0;
    QString caption;
};
struct ReportRow {
    int32_t recordId = 0;
    QStringList cells; // one per column
};
struct ReportSource {
    std::vector<ReportColumn> columns;
    std::vector<ReportRow> rows;
    // The long value of a record's field (memo and reference texts in full), null when none.
    std::function<const QString *(int32_t recordId, int32_t fieldId)> longValue;
};

// The characters a field of DS keeps.
inline constexpr int kJournalFieldSize = 1000;

// A fresh template: VBScript, one worksheet "Лист1".
void ResetTemplate(platform::report::Template &templ);
// kind 1: DOC_PRINT_TEMPLATES, kind 0: DIR_PRINT_TEMPLATES. The template is reset first; a missing
// row or a null blob leaves it fresh. 0, or -1 after the error box (no connection: no box). A blob
// in another format than the report layer's document leaves the fresh template.
int LoadPrintTemplate(int kind, int32_t templateId, platform::report::Template &templ);

// The report engine over the pieces: the template's script runs in the template profile of the
// report layer's script host. False with the reason.
bool GenerateJournalReport(const platform::report::Template &templ, platform::report::Workbook &target,
                           platform::report::DataSet &ds, const platform::report::AliasManager &aliases,
                           QString &error);

// DS and the aliases from the source, the report generated into the host's workbook; afterwards DS,
// the template and the aliases are emptied. 0, or -1 after the error box.
int BuildReportData(JournalsHost &host, const ReportSource &source, int fieldSize = kJournalFieldSize);

// ---- on the journals frame ----
// The frame's columns with every row (allRows) or the selected rows, in list order.
ReportSource ReportSourceOf(TfrmJournals &frame, bool allRows);
// Asks whether only the selected rows go in when some but not all are selected (unless all rows
// are forced), then BuildReportData. 0, or -1 (cancelled or failed).
int ChooseReportRows(TfrmJournals &frame, bool allRows);
// The record editors' print: the template, the selected rows, the preview. -1 when a step failed,
// else the preview's result.
int PrintRecordsWithTemplate(TfrmJournals &frame, int32_t templateId);
// "Предварительный просмотр" and "Печать..." with the chosen template.
void PreviewJournal(TfrmJournals &frame);
void PrintJournal(TfrmJournals &frame);
// The print template choice of the open journal.
void LoadPrintTemplateList(TfrmJournals &frame);
// The id of the chosen template, 0 when none.
int32_t ChosenPrintTemplate(const TfrmJournals &frame);
// CBoxPrintTmpls changed: the journal remembers the chosen template.
void PrintTemplateChosen(TfrmJournals &frame);

} // namespace journalsframe
