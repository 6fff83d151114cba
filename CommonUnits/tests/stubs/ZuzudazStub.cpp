// Stand-in rights library: grants the registered actions, refuses the rest. Built with
// STUB_USER_PER_THREAD the acting user is "Оператор" on the thread that initialised it and
// "Наладчик" on any other (two users checking at once).
#include "StubCommon.h"

#include <set>
#include <string>
#include <thread>

#include "ZuzudazDll.h"

namespace {
bool initialised = false;
// What CHECKACTION returns for a granted action. The host chooses it in TSh_Init, so it has no
// useful value before INITIALIZE.
int32_t okValue = 0;
// Registered names, without duplicates. INITIALIZE resets the set to EditMode alone; DEINITIALIZE
// leaves it as it is.
std::set<std::string> actions;
std::thread::id initialisingThread;
} // namespace

STUB_EXPORT int32_t INITIALIZE(intptr_t, TSh_Init *init) {
    // A non-zero stub result is returned ahead of the -1 for a null init, and neither failure
    // changes the state.
    int32_t r = stubInitResult();
    if (r != 0 || !init)
        return r ? r : -1;
    okValue = init->OkValue;
    initialisingThread = std::this_thread::get_id();
    stubLog("INITIALIZE");
    initialised = true;
    actions = {"EditMode"};
    return 0;
}
STUB_EXPORT int32_t DEINITIALIZE(intptr_t) {
    stubLog("DEINITIALIZE");
    initialised = false;
    return 0;
}
#ifndef STUB_OMIT_CHECKACTION
STUB_EXPORT int32_t CHECKACTION(intptr_t, const char *name, uint8_t, uint8_t) {
    // Read from the environment on each call, so a test can force an answer even before
    // INITIALIZE; text without a leading number gives 0.
    if (const char *answer = std::getenv("STUB_CHECK_ANSWER"))
        return std::atoi(answer);
    if (!initialised)
        return -1;
#ifdef STUB_GRANT_ALL
    (void)name;
    return okValue;
#else
    return name && actions.count(name) ? okValue : -1;
#endif
}
#endif
STUB_EXPORT int32_t SETUP(intptr_t) {
    return 0;
}
STUB_EXPORT const char *GETUSERNAME(intptr_t) {
    if (!initialised)
        return nullptr;
#ifdef STUB_USER_PER_THREAD
    if (std::this_thread::get_id() != initialisingThread)
        return "\xcd\xe0\xeb\xe0\xe4\xf7\xe8\xea"; // "Наладчик"
#endif
    return "\xce\xef\xe5\xf0\xe0\xf2\xee\xf0"; // "Оператор"
}
STUB_EXPORT const char *GETBASEUSERNAME(intptr_t) {
    return initialised ? "ADMIN" : nullptr;
}
STUB_EXPORT const char *GETUSERPASSWORD(intptr_t) {
    return "";
}
STUB_EXPORT int32_t DROPUSER(intptr_t) {
    return 0;
}
STUB_EXPORT int32_t REGISTERACTION(intptr_t, const char *name, const char *, int32_t) {
    if (!initialised || !name || !*name)
        return -1;
    // insert() reports false for a name already present: registering EditMode right after
    // INITIALIZE gives -2.
    return actions.insert(name).second ? 0 : -2;
}
STUB_EXPORT int32_t DELETEACTION(intptr_t, const char *name) {
    // erase() returns the number of names removed, 1 or 0, so an unknown name gives -1.
    return actions.erase(name ? name : "") ? 0 : -1;
}
STUB_EXPORT int32_t ISACTREGISTERED(intptr_t, const char *name) {
    if (!initialised)
        return -1;
    return name && actions.count(name) ? 1 : 0;
}
STUB_EXPORT int32_t LOGIN(intptr_t) {
    return 0;
}
#ifndef STUB_OMIT_CHANGEUSER
STUB_EXPORT int32_t CHANGEUSER(intptr_t) {
    return -1;
}
#endif
STUB_EXPORT int32_t PERMISSIONS_SETUP(intptr_t) {
    return 0;
}
STUB_EXPORT int32_t GETGROUPLIST(char ***list) {
    // There is never a list to return: the pointer is cleared and the result is 0, leaving the
    // caller nothing to free.
    if (list)
        *list = nullptr;
    return 0;
}
STUB_EXPORT int32_t GETUSERLIST(const char *, char ***list) {
    if (list)
        *list = nullptr;
    return 0;
}
#ifndef STUB_OMIT_FREEMEM
STUB_EXPORT int32_t FREEMEM(char ***list, int32_t) {
    // Frees nothing, as the list functions above allocate nothing; a null argument is told apart
    // by -7.
    return list ? 0 : -7;
}
#endif
