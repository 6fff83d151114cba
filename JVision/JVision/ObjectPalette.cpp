/*
 * Builds the palette tree from the enabled classes of the loaded class list, passes a chosen class
 * to the mimic by double click or drag, and runs the dialog that rearranges pages and classes.
 * Tree nodes carry bare pointers to the loaded classes, so Fill has to run again after that list
 * changes. The dialog edits its own working copy, Entries: its two lists are views of that copy,
 * drops and ticks change it, and Save writes the result out before it touches the shared classes.
 * Page order has no record of its own; Fill derives it from the order of the classes.
 */
#include "ObjectPalette.h"

#include "DialogUtils.h"
#include "Globals.h"
#include "JVSettings.h"
#include "MOClasses.h"
#include "Mnemo.h"
#include "XmlFiles.h"

#include "Platform/Designer/Designer.h"
#include "Platform/MessageBox.h"
#include "Platform/Settings.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

const char *const kMOClassMimeType = platform::kDesignerClassMime;

namespace {

TObjectPaletteForm *paletteForm = nullptr;

QString paletteKey() {
    return QString::fromLatin1(kJVisionRegistryKey) + QStringLiteral("\\ObjectPalette");
}

QIcon pageIcon() {
    return QApplication::style()->standardIcon(QStyle::SP_DirIcon);
}

// The palette's tree: class nodes start a drag with the class GUID.
class TPaletteTree : public QTreeWidget {
  public:
    using QTreeWidget::QTreeWidget;

  protected:
    // Replaces the tree's own drag, so the receiver gets the class GUID as UTF-8 text and not the
    // tree's item data. A page node has no class and starts nothing, nor does a class node outside
    // set-up mode.
    void startDrag(Qt::DropActions) override {
        TMOClass *c = TObjectPaletteForm::ClassOf(currentItem());
        if (!c || !jv::Program().AdjustMode)
            return;
        auto *data = new QMimeData;
        data->setData(QLatin1String(kMOClassMimeType), jv::guidText(c->ID).toUtf8());
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        drag->setPixmap(c->Icon.pixmap(24, 24));
        drag->exec(Qt::CopyAction);
    }
};

} // namespace

std::function<void(TMOClass *, QPoint)> &PaletteInsertObject() {
    static std::function<void(TMOClass *, QPoint)> insert;
    return insert;
}

TObjectPaletteForm *ObjectPaletteForm() {
    return paletteForm;
}

// Takes half of the smaller of mimic and viewport, then adds the scroll offset on each axis where
// the mimic is the larger. A mimic 2000 wide in a viewport 800 wide scrolled by 300 gives 400 +
// 300 = 700; one 600 wide gives 300. Without a scroll box the result is the mimic's own middle,
// and a null mimic gives (0, 0).
QPoint VisibleCentre(const TMnemo *m) {
    QScrollArea *box = m ? m->ScrollBox() : nullptr;
    if (!m)
        return {};
    const QSize view = box ? box->viewport()->size() : m->size();
    int x = std::min(m->width(), view.width()) / 2;
    int y = std::min(m->height(), view.height()) / 2;
    if (box && m->width() > view.width())
        x += box->horizontalScrollBar()->value();
    if (box && m->height() > view.height())
        y += box->verticalScrollBar()->value();
    return {x, y};
}

