// The time window: shift arithmetic and buttons, live mode, zoom and undo, value axis modes and
// the bottom-axis labels; screenshots of the frame.
#include "Platform/Format/Format.h"
#include "Screenshot.h"
#include "TlmTestSupport.h"

#include <QImage>
#include <QTest>
#include <QLineEdit>
#include <QTimeEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using platform::format::encodeDateTime;
using tlmtest::Host;
using TS = TTlm_Frame::TTimeShift;

namespace {

// Times are doubles counted in days, which is why the tests write a minute as 1.0 / 1440 and a
// second as 1.0 / 86400.
double at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return encodeDateTime(y, mo, d, h, mi, s); }

// The mask stops at seconds, so comparing these strings does not demand bit-equal doubles from
// different chains of day fractions.
std::string text(double t) { return platform::format::formatDateTime("dd.mm.yyyy hh:nn:ss", t); }

// A frame on a fixture host with a clock the test sets by assigning `now`. Member order matters:
// the host is registered before the frame is constructed and outlives it on destruction. The clock
// lambda captures `this`, so the object has to stay where it was built.
struct Clocked {
    Clocked() {
        // Installed before live mode goes on, because that call places the window by this clock.
        tlm.Now = [this] { return now; };
        tlm.SetLiveMode(true, true); // the window at the test's clock
        tlm.resize(700, 420);
    }
    double now = at(2026, 3, 6, 12, 0, 7);
    Host host{tlmtest::fixturePoints()};
    TTlm tlm{nullptr};
};

} // namespace

// Runs the two static shift functions over a table. Unsnapped steps are plain subtraction or
// addition, a month counting as 30 days. Snapped steps land on a unit boundary, and close to the
// boundary behind or ahead they go one unit further: back from 10:30:20 gives 10:30, but from
// 10:30:05 it gives 10:29; forward from 10:30:20 gives 10:31, but from 10:30:55 it gives 10:32. A
// snapped month forward adds 30 days to the first of a month, so 10 January leads to 31 January
// and not to 1 February.
TEST(TlmWindow, ShiftArithmetic) {
    const struct {
        bool back;
        double t;
        TS kind;
        bool snap;
        double expected;
    } cases[] = {
        {true, at(2026, 3, 5, 10, 30, 20), TS::ttsMinute, false, at(2026, 3, 5, 10, 29, 20)},
        {true, at(2026, 3, 5, 10, 30, 20), TS::ttsMinute, true, at(2026, 3, 5, 10, 30)},
        {true, at(2026, 3, 5, 10, 30, 5), TS::ttsMinute, true, at(2026, 3, 5, 10, 29)},
        {true, at(2026, 3, 5, 10, 30), TS::ttsHour, true, at(2026, 3, 5, 10)},
        {true, at(2026, 3, 5, 10, 1), TS::ttsHour, true, at(2026, 3, 5, 9)},
        {true, at(2026, 3, 5, 1, 30), TS::ttsDay, true, at(2026, 3, 4)},
        {true, at(2026, 3, 5, 12), TS::ttsDay, true, at(2026, 3, 5)},
        {true, at(2026, 3, 5, 12), TS::ttsMonth, true, at(2026, 3, 1)},
        {true, at(2026, 3, 1, 12), TS::ttsMonth, true, at(2026, 2, 1)},
        {true, at(2026, 1, 1, 12), TS::ttsMonth, true, at(2025, 12, 1)},
        {true, at(2026, 3, 31), TS::ttsMonth, false, at(2026, 3, 1)}, // 30 days
        {false, at(2026, 3, 5, 10, 30, 20), TS::ttsMinute, true, at(2026, 3, 5, 10, 31)},
        {false, at(2026, 3, 5, 10, 30, 55), TS::ttsMinute, true, at(2026, 3, 5, 10, 32)},
        {false, at(2026, 3, 5, 10, 59), TS::ttsHour, true, at(2026, 3, 5, 12)},
        {false, at(2026, 3, 5, 23, 10), TS::ttsDay, true, at(2026, 3, 7)},
        {false, at(2026, 3, 5, 10), TS::ttsDay, false, at(2026, 3, 6, 10)},
        {false, at(2026, 1, 30), TS::ttsMonth, true, at(2026, 3, 3)}, // 1 February + 30 days
        {false, at(2026, 1, 10), TS::ttsMonth, true, at(2026, 1, 31)},
        {false, at(2026, 2, 1), TS::ttsMonth, false, at(2026, 3, 3)},
    };
    for (const auto &c : cases) {
        const double r = c.back ? TTlm_Frame::ShiftTimeBck(c.t, c.kind, c.snap) : TTlm_Frame::ShiftTimeFwd(c.t, c.kind, c.snap);
        // The message repeats direction, time, kind and snapping, since the table rows have no
        // names of their own.
        EXPECT_EQ(text(r), text(c.expected)) << (c.back ? "back " : "forward ") << text(c.t) << " kind " << c.kind
                                             << (c.snap ? " snap" : "");
    }
}

