// DemoReports: gives the demo project its report templates (the branch "Демонстрация" with the
// report "Сменный рапорт", from yesterday 07:00 to today 07:00, whose template shows the common
// information of the build, the algorithm in a branch with a period), then opens the report
// builder's windows on the project without a display, with the libraries of the system, forms the
// report, prints its text export and writes a picture of its main window beside its reports tree.
#include "AlgorithmClasses.h"
#include "Rpgenerate.h"
#include "Rpglobals.h"
#include "Rpmain.h"
#include "Rpstree.h"
#include "Rptreewidget.h"
#include "Talgoritm.h"
#include "Tinttmp.h"
#include "Treport.h"

#include "Platform/Cp1251.h"
#include "Platform/Format/Format.h"
#include "Platform/Log.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/Template.h"
#include "Platform/SafeFile.h"
#include "ReportsList.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <cstdio>
#include <pugixml.hpp>
#include <sstream>

namespace {

using namespace jreports;
namespace rp = platform::report;

const platform::Guid kReport = platform::Guid::parse("{5E0C1B2A-64D7-4C3B-9A21-7F3E2D1C0B64}");

QByteArray templateDocument() {
    rp::Template t;
    rp::Worksheet &ws = t.addWorksheet();
    ws.setTitle("Лист1");
    ws.setColumnWidth(0, 2800);
    ws.setColumnWidth(1, 3200);
    const std::pair<const char *, const char *> rows[] = {
        {"Начало периода", "[ОбщаяИнфо.ДатаВремяНач]"},  {"Конец периода", "[ОбщаяИнфо.ДатаВремяКон]"},
        {"Сформирован", "[ОбщаяИнфо.ДатаВремяФорм]"},     {"Пользователь", "[ОбщаяИнфо.ИмяПольз]"},
        {"Достоверность", "[ОбщаяИнфо.ОбщийКД]"},         {"Длительность, мс", "[ОбщаяИнфо.ДлитФорм(мсек)]"}};
    ws.setCellValue(0, 0, rp::CellValue::string("Сменный рапорт"));
    ws.modifyStyle(rp::Rect::cell(0, 0), [](rp::Style &s) { s.font.bold = true; });
    int r = 2;
    for (const auto &[caption, reference] : rows) {
        ws.setCellValue(0, r, rp::CellValue::string(QString::fromUtf8(caption)));
        ws.setCellValue(1, r, rp::CellValue::string(QString::fromUtf8(reference)));
        ++r;
    }
    // The three moments as dates and times.
    ws.modifyStyle(rp::Rect{1, 2, 1, 4}, [](rp::Style &s) {
        s.format = {rp::FormatCategory::DateTime, QStringLiteral("dd.mm.yyyy hh:nn:ss")};
    });
    ws.modifyStyle(rp::Rect::cell(1, 6), [](rp::Style &s) { s.format = {rp::FormatCategory::Number, QStringLiteral("0.00")}; });
    return rp::saveDocument(t);
}

// The report's template and the list, when the list does not name the report yet.
bool ensureTemplates(const QString &projectFile) {
    const QString folder = templatesFolder(projectFile);
    QDir().mkpath(folder);
    ReportsList list;
    bool listed = false;
    if (QFile::exists(reportsListPath(projectFile)) && readReportsList(reportsListPath(projectFile), list))
        for (const ReportsListEntry &e : reportsInOrder(list))
            listed = listed || e.report->id == kReport;
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("Report");
    root.append_attribute("ID") = kReport.toStdString().c_str();
    root.append_attribute("Name") = "Сменный рапорт";
    root.append_attribute("Comments") = "С 07:00 вчера до 07:00 сегодня";
    root.append_attribute("LinkToPsp") = "True";
    root.append_attribute("NeedAffirmInt") = "False";
    TIntTmp interval;
    InitIntervalSetting(interval);
    interval.Beg.Displace = true; // today minus one day, at 07:00
    interval.Beg.SignShift = -1;
    interval.Beg.Shift = 1;
    interval.Beg.TypeShift = 0;
    interval.End.Time = 7.0 / 24;
    SaveIntervalToXml(interval, root);
    // The common information in the branch "Смена", whose period is the report's first day.
    pugi::xml_node branch = root.append_child("Algoritms").append_child("AlgBranch");
    branch.append_attribute("Name") = "Смена";
    branch.append_attribute("InheritDBAl") = "True";
    branch.append_attribute("InheritIntrv") = "True";
    TPeriod period;
    period.On = true;
    period.PeriodValue = 1;
    period.PeriodType = QStringLiteral("день");
    SavePeriodToXml(period, branch);
    pugi::xml_node info = branch.append_child("Algoritm");
    info.append_attribute("ClassName") = "TCommonInfo";
    info.append_attribute("AlgName") = "ОбщаяИнфо";
    root.append_child("Template").append_child(pugi::node_pcdata).set_value(templateDocument().constData());
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    std::string error;
    if (!platform::replaceFile((folder + GuidFileName(kReport) + ".xml").toStdString(), out.str(), {}, &error)) {
        std::fprintf(stderr, "template not written: %s\n", error.c_str());
        return false;
    }
    if (listed)
        return true;
    ReportsListNode demo;
    demo.branch = true;
    demo.name = "Демонстрация";
    ReportsListNode report;
    report.id = kReport;
    report.name = "Сменный рапорт";
    report.comments = "С 07:00 вчера до 07:00 сегодня";
    demo.children.push_back(report);
    list.items.push_back(demo);
    QString why;
    if (!writeReportsList(reportsListPath(projectFile), list, &why)) {
        std::fprintf(stderr, "ReportsList.xml not written: %s\n", why.toLocal8Bit().constData());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: DemoReports <project file> <picture file>\n");
        return 2;
    }
    platform::log::setMinimumLevel(platform::log::Level::Warning);
    const QString project = QString::fromLocal8Bit(argv[1]);
    if (!ensureTemplates(project))
        return 1;
    QApplication::setApplicationName("JReports");
    TAlgClassRegistry::setInitialiser(RegisterAlgorithmClasses);
    auto *main = new TfrmRpMain;
    if (!main->Construct({"JReports", project})) {
        std::fprintf(stderr, "the report builder did not start on %s\n", argv[1]);
        return 1;
    }
    main->FormCreate();
    main->StartTimer.stop();
    auto *tree = new TfrmReportsTree;
    main->resize(1000, 620);
    main->show();
    tree->show();
    main->FormShow();
    const bool opened = tree->FindReportByName("Демонстрация\\Сменный рапорт");
    main->SetSetupMode(false);
    main->ElTrReport->expandAll();
    QApplication::processEvents();
    std::printf("report builder on %s as %s: current report \"%s\" (%s)\n", argv[1], UserName.c_str(),
                CurrentReport ? CurrentReport->GetFullName().toUtf8().constData() : "none",
                opened ? "opened" : "not opened");
    if (CurrentReport) {
        double b = 0, e = 0;
        CalcIntervalBounds(CurrentReport->Interval, b, e);
        std::printf("interval of the report: %s - %s\n",
                    QString::fromStdString(platform::format::formatDateTime("dd.mm.yyyy hh:nn", b)).toUtf8().constData(),
                    QString::fromStdString(platform::format::formatDateTime("dd.mm.yyyy hh:nn", e)).toUtf8().constData());
    }
    // Formed silently, its text export printed.
    bool formed = false;
    if (CurrentReport) {
        formed = GenerateReport(false, true) && CurrentReport->FormedReport;
        const QString file = QFileInfo(QString::fromLocal8Bit(argv[2])).absolutePath() + "/JReports-formed.txt";
        QString why;
        if (formed && main->ExportFormedToText(file, &why)) {
            QFile f(file);
            if (f.open(QIODevice::ReadOnly)) {
                std::printf("the formed report, as its text export %s:\n", file.toUtf8().constData());
                // The export is in the system's code page.
                for (const QByteArray &line : f.readAll().split('\n'))
                    if (!line.trimmed().isEmpty())
                        std::printf("    %s\n",
                                    platform::qFromCp1251(line.trimmed().toStdString()).replace('\t', " | ").toUtf8().constData());
            }
        } else {
            std::printf("the report was not formed%s\n", why.isEmpty() ? "" : (": " + why).toUtf8().constData());
            formed = false;
        }
    }
    // The main window with the reports tree beside it.
    const QPixmap m = main->grab(), t = tree->grab();
    QPixmap both(m.width() + t.width() + 8, std::max(m.height(), t.height()));
    both.fill(Qt::darkGray);
    QPainter p(&both);
    p.drawPixmap(0, 0, m);
    p.drawPixmap(m.width() + 8, 0, t);
    p.end();
    const bool saved = both.save(QString::fromLocal8Bit(argv[2]));
    std::printf("picture of the main window and the reports tree: %s\n", saved ? argv[2] : "not written");
    main->close();
    delete tree;
    delete main;
    return opened && saved && formed ? 0 : 1;
}
