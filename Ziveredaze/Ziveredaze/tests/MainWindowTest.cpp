// The main window on the real rights and events libraries and a journal database: start-up, the
// caption, the mode switch, the user change, the access settings, the parameters, the database
// information, closing.
#include "ProgramFixture.h"

#include "DspGlobals.h"
#include "DspMain.h"

#include "DataModule.h"
#include "DspParams.h"
#include "ModalWindow.h"
#include "UserCfg.h"
#include "Ziveredaze/Metering/RunIndicatorsForm.h"
#include "Evscommon.h"
#include "SettingsFiles.h"
#include "TestEnv.h"

#include "CommonUnits/ASCUEaddonUnit.h"
#include "CommonUnits/Veransplashform.h"
#include "CommonUnits/ZuzudazDll.h"
#include "Platform/Cp1251.h"
#include "Platform/MessageBox.h"
#include "Platform/Settings.h"
#include "Screenshot.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QLabel>
#include <QPointer>
#include <thread>
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Brings the tab that holds the widget to the front, as a person picks it first.
void showTabOf(QTabWidget *tabs, QWidget *w) {
    // Only the page that contains the widget matches, so the loop needs no break. A widget that
    // lies on no page leaves the current tab as it was.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(w))
            tabs->setCurrentIndex(i);
    testing_support::processEvents(10);
}

using ziv_test::ProgramProject;
using ziv_test::ProjectOptions;
using testing_support::processEvents;

// The part of the caption shared by all states. The tests append the mode and the user, and
// compare the whole string, spaces included.
const QString kTitle = QString::fromUtf8("Справочники и журналы - Test project");

// Polls the group until it holds at least count events, for at most 100 rounds. On a timeout it
// returns the shorter list instead of failing, so the caller's comparison has to report it. A
// count of 0 returns an empty list without reading.
std::vector<std::string> waitForEvents(const ProgramProject &p, const std::string &group, size_t count) {
    std::vector<std::string> got;
    for (int i = 0; i < 100 && got.size() < count; ++i) {
        got = p.events(group);
        // Events are pumped only when the last read fell short, so a successful read returns
        // without a further delay.
        if (got.size() < count)
            processEvents(200);
    }
    return got;
}

// Goes through one whole session: start, setup mode by key, work mode by method, close. The event
// lists at the end depend on exactly this order of steps.
TEST(MainWindow, StartModesAndCloseWithTheirEvents) {
    ProgramProject p;
    auto form = ziv_test::startMainWindow(p);
    ASSERT_TRUE(form->Started);
    ASSERT_FALSE(form->Closing);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), kTitle + " [ADMIN]");
    EXPECT_EQ(form->CurrentUser, "ADMIN");
    // One load of the database has been done by the start. The other tests read this counter to
    // tell a reload (2) from none (1).
    EXPECT_EQ(form->OpenDBCount, 1);
    EXPECT_FALSE(form->MEdit->menuAction()->isVisible());
    EXPECT_FALSE(form->actUserAccess->isEnabled());
    EXPECT_TRUE(form->MainMenuASCUE->isVisible());
    EXPECT_TRUE(form->Jrnls->actASCUE->isVisible());
    EXPECT_TRUE(form->Jrnls->actASCUE->isEnabled());
    ASSERT_TRUE(DM && DM->IBDb.attached());
    EXPECT_FALSE(testing_support::grabToPng(form.get(), "ziveredaze-main-work").empty());

    // F6 as a person presses it.
    form->activateWindow();
    // Qt delivers a window shortcut only in the active window, hence the activation before the
    // key.
    QTest::keyClick(form.get(), Qt::Key_F6);
    processEvents(20);
    EXPECT_TRUE(form->InSetupMode());
    EXPECT_EQ(form->windowTitle(), kTitle + QString::fromUtf8(" (Режим настройки) [ADMIN]"));
    // The action's text names the mode it would switch to, not the current one, so in setup mode
    // it offers the working mode.
    EXPECT_EQ(form->actMode->text(), QString::fromUtf8("Рабочий режим"));
    EXPECT_TRUE(form->MEdit->menuAction()->isVisible());
    EXPECT_TRUE(form->actUserAccess->isEnabled());
    EXPECT_EQ(DispAPI.EditMode, 1);
    EXPECT_FALSE(testing_support::grabToPng(form.get(), "ziveredaze-main-setup").empty());

    ASSERT_TRUE(form->SwitchMode());
    EXPECT_FALSE(form->InSetupMode());
    // After a round trip through setup mode the caption has two spaces before the bracket, while
    // straight after the start it has one. The comparison is exact, so a change in how the caption
    // is joined shows here.
    EXPECT_EQ(form->windowTitle(), kTitle + "  [ADMIN]");
    EXPECT_EQ(form->actMode->text(), QString::fromUtf8("Режим настройки"));
    EXPECT_FALSE(form->MEdit->menuAction()->isVisible());
    EXPECT_EQ(DispAPI.EditMode, 0);

    form->close();
    form.reset();
    // The closing event comes only after the window is closed, so this waits for two entries. The
    // comparison also fixes their order, start before close.
    EXPECT_EQ(waitForEvents(p, "DISPATCHER_START_STOP", 2),
              (std::vector<std::string>{"Запуск оперативного журнала диспетчера [ADMIN]",
                                        "Закрытие оперативного журнала диспетчера [ADMIN]"}));
    // Read once without waiting: both mode switches came before the close, whose event has already
    // been waited for.
    EXPECT_EQ(p.events("DISPATCHER_ADJUST"),
              (std::vector<std::string>{"Справочники и журналы переведён в режим настройки [ADMIN]",
                                        "Справочники и журналы возвращён в режим работы [ADMIN]"}));
    // The groups were made with the installation's password, not the application name.
    EXPECT_EQ(p.groupPassword("DISPATCHER_START_STOP"), evs::ScramblePassword("grp-Secret7"));
    EXPECT_EQ(p.groupPassword("DISPATCHER_ADJUST"), evs::ScramblePassword("grp-Secret7"));
    EXPECT_NE(p.groupPassword("DISPATCHER_ADJUST"), evs::ScramblePassword("Ziveredaze"));
    // The placement went to the settings store.
    platform::RegistryKey key("Software\\VERAN\\Ziveredaze\\MainForm");
    EXPECT_TRUE(key.contains("Placement"));
    EXPECT_TRUE(key.contains("PnlJrnlsAndFilters_Width"));
    EXPECT_TRUE(key.contains("PnlFilters_Height"));
}

