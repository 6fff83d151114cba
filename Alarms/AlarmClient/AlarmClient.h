#pragma once
// Exports of the alarm client library AlarmClient.so: subscriptions to the alarm service of the
// project's stations (TCP port 25924), alarms and connection changes delivered on the program's
// main thread, acknowledgements queued per station. Texts are windows-1251. No exception leaves
// an export (-666).
#include "JVMOI.h"

#include <cstdint>

// The callback's view of one received alarm: valid only during the callback, texts never null.
using TAlarmRec = TAlrmStr;

// The argument of ACKALARM: the alarm's id, the user name and the comment (NUL-terminated), laid
// out naturally (it passes only between our own modules).
struct TAckRec {
    int32_t Id;
    const char *User;
    const char *Comment;
};

// 0; -1 no text; -2 the project has no stations.
using TAlarmClientInitialize = int32_t (*)(const char *projectFile);
// The subscription id (1 or more); -1 not initialised; -2 a callback missing; -3 the station is
// not in the project's list. Only the low byte of station is used.
using TAlarmClientSubscribe = int32_t (*)(int32_t station, TOnAlarmState onState, TOnAlarm onAlarm,
                                          intptr_t userData);
// 0 queued; -1 not initialised or the station not connected; -2 no record, no thread for the
// station, or the queue refused it.
using TAlarmClientAckAlarm = int32_t (*)(int32_t station, const TAckRec *ack);
// 0; -1 not initialised or no thread for the station; -2 no such subscription.
using TAlarmClientUnsubscribe = int32_t (*)(uint8_t station, int32_t subscription);
using TAlarmClientDeinitialize = int32_t (*)();

extern "C" {
int32_t INITIALIZE(const char *projectFile);
int32_t SUBSCRIBE(int32_t station, TOnAlarmState onState, TOnAlarm onAlarm, intptr_t userData);
int32_t ACKALARM(int32_t station, const TAckRec *ack);
int32_t UNSUBSCRIBE(uint8_t station, int32_t subscription);
int32_t DEINITIALIZE();
}
