/*
 * Keeps the state of a transformer element and supplies the drawing parts, while the concrete
 * class paints in Draw. The host registers the passport through AddAllPasspsToGroups, which yields
 * the handle PasspsChanged later reads with. Each usable reading becomes a look state in the
 * property block, and a changed look asks for a repaint that hands the block to Draw. Switching
 * between adjust and work mode stops the blinking and resets the look to normal.
 */
#include "TemplayTrans.h"

#include "FormTemplayTrans.h"
#include "SwitchToolsRegisterAllClasses.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

TTemplayTrans::TTemplayTrans(QWidget *owner) : TControl(owner), passport_(new TPasspHeadObject(this)) {
    // The template alone: 10 by 9 units plus the outline.
    const int extra = 2 * (props_.PenWidth - 1);
    // The field initialisers have already run: unit 3 and PenWidth 1 give 30 by 27 pixels, and
    // PenWidth 2 would add 2 to both sides.
    resize(switchtools::Round(10 * u_) + extra, switchtools::Round(9 * u_) + extra);
}

TTemplayTrans::~TTemplayTrans() {
    StopBlink();
}

void TTemplayTrans::SetProps(const TBasicPropsInOut &props) {
    props_ = props;
    update();
}

// Keeps the text even when it is not shown, so a later mode change can bring it back; the empty
// tooltip is what hides it.
void TTemplayTrans::SetHint(const QString &text, bool show) {
    hint_ = text;
    showHint_ = show;
    setToolTip(show ? hint_ : QString());
}

TColor TTemplayTrans::ClassColor(int index) {
    return VoltageClassTColor(index);
}

// Runs Draw for its side effect on the size and throws the picture away. A plain update would
// leave the old size in place until the next paint.
void TTemplayTrans::Redraw() {
    QImage scratch(std::max(1, width()), std::max(1, height()), QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    {
        QPainter p(&scratch);
        platform::gdi::PainterCanvas canvas(p);
        Draw(canvas, props_, workMode_);
    }
    update();
}

void TTemplayTrans::SetElementSize(int width, int height) {
    if (width != this->width() || height != this->height())
        resize(width, height);
}

// ---------------------------------------------------------------------------------------------
// Interfaces.

void TTemplayTrans::BeforePrint() {
    setVisible(!props_.IsHideInPrint);
}

void TTemplayTrans::AfterPrint() {
    setVisible(true);
}

void TTemplayTrans::AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) {
    if (!props_.UseLink)
        return;
    // The handle is kept for PasspsChanged. A missing callback counts as a refusal and leads to
    // the error look as well.
    state_ = addProc ? addProc(passport_->PasspHead, pgNormal) : nullptr;
    if (!state_) {
        SetHint(QStringLiteral("Паспорт не удалось добавить в группу опроса"), true);
        props_.LookState = kLookError;
        update();
    }
}

void TTemplayTrans::PasspsChanged(TPasGroup, const TCBGetPasspState &getState,
                                  const TCBGetPasspErrorString &getErrorText) {
    const uint8_t before = props_.LookState;
    const uint8_t errorBefore = lastError_;
    // Without a link, a handle or a reader the last look stays, and so it does when the read below
    // fails.
    if (!props_.UseLink || !state_ || !getState)
        return;
    TPassp s{};
    if (!getState(state_, s))
        return;
    // States 0 to 4 carry a usable value; higher ones are errors. Only the first byte counts: with
    // ValueSet true a byte of 1 is a fault, and with ValueSet false a byte of 0 is.
    if (s.State <= 4) {
        SetHint(hint_, false);
        const bool value = s.Value.Bytes[0] != 0;
        props_.LookState = value == props_.ValueSet ? kLookFault : kLookNormal;
    } else {
        lastError_ = s.State;
        props_.LookState = kLookError;
        SetHint(getErrorText ? getErrorText(state_) : QString(), true);
    }
    // A new error status changes the mark even when the look stays.
    if (props_.LookState != before || (props_.LookState == kLookError && lastError_ != errorBefore))
        update();
}

