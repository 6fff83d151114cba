/*
 * Draws the transformer element in one pass over a canvas, either as circles with winding symbols
 * or as arcs along a conductor. Draw derives the pixel unit u_, picks the colour from the voltage
 * class and the fault state, and hands both to DrawVoltage or DrawCurrent. These place the shapes
 * by Direction and TransVariety and report the resulting size through SetElementSize, so the
 * element's size follows from painting. The blink state is shared between draws: Draw starts it on
 * a fault and stops it once the fault has gone.
 */
#include "TU.h"

#include "SwitchToolsRegisterAllClasses.h"

using switchtools::Round;

// The 50 x 50 size is only a start value, since each drawing routine sets the size from the scale
// and direction.
TTU::TTU(QWidget *owner) : TTemplayTrans(owner) {
    resize(50, 50);
    formCaption_ = QStringLiteral("Свойства трансформатора");
    formIcon_ = QStringLiteral("TSN");
}

// Deliberately empty: no glyph is painted for any direction.
void TTU::DrawGlyph(platform::gdi::Canvas &, TDirection) {}

void TTU::Draw(platform::gdi::Canvas &canvas, const TBasicPropsInOut &props, bool workMode) {
    canvas.SetBrushClear();
    // One unit in pixels. With Scale 1 and a host scale of 1 it is 3, so a winding circle of 8
    // units is 24 pixels across.
    u_ = props.Scale * 3 * hostScale_;
    blinkStartedNow_ = false;

    const bool linked = workMode && props.UseLink;
    TColor color = ClassColor(props.ClassVoltageIndex);
    if (linked && props.LookState == kLookFault) {
        switch (props.SignalAction) {
        case acChangeColor:
            // DrawVoltage reads this flag as the fault phase; without it the winding colours would
            // replace the fault colour chosen on the next line.
            blinkToggle_ = true;
            color = ClassColor(props.SignalClrClassIndex);
            break;
        case acBlink:
            // Reached at each draw while the fault lasts, not just at the first one. The colour is
            // read afterwards, so it is that of the running blink.
            StartBlink();
            color = blinkCurrent_;
            break;
        // The class colour stays; this action shows itself through the error mark below.
        case acError:
            break;
        }
    }
    // The mark goes down before the shapes, so their lines lie over it. An error state shows it
    // whatever the signal action is, a fault only with acError.
    if (linked && (props.LookState == kLookError || (props.LookState == kLookFault && props.SignalAction == acError)))
        DrawErrorMark(canvas);

    // A pen of width 0 or 1 needs no margin. Width 3 gives f = 3 and hands 1.5 to DrawCurrent.
    const double f = props.PenWidth > 1 ? props.PenWidth : 0;
    if (props.ElementType == tpU)
        DrawVoltage(canvas, props, workMode, color);
    else
        DrawCurrent(canvas, props, color, f / 2);

    // This does not test for work mode or the link, so StopBlink is also called at ordinary draws
    // where no blink is running.
    if (props.SignalAction == acBlink && props.LookState != kLookFault && !blinkStartedNow_)
        StopBlink();
}

