#pragma once
// The configurator's globals on a temporary project with configuration 0 of the simulator driver,
// its driver loaded into the module as the device view expects it.
#include "DeviceView.h"

#include "Platform/ModuleLoader.h"
#include "TempProject.h"

#include <cstdio>

inline bool openSimulator(const testing_support::TempProject &project, MODULE &module) {
    TCfgGlobals &g = CfgGlobals();
    g.ProjectFile = project.projectFile();
    g.ProgramFolder = platform::programFolder();
    SetChosenStation(0);
    ConfigList().clear();
    ConfigList().push_back({true, 0, "Имитатор", "Drivers\\Simulator\\SimDriver.so", "Имитатор устройств"});
    SetCurrentModule(&module);
    InstallDeviceViewCallbacks();
    if (module.InitializeConfig(ConfigList()[0]))
        return true;
    std::printf("the simulator driver could not be initialised\n");
    return false;
}
