/*
 * Checks the command line parser in process and the built AcqServer program from outside, as a
 * child process. ServerProcess starts the program in a given runtime folder and gathers its output
 * into one growing text; the tests judge the program by that text, its exit code and its state.
 * Two ServerProcess objects with the same folder and project play two copies on one machine, and
 * NotifySocket plays the service manager. Project and folder must exist before the start, and a
 * test waits for a line of output or a message before it acts on the running server.
 */
#include "AcqServerApp.h"
#include "CommandLine.h"
#include "TestHelpers.h"

#include "FreePort.h"

#include "Platform/SingleInstance.h"
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <cstring>
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace acqserver;

namespace {

TEST(CommandLineTest, SwitchesAndProjectFile) {
    // One list mixes the forms a switch can take: bare, with "-" or "/" in front, in mixed letter
    // case, and with a value after "=".
    CommandLine c = CommandLine::parse({"/data/Plant.VPR", "nosplash", "-SecondCopy", "startdelay=3", "port=25000",
                                        "/ascuecom=4", "DBConnectsCount=30", "/service", "bogus"});
    EXPECT_EQ(c.projectFile, "/data/Plant.VPR");
    EXPECT_TRUE(c.noSplash);
    EXPECT_TRUE(c.secondCopy);
    EXPECT_EQ(c.startDelay, 3);
    EXPECT_EQ(c.port, 25000);
    EXPECT_EQ(c.ascueCom, 4);
    EXPECT_EQ(c.dbConnectsCount, 30);
    EXPECT_TRUE(c.service);
    EXPECT_FALSE(c.help);
    // The whole list is compared, so none of the eight recognised arguments may land in unknown as
    // well.
    EXPECT_EQ(c.unknown, QStringList{"bogus"});

    CommandLine s = CommandLine::parse({"Service", "?", "startdelay=x"});
    EXPECT_TRUE(s.projectFile.empty());
    EXPECT_TRUE(s.service);
    EXPECT_TRUE(s.help);
    // A value that is not a number leaves the delay at 0, and the argument goes to unknown as it
    // was typed.
    EXPECT_EQ(s.startDelay, 0);
    EXPECT_EQ(s.unknown, QStringList{"startdelay=x"});
    // A first argument that is not a project file is a switch.
    EXPECT_TRUE(CommandLine::parse({"nosplash"}).noSplash);
}

// Runs the real program in daemon mode on a project.
class ServerProcess {
  public:
    // Returns once the start is requested, not once the server is up; a caller has to use waitFor
    // or waitForFinished before it relies on the program.
    ServerProcess(const std::string &runtimeDir, const QStringList &args,
                  const QProcessEnvironment &extra = QProcessEnvironment()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A later insert replaces an earlier one: extra overrides the system environment, but
        // cannot move the runtime folder, which is set after it.
        env.insert(extra);
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtimeDir));
        env.insert("VERAN_RUNTIME_DIR", QString::fromStdString(runtimeDir));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(runtimeDir) + "/config");
        // Lets Qt start on a machine without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        // A project run gets a control port of its own: the default one may be held elsewhere.
        QStringList all = args;
        // {"/data/a.vpr"} gets a port argument added; {"/data/a.vpr", "PORT=5"} and {"?"} are
        // passed on as they are.
        if (!all.isEmpty() && all.first().endsWith(".vpr", Qt::CaseInsensitive) &&
            all.filter(QRegularExpression("^port=", QRegularExpression::CaseInsensitiveOption)).isEmpty())
            all << "port=" + QString::number(testing_support::freeTcpPort());
        process.start(QString::fromStdString(testing_support::binDir() + "/AcqServer"), all);
    }
    // An ASSERT leaves a test early, so the child is ended here: SIGTERM first, SIGKILL after 5 s
    // without an end, then up to 2 s for the exit to be collected.
    ~ServerProcess() {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000))
                process.kill();
            process.waitForFinished(2000);
        }
    }
    // Waits until the output holds the text the given number of times.
    bool waitFor(const QString &text, int times = 1, int timeoutMs = 10000) {
        // The output is kept between calls, so times counts from the program's start: to see a
        // line come a second time, ask for 2.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            // Short waits let the loop notice the deadline or the end of the program even when
            // nothing is printed.
            process.waitForReadyRead(100);
            output += QString::fromUtf8(process.readAll());
            if (output.count(text) >= times)
                return true;
            if (process.state() == QProcess::NotRunning) {
                // No more output can follow an ended program, so what it wrote last is read once
                // more and the answer is final, without waiting for the timeout.
                output += QString::fromUtf8(process.readAll());
                return output.count(text) >= times;
            }
        }
        return false;
    }
    QProcess process;
    // Filled by waitFor. After a plain waitForFinished the test has to append the rest itself.
    QString output;
};

