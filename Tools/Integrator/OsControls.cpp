/*
 * Gives the launcher window its clickable tiles, hover-enabled buttons and a periodic tick, on top
 * of stock Qt classes. A tile turns mouse, keyboard and focus events into hot, pressed and focused
 * flags, from which its painting picks a fill colour. Mouse release and key press both end in one
 * release step, which decides whether a click is emitted.
 */
#include "OsControls.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QTimer>
#include <algorithm>

TOsGroupBox::TOsGroupBox(QWidget *parent) : QGroupBox(parent) {
    ColorHot_ = palette().color(QPalette::Base);
    ColorClicked_ = palette().color(QPalette::Base);
    setFocusPolicy(Qt::TabFocus);
    setFlat(true);
}

void TOsGroupBox::SetColorHot(const QColor &c) {
    ColorHot_ = c;
    update();
}
void TOsGroupBox::SetColorClicked(const QColor &c) {
    ColorClicked_ = c;
    update();
}
void TOsGroupBox::SetEdgeBlur(qint16 v) {
    EdgeBlur_ = v;
    update();
}
void TOsGroupBox::SetEdgeRound(qint16 v) {
    EdgeRound_ = v;
    update();
}

void TOsGroupBox::SetPressed(bool state) {
    if (Pressed_ == state)
        return;
    Pressed_ = state;
    update();
}

// The child is not reparented here. Mouse input passes through it, so moving over a label inside
// the tile neither ends the hover nor swallows a press.
void TOsGroupBox::AdoptChild(QWidget *child) {
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
    child->setAttribute(Qt::WA_TranslucentBackground);
}

void TOsGroupBox::paintEvent(QPaintEvent *event) {
    if (DrawEdges)
        QGroupBox::paintEvent(event);
    QColor state;
    if (DesignMode)
        state = ColorHot_;
    else if (Pressed_)
        state = ColorClicked_;
    else if (Hot_)
        state = ColorHot_;
    else if (Focused_)
        state = palette().color(QPalette::Window);
    else
        return;
    const QColor tile = palette().color(QPalette::Window);
    const int a = EdgeBlur_ + 1;
    // Keeps the number of rings down for wide blurs: EdgeBlur 10 gives a = 11, step 1, n = 11,
    // while 300 gives a = 301, step 2, n = 150. EdgeBlur must not be negative, as n is a divisor
    // below.
    const int step = std::max(1, a / 128);
    const int n = a / step;
    const int top = title().isEmpty() ? 1 : fontMetrics().height() / 2;
    // Right and bottom edges exclusive, as the rings are drawn in whole pixels.
    const QRect outer(1, top, width() - 2, height() - top - 1);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i <= n; ++i) {
        // Ring 0 has the window colour and ring n the state colour: from 240 to 40 with n = 11,
        // ring 5 gets 240 - 90 = 150. Each ring is a filled shape over the previous one, so the
        // last one drawn also fills the middle.
        const int r = tile.red() + (state.red() - tile.red()) * i / n;
        const int g = tile.green() + (state.green() - tile.green()) * i / n;
        const int b = tile.blue() + (state.blue() - tile.blue()) * i / n;
        const QColor c(r, g, b);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        const QRect ring = outer.adjusted(i * step, i * step, -i * step, -i * step);
        if (ring.width() <= 0 || ring.height() <= 0)
            break;
        if (EdgeRound_ > 0)
            p.drawRoundedRect(ring, EdgeRound_ / 2.0, EdgeRound_ / 2.0);
        else
            p.drawRect(ring);
    }
    if (Focused_) {
        QStyleOptionFocusRect opt;
        opt.initFrom(this);
        opt.rect = outer;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
    }
}

void TOsGroupBox::enterEvent(QEnterEvent *event) {
    QGroupBox::enterEvent(event);
    Hot_ = true;
    raise();
    update();
    emit OnMouseEnter();
}

void TOsGroupBox::leaveEvent(QEvent *event) {
    QGroupBox::leaveEvent(event);
    Hot_ = false;
    Pressed_ = false;
    update();
    emit OnMouseLeave();
}

void TOsGroupBox::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        Pressed_ = true;
        update();
    }
    event->accept();
}

// The pressed flag is cleared before the signal, so a slot sees the tile released. The
// pointing-hand cursor acts as a switch: a tile with another cursor shape emits no click, from the
// keyboard either.
void TOsGroupBox::Release(bool inside) {
    const bool was = Pressed_;
    Pressed_ = false;
    update();
    // A press that left the tile before the release is no click.
    if (was && inside && cursor().shape() == Qt::PointingHandCursor)
        emit OnClick();
}

void TOsGroupBox::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        Release(rect().contains(event->position().toPoint()) && Hot_);
    event->accept();
}

// Qt's default handles a double click as another press. Swallowing it leaves the second release
// without a press, so a double click emits one click.
void TOsGroupBox::mouseDoubleClickEvent(QMouseEvent *event) { event->accept(); }

bool TOsGroupBox::event(QEvent *event) {
    // The stock group box takes Space for its check box, which a tile has not.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Select) {
            if (event->type() == QEvent::KeyPress)
                keyPressEvent(static_cast<QKeyEvent *>(event));
            // The key release is consumed too, since Space has already clicked on the press.
            return true;
        }
    }
    return QGroupBox::event(event);
}

void TOsGroupBox::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Pressed_ = true;
        Release(true);
        return;
    }
    QGroupBox::keyPressEvent(event);
}

void TOsGroupBox::focusInEvent(QFocusEvent *event) {
    QGroupBox::focusInEvent(event);
    Focused_ = true;
    raise();
    update();
    emit OnFocusChanged();
}

void TOsGroupBox::focusOutEvent(QFocusEvent *event) {
    QGroupBox::focusOutEvent(event);
    Focused_ = false;
    update();
    emit OnFocusChanged();
}

TOsSpeedButton::TOsSpeedButton(QWidget *parent) : QToolButton(parent) {
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setEnabled(false);
}

// Hovering owns the enabled state: a setEnabled(false) from outside lasts until the mouse next
// enters.
bool TOsSpeedButton::event(QEvent *event) {
    // Enabled before the hot look is taken, disabled before the leave path.
    if (event->type() == QEvent::Enter)
        setEnabled(true);
    else if (event->type() == QEvent::Leave)
        setEnabled(false);
    return QToolButton::event(event);
}

TRotation::TRotation(QObject *parent, bool designTime) : QObject(parent) {
    if (designTime)
        return;
    Timer_ = new QTimer(this);
    connect(Timer_, &QTimer::timeout, this, [this] { emit OnTimer(this); });
    Timer_->start(Interval_);
}

// Starting a running timer begins its period anew: 700 ms into a 1000 ms wait, SetInterval(500)
// puts the next tick 500 ms after the call. At design time the value is just stored.
void TRotation::SetInterval(int ms) {
    Interval_ = ms;
    if (Timer_)
        Timer_->start(Interval_);
}
