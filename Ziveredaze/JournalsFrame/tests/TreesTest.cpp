// The journal and filter trees of the journals frame over a real journal database: which journals
// a user sees, the last journal reopened and stored, filter modes read and stored, the filter set,
// reordering by a drop with a failing write, and the frame's keys in Ziveredaze.ini.
#include "FrameTestKit.h"

#include "DocFilterCfg.h"
#include "DspParams.h"
#include "JournalCfg.h"
#include "LookSettings.h"
#include "ModalWindow.h"
#include "Screenshot.h"

#include "Platform/IniFile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

using namespace frame_test;

// Each of the six journals stands for one case of visibility, from a full access level to no
// settings row at all. The tests build their own frames on this database, often several in turn,
// to see what was really stored.
class Trees : public ::testing::Test {
  protected:
    void SetUp() override {
        // 1 "Смена" (fields 11, 12; user levels 2 and 0), 2 "Пустой" (no fields), 3 "Скрытый" (field 31 at level 0),
        // 4 "Чужой" (field 41, no row of the user), 5 "Чтение" (field 51 at level 1), 6 "Последний" (field 61 at 2).
        exec(p.dbFile, {"INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, 'Смена', 0)",
                        "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (2, 'Пустой', 1)",
                        "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (3, 'Скрытый', 2)",
                        "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (4, 'Чужой', 3)",
                        "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (5, 'Чтение', 4)",
                        "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (6, 'Последний', 5)"});
        // The last argument is the user's level for the field. With -1, as for field 41, no
        // settings row is written, which is a different case from a row with level 0.
        addField(p.dbFile, 1, 11, "Номер", 8, 2);
        addField(p.dbFile, 1, 12, "Текст", 37, 0);
        addField(p.dbFile, 3, 31, "Тайна", 37, 0);
        addField(p.dbFile, 4, 41, "Чужое", 37, -1);
        addField(p.dbFile, 5, 51, "Только", 37, 1);
        addField(p.dbFile, 6, 61, "Поле", 37, 2);
    }
    // Takes every top-level item, visible or not. A journal the user may not see must therefore be
    // absent from the tree, not just hidden in it.
    std::vector<std::string> journalNames(TfrmJournals &f) {
        std::vector<std::string> out;
        for (int i = 0; i < f.ElTrJrnls->topLevelItemCount(); ++i)
            out.push_back(f.ElTrJrnls->topLevelItem(i)->text(0).toStdString());
        return out;
    }
    // Filters 101..104 on field 11 of journal 1, in that order.
    void addFilters() {
        // The kinds used are 3 greater, 2 equal, 7 range, 5 less and 1 contains. The last filter,
        // 105, belongs to field 12, so that one journal has two field groups whose activity is
        // stored separately.
        exec(p.dbFile,
             {"INSERT INTO DOC_FILTERS (ID, ID_DOC_TYPE, ID_DOC_FIELD, NAME, NUMBER, FILTER_TYPE, FILTER_XML) VALUES "
              "(101, 1, 11, 'Больше 5', 0, 3, '<FILTER_XML Beg=\"5\"/>')",
              "INSERT INTO DOC_FILTERS (ID, ID_DOC_TYPE, ID_DOC_FIELD, NAME, NUMBER, FILTER_TYPE, FILTER_XML) VALUES "
              "(102, 1, 11, 'Всегда', 1, 2, '<FILTER_XML Beg=\"7\"/>')",
              "INSERT INTO DOC_FILTERS (ID, ID_DOC_TYPE, ID_DOC_FIELD, NAME, NUMBER, FILTER_TYPE, FILTER_XML) VALUES "
              "(103, 1, 11, 'Скрыт выкл', 2, 7, '<FILTER_XML Beg=\"1\" End=\"9\"/>')",
              "INSERT INTO DOC_FILTERS (ID, ID_DOC_TYPE, ID_DOC_FIELD, NAME, NUMBER, FILTER_TYPE, FILTER_XML) VALUES "
              "(104, 1, 11, 'Скрыт вкл', 3, 5, '<FILTER_XML Beg=\"100\"/>')",
              "INSERT INTO DOC_FILTERS (ID, ID_DOC_TYPE, ID_DOC_FIELD, NAME, NUMBER, FILTER_TYPE, FILTER_XML) VALUES "
              "(105, 1, 12, 'Текст', 4, 1, '<FILTER_XML Beg=\"абв\"/>')"});
        // One row holds the modes of all filters of field 11. The readonly values 0 to 3 mean
        // switchable, shown but locked, hidden and off, hidden and on. Id 999 matches no filter
        // and has to vanish at the next save; filter 105 has no entry and so takes the default.
        exec(p.dbFile, {"INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (NULL, 11, "
                        "'ИВАНОВ', 3, '<filters><id_101><active>1</active><readonly>0</readonly></id_101>"
                        "<id_102><active>1</active><readonly>1</readonly></id_102>"
                        "<id_103><active>0</active><readonly>2</readonly></id_103>"
                        "<id_104><active>1</active><readonly>3</readonly></id_104>"
                        "<id_999><active>1</active><readonly>0</readonly></id_999></filters>')"});
    }
    JournalProjectWithUser p;
};

