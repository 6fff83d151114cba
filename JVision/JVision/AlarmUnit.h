#pragma once
// The alarm-manager extension: the first extension whose five alarm exports exist and whose
// INITALARMCBPROC accepts the HMI's change callback keeps the role until it is unloaded.
#include "JVMOI.h"

#include <functional>

namespace platform {
class Module;
}

// Binds module as the alarm extension when none is bound and it has the five names and accepts.
void BindAlarmExtension(const platform::Module *module);
void UnbindAlarmExtension(const platform::Module *module);
bool AlarmExtensionBound();

// The change callback handed to the extension (main thread).
void AlarmsChangedProc(int32_t arg);
// GETALLALARMSINITIATION when bound (the main window's alarm timer, pop-up mimics).
void RequestAllAlarms();

// (0, 0) and true in history view; (0, 0) and false without an extension or record; otherwise
// bytes 162 and 161 of the extension's record.
bool GetPasspAlarmState(const TPasspHead &head, TAlarm &state);
// An active alarm that is not acknowledged (false in history view or without an extension).
bool IsPasspAlarmActive(const TParamAddr &address);
// 0 in history view or without an extension.
int32_t SwitchCheckBackPassport(const TPasspHead &head);
int32_t CheckBackPassport(const TPasspHead &head, bool flag);

// What the main window does around a change: its alarm timer off and on again, and the visible
// mimics told (NotifyAlarms), outside set-up mode.
struct TAlarmHooks {
    std::function<void(bool)> enableAlarmTimer;
    std::function<void(int32_t)> notifyVisibleMnemos;
};
TAlarmHooks &AlarmHooks();
