#include "Platform/Gdi/Gdi.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>

namespace platform::gdi {

namespace {

// The dash patterns of one-pixel pens, in pixels: on, off, on, off ...
struct Pattern {
    int count;
    int lengths[6];
};
const Pattern &patternOf(PenStyle style) {
    static const Pattern kDash{2, {18, 6}};
    static const Pattern kDot{2, {3, 3}};
    static const Pattern kDashDot{4, {9, 6, 3, 6}};
    static const Pattern kDashDotDot{6, {9, 3, 3, 3, 3, 3}};
    static const Pattern kSolid{0, {}};
    switch (style) {
    case PenStyle::Dash:
        return kDash;
    case PenStyle::Dot:
        return kDot;
    case PenStyle::DashDot:
        return kDashDot;
    case PenStyle::DashDotDot:
        return kDashDotDot;
    default:
        return kSolid;
    }
}

// The box of two corners as the rectangle a painter outlines with a one-pixel pen so that it
// covers x1..x2-1, y1..y2-1 (its last column and row are those the pen's centre runs through).
QRectF outlineBox(QPoint a, QPoint b) {
    const int x1 = std::min(a.x(), b.x()), x2 = std::max(a.x(), b.x());
    const int y1 = std::min(a.y(), b.y()), y2 = std::max(a.y(), b.y());
    return QRectF(x1, y1, std::max(0, x2 - x1 - 1), std::max(0, y2 - y1 - 1));
}

bool emptyBox(QPoint a, QPoint b) {
    return a.x() == b.x() || a.y() == b.y();
}

// The angle of a point seen from the centre, in sixteenths of a degree counter-clockwise on the
// screen (y grows downwards).
int screenAngle16(QPointF centre, QPoint p) {
    const double a = std::atan2(centre.y() - p.y(), p.x() - centre.x()) * 180.0 / std::numbers::pi;
    return static_cast<int>(std::lround((a < 0 ? a + 360.0 : a) * 16.0));
}

} // namespace

int FontHeightFromPoints(int points) {
    return -static_cast<int>(std::lround(points * 96.0 / 72.0));
}

QFont ToQFont(const Font &font) {
    // The last font asked for, per thread: drawings ask for the same font again and again.
    thread_local Font lastFont;
    thread_local QFont lastQFont;
    thread_local bool have = false;
    if (have && font == lastFont)
        return lastQFont;
    QFont f(font.Name.isEmpty() ? QStringLiteral("MS Sans Serif") : font.Name);
    f.setStyleHint(font.Pitch == FontPitch::Fixed ? QFont::TypeWriter : QFont::SansSerif);
    if (font.Pitch != FontPitch::Default)
        f.setFixedPitch(font.Pitch == FontPitch::Fixed);
    f.setBold(font.Style & Bold);
    f.setItalic(font.Style & Italic);
    f.setUnderline(font.Style & Underline);
    f.setStrikeOut(font.Style & StrikeOut);
    const int height = font.Height == 0 ? -11 : font.Height;
    if (height < 0) {
        f.setPixelSize(-height);
    } else {
        // A cell of that height: the largest character size whose cell fits.
        int px = height;
        f.setPixelSize(px);
        while (px > 1 && QFontMetrics(f).height() > height)
            f.setPixelSize(--px);
    }
    lastFont = font;
    lastQFont = f;
    have = true;
    return f;
}

QSize TextExtentOf(const Font &font, const QString &text) {
    const QFontMetrics fm(ToQFont(font));
    return QSize(fm.horizontalAdvance(text), fm.height());
}

QColor ResolveColor(TColor c, const QPalette *palette) {
    const QColor q = palette ? platform::color::toQColor(c, *palette) : platform::color::toQColor(c);
    return q.isValid() ? q : QColor(Qt::black);
}

// ---------------------------------------------------------------------------------------------
// Canvas

void Canvas::SetPen(const Pen &pen) {
    pen_ = pen;
    PenChanged();
}

void Canvas::SetBrush(const Brush &brush) {
    brush_ = brush;
    BrushChanged();
}

void Canvas::SetFont(const Font &font) {
    font_ = font;
    FontChanged();
}

void Canvas::SetPenColor(TColor color) {
    Pen p = pen_;
    p.Color = color;
    SetPen(p);
}

void Canvas::SetPenWidth(int width) {
    Pen p = pen_;
    p.Width = width;
    SetPen(p);
}

void Canvas::SetBrushColor(TColor color) {
    SetBrush(Brush{color, BrushStyle::Solid});
}

void Canvas::SetBrushClear() {
    SetBrush(Brush{brush_.Color, BrushStyle::Clear});
}

void Canvas::MoveTo(int x, int y) {
    penPos_ = QPoint(x, y);
    DoMoveTo(penPos_);
}

void Canvas::LineTo(int x, int y) {
    const QPoint from = penPos_;
    penPos_ = QPoint(x, y);
    DoLineTo(from, penPos_);
}

void Canvas::Polyline(const QVector<QPoint> &points) {
    DoPolyline(points);
}
void Canvas::Polygon(const QVector<QPoint> &points) {
    DoPolygon(points);
}
void Canvas::Rectangle(int x1, int y1, int x2, int y2) {
    DoRectangle(QPoint(x1, y1), QPoint(x2, y2));
}
void Canvas::Ellipse(int x1, int y1, int x2, int y2) {
    DoEllipse(QPoint(x1, y1), QPoint(x2, y2));
}
void Canvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    DoArc(QPoint(x1, y1), QPoint(x2, y2), QPoint(x3, y3), QPoint(x4, y4));
}
void Canvas::FillRect(int x1, int y1, int x2, int y2) {
    DoFillRect(QPoint(x1, y1), QPoint(x2, y2));
}
void Canvas::TextOut(int x, int y, const QString &text) {
    DoTextOut(QPoint(x, y), text);
}
void Canvas::TextRect(int x1, int y1, int x2, int y2, int x, int y, const QString &text) {
    DoTextRect(QPoint(x1, y1), QPoint(x2, y2), QPoint(x, y), text);
}

