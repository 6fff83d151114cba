// The field list over a journal database, the value forms of the plain types and the date dialog.
#include "DateTimeDlg.h"
#include "DspField.h"
#include "JournalDbFixture.h"
#include "JournalFilters.h"

#include "BuildProfile.h"
#include "ModalWindow.h"
#include "Screenshot.h"

#include "CommonUnits/VTDXML.h"
#include "Platform/Cp1251.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QTableView>
#include <QPlainTextEdit>
#include <QTest>
#include "FieldEditors.h"
#include <QTreeWidget>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <mutex>
#include <sstream>

namespace {

void exec(const std::string &file, const std::vector<std::string> &statements) {
    fb::Attachment db;
    db.attach(file, "SYSDBA", {}, "WIN1251");
    fb::Transaction tr(db);
    for (const std::string &s : statements)
        tr.execute(platform::toCp1251(s));
    tr.commit();
}

std::string access(int level, int width) {
    return "<field><width>" + std::to_string(width) + "</width><access>" + std::to_string(level) + "</access></field>";
}

// Journal 1 "Смена 'А'" with fields out of id order, an unknown type, a linked field; journal 2
// without fields. User ИВАНОВ: 30 edit, 10 view, 20 hidden, 40 empty blob, 50 no row, 60 unknown type.
void addFixture(const std::string &file) {
    exec(file, {
                   "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, 'Смена ''А''', 1)",
                   "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (2, 'Пустой', 2)",
                   "INSERT INTO DIR_FOLDERS (ID, FULL_PATH, NAME, NUMBER) VALUES (7, 'Книга', 'Книга', 1)",
                   "INSERT INTO DIR_FIELDS (ID, FOLDER_ID, NAME, NUMBER, DATA_TYPE) VALUES (8, 7, 'Имя', 1, 37)",
                   "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, WIDTH, AUTO_COMPLETE, "
                   "ID_DIR_FOLDER, ID_DIR_FIELD, ID_REF_DOC_FIELD, NOTNULL) VALUES (30, 1, 'Дата', 1, 12, 80, 1, 7, 8, "
                   "NULL, 1)",
                   "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, WIDTH, AUTO_COMPLETE, "
                   "ID_DIR_FOLDER, ID_DIR_FIELD) VALUES (10, 1, 'Сумма', 2, 10, 60, 0, 7, 8)",
                   "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (20, 1, 'Текст', 3, 37)",
                   "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (40, 1, 'Число', 4, 8)",
                   "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (50, 1, 'Время', 5, 13)",
                   "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (60, 1, 'Чужое', 6, 999)",
                   "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (5, 1, 'Заметка', 7, 38)",
                   "INSERT INTO DOC_LINKED_FIELDS (ID, ID_LINKED_FIELD) VALUES (30, 20)",
                   "INSERT INTO DOC_LINKED_FIELDS (ID, ID_LINKED_FIELD) VALUES (30, 5)",
                   "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (1, 30, 'ИВАНОВ', 2, '" +
                       access(2, 77) + "')",
                   "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (1, 10, 'ИВАНОВ', 2, '" +
                       access(1, 55) + "')",
                   "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (1, 20, 'ИВАНОВ', 2, '" +
                       access(0, 44) + "')",
                   "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (1, 40, 'ИВАНОВ', 2, '')",
                   "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (1, 60, 'ИВАНОВ', 2, '" +
                       access(2, 33) + "')",
                   "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (1, 5, 'ИВАНОВ', 2, '" +
                       access(2, 66) + "')",
                   "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (1, 5, 'ПЕТРОВ', 2, '" +
                       access(2, 11) + "')",
               });
}

std::string describe(const fieldlist_t &l) {
    std::ostringstream o;
    for (const TDspField *f : l.Fields) {
        o << f->Id << ":" << f->Name << ":" << f->DataType << ":w" << f->Width << ":a" << f->Access << ":d"
          << f->DirFolderId << "/" << f->DirFieldId << ":n" << f->NotNull << ":l";
        for (int32_t id : f->LinkedFields)
            o << id << ",";
        o << " ";
    }
    return o.str();
}

TEST(FieldList, LoadsAllFieldsOrForTheUser) {
    jdb_test::JournalProject p;
    addFixture(p.dbFile);
    journaldb::buildProfile().currentUser = [] { return std::string("Иванов"); };
    struct C {
        int32_t journal;
        bool readName, userSettings;
        std::string fields;
        uint8_t kinds;
        std::string name;
    };
    const C cases[] = {
        {1, true, false,
         "30:Дата:12:w80:a0:d7/8:n1:l20,5, 10:Сумма:10:w60:a0:d0/0:n0:l 20:Текст:37:w100:a0:d0/0:n0:l "
         "40:Число:8:w100:a0:d0/0:n0:l 50:Время:13:w100:a0:d0/0:n0:l 5:Заметка:38:w100:a0:d0/0:n0:l ",
         0, "'Смена 'А''"},
        {1, false, true, "30:Дата:12:w77:a2:d7/8:n1:l20,5, 10:Сумма:10:w55:a1:d0/0:n0:l 5:Заметка:38:w66:a2:d0/0:n0:l ",
         fieldlist_t::AccessHidden | fieldlist_t::AccessView | fieldlist_t::AccessEdit, ""},
        {2, true, true, "", 0, "'Пустой'"},
    };
    for (const C &c : cases) {
        SCOPED_TRACE(std::to_string(c.journal) + (c.userSettings ? " user" : " all"));
        fieldlist_t l;
        l.ReadName = c.readName;
        l.UseUserSettings = c.userSettings;
        ASSERT_EQ(l.Load(c.journal), 0) << l.ErrorText;
        EXPECT_EQ(describe(l), c.fields);
        EXPECT_EQ(l.AccessKinds, c.kinds);
        EXPECT_EQ(l.JournalName, c.name);
        EXPECT_EQ(l.JournalId, c.journal);
    }
    // A user with one row only: the other fields count as hidden.
    journaldb::buildProfile().currentUser = [] { return std::string("петров"); };
    fieldlist_t l;
    ASSERT_EQ(l.Load(1), 0);
    EXPECT_EQ(l.Count(), 1u);
    EXPECT_EQ(l.AccessKinds, fieldlist_t::AccessHidden | fieldlist_t::AccessEdit);
    l.Clear();
    EXPECT_EQ(l.Count(), 0u);
}

TEST(FieldList, NotConnectedAndDatabaseErrorAndTheLock) {
    jdb_test::JournalProject p;
    addFixture(p.dbFile);
    std::recursive_mutex lock;
    journaldb::buildProfile().databaseLock = &lock;
    bool heldDuringLoad = false;
    journaldb::buildProfile().currentUser = [&] {
        // Another thread cannot take the lock while the load runs.
        std::thread t([&] {
            heldDuringLoad = !lock.try_lock();
            if (!heldDuringLoad)
                lock.unlock();
        });
        t.join();
        return std::string("ИВАНОВ");
    };
    {
        fieldlist_t l;
        ASSERT_EQ(l.Load(1), 0);
        EXPECT_TRUE(heldDuringLoad);
    }
    auto freeNow = [&] {
        bool free = false;
        std::thread t([&] {
            free = lock.try_lock();
            if (free)
                lock.unlock();
        });
        t.join();
        return free;
    };
    EXPECT_TRUE(freeNow());
    // A database error: the user-settings table is gone.
    p.dm->Disconnect();
    {
        fb::Attachment db;
        db.attach(p.dbFile, "SYSDBA", {}, "WIN1251");
        db.execImmediate("DROP TABLE USER_SETTINGS");
    }
    fieldlist_t l;
    l.ErrorText = "before";
    EXPECT_EQ(l.Load(1), 2);
    EXPECT_EQ(l.ErrorText.rfind("Ошибка при чтении полей журнала из БД:\n", 0), 0u) << l.ErrorText;
    EXPECT_GT(l.ErrorText.size(), std::string("Ошибка при чтении полей журнала из БД:\n").size());
    EXPECT_TRUE(freeNow());
    // Not connected: 1, nothing loaded, the error text kept.
    p.dm->Disconnect();
    p.dm->DBPath = p.project.path("Base/missing.fdb");
    fieldlist_t n;
    n.ErrorText = "kept";
    EXPECT_EQ(n.Load(1), 1);
    EXPECT_EQ(n.ErrorText, "kept");
    EXPECT_EQ(n.Count(), 0u);
    EXPECT_TRUE(freeNow());
    journaldb::buildProfile().databaseLock = nullptr;
}

// Value forms of the plain types: read from a stored element, written into a copy of it.
TEST(ValueForms, PlainTypesRoundTrip) {
    const std::string stored = "<XML_ATTRIBUTES F1=\"42\" F2=\"1.25\" F3=\"15.06.2026\" F4=\"10:30\" F5=\"15.06.26 "
                               "14:30\" F6=\"Насос №2\" F7=\"Смена 1&#13;&#10;Смена 2\" F99=\"чужое\"><X a=\"1\"/>"
                               "</XML_ATTRIBUTES>";
    struct T {
        int32_t type;
        int32_t id;
        std::string listed, extra, saved;
    };
    const T cases[] = {
        {8, 1, "42", "", "42"},
        {10, 2, "1.25", "", "1,25"},
        {12, 3, "15.06.2026", "", "15.06.2026"},
        {13, 4, "10:30", "", "10:30"},
        {35, 5, "15.06.26 14:30", "", "15.06.26 14:30"},
        {37, 6, "Насос №2", "", "Насос №2"},
        {38, 7, "Смена 1\r...", "Смена 1\r\nСмена 2", "Смена 1\r\nСмена 2"},
        {37, 8, "", "", ""}, // absent: written as an empty attribute
    };
    for (const std::string &encoding : {std::string("utf-8"), std::string("windows-1251")}) {
        const std::string bytes = encoding == "utf-8" ? stored : platform::toCp1251(stored);
        TVTDXML nav;
        nav.ParseMS_(QByteArray::fromStdString(bytes));
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(stored.c_str()));
        pugi::xml_node copy = doc.child("XML_ATTRIBUTES");
        for (const T &c : cases) {
            SCOPED_TRACE(encoding + " " + std::to_string(c.type));
            auto f = TDspFieldFactory(c.type);
            f->Id = c.id;
            f->LoadFromNav(0, nav);
            EXPECT_EQ(f->Value, c.listed);
            EXPECT_EQ(f->ExtraText, c.extra);
            f->Clear();
            f->LoadFromNode(copy);
            f->SaveToNode(copy);
            EXPECT_EQ(std::string(copy.attribute(f->AttrName().c_str()).value()), c.saved);
            EXPECT_TRUE(copy.attribute(f->AttrName().c_str()));
        }
        EXPECT_STREQ(copy.attribute("F99").value(), "чужое");
        EXPECT_TRUE(copy.child("X"));
        // One field object given another id reads that field's attribute.
        auto moved = TDspFieldFactory(37);
        moved->Id = 1;
        moved->LoadFromNav(0, nav);
        EXPECT_EQ(moved->Value, "42");
        moved->Id = 6;
        moved->LoadFromNav(0, nav);
        EXPECT_EQ(moved->Value, "Насос №2");
        moved->Id = 8;
        moved->LoadFromNav(0, nav);
        EXPECT_EQ(moved->Value, "");
    }
}

