// The controller poll queue on a journal database made by the schema script: the selection and
// claim order, the finish, the request protocol, and two poller processes sharing the real lock.
#include "DutyFixture.h"
#include "PollQueue.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

using namespace dutyascue;
using duty_test::dateTime;
using duty_test::stamp;

namespace {

class Queue : public ::testing::Test {
  protected:
    void SetUp() override { setDutyClock(&clock); }
    void TearDown() override { setDutyClock(nullptr); }

    void controllers(std::initializer_list<std::pair<int, std::optional<int>>> rows) {
        for (auto &[id, prio] : rows) {
            f.addRecord(id, 1, "<R F1=\"УСПД " + std::to_string(id) + "\"/>");
            f.addUspd(id, prio);
        }
    }
    std::string row(int id, const std::string &cols) {
        auto r = f.rows("SELECT " + cols + " FROM USPDS WHERE ID_DOC_RECORD = ?", {int64_t(id)});
        return r.empty() ? "none" : r[0];
    }
    std::vector<int> claimAll(TPollQueue &q) {
        std::vector<int> out;
        for (int id; (id = q.SelectNextController(-1)) > 0;)
            out.push_back(id);
        return out;
    }

    duty_test::TestClock clock;
    duty_test::JournalFixture f;
};

TEST_F(Queue, NeverPolledControllersAreClaimedOnceEachHighestPriorityFirst) {
    controllers({{11, 1}, {12, 5}, {13, 3}, {14, -1}, {15, std::nullopt}});
    TPollQueue q(*f.dm, {});
    EXPECT_EQ(claimAll(q), (std::vector<int>{12, 13, 11}));
    EXPECT_EQ(row(12, "POLL_STATE, POLL_COM_PORT"), "1|1");
    EXPECT_EQ(row(14, "POLL_STATE, POLL_START_TIME"), "0|");
    EXPECT_FALSE(f.dm->InTransaction());
}

TEST_F(Queue, ANamedControllerIsClaimedOnlyWhenDue) {
    clock.setNow(dateTime(2026, 6, 10, 12, 0));
    controllers({{71, 1}, {72, 1}, {73, 1}});
    f.exec("UPDATE USPDS SET LAST_GOOD_POLL_TIME = ? WHERE ID_DOC_RECORD = 71", {stamp(dateTime(2026, 6, 10, 11, 50))});
    f.exec("UPDATE USPDS SET LAST_GOOD_POLL_TIME = ? WHERE ID_DOC_RECORD = 72", {stamp(dateTime(2026, 6, 10, 8, 0))});
    f.exec("UPDATE USPDS SET POLL_STATE = 1, POLL_START_TIME = ? WHERE ID_DOC_RECORD = 73",
           {stamp(dateTime(2026, 6, 10, 11, 30))});
    TPollQueue q(*f.dm, {});
    EXPECT_EQ(q.SelectNextController(71), -1);
    EXPECT_EQ(q.SelectNextController(72), 72);
    EXPECT_EQ(q.SelectNextController(73), -1);
    EXPECT_EQ(q.SelectNextController(74), -1);
}

TEST_F(Queue, ForcedPollWindowAndTheRequestWriters) {
    clock.setNow(dateTime(2026, 6, 10, 12, 0));
    controllers({{81, 1}, {82, 1}, {83, -1}});
    TPollQueue q(*f.dm, {});
    double b = 7, e = 8;
    EXPECT_FALSE(q.ReadForcedPollWindow(81, b, e));
    {
        fb::Attachment db;
        db.attach(f.dbFile, "SYSDBA", {}, "WIN1251");
        fb::Transaction tr(db);
        EXPECT_EQ(RequestPolls(tr, {81}, kRequestValues, clock.Now()), 1);
        EXPECT_EQ(RequestPolls(tr, {82, 83}, kRequestHalfHours, clock.Now(), dateTime(2026, 6, 1), dateTime(2026, 6, 3)),
                  2);
        tr.commit();
    }
    EXPECT_TRUE(q.ReadForcedPollWindow(81, b, e));
    EXPECT_EQ(b, 7);
    EXPECT_EQ(e, 8);
    EXPECT_TRUE(q.ReadForcedPollWindow(82, b, e));
    EXPECT_DOUBLE_EQ(b, dateTime(2026, 6, 1));
    EXPECT_DOUBLE_EQ(e, dateTime(2026, 6, 3));
    EXPECT_FALSE(q.ReadForcedPollWindow(83, b, e)); // excluded
    fb::Attachment db;
    db.attach(f.dbFile, "SYSDBA", {}, "WIN1251");
    fb::Transaction tr(db);
    std::vector<PollRow> rows = ReadPollRows(tr, {81, 82});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].request, 1);
    EXPECT_DOUBLE_EQ(rows[0].requestTime, clock.Now());
    EXPECT_EQ(rows[1].request, 2);
    EXPECT_DOUBLE_EQ(rows[1].hhEnd, dateTime(2026, 6, 3));
    EXPECT_EQ(RequestPolls(tr, {81, 82}, kNoRequest, clock.Now()), 2);
    EXPECT_EQ(ReadPollRows(tr).at(1).request, 0);
}

