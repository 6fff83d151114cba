// The archive logger loaded as the server loads it, writing into archive databases made per test.
#include "ArchiveStore.h"
#include "ArchiveTestProject.h"
#include "BufferFile.h"
#include "EmbeddedDb.h"
#include "tpr.h"

#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"
#include "Platform/ModuleLoader.h"
#include "Platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace archivedb;
using testing_support::binDir;

namespace {

std::mutex g_logMutex;
std::vector<std::string> g_log;
// The logger hands over its text in code page 1251; it is converted before it is kept. The mutex
// is needed because the logger works on a thread of its own and may report while the test's thread
// is running.
void srvLog(const char *text, const void *) {
    std::lock_guard lock(g_logMutex);
    g_log.push_back(platform::fromCp1251(text));
}

// The entry points of the logger, looked up by their exported names in the loaded module. Each
// pointer takes its type from the declaration in tpr.h, so a changed signature there shows up at
// compile time in the calls below and not as a wrong call at run time.
struct Tpr {
    platform::Module m;
    decltype(&::INITIALIZE) init = nullptr;
    decltype(&::DEINITIALIZE) deinit = nullptr;
    decltype(&::STARTPROCESS) start = nullptr;
    decltype(&::STOPPROCESS) stop = nullptr;
    decltype(&::ONPARAMCHANGED) changed = nullptr;
    decltype(&::TPRWAITIDLE) waitIdle = nullptr;
    decltype(&::TPRCOUNTERS) counters = nullptr;
    Tpr() {
        EXPECT_TRUE(m.load(binDir() + "/tpr.so")) << m.error();
        init = m.function<decltype(init)>("INITIALIZE");
        deinit = m.function<decltype(deinit)>("DEINITIALIZE");
        start = m.function<decltype(start)>("STARTPROCESS");
        stop = m.function<decltype(stop)>("STOPPROCESS");
        changed = m.function<decltype(changed)>("ONPARAMCHANGED");
        waitIdle = m.function<decltype(waitIdle)>("TPRWAITIDLE");
        counters = m.function<decltype(counters)>("TPRCOUNTERS");
    }
    // The module returns its three counters together through pointers, and this picks the first.
    // Tests compare it with exact numbers, so they rely on counting from zero in each LoggerRun
    // and on a preceding waitIdle, since changes are stored on another thread.
    uint64_t stored() {
        uint64_t s, b, d;
        counters(&s, &b, &d);
        return s;
    }
    uint64_t buffered() {
        uint64_t s, b, d;
        counters(&s, &b, &d);
        return b;
    }
};

// One module serves all tests of the process. As a function-local static it is loaded at the first
// use, inside a running test, so a failed EXPECT of the constructor is reported there.
Tpr &tpr() {
    static Tpr t;
    return t;
}

// One start and stop of the logger tied to a scope. Tests close the scope before they read the
// database, because the stop is what writes the break points and stores the pending samples. The
// record keeps a bare pointer into project, so that string has to live in the same object.
struct LoggerRun {
    std::string project;
    TInitRecord rec{};
    explicit LoggerRun(const std::string &projectFile, const TEventsTable *events = nullptr) : project(projectFile) {
        // Set before INITIALIZE, so the logger finds both values however early it reads them.
        // Without short intervals the waits in the tests would have to grow: the defaults in
        // WriterOptions are 1000 ms for a flush and 2000 ms between connection attempts.
        setenv("VERAN_TPR_FLUSH_MSEC", "50", 1);
        setenv("VERAN_TPR_RECONNECT_MSEC", "50", 1);
        rec.Size = sizeof rec;
        rec.Version = kInitRecordVersion;
        rec.ProjectFile = project.c_str();
        rec.SrvAddToLog = srvLog;
        rec.Events = events;
        rec.StationID = 0;
        EXPECT_EQ(tpr().init(nullptr, &rec), 0);
        EXPECT_EQ(tpr().start(nullptr), 0);
    }
    ~LoggerRun() {
        // The stop comes first, since it still has samples to store and a thread to end; only then
        // is the logger torn down. The record and the project path are still alive here, as
        // members are destroyed after this body.
        tpr().stop(nullptr);
        tpr().deinit(nullptr);
    }
};

// A change of passport `number` on the local station, type 1, group 0, stamped with the present
// moment. A non-zero status reaches the archive as the sample's PasspQuality: 43 posted here is
// read back as 43.
TPasspState state(uint16_t number, float value, uint8_t status = 0) {
    TPasspState s{};
    s.Head = TPasspHead{0, 1, 0, number};
    s.Time = platform::fileTimeNowUtc();
    s.Quality = 192;
    s.State = status;
    setAnalogValue(s, value);
    return s;
}

// Reads through a connection of its own, so it sees what the logger has committed and nothing
// still waiting in its memory. It can be called while the logger runs, provided waitIdle has
// returned first.
std::vector<Entry> stored(const std::string &file, int32_t id) {
    ArchiveConnection c(file, "SYSDBA", "");
    c.open();
    return c.readRange(id, 0, INT64_MAX / 2);
}

// Polls every 10 ms, so the default 10000 ms means 1000 rounds. The time f itself takes is not
// counted, and a slow condition stretches the limit. The check after the loop catches a condition
// that came true during the last sleep.
bool waitFor(const std::function<bool()> &f, int ms = 10000) {
    for (int i = 0; i < ms / 10; ++i) {
        if (f())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return f();
}

// With a sensitivity of 0 the smallest change of the value is written, while a repeated equal
// value is not.
const char *kOnChanges = "<Cfg><WrOnPeriod>False</WrOnPeriod><WrOnChanges>True</WrOnChanges><WrOnChangesCfg>"
                         "<Sensitivity>0</Sensitivity></WrOnChangesCfg></Cfg>";

TEST(Logger, WritesChangesAsCompressedChunks) {
    // In each row the first number is the parameter's id in the archive and the last is the
    // passport's number: parameter 1 follows passport 10, parameter 2 follows passport 11.
    ArchiveTestProject proj({{1, 0, 1, 0, 10}, {2, 0, 1, 0, 11}}, kOnChanges);
    {
        LoggerRun run(proj.project.projectFile());
        for (int i = 0; i < 5; ++i) {
            TPasspState v = state(10, float(i));
            tpr().changed(&v);
            // The same value five times, each with a fresh time stamp. One stored sample for
            // passport 11 shows that a newer time stamp alone is not a change.
            TPasspState same = state(11, 7.0f);
            tpr().changed(&same);
        }
        TPasspState other = state(99, 1.0f); // not archived
        tpr().changed(&other);
        // Posting only queues the change, so the counters and the database mean nothing until this
        // returns 0.
        ASSERT_EQ(tpr().waitIdle(5000), 0);
        EXPECT_EQ(tpr().stored(), 6u); // five changes of 10, one value of 11
    }
    std::vector<Entry> one = stored(proj.dbFile(), 1);
    ASSERT_EQ(one.size(), 6u); // and the break point written at the stop
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(one[i].sample.Value.AsFloat, float(i));
    // Quality 255 marks a break point. Parameter 2 gets one too, hence two entries for its single
    // value.
    EXPECT_EQ(one[5].sample.PasspQuality, 255);
    EXPECT_EQ(stored(proj.dbFile(), 2).size(), 2u);

    // The first chunk's blob, inflated by Python's zlib, equals the raw entries.
    ArchiveConnection c(proj.dbFile(), "SYSDBA", "");
    c.open();
    // The last table is the newest day, the one just written. Dereferencing needs at least one
    // table, which the samples checked above guarantee.
    const Day day = *c.dayTables(true).rbegin();
    fb::Transaction tr(c.db(), fb::Access::ReadOnly);
    fb::Statement st(tr, "SELECT FIRST 1 PACKED, SAMPLES, QUAN FROM " + dayTableName(day) +
                         " WHERE PARAMID = 1 ORDER BY CLIENT_TIME");
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.getInt(0), 1);
    const std::string blob = st.getBlob(1);
    const int64_t quan = st.getInt(2);
    // The chunk is decoded by the project's own code and encoded again without packing, then
    // compared with what an independent zlib makes of the stored blob. An error made alike in
    // packing and unpacking would pass a plain round trip but not this.
    std::vector<Entry> entries;
    ASSERT_TRUE(decodeChunk(blob, true, dayStartFileTime(day), entries));
    const std::string raw = encodeChunk(entries, dayStartFileTime(day), false);
    testing_support::TempFolder dir;
    platform::replaceFile(dir.file("blob.bin"), blob);
    platform::replaceFile(dir.file("raw.bin"), raw);
    QProcess py;
    // A raw entry takes 19 bytes, so the script derives the number of entries from the length and
    // it must equal QUAN. A chunk of 5 entries inflates to 95 bytes and prints "5 True".
    py.start("python3", {"-c", "import sys,zlib; a=zlib.decompress(open(sys.argv[1],'rb').read()); "
                               "b=open(sys.argv[2],'rb').read(); print(len(a)//19, a==b)",
                         QString::fromStdString(dir.file("blob.bin")), QString::fromStdString(dir.file("raw.bin"))});
    ASSERT_TRUE(py.waitForFinished(20000));
    EXPECT_EQ(py.readAllStandardOutput().trimmed().toStdString(), std::to_string(quan) + " True");
}

TEST(Logger, PeriodicWritesOnlyChangesBeyondSensitivity) {
    ArchiveTestProject proj({{1, 0, 1, 0, 10}, {2, 0, 1, 0, 11}},
                            "<Cfg><WrOnPeriod>True</WrOnPeriod><WrOnPeriodCfg><PeriodMsec>50</PeriodMsec>"
                            "<WrOnlyChanges>True</WrOnlyChanges><Sensitivity>10</Sensitivity></WrOnPeriodCfg></Cfg>",
                            "<NoBreakpoints>True</NoBreakpoints>");
    {
        LoggerRun run(proj.project.projectFile());
        // The sleep spans about four periods of 50 ms, so the writer gets to judge this value
        // before the next one replaces it as the current one. Posting the values back to back
        // would let 105 or 120 go by unseen.
        auto feedAndWait = [&](float v) {
            TPasspState s = state(10, v);
            tpr().changed(&s);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ASSERT_EQ(tpr().waitIdle(5000), 0);
        };
        feedAndWait(100); // first value: written
        feedAndWait(105); // 5 %: not written
        feedAndWait(120); // 14 %: written
        // The unchanged 120 lives through several more periods and adds nothing, which is why
        // three entries are expected and not four.
        feedAndWait(120);
        TPasspState bad = state(10, 120, 43);
        tpr().changed(&bad); // a change of the status is a change
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_EQ(tpr().waitIdle(5000), 0);
    }
    std::vector<Entry> e = stored(proj.dbFile(), 1);
    ASSERT_EQ(e.size(), 3u); // no break point: NoBreakpoints
    EXPECT_FLOAT_EQ(e[0].sample.Value.AsFloat, 100);
    EXPECT_FLOAT_EQ(e[1].sample.Value.AsFloat, 120);
    EXPECT_EQ(e[2].sample.PasspQuality, 43);
}

TEST(Logger, PeriodicWithoutOnlyChangesWritesEveryPeriod) {
    ArchiveTestProject proj({{1, 0, 1, 0, 10}},
                            "<Cfg><WrOnPeriod>True</WrOnPeriod><WrOnPeriodCfg><PeriodMsec>100</PeriodMsec>"
                            "<WrOnlyChanges>False</WrOnlyChanges></WrOnPeriodCfg></Cfg>",
                            "<NoBreakpoints>True</NoBreakpoints>");
    {
        LoggerRun run(proj.project.projectFile());
        TPasspState s = state(10, 1);
        tpr().changed(&s);
        std::this_thread::sleep_for(std::chrono::milliseconds(650));
        ASSERT_EQ(tpr().waitIdle(5000), 0);
    }
    std::vector<Entry> e = stored(proj.dbFile(), 1);
    // 650 ms hold six or seven periods of 100 ms. The bounds of 3 and 8 leave room for a loaded
    // machine, yet a single write, or one at every tick of the writer, falls outside them.
    EXPECT_GE(e.size(), 3u);
    EXPECT_LE(e.size(), 8u);
    for (size_t i = 1; i < e.size(); ++i) {
        // Two times are kept apart: TimeStamp comes from the passport and stays the same while no
        // new change arrives, recordTime is the moment of the periodic write and must grow from
        // entry to entry.
        EXPECT_EQ(e[i].sample.TimeStamp, e[0].sample.TimeStamp); // the passport's own time stamp
        EXPECT_GT(e[i].recordTime, e[i - 1].recordTime);
    }
}

TEST(Logger, LostDatabaseIsBufferedAndReplayedOnce) {
    ArchiveTestProject proj({{1, 0, 1, 0, 10}}, kOnChanges);
    // The guid is held in braces; skipping the first character and taking 36 leaves the bare text
    // that names the buffer file.
    const std::string jdb = proj.project.path("JLogger/" + proj.guid.substr(1, 36) + ".jdb");
    const QString file = QString::fromStdString(proj.dbFile());
    std::string savedBuffer;
    {
        LoggerRun run(proj.project.projectFile());
        for (int i = 0; i < 5; ++i) {
            TPasspState s = state(10, float(i));
            tpr().changed(&s);
        }
        ASSERT_EQ(tpr().waitIdle(5000), 0);
        ASSERT_EQ(tpr().stored(), 5u);

        // On Linux a rename leaves open handles valid, so the five buffered samples below also
        // show that the writer does not go on storing into the moved file.
        ASSERT_TRUE(QFile::rename(file, file + ".away"));
        for (int i = 5; i < 10; ++i) {
            TPasspState s = state(10, float(i));
            tpr().changed(&s);
        }
        ASSERT_EQ(tpr().waitIdle(5000), 0);
        EXPECT_EQ(tpr().buffered(), 5u);
        ASSERT_TRUE(QFile::exists(QString::fromStdString(jdb)));
        // The copy has to be taken while the database is away, because the file is removed once
        // its records are replayed. It serves below to repeat the same replay.
        savedBuffer = *platform::readFile(jdb);

        ASSERT_TRUE(QFile::rename(file + ".away", file));
        // Both conditions are needed: the missing file shows that the buffer was used up, and the
        // counter going from 5 to 10 shows that its samples reached the database and were not just
        // discarded.
        ASSERT_TRUE(waitFor([&] { return !QFile::exists(QString::fromStdString(jdb)) && tpr().stored() == 10; }));
    }
    std::vector<Entry> e = stored(proj.dbFile(), 1);
    ASSERT_EQ(e.size(), 11u); // ten values and the break point
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(e[i].sample.Value.AsFloat, float(i));

    // A crash after the replay but before the file was removed: the same records again, with a
    // damaged tail, are replayed once more and change nothing.
    platform::replaceFile(jdb, savedBuffer + std::string("JDB1\x40\0\0\0garbage", 15));
    {
        LoggerRun run(proj.project.projectFile());
        ASSERT_TRUE(waitFor([&] { return !QFile::exists(QString::fromStdString(jdb)); }));
    }
    std::vector<Entry> again = stored(proj.dbFile(), 1);
    // The repeated records carry the record times already stored and so add no entries. This run
    // posts no change, so it has no value to write a break point for, and the count stays at 11.
    EXPECT_EQ(again.size(), 11u);
    // The statistics kept by the database must agree with the entries themselves, so a replay may
    // not count a sample twice. The spaces around the number keep 111 or 211 from matching.
    std::string rows = testing_support::runIsql(proj.dbFile(), "SELECT QUAN_RECORDS FROM GET_DAYS_STATS WHERE WORK_DAY IS NULL;");
    EXPECT_NE(rows.find(" 11 "), std::string::npos) << rows;
}

TEST(Logger, AutoCreateMakesTheDatabaseThroughJLoggerDB) {
    ArchiveTestProject proj({{1, 0, 1, 0, 10}}, kOnChanges, "<AutoCreate>True</AutoCreate>", false);
    {
        LoggerRun run(proj.project.projectFile());
        TPasspState s = state(10, 5);
        tpr().changed(&s);
        // The longer limit leaves time for creating the database, which has to be finished before
        // the sample can be stored rather than buffered.
        ASSERT_EQ(tpr().waitIdle(10000), 0);
        EXPECT_EQ(tpr().stored(), 1u);
    }
    std::string rows = testing_support::runIsql(proj.dbFile(), "SELECT DB_TYPE, DB_VERSION, DB_GUID FROM DB_CONFIG, GUID;");
    // isql right-aligns integers in columns of fixed width, so the run of spaces between the two
    // numbers is part of the expected text.
    EXPECT_NE(rows.find("10           10 " + proj.guid), std::string::npos) << rows;
    EXPECT_NE(rows.find(proj.guid), std::string::npos) << rows;
    EXPECT_EQ(stored(proj.dbFile(), 1).size(), 2u);
}

TEST(Logger, OldDayTablesAreDroppedAfterTheStorageTime) {
    ArchiveTestProject proj({{1, 0, 1, 0, 10}}, kOnChanges, "<StorageDays>30</StorageDays>");
    const int64_t now = platform::fileTimeNowUtc();
    // File times count 100 ns steps, 864000000000 to a day. With 30 days of storage, a table 40
    // days old is past its time and one 20 days old is not.
    const Day old = dayOfFileTime(now - 40LL * 864000000000LL), kept = dayOfFileTime(now - 20LL * 864000000000LL);
    {
        ArchiveConnection c(proj.dbFile(), "SYSDBA", "");
        c.open();
        Entry e;
        e.recordTime = dayStartFileTime(old) + 1000;
        Entry k = e;
        k.recordTime = dayStartFileTime(kept) + 1000;
        c.writeChunks({Chunk{1, {e}}, Chunk{1, {k}}}, true);
    }
    { LoggerRun run(proj.project.projectFile()); }
    // The run above posted nothing, so starting and stopping the logger is enough for the clean-up
    // to take place. STARTING takes the underscore literally, where LIKE would treat it as a
    // wildcard, and TRIM removes the padding of the system column.
    std::string tables = testing_support::runIsql(
        proj.dbFile(), "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING 'DATA_';");
    EXPECT_EQ(tables.find(dayTableName(old)), std::string::npos) << tables;
    EXPECT_NE(tables.find(dayTableName(kept)), std::string::npos) << tables;
}

TEST(Logger, ControllingPassportGatesWriting) {
    ArchiveTestProject proj({{1, 0, 1, 0, 10}},
                            "<Cfg><WrOnPeriod>False</WrOnPeriod><WrOnChanges>True</WrOnChanges><WrOnDiscr>True"
                            "</WrOnDiscr><WrOnDiscrCfg><Passp><StId>0</StId><Type>1</Type><GrId>0</GrId><PsId>50"
                            "</PsId></Passp><WrUnderOne>True</WrUnderOne></WrOnDiscrCfg></Cfg>",
                            "<NoBreakpoints>True</NoBreakpoints>");
    {
        LoggerRun run(proj.project.projectFile());
        auto control = [](bool on) {
            TPasspState c{};
            c.Head = TPasspHead{0, 1, 0, 50};
            c.Quality = 192;
            setDiscreteValue(c, on);
            tpr().changed(&c);
        };
        auto value = [](float v) {
            TPasspState s = state(10, v);
            tpr().changed(&s);
        };
        // No wait is needed between these calls: the changes are handled in the order posted, so
        // each value is judged by the control state that precedes it. Opening the gate does not
        // write the value 1 that arrived before it, which is why a single entry is expected.
        value(1);    // control unknown: not written
        control(true);
        value(2);    // written
        control(false);
        value(3);    // not written
        ASSERT_EQ(tpr().waitIdle(5000), 0);
    }
    std::vector<Entry> e = stored(proj.dbFile(), 1);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_FLOAT_EQ(e[0].sample.Value.AsFloat, 2);
}

TEST(Logger, EdgesOfAPassportWriteTheCurrentValues) {
    ArchiveTestProject proj({{1, 0, 1, 0, 10}},
                            "<Cfg><WrOnPeriod>False</WrOnPeriod><WrOnEdge>True</WrOnEdge><WrOnEdgeCfg><Passp><StId>0"
                            "</StId><Type>1</Type><GrId>0</GrId><PsId>60</PsId></Passp><OnLeadingEdge>True"
                            "</OnLeadingEdge><OnFallingEdge>False</OnFallingEdge><OnToError>True</OnToError>"
                            "</WrOnEdgeCfg></Cfg>",
                            "<NoBreakpoints>True</NoBreakpoints>");
    {
        LoggerRun run(proj.project.projectFile());
        auto edge = [](bool on, uint8_t status = 0) {
            TPasspState c{};
            c.Head = TPasspHead{0, 1, 0, 60};
            c.Quality = 192;
            c.State = status;
            setDiscreteValue(c, on);
            tpr().changed(&c);
        };
        auto value = [](float v) {
            TPasspState s = state(10, v);
            tpr().changed(&s);
        };
        // A first state is needed before there can be an edge; this one makes the later `true` a
        // change from 0 to 1. The changes are handled in order, so each edge writes the value
        // posted just before it.
        edge(false);
        value(1);
        edge(true);  // leading edge: 1 written
        value(2);
        edge(false); // falling edge: not asked for
        value(3);
        // The discrete value was already 0, so there is no edge in it. The status going from 0 to
        // 43 alone causes this write.
        edge(false, 43); // into an error: 3 written
        ASSERT_EQ(tpr().waitIdle(5000), 0);
    }
    std::vector<Entry> e = stored(proj.dbFile(), 1);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_FLOAT_EQ(e[0].sample.Value.AsFloat, 1);
    EXPECT_FLOAT_EQ(e[1].sample.Value.AsFloat, 3);
}

TEST(Logger, ScheduleAndLongestPeriod) {
    // Parameter 1: periodic, only changes, but at least once a second; parameter 2 in a group of
    // its own settings: a daily schedule item eight seconds from now (room for a slow set-up).
    const QTime at = QTime::currentTime().addSecs(8);
    // QTime carries no date and wraps at midnight: 23:59:55 plus eight seconds gives 00:00:03,
    // earlier than the present time, and the comparisons below would go wrong. The upper bound
    // keeps even the latest moment, eight seconds after the item, within the same day.
    if (at < QTime(0, 0, 5) || at > QTime(23, 59, 50))
        GTEST_SKIP() << "too close to midnight";
    ArchiveTestProject proj({{1, 0, 1, 0, 10}},
                            "<Cfg><WrOnPeriod>True</WrOnPeriod><WrOnPeriodCfg><PeriodMsec>100</PeriodMsec>"
                            "<WrOnlyChanges>True</WrOnlyChanges><UseMaxPeriod>True</UseMaxPeriod><MaxPeriodSecs>1"
                            "</MaxPeriodSecs></WrOnPeriodCfg></Cfg><Groups><Grp><Name>G</Name><OwnCfg>True</OwnCfg>"
                            "<Cfg><WrOnPeriod>False</WrOnPeriod><WrOnSchedule>True</WrOnSchedule><WrOnScheduleCfg>"
                            "<Type>0</Type><Items><Item><Day>1</Day><Time>" +
                                at.toString("H:mm:ss").toStdString() +
                                "</Time></Item></Items></WrOnScheduleCfg></Cfg><Params><Par><ParID>2</ParID><StId>0"
                                "</StId><Type>1</Type><PsId>11</PsId><ValType>1</ValType></Par></Params></Grp>"
                                "</Groups>",
                            "<NoBreakpoints>True</NoBreakpoints>");
    double ran = 0;
    {
        LoggerRun run(proj.project.projectFile());
        TPasspState a = state(10, 5), b = state(11, 7);
        const auto started = std::chrono::steady_clock::now();
        // A machine so loaded that the logger started after the schedule's moment cannot show it.
        if (QTime::currentTime() > at.addMSecs(-500))
            GTEST_SKIP() << "the logger started after the schedule item's moment";
        tpr().changed(&a);
        tpr().changed(&b);
        // Until the schedule item has passed, whatever the set-up cost, and until the writer has
        // had its seconds to repeat the unchanged value (a loaded machine may start it late).
        const QTime latest = at.addMSecs(8000);
        // Four samples are the least that the checks below accept together: three of parameter 1
        // and one of parameter 2. The loop runs at least 1.3 s past the schedule item and gives up
        // on the count 8 s past it.
        while (QTime::currentTime() < at.addMSecs(1300) || (tpr().stored() < 4 && QTime::currentTime() < latest))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(tpr().waitIdle(5000), 0);
        ran = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    std::vector<Entry> one = stored(proj.dbFile(), 1);
    // The first value, then once a second although it did not change.
    EXPECT_GE(one.size(), 3u);
    // One value at the start and one for each second, with one to spare: a run of 9.3 s allows at
    // most 11 entries. Writing at every period of 100 ms would give about 90.
    EXPECT_LE(double(one.size()), ran + 2.0);
    std::vector<Entry> two = stored(proj.dbFile(), 2);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_FLOAT_EQ(two[0].sample.Value.AsFloat, 7);
}

// At its limit the file keeps the newest samples, whatever the sizes of the batches.
TEST(BufferFileFormat, LimitKeepsTheNewestSamples) {
    testing_support::TempFolder dir;
    tpr::BufferFile f(dir.file("x.jdb"), 4096);
    int64_t t = 1000;
    uint64_t dropped = 0, total = 0;
    std::string error;
    // The small batches fill the file step by step, the large one cannot fit even into an empty
    // file, and the ones after it check that appending goes on normally from there.
    for (int size : {50, 50, 50, 50, 500, 20, 80, 80, 80}) { // 500 samples alone exceed the limit
        Chunk a{1, {}}, b{2, {}};
        for (int i = 0; i < size; ++i) {
            Entry e;
            e.recordTime = ++t;
            (i % 2 ? b : a).entries.push_back(e);
        }
        uint64_t lost = 0;
        ASSERT_TRUE(f.append({a, b}, error, &lost)) << error;
        dropped += lost;
        total += size;
        // The limit is checked after each append, not only at the end, since the file must not
        // outgrow it even for a while.
        EXPECT_LE(f.size(), 4096u) << size;
    }
    std::vector<int64_t> kept;
    f.replay([&](const std::vector<Chunk> &chunks) {
        std::vector<int64_t> batch;
        for (const Chunk &c : chunks)
            for (const Entry &e : c.entries)
                batch.push_back(e.recordTime);
        // Each batch was split alternately between two parameters, so its times come back as two
        // interleaved runs. Sorting is confined to one batch; the order of the batches is left as
        // the file gives it and is thereby tested.
        std::sort(batch.begin(), batch.end());
        kept.insert(kept.end(), batch.begin(), batch.end());
    });
    EXPECT_GT(dropped, 0u);
    // Every sample is either kept or reported as lost. The batches add up to 960, so the times run
    // from 1001 to 1960; with 100 samples kept, the first must be 1861.
    EXPECT_EQ(kept.size() + dropped, total);
    // The integer division gives 89. Without this lower bound, a file that threw away nearly
    // everything at its limit would pass the other checks.
    EXPECT_GT(kept.size(), 4096u / 23 / 2);
    // The newest ones, without a gap.
    for (size_t k = 0; k < kept.size(); ++k)
        EXPECT_EQ(kept[k], t - int64_t(kept.size()) + 1 + int64_t(k)) << k;
}

TEST(BufferFileFormat, RoundTripAndDamage) {
    testing_support::TempFolder dir;
    tpr::BufferFile f(dir.file("x.jdb"));
    Entry e;
    e.recordTime = 123456789;
    e.sample.Value.AsFloat = 1.5f;
    std::string error;
    ASSERT_TRUE(f.append({Chunk{7, {e, e}}}, error)) << error;
    ASSERT_TRUE(f.append({Chunk{8, {e}}}, error)) << error;
    // A torn third record.
    std::string bytes = *platform::readFile(f.path());
    // The appended 20 bytes are the beginning of a real record without its rest, as an interrupted
    // write would leave it.
    platform::replaceFile(f.path(), bytes + bytes.substr(0, 20));
    std::vector<int32_t> ids;
    // The result is the number of whole records handed to the callback; the torn one is neither
    // passed on nor counted. Replaying leaves the file in place, so it can be read again below.
    EXPECT_EQ(f.replay([&](const std::vector<Chunk> &c) { ids.push_back(c[0].paramId); }), 2u);
    EXPECT_EQ(ids, (std::vector<int32_t>{7, 8}));
    // The next append cuts the torn tail first, so the new record is readable.
    tpr::BufferFile g(f.path());
    // A new object knows nothing of what f wrote and must find the end of the last whole record
    // from the file itself. Were the new record put behind the torn bytes, the replay would stop
    // before reaching it.
    ASSERT_TRUE(g.append({Chunk{9, {e}}}, error));
    ids.clear();
    EXPECT_EQ(g.replay([&](const std::vector<Chunk> &c) { ids.push_back(c[0].paramId); }), 3u);
    EXPECT_EQ(ids.back(), 9);
    // A flipped payload byte ends the replay at that record.
    bytes = *platform::readFile(f.path());
    // The byte lies in the first of three records. The result is 0 although the other two are
    // intact, because nothing after a damaged record is read.
    bytes[12 + 5] ^= 0x40;
    platform::replaceFile(f.path(), bytes);
    EXPECT_EQ(g.replay([](const std::vector<Chunk> &) {}), 0u);
}

} // namespace

namespace {

// The events the logger records in its group TPR_DLL, through a table of its own.
struct EventsCapture {
    // The table holds plain function pointers, which a capturing lambda cannot become, so the
    // callbacks reach the texts through static members. Only one capture can therefore be in use
    // at a time, and the constructor clears what an earlier one left.
    static std::mutex mutex;
    static std::vector<std::string> texts;
    TEventsTable table{};
    EventsCapture() {
        std::lock_guard lock(mutex);
        texts.clear();
        // Only opening the group by its right name yields 7, and only texts for group 7 are kept.
        // An event sent to another group is not counted.
        table.OPENEVENTSGROUP = [](const char *name, const char *) { return std::string(name) == "TPR_DLL" ? 7 : 8; };
        table.CREATEEVENTSGROUP = [](const char *, const char *, const char *) { return -1; };
        table.ADDEVENTTOGROUP = [](int32_t group, const char *text) {
            std::lock_guard lock(mutex);
            if (group == 7)
                texts.push_back(platform::fromCp1251(text));
            return 0;
        };
    }
    int count(const std::string &part) const {
        std::lock_guard lock(mutex);
        return int(std::count_if(texts.begin(), texts.end(),
                                 [&](const std::string &t) { return t.find(part) != std::string::npos; }));
    }
};
std::mutex EventsCapture::mutex;
std::vector<std::string> EventsCapture::texts;

uint64_t droppedSamples() {
    uint64_t s, b, d;
    tpr().counters(&s, &b, &d);
    return d;
}

// With reserving on, every sample goes into both copies; a copy that cannot be reached gets a
// buffer file of its own, replayed into it when it is back, while the other copy is written on.
TEST(Logger, ReserveCopyGetsEverySampleWithABufferOfItsOwn) {
    // The last argument gives the kind of the database, here 0, and turns reserving on.
    ArchiveTestProject proj({{1, 0, 1, 0, 10}}, kOnChanges, {}, true, {0, true});
    const QString reserve = QString::fromStdString(proj.reserveFile());
    const QString main = QString::fromStdString(proj.dbFile());
    {
        LoggerRun run(proj.project.projectFile());
        for (int i = 0; i < 5; ++i) {
            TPasspState s = state(10, float(i));
            tpr().changed(&s);
        }
        ASSERT_EQ(tpr().waitIdle(5000), 0);
        EXPECT_EQ(tpr().stored(), 10u); // five in each copy

        ASSERT_TRUE(QFile::rename(reserve, reserve + ".away"));
        for (int i = 5; i < 10; ++i) {
            TPasspState s = state(10, float(i));
            tpr().changed(&s);
        }
        ASSERT_EQ(tpr().waitIdle(5000), 0);
        // The counter sums over the copies, so 5 means that the reserve copy alone was buffering;
        // had both failed it would be 10.
        EXPECT_EQ(tpr().buffered(), 5u);
        EXPECT_TRUE(QFile::exists(QString::fromStdString(proj.bufferFile(true))));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(proj.bufferFile(false))));
        EXPECT_EQ(stored(proj.dbFile(), 1).size(), 10u); // the main copy went on

