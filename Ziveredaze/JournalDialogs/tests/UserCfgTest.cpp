// The user access dialog with the real rights library over a users database made by
// ZuzudazSetup's command line: the users tree, selections, cell and header clicks, applying,
// cancelling and closing, a failed apply.
#include "DspMessageBox.h"
#include "JournalDbFixture.h"
#include "UserCfg.h"

#include "CommonUnits/ZuzudazDll.h"
#include "Platform/Cp1251.h"
#include "EmbeddedDb.h"
#include "Platform/MessageBox.h"
#include "Screenshot.h"
#include "Secrets.h"
#include "SharedUser.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

using namespace journaldialogs;
using namespace journaldb::users;
using jdb_test::JournalProject;

// Works on a connection of its own, separate from the dialog's. Schema statements go through
// execImmediate and return early; data statements need the explicit commit before other
// connections can see the rows. The text is converted because the connection is opened as WIN1251.
void exec(const std::string &file, const std::string &statement, bool ddl = false) {
    fb::Attachment db;
    db.attach(file, "SYSDBA", {}, "WIN1251");
    if (ddl) {
        db.execImmediate(platform::toCp1251(statement));
        return;
    }
    fb::Transaction tr(db);
    tr.execute(platform::toCp1251(statement));
    tr.commit();
}

// Returns an empty string on success and the tool's output otherwise, so that comparing the result
// with "" prints the reason. The channels are merged to get error output into that text as well.
std::string setup(const std::string &projectFile, const QStringList &args, const std::string &input) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QString::fromStdString(testing_support::binDir() + "/ZuzudazSetup"),
            QStringList{QString::fromStdString(projectFile)} + args);
    p.write(input.data(), qint64(input.size()));
    // Closing the channel gives the tool an end of input, so it cannot sit waiting for a further
    // line until the timeout.
    p.closeWriteChannel();
    // The exit code counts only once the process has finished, hence the order of the two tests. A
    // program that could not be started also ends up here.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return "ZuzudazSetup failed: " + p.readAll().toStdString();
    return {};
}

