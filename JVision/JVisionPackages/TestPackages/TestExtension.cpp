// The test extension: records every call made to it; it is an object package as well, and offers
// the alarm and trend hooks. TESTEXTENSION_REFUSE=1 in the environment makes INITAUTOLOADEDBPL
// answer false; TESTEXTENSION_NOALARM=1 makes INITALARMCBPROC refuse.
#include "JVMOI.h"

#include <QMenu>
#include <cstdlib>
#include <string>

namespace {
// The call log: each entry ends in a newline, and entries stand in call order.
std::string calls;
// Stays null until INITALARMCBPROC accepts a callback; GETALLALARMSINITIATION checks it before
// calling.
TAlarmsChangedProc alarmsChanged = nullptr;
// Static storage, because GETALARMBYPASSPORT returns a pointer to it. Each successful query
// overwrites the record the previous one returned.
uint8_t alarmRecord[kAlarmRecordSize] = {};

void record(const std::string &line) { calls += line + "\n"; }
// Looks at the first character only: "1" and "10" both count as set, while "0", an empty value and
// an unset variable do not.
bool envSet(const char *name) {
    const char *v = std::getenv(name);
    return v && *v == '1';
}
} // namespace

class TTestExtObject : public TControl {
    Q_OBJECT
  public:
    Q_INVOKABLE explicit TTestExtObject(QWidget *owner) : TControl(owner) {}
};

JVISION_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *) {
    // Exceptions are turned into false here so that none crosses the library boundary.
    try {
        return registerProc && registerProc(TGUID::parse("{7A6B5C4D-3E2F-4101-9293-A4B5C6D7E8F9}"),
                                            &TTestExtObject::staticMetaObject, QStringLiteral("Объект расширения"),
                                            QString(), nullptr, QStringLiteral("Расширение"));
    } catch (...) {
        return false;
    }
}

JVISION_EXPORT bool INITAUTOLOADEDBPL(TJVControl *host, QMenu *plugInsMenu, QMenu *adjustMenu,
                                      unsigned char description[256]) {
    try {
        // Logged before any refusal, so a refused start leaves its line too. With a host, a
        // plug-ins menu and no adjust menu the line is "INIT host menu -".
        record(std::string("INIT ") + (host ? "host" : "-") + " " + (plugInsMenu ? "menu" : "-") + " " +
               (adjustMenu ? "menu" : "-"));
        if (envSet("TESTEXTENSION_REFUSE"))
            return false;
        JVMOI::SetDescription(description, QStringLiteral("Тестовое расширение: журнал вызовов"));
        if (plugInsMenu)
            plugInsMenu->addAction(QStringLiteral("Тестовое расширение"));
        // A missing host is accepted, but a host that is present must offer IJVModeInfo, otherwise
        // the start is refused.
        if (host && !host->GetInterface<IJVModeInfo>())
            return false;
        return true;
    } catch (...) {
        return false;
    }
}

JVISION_EXPORT void NOTIFYAUTOLOADEDBPL(int32_t code) { record("NOTIFY " + std::to_string(code)); }
JVISION_EXPORT void DEINITAUTOLOADEDBPL() { record("DEINIT"); }

JVISION_EXPORT bool INITALARMCBPROC(TAlarmsChangedProc changed) {
    record("INITALARMCBPROC");
    // A refusal is logged like a success but leaves the stored callback as it was.
    if (envSet("TESTEXTENSION_NOALARM"))
        return false;
    alarmsChanged = changed;
    return true;
}
JVISION_EXPORT void GETALLALARMSINITIATION() {
    record("GETALLALARMSINITIATION");
    // The callback runs inside this call, so the caller must be ready for it before
    // GETALLALARMSINITIATION returns.
    if (alarmsChanged)
        alarmsChanged(0);
}
// A passport with number 7 has an active alarm, number 8 an acknowledged one.
JVISION_EXPORT const uint8_t *GETALARMBYPASSPORT(const TPasspHead *head) {
    // A null head and any other passport number get a null pointer, which is distinct from a
    // record with cleared flags.
    if (!head || (head->PasspID != 7 && head->PasspID != 8))
        return nullptr;
    alarmRecord[kAlarmRecordPresent] = 1;
    // Written on every query, so a 1 left by passport 8 does not survive into the answer for 7.
    alarmRecord[kAlarmRecordAcknowledged] = head->PasspID == 8 ? 1 : 0;
    return alarmRecord;
}
JVISION_EXPORT int32_t CHECKBACKPASSPORT(const TPasspHead *head, bool flag) {
    // A null head is logged as number 0. Passport 7 with the flag set gives "CHECKBACKPASSPORT 7
    // 1" and the result 1.
    record("CHECKBACKPASSPORT " + std::to_string(head ? head->PasspID : 0) + " " + (flag ? "1" : "0"));
    return flag ? 1 : 0;
}
// Leaves no line under its own name: the log shows it as a CHECKBACKPASSPORT call with flag 1.
JVISION_EXPORT int32_t SWITCHCHECKBACKPASSPORT(const TPasspHead *head) { return CHECKBACKPASSPORT(head, true); }
// The first head is read only when count is positive, so heads may be null for a count of 0, which
// logs passport 0. Further heads show up only in the count.
JVISION_EXPORT void SHOWTREND(const TPasspHead *heads, int32_t count, int32_t a, int32_t b, int32_t c) {
    record("SHOWTREND " + std::to_string(count) + " " + std::to_string(count > 0 ? heads[0].PasspID : 0) + " " +
           std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
}

// For the tests: the calls so far (one a line); the log is emptied by TESTEXTENSION_CLEAR.
JVISION_EXPORT const char *TESTEXTENSION_CALLS() { return calls.c_str(); }
// A pointer obtained earlier from TESTEXTENSION_CALLS must not be used after this, nor after
// another recorded call, since both change the string behind it.
JVISION_EXPORT void TESTEXTENSION_CLEAR() { calls.clear(); }

#include "TestExtension.moc"
