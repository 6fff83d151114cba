#pragma once
// Binding of the remote-control client library AcqSrvCtl.
#include <cstdint>
#include <string>

#include "ModuleShell.h"

// Called by the library at DISCONNECT.
typedef void (*TSDDrcDisconnectCallback)();

#pragma pack(push, 1)
// What GETSTATUS fills.
struct TAcqSrvCtlStatus {
    int32_t Running;       // 1: the modules are loaded and started
    int32_t Station;       // the server's station number
    int32_t Modules;       // modules loaded
    int32_t Reserving;     // 0 no reserving, 1 master, 2 reserve
    int32_t Active;        // 1: the server serves its own passports; 0: it reads through its master
    int32_t Users;         // control connections with a registered user
    int64_t StartedUtc;    // seconds since 1970-01-01 UTC of the last start, 0 before the first
    char ProjectFile[520]; // the server's project file, NUL-terminated (cut when longer)
};
#pragma pack(pop)

// Texts are windows-1251 (paths the file system's bytes); returned texts stay valid until the
// calling thread's next call into the library.
class TSDDrc : public TModuleShell {
  public:
    TSDDrc();
    ~TSDDrc() override = default;

    const char *(*GETLASTERROR)(intptr_t window) = nullptr;
    int32_t (*ISCONNECTED)(intptr_t window) = nullptr;
    int32_t (*CONNECT)(intptr_t window, const char *host, TSDDrcDisconnectCallback onDisconnect) = nullptr;
    int32_t (*DISCONNECT)(intptr_t window) = nullptr;
    int32_t (*GETSTATUS)(intptr_t window, TAcqSrvCtlStatus *status) = nullptr;
    int32_t (*REGUSER)(intptr_t window, const char *user, const char *passwordForm, const char *password) = nullptr;
    int32_t (*UNREGUSER)(intptr_t window) = nullptr;
    int32_t (*RESTART)(intptr_t window, const char *projectFile) = nullptr;
    int32_t (*ACTIVATE)(intptr_t window, int32_t active) = nullptr;
    int32_t (*RESETPASSPS)(intptr_t window) = nullptr;
    int32_t (*RESCAN)(intptr_t window) = nullptr;
    const char *(*GETMODULESTREE)(intptr_t window) = nullptr;
    int32_t (*ACTIVATEMODULE)(intptr_t window, int32_t slot, int32_t active) = nullptr;
    int32_t (*RESUMEMODULE)(intptr_t window, int32_t slot) = nullptr;
    int32_t (*GETCONTROL)(intptr_t window) = nullptr;
    const char *(*GETLOG)(intptr_t window, int32_t lines) = nullptr;
    int32_t (*STOP)(intptr_t window) = nullptr;                                // optional
    int32_t (*SETPROJECT)(intptr_t window, const char *projectFile) = nullptr; // optional

  protected:
    bool BindFunctions() override;
};
