/*
 * Keeps the worksheets of a workbook, with copies that stay cheap: a copied workbook shares the
 * sheet data and the style table until one side edits them. Ranges stand in a plain list, and a
 * cell index, rebuilt on the first lookup after an invalidation, finds the range covering a cell.
 * Edits go through edit(), then extend or invalidate the index when rectangles change, and end in
 * changed(), which reaches the workbook's listeners at once or, inside an update bracket, at its
 * end. Ranges are addressed by list position, so merging, inserting and deleting lines can
 * renumber them.
 */
#include "Workbook.h"
#include "SheetData.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace platform::report {

// ---------------------------------------------------------------------------------------------
// CellIndex

void CellIndex::set(int col, int row, std::int32_t index) {
    if (row < 0 || col < 0)
        return;
    if (static_cast<std::size_t>(row) >= m_rows.size())
        m_rows.resize(static_cast<std::size_t>(row) + 1);
    // A row is dense, with one index per column from r.first on and -1 for a gap, or sparse, with
    // (column, index) pairs sorted by column. A sparse row is not turned back by set.
    Row &r = m_rows[static_cast<std::size_t>(row)];
    if (r.sparse) {
        setSparse(r, col, index);
        return;
    }
    if (r.cells.empty()) {
        r.first = col;
        r.cells.push_back(index);
        return;
    }
    int last = r.first + static_cast<int>(r.cells.size()) - 1;
    if (col >= r.first && col <= last) {
        r.cells[static_cast<std::size_t>(col - r.first)] = index;
        return;
    }
    // The width a dense row would need to hold the new column as well.
    int span = std::max(last, col) - std::min(r.first, col) + 1;
    if (span > 64) {
        auto used = static_cast<int>(std::count_if(r.cells.begin(), r.cells.end(), [](std::int32_t v) { return v >= 0; }));
        // Goes sparse when under about a quarter of the span would be used. One cell at column 0
        // and a new one at 100 span 101, above 4 * 2, so pairs are stored; with 40 cells in use
        // the bound is 164 and the row stays dense.
        if (span > 4 * (used + 1)) {
            std::vector<std::int32_t> pairs;
            pairs.reserve(static_cast<std::size_t>(used) * 2 + 2);
            // Walks the dense cells from left to right, which leaves the pairs sorted as the
            // binary searches need them.
            for (std::size_t i = 0; i < r.cells.size(); ++i)
                if (r.cells[i] >= 0) {
                    pairs.push_back(r.first + static_cast<int>(i));
                    pairs.push_back(r.cells[i]);
                }
            r.cells = std::move(pairs);
            r.sparse = true;
            setSparse(r, col, index);
            return;
        }
    }
    if (col < r.first) {
        // Growing to the left shifts the stored cells: with r.first 10 and col 7, three places of
        // -1 go in front before r.first becomes 7.
        r.cells.insert(r.cells.begin(), static_cast<std::size_t>(r.first - col), -1);
        r.first = col;
    } else {
        r.cells.resize(static_cast<std::size_t>(col - r.first) + 1, -1);
    }
    r.cells[static_cast<std::size_t>(col - r.first)] = index;
}

std::int32_t CellIndex::getSparse(const Row &r, int col) {
    // Binary search over pairs: the column stands at mid * 2 and its range index right after it.
    std::size_t lo = 0, hi = r.cells.size() / 2;
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        int c = r.cells[mid * 2];
        if (c == col)
            return r.cells[mid * 2 + 1];
        if (c < col)
            lo = mid + 1;
        else
            hi = mid;
    }
    return -1;
}

void CellIndex::setSparse(Row &r, int col, std::int32_t index) {
    std::size_t lo = 0, hi = r.cells.size() / 2;
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        if (r.cells[mid * 2] < col)
            lo = mid + 1;
        else
            hi = mid;
    }
    // lo is now the first pair whose column is not below col: an equal one is overwritten,
    // otherwise inserting here keeps the order.
    if (lo * 2 < r.cells.size() && r.cells[lo * 2] == col) {
        r.cells[lo * 2 + 1] = index;
        return;
    }
    r.cells.insert(r.cells.begin() + static_cast<std::ptrdiff_t>(lo * 2), {col, index});
}

// ---------------------------------------------------------------------------------------------
// SheetData

void SheetData::ensureIndex() const {
    // Works on a const sheet because the index only caches what the range list says. Code that
    // moves rectangles or removes ranges must invalidate it, or lookups return stale positions.
    if (indexValid)
        return;
    index.clear();
    merged.clear();
    big.clear();
    // Without ranges both stay -1, so loops that run up to them do nothing.
    lastColumn = lastRow = -1;
    indexValid = true;
    for (std::size_t i = 0; i < ranges.size(); ++i)
        enter(static_cast<std::int32_t>(i));
}

void SheetData::enter(std::int32_t i) const {
    const Rect &r = ranges[static_cast<std::size_t>(i)].rect;
    // The product is taken in long long, as that of a very large area could overflow an int. Such
    // an area is only listed in big, which bounds the cells written to the index per range.
    if (static_cast<long long>(r.width()) * r.height() > kBigArea) {
        big.push_back(i);
    } else {
        for (int row = r.top; row <= r.bottom; ++row)
            for (int col = r.left; col <= r.right; ++col)
                index.set(col, row, i);
    }
    if (!r.isCell())
        merged.push_back(i);
    lastColumn = std::max(lastColumn, r.right);
    lastRow = std::max(lastRow, r.bottom);
}

