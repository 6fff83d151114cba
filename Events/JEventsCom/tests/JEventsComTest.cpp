// The events server's writer: actions, the reserve file, the writer thread against real
// databases (embedded engine), the project writer and the old-events cleaner.
#include "ReserveFile.h"
#include "Tdbprojobject.h"
#include "Tdbthread.h"

#include "EmbeddedDb.h"
#include "FirebirdServer.h"
#include "JLoggerDBCall.h"
#include "Platform/Cp1251.h"
#include "Platform/Log.h"
#include "Platform/ModuleLoader.h"
#include "Platform/SafeFile.h"
#include "TempProject.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <atomic>
#include <functional>
#include <future>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

const bool kEnvironment = [] {
    ::setenv("VERAN_JEVENTS_RECONNECT_MS", "200", 1);
    ::setenv("VERAN_JEVENTS_CLEANER_WAIT_MS", "100", 1);
    return true;
}();

using namespace jec;

std::string makeDb(const std::string &file) {
    std::string error;
    EXPECT_TRUE(evs::createEventsDatabase(file, "SYSDBA", "", false, error));
    EXPECT_EQ(error, "");
    return file;
}

std::vector<std::vector<fb::Value>> rows(const std::string &file, const std::string &sql) {
    fb::Attachment db;
    db.attach(file, "SYSDBA", "");
    auto r = db.query(sql);
    db.commit();
    return r;
}
long long count(const std::string &file, const std::string &sql) {
    return fb::asInt(rows(file, sql).at(0).at(0));
}

bool waitFor(const std::function<bool()> &f, int ms = 10000) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (f())
            return true;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return f();
}

bool exists(const std::string &f) {
    return QFile::exists(QString::fromStdString(f));
}
void moveFile(const std::string &from, const std::string &to) {
    ASSERT_EQ(::rename(from.c_str(), to.c_str()), 0);
}

std::unique_ptr<TEvsObj_AddEvent> event(int group, const std::string &text, double time = 45000.5) {
    auto a = std::make_unique<TEvsObj_AddEvent>();
    a->GroupId = group;
    a->EventText = text;
    a->ClientId = "127.0.0.1";
    a->EventTime = time;
    return a;
}

TEST(ReserveFileLine, KeepsFieldsEscapesTextsAndReadsBack) {
    auto a = event(5, "tab\there\nline", 45000.25);
    a->EventType = 14;
    a->Cipher = "TU|1";
    a->Value = 12.5f;
    a->Station = 1;
    a->PasspId = 65535;
    a->PasspTime = 45000.125;
    std::string line = ReserveFile::LineOf(*a, false, true);
    EXPECT_EQ(line.rfind("DB=R\t Act=6\t GrpId=5\t ClientId=127.0.0.1\t EventText=", 0), 0u) << line;
    EXPECT_NE(line.find("\t EventType14\t "), std::string::npos);
    EXPECT_NE(line.find("\t ParamVal=12,5\t "), std::string::npos);
    EXPECT_NE(line.find("\t TUCipher=TU|1\t"), std::string::npos);
    EXPECT_NE(line.find("\t EventTime=" + formatDateTime(45000.25)), std::string::npos);
    EXPECT_EQ(line.back(), '\t');
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 0);
    std::string flags, payload;
    std::unique_ptr<TEventObject> back;
    ASSERT_TRUE(ReserveFile::ParseLine(line, flags, payload, back));
    EXPECT_EQ(flags, "R");
    auto &e = static_cast<TEvsObj_AddEvent &>(*back);
    EXPECT_EQ(e.GroupId, 5);
    EXPECT_EQ(e.EventText, "tab\there\nline");
    EXPECT_EQ(e.EventType, 14);
    EXPECT_EQ(e.Cipher, "TU|1");
    EXPECT_FLOAT_EQ(e.Value, 12.5f);
    EXPECT_EQ(e.PasspId, 65535);
    EXPECT_NEAR(e.EventTime, 45000.25, 1e-8);
    EXPECT_NEAR(e.PasspTime, 45000.125, 1e-8);
}

struct LegacyCase {
    const char *name;
    const char *line;
    bool accepted;
};
class LegacySqlLines : public ::testing::TestWithParam<LegacyCase> {};

