// Import of text files, the record export and the print data over the report layer, on a real
// journal database: what lands in DOC_RECORDS, what the exported file holds (xmllint), and what a
// print to PDF shows (pdftotext).
#include "Import.h"
#include "JournalsHost.h"
#include "PrintData.h"
#include "RecordExport.h"

#include "JournalDbFixture.h"

#include "DspField.h"
#include "Platform/Cp1251.h"
#include "Platform/Report/AliasManager.h"
#include "Platform/Report/DataSet.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/PrintEngine.h"
#include "Platform/Report/Template.h"
#include "Platform/Report/Workbook.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <map>
#include <pugixml.hpp>

namespace {

using namespace journalsframe;

// The factory picks the class by the type code; Id and DataType are then set here by hand, so
// these fields need no database row. The order of the pairs is the order in which the values of an
// import line are matched to the fields.
std::vector<std::unique_ptr<TDspField>> makeFields(const std::vector<std::pair<int32_t, int32_t>> &idAndType) {
    std::vector<std::unique_ptr<TDspField>> out;
    for (const auto &[id, type] : idAndType) {
        out.push_back(TDspFieldFactory(type));
        out.back()->Id = id;
        out.back()->DataType = type;
    }
    return out;
}

// The pointers are borrowed: the vector that owns the fields must outlive each use of the result.
// The tests call it inside the argument list while the owner is a local or a case's field set.
std::vector<TDspField *> raw(const std::vector<std::unique_ptr<TDspField>> &fields) {
    std::vector<TDspField *> out;
    for (const auto &f : fields)
        out.push_back(f.get());
    return out;
}

// Turns the XML of a record into a map, so that comparisons do not depend on the order of
// attributes or on formatting. Empty text gives an empty map, which is how a line without values
// compares equal to {}. Text that is not empty must parse and have the root XML_ATTRIBUTES; a
// failure is noted but the function still returns.
std::map<std::string, std::string> attributesOf(const std::string &xml) {
    std::map<std::string, std::string> out;
    if (xml.empty())
        return out;
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml.c_str()));
    EXPECT_STREQ(doc.document_element().name(), "XML_ATTRIBUTES");
    for (pugi::xml_attribute a : doc.document_element().attributes())
        out[a.name()] = a.value();
    return out;
}

using Attrs = std::map<std::string, std::string>;

// Column first, then row, both counted from 0. A cell without a range gives a null string, which
// compares as empty text and has size 0, so a missing cell fails a comparison instead of crashing
// the test.
QString cell(const platform::report::Worksheet &ws, int col, int row) {
    const platform::report::Range *r = ws.rangeAt(col, row);
    return r ? r->value.toStringRef() : QString();
}

