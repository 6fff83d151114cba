/* The driver contract compiles as C: drivers are C libraries. */
#include "MddDriver.h"

_Static_assert(sizeof(TMddInitRecord) == 168, "TMddInitRecord");
