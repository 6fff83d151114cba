#pragma once
// The shared data behind a Worksheet (internal to the report layer).
#include "Platform/Report/Workbook.h"

#include <vector>

namespace platform::report {

// Which range covers a cell: per row either a dense run of range indices from a first column,
// or, for a row whose cells lie far apart, a sorted list of (column, range) pairs.
class CellIndex {
  public:
    void clear() { m_rows.clear(); }
    void reserveRows(int rows) { m_rows.reserve(static_cast<std::size_t>(rows)); }
    void set(int col, int row, std::int32_t index);
    std::int32_t get(int col, int row) const {
        if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size())
            return -1;
        const Row &r = m_rows[static_cast<std::size_t>(row)];
        if (!r.sparse) {
            int i = col - r.first;
            if (i < 0 || static_cast<std::size_t>(i) >= r.cells.size())
                return -1;
            return r.cells[static_cast<std::size_t>(i)];
        }
        return getSparse(r, col);
    }

  private:
    struct Row {
        int first = 0;
        bool sparse = false;
        std::vector<std::int32_t> cells; // dense: index per column from 'first'; sparse: col, index pairs
    };
    static std::int32_t getSparse(const Row &r, int col);
    static void setSparse(Row &r, int col, std::int32_t index);
    std::vector<Row> m_rows;
};

struct SheetData {
    QString name;
    QString title;
    int defaultColumnWidth = 960; // 64 pixels
    int defaultRowHeight = 300;   // 20 pixels
    PageProperties page;
    QString afterGenerate;
    std::vector<LineRecord> rows;
    std::vector<LineRecord> columns;
    std::vector<Range> ranges;
    std::vector<Picture> pictures;
    std::vector<Band> bands;

    // Derived look-ups, rebuilt lazily after a structural change.
    mutable CellIndex index;
    mutable std::vector<std::int32_t> merged;
    mutable std::vector<std::int32_t> big; // merged areas too large to enter cell by cell
    mutable int lastColumn = -1, lastRow = -1;
    mutable bool indexValid = true;

    // Areas of more cells than this are looked up through 'big' instead of the cell index.
    static constexpr long long kBigArea = 4096;

    void invalidate() { indexValid = false; }
    // The range covering a cell, -1 when none (the index must be current).
    std::int32_t lookup(int col, int row) const {
        std::int32_t i = index.get(col, row);
        if (i >= 0 || big.empty())
            return i;
        for (std::int32_t b : big)
            if (ranges[static_cast<std::size_t>(b)].rect.contains(col, row))
                return b;
        return -1;
    }
    void ensureIndex() const;
    void enter(std::int32_t rangeIndex) const;
    // Appends a range that covers no occupied cell; keeps the look-ups current.
    int appendRange(const Range &range);
};

// The layer's own code (documents, engine, writers) reaches a worksheet's data through this.
struct SheetAccess {
    static const SheetData &data(const Worksheet &ws) { return *ws.m_data; }
    static SheetData &edit(Worksheet &ws) {
        ws.detach();
        return *ws.m_data;
    }
    static void changed(Worksheet &ws) { ws.changed(); }
};

} // namespace platform::report
