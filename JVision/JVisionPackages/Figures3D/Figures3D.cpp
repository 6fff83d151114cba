// The package's exports: the registration of its classes with the host, and the end of its use.
#include "MainFigures3D.h"

JVISION_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        return figures3d::RegisterAllFigures3DClasses(registerProc, host);
    } catch (...) {
        return false;
    }
}

JVISION_EXPORT void DEINITMOBPL() {
    try {
        figures3d::ReleaseFigures3DHost();
    } catch (...) {
    }
}
