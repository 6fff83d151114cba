#pragma once
// Binding of the remote-control client library AcqSrvCtl.
#include <cstdint>
#include <string>

#include "ModuleShell.h"

// Called by the library when a connection closes.
typedef void (*TSDDrcDisconnectCallback)();

class TSDDrc : public TModuleShell {
  public:
    // Entry points whose arguments the control library defines with its protocol.
    typedef void (*TGenericProc)();

    TSDDrc();
    ~TSDDrc() override = default;

    int32_t (*CONNECT)(intptr_t window, const char *host, TSDDrcDisconnectCallback onDisconnect) = nullptr;
    int32_t (*DISCONNECT)(intptr_t window) = nullptr;
    int32_t (*REGUSER)(intptr_t window, const char *user, const char *passwordForm, const char *password) = nullptr;
    int32_t (*RESTART)(intptr_t window, const char *projectFile) = nullptr;
    TGenericProc GETLASTERROR = nullptr;
    TGenericProc ISCONNECTED = nullptr;
    TGenericProc GETSTATUS = nullptr;
    TGenericProc UNREGUSER = nullptr;
    TGenericProc ACTIVATE = nullptr;
    TGenericProc RESETPASSPS = nullptr;
    TGenericProc RESCAN = nullptr;
    TGenericProc GETMODULESTREE = nullptr;
    TGenericProc ACTIVATEMODULE = nullptr;
    TGenericProc RESUMEMODULE = nullptr;
    TGenericProc GETCONTROL = nullptr;
    TGenericProc GETLOG = nullptr;
    TGenericProc STOP = nullptr; // optional

  protected:
    bool BindFunctions() override;
};
