#pragma once
// Exports of the remote-control client library AcqSrvCtl.so. Each calling thread has its own
// connection to a server's control port. Every export takes the caller's window handle first:
// when it is not 0, a failure also shows "Ошибка при вызове функции '<NAME>':\n" and the error
// text. Texts are windows-1251; paths are the file system's bytes. Returned texts belong to the
// library and stay valid until the calling thread's next call.
#include <cstdint>

#include "CommonUnits/SDDrc.h" // TAcqSrvCtlStatus, the record of GETSTATUS

extern "C" {

typedef TSDDrcDisconnectCallback TAcqSrvCtlDisconnect;

const char *GETLASTERROR(intptr_t window);
int32_t ISCONNECTED(intptr_t window);
int32_t CONNECT(intptr_t window, const char *host, TAcqSrvCtlDisconnect onDisconnect);
int32_t DISCONNECT(intptr_t window);
int32_t GETSTATUS(intptr_t window, TAcqSrvCtlStatus *status);
int32_t REGUSER(intptr_t window, const char *user, const char *passwordForm, const char *password);
int32_t UNREGUSER(intptr_t window);
int32_t RESTART(intptr_t window, const char *projectFile);
int32_t ACTIVATE(intptr_t window, int32_t active);
int32_t RESETPASSPS(intptr_t window);
int32_t RESCAN(intptr_t window);
const char *GETMODULESTREE(intptr_t window);
int32_t ACTIVATEMODULE(intptr_t window, int32_t slot, int32_t active);
int32_t RESUMEMODULE(intptr_t window, int32_t slot);
int32_t GETCONTROL(intptr_t window);
const char *GETLOG(intptr_t window, int32_t lines);
int32_t STOP(intptr_t window);
// The project whose certificate the library trusts besides the process's own projects.
int32_t SETPROJECT(intptr_t window, const char *projectFile);
}
