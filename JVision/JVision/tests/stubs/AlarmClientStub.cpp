// A stand-in alarm client library with the exports the HMI binds; STUB_OMIT_UNSUBSCRIBE leaves
// one out.
#include "JVMOI.h"

#include <cstring>

#define ALARM_STUB extern "C" __attribute__((visibility("default")))

namespace {
bool initialised = false;
int32_t lastAckId = 0;
char lastAckUser[64];
} // namespace

ALARM_STUB int32_t INITIALIZE(const char *project) {
    initialised = project && *project;
    return initialised ? 0 : -1;
}
ALARM_STUB int32_t SUBSCRIBE(uint8_t station, TOnAlarmState onState, TOnAlarm onAlarm, intptr_t) {
    if (!initialised)
        return -1;
    if (!onState || !onAlarm)
        return -2;
    return station == 9 ? -3 : 1;
}
#ifndef STUB_OMIT_UNSUBSCRIBE
ALARM_STUB int32_t UNSUBSCRIBE(uint8_t, int32_t id) { return id == 1 ? 0 : -2; }
#endif
struct AckRecord {
    int32_t Id;
    const char *User;
    const char *Comment;
};
ALARM_STUB int32_t ACKALARM(uint8_t, const AckRecord *ack) {
    if (!ack)
        return -2;
    lastAckId = ack->Id;
    std::strncpy(lastAckUser, ack->User ? ack->User : "", sizeof lastAckUser - 1);
    return 0;
}
ALARM_STUB int32_t DEINITIALIZE() {
    initialised = false;
    return 0;
}
ALARM_STUB int32_t ALARMSTUB_LASTACK(char *user) {
    std::strcpy(user, lastAckUser);
    return lastAckId;
}
