/*
 * Draws a straight, cornered or diagonal line with an optional shape at each end, for the element
 * and for the previews of its property form alike. DrawLine places the two ends, lets ShapeOf turn
 * each into points, then draws the line and after it the shapes. The element's paintEvent first
 * asks SizeForPaint which size the options need, resizes to it and then draws. ShowEditWindow runs
 * the form, which changes Option. After a change of direction directionChanged_ and lastDirection_
 * let the next paint choose a start size, so the flag may be cleared only after that size is
 * known.
 */
#include "lPenUnit.h"

#include "SwitchToolsRegisterAllClasses.h"
#include "lPenForm.h"

#include <QPainter>
#include <algorithm>

namespace {

using D = TLLines::TDirection;
using A = TLLines::TArrowType;

int R(double v) {
    return switchtools::Round(v);
}
using switchtools::Div;

// One end of the line: its shape type, tip, inward axis u, cross axis v, length and half-width.
struct End {
    A type = TLLines::atNone;
    bool fill = false;
    // u points from the tip into the line and v across it, so one set of formulas serves every
    // straight and cornered direction. At the right end of a horizontal line u is (-1, 0), and tip
    // + length * u lies to the left of the tip.
    QPoint tip, u, v;
    int length = 0;
    // Measured from the axis to one side, so the shape is 2 * half across.
    int half = 0;
    int barbHalf = 0; // half-width of the simple arrow's barbs

