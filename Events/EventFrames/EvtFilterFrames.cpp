/*
 * Builds the check box trees of the event filter: databases with stations, categories with groups,
 * zones, event types and client aliases. Items carry a bare pointer to their model object (event
 * types carry a number), so the model objects must outlive them. SetSelection turns a list into
 * marks and GetSelection turns marks back into a list. The tree stores each mark in kStateRole
 * beside Qt's own check state, which keeps it while the boxes are hidden and lets a user's click
 * be told from a change by code. A click passes through onItemChanged and userChecked, then
 * through the parent and child rules in the group and zone frames, and ends as itemChecked.
 */
#include "EvtFilterFrames.h"

#include "Evscommon.h"
#include "ParamPickerdll.h"

#include "Platform/Color.h"
#include "Platform/ModuleLoader.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPixmap>
#include <QStyle>
#include <QVBoxLayout>

namespace evf {

namespace {
constexpr int kHasCheckRole = Qt::UserRole + 2; // the item has a check box (shown or hidden)
constexpr int kStateRole = Qt::UserRole + 3;    // the state last set or seen
constexpr int kNameRole = Qt::UserRole + 4;     // the model name (categories and groups)

// The pointer loses its type here, so itemData has to be asked for the very type that was stored.
void setItemData(QTreeWidgetItem *item, const void *data) {
    item->setData(0, Qt::UserRole, QVariant::fromValue(const_cast<void *>(data)));
}

// Searches depth first and does not test root itself. A null data would match an item that has no
// pointer stored, so callers should rule null out first.
QTreeWidgetItem *findItem(QTreeWidgetItem *root, const void *data) {
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem *c = root->child(i);
        if (c->data(0, Qt::UserRole).value<void *>() == data)
            return c;
        if (QTreeWidgetItem *f = findItem(c, data))
            return f;
    }
    return nullptr;
}

// Calls f on an item before its children and leaves root out. f must not add or remove items, as
// the walk goes by child index.
template <class F> void forEachItem(QTreeWidgetItem *root, F &&f) {
    for (int i = 0; i < root->childCount(); ++i) {
        f(root->child(i));
        forEachItem(root->child(i), f);
    }
}
} // namespace

// ---- the tree ----

TEvtFilterTree::TEvtFilterTree(QWidget *parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    // Qt sends itemChanged for a new text, icon or font as well as for a click, so the slot has to
    // sort out the clicks.
    connect(this, &QTreeWidget::itemChanged, this, &TEvtFilterTree::onItemChanged);
}

bool TEvtFilterTree::IsCheckable(const QTreeWidgetItem *item) {
    return item && item->data(0, kHasCheckRole).toBool();
}

// Gives the item a box and its first mark. While boxes are hidden only the two roles are written,
// and SetShowCheckBoxes makes the box from them later. quiet_ is a counter, so quiet sections can
// nest; without it the writes below would run onItemChanged.
void TEvtFilterTree::SetCheckable(QTreeWidgetItem *item, Qt::CheckState state) {
    ++quiet_;
    item->setData(0, kHasCheckRole, true);
    item->setData(0, kStateRole, int(state));
    if (showChecks_) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, state);
    }
    --quiet_;
}

// For marks set by code: userChecked is not sent, and neither parents nor children follow. Items
// without a box, such as stations, are left alone.
void TEvtFilterTree::SetCheckQuietly(QTreeWidgetItem *item, Qt::CheckState state) {
    if (!IsCheckable(item))
        return;
    ++quiet_;
    item->setData(0, kStateRole, int(state));
    if (showChecks_)
        item->setCheckState(0, state);
    --quiet_;
}

