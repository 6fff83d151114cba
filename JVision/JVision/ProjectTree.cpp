/*
 * Shows the project's mimics and branches as a tree and runs the work on it: opening, filtering,
 * searching, editing, clipboard, docking and saving. Nodes keep the address of their mimic while
 * MnemoList owns the mimics, so a node has to go before its mimic. In adjust mode TreeView holds
 * the complete tree; in work mode ShadowTreeView keeps it and TreeView shows a copy without
 * pop-ups and filtered-out mimics, with SetTreeMode carrying the tree across. Edits set
 * ProjectTreeModified, which SaveMnemoList checks on the return to work mode.
 */
#include "ProjectTree.h"
#include "MnemoEditor.h"

#include "MnemoPropForm.h"
#include "ObjectPalette.h"
#include "ObjectsForm.h"

#include "AutoLoadedBpl.h"
#include "GlobVars.h"
#include "Globals.h"
#include "JVSettings.h"
#include "Log.h"
#include "MainForm.h"
#include "Mnemo.h"
#include "MnemoList.h"
#include "PopUpMnemo.h"
#include "XmlFiles.h"

#include "CommonUnits/Darivevode.h"
#include "CommonUnits/EventsDll.h"
#include "Platform/Guid.h"
#include "Platform/MessageBox.h"
#include "Platform/Settings.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

// Put in front of the mimic's XML by copy and cut. Paste, and the enabling of its action, accept
// only clipboard text that begins with it.
const char *const kMnemoClipboardMarker = "<!-- JVision Mnemo -->";

namespace {

// The single tree window. It is null before CreateProjectTreeForm has finished and after
// FreeProjectTreeForm, so callers have to test it.
std::unique_ptr<TProjectTreeForm> form;

const QString kNoMnemo = QStringLiteral("Нет мнемосхемы с таким идентификатором");

QString quoted(const QString &s) { return QStringLiteral("\"") + s + QStringLiteral("\""); }

// Only image numbers are stored in the node's data roles, one for the normal and one for the
// selected state; no icon is set here.
void setIcons(QTreeWidgetItem *item, int image, int selected) {
    item->setData(0, ptrImageIndex, image);
    item->setData(0, ptrSelectedIndex, selected);
}

void setMnemoIcons(QTreeWidgetItem *item, const TMnemo *m) {
    // The combination is tested first, because a mimic with both flags would otherwise end in the
    // engineering case.
    if (m->Engineering && m->PopUp)
        setIcons(item, 19, 20);
    else if (m->Engineering)
        setIcons(item, 12, 13);
    else if (m->PopUp)
        setIcons(item, 17, 18);
    else
        setIcons(item, 4, 5);
}

// A branch is a node that is neither the root, which has no parent, nor a mimic. Null gives false.
bool isBranch(const QTreeWidgetItem *item) { return item && item->parent() && !MnemoOfItem(item); }

// Looks through all levels, so a branch holding only empty branches counts as empty.
bool hasMnemoBelow(const QTreeWidgetItem *item) {
    for (int i = 0; i < item->childCount(); ++i) {
        const QTreeWidgetItem *c = item->child(i);
        if (MnemoOfItem(c) || hasMnemoBelow(c))
            return true;
    }
    return false;
}

// Each node goes before its children. Much code here leans on this order: the root is at index 0,
// and a walk from the end meets children before their parent.
void collect(QTreeWidgetItem *item, QList<QTreeWidgetItem *> &out) {
    out.append(item);
    for (int i = 0; i < item->childCount(); ++i)
        collect(item->child(i), out);
}

QString userName() { return QString::fromStdString(Sh_GetUserName()); }

// Records the text in the debug event group and also shows it to the user; for failures that the
// user has to know about.
void debugEvent(const QString &text) {
    EventsDLL::AddEventToGroup(jv::Program().DebugGroup, text.toStdString());
    ShowError(text);
}

// A tree whose drops follow the tree's rules.
class TTree : public QTreeWidget {
  public:
    explicit TTree(QWidget *parent) : QTreeWidget(parent) {}

