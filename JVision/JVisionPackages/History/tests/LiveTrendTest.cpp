// The live trend against a test mimic that replays passport states through its normal polling
// group: points, null labels, legends, pixel thinning, the moving window with its margins, the
// discrete bands, the value axis of the chart-recorder mode, the context menu and the ControlXML.
#include "HistoryFixture.h"
#include "Platform/Chart/Chart.h"
#include "Platform/Color.h"
#include "Screenshot.h"
#include "TovTrend.h"

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace {
using namespace histtest;
namespace chart = platform::chart;

// Times on the axis are in days, so a second is 1/86400 and a minute 1/1440.
constexpr double kSecondDays = 1.0 / 86400;
constexpr double kMinuteDays = 1.0 / 1440;

// The mimic's normal group as the host keeps it: one record per added passport, reached by its
// handle; a record the test forgets answers false, as a handle the mimic no longer polls.
class TestMimic {
  public:
    // The handle is the record's position plus one, so the first record gets 1 and zero stays free
    // to mean no handle. The function returned keeps a pointer to this mimic, which must outlive
    // its use.
    TCBAddPasspToGroup adder() {
        return [this](const TPasspHead &head, TPasGroup group) -> TPasspHandle {
            Record r;
            r.state.Head = head;
            r.group = group;
            records_.push_back(r);
            return reinterpret_cast<TPasspHandle>(records_.size());
        };
    }
    TPassp &state(size_t i) { return records_.at(i).state; }
    TPasGroup group(size_t i) const { return records_.at(i).group; }
    void setKnown(size_t i, bool known) { records_.at(i).known = known; }
    // Sets the kind, state and value but leaves the time stamp alone, so a test may set Time
    // before or after this call.
    void analog(size_t i, float v, uint8_t st = 0) {
        TPassp &s = state(i);
        s.ValueType = 1;
        s.State = st;
        s.Value.AsFloat = v;
    }
    void discrete(size_t i, bool on, uint8_t st = 0) {
        TPassp &s = state(i);
        s.ValueType = 2;
        s.State = st;
        // The whole value is cleared before its first byte is set, so nothing remains of a value
        // written earlier.
        s.Value.AsInt = 0;
        s.Value.Bytes[0] = on ? 1 : 0;
    }
    void poll(TTovTrend &t, TPasGroup group = pgNormal) {
        t.PasspsChanged(
            group,
            [this](TPasspHandle h, TPassp &s) {
                const auto k = reinterpret_cast<uintptr_t>(h);
                // A zero handle, a handle past the last record and a record marked unknown all
                // answer false. This is how a test plays a passport for which the host has no
                // state.
                if (k == 0 || k > records_.size() || !records_[k - 1].known)
                    return false;
                s = records_[k - 1].state;
                return true;
            },
            [](TPasspHandle) { return QString(); });
    }

  private:
    struct Record {
        TPassp state{};
        TPasGroup group = pgNormal;
        bool known = true;
    };
    std::vector<Record> records_;
};

struct Pen {
    uint16_t number; // passport number of the fixture (10, 11 analog; 12, 13 discrete)
    uint8_t kind;
    const char *name;
    TColor color;
};

class LiveTrend : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        // The clock stands at 14:00 on 10 March 2026. The provider reads the member on every call,
        // so a test moves time forward by adding to now.
        now = platform::dateTimeFromQDateTime(QDateTime(QDate(2026, 3, 10), QTime(14, 0)));
        TTovTrend::NowProvider = [this] { return now; };
    }
    void TearDown() override {
        // The static provider holds a pointer to this fixture, so it has to be removed before the
        // fixture is destroyed.
        TTovTrend::NowProvider = nullptr;
        HostFixture::TearDown();
    }

    // A trend in work mode with a one-hour window ending now, laid out once, its passports in the mimic.
    std::unique_ptr<TTovTrend> live(const std::vector<Pen> &pens, int width = 640, int height = 360) {
        auto t = std::make_unique<TTovTrend>(nullptr);
        t->resize(width, height);
        for (const Pen &p : pens) {
            EXPECT_TRUE(t->CreateNewSerie(false));
            SeriesPoints &s = t->FSeries.back();
            s.Passport = passport(1, 1, p.number, p.kind);
            s.Name = QString::fromUtf8(p.name);
            s.MeasureUnits = p.kind == 1 ? QStringLiteral("°C") : QString();
            s.SeriesColor = p.color;
            // AssignSerie carries the fields of the entry over to the chart series, so it follows
            // once they are all filled in.
            t->AssignSerie(static_cast<int>(t->FSeries.size()) - 1);
        }
        t->SetIntervalWidth(1.0 / 24);
        t->SetWorkMode();
        // Drawing once lays out the chart. Thinning works in pixels, and the axis has no useful
        // pixel positions before that.
        t->Chart()->toImage();
        t->AddAllPasspsToGroups(mimic.adder());
        // Passports are added in the order of the pens, so record i belongs to series i. Each
        // record gets its kind and a zero value here, so a poll before the test sets anything
        // still finds a usable state.
        for (size_t i = 0; i < pens.size(); ++i) {
            if (pens[i].kind == 1)
                mimic.analog(i, 0);
            else
                mimic.discrete(i, false);
        }
        return t;
    }
    static chart::ChartSeries *series(TTovTrend &t, int i) { return t.Chart()->series(i); }
    static int lastIndex(TTovTrend &t, int i) { return series(t, i)->count() - 1; }

    TDateTime now = 0;
    TestMimic mimic;
};

