/*
 * Draws a circuit breaker as a filled box with a lead at each end, and adds its diagonal option to
 * the property lists. The fill carries the state: on, off, fault colour, blinking, or white under
 * an error mark. Draw chooses that fill first, then draws the body, the optional diagonals, the
 * frame and the mark in that order, so that the later ones lie on top.
 */
#include "Switch.h"

#include "SwitchToolsRegisterAllClasses.h"

using namespace switchtools;

namespace {
const QString kDiagText = QStringLiteral("Изображать диагонали при НО состоянии");
} // namespace

TSwitch::TSwitch(QWidget *owner) : TTemplay2Signals(owner) {
    formProps_.Caption = QStringLiteral("Свойства выключателя");
    formProps_.IconName = QStringLiteral("SWITCH");
    formProps_.AllDirections = false;
    formProps_.ColorBoxVisible = true;
    formProps_.PasspTabCaption = QStringLiteral("Включен");
    props_.C.Info = QStringLiteral("Выключатель");
    props_.C.Txt1 = QStringLiteral("Включен");
    props_.C.Txt0 = QStringLiteral("Отключен");
    props_.C.Cmd1 = QStringLiteral("Включить");
    props_.C.Cmd0 = QStringLiteral("Отключить");
    resize(50, 50);
}

void TSwitch::Draw(platform::gdi::Canvas &canvas, TBasicPropsInOut &props) {
    DrawPart(canvas, props);
    const double u = u_;
    auto r = [u](double units) { return Round(units * u); };
    // Half the line width pulls the outline inwards, so that a thick border stays within the
    // reported size.
    const int hw = Div(props.ElWidth, 2);
    const uint8_t sost = props.Sost;
    const bool horizontal = props.Direction == ddAngle0 || props.Direction == ddAngle180;
    const bool vertical = props.Direction == ddAngle270 || props.Direction == ddAngle90;

    // The fill: the fault colour, else the on or off class.
    TColor fill = VoltageClassTColor(props.IOVClassIndexOn);
    if (sost == 3) {
        // With acError neither branch applies and the on colour stays, until the marked test below
        // replaces it.
        if (props.OOAction == acChangeColor) {
            fill = VoltageClassTColor(props.OOClrClassIndex);
        } else if (props.OOAction == acBlink) {
            InsTimer();
            fill = blinkColor_;
        }
    } else if (sost == 2) {
        fill = VoltageClassTColor(props.IOVClassIndexOff);
    }
    // The same condition decides the white fill here and the WriteError call at the end, so the
    // two cannot disagree.
    const bool marked = sost == 4 || (sost == 3 && props.OOAction == acError) || (sost == 0 && props.UseLink);
    if (marked)
        fill = platform::color::clWhite;
    canvas.SetBrushColor(fill);

    if (horizontal) {
        // Along the cell the leads take units 0 to 2 and 10 to 12, the body 2 to 10. With 3 pixels
        // a unit and hw 1, the box runs from (7, 1) to (29, 23).
        Line(canvas, hw, r(4), r(2) + hw, r(4));
        canvas.Rectangle(r(2) + hw, hw, r(10) - hw, r(8) - hw);
        Line(canvas, r(10) - hw, r(4), r(12), r(4));
    } else if (vertical) {
        canvas.Rectangle(hw, r(2) + hw, r(8) - hw, r(10) - hw);
        Line(canvas, r(4), hw, r(4), r(2) + hw);
        Line(canvas, r(4), r(10) - hw, r(4), r(12));
    }
    if (sost == 2 && props.UseDiagInNOffSost && workMode_) {
        if (horizontal) {
            // The far ends give up a second hw to stay inside the border: in the same example the
            // line goes from (7, 1) to (28, 22).
            Line(canvas, r(2) + hw, hw, r(10) - 2 * hw, r(8) - 2 * hw);
            Line(canvas, r(10) - 2 * hw, hw, r(2) + hw, r(8) - 2 * hw);
        } else if (vertical) {
            Line(canvas, hw, r(2) + hw, r(8) - 2 * hw, r(10) - 2 * hw);
            Line(canvas, r(8) - 2 * hw, r(2) + hw, hw, r(10) - 2 * hw);
        }
    }
    int w = width(), h = height();
    if (horizontal) {
        w = r(12);
        h = r(8);
    } else if (vertical) {
        w = r(8);
        h = r(12);
    }
    SetDrawnSize(w, h);

    if (sost < 3 && hover_)
        HoverFrame(canvas, w, h);
    if (marked)
        WriteError(canvas);
    // Blinking calls InsTimer in state 3; drawing a state below 3 with the same action calls
    // DelTimer. State 4 does neither.
    if (sost < 3 && props.OOAction == acBlink)
        DelTimer();
}

void TSwitch::DrawGlyph(platform::gdi::Canvas &canvas, TDirection direction) {
    BeginGlyph(canvas);
    // The square body is the same both ways; only the leads turn.
    if (direction == ddAngle0 || direction == ddAngle180) {
        Line(canvas, 0, 11, 4, 11);
        Line(canvas, 18, 11, 21, 11);
        canvas.Rectangle(4, 4, 18, 18);
    } else if (direction == ddAngle270 || direction == ddAngle90) {
        Line(canvas, 11, 0, 11, 4);
        Line(canvas, 11, 18, 11, 21);
        canvas.Rectangle(4, 4, 18, 18);
    }
}

void TSwitch::GetPublishedMOPropList(TMOPropList &list) {
    TTemplay2Signals::GetPublishedMOPropList(list);
    // The option has to be added to both lists under the same name, here and in
    // GetStoredMOPropList.
    list.AddProp(QStringLiteral("UseDiagInNOffSost"), kDiagText);
}

void TSwitch::GetStoredMOPropList(TMOPropList &list) {
    TTemplay2Signals::GetStoredMOPropList(list);
    list.AddProp(QStringLiteral("UseDiagInNOffSost"), kDiagText);
}
