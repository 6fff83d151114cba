#pragma once
// Completeness counts: values received over values expected, summed and turned into a ratio at
// the end. A denominator of 0 stands for infinity.
#include <cstdint>
#include <limits>

#pragma pack(push, 1)
struct TFraction {
    int32_t Enumenator;
    int32_t Denominator;
};
#pragma pack(pop)
static_assert(sizeof(TFraction) == 8);

inline constexpr TFraction FRACTION_INFINITY{0, 0};
inline constexpr TFraction FRACTION_NULL{0, 1};
inline constexpr double REAL_INFINITY = std::numeric_limits<double>::infinity();
// Whether a non-zero numerator over 0 reaches the caller as an error (else +infinity).
extern bool FractionDevByZeroException;

// Raises std::domain_error for 0/0 (and for n/0 when FractionDevByZeroException is set).
double FractionResult(const TFraction &F);
double FractionResult(const TFraction &F, double OnError);
bool IsFractionInfinity(const TFraction &F);
TFraction FractionSum(const TFraction &F1, const TFraction &F2);
TFraction FractionTotal(const TFraction &F1, const TFraction &F2);
