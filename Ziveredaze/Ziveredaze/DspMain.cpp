/*
 * Drives the journals program from its arguments to its exit through one main window. The
 * constructor builds the frame and menus, then StartUp connects one service after another, and a
 * one-shot timer shows the window once the event loop runs. The first show picks up the user's
 * name, which leads through UserChanged to OpenDB and the loading of the journals. Closing marks a
 * start-up that ended early: the window object still exists, but it is not shown and stores
 * nothing. Services reach other units as raw pointers and hooks while the window owns the objects,
 * so the destructor withdraws those hooks and releases the objects in a fixed order.
 */
#include "DspMain.h"
#include "EdExtRef.h"
#include "EdJRecRef.h"

#include "Directories.h"
#include "PrintTempls.h"

#include "DspGlobals.h"
#include "EditDesigner.h"

#include "Ascueaddon.h"
#include "BuildProfile.h"
#include "DataModule.h"
#include "DspCrtBD.h"
#include "DspField.h"
#include "DspMessageBox.h"
#include "DspParams.h"
#include "LookSettings.h"
#include "PrintData.h"
#include "Metering.h"
#include "Preview.h"
#include "RecordListView.h"
#include "RecordRows.h"
#include "SettingsFiles.h"
#include "UserCfg.h"

#include "CommonUnits/ASCUEaddonUnit.h"
#include "CommonUnits/EventsDll.h"
#include "CommonUnits/ParamPickerdll.h"
#include "CommonUnits/Projectwork.h"
#include "CommonUnits/Tpracs.h"
#include "CommonUnits/VeranAbout.h"
#include "CommonUnits/Veransplashform.h"
#include "CommonUnits/ZuzudazDll.h"
#include "Platform/Cp1251.h"
#include "Platform/Format/Format.h"
#include "Platform/Log.h"
#include "Platform/Settings.h"
#include "Platform/SingleInstance.h"
#include "Ziveredaze/Metering/AscueAddon.h"
#include "Ziveredaze/Metering/ConfigASCUE.h"
#include "Ziveredaze/Metering/DutyAscueInfo.h"
#include "Ziveredaze/Metering/RunIndicatorsForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenuBar>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

using namespace ziveredaze;

// A QPointer turns null by itself when the window is deleted, so queued calls and hooks that run
// late find null instead of a dead window.
QPointer<TfrmDspMain> g_main;

QString u(const char *s) {
    return QString::fromUtf8(s);
}

// The start-up ends here: the remaining steps are skipped.
struct StartEnded {};

// The rights library's user change, delivered to the main thread in order.
void userChangedCallback(const char *name) {
    // The text is converted into a string of its own and captured by value, because the queued
    // call runs after this function has returned and the library's buffer may be gone by then. A
    // null name becomes the empty string.
    const std::string user = name ? platform::fromCp1251(name) : std::string();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [user] {
            // Tested when the queued call runs, not when it is posted: the window may have been
            // deleted in between, and the change is then dropped.
            if (g_main)
                g_main->UserChanged(user);
        },
        Qt::QueuedConnection);
}

// DispAPI takes plain function pointers, which cannot carry an object, so the window is found
// through g_main. Without a window the answer is 0.
uint8_t activeJournalIsTU() {
    return g_main && g_main->ActiveJournalIsTU() ? 1 : 0;
}
uint8_t activeJournalIsUSPD() {
    return g_main && g_main->ActiveJournalIsUSPD() ? 1 : 0;
}

const char *kRegistryKey = "Software\\VERAN\\Ziveredaze";

} // namespace

TfrmDspMain *DspMain() {
    return g_main.data();
}

TfrmDspMain::TfrmDspMain(const QStringList &args, TfrmVeranSplash *splash) : QMainWindow(nullptr), Splash_(splash) {
    setObjectName("frmDspMain");
    // Set before StartUp, so that the hooks and callbacks registered there can already find the
    // window.
    g_main = this;
    setSplash(splash);
    resize(900, 600);
    ColorDialog = new QColorDialog(this);
    ColorDialog->setObjectName("ColorDialog");
    AscueAddon = &ProgramAscueChartsAddon();
    // The frame must exist before BuildMenus, which puts the frame's own actions into the menus.
    Jrnls = new TfrmJournals(this);
    Jrnls->setObjectName("Jrnls");
    Jrnls->setHost(this);
    setCentralWidget(Jrnls);
    // The choosers of the reference fields and the several-references frame; the frames of the
    // selection dialogs print and report through this window.
    journalsframe::InstallRecordChoosers();
    journalsframe::InstallExternalRefsWindow();
    journalsframe::programHost() = this;
    BuildMenus();
    vgrRpTemplate.setScriptLanguage("VBScript");
    vgrRpTemplate.setAliasManager(&vgrAliasManager);
    DispAPI.ActiveJournalIsTU = &activeJournalIsTU;
    DispAPI.ActiveJournalIsUSPD = &activeJournalIsUSPD;
    // Two ways out of a failed start-up. StartEnded is an orderly end: the constructor completes
    // and the destructor later cleans up. Any other exception leaves the constructor, and C++ then
    // does not run this class's destructor, so the global pointers and hooks are cleared here
    // before the exception is passed on.
    try {
        StartUp(args);
    } catch (const StartEnded &) {
        Closing = true;
    } catch (...) {
        // The caller shows it; nothing of this window stays reachable.
        if (DM == Dm_.get())
            DM = nullptr;
        journaldb::buildProfile().currentUser = nullptr;
        journaldb::buildProfile().debugEvent = nullptr;
        journalcore::coreProfile().checkAction = nullptr;
        setBindings(nullptr, nullptr);
        throw;
    }
    // Runs for an ended start-up too, because its timer is what removes the splash and sets
    // Started.
    FormCreate();
}

