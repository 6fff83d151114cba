#pragma once
// The plain canvas the line and connection elements draw with, in the coordinates of the old
// canvas: a line segment leaves out its last point; a box given by two corners (ellipse,
// rectangle, arc) covers x1..x2-1 and y1..y2-1. PainterCanvas draws on a QPainter without
// antialiasing; tests record the calls.
#include "JVControls.h"

#include <QPoint>
#include <QVector>

class QPainter;

class PlainCanvas {
  public:
    virtual ~PlainCanvas() = default;
    // style: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot (others solid); width 0 draws one
    // pixel.
    virtual void SetPen(TColor color, int width, int style) = 0;
    // A solid brush in that colour, or a clear one.
    virtual void SetBrush(bool solid, TColor color) = 0;
    virtual void Polyline(const QVector<QPoint> &points) = 0;
    virtual void Polygon(const QVector<QPoint> &points) = 0;
    // The box with these corners in any order.
    virtual void Ellipse(QPoint a, QPoint b) = 0;
    virtual void Rectangle(QPoint a, QPoint b) = 0;
    // The part of the ellipse in the box a-b from the direction of start counter-clockwise to the
    // direction of end (both seen from the box's centre).
    virtual void Arc(QPoint a, QPoint b, QPoint start, QPoint end) = 0;
};

class PainterCanvas : public PlainCanvas {
  public:
    explicit PainterCanvas(QPainter &painter);
    void SetPen(TColor color, int width, int style) override;
    void SetBrush(bool solid, TColor color) override;
    void Polyline(const QVector<QPoint> &points) override;
    void Polygon(const QVector<QPoint> &points) override;
    void Ellipse(QPoint a, QPoint b) override;
    void Rectangle(QPoint a, QPoint b) override;
    void Arc(QPoint a, QPoint b, QPoint start, QPoint end) override;

  private:
    QPainter &p_;
};
