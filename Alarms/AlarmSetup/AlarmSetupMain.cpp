/*
 * Runs the main window of an alarm editor, from choosing the project to releasing its libraries.
 * The constructor builds the widgets, claims the project for one running copy and arms a short
 * timer; the timer handler then brings up rights, events, stations, passports and alarms in that
 * order, because later stages use what earlier ones loaded. Stations own the data being edited,
 * while the tree and list models hold plain pointers into it. Edits enable SaveAction, and that
 * enabled state is what closing checks for unsaved work. Terminating marks an abandoned start and
 * switches off the close question, the stored placement and the closing event. FormDestroy
 * releases things roughly in reverse, models before data and data before libraries.
 */
#include "AlarmSetupMain.h"

#include "CommonUnits/Framepassp.h"
#include "Projwork.h"

#include "CommonUnits/Darivevode.h"
#include "CommonUnits/EventsDll.h"
#include "CommonUnits/ParamPickerdll.h"
#include "CommonUnits/Stationid.h"
#include "CommonUnits/VTDXML.h"
#include "CommonUnits/VeranAbout.h"
#include "CommonUnits/Veransplashform.h"
#include "Platform/Cp1251.h"
#include "Platform/Format/Format.h"
#include "Platform/IniFile.h"
#include "Platform/InstallSettings.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/ModuleLoader.h"
#include "Platform/Settings.h"
#include "Platform/SingleInstance.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenuBar>
#include <QRandomGenerator>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWhatsThis>
#include <stdexcept>

using namespace alarms;

