#pragma once
// A plain canvas that writes each call as one line of text, so that the drawing of an element
// can be compared with a table of expected calls.
#include "PlainCanvas.h"

#include <QString>
#include <QStringList>

class CanvasRecorder : public PlainCanvas {
  public:
    QStringList calls;

    void SetPen(TColor color, int width, int style) override {
        calls << QStringLiteral("pen %1 %2 %3").arg(int32_t(color)).arg(width).arg(style);
    }
    void SetBrush(bool solid, TColor color) override {
        calls << (solid ? QStringLiteral("brush solid %1").arg(int32_t(color)) : QStringLiteral("brush clear"));
    }
    void Polyline(const QVector<QPoint> &points) override { calls << QStringLiteral("polyline") + Points(points); }
    void Polygon(const QVector<QPoint> &points) override { calls << QStringLiteral("polygon") + Points(points); }
    void Ellipse(QPoint a, QPoint b) override { calls << QStringLiteral("ellipse") + Points({a, b}); }
    void Rectangle(QPoint a, QPoint b) override { calls << QStringLiteral("rectangle") + Points({a, b}); }
    void Arc(QPoint a, QPoint b, QPoint start, QPoint end) override {
        calls << QStringLiteral("arc") + Points({a, b, start, end});
    }

    // The calls that draw (pen and brush calls left out).
    QStringList Shapes() const {
        QStringList out;
        for (const QString &c : calls)
            if (!c.startsWith(QLatin1String("pen")) && !c.startsWith(QLatin1String("brush")))
                out << c;
        return out;
    }

  private:
    static QString Points(const QVector<QPoint> &points) {
        QString s;
        for (const QPoint &p : points)
            s += QStringLiteral(" %1,%2").arg(p.x()).arg(p.y());
        return s;
    }
};
