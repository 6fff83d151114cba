/*
 * Shows the value of the bound passport as one line of text and, where control is allowed, opens a
 * write dialog on a left click. Refresh turns the last state and the properties into a cached
 * text, text colour, tool tip and cursor, and paintEvent draws that cached text and colour. New
 * states and property changes therefore both go through Refresh, or the next paint would still
 * show the old value.
 */
#include "HxParamValue.h"

#include "AnUprFrm.h"
#include "DisUprFrm.h"
#include "HxHost.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

THxParamValue::THxParamValue(QWidget *owner) : THxPasspControl(owner) {
    resize(80, 20);
    connect(this, &THxParamValue::PropertyChanged, this, &THxParamValue::PropertiesChanged);
    Refresh();
}

std::vector<std::pair<const char *, QString>> THxParamValue::PropertyTable() const {
    return {{"Passp", QStringLiteral("Паспорт")},
            {"Font", QStringLiteral("Шрифт")},
            {"Color", QStringLiteral("Цвет фона")},
            {"Transparent", QStringLiteral("Прозрачный фон")},
            {"Alignment", QStringLiteral("Выравнивание")},
            {"Decimals", QStringLiteral("Знаков после запятой")},
            {"ShowUnits", QStringLiteral("Единицы измерения")},
            {"AlarmColors", QStringLiteral("Сигнализирующие цвета")},
            {"AllowControl", QStringLiteral("Управление")},
            {"AlternativeLimits", QStringLiteral("Альтернативные границы")}};
}

void THxParamValue::PropertiesChanged() {
    THxPasspControl::PropertiesChanged();
    Refresh();
}

// Refresh applies the tool tip and the cursor by itself, so a repaint is asked for only when the
// painted text or its colour differs from before.
void THxParamValue::StateChanged() {
    const QString text = text_;
    const QColor color = textColor_;
    Refresh();
    // A new time alone changes nothing shown.
    if (text_ != text || textColor_ != color)
        JVMOI::UpdateLater(this);
}

// The text, its colour, the tool tip and the cursor for the last state.
void THxParamValue::Refresh() {
    const bool discrete = ValueKind() == vtDiscrete;
    QString tip;
    // No binding, no state yet and state 254 all share one mark. The long text comes from
    // WriteCopy here, because state_ may not have been filled yet.
    if (!Bound() || !hasState_ || state_.State == 254) {
        text_ = hx::ShortErrorString(254);
        if (Bound())
            tip = hx::PasspErrorString(WriteCopy());
    } else if (GoodState()) {
        if (discrete) {
            text_ = state_.Value.AsByte != 0 ? QStringLiteral("1") : QStringLiteral("0");
        } else {
            // The units are added only if Info succeeds; otherwise the number stands alone.
            text_ = HxFormatValue(state_.Value.AsFloat, decimals());
            TPasspInfo info;
            if (ShowUnits && Info(info))
                text_ += QLatin1Char(' ') + info.Units;
        }
    } else {
        text_ = hx::ShortErrorString(state_.State);
        tip = hx::PasspErrorString(state_);
    }
    UseFont(Font);
    // A zone colour needs a good state; error marks keep the font's own colour.
    textColor_ = ToQColor(AlarmColors && GoodState() ? hx::AlarmColor(state_.State) : Font.Color);
    // Setting a tool tip sends the widget an event, so an unchanged text is not set again with
    // each state.
    if (tip != toolTip())
        setToolTip(tip);
    setAccessibleName(text_);
    int cursor = discrete ? JVMOI::crDis : JVMOI::crAn;
    if (AllowControl)
        cursor = discrete ? JVMOI::crDC : JVMOI::crAC;
    if (cursor != cursor_) {
        cursor_ = cursor;
        JVMOI::SetControlCursor(this, cursor);
    }
}

void THxParamValue::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (!Transparent)
        p.fillRect(rect(), ToQColor(Color));
    SetPainterFont(p, Font);
    p.setPen(textColor_);
    const Qt::Alignment h = Alignment == taCenter         ? Qt::AlignHCenter
                            : Alignment == taRightJustify ? Qt::AlignRight
                                                          : Qt::AlignLeft;
    p.drawText(rect().adjusted(Scaled(2), 0, -Scaled(2), 0), int(h | Qt::AlignVCenter) | Qt::TextSingleLine, text_);
    DrawSetUpFrame(p);
}

void THxParamValue::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !AllowControl || !Bound())
        return THxPasspControl::mousePressEvent(event);
    // The dialogs get a pointer to this local copy, which lives only until the handler returns.
    TPassp copy = WriteCopy();
    bool alphaBlend = false;
    uint8_t alphaValue = 255;
    hx::Transparency(alphaBlend, alphaValue);
    const QPoint at = event->globalPosition().toPoint();
    if (copy.ValueType == vtDiscrete)
        DiscrUprav(&copy, alphaBlend, alphaValue, at.x(), at.y());
    else
        AnalogUprav(&copy, alphaBlend, alphaValue, decimals(), AlternativeLimits, at.x(), at.y());
}
