#pragma once
// The GDI canvas: what every mimic object draws with. A Canvas keeps a pen, a brush, a font and a
// pen position, and draws by the pixel rules the objects' drawing tables assume:
//   - MoveTo/LineTo and Polyline leave out the last pixel of the line;
//   - Rectangle, Ellipse, Arc and FillRect take a box by two corners (any order) and cover
//     x1..x2-1 and y1..y2-1; Rectangle, Ellipse and Polygon are outlined with the pen and filled
//     with the brush (Polygon by the alternate rule);
//   - Arc runs counter-clockwise (as the screen shows it) from the ray through its first point to
//     the ray through its second, both seen from the box's centre;
//   - pens are 0 or 1 pixel (both draw one pixel) or wider; a pen wider than one pixel draws solid
//     whatever its style, with round ends and joins; the clear pen draws no outline; XOR mode
//     combines the pen colour with what is there;
//   - text is placed by its top left corner, in the font's colour, on a background filled with
//     the brush colour unless the brush is clear;
//   - no antialiasing of lines and shapes.
// Colours are TColor values; a system colour resolves through the one fixed table of
// platform::color, or through a palette given to the canvas (a canvas that draws beside Qt
// controls). Font heights are in pixels at 96 pixels per inch: a negative height is the
// character height, a positive one the cell height (FontHeightFromPoints converts a point size).
//
// The GDI+ calls (DrawLine ... FillPolygon) take real coordinates and a GpPen of their own, draw
// without smoothing, and take an arc as its bounding box (x, y, width, height) with a start angle
// and a sweep in degrees, clockwise from the x axis.
//
// PainterCanvas draws on a QPainter; testing/RecordingCanvas keeps the calls a drawing issued.
// A canvas is used on the thread that owns its painter (the main thread for widgets).
#include "Platform/Color.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVector>
#include <cstdint>
#include <memory>
#include <optional>

class QImage;
class QPaintEngine;
class QPainter;

namespace platform::gdi {

using TColor = platform::color::TColor;

enum class PenStyle : uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Clear };
enum class PenMode : uint8_t { Copy, Xor };
enum class BrushStyle : uint8_t { Solid, Clear };
enum class FontPitch : uint8_t { Default, Variable, Fixed };
// Font style flags (the values of the mimic files' font styles).
enum FontStyle : uint8_t { Bold = 0x1, Italic = 0x2, Underline = 0x4, StrikeOut = 0x8 };

struct Pen {
    TColor Color = platform::color::clBlack;
    int Width = 1;
    PenStyle Style = PenStyle::Solid;
    PenMode Mode = PenMode::Copy;
    friend bool operator==(const Pen &, const Pen &) = default;
};

struct Brush {
    TColor Color = platform::color::clWhite;
    BrushStyle Style = BrushStyle::Solid;
    friend bool operator==(const Brush &, const Brush &) = default;
};

struct Font {
    QString Name = QStringLiteral("MS Sans Serif");
    int Height = -11;  // pixels: negative the character height, positive the cell height, 0 the default
    uint8_t Style = 0; // FontStyle flags
    FontPitch Pitch = FontPitch::Default;
    TColor Color = platform::color::clWindowText;
    friend bool operator==(const Font &, const Font &) = default;
};

// The GDI+ pen: a colour (drawn opaque) and a width in pixels.
struct GpPen {
    TColor Color = platform::color::clBlack;
    double Width = 1.0;
    friend bool operator==(const GpPen &, const GpPen &) = default;
};

// The character height in pixels of a point size at 96 pixels per inch, as a negative Font height.
int FontHeightFromPoints(int points);
// The Qt font of a canvas font (family, pixel size for the height, styles, pitch).
QFont ToQFont(const Font &font);
// Width and cell height of the text in that font.
QSize TextExtentOf(const Font &font, const QString &text);
// The colour of a TColor through the fixed table, or through the palette for a system colour when
// one is given; black where the value names no colour.
QColor ResolveColor(TColor color, const QPalette *palette = nullptr);

class Canvas {
  public:
    virtual ~Canvas() = default;

