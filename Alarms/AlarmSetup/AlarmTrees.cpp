/*
 * Supplies the item models, icons and drag data behind three views: a tree of stations and alarm
 * groups, a sortable list of one group's alarms, and a passport tree with a filter on top. The
 * models own only their nodes; the groups, alarms and passports are reached through plain
 * pointers, so a model must be refilled or cleared before the objects it shows are destroyed.
 * FillTree, SetGroup and SetTree load the data, and the NodeOf and IndexOf pairs convert between
 * nodes and Qt indexes. A drag carries just the name of its source view, which the receiving side
 * reads back with DragSource.
 */
#include "AlarmTrees.h"

#include "Platform/Cp1251.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFont>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <algorithm>
#include <map>

using namespace alarms;

namespace alarmsetup {

// ---- images ----

namespace {

// The dot in the corner is painted only for a valid colour, so passing {} (an invalid QColor)
// gives a plain folder.
QPixmap folder(QColor fill, bool open, QColor mark) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(fill.darker(160));
    p.setBrush(fill);
    p.drawRect(QRectF(1.5, 3.5, 6, 2));
    if (open) {
        QPainterPath path;
        path.moveTo(1.5, 13.5);
        path.lineTo(4, 6.5);
        path.lineTo(15, 6.5);
        path.lineTo(12.5, 13.5);
        path.closeSubpath();
        p.drawRect(QRectF(1.5, 5, 11, 8.5));
        p.setBrush(fill.lighter(125));
        p.drawPath(path);
    } else {
        p.drawRect(QRectF(1.5, 5, 13, 8.5));
    }
    if (mark.isValid()) {
        p.setPen(Qt::NoPen);
        p.setBrush(mark);
        p.drawEllipse(QRectF(9, 8, 6, 6));
    }
    return pm;
}

QPixmap station() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(40, 40, 90));
    p.setBrush(QColor(90, 140, 210));
    p.drawRect(QRectF(1.5, 2.5, 13, 9));
    p.setBrush(QColor(200, 225, 250));
    p.drawRect(QRectF(3.5, 4.5, 9, 5));
    p.setBrush(QColor(120, 120, 130));
    p.drawRect(QRectF(5.5, 12.5, 5, 2));
    return pm;
}

QPixmap analog() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 30, 30), 1.6));
    QPainterPath wave;
    wave.moveTo(1, 10);
    wave.cubicTo(4, 1, 6, 1, 8, 8);
    wave.cubicTo(10, 15, 12, 15, 15, 5);
    p.drawPath(wave);
    return pm;
}

QPixmap discrete() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(30, 110, 30), 1.6));
    QPolygonF steps{{1, 12}, {5, 12}, {5, 4}, {10, 4}, {10, 12}, {15, 12}};
    p.drawPolyline(steps);
    return pm;
}

// Maps brightness into the light range 128 to 213: black gives 128 + 0 = 128 and white gives 128 +
// 255 / 3 = 213. Alpha is copied unchanged, so the transparent background stays transparent.
QPixmap greyed(const QPixmap &pm) {
    QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            const int g = 128 + qGray(c) / 3;
            img.setPixel(x, y, qRgba(g, g, g, qAlpha(c)));
        }
    return QPixmap::fromImage(img);
}

} // namespace

// Each icon is drawn once per index and disabled state, then served from the cache. The pixmaps
// need a running GUI application, so the first call must come after it exists.
QIcon AlarmImage(int index, bool disabledGroup) {
    static std::map<std::pair<int, bool>, QIcon> cache;
    auto it = cache.find({index, disabledGroup});
    if (it != cache.end())
        return it->second;
    QPixmap pm;
    switch (index) {
    case 0:
        pm = station();
        break;
    case 3:
        pm = folder(QColor(240, 200, 90), false, {});
        break;
    case 4:
        pm = folder(QColor(240, 200, 90), true, {});
        break;
    case 5:
        pm = folder(QColor(240, 200, 90), false, QColor(40, 100, 200));
        break;
    case 6:
        pm = folder(QColor(240, 200, 90), true, QColor(40, 100, 200));
        break;
    case 7:
        pm = analog();
        break;
    case 8:
        pm = discrete();
        break;
    default:
        // An unknown index returns before the cache is touched and yields an empty icon, which
        // views show as no picture.
        return {};
    }
    QIcon icon(disabledGroup ? greyed(pm) : pm);
    cache[{index, disabledGroup}] = icon;
    return icon;
}

// ---- drag data ----

