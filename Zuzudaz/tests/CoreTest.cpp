// Passwords, settings forms, action tables, UserList.ini and the users database schema.
#include "Platform/InstallSettings.h"
#include "ZuzudazFixture.h"

#include "ActionTable.h"
#include "Platform/Cp1251.h"
#include "Secrets.h"

#include <QFile>
#include <QImage>
#include <sys/stat.h>

using namespace zuzudaz;
using namespace zuzudaz_test;

// Each byte becomes two upper-case digits with the leading zero kept, so 0x0f gives "0F". Decoding
// takes either letter case and returns the number of bytes written.
TEST(Hex, BytesToHexAndBack) {
    const unsigned char bytes[] = {0x00, 0x0f, 0xa5, 0xff, 0x10};
    EXPECT_EQ(BytesToHex(bytes, 5), "000FA5FF10");
    EXPECT_EQ(BytesToHex(bytes, 0), "");
    // A negative length counts as nothing to convert.
    EXPECT_EQ(BytesToHex(bytes, -3), "");
    unsigned char out[8] = {};
    EXPECT_EQ(HexToBytes("000fA5Ff10", out), 5);
    EXPECT_EQ(std::memcmp(out, bytes, 5), 0);
    // "12" gives one byte and "zz" ends the decoding, so the result is 1 and not an error code.
    EXPECT_EQ(HexToBytes("12zz", out), 1); // stops at the first pair that is not hexadecimal
    EXPECT_EQ(HexToBytes("", out), 0);
}

TEST(Secrets, PasswordHashIsSaltedSlowAndVerified) {
    std::string a = hashPassword("пароль-1");
    std::string b = hashPassword("пароль-1");
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(a.rfind("$argon2id$", 0), 0u) << a;
    EXPECT_LE(a.size(), 160u); // fits USERPASSW
    EXPECT_NE(a, b);           // salted
    EXPECT_TRUE(verifyPassword("пароль-1", a));
    EXPECT_TRUE(verifyPassword("пароль-1", b));
    // Passwords, unlike user names, are neither trimmed nor folded: another letter case or a
    // trailing space is a different password.
    for (const char *wrong : {"пароль-2", "", "ПАРОЛЬ-1", "пароль-1 "})
        EXPECT_FALSE(verifyPassword(wrong, a)) << wrong;
    EXPECT_FALSE(verifyPassword("x", ""));
    EXPECT_FALSE(verifyPassword("x", "0A1B2C3D4E5F")); // an old stored form is never accepted
    EXPECT_TRUE(equalSecret("abc", "abc"));
    EXPECT_FALSE(equalSecret("abc", "abd"));
    // A matching beginning is not enough; the lengths have to agree too.
    EXPECT_FALSE(equalSecret("abc", "ab"));
}

// The form takes two characters for each byte and must give back any bytes, not only readable
// text.
TEST(Secrets, SettingsFormRoundTrip) {
    // The last sample begins with a zero byte, so its length of 3 is passed explicitly; without it
    // the string would end before its first character.
    for (std::string text :
         {std::string(), std::string("key-word"), platform::toCp1251("Пароль №1"), std::string("\x00\xff\x7f", 3)}) {
        std::string form = toSettingsForm(text);
        EXPECT_EQ(form.size(), text.size() * 2);
        if (!text.empty()) {
            EXPECT_NE(form, BytesToHex(text.data(), int32_t(text.size()))); // not the text itself
        }
        std::string back;
        ASSERT_TRUE(fromSettingsForm(form, &back));
        EXPECT_EQ(back, text);
    }
    std::string back;
    // An odd number of digits cannot make whole bytes, and "ZZ" is not hexadecimal. Both are
    // refused rather than decoded in part, unlike HexToBytes above.
    EXPECT_FALSE(fromSettingsForm("ABC", &back));
    EXPECT_FALSE(fromSettingsForm("ZZ", &back));
}

