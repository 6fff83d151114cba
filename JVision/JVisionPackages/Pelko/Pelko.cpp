// The package's exports: the registration of its classes, under both of its names.
#include "Pelko_main.h"

JVISION_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        return PelkoRegisterAllClasses(registerProc, host);
    } catch (...) {
        return false;
    }
}

JVISION_EXPORT bool RegisterAllClasses(TRegisterMOClassProc registerProc, TJVControl *host)
    __attribute__((alias("REGISTERALLMNEMOCLASSES")));
