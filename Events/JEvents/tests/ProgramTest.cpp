// JEvents started as a real process on a fixture project: abandoned starts, the single running
// copy per project and mode, a killed copy, letter case of paths, a second account, and the
// caption after a user change that the rights library makes from its own thread.
#include "JEventsFixture.h"

#include "Platform/SafeFile.h"
#include "Platform/Settings.h"
#include "TempAccount.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using jev_test::ScopedEnv;
using jev_test::ViewerProject;
using testing_support::binDir;
using testing_support::TempFolder;

// The tests follow a viewer through its output: the first text marks an open window, the second a
// later copy handing over to this one. They must match the viewer's wording, or the waits run out.
const QString kReady = QString::fromUtf8("Просмотр событий: окно открыто");
const QString kRaised = QString::fromUtf8("вторая копия передала управление");

// A program folder of its own: the viewer, the stand-in rights library and (unless left out)
// the parameter picker; the other libraries come from the build's program folder.
class ProgramFolder {
  public:
    explicit ProgramFolder(bool withPicker = true) {
        copy(binDir() + "/JEvents", dir_.file("JEvents"), 0755);
        copy(binDir() + "/testmods/jevents_rights/Zuzudaz.so", dir_.file("Zuzudaz.so"), 0755);
        if (withPicker)
            copy(binDir() + "/ParamPicker.so", dir_.file("ParamPicker.so"), 0755);
    }
    std::string program() const { return dir_.file("JEvents"); }
    std::string path() const { return dir_.path(); }

  private:
    // The mode is set explicitly, so the copies can be run and read whatever permissions the build
    // left.
    static void copy(const std::string &from, const std::string &to, mode_t mode) {
        QFile::copy(QString::fromStdString(from), QString::fromStdString(to));
        ::chmod(to.c_str(), mode);
    }
    TempFolder dir_;
};

// Output of a process read as it comes.
struct Viewer {
    QProcess p;
    QString text;

    // Output gathers in text for the whole run, so a phrase that arrived earlier is found at once.
    // Reading goes in slices of up to 100 ms, and a viewer that ends stops the wait early; the
    // answer still depends on the text alone.
    bool waitFor(const QString &what, int timeoutMs = 30000) {
        QElapsedTimer t;
        t.start();
        while (!text.contains(what) && t.elapsed() < timeoutMs) {
            p.waitForReadyRead(100);
            text += QString::fromUtf8(p.readAll());
            if (p.state() == QProcess::NotRunning) {
                // Output may arrive between the read above and the end of the process, so it is
                // drained once more.
                text += QString::fromUtf8(p.readAll());
                break;
            }
        }
        return text.contains(what);
    }
    // Still running after the time (it did not end by itself).
    bool runs(int ms) {
        const bool ended = p.waitForFinished(ms);
        // Collects what was printed during the wait, so a check on text after this call covers
        // that time too.
        text += QString::fromUtf8(p.readAll());
        return !ended;
    }
    // Asks for an orderly end first, which lets the viewer save its settings, and kills it only
    // after 15 seconds. The last wait lets the process finish before its remaining output is read.
    void stop() {
        if (p.state() == QProcess::NotRunning)
            return;
        p.terminate();
        if (!p.waitForFinished(15000))
            p.kill();
        p.waitForFinished(5000);
        text += QString::fromUtf8(p.readAll());
    }
    // Also covers a test left early by a failed ASSERT, so no viewer outlives its test.
    ~Viewer() { stop(); }
    std::string out() const { return text.toStdString(); }
};

class Program : public ::testing::Test {
  protected:
    // The events are written with Moscow time in force, three hours ahead of UTC: the 09:00 alarm
    // is stored as 06:00 UTC. env() passes the same zone to the viewer.
    Program() : zone_("TZ", "Europe/Moscow") {
        project_.addEvents();
        project_.writeRegistry();
        ::mkdir(runtime_.file("run").c_str(), 0700);
        ::mkdir(runtime_.file("machine").c_str(), 02770);
    }

