// DemoReports: gives the demo project its report templates (the branch "Демонстрация" with the
// report "Сменный рапорт", from yesterday 07:00 to today 07:00, whose template shows the common
// information of the build, the algorithm in a branch with a period, and over the demo passports
// T_WATER and P_LINE the arithmetic of the last hour, the samples of the last ten minutes and a
// table of the last hour in ten-minute steps), then opens the report
// builder's windows on the project without a display, with the libraries of the system, forms the
// report, prints its text export and writes a picture of its main window beside its reports tree.
#include "DemoReportTools.h"
#include "Rpgenerate.h"
#include "Rpglobals.h"
#include "Rpmain.h"
#include "Rpstree.h"
#include "Rptreewidget.h"
#include "TArifm.h"
#include "Talgoritm.h"
#include "Tdataparam.h"
#include "Tinttmp.h"
#include "Treport.h"
#include "Tvaluelist.h"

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
using namespace demo_reports;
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
    auto text = [&ws](int col, int row, const char *value) { ws.setCellValue(col, row, rp::CellValue::string(QString::fromUtf8(value))); };
    auto times = [&ws](int col, int row) {
        ws.modifyStyle(rp::Rect::cell(col, row), [](rp::Style &s) {
            s.format = {rp::FormatCategory::DateTime, QStringLiteral("dd.mm.yyyy hh:nn:ss")};
        });
    };
    auto band = [&t, &ws](int row, const char *dataSet) {
        const int detail = t.addBand(0, rp::kDetailBandClass, rp::BandOrientation::Horizontal, row, row);
        ws.setBandDataSet(detail, QString::fromUtf8(dataSet));
        t.addBand(0, rp::kDataBandClass, rp::BandOrientation::Horizontal, row, row);
    };
    // The arithmetic processing of T_WATER and P_LINE over the last hour.
    text(0, 9, "За последний час");
    const char *heads[] = {"Параметр", "Сумма", "Среднее", "Минимум", "Время минимума", "Максимум", "Время максимума"};
    for (int c = 0; c < 7; ++c)
        text(c, 10, heads[c]);
    const std::pair<const char *, const char *> passports[] = {{"T_WATER", "С0Т1Г1И1"}, {"P_LINE", "С0Т1Г1И2"}};
    const char *outs[] = {"Сумма", "Среднее", "МинЗнач", "МинВремя", "МаксЗнач", "МаксВремя"};
    int row = 11;
    for (const auto &[cipher, ref] : passports) {
        text(0, row, cipher);
        for (int c = 0; c < 6; ++c)
            text(1 + c, row, ("[Арифм1." + std::string(ref) + "." + outs[c] + "]").c_str());
        times(4, row);
        times(6, row);
        ++row;
    }
    // The samples of T_WATER over the last ten minutes, a row each.
    text(0, 14, "Значения T_WATER за 10 минут");
    text(0, 15, "[{ВыборкаЗнач1.С0Т1Г1И1.Время}]");
    text(1, 15, "[{ВыборкаЗнач1.С0Т1Г1И1.Значение}]");
    times(0, 15);
    band(15, "DataParam1_S0T1G1I1");
    // The table of the last hour in ten-minute steps.
    text(0, 17, "Таблица значений за час, шаг 10 минут");
    text(0, 18, "Номер");
    text(1, 18, "Момент");
    text(2, 18, "T_WATER");
    text(3, 18, "P_LINE");
    text(0, 19, "[{ТаблицаЗнач1.НомерСтр}]");
    text(1, 19, "[{ТаблицаЗнач1.МоментВрем}]");
    text(2, 19, "[{ТаблицаЗнач1.С0Т1Г1И1}]");
    text(3, 19, "[{ТаблицаЗнач1.С0Т1Г1И2}]");
    times(1, 19);
    band(19, "ValueList1");
    return rp::saveDocument(t);
}

