#pragma once
// One-pixel solid lines written straight into a 32-bit raster image, pixel for pixel as QPainter draws them
// with an aliased cosmetic pen (width 0, square caps), for polylines through whole-pixel points.
#include <QPointF>

#include <climits>
#include <cstdint>
#include <vector>

class QColor;
class QPainter;

namespace platform::chart {

class CosmeticRaster {
public:
    // Takes the painter's target when the pixels can be written directly: a raster-painted RGB32 or ARGB32
    // image, no antialiasing, full opacity, source-over or source, an opaque colour, a whole-pixel translation
    // at most and no clip or a single rectangle. False: draw through the painter.
    bool begin(QPainter &p, const QColor &color);
    bool active() const { return m_bits != nullptr; }

    // The polyline of n >= 2 logical whole-pixel points (each less shift); false (nothing drawn) when it has to
    // go through the painter: a point off the image or not on a whole pixel, or a closed line.
    bool polyline(const QPointF *pts, std::size_t n, QPointF shift = {});
    // One pixel, as drawPoint; false as for polyline.
    bool point(const QPointF &pt);
    // Writes what is still kept back; the destructor does too.
    void finish();
    ~CosmeticRaster() { finish(); }

private:
    enum { CapBegin = 1, CapEnd = 2 };
    enum { TopToBottom = 1, BottomToTop = 2, LeftToRight = 4, RightToLeft = 8, VerticalMask = 3, HorizontalMask = 12 };

    bool toDevice(const QPointF *pts, std::size_t n, QPointF shift);
    void pixel(int x, int y) {
        if (x < m_cx0 || x > m_cx1 || y < m_cy0 || y > m_cy1)
            return;
        m_bits[y * m_stride + x] = m_color;
    }
    // Rows y0..y1 - 1 of column x: kept back while the next run in the column overlaps or touches it, so
    // that the rows a line passes again are written once.
    void column(int x, int y0, int y1) {
        if (x == m_runX && y0 <= m_runY1 && y1 >= m_runY0) {
            m_runY0 = y0 < m_runY0 ? y0 : m_runY0;
            m_runY1 = y1 > m_runY1 ? y1 : m_runY1;
            return;
        }
        writeRun();
        m_runX = x;
        m_runY0 = y0;
        m_runY1 = y1;
    }
    void writeRun();
    bool segment(int x1, int y1, int x2, int y2, int caps);

    std::uint32_t *m_bits = nullptr;
    long long m_stride = 0; // pixels
    std::uint32_t m_color = 0;
    int m_width = 0, m_height = 0;
    int m_dx = 0, m_dy = 0;                        // logical to device
    int m_cx0 = 0, m_cy0 = 0, m_cx1 = -1, m_cy1 = -1; // clip in device pixels, inclusive
    std::vector<int> m_xy;                         // the device points of the current line
    int m_runX = INT_MIN, m_runY0 = 0, m_runY1 = 0;  // the run kept back

    // the stroker's state between the segments of one polyline
    int m_lastX = INT_MIN, m_lastY = INT_MIN;
    int m_lastDir = 0;
    bool m_lastAxisAligned = false;
};

} // namespace platform::chart
