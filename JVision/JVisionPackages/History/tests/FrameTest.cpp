// The chart frame offscreen: structure and settings, navigation arithmetic, watch windows, the
// request cycle against the real archive, the value list, zones and borders drawn, the axis
// styles and the series operations of the trend.
#include "HistoryFixture.h"
#include "Historytrend.h"
#include "Platform/Format/Format.h"
#include "Screenshot.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>
#include <cmath>
#include <gtest/gtest.h>

using namespace histtest;
using platform::chart::SeriesData;

namespace {

// Times are counted in days, so a second and a minute are fractions of 1.
constexpr double kS = 1.0 / 86400;
constexpr double kMin = 1.0 / 1440;

double enc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return platform::format::encodeDateTime(y, mo, d, h, mi, s);
}

class Frame : public HostFixture {
  protected:
    // A trend in set-up mode (sample values, no thread) showing a frame.
    std::unique_ptr<TTovHistoryTrend> setUpTrend(const std::function<void(TTovHistoryTrend &)> &configure) {
        auto t = makeTrend();
        configure(*t);
        showInSetUpMode(*t);
        // Drawing once lays the chart out, so that plot rectangle and axis limits are current when
        // a test reads them.
        t->Frame()->Chart->backingImage();
        return t;
    }
    static QColor pixel(THistoryTrendFrame *f, int x, int y) {
        return f->Chart->toImage().pixelColor(x, y);
    }
};

int separators(THistoryTrendFrame *f) {
    int n = 0;
    // findChildren() also searches deeper levels; the comparison with the parent counts only the
    // separators placed directly on the panel bar.
    for (QWidget *w : f->tbPanels->findChildren<QWidget *>(QStringLiteral("PanelSeparator")))
        n += w->parent() == f->tbPanels ? 1 : 0;
    return n;
}

} // namespace

// Buttons appear only when there is something to choose: one panel gives none, two panels give two
// buttons with one separator between them. The active panel set before showing decides which
// button starts checked.
TEST_F(Frame, PanelButtonsAndSeparators) {
    auto one = setUpTrend([](TTovHistoryTrend &t) { addSeries(t, 0, "{A}", 1); });
    EXPECT_EQ(one->Frame()->FPanelButtons.Count(), 0);
    EXPECT_EQ(separators(one->Frame()), 0);
    auto two = setUpTrend([](TTovHistoryTrend &t) {
        addSeries(t, 0, "{A}", 1);
        addSeries(t, 1, "{A}", 2);
        t.FActivePanelIndex = 1;
    });
    THistoryTrendFrame *f = two->Frame();
    ASSERT_EQ(f->FPanelButtons.Count(), 2);
    EXPECT_EQ(separators(f), 1);
    EXPECT_FALSE(f->FPanelButtons.GetItem(0)->isChecked());
    EXPECT_TRUE(f->FPanelButtons.GetItem(1)->isChecked());
    // A click has to change the frame's active panel and the checked button together.
    QTest::mouseClick(f->FPanelButtons.GetItem(0), Qt::LeftButton);
    EXPECT_EQ(f->GetActivePanel(), 0);
    EXPECT_TRUE(f->FPanelButtons.GetItem(0)->isChecked());
}

TEST_F(Frame, WithoutSeriesAndInWatchMode) {
    // A panel exists here but has no series, so there is nothing to refresh, zoom or scroll, and
    // both axes are hidden as well.
    auto empty = setUpTrend([](TTovHistoryTrend &t) { t.AddPanel("P", ""); });
    THistoryTrendFrame *f = empty->Frame();
    for (QToolButton *b : {f->tbRefresh, f->tbShowPoints, f->tbZoomHorizIn, f->tbMoveUp, f->tbUndoZoom})
        EXPECT_FALSE(b->isEnabled());
    for (QAction *a : f->timeActions)
        EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(f->Chart->bottomAxis()->visible());
    EXPECT_FALSE(f->Chart->leftAxis()->visible());

    // In watch mode the window follows the current time, so the time buttons go away while
    // refreshing stays possible.
    auto watch = setUpTrend([](TTovHistoryTrend &t) {
        addSeries(t, 0, "{A}", 1);
        t.WatchMode = true;
    });
    f = watch->Frame();
    for (QAction *a : f->timeActions)
        EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(f->tbRefresh->isEnabled());
    f->tbWatchModeClick(); // off again: the time buttons come back
    for (QAction *a : f->timeActions)
        EXPECT_TRUE(a->isVisible());
}

TEST_F(Frame, SettingsApplied) {
    // The clock is a static hook of the frame. A fixed 11:00 UTC makes the title text predictable.
    THistoryTrendFrame::NowUTCProvider = [] { return enc(2026, 3, 10, 11, 0, 0); };
    auto t = setUpTrend([](TTovHistoryTrend &t) {
        // The two borders limit the sample values of the analog series to the range from 10 up to,
        // but not including, 20, which is checked further down.
        addSeries(t, 0, "{A}", 1).DownValueBorder = 10;
        t.FPanels[0].Series[0].UpValueBorder = 20;
        addSeries(t, 0, "{A}", 3, 2);
        addSeries(t, 0, "{A}", 4, 2);
        addSeries(t, 0, "{A}", 5, 2);
        t.FPanels[0].Title.Visible = true;
        t.FPanels[0].Title.TitleTextStyle = 1;
        t.FListPanelPosition = 1;
        t.ValueListAutoSize = false;
        t.ValueListHeight = 120;
    });
    THistoryTrendFrame *f = t->Frame();
    // The title shows the local time of applying the settings (Berlin: UTC+1 in March).
    ASSERT_EQ(f->ActivePanel()->Title.Lines.size(), 1);
    EXPECT_EQ(f->ActivePanel()->Title.Lines[0], QStringLiteral("10-03-26 12:00:00 (Вт)"));
    // The list at the left takes the height as its width.
    EXPECT_EQ(f->Splitter1->orientation(), Qt::Horizontal);
    // The first widget of a horizontal splitter is the left one.
    EXPECT_EQ(f->Splitter1->widget(0), f->pValuesPanel);
    EXPECT_EQ(f->Splitter1->sizes()[0], 120);
    // Sample values: 20 points over the whole axis, analog inside its borders, discrete in its band.
    const double lo = f->Chart->bottomAxis()->minimum(), hi = f->Chart->bottomAxis()->maximum();
    // Series 0 is the analog one, 1 to 3 are discrete.
    for (int i = 0; i < 4; ++i) {
        const SeriesData &d = f->Chart->series(i)->data();
        ASSERT_EQ(d.count(), 20) << i;
        EXPECT_DOUBLE_EQ(d.x(0), lo);
        EXPECT_NEAR(d.x(19), hi, 1e-9);
        for (int k = 0; k < 20; ++k) {
            if (i == 0) {
                EXPECT_GE(d.y(k), 10);
                EXPECT_LT(d.y(k), 20);
            } else {
                // Bands are 1.5 apart and one unit high: series 1 moves between 3 and 4, series 2
                // between 1.5 and 2.5, series 3 between 0 and 1.
                const int band = 3 - i; // the last discrete series has band 0
                EXPECT_TRUE(d.y(k) == band * 1.5 || d.y(k) == band * 1.5 + 1) << d.y(k);
            }
        }
    }
    // Three discrete series: the right axis from -1/6 to 4 + 1/6.
    EXPECT_NEAR(f->Chart->rightAxis()->minimum(), -1.0 / 6, 1e-12);
    // The top band ends at 2 * 1.5 + 1 = 4. The space beyond each end is half a unit divided by
    // the number of discrete series, here 0.5 / 3.
    EXPECT_NEAR(f->Chart->rightAxis()->maximum(), 4 + 1.0 / 6, 1e-12);
}