TObjectPaletteForm::TObjectPaletteForm(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ObjectPaletteForm"));
    setWindowTitle(QStringLiteral("Палитра объектов"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    TreeView = new TPaletteTree(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setDragEnabled(true);
    TreeView->setDragDropMode(QAbstractItemView::DragOnly);
    TreeView->setContextMenuPolicy(Qt::ActionsContextMenu);
    l->addWidget(TreeView, 1);
    CommentsPanel = new QLabel(this);
    CommentsPanel->setObjectName(QStringLiteral("CommentsPanel"));
    CommentsPanel->setWordWrap(true);
    l->addWidget(CommentsPanel);
    jv::applyTranslucency(this);
    remembered_ = platform::RegistryKey(paletteKey()).readString(QStringLiteral("SelectedNode"));
    connect(TreeView, &QTreeWidget::currentItemChanged, this, [this] { refreshComments(); });
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { InsertFromNode(item); });
    paletteForm = this;
    // Installed once and left in place. It captures no form and looks up paletteForm when called,
    // so it serves a palette built later and does nothing while there is none.
    if (!MOClassListHooks().refreshPalette)
        MOClassListHooks().refreshPalette = [] {
            if (paletteForm)
                paletteForm->Fill();
        };
}

// The tree is a child widget, deleted by the QWidget destructor after this body, so its current
// node can still be read here. With no current node the stored name stays as it was. The global
// pointer is cleared only if no newer palette has taken it over.
TObjectPaletteForm::~TObjectPaletteForm() {
    if (QTreeWidgetItem *item = TreeView->currentItem())
        platform::RegistryKey(paletteKey()).writeString(QStringLiteral("SelectedNode"), item->text(0));
    if (paletteForm == this)
        paletteForm = nullptr;
}

// Tells a class node from a page by its parent: pages are top-level nodes and carry no pointer, so
// they and a null item give null. The class is not owned by the node.
TMOClass *TObjectPaletteForm::ClassOf(const QTreeWidgetItem *item) {
    return item && item->parent() ? reinterpret_cast<TMOClass *>(item->data(0, Qt::UserRole).value<quintptr>())
                                  : nullptr;
}

// Makes a page node when a class first names it, so pages stand in the order of their first
// enabled classes. A1 on page A, B1 on page B and A2 on page A give page A with A1 and A2, then
// page B with B1. A page whose classes are all disabled gets no node. The selection is carried
// over by text, because clear() deletes the nodes.
void TObjectPaletteForm::Fill() {
    const QString keep = TreeView->currentItem() ? TreeView->currentItem()->text(0) : remembered_;
    TreeView->clear();
    const TMOClassList &list = LoadedMOClasses();
    for (int i = 0; i < list.Count(); ++i) {
        TMOClass *c = list.Item(i);
        if (!c->Enabled)
            continue;
        QTreeWidgetItem *page = nullptr;
        for (int p = 0; p < TreeView->topLevelItemCount() && !page; ++p)
            if (TreeView->topLevelItem(p)->text(0).compare(c->PalettePage, Qt::CaseInsensitive) == 0)
                page = TreeView->topLevelItem(p);
        if (!page) {
            page = new QTreeWidgetItem(TreeView, {c->PalettePage});
            page->setIcon(0, pageIcon());
            QFont f = page->font(0);
            f.setBold(true);
            page->setFont(0, f);
        }
        auto *node = new QTreeWidgetItem(page, {c->Name});
        node->setIcon(0, c->Icon.isNull() ? MOClassIconDefault() : c->Icon);
        node->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(c)));
    }
    TreeView->expandAll();
    // The first page is the fallback, replaced if a node with the kept name exists. Pages and
    // classes are both searched without regard to case, and since the loop does not stop at a hit,
    // the last match wins.
    if (TreeView->topLevelItemCount())
        TreeView->setCurrentItem(TreeView->topLevelItem(0));
    QTreeWidgetItem *found = nullptr;
    for (QTreeWidgetItemIterator it(TreeView); *it; ++it)
        if (!keep.isEmpty() && (*it)->text(0).compare(keep, Qt::CaseInsensitive) == 0)
            found = *it;
    if (found)
        TreeView->setCurrentItem(found);
    refreshComments();
}

void TObjectPaletteForm::refreshComments() {
    QTreeWidgetItem *item = TreeView->currentItem();
    const TMOClass *c = ClassOf(item);
    CommentsPanel->setText(!item ? QString() : (c && !c->Comments.isEmpty() ? c->Comments : item->text(0)));
}