TEST(Import, LineRules) {
    // The ids become the attribute names, F1 or F5 for example, while the position in the list
    // decides which value of the line a field gets. For "1.2.3" only the first point turns into a
    // comma, and "1,2.3" is no number, so the field stays without a value.
    const auto intString = makeFields({{1, 8}, {2, 37}});
    const auto floats = makeFields({{5, 10}, {6, 130}, {7, 12}});
    struct Case {
        const char *what;
        const std::vector<std::unique_ptr<TDspField>> *fields;
        const char *line;
        Attrs expected;
    } cases[] = {
        {"both values", &intString, "1;abc", {{"F1", "1"}, {"F2", "abc"}}},
        {"not an integer, a value beyond the fields", &intString, "x;y;z", {{"F2", "y"}}},
        {"fewer values than fields", &intString, "7", {{"F1", "7"}}},
        {"empty values are no values", &intString, ";", {}},
        {"a point read as the separator", &floats, "3.5", {{"F5", "3,5"}}},
        {"a comma kept", &floats, "3,5", {{"F5", "3,5"}}},
        {"only the first point", &floats, "1.2.3", {}},
        {"a colour field never gets a value", &floats, "2;clRed;01.02.2024", {{"F5", "2"}, {"F7", "01.02.2024"}}},
        {"a date that does not parse", &floats, ";;31.02.2024", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(attributesOf(ImportLineXml(QString::fromUtf8(c.line), raw(*c.fields))), c.expected) << c.what;
}

TEST(Import, FileEncodings) {
    // The same Cyrillic text is given in both encodings and must come out equal. Bytes that do not
    // form UTF-8 are read as windows-1251, as the last case shows with three single-byte letters.
    // An empty line in the middle is kept as "", but the line end that closes the file adds no
    // further line.
    const std::string cyr = "Насос №1;абв";
    struct Case {
        const char *what;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"windows-1251", QByteArray::fromStdString(platform::toCp1251(cyr + "\r\n\r\nx;y\r\n")),
         {QString::fromStdString(cyr), "", "x;y"}},
        {"UTF-8", QByteArray::fromStdString(cyr + "\nx;y"), {QString::fromStdString(cyr), "x;y"}},
        {"ASCII", "1;abc\r\n", {"1;abc"}},
        {"bytes that are no UTF-8", QByteArray("\xcf\xf0\xe8\n"), {QString::fromUtf8("При")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ImportLines(c.bytes), c.lines) << c.what;
}

// Gives each case its own project with journal 1, which has field 1 of type 8 and field 2 of type
// 37. The cases that import build the same two fields in memory with makeFields, so ids and types
// have to agree in both places.
class JournalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        p = std::make_unique<jdb_test::JournalProject>();
        // The project has to exist before DM is used, and the rows below need the connection, so a
        // failure here ends the set-up.
        ASSERT_TRUE(DM->CheckConnected(false));
        exec("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, 'J', 0)");
        exec("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (1, 1, 'N', 0, 8)");
        exec("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (2, 1, 'S', 1, 37)");
    }
    void TearDown() override { p.reset(); }
    // Works through the data module's own connection. The commit is needed so that the row can be
    // seen by rows, which gets only the path of the database file, and by the transactions of the
    // code under test.
    void exec(const std::string &sql, const fb::Params &params = {}) {
        TDM::Work w = DM->IBTr();
        w.exec(sql, params);
        w.commit();
    }
    std::vector<std::string> rows(const std::string &sql) { return jdb_test::rows(p->dbFile, sql); }
    std::unique_ptr<jdb_test::JournalProject> p;
};

TEST_F(JournalTest, ImportIsOneTransactionPerFile) {
    const auto fields = makeFields({{1, 8}, {2, 37}});
    // Three lines come out of this text: "1;абв", an empty one and "x;y;z". The empty one is not
    // stored, hence the count of 2 below.
    const QStringList lines = ImportLines(QByteArray::fromStdString(platform::toCp1251("1;абв\r\n\r\nx;y;z\r\n")));
    ImportOutcome r = ImportRecordLines(lines, 1, raw(fields), "Петров");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.count, 2);
    const auto stored = rows("SELECT ID_DOC_TYPE, USER_NAME FROM DOC_RECORDS ORDER BY ID");
    EXPECT_EQ(stored, (std::vector<std::string>{"1|Петров", "1|Петров"}));
    {
        // The block ends this unit of work before the next import begins. ORDER BY ID puts the
        // records in the order of the lines: the first has both values, the second only F2,
        // because "x" is no integer and "z" has no field.
        TDM::Work w = DM->IBTr();
        const auto blobs = w.query("SELECT XML_ATTRIBUTES FROM DOC_RECORDS ORDER BY ID");
        ASSERT_EQ(blobs.size(), 2u);
        EXPECT_EQ(attributesOf(journaldb::bytesOf(blobs[0][0])), (Attrs{{"F1", "1"}, {"F2", "абв"}}));
        EXPECT_EQ(attributesOf(journaldb::bytesOf(blobs[1][0])), (Attrs{{"F2", "y"}}));
        w.commit();
    }
    // A line without any value stores a record without values (NULL).
    r = ImportRecordLines({"x"}, 1, raw(fields), "Петров");
    ASSERT_TRUE(r.ok);
    // The two records of the first import hold values, so the only NULL is the one just added. The
    // table now has three records, which the last check of this case relies on.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM DOC_RECORDS WHERE XML_ATTRIBUTES IS NULL"), std::vector<std::string>{"1"});

    // A failing third line leaves nothing of the file.
    exec("CREATE EXCEPTION E_IMPORT 'refused'");
    // Refuses only a record whose values contain "boom". The lines "2;b" and "1;a" are therefore
    // inserted before the failure, and it takes the rollback to remove them again.
    exec("CREATE TRIGGER T_IMPORT FOR DOC_RECORDS BEFORE INSERT AS BEGIN IF (NEW.XML_ATTRIBUTES LIKE '%boom%') THEN "
         "EXCEPTION E_IMPORT; END");
    r = ImportRecordLines({"1;a", "2;b", "3;boom"}, 1, raw(fields), "Петров");
    EXPECT_FALSE(r.ok);
    // The count is 0 although two lines had gone in before the refusal: it tells what was kept.
    EXPECT_EQ(r.count, 0);
    EXPECT_NE(r.error.find("refused"), std::string::npos) << r.error;
    // Two records from the first file and the one without values; the failed file added none.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM DOC_RECORDS"), std::vector<std::string>{"3"});
}