  protected:
    // The dragged node is taken to be the current item of the tree. The same CanDrop test decides
    // here and in dropEvent, so the cursor promises only what the drop will do.
    void dragMoveEvent(QDragMoveEvent *event) override {
        QTreeWidgetItem *target = itemAt(event->position().toPoint());
        if (ProjectTreeForm() && ProjectTreeForm()->CanDrop(currentItem(), target))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dropEvent(QDropEvent *event) override {
        QTreeWidgetItem *target = itemAt(event->position().toPoint());
        // Drops from any other widget are refused, since the current item would then have nothing
        // to do with what is being dragged.
        if (event->source() == this && ProjectTreeForm() && ProjectTreeForm()->CanDrop(currentItem(), target))
            ProjectTreeForm()->DropOn(currentItem(), target);
        // DropOn has already moved the node. An accepted event would let Qt treat the drag as its
        // own move and remove the source row as well.
        event->ignore();
    }
};

} // namespace

// Lists the nodes parent first. The pointers are valid only until a node is deleted, so code that
// prunes the tree asks for a fresh list before its next pass.
QList<QTreeWidgetItem *> TreeItemsInOrder(QTreeWidget *tree) {
    QList<QTreeWidgetItem *> out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        collect(tree->topLevelItem(i), out);
    return out;
}

TProjectTreeForm *ProjectTreeForm() { return form.get(); }
// The pointer is set after the constructor has returned, so anything the constructor calls still
// gets null from ProjectTreeForm().
void CreateProjectTreeForm() { form = std::make_unique<TProjectTreeForm>(); }
void FreeProjectTreeForm() { form.reset(); }

// A replaceable dialog: while a function is set, mnemoDialog calls it instead of the real window.
// The arguments are the mimic and whether it is being added; true means accepted.
std::function<bool(TMnemo *, bool)> &TProjectTreeForm::MnemoPropertiesDialog() {
    static std::function<bool(TMnemo *, bool)> dialog;
    return dialog;
}

// An optional callback, run after a mode switch and after a mimic has been opened. While it is
// empty the callers skip it.
std::function<void()> &TProjectTreeForm::ObjectsRebuild() {
    static std::function<void()> rebuild;
    return rebuild;
}

void SetMnemoItemIcons(QTreeWidgetItem *item, const TMnemo *m) { setMnemoIcons(item, m); }

namespace {
// The mimic dialog for the mimic's node in the tree.
bool mnemoDialog(QTreeWidget *tree, TMnemo *m, bool adding) {
    // The replacement goes first and needs no tree node. For the real dialog the mimic must
    // already stand in the tree; without a node the result is false, which callers treat as a
    // cancel.
    if (TProjectTreeForm::MnemoPropertiesDialog())
        return TProjectTreeForm::MnemoPropertiesDialog()(m, adding);
    QTreeWidgetItem *item = TProjectTreeForm::ItemOfMnemo(tree, m);
    return item && ShowMnemoProperties(adding, item);
}
} // namespace

// Builds the three pages, the actions and the timers, then restores the place of the window. The
// window is not shown here: the stored visibility only goes into a property that Dock reads.
TProjectTreeForm::TProjectTreeForm() : QWidget(nullptr, Qt::Tool) {
    setObjectName(QStringLiteral("ProjectTreeForm"));
    setWindowTitle(QStringLiteral("Дерево проекта"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl);

    auto *sheet = new QWidget(PageControl);
    auto *sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(2, 2, 2, 2);
    ProjectTreeToolBar = new QToolBar(sheet);
    ProjectTreeToolBar->setObjectName(QStringLiteral("ProjectTreeToolBar"));
    sheetLayout->addWidget(ProjectTreeToolBar);
    TreeView = new TTree(sheet);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    sheetLayout->addWidget(TreeView, 1);
    // Holds the complete tree while TreeView shows a pruned copy. It stays empty in adjust mode,
    // and its being empty is what other methods test.
    ShadowTreeView = new QTreeWidget(this);
    ShadowTreeView->setObjectName(QStringLiteral("ShadowTreeView"));
    ShadowTreeView->hide();
    auto *filterRow = new QHBoxLayout;
    FiltrBox = new QComboBox(sheet);
    FiltrBox->setObjectName(QStringLiteral("FiltrBox"));
    FiltrBox->setEditable(true);
    FiltrBox->setInsertPolicy(QComboBox::NoInsert);
    FiltrBox->setToolTip(QStringLiteral(
        "Поле для ввода искомой строки. Нажатие на Enter приведет к запоминанию введенной строки."));
    Button1 = new QPushButton(QStringLiteral("Фильтр"), sheet);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setToolTip(QStringLiteral("Очистить текст Фильтра"));
    filterRow->addWidget(FiltrBox, 1);
    filterRow->addWidget(Button1);
    sheetLayout->addLayout(filterRow);
    CommentsPanel = new QLabel(sheet);
    CommentsPanel->setObjectName(QStringLiteral("CommentsPanel"));
    sheetLayout->addWidget(CommentsPanel);
    PageControl->addTab(sheet, QStringLiteral("Мнемосхемы"));
    auto *objects = new QWidget(PageControl);
    objects->setObjectName(QStringLiteral("ObjectsSheet"));
    auto *palette = new QWidget(PageControl);
    palette->setObjectName(QStringLiteral("PaletteSheet"));
    {
        auto *l = new QVBoxLayout(objects);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new TObjectsForm(objects));
    }
    {
        auto *l = new QVBoxLayout(palette);
        l->setContentsMargins(0, 0, 0, 0);
        auto *paletteForm = new TObjectPaletteForm(palette);
        l->addWidget(paletteForm);
        paletteForm->Fill();
    }
    PageControl->addTab(objects, QStringLiteral("Объекты"));
    PageControl->addTab(palette, QStringLiteral("Палитра"));
    // The object and palette pages belong to adjust mode; SetTreeMode shows and hides them by
    // these indexes, so the order of the addTab calls matters.
    PageControl->setTabVisible(1, false);
    PageControl->setTabVisible(2, false);

    // The hint has the form "short|long": the part before the bar becomes the tool tip, the rest
    // the status tip. A hint without a bar, such as "Удалить", leaves the status tip empty.
    // Actions start disabled until updateActions sets them by mode and selection.
    auto make = [this](const char *name, const QString &caption, const QString &hint) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
        a->setStatusTip(hint.section(QLatin1Char('|'), 1));
        a->setEnabled(false);
        return a;
    };
    AddBranchAction = make("AddBranchAction", QStringLiteral("Добавить ветвь"),
                           QStringLiteral("Добавить ветвь|Добавить новую ветвь в дерево мнемосхем"));
    AddMnemoAction = make("AddMnemoAction", QStringLiteral("Добавить мнемосхему"),
                          QStringLiteral("Добавить мнемосхему|Добавить новую мнемосхему в дерево мнемосхем"));
    DeleteAction = make("DeleteAction", QStringLiteral("Удалить"), QStringLiteral("Удалить"));
    CutAction = make("CutAction", QStringLiteral("Вырезать"),
                     QStringLiteral("Вырезать мнемосхему|Удалить выделенную мнемосхему и поместить её в буфер обмена"));
    CopyAction = make("CopyAction", QStringLiteral("Копировать"),
                      QStringLiteral("Копировать мнемосхему|Копировать выделенную мнемосхему в буфер обмена"));
    PasteAction =
        make("PasteAction", QStringLiteral("Вставить"), QStringLiteral("Вставить мнемосхему|Вставить мнемосхему из буфера обмена"));
    PropAction = make("PropAction", QStringLiteral("Свойства"), QStringLiteral("Свойства"));
    // Made without the helper because it has to be enabled from the start: opening a mimic is
    // allowed in both modes, and updateActions does not touch it.
    ShowMnemoAction = new QAction(QStringLiteral("Показать мнемосхему"), this);
    ShowMnemoAction->setObjectName(QStringLiteral("ShowMnemoAction"));
    for (QAction *a : {AddBranchAction, AddMnemoAction, DeleteAction, CutAction, CopyAction, PasteAction, PropAction})
        ProjectTreeToolBar->addAction(a);
    TreeView->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(DeleteAction, &QAction::triggered, this, [this] { DeleteSelected(); });
    connect(CutAction, &QAction::triggered, this, [this] { CutSelected(); });
    connect(CopyAction, &QAction::triggered, this, [this] { CopySelected(); });
    connect(PasteAction, &QAction::triggered, this, [this] { PasteFromClipboard(); });
    connect(AddBranchAction, &QAction::triggered, this, [this] { AddBranch(); });
    connect(AddMnemoAction, &QAction::triggered, this, [this] { AddMnemo(); });
    connect(PropAction, &QAction::triggered, this, [this] { PropActionExecute(false); });
    connect(ShowMnemoAction, &QAction::triggered, this, [this] { ShowSelectedMnemo(); });
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this] { ShowSelectedMnemo(); });
    connect(TreeView, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        TMnemo *m = MnemoOfItem(item);
        (void)m;
        RefreshComments();
        updateActions();
    });
    // A click moves the starting point of the search, so SearchNext goes on from the clicked node.
    connect(TreeView, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { LastFoundIndex = TreeItemsInOrder(TreeView).indexOf(item); });
    // The paste action depends on the clipboard text, which other programs can change at any time.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { updateActions(); });

    // The filter waits until typing has paused for 400 ms; each change of the text starts the wait
    // again, so the tree is not rebuilt for every letter.
    KeyPressTimer.setInterval(400);
    KeyPressTimer.setSingleShot(true);
    connect(&KeyPressTimer, &QTimer::timeout, this, [this] { ApplyFilter(); });
    connect(FiltrBox, &QComboBox::editTextChanged, this, [this] {
        KeyPressTimer.stop();
        KeyPressTimer.start();
    });
    FiltrBox->lineEdit()->installEventFilter(this);
    TreeView->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, [this] {
        FiltrBox->setEditText(QString());
        // Clearing the text has just started the timer through editTextChanged. It is stopped
        // because the filter is applied at once in the next step.
        KeyPressTimer.stop();
        ApplyFilter();
    });
    Timer.setInterval(3000);
    Timer.setSingleShot(true);
    connect(&Timer, &QTimer::timeout, this, [this] {
        // After three seconds the status text is removed, but only if it is still the one set by
        // setStatus; a newer message from elsewhere stays.
        if (MainForm() && MainForm()->StatusPanel && MainForm()->StatusPanel->text() == LastStatusText)
            MainForm()->StatusPanel->clear();
    });

    // Placement and visibility.
    platform::RegistryKey key(QString::fromLatin1(kJVisionRegistryKey) + QStringLiteral("\\ProjectTree"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    resize(250, std::max(200, screen.height() - 55 - 28));
    // A stored "Left" means that a place was saved earlier. Otherwise the window goes to the right
    // edge: on a screen 1920 wide, with a width of 250, it starts at 1660.
    if (key.contains(QStringLiteral("Left")))
        move(static_cast<int>(key.readInteger(QStringLiteral("Left"), 0)),
             static_cast<int>(key.readInteger(QStringLiteral("Top"), 55)));
    else
        move(screen.width() - width() - 10, 55);
    // The wish to see the tree is kept apart from isVisible(), which also changes when the window
    // is given another parent. Dock applies it and the destructor stores it.
    setProperty("ProjectTreeVisible", key.readBool(QStringLiteral("ProjectTreeVisible"), true));
    if (JVSettings().AlphaBlend)
        setWindowOpacity(JVSettings().AlphaBlendValue / 255.0);
}

TProjectTreeForm::~TProjectTreeForm() {
    // Nothing may escape from a destructor, so a failure of the registry is swallowed and the
    // place is simply not stored.
    try {
        platform::RegistryKey key(QString::fromLatin1(kJVisionRegistryKey) + QStringLiteral("\\ProjectTree"));
        key.writeBool(QStringLiteral("ProjectTreeVisible"), property("ProjectTreeVisible").toBool());
        // While docked, x() and y() are relative to the panel; storing them would spoil the
        // remembered place of the floating window.
        if (!docked_) {
            key.writeInteger(QStringLiteral("Left"), x());
            key.writeInteger(QStringLiteral("Top"), y());
        }
        key.sync();
    } catch (...) {
    }
}

void TProjectTreeForm::closeEvent(QCloseEvent *event) {
    // Closing hides the tree through the main window's command.
    event->ignore();
    if (MainForm())
        MainForm()->ToggleProjectTree(false);
    else
        hide();
}

// Serves the keys of the filter line and of the tree. Returning true swallows the key, so neither
// widget also acts on it in its own way.
bool TProjectTreeForm::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == FiltrBox->lineEdit() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            const QString text = FiltrBox->currentText();
            if (!text.isEmpty()) {
                // MatchFixedString ignores case, so "Pump" is not added to the list when "pump" is
                // already there.
                if (FiltrBox->findText(text, Qt::MatchFixedString) < 0)
                    FiltrBox->addItem(text);
                // In adjust mode Enter jumps to the next match and repeats with each press. In
                // work mode it just remembers the text, since the timer does the filtering.
                if (jv::Program().AdjustMode)
                    SearchNext(text);
            }
            return true;
        }
        if (watched == TreeView && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            if (MnemoOfItem(TreeView->currentItem()))
                ShowSelectedMnemo();
            else if (QTreeWidgetItem *i = TreeView->currentItem())
                i->setExpanded(!i->isExpanded());
            return true;
        }
        // Space opens and closes branches and the root. On a mimic it does nothing, but the key is
        // swallowed all the same.
        if (watched == TreeView && key->key() == Qt::Key_Space) {
            if (QTreeWidgetItem *i = TreeView->currentItem(); i && !MnemoOfItem(i))
                i->setExpanded(!i->isExpanded());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Trees and modes

QTreeWidget *TProjectTreeForm::CompleteTree() const {
    // The look-ups use this tree so that they also find pop-ups and mimics that the filter hides.
    // An empty shadow means that TreeView has not been pruned.
    return jv::Program().AdjustMode || ShadowTreeView->topLevelItemCount() == 0 ? TreeView : ShadowTreeView;
}

// Finds the node by the mimic's address, skipping the root at index 0. Null, or a mimic that is
// not in this tree, gives null; in work mode that is normal for a pop-up or a filtered-out mimic
// in TreeView.
QTreeWidgetItem *TProjectTreeForm::ItemOfMnemo(QTreeWidget *tree, const TMnemo *m) {
    if (!m)
        return nullptr;
    const auto items = TreeItemsInOrder(tree);
    for (int i = 1; i < items.size(); ++i)
        if (MnemoOfItem(items[i]) == m)
            return items[i];
    return nullptr;
}

bool TProjectTreeForm::LoadTree(const QString &projectFile, const QString &projectName) {
    // The shadow goes first: left filled, it would pass for the complete tree of the project now
    // being loaded.
    ShadowTreeView->clear();
    const bool ok = LoadMnemoList(projectFile, projectName, MnemoList(), TreeView);
    // The tree has just come from the file, so there is nothing to save yet.
    jv::ProjectTreeModified = false;
    return ok;
}

void TProjectTreeForm::ClearTrees() {
    TreeView->clear();
    ShadowTreeView->clear();
}

// The clones carry the same mimic addresses, so both trees point to the same mimics. The expanded
// state belongs to the view and is not cloned, which is why copyExpanded exists.
void TProjectTreeForm::copyTree(QTreeWidget *from, QTreeWidget *to) {
    to->clear();
    for (int i = 0; i < from->topLevelItemCount(); ++i)
        to->addTopLevelItem(from->topLevelItem(i)->clone());
}

// Matches nodes by depth and text, since the trees hold different node objects. The search in the
// target starts at the same index, so a node must not stand earlier there than in the source. This
// holds from a pruned tree to the complete one and between equal trees.
void TProjectTreeForm::copyExpanded(QTreeWidget *from, QTreeWidget *to) {
    const auto a = TreeItemsInOrder(from), b = TreeItemsInOrder(to);
    auto level = [](const QTreeWidgetItem *i) {
        int l = 0;
        for (; i->parent(); i = i->parent())
            ++l;
        return l;
    };
    for (int i = 0; i < a.size(); ++i) {
        if (a[i]->childCount() == 0)
            continue;
        for (int j = i; j < b.size(); ++j)
            if (b[j]->childCount() > 0 && level(b[j]) == level(a[i]) && b[j]->text(0) == a[i]->text(0)) {
                b[j]->setExpanded(a[i]->isExpanded());
                break;
            }
    }
}

// Takes the pop-ups out of the visible tree and then the branches left without a mimic. The
// complete tree must already be in the shadow, because the nodes are deleted for good.
void TProjectTreeForm::pruneWorkTree() {
    auto items = TreeItemsInOrder(TreeView);
    // From the end, so that children are deleted before their parents; a forward walk would come
    // upon nodes that had already gone with their parent.
    for (int i = items.size() - 1; i >= 1; --i) {
        TMnemo *m = MnemoOfItem(items[i]);
        if (m && m->PopUp) {
            // A pop-up can be open in the main window during editing, but in work mode it has a
            // window of its own. It is therefore unloaded, and the command for the next mimic is
            // triggered to fill the place.
            if (m == CurrentMnemo()) {
                m->Unload();
                SetCurrentMnemo(nullptr);
                if (MainForm())
                    MainForm()->NextMnemoAction->trigger();
                NotifyAutoLoadedBpls(nbCurrentMnemoChanged);
            }
            delete items[i];
        }
    }
    // The old list still holds deleted nodes, so a new one is taken. Going backwards also handles
    // nesting: if A holds only B and B held only a pop-up, B goes first and A is then empty too.
    items = TreeItemsInOrder(TreeView);
    for (int i = items.size() - 1; i >= 1; --i)
        if (isBranch(items[i]) && !hasMnemoBelow(items[i]))
            delete items[i];
}

// Starts the history again with the current mimic as its sole entry at index 0, or empty with
// index -1. The index and the list have to change together.
void TProjectTreeForm::ClearHistory() {
    MnemoHistory().clear();
    HistoryIndex = -1;
    if (CurrentMnemo()) {
        MnemoHistory().append(jv::guidText(CurrentMnemo()->ID));
        HistoryIndex = 0;
    }
    if (MainForm())
        MainForm()->UpdateNavigation();
}

// Switches the tree between editing and work. Entering adjust mode brings the complete tree back
// from the shadow; leaving it makes the shadow copy, prunes the visible tree and saves the list.
void TProjectTreeForm::SetTreeMode(bool adjust) {
    // Signals are held back so that clearing the field does not start the filter timer.
    FiltrBox->blockSignals(true);
    FiltrBox->setEditText(QString());
    FiltrBox->blockSignals(false);
    LastFilter.clear();
    if (adjust) {
        PageControl->setTabVisible(1, true);
        PageControl->setTabVisible(2, true);
        Button1->setText(QStringLiteral("Поиск"));
        Button1->setToolTip(QStringLiteral("Очистить текст Поиска"));
        // The copy below deletes the nodes of TreeView, so the selection is remembered by mimic
        // address, text and depth, from which the matching new node can be found.
        QTreeWidgetItem *sel = TreeView->currentItem();
        const quintptr data = sel ? sel->data(0, ptrData).value<quintptr>() : 0;
        const QString text = sel ? sel->text(0) : QString();
        int level = -1;
        for (QTreeWidgetItem *i = sel; i; i = i->parent())
            ++level;
        if (ShadowTreeView->topLevelItemCount() > 0) {
            // The user's expanded branches go to the complete tree first, then the nodes are
            // copied, then the state is carried back, because cloning loses it.
            copyExpanded(TreeView, ShadowTreeView);
            copyTree(ShadowTreeView, TreeView);
            if (TreeView->topLevelItemCount())
                TreeView->topLevelItem(0)->setExpanded(true);
            copyExpanded(ShadowTreeView, TreeView);
        }
        // The current mimic is only the fallback; the node selected before the switch takes its
        // place if it is found again.
        if (QTreeWidgetItem *cur = ItemOfMnemo(TreeView, CurrentMnemo()))
            TreeView->setCurrentItem(cur);
        // Only the fact that something was selected still counts here; the node itself may have
        // been deleted by the copy.
        if (sel) {
            for (QTreeWidgetItem *i : TreeItemsInOrder(TreeView)) {
                int l = -1;
                for (QTreeWidgetItem *p = i; p; p = p->parent())
                    ++l;
                if (i->data(0, ptrData).value<quintptr>() == data && i->text(0) == text && l == level) {
                    TreeView->setCurrentItem(i);
                    break;
                }
            }
        }
        // From here on TreeView is the complete tree. An old copy left in the shadow would be
        // taken for the truth by SaveMnemoList and would miss the edits.
        ShadowTreeView->clear();
        if (TreeView->topLevelItemCount())
            setIcons(TreeView->topLevelItem(0), 1, 1);
        TreeView->setDragDropMode(QAbstractItemView::InternalMove);
    } else {
        PageControl->setTabVisible(1, false);
        PageControl->setTabVisible(2, false);
        Button1->setText(QStringLiteral("Фильтр"));
        Button1->setToolTip(QStringLiteral("Очистить текст Фильтра"));
        ClearHistory();
        // Copied only when the shadow is empty: on a second call in work mode TreeView is already
        // pruned and would overwrite the complete tree, losing the pop-ups.
        if (ShadowTreeView->topLevelItemCount() == 0)
            copyTree(TreeView, ShadowTreeView);
        pruneWorkTree();
        if (TreeView->topLevelItemCount() && jv::Program().ProjectOpen)
            setIcons(TreeView->topLevelItem(0), 0, 0);
        TreeView->setDragDropMode(QAbstractItemView::NoDragDrop);
        SaveMnemoList();
    }
    ProjectTreeToolBar->setVisible(adjust);
    updateActions();
    UpdateFonts();
    if (ObjectsRebuild())
        ObjectsRebuild()();
}

// Writes the complete tree as MnemoList.xml. Returns false without a project, and true without
// writing when nothing was changed and the file exists.
bool TProjectTreeForm::SaveMnemoList() {
    if (jv::Program().ProjectFile.isEmpty())
        return false;
    const QString path = MnemosFolder(jv::Program().ProjectFile) + QStringLiteral("MnemoList.xml");
    if (!jv::ProjectTreeModified && QFileInfo::exists(path))
        return true;
    // A filled shadow means that TreeView lacks the pop-ups and perhaps filtered mimics; saving it
    // would drop them from the project.
    QTreeWidget *tree = ShadowTreeView->topLevelItemCount() ? ShadowTreeView : TreeView;
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("MnemoList");
    root.append_attribute("ProjectName").set_value(jv::Program().ProjectName.toUtf8().constData());
    // Calls itself for each branch, so the nesting of the elements follows that of the tree. A
    // node without a mimic is written as a branch.
    std::function<void(QTreeWidgetItem *, pugi::xml_node)> write = [&](QTreeWidgetItem *item, pugi::xml_node into) {
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem *c = item->child(i);
            if (TMnemo *m = MnemoOfItem(c)) {
                pugi::xml_node e = into.append_child("Mnemo");
                // The ID is taken from the file name without its last extension, which ties the
                // entry to the mimic's file.
                e.append_attribute("ID").set_value(QFileInfo(m->FileName).completeBaseName().toUtf8().constData());
                jv::appendTextChild(e, "Name", m->Name);
                jv::appendTextChild(e, "Comments", m->Comments);
                jv::appendTextChild(e, "Engineering", jv::boolText(m->Engineering));
                jv::appendTextChild(e, "PopUp", jv::boolText(m->PopUp));
                jv::appendTextChild(e, "AutoLoad", jv::boolText(m->AutoLoad));
                pugi::xml_node params = e.append_child("ParamList");
                for (int k = 0; k < m->ParamList.Count(); ++k)
                    jv::appendTextChild(params, "JLPar", JLParText(*m->ParamList.GetItem(k)));
            } else {
                pugi::xml_node b = into.append_child("Branch");
                b.append_attribute("Name").set_value(c->text(0).toUtf8().constData());
                write(c, b);
            }
        }
    };
    // The root node has no element of its own: its children go directly under MnemoList, and the
    // project name is an attribute there.
    if (tree->topLevelItemCount())
        write(tree->topLevelItem(0), root);
    const bool ok = jv::saveXmlFile(path, doc, jv::backupPathOf(path));
    jv::ProjectTreeModified = false;
    if (!ok)
        debugEvent(QStringLiteral("Не удалось сохранить настройки дерева мнемосхем в файле ") + path);
    return ok;
}

