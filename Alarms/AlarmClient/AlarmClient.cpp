// The exports of AlarmClient.so.
#include "AlarmClient.h"

#include "AlarmClntThreads.h"
#include "Platform/Log.h"

#include <exception>
#include <string>

namespace {

// An exception must not unwind into a caller that may be plain C, so the failure is logged under
// the export's name and answered with a number.
template <class F> int32_t guarded(const char *name, F &&f) {
    try {
        return f();
    } catch (const std::exception &e) {
        platform::log::error(std::string("AlarmClient ") + name + ": " + e.what());
    } catch (...) {
        platform::log::error(std::string("AlarmClient ") + name + ": unknown exception");
    }
    // Reached only after one of the handlers: a normal result has already left from inside the
    // try.
    return -666;
}

} // namespace

// C linkage keeps the names unmangled, so a program can look them up by plain name; default
// visibility keeps them exported even when the library is built with hidden symbols.
#define ALARMCLIENT_EXPORT extern "C" __attribute__((visibility("default")))

ALARMCLIENT_EXPORT int32_t INITIALIZE(const char *projectFile) {
    return guarded("INITIALIZE", [&] { return alarmclient::Initialize(projectFile); });
}

ALARMCLIENT_EXPORT int32_t SUBSCRIBE(int32_t station, TOnAlarmState onState, TOnAlarm onAlarm, intptr_t userData) {
    return guarded("SUBSCRIBE", [&] { return alarmclient::Subscribe(station, onState, onAlarm, userData); });
}

ALARMCLIENT_EXPORT int32_t ACKALARM(int32_t station, const TAckRec *ack) {
    return guarded("ACKALARM", [&] { return alarmclient::AckAlarm(station, ack); });
}

ALARMCLIENT_EXPORT int32_t UNSUBSCRIBE(uint8_t station, int32_t subscription) {
    return guarded("UNSUBSCRIBE", [&] { return alarmclient::Unsubscribe(station, subscription); });
}

ALARMCLIENT_EXPORT int32_t DEINITIALIZE() {
    return guarded("DEINITIALIZE", [&] { return alarmclient::Deinitialize(); });
}
