// The module's entry points in a host process that fills the init record as the server does:
// the failure table, the port switch of the server's command line, and a start and stop with an
// unreachable journal database.
#include "DutyFixture.h"

#include "ArchiveTestProject.h"
#include "ServerProcess.h"

#include "Platform/Cp1251.h"
#include "Platform/Firebird/Firebird.h"
#include "TempProject.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// Standard error is merged into standard output, so log lines and call results come back in one
// text in the order they arrived. Failures to run come back as text too: "not started", or
// whatever was printed before the kill after two minutes. A check that a line is absent would pass
// on such text, so each test also needs a check that some line is present.
std::string runHarness(const std::string &project, const QStringList &args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QString::fromStdString(testing_support::binDir() + "/DutyAscueHarness"),
            QStringList{QString::fromStdString(project)} + args);
    if (!p.waitForStarted())
        return "not started";
    if (!p.waitForFinished(120000)) {
        // The second wait lets the killed process end before its remaining output is read and the
        // QProcess is destroyed.
        p.kill();
        p.waitForFinished();
    }
    return QString::fromUtf8(p.readAll()).toStdString();
}

// Matches a whole line only: the newline put in front lets the first line match, and the one
// behind keeps "INITIALIZE -1" from matching "INITIALIZE -10". A last line without its newline is
// not found.
bool has(const std::string &out, const std::string &line) {
    return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

TEST(Module, InitialisationFailuresAreReportedWithTheirTexts) {
    archivedb::ArchiveTestProject arch{std::vector<archivedb::TestParam>{}};
    testing_support::TempProject &p = arch.project;
    // The three runs share one project, and each adds what the run before lacked. The expected
    // message therefore moves from the module's settings to the dispatcher's database settings and
    // then to the archive library, and the order of the writes matters.
    std::string out = runHarness(p.projectFile(), {});
    EXPECT_TRUE(has(out, "EXPORTS all")) << out;
    EXPECT_TRUE(has(out, "LOG Не найден файл с настройками модуля")) << out;
    EXPECT_TRUE(has(out, "INITIALIZE -1")) << out;
    p.writeText("Ziveredaze/ASCUE.ini", "[Main]\r\n");
    out = runHarness(p.projectFile(), {});
    EXPECT_TRUE(has(out, "LOG Не найден файл с настройками БД диспетчера")) << out;
    EXPECT_TRUE(has(out, "INITIALIZE -1")) << out;
    // The archive library refuses a project file that is none.
    p.writeText("Ziveredaze/Ziveredaze.ini", "[DspDataBase]\r\nDataBase=Base\\Ziveredaze.fdb\r\n");
    // The name points into the same folder, so both settings files are still found and only the
    // project file itself is wrong.
    out = runHarness(p.folder() + "none.vpr", {});
    EXPECT_TRUE(has(out, "LOG Ошибка при работе с библиотекой доступа к БД ТП")) << out;
    EXPECT_TRUE(has(out, "INITIALIZE -1")) << out;
}

// A project whose folder has a Cyrillic name: the archive library gets the path it can open.
TEST(Module, AProjectInACyrillicFolderInitialises) {
    archivedb::ArchiveTestProject arch{std::vector<archivedb::TestParam>{}};
    testing_support::TempProject &p = arch.project;
    p.writeText("Ziveredaze/ASCUE.ini", "[Main]\r\n");
    // The database file does not exist, yet INITIALIZE 0 is expected: initialisation must not
    // depend on the journal database being reachable.
    p.writeText("Ziveredaze/Ziveredaze.ini", "[DspDataBase]\r\nDataBase=Base\\missing.fdb\r\n");
    testing_support::TempFolder outer;
    const QString named = QString::fromStdString(outer.path()) + QString::fromUtf8("Проект");
    // Only the link has the Cyrillic name; the files stay in their own folder. chopped(1) takes
    // off the trailing separator that folder() carries, so that the link's target is the plain
    // folder path.
    ASSERT_TRUE(QFile::link(QString::fromStdString(p.folder()).chopped(1), named));
    const std::string out = runHarness(named.toStdString() + "/Project.vpr", {});
    EXPECT_TRUE(has(out, "INITIALIZE 0")) << out;
    EXPECT_FALSE(has(out, "LOG Ошибка при работе с библиотекой доступа к БД ТП")) << out;
}

TEST(Module, ThePortSwitchNamesTheGroup) {
    archivedb::ArchiveTestProject arch{std::vector<archivedb::TestParam>{}};
    testing_support::TempProject &p = arch.project;
    // COMPort=1 alone must not number the group: the first case, without a switch, expects the
    // plain name although this port is set.
    p.writeText("Ziveredaze/ASCUE.ini", "[Main]\r\nCOMPort=1\r\n");
    p.writeText("Ziveredaze/Ziveredaze.ini", "[DspDataBase]\r\nDataBase=Base\\missing.fdb\r\n");
    // The switch is tried with a slash, a dash and no prefix, and in both letter cases. Its port
    // goes into the group's name and into the description, so 4 gives DutyAscue4 and (COM4). A
    // value that is not a number gives port 1.
    const struct {
        QStringList args;
        const char *create;
    } cases[] = {
        {{}, "CREATE DutyAscue||Диспетчер-АСКУЭ"},
        {{"/ASCUECOM=4"}, "CREATE DutyAscue4||Диспетчер-АСКУЭ (COM4)"},
        {{"-ascuecom=4"}, "CREATE DutyAscue4||Диспетчер-АСКУЭ (COM4)"},
        {{"ascuecom=x"}, "CREATE DutyAscue1||Диспетчер-АСКУЭ (COM1)"},
    };
    for (const auto &c : cases) {
        const std::string out = runHarness(p.projectFile(), c.args);
        EXPECT_TRUE(has(out, c.create)) << c.args.join(" ").toStdString() << "\n" << out;
        EXPECT_TRUE(has(out, "INITIALIZE 0")) << out;
        // The project selects no station, so this notice is expected beside a successful
        // initialisation in each case.
        EXPECT_TRUE(has(out, "LOG Станция не выбрана: события счётчиков записываются с номером станции 0")) << out;
    }
}

TEST(Module, StartAndStopWithAnUnreachableDatabaseAndNoEventsTable) {
    archivedb::ArchiveTestProject arch{std::vector<archivedb::TestParam>{}};
    testing_support::TempProject &p = arch.project;
    p.writeText("Ziveredaze/ASCUE.ini", "[Main]\r\n");
    p.writeText("Ziveredaze/Ziveredaze.ini", "[DspDataBase]\r\nDataBase=Base\\missing.fdb\r\nUserName=SYSDBA\r\n");
    // The 1500 ms leave the poll thread time to start and to fail at connecting before the harness
    // stops the module.
    const std::string out = runHarness(p.projectFile(), {"--no-events", "--run-ms", "1500"});
    EXPECT_TRUE(has(out, "INITIALIZE 0")) << out;
    EXPECT_TRUE(has(out, "LOG Подготовка к запуску потока опроса точек учёта...")) << out;
    EXPECT_TRUE(has(out, "LOG Не удалось подключиться к БД диспетчера")) << out;
    // The three lines must follow each other directly: the second stop returns 0 like the first,
    // and nothing is logged between the stops and the deinitialisation.
    EXPECT_EQ(out.find("STOPPROCESS 0\nSTOPPROCESS 0\nDEINITIALIZE 0\n") != std::string::npos, true) << out;
    // Without the events table nothing may be created or reported. These are plain substring
    // searches, so they catch the words anywhere in a line.
    EXPECT_EQ(out.find("EVENT "), std::string::npos) << out;
    EXPECT_EQ(out.find("CREATE "), std::string::npos) << out;
}

} // namespace

