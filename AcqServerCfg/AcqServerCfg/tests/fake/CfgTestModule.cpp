// A processing module for the configurator's tests: CONFIGMOD (absent with CFG_NO_CONFIGMOD)
// appends what it was handed to the file named by CFG_TEST_MODULE_RECORD and logs one line.
#include "CommonUnits/ProcessingModule.h"

#include <cstdlib>
#include <fstream>
#include <string>

extern "C" {

__attribute__((visibility("default"))) int32_t INITIALIZE(void *, TInitRecord *) {
    return 0;
}
__attribute__((visibility("default"))) int32_t DEINITIALIZE(void *) {
    return 0;
}
__attribute__((visibility("default"))) int32_t STARTPROCESS(void *) {
    return 0;
}
__attribute__((visibility("default"))) int32_t STOPPROCESS(void *) {
    return 0;
}
__attribute__((visibility("default"))) int32_t WINDOWINFOPROCESS(void *) {
    return 0;
}

#ifndef CFG_NO_CONFIGMOD
__attribute__((visibility("default"))) int32_t CONFIGMOD(void *window, TConfigModRecord *r) {
    if (const char *path = std::getenv("CFG_TEST_MODULE_RECORD")) {
        std::ofstream out(path, std::ios::app);
        out << "CONFIGMOD size=" << r->Size << " window=" << (window ? 1 : 0) << " app=" << (r->AppWindow ? 1 : 0)
            << " module=" << (r->ModuleFile ? r->ModuleFile : "") << " project=" << (r->ProjectFile ? r->ProjectFile : "")
            << " events=" << (r->Events ? 1 : 0) << " lock=" << (r->DBLock ? 1 : 0) << "\n";
    }
    if (r->Log)
        r->Log("module set-up done");
    return 0;
}
#endif
}
