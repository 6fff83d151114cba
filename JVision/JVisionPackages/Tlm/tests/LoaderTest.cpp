// The series set's loader against the real archive reader on an embedded database.
#include "ArchiveStore.h"
#include "ArchiveTestProject.h"
#include "FakeHostArchive.h"
#include "Platform/FileTime.h"
#include "Platform/Format/Format.h"
#include "TestEnv.h"
#include "TlmTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <ctime>

using namespace archivedb;
using platform::format::encodeDateTime;

namespace {

// Archive time stamps are 64-bit file times in steps of 100 ns, so one second is 10,000,000 of
// them.
constexpr int64_t kSec = 10000000LL;
// Chart and window times are date-time doubles counted in days, so one second is 1/86400. The two
// scales must not be mixed; utc() and utcDt() convert between them.
constexpr double kDtSec = 1.0 / 86400;

using Zone = testing_support::ScopedZone;

int64_t utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return platform::fileTimeFromDateTime(encodeDateTime(y, mo, d, h, mi, s));
}
double utcDt(int64_t ft) { return platform::dateTimeFromFileTime(ft); }

// Builds an archive record whose own time equals the time stamp of its sample. The default
// qualities 192 and 0 are ones that give a point, so a test passes others when it wants to see a
// sample judged by its quality.
Entry sample(int64_t t, float v, uint8_t tagQuality = 192, uint8_t passpQuality = 0) {
    Entry e;
    e.recordTime = t;
    e.sample.TimeStamp = t;
    e.sample.TagQuality = tagQuality;
    e.sample.PasspQuality = passpQuality;
    e.sample.ValueType = vtAnalog;
    e.sample.Value.AsFloat = v;
    return e;
}

// Lists the parameters the embedded database is created with. Passports without a positive paramId
// are left out, so the database knows just the parameters that can have samples.
std::vector<TestParam> fixtureParams() {
    std::vector<TestParam> out;
    for (const auto &p : tlmtest::fixturePoints())
        for (const auto &pp : p.passports)
            if (pp.paramId > 0)
                out.push_back({pp.paramId, pp.head.StationID, pp.head.PasspType, pp.head.GroupID, pp.head.PasspID});
    return out;
}

// Date-times are compared as text to the second, which gives readable failures and keeps tiny
// rounding differences of the doubles out of most comparisons.
std::string text(double t) { return platform::format::formatDateTime("dd.mm.yyyy hh:nn:ss", t); }

