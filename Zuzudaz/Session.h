#pragma once
// The state of the rights library in a process: one session per application (its init record, its
// connection to the users database and its own override, a user who logged in for one refused
// action); the sessions of one project share the project's current user.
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

struct UserContext;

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
    // Tells the callback of every session of the project.
    void announce(const std::string &name);
    std::shared_ptr<UserContext> context();
    // Joins the project's user context; true when this session made it (and chooses the user).
    bool attachContext();
    void detachContext();
    static void contextNotified(UserContext *context);
    friend int32_t initializeSession(TZWindow window, const TSh_Init *init);
    friend Session &session();
    std::string defaultUserKey() const;

    std::recursive_mutex m_;
    std::atomic<bool> initialised_{false};
    UsersDb db_;
    std::shared_ptr<UserContext> context_; // the project's user, while initialised
    std::string projectFile_, libFile_, appName_, code_;
    uint8_t messageEnable_ = 0, waitShow_ = 0;
    TCB_UserChange callback_ = nullptr;
    int32_t okValue_ = 0;
    TZWindow window_ = 0;
    std::string override_; // a user who logged in for one refused action
    uint64_t sequence_ = 0; // order of initialisation among the sessions
};

// The session the exports without an application answer for: the first application initialised
// that is still initialised (an uninitialised session when there is none).
Session &session();
// The initialised session of an application (name as given), or null.
Session *sessionOf(const std::string &appId);
// INITIALIZE: the application's session is (re)initialised; the sessions of other applications
// stay as they are.
int32_t initializeSession(TZWindow window, const TSh_Init *init);

} // namespace zuzudaz
