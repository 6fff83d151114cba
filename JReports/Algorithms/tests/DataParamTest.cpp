// The value sampling over an embedded archive database: the records of each parameter's data set
// under the two options, the counts, the band aliases and data-set names, and the dialog.
#include "ArchiveAlgFixture.h"

#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Tdataparam.h"
#include "Tdataparamcfg.h"

#include "ModalWindow.h"
#include "Screenshot.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace alg_test {

namespace {
constexpr double kHour = 1.0 / 24;
// The values of a data set's records ("-" for an empty value).
QStringList valuesOf(const rp::DataSet *d) {
    // Column 1 is the value. QString::number keeps six significant digits, so a stored float 5.9
    // reads "5.9" without its rounding tail.
    QStringList out;
    for (int r = 0; r < d->recordCount(); ++r) {
        const rp::CellValue v = d->value(r, 1);
        out << (v.isEmpty() ? QString("-") : QString::number(v.toDouble()));
    }
    return out;
}
} // namespace

// Fixture with three parameters in one archive: two analog and one discrete. Samples with quality
// 43 are the unreliable ones, and the tests pick a window of hours to include or avoid them.
class DataParamTest : public ArchiveAlgTest {
  protected:
    void SetUp() override {
        ArchiveAlgTest::SetUp();
        d0 = testDayUtc();
        // Window A (hours 1 to 2) and window B (hours 3 to 4).
        write(0, 1,
              {analogAt(d0 + 1.1 * kHour, 10), analogAt(d0 + 1.2 * kHour, 10), analogAt(d0 + 1.3 * kHour, 12),
               analogAt(d0 + 3.1 * kHour, 7), analogAt(d0 + 3.2 * kHour, 8, 43), analogAt(d0 + 3.3 * kHour, 7)});
        // 5.9 and 5.3 share the integer part 5, which makes the second a repeat when repeated
        // values are excluded.
        write(0, 2, {analogAt(d0 + 1.1 * kHour, 5.9f), analogAt(d0 + 1.2 * kHour, 5.3f)});
        // The discrete 2 comes out as 1. The second sample is unreliable, so it is left out or
        // becomes an empty record, depending on the option.
        write(0, 3, {discreteAt(d0 + 1.1 * kHour, 2), discreteAt(d0 + 1.2 * kHour, 0, 43)});
        alg = add(std::make_unique<TDataParam>(), "ВыборкаЗнач1");
        alg->InheritDBAl = false;
        alg->DBAlias = alias(0);
        alg->InheritIntrv = false;
        alg->DBParams = {param(1), param(2), param(3)};
        // The index and the data sets follow from DBParams, so both are refreshed after the list
        // is assigned; DataSetOf depends on it.
        alg->InvalidateParamIndex();
        alg->UpdateBandAliases();
    }
    // Takes hours from the start of the test day in UTC and sets the interval in local time, which
    // is what the algorithm expects.
    void window(double fromHour, double toHour) {
        alg->Interval = absolute(toLocal(d0 + fromHour * kHour), toLocal(d0 + toHour * kHour));
    }
    double d0 = 0;
    TDataParam *alg = nullptr;
};

