#pragma once
// The fake host's alarm-client calls (IJVAlarmClient) handed to the real client library, as the
// HMI's host hands them: the tests of the packages that subscribe through the host use it.
#include "AlarmClntThreads.h"
#include "JVisionFakeHost.h"

#include "Platform/Cp1251.h"

#include <string>

namespace alarmclienttest {

inline void routeToClientLibrary(testing_support::FakeHost &host) {
    host.handle<int32_t(uint8_t, TOnAlarmState, TOnAlarm, intptr_t)>(
        "AlarmsSubscribe", [](uint8_t station, TOnAlarmState s, TOnAlarm a, intptr_t user) {
            return alarmclient::Subscribe(station, s, a, user);
        });
    host.handle<int32_t(uint8_t, int32_t)>(
        "AlarmsUnsubscribe", [](uint8_t station, int32_t id) { return alarmclient::Unsubscribe(station, id); });
    host.handle<int32_t(uint8_t, const TAckStr *)>("AlarmsAckAlarm", [](uint8_t station, const TAckStr *ack) {
        const std::string user = platform::qToCp1251(ack->User), comment = platform::qToCp1251(ack->Comment);
        const TAckRec rec{ack->Id, user.c_str(), comment.c_str()};
        return alarmclient::AckAlarm(station, &rec);
    });
}

} // namespace alarmclienttest
