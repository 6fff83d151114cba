// A test library that lacks DEINITIALIZE.
#include <cstdint>
extern "C" {
int32_t INITIALIZE(intptr_t, void *) { return 0; }
}
