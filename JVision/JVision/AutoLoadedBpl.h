#pragma once
// Extension packages: the list AutoLoadedBplList.xml, its rebuild, and the start, notification
// and end of each extension.
#include "JVMOI.h"
#include "Platform/ModuleLoader.h"

#include <QString>
#include <memory>
#include <pugixml.hpp>
#include <vector>

class QMenu;

class TAutoLoadedBPL {
  public:
    QString FileName; // without folder
    QString Description;
    bool Enabled = false;
    platform::Module Module;
    TNotifyAutoLoadedBplProc NotifyEntry = nullptr; // kept after a successful start

    // Loads <package folder>/<FileName> when not loaded (errors swallowed); whether it is loaded.
    bool LoadPackage();
    // INITAUTOLOADEDBPL with the host and the two menus; then the notification entry is kept and
    // the alarm and trend hooks offered. False when missing or refused.
    bool InitExtension(TJVControl *host, QMenu *plugInsMenu, QMenu *adjustMenu);
    void Notify(int32_t code);
    // DEINITAUTOLOADEDBPL, then the hooks of this package are released.
    void DeinitExtension();
    // Ends the package's use (the module stays mapped).
    void UnloadPackage();
};

using TAutoLoadedBPLList = std::vector<std::unique_ptr<TAutoLoadedBPL>>;
// The program's list, in the order of the file.
TAutoLoadedBPLList &AutoLoadedBPLs();

// The list file in the catalogue folder.
QString AutoLoadedBplListPath();
// Reads (or rebuilds) the list from the catalogue folder; packages are taken from packageFolder.
void LoadAutoLoadedBplList(TAutoLoadedBPLList &list, const QString &packageFolder);
// The registration run: every extension of the folder appended under root.
void RegisterAutoLoadedBpls(const QString &folder, pugi::xml_node root);
// Sends the code to every started extension of the program's list, in list order.
void NotifyAutoLoadedBpls(int32_t code);
