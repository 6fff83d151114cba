// The package's exports: the registration of its classes with the host, and the end of its use at
// project close.
#include "SwitchToolsRegisterAllClasses.h"

JVISION_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        return RegisterAllHxStandardClasses(registerProc, host);
    } catch (...) {
        return false;
    }
}

JVISION_EXPORT void DEINITMOBPL() {
    try {
        ReleaseSwitchToolsHost();
    } catch (...) {
    }
}
