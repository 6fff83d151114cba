#pragma once
// The host services the package's objects and dialogs use, taken when the package is registered
// with a host; all null until then (objects then behave as in set-up mode).
#include "JVMOI.h"

struct THxHost {
    IJVPasspErrors2 *PasspErrors = nullptr;
    IJVParamPicker *ParamPicker = nullptr;
    IJVProjectInfo *ProjectInfo = nullptr;
    IJVModeInfo *ModeInfo = nullptr;
    IJVTransparency *Transparency = nullptr;
    IJVWritePas *WritePas = nullptr;
    IJVMnemoDialog *MnemoDialog = nullptr;
    IJVOpenDialog *OpenDialog = nullptr;
    IJVColorDialog *ColorDialog = nullptr;
};

const THxHost &HxHost();
// Takes the nine interfaces in their order; false at the first one the host lacks, which leaves
// the references as they were.
bool TakeHxHost(TJVControl *host);

// Host calls as the objects need them; each answers its neutral value without a host or when the
// host's call throws.
namespace hx {
bool AdjustMode();
QString ShortErrorString(uint8_t code);
QString PasspErrorString(const TPassp &state);
TColor AlarmColor(uint8_t zone);
bool PasspInfo(const TPasspHead &head, TPasspInfo &info);
void Transparency(bool &alphaBlend, uint8_t &alphaValue);
QString ProjectFolder(); // without a trailing separator; empty without a project
// The GUID of a mimic as the objects store it (braced or not); the null GUID for any other text.
TGUID MnemoId(const QString &text);
// The host's mimic choice starting at the stored mimic; true and the braced GUID when chosen.
bool ChooseMnemo(QString &mnemoId);
} // namespace hx
