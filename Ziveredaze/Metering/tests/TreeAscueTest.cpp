// The check tree of the metering settings against a journal database.
#include "ConfigASCUE.h"
#include "JournalDbFixture.h"
#include "ModalWindow.h"
#include "Screenshot.h"
#include "TreeASCUE.h"

#include "Platform/Cp1251.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Sends the statements in order through one transaction on an attachment of its own, so the code
// under test sees them once the commit is done. The source text is UTF-8 while the attachment is
// opened as WIN1251, hence the conversion of each statement.
void exec(const std::string &file, const std::vector<std::string> &statements) {
    fb::Attachment db;
    db.attach(file, "SYSDBA", {}, "WIN1251");
    fb::Transaction tr(db);
    for (const std::string &s : statements)
        tr.execute(platform::toCp1251(s));
    tr.commit();
}

// ID doubles as NUMBER. The XML is pasted into an SQL literal between apostrophes, so it may hold
// double quotes but no apostrophe.
std::string record(int id, int journal, const std::string &xml) {
    return "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (" + std::to_string(id) + ", " +
           std::to_string(journal) + ", " + std::to_string(id) + ", '" + xml + "')";
}

// The tree as lines: "name|type" with two blanks per level.
std::vector<std::string> lines(QTreeWidget *tree) {
    std::vector<std::string> out;
    // A std::function, because the lambda has to call itself. A parent is written before its
    // children: a point under a controller gives "  Ввод 1|Меркурий 230", and a row with no type
    // ends in a bare "|".
    std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int depth) {
        out.push_back(std::string(size_t(depth) * 2, ' ') + item->text(0).toStdString() + "|" +
                      item->text(1).toStdString());
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return out;
}

TEST(TreeASCUE, Cases) {
    jdb_test::JournalProject project;
    exec(project.dbFile,
         {"INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (10, 'Контроллеры', 1)",
          "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (11, 'Точки учета', 2)",
          "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (101, 10, 'Название', 1, 37)",
          "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (111, 11, 'Имя', 1, 37)",
          "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (112, 11, 'УСПД', 2, 37)"});
    // The journals and fields exist but hold no records yet. The group for points without a
    // controller is expected even then, with both counts at 0.
    TFormTreeASCUE empty;
    empty.UspdJournal = 10;
    empty.UspdNameField = 101;
    empty.TuJournal = 11;
    empty.TuNameField = 111;
    empty.RefField = 112;
    empty.Build();
    EXPECT_EQ(lines(empty.Tree), std::vector<std::string>{"Точки учета без контроллера|"});
    EXPECT_EQ(empty.StatusLabel->text(), "Всего контроллеров: 0, точек учета: 0");

    // 1001 and 1002 share a name, so a point can find its parent just by record id. 1003 has type
    // 0 and is not listed, which sends its point 2005 to the group without a controller, next to
    // 2003 (a name instead of an id) and 2004 (an empty reference). 2006 with type 0 and 2007
    // without XML are left out, hence 2 controllers and 5 points.
    exec(project.dbFile,
         {record(1001, 10, "<R F101=\"ПС-1\"><ASCUE_USPD TypeUSPD=\"1\"/></R>"),
          record(1002, 10, "<R F101=\"ПС-1\"><ASCUE_USPD TypeUSPD=\"3\"/></R>"),
          record(1003, 10, "<R F101=\"Не настроен\"><ASCUE_USPD TypeUSPD=\"0\"/></R>"),
          record(2001, 11, "<R F111=\"Ввод 1\" F112=\"1001\"><ASCUE_TU TypeTU=\"1\"/></R>"),
          record(2002, 11, "<R F111=\"Ввод 2\" F112=\"1002\"><ASCUE_TU TypeTU=\"4\"/></R>"),
          record(2003, 11, "<R F111=\"Текстом\" F112=\"ПС-1\"><ASCUE_TU TypeTU=\"2\"/></R>"),
          record(2004, 11, "<R F111=\"Пусто\" F112=\"\"><ASCUE_TU TypeTU=\"3\"/></R>"),
          record(2005, 11, "<R F111=\"Под ненастроенным\" F112=\"1003\"><ASCUE_TU TypeTU=\"5\"/></R>"),
          record(2006, 11, "<R F111=\"Без типа\" F112=\"1001\"><ASCUE_TU TypeTU=\"0\"/></R>"),
          "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER) VALUES (2007, 11, 2007)"});
    // Driven from the settings dialog's "Проверка" with its selections.
    journaldb::AscueSettings &s = journaldb::ascueSettings();
    // ascueSettings() is shared state: it is reset here before the ids are filled in, and again at
    // the end so that later tests do not inherit them.
    s = {};
    s.IDJrnlUSPD = 10;
    s.IDFieldUSPD = 101;
    s.IDJrnlTU = 11;
    s.IDFieldTU = 111;
    s.IDFieldRefUSPD = 112;
    TFormConfigASCUE settings(true);
    settings.FormShow();
    settings.show();
    // Has to be in place before the click below: when that click returns, the callback is expected
    // to have run and closed the window.
    testing_support::WhenModal answer([](QWidget *w) {
        auto *tree = w->findChild<QTreeWidget *>("Tree");
        ASSERT_TRUE(tree);
        // The final status text begins with "Всего". Waiting for it keeps the comparison from
        // running on a tree that is still being filled.
        QTRY_VERIFY_WITH_TIMEOUT(w->findChild<QLabel *>("StatusLabel")->text().startsWith("Всего"), 5000);
        EXPECT_EQ(lines(tree), (std::vector<std::string>{
                                   "ПС-1|GSM-модем", "  Ввод 1|Меркурий 230", "ПС-1|УСПД ВЕРАН",
                                   "  Ввод 2|ТУ УСПД ВЕРАН", "Точки учета без контроллера|", "  Текстом|Меркурий PLC",
                                   "  Пусто|СЭТ4-ТМ", "  Под ненастроенным|ТУ УМ-31"}));
        EXPECT_EQ(w->findChild<QLabel *>("StatusLabel")->text(), "Всего контроллеров: 2, точек учета: 5");
        EXPECT_FALSE(testing_support::grabToPng(w, "Metering_TFormTreeASCUE").empty());
        QTest::mouseClick(w->findChild<QPushButton *>("ButtonClose"), Qt::LeftButton);
    });
    QTest::mouseClick(settings.ButtonBuildASCUE, Qt::LeftButton);
    // Without this check a window that never opened would pass, since the expectations sit inside
    // the callback.
    EXPECT_TRUE(answer.ran());
    journaldb::ascueSettings() = {};
}

} // namespace

