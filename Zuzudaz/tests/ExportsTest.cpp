// The exports of Zuzudaz.so against a users database on the embedded engine.
#include "ZuzudazFixture.h"

#include "Platform/Cp1251.h"
#include "Platform/Settings.h"
#include "Secrets.h"
#include "SharedUser.h"

#include <QLabel>
#include <QThread>
#include <cstring>

using namespace zuzudaz_test;

namespace {

class Exports : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(lib().module.isLoaded()) << lib().module.error(); }
    void TearDown() override {
        lib().DEINITIALIZEOF(0, "OtherApp");
        lib().DEINITIALIZE(0);
    }

    int32_t init(const std::string &user, int32_t okValue = 29, uint8_t messages = 0) {
        if (!user.empty())
            project.shareUser(user);
        rec = std::make_unique<InitRecord>(project.projectFile(), "TestApp", okValue, messages);
        return lib().INITIALIZE(0, &rec->rec);
    }
    std::string userName() {
        const char *p = lib().GETUSERNAME(0);
        return p ? platform::fromCp1251(p) : "<null>";
    }
    std::string baseUserName() {
        const char *p = lib().GETBASEUSERNAME(0);
        return p ? platform::fromCp1251(p) : "<null>";
    }

    PrivateEnvironment env;
    UsersProject project;
    std::unique_ptr<InitRecord> rec;
};

TEST_F(Exports, EveryExportIsThere) {
    EXPECT_TRUE(lib().missing.empty());
}

struct CheckCase {
    const char *user; // shared user at start, "" = nobody (the public user)
    const char *action;
    uint8_t askLogin;
    int32_t expected; // 29 = granted
};

TEST_F(Exports, CheckActionTable) {
    const CheckCase cases[] = {
        {"ADMIN", "DC", 0, 29}, // administrator: every registered action
        {"ADMIN", "EditMode", 0, 29},
        {"ADMIN", "NotRegistered", 0, -1}, // unregistered: refused even for the administrator
        {"Petrov", "DC", 0, 29},           // his own ALLOWS row
        {"Petrov", "AC", 0, -1},
        {"Ivanov", "AC", 0, 29}, // his group's ALLOWSGRP row
        {"Ivanov", "DC", 0, -1},
        {"Sidorov", "AC", 0, -1},      // group NULL: nothing
        {"", "RunApplication", 0, 29}, // PUBLIC through its explicit row only
        {"", "DC", 0, -1},
        {"", "DC", 1, -2}, // a required login that cannot be shown fails
        {"", "", 0, -1},
    };
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(std::string(c.user) + " / " + c.action);
        project.shareUser(c.user);
        ASSERT_EQ(init({}), 0);
        EXPECT_EQ(lib().CHECKACTION(0, c.action, c.askLogin, 0), c.expected);
        EXPECT_EQ(lib().DEINITIALIZE(0), 0);
    }
    // Not initialised.
    EXPECT_EQ(lib().CHECKACTION(0, "DC", 0, 0), -1);
    EXPECT_EQ(lib().DEINITIALIZE(0), -1);
}

TEST_F(Exports, OkValueRangeIsCheckedAtInitialize) {
    const struct {
        int32_t ok;
        int32_t init;
    } cases[] = {{-1, -1}, {4194304, -1}, {INT32_MAX, -1}, {0, 0}, {4194303, 0}};
    for (auto c : cases) {
        SCOPED_TRACE(c.ok);
        EXPECT_EQ(init("ADMIN", c.ok), c.init);
        EXPECT_EQ(lib().CHECKACTION(0, "DC", 0, 0), c.init == 0 ? c.ok : -1);
        lib().DEINITIALIZE(0);
    }
}

TEST_F(Exports, InitializeNeedsTheRecordAndTheDatabase) {
    EXPECT_EQ(lib().INITIALIZE(0, nullptr), -1);
    InitRecord noApp(project.projectFile(), "", 0);
    EXPECT_EQ(lib().INITIALIZE(0, &noApp.rec), -1);
    testing_support::TempProject other; // no UserList.ini
    InitRecord noDb(other.projectFile(), "TestApp", 0);
    EXPECT_EQ(lib().INITIALIZE(0, &noDb.rec), -1);
    EXPECT_EQ(lib().GETUSERNAME(0), nullptr);
    EXPECT_EQ(lib().CHECKACTION(0, "DC", 0, 0), -1);
}

