// The record access exports as the analysis program binds them (by name, from the program folder):
// the field lists of a record, the record chooser, and a record opened in its journal's form,
// stored after "ОК" only for a user holding "EditJournalRecords".
#include "ApiFixture.h"
#include "DutyDbAccessUnit.h"

#include "JournalDbFixture.h"
#include "ModalWindow.h"
#include "Screenshot.h"
#include "TestEnv.h"

#include "Platform/Cp1251.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using duty_test::DutyProject;
using testing_support::WhenModal;

namespace {

struct TextList {
    std::vector<std::string> items; // UTF-8
    TAscueTextList list{this, [](void *c) { static_cast<TextList *>(c)->items.clear(); },
                        [](void *c, const char *t) { static_cast<TextList *>(c)->items.push_back(platform::fromCp1251(t)); }};
};

// Journal 13 "Ссылки" holds only an external-reference field (record 4001); journal 14 "Обходы":
// 141 Текст (37), 142 Заметка (38), 143 Знак (100); record 4101 with values, 4102 without.
void addJournals(const DutyProject &p) {
    jdb_test::exec(p.dbFile,
                   {"INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (13, 'Ссылки', 4)",
                    "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (14, 'Обходы', 5)",
                    "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (131, 13, 'Ссылки', 1, 103)",
                    "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (141, 14, 'Знак', 1, 100)",
                    "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (142, 14, 'Текст', 2, 37)",
                    "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (143, 14, 'Заметка', 3, 38)",
                    "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE) VALUES (4001, 13)",
                    "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE) VALUES (4102, 14)",
                    "INSERT INTO USPDS (ID_DOC_RECORD, POLL_PRIORITY, POLL_STATE) VALUES (1002, 5, 0)"});
    // Field access as the fixture gives it: ADMIN and Operator edit, Guest views.
    std::vector<std::string> access;
    for (const auto &[journal, field] : {std::pair{13, 131}, std::pair{14, 141}, std::pair{14, 142}, std::pair{14, 143}})
        for (const auto &[user, level] : {std::pair{"ADMIN", 2}, std::pair{"OPERATOR", 2}, std::pair{"GUEST", 1}})
            access.push_back("INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (" +
                             std::to_string(journal) + ", " + std::to_string(field) + ", '" + user +
                             "', 2, '<field><width>100</width><access>" + std::to_string(level) +
                             "</access></field>')");
    jdb_test::exec(p.dbFile, access);
    jdb_test::exec(p.dbFile, {"INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, XML_ATTRIBUTES) VALUES (4101, 14, ?)"},
                   {platform::toCp1251("<XML_ATTRIBUTES F142=\"обход\" F143=\"первая&#10;вторая\"><F141 "
                                       "Description=\"Зелёный\" Icon=\"00\"/></XML_ATTRIBUTES>")});
}

// INITIALIZEDUTYASCUE on the project, with the two journals above.
struct Started {
    explicit Started(const std::string &user) : p(user) {
        addJournals(p);
        TASCUEAddonInit api{};
        EXPECT_EQ(duty_test::startPackage(p, api), 0);
    }
    DutyProject p;
    std::vector<std::string> record(int id) const {
        return p.rows("SELECT USER_NAME, XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID = " + std::to_string(id));
    }
};

QPushButton *button(QWidget *w, const char *name) { return w->findChild<QPushButton *>(name); }

void typeValue(QWidget *form, const QString &field, const QString &text) {
    auto *t = form->findChild<QTableWidget *>("ValLstEditor");
    ASSERT_NE(t, nullptr);
    int row = -1;
    for (int r = 0; r < t->rowCount(); ++r)
        if (t->item(r, 0) && t->item(r, 0)->text() == field)
            row = r;
    ASSERT_GE(row, 0) << field.toStdString();
    t->setCurrentCell(row, 1); // the value list opens the cell's editor
    QLineEdit *ed = nullptr;
    for (QLineEdit *e : t->findChildren<QLineEdit *>())
        if (e->isVisible())
            ed = e;
    ASSERT_NE(ed, nullptr);
    ed->selectAll();
    QTest::keyClick(ed, Qt::Key_Delete);
    // Key by key, as a person types (also letters outside ASCII).
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(ed, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(ed, &release);
    }
}

} // namespace

