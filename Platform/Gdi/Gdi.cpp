#include "Platform/Gdi/Gdi.h"
#include "Platform/TextLine.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPolygon>
#include <QTextLayout>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <vector>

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
// Integer, so that the raster engine takes its fast paths.
QRect outlineBox(QPoint a, QPoint b) {
    const int x1 = std::min(a.x(), b.x()), x2 = std::max(a.x(), b.x());
    const int y1 = std::min(a.y(), b.y()), y2 = std::max(a.y(), b.y());
    return QRect(x1, y1, std::max(0, x2 - x1 - 1), std::max(0, y2 - y1 - 1));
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

namespace {

QFont makeQFont(const Font &font) {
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
    return f;
}

// Bumped when the fonts on offer change (an application font added, the system's fonts changed):
// what was resolved and measured before no longer holds.
std::atomic<unsigned> fontGeneration{0};

void watchFontDatabase() {
    static std::once_flag once;
    if (!qGuiApp)
        return;
    std::call_once(once, [] {
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, [] { ++fontGeneration; });
    });
}

// One line of text shaped once for a device resolution, drawn again from its glyphs.
struct ShapedLine {
    std::unique_ptr<QTextLayout> layout;
    int dpiX = 0, dpiY = 0;
};

// A font as drawings use it: the Qt font, its metrics, the widths of the texts measured in it and
// the lines drawn in it.
struct FontEntry {
    Font key; // the colour left out: it changes neither the glyphs nor their sizes
    QFont font;
    QFontMetrics metrics;
    QHash<QString, int> widths;
    QHash<QString, std::shared_ptr<ShapedLine>> lines;
};

// The fonts asked for lately, per thread: a drawing asks for the same few fonts and texts again and
// again, and resolving a font or shaping a text costs far more than drawing it.
FontEntry &fontEntry(const Font &font) {
    constexpr std::size_t kFonts = 16;
    thread_local std::vector<std::unique_ptr<FontEntry>> entries;
    thread_local std::size_t next = 0;
    thread_local unsigned generation = 0;
    watchFontDatabase();
    if (generation != fontGeneration.load()) {
        entries.clear();
        next = 0;
        generation = fontGeneration.load();
    }
    Font key = font;
    key.Color = 0;
    for (const auto &e : entries)
        if (e->key == key)
            return *e;
    QFont q = makeQFont(key);
    auto e = std::make_unique<FontEntry>(FontEntry{key, q, QFontMetrics(q), {}, {}});
    if (entries.size() < kFonts) {
        entries.push_back(std::move(e));
        return *entries.back();
    }
    next = (next + 1) % kFonts;
    entries[next] = std::move(e);
    return *entries[next];
}

int widthIn(FontEntry &e, const QString &text) {
    constexpr qsizetype kTexts = 4096;
    if (const auto it = e.widths.constFind(text); it != e.widths.cend())
        return *it;
    if (e.widths.size() >= kTexts)
        e.widths.clear();
    const int w = e.metrics.horizontalAdvance(text);
    e.widths.insert(text, w);
    return w;
}

// A text the painter draws as one line with nothing to replace, split or decorate.
bool plainLine(const QFont &font, const QString &text) {
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace() || font.underline() ||
        font.overline() || font.strikeOut())
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == 0x9C || u == 0x2028 || u == 0x2029)
            return false;
    }
    return true;
}

// painter.drawText(baseline, text) in the entry's font (the painter's), its glyphs shaped once:
// shaping a text costs far more than drawing it, and a drawing shows the same texts again and again.
void drawLine(QPainter &p, FontEntry &e, QPoint baseline, const QString &text) {
    constexpr qsizetype kLines = 2048;
    const QPaintDevice *device = p.device();
    if (!device || p.layoutDirection() == Qt::RightToLeft || !plainLine(e.font, text)) {
        p.drawText(baseline, text);
        return;
    }
    const int dpiX = device->logicalDpiX(), dpiY = device->logicalDpiY();
    std::shared_ptr<ShapedLine> &slot = e.lines[text];
    if (slot && (slot->dpiX != dpiX || slot->dpiY != dpiY)) {
        p.drawText(baseline, text); // shaped for another device
        return;
    }
    if (!slot) {
        if (e.lines.size() > kLines) {
            e.lines.clear();
            p.drawText(baseline, text);
            return;
        }
        auto l = std::make_shared<ShapedLine>();
        l->dpiX = dpiX;
        l->dpiY = dpiY;
        l->layout = std::make_unique<QTextLayout>(text, e.font, device);
        platform::layOutOneLine(*l->layout, p.layoutDirection());
        slot = std::move(l);
    }
    const QTextLine line = slot->layout->lineAt(0);
    line.draw(&p, QPointF(baseline.x(), baseline.y() - line.ascent()));
}

} // namespace

QFont ToQFont(const Font &font) { return fontEntry(font).font; }

