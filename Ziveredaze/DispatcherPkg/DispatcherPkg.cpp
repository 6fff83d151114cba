// The package's exports of the object-package contract and the start of its record access.
#include "PkgState.h"

// Catches everything thrown below it, because an exception must not cross the exported boundary
// into the host; a failed registration is reported as false.
JVISION_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        return dsppkg::registerAllClasses(registerProc, host);
    } catch (...) {
        return false;
    }
}

// Has no result to return, so an exception thrown during start-up is dropped here.
JVISION_EXPORT void INITMOBPL() {
    try {
        dsppkg::initPackage();
    } catch (...) {
    }
}

JVISION_EXPORT void DEINITMOBPL() {
    try {
        dsppkg::deinitPackage();
    } catch (...) {
    }
}

// An exception becomes -1; otherwise the code from dsppkg::initialize is passed on unchanged.
JVISION_EXPORT int32_t INITIALIZE(const char *projectFile, std::recursive_mutex *lock) {
    try {
        return dsppkg::initialize(projectFile, lock);
    } catch (...) {
        return -1;
    }
}

JVISION_EXPORT void DEINITIALIZE() {
    try {
        dsppkg::deinitialize();
    } catch (...) {
    }
}