TEST_F(Exports, RegisterAndIsRegistered) {
    EXPECT_EQ(lib().REGISTERACTION(0, "InputIndicators", "x", 0), -1); // not initialised
    EXPECT_EQ(lib().ISACTREGISTERED(0, "DC"), -1);
    ASSERT_EQ(init("ADMIN"), 0);
    EXPECT_EQ(lib().ISACTREGISTERED(0, "DC"), 1);
    EXPECT_EQ(lib().ISACTREGISTERED(0, "InputIndicators"), 0);
    std::string desc = platform::toCp1251("Ввод показаний счетчиков");
    EXPECT_EQ(lib().REGISTERACTION(0, "InputIndicators", desc.c_str(), 0), 0);
    EXPECT_EQ(lib().REGISTERACTION(0, "InputIndicators", desc.c_str(), 0), -2);
    EXPECT_EQ(lib().REGISTERACTION(0, "", desc.c_str(), 0), -1);
    EXPECT_EQ(lib().REGISTERACTION(0, nullptr, desc.c_str(), 0), -1);
    EXPECT_EQ(lib().ISACTREGISTERED(0, "InputIndicators"), 1);
    // The next free id after the table's, flag 1, the description in windows-1251.
    EXPECT_EQ(countRows(project, "ACTIONS WHERE APPNAME = 'TESTAPP' AND ACTIONNAME = 'InputIndicators' "
                                 "AND ACTIONID = 24 AND FLAGS = 1 AND DESCRIPTION = 'Ввод показаний счетчиков'"),
              1);
    // A registered action is granted to the administrator only until rights are given.
    EXPECT_EQ(lib().CHECKACTION(0, "InputIndicators", 0, 0), 29);
}

TEST_F(Exports, UserNames) {
    EXPECT_EQ(lib().GETUSERNAME(0), nullptr);
    EXPECT_EQ(lib().GETBASEUSERNAME(0), nullptr);
    EXPECT_EQ(lib().GETUSERPASSWORD(0), nullptr);
    ASSERT_EQ(init("Petrov"), 0);
    EXPECT_EQ(userName(), "Petrov");
    EXPECT_EQ(baseUserName(), "Petrov");
    // No reusable password form is handed out.
    ASSERT_NE(lib().GETUSERPASSWORD(0), nullptr);
    EXPECT_STREQ(lib().GETUSERPASSWORD(0), "");
    // Logging out leaves the public user.
    EXPECT_EQ(lib().DROPUSER(0), 0);
    EXPECT_EQ(userName(), "Public");
    EXPECT_EQ(lib().CHECKACTION(0, "DC", 0, 0), -1);
}

TEST_F(Exports, UnknownSharedUserFallsBackToPublic) {
    ASSERT_EQ(init("Nobody"), 0);
    EXPECT_EQ(userName(), "Public");
}

TEST_F(Exports, DefaultUserLogsInByHisTokenOnly) {
    auto entry = [&](const std::string &name, const std::string &secret) {
        ASSERT_TRUE(zuzudaz::writeDefaultUser(project.projectFile(), name, secret));
    };
    auto userAtStart = [&] {
        project.shareUser("");
        EXPECT_EQ(init({}), 0);
        std::string name = userName();
        lib().DEINITIALIZE(0);
        return name;
    };
    // An entry holding a stored password form logs nobody in, the administrator neither.
    entry("Ivanov", project.db().findUser("Ivanov")->passwordHash);
    EXPECT_EQ(userAtStart(), "Public");
    entry("ADMIN", project.db().findUser("ADMIN")->passwordHash);
    EXPECT_EQ(userAtStart(), "Public");

    // His token does, and only under his name; the database keeps its hash, not the token.
    std::string token = project.db().issueToken("Ivanov");
    entry("ADMIN", token);
    EXPECT_EQ(userAtStart(), "Public");
    entry("Ivanov", token);
    EXPECT_EQ(userAtStart(), "Ivanov");
    EXPECT_EQ(countRows(project, "AUTOLOGIN WHERE USERNAME = 'IVANOV'"), 1);
    EXPECT_EQ(countRows(project, "AUTOLOGIN WHERE TOKENHASH = '" + token + "'"), 0);

    // A changed password revokes his tokens; so does revoking the one token.
    project.db().setPassword("Ivanov", "new one");
    EXPECT_EQ(userAtStart(), "Public");
    token = project.db().issueToken("Ivanov");
    entry("Ivanov", token);
    EXPECT_EQ(userAtStart(), "Ivanov");
    project.db().revokeToken(token);
    EXPECT_EQ(userAtStart(), "Public");
}

