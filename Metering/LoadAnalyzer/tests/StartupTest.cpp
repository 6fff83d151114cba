// The analysis program as a process: every start-up failure with its text and exit code, the
// project taken from the first parameter or the default project, the project name in the
// caption, and the settings the program writes on an orderly end.
#include "RightsProject.h"
#include "TempProject.h"
#include "TestEnv.h"
#include "ZolvarProjectFile.h"
#include "Schema.h"

#include "Platform/Firebird/Firebird.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <functional>
#include <gtest/gtest.h>
#include <signal.h>

namespace {
using testing_support::TempFolder;
using testing_support::TempProject;

std::string bin(const std::string &name) { return testing_support::binDir() + "/" + name; }

// A program folder of the case's own: the program (its test build, which cancels dialogs), its action table, the rights library and the
// package given (none for an empty name).
class ProgramFolder {
  public:
    explicit ProgramFolder(const std::string &package = "la-test/DutyDbAccessDouble.so", bool rights = true) {
        QFile::copy(QString::fromStdString(bin("LoadAnalyzerTestHost")), program());
        QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::copy(QString::fromStdString(bin("LoadAnalyzer.actions")),
                    QString::fromStdString(dir.file("LoadAnalyzer.actions")));
        if (rights)
            QFile::link(QString::fromStdString(bin("Zuzudaz.so")), QString::fromStdString(dir.file("Zuzudaz.so")));
        if (!package.empty())
            QFile::link(QString::fromStdString(bin(package)), QString::fromStdString(dir.file("DutyDbAccess.so")));
    }
    QString program() const { return QString::fromStdString(dir.file("LoadAnalyzer")); }
    TempFolder dir;
};

// A project with users (ADMIN logged in) and the case's own settings folder.
struct Case {
    explicit Case(const std::string &user = "ADMIN", const std::string &name = "Проект анализа")
        : project(name), rights(project, "LoadAnalyzer", false, user) {
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VERAN_NO_MESSAGE_BOXES", "1");
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(config.path()));
        env.insert("LD_LIBRARY_PATH", QString::fromStdString(testing_support::binDir()));
        // The rights library asks for the login at "RunApplication"; ADMIN types the password.
        if (user == "ADMIN")
            env.insert("LOADANALYZER_TEST_PASSWORD", "Adm1n");
    }
    // The default project in the case's settings.
    void setDefault(const std::string &file) {
        const QByteArray old = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path()));
        SetDefaultProjectFile(file);
        qputenv("XDG_CONFIG_HOME", old);
    }
    // The journal database the package stand-in attaches.
    void withJournal() {
        const std::string file = project.path("Base/Ziveredaze.fdb");
        project.makeFolder("Base");
        fb::Attachment db;
        journaldb::schema::createDatabase(db, {file, "SYSDBA", {}, "WIN1251", {}});
        db.detach();
        env.insert("LOADANALYZER_TEST_JOURNAL", QString::fromStdString(file));
    }
    TempProject project;
    testing_support::RightsProject rights;
    TempFolder config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

struct RunResult {
    bool ended = false;
    int code = -1;
    std::string output;
};

// One step of a run: once the output holds the text, the action runs (none: nothing).
struct Step {
    std::string text;
    std::function<void()> action;
};

