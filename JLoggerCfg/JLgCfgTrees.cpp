/*
 * Feeds the configurator's trees and its parameter table to Qt views through two item models. One
 * model walks a hierarchy of TNode objects, the other a flat, sorted row of TDBParam pointers;
 * both read texts, colours and icons from the project objects at paint time, so a changed object
 * needs a repaint signal and not a copy. Nodes and rows borrow those objects, which must outlive
 * them. Tree changes go through the model's own add, move, delete and clear methods, which wrap
 * them in the signals Qt requires. A drag carries the name of its source view, not the dragged
 * rows.
 */
#include "JLgCfgTrees.h"

#include <QApplication>
#include <QBrush>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFont>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <algorithm>
#include <array>

namespace jlgcfg {

namespace {
QString q(const std::string &s) {
    return QString::fromStdString(s);
}

// The drawn images of the tree: station, databases of each kind, groups, parameter kinds.
QIcon drawImage(int index, bool greyed) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Greying swaps the fill colour and leaves the shape, so a greyed icon still tells its kind.
    auto colour = [greyed](QColor c) { return greyed ? QColor(160, 160, 160) : c; };
    switch (index) {
    case 0: // station
        p.setBrush(colour(QColor(60, 100, 170)));
        p.drawRect(2, 2, 12, 8);
        p.drawRect(5, 11, 6, 3);
        break;
    case 3:
    case 4:
    case 5:
    case 6: { // groups: closed or open folder, own settings marked
        p.setBrush(colour(QColor(230, 190, 70)));
        // Odd numbers are closed folders and even ones open: 3 and 4 plain, 5 and 6 with the red
        // dot of own settings.
        if (index == 3 || index == 5)
            p.drawRect(1, 4, 14, 10);
        else
            p.drawPolygon(QPolygon({QPoint(1, 14), QPoint(4, 6), QPoint(15, 6), QPoint(12, 14)}));
        if (index >= 5) {
            p.setBrush(colour(QColor(200, 40, 40)));
            p.drawEllipse(9, 1, 6, 6);
        }
        break;
    }
    case 7:
    case 8:
        p.setBrush(colour(index == 7 ? QColor(40, 150, 60) : QColor(40, 90, 200)));
        p.drawEllipse(3, 3, 10, 10);
        break;
    default: { // databases: a cylinder coloured by kind, a second one when reserved
        // Indexed directly by image number. The empty slots 0 and 3 to 8 belong to images that
        // have their own case above, so they are placeholders that keep the positions right.
        // Numbers 10, 11 and 12 repeat the colours of 1, 2 and 9, their kinds without a reserve.
        const std::array<QColor, 15> colours{QColor(), QColor(70, 130, 200), QColor(140, 90, 190), QColor(), QColor(),
                                             QColor(), QColor(), QColor(), QColor(), QColor(210, 120, 40),
                                             QColor(70, 130, 200), QColor(140, 90, 190), QColor(210, 120, 40),
                                             QColor(60, 160, 140), QColor(120, 120, 60)};
        const QColor c = colours[std::clamp(index, 0, 14)];
        const bool reserved = index >= 10 && index <= 12;
        p.setBrush(colour(c));
        p.drawRect(reserved ? 1 : 3, 4, 9, 10);
        p.drawEllipse(reserved ? 1 : 3, 1, 9, 5);
        if (reserved) {
            p.drawRect(6, 6, 9, 9);
            p.drawEllipse(6, 4, 9, 4);
        }
        break;
    }
    }
    return QIcon(pm);
}
} // namespace

QIcon DBTreeImage(int index, bool greyed) {
    // Icons are drawn on first request and kept, since views ask for them on each repaint. Slots 0
    // to 14 are plain and 15 to 29 greyed: image 7 greyed sits in slot 22. An index out of range
    // is clamped, so 20 yields image 14.
    static std::array<QIcon, 30> cache;
    const int i = std::clamp(index, 0, 14) + (greyed ? 15 : 0);
    if (cache[i].isNull())
        cache[i] = drawImage(std::clamp(index, 0, 14), greyed);
    return cache[i];
}

