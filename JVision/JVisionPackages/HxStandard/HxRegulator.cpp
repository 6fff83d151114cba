/*
 * Lets the operator move a knob along a scale with the mouse or the keyboard and writes the chosen
 * value to the passport on release. The knob shows target_ while it is held, then pending_ after a
 * successful write, and otherwise the last polled value. Both kinds of input end in Release, which
 * does the asking and the writing; keyHeld_ records that the keyboard holds the knob, so that
 * mouse moves and releases do not interfere. Positions and values are converted over the same
 * track and range, so what is drawn matches what a click selects.
 */
#include "HxRegulator.h"

#include "HxHost.h"
#include "UprBase.h"

#include "Platform/MessageBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>
#include <cmath>

THxRegulator::THxRegulator(QWidget *owner) : THxPasspControl(owner) {
    resize(160, 40);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &THxRegulator::PropertyChanged, this, &THxRegulator::PropertiesChanged);
    ShowState();
}

std::vector<std::pair<const char *, QString>> THxRegulator::PropertyTable() const {
    return {{"Passp", QStringLiteral("Паспорт")},
            {"Orientation", QStringLiteral("Ориентация")},
            {"MinValue", QStringLiteral("Минимум")},
            {"MaxValue", QStringLiteral("Максимум")},
            {"UseMeasuringBorders", QStringLiteral("Шкала по границам измерения")},
            {"Step", QStringLiteral("Шаг")},
            {"Decimals", QStringLiteral("Знаков после запятой")},
            {"ShowValue", QStringLiteral("Показывать значение")},
            {"Confirm", QStringLiteral("Подтверждение")},
            {"Color", QStringLiteral("Цвет фона")},
            {"Font", QStringLiteral("Шрифт")}};
}

void THxRegulator::PropertiesChanged() {
    THxPasspControl::PropertiesChanged();
    ShowState();
}

// A new state replaces the value kept from the last write. target_ is left alone, so polling does
// not pull the knob out of the operator's hand.
void THxRegulator::StateChanged() {
    pending_.reset();
    ShowState();
}

void THxRegulator::ShowState() {
    const auto v = KnobValue();
    setAccessibleName(v ? HxFormatValue(*v, std::clamp(Decimals, 0, 10)) : QString());
    setToolTip(hasState_ && !GoodState() ? hx::PasspErrorString(state_) : QString());
    update();
}

// MinValue and MaxValue also serve as the fallback when the measuring borders cannot be obtained.
THxRegulator::Range THxRegulator::CurrentRange() {
    Range r{MinValue, MaxValue};
    TPasspInfo info;
    if (UseMeasuringBorders && Bound() && Info(info))
        r = {info.DownMeasuringBorder, info.UpMeasuringBorder};
    return r;
}

std::optional<double> THxRegulator::Polled() const {
    // NaN and infinity count as no value; they could not be placed on the scale or serve as a
    // start for key steps.
    if (!GoodState() || !std::isfinite(state_.Value.AsFloat))
        return std::nullopt;
    return double(state_.Value.AsFloat);
}

std::optional<double> THxRegulator::KnobValue() const {
    if (held_)
        return target_;
    if (pending_)
        return pending_;
    return Polled();
}

// The track is one knob size shorter than the widget, so that the knob fits at both ends. At width
// 160 and k = 12 it starts at 6 and is 148 long; knob centres run from 6 to 154. The minimum
// length of 1 keeps ValueAt from dividing by zero. With ShowValue a height of 40 gives 24 to the
// track and leaves 16 for the text.
QRect THxRegulator::Track() const {
    const int k = KnobSize();
    if (Orientation == roHorizontal) {
        const int trackHeight = ShowValue ? height() * 3 / 5 : height();
        return QRect(k / 2, 0, std::max(1, width() - k), trackHeight);
    }
    const int trackWidth = ShowValue ? width() * 2 / 5 : width();
    return QRect(0, k / 2, trackWidth, std::max(1, height() - k));
}

