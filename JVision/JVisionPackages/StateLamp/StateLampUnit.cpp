/*
 * Draws a round dial whose needle follows one polled value, and holds the host service pointers.
 * The handle for polling comes from AddAllPasspsToGroups and the borders from SetWorkMode; a
 * changed answer in PasspsChanged then becomes a needle angle, a tooltip and a repaint. PaintOn
 * also changes the object: it can write zones and colours back into the properties, and it sets
 * the scale angle that PasspsChanged uses next. So a new total angle reaches the needle only after
 * a paint followed by a changed answer.
 */
#include "StateLampUnit.h"

#include "StateLampProp.h"

#include "Platform/Format/Format.h"

#include <QMouseEvent>
#include <QPainter>
#include <bit>
#include <cmath>
#include <cstring>

namespace statelamp {

IJVMnemoDialog *MnemoDialog = nullptr;
IJVColorDialog *ColorDialog = nullptr;
IJVFontDialog *FontDialog = nullptr;
IJVParamPicker *ParamPicker = nullptr;
IJVProjectInfo *ProjectInfo = nullptr;
IJVWritePas *WritePas = nullptr;
IJVOpenDialog *OpenDialog = nullptr;
IJVEvents1 *Events = nullptr;
IJVZuzudaz *Zuzudaz = nullptr;
IJVMnemoLoadErrors *MnemoLoadErrors = nullptr;
IJVTransparency *Transparency = nullptr;
IJVMnemoObjectInformation *MnemoObjectInformation = nullptr;
IJVExtensionsSettings *ExtensionsSettings = nullptr;
IJVAlarms *Alarms = nullptr;
IJVWinReboot *WinReboot = nullptr;
IJVPasspErrors *PasspErrors = nullptr;
IJVFloatForms *FloatForms = nullptr;
int32_t DebugGroup = -1;

// Only forgets the pointers; nothing is closed on the host's side.
void ReleaseHost() {
    MnemoDialog = nullptr;
    ColorDialog = nullptr;
    FontDialog = nullptr;
    ParamPicker = nullptr;
    ProjectInfo = nullptr;
    WritePas = nullptr;
    OpenDialog = nullptr;
    Events = nullptr;
    Zuzudaz = nullptr;
    MnemoLoadErrors = nullptr;
    Transparency = nullptr;
    MnemoObjectInformation = nullptr;
    ExtensionsSettings = nullptr;
    Alarms = nullptr;
    WinReboot = nullptr;
    PasspErrors = nullptr;
    FloatForms = nullptr;
    DebugGroup = -1;
}

// NaN and infinity give 0. The limit of 1e9 keeps the cast within int, as casting a larger double
// would be undefined. In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
int N(double v) {
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::nearbyint(std::clamp(v, -1e9, 1e9)));
}

} // namespace statelamp

namespace {
namespace gdi = platform::gdi;
using statelamp::N;

// The smallest positive single: the value no answer has.
float tinyValue() {
    return std::bit_cast<float>(uint32_t(1));
}

double rad(double degrees) {
    return degrees * M_PI / 180.0;
}

} // namespace

TStateLamp::TStateLamp(QWidget *owner) : TControl(owner), passp_(new TPasspHeadObject(this)) {
    passp_->PasspHead.PasspType = 1;
    passp_->PasspHead.PasspID = 0;
    passp_->ValueKind = 1;
    // lastValue_ has no initialiser in the class, so it must be set before PasspsChanged can
    // compare it.
    lastValue_ = tinyValue();
    resize(50, 50);
    JVMOI::SetControlCursor(this, JVMOI::crAn);
}

TStateLamp::~TStateLamp() = default;

void TStateLamp::SetBorders(float high, float low, float upWarn, float lowWarn, float upAlarm, float lowAlarm) {
    highBorder_ = high;
    lowBorder_ = low;
    upperWarning_ = upWarn;
    lowerWarning_ = lowWarn;
    upperAlarm_ = upAlarm;
    lowerAlarm_ = lowAlarm;
}

TPasspHead *TStateLamp::GetPassp() {
    return &passp_->PasspHead;
}

