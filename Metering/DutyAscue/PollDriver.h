#pragma once
// The poll pass's view of the controller driver: the operations it uses, behind an interface so
// that tests can script a driver. The real one is the controller poll thread TJlogicCntrl.
#include "Jlogic.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dutyascue {

class IPollDriver {
  public:
    virtual ~IPollDriver() = default;
    virtual void SetLogCallback(std::function<void(const std::string &)> log) = 0;
    virtual void SetEventReader(TJlogicEventReader reader) = 0;
    // 0 added; -1 no settings, -2 controller type invalid, -3 meter type invalid, -4 a PLC meter
    // without a concentrator address.
    virtual int AddTU(JLOGIC_TU *tu, int id, const char *name) = 0;
    virtual bool Build() = 0;
    virtual bool InitController() = 0;
    virtual std::string Image() const = 0; // the configuration image Build made
    // End the thread when the poll is done (so that it can be waited for).
    virtual void SetAutoExit(bool on) = 0;
    virtual void Run() = 0;
    virtual void RunWithHalfHours() = 0;
    virtual bool Finished() const = 0; // the poll has ended
    virtual bool Success() const = 0;  // values were obtained
    // Waits for the thread to end; true when it has.
    virtual bool WaitFor(int ms) = 0;
    virtual bool ReadValuesTU(JLOGIC_TU *tu, JLOGIC_VALUES *values, int pointId, int uspdId) = 0;
    virtual const std::vector<JLOGIC_HALFHOUR *> &HalfHourList() const = 0;
};

using PollDriverFactory = std::function<std::unique_ptr<IPollDriver>(const JLOGIC_USPD *uspd, int comPort)>;

// The controller poll thread.
std::unique_ptr<IPollDriver> MakeJlogicDriver(const JLOGIC_USPD *uspd, int comPort);

} // namespace dutyascue