TEST_F(Frame, NavigationArithmetic) {
    // The fixed clock stands ten minutes after the end of the usual test window, 12:00 to 13:00,
    // so that forward moves run into it.
    const double now = enc(2026, 3, 10, 13, 10, 0);
    THistoryTrendFrame::NowUTCProvider = [now] { return now; };
    auto t = setUpTrend([](TTovHistoryTrend &t) { addSeries(t, 0, "{A}", 1); });
    THistoryTrendFrame *f = t->Frame();
    auto window = [&](double lo, double hi) { f->Chart->bottomAxis()->setMinMax(lo, hi); };
    const double lo = enc(2026, 3, 10, 12), hi = enc(2026, 3, 10, 13);
    // A function and not a value, since the plot rectangle can change when a case's window is
    // drawn.
    auto left = [&] { return f->Chart->plotRect().left(); };
    struct Case {
        const char *what;
        double lo, hi;
        std::function<void()> act;
        double wantLo, wantHi;
    } cases[] = {
        {"zoom in at the left edge keeps the minimum, 64 %", lo, hi,
         [&] {
             // The time under the cursor keeps its place while zooming. With the cursor at the
             // left edge the minimum stays and the hour shrinks to 38.4 minutes.
             f->SetCursorX(left());
             f->ZoomInHorizAExecute();
         },
         lo, lo + 0.64 * (hi - lo)},
        {"zoom in under 1 second does nothing", lo, lo + 0.5 * kS,
         [&] {
             // Half a second is already below the limit, so the window has to stay exactly as it
             // was.
             f->SetCursorX(left());
             f->ZoomInHorizAExecute();
         },
         lo, lo + 0.5 * kS},
        {"zoom out at the left edge to 156.25 %", lo, hi,
         [&] {
             // The inverse of zooming in: 1 / 0.64 = 1.5625, so 60 minutes become 93.75. The new
             // end, 13:33:45, lies after the current time; unlike the scrolling cases, zooming out
             // is not stopped there.
             f->SetCursorX(left());
             f->ZoomOutHorizAExecute();
         },
         lo, lo + 1.5625 * (hi - lo)},
        {"an hour forward 10 minutes before now scrolls 10 minutes", lo, now - 10 * kMin,
         [&] { f->HourForwardAExecute(); }, lo + 10 * kMin, now},
        {"an hour back", lo, hi, [&] { f->HourBackAExecute(); }, lo - 60 * kMin, hi - 60 * kMin},
        {"a page right stops at now", lo, hi, [&] { f->MovePageRightAExecute(); }, lo + 10 * kMin, now},
        {"10 % left", lo, hi, [&] { f->MoveLeftAExecute(); }, lo - 6 * kMin, hi - 6 * kMin},
    };
    for (const Case &c : cases) {
        // Names the case in a failure message, as the same checks serve the whole table.
        SCOPED_TRACE(c.what);
        window(c.lo, c.hi);
        // Drawn before acting, so that the cursor's pixel is converted to time with this case's
        // window and not with the previous one.
        f->Chart->backingImage();
        c.act();
        // The tolerance of 1e-9 days is just under 0.1 milliseconds.
        EXPECT_NEAR(f->Chart->bottomAxis()->minimum(), c.wantLo, 1e-9);
        EXPECT_NEAR(f->Chart->bottomAxis()->maximum(), c.wantHi, 1e-9);
    }
    // Time moves are ignored in watch mode.
    window(lo, hi);
    // The flag is set directly, so nothing but the moves' own check of it is tested; the window
    // itself was not changed by entering the mode.
    f->FWatchMode = true;
    f->HourBackAExecute();
    f->MoveLeftAExecute();
    EXPECT_NEAR(f->Chart->bottomAxis()->minimum(), lo, 1e-12);
    f->FWatchMode = false;
}

