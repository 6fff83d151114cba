// The table of values over an embedded archive database: the grid, the nearest reliable sample
// within half a step, local and UTC grids over a change of the clock, the oversized and the broken
// step, the data set and alias names, the drop, and the dialog with its test window.
#include "ArchiveAlgFixture.h"

#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Tvaluelist.h"
#include "Tvaluelistcfg.h"

#include "ModalWindow.h"
#include "Screenshot.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <cstdlib>
#include <ctime>

namespace alg_test {

namespace {
// Moments are day counts held as doubles, so an hour, a minute and a second are fractions of a
// day.
constexpr double kHour = 1.0 / 24, kMin = 1.0 / 1440, kSec = 1.0 / 86400;

// The column of a data set as texts ("-" for null).
QStringList column(const rp::DataSet *d, int field) {
    QStringList out;
    for (int r = 0; r < d->recordCount(); ++r) {
        const rp::CellValue v = d->value(r, field);
        // Null gets its own mark so that a missing sample cannot be mistaken for a value of 0.
        out << (v.isEmpty() ? QString("-") : QString::number(v.toDouble()));
    }
    return out;
}

// TZ for the lifetime of the guard.
class ZoneGuard {
  public:
    explicit ZoneGuard(const char *zone) {
        // The old value is copied because setenv may invalidate the pointer from getenv. had_
        // tells a variable that was unset from one set to an empty string, so the destructor can
        // restore either state.
        if (const char *old = std::getenv("TZ"))
            old_ = old, had_ = true;
        setenv("TZ", zone, 1);
        // Makes the C library take up the changed TZ for later local time conversions.
        tzset();
    }
    // Runs also when a failed ASSERT leaves the test early, so the zone does not carry over into
    // later tests.
    ~ZoneGuard() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    std::string old_;
    bool had_ = false;
};
} // namespace

class ValueListTest : public ArchiveAlgTest {
  protected:
    void SetUp() override {
        ArchiveAlgTest::SetUp();
        d0 = testDayUtc();
        alg = add(std::make_unique<TValueList>(), "ТаблицаЗнач1");
        alg->InheritDBAl = false;
        alg->DBAlias = alias(0);
        alg->InheritIntrv = false;
    }
    // Replaces the parameters, drops the index that belonged to the old list, then rebuilds the
    // data set so that its columns match the new parameters. The tests call this before Execute.
    void use(std::vector<TAlgParam> params) {
        alg->DBParams = std::move(params);
        alg->InvalidateParamIndex();
        alg->RebuildDataSet();
    }
    // An interval between two UTC moments, given to the algorithm in local time.
    void window(double fromUtc, double toUtc) { alg->Interval = absolute(toLocal(fromUtc), toLocal(toUtc)); }
    double d0 = 0;
    TValueList *alg = nullptr;
};

TEST_F(ValueListTest, ADayInHourStepsGivesTwentyFiveRowsOfTheNearestSamples) {
    std::vector<archivedb::Entry> e;
    // The samples sit 10 s off the hour, well within half a step of their grid moment. The last
    // one goes 10 s before 24:00 to stay inside the UTC day. The value h + 0.5 tells which hour a
    // row was filled from.
    for (int h = 0; h <= 24; ++h)
        e.push_back(analogAt(d0 + h * kHour + (h < 24 ? 10 : -10) * kSec, static_cast<float>(h) + 0.5f));
    write(0, 1, e);
    use({param(1)});
    alg->SimplePeriod = 1;
    alg->TypeSimplPeriod = "часов";
    // floor drops the time of day from the local moment, so the window runs from one local
    // midnight to the next.
    alg->Interval = absolute(std::floor(toLocal(d0)), std::floor(toLocal(d0)) + 1);
    alg->Execute();
    const rp::DataSet *d = alg->ResultSet;
    // Both ends of the interval are rows: 24 steps of an hour give 24 + 1 = 25.
    ASSERT_EQ(d->recordCount(), 25);
    EXPECT_EQ(d->fieldCount(), 3);
    EXPECT_EQ(d->field(2).name, "P1");
    for (int r = 0; r < 25; ++r) {
        EXPECT_EQ(d->value(r, 0).toInteger(), r + 1);
        EXPECT_NEAR(d->value(r, 1).toDouble(), alg->QueryBegin + r * kHour, 1e-9);
    }
    EXPECT_NEAR(d->value(24, 1).toDouble(), alg->QueryEnd, 1e-9);
    // The local interval ends at 24:00; the samples are read in UTC.
    const double offsetHours = std::round((toLocal(d0) - d0) * 24);
    for (int r = 0; r < 25; ++r) {
        const double utcHour = r - offsetHours;
        if (utcHour >= 0 && utcHour <= 24)
            EXPECT_FLOAT_EQ(static_cast<float>(d->value(r, 2).toDouble()), static_cast<float>(utcHour) + 0.5f) << r;
    }
    EXPECT_EQ(alg->GetOutValue("ДатаВремяНач").toDouble(), alg->QueryBegin);
    EXPECT_EQ(alg->GetOutValue("ДатаВремяКон").toDouble(), alg->QueryEnd);
    // The row number changes from row to row, so it has no single value, and asking for it gives
    // the message text.
    EXPECT_EQ(alg->GetOutValue("НомерСтр").toString(), "Некорректный выход алгоритма");
    // The samples read for the query are released once the table is filled. The data set keeps the
    // rows until ClearResults closes it.
    EXPECT_TRUE(alg->Samples.empty());
    alg->ClearResults();
    EXPECT_FALSE(d->active());
}

TEST_F(ValueListTest, HalfAStepTiesUnreliableAndDiscreteSamples) {
    // Moments 00:00, 00:15, 00:30, 00:45, 01:00 UTC.
    write(0, 1, {analogAt(d0 + 7.5 * kMin, 1)});                      // 7 min 30 s from 00:00 and 00:15
    write(0, 2, {analogAt(d0 + 22 * kMin + 31 * kSec, 2),             // 7 min 31 s from 00:15
                 analogAt(d0 + 45 * kMin, 9, 43)});                   // unreliable
    write(0, 3, {discreteAt(d0 + 40 * kMin, 0), discreteAt(d0 + 50 * kMin, 2)}); // a tie at 00:45
    use({param(1), param(2), param(3)});
    alg->SimplePeriod = 15;
    alg->TypeSimplPeriod = "минут";
    window(d0, d0 + kHour);
    alg->Execute();
    ASSERT_EQ(alg->ResultSet->recordCount(), 5);
    // Half a step is 7 min 30 s and the limit itself still counts, so one sample fills both the
    // 00:00 and the 00:15 row.
    EXPECT_EQ(column(alg->ResultSet, 2), QStringList({"1", "1", "-", "-", "-"}));
    // At 00:30 the sample is 7 min 29 s away and is taken; at 00:15 it is one second too far. The
    // 9 at 00:45 is skipped although it hits the moment exactly.
    EXPECT_EQ(column(alg->ResultSet, 3), QStringList({"-", "-", "2", "-", "-"}));
    // Both samples are 5 min from 00:45 and the later one wins: its 2 is shown as 1, where the
    // earlier one would have given 0. From 00:30 and 01:00 the nearest sample is 10 min away, so
    // those rows are null.
    EXPECT_EQ(column(alg->ResultSet, 4), QStringList({"-", "-", "-", "1", "-"}));
    EXPECT_NEAR(alg->ResultSet->value(0, 1).toDouble(), toLocal(d0), 1e-9);
    alg->ClearResults();
    // A parameter with unreliable samples only is a column of nulls.
    write(1, 1, {analogAt(d0 + 2 * kHour, 4, 43), analogAt(d0 + 2.25 * kHour, 4, 43)});
    use({param(1, 1)});
    window(d0 + 2 * kHour, d0 + 2.5 * kHour);
    alg->Execute();
    EXPECT_EQ(column(alg->ResultSet, 2), QStringList({"-", "-", "-"}));
}

TEST_F(ValueListTest, NearestSampleBisection) {
    std::vector<TParamDataRecord> v(4);
    const double times[] = {1.0, 2.0, 4.0, 8.0};
    for (int i = 0; i < 4; ++i)
        v[static_cast<size_t>(i)].RecordTime = times[i];
    // The samples are in ascending order of RecordTime, as a bisection needs. A tie goes to the
    // later sample: 1.5 lies midway between 1.0 and 2.0 and gives index 1, 3.0 gives 2 and 6.0
    // gives 3. Moments outside the samples give the first or the last index.
    struct Case {
        double t;
        int expected;
    } cases[] = {{0.0, 0}, {1.0, 0}, {1.4, 0}, {1.5, 1}, {3.0, 2}, {2.9, 1}, {4.0, 2}, {6.0, 3}, {9.0, 3}};
    for (const Case &c : cases)
        EXPECT_EQ(TValueList::FindNearestSample(v, c.t), c.expected) << c.t;
    // An empty list gives -1, so the result must be checked before it is used as an index. A lone
    // sample is the nearest however far away it is; the search itself applies no half-step limit.
    EXPECT_EQ(TValueList::FindNearestSample({}, 1.0), -1);
    EXPECT_EQ(TValueList::FindNearestSample({v[3]}, 1.0), 0);
}

TEST_F(ValueListTest, DaysOverTheAutumnChangeKeepTheClockHoursKeepAbsoluteTime) {
    // The guard must come before the first toUtc and live to the end of the test, because the
    // conversions here and the query in Execute depend on the zone.
    ZoneGuard zone("Europe/Berlin");
    // Day numbers are counted from 30 December 1899, so this is local midnight of Oct 24 as a
    // moment.
    const double oct24 = QDate(1899, 12, 30).daysTo(QDate(2026, 10, 24));
    // Local midnight of Oct 24 to Oct 27 (the clocks go back on Oct 25).
    const double late = 10 * kSec, early = -10 * kSec;
    write(0, 1, {analogAt(toUtc(oct24) + late, 1), analogAt(toUtc(oct24 + 1) + late, 2),
                 analogAt(toUtc(oct24 + 2) + late, 3), analogAt(toUtc(oct24 + 3) + early, 4)});
    use({param(1)});
    alg->SimplePeriod = 1;
    alg->TypeSimplPeriod = "дней";
    alg->Interval = absolute(oct24, oct24 + 3);
    alg->Execute();
    ASSERT_EQ(alg->ResultSet->recordCount(), 4);
    // Oct 25 lasts 25 hours, so a fixed step of 24 hours would put the third row at 23:00 on Oct
    // 25. Rows at local midnights show that a step in days follows the calendar.
    for (int r = 0; r < 4; ++r)
        EXPECT_NEAR(alg->ResultSet->value(r, 1).toDouble(), oct24 + r, 1e-9) << r;
    EXPECT_EQ(column(alg->ResultSet, 2), QStringList({"1", "2", "3", "4"}));
    alg->ClearResults();
    // Hours over the change: six rows an hour apart, the local moments repeat 02:00.
    alg->TypeSimplPeriod = "часов";
    // From 00:00 to 04:00 by the clock takes 5 hours of real time on this day, hence 5 + 1 = 6
    // rows.
    alg->Interval = absolute(oct24 + 1, oct24 + 1 + 4 * kHour);
    alg->Execute();
    ASSERT_EQ(alg->ResultSet->recordCount(), 6);
    QStringList hours;
    // Whole hours since local midnight; the rounding absorbs the small errors of day fractions.
    for (int r = 0; r < 6; ++r)
        hours << QString::number(std::llround((alg->ResultSet->value(r, 1).toDouble() - (oct24 + 1)) * 24));
    EXPECT_EQ(hours, QStringList({"0", "1", "2", "2", "3", "4"}));
}

TEST_F(ValueListTest, WithoutParametersOnlyNumbersAndLocalMoments) {
    use({});
    // The unit stays at its default, minutes, so the hour gives rows at 0, 30 and 60 minutes.
    alg->SimplePeriod = 30;
    window(d0, d0 + kHour);
    alg->Execute();
    ASSERT_EQ(alg->ResultSet->recordCount(), 3);
    EXPECT_EQ(alg->ResultSet->fieldCount(), 2);
    EXPECT_NEAR(alg->ResultSet->value(2, 1).toDouble(), toLocal(d0 + kHour), 1e-9);
}

TEST_F(ValueListTest, BrokenAndOversizedSteps) {
    use({param(1)});
    // A step of 0 from an edited template is taken as 1 minute: 61 rows over an hour.
    alg->SimplePeriod = 0;
    window(d0, d0 + kHour);
    alg->Execute();
    EXPECT_EQ(alg->ResultSet->recordCount(), 61);
    // The replacement step serves the query alone; the stored setting is not changed.
    EXPECT_EQ(alg->SimplePeriod, 0);
    alg->ClearResults();
    alg->SimplePeriod = 1;
    // 101 rows over 100 minutes against a limit of 100.
    const int saved = MaxTableRows;
    // The limit is a global, lowered to keep the case small and put back below so that later tests
    // see the usual value.
    MaxTableRows = 100;
    window(d0, d0 + 100 * kMin);
    try {
        alg->Execute();
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  "Ошибка при запросе данных для алгоритма 'ТаблицаЗнач1':\nслишком много строк таблицы (101)");
    }
    alg->ClearResults();
    // 99 steps give 100 rows, exactly the limit, which is still accepted.
    window(d0, d0 + 99 * kMin);
    alg->Execute();
    EXPECT_EQ(alg->ResultSet->recordCount(), 100);
    MaxTableRows = saved;
    // A unit the list does not know is taken as days.
    EXPECT_DOUBLE_EQ(TValueList::StepDays(2, "недель"), 2.0);
    EXPECT_DOUBLE_EQ(TValueList::StepDays(90, "секунд"), 90 * kSec);
}

