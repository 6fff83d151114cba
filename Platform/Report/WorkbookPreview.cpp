/*
 * Shows the worksheets of a workbook as scaled paper pages, one worksheet at a time, with tabs,
 * page navigation, zoom modes and mouse tools. Pages are worked out on first need and cached per
 * worksheet until the workbook reports a change. Whatever alters the sheet, the scale mode or the
 * viewport size goes through relayout, which derives the zoom and the scroll ranges; painting, hit
 * tests and scrolling then read those results. Scroll bar moves made by the code itself run under
 * m_scrolling, so that only the user's scrolling picks a new active page. A button with a popup
 * grid at the end sets the multi-page mode.
 */
#include "WorkbookPreview.h"

#include "Platform/Report/WorksheetTabs.h"

#include "Platform/Report/PageRenderer.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace platform::report {

namespace {

// Stays the same at every zoom, so the fit formulas subtract the gaps before dividing by the paper
// size.
constexpr double kGap = 12; // between pages and around them, viewport pixels
// Limits for percentages set by the caller or by the zoom tools; the fitting modes may go below
// the minimum, down to the floor in relayout.
constexpr double kMinPercent = 10, kMaxPercent = 500;
constexpr double kZoomStep = 1.25;

} // namespace

WorkbookPreview::WorkbookPreview(QWidget *parent) : QAbstractScrollArea(parent), m_tabs(new WorksheetTabs(this)) {
    setObjectName(QStringLiteral("vgrWorkbookPreview"));
    // The tab bar reports -1 when it loses its last tab, which is no worksheet to switch to.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int i) {
        if (i >= 0)
            setActiveWorksheet(i);
    });
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
}

// The listener captures this, so it has to go before the object does. A bound workbook must
// therefore still exist here, or have been unbound with setWorkbook(nullptr).
WorkbookPreview::~WorkbookPreview() {
    if (m_workbook)
        m_workbook->removeChangeListener(m_listener);
}

// Rebinds to another workbook, or to none with nullptr. The old listener is removed while
// m_workbook still points to its owner, and the signals go out last, when sheet, page and layout
// already agree.
void WorkbookPreview::setWorkbook(Workbook *workbook) {
    if (m_workbook)
        m_workbook->removeChangeListener(m_listener);
    m_workbook = workbook;
    m_listener = workbook ? workbook->addChangeListener([this] { workbookChanged(); }) : 0;
    m_sheet = -1;
    m_page = 0;
    // Must be emptied by hand: pages() notices only a different number of worksheets, so a new
    // workbook with as many sheets as the old one would show the old pages.
    m_cache.clear();
    if (workbook && workbook->worksheetCount() > 0)
        m_sheet = std::clamp(workbook->activeWorksheet(), 0, workbook->worksheetCount() - 1);
    rebuildTabs();
    relayout();
    m_lastCount = pageCount();
    emit activeWorksheetChanged(m_sheet);
    emit pageCountChanged(m_lastCount);
    emit activePageChanged(m_page);
}

Worksheet *WorkbookPreview::activeSheet() const {
    return worksheetAt(m_workbook, m_sheet);
}

// Ignores an index out of range and the sheet already shown. The remaining path always starts
// again at page 0.
void WorkbookPreview::setActiveWorksheet(int index) {
    if (!m_workbook || index < 0 || index >= m_workbook->worksheetCount() || index == m_sheet)
        return;
    m_sheet = index;
    m_page = 0;
    {
        // The call may come from the tab bar itself or from code; in the second case moving the
        // tab must not report back as a new choice.
        QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(index);
    }
    relayout();
    // Needs the ranges relayout has just set, since a scroll bar cuts any value to its range.
    scrollToPage(0);
    emit activeWorksheetChanged(index);
    if (pageCount() != m_lastCount) {
        m_lastCount = pageCount();
        emit pageCountChanged(m_lastCount);
    }
    emit activePageChanged(0);
}

