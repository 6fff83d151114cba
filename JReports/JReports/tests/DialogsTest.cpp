// The report settings dialogs and frames, with the real archive reader on an archive project.
#include "JReportsFixture.h"
#include "Rpdialogs.h"
#include "Tinttmp.h"

#include "ArchiveTestProject.h"
#include "CommonUnits/DA_Types.h"
#include "CommonUnits/Tpracs.h"
#include "ModalWindow.h"
#include "Screenshot.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace jreports_test {
namespace {

// Each test gets a project with two databases, `archive->guid` for the readable one and
// `guidOf(1)` for the one whose settings file is deleted. The tests reach both through the real
// reader in `TprAccess`.
class DialogsTest : public BuilderTest {
  protected:
    void SetUp() override {
        BuilderTest::SetUp();
        archive = std::make_unique<archivedb::ArchiveTestProject>(
            std::vector<archivedb::TestParam>{{1, 0, 1, 0, 5}}, std::string(), std::string(), true,
            archivedb::TestArchiveKind{0, false, 10, 2});
        // The second database's settings are gone: its description cannot be read.
        QFile::remove(QString::fromStdString(archive->project.path("JLogger/" + archive->guidOf(1).substr(1, 36) + ".xml")));
        // The settings file removed above is named by the GUID without its braces: `substr(1, 36)`
        // drops the opening brace and keeps the 36 characters before the closing one. It goes
        // before the reader is created, so the reader never sees that description.
        useProject(archive->project);
        TprAccess = new TPRACCESS(TPRACCESSVariant::ReportBuilder, ProjectFile, mmSilent);
        // A fatal check, because every dialog test here depends on the reader; its own error text
        // goes into the failure message.
        ASSERT_TRUE(TprAccess->Initialised) << TprAccess->LastError;
    }
    void TearDown() override {
        // Teardown runs in the reverse order of SetUp: the reader goes first, and the project it
        // was opened on goes last. The pointer is cleared so that nothing later finds a deleted
        // reader.
        delete TprAccess;
        TprAccess = nullptr;
        BuilderTest::TearDown();
        archive.reset();
    }
    std::unique_ptr<archivedb::ArchiveTestProject> archive;
};

// Chooses the database of that title in the archive reader's chooser.
void chooseDatabase(QWidget *dialog, const QString &title) {
    auto *list = dialog->findChild<QListWidget *>("lstDB");
    ASSERT_TRUE(list);
    // The first title containing the text wins. "Архив" is also part of "Архив 2", so picking the
    // first database relies on it being listed ahead of the second. With no match the current row
    // stays as it was and OK is still pressed.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().contains(title)) {
            list->setCurrentRow(i);
            break;
        }
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
}

