/*
 * Implements a picture widget and a speed button that draw themselves through a Canvas. In both,
 * paintEvent only wraps a painter in a canvas and calls PaintTo, so the same drawing can go to
 * another canvas. Setters store a value and ask for a repaint; the picture's setters go through
 * PictureChanged, which also settles size and opacity. The button combines its down, pressed and
 * hover flags into its look, and a timer swaps the colour of its alarm frame.
 */
#include "HxNavControls.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

using platform::gdi::Canvas;
using platform::gdi::PainterCanvas;

// ---------------------------------------------------------------------------------------------
// THxProImage

THxProImage::THxProImage(QWidget *parent) : QWidget(parent) { resize(105, 105); }

void THxProImage::SetPicture(const QImage &picture) {
    picture_ = picture;
    PictureChanged();
}

// Builds setters that do nothing for an unchanged value, so setting the same flag again costs no
// resize or repaint.
#define HX_SETTER(Name, field)                                                                         \
    void THxProImage::Set##Name(bool v) {                                                              \
        if (field != v) {                                                                              \
            field = v;                                                                                 \
            PictureChanged();                                                                          \
        }                                                                                              \
    }
HX_SETTER(Tiled, tiled_)
HX_SETTER(Stretch, stretch_)
HX_SETTER(Center, center_)
HX_SETTER(Transparent, transparent_)
#undef HX_SETTER

void THxProImage::SetAutoSize(bool v) {
    // Not compared with the old value, so setting true again fits the widget to its picture once
    // more after it was resized from outside.
    autoSize_ = v;
    PictureChanged();
}

// Gives the place of a single, untiled picture. Centred in a 105 by 105 widget, a 65 by 45 picture
// starts at (20, 30); one 125 wide starts at -10 and is cut equally on both sides.
QRect THxProImage::DestRect() const {
    if (stretch_)
        return QRect(0, 0, width(), height());
    const int w = picture_.width(), h = picture_.height();
    if (center_)
        return QRect((width() - w) / 2, (height() - h) / 2, w, h);
    return QRect(0, 0, w, h);
}

// Runs after each change of picture or flag. The automatic resize comes first because the opacity
// test below compares the picture with the widget's new size.
void THxProImage::PictureChanged() {
    const bool has = !picture_.isNull();
    if (autoSize_ && has && picture_.width() > 0 && picture_.height() > 0)
        resize(picture_.size());
    if (has) {
        const bool pictureTransparent = transparent_ && picture_.hasAlphaChannel();
        // Opaque means that the picture is taken to cover the whole widget: it has no alpha in
        // use, and it is either stretched or at least as large as the widget both ways.
        opaque_ = !(pictureTransparent ||
                    (!stretch_ && (picture_.width() < width() || picture_.height() < height())));
    } else {
        opaque_ = false;
    }
    // With this attribute Qt does not clear the background before painting, so it must be off
    // whenever part of the widget is left unpainted.
    setAttribute(Qt::WA_OpaquePaintEvent, opaque_);
    // Palette realisation has no meaning here.
    if (!drawing_)
        update();
}

