/*
 * Shows one worksheet of a workbook as a scrollable grid and turns mouse, keyboard, clipboard and
 * drag input into changes of that worksheet. Changes go through an update bracket of the workbook;
 * when it closes, the change listener lands in workbookChanged(), which drops the cached geometry
 * and band layout and refreshes. The selection is a list of rectangles whose last entry is the
 * active one, with an anchor cell that extending pivots on. Painting and hit testing share
 * cellsOrigin(), cellRect() and cellAt(), so both must change together. The workbook is not owned:
 * it has to outlive the grid or be replaced through setWorkbook() first.
 */
#include "WorkbookGrid.h"

#include "Platform/Report/WorksheetTabs.h"

#include "Platform/Report/Document.h"
#include "Platform/Report/PageRenderer.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolTip>
#include <algorithm>
#include <unordered_set>

namespace platform::report {

namespace {

// Pixels taken by one nesting level of bands. paintBands() multiplies by it and pointInfo()
// divides by it, so drawing and hit testing stay in step.
constexpr int kBandLevelSize = 16;
constexpr int kBorderGrip = 3; // pixels either side of the selection's edge

// Stands for "nothing": lastSelection() returns it for an empty selection, and
// pasteRangesDocument() reports it when an empty document wrote nothing. Callers test isValid()
// before using the edges.
const Rect kNoRect{-1, -1, -1, -1};

// Letters count from A = 1 with no zero digit, which is why one is subtracted before each
// division. Column 25 gives "Z"; column 26 starts as n = 27, yields 'A', goes on with n = 1 and
// yields another 'A', so "AA"; column 701 is "ZZ".
QString columnName(int col) {
    QString s;
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        s.prepend(QChar('A' + (n - 1) % 26));
    return s;
}

// A font whose points are 96/72 pixels on the device, as every size of the layer.
QFont fontAt96(const QFont &f, const QPaintDevice *device) {
    // At 120 dpi a 10 point font becomes 10 * 96 / 120 = 8 points, which covers the same pixels as
    // 10 points at 96 dpi. A font set in pixels reports no positive point size and is returned
    // unchanged.
    QFont out(f);
    const int dpi = device ? device->logicalDpiY() : units::kPixelsPerInch;
    if (f.pointSizeF() > 0 && dpi > 0)
        out.setPointSizeF(f.pointSizeF() * units::kPixelsPerInch / dpi);
    return out;
}

// Takes any two opposite corners, so a drag up or to the left of the anchor still gives a
// rectangle with left <= right and top <= bottom.
Rect spanning(int c1, int r1, int c2, int r2) {
    return Rect{std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2)};
}

// True when the rectangle runs from the first row to the last, which is what a click on a column
// header selects. Such a rectangle has no real bottom edge, so scroll ranges ignore it and row
// insertions do not move it.
bool wholeRows(const Rect &r) {
    return r.top == 0 && r.bottom == kMaxRows - 1;
}
bool wholeColumns(const Rect &r) {
    return r.left == 0 && r.right == kMaxColumns - 1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Clipboard documents

QByteArray rangesDocument(const Worksheet &ws, const Rect &rect) {
    Workbook clip;
    clip.setFormatSettings(ws.workbook().formatSettings());
    Worksheet &cs = clip.addWorksheet();
    // An invalid rectangle still gives a loadable document, with one empty worksheet.
    if (!rect.isValid())
        return saveDocument(clip);
    Workbook::UpdateGuard guard(clip);
    // A merged range is found again from each cell it covers; the set lets it be written only
    // once.
    std::unordered_set<int> seen;
    for (int row = rect.top; row <= rect.bottom; ++row)
        for (int col = rect.left; col <= rect.right; ++col) {
            const int i = ws.rangeIndexAt(col, row);
            if (i < 0 || !seen.insert(i).second)
                continue;
            const Range &r = ws.range(i);
            // A merged area that sticks out of the rectangle is left out, not cut down to the part
            // inside. clearCells() spares the same areas, so a cut does not remove what was not
            // copied.
            if (!rect.contains(r.rect))
                continue;
            // Positions are stored relative to the rectangle's corner: copying C3:D4 puts C3 at
            // A1. Pasting adds the target cell back on.
            const int j = cs.ensureRange(Rect{r.rect.left - rect.left, r.rect.top - rect.top, r.rect.right - rect.left,
                                              r.rect.bottom - rect.top});
            cs.setValue(j, r.value);
            // The style goes over by value, because a style index means something only in the
            // table of its own workbook.
            cs.setStyle(j, ws.style(i));
        }
    return saveDocument(clip);
}

// Every refusal comes before the first write, so a false return leaves the worksheet as it was. An
// empty document succeeds with *written set to an invalid rectangle; on a refusal before the
// document has loaded, *written is not touched.
bool pasteRangesDocument(Worksheet &ws, int col, int row, const QByteArray &document, Rect *written, QString *error) {
    auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // The size is tested before parsing, so an oversized document costs no loading work.
    if (document.size() > kMaxClipboardDocument)
        return refuse(QStringLiteral("the clipboard document is larger than 16 MiB"));
    if (col < 0 || row < 0 || col >= kMaxColumns || row >= kMaxRows)
        return refuse(QStringLiteral("no target cell"));
    Workbook clip;
    clip.setFormatSettings(ws.workbook().formatSettings());
    QString why;
    if (!loadDocument(document, clip, &why))
        return refuse(why);
    // rangesDocument() writes exactly one worksheet; any other count is some other kind of
    // document.
    if (clip.worksheetCount() != 1)
        return refuse(QStringLiteral("not a document of copied ranges"));
    const Worksheet &cs = clip.worksheet(0);
    if (written)
        *written = kNoRect;
    if (cs.lastRow() < 0 || cs.lastColumn() < 0)
        return true;
    // The sums are made in 64 bits so that they cannot wrap before the comparison. Column 5 with a
    // last source column of 2 reaches column 7, which must still lie below kMaxColumns.
    if (static_cast<long long>(col) + cs.lastColumn() >= kMaxColumns ||
        static_cast<long long>(row) + cs.lastRow() >= kMaxRows)
        return refuse(QStringLiteral("the ranges reach past the worksheet's limits"));
    // The area ends at the last used row and column of the document. Gaps inside it clear the
    // target, while empty cells copied beyond it leave the target alone.
    const Rect area{col, row, col + cs.lastColumn(), row + cs.lastRow()};
    Workbook::UpdateGuard guard(ws.workbook());
    // The area is written whole: what was there goes first.
    ws.unmerge(area);
    // Merged areas were dissolved just above, so each range met here can be emptied on its own.
    // Style 0 is the index a new Range starts with.
    for (int r = area.top; r <= area.bottom; ++r)
        for (int c = area.left; c <= area.right; ++c)
            if (const int i = ws.rangeIndexAt(c, r); i >= 0) {
                ws.setValue(i, CellValue());
                ws.setStyleIndex(i, 0);
            }
    for (int i = 0; i < cs.rangeCount(); ++i) {
        const Range &src = cs.range(i);
        const Rect t{src.rect.left + col, src.rect.top + row, src.rect.right + col, src.rect.bottom + row};
        const int j = ws.ensureRange(t);
        // ensureRange() gives -1 for a rectangle that cuts a merged area; such a range is skipped
        // and the others are still written.
        if (j < 0)
            continue;
        ws.setValue(j, src.value);
        // Looked up in the clip's own table and stored by value, since the two workbooks number
        // their styles separately.
        ws.setStyle(j, cs.style(i));
    }
    if (written)
        *written = area;
    return true;
}

// ---------------------------------------------------------------------------------------------
// WorkbookGrid

WorkbookGrid::WorkbookGrid(QWidget *parent)
    : QAbstractScrollArea(parent), m_colHeaderColor(color::clBtnFace), m_colHeaderGrid(color::clBtnShadow),
      m_rowHeaderColor(color::clBtnFace), m_rowHeaderGrid(color::clBtnShadow), m_gridColor(color::clSilver),
      m_background(color::clWindow), m_editor(new QPlainTextEdit(viewport())), m_formula(new QLineEdit(this)),
      m_tabs(new WorksheetTabs(this)) {
    setObjectName(QStringLiteral("vgrWorkbookGrid"));
    QFont header = font();
    header.setPointSizeF(8);
    m_colFont = m_rowFont = header;
    m_editor->hide();
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // eventFilter() sees the editor's keys and its loss of focus before the editor does; Enter,
    // Tab and Escape end an edit there.
    m_editor->installEventFilter(this);
    m_formula->setObjectName(QStringLiteral("formulaPanel"));
    m_formula->hide();
    connect(m_formula, &QLineEdit::returnPressed, this, [this] {
        const Rect last = lastSelection();
        if (m_readOnly || !last.isValid())
            return;
        const Worksheet *ws = activeSheet();
        const int i = ws->rangeIndexAt(last.left, last.top);
        // storeText() writes to m_editSheet, not to the active worksheet, so the formula panel has
        // to set it before storing.
        m_editSheet = m_sheet;
        storeText(i >= 0 ? ws->range(i).rect : Rect::cell(last.left, last.top), m_formula->text());
        setFocus();
    });
    // The tab bar reports -1 when it has no tabs left; that is no worksheet to switch to.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int i) {
        if (i >= 0)
            setActiveWorksheet(i);
    });
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    refresh();
}

