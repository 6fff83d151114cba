// The package's export: the registration of the gate valve with the host.
#include "ShutterUnit.h"

JVISION_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        return shutter::RegisterAllClasses(registerProc, host);
    } catch (...) {
        return false;
    }
}