// The code is 20 upper-case hexadecimal digits derived from the project path. The path is
// normalised first, so two spellings of the same file share a code.
TEST(Secrets, ProjectRegistryCode) {
    std::string a = projectRegistryCode("/srv/projects/one/veran.vpr");
    EXPECT_EQ(a.size(), 20u);
    EXPECT_EQ(a.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(projectRegistryCode("/srv/projects/one/../one/veran.vpr"), a);
    EXPECT_NE(projectRegistryCode("/srv/projects/two/veran.vpr"), a);
}

// The switch may stand anywhere among the arguments, in any letter case and with a leading dash.
// Values below 1 and values that are not numbers fall back to 1. The name has to end at the equals
// sign, so DBConnectsCounter is another switch.
TEST(DbConnectsCount, CommandLineSwitch) {
    const struct {
        std::vector<std::string> args;
        int n;
    } cases[] = {{{}, 1},
                 {{"DBConnectsCount=30"}, 30},
                 {{"/service", "dbconnectscount=3"}, 3},
                 {{"-DBConnectsCount=7"}, 7},
                 {{"DBConnectsCount=0"}, 1},
                 {{"DBConnectsCount=-4"}, 1},
                 {{"DBConnectsCount=x"}, 1},
                 {{"DBConnectsCounter=5"}, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(dbConnectsCount(c.args), c.n);
}

namespace {
// ASSERT_TRUE returns from this helper only. If the file cannot be opened, the test is marked as
// failed but its body goes on.
void writeTable(const std::string &path, const std::string &text) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), qint64(text.size()));
}
} // namespace

// Strings 1099 to 1101 hold the mask, name and description of the application. Actions follow in
// pairs from 1102, the name at 1102 + 2i and its description one above, with id 20 + i. So 1106 is
// i = 2 with id 22, and its description is empty because 1107 is absent. 1108 is absent too, which
// ends the list before 1110.
TEST(ActionTable, ReadsTheEntries) {
    testing_support::TempFolder dir;
    // Saved as PNG on purpose, so that the check of the icon bytes below proves a conversion.
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(QString::fromStdString(dir.file("run.png"))));
    writeTable(dir.file("JVision.actions"),
               "[Strings]\n1099=DCAC\n1100=JVision\n1101=Операторская станция\n"
               "1102=RunApplication\n1103=Запуск программы\n1104=DC\n1105=Управление дискретными\n"
               "1106=AC\n1110=AfterTheGap\n"
               "[Icons]\n0=run.png\nZACT0=run.png\nZACT1=../outside.ico\n");
    ActionTable t = readActionTable(dir.file("JVision"));
    ASSERT_TRUE(t.loaded);
    EXPECT_EQ(t.appName, "JVISION");
    EXPECT_EQ(t.description, "Операторская станция");
    EXPECT_EQ(t.globActMask, "DCAC");
    ASSERT_EQ(t.actions.size(), 3u); // stops at the first missing name
    EXPECT_EQ(t.actions[0].name, "RunApplication");
    EXPECT_EQ(t.actions[0].id, 20);
    EXPECT_EQ(t.actions[1].id, 21);
    EXPECT_EQ(t.actions[2].name, "AC");
    EXPECT_EQ(t.actions[2].id, 22);
    EXPECT_EQ(t.actions[2].description, "");
    // Icons in .ico form; a name leaving the program folder is not read.
    ASSERT_GE(t.actions[0].icon.size(), 6u);
    // An .ico file starts with a reserved zero word and then type 1, both little-endian. The
    // length 4 is given because the text contains zero bytes.
    EXPECT_EQ(t.actions[0].icon.substr(0, 4), std::string("\0\0\1\0", 4));
    EXPECT_FALSE(t.icon.empty());
    EXPECT_TRUE(t.actions[1].icon.empty());
}

// Seventy actions are written and 64 are kept, so the last id is 20 + 63 = 83. The mask of 28
// characters is cut to 20.
TEST(ActionTable, DefaultsCapAndMissingFile) {
    testing_support::TempFolder dir;
    std::string text = "[Strings]\n1099=A-very-long-mask-over-twenty\n";
    for (int i = 0; i < 70; ++i)
        text += std::to_string(1102 + 2 * i) + "=Action" + std::to_string(i) + "\n";
    writeTable(dir.file("AcqServerCfg.actions"), text);
    // The extension of the program is replaced, so AcqServerCfg.exe leads to AcqServerCfg.actions.
    // The test above passes the name without an extension.
    ActionTable t = readActionTable(dir.file("AcqServerCfg.exe"));
    ASSERT_TRUE(t.loaded);
    EXPECT_EQ(t.appName, "ACQSERVERCFG"); // no 1100: the file name upper-cased
    EXPECT_EQ(t.actions.size(), 64u);
    EXPECT_EQ(t.actions.back().id, 83);
    EXPECT_EQ(t.globActMask.size(), 20u);
    // registerApplication returns at once for a table that is not loaded, so a missing file
    // changes nothing in the database.
    EXPECT_FALSE(readActionTable(dir.file("Missing")).loaded);
}