// Replaces the head only: the value kind in passp_ and the current handle_ stay until something
// else sets them.
bool TStateLamp::SetPassp(const TPasspHead *head, uint8_t) {
    if (!head)
        return false;
    passp_->PasspHead = *head;
    return true;
}

// showHint_ is more than the tooltip switch, as PaintOn takes it as the sign of a bad state. The
// text is kept in hint_ even when it is not shown.
void TStateLamp::setHint(const QString &text, bool show) {
    hint_ = text;
    showHint_ = show;
    setToolTip(show ? text : QString());
}

// An empty callback counts as a refusal. Success resets the last state and value so that a
// repeated answer is still taken as new; after a refusal handle_ is null, PasspsChanged returns at
// once and the bad look stays.
void TStateLamp::AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) {
    handle_ = addProc ? addProc(passp_->PasspHead, pgNormal) : nullptr;
    if (handle_) {
        setHint(QStringLiteral("Параметр добавлен в группу опроса"), false);
        lastValue_ = tinyValue();
        lastState_ = 254;
    } else {
        text_ = QStringLiteral("Ош");
        errorText_.clear();
        setHint(QStringLiteral("Паспорт не удалось добавить в группу опроса"), true);
    }
}

QString TStateLamp::goodHint(const TPassp &rec) const {
    const TDateTime t = JVMOI::FileTimeToDateTime(platform::toFileTime(rec.Time));
    return QString::fromStdString(platform::format::formatDateTime("dd.mm.yyyy hh:nn:ss", t)) +
           QStringLiteral(" (") + QString::number(double(rec.Value.AsFloat), 'f', 2) + QStringLiteral(")");
}

void TStateLamp::PasspsChanged(TPasGroup, const TCBGetPasspState &getState,
                               const TCBGetPasspErrorString &getErrorText) {
    if (!handle_ || !getState)
        return;
    TPassp rec{};
    if (!getState(handle_, rec))
        return;
    const float value = rec.Value.AsFloat;
    // Comparing the bits makes a repeated NaN count as unchanged, which a comparison with == would
    // not.
    if (rec.State != lastState_ || std::memcmp(&value, &lastValue_, sizeof value) != 0) {
        lastState_ = rec.State;
        lastValue_ = value;
        // States 0 to 4 are good. From 5 up the code becomes the error text, 77 giving Ош77, and
        // the disabled widget gets no clicks from Qt.
        if (lastState_ < 5) {
            setHint(goodHint(rec), false);
            // A good state takes clicks again after a bad one.
            setEnabled(true);
        } else {
            errorText_ = QStringLiteral("Ош") + QString::number(lastState_);
            setHint(getErrorText ? getErrorText(handle_) : QString(), true);
            setEnabled(false);
        }
        const double span = double(highBorder_) - double(lowBorder_);
        // On 0 to 100 with a scale of 180 the value 25 gives 45 degrees, and 250 gives 450, cut to
        // 180. The inner max keeps the upper limit from falling below 0, which std::clamp does not
        // allow.
        int angle = span == 0 ? 0 : N((double(lastValue_) - lowBorder_) * scaleAngle_ / span);
        needleAngle_ = std::clamp(angle, 0, std::max(scaleAngle_, 0));
        update();
    } else if (!showHint_) {
        // An unchanged answer only renews the time in the text; an error text is left alone.
        setHint(goodHint(rec), false);
    }
}

// The flags right, left and middle and the four percent properties are missing here, although
// GetStoredMOPropList has them.
void TStateLamp::GetPublishedMOPropList(TMOPropList &list) {
    static const char *const rows[][2] = {
        {"Passp", "Паспорт"},
        {"Color1zone", "Цвет 1 зоны"},
        {"Color2zone", "Цвет 2 зоны"},
        {"Color3zone", "Цвет 3 зоны"},
        {"Color4zone", "Цвет 4 зоны"},
        {"Color5zone", "Цвет 5 зоны"},
        {"scale1zone", "Угол 1 зоны"},
        {"scale2zone", "Угол 2 зоны"},
        {"scale3zone", "Угол 3 зоны"},
        {"scale4zone", "Угол 4 зоны"},
        {"scale5zone", "Угол 5 зоны"},
        {"Strelka", "Толщина стрелки"},
        {"scale", "Толщина шкалы"},
        {"center", "Радиус центра"},
        {"StrelkaColor", "Цвет стрелки"},
        {"centerColor", "Цвет центра"},
        {"fonColor", "Цвет фона"},
        {"ClearFon", "Прозрачность"},
        {"AlarmColor", "Аварийные цвета"},
        {"PaspValue", "Значения из паспорта"},
        {"ScaleSize", "Размер шкалы"},
        {"Rim", "Размер ободка"},
        {"RimColor", "Цвет ободка"},
        {"rasp", "Расположение шкалы"},
    };
    for (const auto &r : rows)
        list.AddProp(QString::fromLatin1(r[0]), QString::fromUtf8(r[1]));
}