TEST_P(LegacySqlLines, OnlyTheFourFixedStatementsAreTaken) {
    std::string flags, payload;
    std::unique_ptr<TEventObject> a;
    EXPECT_EQ(ReserveFile::ParseLine(GetParam().line, flags, payload, a), GetParam().accepted);
    EXPECT_EQ(a != nullptr, GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LegacySqlLines,
    ::testing::Values(
        LegacyCase{"Create",
                   "DB=M\t Act=1\t GrpId=4\t SQL=INSERT INTO GROUPS_LIST (GROUP_ID, GROUP_NAME, GROUP_CREATE, "
                   "GROUP_PASSWORD, GROUP_DESCRIPTION) VALUES (:P0, 'G''1', '01.02.2024 10:11:12.013', '', 'd');",
                   true},
        LegacyCase{"Clear", "DB=R\t Act=3\t GrpId=4\t SQL=DELETE FROM LIST_EVENTS WHERE GROUP_ID = 4", true},
        LegacyCase{"Describe",
                   "DB=M\t Act=4\t GrpId=4\t SQL=update GROUPS_LIST set GROUP_DESCRIPTION = 'x' where GROUP_ID=4;",
                   true},
        LegacyCase{"Ack",
                   "DB=MR\t Act=9\t GrpId=0\t SQL=UPDATE LIST_EVENTS SET ALARM_ACK = '1', ALARM_ACK_USER = 'u', "
                   "ALARM_ACK_TIME = '01.02.2024 10:11:12.013' WHERE ALARM_GUID = '{A}'",
                   true},
        LegacyCase{"Injected", "DB=M\t Act=3\t GrpId=4\t SQL=DELETE FROM LIST_EVENTS WHERE GROUP_ID = 4 OR 1=1", false},
        LegacyCase{"OtherStatement", "DB=M\t Act=4\t GrpId=4\t SQL=DROP TABLE LIST_EVENTS", false},
        LegacyCase{"Stacked",
                   "DB=M\t Act=4\t GrpId=4\t SQL=UPDATE GROUPS_LIST SET GROUP_DESCRIPTION = 'x' WHERE GROUP_ID = 4; "
                   "DELETE FROM GROUPS_LIST",
                   false},
        LegacyCase{"UnknownKind", "DB=M\t Act=2\t GrpId=4", false}),
    [](const auto &info) { return info.param.name; });

// A database with group 1, connected.
struct ConnectedDb {
    std::string file;
    evs::TDBObject db;
    explicit ConnectedDb(const std::string &path) : file(makeDb(path)) {
        db.FileName = file;
        db.UserName = "SYSDBA";
        EXPECT_TRUE(db.Connect(false)) << db.LastError;
        db.Db().exec("INSERT INTO GROUPS_LIST (GROUP_ID, GROUP_NAME, GROUP_CREATE, GROUP_DESCRIPTION) VALUES (1, 'G', "
                     "CURRENT_TIMESTAMP, 'd')");
        db.Db().commit();
    }
    void reconnect() {
        db.Disconnect();
        ASSERT_TRUE(db.Connect(false));
    }
    long long events() { return count(file, "SELECT COUNT(*) FROM LIST_EVENTS"); }
    long long texts() { return count(file, "SELECT COUNT(DISTINCT EVENT_TEXT) FROM LIST_EVENTS"); }
};

// A crash after a committed batch leaves the file as it was (it is rewritten at the end only): the
// next replay, of a server started anew, stores nothing twice; the same holds when the crash
// comes after the main database's commits and before the reserve's.
struct CrashCase {
    const char *name;
    bool legacyLines; // lines of an older file, without identities
    bool reserve;     // main and reserve; the crash comes while the reserve's turn is due
};
void PrintTo(const CrashCase &c, std::ostream *os) { *os << c.name; }
class ReplayCrash : public ::testing::TestWithParam<CrashCase> {};

TEST_P(ReplayCrash, ReplayedAgainStoresEveryLineOnce) {
    testing_support::TempFolder dir;
    ConnectedDb main(dir.file("M.fdb"));
    std::unique_ptr<ConnectedDb> reserve;
    if (GetParam().reserve)
        reserve = std::make_unique<ConnectedDb>(dir.file("R.fdb"));
    ReserveFile file;
    file.SetPath(dir.file("buf/Events.buf"), 100);
    const int n = 1234;
    const std::string clientKey(32, 'A');
    for (int i = 0; i < n; ++i) {
        auto e = event(1, "событие " + std::to_string(i));
        if (!GetParam().legacyLines) {
            e->ClientKey = clientKey;
            e->Seq = i + 1;
        }
        ASSERT_EQ(file.AppendAction(*e, true, GetParam().reserve), 0);
    }
    if (GetParam().legacyLines)
        EXPECT_EQ(platform::readFile(file.Path())->find("Uid="), std::string::npos);
    struct Crash {};
    // Without a reserve the crash comes after the main's first batch, with one after the main is done.
    const size_t crashAfter = GetParam().reserve ? static_cast<size_t>(n) : ReserveFile::kBatch;
    EXPECT_THROW(file.Replay({&main.db, 'M'}, {reserve ? &reserve->db : nullptr, 'R'},
                             [&](size_t done) {
                                 if (done >= crashAfter)
                                     throw Crash{};
                             }),
                 Crash);
    main.reconnect();
    if (reserve)
        reserve->reconnect();
    EXPECT_EQ(main.events(), static_cast<long long>(crashAfter));
    ASSERT_TRUE(exists(file.Path()));
    file.Replay({&main.db, 'M'}, {reserve ? &reserve->db : nullptr, 'R'});
    EXPECT_EQ(main.events(), n);
    EXPECT_EQ(main.texts(), n);
    if (reserve) {
        EXPECT_EQ(reserve->events(), n);
        EXPECT_EQ(reserve->texts(), n);
    }
    EXPECT_FALSE(exists(file.Path()));
    EXPECT_FALSE(exists(file.QuarantinePath()));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplayCrash,
                         ::testing::Values(CrashCase{"MainOnly", false, false}, CrashCase{"OlderFile", true, false},
                                           CrashCase{"BetweenMainAndReserve", false, true}),
                         [](const auto &info) { return info.param.name; });

TEST(ReserveFileReplay, UnreadableAndRefusedLinesGoToTheQuarantine) {
    testing_support::TempFolder dir;
    ConnectedDb main(dir.file("M.fdb"));
    ReserveFile file;
    file.SetPath(dir.file("Events.buf"), 100);
    ASSERT_EQ(file.AppendAction(*event(1, "first"), true, false), 0);
    ASSERT_EQ(file.AppendAction(*event(99, "no such group"), true, false), 0); // refused by the foreign key
    ASSERT_TRUE(platform::replaceFile(file.Path(), *platform::readFile(file.Path()) + "DB=M\t Act=6\t GrpId=1\t garbage\r\n"
                                                                                     "DB=M\t Act=77\t GrpId=1\r\n"));
    ASSERT_EQ(file.AppendAction(*event(1, "last"), true, false), 0);
    std::vector<std::string> log;
    const int sink = platform::log::addSink([&](platform::log::Level, const std::string &l) {
        if (l.find("quarantine") != std::string::npos)
            log.push_back(l);
    });
    EXPECT_EQ(file.Replay({&main.db, 'M'}, {nullptr, 'R'}), 2u);
    platform::log::removeSink(sink);
    main.reconnect();
    EXPECT_EQ(main.events(), 2);
    EXPECT_FALSE(exists(file.Path()));
    const std::string q = platform::fromCp1251(platform::readFile(file.QuarantinePath()).value_or(""));
    EXPECT_NE(q.find("garbage"), std::string::npos) << q;
    EXPECT_NE(q.find("Act=77"), std::string::npos) << q;
    EXPECT_NE(q.find("DB=M\t Act=6\t GrpId=99\t ClientId=127.0.0.1\t EventText=no such group"), std::string::npos) << q;
    EXPECT_EQ(std::count(q.begin(), q.end(), '\n'), 3);
    EXPECT_EQ(log.size(), 2u) << "one line for the unreadable ones, one for the refused ones";
}

// The reserve file, its quarantine and the folders made for them belong to the share group with
// mode 0660 (2770), whatever the umask, from the first append through every rewrite.
TEST(ReserveFileReplay, FilesStaySharedWithTheGroupThroughEveryRewrite) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the files another group";
    const gid_t group = 65534; // nogroup: not this process's own group
    testing_support::TempFolder dir;
    ConnectedDb main(dir.file("M.fdb"));
    ReserveFile file;
    file.SetPath(dir.file("JEvents/Buffer/Events.buf"), 100);
    file.SetShareGroup(group);
    const mode_t umask = ::umask(022);
    auto shared = [&](const std::string &path, mode_t mode) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            return std::string("missing");
        return (st.st_mode & 07777) == mode && st.st_gid == group ? std::string("shared")
                                                                    : "mode " + std::to_string(st.st_mode & 07777) +
                                                                          " group " + std::to_string(st.st_gid);
    };
    ASSERT_EQ(file.AppendAction(*event(1, "kept for the reserve"), false, true), 0);
    ASSERT_EQ(file.AppendAction(*event(99, "refused"), true, false), 0);
    EXPECT_EQ(shared(dir.file("JEvents"), 02770), "shared");
    EXPECT_EQ(shared(dir.file("JEvents/Buffer"), 02770), "shared");
    EXPECT_EQ(shared(file.Path(), 0660), "shared");
    // Rewritten with the reserve's line kept, the refused one moved to the quarantine.
    EXPECT_EQ(file.Replay({&main.db, 'M'}, {nullptr, 'R'}), 0u);
    ::umask(umask);
    EXPECT_EQ(shared(file.Path(), 0660), "shared");
    EXPECT_EQ(shared(file.QuarantinePath(), 0660), "shared");
    EXPECT_NE(platform::readFile(file.Path())->find("kept for the reserve"), std::string::npos);
}

