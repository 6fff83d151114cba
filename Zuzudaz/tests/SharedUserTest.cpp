// The current user shared by two processes of one account.
#include "ZuzudazFixture.h"

#include "Platform/Cp1251.h"
#include "SharedUser.h"

#include <QProcess>
#include <sys/stat.h>

using namespace zuzudaz_test;

namespace {
// The tests need a second executable, because what they check has to cross a process boundary.
QString peerPath() {
    return QString::fromStdString(testing_support::binDir() + "/testmods/ZuzudazPeer");
}

// Reads the process's output line by line until one matches. Waiting goes in slices of at most 100
// ms so that this process's own Qt events keep running. A prefix that starts with '*' means
// "contains": "*(attempt 1 of 3)" matches that text anywhere in a line. Lines that don't match are
// used up, so calls must follow the order in which the output is expected.
bool waitForLine(QProcess &p, const QByteArray &prefix, QByteArray *line, int timeoutMs = 20000) {
    QElapsedTimer t;
    t.start();
    QByteArray buffer;
    while (t.elapsed() < timeoutMs) {
        if (!p.canReadLine())
            p.waitForReadyRead(100);
        QCoreApplication::processEvents();
        while (p.canReadLine()) {
            QByteArray l = p.readLine().trimmed();
            if (l.startsWith(prefix) || (prefix.startsWith('*') && l.contains(prefix.mid(1)))) {
                *line = l;
                return true;
            }
        }
        // The end of the process counts only once no complete line is left, so output printed just
        // before the exit is still matched.
        if (p.state() == QProcess::NotRunning && !p.canReadLine())
            return false;
    }
    return false;
}
} // namespace

TEST(SharedUser, FileIsPrivate) {
    PrivateEnvironment env;
    zuzudaz::SharedUser u("0123456789ABCDEF0123");
    EXPECT_EQ(u.read(), "");
    ASSERT_TRUE(u.write("Иванов"));
    EXPECT_EQ(u.read(), "Иванов");
    struct stat st {};
    ASSERT_EQ(::stat(u.filePath().toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(zuzudaz::SharedUser::folder().toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(SharedUser, ChangeInOneProcessReachesTheOthersCallbackOnItsMainThread) {
    PrivateEnvironment env;
    UsersProject project;
    // Written before the peer starts, because the peer reports this name without any login of its
    // own.
    project.shareUser("Ivanov");

    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(peerPath(), {QString::fromStdString(project.projectFile()), "TestApp"});
    QByteArray line;
    ASSERT_TRUE(waitForLine(peer, "READY", &line)) << peer.exitCode();
    EXPECT_EQ(line, "READY Ivanov"); // the project's user, logged in by "another program"

    // This process logs Petrov in through its own copy of the library.
    InitRecord rec(project.projectFile(), "TestApp", 1, 1);
    ASSERT_EQ(lib().INITIALIZE(0, &rec.rec), 0);
    // The driver must exist before CHANGEUSER, which blocks while its dialog is open; the driver's
    // timer then fires inside the dialog's event loop.
    DialogDriver login([](QDialog *d) { fillLogin(d, "Petrov", UsersProject::kPassword); });
    EXPECT_EQ(lib().CHANGEUSER(0), 0);
    EXPECT_TRUE(login.fired());

    ASSERT_TRUE(waitForLine(peer, "CHANGED", &line));
    EXPECT_EQ(line, "CHANGED Petrov MAIN=1");
    EXPECT_TRUE(peer.waitForFinished(10000));
    // The peer ends with 0 when its callback asked it to quit, and with 2 when its 20 seconds ran
    // out first.
    EXPECT_EQ(peer.exitCode(), 0);
    lib().DEINITIALIZE(0);
}

TEST(SharedUser, DropUserReachesTheOtherProcess) {
    PrivateEnvironment env;
    UsersProject project;
    project.shareUser("Petrov");
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(peerPath(), {QString::fromStdString(project.projectFile()), "TestApp"});
    QByteArray line;
    ASSERT_TRUE(waitForLine(peer, "READY", &line));
    EXPECT_EQ(line, "READY Petrov");

    InitRecord rec(project.projectFile(), "TestApp", 1, 0);
    ASSERT_EQ(lib().INITIALIZE(0, &rec.rec), 0);
    EXPECT_STREQ(lib().GETBASEUSERNAME(0), "Petrov");
    EXPECT_EQ(lib().DROPUSER(0), 0);
    ASSERT_TRUE(waitForLine(peer, "CHANGED", &line));
    EXPECT_EQ(line, "CHANGED Public MAIN=1");
    peer.waitForFinished(10000);
    lib().DEINITIALIZE(0);
}

// DBConnectsCount=N on the host's command line: N attempts, 5 seconds apart.
TEST(DbConnects, TheHostWaitsForTheUsersDatabase) {
    PrivateEnvironment env;
    UsersProject project;
    project.shareUser("Ivanov");
    std::string moved = project.dbPath() + ".away";
    ASSERT_EQ(::rename(project.dbPath().c_str(), moved.c_str()), 0);

    QProcess once, patient;
    once.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    patient.setProcessChannelMode(QProcess::MergedChannels);
    once.start(peerPath(), {QString::fromStdString(project.projectFile()), "TestApp"});
    // The peer's main() uses just its first two arguments, so the count doesn't travel through the
    // init record.
    patient.start(peerPath(), {QString::fromStdString(project.projectFile()), "TestApp", "DBConnectsCount=3"});
    ASSERT_TRUE(once.waitForFinished(10000));
    EXPECT_EQ(once.exitCode(), 5); // one attempt: INITIALIZE failed
    QByteArray line;
    ASSERT_TRUE(waitForLine(patient, "*(attempt 1 of 3)", &line, 10000));
    // The database returns only after the first attempt is known to have failed, so READY proves a
    // later attempt succeeded.
    ASSERT_EQ(::rename(moved.c_str(), project.dbPath().c_str()), 0);
    ASSERT_TRUE(waitForLine(patient, "READY", &line, 20000));
    EXPECT_EQ(line, "READY Ivanov");
    // No user change follows here, so the peer would otherwise wait out its own time limit.
    patient.kill();
    patient.waitForFinished(5000);
}
