// One live-trend update (PasspsChanged of the normal group) with 20 series polled every 500 ms,
// for a one-hour and a 24-hour window kept full (7 200 and 172 800 points a series in the window,
// plus the 10 % margin beyond its left edge), beside appending the same points to plain vectors.
// Every poll gives each series a new value, so every update drops one point and appends one.
// The repaint the update schedules is not part of the figure (it runs in the event loop).
#include "History_Main.h"
#include "Platform/Chart/Chart.h"
#include "TovTrend.h"
#include "TrendLiveBench.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kSeries = 20;
constexpr double kPoll = 0.5 / 86400; // 500 ms in days

double valueAt(int series, long k) { return 50 + 40 * std::sin(0.001 * k + series) + (k % 2 ? 0.5 : -0.5); }

struct Figures {
    double updateUs = 0;  // one PasspsChanged
    double vectorUs = 0;  // the same 20 points appended to plain vectors
    int pointsPerSeries = 0;
    int updates = 0;
};

// Runs at least `minUpdates` updates, and enough for every series to have dropped as many points as
// it holds, so that the figure includes the compaction of the dropped points.
Figures measure(double windowDays, int minUpdates) {
    double now = 46000.5;
    TTovTrend::NowProvider = [&now] { return now; };
    TTovTrend trend(nullptr);
    trend.resize(1200, 600);
    for (int i = 0; i < kSeries; ++i) {
        trend.CreateNewSerie(false);
        SeriesPoints &s = trend.FSeries.back();
        s.Passport.Head = {1, 1, 0, static_cast<uint16_t>(100 + i)};
        s.Passport.ValueType = 1;
        s.Name = QStringLiteral("P%1").arg(i);
        trend.AssignSerie(i);
    }
    trend.SetIntervalWidth(windowDays);
    trend.SetWorkMode();
    trend.Chart()->toImage(); // a layout for the pixel thinning
    // The steady state: the window and its margin full of 500 ms points.
    const long fill = std::lround(windowDays * (1 + trend.FBordersMargins / 100.0) / kPoll);
    const int updates = std::max<int>(minUpdates, static_cast<int>(fill) + 1000);
    long k = 0;
    for (int i = 0; i < kSeries; ++i) {
        platform::chart::SeriesData &d = trend.Chart()->series(i)->data();
        d.reserve(static_cast<int>(fill + updates + 16));
        for (long j = 0; j < fill; ++j)
            d.add(now - (fill - 1 - j) * kPoll, valueAt(i, j));
    }
    k = fill;
    std::vector<TPassp> states(kSeries);
    for (int i = 0; i < kSeries; ++i) {
        states[static_cast<size_t>(i)].Head = trend.FSeries[static_cast<size_t>(i)].Passport.Head;
        states[static_cast<size_t>(i)].ValueType = 1;
        trend.FSeries[static_cast<size_t>(i)].PasspHandle = reinterpret_cast<TPasspHandle>(static_cast<uintptr_t>(i + 1));
    }
    const TCBGetPasspState get = [&states](TPasspHandle h, TPassp &s) {
        s = states[reinterpret_cast<uintptr_t>(h) - 1];
        return true;
    };
    const TCBGetPasspErrorString err = [](TPasspHandle) { return QString(); };

    Figures f;
    f.updates = updates;
    double total = 0;
    for (int u = 0; u < updates; ++u, ++k) {
        now += kPoll;
        for (int i = 0; i < kSeries; ++i)
            states[static_cast<size_t>(i)].Value.AsFloat = static_cast<float>(valueAt(i, k));
        const auto t0 = Clock::now();
        trend.PasspsChanged(pgNormal, get, err);
        total += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    }
    f.updateUs = total / updates;
    f.pointsPerSeries = trend.Chart()->series(0)->count();

    // The reference: the same points appended to plain vectors (no trimming, no chart).
    std::vector<std::vector<double>> xs(kSeries), ys(kSeries);
    for (int i = 0; i < kSeries; ++i) {
        xs[static_cast<size_t>(i)].reserve(static_cast<size_t>(fill + updates));
        ys[static_cast<size_t>(i)].reserve(static_cast<size_t>(fill + updates));
        for (long j = 0; j < fill; ++j) {
            xs[static_cast<size_t>(i)].push_back(j * kPoll);
            ys[static_cast<size_t>(i)].push_back(valueAt(i, j));
        }
    }
    total = 0;
    double sink = 0;
    for (int u = 0; u < updates; ++u) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kSeries; ++i) {
            xs[static_cast<size_t>(i)].push_back(now + u * kPoll);
            ys[static_cast<size_t>(i)].push_back(valueAt(i, fill + u));
        }
        total += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        sink += xs[static_cast<size_t>(u % kSeries)].back();
    }
    f.vectorUs = total / updates;
    if (sink == 42)
        std::printf(" ");
    TTovTrend::NowProvider = nullptr;
    return f;
}

int run(int, char **) {
    std::printf("live trend: one update of %d series at 500 ms polling, the window and its margin full\n", kSeries);
    const Figures h1 = measure(1.0 / 24, 4000);
    const Figures h24 = measure(1.0, 4000);
    auto line = [](const char *name, const Figures &f) {
        std::printf("  %-8s %7d points a series, mean of %d updates: update %8.2f us, plain vectors %6.2f us "
                    "(update / vectors %.1f)\n",
                    name, f.pointsPerSeries, f.updates, f.updateUs, f.vectorUs,
                    f.vectorUs > 0 ? f.updateUs / f.vectorUs : 0.0);
    };
    line("1 hour", h1);
    line("24 hours", h24);
    const double ratio = h24.updateUs / h1.updateUs;
    std::printf("  24-hour update / 1-hour update: %.2f (target at most 2.00: %s)\n", ratio,
                ratio <= 2.0 ? "met" : "not met");
    return 0;
}

const trendlive::BenchPart part("1 live update", &run);
} // namespace
