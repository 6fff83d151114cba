#pragma once
// Configurator/UserList.ini of a project: where the users database is and which names the login
// dialog offers.
#include "Platform/Firebird/Firebird.h"

#include <optional>
#include <string>
#include <vector>

namespace zuzudaz {

struct UserListConfig {
    bool serverIsStation = false;
    int serverStationId = 0;
    std::string serverName; // empty: the embedded engine
    std::string dbFileName; // as written (relative to the project folder or absolute)
    std::string userName;   // database login, empty: the default
    std::string password;   // in clear (the file holds its settings form)
};

// The project folder (with a trailing '/') of a project file.
std::string projectFolderOf(const std::string &projectFile);
std::string userListPath(const std::string &projectFile);

// False (with error) when the file is missing or names no database.
bool readUserList(const std::string &projectFile, UserListConfig *config, std::string *error);
// Writes [UserList] (other keys and sections stay); the file is readable by its owner only.
bool writeUserList(const std::string &projectFile, const UserListConfig &config, std::string *error);

// The connection the configuration names: database path resolved against the project folder,
// server prefix, login (defaults from the settings store when the file gives none).
fb::ConnectParams connectParams(const std::string &projectFile, const UserListConfig &config);

// [CacheList]: the names offered by the login dialog.
std::vector<std::string> readCacheList(const std::string &projectFile);
void addToCacheList(const std::string &projectFile, const std::string &name);
void writeCacheList(const std::string &projectFile, const std::vector<std::string> &names);

// Database login used when UserList.ini gives none: settings "DefaultDBUser" / "DefaultDBPassword"
// of "Software\VERAN\Zuzudaz" (defaults: UsersDbUser / UsersDbPassword of the installation file).
std::string defaultDbUser();
std::string defaultDbPassword();

// The project's default user in the settings store: "UserName_<code>" (the name) and
// "Password_<code>" (the settings form of his automatic-login token) of "Software\VERAN\Zuzudaz",
// <code> being the project's registry code. The entry stops working when his token is revoked
// (his password or the default user changes).
struct DefaultUser {
    std::string name;
    std::string token;
};
std::optional<DefaultUser> readDefaultUser(const std::string &projectFile);
// Writes the entry; the settings file is then readable by its owner only.
bool writeDefaultUser(const std::string &projectFile, const std::string &name, const std::string &token);
void clearDefaultUser(const std::string &projectFile);
// Password of the public user (setting "PublicPassword", default empty).
std::string publicPassword();

// DBConnectsCount=N of the process's command line (1 when absent or not a positive number).
int dbConnectsCount();
int dbConnectsCount(const std::vector<std::string> &arguments);

} // namespace zuzudaz