// Presses the shift methods through member pointers and checks the window, the beep count and the
// stored interval. A shift is refused when the ends would meet or cross: pulling the right end of
// 10:00 to 10:30 back by an hour would put it at 9:30, before the left end. With Ctrl the ends
// snap as in the arithmetic test. In the collapsing row with Ctrl, both 10:00:20 and 10:00:40
// would snap to 10:00, so the left end goes one minute further, to 9:59.
TEST(TlmWindow, ShiftButtonsAndTheirRefusals) {
    Clocked f;
    // Live mode would move the window by the clock; off, it stays where each row puts it.
    f.tlm.SetLiveMode(false, false);
    auto window = [&] { return text(f.tlm.chart()->bottomAxis()->minimum()) + " - " + text(f.tlm.chart()->bottomAxis()->maximum()); };
    const struct {
        const char *what;
        double min, max;
        TS kind;
        bool ctrl;
        bool (TTlm_Frame::*button)(bool);
        // The expected return value: true when the window moved, false when the shift was refused.
        bool done;
        // Read for accepted shifts alone; refused rows hold zeros here and are checked against
        // their own min and max.
        double newMin, newMax;
    } cases[] = {
        {"| < by an hour over half an hour", at(2026, 3, 5, 10), at(2026, 3, 5, 10, 30), TS::ttsHour, false,
         &TTlm_Frame::ShiftNL, false, 0, 0},
        {"> | past the right end", at(2026, 3, 5, 10), at(2026, 3, 5, 10, 30), TS::ttsHour, false, &TTlm_Frame::ShiftRN,
         false, 0, 0},
        {"<< with Ctrl by days", at(2026, 3, 5, 1, 30), at(2026, 3, 6, 12), TS::ttsDay, true, &TTlm_Frame::ShiftLL, true,
         at(2026, 3, 4), at(2026, 3, 6)},
        {"<< by a minute", at(2026, 3, 5, 10), at(2026, 3, 5, 10, 30), TS::ttsMinute, false, &TTlm_Frame::ShiftLL, true,
         at(2026, 3, 5, 9, 59), at(2026, 3, 5, 10, 29)},
        {"<< collapsing the window", at(2026, 3, 5, 10, 0, 20), at(2026, 3, 5, 10, 0, 40), TS::ttsMinute, true,
         &TTlm_Frame::ShiftLL, true, at(2026, 3, 5, 9, 59), at(2026, 3, 5, 10, 0)},
        {"<< collapsing without Ctrl", at(2026, 3, 5, 10, 0, 20), at(2026, 3, 5, 10, 0, 20) + 0.4 / 86400,
         TS::ttsMinute, false, &TTlm_Frame::ShiftLL, false, 0, 0},
        {">> with Ctrl by months", at(2026, 1, 10), at(2026, 1, 30), TS::ttsMonth, true, &TTlm_Frame::ShiftRR, true,
         at(2026, 1, 31), at(2026, 3, 3)},
        {"< | never refused", at(2026, 3, 5, 10), at(2026, 3, 5, 10, 30), TS::ttsDay, false, &TTlm_Frame::ShiftLN, true,
         at(2026, 3, 4, 10), at(2026, 3, 5, 10, 30)},
        {"| > never refused", at(2026, 3, 5, 10), at(2026, 3, 5, 10, 30), TS::ttsHour, false, &TTlm_Frame::ShiftNR, true,
         at(2026, 3, 5, 10), at(2026, 3, 5, 11, 30)},
    };
    for (const auto &c : cases) {
        f.tlm.SetHistoryLimits(c.min, c.max);
        f.tlm.SetTimeShift(c.kind);
        // The counter runs on across the rows, so each row compares with the value just before its
        // press: unchanged on success, one more on refusal.
        const int beeps = f.tlm.beeps();
        EXPECT_EQ((f.tlm.*c.button)(c.ctrl), c.done) << c.what;
        if (c.done) {
            EXPECT_EQ(window(), text(c.newMin) + " - " + text(c.newMax)) << c.what;
            EXPECT_EQ(f.tlm.beeps(), beeps) << c.what;
            // The interval is in days too; 1e-9 of a day is about 0.09 milliseconds.
            EXPECT_NEAR(f.tlm.GetInterval(), c.newMax - c.newMin, 1e-9) << c.what;
        } else {
            // A refusal must leave both ends alone, not move one of them and then stop.
            EXPECT_EQ(window(), text(c.min) + " - " + text(c.max)) << c.what;
            EXPECT_EQ(f.tlm.beeps(), beeps + 1) << c.what;
        }
    }
    // The kind button steps forward; its caption follows.
    f.tlm.SetTimeShift(TS::ttsMonth);
    auto *kindButton = f.tlm.findChild<QToolButton *>(QStringLiteral("BtnTimeShift"));
    // Month is the last kind, so one click wraps round to minute.
    QTest::mouseClick(kindButton, Qt::LeftButton);
    EXPECT_EQ(f.tlm.timeShift(), TS::ttsMinute);
    EXPECT_EQ(kindButton->text(), QStringLiteral("мин."));
    EXPECT_EQ(kindButton->toolTip(), QStringLiteral("сдвиг на минуту"));
}

