#include "FirebirdEnv.h"

#include "ModuleLoader.h"
#include "RuntimeFolder.h"

#include <QFile>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>

namespace platform {
namespace {
bool isRoot(const std::string &dir) {
    struct stat st {};
    return !dir.empty() && ::stat((dir + "/firebird.conf").c_str(), &st) == 0 &&
           ::stat((dir + "/intl/fbintl.conf").c_str(), &st) == 0;
}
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

void settleFirebirdSignalHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        void *lib = ::dlopen("libfbclient.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return;
        using Attach = intptr_t (*)(intptr_t *, short, const char *, unsigned int *, short, const char *);
        auto attach = reinterpret_cast<Attach>(::dlsym(lib, "isc_attach_database"));
        if (!attach)
            return;
        const int numbers[] = {SIGTERM, SIGINT};
        struct sigaction saved[2] {}, dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        for (int i = 0; i < 2; ++i)
            ::sigaction(numbers[i], &dfl, &saved[i]);
        // A malformed parameter block: refused at once, after the handlers are in place.
        intptr_t status[20] = {};
        unsigned int db = 0;
        const char dpb = 0x7f;
        attach(status, 0, "", &db, 1, &dpb);
        for (int i = 0; i < 2; ++i)
            ::sigaction(numbers[i], &saved[i], nullptr);
    });
}

namespace {
// Every program linked with the platform layer gets the variable before main().
[[maybe_unused]] const bool kFirebirdSet = (ensureFirebirdEnvironment(), true);
} // namespace

} // namespace platform
