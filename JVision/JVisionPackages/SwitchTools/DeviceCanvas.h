#pragma once
// What the switching devices draw with, on the painter's pen and brush: a line and a rectangle by
// the rules of the old canvas (PlainCanvas), the raised frame of an element under the mouse and
// the button face of a direction glyph.
#include <QColor>

class QPainter;

namespace switchtools {

// From (x1, y1) to (x2, y2) with the painter's pen, the end point itself not drawn.
void CanvasLine(QPainter &canvas, int x1, int y1, int x2, int y2);
// The rectangle (left, top)-(right, bottom), covering left..right-1 and top..bottom-1: outline
// with the pen, inside with the brush; the corners may come in any order.
void CanvasRectangle(QPainter &canvas, int left, int top, int right, int bottom);
// The hover frame of an element of that size: white along the top and left edges (to width and
// height, or one pixel less with shortWhite), grey (0x00808080) along the right and bottom ones.
void HoverFrame(QPainter &canvas, int width, int height, bool shortWhite = false);
// The solid 1-pixel pen of a direction glyph on a 24 x 24 button face (filled first).
void BeginGlyph(QPainter &canvas);

} // namespace switchtools