TEST(QueueLockName, PathSeparatorsDotsDashesAndBlanksGo) {
    EXPECT_EQ(LockNameOf("C:\\Data\\Disp.gdb"), "DutyAscueCDataDispgdb");
    EXPECT_EQ(LockNameOf("/srv/my base/jour-nal.fdb"), "DutyAscuesrvmybasejournalfdb");
    const std::string a = NewOwnerId(), b = NewOwnerId();
    EXPECT_NE(a, b);
    EXPECT_EQ(a.front(), '{');
    EXPECT_EQ(a.size(), 38u);
}

// ---- two poller processes ----

// A poller in a process of its own: DUTY_DB, DUTY_PORT, DUTY_NOLOCK (set: the lock is not taken),
// DUTY_HOLD (take the lock with a lifetime of that many seconds, print "HELD" and wait to be
// killed). Otherwise it claims until nothing is claimable, printing "CLAIM <id>" per claim.
TEST(DutyChild, Poller) {
    DUTY_CHILD_ONLY();
    std::unique_ptr<TDM> dm = duty_test::connectedDm(std::getenv("DUTY_DB"));
    ASSERT_TRUE(dm->IBDb.connected());
    QueueSettings s;
    s.port = std::atoi(std::getenv("DUTY_PORT"));
    TPollQueue q(*dm, s);
    const std::string name = LockNameOf(dm->DBPath);
    if (const char *hold = std::getenv("DUTY_HOLD")) {
        ASSERT_EQ(q.WaitForSyncObject(name, "{HOLDER}", std::atoi(hold), 1000), 0);
        std::printf("HELD\n");
        std::fflush(stdout);
        QThread::sleep(60);
        return;
    }
    const bool lock = std::getenv("DUTY_NOLOCK") == nullptr;
    int idle = 0;
    while (idle < 3) {
        const std::string owner = NewOwnerId();
        if (lock)
            while (q.WaitForSyncObject(name, owner, 30, 1000) != 0) {
            }
        const int32_t id = q.SelectNextController(-1);
        if (lock)
            q.ReleaseSyncObject(name, owner, 30);
        if (id > 0) {
            std::printf("CLAIM %d\n", id);
            std::fflush(stdout);
            idle = 0;
        } else {
            // Without the lock a lost race also answers -1: go on while rows are free.
            const auto free = dm->IBDb.query("SELECT COUNT(*) FROM USPDS WHERE POLL_STATE = 0 AND POLL_PRIORITY >= 0");
            idle = fb::asInt(free.at(0).at(0)) == 0 ? idle + 1 : 0;
        }
    }
}

std::vector<int> claimsOf(const std::string &out) {
    std::vector<int> ids;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("CLAIM ", 0) == 0)
            ids.push_back(std::stoi(line.substr(6)));
    return ids;
}

class TwoPollers : public Queue {
  protected:
    // Both pollers at once; the claims of each.
    std::pair<std::vector<int>, std::vector<int>> run(bool lock) {
        QStringList env{QString::fromStdString("DUTY_DB=" + f.dbFile)};
        if (!lock)
            env << "DUTY_NOLOCK=1";
        duty_test::ChildResult r1, r2;
        QThread *t = QThread::create([&] { r2 = duty_test::runChild("DutyChild.Poller", env + QStringList{"DUTY_PORT=2"}); });
        t->start();
        r1 = duty_test::runChild("DutyChild.Poller", env + QStringList{"DUTY_PORT=1"});
        t->wait();
        delete t;
        EXPECT_EQ(r1.exitCode, 0) << r1.output;
        EXPECT_EQ(r2.exitCode, 0) << r2.output;
        return {claimsOf(r1.output), claimsOf(r2.output)};
    }
};

