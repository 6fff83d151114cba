#pragma once
// Statistics of one parameter's samples over a window, as the integral, time and border
// exports deliver them. Samples are steps: a value holds until the next sample. Reliable
// samples are those with PasspQuality below 5; a break point (255) or an unreliable sample
// starts a gap that lasts until the next reliable sample. Integrals are value x hours; shares
// are fractions of 1.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ArchiveStore.h"

namespace tpraccess {

struct IntegralStats {
    int32_t quantity = 0, goodQuantity = 0;
    double sum = 0, average = 0, averageExtra = 0, averageChasm = 0;
    double integral = 0, integralExtra = 0, integralChasm = 0;
    double percentChasmTime = 0; // share of the window covered by reliable samples
    double authenticity = 0;     // reliable samples / samples
    std::optional<archivedb::Entry> min, max, first, last;
};

// samples: ascending, may reach outside [begin, end] (the one before begin is used for the
// extrapolated values).
IntegralStats integralStats(const std::vector<archivedb::Entry> &samples, int64_t begin, int64_t end);

struct TimeStats {
    int32_t quantity = 0, goodQuantity = 0, goodInCondQuantity = 0;
    double percentTimeInCond = 0, reliability = 0, percentTimeInGood = 0;
};
TimeStats timeStats(const std::vector<archivedb::Entry> &samples, int64_t begin, int64_t end, double upper,
                    double lower);

struct Derange {
    int32_t code = 0;
    archivedb::Entry sample;
    float min = 0, max = 0, average = 0; // over the stretch that the change begins
};
std::vector<Derange> derangeStats(const std::vector<archivedb::Entry> &samples, int64_t begin, int64_t end,
                                  double upper, double upperDeadBand, double lower, double lowerDeadBand);
std::string derangeText(int32_t code);

} // namespace tpraccess
