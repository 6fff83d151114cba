// The reader library loaded from the program folder, against archive databases made per test.
#include "ArchiveStore.h"
#include "ArchiveTestProject.h"
#include "CommonUnits/JLgCfgTypes.h"
#include "EmbeddedDb.h"
#include "EventsSchema.h"
#include "FirebirdServer.h"
#include "Platform/InstallSettings.h"
#include "Screenshot.h"
#include "TPR_access.h"

#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"
#include "Platform/ModuleLoader.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QElapsedTimer>
#include <QThread>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace archivedb;
using testing_support::binDir;

namespace {

// One typed pointer for each listed export, with its type taken from the declaration in
// TPR_access.h, so the tests compile against the real signatures while the addresses come from the
// loaded module. A name has to stand in both macro lists: FN declares the pointer, B looks it up
// by its own spelling, and a pointer without a B line stays null.
struct Lib {
    platform::Module m;
#define FN(name) decltype(&::name) name = nullptr
    FN(INITIALIZE);
    FN(DEINITIALIZE);
    FN(GETDBINFO);
    FN(GETDBPARAMINFO);
    FN(GETDBPARAMBYPASSPEX);
    FN(GETDBPARAMSDATAUTC);
    FN(GETDBPARAMSDATA);
    FN(GETDBPARAMSLIMITEDDATAUTC);
    FN(GETDBPARAMSONESAMPLEEXUTC);
    FN(GETDBPARAMSLASTSAMPLEUTC);
    FN(GETDBPARAMSINTEGRALUTC);
    FN(ADDSAMPLEUTC);
    FN(DELETESAMPLEUTC);
    FN(R_GETPARAMID);
    FN(R_ADDPARAM);
    FN(R_CREATEGROUP);
    FN(R_SETPARAMINFO);
    FN(R_ADDSAMPLESUTC);
#undef FN
    Lib() {
        // A constructor cannot use the ASSERT macros, because they return, so a failed load is
        // recorded here and the binding below still runs.
        EXPECT_TRUE(m.load(binDir() + "/TPR_access.so")) << m.error();
#define B(name) name = m.function<decltype(name)>(#name)
        B(INITIALIZE);
        B(DEINITIALIZE);
        B(GETDBINFO);
        B(GETDBPARAMINFO);
        B(GETDBPARAMBYPASSPEX);
        B(GETDBPARAMSDATAUTC);
        B(GETDBPARAMSDATA);
        B(GETDBPARAMSLIMITEDDATAUTC);
        B(GETDBPARAMSONESAMPLEEXUTC);
        B(GETDBPARAMSLASTSAMPLEUTC);
        B(GETDBPARAMSINTEGRALUTC);
        B(ADDSAMPLEUTC);
        B(DELETESAMPLEUTC);
        B(R_GETPARAMID);
        B(R_ADDPARAM);
        B(R_CREATEGROUP);
        B(R_SETPARAMINFO);
        B(R_ADDSAMPLESUTC);
#undef B
    }
};

// The library is loaded on the first call and stays loaded for the whole run. Its initialised
// state is therefore shared by the tests, and each test has to leave it deinitialised for the next
// one.
Lib &lib() {
    static Lib l;
    return l;
}

// 2026-03-10 00:00:00 UTC as FILETIME and date-time.
const int64_t kDay = dayStartFileTime(Day{2026, 3, 10});
// FILETIME counts steps of 100 ns, so one second is 10,000,000 of them.
constexpr int64_t kSec = 10000000LL;
// The exports take times as date-time doubles counted in days, while the stored samples carry
// FILETIME. A tolerance of 1e-9 day in the checks below is about 0.09 ms.
double dt(int64_t ft) { return platform::dateTimeFromFileTime(ft); }

// Builds an analog sample whose record time and own time stamp agree. The quality argument goes to
// PasspQuality alone; a non-zero value there is what the tests use for an unreliable sample.
Entry sample(int64_t t, float v, uint8_t quality = 0) {
    Entry e;
    e.recordTime = t;
    e.sample.TimeStamp = t;
    e.sample.TagQuality = 192;
    e.sample.PasspQuality = quality;
    e.sample.ValueType = vtAnalog;
    e.sample.Value.AsFloat = v;
    return e;
}

// Target of the collect callback, passed through the user pointer. A negative stopAfter means that
// the callback accepts whatever comes.
struct Collected {
    std::vector<TParamDataRecord> records;
    int stopAfter = -1;
};
// The result tells the library whether to go on. With stopAfter 2 the first record gives 1 < 2 and
// continues, the second gives 2 < 2 and stops, so exactly two records are kept. Records are
// copied, so the pointer is not needed after the return.
uint8_t collect(void *user, const TParamDataRecord *r) {
    auto *c = static_cast<Collected *>(user);
    c->records.push_back(*r);
    return c->stopAfter < 0 || static_cast<int>(c->records.size()) < c->stopAfter;
}

// Filled by collectSample, which ignores its user pointer. A test must clear it before a call, or
// records of an earlier call are counted too.
std::vector<TSampleRecord> g_samples;
uint8_t collectSample(void *, const TSampleRecord *r) {
    g_samples.push_back(*r);
    return 1;
}

// Gives each test a fresh archive with known samples and a library initialised on its project. The
// expected counts in the tests follow from the samples written in SetUp, so a change there has to
// be carried through to them.
class Reader : public ::testing::Test {
  protected:
    void SetUp() override {
        // Parameter 1: samples every 10 s from 23:59:00 on 9 March to 00:01:00 on 10 March;
        // parameter 2: three samples, the middle one unreliable.
        ArchiveConnection c(proj.dbFile(), "SYSDBA", "");
        c.open();
        std::vector<Chunk> chunks;
        // The samples are split at midnight because the archive keeps one table per day. The value
        // equals the index i, so it also tells the time: -6 is 60 s before midnight, 6 is 60 s
        // after it.
        Chunk a{1, {}}, b{1, {}};
        for (int i = -6; i < 0; ++i)
            a.entries.push_back(sample(kDay + i * 10 * kSec, static_cast<float>(i)));
        for (int i = 0; i <= 6; ++i)
            b.entries.push_back(sample(kDay + i * 10 * kSec, static_cast<float>(i)));
        chunks.push_back(a);
        chunks.push_back(b);
        chunks.push_back(Chunk{2, {sample(kDay + 100 * kSec, 10), sample(kDay + 200 * kSec, 20, 43),
                                   sample(kDay + 300 * kSec, 30)}});
        c.writeChunks(chunks, true);
        // Initialising comes after the samples are written. If it fails, the fatal check keeps the
        // test body from running, though TearDown is still called.
        ASSERT_EQ(lib().INITIALIZE(proj.project.projectFile().c_str(), nullptr), 0);
    }
    // Also runs after tests that have already deinitialised the library, so the result is not
    // checked.
    void TearDown() override { lib().DEINITIALIZE(); }
    // In each entry the first number is the parameter id and the last the passport id, so
    // parameter 2 has passport 6. Parameter 3 gets no samples. As a member, the project outlives
    // TearDown, and its files are still there when the library lets go of them.
    ArchiveTestProject proj{{{1, 0, 1, 0, 5}, {2, 0, 1, 0, 6}, {3, 0, 221, 40, 7}}};
};

// Checks the range export by its return value, which is the number of delivered records or a
// negative code, and by what the callback received.
TEST_F(Reader, DataUtcCases) {
    // Keeps the text alive for the c_str() pointers held in the case table.
    const std::string alias = proj.guid;
    const int32_t one[] = {1};
    // Both bounds are inclusive. From -60 s to +60 s in steps of 10 s gives 13 samples, and from
    // -15 s to +15 s the three at -10, 0 and +10 s. When the callback stops the read, the result
    // is -15 although two records were delivered.
    struct Case {
        const char *what;
        const char *alias;
        double begin, end;
        int stopAfter;
        int32_t result;
        size_t delivered;
    } cases[] = {
        {"whole range over midnight", alias.c_str(), dt(kDay - 60 * kSec), dt(kDay + 60 * kSec), -1, 13, 13},
        {"reversed bounds", alias.c_str(), dt(kDay + 60 * kSec), dt(kDay - 60 * kSec), -1, 13, 13},
        {"inner window", alias.c_str(), dt(kDay - 15 * kSec), dt(kDay + 15 * kSec), -1, 3, 3},
        {"both zero: first and last", alias.c_str(), 0, 0, -1, 2, 2},
        {"unknown alias", "{00000000-0000-0000-0000-000000000000}", 0, 1, -1, -6, 0},
        {"callback stops", alias.c_str(), dt(kDay - 60 * kSec), dt(kDay + 60 * kSec), 2, -15, 2},
        {"alias as lower-case GUID without braces", "6f9619ff-8b86-d011-b42d-00c04fc964ff", dt(kDay),
         dt(kDay + 60 * kSec), -1, 7, 7},
    };
    for (const Case &c : cases) {
        Collected got;
        got.stopAfter = c.stopAfter;
        EXPECT_EQ(lib().GETDBPARAMSDATAUTC(c.alias, 1, one, c.begin, c.end, collect, &got), c.result) << c.what;
        EXPECT_EQ(got.records.size(), c.delivered) << c.what;
        // Strictly rising times also rule out a sample delivered twice where the two day tables
        // meet, and they show that reversed bounds do not reverse the output.
        for (size_t i = 1; i < got.records.size(); ++i)
            EXPECT_LT(got.records[i - 1].RecordTime, got.records[i].RecordTime) << c.what;
    }
    // The count of 2 in the table does not say which two samples came; here they are shown to be
    // the ends of the series, -6 and 6.
    Collected fl;
    lib().GETDBPARAMSDATAUTC(alias.c_str(), 1, one, 0, 0, collect, &fl);
    ASSERT_EQ(fl.records.size(), 2u);
    EXPECT_FLOAT_EQ(fl.records[0].Value.AsFloat, -6);
    EXPECT_FLOAT_EQ(fl.records[1].Value.AsFloat, 6);
    // TimeStamp is an integer FILETIME and can be compared exactly, while RecordTime is a double
    // and needs a tolerance.
    EXPECT_EQ(fl.records[0].TimeStamp, kDay - 60 * kSec);
    EXPECT_NEAR(fl.records[1].RecordTime, dt(kDay + 60 * kSec), 1e-9);

    // Wrong input and the two day tables the range read.
    Collected none;
    // A count of zero and a null callback are both refused with -5 before anything is delivered.
    EXPECT_EQ(lib().GETDBPARAMSDATAUTC(alias.c_str(), 0, one, 0, 1, collect, &none), -5);
    EXPECT_EQ(lib().GETDBPARAMSDATAUTC(alias.c_str(), 1, one, 0, 1, nullptr, &none), -5);
    std::string tables = testing_support::runIsql(
        proj.dbFile(), "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING 'DATA_';");
    EXPECT_NE(tables.find("DATA_2026_03_09"), std::string::npos) << tables;
    EXPECT_NE(tables.find("DATA_2026_03_10"), std::string::npos) << tables;

    // The day statistics and the chunk procedure of the database itself.
    std::string stats = testing_support::runIsql(proj.dbFile(), "SELECT WORK_DAY, QUAN_RECORDS, FIRST_RECORD_MSEC "
                                                                "FROM GET_DAYS_STATS;");
    // The matches below include column spacing as isql prints it, so a changed column width breaks
    // them as surely as a wrong number.
    EXPECT_NE(stats.find("2026-03-09"), std::string::npos) << stats;
    EXPECT_NE(stats.find("86340000"), std::string::npos) << stats; // 23:59:00
    // 16 is the sum over both parameters: 13 samples of parameter 1 and 3 of parameter 2. The row
    // has no work day of its own.
    EXPECT_NE(stats.find("<null>           16"), std::string::npos) << stats; // the summary row
    // Bounds are given as a day and a millisecond of that day, so 86399999 is the last one of 10
    // March. The ids travel as one string of quoted numbers, and inside an SQL literal each quote
    // is doubled: the procedure receives '2','1'.
    std::string chunks = testing_support::runIsql(
        proj.dbFile(), "SELECT PARAMID, WORK_DAY, QUAN FROM GET_SAMPLES_MANY_PARAMS('2026-03-09', 0, '2026-03-10', "
                       "86399999, '''2'',''1''') ORDER BY 1, 2;");
    for (const char *row : {"1 2026-03-09             6", "1 2026-03-10             7", "2 2026-03-10             3"})
        EXPECT_NE(chunks.find(row), std::string::npos) << chunks;

    // Several ids arrive by id, then time.
    const int32_t two[] = {2, 1};
    Collected both;
    // Seven samples of parameter 1 from 0 to 60 s, then three of parameter 2.
    EXPECT_EQ(lib().GETDBPARAMSDATAUTC(alias.c_str(), 2, two, dt(kDay), dt(kDay + 400 * kSec), collect, &both), 10);
    ASSERT_EQ(both.records.size(), 10u);
    EXPECT_EQ(both.records[0].ParamID, 1);
    EXPECT_EQ(both.records[9].ParamID, 2);
}

// Without a successful INITIALIZE both the data and the description exports answer -4. A project
// file that cannot be found gives -1.
TEST_F(Reader, NotInitialised) {
    lib().DEINITIALIZE();
    const int32_t one[] = {1};
    Collected got;
    EXPECT_EQ(lib().GETDBPARAMSDATAUTC(proj.guid.c_str(), 1, one, 0, 1, collect, &got), -4);
    TDBInfoRec info;
    EXPECT_EQ(lib().GETDBINFO(proj.guid.c_str(), &info), -4);
    EXPECT_EQ(lib().INITIALIZE("/nonexistent/Project.vpr", nullptr), -1);
}

// Asks for the neighbours of one moment. Mode 1 wants the left sample, 2 the right one and 3 both,
// and ResultCode reports in the same way which of them were found.
TEST_F(Reader, OneSampleExModes) {
    const int32_t ids[] = {2};
    const double t = dt(kDay + 250 * kSec); // between the unreliable sample (200 s) and 300 s
    // With onlyGood the left search passes over the unreliable 20 at 200 s and finds 10 at 100 s.
    // A limit of 1 keeps a neighbour 50 s away and drops one 150 s away, so mode 3 with both
    // settings falls back to code 2; a limit of 0 keeps the far one as well. A zero in left or
    // right is a filler for a side that is not checked.
    struct Case {
        int mode;
        uint8_t onlyGood;
        int limit;
        int32_t code;
        float left, right;
    } cases[] = {
        {1, 0, 0, 1, 20, 0},  {1, 1, 0, 1, 10, 0}, {2, 0, 0, 2, 0, 30}, {3, 0, 0, 3, 20, 30},
        {3, 1, 0, 3, 10, 30}, {3, 1, 1, 2, 0, 30}, // the reliable left one lies 150 s away
        {1, 0, 1, 1, 20, 0},
    };
    for (const Case &c : cases) {
        // The callback appends to a global, and the check for exactly one record needs it empty.
        g_samples.clear();
        EXPECT_EQ(lib().GETDBPARAMSONESAMPLEEXUTC(proj.guid.c_str(), 1, ids, t, c.mode, c.onlyGood, c.limit,
                                                  collectSample, nullptr),
                  1);
        ASSERT_EQ(g_samples.size(), 1u);
        const TSampleRecord &s = g_samples[0];
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " good " << int(c.onlyGood) << " limit " << c.limit);
        EXPECT_EQ(s.ParamID, 2);
        EXPECT_EQ(s.ResultCode, c.code);
        // ResultCode is read as bits: 1 for Left, 2 for Right. A side is compared only when its
        // bit is set.
        if (c.code & 1) {
            EXPECT_FLOAT_EQ(s.Left.Value.AsFloat, c.left);
        }
        if (c.code & 2) {
            EXPECT_FLOAT_EQ(s.Right.Value.AsFloat, c.right);
        }
        // An interpolated sample needs both neighbours, and it carries the requested moment, not
        // the time of either of them.
        if (c.code == 3) {
            EXPECT_NEAR(s.Interpolated.RecordTime, t, 1e-8);
        }
    }
    g_samples.clear();
    // Mode 0 is refused with -5, so g_samples is still empty when the interpolation below fills
    // it.
    EXPECT_EQ(lib().GETDBPARAMSONESAMPLEEXUTC(proj.guid.c_str(), 1, ids, t, 0, 0, 0, collectSample, nullptr), -5);
    // Interpolation halfway between 20 and 30.
    EXPECT_EQ(lib().GETDBPARAMSONESAMPLEEXUTC(proj.guid.c_str(), 1, ids, t, 3, 0, 0, collectSample, nullptr), 1);
    // 250 s lies 50 s into the 100 s between the samples: 20 + (30 - 20) * 50 / 100 = 25. The
    // unreliable left sample takes part because onlyGood is 0.
    EXPECT_FLOAT_EQ(g_samples.back().Interpolated.Value.AsFloat, 25);
}

