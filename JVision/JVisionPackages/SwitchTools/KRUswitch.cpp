/*
 * Draws a cell whose breaker sits on a truck, and supplies its captions, command texts and
 * property rows. The breaker's signal state (Sost) selects the fill and the diagonals, while State
 * selects where the truck stands. Draw runs the shared DrawPart, lays the fixed contacts and the
 * truck in cell units, reports the size, and then adds the error mark or the hover frame. The
 * first text set, C, belongs to the breaker and the second, C2, to the truck.
 */
#include "KRUswitch.h"

#include "SwitchToolsRegisterAllClasses.h"

using namespace switchtools;

namespace {
const QString kDiagText = QStringLiteral("Изображать диагонали при НО состоянии");
const QString kStateText = QStringLiteral("Положение тележки");
// Heights of the truck: rolled in, and rolled out or in the test position.
constexpr double kIn = 4;
// The breaker box reaches 4 units to each side of the truck's axis: 0 to 8 when rolled in and 5 to
// 13 otherwise. The picture is therefore kOut + 4 = 13 units deep.
constexpr double kOut = 9;
} // namespace

TKRUswitch::TKRUswitch(QWidget *owner) : TTemplay2Signals(owner) {
    formProps_.Caption = QStringLiteral("Свойства ячейки КРУ c выключателем"); // Latin c
    formProps_.IconName = QStringLiteral("KRUSWITCH");
    formProps_.AllDirections = false;
    formProps_.ColorBoxVisible = true;
    formProps_.PasspTabCaption = QStringLiteral("Включен");
    props_.C.Info = QStringLiteral("Выключатель");
    props_.C.Txt1 = QStringLiteral("Включен");
    props_.C.Txt0 = QStringLiteral("Отключен");
    props_.C.Cmd1 = QStringLiteral("Включить");
    props_.C.Cmd0 = QStringLiteral("Отключить");
    props_.C2.Info = QStringLiteral("Положение тележки");
    props_.C2.Txt1 = QStringLiteral("Вкатить");
    props_.C2.Txt0 = QStringLiteral("Выкатить");
    props_.C2.Cmd1 = QStringLiteral("Вкатить");
    props_.C2.Cmd0 = QStringLiteral("Выкатить");
    props_.State = 1;
    listControlSet_ = false;
    truckCell_ = true;
    resize(50, 50);
}

