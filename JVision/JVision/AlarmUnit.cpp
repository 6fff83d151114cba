/*
 * Keeps one table of five entry points taken from a bound module and answers the HMI's alarm
 * questions through it. BindAlarmExtension fills the table, UnbindAlarmExtension clears it, and
 * the query functions read it through bound(). In the other direction the module calls
 * AlarmsChangedProc, which reaches the main window through AlarmHooks() and the extensions through
 * their notifications. Exceptions thrown by the module's functions end here, and per-passport
 * queries in playback mode are answered without asking the module.
 */
#include "AlarmUnit.h"

#include "AutoLoadedBpl.h"
#include "Globals.h"

#include "Platform/ModuleLoader.h"

namespace {

struct AlarmBinding {
    const platform::Module *module = nullptr;
    TInitAlarmCBProc INITALARMCBPROC = nullptr;
    TGetAllAlarmsInitiationProc GETALLALARMSINITIATION = nullptr;
    TGetAlarmByPassportProc GETALARMBYPASSPORT = nullptr;
    TSwitchCheckBackPassportProc SWITCHCHECKBACKPASSPORT = nullptr;
    TCheckBackPassportProc CHECKBACKPASSPORT = nullptr;
};

AlarmBinding &bound() {
    static AlarmBinding b;
    return b;
}

const uint8_t *alarmRecord(const TPasspHead &head) {
    AlarmBinding &b = bound();
    if (!b.module || !b.GETALARMBYPASSPORT)
        return nullptr;
    try {
        return b.GETALARMBYPASSPORT(&head);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

TAlarmHooks &AlarmHooks() {
    static TAlarmHooks hooks;
    return hooks;
}

void BindAlarmExtension(const platform::Module *module) {
    AlarmBinding &b = bound();
    if (b.module || !module)
        return;
    // Collected in a local copy: the shared table is written only after all five names are found
    // and the callback is accepted, so a refused module leaves the role free for the next one.
    AlarmBinding c;
    c.INITALARMCBPROC = module->function<TInitAlarmCBProc>("INITALARMCBPROC");
    c.GETALLALARMSINITIATION = module->function<TGetAllAlarmsInitiationProc>("GETALLALARMSINITIATION");
    c.GETALARMBYPASSPORT = module->function<TGetAlarmByPassportProc>("GETALARMBYPASSPORT");
    c.SWITCHCHECKBACKPASSPORT = module->function<TSwitchCheckBackPassportProc>("SWITCHCHECKBACKPASSPORT");
    c.CHECKBACKPASSPORT = module->function<TCheckBackPassportProc>("CHECKBACKPASSPORT");
    if (!c.INITALARMCBPROC || !c.GETALLALARMSINITIATION || !c.GETALARMBYPASSPORT || !c.SWITCHCHECKBACKPASSPORT ||
        !c.CHECKBACKPASSPORT)
        return;
    bool accepted = false;
    try {
        // A callback made from inside this call still finds nothing bound, so AlarmsChangedProc
        // then skips the mimics but notifies the extensions.
        accepted = c.INITALARMCBPROC(AlarmsChangedProc);
    } catch (...) {
        accepted = false;
    }
    if (!accepted)
        return;
    c.module = module;
    b = c;
}

void UnbindAlarmExtension(const platform::Module *module) {
    if (module && bound().module == module)
        bound() = AlarmBinding{};
}

bool AlarmExtensionBound() { return bound().module != nullptr; }

void AlarmsChangedProc(int32_t arg) {
    TAlarmHooks &hooks = AlarmHooks();
    if (hooks.enableAlarmTimer)
        hooks.enableAlarmTimer(false);
    if (AlarmExtensionBound() && !jv::Program().AdjustMode && hooks.notifyVisibleMnemos)
        hooks.notifyVisibleMnemos(arg);
    NotifyAutoLoadedBpls(nbAlarmsChanged);
    if (hooks.enableAlarmTimer)
        hooks.enableAlarmTimer(true);
}

void RequestAllAlarms() {
    AlarmBinding &b = bound();
    if (!b.module)
        return;
    try {
        b.GETALLALARMSINITIATION();
    } catch (...) {
    }
}

bool GetPasspAlarmState(const TPasspHead &head, TAlarm &state) {
    // Cleared first, so a false return leaves zeros and not the caller's old values.
    state = TAlarm{0, 0};
    if (jv::Program().PlaybackMode)
        return true;
    const uint8_t *r = alarmRecord(head);
    if (!r)
        return false;
    state.Active = r[kAlarmRecordPresent];
    state.Acknowledged = r[kAlarmRecordAcknowledged];
    return true;
}

bool IsPasspAlarmActive(const TParamAddr &a) {
    if (jv::Program().PlaybackMode)
        return false;
    // Filled by position, so the order must match the fields of TPasspHead.
    const TPasspHead head{a.StationID, a.PasspType, a.GroupID, a.PasspID};
    const uint8_t *r = alarmRecord(head);
    // Present 1 with acknowledged 0 gives true; present 1 with acknowledged 1, or no record, gives
    // false.
    return r && r[kAlarmRecordPresent] && !r[kAlarmRecordAcknowledged];
}

int32_t SwitchCheckBackPassport(const TPasspHead &head) {
    AlarmBinding &b = bound();
    if (jv::Program().PlaybackMode || !b.module)
        return 0;
    try {
        return b.SWITCHCHECKBACKPASSPORT(&head);
    } catch (...) {
        return 0;
    }
}

int32_t CheckBackPassport(const TPasspHead &head, bool flag) {
    AlarmBinding &b = bound();
    if (jv::Program().PlaybackMode || !b.module)
        return 0;
    try {
        return b.CHECKBACKPASSPORT(&head, flag);
    } catch (...) {
        return 0;
    }
}