    // The drawing state: each primitive draws with the state at its call.
    const Pen &GetPen() const { return pen_; }
    void SetPen(const Pen &pen);
    const Brush &GetBrush() const { return brush_; }
    void SetBrush(const Brush &brush);
    const Font &GetFont() const { return font_; }
    void SetFont(const Font &font);
    // Shorthands: the pen's colour or width alone, a solid brush of a colour, the clear brush.
    void SetPenColor(TColor color);
    void SetPenWidth(int width);
    void SetBrushColor(TColor color);
    void SetBrushClear();
    QPoint PenPos() const { return penPos_; }

    // GDI: integer coordinates of the canvas.
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polyline(const QVector<QPoint> &points);
    void Polygon(const QVector<QPoint> &points);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    // The same with the corners and the two ray points as points.
    void Rectangle(QPoint a, QPoint b) { DoRectangle(a, b); }
    void Ellipse(QPoint a, QPoint b) { DoEllipse(a, b); }
    void Arc(QPoint a, QPoint b, QPoint start, QPoint end) { DoArc(a, b, start, end); }
    // The box filled with the brush, no outline (nothing with the clear brush).
    void FillRect(int x1, int y1, int x2, int y2);
    void TextOut(int x, int y, const QString &text);
    // The text at (x, y), clipped to the box; the box is the background (filled unless the brush is clear).
    void TextRect(int x1, int y1, int x2, int y2, int x, int y, const QString &text);
    // A picture with its top left at (x, y), unscaled.
    void Draw(int x, int y, const QImage &image) { DoDraw(QPoint(x, y), image); }
    QSize TextExtent(const QString &text) const { return TextExtentOf(font_, text); }
    int TextWidth(const QString &text) const { return TextExtent(text).width(); }
    int TextHeight(const QString &text) const { return TextExtent(text).height(); }

    // GDI+: real coordinates, the pen given with each call.
    void DrawLine(const GpPen &pen, QPointF a, QPointF b);
    void DrawRectangle(const GpPen &pen, const QRectF &box);
    void DrawEllipse(const GpPen &pen, const QRectF &box);
    void DrawArc(const GpPen &pen, const QRectF &box, double startAngle, double sweepAngle);
    void DrawPolygon(const GpPen &pen, const QVector<QPointF> &points);
    void FillRectangle(TColor color, const QRectF &box);
    void FillEllipse(TColor color, const QRectF &box);
    void FillPolygon(TColor color, const QVector<QPointF> &points);

  protected:
    // What an implementation draws or records, with the arguments as the caller gave them (a
    // box's corners in any order). The ...Changed hooks follow every Set... call.
    virtual void PenChanged() {}
    virtual void BrushChanged() {}
    virtual void FontChanged() {}
    virtual void DoMoveTo(QPoint) {}
    virtual void DoLineTo(QPoint from, QPoint to) = 0;
    virtual void DoPolyline(const QVector<QPoint> &points) = 0;
    virtual void DoPolygon(const QVector<QPoint> &points) = 0;
    virtual void DoRectangle(QPoint a, QPoint b) = 0;
    virtual void DoEllipse(QPoint a, QPoint b) = 0;
    virtual void DoArc(QPoint a, QPoint b, QPoint start, QPoint end) = 0;
    virtual void DoFillRect(QPoint a, QPoint b) = 0;
    virtual void DoTextOut(QPoint at, const QString &text) = 0;
    virtual void DoTextRect(QPoint a, QPoint b, QPoint at, const QString &text) = 0;
    virtual void DoDraw(QPoint at, const QImage &image) = 0;
    virtual void DoGpLine(const GpPen &pen, QPointF a, QPointF b) = 0;
    virtual void DoGpRectangle(const GpPen &pen, const QRectF &box) = 0;
    virtual void DoGpEllipse(const GpPen &pen, const QRectF &box) = 0;
    virtual void DoGpArc(const GpPen &pen, const QRectF &box, double startAngle, double sweepAngle) = 0;
    virtual void DoGpPolygon(const GpPen &pen, const QVector<QPointF> &points) = 0;
    virtual void DoGpFillRectangle(TColor color, const QRectF &box) = 0;
    virtual void DoGpFillEllipse(TColor color, const QRectF &box) = 0;
    virtual void DoGpFillPolygon(TColor color, const QVector<QPointF> &points) = 0;

