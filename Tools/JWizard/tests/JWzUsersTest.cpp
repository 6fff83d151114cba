// The wizard's users database on the embedded engine: the schema, the programs' rights actions
// from their tables, the administrator, UserList.ini and the project's default user.
#include "JWzUsers.h"

#include "UserListIni.h"

#include "Platform/InstallSettings.h"
#include "TempProject.h"
#include "TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <map>

using namespace jwizard;

namespace {

// Writes the bytes as they are, without converting line ends, and replaces an existing file. A
// failed open ends this helper but not the test that called it.
void writeFile(const std::string &path, const std::string &text) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.data(), qint64(text.size()));
}

// Gives an empty string when the file cannot be opened, so a check that some text is absent proves
// something only next to one that finds text in the same file.
std::string readFile(const std::string &path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// Fixture for TJWzUsers without the wizard's window. What the earlier pages would have set is
// filled in by SetUp: the project folder, the station address and the local flag in the shared
// Context(), and the connection settings in users.DB.
class JWzUsersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Context() outlives a single test, so all three of its values are set anew each time.
        Context() = {project.folder(), "127.0.0.1", true};
        users.DB.ServerIsStation = true;
        users.DB.DBFile = "Base\\Users.fdb";
        users.DB.UserName = "SYSDBA";
        users.DB.Password = install::adminPassword();
    }
    // Drops the database while the project folder still exists. DropDB works from the settings in
    // users.DB, so a test that changes them has to put them back.
    void TearDown() override { users.DB.DropDB(); }
    testing_support::TempProject project;
    testing_support::TempFolder programs;
    testing_support::PrivateSettings settings;
    TJWzUsers users;
};

TEST_F(JWzUsersTest, CreatesTheSchemaAndRegistersEveryProgramWithATable) {
    const std::string bin = testing_support::binDir() + "/";
    const std::string dir = programs.path();
    // One of the fourteen with its own table; one of them without a table (an outside program);
    // another program of the system with a table; a table without its name and description whose
    // description comes from the program's version block; a table that the database refuses.
    QFile::copy(QString::fromStdString(bin + "JNetCfg"), QString::fromStdString(dir + "JNetCfg"));
    QFile::copy(QString::fromStdString(bin + "JNetCfg.actions"), QString::fromStdString(dir + "JNetCfg.actions"));
    // A program with no table beside it. It is expected neither among the registered programs nor
    // among the failed ones.
    writeFile(dir + "Alarm", "#!/bin/sh\n");
    writeFile(dir + "AlarmSetup", "#!/bin/sh\n");
    // 1100 holds the name, 1101 the description, then come pairs of action and description from
    // 1102 on. 1099 lies before the range and 1106 is absent, so reading stops after Edit and Gap
    // at 1108 is not reached.
    writeFile(dir + "AlarmSetup.actions",
              "[Strings]\n1099=X\n1100=AlarmSetup\n1101=Настройка алармов\n1102=RunApplication\n1103=Запуск\n"
              "1104=Edit\n1105=Правка\n1108=Gap\n");
    // The real program under another file name. Its table has no name or description, so the name
    // has to come from the file, giving PASPORTS, and the description from the version block,
    // which is why the expected text equals that of JNETCFG.
    QFile::copy(QString::fromStdString(bin + "JNetCfg"), QString::fromStdString(dir + "Pasports"));
    writeFile(dir + "Pasports.actions", "[Strings]\n1102=RunApplication\n");
    writeFile(dir + "Broken", "#!/bin/sh\n");
    writeFile(dir + "Broken.actions", "[Strings]\n1100=Broken\n1102=Run\n");
    writeFile(dir + "Orphan.actions", "[Strings]\n1100=Orphan\n"); // no program beside it

    users.DB.CreateDB(1024);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(project.path("Base/Users.fdb"))));
    // The server refuses the rows of one program.
    users.DB.Connection().runScript("CREATE EXCEPTION E_REFUSED 'refused';\n"
                                    "SET TERM ^ ;\n"
                                    "CREATE TRIGGER T_REFUSE FOR APPLIST BEFORE INSERT AS BEGIN "
                                    "IF (NEW.APPNAME = 'BROKEN') THEN EXCEPTION E_REFUSED; END^\n"
                                    "SET TERM ; ^\n");
    users.CreateMetadata(dir);
    // The refused program is reported by its file name, and the map below shows that the refusal
    // did not stop the others from being registered.
    EXPECT_EQ(users.FailedPrograms, std::vector<std::string>{"Broken"});

    std::map<std::string, std::string> apps;
    for (const auto &a : users.DB.Users.applications())
        apps[a.appName] = a.description;
    // The whole map is compared, so Alarm, Broken and Orphan must be absent as well as the three
    // others present.
    EXPECT_EQ(apps, (std::map<std::string, std::string>{{"ALARMSETUP", "Настройка алармов"},
                                                        {"JNETCFG", "Настройка сетевого взаимодействия"},
                                                        {"PASPORTS", "Настройка сетевого взаимодействия"}}));
    // The actions up to the first gap, ids from 20.
    std::vector<std::pair<std::string, int>> actions;
    for (const auto &a : users.DB.Users.actions("ALARMSETUP"))
        actions.emplace_back(a.name, a.id);
    // Two actions were read, so they get 20 and 21 in the order of the table.
    EXPECT_EQ(actions, (std::vector<std::pair<std::string, int>>{{"RunApplication", 20}, {"Edit", 21}}));
    // PUBLIC is there with a stored password form, never the password itself.
    ASSERT_TRUE(users.DB.Users.findUser("PUBLIC").has_value());
}