TEST(ReserveFileReplay, ProgressOfAnotherFileIsIgnored) {
    testing_support::TempFolder dir;
    std::string main = makeDb(dir.file("M.fdb"));
    evs::TDBObject db;
    db.FileName = main;
    db.UserName = "SYSDBA";
    ASSERT_TRUE(db.Connect(false));
    db.Db().exec("INSERT INTO GROUPS_LIST (GROUP_ID, GROUP_NAME, GROUP_CREATE, GROUP_DESCRIPTION) VALUES (1, 'G', "
                 "CURRENT_TIMESTAMP, 'd')");
    db.Db().commit();
    ReserveFile file;
    file.SetPath(dir.file("Events.buf"), 100);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(file.AppendAction(*event(1, "e" + std::to_string(i)), true, false), 0);
    // Left over from a replay of a file that has since been replaced.
    ASSERT_TRUE(platform::replaceFile(file.Path() + ".pos", "2 0 1\n"));
    EXPECT_EQ(file.Replay({&db, 'M'}, {nullptr, 'R'}), 3u);
    EXPECT_EQ(count(main, "SELECT COUNT(*) FROM LIST_EVENTS"), 3);
    EXPECT_FALSE(exists(file.Path()));
    EXPECT_FALSE(exists(file.Path() + ".pos"));
}

TEST(ReserveFileReplay, LineKeepsTheFlagOfTheDatabaseStillMissing) {
    testing_support::TempFolder dir;
    std::string main = makeDb(dir.file("M.fdb"));
    evs::TDBObject db;
    db.FileName = main;
    db.UserName = "SYSDBA";
    ASSERT_TRUE(db.Connect(false));
    ReserveFile file;
    file.SetPath(dir.file("Events.buf"), 100);
    TEvsObj_CreateGroup g;
    g.GroupId = 7;
    g.Name = "G'7";
    g.Created = 45000;
    ASSERT_EQ(file.AppendAction(g, true, true), 0);
    EXPECT_EQ(file.Replay({&db, 'M'}, {nullptr, 'R'}), 1u);
    auto r = rows(main, "SELECT GROUP_ID, GROUP_NAME FROM GROUPS_LIST");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(fb::asInt(r[0][0]), 7);
    EXPECT_EQ(fb::asText(r[0][1]), "G'7");
    // The generator follows the replayed id.
    EXPECT_EQ(count(main, "SELECT GEN_ID(GEN_GROUPS_LIST_ID, 0) FROM RDB$DATABASE"), 7);
    std::string text = *platform::readFile(file.Path());
    EXPECT_EQ(text.rfind("DB=R\t Act=1\t GrpId=7\t GrpName=G'7", 0), 0u) << text;
    // A size limit reached takes no further line.
    file.SetPath(file.Path(), 0);
    EXPECT_EQ(file.AppendAction(g, true, false), -1);
}

// An append that a crash cut off is never answered, and its sender sends it again. However the
// cut falls, the replay leaves the cut line out, and the request sent again is stored once.
struct CutCase {
    const char *name;
    const char *before; // the line is cut right before the last occurrence of this text
    int offset;         // and this many characters after it
};
void PrintTo(const CutCase &c, std::ostream *os) { *os << c.name; }
class CutAppend : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutAppend, IsLeftOutAndTheRequestSentAgainIsStoredOnce) {
    testing_support::TempFolder dir;
    ConnectedDb main(dir.file("M.fdb"));
    ReserveFile file;
    file.SetPath(dir.file("Events.buf"), 100);
    const std::string key(32, 'C');
    auto request = [&](int seq) {
        auto e = event(1, "cut " + std::to_string(seq));
        e->ClientKey = key;
        e->Seq = seq;
        return e;
    };
    for (int seq = 1; seq <= 3; ++seq)
        ASSERT_EQ(file.AppendAction(*request(seq), true, false), 0);
    const std::string whole = platform::toCp1251(ReserveFile::LineOf(*request(4), true, false));
    const size_t at = whole.rfind(GetParam().before);
    ASSERT_NE(at, std::string::npos);
    ASSERT_TRUE(platform::replaceFile(file.Path(), *platform::readFile(file.Path()) +
                                                       whole.substr(0, at + static_cast<size_t>(GetParam().offset))));
    std::vector<std::string> log;
    const int sink = platform::log::addSink([&](platform::log::Level, const std::string &l) { log.push_back(l); });
    EXPECT_EQ(file.Replay({&main.db, 'M'}, {nullptr, 'R'}), 3u);
    platform::log::removeSink(sink);
    EXPECT_FALSE(exists(file.Path()));
    EXPECT_FALSE(exists(file.QuarantinePath()));
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string &l) { return l.find("прерванная запись отброшена") != std::string::npos; }),
              1);
    // Each stored line is logged with its identity.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [&](const std::string &l) {
                                return l.find("записана в БД M") != std::string::npos &&
                                       l.find("Uid=" + key + ":") != std::string::npos;
                            }),
              3);
    // The request sent again, and once more after it was stored.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(file.AppendAction(*request(4), true, false), 0);
        file.Replay({&main.db, 'M'}, {nullptr, 'R'});
    }
    main.reconnect();
    EXPECT_EQ(main.events(), 4);
    EXPECT_EQ(main.texts(), 4);
}

INSTANTIATE_TEST_SUITE_P(Cases, CutAppend,
                         ::testing::Values(CutCase{"BeforeTheIdentity", "\t Uid=", 0},
                                           CutCase{"InTheKey", "Uid=", 10}, CutCase{"BeforeTheNumber", ":4", 1},
                                           CutCase{"InTheText", "cut 4", 3}, CutCase{"BeforeTheLineEnd", ":4", 2}),
                         [](const auto &info) { return info.param.name; });

