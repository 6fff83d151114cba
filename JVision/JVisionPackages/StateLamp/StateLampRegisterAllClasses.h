#pragma once
// The registration of the pointer indicator: the host services first (with a host), then the class.
#include "JVMOI.h"

namespace statelamp {
bool RegisterAllIndicClasses(TRegisterMOClassProc registerProc, TJVControl *host);
}
