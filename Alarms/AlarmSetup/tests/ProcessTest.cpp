// The program itself: start-up failures, the real rights and events libraries, the single
// running copy between processes and accounts.
#include "AlarmSetupFixture.h"

#include "EmbeddedDb.h"
#include "Platform/Cp1251.h"
#include "Platform/SingleInstance.h"
#include "TempAccount.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <grp.h>
#include <signal.h>
#include <unistd.h>

namespace alarmsetup_test {
namespace {

// Joins a name with the folder of the built binaries. The name may hold a subfolder, as
// testmods/picker_full/ParamPicker.so does in the start-up cases.
std::string bin(const std::string &name) {
    return testing_support::binDir() + "/" + name;
}

// Runs ZuzudazSetup on the project with the given input; true on success.
bool zuzudazSetup(const std::string &projectFile, const QStringList &args, const std::string &input,
                  const QProcessEnvironment &env) {
    // The tool's error text and normal output are merged, so the failure report below shows both
    // in the order they came. The environment has to be the one the program later runs with, since
    // the set-up stores the default user for that environment.
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QString::fromStdString(bin("ZuzudazSetup")), QStringList{QString::fromStdString(projectFile)} + args);
    p.write(input.data(), qint64(input.size()));
    // Closing the channel gives the tool an end of input after the last password line, so a prompt
    // too many ends instead of waiting out the minute.
    p.closeWriteChannel();
    // The exit code counts only once the process has finished, hence the order of the two
    // conditions. A failure is recorded with ADD_FAILURE and the caller goes on, as a constructor
    // could not use a fatal assertion.
    const bool ok = p.waitForFinished(60000) && p.exitCode() == 0;
    if (!ok)
        ADD_FAILURE() << p.readAll().toStdString();
    return ok;
}

// A project the real libraries work on: users (the default user may or may not start the
// program), events on an embedded database, passports.
class RealProject {
  public:
    // The order matters: the first call creates the users database and its administrator, and the
    // later calls work on that database under his name.
    explicit RealProject(bool granted, const QProcessEnvironment &env) {
        writePassports(project);
        writeStations(project);
        project.writeEventsConfig();
        project.makeFolder("Base");
        const std::string pf = project.projectFile();
        zuzudazSetup(pf, {"--create-database", "DB\\Users.fdb", "--add-user", "Админ", "--admin"}, "админ-пароль\n",
                     env);
        // The program's table of actions, as the installation registers it.
        zuzudazSetup(pf, {"--as", "Админ", "--register", QString::fromStdString(bin("AlarmSetup"))}, "админ-пароль\n",
                     env);
        // The input holds one password line for each option that names a user, in the order of the
        // options. The refused branch has three such options (--as, --add-user, --default-user)
        // and so three lines, the operator's password twice.
        if (granted)
            zuzudazSetup(pf, {"--default-user", "Админ"}, "админ-пароль\n", env);
        else
            zuzudazSetup(pf, {"--as", "Админ", "--add-user", "Оператор", "--default-user", "Оператор"},
                         "админ-пароль\nоператор\nоператор\n", env);
    }
    // The file may not exist until the program has got as far as the events library; programEvents
    // allows for that.
    std::string eventsDb() const { return project.path("Base/Events.fdb"); }
    testing_support::TempProject project;
};

// Texts of the program's events group in the events database ("text / user").
std::vector<std::string> programEvents(const std::string &db) {
    std::vector<std::string> out;
    // No database yet counts as no events, so waitForEvents can begin polling before the file has
    // been created.
    if (!QFile::exists(QString::fromStdString(db)))
        return out;
    // The texts are stored in windows-1251 (character set NONE): read as they are, one per line.
    const std::string text = platform::fromCp1251(testing_support::runIsql(
        db, "SET LIST ON;\nSELECT e.EVENT_TEXT, e.USER_NAME FROM LIST_EVENTS e JOIN GROUPS_LIST g"
            " ON g.GROUP_ID = e.GROUP_ID WHERE g.GROUP_NAME = 'ALARMSETUP' ORDER BY e.NUMBER;\n"));
    // With LIST ON isql prints a column per line, the name, padding, then the value. The query
    // selects the text before the user, so the text is kept until the USER_NAME line completes the
    // row.
    std::string eventText;
    for (const QString &line : QString::fromStdString(text).split('\n')) {
        // Everything after the first space is taken and the padding trimmed, so spaces inside the
        // text survive: "USER_NAME    Админ" gives "Админ".
        const QString value = line.section(' ', 1).trimmed();
        if (line.startsWith("EVENT_TEXT"))
            eventText = value.toStdString();
        else if (line.startsWith("USER_NAME"))
            out.push_back(eventText + " / " + value.toStdString());
    }
    return out;
}

// Polls the database up to 100 times with 200 ms of event processing between, about 20 seconds
// plus the queries. It returns what it has when time runs out, so the caller's comparison shows
// which events are missing.
std::vector<std::string> waitForEvents(const std::string &db, size_t count) {
    std::vector<std::string> got;
    for (int i = 0; i < 100 && got.size() < count; ++i) {
        got = programEvents(db);
        if (got.size() < count)
            processEvents(200);
    }
    return got;
}

// Points settings and runtime files into the case's own folder, so that runs neither read nor
// change those of the user who starts the tests. The folder must outlive every process started
// with this environment.
QProcessEnvironment programEnvironment(const testing_support::TempFolder &home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home.file("config")));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home.file("run")));
    // The offscreen platform lets the program make its windows without a display, and with message
    // boxes off nobody is needed to press a button; the cases read the messages from the output.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VERAN_NO_MESSAGE_BOXES", "1");
    QDir().mkpath(QString::fromStdString(home.file("run")));
    // A runtime directory is to be open to its owner alone, and mkpath would leave it with the
    // rights of the umask.
    QFile::setPermissions(QString::fromStdString(home.file("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return env;
}

// A program folder with AlarmSetup and the libraries a case lets it have.
class ProgramFolder {
  public:
    // Each link is a pair of the name in the folder and the target among the built binaries. The
    // two differ when a case puts a special build under the usual library name.
    explicit ProgramFolder(const std::vector<std::pair<std::string, std::string>> &links) {
        // The program is copied and not linked, so its own path leads to this folder and not to
        // the build folder where every library is present.
        QFile::copy(QString::fromStdString(bin("AlarmSetup")), QString::fromStdString(dir.file("AlarmSetup")));
        QFile::setPermissions(QString::fromStdString(dir.file("AlarmSetup")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        QFile::copy(QString::fromStdString(bin("AlarmSetup.actions")),
                    QString::fromStdString(dir.file("AlarmSetup.actions")));
        for (const auto &[name, target] : links)
            QFile::link(QString::fromStdString(bin(target)), QString::fromStdString(dir.file(name)));
    }
    std::string program() const { return dir.file("AlarmSetup"); }
    testing_support::TempFolder dir;
};

// StartUpFailures takes the first three entries by index and replaces the last, so the picker has
// to stay at the end.
const std::vector<std::pair<std::string, std::string>> kAll = {{"Zuzudaz.so", "Zuzudaz.so"},
                                                               {"Events.so", "Events.so"},
                                                               {"JEventsCom", "JEventsCom"},
                                                               {"ParamPicker.so", "ParamPicker.so"}};

// Compares the name in the folder, not the target. A name that is not in kAll removes nothing and
// gives the full set.
std::vector<std::pair<std::string, std::string>> without(const std::string &name) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto &l : kAll)
        if (l.first != name)
            out.push_back(l);
    return out;
}

// The code and output tell about a normal end only when ended is true; otherwise the process was
// killed at the timeout and the output is what it had written until then.
struct RunResult {
    bool ended = false;
    int code = -1;
    std::string output;
};

RunResult runProgram(const std::string &program, const QStringList &args, const QProcessEnvironment &env,
                     int timeoutMs = 60000, const testing_support::TempAccount *as = nullptr) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The account has to be set before start, because the child takes on its identity as it is
    // launched.
    if (as)
        as->adopt(p);
    p.start(QString::fromStdString(program), args);
    RunResult r;
    r.ended = p.waitForFinished(timeoutMs);
    if (!r.ended) {
        // A hung program is killed and waited for, so it neither outlives the case nor makes the
        // QProcess destructor wait for it.
        p.kill();
        p.waitForFinished(5000);
    }
    r.code = p.exitCode();
    r.output = p.readAll().toStdString();
    return r;
}

// The caption and separator that begin the program's own messages. Finding it shows that the
// program reported something; its absence shows a quiet end, whatever the libraries may have
// written.
const std::string kPrefix = "Настройка алармов и сообщений - ";

// One row per line of the start-up's failure table: the message, no window (the program ends by
// itself), no close event.
TEST(AlarmSetupProgram, StartUpFailures) {
    // The projects are made once and shared by the rows. Each lacks just what its row needs:
    // noUsers never had a users database, while noStations and noList are set up fully and then
    // have their station list emptied or removed, so the earlier rights and events steps succeed.
    testing_support::TempFolder home;
    const QProcessEnvironment env = programEnvironment(home);
    RealProject real(true, env);
    testing_support::TempProject noUsers;
    writePassports(noUsers);
    writeStations(noUsers);
    RealProject noStations(true, env);
    // This replaces the list that the constructor wrote. With local settings ignored and a count
    // of 0 there is not even the local station.
    noStations.project.writeStations("IgnoreLocalSettings=1\r\nQuanStations=0\r\n");
    RealProject noList(true, env);
    QFile::remove(QString::fromStdString(noList.project.path("Configurator/Stations.ini")));

    struct Case {
        const char *name;
        std::vector<std::pair<std::string, std::string>> links;
        const testing_support::TempProject *project;
        std::string message; // caption: text; empty for none of the program's own
    } cases[] = {
        {"rights library missing", without("Zuzudaz.so"), &real.project,
         kPrefix + "Ошибка!: Не удалось загрузить библиотеку администрирования"},
        {"rights not initialised", kAll, &noUsers,
         kPrefix + "Ошибка!: Не удалось инициализировать библиотеку администрирования"},
        {"events library missing", without("Events.so"), &real.project,
         kPrefix + "Ошибка!: Ошибка при инициализации событий"},
        {"station list missing", kAll, &noList.project,
         kPrefix + "Ошибка!: Ошибка при чтении списка станций:\nНе найден файл '" + noList.project.folder() +
             "Configurator/Stations.ini'"},
        {"no station", kAll, &noStations.project,
         kPrefix + "Внимание!: Дальнейшая работа приложения невозможна, т.к. в проекте"},
        {"picker missing", without("ParamPicker.so"), &real.project,
         kPrefix + "Ошибка!: Не удалось загрузить DLL ParamPicker.so"},
        {"picker not initialised",
         {kAll[0], kAll[1], kAll[2], {"ParamPicker.so", "testmods/picker_full/ParamPicker.so"}},
         &real.project,
         kPrefix + "Ошибка!: Ошибка при инициализации паспортов!"},
    };
    // Every row gets a fresh program folder, so a library left out in one row cannot be found
    // through the links of another.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder(c.links);
        const RunResult r = runProgram(folder.program(), {QString::fromStdString(c.project->projectFile())}, env);
        // A start that hangs, for example behind an open window, is stopped after a minute and
        // ends the test here, before the exit code is looked at.
        ASSERT_TRUE(r.ended) << r.output;
        EXPECT_EQ(r.code, 1) << r.output;
        // The started line must be absent as well: an exit code of 1 alone would not tell a failed
        // start from a program that came up and ended later.
        EXPECT_EQ(r.output.find("AlarmSetup: started"), std::string::npos) << r.output;
        if (!c.message.empty())
            EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        else
            EXPECT_EQ(r.output.find(kPrefix), std::string::npos) << r.output;
    }
    // The events database knows no close of an abandoned start (the picker cases got as far as
    // the events, never to the start's own event).
    for (const std::string &e : programEvents(real.eventsDb()))
        EXPECT_EQ(e.find("Закрытие"), std::string::npos) << e;
    // No project at all: the locator's messages, then the end.
    const RunResult none = runProgram(bin("AlarmSetup"), {}, env);
    // This run uses the full build folder and no argument, so only the missing project can stop
    // it. The settings folder is the case's own, which holds no default project.
    EXPECT_TRUE(none.ended);
    EXPECT_NE(none.output.find("Открытие проекта: Не задан файл проекта"), std::string::npos) << none.output;
}

