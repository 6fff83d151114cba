// The exports of Zuzudaz.so. Texts are windows-1251; no exception leaves an export. The exports
// without an application answer for the first application initialised; those ending in OF take the
// application's name.
#include "Session.h"

#include "Platform/Cp1251.h"
#include "Platform/Log.h"
#include "Platform/ModuleLoader.h"

#include <cstdlib>
#include <cstring>

using zuzudaz::session;

namespace {
constexpr const char *kModule = "Zuzudaz";

// Turns a caller's windows-1251 text into UTF-8; a null pointer becomes an empty string.
std::string text(const char *s) {
    return s ? platform::fromCp1251(s) : std::string();
}

// Texts handed to callers stay valid until the next call of the same export on the same thread.
const char *keep(std::string &buffer, const std::string &utf8) {
    buffer = platform::toCp1251(utf8);
    return buffer.c_str();
}

// Builds the array with calloc and malloc because FREEMEM releases it with free. There is no
// closing null entry, so the caller depends on the count returned next to it. The bytes are copied
// without conversion, and an empty list gives null.
char **copyList(const std::vector<std::string> &names) {
    if (names.empty())
        return nullptr;
    auto **list = static_cast<char **>(std::calloc(names.size(), sizeof(char *)));
    if (!list)
        throw std::bad_alloc();
    for (size_t i = 0; i < names.size(); ++i) {
        list[i] = static_cast<char *>(std::malloc(names[i].size() + 1));
        // The caller has not been given the array yet, so what was allocated so far is released
        // here before the exception goes to the guard.
        if (!list[i]) {
            for (size_t j = 0; j < i; ++j)
                std::free(list[j]);
            std::free(list);
            throw std::bad_alloc();
        }
        // The extra byte copies the closing zero.
        std::memcpy(list[i], names[i].c_str(), names[i].size() + 1);
    }
    return list;
}

int32_t notDefined(const char *name) {
    platform::log::warning(std::string("Zuzudaz: ") + name + " is not provided by this library");
    return -1;
}
} // namespace

// extern "C" keeps the names unmangled for lookup by name, and the visibility attribute exports
// them even in a build that hides symbols by default.
#define ZUZUDAZ_EXPORT extern "C" __attribute__((visibility("default")))

// The third argument of guardedCall is the answer given when the call throws. The exports below
// follow the same pattern with fallbacks of their own.
ZUZUDAZ_EXPORT int32_t INITIALIZE(TZWindow window, const TSh_Init *init) {
    return platform::guardedCall("INITIALIZE", kModule, -1, [&] { return zuzudaz::initializeSession(window, init); });
}

namespace {
// The session of an application named by the caller; null when it is not initialised.
zuzudaz::Session *of(const char *appId) {
    // A null or empty name gives null without a lookup. The helpers below take that null and turn
    // it into their own failure value.
    return appId && *appId ? zuzudaz::sessionOf(text(appId)) : nullptr;
}

int32_t deinitialize(zuzudaz::Session *s) {
    return s ? s->deinitialize() : -1;
}

// An unknown application or a missing action name counts as refused, so a caller that checks
// rights gets no permission by leaving something out. An exception is reported separately as
// kException by the guard around the call.
int32_t checkAction(zuzudaz::Session *s, TZWindow window, const char *action, uint8_t askLogin, uint8_t interactive) {
    if (!s || !action || !*action)
        return zuzudaz::kRefused;
    return s->checkAction(window, text(action), askLogin, interactive);
}

// Null means that the session is unknown or not initialised. base chooses between the base user
// and the acting user.
const char *userName(zuzudaz::Session *s, bool base) {
    if (!s || !s->initialised())
        return nullptr;
    thread_local std::string buffer;
    return keep(buffer, base ? s->baseUser() : s->actingUser());
}

// Bad input gives -1 here, while the exports answer -3 for an exception. A null description is
// accepted and becomes empty text.
int32_t registerAction(zuzudaz::Session *s, const char *action, const char *description) {
    if (!s || !s->initialised() || !action || !*action)
        return -1;
    return s->registerAction(text(action), text(description));
}

// Without an initialised session the answer is -1; an action without a name is simply not
// registered, which is 0.
int32_t isActionRegistered(zuzudaz::Session *s, const char *action) {
    if (!s || !s->initialised())
        return -1;
    if (!action || !*action)
        return 0;
    return s->isActionRegistered(text(action));
}
} // namespace

