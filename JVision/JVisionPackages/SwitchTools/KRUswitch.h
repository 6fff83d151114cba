#pragma once
// The switchgear cell with a withdrawable breaker: a breaker on a truck between two fixed plug-in
// contacts; the truck is drawn rolled in, rolled out or in the test position by State.
#include "Templay2Signals.h"

class TKRUswitch : public TTemplay2Signals {
    Q_OBJECT
  public:
    Q_INVOKABLE explicit TKRUswitch(QWidget *owner);

    void Draw(platform::gdi::Canvas &canvas, TBasicPropsInOut &props) override;
    void DrawGlyph(platform::gdi::Canvas &canvas, TDirection direction) override;
    void GetPublishedMOPropList(TMOPropList &list) override;
    void GetStoredMOPropList(TMOPropList &list) override;
};