TfrmDspMain::~TfrmDspMain() {
    // Cleared only while it still names this window, so a host installed later by someone else
    // stays in place.
    if (journalsframe::programHost() == this)
        journalsframe::programHost() = nullptr;
    if (StartTimer)
        StartTimer->stop();
    // The collection joins its thread before the libraries and the data module go.
    if (TFormRunIndicators *collection = RunIndicatorsForm(); collection && collection->parent() == this)
        delete collection;
    // The frame is deleted by hand although it is a child of the window. Qt deletes children in
    // the base class destructor, which runs after the members of this class are gone, and the
    // frame would then outlive the libraries, the data module and the report objects it works
    // with.
    if (Jrnls) {
        // A start-up that ended stores nothing and touches the database no more.
        if (DM && !Closing)
            Jrnls->ResetFrame();
        delete Jrnls;
        Jrnls = nullptr;
    }
    // The journal code holds a raw pointer to the archive reader, so both hooks are emptied before
    // the reader is destroyed.
    if (TprAccess) {
        journalcore::useParamChooserOfBinding(nullptr);
        journalcore::useArchiveReaderOf(nullptr);
    }
    TprAccess.reset();
    // Rights are withdrawn first while the events stay reachable, so rights() already answers null
    // when the rights object is destroyed and events() still works.
    setBindings(nullptr, Events.get());
    if (Rights)
        journalcore::useRightsOfBinding(nullptr, 0);
    journaldb::buildProfile().currentUser = nullptr;
    journalcore::coreProfile().checkAction = nullptr;
    Rights.reset();
    setBindings(nullptr, nullptr);
    // The debug hook writes through the events library, so it goes before Events does.
    journaldb::buildProfile().debugEvent = nullptr;
    Events.reset();
    // PickerMade_ is false when the start-up ended before step 10; the shared picker is then left
    // alone. Otherwise it is deinitialised with the same window value that SPINITIALIZE received,
    // then freed.
    if (PickerMade_ && ParamPicker) {
        if (ParamPicker->Loaded() && ParamPicker->SPDEINITIALIZE)
            ParamPicker->SPDEINITIALIZE(reinterpret_cast<intptr_t>(this));
        FreeParamPicker();
    }
    if (DM == Dm_.get())
        DM = nullptr;
    // The data module goes after the frame, the collection and the libraries, and after DM has
    // stopped pointing to it.
    Dm_.reset();
    Single_.reset();
    // The comparison shows whether the hooks are still the ones this window installed; hooks set
    // by another owner are kept.
    if (DispAPI.ActiveJournalIsTU == &activeJournalIsTU) {
        DispAPI.ActiveJournalIsTU = nullptr;
        DispAPI.ActiveJournalIsUSPD = nullptr;
    }
    // Still set only if the start timer has not run, since StartTimerTimer deletes the splash and
    // empties the pointer.
    if (Splash_)
        delete Splash_;
    setSplash(nullptr);
}

// ---- menus ----