// A variable set for the scope.
class ScopedEnv {
  public:
    // The old value is copied at once, since the pointer from getenv may become invalid with the
    // next setenv. The name is kept as a pointer and must outlive the object, as a literal does.
    ScopedEnv(const char *name, const std::string &value) : name_(name) {
        if (const char *v = std::getenv(name)) {
            had_ = true;
            old_ = v;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // A variable that was not set is removed again rather than left empty, because an unset
        // and an empty variable can mean different things to a reader.
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    const char *name_;
    std::string old_;
    bool had_ = false;
};

// The real rights and events libraries in this process: the granted value of the run, the three
// events of the program's group.
TEST(AlarmSetupProgram, RealRightsAndEvents) {
    testing_support::TempFolder home;
    const QProcessEnvironment env = programEnvironment(home);
    RealProject real(true, env);
    // This process as the account that the set-up made the default user for.
    ScopedEnv config("XDG_CONFIG_HOME", home.file("config")), runtime("XDG_RUNTIME_DIR", home.file("run"));
    // Captures the message lines of both runs and of the refused start, so one search for kPrefix
    // at the end covers them all.
    LogCapture lines;
    std::vector<int32_t> granted;
    for (int run = 0; run < 2; ++run) {
        // The locator keeps its project in static state. Without the reset the second form would
        // begin with what the first one left.
        Projwork::Reset();
        auto form =
            std::make_unique<TAlarmSetupMainForm>(QStringList{QString::fromStdString(real.project.projectFile())});
        QElapsedTimer t;
        t.start();
        // The start goes on through the event loop, so events are pumped until Started is set or a
        // minute has passed. Started alone does not mean success: a start that gave up has
        // Terminating set too, which is why both are checked.
        while (!form->Started && t.elapsed() < 60000)
            processEvents(20);
        ASSERT_TRUE(form->Started && !form->Terminating) << lines.all();
        EXPECT_EQ(form->UserName, "Админ");
        EXPECT_NE(form->windowTitle().toStdString().find("[Админ]"), std::string::npos);
        granted.push_back(form->OkValue);
        // Only the first run saves, so it leaves three events (start, save, close) and the second
        // leaves two, which makes the five in the expected list.
        if (run == 0) {
            form->NoteChange(form->CurrentGroup);
            ASSERT_TRUE(form->SaveAll());
        }
        // The form is closed before it is destroyed, as the close is what the closing event in the
        // expected list belongs to.
        form->close();
        form.reset();
        Projwork::Reset();
    }
    EXPECT_GE(granted[0], 1);
    // The upper limit is 2 to the power of 22 less one; zero is excluded by the check before it,
    // so a granted value can be told from none.
    EXPECT_LE(granted[0], 4194303);
    EXPECT_NE(granted[0], granted[1]); // drawn anew at every start
    const std::vector<std::string> expected{
        "Запуск модуля настройки алармов / Админ", "Сохранение настроек алармов / Админ",
        "Закрытие модуля настройки алармов / Админ", "Запуск модуля настройки алармов / Админ",
        "Закрытие модуля настройки алармов / Админ"};
    // The events are read back with isql and may appear a little after the form has closed, hence
    // the polling. The comparison is exact, so order and user count as well as the texts.
    EXPECT_EQ(waitForEvents(real.eventsDb(), expected.size()), expected);
    EXPECT_EQ(lines.all().find(kPrefix), std::string::npos) << lines.all();

    // Refused: the library offers a login, which is cancelled; the start ends without a message
    // of the program's own.
    RealProject refused(false, env);
    // The login is a modal dialog that holds up the start until it is answered, so a timer has to
    // cancel it from inside the dialog's own event loop. It repeats every 50 ms, which also covers
    // a dialog that appears late or is offered again.
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [] {
        if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dlg->reject();
    });
    cancel.start(50);
    Projwork::Reset();
    auto form =
        std::make_unique<TAlarmSetupMainForm>(QStringList{QString::fromStdString(refused.project.projectFile())});
    QElapsedTimer t;
    t.start();
    while (!form->Started && t.elapsed() < 60000)
        processEvents(20);
    // Terminating tells the refused start from a successful one, and the hidden window shows that
    // nothing was brought up on the way.
    EXPECT_TRUE(form->Terminating);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(lines.all().find(kPrefix), std::string::npos) << lines.all();
    form.reset();
    Projwork::Reset();
}

// A project path for the single-copy cases: its folder below base.
std::string makeProject(const std::string &base, const std::string &relative) {
    // The two parts are joined as they stand, so base has to end with a slash. The file holds the
    // header line and a project name, enough for the locator but with no users database. It is
    // closed, and so written out, when the function returns.
    QDir().mkpath(QString::fromStdString(base + relative));
    const std::string file = base + relative + "/p.vpr";
    QFile f(QString::fromStdString(file));
    f.open(QIODevice::WriteOnly);
    f.write("VERAN project file\r\n[Info]\r\nProjectName=P\r\n");
    return file;
}

TEST(AlarmSetupProgram, SingleRunningCopy) {
    testing_support::TempFolder home, base;
    const QProcessEnvironment env = programEnvironment(home);
    // More than 250 characters below the two folders (each name within the file system's limit).
    std::string longPart;
    // Thirteen names of 20 letters with 12 slashes between make 272 characters; with "/p.vpr" the
    // common tail of both paths is 278, so the last 250 characters are the same below A and B.
    for (int i = 0; i < 13; ++i)
        longPart += (i ? "/" : "") + std::string(20, char('a' + i));
    const std::string a = makeProject(base.path(), "A/" + longPart);
    const std::string b = makeProject(base.path(), "B/" + longPart);
    const std::string upper = makeProject(base.path(), "Case/Proj");
    const std::string lower = makeProject(base.path(), "Case/proj");
    const std::string other = makeProject(base.path(), "Other");
    EXPECT_EQ(TAlarmSetupMainForm::InstanceName(a), TAlarmSetupMainForm::InstanceName(b));
    // The name is a prefix of 5 characters and at most 250 of the path. The equality above shows
    // that the end of the path is kept, since A and B differ only before it.
    EXPECT_EQ(TAlarmSetupMainForm::InstanceName(a).size(), 5 + 250);
    // The name keeps the case of letters, as two folders that differ only in case are separate
    // projects on this file system.
    EXPECT_NE(TAlarmSetupMainForm::InstanceName(upper), TAlarmSetupMainForm::InstanceName(lower));
    // Through a symbolic link the same file is the same project.
    QFile::link(QString::fromStdString(base.path() + "Other"), QString::fromStdString(base.path() + "Link"));
    EXPECT_EQ(TAlarmSetupMainForm::InstanceName(base.path() + "Link/p.vpr"), TAlarmSetupMainForm::InstanceName(other));

    // The pair a and b records the price of the shortened name: two different files with the same
    // last 250 characters count as one project, and the second copy ends.
    struct Case {
        std::string held, started;
        bool ends; // the second copy ends and the first is called to the front
    } cases[] = {{a, a, true}, {a, b, true}, {upper, lower, false}, {a, other, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.started);
        // This process plays the first copy. The object goes at the end of each turn, which frees
        // the name before the next row takes it; a and its long path are held three times.
        platform::SingleInstance first(TAlarmSetupMainForm::InstanceName(c.held));
        ASSERT_TRUE(first.acquire());
        int messages = 0;
        QObject::connect(&first, &platform::SingleInstance::messageReceived, [&] { ++messages; });
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QString::fromStdString(bin("AlarmSetup")), {QString::fromStdString(c.started)});
        QElapsedTimer t;
        t.start();
        // Events are pumped instead of calling waitForFinished, because this process has to
        // receive the second copy's message while that copy is still running.
        while (p.state() != QProcess::NotRunning && t.elapsed() < 30000)
            processEvents(20);
        // A message may still be queued when the process has ended, so the loop runs a little
        // longer before the count is checked.
        processEvents(100);
        const std::string out = p.readAll().toStdString();
        EXPECT_EQ(p.state(), QProcess::NotRunning);
        if (c.ends) {
            // Handing over to the running copy is a normal end, so the code is 0, unlike the 1 of
            // a failed start.
            EXPECT_EQ(p.exitCode(), 0) << out;
            EXPECT_EQ(messages, 1);
            EXPECT_EQ(out.find(kPrefix), std::string::npos) << out;
        } else {
            // Past the single copy: this project has no users, so the rights step ends it.
            EXPECT_EQ(messages, 0);
            EXPECT_NE(out.find("Не удалось инициализировать библиотеку администрирования"), std::string::npos) << out;
        }
    }
}

