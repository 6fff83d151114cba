/*
 * Shows one journal's records as a flat list with coloured rows, hints, icons and a two-column
 * sort. TWidgetFrame is the entry point: it changes RecordListModel, which holds the rows in load
 * storage plus a separate display order, and the TVTJRecs view draws from that model and asks the
 * frame back for colours, hints and icons. Columns are added before rows are filled, and bulk
 * loading goes between BeginUpdate and EndUpdate, so the view rereads everything once. The counter
 * updating_ holds back selection notices during such changes, and one notice follows at the end.
 * Calendar views, when set, share the same stack and rows.
 */
#include "RecordListView.h"

#include "DspField.h"
#include "JournalFilters.h"

#include "CommonUnits/ScramblePassword.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <optional>

// ---- dragged ids ----

QByteArray encodeRecordIds(const std::vector<int32_t> &ids) {
    // Four bytes per id, low byte first whatever the machine, so decodeRecordIds reads them back
    // the same everywhere: id 258 becomes 02 01 00 00.
    QByteArray out;
    out.resize(static_cast<qsizetype>(ids.size() * 4));
    for (size_t i = 0; i < ids.size(); ++i)
        qToLittleEndian<qint32>(ids[i], out.data() + i * 4);
    return out;
}

std::vector<int32_t> decodeRecordIds(const QByteArray &bytes) {
    // Reads whole groups of four bytes only. From 10 bytes it takes the ids at offsets 0 and 4 and
    // drops the last two bytes; empty input gives no ids.
    std::vector<int32_t> ids;
    ids.reserve(static_cast<size_t>(bytes.size() / 4));
    for (qsizetype at = 0; at + 4 <= bytes.size(); at += 4)
        ids.push_back(qFromLittleEndian<qint32>(bytes.constData() + at));
    return ids;
}

namespace {

// The low byte is red, unlike Qt's own RGB order: 0xC08040 gives red 0x40, green 0x80 and blue
// 0xC0.
QColor qcolourOf(int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// The small images of the secondary sort column: 1 descending, 2 ascending (10 x 9), pointing as
// the header's own sort indicator does for the same direction.
QIcon sortImage(int image) {
    // Painted on first request and shared afterwards, since a QPixmap needs the GUI application
    // running. Slot 0 stays unused so that the image number is the index.
    static QIcon images[3];
    if (image < 1 || image > 2)
        return {};
    if (images[image].isNull()) {
        QPixmap p(10, 9);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(0x40, 0x40, 0x40));
        const QPolygonF up({QPointF(1, 7), QPointF(9, 7), QPointF(5, 1)});
        const QPolygonF down({QPointF(1, 2), QPointF(9, 2), QPointF(5, 8)});
        g.drawPolygon(image == 2 ? down : up);
        g.end();
        images[image] = QIcon(p);
    }
    return images[image];
}

enum class SortKind { Integer, Float, DateTime, Text };

// A column without a field, and each data type not named here, sorts as text.
SortKind sortKindOf(const TDspField *f) {
    if (!f)
        return SortKind::Text;
    switch (f->DataType) {
    case 8: return SortKind::Integer;
    case 10: return SortKind::Float;
    case 12:
    case 13:
    case 35: return SortKind::DateTime;
    default: return SortKind::Text;
    }
}

// Compares instead of subtracting, because the difference of two distant integers could overflow
// and turn the sign round.
template <class T> int threeWay(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

// A cell read for sorting: numbers and dates once per row, texts by the collator.
struct CellKey {
    bool number = false; // integer and float: whether the text read
    int64_t i = 0;
    double d = 0;
};

// Turns a cell's text into a value once, so that sorting need not parse it again at each
// comparison. Texts get no key here; their callers use the collator.
CellKey keyOf(SortKind kind, const QString &text) {
    CellKey k;
    switch (kind) {
    case SortKind::Integer: {
        int32_t v = 0;
        k.number = journalfilters::tryReadInt(text.toStdString(), v);
        k.i = v;
        break;
    }
    case SortKind::Float:
        k.number = journalfilters::tryReadFloat(text.toStdString(), k.d);
        break;
    case SortKind::DateTime:
        // A text that does not read counts as 0, the earliest value.
        if (text.isEmpty() || !journalfilters::tryReadDateTime(text.toStdString(), k.d))
            k.d = 0;
        // The number mark stays false for dates, and compareKeys does not look at it for them: an
        // empty date and an unreadable one are both 0 and so equal.
        break;
    case SortKind::Text: break;
    }
    return k;
}

// Non-numbers first and equal among themselves; numbers by value.
int compareKeys(SortKind kind, const CellKey &a, const CellKey &b) {
    switch (kind) {
    case SortKind::Integer:
        // In ascending order "abc" comes before "5", because a is no number and the result is -1.
        // Callers negate the result for a descending sort, which moves the non-numbers to the end.
        if (a.number != b.number)
            return a.number ? 1 : -1;
        return a.number ? threeWay(a.i, b.i) : 0;
    case SortKind::Float:
        if (a.number != b.number)
            return a.number ? 1 : -1;
        return a.number ? threeWay(a.d, b.d) : 0;
    case SortKind::DateTime: return threeWay(a.d, b.d);
    // Not reached with a meaning of its own: CompareRows and sortNow both send texts to the
    // collator before they would come here.
    case SortKind::Text: return 0;
    }
    return 0;
}

QLocale collationLocale() {
    const QLocale system = QLocale::system();
    // Without a configured locale the journals still sort Russian texts by their alphabet.
    if (system.language() == QLocale::C)
        return QLocale(QLocale::Russian, QLocale::Russia);
    return system;
}

} // namespace

// ---- model ----

RecordListModel::RecordListModel(TWidgetFrame &frame, QObject *parent) : QAbstractTableModel(parent), frame_(frame) {}

int RecordListModel::rowCount(const QModelIndex &parent) const {
    // order_ is the displayed sequence and rows_ the storage. A valid parent has no children,
    // which keeps the tree view a flat list.
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int RecordListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns.size());
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(order_.size()))
        return {};
    const RecordRow &row = *order_[static_cast<size_t>(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // Column 0 has no field, so it shows nothing whatever the row holds there.
        return frame_.FieldOfColumn(column) ? row.text(column) : QString();
    case Qt::BackgroundRole: {
        const int32_t c = frame_.CellColour(index.row(), column, row);
        // A negative colour means none; the empty value lets the view paint its usual background.
        return c < 0 ? QVariant() : QVariant(qcolourOf(c));
    }
    case Qt::ToolTipRole: {
        const QString hint = frame_.HintOf(row, column);
        return hint.isEmpty() ? QVariant() : QVariant(hint);
    }
    case Qt::DecorationRole: {
        // The first request for a picture cell decodes it, so icons are made as rows are painted
        // and not while they load.
        const QIcon icon = frame_.IconOf(row, column);
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    default: return {};
    }
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns.size()))
        return {};
    const Column &c = columns[static_cast<size_t>(section)];
    switch (role) {
    case Qt::DisplayRole: return c.caption;
    case Qt::ToolTipRole: return c.hint.isEmpty() ? QVariant() : QVariant(c.hint);
    case Qt::DecorationRole: {
        const QIcon icon = sortImage(c.image);
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    default: return {};
    }
}