void TEvtFilterTree::SetShowCheckBoxes(bool show) {
    if (show == showChecks_)
        return;
    ++quiet_;
    showChecks_ = show;
    forEachItem(invisibleRootItem(), [&](QTreeWidgetItem *item) {
        if (!IsCheckable(item))
            return;
        if (show) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // The mark comes from kStateRole, so changes made by SetCheckQuietly while the boxes
            // were hidden show up now.
            item->setCheckState(0, Qt::CheckState(item->data(0, kStateRole).toInt()));
        } else {
            // A view draws a box wherever this role holds a value. Clearing the flag alone would
            // leave a visible box that cannot be clicked.
            item->setData(0, Qt::CheckStateRole, QVariant());
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        }
    });
    --quiet_;
}

// Picks the user's clicks out of all item changes by comparing the box with the remembered state.
// A click from Unchecked (0) to Checked (2) differs from the stored 0 and is announced; a new text
// leaves both equal and is dropped.
void TEvtFilterTree::onItemChanged(QTreeWidgetItem *item, int column) {
    if (quiet_ || column != 0 || !IsCheckable(item) || !showChecks_)
        return;
    const int state = item->checkState(0);
    if (state == item->data(0, kStateRole).toInt())
        return; // another change of the item
    // Stored before the signal, so a receiver that calls GetSelection already finds the new mark.
    // Writing the role changes the item again, hence the quiet section.
    ++quiet_;
    item->setData(0, kStateRole, state);
    --quiet_;
    emit userChecked(item);
}

// Handles only Space without modifiers; other keys keep the behaviour of QTreeWidget. Space is
// used up even when the item cannot be toggled. An empty SpaceToggles lets every item with a box
// toggle.
void TEvtFilterTree::keyPressEvent(QKeyEvent *event) {
    if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier)
        return QTreeWidget::keyPressEvent(event);
    event->accept();
    QTreeWidgetItem *item = currentItem();
    if (!showChecks_ || !item || !IsCheckable(item) || (SpaceToggles && !SpaceToggles(item)))
        return;
    // Done outside a quiet section on purpose: the change runs through onItemChanged and is
    // announced like a mouse click. A partly checked item becomes checked.
    item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// ---- shared look of group items ----

QIcon groupIcon(const evs::TIconList &icons, int index) {
    // An index outside the list, a negative one included, means no icon, as do bytes that cannot
    // be read as ICO.
    if (index < 0 || index >= static_cast<int>(icons.size()))
        return {};
    QPixmap pm;
    const std::string &ico = icons[static_cast<size_t>(index)];
    if (!pm.loadFromData(reinterpret_cast<const uchar *>(ico.data()), static_cast<uint>(ico.size()), "ICO"))
        return {};
    return QIcon(pm);
}

// Icon and font are set on each call, so restyling also removes an old icon or a bold face. A
// colour that turns out invalid leaves the item's brush as it is. Strikeout marks a group with
// NotWrite set.
void styleGroupItem(QTreeWidgetItem *item, const evs::TEvsGroup &g, const evs::TIconList &icons,
                    const QPalette &palette) {
    item->setIcon(0, groupIcon(icons, g.IconIndex));
    QFont f = item->font(0);
    f.setItalic(g.Italic);
    f.setBold(g.Bold);
    f.setUnderline(g.Underline);
    f.setStrikeOut(g.NotWrite);
    item->setFont(0, f);
    if (QColor fg = platform::color::toQColor(g.Color, palette); fg.isValid())
        item->setForeground(0, fg);
    if (QColor bg = platform::color::toQColor(g.BkColor, palette); bg.isValid())
        item->setBackground(0, bg);
}

// ---- frames ----

TEvtFilterFrame::TEvtFilterFrame(QWidget *parent, const char *treeName) : QWidget(parent) {
    // Made in the base constructor, so the derived frames can already take tree_ in their
    // initializer lists.
    tree_ = new TEvtFilterTree(this);
    tree_->setObjectName(treeName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_);
}

