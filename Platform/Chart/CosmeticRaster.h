#pragma once
// One-pixel solid lines written straight into a 32-bit raster image, pixel for pixel as QPainter draws them
// with an aliased cosmetic pen (width 0, square caps), for polylines through whole-pixel points.
// All inline: the builds that compile the chart layer's sources themselves need no other file.
#include "Platform/Chart/RasterTarget.h"

#include <QColor>
#include <QPainter>
#include <QPointF>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
    // The same for logical whole-pixel points given as x, y pairs, and for n >= 2 points in column x.
    bool polyline(const int *xy, std::size_t n);
    bool columnPolyline(int x, const int *ys, std::size_t n);
    // The rows y0..y1 - 1 of column x that an open line there over the rows lo..hi draws, as columnPolyline
    // writes them; false, nothing written, when the line leaves the image.
    bool columnRows(int x, int lo, int hi, int y0, int y1);
    bool point(int x, int y);
    // Writes what is still kept back; the destructor does too.
    void finish();
    ~CosmeticRaster() { finish(); }

private:
    enum { CapBegin = 1, CapEnd = 2 };
    enum { TopToBottom = 1, BottomToTop = 2, LeftToRight = 4, RightToLeft = 8, VerticalMask = 3, HorizontalMask = 12 };

    bool toDevice(const QPointF *pts, std::size_t n, QPointF shift);
    // The line of n >= 2 points x, y pairs, each plus (dx, dy) in device pixels: false when one is off the image
    // or the line is closed.
    bool stroke(const int *xy, std::size_t n, int dx, int dy);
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
    void vertical(int x, int y1, int y2, int caps);
    void columnSegments(int x, const int *ys, std::size_t stride, std::size_t n, int dy, int caps, int endCap);
    void lastPixelOf(int x1, int y1, int x2, int y2);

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

namespace cosmetic_detail {

inline int swapCaps(int caps) { return ((caps & 1) << 1) | ((caps & 2) >> 1); }

// 16.16 quotient of two 26.6 values
inline int fixedDiv(int x, int y) {
    if (x == 0)
        return 0; // the many vertical and horizontal segments need no division
    if (std::abs(x) > 0x7fff)
        return static_cast<int>(static_cast<long long>(x) * (1 << 16) / y);
    return x * (1 << 16) / y;
}

// A cap moves the start of the major coordinate back half a pixel and the end forward half a pixel.
inline void capAdjust(int caps, int &a1, int &a2, int &b, int binc) {
    if (caps & 1) {
        a1 -= 32;
        b -= binc >> 1;
    }
    if (caps & 2)
        a2 += 32;
}

} // namespace cosmetic_detail

inline bool CosmeticRaster::begin(QPainter &p, const QColor &color) {
    RasterTarget t;
    m_bits = nullptr;
    if (!t.take(p, color))
        return false;
    m_width = t.width;
    m_height = t.height;
    m_dx = t.dx;
    m_dy = t.dy;
    m_cx0 = t.cx0;
    m_cy0 = t.cy0;
    m_cx1 = t.cx1;
    m_cy1 = t.cy1;
    m_stride = t.stride;
    m_color = t.color;
    m_bits = t.bits;
    return true;
}

inline bool CosmeticRaster::toDevice(const QPointF *pts, std::size_t n, QPointF shift) {
    if (m_xy.size() < 2 * n)
        m_xy.resize(2 * n);
    int *xy = m_xy.data();
    const double sx = m_dx - shift.x(), sy = m_dy - shift.y();
    for (std::size_t k = 0; k < n; ++k) {
        const double x = pts[k].x() + sx, y = pts[k].y() + sy;
        // on the image: the stroker clips lines that leave it
        if (!(x >= 0 && x <= m_width - 1 && y >= 0 && y <= m_height - 1))
            return false;
        const int ix = static_cast<int>(x), iy = static_cast<int>(y);
        if (ix != x || iy != y)
            return false;
        xy[2 * k] = ix;
        xy[2 * k + 1] = iy;
    }
    return true;
}

inline bool CosmeticRaster::point(const QPointF &pt) {
    if (!m_bits || !toDevice(&pt, 1, {}))
        return false;
    pixel(m_xy[0], m_xy[1]);
    return true;
}

inline void CosmeticRaster::writeRun() {
    const int x = m_runX;
    m_runX = INT_MIN;
    if (x < m_cx0 || x > m_cx1)
        return;
    const int y0 = std::max(m_runY0, m_cy0), y1 = std::min(m_runY1, m_cy1 + 1);
    std::uint32_t *q = m_bits + y0 * m_stride + x;
    for (int y = y0; y < y1; ++y, q += m_stride)
        *q = m_color;
}

