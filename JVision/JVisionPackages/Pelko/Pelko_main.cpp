/*
 * Connects the package to its host. PelkoRegisterAllClasses first collects the host's services
 * into the global pointers and then offers the three diagram classes to the registration callback;
 * ReleasePelkoHost clears the pointers again. The picture and transparency helpers serve the
 * classes and dialogs, and the latter depends on one of those pointers.
 */
#include "Pelko_main.h"

#include "Diagram.h"
#include "KeldaChart.h"
#include "KeldaRadar.h"

#include <QFile>
#include <QWidget>

// Shared by the whole package and null without a host, so code that uses one has to check it
// first.
IJVMnemoDialog *JVMnemoDialog = nullptr;
IJVColorDialog *JVColorDialog = nullptr;
IJVFontDialog *JVFontDialog = nullptr;
IJVParamPicker *JVParamPicker = nullptr;
IJVProjectInfo *JVProjectInfo = nullptr;
IJVPasspWrite *JVPasspWrite = nullptr;
IJVOpenDialog *JVOpenDialog = nullptr;
IJVEvents *JVEvents = nullptr;
IJVZuzudaz *JVZuzudaz = nullptr;
IJVMnemoLoadErrors *JVMnemoLoadErrors = nullptr;
IJVTransparency *JVTransparency = nullptr;
IJVMnemoObjectInformation *JVMnemoObjectInformation = nullptr;
IJVTPR_access *JVTPR_access = nullptr;
IJVPasspErrors *JVPasspErrors = nullptr;

namespace {

// Releases the reference, then asks the host for it; false when the host does not answer.
template <class I> bool take(TJVControl *host, I *&ref) {
    // Cleared before the request, so that an exception from the host leaves null here and not a
    // pointer from an earlier registration.
    ref = nullptr;
    ref = host->GetInterface<I>();
    return ref != nullptr;
}

bool takeHost(TJVControl *host) {
    return take(host, JVMnemoDialog) && take(host, JVColorDialog) && take(host, JVFontDialog) &&
           take(host, JVParamPicker) && take(host, JVProjectInfo) && take(host, JVPasspWrite) &&
           take(host, JVOpenDialog) && take(host, JVEvents) && take(host, JVZuzudaz) &&
           take(host, JVMnemoLoadErrors) && take(host, JVTransparency) && take(host, JVMnemoObjectInformation) &&
           take(host, JVTPR_access) && take(host, JVPasspErrors);
}

// One class as the callback gets it: the id as GUID text, the name and comment as UTF-8.
struct ClassRow {
    const char *id;
    const QMetaObject *meta;
    const char *name;
    const char *comment;
};

} // namespace

bool PelkoRegisterAllClasses(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        // Without a host this step is skipped and registration goes on with the pointers as they
        // are.
        if (host && !takeHost(host))
            return false;
        // Checked only after the services, so even a call without a callback leaves them set.
        if (!registerProc)
            return false;
        const ClassRow rows[] = {
            {PelkoDiagramGUID, &TDiagram::staticMetaObject, "Диаграмма", "Круговая или столбиковая диаграмма"},
            {KeldaDiagramGUID, &TKeldaChart::staticMetaObject, "Параметрический график",
             "Ползучий график двух параметров с контролем зоны допусков"},
            {KeldaRadarGUID, &TKeldaRadar::staticMetaObject, "Диаграмма-радар", "Диаграмма-радар"},
        };
        const QIcon icon = PelkoIcon("DIAGRAMICON");
        bool result = false;
        for (const ClassRow &row : rows) {
            // The icon is passed by address and is a local variable, so the pointer is good only
            // until this function returns.
            result = registerProc(TGUID::parse(row.id), row.meta, QString::fromUtf8(row.name),
                                  QString::fromUtf8(row.comment), &icon, QString::fromUtf8(kPelkoPalettePage));
            if (!result)
                return false;
        }
        return result;
    } catch (...) {
        // An exception ends as a refusal; classes accepted before it are not withdrawn here.
        return false;
    }
}

void ReleasePelkoHost() {
    JVMnemoDialog = nullptr;
    JVColorDialog = nullptr;
    JVFontDialog = nullptr;
    JVParamPicker = nullptr;
    JVProjectInfo = nullptr;
    JVPasspWrite = nullptr;
    JVOpenDialog = nullptr;
    JVEvents = nullptr;
    JVZuzudaz = nullptr;
    JVMnemoLoadErrors = nullptr;
    JVTransparency = nullptr;
    JVMnemoObjectInformation = nullptr;
    JVTPR_access = nullptr;
    JVPasspErrors = nullptr;
}

// Collects the sizes that exist, for example ":/Pelko/icons/DIAGRAMICON_32.png" and the same with
// 16. With neither present the icon is empty.
QIcon PelkoIcon(const char *name) {
    QIcon icon;
    for (int size : {32, 16}) {
        const QString path = QStringLiteral(":/Pelko/icons/%1_%2.png").arg(QLatin1String(name)).arg(size);
        if (QFile::exists(path))
            icon.addFile(path, QSize(size, size));
    }
    return icon;
}

void ApplyPelkoTransparency(QWidget *form) {
    if (!form || !JVTransparency)
        return;
    try {
        // Scales the host's 0 to 255 to Qt's 0.0 to 1.0: 128 gives about 0.5. With blending off
        // the form is opaque, and if the host throws, it keeps the opacity it had.
        form->setWindowOpacity(JVTransparency->GetCurrentAlphaBlend() ? JVTransparency->GetCurrentAlphaBlendValue() / 255.0
                                                                      : 1.0);
    } catch (...) {
    }
}
