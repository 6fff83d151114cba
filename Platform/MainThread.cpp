#include "MainThread.h"

#include "Log.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

namespace {

struct Call {
    std::function<void()> fn;
    bool waited = false;
    bool finished = false;
    std::exception_ptr error;
};

// The calls handed to the main thread; one queue for the event loop and waitServing alike.
struct Queue {
    std::mutex mutex;
    std::condition_variable queued;   // a call was added
    std::condition_variable finished; // a call was run
    std::deque<std::shared_ptr<Call>> calls;
};

Queue &queue() {
    static Queue *q = new Queue; // outlives static destruction: threads may still post at exit
    return *q;
}

void runCall(Call &c) {
    std::exception_ptr error;
    try {
        c.fn();
    } catch (...) {
        error = std::current_exception();
    }
    if (error && !c.waited) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            log::error(std::string("main-thread call failed: ") + e.what());
        } catch (...) {
            log::error("main-thread call failed");
        }
    }
    Queue &q = queue();
    std::lock_guard lock(q.mutex);
    // Handed over whole under the lock: the waiting thread alone releases the exception.
    c.error = std::move(error);
    c.finished = true;
    c.fn = nullptr;
    q.finished.notify_all();
}

std::shared_ptr<Call> takeOne() {
    Queue &q = queue();
    std::lock_guard lock(q.mutex);
    if (q.calls.empty())
        return nullptr;
    auto c = q.calls.front();
    q.calls.pop_front();
    return c;
}

} // namespace

bool isMainThread() {
    QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

int serveMainThreadCalls() {
    if (!isMainThread())
        return 0;
    int n = 0;
    while (auto c = takeOne()) {
        runCall(*c);
        ++n;
    }
    return n;
}

void runOnMainThread(std::function<void()> fn, bool wait) {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        fn();
        return;
    }
    auto c = std::make_shared<Call>();
    c->fn = std::move(fn);
    c->waited = wait;
    Queue &q = queue();
    {
        std::lock_guard lock(q.mutex);
        q.calls.push_back(c);
        q.queued.notify_all();
    }
    // The event loop drains the queue; a call already taken by waitServing leaves nothing to do.
    QMetaObject::invokeMethod(app, [] { serveMainThreadCalls(); }, Qt::QueuedConnection);
    if (!wait)
        return;
    std::exception_ptr error;
    {
        std::unique_lock lock(q.mutex);
        q.finished.wait(lock, [&] { return c->finished; });
        error = std::move(c->error);
    }
    if (error)
        std::rethrow_exception(error);
}

void waitServing(const std::function<bool()> &done, int pollMs) {
    const auto poll = std::chrono::milliseconds(pollMs > 0 ? pollMs : 1);
    if (!isMainThread()) {
        while (!done())
            std::this_thread::sleep_for(poll);
        return;
    }
    Queue &q = queue();
    for (;;) {
        serveMainThreadCalls();
        if (done())
            return;
        std::unique_lock lock(q.mutex);
        q.queued.wait_for(lock, poll, [&] { return !q.calls.empty(); });
    }
}

} // namespace platform