// Follows the settings from writing through reading to the connection parameters, then checks the
// list of cached names.
TEST(UserListIni, PasswordScrambledAndFileClosedToOthers) {
    PrivateEnvironment env;
    testing_support::TempProject project;
    UserListConfig cfg;
    cfg.dbFileName = "DB\\Users.fdb";
    cfg.userName = "SYSDBA";
    cfg.password = "тайна";
    std::string err;
    ASSERT_TRUE(writeUserList(project.projectFile(), cfg, &err)) << err;
    std::string path = userListPath(project.projectFile());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits. What remains must be read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray raw = f.readAll();
    // Searched for as windows-1251 bytes, the encoding in which the password would appear if it
    // were written plainly.
    EXPECT_FALSE(raw.contains(QByteArray::fromStdString(platform::toCp1251("тайна"))));
    EXPECT_TRUE(raw.contains("ServerIsStation=0"));

    UserListConfig back;
    ASSERT_TRUE(readUserList(project.projectFile(), &back, &err)) << err;
    EXPECT_EQ(back.password, "тайна");
    fb::ConnectParams p = connectParams(project.projectFile(), back);
    // The backslash of the stored name becomes a slash, and folder() already ends with one.
    EXPECT_EQ(p.database, project.folder() + "DB/Users.fdb"); // relative to the project folder
    EXPECT_EQ(p.password, platform::toCp1251("тайна"));

    back.serverName = "dbhost";
    back.dbFileName = "/data/Users.fdb";
    // A server name gives the "host:path" form, and an absolute path is not joined to the project
    // folder.
    EXPECT_EQ(connectParams(project.projectFile(), back).database, "dbhost:/data/Users.fdb");
    back.serverName.clear();
    back.userName.clear();
    back.password.clear();
    p = connectParams(project.projectFile(), back);
    // The default login comes from the installation file.
    EXPECT_EQ(p.user, install::usersDbUser());
    EXPECT_EQ(p.password, install::usersDbPassword());
    EXPECT_FALSE(p.password.empty());

    writeCacheList(project.projectFile(), {"Public", "Администратор"});
    addToCacheList(project.projectFile(), "Petrov");
    addToCacheList(project.projectFile(), "Petrov");
    // The second adding of the same name leaves the list as it was, and new names go to the end.
    EXPECT_EQ(readCacheList(project.projectFile()), (std::vector<std::string>{"Public", "Администратор", "Petrov"}));
}

// Members are built in the order declared and destroyed in reverse, so the private environment is
// in place before the project is made and outlives it.
class Schema : public ::testing::Test {
  protected:
    PrivateEnvironment env;
    UsersProject project;
};

TEST_F(Schema, TablesPublicUserAndProcedure) {
    std::string out = project.isql("SET HEADING OFF;\nSELECT R FROM TEST;");
    EXPECT_NE(out.find('0'), std::string::npos) << out;
    // Each table has to be listed exactly once in Firebird's own catalogue.
    for (const char *t : {"APPLIST", "ACTIONS", "USERLIST", "ALLOWS", "ALLOWSGRP", "GROUPLIST", "STATIONS"})
        EXPECT_EQ(countRows(project, std::string("RDB$RELATIONS WHERE RDB$RELATION_NAME = '") + t + "'"), 1) << t;
    EXPECT_EQ(countRows(project, "USERLIST WHERE USERNAME = 'PUBLIC' AND NAME = 'Public' AND FLAGS = 0 "
                                 "AND GRPNAME = '' AND REGISTERTIME IS NOT NULL"),
              1);
    // Passwords are stored as hashes only.
    EXPECT_EQ(countRows(project, "USERLIST WHERE USERPASSW NOT STARTING WITH '$argon2id$'"), 0);
    // 70 is 64 + 4 + 2: kUserAdmin, kUserAdminMark and kUserMayChangePassword together.
    EXPECT_EQ(countRows(project, "USERLIST WHERE USERNAME = 'ADMIN' AND FLAGS = 70"), 1);
    EXPECT_EQ(countRows(project, "ACTIONS WHERE APPNAME = 'TESTAPP' AND FLAGS = 1"), 4);
}

