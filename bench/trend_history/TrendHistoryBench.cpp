// One pass of the historical trend's reader thread for 4, 20 and 50 series of one-second samples
// over a day (and a week for 4 series), in one database and spread over three, budgets 600 and
// 2000 points, beside the same
// GETDBPARAMSLIMITEDDATAUTC and GETDBPARAMSONESAMPLEEXUTC calls made directly on the reader; then
// the longest main-thread take-over of the frame (the interim copy under the series lock and the
// final copy) for 20 series of 2000 points; then reader threads of their own (each with its
// archive connections) that end with the package, one of them handed over while it reads.
//
//   trend_history            the figures
//   trend_history --quick    the same steps on a small archive (History_test runs it in a loop
//                            under AddressSanitizer: the exit with the readers' connections)
//   trend_history --finalize-while-reading
//                            a frame closed while its reader waits in a slow archive call, then
//                            the package finalised and the archive library unbound: exits 0 only
//                            when the finalisation waited for the reader
#include "ArchiveStore.h"
#include "ArchiveTestProject.h"
#include "FakeHostArchive.h"
#include "History_Main.h"
#include "Historytrend.h"
#include "TPR_access.h"
#include "TrendThread.h"

#include "Platform/FileTime.h"
#include "Platform/ModuleLoader.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace archivedb;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int64_t kSec = 10000000LL;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

uint8_t countRecord(void *user, const TParamDataRecord *) {
    ++*static_cast<long *>(user);
    return 1;
}
uint8_t countSample(void *user, const TSampleRecord *) {
    ++*static_cast<long *>(user);
    return 1;
}

bool regAll(TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *, const QString &) {
    return true;
}