// Joins a real archive reader on a temporary database to a frame whose loader is stepped by hand.
// The zone is the first member, so UTC is in force before the project and the frame are built and
// is given back last. With UTC, window times and archive times read the same; tests that need
// another zone set their own.
struct Loader : ::testing::Test {
    Loader() : zone("UTC") {}
    void SetUp() override {
        points = tlmtest::fixturePoints();
        // The fixture's passports name a made-up database. They are redirected to the project's
        // identifier before the host and the frame's items are made from them, so the queries
        // reach the embedded database.
        for (auto &p : points)
            for (auto &pp : p.passports)
                pp.db = QString::fromStdString(proj.guid);
        host = std::make_unique<tlmtest::Host>(points, false);
        archive = std::make_unique<testing_support::FakeHostArchive>(host->fake(), proj.project.projectFile());
        ASSERT_TRUE(archive->ok()) << archive->error();
        tlm = std::make_unique<TTlm>(nullptr);
        // Without the frame's own activity and live mode, the window stays where a test puts it
        // and the requests counted belong to the cycles the test started.
        tlm->SetActive(false); // cycles by hand
        tlm->SetLiveMode(false, false);
        tlm->Items = {tlmtest::itemOf(points[0])};
        tlm->AssignList();
    }
    void TearDown() override {
        // The frame goes first because its loader thread may still be using the archive; the
        // archive in turn was built on the host and goes before it.
        tlm.reset();
        archive.reset();
        host.reset();
    }
    void write(const std::vector<Chunk> &chunks) {
        ArchiveConnection c(proj.dbFile(), "SYSDBA", "");
        c.open();
        c.writeChunks(chunks, true);
    }
    // Samples of a parameter every step seconds in [from, to] (UTC), value = seconds / 10.
    void writeEvery(int param, int64_t from, int64_t to, int step) {
        // A chunk holds the samples of one parameter for one day, so a range across midnight is
        // split. From 23:00 to 03:00 with a step of 600 s, the first day gets 6 samples and the
        // second 19.
        std::map<Day, Chunk> days;
        for (int64_t t = from; t <= to; t += step * kSec) {
            Chunk &c = days[dayOfFileTime(t)];
            c.paramId = param;
            // The value tells the position of the sample: with a step of 10 s the values run 0, 1,
            // 2, and with 600 s they run 0, 60, 120. A test can so detect lost or reordered
            // samples from y alone.
            c.entries.push_back(sample(t, static_cast<float>((t - from) / kSec / 10)));
        }
        std::vector<Chunk> chunks;
        for (auto &d : days)
            chunks.push_back(d.second);
        write(chunks);
    }
    // One loader cycle: resumed, and the main thread serves it until it ends.
    void cycle() {
        TVSL *set = tlm->series();
        // Taken before the wake-up, so that a cycle which ends quickly is still noticed as a
        // change of the counter.
        const int before = set->CyclesDone();
        QElapsedTimer t;
        t.start();
        // Resume wakes a loader that is suspended, so an earlier cycle has to finish first. Events
        // are processed while waiting because the loader takes its snapshot and applies its points
        // on the main thread; a plain sleep here would stall it.
        while (!set->Suspended() && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        set->Resume();
        while (set->CyclesDone() == before && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_GT(set->CyclesDone(), before) << "the cycle did not end";
        // The counter can change before the loader is suspended again. Waiting for that too leaves
        // the set idle when the test looks at it.
        while (!set->Suspended() && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
    }
    void window(double from, double to) { tlm->SetHistoryLimits(from, to); }
    // The reference points into the series itself, so it follows later cycles but must not be used
    // once the series or the frame is gone.
    const platform::chart::SeriesData &data(int i) { return tlm->series()->Seria(i)->series()->data(); }

    Zone zone;
    ArchiveTestProject proj{fixtureParams()};
    std::vector<tlmtest::MeteringPoint> points;
    std::unique_ptr<tlmtest::Host> host;
    std::unique_ptr<testing_support::FakeHostArchive> archive;
    std::unique_ptr<TTlm> tlm;
};

} // namespace

// Moves one window through the ways the loader can change its held range and checks the queried
// range, the point count and the end points after each move. The steps build on one another: each
// expects the range left by the step before.
TEST_F(Loader, FirstCycleMovesRightJumpsBackAndExtendsLeftWhileZoomed) {
    // Ia (101) and Ib (102) every 10 s on 5 March; Ic (103) has no samples.
    writeEvery(101, utc(2026, 3, 4, 9), utc(2026, 3, 5, 11), 10);
    // Ib starts a day later than Ia, so the jump to 4 March finds samples for one series and none
    // for the other.
    writeEvery(102, utc(2026, 3, 5, 9), utc(2026, 3, 5, 11), 10);
    tlm->SetUserKind(TTlm_Frame::ukAnalit);
    tlm->ChangeUserKind(TTlm_Frame::ukAnalit);
    tlm->ChangeChart();
    ASSERT_EQ(tlm->series()->Count(), 3);
    const double t0 = encodeDateTime(2026, 3, 5, 10);
    window(t0, t0 + 5.0 / 1440);
    cycle();
    // One query for the one database, of the window itself.
    auto reqs = archive->requestsOf("GetDBParamsDataUTC");
    // The three parameters share a database and therefore a single request, even though Ic has
    // nothing to return.
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].ids, (std::vector<int32_t>{101, 102, 103}));
    EXPECT_EQ(text(reqs[0].begin), "05.03.2026 10:00:00");
    EXPECT_EQ(text(reqs[0].end), "05.03.2026 10:05:00");
    EXPECT_EQ(text(tlm->series()->LoadedLeft()), "05.03.2026 10:00:00");
    EXPECT_EQ(text(tlm->series()->LoadedRight()), "05.03.2026 10:05:00");
    // Five minutes at 10 s with both ends included: 300 / 10 + 1 = 31.
    EXPECT_EQ(data(0).count(), 31);
    EXPECT_EQ(data(1).count(), 31);
    EXPECT_EQ(data(2).count(), 0);
    // An empty result also counts as loaded. If Ic stayed New, the next cycle would have a reason
    // to query again, and that cycle is expected to read nothing.
    EXPECT_FALSE(tlm->series()->Seria(2)->New);
    // Nothing moved: nothing read.
    archive->clearRequests();
    cycle();
    EXPECT_TRUE(archive->requestsOf("GetDBParamsDataUTC").empty());

