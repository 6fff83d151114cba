// The violation sampling over an embedded archive database: the records the archive reports for
// the borders, inverted borders, dead bands too wide, the count, names, and the dialog.
#include "ArchiveAlgFixture.h"

#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Tderangestat.h"
#include "Tderangestatcfg.h"

#include "ModalWindow.h"
#include "Screenshot.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace alg_test {

namespace {
constexpr double kHour = 1.0 / 24;
// Collects column 0, the code of each record, so that two runs can be compared as plain lists.
QList<int> codesOf(const rp::DataSet *d) {
    QList<int> out;
    for (int r = 0; r < d->recordCount(); ++r)
        out << static_cast<int>(d->value(r, 0).toInteger());
    return out;
}
} // namespace

// Fixture with one parameter whose samples leave the band from 10 to 20 upwards, return, and leave
// it downwards. The interval from 0.5 h to 2 h holds all five samples.
class DerangeStatTest : public ArchiveAlgTest {
  protected:
    void SetUp() override {
        ArchiveAlgTest::SetUp();
        d0 = testDayUtc();
        // Normal, above 20, back to normal, below 10.
        write(0, 1,
              {analogAt(d0 + 1.0 * kHour, 15), analogAt(d0 + 1.2 * kHour, 25), analogAt(d0 + 1.4 * kHour, 15),
               analogAt(d0 + 1.6 * kHour, 5), analogAt(d0 + 1.8 * kHour, 6)});
        alg = add(std::make_unique<TDerangeStat>(), "ВыборкаНарушен1");
        alg->InheritDBAl = false;
        alg->DBAlias = alias(0);
        alg->InheritIntrv = false;
        alg->Interval = absolute(toLocal(d0 + 0.5 * kHour), toLocal(d0 + 2 * kHour));
    }
    double d0 = 0;
    TDerangeStat *alg = nullptr;
};

// Runs the same samples with proper borders, with borders the wrong way round, and with a negative
// dead band. The first two must give the same codes and the third none.
TEST_F(DerangeStatTest, ViolationsAsTheArchiveReportsThem) {
    struct Case {
        float up, upDead, down, downDead;
        bool expectSome;
    } cases[] = {
        {20, 0, 10, 0, true},
        {10, 0, 20, 0, true},  // inverted: exchanged for good
        {20, -1, 10, 0, false}, // a negative dead band
    };
    // Filled by the first case and used as the reference for the inverted one, so the proper
    // borders have to come first.
    QList<int> first;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.up);
        TAlgParam p = param(1);
        p.UpValue = c.up;
        p.UpDeadBand = c.upDead;
        p.DownValue = c.down;
        p.DownDeadBand = c.downDead;
        alg->DBParams = {p};
        // The borders are part of the parameter, so the list is replaced for every case and the
        // index and data sets are refreshed before Execute.
        alg->InvalidateParamIndex();
        alg->UpdateBandAliases();
        alg->Execute();
        // In the second case 10 and 20 went in swapped. Execute leaves them exchanged in the
        // algorithm's own parameter, not just in a copy for the query.
        EXPECT_EQ(alg->DBParams[0].UpValue, 20.0f);
        EXPECT_EQ(alg->DBParams[0].DownValue, 10.0f);
        const rp::DataSet *d = alg->DataSetOf(alg->DBParams[0]);
        ASSERT_NE(d, nullptr);
        const QList<int> codes = codesOf(d);
        // The count output equals the number of records, also when there are none.
        EXPECT_EQ(alg->GetOutValue("П1.Количество"), QVariant::fromValue<quint32>(static_cast<quint32>(codes.size())));
        if (!c.expectSome) {
            EXPECT_TRUE(codes.isEmpty()) << codes.size() << " first " << (codes.isEmpty() ? 0 : codes[0]);
            // Skips the clearing at the end of the loop. This is the last case, so its empty
            // results are still in place for the two checks after the loop.
            continue;
        }
        // At least three changes are expected: above 20, back to normal, and below 10.
        EXPECT_GE(codes.size(), 3);
        for (int code : codes)
            EXPECT_TRUE((code >= 5 && code <= 10) || (code >= 24 && code <= 31)) << code;
        if (first.isEmpty())
            first = codes;
        else
            EXPECT_EQ(codes, first);
        // Each record carries the sample at the change: the first one is 25 at 1.2 h.
        int above = -1;
        for (int r = 0; r < d->recordCount(); ++r)
            if (d->value(r, 3).toDouble() == 25.0)
                above = r;
        // Stops here if no record holds the value 25, since -1 would not be a usable row below.
        ASSERT_GE(above, 0);
        EXPECT_NEAR(d->value(above, 2).toDouble(), toLocal(d0 + 1.2 * kHour), 1e-8);
        EXPECT_FALSE(d->value(above, 1).toStringRef().isEmpty());
        alg->ClearResults();
    }
    // The code is a column with one value per record, so it has no single value to return, unlike
    // the count.
    EXPECT_FALSE(alg->GetOutValue("П1.Код").isValid());
    EXPECT_EQ(alg->GetOutValue("П1.Нечто").toString(), "Некорректный выход алгоритма");
}

