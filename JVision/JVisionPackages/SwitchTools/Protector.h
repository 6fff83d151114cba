#pragma once
// The fuse: a rectangle with a line through it, drawn moved aside with arrows when removed.
#include "Templay2Signals.h"

class TProtector : public TTemplay2Signals {
    Q_OBJECT
  public:
    Q_INVOKABLE explicit TProtector(QWidget *owner);

    void Draw(platform::gdi::Canvas &canvas, TBasicPropsInOut &props) override;
    void DrawGlyph(platform::gdi::Canvas &canvas, TDirection direction) override;
};