QSize TextExtentOf(const Font &font, const QString &text) {
    FontEntry &e = fontEntry(font);
    return QSize(widthIn(e, text), e.metrics.height());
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

PainterCanvas::PainterCanvas(QPainter &painter) : p_(painter) {
    p_.setRenderHint(QPainter::Antialiasing, false);
}

PainterCanvas::PainterCanvas(QPainter &painter, const QPalette &palette) : PainterCanvas(painter) {
    palette_ = palette;
}

PainterCanvas::~PainterCanvas() {
    p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

QColor PainterCanvas::color(TColor c) const {
    return ResolveColor(c, palette_ ? &*palette_ : nullptr);
}

void PainterCanvas::PenChanged() {
    if (held_ == Held::Shape)
        held_ = Held::Nothing;
}
void PainterCanvas::BrushChanged() {
    if (held_ == Held::Shape)
        held_ = Held::Nothing;
}
void PainterCanvas::FontChanged() {
    fontValid_ = false;
}

void PainterCanvas::applyShapeState() {
    if (held_ == Held::Shape)
        return;
    const Pen &pen = GetPen();
    const Brush &brush = GetBrush();
    penColor_ = color(pen.Color);
    brushColor_ = color(brush.Color);
    QPen q(penColor_);
    if (pen.Style == PenStyle::Clear) {
        q = QPen(Qt::NoPen);
    } else if (pen.Width > 1) {
        // A wide pen: solid whatever its style, round ends and joins. The round ends of a 2-pixel
        // pen cover the same pixels as square ones, which the painter draws much faster.
        q.setWidth(pen.Width);
        q.setStyle(Qt::SolidLine);
        q.setCapStyle(pen.Width == 2 ? Qt::SquareCap : Qt::RoundCap);
        q.setJoinStyle(Qt::RoundJoin);
    } else {
        q.setWidth(1);
        q.setCapStyle(Qt::FlatCap);
        q.setJoinStyle(Qt::MiterJoin);
    }
    shapePen_ = q;
    p_.setPen(q);
    if (brush.Style == BrushStyle::Solid)
        p_.setBrush(brushColor_);
    else
        p_.setBrush(Qt::NoBrush);
    p_.setCompositionMode(pen.Mode == PenMode::Xor ? QPainter::RasterOp_SourceXorDestination
                                                   : QPainter::CompositionMode_SourceOver);
    held_ = Held::Shape;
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
            p_.fillRect(span, penColor_);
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
    QPen dot(penColor_);
    dot.setWidth(1);
    dot.setCapStyle(Qt::SquareCap);
    p_.setPen(dot);
    p_.drawPoints(dots);
    p_.setPen(shapePen_);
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
    if (shapePen_.width() == 2) {
        // Square corners of a 2-pixel pen cover the pixels of round ones.
        QPen square = shapePen_;
        square.setJoinStyle(Qt::MiterJoin);
        p_.setPen(square);
        p_.drawRect(outlineBox(a, b));
        p_.setPen(shapePen_);
        return;
    }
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
        p_.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), brushColor_);
}

void PainterCanvas::text(QPoint at, const QString &text, bool opaque) {
    applyShapeState();
    FontEntry &e = fontEntry(GetFont());
    const QFontMetrics &fm = e.metrics;
    if (opaque)
        p_.fillRect(QRect(at, QSize(widthIn(e, text), fm.height())), brushColor_);
    if (!fontValid_) {
        font_ = e.font;
        fontValid_ = true;
    }
    const int ascent = fm.ascent();
    p_.setFont(font_);
    p_.setPen(color(GetFont().Color));
    drawLine(p_, e, QPoint(at.x(), at.y() + ascent), text);
    p_.setPen(shapePen_);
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
        p_.fillRect(box, brushColor_);
    text(at, t, false);
    p_.restore();
    held_ = Held::Nothing;
}

void PainterCanvas::DoDraw(QPoint at, const QImage &image) {
    p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p_.drawImage(at, image);
    held_ = Held::Nothing;
}

void PainterCanvas::applyGpPen(const GpPen &pen) {
    if (held_ == Held::GpPen && heldGpPen_ == pen)
        return;
    QPen q(color(pen.Color));
    q.setWidthF(pen.Width);
    q.setCapStyle(Qt::FlatCap);
    q.setJoinStyle(Qt::MiterJoin);
    p_.setPen(q);
    p_.setBrush(Qt::NoBrush);
    p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    held_ = Held::GpPen;
    heldGpPen_ = pen;
}

void PainterCanvas::applyGpFill(TColor c) {
    if (held_ == Held::GpFill && heldFill_ == c)
        return;
    p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p_.setPen(Qt::NoPen);
    p_.setBrush(color(c));
    held_ = Held::GpFill;
    heldFill_ = c;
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
    applyGpFill(c);
    p_.fillRect(box, p_.brush());
}

void PainterCanvas::DoGpFillEllipse(TColor c, const QRectF &box) {
    applyGpFill(c);
    p_.drawEllipse(box);
}

void PainterCanvas::DoGpFillPolygon(TColor c, const QVector<QPointF> &points) {
    applyGpFill(c);
    p_.drawPolygon(points.data(), int(points.size()), Qt::OddEvenFill);
}

} // namespace platform::gdi