namespace alarmsetup {

namespace {

// Serves as the window title, the prefix of message box captions and the name given to the events
// group.
const char *kTitle = "Настройка алармов и сообщений";
// SavePlacement and RestorePlacement both open this key, so the value names in the two methods
// have to match as well.
const char *kRegistryKey = "Software\\VERAN\\AlarmSetup\\MainForm";
// The range of granted values the rights library accepts.
constexpr int32_t kMaxOkValue = 4194303;

// Literals here are UTF-8, so they must go through this helper; q does the same for std::string,
// which Qt also reads as UTF-8.
QString u(const char *s) {
    return QString::fromUtf8(s);
}
QString q(const std::string &s) {
    return QString::fromStdString(s);
}

// The rights library's callback gets a name and no context pointer, so the form is reached through
// this global. The constructor sets it and the destructor clears it.
TAlarmSetupMainForm *g_form = nullptr;

// The name arrives in code page 1251 and is converted before it reaches the form, which keeps
// UTF-8. A null name becomes an empty one, and a call with no form alive is ignored.
void userChangedCallback(const char *name) {
    if (g_form)
        g_form->UserChanged(name ? platform::fromCp1251(name) : std::string());
}

// The events group's password: an installation setting (empty by default).
std::string eventsGroupPassword() {
    const std::string file = install::settingsFile();
    if (file.empty())
        return {};
    platform::IniFile ini(file);
    if (!ini.load())
        return {};
    return ini.readString("AlarmSetup", "GroupPassword", "");
}

} // namespace

// ---- construction ----

QString TAlarmSetupMainForm::InstanceName(const std::string &projectFile) {
    // The canonical path resolves links and ".." parts, so different spellings of one project give
    // the same instance name. Qt returns it empty for a file that does not exist, and then the
    // absolute path is used.
    QFileInfo info(q(projectFile));
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = info.absoluteFilePath();
    path.replace('\\', '/');
    // The tail is kept because it holds the file name and nearest folders. A path of 300
    // characters loses its first 50, and with the prefix the name is at most 255 characters long.
    // Two long paths that share their last 250 characters also share a name.
    if (path.size() > 250)
        path = path.right(250);
    return "AlStp" + path;
}

// Construction can end early, with no project chosen or with the project already open elsewhere.
// Terminating is then set, FormCreate is not reached and no start timer exists, so StartAbandoned
// is not emitted on these paths. The widgets and models are built before either return because
// FormDestroy uses them without testing for null. A null libraries argument selects the default
// implementation.
TAlarmSetupMainForm::TAlarmSetupMainForm(const QStringList &args, TfrmVeranSplash *splash,
                                         std::unique_ptr<TAlarmSetupLibraries> libraries)
    : QMainWindow(nullptr), Libs_(libraries ? std::move(libraries) : std::make_unique<TAlarmSetupLibraries>()),
      Splash_(splash) {
    setObjectName("AlarmSetupMainForm");
    g_form = this;
    BuildActions();
    BuildLayout();
    ConnectTrees();

    // Numbers are written with a point whatever the locale.
    platform::format::FormatSettings fs = platform::format::formatSettings();
    // The settings are read, changed in one field and written back, so the other format options
    // keep their values.
    fs.decimalSeparator = '.';
    platform::format::setFormatSettings(fs);
    RebindAnswer = idNo;

    Projwork::GetProjectFile(args);
    if (Projwork::ProjectFile.empty()) {
        Terminating = true;
        return;
    }
    ProjectFile_ = Projwork::ProjectFile;
    Projwork::ProjectName = Projwork::GetProjectName();
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationName("AlarmSetup");
    UpdateCaption();

    // The claim is made before FormCreate, so a second copy leaves without loading the rights,
    // events or passport libraries. The caption and application name are set before it.
    Single_ = std::make_unique<platform::SingleInstance>(InstanceName(ProjectFile_));
    if (!Single_->acquire()) {
        // A copy of this account comes to the front; one of another account is left alone.
        if (Single_->otherAccount().isEmpty())
            Single_->sendToRunning("show");
        else
            platform::log::info("AlarmSetup: the project is open under the account " +
                                Single_->otherAccount().toStdString());
        Terminating = true;
        return;
    }
    connect(Single_.get(), &platform::SingleInstance::messageReceived, this, [this] { OnInstanceMessage(); });
    FormCreate();
}

TAlarmSetupMainForm::~TAlarmSetupMainForm() {
    // This cannot be left to member destruction. The models are Qt children that the base class
    // deletes after the members are gone, so until then they would point into freed stations and
    // passports.
    FormDestroy();
    // Cleared after FormDestroy, so a user change reported while the rights library is being
    // released still finds a live form. The comparison keeps a newer form's pointer intact.
    if (g_form == this)
        g_form = nullptr;
}

void TAlarmSetupMainForm::BuildActions() {
    // The window is the parent of every action made here and deletes them. Without a hint, Qt
    // takes the tool tip from the caption.
    auto make = [this](const char *name, const char *caption, const char *hint = nullptr) {
        auto *a = new QAction(u(caption), this);
        a->setObjectName(name);
        if (hint) {
            a->setToolTip(u(hint));
            a->setStatusTip(u(hint));
        }
        return a;
    };
    SaveAction = make("SaveAction", "Сохранить", "Сохранить настройки");
    SaveAction->setShortcut(QKeySequence("Ctrl+S"));
    SaveAction->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    // The enabled state doubles as the unsaved-changes flag: NoteChange turns it on, a complete
    // SaveAll turns it off and FormCloseQuery reads it. Enabling the action for another reason
    // would bring up the save question on closing.
    SaveAction->setEnabled(false);
    AddGroupAction = make("AddGroupAction", "Добавить группу");
    AddGroupAction->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    DelGroupAction = make("DelGroupAction", "Удалить группу");
    DelGroupAction->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    DelAlarmAction = make("DelAlarmAction", "Удалить алармы");
    DelAlarmAction->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    AlarmInfoAction = make("AlarmInfoAction", "Информация о паспорте");
    PasspInfoAction = make("PasspInfoAction", "Информация о паспорте");
    GotoAlarmAction =
        make("GotoAlarmAction", "Перейти к аларму", "Перейти к аларму, который создан для выделенного паспорта");
    AddPasspsAction = make("AddPasspsAction", "Добавить", "Добавить в текущую группу");
    AddPasspsAction->setShortcut(QKeySequence(Qt::Key_Insert));
    // With the widget context, Insert works while the passport tree itself has the focus, because
    // BuildLayout adds the action to that tree. Typing Insert in an editor field does not add
    // passports.
    AddPasspsAction->setShortcutContext(Qt::WidgetShortcut);
    ExitAction = make("ExitAction", "Вы&ход", "Выход из программы");
    ExitAction->setShortcut(QKeySequence("Alt+X"));
    F1Action = make("F1Action", "Помощь");
    F1Action->setShortcut(QKeySequence(Qt::Key_F1));
    F1Action->setData(400);
    AboutAction = make("AboutAction", "О программе");

    connect(SaveAction, &QAction::triggered, this, [this] { SaveAll(); });
    connect(AddGroupAction, &QAction::triggered, this, [this] { AddGroupActionExecute(); });
    connect(DelGroupAction, &QAction::triggered, this, [this] { DelGroupActionExecute(); });
    // The condition is tested at the moment of the trigger, since the action can be fired from the
    // menu, the toolbar or the list's context menu whatever its displayed state.
    connect(DelAlarmAction, &QAction::triggered, this, [this] {
        if (DelAlarmActionEnabled())
            DelAlarmActionExecute();
    });
    connect(AlarmInfoAction, &QAction::triggered, this, [this] {
        if (AlarmInfoActionEnabled())
            AlarmInfoActionExecute();
    });
    // The enabled state of this action and of GotoAlarmAction is refreshed when the passport menu
    // opens and may be out of date later, hence the fresh test before running.
    connect(PasspInfoAction, &QAction::triggered, this, [this] {
        if (PasspInfoActionEnabled())
            PasspInfoActionExecute();
    });
    connect(GotoAlarmAction, &QAction::triggered, this, [this] {
        if (GotoAlarmActionEnabled())
            GotoAlarmActionExecute();
    });
    connect(AddPasspsAction, &QAction::triggered, this, [this] { AddPasspsActionExecute(); });
    connect(ExitAction, &QAction::triggered, this, [this] { close(); });
    connect(F1Action, &QAction::triggered, this, [this] { F1ActionExecute(); });
    connect(AboutAction, &QAction::triggered, this, [this] { AboutActionExecute(); });
    auto *whatsThis = new QAction(this);
    whatsThis->setShortcut(QKeySequence("Shift+F1"));
    connect(whatsThis, &QAction::triggered, this, [this] {
        // The topic number comes from the HelpContext property of the focused widget itself; its
        // parents are not asked. With no focus, or no such property, topic 400 is used, the same
        // number F1Action carries.
        QWidget *w = QApplication::focusWidget();
        const QVariant context = w ? w->property("HelpContext") : QVariant();
        WhatsThisHelp(context.isValid() ? context.toInt() : 400);
    });
    // The action appears in no menu, and a Qt shortcut works only when its action belongs to a
    // widget, so it is attached to the window.
    addAction(whatsThis);
}

void TAlarmSetupMainForm::BuildLayout() {
    setWindowTitle(u(kTitle));
    setMinimumSize(640, 586);
    resize(1000, 680);

    QMenu *file = menuBar()->addMenu(u("Ф&айл"));
    file->addAction(SaveAction);
    file->addAction(ExitAction);
    QMenu *edit = menuBar()->addMenu(u("&Правка"));
    edit->addAction(AddGroupAction);
    edit->addAction(DelGroupAction);
    edit->addSeparator();
    edit->addAction(DelAlarmAction);
    ServiceMenu = menuBar()->addMenu(u("&Сервис"));
    // A menu's title in the bar is controlled by its menuAction; hiding the QMenu itself would
    // affect just the pop-up.
    ServiceMenu->menuAction()->setVisible(false);
    QMenu *help = menuBar()->addMenu(u("&Помощь"));
    help->addAction(F1Action);
    help->addAction(AboutAction);

    QToolBar *bar = addToolBar(u("Панель инструментов"));
    bar->setObjectName("ToolBar");
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setMovable(false);
    bar->addAction(SaveAction);
    bar->addAction(AddGroupAction);
    bar->addAction(DelGroupAction);
    bar->addAction(DelAlarmAction);

    Splitter = new QSplitter(Qt::Horizontal);
    Splitter->setObjectName("Splitter");
    Splitter->setChildrenCollapsible(false);

    VTAlarms = new TAlarmSetupTree;
    VTAlarms->setObjectName("VTAlarms");
    VTAlarms->setHeaderHidden(true);
    VTAlarms->setSelectionMode(QAbstractItemView::SingleSelection);
    // During a drag, a closed branch opens after the pointer has rested on it for 500 ms, so a
    // drop can reach nested nodes.
    VTAlarms->setAutoExpandDelay(500);
    AlarmTree = new TAlarmTreeModel(this);
    VTAlarms->setModel(AlarmTree);

    PnlPgControl = new QWidget;
    PnlPgControl->setObjectName("PnlPgControl");
    // This minimum is also the width that resizeEvent gives the middle pane when space runs out,
    // so changing it shifts that calculation.
    PnlPgControl->setMinimumWidth(425);
    auto *pnl = new QVBoxLayout(PnlPgControl);
    pnl->setContentsMargins(0, 0, 0, 0);
    PageControl = new QTabWidget;
    PageControl->setObjectName("PageControl");
    pnl->addWidget(PageControl);
    GroupCfgTabSheet = new QWidget;
    GroupCfgTabSheet->setObjectName("GroupCfgTabSheet");
    auto *cfgLayout = new QVBoxLayout(GroupCfgTabSheet);
    cfgLayout->setContentsMargins(0, 0, 0, 0);
    Editor = new TGroupCfgEditor;
    cfgLayout->addWidget(Editor);
    AlarmsTabSheet = new QWidget;
    AlarmsTabSheet->setObjectName("AlarmsTabSheet");
    auto *alarmsLayout = new QVBoxLayout(AlarmsTabSheet);
    alarmsLayout->setContentsMargins(0, 0, 0, 0);
    VTA = new TAlarmSetupTree;
    VTA->setObjectName("VTA");
    AlarmList = new TAlarmListModel(this);
    VTA->setModel(AlarmList);
    VTA->SetUpAsSortedList();
    // Starting widths for the first four columns. RestorePlacement goes over the same four indexes
    // and replaces those that have a stored width.
    const int widths[] = {55, 85, 100, 124};
    for (int i = 0; i < 4; ++i)
        VTA->setColumnWidth(i, widths[i]);
    // The grid lines come from a selector that names the object VTA, so renaming the widget would
    // silently remove them.
    VTA->setStyleSheet("QTreeView#VTA::item { border-right: 1px solid palette(midlight);"
                       " border-bottom: 1px solid palette(midlight); }");
    alarmsLayout->addWidget(VTA);
    PageControl->addTab(GroupCfgTabSheet, u("Настройки"));
    PageControl->addTab(AlarmsTabSheet, u("Алармы"));

    VTPassports = new TAlarmSetupTree;
    VTPassports->setObjectName("VTPassports");
    VTPassports->setHeaderHidden(true);
    VTPassports->setMinimumWidth(50);
    VTPassports->setSelectionMode(QAbstractItemView::ExtendedSelection);
    VTPassports->setAutoExpandDelay(500);
    // Qt measures one row and assumes the rest are equally high, which speeds up a large tree.
    // Rows of differing height would be drawn wrongly.
    VTPassports->setUniformRowHeights(true);
    PasspModel = new TPasspTreeModel(this);
    // The view shows the filter, not the model beneath it, so indexes used with VTPassports must
    // come from PasspView. PasspModel still receives the data.
    PasspView = new TPasspFilterModel(PasspModel, this);
    VTPassports->setModel(PasspView);
    VTPassports->addAction(AddPasspsAction);

    Splitter->addWidget(VTAlarms);
    Splitter->addWidget(PnlPgControl);
    Splitter->addWidget(VTPassports);
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 2);
    Splitter->setStretchFactor(2, 1);
    // Handle 0 of a QSplitter is hidden. Handles 1 and 2 are the visible bars, each lying to the
    // left of the pane with the same index.
    Splitter->handle(1)->setObjectName("SplitterLeft");
    Splitter->handle(2)->setObjectName("SplitterRight");
    // The values sum to 900 and act as weights: QSplitter spreads any extra or missing width among
    // the panes in proportion to them.
    Splitter->setSizes({220, 460, 220});
    setCentralWidget(Splitter);

