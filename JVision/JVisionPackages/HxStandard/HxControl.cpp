/*
 * Gives the controls their common base: property lists, scaled fonts and set-up mode in
 * THxControl, and the link to one passport in THxPasspControl. The host first calls
 * AddAllPasspsToGroups, which yields a handle, and then PasspsChanged, which reads the state by
 * that handle and calls StateChanged if something differs. Fonts and passport info are cached, and
 * each cache has its own condition for being refreshed.
 */
#include "HxControl.h"

#include "HxHost.h"

#include "Platform/Color.h"
#include "Platform/Format/Format.h"

#include <QEvent>
#include <QPainter>
#include <cmath>
#include <cstring>

THxControl::THxControl(QWidget *owner) : TControl(owner) {}

TFont THxControl::DefaultFont() {
    TFont f;
    f.Name = QStringLiteral("Arial");
    f.Size = 10;
    f.Color = 0;
    f.Charset = 204;
    return f;
}

// The published and the stored list come from the same PropertyTable, so a property left out of a
// control's table is missing from both.
void THxControl::GetPublishedMOPropList(TMOPropList &list) {
    for (const auto &[name, caption] : PropertyTable())
        list.AddProp(QString::fromLatin1(name), caption);
}

void THxControl::GetStoredMOPropList(TMOPropList &list) {
    for (const auto &[name, caption] : PropertyTable())
        list.AddProp(QString::fromLatin1(name), caption);
}

// Restored values are applied in one go through the virtual call, which reaches the derived
// control's own version.
void THxControl::AfterRestoreProperties(bool) {
    PropertiesChanged();
}

void THxControl::BaseSizeChanged(int32_t, int32_t) {}

void THxControl::ScaleChanged(double scale) {
    // A zero, negative or NaN scale becomes 1. The cached font needs no reset, as ScaledFont
    // compares the scale it was made for.
    scale_ = scale > 0 ? scale : 1;
    update();
}

bool THxControl::event(QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        // In set-up mode the editor handles every input.
        if (hx::AdjustMode()) {
            // An ignored event is passed by Qt to the parent widget, which is how the input gets
            // past this control.
            event->ignore();
            return false;
        }
        break;
    default:
        break;
    }
    return TControl::event(event);
}

void THxControl::DrawSetUpFrame(QPainter &p) const {
    if (!hx::AdjustMode())
        return;
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawRect(QRect(0, 0, width() - 1, height() - 1));
    p.restore();
}

// Keeps the last font made and builds a new one only when the font or the scale differs. A control
// that alternates between two fonts rebuilds at each switch.
QFont THxControl::ScaledFont(const TFont &font) const {
    if (fontScale_ == scale_ && fontOf_ == font)
        return font_;
    QFont f = font.toQFont();
    // Rounds to whole pixels and keeps at least one, since Qt rejects a pixel size of zero: 13
    // pixels at scale 1.5 give 20.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(f.pixelSize() * scale_))));
    fontOf_ = font;
    fontScale_ = scale_;
    font_ = f;
    return f;
}

// setFont sends a font change event through the widget, so it is skipped when the same font is
// already in use.
void THxControl::UseFont(const TFont &font) {
    const QFont f = ScaledFont(font);
    if (fontUsed_ && usedFont_ == f)
        return;
    setFont(f);
    usedFont_ = f;
    fontUsed_ = true;
}

void THxControl::SetPainterFont(QPainter &p, const TFont &font) const {
    const QFont f = ScaledFont(font);
    if (p.font() != f)
        p.setFont(f);
}

// Keeps at least one pixel, so a thin line doesn't vanish: 1 at scale 0.4 rounds to 0 and becomes
// 1.
int THxControl::Scaled(int pixels) const {
    return std::max(1, static_cast<int>(std::lround(pixels * scale_)));
}

QColor THxControl::ToQColor(TColor c) {
    const QColor q = platform::color::toQColor(c.Value);
    return q.isValid() ? q : QColor(Qt::black);
}

// ---------------------------------------------------------------------------------------------

THxPasspControl::THxPasspControl(QWidget *owner) : THxControl(owner), passp_(new TPasspHeadObject(this)) {}