// Runs both windows under different options. In window B the samples are 7, an unreliable 8 and 7
// again: plain sampling gives 7, 7; empty cells give 7, -, 7; excluding repeats as well gives 7,
// -, because the last 7 is compared with the first one and not with the empty record.
TEST_F(DataParamTest, RecordsUnderTheOptions) {
    struct Case {
        double from, to;
        bool emptyCells, exclude;
        QStringList p1, p2, p3;
        // Counts for the first parameter: all samples in the window, then the reliable ones. They
        // do not depend on the options, so window A still counts 3 where excluding repeats leaves
        // two records.
        uint32_t points1, good1;
    } cases[] = {
        {1, 2, false, false, {"10", "10", "12"}, {"5.9", "5.3"}, {"1"}, 3, 3},
        {1, 2, false, true, {"10", "12"}, {"5.9"}, {"1"}, 3, 3},  // same integer part is a repeat
        {1, 2, true, false, {"10", "10", "12"}, {"5.9", "5.3"}, {"1", "-"}, 3, 3},
        {3, 4, false, false, {"7", "7"}, {}, {}, 3, 2},
        {3, 4, true, false, {"7", "-", "7"}, {}, {}, 3, 2},
        {3, 4, true, true, {"7", "-"}, {}, {}, 3, 2}, // the last reliable record decides
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.from).arg(c.emptyCells).arg(c.exclude).toStdString());
        window(c.from, c.to);
        alg->EmptyCells = c.emptyCells;
        alg->ExcludeRepetVals = c.exclude;
        alg->Execute();
        ASSERT_EQ(alg->DataSets.size(), 3u);
        // Columns 0 and 2 are times. As day numbers of recent dates they lie above 40000, so a
        // time left at zero or written as a part of a day would fail.
        for (auto d : alg->DataSets)
            for (int r = 0; r < d->recordCount(); ++r)
                for (int f : {0, 2})
                    if (!d->value(r, f).isEmpty())
                        EXPECT_GT(d->value(r, f).toDouble(), 40000.0);
        EXPECT_EQ(valuesOf(alg->DataSetOf(alg->DBParams[0])), c.p1);
        EXPECT_EQ(valuesOf(alg->DataSetOf(alg->DBParams[1])), c.p2);
        EXPECT_EQ(valuesOf(alg->DataSetOf(alg->DBParams[2])), c.p3);
        EXPECT_EQ(alg->GetOutValue("П1.ОбщКолТоч"), QVariant::fromValue<quint32>(c.points1));
        EXPECT_EQ(alg->GetOutValue("П1.КолДостТоч"), QVariant::fromValue<quint32>(c.good1));
        alg->ClearResults();
    }
    // The record's time is the sample's, in local time; the qualities are the sample's.
    window(1, 2);
    // With empty cells on, the third parameter has two records, so row 1 below exists and carries
    // the quality 43 of its unreliable sample.
    alg->EmptyCells = true;
    alg->Execute();
    const rp::DataSet *d3 = alg->DataSetOf(alg->DBParams[2]);
    // The tolerance of 1e-8 day is just under a millisecond.
    EXPECT_NEAR(d3->value(0, 0).toDouble(), toLocal(d0 + 1.1 * kHour), 1e-8);
    EXPECT_NEAR(d3->value(0, 2).toDouble(), toLocal(d0 + 1.1 * kHour), 1e-8);
    EXPECT_EQ(d3->value(1, 4).toInteger(), 43);
    EXPECT_EQ(d3->value(0, 3).toInteger(), 192);
    // A column of the data set is a known output but has no single value, so the result is an
    // invalid QVariant. An unknown name gives an error text instead.
    EXPECT_FALSE(alg->GetOutValue("П1.Время").isValid());
    EXPECT_EQ(alg->GetOutValue("П1.Нечто").toString(), "Некорректный выход алгоритма");
}

// The data set is named after the algorithm's number and the parameter, either by its id, 125, or
// by the numbers 1, 2, 0, 17, which become S1T2G0I17.
TEST_F(DataParamTest, DataSetNamesAndAliasesFollowTheBinding) {
    TDataParam &a = *alg;
    a.DBParams = {MakeParam(125, 1, 2, 0, 17, "Давление", alias(0))};
    a.InvalidateParamIndex();
    a.UpdateBandAliases();
    // The three data sets made in SetUp are replaced by one for the new list.
    ASSERT_EQ(a.DataSets.size(), 1u);
    EXPECT_EQ(a.DataSets[0]->name(), "DataParam1_125");
    ASSERT_EQ(a.AliasNode->childCount(), 1);
    EXPECT_EQ(a.AliasNode->alias(), "ВыборкаЗнач1");
    EXPECT_EQ(a.AliasNode->child(0).alias(), "П125");
    EXPECT_EQ(a.AliasNode->child(0).child(0).alias(), "Время");
    EXPECT_EQ(a.AliasNode->child(0).child(0).dataReference(), "DataParam1_125.Time");
    EXPECT_EQ(a.AliasNode->child(0).child(4).dataReference(), "DataParam1_125.PasspQuality");
    // Nothing has been executed yet, so the count is the placeholder and not 0.
    EXPECT_EQ(a.GetOutValue("П125.ОбщКолТоч").toString(), EmptyDataSymb);
    a.LinkToPsp = true;
    a.InvalidateParamIndex();
    a.UpdateBandAliases();
    ASSERT_EQ(a.DataSets.size(), 1u);
    EXPECT_EQ(a.DataSets[0]->name(), "DataParam1_S1T2G0I17");
    EXPECT_EQ(a.AliasNode->child(0).alias(), "С1Т2Г0И17");
    // The set registered under the old name must be gone after the renaming, otherwise a report
    // could still find it.
    EXPECT_EQ(host->sets.find("DataParam1_125"), nullptr);
}