TEST_F(Frame, WatchWindowsAndLocalLabels) {
    // 14:37 local in Berlin on 10 March is 13:37 UTC.
    const double r = enc(2026, 3, 10, 13, 37);
    double lo = 0, hi = 0;
    // With the flag on, the window is aligned to local clock units: an hour wide window covers the
    // running local hour, so its end may lie after the current time.
    THistoryTrendFrame::WatchWindow(r, 1.0 / 24, true, lo, hi);
    EXPECT_NEAR(lo, enc(2026, 3, 10, 13, 0), 1e-9); // 14:00 local
    EXPECT_NEAR(hi, enc(2026, 3, 10, 14, 0), 1e-9); // 15:00 local
    // A window of two days ends at the coming local midnight, 23:00 UTC in March, and begins two
    // days before that.
    THistoryTrendFrame::WatchWindow(r, 2.0, true, lo, hi);
    EXPECT_NEAR(hi, enc(2026, 3, 10, 23, 0), 1e-9); // local midnight of tomorrow
    EXPECT_NEAR(lo, enc(2026, 3, 8, 23, 0), 1e-9);
    // With the flag off nothing is rounded and the window ends at the current time.
    THistoryTrendFrame::WatchWindow(r, 1.0 / 24, false, lo, hi);
    EXPECT_NEAR(hi, r, 1e-12);

    // The autumn change: 00:00 and 01:00 UTC are both 02:00 local.
    auto t = setUpTrend([](TTovHistoryTrend &t) { addSeries(t, 0, "{A}", 1); });
    THistoryTrendFrame *f = t->Frame();
    // A fixed mask keeps the width of the window from choosing the label format.
    f->FFixDateTimeMask = true;
    f->FDateTimeMask = QStringLiteral("hh:nn");
    QStringList labels;
    // Each label is converted from its own UTC instant: 00:00 and 00:30 still have summer time,
    // two hours ahead, while 01:00 to 02:00 have winter time, one hour ahead. That is why 02:00
    // and 02:30 appear twice.
    for (double m : {0.0, 30.0, 60.0, 90.0, 120.0})
        labels << f->ChartGetAxisLabel(f->Chart->bottomAxis(), enc(2026, 10, 25) + m * kMin, {});
    EXPECT_EQ(labels, QStringList({"02:00", "02:30", "02:00", "02:30", "03:00"}));
    f->FFixDateTimeMask = false;
    // The argument is the width of the window in days. The narrower it is, the finer the unit:
    // three days show day, month and hour, three minutes show minutes and seconds, two seconds
    // show milliseconds too.
    EXPECT_EQ(THistoryTrendFrame::CalculateDateTimeFormat(3), QStringLiteral("dd mmm hh ч"));
    EXPECT_EQ(THistoryTrendFrame::CalculateDateTimeFormat(2 * kS), QStringLiteral("ss::zz"));
    EXPECT_EQ(THistoryTrendFrame::CalculateDateTimeFormat(3 * kMin), QStringLiteral("nn:ss"));
    // Under five minutes the labels step by whole seconds, never by parts of one.
    f->resize(1600, 500);
    // Six seconds over a chart 1600 pixels wide leave room for labels closer than a second, so the
    // limit is really put to use.
    f->Chart->bottomAxis()->setMinMax(enc(2026, 10, 25, 10), enc(2026, 10, 25, 10) + 6 * kS);
    f->Chart->backingImage();
    f->Chart->backingImage();
    EXPECT_NEAR(f->Chart->bottomAxis()->increment(), kS, 1e-12);
    EXPECT_GE(f->Chart->bottomAxis()->currentIncrement(), kS * (1 - 1e-9));
    EXPECT_EQ(THistoryTrendFrame::MeasureHintText(1 + (2 * 3600 + 3 * 60 + 4) * kS),
              QStringLiteral("Ширина интервала: 1 д. 02:03:04"));
    // 400 days split into a year of 365, a month of 31 and 4 days.
    EXPECT_EQ(THistoryTrendFrame::MeasureHintText(400), QStringLiteral("Ширина интервала: 1 г. 1 мес. 4 д. 00:00:00"));
}

TEST_F(Frame, NullValuesAndHoldPoints) {
    // Builds a series from seconds and labels. A label marks an error: such a point is null and
    // has y = 0, while a good point has its position counted from 1 as y, so the tests can tell
    // which value was copied.
    auto series = [](std::vector<std::pair<double, QString>> pts) {
        SeriesData d;
        double y = 1;
        for (auto &[x, label] : pts) {
            const int i = d.add(x * kS, label.isEmpty() ? y : 0, label);
            if (!label.isEmpty())
                d.setNull(i, true);
            y += 1;
        }
        return d;
    };
    {
        SeriesData d = series({{0, "43"}, {1, ""}, {2, "95"}, {3, ""}});
        // The y values 0, 2, 0, 4 become 2, 2, 2, 4.
        THistoryTrendFrame::CorrectNullValues(d);
        EXPECT_EQ(d.y(0), 2); // leading errors take the first good value
        EXPECT_EQ(d.y(2), 2); // inner errors the previous good value
        // Without a single good point there is nothing to copy, so the zeros stay.
        SeriesData only = series({{0, "43"}, {1, "44"}});
        THistoryTrendFrame::CorrectNullValues(only);
        EXPECT_EQ(only.y(0), 0);
        EXPECT_EQ(only.y(1), 0);
    }
    {
        SeriesData d = series({{0, ""}, {1, "43"}, {2, "44"}, {3, ""}, {4, "255"}, {5, ""}, {5.01, "7"}});
        THistoryTrendFrame::SetFalsePoints(d);
        // One hold point 10 ms before the first of two errors; none after a break or 10 ms apart.
        ASSERT_EQ(d.count(), 8);
        // The added point has index 1, at 0.990 s, and repeats the value of the good point before
        // it. The line thus stays level up to the error, which has moved to index 2.
        EXPECT_NEAR(d.x(1), 1 * kS - 0.010 * kS, 1e-15);
        EXPECT_EQ(d.y(1), d.y(0));
        EXPECT_TRUE(d.label(1).isEmpty());
        EXPECT_EQ(d.label(2), QStringLiteral("43"));
    }
}