TEST_F(LiveTrend, PassportStatesGivePointsNullLabelsAndLegends) {
    auto t = live({{10, 1, "T1", 0x0000FF}, {12, 2, "D1", 0x008000}});
    t->FValuePrecision = 1;
    EXPECT_EQ(mimic.group(0), pgNormal);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char *what;
        int series;
        bool known;
        uint8_t state;
        float value; // analog value, or discrete 0/1
        const char *label;
        double y;
        const char *legend0, *legend2;
    };
    // The rows build on each other. A failed analog reading is placed at the last good height, so
    // the rows after 20.0 stay there although the passport says 55. State 3 still counts as good,
    // a value that is no number gets code 95, and a missing host state gets 47. The discrete row
    // with state 77 stands at the passport's own value, 1.
    const Case cases[] = {
        {"good analog", 0, true, 0, 12.4f, "", 12.4, "12.4 °C| T1", "12.4 °C"},
        {"state below 10 is a status", 0, true, 3, 20.0f, "", 20.0, "20.0 °C| T1", "20.0 °C"},
        {"state 252", 0, true, 252, 55.0f, "252", 20.0, " Ош.252| T1", " Ош.252"},
        {"state 253", 0, true, 253, 55.0f, "253", 20.0, " Ош.253| T1", " Ош.253"},
        {"state 254", 0, true, 254, 55.0f, "254", 20.0, " Ош.254| T1", " Ош.254"},
        {"state 43", 0, true, 43, 55.0f, "43", 20.0, " Ош.43| T1", " Ош.43"},
        {"state 77", 0, true, 77, 55.0f, "77", 20.0, " Ош.77| T1", " Ош.77"},
        {"NaN", 0, true, 0, nan, "95", 20.0, " Ош.95| T1", " Ош.95"},
        {"+inf", 0, true, 0, inf, "95", 20.0, " Ош.95| T1", " Ош.95"},
        {"-inf", 0, true, 0, -inf, "95", 20.0, " Ош.95| T1", " Ош.95"},
        {"no state from the host", 0, false, 0, 1.0f, "47", 20.0, " Ош.47| T1", " Ош.47"},
        {"discrete on", 1, true, 0, 1, "", 1.0, "Вкл. | D1", "Вкл. "},
        {"discrete off", 1, true, 0, 0, "", 0.0, "Откл.| D1", "Откл."},
        {"discrete state 77", 1, true, 77, 1, "77", 1.0, " Ош.77| D1", " Ош.77"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A minute between rows keeps each point clear of the thinning, so every row adds a point
        // at the right end, where the checks look.
        now += kMinuteDays;
        const size_t i = static_cast<size_t>(c.series);
        if (c.series == 0)
            mimic.analog(i, c.value, c.state);
        else
            mimic.discrete(i, c.value != 0, c.state);
        mimic.setKnown(i, c.known);
        mimic.poll(*t);
        // Known again at once, so that the row without a host state does not affect the rows after
        // it.
        mimic.setKnown(i, true);
        const chart::SeriesData &d = series(*t, c.series)->data();
        ASSERT_GT(d.count(), 0);
        const int k = d.count() - 1;
        EXPECT_DOUBLE_EQ(d.x(k), now);
        EXPECT_EQ(d.label(k), QString::fromUtf8(c.label));
        // An error code on the label and a gap in the line go together: a non-empty label must
        // mean a null point, and an empty one a drawn point.
        EXPECT_EQ(d.isNull(k), *c.label != 0);
        // The passport holds a float, and 12.4f widened to double is not exactly 12.4, hence the
        // tolerance.
        EXPECT_NEAR(d.y(k), c.y, 1e-5);
        EXPECT_EQ(series(*t, c.series)->title(), QString::fromUtf8(c.legend0));
        // Mode 0 shows value and name, mode 1 the name alone, mode 2 the value alone. The mode
        // goes back to 0 after the checks because the next row's poll builds its title with it.
        t->FWhatShowInLegend = 1;
        t->UpdateLegend();
        EXPECT_EQ(series(*t, c.series)->title(), c.series == 0 ? QStringLiteral("T1") : QStringLiteral("D1"));
        t->FWhatShowInLegend = 2;
        t->UpdateLegend();
        EXPECT_EQ(series(*t, c.series)->title(), QString::fromUtf8(c.legend2));
        t->FWhatShowInLegend = 0;
    }
    // Polls of another group change nothing.
    const int before = series(*t, 0)->count();
    now += kMinuteDays;
    mimic.poll(*t, pgFast);
    EXPECT_EQ(series(*t, 0)->count(), before);
}