TEST_F(TwoPollers, ShareTheQueueThroughTheLockWithoutDoubleClaims) {
    setDutyClock(nullptr);
    controllers({{101, 1}, {102, 7}, {103, 4}});
    auto [a, b] = run(true);
    std::multiset<int> all(a.begin(), a.end());
    all.insert(b.begin(), b.end());
    EXPECT_EQ(all, (std::multiset<int>{101, 102, 103}));
    // Claimed in the order of priority, whichever poller took each.
    EXPECT_EQ(f.rows("SELECT ID_DOC_RECORD FROM USPDS ORDER BY POLL_START_TIME"),
              (std::vector<std::string>{"102", "103", "101"}));
    for (int id : a)
        EXPECT_EQ(row(id, "POLL_COM_PORT"), "1");
    for (int id : b)
        EXPECT_EQ(row(id, "POLL_COM_PORT"), "2");
}

TEST_F(TwoPollers, AFailingLockStillGivesNoDoubleClaim) {
    setDutyClock(nullptr);
    for (int id = 200; id < 240; ++id) {
        f.addRecord(id, 1, "<R/>");
        f.addUspd(id, 1);
    }
    // The lock procedure fails: the pollers go on unserialised.
    f.exec("ALTER PROCEDURE WAIT_FOR_SYNC_OBJ_PROC (SONAME VARCHAR(255), SOOWNERID VARCHAR(255), "
           "SOLIFETIMESEC INTEGER, SOWAITTIMEMS INTEGER) RETURNS (UDF_RES INTEGER) AS BEGIN UDF_RES = 1 / 0; "
           "SUSPEND; END");
    TPollQueue q(*f.dm, {});
    EXPECT_EQ(q.WaitForSyncObject("x", "y", 30, 1000), 0);
    EXPECT_FALSE(q.LastError().empty());
    auto [a, b] = run(true);
    std::multiset<int> all(a.begin(), a.end());
    all.insert(b.begin(), b.end());
    EXPECT_EQ(all.size(), 40u);
    EXPECT_EQ(std::set<int>(all.begin(), all.end()).size(), 40u) << "a row was claimed twice";
    EXPECT_EQ(f.rows("SELECT COUNT(*) FROM USPDS WHERE POLL_STATE = 1"), (std::vector<std::string>{"40"}));
}

// A poller in a process of its own that takes commands on its standard input, one a line, and
// answers each with one line: "now y m d h mi s" sets its clock ("NOW"); "claim" takes the lock,
// claims the next due controller and releases the lock ("CLAIM <id or -1>"); "claim <id>" the
// same for a named controller; "finish <id> <result>" finishes a poll under the lock
// ("FINISH 1" or "FINISH 0"). DUTY_DB, DUTY_PORT and DUTY_MODE give the queue's settings.
TEST(DutyChild, QueuePoller) {
    DUTY_CHILD_ONLY();
    duty_test::TestClock clock;
    setDutyClock(&clock);
    std::unique_ptr<TDM> dm = duty_test::connectedDm(std::getenv("DUTY_DB"));
    ASSERT_TRUE(dm->IBDb.connected());
    QueueSettings s;
    s.port = std::atoi(std::getenv("DUTY_PORT"));
    s.mode = std::getenv("DUTY_MODE") ? std::atoi(std::getenv("DUTY_MODE")) : 0;
    TPollQueue q(*dm, s);
    const std::string name = LockNameOf(dm->DBPath);
    auto locked = [&](auto &&step) {
        const std::string owner = NewOwnerId();
        while (q.WaitForSyncObject(name, owner, 30, 1000) != 0) {
        }
        const auto r = step();
        q.ReleaseSyncObject(name, owner, 30);
        return r;
    };
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "now") {
            int y, m, d, h, mi, sec;
            in >> y >> m >> d >> h >> mi >> sec;
            clock.setNow(dateTime(y, m, d, h, mi, sec));
            std::printf("NOW\n");
        } else if (command == "claim") {
            int id = -1;
            in >> id;
            std::printf("CLAIM %d\n", locked([&] { return q.SelectNextController(id); }));
        } else if (command == "finish") {
            int id = 0, result = 0;
            in >> id >> result;
            std::printf("FINISH %d\n", locked([&] { return q.FinishPoll(id, result) ? 1 : 0; }));
        } else {
            break;
        }
        std::fflush(stdout);
    }
    setDutyClock(nullptr);
}

