/*
 * Keeps a tree of the mimic's groups and objects in step with the designer's selection, and edits
 * names, positions, group visibility and properties from it. Rebuild fills the tree,
 * SyncFromDesigner carries the designer's selection into it, and selectionChanged carries a
 * selection made in the tree back. The flags rebuilding_, syncing_ and boxUpdating_ stop these
 * paths from answering each other's signals, so code that changes nodes or spin boxes has to raise
 * the matching one. Work that belongs to the editor goes through ObjectsEditorLink(); while its
 * selection functions are not set, a list held here takes their place.
 */
#include "ObjectsForm.h"

#include "DialogUtils.h"
#include "Globals.h"
#include "MOClasses.h"
#include "MOGroups.h"
#include "MainForm.h"
#include "Mnemo.h"
#include "MnemoObject.h"
#include "MultiPropForm.h"
#include "ProjectTree.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QSpinBox>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

TObjectsForm *objectsForm = nullptr;
// The kind tells what the pointer stored beside it points to, and GroupOf and ObjectOf check it
// before they cast. The nodes own nothing, so the tree has to be rebuilt when a group or object it
// shows goes away.
constexpr int kKind = Qt::UserRole;
constexpr int kPointer = Qt::UserRole + 1;

// Groups first, then objects; each kind by its text, code point by code point.
class TObjectItem : public QTreeWidgetItem {
  public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override {
        const int a = data(0, kKind).toInt(), b = other.data(0, kKind).toInt();
        if (a != b)
            return a < b;
        return text(0).compare(other.text(0), Qt::CaseSensitive) < 0;
    }
};

// In-place renaming: the main window's "Удалить" and "Назад" are off while the editor is open.
class TRenameDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The enabled states are saved at the first editor only. Without open_, a second createEditor
    // before the first editor is destroyed would record the actions as disabled, and they would
    // stay so. The state is mutable because both overrides are const.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override {
        if (TMainForm *m = MainForm(); m && !open_) {
            open_ = true;
            deleteOn_ = m->DeleteAction->isEnabled();
            backOn_ = m->BackAction->isEnabled();
            m->DeleteAction->setEnabled(false);
            m->BackAction->setEnabled(false);
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    // Puts back the saved states rather than plain true, so an action that was off before the
    // renaming stays off.
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override {
        if (TMainForm *m = MainForm(); m && open_) {
            open_ = false;
            m->DeleteAction->setEnabled(deleteOn_);
            m->BackAction->setEnabled(backOn_);
        }
        QStyledItemDelegate::destroyEditor(editor, index);
    }

  private:
    mutable bool open_ = false, deleteOn_ = false, backOn_ = false;
};

// The selection used while the editor supplies no functions for it. A QPointer turns null when its
// widget is deleted, and designerSelection leaves such entries out.
QList<QPointer<QWidget>> &heldSelection() {
    static QList<QPointer<QWidget>> s;
    return s;
}

void setFieldBold(QSpinBox *s, bool bold) {
    QFont f = s->font();
    f.setBold(bold);
    s->setFont(f);
}

void setBold(QLabel *l, bool bold) {
    QFont f = l->font();
    f.setBold(bold);
    l->setFont(f);
}

// The union starts from a null rectangle, which adds nothing, so an empty list gives a null one.
// Controls at (10, 10) sized 20x20 and at (50, 30) sized 40x10 give (10, 10) sized 80x30.
QRect geometryOf(const QList<QWidget *> &controls) {
    QRect r;
    for (QWidget *w : controls)
        r |= w->geometry();
    return r;
}

} // namespace

TObjectsEditorLink &ObjectsEditorLink() {
    static TObjectsEditorLink link;
    return link;
}

TObjectsForm *ObjectsForm() {
    return objectsForm;
}

