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
// The client library puts its own SIGTERM and SIGINT handlers in place at the first attachment
// and, when the program already had handlers then, closes every attachment on those signals.
// This lets it install them now, with the default actions in place (so they do nothing), and
// returns; handlers the program installs afterwards replace them. Once per process.
void settleFirebirdSignalHandlers();

} // namespace platform
