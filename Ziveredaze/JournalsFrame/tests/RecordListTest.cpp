// The record list of the journals frame over a journal database made by the creation path: the
// columns a user may see with the user's widths, the rows through GET_DOC_RECORDS and the field
// family, the reference texts, the status texts, and the user's widths and sort written back.
#include "RecordList.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "FormFiles.h"
#include "JournalDbFixture.h"
#include "JournalFilters.h"
#include "Metering.h"
#include "Users.h"

#include "Platform/Cp1251.h"
#include "Screenshot.h"

#include <QHeaderView>
#include <QLabel>
#include <QWidgetAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

namespace {

using jdb_test::rows;

// Runs a list of statements over a connection of its own, apart from the one the data module
// holds. They share one transaction, so a later statement can refer to rows inserted by an earlier
// one, and the commit at the end is reached only when none of them has thrown. The text is
// converted to CP1251 because the attachment is opened with the WIN1251 character set.
void exec(const std::string &file, const std::vector<std::string> &statements) {
    fb::Attachment db;
    db.attach(file, "SYSDBA", {}, "WIN1251");
    fb::Transaction tr(db);
    for (const std::string &s : statements)
        tr.execute(platform::toCp1251(s));
    tr.commit();
}

// Builds the DATA_XML of a field setting. The level comes first in the arguments but last in the
// XML: access(2, 100) gives width 100 and access 2. In these tests level 0 hides the field, 1
// shows it without the right to add files, and 2 gives full access.
std::string access(int level, int width) {
    return "<field><width>" + std::to_string(width) + "</width><access>" + std::to_string(level) + "</access></field>";
}

class RecordListTest : public ::testing::Test {
  protected:
    // Fills the database and commits it before the list is created, then connects the list to the
    // members the tests read. No journal is opened here, so a test can still change the filters or
    // the metering mode first.
    void SetUp() override {
        // The callback reads the member at each call. The settings below are stored under the
        // upper-case name ИВАНОВ while the user is "Иванов", so the tests also depend on the
        // lookup bridging the case.
        journaldb::buildProfile().currentUser = [this] { return user; };
        // One field of journal 1. The extra text is pasted into the INSERT as the values of
        // AUTO_COMPLETE and ID_REF_DOC_FIELD, so it must hold exactly two SQL values.
        struct F {
            int id, type, level, width;
            const char *name, *extra;
        };
        // The id doubles as the field's NUMBER and as the F-number in the record XML. Field 5
        // refers to field 21 of journal 2 through "-1, 21"; field 9 has level 0 and must not
        // appear.
        const F fields[] = {
            {1, 8, 2, 70, "Номер", "0, NULL"},      {2, 37, 2, 120, "Название", "0, NULL"},
            {3, 38, 1, 90, "Заметка", "0, NULL"},   {4, 100, 2, 40, "Знак", "0, NULL"},
            {5, 102, 2, 110, "Подстанция", "-1, 21"}, {6, 103, 2, 50, "Ссылки", "0, NULL"},
            {7, 111, 2, 50, "Файлы", "0, NULL"},    {8, 130, 2, 60, "Цвет", "0, NULL"},
            {9, 37, 0, 50, "Секрет", "0, NULL"},    {10, 12, 2, 80, "Дата", "0, NULL"},
        };
        // Fields the database adds itself (the answering field of a reference) take ids past these.
        exec(p.dbFile, {"ALTER SEQUENCE GEN_DOC_FIELDS_ID RESTART WITH 5000"});
        // Journal 2 comes first because field 5 of journal 1 points at its field 21, and the
        // records of journal 1 name its records 201 and 202.
        std::vector<std::string> s = {
            "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, 'Журнал смены', 1)",
            "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (2, 'Подстанции', 2)",
            "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (21, 2, 'Название', 1, 37)",
            "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (2, 21, 'ИВАНОВ', 2, '" +
                access(2, 100) + "')",
            "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (201, 2, 1, "
            "'<XML_ATTRIBUTES F21=\"ПС Северная\"/>')",
            "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (202, 2, 2, "
            "'<XML_ATTRIBUTES F21=\"ПС Южная\"/>')",
        };
        // Each field takes two rows, the definition and this user's setting. In USER_SETTINGS,
        // DATA_TYPE 2 marks a width and access row; the sort is stored under 5.
        for (const F &f : fields) {
            s.push_back("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, AUTO_COMPLETE, "
                        "ID_REF_DOC_FIELD) VALUES (" +
                        std::to_string(f.id) + ", 1, '" + f.name + "', " + std::to_string(f.id) + ", " +
                        std::to_string(f.type) + ", " + f.extra + ")");
            s.push_back("INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (1, " +
                        std::to_string(f.id) + ", 'ИВАНОВ', 2, '" + access(f.level, f.width) + "')");
        }
        // Each record covers a case: 100 has a multi-line note, a single reference and a colour;
        // 101 has two references and a value for the hidden field 9; 102 has NULL for its XML; 103
        // is cut off inside an attribute; 104 has black as its colour.
        const char *records[][2] = {
            {"100", "<XML_ATTRIBUTES F1=\"10\" F2=\"Насос\" F3=\"строка1&#10;строка2\" F5=\"201\" F10=\"01.03.2026\">"
                    "<F8 Color=\"clRed\" Description=\"Авария\"/></XML_ATTRIBUTES>"},
            {"101", "<XML_ATTRIBUTES F1=\"9\" F2=\"аб\" F5=\"201,202\" F9=\"тайна\"/>"},
            {"102", nullptr},
            {"103", "<XML_ATTRIBUTES F1=\"3\" F2=\"сломан"},
            {"104", "<XML_ATTRIBUTES F2=\"б\"><F8 Color=\"clBlack\" Description=\"Чёрный\"/></XML_ATTRIBUTES>"},
        };
        int n = 0;
        for (const auto &r : records)
            s.push_back(std::string("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (") +
                        r[0] + ", 1, " + std::to_string(++n) + ", " + (r[1] ? "'" + std::string(r[1]) + "'" : "NULL") +
                        ")");
        exec(p.dbFile, s);

        list = std::make_unique<JournalRecordList>(&host);
        RecordListLinks links;
        links.setTitle = [this](const QString &t) { title = t; };
        links.setStatus = [this](int panel, const QString &t) { status[panel] = t; };
        // False tells the list that there is no filter set, and the journal then loads with all
        // its records.
        links.buildFiltersXml = [this](QByteArray &out) {
            out = filters;
            return !filters.isEmpty();
        };
        links.forgetCopiedRecord = [this] { ++forgotten; };
        links.ascueRecordSelected = [this](int32_t id) { ascue.push_back(id); };
        list->SetLinks(links);
    }