    // Ten seconds right, then thirty: one right extension each, the left trimmed to one point.
    window(t0 + 10 * kDtSec, t0 + 5.0 / 1440 + 10 * kDtSec);
    cycle();
    reqs = archive->requestsOf("GetDBParamsDataUTC");
    ASSERT_EQ(reqs.size(), 1u);
    // The extension starts one second after the held right edge of 10:05:00, so the sample on the
    // edge is not read twice.
    EXPECT_EQ(text(reqs[0].begin), "05.03.2026 10:05:01");
    EXPECT_EQ(text(reqs[0].end), "05.03.2026 10:05:10");
    // The window now starts at 10:00:10, and the sample of 10:00:00 is kept as the one point
    // before it. With the new sample of 10:05:10 that makes 32.
    EXPECT_EQ(data(0).count(), 32);
    archive->clearRequests();
    window(t0 + 40 * kDtSec, t0 + 5.0 / 1440 + 40 * kDtSec);
    cycle();
    ASSERT_EQ(archive->requestsOf("GetDBParamsDataUTC").size(), 1u);
    ASSERT_EQ(data(0).count(), 32);
    EXPECT_EQ(text(data(0).x(0)), "05.03.2026 10:00:30"); // one point before the window
    EXPECT_EQ(text(data(0).x(31)), "05.03.2026 10:05:40");

    // A day back: the held range is replaced, nothing between is read.
    archive->clearRequests();
    // The new window does not touch the held range, so the held points are replaced instead of
    // extended.
    window(t0 - 1, t0 - 1 + 5.0 / 1440);
    cycle();
    reqs = archive->requestsOf("GetDBParamsDataUTC");
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(text(reqs[0].begin), "04.03.2026 10:00:00");
    EXPECT_EQ(text(reqs[0].end), "04.03.2026 10:05:00");
    EXPECT_EQ(data(0).count(), 31);
    EXPECT_EQ(text(data(0).x(0)), "04.03.2026 10:00:00");
    EXPECT_EQ(data(1).count(), 0); // Ib has nothing that day

    // Zoomed or panned: a pan to the left extends the held range through the staging series and
    // trims nothing.
    tlm->show();
    QCoreApplication::processEvents();
    // Panning the chart puts the frame into its zoomed or panned state, in which the loader keeps
    // points outside the window. The next line makes sure of that state, since the counts below
    // depend on it.
    tlm->chart()->scrollBy(40, 0);
    ASSERT_TRUE(tlm->GetZommedOrPanned());
    archive->clearRequests();
    // The right edge stays and the left one moves two minutes back. The query covers just the
    // missing part and ends one second before the held left edge: 09:58:00 to 09:59:59.
    window(t0 - 1 - 2.0 / 1440, t0 - 1 + 5.0 / 1440);
    cycle();
    reqs = archive->requestsOf("GetDBParamsDataUTC");
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(text(reqs[0].begin), "04.03.2026 09:58:00");
    EXPECT_EQ(text(reqs[0].end), "04.03.2026 09:59:59");
    // The 12 samples from 09:58:00 to 09:59:50 go in front of the 31 held ones, so the old first
    // point is now at index 12.
    ASSERT_EQ(data(0).count(), 31 + 12);
    EXPECT_EQ(text(data(0).x(0)), "04.03.2026 09:58:00");
    EXPECT_EQ(text(data(0).x(12)), "04.03.2026 10:00:00");
    EXPECT_EQ(text(tlm->series()->LoadedLeft()), "04.03.2026 09:58:00");
}