// Returns the pagination of the active worksheet, computed on first use, or nullptr without a
// worksheet. The pointer leads into m_cache, so it must not be kept across a workbook change.
const WorkbookPreview::SheetPages *WorkbookPreview::pages() const {
    Worksheet *ws = activeSheet();
    if (!ws)
        return nullptr;
    if (m_cache.size() != static_cast<std::size_t>(m_workbook->worksheetCount()))
        m_cache.assign(static_cast<std::size_t>(m_workbook->worksheetCount()), std::nullopt);
    auto &slot = m_cache[static_cast<std::size_t>(m_sheet)];
    if (!slot) {
        SheetPages p;
        // Pagination reads the geometry, so that is rebuilt first; both are kept together because
        // renderPage needs the pair.
        p.geometry.rebuild(*ws);
        p.layout = paginate(*ws, p.geometry);
        slot = std::move(p);
    }
    return &*slot;
}

const PageLayout *WorkbookPreview::pageLayout() const {
    const SheetPages *p = pages();
    return p ? &p->layout : nullptr;
}

int WorkbookPreview::pageCount() const {
    const SheetPages *p = pages();
    return p ? p->layout.pageCount() : 0;
}

// Runs after each change the workbook reports. The cache is cleared and the sheet index corrected
// before anything else, because placing the tabs can resize the viewport and so ask for pages at
// once.
void WorkbookPreview::workbookChanged() {
    m_cache.clear();
    const int sheets = m_workbook ? m_workbook->worksheetCount() : 0;
    const int oldSheet = m_sheet;
    if (sheets == 0)
        m_sheet = -1;
    else if (m_sheet < 0 || m_sheet >= sheets)
        m_sheet = std::clamp(m_workbook->activeWorksheet(), 0, sheets - 1);
    rebuildTabs();
    relayout();
    if (m_sheet != oldSheet)
        emit activeWorksheetChanged(m_sheet);
    const int count = pageCount();
    if (count != m_lastCount) {
        m_lastCount = count;
        emit pageCountChanged(count);
    }
    // With the count down from 8 to 5, active page 7 becomes 4. For an empty result the page
    // becomes 0, and the signal is left out if it was 0 already.
    if (m_page >= std::max(1, count)) {
        m_page = std::max(0, count - 1);
        emit activePageChanged(m_page);
    }
    viewport()->update();
}

void WorkbookPreview::rebuildTabs() {
    m_tabs->fill(m_workbook, m_sheet);
    const int sheets = m_workbook ? m_workbook->worksheetCount() : 0;
    m_tabs->setVisible(sheets >= 2);
    placeTabs();
}

// Reserves a strip under the viewport and puts the tab bar there. isVisibleTo gives the right
// answer even before the preview itself is shown, and the viewport geometry is read only after the
// margin has moved it.
void WorkbookPreview::placeTabs() {
    const int h = m_tabs->isVisibleTo(this) ? m_tabs->sizeHint().height() : 0;
    setViewportMargins(0, 0, 0, h);
    const QRect vp = viewport()->geometry();
    m_tabs->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), h);
}

// Used as a divisor in the layout, so it must stay at least 1; setMultiPage clamps its columns for
// that.
int WorkbookPreview::columnsPerRow() const {
    switch (m_mode) {
    case ScaleTwoPages:
        return 2;
    case ScaleMultiPage:
        return m_multiColumns;
    default:
        return 1;
    }
}

