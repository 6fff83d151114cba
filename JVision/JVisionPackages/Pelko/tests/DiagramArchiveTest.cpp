// The historical diagram against the real archive reader on two archive databases of known samples:
// the grouping of a query by database, the six statistics, the period, the failures of a database
// and of the host call, a refresh asked for during a query and set-up mode during a query.
#include "PelkoTestSupport.h"

#include "ArchiveStore.h"
#include "ArchiveTestProject.h"
#include "Diagram.h"
#include "DiagramThread.h"
#include "FakeHostArchive.h"
#include "Screenshot.h"

#include "Platform/Chart/Chart.h"
#include "Platform/Color.h"
#include "Platform/FileTime.h"

#include <QAction>
#include <QApplication>
#include <cmath>
#include <stdexcept>

using namespace pelkotest;

namespace {

// File times count steps of 100 nanoseconds, so a second is ten million. The 64-bit type is
// needed: 12 * 3600 * kSec is already 432,000,000,000.
constexpr int64_t kSec = 10000000LL;
// Samples and the query moment are both offsets from this midnight, so results do not depend on
// the day the tests run.
const int64_t kDay = archivedb::dayStartFileTime(archivedb::Day{2026, 3, 10});
// "Now" of the queries: 12:00 of that day (local time is UTC in these tests).
const double kNow = platform::dateTimeFromFileTime(kDay + 12 * 3600 * kSec);

archivedb::Entry analog(int64_t t, float v) {
    archivedb::Entry e;
    e.recordTime = t;
    e.sample.TimeStamp = t;
    e.sample.TagQuality = 192;
    e.sample.PasspQuality = 0;
    e.sample.ValueType = vtAnalog;
    e.sample.Value.AsFloat = v;
    return e;
}

// One sample a minute from 10:00 to 12:00 of the day.
std::vector<archivedb::Entry> minutes(const std::function<float(int)> &value) {
    std::vector<archivedb::Entry> out;
    // Both ends are included, which gives 121 samples: m = 0 is 10:00, m = 60 is 11:00 and m = 120
    // falls exactly on kNow. A 90 minute window therefore opens at m = 30.
    for (int m = 0; m <= 120; ++m)
        out.push_back(analog(kDay + (10 * 3600 + m * 60) * kSec, value(m)));
    return out;
}

// Both databases hold the same parameter ids with different data, so an answer taken from the
// wrong database shows up as a wrong number.
class Archive : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        archivedb::TestArchiveKind kind;
        kind.databases = 2;
        project = std::make_unique<archivedb::ArchiveTestProject>(
            std::vector<archivedb::TestParam>{{1, 1, 1, 0, 10}, {2, 1, 1, 0, 11}, {3, 1, 1, 0, 12}}, std::string(),
            std::string(), true, kind);
        a = QString::fromStdString(project->guidOf(0));
        b = QString::fromStdString(project->guidOf(1));
        // Id 1 is flat, so its average is known for any window inside the samples. Id 2 is a ramp
        // equal to the minute number in the first database and a step from 1 to 3 at 11:00 in the
        // second.
        write(0, 1, minutes([](int) { return 5.0f; }));
        write(0, 2, minutes([](int m) { return static_cast<float>(m); }));
        write(1, 1, minutes([](int) { return 40.0f; }));
        write(1, 2, minutes([](int m) { return m < 60 ? 1.0f : 3.0f; }));
        reader = std::make_unique<testing_support::FakeHostArchive>(host, project->project.projectFile());
        ASSERT_TRUE(reader->ok()) << reader->error();
        TDiagramThread::NowProvider = [] { return kNow; };
    }
    void TearDown() override {
        // The provider is static and would carry the fixed time into later tests. The reader was
        // built on the fixture's host, so it goes before the base class tears down.
        TDiagramThread::NowProvider = nullptr;
        reader.reset();
        HostFixture::TearDown();
    }
    void write(int db, int32_t id, const std::vector<archivedb::Entry> &entries) {
        archivedb::ArchiveConnection c(project->dbFile(db), "SYSDBA", "");
        c.open();
        c.writeChunks({archivedb::Chunk{id, entries}}, true);
    }
    std::unique_ptr<TDiagram> diagram(const std::vector<std::pair<QString, int32_t>> &points) {
        auto d = std::make_unique<TDiagram>(nullptr);
        d->resize(320, 240);
        d->DiagramType = dtHistory;
        // Times are counted in days: 90 / 1440 = 0.0625. With now at 12:00 the window opens at
        // 10:30.
        d->HistGap = 90.0 / 1440;
        const TColor colors[] = {platform::color::clRed, platform::color::clGreen, platform::color::clBlue,
                                 platform::color::clOlive};
        int i = 0;
        for (const auto &[alias, id] : points) {
            TParDiagramOptions p;
            p.SeriesName = QStringLiteral("P%1").arg(i);
            p.DBAlias = alias;
            p.DBParamID = id;
            // The index advances only here, after the name was made from it, so the first point is
            // P0 in red. The modulo repeats the colours from the fifth point on.
            p.SeriesColor = colors[i++ % 4];
            d->Points.push_back(p);
        }
        d->ChangeDiagramType(dvBar);
        return d;
    }
    // Work mode until the first query's results were taken over.
    static bool runQuery(TDiagram &d) {
        d.SetWorkMode();
        // Both conditions are needed: while a start is still pending on the timer, an idle worker
        // does not mean that the results are in. The result is false when the wait gives up, so
        // callers assert on it.
        return waitFor([&] { return !d.WorkerRunning() && !d.StartThreadTimerActive(); });
    }
    // The index follows the order of the points given to diagram(), not the order in which the
    // databases are queried.
    static double value(TDiagram &d, int i) { return d.Series()->data().y(i); }
    // The statistics the reader gives for these numbers and this window when asked directly.
    std::vector<TIntegralRecord> direct(const QString &alias, std::vector<int32_t> ids, double begin, double end) {
        std::vector<TIntegralRecord> out;
        const int32_t rc = JVTPR_access->GetDBParamsIntegral(
            alias, static_cast<int32_t>(ids.size()), ids.data(), begin, end,
            [](intptr_t user, const TIntegralRecord *r) {
                // The lambda captures nothing; the address of the result vector travels through
                // the integer user argument and is turned back here.
                auto *v = reinterpret_cast<std::vector<TIntegralRecord> *>(user);
                v->push_back(*r);
                // The copy would keep a pointer to text that this vector does not own, so it is
                // dropped before the callback returns.
                v->back().ResultText = nullptr;
                return true;
            },
            reinterpret_cast<intptr_t>(&out));
        // Success is reported as the number of ids answered; a failure gives a negative code
        // instead.
        EXPECT_EQ(rc, static_cast<int32_t>(ids.size()));
        return out;
    }

    std::unique_ptr<archivedb::ArchiveTestProject> project;
    std::unique_ptr<testing_support::FakeHostArchive> reader;
    QString a, b;
};