TEST_F(LiveTrend, PointsWithinThreePixelsAtTheSameHeightAreThinned) {
    auto t = live({{10, 1, "T1", 0x0000FF}});
    mimic.analog(0, 50);
    mimic.poll(*t);
    ASSERT_EQ(series(*t, 0)->count(), 1);
    const chart::ChartAxis *b = t->Chart()->bottomAxis();
    // The width of the axis in days divided by its length in pixels, times 86400, gives the
    // seconds one pixel covers.
    const double secondsPerPixel = (b->maximum() - b->minimum()) / (b->endPixel() - b->startPixel()) * 86400;
    ASSERT_GT(secondsPerPixel, 1.0); // a 500 ms poll moves less than a pixel
    // The four polls move time on by 2 s in all. A pixel covers more than one second, so they stay
    // within three pixels of the first point, at the same height, and add nothing.
    for (int k = 0; k < 4; ++k) {
        now += 0.5 * kSecondDays;
        mimic.poll(*t);
    }
    EXPECT_EQ(series(*t, 0)->count(), 1);
    // A change of state at the same height is shown at once, and so is the return to a good value.
    now += 0.5 * kSecondDays;
    mimic.analog(0, 50, 77);
    mimic.poll(*t);
    EXPECT_EQ(series(*t, 0)->count(), 2);
    EXPECT_EQ(series(*t, 0)->title(), QStringLiteral(" Ош.77| T1"));
    now += 0.5 * kSecondDays;
    mimic.analog(0, 50);
    mimic.poll(*t);
    EXPECT_EQ(series(*t, 0)->count(), 3);
    // Once the good value is back, the thinning applies again: another poll at height 50 half a
    // second later adds no point.
    now += 0.5 * kSecondDays;
    mimic.poll(*t);
    EXPECT_EQ(series(*t, 0)->count(), 3);
    // A new height is a new point; the same height far enough to the right too.
    now += 0.5 * kSecondDays;
    mimic.analog(0, 60);
    mimic.poll(*t);
    EXPECT_EQ(series(*t, 0)->count(), 4);
    // Four pixels are just past the three-pixel limit, so the same height gives a new point.
    now += 4 * secondsPerPixel * kSecondDays;
    mimic.poll(*t);
    EXPECT_EQ(series(*t, 0)->count(), 5);
}

TEST_F(LiveTrend, WindowMovesForwardAndDropsPointsBeyondItsMargin) {
    auto t = live({{10, 1, "T1", 0x0000FF}});
    const double w = 1.0 / 24, t0 = now;
    chart::SeriesData &d = series(*t, 0)->data();
    // The margin is 10 % of the 60-minute window, 6 minutes. A point 7 minutes left of the window
    // goes with the next poll, while one 5 minutes left of it stays, so that the line can still
    // enter the window from outside.
    d.add(t0 - w - 7 * kMinuteDays, 1); // beyond the 6-minute margin of a 10 % one-hour window
    d.add(t0 - w - 5 * kMinuteDays, 2); // inside it
    d.add(t0 - 10 * kMinuteDays, 3);
    mimic.analog(0, 4);
    mimic.poll(*t);
    // Two of the three points added by hand remain, and the poll adds the third.
    ASSERT_EQ(d.count(), 3);
    EXPECT_DOUBLE_EQ(d.x(0), t0 - w - 5 * kMinuteDays);
    EXPECT_DOUBLE_EQ(t->Chart()->bottomAxis()->maximum(), t0);

    // The window keeps its width while it moves: both edges go right by the same minute.
    now = t0 + kMinuteDays;
    mimic.analog(0, 5);
    mimic.poll(*t);
    const chart::ChartAxis *b = t->Chart()->bottomAxis();
    EXPECT_DOUBLE_EQ(b->maximum(), t0 + kMinuteDays);
    EXPECT_NEAR(b->maximum() - b->minimum(), w, 1e-9);

    // Passport time stamps: one from the past goes to its sorted place and never moves the window back.
    t->FUseLocalTime = false;
    // Converts a local day value to the 64-bit file time that a passport's Time holds.
    auto stamp = [](TDateTime local) { return platform::toInt64(JVMOI::DateTimeToFileTime(local)); };
    now = t0 + 2 * kMinuteDays;
    mimic.state(0).Time = stamp(t0 + 30 * kSecondDays);
    mimic.analog(0, 70);
    mimic.poll(*t);
    // The clock already stands at t0 + 2 min, but with passport time stamps in use it does not
    // push the window. The right edge stays at the newest point, t0 + 1 min, and the late point at
    // t0 + 30 s does not pull it back.
    EXPECT_DOUBLE_EQ(b->maximum(), t0 + kMinuteDays);
    // The late point has to be inserted before the newer ones, since the series is kept in time
    // order.
    EXPECT_TRUE(std::is_sorted(d.xs().begin(), d.xs().end()));
    EXPECT_TRUE(std::any_of(d.xs().begin(), d.xs().end(),
                            [&](double x) { return std::fabs(x - (t0 + 30 * kSecondDays)) < 1e-8; }));
    // One from ahead of the clock: the right edge is the newest point time.
    mimic.state(0).Time = stamp(t0 + 5 * kMinuteDays);
    mimic.analog(0, 80);
    mimic.poll(*t);
    // The tolerance of 1e-8 days is just under a millisecond, which leaves room for rounding on
    // the way through file time and back.
    EXPECT_NEAR(b->maximum(), t0 + 5 * kMinuteDays, 1e-8);
    EXPECT_NEAR(b->maximum() - b->minimum(), w, 1e-9);
}

