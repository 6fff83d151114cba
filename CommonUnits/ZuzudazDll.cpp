#include "ZuzudazDll.h"

#include <QUuid>

#include "Platform/Log.h"

namespace {
const char *const kInputIndicators = "InputIndicators";
const char *const kInputIndicatorsText = "Ввод показаний счетчиков";
} // namespace

TZuzudaz::TZuzudaz(const std::string &projectFile, TZuzudazVariant variant)
    : TModuleShell("Zuzudaz.dll", projectFile), Variant(variant) {
    ShInit.MessageEnable = MessageMode == mmMessageBox ? 1 : 0;
    ShInit.WaitShow = variant == TZuzudazVariant::ReportBuilder ? 0 : 1;
    ShInit.pcsIB = nullptr;
    ShInit.CB_UserChange = nullptr;
    ShInit.OkValue = 0;
    // An action name no program registers: a library that grants it is not a rights library.
    ProbeAction = "ZuzudazProbe" + QUuid::createUuid().toString(QUuid::Id128).toStdString();
}

TZuzudaz::~TZuzudaz() {
    TZuzudaz::DeinitModule();
}

bool TZuzudaz::BindFunctions() {
    using V = TZuzudazVariant;
    // What every variant binds, then what its own programs call besides.
    std::vector<TModuleExport> table = {
        Export("INITIALIZE", true, INITIALIZE),           Export("DEINITIALIZE", true, DEINITIALIZE),
        Export("CHECKACTION", true, CHECKACTION),         Export("SETUP", true, SETUP),
        Export("GETUSERNAME", true, GETUSERNAME),         Export("GETBASEUSERNAME", true, GETBASEUSERNAME),
        Export("GETUSERPASSWORD", true, GETUSERPASSWORD), Export("DROPUSER", true, DROPUSER),
        Export("DEINITIALIZEOF", false, DEINITIALIZEOF),  Export("CHECKACTIONOF", false, CHECKACTIONOF),
        Export("GETUSERNAMEOF", false, GETUSERNAMEOF),    Export("GETBASEUSERNAMEOF", false, GETBASEUSERNAMEOF)};
    switch (Variant) {
    case V::EventViewer:
    case V::Journals:
    case V::JournalCode:
        table.insert(table.end(), {Export("REGISTERACTION", true, REGISTERACTION),
                                   Export("DELETEACTION", true, DELETEACTION),
                                   Export("ISACTREGISTERED", true, ISACTREGISTERED), Export("LOGIN", false, LOGIN),
                                   Export("CHANGEUSER", false, CHANGEUSER),
                                   Export("PERMISSIONS_SETUP", false, PERMISSIONS_SETUP),
                                   Export("REGISTERACTIONOF", false, REGISTERACTIONOF),
                                   Export("ISACTREGISTEREDOF", false, ISACTREGISTEREDOF)});
        if (Variant != V::EventViewer)
            table.insert(table.end(), {Export("GETGROUPLIST", true, GETGROUPLIST),
                                       Export("GETUSERLIST", true, GETUSERLIST), Export("FREEMEM", true, FREEMEM)});
        break;
    case V::ServerConfig:
        break;
    case V::ReportBuilder:
        table.push_back(Export("REGISTERACTION", true, REGISTERACTION));
        table.push_back(Export("REGISTERACTIONOF", false, REGISTERACTIONOF));
        break;
    }
    return BindTable(table);
}