// The first column holds names of Q_PROPERTY entries, so the two must change together. Connected
// is not listed and so is not saved.
void TStateLamp::GetStoredMOPropList(TMOPropList &list) {
    static const char *const rows[][2] = {
        {"Passp", "Passp"},
        {"Color1zone", "Color1zone"},
        {"Color2zone", "Color2zone"},
        {"Color3zone", "Color3zone"},
        {"Color4zone", "Color4zone"},
        {"Color5zone", "Color5zone"},
        {"scale1zone", "scale1zone"},
        {"scale2zone", "scale2zone"},
        {"scale3zone", "scale3zone"},
        {"scale4zone", "scale4zone"},
        {"scale5zone", "scale5zone"},
        {"right", "right"},
        {"left", "left"},
        {"middle", "middle"},
        {"Strelka", "Strelka"},
        {"scale", "scale"},
        {"center", "center"},
        {"StrelkaColor", "StrelkaColor"},
        {"centerColor", "centerColor"},
        {"fonColor", "fonColor"},
        {"AlarmColor", "AlarmColor"},
        {"ClearFon", "ClearFon"},
        {"PaspValue", "PaspValue"},
        {"ScaleSize", "ScaleSize"},
        {"Rim", "Rim"},
        {"RimColor", "RimColor"},
        {"UpPreBorder", "UpPreBorder"},
        {"DownPreBorder", "DownPreBorder"},
        {"UpBorder1", "UpBorder"},
        {"DownBorder1", "DownBorder"},
        {"rasp", "rasp"},
    };
    for (const auto &r : rows)
        list.AddProp(QString::fromLatin1(r[0]), QString::fromLatin1(r[1]));
}

void TStateLamp::AfterRestoreProperties(bool) {
    update();
}

void TStateLamp::SetAdjustMode() {
    adjustMode_ = true;
}

bool TStateLamp::ShowEditWindow(bool adding, int32_t x, int32_t y) {
    return statelamp::ShowPropForm(this, adding, x, y);
}

// A missing service, a refusal and an exception all lead to the same fallback: range 0 to 100,
// warnings at 40, alarms at 80.
void TStateLamp::SetWorkMode() {
    adjustMode_ = false;
    TPasspInfo info;
    bool known = false;
    try {
        known = statelamp::ParamPicker && statelamp::ParamPicker->GetPasspInfo(&passp_->PasspHead, &info);
    } catch (...) {
        known = false;
    }
    if (known) {
        SetBorders(info.UpMeasuringBorder, info.DownMeasuringBorder, info.UpWarningBorder, info.DownWarningBorder,
                   info.UpAlarmBorder, info.DownAlarmBorder);
        // Equal borders are spread by 1, as the range is used as a divisor.
        if (highBorder_ == lowBorder_)
            highBorder_ = lowBorder_ + 1;
    } else {
        SetBorders(100, 0, 40, 40, 80, 80);
    }
    update();
}

