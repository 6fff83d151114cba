#pragma once
// The metering add-on AscueCharts.so as the journals program binds it: loaded on the first request
// by its absolute path in the program folder (never through the library search order) and never
// unloaded; its two entry points bound by name once, right after loading. Every request fills a
// fresh API record and starts the add-on with it; the host's events reach the add-on only while
// both entry points are bound. Runs on the main thread.
#include "Platform/ModuleLoader.h"

#include <cstdint>
#include <functional>
#include <string>

class QWidget;
struct TASCUEAddonInit;

class TAscueChartsAddon {
  public:
    typedef int32_t (*TRunAscueChartsAddon)(TASCUEAddonInit *record);
    typedef int32_t (*TEventAscueChartsAddon)(uint8_t code, int32_t value, void *reserved);
    // Fills the record of one start (the current settings and setup-mode flag).
    using Filler = std::function<void(TASCUEAddonInit &record)>;

    // The add-on file "AscueCharts.so" of the folder; a relative folder is taken from the program
    // folder.
    explicit TAscueChartsAddon(const std::string &folder);

    // The file as it is loaded.
    const std::string &Path() const { return path_; }

    // Loads and binds the add-on when it is not loaded yet, fills a record and starts the add-on
    // with it. Failures show their message (a plain information box over the parent) and give
    // false: the load error (the next request loads again), a missing entry point (this and every
    // later request), a start result other than 0.
    bool OpenAscueChartsAddon(const Filler &fill, QWidget *parent = nullptr);

    bool Loaded() const { return module_.isLoaded(); }
    // Both entry points are bound: the add-on can be started and is told the host's events.
    bool Bound() const { return run_ && event_; }

    // The host's events while bound (else nothing): code 1 the record with the id value was
    // selected, code 2 the setup mode became value (1 or 0). The add-on's answer is not used.
    void EventAscueChartsAddon(uint8_t code, int32_t value, void *reserved = nullptr);

  private:
    std::string path_;
    platform::Module module_;
    TRunAscueChartsAddon run_ = nullptr;
    TEventAscueChartsAddon event_ = nullptr;
};

// The program's add-on, in the program folder; lives until the program ends.
TAscueChartsAddon &ProgramAscueChartsAddon();