        // Back: the reserve copy gets its buffer; then the main one goes away in turn.
        ASSERT_TRUE(QFile::rename(reserve + ".away", reserve));
        ASSERT_TRUE(waitFor([&] { return !QFile::exists(QString::fromStdString(proj.bufferFile(true))); }));
        ASSERT_TRUE(QFile::rename(main, main + ".away"));
        TPasspState s = state(10, 10);
        tpr().changed(&s);
        ASSERT_EQ(tpr().waitIdle(5000), 0);
        EXPECT_TRUE(QFile::exists(QString::fromStdString(proj.bufferFile(false))));
        ASSERT_TRUE(QFile::rename(main + ".away", main));
        // Awaited inside the scope: after the stop there is no thread left to replay the buffer,
        // and the main copy would lack value 10 in the check below.
        ASSERT_TRUE(waitFor([&] { return !QFile::exists(QString::fromStdString(proj.bufferFile(false))); }));
    }
    for (const std::string &file : {proj.dbFile(), proj.reserveFile()}) {
        std::vector<Entry> e = stored(file, 1);
        ASSERT_EQ(e.size(), 12u) << file; // eleven values and the break point
        for (int i = 0; i <= 10; ++i)
            EXPECT_FLOAT_EQ(e[size_t(i)].sample.Value.AsFloat, float(i)) << file;
    }
}

