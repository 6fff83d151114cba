/*
 * Plots the newest values of a set of passports as curves in a time window that moves forward,
 * like a strip chart recorder. The host first collects handles through AddAllPasspsToGroups, then
 * calls PasspsChanged, which turns each state into FPoint, stores it in the chart and refreshes
 * legend, scale and window. FSeries holds the settings and the chart holds the curves; both lists
 * must stay in step because one index serves both. On/off signals lie in stacked bands on the
 * right axis, analog ones on the left scale. Adjust mode shows samples instead of live data, and
 * settings travel as XML.
 */
#include "TovTrend.h"

#include "History_Main.h"
#include "Historytrend.h"
#include "Platform/Chart/Chart.h"
#include "Platform/Color.h"
#include "Platform/FileTime.h"
#include "Platform/Format/Format.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Trendoptions.h"

#include <QDateTime>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <sstream>

namespace chart = platform::chart;
using namespace trendxml;

namespace {
QColor qcolor(TColor c) { return platform::color::toQColor(c.Value); }
TColor tcolor(const QColor &c) { return TColor(platform::color::fromQColor(c)); }
// Times are counted in days, so a second is 1/86400 and a minute 1/1440. Window widths, axis
// increments and comparisons below use the same unit.
constexpr double kSecond = 1.0 / 86400;
constexpr double kMinute = 1.0 / 1440;

// Gives an axis the font and colour of a stored font.
void applyFont(const TFont &f, chart::ChartAxis *axis) {
    // Lets SetLeftAxisFont pass FSelfWriterAxis as it is, which is null until SwapSelfWriterMode
    // creates the axis.
    if (!axis)
        return;
    QColor color = platform::color::toQColor(f.Color.Value);
    axis->setLabelsFont(f.toQFont());
    // A colour that gives no valid QColor falls back to black.
    axis->setLabelsColor(color.isValid() ? color : QColor(Qt::black));
}
} // namespace

// One clock for all instances, since the member is static. When it is set, Now() returns its value
// both for the end of the window and for points stamped with the own clock. An empty function
// means the local time of the system.
std::function<TDateTime()> TTovTrend::NowProvider;

TDateTime TTovTrend::Now() {
    if (NowProvider)
        return NowProvider();
    return platform::dateTimeFromQDateTime(QDateTime::currentDateTime());
}

// Builds the chart with fixed scales and without zoom or pan, as the window is moved by
// PasspsChanged and SetIntervalWidth. The chart is created before the resize because resizeEvent
// uses FChart without a test.
TTovTrend::TTovTrend(QWidget *owner) : TControl(owner) {
    FChart = new chart::Chart(this);
    FLeftAxisFont = FBottomAxisFont = FLegendFont = TSerieLeftAxis::DefaultTrendFont();
    resize(100, 100);
    // Qt holds back the resize event of a hidden widget until it is shown, so the chart gets its
    // first size here.
    FChart->setGeometry(rect());
    FChart->setClipPoints(false);
    FChart->title()->setText(QString());
    FChart->title()->setVisible(false);
    FChart->foot()->setText(QString());
    FChart->foot()->setVisible(false);
    FChart->setBevelInner(chart::BevelStyle::Lowered);
    FChart->setBevelOuter(chart::BevelStyle::Raised);
    FChart->setZoomEnabled(false);
    FChart->setPanEnabled(false);

    chart::ChartAxis *b = FChart->bottomAxis();
    b->setAutomatic(false);
    b->setDateTime(true);
    b->setExactDateTime(true);
    b->setLabelStyle(chart::AxisLabelStyle::Value);
    b->setDateTimeFormat(QStringLiteral("hh:nn"));
    const TDateTime now = Now();
    // The window opens on the last minute. PasspsChanged keeps this width when it moves the
    // window; SetIntervalWidth sets another.
    b->setMinMax(now - kMinute, now);
    b->setAxisVisible(false);
    b->setMinorTickCount(4);
    b->setVisible(true);

    chart::ChartAxis *top = FChart->topAxis();
    top->setAutomatic(false);
    top->setVisible(false);
    top->setAxisVisible(false);

    chart::ChartAxis *l = FChart->leftAxis();
    l->setAutomatic(false);
    l->setMinMax(0, 100);
    l->setIncrement(10);
    l->setVisible(true);
    l->setAxisVisible(false);

    chart::ChartAxis *r = FChart->rightAxis();
    r->setAutomatic(false);
    r->setVisible(false);
    r->setAxisVisible(false);
    SetLeftAxisFont(FLeftAxisFont);
    SetBottomAxisFont(FBottomAxisFont);
    SetLegendFont(FLegendFont);

    // This hook runs after the chart has drawn, so level lines and pen marks lie over the curves.
    // The hatching of the next hook is drawn before the series and stays beneath them.
    connect(FChart, &chart::Chart::afterDraw, this, [this](QPainter *p) { RedrawSelfWriter(p); });
    connect(FChart, &chart::Chart::beforeDrawSeries, this, [this](QPainter *p) { ShowDiscretBackground(p); });
    connect(FChart, &chart::Chart::chartDoubleClicked, this, [this](Qt::MouseButton, Qt::KeyboardModifiers, QPoint) {
        FChart->legend()->setVisible(!FChart->legend()->visible());
    });
    FPopupMenu = new QMenu(this);
    FChart->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FChart, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The menu gets its entries from RebuildPopupMenu, which SetWorkMode calls; a right click
        // before that opens nothing.
        if (!FPopupMenu->isEmpty())
            FPopupMenu->popup(FChart->mapToGlobal(pos));
    });

    SwapSelfWriterMode(FWorkMode);
    SetDiscretAxis();
}

// The actions belong to the menu, so FMenuItems is emptied before the menu goes. The chart needs
// no delete here: it is a child widget, and Qt destroys it with its parent.
TTovTrend::~TTovTrend() {
    ClearMenu();
    delete FPopupMenu;
    FPopupMenu = nullptr;
}

void TTovTrend::resizeEvent(QResizeEvent *) { FChart->setGeometry(rect()); }

// ---------------------------------------------------------------------------------------------
// Host interfaces

void TTovTrend::SetAdjustMode() {
    // Fills the chart with invented values, so that the layout can be seen without live data. The
    // samples come before UpdateLegend because the legend shows the last point of each curve.
    // Exceptions end here and do not reach the host.
    try {
        FWorkMode = false;
        FChart->scheduleRepaint();
        for (int i = 0; i < FChart->seriesCount(); ++i)
            FillSampleValues(i, 20);
        UpdateLegend();
        SwapSelfWriterMode(false);
        SetDiscretAxis();
        // Labels that fit the window (the constructor's "hh:nn" repeats itself on one minute).
        CalculateDateTimeFormat();
    } catch (...) {
    }
}

// Clears the curves first, since samples from adjust mode would otherwise stay among the live
// points until they left the window. SwapSelfWriterMode then gives the first analog curve its own
// axis, and the menu is rebuilt from the present series.
void TTovTrend::SetWorkMode() {
    try {
        FWorkMode = true;
        for (int i = 0; i < FChart->seriesCount(); ++i)
            FChart->series(i)->clear();
        SwapSelfWriterMode(true);
        SetDiscretAxis();
        CalculateDateTimeFormat();
        RebuildPopupMenu();
    } catch (...) {
    }
}

// Answers true whatever happens in the dialog, an exception included; the arguments have no
// effect.
bool TTovTrend::ShowEditWindow(bool, int32_t, int32_t) {
    try {
        trendoptions::LaunchOptions(this, 0);
    } catch (...) {
    }
    return true;
}

