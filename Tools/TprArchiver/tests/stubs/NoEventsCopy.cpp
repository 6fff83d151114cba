// A library with the process-parameter copy only: the binding must refuse it.
#include <cstdint>

extern "C" const char *MAKEJDBCOPY(const char *, const char *, const char *, const char *, double, double, int32_t,
                                   const char *, void *, void *) {
    return "";
}
