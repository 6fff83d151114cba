#pragma once
// The server's module host: the fixed slots and the station's MODS.ini, the init record with the
// server's callbacks, start and stop in slot order, the routing and the change broadcaster.
#include "Broadcaster.h"
#include "EventsLogWriter.h"
#include "CommonUnits/Plugin.h"
#include "Routing.h"

#include "ClientProxy.h"

#include "CommonUnits/ProcessingModule.h"

#include <memory>
#include <string>
#include <vector>

namespace acqserver {

// Fixed slots: controller manager, passport module, archive logger, request module, alarms.
constexpr int kSlotController = 0;
constexpr int kSlotPassports = 1;
constexpr int kFixedSlots = 5;
extern const char *const kFixedSlotFiles[kFixedSlots];

struct SlotPlan {
    int slot;
    std::string path;        // full path of the library
    std::string description; // MODS.ini description, empty for the fixed slots
};

struct LoadedModule {
    int slot;
    std::unique_ptr<PLUGIN> plugin;
    std::string description;
    bool started = false;
};

class ServerCore {
  public:
    ServerCore();
    ~ServerCore();
    ServerCore(const ServerCore &) = delete;
    ServerCore &operator=(const ServerCore &) = delete;

    // The server of this process (the callbacks of the init record reach it).
    static ServerCore *current();

    void setProgramFolder(const std::string &folder);
    const std::string &programFolder() const { return programFolder_; }
    void setProject(const std::string &projectFile, int localStation);
    const std::string &projectFile() const { return projectFile_; }
    int localStation() const { return station_; }
    // The bound events library, or null.
    void setEventsTable(const TEventsTable *table);

    // The modules to load: fixed slots that exist, then the sections of the station's MODS.ini.
    std::vector<SlotPlan> plan() const;
    // Loads and initialises the planned modules in slot order; refused ones are logged.
    void loadModules();
    void startModules();
    void stopModules();
    // Loads and starts the planned modules that are not loaded yet; the number loaded.
    int rescanModules();
    // STARTPROCESS or STOPPROCESS of one loaded module; false when the slot holds none.
    bool setModuleStarted(int slot, bool started);
    // DEINITIALIZE in slot order, then the libraries are released.
    void unloadModules();
    // Stop and unload; nothing when nothing is loaded.
    void shutdown();

    const std::vector<LoadedModule> &modules() const { return modules_; }
    LoadedModule *moduleAt(int slot);
    // WINDOWINFOPROCESS of a module; -1 when the slot holds none.
    int32_t showModuleWindow(int slot);

    TInitRecord &initRecord() { return record_; }
    Router &router() { return router_; }
    ChangeBroadcaster &broadcaster() { return broadcaster_; }
    TDBClientLock &dbLock() { return dbLock_; }
    ClientProxy &proxy() { return proxy_; }

    // Waits until the log lines queued for the events group are written.
    bool flushEventsLog(int timeoutMs) { return eventsLog_.waitIdle(timeoutMs); }
    // A line of the server itself. With the events library bound, every line of the log (the
    // server's and the modules') also goes to the events group ACQSERVERGROUP.
    void log(const std::string &text) const;
    // Start and stop events.
    void startStopEvent(const std::string &text) const;

  private:
    void fillRecord();
    // Loads and initialises one planned module; false when refused.
    bool loadPlanned(const SlotPlan &p);
    void startModule(LoadedModule &m);
    void stopModule(LoadedModule &m);
    void openEventGroups();

    std::string programFolder_;
    std::string projectFile_;
    int station_ = 0;
    const TEventsTable *events_ = nullptr;
    int32_t startStopGroup_ = -1;
    int32_t logGroup_ = -1;

    TInitRecord record_{};
    TDBClientLock dbLock_;
    Router router_;
    ClientProxy proxy_; // reads and writes of other stations
    ChangeBroadcaster broadcaster_;
    std::vector<LoadedModule> modules_;
    EventsLogWriter eventsLog_;
    int logListener_ = 0;
};

} // namespace acqserver
