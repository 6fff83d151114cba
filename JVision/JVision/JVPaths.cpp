/*
 * Resolves the folders for packages and the catalogue, and checks a package file's name, type,
 * owner and mode bits. An override set for the process comes first; without one, the package
 * folder hangs off the program folder, and the catalogue folder comes from the installation
 * settings or falls back to the package folder. One mutex guards both overrides.
 */
#include "JVPaths.h"

#include "Platform/InstallSettings.h"
#include "Platform/IniFile.h"
#include "Platform/ModuleLoader.h"

#include <QDir>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace jv {

namespace {

std::mutex folderLock;
QString packageOverride;
QString catalogueOverride;

// An empty folder stays empty instead of becoming "/": the setters store this result, and the
// getters take an empty override as "not set".
QString withSlash(QString folder) {
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Owner of the program file (the executable), -1 when it cannot be read.
long programOwner() {
    // stat follows the /proc/self/exe link, so this is the owner of the executable file, not the
    // user running it.
    struct stat st {};
    if (::stat("/proc/self/exe", &st) != 0)
        return -1;
    return static_cast<long>(st.st_uid);
}

bool ownerTrusted(const struct stat &st) {
    return st.st_uid == 0 || static_cast<long>(st.st_uid) == programOwner();
}

} // namespace

QString programFolder() { return QString::fromStdString(platform::programFolder()); }

QString packageFolder() {
    std::lock_guard<std::mutex> guard(folderLock);
    if (!packageOverride.isEmpty())
        return packageOverride;
    return programFolder() + QStringLiteral("JVisionPackages/");
}

QString catalogueFolder() {
    {
        // The inner block ends the lock before packageFolder() below takes the same mutex;
        // std::mutex cannot be locked twice by one thread.
        std::lock_guard<std::mutex> guard(folderLock);
        if (!catalogueOverride.isEmpty())
            return catalogueOverride;
    }
    const std::string file = install::settingsFile();
    if (!file.empty()) {
        platform::IniFile ini(file);
        if (ini.load()) {
            const std::string folder = ini.readString("JVision", "CatalogueFolder");
            if (!folder.empty())
                return withSlash(QString::fromStdString(platform::platformPath(folder)));
        }
    }
    return packageFolder();
}

void setPackageFolder(const QString &folder) {
    std::lock_guard<std::mutex> guard(folderLock);
    packageOverride = withSlash(folder);
}

void setCatalogueFolder(const QString &folder) {
    std::lock_guard<std::mutex> guard(folderLock);
    catalogueOverride = withSlash(folder);
}

// A zero character is refused because it would end the C string given to stat, so the name checked
// would differ from the name passed in.
bool isPlainFileName(const QString &name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0)) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

bool packageFileTrusted(const QString &folder, const QString &fileName, QString *why) {
    auto refuse = [&](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    // Must come before the path is built: a name such as "../x.so" is never joined to the folder.
    if (!isPlainFileName(fileName))
        return refuse(QStringLiteral("имя файла пакета не является простым именем: ") + fileName);
    const QString path = withSlash(folder) + fileName;
    struct stat dir {}, file {};
    if (::stat(QFile::encodeName(folder).constData(), &dir) != 0 || !S_ISDIR(dir.st_mode))
        return refuse(QStringLiteral("нет папки пакетов ") + folder);
    if (::stat(QFile::encodeName(path).constData(), &file) != 0 || !S_ISREG(file.st_mode))
        return refuse(QStringLiteral("нет файла ") + path);
    // Mode 0755 passes this test, 0775 fails it on the group write bit. The folder counts as well
    // as the file, since whoever can write to a folder can replace the files in it.
    if ((dir.st_mode & (S_IWGRP | S_IWOTH)) || !ownerTrusted(dir))
        return refuse(QStringLiteral("папка пакетов доступна для записи другим пользователям: ") + folder);
    if ((file.st_mode & (S_IWGRP | S_IWOTH)) || !ownerTrusted(file))
        return refuse(QStringLiteral("файл пакета доступен для записи другим пользователям: ") + path);
    return true;
}

} // namespace jv
