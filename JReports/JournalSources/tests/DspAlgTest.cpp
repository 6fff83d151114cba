// The journal record values: rows of the chosen records with typed columns, the nearest archive
// values around the two moments over a real archive database, the alias tree, the template element,
// the drops, the failures of a run; the record list, the selection dialog over the saved filters and
// the configuration dialog driven as a person would.
#include "ArchiveAlgFixture.h"
#include "DspFixture.h"

#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Tdspalg.h"
#include "Tdspalgdm.h"
#include "Tdspfield.h"

#include "ModalWindow.h"
#include "Screenshot.h"
#include "TestEnv.h"

#include "CommonUnits/Tpracs.h"
#include "Platform/MessageBox.h"
#include "Platform/Report/AliasManager.h"
#include "Platform/Report/DataSet.h"
#include "Platform/Report/Engine.h"
#include "Platform/Report/Template.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <cmath>

namespace dsp_test {

namespace rp = platform::report;
using alg_test::analogAt;
using alg_test::discreteAt;
using alg_test::testDayUtc;

namespace {
// One minute as a fraction of a day. Times in these tests are doubles counted in days, so m + 45 *
// kMin is 45 minutes after m and -90 * kMin steps an hour and a half back.
constexpr double kMin = 1.0 / 1440;
}

// Puts a journal database beside the archive of the base fixture and sets up one algorithm over
// journal 1. SetUp leaves the algorithm's data set unbuilt and chooses no records: a test sets
// DspFields and DspJRecs as it needs and calls RebuildDataSet before it runs the algorithm, since
// the column names F1, F2, F10_NearVal1 follow from the field ids.
class DspAlgTest : public alg_test::ArchiveAlgTest {
  protected:
    // The base part runs first; the journal database is then made from ProjectFile, and the log
    // catcher starts only after that, so a test's log checks begin from the finished fixture.
    void SetUp() override {
        ArchiveAlgTest::SetUp();
        ::setenv("VERAN_NO_MESSAGE_BOXES", "1", 1);
        jdb = std::make_unique<JournalDb>(ProjectFile);
        log = std::make_unique<LogCatcher>();
        // Half a day past the start of the test day, so samples can be placed on either side of it
        // within the same day. It is UTC, which is why each setting below passes it through
        // toLocal.
        moment = testDayUtc() + 0.5;
        // Journal 1 with a field of every kind the report builder knows, and three it does not.
        jdb->journal(1, "Оперативный журнал", 0);
        // The position in this list gives the field its id: entry i becomes field i + 1.
        // "Давление" is second and so F2, "Параметр" is tenth and so F10, the closing "Дискрет" is
        // F15. Inserting an entry in the middle would shift the ids that the records and DspFields
        // below rely on.
        const std::vector<std::pair<int, const char *>> kinds = {
            {8, "Целое"},    {10, "Давление"}, {12, "Дата"},   {13, "Время"},      {35, "Момент"},
            {37, "Строка"},  {38, "Описание"}, {39, "Акт"},    {100, "Значок"},    {101, "Параметр"},
            {261, "Снимок"}, {102, "Ссылка"},  {111, "Файлы"}, {130, "Цвет"},      {101, "Дискрет"}};
        for (size_t i = 0; i < kinds.size(); ++i)
            jdb->field(static_cast<int>(i) + 1, 1, kinds[i].second, static_cast<int>(i), kinds[i].first,
                       80 + static_cast<int>(i));
        // The parameter fields F10 and F15 name the archive by this alias, which is how the
        // samples a test writes with write(0, ...) are found for record 17.
        const std::string a = alias(0).toStdString();
        // The full record: most field kinds have a readable value here. The line breaks of F7 are
        // written as character references, because an XML parser turns a plain line break inside
        // an attribute into a space.
        jdb->record(17, 1, 0,
                    "<R F1=\"42\" F2=\"3,5\" F3=\"01.03.2026\" F4=\"10:15\" F5=\"01.03.2026 10:15:30\" F6=\"первая\" "
                    "F7=\"строка один&#10;строка два&#10;строка три\" F8=\"x\" F11=\"y\"><F9 Description=\"Насос\" Icon=\"" +
                        icoHex(0x2080ff) + "\"/><F10 DBAlias=\"" + a + "\" ParamID=\"1\" Cipher=\"T_W\"/><F15 DBAlias=\"" +
                        a + "\" ParamID=\"3\" Cipher=\"PUMP\"/></R>");
        // Holds a single field. One test deletes it while its id is still among the chosen ones,
        // another needs it as the smallest readable integer when sorting.
        jdb->record(5, 1, 1, "<R F1=\"5\"/>");
        // The awkward record: an integer that is no number, a date that does not exist, a decimal
        // point instead of a comma, an icon field with a description but no icon, and no archive
        // parameter at all.
        jdb->record(9, 1, 2, "<R F1=\"не число\" F2=\"2.5\" F3=\"31.02.2026\" F6=\"вторая\" F7=\"одна\"><F9 Description=\"Кран\"/></R>",
                    true);
        jdb->record(20, 1, 3, "", false, true);
        alg = add(std::make_unique<TDspAlg>(), "ОперЖурнал1");
        // Both moments are absolute and exactly one hour apart (1.0 / 24 of a day). With the
        // moment at 12:00 the second is 13:00, so a sample 59 minutes after the first lies one
        // minute before the second.
        alg->Moment1.Abs = true;
        alg->Moment1.DateTime = toLocal(moment);
        alg->Moment2.Abs = true;
        alg->Moment2.DateTime = toLocal(moment + 1.0 / 24);
        alg->IdJrnl = 1;
        // Id, name and kind repeat the journal's fields declared above and have to stay in step
        // with them. Fields 12, 13 and 14 are absent, being of the three kinds the report builder
        // does not know.
        alg->DspFields = {{1, "Целое", 8},        {2, "Давление", 10}, {3, "Дата", 12},  {4, "Время", 13},
                          {5, "Момент", 35},      {6, "Строка", 37},   {7, "Описание", 38}, {8, "Акт", 39},
                          {9, "Значок", 100},     {10, "Параметр", 101}, {11, "Снимок", 261}, {15, "Дискрет", 101}};
    }
    // Undoes SetUp in reverse: what owned holds goes first, then the log catcher and the journal
    // database, and the base fixture last, so nothing is released while a later-made object may
    // still need it.
    void TearDown() override {
        owned.clear();
        log.reset();
        jdb.reset();
        ::unsetenv("VERAN_NO_MESSAGE_BOXES");
        ArchiveAlgTest::TearDown();
    }
    // Looks the column up by name in the data set as last rebuilt, so the name has to belong to a
    // field in DspFields at that time. Rows count from 0, while the "Number" column counts from 1.
    rp::CellValue cell(int row, const QString &column) {
        return alg->ResultSet->value(row, alg->ResultSet->fieldIndex(column));
    }
    std::unique_ptr<JournalDb> jdb;
    std::unique_ptr<LogCatcher> log;
    double moment = 0;
    // A plain pointer to the object handed over to add; the fixture does not delete it through
    // this member.
    TDspAlg *alg = nullptr;
};

// Runs three chosen records, one of them deleted, and checks how each field kind turns into a
// typed cell, then that clearing the results really drops the rows.
TEST_F(DspAlgTest, RowsOfTheChosenRecordsWithTypedColumns) {
    alg->DspJRecs = {17, 5, 9};
    // The id 5 stays in DspJRecs although its record is gone. The run passes over it, and the
    // numbering closes up: records 17 and 9 become 1 and 2, with no gap.
    jdb->deleteRecord(5);
    alg->RebuildDataSet();
    EXPECT_EQ(alg->ResultSet->name(), "DspAlg1");
    alg->Execute();
    ASSERT_EQ(alg->ResultSet->recordCount(), 2);
    EXPECT_EQ(cell(0, "Number").toInteger(), 1);
    EXPECT_EQ(cell(1, "Number").toInteger(), 2);
    EXPECT_EQ(cell(0, "F1").toInteger(), 42);
    EXPECT_TRUE(cell(1, "F1").isEmpty()) << "a text that does not convert leaves its cell empty";
    EXPECT_DOUBLE_EQ(cell(0, "F2").toDouble(), 3.5);
    EXPECT_DOUBLE_EQ(cell(1, "F2").toDouble(), 2.5) << "a decimal point reads as well";
    // Dates in the data set are day counts from 30.12.1899, so the expected value is the number of
    // days from there to 1 March 2026.
    const double day = QDate(1899, 12, 30).daysTo(QDate(2026, 3, 1));
    EXPECT_DOUBLE_EQ(cell(0, "F3").toDouble(), day);
    EXPECT_TRUE(cell(1, "F3").isEmpty()) << "31.02 is no date";
    // A time without a date is just the fraction of the day: 10:15 is 615 minutes, and 615 / 1440
    // is about 0.427.
    EXPECT_NEAR(cell(0, "F4").toDouble(), (10 * 60 + 15) / 1440.0, 1e-9);
    // Date and time add up: the day count plus 36930 seconds (10:15:30) over 86400.
    EXPECT_NEAR(cell(0, "F5").toDouble(), day + (10 * 3600 + 15 * 60 + 30) / 86400.0, 1e-9);
    EXPECT_EQ(cell(0, "F6").toStringRef(), "первая");
    EXPECT_EQ(cell(1, "F6").toStringRef(), "вторая") << "a windows-1251 record";
    EXPECT_EQ(cell(0, "F7").toStringRef(), "строка один\nстрока два\nстрока три");
    EXPECT_EQ(cell(1, "F7").toStringRef(), "одна");
    // For this kind the cell holds a fixed placeholder and not the stored "x"; the image field F11
    // below behaves alike.
    EXPECT_EQ(cell(0, "F8").toStringRef(), "<Документ>");
    // An icon field gives its description as the cell's text; the icon's bytes do not reach the
    // data set.
    EXPECT_EQ(cell(0, "F9").toStringRef(), "Насос");
    EXPECT_EQ(cell(1, "F9").toStringRef(), "Кран");
    EXPECT_EQ(cell(0, "F11").toStringRef(), "<Изображение>");
    // The data module exists for the run alone: the global pointer is null again once Execute
    // returns.
    EXPECT_EQ(DspAlgDM, nullptr);
    // Closing by itself could merely hide the rows, so the data set is opened again below to show
    // that they are gone.
    alg->ClearResults();
    EXPECT_FALSE(alg->ResultSet->active());
    alg->ResultSet->open();
    EXPECT_EQ(alg->ResultSet->recordCount(), 0) << "the run's rows are cancelled";
    alg->ResultSet->close();
}

// Without chosen records a run still has to give its two moments, but needs no journal database.
// The second half adds a record and walks through the two ways in which reaching the database
// fails.
TEST_F(DspAlgTest, NoChosenRecordsComputesTheMomentsAndNeverOpensTheDatabase) {
    // With the settings file gone, any attempt to open the database would leave a message in the
    // log, which makes the silence checked below meaningful.
    QFile::remove(QString::fromStdString(jdb->iniPath));
    alg->DspJRecs.clear();
    // The second moment becomes relative to the algorithm's own interval, as InheritIntrv is off.
    // That interval covers the six hours (0.25 of a day) ending at the moment, and one hour back
    // from its end gives 11:00 for a moment at 12:00 UTC.
    alg->Moment2.Abs = false;
    alg->InheritIntrv = false;
    alg->Interval = absolute(toLocal(moment - 0.25), toLocal(moment));
    alg->Moment2.RelDT = 3;
    alg->Moment2.Hours = 1;
    alg->RebuildDataSet();
    alg->Execute();
    EXPECT_DOUBLE_EQ(alg->GetOutValue("ЗадВремя1").toDouble(), toLocal(moment));
    EXPECT_NEAR(alg->GetOutValue("ЗадВремя2").toDouble(), toLocal(moment) - 1.0 / 24, 1e-9);
    // The same instant is kept in UTC as well, for comparing with archive samples, whose times are
    // UTC.
    EXPECT_NEAR(alg->Moment2UTC, moment - 1.0 / 24, 1e-6);
    // The nearest values belong to a parameter field's columns and are not outputs of the
    // algorithm itself, so asking for one here yields the error text as the value, without an
    // exception.
    EXPECT_EQ(alg->GetOutValue("БлижЗнач1").toString(), "Некорректный выход алгоритма");
    EXPECT_FALSE(log->contains("Не найден файл")) << "no records: no database";
    EXPECT_FALSE(alg->ResultSet->active());

    // Now there is a record to read, so the missing settings file matters: the run logs it once
    // and returns normally.
    alg->DspJRecs = {17};
    alg->Execute();
    EXPECT_EQ(log->count("Не найден файл настройки БД оперативного журнала диспетчера!"), 1);
    // Settings exist again but point to a database that does not, which moves the failure from
    // reading the settings to connecting.
    jdb->writeIni("Base\\Missing.fdb");
    // Emptied so that the count below belongs to the second failure alone.
    log->lines.clear();
    EXPECT_NO_THROW(alg->Execute());
    EXPECT_EQ(log->count("Ошибка при подключении к БД оперативного журнала диспетчера:\n"), 1);
    EXPECT_EQ(platform::messageBoxesAsked(), 0) << "a report run shows nothing";
    EXPECT_EQ(alg->ResultSet->recordCount(), 0);
}

// Writes real samples to the archive and runs the whole algorithm for each case, checking the
// choice of the nearest sample, the distance limit, the quality rule and the conversion to local
// time.
TEST_F(DspAlgTest, NearestArchiveValuesAroundTheMoments) {
    // A negative offset lies before the moment. Quality defaults to 0, which is accepted as
    // reliable; the case with 43 shows a value that is refused.
    struct Sample {
        double minutes; // from the moment
        float value;
        uint8_t quality = 0;
    };
    // The period is the search limit in minutes, where 0 means no limit. With stored false the
    // cells must stay empty, and minutes and value are not looked at.
    struct Case {
        const char *what;
        int period;
        std::vector<Sample> analog;
        bool stored;
        double minutes;
        double value;
    };
    // Each case on a day of its own, five days apart, so that no case sees another's samples.
    const std::vector<Case> cases = {
        {"only a sample 90 minutes before, limit 60", 60, {{-90, 1}}, false, 0, 0},
        {"only a sample 45 minutes before", 60, {{-45, 2}}, true, -45, 2},
        {"both 10 minutes away: the one before", 60, {{-10, 3}, {10, 4}}, true, -10, 3},
        {"the nearer, the one after", 60, {{-20, 5}, {10, 6}}, true, 10, 6},
        {"unreliable samples are not taken", 60, {{-5, 8, 43}}, false, 0, 0},
        {"no limit: the nearer at any distance", 0, {{-3000, 7}}, true, -3000, 7},
    };
    // Two parameter fields of the same kind: F10 reads the analog parameter 1, F15 the discrete
    // parameter 3.
    alg->DspFields = {{10, "Параметр", 101}, {15, "Дискрет", 101}};
    alg->DspJRecs = {17};
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.what);
        // Five days between cases is enough even for the unlimited search: its sample lies 3000
        // minutes, a little over two days, before its moment, and so still nearly three days after
        // the previous case's moment.
        const double m = testDayUtc() + 5.0 * static_cast<double>(i) + 0.5;
        std::vector<archivedb::Entry> entries;
        for (const Sample &s : c.analog)
            entries.push_back(analogAt(m + s.minutes * kMin, s.value, s.quality));
        write(0, 1, entries);
        // One sample a minute before each moment, since the second moment is 60 minutes after the
        // first. The byte 0 is the nearest to the first moment and gives 0, while 0x10 is the
        // nearest to the second and gives 1.
        write(0, 3, {discreteAt(m - 1 * kMin, 0), discreteAt(m + 59 * kMin, 0x10)});
        alg->Moment1.DateTime = toLocal(m);
        alg->Moment2.DateTime = toLocal(m + 1.0 / 24);
        alg->SearchPeriod = c.period;
        alg->RebuildDataSet();
        alg->Execute();
        ASSERT_EQ(alg->ResultSet->recordCount(), 1);
        if (c.stored) {
            EXPECT_NEAR(cell(0, "F10_NearTime1").toDouble(), toLocal(m + c.minutes * kMin), 1e-7) << "in local time";
            EXPECT_DOUBLE_EQ(cell(0, "F10_NearVal1").toDouble(), c.value);
        } else {
            // Nothing found leaves both cells empty rather than zero, so a report can tell a
            // missing value from a measured 0.
            EXPECT_TRUE(cell(0, "F10_NearTime1").isEmpty());
            EXPECT_TRUE(cell(0, "F10_NearVal1").isEmpty());
        }
        EXPECT_DOUBLE_EQ(cell(0, "F15_NearVal1").toDouble(), 0) << "a discrete sample of byte 0";
        EXPECT_DOUBLE_EQ(cell(0, "F15_NearVal2").toDouble(), 1) << "any non-zero first byte";
        // Drops this case's row and closes the data set, so that the next pass rebuilds and runs
        // from a clean state.
        alg->ClearResults();
    }
}

