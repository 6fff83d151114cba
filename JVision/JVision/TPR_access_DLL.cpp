/*
 * Loads the TPR_access library at run time and points the function variables of this namespace at
 * its exports. BindTprAccess builds the default path and passes it to BindTprAccessFrom, which
 * loads the module and fills the slots listed in table(). Binding is all or nothing: one missing
 * export undoes the rest. Callers must bind successfully before calling through a variable, and
 * must not do so after UnbindTprAccess.
 */
#include "TPR_access_DLL.h"

#include "Platform/Log.h"
#include "Platform/ModuleLoader.h"

namespace TPR_access_DLL {

// The variables are null until a bind and become null again on unbinding. Their types come from
// the declarations in TPRACCESS or from aliases, since the compiler cannot check a looked-up
// export against its signature.
decltype(TPRACCESS::INITIALIZE) INITIALIZE = nullptr;
decltype(TPRACCESS::DEINITIALIZE) DEINITIALIZE = nullptr;
decltype(TPRACCESS::SELECTDB) SELECTDB = nullptr;
decltype(TPRACCESS::GETDBINFO) GETDBINFO = nullptr;
decltype(TPRACCESS::SELECTDBPARAMS) SELECTDBPARAMS = nullptr;
decltype(TPRACCESS::SELECTDBPARAMSEX) SELECTDBPARAMSEX = nullptr;
decltype(TPRACCESS::GETDBPARAMINFO) GETDBPARAMINFO = nullptr;
decltype(TPRACCESS::GETDBPARAMSDATA) GETDBPARAMSDATA = nullptr;
decltype(TPRACCESS::GETDBPARAMSDATAUTC) GETDBPARAMSDATAUTC = nullptr;
TLimitedData GETDBPARAMSLIMITEDDATA = nullptr;
TLimitedData GETDBPARAMSLIMITEDDATAUTC = nullptr;
decltype(TPRACCESS::GETDBPARAMSINTEGRAL) GETDBPARAMSINTEGRAL = nullptr;
decltype(TPRACCESS::GETDBPARAMSINTEGRALUTC) GETDBPARAMSINTEGRALUTC = nullptr;
// The type is borrowed from the UTC twin, so both share one signature, yet table() binds each to
// an export of its own name. The derange pair below works the same way.
decltype(TPRACCESS::GETDBPARAMTIMESTATUTC) GETDBPARAMTIMESTAT = nullptr;
decltype(TPRACCESS::GETDBPARAMTIMESTATUTC) GETDBPARAMTIMESTATUTC = nullptr;
decltype(TPRACCESS::GETDBPARAMDERANGESTATUTC) GETDBPARAMDERANGESTAT = nullptr;
decltype(TPRACCESS::GETDBPARAMDERANGESTATUTC) GETDBPARAMDERANGESTATUTC = nullptr;
TParamByPassp GETDBPARAMBYPASSP = nullptr;
decltype(TPRACCESS::GETDBPARAMBYPASSPEX) GETDBPARAMBYPASSPEX = nullptr;
decltype(TPRACCESS::GETDBPARAMSONESAMPLE) GETDBPARAMSONESAMPLE = nullptr;
decltype(TPRACCESS::GETDBPARAMSONESAMPLEUTC) GETDBPARAMSONESAMPLEUTC = nullptr;
decltype(TPRACCESS::GETDBPARAMSONESAMPLEEXUTC) GETDBPARAMSONESAMPLEEXUTC = nullptr;
TAddSample ADDSAMPLEUTC = nullptr;
TDeleteSample DELETESAMPLEUTC = nullptr;
decltype(TPRACCESS::LOCALTIMETOUTC) LOCALTIMETOUTC = nullptr;
decltype(TPRACCESS::UTCTOLOCALTIME) UTCTOLOCALTIME = nullptr;
TDaysStat GETDBDAYSSTAT = nullptr;

namespace {

// The loaded state of this one module is the only record of being bound; no separate flag is kept.
platform::Module library;

// Pairs each export name with the address of its variable. Binding and clearing both walk this
// list, so a new function needs a row here, or its variable stays null even after a successful
// bind.
std::vector<platform::Binding> table() {
    using platform::slotOf;
    return {
        {"INITIALIZE", true, slotOf(INITIALIZE)},
        {"DEINITIALIZE", true, slotOf(DEINITIALIZE)},
        {"SELECTDB", true, slotOf(SELECTDB)},
        {"GETDBINFO", true, slotOf(GETDBINFO)},
        {"SELECTDBPARAMS", true, slotOf(SELECTDBPARAMS)},
        {"SELECTDBPARAMSEX", true, slotOf(SELECTDBPARAMSEX)},
        {"GETDBPARAMINFO", true, slotOf(GETDBPARAMINFO)},
        {"GETDBPARAMSDATA", true, slotOf(GETDBPARAMSDATA)},
        {"GETDBPARAMSDATAUTC", true, slotOf(GETDBPARAMSDATAUTC)},
        {"GETDBPARAMSLIMITEDDATA", true, slotOf(GETDBPARAMSLIMITEDDATA)},
        {"GETDBPARAMSLIMITEDDATAUTC", true, slotOf(GETDBPARAMSLIMITEDDATAUTC)},
        {"GETDBPARAMSINTEGRAL", true, slotOf(GETDBPARAMSINTEGRAL)},
        {"GETDBPARAMSINTEGRALUTC", true, slotOf(GETDBPARAMSINTEGRALUTC)},
        {"GETDBPARAMTIMESTAT", true, slotOf(GETDBPARAMTIMESTAT)},
        {"GETDBPARAMTIMESTATUTC", true, slotOf(GETDBPARAMTIMESTATUTC)},
        {"GETDBPARAMDERANGESTAT", true, slotOf(GETDBPARAMDERANGESTAT)},
        {"GETDBPARAMDERANGESTATUTC", true, slotOf(GETDBPARAMDERANGESTATUTC)},
        {"GETDBPARAMBYPASSP", true, slotOf(GETDBPARAMBYPASSP)},
        {"GETDBPARAMBYPASSPEX", true, slotOf(GETDBPARAMBYPASSPEX)},
        {"GETDBPARAMSONESAMPLE", true, slotOf(GETDBPARAMSONESAMPLE)},
        {"GETDBPARAMSONESAMPLEUTC", true, slotOf(GETDBPARAMSONESAMPLEUTC)},
        {"GETDBPARAMSONESAMPLEEXUTC", true, slotOf(GETDBPARAMSONESAMPLEEXUTC)},
        {"ADDSAMPLEUTC", true, slotOf(ADDSAMPLEUTC)},
        {"DELETESAMPLEUTC", true, slotOf(DELETESAMPLEUTC)},
        {"LOCALTIMETOUTC", true, slotOf(LOCALTIMETOUTC)},
        {"UTCTOLOCALTIME", true, slotOf(UTCTOLOCALTIME)},
        {"GETDBDAYSSTAT", true, slotOf(GETDBDAYSSTAT)},
    };
}

void clear() {
    for (const platform::Binding &b : table())
        *b.slot = nullptr;
}

} // namespace

bool BindTprAccessFrom(const std::string &file) {
    return platform::guardedCall("BindTprAccess", "TPR_access_DLL", false, [&] {
        // A loaded library wins over the argument: a second call with another path answers true
        // and keeps the first library. To switch files, call UnbindTprAccess first.
        if (library.isLoaded())
            return true;
        if (!library.load(file)) {
            platform::log::debug("Не удалось загрузить DLL: " + library.error());
            return false;
        }
        const auto missing = platform::bindAll(library, table());
        if (!missing.empty()) {
            // Only the first missing name is logged, though several may be absent.
            platform::log::debug("Не все функции найдены в DLL: " + missing.front());
            // The exports that were found are dropped too, and before the unload, so no variable
            // is left holding an address inside a library that is gone.
            clear();
            library.unload();
            return false;
        }
        return true;
    });
}

bool BindTprAccess() {
    // The parts are joined as they stand, so any path separator has to come from the helpers.
    return BindTprAccessFrom(platform::programFolder() + platform::platformFileName("TPR_access.dll"));
}

bool UnbindTprAccess() {
    // Variables first, then the module, as in the failed bind. The result reports the state after
    // unloading, so true means that nothing is loaded any more.
    clear();
    library.unload();
    return !library.isLoaded();
}

bool Bound() { return library.isLoaded(); }

} // namespace TPR_access_DLL
