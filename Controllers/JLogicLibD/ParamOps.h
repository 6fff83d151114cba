#pragma once
// Typed access to parameter elements: reads and writes with conversion, copies, the pin-level
// view of a function block, the change queue and the math-error hook.
#include <cstdint>
#include <mutex>

#include "RtTypes.h"

namespace rt {

// Element level.
int ParGetBool(const TCtrlValue *e, int32_t *out);
int ParGetInt(const TCtrlValue *e, int32_t *out);
int ParGetFloat(const TCtrlValue *e, float *out);
int ParSetFloat(TCtrlValue *e, float v);
int ParSetInt(TCtrlValue *e, int32_t v);
int ParSetBool(TCtrlValue *e, bool v);
int ParSetText(TCtrlValue *e, const char *text);
int ParCopyValue(const TCtrlValue *src, TCtrlValue *dst);
int ParCopy(const TCtrlValue *src, TCtrlValue *dst, uint32_t options);
int ParReset(TCtrlValue *e);
int ParHasValue(const TCtrlValue *e);
bool QualityUsable(uint8_t quality);
// Sets the quality of every unlocked element of a range.
int ParFillQuality(TCtrlValue *first, int count, uint8_t quality);

inline float elemFloat(const TCtrlValue &e) {
    float f;
    __builtin_memcpy(&f, e.value, 4);
    return f;
}
inline int32_t elemInt(const TCtrlValue &e) {
    int32_t v;
    __builtin_memcpy(&v, e.value, 4);
    return v;
}
inline void elemSetRaw(TCtrlValue &e, uint32_t v) {
    __builtin_memcpy(e.value, &v, 4);
}

// A user task as far as the pin-level operations use it.
struct UserTask {
    uint16_t quanParams = 0;
    const uint8_t *map = nullptr; // 3-byte entries: global index, flags
    TCtrlValue *params = nullptr;
    uint32_t taskValue = 0;
    RtDateTime stamp{};
};

struct FBHeader {
    uint16_t pinCount;
};

struct FBView {
    const FBHeader *header = nullptr;
    const uint16_t *pinMap = nullptr;
    UserTask *task = nullptr;
};

TCtrlValue *FBPinElement(const FBView *b, uint16_t pin);
int FBPinCheck(const FBView *b, uint16_t pin);
int FBPinPointer(const FBView *b, uint16_t pin, TCtrlValue **out);
int FBPinType(const FBView *b, uint16_t pin);
int FBPinHasValue(const FBView *b, uint16_t pin);
int FBGetBool(const FBView *b, uint16_t pin, int32_t *out);
int FBGetInt(const FBView *b, uint16_t pin, int32_t *out);
int FBGetFloat(const FBView *b, uint16_t pin, float *out);
int FBGetRaw(const FBView *b, uint16_t pin, uint32_t *out);
int FBSetBool(const FBView *b, uint16_t pin, bool v);
int FBSetInt(const FBView *b, uint16_t pin, int32_t v);
int FBSetFloat(const FBView *b, uint16_t pin, float v);
int FBSetRaw(const FBView *b, uint16_t pin, uint32_t raw);
int FBPinCopy(const FBView *b, uint16_t src, uint16_t dst, uint32_t options);
int FBPinReset(const FBView *b, uint16_t pin);
int FBPinQuality(const FBView *b, uint16_t pin);
int FBSetQuality(const FBView *b, uint16_t pin, uint8_t quality);
int FBSetQualityMask(const FBView *b, uint16_t first, uint32_t mask, uint8_t quality);
int FBPinWriteGlobal(const FBView *b, uint16_t pin, const TCtrlValue *e);
int FBPinInvalidate(const FBView *b, uint16_t pin);
int GlobReadElement(int32_t index, TCtrlValue *out);
int FBTaskValue(const FBView *b, uint32_t *out);
int FBTaskStamp(const FBView *b, RtDateTime *out);
int FBBitWord(const FBView *b, uint32_t bit, bool set);

// Bounded queue of fixed-size entries; one slot always stays free.
struct ChangeQueue {
    std::recursive_mutex *lock = nullptr;
    uint32_t readPos = 0;
    uint32_t writePos = 0;
    uint32_t slotCount = 0;
    uint32_t entrySize = 0;
    uint8_t *buffer = nullptr;
    uint32_t count = 0;
    uint32_t highWater = 0;
};

void CQInit(ChangeQueue *q, uint32_t entrySize, uint32_t slots);
void CQFree(ChangeQueue *q);
void CQReset(ChangeQueue *q);
bool CQIsEmpty(ChangeQueue *q);
int CQPush(ChangeQueue *q, const void *entry, bool skipDuplicates, bool overwrite);
int CQPushFront(ChangeQueue *q, const void *entry);
int CQPop(ChangeQueue *q, void *out);

// Math-error hook: writes the line, raises the flag and gives the result 0.0.
double rtMathError(int type, const char *function, double arg1, double arg2);

} // namespace rt