    // Opens a journal the way the frame does.
    void open(int journal, const QString &name) {
        // The order matters: closing writes the changed widths and the sort of the journal still
        // set, so it must come before SetJournal names the next one. Records are loaded only when
        // the columns report 0.
        list->CloseJournalColumns();
        list->SetJournal(journal, name);
        if (list->LoadJournalColumns() == 0)
            list->LoadJournalRecords();
    }
    TWidgetFrame &frame() { return *list->WidgetFrame; }
    // Record ids in the order the frame shows them, so a comparison checks the sorting as well as
    // which records were loaded.
    std::vector<int> ids() {
        std::vector<int> out;
        for (const RecordRow *r : frame().Rows())
            out.push_back(r->recordId);
        return out;
    }
    // Finds a column by caption, hidden ones included, and returns -1 when there is none.
    int column(const std::string &caption) {
        for (int c = 0; c < frame().ColumnCount(); ++c)
            if (frame().Model->columns[size_t(c)].caption.toStdString() == caption)
                return c;
        return -1;
    }

    // Members are destroyed in reverse order, so the list goes before the host widget it was
    // given, and both go before the project that holds the database.
    jdb_test::JournalProject p;
    std::string user = "Иванов";
    QWidget host;
    std::unique_ptr<JournalRecordList> list;
    QString title;
    std::map<int, QString> status;
    QByteArray filters;
    int forgotten = 0;
    std::vector<int32_t> ascue;
};

// The checks on the first loading come first, because the later steps rewrite the user's settings
// and reopen the journal.
TEST_F(RecordListTest, ColumnsOfTheUserAndRowsThroughTheFieldFamily) {
    open(1, "Журнал смены");
    TWidgetFrame &f = frame();
    // The hidden empty column, then the nine fields the user may see (not "Секрет").
    ASSERT_EQ(f.ColumnCount(), 10);
    EXPECT_EQ(f.Model->columns[0].caption, "Пустая колонка");
    EXPECT_FALSE(f.ColumnVisible(0));
    EXPECT_EQ(f.ColumnWidth(0), 0);
    EXPECT_EQ(column("Секрет"), -1);
    EXPECT_EQ(f.ColumnWidth(column("Номер")), 70);
    EXPECT_EQ(f.ColumnWidth(column("Название")), 120);
    EXPECT_EQ(f.VTJRecs->header()->sectionSize(column("Название")), 120);
    EXPECT_EQ(f.Model->columns[size_t(column("Номер"))].hint, "Поле: Номер\nТип данных: Целый");
    // External references and files have no visible column; the files panel comes with the files column.
    EXPECT_FALSE(f.ColumnVisible(column("Ссылки")));
    EXPECT_FALSE(f.ColumnVisible(column("Файлы")));
    EXPECT_EQ(list->FilesColumn(), column("Файлы"));
    ASSERT_NE(list->FormFiles, nullptr);
    // The panel has not been shown yet, so isVisible would be false; isVisibleTo asks whether the
    // form would appear once the panel does.
    EXPECT_TRUE(list->FormFiles->isVisibleTo(list->RecordPanel));

    EXPECT_EQ(title, "Журнал 'Журнал смены'");
    EXPECT_EQ(ids(), (std::vector<int>{100, 101, 102, 103, 104}));
    // The NULL record and the one that does not parse are counted too.
    EXPECT_EQ(status[1], "Записей: 5");
    EXPECT_TRUE(status[2].startsWith("Открыто за: ") && status[2].endsWith(" мс")) << status[2].toStdString();
    EXPECT_GE(forgotten, 1);

    const RecordRow &r100 = *f.RowOfRecord(100);
    EXPECT_EQ(r100.text(column("Номер")), "10");
    EXPECT_EQ(r100.text(column("Заметка")), "строка1...");
    // The long values are keyed by record id and field id, not by column: field 3 of record 100.
    // The cell itself keeps the first line and "...".
    EXPECT_EQ(list->LongValues.value(100, 3), "строка1\nстрока2");
    EXPECT_EQ(f.HintOf(r100, column("Заметка")), "строка1\nстрока2");
    EXPECT_EQ(f.HintOf(r100, column("Номер")), " 10 ");
    EXPECT_EQ(r100.text(column("Цвет")), "Авария");
    // Red is in the low byte here, as in the VCL colour clRed, not in the high byte as in a Qt RGB
    // value.
    EXPECT_EQ(r100.colour, 0x0000FF);
    // References show the referenced record's text; several ids the first and " (...)", all in the long value.
    EXPECT_EQ(r100.text(column("Подстанция")), "ПС Северная");
    const RecordRow &r101 = *f.RowOfRecord(101);
    EXPECT_EQ(r101.text(column("Подстанция")), "ПС Северная (...)");
    EXPECT_EQ(list->LongValues.value(101, 5), "ПС Северная\nПС Южная");
    // A null XML gives a row of empty cells; one that does not parse its box with the record id and a row.
    const RecordRow &r102 = *f.RowOfRecord(102);
    ASSERT_EQ(r102.texts.size(), 10);
    for (const QString &t : r102.texts)
        EXPECT_TRUE(t.isEmpty());
    // The one message belongs to record 103; the NULL XML of record 102 raises none.
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_TRUE(p.messages[0].rfind("ParseMS_(XMLAttributes): ", 0) == 0) << p.messages[0];
    EXPECT_NE(p.messages[0].find("\nRecId=103"), std::string::npos) << p.messages[0];
    EXPECT_NE(f.RowOfRecord(103), nullptr);
    // Black is no row colour.
    EXPECT_EQ(f.RowOfRecord(104)->colour, 0);
    EXPECT_EQ(f.CellColour(1, column("Название"), *f.RowOfRecord(104)), -1);
    EXPECT_EQ(f.CellColour(0, column("Название"), r100), 0x0000FF);

    // The look: zebra rows, the record colour, two sort columns, the files panel below.
    f.HeaderClick(column("Название"), Qt::NoModifier);
    // With Ctrl the click adds a secondary sort column and leaves the primary one in place.
    f.HeaderClick(column("Номер"), Qt::ControlModifier);
    list->RecordPanel->resize(760, 330);
    list->RecordPanel->show();
    // Lets the event loop lay out and paint the panel before it is grabbed.
    QTest::qWait(20);
    EXPECT_FALSE(testing_support::grabToPng(list->RecordPanel, "record-list-journal").empty());
    list->RecordPanel->hide();

    // The files panel follows the focused record; adding files needs full access to the files field.
    f.SelectRecord(101);
    EXPECT_EQ(list->FormFiles->RecordId, 101);
    EXPECT_TRUE(list->FormFiles->actAddFiles->isEnabled());
    EXPECT_EQ(ascue.back(), 101);
    f.ClearSelection();
    // Selection and current index are separate in Qt. The files panel follows the focused record,
    // so the current index has to be dropped as well for it to return to -1.
    f.VTJRecs->setCurrentIndex({});
    EXPECT_EQ(list->FormFiles->RecordId, -1);
    // Access is read when the columns load, so the new level shows only after the journal is
    // opened again. Level 1 still lets the panel follow the record but disables adding files.
    exec(p.dbFile, {"UPDATE USER_SETTINGS SET DATA_XML = '" + access(1, 50) + "' WHERE DATA_TYPE = 2 AND FIELD_ID = 7"});
    open(1, "Журнал смены");
    f.SelectRecord(100);
    EXPECT_EQ(list->FormFiles->RecordId, 100);
    EXPECT_FALSE(list->FormFiles->actAddFiles->isEnabled());

    // Selection count and the hidden journal's fields: a journal whose fields are all hidden has only
    // the empty column.
    f.SelectRows({f.RowOfRecord(100), f.RowOfRecord(101)});
    EXPECT_EQ(status[2], "Выделено: 2");
    exec(p.dbFile, {"UPDATE USER_SETTINGS SET DATA_XML = '" + access(0, 50) + "' WHERE DATA_TYPE = 2 AND DOC_ID = 1"});
    open(1, "Журнал смены");
    EXPECT_EQ(f.ColumnCount(), 1);
    EXPECT_EQ(list->AccessMarks() & fieldlist_t::AccessEdit, 0);
}

TEST_F(RecordListTest, FiltersThroughTheRecordTestAndTheUdfError) {
    // Only the record the filter set passes.
    filters = "<FILTERS_XML><FILTER IdDocField=\"21\" DataType=\"37\" FilterType=\"1\"><FILTER_XML Beg=\"юж\"/>"
              "</FILTER></FILTERS_XML>";
    open(2, "Подстанции");
    // "юж" finds "ПС Южная", so the match ignores case and need not be at the start of the text.
    // "ПС Северная" does not contain it.
    EXPECT_EQ(ids(), (std::vector<int>{202}));
    EXPECT_TRUE(p.messages.empty());
    // In journal 1 the record that does not parse makes the test answer -1: the load ends with its
    // box, and the rows read before stay.
    filters = "<FILTERS_XML><FILTER IdDocField=\"2\" DataType=\"37\" FilterType=\"1\"><FILTER_XML Beg=\"б\"/>"
              "</FILTER></FILTERS_XML>";
    open(1, "Журнал смены");
    // Record 100 ("Насос") has no "б", 101 ("аб") passes, 102 has no value and 103 stops the load.
    // Record 104 ("б") would pass but is never reached.
    EXPECT_EQ(ids(), (std::vector<int>{101}));
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0], "Ошибка!: Ошибка при чтении записей журнала из БД:\nОшибка в udf");
    ASSERT_FALSE(p.events.empty());
    EXPECT_EQ(p.events.back(), "Ошибка при чтении записей журнала из БД:\nОшибка в udf");
    EXPECT_EQ(status[1], "Записей: 1");
}