// Without Ziveredaze.ini the question comes; any answer but Yes ends the start-up before the
// database is touched again: no settings file, no connection error, no start event.
TEST(MainWindow, NoSettingsFileGivenUpEndsQuietly) {
    // Each answer gets its own project and log, and one message box is expected per round, not a
    // running total.
    for (platform::MessageAnswer answer : {platform::MessageAnswer::Cancel, platform::MessageAnswer::No}) {
        ProjectOptions o;
        o.journalDb = false;
        ProgramProject p(o);
        testing_support::LogCapture log;
        platform::clearMessageAnswers();
        // The question is asked inside the start-up, so the answer has to be queued before the
        // window is made.
        platform::queueMessageAnswer(answer);
        auto form = ziv_test::startMainWindow(p);
        // A start-up that was given up still returns a window object. It is marked as closing and
        // is not shown.
        EXPECT_TRUE(form->Closing);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(platform::messageBoxesAsked(), 1) << log.all();
        EXPECT_TRUE(log.contains("Не найден файл настройки базы данных диспетчера")) << log.all();
        EXPECT_FALSE(log.contains("Ошибка при подключении")) << log.all();
        EXPECT_FALSE(QFile::exists(QString::fromStdString(p.iniFile)));
        EXPECT_EQ(form->UpgradeResult, -1);
        // The window is destroyed while the log is still being captured, so the checks below cover
        // its destructor too: it must neither try to connect nor ask again.
        form.reset();
        EXPECT_FALSE(log.contains("Ошибка при подключении")) << log.all();
        EXPECT_EQ(platform::messageBoxesAsked(), 1) << log.all();
        EXPECT_TRUE(p.events("DISPATCHER_START_STOP").empty());
    }
}

// A user who may not start the program: the start-up ends at the rights, before the question of
// the database and before any attachment.
TEST(MainWindow, RunApplicationRefusedEndsBeforeTheDatabase) {
    ProjectOptions o;
    o.user = "Guest";
    ProgramProject p(o);
    // With the settings file gone, a start-up that got as far as the database would log the
    // missing file. The absence of that line below is what shows that the rights are checked
    // first.
    QFile::remove(QString::fromStdString(p.iniFile));
    ziv_test::RejectDialogs reject;
    testing_support::LogCapture log;
    platform::clearMessageAnswers();
    auto form = ziv_test::startMainWindow(p);
    EXPECT_TRUE(form->Closing);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(log.contains("Не найден файл настройки")) << log.all();
    // Holds both when the data module was not created and when it exists without an attachment.
    EXPECT_FALSE(DM && DM->IBDb.attached());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(p.iniFile)));
    EXPECT_FALSE(form->Events) << "the events library is bound only after the rights";
}

