#include "Darivevode.h"

#include "Platform/Cp1251.h"
#include "Platform/ModuleLoader.h"

#include <QCoreApplication>
#include <mutex>
#include <optional>

std::string DLL_FileName;

namespace {

using TInitialize = int32_t (*)(intptr_t, TSh_Init *);
using TWindowProc = int32_t (*)(intptr_t);
using TCheckAction = int32_t (*)(intptr_t, const char *, uint8_t, uint8_t);
using TRegisterAction = int32_t (*)(intptr_t, const char *, const char *, int32_t);
using TGetText = const char *(*)(intptr_t);
using TActionProc = int32_t (*)(intptr_t, const char *);
using TWindowProcOf = int32_t (*)(intptr_t, const char *);
using TCheckActionOf = int32_t (*)(intptr_t, const char *, const char *, uint8_t, uint8_t);
using TRegisterActionOf = int32_t (*)(intptr_t, const char *, const char *, const char *, int32_t);
using TGetTextOf = const char *(*)(intptr_t, const char *);
using TActionProcOf = int32_t (*)(intptr_t, const char *, const char *);

struct Binding {
    platform::Module module;
    bool bound = false;
    TInitialize INITIALIZE = nullptr;
    TWindowProc DEINITIALIZE = nullptr;
    TCheckAction CHECKACTION = nullptr;
    TRegisterAction REGISTERACTION = nullptr;
    TWindowProc SETUP = nullptr;
    TGetText GETUSERNAME = nullptr;
    TGetText GETBASEUSERNAME = nullptr;
    TWindowProc CHANGEUSER = nullptr;
    TActionProc ISACTREGISTERED = nullptr;
    // Optional: the same for the application this binding initialised, so that its answers stay its
    // own when another module of the process initialises the library for another application.
    TWindowProcOf DEINITIALIZEOF = nullptr;
    TCheckActionOf CHECKACTIONOF = nullptr;
    TRegisterActionOf REGISTERACTIONOF = nullptr;
    TGetTextOf GETUSERNAMEOF = nullptr;
    TGetTextOf GETBASEUSERNAMEOF = nullptr;
    TActionProcOf ISACTREGISTEREDOF = nullptr;
    void clearEntries() {
        INITIALIZE = nullptr;
        DEINITIALIZE = nullptr;
        CHECKACTION = nullptr;
        REGISTERACTION = nullptr;
        SETUP = nullptr;
        GETUSERNAME = nullptr;
        GETBASEUSERNAME = nullptr;
        CHANGEUSER = nullptr;
        ISACTREGISTERED = nullptr;
        DEINITIALIZEOF = nullptr;
        CHECKACTIONOF = nullptr;
        REGISTERACTIONOF = nullptr;
        GETUSERNAMEOF = nullptr;
        GETBASEUSERNAMEOF = nullptr;
        ISACTREGISTEREDOF = nullptr;
    }
};

Binding &binding() {
    static Binding b;
    return b;
}

// The granted value and the cached user name, read and written from any thread.
struct UserState {
    std::mutex lock;
    std::optional<int32_t> granted;
    std::string appId; // the initialised application (windows-1251)
    std::string localUserName;
};

UserState &userState() {
    static UserState *s = new UserState; // outlives static destruction: threads may check at exit
    return *s;
}

// The window handle handed to every export: the application object.
intptr_t appWindow() { return reinterpret_cast<intptr_t>(QCoreApplication::instance()); }

// The application the entries for a named one are called with; empty: the plain entries.
std::string appId() {
    UserState &u = userState();
    std::lock_guard lock(u.lock);
    return u.appId;
}

template <class R, class F> R guarded(const char *name, R onError, F &&f) {
    return platform::guardedCall(name, "Darivevode", onError, std::forward<F>(f));
}

} // namespace

bool LoadDarivevODEFrom(const std::string &file) {
    return guarded("LoadDarivevODE", false, [&] {
        Binding &b = binding();
        b.bound = false;
        {
            UserState &u = userState();
            std::lock_guard lock(u.lock);
            u.granted.reset();
            u.appId.clear();
        }
        b.clearEntries();
        if (!b.module.load(file)) {
            DLL_FileName.clear();
            return false;
        }
        const std::vector<std::string> missing = platform::bindAll(
            b.module, {
                          {"INITIALIZE", true, platform::slotOf(b.INITIALIZE)},
                          {"DEINITIALIZE", true, platform::slotOf(b.DEINITIALIZE)},
                          {"CHECKACTION", true, platform::slotOf(b.CHECKACTION)},
                          {"REGISTERACTION", true, platform::slotOf(b.REGISTERACTION)},
                          {"SETUP", true, platform::slotOf(b.SETUP)},
                          {"GETUSERNAME", true, platform::slotOf(b.GETUSERNAME)},
                          {"GETBASEUSERNAME", true, platform::slotOf(b.GETBASEUSERNAME)},
                          {"CHANGEUSER", true, platform::slotOf(b.CHANGEUSER)},
                          {"ISACTREGISTERED", true, platform::slotOf(b.ISACTREGISTERED)},
                          {"DEINITIALIZEOF", false, platform::slotOf(b.DEINITIALIZEOF)},
                          {"CHECKACTIONOF", false, platform::slotOf(b.CHECKACTIONOF)},
                          {"REGISTERACTIONOF", false, platform::slotOf(b.REGISTERACTIONOF)},
                          {"GETUSERNAMEOF", false, platform::slotOf(b.GETUSERNAMEOF)},
                          {"GETBASEUSERNAMEOF", false, platform::slotOf(b.GETBASEUSERNAMEOF)},
                          {"ISACTREGISTEREDOF", false, platform::slotOf(b.ISACTREGISTEREDOF)},
                      });
        if (!missing.empty()) {
            b.clearEntries();
            return false;
        }
        DLL_FileName = b.module.path().substr(0, 256);
        b.bound = true;
        return true;
    });
}