inline void CosmeticRaster::finish() {
    if (m_bits)
        writeRun();
}

inline bool CosmeticRaster::polyline(const QPointF *pts, std::size_t n, QPointF shift) {
    return m_bits && n >= 2 && toDevice(pts, n, shift) && stroke(m_xy.data(), n, 0, 0);
}

inline bool CosmeticRaster::polyline(const int *xy, std::size_t n) {
    return m_bits && n >= 2 && stroke(xy, n, m_dx, m_dy);
}

inline bool CosmeticRaster::columnPolyline(int x, const int *ys, std::size_t n) {
    x += m_dx;
    if (!m_bits || n < 2 || x < 0 || x >= m_width)
        return false;
    // the lowest and the highest row and how many points are on each
    int lo = ys[0], hi = ys[0];
    std::size_t atLo = 1, atHi = 1;
    for (std::size_t k = 1; k < n; ++k) {
        const int y = ys[k];
        atLo = y < lo ? 1 : atLo + (y == lo);
        atHi = y > hi ? 1 : atHi + (y == hi);
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
    const int dy = m_dy;
    if (lo + dy < 0 || hi + dy >= m_height)
        return false;
    if (ys[0] != ys[n - 1]) {
        // An open line in one column draws the rows lo..hi but for two cases. Its bottom row is left out when
        // the line comes there only on a first or a last segment of no length: the stroker puts the end pixels
        // on those segments, and the segments beside them leave out their lower end. Its top row is left out
        // when only the last point is there and the stroker's start rule moves the last segment's top down a
        // row: after a segment downwards two rows above, or after one upwards a row above.
        std::size_t lead = 1, trail = 1;
        while (ys[lead] == ys[0])
            ++lead;
        while (ys[n - 1 - trail] == ys[n - 1])
            ++trail;
        int y0 = lo, y1 = hi + 1;
        if ((ys[0] == hi && lead >= 2 && lead == atHi) || (ys[n - 1] == hi && trail >= 2 && trail == atHi))
            --y1;
        if (atLo == 1 && ys[n - 1] == lo && n > 2) {
            const int top = ys[n - 2];
            std::size_t k = n - 2;
            while (k > 0 && ys[k - 1] == top)
                --k;
            if (k > 0 && top - lo == (ys[k - 1] < top ? 2 : 1))
                ++y0;
        }
        column(x, y0 + dy, y1 + dy);
        return true;
    }
    // closed, as in stroke()
    if (n < 3)
        return true;
    m_lastX = m_lastY = INT_MIN;
    m_lastDir = 0;
    lastPixelOf(x * 64, (ys[n - 2] + dy) * 64, x * 64, (ys[0] + dy) * 64);
    columnSegments(x, ys, 1, n, dy, 0, 0);
    return true;
}

inline bool CosmeticRaster::columnRows(int x, int lo, int hi, int y0, int y1) {
    x += m_dx;
    if (!m_bits || x < 0 || x >= m_width || lo + m_dy < 0 || hi + m_dy >= m_height)
        return false;
    column(x, y0 + m_dy, y1 + m_dy);
    return true;
}

// The segments between the n points of column x with rows ys[0], ys[stride], ... (each plus dy), caps on the
// first and the last one; every pixel the stroker drew before in this line is in this column. vertical() with
// its state kept in locals: the rules that compare the column fall away.
inline void CosmeticRaster::columnSegments(int x, const int *ys, std::size_t stride, std::size_t n, int dy, int caps,
                                           int endCap) {
    bool after = m_lastX > INT_MIN;
    int lastY = m_lastY, lastDir = m_lastDir;
    // the rows drawn so far that join, [u0, u1)
    int u0 = 0, u1 = 0;
    bool rows = false;
    auto draw = [&](int y0, int y1) {
        if (rows && y0 <= u1 && y1 >= u0) {
            u0 = std::min(u0, y0);
            u1 = std::max(u1, y1);
            return;
        }
        if (rows)
            column(x, u0, u1);
        u0 = y0;
        u1 = y1;
        rows = true;
    };
    int y2 = ys[0] + dy;
    for (std::size_t k = 1; k < n; ++k) {
        if (k == n - 1)
            caps |= endCap;
        const int y1 = y2;
        y2 = ys[k * stride] + dy;
        const int c = caps;
        caps = 0;
        if (y1 < y2) {
            const int begin = (c & CapBegin) || lastDir == BottomToTop;
            int y = y1;
            const int ye = c & CapEnd ? y2 + 1 : y2;
            if (begin && lastY == y + 1)
                ++y;
            if (y == ye)
                continue;
            if (after) {
                if (y == lastY)
                    ++y;
                else if (lastDir != TopToBottom && std::abs(lastY - y) > 1)
                    --y;
            }
            draw(y, std::max(ye, y + 1));
            lastDir = TopToBottom;
            lastY = ye - 1;
        } else if (y1 > y2) {
            // upwards: drawn from the bottom row, the caps swapped
            const bool atTop = c & CapEnd;
            const bool atBottom = (c & CapBegin) || lastDir == TopToBottom;
            int y = y2;
            int ye = atBottom ? y1 + 1 : y1;
            if (atTop && lastY == y + 1)
                ++y;
            if (y == ye)
                continue;
            if (after) {
                if (ye - 1 == lastY)
                    --ye;
                else if (lastDir != BottomToTop && std::abs(lastY - (ye - 1)) > 1)
                    ++ye;
            }
            draw(y, std::max(ye, y + 1));
            lastDir = BottomToTop;
            lastY = y;
        } else {
            continue;
        }
        after = true;
    }
    if (rows)
        column(x, u0, u1);
    if (after) {
        m_lastX = x;
        m_lastY = lastY;
        m_lastDir = lastDir;
        m_lastAxisAligned = true;
    }
}

inline bool CosmeticRaster::point(int x, int y) {
    x += m_dx;
    y += m_dy;
    if (!m_bits || x < 0 || x >= m_width || y < 0 || y >= m_height)
        return false;
    pixel(x, y);
    return true;
}

inline bool CosmeticRaster::stroke(const int *xy, std::size_t n, int dx, int dy) {
    // on the image: the stroker clips lines that leave it
    bool off = false;
    std::size_t k = 0;
#ifdef __SSE2__
    {
        // two points at a time: a coordinate off when below 0 or not below the image's size
        const __m128i shift = _mm_set_epi32(dy, dx, dy, dx), size = _mm_set_epi32(m_height, m_width, m_height, m_width);
        __m128i in = _mm_set1_epi32(-1);
        for (; k + 2 <= n; k += 2) {
            const __m128i v = _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(xy + 2 * k)), shift);
            in = _mm_and_si128(in, _mm_andnot_si128(_mm_cmplt_epi32(v, _mm_setzero_si128()), _mm_cmplt_epi32(v, size)));
        }
        off = _mm_movemask_epi8(in) != 0xffff;
    }