// Texts in the returned records are in code page 1251, so they are converted before being compared
// with the UTF-8 literals here.
TEST_F(Reader, InfoAndPassport) {
    TDBInfoRec info;
    ASSERT_EQ(lib().GETDBINFO(proj.guid.c_str(), &info), 0);
    EXPECT_STREQ(info.Alias, proj.guid.c_str());
    EXPECT_EQ(platform::fromCp1251(info.Name), "Архив");
    EXPECT_EQ(info.Version, 10);
    EXPECT_EQ(info.WritePeriod, 1000);
    EXPECT_EQ(info.StorageDays, 100);
    EXPECT_EQ(lib().GETDBINFO(proj.guid.c_str(), nullptr), -5);

    TDBParamInfoRec p;
    ASSERT_EQ(lib().GETDBPARAMINFO(proj.guid.c_str(), 2, &p), 0);
    EXPECT_EQ(p.PasspID, 6);
    EXPECT_EQ(platform::fromCp1251(p.FullName), "Параметр 2");
    EXPECT_EQ(lib().GETDBPARAMINFO(proj.guid.c_str(), 99, &p), -10);

    TDBParamRef ref{nullptr, 0};
    // The third argument is 9 although parameter 2 was declared with 0 in that place, and it is
    // found all the same.
    ASSERT_EQ(lib().GETDBPARAMBYPASSPEX(0, 1, 9, 6, &ref), 0);
    EXPECT_STREQ(ref.DBName, proj.guid.c_str());
    EXPECT_EQ(ref.ParamID, 2);
    // A miss must leave the caller's record alone; the 77 put in beforehand shows that nothing was
    // written.
    TDBParamRef untouched{nullptr, 77};
    EXPECT_EQ(lib().GETDBPARAMBYPASSPEX(0, 1, 0, 999, &untouched), -33);
    EXPECT_EQ(untouched.ParamID, 77);
}

