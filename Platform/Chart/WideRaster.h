#pragma once
// Two-pixel solid lines written straight into a 32-bit raster image, pixel for pixel as QPainter draws them
// with a pen of width 2, flat caps and bevel joins, and their square end dots (drawPoint with square caps), for
// the shapes a thinned chart line mostly has: lines through pixel centres that stay in one pixel column or step
// to the next columns by a row at most. Other lines are left to the painter.
// All inline: the builds that compile the chart layer's sources themselves need no other file.
#include "Platform/Chart/RasterTarget.h"

#include <QPointF>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace platform::chart {

class WideRaster {
public:
    // As RasterTarget::take: false, draw through the painter.
    bool begin(QPainter &p, const QColor &color) { return m_t.take(p, color); }
    bool active() const { return m_t.bits != nullptr; }

    // The line of n >= 2 logical points with its square dots at both ends, as the chart draws it; false (nothing
    // drawn) when it has to go through the painter: a point not on a pixel centre, a column left out or a step
    // of more than one row between columns, a column with a single point between two others, a stroke that
    // would reach past the image, or an end dot the painter draws otherwise.
    bool line(const QPointF *pts, std::size_t n) {
        if (!m_t.bits || n < 2)
            return false;
        if (m_xy.size() < 2 * n)
            m_xy.resize(2 * n);
        int *xy = m_xy.data();
        for (std::size_t k = 0; k < n; ++k)
            if (!toDevice(pts[k], xy[2 * k], xy[2 * k + 1]))
                return false;
        // the stroke of column c covers columns c - 1 .. c + 1 half each side
        const int first = xy[0], last = xy[2 * n - 2];
        if (first < 1 || last > m_t.width - 2 || !dotTaken(xy[0], xy[1]) || !dotTaken(last, xy[2 * n - 1]))
            return false;
        // the columns: runs of points, each column one to the right of the one before and a row at most from it
        m_runs.clear();
        std::size_t begin = 0;
        for (std::size_t k = 1; k <= n; ++k) {
            if (k < n && xy[2 * k] == xy[2 * k - 2])
                continue;
            if (k < n && (xy[2 * k] != xy[2 * k - 2] + 1 || std::abs(xy[2 * k + 1] - xy[2 * k - 1]) > 1))
                return false;
            m_runs.push_back({begin, k});
            begin = k;
        }
        // Where the line moves to the next column, the joins add a few pixels by the way it comes and goes
        // (up, down, or not at all at the line's ends): a column between two others has to move.
        const std::size_t runs = m_runs.size();
        for (std::size_t j = 0; j < runs; ++j) {
            Run &run = m_runs[j];
            run.lo = run.hi = xy[2 * run.begin + 1];
            for (std::size_t k = run.begin + 1; k < run.end; ++k) {
                run.lo = std::min(run.lo, xy[2 * k + 1]);
                run.hi = std::max(run.hi, xy[2 * k + 1]);
            }
            run.moves = run.lo != run.hi;
            if (!run.moves && j > 0 && j + 1 < runs)
                return false;
        }
        for (std::size_t j = 0; j + 1 < runs; ++j) {
            const std::size_t a = m_runs[j].end - 1, b = a + 1;
            const int ra = xy[2 * a + 1], rb = xy[2 * b + 1];
            // the rows the line comes from into the step and goes to from it (the step's own rows at the ends)
            const int from = m_runs[j].moves ? nearestOtherRow(xy, a, m_runs[j].begin, -1) : ra;
            const int to = m_runs[j + 1].moves ? nearestOtherRow(xy, b, m_runs[j + 1].end, 1) : rb;
            // a step back to the row one before, or a move of one row back after it: the painter's joins there
            // depend on more of the line
            if (rb != ra && (from == rb || to == ra))
                return false;
            const int in = ra > from ? 1 : ra < from ? -1 : 0, out = to > rb ? 1 : to < rb ? -1 : 0;
            m_runs[j].step = (in + 1) * 9 + (rb - ra + 1) * 3 + out + 1;
        }
        for (std::size_t j = 0; j < runs; ++j) {
            const Run &run = m_runs[j];
            // within a column the stroke is the union of its vertical pieces (reversals end flat), from the
            // highest point to the lowest; the painter fills the pixels whose top-left corners it covers
            fill(xy[2 * run.begin], run.lo + 1, run.hi + 1);
            if (j + 1 < runs) {
                const Extra &e = kExtras[run.step];
                const int x = xy[2 * run.end - 2], y = xy[2 * run.end - 1];
                for (int q = 0; q < e.n; ++q)
                    pixel(x + e.dx[q], y + e.dy[q]);
            }
        }
        fill(xy[0], xy[1], xy[1] + 2);
        fill(last, xy[2 * n - 1], xy[2 * n - 1] + 2);
        return true;
    }