// Drives the timer handler by hand with chosen clock values. The window moves when a ten-second
// mark has been reached or passed since its last move, and its right end then takes the current
// time rather than the mark. So a tick at :21 after one at :19 still moves the window, and to :21.
TEST(TlmWindow, LiveModeMovesAtEveryTenSecondMarkAlsoAfterASkippedTick) {
    Clocked f;
    f.tlm.SetActive(false); // ticks by hand
    f.tlm.SetAdjustMode();  // no loader cycles here
    f.tlm.SetWorkMode();
    ASSERT_TRUE(f.tlm.liveMode());
    const double start = f.tlm.chart()->bottomAxis()->maximum();
    // Started at 12:00:07: nothing moves at :08 and :09.
    for (int s : {8, 9}) {
        f.now = at(2026, 3, 6, 12, 0, s);
        f.tlm.TimerTimer();
        // Compared as exact doubles: before the mark the axis must not be touched at all, not even
        // by less than a second.
        EXPECT_EQ(f.tlm.chart()->bottomAxis()->maximum(), start) << s;
    }
    f.now = at(2026, 3, 6, 12, 0, 10);
    f.tlm.TimerTimer();
    EXPECT_EQ(text(f.tlm.chart()->bottomAxis()->maximum()), "06.03.2026 12:00:10");
    // The width is kept while the window moves: five minutes before 12:00:10.
    EXPECT_EQ(text(f.tlm.chart()->bottomAxis()->minimum()), "06.03.2026 11:55:10");
    // A tick that skips :20 (the machine was busy): the window moves at the next tick.
    f.now = at(2026, 3, 6, 12, 0, 19);
    // Still inside the ten seconds that began at :10, so the tick changes nothing.
    f.tlm.TimerTimer();
    EXPECT_EQ(text(f.tlm.chart()->bottomAxis()->maximum()), "06.03.2026 12:00:10");
    f.now = at(2026, 3, 6, 12, 0, 21);
    f.tlm.TimerTimer();
    EXPECT_EQ(text(f.tlm.chart()->bottomAxis()->maximum()), "06.03.2026 12:00:21");
    // Stopped: nothing moves.
    f.tlm.SetLiveMode(false, false);
    f.now = at(2026, 3, 6, 12, 0, 40);
    // The clock has passed the marks :30 and :40 since the last move, so live mode would have
    // moved the window here.
    f.tlm.TimerTimer();
    EXPECT_EQ(text(f.tlm.chart()->bottomAxis()->maximum()), "06.03.2026 12:00:21");
    // Switched on from its button: the preset width at the current time.
    f.tlm.SetInitialHistoryDepth(TTlm::dtOneHour);
    // Switching on places the window at once, without waiting for a tick: one hour before 12:00:40
    // is 11:00:40.
    f.tlm.SetLiveMode(true, true);
    EXPECT_EQ(text(f.tlm.chart()->bottomAxis()->minimum()), "06.03.2026 11:00:40");
}