void THxPasspControl::PropertiesChanged() {
    // The passport may be among the changed properties, so its info must be asked for again.
    infoAsked_ = false;
    THxControl::PropertiesChanged();
}

// Starts the link afresh: the old handle and state are dropped even if no new handle comes.
// StateChanged then shows the control without a state until the first reading.
void THxPasspControl::AddAllPasspsToGroups(const TCBAddPasspToGroup &addProc) {
    handle_ = nullptr;
    hasState_ = false;
    infoAsked_ = false;
    if (!passp_->GetUndefined() && addProc)
        handle_ = addProc(passp_->PasspHead, pgNormal);
    StateChanged();
}

void THxPasspControl::PasspsChanged(TPasGroup, const TCBGetPasspState &getState, const TCBGetPasspErrorString &) {
    if (!handle_ || !getState)
        return;
    TPassp s{};
    if (!getState(handle_, s))
        return;
    // The value is compared by its bytes, whatever its type, so an unchanged NaN doesn't count as
    // a change. A new time alone does count.
    const bool changed = !hasState_ || s.State != state_.State || s.Time != state_.Time ||
                         std::memcmp(s.Value.Bytes, state_.Value.Bytes, 4) != 0 || s.ValueType != state_.ValueType;
    if (!changed)
        return;
    state_ = s;
    hasState_ = true;
    StateChanged();
}

// Points into this control's own record, so the caller must not free it or keep it beyond the
// control's life; null means no passport is set.
TPasspHead *THxPasspControl::GetPassp() {
    return passp_->GetUndefined() ? nullptr : &passp_->PasspHead;
}

// Returns true only when the passport or its value kind really changes.
bool THxPasspControl::SetPassp(const TPasspHead *head, uint8_t valueKind) {
    if (!head)
        return false;
    const TPasspHead &h = passp_->PasspHead;
    if (h.StationID == head->StationID && h.PasspType == head->PasspType && h.GroupID == head->GroupID &&
        h.PasspID == head->PasspID && passp_->ValueKind == valueKind)
        return false;
    passp_->PasspHead = *head;
    passp_->ValueKind = valueKind;
    // The old handle belongs to the previous passport. Until AddAllPasspsToGroups supplies
    // another, PasspsChanged does nothing.
    handle_ = nullptr;
    hasState_ = false;
    PropertiesChanged();
    return true;
}

// The type received with the state wins over the configured one; a received type of 0 counts as
// unknown.
uint8_t THxPasspControl::ValueKind() const {
    if (hasState_ && state_.ValueType != 0)
        return state_.ValueType;
    return passp_->ValueKind;
}

// Builds a record for writing: the last state if there is one, otherwise a zeroed record with the
// passport's head and state 254. The caller puts in the new value.
TPassp THxPasspControl::WriteCopy() const {
    TPassp copy{};
    if (hasState_) {
        copy = state_;
    } else {
        copy.Head = passp_->PasspHead;
        copy.State = 254;
    }
    copy.ValueType = ValueKind();
    return copy;
}

bool THxPasspControl::Info(TPasspInfo &info) {
    // A failed query is remembered too, so repaints don't ask the host again and again. When the
    // result is false, the contents of info must not be relied on.
    if (!infoAsked_) {
        infoKnown_ = !passp_->GetUndefined() && hx::PasspInfo(passp_->PasspHead, info_);
        infoAsked_ = true;
    }
    info = info_;
    return infoKnown_;
}

// ---------------------------------------------------------------------------------------------

QString HxFormatValue(double value, int decimals) {
    decimals = std::clamp(decimals, 0, 15);
    // The mask has one zero for each decimal: 2 gives "0.00", and 0 gives "0" with no point.
    const std::string mask = decimals ? "0." + std::string(static_cast<size_t>(decimals), '0') : "0";
    return QString::fromStdString(platform::format::formatFloat(mask, value));
}

QString HxFormatGeneral(double value) {
    platform::format::GeneralForm form;
    // An exponent is written with its sign and at least two digits, so a power of 5 appears as
    // e+05.
    form.minExponentDigits = 2;
    form.exponentPlus = true;
    form.style = platform::format::GeneralForm::Style::Printf;
    return QString::fromStdString(platform::format::formatGeneral(value, form, platform::format::formatSettings()));
}
