/*
 * Connects to the passport-picker library and offers its text lookups as ordinary strings. The
 * constructor loads and binds everything, and the wrappers test Loaded() before touching a
 * function pointer. Strings go out as windows-1251 and come back as UTF-8 copies. Shutdown runs in
 * a fixed order: the library's own deinitialisation first, then the base class clears the pointers
 * and unloads it. One shared instance is created on demand and lives until FreeParamPicker.
 */
#include "ParamPickerdll.h"

TParamPicker *ParamPicker = nullptr;

TParamPicker &ParamPickerInstance() {
    // The instance is kept even when its connection failed, so callers must still check Loaded().
    // Later calls here return the same object without trying to connect again.
    if (!ParamPicker)
        ParamPicker = new TParamPicker();
    return *ParamPicker;
}

void FreeParamPicker() {
    delete ParamPicker;
    // Resetting the pointer lets the next ParamPickerInstance call build a new instance, and makes
    // a second free harmless since deleting null does nothing.
    ParamPicker = nullptr;
}

TParamPicker::TParamPicker(const std::string &folder) : TModuleShell("ParamPicker.dll", std::string()) {
    MessageMode = mmSilent;
    if (!folder.empty())
        SetLibraryFolder(folder);
    // Failures stay silent whatever MessageMode says, because FailureMode is overridden to return
    // mmSilent; the constructor therefore finishes with Loaded() false.
    Connect();
}

TParamPicker::~TParamPicker() {
    // Has to happen here: the base destructor runs only its own DeinitModule, and by then this
    // class's function pointers are gone.
    TParamPicker::DeinitModule();
}

bool TParamPicker::BindFunctions() {
    // Every name is required, so a single absent export fails the whole binding, and
    // FreeOnBindFailure then unloads the library and nulls the pointers already found. Export
    // passes on only a slot's address, so nothing here checks that the signatures declared in the
    // header match the library.
    return BindTable({
        Export("SPINITIALIZE", true, SPINITIALIZE),
        Export("SPDEINITIALIZE", true, SPDEINITIALIZE),
        Export("SPSELECTPASSPORTBLEND", true, SPSELECTPASSPORTBLEND),
        Export("SPSHOWPASSPORTINFOBLEND", true, SPSHOWPASSPORTINFOBLEND),
        Export("SPGETPASSPORTINFORMATION", true, SPGETPASSPORTINFORMATION),
        Export("SPCLOSEINFORMATIONWINDOW", true, SPCLOSEINFORMATIONWINDOW),
        Export("CHANGEBROWSEPOSITION", true, CHANGEBROWSEPOSITION),
        Export("ENUMGROUPS", true, ENUMGROUPS),
        Export("ENUMGROUPS2", true, ENUMGROUPS2),
        Export("ENUMPASSPORTS", true, ENUMPASSPORTS),
        Export("GETCURRENTPOINT", true, GETCURRENTPOINT),
        Export("SPINITIALIZEJL", true, SPINITIALIZEJL),
        Export("SPINITIALIZEJL2", true, SPINITIALIZEJL2),
        Export("SPGETJLOGICADDRLIST", true, SPGETJLOGICADDRLIST),
        Export("SETBROWSEPOSITION", true, SETBROWSEPOSITION),
        Export("SELECTGROUP", true, SELECTGROUP),
        Export("SELECTJLOGIC", true, SELECTJLOGIC),
        Export("GETJLOGICNAME", true, GETJLOGICNAME),
        Export("SELECTJLOGICTU", true, SELECTJLOGICTU),
        Export("GETJLOGICTUNAME", true, GETJLOGICTUNAME),
        Export("GETPASSPORTBYFULLPATH", true, GETPASSPORTBYFULLPATH),
        Export("GETSTRINGIDBYFULLPATH", true, GETSTRINGIDBYFULLPATH),
        Export("GETFULLPATHBYSTRINGID", true, GETFULLPATHBYSTRINGID),
        Export("SELECTJLOGICTU1", true, SELECTJLOGICTU1),
        Export("GETIMAGELIST", true, GETIMAGELIST),
        Export("GETTUKT", true, GETTUKT),
        Export("GETGROUPNAME", true, GETGROUPNAME),
        Export("GETSTATIONNAME", true, GETSTATIONNAME),
        Export("ISJLOGICREFERENCEONSTATION", true, ISJLOGICREFERENCEONSTATION),
        Export("ISSTRINGPASSPORT", true, ISSTRINGPASSPORT),
        Export("GETTULIST", true, GETTULIST),
    });
}

void TParamPicker::DeinitModule() {
    // Connected is false after a failed bind, which keeps the call from going to a library that
    // was never fully bound.
    if (Connected && SPDEINITIALIZE) {
        const intptr_t window = WindowHandle();
        platform::guardedCall("SPDEINITIALIZE", "ParamPicker", 0, [&] {
            SPDEINITIALIZE(window);
            // The exported function returns nothing; this value only gives the lambda a result of
            // the same type as the 0 passed above.
            return 0;
        });
    }
    Initialised = false;
    // Makes a repeated call do nothing and Loaded() answer false, although the library itself
    // stays loaded until FreeLibrary.
    Connected = false;
}

std::string TParamPicker::FailureText(Failure failure) const {
    const std::string name = LibraryDisplayName();
    if (failure == Failure::Load)
        return "Не удалось загрузить DLL " + name;
    // Binding and initialisation failures share this text.
    return "Не все функции найдены в библиотеке " + name;
}

std::string TParamPicker::GetJLogicName(uint8_t station, uint8_t controller) {
    // An empty name can therefore mean no connection as well as a null text from the library.
    if (!Loaded())
        return {};
    // FromLib runs inside the guarded lambda, so the library-owned text is copied before another
    // call to the same entry point can replace it.
    return platform::guardedCall("GETJLOGICNAME", "ParamPicker", std::string(),
                                 [&] { return FromLib(GETJLOGICNAME(station, controller)); });
}

std::string TParamPicker::GetJLogicTUName(uint8_t station, uint8_t controller, uint16_t point, int32_t flag) {
    if (!Loaded())
        return {};
    return platform::guardedCall("GETJLOGICTUNAME", "ParamPicker", std::string(),
                                 [&] { return FromLib(GETJLOGICTUNAME(station, controller, point, flag)); });
}

std::string TParamPicker::GetStationName(int32_t station) {
    if (!Loaded())
        return {};
    return platform::guardedCall("GETSTATIONNAME", "ParamPicker", std::string(),
                                 [&] { return FromLib(GETSTATIONNAME(station)); });
}

std::string TParamPicker::GetGroupName(int32_t station, int32_t group, int32_t passportType) {
    if (!Loaded())
        return {};
    return platform::guardedCall("GETGROUPNAME", "ParamPicker", std::string(),
                                 [&] { return FromLib(GETGROUPNAME(station, group, passportType)); });
}

bool TParamPicker::GetPasspByFullPath(const std::string &path, TPasspState &state) {
    if (!Loaded())
        return false;
    // Kept in a variable so that the pointer passed below stays valid during the call.
    const std::string p = ToLib(path);
    // Only Head is handed over; the other fields of state keep what the caller put there. Without
    // a connection state is not touched at all.
    return platform::guardedCall("GETPASSPORTBYFULLPATH", "ParamPicker", false,
                                 [&] { return GETPASSPORTBYFULLPATH(p.c_str(), &state.Head) != 0; });
}