// Zooms through the chart itself, as a drawn rectangle would, and checks that the frame reacts:
// live mode goes off and both value axis modes become fixed. Undo has to bring back all three, so
// the earlier state is noted or asserted before the zoom.
TEST(TlmWindow, ZoomAndUndoRestoreLiveModeAndTheAxisModes) {
    Clocked f;
    f.tlm.show();
    // With the frame's own ticks off, the window cannot move during the wait below; the one tick
    // needed is made by hand at the end.
    f.tlm.SetActive(false);
    ASSERT_TRUE(f.tlm.liveMode());
    ASSERT_EQ(f.tlm.GetAxisMax(), TTlm_Frame::amxAuto);
    // Saved rather than assumed, so the check after the undo holds whatever the default minimum
    // mode is.
    const auto minMode = f.tlm.GetAxisMin();
    // Lets the shown frame be laid out and painted, since the zoom rectangle is worked out from
    // the plot's real pixel size.
    QTest::qWait(20);
    platform::chart::Chart *chart = f.tlm.chart();
    const QRect plot = chart->plotRect();
    ASSERT_GT(plot.width(), 50);
    chart->zoomRect(QRect(plot.left() + 10, plot.top() + 10, plot.width() / 3, plot.height() / 2));
    EXPECT_TRUE(f.tlm.GetZommedOrPanned());
    EXPECT_FALSE(f.tlm.liveMode());
    EXPECT_EQ(f.tlm.GetAxisMin(), TTlm_Frame::amnFix);
    EXPECT_EQ(f.tlm.GetAxisMax(), TTlm_Frame::amxFix);
    // Refreshes the enabled state of the buttons; a disabled one would ignore the click that
    // follows.
    f.tlm.ActionList1Update();
    EXPECT_TRUE(f.tlm.findChild<QToolButton *>(QStringLiteral("BtnUnZoom"))->isEnabled());
    QTest::mouseClick(f.tlm.findChild<QToolButton *>(QStringLiteral("BtnUnZoom")), Qt::LeftButton);
    EXPECT_FALSE(f.tlm.GetZommedOrPanned());
    EXPECT_TRUE(f.tlm.liveMode());
    EXPECT_EQ(f.tlm.GetAxisMin(), minMode);
    EXPECT_EQ(f.tlm.GetAxisMax(), TTlm_Frame::amxAuto);
    // The next ten-second mark moves the window to the current time.
    f.now = at(2026, 3, 6, 12, 0, 30);
    f.tlm.TimerTimer();
    EXPECT_EQ(text(chart->bottomAxis()->maximum()), "06.03.2026 12:00:30");
}