QMimeData *MakeDragData(const QString &source) {
    // Only the name of the source goes into the data, not the dragged items; a drop handler has to
    // take those from the source view's selection or focus.
    return MakeDragDataOf(source, kDragMime);
}

QString DragSource(const QMimeData *data) {
    return DragSourceOf(data, kDragMime);
}

// ---- alarm tree ----

int TAlarmNode::Row() const {
    // The row is searched for among the siblings on every call, so it stays right after inserts,
    // deletes and moves without any renumbering. The cost grows with the number of siblings.
    if (!Parent)
        return 0;
    for (size_t i = 0; i < Parent->Children.size(); ++i)
        if (Parent->Children[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

TAlarmTreeModel::TAlarmTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

// An invalid index stands for the hidden root, as Qt uses it for the parent of top-level rows. The
// result is therefore never null, and callers can read its Children directly.
TAlarmNode *TAlarmTreeModel::NodeOf(const QModelIndex &index) const {
    if (!index.isValid())
        return const_cast<TAlarmNode *>(&Root_);
    return static_cast<TAlarmNode *>(index.internalPointer());
}

// The reverse of NodeOf: the root and null both become the invalid index. The node must still be
// in the tree, since its row is looked up through its parent.
QModelIndex TAlarmTreeModel::IndexOf(const TAlarmNode *node) const {
    if (!node || node == &Root_)
        return {};
    return createIndex(node->Row(), 0, const_cast<TAlarmNode *>(node));
}

// A position below 0 or past the end appends: with three children, both -1 and 7 become 3. The
// returned pointer is owned by the parent and stays valid until the node is deleted or the tree is
// cleared.
TAlarmNode *TAlarmTreeModel::AddNode(TAlarmNode *parent, TGroup *group, uint8_t kind, int pos) {
    const int n = static_cast<int>(parent->Children.size());
    if (pos < 0 || pos > n)
        pos = n;
    // The insertion must sit between the begin and end calls, otherwise attached views and
    // persistent indexes lose step with the rows.
    beginInsertRows(IndexOf(parent), pos, pos);
    auto node = std::make_unique<TAlarmNode>();
    node->Kind = kind;
    node->Group = group;
    node->Parent = parent;
    TAlarmNode *raw = node.get();
    parent->Children.insert(parent->Children.begin() + pos, std::move(node));
    endInsertRows();
    return raw;
}

// Null and the root, which has no parent, are ignored. The node's whole subtree is destroyed with
// it, so pointers to any node below become invalid too; the TGroup objects are left alone.
void TAlarmTreeModel::DeleteNode(TAlarmNode *node) {
    if (!node || !node->Parent)
        return;
    // The row has to be taken before the erase, because the node cannot be asked for it
    // afterwards.
    const int row = node->Row();
    beginRemoveRows(IndexOf(node->Parent), row, row);
    node->Parent->Children.erase(node->Parent->Children.begin() + row);
    endRemoveRows();
}

// Within one parent, pos is the place the node has once it has been taken out. For children A, B,
// C, moving A from row 0 to pos 1 gives B, A, C.
void TAlarmTreeModel::MoveNode(TAlarmNode *node, TAlarmNode *newParent, int pos) {
    TAlarmNode *oldParent = node->Parent;
    const int row = node->Row();
    const int n = static_cast<int>(newParent->Children.size());
    if (pos < 0 || pos > n)
        pos = n;
    // Qt counts the destination before the move.
    int destination = pos;
    // Taking the node out shifts later siblings up by one, but Qt wants the row as numbered
    // beforehand. In the A, B, C example pos 1 becomes destination 2, meaning "before C".
    if (oldParent == newParent && pos > row)
        destination = pos + 1;
    // The node is already in place. Qt rejects such a move, so it ends here with nothing
    // signalled.
    if (oldParent == newParent && (destination == row || destination == row + 1))
        return;
    // Qt also refuses to move a node under itself or one of its descendants; the tree is then left
    // untouched.
    if (!beginMoveRows(IndexOf(oldParent), row, row, IndexOf(newParent), destination))
        return;
    // Ownership is taken out before the erase, so the node survives with its children and pointers
    // to it remain valid after the move.
    std::unique_ptr<TAlarmNode> owned = std::move(oldParent->Children[row]);
    oldParent->Children.erase(oldParent->Children.begin() + row);
    owned->Parent = newParent;
    newParent->Children.insert(newParent->Children.begin() + pos, std::move(owned));
    endMoveRows();
}

void TAlarmTreeModel::Clear() {
    beginResetModel();
    Root_.Children.clear();
    endResetModel();
}

namespace {
// Depth-first search. Station nodes never match, even when their group is the one asked for, but
// the search still goes down through their children.
TAlarmNode *findGroup(const TAlarmNode &node, const TGroup *group) {
    for (const auto &c : node.Children) {
        if (c->Kind == nkGroup && c->Group == group)
            return c.get();
        if (TAlarmNode *n = findGroup(*c, group))
            return n;
    }
    return nullptr;
}
} // namespace

TAlarmNode *TAlarmTreeModel::FindGroupNode(const TGroup *group) const {
    return findGroup(Root_, group);
}

void TAlarmTreeModel::NodeChanged(const TAlarmNode *node) {
    const QModelIndex i = IndexOf(node);
    // Null and the root give an invalid index, for which there is no row to repaint.
    if (i.isValid())
        emit dataChanged(i, i);
}

QModelIndex TAlarmTreeModel::index(int row, int column, const QModelIndex &parent) const {
    TAlarmNode *p = NodeOf(parent);
    if (column != 0 || row < 0 || row >= static_cast<int>(p->Children.size()))
        return {};
    return createIndex(row, 0, p->Children[row].get());
}

QModelIndex TAlarmTreeModel::parent(const QModelIndex &child) const {
    if (!child.isValid())
        return {};
    // For a top-level node the parent is the root, which IndexOf turns into the invalid index Qt
    // expects.
    return IndexOf(NodeOf(child)->Parent);
}

int TAlarmTreeModel::rowCount(const QModelIndex &parent) const {
    // By Qt's convention only column 0 has children; without this check other columns would report
    // the same subtree.
    if (parent.column() > 0)
        return 0;
    return static_cast<int>(NodeOf(parent)->Children.size());
}

int TAlarmTreeModel::columnCount(const QModelIndex &) const {
    return 1;
}

QVariant TAlarmTreeModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return {};
    const TAlarmNode *n = NodeOf(index);
    if (!n->Group)
        return {};
    // The text colour and the icon both follow the effective setting, so a group without its own
    // configuration is greyed according to whatever EffectiveCfg yields for it.
    const bool enabled = n->Group->EffectiveCfg().Enbl;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return QString::fromStdString(n->Group->Name);
    case Qt::FontRole:
        if (n->Kind == nkStation) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ForegroundRole:
        if (!enabled)
            return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
        return {};
    case Qt::DecorationRole: {
        int image = 0;
        // A group with its own configuration gets the folder with the dot (5 closed, 6 open), the
        // others the plain one (3 closed, 4 open). The open state comes from the node's Expanded
        // flag, so that flag must be kept in step with the view.
        if (n->Kind != nkStation)
            image = n->Group->OwnCfg ? (n->Expanded ? 6 : 5) : (n->Expanded ? 4 : 3);
        return AlarmImage(image, !enabled);
    }
    default:
        return {};
    }
}

Qt::ItemFlags TAlarmTreeModel::flags(const QModelIndex &index) const {
    // The drop flag is given even for an invalid index, so the empty area below the nodes can be a
    // drop target.
    Qt::ItemFlags f = Qt::ItemIsDropEnabled;
    if (!index.isValid())
        return f;
    f |= Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Stations stay where they are: they can be selected and dropped on, but not dragged.
    if (NodeOf(index)->Kind != nkStation)
        f |= Qt::ItemIsDragEnabled;
    return f;
}

QStringList TAlarmTreeModel::mimeTypes() const {
    return {kDragMime};
}

QMimeData *TAlarmTreeModel::mimeData(const QModelIndexList &) const {
    return MakeDragData("VTAlarms");
}

bool TAlarmTreeModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &) const {
    // Any recognised drag source is let through; the target, position and action are not examined
    // here.
    return !DragSource(data).isEmpty();
}