TEST_F(Trees, JournalsListedByTheUsersFieldRows) {
    TfrmJournals f;
    f.LoadJournalTree();
    // No row and fields: hidden; no fields: shown; all rows at level 0: hidden; one at level 1: shown.
    EXPECT_EQ(journalNames(f), (std::vector<std::string>{"Смена", "Пустой", "Чтение", "Последний"}));
    EXPECT_EQ(f.UserName, "ИВАНОВ");

    // A user without any kind 2 row sees exactly the journals without fields.
    p.user = "Гость";
    // The same frame is loaded again after the user has changed, so the name must be read at each
    // load and not just once.
    f.LoadJournalTree();
    EXPECT_EQ(journalNames(f), (std::vector<std::string>{"Пустой"}));
}

TEST_F(Trees, LastJournalReopenedAndStoredInOneTransaction) {
    {
        TfrmJournals f;
        f.LoadJournalTree();
        f.OpenLastJournal(); // no kind 6 row: the first
        EXPECT_EQ(f.CurrentJournalId(), 1);
        // Journal 6 is the last one in the tree, so reopening it later cannot be confused with the
        // fallback to the first.
        f.SelectJournal(f.FindJournalItem(6));
        f.SaveLastJournal();
    }
    EXPECT_EQ(rows(p.dbFile, "SELECT DOC_ID, DATA_XML FROM USER_SETTINGS WHERE DATA_TYPE = 6"),
              (std::vector<std::string>{"6|<jrnl><default>6</default></jrnl>"}));
    {
        TfrmJournals f;
        f.LoadJournalTree();
        f.OpenLastJournal();
        EXPECT_EQ(f.CurrentJournalId(), 6);
        EXPECT_EQ(f.LastJournalId, 6);
        // An insert that fails leaves the stored row as it was, with the error box and its event.
        failInserts(p, 6);
        // The stored row says 6 and the save tries to write 5. If the old row were removed in a
        // transaction of its own, the failed insert would leave no row at all; finding 6 shows
        // that the removal was rolled back too.
        f.SelectJournal(f.FindJournalItem(5));
        f.SaveLastJournal();
        EXPECT_EQ(rows(p.dbFile, "SELECT DOC_ID FROM USER_SETTINGS WHERE DATA_TYPE = 6"),
                  (std::vector<std::string>{"6"}));
        ASSERT_FALSE(p.messages.empty());
        // rfind with position 0 tests the beginning only, since the database's own error text
        // follows the fixed heading.
        EXPECT_EQ(p.messages.back().rfind("Ошибка!: Ошибка при записи настроек:\n", 0), 0u) << p.messages.back();
        ASSERT_FALSE(p.events.empty());
        EXPECT_EQ(p.events.back().rfind("Ошибка при записи настроек:\n", 0), 0u);
    }
    // A stale last journal (gone or hidden) falls back to the first; an empty tree opens nothing.
    allowInserts(p);
    exec(p.dbFile, {"DELETE FROM DOC_TYPES WHERE ID = 6"});
    {
        TfrmJournals f;
        f.LoadJournalTree();
        f.OpenLastJournal();
        EXPECT_EQ(f.CurrentJournalId(), 1);
    }
    p.user = "Никто";
    // Journal 2 is the only one without fields, and such journals are all that a user without
    // settings rows can see. Without it the tree is empty, and the current journal is -1.
    exec(p.dbFile, {"DELETE FROM DOC_TYPES WHERE ID = 2"});
    TfrmJournals f;
    f.LoadJournalTree();
    f.OpenLastJournal();
    EXPECT_EQ(f.CurrentJournalId(), -1);
    EXPECT_EQ(f.PnlJName->text().toStdString(), "Журнал не выбран");
}

