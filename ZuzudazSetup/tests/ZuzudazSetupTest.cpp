// ZuzudazSetup from the command line on a throw-away project.
#include "EmbeddedDb.h"
#include "Schema.h"
#include "Platform/Cp1251.h"
#include "Platform/SafeFile.h"
#include "TempProject.h"
#include "UserListIni.h"
#include "UsersDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

// Outcome of one program run: the exit code, or -1 when the run did not finish, and standard
// output and standard error merged in the order they arrived.
struct Result {
    int code;
    std::string out;
};

class Setup : public ::testing::Test {
  protected:
    // Gives the program configuration and runtime folders inside the temporary folder, so a run
    // neither reads nor changes the settings of whoever runs the tests.
    Setup() {
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("XDG_CONFIG_HOME", QString::fromStdString(dir_.file("config")));
        env_.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir_.file("run")));
        QDir().mkpath(QString::fromStdString(dir_.file("run")));
        // The XDG rules require a runtime folder that only its owner can access, mode 0700.
        QFile::setPermissions(QString::fromStdString(dir_.file("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Runs the program with the project file as first argument, ahead of args. Each line of input
    // answers one password request, in the order the program asks.
    Result run(const QStringList &args, const std::string &input = {}) {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QString::fromStdString(testing_support::binDir() + "/ZuzudazSetup"),
                QStringList{QString::fromStdString(project_.projectFile())} + args);
        p.write(input.data(), qint64(input.size()));
        // Closing the channel after the input gives end of file to a program that asks for more
        // than the test supplied, so it does not wait for an answer until the time-out.
        p.closeWriteChannel();
        // Also false when the program could not be started, so that case comes back as -1 too. A
        // process still running is killed when p is destroyed.
        if (!p.waitForFinished(60000))
            return {-1, "time-out"};
        return {p.exitCode(), p.readAll().toStdString()};
    }
    std::string db() const { return project_.path("DB/Users.fdb"); }
    int count(const std::string &where) const { return countIn(db(), where); }
    // The text in where is pasted after FROM, so a bare table name counts all its rows. The number
    // is found by its marker: "N=2" gives 2. Without the marker, as after an SQL error, the result
    // is -1, so a failed query can't pass for a count of 0.
    static int countIn(const std::string &file, const std::string &where) {
        std::string out =
            testing_support::runIsql(file, "SET HEADING OFF;\nSELECT 'N=' || COUNT(*) FROM " + where + ";");
        auto pos = out.find("N=");
        return pos == std::string::npos ? -1 : std::atoi(out.c_str() + pos + 2);
    }

    testing_support::TempFolder dir_;
    testing_support::TempProject project_;
    // Passed to each run; a test may add variables before calling run().
    QProcessEnvironment env_;
};

TEST_F(Setup, CreatesTheDatabaseWithItsAdministrator) {
    // Two password lines: the first sets the new user's password, the second confirms it for
    // --default-user.
    Result r = run({"--create-database", "DB\\Users.fdb", "--add-user", "Администратор", "--full-name", "Главный",
                    "--admin", "--default-user", "Администратор"},
                   "пароль админа\nпароль админа\n");
    ASSERT_EQ(r.code, 0) << r.out;
    // USERNAME holds the upper-cased login, Cyrillic included, while NAME keeps the spelling
    // given.
    EXPECT_EQ(count("USERLIST WHERE USERNAME = 'АДМИНИСТРАТОР' AND NAME = 'Администратор' AND FLAGS = 70"), 1);
    EXPECT_EQ(count("USERLIST WHERE USERNAME = 'PUBLIC'"), 1);
    // The connection is written for the library; the password never in clear.
    auto ini = platform::readFile(zuzudaz::userListPath(project_.projectFile()));
    ASSERT_TRUE(ini);
    EXPECT_NE(ini->find("DBFileName=DB\\Users.fdb"), std::string::npos) << *ini;
    // Searched as CP1251 bytes, because the UTF-8 literal would not match a password stored in
    // CP1251.
    EXPECT_EQ(ini->find(platform::toCp1251("пароль админа")), std::string::npos);
    EXPECT_EQ(run({"--create-database", "DB\\Users.fdb"}).code, 1); // never over an existing one

    // The default user logs in by himself; he is an administrator.
    r = run({"--check", "ZuzudazSetup", "RunApplication"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("пользователь Администратор, ZUZUDAZSETUP RunApplication: разрешено"), std::string::npos)
        << r.out;
    // Making someone log in by himself needs his password.
    EXPECT_EQ(run({"--default-user", "Администратор"}, "guess\n").code, 1);
}

TEST_F(Setup, WithoutTheInstallationFileSaysWhichFileAndTouchesNoDatabase) {
    const std::string missing = dir_.file("nowhere/installation.ini");
    env_.insert("VERAN_INSTALL_SETTINGS", QString::fromStdString(missing));
    Result r = run({"--create-database", "DB\\Users.fdb", "--add-user", "boss", "--admin"}, "b0ss\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("Нет файла установочных настроек " + missing), std::string::npos) << r.out;
    // The exit code alone would not show this: a run could fail after creating the file.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(db())));
}

TEST_F(Setup, ChangesNeedAnAdministrator) {
    ASSERT_EQ(run({"--create-database", "DB/Users.fdb", "--add-user", "boss", "--admin"}, "b0ss\n").code, 0);
    // With --as the first input line is the password of the one logging in; the new user's
    // follows.
    ASSERT_EQ(run({"--as", "boss", "--add-user", "oper", "--group", "Operators"}, "b0ss\nop\n").code, 0);
    // Without a login, with a wrong password or as a plain user: refused, nothing changed.
    EXPECT_EQ(run({"--add-user", "intruder"}, "x\n").code, 1);
    EXPECT_EQ(run({"--as", "boss", "--add-user", "intruder"}, "wrong\nx\n").code, 1);
    // The password is right here, so the refusal comes from oper not being an administrator.
    EXPECT_EQ(run({"--as", "oper", "--add-user", "intruder"}, "op\nx\n").code, 1);
    EXPECT_EQ(count("USERLIST WHERE USERNAME = 'INTRUDER'"), 0);
    EXPECT_EQ(count("USERLIST WHERE USERNAME = 'OPER' AND GRPNAME = 'Operators'"), 1);

    // Register a program's table and grant one of its actions to the group.
    testing_support::TempFolder bin;
    QFile t(QString::fromStdString(bin.file("JVision.actions")));
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    // The checks below expect string 1102 as action 20 and 1104 as action 21: a step of two in the
    // string number is one in ACTIONID.
    t.write("[Strings]\n1100=JVision\n1102=RunApplication\n1104=DC\n1106=AC\n");
    t.close();
    // One login covers the whole command line, hence a single password. The grants name actions
    // that --register brings in earlier on the same line.
    Result r = run({"--as", "boss", "--register", QString::fromStdString(bin.file("JVision")), "--grant-group",
                    "JVision", "DC", "Operators", "--grant", "JVision", "RunApplication", "oper", "--list"},
                   "b0ss\n");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(count("ALLOWSGRP WHERE APPNAME = 'JVISION' AND ACTIONID = 21 AND GRPNAME = 'Operators'"), 1);
    EXPECT_EQ(count("ALLOWS WHERE APPNAME = 'JVISION' AND ACTIONID = 20 AND USERNAME = 'OPER'"), 1);
    EXPECT_NE(r.out.find("  21 DC: [Operators]"), std::string::npos) << r.out;
    EXPECT_EQ(run({"--as", "boss", "--grant", "JVision", "Missing", "oper"}, "b0ss\n").code, 1);

    // Deleting a user that is not there fails; deleting one that is removes him.
    r = run({"--as", "boss", "--delete-user", "nobody"}, "b0ss\n");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_EQ(r.out.find("удалён"), std::string::npos) << r.out;
    EXPECT_EQ(run({"--as", "boss", "--delete-user", "oper"}, "b0ss\n").code, 0);
    EXPECT_EQ(count("USERLIST WHERE USERNAME = 'OPER'"), 0);
}

// A deleted user's journal settings go with him: every kind, upper-cased or as given, and no
// one else's; a failure there is reported and the user stays deleted.
TEST_F(Setup, DeletingAUserRemovesHisJournalSettings) {
    ASSERT_EQ(run({"--create-database", "DB/Users.fdb", "--add-user", "boss", "--admin"}, "b0ss\n").code, 0);
    ASSERT_EQ(run({"--as", "boss", "--add-user", "Оператор", "--add-user", "other"}, "b0ss\nop\not\n").code, 0);
    const std::string journals = project_.path("Base/Ziveredaze.fdb");
    QDir().mkpath(QString::fromStdString(project_.path("Base")));
    {
        // The block closes the connection before the program opens the same database.
        fb::Attachment db;
        journaldb::schema::createDatabase(db, {journals, "SYSDBA", {}, "WIN1251", {}});
        fb::Transaction tr(db);
        // Seven rows: five for the operator in two spellings, with NULL in different key columns,
        // and two for the other user.
        for (const char *row : {"(1, 10, 'ОПЕРАТОР', 2)", "(NULL, 10, 'ОПЕРАТОР', 3)", "(NULL, NULL, 'Оператор', 4)",
                                "(1, 11, 'ОПЕРАТОР', 5)", "(1, NULL, 'ОПЕРАТОР', 6)", "(1, 10, 'OTHER', 2)",
                                "(NULL, NULL, 'other', 4)"})
            tr.execute(platform::toCp1251(std::string("INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE) VALUES ") + row));
        tr.commit();
    }
    project_.writeText("Ziveredaze/Ziveredaze.ini", "[DspDataBase]\r\nDataBase=Base\\Ziveredaze.fdb\r\nUserName=SYSDBA\r\n");
    // Typed in lower case, matching neither stored spelling, yet all five rows must go: 7 - 5 = 2.
    Result r = run({"--as", "boss", "--delete-user", "оператор"}, "b0ss\n");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(countIn(journals, "USER_SETTINGS"), 2);
    EXPECT_EQ(countIn(journals, "USER_SETTINGS WHERE NAME IN ('OTHER', 'other')"), 2);
    // A new user of the same name starts with none.
    ASSERT_EQ(run({"--as", "boss", "--add-user", "Оператор"}, "b0ss\nop\n").code, 0);
    EXPECT_EQ(countIn(journals, "USER_SETTINGS"), 2);

    // With the journal database taken away the user is deleted and the failure reported.
    ASSERT_EQ(testing_support::shutDownDatabase(journals), "");
    r = run({"--as", "boss", "--delete-user", "other"}, "b0ss\n");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("удалён пользователь other"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("настройки пользователя other в БД журналов не удалены: "), std::string::npos) << r.out;
    EXPECT_EQ(count("USERLIST WHERE USERNAME = 'OTHER'"), 0);
    // Must come before the count, which needs to connect to the journal database.
    ASSERT_EQ(testing_support::bringDatabaseOnline(journals), "");
    // Both rows are still there, as the deletion could not reach them.
    EXPECT_EQ(countIn(journals, "USER_SETTINGS WHERE NAME IN ('OTHER', 'other')"), 2);
}

} // namespace