// One record carries all six statistics, so a single direct answer can be compared under whichever
// query type is being tested. A value outside the six gives 0.
double statistic(const TIntegralRecord &r, THistDiagQueryType t) {
    switch (t) {
    case hdqtAverage: return r.Average.toDouble();
    case hdqtAverageExtra: return r.AverageExtra.toDouble();
    case hdqtAverageChasm: return r.AverageChasm.toDouble();
    case hdqtIntegral: return r.Integral.toDouble();
    case hdqtIntegralExtra: return r.IntegralExtra.toDouble();
    case hdqtIntegralChasm: return r.IntegralChasm.toDouble();
    }
    return 0;
}

} // namespace

TEST_F(Archive, PointsAreAskedForPerDatabaseAndGetTheirOwnDatabasesStatistics) {
    // The databases alternate on purpose. Grouping must turn the four points into two requests,
    // then spread the answers back: the first database fills points 0 and 2, the second 1 and 3.
    const std::vector<std::pair<QString, int32_t>> points = {{a, 1}, {b, 1}, {a, 2}, {b, 2}};
    // The loop relies on the six enumerators being consecutive, with these two at the ends.
    for (int type = hdqtAverage; type <= hdqtIntegralChasm; ++type) {
        SCOPED_TRACE(type);
        reader->clearRequests();
        auto d = diagram(points);
        d->HistDiagQueryType = static_cast<THistDiagQueryType>(type);
        ASSERT_TRUE(runQuery(*d));
        const auto requests = reader->requestsOf("GetDBParamsIntegral");
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].alias, a);
        EXPECT_EQ(requests[0].ids, (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(requests[1].alias, b);
        EXPECT_EQ(requests[1].ids, (std::vector<int32_t>{1, 2}));
        EXPECT_DOUBLE_EQ(requests[0].end, kNow);
        EXPECT_NEAR(requests[0].begin, kNow - 90.0 / 1440, 1e-9);
        EXPECT_FALSE(d->ShowingMessage);
        // Against the reader asked directly for the same window.
        const auto ra = direct(a, {1, 2}, requests[0].begin, requests[0].end);
        // The first request's window is used here too, so the comparison also relies on both
        // requests of a query covering the same period.
        const auto rb = direct(b, {1, 2}, requests[0].begin, requests[0].end);
        ASSERT_EQ(ra.size(), 2u);
        ASSERT_EQ(rb.size(), 2u);
        const auto t = static_cast<THistDiagQueryType>(type);
        EXPECT_DOUBLE_EQ(value(*d, 0), statistic(ra[0], t));
        EXPECT_DOUBLE_EQ(value(*d, 1), statistic(rb[0], t));
        EXPECT_DOUBLE_EQ(value(*d, 2), statistic(ra[1], t));
        EXPECT_DOUBLE_EQ(value(*d, 3), statistic(rb[1], t));
        if (t == hdqtAverage) {
            // Figures of the fixture itself: constant 5 and 40; 1 until 11:00 and 3 after it over
            // 10:30 .. 12:00 averages to (30 × 1 + 60 × 3) / 90.
            EXPECT_NEAR(value(*d, 0), 5.0, 1e-9);
            EXPECT_NEAR(value(*d, 1), 40.0, 1e-9);
            // The expected value is 210 / 90, about 2.333. Counting the minute around the step
            // differently shifts it by at most 2 / 90, about 0.022, which the tolerance covers.
            EXPECT_NEAR(value(*d, 3), (30.0 * 1 + 60.0 * 3) / 90, 0.05);
            d->show();
            QApplication::processEvents();
            testing_support::grabToPng(d.get(), "pelko_diagram_history");
        }
        d->SetAdjustMode();
    }
}

