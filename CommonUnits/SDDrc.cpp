#include "SDDrc.h"

TSDDrc::TSDDrc() : TModuleShell("AcqSrvCtl.dll", std::string()) {}

bool TSDDrc::BindFunctions() {
    return BindTable({
        Export("GETLASTERROR", true, GETLASTERROR),
        Export("ISCONNECTED", true, ISCONNECTED),
        Export("CONNECT", true, CONNECT),
        Export("DISCONNECT", true, DISCONNECT),
        Export("GETSTATUS", true, GETSTATUS),
        Export("REGUSER", true, REGUSER),
        Export("UNREGUSER", true, UNREGUSER),
        Export("RESTART", true, RESTART),
        Export("ACTIVATE", true, ACTIVATE),
        Export("RESETPASSPS", true, RESETPASSPS),
        Export("RESCAN", true, RESCAN),
        Export("GETMODULESTREE", true, GETMODULESTREE),
        Export("ACTIVATEMODULE", true, ACTIVATEMODULE),
        Export("RESUMEMODULE", true, RESUMEMODULE),
        Export("GETCONTROL", true, GETCONTROL),
        Export("GETLOG", true, GETLOG),
        Export("STOP", false, STOP),
        Export("SETPROJECT", false, SETPROJECT),
    });
}
