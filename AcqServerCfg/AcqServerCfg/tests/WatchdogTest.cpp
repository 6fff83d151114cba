// The watchdog dialog against WDTCfg.ini files of a station folder and the stand-in WDT library.
#include "CfgFixture.h"
#include "ServerDialogs.h"

#include "Platform/IniFile.h"
#include "Screenshot.h"
#include "TempProject.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <cstdlib>

using namespace cfgp_test;

namespace {

// Each test gets its own fixture object and so its own temporary folder. The settings file and the
// library's call log both live in it, and nothing one test writes reaches another.
class WatchdogTest : public ::testing::Test {
  protected:
    // STUB_CALL_LOG has to be set before a dialog loads the library, because the tests read the
    // calls back from that file.
    void SetUp() override {
        ::setenv("STUB_CALL_LOG", (dir.path() + "wdt-calls.log").c_str(), 1);
        files.setStation(dir.path() + "Project.vpr", 0);
    }
    void TearDown() override { ::unsetenv("STUB_CALL_LOG"); }
    // A missing log file gives an empty list, so "never loaded" and "nothing logged since
    // clearCalls" look the same here. Empty pieces are skipped because splitting after the final
    // newline yields one.
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        QFile f(QString::fromStdString(dir.path() + "wdt-calls.log"));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &l : f.readAll().split('\n'))
                if (!l.isEmpty())
                    out.push_back(l.toStdString());
        return out;
    }
    void clearCalls() const { QFile::remove(QString::fromStdString(dir.path() + "wdt-calls.log")); }
    std::string ini(const char *key) const {
        platform::IniFile f(files.watchdogPath());
        EXPECT_TRUE(f.load());
        return f.readString("Cfg", key, "<none>");
    }
    static std::string stub() { return std::string(VERAN_BIN_DIR) + "/testmods/wdt_full/"; }

    testing_support::TempFolder dir;
    testing_support::TempFolder noLibrary;
    TStationServerFiles files;
    LogCapture log;
};

TEST_F(WatchdogTest, WithoutSettingsTheWatchdogIsOffAndOkWritesTheDefaults) {
    TfrmSetupWDT d(files, stub());
    d.show();
    EXPECT_FALSE(d.cbUse->isChecked());
    EXPECT_EQ(d.seTimeout->value(), 10);
    EXPECT_FALSE(d.btnTest->isEnabled());
    EXPECT_EQ(d.seTimeout->minimum(), 1);
    EXPECT_EQ(d.seTimeout->maximum(), 32767);
    EXPECT_FALSE(d.seTimeout->wrapping());
    QTest::mouseClick(d.btnOk, Qt::LeftButton);
    EXPECT_EQ(ini("Use"), "0");
    EXPECT_EQ(ini("Timeout"), "10");
    EXPECT_TRUE(calls().empty()) << "the library was never loaded";
}

TEST_F(WatchdogTest, WithoutTheLibraryTheBoxUnchecksItself) {
    TfrmSetupWDT d(files, noLibrary.path());
    d.show();
    // The click goes near the left edge at half height, where the box itself is drawn. A click in
    // the centre could miss, since a check box wider than its text reacts only over the box and
    // the text.
    QTest::mouseClick(d.cbUse, Qt::LeftButton, {}, QPoint(6, d.cbUse->height() / 2));
    // The click asks for the watchdog, no library is found in the empty folder, and the box must
    // end up off again with no library object held.
    EXPECT_FALSE(d.cbUse->isChecked());
    EXPECT_FALSE(d.Wdt);
    EXPECT_FALSE(d.btnSetup->isEnabled());
    QTest::mouseClick(d.btnOk, Qt::LeftButton);
    EXPECT_EQ(ini("Use"), "0");
}

