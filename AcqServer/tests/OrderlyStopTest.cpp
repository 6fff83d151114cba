// SIGTERM stops the server in its own order: every module's STOPPROCESS runs while its database
// connections still work, so the archive logger's last batch and break points reach the database;
// a stop of the whole control group (the service's) loses no event the server was told is recorded.
#include "ArchiveStore.h"
#include "ArchiveTestProject.h"
#include "EmbeddedDb.h"
#include "FreePort.h"

#include "Platform/Cp1251.h"
#include "Platform/SafeFile.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(OrderlyStop, SigtermWritesTheLoggersLastBatchAndBreakPointToTheDatabase) {
    // One TagCalc passport changing every 100 ms, archived on changes; the logger flushes only at
    // its stop, so every sample is still in memory when the signal comes.
    archivedb::ArchiveTestProject proj({{1, 0, 1, 1, 1}},
                                       "<Cfg><WrOnPeriod>False</WrOnPeriod><WrOnChanges>True</WrOnChanges>"
                                       "<WrOnChangesCfg><Sensitivity>0</Sensitivity></WrOnChangesCfg></Cfg>");
    proj.project.writeStations("LocalStationID=0\r\nMyName=Станция 1\r\nMyUDP_port=" +
                               std::to_string(testing_support::freeUdpPortPair()));
    proj.project.writeText("AcqServer/TagCalc.xml",
                           "<TagCalc><PasspType Id=\"1\" Name=\"T\"><Group Id=\"1\" Name=\"G\">"
                           "<Passport Id=\"1\" Cipher=\"T1\" Name=\"T1\" Kind=\"1\" Value=\"0\" Signal=\"ramp\" "
                           "Period=\"5\" Min=\"0\" Max=\"100\" Update=\"100\"/></Group></PasspType></TagCalc>",
                           true);
    testing_support::TempFolder home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VERAN_RUNTIME_DIR", QString::fromStdString(home.file("run")));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home.file("config")));
    env.insert("VERAN_TPR_FLUSH_MSEC", "600000");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess server;
    server.setProcessEnvironment(env);
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(QString::fromStdString(testing_support::binDir() + "/AcqServer"),
                 {QString::fromStdString(proj.project.projectFile()), "nosplash"});
    QString out;
    QElapsedTimer t;
    t.start();
    while (!out.contains(QString::fromUtf8("Сервер запущен")) && t.elapsed() < 20000 &&
           server.state() != QProcess::NotRunning) {
        server.waitForReadyRead(100);
        out += QString::fromUtf8(server.readAll());
    }
    ASSERT_TRUE(out.contains(QString::fromUtf8("Сервер запущен"))) << out.toStdString();
    server.waitForReadyRead(1500); // samples pile up in the logger
    server.terminate();
    ASSERT_TRUE(server.waitForFinished(20000));
    out += QString::fromUtf8(server.readAll());
    EXPECT_EQ(server.exitCode(), 0) << out.toStdString();

    archivedb::ArchiveConnection c(proj.dbFile(), "SYSDBA", "");
    c.open();
    const std::vector<archivedb::Entry> entries = c.readRange(1, 0, INT64_MAX / 2);
    ASSERT_GE(entries.size(), 6u) << out.toStdString();
    EXPECT_EQ(entries.back().sample.PasspQuality, 255) << "the break point of the stop";
    const QFileInfo buffer(QString::fromStdString(proj.project.path("JLogger/" + proj.guid.substr(1, 36) + ".jdb")));
    EXPECT_TRUE(!buffer.exists() || buffer.size() == 0) << "buffer file " << buffer.size() << " bytes\n"
                                                       << out.toStdString();
}

} // namespace