// Divides by the length of the range, so paintEvent tests valid() first. QRect::bottom() is the
// last row inside, hence the + 1; vertical scales grow upwards. For 50 on a scale of 0 to 200, f
// is 0.25, which on a track from 6 with length 148 gives 43.
double THxRegulator::PosOf(double value, const Range &r) const {
    const QRect t = Track();
    const double f = std::clamp((value - r.min) / (r.max - r.min), 0.0, 1.0);
    return Orientation == roHorizontal ? t.left() + f * t.width() : t.bottom() + 1 - f * t.height();
}

// Steps count from the minimum, not from zero: with minimum 5 and step 10, 22 becomes 25. Rounding
// can pass the end, so the clamp comes last: on 0 to 100 with step 40, 100 rounds to 120 and
// returns to 100, which keeps the maximum reachable.
double THxRegulator::Snap(double value, const Range &r) const {
    if (Step > 0)
        value = r.min + std::round((value - r.min) / Step) * Step;
    return std::clamp(value, r.min, r.max);
}

// The reverse of PosOf. During a drag the pointer may leave the widget; the clamp then gives the
// nearer end of the scale.
double THxRegulator::ValueAt(const QPoint &point, const Range &r) const {
    const QRect t = Track();
    const double f = Orientation == roHorizontal ? double(point.x() - t.left()) / t.width()
                                                 : double(t.bottom() + 1 - point.y()) / t.height();
    return Snap(r.min + std::clamp(f, 0.0, 1.0) * (r.max - r.min), r);
}

void THxRegulator::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), ToQColor(Color));
    const QRect t = Track();
    const bool horizontal = Orientation == roHorizontal;
    // The groove.
    const int g = Scaled(4);
    const QRect groove = horizontal ? QRect(t.left(), t.center().y() - g / 2, t.width(), g)
                                    : QRect(t.center().x() - g / 2, t.top(), g, t.height());
    p.setPen(QColor(128, 128, 128));
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(groove.adjusted(0, 0, -1, -1));
    const Range r = CurrentRange();
    const auto v = KnobValue();
    if (v && r.valid()) {
        const double at = PosOf(*v, r);
        const int k = KnobSize();
        const QRect knob = horizontal
                               ? QRect(int(std::lround(at)) - k / 2, t.top() + Scaled(2), k, t.height() - Scaled(4))
                               : QRect(t.left() + Scaled(2), int(std::lround(at)) - k / 2, t.width() - Scaled(4), k);
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = knob;
        option.state |= held_ ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButtonBevel, &option, &p, this);
        if (ShowValue) {
            p.setFont(ScaledFont(Font));
            p.setPen(ToQColor(held_ ? TColor(0x0000FF) : Font.Color));
            const QString text = HxFormatValue(*v, std::clamp(Decimals, 0, 10));
            const QRect box = horizontal ? QRect(0, t.bottom() + 1, width(), height() - t.bottom() - 1)
                                         : QRect(t.right() + Scaled(3), 0, width() - t.right() - Scaled(3), height());
            if (horizontal) {
                const int w = p.fontMetrics().horizontalAdvance(text) + Scaled(4);
                // The text follows the knob but stays inside the widget. The inner max keeps the
                // upper bound from falling below 0 when the text is wider than the widget, as
                // std::clamp needs ordered bounds.
                const int left = std::clamp(int(at) - w / 2, 0, std::max(0, width() - w));
                p.drawText(QRect(left, box.top(), w, box.height()), Qt::AlignCenter | Qt::TextSingleLine, text);
            } else {
                const int h = p.fontMetrics().height();
                const int top = std::clamp(int(at) - h / 2, 0, std::max(0, height() - h));
                p.drawText(QRect(box.left(), top, box.width(), h),
                           Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
            }
        }
    }
    DrawSetUpFrame(p);
}