// The insertion hook is tested with the other conditions because calling an empty std::function
// throws.
void TObjectPaletteForm::InsertFromNode(QTreeWidgetItem *item) {
    TMOClass *c = ClassOf(item);
    TMnemo *m = CurrentMnemo();
    if (!c || !m || !jv::Program().AdjustMode || !PaletteInsertObject())
        return;
    PaletteInsertObject()(c, VisibleCentre(m));
}

// ---------------------------------------------------------------------------------------------
// The set-up dialog

namespace {
// Holds an item's index in Entries, not its row, as the list shows one page at a time. With
// entries on pages A, B, A, the second row of page A carries 2.
constexpr int kEntryRole = Qt::UserRole + 1;
}

TAdjustObjectPaletteForm::TAdjustObjectPaletteForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AdjustObjectPaletteForm"));
    setWindowTitle(QStringLiteral("Настройка палитры объектов"));
    resize(520, 420);
    auto *outer = new QVBoxLayout(this);
    auto *lists = new QHBoxLayout;
    PagesList = new QTreeWidget(this);
    PagesList->setObjectName(QStringLiteral("PagesList"));
    PagesList->setHeaderLabels({QStringLiteral("Страница палитры")});
    PagesList->setRootIsDecorated(false);
    ObjectsList = new QTreeWidget(this);
    ObjectsList->setObjectName(QStringLiteral("ObjectsList"));
    ObjectsList->setHeaderLabels({QStringLiteral("Объект")});
    ObjectsList->setRootIsDecorated(false);
    for (QTreeWidget *t : {PagesList, ObjectsList}) {
        t->setDragEnabled(true);
        t->setAcceptDrops(true);
        t->viewport()->setAcceptDrops(true);
        t->setDragDropMode(QAbstractItemView::DragDrop);
        t->setDefaultDropAction(Qt::MoveAction);
        t->viewport()->installEventFilter(this);
    }
    lists->addWidget(PagesList);
    lists->addWidget(ObjectsList, 1);
    outer->addLayout(lists, 1);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("ОК"), this);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (!Changed) {
            reject();
            return;
        }
        if (Save())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    jv::applyTranslucency(this);
    jv::makeDraggable(this);

    const TMOClassList &list = LoadedMOClasses();
    for (int i = 0; i < list.Count(); ++i) {
        TMOClass *c = list.Item(i);
        // Page and flag are copied and the class is only pointed to, so cancelling the dialog
        // leaves the shared classes as they were.
        Entries.push_back({c, c->PalettePage, c->Enabled});
        bool known = false;
        for (int p = 0; p < PagesList->topLevelItemCount() && !known; ++p)
            known = PagesList->topLevelItem(p)->text(0).compare(c->PalettePage, Qt::CaseInsensitive) == 0;
        if (!known)
            new QTreeWidgetItem(PagesList, {c->PalettePage});
    }
    connect(PagesList, &QTreeWidget::currentItemChanged, this, [this] {
        if (!busy_)
            fillObjects();
    });
    // Meant for ticks set by the user. While fillObjects builds the rows, busy_ holds this off: an
    // item that has no index yet would read as 0 and overwrite the flag of the first entry.
    connect(ObjectsList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        if (busy_)
            return;
        const int e = item->data(0, kEntryRole).toInt();
        Entries[size_t(e)].Enabled = item->checkState(0) == Qt::Checked;
        Changed = true;
    });
    SelectPage(0);
    PagesList->setFocus();
    Changed = false;
}

QString TAdjustObjectPaletteForm::SelectedPage() const {
    QTreeWidgetItem *item = PagesList->currentItem();
    return item ? item->text(0) : QString();
}

void TAdjustObjectPaletteForm::SelectPage(int index) {
    if (index >= 0 && index < PagesList->topLevelItemCount())
        PagesList->setCurrentItem(PagesList->topLevelItem(index));
    fillObjects();
}

