/*
 * Keeps one set of host interfaces for the whole package and wraps the calls on them. TakeHxHost
 * fills the set, and until it succeeds the wrappers find null pointers and fall back to neutral
 * answers. Exceptions from the host calls made here are swallowed, so paint and event code can use
 * the wrappers without its own handling.
 */
#include "HxHost.h"

#include "UprBase.h"

namespace {
// Shared by all objects of the package; a later successful TakeHxHost replaces the set. Nothing
// here deletes the interfaces.
THxHost hostRefs;
} // namespace

const THxHost &HxHost() {
    return hostRefs;
}

bool TakeHxHost(TJVControl *host) {
    if (!host)
        return false;
    // Collected in a local copy and published in one assignment, so objects never see a set that
    // is partly filled.
    THxHost h;
    if (!(h.PasspErrors = host->GetInterface<IJVPasspErrors2>()))
        return false;
    if (!(h.ParamPicker = host->GetInterface<IJVParamPicker>()))
        return false;
    if (!(h.ProjectInfo = host->GetInterface<IJVProjectInfo>()))
        return false;
    if (!(h.ModeInfo = host->GetInterface<IJVModeInfo>()))
        return false;
    if (!(h.Transparency = host->GetInterface<IJVTransparency>()))
        return false;
    if (!(h.WritePas = host->GetInterface<IJVWritePas>()))
        return false;
    if (!(h.MnemoDialog = host->GetInterface<IJVMnemoDialog>()))
        return false;
    if (!(h.OpenDialog = host->GetInterface<IJVOpenDialog>()))
        return false;
    if (!(h.ColorDialog = host->GetInterface<IJVColorDialog>()))
        return false;
    hostRefs = h;
    // UprBase gets its two interfaces here as well; PasspInfo below relies on that module.
    SetUprHost(h.ParamPicker, h.WritePas);
    return true;
}

namespace hx {

bool AdjustMode() {
    try {
        // Without an answer, set-up mode is assumed, so that objects such as the navigator do not
        // act on clicks.
        return !hostRefs.ModeInfo || hostRefs.ModeInfo->IsAdjustMode();
    } catch (...) {
        return true;
    }
}

QString ShortErrorString(uint8_t code) {
    QString text;
    try {
        if (hostRefs.PasspErrors)
            hostRefs.PasspErrors->GetShortErrorString(code, text);
    } catch (...) {
    }
    return text;
}

QString PasspErrorString(const TPassp &state) {
    QString text;
    try {
        if (hostRefs.PasspErrors)
            hostRefs.PasspErrors->GetPasspErrorString(&state, text);
    } catch (...) {
    }
    return text;
}

TColor AlarmColor(uint8_t zone) {
    try {
        if (hostRefs.ProjectInfo)
            return hostRefs.ProjectInfo->GetAlarmColor(zone);
    } catch (...) {
    }
    return TColor(0);
}

bool PasspInfo(const TPasspHead &head, TPasspInfo &info) {
    return UprPasspInfo(head, info);
}

void Transparency(bool &alphaBlend, uint8_t &alphaValue) {
    // Opaque defaults, set before the call so that the caller has usable values without a host.
    alphaBlend = false;
    alphaValue = 255;
    try {
        if (hostRefs.Transparency) {
            alphaBlend = hostRefs.Transparency->GetCurrentAlphaBlend();
            alphaValue = hostRefs.Transparency->GetCurrentAlphaBlendValue();
        }
    } catch (...) {
    }
}

QString ProjectFolder() {
    QString folder;
    try {
        if (hostRefs.ProjectInfo)
            hostRefs.ProjectInfo->GetProjectFolder(folder);
    } catch (...) {
    }
    // Strips every trailing separator, so "D:\Work\\" becomes "D:\Work" and callers can append
    // "/name" themselves.
    while (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    return folder;
}

TGUID MnemoId(const QString &text) {
    QString t = text.trimmed();
    // A GUID has 36 characters without braces and 38 with them; the bare form gets its braces
    // before parsing.
    if (t.size() == 36)
        t = QLatin1Char('{') + t + QLatin1Char('}');
    return TGUID::tryParse(t.toStdString()).value_or(TGUID{});
}

bool ChooseMnemo(QString &mnemoId) {
    if (!hostRefs.MnemoDialog)
        return false;
    // The id is the dialog's starting point and also receives the choice. mnemoId is written only
    // after success, so a cancel or an exception leaves it as it was.
    TGUID id = MnemoId(mnemoId);
    try {
        if (!hostRefs.MnemoDialog->SelectMnemo(id))
            return false;
    } catch (...) {
        return false;
    }
    mnemoId = id.toString();
    return true;
}

} // namespace hx
