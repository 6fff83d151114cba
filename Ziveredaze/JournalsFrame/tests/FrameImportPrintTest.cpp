// Import and printing through the journals frame on a real journal database: the reload after an
// import with a filter switched on, the print template choice, the question which rows go into
// the report, preview and print through the host.
#include "FrameTestKit.h"

#include "Import.h"
#include "PrintData.h"
#include "RecordListView.h"
#include "RecordRows.h"

#include "Platform/Cp1251.h"
#include "Platform/Report/AliasManager.h"
#include "Platform/Report/DataSet.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/PrintEngine.h"
#include "Platform/Report/Template.h"
#include "Platform/Report/Workbook.h"
#include "Platform/SafeFile.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using namespace frame_test;
using namespace journalsframe;

// A host that owns every object a report needs and answers for the user: the setup is accepted and
// the preview is merely counted. The frame fills these objects through the getters, and
// GenerateReport builds the workbook from them. The preview's result of 2 can be recognised where
// it is handed on to a caller.
class PrintingHost : public TestHost {
  public:
    platform::report::DataSet DS{QStringLiteral("DS")};
    platform::report::AliasManager aliases;
    platform::report::Template templ;
    platform::report::Workbook workbook;
    platform::report::PrintEngine engine{QStringLiteral("Оперативный журнал")};
    int previews = 0, setups = 0;
    bool OffersImport() const override { return true; }
    platform::report::DataSet *ReportDataSet() override { return &DS; }
    platform::report::Template *ReportTemplate() override { return &templ; }
    platform::report::AliasManager *ReportAliases() override { return &aliases; }
    platform::report::Workbook *ReportWorkbook() override { return &workbook; }
    platform::report::PrintEngine *ReportPrintEngine() override { return &engine; }
    bool GenerateReport(QString &error) override { return GenerateJournalReport(templ, workbook, DS, aliases, error); }
    bool PrintSetup() override {
        ++setups;
        return true;
    }
    int ShowReportPreview() override {
        ++previews;
        return 2;
    }
};

// Captions in row 0, the aliases of the two visible fields in row 1 under a detail band over DS.
std::string templateBlob() {
    // Row 1 lies in the detail band and is repeated for each record, while row 0 is printed once.
    // Three records thus fill rows 1 to 3 under the captions.
    platform::report::Template t;
    ResetTemplate(t);
    platform::report::Worksheet &ws = t.worksheet(0);
    ws.setCellValue(0, 0, platform::report::CellValue::string("Номер"));
    ws.setCellValue(1, 0, platform::report::CellValue::string("Текст"));
    ws.setCellValue(0, 1, platform::report::CellValue::string("[{Номер}]"));
    ws.setCellValue(1, 1, platform::report::CellValue::string("[{Текст}]"));
    // The band is bound by name, which must equal the name of the host's data set, "DS", or the
    // rows would have no source.
    ws.setBandDataSet(t.addBand(0, platform::report::kDetailBandClass, platform::report::BandOrientation::Horizontal, 1, 1),
                      "DS");
    const QByteArray doc = platform::report::saveDocument(t);
    return doc.toStdString();
}