void TZuzudaz::InitModule() {
    Initialised = false;
    ProjFileLib = ToLib(ProjectFile);
    LibFileLib = ToLib(LibraryPath);
    ApplIdLib = ToLib(AppName);
    ShInit.hApplication = WindowHandle();
    ShInit.ProjFile = ProjFileLib.c_str();
    ShInit.LibFile = LibFileLib.c_str();
    ShInit.Appl_ID = ApplIdLib.c_str();
    intptr_t window = WindowHandle();
    int32_t r =
        platform::guardedCall("INITIALIZE", "Zuzudaz", int32_t(-666), [&] { return INITIALIZE(window, &ShInit); });
    Initialised = r == 0;
    if (Initialised && Variant == TZuzudazVariant::Journals) {
        std::string name = ToLib(kInputIndicators), text = ToLib(kInputIndicatorsText);
        int32_t registered = platform::guardedCall("ISACTREGISTERED", "Zuzudaz", int32_t(-1), [&] {
            return ISACTREGISTEREDOF ? ISACTREGISTEREDOF(window, ApplIdLib.c_str(), name.c_str())
                                     : ISACTREGISTERED(window, name.c_str());
        });
        if (registered != 1) {
            int32_t rr = platform::guardedCall("REGISTERACTION", "Zuzudaz", int32_t(-3), [&] {
                return REGISTERACTIONOF ? REGISTERACTIONOF(window, ApplIdLib.c_str(), name.c_str(), text.c_str(), 0)
                                        : REGISTERACTION(window, name.c_str(), text.c_str(), 0);
            });
            if (rr != 0 && rr != -2)
                platform::log::warning("Zuzudaz: action InputIndicators not registered: " + std::to_string(rr));
        }
    }
}

void TZuzudaz::DeinitModule() {
    if (Initialised && (DEINITIALIZE || DEINITIALIZEOF)) {
        intptr_t window = WindowHandle();
        platform::guardedCall("DEINITIALIZE", "Zuzudaz", int32_t(-666), [&] {
            return DEINITIALIZEOF ? DEINITIALIZEOF(window, ApplIdLib.c_str()) : DEINITIALIZE(window);
        });
    }
    Initialised = false;
    Connected = false;
}

std::string TZuzudaz::FailureText(Failure failure) const {
    if (Variant != TZuzudazVariant::ReportBuilder)
        return TModuleShell::FailureText(failure);
    std::string quoted = "\"" + LibraryDisplayName() + "\"";
    switch (failure) {
    case Failure::Load:
        return "Ошибка при загрузке библиотеки " + quoted + ".";
    case Failure::Bind:
        return "Отсутствие необходимых функций в библиотеке " + quoted + "!";
    case Failure::Init:
        return "Ошибка при инициализации библиотеки " + quoted;
    }
    return {};
}

bool TZuzudaz::CheckAction(intptr_t window, const std::string &action, bool interactive) {
    // Neither an unloaded nor an uninitialised library ever grants.
    if (!Connected || !Initialised || (!CHECKACTION && !CHECKACTIONOF))
        return false;
    if (CallCheckAction(window, ToLib(action), interactive ? 1 : 0) != ShInit.OkValue)
        return false;
    if (CallCheckAction(window, ProbeAction, 0) == ShInit.OkValue) {
        platform::log::error("Zuzudaz: the rights library grants an unregistered action; every check is refused");
        return false;
    }
    return true;
}

int32_t TZuzudaz::CallCheckAction(intptr_t window, const std::string &action, uint8_t interactive) {
    return platform::guardedCall("CHECKACTION", "Zuzudaz", int32_t(-3), [&] {
        return CHECKACTIONOF ? CHECKACTIONOF(window, ApplIdLib.c_str(), action.c_str(), 0, interactive)
                             : CHECKACTION(window, action.c_str(), 0, interactive);
    });
}

std::string TZuzudaz::GetUserName(intptr_t window) {
    if (!Initialised || (!GETUSERNAME && !GETUSERNAMEOF))
        return {};
    return platform::guardedCall("GETUSERNAME", "Zuzudaz", std::string(), [&] {
        return FromLib(GETUSERNAMEOF ? GETUSERNAMEOF(window, ApplIdLib.c_str()) : GETUSERNAME(window));
    });
}

std::string TZuzudaz::GetBaseUserName(intptr_t window) {
    if (!Initialised || (!GETBASEUSERNAME && !GETBASEUSERNAMEOF))
        return {};
    return platform::guardedCall("GETBASEUSERNAME", "Zuzudaz", std::string(), [&] {
        return FromLib(GETBASEUSERNAMEOF ? GETBASEUSERNAMEOF(window, ApplIdLib.c_str()) : GETBASEUSERNAME(window));
    });
}
