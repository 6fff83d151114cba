#pragma once
// The old-events cleaner: deletes, on its own connections, the events older than the storage time.
#include "Tdatabaseobject.h"

#include <atomic>
#include <memory>

namespace jec {

// State shared by the owner and a running cleaner: idle true = no cleaner runs (or stop asked).
struct CleanerState {
    std::atomic<bool> idle{true};
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{true};
};

class TDBClrThread {
  public:
    // Starts a detached cleaner with copies of the pair's connection settings.
    static void Start(const std::shared_ptr<CleanerState> &state, const evs::TDataBaseObject &pair, int storageDays);
    // Wait before deleting (five minutes; VERAN_JEVENTS_CLEANER_WAIT_MS shortens it for tests).
    static int waitMs();
    // Waits until every cleaner of the process has ended (at most timeoutMs).
    static void WaitAll(int timeoutMs);
};

} // namespace jec
