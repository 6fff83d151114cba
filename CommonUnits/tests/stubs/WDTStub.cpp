// Stand-in watchdog library: records its calls, answers success.
#include "StubCommon.h"

namespace {
const unsigned char kConfig[] = {0x01, 0xAB, 0x00, 0x7F};
}

// Logs just the part of the path after the last '/', so the line does not depend on the directory:
// /tmp/a/x.ini is logged as x.ini. A path without a slash is logged as empty, because strrchr
// finds nothing.
STUB_EXPORT int32_t INITIALIZE(const char *path, const char *config, uint8_t flag) {
    char line[1024];
    const char *slash = std::strrchr(path ? path : "", '/');
    std::snprintf(line, sizeof(line), "INITIALIZE %s|%s|%d", slash ? slash + 1 : "", config ? config : "(null)",
                  int(flag));
    stubLog(line);
    return stubInitResult();
}
STUB_EXPORT int32_t DEINITIALIZE() {
    stubLog("DEINITIALIZE");
    return 0;
}
STUB_EXPORT int32_t SETUP() {
    stubLog("SETUP");
    return 0;
}
// Hands out a pointer to the static array, so the caller must not free it; both out pointers must
// be valid.
STUB_EXPORT int32_t GETCONFIG(const void **data, int32_t *size) {
    stubLog("GETCONFIG");
    *data = kConfig;
    *size = sizeof(kConfig);
    return 1;
}
STUB_EXPORT int32_t START() {
    stubLog("START");
    return 1;
}
#ifndef STUB_OMIT_STOP
STUB_EXPORT int32_t STOP() {
    stubLog("STOP");
    return 1;
}
#endif
STUB_EXPORT int32_t SETTIMEOUT(int32_t seconds) {
    char line[64];
    std::snprintf(line, sizeof(line), "SETTIMEOUT %d", int(seconds));
    stubLog(line);
    return 1;
}
#ifndef STUB_OMIT_GETSTATUS
STUB_EXPORT int32_t GETSTATUS(void *status) {
    stubLog("GETSTATUS");
    // A null status is accepted and still answers 1.
    if (status)
        std::memset(status, 0x5A, 4);
    return 1;
}
#endif
