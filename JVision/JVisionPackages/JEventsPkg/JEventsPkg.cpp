// The entry points of JEventsPkg: the extension role (the events window) and the object role (the
// mimic object TEventsList), sharing the package state and the event model.
#include "Eventslist.h"
#include "Frmevsautoload.h"
#include "JEventsModel.h"
#include "Log.h"

#include <QMenu>
#include <QPixmap>
#include <utility>

namespace {

// True from the moment REGISTERALLMNEMOCLASSES has taken everything it needs from the host until
// DEINITMOBPL. While it is set, forgetUnused keeps the section, project file and picker even when
// there is no window.
bool g_objectRole = false;

// A null e stands for an exception of unknown type, caught by catch (...), which has no text to
// add. The entry points log through here and return normally, so no exception crosses into the
// host.
void logFailure(const char *where, const std::exception *e) {
    platform::log::error(std::string("JEventsPkg: ") + where + " failed" + (e ? std::string(": ") + e->what() : ""));
}

// The critical section and the project file of the host; false when either is missing.
bool takeProject(TJVControl *host, jevpkg::TPackageState &st) {
    IJVIBCriticalSecton *cs = host->GetInterface<IJVIBCriticalSecton>();
    std::recursive_mutex *section = cs ? cs->GetIBCriticalSecton() : nullptr;
    if (!section)
        return false;
    IJVProjectInfo *info = host->GetInterface<IJVProjectInfo>();
    if (!info)
        return false;
    QString file;
    info->GetProjectFileName(file);
    if (file.isEmpty())
        return false;
    // The state is written only after both the section and a non-empty file name are found, so a
    // false result leaves st as it was.
    st.CS = section;
    st.ProjectFile = file.toStdString();
    return true;
}

// After a role stopped: what no role needs any more is forgotten.
void forgetUnused() {
    jevpkg::TPackageState &st = jevpkg::PkgState();
    // The dock sites and transparency serve the window alone, so they go with it even while the
    // object role goes on. Callers must clear Window or g_objectRole before calling, since both
    // tests read the current values.
    if (!st.Window) {
        st.DockSites = nullptr;
        st.Transparency = nullptr;
    }
    if (!st.Window && !g_objectRole) {
        st.CS = nullptr;
        st.ProjectFile.clear();
        st.Picker = nullptr;
    }
}

} // namespace

JVISION_EXPORT void DEINITAUTOLOADEDBPL() {
    try {
        jevpkg::TPackageState &st = jevpkg::PkgState();
        // The window goes first, while the model reference and the host pointers are still in
        // place for its destructor. The exchange empties st.Window before the delete, so code
        // reached from the destructor finds no window in the state. forgetUnused comes last
        // because it looks at st.Window.
        delete std::exchange(st.Window, nullptr);
        jevpkg::FreeEventsModel(st.ExtensionModel);
        forgetUnused();
    } catch (const std::exception &e) {
        logFailure("DEINITAUTOLOADEDBPL", &e);
    } catch (...) {
        logFailure("DEINITAUTOLOADEDBPL", nullptr);
    }
}

JVISION_EXPORT bool INITAUTOLOADEDBPL(TJVControl *host, QMenu *plugInsMenu, QMenu *adjustMenu,
                                      unsigned char description[256]) {
    try {
        if (description)
            JVMOI::SetDescription(description, QStringLiteral("Просмотр событий"));
        // Without a host the call only fills in the description; it reports success and leaves the
        // package state alone.
        if (!host)
            return true;
        jevpkg::TPackageState &st = jevpkg::PkgState();
        // A second initialisation tears the first one down; otherwise the old window's pointer
        // would be overwritten and the window leaked.
        if (st.Window)
            DEINITAUTOLOADEDBPL();
        // The host's values are gathered in a copy, so any early return below leaves the shared
        // state, which the object role may be using, unchanged.
        jevpkg::TPackageState taken = st;
        if (!takeProject(host, taken))
            return false;
        IJVExtensionsSettings *settings = host->GetInterface<IJVExtensionsSettings>();
        if (!settings)
            return false;
        pugi::xml_node node;
        settings->GetSettingsXMLNodeIntf(QStringLiteral("Events"), node);
        if (!node)
            return false;
        IJVDockSites *dockSites = host->GetInterface<IJVDockSites>();
        IJVTransparency *transparency = host->GetInterface<IJVTransparency>();
        IJVParamPicker5 *picker = host->GetInterface<IJVParamPicker5>();
        if (!dockSites || !transparency || !picker)
            return false;
        // Nothing can be refused from here on, so the values are committed together. This must
        // precede AcquireModel, which takes no arguments and relies on the state for the project,
        // section and picker.
        st.CS = taken.CS;
        st.ProjectFile = taken.ProjectFile;
        st.DockSites = dockSites;
        st.Transparency = transparency;
        st.Picker = picker;
        // When the object role already holds a model of the project, this shares it instead of
        // loading a second one.
        st.ExtensionModel = jevpkg::AcquireModel();
        st.Window = new TfrmEvsAutoLoad(node);
        if (plugInsMenu)
            plugInsMenu->addAction(st.Window->ViewItem);
        if (adjustMenu)
            adjustMenu->addAction(st.Window->SettingsItem);
        st.Window->LoadSettings();
        return true;
    } catch (const std::exception &e) {
        logFailure("INITAUTOLOADEDBPL", &e);
    } catch (...) {
        logFailure("INITAUTOLOADEDBPL", nullptr);
    }
    return false;
}