TEST_F(Trees, FilterModesAndTheFilterSet) {
    addFilters();
    TfrmJournals f;
    f.LoadJournalTree();
    f.SelectJournal(f.FindJournalItem(1));
    // The list includes hidden filters, so it has five entries although two of them are not shown.
    // The index 0 to 4 corresponds to filters 101 to 105.
    const QList<FilterItem *> items = f.FilterItems();
    ASSERT_EQ(items.size(), 5);
    struct Expect {
        Qt::CheckState state;
        bool enabled, hidden;
    };
    // A locked filter that is on appears half checked and disabled. The hidden ones keep a plain
    // check state, which tells on from off. Filter 105, without a stored mode, is off, visible and
    // free to switch.
    const Expect expect[] = {{Qt::Checked, true, false},
                             {Qt::PartiallyChecked, false, false},
                             {Qt::Unchecked, false, true},
                             {Qt::Checked, false, true},
                             {Qt::Unchecked, true, false}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i]->checkState(0), expect[i].state);
        EXPECT_EQ(bool(items[i]->flags() & Qt::ItemIsEnabled), expect[i].enabled);
        EXPECT_EQ(items[i]->isHidden(), expect[i].hidden);
    }
    EXPECT_EQ(items[0]->toolTip(0).toStdString(), "Больше 5\nПоле 'Номер' больше '5'");
    EXPECT_EQ(items[2]->toolTip(0).toStdString(), "Скрыт выкл\nПоле 'Номер' в диапазоне\nс '1' по '9'");

    // The set holds the switched-on filters in tree order (grey and hidden-on ones included).
    QByteArray xml;
    // Returns true when at least one filter is on. The result is the same kind of set that the
    // record test in the database reads.
    ASSERT_TRUE(f.BuildFiltersXml(xml));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.constData()));
    std::vector<std::string> got;
    for (pugi::xml_node n : doc.child("FILTERS_XML").children("FILTER"))
        got.push_back(std::string(n.attribute("IdDocField").value()) + "/" + n.attribute("DataType").value() + "/" +
                      n.attribute("FilterType").value() + "/" + n.child("FILTER_XML").attribute("Beg").value());
    // Each entry is field id, data type, filter kind and begin value. Filters 101, 102 and 104 are
    // on; 103 and 105 are off and must not appear.
    EXPECT_EQ(got, (std::vector<std::string>{"11/8/3/5", "11/8/2/7", "11/8/5/100"}));

    // Space switches an enabled filter and is consumed on a grey one; the activity is then stored
    // for the changed field group only, dropping the id that no longer exists.
    f.ElTrFilters->setFocus();
    // Filter 102 is locked by its mode, so the key must leave it half checked. Next the same key
    // is tried on 101, which may be switched.
    f.ElTrFilters->setCurrentItem(items[1]);
    QTest::keyClick(f.ElTrFilters, Qt::Key_Space);
    EXPECT_EQ(items[1]->checkState(0), Qt::PartiallyChecked);
    f.ElTrFilters->setCurrentItem(items[0]);
    QTest::keyClick(f.ElTrFilters, Qt::Key_Space);
    EXPECT_EQ(items[0]->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(items[0]->Changed);
    f.SaveFilterActivity();
    // The whole group of field 11 is written again, with only id_101 changed to 0. Field 12 gets
    // no row because none of its filters was touched.
    EXPECT_EQ(rows(p.dbFile, "SELECT FIELD_ID, DATA_XML FROM USER_SETTINGS WHERE DATA_TYPE = 3"),
              (std::vector<std::string>{"11|<filters><id_101><active>0</active><readonly>0</readonly></id_101>"
                                        "<id_102><active>1</active><readonly>1</readonly></id_102>"
                                        "<id_103><active>0</active><readonly>2</readonly></id_103>"
                                        "<id_104><active>1</active><readonly>3</readonly></id_104></filters>"}));
    EXPECT_FALSE(items[0]->Changed);

    // No switched-on filter: no set.
    for (FilterItem *item : items) {
        // Blocking the signals keeps the frame from reacting to each change, so the loop sets up a
        // state only. It also unchecks the locked and hidden filters, which the user could not do.
        const QSignalBlocker block(f.ElTrFilters);
        item->setCheckState(0, Qt::Unchecked);
    }
    // False with an empty buffer stands for "no filtering"; the records are then read with a NULL
    // set.
    EXPECT_FALSE(f.BuildFiltersXml(xml));
    EXPECT_TRUE(xml.isEmpty());
}

