#include "Platform/Log.h"
#include "Platform/MainThread.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

TEST(MainThread, WaitServingRunsTheCallsThatWaitingThreadsNeedAndKeepsTheirOrder) {
    std::vector<int> order;
    std::atomic<int> ended{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Unwaited calls in between: they still run before the next waited one.
            for (int i = 0; i < 50; ++i)
                runOnMainThread(
                    [&, t, i] {
                        EXPECT_TRUE(isMainThread());
                        order.push_back(t * 1000 + i);
                    },
                    i % 3 == 2);
            ++ended;
        });
    // Without serving, every thread would wait for ever on its first call.
    waitServing([&] { return ended == 4; });
    serveMainThreadCalls(); // a last unwaited call may still be queued
    for (auto &t : threads)
        t.join();
    ASSERT_EQ(order.size(), 200u);
    for (int t = 0; t < 4; ++t) {
        int last = -1;
        for (int v : order)
            if (v / 1000 == t) {
                EXPECT_EQ(v % 1000, last + 1);
                last = v % 1000;
            }
    }
}

TEST(MainThread, WaitServingRunsNoOtherEventsAndTheLoopRunsWhatIsLeft) {
    bool timerFired = false;
    QTimer::singleShot(0, [&] { timerFired = true; });
    std::atomic<bool> posted{false};
    int runs = 0;
    std::thread t([&] {
        runOnMainThread([&] { ++runs; }, false); // not waited: runs later
        posted = true;
    });
    waitServing([&] { return posted.load(); });
    t.join();
    EXPECT_FALSE(timerFired);
    // A call taken by neither waitServing nor serve yet is run by the event loop.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(timerFired);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(serveMainThreadCalls(), 0);
}

TEST(MainThread, AnExceptionReachesTheWaitingCallerOnly) {
    std::vector<std::string> lines;
    int sink = log::addSink([&](log::Level, const std::string &l) { lines.push_back(l); });
    std::atomic<bool> ended{false};
    std::string caught;
    std::thread t([&] {
        try {
            runOnMainThread([] { throw std::runtime_error("boom"); });
        } catch (const std::exception &e) {
            caught = e.what();
        }
        runOnMainThread([] { throw std::runtime_error("lost"); }, false); // logged, not thrown
        ended = true;
    });
    waitServing([&] { return ended.load(); });
    t.join();
    serveMainThreadCalls(); // the unwaited call, when waitServing has not run it yet
    log::removeSink(sink);
    EXPECT_EQ(caught, "boom");
    EXPECT_EQ(lines, std::vector<std::string>{"main-thread call failed: lost"});
}

TEST(MainThread, OnTheMainThreadCallsRunAtOnceAndOffItWaitServingOnlyWaits) {
    int runs = 0;
    runOnMainThread([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    std::atomic<bool> flag{false};
    std::thread t([&] {
        EXPECT_FALSE(isMainThread());
        EXPECT_EQ(serveMainThreadCalls(), 0);
        waitServing([&] { return flag.load(); }, 1);
    });
    flag = true;
    t.join();
}
