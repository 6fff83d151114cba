#pragma once
// "Трансформатор": a voltage transformer (two or three winding circles with their connection
// symbols) or a current transformer (a conductor with two or three winding arcs).
#include "TemplayTrans.h"

class TTU : public TTemplayTrans {
    Q_OBJECT
  public:
    Q_INVOKABLE explicit TTU(QWidget *owner);

    void Draw(platform::gdi::Canvas &canvas, const TBasicPropsInOut &props, bool workMode) override;
    void DrawGlyph(platform::gdi::Canvas &canvas, TDirection direction) override;

  private:
    void DrawVoltage(platform::gdi::Canvas &canvas, const TBasicPropsInOut &props, bool workMode, TColor color);
    void DrawCurrent(platform::gdi::Canvas &canvas, const TBasicPropsInOut &props, TColor color, double g);
};
