/*
 * Finds the installation settings file, reads it once per process and answers lookups from that
 * copy. The named getters go through value(), while integer() reads the shared copy itself; both
 * fall back to a default when the file could not be loaded. The first lookup triggers the load, so
 * edits to the file take effect at the next program start.
 */
#include "Platform/InstallSettings.h"

#include "IniFile.h"
#include "Log.h"
#include "ModuleLoader.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>

namespace install {
namespace {
bool exists(const std::string &p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

struct Loaded {
    platform::IniFile ini;
    bool ok = false;
};

const Loaded &file() {
    static Loaded loaded;
    static std::once_flag once;
    // call_once makes simultaneous first callers wait for a single load. Afterwards the object is
    // only read, so the lookups need no lock. A failed load is not retried either.
    std::call_once(once, [] {
        std::string path = settingsFile();
        if (path.empty()) {
            platform::log::error("Нет файла установочных настроек " + expectedFile());
            return;
        }
        loaded.ini.setPath(path);
        loaded.ok = loaded.ini.load();
        if (!loaded.ok) {
            platform::log::error("Файл установочных настроек не прочитан: " + path);
            return;
        }
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IROTH))
            platform::log::warning("Файл установочных настроек доступен всем для чтения: " + path);
    });
    return loaded;
}

std::string value(const char *key, const char *def, const char *section = "Database") {
    const Loaded &f = file();
    // The default covers a missing file or key; a key present with an empty value returns empty
    // text.
    return f.ok ? f.ini.readString(section, key, def) : std::string(def);
}
} // namespace

std::string expectedFile() {
    if (const char *env = std::getenv("VERAN_INSTALL_SETTINGS"); env && *env)
        return env;
    return platform::programFolder() + "installation.ini";
}

std::string settingsFile() {
    std::string first = expectedFile();
    if (exists(first))
        return first;
    // A path given in the environment is binding: if that file is absent, the system-wide one is
    // not tried, so a mistyped path shows up as missing settings.
    if (const char *env = std::getenv("VERAN_INSTALL_SETTINGS"); env && *env)
        return {};
    if (exists("/etc/veran/installation.ini"))
        return "/etc/veran/installation.ini";
    return {};
}

bool available() {
    return file().ok;
}

std::string missingText() {
    return available() ? std::string() : "Нет файла установочных настроек " + expectedFile();
}

std::string adminUser() {
    return value("AdminUser", "sysdba");
}
std::string adminPassword() {
    return value("AdminPassword", "");
}
std::string readerUser() {
    return value("ReaderUser", "TPR");
}
std::string readerPassword() {
    return value("ReaderPassword", "");
}
std::string usersDbUser() {
    return value("UsersDbUser", "SYSDBA");
}
std::string usersDbPassword() {
    return value("UsersDbPassword", "");
}

std::string aboutWebAddress() {
    return value("WebAddress", "", "About");
}

std::string text(const char *section, const char *key, const char *def) {
    return value(key, def, section);
}

int integer(const char *section, const char *key, int def, int min) {
    const Loaded &f = file();
    if (!f.ok)
        return def;
    const int64_t v = f.ini.readInteger(section, key, def);
    // The range is checked in 64 bits before narrowing. With min 1, a stored 0 or 3000000000 gives
    // def, which is itself returned without a range check.
    return v >= min && v <= INT32_MAX ? static_cast<int>(v) : def;
}

} // namespace install