int SheetData::appendRange(const Range &range) {
    auto i = static_cast<int>(ranges.size());
    ranges.push_back(range);
    // A valid index is extended in place, so adding cells one by one does not cause a rebuild each
    // time; an invalid one picks the range up when it is next built.
    if (indexValid)
        enter(i);
    return i;
}

// Letters of any alphabet count, so "Лист1" passes, while "1a", "a b" and an empty name fail.
bool isIdentifier(const QString &name) {
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        QChar c = name[i];
        bool ok = c == QLatin1Char('_') || c.isLetter() || (i > 0 && c.isDigit());
        if (!ok)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Worksheet

namespace {

// Maps a line index after deleting [at, at + count): -1 for a deleted line.
int mapDeleted(int x, int at, int count) {
    if (x < at)
        return x;
    if (x >= at + count)
        return x - count;
    return -1;
}

// The surviving extent of [a, b] after a deletion; false when nothing survives.
bool shrinkExtent(int &a, int &b, int at, int count) {
    int end = at + count - 1;
    if (a >= at && b <= end)
        return false;
    int na = a < at ? a : (a > end ? a - count : at);
    int nb = b > end ? b - count : (b >= at ? at - 1 : b);
    if (nb < na)
        return false;
    a = na;
    b = nb;
    return true;
}

// Inserting at or before the first line moves the extent, inside it stretches it, and behind it
// changes nothing: for [3, 5] and two lines, at 3 gives [5, 7], at 5 gives [3, 7], at 6 leaves it.
// Only b is cut at the limit, so callers must drop extents whose a has reached it.
void growExtent(int &a, int &b, int at, int count, int limit) {
    if (a >= at) {
        a += count;
        b += count;
    } else if (b >= at) {
        b += count;
    }
    b = std::min(b, limit - 1);
}

// A one-pixel image serves as the paint device, so that font metrics refer to 96 dpi whatever the
// screen has.
const QImage &measureDevice() {
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(3780); // 96 dpi
        i.setDotsPerMeterY(3780);
        return i;
    }();
    return img;
}

// Width and height in pixels of a text in a font at 96 dpi, wrapped to widthPx when wrap is set.
QSizeF measureText(const Font &font, const QString &text, bool wrap, double widthPx) {
    const double px = font.size * 96.0 / 72.0;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // No font database without a GUI application: an estimate from the font size.
        const double lineH = px * 1.2, charW = px * 0.55;
        double w = 0;
        int lines = 0;
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            // At 10 points a character counts about 7.3 pixels, so 20 characters take about 147;
            // wrapped to 100 pixels they count as 2 lines.
            double lw = line.size() * charW;
            int n = 1;
            if (wrap && widthPx > 0 && lw > widthPx)
                n = static_cast<int>(std::ceil(lw / widthPx));
            lines += n;
            w = std::max(w, wrap ? std::min(lw, widthPx) : lw);
        }
        return {w, lines * lineH};
    }
    QFont f(font.name);
    // setPointSizeF needs a positive size, so a font without one is measured at 10 points.
    f.setPointSizeF(font.size > 0 ? font.size : 10);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    QFontMetricsF fm(f, &measureDevice());
    if (wrap && widthPx > 0) {
        // The rectangle is practically unlimited in height, so only the width makes the text wrap.
        QRectF r = fm.boundingRect(QRectF(0, 0, widthPx, 1e7), Qt::TextWordWrap | Qt::AlignLeft, text);
        return r.size();
    }
    double w = 0;
    int lines = 0;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        w = std::max(w, fm.horizontalAdvance(line));
        ++lines;
    }
    return {w, lines * fm.lineSpacing()};
}

} // namespace

Worksheet::Worksheet(Workbook *owner, std::shared_ptr<SheetData> data) : m_owner(owner), m_data(std::move(data)) {}

// A worksheet does not store its position, which moves as others are inserted or removed; it is
// found by address, with -1 when the workbook does not list it.
int Worksheet::index() const {
    for (int i = 0; i < m_owner->worksheetCount(); ++i)
        if (&m_owner->worksheet(i) == this)
            return i;
    return -1;
}

// Copy on write: data shared with a copied workbook is duplicated before the first change.
// References taken before this may still point at the shared data, so take the ones to write
// through from edit().
void Worksheet::detach() {
    if (m_data.use_count() > 1)
        m_data = std::make_shared<SheetData>(*m_data);
}

SheetData &Worksheet::edit() {
    detach();
    return *m_data;
}

void Worksheet::changed() { m_owner->noteChanged(); }

const QString &Worksheet::name() const { return m_data->name; }

bool Worksheet::setName(const QString &name) {
    if (!isIdentifier(name))
        return false;
    // Names are unique within the workbook without regard to case. The sheet itself is passed
    // over, so changing only the case of its name works.
    for (int i = 0; i < m_owner->worksheetCount(); ++i) {
        const Worksheet &w = m_owner->worksheet(i);
        if (&w != this && w.name().compare(name, Qt::CaseInsensitive) == 0)
            return false;
    }
    edit().name = name;
    changed();
    return true;
}

