#pragma once
// The package-wide state of DispatcherPkg (one per process): the host and what was taken from it at
// the registration, the project, the journal data module, the archive binding and the picker
// initialisation of the open project, the one information window, and the package's access to the
// host's services (rights, user name, font dialog).
#include "JVMOI.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class TDM;
class TPRACCESS;
class QDialog;

namespace dsppkg {

// Put before every message box caption of the package.
inline constexpr const char *kCaptionPrefix = "Визуализация\\Диспетчер - ";
// The package's rights action.
inline constexpr const char *kEditRight = "EditDispJRecFromJV";
inline constexpr const char *kEditRightDescription = "Редактирование оперативных журналов с мнемосхем";
// The palette page of the three classes.
inline constexpr const char *kPalettePage = "Справочники и журналы";

struct State {
    // The host of the registration with a host; null in a registration run and after DEINITMOBPL.
    TJVControl *host = nullptr;
    // The host's database-client lock (IJVIBCriticalSecton), or the caller's of INITIALIZE.
    std::recursive_mutex *lock = nullptr;
    // Full path of the open project file.
    std::string projectFile;
    // The host's colour dialog, kept from the registration (the information object's settings).
    IJVColorDialog *colorDialog = nullptr;
    // The project folder + "Ziveredaze/Ziveredaze.ini"; set by INITIALIZE.
    std::string settingsFile;
    // The journal data module of INITIALIZE (also the process's DM while it lives).
    std::unique_ptr<TDM> dataModule;
    // The archive binding of INITIALIZE; null when none was made or after DEINITIALIZE.
    std::unique_ptr<TPRACCESS> archive;
    // INITIALIZE created the process's picker instance / initialised its library (both undone by
    // DEINITIALIZE), and the application window it initialised the picker with.
    bool pickerCreated = false;
    bool pickerInitialised = false;
    intptr_t pickerWindow = 0;
    // Where the archive and picker libraries are taken from; empty: the program folder (the
    // folder above the package's own folder when the package is loaded from JVisionPackages).
    std::string libraryFolder;
    // The one journal information window (shown by the information objects); DEINITMOBPL frees it.
    QPointer<QWidget> infoWindow;
    // The journal window open now (modal), null when none.
    QPointer<QDialog> journalWindow;
};

State &state();

// ---- the entry points' bodies (the exports call these; they catch nothing themselves except
// where said) ----
// REGISTERALLMNEMOCLASSES: with a host, the host checks first; then the three classes.
bool registerAllClasses(TRegisterMOClassProc registerProc, TJVControl *host);
// INITIALIZE: 0 or -1 (catches everything).
int32_t initialize(const char *projectFile, std::recursive_mutex *lock);
// DEINITIALIZE: the data module, the archive binding and the picker initialisation released.
void deinitialize();
// INITMOBPL and DEINITMOBPL (both swallow every exception).
void initPackage();
void deinitPackage();

// ---- host services ----
// An interface of the host, asked at every use; null without a host or when it has none.
template <class I> I *hostInterface() {
    TJVControl *h = state().host;
    return h ? h->GetInterface<I>() : nullptr;
}
// Whether the current HMI user holds "EditDispJRecFromJV" (registered with the host once).
bool CheckEditRight(bool askLogin, bool interactive);
// The HMI's current user name; empty without a host.
QString GetHostUserName();
// The host's font dialog on the font; true when the user confirmed.
bool SelectFontByHost(TFont &font);

// The data module connected (with messages) under the lock; false when there is none or it does
// not connect.
bool checkConnected();

// The HMI's main window (the parent of the package's windows), else the active window.
QWidget *hmiWindow();

} // namespace dsppkg