// Puts recorders in the place of the export's dialogs, so that a case runs without a person and
// can check what was asked. A case sets target before it exports; chosen, asked and opened then
// tell how far the export went.
class ExportTest : public JournalTest {
  protected:
    void SetUp() override {
        JournalTest::SetUp();
        // The copy must be taken before the functions are replaced. The dialogs are shared beyond
        // this object and the new functions capture this, so TearDown puts the copy back before
        // the fixture is destroyed.
        saved = recordExportDialogs();
        RecordExportDialogs &d = recordExportDialogs();
        d.chooseFile = [this](QWidget *, const QString &proposed) {
            ++chosen;
            EXPECT_EQ(proposed, "DispRecExport.xml");
            return target;
        };
        // The answer is yes each time, so a successful export is expected to go on to open with
        // the same file.
        d.askOpen = [this](QWidget *, const QString &file) {
            asked.push_back(file);
            return true;
        };
        d.open = [this](const QString &file) { opened.push_back(file); };
    }
    void TearDown() override {
        recordExportDialogs() = saved;
        JournalTest::TearDown();
    }
    RecordExportDialogs saved;
    QString target;
    int chosen = 0;
    QStringList asked, opened;
};

TEST_F(ExportTest, RecordFileIsUtf8WithItsDeclaration) {
    // A record written by a Windows workstation: windows-1251 with its own declaration.
    exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, XML_ATTRIBUTES) VALUES (5, 1, ?)",
         {platform::toCp1251("<?xml version=\"1.0\" encoding=\"windows-1251\"?><XML_ATTRIBUTES F1=\"12\" "
                             "F2=\"Насос &amp; клапан\"/>")});
    exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, XML_ATTRIBUTES) VALUES (6, 1, NULL)");
    testing_support::TempFolder dir;
    target = QString::fromStdString(dir.file("DispRecExport.xml"));

    EXPECT_EQ(SaveRecordToXml(5, nullptr), RecordExportResult::Saved);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The stored declaration names windows-1251, so it has to be replaced and not merely preceded
    // by a new one: the count below finds exactly one. The Cyrillic value is then looked for as
    // UTF-8 bytes, with its &amp; still escaped.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << bytes.toStdString();
    EXPECT_EQ(bytes.count("<?xml"), 1);
    EXPECT_TRUE(bytes.contains("F2=\"Насос &amp; клапан\"")) << bytes.toStdString();
    QProcess lint;
    lint.start("xmllint", {"--noout", target});
    // xmllint must be installed. If it cannot be started, the wait returns false and the case
    // stops here, so a missing tool does not pass as a well-formed file.
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    EXPECT_EQ(asked, QStringList{target});
    EXPECT_EQ(opened, QStringList{target});

    // A record without values opens no dialog; one that is gone says so.
    EXPECT_EQ(SaveRecordToXml(6, nullptr), RecordExportResult::NoValues);
    // Still 1 from the first export: the record without values returned before a file was chosen.
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(SaveRecordToXml(77, nullptr), RecordExportResult::NotFound);
    EXPECT_EQ(p->messages.back(), "Ошибка: Запись не найдена!");

    // A file that cannot be written is an error, never a success.
    target = QString::fromStdString(dir.file("missing/folder/x.xml"));
    // The folders in the path do not exist and the export does not create them. The message is
    // compared only by its beginning, since rfind with position 0 tests for a prefix.
    EXPECT_EQ(SaveRecordToXml(5, nullptr), RecordExportResult::Failed);
    EXPECT_EQ(p->messages.back().rfind("Ошибка!: Ошибка при сохранении записи:\n", 0), 0u) << p->messages.back();
    // Still the one question of the successful export: after a failure nobody is offered to open
    // the file.
    EXPECT_EQ(asked.size(), 1);
}

