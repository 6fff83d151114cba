// The package's start as the analysis program makes it: the binding of the seven names, the
// project with and without journal settings, the metering API record field by field against the
// settings and the archive binding, the setup mode following the right, an unreachable database,
// a missing archive library, and the caller's own connection through INITIALIZE.
#include "ApiFixture.h"

#include "DutyDbAccessUnit.h"
#include "FirebirdServer.h"
#include "Schema.h"
#include "ScramblePassword.h"

#include "Platform/ModuleLoader.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <dlfcn.h>

using duty_test::DutyProject;
using duty_test::Ids;

namespace {

// The entry of the program folder's archive library that the package's binding bound.
void *archiveEntry(const char *name) {
    void *h = ::dlopen((testing_support::binDir() + "/TPR_access.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h)
        return nullptr;
    void *f = ::dlsym(h, name);
    ::dlclose(h);
    return f;
}

} // namespace

TEST(DutyDbAccessApi, BindsAllSevenNamesAndKeepsItsCodePrivate) {
    ASSERT_EQ(duty_test::bindPackage(), 0);
    EXPECT_NE(DutyDbAccess::INITIALIZE, nullptr);
    EXPECT_NE(DutyDbAccess::SELECTRECORD, nullptr);
    EXPECT_NE(DutyDbAccess::GETRECORDINFO, nullptr);
    EXPECT_NE(DutyDbAccess::SHOWRECORDINFO, nullptr);
    EXPECT_NE(DutyDbAccess::DEINITIALIZE, nullptr);
    platform::Module m;
    ASSERT_TRUE(m.load(testing_support::binDir() + "/DutyDbAccess.so")) << m.error();
    EXPECT_EQ(m.symbol("AscueShowDocRecord"), nullptr);
    EXPECT_EQ(m.symbol("FillAscueAddonInit"), nullptr);
}

TEST(DutyDbAccessApi, WithoutJournalSettingsStartsAndEveryIdIsMinusOne) {
    DutyProject p("ADMIN", false, false);
    duty_test::LogLines log;
    TASCUEAddonInit api{};
    std::memset(&api, 0x5A, sizeof api);
    ASSERT_EQ(duty_test::startPackage(p, api), 0);
    for (int32_t id : {api.IDFieldNameUSPD, api.IDFieldNameTU, api.IDJrnlUSPD, api.IDJrnlTU, api.IDFieldRefUSPD,
                       api.IDFieldRefPotr, api.IDFieldKTT, api.IDFieldKTN, api.IDFieldWNumber, api.IDJrnlPotr,
                       api.IDFieldPotrName, api.IDFieldPotrDogovor, api.IDFieldPotrINN})
        EXPECT_EQ(id, -1);
    // No connection: the look-ups fail their own connection check, quietly.
    ASSERT_NE(api.GetDefaultNameTU, nullptr);
    EXPECT_STREQ(api.GetDefaultNameTU(2001), "ERROR");
    EXPECT_EQ(api.GetIdUSPDbyIdTU(2001), -1);
    EXPECT_FALSE(log.contains("Ошибка при подключении к БД"));
}

TEST(DutyDbAccessApi, EveryFieldOfTheRecordFollowsTheSettingsAndTheBinding) {
    DutyProject p;
    TASCUEAddonInit api{};
    ASSERT_EQ(duty_test::startPackage(p, api), 0);
    EXPECT_EQ(api.IDFieldNameUSPD, Ids::FieldUSPD);
    EXPECT_EQ(api.IDFieldNameTU, Ids::FieldTU);
    EXPECT_EQ(api.IDJrnlUSPD, Ids::JrnlUSPD);
    EXPECT_EQ(api.IDJrnlTU, Ids::JrnlTU);
    EXPECT_EQ(api.IDFieldRefUSPD, Ids::FieldRefUSPD);
    EXPECT_EQ(api.IDFieldRefPotr, Ids::FieldRefPotr);
    EXPECT_EQ(api.IDFieldKTT, Ids::FieldKTT);
    EXPECT_EQ(api.IDFieldKTN, Ids::FieldKTN);
    EXPECT_EQ(api.IDFieldWNumber, Ids::FieldWNumber);
    EXPECT_EQ(api.IDJrnlPotr, Ids::JrnlPotr);
    EXPECT_EQ(api.IDFieldPotrName, Ids::FieldPotrName);
    EXPECT_EQ(api.IDFieldPotrDogovor, Ids::FieldPotrDogovor);
    EXPECT_EQ(api.IDFieldPotrINN, Ids::FieldPotrINN);

    // The archive entries are the archive library's own, as its binding bound them.
    EXPECT_NE(api.GetDBParamsDataUTC, nullptr);
    EXPECT_EQ(reinterpret_cast<void *>(api.GetDBParamsDataUTC), archiveEntry("GETDBPARAMSDATAUTC"));
    EXPECT_EQ(reinterpret_cast<void *>(api.LocalTimeToUTC), archiveEntry("LOCALTIMETOUTC"));
    EXPECT_EQ(reinterpret_cast<void *>(api.UTCToLocalTime), archiveEntry("UTCTOLOCALTIME"));
    EXPECT_EQ(reinterpret_cast<void *>(api.GetDBParamID), archiveEntry("R_GETPARAMID"));
    EXPECT_EQ(reinterpret_cast<void *>(api.AddSamplesUTC), archiveEntry("R_ADDSAMPLESUTC"));
    EXPECT_EQ(reinterpret_cast<void *>(api.TPR_AddParam), archiveEntry("R_ADDPARAM"));

    // The connection object is the data module's open attachment of the project's journal database.
    auto *db = static_cast<fb::Attachment *>(api.IBDBDisp);
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->connected());

    // Every callback and look-up is there; the package has no journal window.
    for (void *f : {reinterpret_cast<void *>(api.ShowDocRecord), reinterpret_cast<void *>(api.GetDefaultNameTU),
                    reinterpret_cast<void *>(api.GetRecordFields), reinterpret_cast<void *>(api.GetRecFieldValue),
                    reinterpret_cast<void *>(api.GetListTUfromUSPD), reinterpret_cast<void *>(api.GetDBTPGUID),
                    reinterpret_cast<void *>(api.GetKT), reinterpret_cast<void *>(api.TestUSPD),
                    reinterpret_cast<void *>(api.GetIdUSPDbyIdTU), reinterpret_cast<void *>(api.AddUSPD),
                    reinterpret_cast<void *>(api.AddTU), reinterpret_cast<void *>(api.UserCanAddUSPDorTU),
                    reinterpret_cast<void *>(api.GetIdPotrByIdTU)})
        EXPECT_NE(f, nullptr);
    ASSERT_NE(api.ActiveJournalIsTU, nullptr);
    ASSERT_NE(api.ActiveJournalIsUSPD, nullptr);
    EXPECT_EQ(api.ActiveJournalIsTU(), 0);
    EXPECT_EQ(api.ActiveJournalIsUSPD(), 0);
}

// The setup mode is the journals program's right "EditMode", not everybody's.
class DutyDbAccessEditMode : public ::testing::TestWithParam<std::pair<const char *, int>> {};

TEST_P(DutyDbAccessEditMode, FollowsTheRight) {
    DutyProject p(GetParam().first);
    TASCUEAddonInit api{};
    ASSERT_EQ(duty_test::startPackage(p, api), 0);
    EXPECT_EQ(api.EditMode, GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Users, DutyDbAccessEditMode,
                         ::testing::Values(std::make_pair("ADMIN", 1), std::make_pair("Operator", 0),
                                           std::make_pair("Guest", 0)),
                         [](const auto &info) { return std::string(info.param.first); });

TEST(DutyDbAccessApi, AnUnreachableDatabaseGivesMinusOneWithItsMessage) {
    DutyProject p("ADMIN", false, true);
    const std::string password = "Пароль-на-час-7";
    p.project.writeText("Ziveredaze/Ziveredaze.ini", "[DspDataBase]\r\nDataBase=Base\\Нет такой.fdb\r\nUserName=SYSDBA\r\n"
                                                     "Password=" + ScramblePassword(password) + "\r\n");
    duty_test::LogLines log;
    TASCUEAddonInit api{};
    EXPECT_EQ(duty_test::startPackage(p, api), -1);
    // The message names the database, never the password.
    EXPECT_TRUE(log.contains("Ошибка при подключении к БД:\n"));
    EXPECT_TRUE(log.contains("Нет такой.fdb"));
    for (const std::string &line : log.lines())
        EXPECT_EQ(line.find(password), std::string::npos) << line;
}

TEST(DutyDbAccessApi, InitializeConnectsToTheCallersDatabaseAndKeepsThePasswordOutOfTheLog) {
    DutyProject p;
    ASSERT_EQ(duty_test::bindPackage(), 0);
    const std::string password = "Пароль-на-час-7";
    duty_test::LogLines log;
    EXPECT_EQ(DutyDbAccess::INITIALIZE(p.dbFile.c_str(), "SYSDBA", password.c_str()), 0);
    DutyDbAccess::DEINITIALIZE();
    const std::string missing = p.project.path("Base/missing.fdb");
    EXPECT_EQ(DutyDbAccess::INITIALIZE(missing.c_str(), "SYSDBA", password.c_str()), -1);
    // Again after a failure, and a second end.
    EXPECT_EQ(DutyDbAccess::INITIALIZE(p.dbFile.c_str(), "SYSDBA", password.c_str()), 0);
    DutyDbAccess::DEINITIALIZE();
    DutyDbAccess::DEINITIALIZE();
    for (const std::string &line : log.lines())
        EXPECT_EQ(line.find(password), std::string::npos) << line;
}

TEST(DutyDbAccessApi, InitializeWithAnEmptyTextTakesTheProjectsSettings) {
    DutyProject p;
    TASCUEAddonInit api{};
    ASSERT_EQ(duty_test::startPackage(p, api), 0);
    DutyDbAccess::DEINITIALIZE();
    EXPECT_EQ(DutyDbAccess::INITIALIZE("", "", ""), 0);
    DutyDbAccess::DEINITIALIZE();
}

// Without the archive library in the program folder the start gives -2: the test program runs
// again from a program folder of its own that lacks it.
TEST(DutyDbAccessApi, NoArchiveLibraryGivesMinusTwo) {
    DutyProject p;
    testing_support::TempFolder folder;
    const QString program = QString::fromStdString(folder.file("DutyDbAccess_test"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(testing_support::binDir() + "/DutyDbAccess_test"), program));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const char *name : {"DutyDbAccess.so", "Zuzudaz.so", "Ziveredaze.actions", "ParamPicker.so"})
        QFile::link(QString::fromStdString(testing_support::binDir() + "/" + name),
                    QString::fromStdString(folder.file(name)));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DUTY_TEST_PROJECT", QString::fromStdString(p.project.projectFile()));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, {"--gtest_filter=DutyDbAccessChild.StartWithoutArchiveLibrary"});
    ASSERT_TRUE(child.waitForFinished(120000));
    const std::string out = child.readAll().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

TEST(DutyDbAccessChild, StartWithoutArchiveLibrary) {
    const char *project = std::getenv("DUTY_TEST_PROJECT");
    ASSERT_NE(project, nullptr);
    ASSERT_EQ(LoadDutyDbAccess(), 0);
    TASCUEAddonInit api{};
    EXPECT_EQ(InitDutyDbAccess(project, &api), -2);
    // The record is not handed out without the archive binding.
    EXPECT_EQ(DutyDbAccess::GETDUTYASCUEAPI(&api), -1);
}

// A server, a colon and a path: the caller's text goes to the server as it stands, with the
// caller's login; a refused login gives -1 and its password never reaches the log.
TEST(DutyDbAccessApi, InitializeReachesADatabaseOnAServerWithTheCallersLogin) {
    if (!testing_support::FirebirdServer::installed())
        GTEST_SKIP() << "firebird3.0-server is not installed";
    testing_support::FirebirdServer server;
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    const std::string remote = server.database(server.dataFolder() + "journal.fdb");
    {
        fb::Attachment db;
        journaldb::schema::createDatabase(db, {remote, "SYSDBA", server.password(), "WIN1251", {}});
    }
    ASSERT_EQ(duty_test::bindPackage(), 0);
    duty_test::LogLines log;
    const std::string wrong = "Не-тот-пароль-3";
    EXPECT_EQ(DutyDbAccess::INITIALIZE(remote.c_str(), "SYSDBA", wrong.c_str()), -1);
    EXPECT_EQ(DutyDbAccess::INITIALIZE(remote.c_str(), "SYSDBA", server.password().c_str()), 0);
    DutyDbAccess::DEINITIALIZE();
    for (const std::string &line : log.lines()) {
        EXPECT_EQ(line.find(wrong), std::string::npos) << line;
        EXPECT_EQ(line.find(server.password()), std::string::npos) << line;
    }
}

// The analysis program unloads the package at its end without DEINITIALIZE: the record's
// callbacks stay valid and the process ends cleanly (this case's exit is the check, too).
TEST(DutyDbAccessApi, UnloadedWithoutDeinitializeTheRecordStaysValid) {
    DutyProject p;
    TASCUEAddonInit api{};
    ASSERT_EQ(duty_test::startPackage(p, api), 0);
    FreeDutyDbAccess();
    EXPECT_EQ(DutyDbAccess::GETDUTYASCUEAPI, nullptr);
    EXPECT_EQ(duty_test::utf8(api.GetDefaultNameTU(2001)), "Ввод 1");
    ASSERT_EQ(duty_test::bindPackage(), 0);
    TASCUEAddonInit again{};
    EXPECT_EQ(DutyDbAccess::GETDUTYASCUEAPI(&again), 0);
    EXPECT_EQ(again.GetDefaultNameTU, api.GetDefaultNameTU);
}

// A second start on another project takes that project's settings, connection and rights.
TEST(DutyDbAccessApi, ASecondStartServesTheSecondProject) {
    DutyProject first;
    TASCUEAddonInit api{};
    ASSERT_EQ(duty_test::startPackage(first, api), 0);
    EXPECT_EQ(api.EditMode, 1);
    DutyProject second("Guest", false, false);
    ASSERT_EQ(duty_test::startPackage(second, api), 0);
    EXPECT_EQ(api.IDJrnlUSPD, -1);
    EXPECT_EQ(api.IDFieldNameTU, -1);
    EXPECT_EQ(api.EditMode, 0);
    ASSERT_NE(api.IBDBDisp, nullptr);
    EXPECT_FALSE(static_cast<fb::Attachment *>(api.IBDBDisp)->connected());
    EXPECT_STREQ(api.GetDefaultNameTU(2001), "ERROR");
}
