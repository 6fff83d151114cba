// The device view: window, commands, lifecycle, the configuration model and the tree.
#include "DeviceView.h"

#include "Platform/MessageBox.h"
#include "Platform/Settings.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <mutex>

namespace {

// The view between FormShow and cleanUp, null at other times. Callers of Current must be ready for
// null.
TfrmDeviceView *g_view = nullptr;

QString u(const char *text) {
    return QString::fromUtf8(text);
}

const char *const kSettingsKey = "Software\\ZOLVAR\\AcqServerCFG";

} // namespace

// One lock for the whole process, created on first use, guarding the configuration arrays of the
// module and the configuration list. Changes here take it exclusively. std::shared_mutex is not
// recursive, so a method that holds it must not call another one that locks, such as FreeItemSlot,
// GrowTagArray or markTagFree.
std::shared_mutex &TfrmDeviceView::ArrayLock() {
    static std::shared_mutex lock;
    return lock;
}

TfrmDeviceView *TfrmDeviceView::Current() {
    return g_view;
}

TfrmDeviceView::TfrmDeviceView(MODULE *module, const ServerConfig &config, QWidget *parent)
    : QDialog(parent), Module(module), Config(config) {
    setObjectName("frmDeviceView");
    setWindowTitle(u("Конфигурирование устройств, групп и тегов"));
    setProperty("helpContext", 400);
    setMinimumSize(320, 320);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // The order matters: buildWindow puts the actions into menus and bars, and restoreSettings
    // needs the table, the splitters and miSort to exist.
    buildActions();
    buildWindow();
    restoreSettings();
    // FormCreate: start shown, stop hidden, the description refresh only with GETDESCRTAG.
    actStartProcess->setVisible(true);
    actStopProcess->setVisible(false);
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // Only configured here. Timer1 is not started by the constructor, and idle_ starts in
    // FormShow.
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    idle_.setInterval(200);
    connect(&idle_, &QTimer::timeout, this, [this] { IdleRefresh(); });
    resize(900, 600);
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

TfrmDeviceView::~TfrmDeviceView() {
    cleanUp();
    // cleanUp may have returned early, so the pointer is cleared here as well. The comparison
    // leaves another view's registration alone.
    if (g_view == this)
        g_view = nullptr;
}

void TfrmDeviceView::buildActions() {
    // Creates an action and attaches it to the dialog, which makes its shortcut work in the window
    // and puts it into actions(), the list buildWindow uses for the hover texts. An empty key
    // means no shortcut.
    auto make = [this](QAction *&a, const char *name, const char *text, const QKeySequence &key = {}) {
        a = new QAction(u(text), this);
        a->setObjectName(name);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        a->setStatusTip(u(text));
        addAction(a);
        // Connected before the command's own handler, so it would run first; the zero timer moves
        // the refresh to the next pass of the event loop, when the command's changes can be seen.
        connect(a, &QAction::triggered, this, [this] { QTimer::singleShot(0, this, [this] { IdleRefresh(); }); });
    };
    make(actAddDevice, "actAddDevice", "Добавить устройство", QKeySequence("Ctrl+U"));
    make(actAddGroup, "actAddGroup", "Добавить группу", QKeySequence("Ctrl+G"));
    make(actAddTag, "actAddTag", "Добавить аналоговый  тег", QKeySequence("Ctrl+T"));
    make(actAddDTag, "actAddDTag", "Добавить дискретный тег", QKeySequence("Ctrl+D"));
    make(actACDevs, "actACDevs", "Создать устройства автоматически");
    make(actACTags, "actACTags", "Создать теги автоматически");
    make(actDeleteNode, "actDeleteNode", "Удалить", QKeySequence(Qt::Key_Delete));
    make(actCfgItem, "actCfgItem", "Конфигурировать выделенный объект", QKeySequence(Qt::Key_F4));
    make(actCfgLib, "actCfgLib", "Конфигурировать библиотеку");
    make(actCopyDevice, "actCopyDevice", "Устройство на основе");
    actCopyDevice->setToolTip(u("Создать устройство на основе выделенного"));
    actCopyDevice->setStatusTip(u("Создает новое устройсво - точную копию выделенного устройства"));
    make(actTagInfo, "actTagInfo", "Информация о теге", QKeySequence("Ctrl+I"));
    make(actViewHistory, "actViewHistory", "Предыстория", QKeySequence("Ctrl+H"));
    make(actViewHistory2, "actViewHistory2", "Предыстория2");
    make(actWriteTag, "actWriteTag", "Записать значение", QKeySequence("Ctrl+W"));
    make(actMultiAccessTags, "actMultiAccessTags", "Множественный доступ");
    make(actCopy, "actCopy", "Копировать выделенные теги", QKeySequence("Ctrl+C"));
    make(actPaste, "actPaste", "Вставить теги", QKeySequence("Ctrl+V"));
    make(actSelAll, "actSelAll", "Выделить все записи", QKeySequence("Ctrl+A"));
    make(actStartProcess, "actStartProcess", "Запуск опроса тегов", QKeySequence("Ctrl+P"));
    make(actStopProcess, "actStopProcess", "Останов опроса тегов", QKeySequence("Ctrl+S"));
    make(actWPInfo, "actWPInfo", "Информация о процессе");
    make(actSetPeriodOpr, "actSetPeriodOpr", "Период обновления");
    make(actSaveCfg, "actSaveCfg", "Сохранить конфигурацию", QKeySequence(Qt::Key_F2));
    make(actExit, "actExit", "Выход", QKeySequence(Qt::Key_F10));
    make(actRefreshTagDescr, "actRefreshTagDescr", "Перезапросить описния тегов");
    make(miSort, "miSort", "Сортировать");
    miSort->setCheckable(true);
    // Made without the helper: these two serve only the menu that opens after tag rows are dropped
    // on the tree, so they get no shortcut and no hover text.
    N36 = new QAction(u("Копировать"), this);
    N36->setObjectName("N36");
    N37 = new QAction(u("Перенести"), this);
    N37->setObjectName("N37");

    // They start disabled because they need a focused tag; UpdateRootActions switches them off
    // again whenever the tree selection changes.
    for (QAction *a : {actViewHistory, actViewHistory2, actWriteTag, actMultiAccessTags})
        a->setEnabled(false);
    connect(actStartProcess, &QAction::triggered, this, [this] { StartProcess(); });
    connect(actStopProcess, &QAction::triggered, this, [this] { StopProcess(); });
    connect(actSetPeriodOpr, &QAction::triggered, this, [this] { SetPeriodOpr(); });
    connect(actWPInfo, &QAction::triggered, this, [this] { WindowInfoProcess(); });
    connect(actViewHistory, &QAction::triggered, this, [this] { ViewHistory(); });
    connect(actViewHistory2, &QAction::triggered, this, [this] { ViewHistory2(); });
    connect(actWriteTag, &QAction::triggered, this, [this] { WriteTag(); });
    connect(actMultiAccessTags, &QAction::triggered, this, [this] { MultiAccessTags(); });

    connect(actAddDevice, &QAction::triggered, this, [this] { AddDevice(); });
    // A negative answer from InsertGroup means that no group was added, and the configuration is
    // then not marked as modified.
    connect(actAddGroup, &QAction::triggered, this, [this] {
        if (InsertGroup({}) >= 0)
            SetModified();
    });
    connect(actAddTag, &QAction::triggered, this, [this] { CreateTag(MDD_TAG_ANALOG); });
    connect(actAddDTag, &QAction::triggered, this, [this] { CreateTag(MDD_TAG_DISCRETE); });
    connect(actACDevs, &QAction::triggered, this, [this] { AutoCreateDevices(); });
    connect(actACTags, &QAction::triggered, this, [this] { AutoCreateTags(); });
    connect(actDeleteNode, &QAction::triggered, this, [this] { DeleteNode(); });
    connect(actCfgItem, &QAction::triggered, this, [this] { ConfigureItem(); });
    connect(actCfgLib, &QAction::triggered, this, [this] { ConfigureLibrary(); });
    connect(actCopyDevice, &QAction::triggered, this, [this] { CopyDevice(); });
    connect(actTagInfo, &QAction::triggered, this, [this] { ShowTagInfo(); });
    connect(actCopy, &QAction::triggered, this, [this] { CopyRows(); });
    connect(actPaste, &QAction::triggered, this, [this] { PasteRows(); });
    connect(actSelAll, &QAction::triggered, this, [this] { lvTagList->selectAll(); });
    // Disabling the action after a successful save is what clears the modified state, see
    // Modified. After a failure it stays enabled, so the user can try again.
    connect(actSaveCfg, &QAction::triggered, this, [this] {
        if (SaveDeviceConfig())
            actSaveCfg->setEnabled(false);
        else
            platform::showMessageBox(u(kDeviceViewCaption), u("Не удается сохранить конфигурацию"),
                                     platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
    });
    connect(actExit, &QAction::triggered, this, [this] { close(); });
    connect(actRefreshTagDescr, &QAction::triggered, this, [this] { RefreshTagDescriptions(); });
    connect(miSort, &QAction::toggled, this, [this](bool on) { SetSorted(on); });
    connect(N36, &QAction::triggered, this, [this] { CopyMoveTags(true); });
    connect(N37, &QAction::triggered, this, [this] { CopyMoveTags(false); });
}

void TfrmDeviceView::buildWindow() {
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    auto *menu = new QMenuBar(this);
    QMenu *file = menu->addMenu(u("Файл"));
    file->addAction(actSaveCfg);
    file->addSeparator();
    file->addAction(actExit);
    QMenu *setup = menu->addMenu(u("Настройка"));
    QMenu *add = setup->addMenu(u("Добавить объект"));
    // Entries with a text of their own are separate actions that only trigger the shared one. They
    // do not take over its shortcut, icon or enabled state, unlike entries that add the shared
    // action itself.
    add->addAction(u("Устройство ..."), actAddDevice, &QAction::trigger);
    add->addAction(u("Группу"), actAddGroup, &QAction::trigger);
    add->addAction(u("Аналоговый тег"), actAddTag, &QAction::trigger);
    add->addAction(u("Дискрктный тег"), actAddDTag, &QAction::trigger);
    setup->addAction(u("Удалить объект"), actDeleteNode, &QAction::trigger);
    setup->addAction(u("Конфигурировать объект"), actCfgItem, &QAction::trigger);
    setup->addAction(actCfgLib);
    setup->addSeparator();
    setup->addAction(actACDevs);
    setup->addAction(actACTags);
    setup->addSeparator();
    setup->addAction(actRefreshTagDescr);
    QMenu *process = menu->addMenu(u("Процесс"));
    process->addAction(u("Запустить"), actStartProcess, &QAction::trigger);
    process->addAction(u("Остановить"), actStopProcess, &QAction::trigger);
    process->addAction(actWPInfo);
    process->addSeparator();
    process->addAction(actSetPeriodOpr);
    top->setMenuBar(menu);

    auto *bar = new QToolBar(this);
    bar->setObjectName("ToolBar1");
    bar->setIconSize(QSize(24, 24));
    for (QAction *a : {actSaveCfg, actAddDevice, actAddGroup, actAddTag, actAddDTag, actDeleteNode, actCfgItem,
                       actStartProcess, actStopProcess, actExit})
        bar->addAction(a);
    top->addWidget(bar);

    Splitter2 = new QSplitter(Qt::Vertical, this);
    Splitter2->setObjectName("Splitter2");
    Splitter1 = new QSplitter(Qt::Horizontal, Splitter2);
    Splitter1->setObjectName("Splitter1");
    TV = new TDeviceTree(this);
    Splitter1->addWidget(TV);
    lvTagList = new TTagTable(this);
    TagModel = new TTagListModel(this);
    lvTagList->setModel(TagModel);
    // Six columns; restoreSettings and storeSettings loop over the same six, so a new column has
    // to be added in all three places.
    const int widths[] = {150, 40, 90, 60, 70, 160};
    for (int c = 0; c < 6; ++c)
        lvTagList->setColumnWidth(c, widths[c]);
    Splitter1->addWidget(lvTagList);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({220, 680});
    lvLog = new QTableView(Splitter2);
    lvLog->setObjectName("lvLog");
    LogModel = new TLogListModel(true, this);
    lvLog->setModel(LogModel);
    lvLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvLog->setSelectionMode(QAbstractItemView::SingleSelection);
    lvLog->horizontalHeader()->hide();
    lvLog->verticalHeader()->hide();
    lvLog->verticalHeader()->setDefaultSectionSize(lvLog->fontMetrics().height() + 2);
    lvLog->setShowGrid(false);
    lvLog->setWordWrap(false);
    lvLog->setColumnWidth(0, 100);
    lvLog->horizontalHeader()->setStretchLastSection(true);
    pmLog = new QMenu(this);
    miSaveAs = pmLog->addAction(u("Сохранить..."));
    miSaveAs->setObjectName("miSaveAs");
    connect(miSaveAs, &QAction::triggered, this, [this] { SaveLogAs(); });
    lvLog->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvLog, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmLog->popup(lvLog->viewport()->mapToGlobal(p)); });
    Splitter2->addWidget(Splitter1);
    Splitter2->addWidget(lvLog);
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setSizes({460, 90});
    connect(Splitter2, &QSplitter::splitterMoved, this, [this] {
        QList<int> s = Splitter2->sizes();
        // A log pane dragged to a height of 2 to 31 pixels is folded to 1, and the freed pixels go
        // to the upper pane: 520 and 20 become 539 and 1. A height of 1 fails the test, so the new
        // sizes do not set this off again.
        if (s.size() == 2 && s[1] > 1 && s[1] < 32) {
            s[0] += s[1] - 1;
            s[1] = 1;
            Splitter2->setSizes(s);
        }
    });
    top->addWidget(Splitter2, 1);

    auto bar1 = [this](QStatusBar *&b, const char *name) {
        b = new QStatusBar(this);
        b->setObjectName(name);
        b->setSizeGripEnabled(false);
    };
    bar1(StatusBar1, "StatusBar1");
    lblCounts = new QLabel(StatusBar1);
    lblCounts->setMinimumWidth(220);
    lblRows = new QLabel(StatusBar1);
    lblRows->setMinimumWidth(140);
    lblIds = new QLabel(StatusBar1);
    lblIds->setObjectName("lblIds");
    StatusBar1->addWidget(lblCounts);
    StatusBar1->addWidget(lblRows);
    StatusBar1->addWidget(lblIds, 1);
    bar1(StatusBar2, "StatusBar2");
    StatusBar2->addWidget(new QLabel(u("Описание:"), StatusBar2));
    lblDescription = new QLabel(StatusBar2);
    lblDescription->setObjectName("lblDescription");
    StatusBar2->addWidget(lblDescription, 1);
    bar1(StatusBar3, "StatusBar3");
    StatusBar3->addWidget(new QLabel(u("Ошибка:"), StatusBar3));
    lblError = new QLabel(StatusBar3);
    StatusBar3->addWidget(lblError, 1);
    bar1(StatusBar4, "StatusBar4");
    for (QStatusBar *b : {StatusBar1, StatusBar2, StatusBar3, StatusBar4})
        top->addWidget(b);
    // Covers the actions attached to the dialog so far; one added later would show no text in the
    // last status bar.
    for (QAction *a : actions())
        connect(a, &QAction::hovered, this, [this, a] { StatusBar4->showMessage(a->statusTip()); });

    pmTags = new QMenu(this);
    QMenu *addTag = pmTags->addMenu(u("Добавить"));
    addTag->addAction(u("Аналоговый"), actAddTag, &QAction::trigger);
    addTag->addAction(u("Дискретный"), actAddDTag, &QAction::trigger);
    pmTags->addAction(u("Удалить"), actDeleteNode, &QAction::trigger);
    pmTags->addSeparator();
    pmTags->addAction(u("Автосоздание"), actACTags, &QAction::trigger);
    pmTags->addSeparator();
    for (QAction *a : {actTagInfo, actViewHistory, actViewHistory2, actWriteTag, actMultiAccessTags})
        pmTags->addAction(a);
    pmTags->addSeparator();
    pmTags->addAction(u("Копировать"), actCopy, &QAction::trigger);
    pmTags->addAction(u("Вставить"), actPaste, &QAction::trigger);
    pmTags->addSeparator();
    pmTags->addAction(miSort);
    pmTags->addSeparator();
    QAction *cfgTag = pmTags->addAction(u("Конфигурировать"), actCfgItem, &QAction::trigger);
    pmTags->setDefaultAction(cfgTag);
    lvTagList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvTagList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmTags->popup(lvTagList->viewport()->mapToGlobal(p)); });

    pmTree = new QMenu(this);
    QMenu *addTree = pmTree->addMenu(u("Добавить"));
    addTree->addAction(u("Устройство"), actAddDevice, &QAction::trigger);
    addTree->addAction(u("Группу"), actAddGroup, &QAction::trigger);
    addTree->addAction(actCopyDevice);
    pmTree->addAction(u("Удалить"), actDeleteNode, &QAction::trigger);
    pmTree->addSeparator();
    pmTree->addAction(u("Автосоздание"), actACDevs, &QAction::trigger);
    pmTree->addSeparator();
    pmTree->addAction(u("Конфигурировать"), actCfgItem, &QAction::trigger);
    TV->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TV, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmTree->popup(TV->viewport()->mapToGlobal(p)); });

    pmMoveTags = new QMenu(this);
    pmMoveTags->setObjectName("pmMoveTags");
    pmMoveTags->addAction(N36);
    pmMoveTags->addAction(N37);
    pmMoveTags->addSeparator();
    pmMoveTags->addAction(u("Отмена"), pmMoveTags, &QMenu::close);

    connect(TV, &QTreeWidget::itemSelectionChanged, this, [this] { TVChange(); });
    // Writes a name edited in the tree back to the record. itemChanged also fires for the other
    // data roles, so an unchanged name ends here without marking the configuration as modified.
    // Which array is written depends on the node's kind, because devices and groups are indexed
    // separately.
    connect(TV, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) {
        // In-place renaming.
        if (!Live)
            return;
        const int index = NodeIndex(item);
        const std::string text = item->text(0).toStdString();
        if (NodeKindOf(item) == nkDevice && index >= 0 && static_cast<size_t>(index) < Module->Devices.size()) {
            if (Module->Devices[static_cast<size_t>(index)].name == text)
                return;
            // Only the write is locked. The comparison above reads without the lock, which relies
            // on names being changed from this thread.
            std::unique_lock lock(ArrayLock());
            Module->Devices[static_cast<size_t>(index)].name = text;
        } else if (NodeKindOf(item) == nkGroup && index >= 0 && static_cast<size_t>(index) < Module->Groups.size()) {
            if (Module->Groups[static_cast<size_t>(index)].name == text)
                return;
            std::unique_lock lock(ArrayLock());
            Module->Groups[static_cast<size_t>(index)].name = text;
        } else {
            return;
        }
        SetModified();
    });
    // Goes through the action and not straight to ConfigureItem, so a double click is subject to
    // the action's state and is followed by the same refresh.
    connect(lvTagList, &QAbstractItemView::doubleClicked, this, [this] { actCfgItem->trigger(); });
    connect(lvTagList->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { SortByColumn(column); });
    // Delayed by a zero timer, so the refresh runs after the view has finished changing the
    // current row and the selection.
    connect(lvTagList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { QTimer::singleShot(0, this, [this] { IdleRefresh(); }); });
}

