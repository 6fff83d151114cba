#pragma once
// Named locks of the journal database's synchronisation functions, shared by every process of the
// machine. Names and owners are texts of any SQL caller: bounded, hashed, never used as paths.

namespace tprudf {

// Without a name or an owner nothing is taken or released.
// 0 when the owner holds the lock now (it was free, lapsed or already its own; it then lapses
// lifetimeSec seconds from now), 1 when another owner held it for the whole wait or on any
// failure.
int waitForSyncObject(const char *name, const char *owner, int lifetimeSec, int waitMs) noexcept;
// 0 when a lock of that owner was released, 1 otherwise.
int releaseSyncObject(const char *name, const char *owner, int waitSec) noexcept;

} // namespace tprudf