// The zero mode needs a maximum above zero, or the axis would have its minimum at or above its
// maximum. The test asks for it over a negative range, where the frame falls back to automatic,
// then over a range that spans zero, where it is accepted.
TEST(TlmWindow, ZeroMinimumOnlyWhileTheMaximumIsAboveZero) {
    Clocked f;
    platform::chart::ChartAxis *axis = f.tlm.chart()->leftAxis();
    // Both ends are fixed first so that the range set by hand is the one the frame sees.
    f.tlm.SetAxisMin(TTlm_Frame::amnFix);
    f.tlm.SetAxisMax(TTlm_Frame::amxFix);
    axis->setMinMax(-50, -10); // all values negative
    f.tlm.SetAxisMin(TTlm_Frame::amnZero);
    // With the maximum at -10, a minimum of 0 would turn the axis upside down.
    EXPECT_EQ(f.tlm.GetAxisMin(), TTlm_Frame::amnAuto);
    auto *btn = f.tlm.findChild<QToolButton *>(QStringLiteral("BtnAxisYmin"));
    EXPECT_EQ(btn->text(), QStringLiteral("A"));
    f.tlm.SetAxisMin(TTlm_Frame::amnFix);
    axis->setMinMax(-5, 20);
    f.tlm.SetAxisMin(TTlm_Frame::amnZero);
    EXPECT_EQ(f.tlm.GetAxisMin(), TTlm_Frame::amnZero);
    EXPECT_EQ(btn->text(), QStringLiteral("0"));
    EXPECT_EQ(btn->toolTip(), QStringLiteral("минимум - нуль"));
    // The mode acts on the axis at once: the minimum goes from -5 to 0.
    EXPECT_EQ(axis->minimum(), 0.0);
    // The button steps Auto -> Fix -> Zero -> Auto.
    f.tlm.SetAxisMin(TTlm_Frame::amnAuto);
    // The zero step in this cycle relies on the maximum still being above zero; otherwise it would
    // fall back as above.
    for (auto expected : {TTlm_Frame::amnFix, TTlm_Frame::amnZero, TTlm_Frame::amnAuto}) {
        QTest::mouseClick(btn, Qt::LeftButton);
        EXPECT_EQ(f.tlm.GetAxisMin(), expected);
    }
}

// Checks label texts, label step and label room for windows of different widths. The expected
// texts are rebuilt from each label's own value, so the test fixes the format without fixing which
// positions the chart picks. Dates appear sparingly: at midnight, or on the first label when no
// midnight is in view.
TEST(TlmWindow, BottomAxisLabels) {
    Clocked f;
    f.tlm.SetLiveMode(false, false);
    f.tlm.show();
    auto fmt = [](const char *mask, double v) { return QString::fromStdString(platform::format::formatDateTime(mask, v)); };
    const struct {
        const char *what;
        double min, max;
        bool midnight; // some label falls on midnight
    } cases[] = {
        {"six hours within a day", at(2026, 3, 5, 8), at(2026, 3, 5, 14), false},
        {"across midnight", at(2026, 3, 5, 21), at(2026, 3, 6, 3), true},
    };
    for (const auto &c : cases) {
        f.tlm.SetHistoryLimits(c.min, c.max);
        f.tlm.chart()->toImage();
        f.tlm.chart()->toImage(); // with the increment the first paint chose
        // The step is one minute here, though fewer labels may be drawn than the step would allow.
        EXPECT_DOUBLE_EQ(f.tlm.chart()->bottomAxis()->increment(), 1.0 / 1440) << c.what;
        EXPECT_EQ(f.tlm.chart()->bottomAxis()->labelsSize(), 26) << c.what;
        const auto &labels = f.tlm.chart()->bottomAxis()->labels();
        ASSERT_GE(labels.size(), 3u) << c.what;
        bool sawMidnight = false;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const double v = labels[i].value;
            QString expected = fmt("hh:nn", v);
            // Midnight is recognised by its text, which spares a comparison of day fractions.
            if (expected == QStringLiteral("00:00")) {
                expected += QLatin1Char(' ') + fmt("dd.mm.yy", v);
                sawMidnight = true;
            } else if (i == 0 && !c.midnight) {
                expected += QLatin1Char(' ') + fmt("dd.mm.yy", v); // the first label carries the date
            }
            EXPECT_EQ(labels[i].text, expected) << c.what << " " << i;
        }
        // Guards the table itself: without a midnight label the second window would pass without
        // testing its date.
        EXPECT_EQ(sawMidnight, c.midnight) << c.what;
    }
    // A five-minute window: seconds shown, one-second steps.
    f.tlm.SetHistoryLimits(at(2026, 3, 5, 10), at(2026, 3, 5, 10, 5));
    f.tlm.chart()->toImage();
    f.tlm.chart()->toImage();
    EXPECT_DOUBLE_EQ(f.tlm.chart()->bottomAxis()->increment(), 1.0 / 86400);
    const auto &labels = f.tlm.chart()->bottomAxis()->labels();
    ASSERT_GE(labels.size(), 2u);
    // The seconds mask follows the same rule: no midnight in view, so the first label has the date
    // and the next one the time alone.
    EXPECT_EQ(labels[0].text, fmt("hh:nn:ss dd.mm.yy", labels[0].value));
    EXPECT_EQ(labels[1].text, fmt("hh:nn:ss", labels[1].value));
    // Whole days only: dates alone and the smaller label room.
    f.tlm.SetHistoryLimits(at(2026, 3, 1), at(2026, 3, 8));
    f.tlm.chart()->toImage();
    f.tlm.chart()->toImage();
    const auto &days = f.tlm.chart()->bottomAxis()->labels();
    ASSERT_FALSE(days.empty());
    bool allMidnight = true;
    for (const auto &l : days)
        allMidnight = allMidnight && fmt("hh:nn", l.value) == QStringLiteral("00:00");
    // Which labels are drawn is up to the chart, so the dates-only format is checked just when all
    // of them fell on midnight.
    if (allMidnight) {
        EXPECT_EQ(days[0].text, fmt("dd.mm.yy", days[0].value));
        // Dates alone need 14, against the 26 kept for labels with a time above.
        EXPECT_EQ(f.tlm.chart()->bottomAxis()->labelsSize(), 14);
    }
}

