// The reader thread against the real archive reader through the host: which requests a pass
// makes, the points it builds from the records, a stop during a slow request, and two series on
// one parameter.
#include "HistoryFixture.h"
#include "TrendThread.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace histtest;
using platform::chart::SeriesData;
using Request = testing_support::FakeHostArchive::Request;

namespace {

// Runs reader passes against an archive holding three small parameters and checks both sides of
// each pass: the requests that reached the archive and the points left in the series. SetUp()
// stores the samples and fixes a window of ten minutes around kDay, thread() builds a reader over
// that window, and entry() makes the series a test hands to it. Tests on the contents of a pass
// call RunPass() on their own thread, while the stop test starts the reader and steers it by its
// events. The last test does without the fixture and judges a separate program by its exit and its
// output.
class TrendReader : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        archive();
        std::vector<archivedb::Entry> p1, p2, p3;
        // Parameter 1 has a sample every 10 s from 600 s before kDay to 600 s after it, twice the
        // width of the window. Only i = -30 to 30 lie between lo and hi, so a full read yields 61
        // points.
        for (int i = -60; i <= 60; ++i)
            p1.push_back(analog(kDay + i * 10 * kSec, static_cast<float>(i)));
        // Parameter 2 has one plain value and five records that must turn into null points, each
        // for its own reason: NaN, the pair 43 and 2, 255, 12 and infinity. All six lie inside the
        // window, and PointsFromRecords relies on this order.
        p2.push_back(analog(kDay - 100 * kSec, 1.5f));
        p2.push_back(analog(kDay - 50 * kSec, std::nanf("")));
        p2.push_back(analog(kDay, 2.5f, 43, 2));
        p2.push_back(analog(kDay + 50 * kSec, 0, 255));
        p2.push_back(analog(kDay + 100 * kSec, 3.5f, 12));
        p2.push_back(analog(kDay + 120 * kSec, std::numeric_limits<float>::infinity()));
        p3.push_back(discrete(kDay - 100 * kSec, false));
        p3.push_back(discrete(kDay, true));
        writeSamples(archive(), 1, p1);
        writeSamples(archive(), 2, p2);
        writeSamples(archive(), 3, p3);
        // The archive is started only after all samples are written, so each test begins with the
        // complete data.
        startArchive();
        lo = dt(kDay - 300 * kSec);
        hi = dt(kDay + 300 * kSec);
    }

    // The reader comes back unstarted, so a test can call RunPass() directly and look at the
    // results without synchronisation. A budget of 600 points over 600 s means one point per
    // second, so the point counts expected below equal the seconds asked for.
    std::unique_ptr<THistoryThread> thread() {
        auto t = std::make_unique<THistoryThread>(HistoryHost().JVTPR_access);
        t->FPointsBudget = 600;
        t->FVisibleBegin = t->FRequestBegin = lo;
        t->FVisibleEnd = t->FRequestEnd = hi;
        return t;
    }
    // Without data the entry gets a new empty series, which counts as wholly uncovered; a caller
    // passes its own to preset coverage or to share one series between entries. An empty alias
    // selects the fixture's database.
    TValueSerie entry(int id, std::shared_ptr<SeriesData> data = nullptr, QString a = {}) {
        TValueSerie e;
        e.Series = data ? data : std::make_shared<SeriesData>();
        e.DBAlias = a.isEmpty() ? QString::fromStdString(alias()) : a;
        e.ParamID = id;
        return e;
    }
    double lo = 0, hi = 0;
};

} // namespace

