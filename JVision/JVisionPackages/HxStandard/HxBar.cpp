/*
 * Turns a passport's state and the control's properties into a THxBarLook and has DrawHxBar paint
 * it. A new state or a changed property leads to StateChanged, which builds the look and asks for
 * a repaint if it differs from the last one. The paint event builds the look again from the
 * current fields, so a change of scale is picked up there too.
 */
#include "HxBar.h"

#include "HxBarDraw.h"
#include "HxHost.h"

#include <QPainter>
#include <cstring>

THxBar::THxBar(QWidget *owner) : THxPasspControl(owner) {
    resize(30, 120);
    connect(this, &THxBar::PropertyChanged, this, &THxBar::PropertiesChanged);
}

std::vector<std::pair<const char *, QString>> THxBar::PropertyTable() const {
    return {{"Passp", QStringLiteral("Паспорт")},
            {"Orientation", QStringLiteral("Ориентация")},
            {"MinValue", QStringLiteral("Минимум")},
            {"MaxValue", QStringLiteral("Максимум")},
            {"UseMeasuringBorders", QStringLiteral("Шкала по границам измерения")},
            {"BarColor", QStringLiteral("Цвет столбика")},
            {"Color", QStringLiteral("Цвет фона")},
            {"AlarmColors", QStringLiteral("Сигнализирующие цвета")},
            {"ShowBorders", QStringLiteral("Показывать границы")},
            {"ShowValue", QStringLiteral("Показывать значение")},
            {"Decimals", QStringLiteral("Знаков после запятой")},
            {"Font", QStringLiteral("Шрифт")}};
}

void THxBar::PropertiesChanged() {
    // The base class goes first: it drops the cached passport info, which Look then reads afresh.
    THxPasspControl::PropertiesChanged();
    StateChanged();
}

// Refreshes the font, the accessible name and the tooltip each time, but the picture only when its
// look differs. The tooltip explains a bad state and is empty while no state has been received.
void THxBar::StateChanged() {
    UseFont(Font);
    const THxBarLook look = Look();
    setAccessibleName(look.value ? look.valueText : look.mark);
    const QString tip = hasState_ && !GoodState() ? hx::PasspErrorString(state_) : QString();
    if (tip != toolTip())
        setToolTip(tip);
    // A new time alone changes nothing shown.
    if (!shownLook_ || !(*shownLook_ == look)) {
        shownLook_ = look;
        JVMOI::UpdateLater(this);
    }
}

// Gathers all that the drawing needs, so comparing two looks is enough to tell whether the picture
// changes.
THxBarLook THxBar::Look() {
    THxBarLook look;
    look.vertical = Orientation == boVertical;
    look.min = MinValue;
    look.max = MaxValue;
    TPasspInfo info;
    const bool known = Bound() && Info(info);
    // If the passport's info can't be had, the scale falls back to MinValue and MaxValue.
    if (UseMeasuringBorders && known) {
        look.min = info.DownMeasuringBorder;
        look.max = info.UpMeasuringBorder;
    }
    look.backColor = ToQColor(Color);
    look.barColor = ToQColor(BarColor);
    look.font = ScaledFont(Font);
    look.textColor = ToQColor(Font.Color);
    look.lineWidth = Scaled(1);
    if (GoodState()) {
        // A discrete passport is drawn as 1 or 0, whatever nonzero byte it holds; on a 0 to 100
        // scale a 1 fills just one hundredth.
        const double v = ValueKind() == vtDiscrete ? (state_.Value.AsByte ? 1.0 : 0.0) : double(state_.Value.AsFloat);
        look.value = v;
        // From state 1 up, the bar itself takes the colour of that state in place of BarColor.
        if (AlarmColors && state_.State >= 1)
            look.barColor = ToQColor(hx::AlarmColor(state_.State));
        if (ShowValue)
            look.valueText = ValueText(v, std::clamp(Decimals, 0, 10));
        if (ShowBorders && known) {
            look.lines = {{info.DownWarningBorder, ToQColor(hx::AlarmColor(1))},
                          {info.UpWarningBorder, ToQColor(hx::AlarmColor(2))},
                          {info.DownAlarmBorder, ToQColor(hx::AlarmColor(3))},
                          {info.UpAlarmBorder, ToQColor(hx::AlarmColor(4))}};
        }
    } else {
        // Code 254 stands in when no state has been received yet. The value stays unset, which
        // makes DrawHxBar hatch the bar.
        look.mark = hx::ShortErrorString(hasState_ ? state_.State : 254);
    }
    return look;
}

const QString &THxBar::ValueText(double value, int decimals) {
    // Bytes are compared so that a NaN matches itself and isn't formatted at every call. The
    // initial textDecimals_ of -1 can't match the clamped 0 to 10, so the first call does format.
    if (decimals != textDecimals_ || std::memcmp(&value, &textValue_, sizeof value) != 0) {
        valueText_ = HxFormatValue(value, decimals);
        textValue_ = value;
        textDecimals_ = decimals;
    }
    return valueText_;
}

void THxBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    DrawHxBar(p, rect(), Look());
    DrawSetUpFrame(p);
}