// Hands made-up archive answers straight to StoreNearestValue, to reach its own checks of quality
// and distance, which well-behaved archive answers would not exercise.
TEST_F(DspAlgTest, StoringTheNearestSampleOfAnAnswer) {
    // The answers of an archive that does not keep to reliable samples: they are checked here.
    alg->DspFields = {{10, "Параметр", 101}};
    // No run takes place here, so the columns are built and the UTC moment is set by hand; Execute
    // would otherwise work it out from Moment1.
    alg->RebuildDataSet();
    alg->Moment1UTC = moment;
    alg->SearchPeriod = 60;
    // The record is zero-initialised first, so members not set here hold zeros and not leftovers.
    auto sample = [](double utc, float v, uint8_t q) {
        TParamDataRecord r{};
        r.RecordTime = utc;
        r.PasspQuality = q;
        r.ValueType = vtAnalog;
        r.Value.AsFloat = v;
        return r;
    };
    struct Case {
        const char *what;
        // Tells which sides of the answer count: 1 for Left, 2 for Right, 3 for both, 0 for
        // neither.
        int code;
        TParamDataRecord left, right;
        bool stored;
        float value;
    };
    // The limit is 60 minutes, so a sample 61 minutes after is refused. When the left one is
    // unreliable the right one wins in spite of being farther, 30 minutes against 5. At equal
    // distances, 5 and 5, the left one is stored.
    const std::vector<Case> cases = {
        {"nothing", 0, {}, {}, false, 0},
        {"the left one unreliable", 1, sample(moment - 5 * kMin, 1, 5), {}, false, 0},
        {"both: the left unreliable, the right taken", 3, sample(moment - 5 * kMin, 1, 9), sample(moment + 30 * kMin, 2, 0),
         true, 2},
        {"only after, too far", 2, {}, sample(moment + 61 * kMin, 3, 0), false, 0},
        {"equal distances take the one before", 3, sample(moment - 5 * kMin, 4, 0), sample(moment + 5 * kMin, 5, 0), true, 4},
    };
    // Makes sure the column exists; otherwise an empty answer for an unknown name could pass for a
    // value rightly left out.
    ASSERT_EQ(alg->ResultSet->fieldIndex("F10_NearVal1") >= 0, true);
    alg->ResultSet->open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TSampleRecord a{};
        a.ResultCode = c.code;
        a.Left = c.left;
        a.Right = c.right;
        // Each case writes into a fresh row, cancelled at the end of the pass, so a value stored
        // by one case cannot show up in the next.
        ASSERT_TRUE(alg->ResultSet->append());
        // Field id 10 and moment number 1 together select the columns F10_NearTime1 and
        // F10_NearVal1.
        alg->StoreNearestValue(a, 10, 1);
        if (c.stored)
            EXPECT_FLOAT_EQ(static_cast<float>(alg->ResultSet->value("F10_NearVal1").toDouble()), c.value);
        else
            EXPECT_TRUE(alg->ResultSet->value("F10_NearVal1").isEmpty());
        alg->ResultSet->cancel();
    }
    alg->ResultSet->close();
}

