#pragma once
// "Трансформатор": a voltage transformer (two or three winding circles with their connection
// symbols) or a current transformer (a conductor with two or three winding arcs).
#include "TemplayTrans.h"

class TTU : public TTemplayTrans {
    Q_OBJECT
  public:
    Q_INVOKABLE explicit TTU(QWidget *owner);

    void Draw(QPainter &canvas, const TBasicPropsInOut &props, bool workMode) override;
    void DrawGlyph(QPainter &canvas, TDirection direction) override;

  private:
    void DrawVoltage(QPainter &canvas, const TBasicPropsInOut &props, bool workMode, QColor color);
    void DrawCurrent(QPainter &canvas, const TBasicPropsInOut &props, const QColor &color, double g);
};