Qt::ItemFlags RecordListModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // In-place editing is off.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QStringList RecordListModel::mimeTypes() const { return {QString::fromLatin1(kJournalRecordIdsMime)}; }

QMimeData *RecordListModel::mimeData(const QModelIndexList &indexes) const {
    // The view passes one index per cell, so a selected row turns up once for each column; seen
    // keeps its id from being written more than once.
    std::vector<int32_t> ids;
    std::vector<int> seen;
    for (const QModelIndex &i : indexes) {
        if (!i.isValid() || std::find(seen.begin(), seen.end(), i.row()) != seen.end())
            continue;
        seen.push_back(i.row());
        ids.push_back(order_[static_cast<size_t>(i.row())]->recordId);
    }
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(kJournalRecordIdsMime), encodeRecordIds(ids));
    return mime;
}

int RecordListModel::positionOf(const RecordRow *row) const {
    // Compares addresses without reading the row, so a pointer to a row that is no longer listed
    // gives -1. It walks the list, which counts when called for many rows.
    const auto it = std::find(order_.begin(), order_.end(), row);
    return it == order_.end() ? -1 : static_cast<int>(it - order_.begin());
}

int RecordListModel::positionOfRecord(int32_t recordId) const {
    for (size_t i = 0; i < order_.size(); ++i)
        if (order_[i]->recordId == recordId)
            return static_cast<int>(i);
    return -1;
}

RecordRow &RecordListModel::appendRow() {
    // order_ keeps the address of the new row, so rows_ has to leave existing rows where they are
    // when it grows. The view hears of the row while it is still blank; outside a suspension the
    // caller reports the filled cells through rowChanged.
    const int at = static_cast<int>(order_.size());
    // Between suspend and resume the model is inside a reset, where insert notices have no place;
    // the closing reset makes the view read everything anew.
    if (!suspended_)
        beginInsertRows({}, at, at);
    RecordRow &r = rows_.add();
    order_.push_back(&r);
    if (!suspended_)
        endInsertRows();
    return r;
}

void RecordListModel::clearRows() {
    if (!suspended_)
        beginResetModel();
    // The pointers go before the rows they point to, so order_ never holds an address of a
    // destroyed row.
    order_.clear();
    rows_.clear();
    if (!suspended_)
        endResetModel();
}

void RecordListModel::removeRows(const std::vector<RecordRow *> &gone) {
    if (gone.empty())
        return;
    if (!suspended_)
        beginResetModel();
    // Sorted by address so that each row is looked up by binary search instead of a walk through
    // the whole list of removed rows.
    std::vector<const RecordRow *> sorted(gone.begin(), gone.end());
    std::sort(sorted.begin(), sorted.end());
    auto isGone = [&](const RecordRow *r) { return std::binary_search(sorted.begin(), sorted.end(), r); };
    // Must come before removeIf, which destroys the rows and leaves their addresses in order_
    // pointing nowhere.
    order_.erase(std::remove_if(order_.begin(), order_.end(), isGone), order_.end());
    rows_.removeIf([&](const RecordRow &r) { return isGone(&r); });
    if (!suspended_)
        endResetModel();
}

void RecordListModel::rowChanged(const RecordRow *row) {
    // The reset that ends the suspension repaints every row anyway.
    if (suspended_)
        return;
    const int p = positionOf(row);
    if (p >= 0)
        emit dataChanged(index(p, 0), index(p, std::max(0, columnCount() - 1)));
}

void RecordListModel::reorder(std::vector<RecordRow *> order) {
    // Sent before anything moves, because the view and the selection store their persistent
    // indexes at this signal. The new order must hold the same rows as order_: an index of a
    // missing row would be mapped to position 0.
    if (!suspended_)
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes (the selection, the current row) follow their rows.
    const QModelIndexList before = persistentIndexList();
    // Positions mean something only against the old order, so the row behind each index is noted
    // before order_ is replaced.
    std::vector<RecordRow *> rowsBefore;
    rowsBefore.reserve(static_cast<size_t>(before.size()));
    for (const QModelIndex &i : before)
        rowsBefore.push_back(i.isValid() ? order_[static_cast<size_t>(i.row())] : nullptr);
    order_ = std::move(order);
    if (!suspended_) {
        // Maps each row to its new position once instead of searching for each index. A selected
        // row that moves from position 3 to 0 has its index in column 2 changed from (3, 2) to (0,
        // 2), so the same record stays selected.
        QHash<const RecordRow *, int> where;
        where.reserve(static_cast<qsizetype>(order_.size()));
        for (size_t i = 0; i < order_.size(); ++i)
            where.insert(order_[i], static_cast<int>(i));
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype k = 0; k < before.size(); ++k)
            after.push_back(rowsBefore[static_cast<size_t>(k)]
                                ? index(where.value(rowsBefore[static_cast<size_t>(k)]), before[k].column())
                                : QModelIndex());
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
}