const QString &Worksheet::title() const { return m_data->title; }
void Worksheet::setTitle(const QString &title) {
    edit().title = title;
    changed();
}
int Worksheet::defaultColumnWidth() const { return m_data->defaultColumnWidth; }
int Worksheet::defaultRowHeight() const { return m_data->defaultRowHeight; }
void Worksheet::setDefaultColumnWidth(int twips) {
    edit().defaultColumnWidth = std::max(0, twips);
    changed();
}
void Worksheet::setDefaultRowHeight(int twips) {
    edit().defaultRowHeight = std::max(0, twips);
    changed();
}
const PageProperties &Worksheet::page() const { return m_data->page; }
void Worksheet::setPage(const PageProperties &page) {
    edit().page = page;
    changed();
}
const QString &Worksheet::afterGenerate() const { return m_data->afterGenerate; }
void Worksheet::setAfterGenerate(const QString &procedure) {
    edit().afterGenerate = procedure;
    changed();
}

// A line beyond the stored records reads as a default record, so callers need no bounds check.
LineRecord Worksheet::row(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < m_data->rows.size() ? m_data->rows[static_cast<std::size_t>(index)]
                                                                               : LineRecord{};
}
LineRecord Worksheet::column(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < m_data->columns.size()
               ? m_data->columns[static_cast<std::size_t>(index)]
               : LineRecord{};
}
// Compares by value: a stored record equal to the default counts as none.
bool Worksheet::hasRowRecord(int index) const { return row(index) != LineRecord{}; }
bool Worksheet::hasColumnRecord(int index) const { return column(index) != LineRecord{}; }
int Worksheet::rowRecordCount() const { return static_cast<int>(m_data->rows.size()); }
int Worksheet::columnRecordCount() const { return static_cast<int>(m_data->columns.size()); }

void Worksheet::setRow(int index, const LineRecord &record) {
    if (index < 0 || index >= kMaxRows)
        return;
    SheetData &d = edit();
    if (static_cast<std::size_t>(index) >= d.rows.size()) {
        // A default record past the end would say nothing new, so the list does not grow and no
        // one is notified.
        if (record == LineRecord{})
            return;
        d.rows.resize(static_cast<std::size_t>(index) + 1);
    }
    d.rows[static_cast<std::size_t>(index)] = record;
    changed();
}

// The same rules as in setRow, with columns and their limit.
void Worksheet::setColumn(int index, const LineRecord &record) {
    if (index < 0 || index >= kMaxColumns)
        return;
    SheetData &d = edit();
    if (static_cast<std::size_t>(index) >= d.columns.size()) {
        if (record == LineRecord{})
            return;
        d.columns.resize(static_cast<std::size_t>(index) + 1);
    }
    d.columns[static_cast<std::size_t>(index)] = record;
    changed();
}

void Worksheet::setRowHeight(int index, int twips) {
    LineRecord r = row(index);
    r.size = std::max(0, twips);
    setRow(index, r);
}
void Worksheet::setColumnWidth(int index, int twips) {
    LineRecord r = column(index);
    r.size = std::max(0, twips);
    setColumn(index, r);
}
int Worksheet::rowHeight(int index) const {
    // A negative size stands for the sheet's default, while 0 is a real size of nothing. The size
    // setters raise negatives to 0, so going back to the default takes setRow or setColumn with a
    // whole record.
    int s = row(index).size;
    return s >= 0 ? s : m_data->defaultRowHeight;
}
int Worksheet::columnWidth(int index) const {
    int s = column(index).size;
    return s >= 0 ? s : m_data->defaultColumnWidth;
}

int Worksheet::rangeCount() const { return static_cast<int>(m_data->ranges.size()); }
// Throws std::out_of_range for a bad index, where the setters ignore it. The reference does not
// survive edits that replace, extend or renumber the list.
const Range &Worksheet::range(int index) const { return m_data->ranges.at(static_cast<std::size_t>(index)); }

int Worksheet::rangeIndexAt(int col, int row) const {
    m_data->ensureIndex();
    return m_data->lookup(col, row);
}

const Range *Worksheet::rangeAt(int col, int row) const {
    int i = rangeIndexAt(col, row);
    return i >= 0 ? &m_data->ranges[static_cast<std::size_t>(i)] : nullptr;
}

// Only an exact rectangle matches: a single cell inside a merged area gives -1, although
// rangeIndexAt finds the area there.
int Worksheet::findRange(const Rect &rect) const {
    int i = rangeIndexAt(rect.left, rect.top);
    return i >= 0 && m_data->ranges[static_cast<std::size_t>(i)].rect == rect ? i : -1;
}