void TfrmDspMain::BuildMenus() {
    // Makes an action owned by the window. The object name is set along with it so the action can
    // be found by name; without a hint no tool tip or status tip is set.
    auto make = [this](const char *name, const char *caption, const char *hint = nullptr) {
        auto *a = new QAction(u(caption), this);
        a->setObjectName(name);
        if (hint) {
            a->setToolTip(u(hint));
            a->setStatusTip(u(hint));
        }
        return a;
    };
    QMenuBar *bar = menuBar();
    MFile = bar->addMenu(u("Ф&айл"));
    MFile->setObjectName("MFile");
    // The menus show the frame's own QAction objects, not copies, so enabling or hiding an action
    // in the frame changes the menu entry as well.
    MFile->addAction(Jrnls->actDirs);
    MFile->addSeparator();
    MFile->addAction(Jrnls->actPreview);
    MFile->addAction(Jrnls->actPrint);
    MFile->addSeparator();
    MDBInfo = make("MDBInfo", "Информация о БД");
    MDBInfo->setShortcut(QKeySequence("Ctrl+I"));
    MFile->addAction(MDBInfo);
    MFile->addSeparator();
    MExit = make("MExit", "Выход");
    MExit->setShortcut(QKeySequence("Alt+X"));
    MFile->addAction(MExit);

    MEdit = bar->addMenu(u("&Правка"));
    MEdit->setObjectName("MEdit");
    for (QAction *a : {Jrnls->actAddJournal, Jrnls->actDelJournal, Jrnls->actEditJournal})
        MEdit->addAction(a);
    MEdit->addSeparator();
    MEdit->addAction(Jrnls->actPrintTempls);
    MEdit->addAction(Jrnls->actFormEditDesign);
    MEdit->addAction(Jrnls->actFormView);
    MEdit->addSeparator();
    for (QAction *a : {Jrnls->actAddFilter, Jrnls->actDelFilter, Jrnls->actEditFilter})
        MEdit->addAction(a);
    MEdit->addSeparator();
    for (QAction *a : {Jrnls->actAddJRec, Jrnls->actDelJRec, Jrnls->actEditJRec})
        MEdit->addAction(a);
    MEdit->addSeparator();
    MEdit->addAction(Jrnls->actImport);
    // Hiding the menu's action removes the whole menu from the bar. SwitchMode shows it in setup
    // mode and hides it again afterwards.
    MEdit->menuAction()->setVisible(false);

    MService = bar->addMenu(u("&Сервис"));
    MService->setObjectName("MService");
    actMode = make("actMode", "Режим настройки", "Перейти в режим настройки");
    actMode->setShortcut(QKeySequence(Qt::Key_F6));
    // The action's data is the one place where the mode is kept: 0 for work, 1 for setup.
    // InSetupMode reads it, and SwitchMode writes it.
    actMode->setData(0);
    MService->addAction(actMode);
    actUserChange = make("actUserChange", "Сменить пользователя");
    MService->addAction(actUserChange);
    actUserAccess = make("actUserAccess", "Настройка прав пользователей");
    // Available in setup mode only; SwitchMode turns it on and off.
    actUserAccess->setEnabled(false);
    MService->addAction(actUserAccess);
    MService->addSeparator();
    MParams = make("MParams", "Параметры", "Параметры приложения");
    MService->addAction(MParams);

    MASCUE = bar->addMenu(u("АСКУЭ"));
    MASCUE->setObjectName("MASCUE");
    MASCUE->addAction(Jrnls->actASCUE);
    DutyAscueInfoAction = make("DutyAscueInfoAction", "Сбор показаний",
                               "Информация о текущем состоянии автоматического сбора информации");
    MASCUE->addAction(DutyAscueInfoAction);
    MASCUE->addAction(Jrnls->actRunIndicators);
    MASCUE->addSeparator();
    MainMenuASCUE = make("MainMenuASCUE", "Настройки АСКУЭ");
    // Stays hidden until the first show of the window.
    MainMenuASCUE->setVisible(false);
    MASCUE->addAction(MainMenuASCUE);

    MHelp = bar->addMenu(u("П&омощь"));
    MHelp->setObjectName("MHelp");
    MHelpFile = make("MHelpFile", "Помощь");
    MHelpFile->setShortcut(QKeySequence(Qt::Key_F1));
    MHelp->addAction(MHelpFile);
    MAbout = make("MAbout", "О программе");
    MHelp->addAction(MAbout);

    connect(MDBInfo, &QAction::triggered, this, [this] { ShowDBInfo(); });
    connect(MExit, &QAction::triggered, this, [this] { close(); });
    connect(actMode, &QAction::triggered, this, [this] { SwitchMode(); });
    // Nothing is updated here after the call: a new name arrives through userChangedCallback and
    // is handled in UserChanged.
    connect(actUserChange, &QAction::triggered, this, [this] {
        if (Rights && Rights->Initialised && Rights->CHANGEUSER)
            Rights->CHANGEUSER(reinterpret_cast<intptr_t>(this));
    });
    connect(actUserAccess, &QAction::triggered, this, [this] { UserAccess(); });
    connect(MParams, &QAction::triggered, this, [this] { Params(); });
    connect(DutyAscueInfoAction, &QAction::triggered, this, [this] { ShowDutyAscueInfo(this); });
    connect(MainMenuASCUE, &QAction::triggered, this, [this] {
        TFormConfigASCUE dlg(InSetupMode(), this);
        dlg.exec();
    });
    connect(MHelpFile, &QAction::triggered, this, [this] { ShowHelp(); });
    connect(MAbout, &QAction::triggered, this, [this] { ShowAboutWindow(this, 0, 0, 255, false); });
}

// ---- start-up ----

void TfrmDspMain::End() {
    // Leaves StartUp from any depth by an exception that the constructor catches. Call it only
    // below that try block; elsewhere StartEnded would go uncaught. What has been created so far
    // stays in its members until the destructor.
    Closing = true;
    throw StartEnded{};
}