// Follows a metering parameter from its passport address to stored samples. The order matters: the
// group must exist before R_ADDPARAM accepts a parameter for it, and the parameter must exist
// before its passport or its samples can be set.
TEST_F(Reader, MeteringParamsRoundTrip) {
    const char *alias = proj.guid.c_str();
    TR_PasspAddr addr{0, 221, 40, 123456};
    EXPECT_EQ(lib().R_GETPARAMID(alias, &addr), -1);
    EXPECT_EQ(lib().R_ADDPARAM(alias, 5, &addr), -10); // no such group yet
    const std::string group = platform::toCp1251("Энергия");
    ASSERT_EQ(lib().R_CREATEGROUP(alias, 5, group.c_str(), 0), 0);
    const int32_t id = lib().R_ADDPARAM(alias, 5, &addr);
    ASSERT_GT(id, 0);
    EXPECT_EQ(lib().R_GETPARAMID(alias, &addr), id);
    EXPECT_EQ(lib().R_ADDPARAM(alias, 5, &addr), id); // existing: the same id
    TR_PasspAddr other{0, 221, 40, 123457};
    // The next id follows directly, so the repeated R_ADDPARAM just before did not use one up.
    EXPECT_EQ(lib().R_ADDPARAM(alias, 5, &other), id + 1);

    TDBParamInfoRec info{};
    // info.Unit points into this string, so it has to live until R_SETPARAMINFO has returned.
    const std::string unit = platform::toCp1251("кВт*ч");
    info.ValueType = 1;
    info.Unit = unit.c_str();
    info.UpMeasuringBorder = 500;
    ASSERT_EQ(lib().R_SETPARAMINFO(alias, &addr, &info), 0);
    TR_PasspAddr missing{0, 221, 40, 1};
    EXPECT_EQ(lib().R_SETPARAMINFO(alias, &missing, &info), -10);
    // Reads the table with isql, so that the check sees what reached the database and not what the
    // library remembers.
    std::string rows = testing_support::runIsql(
        proj.dbFile(), "SELECT PARAMID, GROUPID, STATIONID, PASSPTYPE, PASSPGROUP, PASSPID, UPMEASURINGBORDER FROM "
                       "ParamsInfo ORDER BY PARAMID;");
    EXPECT_NE(rows.find("221"), std::string::npos) << rows;
    EXPECT_NE(rows.find("123456"), std::string::npos) << rows;
    EXPECT_NE(rows.find("123457"), std::string::npos) << rows;

    // Samples of the metering parameter at one moment, read back.
    TArchiveSample s{};
    // The moment is given twice, as FILETIME inside the sample and as a date-time in the call
    // below, and the two must agree.
    s.TimeStamp = kDay + 3600 * kSec;
    s.TagQuality = 192;
    s.ValueType = vtAnalog;
    s.Value.AsFloat = 42.5f;
    const int32_t ids[] = {id};
    ASSERT_EQ(lib().R_ADDSAMPLESUTC(alias, dt(kDay + 3600 * kSec), 1, ids, &s), 0);
    s.Value.AsFloat = 43.5f; // the same moment again replaces it
    ASSERT_EQ(lib().R_ADDSAMPLESUTC(alias, dt(kDay + 3600 * kSec), 1, ids, &s), 0);
    TParamDataRecord last{};
    // The time argument is a lower bound. From midnight on, the newest sample is the one at 01:00;
    // with 02:00 as the bound nothing is left and the answer is -15.
    ASSERT_EQ(lib().GETDBPARAMSLASTSAMPLEUTC(alias, 1, ids, dt(kDay), &last), 0);
    EXPECT_EQ(last.ParamID, id);
    EXPECT_FLOAT_EQ(last.Value.AsFloat, 43.5f);
    EXPECT_EQ(lib().GETDBPARAMSLASTSAMPLEUTC(alias, 1, ids, dt(kDay + 7200 * kSec), &last), -15);
}