TEST_F(Schema, PasswordsAndUsers) {
    UserRecord u;
    EXPECT_TRUE(project.db().checkPassword("ivanov", UsersProject::kPassword, &u));
    EXPECT_EQ(u.name, "Ivanov");
    EXPECT_EQ(u.group, "Operators");
    EXPECT_FALSE(project.db().checkPassword("ivanov", "Secret"));
    EXPECT_FALSE(project.db().checkPassword("nobody", UsersProject::kPassword));
    EXPECT_TRUE(project.db().checkPassword("PUBLIC", ""));
    EXPECT_TRUE(project.db().checkPassword("admin", UsersProject::kAdminPassword));
    EXPECT_FALSE(project.db().addUser("IVANOV", "", "", 0, "x")); // taken, any letter case
    // One character over the limit of 39. This throws, while a taken name only gives false.
    EXPECT_THROW(project.db().addUser(std::string(40, 'a'), "", "", 0, "x"), fb::Error);
    EXPECT_TRUE(project.db().addUser("Сергеев", "Сергей", "", 0, "x"));
    // Shows that Cyrillic letters are folded for the key while NAME keeps them as typed.
    EXPECT_EQ(countRows(project, "USERLIST WHERE USERNAME = 'СЕРГЕЕВ' AND NAME = 'Сергеев'"), 1);
    // A name with a quote is just a name.
    EXPECT_TRUE(project.db().addUser("O'Brien'; DROP TABLE USERLIST; --", "", "", 0, "x"));
    // Found through the lower-case spelling, so the whole text, quote and all, was stored and
    // folded as a name.
    EXPECT_TRUE(project.db().findUser("o'brien'; drop table userlist; --").has_value());
    project.db().deleteUser("Petrov");
    EXPECT_EQ(countRows(project, "ALLOWS WHERE USERNAME = 'PETROV'"), 0); // his grants go with him
    // The name is folded before it is compared with PUBLIC, so this spelling is refused too.
    EXPECT_THROW(project.db().deleteUser("Public"), fb::Error);
}

// Strings 1102 and 1104 give the ids 20 and 21. The second table adds 1106, and the two known
// actions are matched by name and keep their ids.
TEST_F(Schema, RegisterApplicationFromItsTable) {
    testing_support::TempFolder dir;
    writeTable(dir.file("JReports.actions"),
               "[Strings]\n1100=JReports\n1101=Модуль формирования рапортов\n1102=RunApplication\n"
               "1104=EditMode\n");
    project.db().registerApplication(readActionTable(dir.file("JReports")));
    EXPECT_EQ(countRows(project, "APPLIST WHERE APPNAME = 'JREPORTS' AND DESCRIPTION = 'Модуль формирования рапортов'"),
              1);
    EXPECT_EQ(countRows(project, "ACTIONS WHERE APPNAME = 'JREPORTS' AND ((ACTIONNAME = 'RunApplication' AND "
                                 "ACTIONID = 20) OR (ACTIONNAME = 'EditMode' AND ACTIONID = 21))"),
              2);
    // Registering again keeps the ids that grants refer to and adds what is new.
    project.db().setUserGrant("JReports", 21, "Ivanov", true);
    writeTable(dir.file("JReports.actions"),
               "[Strings]\n1100=JReports\n1102=RunApplication\n1104=EditMode\n1106=Automation\n");
    project.db().registerApplication(readActionTable(dir.file("JReports")));
    // Three rows and not five: the repeated names were updated instead of inserted again.
    EXPECT_EQ(countRows(project, "ACTIONS WHERE APPNAME = 'JREPORTS'"), 3);
    // The grant was stored for id 21, so it holds only because EditMode kept that number.
    EXPECT_TRUE(project.db().isGranted("JReports", "EditMode", "Ivanov"));
    // A newly added action starts without grants, even for a user who has others in the same
    // application.
    EXPECT_FALSE(project.db().isGranted("JReports", "Automation", "Ivanov"));
}