    // The child starts from this process's environment with its settings, runtime folders and zone
    // replaced by the test's own, and with a platform that needs no display.
    QProcessEnvironment env() const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("QT_QPA_PLATFORM", "offscreen");
        e.insert("VERAN_NO_MESSAGE_BOXES", "1");
        // The program folder holds only the viewer and one or two libraries; the rest are found
        // through this path.
        e.insert("LD_LIBRARY_PATH", QString::fromStdString(binDir()));
        e.insert("VERAN_INSTALL_SETTINGS", QString::fromStdString(binDir() + "/installation.ini"));
        e.insert("XDG_CONFIG_HOME", QString::fromStdString(configHome()));
        e.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime_.file("run")));
        // The shared folder where the tests look for the viewer's .lock files.
        e.insert("VERAN_RUNTIME_DIR", QString::fromStdString(runtime_.file("machine")));
        e.insert("TZ", "Europe/Moscow");
        e.insert("JEVENTS_STUB_USER", QString::fromUtf8("Оператор"));
        return e;
    }
    // Valid only while project_ lives, since its ScopedEnv sets the variable. The viewer and the
    // test thus work on the same settings.
    static std::string configHome() {
        const char *v = std::getenv("XDG_CONFIG_HOME"); // the project fixture's own
        return v ? v : "";
    }

    // An empty environment stands for env(). Both output channels are merged, so text holds errors
    // too. The call does not wait for the process; callers do that through waitFor or
    // waitForFinished.
    void start(Viewer &v, const QStringList &args, const ProgramFolder &folder,
               const QProcessEnvironment &e = QProcessEnvironment()) {
        v.p.setProcessEnvironment(e.isEmpty() ? env() : e);
        v.p.setProcessChannelMode(QProcess::MergedChannels);
        v.p.start(QString::fromStdString(folder.program()), args);
    }
    QString project() const { return QString::fromStdString(project_.projectFile()); }

    // The order counts: the zone must be set before the project and its events are made. Viewers
    // are locals of the test bodies, so they stop before these folders are removed.
    ScopedEnv zone_;
    ViewerProject project_;
    TempFolder runtime_;
    ProgramFolder folder_;
};

