/*
 * Draws a fuse as a box with a line through it, and sets up its captions and command texts. In
 * work mode the off state moves the box aside and leaves a pair of arrowheads in its old place.
 * Draw first turns the fault actions into a colour and a state to draw, then picks one of four
 * pictures by direction and removal, and last reports the size and adds the frame, the mark and
 * the timer handling.
 */
#include "Protector.h"

#include "SwitchToolsRegisterAllClasses.h"

using namespace switchtools;

TProtector::TProtector(QWidget *owner) : TTemplay2Signals(owner) {
    formProps_.Caption = QStringLiteral("Свойства предохранителя");
    formProps_.IconName = QStringLiteral("PROTECTOR");
    formProps_.AllDirections = false;
    formProps_.ColorBoxVisible = false;
    formProps_.PasspTabCaption = QStringLiteral("Установлен");
    props_.C.Info = QStringLiteral("Предохранитель");
    props_.C.Txt1 = QStringLiteral("Установлен");
    props_.C.Txt0 = QStringLiteral("Отключен");
    props_.C.Cmd1 = QStringLiteral("Установить");
    props_.C.Cmd0 = QStringLiteral("Отключить");
    // With hover_ cleared, Draw leaves out the hover frame unless something sets the flag again.
    hover_ = false;
    unsetCursor();
    resize(50, 50);
}

void TProtector::Draw(platform::gdi::Canvas &canvas, TBasicPropsInOut &props) {
    DrawPart(canvas, props);
    const double u = u_;
    auto r = [u](double units) { return Round(units * u); };
    const uint8_t sost = props.Sost;
    const bool horizontal = props.Direction == ddAngle0 || props.Direction == ddAngle180;
    const bool vertical = props.Direction == ddAngle270 || props.Direction == ddAngle90;

    // The colour and brush set below are for the fuse only; both tools are put back before the
    // frame and the mark are drawn.
    const platform::gdi::Pen savedPen = canvas.GetPen();
    const platform::gdi::Brush savedBrush = canvas.GetBrush();
    TColor colour = VoltageClassTColor(props.ClassVoltageIndex);
    uint8_t drawnAs = sost;
    // A fault shown by colour or blinking is drawn as state 2, so in work mode the fuse looks
    // removed. With acError drawnAs stays 3 and the fuse stays in place.
    if (sost == 3 && props.OOAction == acChangeColor) {
        colour = VoltageClassTColor(props.OOClrClassIndex);
        drawnAs = 2;
    } else if (sost == 3 && props.OOAction == acBlink) {
        InsTimer();
        colour = blinkColor_;
        drawnAs = 2;
    }
    canvas.SetPenColor(colour);
    canvas.SetBrushClear();

    auto line = [&](double x1, double y1, double x2, double y2) { Line(canvas, r(x1), r(y1), r(x2), r(y2)); };
    auto rect = [&](double x1, double y1, double x2, double y2) { canvas.Rectangle(r(x1), r(y1), r(x2), r(y2)); };
    const bool removed = workMode_ && drawnAs == 2;
    if (horizontal && !removed) {
        rect(0, 0, 10, 4);
        line(0, 2, 10, 2);
    } else if (horizontal) {
        line(0, 2, 2, 0);
        line(0, 2, 2, 4);
        line(10, 2, 8, 0);
        line(10, 2, 8, 4);
        // The box moves 5 units down, from 0..4 to 5..9, clear of the arrowheads.
        rect(0, 5, 10, 9);
        line(0, 7, 10, 7);
    } else if (vertical && !removed) {
        rect(0, 0, 4, 10);
        line(2, 0, 2, 10);
    } else if (vertical) {
        rect(5, 0, 9, 10);
        line(7, 0, 7, 10);
        line(2, 0, 0, 2);
        line(2, 0, 4, 2);
        line(2, 10, 0, 8);
        line(2, 10, 4, 8);
    }
    canvas.SetPen(savedPen);
    canvas.SetBrush(savedBrush);

    int w = width(), h = height();
    if (horizontal) {
        // The height covers the removed box even while the fuse is in place, so a change of state
        // does not resize it. At 3 pixels a unit this gives 31 by 28.
        w = r(10) + 1;
        h = r(9) + 1;
    } else if (vertical) {
        w = r(10) + 1;
        h = r(10) + 1;
    }
    SetDrawnSize(w, h);

    if (sost < 3 && hover_)
        HoverFrame(canvas, w, h, true);
    if (sost == 4 || (sost == 3 && props.OOAction == acError))
        WriteError(canvas);
    if (sost < 3 && props.OOAction == acBlink)
        DelTimer();
}

void TProtector::DrawGlyph(platform::gdi::Canvas &canvas, TDirection direction) {
    BeginGlyph(canvas);
    if (direction == ddAngle0 || direction == ddAngle180) {
        canvas.Rectangle(1, 6, 19, 16);
        Line(canvas, 1, 11, 19, 11);
    } else if (direction == ddAngle270 || direction == ddAngle90) {
        canvas.Rectangle(5, 1, 15, 19);
        Line(canvas, 10, 1, 10, 19);
    }
}