TEST_F(Frame, ValueListTextsAndHint) {
    THistoryTrendFrame::NowUTCProvider = [] { return enc(2026, 3, 10, 13); };
    auto t = setUpTrend([](TTovHistoryTrend &t) {
        SeriesPoints &a = addSeries(t, 0, "{A}", 1);
        a.MeasureUnits = QStringLiteral("°C");
        // The save period limits how long a last sample counts as current. Series 0 has 60 s and
        // series 3 an hour; 1 and 2 are given none here.
        a.DBSavePeriod = 60;
        a.BindToPassport = true;
        a.Passport = passport(1, 1, 10);
        addSeries(t, 0, "{A}", 2);
        addSeries(t, 0, "{A}", 3, 2);
        addSeries(t, 0, "{A}", 4);
        t.FPanels[0].Series[3].DBSavePeriod = 3600;
    });
    THistoryTrendFrame *f = t->Frame();
    const double base = enc(2026, 3, 10, 12);
    // Replaces the generated sample values of one chart series; times are seconds after 12:00 UTC
    // and a label makes the point an error.
    auto set = [&](int i, std::vector<std::tuple<double, double, QString>> pts) {
        SeriesData d;
        for (auto &[x, y, label] : pts) {
            const int k = d.add(base + x * kS, y, label);
            if (!label.isEmpty())
                d.setNull(k, true);
        }
        f->Chart->series(i)->assign(d);
    };
    set(0, {{0, 12.5, ""}, {60, 13.25, ""}});
    set(1, {{0, 0, "555"}, {10, 3, ""}});
    set(2, {{0, 1, ""}, {60, 0, ""}});
    set(3, {{10, 0, "255"}, {20, 1, ""}});
    // Puts the cursor at a time and returns the value column of the four rows.
    // RedrawCursorValues() also stores each series' point index, which ValueHintText() uses
    // afterwards, so the order of calls matters.
    auto texts = [&](double at) {
        f->FCursorTime = base + at * kS;
        f->RedrawCursorValues();
        QStringList v;
        for (int i = 0; i < 4; ++i)
            v << f->lvValues->topLevelItem(i)->text(4);
        return v;
    };
    // Series 1 stands on code 555, of which the list shows only the low byte: 555 - 2 * 256 = 43.
    // Series 3 has its first point at 10 s, still ahead of the cursor, but as that is a break the
    // row already says so.
    EXPECT_EQ(texts(5), QStringList({"12.50 °C", "Ошибка 43", "Вкл.", "Разрыв в базе"}));
    EXPECT_EQ(f->lvValues->topLevelItem(0)->text(5), QStringLiteral("13:00:00")); // local time
    EXPECT_EQ(texts(-5)[3], QStringLiteral("Разрыв в базе")); // before a first point that is a break
    EXPECT_EQ(texts(15)[3], QStringLiteral("Разрыв в базе"));
    // 90 s after the last sample; series 1 (no period) only holds twice its last step.
    EXPECT_EQ(texts(150), QStringList({"13.25 °C", "Нет данных", "Откл.", "1.00 "}));
    // The limit is twice the save period or, without one, twice the last step. At 150 s series 1,
    // with a step of 10 s, had ended at 30 s, whereas series 2, with a step of 60 s, was held
    // until 180 s.
    EXPECT_EQ(texts(190)[0], QStringLiteral("Нет данных"));                           // 130 s: beyond 2 x 60 s

    // The detailed hint of code 43 on a series' first point asks for the full code (fault fixed:
    // index 0 is remembered too).
    TPassp asked{};
    // The host's answer is replaced to keep the passport it was asked about, so the test sees how
    // the code was taken apart.
    host.handle<void(const TPassp *, QString &)>("GetPasspErrorString", [&](const TPassp *p, QString &text) {
        asked = *p;
        text = QStringLiteral("Недостоверно");
    });
    // Moves the cursor back onto the first points, which gives series 1 the index 0 that the hint
    // has to accept as a real point.
    texts(5);
    EXPECT_EQ(f->ActivePanel()->Series[1].CursorPointIndex, 0);
    const QString hint = f->ValueHintText(1);
    // The stored code carries both parts: 555 / 256 = 2 is the quality, the remainder 43 the
    // state.
    EXPECT_EQ(asked.State, 43);
    EXPECT_EQ(asked.Quality, 2);
    EXPECT_TRUE(hint.contains(QStringLiteral("Ошибка: Недостоверно"))) << hint.toStdString();
    const QString bound = f->ValueHintText(0);
    EXPECT_TRUE(bound.startsWith(QStringLiteral("Параметр привязан к паспорту:\r\nСтанция: Станция 1")))
        << bound.toStdString();
    EXPECT_TRUE(bound.contains(QStringLiteral("Период обязательной записи: 60 сек")));
    // The same when the code comes from the point after the cursor's: its detail byte is asked for.
    set(1, {{0, 7, ""}, {10, 0, "555"}});
    // Cleared, so that the second check cannot succeed with what the first one left.
    asked = {};
    // At 5 s the point before the cursor is a good 7, yet the error at 10 s decides the text.
    EXPECT_EQ(texts(5)[1], QStringLiteral("Ошибка 43"));
    EXPECT_TRUE(f->ValueHintText(1).contains(QStringLiteral("Ошибка: Недостоверно")));
    EXPECT_EQ(asked.State, 43);
    EXPECT_EQ(asked.Quality, 2);
    f->ActivePanel()->Series[1].UseSecondDB = true;
    f->ActivePanel()->Series[1].DB2ParamID = 9;
    EXPECT_TRUE(f->ValueHintText(1).contains(QStringLiteral("\r\n\r\nВторой параметр:\r\n\r\n")));
    // Five seconds before a first point that is a plain value there is nothing to show, and the
    // index is -1, distinct from the valid 0.
    EXPECT_EQ(texts(-5)[1], QStringLiteral("Нет данных"));
    EXPECT_EQ(f->ActivePanel()->Series[1].CursorPointIndex, -1);

    // 44 has no text of its own and stands for the codes without one.
    const std::pair<int, const char *> errors[] = {
        {0, "Нет ошибок"}, {43, "Недостоверное значение тега"}, {95, "Значение аргумента функции вне допустимых границ"},
        {255, "Разрыв в базе"}, {44, "Незарегистрированная ошибка"}};
    for (auto [code, text] : errors)
        EXPECT_EQ(THistoryTrendFrame::BuiltInErrorText(code), QString::fromUtf8(text)) << code;

    // The mouse over a row shows that row's detailed hint at the mouse; off the rows it goes away.
    QWidget *vp = f->lvValues->viewport();
    // Sends the move straight to the viewport, without a real pointer, and with the global
    // position.
    auto moveTo = [&](QPoint pos) {
        QMouseEvent ev(QEvent::MouseMove, QPointF(pos), QPointF(vp->mapToGlobal(pos)), Qt::NoButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(vp, &ev);
    };
    f->ActivePanel()->Series[1].UseSecondDB = false;
    // Taken while the row exists. After clear() the same point lies over no row, which is the case
    // the last check needs.
    const QPoint overRow0 = f->lvValues->visualItemRect(f->lvValues->topLevelItem(0)).center();
    moveTo(overRow0);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), f->ValueHintText(0));
    moveTo(f->lvValues->visualItemRect(f->lvValues->topLevelItem(1)).center());
    EXPECT_EQ(QToolTip::text(), f->ValueHintText(1));
    f->lvValues->clear();
    moveTo(overRow0);
    // A tool tip does not vanish at once, so its end is waited for.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 10000));
}

