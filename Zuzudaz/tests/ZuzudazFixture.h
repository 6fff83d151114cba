#pragma once
// A throw-away project with a users database on the embedded engine, private settings and runtime
// folders, and the rights library loaded by name.
#include "CommonUnits/ZuzudazDll.h"
#include "EmbeddedDb.h"
#include "FirebirdServer.h"
#include "Platform/ModuleLoader.h"
#include "TempProject.h"
#include "UserListIni.h"
#include "UsersDb.h"
#include "ZuzudazExports.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace zuzudaz_test {

// The library's exports, bound by name as every program binds them.
struct ZuzudazLib {
    platform::Module module;
    TZuzudazInitialize INITIALIZE = nullptr;
    TZuzudazDeinitialize DEINITIALIZE = nullptr;
    TZuzudazCheckAction CHECKACTION = nullptr;
    TZuzudazGetUserName GETUSERNAME = nullptr, GETBASEUSERNAME = nullptr, GETUSERPASSWORD = nullptr;
    TZuzudazWindowFunc SETUP = nullptr, CHANGEUSER = nullptr, DROPUSER = nullptr, LOGIN = nullptr,
                       PERMISSIONS_SETUP = nullptr;
    TZuzudazRegisterAction REGISTERACTION = nullptr;
    TZuzudazActionFunc ISACTREGISTERED = nullptr, DELETEACTION = nullptr;
    TZuzudazGetGroupList GETGROUPLIST = nullptr;
    TZuzudazGetUserList GETUSERLIST = nullptr;
    TZuzudazFreeMem FREEMEM = nullptr;
    TZuzudazDeinitializeOf DEINITIALIZEOF = nullptr;
    TZuzudazCheckActionOf CHECKACTIONOF = nullptr;
    TZuzudazGetUserNameOf GETUSERNAMEOF = nullptr, GETBASEUSERNAMEOF = nullptr;
    TZuzudazRegisterActionOf REGISTERACTIONOF = nullptr;
    TZuzudazActionFuncOf ISACTREGISTEREDOF = nullptr;
    std::vector<std::string> missing;

    bool load() {
        if (!module.load("Zuzudaz.so"))
            return false;
        missing = platform::bindAll(module, {{"INITIALIZE", true, platform::slotOf(INITIALIZE)},
                                             {"DEINITIALIZE", true, platform::slotOf(DEINITIALIZE)},
                                             {"CHECKACTION", true, platform::slotOf(CHECKACTION)},
                                             {"GETUSERNAME", true, platform::slotOf(GETUSERNAME)},
                                             {"GETBASEUSERNAME", true, platform::slotOf(GETBASEUSERNAME)},
                                             {"GETUSERPASSWORD", true, platform::slotOf(GETUSERPASSWORD)},
                                             {"SETUP", true, platform::slotOf(SETUP)},
                                             {"CHANGEUSER", true, platform::slotOf(CHANGEUSER)},
                                             {"DROPUSER", true, platform::slotOf(DROPUSER)},
                                             {"LOGIN", true, platform::slotOf(LOGIN)},
                                             {"PERMISSIONS_SETUP", true, platform::slotOf(PERMISSIONS_SETUP)},
                                             {"REGISTERACTION", true, platform::slotOf(REGISTERACTION)},
                                             {"ISACTREGISTERED", true, platform::slotOf(ISACTREGISTERED)},
                                             {"DELETEACTION", true, platform::slotOf(DELETEACTION)},
                                             {"GETGROUPLIST", true, platform::slotOf(GETGROUPLIST)},
                                             {"GETUSERLIST", true, platform::slotOf(GETUSERLIST)},
                                             {"FREEMEM", true, platform::slotOf(FREEMEM)},
                                             {"DEINITIALIZEOF", true, platform::slotOf(DEINITIALIZEOF)},
                                             {"CHECKACTIONOF", true, platform::slotOf(CHECKACTIONOF)},
                                             {"GETUSERNAMEOF", true, platform::slotOf(GETUSERNAMEOF)},
                                             {"GETBASEUSERNAMEOF", true, platform::slotOf(GETBASEUSERNAMEOF)},
                                             {"REGISTERACTIONOF", true, platform::slotOf(REGISTERACTIONOF)},
                                             {"ISACTREGISTEREDOF", true, platform::slotOf(ISACTREGISTEREDOF)}});
        return missing.empty();
    }
};

ZuzudazLib &lib();

// Private XDG folders for settings and runtime files, restored afterwards.
class PrivateEnvironment {
  public:
    PrivateEnvironment();
    ~PrivateEnvironment();
    const std::string &configHome() const { return config_; }
    const std::string &runtimeDir() const { return runtime_; }

  private:
    testing_support::TempFolder dir_;
    std::string config_, runtime_;
    std::string oldConfig_, oldRuntime_;
    bool hadConfig_ = false, hadRuntime_ = false;
};

// Project + users database: ADMIN (administrator), Ivanov (group Operators), Petrov (no group),
// Sidorov (group NULL), PUBLIC; application TESTAPP with actions RunApplication (20), DC (21),
// AC (22), EditMode (23); DC granted to Petrov, AC to the group Operators, RunApplication to PUBLIC.
class UsersProject {
  public:
    // The users database on the embedded engine, or on the given Firebird server.
    explicit UsersProject(const testing_support::FirebirdServer *server = nullptr);
    ~UsersProject();
    const std::string &projectFile() const { return projectFile_; }
    const std::string &dbPath() const { return dbPath_; }
    std::string isql(const std::string &script) const { return testing_support::runIsql(dbPath_, script); }
    zuzudaz::UsersDb &db() { return db_; }
    std::string code() const;

    // Makes a user the project's shared user (as another program would have logged him in).
    void shareUser(const std::string &name) const;

    static constexpr const char *kAdminPassword = "Adm1n-пароль";
    static constexpr const char *kPassword = "secret";

  private:
    testing_support::TempProject project_;
    std::string projectFile_, dbPath_;
    zuzudaz::UsersDb db_;
};

// An init record with its texts.
struct InitRecord {
    std::string project, lib, app;
    TSh_Init rec{};
    InitRecord(const std::string &projectFile, const std::string &appName, int32_t okValue, uint8_t messages = 0,
               TCB_UserChange cb = nullptr);
};

// Runs action on the first modal dialog that appears (within the time-out) while blocking code
// runs; returns false when no dialog appeared.
class DialogDriver {
  public:
    explicit DialogDriver(std::function<void(QDialog *)> action, int timeoutMs = 10000);
    ~DialogDriver();
    bool fired() const { return fired_; }

  private:
    std::function<void(QDialog *)> action_;
    QTimer timer_;
    QElapsedTimer elapsed_;
    int timeoutMs_;
    bool fired_ = false;
};

// Fills the login dialog and presses its OK button.
void fillLogin(QDialog *dlg, const QString &name, const QString &password);
int countRows(const UsersProject &p, const std::string &where);

} // namespace zuzudaz_test