TObjectsForm::TObjectsForm(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ObjectsForm"));
    setWindowTitle(QStringLiteral("Дерево объектов"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ObjectsToolBar"));
    outer->addWidget(ToolBar);
    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TreeView->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    TreeView->setContextMenuPolicy(Qt::ActionsContextMenu);
    TreeView->setItemDelegate(new TRenameDelegate(TreeView));
    outer->addWidget(TreeView, 1);
    CommentsPanel = new QLabel(this);
    CommentsPanel->setObjectName(QStringLiteral("CommentsPanel"));
    outer->addWidget(CommentsPanel);
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("PositionBox"));
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Положение и размеры")), 0, 0, 1, 4);
    // Builds a caption with its spin box and ties the box to ApplyPosition by the tag: 1 is X, 2
    // is Y, 3 is width, 4 is height. The range admits negative numbers for all four; ApplyPosition
    // raises the sizes to at least 1.
    auto field = [&](const char *name, const QString &caption, int tag, int r, int c, QLabel *&label) {
        label = new QLabel(caption, box);
        auto *s = new QSpinBox(box);
        s->setObjectName(QLatin1String(name));
        s->setRange(-100000, 100000);
        s->setProperty("tag", tag);
        // Without keyboard tracking valueChanged waits for the finished number; with it, typing
        // 120 would apply 1, 12 and 120 in turn.
        s->setKeyboardTracking(false);
        s->installEventFilter(this);
        grid->addWidget(label, r, c);
        grid->addWidget(s, r, c + 1);
        connect(s, &QSpinBox::valueChanged, this, [this, tag] {
            if (!boxUpdating_)
                ApplyPosition(tag);
        });
        // Typing marks the field bold until Enter takes the value or the field is left.
        if (auto *edit = s->findChild<QLineEdit *>())
            connect(edit, &QLineEdit::textEdited, s, [s] { setFieldBold(s, true); });
        return s;
    };
    LeftRxSpinEdit = field("LeftRxSpinEdit", QStringLiteral("X"), 1, 1, 0, LeftLabel);
    TopRxSpinEdit = field("TopRxSpinEdit", QStringLiteral("Y"), 2, 1, 2, TopLabel);
    WidthRxSpinEdit = field("WidthRxSpinEdit", QStringLiteral("Ш"), 3, 2, 0, WidthLabel);
    HeightRxSpinEdit = field("HeightRxSpinEdit", QStringLiteral("В"), 4, 2, 2, HeightLabel);
    outer->addWidget(box);

    auto make = [this](const char *name, const QString &caption, const QString &hint) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        jv::setHint(a, hint);
        return a;
    };
    PropAction =
        make("PropAction", QStringLiteral("Свойства"), QStringLiteral("Свойства объекта|Свойства выбранного объекта"));
    HideAction =
        make("HideAction", QStringLiteral("Скрыть группу"), QStringLiteral("Скрыть группу в режиме настройки"));
    ShowAction = make("ShowAction", QStringLiteral("Показать группу"), QStringLiteral("Показать скрытую группу"));
    ShowAllAction = make("ShowAllAction", QStringLiteral("Показать все группы"), QStringLiteral("Показать все группы"));
    if (TMainForm *m = MainForm()) {
        ToolBar->addActions({m->GroupAction, m->UngroupAction, m->PropEditorAction, m->ChangeMainPasspAction});
        TreeView->addActions({m->GroupAction, m->UngroupAction, m->PropEditorAction, m->ChangeMainPasspAction});
    }
    ToolBar->addAction(PropAction);
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    separator->setObjectName(QStringLiteral("GroupSeparator"));
    TreeView->addActions({PropAction, separator, HideAction, ShowAction, ShowAllAction});
    connect(PropAction, &QAction::triggered, this, [this] { Properties(); });
    connect(HideAction, &QAction::triggered, this, [this] { SetGroupHidden(true); });
    connect(ShowAction, &QAction::triggered, this, [this] { SetGroupHidden(false); });
    connect(ShowAllAction, &QAction::triggered, this, [this] { ShowAllGroups(); });
    TreeView->viewport()->installEventFilter(this);
    connect(TreeView, &QTreeWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this] { Properties(); });
    // Fires for icon and font changes too; the comparison of names filters those out, so that just
    // a rename marks the mimic as modified. The kind of node decides whether a group or an object
    // takes the new text. The tree is sorted again because the new name may belong in another
    // place.
    connect(TreeView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        if (rebuilding_ || syncing_)
            return;
        if (TMOGroup *g = GroupOf(item); g && g->Name != item->text(0))
            g->Name = item->text(0);
        else if (TMnemoObject *o = ObjectOf(item); o && o->Name != item->text(0))
            o->Name = item->text(0);
        else
            return;
        if (mnemo_)
            mnemo_->Modified = true;
        TreeView->sortItems(0, Qt::AscendingOrder);
        updateComments();
    });
    // Opens the root again at once, so the content of the mimic cannot be folded away; group nodes
    // fold as usual.
    connect(TreeView, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem *item) {
        if (!item->parent())
            item->setExpanded(true);
    });
    jv::applyTranslucency(this);
    enableBox(false);
    objectsForm = this;
    // The rebuild and selection hooks are set if still free and look up objectsForm when called,
    // so they can outlive this form. The move hook below is different: each new form sets it, and
    // the destructor of the current form takes it down.
    if (!TProjectTreeForm::ObjectsRebuild())
        TProjectTreeForm::ObjectsRebuild() = [] {
            if (objectsForm)
                objectsForm->Rebuild(CurrentMnemo());
        };
    // After the property editor wrote: the tree and the box follow the objects.
    if (!MultiPropHooks().selectionChanged)
        MultiPropHooks().selectionChanged = [] {
            if (objectsForm)
                objectsForm->SyncFromDesigner();
        };
    SetMovedOrResizedHook([](TMnemoObject *) {
        if (objectsForm)
            objectsForm->RefreshPositionBox();
    });
}