TframeEvtDBs::TframeEvtDBs(evs::TEvsConfig &config, QWidget *parent)
    : TEvtFilterFrame(parent, "ElTrDBs"), ElTrDBs(tree_), config_(config) {
    setObjectName("frameEvtDBs");
    // Index 0 is the database icon, index 1 the station icon.
    ImgLstDBs = {style()->standardIcon(QStyle::SP_DriveHDIcon), style()->standardIcon(QStyle::SP_ComputerIcon)};
    // Only a database item toggles; a station never does.
    ElTrDBs->SpaceToggles = [](QTreeWidgetItem *item) { return item->parent() == nullptr; };
    connect(ElTrDBs, &TEvtFilterTree::userChecked, this, &TEvtFilterFrame::itemChecked);
}

// Adds items without clearing, so it expects an empty tree. Only the databases get boxes; the
// stations below them are for show.
void TframeEvtDBs::Fill() {
    for (size_t i = 0; i < config_.DBs.Count(); ++i) {
        evs::TDBEvents *db = config_.DBs[i];
        auto *item = new QTreeWidgetItem(ElTrDBs, {QString::fromStdString(db->Name)});
        setItemData(item, db);
        item->setIcon(0, ImgLstDBs[0]);
        ElTrDBs->SetCheckable(item, Qt::Unchecked);
        RebuildStations(item);
        item->setExpanded(true);
    }
    UpdateDefaultFont();
}

// Replaces the station items below one database, matching stations by their DB pointer. The items
// keep addresses of elements of the station list, so call this again when that list changes.
// Pointers to the old station items are invalid afterwards.
void TframeEvtDBs::RebuildStations(QTreeWidgetItem *dbItem) {
    evs::TDBEvents *db = itemData<evs::TDBEvents>(dbItem);
    // takeChildren only detaches the items, so they have to be deleted here.
    qDeleteAll(dbItem->takeChildren());
    for (evs::TJStation &s : config_.Stations.Items) {
        if (s.DB != db)
            continue;
        auto *item = new QTreeWidgetItem(dbItem, {QString::fromStdString(s.Name)});
        setItemData(item, &s);
        item->setIcon(0, ImgLstDBs[1]);
    }
}

// Writes the font of every database, bold or not, so that the former default loses its bold face.
void TframeEvtDBs::UpdateDefaultFont() {
    for (int i = 0; i < ElTrDBs->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ElTrDBs->topLevelItem(i);
        QFont f = item->font(0);
        f.setBold(itemData<evs::TDBEvents>(item) == config_.DBs.DefaultDB);
        item->setFont(0, f);
    }
}

QTreeWidgetItem *TframeEvtDBs::ItemOf(const evs::TDBEvents *db) const {
    for (int i = 0; i < ElTrDBs->topLevelItemCount(); ++i)
        if (itemData<evs::TDBEvents>(ElTrDBs->topLevelItem(i)) == db)
            return ElTrDBs->topLevelItem(i);
    return nullptr;
}

// Databases missing from the list are unchecked, and list entries without an item have no effect.
void TframeEvtDBs::SetSelection(const std::vector<evs::TDBEvents *> &list) {
    for (int i = 0; i < ElTrDBs->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ElTrDBs->topLevelItem(i);
        bool in = std::find(list.begin(), list.end(), itemData<evs::TDBEvents>(item)) != list.end();
        ElTrDBs->SetCheckQuietly(item, in ? Qt::Checked : Qt::Unchecked);
    }
}

void TframeEvtDBs::GetSelection(std::vector<evs::TDBEvents *> &list) const {
    list.clear();
    for (int i = 0; i < ElTrDBs->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ElTrDBs->topLevelItem(i);
        // Reads the remembered state, as an item has no check state of Qt's while the boxes are
        // hidden. The list comes out in tree order.
        if (item->data(0, kStateRole).toInt() == Qt::Checked)
            list.push_back(itemData<evs::TDBEvents>(item));
    }
}

