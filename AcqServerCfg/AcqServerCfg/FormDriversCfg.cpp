/*
 * Runs the configurator's main window from start-up to shutdown. start() goes through command
 * line, project, driver search and list filling in a fixed order and sets Ready last; most
 * commands do nothing until then. Edits change ConfigList() and the rows at once and call
 * MarkModified(), while adding or deleting a configuration also renames its files and records that
 * in renames_, so a discard can reverse it until SaveSettings() has written the lists. ListEvents
 * mutes the change handlers while code itself fills the lists. Shutdown() does its work once,
 * whichever exit path reaches it first.
 */
#include "FormDriversCfg.h"
#include "ServerDialogs.h"

#include "CfgDialogs.h"
#include "DeviceView.h"

#include "CommonUnits/Plugin.h"
#include "CommonUnits/Projectwork.h"
#include "CommonUnits/Stationid.h"
#include "CommonUnits/VeranAbout.h"
#include "Platform/IniFile.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/SafeFile.h"
#include "Platform/Settings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

// start() copies this over CfgGlobals().ProgramFolder after the command line has been read, and
// leaves the folder alone when it is empty.
std::string TFormDriversCfg::ProgramFolderOverride;
std::string TFormDriversCfg::ControlHost;
std::string TFormDriversCfg::ControlLibraryFolder;
platform::ServiceSettings TFormDriversCfg::ServiceSettings;

namespace {

QString u(const char *text) {
    return QString::fromUtf8(text);
}
// fromStdString() decodes UTF-8, so std::string values shown in the window must hold UTF-8; text
// exchanged with drivers goes through ToDriverText() and FromDriverText() instead.
QString q(const std::string &text) {
    return QString::fromStdString(text);
}

const char *const kCaption = "Конфигуратор сервера";
// restoreSettings() and storeSettings() share this key, so changing it makes the window forget its
// stored size and column widths.
const char *const kSettingsKey = "Software\\ZOLVAR\\AcqServerCFG";

// onUserChange() is a plain callback with no context argument, so it finds the window through this
// pointer. The constructor sets it and the destructor clears it.
TFormDriversCfg *g_form = nullptr;

// Converts the driver-encoded name before handing it on; a call that arrives when no window exists
// is dropped.
void onUserChange(const char *user) {
    if (g_form)
        g_form->UserChanged(FromDriverText(user));
}

// The user-settable parts of a hint: short text | long text.
void hint(QAction *a, const char *text) {
    // "Выход|Выход из приложения" gives the tooltip "Выход" and the status tip "Выход из
    // приложения". Without a bar, indexOf() returns -1 and both get the whole text.
    const QString t = u(text);
    const qsizetype bar = t.indexOf('|');
    a->setToolTip(bar < 0 ? t : t.left(bar));
    a->setStatusTip(bar < 0 ? t : t.mid(bar + 1));
}

// Scope guard that turns a flag off and puts back its earlier value, not simply true, so a guard
// inside another leaves events off until the outer one ends. It also restores the flag on early
// returns, such as a cancelled dialog in RenameConfiguration(). The flag is held by reference and
// must outlive the guard.
struct ListEventsOff {
    bool &flag;
    bool old;
    explicit ListEventsOff(bool &f) : flag(f), old(f) { flag = false; }
    ~ListEventsOff() { flag = old; }
};

} // namespace

// ---- module list

TModuleList::TModuleList(TFormDriversCfg *form) : QTreeWidget(form), form_(form) {
    setObjectName("lvModules");
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::InternalMove);
}

void TModuleList::dropEvent(QDropEvent *event) {
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    QTreeWidgetItem *dragged = currentItem();
    // The form moves the row itself. Reporting IgnoreAction keeps Qt's drag code from treating
    // this as a completed move and removing the source row a second time.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // A drop on empty space or on the dragged row itself changes nothing.
    if (!target || !dragged || target == dragged)
        return;
    form_->MoveModuleRow(indexOfTopLevelItem(dragged), indexOfTopLevelItem(target));
}

// ---- window

TFormDriversCfg::TFormDriversCfg(const QStringList &args, QWidget *parent) : QMainWindow(parent) {
    // Must be set before start(), which registers onUserChange() with the rights library.
    g_form = this;
    setObjectName("FormDriversCfg");
    setWindowTitle(u(kCaption));
    setProperty("helpContext", 100);
    setMinimumSize(615, 250);
    // These calls depend on each other: buildWindow() puts the actions into menus, and
    // restoreSettings() needs the columns to exist and may toggle miColorLog, whose handler uses
    // the LogModel that buildWindow() creates.
    buildActions();
    buildWindow();
    restoreSettings();
    LogTimer.setInterval(1000);
    connect(&LogTimer, &QTimer::timeout, this, [this] { moveLogLines(); });
    start(args);
}

TFormDriversCfg::~TFormDriversCfg() {
    // Covers a window destroyed without closeEvent() having run; after a normal close this returns
    // at once.
    Shutdown();
    if (g_form == this)
        g_form = nullptr;
}

// Prefix of the window title once the user changes, and the caption of the project chooser; the
// message boxes use kCaption instead.
QString TFormDriversCfg::title() const {
    return u("Конфигуратор СДД");
}

intptr_t TFormDriversCfg::handle() const {
    // The object's address serves as an identifying number for the rights and driver calls; it is
    // not a native window id.
    return reinterpret_cast<intptr_t>(this);
}