// Sets up a frame with three points, several quantities and made-up curves, then saves pictures of
// the frame, its navigation panel and the live button. Apart from the button's animation, the
// pictures are checked for having been written, not for their content.
TEST(TlmWindow, ScreenshotsOfTheChartTheNavigationPanelAndTheLiveButton) {
    Clocked f;
    f.tlm.SetLiveMode(false, false);
    f.tlm.SetUserKind(TTlm_Frame::ukAnalit);
    f.tlm.ChangeUserKind(TTlm_Frame::ukAnalit);
    for (const auto &p : f.host.points)
        f.tlm.Items.push_back(tlmtest::itemOf(p));
    // Needs Items filled first, since the list is built from them; the check list entries used
    // below come from it.
    f.tlm.AssignList();
    f.tlm.ActP->trigger(); // Pa Pb Pc: down triangles
    f.tlm.ActS->trigger(); // and no S phases of point 1 ... S alone
    f.tlm.ActPhABC->trigger();
    f.tlm.ActCos->trigger();
    f.tlm.ActI->trigger(); // Ia Ib Ic: rectangles
    f.tlm.ActPhB->trigger();
    f.tlm.ActPhC->trigger();
    f.tlm.ActNavi->trigger();
    f.tlm.ActionList1Update();
    f.tlm.SetHistoryLimits(at(2026, 3, 5, 10), at(2026, 3, 5, 10, 30));
    TVSL *set = f.tlm.series();
    // Eleven values per series, three minutes apart, fill the half-hour window. The 5 * i term
    // lifts each curve above the one before and the phase shift keeps them from running in
    // parallel.
    for (int i = 0; i < set->Count(); ++i)
        for (int k = 0; k <= 30; k += 3)
            set->Seria(i)->series()->add(at(2026, 3, 5, 10, k), 10 + 5 * i + 3 * std::sin(k / 4.0 + i));
    // One series of each marker shape.
    set->Seria(0)->series()->setPointerStyle(platform::chart::PointerStyle::DownTriangle);
    set->Seria(1)->series()->setPointerStyle(platform::chart::PointerStyle::Triangle);
    f.tlm.checkList()->item(0)->setCheckState(Qt::Checked);
    f.tlm.checkList()->item(1)->setCheckState(Qt::Checked);
    // Called after both boxes are ticked, so the picture shows two highlighted series.
    f.tlm.HighlightSeries();
    f.tlm.show();
    QTest::qWait(30);
    EXPECT_FALSE(testing_support::grabToPng(&f.tlm, "Tlm_chart").empty());
    QWidget *navi = f.tlm.findChild<QWidget *>(QStringLiteral("PnlNaviHorz"));
    ASSERT_TRUE(navi->isVisible());
    EXPECT_FALSE(testing_support::grabToPng(navi, "Tlm_navigation").empty());
    auto *live = f.tlm.findChild<QToolButton *>(QStringLiteral("BtnLiveChart"));
    f.tlm.SetLiveMode(true, false);
    f.tlm.AnimateBtnLiveChart();
    const QImage one = live->icon().pixmap(24, 24).toImage();
    EXPECT_FALSE(testing_support::grabToPng(live, "Tlm_live_1").empty());
    // Five steps on top of the one above make the six that the counter must show at the end.
    for (int i = 0; i < 5; ++i)
        f.tlm.AnimateBtnLiveChart();
    const QImage six = live->icon().pixmap(24, 24).toImage();
    EXPECT_FALSE(testing_support::grabToPng(live, "Tlm_live_2").empty());
    EXPECT_NE(one, six); // the pulse moved
    EXPECT_EQ(f.tlm.animationCounter(), 6);
}

