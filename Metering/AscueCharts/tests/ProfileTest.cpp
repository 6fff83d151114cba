// Profiles and the profile algorithm against a scripted archive, the array functions and the
// chart-file records.
#include "ChartStream.h"
#include "Profile.h"

#include "Platform/FileTime.h"
#include "Platform/Format/Format.h"
#include "Platform/Log.h"

#include <QFile>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

using platform::format::encodeDateTime;

namespace {

// Checks how TProfilsAlg turns archive samples into profile series, how the array functions treat
// gaps, and how profiles are stored in chart files. The Alg tests write their samples in local
// time into a ScriptedArchive; make() connects an algorithm to scriptedRead, which reaches that
// archive through g_archive, converts to UTC and passes the samples on through the callback.
// RefreshData then places them in slots that the tests read with y(). The array tests need no
// archive and compare plain Y values, while the chart-file tests compare bytes with stored
// fixtures.
double D(int y, int m, int d, int h = 0, int n = 0, int s = 0) { return encodeDateTime(y, m, d, h, n, s); }
constexpr double kZone = 3.0 / 24; // local = UTC + 3 h
double toUtc(double local) { return local - kZone; }
double toLocal(double utc) { return utc + kZone; }

// The default qualities are ones the algorithm accepts, so a sample names them only where a test
// is about quality.
struct Sample {
    int32_t id;
    double local;
    float value;
    uint8_t tagQuality = 192;
    uint8_t passpQuality = 0;
};

// One request as the algorithm made it, with begin and end still in UTC.
struct Call {
    std::string alias;
    std::vector<int32_t> ids;
    double begin, end;
};

struct ScriptedArchive {
    std::map<std::string, std::vector<Sample>> samples; // by alias
    std::vector<Call> calls;
};
// The reader is a plain function and cannot capture the fixture, so it finds the archive here.
// Valid only between SetUp and TearDown of an Alg test.
ScriptedArchive *g_archive = nullptr;

// Delivers samples in the order the test listed them, not by time, so sorting is left to the
// algorithm. Returns the number delivered, or -15 when the callback refuses a record.
int32_t scriptedRead(const char *alias, int32_t count, const int32_t *ids, double begin, double end,
                     TPRDataCallback callback, void *user) {
    Call c{alias, std::vector<int32_t>(ids, ids + count), begin, end};
    // Recorded before any filtering, so a request that finds nothing still counts as a call.
    g_archive->calls.push_back(c);
    int32_t n = 0;
    for (const Sample &s : g_archive->samples[alias]) {
        const double utc = toUtc(s.local);
        // Both ends of the window are included. Ids that were not requested are left out here,
        // before the algorithm sees them.
        if (std::find(c.ids.begin(), c.ids.end(), s.id) == c.ids.end() || utc < begin || utc > end)
            continue;
        TParamDataRecord r{};
        r.ParamID = s.id;
        r.RecordTime = utc;
        r.TimeStamp = platform::fileTimeFromDateTime(utc);
        r.TagQuality = s.tagQuality;
        r.PasspQuality = s.passpQuality;
        r.ValueType = 1;
        // The value travels as a float. The tests use small whole numbers, which a float holds
        // exactly, and can therefore compare with EXPECT_EQ.
        r.Value.AsFloat = s.value;
        ++n;
        if (!callback(user, &r))
            return -15;
    }
    return n;
}

// Boxes shown while a test runs (the non-interactive boxes log "<caption>: <text>").
struct Boxes {
    Boxes() {
        // The sink keeps a pointer to this object, so the destructor has to remove it before lines
        // goes away.
        id = platform::log::addSink([this](platform::log::Level, const std::string &t) { lines.push_back(t); });
    }
    ~Boxes() { platform::log::removeSink(id); }
    int id;
    std::vector<std::string> lines;
};

class Alg : public ::testing::Test {
  protected:
    void SetUp() override { g_archive = &archive; }
    void TearDown() override { g_archive = nullptr; }
    // Both dates are whole days and the second is included: the same date twice means one full
    // day.
    std::unique_ptr<TProfilsAlg> make(double d1, double d2, const TArcPrd &prd, bool tail) {
        TInterval iv;
        iv.SetKind(pkAbsolute);
        iv.SetDate1(d1);
        iv.SetDate2(d2);
        auto a = std::make_unique<TProfilsAlg>(nullptr, iv, prd, tail);
        a->GetDBParamsDataUTC = scriptedRead;
        a->LocalTimeToUTC = toUtc;
        a->UTCToLocalTime = toLocal;
        return a;
    }
    ScriptedArchive archive;
};

// at() throws if the series is shorter than expected, where an index would read past its end.
double y(const TProfil *p, size_t i, bool second = false) { return (second ? p->Data2() : p->Data1()).at(i).Y; }

TEST_F(Alg, HalfHourGridTailStampsAndWindow) {
    // With stamps in the tail a sample belongs to the period that ends at its time: 00:30 fills
    // slot 0, and midnight of 2 March fills slot 47, which starts at 23:30.
    auto a = make(D(2024, 3, 1), D(2024, 3, 1), ap30MIN, TIMESTAMP_IN_TAIL);
    auto *p = new TProfil(11, 12, "Фидер", pkPwrHhr, 1, "{A}", 5);
    a->AddToSet1(p);
    archive.samples["{A}"] = {
        {11, D(2024, 3, 1, 0, 30), 5},        // the period 00:00..00:30, stamped at its end
        {11, D(2024, 3, 1, 1, 0, 2), 7},      // 2 s off the grid: dropped
        {11, D(2024, 3, 1, 1, 30), 8},        // slot 01:00
        {11, D(2024, 3, 1, 1, 30) + 0.4 / 86400, 9}, // the same slot again: the first one stays
        {11, D(2024, 3, 1, 2, 30), 10, 0},    // bad tag quality
        {11, D(2024, 3, 1, 3, 0), 11, 192, 43}, // bad passport quality
        {11, D(2024, 3, 1, 3, 30), 12, 192, 4}, // still good
        {12, D(2024, 3, 2, 0, 0), 3},         // the last half-hour 23:30 of the reverse series
        {12, D(2024, 3, 2, 0, 30), 4},        // beyond the grid
    };
    std::vector<int> progress;
    a->OnProfilRefreshed = [&](uint8_t pc, const std::string &) { progress.push_back(pc); };
    int refreshed = 0;
    a->OnDataRefreshed = [&](TProfilsAlg *) { ++refreshed; };
    ASSERT_TRUE(a->RefreshData());
    EXPECT_EQ(refreshed, 1);
    EXPECT_FALSE(a->NoData());
    ASSERT_EQ(p->Data1().size(), 48u);
    EXPECT_EQ(p->Data1()[0].X, D(2024, 3, 1));
    EXPECT_NEAR(p->Data1()[47].X, D(2024, 3, 1, 23, 30), 1e-9);
    EXPECT_EQ(y(p, 0), 5);
    // Slot 1 would have taken the sample of 01:00, but that one is 2 s off. The repeat at 01:30 is
    // only 0.4 s off and fits slot 2, where 8 already stands.
    EXPECT_EQ(y(p, 1), NULL_POINT);
    EXPECT_EQ(y(p, 2), 8);
    // Slots 4 and 5 start at 02:00 and 02:30; their samples were refused for tag and passport
    // quality.
    EXPECT_EQ(y(p, 4), NULL_POINT);
    EXPECT_EQ(y(p, 5), NULL_POINT);
    EXPECT_EQ(y(p, 6), 12);
    EXPECT_EQ(y(p, 47, true), 3);
    EXPECT_FALSE(p->IsNull1());
    EXPECT_FALSE(p->IsNull2());
    ASSERT_EQ(archive.calls.size(), 1u);
    EXPECT_EQ(archive.calls[0].ids, (std::vector<int32_t>{11, 12}));
    // The window moves by one period because of the tail stamps: 00:30 to 00:30 of the next day
    // local time, which is 21:30 to 21:30 in UTC.
    EXPECT_NEAR(archive.calls[0].begin, toUtc(D(2024, 3, 1, 0, 30)), 1e-9);
    EXPECT_NEAR(archive.calls[0].end, toUtc(D(2024, 3, 2, 0, 30)), 1e-9);
    // Progress: 1 first, then the samples placed of the 48 slots prepared.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 1);
    // 5 * 100 / 48 = 10.4, rounded to 10. Four values end up in slots, so the count of five takes
    // in a sample whose value is not kept.
    EXPECT_EQ(progress.back(), static_cast<int>(std::lround(5 * 100.0 / 48)));
}

TEST_F(Alg, OneRequestPerAliasAndSharedParameters) {
    auto a = make(D(2024, 3, 1), D(2024, 3, 2), ap1DAY, TIMESTAMP_IN_HEAD);
    auto *b = new TProfil(7, NO_PAR, "B", pkPwrHhr, 1, "{B}", 1);
    auto *a1 = new TProfil(5, NO_PAR, "A1", pkPwrHhr, 1, "{A}", 2);
    auto *a2 = new TProfil(5, 6, "A2", pkPwrHhr, 1, "{A}", 3);
    auto *a3 = new TProfil(9, NO_PAR, "A3", pkPwrHhr, 1, "{A}", 4);
    a1->AddAdditionPar1(8);
    // A zero id must not reach the request; the id list checked below holds 8 and no 0.
    a1->AddAdditionPar1(0); // ignored
    a->AddToSet1(b);
    a->AddToSet1(a1);
    a->AddToSet2(a2);
    a->AddToSet2(a3);
    archive.samples["{A}"] = {{5, D(2024, 3, 1), 1}, {5, D(2024, 3, 2), 2}, {6, D(2024, 3, 2), 3}};
    archive.samples["{B}"] = {{7, D(2024, 3, 1), 4}, {5, D(2024, 3, 1), 99}};
    ASSERT_TRUE(a->RefreshData());
    ASSERT_EQ(archive.calls.size(), 2u);
    EXPECT_EQ(archive.calls[0].alias, "{A}");
    // Both sets are gathered by alias. Parameter 5 is asked for once although two profiles use it,
    // the additional 8 follows its own profile, and NO_PAR is not requested.
    EXPECT_EQ(archive.calls[0].ids, (std::vector<int32_t>{5, 8, 6, 9}));
    // {B} comes second although its profile was added first.
    EXPECT_EQ(archive.calls[1].alias, "{B}");
    EXPECT_EQ(archive.calls[1].ids, (std::vector<int32_t>{7}));
    // Both profiles of parameter 5 fill; the other alias' sample of 5 reaches neither.
    EXPECT_EQ(y(a1, 0), 1);
    EXPECT_EQ(y(a1, 1), 2);
    EXPECT_EQ(y(a2, 0), 1);
    EXPECT_EQ(y(a2, 1, true), 3);
    EXPECT_EQ(y(b, 0), 4);
    // Every profile of the alias whose series got no value is marked empty, not only the last one.
    EXPECT_TRUE(a3->IsEmpty1());
    // An empty series loses its slots altogether; it is not a row of NULL_POINT values.
    EXPECT_TRUE(a3->Data1().empty());
    // A series without a parameter counts as empty too.
    EXPECT_TRUE(a1->IsEmpty2());
    EXPECT_TRUE(b->IsEmpty2());
    EXPECT_FALSE(a1->IsEmpty1());
    EXPECT_EQ(a1->Ktr(), 1);
    EXPECT_EQ(a1->AddPar1(), (std::vector<int32_t>{8}));
}

TEST_F(Alg, MessagesWhenNothingFits) {
    struct C {
        std::vector<Sample> samples;
        const TArcPrd *prd;
        const char *box;
        bool noData;
    };
    // Samples at 00:10 and 00:20 miss the half-hour grid, and 05:00 misses the daily one, so they
    // are counted as received but not as fitting. Without a period there is no grid, and the same
    // 05:00 sample is accepted without a message.
    const C cases[] = {
        {{}, &ap30MIN, "Внимание !: Не найдено ни одного значения запрошенных параметров.", true},
        {{{3, D(2024, 3, 1, 0, 10), 1}, {3, D(2024, 3, 1, 0, 20), 1}},
         &ap30MIN,
         "Внимание !: Получено значений запрошенных параметров - 2.\n\rИз них соответствуют требуемой периодичности "
         "\"30 минут\" - 0 значений.",
         true},
        {{{3, D(2024, 3, 1, 5), 1}}, &ap1DAY,
         "Внимание !: Получено значений запрошенных параметров - 1.\n\rИз них соответствуют требуемой периодичности "
         "\"1 сутки\" - 0 значений.",
         true},
        {{{3, D(2024, 3, 1, 5), 1}}, &apUndefined, nullptr, false},
    };
    for (const C &c : cases) {
        archive.calls.clear();
        archive.samples["{A}"] = c.samples;
        auto a = make(D(2024, 3, 1), D(2024, 3, 1), *c.prd, false);
        a->AddToSet1(new TProfil(3, NO_PAR, "P", pkPwrHhr, 1, "{A}", 1));
        // Made just before the refresh, so that lines holds only what the refresh logs.
        Boxes boxes;
        // Finding no data is not a failure: the refresh still returns true and reports it through
        // NoData() and the message.
        ASSERT_TRUE(a->RefreshData());
        EXPECT_EQ(a->NoData(), c.noData);
        if (c.box) {
            ASSERT_EQ(boxes.lines.size(), 1u);
            EXPECT_EQ(boxes.lines[0], c.box);
        } else {
            EXPECT_TRUE(boxes.lines.empty());
        }
    }
}

TEST_F(Alg, NonPeriodicKeepsOwnTimesAndAdditionalParameters) {
    auto a = make(D(2024, 3, 1), D(2024, 3, 1), apUndefined, TIMESTAMP_IN_TAIL);
    auto *p = new TProfil(3, 4, "P", pkPwrHhr, 1, "{A}", 1);
    p->AddAdditionPar1(5);
    a->AddToSet1(p);
    archive.samples["{A}"] = {{3, D(2024, 3, 1, 10, 7), 1}, {5, D(2024, 3, 1, 9, 1), 2}, {4, D(2024, 3, 1, 11), 3},
                              {3, D(2024, 3, 1, 9, 1), 4}};
    ASSERT_TRUE(a->RefreshData());
    // The additional parameter 5 is merged into the first series: its 09:01 value, then the two of
    // parameter 3, sorted by time.
    ASSERT_EQ(p->Data1().size(), 3u);
    EXPECT_NEAR(p->Data1()[0].X, D(2024, 3, 1, 9, 1), 1e-8);
    EXPECT_EQ(p->Data1()[0].Y, 2); // equal times keep their order of arrival
    EXPECT_EQ(p->Data1()[1].Y, 4);
    EXPECT_EQ(p->Data1()[2].Y, 1);
    ASSERT_EQ(p->Data2().size(), 1u);
    // Without a period the tail stamp shifts nothing, and the window is the plain day from
    // midnight to midnight.
    EXPECT_NEAR(archive.calls[0].begin, toUtc(D(2024, 3, 1)), 1e-9);
    EXPECT_NEAR(archive.calls[0].end, toUtc(D(2024, 3, 2)), 1e-9);
}

TEST_F(Alg, SecondRefreshWhileOneRunsIsRefused) {
    auto a = make(D(2024, 3, 1), D(2024, 3, 1), ap1DAY, false);
    a->AddToSet1(new TProfil(3, NO_PAR, "P", pkTablo, 1, "{A}", 1));
    archive.samples["{A}"] = {{3, D(2024, 3, 1), 1}, {3, D(2024, 3, 2), 4}};
    int refused = 0;
    a->OnProfilRefreshed = [&](uint8_t, const std::string &) {
        // Calls back into the algorithm from its own progress event. If the inner call were not
        // refused, it would raise the event again and recurse.
        if (!a->RefreshData())
            ++refused;
    };
    ASSERT_TRUE(a->RefreshData());
    EXPECT_GT(refused, 0);
    // One archive call shows that the refused refreshes stopped before reading anything.
    EXPECT_EQ(archive.calls.size(), 1u);
    // A reading profile over one day has two slots: the start of the day and of the next.
    ASSERT_EQ(a->ProfSet1(0)->Data1().size(), 2u);
    EXPECT_EQ(y(a->ProfSet1(0), 1), 4);
    EXPECT_TRUE(a->RefreshData()); // and runs again once the first has ended
}

TEST_F(Alg, TestFillIsSeededAndReadingsNeverDecrease) {
    // Returns copies of the series, since the algorithm ends with the lambda.
    auto fill = [&](uint32_t seed) {
        auto a = make(D(2024, 3, 1), D(2024, 3, 3), ap30MIN, false);
        a->AddToSet1(new TProfil(3, 4, "P", pkTablo, 1, "{A}", 1));
        a->AddToSet2(new TProfil(5, 6, "Q", pkPwrHhr, 1, "{A}", 2));
        a->SetRandomSeed(seed);
        std::vector<int> progress;
        a->OnProfilRefreshed = [&](uint8_t pc, const std::string &) { progress.push_back(pc); };
        a->RefreshData2();
        // Two profiles give 50 and 100, and a closing 100 follows. The generated values come
        // without a single archive call.
        EXPECT_EQ(progress, (std::vector<int>{50, 100, 100}));
        EXPECT_TRUE(archive.calls.empty());
        return std::make_pair(a->ProfSet1(0)->Data1(), a->ProfSet2(0)->Data1());
    };
    const auto one = fill(7), two = fill(7), other = fill(8);
    // Three days hold 144 half-hours, and a reading profile has one slot more, for the reading
    // that closes the last of them.
    ASSERT_EQ(one.first.size(), 145u);
    auto ys = [](const TArrDataPoint &d) {
        std::vector<double> v;
        for (const auto &p : d)
            v.push_back(p.Y);
        return v;
    };
    EXPECT_EQ(ys(one.first), ys(two.first));
    EXPECT_NE(ys(one.first), ys(other.first));
    // Gaps are passed over and do not reset last, so a reading after a gap is still compared with
    // the one before it. Starting from 0 also rules out a negative first reading.
    double last = 0;
    for (const auto &p : one.first)
        if (p.Y != NULL_POINT) {
            EXPECT_GE(p.Y, last);
            last = p.Y;
        }
}

TArrDataPoint series(std::initializer_list<double> ys, double x0 = 0, double step = 1) {
    TArrDataPoint out;
    for (double v : ys) {
        out.push_back({x0, v});
        x0 += step;
    }
    return out;
}
std::vector<double> ysOf(const TArrDataPoint &d) {
    std::vector<double> v;
    for (const auto &p : d)
        v.push_back(p.Y);
    return v;
}
const double N = NULL_POINT;

TEST(ArrayFunctions, ReadingsSumsRatiosAndTotals) {
    // Differences of neighbouring readings times the ratio, so n readings give n - 1 values. 12 -
    // 10 = 2 and 15 - 11 = 4, while the fall from 12 to 11 gives a gap instead of -1.
    EXPECT_EQ(ysOf(DynArrProfil(series({10, 12, 11, 15}), 1)), (std::vector<double>{2, N, 4}));
    // A missing reading spoils both differences it takes part in.
    EXPECT_EQ(ysOf(DynArrProfil(series({10, N, 11}), 2)), (std::vector<double>{N, N}));
    EXPECT_TRUE(DynArrProfil(series({10}), 1).empty());

    TArrDataPoint g = series({1, 2, N, 3});
    CalcGrowingSum(g, 1);
    // A gap inside the series ends the sum: the 3 after it is not added, and the rest stays
    // missing.
    EXPECT_EQ(ysOf(g), (std::vector<double>{1, 3, N, N}));
    g = series({N, 1, 2});
    CalcGrowingSum(g, 2);
    // Gaps before the first value do not end the sum, which starts at 1 * 2 and goes on to 2 + 2 *
    // 2 = 6.
    EXPECT_EQ(ysOf(g), (std::vector<double>{N, 2, 6}));

    EXPECT_EQ(ysOf(DynArrCopy(series({1, N, 3}), -1, false, 10)), (std::vector<double>{-10, N, -30}));
    // With the flag set the input is taken as readings: the differences 3 and 5 are doubled to 6
    // and 10, one value fewer than the input.
    EXPECT_EQ(ysOf(DynArrCopy(series({1, 4, 9}), 1, true, 2)), (std::vector<double>{6, 10}));

    // Strict and lenient sums where a slot is missing.
    TArrDataPoint strict = series({1, N, 3, N}), lenient = strict;
    // The strict sum needs both values. The lenient one below takes a missing value as zero and
    // leaves a gap only where both are missing, as in the last slot.
    DynArrSumOrCopy(series({1, 1, N, N}), strict, 1, false, 1);
    DynArrSumOrCopy0(series({1, 1, N, N}), lenient, 1, false, 1);
    EXPECT_EQ(ysOf(strict), (std::vector<double>{2, N, N, N}));
    EXPECT_EQ(ysOf(lenient), (std::vector<double>{2, 1, 3, N}));
    TArrDataPoint other = series({1});
    DynArrSumOrCopy(series({1, 2}), other, 3, false, 2); // lengths differ: a scaled copy
    // Both factors apply to the copy, 1 * 3 * 2 = 6 and 2 * 3 * 2 = 12; the old content and length
    // of the target are lost.
    EXPECT_EQ(ysOf(other), (std::vector<double>{6, 12}));

    TArrDataPoint ratio = series({5, 5, N, 5});
    // The second array is divided by the first and overwritten: 5 / 10 * 100 = 50. A zero divisor
    // or a missing value on either side leaves a gap.
    EXPECT_EQ(DynArrDevide(series({10, 0, 10, N}), ratio, 100), 1);
    EXPECT_EQ(ysOf(ratio), (std::vector<double>{50, N, N, N}));
}

TEST(ArrayFunctions, ResumByPeriod) {
    TInterval iv;
    iv.SetKind(pkAbsolute);
    iv.SetDate1(D(2024, 3, 1));
    iv.SetDate2(D(2024, 3, 2));
    TArrDataPoint hh;
    for (int i = 0; i < 96; ++i)
        hh.push_back({PeriodInc(ap30MIN, D(2024, 3, 1), i), 2});
    TArrDataPoint days = ResumByPeriod(hh, iv, ap30MIN, ap1DAY, 0.5);
    // Each day sums 48 half-hours of 2 and applies the factor: 48 * 2 * 0.5 = 48.
    EXPECT_EQ(ysOf(days), (std::vector<double>{48, 48}));
    EXPECT_EQ(days[1].X, D(2024, 3, 2));
    hh[10].Y = NULL_POINT; // one missing half-hour
    // One gap makes its whole day missing, not merely smaller; the second day is not affected.
    EXPECT_EQ(ysOf(ResumByPeriod(hh, iv, ap30MIN, ap1DAY, 0.5)), (std::vector<double>{N, 48}));
    hh.resize(48 + 24); // ends at noon of the second day
    // The second day now has 24 of its 48 half-hours and counts as missing. The first is still
    // missing because of the gap set above.
    EXPECT_EQ(ysOf(ResumByPeriod(hh, iv, ap30MIN, ap1DAY, 0.5)), (std::vector<double>{N, N}));
    // Days to months.
    TArrDataPoint dd;
    for (int i = 0; i < 31; ++i)
        dd.push_back({D(2024, 3, 1) + i, 1});
    iv.SetDate2(D(2024, 3, 31));
    EXPECT_EQ(ysOf(ResumByPeriod(dd, iv, ap1DAY, ap1MONTH, 1)), (std::vector<double>{31}));
}

TEST(ArrayFunctions, MakeUniDirFoldsTheReverseSeries) {
    TProfil p(1, 2, "P", pkPwrHhr, 1, "", 0);
    p.Data1() = series({5, 4, N});
    p.Data2() = series({1, N, 1});
    // The series are filled by hand here, so the flags a refresh would set have to be given as
    // well.
    p.SetFlags(false, false, false, false);
    p.MakeUniDir();
    // The reverse series is subtracted: 5 - 1 = 4. A gap on either side leaves a gap.
    EXPECT_EQ(ysOf(p.Data1()), (std::vector<double>{4, N, N}));
    EXPECT_TRUE(p.IsEmpty2());
    TProfil q(1, 2, "Q", pkPwrHhr, 1, "", 0);
    q.Data2() = series({1, N});
    q.SetFlags(true, false, true, false);
    q.MakeUniDir();
    // With no first series, the reverse one is taken over with its sign changed, and the empty and
    // null flags of the first are cleared.
    EXPECT_EQ(ysOf(q.Data1()), (std::vector<double>{-1, N}));
    EXPECT_FALSE(q.IsEmpty1());
    EXPECT_FALSE(q.IsNull1());
}

std::string fixture(const char *name) {
    QFile f(QStringLiteral(ASCUECHARTS_FIXTURES "/") + QString::fromUtf8(name));
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
    // stand in a function that returns a string.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll().toStdString();
}

TEST(ChartFile, AlgorithmRecordsMatchTheFixture) {
    const std::string bytes = fixture("algorithm.bin");
    TChartReader r(bytes);
    TProfilsAlg a(nullptr, r);
    // Nothing left over means that the reader used exactly as many bytes as the records hold.
    EXPECT_EQ(r.remaining(), 0u);
    ASSERT_EQ(a.Set1Count(), 2u);
    ASSERT_EQ(a.Set2Count(), 1u);
    EXPECT_TRUE(a.TimeStampInTail());
    EXPECT_TRUE(SamePeriods(a.Period(), ap30MIN));
    EXPECT_EQ(a.Interval().Kind(), pkRelative);
    EXPECT_EQ(a.Interval().RawDate1(), 7);
    const TProfil *p2 = a.ProfSet1(1);
    EXPECT_EQ(p2->Caption(), "Фидер 2");
    EXPECT_EQ(p2->DBAlias(), "{A1}");
    EXPECT_EQ(p2->Par1(), 13);
    EXPECT_EQ(p2->Par2(), -1);
    EXPECT_EQ(p2->Kind(), pkTablo);
    // Compared as long double: a ratio that had passed through a double on the way would not be
    // equal to 0.001L.
    EXPECT_EQ(p2->Ktr(), 0.001L);
    EXPECT_EQ(p2->AddPar1(), (std::vector<int32_t>{21, 22}));
    EXPECT_EQ(p2->RecId(), 502);
    EXPECT_EQ(a.ProfSet2(0)->Caption(), "Ввод");
    TChartWriter w;
    a.SaveToStream(w);
    EXPECT_EQ(w.bytes(), bytes);

    // The same content built in code writes the same bytes.
    TInterval iv;
    // The fixture stores a relative interval, 7 days back. Counting from the current day gives the
    // same 7, so the bytes do not depend on the day of the run.
    iv.SetDate1(IntervalToday() - 7);
    TProfilsAlg b(nullptr, iv, ap30MIN, TIMESTAMP_IN_TAIL);
    b.AddToSet1(new TProfil(11, 12, "Фидер 1", pkPwrHhr, 1.0L, "{A1}", 501));
    // NO_PAR has to be written as the -1 that was read from the fixture as Par2 above.
    auto *q = new TProfil(13, NO_PAR, "Фидер 2", pkTablo, 0.001L, "{A1}", 502);
    q->AddAdditionPar1(21);
    q->AddAdditionPar1(22);
    b.AddToSet1(q);
    b.AddToSet2(new TProfil(31, 32, "Ввод", pkPwrHhr, 1.0L, "{B2}", 601));
    TChartWriter w2;
    b.SaveToStream(w2);
    EXPECT_EQ(w2.bytes(), bytes);
    // The 80-bit ratios of 1.0 and 0.001 as the fixture holds them.
    const std::string ktr = fixture("ktr.bin");
    // Position of the first profile's ratio, byte 550: the count of set 1 stands at 25, followed
    // by its own 4 bytes, two 256-byte fields, two 4-byte fields and the kind byte.
    const size_t at = 18 + 6 + 1 + 4 + 256 + 256 + 4 + 4 + 1;
    EXPECT_EQ(bytes.substr(at, 10), ktr.substr(0, 10));
    // The second ratio lies 539 bytes on, the size of a profile record without additional
    // parameters. find() gives the first match, so the pattern must not occur earlier either.
    EXPECT_EQ(bytes.find(ktr.substr(10, 10)), at + 10 + 4 + 4 + 256 + 256 + 4 + 4 + 1);
}

TEST(ChartFile, ShortAndDamagedFilesFail) {
    const std::string bytes = fixture("algorithm.bin");
    // Every truncation fails cleanly.
    for (size_t n = 0; n < bytes.size(); n += (n < 64 ? 1 : 37)) {
        TChartReader r(std::string_view(bytes).substr(0, n));
        EXPECT_THROW(TProfilsAlg(nullptr, r), EChartStream) << n;
    }
    auto patched = [&](size_t at, int32_t v) {
        std::string b = bytes;
        // memcpy because the offsets, such as 25, are not aligned for an int32_t. Each call starts
        // again from the undamaged bytes.
        std::memcpy(&b[at], &v, 4);
        return b;
    };
    const size_t set1Count = 18 + 6 + 1;
    const size_t addCount1 = set1Count + 4 + 256 + 256 + 4 + 4 + 1 + 10;
    // Counts that are negative or far beyond the file have to be refused before memory is sized by
    // them: 400000000 ids of 4 bytes would ask for 1.6 GB. Only EChartStream passes, so a
    // std::bad_alloc or std::length_error would fail the test.
    for (const std::string &b : {patched(set1Count, 0x7FFFFFFF), patched(set1Count, -1), patched(addCount1, 1000001),
                                 patched(addCount1, 400000000), patched(addCount1, -5)}) {
        TChartReader r(b);
        EXPECT_THROW(TProfilsAlg(nullptr, r), EChartStream);
    }
    std::string badKind = bytes;
    // The kind byte at 549, just before the ratio. 7 is no valid kind and has to be refused, not
    // stored in the profile.
    badKind[set1Count + 4 + 256 + 256 + 8] = 7;
    TChartReader r(badKind);
    EXPECT_THROW(TProfilsAlg(nullptr, r), EChartStream);
}

} // namespace