void TFormDriversCfg::buildActions() {
    // Takes the member pointer by reference, so each call both creates the action and stores it.
    // The window owns the action.
    auto make = [this](QAction *&a, const char *name, const char *text, const QKeySequence &key = {}) {
        a = new QAction(u(text), this);
        a->setObjectName(name);
        if (!key.isEmpty())
            a->setShortcut(key);
        // Adding the action to the window itself makes its shortcut work independently of the
        // menus and toolbars that show it.
        addAction(a);
    };
    make(actAddCFG, "actAddCFG", "Добавить", QKeySequence(Qt::Key_Insert));
    hint(actAddCFG, "Добавить конфигурацию|Вызывает диалог добавления конфигурации на основе выбираемого модуля "
                    "доступа к данным");
    make(actDeleteCFG, "actDeleteCFG", "Удалить", QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    hint(actDeleteCFG, "Удалить конфигурацию|Удалить выделенную конфигурацию");
    make(actCFGCFG, "actCFGCFG", "Переименовать", QKeySequence(Qt::Key_F4));
    hint(actCFGCFG, "Переименовать|Переименовать выделенную конфигурацию");
    make(actShowDevView, "actShowDevView", "Настройка устройств и тегов");
    hint(actShowDevView, "Настройка устройств, групп и тегов");
    make(actSaveSetting, "actSaveSetting", "Сохранить настройки", QKeySequence(Qt::Key_F2));
    hint(actSaveSetting, "Сохранить настройки|Сохранение настроек выделенной конфигурации");
    make(actExit, "actExit", "Выход", QKeySequence(Qt::Key_F10));
    hint(actExit, "Выход|Выход из приложения");
    make(actRestartServer, "actRestartServer", "Перезапуск сервера");
    hint(actRestartServer,
         "Перезапуск сервера|Подключается к работающему серверу и посылает команду на его перезапуск");
    make(actSetupWDT, "actSetupWDT", "Сторожевой таймер");
    hint(actSetupWDT, "Настройка сторожевого таймера|Вызывает диалог настройки сторожевого таймера");
    make(actSvc, "actSvc", "Свойства сервера");
    hint(actSvc, "Свойства сервера|Управление текущим состоянием и типом запуска сервера");
    make(actAbout, "actAbout", "О программе");
    hint(actAbout, "Информация о программе|Отображает окно с информацией об этом программном модуле");
    make(actHelp, "actHelp", "Справка", QKeySequence(Qt::Key_F1));
    make(miColorLog, "miColorLog", "Раскраска лога");
    miColorLog->setCheckable(true);
    // Checked before the toggled signal is connected below, because that handler uses LogModel,
    // which is created later in buildWindow().
    miColorLog->setChecked(true);
    connect(actSvc, &QAction::triggered, this, [this] {
        // Ready is false during start() and while the device view runs, so the command is ignored
        // in both cases.
        if (Ready)
            ShowServiceProperties();
    });
    connect(actRestartServer, &QAction::triggered, this, [this] {
        if (Ready)
            RestartServer();
    });
    connect(actSetupWDT, &QAction::triggered, this, [this] {
        if (Ready)
            ShowWatchdogDialog(CfgGlobals().Files, CfgGlobals().ProgramFolder, this);
    });
    // A second way to close, without a Ready test of its own because closeEvent() makes that test.
    auto *altX = new QAction(this);
    altX->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    addAction(altX);
    connect(altX, &QAction::triggered, this, [this] { close(); });

    connect(actAddCFG, &QAction::triggered, this, [this] { AddConfiguration(); });
    connect(actDeleteCFG, &QAction::triggered, this, [this] { DeleteConfiguration(); });
    connect(actCFGCFG, &QAction::triggered, this, [this] { RenameOrConfigure(); });
    connect(actShowDevView, &QAction::triggered, this, [this] { ShowDeviceView(); });
    connect(actSaveSetting, &QAction::triggered, this, [this] {
        // The edit right is checked here because SaveSettings() does not check it; ChangeStation()
        // and closeQuery() do the same before calling it.
        if (Ready && CheckEditMode())
            SaveSettings();
    });
    connect(actExit, &QAction::triggered, this, [this] {
        if (Ready)
            close();
    });
    connect(actAbout, &QAction::triggered, this, [this] {
        if (Ready)
            ShowAboutWindow(this);
    });
    connect(actHelp, &QAction::triggered, this, [this] { ShowHelp(); });
    connect(miColorLog, &QAction::toggled, this, [this](bool on) { LogModel->SetColoured(on); });
}

void TFormDriversCfg::buildWindow() {
    QMenu *file = menuBar()->addMenu(u("&Файл"));
    file->addAction(actSaveSetting);
    file->addSeparator();
    file->addAction(actExit);
    QMenu *configs = menuBar()->addMenu(u("&Конфигурации"));
    for (QAction *a : {actAddCFG, actDeleteCFG, actCFGCFG, actShowDevView})
        configs->addAction(a);
    QMenu *service = menuBar()->addMenu(u("Сервис"));
    for (QAction *a : {actRestartServer, actSetupWDT, actSvc})
        service->addAction(a);
    QMenu *help = menuBar()->addMenu(u("&Помощь"));
    help->addAction(actHelp);
    help->addAction(actAbout);

    auto *central = new QWidget(this);
    auto *top = new QVBoxLayout(central);
    top->setContentsMargins(2, 2, 2, 2);
    auto *panel = new QHBoxLayout;
    auto *bar = new QToolBar(central);
    bar->setObjectName("ToolBar1");
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addAction(actAddCFG);
    bar->addAction(actDeleteCFG);
    // The toolbar shows a shorter caption than the menu, so it gets an action of its own that
    // triggers the shared one.
    QAction *devView = bar->addAction(u("Настроить"), actShowDevView, &QAction::trigger);
    devView->setToolTip(actShowDevView->toolTip());
    QAction *save = bar->addAction(u("Сохранить"), actSaveSetting, &QAction::trigger);
    save->setToolTip(actSaveSetting->toolTip());
    // A separate action does not follow the shared one's enabled state. Copying it on each change
    // keeps the button from looking active while the command behind it is disabled.
    connect(actShowDevView, &QAction::changed, devView, [devView, this] { devView->setEnabled(actShowDevView->isEnabled()); });
    connect(actSaveSetting, &QAction::changed, save, [save, this] { save->setEnabled(actSaveSetting->isEnabled()); });
    bar->addAction(actExit);
    panel->addWidget(bar);
    panel->addStretch(1);
    lblStation = new QLabel(u("Станция"), central);
    lblStation->setObjectName("lblStation");
    cbStation = new QComboBox(central);
    cbStation->setObjectName("cbStation");
    cbStation->setMinimumWidth(180);
    panel->addWidget(lblStation);
    panel->addWidget(cbStation);
    auto *userBox = new QVBoxLayout;
    btnUser = new QPushButton(u("Пользователь"), central);
    btnUser->setObjectName("btnUser");
    btnUser->setToolTip(u("Настройки пользователя"));
    lblUser = new QLabel(central);
    lblUser->setObjectName("lblUser");
    QFont bold = lblUser->font();
    bold.setBold(true);
    lblUser->setFont(bold);
    lblUser->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblUser->setToolTip(u("Текущий пользователь"));
    lblUser->setStatusTip(u("Щелкните 2 раза для сброса текущего пользователя"));
    // QLabel has no double-click signal, so eventFilter() picks up the double click that drops the
    // current user.
    lblUser->installEventFilter(this);
    userBox->addWidget(btnUser);
    userBox->addWidget(lblUser);
    panel->addLayout(userBox);
    top->addLayout(panel);

    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName("PageControl1");
    auto list = [](QTreeWidget *w, const char *name, const QStringList &headers) {
        w->setObjectName(name);
        w->setHeaderLabels(headers);
        w->setRootIsDecorated(false);
        w->setSelectionBehavior(QAbstractItemView::SelectRows);
        w->setSelectionMode(QAbstractItemView::SingleSelection);
        // No inline editing: names change through RenameConfiguration(), which checks the edit
        // right and also updates ConfigList().
        w->setEditTriggers(QAbstractItemView::NoEditTriggers);
        w->setAllColumnsShowFocus(true);
    };
    lvConfigs = new QTreeWidget(PageControl1);
    list(lvConfigs, "lvConfigs",
         {u("Вкл."), u("Название конфигурации"), u("Наличие тегов"), u("Название модуля")});
    lvConfigs->setColumnWidth(0, 40);
    lvConfigs->setColumnWidth(1, 200);
    lvConfigs->setColumnWidth(2, 100);
    // With this policy Qt builds the context menu from the widget's own actions, added a few lines
    // below.
    lvConfigs->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *treeItem = new QAction(u("Дерево тегов..."), lvConfigs);
    connect(treeItem, &QAction::triggered, actShowDevView, &QAction::trigger);
    lvConfigs->addActions({actAddCFG, actDeleteCFG, actCFGCFG, treeItem});
    // Other methods refer to tabs by number, so the order of the addTab() calls matters: 0
    // configurations, 1 extension modules, 2 log, 3 drivers. PageChanged(), moveLogLines() and
    // RenameOrConfigure() must change along with it.
    PageControl1->addTab(lvConfigs, u("Конфигурации "));
    lvModules = new TModuleList(this);
    list(lvModules, "lvModules", {u("Подкаталог"), u("Название модуля"), u("Файл модуля")});
    lvModules->setDragDropMode(QAbstractItemView::InternalMove);
    lvModules->setColumnWidth(0, 140);
    lvModules->setColumnWidth(1, 220);
    PageControl1->addTab(lvModules, u("Модули расширения "));
    lvLog = new QListView(PageControl1);
    lvLog->setObjectName("lvLog");
    LogModel = new TLogListModel(this);
    lvLog->setModel(LogModel);
    lvLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the view measure one row and reuse its height, which matters for a long log and
    // requires all lines to be equally tall.
    lvLog->setUniformItemSizes(true);
    lvLog->setContextMenuPolicy(Qt::ActionsContextMenu);
    lvLog->addAction(miColorLog);
    PageControl1->addTab(lvLog, u("Список событий "));
    lvDrivers = new QTreeWidget(PageControl1);
    list(lvDrivers, "lvDrivers", {u("№"), u("Название модуля"), u("Файл модуля")});
    lvDrivers->setColumnWidth(0, 40);
    lvDrivers->setColumnWidth(1, 240);
    PageControl1->addTab(lvDrivers, u("Список МДД "));
    top->addWidget(PageControl1, 1);
    StatusBar1 = new QStatusBar(central);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    top->addWidget(StatusBar1);
    setCentralWidget(central);
    StatusBar2 = statusBar();
    StatusBar2->setObjectName("StatusBar2");

    // The casts give the braced list one element type, since lvModules is a TModuleList and the
    // other two are QTreeWidget.
    for (QWidget *w : {static_cast<QWidget *>(lvConfigs), static_cast<QWidget *>(lvModules),
                       static_cast<QWidget *>(lvDrivers)})
        w->installEventFilter(this);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageChanged(); });
    connect(lvConfigs, &QTreeWidget::itemSelectionChanged, this, [this] {
        QTreeWidgetItem *item = lvConfigs->currentItem();
        const bool one = lvConfigs->selectedItems().size() == 1;
        actShowDevView->setEnabled(one);
        actDeleteCFG->setEnabled(one);
        actCFGCFG->setEnabled(one);
        // The item data holds an index into ConfigList(), which can differ from the row number.
        // With no single selected row the index is -1, and the range test below then leaves the
        // status bar empty.
        CfgGlobals().CurrentConfigIndex = one && item ? item->data(0, Qt::UserRole).toInt() : -1;
        const int i = CfgGlobals().CurrentConfigIndex;
        StatusBar1->showMessage(i >= 0 && size_t(i) < ConfigList().size() ? q(ConfigList()[size_t(i)].description)
                                                                            : QString());
    });
    connect(lvConfigs, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) { configChecked(item); });
    connect(lvConfigs, &QTreeWidget::itemDoubleClicked, this, [this] { actShowDevView->trigger(); });
    connect(lvModules, &QTreeWidget::itemSelectionChanged, this, [this] {
        actCFGCFG->setEnabled(lvModules->selectedItems().size() == 1);
        QTreeWidgetItem *item = lvModules->currentItem();
        StatusBar1->showMessage(item ? item->text(1) : QString());
    });
    connect(lvModules, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) {
        if (!ListEvents)
            return;
        // itemChanged fires for text and data changes as well as for ticks. UserRole + 1 keeps the
        // last known tick, so just a real difference marks the settings as modified.
        const int now = item->checkState(0) == Qt::Checked;
        if (now != item->data(0, Qt::UserRole + 1).toInt()) {
            // This fires itemChanged again; the nested call finds the stored value equal to the
            // tick and stops there.
            item->setData(0, Qt::UserRole + 1, now);
            MarkModified();
        }
    });
    connect(lvModules, &QTreeWidget::itemDoubleClicked, this, [this] { actCFGCFG->trigger(); });
    // Keeps log lines from staying selected. Clearing emits the signal once more, but by then
    // nothing is selected and the chain ends.
    connect(lvLog->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { lvLog->selectionModel()->clearSelection(); });
    connect(cbStation, &QComboBox::currentIndexChanged, this, [this](int index) {
        // stationIndex_ is the station already loaded, so choosing it again does not reload the
        // configuration or ask about saving.
        if (ListEvents && index != stationIndex_)
            ChangeStation(index);
    });
    connect(btnUser, &QPushButton::clicked, this, [this] {
        // SETUP is a function pointer that can be null, hence the test before the call.
        if (Rights && Rights->Initialised && Rights->SETUP)
            Rights->SETUP(handle());
    });
}

