/*
 * Finds the installation settings file once per process and answers each login setting from its
 * [Database] section. Each getter goes through value() and file(), and the first call fixes path
 * and contents, so later changes to the file or the environment are not seen until a restart.
 */
#include "InstallSettings.h"

#include "Platform/IniFile.h"
#include "Platform/Log.h"
#include "Platform/ModuleLoader.h"

#include <cstdlib>
#include <mutex>
#include <sys/stat.h>

namespace install {
namespace {
bool exists(const std::string &p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

const platform::IniFile &file() {
    static platform::IniFile ini;
    static std::once_flag once;
    std::call_once(once, [] {
        std::string path = settingsFile();
        ini.setPath(path);
        // A missing or unreadable file is not an error: the object is still returned.
        if (path.empty() || !ini.load())
            return;
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IROTH))
            platform::log::warning("Файл установочных настроек доступен всем для чтения: " + path);
    });
    return ini;
}

std::string value(const char *key, const char *def) {
    return file().readString("Database", key, def);
}
} // namespace

std::string settingsFile() {
    // A variable set to an empty text counts as unset; a non-empty one wins without a check that
    // the file exists.
    if (const char *env = std::getenv("VERAN_INSTALL_SETTINGS"); env && *env)
        return env;
    std::string local = platform::programFolder() + "installation.ini";
    if (exists(local))
        return local;
    if (exists("/etc/veran/installation.ini"))
        return "/etc/veran/installation.ini";
    return {};
}

std::string adminUser() {
    return value("AdminUser", "sysdba");
}
std::string adminPassword() {
    return value("AdminPassword", "plumbtree");
}
std::string readerUser() {
    return value("ReaderUser", "TPR");
}
std::string readerPassword() {
    return value("ReaderPassword", "worbel");
}

} // namespace install