#endif
    for (; k < n; ++k)
        off |= static_cast<unsigned>(xy[2 * k] + dx) >= static_cast<unsigned>(m_width) ||
               static_cast<unsigned>(xy[2 * k + 1] + dy) >= static_cast<unsigned>(m_height);
    if (off)
        return false;
    m_lastX = m_lastY = INT_MIN;
    m_lastDir = 0;
    m_lastAxisAligned = false;
    int caps = CapBegin, endCap = CapEnd;
    // a line that ends where it starts is drawn closed: no caps, and it starts as if its last segment had just
    // been drawn
    if (xy[0] == xy[2 * n - 2] && xy[1] == xy[2 * n - 1]) {
        if (n < 3)
            return true; // one pixel twice: nothing
        lastPixelOf((xy[2 * n - 4] + dx) * 64, (xy[2 * n - 3] + dy) * 64, (xy[0] + dx) * 64, (xy[1] + dy) * 64);
        caps = endCap = 0;
    }
    for (std::size_t k = 1; k < n;) {
        // whole-pixel points: a segment that draws nothing has no length, so the next one starts at its end
        const int x1 = xy[2 * k - 2] + dx, y1 = xy[2 * k - 1] + dy, x2 = xy[2 * k] + dx, y2 = xy[2 * k + 1] + dy;
        if (x1 == x2 && (m_lastX == x1 || m_lastX == INT_MIN)) {
            // the segments up to the column's last point at once
            std::size_t e = k + 1;
            while (e < n && xy[2 * e] + dx == x1)
                ++e;
            columnSegments(x1, xy + 2 * k - 1, 2, e - k + 1, dy, caps, e == n ? endCap : 0);
            k = e;
        } else {
            if (k == n - 1)
                caps |= endCap;
            if (x1 == x2)
                vertical(x1, y1, y2, caps);
            else
                segment(x1 * 64, y1 * 64, x2 * 64, y2 * 64, caps);
            ++k;
        }
        caps = 0;
    }
    return true;
}