// This user may start the program but may neither switch to setup mode nor open the access
// settings.
TEST(MainWindow, WithoutRightsSetupAndAccessChangeNothing) {
    ProjectOptions o;
    o.user = "Operator";
    ProgramProject p(o);
    ziv_test::RejectDialogs reject;
    auto form = ziv_test::startMainWindow(p);
    ASSERT_FALSE(form->Closing);
    const QString caption = form->windowTitle();
    EXPECT_EQ(caption, kTitle + " [Operator]");
    form->actMode->trigger();
    processEvents(20);
    EXPECT_FALSE(form->InSetupMode());
    EXPECT_EQ(form->windowTitle(), caption);
    EXPECT_FALSE(form->MEdit->menuAction()->isVisible());
    int dialogs = 0;
    // Stands in for the dialog. It would return true, so a call that slipped past the rights check
    // would show both in dialogs and as a reload in OpenDBCount.
    form->RunUserCfg = [&] {
        ++dialogs;
        return true;
    };
    // Called directly because the action is disabled outside setup mode, and triggering a disabled
    // action does nothing. This way the method's own check is exercised.
    form->UserAccess();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(form->OpenDBCount, 1);
    form->close();
    form.reset();
    // The result is dropped on purpose: the call serves as a wait, so that a mode event, had one
    // been written, would have had time to arrive before the group is found empty.
    waitForEvents(p, "DISPATCHER_START_STOP", 2);
    EXPECT_TRUE(p.events("DISPATCHER_ADJUST").empty());
}

TEST(MainWindow, UserChangeLeavesSetupModeAndTheSameUserReloadsNothing) {
    ProgramProject p;
    auto form = ziv_test::startMainWindow(p);
    ASSERT_FALSE(form->Closing);
    ASSERT_TRUE(form->SwitchMode());
    // The name of the current user again: no reload, and setup mode stays on.
    form->UserChanged("ADMIN");
    EXPECT_EQ(form->OpenDBCount, 1);
    EXPECT_TRUE(form->InSetupMode());
    // A different user causes a second load and brings the window back to work mode.
    form->UserChanged("Operator");
    EXPECT_EQ(form->OpenDBCount, 2);
    EXPECT_FALSE(form->InSetupMode());
    EXPECT_EQ(form->windowTitle(), kTitle + "  [Operator]");
    form->close();
    form.reset();
    EXPECT_EQ(waitForEvents(p, "DISPATCHER_ADJUST", 2).size(), 2u);
    // The return to work mode is recorded under ADMIN, although Operator is the new user. The mode
    // therefore has to be left before the new name is taken over.
    EXPECT_EQ(p.events("DISPATCHER_ADJUST").back(), "Справочники и журналы возвращён в режим работы [ADMIN]");
}

// The rights library calls back from a thread of its own: the change reaches the window in the
// main thread's order.
TEST(MainWindow, UserChangeFromAnotherThreadIsQueued) {
    ProgramProject p;
    auto form = ziv_test::startMainWindow(p);
    ASSERT_FALSE(form->Closing);
    ASSERT_NE(form->Rights->ShInit.CB_UserChange, nullptr);
    // The callback takes a plain char string in code page 1251, while the caption below is
    // compared as Unicode. A Cyrillic name shows that the conversion is done. The string outlives
    // the thread, which is joined before the test goes on.
    const std::string name = platform::toCp1251("Оператор");
    std::thread library([&] { form->Rights->ShInit.CB_UserChange(name.c_str()); });
    // After the join the callback has returned, but the main thread has not processed events yet.
    // That makes the next check certain: a count of 2 there would mean the reload ran in the wrong
    // thread.
    library.join();
    EXPECT_EQ(form->OpenDBCount, 1) << "nothing runs in the library's thread";
    processEvents(50);
    EXPECT_EQ(form->OpenDBCount, 2);
    EXPECT_EQ(form->windowTitle(), kTitle + QString::fromUtf8(" [Оператор]"));
}

