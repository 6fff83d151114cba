/*
 * Registers the package's classes with the host and keeps the host services and the random
 * generator for the whole package. Registration walks a table of classes and, given a host, then
 * fills the global pointers that objects and dialogs read. Those pointers stay null until that
 * succeeds and again after ReleaseHost.
 */
#include "Emo_main.h"

#include "Emo_TBarWithSets.h"
#include "Emo_TDiagnCodes.h"
#include "Emo_TValuesCurve.h"
#include "Emo_guids.h"

#include <QIcon>
#include <chrono>
#include <random>

namespace emo {

QString ProjectFolder;
IJVParamPicker *HostPicker = nullptr;
IJVParamPicker2 *HostPicker2 = nullptr;
IJVColorDialog *HostColorDialog = nullptr;
IJVFontDialog *HostFontDialog = nullptr;
IJVOpenDialog *HostOpenDialog = nullptr;
IJVWritePassp *HostWritePassp = nullptr;
IJVZuzudaz2 *HostZuzudaz = nullptr;

namespace {

std::mt19937 &generator() {
    // Built on first use with the standard default seed, so the sequence repeats from run to run
    // until one of the seeding functions is called.
    static std::mt19937 g(5489u);
    return g;
}

// Stores the answer even when it is null, so a failed request leaves no older pointer behind.
template <class I> bool take(TJVControl *host, I *&ref) {
    ref = host->GetInterface<I>();
    return ref != nullptr;
}

struct ClassRow {
    const TGUID *id;
    const QMetaObject *meta;
    const char *name;
    const char *icon;
};

} // namespace

void ReleaseHost() {
    ProjectFolder.clear();
    HostPicker = nullptr;
    HostPicker2 = nullptr;
    HostColorDialog = nullptr;
    HostFontDialog = nullptr;
    HostOpenDialog = nullptr;
    HostWritePassp = nullptr;
    HostZuzudaz = nullptr;
}

bool RegisterAllMnemoClasses(TRegisterMOClassProc registerProc, TJVControl *host) {
    if (!registerProc)
        return false;
    const ClassRow rows[] = {
        {&CLSID_ValuesCurve, &TValuesCurve::staticMetaObject, "Кривая значений", "CURVE"},
        {&CLSID_BarWithSets, &TBarWithSets::staticMetaObject, "Гистограмма с уставками", "BARWITHSETS"},
        {&CLSID_DiagnCodes, &TDiagnCodes::staticMetaObject, "Коды диагностики", "DIAGNCODES"},
    };
    const QString page = QStringLiteral("Противоаварийная автоматика");
    for (const ClassRow &r : rows) {
        // The icon lives for one turn of the loop, so a callback that wants to keep it must copy
        // it.
        QIcon icon;
        for (int size : {16, 32})
            icon.addFile(QStringLiteral(":/EmergencyObjects/icons/ICON_%1_%2.png").arg(QLatin1String(r.icon)).arg(size),
                         QSize(size, size));
        const QString name = QString::fromUtf8(r.name);
        if (!registerProc(*r.id, r.meta, name, name, &icon, page))
            return false;
    }
    // Without a host the classes alone are registered, and the globals keep what they held.
    if (!host)
        return true;
    // Cleared first so that a failure below cannot leave services of an earlier host in use.
    ReleaseHost();
    auto *info = host->GetInterface<IJVProjectInfo>();
    if (!info)
        return false;
    QString folder;
    info->GetProjectFolder(folder);
    ProjectFolder = folder;
    if (folder.isEmpty())
        return false;
    // The chain stops at the first missing service; those before it stay set and those after it
    // stay null.
    return take(host, HostPicker) && take(host, HostPicker2) && take(host, HostColorDialog) &&
           take(host, HostFontDialog) && take(host, HostOpenDialog) && take(host, HostWritePassp) &&
           take(host, HostZuzudaz);
}

void InitDemoRandom() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count() ^
                     std::chrono::system_clock::now().time_since_epoch().count();
    // Folds the upper half into the lower, so both halves affect the 32-bit seed.
    generator().seed(static_cast<uint32_t>(now ^ (now >> 32)));
}

void SeedDemoRandom(uint32_t seed) { generator().seed(seed); }

// Dropping the top bit keeps the number non-negative, on which the remainder in MakeDemoValue
// relies.
int32_t DemoRandom() { return static_cast<int32_t>(generator()() & 0x7FFFFFFFu); }

} // namespace emo