// One segment in 26.6 coordinates: the pixels along its major axis, each row's or column's pixel where the line
// crosses it, the last pixel of the segment before neither repeated nor left out of a corner.
inline bool CosmeticRaster::segment(int x1, int y1, int x2, int y2, int caps) {
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    int lx = m_lastX, ly = m_lastY;
    bool drew = false;
    if (dx < dy) {
        int dir = TopToBottom;
        bool swapped = false;
        if (y1 > y2) {
            swapped = true;
            std::swap(y1, y2);
            std::swap(x1, x2);
            caps = cosmetic_detail::swapCaps(caps);
            dir = BottomToTop;
        }
        const int xinc = cosmetic_detail::fixedDiv(x2 - x1, y2 - y1);
        int x = x1 * (1 << 10);
        if ((m_lastDir ^ VerticalMask) == dir)
            caps |= swapped ? CapEnd : CapBegin;
        cosmetic_detail::capAdjust(caps, y1, y2, x, xinc);
        int y = (y1 + 32) >> 6;
        int ys = (y2 + 32) >> 6;
        const int round = xinc > 0 ? 32 : 0;
        if ((caps & CapBegin) && m_lastY == y + 1)
            ++y;
        if (y != ys) {
            x += ((y * (1 << 6)) + round - y1) * xinc >> 6;
            int fx = x >> 16, fy = y;
            lx = (x + (ys - y - 1) * xinc) >> 16;
            ly = ys - 1;
            if (swapped) {
                std::swap(fx, lx);
                std::swap(fy, ly);
            }
            const bool axisAligned = std::abs(xinc) < (1 << 14);
            if (m_lastX > INT_MIN) {
                if (fx == m_lastX && fy == m_lastY) {
                    if (swapped) {
                        --ys;
                    } else {
                        ++y;
                        x += xinc;
                    }
                } else if (m_lastDir != dir &&
                           ((axisAligned && m_lastAxisAligned && m_lastX != fx && m_lastY != fy) ||
                            std::abs(m_lastX - fx) > 1 || std::abs(m_lastY - fy) > 1)) {
                    if (swapped) {
                        ++ys;
                    } else {
                        --y;
                        x -= xinc;
                    }
                } else if (m_lastDir == dir && std::abs(m_lastX - fx) <= 1 && std::abs(m_lastY - fy) > 1) {
                    x += xinc >> 1;
                    lx = swapped ? x >> 16 : (x + (ys - y - 1) * xinc) >> 16;
                }
            }
            m_lastDir = dir;
            m_lastAxisAligned = axisAligned;
            if (xinc == 0) {
                column(x >> 16, y, std::max(ys, y + 1));
            } else {
                do {
                    pixel(x >> 16, y);
                    x += xinc;
                } while (++y < ys);
            }
            drew = true;
        }
    } else {
        if (!dx)
            return true;
        int dir = LeftToRight;
        bool swapped = false;
        if (x1 > x2) {
            swapped = true;
            std::swap(x1, x2);
            std::swap(y1, y2);
            caps = cosmetic_detail::swapCaps(caps);
            dir = RightToLeft;
        }
        const int yinc = cosmetic_detail::fixedDiv(y2 - y1, x2 - x1);
        int y = y1 * (1 << 10);
        if ((m_lastDir ^ HorizontalMask) == dir)
            caps |= swapped ? CapEnd : CapBegin;
        cosmetic_detail::capAdjust(caps, x1, x2, y, yinc);
        int x = (x1 + 32) >> 6;
        int xs = (x2 + 32) >> 6;
        const int round = yinc > 0 ? 32 : 0;
        if ((caps & CapBegin) && m_lastX == x + 1)
            ++x;
        if (x != xs) {
            y += ((x * (1 << 6)) + round - x1) * yinc >> 6;
            int fx = x, fy = y >> 16;
            lx = xs - 1;
            ly = (y + (xs - x - 1) * yinc) >> 16;
            if (swapped) {
                std::swap(fx, lx);
                std::swap(fy, ly);
            }
            const bool axisAligned = std::abs(yinc) < (1 << 14);
            if (m_lastX > INT_MIN) {
                if (fx == m_lastX && fy == m_lastY) {
                    if (swapped) {
                        --xs;
                    } else {
                        ++x;
                        y += yinc;
                    }
                } else if (m_lastDir != dir &&
                           ((axisAligned && m_lastAxisAligned && m_lastX != fx && m_lastY != fy) ||
                            std::abs(m_lastX - fx) > 1 || std::abs(m_lastY - fy) > 1)) {
                    if (swapped) {
                        ++xs;
                    } else {
                        --x;
                        y -= yinc;
                    }
                } else if (m_lastDir == dir && std::abs(m_lastX - fx) > 1 && std::abs(m_lastY - fy) <= 1) {
                    y += yinc >> 1;
                    ly = swapped ? y >> 16 : (y + (xs - x - 1) * yinc) >> 16;
                }
            }
            m_lastDir = dir;
            m_lastAxisAligned = axisAligned;
            do {
                pixel(x, y >> 16);
                y += yinc;
            } while (++x < xs);
            drew = true;
        }
    }
    m_lastX = lx;
    m_lastY = ly;
    return drew;
}