// Turns the node into a station or a group depending on whether the group has a parent, then adds
// the subgroups recursively. Children are added without clearing old ones, so filling the same
// node twice would double them.
void FillTree(TAlarmTreeModel &tree, TAlarmNode *node, TGroup &group) {
    node->Kind = group.Parent ? nkGroup : nkStation;
    node->Group = &group;
    for (const auto &g : group.Groups) {
        TAlarmNode *child = tree.AddNode(node, g.get(), nkGroup);
        FillTree(tree, child, *g);
    }
}

// ---- alarm list ----

namespace {
// The captions and hints are indexed by column and must keep the order used in ColumnText.
const char *const kColumnCaptions[] = {"Ид-р паспорта", "Тип", "Шифр", "Наименование"};
const char *const kColumnHints[] = {"Идентификатор паспорта", "Тип паспорта", "Шифр паспорта", "Наименование паспорта"};
} // namespace

// Compares the windows-1251 bytes, ignoring case only for a to z: "ab" equals "AB", while a
// capital Cyrillic letter differs from its small form. When one text is the beginning of the
// other, the shorter comes first.
int CompareAnsiText(const std::string &a, const std::string &b) {
    const std::string x = platform::toCp1251(a), y = platform::toCp1251(b);
    const size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i) {
        auto fold = [](unsigned char c) -> unsigned { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
        // The cast to unsigned char keeps bytes above 127, where the Cyrillic letters are, from
        // turning negative and sorting before Latin ones.
        const unsigned cx = fold(static_cast<unsigned char>(x[i])), cy = fold(static_cast<unsigned char>(y[i]));
        if (cx != cy)
            return cx < cy ? -1 : 1;
    }
    return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
}