TEST_F(RecordListTest, WidthsAndSortStoredPerUser) {
    open(1, "Журнал смены");
    TWidgetFrame &f = frame();
    const int name = column("Название"), number = column("Номер");
    // Resizing goes through the Qt header, as a user's drag does. It must mark the field of that
    // column and no other, since the mark decides which widths are written.
    f.VTJRecs->header()->resizeSection(number, 133);
    EXPECT_TRUE(f.FieldOfColumn(number)->SettingsChanged);
    EXPECT_FALSE(f.FieldOfColumn(name)->SettingsChanged);
    f.HeaderClick(name, Qt::NoModifier);
    f.HeaderClick(number, Qt::ControlModifier);
    list->CloseJournalColumns();

    // One row means the setting was updated in place; the access level beside the new width must
    // survive the write.
    const auto width = rows(p.dbFile, "SELECT DATA_XML FROM USER_SETTINGS WHERE DATA_TYPE = 2 AND FIELD_ID = 1");
    ASSERT_EQ(width.size(), 1u);
    EXPECT_EQ(journaldb::users::ParseFieldAccess(QByteArray::fromStdString(width[0])).width, 133);
    EXPECT_EQ(journaldb::users::ParseFieldAccess(QByteArray::fromStdString(width[0])).access, 2);
    const auto sort = rows(p.dbFile, "SELECT DOC_ID, FIELD_ID, NAME, DATA_XML FROM USER_SETTINGS WHERE DATA_TYPE = 5");
    ASSERT_EQ(sort.size(), 1u);
    // Journal 1, primary field 2, user, then the XML. A direct of 1 is ascending for both columns,
    // as the checks after reopening show.
    EXPECT_EQ(sort[0], "1|2|ИВАНОВ|<sort><direct>1</direct><secondary><field>1</field><direct>1</direct></secondary></sort>");

    // Reopened: the same sort, the secondary column with its image.
    open(1, "Журнал смены");
    EXPECT_EQ(f.SortColumn(), name);
    EXPECT_FALSE(f.SortDescending());
    EXPECT_EQ(f.SecondaryColumn(), number);
    EXPECT_FALSE(f.SecondaryDescending());
    EXPECT_EQ(f.Model->columns[size_t(number)].image, 2);
    // Records 102 and 103 have empty cells in both sort columns and keep their loading order.
    // "Насос" comes after "б" although its capital has a lower character code, so the comparison
    // is not by plain code.
    EXPECT_EQ(ids(), (std::vector<int>{102, 103, 101, 104, 100})); // "", "", аб, б, Насос
    EXPECT_EQ(f.VTJRecs->header()->sectionSize(number), 133);

    // The stored primary field hidden from the user: the list is unsorted and closing deletes the row.
    exec(p.dbFile, {"UPDATE USER_SETTINGS SET DATA_XML = '" + access(0, 50) + "' WHERE DATA_TYPE = 2 AND FIELD_ID = 2"});
    open(1, "Журнал смены");
    EXPECT_EQ(f.SortColumn(), -1);
    EXPECT_EQ(ids(), (std::vector<int>{100, 101, 102, 103, 104}));
    list->CloseJournalColumns();
    EXPECT_TRUE(rows(p.dbFile, "SELECT NAME FROM USER_SETTINGS WHERE DATA_TYPE = 5").empty());

    // A failed write keeps the changed marks for the next save.
    open(1, "Журнал смены");
    f.VTJRecs->header()->resizeSection(number, 144);
    // Each opening of journal 1 reports record 103 again; clearing leaves just the message of the
    // failed save to be counted.
    p.messages.clear();
    {
        fb::Attachment db;
        db.attach(p.dbFile, "SYSDBA", {}, "WIN1251");
        db.execImmediate("CREATE EXCEPTION TEST_FAIL 'no writes'");
        // The trigger covers insert and update, so the save fails whichever statement it uses. The
        // exception has to exist before the trigger that names it.
        db.execImmediate("CREATE TRIGGER TEST_FAIL_WRITE FOR USER_SETTINGS BEFORE INSERT OR UPDATE AS "
                         "BEGIN EXCEPTION TEST_FAIL; END");
    }
    // The data module's attachment learns the new trigger on its next connection.
    DM->Disconnect();
    // Saving is called directly instead of through CloseJournalColumns, so the field's mark can
    // still be read afterwards.
    list->SaveColumnSettings();
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0].rfind("Ошибка!: Ошибка при записи настроек пользователя:\n", 0), 0u) << p.messages[0];
    EXPECT_TRUE(f.FieldOfColumn(number)->SettingsChanged);
}

