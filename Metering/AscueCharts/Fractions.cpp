/*
 * Turns pairs of integer counts into ratios and adds such pairs up; the division comes last, so
 * sums stay exact while they fit in 32 bits.
 */
#include "Fractions.h"

#include <stdexcept>

bool FractionDevByZeroException = false;

double FractionResult(const TFraction &F) {
    if (F.Denominator == 0) {
        if (F.Enumenator == 0)
            throw std::domain_error("Invalid floating point operation");
        if (FractionDevByZeroException)
            throw std::domain_error("Floating point division by zero");
        return F.Enumenator > 0 ? REAL_INFINITY : -REAL_INFINITY;
    }
    return static_cast<double>(F.Enumenator) / F.Denominator;
}

double FractionResult(const TFraction &F, double OnError) {
    try {
        return FractionResult(F);
    } catch (...) {
        return OnError;
    }
}

bool IsFractionInfinity(const TFraction &F) { return F.Denominator == 0; }

TFraction FractionSum(const TFraction &F1, const TFraction &F2) {
    return {F1.Enumenator * F2.Denominator + F2.Enumenator * F1.Denominator, F1.Denominator * F2.Denominator};
}

// Adds the counts themselves, not the ratios: 1/2 and 3/4 give 4/6 here, where FractionSum gives
// 10/8.
TFraction FractionTotal(const TFraction &F1, const TFraction &F2) {
    return {F1.Enumenator + F2.Enumenator, F1.Denominator + F2.Denominator};
}
