// The controllers of a project for the catalogue's controller branch (passports of types 222/223,
// metering points with their transformer ratios). Their configurations belong to the controller
// manager; until its configuration reader exists the project has no controllers here.
#include "PickerCatalogue.h"

namespace parampicker {

ControllerSource projectControllers() {
    return {};
}

} // namespace parampicker
