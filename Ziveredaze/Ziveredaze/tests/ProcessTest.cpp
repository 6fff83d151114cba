// The program as a process: no project, the single running copy per project between processes
// and accounts, and a whole run on the real libraries ended by SIGTERM.
#include "ProgramFixture.h"

#include "DspGlobals.h"

#include "Platform/SingleInstance.h"
#include "TempAccount.h"
#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

namespace {

using testing_support::processEvents;

QString program() {
    return QString::fromStdString(testing_support::binDir() + "/Ziveredaze");
}

// The code means something only when ended is true, so tests check ended first. The output holds
// both standard output and standard error in the order they came.
struct RunResult {
    bool ended = false;
    int code = -1;
    std::string output;
};

// Runs the program and waits by turning this process's event loop instead of blocking. Tests hold
// a SingleInstance in this same process, and its messages from the started copy arrive only while
// events are handled. With an account given, the program runs under it.
RunResult runToEnd(const QStringList &args, const QProcessEnvironment &env, int timeoutMs = 60000,
             const testing_support::TempAccount *as = nullptr) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (as)
        as->adopt(p);
    p.start(program(), args);
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < timeoutMs)
        processEvents(20);
    RunResult r;
    // Taken before the kill, so a program stopped for running over time is reported as not ended.
    r.ended = p.state() == QProcess::NotRunning;
    if (!r.ended) {
        p.kill();
        p.waitForFinished(5000);
    }
    // A little more time for messages still on their way; callers compare their count right after
    // this returns.
    processEvents(100);
    r.code = p.exitCode();
    r.output = p.readAll().toStdString();
    return r;
}

// The base is joined without a separator and has to end with a slash. The project is just a header
// and a name, with no users behind it, so a copy that gets past the single-copy check is stopped
// later by the rights.
std::string makeProject(const std::string &base, const std::string &relative) {
    QDir().mkpath(QString::fromStdString(base + relative));
    const std::string file = base + relative + "/p.vpr";
    QFile f(QString::fromStdString(file));
    f.open(QIODevice::WriteOnly);
    f.write("VERAN project file\r\n[Info]\r\nProjectName=P\r\n");
    return file;
}