namespace {

// The failure table in the log of the real acquisition server, which loads the module through
// MODS.ini.
TEST(ModuleInTheServer, InitialisationFailuresReachTheServerLog) {
    // Every case but the first supplies ASCUE.ini in some form, so that the failure it names is
    // the one met. A folder in a file's place exists but cannot be read, which must give the
    // reading error and not the message about a missing file.
    const struct {
        const char *name;
        const char *ascue;  // null: no file; "/": a folder in its place
        const char *dspIni; // the same
        bool noClient;      // the database client library cannot be loaded
        const char *text;
    } cases[] = {
        {"no ASCUE.ini", nullptr, nullptr, false, "Не найден файл с настройками модуля"},
        {"no Ziveredaze.ini", "[Main]\r\n", nullptr, false, "Не найден файл с настройками БД диспетчера"},
        {"no database client", "[Main]\r\n", "[DspDataBase]\r\nDataBase=Base\\missing.fdb\r\n", true,
         "Ошибка при создании компонентов"},
        {"Ziveredaze.ini unreadable", "[Main]\r\n", "/", false, "Ошибка при чтении настроек"},
        {"ASCUE.ini unreadable", "/", "[DspDataBase]\r\nDataBase=Base\\missing.fdb\r\n", false,
         "Ошибка при чтении настроек"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempProject p;
        p.writeStations("LocalStationID=0\r\nMyName=Станция\r\nMyIP_address=127.0.0.1\r\nQuanStations=0");
        p.writeText("AcqServer/MODS.ini", "[DutyAscue]\r\nFileName=DutyAscue.dll\r\nDescription=АСКУЭ\r\n");
        for (auto [file, content] : {std::pair{"Ziveredaze/ASCUE.ini", c.ascue}, {"Ziveredaze/Ziveredaze.ini", c.dspIni}}) {
            if (!content)
                continue;
            if (std::string(content) == "/")
                QDir().mkpath(QString::fromStdString(p.path(file)));
            else
                p.writeText(file, content);
        }
        // The server process inherits the variable when it is started, so it is set just before
        // the start and removed right after it. Left in place, it would make the following cases
        // fail at the client library instead of at their own error.
        if (c.noClient)
            qputenv("VERAN_FBCLIENT_LIBRARY", QByteArray::fromStdString(p.path("no-libfbclient.so")));
        testing_support::ServerProcess server(p.projectFile(), {"nosplash"});
        qunsetenv("VERAN_FBCLIENT_LIBRARY");
        ASSERT_TRUE(server.waitStarted(30000)) << server.output();
        const QByteArray wanted = QByteArray("DutyAscue: ") + c.text;
        QElapsedTimer t;
        t.start();
        std::string out = server.output();
        // The loop waits for the closing line "не инициализирован" and not for the reason, so the
        // reason must have been logged by then. It also ends when the server dies or after 30
        // seconds, and the checks below then print what was logged.
        while (out.find("Модуль DutyAscue не инициализирован") == std::string::npos && t.elapsed() < 30000 &&
               server.process().state() == QProcess::Running) {
            server.process().waitForReadyRead(200);
            out = server.output();
        }
        EXPECT_NE(out.find(wanted.toStdString()), std::string::npos) << out;
        EXPECT_NE(out.find("Модуль DutyAscue не инициализирован (код -1)"), std::string::npos) << out;
        EXPECT_EQ(out.find("Модуль DutyAscue загружен"), std::string::npos) << out;
    }
}

// The archive library refuses a project file that is none: the server, reloaded by SIGHUP after its
// project file was overwritten, loads the module anew.
TEST(ModuleInTheServer, AnArchiveLibraryThatRefusesTheProjectIsReported) {
    testing_support::TempProject p;
    p.writeStations("LocalStationID=0\r\nMyName=Станция\r\nMyIP_address=127.0.0.1\r\nQuanStations=0");
    p.writeText("Ziveredaze/ASCUE.ini", "[Main]\r\n");
    p.writeText("Ziveredaze/Ziveredaze.ini", "[DspDataBase]\r\nDataBase=Base\\missing.fdb\r\n");
    // The server starts with a valid project and without MODS.ini, so the module is not loaded
    // yet. The module's entry and the spoiled project file are written only once it is up.
    testing_support::ServerProcess server(p.projectFile(), {"nosplash"});
    ASSERT_TRUE(server.waitStarted(30000)) << server.output();
    p.writeText("AcqServer/MODS.ini", "[DutyAscue]\r\nFileName=DutyAscue.dll\r\nDescription=АСКУЭ\r\n");
    p.writeText("Project.vpr", "not a project\r\n");
    // A result of 0 says only that the signal was sent, not that the reload has happened, hence
    // the polling below.
    ASSERT_EQ(::kill(pid_t(server.process().processId()), SIGHUP), 0);
    const std::string wanted = "DutyAscue: Ошибка при работе с библиотекой доступа к БД ТП";
    QElapsedTimer t;
    t.start();
    std::string out = server.output();
    while (out.find("Модуль DutyAscue не инициализирован") == std::string::npos && t.elapsed() < 30000 &&
           server.process().state() == QProcess::Running) {
        server.process().waitForReadyRead(200);
        out = server.output();
    }
    EXPECT_NE(out.find(wanted), std::string::npos) << out;
    EXPECT_NE(out.find("Модуль DutyAscue не инициализирован (код -1)"), std::string::npos) << out;
}

} // namespace

namespace {

// The port switch of the server's command line, as the module's group in the events database.
TEST(ModuleInTheServer, ThePortSwitchNamesTheGroupInTheEventsDatabase) {
    const struct {
        QStringList args;
        const char *group;
    } cases[] = {
        {{}, "DUTYASCUE|Диспетчер-АСКУЭ"},
        {{"/ASCUECOM=4"}, "DUTYASCUE4|Диспетчер-АСКУЭ (COM4)"},
        {{"-ascuecom=4"}, "DUTYASCUE4|Диспетчер-АСКУЭ (COM4)"},
        {{"ascuecom=x"}, "DUTYASCUE1|Диспетчер-АСКУЭ (COM1)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(" ").toStdString());
        testing_support::TempProject p;
        p.writeStations("LocalStationID=0\r\nMyName=Станция\r\nMyIP_address=127.0.0.1\r\nQuanStations=0");
        p.writeEventsConfig();
        p.writeText("AcqServer/MODS.ini", "[DutyAscue]\r\nFileName=DutyAscue.dll\r\nDescription=АСКУЭ\r\n");
        p.writeText("Ziveredaze/ASCUE.ini", "[Main]\r\nCOMPort=1\r\n");
        p.writeText("Ziveredaze/Ziveredaze.ini", "[DspDataBase]\r\nDataBase=Base\\missing.fdb\r\n");
        std::string out;
        {
            // The inner block ends the server before its events database is opened, so its output
            // is copied out first.
            testing_support::ServerProcess server(p.projectFile(), QStringList{"nosplash"} + c.args);
            ASSERT_TRUE(server.waitStarted(30000)) << server.output();
            out = server.output();
        }
        // The output was taken as soon as the start was reported, so the module has to be loaded
        // by that moment.
        ASSERT_NE(out.find("Модуль DutyAscue загружен"), std::string::npos) << out;
        fb::Attachment ev;
        // With the character set NONE the text arrives as stored bytes, which fromCp1251 then
        // decodes.
        ev.attach(p.path("Base/Events.fdb"), "SYSDBA", {}, "NONE");
        std::vector<std::string> groups;
        for (const fb::Row &r :
             ev.query("SELECT GROUP_NAME, GROUP_DESCRIPTION FROM GROUPS_LIST WHERE GROUP_NAME STARTING WITH 'DUTYASCUE'"))
            groups.push_back(platform::fromCp1251(fb::asText(r[0]) + "|" + fb::asText(r[1])));
        // The whole list is compared: with a port there must be only the numbered group, and no
        // plain DUTYASCUE beside it.
        EXPECT_EQ(groups, (std::vector<std::string>{c.group})) << out;
    }
}

} // namespace
