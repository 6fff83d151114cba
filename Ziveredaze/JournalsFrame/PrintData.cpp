/*
 * Turns the rows of a journal into a report that is previewed or printed. The template is read
 * from the database into the host's template object, ReportSourceOf copies columns and rows out of
 * the frame, and BuildReportData feeds them through the host's data set and aliases to the host's
 * report engine, which fills the workbook. The order matters: the template must be loaded before
 * each build, because BuildReportData clears it when it ends. The int steps up to that point
 * return 0 to go on and -1 to stop.
 */
#include "PrintData.h"

#include "JournalsFrame.h"
#include "JournalsHost.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "Metering.h"
#include "RecordListView.h"
#include "RecordRows.h"

#include "Platform/Report/AliasManager.h"
#include "Platform/Report/DataSet.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/Engine.h"
#include "Platform/Report/PrintEngine.h"
#include "Platform/Report/Template.h"
#include "Platform/Report/TemplateScript.h"
#include "Platform/Report/Workbook.h"

#include <QComboBox>

namespace journalsframe {

namespace {
// Column data types for which BuildReportData asks longValue for a full text to use instead of the
// cell's.
constexpr int32_t kMemoType = 38;
constexpr int32_t kReferenceType = 102;
} // namespace

// Leaves a usable empty template, with one active sheet and its script language set.
// LoadPrintTemplate starts from it and returns to it after a failed read, so no half-read content
// remains.
void ResetTemplate(platform::report::Template &templ) {
    templ.clear();
    templ.setScriptLanguage(QStringLiteral("VBScript"));
    templ.addWorksheet().setTitle(QStringLiteral("Лист1"));
    templ.setActiveWorksheet(0);
}

// Returns 0 also when the id has no row or its TEMPLATE is NULL; the caller then goes on with the
// empty template. -1 means no connection, a database error or content that cannot be read.
int LoadPrintTemplate(int kind, int32_t templateId, platform::report::Template &templ) {
    ResetTemplate(templ);
    if (!DM || !DM->CheckConnected(false))
        return -1;
    journaldb::BusyCursor busy;
    // Kind 1 reads the journal templates; any other value reads the reference-book ones.
    const char *sql = kind == 1 ? "SELECT TEMPLATE FROM DOC_PRINT_TEMPLATES WHERE ID = ?;"
                                : "SELECT TEMPLATE FROM DIR_PRINT_TEMPLATES WHERE ID = ?;";
    std::string blob;
    // Kept apart from the blob's size, so a stored value of zero length still goes to
    // loadDocument, while NULL counts as no template.
    bool present = false;
    try {
        TDM::Work w = DM->IBTr();
        const auto rows = w.query(sql, {int64_t(templateId)});
        if (!rows.empty() && !fb::isNull(rows[0][0])) {
            blob = journaldb::bytesOf(rows[0][0]);
            present = true;
        }
        w.commit();
    } catch (const std::exception &e) {
        journaldb::showError(std::string("Ошибка при чтении шаблона печатной формы из БД:\n") + e.what(), true);
        return -1;
    }
    if (!present)
        return 0;
    QString why;
    if (!platform::report::loadDocument(QByteArray(blob.data(), qsizetype(blob.size())), templ, &why)) {
        // A template in another format, or damaged: the fresh template stays.
        ResetTemplate(templ);
        journaldb::showError("Ошибка при чтении шаблона печатной формы из БД:\nНеподдерживаемый формат шаблона", true);
        return -1;
    }
    return 0;
}

// The request holds only pointers, to the caller's objects and to the local script, and all of
// them live until generate returns. error is written only on failure, with a general text when the
// engine gives no message.
bool GenerateJournalReport(const platform::report::Template &templ, platform::report::Workbook &target,
                           platform::report::DataSet &ds, const platform::report::AliasManager &aliases,
                           QString &error) {
    platform::report::TemplateScript script;
    script.setCallKind(platform::report::TemplateCallKind::Generation);
    platform::report::GenerateRequest request;
    request.templ = &templ;
    request.target = &target;
    request.dataSets = {&ds};
    request.aliases = &aliases;
    request.script = &script;
    const platform::report::GenerateResult r = platform::report::generate(request);
    if (!r.ok())
        error = r.message.isEmpty() ? QStringLiteral("отчёт не сформирован") : r.message;
    return r.ok();
}

// Needs the host's data set, aliases, template and workbook, and returns -1 without a message if
// one is null. The data set, aliases and template are emptied afterwards whether or not the report
// succeeded; the result is in the workbook.
int BuildReportData(JournalsHost &host, const ReportSource &source, int fieldSize) {
    platform::report::DataSet *ds = host.ReportDataSet();
    platform::report::AliasManager *aliases = host.ReportAliases();
    platform::report::Template *templ = host.ReportTemplate();
    if (!ds || !aliases || !templ || !host.ReportWorkbook())
        return -1;
    journaldb::BusyCursor busy;
    QString error;
    bool ok = false;
    try {
        // A data set left open by earlier use is closed before its fields are replaced.
        if (ds->active())
            ds->close();
        ds->clearFields();
        aliases->clear();
        AddReportDateAliases(*aliases);
        for (const ReportColumn &c : source.columns) {
            // Field names come from the id and the alias from the heading: field 17 becomes F17,
            // and its caption is bound to the data set's name followed by ".F17". A template can
            // thus refer to a column by its caption.
            const QString name = QStringLiteral("F") + QString::number(c.fieldId);
            ds->addField(name, platform::report::FieldType::String, fieldSize);
            aliases->addDataField(c.caption, ds->name() + QLatin1Char('.') + name);
        }
        ds->createDataSet();
        for (const ReportRow &row : source.rows) {
            ds->append();
            for (size_t i = 0; i < source.columns.size(); ++i) {
                const ReportColumn &c = source.columns[i];
                // A row with fewer cells than there are columns is filled up with empty strings:
                // with 3 cells under 5 columns, fields 3 and 4 are empty.
                QString text = int(i) < row.cells.size() ? row.cells[int(i)] : QString();
                // The cell's text stays when no long value is found for this record and field.
                if ((c.dataType == kMemoType || c.dataType == kReferenceType) && source.longValue)
                    if (const QString *full = source.longValue(row.recordId, c.fieldId))
                        text = *full;
                // Fields were added in the order of source.columns after a clear, so the column
                // index is also the field index.
                ds->setValue(int(i), platform::report::CellValue::string(text));
            }
            ds->post();
        }
        // Appending leaves the data set on the last row; it is moved back to the first before the
        // report is generated.
        ds->first();
        templ->setAliasManager(aliases);
        ok = host.GenerateReport(error);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // The rows serve only this one report, so they are dropped.
    if (ds->active()) {
        ds->cancelUpdates();
        ds->close();
    }
    ds->clearFields();
    templ->clear();
    aliases->clear();
    if (!ok) {
        journaldb::showError("Ошибка при генерации отчёта:\n" + error.toStdString(), true);
        return -1;
    }
    return 0;
}

} // namespace journalsframe

// ---- on the journals frame ----

namespace journalsframe {

// Copies the texts, so later changes to the rows do not affect the source. Without a WidgetFrame
// the source is empty, with no longValue function.
ReportSource ReportSourceOf(TfrmJournals &frame, bool allRows) {
    ReportSource source;
    TWidgetFrame *wf = frame.WidgetFrame;
    if (!wf)
        return source;
    const int columns = wf->ColumnCount();
    std::vector<int> used;
    // Column 0 is left out, as are columns without a field. used keeps the view column for each
    // report column: if column 2 of 1 to 3 has no field, used is {1, 3} and the second cell of a
    // row comes from column 3.
    for (int c = 1; c < columns; ++c) {
        TDspField *f = wf->FieldOfColumn(c);
        if (!f)
            continue;
        ReportColumn rc;
        rc.fieldId = f->Id;
        rc.dataType = f->DataType;
        rc.caption = wf->Model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        source.columns.push_back(rc);
        used.push_back(c);
    }
    const std::vector<RecordRow *> rows = allRows ? wf->Rows() : wf->SelectedRows();
    source.rows.reserve(rows.size());
    for (const RecordRow *r : rows) {
        ReportRow row;
        row.recordId = r->recordId;
        for (int c : used)
            row.cells.push_back(r->text(c));
        source.rows.push_back(std::move(row));
    }
    // Long values are not copied: the function looks them up in the frame's list when called, so
    // the source must not outlive the frame.
    const LongValueList *longValues = &frame.LongValues();
    source.longValue = [longValues](int32_t recordId, int32_t fieldId) { return longValues->find(recordId, fieldId); };
    return source;
}

// The question appears only when some rows are selected and others are not. Yes takes the selected
// rows, No takes all, and any other answer returns -1, which callers treat like a failure and
// stop. With allRows set, or with none or all selected, every row is used without asking.
int ChooseReportRows(TfrmJournals &frame, bool allRows) {
    if (!frame.host() || !frame.WidgetFrame)
        return -1;
    bool all = true;
    if (!allRows && frame.WidgetFrame->SelectedCount() > 0 && frame.WidgetFrame->HasUnselectedRow()) {
        const int answer = journaldb::showMessage("Включить в отчёт только выделенные записи журнала?", "Внимание!",
                                                  journaldb::MbQuestionYesNoCancel);
        if (answer == journaldb::IdYes)
            all = false;
        else if (answer != journaldb::IdNo)
            return -1;
    }
    return BuildReportData(*frame.host(), ReportSourceOf(frame, all));
}

// Takes exactly the selected rows and does not ask, unlike ChooseReportRows, where false means
// that the user may be asked. Returns the preview's modal result, or -1 if an earlier step failed.
int PrintRecordsWithTemplate(TfrmJournals &frame, int32_t templateId) {
    JournalsHost *host = frame.host();
    if (!host || !host->ReportTemplate())
        return -1;
    if (LoadPrintTemplate(1, templateId, *host->ReportTemplate()) != 0)
        return -1;
    if (BuildReportData(*host, ReportSourceOf(frame, false)) != 0)
        return -1;
    return host->ShowReportPreview();
}

// 0 stands for no choice: no box, or nothing selected in it.
int32_t ChosenPrintTemplate(const TfrmJournals &frame) {
    if (!frame.CBoxPrintTmpls || frame.CBoxPrintTmpls->currentIndex() < 0)
        return 0;
    return frame.CBoxPrintTmpls->currentData().toInt();
}

void PreviewJournal(TfrmJournals &frame) {
    JournalsHost *host = frame.host();
    if (!host || !host->ReportTemplate())
        return;
    if (LoadPrintTemplate(1, ChosenPrintTemplate(frame), *host->ReportTemplate()) != 0)
        return;
    // Covers Cancel in the question as well, so the preview does not open then.
    if (ChooseReportRows(frame, false) != 0)
        return;
    host->ShowReportPreview();
}

void PrintJournal(TfrmJournals &frame) {
    JournalsHost *host = frame.host();
    // All that printing needs is checked first, so the user is not asked about rows for a host
    // that cannot print.
    if (!host || !host->ReportTemplate() || !host->ReportPrintEngine() || !host->ReportWorkbook())
        return;
    if (LoadPrintTemplate(1, ChosenPrintTemplate(frame), *host->ReportTemplate()) != 0)
        return;
    if (ChooseReportRows(frame, false) != 0)
        return;
    // The dialog works over the finished workbook, so it comes after the build; cancelling it ends
    // without a message.
    if (!host->PrintSetup())
        return;
    QString error;
    if (!host->ReportPrintEngine()->printWorkbook(*host->ReportWorkbook(), &error))
        journaldb::showError("Ошибка при печати отчёта:\n" + error.toStdString(), true);
}

void LoadPrintTemplateList(TfrmJournals &frame) {
    QComboBox *box = frame.CBoxPrintTmpls;
    if (!box)
        return;
    // Filling a combo box changes its current index, the first added item being selected at once.
    // Blocked signals keep slots from taking these passing selections for the user's choice.
    const QSignalBlocker blocker(box);
    box->clear();
    if (!DM || !DM->CheckConnected(false))
        return;
    const int32_t journalId = frame.CurrentJournalId();
    {
        journaldb::BusyCursor busy;
        try {
            TDM::Work w = DM->IBTr();
            for (const fb::Row &r : w.query("SELECT ID, NAME FROM DOC_PRINT_TEMPLATES        WHERE ID_DOC_TYPE = ? "
                                            "ORDER BY NUMBER;",
                                            {int64_t(journalId)}))
                box->addItem(QString::fromStdString(journaldb::textOf(r[1])), int(fb::asInt(r[0])));
            w.commit();
        } catch (const std::exception &e) {
            // A list read only in part is discarded, so the box is either complete or empty.
            box->clear();
            journaldb::showError(std::string("Ошибка при чтении списка печатных форм журнала из БД:\n") + e.what(),
                                 true);
            return;
        }
    }
    if (box->count() == 0)
        return;
    // The first form by NUMBER is the default. The journal's own PrintTemplateId takes over if it
    // is not 0 and is still in the list; an id that is no longer there leaves the first one
    // selected.
    box->setCurrentIndex(0);
    if (const JournalItem *item = frame.CurrentJournal()) {
        const int i = box->findData(int(item->Journal.PrintTemplateId));
        if (item->Journal.PrintTemplateId != 0 && i >= 0)
            box->setCurrentIndex(i);
    }
}

// Stores the choice in the journal's item in memory, where LoadPrintTemplateList finds it at the
// next fill. With nothing chosen it stores 0, which is read there as no preference.
void PrintTemplateChosen(TfrmJournals &frame) {
    if (JournalItem *item = frame.CurrentJournal())
        item->Journal.PrintTemplateId = ChosenPrintTemplate(frame);
}

} // namespace journalsframe