TEST_F(Archive, ThePeriodOfStaticAndDynamicStarts) {
    const double day = std::floor(kNow);
    // For a static start the gap is a time of day: at 09:15 the period begins at 08:00, but at
    // 07:30 that is still ahead and it begins at midnight. For a dynamic start the gap is a
    // length: 09:15 less 90 minutes is 07:45.
    const struct {
        const char *what;
        THistDiagQueryGapType type;
        double gap, now, begin;
    } cases[] = {
        {"static 08:00 at 07:30", hdqgtStaticStart, 8.0 / 24, day + 7.5 / 24, day},
        {"static 08:00 at 09:15", hdqgtStaticStart, 8.0 / 24, day + 9.25 / 24, day + 8.0 / 24},
        {"dynamic 90 minutes at 09:15", hdqgtDynamicStart, 90.0 / 1440, day + 9.25 / 24, day + 9.25 / 24 - 90.0 / 1440},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        double begin = 0, end = 0;
        TDiagramThread::Period(c.type, c.gap, c.now, begin, end);
        // The begin may carry rounding from the subtraction, and 1e-9 of a day is under 0.1 ms.
        // The end must be the given moment itself.
        EXPECT_NEAR(begin, c.begin, 1e-9);
        EXPECT_EQ(end, c.now);
        // The same through a query at that moment.
        reader->clearRequests();
        const double now = c.now;
        // The static provider outlives this round of the loop, so the moment is captured by value.
        TDiagramThread::NowProvider = [now] { return now; };
        auto d = diagram({{a, 1}});
        d->HistDiagQueryGapType = c.type;
        d->HistGap = c.gap;
        // The samples start at 10:00, after all these windows have ended, so only the requested
        // times are checked, not the values.
        ASSERT_TRUE(runQuery(*d));
        const auto requests = reader->requestsOf("GetDBParamsIntegral");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_NEAR(requests[0].begin, c.begin, 1e-9);
        EXPECT_EQ(requests[0].end, c.now);
        d->SetAdjustMode();
    }
}

