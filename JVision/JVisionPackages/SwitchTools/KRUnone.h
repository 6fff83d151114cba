#pragma once
// "Ячейка КРУ без оборудования": the truck of a cell without a switching device, in the working,
// repair or test position, horizontal or vertical.
#include "TemplayKRU.h"

class TKRUnone : public TTemplayKRU {
    Q_OBJECT
  public:
    Q_INVOKABLE explicit TKRUnone(QWidget *owner);

    void Draw(platform::gdi::Canvas &canvas, const TBasicProps &props, bool mode) override;
    void DrawGlyph(platform::gdi::Canvas &canvas, int direction) override;
};

inline constexpr TGUID kKRUnoneId = TGUID::parse("{2E1BACD5-982A-4111-8174-7BB220EE528A}");