TframeEvtCtgGrps::TframeEvtCtgGrps(evs::TEvsConfig &config, GroupText text, QWidget *parent)
    : TEvtFilterFrame(parent, "ElTrCtgGrp"), ElTrCtgGrp(tree_), config_(config), text_(text) {
    setObjectName("frameEvtCtgGrps");
    // The rules run before the signal, so whoever receives itemChecked sees parents and children
    // already settled.
    connect(ElTrCtgGrp, &TEvtFilterTree::userChecked, this, [this](QTreeWidgetItem *item) {
        ElTrCtgGrpItemChecked(item);
        emit itemChecked(item);
    });
}

// Brings one item in line with its model object; null is allowed. The level decides the type: an
// item with a parent is a group, a top one a category, and the pointer is cast accordingly.
void TframeEvtCtgGrps::RestyleItem(QTreeWidgetItem *item) {
    if (!item)
        return;
    if (item->parent()) {
        const evs::TEvsGroup *g = itemData<evs::TEvsGroup>(item);
        // Kept apart from the text, which may show the description instead. Refill looks the item
        // up by this name.
        item->setData(0, kNameRole, QString::fromStdString(g->Name));
        item->setText(0, QString::fromStdString(text_ == GroupText::Name ? g->Name : g->Descrp));
        styleGroupItem(item, *g, config_.Icons, ElTrCtgGrp->palette());
    } else {
        const evs::TEvsCateg *c = itemData<evs::TEvsCateg>(item);
        item->setData(0, kNameRole, QString::fromStdString(c->Name));
        item->setText(0, QString::fromStdString(c->Name));
        QFont f = item->font(0);
        f.setStrikeOut(c->NotWrite);
        item->setFont(0, f);
    }
}

// Clears the tree first, so all marks, the current item and any kept item pointers are lost.
// Callers that need the marks must call SetSelection afterwards.
void TframeEvtCtgGrps::Fill() {
    ElTrCtgGrp->setUpdatesEnabled(false);
    ElTrCtgGrp->clear();
    for (size_t c = 0; c < config_.Categs.Count(); ++c) {
        evs::TEvsCateg *cat = config_.Categs[c];
        auto *top = new QTreeWidgetItem(ElTrCtgGrp);
        setItemData(top, cat);
        ElTrCtgGrp->SetCheckable(top, Qt::Unchecked);
        RestyleItem(top);
        for (size_t g = 0; g < cat->Groups.Count(); ++g) {
            auto *item = new QTreeWidgetItem(top);
            setItemData(item, cat->Groups[g]);
            ElTrCtgGrp->SetCheckable(item, Qt::Unchecked);
            RestyleItem(item);
        }
    }
    ElTrCtgGrp->setUpdatesEnabled(true);
}

QTreeWidgetItem *TframeEvtCtgGrps::ItemOf(const evs::TEvsGroup *group) const {
    // The null check matters because findItem would compare null with items that hold no pointer.
    return group ? findItem(ElTrCtgGrp->invisibleRootItem(), group) : nullptr;
}

QTreeWidgetItem *TframeEvtCtgGrps::ItemOf(const evs::TEvsCateg *categ) const {
    for (int i = 0; i < ElTrCtgGrp->topLevelItemCount(); ++i)
        if (itemData<evs::TEvsCateg>(ElTrCtgGrp->topLevelItem(i)) == categ)
            return ElTrCtgGrp->topLevelItem(i);
    return nullptr;
}

namespace {
// The event model's check rules run on the tree without announcing anything.
void propagate(TEvtFilterTree *tree, QTreeWidgetItem *item) {
    // Silences the tree's own signals, so the changes made by the rules do not come back as
    // clicks. The model inside the tree still reports them to the view, which repaints.
    const QSignalBlocker block(tree);
    evs::CheckChildren(item);
    evs::UpdateParentsCheck(item);
    // Remember what the rules set, so that the next user change is told apart.
    auto remember = [](QTreeWidgetItem *i) { i->setData(0, kStateRole, int(i->checkState(0))); };
    // The rules may touch the item, anything below it and its ancestors, so all of these are
    // stored. One left out would keep an old kStateRole: GetSelection would return the wrong mark,
    // and the next text change would pass for a click. The marks are read from the boxes, which
    // therefore have to be shown.
    remember(item);
    forEachItem(item, remember);
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        remember(p);
}
} // namespace

