// The tag history chart and the write dialog with the simulator driver.
#include "CfgFixture.h"
#include "LiveWindows.h"
#include "Time_vcl.h"

#include "TestEnv.h"

#include "Platform/Cp1251.h"
#include "Screenshot.h"
#include "SimConfig.h"
#include "TempProject.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <ctime>

using namespace cfgp_test;

namespace {


// Drives the tag history chart and the write dialog against a simulator driver, and checks both
// what the windows show and which driver calls they cause. A test calls startWith with simulator
// settings, fills a device with simulated blocks, focuses a tag row and then builds the window on
// that view, so the focused row decides the tag. Chart tests first bring the plot to 400 pixels,
// because the number of history reads follows from that width. The call log keeps growing during a
// test, so it is truncated before calls are counted.
class TagHistoryTest : public CallLogTest {};

// Takes wall-clock time in the zone in force; leaving out the time gives midnight.
platform::TDateTime days(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return LocalDays(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
}

// Shows the window on the period with a plot area of 400 pixels (the value labels keep their width).
void showAt400(TfrmTagHistory &h, platform::TDateTime start, platform::TDateTime end) {
    h.show();
    processEvents(30);
    h.Start = start;
    h.End = end;
    h.Chart1->leftAxis()->setLabelsSize(40);
    h.Chart1->bottomAxis()->setMinMax(start, end);
    h.Chart1->toImage();
    // The margins are a share of the width: approach 400 step by step.
    for (int i = 0; i < 20 && h.Chart1->plotRect().width() != 400; ++i) {
        const int d = 400 - h.Chart1->plotRect().width();
        h.Chart1->setFixedWidth(h.Chart1->width() + (std::abs(d) > 4 ? d : d > 0 ? 1 : -1));
        processEvents(10);
        h.Chart1->toImage();
    }
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(h.Chart1->plotRect().width(), 400);
}

TEST_F(TagHistoryTest, RequestsOneValuePerPixelTimesTheFillFactor) {
    startWith("callLog=" + callLog());
    withDeviceView(0, [&](TfrmDeviceView &v) {
        fillSimDevice(v, {simBlock(1, simdriver::Ramp)});
        focusTagRow(v, 0);
        EXPECT_TRUE(v.actViewHistory->isEnabled());
        // The fill factor is a percentage of the plot width: 400 pixels at 200 give 800 reads, at
        // 50 they give 200.
        for (const auto &[fill, requests] : {std::pair{100, 400}, {200, 800}, {50, 200}}) {
            // A new window for each factor starts without points; one that already held the period
            // would ask for fewer, as the shifting test shows.
            TfrmTagHistory h(&v);
            h.seFill->setValue(fill);
            showAt400(h, days(2026, 12, 28, 10), days(2026, 12, 28, 11));
            truncateCalls();
            ASSERT_TRUE(h.SetChartBounds());
            EXPECT_EQ(h.Requested, requests) << "fill " << fill;
            EXPECT_EQ(countCalls(callLog(), "READHISTORYTAG"), requests);
            EXPECT_EQ(h.lblRequested->text(), QString::number(requests));
            EXPECT_EQ(h.windowTitle(), "Тег \"T0_0\" - Предыстория");
        }
        // From the view: modal, on the owner-window stack while open.
        bool topWasWindow = false;
        // Must exist before the trigger: the dialog is modal, so trigger() returns only once
        // something has closed it, and that is the reject() in this handler.
        DialogAction close("frmTagHistory", [&](QDialog *d) {
            topWasWindow = TopOwnerWindow() == d;
            d->reject();
        });
        v.actViewHistory->trigger();
        EXPECT_TRUE(close.fired());
        EXPECT_TRUE(topWasWindow);
        EXPECT_EQ(TopOwnerWindow(), &v);
    });
}

TEST_F(TagHistoryTest, ShiftingAsksOnlyTheStepsNoPointCovers) {
    startWith("callLog=" + callLog());
    withDeviceView(0, [&](TfrmDeviceView &v) {
        fillSimDevice(v, {simBlock(1, simdriver::Ramp)});
        focusTagRow(v, 0);
        TfrmTagHistory h(&v);
        showAt400(h, days(2026, 12, 28, 10), days(2026, 12, 28, 11));
        ASSERT_TRUE(h.SetChartBounds());
        EXPECT_EQ(h.Requested, 400);
        const double span = h.End - h.Start;
        // One hour in 400 steps makes 9 seconds a step. The shift moves the period by 12 minutes
        // to 9:48, so 80 steps are new and the other 320 are served from points already read.
        QTest::mouseClick(h.btnEarlier, Qt::LeftButton);
        EXPECT_NEAR(h.End - h.Start, span, 1e-9);
        EXPECT_EQ(h.Requested, 80) << "a fifth of the period is new";
        // The 12 minutes up to 11:00 were out of view after the first shift. One read instead of
        // 80 shows that their points were kept.
        QTest::mouseClick(h.btnLater, Qt::LeftButton);
        EXPECT_EQ(h.Requested, 1) << "back: only the last step, which the last point does not cover";
        EXPECT_EQ(h.From.Value(), QDateTime(QDate(2026, 12, 28), QTime(10, 0))) << "the pickers follow";

        // Zooming in on a period of 0.1 s or less changes nothing.
        h.End = h.Start + 0.1 / 86400.0;
        // Read back from the window, so that the exact comparisons below see the stored values and
        // no rounding of the sum.
        const double start = h.Start, end = h.End;
        h.Navigate(TfrmTagHistory::navZoomInLeft, false);
        h.Navigate(TfrmTagHistory::navZoomInRight, false);
        EXPECT_EQ(h.Start, start);
        EXPECT_EQ(h.End, end);

        // A period that ends before it starts reads nothing.
        h.End = h.Start - 0.01;
        truncateCalls();
        EXPECT_FALSE(h.SetChartBounds());
        EXPECT_EQ(countCalls(callLog(), "READHISTORYTAG"), 0);
        EXPECT_TRUE(log->contains("Неправильно задан временной интервал"));
    });
}

TEST_F(TagHistoryTest, ValueAxisAndGaps) {
    startWith();
    withDeviceView(0, [&](TfrmDeviceView &v) {
        // Blocks become tag rows in this order, so rows 0 to 3 are two constants, the ramp and the
        // toggle. In these tests a first argument of 1 gives an analog tag and 2 a discrete one.
        fillSimDevice(v, {simBlock(1, simdriver::SetPoint, 20), simBlock(1, simdriver::SetPoint, 0), simBlock(1, simdriver::Ramp),
                       simBlock(2, simdriver::Toggle)});
        // A constant value has no spread to scale by, so the axis gets a tenth of the value on
        // either side: 20 gives 18 to 22. At 0 that tenth would be nothing, and the axis takes 0.1
        // each way instead.
        const struct {
            int row;
            double lo, hi;
        } axes[] = {{0, 18, 22}, {1, -0.1, 0.1}};
        for (const auto &c : axes) {
            focusTagRow(v, c.row);
            TfrmTagHistory h(&v);
            showAt400(h, days(2026, 12, 28, 10, 5), days(2026, 12, 28, 10, 25));
            ASSERT_TRUE(h.SetChartBounds());
            EXPECT_NEAR(h.Chart1->leftAxis()->minimum(), c.lo, 1e-6) << c.row;
            EXPECT_NEAR(h.Chart1->leftAxis()->maximum(), c.hi, 1e-6) << c.row;
        }

        // The ramp over 10:05 to 10:25 has the simulated gap 10:09 to 10:10 and 10:19 to 10:20.
        focusTagRow(v, 2);
        TfrmTagHistory h(&v);
        showAt400(h, days(2026, 12, 28, 10, 5), days(2026, 12, 28, 10, 25));
        ASSERT_TRUE(h.SetChartBounds());
        const auto &data = h.Series1->data();
        ASSERT_GT(data.count(), 300);
        // The period starts and ends outside the gaps, so both end points must carry values.
        EXPECT_FALSE(data.isNull(0));
        EXPECT_FALSE(data.isNull(data.count() - 1));
        int nulls = 0;
        for (int i = 0; i < data.count(); ++i)
            nulls += data.isNull(i) ? 1 : 0;
        // A step here is 3 seconds, so each one-minute gap takes 20 null points. They stay in the
        // series because they lie between real values; only gaps at the ends are cut off.
        EXPECT_EQ(nulls, 40) << "two minutes of 400 steps in 20 minutes";
        EXPECT_GT(h.Chart1->leftAxis()->minimum(), -1) << "gaps do not pull the axis to 0";
        h.cbPoints->setChecked(true);
        EXPECT_TRUE(h.Series1->pointerVisible());
        h.cbPoints->setChecked(false);
        h.PickersUpdate();
        // showAt400 left the chart with a fixed width, which sets minimum and maximum alike. Both
        // have to be released before the layout can stretch the chart for the picture.
        h.Chart1->setMinimumWidth(0);
        h.Chart1->setMaximumWidth(QWIDGETSIZE_MAX);
        processEvents(30);
        testing_support::grabToPng(&h, "tag_history_chart");

        // A discrete tag draws its value byte.
        focusTagRow(v, 3);
        TfrmTagHistory d(&v);
        showAt400(d, days(2026, 12, 28, 10, 0), days(2026, 12, 28, 11, 0));
        ASSERT_TRUE(d.SetChartBounds());
        EXPECT_EQ(d.Series1->data().minY(), 0);
        EXPECT_EQ(d.Series1->data().maxY(), 1);
    });
}

TEST_F(TagHistoryTest, NoHistoryLeavesAnEmptySeries) {
    // Applies to the history reads alone; the device still fills and the row can be focused as
    // usual.
    startWith("result=READHISTORYTAG:5");
    withDeviceView(0, [&](TfrmDeviceView &v) {
        fillSimDevice(v, {simBlock(1, simdriver::Ramp)});
        focusTagRow(v, 0);
        TfrmTagHistory h(&v);
        showAt400(h, days(2026, 12, 28, 10), days(2026, 12, 28, 11));
        ASSERT_TRUE(h.SetChartBounds());
        // Requested counts the reads attempted, not the values received, and a period without data
        // still counts as success.
        EXPECT_EQ(h.Requested, 400);
        EXPECT_EQ(h.Series1->count(), 0) << "every gap point is removed from both ends";
    });
}

TEST_F(TagHistoryTest, WriteDialogChecksTheValueAndStampsThePickedLocalTime) {
    // Set up before anything else, so that the picker and the conversion to UTC work in the same
    // zone for the whole test.
    testing_support::ScopedZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    startWith("callLog=" + callLog());
    withDeviceView(0, [&](TfrmDeviceView &v) {
        fillSimDevice(v, {simBlock(2, simdriver::SetPoint), simBlock(1, simdriver::SetPoint, 1.5f)});
        focusTagRow(v, 0);
        ASSERT_TRUE(v.actWriteTag->isEnabled());
        TfrmWriteTag w(&v);
        EXPECT_EQ(w.windowTitle(), "Тег \"T0_0\" - Запись");
        EXPECT_EQ(w.lblValue->text(), "Откл [00]");
        EXPECT_EQ(w.lblQuality->text(), "00h (OK)");
        EXPECT_EQ(w.edtValue->maxLength(), 20);
        w.show();
        testing_support::grabToPng(&w, "write_tag_dialog");

        truncateCalls();
        // A discrete tag takes a whole number that fits its value byte. Each refused text must log
        // once, which makes the count of 5 below, and none may reach the driver.
        for (const char *bad : {"abc", "257", "-1", "1.5", ""}) {
            w.edtValue->setText(bad);
            EXPECT_FALSE(w.Write()) << bad;
        }
        EXPECT_EQ(countCalls(callLog(), "WRITETAG"), 0) << "nothing written";
        EXPECT_EQ(log->count("Некорректное значение"), 5);

        // The picker holds local time while the record carries UTC: 12:00 on 1 July is 10:00 UTC,
        // one hour for the zone and one for summer time.
        w.Time.Set(QDateTime(QDate(2026, 7, 1), QTime(12, 0, 0)));
        w.edtValue->setText("1");
        QTest::mouseClick(w.btnWrite, Qt::LeftButton);
        EXPECT_EQ(countCalls(callLog(), "WRITETAG"), 1);
        EXPECT_EQ(w.Record.Time, platform::fileTimeFromQDateTime(QDateTime(QDate(2026, 7, 1), QTime(10, 0), Qt::UTC)))
            << "summer time in Berlin: two hours before UTC";
        EXPECT_EQ(w.lblResult->text(), "00h (OK)");
        EXPECT_TRUE(w.btnWrite->isEnabled());
        // Called by hand so that the test need not wait for the timer; the label then shows the
        // value just written.
        w.TimerTick();
        EXPECT_EQ(w.lblValue->text(), "Вкл [01]");

        // An analog tag takes a number with either decimal separator.
        focusTagRow(v, 1);
        TfrmWriteTag a(&v);
        EXPECT_EQ(a.lblValue->text(), "1.5000");
        // The comma is accepted on input, while the label shows a point and four decimals.
        a.edtValue->setText("2,25");
        EXPECT_TRUE(a.Write());
        a.TimerTick();
        EXPECT_EQ(a.lblValue->text(), "2.2500");

        // From the view: modal, on the owner-window stack while open.
        focusTagRow(v, 0);
        bool topWasDialog = false;
        DialogAction close("frmWriteTag", [&](QDialog *d) {
            topWasDialog = TopOwnerWindow() == d;
            d->reject();
        });
        v.actWriteTag->trigger();
        EXPECT_TRUE(close.fired());
        EXPECT_TRUE(topWasDialog);
        EXPECT_EQ(TopOwnerWindow(), &v);
    });
}

} // namespace