TEST(ZiveredazeProcess, NoProjectEndsSilently) {
    ziv_test::ProgramProject p; // only for a private environment
    const RunResult r = runToEnd({}, p.environment());
    ASSERT_TRUE(r.ended) << r.output;
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("Справочники и журналы"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Ошибка"), std::string::npos) << r.output;
}

TEST(ZiveredazeProcess, OneRunningCopyPerProjectPath) {
    ziv_test::ProgramProject env;
    testing_support::TempFolder base;
    std::string longPart;
    // 13 parts of 20 letters with 12 slashes make 272 characters, more than the 250 that the name
    // keeps. The folders A and B fall outside that tail.
    for (int i = 0; i < 13; ++i)
        longPart += (i ? "/" : "") + std::string(20, char('a' + i));
    const std::string a = makeProject(base.path(), "A/" + longPart);
    const std::string b = makeProject(base.path(), "B/" + longPart);
    const std::string upper = makeProject(base.path(), "Case/Proj");
    const std::string lower = makeProject(base.path(), "Case/proj");
    const std::string other = makeProject(base.path(), "Other");
    QFile::link(QString::fromStdString(base.path() + "Other"), QString::fromStdString(base.path() + "Link"));
    // "Disp" + the last 250 characters of the canonical path, letter case kept.
    EXPECT_EQ(ziveredaze::singleCopyName(a).size(), 4 + 250);
    // Two different projects whose paths agree in the last 250 characters share one name and count
    // as the same project.
    EXPECT_EQ(ziveredaze::singleCopyName(a), ziveredaze::singleCopyName(b));
    EXPECT_TRUE(ziveredaze::singleCopyName(a).startsWith("Disp"));
    EXPECT_NE(ziveredaze::singleCopyName(upper), ziveredaze::singleCopyName(lower));
    // The path is resolved before the name is made, so a project reached through a link gets the
    // same name as the project itself.
    EXPECT_EQ(ziveredaze::singleCopyName(base.path() + "Link/p.vpr"), ziveredaze::singleCopyName(other));

    struct Case {
        std::string held, started;
        bool ends; // the second copy ends at once and calls the first forward
    } cases[] = {{a, a, true}, {other, base.path() + "Link/p.vpr", true}, {upper, lower, false}, {a, other, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.started);
        // This test process plays the first copy. The object lives for one turn of the loop, so
        // that the next case starts with its own holder.
        platform::SingleInstance first(ziveredaze::singleCopyName(c.held));
        ASSERT_TRUE(first.acquire());
        int messages = 0;
        QObject::connect(&first, &platform::SingleInstance::messageReceived, [&] { ++messages; });
        const RunResult r = runToEnd({QString::fromStdString(c.started)}, env.environment());
        ASSERT_TRUE(r.ended) << r.output;
        EXPECT_EQ(r.code, 0) << r.output;
        if (c.ends) {
            EXPECT_EQ(messages, 1);
            // The second copy has to end before its start-up work begins, not after it.
            EXPECT_EQ(r.output.find("Инициализация"), std::string::npos) << r.output;
        } else {
            // Past the single copy: this project has no users, so the rights end it.
            EXPECT_EQ(messages, 0);
            EXPECT_NE(r.output.find("Zuzudaz"), std::string::npos) << r.output;
        }
    }
}

TEST(ZiveredazeProcess, AnotherAccountsCopyIsNeitherJoinedNorRaised) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a temporary account";
    // The record lies in static storage that later group lookups may overwrite, and its gr_gid is
    // used down to the chown below.
    const group *veran = ::getgrnam("veran");
    if (!veran)
        GTEST_SKIP() << "group veran is missing: the set-up makes it";
    testing_support::TempAccount account;
    ASSERT_TRUE(account.made());
    {
        // Asks under the other account whether it may run the program at all. If not, the run
        // below would fail for a reason that has nothing to do with the single copy, so the test
        // is skipped.
        QProcess probe;
        account.adopt(probe);
        probe.start("/bin/test", {"-x", program()});
        probe.waitForFinished(10000);
        if (probe.exitCode() != 0)
            GTEST_SKIP() << "the program folder is closed to other accounts";
    }
    ziv_test::ProgramProject env;
    testing_support::TempFolder base;
    const std::string project = makeProject(base.path(), "P");
    testing_support::giveToGroup(base.path(), veran->gr_gid);
    const std::string runtime = qEnvironmentVariable("VERAN_RUNTIME_DIR").toStdString();
    // The machine runtime folder of this test lies in a temporary folder of its own.
    if (!runtime.empty())
        testing_support::giveToGroup(QFileInfo(QString::fromStdString(runtime)).path().toStdString(), veran->gr_gid);
    platform::SingleInstance first(ziveredaze::singleCopyName(project));
    ASSERT_TRUE(first.acquire());
    int messages = 0;
    QObject::connect(&first, &platform::SingleInstance::messageReceived, [&] { ++messages; });

    const std::string home = base.file("home");
    ::mkdir(home.c_str(), 0700);
    // The folder has mode 0700 and was made by root, so the account can use it only once it owns
    // it. The settings, runtime and home variables below all lead there.
    if (::chown(home.c_str(), account.uid(), veran->gr_gid) != 0)
        GTEST_SKIP() << "cannot hand the home folder over";
    QProcessEnvironment e = env.environment();
    e.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/config"));
    e.insert("XDG_RUNTIME_DIR", QString::fromStdString(home));
    e.insert("HOME", QString::fromStdString(home));
    const RunResult r = runToEnd({QString::fromStdString(project)}, e, 30000, &account);
    ASSERT_TRUE(r.ended) << r.output;
    EXPECT_EQ(r.code, 0) << r.output;
    // Unlike a second start under the same account, this one sends nothing to the first copy. It
    // says who has the project open and still ends with code 0.
    EXPECT_EQ(messages, 0);
    EXPECT_NE(r.output.find("the project is open under the account root"), std::string::npos) << r.output;
}

// A whole run: the window comes up for the logged-in user, a second start on the same project
// brings it forward and ends, SIGTERM closes it as a person would, with both events registered.
TEST(ZiveredazeProcess, WholeRunOnTheRealLibraries) {
    ziv_test::ProgramProject p;
    QProcess first;
    first.setProcessEnvironment(p.environment());
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(program(), {QString::fromStdString(p.projectFile())});
    ASSERT_TRUE(first.waitForStarted(10000));
    std::vector<std::string> started;
    // Waits up to 300 * 100 ms = 30 s. The start event in the database is the sign that the
    // program is up; the second start must not come before it.
    for (int i = 0; i < 300 && started.empty(); ++i) {
        processEvents(100);
        started = p.events("DISPATCHER_START_STOP");
    }
    ASSERT_EQ(started, std::vector<std::string>{"Запуск оперативного журнала диспетчера [ADMIN]"});

    const RunResult second = runToEnd({QString::fromStdString(p.projectFile())}, p.environment());
    ASSERT_TRUE(second.ended) << second.output;
    EXPECT_EQ(second.code, 0) << second.output;
    // The first copy answers the call.
    std::string out;
    // Up to 100 * 50 ms = 5 s. Each readAll gives only the new bytes, so they are gathered, as the
    // phrase may arrive in pieces.
    for (int i = 0; i < 100 && out.find("brought forward") == std::string::npos; ++i) {
        processEvents(50);
        out += first.readAll().toStdString();
    }
    EXPECT_NE(out.find("brought forward by a second start"), std::string::npos) << out;

    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(30000));
    // A process killed by an unhandled SIGTERM would be reported as CrashExit, so NormalExit shows
    // that the program closed itself.
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    // Exactly two events: the second start on the same project registered neither a start nor a
    // stop.
    EXPECT_EQ(p.events("DISPATCHER_START_STOP"),
              (std::vector<std::string>{"Запуск оперативного журнала диспетчера [ADMIN]",
                                        "Закрытие оперативного журнала диспетчера [ADMIN]"}));
}

} // namespace
