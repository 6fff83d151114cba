/*
 * Paints the cells of item views from kept pictures, so that unchanged cells need no work from the
 * delegate or the style. One layer keys a single cell by its style option and replays its picture.
 * The other takes over the paint of a whole viewport: it works out the cells in sight, keys them
 * by look, place and data, lets the view draw those without a picture, cuts pictures from the
 * result and copies the rest in. Where a key could not describe what shows, the ordinary drawing
 * runs. The picture stores are shared by all views, while each view's state follows its model's
 * signals.
 */
#include "JVViewCells.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QTableView>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace JVMOI {

namespace {

// Switches both layers. While it is false they go straight to the ordinary drawing, and
// KeepViewportFill gives back the opaque attribute it had set.
bool cellsKept = true;

// The pictures by key, dropped all at once when they reach their size.
class CellPictures {
  public:
    // The pointer leads into the hash, so it holds only until the next add or the next restart of
    // the numbers. Callers draw from it or copy the image at once.
    const QImage *find(const QByteArray &key) const {
        const auto it = pictures_.constFind(key);
        return it == pictures_.cend() ? nullptr : &*it;
    }
    // Empties the whole store before a picture would take the total over the limit, so no order of
    // use has to be tracked. A picture larger than the limit by itself is still stored, alone. The
    // returned reference lasts no longer than the pointer from find.
    const QImage &add(const QByteArray &key, QImage picture) {
        const qsizetype bytes = picture.sizeInBytes() + key.size();
        if (bytes_ + bytes > kBytes) {
            pictures_.clear();
            bytes_ = 0;
        }
        bytes_ += bytes;
        return *pictures_.insert(key, std::move(picture));
    }
    // A small number for each font, style and style sheet met (the key holds the numbers).
    int fontNumber(const QFont &font) { return numberOf(fonts_, font); }
    int styleNumber(const QString &style) { return numberOf(styles_, style); }
    int lookNumber(const QByteArray &look) { return numberOf(looks_, look); }
    // How often the numbers started again.
    int restarts() const { return restarts_; }

  private:
    // The position in the list is the number, found by a linear search, as the lists stay at 256
    // entries or fewer. The 257th distinct value starts its list again at 0. Pictures have to go
    // with it, because an old key holding number 0 would otherwise match a new font or look with
    // that number. Numbers handed out earlier are void from then on, which callers notice by
    // comparing restarts().
    template <typename T>
    int numberOf(std::vector<T> &seen, const T &value) {
        for (size_t i = 0; i < seen.size(); ++i)
            if (seen[i] == value)
                return int(i);
        if (seen.size() >= 256) { // the numbers start again, and so do the pictures
            seen.clear();
            pictures_.clear();
            bytes_ = 0;
            ++restarts_;
        }
        seen.push_back(value);
        return int(seen.size() - 1);
    }
    // 16,777,216 bytes, for each store by itself. A cell of 100 by 20 pixels at 4 bytes takes 8000
    // bytes, so about two thousand such cells fit, less the room for their keys.
    static constexpr qsizetype kBytes = 16 << 20;
    QHash<QByteArray, QImage> pictures_;
    qsizetype bytes_ = 0;
    std::vector<QFont> fonts_;
    std::vector<QString> styles_;
    std::vector<QByteArray> looks_;
    int restarts_ = 0;
};

// The store for single cells keyed by their style option. It is apart from the viewport store
// because the two kinds of key are laid out differently, and so that filling one does not empty
// the other.
CellPictures &cellPictures() {
    static CellPictures pictures;
    return pictures;
}

// The pictures of whole cells that views paint their viewports from.
CellPictures &viewCellPictures() {
    static CellPictures pictures;
    return pictures;
}

// Everything of the option and the painter a cell's picture depends on, besides the text.
struct CellKey {
    // The list in pictureOf fills all 24 entries, and std::copy does not check the size, so a
    // further field there needs a longer array here.
    int32_t fields[24];
    QRgb colors[4];
    qint64 icon;
    QRgb palette[2][13];
};

// The picture of the cell, made when it is not kept yet; none where a picture cannot stand for
// the drawing.
const QImage *pictureOf(QPainter *painter, const QStyleOptionViewItem &o, const QString &what,
                        const std::function<void(QPainter *)> &paint) {
    const auto *view = qobject_cast<const QAbstractItemView *>(o.widget);
    const QPaintDevice *device = painter->paintEngine() ? painter->paintEngine()->paintDevice() : nullptr;
    // A kept picture is opaque and filled with the viewport's background, so it can replace the
    // drawing only where that background is what lies beneath the cell. The view is also needed
    // for its style and style sheet, which go into the key.
    if (!view || !device || device->devType() != QInternal::Image || !view->viewport()->autoFillBackground())
        return nullptr;
    // Row panels (alternate rows, selected rows, the row under the pointer) are drawn under the cells.
    if ((o.features & QStyleOptionViewItem::Alternate) ||
        (o.state & (QStyle::State_Selected | QStyle::State_MouseOver)))
        return nullptr;
    const QImage::Format format = static_cast<const QImage *>(device)->format();
    const QBrush background = view->viewport()->palette().brush(view->viewport()->backgroundRole());
    const QTransform &t = painter->deviceTransform();
    // Pictures are made at whole pixels without scaling, so they fit only where the painter merely
    // shifts by whole pixels; at a shift of 10.5 the same text would be rasterised differently.
    // The area limit is 262,144 pixels, about 1 MB at 4 bytes each: a cell of 512 by 512 just
    // passes. The product is taken in 64 bits so that it cannot overflow.
    if (background.style() != Qt::SolidPattern || background.color().alpha() != 255 || o.rect.isEmpty() ||
        qint64(o.rect.width()) * o.rect.height() > 256 * 1024 || device->devicePixelRatio() != 1 ||
        t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()) ||
        painter->opacity() != 1 || painter->compositionMode() != QPainter::CompositionMode_SourceOver ||
        (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied))
        return nullptr;
    CellPictures &pictures = cellPictures();
    CellKey k;
    std::memset(&k, 0, sizeof k); // the padding too: the bytes are the key
    const int32_t fields[] = {int32_t(o.displayAlignment),
                              o.rect.width(),
                              o.rect.height(),
                              int32_t(o.state),
                              int32_t(o.features),
                              int32_t(o.viewItemPosition),
                              int32_t(o.checkState),
                              int32_t(o.textElideMode),
                              o.showDecorationSelected,
                              o.decorationSize.width(),
                              o.decorationSize.height(),
                              int32_t(o.decorationPosition),
                              int32_t(o.decorationAlignment),
                              int32_t(o.direction),
                              int32_t(format),
                              int32_t(o.backgroundBrush.style()),
                              int32_t(painter->layoutDirection()),
                              int32_t(painter->renderHints()),
                              int32_t(painter->pen().style()),
                              int32_t(painter->brush().style()),
                              pictures.fontNumber(o.font),
                              pictures.fontNumber(painter->font()),
                              pictures.styleNumber(view->style()->name() + QLatin1Char('\n') + view->styleSheet()),
                              int32_t(o.palette.currentColorGroup())};
    std::copy(std::begin(fields), std::end(fields), k.fields);
    k.colors[0] = background.color().rgba();
    k.colors[1] = o.backgroundBrush.color().rgba();
    k.colors[2] = painter->pen().color().rgba();
    k.colors[3] = painter->brush().color().rgba();
    // The cache key stands for the icon's contents, so copies of one icon share a picture; 0 marks
    // a cell without an icon.
    k.icon = o.icon.isNull() ? 0 : o.icon.cacheKey();
    static constexpr QPalette::ColorRole roles[13] = {
        QPalette::Text,   QPalette::HighlightedText, QPalette::Highlight, QPalette::Base,  QPalette::AlternateBase,
        QPalette::Window, QPalette::WindowText,      QPalette::Button,    QPalette::ButtonText, QPalette::Light,
        QPalette::Dark,   QPalette::Mid,             QPalette::Shadow};
    // The styles draw a cell in the group its state gives, or in the palette's current one.
    const QPalette::ColorGroup group = !(o.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (o.state & QStyle::State_Active) ? QPalette::Active
                                                                          : QPalette::Inactive;
    for (int r = 0; r < 13; ++r) {
        k.palette[0][r] = o.palette.color(group, roles[r]).rgba();
        k.palette[1][r] = o.palette.color(roles[r]).rgba();
    }
    QByteArray key(reinterpret_cast<const char *>(&k), sizeof k);
    // The struct before it has a fixed size, so the text needs no length or separator. Whatever
    // else tells two drawings apart has to be part of this text.
    key.append(reinterpret_cast<const char *>(what.constData()), what.size() * qsizetype(sizeof(QChar)));
    if (const QImage *kept = pictures.find(key))
        return kept;
    QImage picture(o.rect.size(), format);
    picture.fill(background.color());
    {
        // The painter has a block of its own so that it has ended before the picture is moved into
        // the store.
        QPainter q(&picture);
        q.setRenderHints(painter->renderHints());
        q.setLayoutDirection(painter->layoutDirection());
        q.setFont(painter->font());
        q.setPen(painter->pen());
        q.setBrush(painter->brush());
        // Lets the callback draw with the cell's own coordinates: for a cell at (120, 40), the
        // point (125, 43) lands on (5, 3) of the picture.
        q.translate(-o.rect.topLeft());
        paint(&q);
    }
    return &pictures.add(key, std::move(picture));
}

} // namespace

