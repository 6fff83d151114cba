/*
 * Gives the device drawings their lines, rectangles, hover frame and glyph background on a
 * QPainter. CanvasLine and BeginGlyph leave their changes in the painter, while HoverFrame
 * restores its state.
 */
#include "DeviceCanvas.h"

#include "PlainCanvas.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace switchtools {

void CanvasLine(QPainter &canvas, int x1, int y1, int x2, int y2) {
    QPen pen = canvas.pen();
    if (pen.width() > 1 && pen.capStyle() != Qt::RoundCap) {
        // A wide line ends round.
        pen.setCapStyle(Qt::RoundCap);
        canvas.setPen(pen);
    }
    PainterCanvas(canvas).Polyline({QPoint(x1, y1), QPoint(x2, y2)});
}

void CanvasRectangle(QPainter &canvas, int left, int top, int right, int bottom) {
    // A rectangle without width or height covers no pixel, so not even its outline may appear.
    if (left == right || top == bottom)
        return;
    PainterCanvas(canvas).Rectangle(QPoint(left, top), QPoint(right, bottom));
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
    // Drawn after the white edges, so grey wins where they meet: at width 50 the white top covers
    // x 0 to 49, and pixel (49, 0) turns grey.
    CanvasLine(canvas, width - 1, 0, width - 1, height - 1);
    CanvasLine(canvas, width - 1, height - 1, 0, height - 1);
    canvas.restore();
}

void BeginGlyph(QPainter &canvas) {
    // Taken before the pen is replaced: the caller chooses the glyph's colour through the current
    // pen.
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
