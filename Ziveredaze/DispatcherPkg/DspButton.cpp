#include "DspButton.h"

#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/SpeedButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

TDspButton::TDspButton(QWidget *owner) : TControl(owner) {
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    applyFontSize();
}

int TDspButton::ScaledFontSize(int baseSize, double scale) {
    return static_cast<int>(std::trunc(baseSize * scale));
}

void TDspButton::SetCaption(const QString &v) {
    caption_ = v;
    update();
}

void TDspButton::SetShowHint(bool v) {
    showHint_ = v;
    updateHint();
}

void TDspButton::SetHint(const QString &v) {
    hint_ = v;
    updateHint();
}

void TDspButton::updateHint() { setToolTip(showHint_ ? hint_ : QString()); }

void TDspButton::SetFont(const TFont &v) {
    font_ = v;
    applyFontSize();
}

void TDspButton::SetPBaseFontSize(int v) {
    baseFontSize_ = v;
    applyFontSize();
}

void TDspButton::applyFontSize() {
    font_.Size = ScaledFontSize(baseFontSize_, scale_);
    update();
}

void TDspButton::SetFlat(bool v) {
    flat_ = v;
    update();
}

void TDspButton::SetTransparent(bool v) {
    transparent_ = v;
    update();
}

void TDspButton::SetScale(double scale) {
    scale_ = scale;
    applyFontSize();
}

void TDspButton::SetAlphaBlend(bool on, uint8_t value) {
    alphaBlend_ = on;
    alphaBlendValue_ = value;
}

void TDspButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    platform::gdi::PainterCanvas c(painter, palette());
    platform::gdi::SpeedButtonLook look;
    look.Flat = flat_;
    look.Transparent = transparent_;
    look.Hover = hover_;
    look.Down = pressed_ && hover_;
    look.Enabled = isEnabled();
    platform::gdi::Font f;
    f.Name = font_.Name;
    f.Height = platform::gdi::FontHeightFromPoints(font_.Size);
    f.Style = static_cast<uint8_t>(static_cast<int>(font_.Style));
    f.Color = font_.Color;
    platform::gdi::DrawSpeedButton(c, width(), height(), look, f, caption_);
}

void TDspButton::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton || !isEnabled())
        return;
    pressed_ = true;
    hover_ = rect().contains(e->position().toPoint());
    update();
}

void TDspButton::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    update();
    if (rect().contains(e->position().toPoint()))
        Click();
}

void TDspButton::enterEvent(QEnterEvent *) {
    hover_ = true;
    update();
}

void TDspButton::leaveEvent(QEvent *) {
    hover_ = false;
    update();
}

void TDspButton::Click() { emit clicked(); }