// Double-clicks the left time picker and types into the right one. A double click sets the time to
// midnight, or at midnight to the clock's time of day, while the date stays 5 March although the
// clock stands on 6 March. Typing must change nothing.
TEST(TlmWindow, PickersTakeNoTypingAndADoubleClickSwitchesMidnightAndNow) {
    Clocked f;
    f.tlm.SetLiveMode(false, false);
    f.tlm.ActNavi->trigger();
    // Brings the frame's controls in line with the action just triggered, before the pickers are
    // looked up and clicked.
    f.tlm.ActionList1Update();
    f.tlm.show();
    f.tlm.SetHistoryLimits(at(2026, 3, 5, 10), at(2026, 3, 5, 10, 30));
    auto *left = f.tlm.findChild<QTimeEdit *>(QStringLiteral("TimePickLeft"));
    auto *right = f.tlm.findChild<QTimeEdit *>(QStringLiteral("TimePickRight"));
    ASSERT_TRUE(left && right);
    // The click goes to the inner line edit, because that child covers the text and gets the mouse
    // events there, not the picker around it.
    QLineEdit *leftText = left->findChild<QLineEdit *>();
    ASSERT_NE(leftText, nullptr);
    QTest::mouseDClick(leftText, Qt::LeftButton);
    EXPECT_EQ(text(f.tlm.chart()->bottomAxis()->minimum()), "05.03.2026 00:00:00");
    EXPECT_EQ(text(f.tlm.chart()->bottomAxis()->maximum()), "05.03.2026 10:30:00");
    // At 00:00 it takes the time of day (12:00); past the right end, the right end follows.
    QTest::mouseDClick(leftText, Qt::LeftButton);
    // The clock stands at 12:00:07, but the picker takes hours and minutes, so the seconds are
    // zero.
    EXPECT_EQ(text(f.tlm.chart()->bottomAxis()->minimum()), "05.03.2026 12:00:00");
    // The new left end, 12:00, lies past the old right end of 10:30, so the right end moves by the
    // same 12 hours and the width of 10.5 hours is kept.
    EXPECT_EQ(text(f.tlm.chart()->bottomAxis()->maximum()), "05.03.2026 22:30:00");
    right->setFocus();
    QTest::keyClicks(right, QStringLiteral("0915"));
    // Had the digits been taken, the picker would show 09:15; it must keep the 22:30 of the
    // window.
    EXPECT_EQ(right->time(), QTime(22, 30));
}