namespace {

// A control group of its own, as the service manager gives a unit: every process started in it
// (the server and the events server it starts) stays in it. On the named hierarchy that systemd
// uses, or the unified one.
class ControlGroup {
  public:
    ControlGroup() {
        const std::string name = "veran-stop-" + std::to_string(::getpid());
        for (const char *root : {"/sys/fs/cgroup/systemd", "/sys/fs/cgroup/unified", "/sys/fs/cgroup"}) {
            const std::string dir = std::string(root) + "/" + name;
            if (::mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST) {
                procs_ = dir + "/cgroup.procs";
                dir_ = dir;
                break;
            }
        }
    }
    ~ControlGroup() {
        for (pid_t pid : processes())
            ::kill(pid, SIGKILL);
        for (int i = 0; i < 100 && !processes().empty(); ++i)
            ::usleep(20000);
        if (!dir_.empty())
            ::rmdir(dir_.c_str());
    }
    bool made() const { return !dir_.empty(); }
    // Puts the process started by p into the group (async-signal-safe: runs in the child).
    void adopt(QProcess &p) const {
        const std::string procs = procs_;
        p.setChildProcessModifier([procs] {
            const int fd = ::open(procs.c_str(), O_WRONLY);
            if (fd < 0 || ::write(fd, "0", 1) != 1)
                ::_exit(126);
            ::close(fd);
        });
    }
    std::vector<pid_t> processes() const {
        std::vector<pid_t> out;
        std::ifstream in(procs_);
        for (pid_t pid; in >> pid;)
            out.push_back(pid);
        return out;
    }
    void signal(int sig) const {
        for (pid_t pid : processes())
            ::kill(pid, sig);
    }
    bool waitEmpty(int timeoutMs) const {
        QElapsedTimer t;
        t.start();
        while (!processes().empty() && t.elapsed() < timeoutMs)
            ::usleep(20000);
        return processes().empty();
    }

  private:
    std::string dir_, procs_;
};

const char *kStopEventsXml = R"(<JEvents>
  <DBs>
    <DB>
      <DefaultDB>True</DefaultDB>
      <GUID>{5C0E7D21-8A44-4B6F-9D3A-1E2F3A4B5C6D}</GUID>
      <Name>Events</Name>
      <AutoCreate>True</AutoCreate>
      <IBMainCfg><ServerIsStation>True</ServerIsStation><ServerStationId>0</ServerStationId>
        <FileName>Base/Events.fdb</FileName><UserName>SYSDBA</UserName></IBMainCfg>
      <Reserving>False</Reserving>
      <ReserveFile>JEvents/Buffer/Events.buf</ReserveFile>
    </DB>
  </DBs>
</JEvents>
)";

std::vector<std::string> linesOf(const std::string &file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) {
        while (!l.empty() && (l.back() == ' ' || l.back() == '\r'))
            l.pop_back();
        if (!l.empty())
            out.push_back(l);
    }
    return out;
}

// systemctl stop as the unit does it: SIGTERM to every process of the control group at once (the
// server and its events server), then, once the server has ended, SIGTERM again to what is left
// and SIGKILL after the unit's TimeoutStopSec. Every event the server was told is recorded while
// it stopped stands in the database or in the reserve file, every event of the stopping modules
// is recorded, no second events server is started on the way, and the events server ends by
// itself once it has written what it was given.
struct StopCase {
    const char *name;
    bool databaseDown; // the main database is shut down before the stop: the reserve file takes them
};
void PrintTo(const StopCase &c, std::ostream *os) { *os << c.name; }
class UnitStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(UnitStop, NothingAcknowledgedIsLostAndTheEventsServerDrainsAndEnds) {
    ControlGroup unit;
    ASSERT_TRUE(unit.made()) << "no control group can be made here";
    testing_support::TempProject project;
    project.writeStations("LocalStationID=0\r\nMyName=Станция 1\r\nMyUDP_port=" +
                          std::to_string(testing_support::freeUdpPortPair()));
    project.writeText("JEvents/JEvents.xml", kStopEventsXml, true);
    project.makeFolder("Base");
    project.writeText("AcqServer/MODS.ini", "[FakeStopEvents]\r\nFileName=AcqServerFakeStopEvents.so\r\n");
    const std::string database = project.path("Base/Events.fdb");
    const std::string reserveFile = project.path("JEvents/Buffer/Events.buf");
    testing_support::TempFolder home;
    const std::string acks = home.file("acks.txt");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VERAN_RUNTIME_DIR", QString::fromStdString(home.file("run")));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home.file("config")));
    env.insert("FAKE_EVENTS_ACKS", QString::fromStdString(acks));
    env.insert("VERAN_JEVENTS_RECONNECT_MS", "200");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess server;
    server.setProcessEnvironment(env);
    server.setProcessChannelMode(QProcess::MergedChannels);
    unit.adopt(server);
    server.start(QString::fromStdString(testing_support::binDir() + "/AcqServer"),
                 {QString::fromStdString(project.projectFile()), "nosplash", "Service"});
    QString out;
    auto readOut = [&] { out += QString::fromUtf8(server.readAll()); };
    QElapsedTimer t;
    t.start();
    while (!out.contains(QString::fromUtf8("Сервер запущен")) && t.elapsed() < 30000 &&
           server.state() != QProcess::NotRunning) {
        server.waitForReadyRead(100);
        readOut();
    }
    ASSERT_TRUE(out.contains(QString::fromUtf8("Сервер запущен"))) << out.toStdString();
    if (GetParam().databaseDown) {
        ASSERT_EQ(testing_support::shutDownDatabase(database), "");
        while (!QFileInfo::exists(QString::fromStdString(reserveFile)) && t.elapsed() < 30000)
            server.waitForReadyRead(50);
    }
    // Events flow while the stop comes.
    const size_t before = linesOf(acks).size();
    while (linesOf(acks).size() < before + 50 && t.elapsed() < 40000)
        server.waitForReadyRead(50);
    const std::vector<pid_t> group = unit.processes();
    ASSERT_EQ(group.size(), 2u) << "the server and its events server";

