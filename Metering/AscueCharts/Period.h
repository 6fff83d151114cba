#pragma once
// Archive periods of profiles and the calendar arithmetic on them. Dates are day numbers
// (days since 1899-12-30, the fraction is the time of day), local time.
#include <cstddef>
#include <cstdint>

enum TPrdUnits : uint8_t { puSec, puMin, puHour, puDay, puMonth, puYear, puUndefined };

#pragma pack(push, 1)
// Stored raw (6 bytes) in chart files.
struct TArcPrd {
    TPrdUnits Units;
    uint8_t Align1;
    uint16_t Value;
    uint8_t Rounded;
    uint8_t Align2;
};
#pragma pack(pop)
static_assert(sizeof(TArcPrd) == 6);
static_assert(offsetof(TArcPrd, Value) == 2);
static_assert(offsetof(TArcPrd, Rounded) == 4);

inline constexpr TArcPrd ap30MIN{puMin, 0, 30, 1, 0};
inline constexpr TArcPrd ap1DAY{puDay, 0, 1, 1, 0};
inline constexpr TArcPrd ap1MONTH{puMonth, 0, 1, 1, 0};
inline constexpr TArcPrd apUndefined{puUndefined, 0, 0, 1, 0};
inline constexpr const TArcPrd *SystemArcPeriods[4] = {&ap30MIN, &ap1DAY, &ap1MONTH, &apUndefined};

class TInterval;

double PeriodInc(const TArcPrd &Prd, double Base, int32_t IncPrd);
double PeriodMajor(const TArcPrd &Prd, double Base);
double PeriodAsFloat(const TArcPrd &Prd);
double PeriodStart(const TArcPrd &Prd, double Base);
double PeriodEnd(const TArcPrd &Prd, double Base);
uint32_t DataCount(const TArcPrd &Prd, double d1, double d2);
uint32_t DataCount(const TArcPrd &Prd, const TInterval *pint);
bool SamePeriods(const TArcPrd &Prd1, const TArcPrd &Prd2);
uint32_t FirstDatesBetween(double d1, double d2);

// Calendar helpers on day numbers.
double DateOf(double dt);
double IncMonth(double dt, int months);