// On a hit the callback is not called at all, so it must have no side effects that the caller
// counts on, and it must draw nothing that depends on more than the option, the painter's state
// and the given text.
void PaintViewCell(QPainter *painter, const QStyleOptionViewItem &option, const QString &what,
                   const std::function<void(QPainter *)> &paint) {
    if (const QImage *picture = cellsKept ? pictureOf(painter, option, what, paint) : nullptr)
        painter->drawImage(option.rect.topLeft(), *picture);
    else
        paint(painter);
}

// Asks for no repaint and drops no pictures; views act on the new value when they next paint.
void SetViewCellsKept(bool kept) { cellsKept = kept; }

namespace {

// A role's position here is its column in ViewLook::colors. Two palettes that differ only in a
// role outside this list give the same look, so a role that cells are drawn with has to be added
// here.
constexpr QPalette::ColorRole kLookRoles[13] = {
    QPalette::Text,   QPalette::HighlightedText, QPalette::Highlight, QPalette::Base,       QPalette::AlternateBase,
    QPalette::Window, QPalette::WindowText,      QPalette::Button,    QPalette::ButtonText, QPalette::Light,
    QPalette::Dark,   QPalette::Mid,             QPalette::Shadow};

// Everything of a view a cell's picture depends on besides the cell's own data and place.
struct ViewLook {
    // Compared as raw bytes, hence cleared with memset before it is filled. The list in paintCells
    // uses 21 of the 24 entries and the others stay zero.
    int32_t fields[24];
    QRgb colors[3][13];
    QRgb viewport[2];
    const void *meta;
};

// What a cell's picture depends on from its data, besides the text.
struct CellData {
    // Eleven entries make 44 bytes, so where 64-bit integers are aligned to 8 bytes there are 4
    // bytes of padding before the decoration. The memset in cellData makes them equal for equal
    // data.
    int32_t fields[11];
    qint64 decoration;
};

// The look, size and place of a cell: with its data, the key of its picture.
struct CellPlace {
    // In order: the look number, the slot's width and height, the offset of the shown part within
    // the slot, the shown width and height, and the position bits. No viewport coordinate is among
    // them, so a cell that has merely moved keeps its key. Equal-sized integers leave no padding,
    // which lets memcmp compare them.
    int32_t fields[8];
    friend bool operator==(const CellPlace &a, const CellPlace &b) {
        return std::memcmp(a.fields, b.fields, sizeof a.fields) == 0;
    }
};

// What a view keeps of a cell: its data key, read again once the model tells of a change, and the
// key and picture of the cell at its place.
struct KeptCell {
    // The flags build on one another: fresh says that the data key and keyable match the model,
    // placed that the key and picture belong to the place below. Clearing fresh is enough to make
    // a cell stale, since paintCells then reads the data again and resets the rest.
    bool fresh = false;
    bool keyable = false;
    bool placed = false;
    CellPlace place;
    QByteArray data;
    QByteArray key;
    // Shares its pixels with the stored image, so it stays usable after the store has dropped its
    // own copy.
    QImage picture;
};

// A cell as the viewport shows it: its slot (the cell with its grid lines), the slot's part inside
// the viewport, and what is kept of it.
struct CellSlot {
    QRect slot;
    QRect shown;
    int row = 0, column = 0;
    int32_t place = 0; // row and column position bits
    // It points into the state's kept or scratch vector, so neither may be resized between the
    // lookup and the end of the paint.
    KeptCell *kept = nullptr; // what is kept of it, once looked at in this paint
};

// A section of a header as the viewport shows it.
struct Section {
    int logical, position, size, place;
};

// The shown sections of a header that meet [0, extent), in visual order. The place bits hold what
// a tree's row painting tells the delegate of a column's neighbours. A vertical header (never
// mirrored) is looked at from its first section in sight on.
void shownSections(const QHeaderView *header, int extent, int treeColumn, std::vector<Section> &out) {
    out.clear();
    const int count = header->count();
    const bool vertical = header->orientation() == Qt::Vertical;
    int previous = -1;
    int from = 0;
    if (vertical && count > 0) {
        // visualIndexAt gives -1 where no section lies at the top edge, and the walk then starts
        // at 0. The search backwards finds the nearest shown section above, so that the first one
        // in sight does not pass for the first of all.
        from = std::max(0, header->visualIndexAt(0));
        for (int b = from - 1; b >= 0; --b)
            if (const int logical = header->logicalIndex(b); !header->isSectionHidden(logical)) {
                previous = logical;
                break;
            }
    }
    auto nextShown = [&](int v) {
        for (; v < count; ++v)
            if (!header->isSectionHidden(header->logicalIndex(v)))
                return v;
        return -1;
    };
    for (int v = nextShown(from); v >= 0;) {
        const int logical = header->logicalIndex(v);
        const int after = nextShown(v + 1);
        const int next = after < 0 ? -1 : header->logicalIndex(after);
        const int position = header->sectionViewportPosition(logical);
        // Positions of a vertical header grow with the visual order, so the first section past the
        // edge ends the walk. In a mirrored horizontal header they shrink, so there each section
        // is tested.
        if (vertical && position >= extent)
            break;
        const int size = header->sectionSize(logical);
        if (size > 0 && position < extent && position + size > 0) {
            // Bit 0 is logical section 0, bit 1 the tree column, bit 2 no shown section before,
            // bit 3 section 0 before, bits 4 and 5 the same for the section after, bit 6 a header
            // of one section. With three shown columns in their natural order and tree column 0,
            // the first gets 1 + 2 + 4 = 7, the second 8 and the third 16.
            const int place = (logical == 0) | (logical == treeColumn) << 1 | (previous == -1) << 2 |
                              (previous == 0) << 3 | (next == -1) << 4 | (next == 0) << 5 | (count == 1) << 6;
            out.push_back({logical, position, size, place});
        }
        // Moved on for sections out of sight as well, so that a neighbour scrolled out of the
        // viewport still counts as a neighbour.
        previous = logical;
        v = after;
    }
}

} // namespace