// The same outputs are reachable in three ways: by alias path for the report builder, by item in
// the tree and by name through GetOutValue. This checks that they agree on names and order.
TEST_F(DspAlgTest, AliasTreeReferencesAndTheTree) {
    alg->DspFields = {{2, "Давление", 10}, {10, "Параметр", 101}};
    alg->RebuildDataSet();
    const rp::AliasManager &am = host->aliases;
    struct Case {
        const char *path, *reference;
    };
    // Aliases use the field's name, the data set's columns its id: "Давление" leads to F2. A
    // parameter field adds one more level for its four nearest times and values.
    for (const Case &c : {Case{"ОперЖурнал1.НомерЗап", "DspAlg1.Number"}, Case{"ОперЖурнал1.Давление", "DspAlg1.F2"},
                          Case{"ОперЖурнал1.Параметр.БлижЗнач1", "DspAlg1.F10_NearVal1"},
                          Case{"ОперЖурнал1.Параметр.БлижВремя2", "DspAlg1.F10_NearTime2"}}) {
        const rp::AliasNode *n = am.resolve(QString::fromUtf8(c.path));
        ASSERT_TRUE(n) << c.path;
        EXPECT_EQ(n->dataReference(), QString::fromUtf8(c.reference));
    }
    alg->ShowInTree();
    QTreeWidgetItem *t = alg->TreeItem;
    // Two moments, the record number and the two chosen fields, in that order.
    ASSERT_EQ(t->childCount(), 5);
    EXPECT_EQ(t->text(1), "Оперативный журнал");
    EXPECT_EQ(t->child(0)->text(0), "ЗадВремя1");
    EXPECT_EQ(t->child(2)->text(0), "НомерЗап");
    EXPECT_EQ(t->child(2)->text(1), "Номер записи");
    EXPECT_EQ(t->child(3)->text(1), "2");
    ASSERT_EQ(t->child(4)->childCount(), 4);
    // A moment is a single value for the whole report and is written without braces. Anything that
    // changes with the record gets braces, marking it as a data set alias.
    EXPECT_EQ(alg->GetOutRefText(t->child(1)), "[ОперЖурнал1.ЗадВремя2]");
    EXPECT_EQ(alg->GetOutRefText(t->child(2)), "[{ОперЖурнал1.НомерЗап}]");
    EXPECT_EQ(alg->GetOutRefText(t->child(3)), "[{ОперЖурнал1.Давление}]");
    EXPECT_EQ(alg->GetOutRefText(t->child(4)->child(1)), "[{ОперЖурнал1.Параметр.БлижЗнач1}]");
    // The path starts below the algorithm's own name; a found item becomes the tree's current one.
    alg->FindParamItem("Параметр.БлижВремя2");
    EXPECT_EQ(host->tree->currentItem(), t->child(4)->child(2));
    alg->FindParamItem("Давление");
    EXPECT_EQ(host->tree->currentItem(), t->child(3));
    // No record is chosen, so this run only computes the moments, which is enough for the outputs
    // asked for below.
    alg->Execute();
    EXPECT_EQ(alg->GetOutValue("ЗадВремя2").toDouble(), toLocal(moment + 1.0 / 24));
    EXPECT_EQ(alg->GetOutValue("Давление").toString(), "Некорректный выход алгоритма");
}

