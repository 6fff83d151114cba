// The report button in the real HMI: the main window opens a project whose mimic holds a report
// button, loads Reports.so from the package folder and shows the mimic; a click has the real report
// builder, registered for the project's users, form the report and export it.
#include "WorkModeTest.h"

#include "ServerFixture.h"

#include "JReportsIpc.h"
#include "MnemoObject.h"
#include "Screenshot.h"
#include "TestEnv.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <iostream>

using namespace wmtest;

namespace {

// The braces belong to the text form stored in the mimic and in the report list. File names drop
// them with mid(1, 36), which leaves the 36 characters between them.
const QString kReport = QStringLiteral("{6E5F4D3C-2B1A-4098-8776-655443322110}");

// SetUp works in a fixed order: the package link, the builder's registration and the project's
// files come first, then the server starts and the project opens. A file written after w.open()
// would come too late for the mimic that the test shows.
class HmiReportButton : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::link(QStringLiteral(REPORTS_FILE), w.packages->packageFolder() + "Reports.so"));
        // The builder's actions for the project's users, as the set-up tool registers a program.
        QProcess setup;
        // With both channels merged, the readAll() in the assertion below shows the tool's error
        // output as well as its normal output.
        setup.setProcessChannelMode(QProcess::MergedChannels);
        setup.start(QString::fromStdString(testing_support::binDir() + "/ZuzudazSetup"),
                    {QString::fromStdString(w.project.projectFile()), "--as", "Админ", "--register",
                     QString::fromStdString(testing_support::binDir() + "/JReports")});
        // The password goes in through standard input, ended by a line feed. Closing the channel
        // then gives the tool an end of file, so a further read cannot wait for more.
        setup.write("админ-пароль\n");
        setup.closeWriteChannel();
        // The exit code means something only after the process has ended, so it is read only if
        // the wait succeeds within 60 seconds.
        ASSERT_TRUE(setup.waitForFinished(60000) && setup.exitCode() == 0) << setup.readAll().toStdString();
        platform::registerLocalServer(jreports::jreportsServerRecord(),
                                      QString::fromStdString(testing_support::binDir() + "/JReports"));

        const auto guid = *platform::Guid::fromString(kReport);
        // The template is stored as 6E5F4D3C-2B1A-4098-8776-655443322110.xml, with the same GUID
        // inside it, in ReportsList.xml and in the button's PRpGUID. All of them must agree.
        w.project.writeText("JReports/Templates/" + kReport.mid(1, 36).toStdString() + ".xml",
                            jreports_test::reportFile(guid, "Сменный", false), true);
        w.project.writeText("JReports/Templates/ReportsList.xml",
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ReportsList><Report ID=\"" +
                                kReport.toStdString() + "\" Name=\"Сменный\" Comments=\"\"/></ReportsList>\n",
                            true);
        // The stored options limit the click to an export: the formed report is not shown and the
        // exported file is not opened. No PXLSFileName is stored, so the button has to come up
        // with its default path.
        const QString button =
            QStringLiteral("<Control ClassID=\"{4C858CD6-943E-442A-8878-A401622C3DA3}\"><ID>%1</ID><Left>20</Left>"
                           "<Top>20</Top><Width>120</Width><Height>30</Height><Name>Рапорт1</Name><Properties>"
                           "<Caption>Сменный рапорт</Caption><PBaseFontSize>9</PBaseFontSize><PRpGUID>%2</PRpGUID><PShowFormedRp>False</PShowFormedRp>"
                           "<PExp2XLS>True</PExp2XLS><PXLSOpenDoc>False</PXLSOpenDoc></Properties></Control>")
                .arg(guidOf(100), kReport);
        // The mimic is generated without controls and the button is put in right after the opening
        // tag. If mimicXml() stopped writing that exact tag, replace() would change nothing, and
        // the check for one object below would fail.
        QString mimic = mimicXml({guidOf(1), QStringLiteral("Рапорты"), {}, {}, {}});
        mimic.replace(QStringLiteral("<Controls>"), QStringLiteral("<Controls>") + button);
        w.project.writeText("JVision/Mnemos/" + guidOf(1).mid(1, 36).toStdString() + ".xml", mimic.toStdString(), true);
        ASSERT_TRUE(w.startServer()) << w.server->output();
        ASSERT_TRUE(w.open());
        mimicShown = w.mimic(1);
        ASSERT_TRUE(mimicShown);
        ProjectTreeForm()->TryShowMnemo(mimicShown->ID);
        ASSERT_TRUE(mimicShown->IsLoaded());
        ASSERT_TRUE(mimicShown->LoadErrors.isEmpty()) << mimicShown->LoadErrors.join("\n").toStdString();
        // The test takes Objects.front() as the button, which holds only while the mimic has this
        // single object.
        ASSERT_EQ(mimicShown->Objects.size(), 1u);
    }

    // Declared before w, so the settings are constructed first and destroyed only after the
    // project and its window are gone.
    testing_support::PrivateSettings settings;
    WorkProject w;
    TMnemo *mimicShown = nullptr;
};

} // namespace

TEST_F(HmiReportButton, AClickInTheMimicFormsAndExportsTheReport) {
    TControl *b = mimicShown->Objects.front()->Control;
    // The button is checked by its meta-object class name and read by property names, without a
    // cast to its C++ type.
    ASSERT_STREQ(b->metaObject()->className(), "TRpsButton");
    EXPECT_EQ(b->property("Caption").toString(), QStringLiteral("Сменный рапорт"));
    const QString results = QString::fromStdString(w.project.folder()) + "JReports/Results/";
    EXPECT_EQ(b->property("PXLSFileName").toString(), results + "Result.xls");
    ASSERT_TRUE(waitFor([&] { return b->isVisible(); }));
    // The stored base size and the mimic's scale make the caption's size.
    EXPECT_EQ(b->property("Font").value<TFont>().Size, 9);
    mimicShown->SetScale(1.5);
    // 9 * 1.5 = 13.5, and the fraction is dropped, giving 13. The stored base size must stay 9, or
    // repeated scaling would build on already scaled values.
    EXPECT_EQ(b->property("Font").value<TFont>().Size, 13);
    EXPECT_EQ(b->property("PBaseFontSize").toInt(), 9);
    std::cout << "screenshot: " << testing_support::grabToPng(w.form.get(), "Reports_hmi_mimic") << std::endl;

    testing_support::LogCapture boxes("Reports.so");
    // The checks follow without any wait, so the click must not return before the report is formed
    // and exported.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(boxes.empty()) << boxes.all();
    EXPECT_TRUE(b->isEnabled());
    EXPECT_TRUE(w.form->isEnabled());
    // The button's file name ends in .xls, yet the file expected on disk is Result.xlsx.
    ASSERT_TRUE(QFile::exists(results + "Result.xlsx")) << QDir(results).entryList().join(", ").toStdString();
    const QJsonObject cells = jreports_test::xlsxCells(results + "Result.xlsx");
    EXPECT_EQ(cells.value("A1").toString(), QStringLiteral("Сменный"));
    // The same user name that was passed to the set-up tool with --as.
    EXPECT_EQ(cells.value("B2").toString(), QStringLiteral("Админ"));
}
