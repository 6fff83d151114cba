#pragma once
// One QPainter routine draws a worksheet's cells: fills, grid lines, texts as the model displays
// them (alignment, wrap, merges), borders and pictures. The preview, the printer and the grid view
// share it. Coordinates are pixels at 96 dpi; the caller's transform maps them to the device, and
// fonts are sized so that a point stays 96/72 pixels whatever the device's resolution.
#include "Platform/Report/Paginator.h"

#include <QColor>
#include <QFont>

class QPainter;
class QPalette;

namespace platform::report {

struct RenderOptions {
    const QPalette *palette = nullptr; // system colours from it (views); null: the fixed table (paper, PDF)
    bool gridLines = false;
    QColor gridColor = Qt::lightGray;
    QColor background; // painted under the cells when valid
};

// The cells of a region with the region's top-left cell at origin.
void renderRegion(QPainter &p, const Worksheet &ws, const SheetGeometry &g, const Rect &region, QPointF origin,
                  const RenderOptions &options = {});

// One page in page pixels: (0, 0) is the paper's top-left corner, the content is scaled and
// clipped to the printable area.
void renderPage(QPainter &p, const Worksheet &ws, const SheetGeometry &g, const PageLayout &layout, int page,
                const RenderOptions &options = {});

// A cell font for the painter's device: the point size resolved at 96 dpi.
QFont cellFont(const Font &font, const QPainter &p);
// The colour of a TColor under the options (the palette for system colours when one is given).
QColor renderColor(TColor c, const RenderOptions &options);

} // namespace platform::report