    // The square dot of a two-pixel pen at a logical pixel centre; false (nothing drawn) for a point not on a
    // centre or a dot the painter draws otherwise.
    bool dot(const QPointF &pt) {
        int c = 0, r = 0;
        if (!m_t.bits || !toDevice(pt, c, r) || !dotTaken(c, r))
            return false;
        fill(c, r, r + 2);
        return true;
    }

private:
    struct Run {
        std::size_t begin, end; // points of one column
        int lo = 0, hi = 0;     // its rows
        bool moves = false;     // lo != hi
        int step = 0;           // the pixels of the step to the next column: index in kExtras
    };
    // Pixels a step to the next column adds to the columns' strokes and the end dots, from the pixel of the
    // step's first point, by the way the line comes into that point (-1 up, 1 down, 0 from nowhere), the step's
    // rows and the way the line goes on from the step's end.
    struct Extra {
        int n;
        signed char dx[3], dy[3];
    };
    static constexpr Extra kExtras[27] = {
        {3, {0, 0, 1}, {-1, 0, 0}},  // in up, step up, out up
        {2, {0, 0}, {-1, 0}},        // in up, step up, end
        {3, {0, 0, 1}, {-1, 0, -1}}, // in up, step up, out down
        {1, {0}, {0}},               // in up, level, out up
        {1, {0}, {0}},               // in up, level, end
        {3, {0, 1, 2}, {0, 0, 0}},   // in up, level, out down
        {1, {0}, {0}},               // in up, step down, out up
        {2, {0, 1}, {0, 0}},         // in up, step down, end
        {2, {0, 1}, {0, 0}},         // in up, step down, out down
        {1, {0}, {-1}},              // start, step up, out up
        {1, {0}, {-1}},              // start, step up, end
        {2, {0, 1}, {-1, -1}},       // start, step up, out down
        {0, {}, {}},                 // start, level, out up
        {0, {}, {}},                 // start, level, end
        {1, {2}, {0}},               // start, level, out down
        {0, {}, {}},                 // start, step down, out up
        {0, {}, {}},                 // start, step down, end
        {0, {}, {}},                 // start, step down, out down
        {0, {}, {}},                 // in down, step up, out up
        {0, {}, {}},                 // in down, step up, end
        {0, {}, {}},                 // in down, step up, out down
        {1, {1}, {1}},               // in down, level, out up
        {0, {}, {}},                 // in down, level, end
        {1, {2}, {0}},               // in down, level, out down
        {1, {0}, {1}},               // in down, step down, out up
        {1, {0}, {1}},               // in down, step down, end
        {2, {0, 1}, {1, 1}},         // in down, step down, out down
    };

    // The row of the nearest point before k (step -1, back to stop) or after it (step 1, up to stop) on another
    // row than k's; the run moves, so there is one.
    static int nearestOtherRow(const int *xy, std::size_t k, std::size_t stop, int step) {
        const int row = xy[2 * k + 1];
        for (std::size_t q = k;;) {
            if (step < 0 && q == stop)
                break;
            q += step;
            if (step > 0 && q >= stop)
                break;
            if (xy[2 * q + 1] != row)
                return xy[2 * q + 1];
        }
        return row;
    }
    // The painter draws the dots of a few columns one pixel wider (its own rounding there): those and dots
    // near the clip's edges are left to it (the clip lies on the image).
    bool dotTaken(int c, int r) const {
        if (c + 2 < m_t.cx0 || c - 1 > m_t.cx1 || r + 2 < m_t.cy0 || r - 1 > m_t.cy1)
            return true; // clipped away
        if (c - 1 < m_t.cx0 || c + 2 > m_t.cx1 || r - 1 < m_t.cy0 || r + 2 > m_t.cy1)
            return false;
        return c != 16 && c != 32 && c != 1024 && c != 2048;
    }
    void pixel(int x, int y) {
        if (x >= m_t.cx0 && x <= m_t.cx1 && y >= m_t.cy0 && y <= m_t.cy1)
            m_t.bits[y * m_t.stride + x] = m_t.color;
    }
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
    std::vector<int> m_xy;  // the device points of the current line
    std::vector<Run> m_runs;
};

} // namespace platform::chart