// Derives zoom, content size, centring and scroll ranges from the pages and the viewport. With
// paper 800 wide and a view 1000 wide, page width gives (1000 - 24) / 800 = 1.22, and two pages
// give at most (1000 - 36) / 1600 = 0.6025, less if the height is tighter.
void WorkbookPreview::relayout() {
    const SheetPages *p = pages();
    const double oldZoom = m_zoom;
    if (!p) {
        m_content = QSizeF();
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
        viewport()->update();
        return;
    }
    const QSizeF paper = p->layout.paper;
    const double vw = std::max(1, viewport()->width()), vh = std::max(1, viewport()->height());
    const int cols = columnsPerRow();
    const int rowsShown = m_mode == ScaleMultiPage ? m_multiRows : 1;
    switch (m_mode) {
    case ScalePageWidth:
        m_zoom = (vw - 2 * kGap) / paper.width();
        break;
    case ScaleWholePage:
    case ScaleTwoPages:
    case ScaleMultiPage:
        m_zoom = std::min((vw - (cols + 1) * kGap) / (cols * paper.width()),
                          (vh - (rowsShown + 1) * kGap) / (rowsShown * paper.height()));
        break;
    default:
        m_zoom = m_percent / 100;
        break;
    }
    // A view smaller than its gaps yields a negative fit; the floor keeps the zoom positive, which
    // zoomAt relies on when it divides by it.
    m_zoom = std::clamp(m_zoom, 0.02, kMaxPercent / 100);
    const int n = p->layout.pageCount();
    // Rounded up: 5 pages in 2 columns take 3 rows.
    const int rows = (n + cols - 1) / cols;
    m_content =
        QSizeF(cols * paper.width() * m_zoom + (cols + 1) * kGap, rows * paper.height() * m_zoom + (rows + 1) * kGap);
    // Centres content narrower than the view and is 0 as soon as it is wider.
    m_offsetX = std::max(0.0, (vw - m_content.width()) / 2);
    horizontalScrollBar()->setPageStep(static_cast<int>(vw));
    verticalScrollBar()->setPageStep(static_cast<int>(vh));
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    // A shrinking range can move the scroll value, and scrollContentsBy would take that for the
    // user's scrolling and change the active page.
    m_scrolling = true;
    horizontalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(m_content.width() - vw))));
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(m_content.height() - vh))));
    m_scrolling = false;
    viewport()->update();
    if (std::abs(oldZoom - m_zoom) > 1e-9)
        emit scaleChanged(scalePercent());
}

// Position of a page in the whole content, before scrolling; the index is not checked. In two
// columns, page 3 lies in column 1 of row 1, so with pages of 400 by 500 pixels it starts at
// (m_offsetX + 424, 524).
QPointF WorkbookPreview::pageOrigin(int page) const {
    const SheetPages *p = pages();
    if (!p)
        return {};
    const int cols = columnsPerRow();
    const QSizeF paper = p->layout.paper * m_zoom;
    return {m_offsetX + kGap + (page % cols) * (paper.width() + kGap), kGap + (page / cols) * (paper.height() + kGap)};
}

// The page in viewport coordinates, widened to whole pixels; empty for an index that does not
// exist.
QRect WorkbookPreview::pageRect(int page) const {
    const SheetPages *p = pages();
    if (!p || page < 0 || page >= p->layout.pageCount())
        return {};
    QPointF o = pageOrigin(page) - QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    return QRectF(o, p->layout.paper * m_zoom).toAlignedRect();
}

int WorkbookPreview::pageAt(QPoint pos) const {
    for (int i = 0; i < pageCount(); ++i)
        if (pageRect(i).contains(pos))
            return i;
    return -1;
}

// Puts the top of the page just under the view's upper edge, as far as the range allows, and moves
// sideways only if part of the page's width is out of view. The active page is left alone: near
// the end of the document the range may stop short, and the scroll handler would then settle on an
// earlier row.
void WorkbookPreview::scrollToPage(int page) {
    if (page < 0 || page >= pageCount())
        return;
    const QPointF o = pageOrigin(page);
    m_scrolling = true;
    verticalScrollBar()->setValue(static_cast<int>(o.y() - kGap));
    const double right = o.x() + pageLayout()->paper.width() * m_zoom;
    QScrollBar *h = horizontalScrollBar();
    if (o.x() < h->value() || right > h->value() + viewport()->width())
        h->setValue(static_cast<int>(o.x() - kGap - m_offsetX));
    m_scrolling = false;
    viewport()->update();
}

// Clamps the index, so stepping before the first or past the last page has no effect on it.
// Scrolling comes before the comparison, so that asking for the active page again brings it back
// into view. Callers whose view is already in place pass false.
void WorkbookPreview::setPageInternal(int page, bool scroll) {
    const int n = pageCount();
    if (n == 0)
        return;
    page = std::clamp(page, 0, n - 1);
    if (scroll)
        scrollToPage(page);
    if (page == m_page)
        return;
    m_page = page;
    viewport()->update();
    emit activePageChanged(page);
}

void WorkbookPreview::setActivePage(int page) {
    setPageInternal(page, true);
}
void WorkbookPreview::firstPage() {
    setActivePage(0);
}
void WorkbookPreview::priorPage() {
    setActivePage(m_page - 1);
}
void WorkbookPreview::nextPage() {
    setActivePage(m_page + 1);
}
void WorkbookPreview::lastPage() {
    setActivePage(pageCount() - 1);
}

