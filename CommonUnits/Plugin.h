#pragma once
// Binding of one processing module of the acquisition server (the server loads its modules
// through it; the server configurator lists and sets them up through it).
#include "ProcessingModule.h"
#include "Platform/ModuleLoader.h"

#include <string>

class PLUGIN {
  public:
    // Loads the library and binds its exports; false (library released, error() set) when one of
    // INITIALIZE, DEINITIALIZE, WINDOWINFOPROCESS, STOPPROCESS, STARTPROCESS is missing.
    bool Load(const std::string &path);
    // Releases the library without calling any entry point.
    void Unload();
    bool isLoaded() const { return module_.isLoaded(); }

    const std::string &fullPath() const { return fullPath_; }
    // The path relative to the program folder (the full path when it lies elsewhere).
    const std::string &relativePath() const { return relativePath_; }
    // File name without ".so".
    const std::string &name() const { return name_; }
    const std::string &error() const { return error_; }

    TINITIALIZE INITIALIZE = nullptr;
    TDEINITIALIZE DEINITIALIZE = nullptr;
    TWINDOWINFOPROCESS WINDOWINFOPROCESS = nullptr;
    TSTOPPROCESS STOPPROCESS = nullptr;
    TSTARTPROCESS STARTPROCESS = nullptr;
    TONPARAMCHANGED ONPARAMCHANGED = nullptr;
    TABOUTMOD ABOUTMOD = nullptr;
    TCONFIGMOD CONFIGMOD = nullptr;
    TREADPASSPORT READPASSPORT = nullptr;
    TREADPASSPORTS READPASSPORTS = nullptr;
    TREADPASSPORTSTRING READPASSPORTSTRING = nullptr;
    TWRITEPASSPORT WRITEPASSPORT = nullptr;
    TWRITEPASSPORTSTRING WRITEPASSPORTSTRING = nullptr;
    TGETPASSPORTERROR GETPASSPORTERROR = nullptr;
    TFREESTRING FREESTRING = nullptr;

  private:
    void clear();
    platform::Module module_;
    std::string fullPath_;
    std::string relativePath_;
    std::string name_;
    std::string error_;
};