// The drawing_ flag is up for the whole call, so a PictureChanged during painting does not
// schedule another paint. An empty picture draws nothing.
void THxProImage::PaintTo(Canvas &canvas) {
    drawing_ = true;
    const int w = picture_.width(), h = picture_.height();
    if (!tiled_) {
        const QRect r = DestRect();
        // A picture already at its target size is drawn as it is, which avoids a needless scaled
        // copy.
        if (!picture_.isNull() && r.width() > 0 && r.height() > 0)
            canvas.Draw(r.left(), r.top(),
                        r.size() == picture_.size()
                            ? picture_
                            : picture_.scaled(r.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    } else if (!picture_.isNull() && w > 0 && h > 0 && width() > 0 && height() > 0) {
        // The tiles are gathered in one transparent image and handed over in a single Draw, so
        // see-through parts of the picture stay see-through.
        QImage off(size(), QImage::Format_ARGB32_Premultiplied);
        off.fill(Qt::transparent);
        {
            QPainter p(&off);
            // Starts at the top left; the last tiles are cut by the image's edge. With a width of
            // 105 and a 40 wide picture, x runs 0, 40, 80 and the third tile shows 25 columns.
            for (int y = 0; y < height(); y += h)
                for (int x = 0; x < width(); x += w)
                    p.drawImage(x, y, picture_);
        }
        canvas.Draw(0, 0, off);
    }
    drawing_ = false;
}

void THxProImage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    PainterCanvas canvas(p, palette());
    PaintTo(canvas);
}

void THxProImage::enterEvent(QEnterEvent *) { emit MouseEnter(); }
void THxProImage::leaveEvent(QEvent *) { emit MouseLeave(); }

// ---------------------------------------------------------------------------------------------
// THxRxSpeedButton

THxRxSpeedButton::THxRxSpeedButton(QWidget *parent) : QWidget(parent) {
    timer_.setInterval(kBlinkInterval);
    connect(&timer_, &QTimer::timeout, this, &THxRxSpeedButton::Blink);
    resize(25, 25);
}

void THxRxSpeedButton::SetCaption(const QString &c) {
    caption_ = c;
    update();
}
void THxRxSpeedButton::SetGlyph(const QImage &g) {
    glyph_ = g;
    update();
}
void THxRxSpeedButton::SetLayout(int l) {
    layout_ = l;
    update();
}
void THxRxSpeedButton::SetSpacing(int s) {
    spacing_ = s;
    update();
}
void THxRxSpeedButton::SetFlat(bool f) {
    flat_ = f;
    update();
}
void THxRxSpeedButton::SetTransparent(bool t) {
    transparent_ = t;
    setAttribute(Qt::WA_TranslucentBackground, t);
    update();
}
void THxRxSpeedButton::SetFont(const TFont &f) {
    font_ = f;
    update();
}
void THxRxSpeedButton::SetColor(TColor c) {
    color_ = c;
    update();
}

// Pressing a button in a group releases the others, so the group has at most one down. Group 0
// means no group, and only direct children of the same parent count as members.
void THxRxSpeedButton::SetDown(bool d) {
    if (down_ == d)
        return;
    down_ = d;
    if (d && groupIndex_ != 0 && parentWidget()) {
        for (auto *other : parentWidget()->findChildren<THxRxSpeedButton *>(Qt::FindDirectChildrenOnly))
            if (other != this && other->groupIndex_ == groupIndex_ && other->down_) {
                // Written directly, as a released button has no others to release; it only needs
                // its own repaint.
                other->down_ = false;
                other->update();
            }
    }
    update();
}

// Starting or stopping the timer is all that switches the alarm. The repaint is immediate, so the
// frame comes or goes without waiting for the next tick.
void THxRxSpeedButton::SetAlarm(bool a) {
    if (a == Alarm())
        return;
    if (a)
        timer_.start();
    else
        timer_.stop();
    repaint();
}

void THxRxSpeedButton::Blink() {
    // Any colour other than the first counts as the second phase, so the blinking returns to the
    // first colour whatever frameColor_ held.
    frameColor_ = frameColor_ == alarmColor1_ ? alarmColor2_ : alarmColor1_;
    repaint();
}

void THxRxSpeedButton::SetAlarmColor1(TColor c) {
    // The phase is known only by comparing colours, so this must happen before alarmColor1_ is
    // overwritten; afterwards a frame in the old first colour would pass for the second phase.
    if (frameColor_ == alarmColor1_) {
        frameColor_ = c;
        if (Alarm())
            repaint();
    }
    alarmColor1_ = c;
}

void THxRxSpeedButton::SetAlarmColor2(TColor c) {
    alarmColor2_ = c;
    // A frame not in the first colour is in its second phase and takes the new colour at once
    // instead of at the next change.
    if (frameColor_ != alarmColor1_ && Alarm()) {
        frameColor_ = c;
        repaint();
    }
}

// Turns points into a negative height, which in GDI means the character height without internal
// leading. A size of 9 gives -12, and 10 gives 13.33, rounded to -13.
platform::gdi::Font GdiFontOf(const TFont &font) {
    platform::gdi::Font f;
    f.Name = font.Name;
    // Pinned to 96 pixels per inch whatever the screen.
    f.Height = -int(std::lround(font.Size * 96.0 / 72.0));
    // Only the low four style bits are carried over.
    f.Style = uint8_t(int(font.Style) & 0xF);
    f.Color = font.Color;
    return f;
}

platform::gdi::Font THxRxSpeedButton::gdiFont() const { return GdiFontOf(font_); }

// Measures caption and glyph together; the spacing counts only when both are there. A 40 by 13
// text, a 16 by 16 glyph and a spacing of 4 need 60 by 16 side by side, or 40 by 33 stacked.
QSize THxRxSpeedButton::ContentSize() const {
    const QSize text = caption_.isEmpty() ? QSize(0, 0) : platform::gdi::TextExtentOf(gdiFont(), caption_);
    const QSize g = glyph_.isNull() ? QSize(0, 0) : glyph_.size();
    const int gap = (text.isEmpty() || g.isEmpty()) ? 0 : spacing_;
    if (layout_ == blGlyphTop || layout_ == blGlyphBottom)
        return QSize(std::max(text.width(), g.width()), text.height() + g.height() + gap);
    return QSize(text.width() + g.width() + gap, std::max(text.height(), g.height()));
}

// Draws from back to front: fill, bevel, glyph and caption, then the alarm frame, which must come
// last to stay visible over the content.
void THxRxSpeedButton::PaintTo(Canvas &canvas) {
    namespace pc = platform::color;
    const int w = width(), h = height();
    const bool sunken = down_ || pressed_;
    if (!transparent_) {
        canvas.SetBrushColor(color_);
        canvas.FillRect(0, 0, w, h);
    }
    // A flat button shows its edge only under the mouse or while down or pressed.
    if (!flat_ || sunken || hover_) {
        // The bevel: light top-left and dark bottom-right, swapped while down.
        const TColor hi = pc::systemColor(pc::BtnHighlight), lo = pc::systemColor(pc::BtnShadow);
        const TColor light = sunken ? lo : hi;
        const TColor dark = sunken ? hi : lo;
        canvas.SetPenWidth(1);
        canvas.SetPenColor(light);
        // One path round the button: up the left side and along the top in the first colour, then
        // down the right and back along the bottom in the second. A GDI line leaves out its end
        // point, so the last one runs to -1 to reach column 0.
        canvas.MoveTo(0, h - 1);
        canvas.LineTo(0, 0);
        canvas.LineTo(w - 1, 0);
        canvas.SetPenColor(dark);
        canvas.LineTo(w - 1, h - 1);
        canvas.LineTo(-1, h - 1);
    }
    canvas.SetFont(gdiFont());
    const QSize text = caption_.isEmpty() ? QSize(0, 0) : canvas.TextExtent(caption_);
    const QSize g = glyph_.isNull() ? QSize(0, 0) : glyph_.size();
    const QSize content = ContentSize();
    const int shift = sunken ? 1 : 0;
    // Centres the block as ContentSize measured it, so the placement below must use the same gap
    // and the same grouping of layouts. A 16 wide block in a 25 wide button starts at 4, or at 5
    // while sunken.
    const int left = (w - content.width()) / 2 + shift, top = (h - content.height()) / 2 + shift;
    const int gap = (text.isEmpty() || g.isEmpty()) ? 0 : spacing_;
    QPoint gp, tp;
    switch (layout_) {
    case blGlyphRight:
        tp = QPoint(left, top + (content.height() - text.height()) / 2);
        gp = QPoint(left + text.width() + gap, top + (content.height() - g.height()) / 2);
        break;
    case blGlyphTop:
        gp = QPoint(left + (content.width() - g.width()) / 2, top);
        tp = QPoint(left + (content.width() - text.width()) / 2, top + g.height() + gap);
        break;
    case blGlyphBottom:
        tp = QPoint(left + (content.width() - text.width()) / 2, top);
        gp = QPoint(left + (content.width() - g.width()) / 2, top + text.height() + gap);
        break;
    // Any other layout value puts the glyph on the left, matching the side-by-side case in
    // ContentSize.
    default:
        gp = QPoint(left, top + (content.height() - g.height()) / 2);
        tp = QPoint(left + g.width() + gap, top + (content.height() - text.height()) / 2);
        break;
    }
    if (!glyph_.isNull())
        canvas.Draw(gp.x(), gp.y(), isEnabled() ? glyph_ : glyph_.convertToFormat(QImage::Format_Grayscale8));
    if (!caption_.isEmpty()) {
        // Without a clear brush the text would be drawn on a filled box.
        canvas.SetBrushClear();
        canvas.TextOut(tp.x(), tp.y(), caption_);
    }
    if (Alarm()) {
        // Cleared again because the caption branch may have been skipped; a filled rectangle would
        // cover the glyph.
        canvas.SetBrushClear();
        canvas.SetPen({frameColor_, 2, platform::gdi::PenStyle::Solid, platform::gdi::PenMode::Copy});
        canvas.Rectangle(3, 3, w - 2, h - 2);
    }
}

void THxRxSpeedButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    PainterCanvas canvas(p, palette());
    PaintTo(canvas);
}

void THxRxSpeedButton::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    update();
}

// A click needs a left press and release that both belong to this button; letting go outside only
// lifts the pressed look.
void THxRxSpeedButton::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    if (!rect().contains(e->position().toPoint())) {
        update();
        return;
    }
    if (groupIndex_ != 0) {
        // In a group, a click on the button that is down releases it only if allowAllUp_ permits
        // an empty group; otherwise it stays down. Outside a group the down state is not touched.
        if (down_ && allowAllUp_)
            SetDown(false);
        else
            SetDown(true);
    }
    update();
    // Sent last, so a handler already sees the new down state of the whole group.
    emit Click();
}

void THxRxSpeedButton::enterEvent(QEnterEvent *) {
    hover_ = true;
    update();
}
void THxRxSpeedButton::leaveEvent(QEvent *) {
    hover_ = false;
    update();
}