class FramePrint : public ::testing::Test {
  protected:
    void SetUp() override {
        exec(p.dbFile, {"INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, 'Смена', 0)"});
        addField(p.dbFile, 1, 11, "Номер", 8, 2);
        addField(p.dbFile, 1, 12, "Текст", 37, 2);
        addField(p.dbFile, 1, 13, "Цвет", 130, 2);
        exec(p.dbFile, {"INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (1, 1, 1, "
                        "'<XML_ATTRIBUTES F11=\"1\" F12=\"один\"/>')",
                        "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (2, 1, 2, "
                        "'<XML_ATTRIBUTES F11=\"2\" F12=\"два\"/>')",
                        "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (3, 1, 3, "
                        "'<XML_ATTRIBUTES F11=\"3\" F12=\"три\"/>')"});
        // The import's first new record gets id 100, clear of the records 1 to 3 inserted by hand,
        // and the expected ids below rely on it.
        exec(p.dbFile, {"ALTER SEQUENCE GEN_DOC_RECORDS_ID RESTART WITH 99"}, true);
        exec(p.dbFile, {"INSERT INTO DOC_PRINT_TEMPLATES (ID, ID_DOC_TYPE, NAME, NUMBER, TEMPLATE) VALUES (7, 1, "
                        "'Смена кратко', 0, NULL)"});
        // Template 8 is inserted through a parameter because its document is a blob that cannot
        // stand in the SQL text. The connection uses WIN1251, so the name is converted first.
        // Template 7 has no document and serves the choice list alone.
        fb::Attachment db;
        db.attach(p.dbFile, "SYSDBA", {}, "WIN1251");
        fb::Transaction tr(db);
        tr.execute("INSERT INTO DOC_PRINT_TEMPLATES (ID, ID_DOC_TYPE, NAME, NUMBER, TEMPLATE) VALUES (8, 1, ?, 1, ?)",
                   {platform::toCp1251("Смена"), templateBlob()});
        // Without the commit the frame's own reading of the database would not see the template.
        tr.commit();
    }
    // The host is set before anything is loaded, as it decides what the frame offers. The tree
    // must be loaded before the last journal can be opened in it.
    void open() {
        frame.setHost(&host);
        frame.LoadJournalTree();
        frame.OpenLastJournal();
        ASSERT_EQ(frame.CurrentJournalId(), 1);
    }
    std::vector<int32_t> listed() {
        std::vector<int32_t> out;
        for (const RecordRow *r : frame.WidgetFrame->Rows())
            out.push_back(r->recordId);
        std::sort(out.begin(), out.end());
        return out;
    }
    // Members are destroyed in reverse order, so the frame goes first, while the host it points to
    // and the project still exist.
    JournalProjectWithUser p;
    PrintingHost host;
    TfrmJournals frame;
};

