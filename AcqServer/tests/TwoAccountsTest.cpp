// Two accounts of group "veran" (neither of them root) on one project and one machine-wide
// runtime folder: a second server is refused, the events server is shared, a port lock excludes,
// both write one embedded database at once, and the events server of the second account appends
// to the reserve file that the first one's made. Needs root (it makes two temporary accounts and
// removes them).
#include "EmbeddedDb.h"
#include "FreePort.h"
#include "TempAccount.h"
#include "TempProject.h"

#include "Platform/RuntimeFolder.h"
#include "Platform/SafeFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing_support::giveToGroup;
using testing_support::TempAccount;

QString bin(const std::string &name) { return QString::fromStdString(testing_support::binDir() + "/" + name); }

const char *kEventsXml = R"(<JEvents>
  <DBs>
    <DB>
      <DefaultDB>True</DefaultDB>
      <GUID>{7A41C2E0-5B19-4D0B-8F3E-2C6D9A0B1E57}</GUID>
      <Name>Events</Name>
      <AutoCreate>True</AutoCreate>
      <IBMainCfg><ServerIsStation>True</ServerIsStation><ServerStationId>0</ServerStationId>
        <FileName>Base/Events.fdb</FileName><UserName>SYSDBA</UserName></IBMainCfg>
      <Reserving>True</Reserving>
      <IBReservCfg><ServerIsStation>True</ServerIsStation><ServerStationId>0</ServerStationId>
        <FileName>Base/unreachable/Events_R.fdb</FileName><UserName>SYSDBA</UserName></IBReservCfg>
      <ReserveFile>JEvents/Buffer/Events.buf</ReserveFile>
    </DB>
  </DBs>
</JEvents>
)";

struct Output {
    QProcess &p;
    QString text = {};
    bool waitFor(const QString &what, int timeoutMs) {
        QElapsedTimer t;
        t.start();
        while (!text.contains(what) && t.elapsed() < timeoutMs) {
            p.waitForReadyRead(100);
            text += QString::fromUtf8(p.readAll());
            if (p.state() == QProcess::NotRunning) {
                text += QString::fromUtf8(p.readAll());
                break;
            }
        }
        return text.contains(what);
    }
};

// The pid in a lock file (first line) and the file's owner.
std::pair<qint64, uid_t> lockHolder(const std::string &path) {
    QFile f(QString::fromStdString(path));
    struct stat st {};
    if (!f.open(QIODevice::ReadOnly) || ::stat(path.c_str(), &st) != 0)
        return {0, 0};
    return {f.readLine().trimmed().toLongLong(), st.st_uid};
}

int count(const std::string &db, const std::string &sql) {
    const std::string out = testing_support::runIsql(db, "SET HEADING OFF;\n" + sql + ";\n");
    const size_t at = out.find_first_of("0123456789");
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at);
}

// The lines of the reserve file that carry the text.
int reserveLines(const std::string &file, const std::string &text) {
    const std::string bytes = platform::readFile(file).value_or("");
    int n = 0;
    for (size_t at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1))
        ++n;
    return n;
}

