#pragma once
// The embedded Firebird engine runs from the project's own root (Classic mode, so that the
// programs of one station share their databases). FIREBIRD is set to it when the process
// starts (when unset); programs may call ensureFirebirdEnvironment() again at any time.
#include <string>

namespace platform {

// The root found beside the program (or through VERAN_FIREBIRD_ROOT); empty when none.
std::string firebirdRoot();
void ensureFirebirdEnvironment();

} // namespace platform