TEST_F(WatchdogTest, TestTicksAndOkWritesTheLibrarysConfiguration) {
    // A timeout of 3 keeps the run short: the bar has three steps, so a few ticks empty it.
    files.saveWatchdog({true, 3, "0A1B"});
    TfrmSetupWDT d(files, stub());
    d.show();
    ASSERT_TRUE(d.cbUse->isChecked());
    // The library is already initialised once the dialog is shown with a saved "on", without a
    // click, and it is handed the saved configuration text.
    EXPECT_EQ(calls(), (std::vector<std::string>{"INITIALIZE WDT.so|0A1B|1"}));
    EXPECT_EQ(d.seTimeout->value(), 3);
    EXPECT_FALSE(d.btnReload->isEnabled());
    QTest::mouseClick(d.btnSetup, Qt::LeftButton);

    // Drops INITIALIZE and whatever the set-up click logged, so that the list compared after the
    // run holds the calls of the run alone.
    clearCalls();
    QTest::mouseClick(d.btnTest, Qt::LeftButton);
    EXPECT_TRUE(d.Testing);
    EXPECT_EQ(d.btnTest->text(), "Прервать тест");
    EXPECT_EQ(d.lblStatus->text(), "Перезагрузка таймера");
    EXPECT_EQ(d.pbTest->maximum(), 3);
    EXPECT_EQ(d.pbTest->value(), 3);
    EXPECT_FALSE(d.cbUse->isEnabled()) << "the box cannot change during a test";
    EXPECT_FALSE(d.btnSetup->isEnabled());
    EXPECT_TRUE(d.btnReload->isEnabled());
    // Only the timer's being active is checked. The ticks below are direct calls, so the run needs
    // no waiting.
    EXPECT_TRUE(d.Timer1->isActive());
    testing_support::grabToPng(&d, "watchdog_dialog");

    // Reloading: every tick restarts the watchdog and refills the bar.
    d.TimerTick();
    d.TimerTick();
    EXPECT_EQ(d.pbTest->value(), 3);
    // Released: the bar runs down, the watchdog is not restarted.
    QTest::mouseClick(d.btnReload, Qt::LeftButton);
    EXPECT_EQ(d.lblStatus->text(), "Останов перезагрузки таймера");
    // Five ticks against a bar of 3: three bring it to 0 and two more show that it stays there.
    for (int i = 0; i < 5; ++i)
        d.TimerTick();
    EXPECT_EQ(d.pbTest->value(), 0);
    QTest::mouseClick(d.btnReload, Qt::LeftButton);
    EXPECT_EQ(d.lblStatus->text(), "Перезагрузка таймера");
    QTest::mouseClick(d.btnTest, Qt::LeftButton);
    EXPECT_FALSE(d.Testing);
    EXPECT_EQ(d.btnTest->text(), "Начать тест");
    EXPECT_EQ(d.lblStatus->text(), "Таймер неактивен");
    EXPECT_EQ(d.pbTest->value(), 0);
    EXPECT_TRUE(d.cbUse->isEnabled());
    EXPECT_FALSE(d.btnReload->isEnabled());
    // The first START comes with the click on the test button and the other two with the two
    // reloading ticks. The five released ticks add none, and STOP comes with the second click on
    // the test button.
    EXPECT_EQ(calls(), (std::vector<std::string>{"SETTIMEOUT 3", "START", "START", "START", "STOP"}));

    QTest::mouseClick(d.btnOk, Qt::LeftButton);
    EXPECT_EQ(ini("Use"), "1");
    EXPECT_EQ(ini("Timeout"), "3");
    // The saved value is the library's own and replaces the "0A1B" loaded at the start. Its third
    // byte is 00, so a configuration cut at a zero byte would fail here.
    EXPECT_EQ(ini("Config"), "01AB007F") << "GETCONFIG in upper-case hex";
    // The dialog object still exists at this point, so the library is released by closing with OK
    // and not by the destructor.
    EXPECT_EQ(calls().back(), "DEINITIALIZE");
}

// With the box off there is no library configuration to store, so the saved one must survive while
// the changed timeout is still written.
TEST_F(WatchdogTest, OkWithTheWatchdogOffKeepsTheOldConfiguration) {
    files.saveWatchdog({false, 20, "DEADBEEF"});
    TfrmSetupWDT d(files, stub());
    d.show();
    EXPECT_FALSE(d.cbUse->isChecked());
    d.seTimeout->setValue(40);
    QTest::mouseClick(d.btnOk, Qt::LeftButton);
    EXPECT_EQ(ini("Use"), "0");
    EXPECT_EQ(ini("Timeout"), "40");
    EXPECT_EQ(ini("Config"), "DEADBEEF");
}

TEST_F(WatchdogTest, ClosingDuringATestStopsTheWatchdogBeforeTheLibraryGoes) {
    files.saveWatchdog({true, 10, ""});
    {
        TfrmSetupWDT d(files, stub());
        d.show();
        ASSERT_TRUE(d.cbUse->isChecked());
        QTest::mouseClick(d.btnTest, Qt::LeftButton);
        ASSERT_TRUE(d.Testing);
        // Cleared after the test run has begun, so that only the calls made by closing remain.
        clearCalls();
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
        // The order matters: STOP has to reach the library while it is still initialised. Both
        // calls are expected before the dialog leaves its scope.
        EXPECT_EQ(calls(), (std::vector<std::string>{"STOP", "DEINITIALIZE"}));
    }
    EXPECT_EQ(ini("Config"), "") << "Отмена writes nothing";
    EXPECT_EQ(ini("Use"), "1");
}

} // namespace