// Works in units of u_, shifted by the pen width F so that thick outlines are not cut off at the
// edges. Each winding is drawn as a group: first its colour, then its circle, symbol and lead.
void TTU::DrawVoltage(platform::gdi::Canvas &canvas, const TBasicPropsInOut &props, bool workMode, TColor color) {
    const double u = u_;
    const double F = props.PenWidth > 1 ? props.PenWidth : 0;
    const double G = F / 2;
    const int f = static_cast<int>(F);
    // The blink phase that shows the fault colour keeps it over the winding colours.
    const bool faultPhase = workMode && props.UseLink && props.LookState == kLookFault && blinkToggle_;
    platform::gdi::GpPen pen{color, double(props.PenWidth)};

    // Sets the colour for all that follows until the next call, because the pen and color are
    // captured by reference. Without UseColorWindings, or in the fault phase, the colour passed in
    // is kept.
    auto group = [&](int n) {
        if (props.UseColorWindings && !faultPhase)
            color = ClassColor(n == 1 ? props.WindingVI1 : n == 2 ? props.WindingVI2 : props.WindingVI3);
        pen.Color = color;
    };
    // x and y are the top left corner of the box, not the centre.
    auto circle = [&](double x, double y) { canvas.DrawEllipse(pen, QRectF(x, y, 8 * u, 8 * u)); };
    auto lead = [&](double x1, double y1, double x2, double y2) {
        canvas.DrawLine(pen, QPointF(x1, y1), QPointF(x2, y2));
    };
    auto winding = [&](TWinding w, double x, double y) {
        // DrawWindings is given its position in units, hence the division; a zero scale would
        // divide by zero and draws no symbol.
        if (u != 0)
            DrawWindings(canvas, w, x / u, y / u, color);
    };

    const bool horizontal = props.Direction == ddAngle0 || props.Direction == ddAngle180;
    if (props.TransVariety == ttTwo) {
        if (horizontal) {
            // The circles span 1 to 9 and 7 to 15 units, so they overlap by 2, with a lead of one
            // unit at either end. With u = 3 and a 1-pixel pen the element becomes 49 x 27 pixels.
            group(1);
            lead(0, 4 * u + F, u + F, 4 * u + F);
            circle(u + F, F);
            winding(props.Winding1, 5 * u, 3 * u + F);
            group(2);
            circle(7 * u, F);
            lead(15 * u, 4 * u + F, 16 * u + F, 4 * u + F);
            winding(props.Winding2, 11 * u + F, 3 * u + F);
            SetElementSize(Round(16 * u) + 2 * f + 1, Round(9 * u) + 2 * f);
        } else {
            group(1);
            circle(F, u + G);
            lead(4 * u + F, 0, 4 * u + F, u + F);
            winding(props.Winding1, 4 * u + F, 3 * u);
            group(2);
            circle(F, 7 * u);
            lead(4 * u + F, 15 * u - G, 4 * u + F, 16 * u + F);
            winding(props.Winding2, 4 * u + F, 10 * u + F);
            SetElementSize(Round(8 * u) + 2 * f + 1, Round(16 * u) + 2 * f + 1);
        }
        return;
    }
    switch (props.Direction) {
    case ddAngle0:
        // With three windings the first two circles are stacked and the third sits beside them,
        // carrying the only lead, in the colour of group 3. The other directions move the third
        // circle to the left, the bottom or the top.
        group(1);
        circle(F, F);
        winding(props.Winding1, 4 * u + F, 3 * u);
        group(2);
        circle(F, 6 * u + F);
        winding(props.Winding2, 4 * u + F, 9 * u + F);
        group(3);
        circle(6 * u + F, 3 * u + F);
        winding(props.Winding3, 10 * u + F, 6 * u);
        lead(14 * u + F, 7 * u + F, 15 * u + 2 * F, 7 * u + F);
        break;
    case ddAngle180:
        group(1);
        circle(7 * u, F);
        winding(props.Winding1, 11 * u, 2 * u + F);
        group(2);
        circle(7 * u, 6 * u + F);
        winding(props.Winding2, 11 * u, 9 * u + F);
        group(3);
        circle(u + F, 3 * u + F);
        winding(props.Winding3, 5 * u, 6 * u);
        lead(0, 7 * u + F, u + F, 7 * u + F);
        break;
    case ddAngle270:
        group(1);
        winding(props.Winding1, 4 * u + F, 2 * u + F);
        circle(F, F);
        group(2);
        circle(6 * u + F, F);
        winding(props.Winding2, 10 * u + F, 2 * u + F);
        group(3);
        circle(3 * u + F, 6 * u + F);
        winding(props.Winding3, 7 * u + F, 9 * u + F);
        lead(7 * u + F, 14 * u + F, 7 * u + F, 15 * u + 2 * F);
        break;
    case ddAngle90:
        group(1);
        circle(F, 7 * u + F);
        winding(props.Winding1, 4 * u + F, 10 * u + F);
        group(2);
        circle(6 * u + F, 7 * u + F);
        winding(props.Winding2, 10 * u + F, 10 * u + F);
        group(3);
        circle(3 * u + F, u + F);
        lead(7 * u + F, 0, 7 * u + F, u + F);
        winding(props.Winding3, 7 * u + F, 4 * u);
        break;
    }
    // The lead adds one unit along its own axis: 15 by 14 units lying, 14 by 15 standing. With u =
    // 3 and a 1-pixel pen that is 46 x 43 or 43 x 46.
    if (horizontal)
        SetElementSize(Round(15 * u) + 2 * f + 1, Round(14 * u) + 2 * f + 1);
    else
        SetElementSize(Round(14 * u) + 2 * f + 1, Round(15 * u) + 2 * f + 1);
}

