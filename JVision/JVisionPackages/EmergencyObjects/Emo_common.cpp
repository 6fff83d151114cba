/*
 * Implements what the package's objects share: taking a passport's state from the host, turning
 * values into text, and drawing demonstration values. An entry first copies the host record with
 * TakeState; DiffersFrom can then tell whether a record brings anything new before UpdateFromState
 * stores it. Demonstration values depend on the package-wide picker and random generator.
 */
#include "Emo_common.h"

#include "Emo_main.h"
#include "Platform/FileTime.h"
#include "Platform/Format/Format.h"

#include <QWidget>
#include <cmath>
#include <cstring>
#include <limits>

TEmoPassp::TEmoPassp() : Head(std::make_unique<TPasspHeadObject>()) {}

TEmoPassp::~TEmoPassp() = default;

void TEmoPassp::UpdateFromState(const TPassp &state) {
    Status = state.State;
    if (!Good())
        return;
    Value = state.ValueType == 1 ? state.Value.AsFloat : float(state.Value.AsByte);
}

bool TEmoPassp::DiffersFrom(const TPassp &state) const {
    if (state.State != Status)
        return true;
    // Two equal bad statuses count as no change whatever the value holds, as UpdateFromState would
    // not store it.
    if (!IsGood(state.State))
        return false;
    const float v = state.ValueType == 1 ? state.Value.AsFloat : float(state.Value.AsByte);
    // Compares bits, not numbers: a NaN with the same bits is no change, where != would report one
    // each time, while 0.0 and -0.0 do differ.
    return std::memcmp(&v, &Value, sizeof v) != 0;
}

bool TEmoPassp::TakeState(const TCBGetPasspState &getState) {
    // The callback is not called without a record, and HasCopy drops back to false on failure, so
    // an older copy no longer counts.
    HasCopy = State && getState && getState(State, Copy);
    return HasCopy;
}

QString TEmoPassp::ErrorMarkOf(uint8_t status) { return QStringLiteral("Ош") + QString::number(status); }

namespace emo {

QString MakeValueFormat(int digits) {
    if (digits <= 0)
        return QStringLiteral("0");
    return QStringLiteral("0.") + QString(digits, QLatin1Char('0'));
}

QString FormatValue(const QString &format, double value) {
    return QString::fromStdString(platform::format::formatFloat(format.toStdString(), value));
}

ValueFormatter::ValueFormatter(const QString &format)
    : mask_(format.toStdString()), settings_(platform::format::formatSettings()) {}

QString ValueFormatter::operator()(double value) const {
    return QString::fromStdString(platform::format::formatFloat(mask_, value, settings_));
}

void MakeDemoValue(TEmoPassp &entry) {
    double top = 100, bottom = 0;
    TPasspInfo info;
    if (HostPicker && HostPicker->GetPasspInfo(&entry.Head->PasspHead, &info)) {
        top = info.UpMeasuringBorder;
        bottom = info.DownMeasuringBorder;
    }
    // Limits 100 and 0 give a span of 100 and values from 0 to 99. Limits 0.5 apart truncate to 0,
    // and the value is then the lower limit itself.
    const double d = std::trunc(top - bottom);
    int64_t span = 0;
    // Converting NaN, an infinity or a number beyond 64 bits to an integer is undefined, so such
    // spans stay 0.
    if (std::isfinite(d) && std::fabs(d) < 9.0e18)
        span = static_cast<int64_t>(d);
    // A zero span would divide by zero in the remainder below.
    if (span == 0)
        span = 1;
    entry.Value = float(bottom + double(int64_t(DemoRandom()) % span));
}

void CopyPasspHead(TEmoPassp &target, const TEmoPassp &source) { target.Head->Assign(source.Head.get()); }

bool SamePassp(const TPasspHead &a, const TPasspHead &b) {
    if (a.StationID != b.StationID || a.PasspType != b.PasspType || a.PasspID != b.PasspID)
        return false;
    if (a.PasspType == kPasspTypeController || a.PasspType == kPasspTypeControllerTU)
        return a.GroupID == b.GroupID;
    return true;
}

platform::gdi::Font GdiFont(const TFont &font, double scale) {
    platform::gdi::Font f;
    f.Name = font.Name;
    // The scaled size is cut, not rounded: 9 points at 1.25 become 11.
    f.Height = platform::gdi::FontHeightFromPoints(int(font.Size * scale));
    f.Style = uint8_t(int(font.Style) & 0xF);
    f.Color = font.Color;
    return f;
}

void UseFormFont(QWidget *form) { form->setFont(TFont().toQFont()); }

QString StampText(const TPassp &state) {
    const TDateTime t = JVMOI::FileTimeToDateTime(platform::toFileTime(state.Time));
    return QString::fromStdString(platform::format::formatDateTime("dd.mm.yyyy hh:nn:ss", t));
}

} // namespace emo