TEST(DateDialog, TypesAndResults) {
    using journalfilters::readDateTime;
    struct C {
        int32_t type;
        const char *start;
        bool ok;
        const char *caption;
        bool calendar, picker;
        int height;
        double result;
    };
    const double d = readDateTime("15.06.2026"), t = readDateTime("14:35");
    const C cases[] = {
        {13, "20.01.2020 14:35", true, "Введите время", false, true, 222 - 153, t},
        {12, "15.06.2026 14:35", true, "Введите дату", true, false, 222 - 21, d},
        {35, "15.06.2026 14:35", true, "Введите дату и время", true, true, 222, d + t},
        {35, "15.06.2026 14:35", false, "Введите дату и время", true, true, 222, d + t},
    };
    for (const C &c : cases) {
        SCOPED_TRACE(c.caption);
        double v = readDateTime(c.start);
        const double before = v;
        testing_support::WhenModal answer([&](QWidget *w) {
            auto *dlg = qobject_cast<TfrmDateTime *>(w);
            ASSERT_TRUE(dlg);
            EXPECT_EQ(dlg->windowTitle().toStdString(), c.caption);
            EXPECT_EQ(dlg->MonthCalendar->isVisible(), c.calendar);
            EXPECT_EQ(dlg->TimePicker->isVisible(), c.picker);
            EXPECT_EQ(dlg->height(), c.height);
            EXPECT_EQ(dlg->TimePicker->time(), QTime(14, 35));
            testing_support::grabToPng(dlg, "JournalCore_TfrmDateTime_" + std::to_string(c.type) + (c.ok ? "" : "_cancel"));
            QTest::mouseClick(c.ok ? dlg->BtnOk : dlg->BtnCncl, Qt::LeftButton);
        });
        const int r = EditDateTime(v, c.type);
        EXPECT_TRUE(answer.ran());
        EXPECT_EQ(r, c.ok ? 1 : 2);
        EXPECT_NEAR(v, c.ok ? c.result : before, 1e-9);
    }
    // The field's editor: a text that does not read starts at now; the chosen day written back.
    journalcore::filterClock() = [] { return readDateTime("01.03.2026 08:05"); };
    TDspDateTimeField f;
    f.Value = "не дата";
    testing_support::WhenModal answer([&](QWidget *w) {
        auto *dlg = qobject_cast<TfrmDateTime *>(w);
        EXPECT_EQ(dlg->MonthCalendar->selectedDate(), QDate(2026, 3, 1));
        auto *days = dlg->MonthCalendar->findChild<QTableView *>();
        ASSERT_TRUE(days);
        QTest::keyClick(days, Qt::Key_Right);
        QTest::mouseClick(dlg->BtnOk, Qt::LeftButton);
    });
    EXPECT_EQ(f.Edit(false), 1);
    EXPECT_EQ(f.Value, "02.03.26 08:05");
    journalcore::filterClock() = [] { return journalfilters::currentMoment(); };
}

} // namespace