// OK depends on two conditions: a name is always needed, and a database as well once the passport
// link is unchecked. The test changes one condition at a time and reads the button after each
// change.
TEST_F(DialogsTest, ANewReportWithoutPassportsNeedsItsDatabase) {
    TfrmReportCfg dlg;
    dlg.show();
    dlg.EdName->setText("Новый рапорт");
    EXPECT_TRUE(dlg.BtnOk->isEnabled());
    dlg.ChBoxLinkToPsp->setChecked(false);
    EXPECT_TRUE(dlg.frmSelDB->isVisible());
    EXPECT_FALSE(dlg.BtnOk->isEnabled()) << "unbound and no database";
    EXPECT_FALSE(dlg.frmSelDB->SpdBtnInfo->isEnabled());
    {
        // The handler has to exist before the click, since the click opens a modal chooser and
        // returns only after the handler has closed it.
        testing_support::WhenModal pick([](QWidget *w) { chooseDatabase(w, "Архив"); });
        dlg.frmSelDB->BtnSelDB->click();
        EXPECT_TRUE(pick.ran());
    }
    // The frame keeps two values: `Alias` holds the GUID, while the edit field shows the readable
    // name.
    EXPECT_EQ(dlg.frmSelDB->Alias.toStdString(), archive->guid);
    EXPECT_EQ(dlg.frmSelDB->EdDBAlias->text(), "Архив") << "the database's name in place of its alias";
    EXPECT_TRUE(dlg.BtnOk->isEnabled());
    EXPECT_TRUE(dlg.frmSelDB->SpdBtnInfo->isEnabled());
    // The database is still chosen here, so the empty name alone disables OK.
    dlg.EdName->clear();
    EXPECT_FALSE(dlg.BtnOk->isEnabled());
    dlg.EdName->setText("Сменный");
    dlg.LblGUID->setText("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
    dlg.adjustSize();
    EXPECT_FALSE(testing_support::grabToPng(&dlg, "JReports_report_properties").empty());
}

TEST_F(DialogsTest, AnUnreadableDatabaseStaysChosenAfterItsMessage) {
    TFrameSelDB frame;
    // "Архив 2" matches just the database whose description was removed in SetUp.
    testing_support::WhenModal pick([](QWidget *w) { chooseDatabase(w, "Архив 2"); });
    frame.BtnSelDB->click();
    EXPECT_TRUE(pick.ran());
    EXPECT_TRUE(boxed("JReports - Ошибка!: Ошибка при получении информации о БД:\nНе удалось получить "
                      "конфигурационную информацию из базы данных!"));
    // The failed read does not undo the choice. The alias is kept, and with no name to show, the
    // edit field falls back to the GUID.
    EXPECT_EQ(frame.Alias.toStdString(), archive->guidOf(1));
    EXPECT_EQ(frame.EdDBAlias->text().toStdString(), archive->guidOf(1)) << "shown as the alias itself";
    // An alias the project does not know: shown as it is, with the archive's code.
    frame.Alias = "{00000000-0000-0000-0000-000000000000}";
    // Assigning `Alias` is not relied on to update the edit field; `ShowDBAlias` does that and
    // returns the code.
    EXPECT_EQ(ShowDBAlias(frame), -6);
    EXPECT_EQ(frame.EdDBAlias->text(), frame.Alias);
}

TEST_F(DialogsTest, TheDatabaseInformation) {
    // A failed assertion inside the handler leaves only the handler, so this flag tells the test
    // body that the expected window really appeared.
    bool shown = false;
    testing_support::WhenModal look([&](QWidget *w) {
        auto *d = qobject_cast<TfrmBDInfo *>(w);
        ASSERT_TRUE(d);
        shown = true;
        // Rows 0 to 11 are read by index below, and `topLevelItem` returns null past the end, so a
        // wrong count must stop the handler first.
        ASSERT_EQ(d->LstView->topLevelItemCount(), 12);
        EXPECT_EQ(d->LstView->topLevelItem(0)->text(1).toStdString(), archive->guid);
        EXPECT_EQ(d->LstView->topLevelItem(3)->text(1), "Архив");
        EXPECT_EQ(d->LstView->topLevelItem(11)->text(0), "Запись только по изменениям");
        EXPECT_EQ(d->LstView->topLevelItem(11)->text(1), "true");
        EXPECT_EQ(d->LstView->topLevelItem(10)->text(1), "10");
        d->resize(560, 340);
        EXPECT_FALSE(testing_support::grabToPng(d, "JReports_database_info").empty());
        d->BtnOk->click();
    });
    ShowDBInfo(QString::fromStdString(archive->guid));
    EXPECT_TRUE(shown);
    // An alias whose description cannot be read: its message and no window.
    log->clear();
    // The log was emptied just above, so the message found afterwards can come only from this
    // call.
    ShowDBInfo(QString::fromStdString(archive->guidOf(1)));
    EXPECT_TRUE(boxed("Ошибка при получении информации о БД:\n"));
}

// Both reports are listed but only "Первый" is opened, which makes it the current one. The link
// check box must be enabled for it and disabled for "Второй".
TEST_F(DialogsTest, TheBindingIsRefusedForAReportThatIsNotCurrent) {
    writeReports({{"Первый", "<Algoritm ClassName=\"TArifm\" AlgName=\"Арифм1\"/>"}, {"Второй"}});
    start();
    setup();
    ASSERT_TRUE(open("Первый"));
    for (const char *name : {"Первый", "Второй"}) {
        bool enabled = false;
        testing_support::WhenModal look([&](QWidget *w) {
            enabled = w->findChild<QCheckBox *>("ChBoxLinkToPsp")->isEnabled();
            // Cancelling leaves the report unchanged, so the second pass and the later binding
            // change start from the same state.
            w->findChild<QPushButton *>("BtnCancel")->click();
        });
        TfrmReportsTree::ItemReport(reportItem(name))->EditProperties(false);
        EXPECT_EQ(enabled, std::string(name) == "Первый") << name;
    }
    // A binding changed for the current report refreshes every algorithm's alias.
    testing_support::WhenModal change([](QWidget *w) {
        w->findChild<QCheckBox *>("ChBoxLinkToPsp")->setChecked(false);
        auto *f = w->findChild<TFrameSelDB *>();
        f->Alias = "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";
        ShowDBAlias(*f);
        // The alias is set in code instead of through the chooser, so the signal that tells the
        // dialog about a new database is emitted by hand.
        emit f->aliasChanged();
        w->findChild<QPushButton *>("BtnOk")->click();
    });
    EXPECT_EQ(CurrentReport->EditProperties(false), mrOk);
    EXPECT_FALSE(CurrentReport->LinkToPsp);
    // The report's single algorithm is "Арифм1", so its refresh is the last entry in the journal.
    EXPECT_EQ(script().journal.back(), "RefreshDBAlias Арифм1");
}

TEST(Dialogs, TheDropDialogStaysFivePixelsInsideTheScreen) {
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect work = screen->availableGeometry();
    QRect seen;
    QString title, first;
    testing_support::WhenModal answer([&](QWidget *w) {
        auto *d = qobject_cast<TfrmDropCfg *>(w);
        // Events are processed first so that the window has its final place and frame before its
        // geometry is read.
        processEvents(20);
        seen = d->frameGeometry();
        title = d->RdGrpDirect->title();
        first = d->RBtnHorz->text();
        d->RBtnVert->setChecked(true);
        d->ChBoxPars->setChecked(true);
        EXPECT_FALSE(testing_support::grabToPng(d, "JReports_drop_dialog").empty());
        d->BtnOk->click();
    });
    int direction = -1;
    bool codes = false;
    // The drop point is 10 pixels from the corner, too close for the dialog to fit. On a work area
    // from 0 to 1919 across, the point is 1909 and the right edge must end at 1914.
    EXPECT_EQ(AskDropAction(work.right() - 10, work.bottom() - 10, true, true, direction, codes), mrOk);
    EXPECT_EQ(seen.right(), work.right() - 5);
    EXPECT_EQ(seen.bottom(), work.bottom() - 5);
    EXPECT_EQ(title, " Создать бэнды ");
    EXPECT_EQ(first, "Горизонтальные");
    // The start value of -1 is neither choice, so 1 must have come from the vertical radio button.
    EXPECT_EQ(direction, 1);
    EXPECT_TRUE(codes);
    testing_support::WhenModal cancel([&](QWidget *w) {
        auto *d = qobject_cast<TfrmDropCfg *>(w);
        processEvents(20);
        seen = d->frameGeometry();
        EXPECT_FALSE(d->ChBoxPars->isEnabled());
        EXPECT_EQ(d->RdGrpDirect->title(), " Расположить выходы алгоритма ");
        d->BtnCancel->click();
    });
    // A point beyond the top left corner is pulled back to 5 pixels inside it. Both flags are
    // false this time, which changes the group title and disables the check box.
    EXPECT_EQ(AskDropAction(-300, -300, false, false, direction, codes), mrCancel);
    EXPECT_EQ(seen.left(), work.left() + 5);
    EXPECT_EQ(seen.top(), work.top() + 5);
}

TEST(Dialogs, TheOutputsFrameChecksByIndexAndTheSpaceKeyToggles) {
    TframeOuts frame;
    auto *a = new QTreeWidgetItem(frame.ElTrOuts, {"Среднее", "Среднее значение"});
    new QTreeWidgetItem(a, {"Мин", ""});
    new QTreeWidgetItem(frame.ElTrOuts, {"Макс", ""});
    // Indexes follow the tree depth first: 0 is "Среднее", 1 its child "Мин", 2 "Макс". The
    // unchecked one is therefore the child, not the second top-level item.
    frame.SetChecked({true, false, true});
    std::vector<bool> out(3);
    frame.GetChecked(out);
    EXPECT_EQ(out, (std::vector<bool>{true, false, true}));
    frame.ElTrOuts->setCurrentItem(a->child(0));
    // The key acts on the current item, index 1, so the flags go from true, false, true to all
    // true.
    QTest::keyClick(frame.ElTrOuts, Qt::Key_Space);
    frame.GetChecked(out);
    EXPECT_EQ(out, (std::vector<bool>{true, true, true}));
}

TEST_F(BuilderTest, BranchNameAndProjectInformation) {
    const auto a = writeTemplate({"А"}), b = writeTemplate({"Б"});
    // The list has one report inside a branch and one at the top level, plus an empty nested
    // branch. This shows that the totals of 2 and 2 count nested entries too.
    writeList("<Branch Name=\"Ветвь\"><Report ID=\"" + a.toString() + "\" Name=\"А\" Comments=\"\"/><Branch "
              "Name=\"Вложенная\"/></Branch><Report ID=\"" + b.toString() + "\" Name=\"Б\" Comments=\"\"/>");
    start();
    testing_support::WhenModal empty([](QWidget *w) {
        auto *d = qobject_cast<TfrmRpGrp *>(w);
        EXPECT_EQ(d->windowTitle(), "Добавление ветви");
        d->EdName->clear();
        EXPECT_FALSE(d->BtnOk->isEnabled());
        d->EdName->setText("Имя");
        EXPECT_TRUE(d->BtnOk->isEnabled());
        d->BtnOk->click();
    });
    // The name is passed in and out: the dialog's text replaces it on OK.
    QString name = "Новая ветвь";
    EXPECT_EQ(EditBranchName(name, true), mrOk);
    EXPECT_EQ(name, "Имя");
    std::vector<std::string> rows;
    testing_support::WhenModal info([&](QWidget *w) {
        auto *d = qobject_cast<TfrmProjInfo *>(w);
        for (int i = 0; i < d->LstView->topLevelItemCount(); ++i)
            rows.push_back((d->LstView->topLevelItem(i)->text(0) + " = " + d->LstView->topLevelItem(i)->text(1)).toStdString());
        d->BtnOk->click();
    });
    ShowProjectInfo();
    // Comparing whole vectors also fixes the number and order of the rows.
    EXPECT_EQ(rows, (std::vector<std::string>{"Наименование проекта = Рапортный проект",
                                              "Файл проекта = " + ProjectFile, "Количество ветвей в проекте = 2",
                                              "Количество рапортов в проекте = 2"}));
}

} // namespace
} // namespace jreports_test