// The steps depend on their order: the project file names the single copy and is handed to every
// library, rights are checked before events are opened, and the database is looked for once the
// libraries are connected. A new step belongs after everything it uses, and needs its counterpart
// in the destructor.
void TfrmDspMain::StartUp(const QStringList &args) {
    // 1. The project.
    TZolvarProject project(args);
    project.UseJournalsVariant();
    project.Caption = "Открытие проекта";
    ProjectFile = project.GetProjectFile();
    if (ProjectFile.empty())
        End();
    // 2. Its name.
    ProjectName = project.GetProjectName();
    QCoreApplication::setApplicationName(kAppName);

    // 3. One running copy per project.
    Single_ = std::make_unique<platform::SingleInstance>(singleCopyName(ProjectFile));
    // The project is already open. A copy under the same account is asked to come forward; one
    // under another account is only noted in the log. Either way this start ends before the data
    // module is created.
    if (!Single_->acquire()) {
        if (Single_->otherAccount().isEmpty())
            Single_->sendToRunning("show");
        else
            platform::log::info("Ziveredaze: the project is open under the account " +
                                Single_->otherAccount().toStdString());
        End();
    }
    // The text of the message is not examined: whatever a second start sends brings the window
    // forward.
    connect(Single_.get(), &platform::SingleInstance::messageReceived, this, [this] { BringForward(); });

    // 4. The data module.
    try {
        // DM is assigned only after the constructor has succeeded, so a failure leaves it
        // untouched. The End call in the handler throws StartEnded out to the window's
        // constructor.
        Dm_ = std::make_unique<TDM>();
        DM = Dm_.get();
    } catch (const std::exception &e) {
        platform::log::error(std::string("Ziveredaze: data module: ") + e.what());
        DspMessageBox("Ошибка при создании компонентов. Возможно, не установлен Firebird!", "Ошибка!",
                      journaldb::MbError);
        End();
    }
    journaldb::setProjectFile(ProjectFile);
    journaldialogs::installWidgetProfile();
    journaldb::BuildProfile &profile = journaldb::buildProfile();
    // The hook asks for the name at each call instead of storing it, so it can be installed before
    // the rights library exists and follows later user changes.
    profile.currentUser = [] { return currentUserName(); };
    profile.debugEvent = [](const std::string &text) { ziveredaze::AddUserEvent(DISPATCHER_DEBUG, text); };
    journalcore::coreProfile().fillTreeOffered = true;
    journalcore::coreProfile().errorEvents = true;

    // 5. The look settings with their defaults.
    journaldb::settings() = journaldb::TSettings{};

    // 6. Rights.
    ProgressText(u("Инициализация подсистемы аутентификации..."));
    Rights = std::make_unique<TZuzudaz>(ProjectFile, TZuzudazVariant::Journals);
    Rights->AppName = kAppName;
    Rights->AppTitle = kAppTitle;
    Rights->Window = this;
    // The callback and the granted value are part of the record set up before Connect.
    Rights->ShInit.CB_UserChange = &userChangedCallback;
    Rights->ShInit.OkValue = kGrantedValue;
    // Bound before connecting, with no events yet; step 7 binds both.
    setBindings(Rights.get(), nullptr);
    if (!Rights->Connect())
        End();
    journalcore::useRightsOfBinding(Rights.get(), reinterpret_cast<intptr_t>(this));
    // The program itself needs a right. A refusal goes to the log only, because the events library
    // is not created until the next step.
    if (!Rights->CheckAction(reinterpret_cast<intptr_t>(this), "RunApplication", true)) {
        platform::log::info("Ziveredaze: RunApplication is not granted");
        End();
    }

    // 7. Events.
    ProgressText(u("Инициализация подсистемы регистрации событий..."));
    Events = std::make_unique<TEvents>(ProjectFile, TEventsVariant::Journals);
    Events->AppName = kAppName;
    Events->AppTitle = kAppTitle;
    Events->Window = this;
    Events->LibraryMessageMode = 1;
    // Names and descriptions are added in index order, which is the order of EventGroup.
    // AddUserEvent addresses a group by that index, so reordering one list alone would file events
    // under the wrong group.
    for (int i = 0; i < 3; ++i) {
        Events->GroupNames.push_back(kEventGroupNames[i]);
        Events->GroupDescriptions.push_back(kEventGroupDescriptions[i]);
    }
    Events->GroupPassword = eventsGroupPassword();
    if (!Events->Connect())
        End();
    setBindings(Rights.get(), Events.get());

    // 8.
    ModeSuffix.clear();

    // 9. The archive reader.
    ProgressText(u("Инициализация библиотеки доступа к БД ТП..."));
    TprAccess = std::make_unique<TPRACCESS>(TPRACCESSVariant::Journals, ProjectFile, mmMessageBox, nullptr,
                                            std::string(), this, kAppTitle);
    // The object initialises itself while being constructed, and the flag tells the result. The
    // hooks below are installed only for a working reader.
    if (!TprAccess->Initialised)
        End();
    journalcore::useParamChooserOfBinding(TprAccess.get());
    journalcore::useArchiveReaderOf(TprAccess.get());

    // 10. Passports; their failure does not end the start-up.
    ProgressText(u("Инициализация паспортов..."));
    TParamPicker &picker = ParamPickerInstance();
    // Set even if the library did not load, because the picker instance exists from here on and
    // the destructor has to free it.
    PickerMade_ = true;
    if (picker.Loaded() && picker.SPINITIALIZE)
        picker.SPINITIALIZE(0, reinterpret_cast<intptr_t>(this), ProjectFile.c_str());

    // 11.
    SetCaption();

    // 12. The database. Given up: nothing more touches it.
    ProgressText(u("Поиск БД..."));
    // Unlike the earlier steps this one does not throw: Closing is set, steps 13 and 14 are
    // skipped and the number format is still applied.
    if (!FindDB()) {
        Closing = true;
        QCoreApplication::exit(0);
    }
    if (!Closing) {
        // 13.
        ProgressText(u("Чтение настроек АСКУЭ..."));
        // Reads the journal identifiers that are copied into DispAPI right below, so it has to
        // come first.
        DM->ReadAscueSettings();
        const journaldb::AscueSettings &a = journaldb::ascueSettings();
        DispAPI.IDJrnlUSPD = a.IDJrnlUSPD;
        DispAPI.IDJrnlTU = a.IDJrnlTU;
        // 14.
        ProgressText(u("Обновление БД..."));
        // Only remembered here; the first show tells the user about result 1, when there is a
        // visible window.
        UpgradeResult = TfrmJournals::UpgradeTables();
    }
    // 15. The program's own number texts; the journals format with their own settings.
    platform::format::FormatSettings fs = platform::format::formatSettings();
    // Changes one field of a copy and stores it back, so the other format settings stay as they
    // were. A number such as 1.5 is then written 1,5.
    fs.decimalSeparator = ',';
    platform::format::setFormatSettings(fs);
}