// A value outside the enum's range falls back to percent. The page is scrolled to after relayout,
// as its origin depends on the new zoom and columns.
void WorkbookPreview::setScaleMode(ScaleMode mode) {
    if (mode < ScalePercent || mode > ScaleMultiPage)
        mode = ScalePercent;
    const bool changed = mode != m_mode;
    m_mode = mode;
    relayout();
    scrollToPage(m_page);
    if (changed)
        emit scaleModeChanged(mode);
}

// In a fitting mode the value is only stored and takes effect once percent mode is chosen. NaN is
// turned away first because std::clamp would let it through.
void WorkbookPreview::setScalePercent(double percent) {
    if (!std::isfinite(percent))
        return;
    m_percent = std::clamp(percent, kMinPercent, kMaxPercent);
    if (m_mode == ScalePercent) {
        relayout();
        scrollToPage(m_page);
    }
}

void WorkbookPreview::setMultiPage(int columns, int rows) {
    m_multiColumns = std::clamp(columns, 1, 16);
    m_multiRows = std::clamp(rows, 1, 16);
    const bool changed = m_mode != ScaleMultiPage;
    m_mode = ScaleMultiPage;
    relayout();
    scrollToPage(m_page);
    if (changed)
        emit scaleModeChanged(m_mode);
}

void WorkbookPreview::setMouseTool(MouseTool tool) {
    if (tool < ToolNone || tool > ToolZoomOut)
        tool = ToolNone;
    if (tool == m_tool)
        return;
    m_tool = tool;
    updateCursor();
    emit mouseToolChanged(tool);
}

// Zoom and page setup need just a worksheet, while printing and navigation need pages. With 3
// pages, next and last are allowed on pages 0 and 1 but not on 2.
bool WorkbookPreview::isActionAllowed(Action action) const {
    const int n = pageCount();
    switch (action) {
    case Action::Print:
        return m_workbook && n > 0;
    case Action::PageSetup:
    case Action::ZoomPercent:
    case Action::ZoomPageWidth:
    case Action::ZoomWholePage:
    case Action::ZoomTwoPages:
    case Action::MultiPage:
        return activeSheet() != nullptr;
    case Action::FirstPage:
    case Action::PriorPage:
        return n > 0 && m_page > 0;
    case Action::NextPage:
    case Action::LastPage:
        return n > 0 && m_page < n - 1;
    }
    return false;
}

void WorkbookPreview::requestPrint() {
    if (isActionAllowed(Action::Print))
        emit printRequested();
}

void WorkbookPreview::requestPageSetup() {
    if (isActionAllowed(Action::PageSetup))
        emit pageSetupRequested();
}

void WorkbookPreview::paintEvent(QPaintEvent *) {
    QPainter painter(viewport());
    const SheetPages *p = pages();
    if (!p)
        return;
    const Worksheet &ws = *activeSheet();
    const QRect view = viewport()->rect();
    for (int i = 0; i < p->layout.pageCount(); ++i) {
        const QRect r = pageRect(i);
        if (!r.intersects(view))
            continue;
        // The shadow goes first; the white page then covers all of it but 3 pixels at the right
        // and bottom.
        painter.fillRect(r.translated(3, 3), QColor(0, 0, 0, 90));
        painter.fillRect(r, Qt::white);
        // Inside save and restore the painter works in unscaled paper units; the shadow and the
        // frame need viewport pixels again.
        painter.save();
        painter.translate(r.topLeft());
        painter.scale(m_zoom, m_zoom);
        painter.setClipRect(QRectF(QPointF(0, 0), p->layout.paper));
        renderPage(painter, ws, p->geometry, p->layout, i);
        painter.restore();
        if (i == m_page && columnsPerRow() > 1) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
            painter.drawRect(r.adjusted(-2, -2, 1, 1));
        }
    }
}

void WorkbookPreview::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    // Comes before relayout, which measures the viewport that the tab strip leaves.
    placeTabs();
    relayout();
}