// Each test gets a project and a users database of its own. The dialogs work on rights lists taken
// from binding, so binding has to outlive them: they are locals of the test body and are gone
// before TearDown resets it.
class AccessDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        // The expected rows of the tests are built from these ids: journal 1 has fields 10 and 11
        // with filter 7 on field 10, journal 2 has field 20 with filter 8 on it.
        for (const char *s : {"INSERT INTO DOC_TYPES (ID, NAME) VALUES (1, 'Журнал А')",
                              "INSERT INTO DOC_TYPES (ID, NAME) VALUES (2, 'Журнал Б')",
                              "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (10, 1, 'Поле 1', 0, 37)",
                              "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (11, 1, 'Поле 2', 1, 37)",
                              "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (20, 2, 'Поле Б', 0, 37)",
                              "INSERT INTO DOC_FILTERS (ID, ID_DOC_TYPE, ID_DOC_FIELD, NAME, FILTER_TYPE) VALUES (7, 1, 10, 'Фильтр 7', 1)",
                              "INSERT INTO DOC_FILTERS (ID, ID_DOC_TYPE, ID_DOC_FIELD, NAME, FILTER_TYPE) VALUES (8, 2, 20, 'Фильтр 8', 1)"})
            exec(p.dbFile, s);
        const std::string file = p.project.projectFile();
        // This run has to come first: it creates the database and the administrator as whom the
        // next run signs in.
        ASSERT_EQ(setup(file, {"--create-database", "DB/Users.fdb", "--add-user", "boss", "--admin"}, "b0ss\n"), "");
        // The first input line answers for "boss", the next four belong to the four added users in
        // order. A --group applies to the user named before it; "Гость" has none and so ends up at
        // the top level of the tree.
        ASSERT_EQ(setup(file,
                        {"--as", "boss", "--add-user", "Иванов", "--group", "Операторы", "--add-user", "Петров",
                         "--group", "Операторы", "--add-user", "Сидоров", "--group", "Инженеры", "--add-user", "Гость"},
                        "b0ss\n1\n2\n3\n4\n"),
                  "");
        zuzudaz::SharedUser(zuzudaz::projectRegistryCode(file)).write("boss");
        binding = std::make_unique<TZuzudaz>(file, TZuzudazVariant::Journals);
        binding->AppName = "Ziveredaze";
        binding->MessageMode = 1;
        binding->ShInit.MessageEnable = 0;
        // A fatal failure here skips the test body, but TearDown still runs; resetting an empty
        // binding does no harm.
        ASSERT_TRUE(binding->Connect()) << binding->LastError;
        // Answers left in the queue would be given to the first message box of the test, so it
        // starts empty.
        platform::clearMessageAnswers();
    }
    void TearDown() override {
        binding.reset();
        platform::clearMessageAnswers();
    }

    // Searches all levels and stops at the first exact match, so it finds group rows as well as
    // users. The index is invalid when the name is absent.
    QModelIndex userRow(TFormUserCfg &dlg, const QString &name) {
        auto *m = static_cast<QStandardItemModel *>(dlg.VTU->model());
        const auto found = m->match(m->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QModelIndex() : found.first();
    }
    // Clicks with the mouse so that the dialog reacts as it does to a person. The ASSERTs leave
    // just this helper, not the calling test; the last one catches a click that missed its row.
    void select(TFormUserCfg &dlg, const QString &name) {
        const QModelIndex i = userRow(dlg, name);
        ASSERT_TRUE(i.isValid()) << name.toStdString();
        QTest::mouseClick(dlg.VTU->viewport(), Qt::LeftButton, {}, dlg.VTU->visualRect(i).center());
        ASSERT_EQ(dlg.VTU->currentIndex(), i);
    }
    void clickCell(QTreeView *tree, const QModelIndex &i) {
        // visualRect is in viewport coordinates, so a row scrolled out of view has to be brought
        // in before its centre can be clicked.
        tree->scrollTo(i);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(i).center());
    }
    // The rows as isql-fb reads them (an independent reader).
    std::vector<std::string> isqlRows() {
        const std::string out = testing_support::runIsql(
            p.dbFile, "SET HEADING OFF;\nSELECT 'R=' || TRIM(CAST(NAME AS VARCHAR(50) CHARACTER SET WIN1251)) || '|' || "
                      "DATA_TYPE || '|' || FIELD_ID || '|' || CAST(DATA_XML AS VARCHAR(500)) FROM USER_SETTINGS "
                      "ORDER BY NAME, DATA_TYPE, FIELD_ID;");
        std::vector<std::string> lines;
        for (const QString &l : QString::fromStdString(out).split('\n')) {
            // The query marks its rows with "R=", which separates them from whatever else isql
            // prints; "R=ГОСТЬ|2|20|..." is kept as "ГОСТЬ|2|20|...".
            const qsizetype at = l.indexOf("R=");
            if (at >= 0)
                lines.push_back(l.mid(at + 2).trimmed().toStdString());
        }
        for (std::string &l : lines)
            if (!platform::isValidUtf8(l))
                l = platform::fromCp1251(l);
        return lines;
    }
    // The same columns and order as isqlRows, read through the test library; used where the table
    // must still be empty.
    std::vector<std::string> accessRows() {
        return jdb_test::rows(p.dbFile, "SELECT NAME, DATA_TYPE, FIELD_ID, CAST(DATA_XML AS VARCHAR(500)) FROM "
                                        "USER_SETTINGS ORDER BY NAME, DATA_TYPE, FIELD_ID");
    }

    // Declared before binding, so the project is destroyed after it.
    JournalProject p;
    std::unique_ptr<TZuzudaz> binding;
};

