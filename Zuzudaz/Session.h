#pragma once
// The state of the rights library in a process: the application's init record, its connection to
// the users database, the project's shared current user and this process's own override (a user
// who logged in for one refused action).
#include "SharedUser.h"
#include "UsersDb.h"
#include "ZuzudazExports.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QWidget;

namespace zuzudaz {

class Session {
  public:
    Session();
    ~Session();

    int32_t initialize(TZWindow window, const TSh_Init *init);
    int32_t deinitialize();
    bool initialised() const { return initialised_; }

    int32_t checkAction(TZWindow window, const std::string &action, uint8_t askLogin, uint8_t interactive);
    int32_t registerAction(const std::string &action, const std::string &description);
    int32_t isActionRegistered(const std::string &action);

    // Names as typed (UTF-8); empty when nobody.
    std::string actingUser();
    std::string baseUser();

    int32_t changeUser(TZWindow window);
    int32_t dropUser();
    int32_t setup(TZWindow window);

    // GETGROUPLIST / GETUSERLIST: count or -1; names in windows-1251.
    int32_t groupList(std::vector<std::string> *names);
    int32_t userList(const std::string &groupCp1251, std::vector<std::string> *names);

    UsersDb &db() { return db_; }
    const std::string &projectFile() const { return projectFile_; }
    const std::string &appName() const { return appName_; }

    // The window a dialog of the library is parented to: the caller's window when the handle names
    // a top-level widget of this process, else the active window.
    static QWidget *parentFor(TZWindow window);

    // Logs a user in as the project's user (shared with the other processes): checks the password,
    // notes the login, writes the shared user and tells the caller's callback.
    bool loginAsBase(const std::string &name, const std::string &password, QString *error);
    // Default user of the project in the settings store.
    void setDefaultUser(const std::string &name, bool enabled);
    bool isDefaultUser(const std::string &name);
    bool changePassword(const std::string &name, const std::string &oldPassword, const std::string &newPassword,
                        bool asAdministrator, QString *error);

  private:
    bool connectDb(QString *error);
    void registerOwnTable();
    void chooseUserAtStart();
    bool loginPublic();
    bool dialogsAllowed() const;
    // Runs the login dialog on the main thread; fills the accepted user. False when cancelled or
    // when no dialog can be shown.
    bool promptLogin(TZWindow window, const QString &message, const std::string &preset, UserRecord *user);
    void setBase(const std::string &name, bool share);
    void onNotified();
    void announce(const std::string &name);
    std::string defaultUserKey() const;

    std::recursive_mutex m_;
    std::atomic<bool> initialised_{false};
    UsersDb db_;
    std::unique_ptr<SharedUser> shared_;
    std::string projectFile_, libFile_, appName_, code_;
    uint8_t messageEnable_ = 0, waitShow_ = 0;
    TCB_UserChange callback_ = nullptr;
    int32_t okValue_ = 0;
    TZWindow window_ = 0;
    std::string base_;        // the project's user (shared), as typed
    bool basePublic_ = false; // the base user is the public user taken by default
    std::string override_;    // a user who logged in for one refused action
};

// The process's one session.
Session &session();

} // namespace zuzudaz
