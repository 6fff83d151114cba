#pragma once
// The algorithm classes of the program, registered once when the main window is created, in the
// order of the add actions.
#include "Talgoritm.h"

namespace jreports {
void RegisterAlgorithmClasses(TAlgClassRegistry &registry);
}