// Brings the actions into line with mode, selection and clipboard. It must run after a change of
// any of them; the constructor connects it to selection and clipboard, and SetTreeMode calls it
// for the mode.
void TProjectTreeForm::updateActions() {
    const bool adjust = jv::Program().AdjustMode;
    QTreeWidgetItem *sel = TreeView->currentItem();
    TMnemo *m = MnemoOfItem(sel);
    AddBranchAction->setEnabled(adjust);
    AddMnemoAction->setEnabled(adjust);
    PropAction->setEnabled(adjust);
    PropAction->setToolTip(m ? QStringLiteral("Свойства мнемосхемы")
                             : (sel && sel->parent() ? QStringLiteral("Свойства ветви") : QStringLiteral("Свойства проекта")));
    PropAction->setStatusTip(m ? QStringLiteral("Показать окно со свойствами мнемосхемы")
                               : (sel && sel->parent() ? QStringLiteral("Переименовать ветвь")
                                                       : QStringLiteral("Показать информацию о проекте")));
    // The root has no parent and so cannot be deleted; mimics and branches can. Cut and copy below
    // need a mimic.
    DeleteAction->setEnabled(adjust && sel && sel->parent());
    DeleteAction->setStatusTip(m ? QStringLiteral("Удалить выделенную мнемосхему")
                                 : (sel && sel->parent() ? QStringLiteral("Удалить выделенную ветвь") : QString()));
    CutAction->setEnabled(adjust && m);
    CopyAction->setEnabled(adjust && m);
    const QString clip = QGuiApplication::clipboard()->text();
    PasteAction->setEnabled(adjust && clip.startsWith(QLatin1String(kMnemoClipboardMarker)));
}

