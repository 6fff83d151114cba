// The report button: its registration through the loaded package, its stored properties through
// the HMI's mimic code, the export names, a click driven against a server double started as a
// process (the call order, the builder's failures, a server killed mid-build, the HMI's windows
// disabled meanwhile) and the settings dialog over a nested report tree.
#include "BuildRp.h"
#include "RpsButton.h"
#include "RpsButtonCfg.h"

#include "JVisionFakeHost.h"
#include "ModalWindow.h"
#include "PackageTestKit.h"
#include "Screenshot.h"
#include "TempProject.h"
#include "TestEnv.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using testing_support::FakeHost;
using testing_support::LogCapture;

namespace {

// The fixture writes templates for kShift and kDaily. kGone has none on purpose and serves the
// tests of a missing template.
const TGUID kShift = TGUID::parse("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
const TGUID kDaily = TGUID::parse("{1B2C3D4E-5F60-7182-93A4-B5C6D7E8F90A}");
const TGUID kGone = TGUID::parse("{2C3D4E5F-6071-8293-A4B5-C6D7E8F90A1B}");

// Takes the place of the host's registration callback; returning true accepts the class whatever
// its arguments are.
bool acceptAll(TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *, const QString &) {
    return true;
}

// Reads the double's call log, one call per line. A file that cannot be opened gives an empty
// list, so a test may poll before the double has written anything, but a missing log and an empty
// one look alike.
QStringList readLines(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Builds the line that LogCapture holds for an error box: the caption, a colon and the text.
std::string box(const QString &text) {
    return (reports::kErrorCaption + ": " + text).toStdString();
}

// Runs the button inside the test process against a fake host, with RpsServerDouble as the
// builder. The double is steered through two environment variables: RPS_DOUBLE_LOG names the file
// that receives its calls, RPS_DOUBLE_SCRIPT says which call fails, dies or waits.
class ReportsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        project.writeText("Проект.prj", "", true);
        // The handler fills the caller's string by reference. It must be in place before
        // registration, which refuses an empty project file name.
        host.handle<void(QString &)>("GetProjectFileName",
                                     [this](QString &n) { n = QString::fromStdString(project.path("Проект.prj")); });
        // The main window's winId() is what the click test expects to find in the GetApplHandle
        // call.
        host.answer<QWidget *>("GetTopDockSite", &main);
        ASSERT_TRUE(reports::RegisterAllReportsClasses(&acceptAll, &host));
        reports::State().ServerProgram = QString::fromStdString(testing_support::binDir() + "/RpsServerDouble");
        // A fixed clock makes the time stamp in export names predictable: "20_12_2026 14_05_09".
        reports::State().Clock = [] { return QDateTime(QDate(2026, 12, 20), QTime(14, 5, 9)); };
        // The main window takes ownership of the mimic widget, so the fixture keeps only a plain
        // pointer.
        main.setCentralWidget(mimic = new QWidget);
        main.resize(400, 300);
        main.show();
        writeTemplate(kShift, "Сменный");
        writeTemplate(kDaily, "Суточный");
        // The double inherits the environment when it is started, so the variables have to be set
        // before the click, not before the button is created.
        qputenv("RPS_DOUBLE_LOG", calls.toLocal8Bit());
        qunsetenv("RPS_DOUBLE_SCRIPT");
    }
    // reports::State() outlives a single test. RaiseWindow in particular may hold a lambda that
    // refers to a test's local variables, so it must not survive into the next test.
    void TearDown() override {
        reports::ReleasePackage();
        reports::State().ServerProgram.clear();
        reports::State().RaiseWindow = nullptr;
        qunsetenv("RPS_DOUBLE_LOG");
        qunsetenv("RPS_DOUBLE_SCRIPT");
    }
    // Writes the least a template needs here: its ID and its name. substr(1, 36) removes the
    // braces for the file name, and writing again for the same ID replaces the name, which one
    // test relies on.
    void writeTemplate(const TGUID &id, const char *name) {
        project.writeText("JReports/Templates/" + id.toStdString().substr(1, 36) + ".xml",
                          std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Report ID=\"") + id.toStdString() +
                              "\" Name=\"" + name + "\"/>\n",
                          true);
    }
    // The button has the mimic as its parent and a unique_ptr as its owner. This works because the
    // pointer dies within the test, before the mimic, and a deleted QWidget takes itself off its
    // parent's list. show() is needed since a child added to a visible parent stays hidden until
    // then.
    std::unique_ptr<TRpsButton> button(const TGUID &id = kShift) {
        auto b = std::make_unique<TRpsButton>(mimic);
        b->PRpGUID = id;
        b->show();
        return b;
    }
    void click(TRpsButton *b) { QTest::mouseClick(b, Qt::LeftButton); }

