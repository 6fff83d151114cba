/*
 * Takes the services of the host and then hands the indicator class to the registration procedure.
 * The services land in the globals of namespace statelamp; when a required one is refused they are
 * all cleared again and the class is not registered. Without a host that step is skipped and only
 * the class is offered.
 */
#include "StateLampRegisterAllClasses.h"

#include "StateLampUnit.h"

#include <QIcon>

namespace statelamp {

namespace {
// The type of ref selects the interface, and the bool lets the calls chain with &&, which stops at
// the first refusal.
template <class I> bool take(TJVControl *host, I *&ref) {
    ref = host->GetInterface<I>();
    return ref != nullptr;
}
} // namespace

bool RegisterAllIndicClasses(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        if (host) {
            ReleaseHost();
            const bool all = take(host, MnemoDialog) && take(host, ColorDialog) && take(host, FontDialog) &&
                             take(host, ParamPicker) && take(host, ProjectInfo) && take(host, WritePas) &&
                             take(host, OpenDialog) && take(host, Events) && take(host, Zuzudaz) &&
                             take(host, MnemoLoadErrors) && take(host, Transparency) &&
                             take(host, MnemoObjectInformation) && take(host, ExtensionsSettings) &&
                             take(host, Alarms) && take(host, WinReboot) && take(host, PasspErrors);
            if (!all) {
                ReleaseHost();
                return false;
            }
            FloatForms = host->GetInterface<IJVFloatForms>(); // may be missing
            DebugGroup = Events->OpenUserEventsGroup(QStringLiteral("Zolvar_Debug"), QString());
        }
        if (!registerProc)
            return false;
        QIcon icon;
        for (int size : {32, 16})
            icon.addFile(QStringLiteral(":/StateLamp/icons/statelamp_%1.png").arg(size), QSize(size, size));
        // The icon is a local, so the pointer to it holds only during this call.
        return registerProc(TGUID::parse("{C2BA9CF9-77D8-444F-B1EE-D030C2969E40}"), &TStateLamp::staticMetaObject,
                            QStringLiteral("Аналоговый индикатор"), QStringLiteral("Аналоговый индикатор"), &icon,
                            QStringLiteral("Стандартные"));
    } catch (...) {
        return false;
    }
}

} // namespace statelamp