void WorkbookPreview::scrollContentsBy(int, int) {
    viewport()->update();
    if (m_scrolling || pageCount() == 0)
        return;
    // The row of pages at the top third of the view holds the active page.
    const int cols = columnsPerRow();
    // Example: pages 500 high give rows of 512; in a view 600 high scrolled to 900, y is 900 + 200
    // - 12 = 1088, which is row 2.
    const double rowHeight = pageLayout()->paper.height() * m_zoom + kGap;
    const double y = verticalScrollBar()->value() + viewport()->height() / 3.0 - kGap;
    const int row = std::clamp(static_cast<int>(y / rowHeight), 0, (pageCount() - 1) / cols);
    // Within the same row the active page stays, so a page picked by click in the second column is
    // not lost to a small scroll. No scrolling is asked for, or the view would jump under the
    // user's hand.
    if (row != m_page / cols)
        setPageInternal(row * cols, false);
}

void WorkbookPreview::updateCursor() {
    switch (m_tool) {
    case ToolHand:
        viewport()->setCursor(m_dragging ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
        break;
    case ToolZoomIn:
    case ToolZoomOut:
        viewport()->setCursor(Qt::CrossCursor);
        break;
    default:
        viewport()->unsetCursor();
        break;
    }
}

// Zooms by a factor around a viewport point and switches to percent mode, starting from the scale
// now shown. The point is first stored in paper units with the old zoom, because relayout replaces
// it: 100 pixels into the page at zoom 1 become 125 at 1.25.
void WorkbookPreview::zoomAt(QPoint pos, double factor) {
    const int page = pageAt(pos);
    QPointF onPage;
    if (page >= 0)
        onPage = QPointF(pos - pageRect(page).topLeft()) / m_zoom;
    m_percent = std::clamp(scalePercent() * factor, kMinPercent, kMaxPercent);
    const bool changed = m_mode != ScalePercent;
    m_mode = ScalePercent;
    relayout();
    if (page >= 0) {
        // Keep the point under the mouse where it was.
        const QPointF now = pageOrigin(page) + onPage * m_zoom;
        m_scrolling = true;
        // Content position minus viewport position is the scroll value that puts the point back
        // under the mouse; near the edges the range may prevent an exact match.
        horizontalScrollBar()->setValue(static_cast<int>(now.x() - pos.x()));
        verticalScrollBar()->setValue(static_cast<int>(now.y() - pos.y()));
        m_scrolling = false;
        setPageInternal(page, false);
    }
    if (changed)
        emit scaleModeChanged(m_mode);
}

void WorkbookPreview::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    switch (m_tool) {
    case ToolHand:
        m_dragging = true;
        m_dragStart = pos;
        m_dragScroll = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
        updateCursor();
        break;
    case ToolZoomIn:
        zoomAt(pos, kZoomStep);
        break;
    case ToolZoomOut:
        zoomAt(pos, 1 / kZoomStep);
        break;
    default:
        if (int page = pageAt(pos); page >= 0)
            setPageInternal(page, false);
        break;
    }
}

void WorkbookPreview::mouseMoveEvent(QMouseEvent *event) {
    if (!m_dragging)
        return;
    // Measured from the press, not from the last move, so cut-off values at the range's ends do
    // not add up. Starting at 200, a move 30 pixels up scrolls to 230. These moves are not
    // guarded, so dragging updates the active page.
    const QPoint d = event->position().toPoint() - m_dragStart;
    horizontalScrollBar()->setValue(m_dragScroll.x() - d.x());
    verticalScrollBar()->setValue(m_dragScroll.y() - d.y());
}

void WorkbookPreview::mouseReleaseEvent(QMouseEvent *) {
    if (m_dragging) {
        m_dragging = false;
        updateCursor();
    }
}

// ---------------------------------------------------------------------------------------------
// The multi-page chooser

class MultiPagePopup : public QFrame {
  public:
    // The largest choice, 6 by 4, lies within the 16 by 16 that setMultiPage accepts.
    static constexpr int kColumns = 6, kRows = 4, kCellW = 22, kCellH = 28, kGapPx = 4;

