/*
 * Draws an earthing symbol, a stem with three ever shorter bars, in four directions. The
 * constructor presets the texts and the property form options for this element. Draw picks the
 * colour from the state and the link settings, draws the lines in units of u_ and reports the
 * drawn size. It also inserts or removes the blink timer, so painting has an effect beyond the
 * canvas. DrawGlyph draws the same shape at fixed coordinates, independent of u_ and the state.
 */
#include "Ground.h"

#include "SwitchToolsRegisterAllClasses.h"

using namespace switchtools;

TGround::TGround(QWidget *owner) : TTemplay2Signals(owner) {
    formProps_.Caption = QStringLiteral("Свойства заземления");
    formProps_.IconName = QStringLiteral("Ground");
    formProps_.AllDirections = true;
    formProps_.ColorBoxVisible = true;
    formProps_.PasspTabCaption = QStringLiteral("Включено");
    props_.C.Info = QStringLiteral("Заземление");
    props_.C.Txt1 = QStringLiteral("Включенo"); // the last letter is a Latin o
    props_.C.Txt0 = QStringLiteral("Отключено");
    props_.C.Cmd1 = QStringLiteral("Включить");
    props_.C.Cmd0 = QStringLiteral("Отключить");
    props_.C.Use = false;
    SetMouseHandling(false, true, false);
    resize(50, 50);
}

void TGround::Draw(platform::gdi::Canvas &canvas, TBasicPropsInOut &props) {
    DrawPart(canvas, props);
    const double u = u_;
    // Every coordinate of this shape is truncated, not rounded.
    auto t = [](double v) { return Trunc(v); };
    const uint8_t sost = props.Sost;
    const int W = width(), H = height();

    // The element's own class colour stays in force without a link, in other states such as 0 or
    // 4, and in state 3 when the action is neither a colour change nor blinking.
    TColor colour = VoltageClassTColor(props.ClassVoltageIndex);
    if (props.UseLink) {
        if (sost == 1) {
            colour = VoltageClassTColor(props.IOVClassIndexOn);
        } else if (sost == 2) {
            colour = VoltageClassTColor(props.IOVClassIndexOff);
        } else if (sost == 3 && props.OOAction == acChangeColor) {
            colour = VoltageClassTColor(props.OOClrClassIndex);
        } else if (sost == 3 && props.OOAction == acBlink) {
            InsTimer();
            colour = blinkColor_;
        }
    }
    canvas.SetPenColor(colour);
    canvas.SetBrushClear();

    auto line = [&](int x1, int y1, int x2, int y2) { Line(canvas, x1, y1, x2, y2); };
    bool drawn = true;
    switch (props.Direction) {
    case ddAngle0: {
        // With H = 50 and u = 8 the stem runs down x = 24 from 0 to 33. The bars lie at y = 33, 41
        // and 49 and span 0 to 48, 8 to 40 and 16 to 32.
        const int bar = t(H - 1 - 2 * u);
        line(t(3 * u), 0, t(3 * u), bar);
        line(0, bar, t(6 * u), bar);
        line(t(u), t(H - 1 - u), t(5 * u), t(H - 1 - u));
        line(t(2 * u), H - 1, t(4 * u), H - 1);
        break;
    }
    case ddAngle180:
        // The same figure upside down: the bars are counted from the top edge and the stem runs to
        // the bottom, so the height affects only the stem.
        line(t(3 * u), t(2 * u), t(3 * u), H - 1);
        line(0, t(2 * u), t(6 * u), t(2 * u));
        line(t(u), t(u), t(5 * u), t(u));
        line(t(2 * u), 0, t(4 * u), 0);
        break;
    case ddAngle270:
        // Lying on its side with the bars at the left; x and y swap roles, and the width sets the
        // length of the stem.
        line(t(2 * u), t(3 * u), W - 1, t(3 * u));
        line(t(2 * u), 0, t(2 * u), t(6 * u));
        line(t(u), t(u), t(u), t(5 * u));
        line(0, t(2 * u), 0, t(4 * u));
        break;
    case ddAngle90: {
        const int bar = t(W - 1 - 2 * u);
        line(0, t(3 * u), bar, t(3 * u));
        line(bar, 0, bar, t(6 * u));
        line(t(W - 1 - u), t(u), t(W - 1 - u), t(5 * u));
        line(W - 1, t(2 * u), W - 1, t(4 * u));
        break;
    }
    default:
        // For an unknown direction nothing is drawn, so the size reported earlier is left alone.
        drawn = false;
        break;
    }
    if (drawn)
        SetDrawnSize(t(6 * u), t(6 * u));

    // Comes after the lines so that the error mark lies on top of them; it does not depend on
    // UseLink.
    if (sost == 4 || (sost == 3 && props.OOAction == acError))
        WriteError(canvas);
    // States 0 to 2 do not blink, so the timer that state 3 may have inserted is removed here.
    if (sost < 3 && props.OOAction == acBlink)
        DelTimer();
}

void TGround::DrawGlyph(platform::gdi::Canvas &canvas, TDirection direction) {
    BeginGlyph(canvas);
    auto line = [&](int x1, int y1, int x2, int y2) { Line(canvas, x1, y1, x2, y2); };
    switch (direction) {
    // The bars sit two pixels apart at y = 13, 15 and 17 and shorten from 3..17 to 6..15 and
    // 8..13. The other directions turn or mirror this layout.
    case ddAngle0:
        line(10, 3, 10, 13);
        line(3, 13, 17, 13);
        line(6, 15, 15, 15);
        line(8, 17, 13, 17);
        break;
    case ddAngle180:
        line(10, 7, 10, 17);
        line(8, 3, 13, 3);
        line(6, 5, 15, 5);
        line(3, 7, 17, 7);
        break;
    case ddAngle270:
        line(7, 10, 17, 10);
        line(3, 8, 3, 13);
        line(5, 6, 5, 15);
        line(7, 3, 7, 17);
        break;
    case ddAngle90:
        line(3, 10, 13, 10);
        line(13, 3, 13, 17);
        line(15, 6, 15, 15);
        line(17, 8, 17, 13);
        break;
    }
}
