#pragma once
// The passport slot of the package's objects and the rounding of drawn coordinates.
#include "JVMOI.h"
#include "Platform/Gdi/Gdi.h"

#include <memory>

class TETPassp {
  public:
    TETPassp();
    ~TETPassp();
    TETPassp(const TETPassp &) = delete;
    TETPassp &operator=(const TETPassp &) = delete;

    std::unique_ptr<TPasspHeadObject> Head;
    TPasspHandle State = nullptr;
    uint8_t Status = 0;
    float Value = 0;
    int64_t Time = 0; // the time stamp of the copy last taken over

    bool Defined() const { return !Head->GetUndefined(); }
    // The copy of the host record taken over: the status, and the value when it is good.
    void Update(const TPassp &copy);
    // The copy differs from what was taken over (never for an undefined head or without a record).
    bool IsChanged(const TPassp &copy) const;
    void SetHead(const TPasspHead &head);
    // Copies the host record through the callback; false without a record.
    bool TakeCopy(const TCBGetPasspState &getState, TPassp &copy) const;
};

namespace et {
// t + 1 when x - t is above 0.5 (t: x truncated toward zero), else t.
int RoundCoord(double x);
// "Ош" and the status.
QString ErrorMark(uint8_t status);
// A mimic font for the canvas, its point size scaled and truncated.
platform::gdi::Font GdiFont(const TFont &font, double scale);
} // namespace et