    unit.signal(SIGTERM);
    std::set<pid_t> seen(group.begin(), group.end());
    QElapsedTimer stopping;
    stopping.start();
    while (server.state() != QProcess::NotRunning && stopping.elapsed() < 30000) {
        server.waitForFinished(20);
        for (pid_t pid : unit.processes())
            seen.insert(pid);
    }
    readOut();
    EXPECT_EQ(server.state(), QProcess::NotRunning) << out.toStdString();
    unit.signal(SIGTERM);
    const bool endedByThemselves = unit.waitEmpty(30000);
    EXPECT_TRUE(endedByThemselves) << "processes the service manager would kill: " << unit.processes().size();
    unit.signal(SIGKILL);
    EXPECT_EQ(server.exitCode(), 0) << out.toStdString();
    EXPECT_EQ(seen.size(), group.size()) << "processes started while the unit stopped\n" << out.toStdString();

    if (GetParam().databaseDown)
        ASSERT_EQ(testing_support::bringDatabaseOnline(database), "");
    const std::vector<std::string> acked = linesOf(acks);
    const std::vector<std::string> rows = [&] {
        testing_support::TempFolder q;
        std::ofstream(q.file("out.txt")) << testing_support::runIsql(
            database, "SET HEADING OFF;\nSELECT EVENT_TEXT FROM LIST_EVENTS WHERE GROUP_ID = (SELECT GROUP_ID "
                      "FROM GROUPS_LIST WHERE GROUP_NAME = 'STOPTEST');\n");
        return linesOf(q.file("out.txt"));
    }();
    const std::string reserve = platform::readFile(reserveFile).value_or("");
    const std::set<std::string> stored(rows.begin(), rows.end());
    size_t missing = 0, stopped = 0;
    for (const std::string &a : acked) {
        stopped += a.rfind("stopping ", 0) == 0;
        if (!stored.count(a) && reserve.find("EventText=" + a + "\t") == std::string::npos) {
            ++missing;
            ADD_FAILURE() << "acknowledged, then lost: " << a;
        }
    }
    EXPECT_EQ(missing, 0u);
    EXPECT_EQ(stopped, 100u) << "the events written while the modules stop are recorded";
    const std::string stopText = platform::toCp1251("Сервер остановлен");
    EXPECT_TRUE(testing_support::runIsql(database, "SET HEADING OFF;\nSELECT EVENT_TEXT FROM LIST_EVENTS;\n")
                        .find(stopText) != std::string::npos ||
                reserve.find(stopText) != std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnitStop,
                         ::testing::Values(StopCase{"DatabaseUp", false}, StopCase{"DatabaseDown", true}),
                         [](const auto &info) { return info.param.name; });

} // namespace
