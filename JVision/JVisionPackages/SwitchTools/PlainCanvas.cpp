#include "PlainCanvas.h"

#include "Platform/Color.h"

#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

// The box x1..x2-1, y1..y2-1 as the path a painter outlines (its last column and row are those the
// pen's centre runs through).
QRectF OldBox(QPoint a, QPoint b) {
    const int x1 = std::min(a.x(), b.x()), x2 = std::max(a.x(), b.x());
    const int y1 = std::min(a.y(), b.y()), y2 = std::max(a.y(), b.y());
    return QRectF(x1, y1, std::max(0, x2 - x1 - 1), std::max(0, y2 - y1 - 1));
}

// The angle of a point seen from the centre, in sixteenths of a degree counter-clockwise on the
// screen (y grows downwards).
int ScreenAngle16(QPointF centre, QPoint p) {
    const double a = std::atan2(centre.y() - p.y(), p.x() - centre.x()) * 180.0 / std::numbers::pi;
    return static_cast<int>(std::lround((a < 0 ? a + 360.0 : a) * 16.0));
}

} // namespace

PainterCanvas::PainterCanvas(QPainter &painter) : p_(painter) {
    p_.setRenderHint(QPainter::Antialiasing, false);
}

void PainterCanvas::SetPen(TColor color, int width, int style) {
    static const Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                           Qt::DashDotDotLine};
    QPen pen(platform::color::toQColor(color));
    pen.setWidth(std::max(width, 0));
    pen.setStyle(style >= 0 && style < 5 ? kStyles[style] : Qt::SolidLine);
    // Thin lines end flat like the old cosmetic pen, thick ones round like its geometric pen.
    pen.setCapStyle(width > 1 ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(width > 1 ? Qt::RoundJoin : Qt::MiterJoin);
    p_.setPen(pen);
}

void PainterCanvas::SetBrush(bool solid, TColor color) {
    if (solid)
        p_.setBrush(QBrush(platform::color::toQColor(color)));
    else
        p_.setBrush(Qt::NoBrush);
}

void PainterCanvas::Polyline(const QVector<QPoint> &points) {
    const QPen pen = p_.pen();
    if (pen.style() != Qt::SolidLine || pen.width() > 1) {
        p_.drawPolyline(points.data(), points.size());
        return;
    }
    // A thin solid line: the pixels of each segment from its start on, its end left out (the next
    // segment starts there), whatever the direction; the painter's own thin line leaves out the
    // last pixel in an order of its own.
    QPolygon dots;
    for (qsizetype i = 1; i < points.size(); ++i) {
        int x = points[i - 1].x(), y = points[i - 1].y();
        const int x2 = points[i].x(), y2 = points[i].y();
        const int dx = std::abs(x2 - x), dy = -std::abs(y2 - y);
        const int sx = x < x2 ? 1 : -1, sy = y < y2 ? 1 : -1;
        int err = dx + dy;
        while (x != x2 || y != y2) {
            dots << QPoint(x, y);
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
    }
    QPen dot = pen;
    dot.setWidth(1);
    dot.setCapStyle(Qt::SquareCap);
    p_.setPen(dot);
    p_.drawPoints(dots);
    p_.setPen(pen);
}

void PainterCanvas::Polygon(const QVector<QPoint> &points) {
    p_.drawPolygon(points.data(), points.size(), Qt::OddEvenFill);
}

void PainterCanvas::Ellipse(QPoint a, QPoint b) {
    p_.drawEllipse(OldBox(a, b));
}

void PainterCanvas::Rectangle(QPoint a, QPoint b) {
    p_.drawRect(OldBox(a, b));
}

void PainterCanvas::Arc(QPoint a, QPoint b, QPoint start, QPoint end) {
    const QRectF box = OldBox(a, b);
    const QPointF centre((a.x() + b.x()) / 2.0, (a.y() + b.y()) / 2.0);
    const int from = ScreenAngle16(centre, start);
    int span = ScreenAngle16(centre, end) - from;
    if (span <= 0)
        span += 360 * 16;
    p_.drawArc(box, from, span);
}
