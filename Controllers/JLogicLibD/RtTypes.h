#pragma once
// Records shared by the controller runtime, its protocol modules and its callers.
#include <cstdint>

#pragma pack(push, 1)
// One parameter element: quality, type code (bits 5-7) and flags (bits 0-4), 4-byte value.
struct TCtrlValue {
    uint8_t quality;
    uint8_t typeFlags;
    uint8_t value[4];
};
static_assert(sizeof(TCtrlValue) == 6);

// Date-time record of the runtime (eight unsigned 16-bit fields).
struct RtDateTime {
    uint16_t year; // 0 marks an empty record
    uint16_t month;
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t msec;
    uint16_t winter; // 1 standard (winter) time, 0 summer time
};
static_assert(sizeof(RtDateTime) == 16);

// One record of GetHistoryST.
struct THistRecord {
    TCtrlValue value;
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint16_t msec;
    uint8_t winter;
};
static_assert(sizeof(THistRecord) == 16);

// Result of GetSerialTaskInfo.
struct TSerialTaskInfo {
    uint32_t exchangeCount;
    uint16_t errorCount;
};
static_assert(sizeof(TSerialTaskInfo) == 6);
#pragma pack(pop)

namespace rt {

enum ValueType : uint8_t { FLOAT = 0, BOOL = 1, INT = 2, UNKNOWN = 3, DATETIME = 4, IPADDR = 5, RAW6 = 6, VARIANT = 7 };

constexpr uint8_t kFlagNoValue = 0x01;
constexpr uint8_t kFlagLocked = 0x02;
constexpr uint8_t kFlagChanged = 0x04;

constexpr uint8_t kQualityGood = 0xC0;
constexpr uint8_t kQualityNoValue = 0x18;
constexpr uint8_t kQualityStepFailed = 0xFA;

inline uint8_t typeOf(const TCtrlValue &e) {
    return uint8_t(e.typeFlags >> 5);
}
inline void setType(TCtrlValue &e, uint8_t t) {
    e.typeFlags = uint8_t((e.typeFlags & 0x1F) | (t << 5));
}
inline bool isLocked(const TCtrlValue &e) {
    return e.typeFlags & kFlagLocked;
}
// Sets the quality of a value that is there and not locked.
inline void setQuality(TCtrlValue *e, uint8_t q) {
    if (e && !isLocked(*e))
        e->quality = q;
}

} // namespace rt
