/*
 * Shows the TREE table as a lazily loaded tree and writes edits, drops and pastes back to it.
 * TAscueTreeModel holds the nodes, each parent owning its children, and InitNode() reads a node's
 * children when something first asks for them. Database work goes through runSQL() under one
 * shared lock, and failures arrive in ErrSQL(), in the catch blocks or at the caller. Edit mode
 * and record names come from a function table, AscueInitPtr or DispAPI. Lookup() hands the search
 * for a linked record to TLkpThread, which queries by itself but touches nodes only on the main
 * thread.
 */
#include "VTAscue.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCollator>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <cstring>
#include <mutex>

#include "DlgSearch.h"
#include "MyDiags.h"
#include "Platform/Cp1251.h"

const char *const kMimeTreeNodes = "application/x-veran-virtual-tree-data";
const char *const kMimeJournalRecords = "application/x-veran-journal-record-ids";

namespace {

// One flag per thread: the lookup thread switches it off for itself, and ErrSQL() then throws
// there instead of opening a box.
thread_local bool t_dialogOnException = true;
const char *const kNoConnection = "Отсутствует соединение с сервером базы данных.";
const char *const kNewGroup = "<новая группа объектов>";
const char *const kNoName = "<без названия>";
const char *const kEmptyStructure = "Структура не содержит ни одного объекта.";
// loadNodeData() reads the columns by position, so this order and its row[] numbers must change
// together.
const char *const kColumns = "SRC, REF, TYP, LNK, CAP, FLD, DIR, CLS";
// Marks the clipboard contents this process put there.
const char *const kMimeOwner = "application/x-veran-virtual-tree-owner";

// The limit counts UTF-16 units, not bytes: 255 Cyrillic letters pass uncut although they take 510
// bytes in UTF-8.
std::string cut255(const std::string &utf8) {
    const QString q = QString::fromStdString(utf8);
    return q.size() > 255 ? q.left(255).toStdString() : utf8;
}

// Recursive because InitNode() holds it while runSQL() locks it again. It is one lock for all
// trees of the process.
std::recursive_mutex &loaderLock() {
    static std::recursive_mutex m;
    return m;
}

// Writes a fixed 256-byte field: a length byte, up to 255 bytes of text in code page 1251, then
// zeros. "abc" becomes 3, the three letters and 252 zeros.
void putText(std::string &out, const std::string &utf8) {
    std::string b = platform::toCp1251(utf8);
    if (b.size() > 255)
        b.resize(255);
    char field[256] = {};
    field[0] = static_cast<char>(b.size());
    std::memcpy(field + 1, b.data(), b.size());
    out.append(field, 256);
}
// Lowest byte first on any machine: 0x01020304 is written as 04 03 02 01. Negative values keep
// their low bytes, so -2 as int8_t is FE.
template <class T> void putInt(std::string &out, T v) {
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF));
}
// Does not check bounds, so callers compare the remaining length first. The cast through uint8_t
// keeps a byte above 7F from spreading its sign into the higher bytes.
template <class T> T getInt(std::string_view b, size_t &at) {
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<uint64_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
    at += sizeof(T);
    return static_cast<T>(v);
}
std::string getText(std::string_view b, size_t &at) {
    const size_t n = static_cast<uint8_t>(b[at]);
    std::string t = platform::fromCp1251(b.substr(at + 1, n));
    // Skips the whole field whatever the text length, which keeps the following fields aligned.
    at += 256;
    return t;
}

} // namespace

bool GVDialogOnException() { return t_dialogOnException; }
void SetGVDialogOnException(bool on) { t_dialogOnException = on; }

// Fixed layout of 539 bytes: two texts of 256 and 27 bytes of integers. The order has to match
// LoadNodeImage() field for field.
std::string SaveNodeImage(const TTreeData &d) {
    std::string out;
    putInt<int32_t>(out, d.ObjSrc);
    putInt<int32_t>(out, d.ObjRef);
    putInt<int8_t>(out, d.ObjType);
    putInt<int32_t>(out, d.ObjLink);
    putText(out, d.ObjCapt);
    putInt<int32_t>(out, d.ObjFld);
    putInt<int8_t>(out, d.ObjDir);
    putText(out, d.ObjName);
    putInt<int8_t>(out, d.ObjData);
    putInt<int32_t>(out, d.ObjClass);
    putInt<int32_t>(out, 0); // the working pointer is never carried
    return out;
}

// Fills a local record and assigns it only at the end, so d is untouched when the image is too
// short or has a type out of range.
bool LoadNodeImage(std::string_view b, TTreeData &d) {
    if (b.size() < kNodeImageSize)
        return false;
    size_t at = 0;
    TTreeData r;
    r.ObjSrc = getInt<int32_t>(b, at);
    r.ObjRef = getInt<int32_t>(b, at);
    r.ObjType = getInt<int8_t>(b, at);
    r.ObjLink = getInt<int32_t>(b, at);
    r.ObjCapt = getText(b, at);
    r.ObjFld = getInt<int32_t>(b, at);
    r.ObjDir = getInt<int8_t>(b, at);
    r.ObjName = getText(b, at);
    r.ObjData = getInt<int8_t>(b, at);
    r.ObjClass = getInt<int32_t>(b, at);
    // Steps over the pointer slot, which the writer fills with zero.
    at += 4;
    // Types run from 0 to 2; a negative one marks a node whose children could not be read, and
    // that mark may travel in an image.
    if (r.ObjType < -2 || r.ObjType > 2)
        return false;
    r.ObjPnt = nullptr;
    d = std::move(r);
    return true;
}

QByteArray EncodeRecordIds(const std::vector<int32_t> &ids) {
    std::string out;
    for (int32_t id : ids)
        putInt<int32_t>(out, id);
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

std::vector<int32_t> DecodeRecordIds(const QByteArray &bytes) {
    std::vector<int32_t> ids;
    const std::string_view b(bytes.constData(), static_cast<size_t>(bytes.size()));
    // Leftover bytes that do not fill an id are ignored: 10 bytes give two ids.
    for (size_t at = 0; at + 4 <= b.size();)
        ids.push_back(getInt<int32_t>(b, at));
    return ids;
}

// Scans the siblings, so the cost grows with their number. The top node, without a parent, gives
// 0; a node its parent does not hold gives -1.
int TAscueNode::row() const {
    if (!Parent)
        return 0;
    for (size_t i = 0; i < Parent->Children.size(); ++i)
        if (Parent->Children[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Model

TAscueTreeModel::TAscueTreeModel(TVTAscue *tree) : QAbstractItemModel(tree), m_tree(tree) { m_root.Initialized = true; }

// An invalid index stands for the hidden root. Any other index carries a raw node pointer, so it
// must not be used after that node is deleted.
TAscueNode *TAscueTreeModel::node(const QModelIndex &i) const {
    return i.isValid() ? static_cast<TAscueNode *>(i.internalPointer()) : &m_root;
}

QModelIndex TAscueTreeModel::indexOf(const TAscueNode *n, int column) const {
    if (!n || n == &m_root)
        return {};
    return createIndex(n->row(), column, const_cast<TAscueNode *>(n));
}

QModelIndex TAscueTreeModel::index(int row, int column, const QModelIndex &parent) const {
    TAscueNode *p = node(parent);
    // May run a query: a node's children are read the first time the view asks about them.
    m_tree->InitNode(p);
    if (row < 0 || static_cast<size_t>(row) >= p->Children.size() || column < 0 || column > 1)
        return {};
    return createIndex(row, column, p->Children[static_cast<size_t>(row)].get());
}

QModelIndex TAscueTreeModel::parent(const QModelIndex &child) const {
    const TAscueNode *n = node(child);
    if (!child.isValid() || !n->Parent || n->Parent == &m_root)
        return {};
    return createIndex(n->Parent->row(), 0, n->Parent);
}

int TAscueTreeModel::rowCount(const QModelIndex &parent) const {
    // In Qt models only column 0 carries children; without this test each branch would also hang
    // under column 1.
    if (parent.column() > 0)
        return 0;
    TAscueNode *p = node(parent);
    m_tree->InitNode(p);
    return static_cast<int>(p->Children.size());
}

int TAscueTreeModel::columnCount(const QModelIndex &) const { return 2; }

// The view asks this to draw expand marks, so merely showing a node already loads its children.
bool TAscueTreeModel::hasChildren(const QModelIndex &parent) const { return rowCount(parent) > 0; }

QString TAscueTreeModel::displayText(const TAscueNode *n, int column) const {
    if (column != 0)
        return {};
    const TTreeData &d = n->Data;
    // A linked node shows its caption and the record's name, as in "Ввод 1 : Фидер", or the name
    // alone if the caption is empty. A negative type fails this test, so a node whose children
    // failed to load shows just its caption.
    if ((d.ObjType == 1 || d.ObjType == 2) && d.ObjLink != 0)
        return d.ObjCapt.empty() ? QString::fromStdString(d.ObjName)
                                 : QString::fromStdString(d.ObjCapt + " : " + d.ObjName);
    return QString::fromStdString(d.ObjCapt);
}

QVariant TAscueTreeModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return {};
    const TAscueNode *n = node(index);
    const TTreeData &d = n->Data;
    switch (role) {
    case Qt::DisplayRole:
        return displayText(n, index.column());
    case Qt::EditRole:
        return QString::fromStdString(d.ObjCapt);
    case Qt::DecorationRole:
        if (index.column() == 0 && d.ObjClass >= 0 && static_cast<size_t>(d.ObjClass) < m_tree->StateImages.size())
            return m_tree->StateImages[static_cast<size_t>(d.ObjClass)];
        if (index.column() == 1) {
            // Picks the direction picture: 0 for a positive direction, 1 for none, 2 for a
            // negative one.
            const size_t i = d.ObjDir >= 1 ? 0 : d.ObjDir == 0 ? 1 : 2;
            if (i < m_tree->Images.size())
                return m_tree->Images[i];
        }
        return {};
    case Qt::ToolTipRole: {
        if (index.column() == 1) {
            QString hint = d.ObjDir >= 1   ? QStringLiteral("положительное направление энергии - \"от шины\"")
                           : d.ObjDir < 0 ? QStringLiteral("положительное направление энергии - \"к шине\"")
                                          : QStringLiteral("объект не связан со справочниками");
            if (n == m_tree->FocusedNode() && d.ObjDir != 0 && m_tree->EditMode())
                hint += QStringLiteral("\n\rдвойной щелчок - изменение положительного направления энергии");
            return hint;
        }
        if (n->Cut)
            return QStringLiteral("объект (и его подобъекты) помещены в буфер копирования/перемещения");
        return {};
    }
    case Qt::FontRole: {
        QFont f = m_tree->font();
        f.setBold(n->Cut);
        // The negative type is included so that the underline stays when loading the children has
        // failed.
        f.setUnderline(d.ObjType == 2 || d.ObjType == -2);
        return f;
    }
    case Qt::ForegroundRole:
        if (n->Cut) {
            const bool selected = m_tree->selectionModel() && m_tree->selectionModel()->isSelected(index);
            return QColor(selected && m_tree->hasFocus() ? Qt::yellow : QColor(0x80, 0, 0));
        }
        return {};
    default:
        return {};
    }
}

QVariant TAscueTreeModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole && section == 0)
        return QStringLiteral("объект");
    // The icon depends on the focused node, which is why currentChanged() repaints the header.
    if (role == Qt::DecorationRole && section == 1) {
        const TAscueNode *f = m_tree->FocusedNode();
        if (f && f->Data.ObjLink > 0 && !m_tree->Images.empty())
            return m_tree->Images[0];
    }
    return {};
}

bool TAscueTreeModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.column() != 0)
        return false;
    TAscueNode *n = node(index);
    const std::string text = cut255(value.toString().toStdString());
    // An unchanged caption causes no database write.
    if (text == n->Data.ObjCapt)
        return false;
    // A linked node may have an empty caption, since its record name is shown instead; an unlinked
    // one would become blank and gets a placeholder.
    n->Data.ObjCapt = text.empty() && !m_tree->IsNodeLinked(n) ? kNoName : text;
    m_tree->SaveNodeData(n);
    return true;
}