TEST(MainWindow, AccessSettingsReloadOnlyAfterAnApply) {
    ProgramProject p;
    // A journal without fields, which every user sees; the frame opens it.
    p.exec("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (5, 'Common', 0)");
    auto form = ziv_test::startMainWindow(p);
    ASSERT_FALSE(form->Closing);
    // The inserted journal is the one the frame has opened, which gives the stored value checked
    // later a known number.
    ASSERT_EQ(form->Jrnls->CurrentJournalId(), 5);
    bool applied = false;
    int dialogs = 0;
    std::vector<std::string> lastJournal;
    // Captures by reference, so setting applied later changes what the second call returns. The
    // query runs at the moment the dialog would be open, and so sees what was stored before it.
    form->RunUserCfg = [&] {
        ++dialogs;
        // The frame stored what it keeps before the dialog opened.
        lastJournal = jdb_test::rows(p.dbFile, "SELECT DOC_ID FROM USER_SETTINGS WHERE DATA_TYPE = 6");
        return applied;
    };
    // The access action is enabled only in setup mode, so without this switch the trigger below
    // would do nothing.
    ASSERT_TRUE(form->SwitchMode());
    form->actUserAccess->trigger();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(lastJournal, std::vector<std::string>{"5"});
    EXPECT_EQ(form->OpenDBCount, 1);
    applied = true;
    form->actUserAccess->trigger();
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(form->OpenDBCount, 2);
    EXPECT_TRUE(form->InSetupMode()) << "a reload without a user change keeps the mode";
}

TEST(MainWindow, ParametersStoreTheLookAtOnceAndTheNestedFlagAtClose) {
    ProgramProject p;
    auto form = ziv_test::startMainWindow(p);
    ASSERT_FALSE(form->Closing);
    EXPECT_FALSE(form->ShowNestedDirR);
    // Replaces the dialog: it sets the flag through the reference and returns true, as an accepted
    // dialog does.
    form->RunDspParams = [](bool &nested) {
        nested = true;
        return true;
    };
    form->MParams->trigger();
    EXPECT_TRUE(form->ShowNestedDirR);
    EXPECT_EQ(jdb_test::rows(p.dbFile, "SELECT COUNT(*) FROM USER_SETTINGS WHERE DATA_TYPE = 4 AND NAME = 'ADMIN'"),
              std::vector<std::string>{"1"});
    // The flag has already changed in the window but is not yet in the settings file.
    EXPECT_FALSE(journaldb::readShowNestedDirR(p.iniFile));
    form->close();
    // Read while the window object still exists, so the write has to come from close() and not
    // from the destructor.
    EXPECT_TRUE(journaldb::readShowNestedDirR(p.iniFile));
}

// The splash shows the start-up's steps and goes when the start timer has run, whether the
// window shows or the start-up ended.
TEST(MainWindow, SplashLivesUntilTheStartTimer) {
    for (bool withDb : {true, false}) {
        ProjectOptions o;
        o.journalDb = withDb;
        ProgramProject p(o);
        // Clearing at the start of a round drops any answer left over from the one before.
        platform::clearMessageAnswers();
        platform::queueMessageAnswer(platform::MessageAnswer::Cancel);
        // A QPointer turns null when its object is deleted, so the test can see the splash go
        // without owning it.
        QPointer<TfrmVeranSplash> splash = new TfrmVeranSplash(kSplashZiveredaze);
        splash->show();
        QStringList progress;
        {
            // Built directly, not through the fixture's start function, so that the state between
            // the constructor and the start timer can be looked at.
            TfrmDspMain form(QStringList{"Ziveredaze", QString::fromStdString(p.projectFile())}, splash);
            EXPECT_FALSE(splash.isNull()) << "kept until the start timer";
            if (splash)
                progress << splash->LblProgress->text();
            EXPECT_EQ(form.Closing, !withDb);
            // Runs the event loop so that the start timer can fire, and gives up after 100 rounds.
            for (int i = 0; i < 100 && !form.Started; ++i)
                processEvents(10);
            EXPECT_TRUE(splash.isNull());
            EXPECT_EQ(form.isVisible(), withDb);
        }
        if (withDb)
            EXPECT_EQ(progress, QStringList{QString::fromUtf8("Обновление БД...")}) << "the last step's line";
        else
            EXPECT_EQ(progress, QStringList{QString::fromUtf8("Поиск БД...")});
    }
}