QString DragSource(const QMimeData *data) {
    return DragSourceOf(data, kDragMime);
}

// The row is searched among the siblings and not stored, so inserting or moving nodes leaves no
// stale numbers. The cost grows with the number of siblings. The root, having no parent, answers
// 0.
int TNode::Row() const {
    if (!Parent)
        return 0;
    for (size_t i = 0; i < Parent->Children.size(); ++i)
        if (Parent->Children[i].get() == this)
            return static_cast<int>(i);
    return 0;
}

// ---- node model ----

TNodeModel::TNodeModel(QString source, QObject *parent) : QAbstractItemModel(parent), Source_(std::move(source)) {}

TNode *TNodeModel::NodeOf(const QModelIndex &index) const {
    return index.isValid() ? static_cast<TNode *>(index.internalPointer()) : nullptr;
}

// The hidden root and null both give the invalid index, which is how Qt names the top level. That
// lets the add, move and delete methods pass the root as a parent like any other node.
QModelIndex TNodeModel::IndexOf(const TNode *node) const {
    if (!node || node == &Root_)
        return {};
    return createIndex(node->Row(), 0, const_cast<TNode *>(node));
}

// A negative or too large pos appends. The parent's Children owns the new node, while obj stays
// with its owner. The returned pointer survives later insertions, because the vector moves
// unique_ptrs and not the nodes themselves.
TNode *TNodeModel::AddNode(TNode *parent, uint8_t kind, void *obj, int pos) {
    if (pos < 0 || pos > static_cast<int>(parent->Children.size()))
        pos = static_cast<int>(parent->Children.size());
    beginInsertRows(IndexOf(parent), pos, pos);
    auto n = std::make_unique<TNode>();
    n->Kind = kind;
    n->Obj = obj;
    n->Parent = parent;
    TNode *raw = n.get();
    parent->Children.insert(parent->Children.begin() + pos, std::move(n));
    endInsertRows();
    return raw;
}

// Null and the root are ignored. The whole subtree is destroyed with the node, so pointers kept to
// it or to its descendants dangle afterwards.
void TNodeModel::DeleteNode(TNode *node) {
    if (!node || !node->Parent)
        return;
    TNode *parent = node->Parent;
    // Taken before the erase: the begin signal needs the row while the node is still in place.
    const int row = node->Row();
    beginRemoveRows(IndexOf(parent), row, row);
    parent->Children.erase(parent->Children.begin() + row);
    endRemoveRows();
}

// pos counts the children as they stand before the move, as beginMoveRows expects. With children A
// B C D, moving A to pos 3 means "before D": once A is taken out the target becomes 2, giving B C
// A D. The node must not be the root, and newParent must not lie inside the node's own subtree.
void TNodeModel::MoveNode(TNode *node, TNode *newParent, int pos) {
    TNode *old = node->Parent;
    const int row = node->Row();
    int dest = std::clamp(pos, 0, static_cast<int>(newParent->Children.size()));
    // Both targets leave the node where it is, and Qt refuses such a move in beginMoveRows, so
    // nothing may be signalled.
    if (old == newParent && (dest == row || dest == row + 1))
        return;
    beginMoveRows(IndexOf(old), row, row, IndexOf(newParent), dest);
    // Ownership is taken out of the slot before the erase; erasing first would destroy the node
    // and its subtree. Pointers to the node stay valid through the move.
    std::unique_ptr<TNode> owned = std::move(old->Children[row]);
    old->Children.erase(old->Children.begin() + row);
    // Taking the node out shifted the later siblings one place up.
    if (old == newParent && dest > row)
        --dest;
    owned->Parent = newParent;
    newParent->Children.insert(newParent->Children.begin() + dest, std::move(owned));
    endMoveRows();
}

// Destroys all nodes but keeps Root_ itself, so a pointer from Root() remains usable. Node
// pointers held elsewhere must be dropped.
void TNodeModel::Clear() {
    beginResetModel();
    Root_.Children.clear();
    endResetModel();
}