Qt::ItemFlags TAscueTreeModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (index.column() == 0 && m_tree->EditMode())
        f |= Qt::ItemIsEditable;
    return f;
}

QStringList TAscueTreeModel::mimeTypes() const {
    return {QString::fromLatin1(kMimeTreeNodes), QString::fromLatin1(kMimeJournalRecords)};
}

// Destroys all nodes. Raw pointers kept elsewhere, such as the clipboard list, have to be dropped
// first, as SetRootValue() does.
void TAscueTreeModel::reset() {
    beginResetModel();
    m_root.Children.clear();
    m_root.Initialized = true;
    endResetModel();
}

// A negative row, or one past the end, appends. The returned pointer stays owned by the parent and
// is valid until the node is removed.
TAscueNode *TAscueTreeModel::insertChild(TAscueNode *parent, int row, TTreeData d) {
    // Loads the existing children first, so that the row is counted among all of them and a later
    // load does not add to a half-filled list.
    m_tree->InitNode(parent);
    const int at = row < 0 || static_cast<size_t>(row) > parent->Children.size()
                       ? static_cast<int>(parent->Children.size())
                       : row;
    beginInsertRows(indexOf(parent), at, at);
    auto n = std::make_unique<TAscueNode>();
    n->Data = std::move(d);
    n->Parent = parent;
    TAscueNode *raw = n.get();
    parent->Children.insert(parent->Children.begin() + at, std::move(n));
    endInsertRows();
    return raw;
}

void TAscueTreeModel::removeNode(TAscueNode *n) {
    TAscueNode *p = n->Parent;
    const int r = n->row();
    beginRemoveRows(indexOf(p), r, r);
    // Frees the node with its whole subtree; n is dangling from here on.
    p->Children.erase(p->Children.begin() + r);
    endRemoveRows();
}

// Drops the children and reads them again. InitNode() fills the list without telling the views, so
// the result is taken out and put back between beginInsertRows() and endInsertRows().
void TAscueTreeModel::reloadChildren(TAscueNode *n) {
    const QModelIndex idx = indexOf(n);
    if (!n->Children.empty()) {
        beginRemoveRows(idx, 0, static_cast<int>(n->Children.size()) - 1);
        n->Children.clear();
        endRemoveRows();
    }
    n->Initialized = false;
    m_tree->InitNode(n);
    std::vector<std::unique_ptr<TAscueNode>> loaded = std::move(n->Children);
    n->Children.clear();
    if (loaded.empty())
        return;
    beginInsertRows(idx, 0, static_cast<int>(loaded.size()) - 1);
    n->Children = std::move(loaded);
    endInsertRows();
}

// Moves the node within the tree without touching the database; row -1 means the end.
void TAscueTreeModel::moveNode(TAscueNode *n, TAscueNode *newParent, int row) {
    TAscueNode *p = n->Parent;
    const int from = n->row();
    m_tree->InitNode(newParent);
    int to = row < 0 ? static_cast<int>(newParent->Children.size()) : row;
    // Both positions describe the place the node already has, and Qt refuses such a move.
    if (p == newParent && (to == from || to == from + 1))
        return;
    // Qt also refuses to move a node into its own subtree; nothing has been changed at that point.
    if (!beginMoveRows(indexOf(p), from, from, indexOf(newParent), to))
        return;
    std::unique_ptr<TAscueNode> owned = std::move(p->Children[static_cast<size_t>(from)]);
    p->Children.erase(p->Children.begin() + from);
    // Qt counts the target row before the removal. Moving row 1 to 4 under the same parent erases
    // row 1 first, so the insertion point becomes 3.
    if (p == newParent && to > from)
        --to;
    owned->Parent = newParent;
    newParent->Children.insert(newParent->Children.begin() + std::min<size_t>(to, newParent->Children.size()),
                               std::move(owned));
    endMoveRows();
}

void TAscueTreeModel::nodeChanged(TAscueNode *n) {
    emit dataChanged(indexOf(n, 0), indexOf(n, 1));
}

// Sorts one level by displayed text and leaves deeper levels as they are; equal texts keep their
// order.
void TAscueTreeModel::sortChildren(TAscueNode *parent, Qt::SortOrder order) {
    if (!parent || parent->Children.size() < 2)
        return;
    emit layoutAboutToBeChanged({indexOf(parent)});
    const QModelIndexList before = persistentIndexList();
    // Holds node and column of each persistent index, because the row numbers change with the
    // sort. The new indexes are built from the nodes afterwards, which keeps selection, focus and
    // expanded branches on the right rows.
    std::vector<std::pair<TAscueNode *, int>> held;
    for (const QModelIndex &i : before)
        held.emplace_back(node(i), i.column());
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseSensitive);
    std::stable_sort(parent->Children.begin(), parent->Children.end(), [&](const auto &a, const auto &b) {
        const int c = collator.compare(displayText(a.get(), 0), displayText(b.get(), 0));
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QModelIndexList after;
    for (const auto &[n, col] : held)
        after << indexOf(n, col);
    changePersistentIndexList(before, after);
    emit layoutChanged({indexOf(parent)});
}

// ---------------------------------------------------------------------------------------------
// Editor

TVTMaskEditor::TVTMaskEditor(TVTAscue *tree) : QStyledItemDelegate(tree), m_tree(tree) {}

QWidget *TVTMaskEditor::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &i) const {
    if (i.column() != 0)
        return nullptr;
    auto *e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("TVTMaskEditor"));
    e->setMaxLength(255);
    // While this is set, paint() draws the object name in the half of the cell the editor leaves
    // free; destroyEditor() clears it.
    m_tree->EdittingNode = m_tree->Model()->node(i);
    return e;
}

void TVTMaskEditor::setEditorData(QWidget *editor, const QModelIndex &i) const {
    static_cast<QLineEdit *>(editor)->setText(i.data(Qt::EditRole).toString());
}

void TVTMaskEditor::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &i) const {
    model->setData(i, static_cast<QLineEdit *>(editor)->text(), Qt::EditRole);
}

void TVTMaskEditor::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &o, const QModelIndex &) const {
    // The left half of the cell; the right half shows the object name.
    QRect r = o.rect;
    r.setRight(r.left() + (r.width()) / 2);
    editor->setGeometry(r);
}

