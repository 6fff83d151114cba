// The package's export: the registration of the Modus viewer object.
#include "HxModusUnit.h"

JVISION_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        return hxmodus::RegisterHxModusClass(registerProc, host);
    } catch (...) {
        return false;
    }
}