// Opens a reset that endColumns has to close; in between, the caller may change columns directly.
void RecordListModel::beginColumns() { beginResetModel(); }

void RecordListModel::appendColumn(const Column &column) {
    const int at = static_cast<int>(columns.size());
    // As with rows, a column added during a suspension is announced by the closing reset alone.
    if (!suspended_)
        beginInsertColumns({}, at, at);
    columns.push_back(column);
    if (!suspended_)
        endInsertColumns();
}
void RecordListModel::endColumns() { endResetModel(); }

void RecordListModel::suspend() {
    // Suspensions nest and only the outermost opens the reset: after two calls of suspend, the
    // first resume leaves the model suspended and the second ends the reset.
    if (suspended_++ == 0)
        beginResetModel();
}

void RecordListModel::resume() {
    // The first test makes a resume without a suspend do nothing, so the counter cannot fall below
    // zero.
    if (suspended_ > 0 && --suspended_ == 0)
        endResetModel();
}

// ---- the list ----

TVTJRecs::TVTJRecs(TWidgetFrame &frame, QWidget *parent) : QTreeView(parent), frame_(frame) {
    setObjectName("VTJRecs");
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Lets the view measure one row and take its height for all, which keeps long journals quick
    // to lay out and scroll.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Sections stay in model order, so the place of a column in the header is also its number in
    // Model and leads to its field through FieldOfColumn.
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    // The view's own sorting stays off; clicks go to TWidgetFrame::HeaderClick, which orders the
    // rows and sets the indicator.
    header()->setSortIndicatorShown(false);
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
}

void TVTJRecs::keyPressEvent(QKeyEvent *e) {
    QLineEdit *edit = frame_.links_.searchEdit;
    // Shift and the keypad mark are left out, so capitals and keypad digits still count as plain
    // typing. With Ctrl or Alt held the key goes to the view and its shortcuts keep working.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    // Typing in the list goes to the search box. SetCalendarMode disables that box outside list
    // mode, and the keys then stay with the view.
    if (edit && edit->isEnabled() && mods == Qt::NoModifier) {
        if (e->key() == Qt::Key_Backspace) {
            QString t = edit->text();
            t.chop(1);
            edit->setText(t);
            return;
        }
        const QString typed = e->text();
        // Arrows and function keys carry no text, and Enter or Esc carry a control character, so
        // these reach the view. A space is printable and goes to the search box instead of
        // changing the selection.
        if (!typed.isEmpty() && typed.at(0).isPrint()) {
            edit->setText(edit->text() + typed);
            return;
        }
    }
    QTreeView::keyPressEvent(e);
}

void TVTJRecs::mouseDoubleClickEvent(QMouseEvent *e) {
    // The base class goes first so that the clicked row is current before the signal and the edit
    // action use it.
    QTreeView::mouseDoubleClickEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    emit frame_.rowDoubleClicked();
    // Tested after the signal, so a handler that switches the action on or off is taken into
    // account.
    if (frame_.links_.editAction && frame_.links_.editAction->isEnabled())
        frame_.links_.editAction->trigger();
}

bool TVTJRecs::viewportEvent(QEvent *e) {
    if (e->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(e);
        const QModelIndex i = indexAt(he->pos());
        const QString hint = i.isValid() ? model()->data(i, Qt::ToolTipRole).toString() : QString();
        // An empty hint has to hide the tip, or the one from the cell before would stay up.
        // Passing the cell's rectangle makes a shown tip vanish once the mouse leaves the cell.
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(he->globalPos(), hint, this, visualRect(i));
        return true;
    }
    return QTreeView::viewportEvent(e);
}

void TVTJRecs::startDrag(Qt::DropActions) {
    // Replaces the base class's drag: the ids come from the selected rows in list order, one for
    // each row, and only copying is offered.
    const std::vector<RecordRow *> rows = frame_.SelectedRows();
    if (rows.empty())
        return;
    std::vector<int32_t> ids;
    ids.reserve(rows.size());
    for (const RecordRow *r : rows)
        ids.push_back(r->recordId);
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(kJournalRecordIdsMime), encodeRecordIds(ids));
    // The drag takes over the mime data, and Qt disposes of the drag itself when it is done. The
    // ids were copied beforehand, so no row is read while the drag runs.
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

bool TVTJRecs::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) {
    // These two triggers are passed on for the base class's own handling, yet no editor opens,
    // because the model's flags leave out ItemIsEditable.
    if (trigger == QAbstractItemView::AllEditTriggers || trigger == QAbstractItemView::NoEditTriggers)
        return QTreeView::edit(index, trigger, event);
    return false; // an edit attempt leaves the text unchanged
}

// ---- the frame ----