TEST_F(Frame, ZonesAndCrashBordersByPixel) {
    auto t = setUpTrend([](TTovHistoryTrend &t) {
        addSeries(t, 0, "{A}", 1);
        TSeriesPanel &p = t.FPanels[0];
        p.UseTimeZones = true;
        TTimeZone *z = p.TimeZones->Add();
        // The bounds are fractions of a day, with the left one (22:00) later than the right one
        // (06:00). The checks below expect the time between them, 06:00 to 22:00, to be filled,
        // not the night.
        z->LeftBound.Value = 22.0 / 24;
        z->RightBound.Value = 6.0 / 24;
        z->ZoneColor = 0x00FF00; // green
        z->BrushStyle = 0;
        p.UseValueZones = true;
        TValueZone *v = p.ValueZones->Add();
        v->IsLine = true;
        v->LineWidth = 3;
        v->TopBound.Value = 50;
        v->ZoneColor = 0xFF0000; // blue
        // A fixed axis from 0 to 100 puts the line at 50 in a known place.
        p.LeftAxisCommon.Automatic = false;
        p.LeftAxisCommon.Minimum = 0;
        p.LeftAxisCommon.Maximum = 100;
        t.FTrendBegin = enc(2026, 3, 10, 0);
        t.FTrendEnd = enc(2026, 3, 11, 0);
    });
    THistoryTrendFrame *f = t->Frame();
    // The generated curves are removed, since they could run over the pixels that are compared.
    for (int i = 0; i < f->Chart->seriesCount(); ++i)
        f->Chart->series(i)->clear();
    f->Chart->scheduleRepaint();
    const QImage img = f->Chart->toImage();
    const QRect pr = f->Chart->plotRect();
    auto xAt = [&](double h) { return f->Chart->bottomAxis()->calcXPosValue(enc(2026, 3, 10) + h / 24); };
    // A quarter down from the top is about value 75, well away from the line at 50.
    const int yMid = pr.top() + pr.height() / 4;
    EXPECT_EQ(img.pixelColor(xAt(12), yMid), QColor(0, 255, 0)); // 06:00-22:00 is filled
    EXPECT_NE(img.pixelColor(xAt(3), yMid), QColor(0, 255, 0));
    EXPECT_NE(img.pixelColor(xAt(23), yMid), QColor(0, 255, 0));
    const int y50 = static_cast<int>(std::lround(f->Chart->leftAxis()->calcPosValue(50)));
    // 03:00 lies outside the filled zone, so only the background surrounds the line there.
    const int x = xAt(3);
    EXPECT_EQ(img.pixelColor(x, y50), QColor(0, 0, 255));
    // A line three pixels wide covers its middle row and one row on either side; two rows away it
    // must have ended.
    EXPECT_EQ(img.pixelColor(x, y50 - 1), QColor(0, 0, 255));
    EXPECT_EQ(img.pixelColor(x, y50 + 1), QColor(0, 0, 255));
    EXPECT_NE(img.pixelColor(x, y50 - 2), QColor(0, 0, 255));
    EXPECT_NE(img.pixelColor(x, y50 + 2), QColor(0, 0, 255));
    testing_support::grabToPng(t.get(), "History_zones");

    // Crash borders of the passport (warning 20..80, alarm 10..90) in the host's alarm colours.
    auto c = setUpTrend([](TTovHistoryTrend &t) {
        addSeries(t, 0, "{A}", 1);
        TSeriesPanel &p = t.FPanels[0];
        p.UseCrashZones = true;
        p.CrashZonePassport = passport(1, 1, 10);
        p.LeftAxisCommon.Automatic = false;
    });
    f = c->Frame();
    for (int i = 0; i < f->Chart->seriesCount(); ++i)
        f->Chart->series(i)->clear();
    EXPECT_EQ(f->ActivePanel()->CrashBorders[2], 80);
    const QImage ci = f->Chart->toImage();
    const QRect cr = f->Chart->plotRect();
    // Searches the whole row for the colour, so a grid line crossing single pixels does not
    // matter.
    auto rowHas = [&](double value, QColor colour) {
        const int y = static_cast<int>(std::lround(f->Chart->leftAxis()->calcPosValue(value)));
        for (int xx = cr.left() + 1; xx < cr.right(); ++xx)
            if (ci.pixelColor(xx, y) == colour)
                return true;
        return false;
    };
    const QColor yellow(0xFF, 0xFF, 0x00), orange(0xFF, 0x80, 0x00), magenta(0xFF, 0x00, 0xFF), red(0xFF, 0, 0);
    // One sample from each range: 85 is between the upper warning and alarm borders, 95 above the
    // alarm, 15 between the lower ones and 5 below both. At 50, inside the warning borders, none
    // of the four colours may appear.
    EXPECT_TRUE(rowHas(85, orange));
    EXPECT_FALSE(rowHas(85, red));
    EXPECT_TRUE(rowHas(95, red));
    EXPECT_TRUE(rowHas(15, yellow));
    EXPECT_FALSE(rowHas(15, magenta));
    EXPECT_TRUE(rowHas(5, magenta));
    for (const QColor &k : {yellow, orange, magenta, red})
        EXPECT_FALSE(rowHas(50, k));
    testing_support::grabToPng(c.get(), "History_crash_borders");
}