// G is the half outline offset of the voltage transformer's pen width: the current transformer
// draws with a 1-pixel pen but keeps it in its first arc.
void TTU::DrawCurrent(platform::gdi::Canvas &canvas, const TBasicPropsInOut &props, TColor color, double G) {
    const double u = u_;
    const platform::gdi::GpPen pen{color, 1};
    auto arc = [&](double x, double y, double w, double h, double start) {
        canvas.DrawArc(pen, QRectF(x, y, w, h), start, 180);
    };
    auto line = [&](double x1, double y1, double x2, double y2) {
        canvas.DrawLine(pen, QPointF(x1, y1), QPointF(x2, y2));
    };
    // Here ddAngle0 and ddAngle180 give the upright shape, while in DrawVoltage the same
    // directions lie flat.
    const bool vertical = props.Direction == ddAngle0 || props.Direction == ddAngle180;
    int W, H;
    if (vertical) {
        W = Round(3 * u);
        // Doubling the rounded half and adding 1 keeps the length odd. With u = 3 this gives 2 *
        // 18 + 1 = 37 by 9 pixels.
        H = 2 * Round(6 * u) + 1;
    } else {
        H = Round(3 * u);
        W = 2 * Round(6 * u) + 1;
    }
    // The size is set first here because the arcs below are computed from the rounded W and H, not
    // from u.
    SetElementSize(W, H);
    const double w = W, h = H;

    if (props.TransVariety == ttTwo) {
        switch (props.Direction) {
        case ddAngle0:
            // The box starts at -w and is nearly twice the element's width, so only the right half
            // of the ellipse falls inside. For w = 9 it runs from -9 to 8, and the arc bulges to
            // the last pixel column.
            arc(-w, 1 + G, 2 * w - 1, h / 2 - 1, -90);
            arc(-w, h / 2 - 1, 2 * w - 1, h / 2 - 1, -90);
            line(1.5 * u, 0, 1.5 * u, h);
            break;
        case ddAngle180:
            arc(0, 1, 2 * w - 1, h / 2 - 1, 90);
            arc(0, h / 2 - 1, 2 * w - 1, h / 2 - 1, 90);
            line(w - 1.5 * u, 0, w - 1.5 * u, h);
            break;
        case ddAngle90:
            arc(1, 0, w / 2 - 1, 2 * h - 1, 180);
            arc(w / 2 - 1, 0, w / 2 - 2, 2 * h - 1, 180);
            line(0, h - 1.5 * u, w, h - 1.5 * u);
            break;
        case ddAngle270:
            arc(1, -h, w / 2 - 1, 2 * h - 1, 0);
            arc(w / 2 - 1, -h, w / 2 - 2, 2 * h - 1, 0);
            line(0, 1.5 * u, w, 1.5 * u);
            break;
        }
        return;
    }
    // Each arc gets a third of the length less one pixel; for h = 37 that is about 11.3, and the
    // arcs start at 1, 11.3 and 22.7.
    const double a = h / 3 - 1, b = w / 3 - 1;
    switch (props.Direction) {
    case ddAngle0:
    case ddAngle180: {
        // Mirrored directions share the code: moving the box by w and turning the start angle by
        // 180 degrees swaps the visible half.
        const double x = props.Direction == ddAngle0 ? -w : 0;
        const double start = props.Direction == ddAngle0 ? -90 : 90;
        arc(x, 1, 2 * w - 1, a, start);
        arc(x, a, 2 * w - 1, a, start);
        arc(x, 2 * a, 2 * w - 1, a, start);
        const double cx = props.Direction == ddAngle0 ? 1.5 * u : w - 1.5 * u;
        line(cx, 0, cx, h);
        break;
    }
    case ddAngle90:
    case ddAngle270: {
        const double y = props.Direction == ddAngle90 ? 0 : -h;
        const double start = props.Direction == ddAngle90 ? 180 : 0;
        arc(1, y, b, 2 * h - 1, start);
        arc(b, y, w / 3 - 2, 2 * h - 1, start);
        arc(2 * b, y, w / 3 - 2, 2 * h - 1, start);
        const double cy = props.Direction == ddAngle90 ? h - 1.5 * u : 1.5 * u;
        line(0, cy, w, cy);
        break;
    }
    }
}
