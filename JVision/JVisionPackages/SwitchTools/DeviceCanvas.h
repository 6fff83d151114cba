#pragma once
// The few canvas rules the switching devices draw by: a line that leaves out its end point, a
// rectangle outlined on its left and top edges and one pixel inside its right and bottom ones
// (filled with the painter's brush), and the raised frame of an element under the mouse.
#include <QColor>

class QPainter;

namespace switchtools {

// From (x1, y1) to (x2, y2) with the painter's pen, the end point itself not drawn.
void CanvasLine(QPainter &canvas, int x1, int y1, int x2, int y2);
// The rectangle (left, top)-(right, bottom): outline with the pen, inside with the brush; the
// corners may come in any order.
void CanvasRectangle(QPainter &canvas, int left, int top, int right, int bottom);
// The hover frame of an element of that size: white along the top and left edges (to width and
// height, or one pixel less with shortWhite), grey (0x00808080) along the right and bottom ones.
void HoverFrame(QPainter &canvas, int width, int height, bool shortWhite = false);
// The solid 1-pixel pen of a direction glyph on a 24 x 24 button face (filled first).
void BeginGlyph(QPainter &canvas);

} // namespace switchtools
