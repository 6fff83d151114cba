// The moment values over an embedded archive database: the left, right, nearest and interpolated
// samples around a moment resolved from the interval, the search window, and the dialog.
#include "ArchiveAlgFixture.h"

#include "Framemoment.h"
#include "Rpdialogs.h"
#include "Rpglobals.h"
#include "Tmomentvalue.h"
#include "Tmomvaluecfg.h"

#include "ModalWindow.h"
#include "Screenshot.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace alg_test {

namespace {
// One minute as a fraction of a day, since the moments here are date-times counted in days; 60 *
// kMin is a window of one hour.
constexpr double kMin = 1.0 / 1440;
}

// Gives each test one algorithm bound to three parameters that differ only in their samples: the
// first has a sample on both sides of the moment, the second has one distant sample on the left,
// the third has none. The samples are written in UTC while the interval is given in local time, so
// the expected times go through toLocal. The raw pointer alg stays valid because add takes over
// the object.
class MomentValueTest : public ArchiveAlgTest {
  protected:
    void SetUp() override {
        ArchiveAlgTest::SetUp();
        moment = testDayUtc() + 0.5;
        // The third sample is closer to the moment than the other two but carries quality 43. If
        // quality were not checked, the left and nearest value would come out as 50 instead of 1.
        write(0, 1, {analogAt(moment - 10 * kMin, 1), analogAt(moment + 10 * kMin, 2), analogAt(moment - 5 * kMin, 50, 43)});
        // One minute beyond the default window of 60, so this sample is invisible with the default
        // and appears once the window is lifted.
        write(0, 2, {analogAt(moment - 61 * kMin, 5)});
        alg = add(std::make_unique<TMomentValue>(), "МгновЗнач1");
        alg->InheritDBAl = false;
        alg->DBAlias = alias(0);
        alg->InheritIntrv = false;
        // The interval ends an hour after the moment; the moment is its end minus one hour.
        alg->Interval = absolute(toLocal(moment - 0.25), toLocal(moment + 1.0 / 24));
        alg->Moment.Abs = false;
        alg->Moment.RelDT = 3;
        alg->Moment.Hours = 1;
        alg->DBParams = {param(1), param(2), param(3)};
        // DBParams was assigned directly, so the lookup behind references such as П1 has to be
        // renewed before outputs are read.
        alg->InvalidateParamIndex();
    }
    QString text(const QString &ref) { return alg->GetOutValue(ref).toString(); }
    double moment = 0;
    TMomentValue *alg = nullptr;
};

TEST_F(MomentValueTest, NewAlgorithmAndNothingBeforeARun) {
    TMomentValue a;
    EXPECT_EQ(a.SearchPeriod, 60);
    EXPECT_FALSE(a.Moment.Abs);
    EXPECT_EQ(a.Moment.RelDT, 0);
    // Together with the count below this pins the defaults exactly: the first two outputs are
    // shown and no other.
    EXPECT_EQ(a.VisOuts[0] && a.VisOuts[1], true);
    EXPECT_EQ(std::count(a.VisOuts.begin(), a.VisOuts.end(), true), 2);
    EXPECT_EQ(a.VisCommonOuts, std::vector<bool>{false});
    // Asks the fixture's algorithm, which has parameters and samples but has not been executed, so
    // the blank comes from the missing run and not from missing data.
    EXPECT_EQ(text("П1.БлижЗнач"), EmptyDataSymb);
}