// Records an edit of the tree in the adjustment event group under the name of the current user.
void TProjectTreeForm::writeAdjustEvent(const QString &text) {
    EventsDLL::AddEvent(jv::Program().AdjustGroup, text.toStdString(), userName().toStdString(), 0);
}

// Shows in bold the way to the open mimic: its own node and the branches above it. The root is
// bold whenever a mimic is open, even if the filter hides that mimic's node.
void TProjectTreeForm::UpdateFonts() {
    TMnemo *current = CurrentMnemo();
    QTreeWidgetItem *currentItem = ItemOfMnemo(TreeView, current);
    for (QTreeWidgetItem *i : TreeItemsInOrder(TreeView)) {
        QFont f = i->font(0);
        if (!i->parent()) {
            f.setUnderline(true);
            f.setBold(current != nullptr);
        } else if (MnemoOfItem(i)) {
            f.setBold(i == currentItem);
        } else {
            bool below = false;
            for (QTreeWidgetItem *p = currentItem ? currentItem->parent() : nullptr; p; p = p->parent())
                below = below || p == i;
            f.setBold(below);
        }
        i->setFont(0, f);
    }
}

// Shows a message in the main window for three seconds. The text is remembered so that the timer
// clears only this message, and a new message restarts the time.
void TProjectTreeForm::setStatus(const QString &text) {
    Timer.stop();
    if (MainForm() && MainForm()->StatusPanel)
        MainForm()->StatusPanel->setText(text);
    LastStatusText = text;
    Timer.start();
}

// ---------------------------------------------------------------------------------------------
// Opening a mimic

void TProjectTreeForm::unloadPass(TMnemo *previous) {
    // Unloads mimics left long ago until the number of loaded ones is within the limit, which is
    // at least 2: the current mimic and the one just left. The rounds are capped, so a mimic whose
    // Unload keeps failing cannot hold the loop forever.
    const int limit = std::max(2, JVSettings().MaxLoadedMnemoQuan);
    for (int round = 0; round < 101; ++round) {
        int count = 0, neverUnload = 0;
        TMnemo *candidate = nullptr;
        for (int i = 0; i < MnemoList().Count(); ++i) {
            TMnemo *m = MnemoList().Item(i);
            // A mark of 0 or less means not loaded. A pop-up with an open window is in use, so it
            // is neither counted nor unloaded.
            if (m->LoadedMark <= 0 || (m->PopUp && FindPopUpForm(m)))
                continue;
            ++count;
            if (m->NeverUnload) {
                ++neverUnload;
                continue;
            }
            // The highest mark belongs to the mimic opened longest ago. With limit 2 and marks 3
            // for A, 2 for B, just left, and 1 for the current one, A is the candidate and is
            // unloaded.
            if (m != CurrentMnemo() && (!candidate || m->LoadedMark > candidate->LoadedMark))
                candidate = m;
        }
        if (!jv::Program().WriteInProgress.load() && count > limit && candidate && candidate != previous) {
            --count;
            try {
                candidate->Unload();
            } catch (...) {
            }
        } else if (candidate == previous && count > limit) {
            // The mimic left by this switch stays; nothing else may go in its place.
            break;
        }
        TMnemo *cur = CurrentMnemo();
        // Another round makes sense only while the limit is exceeded and some mimic besides the
        // current one may still be unloaded; otherwise the excess is accepted.
        if (!(count > limit && neverUnload < count && ((cur && cur->NeverUnload) || count - 1 > neverUnload)))
            break;
        // While a write is in progress nothing may be unloaded, so further rounds would only
        // repeat the count.
        if (jv::Program().WriteInProgress.load() || !candidate)
            break;
    }
    // The cap is ten below the largest 32-bit signed integer. ShowSelectedMnemo raises the marks
    // by one at each opening, so they are held down here before they can overflow.
    for (int i = 0; i < MnemoList().Count(); ++i)
        if (MnemoList().Item(i)->LoadedMark > 2147483637)
            MnemoList().Item(i)->LoadedMark = 2147483637;
}

