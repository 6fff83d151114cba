#include "DspButton.h"

#include "Platform/Color.h"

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
    using platform::color::toQColor;
    QPainter p(this);
    const QPalette &pal = palette();
    const QRect r = rect();
    const bool down = pressed_ && hover_;
    // A transparent button shows its face only while it is not flat.
    if (!transparent_ || !flat_)
        p.fillRect(r, toQColor(platform::color::clBtnFace, pal));
    // A raised button always shows its edges, a flat one only under the mouse; pressed: sunken.
    if (!flat_ || hover_ || down) {
        const QColor light = pal.color(QPalette::Light), shadow = pal.color(QPalette::Mid),
                     dark = pal.color(QPalette::Shadow);
        const QColor topLeft = down ? shadow : light, bottomRight = down ? light : shadow;
        const int w = r.width() - 1, h = r.height() - 1;
        p.setPen(topLeft);
        p.drawLine(0, 0, w, 0);
        p.drawLine(0, 0, 0, h);
        p.setPen(bottomRight);
        p.drawLine(w, 0, w, h);
        p.drawLine(0, h, w, h);
        if (!flat_ && !down) {
            p.setPen(dark);
            p.drawLine(w, 0, w, h);
            p.drawLine(0, h, w, h);
            p.setPen(shadow);
            p.drawLine(w - 1, 1, w - 1, h - 1);
            p.drawLine(1, h - 1, w - 1, h - 1);
        }
    }
    const int shift = down ? 1 : 0;
    p.setFont(font_.toQFont());
    const QRect text = r.translated(shift, shift);
    if (isEnabled()) {
        p.setPen(toQColor(font_.Color, pal));
        p.drawText(text, Qt::AlignCenter, caption_);
    } else {
        p.setPen(pal.color(QPalette::Light));
        p.drawText(text.translated(1, 1), Qt::AlignCenter, caption_);
        p.setPen(pal.color(QPalette::Mid));
        p.drawText(text, Qt::AlignCenter, caption_);
    }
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
