#pragma once
// The poll thread TRunIndicators: pass after pass it takes a controller from the poll queue (or,
// in the journals program, from its own list), reads its configuration, drives the controller
// through the driver, stores what was read and records the outcome.
#include "ControllerConfig.h"
#include "DutyClock.h"
#include "MeterEvents.h"
#include "PollDriver.h"
#include "PollQueue.h"
#include "Readings.h"

#include "CommonUnits/ProcessingModule.h"
#include "SettingsFiles.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TDM;
class TPRACCESS;

namespace dutyascue {

// What the poll thread works with; owned by its caller and left alone by it while a pass runs.
struct PollEnvironment {
    TDM *dm = nullptr;
    TPRACCESS *archive = nullptr;
    std::function<void(const std::string &)> log; // UTF-8; called from the poll and driver threads
    journaldb::AscueSettings settings;
    int comPort = 1;
    std::string projectFolder;              // with a trailing "/"
    const TEventsTable *events = nullptr;   // null: no meter events
    uint8_t station = 0;
    std::atomic<int32_t> *meterGroup = nullptr; // the id of "TUEvents", kept across passes
    PollDriverFactory drivers;                  // empty: the controller poll thread
};

class TRunIndicators {
  public:
    // Created suspended.
    TRunIndicators(PollEnvironment env, uint32_t maskTypSignal, int32_t historyDepth);
    // Requests termination and waits for the thread.
    ~TRunIndicators();
    TRunIndicators(const TRunIndicators &) = delete;
    TRunIndicators &operator=(const TRunIndicators &) = delete;

    // The journals program's use: the controllers of its list instead of the poll queue. id -1
    // adds every record with a valid controller descriptor, else that record; the list's size.
    int AddControllers(int32_t id);
    int ControllersDone() const { return done_.load(); }

    void Run();
    bool Running() const { return running_.load(); }
    void Terminate() { stop_.request(); }
    bool Terminated() const { return stop_.requested(); }

    // The pass's operations, for the poll queue and for tests.
    const std::string &StatusText() const { return statusText_; }
    int32_t PointCount() const { return pointCount_; }
    const ControllerList &Controllers() const { return controllers_; }
    const PointList &Points() const { return points_; }

  private:
    void Execute();
    // Everything of a pass between the claim and the finish; the result goes to result_.
    void PollController(int32_t id, bool fromQueue);
    void Finish(int32_t id, int result, bool &interrupted);
    void Log(const std::string &text);
    bool SaveConfigImage(const std::string &image, std::string &path);

    PollEnvironment env_;
    uint32_t mask_;
    int32_t historyDepth_;
    std::unique_ptr<TPollQueue> queue_;
    std::string lockName_;
    std::string statusText_;
    ControllerList controllers_;
    PointList points_;
    JLOGIC_VALUES values_{};
    int32_t pointCount_ = 0;
    int result_ = -1;
    std::unique_ptr<IPollDriver> driver_;
    std::vector<int32_t> list_;
    bool useList_ = false;
    std::vector<std::string> secrets_; // meter passwords of the pass: never logged
    std::mutex secretsLock_;
    StopFlag stop_;
    std::atomic<bool> running_{false};
    std::atomic<int> done_{0};
    std::thread thread_;
};

// The tariff mask of the points from QuanTarif, and their value-kind mask from MaskTypSignal.
uint8_t TariffMaskOf(int32_t quanTarif);
uint32_t ValueMaskOf(uint32_t maskTypSignal);
// The configuration image's file name: the date and time with ".", ":" and blanks as "_", ".bin".
std::string ConfigImageName(double localDateTime);

} // namespace dutyascue
