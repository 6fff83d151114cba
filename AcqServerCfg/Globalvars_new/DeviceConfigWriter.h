#pragma once
// The writer of a configuration's two files, DevLibCfg<id> (binary) and DevLibCfg<id>.xml: the
// device view's save, headless. Both are written to temporary files and swapped in only when both
// are complete; the previous pair stays as ".bak" and ".xmlbak" and is never removed before the
// new file is in place.
#include "MddModule.h"

#include <functional>
#include <string>

struct TSaveDeviceConfigHooks {
    TMddWindow Window = 0; // handed to every driver call (the device view's window)
    // The retry box around creating and swapping the files: true = retry. Default ErrorRetryBox.
    std::function<bool(const std::string &prefix, const std::string &errorText)> Retry;
    // The report of a failed write step (code 126). Default: the module's host log.
    std::function<void(uint16_t code, const std::string &text)> Log;
    // The saved event ("Сохранена конфигурация ..."), as the main window's LogConfiguratorEvent.
    std::function<void(const std::string &text)> Event;
    // Renames a file over another atomically; tests make it fail. Default rename(2).
    std::function<bool(const std::string &from, const std::string &to, std::string &error)> Rename;
};

// Saves the module's configuration (devices of config.id, their groups and tags); true when both
// files are in place, false when the engineer gave up after an error or the write failed.
bool SaveDeviceConfig(MODULE &module, const ServerConfig &config, const TSaveDeviceConfigHooks &hooks = {});

// Size of the last binary file written by SaveDeviceConfig on this thread.
int64_t LastSavedConfigSize();