TEST_F(Exports, GroupAndUserLists) {
    ASSERT_EQ(init("ADMIN"), 0);
    project.db().addGroup("Dispatchers");
    char **list = nullptr;
    int32_t n = lib().GETGROUPLIST(&list);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(list[0], "Dispatchers");
    EXPECT_STREQ(list[1], "Operators");
    EXPECT_EQ(lib().FREEMEM(&list, n), 0);
    EXPECT_EQ(list, nullptr);

    auto names = [&](const char *group) {
        char **l = nullptr;
        int32_t c = lib().GETUSERLIST(group, &l);
        std::vector<std::string> out;
        for (int32_t i = 0; i < c; ++i)
            out.push_back(platform::fromCp1251(l[i]));
        if (c > 0)
            lib().FREEMEM(&l, c);
        return out;
    };
    // A null group is the empty text: GRPNAME '' (not NULL: Sidorov), NAME as typed, by USERNAME.
    std::vector<std::string> noGroup{"ADMIN", "Petrov", "Public"};
    EXPECT_EQ(names(nullptr), noGroup);
    EXPECT_EQ(names(""), noGroup);
    EXPECT_EQ(names("Operators"), std::vector<std::string>{"Ivanov"});
    EXPECT_TRUE(names("Nobody").empty());
    EXPECT_EQ(lib().FREEMEM(nullptr, 3), -7);
    EXPECT_EQ(lib().GETUSERLIST(nullptr, nullptr), -1);
}

TEST_F(Exports, ListsNeedTheLibraryInitialised) {
    char **list = nullptr;
    EXPECT_EQ(lib().GETGROUPLIST(&list), -1);
    EXPECT_EQ(lib().GETUSERLIST("", &list), -1);
    EXPECT_EQ(list, nullptr);
}

TEST_F(Exports, UnspecifiedExportsAnswerMinusOne) {
    ASSERT_EQ(init("ADMIN"), 0);
    EXPECT_EQ(lib().DELETEACTION(0, "DC"), -1);
    EXPECT_EQ(lib().LOGIN(0), -1);
    EXPECT_EQ(lib().PERMISSIONS_SETUP(0), -1);
    EXPECT_EQ(lib().ISACTREGISTERED(0, "DC"), 1); // nothing deleted
}

// Dialogs of the library, driven as a person would.
TEST_F(Exports, RequiredLoginCancelledOrAccepted) {
    {
        // Nobody logged in: the library offers a login at start; cancelled, the public user acts.
        DialogDriver cancel([](QDialog *d) { d->reject(); });
        ASSERT_EQ(init({}, 29, 1), 0);
        EXPECT_TRUE(cancel.fired());
        EXPECT_EQ(userName(), "Public");
    }
    {
        DialogDriver cancel([](QDialog *d) { d->reject(); });
        EXPECT_EQ(lib().CHECKACTION(0, "DC", 1, 0), -2);
        EXPECT_TRUE(cancel.fired());
    }
    {
        // A wrong password keeps the dialog open with its error; the right one is accepted.
        bool errorShown = false;
        DialogDriver login([&](QDialog *d) {
            fillLogin(d, "petrov", "wrong");
            auto *err = d->findChild<QLabel *>("ErrorLabel");
            errorShown = err && !err->isHidden() && d->isVisible();
            fillLogin(d, "petrov", UsersProject::kPassword);
        });
        EXPECT_EQ(lib().CHECKACTION(0, "DC", 1, 0), 29);
        EXPECT_TRUE(login.fired());
        EXPECT_TRUE(errorShown);
    }
    EXPECT_EQ(baseUserName(), "Petrov");
    EXPECT_EQ(lib().CHECKACTION(0, "DC", 0, 0), 29);
}

