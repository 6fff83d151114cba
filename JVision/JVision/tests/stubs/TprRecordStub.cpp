// Stand-in archive reader that keeps what the host handed to two of its exports: the group of
// GETDBPARAMBYPASSPEX and the 16 sample bytes of ADDSAMPLEUTC (read back through STUBLASTCALL).
#include "StubCommon.h"

#include <cstring>
#include <string>

namespace {
int lastGroup = -1;
unsigned char lastSample[16];
}

STUB_EXPORT int32_t GETDBPARAMBYPASSPEX(uint8_t, uint8_t, uint8_t group, uint16_t, void *) {
    lastGroup = group;
    return -1;
}
struct Sample16 {
    unsigned char b[16];
};
STUB_EXPORT int32_t ADDSAMPLEUTC(const char *, int32_t, double, Sample16 s) {
    std::memcpy(lastSample, s.b, 16);
    return 0;
}
// The last group, and the byte at index of the last sample.
STUB_EXPORT int32_t STUBLASTCALL(int32_t what) { return what < 0 ? lastGroup : lastSample[what & 15]; }

#include <string>

STUB_EXPORT int32_t INITIALIZE(const char *project, void *cs) {
    stubLog((std::string("INITIALIZE ") + (project ? project : "") + (cs ? " cs" : " none")).c_str());
    return stubInitResult();
}
STUB_EXPORT int32_t DEINITIALIZE() {
    stubLog("DEINITIALIZE");
    return 0;
}
STUB_EXPORT double LOCALTIMETOUTC(double t) {
    return t - 1.0 / 24;
}
STUB_EXPORT double UTCTOLOCALTIME(double t) {
    return t + 1.0 / 24;
}
STUB_PRESENT(SELECTDB)
STUB_PRESENT(GETDBINFO)
STUB_PRESENT(SELECTDBPARAMS)
STUB_PRESENT(SELECTDBPARAMSEX)
STUB_PRESENT(GETDBPARAMINFO)
STUB_PRESENT(GETDBPARAMSDATA)
STUB_PRESENT(GETDBPARAMSDATAUTC)
STUB_PRESENT(GETDBPARAMSLIMITEDDATA)
STUB_PRESENT(GETDBPARAMSLIMITEDDATAUTC)
#ifndef STUB_OMIT_GETDBPARAMSINTEGRAL
STUB_PRESENT(GETDBPARAMSINTEGRAL)
#endif
STUB_PRESENT(GETDBPARAMSINTEGRALUTC)
STUB_PRESENT(GETDBPARAMTIMESTAT)
STUB_PRESENT(GETDBPARAMTIMESTATUTC)
STUB_PRESENT(GETDBPARAMDERANGESTAT)
STUB_PRESENT(GETDBPARAMDERANGESTATUTC)
STUB_PRESENT(GETDBPARAMBYPASSP)
STUB_PRESENT(GETDBPARAMSONESAMPLE)
STUB_PRESENT(GETDBPARAMSONESAMPLEUTC)
STUB_PRESENT(GETDBPARAMSONESAMPLEEXUTC)
STUB_PRESENT(GETDBPARAMSLASTSAMPLEUTC)
STUB_PRESENT(DELETESAMPLEUTC)
#ifndef STUB_OMIT_GETDBDAYSSTAT
STUB_PRESENT(GETDBDAYSSTAT)
#endif
STUB_PRESENT(R_GETPARAMID)
STUB_PRESENT(R_ADDPARAM)
STUB_PRESENT(R_CREATEGROUP)
STUB_PRESENT(R_SETPARAMINFO)
#ifndef STUB_OMIT_R_ADDSAMPLESUTC
STUB_PRESENT(R_ADDSAMPLESUTC)
#endif