    StatusPanel0 = new QLabel;
    StatusPanel0->setObjectName("StatusPanel0");
    StatusPanel1 = new QLabel;
    StatusPanel1->setObjectName("StatusPanel1");
    StatusPanel1->setFixedWidth(230);
    statusBar()->setObjectName("StatusBar");
    statusBar()->addWidget(StatusPanel0, 1);
    statusBar()->addPermanentWidget(StatusPanel1);

    // Pop-up menus.
    AlarmsPopUpMenu = new QMenu(this);
    AlarmsPopUpMenu->setObjectName("AlarmsPopUpMenu");
    // The pop-up has its own actions that pass the trigger on. Hiding one of them for the node
    // under focus therefore leaves the same command visible in the menu bar and toolbar.
    PopupAddGroup = AlarmsPopUpMenu->addAction(AddGroupAction->text());
    PopupDelGroup = AlarmsPopUpMenu->addAction(DelGroupAction->text());
    connect(PopupAddGroup, &QAction::triggered, AddGroupAction, &QAction::trigger);
    connect(PopupDelGroup, &QAction::triggered, DelGroupAction, &QAction::trigger);
    VTAlarms->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(VTAlarms, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        TAlarmNode *n = FocusedAlarmNode();
        // Adding needs some focused node, while deleting is offered for a group node alone. With
        // nothing focused both entries disappear.
        PopupAddGroup->setVisible(n != nullptr);
        PopupDelGroup->setVisible(n && n->Kind == nkGroup);
        // For a scroll area Qt reports the position relative to the viewport, so mapping from the
        // tree itself would put the menu in the wrong place.
        AlarmsPopUpMenu->popup(VTAlarms->viewport()->mapToGlobal(pos));
    });

    PasspTreePopUpMenu = new QMenu(this);
    PasspTreePopUpMenu->setObjectName("PasspTreePopUpMenu");
    PopupAddPassps = PasspTreePopUpMenu->addAction(AddPasspsAction->text());
    PopupAddPassps->setToolTip(AddPasspsAction->toolTip());
    connect(PopupAddPassps, &QAction::triggered, this, [this] {
        // The menu command uses the same acceptance test and the same drop routine as dragging
        // onto the list, so both ways of adding obey one set of rules. Focus then goes back to the
        // tree for the next choice.
        if (PasspDropOnListAccepted()) {
            DropPassportsOnList();
            VTPassports->setFocus();
        }
    });
    PasspTreePopUpMenu->addSeparator();
    PasspTreePopUpMenu->addAction(PasspInfoAction);
    PasspTreePopUpMenu->addAction(GotoAlarmAction);
    PasspTreePopUpMenu->addSeparator();
    QMenu *view = PasspTreePopUpMenu->addMenu(u("Отображать"));
    // An action group is exclusive by default, so checking one display mode unchecks the previous
    // one.
    auto *modes = new QActionGroup(this);
    ShowAllPasspsMenuItem = view->addAction(u("Все паспорта"));
    ShowAllPasspsMenuItem->setToolTip(u("Отображать все паспорта"));
    ShowWithAlarmsMenuItem = view->addAction(u("Только с алармами"));
    ShowWithAlarmsMenuItem->setToolTip(u("Отображать только паспорта, для которых уже созданы алармы"));
    ShowWithoutAlarmsMenuItem = view->addAction(u("Только без алармов"));
    ShowWithoutAlarmsMenuItem->setToolTip(u("Отображать только паспорта, для которых еще не созданы алармы"));
    int mode = 0;
    for (QAction *a : {ShowAllPasspsMenuItem, ShowWithAlarmsMenuItem, ShowWithoutAlarmsMenuItem}) {
        a->setCheckable(true);
        modes->addAction(a);
        // The number passed to SetPasspViewMode is the position in the list above: 0 for all
        // passports, 1 for those with alarms, 2 for those without. Each handler captures its own
        // copy; reordering the list would change the meaning of the numbers.
        const int m = mode++;
        connect(a, &QAction::triggered, this, [this, m] { SetPasspViewMode(m); });
    }
    // setChecked does not emit triggered, so this marks the menu entry without calling
    // SetPasspViewMode.
    ShowAllPasspsMenuItem->setChecked(true);
    VTPassports->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(VTPassports, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Computed just before the menu opens, because the selection and the current group may
        // have changed since the last time.
        PopupAddPassps->setVisible(PasspDropOnListAccepted());
        PasspInfoAction->setEnabled(PasspInfoActionEnabled());
        GotoAlarmAction->setEnabled(GotoAlarmActionEnabled());
        PasspTreePopUpMenu->popup(VTPassports->viewport()->mapToGlobal(pos));
    });
    // In this mode Qt builds the menu from the widget's own actions, in the order they are added
    // below.
    VTA->setContextMenuPolicy(Qt::ActionsContextMenu);
    VTA->addAction(AlarmInfoAction);
    VTA->addAction(DelAlarmAction);

    // Designed disabled with its pages hidden: start-up enables and shows them.
    setEnabled(false);
    PageControl->hide();
}

