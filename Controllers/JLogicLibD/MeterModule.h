#pragma once
// The module record, parameter layout and helpers that the SET-4TM and Mercury 230 protocols
// share: one meter per module, value kinds 0 to 24 in runs of parameters after the first three.
#include <cstdint>

#include "RtTypes.h"
#include "SerialTask.h"

namespace rt {

#pragma pack(push, 1)
// Where a parameter's value comes from: its index within the module, kind and sub-indices.
struct MeterDesc {
    uint16_t param;
    uint8_t kind;
    uint8_t sub1;
    uint8_t sub2;
};
static_assert(sizeof(MeterDesc) == 5);

// One half-hour slice of the profile cache: its time and the four channels.
struct ProfileCacheRec {
    RtDateTime when;
    TCtrlValue channel[4];
};
static_assert(sizeof(ProfileCacheRec) == 40);
#pragma pack(pop)

constexpr uint32_t kMeterCfgSize = 22;

struct MeterModule {
    uint16_t first;
    uint16_t count;
    uint8_t address;
    uint8_t password[6];
    uint16_t voltageRatio;
    uint16_t currentRatio;
    uint16_t constant;
    uint8_t tariffMask;
    uint32_t kindMask;
    uint16_t powerMultiplier;
    uint8_t kindCount;
    uint8_t kinds[32];
    uint16_t kindStart[32];
    uint32_t transformer;
    uint8_t energyPerGroup;
    uint8_t interval;
    uint16_t cacheCount;
    uint16_t cacheCapacity;
    ProfileCacheRec *cache;
    MeterDesc *desc;
    uint16_t descCount;
    uint8_t correctedToday;
    RtDateTime meterTime;
    RtDateTime previousMeterTime;
    int8_t mode;
    uint8_t paramsRead;
    uint32_t intervalSeconds;
    RtDateTime lastEnergy;
    uint8_t channelOpen;
    uint16_t version; // Mercury 230
};

inline MeterModule *meterModules(SerialTask &t) {
    return reinterpret_cast<MeterModule *>(t.pModules);
}

// Copies the configuration records into the module records; tariffBits limits the tariff mask.
int meterSetCfgModules(SerialTask *t, const uint8_t *cfg, const uint8_t *end, uint8_t tariffBits);
// Kind list, kind starts and value descriptors of a module (descriptors from the pool); -1 on failure.
int meterBuildLayout(SerialTask &t, MeterModule &m, uint8_t tariffBits);
// The module parameter index of a kind's value, or -1.
int meterFindParam(const MeterModule &m, uint8_t kind, uint8_t sub1, uint8_t sub2);
TCtrlValue *meterParam(SerialTask &t, const MeterModule &m, int index);
// The disable switch (parameter 2): quality 0xC0 and a value that is not 0.
bool meterDisabled(SerialTask &t, const MeterModule &m);
// The module whose parameter range holds the task parameter (first < index < first + count).
MeterModule *meterOfParam(SerialTask &t, uint16_t index);
// Sets or clears the locked flag of every parameter of an energy kind.
void meterLockKind(SerialTask &t, const MeterModule &m, uint8_t kind, bool locked);
// Tariffs of the mask in ascending order (1-based); returns how many.
int meterTariffs(const MeterModule &m, uint8_t tariffBits, uint8_t *out);

// Clock correction after a clock read: decides whether the meter clock is to be set now.
bool meterClockCorrectionDue(MeterModule &m, const RtDateTime &now, int32_t difference, int32_t maxDifference);

// "%02d.%02d.%d %02d:%02d:%02d (%d)" of a date-time record as a message piece.
void msgDateTime(const RtDateTime &r);
// A history record of a value and its stamp (second 0).
void histRecord(THistRecord &h, const TCtrlValue &v, const RtDateTime &stamp);

// The output of a history request: records are added until the buffer is full.
struct HistOut {
    THistRecord *buf;
    uint16_t cap;
    uint16_t *count;
    bool full() const { return *count >= cap; }
    void add(const TCtrlValue &v, const RtDateTime &stamp) {
        if (!full())
            histRecord(buf[(*count)++], v, stamp);
    }
};

// A FLOAT value without a value, and a good FLOAT value.
TCtrlValue noValue();
TCtrlValue floatValue(float f);
// Adds a profile slice to the module's cache while there is room.
void cachePut(MeterModule &m, const RtDateTime &slice, const TCtrlValue *channels);
// Whole days from the date of a to the date of b.
int daysBetween(const RtDateTime &a, const RtDateTime &b);

} // namespace rt
