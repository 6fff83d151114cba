#include "AcqServerInstance.h"

#include "Platform/SingleInstance.h"

#include <QFileInfo>
#include <QLockFile>

QString AcqServerInstanceName(const std::string &projectFile) {
    QFileInfo fi(QString::fromStdString(projectFile));
    QString path = fi.canonicalFilePath();
    if (path.isEmpty())
        path = fi.absoluteFilePath();
    return "AcqServer:" + path;
}

bool AcqServerRunsFor(const std::string &projectFile) {
    const platform::SingleInstance instance(AcqServerInstanceName(projectFile));
    QLockFile lock(instance.lockName());
    lock.setStaleLockTime(0);
    if (lock.tryLock(0)) {
        lock.unlock();
        return false;
    }
    return lock.error() == QLockFile::LockFailedError;
}