// Runs the program to its end. With steps, each waits for its text in turn; after the last the
// program is asked to end (SIGTERM).
RunResult run(const QString &program, const QStringList &args, const QProcessEnvironment &env,
              const std::vector<Step> &steps) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    RunResult r;
    QElapsedTimer t;
    t.start();
    size_t from = 0;
    for (const Step &step : steps) {
        size_t at = std::string::npos;
        while ((at = r.output.find(step.text, from)) == std::string::npos && p.state() != QProcess::NotRunning &&
               t.elapsed() < 90000) {
            p.waitForReadyRead(100);
            r.output += p.readAll().toStdString();
        }
        if (at == std::string::npos)
            break;
        from = at + step.text.size();
        if (step.action)
            step.action();
    }
    if (!steps.empty() && p.state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    r.ended = p.waitForFinished(90000);
    if (!r.ended) {
        p.kill();
        p.waitForFinished(5000);
    }
    r.output += p.readAll().toStdString();
    r.code = r.ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

RunResult run(const QString &program, const QStringList &args, const QProcessEnvironment &env,
              const std::string &untilText = {}) {
    std::vector<Step> steps;
    if (!untilText.empty())
        steps.push_back({untilText, nullptr});
    return run(program, args, env, steps);
}

const std::string kStarted = "LoadAnalyzer: проект";

TEST(LoadAnalyzerStartup, FailuresEndTheProcessWithTheirTexts) {
    struct Row {
        const char *what;
        std::function<void(Case &, ProgramFolder *&, QStringList &)> setUp;
        std::vector<std::string> texts;
    };
    const std::vector<Row> rows = {
        {"no rights library",
         [](Case &c, ProgramFolder *&f, QStringList &) {
             c.setDefault(c.project.projectFile());
             f = new ProgramFolder("la-test/DutyDbAccessDouble.so", false);
         },
         {"Не удалось инициализировать подсистему администрирования."}},
        {"no default project", [](Case &, ProgramFolder *&f, QStringList &) { f = new ProgramFolder(); },
         {"Ошибка доступа к проекту ВЕРАН.\n\rНе задан проект по умолчанию"}},
        {"a parameter that is no project and no default",
         [](Case &, ProgramFolder *&f, QStringList &a) {
             f = new ProgramFolder();
             a << "/nonexistent/x.txt";
         },
         {"Не задан проект по умолчанию"}},
        {"an invalid default project",
         [](Case &c, ProgramFolder *&f, QStringList &) {
             c.project.writeText("not-a-project.txt", "plain text");
             c.setDefault(c.project.path("not-a-project.txt"));
             f = new ProgramFolder();
         },
         {"Ошибка доступа к проекту ВЕРАН.\n\rНеверный файл проекта по умолчанию - '"}},
        {"the package missing from the program folder",
         [](Case &c, ProgramFolder *&f, QStringList &) {
             c.setDefault(c.project.projectFile());
             f = new ProgramFolder("");
             // The package is on the library search path, which the program must not use.
             static TempFolder elsewhere;
             QFile::link(QString::fromStdString(bin("la-test/DutyDbAccessDouble.so")),
                         QString::fromStdString(elsewhere.file("DutyDbAccess.so")));
             c.env.insert("LD_LIBRARY_PATH", QString::fromStdString(elsewhere.path()) + ":" +
                                                 QString::fromStdString(testing_support::binDir()));
         },
         {"Ошибка: Отсутствует файл \"", "DutyDbAccess.so\"", "Не удалось загрузить DutyDbAccess.so"}},
        {"a package without GETRECORDINFO",
         [](Case &c, ProgramFolder *&f, QStringList &) {
             c.setDefault(c.project.projectFile());
             f = new ProgramFolder("la-test/DutyDbAccessNoRecordInfo.so");
         },
         {" Ошибка!: Не удалось загрузить DutyDbAccess.so"}},
        {"the package's initialisation failing",
         [](Case &c, ProgramFolder *&f, QStringList &) {
             c.setDefault(c.project.projectFile());
             c.env.insert("LOADANALYZER_TEST_DUTY_INIT", "-1");
             f = new ProgramFolder();
         },
         {"INITIALIZEDUTYASCUE", "Не удалось инициализировать DutyDbAccess.so ."}},
        {"the package's initialisation raising",
         [](Case &c, ProgramFolder *&f, QStringList &) {
             c.setDefault(c.project.projectFile());
             c.env.insert("LOADANALYZER_TEST_DUTY_INIT", "throw");
             f = new ProgramFolder();
         },
         {"Не удалось инициализировать DutyDbAccess.so ."}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Case c;
        ProgramFolder *folder = nullptr;
        QStringList args{"-NoSplash"};
        row.setUp(c, folder, args);
        std::unique_ptr<ProgramFolder> own(folder);
        // The project parameter goes first.
        if (args.size() > 1)
            args = QStringList{args.last(), "-NoSplash"};
        const RunResult r = run(folder->program(), args, c.env);
        ASSERT_TRUE(r.ended) << r.output;
        EXPECT_EQ(r.code, 1) << r.output;
        for (const std::string &t : row.texts)
            EXPECT_NE(r.output.find(t), std::string::npos) << t << "\n" << r.output;
        EXPECT_EQ(r.output.find(kStarted), std::string::npos) << r.output;
    }
}

TEST(LoadAnalyzerStartup, RunApplicationRefused) {
    Case c("Guest");
    c.setDefault(c.project.projectFile());
    ProgramFolder folder;
    const RunResult r = run(folder.program(), {"-NoSplash"}, c.env);
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("Подсистема администрирования отказала в запуске модуля \"LoadAnalyzer\":\n\r"
                            "недостаточно прав пользователя."),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("INITIALIZEDUTYASCUE"), std::string::npos) << r.output;
}

TEST(LoadAnalyzerStartup, ProjectFromTheParameterOrTheDefault) {
    Case c("ADMIN", "Проект по умолчанию");
    Case other("ADMIN", "Проект из параметра");
    c.setDefault(c.project.projectFile());
    c.withJournal();
    ProgramFolder folder;
    // A valid first parameter beats the default.
    RunResult r = run(folder.program(), {QString::fromStdString(other.project.projectFile()), "-NoSplash"}, c.env, kStarted);
    ASSERT_TRUE(r.ended) << r.output;
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("INITIALIZEDUTYASCUE " + other.project.projectFile()), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("окно \"LoadAnalyzer - Проект из параметра [ADMIN]\""), std::string::npos) << r.output;
    // A first parameter that is no project file: the default, without a message.
    r = run(folder.program(), {"/tmp/no-such-project.ini", "-NoSplash"}, c.env, kStarted);
    ASSERT_TRUE(r.ended) << r.output;
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("INITIALIZEDUTYASCUE " + c.project.projectFile()), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("[warning]"), std::string::npos) << r.output;
}

