#pragma once
// The diagram package: its registration with the host and the host services that its objects and
// dialogs share (all null until a registration with a host).
#include "JVMOI.h"

#include <QIcon>

extern IJVMnemoDialog *JVMnemoDialog;
extern IJVColorDialog *JVColorDialog;
extern IJVFontDialog *JVFontDialog;
extern IJVParamPicker *JVParamPicker;
extern IJVProjectInfo *JVProjectInfo;
extern IJVPasspWrite *JVPasspWrite;
extern IJVOpenDialog *JVOpenDialog;
extern IJVEvents *JVEvents;
extern IJVZuzudaz *JVZuzudaz;
extern IJVMnemoLoadErrors *JVMnemoLoadErrors;
extern IJVTransparency *JVTransparency;
extern IJVMnemoObjectInformation *JVMnemoObjectInformation;
extern IJVTPR_access *JVTPR_access;
extern IJVPasspErrors *JVPasspErrors;

// The palette page of the three classes.
inline constexpr const char *kPelkoPalettePage = "Дополнительные";

// The entry point's body: with a host the fourteen services in order first (false at the first one
// missing, nothing registered, the earlier ones kept); then TDiagram, TKeldaChart and TKeldaRadar,
// each only after the one before was accepted.
bool PelkoRegisterAllClasses(TRegisterMOClassProc registerProc, TJVControl *host);
// Every reference back to null.
void ReleasePelkoHost();

// The package's pictures: "DIAGRAMICON" (the classes' icon) and "MAINICON".
QIcon PelkoIcon(const char *name);
// A dialog's transparency as the host's.
void ApplyPelkoTransparency(QWidget *form);