TEST_F(Trees, FailedActivitySaveKeepsTheOldRowAndTheMarks) {
    addFilters();
    TfrmJournals f;
    f.LoadJournalTree();
    f.SelectJournal(f.FindJournalItem(1));
    // Index 4 is filter 105 on field 12, which has no stored row yet. A failed insert must thus
    // leave the number of rows unchanged.
    FilterItem *item = f.FilterItems()[4];
    item->setCheckState(0, Qt::Checked); // a click on the box
    EXPECT_TRUE(item->Changed);
    failInserts(p, 3);
    f.SaveFilterActivity();
    // The administrator's modes of field 11 stay; no row for field 12 was written; no box.
    EXPECT_EQ(rows(p.dbFile, "SELECT FIELD_ID FROM USER_SETTINGS WHERE DATA_TYPE = 3"),
              (std::vector<std::string>{"11"}));
    // The mark stays because nothing was stored. It is what makes the second save below try again;
    // clearing it too early would lose the user's switch.
    EXPECT_TRUE(item->Changed);
    // This save reports its failure as an event only, whereas a failed save of the last journal
    // also shows a message box.
    EXPECT_TRUE(p.messages.empty());
    ASSERT_EQ(p.events.size(), 1u);
    EXPECT_EQ(p.events[0].rfind("Ошибка при записи активности фильтров в БД:\n", 0), 0u);
    // The next save repeats it once the database takes it.
    allowInserts(p);
    f.SaveFilterActivity();
    EXPECT_EQ(rows(p.dbFile, "SELECT FIELD_ID FROM USER_SETTINGS WHERE DATA_TYPE = 3 ORDER BY FIELD_ID"),
              (std::vector<std::string>{"11", "12"}));
    EXPECT_FALSE(item->Changed);
}

TEST_F(Trees, SelectionDialogStoresNoActivity) {
    addFilters();
    TfrmJournals f;
    // Set before the journal is opened and the filter switched: with the flag off a switch leaves
    // no Changed mark, so there is nothing to store.
    f.SaveFilterActivityFlag = false;
    f.LoadJournalTree();
    f.SelectJournal(f.FindJournalItem(1));
    f.FilterItems()[4]->setCheckState(0, Qt::Checked);
    EXPECT_FALSE(f.FilterItems()[4]->Changed);
    f.SaveFrameSettings();
    // The count is limited to field 12 because addFilters has already stored a row for field 11.
    EXPECT_EQ(rows(p.dbFile, "SELECT COUNT(*) FROM USER_SETTINGS WHERE DATA_TYPE = 3 AND FIELD_ID = 12"),
              (std::vector<std::string>{"0"}));
}

TEST_F(Trees, DropReordersAndAFailedWriteRereads) {
    // Seven journals without fields, NUMBER 0..6.
    exec(p.dbFile, {"DELETE FROM DOC_TYPES"});
    for (int i = 0; i < 7; ++i)
        exec(p.dbFile, {"INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (" + std::to_string(10 + i) + ", 'Ж" +
                            std::to_string(i) + "', " + std::to_string(i) + ")"});
    TestHost host;
    TfrmJournals f;
    f.setHost(&host);
    f.LoadJournalTree();
    // The journal at position 5 has id 15. It is made current so that the later checks show the
    // selection following the journal and not the position.
    f.SelectJournal(static_cast<JournalItem *>(f.ElTrJrnls->topLevelItem(5)));
    EXPECT_FALSE(f.ElTrJrnlsDragOver(5, 2)); // work mode
    host.setup = true;
    // The change to setup mode reaches the frame through this call. Until then, as just checked, a
    // drop is refused in work mode.
    f.UpdateFrameActions();
    EXPECT_FALSE(f.ElTrJrnlsDragOver(5, 5)); // onto itself
    EXPECT_TRUE(f.ElTrJrnlsDragOver(5, 2));
    // The arguments are the source and target positions. The moved journal takes place 2, and
    // those at 2, 3 and 4 move down by one.
    f.ElTrJrnlsDragDrop(5, 2);
    EXPECT_EQ(journalNames(f), (std::vector<std::string>{"Ж0", "Ж1", "Ж5", "Ж2", "Ж3", "Ж4", "Ж6"}));
    // NUMBER has to match the new positions 0 to 6 without gaps, since this is the order the tree
    // is loaded in.
    EXPECT_EQ(rows(p.dbFile, "SELECT NAME, NUMBER FROM DOC_TYPES ORDER BY NUMBER, ID"),
              (std::vector<std::string>{"Ж0|0", "Ж1|1", "Ж5|2", "Ж2|3", "Ж3|4", "Ж4|5", "Ж6|6"}));
    EXPECT_EQ(f.CurrentJournalId(), 15);

    // A journal deleted by another dispatcher meanwhile: the write fails, the tree is read again.
    exec(p.dbFile, {"DELETE FROM DOC_TYPES WHERE ID = 13"});
    // Id 13 is "Ж3", which the tree still shows at position 4. Dropping position 2 there renumbers
    // a journal that no longer exists, so the write fails. The tree then shows the stored order
    // without "Ж3", and the attempted move is gone.
    f.ElTrJrnlsDragDrop(2, 4);
    ASSERT_FALSE(p.messages.empty());
    EXPECT_EQ(p.messages.back().rfind("Ошибка!: Ошибка при записи новой последовательности журналов в БД:\n", 0), 0u)
        << p.messages.back();
    EXPECT_EQ(journalNames(f), (std::vector<std::string>{"Ж0", "Ж1", "Ж5", "Ж2", "Ж4", "Ж6"}));
    EXPECT_EQ(f.CurrentJournalId(), 15);
}