TEST_F(Archive, AFailedDatabaseShowsItsCodeEvenWhenALaterOneAnswers) {
    // The failing database is put first, so the good answer that follows has the chance to hide
    // its error and must not.
    auto d = diagram({{QStringLiteral("{00000000-0000-0000-0000-000000000000}"), 1}, {a, 1}});
    ASSERT_TRUE(runQuery(*d));
    const auto requests = reader->requestsOf("GetDBParamsIntegral");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].result, -6);
    EXPECT_EQ(requests[1].result, 1);
    EXPECT_TRUE(d->ShowingMessage);
    EXPECT_EQ(d->Chart()->title()->lines(), QStringList{QStringLiteral("Ош-6")});
    EXPECT_TRUE(d->ShowHint());
    d->show();
    QApplication::processEvents();
    testing_support::grabToPng(d.get(), "pelko_diagram_history_error");
    d->SetAdjustMode();
}

TEST_F(Archive, AHostCallThatThrowsEndsInMinus12345AndTheNextRefreshRuns) {
    // This replaces the handler the reader installed. The query has to end in spite of the
    // exception, or the wait in runQuery would give up.
    host.handle<int32_t(const QString &, int32_t, const int32_t *, TDateTime, TDateTime, TIntegralCallback,
                        intptr_t)>("GetDBParamsIntegral",
                                   [](const QString &, int32_t, const int32_t *, TDateTime, TDateTime,
                                      TIntegralCallback, intptr_t) -> int32_t {
                                       throw std::runtime_error("archive gone");
                                   });
    auto d = diagram({{a, 1}});
    ASSERT_TRUE(runQuery(*d));
    EXPECT_EQ(d->Chart()->title()->lines(), QStringList{QStringLiteral("Ош-12345")});
    // The reader again; the refresh of the menu queries and restores the values.
    reader.reset();
    // The new reader puts a working handler back, and its request list starts empty, so a request
    // found below can only come from the refresh.
    reader = std::make_unique<testing_support::FakeHostArchive>(host, project->project.projectFile());
    ASSERT_TRUE(reader->ok());
    d->PopupMenu()->actions().front()->trigger();
    // The request is awaited first, because just after the trigger the worker may not have started
    // and the idle check alone could pass with the old message still shown.
    ASSERT_TRUE(waitFor([&] { return !reader->requestsOf("GetDBParamsIntegral").empty(); }));
    ASSERT_TRUE(waitFor([&] { return !d->WorkerRunning() && !d->StartThreadTimerActive(); }));
    EXPECT_FALSE(d->ShowingMessage);
    EXPECT_NEAR(value(*d, 0), 5.0, 1e-9);
    d->SetAdjustMode();
}

TEST_F(Archive, ARefreshDuringAQueryStartsOneMoreAfterTheHandOver) {
    // The delay keeps the first query busy long enough for both triggers to arrive while it runs.
    reader->setDelayMs(300);
    auto d = diagram({{a, 1}});
    d->SetWorkMode();
    ASSERT_TRUE(waitFor([&] { return d->WorkerRunning(); }));
    QAction *refresh = d->PopupMenu()->actions().front();
    refresh->trigger();
    refresh->trigger(); // still one more query, not two
    EXPECT_TRUE(d->StartThreadTimerActive());
    ASSERT_TRUE(waitFor([&] { return reader->requestsOf("GetDBParamsIntegral").size() == 2 && !d->WorkerRunning() &&
                                     !d->StartThreadTimerActive(); }));
    QApplication::processEvents();
    // Checked again after the pending events were handled, so that a wrongly queued third start
    // has a chance to show.
    EXPECT_EQ(reader->requestsOf("GetDBParamsIntegral").size(), 2u);
    EXPECT_TRUE(d->HistoryTimerActive());
    d->SetAdjustMode();
    EXPECT_FALSE(d->HistoryTimerActive());
}

TEST_F(Archive, SetUpModeAndDestructionReleaseAndJoinAWaitingWorker) {
    reader->setDelayMs(200);
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy);
        auto d = diagram({{a, 1}, {b, 2}});
        d->SetWorkMode();
        ASSERT_TRUE(waitFor([&] { return d->WorkerRunning(); }));
        if (destroy) {
            d.reset(); // joins the worker before anything of the diagram goes
            continue;
        }
        d->SetAdjustMode();
        // There is no wait before this check: SetAdjustMode itself must not return until the
        // worker has ended.
        EXPECT_FALSE(d->WorkerRunning());
        EXPECT_FALSE(d->StartThreadTimerActive());
        EXPECT_FALSE(d->ShowingMessage);
        // The menu exists only in work mode, so no refresh can be asked for from it now.
        EXPECT_EQ(d->PopupMenu(), nullptr);
    }
}