TEST(ServerProgram, SecondStartMakesTheRunningCopyRestart) {
    testing_support::TempProject project;
    const uint16_t port = testing_support::freeUdpPortPair();
    project.writeStations("LocalStationID=0\r\nMyUDP_port=" + std::to_string(port));
    // Shared by both copies, since they meet through a socket that depends on this folder. It is
    // declared before the processes and so destroyed after them.
    testing_support::TempFolder runtime;
    const QString projectFile = QString::fromStdString(project.projectFile());

    ServerProcess first(runtime.path(), {projectFile});
    ASSERT_TRUE(first.waitFor(QString::fromUtf8("Сервер запущен"))) << first.output.toStdString();

    ServerProcess second(runtime.path(), {projectFile, "nosplash"});
    ASSERT_TRUE(second.process.waitForFinished(10000));
    EXPECT_EQ(second.process.exitCode(), 0);
    second.output += QString::fromUtf8(second.process.readAll());
    EXPECT_TRUE(second.output.contains(QString::fromUtf8("передан работающей копии"))) << second.output.toStdString();

    // The line of the first start is already in the output, so a count of 2 means that the restart
    // went through to the end.
    ASSERT_TRUE(first.waitFor(QString::fromUtf8("Сервер запущен"), 2)) << first.output.toStdString();
    EXPECT_TRUE(first.output.contains(QString::fromUtf8("Перезапуск сервера")));

    // SIGTERM stops and unloads the modules, then the program ends.
    first.process.terminate();
    ASSERT_TRUE(first.process.waitForFinished(10000));
    first.output += QString::fromUtf8(first.process.readAll());
    EXPECT_EQ(first.process.exitCode(), 0);
    EXPECT_TRUE(first.output.contains(QString::fromUtf8("Останов сервера"))) << first.output.toStdString();
}

// Two outcomes are accepted: the socket turns the other user away, or it lets him connect and the
// server logs a refusal. The child reports by exit code: 0 not connected, 1 message sent, 2 could
// not change user.
TEST(ServerProgram, RestartRequestOfAnotherUserIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    testing_support::TempProject project;
    project.writeStations("LocalStationID=0\r\nMyUDP_port=" + std::to_string(testing_support::freeUdpPortPair()));
    testing_support::TempFolder runtime;
    ::chmod(runtime.path().c_str(), 0755); // the folder lets others in: the socket itself must refuse
    const QString projectFile = QString::fromStdString(project.projectFile());
    ServerProcess server(runtime.path(), {projectFile});
    ASSERT_TRUE(server.waitFor(QString::fromUtf8("Сервер запущен"))) << server.output.toStdString();

    // Set in this process just long enough for SingleInstance to work out the same socket name as
    // the server started above.
    const QByteArray oldRuntime = qgetenv("VERAN_RUNTIME_DIR");
    qputenv("VERAN_RUNTIME_DIR", QByteArray::fromStdString(runtime.path()));
    const std::string socketPath =
        platform::SingleInstance(AcqServerApp::instanceName(project.projectFile())).socketName().toStdString();
    qputenv("VERAN_RUNTIME_DIR", oldRuntime);
    // Built before the fork, so that the child has nothing left to allocate.
    const std::string message = "restart\n" + project.projectFile();

    // The child holds a copy of the whole test, so it leaves through _exit: a normal return would
    // run the destructor of server and stop the program under test. It changes the group before
    // the user, because setgid needs the rights that setuid gives up.
    pid_t child = ::fork();
    if (child == 0) {
        // Another user (nobody) asks the running copy to restart.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // One byte less than the array is copied; addr is zeroed, so the path stays terminated.
        std::strncpy(addr.sun_path, socketPath.c_str(), sizeof(addr.sun_path) - 1);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0)
            ::_exit(0); // refused at the socket
        (void)!::write(fd, message.data(), message.size());
        ::close(fd);
        ::_exit(1); // connected: the server must refuse the sender
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // Code 2 means that no request was made as another user, and the checks below would prove
    // nothing.
    ASSERT_NE(WEXITSTATUS(status), 2);
    // The text is not expected. The call just gathers output for 500 ms, time for a wrongly
    // accepted restart to show.
    server.waitFor("never", 1, 500);
    EXPECT_FALSE(server.output.contains(QString::fromUtf8("Перезапуск сервера"))) << server.output.toStdString();
    if (WEXITSTATUS(status) == 1) { // it got through to the socket: the server names the refusal
        EXPECT_TRUE(server.output.contains("refused")) << server.output.toStdString();
    }
}

TEST(ServerProgram, SecondCopyRunsBesideTheFirstAfterItsStartDelay) {
    testing_support::TempProject project;
    project.writeStations("LocalStationID=0\r\nMyUDP_port=" + std::to_string(testing_support::freeUdpPortPair()));
    testing_support::TempFolder runtime;
    const QString projectFile = QString::fromStdString(project.projectFile());
    ServerProcess first(runtime.path(), {projectFile});
    ASSERT_TRUE(first.waitFor(QString::fromUtf8("Сервер запущен"))) << first.output.toStdString();

    ServerProcess second(runtime.path(), {projectFile, "secondcopy", "startdelay=1"});
    ASSERT_TRUE(second.waitFor(QString::fromUtf8("Сервер запущен"))) << second.output.toStdString();
    // indexOf gives -1 for a missing text, so the first check proves that the delay line is there
    // and the second fails if the module line is missing.
    const int delay = second.output.indexOf(QString::fromUtf8("Задержка загрузки 1 с"));
    EXPECT_GE(delay, 0);
    EXPECT_LT(delay, second.output.indexOf(QString::fromUtf8("Модуль TagCalc загружен")));
    // Still running, so it did not hand over to the first copy and leave, as a start without
    // secondcopy does.
    EXPECT_EQ(second.process.state(), QProcess::Running);
    first.waitFor("never", 1, 300);
    EXPECT_FALSE(first.output.contains(QString::fromUtf8("Перезапуск сервера")));
}