TWidgetFrame::TWidgetFrame(QWidget *parent) : QWidget(parent) {
    setObjectName("WidgetFrame");
    collator_ = QCollator(collationLocale());
    collator_.setCaseSensitivity(Qt::CaseSensitive);
    // Digits in text columns compare as characters, so "10" comes before "2". Number columns do
    // not depend on this, as their cells are read as values.
    collator_.setNumericMode(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_);
    VTJRecs = new TVTJRecs(*this, stack_);
    Model = new RecordListModel(*this, this);
    // setModel gives the view a new selection model, so the connections to selectionModel() below
    // must be made after it.
    VTJRecs->setModel(Model);
    stack_->addWidget(VTJRecs);
    headerMenu_ = new QMenu(this);
    headerMenu_->setObjectName("HeaderPopupMenu");

    QHeaderView *h = VTJRecs->header();
    connect(h, &QHeaderView::sectionClicked, this,
            [this](int column) { HeaderClick(column, QApplication::keyboardModifiers()); });
    connect(h, &QHeaderView::sectionResized, this, &TWidgetFrame::onSectionResized);
    connect(h, &QWidget::customContextMenuRequested, this,
            [this, h](const QPoint &p) { HeaderMenu()->exec(h->mapToGlobal(p)); });
    connect(VTJRecs->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionChangedInternally(); });
    // The focus can move while the selection stays as it is, so both signals are followed. One
    // click may raise both, and listeners then hear of it twice.
    connect(VTJRecs->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { selectionChangedInternally(); });
    connect(VTJRecs, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (links_.popupMenu)
            links_.popupMenu->popup(VTJRecs->viewport()->mapToGlobal(p));
    });
}

TWidgetFrame::~TWidgetFrame() = default;

void TWidgetFrame::SetLinks(const WidgetFrameLinks &links) { links_ = links; }

void TWidgetFrame::SetCalendar(std::unique_ptr<TWidgetFrameCalendar> calendar) {
    // The old views leave the stack while their calendar still exists; removeWidget only takes
    // them out and does not delete them.
    if (calendar_)
        for (int m = 1; m <= 2; ++m)
            if (QWidget *v = calendar_->view(m))
                stack_->removeWidget(v);
    calendar_ = std::move(calendar);
    if (!calendar_)
        return;
    for (int m = 1; m <= 2; ++m)
        if (QWidget *v = calendar_->view(m))
            stack_->addWidget(v);
    // A new calendar receives the settings given earlier, so SetPlannerView and SetCalendar may be
    // called in either order.
    calendar_->setPlannerView(planner_);
}

void TWidgetFrame::selectionChangedInternally() {
    // Changes made in bulk raise updating_ and call this method once after lowering it, so
    // listeners never see a half-built list.
    if (updating_)
        return;
    emit selectionChanged();
    if (links_.listChanged)
        links_.listChanged();
}

// ---- columns ----

void TWidgetFrame::ClearColumns() {
    Model->beginColumns();
    Model->columns.clear();
    Model->endColumns();
    // IconOf writes positions in icons_ into the long values, so those values have to be replaced
    // too; an old number would find no icon or another one.
    icons_.clear();
    sortColumn_ = -1;
    secondaryColumn_ = -1;
    // Starting from 1 makes the first Ctrl+click on a header give 0, ascending, because
    // HeaderClick flips the direction.
    secondaryDirection_ = 1;
    VTJRecs->header()->setSortIndicatorShown(false);
}

int TWidgetFrame::AddColumn(const QString &caption, int width, const QString &hint, bool visible, bool resizable) {
    const int at = static_cast<int>(Model->columns.size());
    RecordListModel::Column c;
    c.caption = caption;
    c.hint = hint;
    c.width = width;
    c.visible = visible;
    c.resizable = resizable;
    Model->appendColumn(c);
    // While suspended the header does not know the new section yet; EndUpdate applies all columns
    // afterwards.
    if (!Model->suspended())
        applyColumn(at);
    return at;
}