TEST_F(Trees, FiltersReorderedByADrop) {
    addFilters();
    TestHost host;
    host.setup = true;
    TfrmJournals f;
    f.setHost(&host);
    f.LoadJournalTree();
    f.SelectJournal(f.FindJournalItem(1));
    // Reads the items anew at each call, because a drop changes their order and a failed one
    // rebuilds the tree.
    auto order = [&] {
        std::vector<int32_t> ids;
        for (const FilterItem *i : f.FilterItems())
            ids.push_back(i->FilterId);
        return ids;
    };
    EXPECT_FALSE(f.ElTrFiltersDragOver(4, 4));
    // The last filter moves to the front, so all the others move down by one and the stored
    // numbers change with them.
    f.ElTrFiltersDragDrop(4, 0);
    EXPECT_EQ(order(), (std::vector<int32_t>{105, 101, 102, 103, 104}));
    EXPECT_EQ(rows(p.dbFile, "SELECT ID FROM DOC_FILTERS ORDER BY NUMBER"),
              (std::vector<std::string>{"105", "101", "102", "103", "104"}));
    // A filter deleted meanwhile: the error box, then the tree as stored, the user's switch kept.
    f.FilterItems()[0]->setCheckState(0, Qt::Checked);
    exec(p.dbFile, {"DELETE FROM DOC_FILTERS WHERE ID = 102"});
    // Filter 105 goes from position 0 to 3 while 102 is missing in the database, so the write
    // fails and the order stays as stored. Filter 105 has no mode in the fixture, so simply
    // reading it again would show it off; the check state must be carried over.
    f.ElTrFiltersDragDrop(0, 3);
    ASSERT_FALSE(p.messages.empty());
    EXPECT_EQ(p.messages.back().rfind("Ошибка!: Ошибка при записи новой последовательности фильтров в БД:\n", 0), 0u);
    EXPECT_EQ(order(), (std::vector<int32_t>{105, 101, 103, 104}));
    EXPECT_EQ(f.FilterItems()[0]->checkState(0), Qt::Checked);
}

TEST_F(Trees, ReadingsAnalysisButtonOnlyForAJournalWithReadings) {
    // Data type 150 marks a readings field. Journal 6 gets one and journal 1 has none, and the
    // button depends on the fields of the open journal.
    addField(p.dbFile, 6, 62, "Показания", 150, 2);
    TfrmJournals f;
    // Before any journal is open the button must already be hidden.
    EXPECT_FALSE(f.actIndicators->isVisible());
    f.LoadJournalTree();
    f.SelectJournal(f.FindJournalItem(6));
    EXPECT_TRUE(f.actIndicators->isVisible());
    f.SelectJournal(f.FindJournalItem(1));
    EXPECT_FALSE(f.actIndicators->isVisible());
}

TEST_F(Trees, ActionHintsInTheFirstStatusPanel) {
    TfrmJournals f;
    f.show();
    // Asks the action directly to show its text, which stands in for moving the mouse over the
    // toolbar.
    f.actAddJRec->showStatusText(f.TlBarJRecs);
    EXPECT_EQ(f.StatusPanels[0]->text().toStdString(), "Добавить запись в журнал");
    f.actPrintTempls->showStatusText(f.TlBarJRecs);
    EXPECT_EQ(f.StatusPanels[0]->text().toStdString(), "Настройка печатных форм журнала");
    // The tooltip is a shorter text than the one in the status panel, so the two have to be set
    // separately.
    EXPECT_EQ(f.actPrintTempls->toolTip().toStdString(), "Печатные формы");
}

TEST_F(Trees, LookSettingsOnTheTreesAndTheRecordList) {
    // The settings are global to the process. The copy is put back at the end, or the fonts would
    // carry over into other tests.
    journaldb::TSettings saved = journaldb::settings();
    // Skin 0 belongs to the record list and skin 1 to both trees. The sizes 14 and 12 differ, so
    // mixing them up would show.
    journaldb::settings().skins[0].font.size = 14;
    journaldb::settings().skins[1].font.size = 12;
    journaldb::settings().skins[1].font.style = journaldb::fsBold;
    TfrmJournals f;
    f.ApplyLookSettings();
    EXPECT_EQ(f.ElTrJrnls->font(), journaldialogs::qfontOf(journaldb::settings().skins[1].font));
    EXPECT_EQ(f.ElTrFilters->font(), journaldialogs::qfontOf(journaldb::settings().skins[1].font));
    EXPECT_EQ(f.WidgetFrame->VTJRecs->font(), journaldialogs::qfontOf(journaldb::settings().skins[0].font));
    journaldb::settings() = saved;
}