TEST_F(Frame, AxisStyles) {
    auto t = setUpTrend([](TTovHistoryTrend &t) {
        for (int i = 0; i < 3; ++i)
            addSeries(t, 0, "{A}", i + 1, 1, kSeriesPalette[9 + i]);
        t.FPanels[0].LeftAxisesStyle = 0;
        t.FPanels[0].LeftAxisCommon.Automatic = false;
        t.FPanels[0].LeftAxisCommon.Maximum = 100;
        t.ChangeAxisStyleBoxVisible = true;
    });
    THistoryTrendFrame *f = t->Frame();
    ASSERT_EQ(f->Chart->customAxisCount(), 3);
    // In style 0 the axes stand side by side: the first at the edge of the plot, the next ones
    // further left, so at negative positions.
    std::vector<double> positions;
    for (int i = 0; i < 3; ++i)
        positions.push_back(f->FSeriesAxes[static_cast<size_t>(i)]->positionPercent());
    EXPECT_EQ(positions[0], 0);
    EXPECT_LT(positions[1], 0);
    EXPECT_LT(positions[2], positions[1]);
    // Recomputes the left margin from the axes shown. It is called again after hiding one: the
    // margin must shrink, yet stay above the basic FMarginLeft, as two axes remain.
    f->SetCustomAxisWidth();
    const double threeMargin = f->Chart->marginLeft();
    testing_support::grabToPng(t.get(), "History_axes_side_by_side");
    f->lvValuesDblClick(2); // hide one
    f->SetCustomAxisWidth();
    EXPECT_LT(f->Chart->marginLeft(), threeMargin);
    EXPECT_GT(f->Chart->marginLeft(), f->FMarginLeft);
    // The second double click shows the series again, so the band style below has three axes to
    // divide.
    f->lvValuesDblClick(2);

    f->SetLeftAxisStyle(1);
    std::vector<std::pair<double, double>> bands;
    for (int i = 0; i < 3; ++i)
        bands.push_back({f->FSeriesAxes[static_cast<size_t>(i)]->startPosition(),
                         f->FSeriesAxes[static_cast<size_t>(i)]->endPosition()});
    // Style 1 stacks the axes over the height in whole percents; the last band takes the remainder
    // and ends at 100.
    EXPECT_EQ(bands, (std::vector<std::pair<double, double>>{{0, 33}, {33, 66}, {66, 100}}));
    testing_support::grabToPng(t.get(), "History_axes_bands");

    f->SetLeftAxisStyle(3);
    f->Chart->leftAxis()->setMinMax(0, 100);
    // The factor goes on from -2 in whole steps, and each width is a part of the full range of
    // 100: 50, then 33.3, then 25. The steps do not multiply.
    for (int want : {-2, -3, -4}) {
        QTest::mouseClick(f->tbZoomVertOut, Qt::LeftButton);
        EXPECT_EQ(f->tbVertScale->value(), want);
        EXPECT_NEAR(f->Chart->leftAxis()->maximum() - f->Chart->leftAxis()->minimum(), 100.0 / -want, 1e-9);
    }
    f->SetLeftAxisStyle(0); // a change of style resets the factor
    EXPECT_EQ(f->FVertScale, 1.0);
    f->SetLeftAxisStyle(3);
    f->Chart->leftAxis()->setMinMax(10, 60);
    // The button switches to and fro: the first click gives an automatic axis, the second brings
    // back the range 10 to 60 it had before.
    QTest::mouseClick(f->tbUndoZoom, Qt::LeftButton);
    EXPECT_TRUE(f->Chart->leftAxis()->automatic());
    QTest::mouseClick(f->tbUndoZoom, Qt::LeftButton);
    EXPECT_FALSE(f->Chart->leftAxis()->automatic());
    EXPECT_EQ(f->Chart->leftAxis()->minimum(), 10);
    EXPECT_EQ(f->Chart->leftAxis()->maximum(), 60);
    testing_support::grabToPng(t.get(), "History_axes_common");

    // Floating scale: a discrete row shows the common scale, an analog row its own.
    auto g = setUpTrend([](TTovHistoryTrend &t) {
        addSeries(t, 0, "{A}", 1);
        addSeries(t, 0, "{A}", 3, 2);
        TSeriesPanel &p = t.FPanels[0];
        p.LeftAxisesStyle = 2;
        p.LeftAxisCommon.Automatic = false;
        p.LeftAxisCommon.Minimum = -10;
        // The common range differs from the own range of series 0, so the axis shows which of the
        // two was taken.
        p.LeftAxisCommon.Maximum = 10;
        p.CustomAxises[0].Automatic = false;
        p.CustomAxises[0].Minimum = 0;
        p.CustomAxises[0].Maximum = 500;
    });
    f = g->Frame();
    // Selecting a row is what changes the left axis in this style.
    f->lvValues->setCurrentItem(f->lvValues->topLevelItem(0));
    EXPECT_EQ(f->Chart->leftAxis()->maximum(), 500);
    f->lvValues->setCurrentItem(f->lvValues->topLevelItem(1));
    EXPECT_EQ(f->Chart->leftAxis()->minimum(), -10);
    EXPECT_EQ(f->Chart->leftAxis()->maximum(), 10);
}

namespace {

class Archived : public Frame {
  protected:
    // The samples are written before startArchive(), so the reader finds them complete.
    void SetUp() override {
        Frame::SetUp();
        std::vector<archivedb::Entry> p1, p2, p3;
        const int64_t noon = kDay + 12 * 3600 * kSec;
        // Every 10 seconds from 11:45 to 13:15 UTC, so the curve reaches past both ends of the
        // hour the trend shows.
        for (int i = -90; i <= 450; ++i)
            p1.push_back(analog(noon + i * 10 * kSec, static_cast<float>(50 + 30 * std::sin(i / 20.0))));
        for (int i = 0; i <= 360; ++i) {
            // A break comes at 12:05 and then at ten minute steps; two and a half minutes after
            // each one, at i % 60 = 45, follows an error of state 43.
            const bool gap = i % 60 == 30;
            p2.push_back(analog(noon + i * 10 * kSec, static_cast<float>(20 + (i % 40)), gap ? 255 : (i % 60 == 45 ? 43 : 0),
                                gap ? 0 : 2));
        }
        for (int i = 0; i <= 36; ++i)
            p3.push_back(discrete(noon + i * 100 * kSec, i % 3 == 0));
        writeSamples(archive(), 1, p1);
        writeSamples(archive(), 2, p2);
        writeSamples(archive(), 3, p3);
        startArchive();
    }
    // A trend in work mode over 12:00-13:00 UTC of the test day.
    std::unique_ptr<TTovHistoryTrend> workTrend(const std::function<void(TTovHistoryTrend &)> &configure) {
        auto t = makeTrend(720, 460);
        const QString a = QString::fromStdString(alias());
        addSeries(*t, 0, a, 1, 1, 0xFF0000);
        configure(*t);
        t->FTrendBegin = enc(2026, 3, 10, 12);
        t->FTrendEnd = enc(2026, 3, 10, 13);
        t->SetTrendViewMode(0);
        t->show();
        // The events of showing the window are handled before the trend goes over to work mode.
        QApplication::processEvents();
        t->SetWorkMode();
        return t;
    }
    // The thread's ready event alone is not enough: with a timer still running a request is either
    // about to start or not yet taken over into the chart.
    static bool idle(THistoryTrendFrame *f) {
        return f->FThread && f->FThread->FReadyEvent.IsSet() && !f->tNeedUpdate->isActive() &&
               !f->tRequestCompleted->isActive();
    }
};

} // namespace