// Has to follow each change in the order of Entries: the rows carry indexes into it, and after an
// erase or insert the old indexes point to other entries.
void TAdjustObjectPaletteForm::fillObjects() {
    busy_ = true;
    ObjectsList->clear();
    const QString page = SelectedPage();
    for (size_t i = 0; i < Entries.size(); ++i) {
        const TPaletteEntry &e = Entries[i];
        if (page.isEmpty() || e.Page.compare(page, Qt::CaseInsensitive) != 0)
            continue;
        auto *item = new QTreeWidgetItem(ObjectsList, {e.Class->Name});
        item->setIcon(0, e.Class->Icon.isNull() ? MOClassIconDefault() : e.Class->Icon);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, e.Enabled ? Qt::Checked : Qt::Unchecked);
        item->setData(0, kEntryRole, int(i));
    }
    busy_ = false;
}

// Puts the page in front of the target. Taking it out moves later rows up by one, so a target
// below it is looked up at target - 1: in A, B, C, D, dropping A on D leaves B, C, D, finds D at 2
// and gives B, C, A, D. Entries stays untouched until Save reads the page order.
void TAdjustObjectPaletteForm::DropPageOnPage(int page, int target) {
    if (page == target || page < 0 || target < 0 || page >= PagesList->topLevelItemCount() ||
        target >= PagesList->topLevelItemCount())
        return;
    busy_ = true;
    QTreeWidgetItem *item = PagesList->takeTopLevelItem(page);
    const int at = PagesList->indexOfTopLevelItem(PagesList->topLevelItem(page < target ? target - 1 : target));
    PagesList->insertTopLevelItem(at, item);
    busy_ = false;
    PagesList->setCurrentItem(item);
    PagesList->setFocus();
    fillObjects();
    Changed = true;
}

// Moves the entry to the end of Entries under its new page name, which makes it the last object of
// that page. An index out of range yields a null item and changes nothing.
void TAdjustObjectPaletteForm::DropObjectOnPage(int object, int page) {
    QTreeWidgetItem *o = ObjectsList->topLevelItem(object);
    QTreeWidgetItem *p = PagesList->topLevelItem(page);
    if (!o || !p)
        return;
    // Read before the focus goes to the pages. If the object list had it, the list gets it back
    // with the moved object, now its last row, as the current one.
    const bool objectsFocused = ObjectsList->hasFocus();
    const size_t e = size_t(o->data(0, kEntryRole).toInt());
    TPaletteEntry moved = Entries[e];
    moved.Page = p->text(0);
    Entries.erase(Entries.begin() + long(e));
    Entries.push_back(moved);
    PagesList->setCurrentItem(p);
    PagesList->setFocus();
    fillObjects();
    if (objectsFocused && ObjectsList->topLevelItemCount()) {
        ObjectsList->setCurrentItem(ObjectsList->topLevelItem(ObjectsList->topLevelItemCount() - 1));
        ObjectsList->setFocus();
    }
    Changed = true;
}

// Puts the object in front of the target, counting in Entries because classes of other pages may
// lie between the two rows. Erasing an entry before the target shifts the target by one: moving
// entry 1 onto entry 4 makes the target 3 and inserts there.
void TAdjustObjectPaletteForm::DropObjectOnObject(int object, int target) {
    QTreeWidgetItem *o = ObjectsList->topLevelItem(object);
    QTreeWidgetItem *t = ObjectsList->topLevelItem(target);
    if (!o || !t || o == t)
        return;
    const size_t from = size_t(o->data(0, kEntryRole).toInt());
    size_t to = size_t(t->data(0, kEntryRole).toInt());
    TPaletteEntry moved = Entries[from];
    Entries.erase(Entries.begin() + long(from));
    if (from < to)
        --to;
    Entries.insert(Entries.begin() + long(to), moved);
    fillObjects();
    Changed = true;
}

