// The module's entry points in a host process that fills the init record as the server does:
// the failure table, the port switch of the server's command line, and a start and stop with an
// unreachable journal database.
#include "DutyFixture.h"

#include "ArchiveTestProject.h"
#include "TempProject.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

std::string runHarness(const std::string &project, const QStringList &args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QString::fromStdString(testing_support::binDir() + "/DutyAscueHarness"),
            QStringList{QString::fromStdString(project)} + args);
    if (!p.waitForStarted())
        return "not started";
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    }
    return QString::fromUtf8(p.readAll()).toStdString();
}

bool has(const std::string &out, const std::string &line) {
    return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

TEST(Module, InitialisationFailuresAreReportedWithTheirTexts) {
    archivedb::ArchiveTestProject arch{std::vector<archivedb::TestParam>{}};
    testing_support::TempProject &p = arch.project;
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
    out = runHarness(p.folder() + "none.vpr", {});
    EXPECT_TRUE(has(out, "LOG Ошибка при работе с библиотекой доступа к БД ТП")) << out;
    EXPECT_TRUE(has(out, "INITIALIZE -1")) << out;
}

// A project whose folder has a Cyrillic name: the archive library gets the path it can open.
TEST(Module, AProjectInACyrillicFolderInitialises) {
    archivedb::ArchiveTestProject arch{std::vector<archivedb::TestParam>{}};
    testing_support::TempProject &p = arch.project;
    p.writeText("Ziveredaze/ASCUE.ini", "[Main]\r\n");
    p.writeText("Ziveredaze/Ziveredaze.ini", "[DspDataBase]\r\nDataBase=Base\\missing.fdb\r\n");
    testing_support::TempFolder outer;
    const QString named = QString::fromStdString(outer.path()) + QString::fromUtf8("Проект");
    ASSERT_TRUE(QFile::link(QString::fromStdString(p.folder()).chopped(1), named));
    const std::string out = runHarness(named.toStdString() + "/Project.vpr", {});
    EXPECT_TRUE(has(out, "INITIALIZE 0")) << out;
    EXPECT_FALSE(has(out, "LOG Ошибка при работе с библиотекой доступа к БД ТП")) << out;
}

TEST(Module, ThePortSwitchNamesTheGroup) {
    archivedb::ArchiveTestProject arch{std::vector<archivedb::TestParam>{}};
    testing_support::TempProject &p = arch.project;
    p.writeText("Ziveredaze/ASCUE.ini", "[Main]\r\nCOMPort=1\r\n");
    p.writeText("Ziveredaze/Ziveredaze.ini", "[DspDataBase]\r\nDataBase=Base\\missing.fdb\r\n");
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
        EXPECT_TRUE(has(out, "LOG Станция не выбрана: события счётчиков записываются с номером станции 0")) << out;
    }
}

TEST(Module, StartAndStopWithAnUnreachableDatabaseAndNoEventsTable) {
    archivedb::ArchiveTestProject arch{std::vector<archivedb::TestParam>{}};
    testing_support::TempProject &p = arch.project;
    p.writeText("Ziveredaze/ASCUE.ini", "[Main]\r\n");
    p.writeText("Ziveredaze/Ziveredaze.ini", "[DspDataBase]\r\nDataBase=Base\\missing.fdb\r\nUserName=SYSDBA\r\n");
    const std::string out = runHarness(p.projectFile(), {"--no-events", "--run-ms", "1500"});
    EXPECT_TRUE(has(out, "INITIALIZE 0")) << out;
    EXPECT_TRUE(has(out, "LOG Подготовка к запуску потока опроса точек учёта...")) << out;
    EXPECT_TRUE(has(out, "LOG Не удалось подключиться к БД диспетчера")) << out;
    EXPECT_EQ(out.find("STOPPROCESS 0\nSTOPPROCESS 0\nDEINITIALIZE 0\n") != std::string::npos, true) << out;
    EXPECT_EQ(out.find("EVENT "), std::string::npos) << out;
    EXPECT_EQ(out.find("CREATE "), std::string::npos) << out;
}

} // namespace
