// The package's exports: the registration of the parameter table with the host.
#include "GridMain.h"

JVISION_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        return hxgrid::RegisterHxGridClass(registerProc, host);
    } catch (...) {
        return false;
    }
}
