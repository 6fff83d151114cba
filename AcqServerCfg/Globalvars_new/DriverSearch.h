#pragma once
// The installed drivers: the first complete driver library of each subfolder of the program
// folder's Drivers/ folder. Only that folder is searched, by absolute paths; every file listed is
// loaded (its constructors run), so nothing else may lie there.
#include <functional>
#include <string>
#include <vector>

class MODULE;

struct MDDInfo {
    std::string LibraryFile; // "Drivers\<subfolder>\<file>", relative to the program folder
    std::string LibraryName; // GETNAMELIB
};

extern std::vector<std::string> DriverFolders; // <program folder>Drivers/<subfolder>/
extern std::vector<MDDInfo> DriverInfos;

// The splash window's status line during the search (the main window sets it).
extern std::function<void(const std::string &text)> SplashStatus;

// Rebuilds both lists with the module (loaded and unloaded again for each library; the
// configurator's current driver when null); true when a driver was found.
bool FindDriverLibraries(MODULE *module = nullptr);