bool TFormDriversCfg::eventFilter(QObject *watched, QEvent *event) {
    if (watched == lvConfigs || watched == lvModules || watched == lvDrivers) {
        if (event->type() == QEvent::FocusIn)
            SelectFirstListItem(static_cast<QAbstractItemView *>(watched));
        if (watched == lvConfigs && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter acts like a double click on the row. Returning true keeps the tree from
                // handling the key as well.
                actShowDevView->trigger();
                return true;
            }
        }
        // False passes the event on, so the list still does its normal focus and key handling.
        return false;
    }
    if (watched == lblUser && event->type() == QEvent::MouseButtonDblClick) {
        if (Rights && Rights->Initialised && Rights->DROPUSER)
            Rights->DROPUSER(handle());
        // The double click is consumed even when no user could be dropped.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFormDriversCfg::restoreSettings() {
    platform::RegistryKey key(u(kSettingsKey));
    const QByteArray geometry = key.read("MainWindow/Geometry").toByteArray();
    // Without a stored geometry, as on a first run, the window gets a default size.
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    else
        resize(720, 420);
    auto columns = [&key](QTreeWidget *w, const QString &name) {
        for (int c = 0; c < w->columnCount(); ++c) {
            // Column numbers are appended to the name, so "MainWindow/Configs1" holds the width of
            // the second configurations column. A value that is missing or 0 keeps the width set
            // in buildWindow(), so a column stored at zero width shows up again.
            const qint64 width = key.readInteger(name + QString::number(c), 0);
            if (width > 0)
                w->setColumnWidth(c, int(width));
        }
    };
    columns(lvConfigs, "MainWindow/Configs");
    columns(lvModules, "MainWindow/Modules");
    columns(lvDrivers, "MainWindow/Drivers");
    miColorLog->setChecked(key.readBool(u("Раскраска лога"), true));
}

// Called from closeEvent() once closing has been allowed, so a start that fails does not overwrite
// the stored layout.
void TFormDriversCfg::storeSettings() {
    platform::RegistryKey key(u(kSettingsKey));
    key.write("MainWindow/Geometry", saveGeometry());
    auto columns = [&key](QTreeWidget *w, const QString &name) {
        for (int c = 0; c < w->columnCount(); ++c)
            key.writeInteger(name + QString::number(c), w->columnWidth(c));
    };
    columns(lvConfigs, "MainWindow/Configs");
    columns(lvModules, "MainWindow/Modules");
    columns(lvDrivers, "MainWindow/Drivers");
    key.writeBool(u("Раскраска лога"), miColorLog->isChecked());
    key.sync();
}

// ---- start

void TFormDriversCfg::start(const QStringList &args) {
    try {
        CfgGlobals().ApplicationWindow = this;
        // Shutdown() pops twice to match these two pushes, and the failing exits below go through
        // it as well.
        PushOwnerWindow(nullptr);
        PushOwnerWindow(this);
        // A constructor cannot return a result, so each failed step sets Terminated, releases what
        // was opened through Shutdown() and leaves early.
        if (!ReadCommandLine(args)) {
            Terminated = true;
            Shutdown();
            return;
        }
        if (!ProgramFolderOverride.empty())
            CfgGlobals().ProgramFolder = ProgramFolderOverride;
        // Comes before OpenProject(), which reports its failures through AddLogLine().
        CreateLogList();
        if (!HasParam("nosplash"))
            ShowSplash(true);
        // openProjectSteps() enables actAddCFG according to the current tab, so the tab is chosen
        // first.
        PageControl1->setCurrentIndex(0);
        if (!OpenProject()) {
            Terminated = true;
            Shutdown();
            return;
        }
        ReadStationSettings();
        // Having no stations stops the program just when the station file also sets
        // IgnoreLocalSettings; otherwise start-up goes on.
        if (QuanStations == 0 && IgnoreLocal) {
            platform::showMessageBox(
                u(kCaption),
                u("Дальнейшая работа приложения невозможна, т.к. в проекте\nне обнаружено ни одной станции!\n\n"
                  "Добавьте станции с помощью модуля настройки сетевого взаимодействия."),
                platform::MessageIcon::Information, platform::MessageButtons::Ok, this);
            Terminated = true;
            Shutdown();
            return;
        }
    } catch (const std::exception &e) {
        platform::log::error(std::string("AcqServerCfg: ") + e.what());
        Terminated = true;
        Shutdown();
        return;
    }
    Module = std::make_unique<MODULE>();
    SetCurrentModule(Module.get());
    SplashStatus = [](const std::string &text) { SetSplashText(text); };
    InstallDeviceViewCallbacks();
    // Missing drivers are not fatal: the window still opens, and the message goes to the log.
    if (!FindDriverLibraries(Module.get()))
        AddLogLine(0, "Не найдены модули доступа к данным.");
    fillDrivers();
    // The module rows must exist before LoadProjectConfiguration(), which ticks them, and the
    // station combo must be filled before it too, because it loads the files of the station chosen
    // there.
    fillModules();
    SetSplashText("Интерфейс пользователя");
    FillStationCombo();
    LoadProjectConfiguration();
    ShowSplash(false);
    // Shows the lines gathered during start-up now rather than at the timer's first tick a second
    // later.
    moveLogLines();
    LogConfiguratorEvent("Запуск приложения.");
    // Set last, so no command can run on a half-built window. From here on closeEvent() also
    // accepts a close request.
    Ready = true;
    lvConfigs->setFocus();
    LogTimer.start();
}

