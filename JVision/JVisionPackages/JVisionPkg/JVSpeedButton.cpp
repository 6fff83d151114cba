/*
 * Mouse, hover and enabled changes only set two flags and ask for a repaint; the drawing routine
 * reads the flags afresh, and a full press and release ends in Click().
 */
#include "JVSpeedButton.h"

#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/SpeedButton.h"

#include <QMouseEvent>
#include <QPainter>

TSpeedButtonControl::TSpeedButtonControl(QWidget *owner) : TControl(owner) {
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
}

void TSpeedButtonControl::PaintSpeedButton(bool flat, bool transparent, const TFont &font, const QString &caption) {
    QPainter painter(this);
    platform::gdi::PainterCanvas c(painter, palette());
    platform::gdi::SpeedButtonLook look;
    look.Flat = flat;
    look.Transparent = transparent;
    look.Hover = hover_;
    // The button looks down only while both flags hold, so a held press with hover_ false is drawn
    // raised.
    look.Down = pressed_ && hover_;
    look.Enabled = isEnabled();
    platform::gdi::Font f;
    f.Name = font.Name;
    f.Height = platform::gdi::FontHeightFromPoints(font.Size);
    f.Style = static_cast<uint8_t>(static_cast<int>(font.Style));
    f.Color = font.Color;
    platform::gdi::DrawSpeedButton(c, width(), height(), look, f, caption);
}

void TSpeedButtonControl::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton || !isEnabled())
        return;
    pressed_ = true;
    // Taken from the press position, so the next paint is right even without an enter event before
    // it.
    hover_ = rect().contains(e->position().toPoint());
    update();
}

void TSpeedButtonControl::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton || !pressed_)
        return;
    // Cleared before Click(), so the handler meets a released button; nothing here touches the
    // object after that call.
    pressed_ = false;
    update();
    if (rect().contains(e->position().toPoint()))
        Click();
}

void TSpeedButtonControl::enterEvent(QEnterEvent *) {
    hover_ = true;
    update();
}

void TSpeedButtonControl::leaveEvent(QEvent *) {
    hover_ = false;
    update();
}

void TSpeedButtonControl::changeEvent(QEvent *e) {
    if (e->type() == QEvent::EnabledChange)
        update();
    TControl::changeEvent(e);
}