// Takes the aliases through a real report: a template row bound to the data set is repeated for
// each record, and the formed cells are compared.
TEST_F(DspAlgTest, TheAliasPathsResolveInAFormedBand) {
    write(0, 1, {analogAt(moment - 5 * kMin, 71.5f)});
    alg->DspFields = {{2, "Давление", 10}, {10, "Параметр", 101}};
    // The order chosen is the order of the rows, not that of the ids in the database: record 9
    // comes out first here and 17 second.
    alg->DspJRecs = {9, 17};
    alg->RebuildDataSet();
    rp::Template &t = host->templ;
    rp::Worksheet &ws = t.worksheet(0);
    ws.setCellValue(0, 1, rp::CellValue::string("[{ОперЖурнал1.НомерЗап}]"));
    ws.setCellValue(1, 1, rp::CellValue::string("[{ОперЖурнал1.Давление}]"));
    ws.setCellValue(2, 1, rp::CellValue::string("[{ОперЖурнал1.Параметр.БлижЗнач1}]"));
    // The detail band covers row 1 alone and is tied to the data set by name, so the generator
    // repeats that row for each record.
    const int detail = t.addBand(0, rp::kDetailBandClass, rp::BandOrientation::Horizontal, 1, 1);
    ws.setBandDataSet(detail, alg->ResultSet->name());
    t.addBand(0, rp::kDataBandClass, rp::BandOrientation::Horizontal, 1, 1);
    // The rows have to be in the data set before generate reads them, and ClearResults therefore
    // comes only after the checks.
    alg->Execute();
    rp::Workbook formed;
    rp::GenerateRequest request;
    request.templ = &t;
    request.target = &formed;
    request.dataSets = {alg->ResultSet};
    request.aliases = &host->aliases;
    ASSERT_TRUE(rp::generate(request).ok());
    const rp::Worksheet &f = formed.worksheet(0);
    // A place where the formed sheet has no range reads as an empty cell, so the checks need no
    // null test.
    auto at = [&](int c, int r) {
        const rp::Range *range = f.rangeAt(c, r);
        return range ? range->value : rp::CellValue();
    };
    // Row 1 belongs to record 9 and row 2 to record 17, hence the pressures 2.5 and then 3.5.
    EXPECT_EQ(at(0, 1).toDouble(), 1);
    EXPECT_EQ(at(0, 2).toDouble(), 2);
    EXPECT_DOUBLE_EQ(at(1, 1).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(at(1, 2).toDouble(), 3.5);
    EXPECT_TRUE(at(2, 1).isEmpty()) << "record 9 has no parameter";
    EXPECT_FLOAT_EQ(static_cast<float>(at(2, 2).toDouble()), 71.5f);
    alg->ClearResults();
}

// Checks the saved element as text, since the order of its parts matters here, and then reads it
// back, including elements with parts absent or unexpected.
TEST_F(DspAlgTest, TemplateElement) {
    alg->DspFields = {{2, "Давление", 10}, {10, "Параметр", 101}};
    alg->DspJRecs = {17, 9};
    alg->SearchPeriod = 30;
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("Algoritm");
    alg->SaveToXml(e);
    std::ostringstream s;
    // Raw format adds no indents or line breaks, so fragments can be searched for as one
    // continuous text.
    e.print(s, "", pugi::format_raw);
    const std::string text = s.str();
    EXPECT_NE(text.find("<DspFields><DspField IdField=\"2\" DscrpField=\"Давление\" DataType=\"10\"/>"), std::string::npos)
        << text;
    EXPECT_NE(text.find("SearchPeriod=\"30\" IdJrnl=\"1\""), std::string::npos) << text;
    EXPECT_NE(text.find("<DspJRecs><DspJRec Id=\"17\"/><DspJRec Id=\"9\"/></DspJRecs>"), std::string::npos);
    EXPECT_EQ(text.find("InheritIntrv"), std::string::npos) << "nothing of the base";
    // rfind with position 0 tests the beginning of the text, which fixes the order of the
    // attributes and of the first child.
    EXPECT_EQ(text.rfind("<Algoritm SearchPeriod=\"30\" IdJrnl=\"1\"><Moment1 abs=\"True\"", 0), 0u) << text;
    EXPECT_LT(text.find("<Moment2"), text.find("<DspFields"));
    EXPECT_LT(text.find("<DspFields"), text.find("<DspJRecs"));
    TDspAlg b;
    b.LoadFromXml(e, true);
    EXPECT_EQ(b.DspFields, alg->DspFields);
    EXPECT_EQ(b.DspJRecs, alg->DspJRecs);
    EXPECT_EQ(b.SearchPeriod, 30);
    EXPECT_EQ(b.Moment1, alg->Moment1);

    // The two lists are read with different strictness. A field is taken from a child of any name,
    // and a missing type becomes 0; a record counts only if the element is named DspJRec and has
    // an Id, which leaves 4 alone.
    pugi::xml_document other;
    ASSERT_TRUE(other.load_string("<Algoritm><DspFields><X IdField=\"3\"/></DspFields><DspJRecs><DspJRec/><DspJRec Id=\"4\"/>"
                                  "<Other Id=\"5\"/></DspJRecs></Algoritm>"));
    b.LoadFromXml(other.document_element(), true);
    ASSERT_EQ(b.DspFields.size(), 1u) << "a child of any name";
    EXPECT_EQ(b.DspFields[0].IdField, 3);
    EXPECT_EQ(b.DspFields[0].DataType, 0);
    EXPECT_EQ(b.DspJRecs, std::vector<int32_t>{4});
    // An empty element clears the lists, yet a missing SearchPeriod keeps the 30 from the first
    // load: lists are replaced, plain attributes are overwritten only when present.
    ASSERT_TRUE(other.load_string("<Algoritm/>"));
    b.LoadFromXml(other.document_element(), true);
    EXPECT_TRUE(b.DspJRecs.empty());
    EXPECT_EQ(b.SearchPeriod, 30) << "an absent attribute keeps the value";
}

// A value that changes with the record needs a band over the algorithm's data set. The first drop
// asks and creates it, the second reuses it, and a band of another data set turns the drop away.
TEST_F(DspAlgTest, DropsBindOrCreateTheDetailBand) {
    alg->DspFields = {{2, "Давление", 10}, {10, "Параметр", 101}};
    alg->RebuildDataSet();
    alg->ShowInTree();
    QTreeWidgetItem *t = alg->TreeItem;
    const QPoint p = host->cellPoint(1, 3);
    EXPECT_FALSE(alg->CanDropOnCell(t, p)) << "an item with children";
    EXPECT_FALSE(alg->CanDropOnCell(t->child(4), p));
    EXPECT_TRUE(alg->CanDropOnCell(t->child(3), p));
    // Prepared before the drop, because DropOnCell does not return until its dialog is closed;
    // this handler runs inside that wait and presses OK.
    testing_support::WhenModal answer([](QWidget *w) {
        auto *d = qobject_cast<TfrmDropCfg *>(w);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->RBtnHorz->text(), "Горизонтальные");
        EXPECT_FALSE(d->ChBoxPars->isEnabled());
        d->BtnOk->click();
    });
    ASSERT_TRUE(alg->DropOnCell(t->child(3), p));
    EXPECT_TRUE(answer.ran());
    EXPECT_EQ(host->text(1, 3), "[{ОперЖурнал1.Давление}]");
    // Accepting the dialog created the band and bound it to the algorithm's data set by name.
    const auto &bands = host->sheet().bands();
    ASSERT_FALSE(bands.empty());
    EXPECT_EQ(bands[0].dataSet, "DspAlg1");
    // Into the band made: no question, and other data sets' bands refuse.
    host->SetSelection(rp::Rect::cell(2, 3));
    ASSERT_TRUE(alg->DropOnCell(t->child(4)->child(1), host->cellPoint(2, 3)));
    EXPECT_EQ(host->text(2, 3), "[{ОперЖурнал1.Параметр.БлижЗнач1}]");
    host->SetSelection(rp::Rect::cell(3, 3));
    // Rebinding the band makes the same row foreign ground for the field, while a moment needs no
    // band and is still accepted.
    host->sheet().setBandDataSet(0, "Other");
    EXPECT_FALSE(alg->CanDropOnCell(t->child(3), host->cellPoint(3, 3)));
    EXPECT_TRUE(alg->CanDropOnCell(t->child(0), host->cellPoint(3, 3))) << "a common output goes anywhere";
    ASSERT_TRUE(alg->DropOnCell(t->child(1), host->cellPoint(5, 8)));
    EXPECT_EQ(host->text(5, 8), "[ОперЖурнал1.ЗадВремя2]");
}