// To be called after a node's object changes its name or state, because the view repaints from
// data() only when told. The root has no index and is skipped.
void TNodeModel::NodeChanged(const TNode *node) {
    const QModelIndex i = IndexOf(node);
    if (i.isValid())
        emit dataChanged(i, i);
}

namespace {
// Objects are matched by address. A child is tested before its own subtree and before its later
// siblings, so the first match in display order wins.
TNode *findIn(const TNode &n, const void *obj) {
    for (const auto &c : n.Children) {
        if (c->Obj == obj)
            return c.get();
        if (TNode *f = findIn(*c, obj))
            return f;
    }
    return nullptr;
}
} // namespace

TNode *TNodeModel::Find(const void *obj) const {
    return findIn(Root_, obj);
}

QModelIndex TNodeModel::index(int row, int column, const QModelIndex &parent) const {
    const TNode *p = parent.isValid() ? NodeOf(parent) : &Root_;
    if (!p || row < 0 || row >= static_cast<int>(p->Children.size()) || column != 0)
        return {};
    return createIndex(row, column, p->Children[row].get());
}

QModelIndex TNodeModel::parent(const QModelIndex &child) const {
    const TNode *n = NodeOf(child);
    // Top-level nodes report no parent; otherwise the hidden root would surface in the view as an
    // item.
    if (!n || !n->Parent || n->Parent == &Root_)
        return {};
    return IndexOf(n->Parent);
}

int TNodeModel::rowCount(const QModelIndex &parent) const {
    const TNode *p = parent.isValid() ? NodeOf(parent) : &Root_;
    return p ? static_cast<int>(p->Children.size()) : 0;
}

// The numbers must agree with the cases of drawImage. A reserve turns 1, 2 and 9 into 10, 11 and
// 12; the expanded flag matters for groups alone.
int DBNodeImage(const TNode &node, bool expanded) {
    switch (node.Kind) {
    case nkStation:
        return 0;
    case nkDB: {
        const TJDB *db = node.DB();
        switch (db->Type) {
        case dbkOrdinary:
            return db->Reserving ? 10 : 1;
        case dbkBackLoading:
            return db->Reserving ? 11 : 2;
        case dbkMetering:
            return db->Reserving ? 12 : 9;
        case dbkDerived:
            return 13;
        default:
            return 14;
        }
    }
    case nkGroup: {
        const bool own = node.Group()->OwnCfg;
        return expanded ? (own ? 6 : 4) : (own ? 5 : 3);
    }
    default:
        return 0;
    }
}

bool DBNodeGreyed(const TNode &node) {
    if (node.Kind == nkDB)
        return node.DB()->Cfg.NotWrite;
    // A group is judged by its effective settings, not by its own Cfg field as a database is.
    // Stations are not greyed.
    if (node.Kind == nkGroup)
        return node.Group()->EffectiveCfg().NotWrite;
    return false;
}

