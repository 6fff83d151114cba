#include "DeviceCanvas.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <algorithm>
#include <cstdlib>

namespace switchtools {

void CanvasLine(QPainter &canvas, int x1, int y1, int x2, int y2) {
    if (x1 == x2 && y1 == y2)
        return;
    QPen pen = canvas.pen();
    if (pen.style() == Qt::NoPen)
        return;
    if (pen.width() > 1) {
        // A wide line ends round.
        if (pen.capStyle() != Qt::RoundCap) {
            pen.setCapStyle(Qt::RoundCap);
            canvas.setPen(pen);
        }
        canvas.drawLine(x1, y1, x2, y2);
        return;
    }
    // A thin line: the pixels from the start point on, the end point left out, whatever the
    // direction of the line.
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    QPolygon points;
    points.reserve(std::max(dx, -dy));
    while (x != x2 || y != y2) {
        points << QPoint(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    QPen dot = pen;
    dot.setWidth(1);
    dot.setCapStyle(Qt::SquareCap);
    canvas.setPen(dot);
    canvas.drawPoints(points);
    canvas.setPen(pen);
}

void CanvasRectangle(QPainter &canvas, int left, int top, int right, int bottom) {
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (right - left < 1 || bottom - top < 1)
        return;
    QPen pen = canvas.pen();
    if (pen.joinStyle() != Qt::MiterJoin) {
        pen.setJoinStyle(Qt::MiterJoin);
        canvas.setPen(pen);
    }
    if (right - left == 1 || bottom - top == 1) {
        // One pixel wide or high: the outline is all there is.
        if (pen.style() != Qt::NoPen)
            canvas.fillRect(QRect(left, top, right - left, bottom - top), pen.color());
        return;
    }
    canvas.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

void HoverFrame(QPainter &canvas, int width, int height, bool shortWhite) {
    canvas.save();
    QPen pen(QColor(255, 255, 255));
    pen.setWidth(1);
    canvas.setPen(pen);
    const int w = shortWhite ? width - 1 : width;
    const int h = shortWhite ? height - 1 : height;
    CanvasLine(canvas, 0, 0, w, 0);
    CanvasLine(canvas, 0, 0, 0, h);
    pen.setColor(QColor(0x80, 0x80, 0x80));
    canvas.setPen(pen);
    CanvasLine(canvas, width - 1, 0, width - 1, height - 1);
    CanvasLine(canvas, width - 1, height - 1, 0, height - 1);
    canvas.restore();
}

void BeginGlyph(QPainter &canvas) {
    const QColor ink = canvas.pen().color();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.fillRect(QRect(0, 0, 24, 24), QApplication::palette().color(QPalette::Button));
    QPen pen(ink);
    pen.setWidth(1);
    pen.setStyle(Qt::SolidLine);
    canvas.setPen(pen);
    canvas.setBrush(Qt::NoBrush);
}

} // namespace switchtools
