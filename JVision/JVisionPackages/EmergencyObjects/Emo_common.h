#pragma once
// What the package's objects share: the passport entry TEmoPassp (its head, its host record, the
// status and value last taken), the demonstration value, the value format and the fonts.
#include "JVMOI.h"
#include "Platform/Format/Format.h"
#include "Platform/Gdi/Gdi.h"

#include <QString>
#include <memory>

class TEmoPassp {
  public:
    TEmoPassp();
    virtual ~TEmoPassp();
    TEmoPassp(const TEmoPassp &) = delete;
    TEmoPassp &operator=(const TEmoPassp &) = delete;

    std::unique_ptr<TPasspHeadObject> Head; // created undefined
    TPasspHandle State = nullptr;           // the host's record, none until registered
    uint8_t Status = 0;
    float Value = 0;
    // The copy of the host record taken at the last notification.
    TPassp Copy{};
    bool HasCopy = false;

    // Copies the host record through the callback; false (and no copy) without a record or when
    // the host does not know it.
    bool TakeState(const TCBGetPasspState &getState);

    static bool IsGood(uint8_t status) { return status <= 4; }
    bool Good() const { return IsGood(Status); }
    // Status from the copy's state byte; for a good status the value too (a single for the
    // analog kind, the byte otherwise). A bad status keeps the value.
    void UpdateFromState(const TPassp &state);
    // The copy differs from what was last taken: another status, or a good one with another value.
    bool DiffersFrom(const TPassp &state) const;
    // "Ош" and the status.
    QString ErrorMark() const { return ErrorMarkOf(Status); }
    static QString ErrorMarkOf(uint8_t status);
};

namespace emo {

// "0" for 0 digits or fewer, otherwise "0." and that many "0".
QString MakeValueFormat(int digits);
// A value through such a format, with the process's decimal separator.
QString FormatValue(const QString &format, double value);
// FormatValue for many values in a row: the format and the process's settings taken once.
class ValueFormatter {
  public:
    explicit ValueFormatter(const QString &format);
    QString operator()(double value) const;

  private:
    std::string mask_;
    platform::format::FormatSettings settings_;
};
// A value drawn for the set-up mode between the passport's first limit pair (100 and 0 when the
// picker does not know it): bottom plus a random whole number below the span.
void MakeDemoValue(TEmoPassp &entry);
void CopyPasspHead(TEmoPassp &target, const TEmoPassp &source);
// Same passport: station, type and number, and for the controller types also the group.
bool SamePassp(const TPasspHead &a, const TPasspHead &b);
// A mimic font for the canvas, its point size scaled and truncated.
platform::gdi::Font GdiFont(const TFont &font, double scale = 1.0);
// The forms' font: the mimic default font (8 points at 96 pixels per inch).
void UseFormFont(QWidget *form);
// The time stamp of a record as "dd.mm.yyyy hh:nn:ss" in local time.
QString StampText(const TPassp &state);

} // namespace emo