// A single dialog is used throughout, and changes wait in it until they are applied. The steps
// therefore build on each other, and the row checks cover what several users were given.
TEST_F(AccessDialog, UsersTreeSelectionsClicksAndApplying) {
    TFormUserCfg dlg(nullptr, rightsListsOf(*binding));
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), " Настройка прав пользователей");
    auto *users = static_cast<QStandardItemModel *>(dlg.VTU->model());
    // The groups first, each with its users, then the users of no group.
    ASSERT_GE(users->rowCount(), 4);
    std::vector<QString> top;
    for (int r = 0; r < users->rowCount(); ++r)
        top.push_back(users->item(r)->text());
    // Adds two booleans: 2 means that both leading rows are groups with users, in whichever order
    // the groups come.
    EXPECT_EQ(users->item(0)->hasChildren() + users->item(1)->hasChildren(), 2);
    EXPECT_FALSE(users->item(users->rowCount() - 1)->hasChildren());
    EXPECT_TRUE(userRow(dlg, "Гость").isValid());
    EXPECT_FALSE(userRow(dlg, "Гость").parent().isValid());
    EXPECT_EQ(userRow(dlg, "Иванов").parent().data().toString(), "Операторы");
    ASSERT_EQ(dlg.Journals().size(), 2u);
    EXPECT_FALSE(dlg.actSave->isEnabled());

    // A group row shows no pages; a user row shows them.
    select(dlg, "Операторы");
    EXPECT_FALSE(dlg.PageControl1->isVisible());
    EXPECT_EQ(dlg.SBPanel0->text(), "Операторы");
    select(dlg, "Иванов");
    EXPECT_TRUE(dlg.PageControl1->isVisible());
    EXPECT_EQ(dlg.SBPanel0->text(), "Операторы\\Иванов");
    EXPECT_EQ(dlg.Journals()[0].fieldsNotLoaded, 0) << "the visible page read";

    // Ivanov: full access to the first field of journal A.
    QAbstractItemModel *vt = dlg.VT->model();
    dlg.VT->expand(vt->index(0, 0));
    ASSERT_EQ(vt->rowCount(vt->index(0, 0)), 2);
    EXPECT_EQ(vt->index(1, 0, vt->index(0, 0)).data().toString(), "Поле 2");
    // Column 3 on a field row grants full access, stored as access 2; column 2, used for the guest
    // below, is stored as access 1.
    clickCell(dlg.VT, vt->index(0, 3, vt->index(0, 0)));
    EXPECT_TRUE(dlg.actSave->isEnabled());
    EXPECT_FALSE(testing_support::grabToPng(&dlg, "JournalDialogs_TFormUserCfg_fields").empty());

    // Guest (no group): read access to every field of journal B from its journal row.
    select(dlg, "Гость");
    // A user of no group gets a single space where the group name would stand.
    EXPECT_EQ(dlg.SBPanel0->text(), " \\Гость");
    clickCell(dlg.VT, vt->index(1, 2));
    // Ivanov's change was left pending when the guest was selected. One click saves both users,
    // yet AppliedCount rises by one: it counts applies, not rows or users.
    dlg.BtnSave->click();
    EXPECT_FALSE(dlg.actSave->isEnabled());
    EXPECT_EQ(dlg.AppliedCount(), 1);
    // Names are stored in upper case. DATA_TYPE 2 marks field rights, and the third column is the
    // field id: 20 is the one field of journal B, 10 the first field of journal A. The width is
    // written although the test never sets it.
    EXPECT_EQ(isqlRows(), (std::vector<std::string>{
                                "ГОСТЬ|2|20|<field><width>100</width><access>1</access></field>",
                                "ИВАНОВ|2|10|<field><width>100</width><access>2</access></field>",
                            }));

    // Read access again on a journal whose fields all have it: nothing changes.
    clickCell(dlg.VT, vt->index(1, 2));
    EXPECT_FALSE(dlg.actSave->isEnabled());

    // Filters page: a header click, confirmed, changes every journal.
    dlg.PageControl1->setCurrentIndex(1);
    QHeaderView *h = dlg.VTF->header();
    // The question comes up during the click, so its answer has to be queued beforehand; the same
    // goes for the close calls below.
    platform::queueMessageAnswer(platform::MessageAnswer::Ok);
    // The point lies 10 pixels inside section 2 of the header, at half its height, in viewport
    // coordinates.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(2) + 10, h->height() / 2));
    EXPECT_TRUE(dlg.actSave->isEnabled());
    dlg.VTF->expandAll();
    EXPECT_FALSE(testing_support::grabToPng(&dlg, "JournalDialogs_TFormUserCfg_filters").empty());
    // The close box asks: Cancel keeps the dialog, another user shows his pages.
    platform::queueMessageAnswer(platform::MessageAnswer::Cancel);
    dlg.close();
    EXPECT_TRUE(dlg.isVisible());
    // The guest's filter changes are still pending after the cancelled close. The rows checked at
    // the end belong to the guest although Sidorov is the one selected when the dialog applies.
    select(dlg, "Сидоров");
    EXPECT_TRUE(dlg.PageControl1->isVisible());
    // Yes applies and closes.
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    dlg.close();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.AppliedCount(), 2);
    // Filter rights use DATA_TYPE 3 and are keyed by the field the filter sits on, with the filter
    // id in the element name: filter 7 on field 10 gives FIELD_ID 10 and <id_7>. Two rows, one
    // from each journal, show that the header click reached both.
    EXPECT_EQ(jdb_test::rows(p.dbFile, "SELECT NAME, FIELD_ID, CAST(DATA_XML AS VARCHAR(500)) FROM USER_SETTINGS "
                                       "WHERE DATA_TYPE = 3 ORDER BY FIELD_ID"),
              (std::vector<std::string>{"ГОСТЬ|10|<filters><id_7><active>0</active><readonly>3</readonly></id_7></filters>",
                                        "ГОСТЬ|20|<filters><id_8><active>0</active><readonly>3</readonly></id_8></filters>"}));
}

