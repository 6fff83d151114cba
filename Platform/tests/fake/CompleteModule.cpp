// A test library with every export its binder asks for.
#include <cstdint>
extern "C" {
int32_t INITIALIZE(intptr_t, void *) { return 0; }
int32_t DEINITIALIZE(intptr_t) { return 0; }
int32_t OPTIONALNAME() { return 7; }
int32_t THROWS() { throw 1; }
}
