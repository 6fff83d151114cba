/*
 * Loads the acquisition client library at run time and fills a set of global procedure variables
 * with its exports. One table ties each export name to its variable and serves both binding and
 * clearing, so the two work on the same set. Loading, unloading and the loaded query take one
 * mutex around the shared module object; calls made through the variables do not take it. A caller
 * needs a successful load before using a variable, and a failed load or an unload sets them back
 * to null.
 */
#include "AcqSrvClnt.h"

#include "Platform/Cp1251.h"
#include "Platform/MessageBox.h"
#include "Platform/ModuleLoader.h"

#include <QGuiApplication>
#include <mutex>

namespace AcqSrvClnt {

TInitAcqSrvClnt InitAcqSrvClnt = nullptr;
TDeinitAcqSrvClnt DeinitAcqSrvClnt = nullptr;
TCreatePollingGroup CreatePollingGroup = nullptr;
TCreatePollingGroup2 CreatePollingGroup2 = nullptr;
TGroupProc DeletePollingGroup = nullptr;
TGroupProc ClearPollingGroup = nullptr;
TGroupProc ResumePollingGroup = nullptr;
TGroupProc SuspendPollingGroup = nullptr;
TGroupProc NeedStartPollingGroup = nullptr;
TGroupRecordProc AddPassportToPollingGroup = nullptr;
TGroupRecordProc DeletePassportFromPollingGroup = nullptr;
TSetGroupPollingPeriod SetGroupPollingPeriod = nullptr;
TGetPollingInfo GetPollingInfo = nullptr;
TWritePassport WritePassport = nullptr;
TReadHistoryPassport ReadHistoryPassport = nullptr;
TGetPassportError GetPassportError = nullptr;
TCopyPassportState CopyPassportState = nullptr;

namespace {

std::mutex libraryLock;
platform::Module library;

// Each entry holds the address of a variable, through which clearBindings also writes. An export
// left out here would be neither bound on load nor reset on unload, so a new variable needs its
// line in this table.
std::vector<platform::Binding> bindingTable() {
    using platform::slotOf;
    return {
        {"INITIALIZE", true, slotOf(InitAcqSrvClnt)},
        {"DEINITIALIZE", true, slotOf(DeinitAcqSrvClnt)},
        {"CREATEGROUP", true, slotOf(CreatePollingGroup)},
        {"CREATEGROUP2", true, slotOf(CreatePollingGroup2)},
        {"DELETEGROUP", true, slotOf(DeletePollingGroup)},
        {"CLEARGROUP", true, slotOf(ClearPollingGroup)},
        {"RESUMEGROUP", true, slotOf(ResumePollingGroup)},
        {"SUSPENDGROUP", true, slotOf(SuspendPollingGroup)},
        {"NEEDSTART", true, slotOf(NeedStartPollingGroup)},
        {"ADDPASSPORT", true, slotOf(AddPassportToPollingGroup)},
        {"DELETEPASSPORT", true, slotOf(DeletePassportFromPollingGroup)},
        {"SETPERIODOPROS", true, slotOf(SetGroupPollingPeriod)},
        {"GETINFOOPROS", true, slotOf(GetPollingInfo)},
        {"WRITEPASSPORT", true, slotOf(WritePassport)},
        {"READHISTORYPASSPORT", true, slotOf(ReadHistoryPassport)},
        {"GETPASSPORTERROR", true, slotOf(GetPassportError)},
        // The only safe read of a polled record: a copy under the group's lock.
        {"COPYPASSPORTSTATE", true, slotOf(CopyPassportState)},
    };
}

void clearBindings() {
    for (const platform::Binding &b : bindingTable())
        *b.slot = nullptr;
}

QString applicationTitle() {
    QString title = QGuiApplication::applicationDisplayName();
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

void showError(const QString &text) {
    platform::showMessageBox(QStringLiteral(" Ошибка !"), text, platform::MessageIcon::Error);
}

} // namespace

bool LoadAcqSrvClntDLL(const std::string &folder) {
    std::lock_guard<std::mutex> guard(libraryLock);
    // A repeated call succeeds without loading again, even when it names another folder: the
    // library loaded first stays.
    if (library.isLoaded())
        return true;
    std::string path = platform::platformFileName("AcqSrvClnt.dll");
    // A slash is added when folder lacks one, so "/opt/app" and "/opt/app/" lead to the same path.
    // An empty folder leaves the bare file name for load to resolve.
    if (!folder.empty())
        path = folder + (folder.back() == '/' ? "" : "/") + path;
    if (!library.load(path)) {
        clearBindings();
        showError(QStringLiteral("Не удалось загрузить необходимую библиотеку AcqSrvClnt.dll\n\rРабота программы '") +
                  applicationTitle() + QStringLiteral("' без этой библиотеки невозможна"));
        return false;
    }
    const std::vector<std::string> missing = platform::bindAll(library, bindingTable());
    // One missing name is enough to fail the load. The names are joined for the log line, as in
    // "GETINFOOPROS, NEEDSTART"; the message box does not list them.
    if (!missing.empty()) {
        std::string names;
        for (const std::string &n : missing)
            names += (names.empty() ? "" : ", ") + n;
        platform::log::debug("AcqSrvClnt: missing " + names);
        library.unload();
        // The exports that were found may already sit in their variables and would point into the
        // unloaded library.
        clearBindings();
        showError(QStringLiteral("В библиотеке AcqSrvClnt.dll не найдены необходимые процедуры\n\rРабота программы '") +
                  applicationTitle() + QStringLiteral("' невозможна"));
        return false;
    }
    return true;
}

void FreeAcqSrvClntDLL() {
    std::lock_guard<std::mutex> guard(libraryLock);
    clearBindings();
    library.unload();
}

bool AcqSrvClntLoaded() {
    std::lock_guard<std::mutex> guard(libraryLock);
    return library.isLoaded();
}

QString PassportErrorText(TWindow window, const TPasspState *record) {
    // Read once, so that the null test and the call use the same value.
    TGetPassportError fn = GetPassportError;
    if (!fn)
        return {};
    const char *text = fn(window, record);
    // Decoded into a QString before returning, because the library's text lasts only until this
    // thread's next call. A null text gives the same empty string as an unbound export.
    return text ? platform::qFromCp1251(text) : QString();
}

} // namespace AcqSrvClnt
