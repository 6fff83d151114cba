// The archive database's own statistics procedures, run through isql-fb, give what the reader
// library computes for the same window.
#include "ArchiveStore.h"
#include "ArchiveTestProject.h"
#include "EmbeddedDb.h"
#include "TPR_access.h"

#include "Platform/FileTime.h"
#include "Platform/ModuleLoader.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

using namespace archivedb;
using testing_support::binDir;

namespace {

// Midnight at the start of 10 March 2026. Sample times and windows are offsets from it, so those
// with negative seconds belong to the day before.
const int64_t kDay = dayStartFileTime(Day{2026, 3, 10});
constexpr int64_t kSec = 10000000LL;
// The library takes date-times as doubles, the procedures separate dates and times, so each moment
// is converted twice from one FILETIME.
double dt(int64_t ft) { return platform::dateTimeFromFileTime(ft); }

// TimeStamp is set 3 s before recordTime, so a result that mixes the two up shows at once. A
// quality of 255 makes a break point, with TagQuality 0; other qualities keep TagQuality 192 and
// only change PasspQuality.
Entry sample(int64_t t, float v, uint8_t quality = 0, uint8_t type = vtAnalog) {
    Entry e;
    e.recordTime = t;
    e.sample.TimeStamp = t - 3 * kSec;
    e.sample.TagQuality = quality == 255 ? 0 : 192;
    e.sample.PasspQuality = quality;
    e.sample.ValueType = type;
    if (type == vtAnalog)
        e.sample.Value.AsFloat = v;
    else
        e.sample.Value.Bytes[0] = v != 0 ? 1 : 0;
    return e;
}

// "DATE 'yyyy-mm-dd'" and milliseconds of the day of a FILETIME.
std::string sqlDate(int64_t ft) {
    const Day d = dayOfFileTime(ft);
    char b[32];
    std::snprintf(b, sizeof b, "DATE '%04d-%02d-%02d'", d.year, d.month, d.day);
    return b;
}
// Whole milliseconds only: the division by 10000 drops the rest, so kDay + 17 s + 2500 units gives
// 17000.
int64_t msOfDay(int64_t ft) { return (ft - dayStartFileTime(dayOfFileTime(ft))) / 10000; }
// For 125 s before midnight the day's milliseconds are 86275000, which gives TIME '23:57:55.000'.
std::string sqlTime(int64_t ft) {
    const int64_t ms = msOfDay(ft);
    char b[40];
    std::snprintf(b, sizeof b, "TIME '%02d:%02d:%02d.%03d'", int(ms / 3600000), int(ms / 60000 % 60),
                  int(ms / 1000 % 60), int(ms % 1000));
    return b;
}
// Bytes go out in memory order as upper-case pairs, the form in which the sample columns come back
// from isql, so the texts can be compared directly.
std::string hex(const void *p, size_t n) {
    std::string s;
    char b[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02X", static_cast<const uint8_t *>(p)[i]);
        s += b;
    }
    return s;
}

// Rows of "SET LIST ON" output: column -> text ("<null>" for nulls).
using Row = std::map<std::string, std::string>;
// A blank line closes a row, and further blank lines add nothing because cur is then empty.
// "PACKED   1" becomes PACKED -> 1: the name ends at the first space, and trailing spaces of the
// value stay.
std::vector<Row> listRows(const std::string &out) {
    std::vector<Row> rows;
    std::istringstream in(out);
    std::string line;
    Row cur;
    while (std::getline(in, line)) {
        if (line.empty()) {
            if (!cur.empty())
                rows.push_back(cur);
            cur.clear();
            continue;
        }
        const size_t sp = line.find(' ');
        if (sp == std::string::npos)
            continue;
        const size_t v = line.find_first_not_of(' ', sp);
        cur[line.substr(0, sp)] = v == std::string::npos ? "" : line.substr(v);
    }
    // The output may end without a blank line after the last row.
    if (!cur.empty())
        rows.push_back(cur);
    return rows;
}

// Reaches the library through its exported names, while decltype takes each signature from the
// header, so a changed declaration reaches these pointers. The module is a member because the
// pointers are valid only while it stays loaded.
struct Lib {
    platform::Module m;
    decltype(&::INITIALIZE) init = nullptr;
    decltype(&::DEINITIALIZE) deinit = nullptr;
    decltype(&::GETDBPARAMSONESAMPLEEXUTC) oneSampleEx = nullptr;
    decltype(&::GETDBPARAMTIMESTATUTC) timeStat = nullptr;
    decltype(&::GETDBPARAMSINTEGRALUTC) integral = nullptr;
    decltype(&::GETDBPARAMDERANGESTATUTC) derange = nullptr;
    Lib() {
        EXPECT_TRUE(m.load(binDir() + "/TPR_access.so")) << m.error();
        init = m.function<decltype(init)>("INITIALIZE");
        deinit = m.function<decltype(deinit)>("DEINITIALIZE");
        oneSampleEx = m.function<decltype(oneSampleEx)>("GETDBPARAMSONESAMPLEEXUTC");
        timeStat = m.function<decltype(timeStat)>("GETDBPARAMTIMESTATUTC");
        integral = m.function<decltype(integral)>("GETDBPARAMSINTEGRALUTC");
        derange = m.function<decltype(derange)>("GETDBPARAMDERANGESTATUTC");
    }
};
// Loaded at the first call and kept for the rest of the run; INITIALIZE and DEINITIALIZE are what
// the fixture repeats for each test.
Lib &lib() {
    static Lib l;
    return l;
}

// The callbacks append copies in the order of the calls, and the tests pair record i with SQL row
// i. The lists are global, so each must be cleared before the library is called again.
std::vector<TSampleRecord> g_samples;
uint8_t collectSample(void *, const TSampleRecord *r) {
    g_samples.push_back(*r);
    return 1;
}

std::vector<TIntegralRecord> g_integrals;
uint8_t collectIntegral(void *, const TIntegralRecord *r) {
    g_integrals.push_back(*r);
    return 1;
}
std::vector<TDerangeRecord> g_deranges;
uint8_t collectDerange(void *, const TDerangeRecord *r) {
    g_deranges.push_back(*r);
    return 1;
}

// "date, milliseconds, date, milliseconds" of a window.
std::string windowArgs(int64_t begin, int64_t end) {
    // Each bound names its own day: 200 s before midnight becomes DATE '2026-03-09', 86200000.
    return sqlDate(begin) + ", " + std::to_string(msOfDay(begin)) + ", " + sqlDate(end) + ", " +
           std::to_string(msOfDay(end));
}

// Holds one archive, made anew for each test, that the library and isql both read. SetUp writes
// the chunks first and opens the library on the project afterwards; TearDown closes it before the
// project goes away.
class Procedures : public ::testing::Test {
  protected:
    void SetUp() override {
        ArchiveConnection c(proj.dbFile(), "SYSDBA", "");
        c.open();
        // Parameter 1 (packed chunks): every 10 s from 23:58:00 to 00:02:00 across midnight,
        // every fourth sample unreliable. Parameter 2 (raw chunks): few samples with a break
        // point and a discrete one; parameter 3: a chunk written twice with overlapping times.
        Chunk a{1, {}}, b{1, {}};
        // Values run from -18 to -1.5; i = -12, -8 and -4 are the unreliable ones.
        for (int i = -12; i < 0; ++i)
            a.entries.push_back(sample(kDay + i * 10 * kSec, 1.5f * i, i % 4 == 0 ? 43 : 0));
        // Starts at midnight, so this chunk belongs to the next day. Values rise from -3 to 33,
        // and i = 1, 5 and 9 are unreliable.
        for (int i = 0; i <= 12; ++i)
            b.entries.push_back(sample(kDay + i * 10 * kSec, 0.25f * i * i - 3, i % 4 == 1 ? 43 : 0));
        // The last argument chooses the stored form: true packs the chunks, false stores them raw,
        // which OneSampleExMatchesTheReader checks.
        c.writeChunks({a, b}, true);
        c.writeChunks({Chunk{2,
                             {sample(kDay + 100 * kSec, 10), sample(kDay + 200 * kSec, 20, 43),
                              sample(kDay + 250 * kSec, 0, 255), sample(kDay + 300 * kSec, 30),
                              sample(kDay + 330 * kSec, 7.125f)}}},
                      false);
        c.writeChunks({Chunk{3, {sample(kDay + 5 * kSec, 1, 0, vtDiscrete), sample(kDay + 15 * kSec, 0, 0, vtDiscrete),
                                 sample(kDay + 25 * kSec, 1, 0, vtDiscrete)}}},
                      true);
        ASSERT_EQ(lib().init(proj.project.projectFile().c_str(), nullptr), 0);
    }
    void TearDown() override { lib().deinit(); }
    // listRows understands only the list form, so every script begins by switching it on.
    std::string isql(const std::string &sql) {
        return testing_support::runIsql(proj.dbFile(), "SET LIST ON;\n" + sql + "\n");
    }
    // Configures parameters 1 to 3. The tests also ask for 44, which is absent here and so has no
    // samples.
    ArchiveTestProject proj{{{1, 0, 1, 0, 5}, {2, 0, 1, 0, 6}, {3, 0, 2, 0, 7, 2}}};
};

// Both sides answer the same question for 11 moments, 3 modes and both settings of the good-only
// flag and the limit: 132 combinations with four parameters each.
TEST_F(Procedures, OneSampleExMatchesTheReader) {
    const int32_t ids[] = {1, 2, 3, 44};
    // The moments cover the edges: before the first sample of parameter 1 (-125 s), neighbours on
    // two different days (-5 s), exactly on a sample (0), a fraction of a millisecond (17 s +
    // 2500), either side of the break point at 250 s, and long after the last sample.
    const int64_t moments[] = {kDay - 125 * kSec, kDay - 35 * kSec, kDay - 5 * kSec, kDay, kDay + 15 * kSec,
                               kDay + 17 * kSec + 2500, kDay + 90 * kSec, kDay + 230 * kSec, kDay + 260 * kSec,
                               kDay + 400 * kSec, kDay + 5000 * kSec};
    // Both stored forms are read: parameter 1 packed, parameter 2 raw.
    const std::vector<Row> forms =
        listRows(isql("SELECT PARAMID, PACKED FROM DATA_2026_03_10 WHERE PARAMID IN (1, 2) ORDER BY PARAMID;"));
    // Parameter 1 has one row here because only its second chunk falls on 10 March.
    ASSERT_EQ(forms.size(), 2u);
    EXPECT_EQ(forms[0].at("PACKED"), "1");
    EXPECT_EQ(forms[1].at("PACKED"), "0");
    int compared = 0;
    for (int64_t m : moments)
        for (int mode = 1; mode <= 3; ++mode)
            for (int onlyGood = 0; onlyGood <= 1; ++onlyGood)
                for (int limit : {0, 1}) {
                    SCOPED_TRACE("moment " + std::to_string((m - kDay) / kSec) + " s, mode " + std::to_string(mode) +
                                 ", only good " + std::to_string(onlyGood) + ", limit " + std::to_string(limit));
                    g_samples.clear();
                    // The result is the number of records delivered, one for each id asked, 44
                    // included.
                    ASSERT_EQ(lib().oneSampleEx(proj.guid.c_str(), 4, ids, dt(m), mode, uint8_t(onlyGood), limit,
                                                collectSample, nullptr),
                              4);
                    // The procedure takes its switches in the order only good, limit, mode, unlike
                    // the library call. The doubled quotes leave '1','2','3','44' inside the SQL
                    // string, each id in quotes of its own.
                    const std::vector<Row> rows =
                        listRows(isql("SELECT * FROM GET_ONE_SAMPLE_MANY_PARAMS_EX(" + sqlDate(m) + ", " + sqlTime(m) +
                                      ", " + std::to_string(onlyGood) + ", " + std::to_string(limit) + ", " +
                                      std::to_string(mode) + ", '''1'',''2'',''3'',''44''');"));
                    ASSERT_EQ(rows.size(), 4u);
                    for (size_t i = 0; i < 4; ++i) {
                        const TSampleRecord &s = g_samples[i];
                        const Row &r = rows[i];
                        ASSERT_EQ(r.at("PARAMID"), std::to_string(ids[i]));
                        ASSERT_EQ(r.at("RESULT_CODE"), std::to_string(s.ResultCode));
                        // The value 1 in ResultCode says that a left sample was found, 2 a right
                        // one, 3 both; where the bit is clear the time column must be null.
                        if (s.ResultCode & 1) {
                            EXPECT_EQ(platform::fileTimeFromDateTime(s.Left.RecordTime), std::stoll(r.at("LEFT_FT")));
                            // Compares 15 bytes of raw memory from TimeStamp on, so it depends on
                            // the fields after it lying in the stored order without padding.
                            EXPECT_EQ(hex(&s.Left.TimeStamp, 15), r.at("LEFT_SAMPLE"));
                        } else {
                            EXPECT_EQ(r.at("LEFT_FT"), "<null>");
                        }
                        if (s.ResultCode & 2) {
                            EXPECT_EQ(platform::fileTimeFromDateTime(s.Right.RecordTime), std::stoll(r.at("RIGHT_FT")));
                            EXPECT_EQ(hex(&s.Right.TimeStamp, 15), r.at("RIGHT_SAMPLE"));
                        } else {
                            EXPECT_EQ(r.at("RIGHT_FT"), "<null>");
                        }
                        if (s.ResultCode) {
                            ++compared;
                            EXPECT_EQ(platform::fileTimeFromDateTime(s.Interpolated.RecordTime),
                                      std::stoll(r.at("INTERP_FT")));
                            EXPECT_EQ(std::to_string(s.Interpolated.PasspQuality), r.at("INTERP_PASSP_QUALITY"));
                            // The procedure returns a double, the library a float for analog
                            // values, so the double is narrowed before the exact comparison;
                            // discrete values come as 0 or 1.
                            const double v = std::stod(r.at("INTERP_VALUE"));
                            if (s.Interpolated.ValueType == vtAnalog)
                                EXPECT_EQ(static_cast<float>(v), s.Interpolated.Value.AsFloat);
                            else
                                EXPECT_EQ(v, s.Interpolated.Value.Bytes[0] != 0 ? 1.0 : 0.0);
                        }
                    }
                }
    // Guards against passing without comparing anything, as would happen if both sides found no
    // samples.
    EXPECT_GT(compared, 100);
}

TEST_F(Procedures, TimeStatsMatchTheReader) {
    struct Case {
        int id;
        int64_t begin, end;
        float upper, lower;
    };
    const Case cases[] = {
        {1, kDay - 200 * kSec, kDay + 200 * kSec, 5, -5}, // across midnight, both day tables
        {1, kDay - 95 * kSec, kDay + 33 * kSec, 0, -20},  // starts between samples
        {1, kDay + 20 * kSec, kDay + 80 * kSec, 6, 6},    // band of one value
        {1, kDay + 10 * kSec, kDay + 60 * kSec, 1e6f, -1e6f},
        {2, kDay + 100 * kSec, kDay + 400 * kSec, 25, 5}, // a break point and an unreliable sample
        {2, kDay + 150 * kSec, kDay + 320 * kSec, 100, 0},
        {2, kDay + 1000 * kSec, kDay + 2000 * kSec, 100, 0}, // only the sample before the window
        {3, kDay, kDay + 60 * kSec, 1, 1},                   // discrete states
        {44, kDay, kDay + 60 * kSec, 1, 0},                  // no samples at all
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("parameter " + std::to_string(c.id) + " from " + std::to_string((c.begin - kDay) / kSec) + " s");
        const std::string call = "SELECT * FROM GET_PARAM_TIME_STATS(" + sqlDate(c.begin) + ", " +
                                 std::to_string(msOfDay(c.begin)) + ", " + sqlDate(c.end) + ", " +
                                 std::to_string(msOfDay(c.end)) + ", " + std::to_string(c.id) + ", " +
                                 std::to_string(c.upper) + ", " + std::to_string(c.lower) + ");";
        const std::vector<Row> rows = listRows(isql(call));
        ASSERT_EQ(rows.size(), 1u);
        const Row &r = rows[0];
        ASSERT_EQ(r.at("RESULT_CODE"), "0");
        EXPECT_EQ(r.at("RESULT_TEXT"), "ok");
        // Parameter 44 is checked in the procedure alone: it must still answer one row, with zeros
        // and not an error.
        if (c.id == 44) {
            EXPECT_EQ(r.at("QUANTITY"), "0");
            EXPECT_EQ(std::stod(r.at("PERCENT_TIME_IN_GOOD")), 0.0);
            continue;
        }
        TTimeStatRecord t{};
        ASSERT_EQ(lib().timeStat(proj.guid.c_str(), c.id, dt(c.begin), dt(c.end), c.upper, c.lower, &t), 0);
        EXPECT_EQ(r.at("QUANTITY"), std::to_string(t.Quantity));
        EXPECT_EQ(r.at("GOOD_QUANTITY"), std::to_string(t.GoodQuantity));
        EXPECT_EQ(r.at("GOOD_IN_COND_QUANTITY"), std::to_string(t.GoodInCondQuantity));
        // Counts have to be equal as text, but the shares are computed separately and the
        // library's are 80-bit values converted to double, so a difference of 1e-12 is allowed.
        EXPECT_NEAR(std::stod(r.at("PERCENT_TIME_IN_COND")), t.PercentTimeInCond.toDouble(), 1e-12);
        EXPECT_NEAR(std::stod(r.at("RELIABILITY")), t.Reliability.toDouble(), 1e-12);
        EXPECT_NEAR(std::stod(r.at("PERCENT_TIME_IN_GOOD")), t.PercentTimeInGood.toDouble(), 1e-12);
    }
    // Wrong input: upper below lower, an empty window, a missing value.
    for (const std::string args : {"DATE '2026-03-10', 0, DATE '2026-03-10', 1000, 1, 1, 2",
                                   "DATE '2026-03-10', 1000, DATE '2026-03-10', 1000, 1, 2, 1",
                                   "DATE '2026-03-10', 0, NULL, 1000, 1, 2, 1"}) {
        // The numbers after the window are id, upper and lower, so the first case has upper 1
        // below lower 2. Bad input gives one row with -1, not an empty result.
        const std::vector<Row> rows = listRows(isql("SELECT RESULT_CODE FROM GET_PARAM_TIME_STATS(" + args + ");"));
        ASSERT_EQ(rows.size(), 1u) << args;
        EXPECT_EQ(rows[0].at("RESULT_CODE"), "-1") << args;
    }
}

TEST_F(Procedures, IntegralsMatchTheReader) {
    struct Case {
        int64_t begin, end;
    };
    const Case cases[] = {
        {kDay - 200 * kSec, kDay + 200 * kSec}, // across midnight
        {kDay - 95 * kSec, kDay + 33 * kSec},   // widened window reaches the samples around it
        {kDay + 105 * kSec, kDay + 290 * kSec}, // parameter 2 inside its gap and unreliable sample
        {kDay + 2 * kSec, kDay + 3 * kSec},     // no sample inside: only the extrapolated values
        {kDay + 340 * kSec, kDay + 900 * kSec}, // after the last samples
    };
    const int32_t ids[] = {1, 2, 3};
    for (const Case &c : cases) {
        SCOPED_TRACE("window from " + std::to_string((c.begin - kDay) / kSec) + " s");
        g_integrals.clear();
        ASSERT_EQ(lib().integral(proj.guid.c_str(), 3, ids, dt(c.begin), dt(c.end), collectIntegral, nullptr), 3);
        // This procedure takes the ids as one plain list, '1,2,3', without quotes around each.
        const std::vector<Row> rows =
            listRows(isql("SELECT * FROM GET_INTEGRAL_MANY_PARAMS(" + windowArgs(c.begin, c.end) + ", '1,2,3');"));
        ASSERT_EQ(rows.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            const TIntegralRecord &t = g_integrals[i];
            const Row &r = rows[i];
            SCOPED_TRACE("parameter " + std::to_string(t.ParamID));
            EXPECT_EQ(r.at("PARAMID"), std::to_string(t.ParamID));
            EXPECT_EQ(r.at("RESULT_CODE"), "0");
            EXPECT_EQ(r.at("QUANTITY"), std::to_string(t.Quantity));
            EXPECT_EQ(r.at("GOOD_QUANTITY"), std::to_string(t.GoodQuantity));
            // Ties SQL columns to the record's fields; a figure added to both sides needs a line
            // here to be compared.
            const std::pair<const char *, const TExtended80 *> values[] = {
                {"SUM_VALUE", &t.Sum},
                {"AVERAGE_VALUE", &t.Average},
                {"AVERAGE_EXTRA", &t.AverageExtra},
                {"AVERAGE_CHASM", &t.AverageChasm},
                {"INTEGRAL_VALUE", &t.Integral},
                {"INTEGRAL_EXTRA", &t.IntegralExtra},
                {"INTEGRAL_CHASM", &t.IntegralChasm},
                {"PERCENT_CHASM_TIME", &t.PercentChasmTime},
                {"AUTHENTICITY", &t.Authenticity},
            };
            // The tolerance grows with the value, since sums and integrals can be large: 1e-12
            // near zero, about 1e-9 for 999.
            for (const auto &[column, value] : values)
                EXPECT_NEAR(std::stod(r.at(column)), value->toDouble(), 1e-12 * (1 + std::fabs(value->toDouble())))
                    << column;
            // For each of the four, the record time and the sample's bytes are compared. With
            // Quantity 0 they are left out.
            const std::pair<const char *, const TParamDataRecord *> samples[] = {
                {"MIN", &t.Min}, {"MAX", &t.Max}, {"FIRST", &t.First}, {"LAST", &t.Last}};
            for (const auto &[column, rec] : samples) {
                if (t.Quantity == 0 || (t.GoodQuantity == 0 && column[1] != 'I' && column[1] != 'A')) {
                    continue;
                }
                // A sample the procedure reports as null is one the library leaves with RecordTime
                // 0.
                if (r.at(std::string(column) + "_FT") == "<null>") {
                    EXPECT_EQ(rec->RecordTime, 0) << column;
                    continue;
                }
                EXPECT_EQ(platform::fileTimeFromDateTime(rec->RecordTime), std::stoll(r.at(std::string(column) + "_FT")))
                    << column;
                EXPECT_EQ(hex(&rec->TimeStamp, 15), r.at(std::string(column) + "_SAMPLE")) << column;
            }
        }
    }
    // Nothing for a missing bound or an empty window.
    EXPECT_TRUE(listRows(isql("SELECT * FROM GET_INTEGRAL_MANY_PARAMS(" + windowArgs(kDay, kDay) + ", '1');")).empty());
    // Here bad input gives no rows at all, unlike GET_PARAM_TIME_STATS with its -1 row.
    EXPECT_TRUE(listRows(isql("SELECT * FROM GET_INTEGRAL_MANY_PARAMS(NULL, 0, DATE '2026-03-10', 0, '1');")).empty());
}

TEST_F(Procedures, BorderChangesMatchTheReader) {
    struct Case {
        int id;
        int64_t begin, end;
        // Each border has a dead band of its own; the order is that of the library call and of the
        // SQL arguments.
        float upper, upperBand, lower, lowerBand;
    };
    const Case cases[] = {
        {1, kDay - 200 * kSec, kDay + 200 * kSec, 3, 1, -3, 1},   // both borders, unreliable samples
        {1, kDay - 60 * kSec, kDay + 60 * kSec, 3, 0, -3, 0},     // no dead bands
        {1, kDay - 120 * kSec, kDay + 120 * kSec, 10, 4, -10, 2}, // wide dead bands
        {2, kDay, kDay + 400 * kSec, 25, 2, 5, 2},                // a gap begins and ends
        {2, kDay + 260 * kSec, kDay + 400 * kSec, 8, 0, 5, 0},    // starts inside the gap
    };
    // Counts compared rows over all cases, because a case in which both sides report nothing
    // passes by itself.
    int compared = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE("parameter " + std::to_string(c.id) + " from " + std::to_string((c.begin - kDay) / kSec) + " s");
        g_deranges.clear();
        const int32_t n = lib().derange(proj.guid.c_str(), c.id, dt(c.begin), dt(c.end), c.upper, c.upperBand, c.lower,
                                        c.lowerBand, collectDerange, nullptr);
        // A negative result has to stop the test here: cast to size_t below, it would turn into a
        // huge row count.
        ASSERT_GE(n, 0);
        const std::vector<Row> rows = listRows(isql(
            "SELECT * FROM GET_PARAM_DERANGE_STATS(" + windowArgs(c.begin, c.end) + ", " + std::to_string(c.id) +
            ", " + std::to_string(c.upper) + ", " + std::to_string(c.upperBand) + ", " + std::to_string(c.lower) +
            ", " + std::to_string(c.lowerBand) + ");"));
        ASSERT_EQ(rows.size(), static_cast<size_t>(n));
        for (size_t i = 0; i < rows.size(); ++i) {
            const TDerangeRecord &d = g_deranges[i];
            const Row &r = rows[i];
            ++compared;
            EXPECT_EQ(r.at("CODE"), std::to_string(d.Code));
            const int64_t ft = platform::fileTimeFromDateTime(d.Sample.RecordTime);
            EXPECT_EQ(r.at("DERANGE_CLIENT_TIME_MSEC"), std::to_string(msOfDay(ft)));
            // Cuts yyyy-mm-dd out of DATE 'yyyy-mm-dd' by skipping the six characters before it.
            // On the SQL side the first ten characters leave out whatever follows the date.
            EXPECT_EQ(r.at("DERANGE_CLIENT_DATE").substr(0, 10), sqlDate(ft).substr(6, 10));
            EXPECT_EQ(r.at("DERANGE_PARAM"), hex(&d.Sample.TimeStamp, 15));
            // Narrowed to float first, because the double read from text need not equal the
            // library's value exactly.
            EXPECT_EQ(static_cast<float>(std::stod(r.at("DERANGE_MIN"))), d.Min);
            EXPECT_EQ(static_cast<float>(std::stod(r.at("DERANGE_MAX"))), d.Max);
            EXPECT_EQ(static_cast<float>(std::stod(r.at("DERANGE_AVERAGE"))), d.Average);
        }
    }
    EXPECT_GE(compared, 6);
    // Wrong input answers the one row -1000: dead bands that overlap, a negative band, no window.
    for (const std::string args : {"DATE '2026-03-10', 0, DATE '2026-03-10', 1000, 1, 3, 8, -3, 8",
                                   "DATE '2026-03-10', 0, DATE '2026-03-10', 1000, 1, 3, -1, -3, 1",
                                   "DATE '2026-03-10', 1000, DATE '2026-03-10', 1000, 1, 3, 1, -3, 1"}) {
        // The numbers after the window are id, upper, upper band, lower, lower band. In the first
        // case the borders 3 and -3 are only 6 apart while each band is 8.
        const std::vector<Row> rows = listRows(isql("SELECT CODE FROM GET_PARAM_DERANGE_STATS(" + args + ");"));
        ASSERT_EQ(rows.size(), 1u) << args;
        EXPECT_EQ(rows[0].at("CODE"), "-1000") << args;
    }
}

} // namespace