TAlarmListModel::TAlarmListModel(QObject *parent) : QAbstractItemModel(parent) {}

// Takes a snapshot of the group's alarm pointers in the group's own order; an earlier sort is not
// applied again. It must be called anew after alarms are added to or removed from the group, or
// the list would hold stale pointers. Null empties the list.
void TAlarmListModel::SetGroup(TGroup *group) {
    beginResetModel();
    Group_ = group;
    Nodes_.clear();
    if (group)
        for (const auto &a : group->Alarms)
            Nodes_.push_back(a.get());
    endResetModel();
}

void TAlarmListModel::RowsChanged() {
    // An empty list has no last row, so there is no range to announce.
    if (!Nodes_.empty())
        emit dataChanged(index(0, 0), index(Count() - 1, columnCount() - 1));
}

TAlarm *TAlarmListModel::AlarmAt(int row) const {
    return row >= 0 && row < Count() ? Nodes_[row] : nullptr;
}

int TAlarmListModel::RowOf(const TAlarm *alarm) const {
    for (int i = 0; i < Count(); ++i)
        if (Nodes_[i] == alarm)
            return i;
    return -1;
}

QString TAlarmListModel::ColumnText(const TAlarm &a, int column) {
    switch (column) {
    case 0:
        return QString::number(a.Key.PsId);
    case 1:
        return QString::fromStdString(a.TypNam);
    case 2:
        return QString::fromStdString(a.Cphr);
    case 3:
        return QString::fromStdString(a.Nam);
    default:
        return {};
    }
}

int TAlarmListModel::Compare(const TAlarm &a, const TAlarm &b, int column) {
    // Identifiers are compared as numbers, so 9 comes before 10; as text "10" would come first.
    // The other columns compare the text they display.
    if (column == 0)
        return a.Key.PsId == b.Key.PsId ? 0 : (a.Key.PsId < b.Key.PsId ? -1 : 1);
    return CompareAnsiText(ColumnText(a, column).toStdString(), ColumnText(b, column).toStdString());
}

