#pragma once
// Two-pixel solid lines written straight into a 32-bit raster image, pixel for pixel as QPainter draws them
// with a pen of width 2, flat caps and bevel joins, and their square end dots (drawPoint with square caps), for
// the shapes a thinned chart line mostly has: lines through pixel centres that stay in one pixel column.
// Other lines are left to the painter.
// All inline: the builds that compile the chart layer's sources themselves need no other file.
#include "Platform/Chart/RasterTarget.h"

#include <QPointF>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace platform::chart {

class WideRaster {
public:
    // As RasterTarget::take: false, draw through the painter.
    bool begin(QPainter &p, const QColor &color) { return m_t.take(p, color); }
    bool active() const { return m_t.bits != nullptr; }

    // The polyline of n >= 2 logical points; false (nothing drawn) when it has to go through the painter: a point
    // not on a pixel centre, points in more than one column, or a stroke that would reach past the image.
    bool polyline(const QPointF *pts, std::size_t n) {
        if (!m_t.bits || n < 2)
            return false;
        int c = 0, r = 0;
        if (!toDevice(pts[0], c, r))
            return false;
        // the stroke of column c covers columns c - 1 .. c + 1 half each side; the painter keeps lines that
        // leave the image
        if (c < 1 || c > m_t.width - 2)
            return false;
        int lo = r, hi = r;
        for (std::size_t k = 1; k < n; ++k) {
            int ck = 0;
            if (!toDevice(pts[k], ck, r) || ck != c)
                return false;
            lo = r < lo ? r : lo;
            hi = r > hi ? r : hi;
        }
        // Within one column the stroke is the union of its vertical pieces (reversals end flat), from the
        // highest point to the lowest; the painter fills the pixels whose top-left corners it covers.
        fill(c, lo + 1, hi + 1);
        return true;
    }

    // The square dot of a two-pixel pen at a logical pixel centre; false as for polyline. The painter draws a
    // few columns of dots one pixel wider (its own rounding there): those and dots at the clip's or the image's
    // edge are left to it.
    bool dot(const QPointF &pt) {
        int c = 0, r = 0;
        if (!m_t.bits || !toDevice(pt, c, r))
            return false;
        // a pixel clear of the clip's edges on every side (the clip lies on the image)
        if (c - 1 < m_t.cx0 || c + 2 > m_t.cx1 || r - 1 < m_t.cy0 || r + 2 > m_t.cy1)
            return false;
        if (c == 16 || c == 32 || c == 1024 || c == 2048)
            return false;
        fill(c, r, r + 2);
        return true;
    }

private:
    // A logical pixel centre to its device pixel; false when the point is not on a centre or not on the image.
    bool toDevice(const QPointF &pt, int &c, int &r) const {
        const double x = pt.x() + m_t.dx - 0.5, y = pt.y() + m_t.dy - 0.5;
        if (!(x >= 0 && x <= m_t.width - 1 && y >= 0 && y <= m_t.height - 1))
            return false;
        c = static_cast<int>(x);
        r = static_cast<int>(y);
        return c == x && r == y;
    }
    // Columns c and c + 1, rows y0 .. y1 - 1, inside the clip.
    void fill(int c, int y0, int y1) {
        y0 = std::max(y0, m_t.cy0);
        y1 = std::min(y1, m_t.cy1 + 1);
        const bool left = c >= m_t.cx0 && c <= m_t.cx1, right = c + 1 >= m_t.cx0 && c + 1 <= m_t.cx1;
        std::uint32_t *q = m_t.bits + y0 * m_t.stride + c;
        const std::uint32_t color = m_t.color;
        if (left && right) {
            for (int y = y0; y < y1; ++y, q += m_t.stride) {
                q[0] = color;
                q[1] = color;
            }
        } else if (left || right) {
            q += right ? 1 : 0;
            for (int y = y0; y < y1; ++y, q += m_t.stride)
                *q = color;
        }
    }

    RasterTarget m_t;
};

} // namespace platform::chart
