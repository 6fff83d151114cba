#pragma once
// The circuit breaker with drive: a square with two leads, filled by its state.
#include "Templay2Signals.h"

class TSwitch : public TTemplay2Signals {
    Q_OBJECT
  public:
    Q_INVOKABLE explicit TSwitch(QWidget *owner);

    void Draw(platform::gdi::Canvas &canvas, TBasicPropsInOut &props) override;
    void DrawGlyph(platform::gdi::Canvas &canvas, TDirection direction) override;
    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
};
