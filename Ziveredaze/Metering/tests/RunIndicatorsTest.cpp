// The readings collection form over the meter poller's collection thread, the controller poll
// thread in emulation, on a journal database with two controllers and their points.
#include "JournalDbFixture.h"
#include "RunIndicatorsForm.h"
#include "Screenshot.h"

#include "DutyClock.h"
#include "Jlogic.h"
#include "RunIndicators.h"
#include "SettingsFiles.h"

#include "Platform/Cp1251.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void exec(const std::string &file, const std::vector<std::string> &statements) {
    fb::Attachment db;
    db.attach(file, "SYSDBA", {}, "WIN1251");
    fb::Transaction tr(db);
    for (const std::string &s : statements)
        tr.execute(platform::toCp1251(s));
    tr.commit();
}

std::string record(int id, int journal, const std::string &xml) {
    return "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (" + std::to_string(id) + ", " +
           std::to_string(journal) + ", " + std::to_string(id) + ", '" + xml + "')";
}

// The real clock with the poll thread's start pause of our choosing.
class Clock : public dutyascue::DutyClock {
  public:
    explicit Clock(int driverStartMs) {
        DriverStartMs = driverStartMs;
        dutyascue::setDutyClock(this);
    }
    ~Clock() override { dutyascue::setDutyClock(nullptr); }
};

// Controllers 1001 and 1002 (GSM, emulated) with points 2001 and 2002; 1003 of type 0 is none.
struct Collection {
    jdb_test::JournalProject project;
    std::vector<std::string> animation;
    std::vector<int32_t> selected;
    int32_t journal = 11;
    TFormRunIndicators *form = nullptr;

    Collection() {
        exec(project.dbFile,
             {"INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (10, 'Контроллеры', 1)",
              "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (11, 'Точки учета', 2)",
              "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (101, 10, 'Название', 1, 37)",
              "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (111, 11, 'Имя', 1, 37)",
              "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (112, 11, 'УСПД', 2, 37)",
              record(1001, 10, "<R F101=\"ПС-1\"><ASCUE_USPD TypeUSPD=\"1\" PhoneGSM=\"+7900\"/></R>"),
              record(1002, 10, "<R F101=\"ПС-2\"><ASCUE_USPD TypeUSPD=\"1\" PhoneGSM=\"+7901\"/></R>"),
              record(1003, 10, "<R F101=\"Ручной\"><ASCUE_USPD TypeUSPD=\"0\"/></R>"),
              record(2001, 11, "<R F111=\"Ввод 1\" F112=\"1001\"><ASCUE_TU TypeTU=\"1\" Addr=\"17\"/></R>"),
              record(2002, 11, "<R F111=\"Ввод 2\" F112=\"1002\"><ASCUE_TU TypeTU=\"3\" Addr=\"18\"/></R>")});
        journaldb::AscueSettings &s = journaldb::ascueSettings();
        s = {};
        s.IDJrnlUSPD = 10;
        s.IDFieldUSPD = 101;
        s.IDJrnlTU = 11;
        s.IDFieldTU = 111;
        s.IDFieldRefUSPD = 112;
        s.EmulateGetData = true;
        s.MaskTypSignal = 0x80280821u; // powers and A+ half-hours besides the fixed kinds
        s.HistoryDepth = 5;
        RunIndicatorsHost host;
        host.animation = [this](bool visible, bool running) {
            animation.push_back(std::string(visible ? "shown" : "hidden") + (running ? " running" : ""));
        };
        host.selectedJournal = [this] { return journal; };
        host.selectedRecords = [this] { return selected; };
        form = CreateRunIndicators(host, nullptr);
    }
    ~Collection() {
        delete form;
        journaldb::ascueSettings() = {};
        SetJlogicEmulation(false);
    }
    std::string log() const { return form->Memo->toPlainText().toStdString(); }
    std::vector<std::string> readPoints() {
        return jdb_test::rows(project.dbFile, "SELECT DISTINCT ID_DOC_RECORD FROM INDICATORS ORDER BY 1");
    }
    QCheckBox *box(const char *name) { return form->findChild<QCheckBox *>(name); }
};