TEST_F(RecordListTest, ConsumptionReadAfterTheRatiosOfTheRecord) {
    // The readings column stands before the ratio; the consumption still uses the ratio.
    exec(p.dbFile, {"INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (3, 'Точки учёта', 3)",
                    "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (31, 3, 'Показания', 1, 150)",
                    "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (32, 3, 'КТ', 2, 151)",
                    "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (33, 3, 'Показания 2', 3, 152)",
                    "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (3, 31, 'ИВАНОВ', 2, '" +
                        access(2, 90) + "')",
                    "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (3, 32, 'ИВАНОВ', 2, '" +
                        access(2, 40) + "')",
                    "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (3, 33, 'ИВАНОВ', 2, '" +
                        access(2, 40) + "')",
                    "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (300, 3, 1, "
                    "'<XML_ATTRIBUTES F32=\"10\"/>')",
                    "INSERT INTO INDICATORS (ID, ID_DOC_RECORD, IND_DATE, TARIF, IND_VALUE) VALUES (1, 300, '2026-03-01', 1, 100)",
                    "INSERT INTO INDICATORS (ID, ID_DOC_RECORD, IND_DATE, TARIF, IND_VALUE) VALUES (2, 300, '2026-03-02', 1, 150)"});
    // The mode is a global shared by all tests. The destructor resets it even when an ASSERT
    // leaves the test early.
    struct Restore {
        ~Restore() { journalcore::IndProcessMode = 0; }
    } restore;
    // The mode and the dates must be set before the journal is opened, since the columns' hints,
    // visibility and values depend on them.
    journalcore::IndProcessMode = 3;
    journalcore::IndDate1 = journalfilters::readDateTime("01.03.2026");
    journalcore::IndDate2 = journalfilters::readDateTime("02.03.2026");
    open(3, "Точки учёта");
    TWidgetFrame &f = frame();
    ASSERT_EQ(f.ColumnCount(), 4);
    EXPECT_EQ(f.Model->columns[1].hint, "Потребление с 01.03.2026 по 02.03.2026");
    EXPECT_TRUE(f.ColumnVisible(1));
    EXPECT_FALSE(f.ColumnVisible(3)); // the second readings only in mode 4
    const RecordRow &r = *f.RowOfRecord(300);
    EXPECT_EQ(r.text(2), "10");
    // The readings 100 and 150 differ by 50, and the ratio of 10 in field 32 makes that 500. Had
    // the ratio been read too late, the text would not start this way. The rest of the number's
    // format is left open.
    EXPECT_TRUE(r.text(1).startsWith("500")) << r.text(1).toStdString();

    journalcore::IndProcessMode = 4;
    open(3, "Точки учёта");
    EXPECT_EQ(f.Model->columns[1].hint, "Показания за 01.03.2026");
    EXPECT_EQ(f.Model->columns[3].hint, "Показания за 02.03.2026");
    EXPECT_TRUE(f.ColumnVisible(3));
    journalcore::IndProcessMode = 0;
    open(3, "Точки учёта");
    EXPECT_FALSE(f.ColumnVisible(1));
}