TEST(AlarmSetupProgram, AnotherAccountsCopyIsLeftAlone) {
    // Without root, the group or an open program folder the case cannot be set up, so it is
    // skipped rather than failed.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a temporary account";
    const group *veran = ::getgrnam("veran");
    if (!veran)
        GTEST_SKIP() << "group veran is missing: the set-up makes it";
    testing_support::TempAccount account;
    ASSERT_TRUE(account.made());
    {
        // Runs test -x under the temporary account, which also shows whether that account can pass
        // through every folder above the program. Without this check a closed folder would look
        // like a failure of the single copy.
        QProcess probe;
        account.adopt(probe);
        probe.start("/bin/test", {"-x", QString::fromStdString(bin("AlarmSetup"))});
        probe.waitForFinished(10000);
        if (probe.exitCode() != 0)
            GTEST_SKIP() << "the program folder is closed to other accounts";
    }
    testing_support::TempFolder base;
    const std::string project = makeProject(base.path(), "P");
    // The other account must be able to read the project and reach the runtime folder where the
    // running copy is recorded; otherwise it would stop for lack of access and not because the
    // project is open.
    testing_support::giveToGroup(base.path(), veran->gr_gid);
    const std::string runtime = qEnvironmentVariable("VERAN_RUNTIME_DIR").toStdString();
    if (!runtime.empty())
        testing_support::giveToGroup(runtime, veran->gr_gid);
    // The project is held by this process, which runs as root here. That is why the message at the
    // end names the account root.
    platform::SingleInstance first(TAlarmSetupMainForm::InstanceName(project));
    ASSERT_TRUE(first.acquire());
    int messages = 0;
    QObject::connect(&first, &platform::SingleInstance::messageReceived, [&] { ++messages; });

    // The account gets a home of its own with mode 0700, made after the folder was given to the
    // group and handed over by chown, so settings and runtime files can be written there.
    const std::string home = base.file("home");
    ::mkdir(home.c_str(), 0700);
    ::chown(home.c_str(), account.uid(), veran->gr_gid);
    // Starts from this process's environment, so VERAN_RUNTIME_DIR, if set, is the same for both
    // copies; only the personal folders differ.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/config"));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home));
    env.insert("HOME", QString::fromStdString(home));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VERAN_NO_MESSAGE_BOXES", "1");
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    account.adopt(p);
    p.start(QString::fromStdString(bin("AlarmSetup")), {QString::fromStdString(project)});
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 30000)
        processEvents(20);
    processEvents(200);
    const std::string out = p.readAll().toStdString();
    EXPECT_EQ(p.state(), QProcess::NotRunning) << out;
    EXPECT_EQ(p.exitCode(), 0) << out;
    // The second copy still ends with 0, but it must not call the window of another account to the
    // front, so no message arrives and the reason is only written to the output.
    EXPECT_EQ(messages, 0);
    EXPECT_NE(out.find("the project is open under the account root"), std::string::npos) << out;
}

TEST_F(FormTest, ASecondCopyBringsTheFirstToTheFront) {
    ASSERT_TRUE(start());
    form->showMinimized();
    processEvents(20);
    // The form of the fixture already holds the name, so a second object in the same process
    // stands for the second copy. acquire must fail first; only then is there a running copy to
    // send to.
    platform::SingleInstance second(TAlarmSetupMainForm::InstanceName(project.projectFile()));
    EXPECT_FALSE(second.acquire());
    EXPECT_TRUE(second.sendToRunning("show"));
    QElapsedTimer t;
    t.start();
    // The message is handled by the form in the event loop, so the window is restored some time
    // after sendToRunning has returned; five seconds is the limit.
    while (form->isMinimized() && t.elapsed() < 5000)
        processEvents(20);
    EXPECT_FALSE(form->isMinimized());
    EXPECT_TRUE(form->isVisible());
}

} // namespace
} // namespace alarmsetup_test
