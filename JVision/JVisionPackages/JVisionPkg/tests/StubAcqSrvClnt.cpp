// Stand-in of the acquisition client library for the binding's tests: every export answers a
// recognisable value. Variants leave one export out.
#include "CommonUnits/DA_Types.h"

#include <cstdint>
#include <cstring>

namespace {
int32_t lastPeriod = -1;
}

extern "C" {

int32_t INITIALIZE(intptr_t, const void *) {
    return 0;
}
int32_t DEINITIALIZE(intptr_t) {
    return 0;
}
int32_t CREATEGROUP(intptr_t, int32_t) {
    return -1;
}
int32_t CREATEGROUP2(intptr_t, int32_t period, void *, void (*)(void *), void (*)(void *)) {
    lastPeriod = period;
    return 7;
}
int32_t DELETEGROUP(intptr_t, int32_t group) {
    return group == 7 ? 0 : -1;
}
int32_t CLEARGROUP(intptr_t, int32_t group) {
    return group == 7 ? 0 : -1;
}
int32_t RESUMEGROUP(intptr_t, int32_t group) {
    return group == 7 ? 0 : -1;
}
int32_t SUSPENDGROUP(intptr_t, int32_t group) {
    return group == 7 ? 0 : -1;
}
int32_t NEEDSTART(intptr_t, int32_t group) {
    return group == 7 ? 0 : -1;
}
int32_t ADDPASSPORT(intptr_t, int32_t group, TPasspState *record) {
    return group == 7 && record ? 0 : -1;
}
int32_t DELETEPASSPORT(intptr_t, int32_t, TPasspState *) {
    return -1;
}
int32_t SETPERIODOPROS(intptr_t, int32_t, int32_t period) {
    return period < 0 ? -1 : 0;
}
int32_t GETINFOOPROS(intptr_t, int32_t, int32_t *cycle, int32_t *count, int32_t *errors) {
    *cycle = lastPeriod;
    *count = 1;
    *errors = 0;
    return 0;
}
int32_t WRITEPASSPORT(intptr_t, TPasspState *record) {
    return record ? 0 : 2;
}
// The write with its answer text: none for state 0, "ОК" (windows-1251) for 1, a failure else.
const char *WRITEPASSPORT2(intptr_t, TPasspState *record, int32_t, void (*)()) {
    if (!record)
        return "\xCF\xE5\xF0\xE5\xE4\xE0\xED\xED\xFB\xE9 \xF3\xEA\xE0\xE7\xE0\xF2\xE5\xEB\xFC";
    if (record->State == 0)
        return nullptr;
    if (record->State == 1)
        return "\xCE\xCA";
    return "\xCD\xE5\xF2 \xEE\xF2\xE2\xE5\xF2\xE0 \xEE\xF2 \xD1\xC4\xC4"; // "Нет ответа от СДД"
}
#ifndef STUB_WITHOUT_READHISTORYPASSPORT
int32_t READHISTORYPASSPORT(intptr_t, TPasspState *) {
    return -1;
}
#endif
// "AcqSrvClnt: Состояние параметра в норме" in windows-1251.
const char *GETPASSPORTERROR(intptr_t, const TPasspState *) {
    return "AcqSrvClnt: \xD1\xEE\xF1\xF2\xEE\xFF\xED\xE8\xE5 \xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0\xE0 \xE2 "
           "\xED\xEE\xF0\xEC\xE5";
}
#ifndef STUB_WITHOUT_COPYPASSPORTSTATE
int32_t COPYPASSPORTSTATE(intptr_t, const TPasspState *record, TPasspState *state) {
    if (!record || !state)
        return -1;
    std::memcpy(state, record, sizeof(TPasspState));
    return 0;
}
#endif
}
