/*
 * Fills in the environment variables FIREBIRD and FIREBIRD_LOCK while the program's static objects
 * are being built, by way of a constant whose initialiser calls ensureFirebirdEnvironment(). A
 * value already in the environment wins; otherwise the root is searched for near the program and
 * the lock folder is made on demand. When no root is found, FIREBIRD stays unset.
 */
#include "FirebirdEnv.h"

#include "ModuleLoader.h"
#include "RuntimeFolder.h"

#include <QFile>

#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>

namespace platform {
namespace {
// Both configuration files must exist. The empty string is refused first, as it would turn into a
// test of "/firebird.conf".
bool isRoot(const std::string &dir) {
    struct stat st {};
    return !dir.empty() && ::stat((dir + "/firebird.conf").c_str(), &st) == 0 &&
           ::stat((dir + "/intl/fbintl.conf").c_str(), &st) == 0;
}
// Asks the loader which binary holds this very function. The trailing slash is kept, so a name can
// be appended directly.
std::string libraryFolder() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void *>(&ensureFirebirdEnvironment), &info) && info.dli_fname) {
        std::string p = info.dli_fname;
        return p.substr(0, p.find_last_of('/') + 1);
    }
    return {};
}
} // namespace

std::string firebirdRoot() {
    if (const char *env = std::getenv("VERAN_FIREBIRD_ROOT"); env && isRoot(env))
        return env;
    for (const std::string &base : {programFolder(), programFolder() + "../", libraryFolder()}) {
        if (isRoot(base + "firebird"))
            return base + "firebird";
    }
    return {};
}

// The path is returned even when mkdir fails, which includes the case of a folder that already
// exists.
std::string firebirdLockFolder() {
    const QString dir = runtimeFolder() + "/firebird";
    const QByteArray p = QFile::encodeName(dir);
    // Made with the group's rights: the engine keeps a folder that exists and only fills it.
    if (::mkdir(p.constData(), 02770) == 0)
        shareWithGroup(dir);
    return p.toStdString();
}

void ensureFirebirdEnvironment() {
    if (!std::getenv("FIREBIRD_LOCK"))
        ::setenv("FIREBIRD_LOCK", firebirdLockFolder().c_str(), 0);
    if (std::getenv("FIREBIRD"))
        return;
    std::string root = firebirdRoot();
    if (!root.empty())
        ::setenv("FIREBIRD", root.c_str(), 0);
}

namespace {
// Every program linked with the platform layer gets the variable before main().
[[maybe_unused]] const bool kFirebirdSet = (ensureFirebirdEnvironment(), true);
} // namespace

} // namespace platform