// The window parameter is unnamed because it is not used, but it stays part of the signature
// callers are built against.
ZUZUDAZ_EXPORT int32_t DEINITIALIZE(TZWindow) {
    return platform::guardedCall("DEINITIALIZE", kModule, -1, [&] { return deinitialize(&session()); });
}

ZUZUDAZ_EXPORT int32_t DEINITIALIZEOF(TZWindow, const char *appId) {
    return platform::guardedCall("DEINITIALIZEOF", kModule, -1, [&] { return deinitialize(of(appId)); });
}

// Uses kException as the fallback, since the answers here are the rights codes of checkAction()
// and not the -1 of the plain calls.
ZUZUDAZ_EXPORT int32_t CHECKACTION(TZWindow window, const char *action, uint8_t askLogin, uint8_t interactive) {
    return platform::guardedCall("CHECKACTION", kModule, zuzudaz::kException,
                                 [&] { return checkAction(&session(), window, action, askLogin, interactive); });
}

// A name that was not initialised reaches checkAction() as null and ends as kRefused.
ZUZUDAZ_EXPORT int32_t CHECKACTIONOF(TZWindow window, const char *appId, const char *action, uint8_t askLogin,
                                     uint8_t interactive) {
    return platform::guardedCall("CHECKACTIONOF", kModule, zuzudaz::kException,
                                 [&] { return checkAction(of(appId), window, action, askLogin, interactive); });
}

// The null is cast so that the fallback has the same type as the lambda's result.
ZUZUDAZ_EXPORT const char *GETUSERNAME(TZWindow) {
    return platform::guardedCall("GETUSERNAME", kModule, static_cast<const char *>(nullptr),
                                 [&] { return userName(&session(), false); });
}

ZUZUDAZ_EXPORT const char *GETUSERNAMEOF(TZWindow, const char *appId) {
    return platform::guardedCall("GETUSERNAMEOF", kModule, static_cast<const char *>(nullptr),
                                 [&] { return userName(of(appId), false); });
}

ZUZUDAZ_EXPORT const char *GETBASEUSERNAME(TZWindow) {
    return platform::guardedCall("GETBASEUSERNAME", kModule, static_cast<const char *>(nullptr),
                                 [&] { return userName(&session(), true); });
}

ZUZUDAZ_EXPORT const char *GETBASEUSERNAMEOF(TZWindow, const char *appId) {
    return platform::guardedCall("GETBASEUSERNAMEOF", kModule, static_cast<const char *>(nullptr),
                                 [&] { return userName(of(appId), true); });
}

// No reusable credential leaves the library: callers that need a password check ask for it.
ZUZUDAZ_EXPORT const char *GETUSERPASSWORD(TZWindow) {
    // The return type is spelled out because the two branches return nullptr and a string literal,
    // from which no common type can be deduced. Null means not initialised; an initialised session
    // gets an empty string.
    return platform::guardedCall("GETUSERPASSWORD", kModule, static_cast<const char *>(nullptr), [&]() -> const char * {
        if (!session().initialised())
            return nullptr;
        platform::log::info("Zuzudaz: GETUSERPASSWORD gives no password form");
        return "";
    });
}

ZUZUDAZ_EXPORT int32_t DROPUSER(TZWindow) {
    return platform::guardedCall("DROPUSER", kModule, -1, [&] { return session().dropUser(); });
}

ZUZUDAZ_EXPORT int32_t SETUP(TZWindow window) {
    return platform::guardedCall("SETUP", kModule, -1, [&] { return session().setup(window); });
}

