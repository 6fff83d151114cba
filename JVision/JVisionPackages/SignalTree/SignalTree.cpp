// The package's exports: the registration of the signal tree, and the binding of the acquisition
// client library the tree polls through (the HMI has initialised the library for the project).
#include "SignalTreeUnit.h"

#include "AcqSrvClnt.h"
#include "Platform/Log.h"

#include <QIcon>

namespace {

// Stores the host's answer even when it is null, so a failed lookup leaves ref cleared; the result
// lets the caller chain lookups with &&.
template <class I> bool take(TJVControl *host, I *&ref) {
    ref = host->GetInterface<I>();
    return ref != nullptr;
}

void releaseHost() {
    using namespace signaltree;
    ParamPicker = nullptr;
    FontDialog = nullptr;
    ColorDialog = nullptr;
    PasspErrors = nullptr;
    Transparency = nullptr;
    WritePas = nullptr;
    ModeInfo = nullptr;
}

} // namespace

JVISION_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        if (!registerProc)
            return false;
        {
            // The icon lives only in this block, so the pointer handed to registerProc is valid
            // just for that call.
            QIcon icon(QStringLiteral(":/SignalTree/icons/ICON_SIGNALTREE.png"));
            if (!registerProc(TGUID::parse("{AED8FF12-C194-4292-826E-71DCC45383CB}"), &TSignalTree::staticMetaObject,
                              QStringLiteral("Дерево параметров"), QStringLiteral("Дерево параметров"), &icon,
                              QStringLiteral("Стандартные")))
                return false;
        }
        // Registration alone counts as success: with no host the interface pointers stay as they
        // were.
        if (!host)
            return true;
        using namespace signaltree;
        // Earlier pointers are dropped first; && stops at the first missing interface, so the
        // later ones are then null and not left over from a previous host.
        releaseHost();
        if (take(host, ParamPicker) && take(host, FontDialog) && take(host, ColorDialog) && take(host, PasspErrors) &&
            take(host, Transparency) && take(host, WritePas) && take(host, ModeInfo))
            return true;
        // All or nothing: a partial set is cleared again before failure is reported.
        releaseHost();
        return false;
    } catch (...) {
        return false;
    }
}

JVISION_EXPORT void INITMOBPL() {
    try {
        if (!AcqSrvClnt::LoadAcqSrvClntDLL())
            platform::log::warning("SignalTree: the acquisition client library could not be bound");
    } catch (...) {
    }
}

JVISION_EXPORT void DEINITMOBPL() {
    try {
        AcqSrvClnt::FreeAcqSrvClntDLL();
    } catch (...) {
    }
}
