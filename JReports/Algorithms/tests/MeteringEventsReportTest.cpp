// One report with a switch-state sampling, a metering-point energy, interval powers and an event
// list over a project of their own (archive, metering configuration, picker, events database),
// formed by the report builder's build and exported: the .xlsx read back by python3-openpyxl
// (values, fills, fonts) and the text export compared byte for byte.
#include "JReportsFixture.h"
#include "MeteringFixture.h"

#include "AlgorithmClasses.h"
#include "Rpgenerate.h"
#include "Talglistevents.h"

#include "EventsFixture.h"
#include "Platform/Cp1251.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/Writers.h"
#include "Rppreview.h"
#include "RunProgram.h"
#include "Screenshot.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace jreports_test {
namespace {

using alg_test::meteringArchiveParams;
using alg_test::writeArchiveSamples;
using alg_test::writeMeteringProject;
namespace rp = platform::report;

// Times here are doubles counted in days, so an hour is 1/24 and u + 61 * kMin is 01:01 on the day
// that starts at u.
constexpr double kHour = 1.0 / 24, kMin = 1.0 / 1440;

// Value, bold, italic, font colour and fill of the cells of the first sheet.
QJsonObject readXlsxStyles(const QString &path) {
    // With -c the script's own argv[0] is "-c", so the workbook path arrives as sys.argv[1]. Cells
    // with neither a value nor a fill are left out, while a filled cell without a value is kept
    // with "v" as an empty string.
    const char *py = R"PY(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
out = {}
for row in ws.iter_rows():
    for c in row:
        if c.value is None and not c.fill.fill_type:
            continue
        out[c.coordinate] = {"v": "" if c.value is None else str(c.value), "b": bool(c.font.b), "i": bool(c.font.i),
                             "fc": str(c.font.color.rgb) if c.font.color is not None else "",
                             "fill": str(c.fill.fgColor.rgb) if c.fill.fill_type else ""}
print(json.dumps(out))
)PY";
    // Starts at -1 so that a run which leaves the code unset fails the check. EXPECT is used
    // because ASSERT can't return from a function with a result; unreadable output gives an empty
    // object, and the cell checks then fail.
    int code = -1;
    const QString text = testing_support::runProgram("/usr/bin/python3", {"-c", py, path}, &code);
    EXPECT_EQ(code, 0) << text.toStdString();
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Builds a project on disk in SetUp and opens the global access objects over it, in dependency
// order: archive and metering configuration, events database and its saved configuration, then
// TprAccess, then the picker. A failed ASSERT in SetUp skips the test body but TearDown still
// runs, so it has to cope with a half-built state; deleting a null pointer is harmless.
class FourClassesReport : public BuilderTest {
  protected:
    void SetUp() override {
        BuilderTest::SetUp();
        TAlgClassRegistry::setInitialiser(RegisterAlgorithmClasses);
        FreeEventModelLists();
        auto params = meteringArchiveParams();
        // Id 100 stays clear of the metering passports (1 to 17) and must match both ParamID in
        // the report's XML and the id the pump samples are written under.
        params.push_back({100, 0, 1, 1, 50, 2, "PUMP_ON"});
        archive = std::make_unique<archivedb::ArchiveTestProject>(params);
        writeMeteringProject(*archive);
        useProject(archive->project);
        // The events database lies inside the archive project's own folder, which ties its
        // lifetime to that project.
        events = std::make_unique<testing_support::EventsDbFixture>(archive->project.path("Base/E.fdb"), 2);
        events->addGroup(1, "ALARMS", "Алармы", std::nullopt, 1);
        evs::TEvsConfig cfg(ProjectFile);
        ASSERT_TRUE(cfg.Categs.LoadDefaults(cfg.Icons));
        evs::TDBEvents *db = cfg.DBs.Add(ProjectFile, 0);
        db->GUID = QUuid::createUuid();
        // The GUID is new on each run, so its text is kept for the <DB><GUID> element that points
        // the event list at this database.
        dbGuid = QString::fromStdString(evs::guidText(db->GUID));
        db->Name = "БД событий";
        db->DBPair.MainDB->FileName = events->path();
        db->DBPair.MainDB->UserName = "SYSDBA";
        cfg.DBs.DefaultDB = db;
        // addGroup put the group into the database, so the groups are loaded from there and merged
        // into the categories before ALARMS is looked up by name.
        db->LoadCategsFromDB(nullptr);
        cfg.Categs.MergeDBGroups(*db, cfg.Icons);
        evs::TEvsGroup *alarms = cfg.Categs.FindGroupByName("ALARMS");
        alarms->Italic = alarms->Bold = true;
        // Red sits in the low byte of the colour, so 255 is expected as FF0000 in the workbook.
        alarms->Color = 255;
        alarms->BkColor = evs::kDefaultBkColor;
        std::string error;
        // cfg is local to SetUp, so the group's style reaches the report only through the saved
        // configuration.
        ASSERT_TRUE(cfg.SaveEvsConfig(&error)) << error;
        TprAccess = new TPRACCESS(TPRACCESSVariant::ReportBuilder, ProjectFile, mmSilent);
        ASSERT_TRUE(TprAccess->Initialised) << TprAccess->LastError;
        jreports::ParamPicker = new TParamPicker();
        ASSERT_TRUE(jreports::ParamPicker->Loaded()) << jreports::ParamPicker->LastError;
        ASSERT_EQ(jreports::ParamPicker->SPINITIALIZE(0, 0, ProjectFile.c_str()), 1);
    }
    void TearDown() override {
        // The base class goes first, while the picker and TprAccess still exist; the events
        // database is released before the project whose folder holds it.
        BuilderTest::TearDown();
        FreeEventModelLists();
        delete jreports::ParamPicker;
        jreports::ParamPicker = nullptr;
        delete TprAccess;
        TprAccess = nullptr;
        events.reset();
        archive.reset();
    }
    std::unique_ptr<archivedb::ArchiveTestProject> archive;
    std::unique_ptr<testing_support::EventsDbFixture> events;
    QString dbGuid;
};

// Samples and one event are written for a single local day, a report with four algorithms is
// saved, opened and formed, and the result is checked as .xlsx, as text and in the preview.
// Template rows shift as bands grow: the switchings take two rows instead of one and the intervals
// four, so the energy in zero-based row 3 lands in row 5 of the sheet, and the event in zero-based
// row 7 lands in row 12 (8 + 1 + 3).
TEST_F(FourClassesReport, FormedExportedAndReadBack) {
    const double day = localDate(2026, 3, 5);
    // Archive samples and events are stored in UTC, while the report's intervals are given as
    // local dates, so each stored time is an offset from the UTC moment of local midnight.
    const double u = TprAccess->LOCALTIMETOUTC(day);
    // The pump: off before the day, on at 02:00, off at 04:00.
    writeArchiveSamples(*archive, 100, {{u - kHour, 0}, {u + 2 * kHour, 1}, {u + 4 * kHour, 0}}, 0, vtDiscrete);
    // Point 1: A0+ since reset at both borders; A+ power in the first and third half-hour.
    writeArchiveSamples(*archive, 1, {{u + kHour, 1000}, {u + 25 * kHour, 1250}});
    // 00:05 falls in the first half-hour and 01:01 in the third; the second and fourth get no
    // sample and must come out without values.
    writeArchiveSamples(*archive, 6, {{u + 5 * kMin, 0.5f}, {u + 61 * kMin, 0.25f}});
    // An event of the day.
    testing_support::FixtureEvent e;
    // Must equal the id given to addGroup in SetUp; the report picks the group by the name ALARMS
    // and prints its title "Алармы".
    e.groupId = 1;
    e.client = "10.0.0.1";
    e.time = u + 3 * kHour;
    e.text = "Авария насоса";
    e.type = 3;
    events->addEvent(e);
    const QString guid = QString::fromStdString(archive->guid);

    // Three algorithms inherit the report's whole-day interval; the interval powers have their
    // own, 00:00 to 02:00 with a step of 30 minutes, which gives four rows. ApplyKT is off there,
    // so the power stays 0.5 instead of being multiplied by 440000. The point's StnId 0, JLgAddr 5
    // and TUAddr 1 reappear in the template as С0К5Т1.
    const QString algorithms =
        "<Algoritm ClassName=\"TSwitchSelection\" AlgName=\"ВыборкаПереключ1\" InheritDBAl=\"False\" LinkToPsp=\"False\" "
        "DBAlias=\"" + guid + "\" InheritIntrv=\"True\" MarkAllRows=\"True\"><DBParams><DBParam ParamID=\"100\" PasType=\"1\" "
        "PasCipherName=\"PUMP_ON\" PasFullName=\"Насос\"/></DBParams><VisOuts><Out>МоментВрем</Out><Out>Текст</Out>"
        "<Out>Цвет</Out></VisOuts><VisCommonOuts/><SSCfgParams><SSCfgParam IgnoreErrors=\"True\" OutOnLeadingEdge=\"True\" "
        "OutOnFallingEdge=\"True\" OutOnFromError=\"False\" OutOnToError=\"False\" TxtLeadingEdge=\"Насос включен\" "
        "TxtFallingEdge=\"Насос выключен\" TxtFromError=\"\" TxtToError=\"\" MarkColor=\"True\" RowColor=\"255\" "
        "MarkFont=\"False\" FontName=\"Arial\" FontSize=\"10\" FontBold=\"False\" FontItalic=\"False\" "
        "FontUnderline=\"False\" FontStrikeOut=\"False\" FontColor=\"0\" GrpText=\"\"/></SSCfgParams></Algoritm>"
        "<Algoritm ClassName=\"TEnergy\" AlgName=\"Энергия1\" InheritIntrv=\"True\" SearchPeriod=\"100\">"
        "<TUs><TU StnId=\"0\" JLgAddr=\"5\" TUAddr=\"1\"/></TUs><VisOuts><Out>A0+СбросН</Out><Out>A0+СбросК</Out>"
        "<Out>Ктт</Out><Out>Ктн</Out><Out>A+Разн</Out><Out>A+Потр</Out></VisOuts><VisCommonOuts/></Algoritm>"
        "<Algoritm ClassName=\"TElectricIntervals\" AlgName=\"Интервалы1\" InheritIntrv=\"False\" Step=\"30\" "
        "ApplyKT=\"False\" TypeDateOut=\"1\" TypeTimeOut=\"2\"><Interval><Beg TypeBorder=\"0\" AbsDate=\"05.03.2026\" "
        "CurTime=\"False\" Time=\"00:00:00\"/><End TypeBorder=\"0\" AbsDate=\"05.03.2026\" CurTime=\"False\" "
        "Time=\"02:00:00\"/></Interval><TUs><TU StnId=\"0\" JLgAddr=\"5\" TUAddr=\"1\"/></TUs><VisOuts><Out>A+</Out>"
        "<Out>EA+</Out></VisOuts><VisCommonOuts><CmnOut>Время</CmnOut><CmnOut>EA+</CmnOut></VisCommonOuts></Algoritm>"
        "<Algoritm ClassName=\"TAlgListEvents\" AlgName=\"СписокСобытий1\" InheritIntrv=\"True\" SortType=\"0\" "
        "PaintAllRows=\"True\"><VisOuts><Out>Время</Out><Out>Текст</Out><Out>Группа</Out><Out>ЦветШрифт</Out></VisOuts>"
        "<VisCommonOuts/><DBs><DB><GUID>" + dbGuid +
        "</GUID></DB></DBs><Groups><Group><Name>ALARMS</Name></Group></Groups></Algoritm>";
    // Positions are column then row, both from zero, so {1, 1} is cell B2. Fields in [{...}] take
    // a value per data row and need a band; the energy fields in plain [...] are single values.
    HandMadeReport r{"Четыре", algorithms,
                     templateOf({{{0, 0}, "Рапорт"},
                                 {{0, 1}, "[{ВыборкаПереключ1.Текст}]"}, {{1, 1}, "[{ВыборкаПереключ1.Цвет}]"},
                                 {{0, 3}, "[Энергия1.С0К5Т1.A0+СбросН]"}, {{1, 3}, "[Энергия1.С0К5Т1.A0+СбросК]"},
                                 {{2, 3}, "[Энергия1.С0К5Т1.КТ]"}, {{3, 3}, "[Энергия1.С0К5Т1.A+Потр]"},
                                 {{0, 5}, "[{Интервалы1.Время}]"}, {{1, 5}, "[{Интервалы1.С0К5Т1.A+}]"},
                                 {{2, 5}, "[{Интервалы1.С0К5Т1.EA+}]"},
                                 {{0, 7}, "[{СписокСобытий1.Текст}]"}, {{1, 7}, "[{СписокСобытий1.Группа}]"},
                                 {{2, 7}, "[{СписокСобытий1.ЦветШрифт}]"}})};
    r.interval = "<Interval><Beg TypeBorder=\"0\" AbsDate=\"05.03.2026\" CurTime=\"False\" Time=\"00:00:00\"/>"
                 "<End TypeBorder=\"0\" AbsDate=\"06.03.2026\" CurTime=\"False\" Time=\"00:00:00\"/></Interval>";
    writeReports({r});
    start();
    ASSERT_TRUE(open("Четыре"));
    rp::Template &t = main->vgrReportTemplate;
    // The zero-based rows holding [{...}] fields. Row 3 holds only single energy values and gets
    // no band.
    for (int row : {1, 5, 7}) {
        const int band = t.addBand(0, rp::kDetailBandClass, rp::BandOrientation::Horizontal, row, row);
        // The data set names are Latin and differ from the AlgName values in the XML, so the two
        // must be kept in step by hand.
        const QString set = row == 1 ? "SwitchSelection1" : row == 5 ? "ElIntervals1" : "ListEvents1";
        t.worksheet(0).setBandDataSet(band, set);
    }
    ASSERT_TRUE(GenerateReport(false, true));
    const rp::Workbook &formed = *CurrentReport->FormedReport;

    const QString xlsx = QString::fromStdString(project->path("four.xlsx"));
    QString written;
    ASSERT_TRUE(rp::exportXlsx(formed, xlsx, &written));
    // The exporter may report the path it really wrote; when that is empty, the requested one is
    // read.
    const QJsonObject cells = readXlsxStyles(written.isEmpty() ? xlsx : written);
    auto cell = [&](const char *ref) { return cells.value(ref).toObject(); };
    // The switchings: texts, the marker cell emptied, the rows red.
    EXPECT_EQ(cell("A2").value("v").toString(), "Насос включен");
    EXPECT_EQ(cell("A3").value("v").toString(), "Насос выключен");
    // An absent cell also reads as an empty string here, so this holds whether or not the emptied
    // cell keeps its fill.
    EXPECT_EQ(cell("B2").value("v").toString(), "");
    // openpyxl gives colours as eight hex digits with alpha first, so only the last six are
    // compared.
    EXPECT_TRUE(cell("A2").value("fill").toString().endsWith("FF0000")) << cell("A2").value("fill").toString().toStdString();
    EXPECT_TRUE(cell("A3").value("fill").toString().endsWith("FF0000"));
    // The energy: 1000, 1250, ratio 400 x 1100, consumption 250 x 440000.
    EXPECT_EQ(cell("A5").value("v").toString(), "1000");
    EXPECT_EQ(cell("B5").value("v").toString(), "1250");
    EXPECT_EQ(cell("C5").value("v").toString(), "440000");
    // 1250 - 1000 = 250, times 440000.
    EXPECT_EQ(cell("D5").value("v").toString(), "110000000");
    // Four half-hours; the powers of the first and third.
    EXPECT_EQ(cell("A7").value("v").toString(), "00:00-00:30");
    EXPECT_EQ(cell("B7").value("v").toString(), "0.5");
    EXPECT_EQ(cell("C7").value("v").toString(), "0.25");
    EXPECT_EQ(cell("A10").value("v").toString(), "01:30-02:00");
    // Row 7 is the first half-hour, so the third is row 9.
    EXPECT_EQ(cell("B9").value("v").toString(), "0.25");
    // The event painted italic, bold, red on the window colour.
    const QJsonObject ev = cell("A12");
    EXPECT_EQ(ev.value("v").toString(), "Авария насоса");
    EXPECT_TRUE(ev.value("b").toBool());
    EXPECT_TRUE(ev.value("i").toBool());
    EXPECT_TRUE(ev.value("fc").toString().endsWith("FF0000")) << ev.value("fc").toString().toStdString();
    EXPECT_TRUE(ev.value("fill").toString().endsWith("FFFFFF")) << ev.value("fill").toString().toStdString();
    EXPECT_EQ(cell("C12").value("v").toString(), ""); // the marker cell emptied

    const QByteArray text = rp::textExportBytes(formed, "\t");
    // Numbers take a decimal comma here, unlike the values read from the workbook. Empty cells at
    // the end of a row leave no tabs, so a half-hour without data is just its time, and blank
    // template rows stay as blank lines. The third column is power times half an hour: 0.5 gives
    // 0,25 and 0.25 gives 0,125.
    const QByteArray expected = platform::toCp1251(
                                    "Рапорт\r\n"
                                    "Насос включен\r\n"
                                    "Насос выключен\r\n"
                                    "\r\n"
                                    "1000\t1250\t440000\t110000000\r\n"
                                    "\r\n"
                                    "00:00-00:30\t0,5\t0,25\r\n"
                                    "00:30-01:00\r\n"
                                    "01:00-01:30\t0,25\t0,125\r\n"
                                    "01:30-02:00\r\n"
                                    "\r\n"
                                    "Авария насоса\tАлармы\r\n")
                                    .c_str();
    // The bytes are compared in CP1251; the message converts them back so that a failure can be
    // read.
    EXPECT_EQ(text.toStdString(), std::string(expected.constData())) << platform::fromCp1251(text.toStdString());

    // The formed report in the preview, its marked rows as a person sees them.
    main->vgrWorkbook = formed;
    TfrmRpPreview preview(true, QString(), main.get());
    preview.resize(900, 600);
    preview.show();
    // Lets the window paint before it is grabbed; the check itself only asks that a picture was
    // produced.
    processEvents();
    EXPECT_FALSE(testing_support::grabToPng(&preview, "JReports_formed_marked_rows").empty());
}

} // namespace
} // namespace jreports_test