TEST_F(Reader, AddAndDeleteSample) {
    const char *alias = proj.guid.c_str();
    TArchiveSample16 s{};
    TArchiveSample a{};
    a.TimeStamp = kDay + 35 * kSec;
    a.TagQuality = 192;
    a.ValueType = vtAnalog;
    a.Value.AsFloat = 3.5f;
    // The export takes the sample by value as a plain byte record. The 15 bytes come from the
    // typed sample, and what lies past them stays zero from the initialiser.
    std::memcpy(s.Bytes, &a, 15);
    ASSERT_EQ(lib().ADDSAMPLEUTC(alias, 1, dt(kDay + 35 * kSec), s), 0);
    const int32_t one[] = {1};
    Collected got;
    // The seven samples from 0 to 60 s and the new one make eight. Sorted by time, 35 s comes
    // after 0, 10, 20 and 30 s, hence index 4 in the next check.
    EXPECT_EQ(lib().GETDBPARAMSDATAUTC(alias, 1, one, dt(kDay), dt(kDay + 60 * kSec), collect, &got), 8);
    EXPECT_FLOAT_EQ(got.records[4].Value.AsFloat, 3.5f);
    // The sample to delete is named by its exact time. The added one at 35 s stays, which brings
    // the count back to 7.
    ASSERT_EQ(lib().DELETESAMPLEUTC(alias, 1, dt(kDay + 30 * kSec)), 0);
    Collected after;
    EXPECT_EQ(lib().GETDBPARAMSDATAUTC(alias, 1, one, dt(kDay), dt(kDay + 60 * kSec), collect, &after), 7);
    for (const auto &r : after.records)
        EXPECT_NE(r.TimeStamp, kDay + 30 * kSec);
}

