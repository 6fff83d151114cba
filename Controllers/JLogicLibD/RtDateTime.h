#pragma once
// Date and time functions of the runtime: the date-time record, its packed 32-bit form, seconds
// since 2000-01-01 and the fixed summer-time rule; small number conversions for meter data.
#include <cstdint>

#include "RtTypes.h"

namespace rt {

int dtNow(RtDateTime *r);
int dtWeekday(const RtDateTime &r); // 0 Monday ... 6 Sunday
uint32_t dtSeconds(const RtDateTime &r);
void dtFromSeconds(uint32_t s, RtDateTime &r);
void dtNormalize(RtDateTime &r);
void dtAddInterval(RtDateTime &r, RtDateTime interval);
void dtSubInterval(RtDateTime &r, RtDateTime interval);
int dtCompare(const RtDateTime &a, const RtDateTime &b);
int dtCompareFields(RtDateTime a, RtDateTime b);
int32_t dtDifference(const RtDateTime &a, const RtDateTime &b);
void dtPack(const RtDateTime &r, uint32_t *dest);
void dtUnpack(uint32_t packed, RtDateTime &r);
// Summer-time period of a year as seconds counts of standard time.
void dtSummerBounds(int year, uint32_t &start, uint32_t &end);
// Standard-time seconds count: the seconds count less an hour in summer time.
uint32_t dtStdSeconds(const RtDateTime &r);

uint8_t bcdToNum(uint8_t b);
uint8_t numToBcd(uint8_t v);
uint16_t swap16(uint16_t v);
void putLe16(uint8_t *p, uint16_t v);
void putLe32(uint8_t *p, uint32_t v);
uint16_t getLe16(const uint8_t *p);
uint32_t getLe32(const uint8_t *p);
uint16_t getBe16(const uint8_t *p);
uint32_t getBe32(const uint8_t *p);
uint32_t wordPairTo32(const uint16_t *words);

} // namespace rt