// The parent's side of one such poller.
class PollerProcess {
  public:
    PollerProcess(const std::string &db, int port, int mode = 0) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("DUTY_CHILD", "1");
        e.insert("DUTY_DB", QString::fromStdString(db));
        e.insert("DUTY_PORT", QString::number(port));
        e.insert("DUTY_MODE", QString::number(mode));
        p_.setProcessEnvironment(e);
        p_.setProcessChannelMode(QProcess::SeparateChannels);
        p_.start(QFile::symLinkTarget("/proc/self/exe"), {"--gtest_filter=DutyChild.QueuePoller"});
        p_.waitForStarted();
    }
    ~PollerProcess() {
        p_.closeWriteChannel();
        if (!p_.waitForFinished(20000)) {
            p_.kill();
            p_.waitForFinished();
        }
    }
    // Sends one command and gives the answer's value ("CLAIM 12" gives "12"); "" when none came.
    std::string ask(const std::string &command) {
        p_.write(QByteArray::fromStdString(command + "\n"));
        p_.waitForBytesWritten(5000);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000 && p_.state() == QProcess::Running) {
            while (p_.canReadLine()) {
                const std::string line = p_.readLine().trimmed().toStdString();
                if (line.rfind("NOW", 0) == 0 || line.rfind("CLAIM ", 0) == 0 || line.rfind("FINISH ", 0) == 0)
                    return line.substr(line.find(' ') == std::string::npos ? line.size() : line.find(' ') + 1);
            }
            p_.waitForReadyRead(100);
        }
        return {};
    }
    int claim(int id = -1) {
        const std::string v = ask("claim " + std::to_string(id));
        return v.empty() ? 0 : std::stoi(v);
    }
    bool finish(int id, int result) { return ask("finish " + std::to_string(id) + " " + std::to_string(result)) == "1"; }
    void now(int y, int m, int d, int h = 0, int mi = 0, int sec = 0) {
        ask("now " + std::to_string(y) + " " + std::to_string(m) + " " + std::to_string(d) + " " + std::to_string(h) +
            " " + std::to_string(mi) + " " + std::to_string(sec));
    }

  private:
    QProcess p_;
};
// Two poller processes on ports 1 and 2, each claim through the real lock, with rows set directly.
class TwoQueuePollers : public Queue {
  protected:
    PollerProcess &one() {
        if (!one_)
            one_ = std::make_unique<PollerProcess>(f.dbFile, 1, mode1_);
        return *one_;
    }
    PollerProcess &two() {
        if (!two_)
            two_ = std::make_unique<PollerProcess>(f.dbFile, 2, mode2_);
        return *two_;
    }
    void both(int y, int m, int d, int h = 0, int mi = 0, int sec = 0) {
        one().now(y, m, d, h, mi, sec);
        two().now(y, m, d, h, mi, sec);
    }
    int mode1_ = 0, mode2_ = 0;
    std::unique_ptr<PollerProcess> one_, two_;
};

TEST_F(TwoQueuePollers, RequestsComeFirstByKindThenTimeWithEmptyTimesFirst) {
    controllers({{21, 9}, {22, 1}, {23, 1}, {24, 1}, {25, 5}, {26, -1}, {27, std::nullopt}});
    f.exec("UPDATE USPDS SET FORCED_POLL_REQ = 1, FORCED_POLL_REQ_TIME = ? WHERE ID_DOC_RECORD = 22",
           {stamp(dateTime(2026, 6, 10, 11, 0))});
    f.exec("UPDATE USPDS SET FORCED_POLL_REQ = 2, FORCED_POLL_REQ_TIME = ? WHERE ID_DOC_RECORD = 23",
           {stamp(dateTime(2026, 6, 10, 11, 30))});
    f.exec("UPDATE USPDS SET FORCED_POLL_REQ = 2, FORCED_POLL_REQ_TIME = NULL WHERE ID_DOC_RECORD = 24");
    f.exec("UPDATE USPDS SET FORCED_POLL_REQ = 1, FORCED_POLL_REQ_TIME = ? WHERE ID_DOC_RECORD = 25",
           {stamp(dateTime(2026, 6, 10, 11, 0))});
    // Excluded rows (priority -1 or none) stay out even with a request of kind 2.
    f.exec("UPDATE USPDS SET FORCED_POLL_REQ = 2 WHERE ID_DOC_RECORD IN (26, 27)");
    both(2026, 6, 10, 12, 0);
    // 24 (kind 2, no time), 23 (kind 2), 25 before 22 (same kind and time, higher priority), then
    // the daily cycle; the pollers take turns.
    std::vector<int> claims;
    for (int i = 0; i < 4; ++i) {
        claims.push_back(one().claim());
        claims.push_back(two().claim());
    }
    EXPECT_EQ(claims, (std::vector<int>{24, 23, 25, 22, 21, -1, -1, -1}));
    EXPECT_EQ(f.rows("SELECT ID_DOC_RECORD, POLL_COM_PORT FROM USPDS WHERE POLL_STATE = 1 ORDER BY 1"),
              (std::vector<std::string>{"21|1", "22|2", "23|2", "24|1", "25|1"}));
    EXPECT_EQ(row(26, "POLL_STATE, POLL_START_TIME"), "0|");
    EXPECT_EQ(row(27, "POLL_STATE, POLL_START_TIME"), "0|");
}

