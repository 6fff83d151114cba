// Cases the real runtime cannot be made to show, against a stub runtime of the same name. The
// binding is process-wide and sticky, so each case runs in a process of its own: the parent test
// runs this binary again with the child's filter.
#include "PollKit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cstdlib>

using namespace polltest;

namespace {

double dt(const QDateTime &q) {
    return platform::dateTimeFromQDateTime(q);
}

// A kind-1 poll over the stub with half-hours.
struct StubPoll {
    // The member order carries ownership: c is given the addresses of u and t and calls back into
    // log, and members are destroyed last to first, so the controller goes before the things it
    // points at. Keep c last.
    JLOGIC_USPD u = uspd(1, "1");
    JLOGIC_TU t;
    LogLines log;
    std::unique_ptr<TJlogicCntrl> c;
    StubPoll(uint32_t mask, const QDateTime &begin, const QDateTime &end) {
        // The folder is set before the controller is made, because the first runtime that loads
        // stays bound for the rest of the process.
        SetJlogicLibraryFolder(stubFolder());
        // Each caller passes the value bits it wants; 0x800 is added here for all of them.
        t = tu(1, 7, mask | 0x800);
        t.HhBegin = dt(begin);
        t.HhEnd = dt(end);
        c = std::make_unique<TJlogicCntrl>(&u, 3);
        c->SetTiming(shortTiming());
        c->SetLogCallback(log.callback());
    }
    void run() {
        // A failed ASSERT returns from run() and not from the test that called it, so the caller
        // goes on with whatever list the poll left behind.
        ASSERT_EQ(c->AddTU(&t, 5, "p"), 0);
        ASSERT_TRUE(c->Build());
        ASSERT_TRUE(c->InitController());
        c->RunWithHistory();
        ASSERT_TRUE(waitFinished(*c));
    }
};

TEST(JlogicChild, HalfHoursInBatchesOverTwoDays) {
    CHILD_ONLY();
    const QDate d(2026, 3, 10);
    // The mask 0x1E0 is 0x20, 0x40, 0x80 and 0x100 together, one bit for each of the four
    // quantities checked below.
    StubPoll p(0x1E0, QDateTime(d, QTime(0, 0), Qt::UTC), QDateTime(d.addDays(2), QTime(0, 0), Qt::UTC));
    p.run();
    EXPECT_TRUE(p.c->Success());
    const auto &hh = p.c->HalfHourList();
    // Two days of 48 half-hours plus the closing midnight make 97 slices. The stub fills at most
    // the 50 records asked for, so they arrive as 50 and then 47.
    ASSERT_EQ(hh.size(), 97u) << p.log.all();
    for (size_t i = 0; i < hh.size(); ++i) {
        EXPECT_EQ(platform::qDateTimeFromDateTime(hh[i]->Time),
                  QDateTime(d, QTime(0, 0), Qt::UTC).addSecs(1800 * qint64(i)));
        // The stub numbers its records from zero in each call. Slice 49 of A+ is therefore 3049,
        // slice 50 starts again at 3000 and slice 96 ends at 3046; the thousands are the parameter
        // number.
        const float k = float(i < 50 ? i : i - 50);
        EXPECT_FLOAT_EQ(cellFloat(hh[i]->APlus), 3000 + k);
        EXPECT_FLOAT_EQ(cellFloat(hh[i]->AMinus), 4000 + k);
        EXPECT_FLOAT_EQ(cellFloat(hh[i]->RPlus), 5000 + k);
        EXPECT_FLOAT_EQ(cellFloat(hh[i]->RMinus), 6000 + k);
        EXPECT_EQ(hh[i]->Id, 5);
    }
    // The stub writes one line per call, so counting lines counts requests. The space after the
    // parameter number keeps 3 from matching a longer number such as 30.
    const std::string log = stubLog();
    EXPECT_EQ(countLines(log, "GetHistoryST 0 3 "), 2) << log;
    // The second request starts one second after the latest slice received, with the last word 0.
    EXPECT_NE(log.find("GetHistoryST 0 3 2026-03-11 00:30:01/0 2026-03-12 00:00:00/0 50"), std::string::npos) << log;
    EXPECT_EQ(countLines(log, "GetHistoryST 0 4 "), 2);
    EXPECT_EQ(countLines(log, "GetHistoryST 0 6 "), 2);
    EXPECT_TRUE(p.log.has("Получено получасовых срезов: 50"));
    EXPECT_TRUE(p.log.has("Получено получасовых срезов: 47"));
}

TEST(JlogicChild, ReverseDirectionOnly) {
    CHILD_ONLY();
    const QDate d(2026, 3, 10);
    // 0x140 is 0x40 and 0x100, the two minus quantities without their plus partners. From 10:00 to
    // 12:00 there are five half-hours, well within one batch of 50.
    StubPoll p(0x140, QDateTime(d, QTime(10, 0), Qt::UTC), QDateTime(d, QTime(12, 0), Qt::UTC));
    p.run();
    const auto &hh = p.c->HalfHourList();
    ASSERT_EQ(hh.size(), 5u);
    const std::string log = stubLog();
    // The first request asks the A+ slot, which with this mask is the A- parameter.
    EXPECT_EQ(countLines(log, "GetHistoryST 0 3 "), 2) << log;
    // Parameter 3 is read twice, first for the slot that leads the batch and then for A- itself,
    // while parameter 4, here R-, is read once.
    EXPECT_EQ(countLines(log, "GetHistoryST 0 4 "), 1) << log;
    for (auto *h : hh) {
        // The stub marks each record it gives with quality 0xC0, so quality 0 together with 3 in
        // the upper bits of KindFlags tells a quantity that was not asked for from one that was
        // read.
        EXPECT_EQ(h->APlus.Quality, 0);
        EXPECT_EQ(h->APlus.KindFlags >> 5, 3);
        EXPECT_EQ(h->RPlus.Quality, 0);
        EXPECT_EQ(h->AMinus.Quality, 0xC0);
        EXPECT_EQ(h->RMinus.Quality, 0xC0);
        // The stub's values start at parameter * 1000, so a value from 4000 up proves that R- came
        // from parameter 4 and not from parameter 3.
        EXPECT_GE(cellFloat(h->RMinus), 4000.0f);
    }
}

TEST(JlogicChild, SlicesOutsideTheIntervalEndTheRead) {
    CHILD_ONLY();
    // The stub reads its environment at every call, so the mode has to be set before the poll
    // starts. The change stays within this child process.
    setenv("JLSTUB_HISTORY", "outside", 1);
    const QDate d(2026, 3, 10);
    StubPoll p(0x20, QDateTime(d, QTime(0, 0), Qt::UTC), QDateTime(d.addDays(2), QTime(0, 0), Qt::UTC));
    p.run();
    EXPECT_TRUE(p.c->HalfHourList().empty());
    // The five records returned all lie on 9 March. The two-day interval would otherwise need a
    // second request, so a count of one shows that the reader stopped instead of asking for the
    // same begin again.
    EXPECT_EQ(countLines(stubLog(), "GetHistoryST "), 1) << stubLog();
}

TEST(JlogicChild, EventReaderPagesThroughTheBinding) {
    CHILD_ONLY();
    setenv("JLSTUB_HISTORY", "events", 1);
    SetJlogicLibraryFolder(stubFolder());
    JLOGIC_USPD u = uspd(1, "1");
    JLOGIC_TU t = tu(1, 7, 0x1 | 0x800);
    // Twenty hours back from the last ten-minute mark: 121 events in pages of 50, 50 and 21.
    const QDateTime now = QDateTime::currentDateTime();
    // The minutes are cut to the last full ten, 14:37 becoming 14:30, so the begin falls exactly
    // on a mark. Twenty hours of six marks each plus the closing one give 121.
    const QDateTime since =
        QDateTime(now.date(), QTime(now.time().hour(), now.time().minute() / 10 * 10)).addSecs(-20 * 3600);
    t.EventsSince = dt(since);
    TJlogicCntrl c(&u, 3);
    c.SetTiming(shortTiming());
    std::vector<int> codes;
    int calls = 0;
    // The reader fills codes and calls by reference while the poll runs, so both are read only
    // after waitFinished has returned.
    c.SetEventReader([&](const JlogicEventContext &ctx) {
        for (auto &pr : ctx.Protocols)
            for (auto &p : pr.Points) {
                RtDateTime from{}, to{};
                auto fill = [](RtDateTime &r, const QDateTime &q) {
                    r.year = uint16_t(q.date().year());
                    r.month = uint16_t(q.date().month());
                    r.day = uint16_t(q.date().day());
                    r.hour = uint16_t(q.time().hour());
                    r.minute = uint16_t(q.time().minute());
                    r.second = uint16_t(q.time().second());
                    r.winter = q.isDaylightTime() ? 0 : 1;
                };
                QDateTime f = platform::qDateTimeFromDateTime(p.Tu.EventsSince);
                fill(to, f.addSecs(20 * 3600)); // fixed, so that the count does not depend on the clock
                while (true) {
                    fill(from, f);
                    // The buffer size, the capacity passed below and the test for a short page
                    // must stay the same number.
                    THistRecord buf[50];
                    uint16_t n = 0;
                    ++calls;
                    // A non-zero answer ends the paging for this point; the expected counts at the
                    // end would then fail.
                    if (ctx.GetHistoryST(uint32_t(pr.TaskIndex),
                                         uint16_t(p.FirstParam + HalfHourParamOffset(p.Tu.ValueMask, 0x20)), from, to,
                                         buf, 50, &n) != 0)
                        break;
                    for (int i = 0; i < n; ++i)
                        codes.push_back(buf[i].value.value[0]);
                    // A page that is not full is the last one. The third page has 21 events and
                    // ends the loop; an exact multiple of 50 would take one more, empty request.
                    if (n < 50)
                        break;
                    // The next page starts a second after the last event. The stub rounds that up
                    // to the next mark, so 22:40:01 gives 22:50:00 and no event is repeated or
                    // lost.
                    const THistRecord &last = buf[n - 1];
                    f = QDateTime(QDate(last.year, last.month, last.day), QTime(last.hour, last.minute, last.second),
                                  Qt::UTC)
                            .addSecs(1);
                }
            }
        return 0;
    });
    ASSERT_EQ(c.AddTU(&t, 1, "p"), 0);
    ASSERT_TRUE(c.Build());
    ASSERT_TRUE(c.InitController());
    c.Run();
    ASSERT_TRUE(waitFinished(c));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(codes.size(), 121u);
    EXPECT_EQ(countLines(stubLog(), "GetHistoryST 0 15 "), 3) << stubLog();
}

TEST(JlogicChild, MissingRuntimeNameMakesEveryLaterObjectUnusable) {
    CHILD_ONLY();
    JLOGIC_USPD gsm = uspd(1, "1"), um = uspd(4, "1");
    SetJlogicLibraryFolder(testing_support::binDir() + "/no-such-folder");
    {
        // The object lives in a block of its own, so it is gone before the folder changes and the
        // next one has to load for itself.
        TJlogicCntrl c(&gsm, 3);
        EXPECT_EQ(c.TypeUSPD(), -1); // a failed load: tried again by the next object
    }
    SetJlogicLibraryFolder(stubFolder(false));
    {
        TJlogicCntrl c(&gsm, 3);
        // This library opens but lacks JLRRecvSerialPort. Unlike the missing folder above, that
        // outcome is kept for the life of the process.
        EXPECT_EQ(c.TypeUSPD(), -1);
    }
    SetJlogicLibraryFolder(stubFolder(true));
    // The whole stub is now in reach, yet both kinds, 4 as well as 1, stay unusable: the failure
    // belongs to the process and not to the object or kind that met it.
    TJlogicCntrl a(&um, 3), b(&gsm, 3);
    EXPECT_EQ(a.TypeUSPD(), -1);
    EXPECT_EQ(b.TypeUSPD(), -1);
    JLOGIC_TU t = tu(1, 1, 0x800);
    EXPECT_EQ(b.AddTU(&t, 1, nullptr), -2);
}

TEST(JlogicChild, AFailedLoadIsTriedAgain) {
    CHILD_ONLY();
    JLOGIC_USPD gsm = uspd(1, "1");
    SetJlogicLibraryFolder(testing_support::binDir() + "/no-such-folder");
    {
        TJlogicCntrl c(&gsm, 3);
        EXPECT_EQ(c.TypeUSPD(), -1);
    }
    SetJlogicLibraryFolder(stubFolder(true));
    TJlogicCntrl c(&gsm, 3);
    // The counterpart of the case above: when no library could be opened at all, nothing is
    // remembered, and the object reports the kind it was given.
    EXPECT_EQ(c.TypeUSPD(), 1);
}

TEST(JlogicChild, DestructionDoesNotWaitForABlockedTask) {
    CHILD_ONLY();
    setenv("JLSTUB_BLOCK_MS", "4000", 1);
    SetJlogicLibraryFolder(stubFolder());
    JLOGIC_USPD u = uspd(1, "1");
    auto t = std::make_unique<JLOGIC_TU>(tu(1, 7, 0x1F | 0x800 | 0x80000));
    auto c = std::make_unique<TJlogicCntrl>(&u, 3);
    JlogicTiming timing = shortTiming();
    // The wait allowed at destruction, 100 ms, is far shorter than the stub's sleep of 4000 ms, so
    // the destructor has to give up while the task is still inside the runtime.
    timing.destroyMs = 100;
    c->SetTiming(timing);
    LogLines log;
    c->SetLogCallback(log.callback());
    ASSERT_EQ(c->AddTU(t.get(), 1, nullptr), 0);
    ASSERT_TRUE(c->Build());
    ASSERT_TRUE(c->InitController());
    c->Run();
    // The stub logs this line before it starts to sleep, so once it appears the task is known to
    // be blocked.
    while (stubLog().find("SerialTaskProc 0") == std::string::npos)
        QThread::msleep(10);
    c.reset(); // returns while the task still blocks
    std::string now = stubLog();
    EXPECT_EQ(now.find("SerialTaskProc done"), std::string::npos) << now;
    EXPECT_EQ(now.find("StopController"), std::string::npos) << now;
    // The thread finishes on its own and lets the runtime go itself.
    while (stubLog().find("StopController 0") == std::string::npos)
        QThread::msleep(20);
    now = stubLog();
    // The log is only appended to, so a smaller offset means an earlier call: the runtime is
    // stopped after the task has come back. Were the "done" line missing, find would give npos and
    // the check would fail.
    EXPECT_LT(now.find("SerialTaskProc done"), now.find("StopController 0"));
    EXPECT_FALSE(log.has("Опрос завершен")); // the owner's log is not called once it is gone
    // Another object gets the runtime afterwards.
    JLOGIC_TU t2 = tu(1, 8, 0x800);
    TJlogicCntrl d(&u, 3);
    ASSERT_EQ(d.AddTU(&t2, 1, nullptr), 0);
    ASSERT_TRUE(d.Build());
    EXPECT_TRUE(d.InitController());
}

// Each parent names its child by the full suite and test name in a string, so renaming a child
// means changing the string here too.
TEST(JlogicStub, HalfHoursInBatchesOverTwoDays) {
    runChild("JlogicChild.HalfHoursInBatchesOverTwoDays");
}
TEST(JlogicStub, ReverseDirectionOnly) {
    runChild("JlogicChild.ReverseDirectionOnly");
}
TEST(JlogicStub, SlicesOutsideTheIntervalEndTheRead) {
    runChild("JlogicChild.SlicesOutsideTheIntervalEndTheRead");
}
TEST(JlogicStub, EventReaderPagesThroughTheBinding) {
    runChild("JlogicChild.EventReaderPagesThroughTheBinding");
}
TEST(JlogicStub, MissingRuntimeNameMakesEveryLaterObjectUnusable) {
    runChild("JlogicChild.MissingRuntimeNameMakesEveryLaterObjectUnusable");
}
TEST(JlogicStub, AFailedLoadIsTriedAgain) {
    runChild("JlogicChild.AFailedLoadIsTriedAgain");
}
TEST(JlogicStub, DestructionDoesNotWaitForABlockedTask) {
    runChild("JlogicChild.DestructionDoesNotWaitForABlockedTask");
}

} // namespace