void TfrmDeviceView::restoreSettings() {
    platform::RegistryKey key(u(kSettingsKey));
    const QString prefix = "DeviceView/";
    for (int c = 0; c < 6; ++c) {
        // 0 stands for "not stored", so the widths from buildWindow remain in that case.
        const qint64 w = key.readInteger(prefix + "Column" + QString::number(c), 0);
        if (w > 0)
            lvTagList->setColumnWidth(c, int(w));
    }
    const qint64 tree = key.readInteger(prefix + "TreeWidth", 0);
    if (tree > 0)
        Splitter1->setSizes({int(tree), std::max(100, width() - int(tree))});
    const qint64 log = key.readInteger(prefix + "LogHeight", 0);
    // The upper pane is asked for at least 100 pixels: with a height of 600 and a stored log
    // height of 550 it gets 100 and not 50. The splitter then scales both to the real space. The
    // tree width above works the same way.
    if (log > 0)
        Splitter2->setSizes({std::max(100, height() - int(log)), int(log)});
    SortColumn = int(key.readInteger(prefix + "SortColumn", 0));
    SortAscending = key.readBool(prefix + "SortAscending", true);
    // Signals are blocked because setChecked would emit toggled and run SetSorted while the view
    // is still being built.
    miSort->blockSignals(true);
    miSort->setChecked(key.readBool(prefix + "Sorted", false));
    miSort->blockSignals(false);
}