void TframeEvtCtgGrps::ElTrCtgGrpItemChecked(QTreeWidgetItem *item) {
    propagate(ElTrCtgGrp, item);
}

// Only groups are looked up in the list; a category's mark is worked out from its groups. Expands
// every category on the way.
void TframeEvtCtgGrps::SetSelection(const std::vector<evs::TEvsGroup *> &list) {
    for (int c = 0; c < ElTrCtgGrp->topLevelItemCount(); ++c) {
        QTreeWidgetItem *top = ElTrCtgGrp->topLevelItem(c);
        top->setExpanded(true);
        for (int g = 0; g < top->childCount(); ++g) {
            QTreeWidgetItem *item = top->child(g);
            bool in = std::find(list.begin(), list.end(), itemData<evs::TEvsGroup>(item)) != list.end();
            ElTrCtgGrp->SetCheckQuietly(item, in ? Qt::Checked : Qt::Unchecked);
            const QSignalBlocker block(ElTrCtgGrp);
            evs::UpdateParentsCheck(item);
            // The blocker kept this change from onItemChanged, so the category's state is
            // remembered by hand.
            top->setData(0, kStateRole, int(top->checkState(0)));
        }
        // Without groups there is nothing to work the mark out from, and an old one would stay.
        if (top->childCount() == 0)
            ElTrCtgGrp->SetCheckQuietly(top, Qt::Unchecked);
    }
}

void TframeEvtCtgGrps::GetSelection(std::vector<evs::TEvsGroup *> &list) const {
    list.clear();
    forEachItem(ElTrCtgGrp->invisibleRootItem(), [&](QTreeWidgetItem *item) {
        // The parent test leaves the categories out, so a checked category counts only through its
        // groups.
        if (item->parent() && item->data(0, kStateRole).toInt() == Qt::Checked)
            list.push_back(itemData<evs::TEvsGroup>(item));
    });
}

// Reloads the categories of one database, or with a null db those of every database with Checked
// set, merges them into the shared list and fills the tree anew. The marks are gone afterwards;
// the current item is found again by name.
void TframeEvtCtgGrps::Refill(evs::TDBEvents *db) {
    // The name as the item was filled: the model may have changed since.
    QString name;
    bool isGroup = false;
    // Fill deletes the current item, so its name and level are saved rather than its pointer.
    if (QTreeWidgetItem *sel = ElTrCtgGrp->currentItem()) {
        isGroup = sel->parent() != nullptr;
        name = sel->data(0, kNameRole).toString();
    }
    ElTrCtgGrp->setUpdatesEnabled(false);
    for (size_t i = 0; i < config_.DBs.Count(); ++i) {
        evs::TDBEvents *entry = config_.DBs[i];
        if (db ? entry != db : !entry->Checked)
            continue;
        // Loaded first, because the merge works on the entry's freshly read content.
        entry->LoadCategsFromDB(nullptr);
        config_.Categs.MergeDBGroups(*entry, config_.Icons);
    }
    Fill();
    ElTrCtgGrp->setUpdatesEnabled(true);
    if (name.isEmpty())
        return;
    QTreeWidgetItem *found = nullptr;
    forEachItem(ElTrCtgGrp->invisibleRootItem(), [&](QTreeWidgetItem *item) {
        // The level keeps a group apart from a category of the same name. If two categories have a
        // group of that name, the first in tree order wins; forEachItem cannot stop early, so
        // !found guards the hit.
        if (!found && (item->parent() != nullptr) == isGroup && item->data(0, kNameRole).toString() == name)
            found = item;
    });
    if (found) {
        ElTrCtgGrp->setCurrentItem(found);
        ElTrCtgGrp->scrollToItem(found);
    }
}

