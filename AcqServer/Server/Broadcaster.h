#pragma once
// The change broadcaster: a module reports a changed passport, and one dispatcher thread hands a
// copy of it to ONPARAMCHANGED of every started module that exports it, in slot order. The
// reporting thread never runs another module's code.
#include "CommonUnits/ProcessingModule.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace acqserver {

class ChangeBroadcaster {
  public:
    using Handler = TONPARAMCHANGED;

    ~ChangeBroadcaster();
    void start();
    // Dispatches what is queued, then ends the thread.
    void stop();

    // Adds the handler of a started module; handlers are called in slot order.
    void addTarget(int slot, const std::string &module, Handler handler);
    // Removes it; returns after a call in progress into that module has ended.
    void removeTarget(int slot);
    void clearTargets();

    // Queues a copy (any thread). Beyond the queue limit the oldest change is dropped.
    void post(const TPasspState &state);
    // Waits until the queue is empty and no call is in progress (tests, shutdown).
    bool waitIdle(int timeoutMs);

    size_t dropped() const;
    static constexpr size_t kQueueLimit = 1 << 16;

  private:
    struct Target {
        int slot;
        std::string module;
        Handler handler;
    };
    void run();

    mutable std::mutex queueMutex_;
    std::condition_variable queueCv_;
    std::condition_variable idleCv_;
    std::deque<TPasspState> queue_;
    bool stopping_ = false;
    bool busy_ = false;
    size_t dropped_ = 0;

    std::mutex targetsMutex_; // held while one change is dispatched
    std::vector<Target> targets_;
    std::thread thread_;
};

} // namespace acqserver
