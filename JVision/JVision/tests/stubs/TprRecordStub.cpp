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

// Every other export as the plain stand-in has it.
#define STUB_OMIT_GETDBPARAMBYPASSPEX
#define STUB_OMIT_ADDSAMPLEUTC
#include "TprStub.cpp"