void TAlarmSetupMainForm::FormCreate() {
    if (Terminating)
        return;
    Stations.clear();
    PageControl->setCurrentWidget(AlarmsTabSheet);
    // CurrentGroup is read when the notification arrives, not when it is registered, so a change
    // is credited to the group being edited at that moment.
    Editor->LockPasspFrame->SetChangeNotification([this](QObject *) { NoteChange(CurrentGroup); }, this);
    // The frame takes passports dragged from the passport tree and refuses other sources, even
    // when LockDropAccepted would agree.
    Editor->LockPasspFrame->SetDragHandlers(
        [this](const QMimeData *d) { return DragSource(d) == "VTPassports" && LockDropAccepted(); },
        [this](const QMimeData *) { DropOnLockFrame(); });
    Editor->LockPasspFrame->ShareDragHandlers();
    Editor->AlarmPageControl->setCurrentIndex(0);
    RestorePlacement();
    // The long start-up is put off until the event loop runs. The constructor can return first,
    // and listeners connected after it still receive StartAbandoned.
    StartTimer = new QTimer(this);
    StartTimer->setInterval(1);
    StartTimer->setSingleShot(true);
    connect(StartTimer, &QTimer::timeout, this, [this] { StartTimerTimer(); });
    StartTimer->start();
}

// ---- start-up ----

