#pragma once
// The one clock of the meter poller: the current local time and every wait of the scheduler and
// the poll pass. Tests of the core library put a clock of their own in place so that no test
// waits minutes; the module itself always runs on the real one.
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace dutyascue {

class DutyClock {
  public:
    virtual ~DutyClock() = default;
    // Local date-time (days since 1899-12-30).
    virtual double Now() const;

    int PollIntervalMin = 10;  // the scheduler's next cycle after the start of one
    int TickMs = 1000;         // the scheduler's look at its clock
    int WatchMs = 100;         // the scheduler's look at the poll thread
    int IdlePauseMs = 10000;   // after a pass that found nothing due
    int DriverStartMs = 100;   // before the driver is started
    int LockLifetimeSec = 30;  // the queue lock's lease
    int LockWaitMs = 1000;     // one wait for the queue lock
    int ReleaseWaitSec = 30;   // the wait value of the release
};

// The clock in force (the real one unless a test set another). The object set must outlive its use.
DutyClock &dutyClock();
void setDutyClock(DutyClock *clock);

// A thread's stop request with a wait that it cuts short.
class StopFlag {
  public:
    void request();
    bool requested() const { return stop_.load(); }
    // Waits ms unless a stop is requested; true when stopped.
    bool sleep(int ms);
    void reset();

  private:
    std::atomic<bool> stop_{false};
    std::mutex m_;
    std::condition_variable cv_;
};

} // namespace dutyascue