TframeZones::TframeZones(evs::TEvsConfig &config, QWidget *parent)
    : TEvtFilterFrame(parent, "ElTrZones"), ElTrZones(tree_), config_(config) {
    setObjectName("frameZones");
    connect(ElTrZones, &TEvtFilterTree::userChecked, this, [this](QTreeWidgetItem *item) {
        ElTrZonesItemChecked(item);
        emit itemChecked(item);
    });
}

// Adds the zones below parent and calls itself for their children. The items borrow the pointers,
// which the zone lists go on owning.
void TframeZones::addZones(QTreeWidgetItem *parent, const evs::TListEvsZones &zones) {
    for (const auto &z : zones.Items) {
        auto *item = new QTreeWidgetItem(parent, {QString::fromStdString(z->Name)});
        setItemData(item, z.get());
        // Tag is an index into the image list: with 5 images, 0 to 4 give an icon. Other values,
        // or no list at all, leave the zone without one.
        if (images_ && z->Tag >= 0 && z->Tag < images_->size())
            item->setIcon(0, images_->at(z->Tag));
        ElTrZones->SetCheckable(item, Qt::Unchecked);
        if (z->Children)
            addZones(item, *z->Children);
        item->setExpanded(true);
    }
}

void TframeZones::Fill() {
    // Asked for until a list is there, then kept. Without the picker module the zones are simply
    // shown without icons.
    if (!images_ && ParamPicker && ParamPicker->Loaded() && ParamPicker->GETIMAGELIST)
        images_ = platform::guardedCall("GETIMAGELIST", "ParamPicker", static_cast<const QList<QIcon> *>(nullptr),
                                        [] { return static_cast<const QList<QIcon> *>(ParamPicker->GETIMAGELIST()); });
    ElTrZones->setUpdatesEnabled(false);
    addZones(ElTrZones->invisibleRootItem(), config_.Zones);
    ElTrZones->setUpdatesEnabled(true);
}

void TframeZones::ElTrZonesItemChecked(QTreeWidgetItem *item) {
    propagate(ElTrZones, item);
}

// Works in two passes: first every zone is marked by the list alone, then the zones with children
// are worked out again from below.
void TframeZones::SetSelection(const std::vector<evs::TEvsZone *> &list) {
    forEachItem(ElTrZones->invisibleRootItem(), [&](QTreeWidgetItem *item) {
        bool in = std::find(list.begin(), list.end(), itemData<evs::TEvsZone>(item)) != list.end();
        ElTrZones->SetCheckQuietly(item, in ? Qt::Checked : Qt::Unchecked);
    });
    // Parents from their children, deepest first.
    std::function<void(QTreeWidgetItem *)> up = [&](QTreeWidgetItem *item) {
        // Children come first, so a zone two levels up is worked out from a middle zone that is
        // already settled.
        for (int i = 0; i < item->childCount(); ++i)
            up(item->child(i));
        // A leaf has no child to start from, and the invisible root is no zone. One child is
        // enough, since the update concerns the parent they share.
        if (item->childCount() > 0 && item != ElTrZones->invisibleRootItem()) {
            const QSignalBlocker block(ElTrZones);
            evs::UpdateParentsCheck(item->child(0));
            item->setData(0, kStateRole, int(item->checkState(0)));
        }
    };
    up(ElTrZones->invisibleRootItem());
}

void TframeZones::GetSelection(std::vector<evs::TEvsZone *> &list) const {
    list.clear();
    forEachItem(ElTrZones->invisibleRootItem(), [&](QTreeWidgetItem *item) {
        evs::TEvsZone *z = itemData<evs::TEvsZone>(item);
        // Other kinds are skipped even when checked, and a partly checked zone does not count.
        if (item->data(0, kStateRole).toInt() == Qt::Checked && (z->Kind == 3 || z->Kind == 4))
            list.push_back(z);
    });
}

