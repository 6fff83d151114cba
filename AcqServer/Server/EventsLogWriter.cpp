/*
 * Moves log lines off the logging thread: post() trims a line and queues it, and the thread made
 * by start() takes lines out one at a time, converts them to CP1251 and hands them to
 * ADDEVENTTOGROUP. One mutex guards the queue, the table, the group and the flags, while the
 * library call runs outside it, so posting goes on during a slow call. stop() joins the thread
 * before it clears the table.
 */
#include "EventsLogWriter.h"

#include "Platform/Cp1251.h"
#include "Platform/Log.h"
#include "Platform/ModuleLoader.h"

#include <QRegularExpression>
#include <chrono>

namespace acqserver {
namespace {
thread_local bool writerThread = false;
}

bool EventsLogWriter::onWriterThread() {
    return writerThread;
}

EventsLogWriter::~EventsLogWriter() {
    stop();
}

void EventsLogWriter::start(const TEventsTable *table, int32_t group) {
    stop();
    if (!table || !table->ADDEVENTTOGROUP || group < 0)
        return;
    std::lock_guard lock(mutex_);
    table_ = table;
    group_ = group;
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
}

void EventsLogWriter::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable())
        thread_.join();
    std::lock_guard lock(mutex_);
    queue_.clear();
    table_ = nullptr;
    group_ = -1;
}

bool EventsLogWriter::running() const {
    std::lock_guard lock(mutex_);
    return table_ != nullptr && !stopping_;
}

void EventsLogWriter::post(const std::string &line) {
    // A line logged during the library call would otherwise queue a further line and so feed
    // itself without end.
    if (writerThread)
        return;
    static const QRegularExpression stamp("^\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d ");
    QString text = QString::fromStdString(platform::log::stripColourTags(line));
    text.remove(stamp);
    {
        std::lock_guard lock(mutex_);
        if (!table_ || stopping_)
            return;
        // A full queue gives up its oldest line, so the poster never waits for room.
        if (queue_.size() >= kQueueLimit)
            queue_.pop_front();
        queue_.push_back(text.toStdString());
    }
    cv_.notify_one();
}

bool EventsLogWriter::waitIdle(int timeoutMs) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return queue_.empty() && !busy_; });
}

void EventsLogWriter::run() {
    writerThread = true;
    for (;;) {
        std::string text;
        const TEventsTable *table = nullptr;
        int32_t group = -1;
        {
            std::unique_lock lock(mutex_);
            // Lowered under the lock that also guards the queue, so waitIdle() cannot see an empty
            // queue as idle while the last line is still being written.
            busy_ = false;
            idle_.notify_all();
            cv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // The thread ends on an empty queue, not on stopping_ alone: lines still waiting at
            // stop() are written first.
            if (queue_.empty())
                return;
            text = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            table = table_;
            group = group_;
        }
        const std::string bytes = platform::toCp1251(text);
        platform::guardedCall("ADDEVENTTOGROUP", "Events", int32_t(-1),
                              [&] { return table->ADDEVENTTOGROUP(group, bytes.c_str()); });
    }
}

} // namespace acqserver