bool TFormDriversCfg::OpenProject() {
    if (openProjectSteps())
        return true;
    return false;
}

bool TFormDriversCfg::openProjectSteps() {
    // Two passes at most. An exception in the first offers the choice of another project, and one
    // in the second gives up. A library that fails to connect or a refused right returns false at
    // once, without a second pass.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            lvConfigs->clear();
            ConfigList().clear();
            setWindowTitle(u("Конфигуратор сервера - Нет открытого проекта."));
            ProjectOpen = false;
            actAddCFG->setEnabled(false);
            const std::string project = CfgGlobals().ProjectFile;

            SetSplashText("Mодуль регистрации событий");
            // Detaches the event object of an earlier pass before the assignment below destroys
            // it.
            SetConfiguratorEvents(nullptr);
            Events = std::make_unique<TEvents>(project);
            // The same HostLock is later given to the rights library and to extension modules, so
            // they all share one lock.
            SetConfiguratorEventsSettings(*Events, &HostLock);
            if (!Events->Connect() || !Events->Initialised) {
                AddLogLine(109, (Events->LastError.empty() ? std::string("Ошибка при инициализации библиотеки Events")
                                                           : Events->LastError) +
                                    "\nДальнейшая работа приложения невозможна.");
                return false;
            }
            // Registered after a successful connect, so configurator events are not sent to an
            // object that failed to start.
            SetConfiguratorEvents(Events.get());
            SetLogEventHandler([this](const std::string &line) { LogConfiguratorEvent(line); });

            SetSplashText("Mодуль аутентификации пользователей");
            Rights = std::make_unique<TZuzudaz>(project, TZuzudazVariant::ServerConfig);
            Rights->AppName = "AcqServerCfg";
            Rights->Window = TopOwnerWindow();
            Rights->MessageMode = mmSilent;
            Rights->ShInit.MessageEnable = 1;
            Rights->ShInit.WaitShow = 1;
            Rights->ShInit.pcsIB = &HostLock;
            // A plain function pointer, which is why the window is reached through g_form.
            Rights->ShInit.CB_UserChange = &onUserChange;
            Rights->ShInit.OkValue = 0x2A1B;
            if (!Rights->Connect() || !Rights->Initialised) {
                AddLogLine(109, (Rights->LastError.empty() ? std::string("Ошибка при инициализации библиотеки Zuzudaz")
                                                           : Rights->LastError) +
                                    "\nДальнейшая работа приложения невозможна.");
                return false;
            }
            SetSplashText("Аутентификация пользователя...");
            // A user without this right ends the start: false travels through OpenProject() to
            // start(), which sets Terminated.
            if (!Rights->CheckAction(handle(), "RunApplication", true))
                return false;
            userName_ = Rights->GetUserName(handle());
            lblUser->setText(q("[" + userName_ + "]"));

            TZolvarProject projectFile;
            projectFile.FileName = project;
            projectName_ = projectFile.GetProjectName();
            setWindowTitle(q("Проект \"" + projectName_ + "\" - Настройка сервера доступа к данным"));
            actSaveSetting->setEnabled(false);
            QDir().mkpath(q(CfgGlobals().ServerFolder));
            Saved = true;
            // Adding makes sense on the configurations tab alone; PageChanged() applies the same
            // rule when the tab changes.
            actAddCFG->setEnabled(PageControl1->currentIndex() == 0);
            ProjectOpen = true;
            return true;
        } catch (const std::exception &e) {
            platform::log::error(std::string("AcqServerCfg: ") + e.what());
            if (attempt > 0)
                return false;
            if (platform::askMessageBox(u(kCaption),
                                        q("Проект \"" + CfgGlobals().ProjectFile +
                                          "\" не загружается.\nВыберите другой проект."),
                                        platform::MessageIcon::Warning, platform::MessageButtons::OkCancel, this,
                                        platform::MessageAnswer::Cancel) != platform::MessageAnswer::Ok)
                return false;
            TZolvarProject chooser;
            chooser.Caption = title().toStdString();
            chooser.Owner = this;
            if (!chooser.ChooseProject())
                return false;
            // The next pass reads the project path from here, so the choice takes effect by going
            // round the loop.
            CfgGlobals().ProjectFile = chooser.FileName;
            SetChosenStation(CfgGlobals().ChosenStationId);
        }
    }
    return false;
}

void TFormDriversCfg::ReadStationSettings() {
    // Defaults come first and are set again on an exception, so a missing or unreadable station
    // file counts as no stations with local settings in use, and start() carries on.
    IgnoreLocal = false;
    QuanStations = 0;
    try {
        platform::IniFile ini(StationsIniPath(ProjectFolderOf(CfgGlobals().ProjectFile)));
        if (ini.load()) {
            IgnoreLocal = ini.readBool("Main", "IgnoreLocalSettings", false);
            QuanStations = int(ini.readInteger("Main", "QuanStations", 0));
        }
    } catch (...) {
        IgnoreLocal = false;
        QuanStations = 0;
    }
}

void TFormDriversCfg::fillDrivers() {
    lvDrivers->clear();
    for (size_t i = 0; i < DriverInfos.size(); ++i) {
        const MDDInfo &d = DriverInfos[i];
        SetSplashText("Модуль \"" + CfgGlobals().ProgramFolder + d.LibraryFile + "\"");
        // The first column counts from 1, while DriverInfos counts from 0.
        new QTreeWidgetItem(lvDrivers, {QString::number(i + 1), q(d.LibraryName), q(d.LibraryFile)});
    }
}