int Worksheet::ensureRange(const Rect &rect) {
    if (!rect.isValid())
        return -1;
    int i = rangeIndexAt(rect.left, rect.top);
    if (i >= 0 && m_data->ranges[static_cast<std::size_t>(i)].rect == rect)
        return i;
    // A free cell gets a range with style 0 and an empty value.
    if (rect.isCell()) {
        if (i >= 0)
            return -1; // inside a merged area
        int n = edit().appendRange(Range{rect, 0, {}});
        changed();
        return n;
    }
    // Merging can renumber the ranges, so the position is looked up afterwards. A rectangle that
    // cuts through an existing range is refused with -1.
    return merge(rect) ? findRange(rect) : -1;
}

// Single-cell ranges are never in the merged list, so they are not reported even when they lie in
// the rectangle.
std::vector<int> Worksheet::mergedRangesMeeting(const Rect &rect) const {
    m_data->ensureIndex();
    std::vector<int> out;
    for (std::int32_t i : m_data->merged)
        if (m_data->ranges[static_cast<std::size_t>(i)].rect.intersects(rect))
            out.push_back(i);
    return out;
}

int Worksheet::lastColumn() const {
    m_data->ensureIndex();
    return m_data->lastColumn;
}
int Worksheet::lastRow() const {
    m_data->ensureIndex();
    return m_data->lastRow;
}

void Worksheet::setValue(int rangeIndex, const CellValue &value) {
    if (rangeIndex < 0 || rangeIndex >= rangeCount())
        return;
    edit().ranges[static_cast<std::size_t>(rangeIndex)].value = value;
    changed();
}

void Worksheet::setCellValue(int col, int row, const CellValue &value) {
    // Creating the cell and setting its value would notify separately; the guard joins them into
    // one notification.
    Workbook::UpdateGuard guard(*m_owner);
    setValue(ensureCell(col, row), value);
}

const Style &Worksheet::style(int rangeIndex) const {
    // An index without a range, such as the -1 of an empty cell, gets style 0.
    return m_owner->styles().at(rangeIndex >= 0 && rangeIndex < rangeCount() ? range(rangeIndex).style : 0);
}

void Worksheet::setStyle(int rangeIndex, const Style &style) { setStyleIndex(rangeIndex, m_owner->styles().intern(style)); }

// The index must come from this workbook's own style table; it is stored without a check.
void Worksheet::setStyleIndex(int rangeIndex, std::uint32_t styleIndex) {
    if (rangeIndex < 0 || rangeIndex >= rangeCount())
        return;
    edit().ranges[static_cast<std::size_t>(rangeIndex)].style = styleIndex;
    changed();
}

// Changes whole ranges: a merged area that the rectangle only touches takes the new style
// everywhere. Cells without a range get one, as a style has no other place to stand.
void Worksheet::modifyStyle(const Rect &rect, const std::function<void(Style &)> &change) {
    if (!rect.isValid())
        return;
    Workbook::UpdateGuard guard(*m_owner);
    // Old style index to new one, so change runs once per distinct style: 100 cells in two styles
    // call it twice.
    std::unordered_map<std::uint32_t, std::uint32_t> converted;
    // Ranges already changed. A merged area is met at each of its cells, and a second pass would
    // apply the change on top of itself.
    std::unordered_set<int> done;
    // Detached once here, after which the loop writes to the data directly.
    SheetData &d = edit();
    StyleTable &table = m_owner->styles();
    for (int row = rect.top; row <= rect.bottom; ++row)
        for (int col = rect.left; col <= rect.right; ++col) {
            d.ensureIndex();
            int i = d.lookup(col, row);
            if (i < 0)
                i = d.appendRange(Range{Rect::cell(col, row), 0, {}});
            else if (!done.insert(i).second)
                continue;
            // Taken after a possible append, which can move the whole list in memory.
            Range &r = d.ranges[static_cast<std::size_t>(i)];
            auto it = converted.find(r.style);
            if (it == converted.end()) {
                // Works on a copy, because the table's entry may serve other ranges and worksheets
                // too.
                Style s = table.at(r.style);
                change(s);
                it = converted.emplace(r.style, table.intern(s)).first;
            }
            r.style = it->second;
        }
    changed();
}

StyleSummary Worksheet::summarizeStyles(const std::vector<Rect> &rects) const {
    StyleSummary sum;
    bool first = true;
    // Shared by all rectangles, so a range met again, in an overlap or at another of its cells, is
    // not added twice.
    std::unordered_set<int> seen;
    for (const Rect &rect : rects) {
        if (!rect.isValid())
            continue;
        const long long area = static_cast<long long>(rect.width()) * rect.height();
        // Above a million cells the range list is walked instead of the cells: 2000 by 1000 cells
        // would need two million lookups, whatever the sheet holds.
        if (area > 1'000'000) {
            // A whole-sheet selection: its ranges, and the default style for the rest.
            for (int i = 0; i < rangeCount(); ++i)
                if (rect.intersects(range(i).rect) && seen.insert(i).second) {
                    sum.add(style(i), first);
                    first = false;
                }
            sum.add(m_owner->styles().at(0), first);
            first = false;
            continue;
        }
        for (int row = rect.top; row <= rect.bottom; ++row)
            for (int col = rect.left; col <= rect.right; ++col) {
                int i = rangeIndexAt(col, row);
                if (i >= 0 && !seen.insert(i).second)
                    continue;
                sum.add(i >= 0 ? style(i) : m_owner->styles().at(0), first);
                first = false;
            }
    }
    return sum;
}

