// The package's exports: the registration of the report button and the end of its use.
#include "RpsButton.h"

#include "Platform/Log.h"

JVISION_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        return reports::RegisterAllReportsClasses(registerProc, host);
    } catch (const std::exception &e) {
        platform::log::error(std::string("Reports: REGISTERALLMNEMOCLASSES failed: ") + e.what());
    } catch (...) {
        platform::log::error("Reports: REGISTERALLMNEMOCLASSES failed");
    }
    return false;
}

JVISION_EXPORT void DEINITMOBPL() {
    try {
        reports::ReleasePackage();
    } catch (...) {
        platform::log::error("Reports: DEINITMOBPL failed");
    }
}