namespace {

TEST(FieldList, FillTreeOnlyInTheJournalsProgram) {
    jdb_test::JournalProject p;
    addFixture(p.dbFile);
    QTreeWidget tree;
    new QTreeWidgetItem(&tree, QStringList("старое"));
    fieldlist_t l;
    journalcore::coreProfile().fillTreeOffered = false;
    EXPECT_TRUE(l.FillTree(1, &tree, true));
    EXPECT_EQ(tree.topLevelItemCount(), 1);
    journalcore::coreProfile().fillTreeOffered = true;
    l.UseUserSettings = true;
    ASSERT_FALSE(l.FillTree(1, &tree, true));
    ASSERT_EQ(tree.topLevelItemCount(), 6);
    EXPECT_EQ(tree.topLevelItem(0)->text(0).toStdString(), "Дата");
    EXPECT_EQ(tree.topLevelItem(5)->text(0).toStdString(), "Заметка");
    EXPECT_EQ(tree.topLevelItem(1)->data(0, Qt::UserRole).value<void *>(), static_cast<void *>(l.Fields[1]));
    EXPECT_FALSE(l.UseUserSettings);
    journalcore::coreProfile().fillTreeOffered = false;
}

} // namespace

namespace {

TEST(ValueForms, EditorsOfThePlainTypes) {
    for (int32_t type : {8, 10, 37})
        EXPECT_EQ(TDspFieldFactory(type)->Edit(false), 2) << type;
    TDspMemoField memo;
    memo.Value = "Смена 1";
    testing_support::WhenModal typed([](QWidget *w) {
        auto *d = qobject_cast<journaldialogs::TfrmMemoTxt *>(w);
        ASSERT_TRUE(d);
        d->Memo->moveCursor(QTextCursor::End);
        QTest::keyClick(d->Memo, Qt::Key_Return);
        QTest::keyClicks(d->Memo, "line 2");
        QTest::mouseClick(d->BtnOk, Qt::LeftButton);
    });
    EXPECT_EQ(memo.Edit(false), 1);
    EXPECT_EQ(memo.Value, "Смена 1\r\nline 2\r\n");
    testing_support::WhenModal readOnly([](QWidget *w) {
        auto *d = qobject_cast<journaldialogs::TfrmMemoTxt *>(w);
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->Memo->isReadOnly());
        QTest::mouseClick(d->BtnCancel, Qt::LeftButton);
    });
    EXPECT_NE(memo.Edit(true), 1);
    EXPECT_EQ(memo.Value, "Смена 1\r\nline 2\r\n");
}

} // namespace
