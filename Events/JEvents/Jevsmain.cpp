/*
 * Builds the main window of the event viewer and takes it through startup in view or settings
 * mode. The constructor creates the actions first, then the widgets that show them, and then runs
 * start(), whose steps depend on one another: project, single-copy lock, rights, parameter picker,
 * configuration, trees. When a step returns false the rest is skipped and StartAborted is set, so
 * the object exists but is only partly filled. The model and the tree frames refer to data inside
 * config_, which is why teardown removes them before the event lists. Library callbacks reach the
 * window through g_window.
 */
#include "Jevsmain.h"

#include "JevsCfgPages.h"

#include "Colscfg.h"
#include "EvsStations.h"
#include "Evscommon.h"
#include "HxDateTime.h"
#include "ParamPickerdll.h"
#include "Projectwork.h"
#include "VeranAbout.h"
#include "ZuzudazDll.h"

#include "Platform/Cp1251.h"
#include "Platform/FindDialog/FindDialog.h"
#include "Platform/Log.h"
#include "Platform/MainThread.h"
#include "Platform/MessageBox.h"
#include "Platform/ModuleLoader.h"
#include "Platform/Settings.h"
#include "Platform/SingleInstance.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <climits>
#include <cstdlib>

namespace jev {

const char *const kRegistryKey = "Software\\VERAN\\RazuriDeve";

namespace {

// The window the rights library's user-change callback reaches (main thread only).
TfrmJEvsMain *g_window = nullptr;

// Called by the rights library, possibly from its own thread: the name is queued to the main
// thread, never handled here.
void onUserChanged(const char *name) {
    // The text is converted from CP1251 into a string of its own, which the queued lambda copies,
    // so nothing depends on the library's pointer once this callback has returned. A null name
    // becomes an empty user name.
    std::string text = platform::fromCp1251(name ? name : "");
    platform::runOnMainThread(
        [text] {
            // The test runs when the queued call is executed, not when it is queued: the window
            // may have been destroyed in between, and its destructor clears g_window for this
            // case.
            if (g_window)
                g_window->UserChanged(text);
        },
        false);
}

// Expects UTF-8, as QString::fromStdString does; text from the CP1251 libraries has to go through
// platform::fromCp1251 first.
QString q(const std::string &s) {
    return QString::fromStdString(s);
}


// The project choice of the viewer: the first argument unless it is empty or holds "=".
class TJEvsProject : public TZolvarProject {
  public:
    using TZolvarProject::TZolvarProject;