bool TVTMaskEditor::eventFilter(QObject *editor, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if ((k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) && k->modifiers() == Qt::NoModifier) {
            // Posted and not sent, so the tree handles the key after this filter has returned;
            // moving to another row can close the editor that is still handling the event.
            QApplication::postEvent(m_tree, new QKeyEvent(QEvent::KeyPress, k->key(), Qt::NoModifier));
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}

void TVTMaskEditor::destroyEditor(QWidget *editor, const QModelIndex &index) const {
    m_tree->EdittingNode = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

void TVTMaskEditor::paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) const {
    QStyledItemDelegate::paint(p, o, i);
    const TAscueNode *n = m_tree->Model()->node(i);
    if (i.column() != 0 || n != m_tree->EdittingNode || n->Data.ObjName.empty())
        return;
    QRect area = o.rect;
    area.setLeft(o.rect.left() + o.rect.width() / 2 + 2);
    p->save();
    p->fillRect(area, o.palette.base());
    QString text = QStringLiteral(": ") + QString::fromStdString(n->Data.ObjName);
    const QFontMetrics fm(o.font);
    // Each pass replaces the last four characters with three dots, one character shorter in total:
    // ": Фидер" becomes ": Ф...". The loop stops at four characters even if the text is still too
    // wide.
    while (text.size() > 4 && fm.horizontalAdvance(text) > area.width() - 5)
        text = text.left(text.size() - 4) + QStringLiteral("...");
    p->setPen(QColor(0x80, 0, 0));
    p->drawText(area.adjusted(3, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    p->restore();
}

// ---------------------------------------------------------------------------------------------
// Tree

TVTAscue::TVTAscue(QWidget *owner) : QTreeView(owner) {
    setObjectName(QStringLiteral("VTAscue"));
    m_model = new TAscueTreeModel(this);
    setModel(m_model);
    setItemDelegate(new TVTMaskEditor(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setAutoScroll(true);
    // Qt's own sorting stays off, because a header click here sorts just the siblings of the
    // focused node.
    setSortingEnabled(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::Fixed);
    header()->resizeSection(1, 24);
    header()->setSortIndicator(0, Qt::AscendingOrder);
    header()->setSortIndicatorShown(false);
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section != 0)
            return;
        // The first click after a change of focus sorts ascending, since currentChanged() hides
        // the indicator; further clicks alternate.
        const Qt::SortOrder order = header()->isSortIndicatorShown() && header()->sortIndicatorOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        header()->setSortIndicator(0, order);
        header()->setSortIndicatorShown(true);
        if (TAscueNode *f = FocusedNode())
            m_model->sortChildren(f->Parent, order);
    });
}

TVTAscue::~TVTAscue() = default;

// A database set on the tree itself takes precedence over the one in the function table.
fb::Attachment *TVTAscue::Database() const {
    if (m_db)
        return m_db;
    const TASCUEAddonInit *api = AscueInitPtr ? AscueInitPtr : &DispAPI;
    return static_cast<fb::Attachment *>(api->IBDBDisp);
}

bool TVTAscue::EditMode() const {
    const TASCUEAddonInit *api = AscueInitPtr ? AscueInitPtr : &DispAPI;
    return api->EditMode != 0;
}

// Reconnects with the attachment's own parameters if needed and then pings it, because an open
// handle may belong to a dead server. Any failure ends as EDBConnection.
void TVTAscue::checkConnection() {
    fb::Attachment *db = Database();
    bool ok = false;
    try {
        if (db && !db->connected())
            db->attach(db->params());
        ok = db && db->connected() && db->ping();
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        QApplication::beep();
        throw EDBConnection(kNoConnection);
    }
}

// Runs one statement in its own transaction under the shared lock. The rows are copied out before
// the commit, so callers may work on them after the lock is gone. Several calls are not atomic
// together.
std::vector<fb::Row> TVTAscue::runSQL(const std::string &sql, const fb::Params &params) {
    std::lock_guard<std::recursive_mutex> lock(loaderLock());
    checkConnection();
    std::vector<fb::Row> rows;
    fb::Transaction tr(*Database());
    fb::Statement st(tr, sql);
    for (size_t i = 0; i < params.size(); ++i)
        st.bind(static_cast<int>(i), params[i]);
    st.execute();
    if (st.columnCount() > 0)
        while (st.fetch())
            rows.push_back(st.row());
    tr.commit();
    return rows;
}

// Reports a failed statement and ends edit mode. After showing the box it returns normally, so
// callers must handle the failure themselves; with dialogs off for the thread it throws instead.
void TVTAscue::ErrSQL(const std::string &sql, const std::exception *e) {
    QString msg = QStringLiteral("Ошибка выполнения SQL-запроса:\n\r") + QString::fromStdString(sql);
    if (e && *e->what())
        msg += QStringLiteral("\n\r") + QString::fromUtf8(e->what());
    TASCUEAddonInit *api = AscueInitPtr ? AscueInitPtr : &DispAPI;
    if (api->EditMode) {
        msg += QStringLiteral("\n\r(Режим редактирования недопустим.)");
        api->EditMode = 0;
    }
    // The modal box runs an event loop, and a repaint may start another query that fails. This
    // keeps boxes from stacking up.
    if (m_errorShown)
        return;
    if (!GVDialogOnException())
        throw EDBConnection(msg.toStdString());
    m_errorShown = true;
    MsgDbErr(msg, dbiWarning);
    m_errorShown = false;
}

// Tests the connection before an edit. A failure switches edit mode off in either case; silent
// only suppresses the box.
bool TVTAscue::TryEdit(bool silent) {
    try {
        std::lock_guard<std::recursive_mutex> lock(loaderLock()); // the lookup thread shares the connection
        checkConnection();
        return true;
    } catch (...) {
        if (!silent)
            MsgDbErr(QStringLiteral("Отсутствует соединение с сервером базы данных. Режим редактирования недоступен."),
                     dbiWarning);
        TASCUEAddonInit *api = AscueInitPtr ? AscueInitPtr : &DispAPI;
        api->EditMode = 0;
        return false;
    }
}

void TVTAscue::loadNodeData(const fb::Row &row, TTreeData &d) {
    d = TTreeData{};
    d.ObjSrc = static_cast<int32_t>(fb::asInt(row[0]));
    d.ObjRef = static_cast<int32_t>(fb::asInt(row[1]));
    // The sign is an in-memory mark for a failed load, so a stored negative value is read as its
    // plain type.
    d.ObjType = static_cast<int8_t>(std::abs(fb::asInt(row[2])));
    d.ObjCapt = cut255(platform::fromCp1251(fb::asText(row[4])));
    d.ObjClass = static_cast<int32_t>(fb::asInt(row[7], -1));
    // A plain group keeps the default link fields of TTreeData and skips the name lookup.
    if (d.ObjType != 0) {
        const int32_t lnk = static_cast<int32_t>(fb::asInt(row[3]));
        d.ObjLink = lnk;
        d.ObjFld = static_cast<int32_t>(fb::asInt(row[5]));
        // Without a valid link the stored direction is ignored and 1 is used.
        d.ObjDir = lnk >= 1 ? static_cast<int8_t>(fb::asInt(row[6])) : 1;
        NodeSetObjName(d);
    }
}

// Fetches the record's name through the function table. Problems end up in the name itself: a
// missing table gives a fixed text and an exception its message in angle brackets, so the tree can
// still be drawn.
void TVTAscue::NodeSetObjName(TTreeData &d) {
    const TASCUEAddonInit *api = AscueInitPtr;
    if (!api) {
        d.ObjName = "<нет связи с БД Диспетчера>";
        return;
    }
    int32_t field;
    // Field -1 means the default name field for the record's type; another number picks a specific
    // field.
    if (d.ObjType == 1)
        field = d.ObjFld == -1 ? api->IDFieldNameTU : d.ObjFld;
    else if (d.ObjType == 2)
        field = d.ObjFld == -1 ? api->IDFieldNameUSPD : d.ObjFld;
    else
        return;
    try {
        const char *v = api->GetRecFieldValue ? api->GetRecFieldValue(d.ObjLink, field) : "";
        d.ObjName = cut255(QString::fromStdString(platform::fromCp1251(v ? v : "")).trimmed().toStdString());
    } catch (const std::exception &e) {
        d.ObjName = std::string("<") + e.what() + ">";
    }
}

void TVTAscue::NodeSetObjName(TAscueNode *node) {
    if (!node)
        return;
    NodeSetObjName(node->Data);
    m_model->nodeChanged(node);
}

// Loads the children once. They are added without row signals, because the model calls this before
// it reports any rows of the node; code that loads after that has to wrap the change, as
// reloadChildren() does.
void TVTAscue::InitNode(TAscueNode *n) {
    if (!n || n->Initialized)
        return;
    // Set before the query: a repaint during the error box must not start the same load again.
    n->Initialized = true;
    if (n == m_model->root())
        return;
    std::lock_guard<std::recursive_mutex> lock(loaderLock());
    // A top-level row refers to itself. Without the second condition it would be its own child and
    // loading would never reach an end.
    const std::string sql = std::string("select ") + kColumns + " from TREE where REF = ? and REF <> SRC";
    try {
        for (const fb::Row &row : runSQL(sql, {int64_t{n->Data.ObjSrc}})) {
            auto c = std::make_unique<TAscueNode>();
            loadNodeData(row, c->Data);
            c->Parent = n;
            n->Children.push_back(std::move(c));
        }
    } catch (const std::exception &e) {
        // Marks the failed load, for example 2 becomes -2. mouseDoubleClickEvent() tries such a
        // node again.
        n->Data.ObjType = static_cast<int8_t>(-n->Data.ObjType);
        ErrSQL(sql, &e);
    }
}

void TVTAscue::SetRootValue(int32_t v) {
    // The value already shown is not loaded twice, except 0, which reloads the full structure.
    if (v == -1 || (v == FRootValue && v != 0))
        return;
    // These hold raw node pointers, which the reset below would leave dangling.
    FClipboardNode = nullptr;
    FClipboardNodes.clear();
    if (!TryEdit(true)) {
        const EDBConnection e(kNoConnection);
        ErrSQL("", &e);
        return;
    }
    m_model->reset();
    FRootValue = v;
    // Zero selects the top-level rows, which refer to themselves; another value selects that one
    // row as the top of a partial tree.
    const std::string sql = std::string("select ") + kColumns + " from TREE where " + (v == 0 ? "REF = SRC" : "SRC = ?");
    std::vector<fb::Row> rows;
    try {
        rows = runSQL(sql, v == 0 ? fb::Params{} : fb::Params{int64_t{v}});
    } catch (const std::exception &e) {
        ErrSQL(sql, &e);
        return;
    }
    for (const fb::Row &row : rows) {
        TTreeData d;
        loadNodeData(row, d);
        m_model->insertChild(m_model->root(), -1, std::move(d));
    }
    if (!rows.empty()) {
        FocuseNode(m_model->root()->Children.front().get());
        return;
    }
    if (v == 0) {
        MsgInfo(QString::fromUtf8(kEmptyStructure));
    } else if (MsgYesNo(QStringLiteral("Запрошенная часть структуры не содержит ни одного объекта.\n\rПоказать полную "
                                       "структуру?"))) {
        // Recurses once at most, because the call with 0 takes the other branch when it finds
        // nothing.
        SetRootValue(0);
        return;
    }
    InsNode(nullptr, true, true, kNewGroup);
    AutoSorting(true);
}

void TVTAscue::Rebuild(TAscueNode *node) { SetRootValue(node ? node->Data.ObjSrc : 0); }

// Refreshes the node's own fields; its loaded children stay as they are. False means the row is
// gone or the query failed.
bool TVTAscue::LoadNode(TAscueNode *node) {
    if (!node)
        return false;
    const std::string sql = std::string("select ") + kColumns + " from TREE where SRC = ?";
    try {
        const auto rows = runSQL(sql, {int64_t{node->Data.ObjSrc}});
        if (rows.empty())
            return false;
        loadNodeData(rows.front(), node->Data);
        m_model->nodeChanged(node);
        return true;
    } catch (const std::exception &e) {
        ErrSQL(sql, &e);
        return false;
    }
}

// Writes the whole record by its id. A negative type is made positive first, so the failed-load
// mark does not reach the table.
void TVTAscue::SaveNodeData(TAscueNode *node) {
    if (!node)
        return;
    TTreeData &d = node->Data;
    if (d.ObjType < 0)
        d.ObjType = static_cast<int8_t>(-d.ObjType);
    const std::string sql =
        "update TREE set REF = ?, TYP = ?, LNK = ?, FLD = ?, CAP = ?, DIR = ?, CLS = ? where SRC = ?";
    try {
        // The values follow the order of the statement, where FLD comes before CAP; the insert in
        // InsNewNode() has them the other way round.
        runSQL(sql, {int64_t{d.ObjRef}, int64_t{d.ObjType}, int64_t{d.ObjLink}, int64_t{d.ObjFld},
                     platform::toCp1251(d.ObjCapt), int64_t{d.ObjDir}, int64_t{d.ObjClass}, int64_t{d.ObjSrc}});
    } catch (const std::exception &e) {
        ErrSQL(sql, &e);
    }
    // Sent even after a failed update, since the node in memory has changed already.
    m_model->nodeChanged(node);
}

bool TVTAscue::InsNewNode(const TTreeData &d) {
    const std::string sql = "insert into TREE (SRC, REF, TYP, LNK, CAP, FLD, DIR, CLS) values (?, ?, ?, ?, ?, ?, ?, ?)";
    try {
        runSQL(sql, {int64_t{d.ObjSrc}, int64_t{d.ObjRef}, int64_t{d.ObjType}, int64_t{d.ObjLink},
                     platform::toCp1251(d.ObjCapt), int64_t{d.ObjFld}, int64_t{d.ObjDir}, int64_t{d.ObjClass}});
        return true;
    } catch (const std::exception &e) {
        ErrSQL(sql, &e);
        return false;
    }
}

// Takes the next number from the database generator, or -1 on failure. Each call uses up a number,
// whether or not a row is inserted with it.
int32_t TVTAscue::GetNewSrcValue() {
    const std::string sql = "select GEN_ID(GEN_TREE_ID, 1) from RDB$DATABASE";
    try {
        const auto rows = runSQL(sql);
        return rows.empty() ? -1 : static_cast<int32_t>(fb::asInt(rows.front()[0], -1));
    } catch (const std::exception &e) {
        ErrSQL(sql, &e);
        return -1;
    }
}

// Creates a group, saves it, focuses it and optionally opens the caption editor. Returns the node,
// or nullptr if EAbort came before it was inserted.
TAscueNode *TVTAscue::InsNode(TAscueNode *parent, bool edit, bool asRoot, const std::string &caption) {
    TAscueNode *n = nullptr;
    try {
        TTreeData d;
        d.ObjSrc = GetNewSrcValue();
        // A root refers to itself and a child to its parent. Without a parent, a partial tree
        // supplies its top id: with FRootValue 40 the new row gets REF 40, while in the full
        // structure it gets its own id.
        d.ObjRef = asRoot ? d.ObjSrc : parent ? parent->Data.ObjSrc : FRootValue != 0 ? FRootValue : d.ObjSrc;
        d.ObjCapt = cut255(caption);
        TAscueNode *in = asRoot || !parent ? m_model->root() : parent;
        // The node enters the model before the table. insertChild() may load the parent's
        // children, and a row already saved would be read back as a second node.
        n = m_model->insertChild(in, -1, d);
        InsNewNode(n->Data);
        clearSelection();
        FocuseNode(n);
        if (parent && !asRoot) {
            expand(m_model->indexOf(parent));
            // Sorting can change the row, so the index for scrolling and editing is built
            // afterwards.
            Resort(parent);
        }
    } catch (const EAbort &) {
    }
    if (edit && n) {
        scrollTo(m_model->indexOf(n));
        QTreeView::edit(m_model->indexOf(n));
    }
    return n;
}

// Adds a node for a directory record, type 1 or 2, with the default name field. A null parent
// makes it a top-level node that refers to itself.
TAscueNode *TVTAscue::AddNewLinkedNode(TAscueNode *parent, int32_t record, int8_t kind) {
    TTreeData d;
    d.ObjSrc = GetNewSrcValue();
    if (d.ObjSrc < 0)
        return nullptr;
    d.ObjRef = parent ? parent->Data.ObjSrc : d.ObjSrc;
    d.ObjType = kind;
    d.ObjDir = 2;
    d.ObjLink = record;
    d.ObjFld = -1;
    NodeSetObjName(d);
    TAscueNode *n = m_model->insertChild(parent ? parent : m_model->root(), -1, d);
    InsNewNode(n->Data);
    return n;
}

void TVTAscue::AddDropppedTUs(TAscueNode *node) {
    const TASCUEAddonInit *api = AscueInitPtr ? AscueInitPtr : &DispAPI;
    if (!node || !api->GetListTUfromUSPD)
        return;
    std::vector<int32_t> ids;
    // The table function fills the vector through two plain callbacks with &ids as their context,
    // so the list must not be used after this function ends.
    TAscueIntList list{&ids, [](void *c) { static_cast<std::vector<int32_t> *>(c)->clear(); },
                       [](void *c, int32_t v) { static_cast<std::vector<int32_t> *>(c)->push_back(v); }};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int32_t rc = api->GetListTUfromUSPD(node->Data.ObjLink, &list);
    QApplication::restoreOverrideCursor();
    if (rc != 0)
        return;
    for (int32_t id : ids)
        AddNewLinkedNode(node, id, 1);
}

// Deletes the row first; if that fails, the tree stays as it was. An emptied tree at once gets a
// new group.
void TVTAscue::DelNode(TAscueNode *node) {
    if (!node)
        return;
    const std::string sql = "delete from TREE where SRC = ?";
    try {
        runSQL(sql, {int64_t{node->Data.ObjSrc}});
    } catch (const std::exception &e) {
        ErrSQL(sql, &e);
        return;
    }
    TAscueNode *p = node->Parent;
    const int r = node->row();
    // Chosen before the removal frees the node: the next sibling, else the previous one, else the
    // parent. Deleting the last of A, B, C moves the focus to B.
    TAscueNode *next = nullptr;
    if (static_cast<size_t>(r + 1) < p->Children.size())
        next = p->Children[static_cast<size_t>(r + 1)].get();
    else if (r > 0)
        next = p->Children[static_cast<size_t>(r - 1)].get();
    else if (p != m_model->root())
        next = p;
    // The clipboard may point at the node or into its subtree, which removeNode() is about to
    // free.
    if (FClipboardNode == node || IsSubChild(node, FClipboardNode))
        FClipboardNode = nullptr;
    FClipboardNodes.clear();
    m_model->removeNode(node);
    if (next)
        FocuseNode(next);
    if (m_model->root()->Children.empty()) {
        MsgInfo(QString::fromUtf8(kEmptyStructure));
        InsNode(nullptr, true, true, kNewGroup);
    }
}

// Turns a linked node back into a plain group and keeps its caption.
void TVTAscue::UnlinkNode(TAscueNode *node) {
    if (!node)
        return;
    TTreeData &d = node->Data;
    d.ObjType = 0;
    d.ObjLink = d.ObjFld = 0;
    d.ObjDir = 0;
    d.ObjName.clear();
    d.ObjData = -1;
    d.ObjPnt = nullptr;
    // The record name is no longer shown, so an empty caption would leave a blank row. The
    // placeholder is then opened for editing.
    if (d.ObjCapt.empty())
        d.ObjCapt = kNoName;
    SaveNodeData(node);
    FocuseNode(node);
    if (d.ObjCapt == kNoName)
        QTreeView::edit(m_model->indexOf(node));
}

void TVTAscue::SetLookupFld(TAscueNode *node, int32_t field) {
    if (!node || field == node->Data.ObjFld)
        return;
    node->Data.ObjFld = field;
    NodeSetObjName(node->Data);
    SaveNodeData(node);
}

// True when b lies anywhere below a. The order of the arguments matters, and a node is not below
// itself.
bool TVTAscue::IsSubChild(const TAscueNode *a, const TAscueNode *b) const {
    if (!a || !b)
        return false;
    for (const TAscueNode *p = b->Parent; p; p = p->Parent)
        if (p == a)
            return true;
    return false;
}

// Looks at the direct children of one parent. On a hit it also moves the focus to that node, which
// DropRecords() relies on to name it in its question.
bool TVTAscue::IsDuplicate(int32_t record, TAscueNode *parent) {
    TAscueNode *p = parent ? parent : m_model->root();
    InitNode(p);
    for (const auto &c : p->Children)
        if (c->Data.ObjType != 0 && c->Data.ObjLink == record) {
            FocuseNode(c.get());
            return true;
        }
    return false;
}

void TVTAscue::FocuseNode(TAscueNode *n) {
    if (!n || n == m_model->root())
        return;
    const QModelIndex i = m_model->indexOf(n);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(i);
}

// Uses the last chosen order even while the header hides its arrow.
void TVTAscue::Resort(TAscueNode *n) { m_model->sortChildren(n, header()->sortIndicatorOrder()); }

TAscueNode *TVTAscue::FocusedNode() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? m_model->node(i) : nullptr;
}

std::vector<TAscueNode *> TVTAscue::SelectedNodes() const {
    std::vector<TAscueNode *> out;
    // In tree order, without nodes under another selected node.
    std::function<void(TAscueNode *)> walk = [&](TAscueNode *p) {
        for (const auto &c : p->Children) {
            if (selectionModel()->isSelected(m_model->indexOf(c.get()))) {
                out.push_back(c.get());
                continue;
            }
            // Branches not loaded yet have no nodes that could be selected, so the walk does not
            // load them.
            if (c->Initialized)
                walk(c.get());
        }
    };
    walk(m_model->root());
    return out;
}

bool TVTAscue::ToggleDirection(TAscueNode *n) {
    if (!n || !EditMode() || n->Data.ObjDir == 0)
        return false;
    // The connection is tested before the node changes, so a lost server leaves the direction as
    // it was.
    if (!TryEdit(false))
        return false;
    // Collapses larger values: 2 becomes -1, and the next toggle gives 1. Zero means no direction
    // and was refused above.
    n->Data.ObjDir = n->Data.ObjDir > 0 ? -1 : 1;
    SaveNodeData(n);
    return true;
}

// Gives the owner a veto: when the handler clears allow, the selection stays unchanged.
QItemSelectionModel::SelectionFlags TVTAscue::selectionCommand(const QModelIndex &index, const QEvent *event) const {
    if (OnBeforeNodeSelect && index.isValid()) {
        bool allow = true;
        OnBeforeNodeSelect(const_cast<TVTAscue *>(this), m_model->node(index), allow);
        if (!allow)
            return QItemSelectionModel::NoUpdate;
    }
    return QTreeView::selectionCommand(index, event);
}

void TVTAscue::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    TAscueNode *n = current.isValid() ? m_model->node(current) : nullptr;
    QTreeView::currentChanged(current, previous);
    header()->setSortIndicatorShown(false);
    // The header icon depends on the newly focused node.
    header()->viewport()->update();
    if (OnAfterNodeSelect && n)
        OnAfterNodeSelect(this, n);
}

