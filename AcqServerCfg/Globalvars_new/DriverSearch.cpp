/*
 * Tries the .so files in each subfolder of the program folder's Drivers/ folder by loading them
 * through a MODULE, and records the first one per subfolder that loads, with the name it reports.
 * The results go into two global lists that are rebuilt on every call. The search borrows the
 * module it is given, so a library that module held before is gone once a file has been tried.
 */
#include "DriverSearch.h"

#include "MddModule.h"

#include <QDir>
#include <QFileInfo>

std::vector<std::string> DriverFolders;
std::vector<MDDInfo> DriverInfos;
std::function<void(const std::string &text)> SplashStatus;

bool FindDriverLibraries(MODULE *module) {
    MODULE *m = module ? module : CurrentModule();
    // Cleared before any check, so an early false leaves both lists empty instead of stale.
    DriverFolders.clear();
    DriverInfos.clear();
    if (!m)
        return false;
    const std::string programFolder = m->Host().ProgramFolder;
    const std::string driverFolder = programFolder + "Drivers/";
    const QDir drivers(QString::fromStdString(driverFolder));
    if (!drivers.exists())
        return false;
    const QStringList folders = drivers.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    if (folders.isEmpty())
        return false;
    for (const QString &name : folders)
        DriverFolders.push_back(driverFolder + name.toStdString() + "/");
    const TMddWindow window = m->Host().AppWindow ? m->Host().AppWindow() : 0;
    for (const std::string &folder : DriverFolders) {
        const QDir dir(QString::fromStdString(folder));
        const QStringList files = dir.entryList(QStringList() << "*.so", QDir::Files, QDir::Unsorted);
        for (const QString &file : files) {
            const std::string full = folder + file.toStdString();
            if (SplashStatus)
                SplashStatus("Модуль \"" + full + "\"");
            // Load refuses a file that lacks a required entry point and leaves nothing loaded, so
            // the next file of the folder gets its turn.
            if (!m->Load(full))
                continue;
            MDDInfo info;
            try {
                // The name must be copied while the library is loaded, because the returned text
                // belongs to the driver.
                info.LibraryName = GuardedCall("GetNameLib", [&] { return FromDriverText(m->F.GETNAMELIB(window)); });
            } catch (...) {
                info.LibraryName = "ИСКЛЮЧЕНИЕ В ФУНКЦИИ 'GetNameLib'";
            }
            m->Unload();
            // With program folder "/srv/acq/", "/srv/acq/Drivers/Sim/Sim.so" is listed as
            // "Drivers\Sim\Sim.so".
            std::string relative = full.substr(programFolder.size());
            for (char &c : relative)
                if (c == '/')
                    c = '\\';
            info.LibraryFile = relative;
            DriverInfos.push_back(std::move(info));
            // One driver per subfolder. The listing is unsorted, so among several loadable files
            // the first one listed wins.
            break;
        }
    }
    return !DriverInfos.empty();
}