// What a view kept of its cells between paints: each cell's data key (until the model tells of a
// change) and the picture it last showed at its place.
struct TKeptCellsState::Cells {
    using Kept = KeptCell;
    // A QPointer turns null when the model is destroyed, so a new model at the same address is not
    // taken for the old one.
    QPointer<QAbstractItemModel> model;
    QPersistentModelIndex root;
    bool rootValid = false;
    std::vector<QMetaObject::Connection> connections;
    // The store's restart count under which the kept keys were numbered; -1 equals no real count,
    // so the first paint takes the current one over.
    int restarts = -1;
    // The cells of the rows [top, top + rowCount) and the columns [0, columnCount).
    std::vector<Kept> kept;
    int top = 0, rowCount = 0, columnCount = 0;
    std::vector<Kept> scratch; // for a paint of more cells than are kept
    std::vector<CellSlot> cells;
    std::vector<Section> columns, rows;

    // Counted over the model's columns, hidden ones included: 40 rows of 100 columns make 4000 and
    // are kept, 50 rows make 5000 and are not.
    static constexpr qint64 kMostKept = 4096;
    // Takes model rows and columns; entries lie row by row. With top 10 and 5 columns, row 12 and
    // column 3 give entry 2 * 5 + 3 = 13. Outside the window the result is null.
    Kept *at(int row, int column) {
        if (row < top || row >= top + rowCount || column < 0 || column >= columnCount)
            return nullptr;
        return &kept[size_t(row - top) * size_t(columnCount) + size_t(column)];
    }
    // Keeps the cells of rows [first, last] and of every column; false where they are too many.
    bool window(int first, int last, int columnsOfModel) {
        // The same window keeps everything. Any other, even one scrolled by a single row, starts
        // with empty entries, whose data is read again while their pictures can still be found in
        // the store by key. A paint without cells passes a first row greater than the last and is
        // refused; after a refusal the counts are 0, so at() finds nothing.
        if (first == top && last - first + 1 == rowCount && columnsOfModel == columnCount)
            return true;
        kept.clear();
        top = first;
        rowCount = 0;
        columnCount = 0;
        if (first > last || columnsOfModel <= 0 || qint64(last - first + 1) * columnsOfModel > kMostKept)
            return false;
        rowCount = last - first + 1;
        columnCount = columnsOfModel;
        kept.resize(size_t(rowCount) * size_t(columnCount));
        return true;
    }
    void forget() {
        for (Kept &k : kept)
            k.fresh = false;
    }
    // Cuts the changed range to the window: with rows 10 to 29 kept, a change of rows 5 to 12
    // marks 10 to 12, and one of rows 40 to 45 gives a start of 40 and an end of 29, so the loop
    // does not run. A range without valid corners or under another parent marks every cell.
    void forget(const QModelIndex &topLeft, const QModelIndex &bottomRight) {
        if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.parent() != root || bottomRight.parent() != root) {
            forget();
            return;
        }
        const int r0 = std::max(top, std::min(topLeft.row(), bottomRight.row()));
        const int r1 = std::min(top + rowCount - 1, std::max(topLeft.row(), bottomRight.row()));
        const int c0 = std::max(0, std::min(topLeft.column(), bottomRight.column()));
        const int c1 = std::min(columnCount - 1, std::max(topLeft.column(), bottomRight.column()));
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                kept[size_t(r - top) * size_t(columnCount) + size_t(c)].fresh = false;
    }
    void drop() {
        kept.clear();
        top = rowCount = columnCount = 0;
    }
    void disconnectAll() {
        for (const QMetaObject::Connection &c : connections)
            QObject::disconnect(c);
        connections.clear();
    }
    // Follows the view's model and root: their changes, and every change the model tells of, make
    // what was kept of the cells concerned stale.
    void follow(QAbstractItemView *view) {
        QAbstractItemModel *m = view->model();
        const QModelIndex r = view->rootIndex();
        // An invalid index is a proper root, the top level, and equals a root that was never set;
        // rootValid tells the two apart.
        if (m == model.data() && rootValid && r == root)
            return;
        // The old model's signals have to stop before its cells go and the new model is taken, or
        // they would go on marking cells of the new one.
        disconnectAll();
        drop();
        model = m;
        root = r;
        rootValid = true;
        if (!m)
            return;
        // Inserting, removing, moving or sorting changes which item a row and column stand for, so
        // the whole window is dropped. A mere data change keeps the window and marks cells stale.
        auto all = [this] { drop(); };
        connections.push_back(QObject::connect(m, &QAbstractItemModel::dataChanged, view,
                                               [this](const QModelIndex &a, const QModelIndex &b) { forget(a, b); }));
        connections.push_back(QObject::connect(m, &QAbstractItemModel::layoutChanged, view, all));
        connections.push_back(QObject::connect(m, &QAbstractItemModel::modelReset, view, all));
        connections.push_back(QObject::connect(m, &QAbstractItemModel::rowsInserted, view, all));
        connections.push_back(QObject::connect(m, &QAbstractItemModel::rowsRemoved, view, all));
        connections.push_back(QObject::connect(m, &QAbstractItemModel::rowsMoved, view, all));
        connections.push_back(QObject::connect(m, &QAbstractItemModel::columnsInserted, view, all));
        connections.push_back(QObject::connect(m, &QAbstractItemModel::columnsRemoved, view, all));
        connections.push_back(QObject::connect(m, &QAbstractItemModel::columnsMoved, view, all));
    }
    // The connected lambdas hold this object's address, while the connections themselves last as
    // long as the view and the model. They must be cut here, as the state may end before either.
    ~Cells() { disconnectAll(); }
};