void TVTAscue::mouseDoubleClickEvent(QMouseEvent *e) {
    const QModelIndex i = indexAt(e->position().toPoint());
    TAscueNode *n = i.isValid() ? m_model->node(i) : nullptr;
    if (n && n->Data.ObjType < 0) {
        // Loading the children failed: read them again.
        n->Data.ObjType = static_cast<int8_t>(-n->Data.ObjType);
        m_model->reloadChildren(n);
    }
    if (!EditMode() || !n)
        return;
    if (i.column() == 1 && n->Data.ObjDir != 0) {
        ToggleDirection(n);
        return;
    }
    // In edit mode only a node without children reaches Qt's handler here; branches are left
    // alone.
    if (i.column() == 0 && n->Children.empty())
        QTreeView::mouseDoubleClickEvent(e);
}

// Runs the search dialog modally over this tree. OnSearchOpen may replace the text, title,
// position and case option before it opens, and OnSearchClose receives their final values.
void TVTAscue::Search() {
    if (!isVisible() || !FocusedNode())
        return;
    TFmSearch dlg(this);
    QString capt = dlg.windowTitle(), text = dlg.Edt->text();
    int left = -1, top = -1;
    bool caseSensitive = dlg.CBxCase->isChecked();
    if (OnSearchOpen)
        OnSearchOpen(this, text, capt, left, top, caseSensitive);
    dlg.setWindowTitle(capt);
    dlg.Edt->setText(text);
    // Minus one means that the handler chose no position, and Qt then places the dialog.
    if (left >= 0 && top >= 0)
        dlg.move(left, top);
    dlg.CBxCase->setChecked(caseSensitive);
    // Assigned before exec(), because the dialog decides in showEvent() whether it can search.
    dlg.Tree = this;
    dlg.OnSearchMessage = OnSearchMessage;
    dlg.OnSearchProgress = OnSearchProgress;
    dlg.exec();
    if (OnSearchClose)
        OnSearchClose(this, dlg.Edt->text(), dlg.x(), dlg.y(), dlg.CBxCase->isChecked());
}