    testing_support::TempProject project{"Рапорты"};
    testing_support::TempFolder work;
    // Initialised from work, which therefore has to be declared above it.
    const QString calls = QString::fromStdString(work.file("calls.txt"));
    FakeHost host;
    QMainWindow main;
    QWidget *mimic = nullptr;
};

// Checks the built package from outside, first what it registers, then which answers of the host
// make it refuse. The final part creates a button through the package and reads its defaults.
TEST(ReportsPackage, RegistersTheButtonAndNeedsAProject) {
    testing_support::PackageUnderTest package(REPORTS_FILE);
    ASSERT_TRUE(package.loaded()) << package.error();
    ASSERT_TRUE(package.registered());
    ASSERT_EQ(package.classes().size(), 1u);
    const auto &c = package.classes().front();
    EXPECT_EQ(c.id, reports::kRpsButtonClassId);
    EXPECT_STREQ(c.meta->className(), "TRpsButton");
    EXPECT_EQ(c.name, QStringLiteral("Кнопка формирования рапорта"));
    EXPECT_EQ(c.comments, QStringLiteral("Кнопка формирования рапорта"));
    EXPECT_EQ(c.palettePage, QStringLiteral("Рапорта"));
    EXPECT_TRUE(c.hasIcon);

    // With a host: the project info and a project file name are needed.
    FakeHost host;
    // Refusing the interface makes registration fail before a project name matters; allowing it
    // again leaves the missing name as the only obstacle.
    host.refuse(IJVProjectInfo::IID);
    EXPECT_FALSE(package.registerWithHost(&host));
    host.allow(IJVProjectInfo::IID);
    EXPECT_FALSE(package.registerWithHost(&host)) << "empty project file name";
    // The default export path is derived from this name: the project's folder /tmp/x/ followed by
    // JReports/Results/Result.xls.
    host.handle<void(QString &)>("GetProjectFileName", [](QString &n) { n = "/tmp/x/Проект.prj"; });
    EXPECT_TRUE(package.registerWithHost(&host));
    QWidget mimic;
    // Declared after mimic, so the button is deleted before its parent.
    std::unique_ptr<TControl> b(package.create("TRpsButton", &mimic));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->property("PXLSFileName").toString(), QStringLiteral("/tmp/x/JReports/Results/Result.xls"));
    EXPECT_EQ(b->size(), QSize(75, 25));
    EXPECT_EQ(b->property("Caption").toString(), QStringLiteral("Рапорт"));
    EXPECT_EQ(b->toolTip(), QStringLiteral("Сформировать рапорт"));
    EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(JVMOI::Supports<IMOAdjust>(b.get()));
    EXPECT_TRUE(JVMOI::Supports<IMOProperties>(b.get()));
    EXPECT_TRUE(JVMOI::Supports<IMOFormTransparency>(b.get()));
    EXPECT_TRUE(JVMOI::Supports<IMOResize>(b.get()));
    EXPECT_FALSE(JVMOI::Supports<IMOXMLSaveRestore>(b.get()));
    package.deinit();
}

TEST(ReportsPackage, StoredPropertiesSurviveTheMimicFileAndFollowTheScale) {
    testing_support::PackageUnderTest package(REPORTS_FILE);
    ASSERT_TRUE(package.registered());
    // The button is saved, loaded and saved again. Equal texts show that loading loses or alters
    // nothing that saving writes.
    const auto trip = testing_support::saveLoadSave(package.classes().front(), [](TControl *c) {
        c->setProperty("Caption", QStringLiteral("Суточный"));
        c->setProperty("PBaseFontSize", 9);
        // Given in lower case but expected in upper case in the saved text, which shows that the
        // GUID is parsed and written anew, not kept as the string it came in.
        c->setProperty("PRpGUID", QStringLiteral("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}"));
        c->setProperty("PRpName", QStringLiteral("Сменный"));
        c->setProperty("PExp2XLS", true);
        c->setProperty("PXLSFileAddTime", true);
        c->setProperty("PXLSOpenDoc", false);
        c->setProperty("PXLSFileName", QStringLiteral("/отчёты/Result.xls"));
        c->setProperty("Flat", true);
    });
    EXPECT_EQ(trip.first, trip.second);
    EXPECT_NE(trip.first.find("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"), std::string::npos) << trip.first;
    EXPECT_NE(trip.first.find("/отчёты/Result.xls"), std::string::npos) << trip.first;

    // The list in its order; the font restored before its base size, which rescales it.
    TRpsButton b(nullptr);
    TMOPropList list;
    b.GetStoredMOPropList(list);
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names << list.GetItem(i)->Name;
    // The order is part of the contract: loading follows it, and Font at index 3 must come before
    // PBaseFontSize at index 4.
    EXPECT_EQ(names, QStringList({"Caption", "ShowHint", "Hint", "Font", "PBaseFontSize", "Flat", "Transparent",
                                  "PRpGUID", "PRpName", "PShowFormedRp", "PPrintFormedRp", "PExp2XLS", "PXLSFileName",
                                  "PXLSFileAddDate", "PXLSFileAddTime", "PXLSOpenDoc"}));
    EXPECT_EQ(list.GetItem(4)->Text, QStringLiteral("Размер шрифта"));
    b.ScaleChanged(1.5);
    // A stored font may carry a size from another scale. Here 20 is set first, then the base size
    // 9 at scale 1.5 replaces it with 13, from 13.5 with the fraction dropped.
    TFont f = b.Font();
    f.Size = 20;
    b.setProperty("Font", QVariant::fromValue(f));
    b.setProperty("PBaseFontSize", 9);
    EXPECT_EQ(b.Font().Size, 13);
    b.ScaleChanged(0.75);
    // 9 * 0.75 = 6.75, again cut down to 6 and not rounded to 7.
    EXPECT_EQ(b.Font().Size, 6);
    b.setProperty("PRpGUID", QStringLiteral("no GUID"));
    // Text that is not a GUID leaves the button with a null GUID, the same state as a button
    // without a report.
    EXPECT_TRUE(b.PRpGUID.isNull());
}