// A writer on a main and a reserve database in a temporary project folder.
struct WriterFixture : ::testing::Test {
    testing_support::TempFolder dir;
    std::string main, reserve, buffer;
    std::unique_ptr<TDBThread> writer;
    std::function<void(const evs::TDBObject &)> afterCommit; // for the writers started after it is set
    std::mutex answersMutex;
    std::vector<StoredAnswer> answers;
    std::map<int64_t, std::vector<int>> answered() {
        std::lock_guard<std::mutex> lock(answersMutex);
        std::map<int64_t, std::vector<int>> m;
        for (const StoredAnswer &a : answers)
            m[a.Seq].push_back(a.Code);
        return m;
    }
    // An event a session waits for.
    TEventObject *request(int group, const std::string &text, int64_t seq) {
        auto *a = event(group, text).release();
        a->Session = 7;
        a->ClientKey = std::string(32, 'K');
        a->Seq = seq;
        return a;
    }
    void SetUp() override {
        main = makeDb(dir.file("Events.fdb"));
        reserve = makeDb(dir.file("Events_R.fdb"));
        buffer = dir.file("Buffer/Events.buf");
    }
    void start() {
        writer = std::make_unique<TDBThread>(dir.file("P.vpr"), 0);
        auto &pair = writer->Config.DBPair;
        pair.MainDB->FileName = main;
        pair.ReserveDB->FileName = reserve;
        pair.MainDB->UserName = pair.ReserveDB->UserName = "SYSDBA";
        pair.Reserving = true;
        writer->ReserveFilePath = buffer;
        writer->AfterCommit = afterCommit;
        writer->OnStored = [this](std::vector<StoredAnswer> a) {
            std::lock_guard<std::mutex> lock(answersMutex);
            answers.insert(answers.end(), a.begin(), a.end());
        };
        writer->Start();
        writer->WaitReady();
    }
    int createGroup(const std::string &name) {
        auto *a = new TEvsObj_CreateGroup;
        a->Name = name;
        a->Created = 45000;
        writer->Push(a);
        writer->WaitHandedBack(a);
        int id = a->GroupId;
        delete a;
        return id;
    }
    // What a writer killed after answering ahead leaves: requests 1-10 of a client ("<prefix><n>")
    // stored in both databases, and the reserve file holding the lines of requests 1-20.
    void leaveTenStoredAndTwentyInTheFile(const std::string &prefix) {
        start();
        const int id = createGroup("G");
        for (int i = 1; i <= 10; ++i)
            writer->Push(request(id, prefix + std::to_string(i), i));
        ASSERT_TRUE(waitFor([&] { return answered().size() == 10u; }));
        sync();
        writer->TerminateAndWait();
        std::vector<std::string> lines;
        for (int i = 1; i <= 20; ++i) {
            std::unique_ptr<TEventObject> a(request(id, prefix + std::to_string(i), i));
            lines.push_back(ReserveFile::LineOf(*a, true, true));
        }
        ReserveFile file;
        file.SetPath(buffer, 100);
        ASSERT_EQ(file.AppendLines(lines), lines.size());
    }
    // A waiting query makes sure every action queued before it has run.
    void sync() {
        auto *a = new TEvsObj_OpenGroup;
        a->Name = "-";
        writer->Push(a);
        writer->WaitHandedBack(a);
        delete a;
    }
};

TEST_F(WriterFixture, RequestsAreAnsweredOnceStoredAndARequestSentTwiceIsStoredOnce) {
    // An older database without the receipts gets them when the writer connects.
    {
        fb::Attachment db;
        db.attach(main, "SYSDBA", "");
        db.execImmediate("DROP TABLE CLIENT_RECEIPTS");
    }
    start();
    int id = createGroup("G");
    ASSERT_GT(id, 0);
    writer->Push(request(id, "a", 1));
    writer->Push(request(id, "a", 1)); // sent again (a reconnection) while the first still waits
    writer->Push(request(id, "b", 2));
    writer->Push(request(id + 100, "refused", 3)); // no such group
    sync();
    ASSERT_TRUE(waitFor([&] { return answered().size() == 3; }));
    auto got = answered();
    EXPECT_EQ(got[1], (std::vector<int>{0, 0}));
    EXPECT_EQ(got[2], (std::vector<int>{0}));
    EXPECT_EQ(got[3], (std::vector<int>{-5}));
    writer->Push(request(id, "b", 2)); // and once more after it was committed
    sync();
    for (const std::string &f : {main, reserve}) {
        EXPECT_EQ(count(f, "SELECT COUNT(*) FROM LIST_EVENTS WHERE EVENT_TEXT = 'a'"), 1) << f;
        EXPECT_EQ(count(f, "SELECT COUNT(*) FROM LIST_EVENTS WHERE EVENT_TEXT = 'b'"), 1) << f;
        EXPECT_EQ(count(f, "SELECT LAST_NUMBER FROM CLIENT_RECEIPTS WHERE CLIENT_KEY = '" + std::string(32, 'K') + "'"), 2) << f;
    }
    // With both databases gone the answer comes once the line is flushed to the reserve file.
    moveFile(main, main + ".away");
    moveFile(reserve, reserve + ".away");
    ASSERT_TRUE(waitFor([&] {
        writer->Push(request(id, "kept", 4));
        sync();
        auto a = answered();
        return a.count(4) && a[4].back() == 0 && exists(buffer);
    }));
    EXPECT_NE(platform::readFile(buffer)->find("Uid=" + std::string(32, 'K') + ":4"), std::string::npos);
    moveFile(main + ".away", main);
    moveFile(reserve + ".away", reserve);
    ASSERT_TRUE(waitFor([&] { return !exists(buffer); }));
    sync();
    for (const std::string &f : {main, reserve})
        EXPECT_EQ(count(f, "SELECT COUNT(*) FROM LIST_EVENTS WHERE EVENT_TEXT = 'kept'"), 1) << f;
    writer->TerminateAndWait();
}