// Returns true only with a usable connection. A settings file that connects is enough. One that
// fails leads straight to the connection dialog, without the question, while a missing file asks
// first.
bool TfrmDspMain::FindDB() {
    journaldb::setProjectFile(ProjectFile);
    const std::string ini = journaldb::dspIniPath();
    if (QFileInfo::exists(QString::fromStdString(ini))) {
        ProgressText(u("Подключение к БД..."));
        DM->ReadDBSettings();
        if (DM->CheckConnected(true))
            return true;
    } else {
        const int answer = DspMessageBox(
            "Не найден файл настройки базы данных диспетчера. Необходимо подключиться к существующей БД или создать "
            "новую.\n\nПодключить/создать БД диспетчера?",
            "Внимание!", journaldb::MbQuestionYesNoCancel);
        // No and Cancel count the same: the search is given up and StartUp ends the run.
        if (answer != journaldb::IdYes)
            return false;
    }
    if (journaldialogs::ShowDspCrtBD(journaldialogs::TfrmDspCrtBD::ConnectDb, this) != 1)
        return false;
    // Stores what the dialog connected to, so the next start finds a settings file and does not
    // ask.
    DM->WriteDBSettings();
    return true;
}

void TfrmDspMain::FormCreate() {
    if (!Closing) {
        ziveredaze::AddUserEvent(DISPATCHER_START_STOP, "Запуск оперативного журнала диспетчера");
        RestorePlacement();
        // The readings collection of the metering tools, one form for the run.
        RunIndicatorsHost collection;
        collection.animation = [this](bool visible, bool) {
            if (Jrnls)
                Jrnls->actRunIndicators->setVisible(visible);
        };
        // -1 stands for no open journal. The frame is tested at each call because the collection
        // keeps these functions for the whole run.
        collection.selectedJournal = [this] { return Jrnls ? Jrnls->CurrentJournalId() : -1; };
        collection.selectedRecords = [this] {
            std::vector<int32_t> ids;
            if (Jrnls && Jrnls->WidgetFrame)
                for (const RecordRow *r : Jrnls->WidgetFrame->SelectedRows())
                    ids.push_back(r->recordId);
            return ids;
        };
        // A borrowed pointer: the window keeps ownership, which is why the destructor deletes the
        // collection before TprAccess.
        collection.archive = TprAccess.get();
        CreateRunIndicators(std::move(collection), this);
    }
    // The window is not shown from the constructor but from the event loop, one millisecond after
    // it starts, when the object is complete. The timer is also started when Closing is set.
    StartTimer = new QTimer(this);
    StartTimer->setSingleShot(true);
    StartTimer->setInterval(1);
    connect(StartTimer, &QTimer::timeout, this, [this] { StartTimerTimer(); });
    StartTimer->start();
}

void TfrmDspMain::StartTimerTimer() {
    StartTimer->stop();
    if (!Closing) {
        // show() runs showEvent before it returns, so the journals are loaded while the splash
        // still displays progress, and CurrentUser is filled in for the log line below.
        show();
        raise();
        activateWindow();
        platform::log::info("Ziveredaze: started on " + ProjectFile + " as " + CurrentUser);
    }
    // Runs for an ended start-up as well. Both the member and the shared pointer are emptied, so
    // that the destructor does not delete the splash twice and later progress texts find none.
    if (Splash_) {
        Splash_->SetMainForm(nullptr);
        Splash_->close();
        delete Splash_;
        Splash_ = nullptr;
        setSplash(nullptr);
    }
    Started = true;
}