// A record with broken XML must end the run with an exception that names the algorithm, and leave
// neither the data module nor the earlier rows in a bad state.
TEST_F(DspAlgTest, AReadErrorStopsTheBuildWithItsMessage) {
    alg->DspJRecs = {17, 21};
    // The element is never closed, so reading fails at this record. It comes after 17, whose row
    // is already stored by then.
    jdb->record(21, 1, 5, "<R F1=\"1\"");
    alg->RebuildDataSet();
    try {
        alg->Execute();
        FAIL();
    } catch (const std::exception &e) {
        // Only the beginning of the message is compared; the text that follows the heading is not
        // fixed here.
        EXPECT_EQ(std::string(e.what()).rfind("Ошибка при запросе данных для алгоритма 'ОперЖурнал1'\nиз БД диспетчера:\n", 0), 0u);
    }
    EXPECT_EQ(DspAlgDM, nullptr);
    EXPECT_EQ(alg->ResultSet->recordCount(), 1) << "the rows before the error stay";
    alg->ClearResults();
}

// The record list and the dialogs ------------------------------------------------------------------

class DspDialogsTest : public DspAlgTest {
  protected:
    // Adds what the dialogs need: a second journal to switch to, and three saved filters of
    // journal 1 on the integer, string and date-time fields. The algorithm starts with three of
    // the twelve offered fields and records 9 and 17.
    void SetUp() override {
        DspAlgTest::SetUp();
        jdb->journal(2, "Журнал ремонтов", 1);
        jdb->field(40, 2, "Ремонт", 0, 37);
        jdb->filter(1, 1, 1, "Больше трёх", 0, false, 3, "<FILTER_XML Beg=\"3\"/>");
        jdb->filter(2, 1, 6, "Диапазон", 1, false, 7, "<FILTER_XML Beg=\"1\" End=\"5\"/>");
        jdb->filter(3, 1, 5, "Сегодня", 2, false, 8, "");
        alg->DspFields = {{1, "Целое", 8}, {7, "Описание", 38}, {9, "Значок", 100}};
        alg->DspJRecs = {9, 17};
        alg->RebuildDataSet();
        alg->ShowInTree();
    }
};

