#pragma once
// A canvas that keeps the calls a drawing issued, for every package's drawing tests: each call as
// it was given (a box's corners in the caller's order) with the state it drew with, and as one
// line of text, so that a drawing can be compared with a table of expected calls:
//   "pen <colour> <width> <style>[ xor]"  (style: 0 solid, 1 dash, 2 dot, 3 dash-dot,
//                                           4 dash-dot-dot, 5 clear)
//   "brush solid <colour>", "brush clear", "font <name> <height> <style flags> <colour>"
//   "moveto x,y", "lineto x,y", "polyline x,y x,y ...", "polygon ...", "rectangle x1,y1 x2,y2",
//   "ellipse ...", "arc x1,y1 x2,y2 x3,y3 x4,y4", "fillrect ...", "text x,y <text>",
//   "textrect x1,y1 x2,y2 x,y <text>", "image x,y <width>x<height>",
//   GDI+: "gp line <colour> <width> x,y x,y", "gp rectangle|ellipse <colour> <width> x,y w,h",
//   "gp arc <colour> <width> x,y w,h <start> <sweep>", "gp polygon <colour> <width> x,y ...",
//   "gp fill rectangle|ellipse <colour> x,y w,h", "gp fill polygon <colour> x,y ..."
// (colours as signed decimal TColor values, reals in their shortest form).
#include "Platform/Gdi/Gdi.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

namespace testing_support {

struct RecordedCall {
    enum Kind {
        SetPen,
        SetBrush,
        SetFont,
        MoveTo,
        LineTo,
        Polyline,
        Polygon,
        Rectangle,
        Ellipse,
        Arc,
        FillRect,
        TextOut,
        TextRect,
        Draw,
        GpLine,
        GpRectangle,
        GpEllipse,
        GpArc,
        GpPolygon,
        GpFillRectangle,
        GpFillEllipse,
        GpFillPolygon
    };
    Kind kind;
    QVector<QPointF> points; // GDI points, GDI+ points, or a GDI+ box as (x, y) and (width, height)
    QString text;
    QImage image;
    double startAngle = 0, sweepAngle = 0;
    platform::gdi::GpPen gpPen;
    platform::gdi::TColor fillColor = 0;
    // The canvas state at the call.
    platform::gdi::Pen pen;
    platform::gdi::Brush brush;
    platform::gdi::Font font;
};

class RecordingCanvas : public platform::gdi::Canvas {
  public:
    std::vector<RecordedCall> recorded;

    // Every call as a line of text.
    QStringList Calls() const;
    // The calls that draw (pen, brush and font calls left out).
    QStringList Shapes() const;
    void Clear() { recorded.clear(); }
    // Issues the recorded calls again on another canvas (a PainterCanvas, to see them drawn).
    void Replay(platform::gdi::Canvas &target) const;

  protected:
    void PenChanged() override;
    void BrushChanged() override;
    void FontChanged() override;
    void DoMoveTo(QPoint at) override;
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
    void DoGpLine(const platform::gdi::GpPen &pen, QPointF a, QPointF b) override;
    void DoGpRectangle(const platform::gdi::GpPen &pen, const QRectF &box) override;
    void DoGpEllipse(const platform::gdi::GpPen &pen, const QRectF &box) override;
    void DoGpArc(const platform::gdi::GpPen &pen, const QRectF &box, double startAngle, double sweepAngle) override;
    void DoGpPolygon(const platform::gdi::GpPen &pen, const QVector<QPointF> &points) override;
    void DoGpFillRectangle(platform::gdi::TColor color, const QRectF &box) override;
    void DoGpFillEllipse(platform::gdi::TColor color, const QRectF &box) override;
    void DoGpFillPolygon(platform::gdi::TColor color, const QVector<QPointF> &points) override;

  private:
    RecordedCall &add(RecordedCall::Kind kind);
};

} // namespace testing_support