// The listener calls into this object, so it must be gone before the object is. This dereferences
// the workbook, which therefore still has to exist.
WorkbookGrid::~WorkbookGrid() {
    if (m_workbook)
        m_workbook->removeChangeListener(m_listener);
}

// An open edit is dropped, not stored, because its text belonged to the old workbook. The listener
// id is valid only there too, so it is removed before the pointer changes.
void WorkbookGrid::setWorkbook(Workbook *workbook) {
    if (m_editing)
        endEdit(false);
    if (m_workbook)
        m_workbook->removeChangeListener(m_listener);
    m_workbook = workbook;
    m_listener = workbook ? workbook->addChangeListener([this] { workbookChanged(); }) : 0;
    // The clamp turns an active index of -1 into worksheet 0 when worksheets exist; -1 remains
    // only for a workbook without any, or for no workbook.
    m_sheet = workbook && workbook->worksheetCount() > 0
                  ? std::clamp(workbook->activeWorksheet(), 0, workbook->worksheetCount() - 1)
                  : -1;
    m_selection.clear();
    if (m_sheet >= 0)
        m_selection.push_back(Rect::cell(0, 0));
    m_anchorCol = m_anchorRow = 0;
    m_geometryValid = m_bandsValid = false;
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    rebuildTabs();
    refresh();
    emit activeWorksheetChanged(m_sheet);
    emitSelection();
}

// Null for an ordinary workbook, which makes computeBands() find no bands and the band strips take
// no room.
Template *WorkbookGrid::templ() const {
    return m_workbook && m_workbook->kind() == Workbook::Kind::Template ? dynamic_cast<Template *>(m_workbook)
                                                                        : nullptr;
}

Worksheet *WorkbookGrid::activeSheet() const {
    return worksheetAt(m_workbook, m_sheet);
}

// Switches the worksheet this grid shows; the workbook's own active index is not written. An open
// edit is stored first, and selection, anchor and scroll position start again at the top-left
// cell.
void WorkbookGrid::setActiveWorksheet(int index) {
    if (!m_workbook || index < 0 || index >= m_workbook->worksheetCount() || index == m_sheet)
        return;
    if (m_editing)
        endEdit(true);
    m_sheet = index;
    m_geometryValid = m_bandsValid = false;
    m_selection = {Rect::cell(0, 0)};
    m_anchorCol = m_anchorRow = 0;
    {
        // The tab bar is only being told of the switch here; with its signals blocked it does not
        // report the change back through currentChanged.
        QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(index);
    }
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    refresh();
    emit activeWorksheetChanged(index);
    emitSelection();
}

// Rule: after every update bracket the ranges are read again; only rectangles are kept.
void WorkbookGrid::workbookChanged() {
    m_geometryValid = m_bandsValid = false;
    const int sheets = m_workbook ? m_workbook->worksheetCount() : 0;
    // True when the shown worksheet no longer exists, or when the first one has just appeared.
    // With index 2 shown and two worksheets left, the clamp gives 1; with -1 and some worksheets
    // it gives 0.
    if (m_sheet >= sheets || (m_sheet < 0 && sheets > 0)) {
        m_sheet = sheets > 0 ? std::clamp(m_sheet, 0, sheets - 1) : -1;
        m_selection.clear();
        if (m_sheet >= 0)
            m_selection.push_back(Rect::cell(0, 0));
        // The edit is thrown away when its worksheet index is gone, as there is nowhere left to
        // store the text.
        if (m_editing && m_editSheet >= sheets)
            endEdit(false);
        emit activeWorksheetChanged(m_sheet);
    }
    rebuildTabs();
    refresh();
    // Comes after refresh(), because rows and columns may have moved or changed size under the
    // open editor.
    if (m_editing)
        placeEditor();
}

// Rebuilt on first use after m_geometryValid was cleared. Code that changes sizes or switches the
// worksheet must clear the flag, or painting and hit testing go on with the old positions.
const SheetGeometry &WorkbookGrid::geometry() const {
    if (!m_geometryValid) {
        if (const Worksheet *ws = activeSheet())
            m_geometry.rebuild(*ws);
        else
            m_geometry = SheetGeometry();
        m_geometryValid = true;
    }
    return m_geometry;
}

void WorkbookGrid::computeBands() const {
    if (m_bandsValid)
        return;
    // Set before the early return, so that a worksheet without bands is not examined again on each
    // call.
    m_bandsValid = true;
    m_hBands.clear();
    m_vBands.clear();
    const Worksheet *ws = activeSheet();
    if (!ws || !templ())
        return;
    const std::vector<Band> &bands = ws->bands();
    for (BandOrientation o : {BandOrientation::Horizontal, BandOrientation::Vertical}) {
        std::vector<int> order;
        for (int i = 0; i < static_cast<int>(bands.size()); ++i)
            if (bands[static_cast<std::size_t>(i)].orientation == o)
                order.push_back(i);
        // Outer bands first; each band takes the first level where it meets no placed band.
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const Band &x = bands[static_cast<std::size_t>(a)], &y = bands[static_cast<std::size_t>(b)];
            // For an equal start the longer band sorts first and so ends up on the outer level.
            return x.start != y.start ? x.start < y.start : (x.end - x.start) > (y.end - y.start);
        });
        std::vector<BandStrip> &out = o == BandOrientation::Horizontal ? m_hBands : m_vBands;
        for (int i : order) {
            const Band &b = bands[static_cast<std::size_t>(i)];
            // Bands over rows 0-9, 2-4 and 6-8 get levels 0, 1 and 1: the second and third each
            // meet the first, but not one another, so they share a level.
            int level = 0;
            // The break leaves level at the free one before the loop could raise it. A level no
            // band uses yet cannot clash, so the search ends.
            for (bool clash = true; clash; ++level) {
                clash = false;
                for (const BandStrip &s : out) {
                    const Band &o2 = bands[static_cast<std::size_t>(s.band)];
                    if (s.level == level && o2.start <= b.end && b.start <= o2.end)
                        clash = true;
                }
                if (!clash)
                    break;
            }
            out.push_back({i, level});
        }
    }
}

// One more than the highest level in use, or 0 without bands, in which case the strip has no width
// or height.
int WorkbookGrid::levels(BandOrientation o) const {
    computeBands();
    int n = 0;
    for (const BandStrip &s : o == BandOrientation::Horizontal ? m_hBands : m_vBands)
        n = std::max(n, s.level + 1);
    return n;
}

// ---------------------------------------------------------------------------------------------
// Look

void WorkbookGrid::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    // Turning read-only on during an edit discards the typed text instead of storing it.
    if (readOnly && m_editing)
        endEdit(false);
    m_formula->setReadOnly(readOnly);
}

