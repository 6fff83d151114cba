// DemoReportEvents: gives the demo project the report "Переключения и события" in the branch
// "Демонстрация": the switchings of PUMP_ON ("Насос включен" on the leading edge, "Насос
// выключен" on the falling edge, the falling edges marked red) and today's events of the groups
// STARTSTOPGROUP and ACQSERVERGROUP; with a metering point in the project's controller
// configuration also its interval powers of the last two hours. The report builder's windows open
// without a display, form it, and its text export is printed.
#include "DemoReportTools.h"
#include "Rpgenerate.h"
#include "Rpglobals.h"
#include "Rpmain.h"
#include "Rpstree.h"
#include "Talgoritm.h"
#include "Tinttmp.h"
#include "Treport.h"

#include "Jevstypes.h"
#include "Platform/Cp1251.h"
#include "Platform/Log.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/Template.h"
#include "Platform/SafeFile.h"
#include "ReportsList.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <pugixml.hpp>
#include <sstream>

namespace {

using namespace jreports;
using namespace demo_reports;
namespace rp = platform::report;

// The report is first written into the project as XML, then opened and formed by the report
// builder like any other. writeTemplate joins the interval, the algorithms and the sheet made by
// templateDocument; the sheet's cells refer to the algorithms by AlgName, so the names in both
// must agree. meteringPoint decides the intervals flag, which adds the third section to the sheet
// and to the algorithms alike. This one GUID identifies the report in the document, its file and
// the branch listing.
const platform::Guid kReport = platform::Guid::parse("{8A4D2C61-3B7E-4F19-A0C5-6E2B9D1F3A77}");

// Cells are addressed column first, then row. Headings stand in rows 0, 3 and 6, outside the
// bands, while rows 1, 4 and 7 are the detail bands filled from the data sets.
QByteArray templateDocument(bool intervals) {
    rp::Template t;
    rp::Worksheet &ws = t.addWorksheet();
    ws.setTitle("Лист1");
    ws.setColumnWidth(0, 3600);
    ws.setColumnWidth(1, 3600);
    ws.setCellValue(0, 0, rp::CellValue::string("Переключения насоса"));
    // The reference is an algorithm's AlgName and one of the outputs listed in its XML. Renaming
    // either means changing switchAlg as well.
    ws.setCellValue(0, 1, rp::CellValue::string("[{ВыборкаПереключ1.МоментВрем}]"));
    ws.setCellValue(1, 1, rp::CellValue::string("[{ВыборкаПереключ1.Текст}]"));
    ws.setCellValue(2, 1, rp::CellValue::string("[{ВыборкаПереключ1.Цвет}]"));
    ws.modifyStyle(rp::Rect::cell(0, 1), [](rp::Style &s) {
        s.format = {rp::FormatCategory::DateTime, QStringLiteral("dd.mm.yyyy hh:nn:ss")};
    });
    t.addBand(0, rp::kDetailBandClass, rp::BandOrientation::Horizontal, 1, 1);
    // The index is the band's place in the order of the addBand calls, so inserting a band earlier
    // shifts the later ones. The data set has its own name here, different from the AlgName used
    // in the cells.
    ws.setBandDataSet(0, "SwitchSelection1");
    ws.setCellValue(0, 3, rp::CellValue::string("События за сегодня"));
    ws.setCellValue(0, 4, rp::CellValue::string("[{СписокСобытий1.Время}]"));
    ws.setCellValue(1, 4, rp::CellValue::string("[{СписокСобытий1.Текст}]"));
    ws.setCellValue(2, 4, rp::CellValue::string("[{СписокСобытий1.ЦветШрифт}]"));
    ws.modifyStyle(rp::Rect::cell(0, 4), [](rp::Style &s) {
        s.format = {rp::FormatCategory::DateTime, QStringLiteral("dd.mm.yyyy hh:nn:ss")};
    });
    t.addBand(0, rp::kDetailBandClass, rp::BandOrientation::Horizontal, 4, 4);
    ws.setBandDataSet(1, "ListEvents1");
    // Must follow the same flag as intervalsAlg in writeTemplate; otherwise these cells would name
    // an algorithm the report does not have.
    if (intervals) {
        ws.setCellValue(0, 6, rp::CellValue::string("Мощность за два часа"));
        ws.setCellValue(0, 7, rp::CellValue::string("[{Интервалы1.Время}]"));
        ws.setCellValue(1, 7, rp::CellValue::string("[{Интервалы1.EA+}]"));
        t.addBand(0, rp::kDetailBandClass, rp::BandOrientation::Horizontal, 7, 7);
        ws.setBandDataSet(2, "ElIntervals1");
    }
    return rp::saveDocument(t);
}

// The first metering point of the project's controller configuration, as "StnId JLgAddr TUAddr".
bool meteringPoint(const QString &projectFile, int &station, int &controller, int &point) {
    pugi::xml_document cfg;
    const QString file = QFileInfo(projectFile).absolutePath() + "/VrLogic/Cfg/cfg.xml";
    // A configuration that is absent or cannot be parsed gives the same answer as one without
    // metering points, and the caller's numbers stay as they were.
    if (!cfg.load_file(file.toLocal8Bit().constData()))
        return false;
    for (pugi::xml_node c : cfg.child("Config").children("Controller"))
        for (pugi::xml_node p : c.child("Params").children("Param"))
            if (p.child("TUAddr")) {
                station = 0;
                controller = c.child("Settings").child("KntrlrNumber").text().as_int();
                point = p.child("TUAddr").text().as_int();
                return true;
            }
    return false;
}

bool writeTemplate(const QString &projectFile, bool &intervals) {
    evs::TEvsConfig events(projectFile.toStdString());
    // A failure to load the events configuration is only reported; the report is still written.
    try {
        events.LoadEvsConfig();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "JEvents.xml: %s\n", e.what());
    }
    // DefaultDB can be null, for one after a failed load, so it is tested before its GUID is used.
    const std::string eventsDb = events.DBs.DefaultDB ? evs::guidText(events.DBs.DefaultDB->GUID) : std::string();
    int station = 0, controller = 0, point = 0;
    // The flag is also the caller's output: main tells from it that the interval powers are left
    // out.
    intervals = meteringPoint(projectFile, station, controller, point);

