/*
 * Keeps the look settings of a package button and repaints it when one that affects the drawing
 * changes. The setters store their value and then call update(), updateHint() or applyFontSize(),
 * and paintEvent draws from the stored members. The drawn font size is derived from the base size
 * and the scale.
 */
#include "DspButton.h"

#include <cmath>

TDspButton::TDspButton(QWidget *owner) : TSpeedButtonControl(owner) {
    setAttribute(Qt::WA_Hover);
    applyFontSize();
}

// Rounds towards zero: base 9 at scale 1.5 gives 13.5, so 13.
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

// An empty tool tip switches the hint off while hint_ keeps its text for the next
// SetShowHint(true).
void TDspButton::updateHint() { setToolTip(showHint_ ? hint_ : QString()); }

void TDspButton::SetFont(const TFont &v) {
    font_ = v;
    applyFontSize();
}

void TDspButton::SetPBaseFontSize(int v) {
    baseFontSize_ = v;
    applyFontSize();
}

// Overwrites the size that came with the font, so SetFont, SetPBaseFontSize and SetScale give the
// same result in any order.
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

// Needs no repaint, since paintEvent does not use these two values.
void TDspButton::SetAlphaBlend(bool on, uint8_t value) {
    alphaBlend_ = on;
    alphaBlendValue_ = value;
}

void TDspButton::paintEvent(QPaintEvent *) { PaintSpeedButton(flat_, transparent_, font_, caption_); }

void TDspButton::Click() { emit clicked(); }