// Angles are whole degrees: 0 points left, -90 up and -180 right, so the needle runs clockwise as
// its angle falls. Everything is first worked out for the scale at the top and then converted for
// the side layouts.
void TStateLamp::PaintOn(gdi::Canvas &canvas) {
    const int W = width(), H = height();
    const int cx = W / 2, cy = H / 2, R = W / 2;
    const int Z1 = scale1zone;
    scaleAngle_ = Z1;
    if (PaspValue) {
        const double U = highBorder_, L = lowBorder_;
        const double span = U - L;
        // A total angle of 0 (or an empty range) gives zones of 0: nothing divides by 0.
        auto zone = [&](double border, double end) {
            // A border of 0 means no zone. Otherwise the zone is the border's distance from its
            // end of the scale: an upper alarm of 95 on 0 to 100 with 180 degrees gives 9.
            if (border == 0 || Z1 == 0 || span == 0)
                return 0;
            return N(std::fabs((end - border) * Z1 / span));
        };
        scale4zone = zone(upperAlarm_, U);
        scale5zone = zone(upperWarning_, U);
        scale2zone = zone(lowerAlarm_, L);
        scale3zone = zone(lowerWarning_, L);
        auto percent = [Z1](int z) { return Z1 == 0 ? 0 : z * 100 / Z1; };
        UpPreBorder = percent(scale5zone);
        DownPreBorder = percent(scale3zone);
        UpBorder1 = percent(scale4zone);
        DownBorder1 = percent(scale2zone);
    }
    if (AlarmColor && statelamp::ProjectInfo) {
        // If the project throws, the colours not yet fetched keep their former values and the dial
        // is still drawn.
        try {
            Color1zone = statelamp::ProjectInfo->GetAlarmColor(0);
            Color5zone = statelamp::ProjectInfo->GetAlarmColor(2);
            Color4zone = statelamp::ProjectInfo->GetAlarmColor(4);
            Color3zone = statelamp::ProjectInfo->GetAlarmColor(1);
            Color2zone = statelamp::ProjectInfo->GetAlarmColor(3);
        } catch (...) {
        }
    }
    // b is the gap left open in the circle and S the angle of the minimum end. For 270 degrees b
    // is 90 and S is 45, which puts both ends 45 degrees below the horizontal. Lower zones count
    // from S, upper ones from the maximum end at S - Z1.
    const int b = 360 - Z1;
    int a = (180 - b) / 2;
    const int S = 90 - b / 2;
    int t2 = S - scale2zone, t3 = S - scale3zone, t4 = S - Z1 + scale4zone, t5 = S - Z1 + scale5zone;
    int tn = S - needleAngle_;
    // B2 to B5 are turned into their final place here, while E1, E2 and the needle's points still
    // pass through sw below, hence the different corrections. Both side layouts have the minimum
    // at the bottom.
    if (rasp == trright) {
        a += 180;
        t2 = -t2 - 270;
        t3 = -t3 - 270;
        t4 = 90 - t4;
        t5 = 90 - t5;
        tn = tn - 180;
    } else if (rasp == trleft) {
        t2 += 90;
        t3 += 90;
        t4 += 90;
        t5 += 90;
        tn = 180 - tn;
    }
    auto onRim = [&](int theta) { return QPoint(cx - N(R * std::cos(rad(theta))), cy + N(R * std::sin(rad(theta)))); };
    const QPoint E1(cx - N(R * std::cos(rad(a))), cy + N(R * std::sin(rad(a))));
    const QPoint E2(cx + N(R * std::cos(rad(a))), cy + N(R * std::sin(rad(a))));
    const QPoint B2 = onRim(t2), B3 = onRim(t3), B4 = onRim(t4), B5 = onRim(t5);
    const QPoint P(cx - N((W / 2 - rim - ScaleSize) * std::cos(rad(tn))),
                   cy + N((H / 2 - rim - ScaleSize) * std::sin(rad(tn))));
    const QPoint Q(cx - N(center * std::cos(rad(tn))), cy + N(center * std::sin(rad(tn))));
    // Exchanging x and y mirrors a point on the diagonal: the left end (0, 25) becomes the top
    // (25, 0).
    auto sw = [](QPoint p) { return QPoint(p.y(), p.x()); };

    const bool badLook = showHint_ && !adjustMode_;
    // Background and rim.
    if (badLook)
        canvas.SetBrush({platform::color::clWhite, gdi::BrushStyle::Solid});
    else if (ClearFon)
        canvas.SetBrushClear();
    else
        canvas.SetBrush({fonColor, gdi::BrushStyle::Solid});
    gdi::Pen pen{rimcolor, rim, rim == 0 ? gdi::PenStyle::Clear : gdi::PenStyle::Solid};
    canvas.SetPen(pen);
    // The pen is centred on the outline, so half the rim is kept back on each side; a rim of 2 in
    // a width of 50 gives the box 1 to 49.
    canvas.Ellipse(rim / 2, rim / 2, W - rim / 2, H - rim / 2);
    pen.Style = gdi::PenStyle::Solid;
    canvas.SetPen(pen);

    // Scale.
    const int x1 = ScaleSize + rim, y1 = ScaleSize + rim, x2 = W - ScaleSize - rim, y2 = H - ScaleSize - rim;
    // The two points only give directions from the centre. Their order follows GDI,
    // counter-clockwise from the first to the second; exchanged, they would select the rest of the
    // circle.
    auto arc = [&](TColor colour, QPoint from, QPoint to) {
        canvas.SetPen({colour, scale, gdi::PenStyle::Solid});
        canvas.Arc(x1, y1, x2, y2, from.x(), from.y(), to.x(), to.y());
    };
    switch (rasp) {
    case trmiddle:
        // Zone 1 spans the whole scale and comes first because the others are painted over it.
        // Alarm zones reach to the ends; a warning zone starts at the inner edge of its alarm
        // zone, and the comparison of x drops it when the alarm zone already covers it.
        arc(Color1zone, E2, E1);
        if (scale2zone != 0)
            arc(Color2zone, B2, E1);
        if (scale3zone != 0 && B3.x() > B2.x())
            arc(Color3zone, B3, B2);
        if (scale4zone != 0)
            arc(Color4zone, E2, B4);
        if (scale5zone != 0 && B4.x() > B5.x())
            arc(Color5zone, B4, B5);
        break;
    case trleft:
        arc(Color1zone, sw(E1), sw(E2));
        if (scale2zone != 0)
            arc(Color2zone, B2, sw(E2));
        if (scale3zone != 0 && B2.x() > B3.x())
            arc(Color3zone, B3, B2);
        if (scale4zone != 0)
            arc(Color4zone, sw(E1), B4);
        if (scale5zone != 0 && B4.x() > B5.x())
            arc(Color5zone, B4, B5);
        break;
    case trright:
        arc(Color1zone, sw(E1), sw(E2));
        if (scale2zone != 0)
            arc(Color2zone, sw(E1), B2);
        if (scale3zone != 0 && B3.x() > B2.x())
            arc(Color3zone, B2, B3);
        if (scale4zone != 0)
            arc(Color4zone, B4, sw(E2));
        if (scale5zone != 0 && B5.x() > B4.x())
            arc(Color5zone, B5, B4);
        break;
    }

    // Needle and centre.
    if (!showHint_ || adjustMode_) {
        canvas.SetPen({StrelkaColor, Strelka, gdi::PenStyle::Solid});
        const QPoint from = rasp == trmiddle ? Q : sw(Q), to = rasp == trmiddle ? P : sw(P);
        canvas.MoveTo(from.x(), from.y());
        canvas.LineTo(to.x(), to.y());
        canvas.SetPen({platform::color::clBlack, 1, gdi::PenStyle::Solid});
        canvas.SetBrush({centerColor, gdi::BrushStyle::Solid});
        canvas.Ellipse(cx - center, cy - center, cx + center, cy + center);
    } else {
        gdi::Font font = canvas.GetFont();
        font.Color = platform::color::clRed;
        canvas.SetFont(font);
        const QSize e = canvas.TextExtent(errorText_);
        canvas.TextOut(cx - e.width() / 2, cy - e.height() / 2, errorText_);
    }
}

void TStateLamp::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    gdi::PainterCanvas canvas(painter);
    // Qt does not support exceptions leaving an event handler, so they end here.
    try {
        PaintOn(canvas);
    } catch (...) {
    }
}

// A right click that is handled goes no further, even when the service throws. Without Connected
// or ParamPicker it reaches the base class like other clicks.
void TStateLamp::mousePressEvent(QMouseEvent *event) {
    if (Connected && event->button() == Qt::RightButton && statelamp::ParamPicker) {
        const QPoint p = mapToGlobal(event->position().toPoint());
        try {
            statelamp::ParamPicker->ShowPasspInfo(&passp_->PasspHead, p.x(), p.y());
        } catch (...) {
        }
        return;
    }
    TControl::mousePressEvent(event);
}