// Constructor and destructor stand after Cells because a unique_ptr can destroy its object only
// where the type is complete.
TKeptCellsState::TKeptCellsState() = default;
TKeptCellsState::~TKeptCellsState() = default;

namespace {

// The cells the viewport shows; false where the view is to draw itself.
bool cellSlots(QAbstractItemView *view, TKeptCellsState::Cells &state) {
    // Gives the cells row by row. False means a layout that is not reproduced here, and the list
    // may then be half filled, so the caller must not use it. True with an empty list is a normal
    // result for a view with nothing in sight.
    std::vector<CellSlot> &cells = state.cells;
    cells.clear();
    QAbstractItemModel *model = view->model();
    QWidget *port = view->viewport();
    if (!model)
        return false;
    const QModelIndex root = view->rootIndex();
    const QRect area = port->rect();
    if (auto *table = qobject_cast<QTableView *>(view)) {
        if (table->showGrid() && table->gridStyle() != Qt::SolidLine)
            return false;
        shownSections(table->horizontalHeader(), area.width(), -1, state.columns);
        shownSections(table->verticalHeader(), area.height(), -1, state.rows);
        cells.reserve(state.rows.size() * state.columns.size());
        for (const Section &r : state.rows)
            for (const Section &c : state.columns) {
                // A spanning cell would reach over several slots, while the painting relies on
                // slots that tile without overlapping.
                if (table->rowSpan(r.logical, c.logical) != 1 || table->columnSpan(r.logical, c.logical) != 1)
                    return false;
                CellSlot &cell = cells.emplace_back();
                cell.slot = QRect(c.position, r.position, c.size, r.size);
                cell.shown = cell.slot & area;
                cell.row = r.logical;
                cell.column = c.logical;
            }
        return true;
    }
    auto *tree = qobject_cast<QTreeView *>(view);
    if (!tree || tree->rootIsDecorated())
        return false;
    // A negative tree position means that the tree stands in whichever column comes first
    // visually.
    const int treeColumn = tree->treePosition() < 0 ? tree->header()->logicalIndex(0) : tree->treePosition();
    shownSections(tree->header(), area.width(), treeColumn, state.columns);
    const std::vector<Section> &columns = state.columns;
    if (columns.empty())
        return true;
    const int rowCount = model->rowCount(root);
    cells.reserve(size_t(std::min(rowCount, 64)) * columns.size());
    // Found by walking back over hidden rows; it is -1 when no row is shown, and then equals no
    // row below.
    int lastShown = rowCount - 1;
    while (lastShown >= 0 && tree->isRowHidden(lastShown, root))
        --lastShown;
    // The item at the top edge gives the row to start from, which spares a walk over all the rows
    // scrolled past. An item with another parent belongs to an opened branch, which this flat walk
    // does not cover.
    const QModelIndex first = tree->indexAt(QPoint(columns.front().position, 0));
    if (first.isValid() && first.parent() != root)
        return false;
    for (int r = first.isValid() ? first.row() : 0; r < rowCount; ++r) {
        if (tree->isRowHidden(r, root))
            continue;
        const QModelIndex head = model->index(r, 0, root);
        const bool children = model->hasChildren(head);
        // An expanded row with children would bring rows of another parent in between, and a
        // spanned first column would cover its neighbours' slots.
        if ((children && tree->isExpanded(head)) || tree->isFirstColumnSpanned(r, root))
            return false;
        const QRect row = tree->visualRect(columns.front().logical == 0 ? head
                                                                        : model->index(r, columns.front().logical, root));
        // Rows come from top to bottom, so the first one below the viewport ends the walk.
        if (row.isEmpty() || row.top() >= area.height())
            break;
        if (row.bottom() < 0)
            continue;
        // Bits 8 and 9 lie above the seven bits of a section, so both can be joined with an or.
        // The last shown row with children gives 256 + 512 = 768, and with a column of 7 the cell
        // gets 775.
        const int place = (r == lastShown) << 8 | children << 9;
        for (const Section &c : columns) {
            CellSlot &cell = cells.emplace_back();
            cell.slot = QRect(c.position, row.top(), c.size, row.height());
            cell.shown = cell.slot & area;
            cell.row = r;
            cell.column = c.logical;
            cell.place = place | c.place;
        }
    }
    return true;
}

// The style of a view, its style sheets (its own, its parents', the application's) and names.
QString styleText(const QAbstractItemView *view) {
    // Style sheets cascade and their selectors may name a class or an object, so both names and
    // the sheets of every ancestor count. The text can be long, but keys hold only the number
    // styleNumber gives it.
    QString text = view->style()->name() + QLatin1Char('\n') + QLatin1String(view->style()->metaObject()->className()) +
                   QLatin1Char('\n') + QLatin1String(view->metaObject()->className()) +
                   QLatin1Char('\n') + view->objectName();
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        text += QLatin1Char('\n') + app->styleSheet();
    for (const QWidget *w = view; w; w = w->parentWidget()) {
        text += QLatin1Char('\n');
        text += w->styleSheet();
    }
    return text;
}

// Style -1 stands for no value, which differs from a brush set to NoBrush, whose style is 0. The
// colour is left untouched then, so the caller has to preset it. Gradients, textures and hatched
// patterns are refused; the key holds just a style and one colour.
bool brushFields(const QVariant &v, int32_t &style, int32_t &color) {
    if (!v.isValid()) {
        style = -1;
        return true;
    }
    QBrush b;
    if (v.userType() == QMetaType::QBrush)
        b = v.value<QBrush>();
    else if (v.userType() == QMetaType::QColor)
        b = QBrush(v.value<QColor>());
    else
        return false;
    if (b.style() != Qt::NoBrush && b.style() != Qt::SolidPattern)
        return false;
    style = int32_t(b.style());
    color = int32_t(b.color().rgba());
    return true;
}

// The data key of a cell from what the standard delegate draws it from; false for data that
// cannot be keyed (a picture would not stand for the drawing).
bool cellData(CellPictures &pictures, const QAbstractItemModel *model, const QModelIndex &index, QByteArray &out) {
    // One call reads all seven roles, and their order here fixes the positions used below. On
    // failure the output key is left as it was, so the caller has to remember the result.
    QModelRoleData roles[] = {QModelRoleData(Qt::DisplayRole),   QModelRoleData(Qt::DecorationRole),
                              QModelRoleData(Qt::CheckStateRole), QModelRoleData(Qt::TextAlignmentRole),
                              QModelRoleData(Qt::FontRole),      QModelRoleData(Qt::ForegroundRole),
                              QModelRoleData(Qt::BackgroundRole)};
    model->multiData(index, roles);
    CellData k;
    std::memset(&k, 0, sizeof k);
    const QVariant &display = roles[0].data();
    // Numbers, dates and the like are refused because the delegate would turn them into text by
    // its locale, which the key does not hold.
    const bool text = display.userType() == QMetaType::QString;
    if (display.isValid() && !text)
        return false;
    const QVariant &decoration = roles[1].data();
    // The kind keeps apart decorations of different types whose 64-bit values happen to be equal,
    // such as a colour and an icon.
    int32_t decorationKind = 0;
    switch (decoration.isValid() ? decoration.userType() : QMetaType::UnknownType) {
    case QMetaType::UnknownType: break;
    case QMetaType::QIcon:
        decorationKind = 1;
        k.decoration = decoration.value<QIcon>().cacheKey();
        break;
    case QMetaType::QPixmap:
        decorationKind = 2;
        k.decoration = decoration.value<QPixmap>().cacheKey();
        break;
    case QMetaType::QImage:
        decorationKind = 3;
        k.decoration = decoration.value<QImage>().cacheKey();
        break;
    case QMetaType::QColor:
        decorationKind = 4;
        k.decoration = decoration.value<QColor>().rgba();
        break;
    default: return false;
    }
    auto number = [](const QVariant &v, int32_t &out) {
        if (!v.isValid()) {
            out = -1;
            return true;
        }
        // An int, or an enumeration such as a check state held as its own type.
        const QMetaType type = v.metaType();
        if (type.id() == QMetaType::Int || ((type.flags() & QMetaType::IsEnumeration) && type.sizeOf() == 4)) {
            out = *static_cast<const int32_t *>(v.constData());
            return true;
        }
        bool ok = false;
        out = v.toInt(&ok);
        return ok;
    };
    int32_t check = 0, alignment = 0, font = -1, fgStyle = 0, fgColor = 0, bgStyle = 0, bgColor = 0;
    if (!number(roles[2].data(), check) || !number(roles[3].data(), alignment))
        return false;
    if (roles[4].data().isValid()) {
        if (roles[4].data().userType() != QMetaType::QFont)
            return false;
        // This can restart the store's numbering in the middle of a paint, which is why paintCells
        // compares the restart count again after it has gone through its cells.
        font = pictures.fontNumber(roles[4].data().value<QFont>());
    }
    if (!brushFields(roles[5].data(), fgStyle, fgColor) || !brushFields(roles[6].data(), bgStyle, bgColor))
        return false;
    // The item's flags count because the same text is drawn differently for a disabled item. The
    // validity of the display value tells an empty string from no value at all.
    const int32_t fields[] = {int32_t(model->flags(index)),
                              display.isValid(),
                              decorationKind,
                              check,
                              alignment,
                              font,
                              fgStyle,
                              fgColor,
                              bgStyle,
                              bgColor,
                              0};
    std::copy(std::begin(fields), std::end(fields), k.fields);
    const QString s = text ? display.toString() : QString();
    const qsizetype textBytes = s.size() * qsizetype(sizeof(QChar));
    // A head of fixed size followed by the text's UTF-16 units, so no separator is needed; five
    // units add 10 bytes. An empty text adds nothing and skips the copy.
    out.resize(qsizetype(sizeof k) + textBytes);
    std::memcpy(out.data(), &k, sizeof k);
    if (textBytes)
        std::memcpy(out.data() + sizeof k, s.constData(), size_t(textBytes));
    return true;
}

// The painter paints a 32-bit image at whole pixels, unscaled and opaque.
const QImage *plainImageOf(QPainter &painter) {
    const QPaintDevice *device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image || device->devicePixelRatio() != 1)
        return nullptr;
    const auto *image = static_cast<const QImage *>(device);
    const QTransform &t = painter.deviceTransform();
    // Both formats take 4 bytes a pixel, which PictureCopier's arithmetic counts on, and whole
    // shifts let callers turn the offset into integers without loss.
    if ((image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied) ||
        t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()) ||
        painter.opacity() != 1)
        return nullptr;
    return image;
}

