#pragma once
// The disconnector: two fixed contacts and a blade, open or closed by its state.
#include "Templay2Signals.h"

class TCutOff : public TTemplay2Signals {
    Q_OBJECT
  public:
    Q_INVOKABLE explicit TCutOff(QWidget *owner);

    void Draw(platform::gdi::Canvas &canvas, TBasicPropsInOut &props) override;
    void DrawGlyph(platform::gdi::Canvas &canvas, TDirection direction) override;
};