void TWidgetFrame::applyColumn(int column) {
    const RecordListModel::Column &c = Model->columns[static_cast<size_t>(column)];
    // Sizes set by the program must not count as the user's, so tracking is off during the change.
    // The former value is put back rather than true, in case the caller had it off already.
    const bool tracking = trackResize_;
    trackResize_ = false;
    QHeaderView *h = VTJRecs->header();
    h->setSectionResizeMode(column, c.resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
    VTJRecs->setColumnHidden(column, !c.visible);
    // A hidden column keeps its width in c.width and gets it back when it is shown.
    if (c.visible)
        h->resizeSection(column, c.width);
    trackResize_ = tracking;
}

int TWidgetFrame::ColumnCount() const { return static_cast<int>(Model->columns.size()); }

int TWidgetFrame::ColumnWidth(int column) const {
    if (column < 0 || column >= ColumnCount())
        return 0;
    return Model->columns[static_cast<size_t>(column)].width;
}

bool TWidgetFrame::ColumnVisible(int column) const {
    return column >= 0 && column < ColumnCount() && Model->columns[static_cast<size_t>(column)].visible;
}

void TWidgetFrame::SetColumnVisible(int column, bool visible) {
    if (column < 0 || column >= ColumnCount())
        return;
    RecordListModel::Column &c = Model->columns[static_cast<size_t>(column)];
    // Leaves before markChanged, so setting the state a column already has causes no saving.
    if (c.visible == visible)
        return;
    c.visible = visible;
    const bool tracking = trackResize_;
    trackResize_ = false;
    VTJRecs->setColumnHidden(column, !visible);
    if (visible)
        VTJRecs->header()->resizeSection(column, c.width);
    trackResize_ = tracking;
    const TDspField *f = FieldOfColumn(column);
    // Only a field with a positive Access is marked here, while a resize marks the field whatever
    // its Access.
    if (f && f->Access > 0)
        markChanged(column);
}

TDspField *TWidgetFrame::FieldOfColumn(int column) const {
    // Column 0 has no field and column n belongs to element n - 1. With three fields, columns 1 to
    // 3 give elements 0 to 2, and columns 0 and 4 give null.
    if (!links_.fields || column < 1 || column > static_cast<int>(links_.fields->Fields.size()))
        return nullptr;
    return links_.fields->Fields[static_cast<size_t>(column - 1)];
}

void TWidgetFrame::onSectionResized(int column, int, int newSize) {
    // Model resets and column building resize sections too; only a person's resize counts.
    if (updating_ || column < 0 || column >= ColumnCount())
        return;
    RecordListModel::Column &c = Model->columns[static_cast<size_t>(column)];
    if (VTJRecs->isColumnHidden(column) || newSize == 0)
        return; // hiding a column keeps its width
    // The width is stored even with tracking off, so Model agrees with the header; only the mark
    // that the settings changed needs a tracked resize.
    c.width = newSize;
    if (trackResize_ && !building_)
        markChanged(column);
}

void TWidgetFrame::markChanged(int column) {
    if (TDspField *f = FieldOfColumn(column))
        f->SettingsChanged = true;
}

// ---- rows ----

RecordRow &TWidgetFrame::AddRecordNode() { return Model->appendRow(); }

void TWidgetFrame::ClearRows(bool keepSort) {
    // The calendar is told while the rows still exist, so it can let go of them before they are
    // destroyed.
    if (calendar_)
        calendar_->rowsGone(Model->order());
    ++updating_;
    Model->clearRows();
    --updating_;
    // With keepSort the sort column stays set but nothing is ordered; SortByHeader applies it once
    // new rows are in. The long values are not touched here, unlike in removeRows.
    if (!keepSort)
        ClearSortColumn();
    selectionChangedInternally();
}

int TWidgetFrame::RowCount() const { return Model->rowCount(); }

RecordRow *TWidgetFrame::RowAt(int position) const {
    return position >= 0 && position < RowCount() ? Model->rowAt(position) : nullptr;
}

const std::vector<RecordRow *> &TWidgetFrame::Rows() const { return Model->order(); }

RecordRow *TWidgetFrame::RowOfRecord(int32_t recordId) const {
    const int p = Model->positionOfRecord(recordId);
    return p < 0 ? nullptr : Model->rowAt(p);
}

int TWidgetFrame::SelectedCount() const {
    // Adds the heights of the selected ranges, which works because whole rows are selected: ranges
    // 0 to 2 and 5 to 5 give 3 + 1 = 4.
    int n = 0;
    for (const QItemSelectionRange &r : VTJRecs->selectionModel()->selection())
        n += r.height();
    return n;
}

bool TWidgetFrame::HasUnselectedRow() const { return SelectedCount() < RowCount(); }

std::vector<RecordRow *> TWidgetFrame::SelectedRows() const {
    std::vector<int> positions;
    for (const QItemSelectionRange &r : VTJRecs->selectionModel()->selection())
        for (int p = r.top(); p <= r.bottom(); ++p)
            positions.push_back(p);
    // Ranges come in the order they were selected, so positions are sorted to give list order and
    // repeats are dropped. The returned pointers hold only until the rows are removed.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    std::vector<RecordRow *> out;
    out.reserve(positions.size());
    for (int p : positions)
        out.push_back(Model->rowAt(p));
    return out;
}

RecordRow *TWidgetFrame::FocusedRow() const {
    const QModelIndex c = VTJRecs->currentIndex();
    return c.isValid() ? Model->rowAt(c.row()) : nullptr;
}

bool TWidgetFrame::IsSelected(const RecordRow *row) const {
    const int p = Model->positionOf(row);
    return p >= 0 && VTJRecs->selectionModel()->isRowSelected(p, {});
}

void TWidgetFrame::SelectAndShow(RecordRow *row) {
    // Replaces the whole selection with this row and centres it. A row that is not listed, or
    // null, changes nothing.
    const int p = Model->positionOf(row);
    if (p < 0)
        return;
    const QModelIndex i = Model->index(p, 0);
    VTJRecs->selectionModel()->setCurrentIndex(
        i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    VTJRecs->scrollTo(i, QAbstractItemView::PositionAtCenter);
}

void TWidgetFrame::SelectFirst() {
    if (RowCount() > 0)
        SelectAndShow(Model->rowAt(0));
}

void TWidgetFrame::ShowFirstSelected() {
    // Ranges are not ordered by position, so the topmost row is searched for; the row the user
    // clicked first may lie lower.
    int first = -1;
    for (const QItemSelectionRange &r : VTJRecs->selectionModel()->selection())
        if (first < 0 || r.top() < first)
            first = r.top();
    if (first >= 0)
        VTJRecs->scrollTo(Model->index(first, 0), QAbstractItemView::PositionAtCenter);
}

void TWidgetFrame::SelectRows(const std::vector<RecordRow *> &rows) {
    QItemSelection sel;
    int first = -1;
    for (RecordRow *r : rows) {
        const int p = Model->positionOf(r);
        // Rows no longer listed are skipped. When none is found, sel stays empty and the selection
        // is cleared.
        if (p < 0)
            continue;
        if (first < 0)
            first = p;
        sel.select(Model->index(p, 0), Model->index(p, std::max(0, ColumnCount() - 1)));
    }
    ++updating_;
    QItemSelectionModel *sm = VTJRecs->selectionModel();
    // NoUpdate moves only the focus; the selection is set as a whole by the next call. Without the
    // updating_ guard around them, the two steps would each notify the listeners.
    if (first >= 0)
        sm->setCurrentIndex(Model->index(first, 0), QItemSelectionModel::NoUpdate);
    sm->select(sel, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    --updating_;
    selectionChangedInternally();
}

void TWidgetFrame::ClearSelection() { VTJRecs->selectionModel()->clearSelection(); }

bool TWidgetFrame::SelectRecord(int32_t recordId) {
    if (recordId <= 0)
        return false;
    const int p = Model->positionOfRecord(recordId);
    if (p < 0)
        return false;
    SelectAndShow(Model->rowAt(p));
    return true;
}

void TWidgetFrame::DeleteSelectedRows() {
    // Gathered before the calendar deletes its items, so what it does to the selection cannot
    // change which rows go.
    const std::vector<RecordRow *> gone = SelectedRows();
    if (gone.empty())
        return;
    if (mode_ != 0)
        DeleteSelectedCalendarItems();
    removeRows(gone);
}

void TWidgetFrame::DeleteRows(const std::function<bool(const RecordRow &)> &pred) {
    std::vector<RecordRow *> gone;
    // All rows are tested before the first is removed, because removal changes the very list this
    // loop walks.
    for (RecordRow *r : Model->order())
        if (pred(*r))
            gone.push_back(r);
    if (gone.empty())
        return;
    if (calendar_)
        calendar_->rowsGone(gone);
    removeRows(gone);
}

void TWidgetFrame::SetMultiSelect(bool on) {
    VTJRecs->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TWidgetFrame::removeRows(const std::vector<RecordRow *> &gone) {
    // Long values are found by record id, and the ids can be read only while the rows exist, so
    // this comes before Model->removeRows.
    if (links_.longValues) {
        QSet<int32_t> ids;
        for (const RecordRow *r : gone)
            ids.insert(r->recordId);
        links_.longValues->removeRecords(ids);
    }
    ++updating_;
    Model->removeRows(gone);
    --updating_;
    selectionChangedInternally();
}

void TWidgetFrame::RowChanged(const RecordRow *row) { Model->rowChanged(row); }

void TWidgetFrame::BeginUpdate() {
    // Has to be matched by EndUpdate: until then neither row changes nor selection notices reach
    // anyone. Pairs may nest.
    ++updating_;
    Model->suspend();
}

void TWidgetFrame::EndUpdate() {
    // The reset must be closed first, since the header learns the number of sections from it. At
    // the outermost level the widths, the hidden state and the sort mark are then set again,
    // because AddColumn left them out. updating_ is lowered only afterwards, so onSectionResized
    // ignores the sizes set here.
    Model->resume();
    if (!Model->suspended()) {
        for (int c = 0; c < ColumnCount(); ++c)
            applyColumn(c);
        if (sortColumn_ >= 0)
            SetSortColumn(sortColumn_, sortDescending_);
    }
    if (updating_ > 0)
        --updating_;
    if (!updating_)
        selectionChangedInternally();
}

// ---- sorting ----

void TWidgetFrame::SetSortColumn(int column, bool descending) {
    // Records the sort and shows the mark only; the rows move when sortNow runs.
    sortColumn_ = column;
    sortDescending_ = descending;
    QHeaderView *h = VTJRecs->header();
    if (column < 0) {
        h->setSortIndicatorShown(false);
        return;
    }
    h->setSortIndicatorShown(true);
    h->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TWidgetFrame::SetSecondarySort(int column, bool descending) {
    // Clearing first also resets the direction, and a negative column then simply leaves no
    // secondary sort.
    ClearSecondarySort();
    if (column < 0)
        return;
    secondaryColumn_ = column;
    secondaryDirection_ = descending ? 1 : 0;
    updateHeaderImages();
}

void TWidgetFrame::ClearSortColumn() { SetSortColumn(-1, false); }

void TWidgetFrame::ClearSecondarySort() {
    secondaryColumn_ = -1;
    secondaryDirection_ = 1;
    updateHeaderImages();
}

void TWidgetFrame::updateHeaderImages() {
    for (size_t i = 0; i < Model->columns.size(); ++i) {
        // Direction 0, ascending, takes image 2 and direction 1 takes image 1; -1 means no image.
        // Only headers whose image differs are redrawn.
        const int want = static_cast<int>(i) == secondaryColumn_ ? (secondaryDirection_ == 0 ? 2 : 1) : -1;
        if (Model->columns[i].image != want) {
            Model->columns[i].image = want;
            emit Model->headerDataChanged(Qt::Horizontal, static_cast<int>(i), static_cast<int>(i));
        }
    }
}

void TWidgetFrame::HeaderClick(int column, Qt::KeyboardModifiers modifiers) {
    if (column < 0 || column >= ColumnCount())
        return;
    // Ctrl sets a secondary sort only next to a primary one on another column; in other cases it
    // acts as a plain click.
    if ((modifiers & Qt::ControlModifier) && sortColumn_ >= 0 && column != sortColumn_) {
        if (secondaryColumn_ >= 0 && secondaryColumn_ != column)
            ClearSecondarySort();
        secondaryColumn_ = column;
        // A new secondary column starts from direction 1 and so becomes 0, ascending; a second
        // Ctrl+click on it gives 1, descending.
        secondaryDirection_ = secondaryDirection_ == 1 ? 0 : 1;
        updateHeaderImages();
    } else {
        ClearSecondarySort();
        // On another column descending is set to true and then inverted, so the first click sorts
        // ascending. The next click on it finds false and sorts descending, and a third returns to
        // ascending.
        bool descending = sortDescending_;
        if (column != sortColumn_)
            descending = true;
        SetSortColumn(column, !descending);
    }
    sortNow();
    if (RowCount() > 0)
        ShowFirstSelected();
}

void TWidgetFrame::SortByHeader() {
    // Column 0 has no field to compare, so it counts as no sort here.
    if (sortColumn_ > 0)
        sortNow();
}

void TWidgetFrame::UndoSort() {
    // Comes before ClearSortColumn, which forgets the column whose field has to be marked.
    if (sortColumn_ > 0)
        markChanged(sortColumn_);
    // With both sorts gone sortNow has no keys and puts the rows back in load order.
    ClearSortColumn();
    ClearSecondarySort();
    sortNow();
}

int TWidgetFrame::CompareRows(const RecordRow &a, const RecordRow &b) const {
    // Orders two single rows by the rules of sortNow, reading their cells afresh; a change to one
    // has to be made in the other. With a sort set, rows equal in both columns give 0, and the
    // load order is left to the caller.
    if (sortColumn_ < 0)
        return threeWay(a.loadOrder, b.loadOrder);
    auto byColumn = [&](int column) {
        const TDspField *f = FieldOfColumn(column);
        if (!f)
            return 0;
        const SortKind kind = sortKindOf(f);
        if (kind == SortKind::Text)
            return threeWay(collator_.compare(a.text(column), b.text(column)), 0);
        return compareKeys(kind, keyOf(kind, a.text(column)), keyOf(kind, b.text(column)));
    };
    int r = byColumn(sortColumn_);
    if (sortDescending_)
        r = -r;
    if (r == 0 && secondaryColumn_ >= 0) {
        r = byColumn(secondaryColumn_);
        if (secondaryDirection_ == 1)
            r = -r;
    }
    return r;
}

void TWidgetFrame::sortNow() {
    // From the load order, so that equal rows keep it whatever the sort before.
    std::vector<RecordRow *> order = Model->order();
    std::sort(order.begin(), order.end(),
              [](const RecordRow *a, const RecordRow *b) { return a->loadOrder < b->loadOrder; });
    // Index 0 is the primary and index 1 the secondary sort in these arrays and in keys.
    const int columns[2] = {sortColumn_, secondaryColumn_};
    const bool descending[2] = {sortDescending_, secondaryDirection_ == 1};
    struct Keys {
        const TDspField *field = nullptr;
        SortKind kind = SortKind::Text;
        std::vector<CellKey> cells;
        std::vector<std::optional<QCollatorSortKey>> texts;
    } keys[2];
    QHash<const RecordRow *, int> at;
    at.reserve(static_cast<qsizetype>(order.size()));
    for (size_t i = 0; i < order.size(); ++i)
        at.insert(order[i], static_cast<int>(i));
    int used = 0;
    if (sortColumn_ >= 0) {
        used = secondaryColumn_ >= 0 ? 2 : 1;
        for (int k = 0; k < used; ++k) {
            keys[k].field = FieldOfColumn(columns[k]);
            keys[k].kind = sortKindOf(keys[k].field);
            // A column without a field gets no keys, and cmp then treats its rows as equal instead
            // of reading empty vectors.
            if (!keys[k].field)
                continue;
            if (keys[k].kind == SortKind::Text) {
                keys[k].texts.reserve(order.size());
                // Sort keys are built once per row, so the collation rules are not worked through
                // again at each comparison.
                for (const RecordRow *r : order)
                    keys[k].texts.emplace_back(collator_.sortKey(r->text(columns[k])));
            } else {
                keys[k].cells.reserve(order.size());
                for (const RecordRow *r : order)
                    keys[k].cells.push_back(keyOf(keys[k].kind, r->text(columns[k])));
            }
        }
    }
    if (used > 0) {
        // Positions rather than rows, so that the keys are found by index.
        std::vector<int> pos(order.size());
        for (size_t i = 0; i < pos.size(); ++i)
            pos[i] = static_cast<int>(i);
        auto cmp = [&](int k, int a, int b) {
            const Keys &K = keys[k];
            if (!K.field)
                return 0;
            int r = K.kind == SortKind::Text ? threeWay(K.texts[size_t(a)]->compare(*K.texts[size_t(b)]), 0)
                                             : compareKeys(K.kind, K.cells[size_t(a)], K.cells[size_t(b)]);
            // Only the result is negated, and equal rows still give 0, so they stay in load order
            // in a descending sort too.
            return descending[k] ? -r : r;
        };
        // Must be stable, as this is what keeps equal rows in load order. Texts б, а, б at
        // positions 0, 1, 2 come out as 1, 0, 2: the two equal rows keep their sequence.
        std::stable_sort(pos.begin(), pos.end(), [&](int a, int b) {
            int r = cmp(0, a, b);
            if (r == 0 && used > 1)
                r = cmp(1, a, b);
            return r < 0;
        });
        std::vector<RecordRow *> sorted(order.size());
        for (size_t i = 0; i < pos.size(); ++i)
            sorted[i] = order[static_cast<size_t>(pos[i])];
        order.swap(sorted);
    }
    Model->reorder(std::move(order));
}

// ---- hints, icons, search ----

QString TWidgetFrame::HintOf(const RecordRow &row, int column) const {
    const TDspField *f = FieldOfColumn(column);
    if (!f)
        return {};
    // For this type the whole text is looked up among the long values and shown as it is; without
    // an entry there, the cell's own text is used.
    if (f->DataType == 38 && links_.longValues)
        if (const QString *full = links_.longValues->find(row.recordId, f->Id))
            return *full;
    const QString &text = row.text(column);
    // One blank on each side sets the text off from the edge of the tip. An empty cell gives an
    // empty hint, which hides the tip.
    return text.isEmpty() ? QString() : QLatin1Char(' ') + text + QLatin1Char(' ');
}

QIcon TWidgetFrame::IconOf(const RecordRow &row, int column) const {
    const TDspField *f = FieldOfColumn(column);
    if (!f || f->DataType != 100 || !links_.longValues)
        return {};
    // The stored value has two forms: the picture itself as hex digits, or, once it has been
    // decoded, its position in icons_.
    const QString *v = links_.longValues->find(row.recordId, f->Id);
    if (!v || v->isEmpty())
        return {};
    // Up to four characters are tried as a position first. A number outside icons_ gives no icon
    // and is not tried as hex.
    if (v->size() < 5) {
        bool ok = false;
        const int index = v->toInt(&ok);
        if (ok)
            return index >= 0 && index < static_cast<int>(icons_.size()) ? icons_[static_cast<size_t>(index)] : QIcon();
    }
    const std::vector<uint8_t> bytes = HexToBytes(v->toStdString());
    QPixmap p;
    if (bytes.empty() ||
        !p.loadFromData(reinterpret_cast<const uchar *>(bytes.data()), static_cast<uint>(bytes.size())))
        return {};
    // The first decoded picture gets position 0, and its long value becomes "0", so the next
    // painting finds the icon without decoding. The set call may replace the string v points to,
    // so v is not used after it.
    icons_.push_back(QIcon(p));
    const int index = static_cast<int>(icons_.size()) - 1;
    links_.longValues->set(row.recordId, f->Id, QString::number(index));
    return icons_.back();
}

void TWidgetFrame::QuickSearch(const QString &text) {
    // Searches the primary sort column, so without a sort there is nothing to search and the
    // selection stays.
    if (sortColumn_ < 0)
        return;
    const QString wanted = text.toUpper();
    for (int p = 0; p < RowCount(); ++p) {
        const QString &cell = Model->rowAt(p)->text(sortColumn_);
        // Takes the first match in displayed order, without regard to case. Empty search text
        // matches at once and selects the first row with a filled cell.
        if (!cell.isEmpty() && cell.toUpper().startsWith(wanted)) {
            SelectAndShow(Model->rowAt(p));
            return;
        }
    }
}

QMenu *TWidgetFrame::HeaderMenu() {
    // Built anew on each call, so captions and ticks fit the current columns. clear() deletes
    // actions the menu owns, so undoSortItem has to belong to another object.
    headerMenu_->clear();
    for (int c = 0; c < ColumnCount(); ++c) {
        if (c == 0) {
            if (links_.undoSortItem)
                headerMenu_->addAction(links_.undoSortItem);
            continue;
        }
        QAction *a = headerMenu_->addAction(Model->columns[static_cast<size_t>(c)].caption);
        a->setCheckable(true);
        // Set before the connection is made, or ticking a visible column would already call
        // SetColumnVisible.
        a->setChecked(ColumnVisible(c));
        // A column of fixed width can be hidden, but once hidden its entry is disabled and cannot
        // show it again.
        a->setEnabled(Model->columns[static_cast<size_t>(c)].resizable || ColumnVisible(c));
        connect(a, &QAction::toggled, this, [this, c](bool on) { SetColumnVisible(c, on); });
    }
    return headerMenu_;
}

int32_t TWidgetFrame::CellColour(int position, int column, const RecordRow &row) const {
    const bool even = position % 2 == 0;
    // Later choices win: stripe, then the row's own colour, then the sort column's colours, with
    // the secondary sort tested first. At position 1, a row colour of 255 shows as red in an
    // unsorted column and gives way to the odd sort colour in a sorted one.
    int32_t c = even ? kEvenRowColour : -1;
    if (!FieldOfColumn(column))
        return c;
    if (row.colour > 0)
        c = row.colour;
    if (column == secondaryColumn_)
        c = even ? kSecondarySortEvenColour : kSecondarySortOddColour;
    else if (column == sortColumn_)
        c = even ? kPrimarySortEvenColour : kPrimarySortOddColour;
    return c;
}

// ---- calendar views ----

void TWidgetFrame::SetPlannerView(planner_view_t *settings) {
    // Only the pointer is kept, so the settings must outlive their use here or be replaced by
    // another call.
    planner_ = settings;
    if (calendar_)
        calendar_->setPlannerView(settings);
}

void TWidgetFrame::SetCalendarMode(int mode) {
    // Mode 0 is the list, and 1 and 2 are the calendar's views. Other values, and any calendar
    // mode without a calendar, fall back to the list, so calendar_ is never null in the else
    // branch below.
    if (mode < 0 || mode > 2 || ((mode == 1 || mode == 2) && !calendar_))
        mode = 0;
    // The old view is left while mode_ still names it; asking for the current mode again leaves
    // and enters it once more.
    if (calendar_ && mode_ != 0)
        calendar_->leaveMode(mode_);
    mode_ = mode;
    if (mode == 0) {
        ShowFirstSelected();
        stack_->setCurrentWidget(VTJRecs);
    } else {
        if (QWidget *v = calendar_->view(mode))
            stack_->setCurrentWidget(v);
        // Called after the view has been brought to the front, so the calendar enters its mode
        // with the view already current in the stack.
        calendar_->enterMode(mode);
    }
    if (links_.searchEdit) {
        links_.searchEdit->clear();
        // Disabling the box also stops TVTJRecs::keyPressEvent from sending typed keys to it.
        links_.searchEdit->setEnabled(mode == 0);
    }
}

void TWidgetFrame::BuildCalendar(bool show) {
    // In list mode this and the two methods below do nothing, even when a calendar is set.
    if (calendar_ && mode_ != 0)
        calendar_->BuildCalendar(show);
}

void TWidgetFrame::UpdateCalendarItem(RecordRow *row) {
    if (calendar_ && mode_ != 0)
        calendar_->UpdateCalendarItem(row);
}

void TWidgetFrame::DeleteSelectedCalendarItems() {
    if (calendar_ && mode_ != 0)
        calendar_->DeleteSelectedCalendarItems();
}

// These three ask the calendar in list mode too; without one the date is 0 and the texts are
// empty.
double TWidgetFrame::SelectedCalendarDate() { return calendar_ ? calendar_->SelectedCalendarDate() : 0; }
QString TWidgetFrame::SelectedProject() { return calendar_ ? calendar_->SelectedProject() : QString(); }
QString TWidgetFrame::SelectedProjectColour() { return calendar_ ? calendar_->SelectedProjectColour() : QString(); }
