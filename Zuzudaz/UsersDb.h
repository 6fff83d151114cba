#pragma once
// The users-and-rights database: schema, users, groups, applications, actions and grants.
// Texts are UTF-8 here and windows-1251 in the database; user and application names are stored
// upper-cased (USERLIST.NAME keeps the name as typed). Every statement binds its values.
#include "ActionTable.h"
#include "Platform/Firebird/Firebird.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zuzudaz {

constexpr int kUserAdmin = 0x40;
constexpr int kUserMayChangePassword = 0x02;
constexpr int kUserAdminMark = 0x04; // set for the wizard's administrator
constexpr const char *kPublicUser = "PUBLIC";

// The schema script (windows-1251 text).
const char *usersDbScript();

struct UserRecord {
    std::string userName; // upper-cased key
    std::string name;     // as typed
    std::string group;    // empty when none
    bool groupIsNull = false;
    std::string fullName;
    int flags = 0;
    std::string passwordHash;
    std::string lastEnter;
    bool isAdmin() const { return (flags & kUserAdmin) != 0 && userName != kPublicUser; }
};

struct ApplicationRecord {
    std::string appName;
    std::string description;
};

struct ActionRecord {
    std::string appName;
    std::string name;
    int id = 0;
    std::string description;
};

std::string upperName(const std::string &utf8);
// Text of an error for a person: database messages may carry windows-1251 bytes.
std::string errorText(const std::exception &e);

class UsersDb {
  public:
    UsersDb() = default;
    UsersDb(const UsersDb &) = delete;
    UsersDb &operator=(const UsersDb &) = delete;

    // Creates the database file with the schema, the PUBLIC user (with the given password) and
    // leaves it open. Throws fb::Error; a half-made file is removed.
    void create(const fb::ConnectParams &params, const std::string &publicPassword);
    void open(const fb::ConnectParams &params);
    void close();
    bool isOpen() const { return connection_.attached(); }
    fb::Attachment &connection() { return connection_; }
    std::recursive_mutex &mutex() { return mutex_; }

    // Applications and actions.
    void registerApplication(const ActionTable &table);
    bool isActionRegistered(const std::string &app, const std::string &action);
    // 0 registered, -2 already registered.
    int registerAction(const std::string &app, const std::string &action, const std::string &description);
    std::vector<ApplicationRecord> applications();
    std::vector<ActionRecord> actions(const std::string &app);

    // Users.
    std::optional<UserRecord> findUser(const std::string &name);
    std::vector<UserRecord> users();
    // Checks the password of a user; fills the record when it matches.
    bool checkPassword(const std::string &name, const std::string &password, UserRecord *user = nullptr);
    void noteLogin(const std::string &userName);
    // Adds a user; false when the name is taken.
    bool addUser(const std::string &name, const std::string &fullName, const std::string &group, int flags,
                 const std::string &password);
    void updateUser(const std::string &name, const std::string &fullName, const std::string &group, int flags);
    // Sets the password; every automatic-login token of the user is revoked with it.
    void setPassword(const std::string &name, const std::string &password);
    void deleteUser(const std::string &name);

    // Automatic login of the default user: a new random token of the user (only its hash is
    // stored), the user a token belongs to, and revocation of one token or of all of a user.
    std::string issueToken(const std::string &userName);
    std::optional<UserRecord> userOfToken(const std::string &token);
    void revokeToken(const std::string &token);
    void revokeTokens(const std::string &userName);

    // Groups.
    std::vector<std::string> groups();
    bool addGroup(const std::string &group);
    void deleteGroup(const std::string &group);

    // Grants.
    bool isGranted(const std::string &app, const std::string &action, const std::string &userName);
    void setUserGrant(const std::string &app, int actionId, const std::string &userName, bool allowed);
    void setGroupGrant(const std::string &app, int actionId, const std::string &group, bool allowed);
    std::vector<std::string> grantedUsers(const std::string &app, int actionId);
    std::vector<std::string> grantedGroups(const std::string &app, int actionId);

    // Lists of the exports GETGROUPLIST and GETUSERLIST, as windows-1251 texts. The count is taken
    // first; on an error the names read so far are kept and false is returned.
    bool groupListCp1251(std::vector<std::string> *names, long *count);
    bool userListCp1251(const std::string &groupCp1251, std::vector<std::string> *names, long *count);

  private:
    fb::Attachment connection_;
    std::recursive_mutex mutex_;
};

} // namespace zuzudaz
