#pragma once
// The class library's speed button as mimic objects draw it: face filled unless flat and
// transparent, raised edges (a flat button shows them only under the mouse), sunken while pressed,
// the caption centred in its font (shifted by a pixel while pressed, embossed grey when disabled).
#include "Platform/Gdi/Gdi.h"

#include <QString>

namespace platform::gdi {

struct SpeedButtonLook {
    bool Flat = false;
    bool Transparent = false; // only with Flat: the face is not filled
    bool Hover = false;       // the mouse is over the button
    bool Down = false;        // pressed with the mouse over it
    bool Enabled = true;
};

// Draws the whole button of width w and height h with its top left at (0, 0).
void DrawSpeedButton(Canvas &c, int w, int h, const SpeedButtonLook &look, const Font &font, const QString &caption);

} // namespace platform::gdi