TEST_F(Trees, IniKeysPerJournal) {
    TfrmJournals f;
    f.LoadJournalTree();
    // The values are set on the tree items, which is where the frame takes them from when it
    // writes the file.
    f.FindJournalItem(1)->Journal.PrintTemplateId = 7;
    f.FindJournalItem(1)->Journal.SortField = 11;
    f.FindJournalItem(1)->Journal.SortMode = 2;
    f.WriteJournalIniSettings();
    platform::IniFile ini(p.project.path("Ziveredaze/Ziveredaze.ini"));
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readInteger("PrintTemlates", "1", -1), 7);
    EXPECT_FALSE(ini.hasKey("PrintTemlates", "2")); // 0 is not written
    EXPECT_EQ(ini.readInteger("DocSortFields", "1", -1), 11);
    EXPECT_EQ(ini.readInteger("DocSortModes", "1", -1), 2);
    // Journal 2 was never sorted, yet its mode 0 is written, while a print template of 0 is left
    // out. Reading with -1 as the default tells a stored 0 from a missing key.
    EXPECT_EQ(ini.readInteger("DocSortModes", "2", -1), 0);
    EXPECT_TRUE(ini.hasKey("DspDataBase", "DataBase")); // the rest of the file stays

    // A second frame has items of its own, so the values can come only from the file. The tree
    // must be loaded before the settings are read, because they are placed on its items.
    TfrmJournals g;
    g.LoadJournalTree();
    g.ReadJournalIniSettings();
    EXPECT_EQ(g.FindJournalItem(1)->Journal.PrintTemplateId, 7);
    EXPECT_EQ(g.FindJournalItem(1)->Journal.SortField, 11);
    EXPECT_EQ(g.FindJournalItem(1)->Journal.SortMode, 2);
}

TEST_F(Trees, SwitchingAFilterReloadsTheRecords) {
    addFilters();
    // Removes the stored modes, so every filter starts off and the first count covers all records.
    exec(p.dbFile, {"DELETE FROM USER_SETTINGS WHERE DATA_TYPE = 3"});
    std::vector<std::string> s;
    // Field 11 takes the values 1 to 8. "Больше 5" then leaves 6, 7 and 8, which are the three
    // rows expected after the switch.
    for (int i = 1; i <= 8; ++i)
        s.push_back("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (" + std::to_string(i) +
                    ", 1, " + std::to_string(i) + ", '<XML_ATTRIBUTES F11=\"" + std::to_string(i) + "\"/>')");
    exec(p.dbFile, s);
    TfrmJournals f;
    f.LoadJournalTree();
    f.SelectJournal(f.FindJournalItem(1));
    EXPECT_EQ(f.WidgetFrame->RowCount(), 8); // no filter on: the set is NULL
    QByteArray xml;
    EXPECT_FALSE(f.BuildFiltersXml(xml));
    // A click on "Больше 5": the records are read again through the record test.
    FilterItem *item = f.FilterItems()[0];
    const QRect box = f.ElTrFilters->visualItemRect(item);
    f.show();
    QTest::mouseClick(f.ElTrFilters->viewport(), Qt::LeftButton, {}, QPoint(box.left() + 10, box.center().y()));
    // Setting the state directly changes the item just as a click on the box does, so the checks
    // below hold whether or not the click hit it.
    if (item->checkState(0) != Qt::Checked) // the box's place depends on the style
        item->setCheckState(0, Qt::Checked);
    EXPECT_EQ(f.WidgetFrame->RowCount(), 3);
    EXPECT_TRUE(item->Changed);
    // Deleting a switched-off filter does not reload; deleting the switched-on one does.
    TestHost host;
    host.setup = true;
    f.setHost(&host);
    // Answers the question about deleting with Yes, for both deletions below.
    p.answer = 6;
    f.ElTrFilters->setCurrentItem(f.FilterItems()[4]);
    // The rows are cleared by hand to make a reload visible. After filter 105, which is off, is
    // deleted the list stays at 0; after filter 101, which is on, it is read again and returns to
    // all 8 records.
    f.WidgetFrame->ClearRows();
    f.actDelFilter->trigger();
    EXPECT_EQ(f.WidgetFrame->RowCount(), 0);
    f.ElTrFilters->setCurrentItem(f.FilterItems()[0]);
    f.actDelFilter->trigger();
    EXPECT_EQ(f.WidgetFrame->RowCount(), 8);
    EXPECT_EQ(rows(p.dbFile, "SELECT ID FROM DOC_FILTERS ORDER BY ID"),
              (std::vector<std::string>{"102", "103", "104"}));
    EXPECT_EQ(host.events, (std::vector<std::string>{"1: Удалён фильтр 'Текст' для журнала 'Смена'",
                                                     "1: Удалён фильтр 'Больше 5' для журнала 'Смена'"}));
}