void TVTAscue::keyPressEvent(QKeyEvent *e) {
    // Ctrl with the F key whatever the layout: F, or the Cyrillic letter on the same key.
    constexpr quint32 kScanCodeF = 41;
    if ((e->modifiers() & Qt::ControlModifier) &&
        (e->key() == Qt::Key_F || e->key() == 0x0410 || e->nativeScanCode() == kScanCodeF)) {
        Search();
        return;
    }
    if ((e->modifiers() & Qt::ControlModifier) && e->key() == Qt::Key_F2) {
        if (TAscueNode *f = FocusedNode(); f && EditMode())
            QTreeView::edit(m_model->indexOf(f));
        return;
    }
    QTreeView::keyPressEvent(e);
}

bool TVTAscue::viewportEvent(QEvent *e) {
    if (e->type() == QEvent::ToolTip) {
        auto *h = static_cast<QHelpEvent *>(e);
        const QModelIndex i = indexAt(h->pos());
        const QString tip = i.isValid() ? i.data(Qt::ToolTipRole).toString() : QString();
        // The hints use LF CR as a line break, which is turned into LF for display; an empty hint
        // hides the one still showing.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(h->globalPos(), QString(tip).replace(QStringLiteral("\n\r"), QStringLiteral("\n")), this);
        return true;
    }
    return QTreeView::viewportEvent(e);
}

// ---------------------------------------------------------------------------------------------
// Drag and drop

TAscueNode *TVTAscue::parentFor(TAscueNode *target, TAttachMode mode) const {
    if (!target)
        return m_model->root();
    return mode == amAddChildFirst || mode == amAddChildLast ? target : target->Parent;
}

// For a target in row 2, before gives 2 and after gives 3. Minus one asks the model to append.
int TVTAscue::rowFor(TAscueNode *target, TAttachMode mode) const {
    if (!target)
        return -1;
    switch (mode) {
    case amInsertBefore:
        return target->row();
    case amInsertAfter:
        return target->row() + 1;
    case amAddChildFirst:
        return 0;
    default:
        return -1;
    }
}

// REF for a node placed under newParent. At the top level it is the id of the partial tree, or the
// node's own id in the full structure, so d.ObjSrc must already be final.
int32_t TVTAscue::refByParentRule(TAscueNode *newParent, const TTreeData &d) const {
    if (newParent && newParent != m_model->root())
        return newParent->Data.ObjSrc;
    return FRootValue != 0 ? FRootValue : d.ObjSrc;
}

// Loads the whole branch, one query for each node not read yet.
void TVTAscue::initSubtree(TAscueNode *n) {
    InitNode(n);
    for (const auto &c : n->Children)
        initSubtree(c.get());
}

// Copies a branch under new ids, saving each row before showing it. A node that gets no id or
// cannot be saved is left out with everything below it, while its siblings go on. The source may
// also be a detached tree built by readImages().
TAscueNode *TVTAscue::copySubtree(const TAscueNode *src, TAscueNode *newParent, int row, TAttachMode) {
    TTreeData d = src->Data;
    d.ObjSrc = GetNewSrcValue();
    if (d.ObjSrc < 0)
        return nullptr;
    d.ObjRef = refByParentRule(newParent, d);
    if (d.ObjType < 0)
        d.ObjType = static_cast<int8_t>(-d.ObjType);
    if (!InsNewNode(d))
        return nullptr;
    TAscueNode *copy = m_model->insertChild(newParent, row, d);
    // The children's rows are saved before they are inserted here. Without this mark insertChild()
    // would load the copy's children from the table and each would appear twice.
    copy->Initialized = true;
    for (const auto &c : src->Children)
        copySubtree(c.get(), copy, -1, amAddChildLast);
    return copy;
}

// Moves or copies nodes to the place given by target and mode, then focuses the last one. A copy
// gets new ids; a move keeps the id and changes at most REF.
void TVTAscue::DropNodes(const std::vector<TAscueNode *> &nodes, TAscueNode *target, TAttachMode mode,
                         Qt::DropAction effect) {
    if (mode == amNoWhere)
        return;
    TAscueNode *newParent = parentFor(target, mode);
    int row = rowFor(target, mode);
    TAscueNode *last = nullptr;
    try {
        for (TAscueNode *n : nodes) {
            // A node can go neither into itself nor below itself. Other nodes of the list are
            // still handled.
            if (n == newParent || IsSubChild(n, newParent))
                continue;
            if (effect == Qt::CopyAction) {
                initSubtree(n);
                last = copySubtree(n, newParent, row, mode);
            } else {
                const int32_t ref = refByParentRule(newParent, n->Data);
                // A move within the same parent changes only the position in the view, which the
                // table does not store.
                if (ref != n->Data.ObjRef) {
                    n->Data.ObjRef = ref;
                    SaveNodeData(n);
                }
                m_model->moveNode(n, newParent, row);
                last = n;
            }
            // Asks for the row anew, because moving a sibling from above shifts the others. With
            // A, B, C, D, moving A to row 3 gives B, C, A, D; A is then in row 2 and the next node
            // goes to row 3.
            if (row >= 0 && last)
                row = last->row() + 1;
        }
    } catch (const EAbort &) {
    }
    if (newParent != m_model->root()) {
        expand(m_model->indexOf(newParent));
        // A moved node joins the sort order of its new siblings; a copy keeps the place where it
        // was dropped.
        if (effect != Qt::CopyAction)
            Resort(newParent);
    }
    if (last)
        FocuseNode(last);
}

// Creates linked nodes for records dropped from the active journal. Its kind decides the node
// type, 1 or 2, and without either journal the drop does nothing.
void TVTAscue::DropRecords(const std::vector<int32_t> &records, TAscueNode *target, TAttachMode mode,
                           Qt::KeyboardModifiers mods) {
    const TASCUEAddonInit *api = AscueInitPtr ? AscueInitPtr : &DispAPI;
    const bool isTU = api->ActiveJournalIsTU && api->ActiveJournalIsTU();
    const bool isUSPD = !isTU && api->ActiveJournalIsUSPD && api->ActiveJournalIsUSPD();
    if ((!isTU && !isUSPD) || records.empty() || mode == amNoWhere)
        return;
    const int8_t kind = isTU ? 1 : 2;
    const int8_t dir = isTU ? 2 : 0;
    // One record dropped with Ctrl alone relinks the target and adds no node. The caption stays,
    // while field, data, class and direction are reset for the new record.
    if (records.size() == 1 && mods == Qt::ControlModifier && target) {
        const QString q = IsNodeLinked(target) ? QStringLiteral("Назначить узлу структуры другой объект справочника?")
                                                : QStringLiteral("Назначить узлу структуры объект справочника?");
        if (!MsgYesNo(q))
            return;
        TTreeData &d = target->Data;
        d.ObjType = kind;
        d.ObjDir = dir;
        d.ObjLink = records.front();
        d.ObjFld = -1;
        d.ObjData = -1;
        d.ObjClass = -1;
        d.ObjPnt = nullptr;
        NodeSetObjName(d);
        SaveNodeData(target);
        return;
    }
    TAscueNode *newParent = parentFor(target, mode);
    int row = rowFor(target, mode);
    TAscueNode *last = nullptr;
    try {
        for (int32_t record : records) {
            if (IsDuplicate(record, newParent)) {
                // IsDuplicate() has just focused the existing node, so this is the one the
                // question names.
                const TAscueNode *dup = FocusedNode();
                if (!MsgYesNo(QStringLiteral("На данном уровне энергоструктуры объект с именем \"") +
                              m_model->displayText(dup, 0) + QStringLiteral("\" существует. Произвести дублирование?")))
                    continue;
            }
            TTreeData d;
            d.ObjSrc = GetNewSrcValue();
            if (d.ObjSrc < 0)
                break;
            d.ObjRef = refByParentRule(newParent, d);
            d.ObjType = kind;
            d.ObjDir = dir;
            d.ObjLink = record;
            d.ObjFld = -1;
            NodeSetObjName(d);
            last = m_model->insertChild(newParent, row, d);
            // Keeps the records in their dropped order; in append mode the row stays -1.
            if (row >= 0)
                ++row;
            InsNewNode(last->Data);
            if (kind == 2) {
                // A new row has no children in the table yet. The mark spares the query that
                // insertChild() would make when the next call adds them.
                last->Initialized = true;
                AddDropppedTUs(last);
            }
        }
    } catch (const EAbort &) {
    }
    if (newParent != m_model->root()) {
        expand(m_model->indexOf(newParent));
        Resort(newParent);
    }
    if (last)
        m_model->nodeChanged(last);
}

