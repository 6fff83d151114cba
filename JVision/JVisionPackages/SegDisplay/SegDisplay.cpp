// The package's export: the registration of the seven-segment indicator with the host.
#include "Segd_TSegDisplay.h"

JVISION_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        return segd::RegisterAllClasses(registerProc, host);
    } catch (...) {
        return false;
    }
}
