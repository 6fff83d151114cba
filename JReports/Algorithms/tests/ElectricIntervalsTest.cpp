// The interval power and energy over the fixture project's points: the rows and their labels, the
// samples of the first half of an interval, the ratios, energies and totals, the indexed row
// search against the search from the first row, the step and row-count guards, the data set
// through the template engine, the XML and the dialog.
#include "MeteringFixture.h"

#include "FrameTUs.h"
#include "Rpdialogs.h"
#include "Telectricintervals.h"
#include "Tenergy.h"
#include "Telectricintervalscfg.h"

#include "ModalWindow.h"
#include "Platform/Report/Engine.h"
#include "Screenshot.h"

#include <QButtonGroup>
#include <QDate>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <ctime>
#include <random>

namespace alg_test {
namespace {

constexpr double kDay = 46086; // 5 March 2026, local
constexpr double kMin = 1.0 / 1440;

// Fixture with one interval algorithm over a whole local day and no metering points yet. Tests
// that add points or change the interval or options rebuild the data set afterwards.
class IntervalsTest : public MeteringAlgTest {
  protected:
    void SetUp() override {
        MeteringAlgTest::SetUp();
        alg = add(std::make_unique<TElectricIntervals>(), "Интервалы1");
        alg->InheritIntrv = false;
        alg->Interval = absolute(kDay, kDay + 1);
        alg->RebuildDataSet();
    }
    void TearDown() override {
        // Tests lower this global limit. It is restored here and not in the test body, so a failed
        // ASSERT cannot leave it lowered for the next test.
        MaxTableRows = 1000000;
        MeteringAlgTest::TearDown();
    }
    rp::DataSet &set() { return *alg->ResultSet; }
    // Looks the field up by name on every call, because positions shift with the chosen points.
    rp::CellValue at(int row, const QString &field) { return set().value(row, set().fieldIndex(field)); }
    TElectricIntervals *alg = nullptr;
};

// The number of rows is rounded up: 100 minutes in steps of 30 give 4. Time type 0 shows the begin
// as a time of day, 1 the end, and 2 a text with both. Date type 1 fills the date just where the
// day changes.
TEST_F(IntervalsTest, RowsAndTheirLabels) {
    const struct {
        const char *name;
        double begin, end;
        int typeDate, typeTime;
        int rows;
    } cases[] = {
        {"a day in 30-minute steps", kDay, kDay + 1, 0, 2, 48},
        {"100 minutes", kDay + 10.0 / 24, kDay + 10.0 / 24 + 100 * kMin, 0, 2, 4},
        {"two days, the date at a change of day", kDay, kDay + 2, 1, 0, 96},
        {"the time of the end", kDay, kDay + 1, 0, 1, 48},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        alg->Interval = absolute(c.begin, c.end);
        alg->TypeDateOut = uint8_t(c.typeDate);
        alg->TypeTimeOut = uint8_t(c.typeTime);
        // Rebuilt after the output types are set and before Execute, since the type of the time
        // field depends on them.
        alg->RebuildDataSet();
        alg->Execute();
        ASSERT_EQ(set().recordCount(), c.rows);
        for (int r = 0; r < c.rows; ++r) {
            EXPECT_EQ(at(r, "Number").toInteger(), r + 1);
            // DT holds the begin of the row in UTC, whatever the label shows.
            EXPECT_DOUBLE_EQ(at(r, "DT").toDouble(), toUtc(c.begin) + r * 30 * kMin);
            EXPECT_DOUBLE_EQ(at(r, "EAP").toDouble(), 0); // no points: totals 0
        }
        if (c.rows == 48 && c.typeTime == 2) {
            EXPECT_EQ(at(0, "Time").toStringRef(), "00:00-00:30");
            EXPECT_EQ(at(47, "Time").toStringRef(), "23:30-00:00");
            for (int r = 0; r < 48; ++r)
                EXPECT_EQ(at(r, "NumberInt").toInteger(), r + 1) << r;
            // With both ends shown, the date is that of the begin, so the last row keeps the first
            // day although it ends at midnight.
            EXPECT_DOUBLE_EQ(at(47, "Date").toDouble(), kDay);
        }
        if (c.rows == 4) {
            EXPECT_EQ(at(3, "Time").toStringRef(), "11:30-12:00"); // the last keeps its full length
            // NumberInt counts from midnight and Number from the first row: 10:00 comes after 20
            // half hours, so it is 21.
            EXPECT_EQ(at(0, "NumberInt").toInteger(), 21);
        }
        if (c.rows == 96) {
            // Over two days the date stands in rows 0 and 48 and is blank elsewhere.
            for (int r = 0; r < 96; ++r)
                EXPECT_EQ(at(r, "Date").isBlank(), r != 0 && r != 48) << r;
            EXPECT_DOUBLE_EQ(at(48, "Date").toDouble(), kDay + 1);
            EXPECT_NEAR(at(1, "Time").toDouble(), 30 * kMin, 1e-6);
        }
        if (c.typeTime == 1) {
            EXPECT_DOUBLE_EQ(at(46, "Date").toDouble(), kDay);
            EXPECT_DOUBLE_EQ(at(47, "Date").toDouble(), kDay + 1); // 23:30-00:00 ends the next day
        }
        alg->ClearResults();
    }
}

// A missing archive file must not stop the report: the rows are built without samples, and the
// failure goes to the event log once per build, however many channels are read.
TEST_F(IntervalsTest, AFailingArchiveCallRegistersOneEventPerBuildAndLeavesTheRows) {
    ReportEventsLog events(ProjectFile, archive->project.path("calls.log"));
    ASSERT_TRUE(events.connected);
    const double b = toUtc(kDay);
    write(6, {{b + 10 * kMin, 2}});
    alg->TUs = {point(1), point(2)};
    alg->RebuildDataSet();
    // The archive's file goes away before the reader first opens it.
    const QString file = QString::fromStdString(archive->dbFile(0));
    // Renamed before any call reads the archive. A file the reader had already open might still be
    // readable after the renaming.
    ASSERT_TRUE(QFile::rename(file, file + ".away"));
    int32_t id = 6;
    TTUDBParam channel; // bound as the algorithm binds it
    // Binding gives the alias and parameter number that the algorithm would use, so the direct
    // call below should fail in the same way and supply the code for the expected text.
    ASSERT_TRUE(BindTUChannel(alg->TUs[0], QStringLiteral("A+"), channel));
    const QByteArray alias = channel.DBAlias.toLocal8Bit();
    id = channel.ParamID;
    const int32_t code = TprAccess->GETDBPARAMSDATAUTC(
        alias.constData(), 1, &id, b, b + 1, [](void *, const TParamDataRecord *) -> uint8_t { return 1; }, nullptr);
    ASSERT_LT(code, 0);
    ASSERT_NE(code, -15);
    const QString expected = "Ошибка при вызове функции GETDBPARAMSDATAUTC в алгоритме 'Интервалы1': " +
                             QString::fromStdString(TPRACCESS::ErrorText(code)) + "!";
    alg->Execute();
    // Two points with several channels are read, yet exactly one event is expected. Comparing the
    // joined texts checks both the number and the wording.
    EXPECT_EQ(events.texts().join(" / ").toStdString(), expected.toStdString());
    ASSERT_EQ(set().recordCount(), 48); // the rows as without samples
    EXPECT_TRUE(at(0, "S0K5T1_AP").isBlank());
    EXPECT_DOUBLE_EQ(at(0, "EAP").toDouble(), 0);
    alg->ClearResults();
    alg->Execute();
    // The next build again.
    EXPECT_EQ(events.texts().join(" / ").toStdString(), (expected + " / " + expected).toStdString());
    alg->ClearResults();
    // The file back: the sample, no new event.
    ASSERT_TRUE(QFile::rename(file + ".away", file));
    alg->Execute();
    EXPECT_EQ(events.texts().size(), 2);
    EXPECT_EQ(events.levelThreeTexts(), events.texts()); // filed at level 3
    // The sample 2 times the ratios 400 and 1100 gives 880000, which shows the archive is read
    // again after the failures.
    EXPECT_FLOAT_EQ(float(at(0, "S0K5T1_AP").toDouble()), 2.0f * 440000.0f);
}

// Dropping tree items on the sheet writes one reference per output, side by side or downwards, and
// makes the bands that repeat them per row. The three drops use separate cells, so their bands do
// not overlap.
TEST_F(IntervalsTest, DroppingOutsideABandMakesADetailBandAndWritesTheReferences) {
    alg->TUs = {point(1), point(2)};
    // Leaves two outputs per point and one common output, so the tree has three children: the time
    // and the two points.
    alg->VisOuts.assign(alg->VisOuts.size(), false);
    alg->VisOuts[0] = alg->VisOuts[4] = true; // A+, EA+
    alg->VisCommonOuts.assign(alg->VisCommonOuts.size(), false);
    alg->VisCommonOuts[3] = true; // Время
    alg->RebuildDataSet();
    alg->ShowInTree();
    ASSERT_EQ(alg->TreeItem->childCount(), 3);
    const QString time = "[{Интервалы1.Время}]";
    const QString a1 = "[{Интервалы1.С0К5Т1.A+}]", e1 = "[{Интервалы1.С0К5Т1.EA+}]";
    const QString a2 = "[{Интервалы1.С0К5Т2.A+}]", e2 = "[{Интервалы1.С0К5Т2.EA+}]";
    const struct {
        const char *name;
        QTreeWidgetItem *item;
        bool vertical;
        int col, row;
        QStringList refs; // along the band from the cell
    } cases[] = {
        {"the algorithm across", alg->TreeItem, false, 1, 2, {time, a1, e1, a2, e2}},
        {"a point down", alg->TreeItem->child(1), true, 1, 10, {a1, e1}},
        {"an output", alg->TreeItem->child(2)->child(1), false, 8, 20, {e2}},
    };
    // Running total over the cases, since the sheet keeps the bands of earlier drops.
    size_t bands = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The drop opens a modal dialog, so the handler that picks the direction and confirms is
        // installed before the drop.
        testing_support::WhenModal answer([&c](QWidget *w) {
            auto *d = qobject_cast<TfrmDropCfg *>(w);
            ASSERT_TRUE(d);
            EXPECT_FALSE(d->ChBoxPars->isEnabled());
            (c.vertical ? d->RBtnVert : d->RBtnHorz)->setChecked(true);
            d->BtnOk->click();
        });
        const QPoint at = host->cellPoint(c.col, c.row);
        ASSERT_TRUE(alg->CanDropOnCell(c.item, at));
        ASSERT_TRUE(alg->DropOnCell(c.item, at));
        EXPECT_TRUE(answer.ran());
        // Goes one cell past the last reference. value(i) returns an empty string there, which
        // checks that nothing was written beyond the outputs.
        for (int i = 0; i <= c.refs.size(); ++i) {
            const int col = c.vertical ? c.col : c.col + i, row = c.vertical ? c.row + i : c.row;
            EXPECT_EQ(host->text(col, row), c.refs.value(i)) << i;
        }
        bands += 2; // a detail band and its data band
        ASSERT_EQ(host->sheet().bands().size(), bands);
        // The last two bands come from this drop, the detail band first and its data band after
        // it.
        const rp::Band &band = host->sheet().bands()[bands - 2];
        EXPECT_EQ(band.className, rp::kDetailBandClass);
        EXPECT_EQ(band.orientation, c.vertical ? rp::BandOrientation::Vertical : rp::BandOrientation::Horizontal);
        EXPECT_EQ(band.dataSet, "ElIntervals1");
    }
    // A band of another data set refuses the items; a point without outputs is no drop.
    host->sheet().setBandDataSet(0, "Other");
    EXPECT_FALSE(alg->CanDropOnCell(alg->TreeItem, host->cellPoint(1, 2)));
    alg->VisOuts.assign(alg->VisOuts.size(), false);
    alg->ShowInTree();
    EXPECT_FALSE(alg->CanDropOnCell(alg->TreeItem->child(1), host->cellPoint(12, 5)));
    // Cancelled: nothing written, no band.
    alg->VisCommonOuts[3] = true;
    alg->ShowInTree();
    testing_support::WhenModal cancel([](QWidget *w) { qobject_cast<TfrmDropCfg *>(w)->BtnCancel->click(); });
    EXPECT_FALSE(alg->DropOnCell(alg->TreeItem, host->cellPoint(12, 5)));
    EXPECT_TRUE(cancel.ran());
    EXPECT_EQ(host->text(12, 5), QString());
    EXPECT_EQ(host->sheet().bands().size(), bands);
}

// A row takes the first reliable sample from the first half of its interval, multiplies it by the
// point's ratios for power, and multiplies that by half an hour for energy.
TEST_F(IntervalsTest, SamplesRatiosEnergiesAndTotals) {
    const double b = toUtc(kDay);
    // Point 1 (ratios 400 x 1100): A+ 10 minutes into row 0, a later one in row 0, one 20 minutes
    // into row 1, an unreliable one in row 2; R+ in row 2. Point 2 (no ratios): A+ in row 0.
    write(6, {{b + 10 * kMin, 2}, {b + 12 * kMin, 99}, {b + 50 * kMin, 3}});
    write(6, {{b + 61 * kMin, 7}}, 5);
    write(7, {{b + 60 * kMin, 4}});
    write(16, {{b + 1 * kMin, 1.5f}});
    alg->TUs = {point(1), point(2)};
    alg->RebuildDataSet();
    EXPECT_EQ(set().fieldIndex("S0K5T1_AP"), 8);
    alg->Execute();
    ASSERT_EQ(set().recordCount(), 48);
    // The first sample wins: 2 at minute 10 is used and 99 at minute 12 is ignored. 2 * 400 * 1100
    // = 880000, and the energy over half an hour is 440000.
    EXPECT_FLOAT_EQ(float(at(0, "S0K5T1_AP").toDouble()), 2.0f * 440000.0f);
    EXPECT_FLOAT_EQ(float(at(0, "S0K5T1_EAP").toDouble()), 2.0f * 440000.0f * 0.5f);
    EXPECT_TRUE(at(1, "S0K5T1_AP").isBlank()); // 20 minutes in: the second half
    EXPECT_TRUE(at(2, "S0K5T1_AP").isBlank()); // unreliable
    // The sample at minute 60 lies exactly on the begin of row 2 and belongs to it.
    EXPECT_FLOAT_EQ(float(at(2, "S0K5T1_RP").toDouble()), 4.0f * 440000.0f);
    EXPECT_FLOAT_EQ(float(at(0, "S0K5T2_AP").toDouble()), 1.5f);
    // The total adds both points: 440000 from the first and 1.5 * 0.5 = 0.75 from the second.
    EXPECT_FLOAT_EQ(float(at(0, "EAP").toDouble()), 2.0f * 440000.0f * 0.5f + 0.75f);
    EXPECT_FLOAT_EQ(float(at(2, "ERP").toDouble()), 4.0f * 440000.0f * 0.5f);
    // No point has a usable sample in this row: the points' cells are blank, but the total is 0.
    EXPECT_DOUBLE_EQ(at(1, "EAP").toDouble(), 0);
    alg->ClearResults();

    alg->ApplyKT = false;
    alg->Execute();
    EXPECT_FLOAT_EQ(float(at(0, "S0K5T1_AP").toDouble()), 2.0f);
    alg->ClearResults();

    // Through the template engine: the reference of a point's output shows its field per row.
    rp::Template t;
    t.addWorksheet();
    rp::Worksheet &ws = t.worksheet(0);
    ws.setCellValue(0, 1, rp::CellValue::string("[{Интервалы1.ПорядкНомер}]"));
    ws.setCellValue(1, 1, rp::CellValue::string("[{Интервалы1.Время}]"));
    ws.setCellValue(2, 1, rp::CellValue::string("[{Интервалы1.С0К5Т1.A+}]"));
    const int band = t.addBand(0, rp::kDetailBandClass, rp::BandOrientation::Horizontal, 1, 1);
    ws.setBandDataSet(band, alg->ResultSet->name());
    // The data set needs its records while the report is generated, so Execute comes before
    // generate and ClearResults after it.
    alg->Execute();
    rp::Workbook formed;
    rp::GenerateRequest request;
    request.templ = &t;
    request.target = &formed;
    request.dataSets = host->sets.sets();
    request.aliases = &host->aliases;
    ASSERT_TRUE(rp::generate(request).ok());
    alg->ClearResults();
    rp::Worksheet &f = formed.worksheet(0);
    ASSERT_NE(f.rangeAt(2, 1), nullptr);
    // Ratios are still switched off from the part above, so the cell shows the raw sample 2.
    EXPECT_DOUBLE_EQ(f.rangeAt(2, 1)->value.toDouble(), 2.0);
    EXPECT_EQ(f.rangeAt(1, 48)->value.toStringRef(), "23:30-00:00");
}

// Steps are fixed lengths of UTC time and the labels are local. The day of 23 hours therefore has
// 46 rows, and no row stands for the hour the clock skips.
TEST_F(IntervalsTest, TheDayOfTheClockChangeIsSteppedInUtc) {
    // Central European time: 29 March 2026, 02:00 CET -> 03:00 CEST; the local day has 23 hours.
    struct Zone {
        QByteArray old = qgetenv("TZ");
        Zone() {
            qputenv("TZ", "Europe/Berlin");
            tzset();
        }
        ~Zone() {
            if (old.isEmpty())
                qunsetenv("TZ");
            else
                qputenv("TZ", old);
            tzset();
        }
    } zone;
    const double day = QDate(1899, 12, 30).daysTo(QDate(2026, 3, 29));
    alg->Interval = absolute(day, day + 1);
    alg->RebuildDataSet();
    alg->Execute();
    ASSERT_EQ(set().recordCount(), 46);
    // Local midnight is still winter time, one hour ahead of UTC.
    EXPECT_DOUBLE_EQ(at(0, "DT").toDouble(), day - 1.0 / 24); // 23:00 UTC the day before
    // The row lasts half an hour, but its end, 02:00 winter time, is 03:00 on the new clock, so
    // the label seems to span an hour and a half.
    EXPECT_EQ(at(3, "Time").toStringRef(), "01:30-03:00");
    EXPECT_EQ(at(4, "Time").toStringRef(), "03:00-03:30");
    EXPECT_EQ(at(45, "Time").toStringRef(), "23:30-00:00");
    // The number follows the local clock: 03:00 is the seventh half hour of a day, so 5 and 6 do
    // not occur.
    const int expected[] = {1, 2, 3, 4, 7, 8};
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(at(r, "NumberInt").toInteger(), expected[r]) << r;
    alg->ClearResults();
}

// Compares the search that computes the row from begin and step with the plain scan over all rows.
// The scan is taken as correct, and both return a negative number when the sample is in no row's
// first half.
TEST(IntervalsSearch, TheIndexedRowSearchFindsWhatTheSearchFromTheFirstRowFinds) {
    // Rows as Execute lays them: a UTC begin stepped at a fixed step; random samples, and samples on
    // the rows' begins and on their half steps.
    const double b = 46086.0 - 1.0 / 24;
    // 30 and 1 divide the hour evenly; 7 does not and gives less regular fractions.
    for (int step : {30, 7, 1}) {
        const double s = step / 1440.0, half = step / 2880.0;
        std::vector<double> rows;
        // Begins are computed as b + k * s and not by adding s repeatedly, so rounding does not
        // build up over three days.
        for (int64_t k = 0; b + static_cast<double>(k) * s < b + 3; ++k)
            rows.push_back(b + static_cast<double>(k) * s);
        // A fixed seed per step makes a failure repeatable.
        std::mt19937 random(12345 + step);
        // Reaches 0.1 day beyond both ends, so samples before the first row and after the last are
        // tried too.
        std::uniform_real_distribution<double> when(b - 0.1, b + 3.1);
        int inRows = 0;
        for (int i = 0; i < 20000; ++i) {
            double t = when(random);
            // Every tenth sample sits on a border, in turn on a row's begin and on its half step.
            // Rounding in the computed index would show there first, and random times would hardly
            // hit these points.
            if (i % 10 == 0)
                t = rows[static_cast<size_t>(i / 10) % rows.size()] + (i % 20 == 0 ? 0 : half);
            const int linear = TElectricIntervals::RowOfSampleLinear(rows, half, t);
            ASSERT_EQ(TElectricIntervals::RowOfSample(rows, b, s, half, t), linear) << "step " << step << " t " << t;
            inRows += linear >= 0;
        }
        // Guards against an empty comparison in which both searches find nothing. Roughly 47 of
        // 100 random times fall into a first half, so 5000 of 20000 is well within reach.
        EXPECT_GT(inRows, 5000);
    }
}

// A step of 0 is run as one minute, so 101 minutes give 101 rows. That count then fails against a
// limit of 100, while exactly 100 rows pass.
TEST_F(IntervalsTest, AStepBelowOneRunsAsOneAndTooManyRowsFailTheBuild) {
    alg->Interval = absolute(kDay, kDay + 101 * kMin);
    alg->Step = 0;
    alg->RebuildDataSet();
    alg->Execute();
    EXPECT_EQ(set().recordCount(), 101);
    EXPECT_EQ(at(100, "Time").toStringRef(), "01:40-01:41");
    alg->ClearResults();
    // Lowered after the first build, which needs 101 rows; TearDown restores it.
    MaxTableRows = 100;
    try {
        alg->Execute();
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        // The whole text is compared, including the algorithm's name and the count of rows.
        EXPECT_EQ(std::string(e.what()),
                  "Ошибка при запросе данных для алгоритма 'Интервалы1':\nслишком много строк таблицы (101)");
    }
    // Clears up after the failed build before the next one starts.
    alg->ClearResults();
    alg->Step = 1;
    alg->Interval = absolute(kDay, kDay + 100 * kMin);
    alg->Execute(); // 100 rows are allowed
    EXPECT_EQ(set().recordCount(), 100);
}

// Saves an algorithm with options unlike the defaults and loads it into a new one, so an option
// that was not stored or read would show.
TEST_F(IntervalsTest, XmlDataSetAndTree) {
    alg->AlgName = "Интервалы2";
    alg->TUs = {point(1)};
    alg->Step = 15;
    alg->ApplyKT = false;
    alg->TypeDateOut = 1;
    alg->TypeTimeOut = 0;
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("Algoritm");
    alg->SaveToXml(e);
    // The database switch is not written for this algorithm.
    EXPECT_FALSE(e.attribute("InheritDBAl"));
    // The name is added before loading because the data set is named after its number:
    // "Интервалы2" gives "ElIntervals2".
    e.append_attribute("AlgName") = "Интервалы2";
    auto back = std::make_unique<TElectricIntervals>();
    back->LoadFromXml(e, true);
    EXPECT_EQ(back->Step, 15);
    EXPECT_FALSE(back->ApplyKT);
    EXPECT_EQ(back->TypeDateOut, 1);
    EXPECT_EQ(back->TypeTimeOut, 0);
    ASSERT_EQ(back->TUs.size(), 1u);
    EXPECT_EQ(back->ResultSet->name(), "ElIntervals2");
    // The time field is of type Time because TypeTimeOut is 0; a label with both ends would be
    // text.
    EXPECT_EQ(back->ResultSet->field(3).type, rp::FieldType::Time);
    EXPECT_EQ(back->ResultSet->field(back->ResultSet->fieldCount() - 1).name, "DT");
    // Eight common fields, eight for the one point, and DT at the very end.
    EXPECT_EQ(back->ResultSet->fieldCount(), 8 + 8 + 1);
    alg->ShowInTree();
    ASSERT_EQ(alg->TreeItem->childCount(), 6); // five common outputs, one point
    QTreeWidgetItem *p = alg->TreeItem->child(5);
    EXPECT_EQ(p->text(0), "Ввод 1");
    EXPECT_EQ(alg->GetOutRefText(p->child(0)), "[{Интервалы2.С0К5Т1.A+}]");
    EXPECT_EQ(alg->GetOutRefText(alg->TreeItem->child(0)), "[{Интервалы2.ПорядкНомер}]");
}

// Edits in the cancelled dialog must not reach the algorithm, so the second dialog opens with the
// old settings and writes its own on OK.
TEST_F(IntervalsTest, DialogWritesBackOnOkAndNothingOnCancel) {
    {
        TfrmElectricIntervalsCfg dialog(*alg, false);
        dialog.show();
        // Selecting the text first makes the typed digits replace the old step; otherwise they
        // would be added to it.
        dialog.RxSpEdStep->selectAll();
        QTest::keyClicks(dialog.RxSpEdStep, "15");
        dialog.ChBoxApplyKT->click();
        dialog.BtnCancel->click();
    }
    // 30 is the default step, so neither the typed 15 nor the switched box was stored.
    EXPECT_EQ(alg->Step, 30);
    EXPECT_TRUE(alg->ApplyKT);
    TfrmElectricIntervalsCfg dialog(*alg, false);
    dialog.show();
    EXPECT_EQ(dialog.CmbBoxTypeTimeOut->currentIndex(), 2);
    EXPECT_TRUE(dialog.TypeDateOutButtons->button(0)->isChecked());
    dialog.RxSpEdStep->selectAll();
    QTest::keyClicks(dialog.RxSpEdStep, "60");
    EXPECT_FALSE(testing_support::grabToPng(&dialog, "JReports_intervals_range").empty());
    dialog.PgCtrl->setCurrentWidget(dialog.TabOuts);
    dialog.ChBoxApplyKT->click();
    EXPECT_FALSE(testing_support::grabToPng(&dialog, "JReports_intervals_outs").empty());
    dialog.PgCtrl->setCurrentWidget(dialog.TabCmnOuts);
    dialog.TypeDateOutButtons->button(1)->click();
    // The list needs the focus to receive the key. Up moves it from index 2 to 1, which is the
    // value expected after OK.
    dialog.CmbBoxTypeTimeOut->setFocus();
    QTest::keyClick(dialog.CmbBoxTypeTimeOut, Qt::Key_Up);
    EXPECT_FALSE(testing_support::grabToPng(&dialog, "JReports_intervals_cmnouts").empty());
    dialog.BtnOk->click();
    EXPECT_EQ(alg->Step, 60);
    EXPECT_FALSE(alg->ApplyKT);
    EXPECT_EQ(alg->TypeDateOut, 1);
    EXPECT_EQ(alg->TypeTimeOut, 1);
}

} // namespace
} // namespace alg_test