// For page i, the first enabled class of that page at or after position i is brought to position
// i, because Fill makes its pages in the order it meets their classes and skips disabled ones.
// With pages B, A and classes a1, a2 on A and b1 on B, b1 goes to the front: b1, a1, a2.
bool TAdjustObjectPaletteForm::Save() {
    // Page order into class order, on a copy.
    std::vector<TPaletteEntry> order = Entries;
    const int pages = PagesList->topLevelItemCount();
    for (int i = 0; i < pages && size_t(i) < order.size(); ++i) {
        const QString page = PagesList->topLevelItem(i)->text(0);
        for (size_t k = size_t(i); k < order.size(); ++k)
            if (order[k].Enabled && order[k].Page.compare(page, Qt::CaseInsensitive) == 0) {
                if (k != size_t(i)) {
                    const TPaletteEntry e = order[k];
                    order.erase(order.begin() + long(k));
                    order.insert(order.begin() + i, e);
                }
                break;
            }
    }
    // The catalogue written first; the class list changes only once it is on disk.
    std::vector<TMOClass> staged;
    staged.reserve(order.size());
    for (const TPaletteEntry &e : order) {
        TMOClass c = *e.Class;
        c.PalettePage = e.Page;
        c.Enabled = e.Enabled;
        staged.push_back(c);
    }
    QString why;
    // On failure Entries and the shared classes are unchanged and the dialog stays open, so saving
    // can be tried again.
    if (!WriteMOClassList(MOClassListPath(), staged, &why)) {
        platform::showMessageBox(QStringLiteral("Визуализация: Ошибка!"),
                                 QStringLiteral("Не удалось сохранить изменения (") + why + QStringLiteral(")"),
                                 platform::MessageIcon::Error, platform::MessageButtons::Ok, this);
        return false;
    }
    std::vector<TMOClass *> classes;
    for (const TPaletteEntry &e : order) {
        e.Class->PalettePage = e.Page;
        e.Class->Enabled = e.Enabled;
        classes.push_back(e.Class);
    }
    LoadedMOClasses().Reorder(classes);
    return true;
}

bool TAdjustObjectPaletteForm::eventFilter(QObject *watched, QEvent *event) {
    const bool pages = watched == PagesList->viewport(), objects = watched == ObjectsList->viewport();
    if (!pages && !objects)
        return QDialog::eventFilter(watched, event);
    QTreeWidget *to = pages ? PagesList : ObjectsList;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *e = static_cast<QDropEvent *>(event);
        // Pages take drags of either list; objects only their own.
        if (e->source() == PagesList || (e->source() == ObjectsList && (pages || objects)))
            if (objects && e->source() != ObjectsList) {
                e->ignore();
                return true;
            }
        e->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        QTreeWidgetItem *target = to->itemAt(e->position().toPoint());
        auto *from = qobject_cast<QTreeWidget *>(e->source());
        // Accepted with IgnoreAction, because after a reported move the source view would remove
        // the dragged row itself, while the drop handlers below do the moving on their own.
        e->setDropAction(Qt::IgnoreAction);
        e->accept();
        if (!target || !from || !from->currentItem())
            return true;
        const int src = from->indexOfTopLevelItem(from->currentItem()), dst = to->indexOfTopLevelItem(target);
        if (from == PagesList && pages)
            DropPageOnPage(src, dst);
        else if (from == ObjectsList && pages)
            DropObjectOnPage(src, dst);
        else if (from == ObjectsList && objects)
            DropObjectOnObject(src, dst);
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}

// An exception while the dialog is built or run ends here and gives false, the same answer as a
// cancelled dialog.
bool AdjustObjectPalette() {
    try {
        TAdjustObjectPaletteForm form(QApplication::activeWindow());
        return form.exec() == QDialog::Accepted;
    } catch (...) {
        return false;
    }
}