    bool HasShape() const { return type != TLLines::atNone; }
    // Depth of the notch in the back of the poly arrow, counted from the tip: a length of 12 gives
    // 8.
    int Notch() const { return R(2.0 * length / 3.0); }
    // Where the line ends when this end has a shape.
    QPoint LineEnd() const {
        // The line stops where the shape begins, so it does not show through an unfilled one. A
        // simple arrow has no area, so its line runs on to the tip, and for a poly arrow it ends
        // in the notch.
        switch (type) {
        case TLLines::atSimpleArrow:
            return tip;
        case TLLines::atPolyArrow:
            return tip + Notch() * u;
        default:
            return tip + length * u;
        }
    }
};

// A shape to draw at an end.
struct Shape {
    // A default Shape has kind None and DrawShape skips it, so an end without a shape needs no
    // special case.
    enum Kind { None, Polyline, Polygon, Ellipse, Rectangle } kind = None;
    QVector<QPoint> points; // for boxes: the two corners
    bool fill = false;
};

Shape ShapeOf(const End &e) {
    Shape s;
    s.fill = e.fill;
    const QPoint b1 = e.tip + e.length * e.u - e.barbHalf * e.v;
    const QPoint b2 = e.tip + e.length * e.u + e.barbHalf * e.v;
    // With tip (2, 10), u right, v down, length 12 and half 4, c1 is (14, 6) and c2 is (14, 14).
    const QPoint c1 = e.tip + e.length * e.u - e.half * e.v;
    const QPoint c2 = e.tip + e.length * e.u + e.half * e.v;
    switch (e.type) {
    case TLLines::atSimpleArrow:
        s.kind = Shape::Polyline;
        s.points = {b1, e.tip, b2};
        break;
    case TLLines::atTriangularArrow:
        s.kind = Shape::Polygon;
        s.points = {c1, e.tip, c2};
        break;
    case TLLines::atPolyArrow:
        s.kind = Shape::Polygon;
        // For the same example the third point is the notch at (2 + 8, 10) = (10, 10).
        s.points = {e.tip, c1, e.tip + e.Notch() * e.u, c2};
        break;
    case TLLines::atEllipticArrow:
        s.kind = Shape::Ellipse;
        // The corners are not sorted: at a right or lower end u is negative, so the second corner
        // has the smaller coordinate along the line.
        s.points = {e.tip - e.half * e.v, e.tip + e.length * e.u + e.half * e.v};
        break;
    case TLLines::atRectArrow:
        s.kind = Shape::Rectangle;
        s.points = {e.tip - e.half * e.v, e.tip + e.length * e.u + e.half * e.v};
        break;
    default:
        break;
    }
    return s;
}

void DrawShape(platform::gdi::Canvas &c, const Shape &s) {
    switch (s.kind) {
    case Shape::Polyline:
        c.Polyline(s.points);
        break;
    case Shape::Polygon:
        c.Polygon(s.points);
        break;
    case Shape::Ellipse:
        c.Ellipse(s.points[0], s.points[1]);
        break;
    case Shape::Rectangle:
        c.Rectangle(s.points[0], s.points[1]);
        break;
    case Shape::None:
        break;
    }
}

QPoint Pt(int x, int y) {
    return QPoint(x, y);
}

// The line's pen: style 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, any other solid.
void SetLinePen(platform::gdi::Canvas &c, TColor color, int width, int style) {
    using platform::gdi::PenStyle;
    // The range check comes before the cast, so a stored number outside 0 to 4 never becomes an
    // undefined pen style.
    c.SetPen(platform::gdi::Pen{color, width, style >= 0 && style <= 4 ? PenStyle(style) : PenStyle::Solid});
}

void SetShapeBrush(platform::gdi::Canvas &c, bool solid, TColor color) {
    c.SetBrush(
        platform::gdi::Brush{color, solid ? platform::gdi::BrushStyle::Solid : platform::gdi::BrushStyle::Clear});
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Drawing

void DrawLine(platform::gdi::Canvas &canvas, int W, int H, const TLineOption &o, double s) {
    // The arrow sizes are multiplied by the scale here, while W and H are taken as the finished
    // size in pixels.
    const int LW = R(o.LeftArrowWidth * s), LH = R(o.LeftArrowHeight * s);
    const int RW = R(o.RightArrowWidth * s), RH = R(o.RightArrowHeight * s);
    const int cx = Div(W, 2), cy = Div(H, 2);
    // Moves the tips in from the border to leave room for the pen's thickness; a pen of 3 gives 2.
    const int t = R(2.0 * o.PenWidth / 3.0);
    SetLinePen(canvas, o.PenColor, R(o.PenWidth * s), o.LineType);

    End e1, e2;
    // "Left" options belong to the first end: the left one of a horizontal line, the upper one of
    // a vertical line, and the lower one for ddLUCorner.
    e1.type = o.LeftArrowType;
    e1.fill = o.LeftArrowFill;
    e1.length = LW;
    e1.half = LH;
    e2.type = o.RightArrowType;
    e2.fill = o.RightArrowFill;
    e2.length = RW;
    e2.half = RH;
    const bool on1 = e1.HasShape(), on2 = e2.HasShape();
    const QPoint right(1, 0), left(-1, 0), down(0, 1), up(0, -1);

    QPoint first, corner, second;
    bool hasCorner = true;
    bool diagonal = false;
    switch (o.Direction) {
    case TLLines::ddHorizontal:
        hasCorner = false;
        // Without a shape the line runs from edge to edge; with one, LineEnd() replaces this point
        // further down.
        first = Pt(0, cy);
        second = Pt(W, cy);
        e1.tip = Pt(t, cy), e1.u = right, e1.v = down;
        e2.tip = Pt(W - t, cy), e2.u = left, e2.v = down;
        break;
    case TLLines::ddVertical:
        hasCorner = false;
        first = Pt(cx, 1);
        second = Pt(cx, H);
        e1.tip = Pt(cx, t), e1.u = down, e1.v = right;
        e2.tip = Pt(cx, H - t), e2.u = up, e2.v = right;
        break;
    case TLLines::ddLUCorner: {
        // Each leg moves inwards by the half-width of the shape it carries, which would otherwise
        // stick out of the box. With t = 1 and LH = 4 the vertical leg stands at x = 5 and its
        // shape covers x = 1 to 9.
        const int x = on1 ? LH + t : t, y = on2 ? RH + t : t;
        first = Pt(x, H - t), corner = Pt(x, y), second = Pt(W - t, y);
        e1.tip = first, e1.u = up, e1.v = right;
        e2.tip = second, e2.u = left, e2.v = down;
        break;
    }
    case TLLines::ddRUCorner: {
        const int y = on1 ? LH + t : t, x = on2 ? W - RH - t : W - t;
        first = Pt(t, y), corner = Pt(x, y), second = Pt(x, H - t);
        e1.tip = first, e1.u = right, e1.v = down;
        e2.tip = second, e2.u = up, e2.v = right;
        break;
    }
    case TLLines::ddLDCorner: {
        const int y = on1 ? H - LH - t : H - t, x = on2 ? W - RH - t : W - t;
        first = Pt(t, y), corner = Pt(x, y), second = Pt(x, t);
        e1.tip = first, e1.u = right, e1.v = down;
        e2.tip = second, e2.u = down, e2.v = right;
        break;
    }
    case TLLines::ddRDCorner: {
        const int x = on1 ? LH + t : t, y = on2 ? H - RH - t : H - t;
        first = Pt(x, t), corner = Pt(x, y), second = Pt(W - t, y);
        e1.tip = first, e1.u = down, e1.v = right;
        e2.tip = second, e2.u = left, e2.v = down;
        break;
    }
    case TLLines::ddLeftDiagonal:
    case TLLines::ddRightDiagonal:
        // Diagonals set no tip or axes, so their ends are worked out below and must not go through
        // LineEnd() or ShapeOf().
        hasCorner = false, diagonal = true;
        break;
    }
    // Can be computed only here, when half is known. A horizontal line widens the barbs by half
    // the pen: half 4 with a pen of 2 gives 5.
    e1.barbHalf = e1.half + (o.Direction == TLLines::ddHorizontal ? Div(o.PenWidth, 2) : 0);
    e2.barbHalf = e2.half + (o.Direction == TLLines::ddHorizontal ? Div(o.PenWidth, 2) : 0);

    Shape s1, s2;
    if (diagonal) {
        // Only the ellipse and the rectangle have a shape on a diagonal; the other types draw no end.
        const bool leftDiag = o.Direction == TLLines::ddLeftDiagonal;
        first = leftDiag ? Pt(t, t) : Pt(t, H - t);
        second = leftDiag ? Pt(W - t, H - t) : Pt(W - t, t);
        auto boxEnd = [](A type, bool fill, QPoint a, QPoint b) {
            Shape s;
            if (type == TLLines::atEllipticArrow || type == TLLines::atRectArrow) {
                s.kind = type == TLLines::atEllipticArrow ? Shape::Ellipse : Shape::Rectangle;
                s.points = {a, b};
                s.fill = fill;
            }
            return s;
        };
        // The box sits in the corner of the area, and the line then starts at its centre. With LW
        // = 10, LH = 4 and t = 1 the box goes from (1, 1) to (11, 9) and the line starts at (6,
        // 5).
        s1 = leftDiag ? boxEnd(e1.type, e1.fill, Pt(t, t), Pt(LW + t, 2 * LH + t))
                      : boxEnd(e1.type, e1.fill, Pt(t, H - t), Pt(LW + t, H - 2 * LH - t));
        s2 = leftDiag ? boxEnd(e2.type, e2.fill, Pt(W - RW - t, H - 2 * RH - t), Pt(W - t, H - t))
                      : boxEnd(e2.type, e2.fill, Pt(W - RW - t, 2 * RH + t), Pt(W - t, t));
        if (s1.kind != Shape::None)
            first = leftDiag ? Pt(Div(LW, 2) + t, LH + t) : Pt(Div(LW, 2) + t, H - LH - t);
        if (s2.kind != Shape::None)
            second = leftDiag ? Pt(W - t - Div(RW, 2), H - RH - t) : Pt(W - t - Div(RW, 2), RH + t);
    } else {
        if (on1) {
            first = e1.LineEnd();
            s1 = ShapeOf(e1);
        }
        if (on2) {
            second = e2.LineEnd();
            s2 = ShapeOf(e2);
        }
    }

    if (hasCorner)
        canvas.Polyline({first, corner, second});
    else
        canvas.Polyline({first, second});

    // End shapes: the open ones with the line's pen, then the filled ones solid in the line's colour.
    const bool bothFilled = o.LeftArrowFill && o.RightArrowFill;
    SetShapeBrush(canvas, bothFilled, o.PenColor);
    // Open shapes are drawn first, while the line's own pen style is still set, so a dashed line
    // gets dashed outlines.
    for (const Shape *sh : {&s1, &s2})
        if (!sh->fill)
            DrawShape(canvas, *sh);
    if (o.LeftArrowFill || o.RightArrowFill) {
        SetShapeBrush(canvas, true, o.PenColor);
        // Style 0 gives filled shapes a solid outline whatever the line type is. The canvas keeps
        // this pen, so nothing that needs the dashed one may be drawn afterwards.
        SetLinePen(canvas, o.PenColor, R(o.PenWidth * s), 0);
        for (const Shape *sh : {&s1, &s2})
            if (sh->fill)
                DrawShape(canvas, *sh);
    }
}

int HorizontalLineHeight(const TLineOption &o, double s) {
    if (!o.HasEnds())
        return R(s * o.PenWidth);
    // The higher end decides, as both are centred on the same axis. Half-heights 4 and 3 with a
    // pen of 2 give 2 * 4 + 2 * 2 = 12 at scale 1.
    return R(s * (2 * std::max(o.LeftArrowHeight, o.RightArrowHeight) + 2 * o.PenWidth));
}

int VerticalLineWidth(const TLineOption &o, double s) {
    if (!o.HasEnds())
        return R(s * o.PenWidth);
    return R(s * 2 * std::max(o.LeftArrowHeight, o.RightArrowHeight)) + o.PenWidth;
}

// ---------------------------------------------------------------------------------------------
// The element

TLLines::TLLines(QWidget *owner) : TControl(owner) {
    resize(65, 65);
    // QWidget::update has several overloads, and qOverload<>() selects the one without arguments.
    connect(this, &TLLines::PropertyChanged, this, qOverload<>(&QWidget::update));
}

void TLLines::MovingObject(const TCBMOMovedOrResized &notifier) {
    // Only kept here; ShowEditWindow calls it after the form was closed with OK.
    notifier_ = notifier;
}

void TLLines::BaseSizeChanged(int32_t baseHeight, int32_t baseWidth) {
    baseHeight_ = baseHeight;
    baseWidth_ = baseWidth;
}

void TLLines::ScaleChanged(double scale) {
    scale_ = scale;
    // The repaint applies the scale to the size as well, because paintEvent calls SizeForPaint.
    update();
}

bool TLLines::ShowEditWindow(bool, int32_t x, int32_t y) {
    TLinesForm form(this);
    form.move(x, y);
    JVMOI::BringFormToDisplay(&form);
    switchtools::ApplyHostTransparency(&form);
    // Remembers the direction from before the edit. The form may apply a new one while exec() is
    // running, and SizeForPaint then compares the two.
    lastDirection_ = Option.Direction;
    if (form.exec() != 1)
        return false;
    if (notifier_)
        notifier_();
    return true;
}

void TLLines::GetPublishedMOPropList(TMOPropList &list) {
    list.AddProp(QStringLiteral("PenWidth"), QStringLiteral("Толщина"));
    list.AddProp(QStringLiteral("PenColor"), QStringLiteral("Цвет"));
    list.AddProp(QStringLiteral("Direction"), QStringLiteral("Направление рисования"));
    list.AddProp(QStringLiteral("LineType"), QStringLiteral("Тип линии"));
    list.AddProp(QStringLiteral("LeftArrowType"), QStringLiteral("Тип левого конца линии"));
    list.AddProp(QStringLiteral("LeftArrowWidth"), QStringLiteral("Длина левой стрелки"));
    list.AddProp(QStringLiteral("LeftArrowHeight"), QStringLiteral("Ширина левой стрелки"));
    list.AddProp(QStringLiteral("LeftArrowFill"), QStringLiteral("Закрашивать левую стрелку"));
    list.AddProp(QStringLiteral("RightArrowType"), QStringLiteral("Тип правого конца линии"));
    list.AddProp(QStringLiteral("RightArrowWidth"), QStringLiteral("Длина правой стрелки"));
    list.AddProp(QStringLiteral("RightArrowHeight"), QStringLiteral("Ширина правой стрелки"));
    list.AddProp(QStringLiteral("RightArrowFill"), QStringLiteral("Закрашивать правую стрелку"));
}

void TLLines::GetStoredMOPropList(TMOPropList &list) {
    list.AddProp(QStringLiteral("ElementType"), QStringLiteral("Тип элемента"));
    // Properties added to the published list are therefore stored too; ElementType is the one
    // entry that is stored without being published.
    GetPublishedMOPropList(list);
}

void TLLines::AfterRestoreProperties(bool) {
    // Restored data does not pass through the form, so the upper limit of its width field is
    // enforced here.
    Option.PenWidth = std::min(Option.PenWidth, kMaxPenWidth);
    // Restoring is not a turn by the user; the restored direction becomes the one that later
    // changes are compared with.
    lastDirection_ = Option.Direction;
    update();
}

// Only computes and changes nothing. A straight line has one side fixed by its thickness and ends,
// and the other side stays as the user set it.
QSize TLLines::SizeForPaint() const {
    int w = width(), h = height();
    const double s = scale_;
    const TLineOption &o = Option;
    switch (o.Direction) {
    case ddHorizontal:
        h = HorizontalLineHeight(o, s);
        // After a turn the old width was that of another direction, so the line starts again with
        // a length of 20.
        if (directionChanged_)
            w = 20;
        break;
    case ddVertical:
        w = VerticalLineWidth(o, s);
        if (directionChanged_)
            h = 20;
        break;
    case ddLeftDiagonal:
    case ddRightDiagonal:
        // Turning from one diagonal to the other keeps the size, since the same box suits both;
        // coming from any other direction starts with 30 x 30.
        if (directionChanged_ && !IsDiagonal(lastDirection_)) {
            w = h = 30;
        } else if (o.HasEnds()) {
            // The longer end sets the least height. At scale 1, a height of 30 with a left length
            // of 40, a shorter right end and a pen of 2 becomes 42, and the next paint finds it
            // high enough.
            if (o.LeftArrowWidth >= o.RightArrowWidth && h < o.LeftArrowWidth)
                h = R(s * (o.LeftArrowWidth + o.PenWidth));
            if (o.RightArrowWidth >= o.LeftArrowWidth && h < o.RightArrowWidth)
                h = R(s * (o.RightArrowWidth + o.PenWidth));
        }
        break;
    case ddLUCorner:
    case ddRUCorner:
    case ddLDCorner:
    case ddRDCorner:
        if (directionChanged_)
            w = h = 30;
        break;
    }
    return QSize(w, h);
}

void TLLines::paintEvent(QPaintEvent *) {
    // Has to run while directionChanged_ is still set, because the start size after a turn depends
    // on it.
    const QSize size = SizeForPaint();
    if (size != this->size())
        resize(size);
    if (directionChanged_) {
        // Cleared after one use; otherwise each paint would force the start size again and the
        // user could not resize the line.
        directionChanged_ = false;
        lastDirection_ = Option.Direction;
    }
    QPainter p(this);
    platform::gdi::PainterCanvas canvas(p);
    DrawLine(canvas, size.width(), size.height(), Option, scale_);
}
