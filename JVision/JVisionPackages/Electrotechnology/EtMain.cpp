/*
 * Registers the package's three mimic classes with the host and holds the host services that the
 * dialogs and diagrams use. The service pointers stay null until a registration with a host
 * fetches them, so code that uses them must test them first.
 */
#include "EtMain.h"

#include "AllPowerVector.h"
#include "PhaseDiagram.h"
#include "PhaseDiagramVals.h"
#include "etTU.h"

#include <QIcon>
#include <QWidget>

namespace et {

IJVParamPicker4 *HostPicker = nullptr;
IJVColorDialog *HostColorDialog = nullptr;
IJVFontDialog *HostFontDialog = nullptr;

void ReleaseHost() {
    HostPicker = nullptr;
    HostColorDialog = nullptr;
    HostFontDialog = nullptr;
}

bool RegisterAllMnemoClasses(TRegisterMOClassProc registerProc, TJVControl *host) {
    if (!registerProc)
        return false;
    struct Row {
        const char *id;
        const QMetaObject *meta;
        const char *name;
        const char *icon;
    };
    const Row rows[] = {
        {"{1997AB18-C410-4A20-B676-8CBFB9B8C6CB}", &TAllPowerVector::staticMetaObject, "Вектор полной мощности",
         "POWERVECTOR"},
        {"{93C68F40-CC37-4785-A501-48025DB0161A}", &TPhaseDiagram::staticMetaObject, "Пофазная векторная диаграмма",
         "PHASEDIAGRAM"},
        {"{0E750BF3-80B1-4790-9298-59836464B8AA}", &TetTU::staticMetaObject, "Точка учета", "TU"},
    };
    const QString page = QStringLiteral("Электротехнические");
    // A refused class stops the run, and the rows registered before it are not withdrawn here.
    for (const Row &r : rows) {
        QIcon icon;
        for (int size : {16, 32})
            icon.addFile(QStringLiteral(":/Electrotechnology/icons/ICON_%1_%2.png").arg(QLatin1String(r.icon)).arg(size),
                         QSize(size, size));
        const QString name = QString::fromUtf8(r.name);
        if (!registerProc(TGUID::parse(r.id), r.meta, name, name, &icon, page))
            return false;
    }
    // Without a host the classes alone are enough, and services from an earlier call stay in
    // place.
    if (!host)
        return true;
    // The old pointers go first, so a failure below cannot leave a service of the previous host in
    // use.
    ReleaseHost();
    HostPicker = host->GetInterface<IJVParamPicker4>();
    if (!HostPicker)
        return false;
    HostColorDialog = host->GetInterface<IJVColorDialog>();
    if (!HostColorDialog)
        return false;
    HostFontDialog = host->GetInterface<IJVFontDialog>();
    return HostFontDialog != nullptr;
}

void DeinitPackage() { DestroyPhaseDiagramVals(); }

} // namespace et