// A form that is no longer the current one leaves the pointer and the move hook to the form that
// replaced it.
TObjectsForm::~TObjectsForm() {
    if (objectsForm == this) {
        objectsForm = nullptr;
        SetMovedOrResizedHook({});
    }
}

int TObjectsForm::KindOf(const QTreeWidgetItem *item) {
    return item ? item->data(0, kKind).toInt() : 0;
}
TMOGroup *TObjectsForm::GroupOf(const QTreeWidgetItem *item) {
    return KindOf(item) == GroupNode ? reinterpret_cast<TMOGroup *>(item->data(0, kPointer).value<quintptr>())
                                     : nullptr;
}
TMnemoObject *TObjectsForm::ObjectOf(const QTreeWidgetItem *item) {
    return KindOf(item) == ObjectNode ? reinterpret_cast<TMnemoObject *>(item->data(0, kPointer).value<quintptr>())
                                      : nullptr;
}

QTreeWidgetItem *TObjectsForm::ItemOfControl(const QWidget *control) const {
    for (QTreeWidgetItemIterator it(TreeView); *it; ++it)
        if (TMnemoObject *o = ObjectOf(*it); o && o->Control == control)
            return *it;
    return nullptr;
}

QTreeWidgetItem *TObjectsForm::groupItem(const QTreeWidgetItem *item) const {
    return item && KindOf(item->parent()) == GroupNode ? item->parent() : nullptr;
}

QList<QWidget *> TObjectsForm::designerSelection() const {
    if (ObjectsEditorLink().selection)
        return ObjectsEditorLink().selection();
    QList<QWidget *> out;
    for (const QPointer<QWidget> &w : heldSelection())
        if (w)
            out << w;
    return out;
}

void TObjectsForm::setDesignerSelection(const QList<QWidget *> &controls) {
    if (ObjectsEditorLink().setSelection) {
        ObjectsEditorLink().setSelection(controls);
        return;
    }
    heldSelection().clear();
    for (QWidget *w : controls)
        heldSelection() << w;
}

void TObjectsForm::designerModified() {
    if (ObjectsEditorLink().designerModified)
        ObjectsEditorLink().designerModified();
    else if (mnemo_)
        mnemo_->Modified = true;
}

// A closed folder marks a group hidden in set-up mode, italics a connected one. Has to be called
// again after either flag changes, since the node does not follow them by itself.
void TObjectsForm::setGroupIcon(QTreeWidgetItem *item) {
    const TMOGroup *g = GroupOf(item);
    if (!g)
        return;
    QStyle *s = QApplication::style();
    item->setIcon(0, s->standardIcon(g->HideInDesign ? QStyle::SP_DirClosedIcon : QStyle::SP_DirOpenIcon));
    QFont f = item->font(0);
    f.setItalic(g->Connected);
    item->setFont(0, f);
}

