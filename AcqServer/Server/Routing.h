#pragma once
// Routing of passport reads and writes by station and passport type: another station (or any
// passport while this server is the reserve of an active master) through the proxy, controller
// passports to slot 0, every other local passport to slot 1.
#include "CommonUnits/ProcessingModule.h"
#include "CommonUnits/ProxyHook.h"

#include <atomic>
#include <mutex>
#include <string>

class PLUGIN;

namespace acqserver {

enum class RouteTarget { Proxy, Controller, Passports, NoTarget, WrongStation };

class Router {
  public:
    void setLocalStation(int station);
    int localStation() const { return localStation_.load(std::memory_order_relaxed); }
    // A second number of this server's own passports: the one by which the proxy that reaches
    // this server addresses it (the station list's MyAdditionID); -1 none. The modules see such
    // passports under the local station's number.
    void setAdditionalStation(int station);
    int additionalStation() const { return additionalStation_.load(std::memory_order_relaxed); }
    // Slot 0 and slot 1 modules and the proxy (null when none). Set on the main thread; each waits
    // for the routed calls in flight, so that the previous one may be released once it returns.
    void setControllerModule(PLUGIN *module);
    void setPassportModule(PLUGIN *module);
    void setProxy(ProxyHook *proxy);

    RouteTarget route(const TPasspHead &head) const;

    int32_t read(TPasspState *state);
    int32_t write(TPasspState *state);
    // count records stride bytes apart, each read as read() does, its result in results[k].
    void readMany(char *states, uint32_t count, uint32_t stride, int32_t *results);
    // A copy of the text (malloc'd, released with freeString), or null.
    char *readString(TPasspState *state);
    static void freeString(char *text);
    // Text of the record's status byte; valid on this thread until its next call.
    const char *errorText(const TPasspState *state);

    static const char *serverStatusText(uint8_t status);

  private:
    int32_t dispatch(TPasspState *state, bool writing);
    struct Route {
        RouteTarget target;
        PLUGIN *module;    // Controller, Passports
        ProxyHook *proxy;  // Proxy
        int renumber = -1; // Controller, Passports: the station number the module sees, or -1
    };
    // The call at the end of a route (inside a ReadGuard).
    static int32_t call(const Route &r, TPasspState *state, bool writing);
    // Called inside a ReadGuard (Routing.cpp): the pointers stay valid until it ends.
    Route resolve(const TPasspHead &head) const;
    // Waits until no routed call that might still use a replaced pointer is in flight.
    static void waitForCalls();

    std::mutex changeMutex_; // one change at a time
    std::atomic<int> localStation_{0};
    std::atomic<int> additionalStation_{-1};
    std::atomic<PLUGIN *> controller_{nullptr};
    std::atomic<PLUGIN *> passports_{nullptr};
    std::atomic<ProxyHook *> proxy_{nullptr};
};

} // namespace acqserver
