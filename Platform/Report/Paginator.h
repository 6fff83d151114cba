#pragma once
// Pages of a worksheet from its page properties: the used area cut into row slices and column
// slices at 96 dpi, pages numbered down the rows first, then across the columns. A row is never
// split; rows kept together (keep with next / previous) move to the next page as one block; a
// row or block taller than a page starts a page of its own, and a row taller than a page is
// clipped there, so every row is printed. Hidden rows and columns take no room.
#include "Platform/Report/SheetGeometry.h"

#include <QRectF>
#include <QSizeF>
#include <vector>

namespace platform::report {

struct PageLayout {
    QSizeF paper;            // paper size in pixels at 96 dpi
    QRectF printable;        // the paper inside the margins, in pixels
    double scale = 1;        // content scale: the percent, or the fit to the page width
    std::vector<Rect> pages; // cells of each page (rows top..bottom, columns left..right)
    int rowSlices = 0, columnSlices = 0;

    int pageCount() const { return static_cast<int>(pages.size()); }
};

// Paper and margins in pixels at 96 dpi.
QSizeF paperPixels(const PageProperties &page);
QRectF printablePixels(const PageProperties &page);

// The pages of a worksheet. An empty worksheet has one blank page.
PageLayout paginate(const Worksheet &ws, const SheetGeometry &geometry);
inline PageLayout paginate(const Worksheet &ws) {
    return paginate(ws, SheetGeometry(ws));
}

} // namespace platform::report