TEST_F(MomentValueTest, LeftRightNearestAndInterpolatedWithinTheWindow) {
    alg->Execute();
    EXPECT_NEAR(alg->ResolvedMoment, toLocal(moment), 1e-9);
    EXPECT_NEAR(alg->GetOutValue("ЗадВремя").toDouble(), toLocal(moment), 1e-9);
    // Ten minutes on each side: the left one is the nearest; the unreliable 50 is skipped.
    EXPECT_DOUBLE_EQ(alg->GetOutValue("П1.БлижЗначСлева").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(alg->GetOutValue("П1.БлижЗначСправа").toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(alg->GetOutValue("П1.БлижЗнач").toDouble(), 1.0);
    // The tolerance of 1e-8 of a day is a little under one millisecond, which leaves room for
    // rounding in the conversion between UTC and local time.
    EXPECT_NEAR(alg->GetOutValue("П1.БлижВремя").toDouble(), toLocal(moment - 10 * kMin), 1e-8);
    EXPECT_NEAR(alg->GetOutValue("П1.БлижВремяСправа").toDouble(), toLocal(moment + 10 * kMin), 1e-8);
    // The moment lies halfway between the samples: 1 + (2 - 1) * 10 / 20 = 1.5.
    EXPECT_NEAR(alg->GetOutValue("П1.ИнтерпЗнач").toDouble(), 1.5, 1e-6);
    EXPECT_EQ(alg->GetOutValue("П1.КачБлижЗнач"), QVariant::fromValue<quint8>(0));
    // The given time can be read both as a common output, as above, and under a parameter's
    // prefix; both must agree.
    EXPECT_NEAR(alg->GetOutValue("П1.ЗадВремя").toDouble(), toLocal(moment), 1e-9);
    // 61 minutes away with a window of 60: nothing; no samples at all: nothing.
    for (const QString &p : {QString("П2."), QString("П3.")})
        for (const char *out : {"БлижВремя", "БлижЗнач", "КачБлижЗнач", "БлижЗначСлева", "БлижЗначСправа", "ИнтерпЗнач"})
            EXPECT_EQ(text(p + out), EmptyDataSymb) << out;
    // An unknown output name gives a message text instead of the blank symbol, so a misspelt
    // reference in a template can be told from missing data.
    EXPECT_EQ(text("П1.Нечто"), "Некорректный выход алгоритма");
}

TEST_F(MomentValueTest, WindowZeroHasNoLimitAndALeftSampleAloneIsAlsoTheInterpolation) {
    // Zero means no limit, not an empty window: the sample 61 minutes away is now found, while the
    // third parameter stays blank because it has no samples.
    alg->SearchPeriod = 0;
    alg->Execute();
    EXPECT_DOUBLE_EQ(alg->GetOutValue("П2.БлижЗначСлева").toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(alg->GetOutValue("П2.ИнтерпЗнач").toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(alg->GetOutValue("П2.БлижЗнач").toDouble(), 5.0);
    EXPECT_EQ(text("П2.БлижЗначСправа"), EmptyDataSymb);
    EXPECT_EQ(text("П3.БлижЗнач"), EmptyDataSymb);
}

// Feeds hand-made records straight into TakeSample, so ties, window edges and refused quality are
// checked without having to arrange them in an archive. Execute comes first because it leaves an
// entry in Results for the loop to refill.
TEST_F(MomentValueTest, SampleRulesFromRecords) {
    alg->Execute();
    const double m = moment;
    struct Case {
        // Which sides the record holds: in the table 3 goes with both samples, 1 with the left one
        // alone and 0 with none.
        int code;
        double leftAt, rightAt;
        uint8_t leftQuality;
        double nearestValue; // 0: none
    } cases[] = {
        {3, m - 10 * kMin, m + 10 * kMin, 0, 1}, // tie: left
        {3, m - 10 * kMin, m + 9 * kMin, 0, 2},  // right nearer
        {3, m - 60 * kMin, m + 70 * kMin, 0, 1}, // the left at the edge is accepted, the right is outside
        {1, m - 10 * kMin, 0, 5, 0},             // an unreliable left sample is refused
        {0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        TResMomVal &e = alg->Results[0];
        // The same entry serves every case, so it is emptied first; otherwise a value accepted in
        // one case could pass for the result of the next.
        e.Nearest = e.Left = e.Right = e.Interp = TMomSample{};
        TSampleRecord rec{};
        rec.ParamID = 1;
        rec.ResultCode = c.code;
        rec.Left.RecordTime = c.leftAt;
        rec.Left.ValueType = vtAnalog;
        rec.Left.Value.AsFloat = 1;
        rec.Left.PasspQuality = c.leftQuality;
        rec.Right.RecordTime = c.rightAt;
        rec.Right.ValueType = vtAnalog;
        rec.Right.Value.AsFloat = 2;
        // The window is handed over in days, not in minutes as SearchPeriod holds it.
        alg->TakeSample(alias(0), m, 60 * kMin, rec);
        if (c.nearestValue == 0)
            EXPECT_EQ(text("П1.БлижЗнач"), EmptyDataSymb) << c.code;
        else
            EXPECT_DOUBLE_EQ(alg->GetOutValue("П1.БлижЗнач").toDouble(), c.nearestValue) << c.code;
        // Holds in every case, including those where no sample was accepted: the interpolated
        // sample is stamped with the moment itself.
        EXPECT_DOUBLE_EQ(e.Interp.Sample.RecordTime, m);
    }
}

TEST_F(MomentValueTest, XmlKeepsMomentAndPeriod) {
    // Differs from the default of 60, so a period that was not saved or not read would show up.
    alg->SearchPeriod = 15;
    pugi::xml_document d;
    alg->SaveToXml(d.append_child("Algoritm"));
    TMomentValue b;
    b.LoadFromXml(d.first_child(), true);
    EXPECT_EQ(b.SearchPeriod, 15);
    EXPECT_EQ(b.Moment.RelDT, 3);
    EXPECT_EQ(b.Moment.Hours, 1);
    pugi::xml_document bad;
    // The document is well formed and only the number is unreadable, so loading must go on and
    // keep the default of 60.
    ASSERT_TRUE(bad.load_string("<Algoritm SearchPeriod=\"x\"/>"));
    TMomentValue c;
    c.LoadFromXml(bad.first_child(), true);
    EXPECT_EQ(c.SearchPeriod, 60);
}

TEST_F(MomentValueTest, DialogHasNoRangePageAndWritesMomentAndPeriod) {
    // Kept for the last check: the dialog offers no page for the interval, so pressing OK must
    // leave it as it was.
    const TIntTmp interval = alg->Interval;
    {
        TfrmMomValueCfg dlg(*alg, false);
        dlg.show();
        ASSERT_EQ(dlg.PgCtrl->count(), 4);
        EXPECT_EQ(dlg.PgCtrl->tabText(0), "Момент времени");
        EXPECT_EQ(dlg.PgCtrl->currentIndex(), 0);
        EXPECT_EQ(dlg.RxSpEdPeriod->value(), 60);
        EXPECT_FALSE(testing_support::grabToPng(&dlg, "JReports_momvalue_moment").empty());
        dlg.RxSpEdPeriod->setValue(0);
        QString nearest2, label, quality;
        int rows = 0;
        // Set up before the click on BtnTest, because the result window is modal: the click
        // returns only after this handler has closed that window.
        testing_support::WhenModal answer([&](QWidget *w) {
            auto *m = w->findChild<QTableView *>("Grid")->model();
            rows = m->rowCount();
            // Row 1 is the second parameter, whose sample is found only without a window limit;
            // column 3 holds the nearest value and column 4 its quality.
            nearest2 = m->index(1, 3).data().toString();
            quality = m->index(0, 4).data().toString();
            label = w->findChild<QLabel *>("LblDuration")->text();
            w->resize(900, 200);
            testing_support::grabToPng(w, "JReports_momvalue_result");
            w->findChild<QPushButton *>("BtnClose")->click();
        });
        QTest::mouseClick(dlg.BtnTest, Qt::LeftButton);
        ASSERT_TRUE(answer.ran());
        EXPECT_EQ(rows, 3);
        EXPECT_EQ(nearest2, "5"); // the test ran with the dialog's window of 0
        EXPECT_EQ(quality, "0");
        EXPECT_TRUE(label.startsWith("Длительность запроса = "));
        QTest::mouseClick(dlg.BtnCancel, Qt::LeftButton);
    }
    // Neither the test run with a window of 0 nor Cancel may reach the algorithm.
    EXPECT_EQ(alg->SearchPeriod, 60);
    {
        TfrmMomValueCfg dlg(*alg, false);
        dlg.show();
        dlg.RxSpEdPeriod->setValue(30);
        dlg.fMoment->RxSpEdHours->setValue(2);
        QTest::mouseClick(dlg.BtnOk, Qt::LeftButton);
    }
    EXPECT_EQ(alg->SearchPeriod, 30);
    EXPECT_EQ(alg->Moment.Hours, 2);
    EXPECT_FALSE(alg->InheritIntrv);
    EXPECT_EQ(alg->Interval, interval);
}

} // namespace alg_test