void TTemplayTrans::BaseSizeChanged(int32_t, int32_t) {}

void TTemplayTrans::ScaleChanged(double scale) {
    hostScale_ = scale;
    update();
}

void TTemplayTrans::GetPublishedMOPropList(TMOPropList &list) {
    // The names must match the Q_PROPERTY names in the header, so rename both together. LookState
    // is left out, being run-time state.
    static const std::pair<const char *, const char *> table[] = {
        {"Direction", "Направление"},
        {"ElementType", "Тип трансформатора"},
        {"TransVariety", "Кол-во обмоток"},
        {"Scale", "Масштаб"},
        {"UseLink", "Использовать привязку к паспорам"},
        {"Passport", "Паспорт для сигнала неисправности"},
        {"ValueSet", "Значение паспорта сигнала неисправности"},
        {"ClassVoltageIndex", "Класс напряжения"},
        {"SignalAction", "Действие на сигнал"},
        {"SignalClrClassIndex", "Класс напряжения для сигнала"},
        {"IsHideInPrint", "Cкрывать при печати"}, // the first letter is Latin
        {"Winding1", "Тип обмотки 1"},
        {"Winding2", "Тип обмотки 2"},
        {"Winding3", "Тип обмотки 3"},
        {"PenWidth", "Толщина"},
        {"UseColorWindings", "Инд.цвета обмоток"},
        {"WindingVI1", "КлассНапр обм1"},
        {"WindingVI2", "КлассНапр обм2"},
        {"WindingVI3", "КлассНапр обм3"},
    };
    for (const auto &[name, text] : table)
        list.AddProp(QString::fromLatin1(name), QString::fromUtf8(text));
}

void TTemplayTrans::GetStoredMOPropList(TMOPropList &list) {
    GetPublishedMOPropList(list);
}

void TTemplayTrans::AfterRestoreProperties(bool) {
    Redraw();
}

// Puts the stored hint back on show, whereas work mode hides it until an error arrives.
void TTemplayTrans::SetAdjustMode() {
    StopBlink();
    workMode_ = false;
    props_.LookState = kLookNormal;
    setVisible(true);
    SetHint(hint_, true);
    update();
}

void TTemplayTrans::SetWorkMode() {
    StopBlink();
    workMode_ = true;
    props_.LookState = kLookNormal;
    setVisible(true);
    SetHint(hint_, false);
    update();
}

bool TTemplayTrans::ShowEditWindow(bool, int32_t, int32_t) {
    TFormTemplOne form(this);
    switchtools::ApplyHostTransparency(&form);
    return form.exec() == 1;
}

// ---------------------------------------------------------------------------------------------
// Painting and the mouse.

void TTemplayTrans::paintEvent(QPaintEvent *) {
    QPainter p(this);
    platform::gdi::PainterCanvas canvas(p);
    Draw(canvas, props_, workMode_);
}