// Each case stops the start for a different cause, and each must give exit code 1 and its own
// message without the window opening.
TEST_F(Program, AbandonedStartsEndQuietlyWithTheirMessage) {
    ProgramFolder noPicker(false);
    testing_support::TempProject empty("Пустой проект");
    empty.writeStations("MyName=Центральная\nLocalStationID=0\n");
    // A configuration that exists but lists no databases, so the last case fails on the empty list
    // and not on a missing file.
    empty.writeText("JEvents/JEvents.xml", "<JEvents><DBs/><EvsCategs/></JEvents>", true);
    struct Case {
        const char *name;
        QStringList args;
        const ProgramFolder *folder;
        const char *refuse;
        const char *message;
    } cases[] = {
        {"no project", {"/nonexistent/P.vpr"}, &folder_, "", "не найден или не является файлом проекта"},
        {"EditMode refused", {project(), "-config"}, &folder_, "EditMode", "запуск прерван"},
        {"RunApplication refused", {project()}, &folder_, "RunApplication", "запуск прерван"},
        {"picker missing", {project()}, &noPicker, "", "Не удалось загрузить DLL ParamPicker.so"},
        {"no database",
         {QString::fromStdString(empty.projectFile())},
         &folder_,
         "",
         "В проекте не найдено ни одной БД событий!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment e = env();
        e.insert("JEVENTS_STUB_REFUSE", c.refuse);
        Viewer v;
        start(v, c.args, *c.folder, e);
        ASSERT_TRUE(v.p.waitForFinished(30000));
        v.text += QString::fromUtf8(v.p.readAll());
        EXPECT_EQ(v.p.exitCode(), 1) << v.out();
        EXPECT_TRUE(v.text.contains(QString::fromUtf8(c.message))) << v.out();
        EXPECT_FALSE(v.text.contains(kReady)) << v.out();
    }
    // No settings were written by any of them.
    platform::RegistryKey key(jev::kRegistryKey);
    // writeRegistry does not write Placement, while an orderly stop of an opened viewer does, so
    // its absence shows that no abandoned start saved settings.
    EXPECT_FALSE(key.contains("Placement"));
}

TEST_F(Program, ASecondStartRaisesTheFirstAndTheOtherModeRunsBeside) {
    Viewer first;
    start(first, {project()}, folder_);
    ASSERT_TRUE(first.waitFor(kReady)) << first.out();
    // Hidden is needed to list names that begin with a dot.
    EXPECT_FALSE(QDir(QString::fromStdString(runtime_.file("machine")))
                     .entryList(QDir::Files | QDir::Hidden)
                     .filter(".lock")
                     .isEmpty());
    Viewer second;
    start(second, {project()}, folder_);
    ASSERT_TRUE(second.p.waitForFinished(30000));
    // Handing over to the running copy counts as success, so the code is 0, unlike the 1 of an
    // abandoned start.
    EXPECT_EQ(second.p.exitCode(), 0) << QString::fromUtf8(second.p.readAll()).toStdString();
    EXPECT_TRUE(first.waitFor(kRaised)) << first.out();
    Viewer settings;
    // The other mode has its own single copy, so this viewer must open its window while the first
    // is still up.
    start(settings, {project(), "-config"}, folder_);
    ASSERT_TRUE(settings.waitFor(kReady)) << settings.out();
    EXPECT_TRUE(first.runs(300));
    EXPECT_TRUE(settings.runs(300));
    // An orderly stop saves the settings.
    first.stop();
    // Fails if stop() had to fall back on kill.
    EXPECT_EQ(first.p.exitStatus(), QProcess::NormalExit) << first.out();
    platform::RegistryKey key(jev::kRegistryKey);
    // Another process wrote the file, so it is read again before the check.
    key.sync();
    EXPECT_TRUE(key.contains("Placement"));
}

TEST_F(Program, WithoutTheSingleCopyTwoRun) {
    // Replaces the 1 stored by the fixture and must come before the first start, so that both
    // viewers find it.
    platform::RegistryKey(jev::kRegistryKey).writeInteger("OneCopy", 0);
    Viewer first, second;
    start(first, {project()}, folder_);
    ASSERT_TRUE(first.waitFor(kReady)) << first.out();
    start(second, {project()}, folder_);
    ASSERT_TRUE(second.waitFor(kReady)) << second.out();
    EXPECT_FALSE(first.text.contains(kRaised));
    // No lock was taken: nothing of this project lies in the runtime folder.
    EXPECT_TRUE(QDir(QString::fromStdString(runtime_.file("machine")))
                    .entryList(QDir::Files | QDir::Hidden)
                    .filter(".lock")
                    .isEmpty());
}

// SIGKILL leaves the viewer no chance to clean up, unlike stop(), so whatever it locked stays as
// after a crash. The next start must still reach an open window.
TEST_F(Program, TheLockOfAKilledViewerDoesNotBlockANewStart) {
    Viewer first;
    start(first, {project()}, folder_);
    ASSERT_TRUE(first.waitFor(kReady)) << first.out();
    ::kill(static_cast<pid_t>(first.p.processId()), SIGKILL);
    // The old process has to be gone before the next one starts, or the test would meet a living
    // copy.
    first.p.waitForFinished(10000);
    Viewer next;
    start(next, {project()}, folder_);
    ASSERT_TRUE(next.waitFor(kReady)) << next.out();
}

// Both files hold the same text in the same folder, so only the letter case of the names tells
// them apart. A viewer that took them for one project would end the second start instead of
// opening its window. The test needs a file system that keeps such names apart.
TEST_F(Program, PathsThatDifferInLetterCaseAreTwoProjects) {
    const std::string other = project_.project.folder() + "PROJECT_COPY.vpr";
    const std::string same = project_.project.folder() + "project_copy.vpr";
    auto text = platform::readFile(project_.projectFile());
    ASSERT_TRUE(text);
    ASSERT_TRUE(platform::replaceFile(other, *text));
    ASSERT_TRUE(platform::replaceFile(same, *text));
    Viewer a, b;
    start(a, {QString::fromStdString(other)}, folder_);
    ASSERT_TRUE(a.waitFor(kReady)) << a.out();
    start(b, {QString::fromStdString(same)}, folder_);
    ASSERT_TRUE(b.waitFor(kReady)) << b.out();
    EXPECT_FALSE(a.text.contains(kRaised));
}

TEST_F(Program, TheCaptionFollowsAUserChangeFromTheRightsLibrarysThread) {
    TempFolder dir;
    // The file does not exist yet, so the first caption shows the name from JEVENTS_STUB_USER;
    // writing it later is what changes the user.
    const std::string file = dir.file("user.txt");
    QProcessEnvironment e = env();
    e.insert("JEVENTS_STUB_USER_FILE", QString::fromStdString(file));
    e.insert("VERAN_LOG_LEVEL", "debug");
    Viewer v;
    start(v, {project()}, folder_, e);
    ASSERT_TRUE(v.waitFor(kReady)) << v.out();
    EXPECT_TRUE(v.text.contains(QString::fromUtf8("Заголовок окна: Проект событий - просмотр событий [Оператор]")))
        << v.out();
    // The line break ends the line in the file and is not expected in the caption.
    ASSERT_TRUE(platform::replaceFile(file, "Петров\n"));
    EXPECT_TRUE(v.waitFor(QString::fromUtf8("Заголовок окна: Проект событий - просмотр событий [Петров]"))) << v.out();
}

// Needs root, the veran group and a program folder open to others; where one is lacking the test
// is skipped, since that says nothing about the viewer.
TEST_F(Program, ASecondAccountsStartEndsAndRaisesNothing) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a temporary account";
    const group *veranGroup = ::getgrnam("veran");
    if (!veranGroup)
        GTEST_SKIP() << "group veran is missing: the set-up makes it";
    const gid_t veran = veranGroup->gr_gid;
    testing_support::TempAccount other;
    ASSERT_TRUE(other.made()) << "useradd failed";
    {
        // Tries to read a library as the other account. Without this, a closed build folder would
        // stop the second viewer from loading and look like a failed refusal.
        QProcess probe;
        other.adopt(probe);
        probe.start("/bin/test", {"-r", QString::fromStdString(binDir() + "/libPlatform.so")});
        probe.waitForFinished(10000);
        if (probe.exitCode() != 0)
            GTEST_SKIP() << "the program folder is closed to other accounts";
    }
    // Opens the project, the program and the shared runtime folder to the group, so the second
    // start is turned away by the viewer itself and not by file permissions.
    testing_support::giveToGroup(project_.project.folder(), veran);
    testing_support::giveToGroup(folder_.path(), veran);
    ::chmod(folder_.program().c_str(), 0770);
    testing_support::giveToGroup(runtime_.file("machine"), veran);
    ::chmod(runtime_.path().c_str(), 0755);

    Viewer first;
    start(first, {project()}, folder_);
    ASSERT_TRUE(first.waitFor(kReady)) << first.out();

    // The second account gets its own home, settings and runtime folder; only the project, the
    // program and the machine folder are common to both.
    TempFolder home;
    ::chown(home.path().c_str(), other.uid(), veran);
    QProcessEnvironment e = env();
    e.insert("XDG_CONFIG_HOME", QString::fromStdString(home.file("config")));
    e.insert("XDG_RUNTIME_DIR", QString::fromStdString(home.path()));
    e.insert("HOME", QString::fromStdString(home.path()));
    Viewer second;
    second.p.setProcessEnvironment(e);
    second.p.setProcessChannelMode(QProcess::MergedChannels);
    // Has to come before the start, so that the process begins under the other account.
    other.adopt(second.p);
    second.p.start(QString::fromStdString(folder_.program()), {project()});
    ASSERT_TRUE(second.p.waitForFinished(30000));
    const QString out = QString::fromUtf8(second.p.readAll());
    EXPECT_TRUE(out.contains(QString::fromUtf8("уже запущен пользователем"))) << out.toStdString();
    EXPECT_FALSE(out.contains(kReady)) << out.toStdString();
    // Gives the first viewer half a second in which a hand-over would show, and reads its output
    // for the check below.
    EXPECT_TRUE(first.runs(500));
    EXPECT_FALSE(first.text.contains(kRaised)) << first.out();
}

} // namespace