TEST_F(FramePrint, ImportReloadsAndCountsWhatTheFilterHides) {
    // "Больше 1" on the number, switched on for the user.
    exec(p.dbFile, {"INSERT INTO DOC_FILTERS (ID, ID_DOC_TYPE, ID_DOC_FIELD, NAME, NUMBER, FILTER_TYPE, FILTER_XML) "
                    "VALUES (101, 1, 11, 'Больше 1', 0, 3, '<FILTER_XML Beg=\"1\"/>')",
                    "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (NULL, 11, "
                    "'ИВАНОВ', 3, '<filters><id_101><active>1</active><readonly>0</readonly></id_101></filters>')"});
    open();
    // The filter's lower bound 1 is exclusive: record 1 is hidden before the import starts.
    ASSERT_EQ(listed(), (std::vector<int32_t>{2, 3}));
    testing_support::TempFolder dir;
    const std::string file = dir.file("import.txt");
    // Four lines give three records, as the empty one is skipped. They take the ids 100 to 102 in
    // file order: number 1, number 5, and "x", which is no number, so its record is stored without
    // one. The text is written in the code page the import reads.
    ASSERT_TRUE(platform::replaceFile(file, platform::toCp1251("1;первый\r\n\r\n5;пятый;clRed\r\nx;без номера\r\n")));
    // Messages from opening the journal are dropped, so the list compared below holds those of the
    // import alone.
    p.messages.clear();
    ASSERT_TRUE(ImportJournalFile(frame, QString::fromStdString(file)));
    EXPECT_EQ(p.messages, std::vector<std::string>{"Информация!: В журнал импортировано 3 записей!"});
    // Record 100 (number 1) and 102 (no number) are stored but fail the filter.
    EXPECT_EQ(listed(), (std::vector<int32_t>{2, 3, 101}));
    EXPECT_EQ(rows(p.dbFile, "SELECT ID, USER_NAME FROM DOC_RECORDS WHERE ID >= 100 ORDER BY ID"),
              (std::vector<std::string>{"100|Иванов", "101|Иванов", "102|Иванов"}));
    // The third value of the line with 5, a colour for field 13, is not taken over by the import.
    EXPECT_EQ(rows(p.dbFile, "SELECT COUNT(*) FROM DOC_RECORDS WHERE XML_ATTRIBUTES LIKE '%F13%'"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(rows(p.dbFile, "SELECT COUNT(*) FROM USPDS"), std::vector<std::string>{"0"});
}

TEST_F(FramePrint, TemplateChoiceRowsQuestionPreviewAndPrint) {
    open();
    // The list of the journal's templates; the remembered one chosen, a new choice remembered.
    ASSERT_EQ(frame.CBoxPrintTmpls->count(), 2);
    EXPECT_EQ(frame.CBoxPrintTmpls->itemText(1), "Смена");
    EXPECT_EQ(ChosenPrintTemplate(frame), 7);
    frame.CBoxPrintTmpls->setCurrentIndex(1);
    EXPECT_EQ(frame.CurrentJournal()->Journal.PrintTemplateId, 8);
    // The list is filled again to show that the choice of template 8 was remembered with the
    // journal and does not fall back to the first entry.
    LoadPrintTemplateList(frame);
    EXPECT_EQ(ChosenPrintTemplate(frame), 8);
    EXPECT_TRUE(frame.actPreview->isEnabled());

    // The result is 0 when the report was built and -1 when the question was cancelled. A
    // printedRows of -1 means that no workbook is expected, so its rows are not checked.
    struct Case {
        const char *what;
        std::vector<int32_t> selected;
        int answer; // of the question, when it comes
        bool asked;
        int result;
        int printedRows;
    } cases[] = {
        {"nothing selected: all rows, no question", {}, 6, false, 0, 3},
        {"every row selected: no question", {1, 2, 3}, 6, false, 0, 3},
        {"some rows, Yes: the selected ones", {2}, 6, true, 0, 1},
        {"some rows, No: all of them", {1, 3}, 7, true, 0, 3},
        {"some rows, Cancel: nothing built", {2}, 2, true, -1, -1},
    };
    for (const Case &c : cases) {
        std::vector<RecordRow *> sel;
        for (int32_t id : c.selected)
            sel.push_back(frame.WidgetFrame->RowOfRecord(id));
        frame.WidgetFrame->SelectRows(sel);
        if (sel.empty())
            frame.WidgetFrame->ClearSelection();
        // Template and workbook are set up anew for each case, so the row count belongs to this
        // run and not to the one before.
        ASSERT_EQ(LoadPrintTemplate(1, 8, host.templ), 0);
        host.workbook.clear();
        p.messages.clear();
        p.answer = c.answer;
        EXPECT_EQ(ChooseReportRows(frame, false), c.result) << c.what;
        EXPECT_EQ(p.messages.size(), c.asked ? 1u : 0u) << c.what;
        if (c.asked && !p.messages.empty())
            EXPECT_EQ(p.messages[0], "Внимание!: Включить в отчёт только выделенные записи журнала?");
        if (c.printedRows >= 0) {
            ASSERT_GE(host.workbook.worksheetCount(), 1) << c.what;
            // Rows count from 0 and row 0 holds the captions, so the last row equals the number of
            // records printed: 1 for one selected record, 3 for all.
            EXPECT_EQ(host.workbook.worksheet(0).lastRow(), c.printedRows) << c.what;
        }
        // Forced to all rows the question never comes.
        p.messages.clear();
        ASSERT_EQ(LoadPrintTemplate(1, 8, host.templ), 0);
        // The selection and the answer of the case still stand. In the last case that answer is
        // Cancel, so a result of 0 also proves that it was not used.
        EXPECT_EQ(ChooseReportRows(frame, true), 0);
        EXPECT_TRUE(p.messages.empty());
        EXPECT_EQ(host.workbook.worksheet(0).lastRow(), 3);
    }

    // The preview and the print through the host, one row selected, Yes to the question.
    frame.WidgetFrame->SelectRows({frame.WidgetFrame->RowOfRecord(3)});
    p.answer = 6;
    frame.actPreview->trigger();
    EXPECT_EQ(host.previews, 1);
    testing_support::TempFolder dir;
    const QString pdf = QString::fromStdString(dir.file("print.pdf"));
    // The engine prints into a PDF file, so the printed text can be read back without a printer.
    host.engine.setOutputFileName(pdf);
    frame.actPrint->trigger();
    EXPECT_EQ(host.setups, 1);
    QProcess text;
    // Needs the pdftotext program on the machine; the argument "-" sends the text to standard
    // output, where the test reads it.
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    // The text of the selected record 3 is there and that of record 1 is not, so the answer Yes
    // narrowed the print as well as the preview.
    EXPECT_TRUE(shown.contains("три")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("один")) << shown.toStdString();
    // The record editors' print: the selected rows, then the preview's result.
    EXPECT_EQ(PrintRecordsWithTemplate(frame, 8), 2);
    EXPECT_EQ(host.previews, 2);
}

} // namespace