// The names and value texts of a record (external references left out; a memo's whole text, an
// icon's description, references as their display texts); a record without values names every
// field; a failure empties the lists. Before any start nothing is connected and no form opens.
TEST(DutyDbAccessRecordApi, GetRecordInfoLists) {
    ASSERT_EQ(duty_test::bindPackage(), 0);
    {
        TextList n, v;
        EXPECT_EQ(DutyDbAccess::GETRECORDINFO(2001, &n.list, &v.list), -1);
        WhenModal w([](QWidget *d) { d->close(); });
        EXPECT_EQ(DutyDbAccess::SHOWRECORDINFO(2001, 0), -1);
        EXPECT_FALSE(w.ran()); // no form without a database
    }
    Started s("ADMIN");
    struct Case {
        int32_t record, result;
        std::vector<std::string> names, values;
    } cases[] = {
        {2001, 0, {"Имя", "Контроллер", "ТУ", "КТТ", "КТН", "Номер", "Потребитель"}, {}},
        {4101, 0, {"Знак", "Текст", "Заметка"}, {"Зелёный", "обход", "первая\nвторая"}},
        {4102, 0, {"Знак", "Текст", "Заметка"}, {"", "", ""}},
        {4001, 0, {}, {}},
        {9999, -1, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record);
        TextList n, v;
        v.items = {"старое"};
        EXPECT_EQ(DutyDbAccess::GETRECORDINFO(c.record, &n.list, &v.list), c.result);
        EXPECT_EQ(n.items, c.names);
        if (c.record == 2001) {
            ASSERT_EQ(v.items.size(), 7u);
            EXPECT_EQ(v.items[0], "Ввод 1");
            EXPECT_EQ(v.items[1], "УСПД ВЕРАН 2"); // the controller reference's display text
            EXPECT_EQ(v.items[3], "100/5");
            EXPECT_EQ(v.items[6], "ООО Свет");
        } else {
            EXPECT_EQ(v.items, c.values);
        }
    }
}

// The chooser through SELECTRECORD: a vanished record preselects nothing and leaves "ОК" off; a
// record that exists opens its journal selected, and "ОК" hands it back.
TEST(DutyDbAccessRecordApi, SelectRecord) {
    Started s("ADMIN");
    int32_t id = 9999;
    {
        WhenModal w([&](QWidget *d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Выберите запись оперативного журнала"));
            EXPECT_FALSE(button(d, "BtnOk")->isEnabled());
            auto *journals = d->findChild<QTreeWidget *>("ElTrJrnls");
            ASSERT_NE(journals, nullptr);
            EXPECT_EQ(journals->currentItem(), nullptr);
            // Nothing to print with in this package.
            for (const char *name : {"actPreview", "actPrint", "actPrintTempls"}) {
                auto *a = d->findChild<QAction *>(name);
                ASSERT_NE(a, nullptr) << name;
                EXPECT_FALSE(a->isEnabled() || a->isVisible()) << name;
            }
            QTest::mouseClick(button(d, "BtnCancel"), Qt::LeftButton);
        });
        EXPECT_EQ(DutyDbAccess::SELECTRECORD(&id), -1);
        EXPECT_TRUE(w.ran());
    }
    EXPECT_EQ(id, 9999);
    id = 2002;
    {
        WhenModal w([&](QWidget *d) {
            auto *journals = d->findChild<QTreeWidget *>("ElTrJrnls");
            ASSERT_NE(journals->currentItem(), nullptr);
            EXPECT_EQ(journals->currentItem()->text(0), QStringLiteral("Точки учета"));
            EXPECT_EQ(d->findChild<QLabel *>("LblIdJRec")->text(), QStringLiteral("Идентификатор записи журнала: 2002"));
            testing_support::grabToPng(d, "DutyDbAccess-Chooser");
            QTest::mouseClick(button(d, "BtnOk"), Qt::LeftButton);
        });
        EXPECT_EQ(DutyDbAccess::SELECTRECORD(&id), 0);
        EXPECT_TRUE(w.ran());
    }
    EXPECT_EQ(id, 2002);
}

