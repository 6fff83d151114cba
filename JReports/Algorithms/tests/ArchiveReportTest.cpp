// One report over an embedded archive database whose template uses every archive algorithm, the
// row classes in detail bands, formed by the report builder's build; the text export compared
// byte for byte with its expected file and the spreadsheet export read back by openpyxl.
#include "../../JReports/tests/JReportsFixture.h"

#include "AlgorithmClasses.h"
#include "ArchiveStore.h"
#include "ArchiveTestProject.h"
#include "Rpgenerate.h"
#include "TArifm.h"
#include "TParamInfo.h"
#include "Taveragetable.h"
#include "Tdataparam.h"
#include "Tderangestat.h"
#include "Tmomentvalue.h"
#include "Ttimestats.h"
#include "Tvaluelist.h"

#include "CommonUnits/Tpracs.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/Template.h"
#include "Platform/Report/Writers.h"
#include "Platform/SafeFile.h"

#include <QProcess>
#include <cstdlib>
#include <ctime>
#include <sstream>

namespace jreports_test {
namespace {

namespace rp = platform::report;
// One minute as a fraction of a day, the unit of TDateTime.
constexpr double kMin = 1.0 / 1440;

// Only the passport quality varies between samples; the tag quality is the same for all of them.
// For a discrete sample, v carries the state as a whole number.
archivedb::Entry sampleAt(double utc, float v, uint8_t quality, bool discrete = false) {
    archivedb::Entry e;
    // Whole milliseconds, as the archive's clients write them.
    e.recordTime = std::llround((utc + 109205.0) * 86400000.0) * 10000;
    e.sample.TimeStamp = e.recordTime;
    e.sample.TagQuality = 192;
    e.sample.PasspQuality = quality;
    e.sample.ValueType = discrete ? vtDiscrete : vtAnalog;
    if (discrete) {
        // The whole integer is zeroed first, so that nothing undefined remains beside the one byte
        // set next.
        e.sample.Value.AsInt = 0;
        e.sample.Value.AsByte = static_cast<uint8_t>(v);
    } else {
        e.sample.Value.AsFloat = v;
    }
    return e;
}

// The template: one row per plain algorithm, one band row per row class.
QString reportTemplate() {
    rp::Template t;
    rp::Worksheet &ws = t.addWorksheet();
    ws.setTitle("Лист1");
    // The position in this list is the row number in the sheet, and the formats and bands below
    // refer to rows by that number. Inserting a row here means renumbering them and the expected
    // lines of the test.
    const std::vector<QStringList> rows = {
        {"Арифм", "[Арифм1.П1.Сумма]", "[Арифм1.П1.Среднее]", "[Арифм1.П1.МаксЗнач]", "[Арифм1.П1.МаксВремя]",
         "[Арифм1.П3.МинЗнач]", "[Арифм1.П1.ПроцВремВРазр]"},
        {"Инфо", "[ПарамИнфо1.П1.Шифр]", "[ПарамИнфо1.П1.ИдПасп]", "[ПарамИнфо1.П1.Наименов]"},
        {"ВремСтат", "[ВремСтат1.П1.ОбщКолТоч]", "[ВремСтат1.П1.КолДостТоч]", "[ВремСтат1.П1.КолТочВУсл]"},
        {"Мгнов", "[МгновЗнач1.П1.БлижЗнач]", "[МгновЗнач1.П1.БлижВремя]", "[МгновЗнач1.ЗадВремя]"},
        {"[{ВыборкаЗнач1.П3.Время}]", "[{ВыборкаЗнач1.П3.Значение}]", "[ВыборкаЗнач1.П3.ОбщКолТоч]"},
        {"[{ВыборкаНарушен1.П1.Код}]", "[{ВыборкаНарушен1.П1.Время}]", "[{ВыборкаНарушен1.П1.Значение}]"},
        {"[{ТаблицаЗнач1.НомерСтр}]", "[{ТаблицаЗнач1.МоментВрем}]", "[{ТаблицаЗнач1.П1}]", "[{ТаблицаЗнач1.П3}]"},
        {"[{ТаблицаСредн1.НомерСтр}]", "[{ТаблицаСредн1.НачМомент}]", "[{ТаблицаСредн1.П1.Сумма}]",
         "[{ТаблицаСредн1.П1.МаксЗнач}]"},
    };
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < rows[static_cast<size_t>(r)].size(); ++c)
            ws.setCellValue(c, r, rp::CellValue::string(rows[static_cast<size_t>(r)][c]));
    // Cells are given as column, then row. These are the cells that receive times; without a date
    // format the spreadsheet would hold bare numbers and openpyxl would not return them as
    // datetime.
    const rp::Rect times[] = {rp::Rect::cell(4, 0), rp::Rect{2, 3, 3, 3}, rp::Rect::cell(0, 4), rp::Rect::cell(1, 5),
                              rp::Rect::cell(1, 6), rp::Rect::cell(1, 7)};
    for (const rp::Rect &r : times)
        ws.modifyStyle(r, [](rp::Style &s) { s.format = {rp::FormatCategory::DateTime, QStringLiteral("dd.mm.yyyy hh:nn")}; });
    // The sets of the first two classes belong to one parameter and end in its id, 3 and 1. The
    // two tables have a single set for all their parameters.
    const std::pair<int, const char *> bands[] = {
        {4, "DataParam1_3"}, {5, "DerangeStat1_1"}, {6, "ValueList1"}, {7, "AverageTable1"}};
    for (const auto &[row, set] : bands) {
        // Each repeating row needs two bands over the same row: the detail band, which is tied to
        // the data set, and the data band inside it.
        const int b = t.addBand(0, rp::kDetailBandClass, rp::BandOrientation::Horizontal, row, row);
        ws.setBandDataSet(b, QString::fromUtf8(set));
        t.addBand(0, rp::kDataBandClass, rp::BandOrientation::Horizontal, row, row);
    }
    return QString::fromUtf8(rp::saveDocument(t));
}

// The "Algoritms" inner XML of the eight algorithms, as their classes write it.
QString algorithmsXml(const QString &alias) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Algoritms");
    // The upper limit comes before the lower one, so param(1, 15, 12) means 12 to 15.
    auto param = [](int32_t id, float up = 0, float down = 0) {
        TAlgParam p;
        p.ParamID = id;
        p.PasType = id == 3 ? 2 : 1;
        p.UpValue = up;
        p.DownValue = down;
        return p;
    };
    // The name written here must equal the one used in the template's references. Each algorithm
    // is bound to the alias directly rather than through the report.
    auto save = [&root, &alias](TAlgoritm &a, const char *name, std::vector<TAlgParam> params) {
        a.InheritDBAl = false;
        a.LinkToPsp = false;
        a.DBAlias = alias;
        a.DBParams = std::move(params);
        pugi::xml_node e = root.append_child("Algoritm");
        e.append_attribute("ClassName") = a.ClassName().toUtf8().constData();
        e.append_attribute("AlgName") = name;
        a.SaveToXml(e);
    };
    TArifm arifm;
    save(arifm, "Арифм1", {param(1), param(3)});
    TParamInfo info;
    save(info, "ПарамИнфо1", {param(1)});
    TTimeStats stats;
    save(stats, "ВремСтат1", {param(1, 15, 12)});
    TMomentValue moment;
    // With the report starting at 07:00 this moment comes out as 07:22, between two samples, so
    // that the nearest one, 07:20, differs from the moment asked for.
    moment.Moment.RelDT = 0;
    moment.Moment.Mins = 22;
    save(moment, "МгновЗнач1", {param(1)});
    TDataParam data;
    save(data, "ВыборкаЗнач1", {param(3)});
    TDerangeStat derange;
    save(derange, "ВыборкаНарушен1", {param(1, 20, 12)});
    TValueList values;
    // A step of 30 minutes over two hours gives five rows, since both 07:00 and 09:00 are
    // included.
    values.SimplePeriod = 30;
    save(values, "ТаблицаЗнач1", {param(1), param(3)});
    TAverageTable averages;
    // This step is one hour long, so two hours give two rows.
    averages.TypeStep = 2;
    save(averages, "ТаблицаСредн1", {param(1)});
    std::ostringstream out;
    // Only the children are printed, because the caller needs the inner XML without the enclosing
    // element.
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling())
        n.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

