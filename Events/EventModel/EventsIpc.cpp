#include "EventsIpc.h"

#include "Platform/Settings.h"
#include "Platform/RuntimeFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <limits.h>
#include <stdlib.h>

namespace evs {

namespace {
const QString kDefault = QStringLiteral("(Default)");
QString clsidKey() {
    return QStringLiteral("Software\\Classes\\CLSID\\") + kJEventsClsid;
}
QString progIdKey() {
    return QStringLiteral("Software\\Classes\\") + kJEventsProgId;
}
} // namespace

std::string canonicalProjectPath(const std::string &projectFile) {
    char buf[PATH_MAX];
    if (::realpath(projectFile.c_str(), buf))
        return buf;
    return QDir::cleanPath(QFileInfo(QString::fromStdString(projectFile)).absoluteFilePath()).toStdString();
}

QString jeventsSocketPath(const std::string &projectFile) {
    QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(canonicalProjectPath(projectFile)), QCryptographicHash::Sha1)
            .toHex()
            .left(20);
    // In the machine-wide folder: the programs of every account share one server per project.
    return platform::runtimeFolder() + "/jevents-" + QString::fromLatin1(hash) + ".sock";
}

void registerServer(const QString &programPath) {
    platform::RegistryKey cls(clsidKey());
    cls.writeString(kDefault, kJEventsDescription);
    platform::RegistryKey local(clsidKey() + "\\LocalServer32");
    local.writeString(kDefault, programPath + " /Automation");
    local.writeString("ThreadingModel", "Apartment");
    platform::RegistryKey(clsidKey() + "\\ProgID").writeString(kDefault, kJEventsProgId);
    platform::RegistryKey(clsidKey() + "\\Version").writeString(kDefault, "1.0");
    platform::RegistryKey(clsidKey() + "\\Typelib").writeString(kDefault, kJEventsLibid);
    platform::RegistryKey prog(progIdKey());
    prog.writeString(kDefault, kJEventsDescription);
    platform::RegistryKey(progIdKey() + "\\CLSID").writeString(kDefault, kJEventsClsid);
    cls.sync();
}

void unregisterServer() {
    platform::RegistryKey classes(QStringLiteral("Software\\Classes"));
    classes.remove(QStringLiteral("CLSID/") + kJEventsClsid);
    classes.remove(kJEventsProgId);
    classes.sync();
}

QString serverProgram(const QString &fallbackFolder) {
    platform::RegistryKey local(clsidKey() + "\\LocalServer32");
    QString cmd = local.readString(kDefault);
    if (cmd.endsWith(" /Automation"))
        cmd.chop(QStringLiteral(" /Automation").size());
    if (!cmd.isEmpty() && QFileInfo(cmd).isExecutable())
        return cmd;
    return QDir(fallbackFolder).filePath("JEventsCom");
}

} // namespace evs