TEST_F(WriterFixture, ClientEventsAnsweredAheadOfTheCommitAreStoredOnceAndTheFileGoes) {
    start();
    int id = createGroup("G");
    ASSERT_GT(id, 0);
    // A group the main database has and the reserve database lacks: an event of it is refused
    // by one database only, so that it is stored in neither.
    {
        fb::Attachment db;
        db.attach(main, "SYSDBA", "");
        db.exec("INSERT INTO GROUPS_LIST (GROUP_ID, GROUP_NAME, GROUP_CREATE, GROUP_DESCRIPTION) VALUES (?, 'ONLY', "
                "CURRENT_TIMESTAMP, 'd')",
                {static_cast<int64_t>(id + 50)});
    }
    const int n = 300;
    for (int i = 1; i <= n; ++i)
        writer->Push(request(id, "ahead " + std::to_string(i), i));
    ASSERT_TRUE(waitFor([&] { return answered().size() == static_cast<size_t>(n); }));
    // Right after earlier ones were answered (ahead, or committed already): refused by one database,
    // refused by both, and one more that is stored.
    writer->Push(request(id + 50, "main only", n + 1));
    writer->Push(request(id + 100, "no group", n + 2));
    writer->Push(request(id, "after", n + 3));
    ASSERT_TRUE(waitFor([&] { return answered().size() == static_cast<size_t>(n + 3); }));
    // Refused by both databases beside one that is stored, answered ahead.
    writer->Push(request(id, "once more", n + 4));
    ASSERT_TRUE(waitFor([&] { return answered().size() == static_cast<size_t>(n + 4); }));
    writer->Push(request(id + 100, "no group again", n + 5));
    writer->Push(request(id, "last", n + 6));
    ASSERT_TRUE(waitFor([&] { return answered().size() == static_cast<size_t>(n + 6); }));
    sync();
    auto got = answered();
    for (int i = 1; i <= n; ++i)
        EXPECT_EQ(got[i], std::vector<int>{0}) << i;
    EXPECT_EQ(got[n + 1], std::vector<int>{-5});
    EXPECT_EQ(got[n + 2], std::vector<int>{-5});
    EXPECT_EQ(got[n + 3], std::vector<int>{0});
    EXPECT_EQ(got[n + 4], std::vector<int>{0});
    EXPECT_EQ(got[n + 5], std::vector<int>{-5});
    EXPECT_EQ(got[n + 6], std::vector<int>{0});
    for (const std::string &f : {main, reserve}) {
        EXPECT_EQ(count(f, "SELECT COUNT(*) FROM LIST_EVENTS WHERE EVENT_TEXT STARTING WITH 'ahead '"), n) << f;
        EXPECT_EQ(count(f, "SELECT COUNT(DISTINCT EVENT_TEXT) FROM LIST_EVENTS WHERE EVENT_TEXT STARTING WITH 'ahead '"),
                  n)
            << f;
        EXPECT_EQ(count(f, "SELECT COUNT(*) FROM LIST_EVENTS WHERE EVENT_TEXT IN ('main only', 'no group', "
                           "'no group again')"),
                  0)
            << f;
        EXPECT_EQ(count(f, "SELECT COUNT(*) FROM LIST_EVENTS WHERE EVENT_TEXT IN ('after', 'once more', 'last')"), 3)
            << f;
        EXPECT_EQ(count(f, "SELECT LAST_NUMBER FROM CLIENT_RECEIPTS WHERE CLIENT_KEY = '" + std::string(32, 'K') + "'"), n + 6) << f;
    }
    // Committed: the lines kept for them are gone.
    EXPECT_FALSE(exists(buffer));
    writer->TerminateAndWait();
}

// The reserve file a writer killed after answering ahead leaves behind: lines of rows it committed
// and of rows it did not. The next writer stores the missing ones, once.
TEST_F(WriterFixture, ReserveFileLeftByAKilledWriterIsStoredOnce) {
    leaveTenStoredAndTwentyInTheFile("e");
    start();
    sync();
    for (const std::string &f : {main, reserve}) {
        EXPECT_EQ(count(f, "SELECT COUNT(*) FROM LIST_EVENTS WHERE EVENT_TEXT STARTING WITH 'e'"), 20) << f;
        EXPECT_EQ(count(f, "SELECT COUNT(DISTINCT EVENT_TEXT) FROM LIST_EVENTS WHERE EVENT_TEXT STARTING WITH 'e'"), 20)
            << f;
    }
    EXPECT_FALSE(exists(buffer));
    writer->TerminateAndWait();
}

// A commit that is done while its answer is lost (the connection broke just then): the writer
// takes the batch for not stored there and keeps it in the reserve file. Events that came without
// a client's key carry the writer's own, so that the replay knows them as stored. Both ways of a
// turn: answered ahead of the commit, and a turn of its own (the reserve database away).
class LostCommitAnswer : public WriterFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(LostCommitAnswer, EventsWithoutAKeyAreStoredOnce) {
    const bool reserveAway = GetParam();
    std::atomic<bool> armed{false};
    std::atomic<int> thrown{0};
    std::atomic<int> replays{0};
    const int sink = platform::log::addSink([&](platform::log::Level, const std::string &l) {
        if (l.find("Резервный файл: воспроизведение") != std::string::npos)
            ++replays;
    });
    afterCommit = [&](const evs::TDBObject &db) {
        if (&db == writer->Config.DBPair.MainDB.get() && armed.exchange(false)) {
            ++thrown;
            throw fb::Error(fb::ErrorKind::Connection, "connection lost after the commit");
        }
    };
    start();
    const int id = createGroup("G");
    ASSERT_GT(id, 0);
    if (reserveAway) {
        moveFile(reserve, reserve + ".away");
        sync(); // the writer has noticed
    }
    armed = true;
    const int n = 50;
    for (int i = 0; i < n; ++i)
        writer->Push(event(id, "keyless " + std::to_string(i)).release()); // no key, no session
    sync();
    ASSERT_TRUE(waitFor([&] { return thrown == 1; }));
    // The main database comes back at the next attempt and the reserve file is replayed there.
    ASSERT_TRUE(waitFor([&] { return replays >= 1; }));
    sync();
    if (reserveAway)
        moveFile(reserve + ".away", reserve);
    ASSERT_TRUE(waitFor([&] { return !exists(buffer); }));
    sync();
    writer->TerminateAndWait();
    platform::log::removeSink(sink);
    for (const std::string &f : {main, reserve}) {
        EXPECT_EQ(count(f, "SELECT COUNT(*) FROM LIST_EVENTS WHERE EVENT_TEXT STARTING WITH 'keyless '"), n) << f;
        EXPECT_EQ(count(f, "SELECT COUNT(DISTINCT EVENT_TEXT) FROM LIST_EVENTS WHERE EVENT_TEXT STARTING WITH 'keyless '"),
                  n)
            << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Turns, LostCommitAnswer, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "OwnTurn" : "AnsweredAhead"; });

