#pragma once
// The template designer's look-ups of the cell under a point of its grid (client coordinates of
// the grid's viewport), which the algorithms' drops use.
namespace platform::report {
class WorkbookGrid;
}

namespace jreports {

// True when the point lies inside a cell of the worksheet or on the selection's border; the
// selection then becomes that cell (or merged area). Otherwise false, the selection unchanged.
bool CellHasItemAt(platform::report::WorkbookGrid &grid, int x, int y);
// The range index of the cell (or merged area) at the point on the grid's worksheet, created on
// demand for an empty cell; -1 when no cell lies there.
int CellItemAt(platform::report::WorkbookGrid &grid, int x, int y);

} // namespace jreports