TEST(LoadAnalyzerStartup, ProjectWithoutANameShowsItsFile) {
    Case c;
    // [Info] without ProjectName.
    c.project.writeText("Project.vpr", "VERAN project file\r\n[Info]\r\n");
    c.setDefault(c.project.projectFile());
    c.withJournal();
    ProgramFolder folder;
    // With the splash window (offscreen) as well.
    const RunResult r = run(folder.program(), {}, c.env, kStarted);
    ASSERT_TRUE(r.ended) << r.output;
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("окно \"LoadAnalyzer - " + c.project.projectFile() + " [ADMIN]\""), std::string::npos)
        << r.output;
}

// An orderly end writes the settings into the case's own store, with today's input date as 0.
TEST(LoadAnalyzerStartup, OrderlyEndWritesTheSettings) {
    Case c;
    c.setDefault(c.project.projectFile());
    c.withJournal();
    ProgramFolder folder;
    const RunResult r = run(folder.program(), {"-NoSplash"}, c.env, kStarted);
    ASSERT_TRUE(r.ended) << r.output;
    EXPECT_EQ(r.code, 0) << r.output;
    QSettings store(QString::fromStdString(c.config.path()) + "/VERAN/registry.ini", QSettings::IniFormat);
    EXPECT_EQ(store.value("Software/VERAN/LoadAnalyzer/MainForm/WndStruct.Tag").toString(), "1");
    EXPECT_EQ(store.value("Software/VERAN/LoadAnalyzer/DlgInput/DlgInputDate").toString(), "0");
    EXPECT_EQ(store.value("Software/VERAN/LoadAnalyzer/User%20Settings/QuitConfirmation").toString(), "1");
}

// Another program of the account logs another user in: the rights library tells the running
// program, and its caption shows the new user.
TEST(LoadAnalyzerStartup, UserChangedThroughTheRightsLibraryReachesTheCaption) {
    Case c;
    c.setDefault(c.project.projectFile());
    c.withJournal();
    ProgramFolder folder;
    const std::string before = "caption \"LoadAnalyzer - Проект анализа [ADMIN]\"";
    const std::string after = "caption \"LoadAnalyzer - Проект анализа [Operator]\"";
    const RunResult r = run(folder.program(), {"-NoSplash"}, c.env,
                            {{before, [&] { c.rights.loginAs("Operator"); }}, {after, nullptr}});
    ASSERT_TRUE(r.ended) << r.output;
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find(after), std::string::npos) << r.output;
}

// An input library that cannot be loaded: its message at every attempt.
TEST(LoadAnalyzerStartup, InputLibraryThatCannotBeLoadedIsReportedAtEveryAttempt) {
    Case c;
    c.setDefault(c.project.projectFile());
    c.withJournal();
    ProgramFolder folder;
    c.project.writeText("not-a-library.so", "not a library");
    QFile::copy(QString::fromStdString(c.project.path("not-a-library.so")),
                QString::fromStdString(folder.dir.file("InputDialogPlugin.so")));
    c.env.insert("LOADANALYZER_TEST_INVOKE", "ActInputExecute,ActInputExecute");
    const std::string text = "Не установлен модуль ручного ввода показаний счетчиков \"InputDialogPlugin.so\".";
    const RunResult r = run(folder.program(), {"-NoSplash"}, c.env, {{text, nullptr}, {text, nullptr}});
    ASSERT_TRUE(r.ended) << r.output;
    EXPECT_EQ(r.code, 0) << r.output;
    const size_t first = r.output.find(text);
    ASSERT_NE(first, std::string::npos) << r.output;
    EXPECT_NE(r.output.find(text, first + text.size()), std::string::npos) << r.output;
}

} // namespace