TEST_F(LiveTrend, DiscreteSeriesLieInBandsOfTheRightAxis) {
    auto t = live({{12, 2, "D1", 0x008000}, {13, 2, "D2", 0x800080}});
    const chart::ChartAxis *r = t->Chart()->rightAxis();
    // Each discrete series has a band of height 1 with a gap of 0.5 to the next, and the axis
    // leaves 0.25 free at both ends. With two series the last one lies at 0 to 1 and the first at
    // 1.5 to 2.5, so the axis runs from -0.25 to 2.75.
    EXPECT_DOUBLE_EQ(r->minimum(), -0.25);
    EXPECT_DOUBLE_EQ(r->maximum(), 2.75);
    mimic.discrete(0, true);
    mimic.discrete(1, false);
    mimic.poll(*t);
    // On in the upper band is 1 + 1.5 = 2.5; off in the lower band is 0.
    EXPECT_DOUBLE_EQ(series(*t, 0)->data().y(0), 2.5);
    EXPECT_DOUBLE_EQ(series(*t, 1)->data().y(0), 0.0);
    now += kMinuteDays;
    mimic.discrete(0, false);
    mimic.discrete(1, true);
    mimic.poll(*t);
    EXPECT_DOUBLE_EQ(series(*t, 0)->data().y(lastIndex(*t, 0)), 1.5);
    EXPECT_DOUBLE_EQ(series(*t, 1)->data().y(lastIndex(*t, 1)), 1.0);
    EXPECT_EQ(series(*t, 0)->title(), QStringLiteral("Откл.| D1"));
    EXPECT_EQ(series(*t, 1)->title(), QStringLiteral("Вкл. | D2"));
    EXPECT_EQ(series(*t, 0)->vertAxis(), chart::VertAxis::Right);
    EXPECT_TRUE(series(*t, 0)->stairs());

    // The band of the first series does not depend on the second having data.
    t->SetWorkMode();
    // Starting work mode again has emptied the series. The point is added straight at its band
    // height, and the legend must take off the offset of 1.5 to read it as on, although the second
    // series has no data.
    series(*t, 0)->add(now, 2.5);
    t->UpdateLegend();
    EXPECT_EQ(series(*t, 0)->title(), QStringLiteral("Вкл. | D1"));
    EXPECT_EQ(series(*t, 1)->title(), QStringLiteral("нет данных | D2"));

    // Re-banding when a series before the others changes.
    t->SqueezeDiscretSeries(1);
    // Squeezing moves the first series down by one band step, from 2.5 to 1.0, and displacing puts
    // the same 1.5 back.
    EXPECT_DOUBLE_EQ(series(*t, 0)->data().y(0), 1.0);
    t->DisplaceDiscretSeries(1);
    EXPECT_DOUBLE_EQ(series(*t, 0)->data().y(0), 2.5);
}