void TAlarmSetupMainForm::StartTimerTimer() {
    StartTimer->stop();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto abandon = [this] { Terminating = true; };
    try {
        // The loop runs once and exists for its breaks. A failed stage calls abandon and leaves,
        // landing on the closing steps below, which must run on success and failure alike to
        // remove the splash, restore the cursor and report the outcome.
        do {
            ShowProgress(u("Инициализация подсистемы аутентификации..."));
            if (!Libs_->LoadRights()) {
                ShowMessageBox(u("Не удалось загрузить библиотеку администрирования"), u("Ошибка!"), mbError);
                abandon();
                break;
            }
            // Set straight after loading, so FormDestroy releases the library even if its
            // initialisation fails next.
            RightsLoaded_ = true;
            // A granted value of this run only: a fixed one would let anybody answer it.
            OkValue = static_cast<int32_t>(QRandomGenerator::system()->bounded(1, kMaxOkValue + 1));
            // The init structure stores raw character pointers. The strings are kept in members so
            // that those pointers stay valid after this function returns; they must not be
            // reassigned while the library may use them.
            ProjFileLib_ = ProjectFile_;
            LibFileLib_ = DLL_FileName.empty() ? platform::platformFileName("Zuzudaz.dll") : DLL_FileName;
            ApplIdLib_ = "AlarmSetup";
            ShInit_ = TSh_Init{};
            ShInit_.hApplication = reinterpret_cast<intptr_t>(QCoreApplication::instance());
            ShInit_.ProjFile = ProjFileLib_.c_str();
            ShInit_.LibFile = LibFileLib_.c_str();
            ShInit_.MessageEnable = 1;
            ShInit_.WaitShow = 0;
            ShInit_.Appl_ID = ApplIdLib_.c_str();
            ShInit_.pcsIB = nullptr;
            // The global form pointer is already set, so a user change reported from within
            // InitRights reaches this form.
            ShInit_.CB_UserChange = &userChangedCallback;
            // The random upper bound is exclusive, so this number lies from 1 to 4194303 and
            // cannot be 0.
            ShInit_.OkValue = OkValue;
            if (!Libs_->InitRights(&ShInit_)) {
                ShowMessageBox(u("Не удалось инициализировать библиотеку администрирования"), u("Ошибка!"), mbError);
                abandon();
                break;
            }
            // A refusal opens no message box from here; it leaves a log line and abandons the
            // start.
            if (!Libs_->CheckAction("RunApplication", 0, 1)) {
                platform::log::info("AlarmSetup: RunApplication is not granted");
                abandon();
                break;
            }
            UserName = Libs_->UserName();
            UpdateCaption();
            repaint();

            ShowProgress(u("Инициализация подсистемы регистрации событий..."));
            // The comma expression sets EventsLoaded_ between loading and initialising. If
            // InitEvents fails, FormDestroy still frees the library; if loading fails, the flag
            // stays false and nothing is freed.
            if (!Libs_->LoadEvents() || !(EventsLoaded_ = true, Libs_->InitEvents(ProjectFile_))) {
                ShowMessageBox(u("Ошибка при инициализации событий"), u("Ошибка!"), mbError);
                abandon();
                break;
            }
            // WriteEvent files its records under this identifier, so the group is opened before
            // the first event is written further down.
            EventsGroupId = Libs_->OpenEventsGroup("ALARMSETUP", eventsGroupPassword(), kTitle);

            ShowProgress(u("Инициализация списка станций..."));
            // ReadStationList has already told the user the reason when it returns false, so no
            // second message is shown.
            if (!ReadStationList()) {
                abandon();
                break;
            }

            ShowProgress(u("Инициализация паспортов..."));
            TParamPicker &picker = ParamPickerInstance();
            // Set before the Loaded test, because the picker has to be freed even when its library
            // did not load.
            PickerMade_ = true;
            if (!picker.Loaded()) {
                ShowMessageBox(q(picker.LastError), u("Ошибка!"), mbError);
                abandon();
                break;
            }
            const std::string project = ProjectFile_;
            if (!picker.SPINITIALIZE(reinterpret_cast<intptr_t>(this),
                                     reinterpret_cast<intptr_t>(QCoreApplication::instance()), project.c_str())) {
                ShowMessageBox(u("Ошибка при инициализации паспортов!"), u("Ошибка!"), mbError);
                abandon();
                break;
            }
            // GETIMAGELIST is an optional entry point; without it the tree gets a null icon list.
            // The result carries no type, so the cast depends on the library really returning a
            // QList of QIcon.
            const auto *images =
                static_cast<const QList<QIcon> *>(picker.GETIMAGELIST ? picker.GETIMAGELIST() : nullptr);

            WriteEvent("Запуск модуля настройки алармов");

            ShowProgress(u("Инициализация дерева паспортов..."));
            PasspTree = BuildPasspTree(
                picker, nullptr, [this](const std::string &text) { ShowMessageBox(q(text), u("Ошибка!"), mbError); });
            // The index must be ready before LoadAllAlarms, which hands it to the stations. The
            // tree may be null, and then start-up goes on without an index.
            if (PasspTree)
                PasspIndex.Build(*PasspTree);
            PasspModel->SetTree(PasspTree.get(), images);
            // Opens the top level only, leaving deeper branches closed. The rows are counted in
            // the filter, since that is what the view displays.
            for (int i = 0; i < PasspView->rowCount(); ++i)
                VTPassports->expand(PasspView->index(i, 0));

            ShowProgress(u("Загрузка алармов..."));
            LoadAllAlarms();

            ShowProgress(u("Инициализация дерева алармов..."));
            VTAlarms->setUpdatesEnabled(false);
            for (const auto &st : Stations) {
                // Every station becomes one top-level node that keeps a plain pointer to it.
                // Stations must therefore outlive the nodes, which is why FormDestroy clears the
                // tree first.
                TAlarmNode *node = AlarmTree->AddNode(AlarmTree->Root(), st.get(), nkStation);
                FillTree(*AlarmTree, node, *st);
                VTAlarms->expand(AlarmTree->IndexOf(node));
            }
            VTAlarms->setUpdatesEnabled(true);
            if (!AlarmTree->Root()->Children.empty())
                FocusAlarmNode(AlarmTree->Root()->Children.front().get());
        } while (false);
    } catch (const std::exception &e) {
        // An exception from any stage ends here and counts as an abandoned start, just like a
        // failed check.
        platform::log::error(std::string("AlarmSetup: start-up failed: ") + e.what());
        ShowMessageBox(q(e.what()), u("Ошибка!"), mbError);
        Terminating = true;
    }
    // Final step, always.
    ShowProgress(QString());
    // After an abandoned start the window is never shown by this handler.
    if (!Terminating)
        show();
    if (Splash_) {
        // The splash is detached from the form before it closes, and deleteLater postpones its
        // destruction to the event loop. Once Splash_ is null, ShowProgress writes to the status
        // bar instead.
        Splash_->SetMainForm(nullptr);
        Splash_->close();
        Splash_->deleteLater();
        Splash_ = nullptr;
    }
    raise();
    activateWindow();
    // BuildLayout left the window disabled, and Qt refuses focus to a disabled widget, so this has
    // to come before VTAlarms takes the focus.
    setEnabled(true);
    PageControl->show();
    if (!Terminating)
        VTAlarms->setFocus();
    QApplication::restoreOverrideCursor();
    Editor->BuildKindTree();
    UpdateGroupActions();
    Started = true;
    // Reported last, so a listener finds the splash closed and the cursor restored.
    if (Terminating)
        emit StartAbandoned();
    else
        platform::log::info("AlarmSetup: started on the project " + ProjectFile_);
}