// Like g_samples, these lists are filled by callbacks that ignore the user pointer, so they are
// cleared before use.
std::vector<TIntegralRecord> g_integrals;
uint8_t collectIntegral(void *, const TIntegralRecord *r) {
    g_integrals.push_back(*r);
    return 1;
}
std::vector<std::pair<int32_t, std::string>> g_deranges;
std::vector<TDerangeRecord> g_derangeRecords;
uint8_t collectDerange(void *, const TDerangeRecord *r) {
    // The text is converted into a string of its own while the callback runs. From the copied
    // records the tests read numbers only.
    g_deranges.emplace_back(r->Code, platform::fromCp1251(r->Text));
    g_derangeRecords.push_back(*r);
    return 1;
}

// Over 100 to 300 s parameter 2 has the values 10, 20 (unreliable) and 30. The unreliable one
// counts in Quantity but not in Sum, Average, Min or Max: the sum is 10 + 30 = 40 and the average
// 40 / 2 = 20.
TEST_F(Reader, IntegralStatistics) {
    auto integral = lib().m.function<decltype(&::GETDBPARAMSINTEGRALUTC)>("GETDBPARAMSINTEGRALUTC");
    const int32_t ids[] = {2};
    g_integrals.clear();
    // Reversed bounds are ordered by the library.
    ASSERT_EQ(integral(proj.guid.c_str(), 1, ids, dt(kDay + 300 * kSec), dt(kDay + 100 * kSec), collectIntegral,
                       nullptr),
              1);
    ASSERT_EQ(g_integrals.size(), 1u);
    const TIntegralRecord &r = g_integrals[0];
    EXPECT_EQ(r.ResultCode, 0);
    EXPECT_EQ(r.Quantity, 3);
    EXPECT_EQ(r.GoodQuantity, 2);
    EXPECT_NEAR(r.Sum.toDouble(), 40, 1e-9);
    EXPECT_NEAR(r.Average.toDouble(), 20, 1e-9);
    // A value holds until the next sample, so 10 lasts for 100 s and the second 100 s are the gap.
    // That gives 0.5 for the gap's share. AverageExtra spreads 10 * 100 over the full 200 s and
    // gives 5; AverageChasm divides by the 100 s outside the gap and gives 10.
    EXPECT_NEAR(r.Integral.toDouble(), 10 * 100 / 3600.0, 1e-9); // value x hours, the gap left out
    EXPECT_NEAR(r.PercentChasmTime.toDouble(), 0.5, 1e-9);
    EXPECT_NEAR(r.AverageExtra.toDouble(), 5, 1e-9);
    EXPECT_NEAR(r.AverageChasm.toDouble(), 10, 1e-9);
    EXPECT_NEAR(r.Authenticity.toDouble(), 2 / 3.0, 1e-9);
    EXPECT_FLOAT_EQ(r.Min.Value.AsFloat, 10);
    EXPECT_FLOAT_EQ(r.Max.Value.AsFloat, 30);
    EXPECT_FLOAT_EQ(r.Last.Value.AsFloat, 30);
    // An empty interval is not an error here: the result is 0 records.
    EXPECT_EQ(integral(proj.guid.c_str(), 1, ids, dt(kDay), dt(kDay), collectIntegral, nullptr), 0);
    EXPECT_EQ(integral(proj.guid.c_str(), 1, ids, dt(kDay), dt(kDay + kSec), nullptr, nullptr), -5);
}

// The first export measures how long a value stayed between two borders, the second reports the
// moments at which it crossed them.
TEST_F(Reader, TimeAndBorderStatistics) {
    auto timeStat = lib().m.function<decltype(&::GETDBPARAMTIMESTATUTC)>("GETDBPARAMTIMESTATUTC");
    auto derange = lib().m.function<decltype(&::GETDBPARAMDERANGESTATUTC)>("GETDBPARAMDERANGESTATUTC");
    TTimeStatRecord t{};
    // The interval is 300 s and the borders are 25 and 5. The value 10 holds from 100 to 200 s and
    // is inside; 30 holds from 300 to 400 s, reliable but too high. So 100 / 300 is in the
    // condition and 200 / 300 is reliable. The shares refer to the whole interval, gap included.
    ASSERT_EQ(timeStat(proj.guid.c_str(), 2, dt(kDay + 100 * kSec), dt(kDay + 400 * kSec), 25, 5, &t), 0);
    EXPECT_EQ(t.Quantity, 3);
    EXPECT_EQ(t.GoodQuantity, 2);
    EXPECT_EQ(t.GoodInCondQuantity, 1);
    EXPECT_NEAR(t.PercentTimeInCond.toDouble(), 1 / 3.0, 1e-9);
    EXPECT_NEAR(t.PercentTimeInGood.toDouble(), 2 / 3.0, 1e-9);
    EXPECT_EQ(timeStat(proj.guid.c_str(), 2, dt(kDay), dt(kDay), 25, 5, &t), -14);  // zero-length interval
    EXPECT_EQ(timeStat(proj.guid.c_str(), 2, dt(kDay), dt(kDay + kSec), 5, 25, &t), -14); // upper below lower
    EXPECT_EQ(timeStat(proj.guid.c_str(), 99, dt(kDay), dt(kDay + kSec), 25, 5, &t), -10);

    g_deranges.clear();
    // Upper border 3 and lower border -3, each with a dead band of 1. The series starts below the
    // lower border, which is no event in itself; it returns to normal at -3 + 1 = -2 and leaves
    // again above 3, so two events are reported.
    ASSERT_EQ(derange(proj.guid.c_str(), 1, dt(kDay - 60 * kSec), dt(kDay + 60 * kSec), 3, 1, -3, 1, collectDerange,
                      nullptr),
              2);
    ASSERT_EQ(g_deranges.size(), 2u);
    EXPECT_EQ(g_deranges[0], std::make_pair(9, std::string("ниже нормы -> норма")));
    EXPECT_FLOAT_EQ(g_derangeRecords[0].Sample.Value.AsFloat, -2); // the dead band held it below until -2
    // The average belongs to the state that begins with the event. The normal state covers the
    // values -2 to 3, and (-2 - 1 + 0 + 1 + 2 + 3) / 6 = 0.5.
    EXPECT_FLOAT_EQ(g_derangeRecords[0].Average, 0.5f);
    EXPECT_EQ(g_deranges[1].first, 5);
    EXPECT_FLOAT_EQ(g_derangeRecords[1].Max, 6);
    EXPECT_EQ(derange(proj.guid.c_str(), 1, 0, 1, -3, 0, 3, 0, collectDerange, nullptr), -5);
}

