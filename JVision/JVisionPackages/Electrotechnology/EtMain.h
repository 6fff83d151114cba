#pragma once
// The package-wide state of Electrotechnology: the three host services taken at the registration
// with a host and the values window the phase diagrams share.
#include "JVMOI.h"

class QWidget;

namespace et {

extern IJVParamPicker4 *HostPicker;
extern IJVColorDialog *HostColorDialog;
extern IJVFontDialog *HostFontDialog;

// The registration as the export runs it: the classes in table order, then (with a host) the
// picker, colour and font services; false at the first failure.
bool RegisterAllMnemoClasses(TRegisterMOClassProc registerProc, TJVControl *host);
// Destroys the shared values window (the end of a project's use).
void DeinitPackage();
void ReleaseHost();

} // namespace et
