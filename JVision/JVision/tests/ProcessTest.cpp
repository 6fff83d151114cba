// The program JVision as a process: a temporary program folder with a copy of the executable and
// links to the built libraries, a home of its own; every exit code before the project open, and
// the single running copy across copies and accounts.
#include "JVisionTestSupport.h"

#include "Platform/SafeFile.h"
#include "TempAccount.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QThread>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString built(const QString &name) { return QString::fromLatin1(VERAN_BIN_DIR) + "/" + name; }
QString testmod(const QString &folder, const QString &name) {
    return QString::fromLatin1(VERAN_BIN_DIR) + "/testmods/" + folder + "/" + name;
}

// The program folder: JVision copied (its folder is the executable's real one), every library of
// the build linked.
class ProgramFolder {
  public:
    // Names are appended without a separator throughout, which relies on the temporary folder's
    // path ending in a slash.
    ProgramFolder() {
        folder_ = QString::fromStdString(dir_.path());
        QFile::copy(built("JVision"), folder_ + "JVision");
        QFile::setPermissions(folder_ + "JVision", QFile::permissions(built("JVision")));
        // The second pattern takes in libraries with a version after the suffix.
        QDirIterator it(QString::fromLatin1(VERAN_BIN_DIR), {"*.so", "*.so.*"}, QDir::Files);
        while (it.hasNext()) {
            it.next();
            QFile::link(it.filePath(), folder_ + it.fileName());
        }
        QDir().mkpath(folder_ + "JVisionPackages");
        // The three folders below match the variables set in environment(), which keeps settings,
        // log and runtime files of each program folder apart from the user's own and from other
        // tests.
        home_ = folder_ + "home/";
        QDir().mkpath(home_ + "config");
        QDir().mkpath(home_ + "state");
        QDir().mkpath(home_ + "run");
    }
    QString path(const QString &name) const { return folder_ + name; }
    // Puts a stand-in (or nothing) in place of a library.
    void replace(const QString &library, const QString &with) {
        // The entry is a link, so removing it leaves the built library in place for the other
        // tests.
        QFile::remove(path(library));
        if (!with.isEmpty())
            QFile::link(with, path(library));
    }
    // Starts from the environment of the test run and overrides what would tie the program to this
    // machine: its folders, the display and the message boxes. With boxes on, a start-up error
    // would wait for a click until the time limit in run().
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home_ + "config");
        env.insert("XDG_STATE_HOME", home_ + "state");
        env.insert("VERAN_RUNTIME_DIR", home_ + "run");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VERAN_NO_MESSAGE_BOXES", "1");
        return env;
    }
    // The default project of the per-user settings.
    void setDefaultProject(const QString &file) {
        // Has to be called before the program starts. QSettings writes the file at the latest when
        // s is destroyed at the end of this method.
        QSettings s(home_ + "config/VERAN/registry.ini", QSettings::IniFormat);
        s.setValue("Software/VERAN/DefaultProject", file);
    }
    // Reads the file afresh at each call and gives an empty string while there is none, so it can
    // be polled before the program has created its log.
    QString log() const {
        QFile f(home_ + "state/VERAN/JVision.log");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QString home() const { return home_; }
    QString folder() const { return folder_; }

  private:
    testing_support::TempFolder dir_;
    QString folder_, home_;
};

// A code of -1 means the program did not end in time or did not start, -2 that it crashed. Neither
// can be mistaken for an exit code the tests expect.
struct Outcome {
    int code = -1;
    QString output;
};

// Runs the program to its end, for at most 30 seconds. Standard error is merged into the output,
// so a failed expectation can print both.
Outcome run(const ProgramFolder &p, const QStringList &args, const QProcessEnvironment &env) {
    QProcess proc;
    proc.setProcessEnvironment(env);
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.start(p.path("JVision"), args);
    Outcome r;
    if (!proc.waitForFinished(30000)) {
        proc.kill();
        // Waits for the killed process to be gone, so that the rest of its output can be read and
        // QProcess is not destroyed while it runs.
        proc.waitForFinished();
        r.output = "did not end: " + QString::fromUtf8(proc.readAll());
        return r;
    }
    // After a crash exitCode() has no meaning, hence the separate value.
    r.code = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -2;
    r.output = QString::fromUtf8(proc.readAll());
    return r;
}

Outcome run(const ProgramFolder &p, const QStringList &args) { return run(p, args, p.environment()); }

// Polls every 50 ms and asks once more at the end, so a condition that comes true during the last
// sleep still counts. The condition is evaluated at least twice and must bear repeating. No events
// are processed meanwhile, so it has to look at something outside, such as the log file.
bool waitFor(const std::function<bool()> &condition, int ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < ms)
        QThread::msleep(50);
    return condition();
}

} // namespace

