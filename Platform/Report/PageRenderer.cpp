/*
 * Paints a region of a worksheet with a QPainter, and a printed page as one such region under a
 * page transform. The region painter first collects the ranges that meet the region, then works in
 * layers: grid lines, fills, texts, borders and last the pictures. That order matters, because a
 * text may run on over a neighbour's fill and a fill must not cover a border. The page painter
 * sets clip, translation and scale from a PageLayout before it hands over, so the region code
 * works in unscaled sheet pixels. Only the cache of decoded pictures lives on between calls.
 */
#include "PageRenderer.h"

#include <QCache>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace platform::report {

namespace {

// Decoded pictures, keyed by their bytes' hash (the PNG is decoded once, not per paint).
const QImage *decodedPicture(const QByteArray &png) {
    static QCache<std::size_t, QImage> cache(64 * 1024 * 1024);
    static std::mutex mutex;
    const std::size_t key = qHash(png);
    // A lookup also changes the cache, as it marks the entry as recently used, so reads take the
    // lock as well as inserts.
    std::lock_guard lock(mutex);
    if (QImage *img = cache.object(key))
        return img;
    auto *img = new QImage;
    img->loadFromData(png, "PNG");
    // The cost is in bytes, counted against the 64 MiB limit above. Data that fails to decode
    // gives a null image of 0 bytes, kept at cost 1, so the decode isn't tried again while the
    // entry stays; renderRegion skips null images.
    const qsizetype cost = std::max<qsizetype>(1, img->sizeInBytes());
    // The cache owns the image from here on. If its cost exceeds the whole limit, insert deletes
    // it at once and returns false, so img must not be touched after this call.
    if (!cache.insert(key, img, cost))
        return nullptr;
    return cache.object(key);
}

// Any pattern without its own case, FillSolid included, becomes a solid brush.
Qt::BrushStyle brushStyle(int pattern) {
    switch (pattern) {
    case FillHorizontal:
        return Qt::HorPattern;
    case FillVertical:
        return Qt::VerPattern;
    case FillFDiagonal:
        return Qt::FDiagPattern;
    case FillBDiagonal:
        return Qt::BDiagPattern;
    case FillCross:
        return Qt::CrossPattern;
    case FillDiagCross:
        return Qt::DiagCrossPattern;
    default:
        return Qt::SolidPattern;
    }
}

// LineClear becomes NoPen, which draws nothing; a style without its own case becomes a solid line.
Qt::PenStyle penStyle(int style) {
    switch (style) {
    case LineDash:
        return Qt::DashLine;
    case LineDot:
        return Qt::DotLine;
    case LineDashDot:
        return Qt::DashDotLine;
    case LineDashDotDot:
        return Qt::DashDotDotLine;
    case LineClear:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

// Sets exactly one horizontal flag, which overflowRect relies on to choose its direction. Without
// an explicit alignment numbers go right and everything else left; a vertical alignment other than
// top or centre means bottom.
int textFlags(const Style &s, const CellValue &value) {
    int h = Qt::AlignLeft;
    switch (s.hAlign) {
    case HAlignLeft:
        h = Qt::AlignLeft;
        break;
    case HAlignCenter:
        h = Qt::AlignHCenter;
        break;
    case HAlignRight:
        h = Qt::AlignRight;
        break;
    default:
        h = value.isNumeric() ? Qt::AlignRight : Qt::AlignLeft;
        break;
    }
    int v = s.vAlign == VAlignTop ? Qt::AlignTop : s.vAlign == VAlignCenter ? Qt::AlignVCenter : Qt::AlignBottom;
    return h | v | (s.wordWrap ? Qt::TextWordWrap : 0);
}

// Tells whether a text may run on over this cell: it has no range, or a single-cell range with a
// blank value. A merged area stops the text even when it is blank. Only the column is
// bounds-checked, since callers pass the row of the cell they start from.
bool cellIsFree(const Worksheet &ws, int col, int row) {
    if (col < 0 || col >= kMaxColumns)
        return false;
    const int i = ws.rangeIndexAt(col, row);
    return i < 0 || (ws.range(i).rect.isCell() && ws.range(i).value.isBlank());
}

// A single-line text wider than its cell runs on over empty neighbours on the side(s) its
// alignment points to, as far as it needs, up to the next cell with content.
QRectF overflowRect(const Worksheet &ws, const SheetGeometry &g, const Rect &cell, QRectF rc, int flags,
                    double needed) {
    double missing = needed - rc.width();
    if (missing <= 0)
        return rc;
    // The names give the direction of growth, not the alignment: a left-aligned text grows to the
    // right, a right-aligned one to the left.
    const bool right = flags & Qt::AlignLeft, left = flags & Qt::AlignRight;
    // Each side looks for half of the missing width, and the smaller find counts for both. With 40
    // missing, 15 free on the left and 30 on the right, the rectangle grows by 15 on each side;
    // the rest of the text is cut off.
    if (flags & Qt::AlignHCenter) {
        double grow = missing / 2, l = 0, r = 0;
        for (int c = cell.left - 1, n = 0; l < grow && n < 64 && cellIsFree(ws, c, cell.top); --c, ++n)
            l += g.columnWidth(c);
        for (int c = cell.right + 1, n = 0; r < grow && n < 64 && cellIsFree(ws, c, cell.top); ++c, ++n)
            r += g.columnWidth(c);
        const double both = std::min(l, r); // a centred text stays centred
        return rc.adjusted(-both, 0, both, 0);
    }
    double extra = 0;
    // Takes whole columns until the text fits: with 40 missing and free neighbours 30 wide, two
    // are added and the rectangle grows by 60. The walk ends after 64 columns, hidden ones
    // included, which bounds the work per text.
    for (int n = 1; extra < missing && n <= 64; ++n) {
        const int c = right ? cell.right + n : cell.left - n;
        if (!(right || left) || !cellIsFree(ws, c, cell.top))
            break;
        extra += g.columnWidth(c);
    }
    return right ? rc.adjusted(0, 0, extra, 0) : rc.adjusted(-extra, 0, 0, 0);
}

// A colour that doesn't resolve falls back to the window text colour, so the text isn't drawn with
// an invalid pen colour.
QColor textColor(TColor c, const RenderOptions &o) {
    QColor q = renderColor(c, o);
    return q.isValid() ? q : renderColor(color::clWindowText, o);
}

} // namespace

// The result can be invalid, so callers test it and choose their own fallback: no back fill, black
// for patterns and borders, window text for texts.
QColor renderColor(TColor c, const RenderOptions &options) {
    return options.palette ? color::toQColor(c, *options.palette) : color::toQColor(c);
}

QFont cellFont(const Font &font, const QPainter &p) {
    QFont f(font.name);
    const int dpi = p.device() ? p.device()->logicalDpiY() : units::kPixelsPerInch;
    const double size = font.size > 0 ? font.size : 10;
    // Qt turns points into pixels with the device's dpi, and this factor cancels that out. At 600
    // dpi a 10 point font is set to 10 * 96 / 600 = 1.6 points, which Qt resolves to about 13.3
    // pixels, the same as 10 points at 96 dpi. The painter's transform then does the real scaling.
    f.setPointSizeF(size * units::kPixelsPerInch / (dpi > 0 ? dpi : units::kPixelsPerInch));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    return f;
}

void renderRegion(QPainter &p, const Worksheet &ws, const SheetGeometry &g, const Rect &region, QPointF origin,
                  const RenderOptions &o) {
    if (!region.isValid())
        return;
    // Sheet offset that puts the region's top-left cell on origin: if its column starts at 300 and
    // origin is 0, x0 is -300. Everything below adds x0 and y0 to sheet coordinates.
    const double x0 = origin.x() - double(g.columnX(region.left));
    const double y0 = origin.y() - double(g.rowY(region.top));
    auto rectOf = [&](const Rect &r) {
        return QRectF(x0 + double(g.columnX(r.left)), y0 + double(g.rowY(r.top)),
                      double(g.columnsWidth(r.left, r.right)), double(g.rowsHeight(r.top, r.bottom)));
    };
    const QRectF area = rectOf(region);
    p.save();
    // Without antialiasing the thin grid and border lines stay sharp.
    p.setRenderHint(QPainter::Antialiasing, false);
    if (o.background.isValid())
        p.fillRect(area, o.background);

    // The ranges meeting the region, each once (a merged area is met by several cells).
    std::vector<int> ranges, merged;
    for (int row = region.top; row <= region.bottom; ++row) {
        if (g.rowHeight(row) <= 0)
            continue;
        for (int col = region.left; col <= region.right; ++col) {
            if (g.columnWidth(col) <= 0)
                continue;
            const int i = ws.rangeIndexAt(col, row);
            if (i < 0)
                continue;
            // Only a merged area can turn up again at another cell, so single cells skip the
            // search.
            if (!ws.range(i).rect.isCell()) {
                if (std::find(merged.begin(), merged.end(), i) != merged.end())
                    continue;
                merged.push_back(i);
            }
            ranges.push_back(i);
        }
    }

    if (o.gridLines) {
        // Width 0 is a cosmetic pen: one device pixel wide whatever the painter's scale.
        p.setPen(QPen(o.gridColor, 0));
        // Goes one past the last column to draw the closing edge; that extra step isn't tested for
        // being hidden, as the column beyond isn't part of the region. The rows below work the
        // same way.
        for (int col = region.left; col <= region.right + 1; ++col) {
            if (col <= region.right && g.columnWidth(col) <= 0)
                continue;
            const double x = x0 + double(g.columnX(col));
            p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        }
        for (int row = region.top; row <= region.bottom + 1; ++row) {
            if (row <= region.bottom && g.rowHeight(row) <= 0)
                continue;
            const double y = y0 + double(g.rowY(row));
            p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        }
    }

    const StyleTable &styles = ws.workbook().styles();
    // Fills; merged areas without a fill cover the grid lines inside them.
    for (int i : ranges) {
        const Range &r = ws.range(i);
        const Style &s = styles.at(r.style);
        // With grid lines on, the fill starts one pixel in from the left and top, so the lines
        // there stay visible.
        QRectF rc = rectOf(r.rect);
        if (o.gridLines)
            rc.adjust(1, 1, 0, 0);
        if (s.fill.visible()) {
            const QColor back = renderColor(s.fill.backColor, o);
            if (back.isValid())
                p.fillRect(rc, back);
            // A pattern brush paints only its strokes, so the back colour filled before shows
            // through between them.
            if (s.fill.pattern != FillSolid) {
                QColor fore = renderColor(s.fill.foreColor, o);
                p.fillRect(rc, QBrush(fore.isValid() ? fore : QColor(Qt::black), brushStyle(s.fill.pattern)));
            }
        } else if (!r.rect.isCell() && o.gridLines) {
            p.fillRect(rc, o.background.isValid() ? o.background : QColor(Qt::white));
        }
    }

    // Texts, as the model displays them.
    std::unordered_map<std::uint32_t, QFont> fonts;
    for (int i : ranges) {
        const Range &r = ws.range(i);
        const QString text = ws.displayText(i);
        if (text.isEmpty())
            continue;
        const Style &s = styles.at(r.style);
        // Ranges that share a style share one font, built on first use.
        auto f = fonts.find(r.style);
        if (f == fonts.end())
            f = fonts.emplace(r.style, cellFont(s.font, p)).first;
        p.setFont(f->second);
        p.setPen(textColor(s.font.color, o));
        const int flags = textFlags(s, r.value);
        QRectF rc = rectOf(r.rect);
        QString shown = text;
        if (!s.wordWrap && !text.contains(QLatin1Char('\n'))) {
            const QFontMetricsF fm(f->second, p.device());
            // The 4 extra pixels are the 2 pixel inset on each side that drawText gets below, so a
            // text 96 wide needs a cell of 100.
            const double needed = fm.horizontalAdvance(text) + 4;
            if (r.value.isNumeric()) {
                // A number never runs on: too wide for its cells it shows as "#", as spreadsheets do.
                if (needed > rc.width() + 0.5) {
                    // As many signs as fit between the insets: a width of 40 and a sign of 8 give
                    // (40 - 4) / 8 = 4. At least one is shown, even in a cell narrower than the
                    // insets, and the lower bound of 1 on the sign's width avoids a division by
                    // zero.
                    const double hash = fm.horizontalAdvance(QLatin1Char('#'));
                    shown = QString(std::max(1, static_cast<int>((rc.width() - 4) / std::max(1.0, hash))), '#');
                }
            } else if (r.rect.isCell()) {
                // Only single cells run on; a text in a merged area is cut at the area's edge, as
                // drawText clips to its rectangle here.
                rc = overflowRect(ws, g, r.rect, rc, flags, needed);
            }
        }
        p.drawText(rc.adjusted(2, 1, -2, -1), flags, shown);
    }

    // Borders on the cell boundaries, so that neighbours' edges meet.
    for (int i : ranges) {
        const Range &r = ws.range(i);
        const Style &s = styles.at(r.style);
        const QRectF rc = rectOf(r.rect);
        // Counts through the edge values from EdgeLeft to EdgeBottom, which also index the style's
        // borders; the default case below is the bottom edge.
        for (int edge = EdgeLeft; edge <= EdgeBottom; ++edge) {
            const Border &b = s.borders[static_cast<std::size_t>(edge)];
            if (!b.visible())
                continue;
            QColor c = renderColor(b.color, o);
            // Widths are pixels at 96 dpi, scaled with the page on paper.
            p.setPen(QPen(c.isValid() ? c : QColor(Qt::black), b.width, penStyle(b.style), Qt::FlatCap));
            switch (edge) {
            case EdgeLeft:
                p.drawLine(rc.topLeft(), rc.bottomLeft());
                break;
            case EdgeTop:
                p.drawLine(rc.topLeft(), rc.topRight());
                break;
            case EdgeRight:
                p.drawLine(rc.topRight(), rc.bottomRight());
                break;
            default:
                p.drawLine(rc.bottomLeft(), rc.bottomRight());
                break;
            }
        }
    }

    // Pictures over the cells, at their anchor's top-left corner.
    for (const Picture &pic : ws.pictures()) {
        // The size comes from the picture, not from the cells under it. The whole picture is drawn
        // even if only part of it meets the region, so cutting it off is left to the caller's
        // clip.
        const QRectF target(x0 + double(g.columnX(pic.column)), y0 + double(g.rowY(pic.row)), pic.width, pic.height);
        if (!target.intersects(area))
            continue;
        if (const QImage *img = decodedPicture(pic.png); img && !img->isNull())
            p.drawImage(target, *img);
    }
    p.restore();
}

void renderPage(QPainter &p, const Worksheet &ws, const SheetGeometry &g, const PageLayout &layout, int page,
                const RenderOptions &options) {
    if (page < 0 || page >= layout.pageCount())
        return;
    const Rect &cells = layout.pages[static_cast<std::size_t>(page)];
    p.save();
    // Lines on the printable area's right and bottom edges stay visible.
    p.setClipRect(layout.printable.adjusted(0, 0, 2, 2), Qt::IntersectClip);
    p.translate(layout.printable.topLeft());
    p.scale(layout.scale, layout.scale);
    // The next columns print on other pages; texts of the last columns may run on to the margin.
    const bool lastColumns = cells.right == layout.pages.back().right;
    // In unscaled sheet pixels, since the scale is already set: a printable width of 700 at scale
    // 0.5 gives 1400.
    const double width =
        lastColumns ? layout.printable.width() / layout.scale : double(g.columnsWidth(cells.left, cells.right)) + 2;
    // Narrows the clip to this page's own cells, so a picture that goes on to the next page
    // doesn't show below the last row here as well.
    p.setClipRect(QRectF(0, 0, width, double(g.rowsHeight(cells.top, cells.bottom)) + 2), Qt::IntersectClip);
    renderRegion(p, ws, g, cells, QPointF(0, 0), options);
    p.restore();
}

} // namespace platform::report