// Opens the dialog on an existing algorithm, works it with clicks and keys, and checks that the
// algorithm takes over the state on OK.
TEST_F(DspDialogsTest, ConfigurationDialogShowsTheAlgorithm) {
    // The dialog is built directly, without Configure, so the test itself reads the settings and
    // connects first; the owner keeps the global data module alive for as long as the dialog uses
    // it.
    TDspAlgDMOwner dm;
    dm->ReadDBSettings();
    ASSERT_TRUE(dm->Connect(false));
    TfrmDspAlgCfg d(*alg, false);
    EXPECT_EQ(FieldTextCache != nullptr, true);
    EXPECT_EQ(d.windowTitle(), "Свойства алгоритма 'ОперЖурнал1'");
    EXPECT_EQ(d.PgCtrl->tabText(0), "Моменты времени");
    EXPECT_EQ(d.PgCtrl->tabText(1), "Оперативный журнал");
    EXPECT_EQ(d.CmbBoxJrnl->currentText(), "Оперативный журнал");
    EXPECT_TRUE(d.BtnOk->isEnabled());
    EXPECT_EQ(d.RxSpEdPeriod->value(), 60);
    ASSERT_EQ(d.ElTrFields->topLevelItemCount(), 12) << "kinds 102, 111 and 130 are left out";
    TJRecsTree *list = d.JRecs->ElTrJRecs;
    // Column 0 has zero width and twelve fields follow. Since ids 12 to 14 are left out, column
    // and field id agree up to 11, while field 15 sits in column 12.
    EXPECT_EQ(list->columnCount(), 13);
    EXPECT_EQ(list->header()->sectionSize(0), 0);
    EXPECT_EQ(list->header()->sectionSize(1), 80) << "the field's width";
    EXPECT_EQ(list->headerItem()->toolTip(2), "Поле: Давление\nТип данных: Вещественный");
    EXPECT_FALSE(list->isColumnHidden(1));
    EXPECT_TRUE(list->isColumnHidden(2)) << "not chosen";
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->RecordId(list->topLevelItem(0)), 9);
    // The cell shows the first line with dots; the full text stays in the cache, keyed by record
    // id and field id.
    EXPECT_EQ(list->topLevelItem(1)->text(7), "строка один...");
    EXPECT_EQ(FieldTextCache->Value(17, 7), "строка один\nстрока два\nстрока три");
    EXPECT_FALSE(FieldTextCache->Value(17, 9).isEmpty()) << "the icon bytes";
    // Ticking a field shows its column; Space on the tree toggles it.
    d.ElTrFields->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_FALSE(list->isColumnHidden(2));
    d.show();
    d.PgCtrl->setCurrentIndex(1);
    d.ElTrFields->setFocus();
    d.ElTrFields->setCurrentItem(d.ElTrFields->topLevelItem(2));
    QTest::keyClick(d.ElTrFields, Qt::Key_Space);
    EXPECT_EQ(d.ElTrFields->topLevelItem(2)->checkState(0), Qt::Checked) << "Space ticks the field";
    EXPECT_FALSE(list->isColumnHidden(3));
    QTest::keyClick(d.ElTrFields, Qt::Key_Space);
    EXPECT_TRUE(list->isColumnHidden(3));
    d.PgCtrl->setCurrentIndex(1);
    testing_support::processEvents(30);
    testing_support::grabToPng(&d, "TfrmDspAlgCfg-journal");
    d.PgCtrl->setCurrentIndex(0);
    testing_support::processEvents(30);
    testing_support::grabToPng(&d, "TfrmDspAlgCfg-moments");
    // Deleting a record, then OK: what the dialog lists is what the algorithm keeps.
    d.PgCtrl->setCurrentIndex(1);
    EXPECT_FALSE(d.BitBtnDelJR->isEnabled());
    // The delete button follows the selection in the record list and is disabled without one.
    list->topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(d.BitBtnDelJR->isEnabled());
    QTest::mouseClick(d.BitBtnDelJR, Qt::LeftButton);
    EXPECT_EQ(list->topLevelItemCount(), 1);
    d.RxSpEdPeriod->setValue(15);
    QTest::mouseClick(d.BtnOk, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(alg->DspJRecs, std::vector<int32_t>{17});
    EXPECT_EQ(alg->SearchPeriod, 15);
    // Four fields: the initial three and the ticked "Давление". Field 3 was ticked and unticked
    // again. "Давление" lands second because fields are stored in the journal's order, not in the
    // order of ticking.
    ASSERT_EQ(alg->DspFields.size(), 4u);
    EXPECT_EQ(alg->DspFields[1], (TDspParam{2, "Давление", 10}));
}