// A back-loading database (kind 1) gets the live samples of its write rules; its storage time
// and that of a metering database (kind 2) are kept; a metering database gets no samples from
// the logger (its samples come from the metering poller).
TEST(Logger, EveryDatabaseKindGetsItsSamplesAndItsStorageTime) {
    const char *periodic = "<Cfg><WrOnPeriod>True</WrOnPeriod><WrOnPeriodCfg><PeriodMsec>100</PeriodMsec>"
                           "<WrOnlyChanges>True</WrOnlyChanges></WrOnPeriodCfg></Cfg>";
    for (int kind : {1, 2}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        ArchiveTestProject proj({{1, 0, 1, 0, 10}}, periodic, "<StorageDays>30</StorageDays>", true, {kind, false});
        const int64_t now = platform::fileTimeNowUtc();
        const Day old = dayOfFileTime(now - 40LL * 864000000000LL), kept = dayOfFileTime(now - 20LL * 864000000000LL);
        {
            ArchiveConnection c(proj.dbFile(), "SYSDBA", "");
            c.open();
            Entry e;
            e.recordTime = dayStartFileTime(old) + 1000;
            Entry k = e;
            k.recordTime = dayStartFileTime(kept) + 1000;
            c.writeChunks({Chunk{1, {e}}, Chunk{1, {k}}}, true);
        }
        {
            LoggerRun run(proj.project.projectFile());
            TPasspState s = state(10, 42);
            tpr().changed(&s);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ASSERT_EQ(tpr().waitIdle(5000), 0);
            // The clean-up runs on the writer's own thread at a moment the test cannot know, so
            // the table list is polled. For kind 2 this is also the proof that the writer runs at
            // all, as it stores no samples.
            ASSERT_TRUE(waitFor([&] {
                std::string t = testing_support::runIsql(
                    proj.dbFile(), "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING 'DATA_';");
                return t.find(dayTableName(old)) == std::string::npos;
            }));
        }
        std::string tables = testing_support::runIsql(
            proj.dbFile(), "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING 'DATA_';");
        EXPECT_NE(tables.find(dayTableName(kept)), std::string::npos) << tables;
        std::vector<Entry> today = stored(proj.dbFile(), 1);
        // The whole range was read, so it includes the entry seeded 20 days back and, for kind 1,
        // the break point of the stop. Counting record times of the last day with a quality other
        // than 255 leaves the samples taken from the posted change.
        size_t live = 0;
        for (const Entry &e : today)
            live += e.recordTime >= now - 864000000000LL && e.sample.PasspQuality != 255 ? 1 : 0;
        if (kind == 1) {
            EXPECT_EQ(live, 1u); // the value, once: only changes are written
        } else {
            EXPECT_EQ(live, 0u);
        }
    }
}