TEST_F(TrendReader, RequestsOfAPass) {
    // The window's width in days, the unit of lo and hi, so W / 4 stands for 150 s.
    const double W = 600 * 1.0 / 86400;
    struct Case {
        const char *what;
        // setUp fills the series before the pass; check then gets the requests in the order they
        // were made, and the thread for a look at the points.
        std::function<void(THistoryThread &)> setUp;
        std::function<void(const std::vector<Request> &, THistoryThread &)> check;
    } cases[] = {
        {"600 pixels give 600 points", [&](THistoryThread &t) { t.FValueSeries.push_back(entry(1)); },
         [&](const std::vector<Request> &r, THistoryThread &t) {
             // An empty series has no covered part to join on to, so the interval is read in one
             // call and no boundary sample follows.
             ASSERT_EQ(r.size(), 1u);
             EXPECT_EQ(r[0].method, "GetDBParamsLimitedDataUTC");
             EXPECT_EQ(r[0].points, 600);
             EXPECT_DOUBLE_EQ(r[0].begin, lo);
             EXPECT_DOUBLE_EQ(r[0].end, hi);
             EXPECT_EQ(r[0].ids, std::vector<int32_t>{1});
             EXPECT_GT(t.FValueSeries[0].Series->count(), 50);
         }},
        {"the uncovered right quarter asks for 150",
         [&](THistoryThread &t) {
             // Two points mark lo to hi - W / 4 as covered; what counts is their times, not their
             // values. The gap of 150 s out of 600 s takes 150 of the 600 points. The left edge is
             // met exactly, so nothing is asked for there.
             auto d = std::make_shared<SeriesData>();
             d->add(lo, 0);
             d->add(hi - W / 4, 0);
             t.FValueSeries.push_back(entry(1, d));
         },
         [&](const std::vector<Request> &r, THistoryThread &) {
             ASSERT_GE(r.size(), 1u);
             EXPECT_EQ(r[0].method, "GetDBParamsLimitedDataUTC");
             EXPECT_EQ(r[0].points, 150);
             EXPECT_NEAR(r[0].begin, hi - W / 4, 1e-12);
             ASSERT_EQ(r.size(), 2u); // and the right boundary sample
             EXPECT_EQ(r[1].method, "GetDBParamsOneSampleExUTC");
             EXPECT_EQ(r[1].mode, 2);
         }},
        {"two series of one database make one request, another database a second",
         [&](THistoryThread &t) {
             t.FValueSeries.push_back(entry(1));
             t.FValueSeries.push_back(entry(2));
             // This entry repeats parameter 1 under another alias, which shows that requests are
             // grouped by database and not by parameter.
             t.FValueSeries.push_back(entry(1, nullptr, QStringLiteral("{00000000-0000-0000-0000-000000000001}")));
         },
         [&](const std::vector<Request> &r, THistoryThread &) {
             ASSERT_EQ(r.size(), 2u);
             EXPECT_EQ(r[0].ids, std::vector<int32_t>({1, 2}));
             EXPECT_EQ(r[1].alias, QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
         }},
        {"a group with partial points asks for the whole interval and no samples",
         [&](THistoryThread &t) {
             // One entry has a point in the middle and the other has none. They share a request,
             // so the empty one forces the whole interval on both.
             auto d = std::make_shared<SeriesData>();
             d->add(lo + W / 2, 1);
             t.FValueSeries.push_back(entry(1, d));
             t.FValueSeries.push_back(entry(2));
         },
         [&](const std::vector<Request> &r, THistoryThread &) {
             ASSERT_EQ(r.size(), 1u);
             EXPECT_DOUBLE_EQ(r[0].begin, lo);
             EXPECT_DOUBLE_EQ(r[0].end, hi);
             EXPECT_EQ(r[0].points, 600);
         }},
        {"covered [T1, T2] asks for both ends and both boundary samples",
         [&](THistoryThread &t) {
             // Both series cover the same middle third, so the group can keep it. Each open end is
             // 200 s wide; the right one is read first, then the left, and the boundary samples
             // follow in the same order, mode 2 at hi and mode 1 at lo.
             for (int id : {1, 2}) {
                 auto d = std::make_shared<SeriesData>();
                 d->add(lo + W / 3, 1);
                 d->add(lo + 2 * W / 3, 1);
                 t.FValueSeries.push_back(entry(id, d));
             }
         },
         [&](const std::vector<Request> &r, THistoryThread &) {
             ASSERT_EQ(r.size(), 4u);
             EXPECT_NEAR(r[0].begin, lo + 2 * W / 3, 1e-12);
             EXPECT_DOUBLE_EQ(r[0].end, hi);
             EXPECT_EQ(r[0].points, 200);
             EXPECT_DOUBLE_EQ(r[1].begin, lo);
             EXPECT_NEAR(r[1].end, lo + W / 3, 1e-12);
             EXPECT_EQ(r[2].method, "GetDBParamsOneSampleExUTC");
             EXPECT_EQ(r[2].mode, 2);
             EXPECT_DOUBLE_EQ(r[2].time, hi);
             EXPECT_EQ(r[3].mode, 1);
             EXPECT_DOUBLE_EQ(r[3].time, lo);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The request log belongs to the fixture and outlives a case, so it is emptied first; a
        // new reader keeps the series of one case out of the next.
        reader->clearRequests();
        auto t = thread();
        c.setUp(*t);
        t->RunPass();
        c.check(reader->requests(), *t);
    }
}

TEST_F(TrendReader, PointsFromRecords) {
    auto t = thread();
    t->FValueSeries.push_back(entry(2));
    TValueSerie d = entry(3);
    // The band lifts a discrete value by 1.5 for each band below it, so that several discrete
    // series can share one plot.
    d.DiscretIndex = 3;
    t->FValueSeries.push_back(d);
    t->RunPass();
    const SeriesData &a = *t->FValueSeries[0].Series;
    ASSERT_EQ(a.count(), 6);
    // Bad records keep their place in time but lose their value: y is 0 even where 2.5 or 3.5 was
    // stored, and the label carries the code. NaN and infinity give 95, while 43 and 2 combine as
    // 43 + 2 x 256 = 555.
    const struct {
        int index;
        QString label;
        double y;
    } expected[] = {{0, QString(), 1.5},
                    {1, QStringLiteral("95"), 0},
                    {2, QStringLiteral("555"), 0},
                    {3, QStringLiteral("255"), 0},
                    {4, QStringLiteral("12"), 0},
                    {5, QStringLiteral("95"), 0}}; // an infinite value as a missing one
    for (const auto &e : expected) {
        EXPECT_EQ(a.label(e.index), e.label) << e.index;
        // A label and a null point go together: only the good record has neither.
        EXPECT_EQ(a.isNull(e.index), !e.label.isEmpty()) << e.index;
        EXPECT_DOUBLE_EQ(a.y(e.index), e.y) << e.index;
    }
    EXPECT_DOUBLE_EQ(a.x(2), dt(kDay));
    const SeriesData &b = *t->FValueSeries[1].Series;
    ASSERT_EQ(b.count(), 2);
    EXPECT_DOUBLE_EQ(b.y(0), 3);    // 0 in band 3
    EXPECT_DOUBLE_EQ(b.y(1), 4);    // 1 + 2 x 1.5
}

TEST_F(TrendReader, TwoSeriesOnOneParameterAreBothFilledAndTimesStayUnique) {
    auto t = thread();
    auto shared = std::make_shared<SeriesData>();
    t->FValueSeries.push_back(entry(1));
    t->FValueSeries.push_back(entry(1));
    t->FValueSeries.push_back(entry(2, shared));
    t->FValueSeries.push_back(entry(2, shared)); // a second database entry on the same series
    t->RunPass();
    const auto r = reader->requests();
    ASSERT_EQ(r.size(), 1u);
    // Four entries name two parameters, and each identifier is sent once; the records that come
    // back are then spread over all entries that want them.
    EXPECT_EQ(r[0].ids, std::vector<int32_t>({1, 2}));
    EXPECT_EQ(t->FValueSeries[0].Series->count(), 61);
    EXPECT_EQ(t->FValueSeries[1].Series->count(), 61);
    EXPECT_EQ(shared->count(), 6); // each time once
}

TEST_F(TrendReader, StopDuringASlowRequestEndsThePass) {
    auto t = thread();
    t->Start();
    ASSERT_TRUE(t->FReadyEvent.Wait(20000)); // the first, empty pass is over
    ASSERT_TRUE(t->FDoneEvent.Wait(20000));
    t->FValueSeries.push_back(entry(1));
    // The second database needs a call of its own, which gives the stop something to prevent.
    t->FValueSeries.push_back(entry(2, nullptr, QStringLiteral("{00000000-0000-0000-0000-000000000002}")));
    reader->setDelayMs(600);
    // Both events are cleared before the go signal. A stop left set could end the new pass early,
    // and a done signal left from the empty pass could satisfy the wait below too soon.
    t->FStopEvent.Reset();
    t->FDoneEvent.Reset();
    t->FGoEvent.Set();
    std::this_thread::sleep_for(std::chrono::milliseconds(150)); // inside the first, delayed call
    t->FStopEvent.Set();
    ASSERT_TRUE(t->FDoneEvent.Wait(20000));
    EXPECT_EQ(t->FValueSeries[0].Series->count(), 0); // the first record ended the delivery
    EXPECT_EQ(reader->requests().size(), 1u);         // and no further call was made
    reader->setDelayMs(0);
    t->Terminate();
    // Nothing waits between the two calls, so Terminate() has to return only once the thread has
    // ended.
    EXPECT_TRUE(t->Finished());
}

// Reader threads end before the archive library goes, in the benchmark program built with
// AddressSanitizer: a frame closed while its reader waits in a slow archive call, the package
// finalised, then the library unbound; and the benchmark's own exit (readers of their own, one
// handed over in the middle of a read, each with its archive connections), again and again.
TEST(ReaderEnd, FinalisationWaitsForTheReadersAndTheExitIsClean) {
    // Each run is a new process with its own mode, a phrase its standard output must contain, and
    // a repeat count, since a race at exit need not show in a single run.
    const struct {
        const char *mode;
        const char *says;
        int times;
    } runs[] = {{"--finalize-while-reading", "the package waited for its reader", 2},
                {"--quick", "largest trend overhead", 6}};
    for (const auto &r : runs)
        for (int i = 0; i < r.times; ++i) {
            SCOPED_TRACE(std::string(r.mode) + " run " + std::to_string(i + 1));
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Leak reports are switched off, so the exit code reflects memory errors and the
            // program's own result. The setting replaces any ASAN_OPTIONS inherited from the
            // environment.
            env.insert("ASAN_OPTIONS", "detect_leaks=0");
            p.setProcessEnvironment(env);
            p.start(QString::fromStdString(testing_support::binDir() + "/asan/trend_history"), {r.mode});
            // Covers a program that fails to start as well as one that hangs for two minutes;
            // either ends the whole test.
            ASSERT_TRUE(p.waitForFinished(120000));
            const QString out = QString::fromUtf8(p.readAllStandardOutput());
            const QString err = QString::fromUtf8(p.readAllStandardError());
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << err.toStdString();
            EXPECT_EQ(p.exitCode(), 0) << out.toStdString() << err.toStdString();
            EXPECT_TRUE(out.contains(r.says)) << out.toStdString();
            // Checked apart from the exit code, so that a sanitizer report fails the run by
            // itself.
            EXPECT_FALSE(err.contains("AddressSanitizer")) << err.toStdString();
            // The wait is named in the log, and it ended.
            EXPECT_TRUE(err.contains("ожидание завершения потоков чтения архива: тренд '")) << err.toStdString();
            EXPECT_TRUE(err.contains("потоки чтения архива завершены за")) << err.toStdString();
        }
}
