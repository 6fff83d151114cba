// The report button of the loaded package, in a mimic of the fake host, drives the real report
// builder: the program registered as the builder's server is started by the button's worker on a
// project with a report of the common-information class, forms it and exports it; the exported
// spreadsheet is read back.
#include "JReportsIpc.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/Template.h"

#include "JVisionFakeHost.h"
#include "PackageTestKit.h"
#include "RightsProject.h"
#include "RunProgram.h"
#include "TempProject.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <sstream>

namespace {

namespace rp = platform::report;

// A report file whose worksheet shows its name and the user who formed it.
std::string commonInfoReport(const TGUID &guid, const char *name) {
    rp::Template t;
    rp::Worksheet &ws = t.addWorksheet();
    ws.setTitle("Лист1");
    ws.setCellValue(0, 0, rp::CellValue::string(QString::fromUtf8(name)));
    ws.setCellValue(1, 1, rp::CellValue::string("[ОбщаяИнфо.ИмяПольз]"));
    pugi::xml_document d;
    d.append_child("Template").append_child(pugi::node_pcdata).set_value(rp::saveDocument(t).constData());
    std::ostringstream body;
    d.save(body, "", pugi::format_raw | pugi::format_no_declaration);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Report ID=\"" + guid.toStdString() + "\" Name=\"" + name +
           "\" Comments=\"\" LinkToPsp=\"True\" NeedAffirmInt=\"False\"><Interval>"
           "<Beg TypeBorder=\"1\" TypeRel=\"0\" Displace=\"False\" CurTime=\"False\" Time=\"00:00:00\"/>"
           "<End TypeBorder=\"1\" TypeRel=\"0\" Displace=\"False\" CurTime=\"False\" Time=\"08:00:00\"/>"
           "</Interval><Algoritms><Algoritm ClassName=\"TCommonInfo\" AlgName=\"ОбщаяИнфо\"/></Algoritms>" +
           body.str() + "</Report>\n";
}

TEST(ReportsEndToEnd, TheButtonHasTheRealReportBuilderFormAndExportTheReport) {
    testing_support::PrivateSettings settings;
    testing_support::TempProject project{"Проект рапортов"};
    testing_support::RightsProject rights(project, "JReports", true, "ADMIN");
    project.writeStations("MyName=Центральная\r\nQuanStations=0\r\n");
    project.makeFolder("Base");
    const TGUID shift = TGUID::parse("{6E5F4D3C-2B1A-4098-8776-655443322110}");
    project.writeText("JReports/Templates/" + shift.toStdString().substr(1, 36) + ".xml",
                      commonInfoReport(shift, "Сменный"), true);
    project.writeText("JReports/Templates/ReportsList.xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ReportsList><Report ID=\"" + shift.toStdString() +
                          "\" Name=\"Сменный\" Comments=\"\"/></ReportsList>\n",
                      true);
    // The builder as the HMI finds it: through its registration record.
    platform::registerLocalServer(jreports::jreportsServerRecord(),
                                  QString::fromStdString(testing_support::binDir() + "/JReports"));

    testing_support::PackageUnderTest package(REPORTS_FILE);
    ASSERT_TRUE(package.registered()) << package.error();
    testing_support::FakeHost host;
    const QString projectFile = QString::fromStdString(project.projectFile());
    host.handle<void(QString &)>("GetProjectFileName", [&](QString &n) { n = projectFile; });
    QMainWindow main;
    auto *mimic = new QWidget;
    main.setCentralWidget(mimic);
    main.resize(300, 200);
    host.answer<QWidget *>("GetTopDockSite", &main);
    ASSERT_TRUE(package.registerWithHost(&host));
    main.show();

    std::unique_ptr<TControl> button(package.create("TRpsButton", mimic));
    ASSERT_TRUE(button);
    const QString results = QString::fromStdString(project.folder()) + "JReports/Results/";
    EXPECT_EQ(button->property("PXLSFileName").toString(), results + "Result.xls");
    button->setProperty("PRpGUID", shift.toString());
    button->setProperty("PShowFormedRp", false);
    button->setProperty("PExp2XLS", true);
    button->setProperty("PXLSFileAddDate", true);
    button->setProperty("PXLSOpenDoc", false);
    button->show();

    testing_support::LogCapture boxes("Reports.so");
    QTest::mouseClick(button.get(), Qt::LeftButton);
    EXPECT_TRUE(boxes.empty()) << boxes.all();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(main.isEnabled());

    const QStringList written = QDir(results).entryList({"Result *.xlsx"}, QDir::Files);
    ASSERT_EQ(written.size(), 1) << written.join(", ").toStdString();
    EXPECT_TRUE(QRegularExpression("^Result \\d\\d_\\d\\d_\\d{4}\\.xlsx$").match(written.first()).hasMatch())
        << written.first().toStdString();
    const char *py = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(json.dumps({c.coordinate: str(c.value) for row in wb.worksheets[0].iter_rows() for c in row if c.value is not None}))
)PY";
    int code = -1;
    const QString text = testing_support::runProgram("/usr/bin/python3", {"-c", py, results + written.first()}, &code);
    ASSERT_EQ(code, 0) << text.toStdString();
    const QJsonObject cells = QJsonDocument::fromJson(text.toUtf8()).object();
    EXPECT_EQ(cells.value("A1").toString(), QStringLiteral("Сменный"));
    EXPECT_EQ(cells.value("B2").toString(), QStringLiteral("ADMIN"));

    // A second click starts a server of its own again; the time joins the name.
    button->setProperty("PXLSFileAddTime", true);
    QTest::mouseClick(button.get(), Qt::LeftButton);
    EXPECT_TRUE(boxes.empty()) << boxes.all();
    EXPECT_EQ(QDir(results).entryList({"Result *_*_* *_*_*.xlsx"}, QDir::Files).size(), 1);
    package.deinit();
}

} // namespace