TEST_F(Exports, InteractiveRefusalOffersAnotherUserForOneAction) {
    ASSERT_EQ(init("Ivanov", 29, 1), 0);
    QString message;
    DialogDriver login([&](QDialog *d) {
        if (auto *m = d->findChild<QLabel *>("MessageLabel"))
            message = m->text();
        fillLogin(d, "Petrov", UsersProject::kPassword);
    });
    EXPECT_EQ(lib().CHECKACTION(0, "DC", 0, 1), 29);
    EXPECT_TRUE(message.contains("Пользователю \"Ivanov\" доступ запрещен")) << message.toStdString();
    EXPECT_EQ(userName(), "Petrov");     // the acting user
    EXPECT_EQ(baseUserName(), "Ivanov"); // the project's user stays
    // The elevation covered that action only.
    EXPECT_EQ(lib().CHECKACTION(0, "DC", 0, 0), -1);
    EXPECT_EQ(userName(), "Ivanov");
    // Cancelled: the offered login failed.
    DialogDriver cancel([](QDialog *d) { d->reject(); });
    EXPECT_EQ(lib().CHECKACTION(0, "DC", 0, 1), -2);
}

TEST_F(Exports, ChangeUserThroughTheDialog) {
    EXPECT_EQ(lib().CHANGEUSER(0), -2);
    ASSERT_EQ(init("Ivanov", 29, 1), 0);
    {
        DialogDriver cancel([](QDialog *d) { d->reject(); });
        EXPECT_EQ(lib().CHANGEUSER(0), -1);
    }
    DialogDriver login([](QDialog *d) { fillLogin(d, "Petrov", UsersProject::kPassword); });
    EXPECT_EQ(lib().CHANGEUSER(0), 0);
    EXPECT_EQ(baseUserName(), "Petrov");
    // The project's shared user and the recent names of the login dialog follow.
    EXPECT_EQ(zuzudaz::SharedUser(project.code()).read(), "Petrov");
    auto cache = zuzudaz::readCacheList(project.projectFile());
    EXPECT_NE(std::find(cache.begin(), cache.end(), "Petrov"), cache.end());
    EXPECT_GT(countRows(project, "USERLIST WHERE USERNAME = 'PETROV' AND LASTENTERTIME IS NOT NULL"), 0);
}

} // namespace

