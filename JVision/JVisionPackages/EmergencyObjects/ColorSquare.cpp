/*
 * Fills a frame with its stored colour and emits Released when the left button is let go inside it
 * while it is enabled.
 */
#include "ColorSquare.h"

#include "Platform/Gdi/Gdi.h"

#include <QMouseEvent>
#include <QPainter>

namespace emo {

ColorSquare::ColorSquare(QWidget *parent) : QFrame(parent) {
    setFrameShape(QFrame::Box);
    setCursor(Qt::PointingHandCursor);
}

void ColorSquare::SetColor(TColor c) {
    color_ = c;
    update();
}

void ColorSquare::SetActive(bool active) {
    setEnabled(active);
    if (active)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void ColorSquare::paintEvent(QPaintEvent *event) {
    {
        // The inner block ends this painter before QFrame::paintEvent opens its own on the same
        // widget; the frame then lies over the fill.
        QPainter p(this);
        p.fillRect(rect(), platform::gdi::ResolveColor(color_, &palette()));
    }
    QFrame::paintEvent(event);
}

void ColorSquare::mouseReleaseEvent(QMouseEvent *event) {
    QFrame::mouseReleaseEvent(event);
    // Letting go outside the square gives no signal.
    if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT Released();
}

} // namespace emo
