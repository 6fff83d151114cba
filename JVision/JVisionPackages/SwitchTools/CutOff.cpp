/*
 * Draws the disconnector for its state and direction, and a small picture of each direction. Draw
 * first settles the colour from the state, then picks an open or closed blade, draws the figure in
 * units of u_ and reports the size it took. Blinking and the hover frame come last, because they
 * depend on the state and on that final size. The constructor only fills in the texts and options
 * that the base class holds.
 */
#include "CutOff.h"

#include "SwitchToolsRegisterAllClasses.h"

using namespace switchtools;

TCutOff::TCutOff(QWidget *owner) : TTemplay2Signals(owner) {
    formProps_.Caption = QStringLiteral("Свойства разъединителя");
    formProps_.IconName = QStringLiteral("RAZED");
    formProps_.AllDirections = true;
    formProps_.ColorBoxVisible = true;
    formProps_.PasspTabCaption = QStringLiteral("Включен");
    props_.C.Info = QStringLiteral("Разъединитель");
    props_.C.Txt1 = QStringLiteral("Включен");
    props_.C.Txt0 = QStringLiteral("Отключен");
    props_.C.Cmd1 = QStringLiteral("Включить");
    props_.C.Cmd0 = QStringLiteral("Отключить");
    listDefaultSost_ = true;
    hover_ = false;
    unsetCursor();
    // A starting size, since a widget without area gets no paint; Draw then sets the size that
    // fits the figure.
    resize(50, 50);
}

void TCutOff::Draw(platform::gdi::Canvas &canvas, TBasicPropsInOut &props) {
    DrawPart(canvas, props);
    // Read after DrawPart, so that a unit changed there already counts for this drawing.
    const double u = u_;
    auto r = [u](double units) { return Round(units * u); };
    const uint8_t sost = props.Sost;

    // The colour by state; a fault shown as an error mark draws nothing else.
    TColor colour = VoltageClassTColor(props.ClassVoltageIndex);
    // State 4 still draws the figure and gets the mark on top, unlike state 3, which may leave
    // with the mark alone.
    bool mark = false;
    if (props.UseLink) {
        switch (sost) {
        case 1:
            colour = VoltageClassTColor(props.IOVClassIndexOn);
            break;
        case 2:
        case 0:
            colour = VoltageClassTColor(props.IOVClassIndexOff);
            break;
        case 3:
            if (props.OOAction == acChangeColor) {
                colour = VoltageClassTColor(props.OOClrClassIndex);
            } else if (props.OOAction == acBlink) {
                // Runs at each paint in this state, so InsTimer has to bear repeated calls;
                // DelTimer below is its counterpart for states 0 to 2.
                InsTimer();
                colour = blinkColor_;
            } else {
                WriteError(canvas);
                // Leaves before SetDrawnSize, so the element keeps the size it had.
                return;
            }
            break;
        case 4:
            mark = true;
            break;
        default:
            break;
        }
    }
    canvas.SetPenColor(colour);
    canvas.SetBrushColor(colour);

    // Outside work mode the blade is drawn open whatever the state. In work mode 2 opens it, 0 and
    // 1 close it, and a higher state leaves the gap between the contacts empty.
    const bool open = !workMode_ || sost == 2;
    const bool closed = workMode_ && (sost == 0 || sost == 1);
    // Each coordinate is scaled and rounded by itself, so parts that share a value such as 4 meet
    // on the same pixel at each scale.
    auto line = [&](double x1, double y1, double x2, double y2) { Line(canvas, r(x1), r(y1), r(x2), r(y2)); };
    auto blade = [&](double x1, double y1, double x2, double y2) { canvas.Rectangle(r(x1), r(y1), r(x2), r(y2)); };
    int w = width(), h = height();
    switch (props.Direction) {
    case ddAngle0:
        if (open)
            line(10, 3.5, 4, 0);
        else if (closed)
            blade(4, 3, 10, 4);
        line(0, 3.5, 4, 3.5);
        // The short cross bar marks the contact the blade swings away from; the blade turns about
        // the other one, here at x = 10.
        line(4, 2.5, 4, 4.5);
        line(10, 3.5, 14, 3.5);
        // The figure is 14 units long: with u = 4 that makes 56 pixels.
        w = r(14);
        h = r(4.5) + props.ElWidth;
        break;
    case ddAngle180:
        if (open)
            line(4, 3.5, 10, 0);
        else if (closed)
            blade(4, 3, 10, 4);
        line(0, 3.5, 4, 3.5);
        line(10, 2.5, 10, 4.5);
        line(10, 3.5, 14, 3.5);
        w = r(14);
        h = r(4.5);
        break;
    case ddAngle270:
        if (open)
            line(3, 4, 0, 10);
        else if (closed)
            blade(3.5, 4, 2.5, 10);
        line(3, 0, 3, 4);
        line(3, 10, 3, 14);
        line(2, 10, 4, 10);
        w = r(4);
        h = r(14);
        break;
    case ddAngle90:
        if (open)
            line(0, 4, 3, 10);
        else if (closed)
            blade(3.5, 4, 2.5, 10);
        line(3, 0, 3, 4);
        line(3, 10, 3, 14);
        line(2, 4, 4, 4);
        w = r(4);
        h = r(14);
        break;
    }
    SetDrawnSize(w, h);
    if (mark)
        WriteError(canvas);

    if (sost < 3 && props.OOAction == acBlink)
        DelTimer();
    if (sost < 3 && hover_)
        HoverFrame(canvas, w, h);
}

// Shows the open blade in fixed pixels, leaning the same way as in Draw for that direction, so a
// change of one figure calls for the same change in the other.
void TCutOff::DrawGlyph(platform::gdi::Canvas &canvas, TDirection direction) {
    BeginGlyph(canvas);
    switch (direction) {
    case ddAngle0:
        Line(canvas, 2, 11, 6, 11);
        Line(canvas, 6, 7, 14, 11);
        Line(canvas, 14, 11, 18, 11);
        break;
    case ddAngle180:
        Line(canvas, 2, 11, 6, 11);
        Line(canvas, 6, 11, 14, 7);
        Line(canvas, 14, 11, 18, 11);
        break;
    case ddAngle270:
        Line(canvas, 12, 2, 12, 6);
        Line(canvas, 12, 6, 8, 14);
        Line(canvas, 12, 14, 12, 18);
        break;
    case ddAngle90:
        Line(canvas, 12, 2, 12, 6);
        Line(canvas, 12, 14, 8, 6);
        Line(canvas, 12, 14, 12, 18);
        break;
    }
}