// Opens the selected mimic in the main window. First come the checks that can stop the switch
// without a trace, then the old mimic is hidden and the new one loaded; after a failed load the
// old one is made current and loaded again.
void TProjectTreeForm::ShowSelectedMnemo() {
    QTreeWidgetItem *item = TreeView->currentItem();
    TMnemo *m = MnemoOfItem(item);
    if (!m || m == CurrentMnemo())
        return;
    if (m->Engineering && !Sh_CheckAction("EngMnem", 0, 1))
        return;
    TMnemo *previous = CurrentMnemo();
    if (previous && previous->Modified) {
        const auto answer = platform::askMessageBox(
            QStringLiteral("Мнемосхема изменена"),
            QStringLiteral("Мнемосхема ") + quoted(previous->Name) + QStringLiteral(" была изменена") +
                QStringLiteral("\n\r") + QStringLiteral("Сохранить изменения ?"),
            platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel, this);
        if (answer == platform::MessageAnswer::Cancel)
            return;
        if (answer == platform::MessageAnswer::Yes) {
            // The editor saves the mimic that is current in it; in any other case the mimic writes
            // itself. If saving fails the switch is given up, so the changes stay on the screen.
            const bool saved = MnemoEditor() && previous == CurrentMnemo() ? MnemoEditor()->SaveCurrentMnemo()
                                                                            : previous->SaveToXML();
            if (!saved)
                return;
        } else {
            // The changes are given up. A mark below 0 takes the mimic out of the ageing below and
            // out of the count in unloadPass, which both look only at marks above 0.
            previous->LoadedMark = -1;
        }
    }
    if (previous)
        previous->Hide();
    QElapsedTimer elapsed;
    elapsed.start();
    // Ages the loaded mimics by one step, so that a higher mark means opened longer ago. Mimics
    // that are never unloaded need no age.
    for (int i = 0; i < MnemoList().Count(); ++i) {
        TMnemo *x = MnemoList().Item(i);
        if (x->LoadedMark > 0 && !x->NeverUnload)
            ++x->LoadedMark;
    }
    QScrollArea *box = MainScrollBox();
    if (box && box->widget())
        m->setParent(box->widget());
    m->move(0, 0);
    // Made current before loading, so that code asking for the current mimic during Load gets this
    // one. The failure path puts the previous mimic back.
    SetCurrentMnemo(m);
    const bool ok = m->Load(false);
    if (ok) {
        SetCurrentMnemo(m);
        // A pop-up opened here for editing is not remembered as the last loaded mimic.
        if (!m->PopUp)
            JVSettings().LastLoadedMnemoID = m->ID;
        LastOpenedName = item->text(0);
        TreeView->scrollToItem(item);
        m->SetMode(jv::Program().AdjustMode);
        SetCurrentMnemo(m);
        // Opening a mimic cuts off the entries after the present position, as in a browser: with
        // a, b, c, d and index 1, opening e leaves a, b, e and index 2. Steps through the history
        // itself must not change it.
        if (!NavigatingByHistory) {
            QStringList &h = MnemoHistory();
            while (h.size() > HistoryIndex + 1)
                h.removeLast();
            h.append(jv::guidText(m->ID));
            ++HistoryIndex;
            // At most 25 entries are kept: the 26th pushes out the oldest, and the index falls
            // back to 24, the last one.
            if (HistoryIndex >= 25) {
                h.removeFirst();
                HistoryIndex = 24;
            }
        }
        if (MainForm()) {
            MainForm()->UpdateCaption();
            MainForm()->UpdateNavigation();
        }
        NotifyAutoLoadedBpls(nbCurrentMnemoChanged);
        UpdateFonts();
        if (ObjectsRebuild())
            ObjectsRebuild()();
    } else {
        // The errors are shown before the previous mimic comes back, and the list is emptied so
        // that a later attempt does not show them again.
        ShowMnemoLoadErrors(m->LoadErrors);
        m->LoadErrors.clear();
        SetCurrentMnemo(previous);
        if (previous)
            previous->Load(false);
    }
    // Runs after success and failure alike, and before the time is read, so the seconds shown
    // include the unloading.
    unloadPass(previous);
    if (ok) {
        LastLoadMs = elapsed.elapsed();
        setStatus(QStringLiteral(" Мнемосхема загружена за ") + QString::number(LastLoadMs / 1000.0, 'g', 15) +
                  QStringLiteral(" сек"));
    }
}

void TProjectTreeForm::TryShowMnemo(const TGUID &id) {
    TMnemo *m = MnemoList().Find(id);
    if (!m)
        return;
    // In work mode pop-ups have no node in TreeView, so they have to be told apart before the
    // search for a node.
    if (m->PopUp && !jv::Program().AdjustMode) {
        ShowPopUpMnemo(m);
        return;
    }
    if (QTreeWidgetItem *item = ItemOfMnemo(TreeView, m)) {
        TreeView->setCurrentItem(item);
        ShowSelectedMnemo();
    } else {
        // The mimic exists but the filter hides it. Nothing is opened, and the selection is
        // cleared so that it does not point to another mimic.
        TreeView->setCurrentItem(nullptr);
        TreeView->clearSelection();
    }
}

// ---------------------------------------------------------------------------------------------
// Look-ups

bool TProjectTreeForm::GetMnemoNameByMnemoID(const TGUID &id, QString &name) const {
    const TMnemo *m = MnemoList().Find(id);
    if (!m || !ItemOfMnemo(CompleteTree(), m)) {
        name = kNoMnemo;
        return false;
    }
    name = m->Name;
    return true;
}

bool TProjectTreeForm::GetFullMnemoNameByMnemoID(const TGUID &id, QString &name) const {
    const TMnemo *m = MnemoList().Find(id);
    QTreeWidgetItem *item = ItemOfMnemo(CompleteTree(), m);
    if (!item) {
        name = kNoMnemo;
        return false;
    }
    name = m->Name;
    // Puts the branch names in front, from the inside out, and stops before the root: mimic M in
    // branch B inside branch A gives "A\B\M".
    for (QTreeWidgetItem *p = item->parent(); p && p->parent(); p = p->parent())
        name = p->text(0) + QStringLiteral("\\") + name;
    return true;
}

bool TProjectTreeForm::GetMnemoCommentsByMnemoID(const TGUID &id, QString &text) const {
    const TMnemo *m = MnemoList().Find(id);
    if (!m || !ItemOfMnemo(CompleteTree(), m)) {
        text = kNoMnemo;
        return false;
    }
    text = m->Comments;
    return true;
}

// Asks the list alone, while the look-ups for name and comments also want a node in the complete
// tree.
bool TProjectTreeForm::MnemoExists(const TGUID &id) const { return MnemoList().Find(id) != nullptr; }

bool TProjectTreeForm::IsMnemoVisible(const TGUID &id) const {
    const TMnemo *m = MnemoList().Find(id);
    return m && m->isVisible();
}

bool TProjectTreeForm::IsPopUpMnemo(const TGUID &id) const {
    const TMnemo *m = MnemoList().Find(id);
    return m && ItemOfMnemo(CompleteTree(), m) && m->PopUp;
}

// The next mimic in the order of the visible tree, across branches and without wrapping round. The
// empty TGUID is returned after the last mimic, and also for an unknown ID or one hidden by the
// filter.
TGUID TProjectTreeForm::GetNextMnemo(const TGUID &id) const {
    const auto items = TreeItemsInOrder(TreeView);
    const TMnemo *m = MnemoList().Find(id);
    bool found = false;
    for (int i = 1; i < items.size(); ++i) {
        TMnemo *x = MnemoOfItem(items[i]);
        if (!x)
            continue;
        if (found)
            return x->ID;
        if (x == m)
            found = true;
    }
    return TGUID{};
}

TGUID TProjectTreeForm::GetPrevMnemo(const TGUID &id) const {
    const auto items = TreeItemsInOrder(TreeView);
    const TMnemo *m = MnemoList().Find(id);
    bool found = false;
    // The same search run backwards, so the first mimic met after the given one is its
    // predecessor.
    for (int i = items.size() - 1; i >= 1; --i) {
        TMnemo *x = MnemoOfItem(items[i]);
        if (!x)
            continue;
        if (found)
            return x->ID;
        if (x == m)
            found = true;
    }
    return TGUID{};
}

QTreeWidgetItem *TProjectTreeForm::NeighbourMnemoItem(bool next) const {
    const auto items = TreeItemsInOrder(TreeView);
    QTreeWidgetItem *current = ItemOfMnemo(TreeView, CurrentMnemo());
    // Without a visible node for the current mimic, the search starts from the selected node,
    // which may be a branch. With neither, indexOf gives -1 and the result is null.
    if (!current)
        current = TreeView->currentItem();
    const int at = items.indexOf(current);
    if (at < 0)
        return nullptr;
    if (next) {
        for (int i = at + 1; i < items.size(); ++i)
            if (MnemoOfItem(items[i]))
                return items[i];
    } else {
        for (int i = at - 1; i >= 1; --i)
            if (MnemoOfItem(items[i]))
                return items[i];
    }
    return nullptr;
}

// The pointer leads into the mimic itself, so it is valid only as long as the mimic stays in the
// list.
TParamAddrList *TProjectTreeForm::GetMnParamAddrList(const TGUID &id) const {
    TMnemo *m = MnemoList().Find(id);
    return m && ItemOfMnemo(CompleteTree(), m) ? &m->ParamList : nullptr;
}

