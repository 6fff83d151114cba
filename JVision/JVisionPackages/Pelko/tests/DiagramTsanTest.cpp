// The historical diagram's hand-over between its worker and the main thread, run under
// ThreadSanitizer: many queries taken over one after the other, refreshes asked for while a query
// runs, and set-up mode while a worker waits in the archive call. The host's archive answers from
// the worker thread with records made here.
#include "PelkoTestSupport.h"

#include "Diagram.h"
#include "DiagramThread.h"

#include "Platform/Chart/Chart.h"

#include <QAction>
#include <QApplication>
#include <atomic>
#include <chrono>
#include <thread>

using namespace pelkotest;

namespace {

class HandOver : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        host.handle<int32_t(const QString &, int32_t, const int32_t *, TDateTime, TDateTime, TIntegralCallback,
                            intptr_t)>(
            "GetDBParamsIntegral", [this](const QString &alias, int32_t count, const int32_t *ids, TDateTime, TDateTime,
                                          TIntegralCallback cb, intptr_t user) -> int32_t {
                calls.fetch_add(1);
                if (const int ms = delayMs.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                const double base = alias == QLatin1String("A") ? 100 : 200;
                for (int32_t i = 0; i < count; ++i) {
                    TIntegralRecord r{};
                    r.ParamID = ids[i];
                    r.Average = TExtended80::fromDouble(base + ids[i] + generation.load());
                    r.ResultCode = 0;
                    r.ResultText = "OK";
                    if (!cb(user, &r))
                        return -15;
                }
                return count;
            });
    }
    std::atomic<int> calls{0};
    std::atomic<int> delayMs{0};
    std::atomic<int> generation{0};
};

} // namespace

TEST_F(HandOver, QueriesRefreshesAndSetUpModeRaceWithNothing) {
    TDiagram d(nullptr);
    d.DiagramType = dtHistory;
    for (int i = 0; i < 6; ++i) {
        TParDiagramOptions p;
        p.DBAlias = i % 2 ? QStringLiteral("B") : QStringLiteral("A");
        p.DBParamID = i / 2 + 1;
        d.Points.push_back(p);
    }
    d.ChangeDiagramType(dvBar);
    d.SetWorkMode();
    QAction *refresh = d.PopupMenu()->actions().front();
    for (int round = 0; round < 20; ++round) {
        generation.store(round);
        const int before = calls.load();
        refresh->trigger();
        ASSERT_TRUE(waitFor([&] { return calls.load() >= before + 2 && !d.WorkerRunning() && !d.StartThreadTimerActive(); }));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(d.Series()->data().y(i), (i % 2 ? 200 : 100) + i / 2 + 1 + round) << round << " " << i;
    }
    // A refresh asked for during a slow query, then set-up mode while the next one waits.
    delayMs.store(30);
    refresh->trigger();
    ASSERT_TRUE(waitFor([&] { return d.WorkerRunning(); }));
    refresh->trigger();
    ASSERT_TRUE(waitFor([&] { return d.WorkerRunning() && calls.load() > 0; }));
    d.SetAdjustMode();
    EXPECT_FALSE(d.WorkerRunning());
    EXPECT_FALSE(d.StartThreadTimerActive());
}