// With the right: "ОК" stores (the user name column untouched) and answers 1, a cancel answers 0
// and writes nothing; a controller's store writes its poll row's priority; a record deleted while
// its form was open is not made again.
TEST(DutyDbAccessRecordApi, ShowRecordInfoWithTheRight) {
    Started s("Operator");
    const auto before = s.record(4101);
    {
        WhenModal w([&](QWidget *d) {
            typeValue(d, "Текст", "отменён");
            QTest::mouseClick(button(d, "BtnCncl"), Qt::LeftButton);
        });
        EXPECT_EQ(DutyDbAccess::SHOWRECORDINFO(4101, 0), 0);
        EXPECT_TRUE(w.ran());
    }
    EXPECT_EQ(s.record(4101), before);
    {
        WhenModal w([&](QWidget *d) {
            typeValue(d, "Текст", "второй обход");
            QTest::mouseClick(button(d, "BtnOk"), Qt::LeftButton);
        });
        EXPECT_EQ(DutyDbAccess::SHOWRECORDINFO(4101, 0), 1);
        EXPECT_TRUE(w.ran());
    }
    const auto after = s.record(4101);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].substr(0, after[0].find('|')), "");
    EXPECT_NE(after[0].find("F142=\"второй обход\""), std::string::npos) << after[0];
    EXPECT_NE(after[0].find("Зелёный"), std::string::npos) << after[0]; // the other values kept
    {
        WhenModal w([&](QWidget *d) { QTest::mouseClick(button(d, "BtnOk"), Qt::LeftButton); });
        EXPECT_EQ(DutyDbAccess::SHOWRECORDINFO(1002, 0), 1);
        EXPECT_TRUE(w.ran());
    }
    EXPECT_EQ(s.p.rows("SELECT POLL_PRIORITY FROM USPDS WHERE ID_DOC_RECORD = 1002"), std::vector<std::string>{"1"});

    // Deleted by someone else while the form was open: the failure is told, nothing is made again.
    testing_support::LogCapture log;
    {
        WhenModal w([&](QWidget *d) {
            jdb_test::exec(s.p.dbFile, {"DELETE FROM DOC_RECORDS WHERE ID = 4102"});
            QTest::mouseClick(button(d, "BtnOk"), Qt::LeftButton);
        });
        EXPECT_EQ(DutyDbAccess::SHOWRECORDINFO(4102, 0), -1);
        EXPECT_TRUE(w.ran());
    }
    EXPECT_TRUE(log.contains("Ошибка!: Ошибка при записи изменений в БД:\nЗапись не найдена!")) << log.all();
    EXPECT_TRUE(s.record(4102).empty());
}

// A view-only call, and a user without the right asking to edit, get the form for viewing; nothing
// is written whatever the form answers, and the answer still tells "ОК" from a cancel.
TEST(DutyDbAccessRecordApi, ShowRecordInfoForViewing) {
    struct Case {
        const char *user;
        uint8_t viewOnly;
    } cases[] = {{"Operator", 1}, {"Guest", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user);
        Started s(c.user);
        const auto before = s.record(4101);
        for (const int answer : {1, 2}) {
            bool viewing = false;
            WhenModal w([&](QWidget *d) {
                viewing = !button(d, "BtnOk")->isVisible();
                static_cast<QDialog *>(d)->done(answer);
            });
            EXPECT_EQ(DutyDbAccess::SHOWRECORDINFO(4101, c.viewOnly), answer == 1 ? 1 : 0);
            EXPECT_TRUE(w.ran());
            EXPECT_TRUE(viewing);
        }
        EXPECT_EQ(s.record(4101), before);
    }
}