void TProjectTreeForm::ClosePopUpMnemo(const TGUID &id) {
    for (TPopUpMnemoForm *f : PopUpMnemoList())
        if (f->Mnemo() && f->Mnemo()->ID == id) {
            f->close();
            // Left at once, since closing may change the list being walked through.
            return;
        }
}

void TProjectTreeForm::CloseAllPopUpMnemosExcept(const TGUID &id) {
    // Works on a copy, because closing windows may change the original list; the newest window is
    // closed first.
    const auto list = PopUpMnemoList();
    for (int i = list.size() - 1; i >= 0; --i)
        if (list[i]->Mnemo() && !(list[i]->Mnemo()->ID == id))
            list[i]->close();
}

// ---------------------------------------------------------------------------------------------
// Filter and search

void TProjectTreeForm::ApplyFilter() {
    const QString text = FiltrBox->currentText();
    if (jv::Program().AdjustMode) {
        LastFilter = text;
        return;
    }
    // Nothing to do for the same text, unless one of the trees is empty and the visible one may
    // still have to be built.
    if (text == LastFilter && ShadowTreeView->topLevelItemCount() > 0 && TreeView->topLevelItemCount() > 0)
        return;
    LastFilter = text;
    TMnemo *current = CurrentMnemo();
    // Each filter starts from the complete tree, since a shorter text must bring back mimics that
    // a longer one removed. The copy also contains the pop-ups, so they are pruned again.
    copyTree(ShadowTreeView, TreeView);
    pruneWorkTree();
    if (!text.isEmpty()) {
        auto items = TreeItemsInOrder(TreeView);
        // Only the names of mimics are compared, without regard to case. A branch whose own name
        // matches is still removed by the next pass if no mimic is left in it.
        for (int i = items.size() - 1; i >= 1; --i)
            if (TMnemo *m = MnemoOfItem(items[i]); m && !items[i]->text(0).contains(text, Qt::CaseInsensitive))
                delete items[i];
        items = TreeItemsInOrder(TreeView);
        for (int i = items.size() - 1; i >= 1; --i)
            if (isBranch(items[i]) && !hasMnemoBelow(items[i]))
                delete items[i];
        TreeView->expandAll();
    } else {
        // Without a filter the tree is folded up, except for the root and the branches leading to
        // the open mimic.
        TreeView->collapseAll();
        if (TreeView->topLevelItemCount())
            TreeView->topLevelItem(0)->setExpanded(true);
        if (QTreeWidgetItem *cur = ItemOfMnemo(TreeView, current))
            for (QTreeWidgetItem *p = cur->parent(); p; p = p->parent())
                p->setExpanded(true);
    }
    // The rebuilding replaced all nodes, so the selection is set again on the new node of the open
    // mimic.
    if (QTreeWidgetItem *cur = ItemOfMnemo(TreeView, current))
        TreeView->setCurrentItem(cur);
}

