#pragma once
// Registration and the package-wide state of the script package: the host interfaces, the colour
// themes, the user event groups, the interpreter library and the run-time limit.
#include "ScriptTypes.h"

#include <memory>
#include <vector>

namespace platform::script {
class Library;
}

// TovScript_GUID
inline constexpr TGUID TovScript_GUID = TGUID::parse("{09472B43-222C-4F33-A7FF-48914BC194EF}");

struct TUserEventGroup {
    int Index = 0;
    QString Name;
    int32_t Handle = 0;
    QString Code = QStringLiteral("22");
    QString Description = QStringLiteral("JVisionScriptUserGroup");
};

struct TScriptsPackage {
    TJVControl *Host = nullptr;
    // the fifteen host interfaces, in the order they are asked for
    IJVMnemoDialog *MnemoDialog = nullptr;
    IJVColorDialog *ColorDialog = nullptr;
    IJVFontDialog *FontDialog = nullptr;
    IJVParamPicker *ParamPicker = nullptr;
    IJVProjectInfo *ProjectInfo = nullptr;
    IJVWritePassp *WritePassp = nullptr;
    IJVOpenDialog *OpenDialog = nullptr;
    IJVEvents *Events = nullptr;
    IJVZuzudaz *Zuzudaz = nullptr;
    IJVMnemoLoadErrors *MnemoLoadErrors = nullptr;
    IJVTransparency *Transparency = nullptr;
    IJVMnemoObjectInformation *MnemoObjectInformation = nullptr;
    IJVTPR_access *TPRAccess = nullptr;
    IJVPasspErrors *PasspErrors = nullptr;
    IJVExtensionsSettings *ExtensionsSettings = nullptr;

    TScriptThemes Themes;
    std::vector<TUserEventGroup> UserEventGroups;
    // [Scripts] RunTimeLimitSeconds of the installation settings; 0 switches the limit off
    int RunTimeLimitSeconds = 10;
};

TScriptsPackage &ScriptsPackage();
// The interpreter's library of the HMI profile, built once for the package.
std::shared_ptr<const platform::script::Library> ScriptsLibrary();

// Takes the fifteen interfaces from the host; false at the first one missing (nothing is kept).
bool TakeHostInterfaces(TJVControl *host);
void ReleaseHostInterfaces();
// Reads RunTimeLimitSeconds from the installation settings file.
void ReadScriptsSettings();
// The node "ScriptThemes" of the host's extension settings, or an empty node.
pugi::xml_node ScriptThemesNode();

// REGISTERALLMNEMOCLASSES
bool RegisterAllScriptsClasses(TRegisterMOClassProc registerProc, TJVControl *host);
