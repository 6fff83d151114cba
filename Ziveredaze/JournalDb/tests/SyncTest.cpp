// The synchronisation functions of the journal database between two processes on one database:
// this test's own engine and isql-fb's, both in Classic mode of the project's Firebird root.
#include "JournalDbFixture.h"

#include "EmbeddedDb.h"
#include "TempProject.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class SyncObjects : public ::testing::Test {
  protected:
    void SetUp() override {
        jdb_test::createJournalDb(file);
        db.attach(file, "SYSDBA", {}, "WIN1251");
    }

    int wait(const std::string &name, const std::string &owner, int lifetimeSec, int waitMs) {
        return static_cast<int>(fb::asInt(db.query("SELECT UDF_RES FROM WAIT_FOR_SYNC_OBJ_PROC(?, ?, ?, ?)",
                                                   {name, owner, int64_t(lifetimeSec), int64_t(waitMs)})
                                              .at(0)
                                              .at(0)));
    }
    int release(const std::string &name, const std::string &owner) {
        return static_cast<int>(fb::asInt(
            db.query("SELECT UDF_RES FROM RELEASE_SYNC_OBJ_PROC(?, ?, ?)", {name, owner, int64_t(1)}).at(0).at(0)));
    }

    testing_support::TempFolder dir;
    std::string file = dir.file("sync.fdb");
    fb::Attachment db;
};

// The answer of the other process (isql-fb) to one statement giving "R=<result>".
int otherProcess(const std::string &file, const std::string &select) {
    const std::string out = testing_support::runIsql(file, "SELECT 'R=' || UDF_RES FROM " + select + ";");
    QRegularExpressionMatch m = QRegularExpression("R=(-?\\d+)").match(QString::fromStdString(out));
    EXPECT_TRUE(m.hasMatch()) << out;
    return m.hasMatch() ? m.captured(1).toInt() : -100;
}

TEST_F(SyncObjects, OneHolderAtATimeAcrossProcesses) {
    ASSERT_EQ(wait("poll", "A", 3, 0), 0);
    QElapsedTimer held;
    held.start();
    // The other process waits its 300 ms and does not get the lock.
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(otherProcess(file, "WAIT_FOR_SYNC_OBJ_PROC('poll', 'B', 3, 300)"), 1);
    EXPECT_GE(t.elapsed(), 300);
    // Nor may it release the lock of another owner; the owner takes its own lock again.
    EXPECT_EQ(otherProcess(file, "RELEASE_SYNC_OBJ_PROC('poll', 'B', 1)"), 1);
    EXPECT_EQ(wait("poll", "A", 3, 0), 0);
    held.restart();

    // The same name on another database is another lock.
    const std::string other = dir.file("other.fdb");
    jdb_test::createJournalDb(other);
    EXPECT_EQ(otherProcess(other, "WAIT_FOR_SYNC_OBJ_PROC('poll', 'B', 3, 0)"), 0);

    // Once the lifetime has lapsed the other process gets it, and the first owner no longer has it.
    QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, 3100 - held.elapsed())));
    EXPECT_EQ(otherProcess(file, "WAIT_FOR_SYNC_OBJ_PROC('poll', 'B', 30, 0)"), 0);
    EXPECT_EQ(release("poll", "A"), 1);
    EXPECT_EQ(wait("poll", "A", 30, 100), 1);

    // A release hands it over at once to one who waits for it.
    QProcess waiter;
    waiter.setProcessChannelMode(QProcess::MergedChannels);
    waiter.start("isql-fb", {"-q", "-ch", "UTF8", "-user", "SYSDBA", QString::fromStdString(file)});
    ASSERT_TRUE(waiter.waitForStarted(10000));
    waiter.write("SELECT 'R=' || UDF_RES FROM WAIT_FOR_SYNC_OBJ_PROC('poll', 'C', 30, 20000);\n");
    waiter.closeWriteChannel();
    QThread::msleep(500);
    EXPECT_EQ(otherProcess(file, "RELEASE_SYNC_OBJ_PROC('poll', 'B', 1)"), 0);
    t.restart();
    ASSERT_TRUE(waiter.waitForFinished(30000));
    EXPECT_LT(t.elapsed(), 15000);
    EXPECT_TRUE(waiter.readAll().contains("R=0"));
    EXPECT_EQ(release("poll", "C"), 0);
    EXPECT_EQ(release("poll", "C"), 1);
}

TEST_F(SyncObjects, NamesAreHashedAndBounded) {
    const std::string sync = jdb_test::runtimeFolder() + "/sync";
    const struct {
        std::string name, owner;
        int expected;
    } cases[] = {
        {"../../../../tmp/escape", "A", 0},
        {"/etc/passwd", "A", 0},
        {std::string(255, 'x'), std::string(255, 'o'), 0},
        {"Опрос УСПД", "Оператор", 0},
        {"no owner", "", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wait(c.name, c.owner, 30, 0), c.expected) << c.name;
    // A null name or owner takes nothing; an empty name is this database's lock of that name.
    EXPECT_EQ(wait("", "A", 30, 0), 0);
    EXPECT_EQ(fb::asInt(db.query("SELECT UDF_RES FROM WAIT_FOR_SYNC_OBJ_PROC(NULL, 'A', 30, 0)")[0][0]), 1);
    EXPECT_EQ(fb::asInt(db.query("SELECT UDF_RES FROM WAIT_FOR_SYNC_OBJ_PROC('n', NULL, 30, 0)")[0][0]), 1);
    // Every lock is one file of the folder, named by 64 hexadecimal digits.
    const QStringList files = QDir(QString::fromStdString(sync)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_GE(files.size(), 4);
    for (const QString &f : files)
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(f).hasMatch()) << f.toStdString();
    EXPECT_FALSE(QFileInfo::exists("/tmp/escape"));
    // The owner of 255 characters holds it; one character less is another owner.
    EXPECT_EQ(wait(std::string(255, 'x'), std::string(254, 'o'), 30, 0), 1);
}

} // namespace
