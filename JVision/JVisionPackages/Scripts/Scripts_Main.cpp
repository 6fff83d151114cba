/*
 * Sets the script package up and tears it down on behalf of the host, with all state kept in one
 * package object. INITMOBPL loads the run-time limit; REGISTERALLMNEMOCLASSES takes the host
 * interfaces, registers the script class and fills the themes; DEINITMOBPL drops the interfaces.
 * These exported entry points catch every exception, so a failure reaches the host as false or not
 * at all.
 */
#include "Scripts_Main.h"

#include "Platform/IniFile.h"
#include "Platform/InstallSettings.h"
#include "Platform/Log.h"
#include "Platform/Script/Ui/ClassLibrary.h"
#include "TovScript.h"

#include <QIcon>

// Q_INIT_RESOURCE must not be used inside a namespace, hence this wrapper at global scope.
static void initScriptsResources() { Q_INIT_RESOURCE(Scripts); }

TScriptsPackage &ScriptsPackage() {
    static TScriptsPackage package;
    return package;
}

std::shared_ptr<const platform::script::Library> ScriptsLibrary() {
    static std::shared_ptr<const platform::script::Library> lib = platform::script::ui::makeHmiLibrary();
    return lib;
}

namespace {
// The interface type is deduced from the pointer passed, so take(host, p.Events) asks for
// IJVEvents.
template <class I> bool take(TJVControl *host, I *&out) {
    out = host->GetInterface<I>();
    return out != nullptr;
}
} // namespace

bool TakeHostInterfaces(TJVControl *host) {
    TScriptsPackage p; // filled aside: nothing is kept unless all fifteen are there
    p.Host = host;
    if (!take(host, p.MnemoDialog) || !take(host, p.ColorDialog) || !take(host, p.FontDialog) ||
        !take(host, p.ParamPicker) || !take(host, p.ProjectInfo) || !take(host, p.WritePassp) ||
        !take(host, p.OpenDialog) || !take(host, p.Events) || !take(host, p.Zuzudaz) ||
        !take(host, p.MnemoLoadErrors) || !take(host, p.Transparency) || !take(host, p.MnemoObjectInformation) ||
        !take(host, p.TPRAccess) || !take(host, p.PasspErrors) || !take(host, p.ExtensionsSettings))
        return false;
    // Copied field by field because assigning p whole would also reset the themes, the event
    // groups and the limit (a limit of 60 would fall back to 10). A new interface has to be added
    // both above and here.
    TScriptsPackage &s = ScriptsPackage();
    s.Host = p.Host;
    s.MnemoDialog = p.MnemoDialog;
    s.ColorDialog = p.ColorDialog;
    s.FontDialog = p.FontDialog;
    s.ParamPicker = p.ParamPicker;
    s.ProjectInfo = p.ProjectInfo;
    s.WritePassp = p.WritePassp;
    s.OpenDialog = p.OpenDialog;
    s.Events = p.Events;
    s.Zuzudaz = p.Zuzudaz;
    s.MnemoLoadErrors = p.MnemoLoadErrors;
    s.Transparency = p.Transparency;
    s.MnemoObjectInformation = p.MnemoObjectInformation;
    s.TPRAccess = p.TPRAccess;
    s.PasspErrors = p.PasspErrors;
    s.ExtensionsSettings = p.ExtensionsSettings;
    return true;
}

// The pointers are only forgotten, not deleted. The event groups are emptied, the themes return to
// the built-in ones and the limit survives.
void ReleaseHostInterfaces() {
    TScriptsPackage &s = ScriptsPackage();
    int limit = s.RunTimeLimitSeconds;
    s = TScriptsPackage();
    s.RunTimeLimitSeconds = limit;
    BuildDefaultThemes(s.Themes);
}

void ReadScriptsSettings() {
    int limit = 10;
    std::string file = install::settingsFile();
    if (!file.empty()) {
        platform::IniFile ini(file);
        // Clamped while still 64 bits wide, before the narrowing to int: -5 becomes 0, which
        // switches the limit off, and 100000 becomes 86400.
        if (ini.load())
            limit = static_cast<int>(std::clamp<int64_t>(ini.readInteger("Scripts", "RunTimeLimitSeconds", 10), 0, 86400));
    }
    ScriptsPackage().RunTimeLimitSeconds = limit;
}

pugi::xml_node ScriptThemesNode() {
    pugi::xml_node node;
    if (IJVExtensionsSettings *s = ScriptsPackage().ExtensionsSettings) {
        try {
            s->GetSettingsXMLNodeIntf(QStringLiteral("ScriptThemes"), node);
        } catch (...) {
            // Whatever was set before the exception is discarded, so callers see an empty node,
            // which tests as false.
            node = pugi::xml_node();
        }
    }
    return node;
}

bool RegisterAllScriptsClasses(TRegisterMOClassProc registerProc, TJVControl *host) {
    if (!registerProc)
        return false;
    // Comes before the registration, so a host lacking an interface gets no class registered. A
    // null host is accepted and leaves the built-in themes.
    if (host && !TakeHostInterfaces(host))
        return false;
    initScriptsResources();
    bool ok;
    {
        const QIcon icon(QStringLiteral(":/Scripts/ICON_SCRIPT.png"));
        ok = registerProc(TovScript_GUID, &TTovScript::staticMetaObject, QStringLiteral("Скрипт"),
                          QStringLiteral("Скрипт"), icon.isNull() ? nullptr : &icon, QStringLiteral("Скрипты"));
    }
    TScriptsPackage &s = ScriptsPackage();
    BuildDefaultThemes(s.Themes);
    if (host) {
        try {
            if (pugi::xml_node node = ScriptThemesNode())
                ReadThemesNode(s.Themes, node);
        } catch (...) {
            // The reading may have stopped halfway, so the mixture is replaced by the built-in
            // themes.
            BuildDefaultThemes(s.Themes);
        }
    }
    return ok;
}

JVISION_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        return RegisterAllScriptsClasses(registerProc, host);
    } catch (...) {
        return false;
    }
}

JVISION_EXPORT void INITMOBPL() {
    try {
        ReadScriptsSettings();
    } catch (...) {
    }
}

JVISION_EXPORT void DEINITMOBPL() {
    try {
        ReleaseHostInterfaces();
    } catch (...) {
    }
}