JVISION_EXPORT void NOTIFYAUTOLOADEDBPL(int32_t code) {
    try {
        TfrmEvsAutoLoad *w = jevpkg::PkgState().Window;
        // Notifications that arrive before the window is created or after it is deleted are
        // ignored.
        if (!w)
            return;
        switch (code) {
        case nbWorkMode: w->SetAdjustMode(false); break;
        case nbAdjustMode: w->SetAdjustMode(true); break;
        case nbTransparencyChanged: w->ApplyTransparency(); break;
        default: break;
        }
    } catch (const std::exception &e) {
        logFailure("NOTIFYAUTOLOADEDBPL", &e);
    } catch (...) {
        logFailure("NOTIFYAUTOLOADEDBPL", nullptr);
    }
}

JVISION_EXPORT bool REGISTERALLMNEMOCLASSES(TRegisterMOClassProc registerProc, TJVControl *host) {
    try {
        if (registerProc) {
            QPixmap pm;
            const std::string ico = evs::defaultIcon(0);
            // If the icon data cannot be decoded the pixmap stays null, and the class is then
            // registered with a null icon pointer instead of an empty icon.
            pm.loadFromData(reinterpret_cast<const uchar *>(ico.data()), uint(ico.size()), "ICO");
            const QIcon icon(pm);
            registerProc(TEventsList::ClassID, &TEventsList::staticMetaObject, QStringLiteral("Список событий"),
                         QStringLiteral("Список событий"), pm.isNull() ? nullptr : &icon,
                         QStringLiteral("События и алармы"));
        }
        if (!host)
            return true;
        jevpkg::TPackageState &st = jevpkg::PkgState();
        // As in INITAUTOLOADEDBPL, a copy is filled first, so a host that lacks an interface
        // changes nothing.
        jevpkg::TPackageState taken = st;
        if (!takeProject(host, taken))
            return false;
        IJVParamPicker5 *picker = host->GetInterface<IJVParamPicker5>();
        if (!picker)
            return false;
        st.CS = taken.CS;
        st.ProjectFile = taken.ProjectFile;
        st.Picker = picker;
        // Set last, once nothing can fail any more. The model is not loaded here; INITMOBPL does
        // that from the values stored above.
        g_objectRole = true;
        return true;
    } catch (const std::exception &e) {
        logFailure("REGISTERALLMNEMOCLASSES", &e);
    } catch (...) {
        logFailure("REGISTERALLMNEMOCLASSES", nullptr);
    }
    return false;
}

JVISION_EXPORT void INITMOBPL() {
    try {
        jevpkg::TPackageState &st = jevpkg::PkgState();
        // A repeated call keeps the reference already held. With the extension role running,
        // AcquireModel hands out that role's model.
        if (!st.ObjectModel)
            st.ObjectModel = jevpkg::AcquireModel();
    } catch (const std::exception &e) {
        logFailure("INITMOBPL", &e);
    } catch (...) {
        logFailure("INITMOBPL", nullptr);
    }
}

JVISION_EXPORT void DEINITMOBPL() {
    try {
        jevpkg::TPackageState &st = jevpkg::PkgState();
        jevpkg::FreeEventsModel(st.ObjectModel);
        // The flag has to be cleared before forgetUnused, or the section, project file and picker
        // would be kept. Event lists that are still alive hold their own model references, so
        // releasing the role's reference does not free the model under them.
        g_objectRole = false;
        forgetUnused();
    } catch (const std::exception &e) {
        logFailure("DEINITMOBPL", &e);
    } catch (...) {
        logFailure("DEINITMOBPL", nullptr);
    }
}