void WorkbookGrid::setColumnHeadersVisible(bool visible) {
    m_colHeaders = visible;
    refresh();
}
void WorkbookGrid::setRowHeadersVisible(bool visible) {
    m_rowHeaders = visible;
    refresh();
}
// Colours move nothing, so a repaint is enough. Header fonts and visibility shift the cells'
// origin and need the full refresh().
void WorkbookGrid::setColumnHeaderColor(TColor c) {
    m_colHeaderColor = c;
    viewport()->update();
}
void WorkbookGrid::setColumnHeaderGridColor(TColor c) {
    m_colHeaderGrid = c;
    viewport()->update();
}
void WorkbookGrid::setRowHeaderColor(TColor c) {
    m_rowHeaderColor = c;
    viewport()->update();
}
void WorkbookGrid::setRowHeaderGridColor(TColor c) {
    m_rowHeaderGrid = c;
    viewport()->update();
}
void WorkbookGrid::setColumnHeaderFont(const QFont &font) {
    m_colFont = font;
    refresh();
}
void WorkbookGrid::setRowHeaderFont(const QFont &font) {
    m_rowFont = font;
    refresh();
}
void WorkbookGrid::setGridColor(TColor c) {
    m_gridColor = c;
    viewport()->update();
}
void WorkbookGrid::setBackgroundColor(TColor c) {
    m_background = c;
    viewport()->update();
}
void WorkbookGrid::setBorder(bool on) {
    m_border = on;
    setFrameShape(on ? QFrame::StyledPanel : QFrame::NoFrame);
}
// Hidden scroll bars still hold the scroll position: firstVisibleColumn() and firstVisibleRow()
// read their values, and scrollTo() and the cursor keys keep working.
void WorkbookGrid::setScrollBarsVisible(bool visible) {
    m_scrollBars = visible;
    setHorizontalScrollBarPolicy(visible ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(visible ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}
void WorkbookGrid::setFormulaPanelVisible(bool visible) {
    m_formulaVisible = visible;
    layoutChrome();
}
void WorkbookGrid::setUsedAreaMarksVisible(bool visible) {
    m_usedMarks = visible;
    viewport()->update();
}
void WorkbookGrid::setWorksheetTabsVisible(bool visible) {
    // Records the wish only; rebuildTabs() shows the tabs when there is also at least one
    // worksheet.
    m_tabsWanted = visible;
    rebuildTabs();
}

// ---------------------------------------------------------------------------------------------
// Geometry

int WorkbookGrid::columnHeaderHeight() const {
    if (!m_colHeaders)
        return 0;
    return std::max(18, QFontMetrics(fontAt96(m_colFont, viewport())).height() + 4);
}

int WorkbookGrid::rowHeaderWidth() const {
    if (!m_rowHeaders)
        return 0;
    // The width fits the digits of the row count plus 100, not of the rows in view, so it does not
    // jump while scrolling. 9950 used rows give 10050 and thus five digits; up to 1000 rows give
    // 1100 and four.
    int rows = 1000;
    if (const Worksheet *ws = activeSheet())
        rows = std::max({rows, ws->lastRow() + 1, ws->rowRecordCount()}) + 100;
    const QFontMetrics fm(fontAt96(m_rowFont, viewport()));
    return std::max(30, fm.horizontalAdvance(QString(QString::number(rows).size(), QLatin1Char('0'))) + 10);
}

// Horizontal bands span rows and stand side by side at the left edge, so their levels make up a
// width: two levels take 32 pixels. Vertical bands do the same for the height at the top.
int WorkbookGrid::bandStripWidth() const {
    return levels(BandOrientation::Horizontal) * kBandLevelSize;
}
int WorkbookGrid::bandStripHeight() const {
    return levels(BandOrientation::Vertical) * kBandLevelSize;
}

// From the outside in, both axes have the band strip, then the header, then the cells. This point
// is the viewport position of the first visible cell.
QPoint WorkbookGrid::cellsOrigin() const {
    return {bandStripWidth() + rowHeaderWidth(), bandStripHeight() + columnHeaderHeight()};
}

// Measured on the worksheet and independent of scrolling; cellRect() subtracts the position of the
// first visible column to get viewport pixels.
long long WorkbookGrid::columnPosition(int col) const {
    return geometry().columnX(col);
}
long long WorkbookGrid::rowPosition(int row) const {
    return geometry().rowY(row);
}

QSize WorkbookGrid::usedAreaSize() const {
    const Worksheet *ws = activeSheet();
    if (!ws || ws->lastRow() < 0)
        return {0, 0};
    const SheetGeometry &g = geometry();
    // The position of the line after the last used one is the far edge of the used area.
    return {static_cast<int>(g.columnX(ws->lastColumn() + 1)), static_cast<int>(g.rowY(ws->lastRow() + 1))};
}

// The scroll bars count whole columns and rows, not pixels, so their value is directly the index
// of the first one shown.
int WorkbookGrid::firstVisibleColumn() const {
    return horizontalScrollBar()->value();
}
int WorkbookGrid::firstVisibleRow() const {
    return verticalScrollBar()->value();
}

// The scroll bars also cut the value to their current range, so the view can stop short of a cell
// far beyond the used area.
void WorkbookGrid::scrollTo(int column, int row) {
    horizontalScrollBar()->setValue(std::clamp(column, 0, kMaxColumns - 1));
    verticalScrollBar()->setValue(std::clamp(row, 0, kMaxRows - 1));
}

QRect WorkbookGrid::cellRect(const Rect &r) const {
    if (!r.isValid())
        return {};
    const SheetGeometry &g = geometry();
    const QPoint o = cellsOrigin();
    const long long x = o.x() + g.columnX(r.left) - g.columnX(firstVisibleColumn());
    const long long y = o.y() + g.rowY(r.top) - g.rowY(firstVisibleRow());
    // Rectangles of whole rows or columns can exceed what an int holds. The limit of a thousand
    // million fits and leaves room for the small adjustments callers make to the result.
    auto clampInt = [](long long v) { return static_cast<int>(std::clamp<long long>(v, -1000000000LL, 1000000000LL)); };
    // QRect stores its last pixel, hence the -1: a column at x = 50 that is 64 pixels wide ends at
    // 113.
    return QRect(QPoint(clampInt(x), clampInt(y)), QPoint(clampInt(x + g.columnsWidth(r.left, r.right) - 1),
                                                          clampInt(y + g.rowsHeight(r.top, r.bottom) - 1)));
}

// Gives a cell for any point: one over the headers or band strips counts as lying at the first
// visible column or row. Header hits and drags depend on this, as they need just the other axis;
// inCells tells whether the point really was over the cells.
Rect WorkbookGrid::cellAt(QPoint pos, bool *inCells) const {
    const QPoint o = cellsOrigin();
    const SheetGeometry &g = geometry();
    if (inCells)
        *inCells = pos.x() >= o.x() && pos.y() >= o.y();
    const int col = g.columnAt(g.columnX(firstVisibleColumn()) + std::max(0, pos.x() - o.x()));
    const int row = g.rowAt(g.rowY(firstVisibleRow()) + std::max(0, pos.y() - o.y()));
    return Rect::cell(col, row);
}

Rect WorkbookGrid::expandToMerges(const Rect &rect) const {
    const Worksheet *ws = activeSheet();
    if (!ws || !rect.isValid())
        return rect;
    Rect r = rect;
    // Growing can bring further merged areas into reach, so passes repeat until one changes
    // nothing. A1:B1 with B1:B3 merged grows to A1:B3; that now meets a merged A3:A4, and the next
    // pass gives A1:B4.
    for (bool grown = true; grown;) {
        grown = false;
        for (int i : ws->mergedRangesMeeting(r)) {
            const Rect &m = ws->range(i).rect;
            if (!r.contains(m)) {
                r = spanning(std::min(r.left, m.left), std::min(r.top, m.top), std::max(r.right, m.right),
                             std::max(r.bottom, m.bottom));
                grown = true;
            }
        }
    }
    return r;
}

Rect WorkbookGrid::clampToUsed(const Rect &r) const {
    const Worksheet *ws = activeSheet();
    return ws ? usedPart(*ws, r) : r;
}

// ---------------------------------------------------------------------------------------------
// Chrome, scrolling, refresh

void WorkbookGrid::rebuildTabs() {
    m_tabs->fill(m_workbook, m_sheet);
    const int sheets = m_workbook ? m_workbook->worksheetCount() : 0;
    m_tabs->setVisible(m_tabsWanted && sheets > 0);
    // Comes last because the layout reserves room for the tabs according to whether they are
    // hidden.
    layoutChrome();
}

void WorkbookGrid::layoutChrome() {
    const int top = m_formulaVisible ? m_formula->sizeHint().height() : 0;
    // isHidden() is asked rather than isVisible(), which is also false while the grid itself is
    // not shown yet and would then reserve no room for the tabs.
    const int bottom = m_tabs->isHidden() ? 0 : m_tabs->sizeHint().height();
    m_formula->setVisible(m_formulaVisible);
    // The margins are set first, because they move the viewport whose new rectangle places the
    // formula panel above it and the tabs below it.
    setViewportMargins(0, top, 0, bottom);
    const QRect vp = viewport()->geometry();
    m_formula->setGeometry(vp.left(), vp.top() - top, vp.width(), top);
    m_tabs->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), bottom);
}

void WorkbookGrid::updateScrollRanges() {
    const Worksheet *ws = activeSheet();
    const SheetGeometry &g = geometry();
    const QPoint o = cellsOrigin();
    // An estimate from the height of the first visible row. The inner max avoids dividing by zero
    // for a hidden row, and the outer one keeps at least one row per page in a tiny viewport.
    const int visibleRows = std::max(1, (viewport()->height() - o.y()) / std::max(1, g.rowHeight(firstVisibleRow())));
    const int visibleCols =
        std::max(1, (viewport()->width() - o.x()) / std::max(1, g.columnWidth(firstVisibleColumn())));
    int rows = 0, cols = 0;
    if (ws) {
        const Rect last = lastSelection();
        // The range covers used rows, rows with a record and the active selection. A selection of
        // whole columns counts as 0, or the bar would stretch to the last possible row.
        rows = std::max({ws->lastRow(), ws->rowRecordCount() - 1, wholeRows(last) ? 0 : last.bottom, 0});
        cols = std::max({ws->lastColumn(), ws->columnRecordCount() - 1, wholeColumns(last) ? 0 : last.right, 0});
    }
    // One page past the last row stays reachable: a last row index of 49 with 20 rows visible
    // gives a maximum of 69.
    verticalScrollBar()->setRange(0, std::min(kMaxRows - 1, rows + visibleRows));
    verticalScrollBar()->setPageStep(visibleRows);
    horizontalScrollBar()->setRange(0, std::min(kMaxColumns - 1, cols + visibleCols));
    horizontalScrollBar()->setPageStep(visibleCols);
}