TEST(RunIndicators, AllControllers) {
    Clock clock(0);
    Collection c;
    EXPECT_EQ(RunIndicatorsForm(), c.form);
    EXPECT_TRUE(c.form->windowFlags() & Qt::WindowStaysOnTopHint);
    ShowRunIndicators();
    ASSERT_TRUE(c.form->isVisible());
    // The first showing took the settings.
    EXPECT_TRUE(c.box("POWERCheckBox")->isChecked());
    EXPECT_FALSE(c.box("VOLTAGECheckBox")->isChecked());
    EXPECT_TRUE(c.box("A_DIRECTCheckBox")->isChecked());
    for (const char *fixed : {"E_TOTAL_DIRECTCheckBox", "E_BEGIN_DAY_DIRECTCheckBox", "E_BEGIN_MONTH_DIRECTCheckBox"}) {
        EXPECT_TRUE(c.box(fixed)->isChecked()) << fixed;
        EXPECT_FALSE(c.box(fixed)->isEnabled()) << fixed;
    }
    EXPECT_EQ(c.form->DepthSpinEdit->value(), 5);
    EXPECT_TRUE(c.form->DepthSpinEdit->isEnabled());
    EXPECT_FALSE(c.form->ButtonRunSelected->isEnabled());
    EXPECT_FALSE(c.form->CancelButton->isVisible());
    EXPECT_FALSE(testing_support::grabToPng(c.form, "Metering_TFormRunIndicators").empty());
    // The half-hour box cleared by hand: the depth goes with it; "Из настроек" puts it back.
    QTest::mouseClick(c.box("A_DIRECTCheckBox"), Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_FALSE(c.form->DepthSpinEdit->isEnabled());
    QTest::mouseClick(c.form->ButtonDefault, Qt::LeftButton);
    EXPECT_TRUE(c.box("A_DIRECTCheckBox")->isChecked());
    EXPECT_TRUE(c.form->DepthSpinEdit->isEnabled());

    QTest::mouseClick(c.form->ButtonRunAll, Qt::LeftButton);
    EXPECT_EQ(c.form->PageControl1->currentWidget(), c.form->TabLog);
    EXPECT_EQ(c.log().rfind("Подготовка к запросу...", 0), 0u);
    EXPECT_FALSE(c.form->ButtonRunAll->isEnabled());
    EXPECT_TRUE(c.form->CancelButton->isVisible());
    EXPECT_EQ(c.form->ProgressBar1->maximum(), 2); // the type-0 record is no controller
    EXPECT_EQ(c.form->Routing(), 0);
    EXPECT_FALSE(RunIndicatorsRoutesMessages());
    QTRY_VERIFY_WITH_TIMEOUT(c.form->ButtonRunAll->isEnabled(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(c.log().find("Вычитывание завершено в") != std::string::npos, 60000);
    EXPECT_NE(c.log().find("ВНИМАНИЕ: работа в режиме эмуляции"), std::string::npos) << c.log();
    EXPECT_NE(c.log().find("Объект: ПС-1"), std::string::npos) << c.log();
    EXPECT_NE(c.log().find("Объект: ПС-2"), std::string::npos) << c.log();
    EXPECT_FALSE(c.form->CancelButton->isVisible());
    EXPECT_EQ(c.form->ProgressBar1->value(), 0);
    EXPECT_EQ(c.animation, (std::vector<std::string>{"shown", "shown running", "hidden"}));
    // The readings of both points were stored.
    EXPECT_EQ(c.readPoints(), (std::vector<std::string>{"2001", "2002"}));
    // The selection button only for the controller journal.
    EXPECT_FALSE(c.form->ButtonRunSelected->isEnabled());
    c.form->JournalSelected(10);
    EXPECT_TRUE(c.form->ButtonRunSelected->isEnabled());
    EXPECT_FALSE(testing_support::grabToPng(c.form, "Metering_TFormRunIndicators_log").empty());
    // "Закрыть" hides; the animation's click shows it again.
    QTest::mouseClick(c.form->ButtonClose, Qt::LeftButton);
    EXPECT_FALSE(c.form->isVisible());
    ToggleRunIndicators();
    EXPECT_TRUE(c.form->isVisible());
    EXPECT_EQ(c.form->PageControl1->currentWidget(), c.form->TabSettings);
}

TEST(RunIndicators, SelectedRecords) {
    Clock clock(0);
    Collection c;
    c.journal = 10;
    c.selected = {1002, 2001};
    ShowRunIndicators();
    c.form->JournalSelected(10);
    ASSERT_TRUE(c.form->ButtonRunSelected->isEnabled());
    QTest::mouseClick(c.form->ButtonRunSelected, Qt::LeftButton);
    // A record that is no controller counts towards the maximum but is not polled.
    EXPECT_EQ(c.form->ProgressBar1->maximum(), 2);
    EXPECT_TRUE(RunIndicatorsRoutesMessages());
    EXPECT_FALSE(c.form->ButtonRunSelected->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(c.form->ButtonRunAll->isEnabled(), 60000);
    EXPECT_TRUE(c.form->ButtonRunSelected->isEnabled());
    EXPECT_EQ(c.form->Thread()->ControllersDone(), 1);
    EXPECT_EQ(c.readPoints(), (std::vector<std::string>{"2002"}));
}

TEST(RunIndicators, Interrupted) {
    // The pass waits before its first poll until it is told to stop.
    Clock clock(600000);
    Collection c;
    ShowRunIndicators();
    QTest::mouseClick(c.form->ButtonRunAll, Qt::LeftButton);
    ASSERT_TRUE(c.form->CancelButton->isEnabled());
    QTest::mouseClick(c.form->CancelButton, Qt::LeftButton);
    EXPECT_FALSE(c.form->CancelButton->isEnabled());
    QTest::mouseClick(c.form->CancelButton, Qt::LeftButton); // a second press finds it disabled
    QTRY_VERIFY_WITH_TIMEOUT(c.form->ButtonRunAll->isEnabled(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(c.log().find("Вычитывание прервано") != std::string::npos, 60000);
    const std::string log = c.log();
    const size_t asked = log.find("Команда на прерывание процесса вычитывания...");
    ASSERT_NE(asked, std::string::npos) << log;
    EXPECT_EQ(log.find("Команда на прерывание процесса вычитывания...", asked + 1), std::string::npos) << log;
    EXPECT_LT(asked, log.find("Вычитывание прервано")) << log;
    // The stop is seen before the first controller or after it, never after the second.
    EXPECT_EQ(log.find("Объект: ПС-2"), std::string::npos) << log;
    EXPECT_LE(c.form->Thread()->ControllersDone(), 1);
    // A new start frees the old thread first and runs a whole pass.
    clock.DriverStartMs = 0;
    QTest::mouseClick(c.form->ButtonRunAll, Qt::LeftButton);
    EXPECT_NE(c.form->Thread(), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(c.form->ButtonRunAll->isEnabled(), 60000);
    EXPECT_EQ(c.form->Thread()->ControllersDone(), 2);
}

} // namespace
