#pragma once
// The driver host of the passport module: the driver of every active configuration of the
// station, loaded into a MODULE of its own and called from one thread of its own, serves the
// configuration's tags as passports (README.md beside it). Reads answer from the states the
// thread keeps; no read waits on a driver.
#include "TagCalcWindow.h"

#include "CommonUnits/ProcessingModule.h"
#include "CommonUnits/TagCatalogue.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tagcalc {

class DriverHost {
  public:
    struct Setup {
        std::string projectFile;
        int station = 0;
        std::string programFolder;          // drivers load from its Drivers/ folder
        const TEventsTable *events = nullptr;
        int pollMs = 1000;
        std::function<bool(uint8_t type, uint16_t number)> catalogueHas;
        std::function<void(const std::string &utf8)> log;       // a line of the module
        std::function<void(const char *cp1251, const void *driverCode)> driverLog; // a driver's line
        std::function<void(const TPasspState &)> changed;       // the broadcaster
    };

    DriverHost();
    ~DriverHost();
    DriverHost(const DriverHost &) = delete;
    DriverHost &operator=(const DriverHost &) = delete;

    // Loads the drivers of the active configurations and waits until each has loaded its devices
    // and tags (or failed).
    void initialize(const Setup &setup);
    void start();
    void stop();
    // DEINITIALIZE of every driver; the threads end.
    void deinitialize();

    // Driver passports only: false for a passport this host does not serve.
    bool read(TPasspState &s) const;
    bool readText(TPasspState &s, std::string &cp1251) const;
    // The result of a write (0, -3, -5, -8), or false for a passport this host does not serve.
    bool write(TPasspState &s, int32_t &result);
    // The text of state 108 of a driver passport (windows-1251, valid on this thread until its next
    // call), or null.
    const char *errorText(const TPasspState &s) const;

    size_t count() const;
    std::vector<PassportRow> rows() const;

    static constexpr int kStateNotStarted = 105;
    static constexpr int kStateNotWritable = 106;
    static constexpr int kStateDriverError = 108;

    struct Config;

  private:
    std::vector<std::unique_ptr<Config>> configs_;
};

} // namespace tagcalc
