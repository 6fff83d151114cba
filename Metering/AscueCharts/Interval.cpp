/*
 * Keeps a date interval as two stored numbers that are either dates or distances in days back from
 * today, depending on the kind. Date1 and Date2 convert on reading, so a relative interval moves
 * with the calendar while its stored numbers stay put. The date setters convert the other way and
 * raise OnChanged when the effective date differs. Streams carry the raw numbers, so a reloaded
 * relative interval still follows today.
 */
#include "Interval.h"

#include <QDate>
#include <cmath>
#include <mutex>

#include "ChartStream.h"
#include "Platform/Format/Format.h"

namespace {
std::mutex g_clockLock;
std::function<double()> &todayClock() {
    static std::function<double()> f;
    return f;
}
} // namespace

double IntervalToday() {
    {
        // The replaced clock runs while this lock is held, so it must not call IntervalToday or
        // SetIntervalClock itself.
        std::lock_guard<std::mutex> g(g_clockLock);
        if (todayClock())
            return std::floor(todayClock()());
    }
    const QDate d = QDate::currentDate();
    return platform::format::encodeDateTime(d.year(), d.month(), d.day());
}

void SetIntervalClock(std::function<double()> today) {
    std::lock_guard<std::mutex> g(g_clockLock);
    todayClock() = std::move(today);
}

double TInterval::Date1() const { return FKind == pkAbsolute ? FDate1 : IntervalToday() - FDate1; }

double TInterval::Date2() const {
    if (!FIfDate2)
        return IntervalToday();
    return FKind == pkAbsolute ? FDate2 : IntervalToday() - FDate2;
}

void TInterval::changed() {
    if (OnChanged && OnChangedEnabled)
        OnChanged(this);
}

void TInterval::SetDate1(double v) {
    if (v == Date1())
        return;
    FDate1 = FKind == pkAbsolute ? v : IntervalToday() - v;
    changed();
}

void TInterval::SetDate2(double v) {
    if (v == Date2())
        return;
    FDate2 = FKind == pkAbsolute ? v : IntervalToday() - v;
    changed();
}

void TInterval::SetKind(TIntervalKind k) {
    if (k == FKind)
        return;
    FKind = k;
    // One subtraction serves both directions: with today at 45000 a stored date 44990 becomes the
    // distance 10, and switching back gives 44990 again.
    const double today = IntervalToday();
    FDate1 = today - FDate1;
    FDate2 = today - FDate2;
}

void TInterval::SetIfDate2(bool Value) {
    if (Value)
        FIfDate2 = true;
    if (Date2() == IntervalToday())
        return;
    if (!Value)
        FIfDate2 = false;
    changed();
}

void TInterval::SaveToStream(TChartWriter &s) const {
    s.u8(FIfDate2 ? 1 : 0);
    s.u8(static_cast<uint8_t>(FKind));
    s.f64(FDate1);
    s.f64(FDate2);
}

void TInterval::LoadFromStream(TChartReader &s) {
    const uint8_t ifDate2 = s.u8();
    const uint8_t kind = s.u8();
    const double d1 = s.f64();
    const double d2 = s.f64();
    FIfDate2 = ifDate2 != 0;
    FKind = kind == pkAbsolute ? pkAbsolute : pkRelative;
    FDate1 = d1;
    FDate2 = d2;
}

std::string TInterval::Descr() const { return Descr(platform::format::formatSettings()); }

std::string TInterval::Descr(const platform::format::FormatSettings &settings) const {
    const auto formatDateTime = [&settings](std::string_view mask, double v) {
        return platform::format::formatDateTime(mask, v, settings);
    };
    const double d1 = Date1();
    std::string t = formatDateTime("ddddd", d1);
    if (FIfDate2) {
        const double d2 = Date2();
        // Equal ends print as a single date. Without an end date the text runs to today, after
        // three dots instead of two.
        if (d2 != d1)
            t += ".." + formatDateTime("ddddd", d2);
    } else {
        t += "..." + formatDateTime("ddddd", IntervalToday());
    }
    return t;
}
