// A report of journal records and journal values formed by the report builder's own build and
// exported to text, compared byte for byte with the expected export.
#include "DspFixture.h"
#include "JReportsFixture.h"

#include "AlgorithmClasses.h"
#include "Rpgenerate.h"
#include "Tdspalg.h"
#include "Tdspalgdm.h"
#include "Tdspvalalg.h"

#include "Platform/Cp1251.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/Template.h"
#include "Platform/SafeFile.h"

namespace jreports_test {

namespace rp = platform::report;

// Adds a journal database to the report builder's fixture. Its three records lie at 08:00, 12:00
// and 16:00 of one day, so a moment between two of them shows which record was picked: for 14:00
// it must be the one of 12:00.
class DspReportTest : public BuilderTest {
  protected:
    void SetUp() override {
        // The base goes first, since ProjectFile must be set before the database is placed beside
        // it.
        BuilderTest::SetUp();
        // The report below names its algorithms by class name, so the registry needs the function
        // that registers those classes.
        TAlgClassRegistry::setInitialiser(RegisterAlgorithmClasses);
        jdb = std::make_unique<dsp_test::JournalDb>(ProjectFile);
        jdb->journal(1, "Оперативный журнал", 0);
        jdb->field(1, 1, "Момент", 0, 35);
        jdb->field(2, 1, "Событие", 1, 37);
        jdb->field(3, 1, "Смена", 2, 8);
        jdb->record(1, 1, 0, "<R F1=\"15.03.2024 08:00:00\" F2=\"Пуск насоса\" F3=\"1\"/>");
        jdb->record(2, 1, 1, "<R F1=\"15.03.2024 12:00:00\" F2=\"Замена фильтра\" F3=\"2\"/>");
        jdb->record(3, 1, 2, "<R F1=\"15.03.2024 16:00:00\" F2=\"Останов\" F3=\"2\"/>");
    }
    void TearDown() override {
        // The builder is torn down first, so the database stays attached for as long as the
        // builder may use it.
        BuilderTest::TearDown();
        jdb.reset();
    }
    std::unique_ptr<dsp_test::JournalDb> jdb;
};

// Follows one report the whole way: template and algorithms written by hand, opened by name,
// formed, exported and compared as bytes.
TEST_F(DspReportTest, ABandOfRecordsAndAValueAtTheEndFormedAndExported) {
    rp::Template t;
    rp::Worksheet &ws = t.addWorksheet();
    ws.setTitle("Лист1");
    // Cells are addressed as column, then row, both from zero: (1, 4) is the second cell of the
    // fifth line.
    ws.setCellValue(0, 0, rp::CellValue::string("Журнал смены"));
    ws.setCellValue(0, 1, rp::CellValue::string("№"));
    ws.setCellValue(1, 1, rp::CellValue::string("Событие"));
    ws.setCellValue(2, 1, rp::CellValue::string("Смена"));
    // This number counts lines of the band and is not the record's own NUMBER: the first line
    // shows 1 although its record, Id 3, was stored with NUMBER 2.
    ws.setCellValue(0, 2, rp::CellValue::string("[{ОперЖурнал1.НомерЗап}]"));
    ws.setCellValue(1, 2, rp::CellValue::string("[{ОперЖурнал1.Событие}]"));
    ws.setCellValue(2, 2, rp::CellValue::string("[{ОперЖурнал1.Смена}]"));
    ws.setCellValue(0, 4, rp::CellValue::string("Последнее событие"));
    ws.setCellValue(1, 4, rp::CellValue::string("[ЗначОперЖурн1.Оперативный журнал_Событие]"));
    // Both bands cover row 2 alone. Three records turn that one template row into three, so the
    // text of row 4, the fifth line, comes out as the seventh.
    const int detail = t.addBand(0, rp::kDetailBandClass, rp::BandOrientation::Horizontal, 2, 2);
    ASSERT_GE(detail, 0);
    t.worksheet(0).setBandDataSet(detail, "DspAlg1");
    t.addBand(0, rp::kDataBandClass, rp::BandOrientation::Horizontal, 2, 2);
    // The records are chosen in the order 3, 1, 7, 2 and no record 7 was stored, so the band must
    // show 3, 1, 2, which is neither the Id order nor the time order.
    const QString algorithms = QStringLiteral(
        "<Algoritm ClassName=\"TDspAlg\" AlgName=\"ОперЖурнал1\" SearchPeriod=\"60\" IdJrnl=\"1\">"
        "<Moment1 abs=\"False\" RelDT=\"2\" Days=\"0\" Hours=\"0\" Mins=\"0\" Secs=\"0\"/>"
        "<Moment2 abs=\"False\" RelDT=\"0\" Days=\"0\" Hours=\"0\" Mins=\"0\" Secs=\"0\"/>"
        "<DspFields><DspField IdField=\"2\" DscrpField=\"Событие\" DataType=\"37\"/>"
        "<DspField IdField=\"3\" DscrpField=\"Смена\" DataType=\"8\"/></DspFields>"
        "<DspJRecs><DspJRec Id=\"3\"/><DspJRec Id=\"1\"/><DspJRec Id=\"7\"/><DspJRec Id=\"2\"/></DspJRecs></Algoritm>"
        "<Algoritm ClassName=\"TDspValAlg\" AlgName=\"ЗначОперЖурн1\">"
        "<Moment abs=\"False\" RelDT=\"2\" Days=\"0\" Hours=\"0\" Mins=\"0\" Secs=\"0\"/>"
        "<DspValParams><DspValParam JrnlId=\"1\" JrnlDescrp=\"Оперативный журнал\" MomFieldId=\"1\" "
        "MomFieldDescrp=\"Момент\" ValFieldId=\"2\" ValFieldDescrp=\"Событие\"/></DspValParams></Algoritm>");
    writeReports({HandMadeReport("Журнальный рапорт", algorithms, QString::fromUtf8(rp::saveDocument(t)))});
    start();
    ASSERT_TRUE(open("Журнальный рапорт"));
    ASSERT_TRUE(alg("ОперЖурнал1"));
    ASSERT_TRUE(alg("ЗначОперЖурн1"));
    ASSERT_TRUE(GenerateReport(false, true));
    ASSERT_TRUE(CurrentReport->FormedReport);
    const QString file = QString::fromStdString(project->path("formed.txt"));
    QString error;
    ASSERT_TRUE(main->ExportFormedToText(file, &error)) << error.toStdString();
    // The interval ends at 14:00 of the fixed day: the record of 12:00 is the last one before it; the
    // band lists the records in the chosen order, the one that no longer exists left out.
    const std::string expected = platform::toCp1251("Журнал смены\r\n"
                                                    "№\tСобытие\tСмена\r\n"
                                                    "1\tОстанов\t2\r\n"
                                                    "2\tПуск насоса\t1\r\n"
                                                    "3\tЗамена фильтра\t2\r\n"
                                                    "\r\n"
                                                    "Последнее событие\tЗамена фильтра\r\n");
    EXPECT_EQ(platform::readFile(file.toStdString()).value_or("<none>"), expected);
    // Forming the report must not leave a current database module behind.
    EXPECT_EQ(jreports::DspAlgDM, nullptr);
}

} // namespace jreports_test
