// Compiles the record layouts once, so that their static checks run in the library build.
#include "DA_Types.h"
