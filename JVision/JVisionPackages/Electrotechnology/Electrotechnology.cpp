// The package's exports: the registration of its classes and the end of a project's use.
#include "EtMain.h"

JVISION_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        return et::RegisterAllMnemoClasses(registerProc, host);
    } catch (...) {
        return false;
    }
}

JVISION_EXPORT void DEINITMOBPL() {
    try {
        et::DeinitPackage();
    } catch (...) {
    }
}