// Covers two starts that end by themselves: a missing project gives exit code 1 and a message, a
// request for help gives 0 and the list of switches.
TEST(ServerProgram, EndsWithAnErrorWithoutAProject) {
    testing_support::TempFolder runtime;
    ServerProcess p(runtime.path(), {"/nonexistent/Nothing.vpr"});
    ASSERT_TRUE(p.process.waitForFinished(10000));
    EXPECT_EQ(p.process.exitCode(), 1);
    p.output += QString::fromUtf8(p.process.readAll());
    EXPECT_TRUE(p.output.contains(QString::fromUtf8("не найден"))) << p.output.toStdString();

    ServerProcess help(runtime.path(), {"?"});
    ASSERT_TRUE(help.process.waitForFinished(10000));
    EXPECT_EQ(help.process.exitCode(), 0);
    help.output += QString::fromUtf8(help.process.readAll());
    EXPECT_TRUE(help.output.contains("startdelay=N")) << help.output.toStdString();
}

// The service manager's side of a Type=notify unit: a datagram socket the server reports to.
class NotifySocket {
  public:
    // Binding creates the socket file, so the object must exist before the server starts. A
    // datagram sent before receive() is called waits in the socket.
    explicit NotifySocket(const std::string &path) : path_(path) {
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
        ::bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
    }
    ~NotifySocket() { ::close(fd_); }
    // Gives one message per call, because recv on a datagram socket takes one datagram; an empty
    // string means timeout or error.
    std::string receive(int timeoutMs) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return {};
        char buf[256];
        ssize_t n = ::recv(fd_, buf, sizeof(buf), 0);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    }

  private:
    std::string path_;
    int fd_ = -1;
};

TEST(ServerProgram, ServiceModeReportsReadyAndStoppingToTheServiceManager) {
    testing_support::TempProject project;
    project.writeStations("LocalStationID=0\r\nMyUDP_port=" + std::to_string(testing_support::freeUdpPortPair()));
    testing_support::TempFolder runtime;
    NotifySocket notify(runtime.file("notify.sock"));
    QProcessEnvironment env;
    env.insert("NOTIFY_SOCKET", QString::fromStdString(runtime.file("notify.sock")));
    ServerProcess server(runtime.path(),
                         {QString::fromStdString(project.projectFile()), "DBConnectsCount=30", "/service"}, env);
    // An exact match: the first datagram must hold this one assignment and nothing else.
    EXPECT_EQ(notify.receive(10000), "READY=1") << server.output.toStdString();
    server.process.terminate();
    // Sent on the way down, so it is read before the wait for the end; the socket would keep it
    // even if the program had already left.
    EXPECT_EQ(notify.receive(10000), "STOPPING=1");
    ASSERT_TRUE(server.process.waitForFinished(10000));
    EXPECT_EQ(server.process.exitCode(), 0);
}

TEST(ServerProgram, UnitFilePassesTheServiceManagersCheck) {
    const QString analyze = QStandardPaths::findExecutable("systemd-analyze");
    if (analyze.isEmpty())
        GTEST_SKIP() << "systemd-analyze is not installed";
    QFile unit(QString::fromStdString(testing_support::sourceDir() + "/AcqServer/systemd/VeranAcqServer.service"));
    ASSERT_TRUE(unit.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(unit.readAll());
    EXPECT_TRUE(text.contains("User=veran"));
    EXPECT_TRUE(text.contains("DBConnectsCount=30 /service"));
    // Checked with the program of this build in place of the installed one, reached through a
    // folder with a blank in its name: every path of the unit must stay one argument.
    testing_support::TempFolder dir;
    const QString program = QString::fromStdString(dir.file("program folder/AcqServer"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(program).absolutePath()));
    ASSERT_TRUE(QFile::link(QString::fromStdString(testing_support::binDir() + "/AcqServer"), program));
    // Replaces every mention of the installed path, so the check does not depend on an installed
    // server.
    text.replace("/opt/veran/bin/AcqServer", program);
    QFile copy(QString::fromStdString(dir.file("VeranAcqServer.service")));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(text.toUtf8());
    // Closing writes out the buffer; systemd-analyze, a separate process, could otherwise read an
    // incomplete unit.
    copy.close();
    QProcess verify;
    verify.setProcessChannelMode(QProcess::MergedChannels);
    verify.start(analyze, {"verify", copy.fileName()});
    ASSERT_TRUE(verify.waitForFinished(30000));
    EXPECT_EQ(verify.exitCode(), 0) << verify.readAll().toStdString();
}

} // namespace