// A probe of the schema that fails on a live connection is not taken for a database without
// receipts (which would store again what the reserve file holds and the database has): the
// writer leaves that database until a probe succeeds. The first transactions of every attachment
// fail while the fault is armed.
TEST_F(WriterFixture, FailedProbeIsNotTakenForADatabaseWithoutReceipts) {
    leaveTenStoredAndTwentyInTheFile("p");
    {
        fb::Attachment db;
        db.attach(main, "SYSDBA", "");
        db.execImmediate("CREATE TABLE PROBE_FAULT (N INTEGER)");
        db.execImmediate("CREATE EXCEPTION PROBE_FAULT_E 'probe fault'");
        db.execImmediate("CREATE TRIGGER PROBE_FAULT_TS ACTIVE ON TRANSACTION START AS\n"
                         "DECLARE n INTEGER;\n"
                         "DECLARE d INTEGER;\n"
                         "BEGIN\n"
                         "  n = COALESCE(CAST(RDB$GET_CONTEXT('USER_SESSION', 'TXN') AS INTEGER), 0) + 1;\n"
                         "  d = RDB$SET_CONTEXT('USER_SESSION', 'TXN', n);\n"
                         "  IF (EXISTS (SELECT 1 FROM PROBE_FAULT WHERE N >= :n)) THEN EXCEPTION PROBE_FAULT_E;\n"
                         "END");
        // Three: the probe, the creation of the receipts table and the probe after it.
        db.execImmediate("INSERT INTO PROBE_FAULT (N) VALUES (3)");
    }
    std::atomic<int> failedProbes{0};
    const int sink = platform::log::addSink([&](platform::log::Level, const std::string &l) {
        if (l.find("не прочитана её схема") != std::string::npos)
            ++failedProbes;
    });
    start();
    EXPECT_TRUE(waitFor([&] { return failedProbes >= 2; }, 5000)) << "tried again, and failed again";
    sync();
    // Disarmed from an attachment of its own, whose first transactions fail as well.
    {
        fb::Attachment db;
        db.attach(main, "SYSDBA", "");
        bool done = false;
        for (int i = 0; i < 5 && !done; ++i) {
            try {
                db.exec("DELETE FROM PROBE_FAULT");
                done = true;
            } catch (const fb::Error &) {
            }
        }
        ASSERT_TRUE(done);
        EXPECT_EQ(fb::asInt(db.query("SELECT COUNT(*) FROM LIST_EVENTS")[0][0]), 10) << "nothing stored meanwhile";
    }
    ASSERT_TRUE(waitFor([&] { return !exists(buffer); }));
    sync();
    writer->TerminateAndWait();
    platform::log::removeSink(sink);
    for (const std::string &f : {main, reserve}) {
        EXPECT_EQ(count(f, "SELECT COUNT(*) FROM LIST_EVENTS WHERE EVENT_TEXT STARTING WITH 'p'"), 20) << f;
        EXPECT_EQ(count(f, "SELECT COUNT(DISTINCT EVENT_TEXT) FROM LIST_EVENTS WHERE EVENT_TEXT STARTING WITH 'p'"), 20)
            << f;
    }
}

TEST_F(WriterFixture, ReserveGoneAndBackIsReplayedFromTheReserveFile) {
    start();
    ASSERT_TRUE(writer->IsConnected());
    int id = createGroup("G");
    ASSERT_EQ(id, 1);
    writer->Push(event(id, "a").release());
    sync();
    // The reserve database goes away under the open connection.
    moveFile(reserve, reserve + ".away");
    ASSERT_TRUE(waitFor([&] {
        writer->Push(event(id, "probe").release());
        sync();
        return exists(buffer);
    }));
    for (int i = 0; i < 5; ++i)
        writer->Push(event(id, "b" + std::to_string(i)).release());
    sync();
    std::string text = *platform::readFile(buffer);
    EXPECT_EQ(text.rfind("DB=R\t Act=6", 0), 0u);
    EXPECT_EQ(text.find("DB=M"), std::string::npos);
    long long inMain = count(main, "SELECT COUNT(*) FROM LIST_EVENTS");
    moveFile(reserve + ".away", reserve);
    ASSERT_TRUE(waitFor([&] { return !exists(buffer); }));
    sync();
    EXPECT_EQ(count(reserve, "SELECT COUNT(*) FROM LIST_EVENTS"), inMain);
    EXPECT_EQ(count(reserve, "SELECT COUNT(*) FROM LIST_EVENTS WHERE EVENT_TEXT = 'b4'"), 1);
    writer->TerminateAndWait();
}

TEST_F(WriterFixture, MainShutDownAndBackOnlineTakesTheEventsInTheSameProcess) {
    start();
    int id = createGroup("G");
    writer->Push(event(id, "before").release());
    sync();
    // Shut down under the open connection: the writes fail there and go to the reserve file.
    ASSERT_EQ(testing_support::shutDownDatabase(main), "");
    ASSERT_TRUE(waitFor([&] {
        writer->Push(event(id, "while down").release());
        sync();
        return exists(buffer);
    }));
    EXPECT_EQ(platform::readFile(buffer)->rfind("DB=M\t Act=6", 0), 0u);
    // Back online: the writer attaches again by itself and the main database gets them.
    ASSERT_EQ(testing_support::bringDatabaseOnline(main), "");
    ASSERT_TRUE(waitFor([&] { return !exists(buffer); }));
    writer->Push(event(id, "after").release());
    sync();
    long long down = count(main, "SELECT COUNT(*) FROM LIST_EVENTS WHERE EVENT_TEXT = 'while down'");
    EXPECT_GE(down, 1);
    EXPECT_EQ(down, count(reserve, "SELECT COUNT(*) FROM LIST_EVENTS WHERE EVENT_TEXT = 'while down'"));
    EXPECT_EQ(count(main, "SELECT COUNT(*) FROM LIST_EVENTS WHERE EVENT_TEXT = 'after'"), 1);
    writer->TerminateAndWait();
}

TEST_F(WriterFixture, MainDownGivesGroupIdsFromTheReserveAndReplaysThemIntoMain) {
    moveFile(main, main + ".away");
    start();
    ASSERT_TRUE(writer->IsConnected());
    int id = createGroup("G");
    ASSERT_EQ(id, 1);
    writer->Push(event(id, std::string(1500, 'x')).release()); // longer than EVENT_TEXT: cut, not lost
    auto *d = new TEvsObj_SetGrpDescr;
    d->GroupId = id;
    d->Description = "описание";
    writer->Push(d);
    sync();
    std::string text = *platform::readFile(buffer);
    EXPECT_EQ(text.rfind("DB=M\t Act=1\t GrpId=1", 0), 0u) << text;
    moveFile(main + ".away", main);
    ASSERT_TRUE(waitFor([&] { return !exists(buffer); }));
    sync();
    for (const std::string &f : {main, reserve}) {
        EXPECT_EQ(count(f, "SELECT COUNT(*) FROM LIST_EVENTS WHERE CHAR_LENGTH(EVENT_TEXT) = 1000"), 1);
        auto g = rows(f, "SELECT GROUP_DESCRIPTION FROM GROUPS_LIST WHERE GROUP_ID = 1");
        ASSERT_EQ(g.size(), 1u);
        EXPECT_EQ(platform::fromCp1251(fb::asText(g[0][0])), "описание");
    }
    EXPECT_EQ(createGroup("H"), 2); // both generators went on from the same id
    writer->TerminateAndWait();
    EXPECT_EQ(count(main, "SELECT COUNT(*) FROM GROUPS_LIST WHERE GROUP_ID = 2"), 1);
}

TEST_F(WriterFixture, BothDownRefusesWaitingRequestsAndKeepsEvents) {
    moveFile(main, main + ".away");
    moveFile(reserve, reserve + ".away");
    start();
    EXPECT_FALSE(writer->IsConnected());
    writer->TerminateAndWait();
    // Started anew with the databases back, a writer whose databases drop takes the events to the file.
    moveFile(main + ".away", main);
    moveFile(reserve + ".away", reserve);
    start();
    int id = createGroup("G");
    moveFile(main, main + ".away");
    moveFile(reserve, reserve + ".away");
    ASSERT_TRUE(waitFor([&] {
        writer->Push(event(id, "lost?").release());
        sync();
        return exists(buffer) && platform::readFile(buffer)->find("DB=MR") != std::string::npos;
    }));
    EXPECT_EQ(createGroup("H"), -4);
    EXPECT_EQ(platform::readFile(buffer)->find("Act=1"), std::string::npos);
    writer->TerminateAndWait();
}

