#pragma once
// The poll scheduler TASCUEThread: it runs the poll thread at once and, whenever that has ended,
// again at the next ten-minute mark or when an operator asks for a poll now; it stops the poll
// thread on its own stop.
#include "DutyClock.h"
#include "RunIndicators.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace dutyascue {

struct SchedulerEnvironment {
    std::function<bool()> connect;                          // the journal database answers
    std::function<std::unique_ptr<TRunIndicators>()> makePoll; // a poll thread, suspended
    std::function<void(const std::string &)> log;           // UTF-8, any thread
    std::function<void()> deinitManager;                    // the controller manager's DEINITIALIZE(0)
};

class TASCUEThread {
  public:
    // Starts at once.
    explicit TASCUEThread(SchedulerEnvironment env);
    // Stops the poll and waits for it; then the controller manager is deinitialised.
    ~TASCUEThread();
    TASCUEThread(const TASCUEThread &) = delete;
    TASCUEThread &operator=(const TASCUEThread &) = delete;

    // The operator's "poll now": the next cycle starts at the next look at the clock.
    void PollNow() { NextPollTime.store(dutyClock().Now()); }

    std::atomic<double> NextPollTime{0}; // local date-time; 0: none set
    std::atomic<bool> Busy{false};
    std::atomic<bool> Failed{false};

  private:
    void Execute();
    void Cycle();
    void Log(const std::string &text);

    SchedulerEnvironment env_;
    StopFlag stop_;
    std::thread thread_;
};

} // namespace dutyascue