namespace {

// The controller pass fails (its transaction cannot start): the points are read in a
// transaction of their own and listed without their controller.
TEST(TreeASCUE, PointsListedAfterTheControllerPassFailed) {
    jdb_test::JournalProject project;
    // One controller and one point that refers to it, so a lost controller pass shows as the point
    // changing its parent. The trigger clears FAIL_NEXT before it raises, so one start fails and
    // the next one goes through.
    exec(project.dbFile,
         {"INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (10, 'Контроллеры', 1)",
          "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (11, 'Точки учета', 2)",
          "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (101, 10, 'Название', 1, 37)",
          "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (111, 11, 'Имя', 1, 37)",
          "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (112, 11, 'УСПД', 2, 37)",
          record(1001, 10, "<R F101=\"ПС-1\"><ASCUE_USPD TypeUSPD=\"1\"/></R>"),
          record(2001, 11, "<R F111=\"Ввод 1\" F112=\"1001\"><ASCUE_TU TypeTU=\"1\"/></R>"),
          "CREATE EXCEPTION E_TEST_START 'the transaction may not start'",
          // The next transaction of a session that asked for it fails at its start.
          "CREATE TRIGGER TEST_FAIL_START ON TRANSACTION START AS BEGIN "
          "IF (RDB$GET_CONTEXT('USER_SESSION', 'FAIL_NEXT') = '1') THEN BEGIN "
          "RDB$SET_CONTEXT('USER_SESSION', 'FAIL_NEXT', NULL); EXCEPTION E_TEST_START; END END"});
    TFormTreeASCUE tree;
    tree.UspdJournal = 10;
    tree.UspdNameField = 101;
    tree.TuJournal = 11;
    tree.TuNameField = 111;
    tree.RefField = 112;
    {
        // USER_SESSION variables belong to one connection, so the flag is set through DM and not
        // through exec(), which attaches separately. After this commit the next transaction
        // started on that connection is the one that fails.
        ASSERT_TRUE(DM->CheckConnected(false));
        TDM::Work w = DM->IBTr();
        w.query("SELECT RDB$SET_CONTEXT('USER_SESSION', 'FAIL_NEXT', '1') FROM RDB$DATABASE");
        w.commit();
    }
    project.messages.clear();
    tree.Build();
    ASSERT_EQ(project.messages.size(), 1u);
    // rfind with position 0 compared to 0 is a test for the beginning of the string. The rest is
    // the database's own text, searched for the exception's message below.
    EXPECT_EQ(project.messages[0].rfind("Ошибка!: Ошибка при чтении записей журнала:\n", 0), 0u) << project.messages[0];
    EXPECT_NE(project.messages[0].find("the transaction may not start"), std::string::npos) << project.messages[0];
    EXPECT_EQ(lines(tree.Tree), (std::vector<std::string>{"Точки учета без контроллера|", "  Ввод 1|Меркурий 230"}));
    EXPECT_EQ(tree.StatusLabel->text(), "Всего контроллеров: 0, точек учета: 1");
    // Without the failure both passes are listed in full.
    tree.Build();
    // The same form is built again, so this also checks that the rows of the failed run are
    // replaced and not added to.
    EXPECT_EQ(lines(tree.Tree), (std::vector<std::string>{"ПС-1|GSM-модем", "  Ввод 1|Меркурий 230",
                                                          "Точки учета без контроллера|"}));
}

} // namespace