bool TAlarmSetupMainForm::ReadStationList() {
    try {
        const std::string folder = ProjectFolderOf(ProjectFile_);
        const std::string path = StationsIniPath(folder);
        platform::IniFile ini(path);
        // A missing file and an unreadable one raise the same error, which the handler below turns
        // into a message and a false result.
        if (!QFileInfo::exists(q(path)) || !ini.load())
            throw std::runtime_error("Не найден файл '" + path + "'");
        const int64_t ignoreLocal = ini.readInteger("Main", "IgnoreLocalSettings", 0);
        const int64_t quan = ini.readInteger("Main", "QuanStations", 0);
        // The list can be empty only if the local station is ignored, so that is the case checked.
        // With IgnoreLocalSettings 0 and QuanStations 0, the local station alone is enough to go
        // on.
        if (ignoreLocal != 0 && quan == 0) {
            ShowMessageBox(u("Дальнейшая работа приложения невозможна, т.к. в проекте\nне обнаружено ни одной станции!"
                             "\n\nДобавьте станции с помощью модуля настройки сетевого взаимодействия."),
                           u("Внимание!"), mbWarning);
            return false;
        }
        Stations.clear();
        if (ignoreLocal == 0) {
            // The local station has the identifier 0 and keeps its files directly in Alarms/,
            // while the others get subfolders. The project folder must end with a separator,
            // because the names are simply appended.
            auto st = std::make_unique<TStation>();
            st->StationId = 0;
            st->Name = ini.readString("Main", "MyName", "<Без имени>");
            st->Address = ini.readString("Main", "MyIP_address", "");
            st->Folder = folder + "Alarms/";
            Stations.push_back(std::move(st));
        }
        for (int n : StationSectionNumbers(ini)) {
            const std::string section = StationSection(n);
            auto st = std::make_unique<TStation>();
            // The folder follows the ID value, not the section number: section 3 with ID 12 uses
            // Alarms/Station_12/. A missing ID reads as 0, and a missing name falls back to the
            // section name.
            st->StationId = static_cast<int32_t>(ini.readInteger(section, "ID", 0));
            st->Name = ini.value(section, "Name").value_or(section);
            st->Address = ini.readString(section, "UDP_addr", "");
            st->Folder = folder + "Alarms/Station_" + std::to_string(st->StationId) + "/";
            Stations.push_back(std::move(st));
        }
        return true;
    } catch (const std::exception &e) {
        ShowMessageBox(u("Ошибка при чтении списка станций:\n") + q(e.what()), u("Ошибка!"), mbError);
        return false;
    }
}

void TAlarmSetupMainForm::LoadAllAlarms() {
    try {
        TVTDXML nav;
        for (const auto &st : Stations) {
            // Passport data and picker are assigned before Load, so they are available while the
            // alarms are being read. They are borrowed pointers; without a passport tree the index
            // is passed as null too.
            st->PasspTree = PasspTree.get();
            st->PasspIndex = PasspTree ? &PasspIndex : nullptr;
            st->Picker = ParamPicker;
            try {
                // Each station has its own handler, so one with a bad file is reported and the
                // rest still load. Start-up continues after such an error.
                st->Load(nav);
            } catch (const std::exception &e) {
                ShowMessageBox(u("Ошибка при чтении списка алармов для станции '") + q(st->Name) + "':\n" + q(e.what()),
                               u("Ошибка!"), mbError);
            }
        }
    } catch (const std::exception &e) {
        ShowMessageBox(u("Ошибка при инициализации алармов:\n") + q(e.what()), u("Ошибка!"), mbError);
    }
}

// ---- frame ----

void TAlarmSetupMainForm::NoteChange(TGroup *group) {
    // A null group is allowed for changes that belong to no particular group; saving is enabled
    // all the same.
    if (group)
        group->Modified = true;
    SaveAction->setEnabled(true);
}

