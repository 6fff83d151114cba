#pragma once
// The earthing switch: a stem and three bars of decreasing length. It is never clicked for
// control or acknowledgement and has no hover frame.
#include "Templay2Signals.h"

class TGround : public TTemplay2Signals {
    Q_OBJECT
  public:
    Q_INVOKABLE explicit TGround(QWidget *owner);

    void Draw(platform::gdi::Canvas &canvas, TBasicPropsInOut &props) override;
    void DrawGlyph(platform::gdi::Canvas &canvas, TDirection direction) override;
};