// Registers each passport in the group pgNormal and keeps the handle that comes back.
// PasspsChanged passes this handle on to read the state, so series added later need another run.
void TTovTrend::AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) {
    if (!addProc)
        return;
    try {
        for (SeriesPoints &s : FSeries)
            s.PasspHandle = addProc(s.Passport.Head, pgNormal);
    } catch (...) {
    }
}

// One update cycle. For each series it reads the state, trims old points, converts the state and
// stores the result; legend, scale and window follow once for all series. FPoint is a single
// record shared by the steps, so DefineValuesForTimePoint and RepaintChart must run as a pair
// before the next series has its turn.
void TTovTrend::PasspsChanged(TPasGroup group, const TCBGetPasspState &getState, const TCBGetPasspErrorString &) {
    if (group != pgNormal || !getState)
        return;
    try {
        chart::ChartAxis *bottom = FChart->bottomAxis();
        const double bmin = bottom->minimum(), bmax = bottom->maximum();
        const double w = bmax - bmin;
        // The margins are a percentage of the window width: with 10 and a window of 60 seconds,
        // points are kept for 6 seconds beyond either edge. A curve can then run right up to the
        // edge instead of starting at its first point inside.
        const double m = FBordersMargins * w / 100;
        // The pixel mapping of the last layout (no new layout for every series).
        auto mapping = [](chart::ChartAxis *a, double &p0, double &k, bool horizontal) {
            // Yields p0 and k so that pixel = p0 + k * value. A vertical axis that is not inverted
            // counts upwards from its end pixel, hence the negative slope. With pixels 0 to 200
            // and a scale of 0 to 100, k is -2 and p0 is 200, so the value 25 lies at pixel 150.
            // Equal bounds give slope 0 instead of a division by zero.
            const double lo = a->minimum(), hi = a->maximum();
            const double len = a->endPixel() - a->startPixel();
            k = hi != lo ? len / (hi - lo) : 0;
            if (a->inverted() != !horizontal) {
                p0 = a->endPixel();
                k = -k;
            } else {
                p0 = a->startPixel();
            }
            p0 -= k * lo;
        };
        // Before the first layout there are no pixels to compare, so the thinning in
        // DefineValuesForTimePoint is left out.
        FMap.valid = bottom->endPixel() - bottom->startPixel() > 0;
        if (FMap.valid) {
            mapping(bottom, FMap.x0, FMap.xk, true);
            mapping(FChart->leftAxis(), FMap.yl0, FMap.ylk, false);
            mapping(FChart->rightAxis(), FMap.yr0, FMap.yrk, false);
        }
        TDateTime bigT = Now();
        // Keeps its value from one series to the next: a series whose state cannot be read leaves
        // the time of the one before it, or the clock, in t.
        TDateTime t = bigT;
        const int n = std::min(static_cast<int>(FSeries.size()), FChart->seriesCount());
        for (int i = 0; i < n; ++i) {
            SeriesPoints &s = FSeries[static_cast<size_t>(i)];
            chart::ChartSeries *cs = FChart->series(i);
            const bool got = getState(s.PasspHandle, s.Passport);
            chart::SeriesData &d = cs->data();
            // Taken before the trimming, which may empty the series.
            const double lastBefore = d.isEmpty() ? 0 : d.x(d.count() - 1);
            // Points outside the window and its margins leave the chart.
            const int first = d.lowerBound(bmin - m);
            if (first > 0)
                d.removeFront(first);
            // The limit is computed once, after the front was trimmed, because that removal shifts
            // the indexes. Points then come off the end until that count is left.
            for (int last = d.upperBound(bmax + m); d.count() > last;)
                d.remove(d.count() - 1);
            FPoint.PointCount = d.count();
            FPoint.Reserved = 0;
            DefineValuesForTimePoint(got, s.Passport, i, t);
            // The first series decides which clock leads. If its time differs from its last stored
            // point, that time becomes the end of the window even when the local clock is ahead.
            // If it is the same, the later of the local clock and t counts, so the window can go
            // on moving. The other series can only push the end later.
            if (i == 0)
                bigT = lastBefore != t ? t : std::max(bigT, t);
            else
                bigT = std::max(bigT, t);
            RepaintChart(cs);
            cs->changedData();
        }
        UpdateLegend();
        SetSelfWriterAxisBounds();
        // The window moves forward only, and both ends shift so that the width stays. With bmax at
        // 12:00:00, a width of one minute and bigT at 12:00:05, the axis runs from 11:59:05 to
        // 12:00:05.
        if (bigT > bmax)
            bottom->setMinMax(bigT - w, bigT);
    } catch (...) {
    }
}

// Translates one passport state into FPoint. AddPoint says whether the point is stored at all,
// GoodValue whether it is stored as a value or as a null point with an error code. The time t
// changes only if the state was read and its value type is one of the two handled here.
void TTovTrend::DefineValuesForTimePoint(bool got, const TPassp &passport, int index, TDateTime &t) {
    FPoint.SeriesIndex = index;
    // Chooses the time base of the point. With passport time, a state that was not renewed repeats
    // its old time, and RepaintChart drops it if that time is already stored.
    auto pointTime = [&] {
        return FUseLocalTime ? Now() : JVMOI::FileTimeToDateTime(platform::toFileTime(passport.Time));
    };
    // A state that cannot be read still leaves a trace, a null point with an error code. The
    // branch returns before the thinning below, so such a point is not compared with the last one.
    if (!got) {
        FPoint.ErrorCode = 47;
        FPoint.AddPoint = true;
        FPoint.GoodValue = false;
        FPoint.Time = pointTime();
        FPoint.Value = 0;
        return;
    }
    FPoint.ErrorCode = 0;
    FPoint.GoodValue = true;
    FPoint.AddPoint = true;
    try {
        switch (passport.ValueType) {
        case 1: {
            FPoint.Time = pointTime();
            const float v = passport.Value.AsFloat;
            // A float can carry a code instead of a number, and valueCode returns non-zero for it.
            // The code is kept and 0 takes the place of the number, so that the special value is
            // not plotted.
            if (const int code = chart::valueCode(v)) {
                FPoint.Value = 0;
                FPoint.ErrorCode = code;
                FPoint.GoodValue = false;
            } else {
                FPoint.Value = v;
            }
            break;
        }
        case 2:
            FPoint.Time = pointTime();
            // A first byte other than 0 counts as on, so 1 and 255 both give 1.
            FPoint.Value = passport.Value.Bytes[0] != 0 ? 1 : 0;
            break;
        // Other value types are not plotted: with AddPoint false, RepaintChart returns at once.
        default:
            FPoint.AddPoint = false;
            return;
        }
    } catch (...) {
        FPoint.Value = 0;
        FPoint.ErrorCode = 95;
        FPoint.AddPoint = false;
    }
    t = FPoint.Time;
    // A code found in the value itself wins over the state. Otherwise a state of 10 or more is an
    // error and a lower one is only noted: state 12 ends as ErrorCode 12 and a bad point through
    // the next block, state 3 leaves the value good.
    if (FPoint.ErrorCode == 0) {
        if (passport.State >= 10)
            FPoint.ErrorCode = passport.State;
        else
            FPoint.Status = passport.State;
        FPoint.AddPoint = true;
    }
    chart::ChartSeries *cs = FChart->series(index);
    if (FPoint.ErrorCode != 0) {
        if (FPoint.AddPoint)
            FPoint.GoodValue = false;
    } else {
        FPoint.AddPoint = true;
        FPoint.Color = tcolor(cs->color());
    }
    // Pixel thinning: a point that lands within HorizontalQuality pixels of the last one at the same
    // height and with the same state changes nothing on the screen.
    const chart::SeriesData &d = cs->data();
    if (FPoint.AddPoint && FMap.valid && !d.isEmpty()) {
        const int last = d.count() - 1;
        const bool discrete = passport.ValueType == 2;
        const double y0 = discrete ? FMap.yr0 : FMap.yl0, yk = discrete ? FMap.yrk : FMap.ylk;
        // Heights are compared as they are drawn, so a discrete value gets the offset of its band.
        // In band 2, with a step of 1.5, the on state lies at 2 * 1.5 + 1 = 4.
        const double newY = discrete ? DiscretBand(index) * DiscretBandStep + FPoint.Value : FPoint.Value;
        const long xLast = std::lround(FMap.x0 + FMap.xk * d.x(last));
        const long xNew = std::lround(FMap.x0 + FMap.xk * FPoint.Time);
        const long yLast = std::lround(y0 + yk * d.y(last));
        const long yNew = std::lround(y0 + yk * newY);
        const QString label = FPoint.ErrorCode != 0 ? QString::number(FPoint.ErrorCode) : QString();
        // With HorizontalQuality at 3 and the last point at pixel 200, pixels 201 and 202 are
        // dropped and 203 is kept. The label test lets a change between good and bad through even
        // at the same height.
        if (xLast + HorizontalQuality > xNew && yLast == yNew && d.label(last) == label)
            FPoint.AddPoint = false;
    }
}