// Of the records written, two become points: the one at +0 s with passport quality 4 and the one
// at +30 s. Passport quality 5, tag quality 64, a repeated time stamp and values that are not
// finite give none.
TEST_F(Loader, QualityAndRepeatedTimesOfTheSamples) {
    const int64_t t = utc(2026, 3, 5, 10);
    write({Chunk{101,
                 {sample(t, 1, 192, 4), sample(t + 10 * kSec, 2, 192, 5), sample(t + 20 * kSec, 3, 64, 0),
                  sample(t + 30 * kSec, 4, 192, 0)}}});
    // Two records of one time stamp: the second is skipped.
    Entry again = sample(t + 30 * kSec, 9);
    // The record time differs while the sample's time stamp stays at +30 s, so the database holds
    // both records and the choice falls to the loader. The value 9 would show up in y(1) if the
    // second one were taken.
    again.recordTime = t + 31 * kSec;
    // Good records of values that are no number: no point (a gap at 0 would pull the scale down).
    write({Chunk{101, {again}},
           Chunk{101,
                 {sample(t + 40 * kSec, std::numeric_limits<float>::infinity()),
                  sample(t + 45 * kSec, -std::numeric_limits<float>::infinity()),
                  sample(t + 50 * kSec, std::numeric_limits<float>::quiet_NaN())}}});
    tlm->ChangeChart();
    ASSERT_EQ(tlm->series()->Count(), 1);
    // The window reaches one second before the first sample and past the last, so no sample is
    // missing merely because of an edge.
    window(utcDt(t) - kDtSec, utcDt(t) + 60 * kDtSec);
    cycle();
    const auto &d = data(0);
    ASSERT_EQ(d.count(), 2);
    EXPECT_EQ(d.y(0), 1.0f); // quality 4 counts
    EXPECT_EQ(d.y(1), 4.0f);
    // Skipped samples are not a failed load.
    EXPECT_TRUE(tlm->series()->DataOK);
    // The marker hint.
    EXPECT_EQ(tlm->series()->pointHint(tlm->series()->GetSeries(0), 1),
              QStringLiteral("4     05.03.26 10:00:30      (2/2)"));
}

TEST_F(Loader, TheAutumnHourInBerlinKeepsItsSamplesInTheirOrderAndMoscowHasNoLabels) {
    // Every 10 minutes from 23:00 UTC on 24 October to 03:00 UTC on 25 October 2026; the clocks of
    // Berlin go back at 01:00 UTC (03:00 summer time becomes 02:00 winter time).
    writeEvery(101, utc(2026, 10, 24, 23), utc(2026, 10, 25, 3), 600);
    for (const char *tz : {"Europe/Berlin", "Europe/Moscow"}) {
        // The zone is switched before the frame is built and stays until the end of the loop body,
        // so the window limits and the loader's conversion to local time use the same rules.
        Zone z(tz);
        const bool berlin = std::string(tz) == "Europe/Berlin";
        tlm = std::make_unique<TTlm>(nullptr);
        tlm->SetActive(false);
        tlm->SetLiveMode(false, false);
        tlm->Items = {tlmtest::itemOf(points[0])};
        tlm->AssignList();
        tlm->ChangeChart();
        ASSERT_EQ(tlm->series()->Count(), 1);
        window(encodeDateTime(2026, 10, 24, 12), encodeDateTime(2026, 10, 25, 12));
        cycle();
        const auto &d = data(0);
        // Four hours at six samples an hour, plus the closing one: 25 in both zones, so the
        // repeated hour neither merges nor drops samples.
        ASSERT_EQ(d.count(), 25) << tz;
        QStringList got;
        int labelled = 0;
        for (int i = 0; i < d.count(); ++i) {
            got << QString::fromStdString(platform::format::formatDateTime("hh:nn", d.x(i)));
            labelled += d.label(i) == kWinterTimeLabel ? 1 : 0;
            // The samples stay in the order they were taken.
            EXPECT_FLOAT_EQ(d.y(i), static_cast<float>(i * 60)) << tz << " " << i;
        }
        if (berlin) {
            // Index 12 is 01:00 UTC, where local time falls from 02:50 back to 02:00. The x values
            // therefore go backwards there, and sorting by x alone would interleave the two
            // passes.
            EXPECT_EQ(got.mid(0, 16).join(' '), QStringLiteral("01:00 01:10 01:20 01:30 01:40 01:50 02:00 02:10 02:20 02:30 "
                                                               "02:40 02:50 02:00 02:10 02:20 02:30"));
            EXPECT_EQ(labelled, 6);
            // The second pass runs from 02:00 to 02:50, indices 12 to 17. Index 11 is the last
            // sample of summer time and index 18 is 03:00, which occurs once, so neither has a
            // label.
            for (int i = 12; i < 18; ++i)
                EXPECT_EQ(d.label(i), kWinterTimeLabel) << i;
            EXPECT_TRUE(d.label(11).isEmpty());
            EXPECT_TRUE(d.label(18).isEmpty());
        } else {
            EXPECT_EQ(labelled, 0);
            EXPECT_EQ(got.first(), QStringLiteral("02:00")); // UTC+3
        }
        // Ends the loader while the zone is still in force; z gives the zone back right after
        // this.
        tlm.reset();
    }
}

