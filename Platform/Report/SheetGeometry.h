#pragma once
// Pixel positions of a worksheet's columns and rows at 96 dpi: one prefix sum per axis over the
// lines that have records or cells, the default size beyond them. Look-ups are O(1) by index and
// O(log n) by position, so painting one screen costs the same at any scroll position.
#include "Platform/Report/Workbook.h"

#include <vector>

namespace platform::report {

class SheetGeometry {
  public:
    SheetGeometry() = default;
    explicit SheetGeometry(const Worksheet &ws) { rebuild(ws); }
    void rebuild(const Worksheet &ws);

    // Left edge of a column and top edge of a row, from 0 at column 0 and row 0.
    long long columnX(int col) const { return position(m_cols, col); }
    long long rowY(int row) const { return position(m_rows, row); }
    int columnWidth(int col) const { return size(m_cols, col); }
    int rowHeight(int row) const { return size(m_rows, row); }
    // The column or row whose span holds the position (hidden lines are skipped); the last line
    // for positions past the end, 0 for negative ones.
    int columnAt(long long x) const { return lineAt(m_cols, x, kMaxColumns); }
    int rowAt(long long y) const { return lineAt(m_rows, y, kMaxRows); }
    // Width or height of the lines first..last inclusive.
    long long columnsWidth(int first, int last) const { return columnX(last + 1) - columnX(first); }
    long long rowsHeight(int first, int last) const { return rowY(last + 1) - rowY(first); }

  private:
    struct Axis {
        std::vector<long long> prefix{0}; // prefix[i] = start of line i, for i <= count
        int defaultSize = 0;
    };
    static long long position(const Axis &a, int line);
    static int size(const Axis &a, int line);
    static int lineAt(const Axis &a, long long pos, int limit);
    Axis m_cols, m_rows;
};

// Whole rows or whole columns (a header selection) cut to the used area, for edits that create
// cells; other rectangles as they are.
Rect usedPart(const Worksheet &ws, const Rect &r);

} // namespace platform::report