void TFormDriversCfg::fillModules() {
    // Setting check states fires itemChanged, which would otherwise mark fresh settings as
    // modified.
    ListEventsOff off(ListEvents);
    lvModules->clear();
    const QString mods = q(CfgGlobals().ProgramFolder) + "MODS";
    const QDir dir(mods);
    // Each subfolder of MODS gives at most one row: the first *.so in it that loads as a plugin is
    // taken, and the break ends the search. Subfolders without such a file are left out.
    for (const QFileInfo &sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        const QDir subDir(sub.absoluteFilePath());
        for (const QFileInfo &lib : subDir.entryInfoList({"*.so"}, QDir::Files, QDir::Unsorted)) {
            PLUGIN plugin;
            const std::string path = lib.absoluteFilePath().toStdString();
            if (!plugin.Load(path))
                continue;
            // The load was just a test. The full path stays in UserRole, from which
            // ConfigureModule() loads the library again when needed.
            plugin.Unload();
            auto *item = new QTreeWidgetItem(lvModules, {sub.fileName(), q(GetFileDescription(path)), lib.fileName()});
            item->setData(0, Qt::UserRole, q(path));
            item->setData(0, Qt::UserRole + 1, 0);
            // Without the drop flag a row cannot take another row as its child; reordering goes
            // through TModuleList::dropEvent().
            item->setFlags((item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
            item->setCheckState(0, Qt::Unchecked);
            break;
        }
    }
}

void TFormDriversCfg::FillStationCombo() {
    // The first addItem() moves the current index from -1 to 0, which would otherwise start
    // ChangeStation() in the middle of filling.
    ListEventsOff off(ListEvents);
    cbStation->clear();
    stations_.clear();
    try {
        FillStationsList(CfgGlobals().ProjectFile, stations_);
    } catch (...) {
        // A failed read leaves no stations; the combo and its label are then hidden and
        // ChosenStation() returns 0.
        stations_.clear();
    }
    // Preselects the local station, or the first if it is not listed. With IDs 3, 5, 7 and local
    // station 5 the index becomes 1; with local station 9 it stays 0.
    int selected = 0;
    for (size_t i = 0; i < stations_.size(); ++i) {
        cbStation->addItem(q(stations_[i].Name), stations_[i].ID);
        if (stations_[i].ID == CfgGlobals().LocalStationId)
            selected = int(i);
    }
    if (!stations_.empty())
        cbStation->setCurrentIndex(selected);
    // Records the shown station, or -1 for an empty combo, so that choosing it again is not taken
    // for a change.
    stationIndex_ = cbStation->currentIndex();
    cbStation->setVisible(!stations_.empty());
    lblStation->setVisible(!stations_.empty());
}

// Returns the station ID stored with the entry, not its position in the combo, and 0 when nothing
// is chosen.
int TFormDriversCfg::ChosenStation() const {
    return cbStation->currentIndex() >= 0 ? cbStation->currentData().toInt() : 0;
}

// Judges by file size alone whether a configuration has tags, without parsing it. A file that is
// missing, unreadable or shorter than four bytes counts as empty.
std::string TFormDriversCfg::TagPresenceText(const std::string &binaryFile) {
    QFile f(q(binaryFile));
    if (!f.open(QIODevice::ReadOnly))
        return "Пустая";
    int32_t block = 0;
    if (f.read(reinterpret_cast<char *>(&block), 4) != 4)
        return "Пустая";
    // The first four bytes give a block length. If it is 100, a file of up to 100 + 4 + 291 = 395
    // bytes is reported as empty and one of 396 bytes is not. The sum is done in 64 bits, so a
    // large length cannot overflow it.
    return f.size() <= int64_t(block) + 4 + 291 ? "Пустая" : "";
}

// index refers to ConfigList(), and the caller must make sure the entry exists and has an id of 0
// or more.
void TFormDriversCfg::addConfigRow(int index, bool select) {
    ListEventsOff off(ListEvents);
    const ServerConfig &c = ConfigList()[size_t(index)];
    auto *item = new QTreeWidgetItem(lvConfigs, {QString(), q(c.name),
                                                 q(TagPresenceText(CfgGlobals().Files.configFileBase(c.id))),
                                                 q(c.description)});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Rows carry the list index because deleted entries stay in ConfigList() with id -1 and get no
    // row. With ids 0, -1, 1 there are two rows, and the second holds index 2.
    item->setData(0, Qt::UserRole, index);
    item->setCheckState(0, c.active ? Qt::Checked : Qt::Unchecked);
    // configChecked() compares with this value, so it must match the tick set above.
    item->setData(0, Qt::UserRole + 1, c.active ? 1 : 0);
    if (select) {
        // Drops the old selection first, so exactly one row is selected and the per-configuration
        // commands become available.
        lvConfigs->clearSelection();
        lvConfigs->setCurrentItem(item);
        item->setSelected(true);
    }
}

void TFormDriversCfg::loadModsChecks() {
    ListEventsOff off(ListEvents);
    // Ticks a row when the station's module list names its subfolder, ignoring case; all other
    // rows are unticked, so ticks of the previous station do not carry over.
    const std::vector<ServerModuleEntry> mods = CfgGlobals().Files.loadModules();
    for (int i = 0; i < lvModules->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lvModules->topLevelItem(i);
        bool listed = false;
        for (const ServerModuleEntry &m : mods)
            listed = listed || platform::IniFile::equalNoCase(m.subfolder, item->text(0).toStdString());
        item->setCheckState(0, listed ? Qt::Checked : Qt::Unchecked);
        item->setData(0, Qt::UserRole + 1, listed ? 1 : 0);
    }
}

void TFormDriversCfg::LoadProjectConfiguration() {
    // Rows go before the entries they point to, since each holds an index into ConfigList().
    lvConfigs->clear();
    ConfigList().clear();
    // Forgets earlier renames, so undoRenames() covers just what is done after this load.
    renames_.clear();
    SetChosenStation(ChosenStation());
    TStationServerFiles &files = CfgGlobals().Files;
    files.setLog([](int code, const std::string &text) { AddLogLine(uint16_t(code), text); });
    // Tells whether the list came from somewhere other than a good XML file and so still has to be
    // saved. The sources are tried in turn: the XML list, the older list file, then the separate
    // configuration files.
    bool legacy = false;
    xmlUnreadable_ = false;
    std::string why;
    try {
        files.loadConfigListXml();
    } catch (const std::exception &e) {
        why = e.what();
        // A failed load may have left some entries behind; they must not mix with those of the
        // next source.
        ConfigList().clear();
        const bool xmlExists = QFileInfo::exists(q(files.configListXmlPath()));
        // The exception covers both a missing and a damaged file, and the file's existence tells
        // them apart. For a damaged one this flag makes SaveSettings() copy it aside before
        // overwriting it.
        xmlUnreadable_ = xmlExists;
        std::string source;
        if (files.loadConfigListCfg()) {
            source = files.legacyListPath();
        } else {
            ConfigList().clear();
            files.loadConfigListDevLibCfg();
            // Text for the message: the base path for id 0 with its last character replaced by
            // "<id>", so a path ending in "name0" reads "name<id>".
            source = files.configFileBase(0).substr(0, files.configFileBase(0).size() - 1) + "<id>";
        }
        // Stays false when there is no XML file, no older list and no entries, as for a new
        // station, which then opens without unsaved changes.
        legacy = xmlExists || !ConfigList().empty() || QFileInfo::exists(q(files.legacyListPath()));
        if (xmlExists)
            platform::showMessageBox(u(kCaption),
                                     q("Файл \"" + files.configListXmlPath() + "\" не прочитан: " + why +
                                       "\nСписок конфигураций взят из \"" + source +
                                       "\".\nПри сохранении прежний файл будет сохранён как AcqServer.xml.bad."),
                                     platform::MessageIcon::Warning, platform::MessageButtons::Ok, this);
    }
    for (size_t i = 0; i < ConfigList().size(); ++i)
        if (ConfigList()[i].id >= 0)
            addConfigRow(int(i), false);
    loadModsChecks();
    QDir().mkpath(q(files.folder()));
    // A list taken from an older source counts as modified, so the save command is available and
    // closing asks about it.
    if (legacy) {
        MarkModified();
    } else {
        Saved = true;
        actSaveSetting->setEnabled(false);
    }
    // Brings the commands and the status bar in line with the new rows.
    PageChanged();
}

void TFormDriversCfg::MarkModified() {
    actSaveSetting->setEnabled(true);
    // ChangeStation() and closeQuery() ask about saving while this is false.
    Saved = false;
}

void TFormDriversCfg::LogConfiguratorEvent(const std::string &text) {
    // Events is absent early in start() and after Shutdown(), and the text is then dropped.
    // Without Rights the event is stored with an empty user name.
    if (Events && Events->Initialised)
        Events->AddEvent(0, text, Rights ? Rights->GetUserName(handle()) : std::string());
}

void TFormDriversCfg::UserChanged(const std::string &user) {
    userName_ = user;
    lblUser->setText(q("[" + user + "]"));
    setWindowTitle(title() + q(" - " + projectName_ + " [" + user + "]"));
    // The user can change while the device view covers the main window, so its title is rebuilt
    // too, from BaseCaption so that user names do not pile up.
    if (DeviceView)
        DeviceView->setWindowTitle(DeviceView->BaseCaption + q(" [" + user + "]"));
}

void TFormDriversCfg::ChangeStation(int comboIndex) {
    // The combo already shows the new station and there is no way to cancel: whatever the answer,
    // the new station is loaded below.
    if (!Saved) {
        const auto answer = platform::askMessageBox(u(kCaption), u("Сохранить настройки?"),
                                                    platform::MessageIcon::Question, platform::MessageButtons::YesNo,
                                                    this, platform::MessageAnswer::Yes);
        if (answer == platform::MessageAnswer::Yes) {
            if (CheckEditMode())
                SaveSettings();
        } else {
            // Discarding puts back the files that adding or deleting configurations had renamed
            // for the old station.
            undoRenames();
        }
    }
    // Updated before the combo is touched. The inner block matters when the method is called with
    // an index the combo does not show yet; the guard keeps that from calling back in here.
    stationIndex_ = comboIndex;
    {
        ListEventsOff off(ListEvents);
        if (cbStation->currentIndex() != comboIndex)
            cbStation->setCurrentIndex(comboIndex);
    }
    LoadProjectConfiguration();
}

void TFormDriversCfg::PageChanged() {
    // Everything is switched off first, so each branch below just enables what its tab supports.
    for (QAction *a : {actAddCFG, actDeleteCFG, actShowDevView, actCFGCFG})
        a->setEnabled(false);
    StatusBar1->clearMessage();
    const int page = PageControl1->currentIndex();
    if (page == 0) {
        actAddCFG->setEnabled(ProjectOpen);
        const bool one = lvConfigs->selectedItems().size() == 1;
        actShowDevView->setEnabled(one);
        actDeleteCFG->setEnabled(one);
        actCFGCFG->setEnabled(one);
        hint(actCFGCFG, "Конфигурировать|Свойства выделенной конфигурации");
        const int i = CfgGlobals().CurrentConfigIndex;
        if (one && i >= 0 && size_t(i) < ConfigList().size())
            StatusBar1->showMessage(q(ConfigList()[size_t(i)].description));
    } else if (page == 1) {
        hint(actCFGCFG, "Конфигурировать|Свойства выделенного модуля обработки данных");
        actCFGCFG->setEnabled(lvModules->selectedItems().size() == 1);
    } else {
        hint(actCFGCFG, "Конфигурировать|Свойства выделенной конфигурации");
        // moveLogLines() skips the refresh while this tab is hidden, so the lines added meanwhile
        // are fetched on entering it.
        if (page == 2)
            LogModel->Refresh();
    }
}

void TFormDriversCfg::configChecked(QTreeWidgetItem *item) {
    if (!ListEvents || !item)
        return;
    const int now = item->checkState(0) == Qt::Checked ? 1 : 0;
    // itemChanged also fires for text and data changes, such as a new name; those leave the tick
    // equal to the remembered value.
    if (now == item->data(0, Qt::UserRole + 1).toInt())
        return;
    // Unticking other rows below would otherwise call this method again for each of them.
    ListEventsOff off(ListEvents);
    item->setData(0, Qt::UserRole + 1, now);
    const int index = item->data(0, Qt::UserRole).toInt();
    ConfigList()[size_t(index)].active = now != 0;
    if (now) {
        for (int i = 0; i < lvConfigs->topLevelItemCount(); ++i) {
            QTreeWidgetItem *other = lvConfigs->topLevelItem(i);
            // One configuration per module can be active, compared by the description column. If A
            // and B use the same module and A is active, ticking B unticks A. Unticking B later
            // activates nothing in its place.
            if (other == item || other->text(3) != item->text(3))
                continue;
            other->setCheckState(0, Qt::Unchecked);
            other->setData(0, Qt::UserRole + 1, 0);
            ConfigList()[size_t(other->data(0, Qt::UserRole).toInt())].active = false;
        }
    }
    MarkModified();
}

// With rows A B C D, moving 0 onto 2 takes A out and inserts it at 2, giving B C A D. Moving 3
// onto 1 gives A D B C. The row order is the order in which SaveSettings() hands over the ticked
// modules.
void TFormDriversCfg::MoveModuleRow(int from, int target) {
    if (from < 0 || target < 0 || from == target || from >= lvModules->topLevelItemCount() ||
        target >= lvModules->topLevelItemCount())
        return;
    ListEventsOff off(ListEvents);
    // The list gives up ownership of the row here and takes it back on insertion; the tick and
    // stored path travel with the item.
    QTreeWidgetItem *item = lvModules->takeTopLevelItem(from);
    // Before the target when it lies above, after it otherwise: after the removal both are the
    // target's old position.
    lvModules->insertTopLevelItem(target, item);
    lvModules->clearSelection();
    lvModules->setCurrentItem(item);
    item->setSelected(true);
    MarkModified();
}

// ---- commands

bool TFormDriversCfg::CheckEditMode() {
    // Without a rights object the answer is no, so nothing can be edited.
    return Rights && Rights->CheckAction(handle(), "EditMode", true);
}

void TFormDriversCfg::AddConfiguration() {
    if (!Ready || !ProjectOpen || !CheckEditMode())
        return;
    // Lowest free id of the list.
    std::vector<uint8_t> used;
    // Marks the ids in use and then takes the first gap: ids 0, 1 and 3 give the marks 1, 1, 0, 1
    // and the new id 2. Without a gap the search ends one past the highest id. Deleted entries
    // have id -1 and are skipped.
    for (const ServerConfig &c : ConfigList())
        if (c.id >= 0) {
            if (size_t(c.id) >= used.size())
                used.resize(size_t(c.id) + 1, 0);
            used[size_t(c.id)] = 1;
        }
    int id = 0;
    while (size_t(id) < used.size() && used[size_t(id)])
        ++id;
    TfrmAddCFG dlg(DriverInfos, this);
    dlg.edName->setText(q("Конфигурация_" + std::to_string(id)));
    if (dlg.exec() != QDialog::Accepted)
        return;
    const int row = dlg.SelectedDriver();
    // Accepting the dialog without a chosen driver adds nothing.
    if (row < 0 || size_t(row) >= DriverInfos.size())
        return;
    const MDDInfo &driver = DriverInfos[size_t(row)];
    // Reuses the entry of a deleted configuration if there is one, so the list does not grow with
    // each delete and add.
    int slot = -1;
    for (size_t i = 0; i < ConfigList().size(); ++i)
        if (ConfigList()[i].id < 0) {
            slot = int(i);
            break;
        }
    if (slot < 0) {
        ConfigList().emplace_back();
        slot = int(ConfigList().size() - 1);
    }
    // Taken after emplace_back(), which can move the elements and invalidate earlier references.
    ServerConfig &c = ConfigList()[size_t(slot)];
    c.name = dlg.edName->text().toStdString();
    c.moduleName = driver.LibraryFile;
    c.description = driver.LibraryName + " - " + driver.LibraryFile;
    // Starts inactive, so adding it cannot break the rule of one active configuration per module.
    c.active = false;
    c.id = id;
    // Files are named by id, so a leftover file of an earlier configuration with this id would
    // show up as the new one's tags. It is moved to .bak; if there is just an old .bak, that is
    // put aside as .bak.undo.
    const std::string base = CfgGlobals().Files.configFileBase(id);
    if (QFileInfo::exists(q(base)))
        moveToBackup(base, base + ".bak");
    else
        moveToBackup(base + ".bak", base + ".bak.undo");
    // Rows follow the list's order, so that the slot's row takes its place.
    lvConfigs->clear();
    for (size_t i = 0; i < ConfigList().size(); ++i)
        if (ConfigList()[i].id >= 0)
            addConfigRow(int(i), int(i) == slot);
    LogConfiguratorEvent("Добавлена конфигурация \"" + c.name + "\".");
    MarkModified();
}

void TFormDriversCfg::DeleteConfiguration() {
    if (!Ready || !CheckEditMode())
        return;
    QTreeWidgetItem *item = lvConfigs->currentItem();
    if (!item || !item->isSelected())
        return;
    if (platform::askMessageBox(u(kCaption), u("Удалить конфигурацию со всеми тегами?"),
                                platform::MessageIcon::Question, platform::MessageButtons::OkCancel, this,
                                platform::MessageAnswer::Cancel) != platform::MessageAnswer::Ok)
        return;
    // The index and the file path are taken before the id is overwritten and the row deleted, as
    // both are lost after that.
    const int index = item->data(0, Qt::UserRole).toInt();
    ServerConfig &c = ConfigList()[size_t(index)];
    const std::string base = CfgGlobals().Files.configFileBase(c.id);
    // Files are renamed, not erased, so answering No to saving brings the configuration's files
    // back.
    moveToBackup(base, base + ".bak");
    moveToBackup(base + ".xml", base + ".xmlbak");
    const std::string name = c.name;
    // The entry stays in the list with id -1. Erasing it would shift the entries behind it and
    // make the indices stored in the other rows wrong.
    c.id = -1;
    // Destroying the item also takes it out of the list widget.
    delete item;
    LogConfiguratorEvent("Удалена конфигурация \"" + name + "\".");
    MarkModified();
}

// Does nothing if the file is missing. An existing .bak is first moved to .bak.undo, then the file
// to .bak; each rename that succeeds is recorded in that order, which undoRenames() depends on.
void TFormDriversCfg::moveToBackup(const std::string &file, const std::string &backup) {
    if (!QFileInfo::exists(q(file)))
        return;
    // The older backup is kept aside until the save, so that discarding can bring it back.
    if (QFileInfo::exists(q(backup)) && backup.size() > 5 && backup.compare(backup.size() - 5, 5, ".undo") != 0 &&
        platform::moveOver(backup, backup + ".undo"))
        renames_.emplace_back(backup, backup + ".undo");
    if (platform::moveOver(file, backup))
        renames_.emplace_back(file, backup);
}

void TFormDriversCfg::undoRenames() {
    // Goes backwards through the records. After a delete with an older backup they are .bak to
    // .bak.undo, then file to .bak. Undoing the last first frees the name .bak; in forward order
    // the older backup would overwrite the file just moved there.
    for (auto it = renames_.rbegin(); it != renames_.rend(); ++it)
        platform::moveOver(it->second, it->first);
    renames_.clear();
}

// One action serves both lists, so F4 and a double click on a module arrive here and the current
// tab decides.
void TFormDriversCfg::RenameOrConfigure() {
    if (PageControl1->currentIndex() == 1)
        ConfigureModule();
    else
        RenameConfiguration();
}

void TFormDriversCfg::RenameConfiguration() {
    if (!Ready || !CheckEditMode())
        return;
    QTreeWidgetItem *item = lvConfigs->currentItem();
    if (!item || !item->isSelected())
        return;
    ListEventsOff off(ListEvents);
    TfrmCFGCFG dlg(this);
    dlg.edName->setText(item->text(1));
    if (dlg.exec() != QDialog::Accepted)
        return;
    item->setText(1, dlg.edName->text());
    // Just the name changes. Files are found by id, so none has to be renamed.
    ConfigList()[size_t(item->data(0, Qt::UserRole).toInt())].name = dlg.edName->text().toStdString();
    MarkModified();
}

namespace {
// The record passed to CONFIGMOD takes a plain function pointer, so this cannot be a capturing
// lambda.
void moduleLog(const char *text) {
    CfgAddToLogQueued(text, 0);
}
} // namespace

void TFormDriversCfg::ConfigureModule() {
    if (!Ready || !CheckEditMode())
        return;
    QTreeWidgetItem *item = lvModules->currentItem();
    if (!item || !item->isSelected())
        return;
    ListEventsOff off(ListEvents);
    const std::string path = item->data(0, Qt::UserRole).toString().toStdString();
    // Only the program folder's own MODS/ is loaded, by absolute path.
    const QString mods = QDir(q(CfgGlobals().ProgramFolder) + "MODS").canonicalPath();
    const QString canonical = QFileInfo(q(path)).canonicalFilePath();
    if (mods.isEmpty() || !canonical.startsWith(mods + "/"))
        return;
    PLUGIN plugin;
    if (!plugin.Load(canonical.toStdString()))
        return;
    // The entry point is optional; a module without it gets a message instead.
    if (plugin.CONFIGMOD) {
        // Both strings are named locals because the record keeps their c_str() pointers, which
        // must stay valid until the call returns.
        const std::string project = ToDriverText(CfgGlobals().ProjectFile);
        const std::string file = canonical.toLocal8Bit().toStdString();
        TConfigModRecord record{};
        record.Size = sizeof(record);
        record.Version = 1;
        record.AppWindow = this;
        record.ProjectFile = project.c_str();
        record.ModuleFile = file.c_str();
        // Without a connected event library the module gets a null table.
        record.Events = Events && Events->Initialised ? Events->FunctionTable() : nullptr;
        record.Log = &moduleLog;
        record.DBLock = &HostLock;
        platform::guardedCall("CONFIGMOD", "AcqServerCfg", int32_t(-1),
                              [&] { return plugin.CONFIGMOD(this, &record); });
    } else {
        platform::showMessageBox(u(kCaption), u("Данный модуль не поддерживает конфигурирование"),
                                 platform::MessageIcon::Information, platform::MessageButtons::Ok, this);
    }
    // Reached after both branches, once the module's dialog and the record are no longer in use.
    plugin.Unload();
}

void TFormDriversCfg::ShowDeviceView() {
    if (!Ready || !CheckEditMode())
        return;
    QTreeWidgetItem *item = lvConfigs->currentItem();
    if (!item || !item->isSelected())
        return;
    const int index = item->data(0, Qt::UserRole).toInt();
    CfgGlobals().CurrentConfigIndex = index;
    // A copy, so the view and the clean-up below do not depend on the entry staying in place.
    const ServerConfig config = ConfigList()[size_t(index)];
    const QString base = q("Конфигурация \"" + config.name + "\" модуля \"" + config.description + "\"");
    TfrmDeviceView view(Module.get(), config, this);
    view.BaseCaption = base;
    view.setWindowTitle(base + q(" [" + (Rights ? Rights->GetBaseUserName(handle()) : std::string()) + "]"));
    view.EventSink = [this](const std::string &text) { LogConfiguratorEvent(text); };
    view.UpdateRootActions();
    view.actSaveCfg->setEnabled(false);
    view.LogModel->SetColoured(miColorLog->isChecked());
    // Points to a local object, so it must be cleared before this method returns; UserChanged()
    // and closeOnRequest() use it meanwhile.
    DeviceView = &view;
    QTimer viewTimer;
    viewTimer.setInterval(1000);
    // Captures the local view by reference, so the timer is stopped below before the view goes out
    // of scope.
    connect(&viewTimer, &QTimer::timeout, this, [this, &view] {
        moveLogLines();
        view.RefreshLogPane();
    });
    viewTimer.start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool loaded = Module->InitializeConfig(config);
    if (!loaded) {
        AddLogLine(109, "Ошибка при загрузке модуля " + config.moduleName);
    } else {
        bool changed = false;
        try {
            // The current format is tried first. When it throws, the older one is read and the
            // configuration counts as changed, so it can be saved in the current format.
            Module->LoadDeviceConfig();
        } catch (const std::exception &) {
            Module->LoadLegacyConfig();
            changed = true;
        }
        // Drivers need not provide this function. If refreshing altered at least one name, the
        // view opens with unsaved changes; tag names below work the same way.
        if (Module->F.SETNAMEDEVICE && Module->RefreshDeviceNames() > 0)
            changed = true;
        if (Module->F.SETNAMETAG && Module->RefreshTagNames() > 0)
            changed = true;
        if (changed)
            view.SetModified();
        // While the view runs, closeEvent() refuses to close the main window and its commands do
        // nothing, so the module in use cannot be released.
        Ready = false;
        hide();
        QApplication::restoreOverrideCursor();
        LogConfiguratorEvent("Загружена конфигурация \"" + config.name + "\".");
        if (WhileDeviceViewOpen) {
            auto body = WhileDeviceViewOpen;
            // The zero timer fires once exec() below runs its event loop, so the callback sees an
            // open view. With the view as context, the call is dropped if the view is gone by
            // then.
            QTimer::singleShot(0, &view, [body, &view] { body(&view); });
        }
        view.exec();
        show();
        Ready = true;
    }
    if (closeAfterView_) {
        closeAfterView_ = false;
        // closeOnRequest() asked for the program to close while the view was open. The timer
        // delays that until this method has finished its clean-up, since closing destroys Module.
        QTimer::singleShot(0, this, [this] { close(); });
    }
    QApplication::restoreOverrideCursor();
    if (Module->Initialised) {
        // An exception from the driver is swallowed so that unloading still takes place.
        try {
            Module->F.DEINITIALIZE(handle());
        } catch (...) {
        }
        Module->Initialised = false;
    }
    // Comes after DEINITIALIZE, because the function pointers in F are not usable once the library
    // is unloaded.
    Module->Unload();
    Module->ClearConfiguration();
    // The view may have saved tags or removed them, so the presence column is worked out again
    // from the file.
    item->setText(2, q(TagPresenceText(CfgGlobals().Files.configFileBase(config.id))));
    viewTimer.stop();
    moveLogLines();
    DeviceView = nullptr;
}

bool TFormDriversCfg::SaveSettings() {
    TStationServerFiles &files = CfgGlobals().Files;
    std::vector<ServerModuleEntry> modules;
    std::vector<std::string> listed;
    for (int i = 0; i < lvModules->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lvModules->topLevelItem(i);
        // listed gets every row and modules just the ticked ones, so the save below can tell an
        // unticked module from one that has no row here.
        listed.push_back(item->text(0).toStdString());
        if (item->checkState(0) == Qt::Checked)
            modules.push_back({item->text(0).toStdString(), item->text(2).toStdString(), item->text(1).toStdString()});
    }
    try {
        // The damaged XML is copied to .bad before it is overwritten; if that fails, the save
        // stops with nothing written.
        if (xmlUnreadable_) {
            const std::string xml = files.configListXmlPath();
            if (!platform::replaceFileWithCopy(xml, xml + ".bad"))
                throw ServerFilesError("не удалось сохранить " + xml + ".bad");
            // Cleared after the copy, so a later save does not replace the .bad file with a good
            // list.
            xmlUnreadable_ = false;
        }
        files.saveConfigList();
    } catch (const std::exception &e) {
        platform::showMessageBox(u(kCaption), q(e.what()), platform::MessageIcon::Error, platform::MessageButtons::Ok,
                                 this);
        return false;
    }
    // The callback asks the user about a failed file and returns true for a retry. If saving is
    // given up, Saved stays false and renames_ is kept, so a discard still works.
    const bool ok = files.saveLegacyListAndMods(
        modules,
        [this](const std::string &, const std::string &text) {
            return ErrorRetryBox(std::string(), "\n" + text) == platform::MessageAnswer::Retry;
        },
        &listed);
    if (!ok)
        return false;
    // The moved files are the saved state now.
    for (const auto &r : renames_)
        if (r.second.size() > 5 && r.second.compare(r.second.size() - 5, 5, ".undo") == 0)
            QFile::remove(q(r.second));
    // The .undo copies were removed just above, while plain .bak files stay on disk. From here the
    // renames can no longer be undone.
    renames_.clear();
    actSaveSetting->setEnabled(false);
    Saved = true;
    return true;
}

void TFormDriversCfg::ShowHelp() {
    // The Help folder lies beside the program folder: "/app/bin/" gives
    // "/app/Help/AcqServerCfg.chm".
    const QString file = QDir::cleanPath(q(CfgGlobals().ProgramFolder) + "../Help/AcqServerCfg.chm");
    if (QFileInfo::exists(file))
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    else
        AddLogLine(0, "Файл справки \"" + file.toStdString() + "\" не найден");
}

// ---- close

void TFormDriversCfg::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    // The change handlers come alive once the finished window is shown; a show during start-up
    // leaves the flag as it is.
    if (Ready)
        ListEvents = true;
}

bool TFormDriversCfg::closeQuery() {
    // Without a rights object or the right to close, the window stays open before any question
    // about saving.
    if (!Rights || !Rights->CheckAction(handle(), "CloseApplication", true))
        return false;
    if (Saved)
        return true;
    const auto answer = platform::askMessageBox(u(kCaption), u("Сохранить настройки?"), platform::MessageIcon::Question,
                                                platform::MessageButtons::YesNoCancel, this,
                                                platform::MessageAnswer::Yes);
    if (answer == platform::MessageAnswer::Cancel)
        return false;
    // No discards the changes, which includes moving renamed files back.
    if (answer == platform::MessageAnswer::No) {
        undoRenames();
        return true;
    }
    if (CheckEditMode())
        SaveSettings();
    // Saving can be refused for lack of the edit right or can fail, so the flag is tested rather
    // than assumed.
    if (Saved)
        return true;
    if (platform::askMessageBox(u(kCaption), u("Конфигурация не была сохранена. Выходить?"),
                                platform::MessageIcon::Warning, platform::MessageButtons::YesNoCancel, this,
                                platform::MessageAnswer::No) != platform::MessageAnswer::Yes)
        return false;
    // Leaving without a save counts as a discard, as with No above.
    undoRenames();
    return true;
}

void TFormDriversCfg::closeOnRequest() {
    if (DeviceView) {
        // Set before closing the view, because ShowDeviceView() reads it as soon as exec() returns
        // and then closes the main window itself.
        closeAfterView_ = true;
        DeviceView->close();
        // A view that stays open (its question answered with Cancel) keeps the program open.
        if (DeviceView && DeviceView->isVisible())
            closeAfterView_ = false;
        return;
    }
    close();
}

void TFormDriversCfg::closeEvent(QCloseEvent *event) {
    // After Shutdown() the rights object is gone and closeQuery() would refuse, so a finished
    // window is let go without questions.
    if (shutDown_) {
        event->accept();
        return;
    }
    // Ignoring the event keeps the window open; this also covers a close during start-up or while
    // the device view runs.
    if (!Ready || !closeQuery()) {
        event->ignore();
        return;
    }
    // Stored while the window and its lists are still fully usable.
    storeSettings();
    Shutdown();
    event->accept();
}

void TFormDriversCfg::moveLogLines() {
    // Lines travel in steps: pending driver lines first, then the log list, then the view, so a
    // driver line can appear in the same tick. The view is refreshed just while its tab is
    // showing.
    MovePendingDriverLines();
    if (LogListExists())
        TLog::Instance().AddLogListLines();
    if (PageControl1->currentIndex() == 2)
        LogModel->Refresh();
}

void TFormDriversCfg::Shutdown() {
    // A failed start, closeEvent() and the destructor all call this, so a second call must not
    // release or pop anything again.
    if (shutDown_)
        return;
    shutDown_ = true;
    LogTimer.stop();
    // Written while Events and Rights still exist, as it needs both the log and the user name.
    LogConfiguratorEvent("Закрытие приложения.");
    ShowSplash(false);
    // The shared pointer is cleared before the object it refers to is destroyed.
    SetCurrentModule(nullptr);
    Module.reset();
    // The handler captures this window and the next call clears a pointer to Events, so both are
    // detached before Events is destroyed.
    SetLogEventHandler({});
    SetConfiguratorEvents(nullptr);
    Rights.reset();
    Events.reset();
    // Tearing down the objects above may still have added lines, so they are moved on once more
    // before the list is destroyed.
    if (LogListExists()) {
        MovePendingDriverLines();
        TLog::Instance().AddLogListLines();
        DestroyLogList();
    }
    SplashStatus = nullptr;
    // Matches the two pushes at the beginning of start().
    PopOwnerWindow();
    PopOwnerWindow();
    if (CfgGlobals().ApplicationWindow == this)
        CfgGlobals().ApplicationWindow = nullptr;
}