// Checks that backward changes inside the range are found and that a forward change, a zone
// without changes and a range over the turn of the year give none. Lord Howe moves its clocks by
// half an hour, so the repeated span there is 01:30 to 02:00 and its length cannot be assumed to
// be an hour.
TEST(TlmClockChanges, BackwardChangesOfTheZoneRules) {
    const struct {
        const char *tz;
        double from, to;
        std::vector<std::pair<std::string, std::string>> localHours; // [start, end) of the repeated hour
    } cases[] = {
        {"Europe/Berlin", encodeDateTime(2026, 10, 20), encodeDateTime(2026, 11, 1), {{"25.10.2026 02:00:00", "25.10.2026 03:00:00"}}},
        {"Europe/Berlin", encodeDateTime(2026, 12, 28), encodeDateTime(2027, 1, 3), {}},
        {"Europe/Berlin", encodeDateTime(2026, 3, 20), encodeDateTime(2026, 4, 1), {}}, // forward only
        {"Europe/Moscow", encodeDateTime(2026, 10, 1), encodeDateTime(2026, 11, 30), {}},
        {"America/New_York", encodeDateTime(2026, 10, 20), encodeDateTime(2026, 11, 10), {{"01.11.2026 01:00:00", "01.11.2026 02:00:00"}}},
        {"Australia/Lord_Howe", encodeDateTime(2026, 4, 1), encodeDateTime(2026, 4, 10), {{"05.04.2026 01:30:00", "05.04.2026 02:00:00"}}},
    };
    for (const auto &c : cases) {
        Zone z(c.tz);
        const auto changes = clockBacksBetween(c.from, c.to);
        // Guards the indexing of the expected list in the loop below.
        ASSERT_EQ(changes.size(), c.localHours.size()) << c.tz;
        for (std::size_t i = 0; i < changes.size(); ++i) {
            EXPECT_EQ(text(changes[i].localStart), c.localHours[i].first) << c.tz;
            EXPECT_EQ(text(changes[i].localEnd), c.localHours[i].second) << c.tz;
            // The second pass must last as long as the local span it repeats, 3600 s for Berlin
            // and 1800 s for Lord Howe. The difference in days is turned into seconds and may be
            // off by half a second.
            EXPECT_NEAR((changes[i].utcEnd - changes[i].utcStart) * 86400,
                        (changes[i].localEnd - changes[i].localStart) * 86400, 0.5) << c.tz;
        }
    }
}