// A host with the report pieces of the journals program's main window.
class ReportHost : public JournalsHost {
  public:
    // The name has to match the data set name that twoColumnTemplate gives its band, otherwise the
    // band has no rows to repeat over.
    platform::report::DataSet DS{QStringLiteral("DS")};
    platform::report::AliasManager aliases;
    platform::report::Template templ;
    platform::report::Workbook workbook;
    platform::report::PrintEngine engine{QStringLiteral("Оперативный журнал")};
    platform::report::DataSet *ReportDataSet() override { return &DS; }
    platform::report::Template *ReportTemplate() override { return &templ; }
    platform::report::AliasManager *ReportAliases() override { return &aliases; }
    platform::report::Workbook *ReportWorkbook() override { return &workbook; }
    platform::report::PrintEngine *ReportPrintEngine() override { return &engine; }
    bool GenerateReport(QString &error) override {
        return GenerateJournalReport(templ, workbook, DS, aliases, error);
    }
};

// A template of two columns: captions in row 1, the aliases in row 2 under a detail band over DS.
QByteArray twoColumnTemplate() {
    // Cells are addressed by column and row from 0, so the captions are in row 0 and the aliases
    // in row 1, the only row the band covers. The names in the aliases must equal the column
    // captions of the ReportSource. The result is the serialised document, ready for a TEMPLATE
    // column.
    platform::report::Template t;
    ResetTemplate(t);
    platform::report::Worksheet &ws = t.worksheet(0);
    ws.setCellValue(0, 0, platform::report::CellValue::string("Номер"));
    ws.setCellValue(1, 0, platform::report::CellValue::string("Описание"));
    ws.setCellValue(0, 1, platform::report::CellValue::string("[{Номер}]"));
    ws.setCellValue(1, 1, platform::report::CellValue::string("[{Описание}]"));
    ws.setColumnWidth(1, 9000);
    ws.setBandDataSet(t.addBand(0, platform::report::kDetailBandClass, platform::report::BandOrientation::Horizontal, 1, 1),
                      "DS");
    return platform::report::saveDocument(t);
}

TEST_F(JournalTest, TemplatesLoadFreshForeignOrStored) {
    const QByteArray doc = twoColumnTemplate();
    exec("INSERT INTO DOC_PRINT_TEMPLATES (ID, ID_DOC_TYPE, NAME, NUMBER, TEMPLATE) VALUES (1, 1, 'T', 0, ?)",
         {doc.toStdString()});
    exec("INSERT INTO DOC_PRINT_TEMPLATES (ID, ID_DOC_TYPE, NAME, NUMBER, TEMPLATE) VALUES (2, 1, 'Old', 1, ?)",
         {std::string("TPF0\x0bTvgrWorkbook", 16)});
    exec("INSERT INTO DOC_PRINT_TEMPLATES (ID, ID_DOC_TYPE, NAME, NUMBER) VALUES (3, 1, 'Empty', 2)");
    platform::report::Template t;
    EXPECT_EQ(LoadPrintTemplate(1, 1, t), 0);
    EXPECT_EQ(t.worksheet(0).bands().size(), 1u);
    // Template 3 has no content and 99 does not exist; both count as success and give a blank
    // sheet. As t still holds the band of template 1 on the first pass, the check for no bands
    // also shows that a load clears what was there.
    for (int id : {3, 99}) {
        EXPECT_EQ(LoadPrintTemplate(1, id, t), 0) << id;
        ASSERT_EQ(t.worksheetCount(), 1);
        EXPECT_EQ(t.worksheet(0).title(), "Лист1");
        EXPECT_TRUE(t.worksheet(0).bands().empty());
        EXPECT_EQ(t.scriptLanguage(), "VBScript");
    }
    p->messages.clear();
    // Content in a format that cannot be read is an error with a message, yet t is left as a
    // usable blank template, not empty or half loaded.
    EXPECT_EQ(LoadPrintTemplate(1, 2, t), -1);
    EXPECT_EQ(p->messages,
              std::vector<std::string>{
                  "Ошибка!: Ошибка при чтении шаблона печатной формы из БД:\nНеподдерживаемый формат шаблона"});
    ASSERT_EQ(t.worksheetCount(), 1);
    EXPECT_EQ(t.worksheet(0).title(), "Лист1");
    // The reference books' templates come from their own table.
    exec("INSERT INTO DIR_FOLDERS (ID, NAME) VALUES (1, 'D')");
    exec("INSERT INTO DIR_PRINT_TEMPLATES (ID, ID_DIR_FOLDER, NAME, NUMBER, TEMPLATE) VALUES (1, 1, 'T', 0, ?)",
         {doc.toStdString()});
    // With 0 in the place of the journal id, the template is taken from DIR_PRINT_TEMPLATES. The
    // refused load left t without bands, so the band found here comes from this load.
    EXPECT_EQ(LoadPrintTemplate(0, 1, t), 0);
    EXPECT_EQ(t.worksheet(0).bands().size(), 1u);
}