TEST_F(WriterFixture, EventsWithNowhereToGoAreCountedAsLost) {
    buffer.clear(); // no reserve file
    start();
    int id = createGroup("G");
    ASSERT_GT(id, 0);
    moveFile(main, main + ".away");
    moveFile(reserve, reserve + ".away");
    ASSERT_TRUE(waitFor([&] {
        writer->Push(event(id, "nowhere").release());
        sync();
        return writer->LostCount() > 0;
    }));
    writer->TerminateAndWait();
}

// A writer killed while its commit was on its way to a Firebird server: the server may finish it
// after the next writer has begun to replay the reserve file. The writer's transaction locked the
// client's receipt row on its first read, so the replay waits for it and then reads its number.
TEST(ReceiptsOnAServer, ACommitStillOnItsWayIsWaitedForByTheReplay) {
    testing_support::FirebirdServer server;
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    const std::string file = server.dataFolder() + "Events.fdb";
    ASSERT_TRUE(evs::createEventsDatabase(server.database(file), "SYSDBA", server.password(), false, error));
    ASSERT_EQ(error, "");
    auto connect = [&](evs::TDBObject &db) {
        db.ServerIsStation = false;
        db.ServerName = "127.0.0.1/" + std::to_string(server.port());
        db.FileName = file;
        db.UserName = "SYSDBA";
        db.Password = server.password();
        ASSERT_TRUE(db.Connect(false)) << db.LastError;
        ASSERT_TRUE(db.HasReceipts);
    };
    const std::string key(32, 'L');
    auto request = [&](int seq) {
        auto e = event(1, "late " + std::to_string(seq));
        e->ClientKey = key;
        e->Seq = seq;
        return e;
    };
    evs::TDBObject killed, next;
    connect(killed);
    connect(next);
    killed.Db().exec("INSERT INTO GROUPS_LIST (GROUP_ID, GROUP_NAME, GROUP_CREATE, GROUP_DESCRIPTION) VALUES (1, 'G', "
                     "CURRENT_TIMESTAMP, 'd')");
    // Request 1 stored and committed, request 2 in the transaction whose commit is on its way.
    ClientReceipts receipts;
    for (int seq = 1; seq <= 2; ++seq) {
        killed.Db().start();
        ASSERT_FALSE(receipts.Stored(killed, key, seq));
        request(seq)->Run(killed);
        receipts.Note(key, seq);
        if (seq == 1) {
            receipts.Write(killed);
            killed.Db().commit();
            receipts.Committed();
        }
    }
    // Its reserve file holds both lines and one more.
    ReserveFile reserve;
    testing_support::TempFolder dir;
    reserve.SetPath(dir.file("Events.buf"), 100);
    for (int seq = 1; seq <= 3; ++seq)
        ASSERT_EQ(reserve.AppendAction(*request(seq), true, false), 0);
    auto replay = std::async(std::launch::async, [&] { return reserve.Replay({&next, 'M'}, {nullptr, 'R'}); });
    EXPECT_EQ(replay.wait_for(std::chrono::milliseconds(700)), std::future_status::timeout)
        << "the replay waits for the transaction that holds the receipt";
    // The late commit.
    receipts.Write(killed);
    killed.Db().commit();
    receipts.Committed();
    ASSERT_EQ(replay.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(replay.get(), 3u) << "all three lines are in the database";
    auto texts = next.Db().query("SELECT EVENT_TEXT, COUNT(*) FROM LIST_EVENTS GROUP BY EVENT_TEXT ORDER BY 1");
    next.Db().commit();
    ASSERT_EQ(texts.size(), 3u);
    for (const auto &r : texts)
        EXPECT_EQ(fb::asInt(r[1]), 1) << fb::asText(r[0]);
    EXPECT_EQ(fb::asInt(next.Db().query("SELECT LAST_NUMBER FROM CLIENT_RECEIPTS WHERE CLIENT_KEY = ?", {key})[0][0]), 3);
    EXPECT_FALSE(exists(reserve.Path()));
}

// A project with JEvents.xml for the project writer.
struct ProjectFixture : ::testing::Test {
    testing_support::TempProject project;
    std::string main;
    void write(bool limitStorage) {
        project.writeStations("LocalStationID=0\r\nQuanStations=0");
        main = makeDb(project.path("Base/Events.fdb"));
        evs::TEvsConfig cfg(project.projectFile());
        evs::TDBEvents *db = cfg.DBs.Add(project.projectFile(), 0);
        db->GUID = QUuid::createUuid();
        db->DBPair.MainDB->UserName = "SYSDBA";
        db->DBPair.LimitStorage = limitStorage;
        db->DBPair.ReserveFile = "JEvents/Buffer/E.buf";
        cfg.DBs.DefaultDB = db;
        std::string error;
        ASSERT_TRUE(cfg.SaveEvsConfig(&error)) << error;
    }
};

TEST_F(ProjectFixture, ProjectWriterAnswersCodesAndUpperCasesNames) {
    write(false);
    TDBProjObject p(project.projectFile(), "10.1.2.3");
    ASSERT_EQ(p.Start(), 0);
    int id = p.CreateGroup("MixedCase", "pw", "d");
    ASSERT_GT(id, 0);
    EXPECT_EQ(p.OpenGroup("mixedcase"), id);
    EXPECT_EQ(p.OpenGroup("nothing"), -5);
    double t = 0;
    EXPECT_EQ(p.LastEventTime(id, 255, 255, 255, 0xFFFF, t), 0);
    EXPECT_EQ(t, 0);
    EventValues v;
    v.GroupId = id;
    v.EventText = "e";
    v.EventTime = 45000.5;
    EXPECT_EQ(p.QueueEvent(v), 0);
    v.EventType = 14;
    v.ClientId = "CIPHER|1";
    v.EventTime = 45000.75;
    EXPECT_EQ(p.QueueEvent(v), 0);
    EXPECT_EQ(p.LastEventTime(id, 255, 255, 255, 0xFFFF, t), 0);
    EXPECT_NEAR(t, 45000.75, 1e-7);
    // An unknown group is a failed query, whatever else waits in the queue.
    EXPECT_EQ(p.QueueEvent(v), 0);
    EXPECT_EQ(p.LastEventTime(id + 100, 255, 255, 255, 0xFFFF, t), -5);
    std::string xml;
    EXPECT_EQ(p.CategoryListXml(xml), 0);
    EXPECT_NE(xml.find("<EventsCategsList><EvsCategs><EvsCateg><CategForNewGroups>True"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Name>MIXEDCASE</Name>"), std::string::npos);
    p.Writer().TerminateAndWait();
    auto r = rows(main, "SELECT CLIENT_ID, ALARM_CIPHER FROM LIST_EVENTS ORDER BY NUMBER");
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(fb::asText(r[0][0]).substr(0, 8), "10.1.2.3");
    EXPECT_EQ(fb::asText(r[1][0]).substr(0, 8), "10.1.2.3");
    EXPECT_EQ(fb::asText(r[1][1]), "CIPHER|1");
}

// At each start the quarantine is tried once more: what the database takes now leaves it, and
// one event of the server's own group tells what is left.
TEST_F(ProjectFixture, EachStartRetriesTheQuarantineAndRecordsWhatIsLeft) {
    write(false);
    {
        fb::Attachment db;
        db.attach(main, "SYSDBA", "");
        db.exec("INSERT INTO GROUPS_LIST (GROUP_ID, GROUP_NAME, GROUP_CREATE, GROUP_DESCRIPTION) VALUES (1, 'G', "
                "CURRENT_TIMESTAMP, 'd')");
        db.commit();
        db.execImmediate("SET GENERATOR GEN_GROUPS_LIST_ID TO 1");
    }
    // Refused when their replay ran: the first one's group has been made since.
    const std::string quarantine = project.path("JEvents/Buffer/E.buf.quarantine");
    project.makeFolder("JEvents/Buffer");
    ASSERT_TRUE(platform::replaceFile(
        quarantine, platform::toCp1251(ReserveFile::LineOf(*event(1, "taken now"), true, false) + "\r\n" +
                                       ReserveFile::LineOf(*event(99, "refused again"), true, false) + "\r\n" +
                                       "DB=M\t Act=6\t GrpId=1\t garbage\r\n")));
    const std::string own = "FROM LIST_EVENTS WHERE GROUP_ID = (SELECT GROUP_ID FROM GROUPS_LIST WHERE GROUP_NAME = "
                            "'JEVENTSCOM')";
    const struct {
        const char *start;
        const char *recorded;
    } starts[] = {
        {"first", "записано в БД строк 1, осталось строк 2"},
        {"second", "записано в БД строк 0, осталось строк 2"},
    };
    for (size_t i = 0; i < std::size(starts); ++i) {
        SCOPED_TRACE(starts[i].start);
        TDBProjObject p(project.projectFile(), "c");
        ASSERT_EQ(p.Start(), 0);
        ASSERT_TRUE(waitFor([&] { return count(main, "SELECT COUNT(*) " + own) == static_cast<long long>(i + 1); }));
        auto r = rows(main, "SELECT EVENT_TEXT " + own + " ORDER BY NUMBER DESC");
        EXPECT_EQ(platform::fromCp1251(fb::asText(r.at(0).at(0))),
                  "Карантин резервного файла " + quarantine + ": " + starts[i].recorded);
        EXPECT_EQ(count(main, "SELECT COUNT(*) FROM LIST_EVENTS WHERE EVENT_TEXT = 'taken now'"), 1);
        const std::string left = platform::readFile(quarantine).value_or("");
        EXPECT_EQ(std::count(left.begin(), left.end(), '\n'), 2) << left;
        EXPECT_NE(left.find("refused again"), std::string::npos) << left;
        EXPECT_NE(left.find("garbage"), std::string::npos) << left;
    }
    auto groups = rows(main, "SELECT GROUP_DESCRIPTION FROM GROUPS_LIST WHERE GROUP_NAME = 'JEVENTSCOM'");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(platform::fromCp1251(fb::asText(groups[0][0])), "Сервер регистрации событий");
}

TEST_F(ProjectFixture, CleanerDeletesOldEventsAfterItsWait) {
    write(true);
    std::string insert =
        "INSERT INTO GROUPS_LIST (GROUP_ID, GROUP_NAME, GROUP_CREATE, GROUP_DESCRIPTION) VALUES (1, 'G', "
        "CURRENT_TIMESTAMP, 'd')";
    {
        fb::Attachment db;
        db.attach(main, "SYSDBA", "");
        db.exec(insert);
        for (int age : {101, 99}) {
            db.exec("INSERT INTO LIST_EVENTS (GROUP_ID, CLIENT_ID, EVENT_TIMESTAMP, EVENT_DATE_UTC, EVENT_TIME_UTC, "
                    "EVENT_DATE_LOCAL, EVENT_TIME_LOCAL, EVENT_TEXT) VALUES (1, 'c', DATEADD(DAY, -" +
                    std::to_string(age) +
                    ", CURRENT_TIMESTAMP), CURRENT_DATE, CURRENT_TIME, CURRENT_DATE, "
                    "CURRENT_TIME, '" +
                    std::to_string(age) + "')");
        }
        db.commit();
    }
    TDBProjObject p(project.projectFile(), "c");
    ASSERT_EQ(p.Start(), 0);
    EXPECT_TRUE(p.CleanerRunning());
    ASSERT_TRUE(waitFor([&] { return !p.CleanerRunning(); }));
    auto r = rows(main, "SELECT EVENT_TEXT FROM LIST_EVENTS");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(fb::asText(r[0][0]), "99");
    // The daily check: not before 01:00, once a day from then on, even when a minute was skipped.
    QDateTime tomorrow = QDateTime::currentDateTime().addDays(1);
    p.DailyCheck(QDateTime(tomorrow.date(), QTime(0, 30)));
    EXPECT_FALSE(p.CleanerRunning());
    p.DailyCheck(QDateTime(tomorrow.date(), QTime(1, 7)));
    EXPECT_TRUE(p.CleanerRunning());
    EXPECT_EQ(p.LastCleanerDate(), tomorrow.date());
}

TEST(JEventsComProgram, RegistersAndUnregistersWhereClientsFindIt) {
    testing_support::TempFolder config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(config.path()));
    QString program = QString::fromStdString(platform::programFolder() + "JEventsCom");
    auto run = [&](const QString &sw) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, {sw});
        EXPECT_TRUE(p.waitForFinished(20000));
        return p.exitCode();
    };
    std::string registry = config.path() + "VERAN/registry.ini";
    EXPECT_EQ(run("-regserver"), 0);
    std::string text = platform::readFile(registry).value_or("");
    EXPECT_NE(text.find("JEventsCom /Automation"), std::string::npos) << text;
    EXPECT_NE(text.find("JEventsCom.JEventsSrv"), std::string::npos);
    EXPECT_EQ(run("/UNREGSERVER"), 0);
    text = platform::readFile(registry).value_or("");
    EXPECT_EQ(text.find("/Automation"), std::string::npos) << text;
    EXPECT_EQ(text.find("JEventsCom.JEventsSrv"), std::string::npos) << text;
}

} // namespace