class ArchiveReportTest : public BuilderTest {
  protected:
    // The zone must be set before any local time is converted. The old value is copied into a
    // string because the pointer from getenv may not survive setenv.
    void SetUp() override {
        // Berlin in March: the expected texts do not depend on the machine's zone.
        if (const char *tz = std::getenv("TZ"))
            oldTz = tz, hadTz = true;
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
        BuilderTest::SetUp();
        // The classes must be known to the registry before a report is opened; the test checks
        // this through IsUnknown.
        TAlgClassRegistry::setInitialiser(RegisterAlgorithmClasses);
        archive = std::make_unique<archivedb::ArchiveTestProject>(
            std::vector<archivedb::TestParam>{{1, 1, 1, 0, 10, 1, "T_W"}, {2, 1, 1, 0, 11, 1, "P_L"}, {3, 1, 2, 0, 12, 2, "PUMP"}});
        useProject(archive->project);
        TprAccess = new TPRACCESS(TPRACCESSVariant::ReportBuilder, ProjectFile, mmSilent);
        ASSERT_TRUE(TprAccess->Initialised) << TprAccess->LastError;
        // 15 March 2024 07:00 local is 06:00 UTC; every ten minutes to 09:00, one unreliable.
        const double seven = TprAccess->LOCALTIMETOUTC(localDate(2024, 3, 15, 7));
        std::vector<archivedb::Entry> analog, discrete;
        // Thirteen samples, 10 at 07:00 up to 22 at 09:00, so a value tells its time: 10 + k
        // stands at 10 * k minutes.
        for (int k = 0; k <= 12; ++k)
            analog.push_back(sampleAt(seven + 10 * k * kMin, static_cast<float>(10 + k), 0));
        // An unreliable sample at 07:35. Its value 99 is far above the rest, so counting it by
        // mistake would show at once in the sum and the maximum.
        analog.push_back(sampleAt(seven + 35 * kMin, 99, 43));
        // The unreliable sample was appended last but belongs between 07:30 and 07:40.
        std::sort(analog.begin(), analog.end(), [](auto &a, auto &b) { return a.recordTime < b.recordTime; });
        // The state is 0 from 07:05, 1 from 07:45 and 0 again from 08:30. Nothing is written at
        // the interval's begin or end, which the table rows below depend on.
        for (auto [minute, state] : {std::pair{5, 0}, {45, 1}, {90, 0}})
            discrete.push_back(sampleAt(seven + minute * kMin, static_cast<float>(state), 0, true));
        archivedb::ArchiveConnection c(archive->dbFile(0), "SYSDBA", "");
        c.open();
        c.writeChunks({archivedb::Chunk{1, analog}, archivedb::Chunk{3, discrete}}, true);
    }
    // The builder is stopped before the reader is deleted, and the archive goes last because both
    // work on its files.
    void TearDown() override {
        stop();
        delete TprAccess;
        TprAccess = nullptr;
        BuilderTest::TearDown();
        archive.reset();
        // A variable that was not set before is removed again, since an empty TZ is not the same
        // as none.
        if (hadTz)
            setenv("TZ", oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::unique_ptr<archivedb::ArchiveTestProject> archive;
    std::string oldTz;
    bool hadTz = false;
};

// Builds the report for 07:00 to 09:00 and checks one formed result through two exports, so a
// difference between them points at an exporter rather than at the algorithms.
TEST_F(ArchiveReportTest, EveryArchiveAlgorithmFormsItsCellsAndBands) {
    HandMadeReport r("Архивный", algorithmsXml(QString::fromStdString(archive->guidOf(0))), reportTemplate());
    r.interval = QStringLiteral("<Interval><Beg TypeBorder=\"1\" TypeRel=\"0\" Displace=\"False\" CurTime=\"False\" "
                                "Time=\"07:00:00\"/><End TypeBorder=\"1\" TypeRel=\"0\" Displace=\"False\" "
                                "CurTime=\"False\" Time=\"09:00:00\"/></Interval>");
    writeReports({r});
    start();
    ASSERT_TRUE(open("Архивный"));
    ASSERT_EQ(CurrentReport->Algoritms.size(), 8u);
    // A class missing from the registry would still leave eight entries, so the count alone is not
    // enough.
    for (TAlgoritm *a : CurrentReport->Algoritms)
        EXPECT_FALSE(a->IsUnknown()) << a->AlgName.toStdString();
    ASSERT_TRUE(GenerateReport(false, true));
    ASSERT_TRUE(CurrentReport->FormedReport);

    // The text export, byte for byte.
    const QString text = QString::fromStdString(project->path("formed.txt"));
    QString why;
    ASSERT_TRUE(main->ExportFormedToText(text, &why)) << why.toStdString();
    const std::string expectedFile = testing_support::sourceDir() + "/JReports/Algorithms/tests/data/ArchiveReport.txt";
    const auto got = platform::readFile(text.toStdString());
    ASSERT_TRUE(got);
    const auto expected = platform::readFile(expectedFile);
    ASSERT_TRUE(expected) << expectedFile;
    EXPECT_EQ(*got, *expected) << *got;

    // The spreadsheet export read back: values with their types, the rows of every band.
    const QString xlsx = QString::fromStdString(project->path("formed.xlsx"));
    ASSERT_TRUE(rp::exportXlsx(*CurrentReport->FormedReport, xlsx, nullptr, &why)) << why.toStdString();
    // Reading the file with openpyxl checks it independently of the code that wrote it. Each cell
    // is printed as type and value, so a number stored as text fails even if it looks right.
    QProcess py;
    py.start("/usr/bin/python3", {"-c", "import openpyxl,sys\n"
                                        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                        "for row in ws.iter_rows():\n"
                                        "    print('|'.join(type(c.value).__name__ + ':' + str(c.value) for c in row))\n",
                                  xlsx});
    ASSERT_TRUE(py.waitForFinished(60000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const std::string dump = lines.join('\n').toStdString();
    // 4 plain rows, 3 samples of the discrete parameter, the violations, 5 grid rows, 2 steps.
    const int violations = static_cast<int>(lines.size()) - 4 - 3 - 5 - 2;
    // As many violation rows as the reader answers for the same bounds and limits.
    int answered = 0;
    {
        int32_t id = 1;
        const std::string a = archive->guidOf(0);
        const double b = TprAccess->LOCALTIMETOUTC(localDate(2024, 3, 15, 7)), e = b + 2.0 / 24;
        // The limits 20 and 12 repeat those given to the algorithm in algorithmsXml. The callback
        // captures nothing, so the counter reaches it through the user pointer.
        TprAccess->GETDBPARAMDERANGESTATUTC(
            a.c_str(), id, b, e, 20, 0, 12, 0,
            [](void *u, const TDerangeRecord *) -> uint8_t {
                ++*static_cast<int *>(u);
                return 1;
            },
            &answered);
    }
    EXPECT_EQ(violations, answered) << dump;
    EXPECT_GE(violations, 1) << dump;
    // The lines below are indexed directly, so the test has to stop here if there are too few.
    ASSERT_GE(lines.size(), 14) << dump;
    const QStringList arifm = lines[0].split('|');
    EXPECT_EQ(arifm.value(0), "str:Арифм") << dump;
    EXPECT_EQ(arifm.value(1), "int:208") << dump; // 10 + 11 + ... + 22, the unreliable 99 left out
    // The mean is weighted by time. Values 10 to 21 hold for ten minutes each, 1860 in all; the 13
    // loses the five minutes after the unreliable 07:35, which takes off 65; and 1795 / 120 =
    // 14.9583. The gap still counts in the divisor.
    EXPECT_TRUE(arifm.value(2).startsWith("float:14.9583")) << dump;
    EXPECT_EQ(arifm.value(3), "int:22") << dump;
    EXPECT_EQ(arifm.value(4), "datetime:2024-03-15 09:00:00") << dump; // the maximum, at the end
    EXPECT_EQ(arifm.value(5), "int:0") << dump;
    EXPECT_TRUE(arifm.value(6).startsWith("float:0.04166")) << dump; // 5 of 120 minutes in a gap
    // The first row is the widest with seven cells, so openpyxl pads the shorter rows with None up
    // to that width.
    EXPECT_EQ(lines[1], "str:Инфо|str:T_W|int:10|str:Параметр 1|NoneType:None|NoneType:None|NoneType:None") << dump;
    // The total of 14 includes the unreliable sample; the 13 reliable ones do not.
    EXPECT_TRUE(lines[2].startsWith("str:ВремСтат|int:14|int:13|int:4|")) << dump; // 12 to 15: four samples
    // The nearest sample to 07:22 is the one at 07:20, k = 2, with value 12.
    EXPECT_TRUE(lines[3].startsWith("str:Мгнов|int:12|datetime:2024-03-15 07:20:00|datetime:2024-03-15 07:22:00|")) << dump;
    // The total of 3 is not a column of the data set, so it repeats on each row of the band.
    EXPECT_TRUE(lines[4].startsWith("datetime:2024-03-15 07:05:00|int:0|int:3|")) << dump;
    EXPECT_TRUE(lines[5].startsWith("datetime:2024-03-15 07:45:00|int:1|int:3|")) << dump;
    EXPECT_TRUE(lines[6].startsWith("datetime:2024-03-15 08:30:00|int:0|int:3|")) << dump;
    // Index of the first table row, after the plain rows, the discrete samples and the violations.
    const int grid = 4 + 3 + violations;
    // A grid row takes the nearest sample up to half a step, 15 minutes, away. 07:00 finds the
    // state of 07:05, while 09:00 is 30 minutes from the last one and stays empty. In the last two
    // rows 75 = 10 + ... + 15 and 133 = 16 + ... + 22, which add up to the 208 of the first line,
    // so the sample at 08:00 is counted once.
    const QStringList table = {"int:1|datetime:2024-03-15 07:00:00|int:10|int:0|",
                               "int:2|datetime:2024-03-15 07:30:00|int:13|int:1|",  // 07:35 unreliable
                               "int:3|datetime:2024-03-15 08:00:00|int:16|int:1|",  // 07:45 half a step away
                               "int:4|datetime:2024-03-15 08:30:00|int:19|int:0|",
                               "int:5|datetime:2024-03-15 09:00:00|int:22|NoneType:None|",
                               "int:1|datetime:2024-03-15 07:00:00|int:75|int:15|",  // 07:00 to 07:59:59.999
                               "int:2|datetime:2024-03-15 08:00:00|int:133|int:22|"}; // 08:00 to 09:00
    for (int i = 0; i < table.size(); ++i)
        EXPECT_TRUE(lines.value(grid + i).startsWith(table[i])) << i << "\n" << dump;
}

} // namespace
} // namespace jreports_test