TEST(Program, LibrariesItCannotWorkWithout) {
    struct Case {
        const char *library;
        QString standIn; // empty: the library is not there
        int code;
        const char *line;
    } cases[] = {
        {"Zuzudaz.so", {}, 6, "Не удалось загрузить библиотеку администрирования 'Zuzudaz.so'"},
        {"Zuzudaz.so", testmod("zuzudaz_nocheck", "Zuzudaz.so"), 6,
         "Не удалось загрузить библиотеку администрирования 'Zuzudaz.so'"},
        {"Events.so", {}, 7, "Не удалось загрузить библиотеку регистрации событий 'Events.so'"},
        {"Events.so", testmod("events_noaddevent", "Events.so"), 7,
         "Не удалось загрузить библиотеку регистрации событий 'Events.so'"},
        {"ParamPicker.so", {}, 8, "ParamPicker.so: Не удалось загрузить DLL ParamPicker.so"},
        {"ParamPicker.so", testmod("picker_notulist", "ParamPicker.so"), 8,
         "ParamPicker.so: Не все функции найдены в библиотеке ParamPicker.so"},
        {"AcqSrvClnt.so", {}, 9, "Не удалось загрузить клиентскую библиотеку сервера доступа к данным 'AcqSrvClnt.so'"},
        {"AcqSrvClnt.so", testmod("JVisionPkg/NoReadHistory", "AcqSrvClnt.so"), 9,
         "Не удалось загрузить клиентскую библиотеку сервера доступа к данным 'AcqSrvClnt.so'"},
        {"TPR_access.so", {}, 11,
         "Не удалось загрузить библиотеку доступа к БД технологических параметров 'TPR_access.so'"},
        {"TPR_access.so", testmod("tpr_nodaysstat", "TPR_access.so"), 11,
         "Не удалось загрузить библиотеку доступа к БД технологических параметров 'TPR_access.so'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.library) + " " + c.standIn.toStdString());
        // A new folder for each case: the replaced library and the log of one case must not reach
        // the next.
        ProgramFolder p;
        p.replace(c.library, c.standIn);
        // The message is looked for in the log file, so -Log is needed here.
        const Outcome r = run(p, {"-NoSplash", "-Log"});
        EXPECT_EQ(r.code, c.code) << r.output.toStdString();
        EXPECT_TRUE(p.log().contains(QStringLiteral("Ошибка! - ") + QString::fromUtf8(c.line))) << p.log().toStdString();
        // The units still ended in reverse: the start-up's end, then the log's.
        EXPECT_TRUE(p.log().contains("Работа завершена"));
    }
}

// The project on the command line goes first and the default is the fallback; exit code 1 means
// that neither could be used. The cases also spell the splash switch in different ways, with "-"
// or "/" and in different letter case.
TEST(Program, ChoosingTheProject) {
    testing_support::TempProject good;
    struct Case {
        const char *name;
        QStringList args;
        QString defaultProject;
        int code;
        QString line;
    } cases[] = {
        {"no project, no default", {"-NoSplash"}, {}, 1, "Не задан проект по умолчанию"},
        {"a wrong project, no default",
         {"/tmp/no-such-project.vpr", "-NoSplash"},
         {},
         1,
         "Не задан проект по умолчанию и в командной строке передан неверный файл проекта"},
        {"a wrong default",
         {"-NoSplash"},
         "/tmp/no-such-default.vpr",
         1,
         "Неверный файл проекта по умолчанию - '/tmp/no-such-default.vpr'"},
        // A valid project reaches the project open, which stops at the rights library here (the
        // project has no users database): exit 5; a wrong one on the command line with a valid
        // default opens the default the same way.
        {"a valid project",
         {QString::fromStdString(good.projectFile()), "/nosplash"},
         {},
         5,
         "Не удалось инициализировать библиотеку администрирования 'Zuzudaz.so'"},
        {"a wrong project, a valid default",
         {"/tmp/no-such-project.vpr", "-NOSPLASH"},
         QString::fromStdString(good.projectFile()),
         5,
         "Не удалось инициализировать библиотеку администрирования 'Zuzudaz.so'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder p;
        // Without this call the settings hold no default at all, which is a different case from a
        // default that names a wrong file.
        if (!c.defaultProject.isEmpty())
            p.setDefaultProject(c.defaultProject);
        // No AlarmClient.so in the folder: no error.
        p.replace("AlarmClient.so", {});
        ASSERT_FALSE(QFile::exists(p.path("AlarmClient.so")));
        // c is const, so the switch is added to a copy of its arguments.
        const Outcome r = run(p, QStringList(c.args) << "-Log");
        EXPECT_EQ(r.code, c.code) << r.output.toStdString();
        if (!c.line.isEmpty())
            EXPECT_TRUE(p.log().contains(QStringLiteral("Ошибка! - ") + c.line)) << p.log().toStdString();
        else
            EXPECT_FALSE(p.log().contains(QStringLiteral("Ошибка!"))) << p.log().toStdString();
    }
}

TEST(Program, WithoutTheDatabaseClient) {
    ProgramFolder p;
    QProcessEnvironment env = p.environment();
    // Names a file that does not exist, so the result does not depend on a database client being
    // installed on this machine.
    env.insert("VERAN_FBCLIENT_LIBRARY", p.path("no-such-libfbclient.so"));
    const Outcome r = run(p, {"-NoSplash"}, env);
    EXPECT_EQ(r.code, 13) << r.output.toStdString();
    // This run has no -Log, so the text is sought in the program's output.
    EXPECT_TRUE(r.output.contains("Для работы программы необходимо установить Firebird Client")) << r.output.toStdString();
}

TEST(Program, OneCopyPerIdentifier) {
    ProgramFolder p;
    // The first copy waits in its error box (it has no project), holding the lock.
    QProcessEnvironment interactive = p.environment();
    // With boxes allowed the program stops in its error box and stays alive, which gives the test
    // a running first copy without a complete project.
    interactive.remove("VERAN_NO_MESSAGE_BOXES");
    QProcess first;
    first.setProcessEnvironment(interactive);
    first.start(p.path("JVision"), {"-ID", "x", "-OneCopy", "-NoSplash", "-Log"});
    ASSERT_TRUE(waitFor([&] { return p.log().contains("Ошибка! - Не задан проект по умолчанию"); }))
        << p.log().toStdString();

    // The switches are spelled differently from the first copy's, yet have to mean the same; the
    // identifier is equal.
    const Outcome second = run(p, {"-id", "x", "/ONECOPY", "-NoSplash"});
    EXPECT_EQ(second.code, 3) << second.output.toStdString();
    EXPECT_TRUE(waitFor([&] { return p.log().contains("окно программы выведено на передний план"); }));
    // Exactly one raise so far. The check for the other account below compares with the same
    // number.
    EXPECT_EQ(p.log().count("окно программы выведено на передний план"), 1);

    // Another identifier runs beside it (it waits in its own box).
    QProcess other;
    other.setProcessEnvironment(interactive);
    other.start(p.path("JVision"), {"-ID", "y", "-OneCopy", "-NoSplash"});
    // waitForFinished also returns false for a process that did not start, so the state is checked
    // as well.
    EXPECT_FALSE(other.waitForFinished(2000));
    EXPECT_EQ(other.state(), QProcess::Running);
    // Its box has nobody to answer it, so the process is ended from here.
    other.kill();
    other.waitForFinished();

    // A copy of another account ends with 3 and raises nothing.
    if (::geteuid() == 0 && ::getgrnam("veran")) {
        // This part runs as root and where the group "veran" exists; elsewhere the test goes on to
        // its end without it.
        testing_support::TempAccount account;
        ASSERT_TRUE(account.made());
        ::chmod(p.folder().toLocal8Bit().constData(), 0755);
        // The other account must be able to enter the program folder and start the copy, and to
        // use the runtime folder in which the copies meet.
        testing_support::giveToGroup(p.home().toStdString() + "run", ::getgrnam("veran")->gr_gid);
        QProcess foreign;
        QProcessEnvironment env = p.environment();
        testing_support::TempFolder theirs;
        ::chmod(theirs.path().c_str(), 0777);
        // Settings and log go to a folder of the other account, while the runtime folder stays the
        // first copy's. Without that shared folder the two copies would not meet.
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(theirs.file("config")));
        env.insert("XDG_STATE_HOME", QString::fromStdString(theirs.file("state")));
        env.insert("HOME", QString::fromStdString(theirs.path()));
        foreign.setProcessEnvironment(env);
        account.adopt(foreign);
        foreign.setProcessChannelMode(QProcess::MergedChannels);
        foreign.start(p.path("JVision"), {"-ID", "x", "-OneCopy", "-NoSplash"});
        ASSERT_TRUE(foreign.waitForFinished(30000));
        EXPECT_EQ(foreign.exitCode(), 3) << foreign.readAll().toStdString();
        // Nothing is expected to happen, so there is nothing to poll for: the pause gives a
        // wrongly raised window time to reach the log.
        QThread::msleep(300);
        EXPECT_EQ(p.log().count("окно программы выведено на передний план"), 1);
    }
    // The first copy is still waiting in its box; it is ended before its program folder goes away.
    first.kill();
    first.waitForFinished();
}
