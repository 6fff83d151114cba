#include "ParamOps.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime.h"

namespace rt {
namespace {

int32_t truncToInt(float f) {
    if (std::isnan(f))
        return 0;
    if (f >= 2147483647.0f)
        return INT32_MAX;
    if (f <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(f);
}

// Conversions of a typed value; -1 when the element's type does not take part.
int convBool(const TCtrlValue &e, int32_t *out) {
    switch (typeOf(e)) {
    case FLOAT:
        *out = elemFloat(e) != 0.0f;
        return 0;
    case BOOL:
    case INT:
        *out = elemInt(e) != 0;
        return 0;
    default:
        return -1;
    }
}
int convInt(const TCtrlValue &e, int32_t *out) {
    switch (typeOf(e)) {
    case FLOAT:
        *out = truncToInt(elemFloat(e));
        return 0;
    case BOOL:
        *out = elemInt(e) != 0;
        return 0;
    case INT:
        *out = elemInt(e);
        return 0;
    default:
        return -1;
    }
}
int convFloat(const TCtrlValue &e, float *out) {
    switch (typeOf(e)) {
    case FLOAT:
        *out = elemFloat(e);
        return 0;
    case BOOL:
        *out = elemInt(e) != 0 ? 1.0f : 0.0f;
        return 0;
    case INT:
        *out = float(elemInt(e));
        return 0;
    default:
        return -1;
    }
}

enum class From { Bool, Int, Float };

// Stores a value into the element by its type; false when the type cannot take it.
bool storeValue(TCtrlValue &e, From from, int32_t iv, float fv) {
    uint8_t t = typeOf(e);
    if (t == UNKNOWN) {
        t = from == From::Bool ? BOOL : from == From::Int ? INT : FLOAT;
        setType(e, t);
    }
    switch (t) {
    case FLOAT: {
        const float f = from == From::Float ? fv : from == From::Bool ? (iv ? 1.0f : 0.0f) : float(iv);
        std::memcpy(e.value, &f, 4);
        break;
    }
    case BOOL:
        elemSetRaw(e, from == From::Float ? fv != 0.0f : iv != 0);
        break;
    case INT:
        elemSetRaw(e, uint32_t(from == From::Float ? truncToInt(fv) : from == From::Bool ? (iv != 0) : iv));
        break;
    default:
        return false;
    }
    e.quality = kQualityGood;
    e.typeFlags &= uint8_t(~kFlagNoValue);
    return true;
}

int parSet(TCtrlValue *e, From from, int32_t iv, float fv) {
    if (!e)
        return -2;
    if (isLocked(*e))
        return 0;
    if (!storeValue(*e, from, iv, fv)) {
        e->quality = 0;
        return -1;
    }
    return 0;
}

bool pinValid(const FBView *b, uint16_t pin) {
    return b->header && b->pinMap && b->task && pin < b->header->pinCount && b->pinMap[pin] < b->task->quanParams;
}

// Resolves a pin: -2 empty view, -3 invalid pin.
int pinOf(const FBView *b, uint16_t pin, TCtrlValue **e) {
    if (!b)
        return -2;
    if (!pinValid(b, pin))
        return -3;
    *e = &b->task->params[b->pinMap[pin]];
    return 0;
}

template <class T, class Conv> int fbGet(const FBView *b, uint16_t pin, T *out, Conv conv) {
    if (!b || !out)
        return -2;
    TCtrlValue *e;
    if (int rc = pinOf(b, pin, &e))
        return rc;
    if (typeOf(*e) == UNKNOWN || (e->typeFlags & kFlagNoValue))
        return 1;
    if (!QualityUsable(e->quality))
        return -5;
    return conv(*e, out);
}

int fbSet(const FBView *b, uint16_t pin, From from, int32_t iv, float fv) {
    TCtrlValue *e;
    if (int rc = pinOf(b, pin, &e))
        return rc;
    if (isLocked(*e))
        return 0;
    TCtrlValue copy = *e;
    if (!storeValue(copy, from, iv, fv))
        return -1;
    *e = copy;
    return 0;
}

} // namespace

int ParGetBool(const TCtrlValue *e, int32_t *out) {
    if (!e || !out)
        return -2;
    if (e->typeFlags & kFlagNoValue)
        return 1;
    return convBool(*e, out);
}
int ParGetInt(const TCtrlValue *e, int32_t *out) {
    if (!e || !out)
        return -2;
    if (e->typeFlags & kFlagNoValue)
        return 1;
    return convInt(*e, out);
}
int ParGetFloat(const TCtrlValue *e, float *out) {
    if (!e || !out)
        return -2;
    if (e->typeFlags & kFlagNoValue)
        return 1;
    return convFloat(*e, out);
}

int ParSetFloat(TCtrlValue *e, float v) {
    return parSet(e, From::Float, 0, v);
}
int ParSetInt(TCtrlValue *e, int32_t v) {
    return parSet(e, From::Int, v, 0);
}
int ParSetBool(TCtrlValue *e, bool v) {
    return parSet(e, From::Bool, v ? 1 : 0, 0);
}

int ParSetText(TCtrlValue *e, const char *text) {
    if (!e)
        return -2;
    if (isLocked(*e))
        return 0;
    const char *t = text ? text : "";
    switch (typeOf(*e)) {
    case FLOAT: {
        float f = 0;
        const int n = std::sscanf(t, "%f", &f);
        if (n == 0)
            f = 0;
        if (n != EOF)
            std::memcpy(e->value, &f, 4);
        break;
    }
    case INT: {
        int v = 0;
        const int n = std::sscanf(t, "%d", &v);
        if (n == 0)
            v = 0;
        if (n != EOF)
            elemSetRaw(*e, uint32_t(v));
        break;
    }
    case BOOL: {
        const bool off =
            !std::strcmp(t, "0") || !std::strcmp(t, "false") || !std::strcmp(t, "False") || !std::strcmp(t, "FALSE");
        elemSetRaw(*e, off ? 0 : 1);
        break;
    }
    default:
        e->quality = 0;
        return -1;
    }
    e->quality = kQualityGood;
    e->typeFlags &= uint8_t(~kFlagNoValue);
    return 0;
}

int ParCopyValue(const TCtrlValue *src, TCtrlValue *dst) {
    if (!src || !dst)
        return -2;
    if (isLocked(*dst))
        return 0;
    switch (typeOf(*src)) {
    case FLOAT:
        return ParSetFloat(dst, elemFloat(*src));
    case BOOL:
        return ParSetBool(dst, elemInt(*src) != 0);
    case INT:
        return ParSetInt(dst, elemInt(*src));
    default:
        return 0;
    }
}

int ParCopy(const TCtrlValue *src, TCtrlValue *dst, uint32_t options) {
    if (!src || !dst)
        return -2;
    if (isLocked(*dst))
        return 0;
    if ((options & 1) && typeOf(*src) != typeOf(*dst))
        return -50;
    if ((options & 2) && !ParHasValue(src))
        return 1;
    if (!(options & 4)) {
        const uint8_t taken = kFlagNoValue | kFlagChanged | 0x08 | 0x10;
        dst->typeFlags = uint8_t((dst->typeFlags & ~taken) | (src->typeFlags & taken));
    }
    if (!(options & 8))
        dst->quality = src->quality;
    return ParCopyValue(src, dst);
}

int ParReset(TCtrlValue *e) {
    if (!e)
        return -2;
    if (isLocked(*e))
        return 0;
    e->quality = kQualityGood;
    e->typeFlags &= uint8_t(~kFlagNoValue);
    return ParSetInt(e, 0);
}

int ParHasValue(const TCtrlValue *e) {
    return e && typeOf(*e) != UNKNOWN && !(e->typeFlags & kFlagNoValue) ? 1 : 0;
}

bool QualityUsable(uint8_t q) {
    return (q & 0xC0) != 0;
}

int ParFillQuality(TCtrlValue *first, int count, uint8_t quality) {
    for (int i = 0; first && i < count; ++i)
        if (!isLocked(first[i]))
            first[i].quality = quality;
    return 0;
}

TCtrlValue *FBPinElement(const FBView *b, uint16_t pin) {
    TCtrlValue *e = nullptr;
    return pinOf(b, pin, &e) == 0 ? e : nullptr;
}
int FBPinCheck(const FBView *b, uint16_t pin) {
    TCtrlValue *e;
    return pinOf(b, pin, &e);
}
int FBPinPointer(const FBView *b, uint16_t pin, TCtrlValue **out) {
    if (!out)
        return -2;
    TCtrlValue *e;
    if (int rc = pinOf(b, pin, &e))
        return rc;
    *out = e;
    return 0;
}
int FBPinType(const FBView *b, uint16_t pin) {
    TCtrlValue *e;
    if (int rc = pinOf(b, pin, &e))
        return rc;
    return typeOf(*e);
}
int FBPinHasValue(const FBView *b, uint16_t pin) {
    TCtrlValue *e;
    return pinOf(b, pin, &e) == 0 ? ParHasValue(e) : 0;
}
int FBGetBool(const FBView *b, uint16_t pin, int32_t *out) {
    return fbGet(b, pin, out, convBool);
}
int FBGetInt(const FBView *b, uint16_t pin, int32_t *out) {
    return fbGet(b, pin, out, convInt);
}
int FBGetFloat(const FBView *b, uint16_t pin, float *out) {
    return fbGet(b, pin, out, convFloat);
}
int FBGetRaw(const FBView *b, uint16_t pin, uint32_t *out) {
    return fbGet(b, pin, out, [](const TCtrlValue &e, uint32_t *o) {
        if (typeOf(e) != DATETIME)
            return -1;
        std::memcpy(o, e.value, 4);
        return 0;
    });
}
int FBSetBool(const FBView *b, uint16_t pin, bool v) {
    return fbSet(b, pin, From::Bool, v ? 1 : 0, 0);
}
int FBSetInt(const FBView *b, uint16_t pin, int32_t v) {
    return fbSet(b, pin, From::Int, v, 0);
}
int FBSetFloat(const FBView *b, uint16_t pin, float v) {
    return fbSet(b, pin, From::Float, 0, v);
}
int FBSetRaw(const FBView *b, uint16_t pin, uint32_t raw) {
    TCtrlValue *e;
    if (int rc = pinOf(b, pin, &e))
        return rc;
    if (isLocked(*e))
        return 0;
    if (typeOf(*e) != DATETIME)
        return -1;
    std::memcpy(e->value, &raw, 4);
    e->quality = kQualityGood;
    e->typeFlags &= uint8_t(~kFlagNoValue);
    return 0;
}
int FBPinCopy(const FBView *b, uint16_t src, uint16_t dst, uint32_t options) {
    TCtrlValue *s, *d;
    if (int rc = pinOf(b, src, &s))
        return rc;
    if (int rc = pinOf(b, dst, &d))
        return rc;
    return ParCopy(s, d, options);
}
int FBPinReset(const FBView *b, uint16_t pin) {
    TCtrlValue *e;
    if (int rc = pinOf(b, pin, &e))
        return rc;
    return ParReset(e);
}
int FBPinQuality(const FBView *b, uint16_t pin) {
    TCtrlValue *e;
    if (int rc = pinOf(b, pin, &e))
        return rc;
    return e->quality;
}
int FBSetQuality(const FBView *b, uint16_t pin, uint8_t quality) {
    TCtrlValue *e;
    if (int rc = pinOf(b, pin, &e))
        return rc;
    if (!isLocked(*e))
        e->quality = quality;
    return 0;
}
int FBSetQualityMask(const FBView *b, uint16_t first, uint32_t mask, uint8_t quality) {
    TCtrlValue *e;
    if (int rc = pinOf(b, first, &e))
        return rc;
    for (uint32_t k = 0; k < 32 && uint32_t(first) + k < b->header->pinCount && (mask >> k); ++k)
        if (mask & (1u << k))
            FBSetQuality(b, uint16_t(first + k), quality);
    return 0;
}
int FBPinWriteGlobal(const FBView *b, uint16_t pin, const TCtrlValue *src) {
    if (!src)
        return -2;
    TCtrlValue *e;
    if (int rc = pinOf(b, pin, &e))
        return rc;
    const uint8_t *entry = b->task->map + 3 * b->pinMap[pin];
    const uint16_t g = uint16_t(entry[0] | (entry[1] << 8));
    Runtime &r = runtime();
    if (!r.glob || g >= r.quanGlob)
        return -3;
    r.glob[g] = *src;
    return 0;
}
int FBPinInvalidate(const FBView *b, uint16_t pin) {
    if (!b)
        return 0;
    TCtrlValue v{kQualityNoValue, uint8_t((FLOAT << 5) | kFlagNoValue), {0, 0, 0, 0}};
    FBPinWriteGlobal(b, pin, &v);
    return 0;
}
int GlobReadElement(int32_t index, TCtrlValue *out) {
    if (!out)
        return -2;
    Runtime &r = runtime();
    if (!r.glob || index < 0 || index >= r.quanGlob)
        return -3;
    *out = r.glob[index];
    return 0;
}
int FBTaskValue(const FBView *b, uint32_t *out) {
    if (!b || !b->task || !out)
        return -2;
    *out = b->task->taskValue;
    return 0;
}
int FBTaskStamp(const FBView *b, RtDateTime *out) {
    if (!b || !b->task || !out)
        return -2;
    *out = b->task->stamp;
    return 0;
}
int FBBitWord(const FBView *b, uint32_t bit, bool set) {
    if (!b || !b->header || !b->task)
        return -2;
    if (b->header->pinCount < 2)
        return -3;
    TCtrlValue *state, *ack;
    if (int rc = pinOf(b, uint16_t(b->header->pinCount - 2), &state))
        return rc;
    if (int rc = pinOf(b, uint16_t(b->header->pinCount - 1), &ack))
        return rc;
    if (bit >= 32)
        return -4;
    uint32_t s, a;
    std::memcpy(&s, state->value, 4);
    std::memcpy(&a, ack->value, 4);
    if (set) {
        s |= 1u << bit;
    } else if (a & (1u << bit)) {
        s &= ~(1u << bit);
        a &= ~(1u << bit);
    }
    std::memcpy(state->value, &s, 4);
    std::memcpy(ack->value, &a, 4);
    return 0;
}

void CQInit(ChangeQueue *q, uint32_t entrySize, uint32_t slots) {
    if (!q)
        return;
    q->lock = new std::recursive_mutex;
    q->entrySize = entrySize;
    q->slotCount = slots < 2 ? 2 : slots;
    q->buffer = entrySize ? static_cast<uint8_t *>(RMemGet(size_t(q->slotCount) * entrySize)) : nullptr;
    if (!q->buffer)
        q->slotCount = 0;
    CQReset(q);
}
void CQFree(ChangeQueue *q) {
    if (!q || !q->lock)
        return;
    if (q->buffer)
        poolFree(q->buffer);
    q->buffer = nullptr;
    q->slotCount = 0;
    delete q->lock;
    q->lock = nullptr;
}
void CQReset(ChangeQueue *q) {
    if (!q || !q->lock)
        return;
    std::lock_guard g(*q->lock);
    q->readPos = q->writePos = q->count = q->highWater = 0;
}
bool CQIsEmpty(ChangeQueue *q) {
    if (!q || !q->lock)
        return true;
    std::lock_guard g(*q->lock);
    return q->readPos == q->writePos;
}
int CQPush(ChangeQueue *q, const void *entry, bool skipDuplicates, bool overwrite) {
    if (!q || !q->lock || !entry || q->slotCount == 0)
        return 0;
    std::lock_guard g(*q->lock);
    if (skipDuplicates)
        for (uint32_t i = q->readPos; i != q->writePos; i = (i + 1) % q->slotCount)
            if (!std::memcmp(q->buffer + size_t(i) * q->entrySize, entry, q->entrySize))
                return 0;
    const uint32_t next = (q->writePos + 1) % q->slotCount;
    if (next == q->readPos) {
        q->highWater = q->slotCount - 1;
        if (!overwrite)
            return 0;
        std::memcpy(q->buffer + size_t(q->writePos) * q->entrySize, entry, q->entrySize);
        q->writePos = next;
        q->readPos = (q->writePos + 1) % q->slotCount;
        return 1;
    }
    std::memcpy(q->buffer + size_t(q->writePos) * q->entrySize, entry, q->entrySize);
    q->writePos = next;
    ++q->count;
    if (q->count > q->highWater)
        q->highWater = q->count;
    return 1;
}
int CQPushFront(ChangeQueue *q, const void *entry) {
    if (!q || !q->lock || !entry || q->slotCount == 0)
        return 0;
    std::lock_guard g(*q->lock);
    const uint32_t before = (q->readPos + q->slotCount - 1) % q->slotCount;
    if (before == q->writePos) {
        q->highWater = q->slotCount - 1;
        return 0;
    }
    std::memcpy(q->buffer + size_t(before) * q->entrySize, entry, q->entrySize);
    q->readPos = before;
    ++q->count;
    if (q->count > q->highWater)
        q->highWater = q->count;
    return 1;
}
int CQPop(ChangeQueue *q, void *out) {
    if (!q || !q->lock || q->slotCount == 0)
        return 0;
    std::lock_guard g(*q->lock);
    if (q->readPos == q->writePos)
        return 0;
    if (out)
        std::memcpy(out, q->buffer + size_t(q->readPos) * q->entrySize, q->entrySize);
    q->readPos = (q->readPos + 1) % q->slotCount;
    --q->count;
    return 1;
}

double rtMathError(int type, const char *function, double arg1, double arg2) {
    msgLine("Math error! Task=%d Item=%d Type=%d Function - %s(%8g,%8g)", -1, -1, type, function ? function : "", arg1,
            arg2);
    runtime().mathError = 1;
    return 0.0;
}

} // namespace rt