    pugi::xml_document doc;
    pugi::xml_node root = newReportDocument(doc, kReport, "Переключения и события", "Насос и события за сегодня");
    root.append_attribute("LinkToPsp") = "True";
    root.append_attribute("NeedAffirmInt") = "False";
    TIntTmp today;
    // Fills the whole setting first; the two lines after it then adjust the borders, so they must
    // not be moved above it.
    InitIntervalSetting(today); // today 00:00 to now
    today.Beg.Time = 0;
    today.End.CurTime = true;
    // Stored on the report itself. The switchings and events take it through InheritIntrv="True",
    // while the interval powers carry an Interval of their own.
    SaveIntervalToXml(today, root);
    pugi::xml_node algs = root.append_child("Algoritms");
    pugi::xml_document part;
    // Selects the passport with station 0, type 1, group 1, number 3. VisOuts has to list the
    // three outputs that the cells of row 1 use.
    const std::string switchAlg =
        "<Algoritm ClassName=\"TSwitchSelection\" AlgName=\"ВыборкаПереключ1\" InheritDBAl=\"True\" InheritIntrv=\"True\" "
        "MarkAllRows=\"True\"><DBParams><DBParam StnId=\"0\" GrpId=\"1\" PspId=\"3\" PasType=\"1\" PasCipherName=\"PUMP_ON\" "
        "PasFullName=\"Насос включен\"/></DBParams><VisOuts><Out>МоментВрем</Out><Out>Текст</Out><Out>Цвет</Out></VisOuts>"
        "<VisCommonOuts/><SSCfgParams><SSCfgParam IgnoreErrors=\"True\" OutOnLeadingEdge=\"True\" OutOnFallingEdge=\"True\" "
        "OutOnFromError=\"False\" OutOnToError=\"False\" TxtLeadingEdge=\"Насос включен\" TxtFallingEdge=\"Насос выключен\" "
        "TxtFromError=\"\" TxtToError=\"\" MarkColor=\"True\" RowColor=\"255\" MarkFont=\"False\" FontName=\"Arial\" "
        "FontSize=\"10\" FontBold=\"False\" FontItalic=\"False\" FontUnderline=\"False\" FontStrikeOut=\"False\" "
        "FontColor=\"0\" GrpText=\"\"/></SSCfgParams></Algoritm>";
    // The three outputs serve the cells of row 4; the GUID found above picks the event database.
    const std::string eventsAlg =
        "<Algoritm ClassName=\"TAlgListEvents\" AlgName=\"СписокСобытий1\" InheritIntrv=\"True\" SortType=\"0\" "
        "PaintAllRows=\"True\"><VisOuts><Out>Время</Out><Out>Текст</Out><Out>ЦветШрифт</Out></VisOuts><VisCommonOuts/>"
        "<DBs><DB><GUID>" + eventsDb + "</GUID></DB></DBs><Groups><Group><Name>STARTSTOPGROUP</Name></Group>"
        "<Group><Name>ACQSERVERGROUP</Name></Group></Groups></Algoritm>";
    // Stays empty without a metering point, and the joined text below is then still well-formed.
    std::string intervalsAlg;
    if (intervals)
        intervalsAlg = "<Algoritm ClassName=\"TElectricIntervals\" AlgName=\"Интервалы1\" InheritIntrv=\"False\" Step=\"30\" "
                       "ApplyKT=\"True\" TypeDateOut=\"0\" TypeTimeOut=\"2\"><Interval><Beg TypeBorder=\"2\" Monthes=\"0\" "
                       "Days=\"0\" Hours=\"2\" Mins=\"0\" Secs=\"0\"/><End TypeBorder=\"1\" TypeRel=\"0\" Displace=\"False\" "
                       "CurTime=\"True\" Time=\"00:00:00\"/></Interval><TUs><TU StnId=\"" + std::to_string(station) +
                       "\" JLgAddr=\"" + std::to_string(controller) + "\" TUAddr=\"" + std::to_string(point) +
                       "\"/></TUs><VisCommonOuts><CmnOut>Время</CmnOut><CmnOut>EA+</CmnOut></VisCommonOuts></Algoritm>";
    // XML allows one root element, so the algorithms are wrapped in a temporary A to be parsed
    // together. Its children are then copied, since the nodes belong to part and not to doc, and
    // they keep their order.
    part.load_string(("<A>" + switchAlg + eventsAlg + intervalsAlg + "</A>").c_str());
    for (pugi::xml_node a : part.child("A").children())
        algs.append_copy(a);
    // set_value copies the text, so the temporary byte array may go at the end of the statement.
    // Markup characters in it are escaped when pugixml saves the document.
    root.append_child("Template").append_child(pugi::node_pcdata).set_value(templateDocument(intervals).constData());
    // The report is listed in the branch only once its file has been written, so no entry points
    // at a failed write.
    return writeTemplateFile(projectFile, kReport, doc) &&
           listInDemoBranch(projectFile, kReport, "Переключения и события", "Насос и события за сегодня");
}

} // namespace

