/*
 * Loads archive samples on a background thread and moves them into the line series of a chart. A
 * cycle, started by Resume, copies the axis range and the series list on the main thread, works
 * out which stretches are not loaded yet, and queries the archive once per database. The archive
 * callback fills a stage that each series shares with the loader, and applyStaged then moves the
 * stages into the chart on the main thread. lock_ guards the loaded range and the suspend, resume
 * and terminate flags; the loader reaches the chart and series_ through runOnMainThread. When the
 * clock goes back, local time repeats, so those samples are labelled and put back in true order.
 */
#include "VSL.h"

#include "Platform/Color.h"
#include "Platform/FileTime.h"
#include "Platform/Format/Format.h"
#include "Platform/Log.h"
#include "Platform/MainThread.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <limits>
#include <set>
#include <unordered_map>

using platform::chart::ChartSeries;
using platform::chart::SeriesData;

namespace {

// Date-times count days, so this is one second; it separates a new query from the range already
// loaded.
constexpr double kSecond = 1.0 / 86400.0;

QColor qColorOf(TColor c) { return platform::color::toQColor(static_cast<int32_t>(c)); }

// UTC date-time of a UTC FILETIME (0 for a time before 1899-12-30).
double utcDateTimeOfFileTime(int64_t ft) {
    if (ft < platform::kFileTimeAtDateTimeZero)
        return 0;
    // The subtraction is done on integers, because a present-day FILETIME is too large for a
    // double to hold every tick.
    return static_cast<double>(ft - platform::kFileTimeAtDateTimeZero) /
           static_cast<double>(platform::kFileTimeTicksPerDay);
}

// Seconds east of UTC in the process's zone at t, daylight saving included, for example 10800 for
// UTC+3. A failed conversion also gives 0.
long utcOffsetAt(time_t t) {
    struct tm tmv {};
    if (!localtime_r(&t, &tmv))
        return 0;
    return tmv.tm_gmtoff;
}

// Adding 0.5 and flooring rounds to the nearest second before 1970 too, where a plain cast would
// truncate toward zero.
time_t unixOfDateTime(double dt) { return static_cast<time_t>(std::floor((dt - platform::kDateTimeAtUnixEpoch) * 86400.0 + 0.5)); }
double dateTimeOfUnix(time_t t) { return static_cast<double>(t) / 86400.0 + platform::kDateTimeAtUnixEpoch; }

} // namespace