TEST_F(LiveTrend, ChartRecorderValueAxisWidensOverActiveAnalogSeriesOnly) {
    auto t = live({{10, 1, "T1", 0x0000FF}, {12, 2, "D1", 0x008000}, {11, 1, "T2", 0xFF0000}});
    t->FAutomaticBorders = true;
    // Work mode has made the recorder's extra value axis, and the first analog series is bound to
    // it.
    ASSERT_NE(t->FSelfWriterAxis, nullptr);
    EXPECT_EQ(series(*t, 0)->customVertAxis(), t->FSelfWriterAxis);
    mimic.analog(0, 40);
    mimic.discrete(1, true);
    mimic.analog(2, 50);
    mimic.poll(*t);
    now += kMinuteDays;
    mimic.analog(0, 60);
    mimic.poll(*t);
    // The first poll gives 40 and 50, the second 60 and again 50, so the scale runs from 40 to 60
    // without any extra margin.
    const chart::ChartAxis *l = t->Chart()->leftAxis();
    // The discrete band (y 1) stays out of the analog scale.
    EXPECT_DOUBLE_EQ(l->minimum(), 40);
    EXPECT_DOUBLE_EQ(l->maximum(), 60);
    // The extra axis has to show the same scale as the left axis, or the recorder's marks would
    // disagree with the lines.
    EXPECT_DOUBLE_EQ(t->FSelfWriterAxis->minimum(), 40);
    EXPECT_DOUBLE_EQ(t->FSelfWriterAxis->maximum(), 60);
    // Values that are no number change neither scale: the points are gaps labelled 95.
    for (float v : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(v);
        now += kMinuteDays;
        mimic.analog(2, v);
        mimic.poll(*t);
        const chart::SeriesData &d = series(*t, 2)->data();
        EXPECT_TRUE(d.isNull(d.count() - 1));
        EXPECT_EQ(d.label(d.count() - 1), QStringLiteral("95"));
        EXPECT_DOUBLE_EQ(l->minimum(), 40);
        EXPECT_DOUBLE_EQ(l->maximum(), 60);
        EXPECT_DOUBLE_EQ(t->FSelfWriterAxis->minimum(), 40);
        EXPECT_DOUBLE_EQ(t->FSelfWriterAxis->maximum(), 60);
        t->Chart()->toImage(); // the recorder's marks are drawn for the gap too
    }
    now += kMinuteDays;
    // A real reading of 95 does widen the scale. The gaps before it carried the label "95" too,
    // but as an error code, and left the maximum at 60.
    mimic.analog(2, 95);
    mimic.poll(*t);
    EXPECT_DOUBLE_EQ(l->maximum(), 95);
    // A hidden analog series no longer counts.
    series(*t, 2)->setActive(false);
    now += kMinuteDays;
    mimic.poll(*t);
    // The points at 95 are still in the hidden series, so the maximum is worked out from the
    // visible analog series and not just kept from earlier polls.
    EXPECT_DOUBLE_EQ(l->maximum(), 60);

    // Set-up mode: twenty sample values over the window, inside the borders; the extra axis goes.
    t->SetAdjustMode();
    EXPECT_EQ(t->FSelfWriterAxis, nullptr);
    EXPECT_EQ(t->Chart()->customAxisCount(), 0);
    const chart::ChartAxis *b = t->Chart()->bottomAxis();
    for (int i = 0; i < 3; ++i) {
        const chart::SeriesData &d = series(*t, i)->data();
        // The twenty sample points spread evenly from edge to edge of the window, so the count is
        // fixed and the last point meets the right edge apart from rounding.
        ASSERT_EQ(d.count(), 20);
        EXPECT_DOUBLE_EQ(d.x(0), b->minimum());
        EXPECT_NEAR(d.x(19), b->maximum(), 1e-9);
        for (int k = 0; k < 20; ++k) {
            if (i == 1)
                EXPECT_TRUE(d.y(k) == 0.0 || d.y(k) == 1.0) << d.y(k);
            else
                EXPECT_TRUE(d.y(k) >= 0 && d.y(k) < 100) << d.y(k);
        }
    }
}

TEST_F(LiveTrend, ContextMenuOfWorkMode) {
    // Lists the entries in menu order with separators as "-", so that one comparison checks texts,
    // order and grouping together.
    auto texts = [](const TTovTrend &t) {
        QStringList l;
        for (QAction *a : t.FPopupMenu->actions())
            l << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return l;
    };
    auto empty = live({});
    // Without series there is nothing to show or hide, so just a separator and the points entry
    // remain.
    EXPECT_EQ(texts(*empty), (QStringList{"-", "Точки"}));

    auto t = live({{10, 1, "T1", 0x0000FF}, {12, 2, "D1", 0x008000}});
    EXPECT_EQ(texts(*t), (QStringList{"T1", "D1", "-", "Показать все графики", "Скрыть все графики",
                                      "Скрыть аналоговые", "Скрыть дискретные", "-", "Точки"}));
    // Finds an entry by its text and gives a null pointer if there is none. The cast on the last
    // return is needed because all returns of a lambda must have the same type.
    auto action = [&](const QString &text) {
        for (QAction *a : t->FPopupMenu->actions())
            if (a->text() == text)
                return a;
        return static_cast<QAction *>(nullptr);
    };
    // Hiding the discrete series leaves the analog one visible, and the check mark of the D1 entry
    // follows the visibility of its series.
    action(QStringLiteral("Скрыть дискретные"))->trigger();
    EXPECT_TRUE(series(*t, 0)->active());
    EXPECT_FALSE(series(*t, 1)->active());
    EXPECT_FALSE(action(QStringLiteral("D1"))->isChecked());
    action(QStringLiteral("Показать все графики"))->trigger();
    EXPECT_TRUE(series(*t, 1)->active());
    action(QStringLiteral("T1"))->trigger();
    EXPECT_FALSE(series(*t, 0)->active());
    // The points entry applies to both series, including T1, which the step before has hidden.
    action(QStringLiteral("Точки"))->trigger();
    EXPECT_TRUE(t->FShowPoints);
    EXPECT_TRUE(series(*t, 0)->pointerVisible());
    EXPECT_TRUE(series(*t, 1)->pointerVisible());
}