// Four threads make 20 reads apiece through the same library state. Each call has its own
// Collected, and the threads share just the atomic counter, which is checked after the joins: 4 *
// 20 = 80.
TEST_F(Reader, ThreadsReadAtOnce) {
    const int32_t one[] = {1};
    std::vector<std::thread> threads;
    std::atomic<int> ok{0};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 20; ++k) {
                Collected got;
                if (lib().GETDBPARAMSDATAUTC(proj.guid.c_str(), 1, one, dt(kDay - 60 * kSec), dt(kDay + 60 * kSec),
                                             collect, &got) == 13)
                    ++ok;
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(ok.load(), 80);
}

TEST_F(Reader, LimitedDataThinsAndLeavesEndsOpen) {
    const int32_t one[] = {1};
    Collected all;
    // A single zero bound leaves that end open, unlike two zeros in the plain export. Up to and
    // including midnight there are 6 + 1 = 7 samples, and a limit of 0 turns thinning off.
    EXPECT_EQ(lib().GETDBPARAMSLIMITEDDATAUTC(proj.guid.c_str(), 1, one, 0, dt(kDay), 0, collect, &all), 7);
    Collected thin;
    int32_t n = lib().GETDBPARAMSLIMITEDDATAUTC(proj.guid.c_str(), 1, one, dt(kDay - 60 * kSec), 0, 4, collect, &thin);
    // The limit is an upper bound, so the exact count is left open. What must survive the thinning
    // are the two ends, which the checks below compare by value.
    EXPECT_GE(n, 2);
    EXPECT_LE(n, 4);
    EXPECT_FLOAT_EQ(thin.records.front().Value.AsFloat, -6);
    EXPECT_FLOAT_EQ(thin.records.back().Value.AsFloat, 6);
}

} // namespace

namespace {

// Answers the next modal dialog: picks the row, takes a screenshot and accepts or cancels.
void answerDialog(const char *shot, bool accept, std::function<void(QDialog *)> pick) {
    // Must be queued before the export that opens the dialog, because that call blocks until the
    // dialog closes. The timer then fires inside the dialog's own event loop. Captures are by
    // copy, since answerDialog has returned by that time.
    QTimer::singleShot(100, [=] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        // Runs before the screenshot, so the picture shows the selection. A failed ASSERT inside
        // pick leaves just that function, and the dialog is still closed below.
        pick(dlg);
        testing_support::grabToPng(dlg, shot);
        if (accept)
            dlg->accept();
        else
            dlg->reject();
    });
}

TEST_F(Reader, SelectDatabaseDialog) {
    auto selectDb = lib().m.function<decltype(&::SELECTDB)>("SELECTDB");
    answerDialog("tpr_access_selectdb", true, [](QDialog *d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Выберите базу данных");
        auto *list = d->findChild<QListWidget *>("lstDB");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text().toStdString(), "Архив  (Станция 1)");
    });
    // Nothing is picked by hand: accepting the dialog as it opens returns the one listed database.
    EXPECT_STREQ(selectDb(nullptr, 0, 0), proj.guid.c_str());
    answerDialog("tpr_access_selectdb_cancel", false, [](QDialog *) {});
    // Cancelling gives an empty string, not the alias that was passed in as the current one.
    EXPECT_STREQ(selectDb(proj.guid.c_str(), 0, 0), "");
}

TEST_F(Reader, SelectParamsDialog) {
    auto selectEx = lib().m.function<decltype(&::SELECTDBPARAMSEX)>("SELECTDBPARAMSEX");
    TDBParamInfoRec **chosen = nullptr;
    answerDialog("tpr_access_selectparams", true, [](QDialog *d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Выбор параметра из БД");
        auto *tree = d->findChild<QTreeWidget *>("tvParams");
        ASSERT_NE(tree, nullptr);
        int params = 0;
        // Tree items without data in Qt::UserRole are not parameters and are passed over. The next
        // role holds the parameter id; checking those other than 1 selects 2 and 3.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).isValid()) {
                ++params;
                if ((*it)->data(0, Qt::UserRole + 1).toInt() != 1)
                    (*it)->setCheckState(0, Qt::Checked);
            }
        EXPECT_EQ(params, 3);
    });
    TDBParamRef initial{proj.guid.c_str(), 2};
    // The result is the number of chosen parameters, and the array ends with a null pointer after
    // them, as checked below.
    ASSERT_EQ(selectEx(proj.guid.c_str(), 1, 0, &initial, &chosen, 0, 0), 2);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen[0]->ParamID, 2);
    EXPECT_EQ(chosen[1]->ParamID, 3);
    EXPECT_STREQ(chosen[0]->Alias, proj.guid.c_str());
    EXPECT_EQ(chosen[2], nullptr);
    answerDialog("tpr_access_selectparams_cancel", false, [](QDialog *) {});
    EXPECT_EQ(selectEx(proj.guid.c_str(), 0, 1, nullptr, &chosen, 0, 0), -8);
    // No answer is queued for this call, so it has to return on the null output pointer without
    // opening a dialog.
    EXPECT_EQ(selectEx(proj.guid.c_str(), 0, 1, nullptr, nullptr, 0, 0), -5);
}

} // namespace

