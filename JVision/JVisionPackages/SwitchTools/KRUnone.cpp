/*
 * Draws a switchgear cell that holds no switching device, working from tables of line segments.
 * Draw puts down the fixed contacts, then the one truck table that Position selects, and finally
 * fits the widget to the picture. A single set of tables serves both orientations, because the
 * vertical cell swaps the two coordinates of each point. The button picture has its own table in
 * pixels and depends on neither scale nor position.
 */
#include "KRUnone.h"

#include "SwitchToolsRegisterAllClasses.h"

#include <array>
#include <iterator>

namespace {

struct Segment {
    double x1, y1, x2, y2;
};

// In units, horizontal; the vertical cell exchanges x and y.
constexpr std::array<Segment, 6> kContacts{{
    {0, 2, 1, 2},
    {1, 2, 3, 0},
    {1, 2, 3, 4},
    {17, 0, 19, 2},
    {17, 4, 19, 2},
    {19, 2, 20, 2},
}};
constexpr std::array<Segment, 5> kWork{{
    {3, 2, 5, 0},
    {3, 2, 5, 4},
    {3, 2, 17, 2},
    {15, 0, 17, 2},
    {15, 4, 17, 2},
}};
// The truck's axis moves from y 2 to y 5 here, so its arrowheads reach y 7. That is where the
// 7-unit depth in Draw comes from.
constexpr std::array<Segment, 5> kRepair{{
    {3, 5, 5, 3},
    {3, 5, 5, 7},
    {3, 5, 17, 5},
    {17, 5, 15, 3},
    {17, 5, 15, 7},
}};
constexpr std::array<Segment, 5> kTest{{
    {5, 2, 3, 0},
    {5, 2, 3, 4},
    {5, 2, 15, 2},
    {17, 0, 15, 2},
    {17, 4, 15, 2},
}};
// The direction button's picture, in pixels of a 22 x 22 bitmap.
constexpr std::array<Segment, 11> kGlyph{{
    {0, 10, 2, 10},
    {2, 10, 4, 5},
    {2, 10, 4, 15},
    {4, 10, 6, 5},
    {4, 10, 6, 15},
    {4, 10, 15, 10},
    {15, 10, 13, 5},
    {15, 10, 13, 15},
    {17, 10, 15, 15},
    {17, 10, 15, 5},
    {17, 10, 20, 10},
}};

} // namespace

TKRUnone::TKRUnone(QWidget *owner) : TTemplayKRU(owner) {
    resize(50, 50);
    formCaption_ = QStringLiteral("Свойства ячейки КРУ без оборудования");
    formIcon_ = QStringLiteral("KRUNONE");
}

void TKRUnone::Draw(platform::gdi::Canvas &canvas, const TBasicProps &props, bool) {
    canvas.SetBrushClear();
    canvas.SetPen(platform::gdi::Pen{VoltageClassTColor(props.ClassVoltageIndex), 1});
    // With Scale 1 and hostScale_ 1 a unit is 3 pixels, which makes the horizontal cell 60 by 21.
    u_ = props.Scale * 3 * hostScale_;
    const bool horizontal = Horizontal(props.Direction);
    const auto at = [&](double a, double b) {
        // Points are rounded one by one, so segments that share an end in the tables also share
        // its pixel.
        const int x = switchtools::Round(a * u_);
        const int y = switchtools::Round(b * u_);
        return horizontal ? QPoint(x, y) : QPoint(y, x);
    };
    const auto draw = [&](const auto &segments) {
        for (const Segment &s : segments) {
            const QPoint a = at(s.x1, s.y1), b = at(s.x2, s.y2);
            switchtools::Line(canvas, a.x(), a.y(), b.x(), b.y());
        }
    };
    draw(kContacts);
    // Any other Position leaves the contacts alone, without a truck.
    switch (props.Position) {
    case pWork:
        draw(kWork);
        break;
    case pRepair:
        draw(kRepair);
        break;
    case pTest:
        draw(kTest);
        break;
    }
    const int length = switchtools::Round(20 * u_);
    const int depth = switchtools::Round(7 * u_);
    const QSize size = horizontal ? QSize(length, depth) : QSize(depth, length);
    // Comparing first means that a repaint at an unchanged scale asks for no resize.
    if (this->size() != size)
        resize(size);
}

void TKRUnone::DrawGlyph(platform::gdi::Canvas &canvas, int direction) {
    // The background is cleared before the direction test, so an unsupported direction gives an
    // empty button.
    switchtools::BeginGlyph(canvas);
    if (direction != ddAngle0 && direction != ddAngle90)
        return;
    for (const Segment &s : kGlyph) {
        const int x1 = int(s.x1), y1 = int(s.y1), x2 = int(s.x2), y2 = int(s.y2);
        if (direction == ddAngle0)
            switchtools::Line(canvas, x1, y1, x2, y2);
        else
            switchtools::Line(canvas, y1, x1, y2, x2);
    }
}