// Checks the names first with parameter 125 and then swaps in parameter 1, which has samples, so
// that the dialog's test run finds violations.
TEST_F(DerangeStatTest, NamesAliasesAndDialog) {
    alg->DBParams = {MakeParam(125, 1, 2, 0, 17, "Давление", alias(0))};
    alg->InvalidateParamIndex();
    alg->UpdateBandAliases();
    ASSERT_EQ(alg->DataSets.size(), 1u);
    EXPECT_EQ(alg->DataSets[0]->name(), "DerangeStat1_125");
    // One alias for each of the ten columns, from Code at 0 to Average at 9.
    EXPECT_EQ(alg->AliasNode->child(0).childCount(), 10);
    EXPECT_EQ(alg->AliasNode->child(0).child(0).dataReference(), "DerangeStat1_125.Code");
    EXPECT_EQ(alg->AliasNode->child(0).child(9).dataReference(), "DerangeStat1_125.Average");
    TAlgParam p = param(1);
    // Borders are set here because the test run needs samples outside them: 25 lies above 20, and
    // 5 and 6 lie below 10.
    p.UpValue = 20;
    p.DownValue = 10;
    alg->DBParams = {p};
    alg->InvalidateParamIndex();
    alg->UpdateBandAliases();
    // The set of the replaced parameter must be gone from the host.
    EXPECT_EQ(host->sets.find("DerangeStat1_125"), nullptr);
    TfrmDerangeStatCfg dlg(*alg, false);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Свойства алгоритма 'ВыборкаНарушен1'");
    EXPECT_EQ(dlg.PgCtrl->count(), 4);
    int rows = 0;
    QString firstText;
    // Installed before the click, since the result window is modal and the click returns once the
    // handler has closed it.
    testing_support::WhenModal answer([&](QWidget *w) {
        auto *m = w->findChild<QTableView *>("Grid")->model();
        rows = m->rowCount();
        firstText = m->index(0, 3).data().toString();
        EXPECT_EQ(w->windowTitle(), "Выборки нарушений");
        w->resize(900, 220);
        testing_support::grabToPng(w, "JReports_derange_result");
        w->findChild<QPushButton *>("BtnClose")->click();
    });
    QTest::mouseClick(dlg.BtnTest, Qt::LeftButton);
    ASSERT_TRUE(answer.ran());
    EXPECT_GE(rows, 3);
    EXPECT_FALSE(firstText.isEmpty());
    // The test run worked on a temporary algorithm, and its data set must disappear along with it.
    EXPECT_EQ(host->sets.find("DerangeStatTst_1"), nullptr);
    QTest::mouseClick(dlg.BtnCancel, Qt::LeftButton);
}

} // namespace alg_test