// The last parameter is accepted and ignored.
ZUZUDAZ_EXPORT int32_t REGISTERACTION(TZWindow, const char *action, const char *description, int32_t) {
    return platform::guardedCall("REGISTERACTION", kModule, -3,
                                 [&] { return registerAction(&session(), action, description); });
}

ZUZUDAZ_EXPORT int32_t REGISTERACTIONOF(TZWindow, const char *appId, const char *action, const char *description,
                                        int32_t) {
    return platform::guardedCall("REGISTERACTIONOF", kModule, -3,
                                 [&] { return registerAction(of(appId), action, description); });
}

ZUZUDAZ_EXPORT int32_t ISACTREGISTERED(TZWindow, const char *action) {
    return platform::guardedCall("ISACTREGISTERED", kModule, -1,
                                 [&] { return isActionRegistered(&session(), action); });
}

ZUZUDAZ_EXPORT int32_t ISACTREGISTEREDOF(TZWindow, const char *appId, const char *action) {
    return platform::guardedCall("ISACTREGISTEREDOF", kModule, -1,
                                 [&] { return isActionRegistered(of(appId), action); });
}

ZUZUDAZ_EXPORT int32_t CHANGEUSER(TZWindow window) {
    return platform::guardedCall("CHANGEUSER", kModule, -1, [&] { return session().changeUser(window); });
}

ZUZUDAZ_EXPORT int32_t GETGROUPLIST(char ***list) {
    return platform::guardedCall("GETGROUPLIST", kModule, -1, [&] {
        // A missing out pointer is refused first. The caller's pointer is then cleared before
        // anything else can fail, so an error or an exception leaves it null and not at an old
        // list.
        if (!list)
            return -1;
        *list = nullptr;
        std::vector<std::string> names;
        int32_t n = session().groupList(&names);
        // Zero or a negative code allocates nothing. For a positive result the caller keeps the
        // number, as FREEMEM needs it.
        if (n > 0)
            *list = copyList(names);
        return n;
    });
}

ZUZUDAZ_EXPORT int32_t GETUSERLIST(const char *group, char ***list) {
    return platform::guardedCall("GETUSERLIST", kModule, -1, [&] {
        if (!list)
            return -1;
        *list = nullptr;
        std::vector<std::string> names;
        // The group name is handed on in the caller's bytes, without the conversion text() does
        // elsewhere; null becomes an empty name.
        int32_t n = session().userList(group ? std::string(group) : std::string(), &names);
        if (n > 0)
            *list = copyList(names);
        return n;
    });
}

// Releases a list made by copyList(). count has to be the number returned with the list: a smaller
// one leaves strings allocated, a larger one reads past the array.
ZUZUDAZ_EXPORT int32_t FREEMEM(char ***list, int32_t count) {
    return platform::guardedCall("FREEMEM", kModule, -1, [&] {
        if (!list)
            return -7;
        // A list that is already null is not an error. Since the pointer is cleared after freeing,
        // a second call with the same variable does nothing and returns 0.
        if (*list) {
            for (int32_t i = 0; i < count; ++i)
                std::free((*list)[i]);
            std::free(*list);
            *list = nullptr;
        }
        return 0;
    });
}

// This export and the two after it are there to be found by name: a caller gets -1 and a warning
// in the log where a missing symbol would fail the lookup.
ZUZUDAZ_EXPORT int32_t DELETEACTION(TZWindow, const char *) {
    return platform::guardedCall("DELETEACTION", kModule, -1, [] { return notDefined("DELETEACTION"); });
}

ZUZUDAZ_EXPORT int32_t LOGIN(TZWindow) {
    return platform::guardedCall("LOGIN", kModule, -1, [] { return notDefined("LOGIN"); });
}

ZUZUDAZ_EXPORT int32_t PERMISSIONS_SETUP(TZWindow) {
    return platform::guardedCall("PERMISSIONS_SETUP", kModule, -1, [] { return notDefined("PERMISSIONS_SETUP"); });
}
