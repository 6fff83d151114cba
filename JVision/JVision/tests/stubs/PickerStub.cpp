// A stand-in parameter picker for the host's picker services: it "chooses" two passports without
// a window, and like the real library it keeps its results in one array that its next call
// overwrites. Passport number 1 is analog, 2 discrete; other numbers are unknown to it.
#include "CommonUnits/DA_Types.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#define PICKER_STUB extern "C" __attribute__((visibility("default")))

namespace {
TPasspState results[2];
TPasspState *resultPointers[2] = {&results[0], &results[1]};
uint8_t lastAlpha = 0;
char text[256];
} // namespace

#ifdef STUB_INIT_FALSE
PICKER_STUB uint8_t SPINITIALIZE(intptr_t, intptr_t, const char *) { return 0; }
#else
PICKER_STUB uint8_t SPINITIALIZE(intptr_t, intptr_t, const char *) { return 1; }
#endif
PICKER_STUB void SPDEINITIALIZE(intptr_t) {}
PICKER_STUB uint8_t SPSELECTPASSPORTBLEND(uint8_t several, uint8_t, uint8_t kind, int32_t *count,
                                          TPasspState ***chosen, const TPasspHead *initial, uint8_t alpha, uint8_t) {
    lastAlpha = alpha;
    std::memset(results, 0, sizeof results);
    results[0].Head = TPasspHead{1, kind, 2, 1};
    results[1].Head = TPasspHead{1, kind, 2, initial ? initial->PasspID : uint16_t(2)};
    *count = several ? 2 : 1;
    *chosen = resultPointers;
    return 1;
}
PICKER_STUB void SPSHOWPASSPORTINFOBLEND(const TPasspHead *, int32_t, int32_t, uint8_t) {}
// The same array the selection handed out: a caller that kept its pointers reads this answer.
PICKER_STUB int32_t SPGETPASSPORTINFORMATION(TPasspState *state, TPassportInfo *info) {
    std::memset(results, 0xEE, sizeof results);
    if (!state || (state->Head.PasspID != 1 && state->Head.PasspID != 2))
        return 0;
    state->ValueType = state->Head.PasspID == 2 ? 2 : 1;
    static const char station[] = "\xD1\xF2\xE0\xED\xF6\xE8\xFF 1"; // "Станция 1"
    info->StationName = station;
    info->StationOSName = "HOST1";
    info->PasspTypeName = "TYPE";
    info->Cipher = "P-001";
    info->GroupName = "G";
    info->ParamName = "\xC4\xE0\xE2\xEB\xE5\xED\xE8\xE5"; // "Давление"
    info->Units = "kPa";
    info->UpMeasuringBorder = 10;
    info->DownMeasuringBorder = -10;
    info->UpPreAlarm = 8;
    info->DownPreAlarm = -8;
    info->UpAlarm = 9;
    info->DownAlarm = -9;
    return 1;
}
PICKER_STUB void SPCLOSEINFORMATIONWINDOW() {}
PICKER_STUB int32_t CHANGEBROWSEPOSITION(int32_t, const char *) { return 0; }
PICKER_STUB int32_t ENUMGROUPS(int32_t *count, const char ***) {
    *count = 0;
    return 0;
}
PICKER_STUB int32_t ENUMGROUPS2(int32_t *count, void **) {
    *count = 0;
    return 0;
}
PICKER_STUB int32_t ENUMPASSPORTS(int32_t *count, TPasspState ***states, int32_t **) {
    std::memset(results, 0, sizeof results);
    results[0].Head = TPasspHead{3, 1, 0, 30};
    results[1].Head = TPasspHead{3, 1, 0, 31};
    *count = 2;
    *states = resultPointers;
    return 0;
}
PICKER_STUB const char *GETCURRENTPOINT() { return "\\"; }
PICKER_STUB uint8_t SPINITIALIZEJL(intptr_t, intptr_t, const char *) { return 1; }
PICKER_STUB uint8_t SPINITIALIZEJL2(intptr_t, intptr_t, const char *) { return 1; }
PICKER_STUB uint8_t SPGETJLOGICADDRLIST(uint8_t, uint8_t, void *) { return 0; }
PICKER_STUB uint8_t SETBROWSEPOSITION(const char *path) { return path && std::strcmp(path, "none") != 0; }
PICKER_STUB const char *SELECTGROUP(const char *, uint8_t alpha) {
    std::snprintf(text, sizeof text, "group alpha %u", alpha);
    return text;
}
PICKER_STUB uint8_t SELECTJLOGIC(uint8_t *, uint8_t *, uint8_t) { return 0; }
PICKER_STUB const char *GETJLOGICNAME(uint8_t, uint8_t) { return "JL"; }
PICKER_STUB uint8_t SELECTJLOGICTU(uint8_t, uint8_t, uint16_t *, uint8_t) { return 0; }
PICKER_STUB const char *GETJLOGICTUNAME(uint8_t, uint8_t, uint16_t, int32_t) { return "TU"; }
PICKER_STUB uint8_t GETPASSPORTBYFULLPATH(const char *, TPasspHead *) { return 0; }
PICKER_STUB const char *GETSTRINGIDBYFULLPATH(const char *) { return "ID"; }
PICKER_STUB const char *GETFULLPATHBYSTRINGID(const char *) { return "PATH"; }
PICKER_STUB uint8_t SELECTJLOGICTU1(uint8_t *, uint8_t *, uint16_t *, uint8_t) { return 0; }
PICKER_STUB void *GETIMAGELIST() { return nullptr; }
PICKER_STUB uint8_t GETTUKT(uint8_t, uint8_t, uint16_t, uint16_t *, uint16_t *) { return 0; }
PICKER_STUB const char *GETGROUPNAME(int32_t, int32_t, int32_t) { return "GROUP"; }
PICKER_STUB const char *GETSTATIONNAME(int32_t) { return "STATION"; }
PICKER_STUB uint8_t ISJLOGICREFERENCEONSTATION(int32_t) { return 0; }
PICKER_STUB uint8_t ISSTRINGPASSPORT(const TPasspState *) { return 0; }
PICKER_STUB uint8_t GETTULIST(uint8_t, uint8_t, int32_t *count, uint16_t **) {
    *count = 0;
    return 0;
}
PICKER_STUB uint8_t PICKERSTUB_LASTALPHA() { return lastAlpha; }