// Stores FPoint in the chart for the series named by SeriesIndex, in the way its value kind asks
// for. A bad value becomes a null point labelled with its error code. UpdateLegend and
// RedrawSelfWriter know errors by that label, so good points must stay without one.
void TTovTrend::RepaintChart(chart::ChartSeries *target) {
    if (!FPoint.AddPoint || !target)
        return;
    const int i = FPoint.SeriesIndex;
    if (i < 0 || i >= static_cast<int>(FSeries.size()))
        return;
    chart::SeriesData &d = target->data();
    // One point per time: a passport that still shows the same time would otherwise pile up copies
    // on one spot.
    if (d.indexOfX(FPoint.Time) >= 0)
        return;
    const QString label = QString::number(FPoint.ErrorCode);
    if (FSeries[static_cast<size_t>(i)].ValueKind() == 2) {
        const double y = DiscretBand(i) * DiscretBandStep + FPoint.Value;
        if (FPoint.GoodValue) {
            d.add(FPoint.Time, y);
        } else {
            // The null point is put into its band afterwards, through the index that addNull
            // returned. Its height matters even though the value is bad, because RedrawSelfWriter
            // places the pen mark at the last point.
            const int k = d.addNull(FPoint.Time, label);
            d.setY(k, y);
        }
    } else if (FSeries[static_cast<size_t>(i)].ValueKind() == 1) {
        if (FPoint.GoodValue) {
            d.add(FPoint.Time, FPoint.Value);
        } else {
            // A bad analog value keeps the height of the last point, so the pen mark stays where
            // the curve ended instead of jumping to 0. Only an empty series uses 0.
            const double y = d.isEmpty() ? 0 : d.y(d.count() - 1);
            const int k = d.addNull(FPoint.Time, label);
            d.setY(k, y);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Series

bool TTovTrend::CreateNewSerie(bool keepArray) {
    // Adds a curve to the chart and, unless keepArray is set, the matching record at the end of
    // FSeries. Passing true is for a record that is already there; otherwise the two lists would
    // differ in length.
    try {
        chart::ChartSeries *cs = FChart->addSeries(chart::SeriesKind::Line);
        cs->setActive(true);
        cs->setXDateTime(true);
        if (!keepArray)
            FSeries.emplace_back();
        return true;
    } catch (...) {
        platform::showMessageBox(QStringLiteral("Ошибка"), QStringLiteral("Невозможно добавить график"),
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
        return false;
    }
}

void TTovTrend::AssignSerie(int index) {
    if (index < 0 || index >= static_cast<int>(FSeries.size()))
        return;
    const SeriesPoints &s = FSeries[static_cast<size_t>(index)];
    AssignSerie(index, s.SeriesType, s.InvertStairs, s.Approximate, s.ValueKind(), s.LineWidth, s.SeriesColor, s.Name);
}

// Brings one curve in line with its settings. An unknown seriesType leaves the kind as it is, and
// an index outside the chart is ignored. The value kind picks the axis: 1 the analog scale, 2 the
// right axis with the bands, and other kinds the left axis without a change to the stairs.
void TTovTrend::AssignSerie(int index, uint8_t seriesType, bool invertStairs, bool approximate, uint8_t valueKind,
                            int lineWidth, TColor color, const QString &title) {
    if (index < 0 || index >= FChart->seriesCount())
        return;
    chart::ChartSeries *cs = FChart->series(index);
    switch (seriesType) {
    case 1:
        cs->setKind(chart::SeriesKind::Line);
        break;
    case 2:
        cs->setKind(chart::SeriesKind::FastLine);
        break;
    case 3:
        cs->setKind(chart::SeriesKind::Area);
        break;
    case 4:
        cs->setKind(chart::SeriesKind::Point);
        break;
    default:
        break;
    }
    cs->setColor(qcolor(color));
    cs->setTitle(title);
    const SeriesPoints *s = index < static_cast<int>(FSeries.size()) ? &FSeries[static_cast<size_t>(index)] : nullptr;
    // Read after setKind, so it speaks of the new kind. Fast lines get neither markers nor stairs
    // here.
    const bool lineLike = cs->kind() != chart::SeriesKind::FastLine;
    cs->setPenWidth(std::max(1, lineWidth));
    if (lineLike) {
        // A point series shows nothing without its markers.
        const bool markers = FShowPoints || cs->kind() == chart::SeriesKind::Point;
        cs->setPointerVisible(markers);
        if (markers && s) {
            cs->setPointerStyle(chart::pointerStyleFromOrdinal(s->PointStyle));
            // Size 0 is drawn as 3 while the record keeps its 0; SetShowPoints writes the 3 into
            // the record.
            const int size = s->PointSize == 0 ? 3 : s->PointSize;
            cs->setPointerWidth(size);
            cs->setPointerHeight(size);
        }
    }
    if (valueKind == 1) {
        // While the self writer axis exists, it carries the first analog curve and the left axis
        // carries the others. Both axes are kept at equal bounds, so all analog curves share one
        // scale.
        if (FSelfWriterAxis && index == GetFirstAnalogSerie())
            cs->setCustomVertAxis(FSelfWriterAxis);
        else
            cs->setVertAxis(chart::VertAxis::Left);
        FChart->leftAxis()->setTitle(QString());
        if (lineLike) {
            // Approximation joins the points by slopes; without it the curve moves in steps, and
            // invertStairs turns the form of the step round.
            cs->setStairs(!approximate);
            cs->setInvertedStairs(invertStairs);
        }
    } else if (valueKind == 2) {
        cs->setVertAxis(chart::VertAxis::Right);
        if (lineLike) {
            cs->setStairs(true);
            cs->setInvertedStairs(false);
        }
    } else {
        cs->setVertAxis(chart::VertAxis::Left);
    }
}

// Gives -1 if there is no analog series, so the result must be tested before it is used as an
// index.
int TTovTrend::GetFirstAnalogSerie() const {
    for (size_t i = 0; i < FSeries.size(); ++i)
        if (FSeries[i].ValueKind() == 1)
            return static_cast<int>(i);
    return -1;
}

uint8_t TTovTrend::SeriesType(const chart::ChartSeries *series) {
    return static_cast<uint8_t>(THistoryTrendFrame::SeriesType(series));
}

int TTovTrend::DiscretCount() const {
    return static_cast<int>(
        std::count_if(FSeries.begin(), FSeries.end(), [](const SeriesPoints &s) { return s.ValueKind() == 2; }));
}

// Counts the discrete series behind the given one, so the last lies in band 0 and the first in the
// highest band. For the value kinds 2, 1, 2, 2 the series 0, 2 and 3 get the bands 2, 1 and 0. A
// discrete series that comes or goes therefore changes the band of those before it.
int TTovTrend::DiscretBand(int index) const {
    int b = 0;
    for (size_t i = static_cast<size_t>(std::max(0, index + 1)); i < FSeries.size(); ++i)
        b += FSeries[i].ValueKind() == 2 ? 1 : 0;
    return b;
}

// Fits the right axis to n bands, each 1 high and DiscretBandStep apart, with a small rim at both
// ends. With a step of 2, a shift of 10 and two series the bounds are -0.05 and 2 * 1 + 1 + 0.05 =
// 3.05. Without discrete series the axis stays as it is, which also avoids a division by zero.
void TTovTrend::SetDiscretAxis() {
    const int n = DiscretCount();
    if (n == 0)
        return;
    chart::ChartAxis *r = FChart->rightAxis();
    r->setMinMax(-(DiscretSeriesShift / 100.0) / n, DiscretBandStep * (n - 1) + 1 + (DiscretSeriesShift / 100.0) / n);
}

// The band offset is part of each stored y, so a change in the number of bands has to be carried
// out on the points themselves. Series behind index keep their band and are not touched.
void TTovTrend::ShiftDiscretSeries(int index, double dy) {
    for (int j = 0; j < index && j < static_cast<int>(FSeries.size()) && j < FChart->seriesCount(); ++j) {
        if (FSeries[static_cast<size_t>(j)].ValueKind() != 2)
            continue;
        chart::SeriesData &d = FChart->series(j)->data();
        for (int k = 0; k < d.count(); ++k)
            d.setY(k, d.y(k) + dy);
        FChart->series(j)->changedData();
    }
}

// For a discrete series that goes away: those before it come down by one band. It must run while
// index still fits both lists.
void TTovTrend::SqueezeDiscretSeries(int index) { ShiftDiscretSeries(index, -DiscretBandStep); }

// The opposite step, for a discrete series that comes in at index: those before it go up by one
// band.
void TTovTrend::DisplaceDiscretSeries(int index) { ShiftDiscretSeries(index, DiscretBandStep); }

// Replaces the points of a curve by random ones over the present window. Analog values lie in the
// measuring range of the passport, or in 0 to 100 if the picker gives none; series of a kind other
// than 1 or 2 end up empty.
void TTovTrend::FillSampleValues(int index, int count) {
    if (index < 0 || count < 1 || index >= FChart->seriesCount() || index >= static_cast<int>(FSeries.size()))
        return;
    const SeriesPoints &s = FSeries[static_cast<size_t>(index)];
    chart::ChartSeries *cs = FChart->series(index);
    cs->clear();
    const double lo = FChart->bottomAxis()->minimum(), w = FChart->bottomAxis()->maximum() - lo;
    double up = 100, down = 0;
    if (s.ValueKind() == 1) {
        TPasspInfo info;
        if (IJVParamPicker *picker = HistoryHost().JVParamPicker; picker && picker->GetPasspInfo(&s.Passport.Head, &info)) {
            up = info.UpMeasuringBorder;
            down = info.DownMeasuringBorder;
        }
    }
    // The limit for bounded must be above 0 and fit an int, so a range under 1 or too large
    // becomes 1, and the samples then equal the lower border. With the borders 50 and 150 the
    // limit is 100 and values run from 50 to 149.
    const double span = std::trunc(up - down);
    const int range = span >= 1 && span < 2147483647.0 ? static_cast<int>(span) : 1;
    QRandomGenerator *g = QRandomGenerator::global();
    const int band = DiscretBand(index);
    for (int k = 0; k < count; ++k) {
        // Dividing by count - 1 puts the last point on the right edge. A single point goes to the
        // left edge, as the divisor would be 0.
        const double x = count > 1 ? lo + k * w / (count - 1) : lo;
        // For a discrete series, bounded(3) / 2.0 gives 0, 0.5 or 1, cut to 0, 0 and 1, so about
        // one sample in three is on.
        if (s.ValueKind() == 1)
            cs->add(x, down + g->bounded(range));
        else if (s.ValueKind() == 2)
            cs->add(x, band * DiscretBandStep + std::trunc(g->bounded(3) / 2.0));
    }
}

// The legend is written through the series titles, each made from the last point of its curve.
// FWhatShowInLegend 0 gives value and name, 1 the name alone and 2 the value alone.
void TTovTrend::UpdateLegend() {
    try {
        int k = 0;
        const int n = std::min(static_cast<int>(FSeries.size()), FChart->seriesCount());
        QString zeros(FValuePrecision, QLatin1Char('0'));
        const std::string mask = (QStringLiteral("0.") + zeros).toStdString();
        // Runs from the last series to the first so that k, raised at each discrete one, equals
        // its band plus 1 without a separate count for every series.
        for (int i = n - 1; i >= 0; --i) {
            const SeriesPoints &s = FSeries[static_cast<size_t>(i)];
            chart::ChartSeries *cs = FChart->series(i);
            const chart::SeriesData &d = cs->data();
            const bool discrete = s.ValueKind() == 2;
            if (discrete)
                ++k;
            const QString tail = FWhatShowInLegend == 0 ? QStringLiteral("| ") + s.Name : QString();
            QString text;
            if (FWhatShowInLegend == 1) {
                text = s.Name;
            } else if (d.isEmpty()) {
                text = QStringLiteral("нет данных");
                if (FWhatShowInLegend == 0)
                    text += QStringLiteral(" | ") + s.Name;
            } else if (const QString label = d.label(d.count() - 1); !label.isEmpty()) {
                text = QStringLiteral(" Ош.") + label + tail;
            } else if (discrete) {
                // Taking off the band offset leaves 0 or 1. With a step of 2 and k at 3, a stored
                // height of 5 gives 5 - 4 = 1, which is on.
                const double y = d.y(d.count() - 1) - DiscretBandStep * (k - 1);
                text = (std::lround(y) == 1 ? QStringLiteral("Вкл. ") : QStringLiteral("Откл.")) + tail;
            } else {
                text = QString::fromStdString(platform::format::formatFloat(mask, d.y(d.count() - 1))) +
                       QLatin1Char(' ') + s.MeasureUnits + tail;
            }
            if (cs->title() != text)
                cs->setTitle(text);
        }
    } catch (...) {
    }
}

// With automatic borders, fits the analog scale to the stored points. The left axis and the self
// writer axis get the same bounds, because the first analog curve is drawn against one and the
// rest against the other.
void TTovTrend::SetSelfWriterAxisBounds() {
    if (!FAutomaticBorders)
        return;
    try {
        const int first = GetFirstAnalogSerie();
        if (first < 0 || first >= FChart->seriesCount())
            return;
        // Only the analog series count: the discrete bands have a scale of their own.
        bool any = false;
        double lo = 0, hi = 0;
        for (int i = first; i < FChart->seriesCount() && i < static_cast<int>(FSeries.size()); ++i) {
            if (FSeries[static_cast<size_t>(i)].ValueKind() != 1)
                continue;
            chart::ChartSeries *cs = FChart->series(i);
            // The first analog series counts even while it is hidden; the other hidden curves do
            // not stretch the scale.
            if (i != first && !cs->active())
                continue;
            double l, h;
            if (!cs->data().yRange(l, h, false))
                continue;
            // The flag any keeps the starting zeros out of the result: ranges of 20 to 30 and 25
            // to 60 give 20 to 60, not 0 to 60.
            lo = any ? std::min(lo, l) : l;
            hi = any ? std::max(hi, h) : h;
            any = true;
        }
        if (!any)
            return;
        chart::ChartAxis *left = FChart->leftAxis();
        if (hi != left->maximum() || lo != left->minimum()) {
            left->setMinMax(lo, hi);
            if (FSelfWriterAxis)
                FSelfWriterAxis->setMinMax(lo, hi);
            FChart->scheduleRepaint();
        }
    } catch (...) {
    }
}

// Turns the recorder look on or off. When on, the first analog curve moves to a custom axis on the
// other side that copies the left one; when off, it returns to the left axis and the custom axis
// is removed. Without series nothing happens. Calling it again while on is allowed: the axis is
// created once and then only refreshed.
void TTovTrend::SwapSelfWriterMode(bool on) {
    if (FSeries.empty() || FChart->seriesCount() == 0)
        return;
    const int first = GetFirstAnalogSerie();
    chart::ChartAxis *left = FChart->leftAxis();
    if (on) {
        const int r = FChart->plotRect().right();
        if (r > 0 && r != FSelfWriterX)
            FSelfWriterX = r;
        if (first >= 0 && first < FChart->seriesCount()) {
            if (!FSelfWriterAxis) {
                FSelfWriterAxis = FChart->addCustomAxis(false);
                chart::ChartAxis *a = FSelfWriterAxis;
                a->setLabelsColor(left->labelsColor());
                a->setValueFormat(left->valueFormat());
                a->setIncrement(left->increment());
                a->setGridVisible(false);
                a->setLogarithmic(left->logarithmic());
                a->setInverted(left->inverted());
            }
            FChart->series(first)->setCustomVertAxis(FSelfWriterAxis);
            // Bounds, visibility and font follow the left axis on each call, unlike the traits
            // above, which are copied once at creation.
            FSelfWriterAxis->setMinMax(left->minimum(), left->maximum());
            FSelfWriterAxis->setVisible(left->visible());
            FSelfWriterAxis->setOtherSide(true);
            FSelfWriterAxis->setAxisVisible(false);
            FSelfWriterAxis->setLabelsFont(left->labelsFont());
            FSelfWriterAxis->setPositionPercent(0);
        }
    } else {
        if (first >= 0 && first < FChart->seriesCount())
            FChart->series(first)->setVertAxis(chart::VertAxis::Left);
        if (FSelfWriterAxis) {
            // Curves still on the axis are taken off before it is removed, so that none is left
            // with a pointer to it.
            for (int i = 0; i < FChart->seriesCount(); ++i)
                if (FChart->series(i)->customVertAxis() == FSelfWriterAxis)
                    FChart->series(i)->setVertAxis(chart::VertAxis::Left);
            FChart->removeCustomAxis(FSelfWriterAxis);
            FSelfWriterAxis = nullptr;
        }
        left->setAutomatic(FAutomaticBorders);
    }
}

// The order counts. The bands before index are shifted while the old index still holds, then both
// lists lose the same place, and the right axis is fitted to the new number of bands.
void TTovTrend::DeleteSerie(int index) {
    if (index < 0 || index >= static_cast<int>(FSeries.size()) || index >= FChart->seriesCount())
        return;
    const int firstAnalog = GetFirstAnalogSerie();
    if (FSeries[static_cast<size_t>(index)].ValueKind() == 2)
        SqueezeDiscretSeries(index);
    FSeries.erase(FSeries.begin() + index);
    FChart->removeSeries(FChart->series(index));
    SetDiscretAxis();
    // firstAnalog was taken before the erase, so equality means that the self writer axis has just
    // lost its curve. The next analog one takes it over.
    if (index == firstAnalog && FSelfWriterAxis) {
        const int next = GetFirstAnalogSerie();
        if (next >= 0 && next < FChart->seriesCount())
            FChart->series(next)->setCustomVertAxis(FSelfWriterAxis);
    }
    FChart->scheduleRepaint();
}

// Works on plain lines only; the other kinds keep their markers as they are. A size of 0 becomes 3
// in the record as well, and so goes into the saved settings.
void TTovTrend::SetShowPoints(bool on) {
    FShowPoints = on;
    for (int i = 0; i < FChart->seriesCount() && i < static_cast<int>(FSeries.size()); ++i) {
        chart::ChartSeries *cs = FChart->series(i);
        if (cs->kind() != chart::SeriesKind::Line)
            continue;
        SeriesPoints &s = FSeries[static_cast<size_t>(i)];
        cs->setPointerVisible(on);
        if (on) {
            if (s.PointSize == 0)
                s.PointSize = 3;
            cs->setPointerStyle(chart::pointerStyleFromOrdinal(s.PointStyle));
            cs->setPointerWidth(s.PointSize);
            cs->setPointerHeight(s.PointSize);
        }
    }
}

// Picks label format and step by the window width. One minute gives hh:nn:ss with a step of a
// second, exactly two minutes give hh:nn with a step of a minute, and a full day gives day and
// hour with a step of an hour.
void TTovTrend::CalculateDateTimeFormat() {
    chart::ChartAxis *b = FChart->bottomAxis();
    // Whole milliseconds: a width of whole seconds lands on the side of the table it names.
    const double w = std::round((b->maximum() - b->minimum()) * 86400000.0) / 86400000.0;
    if (w < 2 * kSecond) {
        b->setDateTimeFormat(QStringLiteral("nn:ss::zz"));
        b->setIncrement(0.01 * kSecond);
    } else if (w < 2 * kMinute) {
        b->setDateTimeFormat(QStringLiteral("hh:nn:ss"));
        b->setIncrement(kSecond);
    } else if (w < 1) {
        b->setDateTimeFormat(QStringLiteral("hh:nn"));
        b->setIncrement(kMinute);
    } else {
        b->setDateTimeFormat(QStringLiteral("dd mmm hh ч"));
        b->setIncrement(1.0 / 24);
    }
}

double TTovTrend::IntervalWidth() const { return FChart->bottomAxis()->maximum() - FChart->bottomAxis()->minimum(); }

// Puts the end of the window at the present moment and the start days before it, so 1.0 / 24 shows
// the last hour. Stored points stay until PasspsChanged trims them.
void TTovTrend::SetIntervalWidth(double days) {
    const TDateTime now = Now();
    FChart->bottomAxis()->setMinMax(now - days, now);
    // The labels follow the new width (a one-minute window would repeat "hh:nn").
    CalculateDateTimeFormat();
}

// The font is also kept in a field, because writeSettings saves the field and does not ask the
// axis.
void TTovTrend::SetLeftAxisFont(const TFont &font) {
    FLeftAxisFont = font;
    applyFont(font, FChart->leftAxis());
    applyFont(font, FSelfWriterAxis);
}

void TTovTrend::SetBottomAxisFont(const TFont &font) {
    FBottomAxisFont = font;
    applyFont(font, FChart->bottomAxis());
}

void TTovTrend::SetLegendFont(const TFont &font) {
    FLegendFont = font;
    const QColor color = platform::color::toQColor(font.Color.Value);
    FChart->legend()->setFont(font.toQFont());
    FChart->legend()->setFontColor(color.isValid() ? color : QColor(Qt::black));
}

// ---------------------------------------------------------------------------------------------
// Drawing hooks

void TTovTrend::RedrawSelfWriter(QPainter *painter) {
    // For each active curve with points this draws a pen mark at the right edge of the plot, at
    // the height of the last point, and where allowed a level line that leads to it.
    if (!painter)
        return;
    try {
        const int right = FChart->plotRect().right();
        // A repaint is requested only when the edge has moved. Without the test, each paint would
        // ask for the next one.
        if (right > 0 && right != FSelfWriterX) {
            FSelfWriterX = right;
            FChart->scheduleRepaint();
        }
        const int r = FSelfWriterX;
        chart::ChartAxis *left = FChart->leftAxis();
        // Brings the self writer axis back in step when only the left scale was changed, as
        // readSettings does.
        if (FSelfWriterAxis &&
            (FSelfWriterAxis->minimum() != left->minimum() || FSelfWriterAxis->maximum() != left->maximum()))
            FSelfWriterAxis->setMinMax(left->minimum(), left->maximum());
        const double bmin = FChart->bottomAxis()->minimum();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        for (int i = 0; i < FChart->seriesCount(); ++i) {
            chart::ChartSeries *cs = FChart->series(i);
            const chart::SeriesData &d = cs->data();
            if (!cs->active() || d.isEmpty())
                continue;
            const int last = d.count() - 1;
            const QPointF p = cs->pointPosition(last);
            const int x = static_cast<int>(std::lround(p.x())), y = static_cast<int>(std::lround(p.y()));
            // An empty label means a good point. After an error, or if the last point is not right
            // of the window start, the pen mark stands without a line.
            if (d.label(last).isEmpty() && d.x(last) > bmin) {
                painter->setPen(QPen(cs->color(), std::max(1, cs->penWidth()), Qt::SolidLine));
                painter->drawLine(x, y, r, y);
            }
            painter->setPen(QPen(cs->color(), 1, Qt::SolidLine));
            for (int k = 1; k <= 4; ++k) {
                // Four nested triangles fill the mark, with the tip towards the plot. The first
                // spans r + 1 to r + 8 with a half height of 4, the last r + 4 to r + 5 with a
                // half height of 1.
                const QPoint pts[] = {{r + k, y}, {r + 9 - k, y + 5 - k}, {r + 9 - k, y - 5 + k}, {r + k, y}};
                painter->drawPolyline(pts, 4);
            }
        }
        painter->restore();
    } catch (...) {
    }
}

void TTovTrend::ShowDiscretBackground(QPainter *painter) {
    if (!FPaintDiscretBackground || !painter)
        return;
    const int n = DiscretCount();
    if (n == 0)
        return;
    const QRect plot = FChart->plotRect();
    chart::ChartAxis *ax = FChart->rightAxis();
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(qcolor(FDiscretBackgroundColor), Qt::DiagCrossPattern));
    // Each strip covers its band from off to on, with the same offsets that RepaintChart adds to
    // the values.
    for (int b = 0; b < n; ++b) {
        const double y1 = ax->calcPosValue(DiscretBandStep * b);
        const double y2 = ax->calcPosValue(DiscretBandStep * b + 1);
        // Pixels grow downwards while values usually grow upwards, so the edges are put in order
        // first; this also serves an inverted axis.
        painter->drawRect(QRectF(QPointF(plot.left() + 1, std::min(y1, y2)),
                                 QPointF(plot.right() - 1, std::max(y1, y2))));
    }
    painter->restore();
}

// ---------------------------------------------------------------------------------------------
// Context menu

void TTovTrend::ClearMenu() {
    if (!FPopupMenu)
        return;
    // Clearing the menu deletes the actions it owns, so the pointers in FMenuItems must go in the
    // same step.
    FPopupMenu->clear();
    FMenuItems.clear();
}

// Builds one check entry per curve and the group commands below them. The entries hold series
// indexes as of this moment, so they fit only the present set of series, and a changed set needs a
// new menu.
void TTovTrend::RebuildPopupMenu() {
    ClearMenu();
    auto add = [this](QAction *a) {
        FMenuItems.push_back(a);
        return a;
    };
    const int n = std::min(static_cast<int>(FSeries.size()), FChart->seriesCount());
    std::vector<QAction *> checks;
    for (int i = 0; i < n; ++i) {
        QAction *a = add(FPopupMenu->addAction(FSeries[static_cast<size_t>(i)].Name));
        a->setCheckable(true);
        a->setChecked(FChart->series(i)->active());
        // The signal comes for a click as well as for setChecked, so the group commands only have
        // to set the marks and the curves follow.
        connect(a, &QAction::toggled, this, [this, i](bool on) {
            if (i < FChart->seriesCount())
                FChart->series(i)->setActive(on);
        });
        checks.push_back(a);
    }
    // The list of entries is captured by value, because the local vector is gone by the time a
    // command is clicked.
    auto setAll = [this, checks](auto pick, bool on) {
        for (size_t i = 0; i < checks.size(); ++i)
            if (pick(FSeries[i]))
                checks[i]->setChecked(on);
    };
    if (n > 0) {
        add(FPopupMenu->addSeparator());
        connect(add(FPopupMenu->addAction(QStringLiteral("Показать все графики"))), &QAction::triggered, this,
                [setAll] { setAll([](const SeriesPoints &) { return true; }, true); });
        connect(add(FPopupMenu->addAction(QStringLiteral("Скрыть все графики"))), &QAction::triggered, this,
                [setAll] { setAll([](const SeriesPoints &) { return true; }, false); });
        const bool analog = std::any_of(FSeries.begin(), FSeries.end(), [](auto &s) { return s.ValueKind() == 1; });
        const bool other = std::any_of(FSeries.begin(), FSeries.end(), [](auto &s) { return s.ValueKind() != 1; });
        // Hiding one sort is offered only if analog curves stand beside others; with analog curves
        // alone it would do the same as hiding all.
        if (analog && other) {
            connect(add(FPopupMenu->addAction(QStringLiteral("Скрыть аналоговые"))), &QAction::triggered, this,
                    [setAll] { setAll([](const SeriesPoints &s) { return s.ValueKind() == 1; }, false); });
            connect(add(FPopupMenu->addAction(QStringLiteral("Скрыть дискретные"))), &QAction::triggered, this,
                    [setAll] { setAll([](const SeriesPoints &s) { return s.ValueKind() == 2; }, false); });
        }
    }
    add(FPopupMenu->addSeparator());
    QAction *points = add(FPopupMenu->addAction(QStringLiteral("Точки")));
    // The flag is read at the click and not while the menu is built, so each use flips the present
    // state.
    connect(points, &QAction::triggered, this, [this] { SetShowPoints(!FShowPoints); });
}

// ---------------------------------------------------------------------------------------------
// ControlXML

void TTovTrend::GetXMLControlData(pugi::xml_node node) {
    try {
        // The kept element goes out in place of the present settings, so a save does not lose what
        // an incomplete load failed to read.
        if (FKeptXML) {
            node.append_copy(FKeptXML->first_child());
            return;
        }
        writeSettings(node.append_child("TovTrend"));
    } catch (const std::exception &e) {
        platform::log::warning(std::string("TovTrend: ") + e.what());
    }
}

// Element names and nesting must match what readSettings looks up. Margins, bevels and most legend
// values are taken from the chart, which is where they are stored; fonts, flags and series data
// come from the fields.
void TTovTrend::writeSettings(pugi::xml_node root) const {
    chart::Chart *c = FChart;
    pugi::xml_node g = root.append_child("General");
    addBool(g, "UseLocalTime", FUseLocalTime);
    addInt(g, "Color", tcolor(c->color()).Value);
    addInt(g, "ValuePrecision", FValuePrecision);
    addInt(g, "BordersMargins", FBordersMargins);
    addBool(g, "PaintDiscretBackground", FPaintDiscretBackground);
    addInt(g, "DiscretBackgroundColor", FDiscretBackgroundColor.Value);
    addBool(g, "ShowPoints", FShowPoints);
    addInt(g, "MarginLeft", std::lround(c->marginLeft()));
    addInt(g, "MarginRight", std::lround(c->marginRight()));
    addInt(g, "MarginTop", std::lround(c->marginTop()));
    addInt(g, "MarginBottom", std::lround(c->marginBottom()));
    addInt(g, "BevelInner", static_cast<int>(c->bevelInner()));
    addInt(g, "BevelOuter", static_cast<int>(c->bevelOuter()));

    pugi::xml_node a = root.append_child("Axis");
    addBool(a, "AxisVisible", FAxisVisible);
    pugi::xml_node la = a.append_child("LeftAxis");
    chart::ChartAxis *left = c->leftAxis();
    addBool(la, "AutomaticBorders", FAutomaticBorders);
    addBool(la, "AutomaticMinimum", left->automaticMinimum());
    addBool(la, "AutomaticMaximum", left->automaticMaximum());
    addReal(la, "Minimum", left->minimum());
    addReal(la, "Maximum", left->maximum());
    addReal(la, "Increment", left->increment());
    // Saves the axis's own flag and not what the chart shows, since the chart also obeys
    // FAxisVisible; with all axes hidden, the separate choice would be lost.
    addBool(la, "Visible", FLeftAxisVisible);
    writeFont(la, FLeftAxisFont);
    addBool(a, "BottomAxisVisible", FBottomAxisVisible);
    // Whole milliseconds, so that a load and a save give the same text.
    addReal(a, "IntervalWidth", std::round(IntervalWidth() * 86400000.0) / 86400000.0);
    addInt(a, "LabelsAngle", c->bottomAxis()->labelsAngle());
    addInt(a, "LabelsSize", c->bottomAxis()->labelsSize());
    writeFont(a, FBottomAxisFont);

    pugi::xml_node l = root.append_child("Legend");
    chart::ChartLegend *lg = c->legend();
    addBool(l, "Visible", lg->visible());
    addInt(l, "Alignment", static_cast<int>(lg->alignment()));
    addInt(l, "HorizMargin", lg->horizMargin());
    addInt(l, "VertMargin", lg->vertMargin());
    addInt(l, "Color", tcolor(lg->color()).Value);
    // Transparency is written as a brush style: 1 is transparent, and on reading every other
    // number means a filled background.
    addInt(l, "BrushStyle", lg->transparent() ? 1 : 0);
    addBool(l, "FrameVisible", lg->frameVisible());
    addInt(l, "FrameColor", tcolor(lg->frameColor()).Value);
    addInt(l, "TopPos", lg->topPos());
    addInt(l, "ColorWidth", lg->colorWidth());
    addBool(l, "ResizeChart", lg->resizeChart());
    addBool(l, "Inverted", lg->inverted());
    addInt(l, "ShadowColor", tcolor(lg->shadowColor()).Value);
    addInt(l, "ShadowSize", lg->shadowSize());
    addInt(l, "WhatShowInLegend", FWhatShowInLegend);
    writeFont(l, FLegendFont);

    pugi::xml_node ss = root.append_child("Series");
    for (size_t i = 0; i < FSeries.size(); ++i) {
        const SeriesPoints &s = FSeries[i];
        pugi::xml_node e = ss.append_child("Serie");
        e.append_attribute("Name").set_value(s.Name.toStdString().c_str());
        pugi::xml_node p = e.append_child("Passport");
        addInt(p, "StationID", s.Passport.Head.StationID);
        addInt(p, "PassportType", s.Passport.Head.PasspType);
        addInt(p, "ValueType", s.Passport.ValueType);
        addInt(p, "PassportID", s.Passport.Head.PasspID);
        addInt(p, "GroupID", s.Passport.Head.GroupID);
        addInt(e, "SeriesType", s.SeriesType);
        // The curve's colour has priority over the record, which serves only if the chart has no
        // curve at this index.
        const TColor color = static_cast<int>(i) < c->seriesCount() ? tcolor(c->series(static_cast<int>(i))->color())
                                                                     : s.SeriesColor;
        addInt(e, "SeriesColor", color.Value);
        addBool(e, "UseParameterIDAsSeriesName", s.UseParameterIDAsSeriesName);
        addInt(e, "LineWidth", s.LineWidth);
        addBool(e, "Approximate", s.Approximate);
        addBool(e, "InvertStairs", s.InvertStairs);
        add(e, "MeasureUnits", s.MeasureUnits);
        addInt(e, "PointSize", s.PointSize);
        addInt(e, "PointStyle", s.PointStyle);
    }
}

// Gives the present settings as text and passes over FKeptXML, so it can differ from what
// GetXMLControlData writes after an incomplete load.
std::string TTovTrend::SettingsText() const {
    pugi::xml_document doc;
    writeSettings(doc.append_child("TovTrend"));
    std::ostringstream out;
    doc.save(out);
    return out.str();
}

namespace {
// Clamps before the cast: a stored 300 with the limits 0 and 255 becomes 255, where a bare cast to
// uint8_t would wrap to 44.
template <class T> T readNum(pugi::xml_node n, const char *name, long long lo, long long hi) {
    return static_cast<T>(std::clamp<long long>(readInt(n, name), lo, hi));
}
} // namespace

// An exception from readSettings is logged and counts as an incomplete load. The element kept from
// an earlier load is dropped first, so it cannot outlive that load. Legend, bands and repaint
// follow in either case, because even a partial load may have added series.
void TTovTrend::SetXMLControlData(pugi::xml_node node) {
    FKeptXML.reset();
    bool complete = true;
    try {
        complete = readSettings(node);
    } catch (const std::exception &e) {
        complete = false;
        platform::log::warning(std::string("TovTrend: ") + e.what());
    }
    if (!complete) {
        // The load ended early: what was read stays, and the element given is written back as it was.
        if (pugi::xml_node root = node.child("TovTrend")) {
            FKeptXML = std::make_unique<pugi::xml_document>();
            FKeptXML->append_copy(root);
        }
    }
    UpdateLegend();
    SetDiscretAxis();
    FChart->scheduleRepaint();
}

// An axis shows only if both the common switch and its own flag are on. The self writer axis
// follows the flag of the left one, whose scale it repeats.
void TTovTrend::ApplyAxesVisible() {
    FChart->leftAxis()->setVisible(FAxisVisible && FLeftAxisVisible);
    FChart->bottomAxis()->setVisible(FAxisVisible && FBottomAxisVisible);
    if (FSelfWriterAxis)
        FSelfWriterAxis->setVisible(FAxisVisible && FLeftAxisVisible);
}

// An exception in General or Axis outside an inner try leaves the method, and nothing after it is
// loaded. Values with a try of their own fall back to defaults and the load still counts as
// complete. Errors in Legend or in a Serie are caught here: reading goes on, but the result is
// false.
bool TTovTrend::readSettings(pugi::xml_node node) {
    pugi::xml_node root = child(node, "TovTrend");
    chart::Chart *c = FChart;
    pugi::xml_node g = child(root, "General");
    FUseLocalTime = readBool(g, "UseLocalTime");
    c->setColor(qcolor(static_cast<int32_t>(readInt(g, "Color"))));
    FValuePrecision = readNum<uint8_t>(g, "ValuePrecision", 0, 20);
    FBordersMargins = readNum<uint8_t>(g, "BordersMargins", 0, 255);
    FPaintDiscretBackground = readBool(g, "PaintDiscretBackground");
    FDiscretBackgroundColor = static_cast<int32_t>(readInt(g, "DiscretBackgroundColor"));
    try {
        FShowPoints = readBool(g, "ShowPoints");
    } catch (const std::exception &) {
        FShowPoints = false;
    }
    try {
        // The six values stand or fall together: one failed read sets them all to the defaults
        // below.
        const double ml = readNum<int>(g, "MarginLeft", 0, 100), mr = readNum<int>(g, "MarginRight", 0, 100),
                     mt = readNum<int>(g, "MarginTop", 0, 100), mb = readNum<int>(g, "MarginBottom", 0, 100);
        const int bi = readNum<int>(g, "BevelInner", 0, 2), bo = readNum<int>(g, "BevelOuter", 0, 2);
        c->setMarginLeft(ml);
        c->setMarginRight(mr);
        c->setMarginTop(mt);
        c->setMarginBottom(mb);
        c->setBevelInner(chart::bevelStyleFromOrdinal(bi));
        c->setBevelOuter(chart::bevelStyleFromOrdinal(bo));
    } catch (const std::exception &) {
        c->setMarginLeft(0);
        c->setMarginRight(5);
        c->setMarginTop(0);
        c->setMarginBottom(0);
        c->setBevelInner(chart::BevelStyle::Lowered);
        c->setBevelOuter(chart::BevelStyle::Raised);
    }

    pugi::xml_node a = child(root, "Axis");
    FAxisVisible = readBool(a, "AxisVisible");
    // Repeated after each flag that is read, so the chart matches the flags even if a later read
    // throws.
    ApplyAxesVisible();
    pugi::xml_node la = child(a, "LeftAxis");
    chart::ChartAxis *left = c->leftAxis();
    FAutomaticBorders = readBool(la, "AutomaticBorders");
    const bool autoMin = readBool(la, "AutomaticMinimum");
    const bool autoMax = readBool(la, "AutomaticMaximum");
    left->setAutomaticMinimum(autoMin);
    left->setAutomaticMaximum(autoMax);
    const double lo = readReal(la, "Minimum");
    const double hi = readReal(la, "Maximum");
    left->setMinimum(lo);
    left->setMaximum(hi);
    // The flags go in again after the bounds, so that they end as stored even if setting a bound
    // changes them.
    left->setAutomaticMinimum(autoMin);
    left->setAutomaticMaximum(autoMax);
    left->setIncrement(readReal(la, "Increment"));
    FLeftAxisVisible = readBool(la, "Visible");
    ApplyAxesVisible();
    TFont scratch = TSerieLeftAxis::DefaultTrendFont();
    TFont font;
    readFont(la, scratch, font);
    SetLeftAxisFont(font);
    FBottomAxisVisible = readBool(a, "BottomAxisVisible");
    ApplyAxesVisible();
    // Only the width is stored and no times, so after a load the window ends at the present
    // moment.
    SetIntervalWidth(readReal(a, "IntervalWidth"));
    try {
        const int angle = readNum<int>(a, "LabelsAngle", 0, 360), size = readNum<int>(a, "LabelsSize", 0, 10000);
        c->bottomAxis()->setLabelsAngle(angle);
        c->bottomAxis()->setLabelsSize(size);
    } catch (const std::exception &) {
        c->bottomAxis()->setLabelsAngle(0);
        c->bottomAxis()->setLabelsSize(0);
    }
    readFont(a, scratch, font);
    SetBottomAxisFont(font);

    bool complete = true;
    if (pugi::xml_node l = root.child("Legend")) {
        chart::ChartLegend *lg = c->legend();
        // The setters run as the values are read, so a failure keeps those before it; the series
        // below are read all the same.
        try {
            lg->setVisible(readBool(l, "Visible"));
            lg->setAlignment(chart::legendAlignmentFromOrdinal(readNum<int>(l, "Alignment", 0, 3)));
            lg->setHorizMargin(readNum<int>(l, "HorizMargin", 0, 1000));
            lg->setVertMargin(readNum<int>(l, "VertMargin", 0, 1000));
            lg->setColor(qcolor(static_cast<int32_t>(readInt(l, "Color"))));
            lg->setTransparent(readInt(l, "BrushStyle") == 1);
            lg->setFrameVisible(readBool(l, "FrameVisible"));
            lg->setFrameColor(qcolor(static_cast<int32_t>(readInt(l, "FrameColor"))));
            lg->setTopPos(readNum<int>(l, "TopPos", 0, 100));
            lg->setColorWidth(readNum<int>(l, "ColorWidth", 0, 100));
            lg->setResizeChart(readBool(l, "ResizeChart"));
            lg->setInverted(readBool(l, "Inverted"));
            lg->setShadowColor(qcolor(static_cast<int32_t>(readInt(l, "ShadowColor"))));
            lg->setShadowSize(readNum<int>(l, "ShadowSize", 0, 1000));
            try {
                FWhatShowInLegend = readNum<uint8_t>(l, "WhatShowInLegend", 0, 2);
            } catch (const std::exception &) {
                FWhatShowInLegend = 0;
            }
            readFont(l, scratch, font);
            SetLegendFont(font);
        } catch (const std::exception &) {
            complete = false;
        }
    }

    if (pugi::xml_node ss = root.child("Series")) {
        for (pugi::xml_node e = ss.child("Serie"); e; e = e.next_sibling("Serie")) {
            if (!CreateNewSerie(false))
                continue;
            const int index = static_cast<int>(FSeries.size()) - 1;
            // This refers to an element of the vector, so no series may be added while it is in
            // use: growth could move the elements.
            SeriesPoints &s = FSeries.back();
            // Stands outside the try, as a missing attribute gives an empty name and no exception.
            s.Name = QString::fromUtf8(e.attribute("Name").value());
            try {
                pugi::xml_node p = child(e, "Passport");
                s.Passport.Head.StationID = readNum<uint8_t>(p, "StationID", 0, 255);
                s.Passport.Head.PasspType = readNum<uint8_t>(p, "PassportType", 0, 255);
                s.Passport.ValueType = readNum<uint8_t>(p, "ValueType", 0, 255);
                s.Passport.Head.PasspID = readNum<uint16_t>(p, "PassportID", 0, 65535);
                s.Passport.Head.GroupID = readNum<uint8_t>(p, "GroupID", 0, 255);
                s.SeriesType = readNum<uint8_t>(e, "SeriesType", 0, 255);
                s.SeriesColor = static_cast<int32_t>(readInt(e, "SeriesColor"));
                s.UseParameterIDAsSeriesName = readBool(e, "UseParameterIDAsSeriesName");
                s.LineWidth = readNum<uint8_t>(e, "LineWidth", 0, 255);
                s.Approximate = readBool(e, "Approximate");
                // A failed read here means false and does not stop the rest of the series from
                // being read.
                try {
                    s.InvertStairs = readBool(e, "InvertStairs");
                } catch (const std::exception &) {
                    s.InvertStairs = false;
                }
                s.MeasureUnits = e.child("MeasureUnits") ? nodeText(e.child("MeasureUnits")) : QString();
                s.PointSize = readNum<uint8_t>(e, "PointSize", 0, 255);
                if (s.PointSize == 0)
                    s.PointSize = 3;
                s.PointStyle = readNum<uint8_t>(e, "PointStyle", 0, 255);
            } catch (const std::exception &) {
                // Values read before the failure stay in the record. The size is read near the
                // end, so it is set here to the same 3 that replaces a 0.
                s.PointSize = 3;
                complete = false;
            }
            // Runs for a partly read series too, so that its curve matches whatever the record
            // holds.
            AssignSerie(index);
            if (FChart->series(index)->kind() == chart::SeriesKind::Line)
                FChart->series(index)->setPointerVisible(FShowPoints);
        }
    }
    return complete;
}