TEST_F(RecordListTest, UndoSortIsTheHeaderMenusFirstItem) {
    open(1, "Журнал смены");
    TWidgetFrame &f = frame();
    const int name = column("Название");
    f.HeaderClick(name, Qt::NoModifier);
    // Cleared by hand so that the mark checked at the end can come only from undoing the sort.
    f.FieldOfColumn(name)->SettingsChanged = false;
    QMenu *menu = f.HeaderMenu();
    // The menu has as many items as the frame has columns, ten here, with the undo item taking the
    // first place.
    ASSERT_EQ(menu->actions().size(), f.ColumnCount());
    EXPECT_EQ(menu->actions()[0], list->MPUndoSort);
    menu->popup(QPoint(10, 10));
    QTest::qWait(20);
    QLabel *item = menu->findChild<QLabel *>();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "  Отменить сортировку");
    EXPECT_TRUE(item->font().bold());
    EXPECT_EQ(item->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_FALSE(testing_support::grabToPng(menu, "record-list-header-menu").empty());
    // The click goes to the label inside the menu, not to the menu itself, so the label has to
    // pass it on: the menu closes, the sort is dropped and the former primary field is marked for
    // saving.
    QTest::mouseClick(item, Qt::LeftButton);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(f.SortColumn(), -1);
    EXPECT_TRUE(f.FieldOfColumn(name)->SettingsChanged);
    // Without a sort the rows return to their loading order.
    EXPECT_EQ(ids(), (std::vector<int>{100, 101, 102, 103, 104}));
}

} // namespace