    explicit MultiPagePopup(MultiPageButton *owner) : QFrame(owner, Qt::Popup), m_owner(owner) {
        setFrameShape(QFrame::StyledPanel);
        // Without tracking, moves arrive only while a button is held and the highlight would not
        // follow the mouse.
        setMouseTracking(true);
        m_label = new QLabel(this);
        m_label->setAlignment(Qt::AlignCenter);
        auto *layout = new QVBoxLayout(this);
        // The top margin keeps the label below the grid, which is painted directly and unknown to
        // the layout.
        layout->setContentsMargins(kGapPx, gridHeight() + 2 * kGapPx, kGapPx, kGapPx);
        layout->addWidget(m_label);
        setFixedSize(gridWidth() + 2 * kGapPx, gridHeight() + 3 * kGapPx + m_label->sizeHint().height());
        hover(0, 0);
    }
    QString caption() const { return m_label->text(); }
    void reset() { hover(0, 0); }

  protected:
    void paintEvent(QPaintEvent *event) override {
        QFrame::paintEvent(event);
        QPainter p(this);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                QRect cell = cellRect(c, r);
                const bool on = c < m_columns && r < m_rows;
                p.fillRect(cell, on ? palette().color(QPalette::Highlight) : palette().color(QPalette::Base));
                p.setPen(palette().color(QPalette::Dark));
                p.drawRect(cell.adjusted(0, 0, -1, -1));
            }
    }
    void mouseMoveEvent(QMouseEvent *event) override {
        auto [c, r] = cellAt(event->position().toPoint());
        hover(c, r);
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        auto [c, r] = cellAt(event->position().toPoint());
        // Hidden before the choice is passed on; a release outside the grid just closes the popup.
        hide();
        if (c > 0 && r > 0)
            m_owner->choose(c, r);
    }

  private:
    // No gap follows the last cell: 6 * 26 - 4 = 152 pixels.
    static int gridWidth() { return kColumns * (kCellW + kGapPx) - kGapPx; }
    static int gridHeight() { return kRows * (kCellH + kGapPx) - kGapPx; }
    QRect cellRect(int c, int r) const {
        return QRect(kGapPx + c * (kCellW + kGapPx), kGapPx + r * (kCellH + kGapPx), kCellW, kCellH);
    }
    // Returns counts from 1, not indexes, and (0, 0) outside the grid. A gap belongs to the cell
    // before it: x = 29 gives 25 / 26 + 1 = 1, x = 30 gives 2.
    std::pair<int, int> cellAt(QPoint pos) const {
        const QRect grid(kGapPx, kGapPx, gridWidth(), gridHeight());
        if (!grid.contains(pos))
            return {0, 0};
        return {std::min(kColumns, (pos.x() - kGapPx) / (kCellW + kGapPx) + 1),
                std::min(kRows, (pos.y() - kGapPx) / (kCellH + kGapPx) + 1)};
    }
    void hover(int columns, int rows) {
        m_columns = columns;
        m_rows = rows;
        if (columns > 0 && rows > 0) {
            QString text = m_owner->pagesCaption();
            // Each replacement removes the first placeholder left, so columns fill the first and
            // rows the second: "%d x %d" becomes "3 x 2". A caption with fewer placeholders is
            // accepted.
            for (int v : {columns, rows}) {
                const qsizetype at = text.indexOf(QLatin1String("%d"));
                if (at >= 0)
                    text.replace(at, 2, QString::number(v));
            }
            m_label->setText(text);
        } else {
            m_label->setText(m_owner->closeCaption());
        }
        update();
    }
    MultiPageButton *m_owner;
    QLabel *m_label;
    int m_columns = 0, m_rows = 0;
};

MultiPageButton::MultiPageButton(QWidget *parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("vgrMultiPageButton"));
    setText(QStringLiteral("▦"));
    connect(this, &QToolButton::clicked, this, &MultiPageButton::showPopup);
}

MultiPageButton::~MultiPageButton() = default;

// The popup is created on first use, owned by the button and reused, hence the reset that clears
// the last highlight. As a window of its own it needs global coordinates.
void MultiPageButton::showPopup() {
    if (!m_popup)
        m_popup = new MultiPagePopup(this);
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->reset();
    m_popup->show();
}

QWidget *MultiPageButton::popup() const {
    return m_popup;
}

QString MultiPageButton::popupCaption() const {
    return m_popup ? m_popup->caption() : QString();
}

// Works without a preview too; the signal follows in either case, after the preview has taken the
// new layout.
void MultiPageButton::choose(int columns, int rows) {
    if (m_preview)
        m_preview->setMultiPage(columns, rows);
    emit pagesChosen(columns, rows);
}

} // namespace platform::report
