// The loader and the main thread: cycles with staged points, a series removed during a query and
// the set's end while its loader waits for the main thread (built once more under ThreadSanitizer).
#include "Platform/FileTime.h"
#include "Platform/Format/Format.h"
#include "TlmTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

namespace {

// An archive that answers every query after a pause with a sample every second of the range.
struct SlowArchive {
    explicit SlowArchive(tlmtest::Host &host) {
        host.fake().handle<int32_t(const QString &, int32_t, const int32_t *, TDateTime, TDateTime, TDataCallback,
                                   intptr_t)>(
            "GetDBParamsDataUTC", [this](const QString &, int32_t count, const int32_t *ids, TDateTime b, TDateTime e,
                                         TDataCallback cb, intptr_t user) {
                ++queries;
                QThread::msleep(static_cast<unsigned long>(delayMs.load()));
                int n = 0;
                for (int32_t i = 0; i < count; ++i)
                    for (int k = 0; b + k / 86400.0 <= e + 1e-9; ++k) {
                        const double t = b + k / 86400.0;
                        TParamDataRecord r{};
                        r.ParamID = ids[i];
                        r.TimeStamp = platform::fileTimeFromDateTime(t);
                        r.TagQuality = 0xC0;
                        r.ValueType = 1;
                        r.Value.AsFloat = static_cast<float>(n % 50);
                        cb(user, &r);
                        ++n;
                    }
                return n;
            });
    }
    std::atomic<int> queries{0};
    std::atomic<int> delayMs{0};
};

std::unique_ptr<TTlm> makeChart(const tlmtest::Host &host) {
    auto t = std::make_unique<TTlm>(nullptr);
    t->SetActive(false);
    t->SetLiveMode(false, false);
    t->SetUserKind(TTlm_Frame::ukAnalit);
    t->ChangeUserKind(TTlm_Frame::ukAnalit);
    t->Items = {tlmtest::itemOf(host.points[0]), tlmtest::itemOf(host.points[1])};
    t->AssignList();
    t->ChangeChart();
    const double t0 = platform::format::encodeDateTime(2026, 3, 5, 10);
    t->SetHistoryLimits(t0, t0 + 2.0 / 1440);
    return t;
}

bool runCycle(TTlm &t) {
    TVSL *set = t.series();
    const int before = set->CyclesDone();
    set->Resume();
    QElapsedTimer timer;
    timer.start();
    while ((set->CyclesDone() == before || !set->Suspended()) && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return set->CyclesDone() > before;
}

} // namespace

TEST(TlmThreads, CyclesRemovalDuringAQueryAndTheEndWhileTheLoaderWaits) {
    tlmtest::Host host(tlmtest::fixturePoints());
    SlowArchive archive(host);
    auto chart = makeChart(host);
    ASSERT_EQ(chart->series()->Count(), 6);
    ASSERT_TRUE(runCycle(*chart));
    EXPECT_EQ(chart->series()->Seria(0)->series()->count(), 121);
    // Moving right while the main thread keeps changing the set.
    for (int i = 1; i <= 5; ++i) {
        chart->SetHistoryLimits(chart->chart()->bottomAxis()->minimum() + 10.0 / 86400,
                                chart->chart()->bottomAxis()->maximum() + 10.0 / 86400);
        if (i == 3)
            chart->ActPhC->trigger();
        ASSERT_TRUE(runCycle(*chart));
    }
    EXPECT_EQ(chart->series()->Count(), 4);
    EXPECT_EQ(chart->series()->Seria(0)->series()->count(), 122); // one point before the window
    // A series removed while its query runs drops what was staged for it.
    archive.delayMs = 200;
    chart->SetHistoryLimits(chart->chart()->bottomAxis()->minimum() + 10.0 / 86400,
                            chart->chart()->bottomAxis()->maximum() + 10.0 / 86400);
    const int started = archive.queries.load();
    chart->series()->Resume();
    QElapsedTimer wait;
    wait.start();
    while (archive.queries.load() == started && wait.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    chart->CleanChart(); // the query runs
    ASSERT_TRUE(runCycle(*chart));
    EXPECT_EQ(chart->series()->Count(), 0);
    // The end: the loader is in its query, then waits for the main thread, which is in the
    // destructor.
    chart->ChangeChart();
    chart->series()->Resume();
    QThread::msleep(50);
    QElapsedTimer t;
    t.start();
    chart.reset();
    EXPECT_LT(t.elapsed(), 30000);
    EXPECT_GE(archive.queries.load(), 8);
}
