#include "AlgorithmClasses.h"

namespace jreports {

void RegisterAlgorithmClasses(TAlgClassRegistry &registry) {
    // The classes join here as they are built; until then no add action is enabled and templates
    // keep their algorithms as they were read.
    (void)registry;
}

} // namespace jreports