  private:
    Pen pen_;
    Brush brush_;
    Font font_;
    QPoint penPos_;
};

class DirectPixels;

// The canvas over a QPainter (a widget's paint event, an image, a printer). The painter keeps
// its own transformation and clipping; the canvas switches its antialiasing off.
class PainterCanvas : public Canvas {
  public:
    // System colours through the fixed table, or from the palette (a picture shown beside Qt controls).
    explicit PainterCanvas(QPainter &painter);
    PainterCanvas(QPainter &painter, const QPalette &palette);
    ~PainterCanvas() override;
    PainterCanvas(const PainterCanvas &) = delete;
    PainterCanvas &operator=(const PainterCanvas &) = delete;

    QPainter &Painter() { return p_; }

  protected:
    void PenChanged() override;
    void BrushChanged() override;
    void FontChanged() override;
    void DoLineTo(QPoint from, QPoint to) override;
    void DoPolyline(const QVector<QPoint> &points) override;
    void DoPolygon(const QVector<QPoint> &points) override;
    void DoRectangle(QPoint a, QPoint b) override;
    void DoEllipse(QPoint a, QPoint b) override;
    void DoArc(QPoint a, QPoint b, QPoint start, QPoint end) override;
    void DoFillRect(QPoint a, QPoint b) override;
    void DoTextOut(QPoint at, const QString &text) override;
    void DoTextRect(QPoint a, QPoint b, QPoint at, const QString &text) override;
    void DoDraw(QPoint at, const QImage &image) override;
    void DoGpLine(const GpPen &pen, QPointF a, QPointF b) override;
    void DoGpRectangle(const GpPen &pen, const QRectF &box) override;
    void DoGpEllipse(const GpPen &pen, const QRectF &box) override;
    void DoGpArc(const GpPen &pen, const QRectF &box, double startAngle, double sweepAngle) override;
    void DoGpPolygon(const GpPen &pen, const QVector<QPointF> &points) override;
    void DoGpFillRectangle(TColor color, const QRectF &box) override;
    void DoGpFillEllipse(TColor color, const QRectF &box) override;
    void DoGpFillPolygon(TColor color, const QVector<QPointF> &points) override;

  private:
    // Brings the painter's pen, brush and composition to the canvas state, or to a GDI+ pen, or to
    // a fill of GDI+; each only when the painter holds something else.
    void applyShapeState();
    void applyGpPen(const GpPen &pen);
    void applyGpFill(TColor color);
    // The pixels of a one-pixel line through the points, the last one left out, with the pen's
    // dash pattern running on across the segments.
    void thinPolyline(const QPoint *points, qsizetype count);
    void polyline(const QPoint *points, qsizetype count);
    // A polygon (the points) or an ellipse (its box's top left and top left plus size) from the
    // runs of pixels kept for its form; false: draw it through the painter.
    bool keptShape(int kind, const QPoint *points, qsizetype count);
    // The rectangle filled with an opaque colour, its pixels written directly where they may be.
    void fill(const QRect &r, const QColor &c);
    // The text in the font's colour at its top left, on the brush colour when opaque.
    void text(QPoint at, const QString &text, bool opaque);
    QColor color(TColor c) const;
    // The painter's pixels where the canvas may write them itself (for shapes: not antialiased),
    // or null: draw through the painter.
    struct Target;
    DirectPixels *target(bool shapes);

    QPainter &p_;
    std::unique_ptr<Target> target_;
    std::optional<QPalette> palette_;
    enum class Held { Nothing, Shape, GpPen, GpFill };
    Held held_ = Held::Nothing;
    GpPen heldGpPen_;
    TColor heldFill_ = 0;
    QColor penColor_;
    QColor brushColor_;
    QPen shapePen_; // the pen outlines are drawn with
    Pen shapeFor_;  // the canvas pen shapePen_ and penColor_ were made for
    Brush brushFor_;
    bool shapeBuilt_ = false, brushBuilt_ = false;
    bool painterPen_ = false, painterBrush_ = false; // the painter holds shapePen_, the brush
    QColor textColor_;
    TColor textColorFor_ = 0;
    bool textColorValid_ = false;
    QFont font_;
    bool fontValid_ = false;
};

} // namespace platform::gdi