// Goes on from the last hit and wraps round: with 5 nodes and the last hit at 3 it looks at 4, 0,
// 1, 2 and 3, so a single match is found again. Nodes with children are passed over. An empty tree
// skips the loop and thus the division by zero.
void TProjectTreeForm::SearchNext(const QString &text) {
    const auto items = TreeItemsInOrder(TreeView);
    const int n = items.size();
    for (int k = 1; k <= n; ++k) {
        const int i = (LastFoundIndex + k) % n;
        if (items[i]->childCount() == 0 && items[i]->text(0).contains(text, Qt::CaseInsensitive)) {
            TreeView->setCurrentItem(items[i]);
            LastFoundIndex = i;
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Editing

QTreeWidgetItem *TProjectTreeForm::nodeBefore(QTreeWidgetItem *item) const {
    // The node to select once the given one is deleted: the sibling before it or, for a first
    // child, its parent. Neither lies inside the deleted part, so the pointer stays good.
    if (QTreeWidgetItem *p = item->parent()) {
        const int at = p->indexOfChild(item);
        if (at > 0)
            return p->child(at - 1);
    }
    const auto items = TreeItemsInOrder(TreeView);
    const int at = items.indexOf(item);
    return at > 0 ? items[at - 1] : nullptr;
}

// Removes one mimic with its file, window, node and list entry. True means that it is gone, and
// neither the node nor the mimic may then be used. False means that nothing but perhaps a question
// to the user has happened.
bool TProjectTreeForm::removeMnemoItem(QTreeWidgetItem *item) {
    TMnemo *m = MnemoOfItem(item);
    if (!m)
        return false;
    // A file that is already missing is no obstacle. If it cannot be deleted, the user may still
    // take the mimic out of the tree; the preset answer is No.
    if (QFile::exists(m->FileName) && !QFile::remove(m->FileName)) {
        const auto answer = platform::askMessageBox(
            QStringLiteral("Подтвердите действие"),
            QStringLiteral("Не удалось удалить файл '") + m->FileName + QStringLiteral("'") + QStringLiteral("\r\n") +
                QStringLiteral("Исключить мнемосхему '") + m->Name + QStringLiteral("' из дерева мнемосхем ?"),
            platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel, this, platform::MessageAnswer::No);
        if (answer != platform::MessageAnswer::Yes)
            return false;
    }
    // The current mimic is unloaded and the current pointer cleared while the mimic still exists.
    if (m == CurrentMnemo()) {
        m->Unload();
        SetCurrentMnemo(nullptr);
        if (MainForm())
            MainForm()->UpdateCaption();
    }
    // The pop-up window keeps a pointer to the mimic, so it has to close before the mimic leaves
    // the list.
    if (TPopUpMnemoForm *f = FindPopUpForm(m))
        f->close();
    // The node holds the mimic's address and goes first. The list took ownership of the mimic when
    // it was added, so m is not used after Remove.
    delete item;
    MnemoList().Remove(m);
    // The history may contain the removed mimic's ID, so it is emptied as a whole.
    MnemoHistory().clear();
    HistoryIndex = -1;
    if (MainForm())
        MainForm()->UpdateNavigation();
    NotifyAutoLoadedBpls(nbCurrentMnemoChanged);
    return true;
}

// Deletes the selected mimic, or a branch with everything in it. The silent form skips the
// confirmation and is used when a pasted mimic is cancelled.
void TProjectTreeForm::DeleteSelected(bool silent) {
    if (!jv::Program().AdjustMode)
        return;
    QTreeWidgetItem *sel = TreeView->currentItem();
    if (!sel || !sel->parent())
        return;
    TMnemo *m = MnemoOfItem(sel);
    // Copied now, because the node is gone by the time the event is written.
    const QString name = sel->text(0);
    const bool hadChildren = sel->childCount() > 0;
    const QString description = m ? QStringLiteral("мнемосхему '") + name + QStringLiteral("'?")
                                   : QStringLiteral("ветвь '") + name + QStringLiteral("'") +
                                         (hadChildren ? QStringLiteral(" и всё её содержимое?") : QStringLiteral("?"));
    if (!silent && JVSettings().MnemoDeleteConfirm &&
        platform::askMessageBox(QStringLiteral("Подтвердите удаление"),
                                QStringLiteral("Вы действительно желаете удалить ") + description,
                                platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel,
                                this) != platform::MessageAnswer::Yes)
        return;
    // Has to be found while the node is still in the tree.
    QTreeWidgetItem *after = nodeBefore(sel);
    if (m) {
        if (removeMnemoItem(sel)) {
            TreeView->setCurrentItem(after);
            jv::ProjectTreeModified = true;
            writeAdjustEvent(QStringLiteral("Из дерева проекта удалена мнемосхема ") + quoted(name));
        }
        return;
    }
    std::function<bool(QTreeWidgetItem *)> removeBranch = [&](QTreeWidgetItem *branch) {
        bool all = true;
        // The index moves on only past a child that stayed, since a deleted one lets the next
        // child slide into its place. With children a, b, c and b refusing, the index goes 0, 0, 1
        // and the loop ends with b left.
        for (int i = 0; i < branch->childCount();) {
            QTreeWidgetItem *c = branch->child(i);
            const bool gone = MnemoOfItem(c) ? removeMnemoItem(c) : removeBranch(c);
            if (!gone) {
                all = false;
                ++i;
            }
        }
        // A branch goes only when all its children have gone, so a mimic the user chose to keep
        // still has its branches above it.
        if (all)
            delete branch;
        return all;
    };
    if (removeBranch(sel)) {
        TreeView->setCurrentItem(after);
        jv::ProjectTreeModified = true;
        writeAdjustEvent(QStringLiteral("Из дерева проекта удалена ветвь ") + quoted(name) +
                         (hadChildren ? QStringLiteral(" и всё её содержимое") : QString()));
    } else {
        writeAdjustEvent(QStringLiteral("Не удалось полностью удалить ветвь ") + quoted(name) +
                         QStringLiteral(" из дерева проекта"));
        ShowError(QStringLiteral("Не удалось удалить ветвь '") + name + QStringLiteral("'"));
    }
}

void TProjectTreeForm::CopySelected() {
    TMnemo *m = MnemoOfItem(TreeView->currentItem());
    if (!m || !jv::Program().AdjustMode)
        return;
    // The copy is taken from the file, so unsaved changes would be missing from it. With No the
    // last saved state is copied, and Cancel leaves the clipboard alone.
    if (m == CurrentMnemo() && m->Modified) {
        const auto answer = platform::askMessageBox(
            QStringLiteral("Мнемосхема изменена"),
            QStringLiteral("Мнемосхема ") + quoted(m->Name) + QStringLiteral(" была изменена") +
                QStringLiteral("\n\r") + QStringLiteral("Сохранить изменения ?"),
            platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel, this);
        if (answer == platform::MessageAnswer::Cancel)
            return;
        if (answer == platform::MessageAnswer::Yes)
            m->SaveToXML();
    }
    QFile f(m->FileName);
    if (!f.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("Не удалось скопировать мнемосхему в буфер обмена"));
        return;
    }
    QGuiApplication::clipboard()->setText(QLatin1String(kMnemoClipboardMarker) + QString::fromUtf8(f.readAll()));
}

void TProjectTreeForm::CutSelected() {
    QTreeWidgetItem *sel = TreeView->currentItem();
    TMnemo *m = MnemoOfItem(sel);
    if (!m || !jv::Program().AdjustMode)
        return;
    QFile f(m->FileName);
    if (!f.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("Не удалось скопировать мнемосхему в буфер обмена"));
        return;
    }
    // The clipboard is filled before anything is deleted, so the mimic is not lost if the text
    // cannot be read. It keeps the copy even when the user then refuses to cut.
    QGuiApplication::clipboard()->setText(QLatin1String(kMnemoClipboardMarker) + QString::fromUtf8(f.readAll()));
    // Closed before the removal, since on Windows an open file can usually not be deleted.
    f.close();
    const QString name = m->Name;
    if (JVSettings().MnemoDeleteConfirm &&
        platform::askMessageBox(QStringLiteral("Подтвердите удаление"),
                                QStringLiteral("Вы действительно желаете вырезать мнемосхему '") + name +
                                    QStringLiteral("'?"),
                                platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel,
                                this) != platform::MessageAnswer::Yes)
        return;
    QTreeWidgetItem *after = nodeBefore(sel);
    if (removeMnemoItem(sel)) {
        TreeView->setCurrentItem(after);
        jv::ProjectTreeModified = true;
        writeAdjustEvent(QStringLiteral("Из дерева проекта вырезана мнемосхема ") + quoted(name));
    }
}

// Makes a new mimic from the clipboard text, with an ID and a file of its own, next to the
// selected node. False means that nothing was pasted or all was rolled back; a cancel in the
// dialog still gives true.
bool TProjectTreeForm::PasteFromClipboard() {
    if (!jv::Program().AdjustMode)
        return false;
    const QString clip = QGuiApplication::clipboard()->text();
    const QString marker = QLatin1String(kMnemoClipboardMarker);
    if (!clip.startsWith(marker))
        return false;
    const QByteArray body = clip.mid(marker.size()).toUtf8();
    // Outside input: bounded, parsed without entities of a document type.
    if (body.size() > 16 * 1024 * 1024) {
        ShowError(QStringLiteral("Слишком большой текст в буфере обмена"));
        return false;
    }
    QTreeWidgetItem *previous = TreeView->currentItem();
    // The selected node decides the place; without a selection the root does. An empty tree has no
    // place for a mimic.
    QTreeWidgetItem *ref = previous ? previous : (TreeView->topLevelItemCount() ? TreeView->topLevelItem(0) : nullptr);
    if (!ref)
        return false;
    const QString folder = MnemosFolder(jv::Program().ProjectFile);
    TGUID id;
    // Draws a new ID again for as long as a file for it already exists, so no other mimic's file
    // is overwritten.
    do {
        id = platform::Guid::create();
    } while (QFileInfo::exists(MnemoFileName(folder, id)));
    auto made = std::make_unique<TMnemo>(id);
    made->FileName = MnemoFileName(folder, id);
    TMnemo *m = MnemoList().Add(std::move(made));
    QTreeWidgetItem *item = nullptr;
    bool fileWritten = false;
    // A failure puts the tree and the list back as they were and tells the engineer why.
    auto rollBack = [&](const QString &why) {
        // The selection moves away before the node is deleted; if the failure came before the node
        // was made, deleting null does nothing. The file is removed while m still exists, because
        // its name is read from m.
        TreeView->setCurrentItem(previous);
        delete item;
        // The file goes too: the next open would bring it back otherwise.
        if (fileWritten)
            QFile::remove(m->FileName);
        MnemoList().Remove(m);
        ShowError(QStringLiteral("Не удалось вставить мнемосхему из буфера обмена") +
                  (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    };
    try {
        pugi::xml_document doc;
        const pugi::xml_parse_result r =
            doc.load_buffer(body.constData(), size_t(body.size()), pugi::parse_default & ~pugi::parse_doctype);
        pugi::xml_node root = doc.document_element();
        if (!r || !root)
            throw std::runtime_error(std::string("текст в буфере обмена не является мнемосхемой (") +
                                     r.description() + ")");
        // The text carries the ID of the mimic it was copied from. It is replaced by the new one,
        // as two mimics of one project must not share an ID.
        if (!root.attribute("ID"))
            root.append_attribute("ID");
        root.attribute("ID").set_value(jv::guidText(id).toUtf8().constData());
        pugi::xml_node nameNode = root.child("Name");
        const QString oldName = QString::fromUtf8(nameNode.text().get());
        if (!nameNode)
            nameNode = root.append_child("Name");
        // The name "Насос" becomes "Копия Насос"; a text without a name gives just the prefix.
        nameNode.text().set((QStringLiteral("Копия ") + oldName).toUtf8().constData());
        if (!jv::saveXmlFile(m->FileName, doc))
            throw std::runtime_error("не удалось записать файл " + m->FileName.toStdString());
        fileWritten = true;
        // The head is read back from the file just written, which fills in the name and flags used
        // for the node.
        if (!m->LoadHeadFromXML())
            throw std::runtime_error("не удалось прочитать заголовок мнемосхемы из файла " + m->FileName.toStdString());
        jv::ProjectTreeModified = true;
        // After a selected mimic in the same parent, or as the first child of a branch or the
        // root.
        if (MnemoOfItem(ref)) {
            item = new QTreeWidgetItem;
            ref->parent()->insertChild(ref->parent()->indexOfChild(ref) + 1, item);
        } else {
            item = new QTreeWidgetItem;
            ref->insertChild(0, item);
        }
        item->setText(0, m->Name);
        item->setData(0, ptrData, QVariant::fromValue(reinterpret_cast<quintptr>(m)));
        setMnemoIcons(item, m);
        TreeView->setCurrentItem(item);
        // The new node is the selected one, which both outcomes need: accepted, ShowSelectedMnemo
        // opens it; cancelled, DeleteSelected removes the node, the list entry and the file
        // without a confirmation.
        if (mnemoDialog(TreeView, m, false)) {
            m->SaveHeadToXML(false);
            item->setText(0, m->Name);
            jv::ProjectTreeModified = true;
            writeAdjustEvent(QStringLiteral("В дерево проекта добавлена мнемосхема ") + quoted(m->Name));
            ShowSelectedMnemo();
        } else {
            DeleteSelected(true);
        }
        return true;
    } catch (const std::exception &e) {
        rollBack(QString::fromUtf8(e.what()));
        return false;
    } catch (...) {
        rollBack(QString());
        return false;
    }
}

// Allows a drop only in adjust mode, and for a node other than the root, which has no parent to be
// taken from.
bool TProjectTreeForm::CanDrop(QTreeWidgetItem *item, QTreeWidgetItem *target) const {
    if (!jv::Program().AdjustMode || !item || !item->parent() || !target || target == item)
        return false;
    // Walking up from the target must not meet the dragged node: a branch put into its own subtree
    // would be cut off from the tree.
    for (QTreeWidgetItem *p = target; p; p = p->parent())
        if (p == item)
            return false;
    const auto items = TreeItemsInOrder(TreeView);
    const int at = items.indexOf(item);
    // The node directly before the dragged one is no target. If it is the mimic just above in the
    // same branch, the drop would leave the order as it is.
    if (at > 0 && items[at - 1] == target)
        return false;
    return true;
}

// CanDrop has to have approved the pair: the item needs a parent, and the target must lie outside
// it. A drop on a mimic places the item after it, a drop on a branch or the root at the end of its
// children.
void TProjectTreeForm::DropOn(QTreeWidgetItem *item, QTreeWidgetItem *target) {
    QTreeWidgetItem *from = item->parent();
    // Taken out first, so that the target's index is counted without it. With A, B, C and A
    // dropped on C, C is then at 1 and A goes in at 2, giving B, C, A.
    from->removeChild(item);
    if (MnemoOfItem(target))
        target->parent()->insertChild(target->parent()->indexOfChild(target) + 1, item);
    else
        target->addChild(item);
    TreeView->setCurrentItem(item);
    jv::ProjectTreeModified = true;
}

// ---------------------------------------------------------------------------------------------
// Docking

void TProjectTreeForm::Dock(bool docked) {
    // Puts the tree into the right panel of the main window or makes it a window of its own. The
    // destructor uses the flag to decide whether the place is worth storing.
    docked_ = docked;
    QWidget *panel = MainForm() ? MainForm()->RightPanel : nullptr;
    const bool visible = property("ProjectTreeVisible").toBool();
    if (docked && panel) {
        setParent(panel, Qt::Widget);
        if (!panel->layout()) {
            auto *l = new QVBoxLayout(panel);
            l->setContentsMargins(0, 0, 0, 0);
        }
        panel->layout()->addWidget(this);
        // A hidden tree gives its panel a width of 0, so that it takes no room from the mimic.
        panel->setFixedWidth(visible ? JVSettings().DockProjectTreeWidth : 0);
        panel->setVisible(visible);
        // Changing the parent hides a widget in Qt, so the visibility has to be set again, here
        // and in the floating case.
        setVisible(visible);
    } else {
        if (panel && panel->layout())
            panel->layout()->removeWidget(this);
        setParent(nullptr, JVSettings().PopUpFormHasTaskbarButton ? Qt::Window : Qt::Tool);
        if (panel)
            panel->hide();
        setVisible(visible);
    }
}

// ---------------------------------------------------------------------------------------------
// Adding and properties

void TProjectTreeForm::RefreshComments() {
    QTreeWidgetItem *item = TreeView->currentItem();
    TMnemo *m = MnemoOfItem(item);
    // Shows the comment of the selected mimic, or the node's own text for a branch, the root or a
    // mimic without a comment.
    CommentsPanel->setText(!item ? QString() : (m && !m->Comments.isEmpty() ? m->Comments : item->text(0)));
}

namespace {
// "<prefix>N" with the smallest N >= 1 that no node of the kind bears (any letter case).
QString defaultName(QTreeWidget *tree, const QString &prefix, bool mimics) {
    QSet<QString> taken;
    // Branches and mimics are numbered apart, and the root is left out. With "Новая ветвь 1" and
    // "Новая ветвь 3" in the tree the next branch gets number 2.
    for (QTreeWidgetItem *i : TreeItemsInOrder(tree))
        if (i->parent() && (MnemoOfItem(i) != nullptr) == mimics)
            taken.insert(i->text(0).toLower());
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!taken.contains(name.toLower()))
            return name;
    }
}

// After the reference mimic in its parent, or the first child of the reference root or branch.
void placeNew(QTreeWidgetItem *ref, QTreeWidgetItem *item) {
    if (MnemoOfItem(ref))
        ref->parent()->insertChild(ref->parent()->indexOfChild(ref) + 1, item);
    else
        ref->insertChild(0, item);
}
} // namespace

// The new branch is put into the tree before its dialog opens, because the dialog works on the
// node itself; a cancel takes it out again.
void TProjectTreeForm::AddBranch() {
    if (!jv::Program().AdjustMode || TreeView->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *previous = TreeView->currentItem();
    QTreeWidgetItem *ref = previous ? previous : TreeView->topLevelItem(0);
    auto *item = new QTreeWidgetItem;
    item->setText(0, defaultName(TreeView, QStringLiteral("Новая ветвь "), false));
    // A zero stands where a mimic's node keeps the address of the mimic; that is what makes this
    // node a branch.
    item->setData(0, ptrData, QVariant::fromValue(quintptr(0)));
    setIcons(item, 2, 3);
    placeNew(ref, item);
    TreeView->setCurrentItem(item);
    if (ShowBranchProperties(true, item)) {
        jv::ProjectTreeModified = true;
        RefreshComments();
        writeAdjustEvent(QStringLiteral("В дерево проекта добавлена ветвь ") + quoted(item->text(0)));
    } else {
        // The selection goes back first, so that the deleted node is not the current one.
        TreeView->setCurrentItem(previous);
        delete item;
    }
}

// Adds an empty mimic after the selected one or inside the selected branch. The mimic is in the
// list and the tree while its dialog is open, but its file is written only after the dialog is
// accepted, so a cancel leaves no file behind.
void TProjectTreeForm::AddMnemo() {
    if (!jv::Program().AdjustMode || TreeView->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *previous = TreeView->currentItem();
    QTreeWidgetItem *ref = previous ? previous : TreeView->topLevelItem(0);
    const QString folder = MnemosFolder(jv::Program().ProjectFile);
    TGUID id;
    do {
        id = platform::Guid::create();
    } while (QFileInfo::exists(MnemoFileName(folder, id)));
    auto made = std::make_unique<TMnemo>(id);
    made->FileName = MnemoFileName(folder, id);
    made->LastEditTime = jv::NowDateTime();
    TMnemo *m = MnemoList().Add(std::move(made));
    auto *item = new QTreeWidgetItem;
    // The name is chosen before the node is placed, so the node does not count among the names
    // already taken.
    m->Name = defaultName(TreeView, QStringLiteral("Новая мнемосхема "), true);
    item->setText(0, m->Name);
    item->setData(0, ptrData, QVariant::fromValue(reinterpret_cast<quintptr>(m)));
    setMnemoIcons(item, m);
    placeNew(ref, item);
    TreeView->setCurrentItem(item);
    auto rollBack = [&] {
        TreeView->setCurrentItem(previous);
        // The node goes before the mimic whose address it holds.
        delete item;
        MnemoList().Remove(m);
    };
    if (!mnemoDialog(TreeView, m, true)) {
        rollBack();
        return;
    }
    // The folder may not exist yet, for instance before the first mimic of a project is saved.
    QDir().mkpath(folder);
    if (!m->SaveHeadToXML(true)) {
        // Reported before the rollback, since the file name belongs to the mimic that the rollback
        // removes.
        debugEvent(QStringLiteral("Ошибка при создании файла мнемосхемы ") + quoted(m->FileName));
        rollBack();
        return;
    }
    RefreshComments();
    jv::ProjectTreeModified = true;
    writeAdjustEvent(QStringLiteral("В дерево проекта добавлена мнемосхема ") + quoted(m->Name));
    ShowSelectedMnemo();
}

// Called from the main window it works on the open mimic, otherwise on the selected node. The
// root, or no node at all, leads to the project information instead.
void TProjectTreeForm::PropActionExecute(bool fromMainWindow) {
    if (!jv::Program().AdjustMode)
        return;
    QTreeWidgetItem *node = fromMainWindow ? ItemOfMnemo(TreeView, CurrentMnemo()) : TreeView->currentItem();
    if (!node || !node->parent()) {
        if (MainForm())
            MainForm()->ProjectInfoAction->trigger();
        return;
    }
    if (TMnemo *m = MnemoOfItem(node)) {
        const QString oldName = m->Name;
        // The head is read again from the file, so that the dialog starts from what is stored
        // there, not from older values in memory.
        m->LoadHeadFromXML();
        if (mnemoDialog(TreeView, m, false)) {
            if (m->SaveHeadToXML(false)) {
                jv::ProjectTreeModified = true;
                QString text = QStringLiteral("Изменены свойства мнемосхемы ") + quoted(m->Name);
                if (m->Name != oldName)
                    text += QStringLiteral(" (") + quoted(oldName) + QStringLiteral(")");
                writeAdjustEvent(text);
            } else {
                debugEvent(QStringLiteral("Не удалось записать изменения в файл ") + quoted(m->FileName));
            }
        }
        // Read once more whatever the outcome: after a cancel or a failed save this drops the
        // values changed in memory, and the node's text follows the file.
        if (m->LoadHeadFromXML())
            node->setText(0, m->Name);
        RefreshComments();
        return;
    }
    // For a branch the name is the node's own text, so the old one has to be kept before the
    // dialog changes it.
    const QString oldName = node->text(0);
    if (ShowBranchProperties(false, node)) {
        RefreshComments();
        jv::ProjectTreeModified = true;
        writeAdjustEvent(QStringLiteral("Ветвь ") + quoted(oldName) + QStringLiteral(" переименована в ") +
                         quoted(node->text(0)));
    }
}