TEST_F(JournalTest, PrintToPdfHoldsTheRowsAndCutsAt1000Characters) {
    const QByteArray doc = twoColumnTemplate();
    exec("INSERT INTO DOC_PRINT_TEMPLATES (ID, ID_DOC_TYPE, NAME, NUMBER, TEMPLATE) VALUES (1, 1, 'T', 0, ?)",
         {doc.toStdString()});
    ReportHost host;
    ASSERT_EQ(LoadPrintTemplate(1, 1, host.templ), 0);
    ReportSource source;
    source.columns = {{1, 8, "Номер"}, {2, 38, "Описание"}};
    // A memo shows its first line in the list; the full text comes from the long values.
    const QString memo = QString("Начало ") + QString(1100, QChar('x')) + " хвост";
    source.rows = {{10, {"101", "короткий"}}, {11, {"102", "Начало..."}}};
    // The callback returns a pointer to the full text, or null where the text of the list is to be
    // used. Only field 2 of record 11 has one; memo is captured by reference and must live until
    // the build is done.
    source.longValue = [&](int32_t record, int32_t field) -> const QString * {
        return record == 11 && field == 2 ? &memo : nullptr;
    };
    ASSERT_EQ(BuildReportData(host, source), 0) << (p->messages.empty() ? "" : p->messages.back());
    // Afterwards DS, the template and the aliases are empty; the workbook stays for printing.
    EXPECT_FALSE(host.DS.active());
    EXPECT_EQ(host.DS.fieldCount(), 0);
    EXPECT_EQ(host.aliases.rootCount(), 0);
    EXPECT_EQ(host.templ.worksheetCount(), 0);
    ASSERT_GE(host.workbook.worksheetCount(), 1);
    const platform::report::Worksheet &out = host.workbook.worksheet(0);
    EXPECT_EQ(cell(out, 0, 1).toStdString(), "101");
    // Row 0 holds the captions, so record 11 is in row 2. The memo has 7 + 1100 + 6 = 1113
    // characters; the first 1000 are "Начало " and 993 times "x", so its last word falls away.
    EXPECT_EQ(cell(out, 1, 2).size(), 1000);

    testing_support::TempFolder dir;
    const QString pdf = QString::fromStdString(dir.file("journal.pdf"));
    host.engine.setOutputFileName(pdf);
    QString error;
    ASSERT_TRUE(host.engine.printWorkbook(host.workbook, &error)) << error.toStdString();
    QProcess text;
    // The final "-" sends the text to standard output, where it is read below. As with xmllint, a
    // tool that is not installed makes the wait fail.
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(shown.contains("Номер")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("101"));
    EXPECT_TRUE(shown.contains("короткий"));
    EXPECT_TRUE(shown.contains("Начало")) << "the memo in full, not its list text";
    // Needed beside the check above: the list text begins with the same word, so only the missing
    // dots prove that the long value was printed.
    EXPECT_FALSE(shown.contains("Начало...")) ;
    EXPECT_FALSE(shown.contains("хвост")) << "cut at 1000 characters";
}

TEST_F(JournalTest, AFailingGenerationIsReported) {
    ReportHost host;
    ResetTemplate(host.templ);
    // The script loops without end, so the case finishes only if the generation gives up on it and
    // returns an error.
    host.templ.setScriptText("Sub Main\n  Do While True\n  Loop\nEnd Sub\nMain\n");
    ReportSource source;
    source.columns = {{1, 8, "Номер"}};
    source.rows = {{10, {"1"}}};
    EXPECT_EQ(BuildReportData(host, source), -1);
    ASSERT_FALSE(p->messages.empty());
    EXPECT_EQ(p->messages.back().rfind("Ошибка!: Ошибка при генерации отчёта:\n", 0), 0u) << p->messages.back();
    // The data set and the aliases are cleared after a failure just as after a success, so the
    // host can be used for the next report.
    EXPECT_FALSE(host.DS.active());
    EXPECT_EQ(host.aliases.rootCount(), 0);
}

} // namespace
