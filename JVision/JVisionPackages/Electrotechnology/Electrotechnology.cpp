// The package's exports: the registration of its classes and the end of a project's use.
#include "Electrotechnology.h"
#include "EtMain.h"
#include "TUValsForm.h"

// Each export stops exceptions at the library's edge; a registration that throws counts as failed.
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

// After -1 the caller must not use the records pointer.
JVISION_EXPORT int32_t CREATETU(unsigned long parentWindow, int32_t decimals, const char *tuText, TTUValueRec **records) {
    try {
        return et::CreateTU(parentWindow, decimals, tuText, records);
    } catch (...) {
        return -1;
    }
}

// An exception also ends as 0, so the result carries no failure code.
JVISION_EXPORT int32_t UPDATETU(uint64_t fileTime) {
    try {
        return et::UpdateTU(fileTime);
    } catch (...) {
        return 0;
    }
}

JVISION_EXPORT int32_t FREETU() {
    try {
        return et::FreeTU();
    } catch (...) {
        return 0;
    }
}