void TfrmDspMain::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    // A window gets show events again after being hidden and shown; the first load must happen
    // once. An ended start-up does not load at all.
    if (FirstShown_ || Closing)
        return;
    FirstShown_ = true;
    MainMenuASCUE->setVisible(true);
    Jrnls->actASCUE->setVisible(true);
    if (Jrnls->TlBtnDirs)
        Jrnls->TlBtnDirs->setEnabled(true);
    // CurrentUser is still empty here, so a user's name counts as a change and makes UserChanged
    // open the journals.
    UserChanged(currentUserName());
    if (UpgradeResult == 1)
        DspMessageBox("Внесены изменения в формат БД\nНеобходимо назначить права на просмотр журналов "
                      "(Сервис->Настройка прав)",
                      "Внимание!", journaldb::MbInformation);
}

// ---- caption, user, mode ----

QString TfrmDspMain::Caption() const {
    // Each part brings its own separators. With project North, user duty and setup mode the result
    // is "Справочники и журналы - North (Режим настройки) [duty]".
    return u(kAppTitle) + " - " + QString::fromStdString(ProjectName) + ModeSuffix + " [" +
           QString::fromStdString(CurrentUser) + "]";
}

void TfrmDspMain::SetCaption() {
    setWindowTitle(Caption());
}

void TfrmDspMain::UserChanged(const std::string &newUser) {
    // A repeated report of the same name is ignored, which spares a full reload of the journals.
    if (Closing || newUser == CurrentUser)
        return;
    // Must be stored before OpenDB, which loads the look settings under this name.
    CurrentUser = newUser;
    SetCaption();
    OpenDB(true);
}

void TfrmDspMain::OpenDB(bool userChange) {
    ++OpenDBCount;
    ShowNestedDirR = journaldb::readShowNestedDirR(journaldb::dspIniPath());
    ProgressText(u("Открытие БД..."));
    journaldb::settings().Load(CurrentUser);
    Jrnls->ApplyLookSettings();
    // Setup mode was granted to the previous user and must not pass to the next one. Leaving it
    // needs no right, so this call does switch back. It comes before the reset so that the
    // journals load in work mode.
    if (userChange && InSetupMode())
        SwitchMode();
    Jrnls->ResetFrame();
    ProgressText(u("Чтение списка журналов..."));
    // The tree has to be filled before the last journal can be opened from it, and the journal's
    // own settings are read after that.
    Jrnls->LoadJournalTree();
    ProgressText(u("Определение последнего открытого журнала..."));
    Jrnls->OpenLastJournal();
    ProgressText(QString());
    Jrnls->ReadJournalIniSettings();
    // Applied a second time, now that the last journal is open and its settings have been read.
    Jrnls->ApplyLookSettings();
}

bool TfrmDspMain::InSetupMode() const {
    return actMode && actMode->data().toInt() == 1;
}

bool TfrmDspMain::SwitchMode() {
    const bool toSetup = !InSetupMode();
    if (toSetup) {
        // The right is asked for only on entering setup mode, and before anything is changed: a
        // refusal returns false and leaves menu, caption and DispAPI as they were.
        if (!Rights || !Rights->CheckAction(reinterpret_cast<intptr_t>(this), "EditMode", true))
            return false;
        ModeSuffix = u(" (Режим настройки)");
        // The action's text names the mode a click leads to, not the one in force; the caption
        // suffix shows the current one.
        actMode->setText(u("Рабочий режим"));
        actMode->setToolTip(u("Перейти в режим работы"));
        actMode->setStatusTip(actMode->toolTip());
        actMode->setData(1);
        ziveredaze::AddUserEvent(DISPATCHER_ADJUST, "Справочники и журналы переведён в режим настройки");
        DispAPI.EditMode = 1;
    } else {
        ModeSuffix = " ";
        actMode->setText(u("Режим настройки"));
        actMode->setToolTip(u("Перейти в режим настройки"));
        actMode->setStatusTip(actMode->toolTip());
        actMode->setData(0);
        ziveredaze::AddUserEvent(DISPATCHER_ADJUST, "Справочники и журналы возвращён в режим работы");
        DispAPI.EditMode = 0;
    }
    // A bound add-on is told of the switch at once, with 1 for setup and 0 for work. One opened
    // later gets the mode in its start record.
    if (AscueAddonLoaded())
        EventAscueChartsAddon(2, toSetup ? 1 : 0, nullptr);
    SetCaption();
    MEdit->menuAction()->setVisible(toSetup);
    Jrnls->UpdateFrameActions();
    actUserAccess->setEnabled(toSetup);
    return true;
}

// ---- database information, access, parameters ----

QString TfrmDspMain::DBInfoText() const {
    if (!DM)
        return {};
    std::string text = "Файл БД:\n" + (DM->Local ? DM->DBPath : DM->DatabaseName());
    // The size is given only for a local database and only if it could be read; a nonzero result
    // of GetDBFileSize drops the line without a message.
    int64_t size = 0;
    if (DM->Local && DM->GetDBFileSize(size) == 0)
        text += "\n\nРазмер БД: " + dbSizeText(size);
    return QString::fromStdString(text);
}