// Called from cleanUp, while the widgets still exist and have their final sizes.
void TfrmDeviceView::storeSettings() {
    platform::RegistryKey key(u(kSettingsKey));
    const QString prefix = "DeviceView/";
    for (int c = 0; c < 6; ++c)
        key.writeInteger(prefix + "Column" + QString::number(c), lvTagList->columnWidth(c));
    const QList<int> s1 = Splitter1->sizes(), s2 = Splitter2->sizes();
    if (!s1.isEmpty())
        key.writeInteger(prefix + "TreeWidth", s1[0]);
    if (s2.size() == 2)
        key.writeInteger(prefix + "LogHeight", s2[1]);
    key.writeInteger(prefix + "SortColumn", SortColumn);
    key.writeBool(prefix + "SortAscending", SortAscending);
    key.writeBool(prefix + "Sorted", miSort->isChecked());
    key.sync();
}

// ---- lifecycle

void TfrmDeviceView::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // FormShow runs only for a view that is not live, so showing the window again after it was
    // hidden does not rebuild the tree. closing_ keeps a show event during closing from starting
    // it anew.
    if (!Live && !closing_)
        FormShow();
}

// Brings the view to its start state and fills the tree from the module's arrays. It must undo all
// that cleanUp left behind, because the same object can be shown again after closing.
void TfrmDeviceView::FormShow() {
    g_view = this;
    cleanedUp_ = false;
    CurDevHandle = CurDevId = CurGrpId = -1;
    CurTagIndex = -1;
    NextTagIdHint = 0;
    FreeTagSlotHint = 0;
    Bulk = Refilling = RowInserting = false;
    // -1 already means "no row focused", so -2 is a value that no row gives and the first
    // IdleRefresh with the list focused updates the tag actions.
    lastIdleTag_ = -2;
    rebuildTagIds();
    // Not live while the old nodes go, so that TVChange and the renaming handler return at once
    // and do not work on half-reset state.
    Live = false;
    TV->clear();
    Rows.clear();
    RowCount = 0;
    TagModel->Reset();
    Live = true;
    // The description refresh is there only when the driver exports GETDESCRTAG.
    actRefreshTagDescr->setVisible(Module->F.GETDESCRTAG != nullptr);
    UpdateRootActions();
    // Blocked while nodes are built, since each setData and setFlags would otherwise reach the
    // itemChanged handler.
    TV->blockSignals(true);
    for (size_t d = 0; d < Module->Devices.size(); ++d) {
        const DeviceTree &dev = Module->Devices[d];
        // Freed records keep their place in the array with a negative id, and the array can hold
        // devices of other configurations; neither gets a node. The node stores the array index,
        // not the id.
        if (dev.id < 0 || dev.cfgId != Config.id)
            continue;
        auto *node = new QTreeWidgetItem(TV, {QString::fromStdString(dev.name)});
        node->setData(0, RoleIndex, int(d));
        node->setData(0, RoleKind, int(nkDevice));
        node->setFlags(node->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        for (size_t g = 0; g < Module->Groups.size(); ++g) {
            const GroupTree &grp = Module->Groups[g];
            // The root group holds the tags that lie directly under the device. It gets no node;
            // selecting the device itself shows its tags, see TVChange.
            if (grp.id < 0 || grp.deviceId != dev.id || grp.name == kRootGroupName)
                continue;
            auto *child = new QTreeWidgetItem(node, {QString::fromStdString(grp.name)});
            child->setData(0, RoleIndex, int(g));
            child->setData(0, RoleKind, int(nkGroup));
            child->setFlags(child->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        }
    }
    TV->blockSignals(false);
    DeviceCount = int(Module->Devices.size());
    GroupCount = int(Module->Groups.size());
    TagCount = int(Module->Tags.size());
    TV->setFocus();
    // Tested after setFocus, because gaining the focus can already select the first node through
    // TVEnter. Signals are on again by now, so the selection runs TVChange and fills the tag list.
    if (TV->selectedItems().isEmpty() && TV->topLevelItemCount() > 0) {
        TV->setCurrentItem(TV->topLevelItem(0));
        TV->topLevelItem(0)->setSelected(true);
    }
    if (!pushed_) {
        PushOwnerWindow(this);
        pushed_ = true;
    }
    idle_.start();
    IdleRefresh();
}

// There is no separate flag: the enabled state of the save action is the modified state. Enabling
// or disabling that action for any other reason would change whether closing asks to save.
bool TfrmDeviceView::Modified() const {
    return actSaveCfg->isEnabled();
}

void TfrmDeviceView::SetModified() {
    actSaveCfg->setEnabled(true);
}

// Without this override QDialog would hide the window at once, skipping the question and the
// cleanup in closeEvent.
void TfrmDeviceView::reject() {
    // Esc: the close question.
    close();
}

void TfrmDeviceView::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Asks, cleans up and ends the dialog with Accepted, whatever was answered about saving.
// QDialog::done may close the window again from inside; closing_ makes such a nested event pass
// without a second question.
void TfrmDeviceView::closeEvent(QCloseEvent *event) {
    if (closing_) {
        event->accept();
        return;
    }
    if (!closeQuery()) {
        event->ignore();
        return;
    }
    closing_ = true;
    cleanUp();
    event->accept();
    QDialog::done(QDialog::Accepted);
    closing_ = false;
}

// True lets the window close. No discards the changes, Cancel keeps the window open. If saving
// fails, a second question follows, and only Yes there closes without saving.
bool TfrmDeviceView::closeQuery() {
    if (!Modified())
        return true;
    const auto answer = platform::askMessageBox(u(kDeviceViewCaption), u("Сохранить настройки?"),
                                                platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel,
                                                this, platform::MessageAnswer::Yes);
    if (answer == platform::MessageAnswer::Cancel)
        return false;
    if (answer == platform::MessageAnswer::No)
        return true;
    if (SaveDeviceConfig()) {
        actSaveCfg->setEnabled(false);
        return true;
    }
    return platform::askMessageBox(u(kDeviceViewCaption), u("Конфигурация не была сохранена. Выходить?"),
                                   platform::MessageIcon::Warning, platform::MessageButtons::YesNoCancel, this,
                                   platform::MessageAnswer::No) == platform::MessageAnswer::Yes;
}

// Runs once per showing: closeEvent and the destructor both call it, and cleanedUp_, reset by
// FormShow, makes the second call return. Polling and the windows that use the arrays are ended
// first, and the records go last.
void TfrmDeviceView::cleanUp() {
    if (cleanedUp_)
        return;
    cleanedUp_ = true;
    idle_.stop();
    // The multi-access window works on the arrays and the driver: it goes first.
    if (MultiAccess)
        delete MultiAccess.data();
    if (Polling)
        StopProcess();
    Timer1->stop();
    Polling = false;
    storeSettings();
    // From here tree signals are ignored. Rows holds indexes into Module->Tags, so it is emptied
    // before ClearConfiguration removes the records.
    Live = false;
    Rows.clear();
    RowCount = 0;
    TagModel->Reset();
    TV->blockSignals(true);
    TV->clear();
    TV->blockSignals(false);
    if (Module) {
        std::unique_lock lock(ArrayLock());
        Module->ClearConfiguration();
    }
    tagIdUsed_.clear();
    if (pushed_) {
        PopOwnerWindow();
        pushed_ = false;
    }
    copyList_.clear();
    if (g_view == this)
        g_view = nullptr;
}

bool TfrmDeviceView::SaveDeviceConfig() {
    // Works on a copy, so the window and the event sink set here do not stay in SaveHooks. An
    // Event already set there wins over EventSink.
    TSaveDeviceConfigHooks hooks = SaveHooks;
    hooks.Window = window();
    if (!hooks.Event && EventSink)
        hooks.Event = EventSink;
    try {
        // The leading :: selects the free function; without it the name would mean this method. An
        // exception is logged and counts as a failed save.
        return ::SaveDeviceConfig(*Module, Config, hooks);
    } catch (const std::exception &e) {
        AddLogLine(126, e.what());
        return false;
    }
}

void TfrmDeviceView::event(const std::string &text) {
    if (EventSink)
        EventSink(text);
}

// ---- availability and panels

void TfrmDeviceView::UpdateRootActions() {
    const TMddEntryPoints &f = Module->F;
    actAddDevice->setEnabled(f.NEWDEVICE != nullptr);
    actACDevs->setEnabled(f.AUTOCREATEDEVICES != nullptr);
    actCfgLib->setEnabled(f.CONFIGLIB != nullptr);
    for (QAction *a : {actAddGroup, actAddTag, actAddDTag, actACTags, actDeleteNode, actCfgItem, actTagInfo,
                       actViewHistory, actViewHistory2, actWriteTag, actMultiAccessTags})
        a->setEnabled(false);
    HistoryAvailable = History2Available = WriteAvailable = false;
}

// Needs a selected node, and for tags also the driver's function. Without a node it empties the
// tag list too, so no rows remain that belong to no branch.
void TfrmDeviceView::UpdateTreeActions() {
    const bool node = currentNode() != nullptr;
    actAddGroup->setEnabled(node);
    actAddTag->setEnabled(node && Module->F.NEWTAG);
    actAddDTag->setEnabled(node && Module->F.NEWTAG);
    actACTags->setEnabled(node && Module->F.AUTOCREATETAGS);
    actDeleteNode->setEnabled(node);
    actCfgItem->setEnabled(node);
    if (!node) {
        Rows.clear();
        RowCount = 0;
        TagModel->Reset();
    }
}

void TfrmDeviceView::ShowItemInfo() {
    const QWidget *focus = focusWidget();
    // The source depends on the focus: the tree gives the selected device or group, the list its
    // focused tag. With the focus elsewhere only the description is cleared, and the ids stay
    // readable.
    if (focus == TV || (!listFocused() && focus != lvTagList)) {
        if (focus != TV && focus != lvTagList) {
            lblDescription->clear();
            return;
        }
        QTreeWidgetItem *node = currentNode();
        if (!node) {
            lblDescription->clear();
            lblIds->clear();
            return;
        }
        const int index = NodeIndex(node);
        std::string description;
        // The node's index counts in Groups or in Devices depending on its kind, so the kind must
        // be tested before the index is used.
        if (NodeKindOf(node) == nkGroup)
            description = Module->Groups[size_t(index)].description;
        else
            description = Module->Devices[size_t(index)].description;
        lblDescription->setText(QString::fromStdString(description));
        lblIds->setText(QString("NodeIndex=%1    DeviceID=%2    GrpID=%3    hDevice=%4")
                            .arg(index)
                            .arg(CurDevId)
                            .arg(CurGrpId)
                            .arg(CurDevHandle));
        return;
    }
    const int row = FocusedRow();
    if (row < 0) {
        lblDescription->clear();
        lblIds->clear();
        return;
    }
    const int t = Rows[size_t(row)].TagIndex;
    const TagTree &tag = Module->Tags[size_t(t)];
    lblDescription->setText(QString::fromStdString(tag.description));
    lblIds->setText(QString("TagIndex=%1     TagID=%2     hTag=%3     hDevice=%4")
                        .arg(t)
                        .arg(tag.id)
                        .arg(tag.handle)
                        .arg(CurDevHandle));
}

// Runs every 200 ms and after commands. It returns while rows are being inserted or the view is
// not live, when Rows and the arrays may not match.
void TfrmDeviceView::IdleRefresh() {
    if (!isVisible() || RowInserting || !Live)
        return;
    lblCounts->setText(u("Устройств: %1   Групп: %2   Тегов: %3").arg(DeviceCount).arg(GroupCount).arg(TagCount));
    lblRows->setText(u("Кол-во тегов: %1").arg(RowCount));
    const QClipboard *clip = QGuiApplication::clipboard();
    actPaste->setEnabled(clip && clip->mimeData() && clip->mimeData()->hasText());
    if (listFocused()) {
        const int row = FocusedRow();
        const int tag = row >= 0 ? Rows[size_t(row)].TagIndex : -1;
        // The tag actions are updated only when the focused tag changes, not on each tick. Losing
        // the list focus stores -2, so coming back to the same tag updates them again.
        if (tag != lastIdleTag_) {
            lastIdleTag_ = tag;
            UpdateTagActions();
        }
    } else {
        lastIdleTag_ = -2;
    }
}

// ---- model

void TfrmDeviceView::rebuildTagIds() {
    tagIdUsed_.assign(Module->Tags.size() + 64, 0);
    for (const TagTree &t : Module->Tags)
        if (t.id >= 0) {
            if (size_t(t.id) >= tagIdUsed_.size())
                tagIdUsed_.resize(size_t(t.id) * 2 + 64, 0);
            tagIdUsed_[size_t(t.id)] = 1;
        }
}

// Kind 0 is a configuration, 1 a device, 2 a group and 3 a tag. The id is only proposed: the
// caller must store it in a record before it counts as used.
int TfrmDeviceView::NewItemId(int kind) {
    if (kind == 3) {
        // The search starts at the hint, below which ids are taken as used. With the hint at 5 and
        // ids 5 and 6 in use it answers 7 and moves the hint to 8. Ids past the end of the table
        // count as free.
        int32_t id = std::max<int32_t>(NextTagIdHint, 0);
        while (size_t(id) < tagIdUsed_.size() && tagIdUsed_[size_t(id)])
            ++id;
        NextTagIdHint = id + 1;
        return id;
    }
    std::vector<uint8_t> used;
    auto mark = [&used](int32_t id) {
        if (id < 0)
            return;
        if (size_t(id) >= used.size())
            used.resize(size_t(id) + 1, 0);
        used[size_t(id)] = 1;
    };
    if (kind == 0)
        for (const ServerConfig &c : ConfigList())
            mark(c.id);
    else if (kind == 1)
        for (const DeviceTree &d : Module->Devices)
            mark(d.id);
    else
        for (const GroupTree &g : Module->Groups)
            mark(g.id);
    // The smallest id not in use: no id repeats, also beyond 9999.
    size_t id = 0;
    // With ids 0, 1 and 3 in use this gives 2; with 0, 1 and 2 it runs off the end and gives 3.
    // With no records it gives 0.
    while (id < used.size() && used[id])
        ++id;
    return int(id);
}

// Returns the index of a record that can be reused. For kinds 0 to 2 the record still has a
// negative id, so the caller must assign one before the next call, which would otherwise return
// the same place.
int TfrmDeviceView::FreeItemSlot(int kind) {
    std::unique_lock lock(ArrayLock());
    auto first = [](auto &array) -> int {
        for (size_t i = 0; i < array.size(); ++i)
            if (array[i].id < 0)
                return int(i);
        // Appending may move the whole array, so references and pointers to its records are
        // invalid after this call; keep indexes instead.
        array.emplace_back();
        array.back().id = -1;
        return int(array.size() - 1);
    };
    switch (kind) {
    case 0:
        return first(ConfigList());
    case 1:
        return first(Module->Devices);
    case 2:
        return first(Module->Groups);
    default:
        break;
    }
    size_t i = FreeTagSlotHint;
    while (i < Module->Tags.size() && Module->Tags[i].id >= 0)
        ++i;
    if (i >= Module->Tags.size()) {
        // GrowTagArray takes the same lock, and this thread would block on itself if it still held
        // it. The array grows by 50 at a time, so 200 full places become 250.
        lock.unlock();
        GrowTagArray(50);
        i = std::max(i, FreeTagSlotHint);
        while (i < Module->Tags.size() && Module->Tags[i].id >= 0)
            ++i;
    }
    // Unlike the other kinds, a tag place is passed over by the next call even before an id is
    // stored. markTagFree moves the hint back.
    FreeTagSlotHint = i + 1;
    return int(i);
}

// Resizing can move the records, so the lock is exclusive and references to tags do not survive
// it. Running out of memory is turned into EDriverError.
void TfrmDeviceView::GrowTagArray(int n) {
    std::unique_lock lock(ArrayLock());
    try {
        Module->Tags.resize(Module->Tags.size() + size_t(n));
    } catch (const std::bad_alloc &) {
        throw EDriverError("Не хватает памяти");
    }
}

// Reserves a tag record and its id together. The two searches come first because FreeItemSlot
// locks by itself. The record is reset to defaults, so nothing of a deleted tag remains in a
// reused place.
int TfrmDeviceView::takeTagRecord() {
    const int slot = FreeItemSlot(3);
    const int id = NewItemId(3);
    std::unique_lock lock(ArrayLock());
    TagTree &t = Module->Tags[size_t(slot)];
    t = TagTree();
    t.id = id;
    if (size_t(id) >= tagIdUsed_.size())
        tagIdUsed_.resize(size_t(id) * 2 + 64, 0);
    tagIdUsed_[size_t(id)] = 1;
    return slot;
}

// The record stays in the array with id -1, so the indexes of other tags remain valid. Both hints
// are lowered to keep the freed place and id findable: freeing index 3 with id 7 while the hints
// are 10 and 12 sets them to 3 and 7. The old id is read before it is overwritten.
void TfrmDeviceView::markTagFree(int index) {
    std::unique_lock lock(ArrayLock());
    TagTree &t = Module->Tags[size_t(index)];
    if (t.id >= 0 && size_t(t.id) < tagIdUsed_.size())
        tagIdUsed_[size_t(t.id)] = 0;
    if (size_t(index) < FreeTagSlotHint)
        FreeTagSlotHint = size_t(index);
    if (t.id >= 0 && t.id < NextTagIdHint)
        NextTagIdHint = t.id;
    t.id = -1;
}

// With askDriver the driver must agree first: a negative answer or an exception keeps the tag and
// gives false. The tag list is not touched, so the caller has to take the row out of Rows.
bool TfrmDeviceView::RemoveTag(int tagIndex, bool askDriver) {
    TagTree &t = Module->Tags[size_t(tagIndex)];
    if (askDriver) {
        int32_t r = -1;
        try {
            r = GuardedCall("DeleteTag", [&] { return Module->F.DELETETAG(window(), t.deviceHandle, t.handle); });
        } catch (const std::exception &e) {
            AddLogLine(126, e.what());
            r = -1;
        }
        if (r < 0) {
            AddLogLine(20, "тег " + t.name);
            return false;
        }
    }
    markTagFree(tagIndex);
    --TagCount;
    return true;
}

// Removes the group's tags one by one and then the group. It stops at the first refusal: the group
// remains, but tags removed before that are gone.
bool TfrmDeviceView::RemoveGroup(int groupIndex, bool askDriver) {
    GroupTree &g = Module->Groups[size_t(groupIndex)];
    for (size_t i = 0; i < Module->Tags.size(); ++i) {
        if (Module->Tags[i].id < 0 || Module->Tags[i].groupId != g.id)
            continue;
        if (!RemoveTag(int(i), askDriver)) {
            AddLogLine(20, "группу " + g.name);
            return false;
        }
    }
    {
        std::unique_lock lock(ArrayLock());
        g.id = -1;
    }
    --GroupCount;
    return true;
}

// The driver is asked once, for the whole device. After it agreed, groups and tags are removed
// with askDriver false, because their device no longer exists in the driver. The root group is
// found here too, as the search goes by device id and not by tree nodes.
bool TfrmDeviceView::RemoveDevice(int deviceIndex) {
    DeviceTree &d = Module->Devices[size_t(deviceIndex)];
    int32_t r = -1;
    try {
        r = GuardedCall("DeleteDevice", [&] { return Module->F.DELETEDEVICE(window(), d.handle); });
    } catch (const std::exception &e) {
        AddLogLine(126, e.what());
        r = -1;
    }
    if (r < 0) {
        AddLogLine(20, "устройство " + d.name);
        return false;
    }
    for (size_t g = 0; g < Module->Groups.size(); ++g)
        if (Module->Groups[g].id >= 0 && Module->Groups[g].deviceId == d.id)
            if (!RemoveGroup(int(g), false))
                return false;
    {
        std::unique_lock lock(ArrayLock());
        // The device's id is cleared last, since the loop above compares the groups with it.
        d.id = -1;
    }
    --DeviceCount;
    return true;
}

// ---- tree

QTreeWidgetItem *TfrmDeviceView::currentNode() const {
    const QList<QTreeWidgetItem *> sel = TV->selectedItems();
    return sel.isEmpty() ? nullptr : sel.front();
}

// The index is valid only together with the node's kind: 3 can mean Devices[3] or Groups[3].
int TfrmDeviceView::NodeIndex(QTreeWidgetItem *node) const {
    return node ? node->data(0, RoleIndex).toInt() : -1;
}

int TfrmDeviceView::NodeKindOf(QTreeWidgetItem *node) const {
    return node ? node->data(0, RoleKind).toInt() : 0;
}

int TfrmDeviceView::deviceIndexOfNode(QTreeWidgetItem *node) const {
    if (!node)
        return -1;
    // A group node holds an index into Groups, so its parent is asked for the device index.
    if (NodeKindOf(node) == nkGroup)
        node = node->parent();
    return NodeIndex(node);
}

int TfrmDeviceView::DeviceIndexOfId(int32_t id) const {
    // Freed records have the id -1; the test id >= 0 keeps a search for -1 from finding one of
    // them.
    for (size_t i = 0; i < Module->Devices.size(); ++i)
        if (Module->Devices[i].id == id && id >= 0)
            return int(i);
    return -1;
}

int TfrmDeviceView::GroupIndexOfId(int32_t id) const {
    for (size_t i = 0; i < Module->Groups.size(); ++i)
        if (Module->Groups[i].id == id && id >= 0)
            return int(i);
    return -1;
}

QTreeWidgetItem *TfrmDeviceView::DeviceNode(int deviceIndex) const {
    for (int i = 0; i < TV->topLevelItemCount(); ++i)
        if (NodeIndex(TV->topLevelItem(i)) == deviceIndex)
            return TV->topLevelItem(i);
    return nullptr;
}

QTreeWidgetItem *TfrmDeviceView::GroupNode(int groupIndex) const {
    for (int i = 0; i < TV->topLevelItemCount(); ++i) {
        QTreeWidgetItem *d = TV->topLevelItem(i);
        for (int j = 0; j < d->childCount(); ++j)
            if (NodeIndex(d->child(j)) == groupIndex)
                return d->child(j);
    }
    return nullptr;
}

// Makes the selected node the current branch: actions first, then the current ids and handle, then
// the tag list, which is filled for them.
void TfrmDeviceView::TVChange() {
    if (!Live)
        return;
    UpdateRootActions();
    QTreeWidgetItem *node = currentNode();
    if (!node) {
        CurGrpId = -1;
        CurDevHandle = -1;
        return;
    }
    UpdateTreeActions();
    const int d = deviceIndexOfNode(node);
    const DeviceTree &dev = Module->Devices[size_t(d)];
    // A device node stands for its hidden root group, so its list shows the tags that lie directly
    // under the device.
    CurGrpId = NodeKindOf(node) == nkGroup ? Module->Groups[size_t(NodeIndex(node))].id : dev.rootGroupId;
    CurDevHandle = dev.handle;
    CurDevId = dev.id;
    FillTagList();
    // start(50) sets the interval and begins it anew, so the first tick for the new rows comes 50
    // ms from now. A stopped timer is left stopped.
    if (Timer1->isActive())
        Timer1->start(50);
    ShowItemInfo();
}

// Called when the tree gains the focus. It selects the first node if none is selected, so the tree
// commands have something to work on.
void TfrmDeviceView::TVEnter() {
    CurTagIndex = -1;
    if (!currentNode() && TV->topLevelItemCount() > 0) {
        TV->setCurrentItem(TV->topLevelItem(0));
        TV->topLevelItem(0)->setSelected(true);
    }
    UpdateTreeActions();
    ShowItemInfo();
}

void TfrmDeviceView::DeleteNode() {
    // With the focus on the list and rows selected, the tags are deleted; otherwise the selected
    // branch is. The same key serves both.
    if (listFocused() && !SelectedRows().empty()) {
        if (platform::askMessageBox(u(kDeviceViewCaption), u("Удалить выделенные теги?"),
                                    platform::MessageIcon::Warning, platform::MessageButtons::YesNoCancel, this,
                                    platform::MessageAnswer::Yes) != platform::MessageAnswer::Yes)
            return;
        // Rows whose tag the driver refused to delete stay in the list. Erasing goes from the last
        // row to the first, as removing row 2 would shift row 5 to 4; this needs SelectedRows to
        // answer in ascending order.
        std::vector<int> removed;
        for (int row : SelectedRows())
            if (RemoveTag(Rows[size_t(row)].TagIndex, true))
                removed.push_back(row);
        for (auto it = removed.rbegin(); it != removed.rend(); ++it)
            Rows.erase(Rows.begin() + *it);
        RowCount = int(Rows.size());
        if (RowCount > kListModeRows)
            FillTagList();
        else
            TagModel->Reset();
        UpdateTagActions();
        SetModified();
        return;
    }
    QTreeWidgetItem *node = currentNode();
    if (!node)
        return;
    if (platform::askMessageBox(u(kDeviceViewCaption), u("Удалить ветвь со всеми тегами?"),
                                platform::MessageIcon::Warning, platform::MessageButtons::YesNoCancel, this,
                                platform::MessageAnswer::Yes) != platform::MessageAnswer::Yes)
        return;
    const bool ok = NodeKindOf(node) == nkGroup ? RemoveGroup(NodeIndex(node), true) : RemoveDevice(NodeIndex(node));
    if (!ok) {
        // What was removed before the refusal stays removed.
        FillTagList();
        SetModified();
        return;
    }
    // Deleting the item takes it and its children out of the tree. The selection may have changed
    // by that, so the actions and the list are brought up to date by hand.
    delete node;
    UpdateTreeActions();
    TVChange();
    SetModified();
}

// Moves a node to the target's place among its siblings and reorders the records to match.
// Dragging A onto C turns A, B, C into B, C, A; dragging C onto A gives C, A, B. Ids move with
// their records, so links by device id and group id stay valid.
void TfrmDeviceView::rotate(QTreeWidgetItem *dragged, QTreeWidgetItem *target, bool devices) {
    // The nodes in tree order and their record indexes.
    QTreeWidgetItem *parent = dragged->parent();
    std::vector<QTreeWidgetItem *> nodes;
    const int n = parent ? parent->childCount() : TV->topLevelItemCount();
    for (int i = 0; i < n; ++i)
        nodes.push_back(parent ? parent->child(i) : TV->topLevelItem(i));
    const auto from = std::find(nodes.begin(), nodes.end(), dragged) - nodes.begin();
    const auto to = std::find(nodes.begin(), nodes.end(), target) - nodes.begin();
    std::vector<int> nodeSlots;
    for (QTreeWidgetItem *node : nodes)
        nodeSlots.push_back(NodeIndex(node));
    // Only the array places of the shown siblings are shared out again, in ascending order;
    // records of other configurations and root groups stay put. With A, B, C at 2, 5 and 7 and the
    // new order B, C, A, place 2 gets B, 5 gets C and 7 gets A.
    std::vector<int> sortedSlots = nodeSlots;
    std::sort(sortedSlots.begin(), sortedSlots.end());
    // The new order of the nodes.
    std::vector<QTreeWidgetItem *> order = nodes;
    QTreeWidgetItem *moved = order[size_t(from)];
    order.erase(order.begin() + from);
    order.insert(order.begin() + to, moved);
    // Records: the shown ones take the nodeSlots in array order, in the new tree order.
    {
        std::unique_lock lock(ArrayLock());
        if (devices) {
            // All records are copied out first: writing them in place would overwrite some that
            // are still to be read. The nodes must still hold their old indexes here.
            std::vector<DeviceTree> records;
            for (QTreeWidgetItem *node : order)
                records.push_back(Module->Devices[size_t(NodeIndex(node))]);
            for (size_t i = 0; i < order.size(); ++i)
                Module->Devices[size_t(sortedSlots[i])] = records[i];
        } else {
            std::vector<GroupTree> records;
            for (QTreeWidgetItem *node : order)
                records.push_back(Module->Groups[size_t(NodeIndex(node))]);
            for (size_t i = 0; i < order.size(); ++i)
                Module->Groups[size_t(sortedSlots[i])] = records[i];
        }
    }
    TV->blockSignals(true);
    // Taking an item out of the tree loses its expanded state, so it is saved and set again after
    // the insertion.
    const bool wasExpanded = moved->isExpanded();
    if (parent) {
        parent->removeChild(moved);
        parent->insertChild(int(to), moved);
    } else {
        TV->takeTopLevelItem(int(from));
        TV->insertTopLevelItem(int(to), moved);
    }
    moved->setExpanded(wasExpanded);
    // The nodes now get the places their records moved to. Signals are blocked until this is done,
    // since a handler would otherwise find a node pointing to a neighbour's record.
    for (size_t i = 0; i < order.size(); ++i)
        order[i]->setData(0, RoleIndex, sortedSlots[i]);
    TV->clearSelection();
    TV->setCurrentItem(moved);
    moved->setSelected(true);
    TV->blockSignals(false);
    // The signals for the new selection were blocked, so the current ids and the list are updated
    // here.
    TVChange();
    SetModified();
}

void TfrmDeviceView::DropTreeNode(QTreeWidgetItem *dragged, QTreeWidgetItem *target) {
    if (!dragged || !target || dragged == target)
        return;
    const int kd = NodeKindOf(dragged), kt = NodeKindOf(target);
    // Only siblings can change places: device with device, or two groups of the same device. Any
    // other pair is ignored and nothing changes.
    if (kd == nkDevice && kt == nkDevice)
        rotate(dragged, target, true);
    else if (kd == nkGroup && kt == nkGroup && dragged->parent() == target->parent())
        rotate(dragged, target, false);
}

void TfrmDeviceView::DropTagRows(QTreeWidgetItem *target, const QPoint &globalPos) {
    // popup returns at once, before a command is chosen, so the target is kept in a member for the
    // copy or move that follows.
    DropTarget = target;
    pmMoveTags->popup(globalPos);
}

// ---- the tree widget

TDeviceTree::TDeviceTree(TfrmDeviceView *view) : QTreeWidget(view), view_(view) {
    setObjectName("TV");
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
}

void TDeviceTree::dragEnterEvent(QDragEnterEvent *event) {
    // Accepts any drag; what was dropped is checked in dropEvent.
    event->acceptProposedAction();
}

void TDeviceTree::dragMoveEvent(QDragMoveEvent *event) {
    event->acceptProposedAction();
}

// The base class is not called, so Qt does not move items by itself; the view moves nodes and
// records together. A drag from this tree reorders it, one with the tag row format opens the copy
// or move menu, and others have no effect. target is null when the drop misses the nodes.
void TDeviceTree::dropEvent(QDropEvent *event) {
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    event->acceptProposedAction();
    if (event->source() == this)
        view_->DropTreeNode(currentItem(), target);
    else if (event->mimeData() && event->mimeData()->hasFormat(kTagRowsMime))
        view_->DropTagRows(target, viewport()->mapToGlobal(event->position().toPoint()));
}

void TDeviceTree::mousePressEvent(QMouseEvent *event) {
    // The node under a right click is selected before the context menu opens, so its commands act
    // on the node that was clicked.
    if (event->button() == Qt::RightButton)
        if (QTreeWidgetItem *item = itemAt(event->position().toPoint())) {
            setCurrentItem(item);
            item->setSelected(true);
        }
    QTreeWidget::mousePressEvent(event);
}

void TDeviceTree::focusInEvent(QFocusEvent *event) {
    QTreeWidget::focusInEvent(event);
    view_->TVEnter();
}
