// Stand-in rights library of the viewer's tests. Grants RunApplication and EditMode unless
// JEVENTS_STUB_REFUSE names them (comma-separated); the user is JEVENTS_STUB_USER ("Оператор").
// A user change comes from a thread of the library: STUB_CHANGEUSER (tests in the process), or
// the file JEVENTS_STUB_USER_FILE, watched by a thread while the library is initialised.
#include "ZuzudazDll.h"

#include "Platform/Cp1251.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::mutex m;
bool initialised = false;
int32_t okValue = 0;
TCB_UserChange callback = nullptr;
std::string user; // windows-1251
std::thread watcher;
std::atomic<bool> stop{false};

std::string env(const char *name, const char *def = "") {
    const char *v = std::getenv(name);
    return v ? v : def;
}

bool refused(const std::string &action) {
    std::string list = "," + env("JEVENTS_STUB_REFUSE") + ",";
    return list.find("," + action + ",") != std::string::npos;
}

void announce(const std::string &utf8) {
    TCB_UserChange cb;
    std::string name = platform::toCp1251(utf8);
    {
        std::lock_guard lock(m);
        user = name;
        cb = callback;
    }
    if (cb)
        cb(name.c_str());
}

void watch(std::string file) {
    std::string last;
    while (!stop) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        std::string now = text.str();
        while (!now.empty() && (now.back() == '\n' || now.back() == '\r'))
            now.pop_back();
        if (!now.empty() && now != last) {
            last = now;
            announce(now);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
} // namespace

STUB_EXPORT int32_t INITIALIZE(intptr_t, TSh_Init *init) {
    if (!init)
        return -1;
    std::lock_guard lock(m);
    okValue = init->OkValue;
    callback = init->CB_UserChange;
    user = platform::toCp1251(env("JEVENTS_STUB_USER", "Оператор"));
    initialised = true;
    const std::string file = env("JEVENTS_STUB_USER_FILE");
    if (!file.empty() && !watcher.joinable()) {
        stop = false;
        watcher = std::thread(watch, file);
    }
    return 0;
}

STUB_EXPORT int32_t DEINITIALIZE(intptr_t) {
    {
        std::lock_guard lock(m);
        initialised = false;
        callback = nullptr;
    }
    stop = true;
    if (watcher.joinable())
        watcher.join();
    return 0;
}

STUB_EXPORT int32_t CHECKACTION(intptr_t, const char *name, uint8_t, uint8_t) {
    std::lock_guard lock(m);
    if (!initialised || !name)
        return -1;
    const std::string action = name;
    if ((action == "RunApplication" || action == "EditMode") && !refused(action))
        return okValue;
    return -1;
}

STUB_EXPORT const char *GETUSERNAME(intptr_t) {
    static thread_local std::string copy;
    std::lock_guard lock(m);
    copy = user;
    return copy.c_str();
}
STUB_EXPORT const char *GETBASEUSERNAME(intptr_t w) {
    return GETUSERNAME(w);
}
STUB_EXPORT const char *GETUSERPASSWORD(intptr_t) {
    return "";
}
STUB_EXPORT int32_t SETUP(intptr_t) {
    return 0;
}
STUB_EXPORT int32_t DROPUSER(intptr_t) {
    return 0;
}
STUB_EXPORT int32_t REGISTERACTION(intptr_t, const char *, const char *, int32_t) {
    return -2;
}
STUB_EXPORT int32_t DELETEACTION(intptr_t, const char *) {
    return -1;
}
STUB_EXPORT int32_t ISACTREGISTERED(intptr_t, const char *name) {
    return name && (std::string(name) == "RunApplication" || std::string(name) == "EditMode") ? 1 : 0;
}

// Tests: a user change announced from a thread of the library (joined before the return).
STUB_EXPORT void STUB_CHANGEUSER(const char *utf8) {
    std::thread t(announce, std::string(utf8 ? utf8 : ""));
    t.join();
}