int main(int argc, char **argv) {
    // Built before the arguments are counted, because Qt removes the options it recognises from
    // argc and argv.
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: DemoReportEvents <project file> <text export file>\n");
        return 2;
    }
    platform::log::setMinimumLevel(platform::log::Level::Warning);
    const QString project = QString::fromLocal8Bit(argv[1]);
    bool intervals = false;
    if (!writeTemplate(project, intervals))
        return 1;
    if (!intervals)
        std::printf("no metering point in the demo controller's configuration: no interval powers\n");
    // Branch and title, joined by a backslash, must repeat the ones writeTemplate gave to the
    // listing, or the report is not found.
    Builder b = startBuilder(project, "Демонстрация\\Переключения и события");
    if (!b.main)
        return 1;
    bool formed = false;
    // Both are needed: opened tells how the start went, and CurrentReport is the builder's global
    // for the report in hand. b.main was tested above, so it can be dereferenced here.
    if (b.opened && CurrentReport) {
        const QString file = QString::fromLocal8Bit(argv[2]);
        formed = formAndPrintText(*b.main, file, "\"Переключения и события\", its text export " + file + ":");
    } else {
        std::printf("the report \"Переключения и события\" was not opened\n");
    }
    // Success means the report was formed; a missing metering point alone does not fail the demo.
    return formed ? 0 : 1;
}