void WorkbookGrid::updateFormulaPanel() {
    // Text being typed into the panel is not overwritten by a refresh or a selection change; once
    // the panel loses the focus, the next update replaces it with the cell's text.
    if (!m_formula->hasFocus() || !m_formula->isModified()) {
        m_formula->setText(selectedText());
        m_formula->setModified(false);
    }
}

// The order matters: the caches go first because the later steps read geometry and bands, and the
// layout comes before the scroll ranges because these are worked out from the viewport's size.
void WorkbookGrid::refresh() {
    m_geometryValid = false;
    m_bandsValid = false;
    layoutChrome();
    updateScrollRanges();
    updateFormulaPanel();
    viewport()->update();
}

void WorkbookGrid::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    layoutChrome();
    updateScrollRanges();
    if (m_editing)
        placeEditor();
}

// The deltas are in rows and columns, not pixels, so the content cannot simply be shifted and is
// painted anew. The editor does not scroll by itself and is moved along.
void WorkbookGrid::scrollContentsBy(int, int) {
    viewport()->update();
    if (m_editing)
        placeEditor();
}

void WorkbookGrid::changeEvent(QEvent *event) {
    // Disabled, the grid lets the mouse through to what lies under it.
    if (event->type() == QEvent::EnabledChange)
        setAttribute(Qt::WA_TransparentForMouseEvents, !isEnabled());
    QAbstractScrollArea::changeEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Painting

void WorkbookGrid::paintEvent(QPaintEvent *) {
    QPainter p(viewport());
    const QPalette &pal = palette();
    // A colour that does not resolve to a valid one falls back to the palette's base colour.
    const QColor background =
        color::toQColor(m_background, pal).isValid() ? color::toQColor(m_background, pal) : pal.color(QPalette::Base);
    p.fillRect(viewport()->rect(), background);
    const Worksheet *ws = activeSheet();
    if (!ws)
        return;
    const SheetGeometry &g = geometry();
    const QPoint o = cellsOrigin();
    const int firstCol = firstVisibleColumn(), firstRow = firstVisibleRow();
    // The column under the viewport's right edge, so one that is only partly visible is painted
    // too; the next line does the same for rows.
    const int lastCol = g.columnAt(g.columnX(firstCol) + std::max(0, viewport()->width() - o.x()));
    const int lastRow = g.rowAt(g.rowY(firstRow) + std::max(0, viewport()->height() - o.y()));
    const Rect visible{firstCol, firstRow, lastCol, lastRow};

    p.save();
    // Without the clip, cells, selection and marks scrolled partly out of view would paint over
    // the headers and band strips.
    p.setClipRect(QRect(o, viewport()->rect().bottomRight()));
    RenderOptions options;
    options.palette = &pal;
    options.gridLines = true;
    options.gridColor = color::toQColor(m_gridColor, pal);
    options.background = background;
    renderRegion(p, *ws, g, visible, o, options);

    if (m_usedMarks && ws->lastRow() >= 0) {
        const QRect used = cellRect(Rect{0, 0, ws->lastColumn(), ws->lastRow()});
        p.setPen(QPen(pal.color(QPalette::Dark), 1, Qt::DashLine));
        p.drawLine(used.right() + 1, o.y(), used.right() + 1, used.bottom() + 1);
        p.drawLine(o.x(), used.bottom() + 1, used.right() + 1, used.bottom() + 1);
    }

    QColor highlight = pal.color(QPalette::Highlight);
    QColor wash = highlight;
    wash.setAlpha(50);
    for (const Rect &r : m_selection) {
        // Skips rectangles that end above or to the left of the view. One reaching in from there
        // still meets the tested area and gets its wash.
        if (!r.isValid() || !r.intersects(Rect{visible.left, visible.top, kMaxColumns - 1, kMaxRows - 1}))
            continue;
        p.fillRect(cellRect(r), wash);
    }
    // Only the last rectangle is framed, as it is the one that cursor moves, editing and pasting
    // work on.
    if (const Rect last = lastSelection(); last.isValid()) {
        p.setPen(QPen(highlight, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(cellRect(last).adjusted(0, 0, 1, 1));
    }
    // Lifts the clip to the cell area; headers and bands lie outside it and would not show
    // otherwise.
    p.restore();
    paintHeaders(p);
    paintBands(p);
}

void WorkbookGrid::paintHeaders(QPainter &p) {
    const Worksheet *ws = activeSheet();
    const SheetGeometry &g = geometry();
    const QPalette &pal = palette();
    const QPoint o = cellsOrigin();
    const int bandW = bandStripWidth(), bandH = bandStripHeight();
    auto selectedColumn = [this](int c) {
        return std::any_of(m_selection.begin(), m_selection.end(),
                           [c](const Rect &r) { return r.isValid() && c >= r.left && c <= r.right; });
    };
    auto selectedRow = [this](int row) {
        return std::any_of(m_selection.begin(), m_selection.end(),
                           [row](const Rect &r) { return r.isValid() && row >= r.top && row <= r.bottom; });
    };
    QColor shade = pal.color(QPalette::Highlight);
    shade.setAlpha(60);
    if (m_colHeaders) {
        const int h = columnHeaderHeight();
        const QColor back = color::toQColor(m_colHeaderColor, pal), line = color::toQColor(m_colHeaderGrid, pal);
        p.fillRect(QRect(bandW, bandH, viewport()->width() - bandW, h), back);
        p.setFont(fontAt96(m_colFont, viewport()));
        // Starts at the cells' origin with the first visible column and adds up the same widths,
        // which keeps the headers in line with the cells. Hidden columns add nothing and get no
        // header.
        long long x = o.x();
        for (int c = firstVisibleColumn(); ws && c < kMaxColumns && x < viewport()->width(); ++c) {
            const int w = g.columnWidth(c);
            if (w <= 0)
                continue;
            const QRect cell(static_cast<int>(x), bandH, w, h);
            if (selectedColumn(c))
                p.fillRect(cell, shade);
            p.setPen(line);
            p.drawLine(cell.topRight(), cell.bottomRight());
            p.setPen(pal.color(QPalette::ButtonText));
            p.drawText(cell, Qt::AlignCenter, columnName(c));
            x += w;
        }
        p.setPen(line);
        p.drawLine(bandW, bandH + h - 1, viewport()->width(), bandH + h - 1);
    }
    if (m_rowHeaders) {
        const int w = rowHeaderWidth();
        const QColor back = color::toQColor(m_rowHeaderColor, pal), line = color::toQColor(m_rowHeaderGrid, pal);
        p.fillRect(QRect(bandW, bandH, w, viewport()->height() - bandH), back);
        p.setFont(fontAt96(m_rowFont, viewport()));
        long long y = o.y();
        for (int r = firstVisibleRow(); ws && r < kMaxRows && y < viewport()->height(); ++r) {
            const int h = g.rowHeight(r);
            if (h <= 0)
                continue;
            const QRect cell(bandW, static_cast<int>(y), w, h);
            if (selectedRow(r))
                p.fillRect(cell, shade);
            p.setPen(line);
            p.drawLine(cell.bottomLeft(), cell.bottomRight());
            p.setPen(pal.color(QPalette::ButtonText));
            p.drawText(cell, Qt::AlignCenter, QString::number(r + 1));
            y += h;
        }
        p.setPen(line);
        p.drawLine(bandW + w - 1, bandH, bandW + w - 1, viewport()->height());
    }
}

void WorkbookGrid::paintBands(QPainter &p) {
    const Worksheet *ws = activeSheet();
    computeBands();
    if (!ws || (m_hBands.empty() && m_vBands.empty()))
        return;
    const QPalette &pal = palette();
    const QPoint o = cellsOrigin();
    const int bandW = bandStripWidth(), bandH = bandStripHeight();
    p.fillRect(QRect(0, 0, bandW, viewport()->height()), pal.color(QPalette::Window));
    p.fillRect(QRect(0, 0, viewport()->width(), bandH), pal.color(QPalette::Window));
    QFont f = fontAt96(m_rowFont, viewport());
    p.setFont(f);
    auto paintStrip = [&](const BandStrip &s, bool horizontal) {
        const Band &b = ws->bands()[static_cast<std::size_t>(s.band)];
        // Only the extent along the band's own axis is used; row or column 0 merely completes the
        // rectangle.
        const QRect cells = horizontal ? cellRect(Rect{0, b.start, 0, b.end}) : cellRect(Rect{b.start, 0, b.end, 0});
        QRect strip = horizontal ? QRect(s.level * kBandLevelSize, cells.top(), kBandLevelSize, cells.height())
                                 : QRect(cells.left(), s.level * kBandLevelSize, cells.width(), kBandLevelSize);
        // A strip that has scrolled out before the first visible cell needs no painting.
        if (horizontal && strip.bottom() < o.y())
            return;
        if (!horizontal && strip.right() < o.x())
            return;
        p.save();
        // Confines the strip to the part beside the cells, so that one partly scrolled out does
        // not cover the corner next to the headers.
        p.setClipRect(horizontal ? QRect(0, o.y(), bandW, viewport()->height())
                                 : QRect(o.x(), 0, viewport()->width(), bandH));
        const bool detail = b.className == kDetailBandClass;
        p.fillRect(strip.adjusted(1, 1, -1, -1), detail ? QColor(0xFF, 0xEC, 0xC0) : QColor(0xD6, 0xE6, 0xFF));
        p.setPen(pal.color(QPalette::Dark));
        p.drawRect(strip.adjusted(1, 1, -2, -2));
        p.setPen(pal.color(QPalette::WindowText));
        if (horizontal) {
            // With the origin at the strip's top right corner and a quarter turn clockwise, x runs
            // down the strip and y runs to the left. The text rectangle therefore takes the
            // strip's height as its width.
            p.translate(strip.left() + strip.width(), strip.top());
            p.rotate(90);
            p.drawText(QRect(2, 0, strip.height() - 4, strip.width()), Qt::AlignLeft | Qt::AlignVCenter, b.name);
        } else {
            p.drawText(strip.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, b.name);
        }
        p.restore();
    };
    for (const BandStrip &s : m_hBands)
        paintStrip(s, true);
    for (const BandStrip &s : m_vBands)
        paintStrip(s, false);
}

// ---------------------------------------------------------------------------------------------
// Selection and point information

Rect WorkbookGrid::lastSelection() const {
    return m_selection.empty() ? kNoRect : m_selection.back();
}

// Announces a selection that is already in place. It leaves the scroll ranges alone, so callers
// whose selection may lie outside them call updateScrollRanges() first.
void WorkbookGrid::emitSelection() {
    updateFormulaPanel();
    viewport()->update();
    emit selectionChanged();
}

// The rectangle is taken as given: unlike a mouse selection it is not widened to merged areas, and
// the view is not scrolled to it. An invalid one clears the selection.
void WorkbookGrid::setSelection(const Rect &rect) {
    if (rect == kNoRect || !rect.isValid()) {
        m_selection.clear();
    } else {
        m_selection = {rect};
        m_anchorCol = rect.left;
        m_anchorRow = rect.top;
    }
    updateScrollRanges();
    emitSelection();
}

void WorkbookGrid::setSelection(const std::vector<Rect> &rects) {
    m_selection.clear();
    // Invalid entries are dropped, so the last valid one becomes the active rectangle and provides
    // the anchor.
    for (const Rect &r : rects)
        if (r.isValid())
            m_selection.push_back(r);
    if (!m_selection.empty()) {
        m_anchorCol = m_selection.back().left;
        m_anchorRow = m_selection.back().top;
    }
    updateScrollRanges();
    emitSelection();
}

void WorkbookGrid::addSelection(const Rect &rect) {
    if (!rect.isValid())
        return;
    m_selection.push_back(rect);
    m_anchorCol = rect.left;
    m_anchorRow = rect.top;
    emitSelection();
}

QString WorkbookGrid::selectedText() const {
    const Worksheet *ws = activeSheet();
    const Rect last = lastSelection();
    if (!ws || !last.isValid())
        return {};
    // The top-left cell of the last rectangle speaks for the whole selection, as it does in
    // beginEdit().
    return ws->text(ws->rangeIndexAt(last.left, last.top));
}

StyleSummary WorkbookGrid::selectionStyle() const {
    const Worksheet *ws = activeSheet();
    if (!ws)
        return {};
    std::vector<Rect> rects;
    for (const Rect &r : m_selection)
        rects.push_back(clampToUsed(r));
    return ws->summarizeStyles(rects);
}

// Areas are tested from the outside in, and each returns at once: top band strip, left band strip,
// column headers, row headers, cells. The corners between them match nothing and keep the default
// kind.
WorkbookGrid::PointInfo WorkbookGrid::pointInfo(QPoint pos) const {
    PointInfo info;
    const Worksheet *ws = activeSheet();
    if (!ws || !viewport()->rect().contains(pos))
        return info;
    computeBands();
    const QPoint o = cellsOrigin();
    const int bandW = bandStripWidth(), bandH = bandStripHeight();
    bool inCells = false;
    const Rect cell = cellAt(pos, &inCells);
    if (pos.y() < bandH) {
        if (pos.x() < o.x())
            return info;
        // With 16-pixel levels, y = 20 lies on level 1. A point on a level where no band covers
        // the column stays without a band.
        const int level = pos.y() / kBandLevelSize;
        for (const BandStrip &s : m_vBands) {
            const Band &b = ws->bands()[static_cast<std::size_t>(s.band)];
            if (s.level == level && cell.left >= b.start && cell.left <= b.end) {
                info.kind = PointKind::BandHeader;
                info.band = s.band;
                info.column = cell.left;
            }
        }
        return info;
    }
    if (pos.x() < bandW) {
        if (pos.y() < o.y())
            return info;
        const int level = pos.x() / kBandLevelSize;
        for (const BandStrip &s : m_hBands) {
            const Band &b = ws->bands()[static_cast<std::size_t>(s.band)];
            if (s.level == level && cell.top >= b.start && cell.top <= b.end) {
                info.kind = PointKind::BandHeader;
                info.band = s.band;
                info.row = cell.top;
            }
        }
        return info;
    }
    if (pos.y() < o.y()) {
        if (pos.x() >= o.x()) {
            info.kind = PointKind::ColumnHeader;
            info.column = cell.left;
        }
        return info;
    }
    if (pos.x() < o.x()) {
        info.kind = PointKind::RowHeader;
        info.row = cell.top;
        return info;
    }
    info.column = cell.left;
    info.row = cell.top;
    info.rangeIndex = ws->rangeIndexAt(cell.left, cell.top);
    info.rect = info.rangeIndex >= 0 ? ws->range(info.rangeIndex).rect : cell;
    info.kind = PointKind::Cell;
    // The border only refines a cell hit, so column, row and range stay filled in. For a selection
    // starting at x = 100 the left grip covers pixels 97 to 102.
    if (const Rect last = lastSelection(); last.isValid()) {
        const QRect s = cellRect(last);
        const QRect outer = s.adjusted(-kBorderGrip, -kBorderGrip, kBorderGrip, kBorderGrip);
        const QRect inner = s.adjusted(kBorderGrip, kBorderGrip, -kBorderGrip, -kBorderGrip);
        if (outer.contains(pos) && !inner.contains(pos))
            info.kind = PointKind::SelectionBorder;
    }
    return info;
}

void WorkbookGrid::selectFromMouse(QPoint pos, Qt::KeyboardModifiers mods, bool extend) {
    const Rect cell = cellAt(pos, nullptr);
    if (extend && !m_selection.empty()) {
        // Rebuilt from the anchor on each call and not grown from the previous rectangle, so that
        // it shrinks again when the pointer comes back.
        m_selection.back() = expandToMerges(spanning(m_anchorCol, m_anchorRow, cell.left, cell.top));
    } else {
        const Rect r = expandToMerges(cell);
        if (mods & Qt::ControlModifier)
            m_selection.push_back(r);
        else
            m_selection = {r};
        // The anchor is the clicked cell itself, even inside a merged area whose whole rectangle
        // is selected.
        m_anchorCol = cell.left;
        m_anchorRow = cell.top;
    }
    emitSelection();
}

void WorkbookGrid::moveCursor(int dc, int dr, bool extend) {
    const Worksheet *ws = activeSheet();
    if (!ws)
        return;
    const Rect last = lastSelection();
    // When extending, the edge opposite the anchor moves. With the anchor in column 2, a selection
    // of columns 2-5 moves its right edge, and one of columns 1-2 its left.
    int col = last.isValid() ? (extend ? (last.left == m_anchorCol ? last.right : last.left) : m_anchorCol) : 0;
    int row = last.isValid() ? (extend ? (last.top == m_anchorRow ? last.bottom : last.top) : m_anchorRow) : 0;
    if (!extend) {
        // Step over a merged area as one cell.
        const int i = ws->rangeIndexAt(col, row);
        const Rect here = i >= 0 ? ws->range(i).rect : Rect::cell(col, row);
        // In a merged B2:D2 a step right starts from D and lands on E, wherever the anchor is. On
        // an axis without movement the area's first line is taken.
        col = dc > 0 ? here.right + dc : dc < 0 ? here.left + dc : here.left;
        row = dr > 0 ? here.bottom + dr : dr < 0 ? here.top + dr : here.top;
    } else {
        col += dc;
        row += dr;
    }
    col = std::clamp(col, 0, kMaxColumns - 1);
    row = std::clamp(row, 0, kMaxRows - 1);
    if (extend && last.isValid()) {
        m_selection.back() = expandToMerges(spanning(m_anchorCol, m_anchorRow, col, row));
    } else {
        m_selection = {expandToMerges(Rect::cell(col, row))};
        // Set to the target cell, not to the corner of the merged area the selection may have been
        // widened to.
        m_anchorCol = col;
        m_anchorRow = row;
    }
    // The ranges must include the new selection before scrolling, since the scroll bars cut any
    // value beyond their maximum.
    updateScrollRanges();
    // Keep the moving corner in view.
    const SheetGeometry &g = geometry();
    const QPoint o = cellsOrigin();
    // Upward the row simply becomes the first one shown. Downward the view advances a row at a
    // time, because heights differ, until the row's lower edge fits or the row is at the top.
    if (row < firstVisibleRow())
        verticalScrollBar()->setValue(row);
    else
        while (firstVisibleRow() < row && g.rowY(row + 1) - g.rowY(firstVisibleRow()) > viewport()->height() - o.y())
            verticalScrollBar()->setValue(firstVisibleRow() + 1);
    if (col < firstVisibleColumn())
        horizontalScrollBar()->setValue(col);
    else
        while (firstVisibleColumn() < col &&
               g.columnX(col + 1) - g.columnX(firstVisibleColumn()) > viewport()->width() - o.x())
            horizontalScrollBar()->setValue(firstVisibleColumn() + 1);
    emitSelection();
}

void WorkbookGrid::mousePressEvent(QMouseEvent *event) {
    setFocus(Qt::MouseFocusReason);
    // The edit is stored before the point is looked up: storing notifies the listeners, and a
    // change they make can move what lies under the pointer.
    if (m_editing)
        endEdit(true);
    const QPoint pos = event->position().toPoint();
    const PointInfo info = pointInfo(pos);
    const bool shift = event->modifiers() & Qt::ShiftModifier, ctrl = event->modifiers() & Qt::ControlModifier;
    if (event->button() == Qt::RightButton) {
        // A right click outside the selection selects the cell under it first.
        if ((info.kind == PointKind::Cell || info.kind == PointKind::SelectionBorder) &&
            std::none_of(m_selection.begin(), m_selection.end(),
                         [&](const Rect &r) { return r.contains(info.column, info.row); }))
            selectFromMouse(pos, {}, false);
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    switch (info.kind) {
    case PointKind::ColumnHeader: {
        // A column selection spans all rows, which is how wholeRows() recognises it later.
        const Rect r{info.column, 0, info.column, kMaxRows - 1};
        // With Shift the anchor stays, so repeated clicks pivot around the same column; without it
        // the clicked column becomes the new anchor.
        if (shift && !m_selection.empty())
            m_selection.back() =
                Rect{std::min(m_anchorCol, info.column), 0, std::max(m_anchorCol, info.column), kMaxRows - 1};
        else {
            if (ctrl)
                m_selection.push_back(r);
            else
                m_selection = {r};
            m_anchorCol = info.column;
            m_anchorRow = 0;
        }
        m_drag = Drag::Columns;
        emitSelection();
        break;
    }
    case PointKind::RowHeader: {
        const Rect r{0, info.row, kMaxColumns - 1, info.row};
        if (shift && !m_selection.empty())
            m_selection.back() =
                Rect{0, std::min(m_anchorRow, info.row), kMaxColumns - 1, std::max(m_anchorRow, info.row)};
        else {
            if (ctrl)
                m_selection.push_back(r);
            else
                m_selection = {r};
            m_anchorCol = 0;
            m_anchorRow = info.row;
        }
        m_drag = Drag::Rows;
        emitSelection();
        break;
    }
    case PointKind::Cell:
    case PointKind::SelectionBorder:
        selectFromMouse(pos, event->modifiers(), shift);
        m_drag = Drag::Cells;
        break;
    case PointKind::None:
        // Only the corner where the row and column headers meet selects the whole worksheet; the
        // band strips beside and above it do not.
        if (pos.x() < cellsOrigin().x() && pos.y() < cellsOrigin().y() && pos.x() >= bandStripWidth() &&
            pos.y() >= bandStripHeight()) {
            m_selection = {Rect{0, 0, kMaxColumns - 1, kMaxRows - 1}};
            m_anchorCol = m_anchorRow = 0;
            emitSelection();
        }
        break;
    default:
        break;
    }
}

void WorkbookGrid::mouseMoveEvent(QMouseEvent *event) {
    if (m_drag == Drag::None || m_selection.empty())
        return;
    const Rect cell = cellAt(event->position().toPoint(), nullptr);
    Rect &last = m_selection.back();
    // The kind of drag was fixed at the press, so a drag begun on a header goes on selecting whole
    // columns or rows even over the cells.
    switch (m_drag) {
    case Drag::Cells:
        last = expandToMerges(spanning(m_anchorCol, m_anchorRow, cell.left, cell.top));
        break;
    case Drag::Columns:
        last = Rect{std::min(m_anchorCol, cell.left), 0, std::max(m_anchorCol, cell.left), kMaxRows - 1};
        break;
    case Drag::Rows:
        last = Rect{0, std::min(m_anchorRow, cell.top), kMaxColumns - 1, std::max(m_anchorRow, cell.top)};
        break;
    default:
        break;
    }
    emitSelection();
}

void WorkbookGrid::mouseReleaseEvent(QMouseEvent *) {
    m_drag = Drag::None;
}

void WorkbookGrid::mouseDoubleClickEvent(QMouseEvent *event) {
    const PointInfo info = pointInfo(event->position().toPoint());
    if (info.kind == PointKind::BandHeader) {
        emit bandDoubleClicked(m_sheet, info.band);
        return;
    }
    if ((info.kind == PointKind::Cell || info.kind == PointKind::SelectionBorder) && !m_readOnly) {
        // beginEdit() opens the top-left cell of the last rectangle, so a cell outside that
        // rectangle is selected first.
        if (!lastSelection().contains(info.column, info.row))
            selectFromMouse(event->position().toPoint(), {}, false);
        beginEdit();
    }
}

void WorkbookGrid::keyPressEvent(QKeyEvent *event) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const SheetGeometry &g = geometry();
    // A page is counted in rows of row 0's height; a hidden row 0 counts as one pixel, which
    // avoids a division by zero.
    const int pageRows = std::max(1, (viewport()->height() - cellsOrigin().y()) / std::max(1, g.rowHeight(0)));
    switch (event->key()) {
    case Qt::Key_Left:
        moveCursor(-1, 0, shift);
        return;
    case Qt::Key_Right:
        moveCursor(1, 0, shift);
        return;
    case Qt::Key_Up:
        moveCursor(0, -1, shift);
        return;
    case Qt::Key_Down:
        moveCursor(0, 1, shift);
        return;
    case Qt::Key_PageUp:
        moveCursor(0, -pageRows, shift);
        return;
    case Qt::Key_PageDown:
        moveCursor(0, pageRows, shift);
        return;
    case Qt::Key_Home:
        if (ctrl)
            scrollTo(0, 0);
        // Moves by the anchor's own distance: without Shift, an anchor in column 7 asks for -7 and
        // lands in column 0. A merged area starting left of the anchor would go below 0, which
        // moveCursor() clamps.
        moveCursor(-m_anchorCol, ctrl ? -m_anchorRow : 0, shift);
        return;
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!m_readOnly)
            beginEdit();
        return;
    // Only Ctrl+1 is taken here; a plain 1 leaves the switch and starts an edit below like any
    // other character.
    case Qt::Key_1:
        if (ctrl) {
            emit cellPropertiesRequested();
            return;
        }
        break;
    default:
        break;
    }
    const QString text = event->text();
    // The first typed character opens the editor and replaces the cell's text. With Ctrl or Alt
    // held, or without a printable character, the key goes to the base class.
    if (!m_readOnly && !ctrl && !(event->modifiers() & Qt::AltModifier) && !text.isEmpty() && text.at(0).isPrint()) {
        beginEdit(text, true);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Editing

QString WorkbookGrid::editorText() const {
    return m_editing ? m_editor->toPlainText() : QString();
}

void WorkbookGrid::setEditorText(const QString &text) {
    if (m_editing)
        m_editor->setPlainText(text);
}

// Edits the top-left cell of the last rectangle, or the whole merged area that covers it. Returns
// false without opening anything when read-only or when nothing is selected.
bool WorkbookGrid::beginEdit(const QString &initial, bool replace) {
    Worksheet *ws = activeSheet();
    const Rect last = lastSelection();
    if (m_readOnly || !ws || !last.isValid())
        return false;
    if (m_editing)
        endEdit(true);
    // Looked up only after a previous edit has ended, because storing its text can create a range
    // and shift the indexes.
    const int i = ws->rangeIndexAt(last.left, last.top);
    m_editRect = i >= 0 ? ws->range(i).rect : Rect::cell(last.left, last.top);
    // Remembered because the text is stored by this index later, when another worksheet may
    // already be on show.
    m_editSheet = m_sheet;
    // Set before the editor gets the focus, as the event filter acts only while an edit is open.
    m_editing = true;
    m_editor->setPlainText(replace ? initial : ws->text(i));
    Font font;
    if (i >= 0)
        font = ws->style(i).font;
    QFont f(font.name);
    // Scaled like the painted cells: 12 points at 120 dpi become 9.6. A style without a positive
    // size is edited at 10 points.
    f.setPointSizeF((font.size > 0 ? font.size : 10) * units::kPixelsPerInch / std::max(1, viewport()->logicalDpiY()));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    m_editor->setFont(f);
    placeEditor();
    m_editor->show();
    m_editor->setFocus();
    m_editor->moveCursor(QTextCursor::End);
    return true;
}

void WorkbookGrid::placeEditor() {
    QRect r = cellRect(m_editRect);
    // A minimum of 40 by 20 pixels keeps narrow, flat or hidden cells editable; the editor then
    // overlaps its neighbours.
    r.setWidth(std::max(r.width(), 40));
    r.setHeight(std::max(r.height(), 20));
    m_editor->setGeometry(r.adjusted(1, 1, 0, 0));
}

void WorkbookGrid::endEdit(bool keep) {
    if (!m_editing)
        return;
    // Cleared before anything else: hiding the editor and moving the focus raise a FocusOut, and
    // the event filter answers that with endEdit(true). With the flag down this returns at once,
    // so the text is not stored twice and Escape really discards it.
    m_editing = false;
    const QString text = m_editor->toPlainText();
    m_editor->hide();
    setFocus();
    if (keep)
        storeText(m_editRect, text);
}

// The typed text is the cell's string value, as it stands; the host hears of it in the same bracket.
void WorkbookGrid::storeText(const Rect &rect, const QString &text) {
    // The worksheet may have been removed since the edit began; the text is then dropped.
    if (!m_workbook || m_editSheet < 0 || m_editSheet >= m_workbook->worksheetCount())
        return;
    Worksheet &ws = m_workbook->worksheet(m_editSheet);
    Workbook::UpdateGuard guard(*m_workbook);
    // Tries the exact range, then creates it, then falls back to the corner. If B2:C2 was being
    // edited and C2:C3 has been merged meanwhile, ensureRange() gives -1 and the text goes to B2.
    int i = ws.findRange(rect);
    if (i < 0)
        i = ws.ensureRange(rect);
    if (i < 0) // the area was reshaped under the editor: the range at its corner takes the text
        i = ws.rangeIndexAt(rect.left, rect.top);
    if (i < 0)
        i = ws.ensureCell(rect.left, rect.top);
    if (i < 0)
        return;
    ws.setValue(i, CellValue::string(text));
    emit inplaceEditValueSet(ws.range(i).rect, text, true);
}

bool WorkbookGrid::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_editor && m_editing) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Enter with Alt, Ctrl or Shift breaks the line, while plain Enter stores and moves
            // down. The keypad flag is not in the mask, so the keypad's Enter works like the main
            // one.
            const bool newline = key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier);
            switch (key->key()) {
            case Qt::Key_Escape:
                endEdit(false);
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (newline) {
                    m_editor->insertPlainText(QStringLiteral("\n"));
                    return true;
                }
                endEdit(true);
                moveCursor(0, 1, false);
                return true;
            // Taken from the editor, which would otherwise insert a tab character.
            case Qt::Key_Tab:
                endEdit(true);
                moveCursor(1, 0, false);
                return true;
            default:
                break;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // Any loss of focus stores the text. The event still goes on to the editor, so its own
            // focus handling runs.
            endEdit(true);
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Rows, columns, sizes

// Selections follow the cells an insertion or deletion moves, as the ranges do.
void WorkbookGrid::shiftSelection(bool rows, int at, int count, bool inserted) {
    const int limit = rows ? kMaxRows : kMaxColumns;
    for (Rect &r : m_selection) {
        int &a = rows ? r.top : r.left, &b = rows ? r.bottom : r.right;
        // A selection of whole rows or columns keeps covering its full axis, whatever is inserted
        // or deleted along it.
        if ((rows && wholeRows(r)) || (!rows && wholeColumns(r)))
            continue;
        if (inserted) {
            // Inserting one line at 3 moves a selection of 3-5 to 4-6, while 2-5 grows to 2-6
            // because the new line falls inside it.
            if (a >= at) {
                a += count;
                b += count;
            } else if (b >= at) {
                b += count;
            }
        } else {
            const int end = at + count - 1;
            if (a >= at && b <= end) {
                // All selected lines are gone, so the selection shrinks to the single line that
                // took their place.
                a = b = at;
            } else {
                const int na = a < at ? a : (a > end ? a - count : at);
                const int nb = b > end ? b - count : (b >= at ? at - 1 : b);
                a = na;
                b = std::max(na, nb);
            }
        }
        a = std::clamp(a, 0, limit - 1);
        b = std::clamp(b, a, limit - 1);
    }
    // Matters only when nothing is selected; otherwise the anchor is moved to the last rectangle's
    // corner just below.
    m_anchorRow = std::clamp(m_anchorRow, 0, kMaxRows - 1);
    m_anchorCol = std::clamp(m_anchorCol, 0, kMaxColumns - 1);
    if (!m_selection.empty()) {
        m_anchorCol = m_selection.back().left;
        m_anchorRow = m_selection.back().top;
    }
}

void WorkbookGrid::insertRow() {
    Worksheet *ws = activeSheet();
    const Rect last = lastSelection();
    if (!ws || m_readOnly || !last.isValid())
        return;
    {
        // The selection is shifted inside the bracket, because the refresh at its end already
        // reads it for the scroll ranges. The signal follows after the bracket, when the grid has
        // caught up.
        Workbook::UpdateGuard guard(*m_workbook);
        ws->insertRows(last.top, 1);
        shiftSelection(true, last.top, 1, true);
    }
    emitSelection();
}

void WorkbookGrid::insertColumn() {
    Worksheet *ws = activeSheet();
    const Rect last = lastSelection();
    if (!ws || m_readOnly || !last.isValid())
        return;
    {
        Workbook::UpdateGuard guard(*m_workbook);
        // The new column goes in at the left edge of the last rectangle, which then moves right
        // along with its cells.
        ws->insertColumns(last.left, 1);
        shiftSelection(false, last.left, 1, true);
    }
    emitSelection();
}

namespace {

// The lines the rectangles cover along one axis, as disjoint intervals from the last to the first.
std::vector<std::pair<int, int>> coveredLines(const std::vector<Rect> &rects, bool rows) {
    std::vector<std::pair<int, int>> spans;
    for (const Rect &r : rects)
        if (r.isValid())
            spans.emplace_back(rows ? r.top : r.left, rows ? r.bottom : r.right);
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto &s : spans) {
        // The + 1 also joins spans that merely touch: 1-3, 4-6 and 9-9 become 1-6 and 9-9,
        // returned as 9-9, then 1-6.
        if (!merged.empty() && s.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, s.second);
        else
            merged.push_back(s);
    }
    // Working from the end lets callers delete span after span without shifting the ones still to
    // come.
    std::reverse(merged.begin(), merged.end());
    return merged;
}

} // namespace

void WorkbookGrid::deleteRows() {
    Worksheet *ws = activeSheet();
    if (!ws || m_readOnly || m_selection.empty())
        return;
    {
        Workbook::UpdateGuard guard(*m_workbook);
        // The spans are computed once, before the first deletion, so shiftSelection() can change
        // m_selection inside the loop.
        for (const auto &[a, b] : coveredLines(m_selection, true)) {
            ws->deleteRows(a, b - a + 1);
            shiftSelection(true, a, b - a + 1, false);
        }
    }
    emitSelection();
}

void WorkbookGrid::deleteColumns() {
    Worksheet *ws = activeSheet();
    if (!ws || m_readOnly || m_selection.empty())
        return;
    {
        Workbook::UpdateGuard guard(*m_workbook);
        for (const auto &[a, b] : coveredLines(m_selection, false)) {
            ws->deleteColumns(a, b - a + 1);
            shiftSelection(false, a, b - a + 1, false);
        }
    }
    emitSelection();
}

namespace {

// The common size of the lines, -1 when they differ. Lines past the records have the default.
int commonSize(const std::vector<std::pair<int, int>> &spans, int records, int defaultSize,
               const std::function<int(int)> &sizeOf) {
    if (spans.empty())
        return -1;
    // -2 means that no size has been seen yet; it differs from the -1 returned for mixed sizes.
    int common = -2;
    for (const auto &[a, b] : spans) {
        // Only lines that can have a record are visited, so a selection of all rows does not loop
        // over the whole worksheet.
        for (int i = a; i <= std::min(b, records - 1); ++i) {
            const int s = sizeOf(i);
            if (common == -2)
                common = s;
            else if (common != s)
                return -1;
        }
        // The rest of the span has the default size. With five records of 300, a default of 255
        // and the span 0-9, the result is -1.
        if (b >= records) {
            if (common == -2)
                common = defaultSize;
            else if (common != defaultSize)
                return -1;
        }
    }
    return common;
}

} // namespace

int WorkbookGrid::selectedRowsHeight() const {
    const Worksheet *ws = activeSheet();
    if (!ws)
        return -1;
    return commonSize(coveredLines(m_selection, true), ws->rowRecordCount(), ws->defaultRowHeight(),
                      [ws](int i) { return ws->rowHeight(i); });
}

int WorkbookGrid::selectedColumnsWidth() const {
    const Worksheet *ws = activeSheet();
    if (!ws)
        return -1;
    return commonSize(coveredLines(m_selection, false), ws->columnRecordCount(), ws->defaultColumnWidth(),
                      [ws](int i) { return ws->columnWidth(i); });
}

void WorkbookGrid::setSelectedRowsHeight(int twips) {
    Worksheet *ws = activeSheet();
    // Zero is let through and hides the rows. A negative size is refused, since -1 in a record
    // means the worksheet's default.
    if (!ws || m_readOnly || twips < 0)
        return;
    Workbook::UpdateGuard guard(*m_workbook);
    for (const auto &[a, b] : coveredLines(m_selection, true)) {
        if (a == 0 && b == kMaxRows - 1) { // every row: the default and the records
            ws->setDefaultRowHeight(twips);
            // A record's own size wins over the default, so existing records are set as well,
            // hidden rows among them. The rows past them follow the new default without getting a
            // record.
            for (int i = 0; i < ws->rowRecordCount(); ++i)
                ws->setRowHeight(i, twips);
            continue;
        }
        for (int i = a; i <= b; ++i)
            ws->setRowHeight(i, twips);
    }
}

void WorkbookGrid::setSelectedColumnsWidth(int twips) {
    Worksheet *ws = activeSheet();
    if (!ws || m_readOnly || twips < 0)
        return;
    Workbook::UpdateGuard guard(*m_workbook);
    for (const auto &[a, b] : coveredLines(m_selection, false)) {
        // With all columns selected the default changes and just the existing records are
        // rewritten, instead of creating a record for every possible column.
        if (a == 0 && b == kMaxColumns - 1) {
            ws->setDefaultColumnWidth(twips);
            for (int i = 0; i < ws->columnRecordCount(); ++i)
                ws->setColumnWidth(i, twips);
            continue;
        }
        for (int i = a; i <= b; ++i)
            ws->setColumnWidth(i, twips);
    }
}

void WorkbookGrid::autoFitRows() {
    Worksheet *ws = activeSheet();
    if (!ws || m_readOnly)
        return;
    Workbook::UpdateGuard guard(*m_workbook);
    for (const auto &[a, b] : coveredLines(m_selection, true))
        ws->autoFitRows(a, b);
}

void WorkbookGrid::autoFitColumns() {
    Worksheet *ws = activeSheet();
    if (!ws || m_readOnly)
        return;
    Workbook::UpdateGuard guard(*m_workbook);
    for (const auto &[a, b] : coveredLines(m_selection, false))
        ws->autoFitColumns(a, b);
}

// ---------------------------------------------------------------------------------------------
// Merges and styles

bool WorkbookGrid::mergeSelection() {
    Worksheet *ws = activeSheet();
    const Rect last = clampToUsed(lastSelection());
    if (!ws || m_readOnly || !last.isValid() || last.isCell())
        return false;
    Workbook::UpdateGuard guard(*m_workbook);
    // Widened to the merged areas it touches first, because merge() refuses a rectangle that cuts
    // one.
    return ws->merge(expandToMerges(last));
}

void WorkbookGrid::unmergeSelection() {
    Worksheet *ws = activeSheet();
    if (!ws || m_readOnly)
        return;
    Workbook::UpdateGuard guard(*m_workbook);
    for (const Rect &r : m_selection)
        ws->unmerge(r);
}

bool WorkbookGrid::isSelectionMerged() const {
    const Worksheet *ws = activeSheet();
    const Rect last = lastSelection();
    // True as soon as any merged area touches the last rectangle; the rectangle need not be one
    // merged area itself.
    return ws && last.isValid() && !ws->mergedRangesMeeting(last).empty();
}

// All rectangles are changed in one bracket, so listeners hear of it once. Where rectangles
// overlap, the function runs more than once on the same cell, so it should assign a value rather
// than toggle or add.
void WorkbookGrid::modifySelectionStyle(const std::function<void(Style &)> &change) {
    Worksheet *ws = activeSheet();
    if (!ws || m_readOnly || m_selection.empty())
        return;
    Workbook::UpdateGuard guard(*m_workbook);
    for (const Rect &r : m_selection)
        ws->modifyStyle(clampToUsed(r), change);
}

void WorkbookGrid::setBold(bool on) {
    modifySelectionStyle([on](Style &s) { s.font.bold = on; });
}
void WorkbookGrid::setItalic(bool on) {
    modifySelectionStyle([on](Style &s) { s.font.italic = on; });
}
void WorkbookGrid::setUnderline(bool on) {
    modifySelectionStyle([on](Style &s) { s.font.underline = on; });
}
void WorkbookGrid::setHorizontalAlignment(int hAlign) {
    if (hAlign < HAlignGeneral || hAlign > HAlignRight)
        return;
    modifySelectionStyle([hAlign](Style &s) { s.hAlign = hAlign; });
}

// ---------------------------------------------------------------------------------------------
// Clipboard

bool WorkbookGrid::canCopy() const {
    return activeSheet() && lastSelection().isValid();
}
bool WorkbookGrid::canCut() const {
    return !m_readOnly && canCopy();
}

bool WorkbookGrid::canPaste() const {
    if (m_readOnly || !activeSheet() || !lastSelection().isValid())
        return false;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // Checks only that the format is on offer; whether the document can be read and fits shows
    // when pasting.
    return data && data->hasFormat(kRangesMimeType);
}

bool WorkbookGrid::copy() {
    if (!canCopy())
        return false;
    auto *data = new QMimeData;
    // Only the last rectangle is copied, even when several are selected.
    data->setData(kRangesMimeType, rangesDocument(*activeSheet(), clampToUsed(lastSelection())));
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}

bool WorkbookGrid::cut() {
    // Nothing is cleared unless the copy has succeeded.
    if (!canCut() || !copy())
        return false;
    clearCells(clampToUsed(lastSelection()));
    return true;
}

void WorkbookGrid::clearCells(const Rect &area) {
    Worksheet *ws = activeSheet();
    if (!ws || m_readOnly || !area.isValid())
        return;
    Workbook::UpdateGuard guard(*m_workbook);
    // Merged areas lying wholly inside are dissolved, and the loop below then empties their cells.
    // One that reaches outside keeps its shape, value and style.
    for (int i : ws->mergedRangesMeeting(area))
        if (area.contains(ws->range(i).rect))
            ws->unmerge(ws->range(i).rect);
    // Stops at the last used row and column, because there is nothing to empty beyond them.
    for (int r = area.top; r <= std::min(area.bottom, ws->lastRow()); ++r)
        for (int c = area.left; c <= std::min(area.right, ws->lastColumn()); ++c)
            if (const int i = ws->rangeIndexAt(c, r); i >= 0 && area.contains(ws->range(i).rect)) {
                ws->setValue(i, CellValue());
                ws->setStyleIndex(i, 0);
            }
}

bool WorkbookGrid::paste(QString *error) {
    if (!canPaste()) {
        if (error)
            *error = QStringLiteral("nothing to paste");
        return false;
    }
    const QByteArray document = QGuiApplication::clipboard()->mimeData()->data(kRangesMimeType);
    const Rect last = lastSelection();
    Rect written;
    // Only the corner of the last rectangle matters as the target; the size of the pasted area
    // comes from the document. The reason for a refusal passes straight through to the caller.
    if (!pasteRangesDocument(*activeSheet(), last.left, last.top, document, &written, error))
        return false;
    // Selects what was pasted. An empty document reports an invalid rectangle, and the selection
    // then stays as it was.
    if (written.isValid())
        setSelection(written);
    return true;
}

// A band's strip may be too short for its name: the hint shows it whole.
bool WorkbookGrid::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // The event's position is in viewport coordinates, as pointInfo() expects.
        const PointInfo info = pointInfo(help->pos());
        if (info.kind == PointKind::BandHeader && activeSheet())
            QToolTip::showText(help->globalPos(), activeSheet()->bands()[static_cast<std::size_t>(info.band)].name,
                               viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Drag and drop: the host decides

void WorkbookGrid::dragEnterEvent(QDragEnterEvent *event) {
    // The host answers through the pointer while the signal is being emitted, so its slot has to
    // be connected directly; a queued call would come too late.
    bool accept = false;
    emit dragMoved(event->position().toPoint(), event->mimeData(), &accept);
    // Entering is taken whenever anyone listens: the moves decide cell by cell.
    if (accept || isSignalConnected(QMetaMethod::fromSignal(&WorkbookGrid::dragMoved)))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Asked again for every move, so the host can accept one cell and refuse the next.
void WorkbookGrid::dragMoveEvent(QDragMoveEvent *event) {
    bool accept = false;
    emit dragMoved(event->position().toPoint(), event->mimeData(), &accept);
    if (accept)
        event->acceptProposedAction();
    else
        event->ignore();
}

// The grid itself changes nothing on a drop. The mime data belongs to the drag, so the host has to
// read it during the signal and not keep the pointer.
void WorkbookGrid::dropEvent(QDropEvent *event) {
    emit dropped(event->position().toPoint(), event->mimeData());
    event->acceptProposedAction();
}

} // namespace platform::report