namespace {

// The results start at 1, a value the test does not expect from either call, so a callback that
// was not run cannot pass as success.
struct Nested {
    int32_t infoResult = 1;
    int32_t initResult = 1;
    std::string project;
};
// Calls back into the library while the outer read is still running. A description may be read
// there, but INITIALIZE has to be refused, as it would replace the state the outer call is using.
// Returning 0 ends the outer read with -15.
uint8_t nestedCallback(void *user, const TParamDataRecord *r) {
    auto *n = static_cast<Nested *>(user);
    TDBParamInfoRec info;
    n->infoResult = lib().GETDBPARAMINFO("{6F9619FF-8B86-D011-B42D-00C04FC964FF}", r->ParamID, &info);
    n->initResult = lib().INITIALIZE(n->project.c_str(), nullptr);
    return 0;
}

TEST_F(Reader, CallsFromInsideACallback) {
    const int32_t one[] = {1};
    Nested n;
    n.project = proj.project.projectFile();
    EXPECT_EQ(lib().GETDBPARAMSDATAUTC(proj.guid.c_str(), 1, one, 0, 0, nestedCallback, &n), -15);
    EXPECT_EQ(n.infoResult, 0);
    EXPECT_EQ(n.initResult, -2); // no re-initialisation under a running call
}

} // namespace

namespace {

TEST_F(Reader, BindingsOfTheCallersAcceptTheLibrary) {
    // Each binding below has to initialise the library itself, so the state left by SetUp is
    // removed first.
    lib().DEINITIALIZE();
    for (TPRACCESSVariant v : {TPRACCESSVariant::Journals, TPRACCESSVariant::MeterPolling,
                               TPRACCESSVariant::ReportBuilder}) {
        // A binding lives for one pass of the loop and is destroyed before the next variant is
        // tried.
        TPRACCESS b(v, proj.project.projectFile(), mmSilent, nullptr, binDir() + "/");
        EXPECT_TRUE(b.Connected) << b.LastError;
        EXPECT_TRUE(b.Initialised) << b.LastError;
        ASSERT_TRUE(b.GETDBPARAMSONESAMPLEUTC);
        TDBInfoRec info;
        EXPECT_EQ(b.GETDBINFO(proj.guid.c_str(), &info), 0);
    }
    // Puts back the state that SetUp had made, so the test ends as the fixture expects.
    ASSERT_EQ(lib().INITIALIZE(proj.project.projectFile().c_str(), nullptr), 0);
}

TEST_F(Reader, LocalTimeExportsConvertBothWays) {
    auto toUtc = lib().m.function<decltype(&::LOCALTIMETOUTC)>("LOCALTIMETOUTC");
    auto toLocal = lib().m.function<decltype(&::UTCTOLOCALTIME)>("UTCTOLOCALTIME");
    const double t = dt(kDay + 3600 * kSec);
    EXPECT_NEAR(toUtc(toLocal(t)), t, 1e-9);
    // The local-time data export takes local bounds and gives local record times.
    const int32_t one[] = {1};
    Collected got;
    // The bounds go through the library's own conversion, so the expected count does not depend on
    // the time zone of the machine.
    EXPECT_EQ(lib().GETDBPARAMSDATA(proj.guid.c_str(), 1, one, toLocal(dt(kDay)), toLocal(dt(kDay + 60 * kSec)),
                                    collect, &got),
              7);
    ASSERT_FALSE(got.records.empty());
    EXPECT_NEAR(got.records.front().RecordTime, toLocal(dt(kDay)), 1e-8);
}

// With reserving on, the reader reads the main copy, and the reserve one when the main one
// cannot be reached.
TEST(ReaderCopies, ReserveCopyIsReadWhenTheMainOneCannotBeReached) {
    ArchiveTestProject proj({{1, 0, 1, 0, 5}}, {}, {}, true, {0, true});
    // The copies get different values for the same moment, so the value that is read tells which
    // copy answered.
    for (const auto &[file, value] : {std::pair{proj.dbFile(), 1.0f}, std::pair{proj.reserveFile(), 2.0f}}) {
        ArchiveConnection c(file, "SYSDBA", "");
        c.open();
        c.writeChunks({Chunk{1, {sample(kDay, value)}}}, true);
    }
    ASSERT_EQ(lib().INITIALIZE(proj.project.projectFile().c_str(), nullptr), 0);
    // Each read on a thread of its own: a thread keeps its connection while it works.
    auto readOnce = [&] {
        // -1 stands for a failed read and differs from the values in both copies.
        float v = -1;
        std::thread t([&] {
            const int32_t one[] = {1};
            Collected got;
            if (lib().GETDBPARAMSDATAUTC(proj.guid.c_str(), 1, one, dt(kDay), dt(kDay + kSec), collect, &got) == 1)
                v = got.records[0].Value.AsFloat;
        });
        t.join();
        return v;
    };
    EXPECT_FLOAT_EQ(readOnce(), 1.0f);
    const QString main = QString::fromStdString(proj.dbFile());
    ASSERT_TRUE(QFile::rename(main, main + ".away"));
    EXPECT_FLOAT_EQ(readOnce(), 2.0f);
    // With the file back in place a new thread reads the main copy again: the earlier switch to
    // the reserve one is not remembered.
    ASSERT_TRUE(QFile::rename(main + ".away", main));
    EXPECT_FLOAT_EQ(readOnce(), 1.0f);
    lib().DEINITIALIZE();
}

// A database of an old layout (versions 3 to 9: one DATA table) is not read as if it were empty:
// its sample exports answer -12, "old database version".
TEST(ReaderCopies, OldLayoutsAnswerOldVersion) {
    // The last number is the layout version, which GETDBINFO reports back at the end of this test.
    ArchiveTestProject proj({{1, 0, 1, 0, 5}}, {}, {}, true, {0, false, 7});
    ASSERT_EQ(lib().INITIALIZE(proj.project.projectFile().c_str(), nullptr), 0);
    const char *alias = proj.guid.c_str();
    const int32_t one[] = {1};
    Collected got;
    EXPECT_EQ(lib().GETDBPARAMSDATAUTC(alias, 1, one, dt(kDay), dt(kDay + kSec), collect, &got), -12);
    EXPECT_EQ(lib().GETDBPARAMSLIMITEDDATAUTC(alias, 1, one, dt(kDay), dt(kDay + kSec), 10, collect, &got), -12);
    EXPECT_EQ(lib().GETDBPARAMSONESAMPLEEXUTC(alias, 1, one, dt(kDay), 3, 0, 0, collectSample, nullptr), -12);
    EXPECT_EQ(lib().GETDBPARAMSINTEGRALUTC(alias, 1, one, dt(kDay), dt(kDay + kSec),
                                           [](void *, const TIntegralRecord *) -> uint8_t { return 1; }, nullptr),
              -12);
    TParamDataRecord last{};
    EXPECT_EQ(lib().GETDBPARAMSLASTSAMPLEUTC(alias, 1, one, dt(kDay), &last), -12);
    TArchiveSample16 s{};
    // Writing is refused with the same code as reading, so no sample is put into the old layout.
    EXPECT_EQ(lib().ADDSAMPLEUTC(alias, 1, dt(kDay), s), -12);
    EXPECT_TRUE(got.records.empty());
    // Its description still reads.
    TDBInfoRec info{};
    EXPECT_EQ(lib().GETDBINFO(alias, &info), 0);
    EXPECT_EQ(info.Version, 7);
    lib().DEINITIALIZE();
}

} // namespace