// Without a polled value or a valid range the knob cannot be taken. A press anywhere on the
// control moves the knob there at once; nothing is written until release.
void THxRegulator::mousePressEvent(QMouseEvent *event) {
    const Range r = CurrentRange();
    if (event->button() != Qt::LeftButton || !Polled() || !r.valid())
        return THxPasspControl::mousePressEvent(event);
    held_ = true;
    target_ = ValueAt(event->position().toPoint(), r);
    ShowState();
}

void THxRegulator::mouseMoveEvent(QMouseEvent *event) {
    if (!held_ || keyHeld_)
        return THxPasspControl::mouseMoveEvent(event);
    target_ = ValueAt(event->position().toPoint(), CurrentRange());
    ShowState();
}

void THxRegulator::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !held_ || keyHeld_)
        return THxPasspControl::mouseReleaseEvent(event);
    target_ = ValueAt(event->position().toPoint(), CurrentRange());
    Release();
}

void THxRegulator::keyPressEvent(QKeyEvent *event) {
    double steps = 0;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        steps = -1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        steps = 1;
        break;
    case Qt::Key_PageDown:
        steps = -10;
        break;
    case Qt::Key_PageUp:
        steps = 10;
        break;
    default:
        return THxPasspControl::keyPressEvent(event);
    }
    const Range r = CurrentRange();
    const auto polled = Polled();
    // Keys are ignored while the mouse holds the knob, and a key can start a move only from a
    // polled value.
    if ((!held_ && !polled) || !r.valid() || (held_ && !keyHeld_))
        return;
    // The polled value is taken at the first press only. Repeats add to target_, so holding a key
    // keeps moving the knob even if states arrive meanwhile.
    if (!held_) {
        held_ = keyHeld_ = true;
        target_ = *polled;
    }
    // Without a Step a key moves by 1, or by 10 for a page key. A value off the grid lands on it:
    // on 0 to 100 with step 5, 37 goes to 42 and is snapped to 40.
    target_ = Snap(target_ + steps * (Step > 0 ? Step : 1), r);
    ShowState();
}

void THxRegulator::keyReleaseEvent(QKeyEvent *event) {
    // A held key sends auto-repeat releases too; skipping them makes one long press end in a
    // single write.
    if (event->isAutoRepeat() || !keyHeld_)
        return THxPasspControl::keyReleaseEvent(event);
    Release();
}

void THxRegulator::Release() {
    // The value is saved and the hold ended before the question, because the message box runs its
    // own event loop and events arriving there must not find the knob still held.
    const double value = target_;
    held_ = keyHeld_ = false;
    pending_.reset();
    // The widget can be deleted while a message box or the writer runs, so self is tested after
    // each before members are used again.
    QPointer<THxRegulator> self(this);
    const QString text = HxFormatValue(value, std::clamp(Decimals, 0, 10));
    bool write = true;
    if (Confirm)
        write = platform::askMessageBox(QStringLiteral(" Подтверждение"),
                                        QStringLiteral("Записать значение ") + text + QStringLiteral("?"),
                                        platform::MessageIcon::Question, platform::MessageButtons::YesNo, this,
                                        platform::MessageAnswer::No) == platform::MessageAnswer::Yes;
    if (!self)
        return;
    if (!write) {
        ShowState();
        return;
    }
    // Taken after the question, so the copy is made when the write starts and not when the
    // question was opened.
    TPassp copy = WriteCopy();
    copy.Value.AsFloat = static_cast<float>(value);
    StampNow(copy);
    QString errorText;
    bool ok = false;
    try {
        // A missing writer and an exception both leave ok false and are reported like a refused
        // write.
        if (IJVWritePas *writer = HxHost().WritePas)
            ok = writer->WritePas(&copy, errorText, 1);
    } catch (...) {
        ok = false;
    }
    if (!self)
        return;
    // Keeps the knob at the written value until the next state; otherwise it would jump back to
    // the old polled value right after release.
    if (ok)
        pending_ = value;
    else
        ShowUprFailure(this, errorText);
    ShowState();
}