bool covers(const QRegion &region, const QRect &r) {
    // A single rectangle is the quick case. Otherwise the subtraction is needed, because
    // QRegion::contains with a rectangle is already true when the two merely overlap.
    if (region.rectCount() == 1)
        return region.boundingRect().contains(r);
    return (QRegion(r) - region).isEmpty();
}

// Copies pictures of the target's format into it at whole pixels, inside the painter's clip only:
// what the painter draws with the composition mode Source, without its engine's work per picture.
class PictureCopier {
  public:
    PictureCopier(QPainter &painter, const QImage &target) : painter_(painter) {
        const QTransform &t = painter.deviceTransform();
        offset_ = QPoint(int(t.dx()), int(t.dy()));
        // Straight copies where the clip is the widget's own system clip (no clip of the painter's
        // own, no painter shared with a widget drawn into another's); else the painter draws.
        if (painter.hasClipping() || target.depth() != 32)
            return;
        // The system clip is in device coordinates. Cutting it to the image's bounds keeps the
        // copies inside the image's memory. With an empty clip bits_ stays null and put leaves the
        // work to the painter.
        clip_ = painter.paintEngine()->systemClip() & QRegion(target.rect());
        if (clip_.isEmpty())
            return;
        bits_ = const_cast<uchar *>(target.constBits()); // the painter's engine writes the same bits
        stride_ = target.bytesPerLine();
        format_ = target.format();
    }
    // The position is in the painter's coordinates; offset_ takes it to pixels of the target. A
    // picture of another format goes through drawImage, which converts it.
    void put(const QPoint &at, const QImage &picture) {
        if (!bits_ || picture.format() != format_) {
            painter_.drawImage(at, picture);
            return;
        }
        const QRect r(at + offset_, picture.size());
        if (!clip_.boundingRect().intersects(r))
            return;
        for (const QRect &c : clip_) {
            const QRect part = r & c;
            if (part.isEmpty())
                continue;
            const qsizetype bytes = qsizetype(part.width()) * 4;
            uchar *to = bits_ + qsizetype(part.top()) * stride_ + qsizetype(part.left()) * 4;
            // Skips the part of the picture that is clipped away: with the picture at (100, 50)
            // and a clip beginning at (110, 52), reading starts in row 2, 40 bytes in.
            const uchar *from = picture.constScanLine(part.top() - r.top()) + qsizetype(part.left() - r.left()) * 4;
            const qsizetype fromStride = picture.bytesPerLine();
            for (int y = 0; y < part.height(); ++y, to += stride_, from += fromStride)
                std::memcpy(to, from, size_t(bytes));
        }
    }