TEST_F(LiveTrend, TimeLabelsFollowTheWindowWidth) {
    auto t = live({{10, 1, "T1", 0x0000FF}});
    struct Case {
        double seconds;
        const char *format;
        double incrementSeconds;
    };
    // The widths sit on both sides of the limits of 2 s, 120 s and 86400 s, and a width exactly on
    // a limit already gets the coarser format: 119 s still shows seconds with a step of 1 s, while
    // 120 s shows hours and minutes with a step of 60 s.
    const Case cases[] = {{1.5, "nn:ss::zz", 0.01},  {2, "hh:nn:ss", 1},    {119, "hh:nn:ss", 1},
                          {120, "hh:nn", 60},        {86399, "hh:nn", 60}, {86400, "dd mmm hh ч", 3600},
                          {3 * 86400, "dd mmm hh ч", 3600}};
    const chart::ChartAxis *b = t->Chart()->bottomAxis();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        t->SetIntervalWidth(c.seconds * kSecondDays);
        EXPECT_EQ(b->dateTimeFormat(), QString::fromUtf8(c.format));
        EXPECT_NEAR(b->increment(), c.incrementSeconds * kSecondDays, 1e-12);
        // A new width moves the left edge; the right edge stays at the current time.
        EXPECT_DOUBLE_EQ(b->maximum(), now);
    }
}

// Screenshot: two analog pens and two discrete ones with their hatched bands after some polls.
TEST_F(LiveTrend, ScreenshotWithBandsAndRecorderMarks) {
    auto t = live({{10, 1, "T1", 0x0000FF}, {11, 1, "T2", 0xFF0000}, {12, 2, "D1", 0x008000}, {13, 2, "D2", 0x800080}},
                  720, 420);
    t->FPaintDiscretBackground = true;
    t->FDiscretBackgroundColor = 0xC0C0C0;
    t->FAutomaticBorders = true;
    t->FValuePrecision = 1;
    const double start = now;
    for (int k = 0; k < 240; ++k) {
        // The 240 polls lie 10 s apart and cover just under 40 minutes, so all of them fit into
        // the one-hour window.
        now = start + k * 10 * kSecondDays;
        // State 77 holds for polls 181 to 194, which puts a gap into the first line of the
        // picture.
        mimic.analog(0, static_cast<float>(50 + 20 * std::sin(k / 15.0)), k > 180 && k < 195 ? 77 : 0);
        mimic.analog(1, static_cast<float>(30 + 10 * std::cos(k / 25.0)));
        // The first discrete pen switches every 40 polls and the second every 25, so their hatched
        // bands overlap in varying ways.
        mimic.discrete(2, (k / 40) % 2 == 0);
        mimic.discrete(3, (k / 25) % 2 == 1);
        mimic.poll(*t);
    }
    t->CalculateDateTimeFormat();
    const std::string path = testing_support::grabToPng(t.get(), "live_trend");
    EXPECT_FALSE(path.empty());
    // A position above zero after the grab shows that the painting has placed the recorder's
    // marks.
    EXPECT_GT(t->FSelfWriterX, 0);
}

// ---------------------------------------------------------------------------------------------
// ControlXML

std::string xmlText(pugi::xml_node node) {
    std::ostringstream out;
    node.print(out);
    return out.str();
}

// Gives the TovTrend element without the Control around it, so a caller wraps the text in Control
// again before loading it.
std::string written(TTovTrend &t) {
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("Control");
    t.GetXMLControlData(n);
    return xmlText(n.child("TovTrend"));
}

TFont font(const char *name, int size, TFontStyles style, TColor color) {
    TFont f;
    f.Name = QString::fromUtf8(name);
    f.Size = size;
    f.Style = style;
    f.Color = color;
    f.Charset = 204;
    return f;
}

// Builds on LiveTrend for its fixed clock: a loaded trend places the right edge of its window at
// the current time, which can then be compared exactly.
class LiveTrendXml : public LiveTrend {
  protected:
    // A trend with every setting away from its default and two series.
    std::unique_ptr<TTovTrend> configured() {
        auto t = std::make_unique<TTovTrend>(nullptr);
        t->resize(500, 300);
        chart::Chart *c = t->Chart();
        t->FUseLocalTime = false;
        c->setColor(platform::color::toQColor(0x123456));
        t->FValuePrecision = 3;
        t->FBordersMargins = 20;
        t->FPaintDiscretBackground = true;
        t->FDiscretBackgroundColor = 0x00FF00;
        t->FShowPoints = true;
        c->setMarginLeft(1);
        c->setMarginRight(2);
        c->setMarginTop(3);
        c->setMarginBottom(4);
        c->setBevelInner(chart::BevelStyle::None);
        c->setBevelOuter(chart::BevelStyle::Lowered);
        t->FLeftAxisVisible = false;
        // The field alone does not change the chart; this call carries the visibility over to the
        // axes.
        t->ApplyAxesVisible();
        t->FAutomaticBorders = true;
        c->leftAxis()->setMinMax(-5, 250);
        c->leftAxis()->setAutomaticMaximum(true);
        c->leftAxis()->setIncrement(25);
        // The two axes get different families and styles, so that a load that mixes them up or
        // uses one for both would show.
        t->SetLeftAxisFont(font("DejaVu Sans", 11, TFont::fsBold, 0x0000FF));
        t->SetBottomAxisFont(font("Liberation Mono", 9, TFont::fsItalic, 0x008000));
        t->SetIntervalWidth(2.0 / 24);
        c->bottomAxis()->setLabelsAngle(90);
        c->bottomAxis()->setLabelsSize(30);
        chart::ChartLegend *l = c->legend();
        l->setVisible(false);
        l->setAlignment(chart::LegendAlignment::Top);
        l->setHorizMargin(7);
        l->setVertMargin(8);
        l->setColor(platform::color::toQColor(0xFFFF00));
        l->setTransparent(true);
        l->setFrameVisible(false);
        l->setFrameColor(platform::color::toQColor(0x0000FF));
        l->setTopPos(12);
        l->setColorWidth(30);
        l->setResizeChart(false);
        l->setInverted(true);
        l->setShadowColor(platform::color::toQColor(0x404040));
        l->setShadowSize(5);
        t->FWhatShowInLegend = 2;
        t->SetLegendFont(font("Liberation Serif", 10, TFont::fsUnderline, 0x800000));
        // The first series is analog and the second discrete, and they differ in type, colour and
        // naming, so settings read into the wrong series would change the text written back.
        for (int i = 0; i < 2; ++i) {
            t->CreateNewSerie(false);
            SeriesPoints &s = t->FSeries.back();
            s.Passport = passport(1, 1, i == 0 ? 10 : 12, i == 0 ? 1 : 2);
            s.Passport.Head.GroupID = 3;
            s.Name = i == 0 ? QStringLiteral("T1") : QStringLiteral("D1");
            s.SeriesType = i == 0 ? 2 : 1;
            s.SeriesColor = i == 0 ? 0xFF00FF : 0x008080;
            s.UseParameterIDAsSeriesName = i != 0;
            s.LineWidth = 3;
            s.Approximate = false;
            s.InvertStairs = true;
            s.MeasureUnits = QStringLiteral("°C");
            s.PointSize = 5;
            s.PointStyle = 4;
            t->AssignSerie(i);
        }
        return t;
    }
};

