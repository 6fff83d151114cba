// The start and end of the journal database access and the metering API: INITIALIZE connects to
// a database the caller names, INITIALIZEDUTYASCUE starts everything for a project (data module,
// metering settings, rights, archive reader, passport picker) and GETDUTYASCUEAPI fills the
// caller's metering API record. Paths and the connection text are UTF-8.
#include "DutyState.h"

#include "Ascueaddon.h"
#include "BuildProfile.h"
#include "DataModule.h"
#include "DspField.h"
#include "DspMessageBox.h"
#include "EdExtRef.h"
#include "EdJRecRef.h"
#include "Metering.h"
#include "RecordEditors.h"
#include "SettingsFiles.h"

#include "CommonUnits/ParamPickerdll.h"
#include "CommonUnits/Tpracs.h"
#include "CommonUnits/ZuzudazDll.h"
#include "Platform/Log.h"

#include <QFileInfo>

namespace dutydb {

State &state() {
    // Lives until the process ends: the analysis program unloads the package at its end without
    // DEINITIALIZE, and the libraries the bindings loaded must not be ended from an exit handler.
    static State *s = new State;
    return *s;
}

bool granted(const std::string &action) {
    TZuzudaz *rights = state().rights.get();
    return rights && rights->CheckAction(0, action, false);
}

} // namespace dutydb

namespace {

using dutydb::state;

// The journal code as this package carries it: no journal window, no printing from the designed
// form, records of nested reference-book folders offered, the widgets' message boxes, the record
// choosers and the external-references window of the reference fields.
void setUpJournalCode() {
    static bool done = false;
    if (done)
        return;
    done = true;
    journaldialogs::installWidgetProfile();
    journalcore::designedFormPrints() = false;
    ShowNestedDirR = true;
    journalsframe::InstallRecordChoosers();
    journalsframe::InstallExternalRefsWindow();
}

// A new data module in place of the one there was.
TDM &newDataModule() {
    dutydb::State &s = state();
    if (DM == s.dm.get())
        DM = nullptr;
    s.dm.reset();
    s.dm = std::make_unique<TDM>();
    DM = s.dm.get();
    return *s.dm;
}

void freeDataModule() {
    dutydb::State &s = state();
    if (DM == s.dm.get())
        DM = nullptr;
    s.dm.reset();
}

void makeRights(const std::string &projectFile) {
    dutydb::State &s = state();
    journalcore::useRightsOfBinding(nullptr, 0);
    s.rights.reset();
    s.rights = std::make_unique<TZuzudaz>(projectFile, TZuzudazVariant::JournalCode);
    TZuzudaz &r = *s.rights;
    r.AppName = "Ziveredaze";
    r.ShInit.MessageEnable = 0;
    r.ShInit.CB_UserChange = nullptr;
    r.ShInit.OkValue = dutydb::kGrantedCode;
    // A missing or failing library reports itself; the package goes on without rights.
    r.Connect();
    journalcore::useRightsOfBinding(&r, 0);
    // Asked once as the program start would be (of this binding's own application); the analysis
    // program checks its own start.
    (void)r.CheckAction(0, "RunApplication", false);
}

bool makeArchive(const std::string &projectFile) {
    dutydb::State &s = state();
    journalcore::useParamChooserOfBinding(nullptr);
    journalcore::useArchiveReaderOf(nullptr);
    s.archive.reset();
    s.archive = std::make_unique<TPRACCESS>(TPRACCESSVariant::JournalCode, projectFile, mmMessageBox);
    if (!s.archive->Initialised)
        return false;
    journalcore::useParamChooserOfBinding(s.archive.get());
    journalcore::useArchiveReaderOf(s.archive.get());
    return true;
}

void makePicker(const std::string &projectFile) {
    TParamPicker &picker = ParamPickerInstance();
    state().pickerMade = true;
    if (picker.Loaded() && picker.SPINITIALIZE)
        picker.SPINITIALIZE(0, 0, projectFile.c_str());
    journalcore::useParamPickerOf(&picker);
}

} // namespace

DUTY_EXPORT int32_t INITIALIZE(const char *database, const char *user, const char *password) {
    try {
        setUpJournalCode();
        TDM &dm = newDataModule();
        const std::string text = database ? database : "";
        if (text.empty()) {
            dm.ReadDBSettings();
            if (user && *user) {
                dm.UserName = user;
                dm.Password = password ? password : "";
            }
        } else {
            // The caller's text goes to the engine as it stands: a file, or a server, ":" and a path.
            journaldb::DatabaseLocation l;
            l.local = true;
            l.path = text;
            l.value = text;
            dm.SetLocation(l);
            dm.UserName = user ? user : "";
            dm.Password = password ? password : "";
        }
        return dm.CheckConnected(false) ? 0 : -1;
    } catch (const std::exception &e) {
        platform::log::error(std::string("DutyDbAccess: INITIALIZE: ") + e.what());
        return -1;
    } catch (...) {
        return -1;
    }
}

DUTY_EXPORT void DEINITIALIZE() {
    try {
        freeDataModule();
    } catch (...) {
    }
}

DUTY_EXPORT int32_t INITIALIZEDUTYASCUE(const char *projectFile) {
    try {
        setUpJournalCode();
        dutydb::State &s = state();
        s.projectFile = projectFile ? projectFile : "";
        journaldb::setProjectFile(s.projectFile);
        TDM &dm = newDataModule();
        if (QFileInfo(QString::fromStdString(journaldb::dspIniPath())).isFile()) {
            dm.ReadDBSettings();
            if (!dm.CheckConnected(true))
                return -1;
        }
        dm.ReadAscueSettings();
        makeRights(s.projectFile);
        if (!makeArchive(s.projectFile))
            return -2;
        makePicker(s.projectFile);
        return 0;
    } catch (const std::exception &e) {
        platform::log::error(std::string("DutyDbAccess: INITIALIZEDUTYASCUE: ") + e.what());
        return -666;
    } catch (...) {
        return -666;
    }
}

DUTY_EXPORT int32_t GETDUTYASCUEAPI(TASCUEAddonInit *api) {
    try {
        const dutydb::State &s = state();
        if (!api || !s.dm || !s.archive || !s.archive->Initialised)
            return -1;
        journalcore::AscueAddonHost host;
        host.editMode = dutydb::granted("EditMode") ? 1 : 0;
        host.archive = s.archive.get();
        journalcore::FillAscueAddonInit(*api, host);
        return 0;
    } catch (...) {
        return -1;
    }
}
