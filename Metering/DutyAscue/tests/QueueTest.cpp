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

TEST_F(Queue, RequestsComeFirstByKindThenTimeWithEmptyTimesFirst) {
    clock.setNow(dateTime(2026, 6, 10, 12, 0));
    controllers({{21, 9}, {22, 1}, {23, 1}, {24, 1}, {25, 5}, {26, -1}, {27, std::nullopt}});
    f.exec("UPDATE USPDS SET FORCED_POLL_REQ = 1, FORCED_POLL_REQ_TIME = ? WHERE ID_DOC_RECORD = 22",
           {stamp(dateTime(2026, 6, 10, 11, 0))});
    f.exec("UPDATE USPDS SET FORCED_POLL_REQ = 2, FORCED_POLL_REQ_TIME = ? WHERE ID_DOC_RECORD = 23",
           {stamp(dateTime(2026, 6, 10, 11, 30))});
    f.exec("UPDATE USPDS SET FORCED_POLL_REQ = 2, FORCED_POLL_REQ_TIME = NULL WHERE ID_DOC_RECORD = 24");
    f.exec("UPDATE USPDS SET FORCED_POLL_REQ = 1, FORCED_POLL_REQ_TIME = ? WHERE ID_DOC_RECORD = 25",
           {stamp(dateTime(2026, 6, 10, 11, 0))});
    // Excluded rows stay out even with a request of kind 2.
    f.exec("UPDATE USPDS SET FORCED_POLL_REQ = 2 WHERE ID_DOC_RECORD IN (26, 27)");
    TPollQueue q(*f.dm, {});
    // 24 (kind 2, no time), 23 (kind 2), 25 before 22 (same kind and time, higher priority), then
    // the daily cycle.
    EXPECT_EQ(claimAll(q), (std::vector<int>{24, 23, 25, 22, 21}));
}

TEST_F(Queue, ModeOneServesRequestsOnlyAndModeTwoNothing) {
    controllers({{31, 1}, {32, 1}});
    TPollQueue m1(*f.dm, {1, 60, 180, 1});
    EXPECT_EQ(m1.SelectNextController(-1), -1);
    EXPECT_FALSE(f.dm->InTransaction());
    f.exec("UPDATE USPDS SET FORCED_POLL_REQ = 1 WHERE ID_DOC_RECORD = 32");
    TPollQueue m2(*f.dm, {1, 60, 180, 2});
    EXPECT_EQ(m2.SelectNextController(-1), -1);
    EXPECT_EQ(m1.SelectNextController(-1), 32);
    EXPECT_EQ(m1.SelectNextController(-1), -1);
    // A named controller is served in every mode.
    EXPECT_EQ(m2.SelectNextController(31), 31);
}

TEST_F(Queue, DailyCycleOncePerDayThenTheRetryRule) {
    controllers({{41, 5}, {42, 1}});
    // 41 was polled well at 00:05 today; 42 has never been polled.
    f.exec("UPDATE USPDS SET POLL_START_TIME = ?, LAST_GOOD_POLL_TIME = ?, POLL_RESULT = 1 WHERE ID_DOC_RECORD = 41",
           {stamp(dateTime(2026, 6, 10, 0, 5)), stamp(dateTime(2026, 6, 10, 0, 6))});
    clock.setNow(dateTime(2026, 6, 10, 2, 0));
    TPollQueue q(*f.dm, {});
    EXPECT_EQ(q.SelectNextController(-1), 42);
    ASSERT_TRUE(q.FinishPoll(42, 1));
    EXPECT_EQ(q.SelectNextController(-1), -1);
    // 180 minutes after its start 41 is due again by the retry rule; 42 (started at 02:00) not yet.
    clock.setNow(dateTime(2026, 6, 10, 3, 6));
    EXPECT_EQ(q.SelectNextController(-1), 41);
    EXPECT_EQ(q.SelectNextController(-1), -1);
    // The next day the daily cycle takes both again, the higher priority first.
    ASSERT_TRUE(q.FinishPoll(41, 1));
    clock.setNow(dateTime(2026, 6, 11, 0, 1));
    EXPECT_EQ(claimAll(q), (std::vector<int>{41, 42}));
}

TEST_F(Queue, AStaleClaimIsTakenOverAndTheLateFinishIsRefused) {
    clock.setNow(dateTime(2026, 6, 10, 12, 0));
    controllers({{51, 1}, {52, 1}});
    f.exec("UPDATE USPDS SET POLL_STATE = 1, POLL_COM_PORT = 1, POLL_START_TIME = ? WHERE ID_DOC_RECORD = 51",
           {stamp(dateTime(2026, 6, 10, 10, 59))});
    f.exec("UPDATE USPDS SET POLL_STATE = 1, POLL_COM_PORT = 1, POLL_START_TIME = ? WHERE ID_DOC_RECORD = 52",
           {stamp(dateTime(2026, 6, 10, 11, 1))});
    // Both were asked for by an operator (a claim started today is due by no other rule).
    f.exec("UPDATE USPDS SET FORCED_POLL_REQ = 1");
    TPollQueue first(*f.dm, {1, 60, 180, 0}), second(*f.dm, {2, 60, 180, 0});
    EXPECT_EQ(second.SelectNextController(-1), 51); // 61 minutes old
    EXPECT_EQ(second.SelectNextController(-1), -1); // 59 minutes old
    clock.setNow(dateTime(2026, 6, 10, 12, 0, 30));
    EXPECT_FALSE(first.FinishPoll(51, 1));
    EXPECT_EQ(row(51, "POLL_STATE, POLL_COM_PORT, POLL_RESULT, LAST_GOOD_POLL_TIME"), "1|2||");
    EXPECT_TRUE(second.FinishPoll(51, 1));
    EXPECT_EQ(row(51, "POLL_STATE, POLL_DURATION_SEC, POLL_RESULT, LAST_GOOD_POLL_TIME, LAST_BAD_POLL_TIME"),
              "0|30|1|2026-06-10 12:00:30|");
}

TEST_F(Queue, FinishWritesTheOutcomeAndClearsTheRequest) {
    clock.setNow(dateTime(2026, 6, 10, 12, 0));
    controllers({{61, 1}, {62, 1}, {63, 1}});
    f.exec("UPDATE USPDS SET FORCED_POLL_REQ = 2, FORCED_POLL_HH_BEGIN_TIME = ?, FORCED_POLL_HH_END_TIME = ?",
           {stamp(dateTime(2026, 6, 1)), stamp(dateTime(2026, 6, 3))});
    TPollQueue q(*f.dm, {});
    ASSERT_EQ(claimAll(q).size(), 3u);
    clock.setNow(dateTime(2026, 6, 10, 12, 1, 5));
    const struct {
        int id, result;
        const char *expected;
    } cases[] = {
        {61, 0, "0|65|0|0||"},
        {62, 1, "0|65|1|0|2026-06-10 12:01:05|"},
        {63, -1, "0|65|-1|0||2026-06-10 12:01:05"},
    };
    for (auto &c : cases) {
        EXPECT_TRUE(q.FinishPoll(c.id, c.result));
        EXPECT_EQ(row(c.id, "POLL_STATE, POLL_DURATION_SEC, POLL_RESULT, FORCED_POLL_REQ, LAST_GOOD_POLL_TIME, "
                            "LAST_BAD_POLL_TIME"),
                  c.expected)
            << c.id;
        // The window columns keep their values.
        EXPECT_EQ(row(c.id, "FORCED_POLL_HH_BEGIN_TIME"), "2026-06-01 00:00:00");
    }
    EXPECT_FALSE(q.FinishPoll(99, 1));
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