QString Worksheet::text(int rangeIndex) const {
    if (rangeIndex < 0 || rangeIndex >= rangeCount())
        return {};
    const CellValue &v = range(rangeIndex).value;
    // The formula's own text wins over the stored value, whereas displayText formats the value
    // with the range's style.
    if (!v.formula().isEmpty())
        return v.formula();
    return entryText(v, m_owner->formatSettings());
}

QString Worksheet::displayText(int rangeIndex) const {
    if (rangeIndex < 0 || rangeIndex >= rangeCount())
        return {};
    const Range &r = range(rangeIndex);
    // The qualifier is needed: inside the class the plain name finds this method, not the free
    // function.
    return report::displayText(r.value, m_owner->styles().at(r.style).format, m_owner->formatSettings());
}

// Rows and columns move alike: the extent of ranges and bands along the axis, the line records
// and the pictures' anchors.
void Worksheet::insertLines(bool rows, int at, int count) {
    if (at < 0 || count <= 0)
        return;
    const int limit = rows ? kMaxRows : kMaxColumns;
    const BandOrientation axis = rows ? BandOrientation::Horizontal : BandOrientation::Vertical;
    SheetData &d = edit();
    std::vector<Range> kept;
    kept.reserve(d.ranges.size());
    for (Range &r : d.ranges) {
        // References into the rectangle, so growExtent moves the range itself before the limit is
        // tested.
        int &a = rows ? r.rect.top : r.rect.left, &b = rows ? r.rect.bottom : r.rect.right;
        growExtent(a, b, at, count, limit);
        // A range pushed wholly past the last line is lost; one that straddles it has already been
        // cut short.
        if (a < limit)
            kept.push_back(std::move(r));
    }
    d.ranges = std::move(kept);
    std::vector<LineRecord> &records = rows ? d.rows : d.columns;
    // New lines take default records, not those of their neighbours. Behind the last record
    // nothing has to move, since missing records read as defaults.
    if (static_cast<std::size_t>(at) < records.size())
        records.insert(records.begin() + at, static_cast<std::size_t>(count), LineRecord{});
    if (records.size() > static_cast<std::size_t>(limit))
        records.resize(static_cast<std::size_t>(limit));
    // Bands along the other axis keep their extent, as their lines did not move.
    for (Band &b : d.bands)
        if (b.orientation == axis)
            growExtent(b.start, b.end, at, count, limit);
    std::erase_if(d.bands, [&](const Band &b) { return b.orientation == axis && b.start >= limit; });
    // A picture moves by its anchor line alone; its width and height stay.
    for (Picture &p : d.pictures)
        if ((rows ? p.row : p.column) >= at)
            (rows ? p.row : p.column) += count;
    std::erase_if(d.pictures, [&](const Picture &p) { return (rows ? p.row : p.column) >= limit; });
    // Rectangles and list positions have changed, so the next lookup must build the index anew.
    d.invalidate();
    changed();
}

void Worksheet::deleteLines(bool rows, int at, int count) {
    if (at < 0 || count <= 0)
        return;
    const BandOrientation axis = rows ? BandOrientation::Horizontal : BandOrientation::Vertical;
    SheetData &d = edit();
    // The predicate also does the shrinking: surviving ranges get their new extent while those
    // wholly inside the deleted lines are erased.
    std::erase_if(d.ranges, [&](Range &r) {
        return rows ? !shrinkExtent(r.rect.top, r.rect.bottom, at, count)
                    : !shrinkExtent(r.rect.left, r.rect.right, at, count);
    });
    std::vector<LineRecord> &records = rows ? d.rows : d.columns;
    // The end is cut to the record count: with 10 records, deleting 5 lines at 8 erases records 8
    // and 9.
    if (static_cast<std::size_t>(at) < records.size())
        records.erase(records.begin() + at,
                      records.begin() + std::min<std::ptrdiff_t>(at + count, static_cast<std::ptrdiff_t>(records.size())));
    // The orientation is tested first, because shrinkExtent changes the band and must not touch
    // those of the other axis.
    std::erase_if(d.bands, [&](Band &b) { return b.orientation == axis && !shrinkExtent(b.start, b.end, at, count); });
    std::erase_if(d.pictures, [&](Picture &p) {
        int &anchor = rows ? p.row : p.column;
        // A picture anchored in a deleted line maps to -1 and goes with it, even if it reaches
        // beyond that line.
        anchor = mapDeleted(anchor, at, count);
        return anchor < 0;
    });
    d.invalidate();
    changed();
}

void Worksheet::insertRows(int at, int count) { insertLines(true, at, count); }
void Worksheet::deleteRows(int at, int count) { deleteLines(true, at, count); }
void Worksheet::insertColumns(int at, int count) { insertLines(false, at, count); }
void Worksheet::deleteColumns(int at, int count) { deleteLines(false, at, count); }

