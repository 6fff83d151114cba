// The database dialog: creating a journal database with the full schema, connecting to one, and
// what a failure leaves.
#include "DspCrtBD.h"
#include "DspMessageBox.h"
#include "JournalDbFixture.h"

#include "Screenshot.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

using namespace journaldialogs;
using jdb_test::JournalProject;

// Drives the dialog twice against the shared module DM: first in create mode, where a refused and
// then an accepted click happen on one open dialog, then in connect mode with a missing file and
// then the project's own. The outcome is read from DM, from the database file and from p.messages,
// which gathers the reported texts and so is cleared before each click. DM keeps its connection
// after a dialog closes, so Disconnect has to come before the next part.
TEST(DatabaseDialog, CreatesAndConnects) {
    JournalProject p;
    DM->Disconnect();
    {
        TfrmDspCrtBD dlg(nullptr, TfrmDspCrtBD::CreateDb);
        EXPECT_EQ(dlg.windowTitle(), "Подключение/создание БД оперативного журнала диспетчера");
        EXPECT_TRUE(dlg.RdCreate->isChecked());
        EXPECT_TRUE(dlg.RdBtnLoc->isChecked());
        EXPECT_EQ(dlg.EdFileBD->text().toStdString(), p.dbFile);
        EXPECT_EQ(dlg.EdNameU->text(), "SYSDBA");
        EXPECT_TRUE(dlg.EdPsw->text().isEmpty()) << "the password starts empty";
        EXPECT_EQ(dlg.EdPsw->echoMode(), QLineEdit::Password);
        dlg.show();
        EXPECT_FALSE(dlg.EdNameS->isVisible());
        EXPECT_FALSE(testing_support::grabToPng(&dlg, "JournalDialogs_TfrmDspCrtBD_create").empty());

        // Over an existing file: refused, the dialog stays.
        p.messages.clear();
        dlg.BtnOk->click();
        EXPECT_TRUE(dlg.isVisible());
        ASSERT_EQ(p.messages.size(), 1u);
        // rfind with start 0 matches only at the beginning, so this is a prefix test; the detail
        // after the line break is left open.
        EXPECT_EQ(p.messages[0].rfind("Ошибка!: Ошибка при создании БД:\n", 0), 0u) << p.messages[0];
        EXPECT_FALSE(DM->IBDb.connected());

        // A new file, a user name and a password holding quotes.
        const std::string file = p.project.path("Base/Новая \"БД\".fdb");
        dlg.EdFileBD->setText(QString::fromStdString(file));
        dlg.EdNameU->setText("SYSDBA");
        dlg.EdPsw->setText("pa\"ss'w");
        p.messages.clear();
        dlg.BtnOk->click();
        // The streamed p.messages[0] is evaluated only when the check fails, so the empty vector
        // is not indexed on success.
        EXPECT_TRUE(p.messages.empty()) << p.messages[0];
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_TRUE(DM->IBDb.connected());
        EXPECT_EQ(DM->DBPath, file);
        EXPECT_EQ(DM->Password, "pa\"ss'w");
        // The filter drops system tables and views, which leaves the 17 tables of the schema;
        // adding a table there means changing this number.
        EXPECT_EQ(jdb_test::rows(file, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL"),
                  std::vector<std::string>{"17"});
    }

    // Connecting: a missing file is reported and leaves the module closed; the journal database
    // connects.
    DM->Disconnect();
    TfrmDspCrtBD dlg(nullptr, TfrmDspCrtBD::ConnectDb);
    EXPECT_TRUE(dlg.RdConnect->isChecked());
    dlg.RdBtnNet->setChecked(true);
    dlg.show();
    EXPECT_TRUE(dlg.EdNameS->isVisible());
    EXPECT_FALSE(dlg.BtnLoadFile->isEnabled());
    EXPECT_FALSE(testing_support::grabToPng(&dlg, "JournalDialogs_TfrmDspCrtBD_connect_remote").empty());
    dlg.RdBtnLoc->setChecked(true);
    dlg.EdFileBD->setText(QString::fromStdString(p.project.path("Base/missing.fdb")));
    p.messages.clear();
    dlg.BtnOk->click();
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0].rfind("Ошибка!: Ошибка при подключении к БД:\n", 0), 0u);
    // A failed connect must not leave a new file behind.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(p.project.path("Base/missing.fdb"))));
    // A relative path with a backslash has to resolve to the project's database, as the DBPath
    // check below shows.
    dlg.EdFileBD->setText("Base\\Ziveredaze.fdb");
    p.messages.clear();
    dlg.BtnOk->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(DM->IBDb.connected());
    EXPECT_EQ(DM->DBPath, p.dbFile);
    EXPECT_TRUE(DM->Local);
}

} // namespace