TEST_F(Archived, RequestCycleReadsTheArchive) {
    auto t = workTrend([&](TTovHistoryTrend &t) {
        const QString a = QString::fromStdString(alias());
        SeriesPoints &s = addSeries(t, 0, a, 2, 1, 0x008000);
        s.Approximate = false; // stairs
        SeriesPoints &d = addSeries(t, 0, a, 3, 2, 0x800080);
        (void)d;
        t.PaintDiscretBackground = true;
        t.DiscretBackgroundColor = 0x808080;
        t.SeparateDiscretAxis = true;
    });
    THistoryTrendFrame *f = t->Frame();
    // Also waits for points, since an idle frame may simply not have made its first request yet.
    ASSERT_TRUE(waitFor([&] { return idle(f) && f->Chart->series(0)->count() > 0; }));
    const auto requests = reader->requestsOf("GetDBParamsLimitedDataUTC");
    ASSERT_FALSE(requests.empty());
    // BordersMargins 10 turns 12:00-13:00 into 11:50-13:10.
    EXPECT_NEAR(requests[0].begin, enc(2026, 3, 10, 11, 50), 1e-9);
    EXPECT_NEAR(requests[0].end, enc(2026, 3, 10, 13, 10), 1e-9);
    // Compared as an exact list, so the three series must share a single request.
    EXPECT_EQ(requests[0].ids, std::vector<int32_t>({3, 2, 1})); // entries from the last series to the first
    EXPECT_GT(f->Chart->series(1)->count(), 0);
    EXPECT_GT(f->Chart->series(2)->count(), 0);
    EXPECT_FALSE(f->LRequestInProgress->isVisible());
    // The names came from the archive once (the archive's own parameter descriptions).
    EXPECT_TRUE(t->FDBInfoRequested);
    f->RedrawCursorValues();
    testing_support::grabToPng(t.get(), "History_work_stairs_breaks_discrete");

    // Inverted stairs and points.
    f->ActivePanel()->Series[1].InvertStairs = true;
    // The changed series settings are handed to the chart series again, so that the drawing uses
    // them.
    f->AssignSerie(1, f->ActivePanel()->Series[1], 2);
    f->SwitchShowPoints(true);
    f->Chart->scheduleRepaint();
    testing_support::grabToPng(t.get(), "History_work_inverted_stairs_points");
}

TEST_F(Archived, WatchModeFollowsNowAndStoppingKeepsThePoints) {
    // The clock stands five minutes after the last sample at 13:15 UTC, and inside no data at all.
    THistoryTrendFrame::NowUTCProvider = [] { return enc(2026, 3, 10, 13, 20); }; // after the last sample
    auto t = workTrend([](TTovHistoryTrend &t) {
        t.WatchMode = true;
        // Without a fixed interval the window ends at the current time and not at a full hour.
        t.FixInterval = false;
    });
    THistoryTrendFrame *f = t->Frame();
    ASSERT_TRUE(waitFor([&] { return idle(f) && f->Chart->series(0)->count() > 0; }));
    EXPECT_NEAR(f->Chart->bottomAxis()->maximum(), enc(2026, 3, 10, 13, 20), 2.0 / 86400);
    for (QAction *a : f->timeActions)
        EXPECT_FALSE(a->isVisible());
    // The cursor stays at the right edge (now) while the window moves: its time follows, and the
    // prolonged last sample, 5 minutes back, is the value shown.
    f->Chart->scheduleRepaint();
    f->Chart->backingImage();
    EXPECT_NEAR(f->FCursorTime, f->Chart->bottomAxis()->maximum(), 5.0 / 86400);
    // Asks for the last sample to be carried on up to the present, which gives the cursor a value
    // there.
    f->ActivePanel()->Series[0].ForePaint = true;
    f->RedrawCursorValues();
    // The time column shows when the sample was taken, 13:15 UTC, and not the cursor's time.
    EXPECT_EQ(f->lvValues->topLevelItem(0)->text(5), QStringLiteral("14:15:00"));
    testing_support::grabToPng(t.get(), "History_watch_mode");
    // Watch mode ignores time moves, so it has to end before the window can be scrolled.
    f->SwitchWatchMode(false);

    // A slow archive: the interim copy shows what came, a stop keeps it.
    const int before = f->Chart->series(0)->count();
    ASSERT_GT(before, 0);
    // The delay keeps the request running long enough to be stopped in the middle.
    reader->setDelayMs(1500);
    f->ScrollWindow(-0.5 / 24);
    f->RequestNewData();
    // The active timer shows that the request is under way; a stop before that would have nothing
    // to interrupt.
    ASSERT_TRUE(waitFor([&] { return f->tRequestCompleted->isActive(); }));
    f->btnStopRequestClick();
    // Stopping does not cut off a read the archive has already begun, so the end gets a generous
    // wait.
    ASSERT_TRUE(waitFor([&] { return !f->tRequestCompleted->isActive(); }, 30000));
    EXPECT_GE(f->Chart->series(0)->count(), 1); // the points inside the margins stayed
    // Taken back so that reads during the teardown are not slowed down.
    reader->setDelayMs(0);
}

