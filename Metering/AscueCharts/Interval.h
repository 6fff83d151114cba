#pragma once
// Date interval of a chart: fixed dates, or distances in days back from today.
#include <cstdint>
#include <functional>
#include <string>

namespace platform::format {
struct FormatSettings;
}
class TChartReader;
class TChartWriter;

enum TIntervalKind : uint8_t { pkAbsolute, pkRelative };

// Today (local date at 00:00); tests replace the clock.
double IntervalToday();
void SetIntervalClock(std::function<double()> today);

class TInterval {
  public:
    TInterval() = default;
    virtual ~TInterval() = default;

    double Date1() const;
    double Date2() const;
    void SetDate1(double v);
    void SetDate2(double v);
    TIntervalKind Kind() const { return FKind; }
    void SetKind(TIntervalKind k);
    bool IfDate2() const { return FIfDate2; }
    void SetIfDate2(bool Value);
    std::function<void(TInterval *)> OnChanged;
    bool OnChangedEnabled = true;

    // Copies kind, IfDate2 and the raw dates; no event.
    void Assign(const TInterval &other) {
        FDate1 = other.FDate1;
        FDate2 = other.FDate2;
        FKind = other.FKind;
        FIfDate2 = other.FIfDate2;
    }
    double RawDate1() const { return FDate1; }
    double RawDate2() const { return FDate2; }

    // The 18-byte stream: IfDate2, Kind, raw Date1, raw Date2.
    void SaveToStream(TChartWriter &s) const;
    void LoadFromStream(TChartReader &s);
    std::string Descr() const;
    // The same with a formatting context of the caller.
    std::string Descr(const platform::format::FormatSettings &settings) const;

  private:
    void changed();
    double FDate1 = 0;
    double FDate2 = 0;
    TIntervalKind FKind = pkRelative;
    bool FIfDate2 = true;
};
