#pragma once
// mPLC-II hubs and the M203 and M233 meters behind them: records shared by the hub module and
// the meter polling.
#include <cstdint>
#include <string>

#include "MeterModule.h"
#include "RtTypes.h"
#include "SerialTask.h"

namespace rt {

enum MplcKind : uint8_t { KindNone = 0, KindM203 = 5, KindM233 = 6, KindSpy = 7, KindPlcNet = 8, KindHub = 11 };

constexpr uint8_t kModAnswering = 0x01;
constexpr uint8_t kModHistoryReady = 0x02;
constexpr uint8_t kModSkipped = 0x08;

constexpr uint8_t kReqClearFs = 0x04;
constexpr uint8_t kReqSearch = 0x08;
constexpr uint8_t kCycleMode = 0x10;
constexpr uint8_t kAllSkipped = 0x20;

struct MplcPoint {
    uint16_t param; // within the module
    uint8_t op;
    uint8_t arg;
};

struct HubModule {
    uint32_t address;
    uint16_t first;
    uint16_t count;
    HubModule *next;      // list of the task the module belongs to
    HubModule *foundNext; // a hub's list of found meters
    MplcPoint *points;
    void *extra;
    uint8_t flags; // bits 4-7: command points
    uint8_t kind;
    uint16_t number;
    uint32_t lastPoll;
    uint8_t state;
    uint8_t commandCount() const { return uint8_t(flags >> 4); }
    uint16_t frontCount() const { return uint16_t(count - commandCount()); }
};

struct HubExtra {
    HubModule *found;
    uint16_t nodeCount;
    uint8_t segments;
    uint8_t hubFlags;
    uint8_t cfg;
    uint16_t foundCount;
    uint16_t stats[7]; // fetched, queued, status 1, status 2, status 4, two spare
};

struct SpyExtra {
    uint8_t groups;
    uint8_t kinds;
};

struct MeterSlot {
    int32_t point; // -1 free
    uint8_t zero;
    uint32_t deadline;
};

struct MeterExtra {
    MeterSlot *slot;
    uint8_t slotCount;
    HubModule *hub;
    uint8_t commandSlot;
    uint8_t repeatStart;
    uint8_t normalStart;
    uint8_t repeatCount;
    uint8_t normalCount;
    uint32_t lastDateTime;
    uint32_t lastActivity;
    int32_t position;
    // M233
    float factorA;
    float coefficient;
    uint16_t constant;
    uint16_t recordAddress;
    uint32_t recordTime;
    uint8_t recordState;
    ProfileCacheRec *cache;
    uint16_t cacheCount;
    uint16_t cacheCapacity;
};

struct MplcState {
    uint32_t goodData;
    uint32_t searchTime;
    uint8_t attempts;
    uint8_t syncClock;
    HubModule *hubs;
    HubModule *meters; // not yet found under a hub
    HubModule *status; // Spy and PLC-NET
    uint16_t unfound;
    uint8_t flags;
    RtDateTime stepStart;
    uint8_t stepState;
    RtDateTime searchStart;
    bool startedByCommand;
};

struct RegisterEntry {
    uint16_t code;
    uint8_t cls;
};

inline MplcState &mplcState(SerialTask &t) {
    return *static_cast<MplcState *>(t.protocolState);
}
inline HubModule *mplcModules(SerialTask &t) {
    return reinterpret_cast<HubModule *>(t.pModules);
}
inline HubExtra *hubExtra(HubModule *m) {
    return static_cast<HubExtra *>(m->extra);
}
inline MeterExtra *meterExtra(HubModule *m) {
    return static_cast<MeterExtra *>(m->extra);
}

// Hub side (the hub module).
int HubCommand(SerialTask &t, HubModule *hub, uint8_t command, uint32_t callerLength = 0);
void HubLost(SerialTask &t, HubModule *hub);
int HubReadNodes(SerialTask &t, HubModule *hub);
void HubSkipCheck(SerialTask &t, HubModule *m);
void HubManage(SerialTask &t);
void HubPlcNetPoints(SerialTask &t);
TCtrlValue *mplcParam(SerialTask &t, HubModule *m, uint16_t param);

// Meter side.
RegisterEntry *m203Table();
const RegisterEntry *registerOf(const HubModule *m, uint8_t op);
void MeterLayoutSlots(SerialTask &t, HubModule *hub, HubModule *meter);
int MeterCollect(SerialTask &t, HubModule *meter);
int MeterRequest(SerialTask &t, HubModule *meter);
int MeterStale(SerialTask &t, HubModule *meter);
void HubRequestKinds(SerialTask &t, HubModule *spy);
int HubHistory(uint16_t marker, SerialTask *t, uint16_t param, RtDateTime *from, RtDateTime *to, THistRecord *buffer,
               uint16_t capacity, uint16_t *count);
// Decoding of a fetched answer (payload in the receive buffer) into the group of the slot.
void MeterDecodeM203(SerialTask &t, HubModule *meter, int firstPoint, const uint8_t *payload, uint32_t length);
void MeterDecodeM233(SerialTask &t, HubModule *meter, int firstPoint, const uint8_t *payload, uint32_t length);
// V3 of the M233 (three bytes, bits 7 and 6 of the first are sign flags).
uint32_t m233V3(const uint8_t *b);

// The meters' clock, and its packed form.
RtDateTime mplcNow();
uint32_t mplcPackedNow();

// Folder of the node files: VERAN_STATION_CFG, else the folder given by JLSetCfgFolder, else the
// station folder of the process (set by the controller manager), else the working directory.
std::string nodeFileFolder();

} // namespace rt