// Calls the two main-thread steps directly on a hand-made series, without a loader cycle, so that
// point orders can be tried which the archive would not deliver by itself.
TEST_F(Loader, SortingAndTheOldCorrectionOfTheRepeatedHour) {
    TVSeriaDef def;
    def.ParamID = 101;
    def.DBName = tlmtest::kDb;
    TVSL &set = *tlm->series();
    // The set keeps its series in unique pointers, so the test does not delete this one.
    set.AddSeria(new TVSeria(tlm->chart(), def, true));
    platform::chart::ChartSeries *s = set.GetSeries(0);
    const double t = encodeDateTime(2026, 3, 5, 10);
    s->add(t, 5);
    s->add(t, 5);
    s->add(t, 6);
    // A point is dropped when both its time and its value repeat: of 5, 5 and 6 at the same time,
    // 5 and 6 remain.
    set.SortSeries();
    ASSERT_EQ(s->count(), 2);
    EXPECT_EQ(s->data().y(0), 5);
    EXPECT_EQ(s->data().y(1), 6);

    // Labelled points before unlabelled ones inside the repeated hour are put after them; equal
    // times are deleted.
    s->clear();
    const double d = encodeDateTime(2026, 10, 25), h = 1.0 / 24, m = 1.0 / 1440;
    // In the order added: 02:10, 02:20 winter twice, 02:15, 02:30 winter, 03:10. The unlabelled
    // 02:15 belongs to the first pass and moves ahead of the labelled points, one of the equal
    // 02:20 points goes, and 03:10 lies outside the hour and stays last, which gives 1, 3, 2, 4,
    // 5.
    s->add(d + 2 * h + 10 * m, 1);
    s->add(d + 2 * h + 20 * m, 2, kWinterTimeLabel);
    s->add(d + 2 * h + 20 * m, 2, kWinterTimeLabel);
    s->add(d + 2 * h + 15 * m, 3);
    s->add(d + 2 * h + 30 * m, 4, kWinterTimeLabel);
    s->add(d + 3 * h + 10 * m, 5);
    // The UTC bounds stay 0; the local hour and the labels have to be enough for this correction.
    TClockBack c;
    c.localStart = d + 2 * h;
    c.localEnd = d + 3 * h;
    set.CorrectForSummToWint({c});
    ASSERT_EQ(s->count(), 5);
    const double values[] = {1, 3, 2, 4, 5};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s->data().y(i), values[i]) << i;
}

// Covers two ways in which the main thread can pull the ground from under a running cycle:
// destroying the whole set, and removing its series while the set lives on.
TEST_F(Loader, TheSetEndsALoaderThatWaitsForTheMainThread) {
    writeEvery(101, utc(2026, 3, 5, 9), utc(2026, 3, 5, 11), 10);
    tlm->ChangeChart();
    window(encodeDateTime(2026, 3, 5, 10), encodeDateTime(2026, 3, 5, 10, 5));
    // The slowed archive holds a query open for 300 ms, so a query started in the meantime is
    // still running when the main thread acts after 100 ms.
    archive->setDelayMs(300);
    tlm->series()->Resume();
    // The loader is in its query; it will then wait for the main thread, which is in the
    // destructor by then.
    QThread::msleep(100);
    QElapsedTimer t;
    t.start();
    // No events have been processed since Resume, so work the loader handed to the main thread is
    // still waiting. The destructor has to end the thread nevertheless, since destroying a
    // std::thread that is still joinable terminates the program.
    tlm.reset();
    EXPECT_LT(t.elapsed(), 30000);
    // A series removed while the query ran drops its staged points.
    tlm = std::make_unique<TTlm>(nullptr);
    tlm->SetActive(false);
    tlm->SetLiveMode(false, false);
    tlm->Items = {tlmtest::itemOf(points[0])};
    tlm->AssignList();
    tlm->ChangeChart();
    window(encodeDateTime(2026, 3, 5, 10), encodeDateTime(2026, 3, 5, 10, 5));
    tlm->series()->Resume();
    QThread::msleep(100);
    // The series go away while the resumed cycle is unfinished. The staging buffer is shared with
    // the loader and outlives them, so the callback still has a place to write to.
    tlm->CleanChart();
    // First serves the interrupted cycle until the loader is suspended, then runs another one on
    // the empty set. Neither may bring a series back or report a failed load.
    cycle();
    EXPECT_EQ(tlm->series()->Count(), 0);
    EXPECT_TRUE(tlm->series()->DataOK);
}
