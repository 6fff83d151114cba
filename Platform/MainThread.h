#pragma once
// Library threads never touch widgets: they hand work to the main thread through this.
#include <functional>

namespace platform {

bool isMainThread();
// Runs fn on the main thread; waits for it when wait is true. Runs it at once when called on the
// main thread or when no application object exists.
void runOnMainThread(std::function<void()> fn, bool wait = true);

} // namespace platform