// The report's template, and the report in the list when the list does not name it yet.
bool ensureTemplates(const QString &projectFile) {
    pugi::xml_document doc;
    pugi::xml_node root = newReportDocument(doc, kReport, "Сменный рапорт", "С 07:00 вчера до 07:00 сегодня");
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
    pugi::xml_node algorithms = root.append_child("Algoritms");
    pugi::xml_node branch = algorithms.append_child("AlgBranch");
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
    // The archive algorithms over the demo passports T_WATER and P_LINE, each with an interval
    // ending now: the last hour, or the last ten minutes.
    auto lastMinutes = [](TAlgoritm &a, int minutes) {
        a.InheritIntrv = false;
        InitIntervalSetting(a.Interval);
        a.Interval.End.TypeBorder = 1;
        a.Interval.End.CurTime = true;
        a.Interval.Beg.TypeBorder = 2;
        a.Interval.Beg.Hours = minutes / 60;
        a.Interval.Beg.Mins = minutes % 60;
    };
    auto passport = [](uint16_t psp, const char *cipher) {
        TAlgParam p;
        p.StnId = 0;
        p.PasType = 1;
        p.GrpId = 1;
        p.PspId = psp;
        p.PasCipherName = QString::fromUtf8(cipher);
        return p;
    };
    auto save = [&algorithms](TAlgoritm &a, const char *name) {
        // The report binds to passports; its algorithms inherit that and keep their passports.
        a.LinkToPsp = true;
        pugi::xml_node e = algorithms.append_child("Algoritm");
        e.append_attribute("ClassName") = a.ClassName().toUtf8().constData();
        e.append_attribute("AlgName") = name;
        a.SaveToXml(e);
    };
    TArifm arifm;
    lastMinutes(arifm, 60);
    arifm.DBParams = {passport(1, "T_WATER"), passport(2, "P_LINE")};
    for (int i : {0, 1, 7, 8, 9, 10})
        arifm.VisOuts[static_cast<size_t>(i)] = true;
    save(arifm, "Арифм1");
    TDataParam samples;
    lastMinutes(samples, 10);
    samples.DBParams = {passport(1, "T_WATER")};
    save(samples, "ВыборкаЗнач1");
    TValueList table;
    lastMinutes(table, 60);
    table.SimplePeriod = 10;
    table.TypeSimplPeriod = QStringLiteral("минут");
    table.DBParams = {passport(1, "T_WATER"), passport(2, "P_LINE")};
    save(table, "ТаблицаЗнач1");
    root.append_child("Template").append_child(pugi::node_pcdata).set_value(templateDocument().constData());
    return writeTemplateFile(projectFile, kReport, doc) &&
           listInDemoBranch(projectFile, kReport, "Сменный рапорт", "С 07:00 вчера до 07:00 сегодня");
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
    Builder b = startBuilder(project, "Демонстрация\\Сменный рапорт", 1000, 620);
    if (!b.main)
        return 1;
    TfrmRpMain *main = b.main.get();
    main->ElTrReport->expandAll();
    QApplication::processEvents();
    std::printf("report builder on %s as %s: current report \"%s\" (%s)\n", argv[1], UserName.c_str(),
                CurrentReport ? CurrentReport->GetFullName().toUtf8().constData() : "none",
                b.opened ? "opened" : "not opened");
    if (CurrentReport) {
        double begin = 0, end = 0;
        CalcIntervalBounds(CurrentReport->Interval, begin, end);
        std::printf(
            "interval of the report: %s - %s\n",
            QString::fromStdString(platform::format::formatDateTime("dd.mm.yyyy hh:nn", begin)).toUtf8().constData(),
            QString::fromStdString(platform::format::formatDateTime("dd.mm.yyyy hh:nn", end)).toUtf8().constData());
    }
    // Formed silently, its text export printed.
    const QString file = QFileInfo(QString::fromLocal8Bit(argv[2])).absolutePath() + "/JReports-formed.txt";
    const bool formed =
        CurrentReport && formAndPrintText(*main, file, "the formed report, as its text export " + file + ":");
    // The main window with the reports tree beside it.
    const QPixmap m = main->grab(), t = b.tree->grab();
    QPixmap both(m.width() + t.width() + 8, std::max(m.height(), t.height()));
    both.fill(Qt::darkGray);
    QPainter p(&both);
    p.drawPixmap(0, 0, m);
    p.drawPixmap(m.width() + 8, 0, t);
    p.end();
    const bool saved = both.save(QString::fromLocal8Bit(argv[2]));
    std::printf("picture of the main window and the reports tree: %s\n", saved ? argv[2] : "not written");
    return b.opened && saved && formed ? 0 : 1;
}