  private:
    QPainter &painter_;
    QPoint offset_;
    QRegion clip_;
    uchar *bits_ = nullptr;
    qsizetype stride_ = 0;
    QImage::Format format_ = QImage::Format_Invalid;
};

void fillRegion(QPainter &painter, const QRegion &region, const QBrush &background) {
    for (const QRect &r : region)
        painter.fillRect(r, background);
}

// Opens its own painter, so no other may be active on the viewport; an empty region is left before
// that.
void fillRegion(QWidget *port, const QRegion &region, const QBrush &background) {
    if (region.isEmpty())
        return;
    QPainter p(port);
    fillRegion(p, region, background);
}

// fill: the viewport is opaque by our word, and its background is ours to fill.
void paintCells(QAbstractItemView *view, QPaintEvent *event, const QStyleOptionViewItem &option, bool plain, bool fill,
                TKeptCellsState::Cells &state, const std::function<void(QPaintEvent *)> &paintView) {
    // No pixel is touched until every cell concerned has a key, so up to then any obstacle can
    // hand the whole event to the view. The painter has to be ended before each such hand-over,
    // because the view opens its own on the same viewport.
    QWidget *port = view->viewport();
    const QBrush background = port->palette().brush(port->backgroundRole());
    // With fill set, Qt has not cleared the viewport, as it is marked opaque, so the background
    // has to go in before the view draws.
    auto paint = [&](QPaintEvent *e) {
        if (fill)
            fillRegion(port, e->region(), background);
        paintView(e);
    };
    // The keys do not record selection or the mark of the current cell, so either one sends the
    // paint to the view. So does a focused widget inside the viewport, such as an open editor.
    const QItemSelectionModel *selection = view->selectionModel();
    const QWidget *focus = QApplication::focusWidget();
    // The viewport shows its plain background under the cells and nothing but them.
    if (!cellsKept || !port->autoFillBackground() || (!fill && port->testAttribute(Qt::WA_OpaquePaintEvent)) ||
        port->testAttribute(Qt::WA_NoSystemBackground) || background.style() != Qt::SolidPattern ||
        background.color().alpha() != 255 || !plain ||
        view->alternatingRowColors() || (selection && selection->hasSelection()) ||
        ((view->hasFocus() || port->hasFocus()) && view->currentIndex().isValid()) ||
        (focus && port->isAncestorOf(focus))) {
        paint(event);
        return;
    }
    // Has to come before any kept cell is looked up, so that cells of a former model or root are
    // gone.
    state.follow(view);
    if (!cellSlots(view, state)) {
        paint(event);
        return;
    }
    std::vector<CellSlot> &cells = state.cells;
    QPainter painter(port);
    const QImage *target = plainImageOf(painter);
    if (!target) {
        painter.end();
        paint(event);
        return;
    }
    CellPictures &pictures = viewCellPictures();
    // Read before the first number is taken, so that the comparison after the loop shows whether
    // the numbering restarted anywhere in between.
    const int restarts = pictures.restarts();
    ViewLook look;
    std::memset(&look, 0, sizeof look);
    const auto *table = qobject_cast<const QTableView *>(view);
    const auto *tree = qobject_cast<const QTreeView *>(view);
    const bool grid = table && table->showGrid();
    const int32_t fields[] = {int32_t(option.state),
                              int32_t(option.features),
                              int32_t(option.displayAlignment),
                              int32_t(option.decorationAlignment),
                              int32_t(option.decorationPosition),
                              option.decorationSize.width(),
                              option.decorationSize.height(),
                              int32_t(option.textElideMode),
                              option.showDecorationSelected,
                              int32_t(option.direction),
                              int32_t(option.palette.currentColorGroup()),
                              pictures.fontNumber(option.font),
                              pictures.fontNumber(port->font()),
                              pictures.styleNumber(styleText(view)),
                              int32_t(target->format()),
                              int32_t(view->layoutDirection()),
                              grid,
                              grid ? int32_t(table->gridStyle()) : 0,
                              grid ? view->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, view) : 0,
                              tree ? tree->indentation() : -1,
                              tree ? tree->treePosition() : -1};
    std::copy(std::begin(fields), std::end(fields), look.fields);
    // All three colour groups go in, because an item's own flags can have it drawn as disabled in
    // an enabled view.
    for (int g = 0; g < 3; ++g)
        for (int r = 0; r < 13; ++r)
            look.colors[g][r] = option.palette.color(QPalette::ColorGroup(g), kLookRoles[r]).rgba();
    look.viewport[0] = background.color().rgba();
    look.viewport[1] = port->palette().color(port->foregroundRole()).rgba();
    look.meta = view->metaObject();
    // Puts the whole struct down to one number, so each cell's key carries 4 bytes for the look.
    const int32_t lookNumber = pictures.lookNumber(QByteArray(reinterpret_cast<const char *>(&look), sizeof look));
    // Numbers of another counting in what was kept: the kept keys name other looks and fonts.
    if (state.restarts != restarts) {
        state.forget();
        state.restarts = restarts;
    }
    const QRegion &region = event->region();
    const QRect dirty = region.boundingRect();
    QAbstractItemModel *model = view->model();
    const QModelIndex root = view->rootIndex();
    int firstRow = std::numeric_limits<int>::max(), lastRow = -1;
    for (const CellSlot &cell : cells) {
        firstRow = std::min(firstRow, cell.row);
        lastRow = std::max(lastRow, cell.row);
    }
    // Cells in the window are remembered between paints. Where the window is refused, each gets a
    // scratch entry by its position in the list: its data is read in every paint, but its picture
    // can still come from the store.
    const bool windowed = state.window(firstRow, lastRow, model->columnCount(root));
    std::vector<KeptCell> &scratch = state.scratch;
    scratch.clear();
    if (!windowed)
        scratch.resize(cells.size());
    bool missing = false;
    for (size_t i = 0; i < cells.size(); ++i) {
        CellSlot &cell = cells[i];
        // Cells outside the event's bounds keep a null pointer, which the later loops take as
        // nothing to do.
        if (!cell.shown.intersects(dirty))
            continue;
        KeptCell *kept = windowed ? state.at(cell.row, cell.column) : &scratch[i];
        if (!kept) {
            painter.end();
            paint(event);
            return;
        }
        if (!kept->fresh) {
            // New data: its key and picture again.
            kept->keyable = cellData(pictures, model, model->index(cell.row, cell.column, root), kept->data);
            kept->fresh = true;
            kept->placed = false;
            kept->picture = QImage();
        }
        if (!kept->keyable) {
            painter.end();
            paint(event);
            return;
        }
        // A row 20 pixels high whose slot begins at y -5 gives an offset of 5 and a shown height
        // of 15, so a cut cell has a picture apart from that of the whole one.
        const CellPlace place{{lookNumber, cell.slot.width(), cell.slot.height(), cell.shown.x() - cell.slot.x(),
                               cell.shown.y() - cell.slot.y(), cell.shown.width(), cell.shown.height(), cell.place}};
        // The key is put together again only when the look or place has changed: the place first,
        // in its fixed size, then the data key.
        if (!kept->placed || !(kept->place == place)) {
            kept->key.resize(qsizetype(sizeof place) + kept->data.size());
            std::memcpy(kept->key.data(), &place, sizeof place);
            std::memcpy(kept->key.data() + sizeof place, kept->data.constData(), size_t(kept->data.size()));
            kept->place = place;
            kept->placed = true;
            kept->picture = QImage();
        }
        cell.kept = kept;
        // A picture still held from an earlier paint spares the lookup; a found one is copied out
        // of the hash because later adds may empty it.
        if (kept->picture.isNull())
            if (const QImage *found = pictures.find(kept->key))
                kept->picture = *found;
        missing = missing || kept->picture.isNull();
    }
    if (pictures.restarts() != restarts) { // numbers of two countings in the keys
        state.forget();
        painter.end();
        paint(event);
        return;
    }
    if (fill) {
        // The background where no picture goes: outside the cells (they tile one rectangle) and
        // under the cells the view draws.
        QRect cellsArea;
        for (const CellSlot &cell : cells)
            cellsArea |= cell.shown;
        // Cells whose picture is ready are left out, as an opaque picture covers them completely.
        QRegion bare = region;
        if (!cellsArea.isEmpty())
            bare -= QRegion(cellsArea);
        for (const CellSlot &cell : cells)
            if (cell.kept && cell.kept->picture.isNull())
                bare += QRegion(cell.shown) & region;
        fillRegion(painter, bare, background);
    }
    if (missing) {
        // The view draws the cells not kept yet, and they are kept from what it drew.
        painter.end();
        QRegion drawn;
        for (const CellSlot &cell : cells)
            if (cell.kept && cell.kept->picture.isNull())
                drawn += cell.shown;
        // Narrowed to the missing cells within the event's region, so the view does not draw cells
        // that are about to be copied.
        QPaintEvent part(drawn & region);
        paintView(&part);
        painter.begin(port);
        // The painter was begun anew after the view had drawn, so the image and the offset are
        // asked for again.
        target = plainImageOf(painter);
        if (!target)
            return;
        const QPoint offset(int(painter.deviceTransform().dx()), int(painter.deviceTransform().dy()));
        for (CellSlot &cell : cells) {
            if (!cell.kept || !cell.kept->picture.isNull())
                continue;
            const QRect from = cell.shown.translated(offset);
            // Only a cell lying wholly in the event's region was drawn in full; a picture cut from
            // a partly clipped one would keep stale pixels. It also has to lie inside the image,
            // as copy() fills what is outside with blank pixels.
            if (covers(region, cell.shown) && target->rect().contains(from)) {
                // The reference leads into the store, so the picture is copied before the next add
                // can empty it.
                const QImage &made = pictures.add(cell.kept->key, target->copy(from));
                if (pictures.restarts() == restarts)
                    cell.kept->picture = made;
            }
            cell.kept = nullptr; // drawn by the view
        }
    }
    PictureCopier copier(painter, *target);
    // For pictures that the copier hands to drawImage: their pixels replace what is there, just as
    // its direct copies do.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const CellSlot &cell : cells)
        if (cell.kept && !cell.kept->picture.isNull())
            copier.put(cell.shown.topLeft(), cell.kept->picture);
}

} // namespace