TEST(ReportsPackage, ExportNames) {
    const QDateTime now(QDate(2026, 12, 20), QTime(14, 5, 9));
    // Without date and time the name passes unchanged. With either of them the stamp goes before
    // the extension, which becomes .xls whether the name had .xls, .xlsx or none. The dot in the
    // folder "Results.old" must not be taken for the start of an extension.
    struct Case {
        const char *name;
        bool date, time;
        const char *result;
    } cases[] = {
        {"/p/JReports/Results/Result.xls", false, false, "/p/JReports/Results/Result.xls"},
        {"/p/JReports/Results/Result.xls", true, true, "/p/JReports/Results/Result 20_12_2026 14_05_09.xls"},
        {"/p/JReports/Results/Result", true, false, "/p/JReports/Results/Result 20_12_2026.xls"},
        {"/p/Results.old/Result", false, true, "/p/Results.old/Result 14_05_09.xls"},
        {"/p/r/Сводка.xlsx", true, false, "/p/r/Сводка 20_12_2026.xls"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(reports::ExportFileName(QString::fromUtf8(c.name), c.date, c.time, now), QString::fromUtf8(c.result))
            << c.name;
    // A zero minute and second keep both digits, and the date passed in stays out of the name when
    // only the time is asked for.
    EXPECT_EQ(reports::ExportFileName("/p/R.xls", false, true, QDateTime(QDate(2026, 1, 2), QTime(23, 0, 0))),
              "/p/R 23_00_00.xls");
}

// Fixes the protocol with the builder: open the project, load, pass the main window, generate,
// then show, print and export, each of the last three only if the button asks for it.
TEST_F(ReportsFixture, AClickRunsTheWholeSequenceInOrder) {
    auto b = button();
    // A stale name, to show that the click replaces it with the one in the template.
    b->PRpName = "старое имя";
    b->PPrintFormedRp = true;
    b->PExp2XLS = true;
    b->PXLSFileAddDate = b->PXLSFileAddTime = true;
    b->PXLSFileName = QString::fromStdString(project.path("JReports/Results/Result.xls"));
    LogCapture log(reports::kErrorCaption.toStdString());
    // Returns only when the build has ended, so the log can be read at once.
    click(b.get());
    const QString prj = QString::fromStdString(project.path("Проект.prj"));
    // PShowFormedRp and PXLSOpenDoc are not set above, so ShowFormedReport and the final 1 of the
    // export call come from the button's defaults.
    EXPECT_EQ(readLines(calls),
              QStringList({"Init " + prj, "LoadReport {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}",
                           "GetApplHandle " + QString::number(main.winId()), "GenerateLoadedReport 1",
                           "ShowFormedReport", "PrintFormedReport",
                           "ExpFormedRpToXLS " + QString::fromStdString(project.path("JReports/Results/")) +
                               "Result 20_12_2026 14_05_09.xls 1"}));
    EXPECT_TRUE(log.empty()) << log.all();
    EXPECT_EQ(b->PRpName, QStringLiteral("Сменный")) << "the template's name";
    EXPECT_TRUE(b->isEnabled());
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(b->Building());
    // A finished build leaves no worker behind; a further click has to start from this state.
    EXPECT_EQ(reports::State().Worker, nullptr);

    // Only what the button asks for.
    QFile::remove(calls);
    b->PShowFormedRp = b->PPrintFormedRp = false;
    b->PXLSOpenDoc = false;
    b->PXLSFileAddDate = b->PXLSFileAddTime = false;
    click(b.get());
    // mid(4) skips the four calls made for any successful build, from Init to
    // GenerateLoadedReport. With showing and printing off, only the export is left, now ending in
    // 0 because the file is not to be opened.
    EXPECT_EQ(readLines(calls).mid(4), QStringList({"ExpFormedRpToXLS " + b->PXLSFileName + " 0"}));
}

// The failures differ in weight. A failed load or generation ends the build at that call; a failed
// print is reported but the export still runs, so two boxes can come from one click; a failed
// GetApplHandle is passed over without a box.
TEST_F(ReportsFixture, TheBuildersFailuresAreShownAndEndTheBuild) {
    struct Case {
        const char *script;
        // Empty when no box at all is expected.
        QString message;
        QStringList lastCalls; // after Init
    } cases[] = {
        {"LoadReport=1",
         "Ошибка при загрузке рапорта 'Сменный'!",
         {"LoadReport {0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"}},
        {"GenerateLoadedReport=1", "Ошибка при формировании рапорта 'Сменный'!", {"GenerateLoadedReport 1"}},
        {"PrintFormedReport=1;ExpFormedRpToXLS=1",
         "Ошибка при печати рапорта 'Сменный'!",
         {"PrintFormedReport", "ExpFormedRpToXLS /x/Result.xls 1"}},
        {"GetApplHandle=1", QString(), {"PrintFormedReport", "ExpFormedRpToXLS /x/Result.xls 1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        QFile::remove(calls);
        // Replaces the script of the previous case. Entries are separated by semicolons, each
        // naming a call and its outcome.
        qputenv("RPS_DOUBLE_SCRIPT", c.script);
        auto b = button();
        b->PShowFormedRp = false;
        b->PPrintFormedRp = b->PExp2XLS = true;
        b->PXLSFileName = "/x/Result.xls";
        LogCapture log(reports::kErrorCaption.toStdString());
        click(b.get());
        const QStringList got = readLines(calls);
        // Compares only the end of the log. For "LoadReport=1" the last line must be the
        // LoadReport call itself, which also proves that nothing was called after it.
        EXPECT_EQ(got.mid(got.size() - c.lastCalls.size()), c.lastCalls);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(log.empty()) << log.all();
        } else {
            EXPECT_TRUE(log.contains(box(c.message))) << log.all();
        }
        // Checked apart from the message above because in this case the export error comes in
        // addition to the print error.
        if (QString(c.script).contains("ExpFormedRpToXLS"))
            EXPECT_TRUE(log.contains(box("Ошибка при экспорте рапорта 'Сменный' в файл\n/x/Result.xls"))) << log.all();
        EXPECT_TRUE(b->isEnabled());
        EXPECT_TRUE(main.isEnabled());
    }
}

// Covers a builder that cannot be started and one that disappears during a call. In both cases the
// user gets one box and the windows are usable again.
TEST_F(ReportsFixture, NoServerAndAServerKilledMidBuild) {
    {
        // A path in the test's own folder at which nothing was created.
        reports::State().ServerProgram = QString::fromStdString(work.file("нет такой программы"));
        auto b = button();
        LogCapture log(reports::kErrorCaption.toStdString());
        click(b.get());
        ASSERT_EQ(log.size(), 1u) << log.all();
        // Only part of the text is compared, so the rest of the message is left open.
        EXPECT_NE(log.all().find("Не удалось запустить"), std::string::npos) << log.all();
        EXPECT_TRUE(b->isEnabled());
        EXPECT_TRUE(main.isEnabled());
        reports::State().ServerProgram = QString::fromStdString(testing_support::binDir() + "/RpsServerDouble");
        QFile::remove(calls);
        click(b.get());
        // The five calls are Init, LoadReport, GetApplHandle, GenerateLoadedReport and
        // ShowFormedReport; printing and export are off by default.
        EXPECT_EQ(readLines(calls).size(), 5) << "the button works again";
    }
    {
        QFile::remove(calls);
        // The double ends in the middle of GenerateLoadedReport instead of answering it.
        qputenv("RPS_DOUBLE_SCRIPT", "GenerateLoadedReport=die");
        auto b = button();
        // Export is switched on so that a step remains after the loss. The single box expected
        // below shows that the later steps are dropped and do not each report an error.
        b->PExp2XLS = true;
        LogCapture log(reports::kErrorCaption.toStdString());
        click(b.get());
        EXPECT_TRUE(log.contains(box("Потеряна связь с сервером рапортов"))) << log.all();
        EXPECT_EQ(log.size(), 1u) << log.all();
        EXPECT_FALSE(readLines(calls).contains("ShowFormedReport"));
        EXPECT_TRUE(b->isEnabled());
        EXPECT_TRUE(main.isEnabled());
        // The window number belonged to the dead process and must not be kept for raising.
        EXPECT_EQ(reports::State().BuilderWindow, 0);
    }
}

// Looks at the HMI in the middle of a build. The double holds GenerateLoadedReport until the gate
// file exists, and a timer takes the measurements and then creates that file. This works only
// while the click keeps processing events as it waits; if it blocked them, the gate would not
// open.
TEST_F(ReportsFixture, TheWindowsAreDisabledAndTheForegroundTimerRunsWhileTheReportIsBuilt) {
    const QString gate = QString::fromStdString(work.file("gate"));
    qputenv("RPS_DOUBLE_SCRIPT", ("GenerateLoadedReport=gate:" + gate).toLocal8Bit());
    QWidget other;
    other.show();
    auto b = button();
    std::vector<qint64> raised;
    std::vector<bool> ticks;
    // Records the window numbers instead of raising anything. It refers to the local vector, so
    // TearDown has to reset it.
    reports::State().RaiseWindow = [&](qint64 id) { raised.push_back(id); };
    // The initial values are the opposite of what is expected, so a probe that did not run cannot
    // pass for a good result.
    struct Seen {
        bool main = true, other = true, button = true, timer = false;
        int interval = 0;
        bool checked = false;
    } seen;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // Waits until the log shows the double inside the call. The second condition guards
        // against re-entry: waiting for the window below processes events, and the probe may fire
        // again meanwhile.
        if (!readLines(calls).contains("GenerateLoadedReport 1") || seen.checked)
            return;
        // Taken before the window is activated, and checked is set here too, ahead of the nested
        // wait. The timer exists only during a build, hence the tests for null.
        seen = {main.isEnabled(),
                other.isEnabled(),
                b->isEnabled(),
                reports::State().Timer && reports::State().Timer->isActive(),
                reports::State().Timer ? reports::State().Timer->interval() : 0,
                true};
        // The HMI is the active application: the builder's window is raised.
        main.windowHandle()->requestActivate();
        // The tick is called directly, so the test need not wait for the timer's 1000 ms. It runs
        // only if the main window has really become active.
        ticks.push_back(QTest::qWaitForWindowActive(main.windowHandle()) && reports::ForegroundTick());
        // Opening for writing creates the empty file, which is all the double waits for.
        QFile g(gate);
        g.open(QIODevice::WriteOnly);
    });
    probe.start(20);
    click(b.get());
    // Without a completed probe the values below would mean nothing, so the test stops here.
    ASSERT_TRUE(seen.checked);
    EXPECT_FALSE(seen.main);
    EXPECT_FALSE(seen.other);
    EXPECT_FALSE(seen.button);
    EXPECT_TRUE(seen.timer);
    EXPECT_EQ(seen.interval, 1000);
    EXPECT_EQ(ticks, std::vector<bool>({true}));
    EXPECT_EQ(raised, std::vector<qint64>{0x5A00001}) << "the double's window, once";
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(other.isEnabled());
    EXPECT_TRUE(b->isEnabled());
    // Timer and window number last for one build only; leftovers would let a tick raise a window
    // of a builder that is gone.
    EXPECT_EQ(reports::State().Timer, nullptr);
    EXPECT_EQ(reports::State().BuilderWindow, 0);
}

// A build must not hold up the end of the program or the closing of a project. Both are triggered
// from a timer while the click is still waiting for the builder.
TEST_F(ReportsFixture, TheProgramsQuitOrTheProjectsCloseCutsABuildShort) {
    // The double never answers GenerateLoadedReport; the quit or DEINITMOBPL comes meanwhile.
    qputenv("RPS_DOUBLE_SCRIPT",
            ("GenerateLoadedReport=gate:" + QString::fromStdString(work.file("never"))).toLocal8Bit());
    // The closing case has to stay last: ReleasePackage clears the project file name, and the loop
    // does not set it again.
    struct Case {
        const char *what;
        std::function<void()> meanwhile;
    } cases[] = {
        {"the program quits", [] { QCoreApplication::exit(0); }},
        {"the project closes",
         [] {
             reports::ReleasePackage();
             // ReleasePackage runs here inside the click's own wait, so the Worker pointer is
             // still set. The thread must have finished by now, since it must not run on in a
             // package that has been let go; the pointer itself is null only after the click
             // returns.
             EXPECT_TRUE(reports::State().Worker->isFinished()) << "joined before the package lets go";
             EXPECT_TRUE(reports::State().ProjectFileName.isEmpty());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(calls);
        auto b = button();
        // Lets the interruption happen once, although the probe keeps firing every 20 ms until the
        // click returns.
        bool done = false;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            // Interrupts only when the builder is known to be in the call it will not answer.
            if (!done && readLines(calls).contains("GenerateLoadedReport 1")) {
                done = true;
                c.meanwhile();
            }
        });
        probe.start(20);
        LogCapture log(reports::kErrorCaption.toStdString());
        click(b.get());
        probe.stop();
        // A quit stays pending for event loops until an application loop takes it.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        // Takes up the quit left by the first case, which could otherwise cut short the next
        // build's wait. The zero timer above makes this loop end in the closing case too, where no
        // quit was asked for.
        QCoreApplication::exec();
        EXPECT_TRUE(done);
        // Cutting a build short on purpose is not an error, so no box may appear, not even the one
        // for a lost connection.
        EXPECT_TRUE(log.empty()) << log.all();
        EXPECT_EQ(reports::State().Worker, nullptr);
        EXPECT_TRUE(main.isEnabled());
        EXPECT_TRUE(b->isEnabled());
        EXPECT_FALSE(readLines(calls).contains("ShowFormedReport"));
    }
}

// With no template to read, the message can only use the name stored in the button, which is empty
// for a button that has not been given a report.
TEST_F(ReportsFixture, AMissingTemplateAtTheClickIsReportedByTheNameItHad) {
    LogCapture log(reports::kErrorCaption.toStdString());
    auto gone = button(kGone);
    gone->PRpName = "Удалённый";
    click(gone.get());
    // A default TGUID, as in a button freshly placed on a mimic.
    auto fresh = button(TGUID());
    click(fresh.get());
    EXPECT_EQ(log.lines(), std::vector<std::string>({box("Для рапорта 'Удалённый' не найден файл шаблона!"),
                                                     box("Для рапорта '' не найден файл шаблона!")}));
    // The template is looked for before the builder is launched; the double would have created the
    // log with its first call.
    EXPECT_FALSE(QFile::exists(calls)) << "no server was started";

    // The name follows the template's from the next click on.
    auto b = button();
    click(b.get());
    EXPECT_EQ(b->PRpName, QStringLiteral("Сменный"));
    // Same ID, new name. The button still holds "Сменный" from the click before.
    writeTemplate(kShift, "Сменный (новый)");
    // The forced load error makes the name visible in a box. That it is the new one shows that the
    // template's name is read before the builder is asked to load.
    qputenv("RPS_DOUBLE_SCRIPT", "LoadReport=1");
    click(b.get());
    EXPECT_TRUE(log.contains(box("Ошибка при загрузке рапорта 'Сменный (новый)'!"))) << log.all();
}

// Adds the list of reports that the settings dialog shows as a tree.
class RpsButtonCfgTest : public ReportsFixture {
  protected:
    // The base comes first, as it registers the package for this project and writes the two
    // templates.
    void SetUp() override {
        ReportsFixture::SetUp();
        // The list is made to be awkward: a branch inside a branch, a report whose template does
        // not exist (kGone), and an unknown element holding a second entry for kDaily that must
        // not turn up in the tree.
        project.writeText("JReports/Templates/ReportsList.xml",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ReportsList><Branch Name=\"Цех\">"
                          "<Report ID=\"" +
                              kShift.toStdString() +
                              "\" Name=\"Сменный\"/><Branch Name=\"Архив\">"
                              "<Report ID=\"" +
                              kGone.toStdString() +
                              "\" Name=\"Удалённый\"/></Branch></Branch>"
                              "<Other Name=\"x\"><Report ID=\"" +
                              kDaily.toStdString() +
                              "\" Name=\"Скрытый\"/></Other>"
                              "<Report ID=\"" +
                              kDaily.toStdString() + "\" Name=\"Суточный\"/></ReportsList>\n",
                          true);
    }
    // Searches at every depth for the exact text and returns the first match, or null. Where the
    // result is used directly, the item has to exist.
    static QTreeWidgetItem *find(QTreeWidget *t, const QString &text) {
        const auto found = t->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
};

// Follows one dialog through its life: the initial state taken from the button, controls that
// depend on each other, an OK that is refused, the file choice and an OK that is accepted.
TEST_F(RpsButtonCfgTest, TheTreeTheControlsAndOk) {
    auto b = button(kDaily);
    b->SetHint("Подсказка кнопки");
    b->SetShowHint(false);
    b->SetPBaseFontSize(10);
    // Base size 10 at scale 2.0 gives the button a font of 20, so the dialog's 10 can only come
    // from the base size.
    b->ScaleChanged(2.0);
    TfrmRpsButtonCfg dlg(b.get());
    // False when the list could not be read; the tree is examined only after this.
    ASSERT_TRUE(dlg.ListRead());
    // isVisible() is false for the children of a hidden window, so the visibility checks below
    // need the dialog on screen.
    dlg.show();
    QTreeWidget *t = dlg.TrReports;
    // The two are the folder "Цех" and the report "Суточный" that follows the unknown element.
    ASSERT_EQ(t->topLevelItemCount(), 2) << "the unknown element is skipped with its content";
    EXPECT_EQ(t->topLevelItem(0)->text(0), QStringLiteral("Цех"));
    EXPECT_EQ(t->topLevelItem(0)->child(1)->child(0)->text(0), QStringLiteral("Удалённый"));
    EXPECT_EQ(find(t, "Скрытый"), nullptr);
    // The button's report is selected; the missing template is struck out.
    ASSERT_EQ(t->currentItem(), t->topLevelItem(1));
    EXPECT_TRUE(find(t, "Удалённый")->font(0).strikeOut());
    EXPECT_FALSE(find(t, "Сменный")->font(0).strikeOut());
    EXPECT_EQ(dlg.CaptionFont().Size, 10) << "the base size, not the scaled one";
    EXPECT_FALSE(dlg.EdHint->isEnabled());
    EXPECT_TRUE(dlg.ChBoxForm->isChecked());
    // Forming the report is the base of the other steps, so its box is ticked and cannot be
    // changed.
    EXPECT_FALSE(dlg.ChBoxForm->isEnabled());
    EXPECT_FALSE(dlg.EdFile->isEnabled());
    EXPECT_FALSE(dlg.ChBoxTransparent->isVisible());
    QTest::mouseClick(dlg.ChBoxFlat, Qt::LeftButton);
    // Transparency is offered only for a flat button, so its box appears with the tick in Flat.
    EXPECT_TRUE(dlg.ChBoxTransparent->isVisible());
    QTest::mouseClick(dlg.ChBoxExport, Qt::LeftButton);
    // Without export these controls have no use; one tick enables them as a group.
    for (QWidget *w : std::initializer_list<QWidget *>{dlg.EdFile, dlg.BtnFile, dlg.LblAdd, dlg.ChBoxDate,
                                                       dlg.ChBoxTime, dlg.ChBoxOpen})
        EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(dlg.BtnOk->isEnabled());
    t->setCurrentItem(t->topLevelItem(0));
    // A folder carries no report, so there is nothing to confirm.
    EXPECT_FALSE(dlg.BtnOk->isEnabled()) << "a folder";
    t->expandItem(t->topLevelItem(0));

    // OK on the missing template: the box, the dialog stays, nothing changes.
    t->setCurrentItem(find(t, "Удалённый"));
    // A report with a missing template can still be selected and OK stays enabled. The file is
    // checked only when OK is pressed.
    ASSERT_TRUE(dlg.BtnOk->isEnabled());
    LogCapture log(reports::kErrorCaption.toStdString());
    QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
    EXPECT_EQ(log.lines(), std::vector<std::string>({box("Для рапорта 'Удалённый' не найден файл шаблона!")}));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(b->PRpGUID, kDaily);
    // Flat is ticked in the dialog by now, yet the button is unchanged: the settings reach it only
    // through an accepted OK.
    EXPECT_FALSE(b->Flat());

    testing_support::grabToPng(&dlg, "Reports_RpsButtonCfg");

    // "...": a save dialog starting at the current file; a name without extension gets ".xls".
    project.makeFolder("JReports/Results");
    // Without an extension, so that the dialog has to add one.
    const QString chosen = QString::fromStdString(work.path()) + "Сводка";
    QString startedIn;
    // Prepared before the click, because the click does not return while the file dialog is open.
    testing_support::WhenModal pick([&](QWidget *w) {
        auto *fd = qobject_cast<QFileDialog *>(w);
        ASSERT_TRUE(fd);
        EXPECT_EQ(fd->windowTitle(), QStringLiteral("Выберите файл Microsoft Excel"));
        EXPECT_EQ(fd->nameFilters(), QStringList{QStringLiteral("Файлы Microsoft Excel (*.xls)")});
        startedIn = fd->directory().absolutePath();
        fd->selectFile(chosen);
        // QFileDialog declares accept() protected, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(fd, "accept");
    });
    QTest::mouseClick(dlg.BtnFile, Qt::LeftButton);
    // Without this check, a file dialog that did not open would leave the expectations inside the
    // handler untested.
    EXPECT_TRUE(pick.ran());
    EXPECT_EQ(startedIn, QFileInfo(b->PXLSFileName).absolutePath());
    EXPECT_EQ(dlg.EdFile->text(), chosen + ".xls");

    // OK on a report: everything applied, the font scaled again.
    t->setCurrentItem(find(t, "Сменный"));
    dlg.EdCaption->setText("Смена");
    QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(dlg.Changed());
    EXPECT_EQ(b->PRpGUID, kShift);
    EXPECT_EQ(b->PRpName, QStringLiteral("Сменный"));
    EXPECT_EQ(b->Caption(), QStringLiteral("Смена"));
    EXPECT_TRUE(b->Flat());
    EXPECT_TRUE(b->PExp2XLS);
    EXPECT_EQ(b->PBaseFontSize(), 10);
    // The base size 10 is applied and multiplied by the scale 2.0 that the button still has.
    EXPECT_EQ(b->Font().Size, 20);
}

// The result tells the caller whether the button was altered. The cases share one button and run
// in order, so what one of them confirms is the starting state of the next.
TEST_F(RpsButtonCfgTest, ShowEditWindowAnswersWhetherSomethingChanged) {
    auto b = button(kDaily);
    b->setFixedSize(120, 30);
    b->SetCaption("Суточный");
    // OK writes the template's name into the button. Setting it beforehand keeps that from being a
    // difference in the unchanged case.
    b->PRpName = "Суточный";
    struct Case {
        const char *what;
        std::function<void(TfrmRpsButtonCfg *)> act;
        bool result;
    } cases[] = {
        {"OK unchanged", [](TfrmRpsButtonCfg *d) { d->BtnOk->click(); }, false},
        {"the font confirmed",
         [](TfrmRpsButtonCfg *d) {
             // Confirming the font dialog counts as a change in itself; the fake host only answers
             // true.
             d->BtnFont->click();
             d->BtnOk->click();
         },
         true},
        {"print ticked",
         [](TfrmRpsButtonCfg *d) {
             d->ChBoxPrint->click();
             d->BtnOk->click();
         },
         true},
        {"cancel",
         [](TfrmRpsButtonCfg *d) {
             d->ChBoxShow->click();
             d->BtnCancel->click();
         },
         false},
    };
    host.answer("SelectFont", true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // ShowEditWindow blocks until its dialog closes, so the handler that presses the buttons
        // is set up first. The cast yields null if another kind of window opens.
        testing_support::WhenModal answer([&](QWidget *w) { c.act(qobject_cast<TfrmRpsButtonCfg *>(w)); });
        EXPECT_EQ(b->ShowEditWindow(false, 10, 10), c.result);
        EXPECT_TRUE(answer.ran());
    }
    EXPECT_TRUE(b->PPrintFormedRp);
    // The box was clicked before Cancel, but the default true must remain.
    EXPECT_TRUE(b->PShowFormedRp) << "cancelled";

    // An unreadable tree: the box, no dialog.
    project.writeText("JReports/Templates/ReportsList.xml", "<ReportsList><Report ID=\"abc\"/></ReportsList>", true);
    LogCapture log(reports::kErrorCaption.toStdString());
    // Not expected to run. If a dialog did open, rejecting it lets the test fail at the check
    // below instead of hanging.
    testing_support::WhenModal never([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    // The list is well-formed XML, but "abc" is not a GUID, and that alone makes the whole tree
    // unreadable.
    EXPECT_FALSE(b->ShowEditWindow(false, 10, 10));
    EXPECT_FALSE(never.ran());
    ASSERT_EQ(log.size(), 1u);
    // rfind() with position 0 matches only at the start, so this compares the beginning of the
    // message and leaves open the details that follow it.
    EXPECT_EQ(log.lines().front().rfind(box("Ошибка при чтении списка рапортов:\n"), 0), 0u) << log.all();
}

// Compares rendered pixels: a disabled button must look different, and a flat transparent one must
// let the mimic through.
TEST_F(ReportsFixture, TheButtonsLooks) {
    auto b = button();
    b->resize(100, 30);
    b->SetCaption("Рапорт");
    testing_support::grabToPng(b.get(), "Reports_RpsButton");
    const QImage up = b->grab().toImage();
    b->setEnabled(false);
    const QImage disabled = b->grab().toImage();
    EXPECT_NE(up, disabled);
    // Back to the normal state, so the second part tests transparency on an enabled button.
    b->setEnabled(true);
    b->SetFlat(true);
    b->SetTransparent(true);
    QPalette green = mimic->palette();
    green.setColor(QPalette::Window, QColor(0, 128, 0));
    mimic->setPalette(green);
    // Without this the mimic would not fill itself with its palette's green, and there would be
    // nothing definite to see through the button.
    mimic->setAutoFillBackground(true);
    // The whole window is grabbed, not the button alone, so that the picture has the mimic's own
    // painting beneath the button.
    const QImage flat = main.grab().toImage();
    // A point 2 pixels in from the button's top left corner, where a normal button would paint its
    // frame or face, converted to the main window's coordinates.
    const QPoint at = b->mapTo(&main, QPoint(2, 2));
    EXPECT_EQ(flat.pixelColor(at), QColor(0, 128, 0)) << "a transparent flat button shows the mimic";
}

} // namespace
