/*
 * Keeps the last value taken from a host passport record and decides whether a new copy differs
 * from it; also rounds coordinates and converts fonts for drawing. The usual path is TakeCopy,
 * then IsChanged, then Update.
 */
#include "ETPassp.h"

#include "Platform/Gdi/Gdi.h"

#include <cmath>
#include <cstring>

TETPassp::TETPassp() : Head(std::make_unique<TPasspHeadObject>()) {}

TETPassp::~TETPassp() = default;

void TETPassp::Update(const TPassp &copy) {
    if (!Defined() || !State)
        return;
    Status = copy.State;
    Time = copy.Time;
    // A status above 4 keeps the previous Value; only the status and the time move on.
    if (Status > 4)
        return;
    Value = copy.ValueType == 1 ? copy.Value.AsFloat : float(copy.Value.AsByte);
}

bool TETPassp::IsChanged(const TPassp &copy) const {
    if (!Defined() || !State)
        return false;
    if (copy.State != Status)
        return true;
    if (copy.State > 4)
        return false;
    const float v = copy.Value.AsFloat;
    // Bits are compared, so an unchanged NaN does not count as a change.
    return std::memcmp(&v, &Value, sizeof v) != 0;
}

void TETPassp::SetHead(const TPasspHead &head) { Head->PasspHead = head; }

bool TETPassp::TakeCopy(const TCBGetPasspState &getState, TPassp &copy) const {
    return Defined() && State && getState && getState(State, copy);
}

namespace et {

int RoundCoord(double x) {
    if (!std::isfinite(x))
        return 0;
    // The clamp keeps the conversion to int in range. 2.5 gives 2, 2.6 gives 3, and -2.7 gives -2,
    // since x - t is negative there.
    const double t = std::trunc(std::clamp(x, -1.0e9, 1.0e9));
    return int(t) + (x - t > 0.5 ? 1 : 0);
}

QString ErrorMark(uint8_t status) { return QStringLiteral("Ош") + QString::number(status); }

platform::gdi::Font GdiFont(const TFont &font, double scale) {
    platform::gdi::Font f;
    f.Name = font.Name;
    // Size 10 at scale 1.25 gives 12 points.
    f.Height = platform::gdi::FontHeightFromPoints(int(font.Size * scale));
    f.Style = uint8_t(int(font.Style) & 0xF);
    f.Color = font.Color;
    return f;
}

} // namespace et
