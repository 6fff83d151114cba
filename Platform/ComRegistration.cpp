/*
 * Writes, removes and looks up the registration of a local server in the settings store. The
 * functions build their paths from the same record, so lookup and removal need the clsid and
 * progId used at registration.
 */
#include "ComRegistration.h"

#include "Settings.h"

#include <QFileInfo>

namespace platform {

namespace {
const QString kDefault = QStringLiteral("(Default)");
// Appended on registration and stripped on lookup; both must use this same text.
const QString kAutomation = QStringLiteral(" /Automation");
QString clsidKey(const LocalServerRecord &r) {
    return QStringLiteral("Software\\Classes\\CLSID\\") + r.clsid;
}
QString progIdKey(const LocalServerRecord &r) {
    return QStringLiteral("Software\\Classes\\") + r.progId;
}
} // namespace

void registerLocalServer(const LocalServerRecord &r, const QString &programPath) {
    const QString cls = clsidKey(r);
    RegistryKey(cls).writeString(kDefault, r.description);
    RegistryKey local(cls + "\\LocalServer32");
    local.writeString(kDefault, programPath + kAutomation);
    local.writeString("ThreadingModel", "Apartment");
    RegistryKey(cls + "\\ProgID").writeString(kDefault, r.progId);
    RegistryKey(cls + "\\Version").writeString(kDefault, r.version);
    RegistryKey(cls + "\\Typelib").writeString(kDefault, r.typelib);
    RegistryKey prog(progIdKey(r));
    prog.writeString(kDefault, r.description);
    RegistryKey(progIdKey(r) + "\\CLSID").writeString(kDefault, r.clsid);
    prog.sync();
}

void unregisterLocalServer(const LocalServerRecord &r) {
    RegistryKey classes(QStringLiteral("Software\\Classes"));
    classes.remove(QStringLiteral("CLSID/") + r.clsid);
    classes.remove(r.progId);
    classes.sync();
}

QString registeredLocalServer(const LocalServerRecord &r, const QString &fallback) {
    QString cmd = RegistryKey(clsidKey(r) + "\\LocalServer32").readString(kDefault);
    // "/opt/srv /Automation" becomes "/opt/srv", since the file test needs a bare path.
    if (cmd.endsWith(kAutomation))
        cmd.chop(kAutomation.size());
    // A program that has since been moved or deleted fails this test, so a stale record yields the
    // fallback.
    if (!cmd.isEmpty() && QFileInfo(cmd).isExecutable())
        return cmd;
    return fallback;
}

} // namespace platform