TEST_F(Trees, FiltersAddedAndEditedThroughTheDialog) {
    TestHost host;
    host.setup = true;
    TfrmJournals f;
    f.setHost(&host);
    f.LoadJournalTree();
    f.SelectJournal(f.FindJournalItem(1));
    ASSERT_TRUE(f.actAddFilter->isEnabled());
    {
        testing_support::WhenModal w([&](QWidget *d) {
            auto *dlg = static_cast<TfrmDocFilterCfg *>(d);
            dlg->EdFilterName->setText(QStringLiteral("Номер > 3"));
            // Field "Номер" is the first in the box, as the tooltip checked below confirms.
            dlg->CBoxFields->setCurrentIndex(0);
            // Looks the kind up by its stored number, so the test depends neither on its position
            // in the box nor on its wording.
            for (int i = 0; i < dlg->CBoxTypeFilter->count(); ++i)
                if (dlg->CBoxTypeFilter->itemData(i).toInt() == 3)
                    dlg->CBoxTypeFilter->setCurrentIndex(i);
            dlg->EdBeg->setText("3");
            dlg->BtnOk->click();
        });
        f.actAddFilter->trigger();
        ASSERT_TRUE(w.ran());
    }
    ASSERT_EQ(f.FilterItems().size(), 1);
    FilterItem *item = f.FilterItems()[0];
    EXPECT_EQ(item->text(0).toStdString(), "Номер > 3");
    EXPECT_EQ(item->toolTip(0).toStdString(), "Номер > 3\nПоле 'Номер' больше '3'");
    // A new filter starts off, so adding one does not change which records are shown.
    EXPECT_EQ(item->checkState(0), Qt::Unchecked);
    // The edit action works on the current item. The new filter must be selected, or the second
    // half of the test would have nothing to edit.
    EXPECT_EQ(f.ElTrFilters->currentItem(), item);
    EXPECT_EQ(rows(p.dbFile, "SELECT ID_DOC_TYPE, ID_DOC_FIELD, FILTER_TYPE FROM DOC_FILTERS"),
              (std::vector<std::string>{"1|11|3"}));
    {
        testing_support::WhenModal w([&](QWidget *d) {
            auto *dlg = static_cast<TfrmDocFilterCfg *>(d);
            dlg->EdFilterName->setText(QStringLiteral("Номер > 4"));
            dlg->EdBeg->setText("4");
            dlg->BtnOk->click();
        });
        f.actEditFilter->trigger();
        ASSERT_TRUE(w.ran());
    }
    // The pointer from before the edit is still used: an edit updates the item in place and does
    // not rebuild the tree.
    EXPECT_EQ(item->text(0).toStdString(), "Номер > 4");
    EXPECT_EQ(item->toolTip(0).toStdString(), "Номер > 4\nПоле 'Номер' больше '4'");
    // The event for the edit names the filter as it was before, "Номер > 3", not by its new name.
    EXPECT_EQ(host.events,
              (std::vector<std::string>{"1: Добавлен фильтр 'Номер > 3' для журнала 'Смена'",
                                        "1: Изменены настройки фильтра 'Номер > 3' для журнала 'Смена'"}));
}