void TKRUswitch::Draw(platform::gdi::Canvas &canvas, TBasicPropsInOut &props) {
    DrawPart(canvas, props);
    const double u = u_;
    const uint8_t sost = props.Sost;
    const bool horizontal = props.Direction == ddAngle0 || props.Direction == ddAngle180;
    const bool vertical = props.Direction == ddAngle270 || props.Direction == ddAngle90;

    // Only state 2 takes the off colour; every other state, faults included, is filled with the on
    // colour.
    canvas.SetBrushColor(sost == 2 ? VoltageClassTColor(props.IOVClassIndexOff)
                                   : VoltageClassTColor(props.IOVClassIndexOn));

    // Points in units along the cell (x) and across it (y); a vertical cell swaps them.
    auto px = [&](double x, double y) {
        // Rounding comes before the swap, so a vertical cell is the exact mirror of the horizontal
        // one.
        const int a = Round(x * u), b = Round(y * u);
        return vertical ? QPoint(b, a) : QPoint(a, b);
    };
    auto line = [&](double x1, double y1, double x2, double y2) {
        const QPoint a = px(x1, y1), b = px(x2, y2);
        Line(canvas, a.x(), a.y(), b.x(), b.y());
    };
    auto rect = [&](QPoint a, QPoint b) { canvas.Rectangle(a.x(), a.y(), b.x(), b.y()); };
    // The diagonals need the off state, the option and work mode together. Position 3 of the truck
    // ignores them.
    const bool diagonals = sost == 2 && props.UseDiagInNOffSost && workMode_;

    if (horizontal || vertical) {
        const double p = kIn, q = kOut;
        // The fixed contacts stay on the rolled-in axis (y 4) whatever State says, so a truck at y
        // 9 is seen apart from them.
        line(0, p, 1, p);
        line(1, p, 3, p - 2);
        line(1, p, 3, p + 2);
        line(17, p - 2, 19, p);
        line(17, p + 2, 19, p);
        line(19, p, 20, p);
        switch (props.State) {
        case 1: {
            line(3, p, 5, p - 2);
            line(3, p, 5, p + 2);
            line(3, p, 6, p);
            // The top edge sits half a line width below the element's edge.
            const int hs = Round(props.ElWidth / 2.0 * props.Scale);
            // Only the coordinate across the cell takes hs: it is y in a horizontal cell and x in
            // a vertical one. With Scale 1, an ElWidth of 2 gives 1 and an ElWidth of 3 gives
            // Round(1.5) = 2.
            const QPoint a = vertical ? QPoint(hs, Round(6 * u)) : QPoint(Round(6 * u), hs);
            rect(a, px(14, 8));
            line(14, p, 17, p);
            line(15, p - 2, 17, p);
            line(15, p + 2, 17, p);
            if (diagonals) {
                line(6, 0, 14, 8);
                line(14, 0, 6, 8);
            }
            break;
        }
        case 2:
            // The arrowheads point outwards, with their tips at x 3 and x 17.
            line(3, q, 5, q - 2);
            line(3, q, 5, q + 2);
            line(3, q, 6, q);
            rect(px(6, q - 4), px(14, q + 4));
            line(14, q, 17, q);
            line(15, q - 2, 17, q);
            line(15, q + 2, 17, q);
            if (diagonals) {
                line(6, q - 4, 14, q + 4);
                line(6, q + 4, 14, q - 4);
            }
            break;
        case 3:
            // The arrowheads are turned inwards, with tips at x 5 and x 15, which is what tells
            // this position from the previous one. The stubs to the box shrink to one unit.
            line(5, q, 3, q - 2);
            line(5, q, 3, q + 2);
            line(5, q, 6, q);
            rect(px(6, q - 4), px(14, q + 4));
            line(14, q, 15, q);
            line(17, q - 2, 15, q);
            line(17, q + 2, 15, q);
            break;
        default:
            break;
        }
    }

    // A direction that is neither horizontal nor vertical keeps the present size.
    int w = width(), h = height();
    if (horizontal) {
        w = Round(20 * u);
        // The depth does not depend on State, so moving the truck never changes the element's
        // size.
        h = Round((kOut + 4) * u);
    } else if (vertical) {
        w = Round((kOut + 4) * u);
        h = Round(20 * u);
    }
    SetDrawnSize(w, h);

    // State 3 is marked only when its action is acError, and state 0 only when UseLink is set.
    // State 0 can thus get both the mark and the hover frame.
    if (sost == 4 || (sost == 3 && props.OOAction == acError) || (sost == 0 && props.UseLink))
        WriteError(canvas);
    if (sost < 3 && hover_)
        HoverFrame(canvas, w, h);
}

void TKRUswitch::DrawGlyph(platform::gdi::Canvas &canvas, TDirection direction) {
    BeginGlyph(canvas);
    auto line = [&](int x1, int y1, int x2, int y2) { Line(canvas, x1, y1, x2, y2); };
    // Opposite directions share a picture, as they do in Draw.
    if (direction == ddAngle0 || direction == ddAngle180) {
        line(0, 10, 4, 6);
        line(0, 10, 4, 14);
        line(0, 10, 6, 10);
        canvas.Rectangle(6, 6, 14, 14);
        line(19, 10, 15, 6);
        line(19, 10, 15, 14);
        line(14, 10, 19, 10);
    } else if (direction == ddAngle270 || direction == ddAngle90) {
        line(10, 0, 6, 4);
        line(10, 0, 14, 4);
        line(10, 0, 10, 6);
        canvas.Rectangle(6, 6, 14, 14);
        line(10, 19, 6, 15);
        line(10, 19, 14, 15);
        line(10, 14, 10, 19);
    }
}

void TKRUswitch::GetPublishedMOPropList(TMOPropList &list) {
    TTemplay2Signals::GetPublishedMOPropList(list);
    list.AddProp(QStringLiteral("UseDiagInNOffSost"), kDiagText);
    list.AddProp(QStringLiteral("State"), kStateText);
    // The published list gets the rows of both control sets, told apart by the prefixes "1." and
    // "2."; the stored list below adds only the second set itself.
    AddControlSetRows(list, false, QStringLiteral("1."));
    AddControlSetRows(list, true, QStringLiteral("2."));
}

void TKRUswitch::GetStoredMOPropList(TMOPropList &list) {
    TTemplay2Signals::GetStoredMOPropList(list);
    list.AddProp(QStringLiteral("UseDiagInNOffSost"), kDiagText);
    list.AddProp(QStringLiteral("State"), kStateText);
    AddControlSetRows(list, true, QStringLiteral("2."));
}