TEST_F(ValueListTest, NamesAliasesXmlAndTree) {
    // The name is set before the data set is rebuilt, because the set takes its number from it:
    // the trailing 12 gives ValueList12.
    alg->AlgName = "ТаблицаЗнач12";
    use({MakeParam(125, 1, 2, 0, 17, "Давление", alias(0))});
    EXPECT_EQ(alg->ResultSet->name(), "ValueList12");
    ASSERT_TRUE(alg->AliasNode);
    EXPECT_EQ(alg->AliasNode->alias(), "ТаблицаЗнач12");
    ASSERT_EQ(alg->AliasNode->childCount(), 3);
    EXPECT_EQ(alg->AliasNode->child(0).dataReference(), "ValueList12.NmbStr");
    EXPECT_EQ(alg->AliasNode->child(1).dataReference(), "ValueList12.Time");
    EXPECT_EQ(alg->AliasNode->child(2).alias(), "П125");
    EXPECT_EQ(alg->AliasNode->child(2).dataReference(), "ValueList12.P125");
    // With LinkToPsp a parameter is named by its four numbers 1, 2, 0 and 17 instead of its id
    // 125, and UpdateCellRefs carries the change into the alias node. The alias uses Cyrillic
    // letters, the data set field Latin ones.
    alg->LinkToPsp = true;
    alg->UpdateCellRefs();
    EXPECT_EQ(alg->AliasNode->child(2).alias(), "С1Т2Г0И17");
    EXPECT_EQ(alg->AliasNode->child(2).dataReference(), "ValueList12.S1T2G0I17");
    alg->ShowInTree();
    // Visible common outputs none; the two outputs; the parameter as a leaf.
    ASSERT_EQ(alg->TreeItem->childCount(), 3);
    // Braces mark an output that changes from row to row; a common output is written without them,
    // as the drop test shows.
    EXPECT_EQ(alg->GetOutRefText(alg->TreeItem->child(0)), "[{ТаблицаЗнач12.НомерСтр}]");
    EXPECT_EQ(alg->GetOutRefText(alg->TreeItem->child(2)), "[{ТаблицаЗнач12.С1Т2Г0И17}]");
    EXPECT_EQ(alg->TreeItem->child(2)->childCount(), 0);
    alg->FindParamItem("С1Т2Г0И17");
    EXPECT_EQ(host->tree->currentItem(), alg->TreeItem->child(2));

    pugi::xml_document d;
    alg->SimplePeriod = 15;
    alg->TypeSimplPeriod = "секунд";
    alg->SaveToXml(d.append_child("Algoritm"));
    EXPECT_STREQ(d.first_child().attribute("SimplePeriod").value(), "15");
    EXPECT_STREQ(d.first_child().attribute("TypeSimplPeriod").value(), "секунд");
    pugi::xml_document in;
    // TypeSimplPeriod is absent here, so the default unit must remain after loading.
    ASSERT_TRUE(in.load_string("<Algoritm SimplePeriod=\"5\"/>"));
    TValueList b;
    b.LoadFromXml(in.first_child(), false);
    EXPECT_EQ(b.SimplePeriod, 5);
    EXPECT_EQ(b.TypeSimplPeriod, "минут");
}