TEST_F(TwoQueuePollers, ModeOneServesRequestsOnlyAndModeTwoNothing) {
    controllers({{31, 1}, {32, 1}});
    mode1_ = 1;
    mode2_ = 2;
    EXPECT_EQ(one().claim(), -1);
    f.exec("UPDATE USPDS SET FORCED_POLL_REQ = 1 WHERE ID_DOC_RECORD = 32");
    EXPECT_EQ(two().claim(), -1);
    EXPECT_EQ(one().claim(), 32);
    EXPECT_EQ(one().claim(), -1);
    // A named controller is served in every mode.
    EXPECT_EQ(two().claim(31), 31);
    EXPECT_EQ(f.rows("SELECT ID_DOC_RECORD, POLL_COM_PORT FROM USPDS ORDER BY 1"),
              (std::vector<std::string>{"31|2", "32|1"}));
}

TEST_F(TwoQueuePollers, DailyCycleOncePerDayThenTheRetryRule) {
    controllers({{41, 5}, {42, 1}});
    // 41 was polled well at 00:05 today; 42 has never been polled.
    f.exec("UPDATE USPDS SET POLL_START_TIME = ?, LAST_GOOD_POLL_TIME = ?, POLL_RESULT = 1 WHERE ID_DOC_RECORD = 41",
           {stamp(dateTime(2026, 6, 10, 0, 5)), stamp(dateTime(2026, 6, 10, 0, 6))});
    both(2026, 6, 10, 2, 0);
    EXPECT_EQ(one().claim(), 42);
    EXPECT_TRUE(one().finish(42, 1));
    EXPECT_EQ(two().claim(), -1);
    EXPECT_EQ(one().claim(), -1);
    // 180 minutes after its start 41 is due again by the retry rule; 42 (started at 02:00) not yet.
    both(2026, 6, 10, 3, 6);
    EXPECT_EQ(two().claim(), 41);
    EXPECT_EQ(one().claim(), -1);
    EXPECT_TRUE(two().finish(41, 1));
    // The next day the daily cycle takes both again, the higher priority first.
    both(2026, 6, 11, 0, 1);
    EXPECT_EQ(one().claim(), 41);
    EXPECT_EQ(two().claim(), 42);
    EXPECT_EQ(one().claim(), -1);
}

TEST_F(TwoQueuePollers, AStaleClaimIsTakenOverAndTheLateFinishIsRefused) {
    controllers({{51, 2}, {52, 1}});
    // Both were asked for by an operator (a claim started today is due by no other rule).
    f.exec("UPDATE USPDS SET FORCED_POLL_REQ = 1");
    one().now(2026, 6, 10, 10, 59);
    EXPECT_EQ(one().claim(), 51);
    one().now(2026, 6, 10, 11, 1);
    EXPECT_EQ(one().claim(), 52);
    two().now(2026, 6, 10, 12, 0);
    EXPECT_EQ(two().claim(), 51); // 61 minutes old
    EXPECT_EQ(two().claim(), -1); // 59 minutes old
    both(2026, 6, 10, 12, 0, 30);
    EXPECT_FALSE(one().finish(51, 1));
    EXPECT_EQ(row(51, "POLL_STATE, POLL_COM_PORT, POLL_RESULT, LAST_GOOD_POLL_TIME"), "1|2||");
    EXPECT_TRUE(two().finish(51, 1));
    EXPECT_EQ(row(51, "POLL_STATE, POLL_DURATION_SEC, POLL_RESULT, LAST_GOOD_POLL_TIME, LAST_BAD_POLL_TIME"),
              "0|30|1|2026-06-10 12:00:30|");
    // The first poller's own claim of 52 is still good.
    EXPECT_TRUE(one().finish(52, 1));
    EXPECT_EQ(row(52, "POLL_STATE, POLL_COM_PORT, POLL_RESULT"), "0|1|1");
}

