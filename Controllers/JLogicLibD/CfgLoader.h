#pragma once
// Loader of the configuration image: working copy, global parameter array, serial tasks.
#include <cstdint>

namespace rt {

constexpr int kHeaderSize = 46;

// Loads the image held by the runtime and initialises the serial tasks; 0 done, -1 failed.
int LoadAndPrepare();

} // namespace rt