void Canvas::DrawLine(const GpPen &pen, QPointF a, QPointF b) {
    DoGpLine(pen, a, b);
}
void Canvas::DrawRectangle(const GpPen &pen, const QRectF &box) {
    DoGpRectangle(pen, box);
}
void Canvas::DrawEllipse(const GpPen &pen, const QRectF &box) {
    DoGpEllipse(pen, box);
}
void Canvas::DrawArc(const GpPen &pen, const QRectF &box, double startAngle, double sweepAngle) {
    DoGpArc(pen, box, startAngle, sweepAngle);
}
void Canvas::DrawPolygon(const GpPen &pen, const QVector<QPointF> &points) {
    DoGpPolygon(pen, points);
}
void Canvas::FillRectangle(TColor color, const QRectF &box) {
    DoGpFillRectangle(color, box);
}
void Canvas::FillEllipse(TColor color, const QRectF &box) {
    DoGpFillEllipse(color, box);
}
void Canvas::FillPolygon(TColor color, const QVector<QPointF> &points) {
    DoGpFillPolygon(color, points);
}

// ---------------------------------------------------------------------------------------------
// PainterCanvas

struct PainterCanvas::State {
    std::optional<QPalette> palette;
    bool shapeStateValid = false; // the painter's pen, brush and composition are the canvas's
    QColor penColor;
    QColor brushColor;
    QPen shapePen; // the pen outlines are drawn with
    QFont font;
    bool fontValid = false;
};

PainterCanvas::PainterCanvas(QPainter &painter) : p_(painter), s_(std::make_unique<State>()) {
    p_.setRenderHint(QPainter::Antialiasing, false);
}

PainterCanvas::PainterCanvas(QPainter &painter, const QPalette &palette) : PainterCanvas(painter) {
    s_->palette = palette;
}