TEST(TwoAccounts, ShareTheMachinesRuntimeFolder) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make temporary accounts";
    const group *veranGroup = ::getgrnam("veran");
    if (!veranGroup)
        GTEST_SKIP() << "group veran is missing: the set-up makes it";
    const gid_t veran = veranGroup->gr_gid;
    TempAccount first, other;
    ASSERT_TRUE(first.made() && other.made()) << "useradd failed";
    {
        QProcess probe;
        other.adopt(probe);
        probe.start("/bin/test", {"-x", bin("AcqServer")});
        probe.waitForFinished(10000);
        if (probe.exitCode() != 0)
            GTEST_SKIP() << "the program folder is closed to other accounts";
    }

    testing_support::TempFolder shared;
    const std::string runtime = shared.file("run");
    ::mkdir(runtime.c_str(), 0700);
    testing_support::TempProject project;
    project.writeStations("LocalStationID=0\r\nMyUDP_port=" + std::to_string(testing_support::freeUdpPortPair()));
    project.writeText("JEvents/JEvents.xml", kEventsXml, true);
    project.makeFolder("Base");
    // The reserve database cannot be reached: every event is kept for it in the reserve file.
    project.writeText("Base/unreachable", "a file, no folder");
    testing_support::EmbeddedDb table(project.path("DB/shared.fdb"));
    table.isql("CREATE TABLE T (TAG VARCHAR(20), N INTEGER);");
    giveToGroup(shared.path(), veran);
    giveToGroup(project.folder(), veran);
    const std::string reserveFile = project.path("JEvents/Buffer/Events.buf");

    // Both accounts: the runtime folder of this test, settings of their own; the engine's lock
    // folder is left for the programs to find there.
    auto envOf = [&](const std::string &home, uid_t owner) {
        ::mkdir(home.c_str(), 0700);
        ::chown(home.c_str(), owner, veran);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("FIREBIRD_LOCK");
        env.insert("VERAN_RUNTIME_DIR", QString::fromStdString(runtime));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/config"));
        env.insert("HOME", QString::fromStdString(home));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    };
    const QProcessEnvironment firstEnv = envOf(shared.file("first-home"), first.uid());
    const QProcessEnvironment otherEnv = envOf(shared.file("other-home"), other.uid());
    // The first account's programs run with the umask a desktop session leaves (022): what they
    // make for the project's group is shared all the same.
    auto asFirst = [&](QProcess &p) {
        p.setProcessEnvironment(firstEnv);
        first.adopt(p, 022);
    };
    auto asOther = [&](QProcess &p) {
        p.setProcessEnvironment(otherEnv);
        other.adopt(p);
    };
    const QString projectFile = QString::fromStdString(project.projectFile());

    // The first account's server, with its events server.
    QProcess server;
    asFirst(server);
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(bin("AcqServer"), {projectFile, "nosplash"});
    Output serverOut{server};
    ASSERT_TRUE(serverOut.waitFor(QString::fromUtf8("Сервер запущен"), 30000)) << serverOut.text.toStdString();
    std::string eventsLock;
    for (const QString &f : QDir(QString::fromStdString(runtime)).entryList({"jevents-*.sock.lock"}))
        eventsLock = runtime + "/" + f.toStdString();
    ASSERT_FALSE(eventsLock.empty()) << "the events server's lock is in the shared runtime folder";
    const auto eventsServer = lockHolder(eventsLock);
    EXPECT_EQ(eventsServer.second, first.uid());

    // A second server of the other account on the same project is refused.
    {
        QProcess second;
        asOther(second);
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(bin("AcqServer"), {projectFile, "nosplash"});
        ASSERT_TRUE(second.waitForFinished(20000));
        const QString out = QString::fromUtf8(second.readAll());
        EXPECT_EQ(second.exitCode(), 1) << out.toStdString();
        EXPECT_TRUE(out.contains(QString::fromStdString("уже запущен под учётной записью " + first.name())))
            << out.toStdString();
    }

    // The other account's program records through the same events server.
    {
        QProcess client;
        asOther(client);
        client.start(bin("EventsTestClient"), {projectFile, "TWOACCOUNTS", "20", "other"});
        ASSERT_TRUE(client.waitForFinished(60000));
        const QString out = QString::fromUtf8(client.readAllStandardOutput());
        EXPECT_TRUE(out.startsWith("ok 20")) << out.toStdString() << client.readAllStandardError().toStdString();
        EXPECT_EQ(lockHolder(eventsLock), eventsServer) << "no second events server";
        for (pid_t pid : other.processes())
            ADD_FAILURE() << "a process of the other account is left: " << pid;
    }

    // A port lock of the first account excludes the other one until it is released.
    {
        QProcess holder, probe;
        asFirst(holder);
        asOther(probe);
        holder.start(bin("testmods/LockProbe"), {"ploxmutex7.lock"});
        Output held{holder};
        ASSERT_TRUE(held.waitFor("locked", 10000)) << held.text.toStdString();
        probe.start(bin("testmods/LockProbe"), {"ploxmutex7.lock"});
        Output out{probe};
        EXPECT_TRUE(out.waitFor("waiting", 10000)) << out.text.toStdString();
        EXPECT_FALSE(out.waitFor("locked", 700)) << "the other account waits";
        holder.closeWriteChannel();
        holder.waitForFinished(5000);
        EXPECT_TRUE(out.waitFor("locked", 10000)) << out.text.toStdString();
        probe.closeWriteChannel();
        probe.waitForFinished(5000);
    }

    // Both accounts write one embedded database at once.
    {
        QProcess mine, theirs;
        asFirst(mine);
        asOther(theirs);
        const QString db = QString::fromStdString(table.path());
        mine.start(bin("testmods/FbWriter"), {db, "FIRST", "200"});
        theirs.start(bin("testmods/FbWriter"), {db, "OTHER", "200"});
        ASSERT_TRUE(mine.waitForFinished(60000));
        ASSERT_TRUE(theirs.waitForFinished(60000));
        EXPECT_EQ(mine.exitCode(), 0) << mine.readAllStandardError().toStdString();
        EXPECT_EQ(theirs.exitCode(), 0) << theirs.readAllStandardError().toStdString();
    }

    server.terminate();
    ASSERT_TRUE(server.waitForFinished(20000));
    // The events server ends with its last client.
    QLockFile ended(QString::fromStdString(eventsLock));
    ended.setStaleLockTime(0);
    EXPECT_TRUE(ended.tryLock(20000));
    ended.unlock();
    EXPECT_GT(reserveLines(reserveFile, "DB=R"), 0) << "the first account's events server made the reserve file";
    EXPECT_EQ(reserveLines(reserveFile, "other"), 20);

    // Later the other account's own events server keeps its events in the same reserve file.
    {
        QProcess client;
        asOther(client);
        client.start(bin("EventsTestClient"), {projectFile, "TWOACCOUNTS", "20", "later"});
        ASSERT_TRUE(client.waitForFinished(60000));
        const QString out = QString::fromUtf8(client.readAllStandardOutput());
        EXPECT_TRUE(out.startsWith("ok 20")) << out.toStdString() << client.readAllStandardError().toStdString();
        EXPECT_TRUE(ended.tryLock(20000)) << "its events server ends with it";
        ended.unlock();
    }
    EXPECT_EQ(reserveLines(reserveFile, "later"), 20);
    struct stat st {};
    ASSERT_EQ(::stat(reserveFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0660u);
    EXPECT_EQ(st.st_gid, veran);

    EXPECT_EQ(count(table.path(), "SELECT COUNT(*) FROM T WHERE TAG = 'FIRST'"), 200);
    EXPECT_EQ(count(table.path(), "SELECT COUNT(*) FROM T WHERE TAG = 'OTHER'"), 200);
    EXPECT_EQ(count(project.path("Base/Events.fdb"), "SELECT COUNT(*) FROM LIST_EVENTS WHERE EVENT_TEXT LIKE 'other %'"),
              20);
    EXPECT_EQ(count(project.path("Base/Events.fdb"), "SELECT COUNT(*) FROM LIST_EVENTS WHERE EVENT_TEXT LIKE 'later %'"),
              20);
}

} // namespace
