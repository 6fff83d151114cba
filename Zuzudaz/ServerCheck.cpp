// CHECKUSERACTION: checks a named user's password and right without changing the process's user,
// for servers that take requests from other programs (the acquisition server's control port).
#include "Session.h"

#include "Platform/Cp1251.h"
#include "Platform/Log.h"
#include "Platform/ModuleLoader.h"

#define ZUZUDAZ_EXPORT extern "C" __attribute__((visibility("default")))

// (window, user name, password, action), texts windows-1251. 0 when the password matches and the
// user holds the action of the initialised application; -1 when the
// library is not initialised or the right is refused; -2 when the user or the password is wrong;
// -3 on an exception.
ZUZUDAZ_EXPORT int32_t CHECKUSERACTION(TZWindow, const char *user, const char *password, const char *action) {
    return platform::guardedCall("CHECKUSERACTION", "Zuzudaz", zuzudaz::kException, [&]() -> int32_t {
        zuzudaz::Session &s = zuzudaz::session();
        if (!s.initialised() || !action || !*action)
            return zuzudaz::kRefused;
        if (!user || !*user || !password)
            return zuzudaz::kLoginFailed;
        const std::string name = platform::fromCp1251(user);
        zuzudaz::UserRecord record;
        if (!s.db().checkPassword(name, platform::fromCp1251(password), &record)) {
            platform::log::warning("Zuzudaz: wrong user name or password for \"" + name + "\"");
            return zuzudaz::kLoginFailed;
        }
        const std::string act = platform::fromCp1251(action);
        if (!s.db().isActionRegistered(s.appName(), act) || !s.db().isGranted(s.appName(), act, record.name))
            return zuzudaz::kRefused;
        return 0;
    });
}
