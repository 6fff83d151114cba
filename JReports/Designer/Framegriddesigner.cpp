#include "Framegriddesigner.h"

#include "Platform/Report/WorkbookGrid.h"

namespace jreports {

namespace rp = platform::report;

namespace {
bool cellPoint(const rp::WorkbookGrid::PointInfo &info) {
    const bool kind = info.kind == rp::WorkbookGrid::PointKind::Cell ||
                      info.kind == rp::WorkbookGrid::PointKind::SelectionBorder;
    return kind && info.rect.left >= 0 && info.rect.top >= 0 && info.rect.right >= 0 && info.rect.bottom >= 0;
}
} // namespace

bool CellHasItemAt(rp::WorkbookGrid &grid, int x, int y) {
    const rp::WorkbookGrid::PointInfo info = grid.pointInfo(QPoint(x, y));
    if (!cellPoint(info) || !grid.activeSheet())
        return false;
    grid.setSelection(info.rect);
    return true;
}

int CellItemAt(rp::WorkbookGrid &grid, int x, int y) {
    const rp::WorkbookGrid::PointInfo info = grid.pointInfo(QPoint(x, y));
    rp::Worksheet *ws = grid.activeSheet();
    if (!cellPoint(info) || !ws)
        return -1;
    if (info.rangeIndex >= 0 && info.rangeIndex < ws->rangeCount())
        return info.rangeIndex;
    return ws->ensureRange(info.rect);
}

} // namespace jreports