QVariant TNodeModel::data(const QModelIndex &index, int role) const {
    const TNode *n = NodeOf(index);
    if (!n)
        return {};
    const bool passports = n->Kind == nkPassport || n->Kind == nkPasspGroup;
    switch (role) {
    case Qt::DisplayRole:
        switch (n->Kind) {
        case nkStation:
            return q(n->Station()->Name);
        case nkDB:
            return q(n->DB()->Name);
        case nkGroup:
            return q(n->Group()->Name);
        case nkPasspGroup:
            return q(n->PasspGroup()->Name);
        case nkPassport:
            return q(n->Passport()->Cipher);
        }
        return {};
    case Qt::DecorationRole:
        if (passports) {
            // ImageIndex points into the borrowed PickerImages list. Without a list, or with an
            // index outside it, the node simply has no icon.
            const int i = n->Kind == nkPassport ? n->Passport()->ImageIndex : n->PasspGroup()->ImageIndex;
            if (PickerImages && i >= 0 && i < PickerImages->size())
                return PickerImages->at(i);
            return {};
        }
        // The model cannot see the view's state, so the open or closed folder comes through the
        // optional IsExpanded callback; when none is set, groups are drawn closed.
        return DBTreeImage(DBNodeImage(*n, IsExpanded && IsExpanded(n)), DBNodeGreyed(*n));
    case Qt::FontRole:
        // The Kind test must precede PasspGroup(), which returns null for other kinds of node.
        if (n->Kind == nkStation || n->Kind == nkDB || (n->Kind == nkPasspGroup && n->PasspGroup()->Kind <= 3)) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ForegroundRole:
        // A passport that already has a parameter is shown grey but can still be selected and
        // dragged, since flags() does not look at this state.
        if (n->Kind == nkPassport && n->Passport()->Param)
            return QBrush(Qt::gray);
        if (n->Kind == nkPasspGroup && n->PasspGroup()->Kind > 3 && !n->PasspGroup()->HasMatching(2))
            return QBrush(Qt::gray);
        if (!passports && DBNodeGreyed(*n))
            return QBrush(Qt::gray);
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags TNodeModel::flags(const QModelIndex &index) const {
    const TNode *n = NodeOf(index);
    // The invalid index stands for the empty area of the view, which thus accepts drops too.
    if (!n)
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    if (n->Kind != nkStation)
        f |= Qt::ItemIsDragEnabled;
    return f;
}

QStringList TNodeModel::mimeTypes() const {
    return {kDragMime};
}

// The dragged indexes are ignored: the data names the source view alone, so the receiver has to
// take the rows from that view's selection. Qt deletes the returned object.
QMimeData *TNodeModel::mimeData(const QModelIndexList &) const {
    auto *d = new QMimeData;
    d->setData(kDragMime, Source_.toUtf8());
    return d;
}

// A group's node is added before its subgroups, because their nodes need it as parent. Nodes keep
// the bare group pointer, so delete the node before the group.
void FillGroupNode(TNodeModel &tree, TNode *node, TDBGroup &group) {
    for (auto &g : group.Groups)
        FillGroupNode(tree, tree.AddNode(node, nkGroup, g.get()), *g);
}

// Adds to whatever dbNode already holds; a second call without clearing would show the groups
// twice.
void FillTree(TNodeModel &tree, TNode *dbNode, TJDB &db) {
    if (!db.Loaded)
        return;
    for (auto &g : db.Groups)
        FillGroupNode(tree, tree.AddNode(dbNode, nkGroup, g.get()), *g);
}

// ---- parameter list ----

TParamListModel::TParamListModel(QObject *parent) : QAbstractItemModel(parent) {}

// The list is borrowed and may be null, which empties the table.
void TParamListModel::SetList(TListDBParams *list) {
    List_ = list;
    Reset();
}

// Rows_ is a snapshot of pointers, so this must run after parameters are added to or removed from
// the list; until then the table shows the old rows.
void TParamListModel::Reset() {
    beginResetModel();
    Rows_.clear();
    if (List_)
        for (auto &p : *List_)
            Rows_.push_back(p.get());
    endResetModel();
    // Sorting sends its own layout signals, which must not fall inside the reset. It brings back
    // the user's last chosen order.
    sort(SortColumn, SortOrder);
}

// Any row out of range gives null, including the -1 of an invalid index.
TDBParam *TParamListModel::ParamAt(int row) const {
    return row >= 0 && row < static_cast<int>(Rows_.size()) ? Rows_[row] : nullptr;
}

int TParamListModel::RowOf(const TDBParam *p) const {
    auto it = std::find(Rows_.begin(), Rows_.end(), p);
    return it == Rows_.end() ? -1 : static_cast<int>(it - Rows_.begin());
}

// Also supplies the sort key of the text columns, so a change in a text changes the order.
QString TParamListModel::ColumnText(const TDBParam &p, int column) {
    switch (column) {
    case 0:
        return QString::number(p.Key.PsId);
    case 1:
        return q(p.TypeName);
    case 2:
        return q(p.Cipher);
    case 3:
        return q(p.Name);
    case 4:
        return QString::number(p.ParID);
    case 5:
        return q(p.ZoneName);
    }
    return {};
}

// The column and order are remembered for the next Reset. Being stable, the sort keeps earlier
// order among equal keys: sorting by cipher and then by type leaves ciphers ordered within a type.
void TParamListModel::sort(int column, Qt::SortOrder order) {
    SortColumn = column;
    SortOrder = order;
    emit layoutAboutToBeChanged();
    std::stable_sort(Rows_.begin(), Rows_.end(), [&](const TDBParam *a, const TDBParam *b) {
        int c;
        // Identifiers compare as numbers; as text, 10 would come before 9. The difference of two
        // comparisons gives -1, 0 or 1 without the overflow a subtraction could bring.
        if (column == 0)
            c = (a->Key.PsId > b->Key.PsId) - (a->Key.PsId < b->Key.PsId);
        else if (column == 4)
            c = (a->ParID > b->ParID) - (a->ParID < b->ParID);
        else
            c = ColumnText(*a, column).compare(ColumnText(*b, column), Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    emit layoutChanged();
}

QModelIndex TParamListModel::index(int row, int column, const QModelIndex &parent) const {
    // The list is flat: a valid parent is itself a row and has no children.
    if (parent.isValid() || row < 0 || row >= static_cast<int>(Rows_.size()) || column < 0 || column >= 6)
        return {};
    return createIndex(row, column, Rows_[row]);
}

int TParamListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Rows_.size());
}

namespace {
// In a derived database a parameter also needs its passport to have a Param; a missing passport
// counts as an orphan as well.
bool orphanOfDerived(const TDBParam &p) {
    return p.DB && p.DB->Type == dbkDerived && (!p.Passport || !p.Passport->Param);
}
} // namespace

QVariant TParamListModel::data(const QModelIndex &index, int role) const {
    const TDBParam *p = ParamAt(index.row());
    if (!p)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return ColumnText(*p, index.column());
    case Qt::DecorationRole:
        if (index.column() == 0 && (p->ValType == 1 || p->ValType == 2))
            return DBTreeImage(p->ValType == 1 ? 7 : 8, false);
        return {};
    case Qt::ForegroundRole:
        if (!p->Passport || orphanOfDerived(*p))
            return QBrush(Qt::red);
        return {};
    case Qt::ToolTipRole:
        // Tested first because orphanOfDerived is also true without a passport, and the missing
        // passport is the more exact message.
        if (!p->Passport)
            return QString::fromUtf8("Паспорт, соответствующий данному параметру, не существует!");
        if (orphanOfDerived(*p))
            return QString::fromUtf8("Параметр первичной БД, соответствующий данному параметру, не существует!");
        return {};
    }
    return {};
}

QVariant TParamListModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal)
        return {};
    // Both arrays follow the column numbers of ColumnText; a new column has to be added in all
    // three places and in the counts of 6.
    static const char *headers[] = {"Ид-р паспорта", "Тип", "Шифр", "Наименование", "Ид-р параметра БД", "Зона"};
    static const char *hints[] = {"Идентификатор паспорта", "Тип паспорта",     "Шифр паспорта",
                                  "Наименование паспорта",  "Идентификатор параметра в БД", "Зона производства"};
    if (section < 0 || section >= 6)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(headers[section]);
    if (role == Qt::ToolTipRole)
        return QString::fromUtf8(hints[section]);
    return {};
}

Qt::ItemFlags TParamListModel::flags(const QModelIndex &index) const {
    // Rows carry no drop flag; the invalid index does, so a drop is meant for the list as a whole.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList TParamListModel::mimeTypes() const {
    return {kDragMime};
}

QMimeData *TParamListModel::mimeData(const QModelIndexList &) const {
    auto *d = new QMimeData;
    d->setData(kDragMime, QByteArray("VTParams"));
    return d;
}

// ---- view ----

TJLgTree::TJLgTree(QWidget *parent) : TDragTree({kDragMime, 4, 8, Qt::CopyAction}, parent) {
    // The same delay as SetHoverExpand(true), so turning hovering off and on again returns to this
    // state.
    setAutoExpandDelay(500);
}

} // namespace jlgcfg