TEST_F(LiveTrendXml, RoundTripKeepsEverySettingWithBothAxisFonts) {
    auto a = configured();
    const std::string first = written(*a);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(("<Control>" + first + "</Control>").c_str()));
    TTovTrend b(nullptr);
    b.SetXMLControlData(doc.child("Control"));
    // A trend that keeps the XML it was given would simply return it. This check shows that the
    // comparison on the next line really tests text built from the loaded settings.
    EXPECT_FALSE(b.HasKeptControlXML());
    EXPECT_EQ(written(b), first);
    EXPECT_EQ(b.FLeftAxisFont, a->FLeftAxisFont);
    EXPECT_EQ(b.FBottomAxisFont, a->FBottomAxisFont);
    EXPECT_EQ(b.FLegendFont, a->FLegendFont);
    // The fonts must also reach the chart's axes, not just the fields that are written back.
    EXPECT_EQ(b.Chart()->leftAxis()->labelsFont().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(b.Chart()->leftAxis()->labelsFont().bold());
    EXPECT_TRUE(b.Chart()->bottomAxis()->labelsFont().italic());
    EXPECT_FALSE(b.FUseLocalTime);
    EXPECT_EQ(b.FBordersMargins, 20);
    EXPECT_NEAR(b.IntervalWidth(), 2.0 / 24, 1e-9);
    // The XML gives the width of the window, and the load sets its right edge at the present time.
    EXPECT_DOUBLE_EQ(b.Chart()->bottomAxis()->maximum(), now);
    ASSERT_EQ(b.FSeries.size(), 2u);
    EXPECT_EQ(b.Chart()->series(0)->kind(), chart::SeriesKind::FastLine);
    EXPECT_EQ(b.Chart()->series(0)->color(), platform::color::toQColor(0xFF00FF));
    EXPECT_EQ(b.Chart()->series(1)->vertAxis(), chart::VertAxis::Right);
    // Points are switched on for the whole trend by FShowPoints, and the load passes this on to
    // the series.
    EXPECT_TRUE(b.Chart()->series(1)->pointerVisible());
    EXPECT_EQ(b.FSeries[1].Passport.Head.GroupID, 3);
    EXPECT_EQ(b.FSeries[0].MeasureUnits, QStringLiteral("°C"));
}