// Waits until a started reader has made its first (empty) pass and waits for a request.
bool waitIdle(THistoryThread &t) {
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (t.FBusyEvent.IsSet() && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return t.FReadyEvent.Wait(30000);
}

// Reader threads of their own, as frames run them: each makes one pass over its database through
// the host (opening its own archive connections); the last one is handed over while it reads a
// slow request, so the package's finalisation has to wait for it.
bool runReaderThreads(testing_support::FakeHostArchive &reader, const ArchiveTestProject &proj, int dbs, double lo,
                      double hi) {
    std::vector<std::unique_ptr<THistoryThread>> threads;
    for (int db = 0; db < dbs; ++db) {
        auto t = std::make_unique<THistoryThread>(HistoryHost().JVTPR_access);
        t->Owner = QStringLiteral("Тренд %1").arg(db + 1);
        t->Start();
        if (!waitIdle(*t))
            return false;
        TValueSerie e;
        e.Series = std::make_shared<platform::chart::SeriesData>();
        e.DBAlias = QString::fromStdString(proj.guidOf(db));
        e.ParamID = 1 + db;
        t->FValueSeries.push_back(e);
        t->FPointsBudget = 600;
        t->FVisibleBegin = t->FRequestBegin = lo;
        t->FVisibleEnd = t->FRequestEnd = hi;
        t->FDoneEvent.Reset();
        t->FGoEvent.Set();
        threads.push_back(std::move(t));
    }
    for (auto &t : threads)
        if (!t->FDoneEvent.Wait(60000))
            return false;
    // The last one reads again, slowly, and is handed over in the middle of that read.
    reader.setDelayMs(300);
    THistoryThread &last = *threads.back();
    last.FValueSeries.front().Requested = false;
    last.FValueSeries.front().Series->clear();
    last.FDoneEvent.Reset();
    last.FGoEvent.Set();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    HandOverStoppedThread(std::move(threads.back()));
    threads.pop_back();
    threads.clear();
    reader.setDelayMs(0);
    return true;
}

// A frame closed while its reader waits in a slow archive call, the package finalised, then the
// archive library unbound. 0 when the finalisation waited for the reader.
int finalizeWhileReading(testing_support::FakeHostArchive &reader, const std::string &alias, double lo, double hi) {
    reader.setDelayMs(1500);
    reader.clearRequests();
    {
        THistoryTrendFrame frame;
        frame.resize(400, 300);
        frame.Initialize();
        frame.ThreadCreate();
        THistoryThread &t = *frame.FThread;
        if (!waitIdle(t))
            return 2;
        TValueSerie e;
        e.Series = std::make_shared<platform::chart::SeriesData>();
        e.DBAlias = QString::fromStdString(alias);
        e.ParamID = 1;
        t.FValueSeries.push_back(e);
        t.FVisibleBegin = t.FRequestBegin = lo;
        t.FVisibleEnd = t.FRequestEnd = hi;
        t.FDoneEvent.Reset();
        t.FGoEvent.Set();
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // inside the slow call now
        frame.ThreadDestroy(); // waits 200 ms, then hands the reader over
    }
    FinalizeHistoryPackage();
    const size_t done = reader.requests().size();
    if (done == 0) {
        std::printf("the package was finalised while its reader was still inside the archive\n");
        return 3;
    }
    std::printf("the package waited for its reader (%zu archive call(s) ended before)\n", done);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool quick = args.contains(QStringLiteral("--quick"));
    const bool finalize = args.contains(QStringLiteral("--finalize-while-reading"));
    const bool small = quick || finalize;
    const int maxSeries = small ? 4 : 50;
    const int days = small ? 1 : 7;
    const int step = small ? 10 : 1; // seconds between samples
    const int64_t day0 = dayStartFileTime(Day{2026, 3, 2});
    std::vector<TestParam> params;
    for (int i = 1; i <= maxSeries; ++i)
        params.push_back({i, 1, 1, 0, 100 + i, 1, "P" + std::to_string(i)});
    // Three databases of the same parameters: the first holds every series' samples; spread over
    // three, series p reads database (p - 1) % 3, so the other two hold their share.
    const int kDatabases = 3;
    ArchiveTestProject proj(params, {}, {}, true, TestArchiveKind{.databases = kDatabases});
    std::printf("writing the samples (every %d s, %d parameters over a day, 4 over %d days)...\n", step, maxSeries,
                days);
    std::fflush(stdout);
    for (int db = 0; db < kDatabases; ++db) {
        ArchiveConnection c(proj.dbFile(db), "SYSDBA", "");
        c.open();
        for (int d = 7 - days; d < 7; ++d) {
            std::vector<Chunk> chunks;
            const int count = d == 6 ? maxSeries : 4; // the last day holds every parameter
            for (int p = 1; p <= count; ++p) {
                if (db > 0 && (p - 1) % kDatabases != db)
                    continue;
                Chunk ch{p, {}};
                ch.entries.reserve(86400 / static_cast<size_t>(step));
                for (int s = 0; s < 86400; s += step) {
                    Entry e;
                    e.recordTime = day0 + (int64_t(d) * 86400 + s) * kSec;
                    e.sample.TimeStamp = e.recordTime;
                    e.sample.TagQuality = 192;
                    e.sample.ValueType = vtAnalog;
                    e.sample.Value.AsFloat = float(p + (s % 600) / 10.0);
                    ch.entries.push_back(e);
                }
                chunks.push_back(std::move(ch));
            }
            c.writeChunks(chunks, true);
        }
    }
    testing_support::FakeHost host;
    testing_support::FakeHostArchive reader(host, proj.project.projectFile());
    if (!reader.ok()) {
        std::printf("reader: %s\n", reader.error().c_str());
        return 1;
    }
    RegisterAllTovClasses(regAll, &host);
    const double weekEnd = platform::dateTimeFromFileTime(day0 + 7 * 86400 * kSec) - 1.0 / 86400;
    if (finalize)
        return finalizeWhileReading(reader, proj.guid, weekEnd - 1, weekEnd);
    platform::Module lib;
    lib.load(testing_support::binDir() + "/TPR_access.so");
    auto limited = lib.function<decltype(&GETDBPARAMSLIMITEDDATAUTC)>("GETDBPARAMSLIMITEDDATAUTC");
    auto sample = lib.function<decltype(&GETDBPARAMSONESAMPLEEXUTC)>("GETDBPARAMSONESAMPLEEXUTC");
    const std::string alias = proj.guid;
    // The database of series p when the series are spread over `dbs` databases.
    auto aliasOf = [&](int p, int dbs) { return proj.guidOf((p - 1) % dbs); };
    std::printf("%-8s %-4s %-5s %-7s %9s %9s %9s %9s %9s\n", "series", "dbs", "span", "budget", "calls", "points",
                "trend s", "direct s", "overhead");
    struct Case {
        int series;
        double days;
        int dbs;
    };
    const std::vector<Case> cases = small ? std::vector<Case>{{4, 1, 1}, {4, 1, 3}}
                                          : std::vector<Case>{{4, 1, 1}, {20, 1, 1}, {50, 1, 1}, {4, 7, 1},
                                                              {4, 1, 3}, {20, 1, 3}, {50, 1, 3}, {4, 7, 3}};
    double worstOverhead = 0;
    for (const Case &c : cases)
        for (int budget : {600, 2000}) {
            const double hi = weekEnd, lo = hi - c.days;
            // The trend (one pass over an empty window: a full request, no boundary samples) and the
            // same call made directly, alternately three times; the best of each counts.
            std::vector<std::vector<int32_t>> ids(static_cast<size_t>(c.dbs));
            for (int p = 1; p <= c.series; ++p)
                ids[static_cast<size_t>((p - 1) % c.dbs)].push_back(p);
            double trend = 1e9, plain = 1e9;
            long points = 0;
            size_t calls = 0;
            for (int round = 0; round < 3; ++round) {
                THistoryThread t(HistoryHost().JVTPR_access);
                t.FPointsBudget = budget;
                t.FVisibleBegin = t.FRequestBegin = lo;
                t.FVisibleEnd = t.FRequestEnd = hi;
                for (int p = 1; p <= c.series; ++p) {
                    TValueSerie e;
                    e.Series = std::make_shared<platform::chart::SeriesData>();
                    e.DBAlias = QString::fromStdString(aliasOf(p, c.dbs));
                    e.ParamID = p;
                    t.FValueSeries.push_back(e);
                }
                reader.clearRequests();
                const auto t0 = Clock::now();
                t.RunPass();
                trend = std::min(trend, seconds(t0, Clock::now()));
                points = 0;
                for (const TValueSerie &e : t.FValueSeries)
                    points += e.Series->count();
                calls = reader.requests().size();
                long direct = 0;
                const auto d0 = Clock::now();
                for (int db = 0; db < c.dbs; ++db) {
                    std::vector<int32_t> &dbIds = ids[static_cast<size_t>(db)];
                    if (!dbIds.empty())
                        limited(proj.guidOf(db).c_str(), static_cast<int32_t>(dbIds.size()), dbIds.data(), lo, hi,
                                budget, countRecord, &direct);
                }
                plain = std::min(plain, seconds(d0, Clock::now()));
            }
            const double overhead = (trend - plain) / plain * 100;
            worstOverhead = std::max(worstOverhead, overhead);
            std::printf("%-8d %-4d %-5s %-7d %9zu %9ld %9.3f %9.3f %8.1f%%\n", c.series, c.dbs,
                        c.days > 1 ? "week" : "day", budget, calls, points, trend, plain, overhead);
            std::fflush(stdout);
        }
    // A pass whose window is covered except its right tenth: two data calls and two sample calls.
    {
        const double hi = weekEnd, lo = hi - 1;
        THistoryThread t(HistoryHost().JVTPR_access);
        t.FPointsBudget = 2000;
        t.FVisibleBegin = t.FRequestBegin = lo;
        t.FVisibleEnd = t.FRequestEnd = hi;
        std::vector<int32_t> ids;
        for (int p = 1; p <= 20; ++p) {
            TValueSerie e;
            e.Series = std::make_shared<platform::chart::SeriesData>();
            e.Series->add(lo + 0.1, 1);
            e.Series->add(hi - 0.1, 1);
            e.DBAlias = QString::fromStdString(alias);
            e.ParamID = p;
            t.FValueSeries.push_back(e);
            ids.push_back(p);
        }
        reader.clearRequests();
        const auto t0 = Clock::now();
        t.RunPass();
        const double trend = seconds(t0, Clock::now());
        long n = 0;
        const auto d0 = Clock::now();
        limited(alias.c_str(), 20, ids.data(), hi - 0.1, hi, 200, countRecord, &n);
        limited(alias.c_str(), 20, ids.data(), lo, lo + 0.1, 200, countRecord, &n);
        sample(alias.c_str(), 20, ids.data(), hi, 2, 0, 1000, countSample, &n);
        sample(alias.c_str(), 20, ids.data(), lo, 1, 0, 1000, countSample, &n);
        const double plain = seconds(d0, Clock::now());
        std::printf("covered window, 20 series: %zu calls, trend %.3f s, direct %.3f s, overhead %.1f%%\n",
                    reader.requests().size(), trend, plain, (trend - plain) / plain * 100);
    }
    // The longest take-over on the main thread: 20 series of 2000 points.
    {
        THistoryTrendFrame frame;
        frame.resize(800, 500);
        frame.Initialize();
        for (int i = 0; i < 20; ++i)
            frame.Chart->addSeries();
        frame.FThread = std::make_unique<THistoryThread>(nullptr);
        for (int i = 0; i < 20; ++i) {
            TValueSerie e;
            e.Series = std::make_shared<platform::chart::SeriesData>();
            for (int k = 0; k < 2000; ++k) {
                const int j = e.Series->add(46000 + k / 1440.0, k % 97, k % 300 == 7 ? QStringLiteral("43") : QString());
                if (k % 300 == 7)
                    e.Series->setNull(j, true);
            }
            e.SeriesIndex = i;
            frame.FThread->FValueSeries.push_back(e);
        }
        qint64 worst = 0;
        for (int r = 0; r < 20; ++r) {
            frame.FLongestTakeOverUs = 0;
            frame.copyTakeOver(true);
            worst = std::max(worst, frame.FLongestTakeOverUs);
            frame.FLongestTakeOverUs = 0;
            frame.copyTakeOver(false);
            worst = std::max(worst, frame.FLongestTakeOverUs);
        }
        frame.FThread.reset();
        std::printf("longest main-thread take-over, 20 series of 2000 points: %.2f ms (target below 16 ms: %s)\n",
                    worst / 1000.0, worst < 16000 ? "met" : "not met");
    }
    std::printf("largest trend overhead over the direct calls: %.1f%% (target at most 10%%: %s)\n", worstOverhead,
                worstOverhead <= 10 ? "met" : "not met");
    if (!runReaderThreads(reader, proj, kDatabases, weekEnd - 1, weekEnd)) {
        std::printf("the reader threads did not finish their passes\n");
        return 2;
    }
    FinalizeHistoryPackage();
    return 0;
}