TEST_F(DataParamTest, XmlOptions) {
    pugi::xml_document d;
    alg->EmptyCells = true;
    alg->SaveToXml(d.append_child("Algoritm"));
    EXPECT_STREQ(d.first_child().attribute("EmptyCells").value(), "True");
    EXPECT_STREQ(d.first_child().attribute("ExcludeRepetVals").value(), "False");
    pugi::xml_document in;
    ASSERT_TRUE(in.load_string("<Algoritm EmptyCells=\"x\" ExcludeRepetVals=\"True\"/>"));
    TDataParam b;
    // Set to true beforehand, since the default is false: this shows that the unreadable "x" keeps
    // the present value and does not reset it.
    b.EmptyCells = true;
    b.LoadFromXml(in.first_child(), true);
    EXPECT_TRUE(b.EmptyCells);
    EXPECT_TRUE(b.ExcludeRepetVals);
}

// The test button runs with the options as they stand in the dialog, on a temporary algorithm. The
// edited one stays unchanged until OK.
TEST_F(DataParamTest, DialogWritesOptionsAndTestListsTheRecords) {
    window(1, 2);
    {
        TfrmDataParamCfg dlg(*alg, false);
        dlg.show();
        EXPECT_EQ(dlg.PgCtrl->count(), 4);
        dlg.PgCtrl->setCurrentWidget(dlg.TabOuts);
        EXPECT_EQ(dlg.ChBoxEmptyCells->text(), "Создавать пустые ячейки в случае недостоверных данных");
        EXPECT_FALSE(testing_support::grabToPng(&dlg, "JReports_dataparam_outs").empty());
        dlg.ChBoxEmptyCells->setChecked(true);
        int rows = 0;
        QString row4;
        // Prepared before the click, because the click does not return while the result window is
        // open. The handler has to close that window, or the test would hang.
        testing_support::WhenModal answer([&](QWidget *w) {
            auto *m = w->findChild<QTableView *>("Grid")->model();
            rows = m->rowCount();
            // Rows 0 to 2 belong to parameter 1 and rows 3 and 4 to parameter 2, so row 4 is its
            // second sample, 5.3.
            row4 = m->index(4, 1).data().toString() + "|" + m->index(4, 3).data().toString();
            EXPECT_EQ(w->windowTitle(), "Выборки значений");
            w->resize(800, 260);
            testing_support::grabToPng(w, "JReports_dataparam_result");
            w->findChild<QPushButton *>("BtnClose")->click();
        });
        QTest::mouseClick(dlg.BtnTest, Qt::LeftButton);
        ASSERT_TRUE(answer.ran());
        EXPECT_EQ(rows, 7); // 3 + 2 + 2 with the empty cell
        EXPECT_EQ(row4, "2|5.3");
        EXPECT_EQ(host->sets.find("DataParamTst_1"), nullptr); // freed with the temporary algorithm
        QTest::mouseClick(dlg.BtnCancel, Qt::LeftButton);
    }
    // Neither the test run nor Cancel wrote the ticked option back.
    EXPECT_FALSE(alg->EmptyCells);
    {
        TfrmDataParamCfg dlg(*alg, false);
        dlg.show();
        dlg.ChBoxExclRepetVals->setChecked(true);
        QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
    }
    EXPECT_TRUE(alg->ExcludeRepetVals);
    // The second dialog started from the algorithm's own options, so the box ticked in the
    // cancelled one did not carry over.
    EXPECT_FALSE(alg->EmptyCells);
}

} // namespace alg_test