// A new algorithm starts without a journal, and nothing can be confirmed or added until one is
// chosen. Switching journals replaces the field list as a whole.
TEST_F(DspDialogsTest, AnotherJournalEmptiesTheListsAndAddingTicksEveryField) {
    TDspAlgDMOwner dm;
    dm->ReadDBSettings();
    ASSERT_TRUE(dm->Connect(false));
    TDspAlg fresh;
    fresh.AlgName = "ОперЖурнал2";
    TfrmDspAlgCfg d(fresh, true);
    EXPECT_EQ(d.windowTitle(), "Добавление алгоритма 'ОперЖурнал2'");
    EXPECT_EQ(d.CmbBoxJrnl->currentIndex(), -1);
    EXPECT_FALSE(d.BtnOk->isEnabled());
    EXPECT_FALSE(d.BitBtnAddJR->isEnabled());
    d.CmbBoxJrnl->setCurrentIndex(1);
    ASSERT_EQ(d.ElTrFields->topLevelItemCount(), 1);
    // When adding, a journal's fields start out ticked, unlike editing, where the ticks follow
    // DspFields.
    EXPECT_EQ(d.ElTrFields->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_TRUE(d.BtnOk->isEnabled());
    EXPECT_TRUE(d.BitBtnAddJR->isEnabled());
    d.CmbBoxJrnl->setCurrentIndex(0);
    EXPECT_EQ(d.ElTrFields->topLevelItemCount(), 12);
    EXPECT_EQ(d.JRecs->ElTrJRecs->topLevelItemCount(), 0) << "a new algorithm has no records";
}

// Unlike a report run, the dialog reports a broken record in a message box and stays usable with
// what it has read so far.
TEST_F(DspDialogsTest, AFailingRecordReadShowsItsBoxAndKeepsWhatWasRead) {
    jdb->record(22, 1, 6, "<R F1=\"1\"");
    // The broken record stands in the middle: 17 is read in full, 22 breaks off, and 9 is not
    // reached.
    alg->DspJRecs = {17, 22, 9};
    TDspAlgDMOwner dm;
    dm->ReadDBSettings();
    ASSERT_TRUE(dm->Connect(false));
    TfrmDspAlgCfg d(*alg, false);
    EXPECT_TRUE(log->contains("JReports - Ошибка!: Ошибка при чтении записей журнала:\n"));
    TJRecsTree *list = d.JRecs->ElTrJRecs;
    ASSERT_EQ(list->topLevelItemCount(), 2) << "17, and the item of the record that broke off";
    EXPECT_EQ(list->RecordId(list->topLevelItem(0)), 17);
    // The read transaction has to be ended on failure too, as the dialog goes on using the same
    // connection.
    EXPECT_FALSE(dm->IBTr.InTransaction());
    EXPECT_TRUE(d.BtnOk->isEnabled()) << "the dialog goes on";
}

// Both failures happen before the dialog appears: the call shows its message and answers as if
// cancelled, and the two globals are null afterwards.
TEST_F(DspDialogsTest, ConfigureWithoutSettingsOrConnection) {
    QFile::remove(QString::fromStdString(jdb->iniPath));
    EXPECT_EQ(alg->Configure(false), mrCancel);
    EXPECT_TRUE(log->contains("JReports - Ошибка!: Не найден файл настройки БД оперативного журнала диспетчера!"));
    jdb->writeIni("Base\\Missing.fdb");
    EXPECT_EQ(ConfigureDspAlg(*alg, false), mrCancel);
    EXPECT_TRUE(log->contains("Ошибка при подключении к БД оперативного журнала диспетчера:\n"));
    EXPECT_EQ(DspAlgDM, nullptr);
    EXPECT_EQ(FieldTextCache, nullptr);
}

// Follows one use of the selection dialog from start to end: the saved sort, the filter hints,
// icons and memo hints, filters that fail on a record, and the copying of the selected records.
TEST_F(DspDialogsTest, SelectionDialogFiltersSortAndOk) {
    // The journals program's saved sort: by the integer field, descending.
    {
        // Opened for appending, so the database settings already in the file stay. The added
        // entries say that journal 1 is sorted by field 1 in mode 2, descending.
        QFile f(QString::fromStdString(jdb->iniPath));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("[DocSortFields]\r\n1=1\r\n[DocSortModes]\r\n1=2\r\n");
    }
    // 100 tells numeric order from text order: as text it would come before 42, as a number it is
    // the largest.
    jdb->record(30, 1, 4, "<R F1=\"100\" F7=\"x\"/>");
    TDspAlgDMOwner dm;
    dm->ReadDBSettings();
    ASSERT_TRUE(dm->Connect(false));
    // The selection dialog works on top of a configuration dialog: it takes the journal and the
    // columns from it and returns the chosen records to its list.
    TfrmDspAlgCfg cfg(*alg, false);
    ASSERT_EQ(cfg.JRecs->ElTrJRecs->topLevelItemCount(), 2);
    TfrmSelJRecs d(&cfg);
    EXPECT_EQ(d.windowTitle(), "Журнал");
    EXPECT_EQ(d.JournalId, 1);
    ASSERT_EQ(d.ElTrFilters->topLevelItemCount(), 3);
    EXPECT_EQ(d.ElTrFilters->topLevelItem(0)->toolTip(0), "Больше трёх\nПоле 'Целое' больше '3'");
    EXPECT_EQ(d.ElTrFilters->topLevelItem(1)->toolTip(0), "Диапазон\nПоле 'Строка' в диапазоне\nс '1' по '5'");
    EXPECT_EQ(d.ElTrFilters->topLevelItem(2)->toolTip(0), "Сегодня\nПоле 'Момент' равно текущей дате");
    TJRecsTree *list = d.JRecs->ElTrJRecs;
    EXPECT_EQ(list->columnCount(), cfg.JRecs->ElTrJRecs->columnCount());
    EXPECT_FALSE(list->isColumnHidden(2)) << "every column visible here";
    // No filter ticked: every record, sorted as the journals program left it.
    EXPECT_EQ(d.FiltersXmlText(), "");
    ASSERT_EQ(list->topLevelItemCount(), 5);
    EXPECT_EQ(list->SortColumn, 1);
    EXPECT_EQ(list->SortMode, 2);
    std::vector<int32_t> order;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        order.push_back(list->RecordId(list->topLevelItem(i)));
    // Records 9 and 20 have no readable integer and rank below any number, which puts them last in
    // descending order.
    EXPECT_EQ(order, (std::vector<int32_t>{30, 17, 5, 9, 20})) << "100, 42, 5, then texts that are no number";
    EXPECT_FALSE(d.BtnOk->isEnabled());
    // The icon column and the memo's line hint.
    EXPECT_FALSE(list->Icon(17, 9).isNull());
    EXPECT_TRUE(list->Icon(9, 9).isNull()) << "a description alone";
    const int memo = 7;
    QTreeWidgetItem *r17 = list->topLevelItem(1);
    EXPECT_EQ(r17->text(memo), "строка один...");
    EXPECT_EQ(list->LineHint(r17, memo), "строка один\nстрока два\nстрока три");
    EXPECT_EQ(list->LineHint(r17, 0), "");
    d.show();
    testing_support::processEvents(30);
    // Scrolls sideways so that the memo's column is within the viewport; the hint test below needs
    // a point that really lies over its cell.
    list->horizontalScrollBar()->setValue(list->header()->sectionPosition(6));
    testing_support::processEvents(30);
    testing_support::grabToPng(&d, "TfrmSelJRecs");
    // The hint shown over the memo's cell, as the mouse rests there.
    const QPoint over(list->header()->sectionViewportPosition(memo) + 5, list->visualItemRect(r17).top() + 5);
    // The event goes to the viewport, where an item view receives its mouse and hint events, with
    // the same point given both in local and in screen coordinates.
    QHelpEvent help(QEvent::ToolTip, over, list->viewport()->mapToGlobal(over));
    QCoreApplication::sendEvent(list->viewport(), &help);
    testing_support::processEvents(30);
    // Qt has no public access to the hint's window, so it is found among the top-level widgets by
    // its class name.
    QWidget *tip = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            tip = w;
    ASSERT_TRUE(tip) << "no hint shown";
    EXPECT_GE(tip->pos().y(), list->viewport()->mapToGlobal(over).y() + 15) << "15 pixels below the mouse";
    testing_support::grabToPng(tip, "TfrmSelJRecs-hint");
    // Two ticked filters: the set holds both FILTER elements in tree order with their own roots, and
    // the record test answers an error at the record whose integer does not read.
    d.ElTrFilters->topLevelItem(0)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(log->contains("JReports - Ошибка!: Ошибка при чтении записей журнала из БД:\nОшибка в udf."));
    // Cleared so that the next check proves a second failure and does not find the message of the
    // first.
    log->lines.clear();
    d.ElTrFilters->topLevelItem(2)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(log->contains("Ошибка в udf."));
    EXPECT_EQ(list->topLevelItemCount(), 0) << "the rows read until the error stay: none came before it";
    pugi::xml_document set;
    ASSERT_TRUE(set.load_string(d.FiltersXmlText().c_str()));
    std::ostringstream s;
    set.print(s, "", pugi::format_raw);
    // Each FILTER carries its field's id and kind and the filter's type, with the saved limits
    // nested inside when there are any.
    EXPECT_EQ(s.str(), "<FILTERS_XML><FILTER IdDocField=\"1\" DataType=\"8\" FilterType=\"3\"><FILTER_XML Beg=\"3\"/></FILTER>"
                       "<FILTER IdDocField=\"5\" DataType=\"35\" FilterType=\"8\"/></FILTERS_XML>");
    EXPECT_FALSE(dm->IBTr.InTransaction());
    // Back to no filter; OK copies only the missing records into the configuration dialog's list.
    d.ElTrFilters->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    d.ElTrFilters->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    ASSERT_EQ(list->topLevelItemCount(), 5);
    list->topLevelItem(0)->setSelected(true); // 30
    list->topLevelItem(1)->setSelected(true); // 17, there already
    EXPECT_TRUE(d.BtnOk->isEnabled());
    QTest::mouseClick(d.BtnOk, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    TJRecsTree *to = cfg.JRecs->ElTrJRecs;
    // Two records were there and two were selected, but 17 is already present: only 30 is added,
    // at the end, with its texts and selected.
    ASSERT_EQ(to->topLevelItemCount(), 3);
    EXPECT_EQ(to->RecordId(to->topLevelItem(2)), 30);
    EXPECT_EQ(to->topLevelItem(2)->text(1), "100");
    EXPECT_TRUE(to->topLevelItem(2)->isSelected());
}

// Compares pairs in which plain text order would often be wrong, one or more for each sort kind.
TEST_F(DspDialogsTest, RecordListSortsByEachColumnsKind) {
    struct Case {
        int kind;
        QString a, b;
        int sign;
    };
    // As text "9" follows "10" and "02.01.2026" follows "01.02.2026"; by kind it is the other way
    // round. A comma is read as the decimal sign, "31.12.25" as the year 2025, and a text that is
    // no number ranks below any number.
    const std::vector<Case> cases = {
        {static_cast<int>(TDspSortKind::Integer), "9", "10", -1},
        {static_cast<int>(TDspSortKind::Float), "2,5", "10", -1},
        {static_cast<int>(TDspSortKind::Date), "02.01.2026", "01.02.2026", -1},
        {static_cast<int>(TDspSortKind::Date), "31.12.25", "01.01.2026", -1},
        {static_cast<int>(TDspSortKind::Time), "9:05", "10:00", -1},
        {static_cast<int>(TDspSortKind::DateTime), "01.03.2026 10:00", "01.03.2026 9:00", 1},
        {static_cast<int>(TDspSortKind::Text), "б", "а", 1},
        {static_cast<int>(TDspSortKind::Integer), "x", "1", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompareDspTexts(c.a, c.b, c.kind), c.sign) << c.a.toStdString() << " " << c.b.toStdString();
}

// Icon text comes from stored records, so whatever cannot be read in full must give a null icon
// and not a failure.
TEST(DspIcons, IconsFromHexAreReadBounded) {
    const QString ok = QString::fromStdString(icoHex(0xff0000));
    EXPECT_FALSE(IconFromHex(ok).isNull());
    EXPECT_FALSE(IconFromHex(ok + "F").isNull()) << "an odd last digit is dropped";
    EXPECT_TRUE(IconFromHex("").isNull());
    // Eight digits make four bytes, less than even the header of an icon file.
    EXPECT_TRUE(IconFromHex("00010001").isNull()) << "a truncated icon";
    EXPECT_TRUE(IconFromHex("not hex at all").isNull());
}

} // namespace dsp_test