void KeepViewportFill(QAbstractItemView *view, TKeptCellsState &state) {
    QWidget *port = view->viewport();
    // ownFill records who set the attribute, so one set elsewhere is neither cleared nor taken for
    // ours.
    if (!state.ownFill && port->testAttribute(Qt::WA_OpaquePaintEvent))
        return; // opaque by another's word
    const QBrush b = port->palette().brush(port->backgroundRole());
    // With the opaque attribute Qt no longer clears the viewport before a paint, so it is claimed
    // only for a solid, opaque background that paintCells can fill itself. Each call decides
    // afresh, so a change of palette or attributes can also withdraw it.
    const bool fill = cellsKept && port->autoFillBackground() && !port->testAttribute(Qt::WA_NoSystemBackground) &&
                      !port->testAttribute(Qt::WA_StyledBackground) && b.style() == Qt::SolidPattern &&
                      b.color().alpha() == 255;
    port->setAttribute(Qt::WA_OpaquePaintEvent, fill);
    state.ownFill = fill;
}

void PaintKeptCells(QAbstractItemView *view, QPaintEvent *event, const QStyleOptionViewItem &option, bool plain,
                    TKeptCellsState &state, const std::function<void(QPaintEvent *)> &paint) {
    QWidget *port = view->viewport();
    // Taken from the attributes as they stand at this paint, since they decide whether Qt has
    // already filled the background.
    const bool fill = state.ownFill && port->testAttribute(Qt::WA_OpaquePaintEvent) && port->autoFillBackground();
    // Made at the first paint, so a view that is never painted has no connections to its model.
    if (!state.cells)
        state.cells = std::make_unique<TKeptCellsState::Cells>();
    paintCells(view, event, option, plain, fill, *state.cells, paint);
    // Comes after the painting: a changed attribute must count from the next paint on, not in the
    // middle of one whose background is already settled.
    KeepViewportFill(view, state);
}

void TKeptCellsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    // The filled copy serves the key alone. The base class gets the original option, because its
    // paint initialises a copy itself. The prefix keeps these pictures apart from those of callers
    // that draw the same text differently under another prefix.
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    PaintViewCell(painter, o, QStringLiteral("standard\x02") + o.text,
                  [&](QPainter *p) { QStyledItemDelegate::paint(p, option, index); });
}

} // namespace JVMOI