TEST_F(JWzUsersTest, TheAdministratorTheUserListAndTheDefaultUser) {
    users.DB.CreateDB(1024);
    // AddAdministrator takes its values as arguments; these two fields serve the later steps,
    // WriteCacheList and SetDefaultUser.
    users.AdminName = "Admin";
    users.AdminPassword = "Секрет-1";
    users.AddAdministrator("Admin", "Главный инженер", "Секрет-1");
    // Users are found by the upper case name, while the spelling as typed is kept separately in
    // name.
    const auto admin = users.DB.Users.findUser("ADMIN");
    ASSERT_TRUE(admin.has_value());
    EXPECT_EQ(admin->name, "Admin");
    EXPECT_EQ(admin->fullName, "Главный инженер");
    EXPECT_EQ(admin->flags, 70);
    EXPECT_EQ(admin->passwordHash.find("Секрет-1"), std::string::npos);
    EXPECT_TRUE(users.DB.Users.checkPassword("Admin", "Секрет-1"));
    // Differs from the right password in the case of its first letter alone: user names ignore
    // case, passwords do not.
    EXPECT_FALSE(users.DB.Users.checkPassword("Admin", "секрет-1"));
    // The same name twice is refused with the name.
    try {
        // "admin" and "Admin" are the same user once in upper case, so this must throw.
        // ADD_FAILURE catches the case where it does not, as the checks in the handler would then
        // be skipped.
        users.AddAdministrator("admin", "", "x");
        ADD_FAILURE() << "a second ADMIN";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(std::string(e.what()).rfind("Невозможно создать пользователя 'admin'!\n", 0), 0u) << e.what();
    }

    users.WriteUserListIni();
    const std::string ini = readFile(project.path("Configurator/UserList.ini"));
    EXPECT_NE(ini.find("ServerIsStation=1\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("ServerStationId=1\r\n"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("ServerName"), std::string::npos) << ini;
    EXPECT_NE(ini.find("DBFileName=Base\\Users.fdb\r\n"), std::string::npos) << ini;
    EXPECT_EQ(ini.find(install::adminPassword()), std::string::npos) << "the password in the clear";
    // The file holds the database password, though not in the clear, so neither the group nor
    // others may read it.
    EXPECT_EQ(QFileInfo(QString::fromStdString(project.path("Configurator/UserList.ini"))).permissions() &
                  (QFile::ReadOther | QFile::ReadGroup),
              0);
    zuzudaz::UserListConfig read;
    std::string error;
    // Reading back through the system's own reader shows that the stored form can be turned into
    // the same password again.
    ASSERT_TRUE(zuzudaz::readUserList(TJWzUsers::ProjectFile(), &read, &error)) << error;
    EXPECT_EQ(read.password, install::adminPassword());

    users.WriteCacheList();
    EXPECT_EQ(zuzudaz::readCacheList(TJWzUsers::ProjectFile()), (std::vector<std::string>{"Public", "Admin"}));
    // An administrator named like the built-in Public user must not put that name into the list
    // twice; the comparison ignores case and the built-in spelling stays.
    users.AdminName = "public";
    users.WriteCacheList();
    EXPECT_EQ(zuzudaz::readCacheList(TJWzUsers::ProjectFile()), std::vector<std::string>{"Public"});
    users.AdminName = "Admin";

    // With false the administrator is stored as the project's default user; the call with true
    // below takes the stored entry away again.
    ASSERT_TRUE(users.SetDefaultUser(false));
    const auto def = zuzudaz::readDefaultUser(TJWzUsers::ProjectFile());
    ASSERT_TRUE(def.has_value());
    EXPECT_EQ(def->name, "Admin");
    EXPECT_EQ(def->token.find("Секрет"), std::string::npos);
    // The token has to lead back to the user through the database, without the password being part
    // of it.
    const auto byToken = users.DB.Users.userOfToken(def->token);
    ASSERT_TRUE(byToken.has_value());
    EXPECT_EQ(byToken->userName, "ADMIN");
    ASSERT_TRUE(users.SetDefaultUser(true));
    EXPECT_FALSE(zuzudaz::readDefaultUser(TJWzUsers::ProjectFile()).has_value());

    // A named server: ServerName and no ServerStationId; the file as typed.
    users.DB.ServerIsStation = false;
    users.DB.ServerName = "192.0.2.7";
    users.DB.DBFile = "D:\\Base\\Users.fdb";
    // The earlier file is removed, so that what is read next comes wholly from this write and no
    // key of the local variant can linger.
    QFile::remove(QString::fromStdString(project.path("Configurator/UserList.ini")));
    users.WriteUserListIni();
    const std::string named = readFile(project.path("Configurator/UserList.ini"));
    EXPECT_NE(named.find("ServerName=192.0.2.7\r\n"), std::string::npos) << named;
    EXPECT_EQ(named.find("ServerStationId"), std::string::npos) << named;
    EXPECT_NE(named.find("DBFileName=D:\\Base\\Users.fdb\r\n"), std::string::npos) << named;
    // Puts back the settings the database was created with, because TearDown drops the database
    // they name.
    users.DB.ServerIsStation = true;
    users.DB.DBFile = "Base\\Users.fdb";
}

} // namespace