TEST_F(AccessDialog, CancelWritesNothingAndAFailedApplyKeepsTheChanges) {
    {
        TFormUserCfg dlg(nullptr, rightsListsOf(*binding));
        dlg.show();
        select(dlg, "Петров");
        clickCell(dlg.VT, dlg.VT->model()->index(0, 3));
        ASSERT_TRUE(dlg.actSave->isEnabled());
        // The close button drops pending changes without asking, unlike dlg.close() in the test
        // above; the counter is taken first so that a question would show as a difference.
        const int asked = platform::messageBoxesAsked();
        dlg.BtnClose->click();
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(platform::messageBoxesAsked(), asked) << "no question";
        EXPECT_EQ(dlg.AppliedCount(), 0);
        EXPECT_TRUE(accessRows().empty());
    }

    // The exception has to exist before the trigger that names it can be created.
    exec(p.dbFile, "CREATE EXCEPTION E_REFUSED 'refused'", true);
    // Refuses inserts for this one user, by the upper-case name under which the rows are stored.
    exec(p.dbFile, "CREATE TRIGGER REFUSE_PETROV FOR USER_SETTINGS BEFORE INSERT AS BEGIN "
                   "IF (NEW.NAME = 'ПЕТРОВ') THEN EXCEPTION E_REFUSED; END", true);
    // The shared connection is dropped after the schema change and before the new dialog works
    // with the database; the same is done once the trigger is gone.
    DM->Disconnect();
    TFormUserCfg dlg(nullptr, rightsListsOf(*binding));
    dlg.show();
    select(dlg, "Петров");
    QAbstractItemModel *vt = dlg.VT->model();
    // A click on the journal row covers its fields, so 10 and 11 are both pending when the apply
    // fails.
    clickCell(dlg.VT, vt->index(0, 3));
    dlg.BtnSave->click();
    EXPECT_TRUE(dlg.MemoLog->isVisible());
    // Looks for the beginning of the message only; what follows the colon is the error text and is
    // not compared.
    EXPECT_NE(dlg.MemoLog->toPlainText().indexOf("Ошибка при сохранении прав доступа к журналу <Журнал А> для пользователя <ПЕТРОВ> : "), -1)
        << dlg.MemoLog->toPlainText().toStdString();
    EXPECT_EQ(dlg.AppliedCount(), 0);
    EXPECT_TRUE(accessRows().empty());
    // The tree row carries its position in the data: the group index in UserRole + 1 and the user
    // index within that group in UserRole + 2.
    const user_t &petrov = dlg.Groups()[size_t(userRow(dlg, "Петров").data(Qt::UserRole + 1).toInt())]
                               .users[size_t(userRow(dlg, "Петров").data(Qt::UserRole + 2).toInt())];
    ASSERT_FALSE(petrov.journals.empty());
    // The state must survive the failed apply, since the later one picks up its work from it.
    EXPECT_EQ(petrov.journals[0].fields[0].state, StateNew) << "still pending";

    exec(p.dbFile, "DROP TRIGGER REFUSE_PETROV", true);
    DM->Disconnect();
    clickCell(dlg.VT, vt->index(1, 3)); // another change enables applying again
    // OK applies and closes. It writes fields 10 and 11 left over from the failed attempt together
    // with 20 from the click just made, and AppliedCount is 1 because the failed attempt was not
    // counted.
    dlg.BtnOK->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.AppliedCount(), 1);
    EXPECT_EQ(isqlRows(), (std::vector<std::string>{
                                "ПЕТРОВ|2|10|<field><width>100</width><access>2</access></field>",
                                "ПЕТРОВ|2|11|<field><width>100</width><access>2</access></field>",
                                "ПЕТРОВ|2|20|<field><width>100</width><access>2</access></field>",
                            }));
}

} // namespace