TVTAscue::TAttachMode TVTAscue::attachModeAt(const QPoint &p, TAscueNode **target) const {
    const QModelIndex i = indexAt(p);
    *target = i.isValid() ? m_model->node(i) : nullptr;
    if (!i.isValid())
        return amNoWhere;
    const QRect r = visualRect(i);
    // The upper and lower quarters mean before and after, the middle means child. In a row 20
    // pixels high, offsets 0 to 4 insert before, 15 to 19 after, and 5 to 14 attach as first
    // child.
    const int margin = std::max(2, r.height() / 4);
    if (p.y() - r.top() < margin)
        return amInsertBefore;
    if (r.bottom() - p.y() < margin)
        return amInsertAfter;
    return amAddChildFirst;
}

// Decides whether a drop at p is allowed and reports the action to show. It changes nothing and
// runs again for each move of the mouse and once more at the drop.
bool TVTAscue::acceptDrag(const QMimeData *m, const QPoint &p, Qt::KeyboardModifiers mods,
                          Qt::DropAction &action) const {
    const TASCUEAddonInit *api = AscueInitPtr;
    if (api && !api->EditMode)
        return false;
    TAscueNode *target = nullptr;
    attachModeAt(p, &target);
    if (m->hasFormat(QString::fromLatin1(kMimeOwner)) && m->hasFormat(QString::fromLatin1(kMimeTreeNodes))) {
        const TAscueNode *f = FocusedNode();
        // A node cannot be dropped on itself or into its own branch.
        if (!target || target == f || IsSubChild(f, target))
            return false;
        action = mods == Qt::NoModifier ? Qt::MoveAction : Qt::CopyAction;
        return true;
    }
    if (m->hasFormat(QString::fromLatin1(kMimeJournalRecords))) {
        const TASCUEAddonInit *a = api ? api : &DispAPI;
        const bool ok = (a->ActiveJournalIsTU && a->ActiveJournalIsTU()) ||
                        (a->ActiveJournalIsUSPD && a->ActiveJournalIsUSPD());
        action = Qt::CopyAction;
        return ok;
    }
    return false;
}

void TVTAscue::dragEnterEvent(QDragEnterEvent *e) {
    Qt::DropAction a = Qt::IgnoreAction;
    if (acceptDrag(e->mimeData(), e->position().toPoint(), e->modifiers(), a)) {
        e->setDropAction(a);
        e->accept();
    } else {
        e->ignore();
    }
}

void TVTAscue::dragMoveEvent(QDragMoveEvent *e) {
    Qt::DropAction a = Qt::IgnoreAction;
    if (acceptDrag(e->mimeData(), e->position().toPoint(), e->modifiers(), a)) {
        // The base class draws the drop indicator and scrolls at the edges, but it also sets its
        // own verdict, so the action and acceptance are set after it.
        QTreeView::dragMoveEvent(e);
        e->setDropAction(a);
        e->accept();
    } else {
        e->ignore();
    }
}

void TVTAscue::dropEvent(QDropEvent *e) {
    TAscueNode *target = nullptr;
    const QPoint p = e->position().toPoint();
    const TAttachMode mode = attachModeAt(p, &target);
    Qt::DropAction a = Qt::IgnoreAction;
    if (mode == amNoWhere || !acceptDrag(e->mimeData(), p, e->modifiers(), a)) {
        e->ignore();
        return;
    }
    e->setDropAction(Qt::CopyAction); // the view never removes the source rows itself
    e->accept();
    if (e->mimeData()->hasFormat(QString::fromLatin1(kMimeOwner))) {
        const Qt::KeyboardModifiers mods = e->modifiers();
        const Qt::DropAction effect = mods == Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction;
        // The nodes come from the current selection and not from the dragged bytes, so a move
        // keeps the original nodes and their ids.
        DropNodes(SelectedNodes(), target, mode, effect);
    } else {
        DropRecords(DecodeRecordIds(e->mimeData()->data(QString::fromLatin1(kMimeJournalRecords))), target, mode,
                    e->modifiers());
    }
}

namespace {
// Node images of a subtree: child count, then the image, depth first.
void writeImages(std::string &out, const TAscueNode *n) {
    putInt<int32_t>(out, static_cast<int32_t>(n->Children.size()));
    out += SaveNodeImage(n->Data);
    for (const auto &c : n->Children)
        writeImages(out, c.get());
}
// Bounded reading of the images of another process.
bool readImages(std::string_view b, size_t &at, TAscueNode &into, int depth, size_t &count) {
    // Limits the nesting to 64 levels and the total to 100000 nodes, with count shared by all
    // branches. The length test comes before any read, since getInt() does not check.
    if (depth > 64 || b.size() - at < 4 + kNodeImageSize || ++count > 100000)
        return false;
    const int32_t children = getInt<int32_t>(b, at);
    // Refuses early a child count that the remaining bytes could not hold; the exact check is the
    // length test of each child. On false, into may be partly filled and has to be thrown away.
    if (children < 0 || static_cast<size_t>(children) > (b.size() - at) / (4 + kNodeImageSize) + 1)
        return false;
    if (!LoadNodeImage(b.substr(at, kNodeImageSize), into.Data))
        return false;
    at += kNodeImageSize;
    for (int32_t i = 0; i < children; ++i) {
        auto c = std::make_unique<TAscueNode>();
        c->Parent = &into;
        if (!readImages(b, at, *c, depth + 1, count))
            return false;
        into.Children.push_back(std::move(c));
    }
    return true;
}
} // namespace

void TVTAscue::startDrag(Qt::DropActions) {
    const std::vector<TAscueNode *> nodes = SelectedNodes();
    if (nodes.empty())
        return;
    auto *mime = new QMimeData;
    std::string images;
    // The data starts with the number of branches, followed by each branch as writeImages() lays
    // it out. PasteFromClipboard() reads the same layout.
    putInt<int32_t>(images, static_cast<int32_t>(nodes.size()));
    for (TAscueNode *n : nodes)
        writeImages(images, n);
    mime->setData(QString::fromLatin1(kMimeTreeNodes), QByteArray(images.data(), static_cast<qsizetype>(images.size())));
    // The address serves only as a mark compared as text; it is not turned back into a pointer.
    mime->setData(QString::fromLatin1(kMimeOwner), QByteArray::number(reinterpret_cast<quintptr>(this)));
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    // Blocks until the drop is finished. QDrag owns the mime data from setMimeData() on.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

// Keeps node pointers for a paste in this same tree and puts complete images on the clipboard for
// any other. The marked nodes are drawn bold until the next paste.
void TVTAscue::CopyToClipBoard() {
    FClipboardNodes = SelectedNodes();
    FClipboardNode = FocusedNode();
    FClipboardCut = false;
    std::string images;
    putInt<int32_t>(images, static_cast<int32_t>(FClipboardNodes.size()));
    for (TAscueNode *n : FClipboardNodes) {
        initSubtree(n);
        writeImages(images, n);
        n->Cut = true;
        m_model->nodeChanged(n);
    }
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(kMimeTreeNodes), QByteArray(images.data(), static_cast<qsizetype>(images.size())));
    mime->setData(QString::fromLatin1(kMimeOwner), QByteArray::number(reinterpret_cast<quintptr>(this)));
    QApplication::clipboard()->setMimeData(mime);
}

// Nothing is removed yet; the nodes move when they are pasted.
void TVTAscue::CutToClipBoard() {
    CopyToClipBoard();
    FClipboardCut = true;
}

void TVTAscue::PasteFromClipboard() {
    TAscueNode *target = FocusedNode();
    const QMimeData *m = QApplication::clipboard()->mimeData();
    if (!m || !m->hasFormat(QString::fromLatin1(kMimeTreeNodes)))
        return;
    // True when the clipboard was filled by this very tree; only then do the kept node pointers
    // belong to the data.
    const bool ours = m->data(QString::fromLatin1(kMimeOwner)) == QByteArray::number(reinterpret_cast<quintptr>(this));
    for (TAscueNode *n : FClipboardNodes) {
        n->Cut = false;
        m_model->nodeChanged(n);
    }
    if (ours && !FClipboardNodes.empty()) {
        // Cut nodes move by the parent rule; copies get new ids by the copy rule.
        DropNodes(FClipboardNodes, target, amAddChildLast, FClipboardCut ? Qt::MoveAction : Qt::CopyAction);
        // After the first paste the pointers are gone but the clipboard still holds the images, so
        // a second paste goes through the other branch and creates copies with new ids.
        if (FClipboardCut) {
            FClipboardNodes.clear();
            FClipboardNode = nullptr;
        }
    } else {
        const QByteArray bytes = m->data(QString::fromLatin1(kMimeTreeNodes));
        const std::string_view b(bytes.constData(), static_cast<size_t>(bytes.size()));
        if (b.size() < 4)
            return;
        size_t at = 0, count = 0;
        const int32_t n = getInt<int32_t>(b, at);
        // Checks the number of branches against the size of the data before anything is allocated
        // for them.
        if (n <= 0 || static_cast<size_t>(n) > b.size() / (4 + kNodeImageSize))
            return;
        // All branches are decoded before the first is inserted, so bad data changes neither the
        // tree nor the table.
        std::vector<std::unique_ptr<TAscueNode>> roots;
        for (int32_t i = 0; i < n; ++i) {
            auto r = std::make_unique<TAscueNode>();
            if (!readImages(b, at, *r, 0, count))
                return; // damaged: nothing pasted
            roots.push_back(std::move(r));
        }
        TAscueNode *parent = parentFor(target, amAddChildLast);
        // Loads the parent's children before copySubtree() saves new rows; otherwise a first load
        // afterwards would read those rows too and show them twice.
        InitNode(parent);
        for (const auto &r : roots)
            copySubtree(r.get(), parent, -1, amAddChildLast);
    }
    if (target)
        expand(m_model->indexOf(target));
}