// The last pixel and direction segment() leaves for (x1, y1) to (x2, y2) in 26.6, without drawing it.
inline void CosmeticRaster::lastPixelOf(int x1, int y1, int x2, int y2) {
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    if (dx < dy) {
        const bool swapped = y1 > y2;
        if (swapped) {
            std::swap(y1, y2);
            std::swap(x1, x2);
        }
        const int xinc = cosmetic_detail::fixedDiv(x2 - x1, y2 - y1);
        int x = x1 * (1 << 10);
        const int y = (y1 + 32) >> 6, ys = (y2 + 32) >> 6;
        if (y == ys)
            return;
        x += ((y * (1 << 6)) + (xinc > 0 ? 32 : 0) - y1) * xinc >> 6;
        if (swapped) {
            m_lastX = x >> 16;
            m_lastY = y;
            m_lastDir = BottomToTop;
        } else {
            m_lastX = (x + (ys - y - 1) * xinc) >> 16;
            m_lastY = ys - 1;
            m_lastDir = TopToBottom;
        }
        m_lastAxisAligned = std::abs(xinc) < (1 << 14);
    } else {
        if (!dx)
            return;
        const bool swapped = x1 > x2;
        if (swapped) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int yinc = cosmetic_detail::fixedDiv(y2 - y1, x2 - x1);
        int y = y1 * (1 << 10);
        const int x = (x1 + 32) >> 6, xs = (x2 + 32) >> 6;
        if (x == xs)
            return;
        y += ((x * (1 << 6)) + (yinc > 0 ? 32 : 0) - x1) * yinc >> 6;
        if (swapped) {
            m_lastX = x;
            m_lastY = y >> 16;
            m_lastDir = RightToLeft;
        } else {
            m_lastX = xs - 1;
            m_lastY = (y + (xs - x - 1) * yinc) >> 16;
            m_lastDir = LeftToRight;
        }
        m_lastAxisAligned = std::abs(yinc) < (1 << 14);
    }
}

// segment() for whole-pixel points in one column: no step across, the end rows by the same rules.
inline void CosmeticRaster::vertical(int x, int y1, int y2, int caps) {
    if (y1 == y2)
        return;
    const bool after = m_lastX > INT_MIN;
    if (y1 < y2) {
        if (m_lastDir == BottomToTop)
            caps |= CapBegin;
        int y = y1;
        const int ys = caps & CapEnd ? y2 + 1 : y2;
        if ((caps & CapBegin) && m_lastY == y + 1)
            ++y;
        if (y == ys)
            return;
        if (after) {
            if (x == m_lastX && y == m_lastY)
                ++y;
            else if (m_lastDir != TopToBottom && ((m_lastAxisAligned && m_lastX != x && m_lastY != y) ||
                                                  std::abs(m_lastX - x) > 1 || std::abs(m_lastY - y) > 1))
                --y;
        }
        column(x, y, std::max(ys, y + 1));
        m_lastDir = TopToBottom;
        m_lastY = ys - 1;
    } else {
        // upwards: drawn from the bottom row, the caps swapped
        int swapped = cosmetic_detail::swapCaps(caps);
        if (m_lastDir == TopToBottom)
            swapped |= CapEnd;
        int y = y2;
        int ys = swapped & CapEnd ? y1 + 1 : y1;
        if ((swapped & CapBegin) && m_lastY == y + 1)
            ++y;
        if (y == ys)
            return;
        const int first = ys - 1;
        if (after) {
            if (x == m_lastX && first == m_lastY)
                --ys;
            else if (m_lastDir != BottomToTop && ((m_lastAxisAligned && m_lastX != x && m_lastY != first) ||
                                                  std::abs(m_lastX - x) > 1 || std::abs(m_lastY - first) > 1))
                ++ys;
        }
        column(x, y, std::max(ys, y + 1));
        m_lastDir = BottomToTop;
        m_lastY = y;
    }
    m_lastX = x;
    m_lastAxisAligned = true;
}

} // namespace platform::chart
