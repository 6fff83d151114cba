// The package's exports: the registration of its classes and the start of its use.
#include "Emo_main.h"

JVISION_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        return emo::RegisterAllMnemoClasses(registerProc, host);
    } catch (...) {
        return false;
    }
}

JVISION_EXPORT void INITMOBPL() {
    try {
        emo::InitDemoRandom();
    } catch (...) {
    }
}
