/*
 * Paints one bar in layers: background, fill or hatching, border lines, frame and text, each over
 * the one before. The range is checked once at the start, and both the fill and the lines depend
 * on it, since fraction divides by its width.
 */
#include "HxBarDraw.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// The fraction of the range at v, clamped to 0..1.
double fraction(double v, double min, double max) {
    // Infinities and NaN give an empty bar; a NaN would otherwise pass through the clamp.
    if (!std::isfinite(v))
        return 0;
    return std::clamp((v - min) / (max - min), 0.0, 1.0);
}

} // namespace

void DrawHxBar(QPainter &p, const QRect &r, const THxBarLook &look) {
    if (r.width() <= 0 || r.height() <= 0)
        return;
    p.save();
    p.fillRect(r, look.backColor);
    // Rules out a zero or negative width before any division; with such a range the background,
    // frame and text are still drawn.
    const bool range = look.max > look.min && std::isfinite(look.min) && std::isfinite(look.max);
    const QRect inner = r.adjusted(1, 1, -1, -1);
    if (!look.value) {
        p.fillRect(inner, QBrush(QColor(128, 128, 128), Qt::BDiagPattern));
    } else if (range) {
        const double f = fraction(*look.value, look.min, look.max);
        QRectF fill;
        if (look.vertical) {
            const double h = inner.height() * f;
            // A vertical bar grows from the bottom: with an inner height of 98 and a fraction of
            // 0.25 the fill is 24.5 high and starts 73.5 below the inner top.
            fill = QRectF(inner.left(), inner.top() + inner.height() - h, inner.width(), h);
        } else {
            fill = QRectF(inner.left(), inner.top(), inner.width() * f, inner.height());
        }
        p.fillRect(fill, look.barColor);
    }
    if (range && look.value) {
        for (const THxBarLook::Line &line : look.lines) {
            // A border outside the scale is skipped, not clamped to its edge. Written as a
            // negation, the test also skips a NaN border.
            if (!(line.value >= look.min && line.value <= look.max))
                continue;
            const double f = fraction(line.value, look.min, look.max);
            p.setPen(QPen(line.color, look.lineWidth));
            if (look.vertical) {
                const double y = inner.top() + inner.height() * (1 - f);
                p.drawLine(QPointF(r.left(), y), QPointF(r.right() + 1, y));
            } else {
                const double x = inner.left() + inner.width() * f;
                p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom() + 1));
            }
        }
    }
    p.setPen(look.frameColor);
    p.setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's size, so it is
    // shrunk to stay inside r.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    const QString text = look.value ? look.valueText : look.mark;
    if (!text.isEmpty()) {
        if (p.font() != look.font)
            p.setFont(look.font);
        p.setPen(look.textColor);
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    p.restore();
}