namespace {

TEST_F(Exports, LoginForTheActionFirstWithInteractive255) {
    ASSERT_EQ(init("Petrov", 29, 1), 0);
    // Petrov may do DC himself, but 255 asks who does it first: Ivanov logs in and is refused.
    DialogDriver login([](QDialog *d) { fillLogin(d, "Ivanov", UsersProject::kPassword); });
    EXPECT_EQ(lib().CHECKACTION(0, "DC", 0, 255), -1);
    EXPECT_TRUE(login.fired());
    EXPECT_EQ(userName(), "Ivanov");
    EXPECT_EQ(baseUserName(), "Petrov");
    DialogDriver cancel([](QDialog *d) { d->reject(); });
    EXPECT_EQ(lib().CHECKACTION(0, "DC", 0, 255), -2);
    // Without dialogs 255 checks the user as he is.
    lib().DEINITIALIZE(0);
    ASSERT_EQ(init("Petrov", 29, 0), 0);
    EXPECT_EQ(lib().CHECKACTION(0, "DC", 0, 255), 29);
}

// The library's own binding (as the journals program carries it) accepts the library.
TEST_F(Exports, JournalsBindingWorksWithTheLibrary) {
    project.shareUser("ADMIN");
    TZuzudaz binding(project.projectFile(), TZuzudazVariant::Journals);
    binding.AppName = "Ziveredaze";
    binding.MessageMode = 1; // errors into the error list, no dialogs
    binding.ShInit.MessageEnable = 0;
    binding.ShInit.OkValue = 5;
    ASSERT_TRUE(binding.Connect()) << binding.LastError;
    EXPECT_TRUE(binding.Initialised);
    // It registered its action, which the administrator holds.
    EXPECT_EQ(countRows(project, "ACTIONS WHERE APPNAME = 'ZIVEREDAZE' AND ACTIONNAME = 'InputIndicators'"), 1);
    EXPECT_TRUE(binding.CheckAction(0, "InputIndicators", false));
    EXPECT_FALSE(binding.CheckAction(0, "EditJournalRecords", false)); // not registered
    EXPECT_EQ(binding.GetUserName(), "ADMIN");
    char **list = nullptr;
    int32_t n = binding.GETGROUPLIST(&list);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(binding.FREEMEM(&list, n), 0);
}

// A second application of the process: OTHERAPP with RunApplication granted to Petrov and
// EditMode to nobody but the administrator.
void registerOtherApp(UsersProject &project) {
    auto &db = project.db();
    db.registerAction("OtherApp", "RunApplication", "Запуск");
    db.registerAction("OtherApp", "EditMode", "Режим настройки");
    for (const zuzudaz::ActionRecord &a : db.actions("OtherApp"))
        if (a.name == "RunApplication")
            db.setUserGrant("OtherApp", a.id, "Petrov", true);
}

// Each application initialised in the process keeps its own session: the exports that take the
// application answer for it with its granted value; the plain ones stay with the first one.
TEST_F(Exports, ApplicationsOfOneProcessKeepTheirOwnSessions) {
    registerOtherApp(project);
    ASSERT_EQ(init("Petrov"), 0);
    InitRecord other(project.projectFile(), "OtherApp", 31);
    ASSERT_EQ(lib().INITIALIZE(0, &other.rec), 0);

    struct Case {
        const char *app; // null: the plain export
        const char *action;
        int32_t expected;
    } cases[] = {
        {nullptr, "DC", 29},       {nullptr, "RunApplication", -1}, {"TestApp", "DC", 29},
        {"TESTAPP", "DC", 29},     {"OtherApp", "RunApplication", 31}, {"OtherApp", "DC", -1},
        {"OtherApp", "EditMode", -1}, {"NoSuchApp", "DC", -1},      {"", "DC", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.app ? c.app : "<plain>") + " " + c.action);
        EXPECT_EQ(c.app ? lib().CHECKACTIONOF(0, c.app, c.action, 0, 0) : lib().CHECKACTION(0, c.action, 0, 0),
                  c.expected);
    }
    EXPECT_EQ(lib().CHECKACTIONOF(0, nullptr, "DC", 0, 0), -1);
    // One user for the project, whichever application asks.
    EXPECT_EQ(platform::fromCp1251(lib().GETUSERNAMEOF(0, "OtherApp")), "Petrov");
    EXPECT_EQ(platform::fromCp1251(lib().GETBASEUSERNAMEOF(0, "OtherApp")), "Petrov");
    EXPECT_EQ(lib().GETUSERNAMEOF(0, "NoSuchApp"), nullptr);
    // Registration goes to the application named.
    EXPECT_EQ(lib().ISACTREGISTEREDOF(0, "OtherApp", "DC"), 0);
    EXPECT_EQ(lib().REGISTERACTIONOF(0, "OtherApp", "Extra", "x", 0), 0);
    EXPECT_EQ(lib().ISACTREGISTEREDOF(0, "OtherApp", "Extra"), 1);
    EXPECT_EQ(lib().ISACTREGISTERED(0, "Extra"), 0);
    EXPECT_EQ(lib().REGISTERACTIONOF(0, "NoSuchApp", "Extra", "x", 0), -1);
    EXPECT_EQ(lib().ISACTREGISTEREDOF(0, "NoSuchApp", "Extra"), -1);