bool LoadDarivevODE() { return LoadDarivevODEFrom(platform::programFolder() + platform::platformFileName("Zuzudaz.dll")); }

bool DarivevODEBound() { return binding().bound; }

bool Sh_Initialize(TSh_Init *init) {
    return guarded("Sh_Initialize", false, [&] {
        Binding &b = binding();
        if (!b.bound || !init)
            return false;
        if (b.INITIALIZE(appWindow(), init) != 0)
            return false;
        UserState &u = userState();
        std::lock_guard lock(u.lock);
        u.granted = init->OkValue;
        u.appId = init->Appl_ID ? init->Appl_ID : "";
        return true;
    });
}

std::string Sh_GetUserName() {
    return guarded("Sh_GetUserName", std::string(), [&] {
        Binding &b = binding();
        if (!b.bound)
            return std::string();
        const std::string app = appId();
        const char *text = b.GETUSERNAMEOF && !app.empty() ? b.GETUSERNAMEOF(appWindow(), app.c_str())
                                                           : b.GETUSERNAME(appWindow());
        return text ? platform::fromCp1251(text) : std::string();
    });
}

std::string Sh_GetBaseUserName() {
    return guarded("Sh_GetBaseUserName", std::string(), [&] {
        Binding &b = binding();
        if (!b.bound)
            return std::string();
        const std::string app = appId();
        const char *text = b.GETBASEUSERNAMEOF && !app.empty() ? b.GETBASEUSERNAMEOF(appWindow(), app.c_str())
                                                               : b.GETBASEUSERNAME(appWindow());
        return text ? platform::fromCp1251(text) : std::string();
    });
}

std::string LocalUserName() {
    UserState &u = userState();
    std::lock_guard lock(u.lock);
    return u.localUserName;
}

bool Sh_CheckAction(const std::string &action, uint8_t askLogin, uint8_t interactive, std::string *userName) {
    return guarded("Sh_CheckAction", false, [&] {
        Binding &b = binding();
        if (!b.bound)
            return false;
        const std::string name = platform::toCp1251(action);
        const std::string app = appId();
        const int32_t answer = b.CHECKACTIONOF && !app.empty()
                                   ? b.CHECKACTIONOF(appWindow(), app.c_str(), name.c_str(), askLogin, interactive)
                                   : b.CHECKACTION(appWindow(), name.c_str(), askLogin, interactive);
        const std::string user = Sh_GetUserName();
        if (userName)
            *userName = user;
        UserState &u = userState();
        std::lock_guard lock(u.lock);
        u.localUserName = user;
        return u.granted.has_value() && answer == *u.granted;
    });
}

bool Sh_RegisterAction(const std::string &action, const std::string &description, uint32_t icon) {
    return guarded("Sh_RegisterAction", false, [&] {
        Binding &b = binding();
        if (!b.bound)
            return false;
        const std::string name = platform::toCp1251(action);
        const std::string text = platform::toCp1251(description);
        const int32_t picture = static_cast<int32_t>(icon);
        const std::string app = appId();
        return (b.REGISTERACTIONOF && !app.empty()
                    ? b.REGISTERACTIONOF(appWindow(), app.c_str(), name.c_str(), text.c_str(), picture)
                    : b.REGISTERACTION(appWindow(), name.c_str(), text.c_str(), picture)) == 0;
    });
}

bool Sh_IsActionRegistered(const std::string &action) {
    return guarded("Sh_IsActionRegistered", false, [&] {
        Binding &b = binding();
        if (!b.bound)
            return false;
        const std::string name = platform::toCp1251(action);
        const std::string app = appId();
        return (b.ISACTREGISTEREDOF && !app.empty() ? b.ISACTREGISTEREDOF(appWindow(), app.c_str(), name.c_str())
                                                    : b.ISACTREGISTERED(appWindow(), name.c_str())) != 0;
    });
}

void Sh_Setup() {
    guarded("Sh_Setup", 0, [&] {
        Binding &b = binding();
        if (b.bound)
            b.SETUP(appWindow());
        return 0;
    });
}

bool Sh_ChangeUser() {
    return guarded("Sh_ChangeUser", false, [&] {
        Binding &b = binding();
        return b.bound && b.CHANGEUSER(appWindow()) == 0;
    });
}

bool Sh_Deinitialize() {
    Binding &b = binding();
    std::string app;
    {
        UserState &u = userState();
        std::lock_guard lock(u.lock);
        u.granted.reset();
        app = std::move(u.appId);
        u.appId.clear();
    }
    return guarded("Sh_Deinitialize", false, [&] {
        if (!b.bound)
            return false;
        if (b.DEINITIALIZEOF) // nothing of another application's is ended
            return !app.empty() && b.DEINITIALIZEOF(appWindow(), app.c_str()) == 0;
        return b.DEINITIALIZE(appWindow()) == 0;
    });
}

bool FreeDarivevODE() {
    return guarded("FreeDarivevODE", false, [&] {
        Binding &b = binding();
        if (b.bound)
            Sh_Deinitialize();
        b.module.unload();
        b.bound = false;
        b.clearEntries();
        DLL_FileName.clear();
        return !b.module.isLoaded();
    });
}
