// The package's exports: the registration of the Visio viewer object, and INITMOBPL (nothing to
// bring up).
#include "HxVisioUnit.h"

JVISION_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        return hxvisio::RegisterHxVisioClass(registerProc, host);
    } catch (...) {
        return false;
    }
}

JVISION_EXPORT void INITMOBPL() {}