// While a database cannot be reached its buffer file grows up to the limit of its settings; then
// the oldest samples make room for the newest, the samples given up are counted, and one event
// says so. When the database is back it gets the newest samples, in order.
TEST(Logger, FullBufferKeepsTheNewestSamplesCountsWhatItDropsAndSaysSoOnce) {
    ArchiveTestProject proj({{1, 0, 1, 0, 10}}, kOnChanges, "<BufferLimitMB>1</BufferLimitMB>");
    const QString file = QString::fromStdString(proj.dbFile());
    // Taken away before the logger starts, so it begins without a connection and every sample has
    // to go through the buffer file.
    ASSERT_TRUE(QFile::rename(file, file + ".away"));
    EventsCapture events;
    const int posted = 120000; // about 2.8 MB of buffered samples
    {
        LoggerRun run(proj.project.projectFile(), &events.table);
        const uint64_t droppedBefore = droppedSamples();
        // Each wave posts 30000 values, about 0.7 MB, so the limit is crossed in the second and
        // samples are given up again in the later ones; the event must still come once. Even all
        // 120000 stay far below the default queue limit of 2000000, so the losses come from the
        // file and not from the queue.
        for (int wave = 0; wave < 4; ++wave) {
            for (int i = wave * posted / 4; i < (wave + 1) * posted / 4; ++i) {
                TPasspState s = state(10, float(i));
                tpr().changed(&s);
            }
            ASSERT_EQ(tpr().waitIdle(20000), 0);
            EXPECT_LE(QFileInfo(QString::fromStdString(proj.bufferFile())).size(), 1 << 20) << "wave " << wave;
        }
        const uint64_t dropped = droppedSamples() - droppedBefore;
        EXPECT_GT(dropped, 0u);
        EXPECT_EQ(events.count("достиг предела 1 МБ"), 1);

        ASSERT_TRUE(QFile::rename(file + ".away", file));
        ASSERT_TRUE(waitFor([&] { return !QFile::exists(QString::fromStdString(proj.bufferFile())); }, 30000));
        std::vector<Entry> e = stored(proj.dbFile(), 1);
        // Read before the stop, so there is no break point among the entries and the sum is exact.
        // With 40000 entries kept, 80000 were dropped and the first value must be 80000. Whole
        // numbers of this size are exact in a float.
        ASSERT_EQ(e.size() + dropped, size_t(posted));
        // The newest ones, without a gap: the last value posted, and every one before it down to
        // the first one kept.
        EXPECT_GT(e.size(), size_t(posted) / 4);
        for (size_t k = 0; k < e.size(); ++k)
            EXPECT_FLOAT_EQ(e[k].sample.Value.AsFloat, float(posted - int(e.size()) + int(k))) << k;
    }
}

} // namespace