bool Worksheet::merge(const Rect &rect) {
    if (!rect.isValid())
        return false;
    m_data->ensureIndex();
    // Every range meeting the rectangle must lie inside it.
    std::vector<int> meeting;
    // Takes the shorter search: a 2 by 3 area among 500 ranges needs 6 lookups, while an area with
    // more cells than there are ranges is tested against the list.
    const auto area = static_cast<std::size_t>(rect.width()) * static_cast<std::size_t>(rect.height());
    if (area <= m_data->ranges.size()) {
        std::unordered_set<int> seen;
        for (int row = rect.top; row <= rect.bottom; ++row)
            for (int col = rect.left; col <= rect.right; ++col) {
                int i = m_data->lookup(col, row);
                if (i >= 0 && seen.insert(i).second)
                    meeting.push_back(i);
            }
    } else {
        for (std::size_t i = 0; i < m_data->ranges.size(); ++i)
            if (m_data->ranges[i].rect.intersects(rect))
                meeting.push_back(static_cast<int>(i));
    }
    // Checked before edit(), so a refused merge leaves the sheet unchanged and its data shared.
    for (int i : meeting)
        if (!rect.contains(m_data->ranges[static_cast<std::size_t>(i)].rect))
            return false;
    SheetData &d = edit();
    // The range starting at the top left corner grows to the whole area and keeps its value and
    // style. The other ranges inside are dropped with their values; if the corner was empty, the
    // area starts empty with style 0.
    int keep = d.lookup(rect.left, rect.top);
    if (keep >= 0 && d.ranges[static_cast<std::size_t>(keep)].rect.left == rect.left &&
        d.ranges[static_cast<std::size_t>(keep)].rect.top == rect.top) {
        d.ranges[static_cast<std::size_t>(keep)].rect = rect;
    } else {
        keep = -1;
    }
    std::vector<char> drop(d.ranges.size(), 0);
    for (int i : meeting)
        if (i != keep)
            drop[static_cast<std::size_t>(i)] = 1;
    // Closes the gaps in place and keeps the order. Ranges behind a dropped one move down, so
    // range indices taken before a merge no longer hold.
    std::size_t n = 0;
    for (std::size_t i = 0; i < d.ranges.size(); ++i)
        if (!drop[i]) {
            if (n != i)
                d.ranges[n] = std::move(d.ranges[i]);
            ++n;
        }
    d.ranges.resize(n);
    if (keep < 0)
        d.ranges.push_back(Range{rect, 0, {}});
    d.invalidate();
    changed();
    return true;
}

// Splits each merged area the rectangle touches, not just the part inside it. The top left cell
// keeps the value and style, and the other cells are left without a range.
void Worksheet::unmerge(const Rect &rect) {
    std::vector<int> merged = mergedRangesMeeting(rect);
    if (merged.empty())
        return;
    SheetData &d = edit();
    for (int i : merged) {
        Rect &r = d.ranges[static_cast<std::size_t>(i)].rect;
        r = Rect::cell(r.left, r.top);
    }
    d.invalidate();
    changed();
}

// Rows below the last used one are not visited, and a row without a range of its own height keeps
// its size.
void Worksheet::autoFitRows(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, lastRow());
    if (last < first)
        return;
    Workbook::UpdateGuard guard(*m_owner);
    const int lastCol = lastColumn();
    for (int row = first; row <= last; ++row) {
        double needed = 0;
        int prev = -1;
        for (int col = 0; col <= lastCol; ++col) {
            int i = rangeIndexAt(col, row);
            // An area over several columns comes up at each of its cells in turn; comparing with
            // the previous index measures it once.
            if (i < 0 || i == prev)
                continue;
            prev = i;
            const Range &r = range(i);
            if (r.rect.top != r.rect.bottom)
                continue; // areas over several rows do not size a row
            const Style &st = style(i);
            double width = 0;
            // Text of an area merged across columns may use the width of all of them.
            for (int c = r.rect.left; c <= r.rect.right; ++c)
                width += units::twipsToPixels(columnWidth(c));
            QString t = displayText(i);
            // An empty cell is measured as one character, so it still claims a line of its font.
            if (t.isEmpty())
                t = QStringLiteral("X");
            // The width stays at least 1, because measureText takes 0 or less as no wrapping.
            QSizeF sz = measureText(st.font, t, st.wordWrap, std::max(1.0, width - 4));
            needed = std::max(needed, sz.height() + 4);
        }
        // Rounded up so that no part of a line is cut: a text of 15.2 pixels needs 19.2 and gets
        // 20.
        if (needed > 0)
            setRowHeight(row, units::pixelsToTwips(static_cast<int>(std::ceil(needed))));
    }
}

void Worksheet::autoFitColumns(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, lastColumn());
    if (last < first)
        return;
    Workbook::UpdateGuard guard(*m_owner);
    // One slot per column, counted from first: with first 3, column 5 uses slot 2.
    std::vector<double> needed(static_cast<std::size_t>(last - first + 1), 0.0);
    for (int i = 0; i < rangeCount(); ++i) {
        const Range &r = range(i);
        // Areas over several columns do not size a column, as their text has more room than one
        // gives.
        if (r.rect.left != r.rect.right || r.rect.left < first || r.rect.left > last)
            continue;
        QString t = displayText(i);
        if (t.isEmpty())
            continue;
        // Measured without wrapping even if the style wraps, so the column fits the longest line
        // between line breaks.
        QSizeF sz = measureText(style(i).font, t, false, 0);
        double &n = needed[static_cast<std::size_t>(r.rect.left - first)];
        n = std::max(n, sz.width() + 6);
    }
    for (int col = first; col <= last; ++col) {
        double n = needed[static_cast<std::size_t>(col - first)];
        // A column with no text to measure keeps its width.
        if (n > 0)
            setColumnWidth(col, units::pixelsToTwips(static_cast<int>(std::ceil(n))));
    }
}

