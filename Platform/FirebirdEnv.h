#pragma once
// The embedded Firebird engine runs from the project's own root (Classic mode, so that the
// programs of one station share their databases). FIREBIRD is set to it when the process
// starts (when unset), and FIREBIRD_LOCK (when unset) to the folder "firebird" of the
// machine-wide runtime folder, so that the engines of every account share one lock table;
// programs may call ensureFirebirdEnvironment() again at any time.
#include <string>

namespace platform {

// The root found beside the program (or through VERAN_FIREBIRD_ROOT); empty when none.
std::string firebirdRoot();
// The engine's lock folder for this machine (made group-shared when missing).
std::string firebirdLockFolder();
void ensureFirebirdEnvironment();

} // namespace platform
