#pragma once
// Copies the server's log lines into its events group from a thread of its own, so that a module
// that logs never waits for the events library.
#include "CommonUnits/ProcessingModule.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace acqserver {

class EventsLogWriter {
  public:
    ~EventsLogWriter();
    void start(const TEventsTable *table, int32_t group);
    // Writes what is queued, then ends the thread.
    void stop();
    bool running() const;
    // Queues a log line (UTF-8; its date and colour tags are dropped).
    void post(const std::string &line);
    // Waits until everything queued is written.
    bool waitIdle(int timeoutMs);

    static constexpr size_t kQueueLimit = 10000;
    // True on the writer's own thread: lines logged there are not queued again.
    static bool onWriterThread();

  private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::condition_variable idle_;
    std::deque<std::string> queue_;
    bool stopping_ = false;
    bool busy_ = false;
    const TEventsTable *table_ = nullptr;
    int32_t group_ = -1;
    std::thread thread_;
};

} // namespace acqserver