TEST_F(ValueListTest, DroppingTheAlgorithmCreatesAHorizontalBandAndWritesItsReferences) {
    use({param(1), param(2)});
    // One common output is made visible so that the drop carries both kinds: a single value and
    // four columns, five cells in all.
    alg->VisCommonOuts[0] = true;
    alg->ShowInTree();
    // The dialog opens inside DropOnCell, so the handler has to be waiting before the drop. It
    // accepts the choice as offered, which gives the horizontal band checked below.
    testing_support::WhenModal answer([](QWidget *w) {
        auto *d = qobject_cast<TfrmDropCfg *>(w);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->RBtnHorz->text(), "Горизонтальные");
        d->BtnOk->click();
    });
    const QPoint at = host->cellPoint(1, 2);
    ASSERT_TRUE(alg->CanDropOnCell(alg->TreeItem, at));
    ASSERT_TRUE(alg->DropOnCell(alg->TreeItem, at));
    EXPECT_TRUE(answer.ran());
    const QStringList expected = {"[ТаблицаЗнач1.ДатаВремяНач]", "[{ТаблицаЗнач1.НомерСтр}]", "[{ТаблицаЗнач1.МоментВрем}]",
                                  "[{ТаблицаЗнач1.П1}]", "[{ТаблицаЗнач1.П2}]"};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(host->text(1 + i, 2), expected[i]);
    ASSERT_GE(host->sheet().bands().size(), 1u);
    EXPECT_EQ(host->sheet().bands()[0].className, rp::kDetailBandClass);
    EXPECT_EQ(host->sheet().bands()[0].orientation, rp::BandOrientation::Horizontal);
    EXPECT_EQ(host->sheet().bands()[0].dataSet, "ValueList1");
    // A band of another data set refuses the table's items; the common output goes anywhere.
    host->sheet().setBandDataSet(0, "Other");
    EXPECT_FALSE(alg->CanDropOnCell(alg->TreeItem->child(1), host->cellPoint(1, 2)));
    EXPECT_TRUE(alg->CanDropOnCell(alg->TreeItem->child(0), host->cellPoint(1, 2)));
}

