// The table of averages over an embedded archive database: the steps and their query bounds, the
// statistics as the reader answers them for the same bounds, local steps over a change of the
// clock, the trimmed step, a repeated parameter, the field and alias names, and the dialog.
#include "ArchiveAlgFixture.h"

#include "Rpglobals.h"
#include "TArifm.h"
#include "Taveragetable.h"
#include "Taveragetablecfg.h"

#include "CommonUnits/Tpracs.h"
#include "Platform/Cp1251.h"
#include "Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>
#include <ctime>

namespace alg_test {

namespace {
// Times here are doubles counted in days, so an hour is 1/24 and a millisecond 1/86400000.
constexpr double kHour = 1.0 / 24, kMin = 1.0 / 1440, kMs = 1.0 / 86400000;

// Copies the record into the struct passed as the user pointer, so the values outlive the call
// that delivers them. A second record would overwrite the first, which is why reader() asks for a
// single parameter.
uint8_t keepRecord(void *user, const TIntegralRecord *r) {
    *static_cast<TIntegralRecord *>(user) = *r;
    return 1;
}

// Switches the process's time zone for one scope and puts the earlier one back, also when a failed
// ASSERT returns from the test early. It must be created before the first conversion between local
// time and UTC that should use the zone.
class ZoneGuard {
  public:
    explicit ZoneGuard(const char *zone) {
        // The old value is copied into a string because the pointer from getenv may stop being
        // valid once setenv changes the variable.
        if (const char *old = std::getenv("TZ"))
            old_ = old, had_ = true;
        setenv("TZ", zone, 1);
        // The C library picks up a changed TZ here. Without the call, later conversions could
        // still use the previous zone.
        tzset();
    }
    ~ZoneGuard() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    std::string old_;
    // Tells a variable that was not set from one set to an empty string: the first is removed
    // again on exit, the second is written back.
    bool had_ = false;
};
} // namespace

// Fixture with one table of averages that has its own database alias and interval. Expected
// statistics are not typed in as numbers but asked from the archive reader for the same bounds.
class AverageTableTest : public ArchiveAlgTest {
  protected:
    // The base SetUp runs first, since the alias and the test day are taken from the base fixture.
    // The inherit switches are turned off because the tests set the alias and the interval on the
    // algorithm itself.
    void SetUp() override {
        ArchiveAlgTest::SetUp();
        d0 = testDayUtc();
        alg = add(std::make_unique<TAverageTable>(), "ТаблицаСредн1");
        alg->InheritDBAl = false;
        alg->DBAlias = alias(0);
        alg->InheritIntrv = false;
    }
    // Replaces the parameters and then refreshes what is derived from them. The index is
    // invalidated before the rebuild so that the fields are laid out from the new list and not
    // from the old one.
    void use(std::vector<TAlgParam> params) {
        alg->DBParams = std::move(params);
        alg->InvalidateParamIndex();
        alg->RebuildDataSet();
    }
    // The reader's own record for one parameter and bounds (UTC or, 'local', local).
    TIntegralRecord reader(int32_t id, double b, double e, bool local = false) {
        TIntegralRecord r{};
        // A code the callback would overwrite: if no record arrives, -100 stays and the tests'
        // check for 0 stops them before they compare empty statistics.
        r.ResultCode = -100;
        // Held in a named variable so that the pointer from c_str() stays valid during the call.
        const std::string a = platform::qToCp1251(alias(0));
        (local ? TprAccess->GETDBPARAMSINTEGRAL : TprAccess->GETDBPARAMSINTEGRALUTC)(a.c_str(), 1, &id, b, e, keepRecord, &r);
        return r;
    }
    double field(int row, const QString &name) { return alg->ResultSet->value(row, alg->ResultSet->fieldIndex(name)).toDouble(); }
    double d0 = 0;
    // Not owned here: the object was handed over to add() as a unique_ptr.
    TAverageTable *alg = nullptr;
};

// Checks that neighbouring steps do not share the sample on their border. Every step but the last
// is queried to one millisecond before its end, while the last reaches the full end of the
// interval.
TEST_F(AverageTableTest, ADayInHourStepsQueriesEachStepOneMillisecondShort) {
    std::vector<archivedb::Entry> e;
    // Samples every 20 minutes, both ends of the day included, make 73. One falls on each hour
    // border, where a wrong bound would change the statistics of a row.
    for (int m = 0; m <= 24 * 60; m += 20)
        e.push_back(analogAt(d0 + m * kMin, static_cast<float>(m % 70)));
    write(0, 1, e);
    use({param(1)});
    alg->Step = 1;
    // Type 2 steps in hours; other tests here use 1 for minutes and 3 for days.
    alg->TypeStep = 2;
    alg->Interval = absolute(toLocal(d0), toLocal(d0 + 1));
    alg->Execute();
    const rp::DataSet *d = alg->ResultSet;
    ASSERT_EQ(d->recordCount(), 24);
    EXPECT_FALSE(alg->LocalMode);
    // Three common fields, then 13 for the one parameter.
    EXPECT_EQ(d->fieldCount(), 3 + 13);
    for (int r = 0; r < 24; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(d->value(r, 0).toInteger(), r + 1);
        EXPECT_NEAR(field(r, "Time1"), toLocal(d0 + r * kHour), 1e-9);
        EXPECT_NEAR(field(r, "Time2"), toLocal(d0 + (r + 1) * kHour), 1e-9);
        const double b = d0 + r * kHour, end = d0 + (r + 1) * kHour;
        // Row 0 asks for 00:00 to 00:59:59.999 and row 23 for 23:00 to 24:00, so the sample at
        // minute 1440 is counted in the last row. Time1 and Time2 still show the full hours.
        const TIntegralRecord expected = reader(1, b, r < 23 ? end - kMs : end);
        ASSERT_EQ(expected.ResultCode, 0);
        EXPECT_DOUBLE_EQ(field(r, "P1_Sum"), expected.Sum.toDouble());
        // The names cross over: the plain Average field holds the reader's AverageExtra, and
        // AverageNotExtra holds its Average.
        EXPECT_DOUBLE_EQ(field(r, "P1_Average"), expected.AverageExtra.toDouble());
        EXPECT_DOUBLE_EQ(field(r, "P1_AverageNotExtra"), expected.Average.toDouble());
        EXPECT_DOUBLE_EQ(field(r, "P1_IntegralNotExtra"), expected.Integral.toDouble());
        EXPECT_DOUBLE_EQ(field(r, "P1_KD"), expected.Authenticity.toDouble());
        // One rule with the arithmetic processing: the share of time in gaps.
        EXPECT_DOUBLE_EQ(field(r, "P1_ChasmTime"), 1.0 - expected.PercentChasmTime.toDouble());
        // The UTC query returns its times in UTC while the table shows local ones, hence the
        // conversion. The tolerance of 1e-9 day is about 0.09 ms.
        EXPECT_NEAR(field(r, "P1_MaxTime"), toLocal(expected.Max.RecordTime), 1e-9);
        EXPECT_FLOAT_EQ(static_cast<float>(field(r, "P1_MaxVal")), expected.Max.Value.AsFloat);
    }
    // The border sample at 01:00 belongs to the second step only.
    EXPECT_NE(reader(1, d0, d0 + kHour).Quantity, reader(1, d0, d0 + kHour - kMs).Quantity);
    // Clearing closes the data set but keeps the object, so the pointer d can still be asked
    // whether it is active.
    alg->ClearResults();
    EXPECT_FALSE(d->active());
}

// An interval that is no multiple of the step gets a shorter last row: 90 minutes give one row of
// 60 and one of 30. With an empty parameter list the three common fields remain and the rows are
// still made.
TEST_F(AverageTableTest, NinetyMinutesInHourStepsGiveTwoRowsAndNoParametersOnlyTheMoments) {
    use({});
    alg->Step = 1;
    alg->TypeStep = 2;
    alg->Interval = absolute(toLocal(d0), toLocal(d0 + 90 * kMin));
    alg->Execute();
    ASSERT_EQ(alg->ResultSet->recordCount(), 2);
    EXPECT_EQ(alg->ResultSet->fieldCount(), 3);
    EXPECT_NEAR(field(1, "Time2") - field(1, "Time1"), 30 * kMin, 1e-9);
}

// October 2026 in Berlin has a day of 25 hours, so steps of 24 hours in UTC would drift off local
// midnight after it. The algorithm then works in local time and calls the local export.
TEST_F(AverageTableTest, DaysOverAMonthWithTheChangeAreLocalDaysOfTheLocalExport) {
    ZoneGuard zone("Europe/Berlin");
    // Day numbers count from 30 December 1899, which makes 1 October 2026 day 46296.
    const double oct1 = QDate(1899, 12, 30).daysTo(QDate(2026, 10, 1));
    const double nov1 = oct1 + 31;
    std::vector<archivedb::Entry> e;
    // Four samples a day, 1, 7, 13 and 19 hours after local midnight. Midnight is converted day by
    // day, so the offset that applies on that day is used.
    for (int day = 0; day < 31; ++day)
        for (int h = 1; h < 24; h += 6)
            e.push_back(analogAt(toUtc(oct1 + day) + h * kHour, static_cast<float>(day + h)));
    write(0, 1, e);
    use({param(1)});
    alg->Step = 1;
    alg->TypeStep = 3;
    alg->Interval = absolute(oct1, nov1);
    alg->Execute();
    EXPECT_TRUE(alg->LocalMode);
    ASSERT_EQ(alg->ResultSet->recordCount(), 31);
    // The rows picked are the first day, 25 October with the change itself, the day after it, and
    // the last day, whose end is not shortened.
    for (int r : {0, 24, 25, 30}) {
        SCOPED_TRACE(r);
        EXPECT_NEAR(field(r, "Time1"), oct1 + r, 1e-9);
        const TIntegralRecord expected = reader(1, oct1 + r, r < 30 ? oct1 + r + 1 - kMs : nov1, true);
        ASSERT_EQ(expected.ResultCode, 0);
        EXPECT_DOUBLE_EQ(field(r, "P1_Sum"), expected.Sum.toDouble());
        // The local export already returns local times, so nothing is converted here, unlike in
        // the hourly test.
        EXPECT_NEAR(field(r, "P1_MinTime"), expected.Min.RecordTime, 1e-9);
    }
    alg->ClearResults();
    // The same month a year without the change (September) is stepped in UTC.
    const double sep1 = QDate(1899, 12, 30).daysTo(QDate(2026, 9, 1));
    // All 30 days of September lie in summer time, so the offset is constant and the UTC steps
    // still begin at local midnight.
    alg->Interval = absolute(sep1, sep1 + 30);
    alg->Execute();
    EXPECT_FALSE(alg->LocalMode);
    EXPECT_EQ(alg->ResultSet->recordCount(), 30);
    EXPECT_NEAR(field(0, "Time1"), sep1, 1e-9);
}

// Three daily rows cover yesterday, today and tomorrow. Today has a sample of 1 at 11:00 and one
// of 100 at 13:00, and the clock is held at 12:00. Untrimmed, today's maximum is 100; trimmed at
// noon, it is 1.
TEST_F(AverageTableTest, TrimmedStepEndsAtThePresentMoment) {
    // The present moment held at today's noon, so that both samples lie in today at any hour of the run.
    const double noon = std::floor(IntervalNow()) + 0.5;
    SetIntervalClock([noon] { return noon; });
    // Resets the clock in a destructor, so that a failed ASSERT, which leaves the test early, does
    // not pass the fixed noon on to later tests.
    struct ClockReset {
        ~ClockReset() { SetIntervalClock({}); }
    } clockReset;
    const double now = toUtc(noon);
    write(0, 1, {analogAt(now - kHour, 1), analogAt(now + kHour, 100)});
    use({param(1)});
    alg->Step = 1;
    alg->TypeStep = 3;
    const double today = std::floor(toLocal(now));
    alg->Interval = absolute(today - 1, today + 2);
    for (bool trim : {false, true}) {
        SCOPED_TRACE(trim);
        alg->TrimRightBorders = trim;
        alg->Execute();
        ASSERT_EQ(alg->ResultSet->recordCount(), 3);
        EXPECT_FLOAT_EQ(static_cast<float>(field(1, "P1_MaxVal")), trim ? 1.0f : 100.0f);
        alg->ClearResults();
    }
}

// Works through several cases on one algorithm, so the order matters: later parts rely on the step
// type, the parameters and the cleared results left by earlier ones.
TEST_F(AverageTableTest, RepeatedParameterDiscreteValuesNamesAndBrokenSteps) {
    write(0, 1, {analogAt(d0 + 10 * kMin, 4)});
    write(0, 3, {discreteAt(d0 + 10 * kMin, 5), discreteAt(d0 + 20 * kMin, 0)});
    use({param(1), param(1), param(3)});
    // Parameter 1 is listed twice but gets one group of fields: 3 + 2 * 13 = 29, not 42.
    EXPECT_EQ(alg->ResultSet->fieldCount(), 3 + 2 * 13);
    alg->Step = 0; // from an edited template: taken as 1
    alg->TypeStep = 2;
    alg->Interval = absolute(toLocal(d0), toLocal(d0 + kHour));
    alg->Execute();
    ASSERT_EQ(alg->ResultSet->recordCount(), 1);
    // The single step is also the last one, so the reader is asked up to the full hour without the
    // millisecond taken off.
    EXPECT_FLOAT_EQ(static_cast<float>(field(0, "P1_Sum")), static_cast<float>(reader(1, d0, d0 + kHour).Sum.toDouble()));
    // A discrete sample of 5 counts as 1, so the maximum is 1 and not 5.
    EXPECT_EQ(field(0, "P3_MaxVal"), 1.0);
    EXPECT_EQ(field(0, "P3_MinVal"), 0.0);
    alg->ClearResults();
    // 101 steps against a limit of 100.
    const int saved = MaxTableRows;
    // The limit is a global shared with other tests, so it is lowered just for the two builds
    // below and then restored.
    MaxTableRows = 100;
    alg->Step = 1;
    alg->TypeStep = 1;
    alg->Interval = absolute(toLocal(d0), toLocal(d0 + 101 * kMin));
    EXPECT_THROW(alg->Execute(), std::runtime_error);
    // The limit itself is allowed: 100 one-minute steps pass where 101 throw.
    alg->Interval = absolute(toLocal(d0), toLocal(d0 + 100 * kMin));
    alg->Execute();
    EXPECT_EQ(alg->ResultSet->recordCount(), 100);
    MaxTableRows = saved;
    alg->ClearResults();

    // Names follow the binding.
    EXPECT_EQ(alg->ResultSet->name(), "AverageTable1");
    ASSERT_TRUE(alg->AliasNode);
    // Children 0 to 2 of the alias node are the common fields, so child 3 is the first parameter.
    EXPECT_EQ(alg->AliasNode->child(1).dataReference(), "AverageTable1.Time1");
    EXPECT_EQ(alg->AliasNode->child(3).alias(), "П1");
    EXPECT_EQ(alg->AliasNode->child(3).child(11).dataReference(), "AverageTable1.P1_ChasmTime");
    // With this switch the parameter is named by S1T1G0I10 instead of its number 1. UpdateCellRefs
    // has to run afterwards for the fields and aliases to take the new name.
    alg->LinkToPsp = true;
    alg->UpdateCellRefs();
    EXPECT_GE(alg->ResultSet->fieldIndex("S1T1G0I10_Sum"), 0);
    // Aliases are spelled with Cyrillic letters and field names with Latin ones. С and Т look the
    // same in both, so a name copied from one to the other would not match.
    EXPECT_EQ(alg->AliasNode->child(3).alias(), "С1Т1Г0И10");
    // Builds the tree items that the two reference checks below read.
    alg->ShowInTree();
    EXPECT_EQ(alg->GetOutRefText(alg->TreeItem->child(0)), "[{ТаблицаСредн1.НомерСтр}]");
    EXPECT_EQ(alg->GetOutRefText(alg->DBParams[0].Item->child(0)), "[{ТаблицаСредн1.С1Т1Г0И10.Сумма}]");
    // The results were cleared above, so a valid output name gives the placeholder for missing
    // data and not a number.
    EXPECT_EQ(alg->GetOutValue("С1Т1Г0И10.Сумма").toString(), EmptyDataSymb);

    pugi::xml_document doc;
    alg->Step = 5;
    alg->TrimRightBorders = true;
    alg->SaveToXml(doc.append_child("Algoritm"));
    EXPECT_STREQ(doc.first_child().attribute("Step").value(), "5");
    // Still 1 from the row-limit part above.
    EXPECT_STREQ(doc.first_child().attribute("TypeStep").value(), "1");
    EXPECT_STREQ(doc.first_child().attribute("TrimRightBorders").value(), "True");
}

// The first dialog is cancelled after edits and must leave the algorithm at its defaults. The
// second makes the same edits, also picks the step type, and is confirmed.
TEST_F(AverageTableTest, DialogWritesBackOnOkOnly) {
    use({param(1)});
    alg->ShowInTree();
    {
        // The second argument selects adding, which shows in the window title.
        TfrmAverageTableCfg dlg(*alg, true);
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), "Добавление алгоритма 'ТаблицаСредн1'");
        EXPECT_EQ(dlg.HelpContext, 80);
        EXPECT_EQ(dlg.minimumSize(), QSize(424, 359));
        EXPECT_FALSE(dlg.BtnTest->isVisible());
        ASSERT_EQ(dlg.PgCtrl->count(), 4);
        EXPECT_EQ(dlg.ChBoxTrimRightBorders->text(), "Ограничивать концы периодов текущим моментом времени");
        // The list position equals the TypeStep value, so choosing index 3 below stores 3.
        EXPECT_EQ(dlg.CBoxTypeStep->currentIndex(), 1);
        const char *names[] = {"range", "params", "outs", "cmnouts"};
        for (int i = 0; i < 4; ++i) {
            dlg.PgCtrl->setCurrentIndex(i);
            EXPECT_FALSE(testing_support::grabToPng(&dlg, std::string("JReports_averagetable_") + names[i]).empty());
        }
        // Returns to the first page after the screenshots, before the step controls are used.
        dlg.PgCtrl->setCurrentIndex(0);
        dlg.RxSpEdStep->setValue(7);
        QTest::mouseClick(dlg.ChBoxTrimRightBorders, Qt::LeftButton);
        QTest::mouseClick(dlg.BtnCancel, Qt::LeftButton);
    }
    EXPECT_EQ(alg->Step, 1);
    EXPECT_FALSE(alg->TrimRightBorders);
    {
        TfrmAverageTableCfg dlg(*alg, false);
        dlg.show();
        dlg.RxSpEdStep->setValue(7);
        dlg.CBoxTypeStep->setCurrentIndex(3);
        QTest::mouseClick(dlg.ChBoxTrimRightBorders, Qt::LeftButton);
        QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
    }
    EXPECT_EQ(alg->Step, 7);
    EXPECT_EQ(alg->TypeStep, 3);
    EXPECT_TRUE(alg->TrimRightBorders);
}

} // namespace alg_test
