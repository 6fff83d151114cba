/*
 * Paints a button in layers, face, edges, then caption, each over the last. The canvas keeps
 * whatever pen, brush and font were set last, so callers must set their own before drawing more.
 */
#include "Platform/Gdi/SpeedButton.h"

namespace platform::gdi {

void DrawSpeedButton(Canvas &c, int w, int h, const SpeedButtonLook &look, const Font &font, const QString &caption) {
    using namespace platform::color;
    constexpr TColor clBtnHighlight = systemColor(BtnHighlight), cl3DDkShadow = systemColor(DkShadow3D);
    const bool down = look.Down;
    if (!(look.Flat && look.Transparent)) {
        c.SetBrushColor(clBtnFace);
        c.FillRect(0, 0, w, h);
    }
    // Raised or sunken edges; a flat button shows them only under the mouse.
    if (!look.Flat || look.Hover || down) {
        const TColor light = down ? clBtnShadow : clBtnHighlight;
        const TColor dark = down ? clBtnHighlight : clBtnShadow;
        // A whole new pen also resets width, style and mode to one solid, copying pixel.
        c.SetPen({light});
        c.MoveTo(0, h - 1);
        c.LineTo(0, 0);
        c.LineTo(w - 1, 0);
        c.SetPen({dark});
        c.MoveTo(w - 1, 0);
        c.LineTo(w - 1, h - 1);
        // LineTo omits its end pixel, so stopping at -1 colours x = 0, covering the light line's
        // first pixel.
        c.LineTo(-1, h - 1);
        if (!look.Flat && !down) {
            // Covers the right and bottom edges just drawn; the shadow is redrawn one pixel
            // further in.
            c.SetPen({cl3DDkShadow});
            c.MoveTo(w - 1, 0);
            c.LineTo(w - 1, h);
            c.MoveTo(0, h - 1);
            c.LineTo(w, h - 1);
            c.SetPen({clBtnShadow});
            c.MoveTo(w - 2, 1);
            c.LineTo(w - 2, h - 1);
            c.MoveTo(1, h - 2);
            c.LineTo(w - 1, h - 2);
        }
    }
    if (caption.isEmpty())
        return;
    Font f = font;
    // A filled text background would erase the highlight copy under the second TextOut.
    c.SetBrushClear();
    const QSize text = TextExtentOf(f, caption);
    const int shift = down ? 1 : 0;
    // A caption wider than the button starts at a negative x: w 20, text 30 gives -5.
    const int x = (w - text.width()) / 2 + shift, y = (h - text.height()) / 2 + shift;
    if (look.Enabled) {
        c.SetFont(f);
        c.TextOut(x, y, caption);
    } else {
        f.Color = clBtnHighlight;
        c.SetFont(f);
        c.TextOut(x + 1, y + 1, caption);
        f.Color = clBtnShadow;
        c.SetFont(f);
        c.TextOut(x, y, caption);
    }
}

} // namespace platform::gdi