TEST_F(LiveTrendXml, LoadsThatStopEarlyAreWrittenBackAsGiven) {
    const std::string full = written(*configured());
    // A row takes one element out or spoils its text, checks what the load made of it, and says
    // whether the trend must hold on to the given XML.
    struct Case {
        const char *what;
        const char *remove; // path of the element taken out
        const char *value;  // or the text it gets instead (nullptr: removed)
        bool kept;          // the load counts as incomplete
        std::function<void(TTovTrend &)> check;
    };
    const Case cases[] = {
        {"reading stops at BordersMargins", "General/BordersMargins", nullptr, true,
         [](TTovTrend &t) {
             // Reading goes from top to bottom, so the time setting and the precision 3 before the
             // gap are loaded. The margin itself keeps its default 10 instead of the written 20,
             // and the series further down are not reached.
             EXPECT_FALSE(t.FUseLocalTime);
             EXPECT_EQ(t.FValuePrecision, 3);
             EXPECT_EQ(t.FBordersMargins, 10);
             EXPECT_TRUE(t.FSeries.empty());
         }},
        {"reading stops at an unreadable maximum", "Axis/LeftAxis/Maximum", "abc", true,
         [](TTovTrend &t) {
             // Text that is no number stops the reading just as a missing element does. The
             // automatic borders and the points setting had been read by then.
             EXPECT_TRUE(t.FAutomaticBorders);
             EXPECT_TRUE(t.FShowPoints);
             EXPECT_TRUE(t.FSeries.empty());
         }},
        {"reading stops at the window width", "Axis/IntervalWidth", nullptr, true,
         [](TTovTrend &t) {
             // The value axis font stands before the window width and is loaded; the series stand
             // after it and are not.
             EXPECT_EQ(t.FLeftAxisFont.Name, QStringLiteral("DejaVu Sans"));
             EXPECT_TRUE(t.FSeries.empty());
         }},
        {"ShowPoints missing is false", "General/ShowPoints", nullptr, false,
         [](TTovTrend &t) {
             EXPECT_FALSE(t.FShowPoints);
             EXPECT_EQ(t.FSeries.size(), 2u);
         }},
        {"a margin missing gives the margin and bevel defaults", "General/MarginLeft", nullptr, false,
         [](TTovTrend &t) {
             // One missing margin gives up the whole group: the right margin becomes 5 although 2
             // was written, the top margin 0 instead of 3, and both bevels go back to their
             // defaults.
             EXPECT_EQ(t.Chart()->marginRight(), 5);
             EXPECT_EQ(t.Chart()->marginTop(), 0);
             EXPECT_EQ(t.Chart()->bevelInner(), chart::BevelStyle::Lowered);
             EXPECT_EQ(t.Chart()->bevelOuter(), chart::BevelStyle::Raised);
         }},
        {"labels angle missing gives both 0", "Axis/LabelsAngle", nullptr, false,
         [](TTovTrend &t) {
             // Angle and size count as a pair: without the angle, the written size of 30 is
             // dropped as well.
             EXPECT_EQ(t.Chart()->bottomAxis()->labelsAngle(), 0);
             EXPECT_EQ(t.Chart()->bottomAxis()->labelsSize(), 0);
         }},
        {"time axis font missing takes the value axis font", "Axis/Font", nullptr, false,
         [](TTovTrend &t) { EXPECT_EQ(t.FBottomAxisFont.Name, QStringLiteral("DejaVu Sans")); }},
        {"legend text mode missing is 0", "Legend/WhatShowInLegend", nullptr, false,
         [](TTovTrend &t) { EXPECT_EQ(t.FWhatShowInLegend, 0); }},
        {"the rest of the legend is skipped, the series are read", "Legend/Color", nullptr, true,
         [](TTovTrend &t) {
             // Visibility and the vertical margin stand before the missing colour and are loaded,
             // the top position after it is not. The gap ends the legend alone, so both series
             // still arrive, yet the load counts as incomplete.
             EXPECT_FALSE(t.Chart()->legend()->visible());
             EXPECT_EQ(t.Chart()->legend()->vertMargin(), 8);
             EXPECT_EQ(t.Chart()->legend()->topPos(), 0);
             EXPECT_EQ(t.FSeries.size(), 2u);
         }},
        {"a broken series child gives point size 3", "Series/Serie/LineWidth", "x", true,
         [](TTovTrend &t) {
             ASSERT_EQ(t.FSeries.size(), 2u);
             // The path finds the first series, so that one alone is spoilt. It ends with point
             // size 3 instead of 5, and the second series is still read in full.
             EXPECT_EQ(t.FSeries[0].PointSize, 3);
             EXPECT_EQ(t.FSeries[1].PointSize, 5);
         }},
        {"InvertStairs and MeasureUnits are optional", "Series/Serie/InvertStairs", nullptr, false,
         [](TTovTrend &t) {
             // Without InvertStairs the flag is false, and the point size of 5 shows that the rest
             // of the series was still read.
             EXPECT_FALSE(t.FSeries[0].InvertStairs);
             EXPECT_EQ(t.FSeries[0].PointSize, 5);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(("<Control>" + full + "</Control>").c_str()));
        // A path that does not match would leave the XML untouched and the row without meaning, so
        // a missing target ends the test.
        pugi::xml_node target = doc.child("Control").child("TovTrend").first_element_by_path(c.remove);
        ASSERT_TRUE(target);
        if (c.value)
            target.text().set(c.value);
        else
            target.parent().remove_child(target);
        // Taken after the change and printed by the same function as the trend's own output, so
        // layout cannot cause a difference.
        const std::string given = xmlText(doc.child("Control").child("TovTrend"));
        TTovTrend t(nullptr);
        t.SetXMLControlData(doc.child("Control"));
        c.check(t);
        EXPECT_EQ(t.HasKeptControlXML(), c.kept);
        if (c.kept) {
            EXPECT_EQ(written(t), given);
            // Once a setting changes, the kept XML no longer describes the trend. It is dropped,
            // and the text is written from the present fields.
            t.SettingsChanged();
            EXPECT_NE(written(t), given);
        }
    }
}

} // namespace