void TTemplayTrans::mousePressEvent(QMouseEvent *event) {
    if (!workMode_ || !props_.UseLink || event->button() != Qt::RightButton)
        return;
    const QPoint at = event->globalPosition().toPoint();
    // An exception from the host must not escape into Qt's event loop.
    try {
        if (JVParamPicker)
            JVParamPicker->ShowPasspInfo(&passport_->PasspHead, at.x(), at.y());
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------------------------
// Blinking, the error mark and the winding symbols.

void TTemplayTrans::StartBlink() {
    // A repeated call during a running blink leaves its phase and colours alone.
    if (blinkTimer_)
        return;
    blinkTimer_ = new QTimer(this);
    blinkTimer_->setInterval(400);
    connect(blinkTimer_, &QTimer::timeout, this, &TTemplayTrans::BlinkTick);
    blinkToggle_ = true;
    // Both colours are taken once, so a changed class index shows only after a stop and a new
    // start.
    blinkNormal_ = ClassColor(props_.ClassVoltageIndex);
    blinkFault_ = ClassColor(props_.SignalClrClassIndex);
    // The fault shows at once; the first tick brings the normal look back.
    blinkCurrent_ = blinkFault_;
    blinkStartedNow_ = true;
    blinkTimer_->start();
}

void TTemplayTrans::StopBlink() {
    blinkToggle_ = false;
    if (!blinkTimer_)
        return;
    blinkTimer_->stop();
    delete blinkTimer_;
    // Blinking and StartBlink both test this pointer, so it must be null once the timer is gone.
    blinkTimer_ = nullptr;
}

void TTemplayTrans::BlinkTick() {
    // The flag names the colour to show now and is then flipped: fault at the start, normal at 400
    // ms, fault at 800 ms.
    blinkCurrent_ = blinkToggle_ ? blinkNormal_ : blinkFault_;
    blinkToggle_ = !blinkToggle_;
    update();
}

void TTemplayTrans::DrawErrorMark(platform::gdi::Canvas &canvas) {
    QString text;
    // Up to 4 there is no error code to name, for example when registration failed before any
    // reading, and the text stays empty.
    if (lastError_ > 4)
        text = switchtools::ShortErrorString(lastError_);
    namespace gdi = platform::gdi;
    // Saved because the silver set below would otherwise colour whatever is drawn next on this
    // canvas.
    const gdi::Brush brush = canvas.GetBrush();
    canvas.SetBrushColor(platform::color::clSilver);
    gdi::Font font = canvas.GetFont();
    font.Height = 20;
    font.Pitch = gdi::FontPitch::Variable;
    font.Color = platform::color::clRed;
    canvas.SetFont(font);
    canvas.TextRect(0, 0, width(), height(), 0, 0, text);
    canvas.SetBrush(brush);
}

// Scales the reference point by the current unit, so Draw must have set the unit first. The symbol
// hangs below the point, since y grows downwards. With unit 3 and the point (5, 2), a triangle has
// its apex at pixel (15, 6) and its base from (10.5, 13.5) to (19.5, 13.5).
void TTemplayTrans::DrawWindings(platform::gdi::Canvas &canvas, TWinding winding, double x, double y,
                                 TColor color) const {
    const double u = u_;
    const double x0 = x * u, y0 = y * u;
    const platform::gdi::GpPen pen{color, 1};
    auto line = [&](double x1, double y1, double x2, double y2) {
        canvas.DrawLine(pen, QPointF(x1, y1), QPointF(x2, y2));
    };
    switch (winding) {
    case wNone:
        break;
    case wWye:
    case wWyeNull:
        line(x0 - u, y0, x0, y0 + u);
        line(x0 + u, y0, x0, y0 + u);
        line(x0, y0 + u, x0, y0 + 2 * u);
        // The extra stroke runs one unit to the right from the point where the three arms meet.
        if (winding == wWyeNull)
            line(x0, y0 + u, x0 + u, y0 + u);
        break;
    case wTriangle:
    case wOpenTriangle:
        line(x0, y0, x0 - 1.5 * u, y0 + 2.5 * u);
        line(x0 - 1.5 * u, y0 + 2.5 * u, x0 + 1.5 * u, y0 + 2.5 * u);
        // The open form ends its right side 1.5 units below the apex, which leaves the gap: in the
        // example above it stops at (18, 10.5) instead of (15, 6).
        if (winding == wTriangle)
            line(x0 + 1.5 * u, y0 + 2.5 * u, x0, y0);
        else
            line(x0 + 1.5 * u, y0 + 2.5 * u, x0 + u, y0 + 1.5 * u);
        break;
    case w3SinglePhase:
        // Three parallel strokes, 0.8 units apart and 2.5 long, with the middle one on the
        // reference point.
        line(x0, y0, x0, y0 + 2.5 * u);
        line(x0 - 0.8 * u, y0, x0 - 0.8 * u, y0 + 2.5 * u);
        line(x0 + 0.8 * u, y0, x0 + 0.8 * u, y0 + 2.5 * u);
        break;
    }
}
