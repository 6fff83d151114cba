/*
 * Passes passport changes from the threads that report them to the module handlers on one
 * dispatcher thread. post() puts a copy in queue_, and run() takes the whole queue at once and
 * calls the targets for each change. Two mutexes keep this apart: queueMutex_ guards the queue and
 * its flags and is free during handler calls, while targetsMutex_ is held for one change at a
 * time.
 */
#include "Broadcaster.h"

#include "Platform/ModuleLoader.h"

#include <algorithm>
#include <chrono>

namespace acqserver {

ChangeBroadcaster::~ChangeBroadcaster() {
    stop();
}

void ChangeBroadcaster::start() {
    if (thread_.joinable())
        return;
    {
        // Clearing the flag lets the broadcaster start again after a stop(); changes posted in
        // between are still queued and go out first.
        std::lock_guard lock(queueMutex_);
        stopping_ = false;
    }
    thread_ = std::thread([this] { run(); });
}

void ChangeBroadcaster::stop() {
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
    }
    queueCv_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void ChangeBroadcaster::addTarget(int slot, const std::string &module, Handler handler) {
    if (!handler)
        return;
    // An earlier entry for the slot is replaced. With slots 1 and 4 present, slot 3 is inserted
    // before 4, which keeps the vector sorted.
    std::lock_guard lock(targetsMutex_);
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [&](const Target &t) { return t.slot == slot; }),
                   targets_.end());
    auto at = std::find_if(targets_.begin(), targets_.end(), [&](const Target &t) { return t.slot > slot; });
    targets_.insert(at, Target{slot, module, handler});
}

void ChangeBroadcaster::removeTarget(int slot) {
    std::lock_guard lock(targetsMutex_);
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [&](const Target &t) { return t.slot == slot; }),
                   targets_.end());
}

void ChangeBroadcaster::clearTargets() {
    std::lock_guard lock(targetsMutex_);
    targets_.clear();
}

void ChangeBroadcaster::post(const TPasspState &state) {
    {
        std::lock_guard lock(queueMutex_);
        // At 65536 waiting changes the oldest makes room for the new one. A batch already taken by
        // run() does not count towards the limit.
        if (queue_.size() >= kQueueLimit) {
            queue_.pop_front();
            ++dropped_;
        }
        queue_.push_back(state);
    }
    queueCv_.notify_one();
}

size_t ChangeBroadcaster::dropped() const {
    std::lock_guard lock(queueMutex_);
    return dropped_;
}

bool ChangeBroadcaster::waitIdle(int timeoutMs) {
    std::unique_lock lock(queueMutex_);
    // An empty queue is not enough, since run() empties it before the handlers have seen the
    // batch; busy_ covers that time.
    return idleCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return queue_.empty() && !busy_; });
}

void ChangeBroadcaster::run() {
    std::deque<TPasspState> batch;
    for (;;) {
        {
            std::unique_lock lock(queueMutex_);
            busy_ = false;
            idleCv_.notify_all();
            queueCv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // The thread ends only once the queue is empty, so a stop still delivers what was
            // posted before it.
            if (queue_.empty() && stopping_)
                return;
            batch.swap(queue_);
            busy_ = true;
        }
        for (const TPasspState &change : batch) {
            // Locked anew for each change, so adding or removing a target waits for one change at
            // most, not the batch. A handler must not call those methods itself, as the mutex is
            // not recursive.
            std::lock_guard lock(targetsMutex_);
            for (const Target &t : targets_) {
                // Each handler gets its own copy, so what one writes into it does not reach the
                // next.
                TPasspState copy = change;
                platform::guardedCall("ONPARAMCHANGED", t.module.c_str(), int32_t(-666),
                                      [&] { return t.handler(&copy); });
            }
        }
        batch.clear();
    }
}

} // namespace acqserver