TEST_F(Archived, SeriesAndPassports) {
    auto t = makeTrend();
    t->FWorkMode = false;
    t->SetTrendViewMode(0);
    t->SetAdjustMode();
    // No panels: the panel "Группа" is made.
    const TPassp ps[3] = {passport(1, 1, 10), passport(1, 1, 11), passport(1, 1, 12, 2)};
    // A null pointer, a negative count and a count of 65537 are refused without leaving a panel
    // behind, as the single panel counted below shows.
    EXPECT_FALSE(t->New_Passport(nullptr, 1, false));
    EXPECT_FALSE(t->New_Passport(ps, -1, false));
    EXPECT_FALSE(t->New_Passport(ps, 65537, false));
    ASSERT_TRUE(t->New_Passport(ps, 3, false));
    ASSERT_EQ(t->PanelsCount(), 1);
    EXPECT_EQ(t->FPanels[0].PanelName, QStringLiteral("Группа"));
    ASSERT_EQ(t->SeriesCount(0), 3);
    EXPECT_EQ(t->FPanels[0].CustomAxises.size(), 3u);
    const SeriesPoints &s0 = t->FPanels[0].Series[0];
    EXPECT_EQ(s0.Name, QStringLiteral("T1"));
    EXPECT_EQ(s0.FullName, QStringLiteral("Температура 1"));
    // Database and parameter are looked up from the passport: number 10 leads to parameter 1 and
    // number 12 to parameter 3.
    EXPECT_EQ(s0.DBAlias, QString::fromStdString(alias()));
    EXPECT_EQ(s0.DBParamID, 1);
    EXPECT_TRUE(s0.BindToPassport);
    // New series take the first palette colours in order. The red part is in the lowest byte, so
    // 0x000080 is a dark red.
    EXPECT_EQ(s0.SeriesColor, TColor(0x000000));
    EXPECT_EQ(t->FPanels[0].Series[1].SeriesColor, TColor(0x000080));
    EXPECT_EQ(t->FPanels[0].Series[2].DBParamID, 3);

    // Removing series 0 of three: the former series 1 moves to 0 with its own axis.
    t->FPanels[0].CustomAxises[1].Maximum = 777;
    ASSERT_TRUE(t->Remove_Passport(0));
    ASSERT_EQ(t->SeriesCount(0), 2);
    EXPECT_EQ(t->FPanels[0].Series[0].Name, QStringLiteral("T2"));
    // The axis set to 777 belonged to series 1 and has moved with it, so series and axes keep
    // matching indexes.
    EXPECT_EQ(t->FPanels[0].CustomAxises[0].Maximum, 777);
    // Two series are left, with indexes 0 and 1, so 2 is out of range.
    EXPECT_FALSE(t->Remove_Passport(2));

    // Moving the bound passports by 3.
    SeriesPoints &a = t->FPanels[0].Series[0];
    // The second passport takes part in the move too, and number 20 makes its shift easy to tell.
    a.UseSecondDB = true;
    a.Passport2 = passport(1, 1, 20);
    // The target is meant for the first series, which has number 11 after the removal. The
    // difference, 14 - 11 = 3, is added to the others: 20 becomes 23 and 12 becomes 15.
    const TPasspHead to{1, 1, 0, 14};
    ASSERT_TRUE(t->SetPassp(&to, 1));
    EXPECT_EQ(t->FPanels[0].Series[0].Passport.Head.PasspID, 14);
    EXPECT_EQ(t->FPanels[0].Series[0].Passport2.Head.PasspID, 23);
    EXPECT_EQ(t->FPanels[0].Series[1].Passport.Head.PasspID, 15);
    EXPECT_EQ(*t->GetPassp(), (TPasspHead{1, 1, 0, 14}));

    // The discrete axis for two discrete series: -0.25 .. 2.75.
    t->FPanels[0].Series[0].Passport.ValueType = 2;
    // The type was changed in the passport of series 0, so both series now count as discrete.
    // Their bands reach from 0 to 2.5, and half a unit divided by two series adds 0.25 at each
    // end.
    t->SetDiscretAxis(0);
    EXPECT_DOUBLE_EQ(t->Frame()->Chart->rightAxis()->minimum(), -0.25);
    EXPECT_DOUBLE_EQ(t->Frame()->Chart->rightAxis()->maximum(), 2.75);

    // The group objects are the series of the first panel only.
    t->AddPanel(QStringLiteral("Вторая"), QString());
    // A series in the second panel, which must not show up among the group objects counted below.
    addSeries(*t, 1, "{A}", 1);
    t->Frame()->ApplySettings(t.get());
    QList<QObject *> objects;
    QStringList names;
    ASSERT_TRUE(t->GetGroupObjects(objects, names));
    EXPECT_EQ(objects.size(), 2);
    EXPECT_EQ(names.size(), 2);
    auto *prop = qobject_cast<SeriesProperty *>(objects[0]);
    ASSERT_NE(prop, nullptr);
    // Set by name through Qt's property system; the check of LineWidth proves that the object
    // writes to the trend's series and not to a copy.
    prop->setProperty("FLineWidth", 6);
    EXPECT_EQ(t->FPanels[0].Series[0].LineWidth, 6);

    // With panels but none active nothing is added.
    t->Frame()->FActivePanel = -1;
    // New series go to the active panel, so without one the call fails even though two panels
    // exist.
    EXPECT_FALSE(t->New_Passport(ps, 1, false));
    EXPECT_EQ(t->SeriesCount(0), 2);
}

TEST_F(Frame, ChartSeriesTakeNamesFilledInLater) {
    // Names that arrive with the archive's information after the chart series were made.
    auto t = setUpTrend([](TTovHistoryTrend &t) { addSeries(t, 0, "{A}", 1).Name.clear(); });
    THistoryTrendFrame *f = t->Frame();
    ASSERT_EQ(f->Chart->seriesCount(), 1);
    // The name is set in the frame's own panels, as if the archive had just delivered it; the
    // chart series still has the empty title it was made with.
    f->FPanels[0].Series[0].Name = QStringLiteral("T_WATER");
    // Refilling the list must carry the name over to the chart series that already exists, since
    // no new one is made.
    f->RefillSeriesList(true);
    EXPECT_EQ(f->Chart->series(0)->title(), QStringLiteral("T_WATER"));
}
