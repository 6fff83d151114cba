#pragma once
// The package-wide state of EmergencyObjects: the project folder and the host services taken at
// the registration with a host, shared by every object and dialog, and the generator of the
// demonstration values.
#include "JVMOI.h"

#include <QString>
#include <cstdint>

namespace emo {

extern QString ProjectFolder;
extern IJVParamPicker *HostPicker;
extern IJVParamPicker2 *HostPicker2;
extern IJVColorDialog *HostColorDialog;
extern IJVFontDialog *HostFontDialog;
extern IJVOpenDialog *HostOpenDialog;
extern IJVWritePassp *HostWritePassp;
extern IJVZuzudaz2 *HostZuzudaz;

// The registration as the export runs it: every class in table order, then (with a host) the
// project folder and the host services in their fixed order; false at the first failure.
bool RegisterAllMnemoClasses(TRegisterMOClassProc registerProc, TJVControl *host);
// Forgets the project folder and the host references.
void ReleaseHost();

// Seeds the demonstration generator from the clock (INITMOBPL).
void InitDemoRandom();
// Seeds it with a fixed value (tests).
void SeedDemoRandom(uint32_t seed);
// The next non-negative 31-bit integer of the generator.
int32_t DemoRandom();

} // namespace emo