TEST_F(Trees, JournalDeletedAfterTheQuestion) {
    TestHost host;
    host.setup = true;
    TfrmJournals f;
    f.setHost(&host);
    f.LoadJournalTree();
    f.SelectJournal(f.FindJournalItem(5));
    f.UpdateFrameActions();
    p.answer = 7; // No
    f.actDelJournal->trigger();
    EXPECT_NE(f.FindJournalItem(5), nullptr);
    // Column settings and a sort touched before: nothing of the deleted journal is written on the way out.
    ASSERT_EQ(f.Fields().Count(), 1u);
    // Normally these changes would be stored when the journal is left. Here its rows are gone by
    // then, so writing them would fail or bring back settings of a deleted journal.
    f.Fields().Fields[0]->SettingsChanged = true;
    f.WidgetFrame->SetSortColumn(1, true);
    p.answer = 6;
    f.actDelJournal->trigger();
    // The two messages are the two questions, one answered No and one Yes. A third message or any
    // event would mean that a write failed on the way out.
    EXPECT_EQ(p.messages.size(), 2u) << p.messages.back();
    EXPECT_TRUE(p.events.empty());
    EXPECT_EQ(f.FindJournalItem(5), nullptr);
    EXPECT_NE(f.CurrentJournalId(), 5);
    EXPECT_EQ(rows(p.dbFile, "SELECT COUNT(*) FROM DOC_TYPES WHERE ID = 5"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(p.messages[1], "Подтвердите удаление: Удалить журнал 'Чтение'?");
    EXPECT_EQ(host.events, (std::vector<std::string>{"1: Удалён журнал 'Чтение'"}));
}

TEST_F(Trees, JournalsAddedAndEditedThroughTheDialog) {
    // The fixture inserts journals with fixed ids and does not move the sequence. Starting at 100
    // keeps the new journal from getting an id that is already taken.
    exec(p.dbFile, {"ALTER SEQUENCE GEN_DOC_TYPES_ID RESTART WITH 100"}, true);
    TestHost host;
    host.setup = true;
    TfrmJournals f;
    f.setHost(&host);
    f.LoadJournalTree();
    f.SelectJournal(f.FindJournalItem(1));
    f.UpdateFrameActions();
    {
        testing_support::WhenModal w([&](QWidget *d) {
            auto *dlg = static_cast<TfrmJournalCfg *>(d);
            dlg->EdName->setText(QStringLiteral("Новый"));
            dlg->BtnOk->click();
            // A dialog still open after OK means that saving failed. It is reported with the last
            // message and then closed, because the trigger below would otherwise never return.
            if (dlg->isVisible()) {
                ADD_FAILURE() << "not saved: " << (p.messages.empty() ? "" : p.messages.back());
                dlg->reject();
            }
        });
        f.actAddJournal->trigger();
        ASSERT_TRUE(w.ran());
    }
    // After the selected journal, selected and open.
    EXPECT_EQ(journalNames(f), (std::vector<std::string>{"Смена", "Новый", "Пустой", "Чтение", "Последний"}));
    EXPECT_EQ(f.CurrentJournalName().toStdString(), "Новый");
    EXPECT_EQ(f.PnlJName->text().toStdString(), "Журнал 'Новый'");
    const int32_t id = f.CurrentJournalId();
    // The selected journal has number 0, so the new one gets 1 and those after it move down.
    EXPECT_EQ(rows(p.dbFile, "SELECT NUMBER FROM DOC_TYPES WHERE ID = " + std::to_string(id)),
              (std::vector<std::string>{"1"}));
    {
        testing_support::WhenModal w([&](QWidget *d) {
            auto *dlg = static_cast<TfrmJournalCfg *>(d);
            dlg->EdName->setText(QStringLiteral("Переименован"));
            dlg->BtnOk->click();
        });
        f.actEditJournal->trigger();
        ASSERT_TRUE(w.ran());
    }
    EXPECT_EQ(f.CurrentJournalName().toStdString(), "Переименован");
    EXPECT_EQ(f.PnlJName->text().toStdString(), "Журнал 'Переименован'");
    // As with filters, the event for the edit gives the journal's former name.
    EXPECT_EQ(host.events, (std::vector<std::string>{"1: Добавлен журнал 'Новый'",
                                                     "1: Изменены настройки журнала 'Новый'"}));
    // Deleted by another dispatcher while its dialog is open: the tree is read again.
    {
        testing_support::WhenModal w([&](QWidget *d) {
            auto *dlg = static_cast<TfrmJournalCfg *>(d);
            // The journal is deleted inside the callback, with the dialog already open. The frame
            // has therefore found its journal, and only the write on OK can discover that it is
            // gone.
            exec(p.dbFile, {"DELETE FROM DOC_TYPES WHERE ID = " + std::to_string(id)});
            dlg->EdName->setText(QStringLiteral("Пропал"));
            dlg->BtnOk->click();
            // Whether the dialog closes by itself after the failed save is left open; either way
            // it must not stay on screen.
            if (dlg->isVisible())
                dlg->reject();
        });
        f.actEditJournal->trigger();
        ASSERT_TRUE(w.ran());
    }
    EXPECT_EQ(journalNames(f), (std::vector<std::string>{"Смена", "Пустой", "Чтение", "Последний"}));
    // The failed edit must not be reported as a change, so only the two earlier events are there.
    EXPECT_EQ(host.events.size(), 2u);
}

TEST_F(Trees, ScreenshotOfTheFourFilterModes) {
    addFilters();
    // The value 7 passes all the filters that are on: it is above 5, equal to 7 and below 100. The
    // picture therefore shows a record beside the filter tree.
    exec(p.dbFile, {"INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (1, 1, 1, "
                    "'<XML_ATTRIBUTES F11=\"7\"/>')"});
    TestHost host;
    host.setup = true;
    TfrmJournals f;
    f.setHost(&host);
    f.LoadJournalTree();
    f.SelectJournal(f.FindJournalItem(1));
    f.resize(900, 450);
    f.show();
    // Lets the pending layout and paint events run, so that the picture is taken of the finished
    // window.
    QApplication::processEvents();
    EXPECT_FALSE(testing_support::grabToPng(&f, "JournalsFrame_filters").empty());
}

} // namespace