TframeEvtTypes::TframeEvtTypes(QWidget *parent) : TEvtFilterFrame(parent, "ElTrEvtTypes"), ElTrEvtTypes(tree_) {
    setObjectName("frameEvtTypes");
    // The order here is the order of the rows. 10 to 13 have no row, so they cannot be chosen.
    const int types[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15};
    for (int t : types) {
        auto *item = new QTreeWidgetItem(
            ElTrEvtTypes, {t == 0 ? QString("Простые") : QString::fromStdString(evs::EventTypeText(int8_t(t)))});
        // A number, not a pointer, so itemData and findItem do not fit this tree.
        item->setData(0, Qt::UserRole, t);
        ElTrEvtTypes->SetCheckable(item, Qt::Unchecked);
    }
    connect(ElTrEvtTypes, &TEvtFilterTree::userChecked, this, &TEvtFilterFrame::itemChecked);
}

// Types without a row are dropped silently: after setting {0, 12, 15}, GetSelection returns {0,
// 15}.
void TframeEvtTypes::SetSelection(const std::vector<int> &types) {
    for (int i = 0; i < ElTrEvtTypes->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ElTrEvtTypes->topLevelItem(i);
        bool in = std::find(types.begin(), types.end(), item->data(0, Qt::UserRole).toInt()) != types.end();
        ElTrEvtTypes->SetCheckQuietly(item, in ? Qt::Checked : Qt::Unchecked);
    }
}

void TframeEvtTypes::GetSelection(std::vector<int> &types) const {
    types.clear();
    for (int i = 0; i < ElTrEvtTypes->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ElTrEvtTypes->topLevelItem(i);
        if (item->data(0, kStateRole).toInt() == Qt::Checked)
            types.push_back(item->data(0, Qt::UserRole).toInt());
    }
}

// A flat list with two columns. The box sits in column 0, the only one onItemChanged listens to.
TframeEvtClntAliases::TframeEvtClntAliases(evs::TEvsConfig &config, QWidget *parent)
    : TEvtFilterFrame(parent, "ElTrAliases"), ElTrAliases(tree_), config_(config) {
    setObjectName("frameEvtClntAliases");
    ElTrAliases->setColumnCount(2);
    ElTrAliases->setHeaderLabels({"Псевдоним", "IP-адрес"});
    ElTrAliases->setHeaderHidden(false);
    ElTrAliases->setRootIsDecorated(false);
    ElTrAliases->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    connect(ElTrAliases, &TEvtFilterTree::userChecked, this, &TEvtFilterFrame::itemChecked);
}

void TframeEvtClntAliases::Fill() {
    for (evs::TEvsClntAlias &a : config_.Aliases.Items) {
        auto *item =
            new QTreeWidgetItem(ElTrAliases, {QString::fromStdString(a.Alias), QString::fromStdString(a.IPAddr)});
        // The address of the list element itself is stored, so the aliases must not move in memory
        // while the tree shows them.
        setItemData(item, &a);
        ElTrAliases->SetCheckable(item, Qt::Unchecked);
    }
}

// Matches by address, not by alias text, so the list must point into the same configuration that
// filled the tree.
void TframeEvtClntAliases::SetSelection(const std::vector<evs::TEvsClntAlias *> &list) {
    for (int i = 0; i < ElTrAliases->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ElTrAliases->topLevelItem(i);
        bool in = std::find(list.begin(), list.end(), itemData<evs::TEvsClntAlias>(item)) != list.end();
        ElTrAliases->SetCheckQuietly(item, in ? Qt::Checked : Qt::Unchecked);
    }
}

void TframeEvtClntAliases::GetSelection(std::vector<evs::TEvsClntAlias *> &list) const {
    list.clear();
    for (int i = 0; i < ElTrAliases->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ElTrAliases->topLevelItem(i);
        if (item->data(0, kStateRole).toInt() == Qt::Checked)
            list.push_back(itemData<evs::TEvsClntAlias>(item));
    }
}

} // namespace evf