    // A user change made through one application is the other's too.
    EXPECT_EQ(lib().DROPUSER(0), 0);
    EXPECT_EQ(platform::fromCp1251(lib().GETUSERNAMEOF(0, "OtherApp")), "Public");
    EXPECT_EQ(lib().CHECKACTIONOF(0, "OtherApp", "RunApplication", 0, 0), -1);
    project.shareUser("Petrov");
    QElapsedTimer wait;
    wait.start();
    while (userName() != "Petrov" && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(userName(), "Petrov");
    EXPECT_EQ(platform::fromCp1251(lib().GETUSERNAMEOF(0, "OtherApp")), "Petrov");
    EXPECT_EQ(lib().CHECKACTIONOF(0, "OtherApp", "RunApplication", 0, 0), 31);

    // Initialising the same application again keeps its place; ending the second leaves the first.
    InitRecord again(project.projectFile(), "TestApp", 30);
    ASSERT_EQ(lib().INITIALIZE(0, &again.rec), 0);
    EXPECT_EQ(lib().CHECKACTION(0, "DC", 0, 0), 30);
    EXPECT_EQ(lib().CHECKACTIONOF(0, "OtherApp", "RunApplication", 0, 0), 31);
    EXPECT_EQ(lib().DEINITIALIZEOF(0, "OtherApp"), 0);
    EXPECT_EQ(lib().DEINITIALIZEOF(0, "OtherApp"), -1);
    EXPECT_EQ(lib().CHECKACTIONOF(0, "OtherApp", "RunApplication", 0, 0), -1);
    EXPECT_EQ(lib().CHECKACTION(0, "DC", 0, 0), 30);
    EXPECT_EQ(userName(), "Petrov");

    // With the first one ended, the plain exports answer for the one still initialised.
    ASSERT_EQ(lib().INITIALIZE(0, &other.rec), 0);
    EXPECT_EQ(lib().DEINITIALIZE(0), 0);
    EXPECT_EQ(lib().CHECKACTIONOF(0, "TestApp", "DC", 0, 0), -1);
    EXPECT_EQ(lib().CHECKACTION(0, "RunApplication", 0, 0), 31);
    EXPECT_EQ(lib().DEINITIALIZE(0), 0);
    EXPECT_EQ(lib().DEINITIALIZE(0), -1);
    EXPECT_EQ(lib().GETUSERNAME(0), nullptr);
}

// Two bindings of the process, as the analysis program and the journal package inside it carry
// them: each binding's checks are answered for its own application with its own granted value.
TEST_F(Exports, EachBindingAsksForItsOwnApplication) {
    registerOtherApp(project);
    project.shareUser("Petrov");
    auto binding = [&](const char *app, int32_t ok) {
        auto b = std::make_unique<TZuzudaz>(project.projectFile(), TZuzudazVariant::JournalCode);
        b->AppName = app;
        b->MessageMode = 1;
        b->ShInit.MessageEnable = 0;
        b->ShInit.OkValue = ok;
        EXPECT_TRUE(b->Connect()) << b->LastError;
        return b;
    };
    auto first = binding("TestApp", 5);
    auto second = binding("OtherApp", 6);
    ASSERT_TRUE(first->CHECKACTIONOF && second->DEINITIALIZEOF);
    EXPECT_TRUE(first->CheckAction(0, "DC", false));
    EXPECT_FALSE(first->CheckAction(0, "RunApplication", false));
    EXPECT_TRUE(second->CheckAction(0, "RunApplication", false));
    EXPECT_FALSE(second->CheckAction(0, "DC", false));
    EXPECT_EQ(second->GetUserName(), "Petrov");
    second.reset(); // its deinitialisation ends its own session only
    EXPECT_TRUE(first->CheckAction(0, "DC", false));
    EXPECT_EQ(first->GetUserName(), "Petrov");
    EXPECT_EQ(lib().CHECKACTIONOF(0, "OtherApp", "RunApplication", 0, 0), -1);
}

} // namespace

namespace {

// The users database on a Firebird server that is killed and started again under the library.
TEST(ExportsOnServer, RightsCheckAfterServerRestartWithoutRestartingTheProgram) {
    if (!testing_support::FirebirdServer::installed())
        GTEST_SKIP() << "firebird3.0-server is not installed";
    ASSERT_TRUE(lib().module.isLoaded()) << lib().module.error();
    PrivateEnvironment env;
    testing_support::FirebirdServer server;
    std::string error;
    ASSERT_TRUE(server.start(&error)) << error;
    UsersProject project(&server);
    project.db().close();
    project.shareUser("Petrov");
    InitRecord rec(project.projectFile(), "TestApp", 29);
    ASSERT_EQ(lib().INITIALIZE(0, &rec.rec), 0);
    EXPECT_EQ(lib().CHECKACTION(0, "DC", 0, 0), 29);
    EXPECT_EQ(lib().CHECKACTION(0, "AC", 0, 0), -1);

    // A database that is really gone answers -3.
    server.kill();
    EXPECT_EQ(lib().CHECKACTION(0, "DC", 0, 0), -3);
    ASSERT_TRUE(server.start(&error)) << error;
    // Back: the library attaches again on its own (within its back-off).
    QElapsedTimer t;
    t.start();
    int32_t rc = -3;
    while (rc == -3 && t.elapsed() < 20000) {
        rc = lib().CHECKACTION(0, "DC", 0, 0);
        if (rc == -3)
            QThread::msleep(100);
    }
    EXPECT_EQ(rc, 29);
    EXPECT_EQ(lib().CHECKACTION(0, "AC", 0, 0), -1);
    EXPECT_EQ(lib().DEINITIALIZE(0), 0);
}

} // namespace