void TAlarmSetupMainForm::ShowProgress(const QString &text) {
    if (Splash_) {
        Splash_->SetProgress(text);
        return;
    }
    if (text.isEmpty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(text);
    // Start-up work blocks the event loop, so a normal update would not appear until it ended;
    // repaint draws the text at once.
    statusBar()->repaint();
}

int TAlarmSetupMainForm::ShowMessageBox(const QString &text, const QString &caption, int flags) {
    using platform::MessageAnswer;
    using platform::MessageButtons;
    using platform::MessageIcon;
    // The defaults serve mbError and any flag without a case of its own: an error icon with a
    // single OK button.
    MessageIcon icon = MessageIcon::Error;
    MessageButtons buttons = MessageButtons::Ok;
    switch (flags) {
    case mbWarning:
        icon = MessageIcon::Warning;
        break;
    case mbQuestion:
        icon = MessageIcon::Question;
        buttons = MessageButtons::YesNoCancel;
        break;
    case mbWarningYesNoCancel:
        icon = MessageIcon::Warning;
        buttons = MessageButtons::YesNoCancel;
        break;
    default:
        break;
    }
    // While the form is hidden, as during start-up, the box is opened without an owner.
    QWidget *owner = isVisible() ? this : nullptr;
    const MessageAnswer a = platform::askMessageBox(u(kTitle) + " - " + caption, text, icon, buttons, owner);
    switch (a) {
    case MessageAnswer::Yes:
        return idYes;
    case MessageAnswer::No:
        return idNo;
    case MessageAnswer::Cancel:
        return idCancel;
    // Any answer other than Yes, No or Cancel counts as OK, so a box with one button returns idOk.
    default:
        return idOk;
    }
}

void TAlarmSetupMainForm::UpdateCaption() {
    // Called again whenever the user becomes known or changes; until the rights stage finishes,
    // the brackets hold no name.
    setWindowTitle(u(kTitle) + " - " + q(Projwork::ProjectName) + " [" + q(UserName) + "]");
}

void TAlarmSetupMainForm::UserChanged(const std::string &name) {
    UserName = name;
    UpdateCaption();
}

void TAlarmSetupMainForm::WriteEvent(const std::string &text) {
    // Calls made before the events library is loaded, or after it is freed, are dropped without an
    // error, so callers need no test of their own.
    if (EventsLoaded_)
        Libs_->AddEvent(EventsGroupId, text, UserName);
}

void TAlarmSetupMainForm::OnInstanceMessage() {
    // A plain show would leave a minimised window minimised, so it is restored first and then
    // brought to the front.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

bool TAlarmSetupMainForm::SaveAll() {
    // All stations are checked before any is written, so an empty group name stops the save with
    // no files touched.
    for (const auto &st : Stations)
        if (st->HasEmptyName()) {
            ShowMessageBox(u("В конфигурации станции \"") + q(st->Name) + "\"\n" +
                               u("присутствует группа с пустым именем!"),
                           u("Ошибка!"), mbError);
            return false;
        }
    // Values still sitting in the editor are copied into the current group here. Saving without
    // this step would miss the latest edits on the open page.
    if (CurrentGroup)
        Editor->StoreGroupCfg(CurrentGroup);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Saving stops at the first failure. Stations already written stay written, and SaveAction
        // remains enabled, so the user can try again and closing still asks.
        for (const auto &st : Stations)
            st->Save();
    } catch (const std::exception &e) {
        // Restored before the message box opens, so the user does not face a question under a wait
        // cursor.
        QApplication::restoreOverrideCursor();
        ShowMessageBox(u("Ошибка при сохранении настроек:\n") + q(e.what()), u("Ошибка!"), mbError);
        return false;
    }
    QApplication::restoreOverrideCursor();
    SaveAction->setEnabled(false);
    WriteEvent("Сохранение настроек алармов");
    return true;
}

bool TAlarmSetupMainForm::FormCloseQuery() {
    // A true result lets the window close. Yes passes on the result of SaveAll, so a failed save
    // keeps the window open with the edits intact; No discards them and Cancel stays.
    if (!SaveAction->isEnabled())
        return true;
    switch (ShowMessageBox(u("Сохранить настройки алармов?"), u("Подтвердите сохранение"), mbQuestion)) {
    case idYes:
        return SaveAll();
    case idNo:
        return true;
    default:
        return false;
    }
}

void TAlarmSetupMainForm::FormClose() {
    // An abandoned start must not overwrite the stored placement with that of a window that was
    // never set up.
    if (Terminating)
        return;
    SavePlacement();
    WriteEvent("Закрытие модуля настройки алармов");
}

void TAlarmSetupMainForm::closeEvent(QCloseEvent *event) {
    // With Terminating set there is nothing to ask, and the window closes at once.
    if (!Terminating && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TAlarmSetupMainForm::FormDestroy() {
    // The timer is missing when the constructor returned early.
    if (StartTimer)
        StartTimer->stop();
    // Removing this object first ends its messages, so another copy cannot call into a form that
    // is being taken apart.
    Single_.reset();
    // The views let go of the model objects first.
    AlarmList->SetGroup(nullptr);
    AlarmTree->Clear();
    PasspModel->SetTree(nullptr, nullptr);
    CurrentGroup = nullptr;
    // Stations go before the index, the passport tree and the picker, because they hold pointers
    // to all three.
    Stations.clear();
    PasspIndex = TPasspIndex();
    PasspTree.reset();
    // Each flag says whether its library was reached during start-up and is cleared after release,
    // so a partial start frees exactly what it loaded and a repeated call does nothing more.
    if (PickerMade_) {
        FreeParamPicker();
        PickerMade_ = false;
    }
    if (EventsLoaded_) {
        Libs_->FreeEvents();
        EventsLoaded_ = false;
    }
    if (RightsLoaded_) {
        Libs_->FreeRights();
        RightsLoaded_ = false;
    }
}

void TAlarmSetupMainForm::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    // The position of a maximised window belongs to the window system and is not adjusted.
    if (isMaximized())
        return;
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect work = screen->availableGeometry();
    QRect g = frameGeometry();
    int left = g.left(), top = g.top();
    if (g.right() > work.width())
        left = work.width() - g.width() - 5;
    if (left < 0)
        left = 5;
    if (g.bottom() > work.height())
        top = work.height() - g.height() - 5;
    if (top < 0)
        top = 5;
    if (left != g.left() || top != g.top())
        move(left, top);
}

void TAlarmSetupMainForm::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    // The passport tree stays visible.
    const QList<int> sizes = Splitter->sizes();
    // The arithmetic below needs all three panes.
    if (sizes.size() != 3)
        return;
    const int handles = 2 * Splitter->handleWidth();
    const int client = Splitter->width();
    // True when the first two panes and the handles fill the splitter, leaving the passport tree
    // no room. The middle pane and the tree then get their minimum widths and the left pane the
    // rest: with 640 pixels, handles of 10 in total and minimums of 425 and 50, the left pane gets
    // 155. The result is held at 0 or above.
    if (sizes[0] + sizes[1] + handles >= client) {
        const int pnl = PnlPgControl->minimumWidth();
        const int left = std::max(0, client - pnl - VTPassports->minimumWidth() - handles);
        Splitter->setSizes({left, pnl, VTPassports->minimumWidth()});
    }
}

// ---- placement and help ----

void TAlarmSetupMainForm::SavePlacement() {
    platform::RegistryKey key(kRegistryKey);
    // For a maximised window this is the size it returns to, so the normal size survives a session
    // spent maximised. If Qt has none, the current geometry is stored.
    const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
    key.writeInteger("Left", g.left());
    key.writeInteger("Top", g.top());
    key.writeInteger("Width", g.width());
    key.writeInteger("Height", g.height());
    key.writeBool("Maximized", isMaximized());
    const QList<int> sizes = Splitter->sizes();
    key.writeInteger("VTAlarms_Width", sizes.value(0));
    key.writeInteger("PnlPgControl_Width", sizes.value(1));
    key.writeInteger("VTPassports_Width", sizes.value(2));
    // The order follows the column indexes, and RestorePlacement repeats the same list; a change
    // in one must be made in the other.
    const char *columns[] = {"VTAColPspId_Width", "VTAColPspType_Width", "VTAColPspCipher_Width",
                             "VTAColPspName_Width"};
    for (int i = 0; i < 4; ++i)
        key.writeInteger(columns[i], VTA->columnWidth(i));
    key.sync();
}

void TAlarmSetupMainForm::RestorePlacement() {
    platform::RegistryKey key(kRegistryKey);
    // The presence of Width stands for the whole window block, so a first run keeps the built-in
    // size. Single missing values fall back to the current ones.
    if (key.contains("Width")) {
        const QRect g(int(key.readInteger("Left", x())), int(key.readInteger("Top", y())),
                      int(key.readInteger("Width", width())), int(key.readInteger("Height", height())));
        move(g.topLeft());
        resize(g.size());
        // Maximising comes after the normal position and size are applied, so leaving the
        // maximised state returns to them.
        if (key.readBool("Maximized", false))
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    if (key.contains("VTAlarms_Width")) {
        const QList<int> sizes = Splitter->sizes();
        Splitter->setSizes({int(key.readInteger("VTAlarms_Width", sizes.value(0))),
                            int(key.readInteger("PnlPgControl_Width", sizes.value(1))),
                            int(key.readInteger("VTPassports_Width", sizes.value(2)))});
    }
    const char *columns[] = {"VTAColPspId_Width", "VTAColPspType_Width", "VTAColPspCipher_Width",
                             "VTAColPspName_Width"};
    // A column without a stored width keeps the one set in BuildLayout.
    for (int i = 0; i < 4; ++i)
        VTA->setColumnWidth(i, int(key.readInteger(columns[i], VTA->columnWidth(i))));
}

QString TAlarmSetupMainForm::HelpFile() const {
    // The program folder has to end with a separator for the appended ".." to work. For example,
    // /opt/app/bin/ leads to /opt/app/Help/Alarm.chm.
    return QDir::cleanPath(q(platform::programFolder()) + "../Help/Alarm.chm");
}

namespace {
// The pop-up text of a topic in the help's pop-up file (".topic <number>" blocks).
QString popupText(const QString &file, int context) {
    // A file that cannot be opened gives the same empty text as an unknown topic, and
    // WhatsThisHelp then turns to the full help.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    QString text;
    bool in = false;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        // Text is collected from the matching header up to the next one. With ".topic 12", "One",
        // "Two", ".topic 13" and context 12, the result is "One" and "Two" on separate lines. The
        // number must follow the word after exactly one space, since a second space would make the
        // field empty and it would read as 0.
        if (line.startsWith(".topic", Qt::CaseInsensitive)) {
            if (in)
                break;
            in = line.section(' ', 1, 1).toInt() == context;
            continue;
        }
        if (in)
            text += (text.isEmpty() ? "" : "\n") + line;
    }
    return text.trimmed();
}

bool openHelp(const QString &file) {
    // A missing help file is logged, with no message to the user. True means the system accepted
    // the request to open the file; both callers ignore the result.
    if (!QFileInfo::exists(file)) {
        platform::log::info("AlarmSetup: нет файла справки " + file.toStdString());
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}
} // namespace

void TAlarmSetupMainForm::F1ActionExecute() {
    openHelp(HelpFile());
}

void TAlarmSetupMainForm::WhatsThisHelp(int context) {
    // The pop-up texts are expected beside the main help file, so moving one means moving the
    // other.
    const QString popups = QFileInfo(HelpFile()).absolutePath() + "/CSHelp.txt";
    const QString text = popupText(popups, context);
    if (!text.isEmpty()) {
        QWhatsThis::showText(QCursor::pos(), text, this);
        return;
    }
    openHelp(HelpFile());
}

void TAlarmSetupMainForm::AboutActionExecute() {
    ShowAboutWindow(this, false, 3, 255, false);
}

} // namespace alarmsetup
