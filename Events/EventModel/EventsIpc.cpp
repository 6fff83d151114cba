/*
 * Derives the socket path shared by the programs of one project and manages the registration of
 * the event server. The project path is resolved, hashed and made into a socket name, so different
 * spellings of one file lead to the same server. Registering, removing and looking up all use one
 * record and so address the same entry.
 */
#include "EventsIpc.h"

#include "Platform/ComRegistration.h"
#include "Platform/RuntimeFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <limits.h>
#include <stdlib.h>

namespace evs {

namespace {
platform::LocalServerRecord record() {
    return {kJEventsClsid, kJEventsProgId, kJEventsDescription, kJEventsLibid};
}
} // namespace

std::string canonicalProjectPath(const std::string &projectFile) {
    char buf[PATH_MAX];
    // Fails when the file does not exist; the fallback then makes the path absolute and tidy but
    // leaves symbolic links unresolved.
    if (::realpath(projectFile.c_str(), buf))
        return buf;
    return QDir::cleanPath(QFileInfo(QString::fromStdString(projectFile)).absoluteFilePath()).toStdString();
}

QString jeventsSocketPath(const std::string &projectFile) {
    // The first 20 hex digits, 80 bits of the hash, give a short name of fixed length whatever the
    // path contains.
    QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(canonicalProjectPath(projectFile)), QCryptographicHash::Sha1)
            .toHex()
            .left(20);
    // In the machine-wide folder: the programs of every account share one server per project.
    return platform::runtimeFolder() + "/jevents-" + QString::fromLatin1(hash) + ".sock";
}

void registerServer(const QString &programPath) {
    platform::registerLocalServer(record(), programPath);
}

void unregisterServer() {
    platform::unregisterLocalServer(record());
}

QString serverProgram(const QString &fallbackFolder) {
    return platform::registeredLocalServer(record(), QDir(fallbackFolder).filePath("JEventsCom"));
}

} // namespace evs
