#pragma once
// Library threads never touch widgets: they hand work to the main thread through this.
#include <functional>

namespace platform {

bool isMainThread();
// Runs fn on the main thread; waits for it when wait is true. Runs it at once when called on the
// main thread or when no application object exists. An exception thrown by fn reaches a waiting
// caller; without a waiting caller it is logged. The calls run in the order they were handed over,
// from the main thread's event loop or from waitServing.
void runOnMainThread(std::function<void()> fn, bool wait = true);

// Waits until done() holds. On the main thread it runs the queued calls of runOnMainThread
// meanwhile (and nothing else of the event loop), so a thread that waits for one of them can end.
// done() is checked after every call run and at least every pollMs milliseconds.
void waitServing(const std::function<bool()> &done, int pollMs = 5);

// Runs the calls queued so far on the main thread; returns how many ran. For event-loop-free
// code (tests, shutdown paths); a no-op off the main thread.
int serveMainThreadCalls();

} // namespace platform