void TfrmDspMain::ShowDBInfo() {
    DspMessageBox(DBInfoText().toStdString(), "Информация", journaldb::MbInformation);
}

void TfrmDspMain::UserAccess() {
    if (!Rights || !Rights->CheckAction(reinterpret_cast<intptr_t>(this), "EditUserAccess", true))
        return;
    // Saved beforehand, because OpenDB below resets the frame once access rights have changed.
    Jrnls->SaveFrameSettings();
    bool saved;
    if (RunUserCfg) {
        saved = RunUserCfg();
    } else {
        journaldialogs::TFormUserCfg dlg(this, journaldialogs::rightsListsOf(*Rights));
        dlg.exec();
        saved = dlg.AppliedCount() > 0;
    }
    // False means that the user is the same, so setup mode stays on while the journals reload
    // under the new rights.
    if (saved)
        OpenDB(false);
}

void TfrmDspMain::Params() {
    // The dialog works on a copy of the flag, so cancelling leaves ShowNestedDirR as it was. The
    // look settings are likewise copied back only after OK.
    bool nested = ShowNestedDirR;
    bool ok;
    if (RunDspParams) {
        ok = RunDspParams(nested);
    } else {
        journaldialogs::TfrmDspParams dlg(this, journaldb::settings(), ColorDialog);
        dlg.ChBoxShowNested->setChecked(nested);
        ok = dlg.exec() == QDialog::Accepted;
        if (ok) {
            nested = dlg.ChBoxShowNested->isChecked();
            dlg.CopyTo(journaldb::settings());
        }
    }
    if (!ok)
        return;
    ShowNestedDirR = nested;
    journaldb::settings().Save(CurrentUser);
    Jrnls->ApplyLookSettings();
}

// ---- help, second copy, metering ----

QString TfrmDspMain::HelpFile() const {
    // Help lies beside the program folder, not in it: a program in App/bin looks for
    // App/Help/Ziveredaze.chm.
    return QFileInfo(QCoreApplication::applicationDirPath() + "/../Help/Ziveredaze.chm").absoluteFilePath();
}

