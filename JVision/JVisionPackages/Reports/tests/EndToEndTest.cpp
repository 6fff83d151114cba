// The report button of the loaded package, in a mimic of the fake host, drives the report builder
// found through its registration record: the real program on a project with a report of the
// common-information class forms it and exports it; the builder's own bodies with the tests'
// printer and dialog closer take the whole sequence (progress, preview, print, export). The
// exported spreadsheet and the printed PDF are read back.
#include "JReportsIpc.h"
#include "ServerFixture.h"

#include "JVisionFakeHost.h"
#include "PackageTestKit.h"
#include "RightsProject.h"
#include "RunProgram.h"
#include "TempProject.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const TGUID kShift = TGUID::parse("{6E5F4D3C-2B1A-4098-8776-655443322110}");

// Environment variables of this process (and so of the servers it starts) while the object lives.
class ScopedEnv {
  public:
    void set(const char *name, const QString &value) {
        names_.push_back(name);
        qputenv(name, value.toUtf8());
    }
    ~ScopedEnv() {
        for (const char *n : names_)
            qunsetenv(n);
    }

  private:
    std::vector<const char *> names_;
};

class ReportsEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        project.writeStations("MyName=Центральная\r\nQuanStations=0\r\n");
        project.makeFolder("Base");
        project.writeText("JReports/Templates/" + kShift.toStdString().substr(1, 36) + ".xml",
                          jreports_test::reportFile(kShift, "Сменный", false), true);
        project.writeText("JReports/Templates/ReportsList.xml",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ReportsList><Report ID=\"" +
                              kShift.toStdString() + "\" Name=\"Сменный\" Comments=\"\"/></ReportsList>\n",
                          true);
        ASSERT_TRUE(package.registered()) << package.error();
        host.handle<void(QString &)>("GetProjectFileName", [this](QString &n) { n = projectFile; });
        main.setCentralWidget(mimic = new QWidget);
        main.resize(300, 200);
        host.answer<QWidget *>("GetTopDockSite", &main);
        ASSERT_TRUE(package.registerWithHost(&host));
        main.show();
        button.reset(package.create("TRpsButton", mimic));
        ASSERT_TRUE(button);
        button->setProperty("PRpGUID", kShift.toString());
        button->setProperty("PExp2XLS", true);
        button->setProperty("PXLSOpenDoc", false);
        button->show();
    }
    void TearDown() override { package.deinit(); }

    // The builder as the HMI finds it: through its registration record.
    void registerBuilder(const QString &program) {
        platform::registerLocalServer(jreports::jreportsServerRecord(), program);
    }
    QStringList results(const QString &pattern) const { return QDir(resultsFolder).entryList({pattern}, QDir::Files); }

    testing_support::PrivateSettings settings;
    testing_support::TempProject project{"Проект рапортов"};
    testing_support::RightsProject rights{project, "JReports", true, "ADMIN"};
    const QString projectFile = QString::fromStdString(project.projectFile());
    const QString resultsFolder = QString::fromStdString(project.folder()) + "JReports/Results/";
    testing_support::PackageUnderTest package{REPORTS_FILE};
    testing_support::FakeHost host;
    QMainWindow main;
    QWidget *mimic = nullptr;
    std::unique_ptr<TControl> button;
    testing_support::LogCapture boxes{"Reports.so"};
};

TEST_F(ReportsEndToEnd, TheRealReportBuilderFormsAndExportsTheReport) {
    registerBuilder(QString::fromStdString(testing_support::binDir() + "/JReports"));
    EXPECT_EQ(button->property("PXLSFileName").toString(), resultsFolder + "Result.xls");
    button->setProperty("PShowFormedRp", false);
    button->setProperty("PXLSFileAddDate", true);
    QTest::mouseClick(button.get(), Qt::LeftButton);
    EXPECT_TRUE(boxes.empty()) << boxes.all();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(main.isEnabled());

    const QStringList written = results("Result *.xlsx");
    ASSERT_EQ(written.size(), 1) << written.join(", ").toStdString();
    EXPECT_TRUE(QRegularExpression("^Result \\d\\d_\\d\\d_\\d{4}\\.xlsx$").match(written.first()).hasMatch())
        << written.first().toStdString();
    const QJsonObject cells = jreports_test::xlsxCells(resultsFolder + written.first());
    EXPECT_EQ(cells.value("A1").toString(), QStringLiteral("Сменный"));
    EXPECT_EQ(cells.value("A2").toString(), QStringLiteral("Пользователь"));
    EXPECT_EQ(cells.value("B2").toString(), QStringLiteral("ADMIN"));

    // A second click starts a server of its own again; the time joins the name.
    button->setProperty("PXLSFileAddTime", true);
    QTest::mouseClick(button.get(), Qt::LeftButton);
    EXPECT_TRUE(boxes.empty()) << boxes.all();
    EXPECT_EQ(results("Result *_*_* *_*_*.xlsx").size(), 1);
}

TEST_F(ReportsEndToEnd, TheWholeSequenceShowsPrintsAndExports) {
    jreports_test::ServerFolder folder;
    registerBuilder(folder.program());
    testing_support::TempFolder work;
    const QString journal = QString::fromStdString(work.file("journal.txt"));
    const QString pdf = QString::fromStdString(work.file("print.pdf"));
    ScopedEnv env;
    env.set("JREPORTS_TEST_REAL_BODIES", "1");
    env.set("JREPORTS_TEST_REJECT_DIALOGS", "frmRpPreview"); // the operator closes the preview
    env.set("JREPORTS_TEST_JOURNAL", journal);
    env.set("JREPORTS_TEST_PRINT_PDF", pdf);
    button->setProperty("PPrintFormedRp", true);
    QTest::mouseClick(button.get(), Qt::LeftButton);
    EXPECT_TRUE(boxes.empty()) << boxes.all();

    QFile j(journal);
    ASSERT_TRUE(j.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(j.readAll()).split('\n', Qt::SkipEmptyParts),
              QStringList({"shown frmWaitFormRep", "shown frmRpPreview"}))
        << "the progress window of GenerateLoadedReport(1), then the preview";
    int code = -1;
    const QString printed = testing_support::runProgram("/usr/bin/pdftotext", {pdf, "-"}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(printed.contains("Сменный")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("ADMIN")) << printed.toStdString();
    ASSERT_TRUE(QFile::exists(resultsFolder + "Result.xlsx")) << results("*").join(", ").toStdString();
    EXPECT_EQ(jreports_test::xlsxCells(resultsFolder + "Result.xlsx").value("B2").toString(), QStringLiteral("ADMIN"));
}

} // namespace
