// The package's registration and start-up: the host checks, the three classes, the data module of
// the open project with the archive binding and the picker initialisation, and the host services.
#include "PkgState.h"

#include "DspJBtn.h"
#include "DspJInfoBtn.h"
#include "DspJRecBtn.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "DspField.h"
#include "DspMessageBox.h"
#include "EdExtRef.h"
#include "EdJRecRef.h"
#include "Metering.h"
#include "SettingsFiles.h"

#include "CommonUnits/ParamPickerdll.h"
#include "CommonUnits/Tpracs.h"
#include "Platform/Log.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMainWindow>
#include <dlfcn.h>

namespace dsppkg {

State &state() {
    // Never destroyed: at process exit the libraries it binds may be gone already, and a project
    // still open then needs no orderly end (DEINITMOBPL is where it ends).
    static State *s = new State;
    return *s;
}

namespace {

// The folder the archive and picker libraries come from: the folder above JVisionPackages when the
// package was loaded from there, else the program folder.
std::string libraryFolder() {
    const State &s = state();
    if (!s.libraryFolder.empty())
        return s.libraryFolder;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&libraryFolder), &info) && info.dli_fname) {
        const QFileInfo self(QString::fromLocal8Bit(info.dli_fname));
        if (self.absoluteDir().dirName() == QLatin1String("JVisionPackages"))
            return QFileInfo(self.absolutePath()).absolutePath().toStdString() + "/";
    }
    return platform::programFolder();
}

// What the journal code asks of the deliverable: the host's rights and user, its archive-parameter
// chooser, the host's lock, the package's caption prefix and the widget message box.
void installProfile() {
    journaldb::BuildProfile &p = journaldb::buildProfile();
    // The widget message box and busy cursor, unless the process set its own already.
    if (!p.messageBox)
        journaldialogs::installWidgetProfile();
    p.captionPrefix = kCaptionPrefix;
    p.databaseLock = state().lock;
    journalcore::useRightsOfHost([] { return hostInterface<IJVZuzudaz2>(); });
    journalcore::useParamChooserOfHost([] { return hostInterface<IJVTPR_access>(); });
}

// The archive binding and the picker initialisation of INITIALIZE, released.
void releaseArchiveAndPicker() {
    State &s = state();
    if (s.archive) {
        journalcore::useArchiveReaderOf(nullptr);
        s.archive.reset();
    }
    if (s.pickerInitialised && ParamPicker && ParamPicker->Loaded() && ParamPicker->SPDEINITIALIZE)
        ParamPicker->SPDEINITIALIZE(s.pickerWindow);
    s.pickerInitialised = false;
    s.pickerWindow = 0;
    if (s.pickerCreated) {
        journalcore::useParamPickerOf(nullptr);
        FreeParamPicker();
    }
    s.pickerCreated = false;
}

struct ClassEntry {
    TGUID id;
    const QMetaObject *meta;
    const char *icon;
    const char *name;
};

} // namespace

QWidget *hmiWindow() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            return w;
    return QApplication::activeWindow();
}

bool registerAllClasses(TRegisterMOClassProc registerProc, TJVControl *host) {
    State &s = state();
    if (host) {
        s.host = host;
        IJVIBCriticalSecton *section = host->GetInterface<IJVIBCriticalSecton>();
        std::recursive_mutex *lock = section ? section->GetIBCriticalSecton() : nullptr;
        QString project;
        if (IJVProjectInfo *info = host->GetInterface<IJVProjectInfo>())
            info->GetProjectFileName(project);
        IJVColorDialog *colors = host->GetInterface<IJVColorDialog>();
        if (!lock || project.isEmpty() || !colors) {
            s.host = nullptr;
            s.colorDialog = nullptr;
            return false;
        }
        s.lock = lock;
        s.projectFile = project.toStdString();
        s.colorDialog = colors;
        installProfile();
    }
    static const ClassEntry classes[] = {
        {kDspJBtnClassId, &TDspJBtn::staticMetaObject, "DSPJBTN_ICO", "Кнопка доступа к журналу"},
        {kDspJRecBtnClassId, &TDspJRecBtn::staticMetaObject, "DSPJRECBTN_ICO", "Кнопка доступа к записи журнала"},
        {kDspJInfoBtnClassId, &TDspJInfoBtn::staticMetaObject, "DSPJINFOBTN_ICO", "Информация из журнала"},
    };
    if (registerProc) {
        QIcon icon;
        for (const ClassEntry &c : classes) {
            icon = QIcon(QStringLiteral(":/DispatcherPkg/") + QLatin1String(c.icon));
            const QString name = QString::fromUtf8(c.name);
            registerProc(c.id, c.meta, name, name, &icon, QString::fromUtf8(kPalettePage));
        }
    }
    return true;
}