// ---------------------------------------------------------------------------------------------
// Finding, lookup and captions

#include <QPointer>
#include <condition_variable>
#include <deque>
#include <set>
#include <thread>

// Worker with room for one request. The mutex guards the request, busy and terminate flags, while
// FStop is an atomic cell that the search itself reads: 0 means stop. Node pointers are read only
// inside calls passed to the main thread.
class TLkpThread {
  public:
    explicit TLkpThread(TVTAscue *tree) : FVTree(tree), m_thread([this] { Execute(); }) {}
    ~TLkpThread() {
        {
            // The flag is set under the mutex so that a waiting thread cannot miss the wake-up. It
            // also releases OnMain(), which would otherwise wait for the main thread while that
            // thread waits in join().
            std::lock_guard<std::mutex> g(m_mutex);
            m_terminated = true;
        }
        FStop = 0;
        m_cv.notify_all();
        m_thread.join();
    }
    void SetLkp(int32_t id) {
        FLkp = id;
        // A nonzero value lifts an earlier stop. An id of zero or less starts nothing.
        FStop = id;
        if (id > 0) {
            std::lock_guard<std::mutex> g(m_mutex);
            // Set here and not in the worker, so Busy() is true as soon as this call returns.
            m_busy = true;
            m_request = true;
            m_cv.notify_all();
        }
    }
    bool Busy() const {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_busy;
    }
    // Runs f on the main thread and waits for it; false when the tree goes away meanwhile.
    bool OnMain(const std::function<void()> &f) {
        // Must not be called on the main thread: the function is queued to the event loop of the
        // thread that would then be waiting here.
        auto state = std::make_shared<std::pair<bool, std::function<void()>>>(false, f);
        QMetaObject::invokeMethod(
            FVTree,
            [this, state] {
                state->second();
                std::lock_guard<std::mutex> g(m_mutex);
                state->first = true;
                m_cv.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock<std::mutex> l(m_mutex);
        // The condition is tested again after each wake-up, because the same variable also
        // announces requests and the end of the thread.
        m_cv.wait(l, [&] { return state->first || m_terminated; });
        return state->first;
    }

    std::atomic<int32_t> FLkp{0};
    std::atomic<int32_t> FStop{0};
    TCallBackProc FShowMsg;

  private:
    void Execute() {
        SetGVDialogOnException(false); // a worker never shows a dialog
        for (;;) {
            {
                std::unique_lock<std::mutex> l(m_mutex);
                m_cv.wait(l, [&] { return m_request || m_terminated; });
                if (m_terminated)
                    return;
                m_request = false;
            }
            const int32_t id = FLkp;
            TAscueNode *found = nullptr;
            bool focusedLinked = false;
            // If the focused node already links to the record, it is the answer and no query is
            // needed.
            OnMain([&] {
                const TAscueNode *f = FVTree->FocusedNode();
                if (f && f->Data.ObjLink == id) {
                    found = const_cast<TAscueNode *>(f);
                    focusedLinked = true;
                }
            });
            if (!focusedLinked) {
                try {
                    FVTree->DoLookup(id, found, FStop);
                } catch (...) {
                    found = nullptr;
                }
            }
            // After a stop no result is shown, because the caller has asked for something else by
            // then.
            const bool stopped = FStop == 0;
            {
                std::lock_guard<std::mutex> g(m_mutex);
                if (m_terminated)
                    return;
            }
            if (!stopped) {
                QPointer<TVTAscue> tree(FVTree);
                TCallBackProc show = FShowMsg;
                QMetaObject::invokeMethod(
                    FVTree,
                    [tree, found, show] {
                        if (!tree)
                            return;
                        // The tree may have changed while this call was queued. ContainsNode()
                        // compares addresses only, so the pointer is confirmed before anything
                        // reads through it.
                        if (found && tree->ContainsNode(found))
                            tree->ShowNode(found);
                        else if (show)
                            show(" ");
                    },
                    Qt::QueuedConnection);
            }
            std::lock_guard<std::mutex> g(m_mutex);
            // Stays busy if another request arrived during the work.
            m_busy = m_request;
        }
    }

    TVTAscue *FVTree;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_request = false;
    bool m_busy = false;
    bool m_terminated = false;
    // Declared last on purpose: members are built in this order, and the thread starts at once and
    // uses the mutex, the condition variable and the flags.
    std::thread m_thread;
};

bool TVTAscue::LookupBusy() const { return FLkpThread && FLkpThread->Busy(); }

// Fills the list with "id=caption" lines, for example "12=Подстанция". After a failure it is left
// empty.
void TVTAscue::GetRoots(QStringList &list) {
    list.clear();
    const std::string sql = "select SRC, CAP from TREE where REF = SRC";
    try {
        for (const fb::Row &r : runSQL(sql))
            list << QString::number(fb::asInt(r[0])) + QLatin1Char('=') +
                        QString::fromStdString(platform::fromCp1251(fb::asText(r[1])));
    } catch (const std::exception &e) {
        list.clear();
        ErrSQL(sql, &e);
    }
}

// Collects the record ids of type 1 nodes in the selected branches and returns their number. Depth
// 0 means no limit; depth 1 covers the selected nodes and their direct children. Branches are
// loaded on the way.
int32_t TVTAscue::GetTUs(QStringList &list, uint16_t depth) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    list.clear();
    std::function<void(TAscueNode *, int)> visit = [&](TAscueNode *n, int level) {
        if (n->Data.ObjType == 1)
            list << QString::number(n->Data.ObjLink);
        if (depth != 0 && level >= depth)
            return;
        InitNode(n);
        for (const auto &c : n->Children)
            visit(c.get(), level + 1);
    };
    for (TAscueNode *n : SelectedNodes())
        visit(n, 0);
    QApplication::restoreOverrideCursor();
    return static_cast<int32_t>(list.size());
}

// Depth-first search by id that loads branches as it goes, so a missing id reads the whole shown
// tree.
TAscueNode *TVTAscue::NodeById(int32_t id) {
    if (id <= 0)
        return nullptr;
    std::function<TAscueNode *(TAscueNode *)> walk = [&](TAscueNode *p) -> TAscueNode * {
        InitNode(p);
        for (const auto &c : p->Children) {
            if (c->Data.ObjSrc == id)
                return c.get();
            if (TAscueNode *f = walk(c.get()))
                return f;
        }
        return nullptr;
    };
    return walk(m_model->root());
}

// Searches by id, with cell as both stop signal and result: 0 stops, the id means searching, -1
// means found. With initialize false it sees loaded nodes only; childrenOnly leaves out the start
// node itself.
TAscueNode *TVTAscue::NodeBySRC(int32_t id, std::atomic<int32_t> &cell, TAscueNode *start, bool initialize,
                                bool childrenOnly) {
    // Tested before the id is stored below, otherwise a stop request would be overwritten and
    // lost.
    if (cell == 0)
        return nullptr;
    cell = id;
    const TASCUEAddonInit *api = &DispAPI;
    TAscueNode *found = nullptr;
    std::function<bool(TAscueNode *)> walk = [&](TAscueNode *n) -> bool {
        // False unwinds the whole walk, both on a stop and when the active journal is no longer
        // the one whose records are being looked up.
        if (cell == 0 || (api->ActiveJournalIsTU && !api->ActiveJournalIsTU()))
            return false;
        if (n != m_model->root() && !(childrenOnly && n == start) && n->Data.ObjSrc == cell) {
            found = n;
            cell = -1;
            return false;
        }
        if (initialize)
            InitNode(n);
        if (!n->Initialized)
            return true;
        for (const auto &c : n->Children)
            if (!walk(c.get()))
                return false;
        return true;
    };
    walk(start ? start : m_model->root());
    return cell == -1 ? found : nullptr;
}

// Searches the loaded nodes only and shows the hit; nullptr may therefore mean that the node is
// not loaded yet.
TAscueNode *TVTAscue::FindNodeByLink(int32_t id) {
    std::function<TAscueNode *(TAscueNode *)> walk = [&](TAscueNode *p) -> TAscueNode * {
        if (!p->Initialized)
            return nullptr;
        for (const auto &c : p->Children) {
            if (c->Data.ObjLink == id)
                return c.get();
            if (TAscueNode *f = walk(c.get()))
                return f;
        }
        return nullptr;
    };
    TAscueNode *n = walk(m_model->root());
    if (n)
        ShowNode(n);
    return n;
}

// Compares addresses and reads nothing through n, so it may be given a pointer to a node deleted
// meanwhile.
bool TVTAscue::ContainsNode(const TAscueNode *n) const {
    std::function<bool(const TAscueNode *)> walk = [&](const TAscueNode *p) {
        for (const auto &c : p->Children)
            if (c.get() == n || walk(c.get()))
                return true;
        return false;
    };
    return walk(m_model->root());
}

// Opens the ancestors, focuses the node and scrolls it to the middle. n must be a node of this
// tree.
void TVTAscue::ShowNode(TAscueNode *n) {
    clearSelection();
    for (TAscueNode *p = n->Parent; p && p != m_model->root(); p = p->Parent)
        expand(m_model->indexOf(p));
    const QModelIndex i = m_model->indexOf(n);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(i, QAbstractItemView::PositionAtCenter);
}

// Starts a background search for the node linked to a record; handler receives progress texts. The
// call returns before the result is known, and a newer call replaces the one in progress.
void TVTAscue::Lookup(int32_t id, TCallBackProc handler) {
    if (!FLkpThread)
        FLkpThread = std::make_unique<TLkpThread>(this);
    const int call = ++m_lookupCalls;
    if (FLkpThread->Busy()) {
        FLkpThread->FStop = 0;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Has to keep handling events, because the worker may be waiting for a call on this
        // thread. Another Lookup() can arrive inside: if this is call 5 and number 6 starts, the
        // counter differs and call 5 gives up.
        while (FLkpThread->Busy() && call == m_lookupCalls)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::restoreOverrideCursor();
        if (call != m_lookupCalls)
            return; // a newer lookup took over
    }
    // Assigned only once the worker is idle, since it reads this member without a lock.
    FLkpThread->FShowMsg = std::move(handler);
    clearSelection();
    viewport()->update();
    FLkpThread->SetLkp(id);
}

// Finds the node for a record while loading as little as possible. For each table row with that
// link it climbs REF until it meets a loaded node, then walks down the same chain, loading only
// the branches on it. True with node set means found; false covers a stop, a failure and a missing
// node.
bool TVTAscue::DoLookup(int32_t id, TAscueNode *&node, std::atomic<int32_t> &cell) {
    node = nullptr;
    if (id <= 0 || cell == 0)
        return false;
    TLkpThread *t = FLkpThread.get();
    // Without a worker the function runs directly, and the comma expression yields true.
    auto onMain = [&](const std::function<void()> &f) { return t ? t->OnMain(f) : (f(), true); };
    std::vector<int32_t> candidates;
    try {
        for (const fb::Row &r : runSQL("select SRC from TREE where LNK = ?", {int64_t{id}}))
            candidates.push_back(static_cast<int32_t>(fb::asInt(r[0])));
    } catch (...) {
        return false;
    }
    bool journalTU = true;
    for (int32_t c : candidates) {
        // Runs from the highest known ancestor down to the candidate. For candidate 30 under 20
        // under 10 it grows from {30} to {20, 30} to {10, 20, 30}, if 10 is the first one loaded.
        std::deque<int32_t> chain{c};
        if (t && t->FShowMsg) {
            std::string text;
            if (DispAPI.GetDefaultNameTU) {
                const char *v = DispAPI.GetDefaultNameTU(id);
                text = QString::fromStdString(platform::fromCp1251(v ? v : "")).trimmed().toStdString();
            }
            const std::string obj = GetRecordFieldValue(id, std::string("объект"));
            text = QString::fromStdString(text + " " + obj).trimmed().toStdString();
            const QString low = QString::fromStdString(text).toLower();
            const std::string msg = text.empty() || low.contains(QStringLiteral("ошибка")) ||
                                            low.contains(QStringLiteral("не найден"))
                                        ? "идет поиск..."
                                        : "идет поиск \"" + text + "\"...";
            TCallBackProc show = t->FShowMsg;
            QPointer<TVTAscue> self(this);
            // Queued and not awaited: the progress text must not hold up the search.
            QMetaObject::invokeMethod(this, [self, show, msg] { if (self && show) show(msg); }, Qt::QueuedConnection);
        }
        TAscueNode *n = nullptr;
        onMain([&] { n = NodeBySRC(c, cell, nullptr, false, false); });
        while (!n) {
            // Asked on the main thread, like the other calls into the active journal in this
            // search.
            onMain([&] { journalTU = !DispAPI.ActiveJournalIsTU || DispAPI.ActiveJournalIsTU(); });
            if (cell == 0 || !journalTU)
                return false;
            int32_t parent = -1;
            try {
                // A top-level row refers to itself and yields nothing here, which leaves parent at
                // -1 and ends the climb.
                const auto rows = runSQL("select REF from TREE where SRC = ? and REF <> SRC", {int64_t{chain.front()}});
                if (!rows.empty())
                    parent = static_cast<int32_t>(fb::asInt(rows.front()[0], -1));
            } catch (...) {
                parent = -1;
            }
            // An id already in the chain means the rows refer to each other in a circle; the climb
            // would not end otherwise.
            if (parent <= 0 || std::find(chain.begin(), chain.end(), parent) != chain.end())
                break;
            chain.push_front(parent);
            onMain([&] { n = NodeBySRC(parent, cell, nullptr, false, false); });
        }
        if (!n)
            continue;
        // Down from the nearest loaded ancestor, loading only the subtrees on the way.
        for (;;) {
            bool linked = false;
            onMain([&] { linked = n->Data.ObjLink == id; });
            if (linked) {
                node = n;
                return true;
            }
            if (cell == 0)
                return false;
            // Removes the ancestor just reached. With {10, 20, 30} the search goes on for 20 below
            // 10, then for 30 below 20.
            chain.pop_front();
            if (chain.empty())
                return false;
            TAscueNode *next = nullptr;
            const int32_t want = chain.front();
            if (!onMain([&] { next = NodeBySRC(want, cell, n, true, true); }) || !next)
                return false;
            n = next;
            // The last id is the candidate itself, so no further step is needed.
            if (chain.size() == 1) {
                node = n;
                return true;
            }
        }
    }
    return false;
}

std::string TVTAscue::NodeText(const TAscueNode *n, TNodeText kind) const {
    switch (kind) {
    case ntFull:
        return m_model->displayText(n, 0).toStdString();
    case ntCapt:
        return n->Data.ObjCapt;
    // Reads the name anew through the function table instead of using the stored ObjName.
    case ntLink: {
        const int32_t field = n->Data.ObjFld == -1 ? DispAPI.IDFieldNameTU : n->Data.ObjFld;
        const char *v = DispAPI.GetRecFieldValue ? DispAPI.GetRecFieldValue(n->Data.ObjLink, field) : "";
        return QString::fromStdString(platform::fromCp1251(v ? v : "")).trimmed().toStdString();
    }
    default:
        return {};
    }
}

// Builds "upper names=own name" for one node, outermost ancestor first: "Город, Подстанция=Фидер".
// Without upper names there is no equals sign. The overload for several nodes splits the line at
// that sign.
std::string TVTAscue::MakeCaption(const TAscueNode *node, TNodeText own, TNodeText upper, uint8_t depth) {
    if (!node)
        return {};
    std::string ownPart;
    if (own != ntNone) {
        if (node->Data.ObjType == 1) {
            ownPart = NodeText(node, own);
            // A point whose chosen text is empty falls back to its full text, so it does not
            // vanish from the caption.
            if (ownPart.empty())
                ownPart = NodeText(node, ntFull);
        } else {
            ownPart = NodeText(node, ntFull);
        }
    }
    std::vector<std::string> path;
    int taken = 0;
    // depth limits the names taken, not the levels climbed: type 1 ancestors that are skipped or
    // have no text do not count.
    for (const TAscueNode *p = node->Parent; p && p != m_model->root() && taken < depth; p = p->Parent) {
        if (p->Data.ObjType != 1) {
            path.push_back(NodeText(p, ntFull));
            ++taken;
        } else if (upper != ntNone) {
            const std::string t = NodeText(p, upper);
            if (!t.empty()) {
                path.push_back(t);
                ++taken;
            }
        }
    }
    std::string joined;
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        joined += (joined.empty() ? "" : ", ") + *it;
    return joined.empty() ? ownPart : joined + "=" + ownPart;
}

// Joins the captions of several nodes and writes a shared path once. With several rows selected,
// "A=x", "A=y" and "B=z" become "A [x, y], B [z]"; a single path gives "A, x, y" without brackets.
std::string TVTAscue::MakeCaption(const std::vector<TAscueNode *> &nodes, TNodeText own, TNodeText upper,
                                  uint8_t depth) {
    // Lines with the same path share their beginning, so sorting puts them next to each other and
    // one pass is enough to group them.
    std::set<std::string> lines; // sorted, no duplicates
    for (const TAscueNode *n : nodes)
        lines.insert(MakeCaption(n, own, upper, depth));
    const std::string sep = selectionModel()->selectedRows().size() <= 1 ? " + " : ", ";
    std::string result, path, parts;
    bool first = true;
    int groups = 0;
    auto trim = [](const std::string &s) { return QString::fromStdString(s).trimmed().toStdString(); };
    auto flush = [&] {
        ++groups;
        if (!result.empty())
            result += sep;
        result += path + " [" + trim(parts) + "]";
    };
    for (const std::string &line : lines) {
        const size_t eq = line.find('=');
        const std::string p = eq == std::string::npos ? std::string() : line.substr(0, eq);
        const std::string o = eq == std::string::npos ? line : line.substr(eq + 1);
        if (first) {
            path = p;
            parts = o;
            first = false;
        } else if (p == path) {
            parts += sep + o;
        } else {
            flush();
            path = p;
            parts = o;
        }
    }
    if (first)
        return {};
    // A non-empty result means that a second path has appeared; the last group is still pending
    // and is written now.
    if (!result.empty()) {
        flush();
        return result;
    }
    const std::string t = trim(parts);
    if (!path.empty() && !t.empty())
        return path + ", " + t;
    return path.empty() ? t : path;
}

// Counts the captioned ancestors strictly between node and upper; 0 if upper is not above node.
// skipPoints leaves out type 1 ancestors.
int32_t TVTAscue::CaptionsBetween(const TAscueNode *node, const TAscueNode *upper, bool skipPoints) const {
    if (!node || node == upper)
        return 0;
    int32_t count = 0;
    for (const TAscueNode *p = node->Parent; p; p = p->Parent) {
        if (p == m_model->root())
            return 0;
        if (p->Data.ObjType == 1) {
            if (!skipPoints && !p->Data.ObjCapt.empty())
                ++count;
        } else if (!m_model->displayText(p, 0).isEmpty()) {
            ++count;
        }
        if (p == upper)
            return std::max(0, count - 1);
    }
    return 0;
}

// Counts the nodes loaded so far, including those in collapsed branches, and keeps the number in
// FNodeCountOpen. It loads nothing.
int32_t TVTAscue::GetNodeCountOpen() {
    uint32_t n = 0;
    std::function<void(const TAscueNode *)> walk = [&](const TAscueNode *p) {
        for (const auto &c : p->Children) {
            ++n;
            walk(c.get());
        }
    };
    walk(m_model->root());
    FNodeCountOpen = n;
    return static_cast<int32_t>(n);
}