PainterCanvas::~PainterCanvas() {
    p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

QColor PainterCanvas::color(TColor c) const {
    return ResolveColor(c, s_->palette ? &*s_->palette : nullptr);
}

void PainterCanvas::PenChanged() {
    s_->shapeStateValid = false;
}
void PainterCanvas::BrushChanged() {
    s_->shapeStateValid = false;
}
void PainterCanvas::FontChanged() {
    s_->fontValid = false;
}

void PainterCanvas::applyShapeState() {
    if (s_->shapeStateValid)
        return;
    const Pen &pen = GetPen();
    const Brush &brush = GetBrush();
    s_->penColor = color(pen.Color);
    s_->brushColor = color(brush.Color);
    QPen q(s_->penColor);
    if (pen.Style == PenStyle::Clear) {
        q = QPen(Qt::NoPen);
    } else if (pen.Width > 1) {
        // A wide pen: solid whatever its style, round ends and joins.
        q.setWidth(pen.Width);
        q.setStyle(Qt::SolidLine);
        q.setCapStyle(Qt::RoundCap);
        q.setJoinStyle(Qt::RoundJoin);
    } else {
        q.setWidth(1);
        q.setCapStyle(Qt::FlatCap);
        q.setJoinStyle(Qt::MiterJoin);
    }
    s_->shapePen = q;
    p_.setPen(q);
    if (brush.Style == BrushStyle::Solid)
        p_.setBrush(s_->brushColor);
    else
        p_.setBrush(Qt::NoBrush);
    p_.setCompositionMode(pen.Mode == PenMode::Xor ? QPainter::RasterOp_SourceXorDestination
                                                   : QPainter::CompositionMode_SourceOver);
    s_->shapeStateValid = true;
}

void PainterCanvas::thinPolyline(const QVector<QPoint> &points) {
    const Pen &pen = GetPen();
    const Pattern &pattern = patternOf(pen.Style);
    // Solid straight runs go as filled spans (the same pixels, much less work).
    QPolygon dots;
    int phase = 0, left = pattern.count ? pattern.lengths[0] : 0;
    auto advance = [&] {
        if (!pattern.count)
            return true;
        const bool on = phase % 2 == 0;
        if (--left == 0) {
            phase = (phase + 1) % pattern.count;
            left = pattern.lengths[phase];
        }
        return on;
    };
    for (qsizetype i = 1; i < points.size(); ++i) {
        int x = points[i - 1].x(), y = points[i - 1].y();
        const int x2 = points[i].x(), y2 = points[i].y();
        if (!pattern.count && (x == x2 || y == y2) && !(x == x2 && y == y2)) {
            const int l = std::min(x, x2), r = std::max(x, x2), t = std::min(y, y2), b = std::max(y, y2);
            // The end point stays out: it is the next segment's start.
            const QRect span =
                y == y2 ? QRect(x < x2 ? l : l + 1, y, r - l, 1) : QRect(x, y < y2 ? t : t + 1, 1, b - t);
            p_.fillRect(span, s_->penColor);
            continue;
        }
        const int dx = std::abs(x2 - x), dy = -std::abs(y2 - y);
        const int sx = x < x2 ? 1 : -1, sy = y < y2 ? 1 : -1;
        int err = dx + dy;
        while (x != x2 || y != y2) {
            if (advance())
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
    if (dots.isEmpty())
        return;
    QPen dot(s_->penColor);
    dot.setWidth(1);
    dot.setCapStyle(Qt::SquareCap);
    p_.setPen(dot);
    p_.drawPoints(dots);
    p_.setPen(s_->shapePen);
}

void PainterCanvas::DoLineTo(QPoint from, QPoint to) {
    DoPolyline({from, to});
}

void PainterCanvas::DoPolyline(const QVector<QPoint> &points) {
    applyShapeState();
    const Pen &pen = GetPen();
    if (pen.Style == PenStyle::Clear || points.size() < 2)
        return;
    if (pen.Width > 1)
        p_.drawPolyline(points.data(), int(points.size()));
    else
        thinPolyline(points);
}

void PainterCanvas::DoPolygon(const QVector<QPoint> &points) {
    applyShapeState();
    p_.drawPolygon(points.data(), int(points.size()), Qt::OddEvenFill);
}

void PainterCanvas::DoRectangle(QPoint a, QPoint b) {
    if (emptyBox(a, b))
        return;
    applyShapeState();
    p_.drawRect(outlineBox(a, b));
}

void PainterCanvas::DoEllipse(QPoint a, QPoint b) {
    if (emptyBox(a, b))
        return;
    applyShapeState();
    p_.drawEllipse(outlineBox(a, b));
}

void PainterCanvas::DoArc(QPoint a, QPoint b, QPoint start, QPoint end) {
    if (emptyBox(a, b))
        return;
    applyShapeState();
    const QPointF centre((a.x() + b.x()) / 2.0, (a.y() + b.y()) / 2.0);
    const int from = screenAngle16(centre, start);
    int span = screenAngle16(centre, end) - from;
    if (span <= 0)
        span += 360 * 16;
    p_.drawArc(outlineBox(a, b), from, span);
}

void PainterCanvas::DoFillRect(QPoint a, QPoint b) {
    if (GetBrush().Style == BrushStyle::Clear)
        return;
    applyShapeState();
    const int x1 = std::min(a.x(), b.x()), x2 = std::max(a.x(), b.x());
    const int y1 = std::min(a.y(), b.y()), y2 = std::max(a.y(), b.y());
    if (x1 < x2 && y1 < y2)
        p_.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), s_->brushColor);
}

void PainterCanvas::text(QPoint at, const QString &text, bool opaque) {
    applyShapeState();
    if (!s_->fontValid) {
        s_->font = ToQFont(GetFont());
        s_->fontValid = true;
    }
    const QFontMetrics fm(s_->font);
    if (opaque)
        p_.fillRect(QRect(at, QSize(fm.horizontalAdvance(text), fm.height())), s_->brushColor);
    p_.setFont(s_->font);
    p_.setPen(color(GetFont().Color));
    p_.drawText(QPoint(at.x(), at.y() + fm.ascent()), text);
    p_.setPen(s_->shapePen);
}

void PainterCanvas::DoTextOut(QPoint at, const QString &t) {
    text(at, t, GetBrush().Style == BrushStyle::Solid);
}

void PainterCanvas::DoTextRect(QPoint a, QPoint b, QPoint at, const QString &t) {
    const int x1 = std::min(a.x(), b.x()), x2 = std::max(a.x(), b.x());
    const int y1 = std::min(a.y(), b.y()), y2 = std::max(a.y(), b.y());
    const QRect box(x1, y1, x2 - x1, y2 - y1);
    applyShapeState();
    p_.save();
    p_.setClipRect(box, p_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    // The box is the background; the text goes on it.
    if (GetBrush().Style == BrushStyle::Solid)
        p_.fillRect(box, s_->brushColor);
    text(at, t, false);
    p_.restore();
    s_->shapeStateValid = false;
}

void PainterCanvas::DoDraw(QPoint at, const QImage &image) {
    p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p_.drawImage(at, image);
    s_->shapeStateValid = false;
}

void PainterCanvas::applyGpPen(const GpPen &pen) {
    QPen q(color(pen.Color));
    q.setWidthF(pen.Width);
    q.setCapStyle(Qt::FlatCap);
    q.setJoinStyle(Qt::MiterJoin);
    p_.setPen(q);
    p_.setBrush(Qt::NoBrush);
    p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    s_->shapeStateValid = false;
}

void PainterCanvas::DoGpLine(const GpPen &pen, QPointF a, QPointF b) {
    applyGpPen(pen);
    p_.drawLine(QLineF(a, b));
}

void PainterCanvas::DoGpRectangle(const GpPen &pen, const QRectF &box) {
    applyGpPen(pen);
    p_.drawRect(box);
}

void PainterCanvas::DoGpEllipse(const GpPen &pen, const QRectF &box) {
    applyGpPen(pen);
    p_.drawEllipse(box);
}

void PainterCanvas::DoGpArc(const GpPen &pen, const QRectF &box, double startAngle, double sweepAngle) {
    applyGpPen(pen);
    // Qt counts counter-clockwise, in sixteenths of a degree.
    p_.drawArc(box, static_cast<int>(std::lround(-startAngle * 16)), static_cast<int>(std::lround(-sweepAngle * 16)));
}

void PainterCanvas::DoGpPolygon(const GpPen &pen, const QVector<QPointF> &points) {
    applyGpPen(pen);
    p_.drawPolygon(points.data(), int(points.size()), Qt::OddEvenFill);
}

void PainterCanvas::DoGpFillRectangle(TColor c, const QRectF &box) {
    p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p_.fillRect(box, color(c));
    s_->shapeStateValid = false;
}

void PainterCanvas::DoGpFillEllipse(TColor c, const QRectF &box) {
    p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p_.setPen(Qt::NoPen);
    p_.setBrush(color(c));
    p_.drawEllipse(box);
    s_->shapeStateValid = false;
}

void PainterCanvas::DoGpFillPolygon(TColor c, const QVector<QPointF> &points) {
    p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p_.setPen(Qt::NoPen);
    p_.setBrush(color(c));
    p_.drawPolygon(points.data(), int(points.size()), Qt::OddEvenFill);
    s_->shapeStateValid = false;
}

} // namespace platform::gdi