int32_t initialize(const char *projectFile, std::recursive_mutex *lock) {
    if (!lock)
        return -1;
    State &s = state();
    try {
        s.projectFile = projectFile ? projectFile : "";
        s.lock = lock;
        installProfile();
        // A second start without DEINITIALIZE replaces what the first made.
        if (s.dataModule || s.archive || s.pickerInitialised)
            deinitialize();
        s.dataModule = std::make_unique<TDM>();
        DM = s.dataModule.get();
        journaldb::setProjectFile(s.projectFile);
        s.settingsFile = journaldb::dspIniPath();
        journalsframe::InstallRecordChoosers();
        journalsframe::InstallExternalRefsWindow();
        if (s.settingsFile.empty() || !QFileInfo::exists(QString::fromStdString(s.settingsFile)))
            return -1;
        DM->ReadDBSettings();
        DM->ReadAscueSettings();
        bool connected;
        {
            std::lock_guard<std::recursive_mutex> held(*lock);
            connected = DM->CheckConnected(true);
        }
        if (!connected)
            return -1;
        s.archive = std::make_unique<TPRACCESS>(TPRACCESSVariant::JournalCode, s.projectFile, mmMessageBox,
                                                static_cast<void *>(lock), libraryFolder(), hmiWindow(),
                                                "Визуализация");
        if (!s.archive->Initialised) {
            s.archive.reset();
            return -1;
        }
        journalcore::useArchiveReaderOf(s.archive.get());
        if (!ParamPicker) {
            ParamPicker = new TParamPicker(libraryFolder());
            s.pickerCreated = true;
        }
        if (ParamPicker->Loaded() && ParamPicker->SPINITIALIZE) {
            s.pickerWindow = reinterpret_cast<intptr_t>(hmiWindow());
            s.pickerInitialised = ParamPicker->SPINITIALIZE(0, s.pickerWindow, s.projectFile.c_str()) != 0;
        }
        journalcore::useParamPickerOf(ParamPicker);
        return 0;
    } catch (const std::exception &e) {
        platform::log::error(std::string("DispatcherPkg: INITIALIZE: ") + e.what());
        return -1;
    } catch (...) {
        return -1;
    }
}

void deinitialize() {
    State &s = state();
    // A journal window still open closes (its own loop ends it) and touches the database no more.
    if (s.journalWindow)
        s.journalWindow->reject();
    if (s.dataModule) {
        if (DM == s.dataModule.get())
            DM = nullptr;
        s.dataModule.reset();
    }
    releaseArchiveAndPicker();
}

void initPackage() {
    try {
        initialize(state().projectFile.c_str(), state().lock);
    } catch (...) {
    }
}

void deinitPackage() {
    State &s = state();
    if (s.infoWindow) {
        delete s.infoWindow.data();
        s.infoWindow = nullptr;
    }
    try {
        deinitialize();
    } catch (...) {
    }
    // The host of this project is not asked again; the next project registers its own.
    s.host = nullptr;
    s.colorDialog = nullptr;
}

bool CheckEditRight(bool askLogin, bool interactive) {
    IJVZuzudaz2 *z = hostInterface<IJVZuzudaz2>();
    if (!z)
        return false;
    const QString action = QString::fromUtf8(kEditRight);
    if (!z->ZuzudazIsActionRegistered(action)) {
        // The package carries no icon of its own for the right.
        z->ZuzudazRegisterAction(action, QString::fromUtf8(kEditRightDescription), 0);
    }
    return z->ZuzudazCheckAction(action, askLogin, interactive);
}

QString GetHostUserName() {
    QString name;
    if (IJVZuzudaz *z = hostInterface<IJVZuzudaz>())
        z->ZuzudazGetUserName(name);
    return name;
}

bool SelectFontByHost(TFont &font) {
    IJVFontDialog *d = hostInterface<IJVFontDialog>();
    return d && d->SelectFont(font);
}

bool checkConnected() {
    if (!DM)
        return false;
    journaldb::DatabaseLock held;
    return DM->CheckConnected(true);
}

} // namespace dsppkg