// Reorders only the model's own pointers; the order of the group's Alarms does not change.
void TAlarmListModel::sort(int column, Qt::SortOrder order) {
    SortColumn = column;
    SortDirection = order;
    // Views may create persistent indexes in answer to this signal, so the list of them is read
    // only after it.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<TAlarm *> old;
    // The alarm behind each index is remembered because row numbers mean something else after the
    // sort.
    for (const QModelIndex &i : before)
        old.push_back(AlarmAt(i.row()));
    std::stable_sort(Nodes_.begin(), Nodes_.end(), [&](const TAlarm *x, const TAlarm *y) {
        const int c = Compare(*x, *y, column);
        // Descending order turns the comparison round instead of reversing the result, so alarms
        // with equal values keep their relative order in both directions.
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QModelIndexList after;
    // Each persistent index follows its alarm, which keeps selection and focus on the same alarms.
    // If identifiers 5 and 3 are in rows 0 and 1, an ascending sort changes the index of 5 from
    // row 0 to row 1.
    for (int k = 0; k < before.size(); ++k)
        after.push_back(index(RowOf(old[k]), before[k].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QModelIndex TAlarmListModel::index(int row, int column, const QModelIndex &parent) const {
    if (parent.isValid() || row < 0 || row >= Count() || column < 0 || column >= 4)
        return {};
    return createIndex(row, column, nullptr);
}

int TAlarmListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : Count();
}

int TAlarmListModel::columnCount(const QModelIndex &) const {
    return 4;
}

QVariant TAlarmListModel::data(const QModelIndex &index, int role) const {
    // An invalid index has row -1, for which AlarmAt returns null, so no separate validity check
    // is needed.
    const TAlarm *a = AlarmAt(index.row());
    if (!a)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return ColumnText(*a, index.column());
    case Qt::ForegroundRole:
        // An alarm with no passport attached is red in every column, and the tooltip gives the
        // reason.
        if (!a->PasspEntry)
            return QColor(Qt::red);
        return {};
    case Qt::ToolTipRole:
        if (!a->PasspEntry)
            return QString::fromUtf8("Паспорт, соответствующий данному аларму, не существует!");
        return {};
    case Qt::DecorationRole:
        if (index.column() == 0 && (a->ValTyp == vtAnalog || a->ValTyp == vtDiscrete))
            return AlarmImage(a->ValTyp == vtAnalog ? 7 : 8, false);
        return {};
    default:
        return {};
    }
}

QVariant TAlarmListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= 4)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(kColumnCaptions[section]);
    if (role == Qt::ToolTipRole)
        return QString::fromUtf8(kColumnHints[section]);
    return {};
}

Qt::ItemFlags TAlarmListModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QStringList TAlarmListModel::mimeTypes() const {
    return {kDragMime};
}

QMimeData *TAlarmListModel::mimeData(const QModelIndexList &) const {
    return MakeDragData("VTA");
}

bool TAlarmListModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &) const {
    return !DragSource(data).isEmpty();
}

// ---- passport tree ----

int TPasspNode::StationId() const {
    // A passport answers with the station in its own key, a group with the first station found in
    // it, and a node with neither with -1.
    if (Kind == nkPassport && Passport)
        return Passport->Key.StId;
    if (Kind == nkPasspGroup && Group)
        return Group->FirstStationId();
    return -1;
}

TPasspTreeModel::TPasspTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

// Subgroups come first and passports after them, numbered by one counter: two subgroups and three
// passports get rows 0, 1 and 2 to 4. The stored Row saves a search in IndexOf but is right only
// while the tree is rebuilt as a whole, never edited in place.
void TPasspTreeModel::Build(TPasspNode *node, TPasspGroup *group) {
    node->Group = group;
    int row = 0;
    for (const auto &g : group->Groups) {
        auto child = std::make_unique<TPasspNode>();
        child->Kind = nkPasspGroup;
        child->Parent = node;
        child->Row = row++;
        // The child is filled before it is moved into the list. Moving the unique_ptr does not
        // move the node, so the Parent pointers set below it remain valid.
        Build(child.get(), g.get());
        node->Children.push_back(std::move(child));
    }
    for (const auto &p : group->Passports) {
        auto child = std::make_unique<TPasspNode>();
        child->Kind = nkPassport;
        child->Passport = p.get();
        child->Group = group;
        child->Parent = node;
        child->Row = row++;
        // If the same passport turns up again, the first node entered is kept as the one
        // FindPassport returns.
        ByPassport_.try_emplace(p.get(), child.get());
        node->Children.push_back(std::move(child));
    }
}

// The image list is kept by pointer, so it must outlive its use by this model. A null root leaves
// the tree empty.
void TPasspTreeModel::SetTree(TPasspGroup *root, const QList<QIcon> *images) {
    beginResetModel();
    Root_.Children.clear();
    // The lookup table points into the nodes just destroyed, so it has to be emptied together with
    // them.
    ByPassport_.clear();
    Root_.Group = nullptr;
    Images_ = images;
    if (root)
        Build(&Root_, root);
    endResetModel();
}

TPasspNode *TPasspTreeModel::NodeOf(const QModelIndex &index) const {
    if (!index.isValid())
        return const_cast<TPasspNode *>(&Root_);
    return static_cast<TPasspNode *>(index.internalPointer());
}

QModelIndex TPasspTreeModel::IndexOf(const TPasspNode *node) const {
    if (!node || node == &Root_)
        return {};
    return createIndex(node->Row, 0, const_cast<TPasspNode *>(node));
}

TPasspNode *TPasspTreeModel::FindPassport(const TJLPassp *passport) const {
    auto it = ByPassport_.find(passport);
    return it == ByPassport_.end() ? nullptr : it->second;
}

QModelIndex TPasspTreeModel::index(int row, int column, const QModelIndex &parent) const {
    TPasspNode *p = NodeOf(parent);
    if (column != 0 || row < 0 || row >= static_cast<int>(p->Children.size()))
        return {};
    return createIndex(row, 0, p->Children[row].get());
}