namespace {

// An archive database on a Firebird server: the reading exports log in as the reader user of the
// installation file, so they work while the database's own login is refused; only the exports
// that write use that login. The server is killed and started again under the library.
TEST(ReaderOnServer, ReadsWithTheReaderLoginAndAttachesAgainAfterARestart) {
    if (!testing_support::FirebirdServer::installed())
        GTEST_SKIP() << "firebird3.0-server is not installed";
    testing_support::FirebirdServer server;
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    const std::string file = server.dataFolder() + "jdb.fdb";
    const std::string remote = server.database(file);
    ArchiveTestProject proj({{1, 0, 1, 0, 5}}, {}, {}, false);
    createArchiveFile(remote, "SYSDBA", server.password(), proj.guid, "Архив", 10, 10);
    {
        // The reader user has to exist on the server before the library tries to log in. The block
        // closes both administrator connections before the library is initialised.
        fb::Attachment admin;
        admin.attach(remote, "SYSDBA", server.password());
        admin.execImmediate(evs::createReaderUserSql(install::readerUser(), install::readerPassword()));
        ArchiveConnection c(remote, "SYSDBA", server.password());
        c.open();
        c.writeChunks({Chunk{1, {sample(kDay, 1), sample(kDay + 10 * kSec, 2), sample(kDay + 20 * kSec, 3)}}}, true);
    }
    // The project names the server and a database login that the server refuses.
    auto onServer = [&](std::string xml) {
        const std::string local = "<ServerIsStation>True</ServerIsStation><ServerStationId>0</ServerStationId>"
                                  "<FileName>Base/jdb.fdb</FileName><UserName>SYSDBA</UserName>";
        const std::string there = "<ServerIsStation>False</ServerIsStation><ServerName>127.0.0.1/" +
                                  std::to_string(server.port()) + "</ServerName><FileName>" + file +
                                  "</FileName><UserName>SYSDBA</UserName><Password>" +
                                  ScrambleCfgPassword("not-the-password") + "</Password>";
        size_t at = xml.find(local);
        EXPECT_NE(at, std::string::npos);
        return xml.replace(at, local.size(), there);
    };
    proj.project.writeText("JLogger/DBList.xml",
                           onServer("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<DBList><DB><GUID>" + proj.guid +
                                    "</GUID><Name>Архив</Name><Type>0</Type><IBMainCfg><ServerIsStation>True"
                                    "</ServerIsStation><ServerStationId>0</ServerStationId><FileName>Base/jdb.fdb"
                                    "</FileName><UserName>SYSDBA</UserName></IBMainCfg></DB></DBList>"));
    // The settings file is named after the GUID without its braces, which is what substr(1, 36)
    // cuts out.
    proj.project.writeText("JLogger/" + proj.guid.substr(1, 36) + ".xml",
                           onServer(testSettingsXml(proj.guid, "Base/jdb.fdb", {{1, 0, 1, 0, 5}}, {})), true);

    ASSERT_EQ(lib().INITIALIZE(proj.project.projectFile().c_str(), nullptr), 0);
    const int32_t one[] = {1};
    const char *alias = proj.guid.c_str();
    auto read = [&] {
        Collected got;
        return lib().GETDBPARAMSDATAUTC(alias, 1, one, dt(kDay), dt(kDay + 60 * kSec), collect, &got);
    };
    // The project's own password is wrong, so three samples can arrive only through the reader
    // login.
    EXPECT_EQ(read(), 3);
    // The writing exports need the database's own login, which is wrong here.
    EXPECT_LT(lib().R_CREATEGROUP(alias, 5, "Группа", 0), 0);

    server.kill();
    // A lost server must show as an error code, not as 0, which would look like an empty range.
    EXPECT_LT(read(), 0);
    ASSERT_TRUE(server.start(&error)) << error;
    QElapsedTimer t;
    t.start();
    int32_t n = read();
    // The first reads after the restart may still fail, so they are repeated every 100 ms for up
    // to 20 s. INITIALIZE is not called again: the library has to find its way back by itself.
    while (n < 0 && t.elapsed() < 20000) {
        QThread::msleep(100);
        n = read();
    }
    EXPECT_EQ(n, 3);
    lib().DEINITIALIZE();
}

} // namespace
