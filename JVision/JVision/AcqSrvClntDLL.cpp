/*
 * Loads the acquisition client library at run time and publishes its exports as global function
 * pointers, which the rest of the program calls directly. One table pairs each export name with
 * its pointer, and both binding and clearing walk it, so the pointers are filled and reset as a
 * set. The flag that marks a usable library is raised only after loading and name lookup have both
 * succeeded. Two helpers at the end turn the library's windows-1251 answers into Qt strings and
 * cope with an unbound library.
 */
#include "AcqSrvClntDLL.h"

#include "Platform/Cp1251.h"
#include "Platform/Log.h"
#include "Platform/ModuleLoader.h"

#include <QCoreApplication>

namespace AcqSrvClntDLL {

AcqSrvClnt::TInitAcqSrvClnt INITIALIZE = nullptr;
AcqSrvClnt::TDeinitAcqSrvClnt DEINITIALIZE = nullptr;
AcqSrvClnt::TCreatePollingGroup CREATEGROUP = nullptr;
AcqSrvClnt::TCreatePollingGroup2 CREATEGROUP2 = nullptr;
AcqSrvClnt::TGroupProc DELETEGROUP = nullptr;
AcqSrvClnt::TGroupProc CLEARGROUP = nullptr;
AcqSrvClnt::TGroupProc SUSPENDGROUP = nullptr;
AcqSrvClnt::TGroupProc RESUMEGROUP = nullptr;
AcqSrvClnt::TGroupRecordProc ADDPASSPORT = nullptr;
AcqSrvClnt::TGroupRecordProc DELETEPASSPORT = nullptr;
AcqSrvClnt::TSetGroupPollingPeriod SETPERIODOPROS = nullptr;
AcqSrvClnt::TGetPollingInfo GETINFOOPROS = nullptr;
AcqSrvClnt::TWritePassport WRITEPASSPORT = nullptr;
TWritePassport2 WRITEPASSPORT2 = nullptr;
AcqSrvClnt::TReadHistoryPassport READHISTORYPASSPORT = nullptr;
AcqSrvClnt::TGroupProc NEEDSTART = nullptr;
AcqSrvClnt::TGetPassportError GETPASSPORTERROR = nullptr;
AcqSrvClnt::TCopyPassportState COPYPASSPORTSTATE = nullptr;
AcqSrvClnt::TCopyGroupStates COPYGROUPSTATES = nullptr;

namespace {

platform::Module library;
bool bound = false;

// Each row is the export name, whether binding fails without it, and the address of the pointer to
// fill. A new export needs its row here as well as its variable; without the row it is neither
// bound nor reset. COPYGROUPSTATES is the one row marked false, so its callers must test it for
// null even when Bound() is true.
std::vector<platform::Binding> table() {
    using platform::slotOf;
    return {
        {"INITIALIZE", true, slotOf(INITIALIZE)},
        {"DEINITIALIZE", true, slotOf(DEINITIALIZE)},
        {"CREATEGROUP", true, slotOf(CREATEGROUP)},
        {"CREATEGROUP2", true, slotOf(CREATEGROUP2)},
        {"DELETEGROUP", true, slotOf(DELETEGROUP)},
        {"CLEARGROUP", true, slotOf(CLEARGROUP)},
        {"SUSPENDGROUP", true, slotOf(SUSPENDGROUP)},
        {"RESUMEGROUP", true, slotOf(RESUMEGROUP)},
        {"ADDPASSPORT", true, slotOf(ADDPASSPORT)},
        {"DELETEPASSPORT", true, slotOf(DELETEPASSPORT)},
        {"SETPERIODOPROS", true, slotOf(SETPERIODOPROS)},
        {"GETINFOOPROS", true, slotOf(GETINFOOPROS)},
        {"WRITEPASSPORT", true, slotOf(WRITEPASSPORT)},
        {"WRITEPASSPORT2", true, slotOf(WRITEPASSPORT2)},
        {"READHISTORYPASSPORT", true, slotOf(READHISTORYPASSPORT)},
        {"NEEDSTART", true, slotOf(NEEDSTART)},
        {"GETPASSPORTERROR", true, slotOf(GETPASSPORTERROR)},
        {"COPYPASSPORTSTATE", true, slotOf(COPYPASSPORTSTATE)},
        {"COPYGROUPSTATES", false, slotOf(COPYGROUPSTATES)},
    };
}

void clear() {
    for (const platform::Binding &b : table())
        *b.slot = nullptr;
}

// Yields the address of the application object as an integer, not a real window handle; it is 0
// when no application object exists.
intptr_t appWindow() { return reinterpret_cast<intptr_t>(QCoreApplication::instance()); }

} // namespace

bool BindAcqSrvClntFrom(const std::string &file) {
    return platform::guardedCall("BindAcqSrvClnt", "AcqSrvClntDLL", false, [&] {
        // A repeated call keeps the library already bound and returns true without looking at
        // file, so switching to another file takes UnbindAcqSrvClnt first.
        if (bound)
            return true;
        if (!library.load(file)) {
            platform::log::debug("Не удалось загрузить DLL: " + library.error());
            clear();
            return false;
        }
        const std::vector<std::string> missing = platform::bindAll(library, table());
        if (!missing.empty()) {
            // Only the first missing name is logged; with two names absent the second shows up
            // once the first is supplied.
            platform::log::debug("Не найдены все функции в DLL: " + missing.front());
            library.unload();
            // Some pointers may have been filled before a name was found missing, and they would
            // point into the library just unloaded.
            clear();
            return false;
        }
        bound = true;
        return true;
    });
}

bool BindAcqSrvClnt() {
    // The folder and the file name are joined with nothing between them, so programFolder() has to
    // end with a separator.
    return BindAcqSrvClntFrom(platform::programFolder() + platform::platformFileName("AcqSrvClnt.dll"));
}

bool UnbindAcqSrvClnt() {
    return platform::guardedCall("UnbindAcqSrvClnt", "AcqSrvClntDLL", false, [&] {
        // DEINITIALIZE has to run first: clear() nulls its pointer and unload() removes the code
        // behind it.
        if (bound && DEINITIALIZE)
            DEINITIALIZE(appWindow());
        clear();
        library.unload();
        bound = false;
        return !library.isLoaded();
    });
}

bool Bound() { return bound; }

// A path of 300 characters comes back as its first 256; a shorter one is returned whole.
std::string LibraryPath() { return bound ? library.path().substr(0, 256) : std::string(); }

QString WritePassportText(TPasspState *record, int timeoutSeconds, TWaitProc wait) {
    if (!WRITEPASSPORT2)
        return QStringLiteral("Библиотека не инициализирована");
    const char *answer = WRITEPASSPORT2(0, record, timeoutSeconds, wait);
    // The text is converted into a QString here, so the result doesn't depend on the library's
    // buffer afterwards. A null answer becomes an empty string and so counts as success below.
    const QString text = answer ? platform::qFromCp1251(answer) : QString();
    // The literal compared here is Cyrillic and the one returned is Latin, so callers can test for
    // success against a single spelling. An answer already in Latin letters falls through and is
    // returned unchanged.
    if (text.isEmpty() || text == QStringLiteral("ОК"))
        return QStringLiteral("OK");
    return text;
}

QString PassportErrorText(TWindow window, const TPasspState *record) {
    if (!GETPASSPORTERROR)
        return {};
    const char *text = GETPASSPORTERROR(window, record);
    return text ? platform::qFromCp1251(text) : QString();
}

} // namespace AcqSrvClntDLL