  protected:
    // With this test "a=b" is passed over as a project name, while "Plant.ini" is accepted.
    bool IsProjectArgument(const std::string &arg) const override {
        return !arg.empty() && arg.find('=') == std::string::npos;
    }
    // Code 11 gets a fixed information box in place of the text passed in; the other codes keep
    // the base class handling.
    void ShowProjectMessage(int code, const std::string &text) override {
        if (code == 11) {
            platform::showMessageBox(q(Caption), "Используем файл проекта по умолчанию",
                                     platform::MessageIcon::Information, platform::MessageButtons::Ok, Owner);
            return;
        }
        TZolvarProject::ShowProjectMessage(code, text);
    }
};

// The instance name of the single running copy: the mode's prefix and the last 250 characters
// of the canonical project path (letter case counts).
QString instanceName(const std::string &projectFile, bool configMode) {
    // realpath resolves links and relative parts, so two ways of writing one path give the same
    // instance name. It fails when the file does not exist, and then the path is used as it was
    // given.
    char buf[PATH_MAX];
    QString path = ::realpath(projectFile.c_str(), buf) ? QString::fromLocal8Bit(buf) : q(projectFile);
    // The tail is kept because it holds the file name and the nearest folders. A path of 300
    // characters loses its first 50; with the longer prefix the name has at most 255 characters.
    if (path.size() > 250)
        path = path.right(250);
    // The differing prefixes let one viewer and one settings copy of the same project run side by
    // side, since each takes its own lock.
    return (configMode ? "JEvCf" : "JEv") + path;
}

} // namespace

// Qt keeps override cursors on a stack, so these objects may be nested: each constructor pushes
// one cursor and the matching destructor pops it, also when a scope is left by an exception.
TWaitCursor::TWaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TWaitCursor::~TWaitCursor() {
    QApplication::restoreOverrideCursor();
}

// Day 0 is 30.12.1899, the TDateTime origin, so 01.01.1900 gives 2 and 01.01.2000 gives 36526.
// QDate::daysTo returns 0 for an invalid date, which makes it indistinguishable from the origin
// itself.
int TfrmJEvsMain::DayNumber(const QDate &date) {
    return static_cast<int>(QDate(1899, 12, 30).daysTo(date));
}

// The inverse of DayNumber: 36526 gives 01.01.2000, and negative numbers give dates before the
// origin.
QDate TfrmJEvsMain::DateOfDay(int day) {
    return QDate(1899, 12, 30).addDays(day);
}

// A failed start does not throw. The caller gets a constructed window and has to look at
// StartAborted, and at HandedOver for the case of a copy that is already running, before using it.
TfrmJEvsMain::TfrmJEvsMain(const TJEvsStartOptions &options)
    : QMainWindow(nullptr), pickerFolder_(options.PickerFolder), rightsFolder_(options.RightsFolder) {
    setObjectName("frmJEvsMain");
    setWindowTitle("Просмотр событий");
    // Set before start(), because start() registers onUserChanged with the rights library and a
    // call may arrive from then on.
    g_window = this;
    // Returns an empty string when the user cancels. A name typed without an extension gets the
    // default suffix, so "Week" becomes "Week.txt", and an existing file is overwritten only after
    // a confirmation.
    ChooseExportFile = [this] {
        QFileDialog dlg(this, "Выберите текстовый файл для  экспорта");
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix("txt");
        dlg.setNameFilter("Текстовые файлы (*.txt)");
        dlg.selectFile("Events.txt");
        dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
        return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first()
                                                                                 : QString();
    };
    // The order matters: buildWindow puts the actions into menus and toolbars, and start() uses
    // MReg, actSave and ListModel, which must exist by then.
    buildActions();
    buildWindow();
    if (!start(options))
        abortStart();
}

TfrmJEvsMain::~TfrmJEvsMain() {
    // Cleared first, so that a user change still waiting in the main thread's queue finds no
    // window and is dropped.
    g_window = nullptr;
    if (Timer)
        Timer->stop();
    // The picker is released only when this window created it; one that was already there when
    // createPicker ran is left to its owner.
    if (ownsPicker_)
        FreeParamPicker();
    rights_.reset();
    instance_.reset();
    // The frames and the list point into the model: they go first.
    delete ElTrEvs;
    // ListModel is a child of ElTrEvs and the tree frames sit inside LeftPanel, so these two
    // deletes take them along. Qt detaches a deleted child from its parent, so the later cleanup
    // of the window's children does not delete them again.
    ElTrEvs = nullptr;
    delete LeftPanel;
    LeftPanel = nullptr;
    // config_ is set only near the end of start(), so a window whose start stopped earlier has no
    // lists to free.
    if (config_)
        evs::FreeEvsLists();
}

// The mode is read back from the data of the MReg action: 1 is settings, 0 is view. ConfigMode
// records only what the command line asked for.
bool TfrmJEvsMain::SettingsMode() const {
    return MReg->data().toInt() == 1;
}

// The action's text names the mode it would switch to, not the current one. Only the tag and the
// texts change here; the window's panels and toolbars are not touched.
void TfrmJEvsMain::setModeTag(bool settings) {
    MReg->setData(settings ? 1 : 0);
    MReg->setText(settings ? "Перейти в режим просмотра" : "Перейти в режим настройки");
    MReg->setToolTip(MReg->text());
}

void TfrmJEvsMain::abortStart() {
    StartAborted = true;
    platform::log::info("Просмотр событий: запуск прерван");
}

// ---- start ----

bool TfrmJEvsMain::start(const TJEvsStartOptions &options) {
    // Project.
    std::vector<std::string> args{"JEvents"};
    // The list is laid out like argv, with the program name at index 0, so the user's first
    // argument is at index 1.
    for (const QString &a : options.Args)
        args.push_back(a.toStdString());
    TJEvsProject project(args);
    project.Caption = "Открытие проекта";
    project.MakeDefaultText = "Сделать его проектом по умолчанию?";
    project.Owner = this;
    ProjectFile = project.GetProjectFile();
    if (ProjectFile.empty())
        return false;
    ProjectTitle = project.GetProjectName();
    QApplication::setApplicationDisplayName(q("Просмотр событий - " + ProjectTitle));
    ModeText = "просмотр событий";
    // The switch may stand at any position and only its beginning is compared, so "-config=1"
    // turns settings mode on as well. Without it the view mode text set above stays.
    for (const QString &a : options.Args) {
        if (a.startsWith("-config")) {
            ConfigMode = true;
            ModeText = "настройка БД событий";
            break;
        }
    }

    // Single running copy per project and mode.
    {
        platform::RegistryKey key(kRegistryKey);
        bool ok = false;
        // A missing or non-numeric value leaves ok false and the single-copy rule on. Only a
        // stored number 0 turns it off; any other number keeps it on.
        const qint64 v = key.read("OneCopy").toLongLong(&ok);
        Settings.OneCopy = ok ? v != 0 : true;
    }
    if (Settings.OneCopy) {
        instance_ = std::make_unique<platform::SingleInstance>(instanceName(ProjectFile, ConfigMode));
        // The lock is taken before rights, picker and configuration, so a second copy ends without
        // loading them. A copy under another account is only logged, while one under the same
        // account is asked to come to the front. HandedOver is set in both cases.
        if (!instance_->acquire()) {
            HandedOver = true;
            if (const QString other = instance_->otherAccount(); !other.isEmpty())
                platform::log::warning("Просмотр событий этого проекта уже запущен пользователем " +
                                       other.toStdString());
            else if (instance_->sendToRunning("raise"))
                platform::log::info("Просмотр событий этого проекта уже запущен: его окно выведено вперёд");
            // Released at once, so this copy keeps no instance object while its window is being
            // discarded.
            instance_.reset();
            return false;
        }
        // The content of the message is ignored: whatever another copy sends brings this window
        // forward.
        connect(instance_.get(), &platform::SingleInstance::messageReceived, this,
                [this](const QByteArray &) { onInstanceMessage(); });
    }

    // Rights.
    rights_ = std::make_unique<TZuzudaz>(ProjectFile, TZuzudazVariant::EventViewer);
    rights_->AppName = "JEvents";
    rights_->Window = this;
    // The fields of ShInit, the callback among them, are filled before Connect() so that they are
    // in place when the library is initialised.
    rights_->ShInit.MessageEnable = 1;
    rights_->ShInit.WaitShow = 1;
    rights_->ShInit.CB_UserChange = &onUserChanged;
    rights_->ShInit.OkValue = kRightsOkValue;
    if (!rightsFolder_.empty())
        rights_->SetLibraryFolder(rightsFolder_);
    if (!rights_->Connect() || !rights_->Initialised)
        return false;
    // Each mode asks for its own right: "EditMode" for settings and "RunApplication" for viewing.
    // The settings tag is set only after the right is granted, so until then SettingsMode()
    // reports view mode.
    if (ConfigMode) {
        if (!rights_->CheckAction(rights_->WindowHandle(), "EditMode", true))
            return false;
        setModeTag(true);
    } else if (!rights_->CheckAction(rights_->WindowHandle(), "RunApplication", true)) {
        return false;
    }
    UserText = rights_->GetUserName(rights_->WindowHandle());
    UpdateCaption();

    // Parameter picker (view mode).
    if (!ConfigMode && !createPicker())
        return false;

    // The events configuration.
    config_ = evs::CreateEvsLists(ProjectFile);
    // start() runs inside the constructor, so a std::exception that escaped here would leave the
    // window unconstructed. It is turned into a message and an aborted start instead.
    try {
        config_->LoadEvsConfig();
    } catch (const std::exception &e) {
        evs::EvsMessageBox(std::string("Ошибка при чтении настроек событий:\n") + e.what(), "Ошибка!",
                           evs::MB_ICONERROR);
        return false;
    }
    // The model receives pointers to members of config_, so those lists must outlive it; the
    // destructor deletes the view, and the model with it, before freeing them.
    ListModel->SetList(&config_->Events, &config_->Icons);
    ListModel->SetPicker(ParamPicker);
    CheckedEventTypes.clear();
    // The zone tree is filled before buildTrees creates the frame that works on it. Without a
    // loaded picker, as in a start in settings mode, buildZones returns without touching the
    // zones.
    buildZones();
    buildTrees();
    CfgPages = new TJEvsCfgPages(*this);
    settingsActionsBuilt_ = true;
    // A configuration converted from the older format has not been stored in the new one yet, so
    // Save is offered although the user has changed nothing. The viewer does not offer it.
    if (config_->ConvertedFromEventsIni && ConfigMode)
        actSave->setEnabled(true);

    // The viewer cannot go on without a database and stops. Settings mode offers to create one,
    // and both No and Cancel abort the start.
    if (config_->DBs.Count() == 0) {
        if (!ConfigMode) {
            evs::EvsMessageBox("В проекте не найдено ни одной БД событий!\nНеобходимо добавить БД событий в проект с "
                               "помощью\nмодуля настройки баз данных событий.",
                               "Внимание!", evs::MB_ICONINFORMATION);
            return false;
        }
        if (evs::EvsMessageBox("Для проекта не настроено ни одной БД событий!\n\nДобавить БД событий в проект?",
                               "Внимание!", evs::MB_YESNOCANCEL | evs::MB_ICONQUESTION) != evs::IDYES)
            return false;
        evs::TDBEvents *db = config_->DBs.Add(ProjectFile, config_->LocalStationId);
        db->GUID = QUuid::createUuid();
        db->Name = "БД событий";
        db->Checked = true;
        // The first and last characters, the braces of the usual GUID form, are cut off before the
        // text becomes a folder name: 38 characters leave 36. A fresh GUID gives each new database
        // its own buffer folder.
        std::string guid = evs::guidText(db->GUID);
        db->DBPair.ReserveFile = "JEvents\\Buffer\\" + guid.substr(1, guid.size() - 2) + "\\JEvents.jdb";
        config_->DBs.DefaultDB = db;
        // With a single database in the project, each station is assigned to it. This exists only
        // in memory until the user saves, hence Save is enabled below.
        for (evs::TJStation &s : config_->Stations.Items)
            s.DB = db;
        actSave->setEnabled(true);
    }
    // Unlike the database question, a refusal here does not stop the start. LoadDefaults runs only
    // after Yes, and Save is enabled only if it reports success.
    if (ConfigMode && config_->Categs.Count() == 0) {
        if (evs::EvsMessageBox("Для проекта не настроено ни одной группы событий!\n\nСоздать список групп по "
                               "умолчанию?",
                               "Внимание!", evs::MB_YESNO | evs::MB_ICONQUESTION) == evs::IDYES &&
            config_->Categs.LoadDefaults(config_->Icons))
            actSave->setEnabled(true);
    }
    ReadLegacyColumns();
    FormStorageRestorePlacement();
    return true;
}

bool TfrmJEvsMain::createPicker() {
    // A picker that is already loaded is accepted as it is, without a second SPINITIALIZE, so the
    // method may be called repeatedly.
    if (ParamPicker && ParamPicker->Loaded())
        return true;
    if (!ParamPicker) {
        ParamPicker = new TParamPicker(pickerFolder_);
        ownsPicker_ = true;
    }
    TParamPicker &picker = *ParamPicker;
    if (!picker.Loaded()) {
        evs::EvsMessageBox(picker.LastError.empty() ? "Не удалось загрузить DLL ParamPicker.so" : picker.LastError,
                           "Ошибка!", evs::MB_ICONERROR);
        // Only a picker created by this window is freed on failure, and the flag is cleared so
        // that the destructor does not free it a second time.
        if (ownsPicker_) {
            FreeParamPicker();
            ownsPicker_ = false;
        }
        return false;
    }
    picker.Window = this;
    const std::string project = ProjectFile;
    const intptr_t window = picker.WindowHandle();
    // 0 is handed in as the fallback result, and 0 is also what the check below takes as a
    // refusal, so a failed call and a rejected project end in the same message.
    const uint8_t ok = platform::guardedCall("SPINITIALIZE", "ParamPicker", uint8_t(0),
                                             [&] { return picker.SPINITIALIZE(window, window, project.c_str()); });
    if (!ok) {
        evs::EvsMessageBox("Ошибка при инициализации паспортов!", "Ошибка!", evs::MB_ICONERROR);
        if (ownsPicker_) {
            FreeParamPicker();
            ownsPicker_ = false;
        }
        return false;
    }
    picker.Initialised = true;
    if (ListModel)
        ListModel->SetPicker(ParamPicker);
    return true;
}

void TfrmJEvsMain::buildZones() {
    // Needs both the picker and config_, so it can run only after the configuration object has
    // been created.
    if (!ParamPicker || !ParamPicker->Loaded() || !config_)
        return;
    TParamPicker &p = *ParamPicker;
    auto browse = [&](int32_t mode, const char *name) {
        return platform::guardedCall("CHANGEBROWSEPOSITION", "ParamPicker", int32_t(-1),
                                     [&] { return p.CHANGEBROWSEPOSITION(mode, name); });
    };
    // ENUMGROUPS2 takes no position argument, so the browse position is set by this separate call
    // before the tree is built.
    browse(2, nullptr);
    evs::ZonePicker zp;
    zp.enumGroups = [&](std::vector<evs::ZonePicker::Group> &groups) {
        return platform::guardedCall("ENUMGROUPS2", "ParamPicker", -1, [&] {
            int32_t count = 0;
            TPickerTreeItem *items = nullptr;
            // A non-zero result is passed on and leaves the caller's list untouched. On success a
            // null array adds nothing whatever the count says, and a null name becomes an empty
            // string.
            int32_t r = p.ENUMGROUPS2(&count, &items);
            if (r != 0)
                return int(r);
            for (int32_t i = 0; i < count && items; ++i)
                groups.push_back({platform::fromCp1251(items[i].Name ? items[i].Name : ""), items[i].Type,
                                  items[i].Number, items[i].ImageIndex});
            return 0;
        });
    };
    zp.changeBrowsePosition = [&](int down, const std::string &name) {
        // The converted name is kept in a local so that its character pointer stays valid during
        // the call. With down equal to 0 the name is ignored and null is passed.
        const std::string n = platform::toCp1251(name);
        return browse(down, down ? n.c_str() : nullptr);
    };
    // Emptied first so that a rebuild does not add the zones twice. The callbacks in zp capture
    // locals of this method by reference, so zp must not be kept after the method returns.
    config_->Zones.Items.clear();
    config_->Zones.BuildZoneTree(zp, -1);
}

void TfrmJEvsMain::onInstanceMessage() {
    platform::log::info("Просмотр событий: вторая копия передала управление этому окну");
    // show() alone would leave a minimised window minimised, so it is restored first; raise() and
    // activateWindow() then ask for the front place and the keyboard focus.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

// The title is composed anew from three fields, for example "Plant - просмотр событий [operator]",
// so this has to be called after ProjectTitle, ModeText or UserText changes.
void TfrmJEvsMain::UpdateCaption() {
    const std::string caption = ProjectTitle + " - " + ModeText + " [" + UserText + "]";
    setWindowTitle(q(caption));
    platform::log::debug("Заголовок окна: " + caption);
}

void TfrmJEvsMain::UserChanged(const std::string &name) {
    UserText = name;
    UpdateCaption();
}

// ---- actions and window ----

void TfrmJEvsMain::buildActions() {
    // The window owns each action, and adding it to the window as well keeps its shortcut working
    // when no visible menu or toolbar shows it. The pointer is stored through the reference, so
    // the member is valid as soon as make returns.
    auto make = [this](QAction *&a, const char *name, const QString &text, QKeySequence key = {}) {
        a = new QAction(text, this);
        a->setObjectName(name);
        if (!key.isEmpty())
            a->setShortcut(key);
        addAction(a);
        return a;
    };
    make(actSave, "actSave", "Сохранить", QKeySequence("Ctrl+S"));
    // Stays disabled until there is something to store; start() enables it after a conversion or
    // after creating default entries.
    actSave->setEnabled(false);
    make(MOpenDB, "MOpenDB", "Открыть БД...");
    MOpenDB->setVisible(false);
    make(actDBDaysStat, "actDBDaysStat", "Статистика по БД");
    make(MExpExcel, "MExpExcel", "в Microsoft Excel");
    make(MExpTxt, "MExpTxt", "в текстовый файл");
    make(MExpNewDB, "MExpNewDB", "в новую БД");
    make(MPreview, "MPreview", "Предварительный просмотр");
    make(MPrint, "MPrint", "Печать...", QKeySequence("Ctrl+P"));
    make(MExit, "MExit", "Вы&ход", QKeySequence("Alt+X"));
    make(actDayBack, "actDayBack", "На день назад");
    make(actDayForward, "actDayForward", "На день вперёд");
    make(MShowPeriod, "MShowPeriod", "Вывод за период");
    make(MShowAllRec, "MShowAllRec", "Вывод всех событий");
    make(MShowMsec, "MShowMsec", "Вывод с миллисекундами");
    make(actUpdate, "actUpdate", "Обновить", QKeySequence(Qt::Key_F5));
    make(MReg, "MReg", "Перейти в режим редактирования", QKeySequence(Qt::Key_F6));
    make(MColumns, "MColumns", "Отображаемые колонки...");
    make(MOptions, "MOptions", "Параметры...");
    make(MHelp, "MHelp", "Помощь", QKeySequence(Qt::Key_F1));
    make(MAbout, "MAbout", "О программе");
    make(actSelectAll, "actSelectAll", "Выделить всё", QKeySequence("Ctrl+A"));
    make(actDeselectAll, "actDeselectAll", "Отменить выделение");
    make(actCopyEvsToCb, "actCopyEvsToCb", "Копировать в буфер обмена");
    actCopyEvsToCb->setShortcuts({QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Ins")});
    make(actFindEvt, "actFindEvt", "Найти...", QKeySequence("Ctrl+F"));
    make(actUpdateGrps, "actUpdateGrps", "Обновить");
    actUpdateGrps->setToolTip("Обновить список категорий и групп, используя выбранные БД");
    make(actAddCtg, "actAddCtg", "Добавить категорию");
    make(actAddGrp, "actAddGrp", "Добавить группу");
    make(actDel, "actDel", "Удалить группу");
    make(actAddAlias, "actAddAlias", "Добавить псевдоним");
    make(actDelAlias, "actDelAlias", "Удалить псевдоним");
    make(actAddDB, "actAddDB", "Добавить БД");
    make(actDelDB, "actDelDB", "Удалить БД");
    make(actClearGrp, "actClearGrp", "Очистить группу");
    make(actClearAllGrps, "actClearAllGrps", "Очистить все группы");
    make(actSynchroWMain, "actSynchroWMain", "Резервной БД с основной");
    make(actSynchroWReserv, "actSynchroWReserv", "Основной БД с резервной");
    make(actDBBackup, "actDBBackup", "Создать backup");
    make(actDBRestore, "actDBRestore", "Восстановить из backup");
    make(actMakeArchDB, "actMakeArchDB", "Создать архивную копию");
    actDBDaysStat->setVisible(false);
    // SettingsMode() reads this value, so it is given here, before the window is built: the
    // program begins in view mode until setModeTag says otherwise.
    MReg->setData(0);
    for (QAction *a : {MShowPeriod, MShowAllRec, MShowMsec})
        a->setCheckable(true);
    // Neither checked = one day; clicking a checked item clears it.
    showModes_ = new QActionGroup(this);
    showModes_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    showModes_->addAction(MShowPeriod);
    showModes_->addAction(MShowAllRec);
    // Built by their own work: present and disabled until then.
    for (QAction *a : {MExpNewDB})
        a->setEnabled(false);

    connect(MExit, &QAction::triggered, this, &QWidget::close);
    connect(actDayBack, &QAction::triggered, this, &TfrmJEvsMain::actDayBackExecute);
    connect(actDayForward, &QAction::triggered, this, &TfrmJEvsMain::actDayForwardExecute);
    // Both period actions share one handler, since together they describe one choice. Qt emits
    // triggered on user activation or trigger(), not on setChecked(), so code can set the check
    // marks without running the handler.
    connect(MShowPeriod, &QAction::triggered, this, &TfrmJEvsMain::MShowPeriodClick);
    connect(MShowAllRec, &QAction::triggered, this, &TfrmJEvsMain::MShowPeriodClick);
    connect(MShowMsec, &QAction::triggered, this, &TfrmJEvsMain::MShowMsecClick);
    connect(actUpdate, &QAction::triggered, this, &TfrmJEvsMain::actUpdateExecute);
    connect(MReg, &QAction::triggered, this, &TfrmJEvsMain::MRegClick);
    connect(MColumns, &QAction::triggered, this, &TfrmJEvsMain::ShowColumnsDialog);
    connect(MOptions, &QAction::triggered, this, &TfrmJEvsMain::ShowOptions);
    connect(MHelp, &QAction::triggered, this, &TfrmJEvsMain::ShowHelp);
    connect(MAbout, &QAction::triggered, this, [this] { ShowAboutWindow(this, 0, 0, 255, false); });
    connect(actSelectAll, &QAction::triggered, this, &TfrmJEvsMain::actSelectAllExecute);
    connect(actDeselectAll, &QAction::triggered, this, &TfrmJEvsMain::actDeselectAllExecute);
    connect(actCopyEvsToCb, &QAction::triggered, this, &TfrmJEvsMain::actCopyEvsToCbExecute);
    connect(actFindEvt, &QAction::triggered, this, &TfrmJEvsMain::actFindEvtExecute);
    connect(actUpdateGrps, &QAction::triggered, this, &TfrmJEvsMain::actUpdateGrpsExecute);
    connect(MExpTxt, &QAction::triggered, this, &TfrmJEvsMain::MExpTxtClick);
    connect(MExpExcel, &QAction::triggered, this, &TfrmJEvsMain::MExpExcelClick);
    connect(MPreview, &QAction::triggered, this, &TfrmJEvsMain::MPreviewClick);
    connect(MPrint, &QAction::triggered, this, &TfrmJEvsMain::MPrintClick);
    connect(actSave, &QAction::triggered, this, &TfrmJEvsMain::SaveSettings);
}

void TfrmJEvsMain::buildWindow() {
    resize(1000, 650);
    // The main menu as drop-down buttons.
    ToolBarMainMenu = new QToolBar("Главное меню", this);
    ToolBarMainMenu->setObjectName("ToolBarMainMenu");
    // A null entry in the list becomes a separator, and actions and submenus are told apart by
    // qobject_cast. The returned action stands for the button in the toolbar: a widget placed in a
    // QToolBar is shown or hidden through that action, not through the widget itself.
    auto menuButton = [this](const QString &text, std::initializer_list<QObject *> items) {
        auto *menu = new QMenu(text, this);
        for (QObject *o : items) {
            if (!o)
                menu->addSeparator();
            else if (auto *a = qobject_cast<QAction *>(o))
                menu->addAction(a);
            else if (auto *m = qobject_cast<QMenu *>(o))
                menu->addMenu(m);
        }
        auto *button = new QToolButton(ToolBarMainMenu);
        button->setText(text);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return ToolBarMainMenu->addWidget(button);
    };
    MExport = new QMenu("Экспорт событий", this);
    MExport->setObjectName("MExport");
    MExport->addAction(MExpExcel);
    MExport->addAction(MExpTxt);
    MExport->addAction(MExpNewDB);
    menuButton("Ф&айл", {actSave, MOpenDB, actDBDaysStat, nullptr, MExport, nullptr, MPreview, MPrint, nullptr, MExit});
    MenuButtonView = menuButton(
        "&Вид", {actDayBack, actDayForward, nullptr, MShowPeriod, MShowAllRec, nullptr, MShowMsec, nullptr, actUpdate});
    menuButton("С&ервис", {MReg, nullptr, MColumns, MOptions});
    menuButton("&Справка", {MHelp, nullptr, MAbout});
    addToolBar(ToolBarMainMenu);

    ToolBarConfig = new QToolBar("Настройки", this);
    ToolBarConfig->setObjectName("ToolBarConfig");
    ToolBarConfig->addAction(actSave);
    addToolBar(ToolBarConfig);

    auto datePicker = [this](const char *name) {
        auto *d = new QDateEdit(this);
        d->setObjectName(name);
        d->setCalendarPopup(true);
        d->setDisplayFormat("dd.MM.yyyy");
        return d;
    };
    ToolBarView = new QToolBar("День", this);
    ToolBarView->setObjectName("ToolBarView");
    actDayBack->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    actDayForward->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    actFindEvt->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    actUpdate->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ToolBarView->addAction(actDayBack);
    DateTimePicker = datePicker("DateTimePicker");
    ToolBarView->addWidget(DateTimePicker);
    ToolBarView->addAction(actDayForward);
    ToolBarView->addAction(actFindEvt);
    ToolBarView->addAction(actUpdate);
    TlBtnFollow = new QToolButton(ToolBarView);
    TlBtnFollow->setObjectName("TlBtnFollow");
    TlBtnFollow->setCheckable(true);
    TlBtnFollow->setToolTip("Следящий режим");
    TlBtnFollow->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    ToolBarView->addWidget(TlBtnFollow);
    addToolBar(ToolBarView);

    ToolBarPeriod = new QToolBar("Период", this);
    ToolBarPeriod->setObjectName("ToolBarPeriod");
    ToolBarPeriod->addWidget(new QLabel("с ", ToolBarPeriod));
    DatePickSince = datePicker("DatePickSince");
    ToolBarPeriod->addWidget(DatePickSince);
    ToolBarPeriod->addWidget(new QLabel(" по ", ToolBarPeriod));
    DatePickTill = datePicker("DatePickTill");
    ToolBarPeriod->addWidget(DatePickTill);
    ToolBarPeriod->addAction(actFindEvt);
    ToolBarPeriod->addAction(actUpdate);
    addToolBar(ToolBarPeriod);
    // Neither period action is checked at first, which means one day, so the day toolbar is
    // visible and the period one starts hidden.
    ToolBarPeriod->hide();

    // The left panel with the five trees, each page with its toolbar (settings mode only).
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName("Splitter");
    LeftPanel = new QWidget(Splitter);
    LeftPanel->setObjectName("LeftPanel");
    LeftPanel->setMinimumWidth(100);
    PgControl = new QTabWidget(LeftPanel);
    PgControl->setObjectName("PgControl");
    auto *leftLayout = new QVBoxLayout(LeftPanel);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(PgControl);
    RightSide = new QStackedWidget(Splitter);
    RightSide->setObjectName("RightSide");
    ElTrEvs = new TEvtListView(RightSide);
    ListModel = new TEvtListModel(ElTrEvs);
    ElTrEvs->setModel(ListModel);
    // A QStackedWidget shows the first widget added to it, so the event list is the initial page.
    // In the same way NoCfgPage goes first into PageControlCfg and is the page shown until another
    // is selected.
    RightSide->addWidget(ElTrEvs);
    PageControlCfg = new QStackedWidget(RightSide);
    PageControlCfg->setObjectName("PageControlCfg");
    NoCfgPage = new QWidget(PageControlCfg);
    PageControlCfg->addWidget(NoCfgPage);
    for (QWidget **page : {&TbShDBCfg, &TbShCategCfg, &TbShGrpCfg, &TbShAliasCfg}) {
        *page = new QWidget(PageControlCfg);
        PageControlCfg->addWidget(*page);
    }
    TbShDBCfg->setObjectName("TbShDBCfg");
    TbShCategCfg->setObjectName("TbShCategCfg");
    TbShGrpCfg->setObjectName("TbShGrpCfg");
    TbShAliasCfg->setObjectName("TbShAliasCfg");
    RightSide->addWidget(PageControlCfg);
    Splitter->addWidget(LeftPanel);
    Splitter->addWidget(RightSide);
    Splitter->setStretchFactor(1, 1);
    // The sizes add up to the 1000 pixels of the initial width. Only the right side has a stretch
    // factor, so it takes the extra space when the window is resized.
    Splitter->setSizes({260, 740});
    setCentralWidget(Splitter);

    // Columns: widths, order and the header's pop-up menu.
    QHeaderView *header = ElTrEvs->header();
    for (int c = 0; c < kColumnCount; ++c)
        header->resizeSection(c, columnInfo(c).Width);
    header->setSectionResizeMode(colIcon, QHeaderView::Fixed);
    // Positions are filled from left to right, so a later move does not disturb columns already
    // placed. With positions 2, 0, 1 for columns 0, 1, 2 the order goes from 0 1 2 to 1 0 2 and
    // then to 1 2 0. Each position must occur once, or the resulting order is not the one
    // described.
    for (int pos = 0; pos < kColumnCount; ++pos)
        for (int c = 0; c < kColumnCount; ++c)
            if (columnInfo(c).Position == pos)
                header->moveSection(header->visualIndex(c), pos);
    header->setSortIndicator(colTime, Qt::DescendingOrder);
    HeaderPopup = new QMenu(this);
    HeaderPopup->setObjectName("HeaderPopup");
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this,
            [this, header](const QPoint &pos) { HeaderPopup->popup(header->mapToGlobal(pos)); });
    connect(HeaderPopup, &QMenu::triggered, this, &TfrmJEvsMain::columnMenuClick);
    // Connected after the initial widths are set, so those resizeSection calls do not reach the
    // handler as if the user had dragged a column.
    connect(header, &QHeaderView::sectionResized, this, &TfrmJEvsMain::headerSectionResized);
    // The selection model comes into being with setModel(), so this must follow it. Setting
    // another model would replace the selection model and lose this connection.
    connect(ElTrEvs->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmJEvsMain::selectionChanged);
    ElTrEvs->setContextMenuPolicy(Qt::ActionsContextMenu);
    ElTrEvs->addActions({actSelectAll, actDeselectAll, actCopyEvsToCb, actFindEvt});

    // Status bar: hints, databases, categories, groups, events.
    const int widths[5] = {0, 70, 120, 100, 120};
    const char *texts[5] = {"", "БД: 0", "Категорий: 0", "Групп: 0", "Событий: 0"};
    for (int i = 0; i < 5; ++i) {
        StatusPanels[i] = new QLabel(texts[i], this);
        StatusPanels[i]->setObjectName(QString("StatusPanel%1").arg(i));
        // The first panel stretches over the free space and takes the hints, so its width of 0 in
        // the table is not used; the other four have fixed widths at the right edge.
        if (i == 0) {
            statusBar()->addWidget(StatusPanels[i], 1);
        } else {
            StatusPanels[i]->setFixedWidth(widths[i]);
            statusBar()->addPermanentWidget(StatusPanels[i]);
        }
    }

    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    // The timer is only created and connected here; it does not run until something starts it.
    connect(Timer, &QTimer::timeout, this, &TfrmJEvsMain::TimerTimer);
    connect(TlBtnFollow, &QToolButton::clicked, this, &TfrmJEvsMain::TlBtnFollowClick);
    // dateChanged also fires when code sets a date, not only when the calendar closes. Code that
    // fills these fields without wanting the handlers to run has to block the signals or guard
    // against them.
    connect(DateTimePicker, &QDateEdit::dateChanged, this, &TfrmJEvsMain::DateTimePickerCloseUp);
    connect(DatePickSince, &QDateEdit::dateChanged, this, &TfrmJEvsMain::DatePickSinceCloseUp);
    connect(DatePickTill, &QDateEdit::dateChanged, this, &TfrmJEvsMain::DatePickTillCloseUp);
}

void TfrmJEvsMain::buildTrees() {
    // Wraps a frame in a tab page, with a toolbar above it when bar is given. The frames are
    // created without a parent; adding them to the layout makes the page their owner, and so they
    // are deleted together with LeftPanel.
    auto page = [this](const QString &title, QWidget *frame, QToolBar **bar, std::initializer_list<QAction *> actions) {
        auto *w = new QWidget(PgControl);
        auto *layout = new QVBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        if (bar) {
            *bar = new QToolBar(w);
            for (QAction *a : actions)
                (*bar)->addAction(a);
            layout->addWidget(*bar);
        }
        layout->addWidget(frame);
        PgControl->addTab(w, title);
        return w;
    };
    frameEvtDBs = new evf::TframeEvtDBs(*config_);
    frameEvtCtgGrps = new evf::TframeEvtCtgGrps(*config_, evf::TframeEvtCtgGrps::GroupText::Description);
    frameZones = new evf::TframeZones(*config_);
    frameEvtTypes = new evf::TframeEvtTypes;
    frameEvtClntAliases = new evf::TframeEvtClntAliases(*config_);
    page("Базы", frameEvtDBs, &ToolBarDBs, {actAddDB, actDelDB});
    page("Группы", frameEvtCtgGrps, &ToolBarGrps, {actAddCtg, actAddGrp, actDel, actUpdateGrps});
    pageZones_ = page("Зоны", frameZones, nullptr, {});
    pageTypes_ = page("События", frameEvtTypes, nullptr, {});
    page("Клиенты", frameEvtClntAliases, &ToolBarAliases, {actAddAlias, actDelAlias});
    ToolBarDBs->setObjectName("ToolBarDBs");
    ToolBarGrps->setObjectName("ToolBarGrps");
    ToolBarAliases->setObjectName("ToolBarAliases");

    connect(frameEvtDBs, &evf::TEvtFilterFrame::itemChecked, this, &TfrmJEvsMain::frameEvtDBsElTrDBsItemChecked);
    connect(frameEvtCtgGrps, &evf::TEvtFilterFrame::itemChecked, this,
            &TfrmJEvsMain::frameEvtCtgGrpsElTrCtgGrpItemChecked);
    connect(frameZones, &evf::TEvtFilterFrame::itemChecked, this, &TfrmJEvsMain::frameZonesElTrZonesItemChecked);
    connect(frameEvtTypes, &evf::TEvtFilterFrame::itemChecked, this,
            &TfrmJEvsMain::frameEvtTypesElTrEvtTypesItemChecked);
    connect(frameEvtClntAliases, &evf::TEvtFilterFrame::itemChecked, this,
            &TfrmJEvsMain::frameEvtClntAliasesElTrAliasesItemChecked);
    QTreeWidget *groups = frameEvtCtgGrps->ElTrCtgGrp;
    // Only top-level items stand for categories, so the parent is tested before the item's data is
    // read as TEvsCateg. The open state is kept in the category object and thus survives a rebuild
    // of the tree.
    connect(groups, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem *item) {
        if (!item->parent())
            if (auto *c = evf::itemData<evs::TEvsCateg>(item))
                c->Expanded = true;
    });
    connect(groups, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem *item) {
        if (!item->parent())
            if (auto *c = evf::itemData<evs::TEvsCateg>(item))
                c->Expanded = false;
    });
    // Runs with a null current item when the tree loses its current entry, for example on being
    // cleared; the delete action then carries the group text. Its wording follows the item's
    // level: a top-level item is a category, a nested one a group.
    connect(groups, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current, QTreeWidgetItem *) {
        // frameEvtCtgGrpsElTrCtgGrpItemFocused
        actDel->setText(current && !current->parent() ? "Удалить категорию" : "Удалить группу");
        actDel->setToolTip(actDel->text() + "|" + actDel->text() + " из списка и из выбранных БД");
        // In view mode moving through the tree also selects the group's events in the list, or
        // clears the selection when there is no current item. In settings mode only the controls
        // are refreshed.
        if (!SettingsMode()) {
            if (current)
                SelectGroupEvents();
            else
                ElTrEvs->clearSelection();
        }
        UpdateControls();
    });
    connect(frameEvtDBs->ElTrDBs, &QTreeWidget::currentItemChanged, this, [this] { UpdateControls(); });
    connect(frameEvtClntAliases->ElTrAliases, &QTreeWidget::currentItemChanged, this, [this] { UpdateControls(); });
    // The active tab affects the controls only in settings mode, so switching tabs while viewing
    // does no work.
    connect(PgControl, &QTabWidget::currentChanged, this, [this] {
        if (SettingsMode())
            UpdateControls();
    });
}

} // namespace jev