// The program's own dialogs, as a person answers them.
TEST(MainWindow, TheParametersAndAccessDialogsThemselves) {
    ProgramProject p;
    auto form = ziv_test::startMainWindow(p);
    ASSERT_FALSE(form->Closing);
    {
        // Set up before the trigger, because the trigger does not return while the modal dialog is
        // open. An ASSERT inside leaves only the lambda, not the test.
        testing_support::WhenModal answer([](QWidget *d) {
            auto *dlg = qobject_cast<journaldialogs::TfrmDspParams *>(d);
            ASSERT_NE(dlg, nullptr);
            EXPECT_FALSE(dlg->ChBoxShowNested->isChecked());
            showTabOf(dlg->PageControl, dlg->ChBoxShowNested);
            // On the box itself (the widget is wider than its text).
            QTest::mouseClick(dlg->ChBoxShowNested, Qt::LeftButton, {}, QPoint(8, dlg->ChBoxShowNested->height() / 2));
            QTest::mouseClick(dlg->BtnOk, Qt::LeftButton);
        });
        form->MParams->trigger();
        // Without this check a dialog that never opened would pass unnoticed, since the
        // expectations inside the lambda would not have run.
        EXPECT_TRUE(answer.ran());
    }
    EXPECT_TRUE(form->ShowNestedDirR);
    {
        // Cancel changes nothing.
        testing_support::WhenModal answer([](QWidget *d) {
            auto *dlg = qobject_cast<journaldialogs::TfrmDspParams *>(d);
            ASSERT_NE(dlg, nullptr);
            // The dialog opens with the value accepted in the first round. The click then clears
            // the box, and Cancel has to discard that, leaving the flag true.
            EXPECT_TRUE(dlg->ChBoxShowNested->isChecked());
            showTabOf(dlg->PageControl, dlg->ChBoxShowNested);
            // On the box itself (the widget is wider than its text).
            QTest::mouseClick(dlg->ChBoxShowNested, Qt::LeftButton, {}, QPoint(8, dlg->ChBoxShowNested->height() / 2));
            QTest::mouseClick(dlg->BtnCancel, Qt::LeftButton);
        });
        form->MParams->trigger();
        EXPECT_TRUE(answer.ran());
    }
    EXPECT_TRUE(form->ShowNestedDirR);
    ASSERT_TRUE(form->SwitchMode());
    {
        // Closed without a change: nothing is reloaded.
        testing_support::WhenModal answer([](QWidget *d) {
            auto *dlg = qobject_cast<journaldialogs::TFormUserCfg *>(d);
            ASSERT_NE(dlg, nullptr);
            QTest::mouseClick(dlg->BtnClose, Qt::LeftButton);
        });
        form->actUserAccess->trigger();
        EXPECT_TRUE(answer.ran());
    }
    EXPECT_EQ(form->OpenDBCount, 1);
}

// The readings collection form: made with the window, shown and hidden by the frame's action,
// gone with the window.
TEST(MainWindow, ReadingsCollectionFormLivesWithTheWindow) {
    ProgramProject p;
    auto form = ziv_test::startMainWindow(p);
    ASSERT_FALSE(form->Closing);
    QPointer<TFormRunIndicators> collection = RunIndicatorsForm();
    ASSERT_FALSE(collection.isNull());
    // As a child of the main window, the form is deleted by Qt together with it. The null checks
    // at the end rest on this.
    EXPECT_EQ(collection->parent(), form.get());
    EXPECT_FALSE(collection->isVisible());
    form->Jrnls->actRunIndicators->trigger();
    EXPECT_TRUE(collection->isVisible());
    form->Jrnls->actRunIndicators->trigger();
    EXPECT_FALSE(collection->isVisible());
    form->close();
    form.reset();
    EXPECT_TRUE(collection.isNull());
    // The accessor has to return null as well, or later callers would get a pointer to a deleted
    // form.
    EXPECT_EQ(RunIndicatorsForm(), nullptr);
}

TEST(MainWindow, DatabaseInformationAndHelp) {
    ProgramProject p;
    auto form = ziv_test::startMainWindow(p);
    ASSERT_FALSE(form->Closing);
    // Taken right before the text is built, since the text gives the size at that moment and a
    // growing file would make the two differ.
    const qint64 size = QFileInfo(QString::fromStdString(p.dbFile)).size();
    EXPECT_EQ(form->DBInfoText().toStdString(),
              "Файл БД:\n" + p.dbFile + "\n\nРазмер БД: " + ziveredaze::dbSizeText(size));
    // No help file is installed beside the program folder: F1 says so in the log, nothing opens.
    EXPECT_EQ(form->HelpFile(),
              QFileInfo(QCoreApplication::applicationDirPath() + "/../Help/Ziveredaze.chm").absoluteFilePath());
    // A precondition of the check below: with a help file present the logged line would not be
    // expected.
    ASSERT_FALSE(QFileInfo::exists(form->HelpFile()));
    testing_support::LogCapture log;
    form->MHelpFile->trigger();
    EXPECT_TRUE(log.contains("no help file")) << log.all();
}

} // namespace