// An object that already has a node is left where it is. Rebuild depends on this: it adds the
// group members first and then all objects under the root, where the grouped ones are skipped.
// With G holding a and b, and c loose, the second round adds just c.
void TObjectsForm::AddMnemoObject(QTreeWidgetItem *node, TMnemoObject *object) {
    for (QTreeWidgetItemIterator it(TreeView); *it; ++it)
        if (ObjectOf(*it) == object)
            return;
    auto *item = new TObjectItem(node, {object->Name});
    item->setData(0, kKind, int(ObjectNode));
    item->setData(0, kPointer, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    const TMOClass *c =
        object->Control ? LoadedMOClasses().FindByClassName(QLatin1String(object->Control->metaObject()->className()))
                        : nullptr;
    item->setIcon(0, c && !c->Icon.isNull() ? c->Icon : MOClassIconDefault());
}

// Outside set-up mode mnemo_ becomes null and the tree stays empty, which also makes
// SyncFromDesigner, SetGroupHidden and ShowAllGroups return without doing anything.
void TObjectsForm::Rebuild(TMnemo *mnemo) {
    rebuilding_ = true;
    TreeView->setUpdatesEnabled(false);
    TreeView->clear();
    mnemo_ = jv::Program().AdjustMode ? mnemo : nullptr;
    if (mnemo_) {
        auto *root = new TObjectItem(TreeView, {mnemo_->Name});
        root->setData(0, kKind, int(RootNode));
        root->setData(0, kPointer, QVariant::fromValue(reinterpret_cast<quintptr>(mnemo_)));
        QFont f = root->font(0);
        f.setBold(true);
        root->setFont(0, f);
        root->setIcon(0, QApplication::style()->standardIcon(QStyle::SP_FileIcon));
        for (int i = 0; i < mnemo_->Groups.Count(); ++i) {
            TMOGroup *g = mnemo_->Groups.Item(i);
            // Members whose widget is gone or has no object are left out, and a group with none
            // remaining gets no node.
            QList<TMnemoObject *> members;
            for (const QPointer<QWidget> &w : g->Members)
                if (TMnemoObject *o = w ? TMnemoObject::Of(w) : nullptr)
                    members << o;
            if (members.isEmpty())
                continue;
            auto *gi = new TObjectItem(root, {g->Name});
            gi->setData(0, kKind, int(GroupNode));
            gi->setData(0, kPointer, QVariant::fromValue(reinterpret_cast<quintptr>(g)));
            gi->setFlags(gi->flags() | Qt::ItemIsEditable);
            setGroupIcon(gi);
            for (TMnemoObject *o : members)
                AddMnemoObject(gi, o);
        }
        for (const auto &o : mnemo_->Objects)
            AddMnemoObject(root, o.get());
        root->setExpanded(true);
    }
    TreeView->setUpdatesEnabled(true);
    // Lowered before the sync, which returns at once while it is set.
    rebuilding_ = false;
    SyncFromDesigner();
    TreeView->sortItems(0, Qt::AscendingOrder);
    updateActions();
}

// Carries the designer's selection into the tree. No selection, or the mimic alone, selects the
// root. A selected member brings its group node along, the same pair that selectionChanged makes,
// so the comment and the position box find the same state from either side. Controls that have no
// node are passed over.
void TObjectsForm::SyncFromDesigner() {
    if (rebuilding_ || syncing_ || !mnemo_ || TreeView->topLevelItemCount() == 0)
        return;
    // Clearing and selecting nodes emits itemSelectionChanged. With this flag up selectionChanged
    // ignores it and does not send the half-built selection back to the designer.
    syncing_ = true;
    TreeView->clearSelection();
    const QList<QWidget *> sel = designerSelection();
    QTreeWidgetItem *root = TreeView->topLevelItem(0);
    if (sel.isEmpty() || (sel.size() == 1 && sel.first() == mnemo_)) {
        root->setSelected(true);
    } else {
        for (QWidget *w : sel)
            if (QTreeWidgetItem *i = ItemOfControl(w))
                i->setSelected(true);
        for (QTreeWidgetItem *i : TreeView->selectedItems())
            if (QTreeWidgetItem *g = groupItem(i))
                g->setSelected(true);
    }
    const auto selected = TreeView->selectedItems();
    if (!selected.isEmpty() && selected.first() != root)
        TreeView->scrollToItem(selected.first());
    syncing_ = false;
    updateComments();
    enableBox(!selected.isEmpty() && !(selected.size() == 1 && selected.first() == root));
    RefreshPositionBox();
    updateActions();
}

// Turns the tree's selection into a list of controls for the designer and completes it on the way:
// a member brings its group node, and a selected group node normally stands for all its live
// members. With G holding a and b, selecting a and a loose c selects G as well and sends a, b and
// c.
void TObjectsForm::selectionChanged() {
    if (syncing_)
        return;
    // Tells eventFilter that the mouse press has been dealt with, so the release starts no second
    // pass.
    handled_ = true;
    QList<QTreeWidgetItem *> sel = TreeView->selectedItems();
    QTreeWidgetItem *root = TreeView->topLevelItemCount() ? TreeView->topLevelItem(0) : nullptr;
    updateActions();
    if (sel.isEmpty()) {
        CommentsPanel->clear();
        enableBox(false);
        return;
    }
    if (sel.size() == 1 && sel.first() == root) {
        int n = 0;
        for (QTreeWidgetItemIterator it(TreeView); *it; ++it)
            n += KindOf(*it) == ObjectNode;
        CommentsPanel->setText(QStringLiteral("Мнемосхема '") + (mnemo_ ? mnemo_->Name : QString()) +
                               QStringLiteral("' (объектов: ") + QString::number(n) + QStringLiteral(")"));
        setDesignerSelection({});
        enableBox(false);
        return;
    }
    if (root && root->isSelected()) {
        // The root never goes with other nodes.
        syncing_ = true;
        root->setSelected(false);
        syncing_ = false;
        selectionChanged();
        return;
    }
    // During a rebuild a selection is shown but not sent on, because the designer's own selection
    // is about to be read.
    if (rebuilding_) {
        enableBox(true);
        RefreshPositionBox();
        updateComments();
        return;
    }
    // Stays up until setDesignerSelection has returned. The nodes selected below then start no
    // nested pass, and SyncFromDesigner returns at once if the editor calls it in response.
    syncing_ = true;
    QList<QWidget *> controls;
    auto members = [&controls](const TMOGroup *g) {
        for (const QPointer<QWidget> &w : g->Members)
            if (w && !controls.contains(w))
                controls << w;
    };
    auto controlOf = [](QTreeWidgetItem *i) -> QWidget * {
        TMnemoObject *o = ObjectOf(i);
        return o ? o->Control : nullptr;
    };
    bool again = false;
    if (sel.size() == 1 && groupItem(sel.first())) {
        // One member: its group node joins it, the whole group is selected on the mimic.
        QTreeWidgetItem *g = groupItem(sel.first());
        g->setSelected(true);
        members(GroupOf(g));
    } else if (sel.size() == 1 && KindOf(sel.first()) == GroupNode) {
        members(GroupOf(sel.first()));
    } else if (sel.size() == 2 && sel[0]->parent() == sel[1]) {
        // A member listed before its group is taken alone, though the group node stays selected.
        if (QWidget *w = controlOf(sel[0]))
            controls << w;
    } else if (sel.size() == 2 && sel[1]->parent() == sel[0]) {
        if (QWidget *w = controlOf(sel[1]))
            controls << w;
        // Listed the other way round, the group wins: the member is deselected and a second pass
        // runs with the group node alone, which sends all its members.
        sel[1]->setSelected(false);
        again = true;
    } else {
        for (QTreeWidgetItem *i : sel)
            if (QTreeWidgetItem *g = groupItem(i))
                g->setSelected(true);
        // The selection is read again because the loop above may have added group nodes that sel
        // does not hold. The contains checks keep out a control reached both through its group and
        // through its own node.
        for (QTreeWidgetItem *i : TreeView->selectedItems()) {
            if (const TMOGroup *g = GroupOf(i))
                members(g);
            else if (QWidget *w = controlOf(i); w && !controls.contains(w))
                controls << w;
        }
    }
    if (!again)
        setDesignerSelection(controls);
    syncing_ = false;
    if (again) {
        selectionChanged();
        return;
    }
    enableBox(true);
    RefreshPositionBox();
    updateComments();
}

// A member selected together with its group is described as that member. With the root alone or
// nothing selected the text is left as it is.
void TObjectsForm::updateComments() {
    const QList<QTreeWidgetItem *> sel = TreeView->selectedItems();
    auto one = [](QTreeWidgetItem *i) -> QString {
        if (const TMOGroup *g = GroupOf(i))
            return QStringLiteral("Группа '") + g->Name + QStringLiteral("' (объектов: ") +
                   QString::number(i->childCount()) + QStringLiteral(")");
        if (const TMnemoObject *o = ObjectOf(i))
            return o->Name + QStringLiteral(" (") +
                   (o->Control ? QLatin1String(o->Control->metaObject()->className()) : QString()) +
                   QStringLiteral(")");
        return {};
    };
    if (sel.size() == 1 && KindOf(sel.first()) != RootNode) {
        CommentsPanel->setText(one(sel.first()));
    } else if (sel.size() == 2 && (sel[0]->parent() == sel[1] || sel[1]->parent() == sel[0])) {
        CommentsPanel->setText(one(sel[0]->parent() == sel[1] ? sel[0] : sel[1]));
    } else if (sel.size() > 1) {
        int n = 0;
        for (QTreeWidgetItem *i : sel)
            n += KindOf(i) == GroupNode ? i->childCount() : (KindOf(i) == ObjectNode ? 1 : 0);
        CommentsPanel->setText(QStringLiteral("Выбрано объектов: ") + QString::number(n));
    }
}

// A disabled box shows zeros. Without boxUpdating_ around setValue those zeros would go through
// ApplyPosition to the controls still selected in the designer.
void TObjectsForm::enableBox(bool on) {
    for (QSpinBox *s : {LeftRxSpinEdit, TopRxSpinEdit, WidthRxSpinEdit, HeightRxSpinEdit}) {
        if (!on) {
            boxUpdating_ = true;
            s->setValue(0);
            boxUpdating_ = false;
        }
        s->setEnabled(on);
    }
    for (QLabel *l : {LeftLabel, TopLabel, WidthLabel, HeightLabel})
        l->setEnabled(on);
}

// Shows the geometry of one control, or the bounds of several with the captions in bold. A member
// selected with its group counts as one control, so the box shows that member even while the
// designer holds the whole group. With the root alone or nothing selected, r stays null and the
// fields show zeros.
void TObjectsForm::RefreshPositionBox() {
    boxUpdating_ = true;
    for (QLabel *l : {LeftLabel, TopLabel, WidthLabel, HeightLabel})
        setBold(l, false);
    QRect r;
    const QList<QTreeWidgetItem *> sel = TreeView->selectedItems();
    const bool rootOnly = sel.size() == 1 && KindOf(sel.first()) == RootNode;
    if (!sel.isEmpty() && !rootOnly) {
        const QList<QWidget *> controls = designerSelection();
        QWidget *single = nullptr;
        if (sel.size() == 2 && (sel[0]->parent() == sel[1] || sel[1]->parent() == sel[0])) {
            TMnemoObject *o = ObjectOf(sel[0]->parent() == sel[1] ? sel[0] : sel[1]);
            single = o ? o->Control : nullptr;
        } else if (controls.size() == 1) {
            single = controls.first();
        }
        if (single) {
            r = single->geometry();
        } else if (!controls.isEmpty()) {
            r = geometryOf(controls);
            for (QLabel *l : {LeftLabel, TopLabel, WidthLabel, HeightLabel})
                setBold(l, true);
        }
    }
    LeftRxSpinEdit->setValue(r.left());
    TopRxSpinEdit->setValue(r.top());
    WidthRxSpinEdit->setValue(r.width());
    HeightRxSpinEdit->setValue(r.height());
    boxUpdating_ = false;
}

// Picks its target by the same rules as RefreshPositionBox. The two have to agree, or the box
// would show one rectangle and change another.
void TObjectsForm::ApplyPosition(int tag) {
    const QList<QTreeWidgetItem *> sel = TreeView->selectedItems();
    QWidget *single = nullptr;
    const QList<QWidget *> controls = designerSelection();
    if (sel.size() == 2 && (sel[0]->parent() == sel[1] || sel[1]->parent() == sel[0])) {
        TMnemoObject *o = ObjectOf(sel[0]->parent() == sel[1] ? sel[0] : sel[1]);
        single = o ? o->Control : nullptr;
    } else if (controls.size() == 1) {
        single = controls.first();
    }
    // Sizes below 1 are raised to 1, so 0 or -5 in the width field asks for a width of 1.
    const int w = std::max(1, WidthRxSpinEdit->value()), h = std::max(1, HeightRxSpinEdit->value());
    if (single) {
        QRect g = single->geometry();
        // moveLeft and moveTop keep the size; setWidth and setHeight keep the top left corner.
        switch (tag) {
        case 1:
            g.moveLeft(LeftRxSpinEdit->value());
            break;
        case 2:
            g.moveTop(TopRxSpinEdit->value());
            break;
        case 3:
            g.setWidth(w);
            break;
        case 4:
            g.setHeight(h);
            break;
        }
        single->setGeometry(g);
        if (TMnemoObject *o = TMnemoObject::Of(single))
            o->MovedOrResized();
    } else if (!controls.isEmpty()) {
        const QRect r = geometryOf(controls);
        if (tag == 1 || tag == 2) {
            // The shift is worked out once, before the loop, because moving a control changes the
            // bounds. With the bounds starting at 10 and 25 typed as X, each control moves by 15
            // and the spacing between them stays.
            const QPoint d =
                tag == 1 ? QPoint(LeftRxSpinEdit->value() - r.left(), 0) : QPoint(0, TopRxSpinEdit->value() - r.top());
            for (QWidget *c : controls) {
                c->move(c->pos() + d);
                if (TMnemoObject *o = TMnemoObject::Of(c))
                    o->MovedOrResized();
            }
        } else if (ObjectsEditorLink().scaleSelection) {
            // The editor receives the change of the bounds, not the new size: going from 80 to 100
            // wide is passed as (20, 0).
            ObjectsEditorLink().scaleSelection(tag == 3 ? w - r.width() : 0, tag == 4 ? h - r.height() : 0);
        }
    } else {
        return;
    }
    designerModified();
    // Reads the geometry back, so the fields show what the controls really took, for instance a
    // minimum size in place of a smaller number typed.
    RefreshPositionBox();
}

// Works on a single node, or on a member selected with its group, in which case the member is
// meant. Two unrelated nodes, or more than two, do nothing.
void TObjectsForm::Properties() {
    const QList<QTreeWidgetItem *> sel = TreeView->selectedItems();
    if (sel.isEmpty() || sel.size() > 2)
        return;
    QTreeWidgetItem *item = nullptr;
    if (sel.size() == 1)
        item = sel.first();
    else if (sel[0]->parent() == sel[1] || sel[1]->parent() == sel[0])
        item = sel[0]->parent() == sel[1] ? sel[0] : sel[1];
    if (!item)
        return;
    if (KindOf(item) == RootNode) {
        if (MainForm())
            MainForm()->MnemoPropAction->trigger();
    } else if (TMOGroup *g = GroupOf(item)) {
        if (ShowGroupProperties(g)) {
            if (mnemo_)
                mnemo_->Modified = true;
            // Keeps the itemChanged handler from reacting to these updates as if the user had
            // renamed the node.
            syncing_ = true;
            item->setText(0, g->Name);
            setGroupIcon(item);
            syncing_ = false;
        }
    } else if (TMnemoObject *o = ObjectOf(item)) {
        if (o->MOAdjust && ObjectsEditorLink().editObjectProperties)
            ObjectsEditorLink().editObjectProperties(o);
    }
}

// Acts when one group node is the whole selection, the same condition under which updateActions
// offers hiding or showing.
void TObjectsForm::SetGroupHidden(bool hidden) {
    const QList<QTreeWidgetItem *> sel = TreeView->selectedItems();
    if (sel.size() != 1 || !GroupOf(sel.first()) || !mnemo_)
        return;
    TMOGroup *g = GroupOf(sel.first());
    g->HideInDesign = hidden;
    // Members leaving the mimic leave the designer's selection; the group's node stays chosen.
    syncing_ = true;
    g->ShowForSetUp(mnemo_);
    syncing_ = false;
    setGroupIcon(sel.first());
    mnemo_->Modified = true;
    updateActions();
}

void TObjectsForm::ShowAllGroups() {
    if (!mnemo_)
        return;
    for (QTreeWidgetItemIterator it(TreeView); *it; ++it)
        if (TMOGroup *g = GroupOf(*it); g && g->HideInDesign) {
            g->HideInDesign = false;
            g->ShowForSetUp(mnemo_);
            setGroupIcon(*it);
            mnemo_->Modified = true;
        }
    updateActions();
}

// Hiding and showing are alternatives: one of the two is visible for a single selected group and
// neither for other selections, a member with its group included. The separator is found by its
// object name, as the constructor keeps no pointer to it.
void TObjectsForm::updateActions() {
    const QList<QTreeWidgetItem *> sel = TreeView->selectedItems();
    const TMOGroup *g = sel.size() == 1 ? GroupOf(sel.first()) : nullptr;
    HideAction->setVisible(g && !g->HideInDesign);
    ShowAction->setVisible(g && g->HideInDesign);
    for (QAction *a : TreeView->actions())
        if (a->objectName() == QLatin1String("GroupSeparator"))
            a->setVisible(g != nullptr);
    bool hidden = false;
    if (mnemo_)
        for (int i = 0; i < mnemo_->Groups.Count(); ++i)
            hidden = hidden || mnemo_->Groups.Item(i)->HideInDesign;
    ShowAllAction->setEnabled(hidden);
}

// Watches the tree's viewport and the four spin boxes. Enter in a field is consumed here; the
// other events go on to their usual handling.
bool TObjectsForm::eventFilter(QObject *watched, QEvent *event) {
    // A left press that changes no selection is handled as a change too (it re-selects the group of
    // a member, for one).
    if (watched == TreeView->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (event->type() == QEvent::MouseButtonPress) {
            handled_ = false;
        } else if (!handled_) {
            // Queued because the filter runs before the tree handles the release, which can still
            // change the selection. The flag is therefore checked again when the call arrives.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!handled_)
                        selectionChanged();
                },
                Qt::QueuedConnection);
        }
    }
    if (watched == TreeView->viewport() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        // A right click selects the node under the cursor first.
        if (QTreeWidgetItem *i = TreeView->itemAt(static_cast<QMouseEvent *>(event)->position().toPoint()))
            TreeView->setCurrentItem(i);
        return false;
    }
    auto *s = qobject_cast<QSpinBox *>(watched);
    // While a field has the focus, Del and Backspace are its own.
    if (s && MainForm() && event->type() == QEvent::FocusIn && deleteKeys_.isEmpty() && backKeys_.isEmpty()) {
        // Saved only while both lists are empty: a second FocusIn without a FocusOut between them
        // would store the cleared shortcuts over the real ones.
        deleteKeys_ = MainForm()->DeleteAction->shortcuts();
        backKeys_ = MainForm()->BackAction->shortcuts();
        MainForm()->DeleteAction->setShortcuts(QList<QKeySequence>{});
        MainForm()->BackAction->setShortcuts(QList<QKeySequence>{});
    } else if (s && MainForm() && event->type() == QEvent::FocusOut) {
        if (!deleteKeys_.isEmpty() || !backKeys_.isEmpty()) {
            MainForm()->DeleteAction->setShortcuts(deleteKeys_);
            MainForm()->BackAction->setShortcuts(backKeys_);
            deleteKeys_.clear();
            backKeys_.clear();
        }
        // Leaving the field drops the bold mark, and the refresh puts the real numbers over one
        // typed but not taken with Enter.
        setFieldBold(s, false);
        RefreshPositionBox();
    }
    if (s && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // A changed number is applied through valueChanged, which this call emits. The direct
            // call below covers a number equal to the last one, for which no signal comes.
            s->interpretText();
            if (!boxUpdating_)
                ApplyPosition(s->property("tag").toInt());
            s->selectAll();
            setFieldBold(s, false);
            // Consumes the key, so neither the spin box nor a widget around it acts on Enter
            // again.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