const std::vector<Picture> &Worksheet::pictures() const { return m_data->pictures; }

bool Worksheet::addPicture(int col, int row, const QByteArray &imageBytes, int width, int height) {
    if (col < 0 || row < 0 || col >= kMaxColumns || row >= kMaxRows)
        return false;
    // Decoded even when the bytes are PNG already, to refuse unreadable images and to learn the
    // natural size.
    QImage img;
    if (!img.loadFromData(imageBytes) || img.isNull())
        return false;
    QByteArray png;
    // PNG bytes are stored as they came and other formats are converted, so the picture list holds
    // PNG data.
    if (imageBytes.startsWith("\x89PNG\r\n\x1a\n")) {
        png = imageBytes;
    } else {
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        if (!img.save(&buf, "PNG"))
            return false;
    }
    // Width and height fall back to the image's own size separately: width 200 with height 0 takes
    // the natural height and does not keep the proportions.
    edit().pictures.push_back(Picture{col, row, width > 0 ? width : img.width(), height > 0 ? height : img.height(), png});
    changed();
    return true;
}

void Worksheet::clearPictures() {
    edit().pictures.clear();
    changed();
}

const std::vector<Band> &Worksheet::bands() const { return m_data->bands; }

// The band must cover all lines from top to bottom. Where several do, the first in the list wins.
int Worksheet::horizontalBandCovering(int top, int bottom) const {
    for (std::size_t i = 0; i < m_data->bands.size(); ++i) {
        const Band &b = m_data->bands[i];
        if (b.orientation == BandOrientation::Horizontal && b.start <= top && bottom <= b.end)
            return static_cast<int>(i);
    }
    return -1;
}

int Worksheet::verticalBandCovering(int left, int right) const {
    for (std::size_t i = 0; i < m_data->bands.size(); ++i) {
        const Band &b = m_data->bands[i];
        if (b.orientation == BandOrientation::Vertical && b.start <= left && right <= b.end)
            return static_cast<int>(i);
    }
    return -1;
}

int Worksheet::bandCovering(const Rect &s) const {
    // Horizontal bands come first: a vertical one is returned only if no horizontal band covers
    // the rows.
    int i = horizontalBandCovering(s.top, s.bottom);
    return i >= 0 ? i : verticalBandCovering(s.left, s.right);
}

void Worksheet::setBandDataSet(int bandIndex, const QString &dataSet) {
    if (bandIndex < 0 || static_cast<std::size_t>(bandIndex) >= m_data->bands.size())
        return;
    edit().bands[static_cast<std::size_t>(bandIndex)].dataSet = dataSet;
    changed();
}
void Worksheet::setBandGroupBy(int bandIndex, const QString &groupBy) {
    if (bandIndex < 0 || static_cast<std::size_t>(bandIndex) >= m_data->bands.size())
        return;
    edit().bands[static_cast<std::size_t>(bandIndex)].groupBy = groupBy;
    changed();
}
void Worksheet::setBandAutoSize(int bandIndex, bool autoSize) {
    if (bandIndex < 0 || static_cast<std::size_t>(bandIndex) >= m_data->bands.size())
        return;
    edit().bands[static_cast<std::size_t>(bandIndex)].autoSize = autoSize;
    changed();
}
void Worksheet::setBandExtent(int bandIndex, int start, int end) {
    if (bandIndex < 0 || static_cast<std::size_t>(bandIndex) >= m_data->bands.size())
        return;
    // Read before edit(), which may replace shared data; the band to write is therefore fetched
    // again below.
    const Band &b = m_data->bands[static_cast<std::size_t>(bandIndex)];
    int limit = b.orientation == BandOrientation::Horizontal ? kMaxRows : kMaxColumns;
    start = std::clamp(start, 0, limit - 1);
    // The end is held at or above the clamped start, so (7, 4) becomes (7, 7) and the band keeps
    // at least one line.
    end = std::clamp(end, start, limit - 1);
    Band &e = edit().bands[static_cast<std::size_t>(bandIndex)];
    e.start = start;
    e.end = end;
    changed();
}
void Worksheet::removeBand(int bandIndex) {
    if (bandIndex < 0 || static_cast<std::size_t>(bandIndex) >= m_data->bands.size())
        return;
    SheetData &d = edit();
    // Later bands move down by one, so band indices taken before no longer hold.
    d.bands.erase(d.bands.begin() + bandIndex);
    changed();
}

// ---------------------------------------------------------------------------------------------
// Workbook

Workbook::Workbook() : Workbook(Kind::Workbook) {}

Workbook::Workbook(Kind kind) : m_kind(kind), m_styles(std::make_shared<StyleTable>()) {}

// Listeners and open update brackets are not copied: the new workbook starts with none.
Workbook::Workbook(const Workbook &other) : m_kind(other.m_kind) { copyFrom(other); }

