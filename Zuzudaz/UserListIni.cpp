/*
 * Loads and stores a project's UserList.ini and turns it into connection parameters for the users
 * database. readUserList() fills a configuration, and connectParams() then resolves its path,
 * server and login, taking defaults from the settings store where fields are empty. The writers
 * load the file, change their own keys and save the whole, which keeps the other sections. The
 * default user's entry lives in the settings store instead, under keys built from the project's
 * registry code. The number of database connections comes from the command line.
 */
#include "UserListIni.h"

#include "Secrets.h"

#include "CommonUnits/Stationid.h"

#include "Platform/Cp1251.h"
#include "Platform/IniFile.h"
#include "Platform/InstallSettings.h"
#include "Platform/Log.h"
#include "Platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fstream>
#include <iterator>

namespace zuzudaz {
namespace {
constexpr const char *kSection = "UserList";
constexpr const char *kCache = "CacheList";

platform::IniFile openIni(const std::string &projectFile) {
    // The load result is ignored, so a missing file is no error here, unlike in readUserList();
    // this lets writeUserList() create it.
    platform::IniFile ini(userListPath(projectFile));
    ini.load();
    return ini;
}

bool saveIni(const platform::IniFile &ini, std::string *error) {
    std::string err;
    // Mode 0600 because the file carries the database password.
    if (!ini.save(&err, {}, 0600)) {
        if (error)
            *error = err;
        return false;
    }
    return true;
}

// Address of the station that runs the users database's server; empty for this computer's own
// station (its databases are opened in place).
std::string stationServer(const std::string &projectFile, int stationId) {
    if (stationId == GetLocalStationID(projectFile))
        return {};
    int32_t ip = GetStationIP(ProjectFolderOf(projectFile), stationId, false);
    if (ip == 0 || ip == -1) {
        platform::log::warning("UserList.ini: station " + std::to_string(stationId) + " has no address");
        return {};
    }
    return IPToStr(ip);
}
} // namespace

std::string projectFolderOf(const std::string &projectFile) {
    QFileInfo info(QString::fromStdString(projectFile));
    // cleanPath drops a trailing slash except for the root, hence the test before adding one:
    // /srv/a/../b/x.prj gives /srv/b/, and a file in the root gives / and not a double slash.
    std::string folder = QDir::cleanPath(info.absolutePath()).toStdString();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string userListPath(const std::string &projectFile) {
    return projectFolderOf(projectFile) + "Configurator/UserList.ini";
}

bool readUserList(const std::string &projectFile, UserListConfig *config, std::string *error) {
    platform::IniFile ini(userListPath(projectFile));
    if (!ini.load()) {
        if (error)
            *error = "Нет файла " + ini.path();
        return false;
    }
    // Filled separately and copied out only at the end, so a false return leaves the caller's
    // configuration untouched.
    UserListConfig c;
    c.serverIsStation = ini.readInteger(kSection, "ServerIsStation", 0) == 1;
    c.serverStationId = static_cast<int>(ini.readInteger(kSection, "ServerStationId", 0));
    c.serverName = ini.readString(kSection, "ServerName");
    c.dbFileName = ini.readString(kSection, "DBFileName");
    c.userName = ini.readString(kSection, "UserName");
    std::string form = ini.readString(kSection, "Password");
    // An undecodable password does not fail the read. It is cleared, and connectParams() then uses
    // the default password.
    if (!form.empty() && !fromSettingsForm(form, &c.password)) {
        platform::log::warning("UserList.ini: the database password is not in the settings form");
        c.password.clear();
    }
    // The settings form encodes CP1251 bytes, so conversion has to follow decoding.
    // writeUserList() does the two steps in the opposite order.
    c.password = platform::fromCp1251(c.password);
    if (c.dbFileName.empty()) {
        if (error)
            *error = "В файле " + ini.path() + " не указана база данных пользователей";
        return false;
    }
    *config = c;
    return true;
}

bool writeUserList(const std::string &projectFile, const UserListConfig &config, std::string *error) {
    QDir().mkpath(QString::fromStdString(projectFolderOf(projectFile) + "Configurator"));
    platform::IniFile ini = openIni(projectFile);
    ini.writeInteger(kSection, "ServerIsStation", config.serverIsStation ? 1 : 0);
    // Only the key for the chosen kind of server is written. The other one keeps its earlier value
    // in the file, and connectParams() ignores it while ServerIsStation says otherwise.
    if (config.serverIsStation)
        ini.writeInteger(kSection, "ServerStationId", config.serverStationId);
    else
        ini.writeString(kSection, "ServerName", config.serverName);
    ini.writeString(kSection, "DBFileName", config.dbFileName);
    ini.writeString(kSection, "UserName", config.userName);
    ini.writeString(kSection, "Password", toSettingsForm(platform::toCp1251(config.password)));
    return saveIni(ini, error);
}

fb::ConnectParams connectParams(const std::string &projectFile, const UserListConfig &config) {
    fb::ConnectParams p;
    std::string file = config.dbFileName;
    for (char &ch : file)
        if (ch == '\\')
            ch = '/';
    // A path without a drive or a network prefix is relative to the project folder.
    bool absolute = !file.empty() && (file[0] == '/' || config.dbFileName.find(":\\") != std::string::npos ||
                                      config.dbFileName.rfind("\\\\", 0) == 0);
    if (!absolute)
        file = projectFolderOf(projectFile) + file;
    std::string server =
        config.serverIsStation ? stationServer(projectFile, config.serverStationId) : config.serverName;
    p.database = fb::connectionString(server, file, false);
    // The defaults are already in CP1251, so only values from the configuration are converted.
    // User and password fall back independently of each other.
    p.user = config.userName.empty() ? defaultDbUser() : platform::toCp1251(config.userName);
    p.password = config.password.empty() ? defaultDbPassword() : platform::toCp1251(config.password);
    return p;
}

std::vector<std::string> readCacheList(const std::string &projectFile) {
    platform::IniFile ini = openIni(projectFile);
    // The names are the keys of the section; their values are written empty and carry nothing.
    return ini.keys(kCache);
}

void writeCacheList(const std::string &projectFile, const std::vector<std::string> &names) {
    platform::IniFile ini = openIni(projectFile);
    // Without erasing first, names dropped from the list would stay in the file.
    ini.eraseSection(kCache);
    for (const std::string &n : names)
        ini.writeString(kCache, n, "");
    std::string err;
    if (!saveIni(ini, &err))
        platform::log::warning("UserList.ini not written: " + err);
}

void addToCacheList(const std::string &projectFile, const std::string &name) {
    platform::IniFile ini = openIni(projectFile);
    // A name already listed causes no write, and a project without a [UserList] section does not
    // get a file holding nothing but cached names.
    if (name.empty() || ini.hasKey(kCache, name) || !ini.hasSection(kSection))
        return;
    ini.writeString(kCache, name, "");
    std::string err;
    if (!saveIni(ini, &err))
        platform::log::warning("UserList.ini not written: " + err);
}

std::string defaultDbUser() {
    return platform::qToCp1251(platform::RegistryKey("Software\\VERAN\\Zuzudaz").readString("DefaultDBUser", QString::fromStdString(install::usersDbUser())));
}

std::string defaultDbPassword() {
    return platform::qToCp1251(
        platform::RegistryKey("Software\\VERAN\\Zuzudaz").readString("DefaultDBPassword", QString::fromStdString(install::usersDbPassword())));
}

namespace {
constexpr const char *kSettingsKey = "Software\\VERAN\\Zuzudaz";
QString codeOf(const std::string &projectFile) {
    return QString::fromStdString(projectRegistryCode(projectFile));
}
} // namespace

std::optional<DefaultUser> readDefaultUser(const std::string &projectFile) {
    platform::RegistryKey key(kSettingsKey);
    QString code = codeOf(projectFile);
    DefaultUser u;
    u.name = key.readString("UserName_" + code).toStdString();
    std::string form = key.readString("Password_" + code).toStdString();
    // Half an entry counts as none: name and token must both be present, and the token must
    // decode.
    if (u.name.empty() || form.empty() || !fromSettingsForm(form, &u.token))
        return std::nullopt;
    return u;
}

bool writeDefaultUser(const std::string &projectFile, const std::string &name, const std::string &token) {
    platform::RegistryKey key(kSettingsKey);
    QString code = codeOf(projectFile);
    key.writeString("UserName_" + code, QString::fromStdString(name));
    key.writeString("Password_" + code, QString::fromStdString(toSettingsForm(token)));
    key.sync();
    // The mode is set after sync() so that it applies to the file once the entries are stored. The
    // result reports this permission change alone.
    return QFile::setPermissions(platform::RegistryKey::settingsFile(), QFile::ReadOwner | QFile::WriteOwner);
}

void clearDefaultUser(const std::string &projectFile) {
    platform::RegistryKey key(kSettingsKey);
    QString code = codeOf(projectFile);
    key.remove("UserName_" + code);
    key.remove("Password_" + code);
    key.sync();
}

std::string publicPassword() {
    return platform::RegistryKey(kSettingsKey).readString("PublicPassword", "").toStdString();
}

int dbConnectsCount(const std::vector<std::string> &arguments) {
    int n = 1;
    for (const std::string &a : arguments) {
        std::string s = a;
        // Any run of leading dashes and slashes is dropped, so --DBConnectsCount=4 and
        // /dbconnectscount=4 both give 4.
        while (!s.empty() && (s[0] == '-' || s[0] == '/'))
            s.erase(0, 1);
        static const std::string key = "dbconnectscount=";
        // The size test also rejects the key with nothing after the equals sign.
        if (s.size() <= key.size() || !platform::IniFile::equalNoCase(s.substr(0, key.size()), key))
            continue;
        auto v = platform::IniFile::parseInteger(s.substr(key.size()));
        // Values outside 1 to 10000 are skipped without resetting n, and the last valid one wins:
        // 4 followed by 0 leaves 4, and 20000 alone leaves 1.
        if (v && *v > 0 && *v <= 10000)
            n = static_cast<int>(*v);
    }
    return n;
}

int dbConnectsCount() {
    // Arguments are separated by zero bytes here, so spaces inside one survive. If the file cannot
    // be read, the list stays empty and the count is 1.
    std::ifstream f("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t start = 0;
    // Runs one step past the end to catch a last argument with no zero byte after it. For app,
    // zero, -x=1, zero (9 bytes), it cuts at 3 and 8; at 9 start is also 9, so no empty argument
    // is added.
    for (size_t i = 0; i <= all.size(); ++i) {
        if (i == all.size() || all[i] == '\0') {
            if (i > start)
                args.push_back(all.substr(start, i - start));
            start = i + 1;
        }
    }
    // The first entry is the program's own name, not an option.
    if (!args.empty())
        args.erase(args.begin());
    return dbConnectsCount(args);
}

} // namespace zuzudaz