TEST_F(ValueListTest, DialogWritesBackOnOkAndTestShowsTheTable) {
    write(0, 1, {analogAt(d0 + 10 * kMin, 3), analogAt(d0 + 20 * kMin, 4)});
    write(0, 2, {analogAt(d0 + 10 * kMin, 5, 43)});
    use({param(1), param(2)});
    window(d0, d0 + kHour);
    {
        TfrmValueListCfg dlg(*alg, false);
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), "Свойства алгоритма 'ТаблицаЗнач1'");
        EXPECT_EQ(dlg.HelpContext, 37);
        EXPECT_EQ(dlg.minimumSize(), QSize(424, 335));
        ASSERT_EQ(dlg.PgCtrl->count(), 3);
        EXPECT_EQ(dlg.PgCtrl->tabText(0), "Диапазон");
        EXPECT_EQ(dlg.PgCtrl->tabText(1), "Параметры");
        EXPECT_EQ(dlg.PgCtrl->tabText(2), "Общие выходы");
        EXPECT_EQ(dlg.CBoxSamplePeriod->currentText(), "минут");
        EXPECT_FALSE(testing_support::grabToPng(&dlg, "JReports_valuelist_range").empty());
        dlg.PgCtrl->setCurrentIndex(1);
        EXPECT_FALSE(testing_support::grabToPng(&dlg, "JReports_valuelist_params").empty());
        dlg.PgCtrl->setCurrentIndex(2);
        EXPECT_FALSE(testing_support::grabToPng(&dlg, "JReports_valuelist_cmnouts").empty());
        dlg.PgCtrl->setCurrentIndex(0);
        // The new step is so far held by the dialog alone. The test run must use it, giving 7 rows
        // over the hour where the stored 1 minute would give 61, and Cancel must leave the
        // algorithm at 1.
        dlg.RxSpEdSimplePeriod->setValue(10);
        int rows = 0;
        QStringList row1;
        QString header;
        testing_support::WhenModal answer([&](QWidget *w) {
            auto *m = w->findChild<QTableView *>("Grid")->model();
            rows = m->rowCount();
            for (int c = 0; c < m->columnCount(); ++c)
                row1 << m->index(1, c).data().toString();
            header = m->headerData(2, Qt::Horizontal).toString();
            EXPECT_EQ(w->windowTitle(), "Таблица значений");
            w->resize(600, 300);
            testing_support::grabToPng(w, "JReports_valuelist_result");
            w->findChild<QPushButton *>("BtnClose")->click();
        });
        QTest::mouseClick(dlg.BtnTest, Qt::LeftButton);
        ASSERT_TRUE(answer.ran());
        EXPECT_EQ(rows, 7);
        EXPECT_EQ(header, "P1");
        ASSERT_EQ(row1.size(), 4);
        // Model row 1 is the moment 00:10: its number is 2, and the first parameter has the 3
        // written there. The second has only an unreliable sample, so its cell shows the mark for
        // empty data.
        EXPECT_EQ(row1[0], "2");
        EXPECT_EQ(row1[2], "3");
        EXPECT_EQ(row1[3], EmptyDataSymb);
        // No trial data set may remain among the host's sets after the window closes.
        EXPECT_EQ(host->sets.find("ValueListTst"), nullptr);
        QTest::mouseClick(dlg.BtnCancel, Qt::LeftButton);
    }
    EXPECT_EQ(alg->SimplePeriod, 1);
    {
        TfrmValueListCfg dlg(*alg, false);
        dlg.show();
        dlg.RxSpEdSimplePeriod->setValue(3);
        // Index 2 of the list stands for hours, as the check after OK confirms.
        dlg.CBoxSamplePeriod->setCurrentIndex(2);
        QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
    }
    EXPECT_EQ(alg->SimplePeriod, 3);
    EXPECT_EQ(alg->TypeSimplPeriod, "часов");
    // Test is there without parameters too.
    use({});
    TfrmValueListCfg dlg(*alg, false);
    dlg.show();
    EXPECT_TRUE(dlg.BtnTest->isEnabled());
}

} // namespace alg_test
