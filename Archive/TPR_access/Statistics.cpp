/*
 * Turns a time-ordered list of samples into figures for a window: sums and integrals, shares of
 * time within limits, and a list of zone changes. The integral and time figures count the samples
 * inside the window directly, then let steps cut the time axis into stretches of constant value or
 * gap and add up their lengths. The zone changes come from a separate walk over the samples that
 * remembers the previous zone. The functions keep no state between calls, and all rely on
 * ascending recordTime.
 */
#include "Statistics.h"

#include <algorithm>
#include <cmath>

namespace tpraccess {

using archivedb::Entry;

namespace {
constexpr double kTicksPerHour = 36000000000.0;

// An analog NaN counts as unreliable whatever its quality, which keeps it out of the sums and
// comparisons below.
bool reliable(const Entry &e) {
    return e.sample.PasspQuality < 5 && !(e.sample.ValueType == vtAnalog && std::isnan(e.sample.Value.AsFloat));
}
// A discrete sample becomes 1.0 or 0.0 from its first byte, so its integral is the number of hours
// it was on.
double value(const Entry &e) {
    return e.sample.ValueType == vtAnalog ? double(e.sample.Value.AsFloat) : (e.sample.Value.Bytes[0] != 0 ? 1.0 : 0.0);
}

// Walks the steps of [from, to): f(value or none for a gap, start, stop). The last value holds to
// 'to'; before the first sample there is a gap unless extrapolate holds the first value back.
template <class F>
void steps(const std::vector<Entry> &s, int64_t from, int64_t to, bool extrapolate, F &&f) {
    // Example for [0, 100) with a value 5 at 20 and an unreliable sample at 60: gap 0-20, 5 over
    // 20-60, gap 60-100. With extrapolate the first stretch is 5 over 0-20 instead.
    if (to <= from)
        return;
    // The step in force at 'from'.
    const Entry *cur = nullptr;
    size_t i = 0;
    for (; i < s.size() && s[i].recordTime <= from; ++i)
        cur = &s[i];
    int64_t at = from;
    if (!cur && extrapolate && i < s.size())
        cur = &s[i]; // before the first sample: its value held back to 'from'
    for (; at < to;) {
        const int64_t next = i < s.size() ? std::min<int64_t>(s[i].recordTime, to) : to;
        // Samples with the same time give a zero-length stretch, which is skipped; the later one
        // then takes over.
        if (next > at) {
            if (cur && reliable(*cur))
                f(std::optional<double>(value(*cur)), at, next);
            else
                f(std::optional<double>(), at, next);
        }
        at = next;
        if (i < s.size() && s[i].recordTime <= at)
            cur = &s[i++];
    }
}
} // namespace

IntegralStats integralStats(const std::vector<Entry> &s, int64_t begin, int64_t end) {
    IntegralStats r;
    for (const Entry &e : s) {
        // Both ends are inclusive for the counts. Samples outside still matter to steps, which
        // needs the one in force at begin.
        if (e.recordTime < begin || e.recordTime > end)
            continue;
        ++r.quantity;
        if (!r.first)
            r.first = e;
        r.last = e;
        if (!reliable(e))
            continue;
        ++r.goodQuantity;
        const double v = value(e);
        r.sum += v;
        if (!r.min || v < value(*r.min))
            r.min = e;
        if (!r.max || v > value(*r.max))
            r.max = e;
    }
    // A plain mean of the reliable samples, not weighted by time: 10 held for one hour and 20 for
    // three give 15 here but 17.5 in averageExtra.
    r.average = r.goodQuantity ? r.sum / r.goodQuantity : 0;
    r.authenticity = r.quantity ? double(r.goodQuantity) / r.quantity : 0;
    // Without extrapolation: from the first to the last sample inside the window.
    double goodTime = 0;
    // With a single sample in the window both bounds coincide, steps does nothing and integral
    // stays 0.
    if (r.first && r.last)
        steps(s, r.first->recordTime, r.last->recordTime, false, [&](std::optional<double> v, int64_t a, int64_t b) {
            if (v)
                r.integral += *v * (b - a) / kTicksPerHour;
        });
    // Extrapolated over the whole window.
    steps(s, begin, end, true, [&](std::optional<double> v, int64_t a, int64_t b) {
        if (v) {
            r.integralExtra += *v * (b - a) / kTicksPerHour;
            goodTime += (b - a) / kTicksPerHour;
        }
    });
    const double window = (end - begin) / kTicksPerHour;
    // Worked case: a 4 hour window with value 10 for 2 hours and then a gap gives integralExtra
    // 20, a share of 0.5, averageExtra 5, averageChasm 10 and integralChasm 40.
    r.percentChasmTime = window > 0 ? goodTime / window : 0;
    r.averageExtra = window > 0 ? r.integralExtra / window : 0;
    // Gaps filled with the mean of the reliable time.
    r.averageChasm = goodTime > 0 ? r.integralExtra / goodTime : 0;
    r.integralChasm = r.averageChasm * window;
    return r;
}

TimeStats timeStats(const std::vector<Entry> &s, int64_t begin, int64_t end, double upper, double lower) {
    TimeStats r;
    for (const Entry &e : s) {
        if (e.recordTime < begin || e.recordTime > end)
            continue;
        ++r.quantity;
        if (!reliable(e))
            continue;
        ++r.goodQuantity;
        if (value(e) >= lower && value(e) <= upper)
            ++r.goodInCondQuantity;
    }
    double good = 0, inCond = 0;
    // Without extrapolation the time before the first known sample counts as not good, yet it
    // remains in the window that the shares are divided by.
    steps(s, begin, end, false, [&](std::optional<double> v, int64_t a, int64_t b) {
        if (!v)
            return;
        good += double(b - a);
        if (*v >= lower && *v <= upper)
            inCond += double(b - a);
    });
    const double window = double(end - begin);
    r.percentTimeInCond = window > 0 ? inCond / window : 0;
    r.percentTimeInGood = window > 0 ? good / window : 0;
    r.reliability = r.quantity ? double(r.goodQuantity) / r.quantity : 0;
    return r;
}

std::vector<Derange> derangeStats(const std::vector<Entry> &s, int64_t begin, int64_t end, double upper,
                                  double upperDeadBand, double lower, double lowerDeadBand) {
    enum Zone { Norm = 0, Above = 1, Below = 2, Unreliable = 3, Gap = 4 };
    std::vector<Derange> out;
    // -1 means no zone known yet, so the first sample sets the zone without reporting a change.
    int zone = -1;
    auto zoneOf = [&](const Entry &e, int prev) {
        // Must precede the reliability test, which would otherwise class a break point as
        // Unreliable.
        if (e.sample.PasspQuality == 255)
            return int(Gap);
        if (!reliable(e))
            return int(Unreliable);
        const double v = value(e);
        // The dead band delays the return to norm. With upper 100 and a band of 5, 101 goes above,
        // 97 is still above and 95 is norm again. After a gap or unreliable sample the previous
        // zone is lost, so 97 is norm at once.
        if (prev == Above && v > upper - upperDeadBand)
            return v < lower ? int(Below) : int(Above);
        if (prev == Below && v < lower + lowerDeadBand)
            return v > upper ? int(Above) : int(Below);
        return v > upper ? int(Above) : v < lower ? int(Below) : int(Norm);
    };
    auto transition = [](int from, int to) -> int {
        static const int normal[3][3] = {{0, 5, 6}, {7, 0, 8}, {9, 10, 0}};
        if (from < 0 || from == to)
            return 0;
        // The gap tests come before the Unreliable test so that codes 27 and 31 can arise. Between
        // Unreliable and a value zone no change is reported.
        if (to == Gap)
            return 24 + from; // a gap begins after norm, above, below, unreliable
        if (from == Gap)
            return to == Above ? 28 : to == Below ? 29 : to == Norm ? 30 : 31;
        if (from == Unreliable || to == Unreliable)
            return 0;
        return normal[from][to];
    };
    for (size_t i = 0; i < s.size(); ++i) {
        const Entry &e = s[i];
        const int z = zoneOf(e, zone);
        if (e.recordTime >= begin && e.recordTime <= end) {
            if (int code = transition(zone, z)) {
                Derange d;
                d.code = code;
                d.sample = e;
                double mn = INFINITY, mx = -INFINITY, sum = 0;
                int n = 0, zz = z;
                // Follows the new zone until it changes or the window ends, carrying zz along so
                // that the dead band acts as in the outer loop.
                for (size_t k = i; k < s.size() && s[k].recordTime <= end; ++k) {
                    if (k > i && (zz = zoneOf(s[k], zz)) != z)
                        break;
                    if (!reliable(s[k]))
                        continue;
                    mn = std::min(mn, value(s[k]));
                    mx = std::max(mx, value(s[k]));
                    sum += value(s[k]);
                    ++n;
                }
                // A gap or unreliable stretch has no usable value, and its three figures stay 0.
                if (n) {
                    d.min = float(mn);
                    d.max = float(mx);
                    d.average = float(sum / n);
                }
                out.push_back(d);
            }
        }
        // Also updated for samples before begin, so a change at the first sample inside the window
        // is measured against the prior one.
        zone = z;
    }
    return out;
}

std::string derangeText(int32_t code) {
    switch (code) {
    case 5: return "норма -> выше нормы";
    case 6: return "норма -> ниже нормы";
    case 7: return "выше нормы -> норма";
    case 8: return "выше нормы -> ниже нормы";
    case 9: return "ниже нормы -> норма";
    case 10: return "ниже нормы -> выше нормы";
    case 24: return "разрыв после нормы";
    case 25: return "разрыв после выхода выше нормы";
    case 26: return "разрыв после выхода ниже нормы";
    case 27: return "разрыв после недостоверного значения";
    case 28: return "конец разрыва: выше нормы";
    case 29: return "конец разрыва: ниже нормы";
    case 30: return "конец разрыва: норма";
    case 31: return "конец разрыва: недостоверное значение";
    default: return {};
    }
}

} // namespace tpraccess