Workbook &Workbook::operator=(const Workbook &other) {
    if (this != &other) {
        // Keeps listeners from running until the new contents are complete; the change noted below
        // is sent when the outermost bracket ends.
        UpdateGuard guard(*this);
        m_kind = other.m_kind;
        copyFrom(other);
        noteChanged();
    }
    return *this;
}

Workbook::~Workbook() = default;

void Workbook::copyFrom(const Workbook &other) {
    // Ranges refer to styles by index, so the table has to come along with the sheets.
    m_styles = other.m_styles;
    m_format = other.m_format;
    m_active = other.m_active;
    // The worksheets are new objects owned by this workbook that share the other's data. Pointers
    // and references to the former ones end here.
    m_sheets.clear();
    for (const auto &s : other.m_sheets)
        m_sheets.push_back(std::unique_ptr<Worksheet>(new Worksheet(this, s->m_data)));
}

Worksheet *Workbook::findWorksheet(const QString &name) {
    for (auto &s : m_sheets)
        if (s->name().compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

QString Workbook::nextWorksheetName() const {
    const QString prefix = m_kind == Kind::Template ? QStringLiteral("TemplateWorksheet") : QStringLiteral("WorkbookWorksheet");
    // Takes the lowest free number: with 1 and 3 in use it returns 2. Case is ignored, as in
    // setName.
    for (int n = 1;; ++n) {
        QString candidate = prefix + QString::number(n);
        bool used = false;
        for (const auto &s : m_sheets)
            used = used || s->name().compare(candidate, Qt::CaseInsensitive) == 0;
        if (!used)
            return candidate;
    }
}

Worksheet &Workbook::addWorksheet() { return insertWorksheet(worksheetCount()); }

Worksheet &Workbook::insertWorksheet(int index) {
    index = std::clamp(index, 0, worksheetCount());
    auto data = std::make_shared<SheetData>();
    data->name = nextWorksheetName();
    // Numbered by the sheet count before the insertion; unlike the name, a title need not be
    // unique.
    data->title = QStringLiteral("Лист%1").arg(worksheetCount() + 1);
    m_sheets.insert(m_sheets.begin() + index, std::unique_ptr<Worksheet>(new Worksheet(this, std::move(data))));
    // Keeps the same sheet active: with sheet 1 active, inserting at 0 makes it 2. When none was
    // active, sheet 0 becomes so.
    if (m_active < 0)
        m_active = 0;
    else if (index <= m_active && worksheetCount() > 1)
        ++m_active;
    noteChanged();
    return *m_sheets[static_cast<std::size_t>(index)];
}

void Workbook::removeWorksheet(int index) {
    if (index < 0 || index >= worksheetCount())
        return;
    m_sheets.erase(m_sheets.begin() + index);
    // Removing a sheet before the active one lowers the index by one. If the active sheet itself
    // goes, the next one takes its place, or the previous one if it was the last.
    if (m_sheets.empty())
        m_active = -1;
    else if (m_active >= worksheetCount() || index < m_active)
        m_active = std::max(0, m_active - 1);
    noteChanged();
}

void Workbook::setActiveWorksheet(int index) {
    // -1 is accepted and means no active sheet. Choosing the current one again does not notify.
    if (index < -1 || index >= worksheetCount() || index == m_active)
        return;
    m_active = index;
    noteChanged();
}

void Workbook::clear() {
    m_sheets.clear();
    m_active = -1;
    // A new table replaces the old one, which a copied workbook may still share. Format settings
    // and listeners stay.
    m_styles = std::make_shared<StyleTable>();
    noteChanged();
}

StyleTable &Workbook::styles() {
    // Separates the table from those of copied workbooks before it can be changed. The copy keeps
    // the order, so style indices in the ranges still fit.
    if (m_styles.use_count() > 1)
        m_styles = std::make_shared<StyleTable>(*m_styles);
    return *m_styles;
}

int Workbook::addChangeListener(std::function<void()> listener) {
    // Ids only count up, so that of a removed listener does not pass to a later one.
    int id = m_nextListener++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void Workbook::removeChangeListener(int id) {
    std::erase_if(m_listeners, [id](const auto &p) { return p.first == id; });
}

void Workbook::beginUpdate() { ++m_updateDepth; }

void Workbook::endUpdate() {
    // An end without a beginning is ignored; a negative depth would throw off the brackets that
    // follow.
    if (m_updateDepth <= 0)
        return;
    if (--m_updateDepth == 0 && m_pending) {
        // Cleared before the listeners run, so a bracket one of them opens does not find the old
        // mark and notify again without a change.
        m_pending = false;
        noteChanged();
    }
}

void Workbook::noteChanged() {
    // Inside a bracket changes only leave a mark, so a hundred edits become one notification.
    if (m_updateDepth > 0) {
        m_pending = true;
        return;
    }
    auto listeners = m_listeners; // a listener may remove itself
    for (auto &l : listeners) {
        // An exception from one listener must not stop the others. It must not leave this method
        // either, since endUpdate is also called from destructors, where it would end the program.
        try {
            l.second();
        } catch (...) {
        }
    }
}

} // namespace platform::report
