/*
 * Splits a worksheet into printed pages. The paper and its margins are converted to pixels, the
 * scale is settled, and the printable size divided by that scale says how many sheet pixels fit on
 * a page. Rows and columns are then cut into slices independently, and each pairing of a column
 * slice with a row slice becomes a page.
 */
#include "Paginator.h"

#include <algorithm>
#include <utility>

namespace platform::report {

namespace {

// Absorbs rounding in the sums and divisions. In fit mode the available width is the printable
// width divided by a scale that was itself a quotient, and it may land just under the total;
// without the slack the last column would move to another page.
constexpr double kEpsilon = 1e-6;

// An inch is 254 tenths of a millimetre, so 254 gives 96 pixels.
double tenthsToPixels(int tenths) {
    return units::tenthsMmToInches(tenths) * units::kPixelsPerInch;
}

using Slices = std::vector<std::pair<int, int>>;

// Row slices: blocks of rows linked by their keep flags are placed whole when they fit on a page;
// a block longer than a page starts a fresh page and flows on row by row.
Slices sliceRows(const Worksheet &ws, const SheetGeometry &g, int lastRow, double avail) {
    Slices out;
    int first = -1, last = -1;
    double used = 0;
    auto close = [&] {
        // Does nothing when no slice is open, so closing twice can't add an empty slice.
        if (first >= 0)
            out.emplace_back(first, last);
        first = last = -1;
        used = 0;
    };
    auto add = [&](int row, double h) {
        if (first < 0)
            first = row;
        last = row;
        used += h;
    };
    int row = 0;
    while (row <= lastRow) {
        if (g.rowHeight(row) <= 0) {
            ++row;
            continue;
        }
        // The block of visible rows starting here.
        std::vector<int> block{row};
        double height = g.rowHeight(row);
        int prev = row;
        for (int next = row + 1; next <= lastRow; ++next) {
            if (g.rowHeight(next) <= 0)
                continue;
            // One flag on either side of the boundary is enough to link two rows. prev is the last
            // visible row, so hidden rows between don't break the link.
            if (!ws.row(prev).keepWithNext && !ws.row(next).keepWithPrevious)
                break;
            block.push_back(next);
            height += g.rowHeight(next);
            prev = next;
        }
        row = block.back() + 1;
        if (used + height <= avail + kEpsilon) {
            for (int r : block)
                add(r, g.rowHeight(r));
            continue;
        }
        // The block doesn't fit in what is left: with 100 available, 70 used and a block of 40,
        // the page ends here and the block starts the next one.
        close();
        if (height <= avail + kEpsilon) {
            for (int r : block)
                add(r, g.rowHeight(r));
            continue;
        }
        for (int r : block) {
            const double h = g.rowHeight(r);
            // The test for used keeps a row taller than a page from closing an empty slice; it
            // gets a slice of its own.
            if (used > 0 && used + h > avail + kEpsilon)
                close();
            add(r, h);
        }
    }
    close();
    return out;
}

Slices sliceColumns(const SheetGeometry &g, int lastCol, double avail) {
    Slices out;
    int first = -1, last = -1;
    double used = 0;
    for (int col = 0; col <= lastCol; ++col) {
        const double w = g.columnWidth(col);
        if (w <= 0)
            continue;
        // Columns have no keep flags, so they fill up one by one; a column wider than the page
        // still gets a slice.
        if (first >= 0 && used + w > avail + kEpsilon) {
            out.emplace_back(first, last);
            first = -1;
            used = 0;
        }
        if (first < 0)
            first = col;
        last = col;
        used += w;
    }
    if (first >= 0)
        out.emplace_back(first, last);
    return out;
}

} // namespace

QSizeF paperPixels(const PageProperties &page) {
    return {tenthsToPixels(page.width), tenthsToPixels(page.height)};
}

QRectF printablePixels(const PageProperties &page) {
    const QSizeF paper = paperPixels(page);
    QRectF r(tenthsToPixels(page.marginLeft), tenthsToPixels(page.marginTop), 0, 0);
    // Margins that meet or cross still leave one pixel each way, so the size stays positive for
    // the divisions in paginate.
    r.setRight(std::max(r.left() + 1, paper.width() - tenthsToPixels(page.marginRight)));
    r.setBottom(std::max(r.top() + 1, paper.height() - tenthsToPixels(page.marginBottom)));
    return r;
}

PageLayout paginate(const Worksheet &ws, const SheetGeometry &g) {
    PageLayout layout;
    const PageProperties &page = ws.page();
    layout.paper = paperPixels(page);
    layout.printable = printablePixels(page);
    layout.scale = std::clamp(page.scalePercent, 10, 400) / 100.0;

    int lastCol = ws.lastColumn(), lastRow = ws.lastRow();
    for (const Picture &p : ws.pictures()) {
        // Pictures can reach past the last used cell. The last pixel covered counts: one that
        // starts at 100 and is 50 wide ends at 149, so a column starting at 150 isn't pulled in.
        lastCol = std::max(lastCol, g.columnAt(g.columnX(p.column) + std::max(1, p.width) - 1));
        lastRow = std::max(lastRow, g.rowAt(g.rowY(p.row) + std::max(1, p.height) - 1));
    }
    if (lastCol >= 0 && page.fitToPageWidth) {
        const long long total = g.columnsWidth(0, lastCol);
        // Replaces the percentage and only ever shrinks: 700 printable over 1400 needed gives 0.5,
        // while a narrow sheet stays at 1.
        layout.scale = total > 0 ? std::min(1.0, layout.printable.width() / double(total)) : 1.0;
    }
    Slices rows, cols;
    if (lastRow >= 0 && lastCol >= 0) {
        rows = sliceRows(ws, g, lastRow, layout.printable.height() / layout.scale);
        cols = sliceColumns(g, lastCol, layout.printable.width() / layout.scale);
    }
    // An empty sheet, or one with all its rows or columns hidden, still gets one page with the
    // first cell, so pages is never empty.
    if (rows.empty() || cols.empty()) {
        layout.pages.push_back(Rect{0, 0, 0, 0});
        layout.rowSlices = layout.columnSlices = 1;
        return layout;
    }
    layout.rowSlices = static_cast<int>(rows.size());
    layout.columnSlices = static_cast<int>(cols.size());
    layout.pages.reserve(rows.size() * cols.size());
    // Pages run down the rows first, then on to the next columns: 2 column slices and 3 row slices
    // give 6 pages, the first 3 with the left columns. renderPage relies on the last page holding
    // the last columns.
    for (const auto &[left, right] : cols)
        for (const auto &[top, bottom] : rows)
            layout.pages.push_back(Rect{left, top, right, bottom});
    return layout;
}

} // namespace platform::report