QModelIndex TPasspTreeModel::parent(const QModelIndex &child) const {
    if (!child.isValid())
        return {};
    return IndexOf(NodeOf(child)->Parent);
}

int TPasspTreeModel::rowCount(const QModelIndex &parent) const {
    if (parent.column() > 0)
        return 0;
    return static_cast<int>(NodeOf(parent)->Children.size());
}

bool TPasspTreeModel::hasChildren(const QModelIndex &parent) const {
    return rowCount(parent) > 0;
}

namespace {
// Groups with these image indexes are shown in bold and are never greyed.
bool specialGroup(const TPasspGroup &g) {
    return g.ImageIndex == 7 || g.ImageIndex == 106 || g.ImageIndex == 109;
}
} // namespace

QVariant TPasspTreeModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return {};
    const TPasspNode *n = NodeOf(index);
    const bool isGroup = n->Kind == nkPasspGroup;
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(isGroup ? n->Group->Name : n->Passport->Cipher);
    case Qt::DecorationRole: {
        const int image = isGroup ? n->Group->ImageIndex : n->Passport->ImageIndex;
        // A missing image list or an index outside it simply leaves the item without an icon.
        if (Images_ && image >= 0 && image < Images_->size())
            return Images_->at(image);
        return {};
    }
    case Qt::FontRole:
        if (isGroup && specialGroup(*n->Group)) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ForegroundRole: {
        // Grey marks what needs no more work: a passport that already has an alarm, or an ordinary
        // group in which HasMatching finds nothing for pvWithoutAlarm.
        const bool grey = isGroup ? !specialGroup(*n->Group) && !n->Group->HasMatching(pvWithoutAlarm)
                                  : n->Passport->Alarm != nullptr;
        if (grey)
            return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
        return {};
    }
    default:
        return {};
    }
}

Qt::ItemFlags TPasspTreeModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // There is no drop flag, so this tree can only be a source of drags.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (NodeOf(index)->Kind == nkPassport)
        f |= Qt::ItemNeverHasChildren;
    return f;
}

QStringList TPasspTreeModel::mimeTypes() const {
    return {kDragMime};
}

QMimeData *TPasspTreeModel::mimeData(const QModelIndexList &) const {
    return MakeDragData("VTPassports");
}

TPasspFilterModel::TPasspFilterModel(TPasspTreeModel *source, QObject *parent)
    : QSortFilterProxyModel(parent), Source_(source) {
    setSourceModel(source);
    // Rows are not filtered again when the source data changes; the view is brought up to date by
    // invalidating the filter, as SetMode does.
    setDynamicSortFilter(false);
    setRecursiveFilteringEnabled(false);
}

TPasspNode *TPasspFilterModel::NodeOf(const QModelIndex &proxyIndex) const {
    // View indexes belong to the proxy and must be mapped first; their internal pointer is not a
    // TPasspNode.
    return Source_->NodeOf(mapToSource(proxyIndex));
}

QModelIndex TPasspFilterModel::IndexOf(const TPasspNode *node) const {
    // A node hidden by the current mode gives an invalid index, so callers must be ready for that.
    return mapFromSource(Source_->IndexOf(node));
}

bool TPasspFilterModel::PassportFits(const TJLPassp &p, int mode) {
    return mode == pvAll || (mode == pvWithAlarm && p.Alarm) || (mode == pvWithoutAlarm && !p.Alarm);
}

void TPasspFilterModel::SetMode(int mode) {
    // The mode is stored in the source model, where filterAcceptsRow reads it, so it must be set
    // before the filter is invalidated.
    Source_->Mode = mode;
    invalidateFilter();
}

bool TPasspFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const {
    const TPasspNode *parent = Source_->NodeOf(sourceParent);
    if (sourceRow < 0 || sourceRow >= static_cast<int>(parent->Children.size()))
        return false;
    const TPasspNode &n = *parent->Children[sourceRow];
    const int mode = Source_->Mode;
    // A rejected group disappears with everything below it, since Qt does not show the children of
    // a filtered-out row. IsGroupShown therefore has to account for the group's contents.
    if (n.Kind == nkPasspGroup)
        return n.Group->IsGroupShown(mode);
    return PassportFits(*n.Passport, mode);
}

// ---- views ----

TAlarmSetupTree::TAlarmSetupTree(QWidget *parent)
    : TDragTree({kDragMime, 5.5, 12, Qt::MoveAction}, parent) {}

} // namespace alarmsetup