TEST_F(TwoQueuePollers, FinishWritesTheOutcomeAndClearsTheRequest) {
    controllers({{61, 3}, {62, 2}, {63, 1}});
    f.exec("UPDATE USPDS SET FORCED_POLL_REQ = 2, FORCED_POLL_HH_BEGIN_TIME = ?, FORCED_POLL_HH_END_TIME = ?",
           {stamp(dateTime(2026, 6, 1)), stamp(dateTime(2026, 6, 3))});
    both(2026, 6, 10, 12, 0);
    EXPECT_EQ(one().claim(), 61);
    EXPECT_EQ(two().claim(), 62);
    EXPECT_EQ(one().claim(), 63);
    both(2026, 6, 10, 12, 1, 5);
    // Another poller's claim is not finished by this one.
    EXPECT_FALSE(two().finish(61, 1));
    EXPECT_FALSE(one().finish(99, 1));
    const struct {
        int id, result;
        bool first;
        const char *expected;
    } cases[] = {
        {61, 0, true, "0|65|0|0||"}, // result 0 touches neither time
        {62, 1, false, "0|65|1|0|2026-06-10 12:01:05|"},
        {63, -1, true, "0|65|-1|0||2026-06-10 12:01:05"},
    };
    for (auto &c : cases) {
        EXPECT_TRUE((c.first ? one() : two()).finish(c.id, c.result)) << c.id;
        EXPECT_EQ(row(c.id, "POLL_STATE, POLL_DURATION_SEC, POLL_RESULT, FORCED_POLL_REQ, LAST_GOOD_POLL_TIME, "
                            "LAST_BAD_POLL_TIME"),
                  c.expected)
            << c.id;
        // The window columns keep their values.
        EXPECT_EQ(row(c.id, "FORCED_POLL_HH_BEGIN_TIME"), "2026-06-01 00:00:00");
    }
}

TEST_F(Queue, LockContractAcrossProcesses) {
    QProcess holder;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("DUTY_CHILD", "1");
    e.insert("DUTY_DB", QString::fromStdString(f.dbFile));
    e.insert("DUTY_PORT", "1");
    e.insert("DUTY_HOLD", "2");
    holder.setProcessEnvironment(e);
    holder.start(QFile::symLinkTarget("/proc/self/exe"), {"--gtest_filter=DutyChild.Poller"});
    ASSERT_TRUE(holder.waitForStarted());
    QByteArray out;
    QElapsedTimer started;
    started.start();
    while (!out.contains("HELD") && started.elapsed() < 60000 && holder.state() == QProcess::Running) {
        holder.waitForReadyRead(200);
        out += holder.readAll();
    }
    ASSERT_TRUE(out.contains("HELD")) << out.toStdString();
    QElapsedTimer held;
    held.start();
    TPollQueue q(*f.dm, {});
    const std::string name = LockNameOf(f.dm->DBPath);
    QElapsedTimer t;
    t.start();
    EXPECT_NE(q.WaitForSyncObject(name, "{OTHER}", 2, 300), 0);
    EXPECT_GE(t.elapsed(), 250);
    // A release by another owner changes nothing.
    q.ReleaseSyncObject(name, "{OTHER}", 30);
    EXPECT_NE(q.WaitForSyncObject(name, "{OTHER}", 2, 0), 0);
    // The holder is killed; its lease lapses after its lifetime.
    holder.kill();
    holder.waitForFinished();
    int got = -1;
    while (got != 0 && held.elapsed() < 8000)
        got = q.WaitForSyncObject(name, "{OTHER}", 2, 500);
    EXPECT_EQ(got, 0);
    EXPECT_GE(held.elapsed(), 1500);
    // Held by its owner now: taken again at once, and freed by its release.
    EXPECT_EQ(q.WaitForSyncObject(name, "{OTHER}", 2, 0), 0);
    q.ReleaseSyncObject(name, "{OTHER}", 30);
    EXPECT_EQ(q.WaitForSyncObject(name, "{THIRD}", 2, 0), 0);
}

} // namespace