// Finds the moments when local time jumps back. It walks the range in half-hour steps, compares
// the UTC offsets at both ends of a step and bisects the step where they differ. A reversed range
// gives an empty list.
std::vector<TClockBack> clockBacksBetween(double fromUtc, double toUtc) {
    std::vector<TClockBack> out;
    // The negated comparison also rejects NaN. The limit of 3660 days bounds the walk to about
    // 176,000 steps, at 48 a day.
    if (!(toUtc >= fromUtc) || toUtc - fromUtc > 3660.0)
        return out;
    tzset();
    // Begin one day early, so that a second pass that starts before From is still known.
    time_t t = unixOfDateTime(fromUtc) - 86400;
    const time_t end = unixOfDateTime(toUtc);
    long off = utcOffsetAt(t);
    while (t < end) {
        const time_t next = std::min<time_t>(t + 1800, end);
        const long nextOff = utcOffsetAt(next);
        if (nextOff != off) {
            // The change lies in (t, next]: find its first second.
            time_t lo = t, hi = next;
            // lo keeps the old offset and hi does not, so when they are neighbours hi is the first
            // second of the new offset. A step of 1800 seconds takes at most 11 rounds.
            while (hi - lo > 1) {
                const time_t mid = lo + (hi - lo) / 2;
                if (utcOffsetAt(mid) == off)
                    lo = mid;
                else
                    hi = mid;
            }
            // Only a falling offset repeats local time. If 14400 drops to 10800 as the clock
            // reaches 03:00, then localStart is 02:00, localEnd is 03:00, and the second pass
            // covers the 3600 seconds from hi.
            if (nextOff < off) {
                TClockBack c;
                c.utcStart = dateTimeOfUnix(hi);
                c.utcEnd = dateTimeOfUnix(hi + (off - nextOff));
                c.localStart = dateTimeOfUnix(hi + nextOff);
                c.localEnd = dateTimeOfUnix(hi + off);
                out.push_back(c);
            }
        }
        off = nextOff;
        t = next;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

TVSeria::TVSeria(platform::chart::Chart *chart, const TVSeriaDef &def, bool pointsVisible)
    : Key(def.Key), ParamID(def.ParamID), DBName(def.DBName.left(38)), Shadow(std::make_shared<TVSeriaStage>()),
      chart_(chart) {
    series_ = chart->addSeries(platform::chart::SeriesKind::Line);
    series_->setXDateTime(true);
    // Points stay in the order they are added. Ordering by X would mix the two passes through a
    // repeated local hour.
    series_->setXOrder(platform::chart::XOrder::None);
    series_->setColor(qColorOf(def.Color));
    series_->setPointerVisible(pointsVisible);
    series_->setPointerStyle(platform::chart::pointerStyleFromOrdinal(def.PointerStyle));
    const int half = def.PointerStyle == 0 ? 2 : 3;
    series_->setPointerWidth(half);
    series_->setPointerHeight(half);
    // White as the pointer colour means that the markers take the colour of the line.
    fill_ = def.PointerColor == TColor(0xFFFFFF) ? qColorOf(def.Color) : qColorOf(def.PointerColor);
    series_->setPointerBrushColor(fill_);
    series_->setHorizAxis(platform::chart::HorizAxis::Both);
    series_->setTitle(def.Title);
}

// The loader may still hold the stage through its snapshot. The flag tells applyStaged that the
// series is gone, so that staged samples are dropped.
TVSeria::~TVSeria() {
    Shadow->removed = true;
    if (chart_)
        chart_->removeSeries(series_);
}

// Size 0 hides the markers, and while they are hidden neither size nor highlight changes. The
// highlighted argument counts only when setHighlighted is true; otherwise the stored state is
// used. Size 3, highlighted and not a rectangle, gives drawn 4 and a half width of 5.
void TVSeria::Show(uint8_t pointSize, bool highlighted, bool setHighlighted) {
    if (pointSize == 0)
        series_->setPointerVisible(false);
    if (!series_->pointerVisible())
        return;
    if (setHighlighted)
        Highlighted = highlighted;
    const int drawn = Highlighted ? pointSize + 1 : pointSize;
    series_->setPointerPenColor(pointSize == 1 ? fill_ : QColor(Qt::black));
    const int half = series_->pointerStyle() == platform::chart::PointerStyle::Rectangle ? drawn : drawn + 1;
    series_->setPointerWidth(half);
    series_->setPointerHeight(half);
}

// ---------------------------------------------------------------------------------------------

// The state of one archive query, handed to the callback as its user data.
struct TlmSelection {
    // Shared ownership keeps a stage alive while the archive fills it, even if its series is
    // deleted meanwhile.
    std::map<int32_t, std::shared_ptr<TVSeriaStage>> byParam;
    IJVTPR_access4 *archive = nullptr;
    std::atomic<bool> *dataOK = nullptr;
    std::atomic<int> *added = nullptr;
    std::vector<TClockBack> changes;
    int32_t lastParam = -1;
    TVSeriaStage *lastStage = nullptr;
    double lastX = 0;
    int delivered = 0;
    // The archive's UTC offset (whole seconds) by quarter hour: asked at the first and the last second of a
    // quarter, it holds for all of it where both agree (no zone changes twice within a quarter hour); a quarter
    // with a change in it is asked sample by sample.
    std::unordered_map<int64_t, double> quarterOffset;

    // Converts UTC to local time with one cached offset per quarter hour, so that most samples
    // need no call to the archive. Second 1000 has key 1, which covers seconds 900 to 1799.
    double toLocal(double utc) {
        // the second the zone is looked up for, as the conversion itself finds it (milliseconds, floored)
        const int64_t ms = platform::unixMsFromDateTime(utc);
        // Integer division truncates toward zero, so negative times are floored by hand: -1 ms
        // belongs to second -1, and second -1 to quarter -1.
        const int64_t sec = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        const int64_t key = sec >= 0 ? sec / 900 : -((-sec + 899) / 900);
        auto it = quarterOffset.find(key);
        if (it == quarterOffset.end()) {
            auto offsetAt = [&](int64_t s) {
                const double t = platform::dateTimeFromUnixMs(s * 1000);
                // Rounding removes the floating-point error of the date-time difference, so that
                // the two offsets can be compared exactly.
                return std::round((archive->UTCToLocalTime(t) - t) * 86400.0);
            };
            // Seconds 0 and 899 are the ends of the quarter. NaN marks a quarter whose ends
            // disagree, and its samples are converted one by one.
            const double a = offsetAt(key * 900), b = offsetAt(key * 900 + 899);
            it = quarterOffset.emplace(key, a == b ? a : std::numeric_limits<double>::quiet_NaN()).first;
        }
        if (std::isnan(it->second))
            return archive->UTCToLocalTime(utc);
        return utc + it->second / 86400.0;
    }

    // Stages one sample, or skips it. It returns true on every path, and the catch keeps
    // exceptions from passing into the archive that calls it.
    static bool CB_GetData(intptr_t user, const TParamDataRecord *record) {
        auto *s = reinterpret_cast<TlmSelection *>(user);
        try {
            // Only good values: a value that is no number counts as a bad one.
            if (!record || record->TagQuality != 0xC0 || record->PasspQuality > 4 ||
                platform::chart::valueCode(record->Value.AsFloat) != 0)
                return true;
            const double utc = utcDateTimeOfFileTime(record->TimeStamp);
            double x = utc;
            if (x != 0)
                x = s->toLocal(x);
            if (record->ParamID != s->lastParam) {
                // The next parameter may begin at the very time the last one ended, so its first
                // sample must not count as a repeat.
                s->lastX = 0;
                s->lastParam = record->ParamID;
                auto it = s->byParam.find(record->ParamID);
                s->lastStage = it == s->byParam.end() ? nullptr : it->second.get();
            }
            // Drops a sample whose local time equals that of the last stored one for this
            // parameter.
            if (x == s->lastX)
                return true;
            if (!s->lastStage)
                return true;
            s->lastX = x;
            // Local time alone cannot tell the two passes of a repeated hour apart. Of two samples
            // at 02:30, the one whose UTC time lies after the change gets the label, and
            // CorrectForSummToWint relies on it.
            QString label;
            for (const TClockBack &c : s->changes)
                // Whole seconds: the change's instant and the sample's time come from different sums.
                if (utc >= c.utcStart - 0.5 / 86400.0 && utc < c.utcEnd - 0.5 / 86400.0)
                    label = kWinterTimeLabel;
            s->lastStage->data.add(x, record->Value.AsFloat, label);
            // delivered counts this query alone, while added runs on through all databases of the
            // cycle.
            ++s->delivered;
            ++*s->added;
        } catch (...) {
            *s->dataOK = false;
        }
        return true;
    }
};

TVSL::TVSL(platform::chart::Chart *chart, IJVTPR_access4 *archive, QWidget *sqlIndicator, QWidget *chartIndicator,
           const bool *keepRange)
    : chart_(chart), archive_(archive), sqlIndicator_(sqlIndicator), chartIndicator_(chartIndicator),
      keepRange_(keepRange) {
    // The thread starts after the members above are set, and waits in loaderMain until resume_
    // becomes true.
    loader_ = std::thread([this] { loaderMain(); });
}

TVSL::~TVSL() {
    {
        std::lock_guard<std::mutex> g(lock_);
        terminated_ = true;
        // The loader waits on resume_ alone, so terminated_ without it would not end the wait.
        resume_ = true;
    }
    wake_.notify_all();
    // The loader may be waiting for the main thread: serve its calls until it has ended.
    platform::waitServing([this] { return finished_.load(); });
    if (loader_.joinable())
        loader_.join();
    // Cleared after the thread has ended, because the calls it makes on the main thread walk
    // series_.
    series_.clear();
}

TVSeria *TVSL::Seria(int i) const {
    return i >= 0 && i < Count() ? series_[static_cast<std::size_t>(i)].get() : nullptr;
}

// Takes ownership of s and returns its index. The marker visibility of the whole list replaces the
// one s was built with.
int TVSL::AddSeria(TVSeria *s) {
    series_.emplace_back(s);
    s->series()->setPointerVisible(pointsVisible_);
    return Count() - 1;
}

void TVSL::DelSeries(int index) {
    if (index < 0 || index >= Count())
        return;
    series_.erase(series_.begin() + index);
}

void TVSL::DelAllSeries() {
    while (Count() > 0)
        DelSeries(Count() - 1);
}

platform::chart::ChartSeries *TVSL::GetSeries(int index) const {
    TVSeria *s = Seria(index);
    return s ? s->series() : nullptr;
}

// Makes the series with this key match defs. A series that matches by parameter and database stays
// with its loaded points, the others with this key are freed, and the definitions left over become
// new series. Series with another key are untouched, and defs ends up empty.
void TVSL::ChangeSeriesSet(int key, TVSeriaDefList &defs) {
    std::vector<bool> freed(series_.size(), false);
    for (std::size_t i = 0; i < series_.size(); ++i) {
        TVSeria *s = series_[i].get();
        if (s->Key != key)
            continue;
        int found = -1;
        // The name is cut to 38 characters as in the TVSeria constructor; without that a longer
        // name would not match its own series.
        for (int d = 0; d < defs.Count(); ++d)
            if (defs.GetVSeriaDef(d)->ParamID == s->ParamID && defs.GetVSeriaDef(d)->DBName.left(38) == s->DBName)
                found = d;
        // Removing the definition keeps it from being created again below, and lets it keep one
        // series at most.
        if (found >= 0)
            defs.DeleteDef(found);
        else
            freed[i] = true;
    }
    std::vector<std::unique_ptr<TVSeria>> kept;
    for (std::size_t i = 0; i < series_.size(); ++i)
        if (!freed[i])
            kept.push_back(std::move(series_[i]));
    series_.clear(); // frees the rest
    series_ = std::move(kept);
    for (int d = 0; d < defs.Count(); ++d)
        AddSeria(new TVSeria(chart_, *defs.GetVSeriaDef(d), pointsVisible_));
    defs.Clear();
}

void TVSL::SetPointsVisible(bool v) {
    if (v == pointsVisible_)
        return;
    pointsVisible_ = v;
    for (auto &s : series_) {
        s->series()->setPointerVisible(v);
        // Show skips hidden markers, so a size set while they were hidden has to be applied now.
        if (v)
            s->Show(pointSize_, s->Highlighted, false);
    }
}

void TVSL::SetPointSize(uint8_t size) {
    if (size == pointSize_)
        return;
    pointSize_ = size;
    for (auto &s : series_)
        s->Show(size, s->Highlighted, false);
}

// Trims each series to the visible axis range but keeps one point beyond each edge, so that the
// line still runs to the border. With an axis of 10 to 20, the points 5, 8, 12, 18, 22, 25 become
// 8, 12, 18, 22.
void TVSL::CleanSeries() {
    const double min = chart_->bottomAxis()->minimum();
    const double max = chart_->bottomAxis()->maximum();
    for (auto &s : series_) {
        SeriesData &d = s->series()->data();
        int head = 0;
        // Looks one point ahead: a point goes only if its successor is also left of the axis. At
        // least one point remains.
        while (d.count() - head > 1 && d.x(head + 1) < min)
            ++head;
        int tail = d.count();
        while (tail - head > 1 && d.x(tail - 2) > max)
            --tail;
        if (head == 0 && tail == d.count())
            continue;
        for (int i = d.count() - 1; i >= tail; --i)
            d.remove(i);
        // The tail is already gone, so the rest runs to count(). Copying it once avoids shifting
        // the points for each one removed at the front.
        if (head > 0) {
            SeriesData rest(platform::chart::XOrder::None);
            rest.reserve(d.count() - head);
            for (int i = head; i < d.count(); ++i)
                rest.add(d.x(i), d.y(i), d.label(i));
            d.assign(rest);
        }
        s->series()->changedData();
    }
}

// Reorders nothing: it drops a point that repeats both X and Y of the last one kept. The same time
// with another value stays. Y is compared as float, the type the archive delivers.
void TVSL::SortSeries() {
    for (auto &s : series_) {
        SeriesData &d = s->series()->data();
        if (d.count() < 2)
            continue;
        SeriesData out(platform::chart::XOrder::None);
        out.reserve(d.count());
        double refX = d.x(0);
        float refY = static_cast<float>(d.y(0));
        out.add(d.x(0), d.y(0), d.label(0));
        for (int i = 1; i < d.count(); ++i) {
            if (d.x(i) == refX && static_cast<float>(d.y(i)) == refY)
                continue;
            refX = d.x(i);
            refY = static_cast<float>(d.y(i));
            out.add(d.x(i), d.y(i), d.label(i));
        }
        if (out.count() != d.count()) {
            d.assign(out);
            s->series()->changedData();
        }
    }
}

// Puts the first pass of a repeated hour before the labelled second pass. For a change from 03:00
// to 02:00, the points 02:00, 02:10w, 02:20, 02:30w, 02:40, with w for labelled, become 02:00,
// 02:20, 02:40, 02:10w, 02:30w. Points with the same X as the one before are removed on the way.
void TVSL::CorrectForSummToWint(const std::vector<TClockBack> &changes) {
    for (auto &s : series_) {
        SeriesData &d = s->series()->data();
        bool touched = false;
        for (const TClockBack &c : changes) {
            const double t2 = c.localStart, t3 = c.localEnd;
            double lastX = 0;
            int start = -1;
            int i = 0;
            while (i < d.count()) {
                const double x = d.x(i);
                if (x == lastX) {
                    // i stays, because the next point has moved into this place.
                    d.remove(i);
                    touched = true;
                    continue;
                }
                lastX = x;
                if (x >= t3)
                    break;
                if (x >= t2 && !d.label(i).isEmpty()) {
                    start = i;
                    break;
                }
                ++i;
            }
            // Without a labelled point inside the repeated hour there is nothing to reorder for
            // this change.
            if (start < 0 || d.label(start) != kWinterTimeLabel)
                continue;
            // p is where the next first-pass point goes: just before the first labelled one.
            int p = start;
            i = start + 1;
            lastX = d.x(start);
            while (i < d.count()) {
                const double x = d.x(i);
                if (x == lastX) {
                    d.remove(i);
                    touched = true;
                    continue;
                }
                lastX = x;
                if (x >= t3)
                    break;
                if (d.label(i).isEmpty()) {
                    const double y = d.y(i);
                    // Removing at i and inserting at p shifts the points between by one, so i + 1
                    // is still the next unvisited point. The point has no label, so X and Y are
                    // all there is to carry over.
                    d.remove(i);
                    d.insert(p, x, y);
                    ++p;
                    touched = true;
                }
                ++i;
            }
        }
        if (touched)
            s->series()->changedData();
    }
}

void TVSL::ShowIndicatorSQL() {
    if (sqlIndicator_ && !sqlIndicator_->isVisible()) {
        sqlIndicator_->setVisible(true);
        sqlIndicator_->update();
    }
}

void TVSL::HideIndicatorSQL() {
    if (sqlIndicator_ && sqlIndicator_->isVisible()) {
        sqlIndicator_->setVisible(false);
        sqlIndicator_->update();
    }
}

void TVSL::ShowIndicatorChart() {
    if (chartIndicator_ && !chartIndicator_->isVisible()) {
        chartIndicator_->setVisible(true);
        chartIndicator_->update();
    }
}

void TVSL::HideIndicatorChart() {
    if (!chartIndicator_)
        return;
    if (pointsAdded_)
        chartIndicator_->setToolTip(QStringLiteral("...перерисовка графика..."));
    if (chartIndicator_->isVisible()) {
        chartIndicator_->setVisible(false);
        chartIndicator_->update();
    }
}

// Text for the point at i: value, local time, a note for a labelled point, and its place in the
// series, where index 2 of 10 gives (3/10). A null series, a bad index or an exception gives an
// empty string.
QString TVSL::pointHint(platform::chart::ChartSeries *series, int i) const {
    try {
        if (!series || i < 0 || i >= series->count())
            return {};
        namespace fmt = platform::format;
        QString text = QString::fromStdString(fmt::formatFloat("0.###", series->data().y(i))) + QStringLiteral("     ") +
                       QString::fromStdString(fmt::formatDateTime("dd.mm.yy hh:nn:ss", series->data().x(i)));
        if (series->data().label(i) == kWinterTimeLabel)
            text += QStringLiteral(" (переход на зимнее время)");
        text += QStringLiteral("      (%1/%2)").arg(i + 1).arg(series->count());
        return text;
    } catch (...) {
        return {};
    }
}

void TVSL::DoPointerClick(platform::chart::ChartSeries *series, int valueIndex, QPoint pos) {
    chart_->showHint(pointHint(series, valueIndex), pos);
}

// Starts one cycle if the loader is idle. A call made while a cycle is running does nothing.
void TVSL::Resume() {
    {
        std::lock_guard<std::mutex> g(lock_);
        if (!suspended_)
            return;
        suspended_ = false;
        resume_ = true;
    }
    wake_.notify_all();
}

bool TVSL::Suspended() const {
    std::lock_guard<std::mutex> g(lock_);
    return suspended_;
}

double TVSL::LoadedLeft() const {
    std::lock_guard<std::mutex> g(lock_);
    return loadedLeft_;
}

double TVSL::LoadedRight() const {
    std::lock_guard<std::mutex> g(lock_);
    return loadedRight_;
}

// Looks the series up by its stage, because a pointer to the series itself could be stale by the
// time the loader's result arrives.
TVSeria *TVSL::seriaOfStage(const TVSeriaStage *stage) const {
    for (const auto &s : series_)
        if (s->Shadow.get() == stage)
            return s.get();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The loader thread.

void TVSL::loaderMain() {
    for (;;) {
        {
            std::unique_lock<std::mutex> g(lock_);
            // The predicate covers spurious wake-ups and a Resume that came before the wait began.
            wake_.wait(g, [this] { return resume_; });
            resume_ = false;
            if (terminated_)
                break;
        }
        try {
            cycle();
        } catch (...) {
        }
        // Counted before suspended_ is set, so whoever sees the loader suspended also finds this
        // cycle counted.
        cycles_++;
        std::lock_guard<std::mutex> g(lock_);
        suspended_ = true;
        if (terminated_)
            break;
    }
    // Set last, after the final call to the main thread, since the destructor stops serving such
    // calls once it sees this flag.
    finished_ = true;
}

// Brings the loaded range up to the visible one. With 10 to 20 loaded and an axis of 5 to 25, it
// reads 5 to one second before 10, then one second after 20 to 25.
void TVSL::cycle() {
    platform::runOnMainThread([this] {
        // The axis and series_ belong to the main thread, so the loader works from this copy. Its
        // shared stages outlive a series deleted during the cycle.
        snap_ = Snapshot();
        snap_.min = chart_->bottomAxis()->minimum();
        snap_.max = chart_->bottomAxis()->maximum();
        snap_.keepRange = keepRange_ && *keepRange_;
        for (const auto &s : series_)
            snap_.series.push_back({s->Shadow, s->DBName, s->ParamID, s->New, s->series()->active()});
    });
    const double min = snap_.min, max = snap_.max;
    running_ = true;
    pointsAdded_ = false;
    added_ = 0;
    try {
        double left, right;
        {
            std::lock_guard<std::mutex> g(lock_);
            left = loadedLeft_;
            right = loadedRight_;
        }
        // New series first catch up on the range the others already have; the steps below read
        // just what lies outside it.
        if (right > left)
            SelectData(left, right, false, true, Apply::Append);
        if (min < left) {
            // If the view does not touch the loaded range, the old points are replaced; otherwise
            // only the gap is read.
            if (max < left)
                AddData(min, max);
            else
                AddDataLeft(min, left - kSecond);
        }
        {
            // Read again, because the step above may have moved the bounds. After AddData both
            // match the axis, and the right side is skipped.
            std::lock_guard<std::mutex> g(lock_);
            left = loadedLeft_;
            right = loadedRight_;
        }
        if (max > right) {
            if (min > right)
                AddData(min, max);
            else
                AddDataRight(right + kSecond, max);
        }
        if (!snap_.keepRange)
            platform::runOnMainThread([this] { CleanSeries(); });
    } catch (...) {
    }
    // Trimming cut the points to the axis, so the recorded range shrinks with them and a later
    // scroll back reads the data again. With keepRange set, points and range both stay.
    if (!snap_.keepRange) {
        std::lock_guard<std::mutex> g(lock_);
        loadedLeft_ = min;
        loadedRight_ = max;
    }
    platform::runOnMainThread([this] {
        HideIndicatorChart();
        HideIndicatorSQL();
        // Joining stretches can leave repeated points, so they are dropped before the repaint.
        if (pointsAdded_) {
            SortSeries();
            chart_->scheduleRepaint();
        }
    });
    running_ = false;
}

void TVSL::AddData(double from, double to) {
    platform::runOnMainThread([this] { ShowIndicatorChart(); });
    SelectData(from, to, false, false, Apply::Replace);
    // Taken after the query: holding the lock during it could block the main thread in LoadedLeft
    // or Suspended while the loader waits for that same thread.
    std::lock_guard<std::mutex> g(lock_);
    loadedLeft_ = from;
    loadedRight_ = to;
}

void TVSL::AddDataRight(double from, double to) {
    platform::runOnMainThread([this] { ShowIndicatorChart(); });
    SelectData(from, to, false, false, Apply::Append);
    std::lock_guard<std::mutex> g(lock_);
    loadedRight_ = to;
}

void TVSL::AddDataLeft(double from, double to) {
    SelectData(from, to, true, false, Apply::Prepend);
    std::lock_guard<std::mutex> g(lock_);
    loadedLeft_ = from;
}

// Reads one stretch for all series, or just the new ones, with one query per database, and passes
// each result to applyStaged before the next query. The bounds are local times, as on the axis.
void TVSL::SelectData(double from, double to, bool intoShadow, bool onlyNew, Apply how) {
    if (!archive_)
        return; // no host: nothing to read
    const double fromUtc = archive_->LocalTimeToUTC(from);
    const double toUtc = archive_->LocalTimeToUTC(to);
    std::set<QString> dbs;
    for (const SeriesRef &r : snap_.series)
        if (!onlyNew || r.isNew)
            dbs.insert(r.db);
    const std::vector<TClockBack> changes = clockBacksBetween(fromUtc, toUtc);
    for (const QString &db : dbs) {
        TlmSelection sel;
        sel.archive = archive_;
        sel.dataOK = &DataOK;
        sel.added = &added_;
        sel.changes = changes;
        std::vector<int32_t> params;
        std::vector<SeriesRef> refs;
        // Visible series first, then the hidden ones.
        for (int pass = 0; pass < 2; ++pass)
            for (const SeriesRef &r : snap_.series) {
                if (r.db != db || (onlyNew && !r.isNew) || r.visible != (pass == 0))
                    continue;
                // Series may share a parameter, which is then requested once.
                if (std::find(params.begin(), params.end(), r.param) == params.end())
                    params.push_back(r.param);
                sel.byParam[r.param] = r.stage;
                refs.push_back(r);
                // Clears anything an earlier query left behind.
                r.stage->data.clear();
            }
        if (params.empty())
            continue;
        platform::runOnMainThread([this] { ShowIndicatorSQL(); });
        // The callback reaches sel through a plain integer, and sel and params last for this loop
        // turn only. The results are used straight afterwards, so the call has to deliver its
        // records before it returns.
        archive_->GetDBParamsDataUTC(db, static_cast<int32_t>(params.size()), params.data(), fromUtc, toUtc,
                                     &TlmSelection::CB_GetData, reinterpret_cast<intptr_t>(&sel));
        if (intoShadow)
            platform::runOnMainThread([this] { HideIndicatorSQL(); });
        const bool correct = !changes.empty() && (intoShadow || sel.delivered > 0);
        // The lambda captures locals by reference, which relies on runOnMainThread returning after
        // it has run.
        platform::runOnMainThread([&] { applyStaged(refs, how, changes, correct); });
        // added_ is reset at the start of the cycle, so a database without samples does not undo
        // an earlier success.
        pointsAdded_ = added_.load() > 0;
    }
}

void TVSL::applyStaged(const std::vector<SeriesRef> &refs, Apply how, const std::vector<TClockBack> &changes,
                       bool correct) {
    ShowIndicatorChart();
    for (const SeriesRef &r : refs) {
        TVSeriaStage *stage = r.stage.get();
        // A removed series may already be destroyed; its samples are discarded below.
        TVSeria *s = stage->removed ? nullptr : seriaOfStage(stage);
        if (!s) {
            stage->data.clear();
            continue;
        }
        // Cleared even if no samples came, so the next cycle does not ask for the loaded range
        // again.
        s->New = false;
        SeriesData &d = s->series()->data();
        SeriesData &staged = stage->data;
        try {
            if (how == Apply::Replace)
                d.clear();
            // Earlier points go in front by building a merged copy, not by inserting each at the
            // start. An empty series takes the plain append below.
            if (how == Apply::Prepend && d.count() > 0) {
                SeriesData merged(platform::chart::XOrder::None);
                merged.reserve(staged.count() + d.count());
                for (int i = 0; i < staged.count(); ++i)
                    merged.add(staged.x(i), staged.y(i), staged.label(i));
                for (int i = 0; i < d.count(); ++i)
                    merged.add(d.x(i), d.y(i), d.label(i));
                d.assign(merged);
            } else {
                d.reserve(d.count() + staged.count());
                for (int i = 0; i < staged.count(); ++i)
                    d.add(staged.x(i), staged.y(i), staged.label(i));
            }
        } catch (...) {
            // A failure marks the data as incomplete, and the remaining series are still handled.
            DataOK = false;
        }
        staged.clear();
        s->series()->changedData();
    }
    // Runs once after the loop, because it walks all series itself.
    if (correct)
        CorrectForSummToWint(changes);
}
