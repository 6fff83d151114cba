/*
 * Converts between line numbers and pixel positions through running sums built from a worksheet.
 * The sums are a snapshot, so rebuild must run again after sizes or the used area change. Lines
 * past the snapshot are computed from the default size.
 */
#include "SheetGeometry.h"

#include <algorithm>

namespace platform::report {

void SheetGeometry::rebuild(const Worksheet &ws) {
    auto fill = [](Axis &a, int count, int defaultTwips, auto sizeOf) {
        a.defaultSize = units::twipsToPixels(defaultTwips);
        a.prefix.assign(static_cast<std::size_t>(count) + 1, 0);
        // Each line is rounded to pixels before it is added, so sizes and positions agree exactly.
        // Widths 64, 0, 64 give 0, 64, 64, 128.
        for (int i = 0; i < count; ++i)
            a.prefix[static_cast<std::size_t>(i) + 1] =
                a.prefix[static_cast<std::size_t>(i)] + units::twipsToPixels(sizeOf(i));
    };
    const int cols = std::max(ws.columnRecordCount(), ws.lastColumn() + 1);
    const int rows = std::max(ws.rowRecordCount(), ws.lastRow() + 1);
    fill(m_cols, cols, ws.defaultColumnWidth(), [&ws](int i) { return ws.columnWidth(i); });
    fill(m_rows, rows, ws.defaultRowHeight(), [&ws](int i) { return ws.rowHeight(i); });
}

long long SheetGeometry::position(const Axis &a, int line) {
    if (line <= 0)
        return 0;
    const auto count = static_cast<int>(a.prefix.size()) - 1;
    if (line <= count)
        return a.prefix[static_cast<std::size_t>(line)];
    return a.prefix.back() + static_cast<long long>(line - count) * a.defaultSize;
}

int SheetGeometry::size(const Axis &a, int line) {
    if (line < 0)
        return 0;
    const auto count = static_cast<int>(a.prefix.size()) - 1;
    if (line < count)
        return static_cast<int>(a.prefix[static_cast<std::size_t>(line) + 1] -
                                a.prefix[static_cast<std::size_t>(line)]);
    return a.defaultSize;
}

int SheetGeometry::lineAt(const Axis &a, long long pos, int limit) {
    if (pos < 0)
        return 0;
    const auto count = static_cast<int>(a.prefix.size()) - 1;
    if (pos < a.prefix.back()) {
        // The last line whose start is <= pos and that has a size.
        auto it = std::upper_bound(a.prefix.begin(), a.prefix.end(), pos);
        return static_cast<int>(it - a.prefix.begin()) - 1;
    }
    // A zero default size would divide by zero below, so the last counted line is the answer.
    if (a.defaultSize <= 0)
        return std::max(0, count - 1);
    long long line = count + (pos - a.prefix.back()) / a.defaultSize;
    return static_cast<int>(std::min<long long>(line, limit - 1));
}

Rect usedPart(const Worksheet &ws, const Rect &r) {
    if (!r.isValid())
        return r;
    Rect c = r;
    // On an empty sheet lastRow is -1; the maximum keeps one row, so the rectangle stays valid.
    if (r.top == 0 && r.bottom == kMaxRows - 1)
        c.bottom = std::max(c.top, ws.lastRow());
    if (r.left == 0 && r.right == kMaxColumns - 1)
        c.right = std::max(c.left, ws.lastColumn());
    return c;
}

} // namespace platform::report
