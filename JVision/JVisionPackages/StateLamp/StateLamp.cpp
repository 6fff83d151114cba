// The package's export: the registration of the pointer indicator with the host.
#include "StateLampRegisterAllClasses.h"

JVISION_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        return statelamp::RegisterAllIndicClasses(registerProc, host);
    } catch (...) {
        return false;
    }
}