void TfrmDspMain::ShowHelp() {
    const QString file = HelpFile();
    if (!QFileInfo::exists(file)) {
        platform::log::info("Ziveredaze: no help file " + file.toStdString());
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        platform::log::warning("Ziveredaze: the help file did not open: " + file.toStdString());
}

void TfrmDspMain::BringForward() {
    if (Closing)
        return;
    show();
    raise();
    activateWindow();
    // A window system may refuse to activate a window for a background process; minimising and
    // restoring it is a second attempt. The offscreen platform has no real desktop to activate on,
    // so it is left out.
    if (!isActiveWindow() && QGuiApplication::platformName() != "offscreen") {
        showMinimized();
        showNormal();
        raise();
        activateWindow();
    }
    platform::log::info("Ziveredaze: brought forward by a second start");
}

// The leading :: in the body selects the free function. Without it the method would call itself
// without end.
void TfrmDspMain::ToggleRunIndicators() {
    ::ToggleRunIndicators();
}

// The flag is not used: the collection is given the journal's identifier, or -1 without a frame.
void TfrmDspMain::UpdateRunSelected(bool) {
    if (TFormRunIndicators *collection = RunIndicatorsForm())
        collection->JournalSelected(Jrnls ? Jrnls->CurrentJournalId() : -1);
}

bool TfrmDspMain::AscueAddonLoaded() const {
    return AscueAddon && AscueAddon->Bound();
}

void TfrmDspMain::EventAscueChartsAddon(int code, int value, void *data) {
    // The code is narrowed to one byte, so only values from 0 to 255 arrive unchanged.
    if (AscueAddon)
        AscueAddon->EventAscueChartsAddon(static_cast<uint8_t>(code), value, data);
}

void TfrmDspMain::OpenAscueAddon() {
    if (!AscueAddon)
        return;
    // The record is filled inside the callback, so it carries the mode and the archive reader as
    // they are when the add-on asks for them.
    AscueAddon->OpenAscueChartsAddon(
        [this](TASCUEAddonInit &record) {
            journalcore::AscueAddonHost host;
            host.editMode = InSetupMode() ? 1 : 0;
            host.activeJournalIsTU = &activeJournalIsTU;
            host.activeJournalIsUSPD = &activeJournalIsUSPD;
            host.archive = TprAccess.get();
            journalcore::FillAscueAddonInit(record, host);
        },
        this);
}

bool TfrmDspMain::ActiveJournalIsTU() const {
    // Without the id >= 0 test, the -1 of "no journal open" would match a setting that also holds
    // -1.
    const int32_t id = Jrnls ? Jrnls->CurrentJournalId() : -1;
    return id >= 0 && id == journaldb::ascueSettings().IDJrnlTU;
}

bool TfrmDspMain::ActiveJournalIsUSPD() const {
    const int32_t id = Jrnls ? Jrnls->CurrentJournalId() : -1;
    return id >= 0 && id == journaldb::ascueSettings().IDJrnlUSPD;
}

// ---- the host's printing ----

bool TfrmDspMain::GenerateReport(QString &error) {
    return journalsframe::GenerateJournalReport(vgrRpTemplate, vgrWorkbook, DS, vgrAliasManager, error);
}

bool TfrmDspMain::PrintSetup() {
    // The page count comes from the workbook as it stands, so the report should be generated
    // before this is called.
    return platform::report::execPrintSetup(vgrPrintEngine, platform::report::workbookPageCount(vgrWorkbook), this);
}

int TfrmDspMain::ShowReportPreview() {
    return ShowPreview(vgrWorkbook, vgrPrintEngine, TfrmPreview::Store::Journals, this);
}

// ---- reference books and print templates ----

void TfrmDspMain::OpenReferenceBooks(bool editable) {
    ::OpenReferenceBooks(editable, this, this);
}

void TfrmDspMain::OpenPrintTemplates(int kind) {
    // The reference books open their own templates; the frame asks for the journal's.
    if (kind == 1 && Jrnls)
        OpenJournalPrintTemplates(*Jrnls, this);
}

void TfrmDspMain::AddUserEvent(int group, const std::string &text) {
    // Qualified on purpose: the plain name would find this method again and recurse.
    ziveredaze::AddUserEvent(group, text);
}

void TfrmDspMain::ProgressText(const QString &text) {
    SplashProgress(text);
}

// ---- placement, closing ----

void TfrmDspMain::RestorePlacement() {
    platform::RegistryKey key(QString(kRegistryKey) + "\\MainForm");
    const QByteArray geometry = key.read("Placement").toByteArray();
    // On a first run nothing is stored and the default size stays.
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    // The panels keep their own sizes until the store holds some.
    if (Jrnls->SplitterMain && Jrnls->PnlJrnlsAndFilters && key.contains("PnlJrnlsAndFilters_Width")) {
        const int w = int(key.readInteger("PnlJrnlsAndFilters_Width", Jrnls->PnlJrnlsAndFilters->width()));
        // The total is kept and only the border moves. With sizes 200 and 700 and a stored width
        // of 300, the panes become 300 and 600. A stored 1000 would leave -100 for the second
        // pane, so it gets 1 instead.
        QList<int> sizes = Jrnls->SplitterMain->sizes();
        if (sizes.size() >= 2 && w > 0) {
            const int total = sizes[0] + sizes[1];
            sizes[0] = w;
            sizes[1] = std::max(1, total - w);
            Jrnls->SplitterMain->setSizes(sizes);
        }
    }
    if (Jrnls->SplitterJrnlsFilters && Jrnls->PnlFilters && key.contains("PnlFilters_Height")) {
        const int h = int(key.readInteger("PnlFilters_Height", Jrnls->PnlFilters->height()));
        QList<int> sizes = Jrnls->SplitterJrnlsFilters->sizes();
        if (sizes.size() >= 2 && h > 0) {
            // The same calculation for the lower pane: sizes 300 and 200 with a stored height of
            // 150 give 350 and 150.
            const int total = sizes[0] + sizes[1];
            sizes[1] = h;
            sizes[0] = std::max(1, total - h);
            Jrnls->SplitterJrnlsFilters->setSizes(sizes);
        }
    }
}

// The value names must match those in RestorePlacement, or the stored sizes are not found at the
// next start.
void TfrmDspMain::SavePlacement() {
    platform::RegistryKey key(QString(kRegistryKey) + "\\MainForm");
    key.write("Placement", saveGeometry());
    if (Jrnls->PnlJrnlsAndFilters)
        key.writeInteger("PnlJrnlsAndFilters_Width", Jrnls->PnlJrnlsAndFilters->width());
    if (Jrnls->PnlFilters)
        key.writeInteger("PnlFilters_Height", Jrnls->PnlFilters->height());
    key.sync();
}

void TfrmDspMain::closeEvent(QCloseEvent *event) {
    // A window can receive more than one close event; CloseHandled_ keeps the event entry and the
    // saving to the first. An ended start-up has nothing to store.
    if (!Closing && !CloseHandled_) {
        CloseHandled_ = true;
        ziveredaze::AddUserEvent(DISPATCHER_START_STOP, "Закрытие оперативного журнала диспетчера");
        SavePlacement();
        Jrnls->WriteJournalIniSettings();
        std::string error;
        if (!journaldb::writeShowNestedDirR(journaldb::dspIniPath(), ShowNestedDirR, &error))
            platform::log::warning("Ziveredaze: ShowNestedDirR not written: " + error);
    }
    // Accepted in every case: a failed write is logged but does not hold the window open.
    event->accept();
}

// ---- the record edit form designer ----

void TfrmDspMain::OpenFormDesigner(int32_t journalId) {
    ShowEditDesigner(journalId, this);
}
