// Typed access to parameter elements, the pin view and the change queue.
#include <gtest/gtest.h>

#include <cstring>

#include "ImageBuilder.h"
#include "ParamOps.h"
#include "Runtime.h"

using namespace rt;
using jltest::element;

namespace {
// Passes the float's bit pattern to element() through memcpy, because element() takes the raw
// 32-bit value: 1.5f goes in as 0x3FC00000, not as 1.
TCtrlValue fl(float f, uint8_t q = 0xC0, uint8_t flags = 0) {
    uint32_t raw;
    std::memcpy(&raw, &f, 4);
    return element(FLOAT, raw, q, flags);
}
} // namespace

TEST(ParamOps, ReadsConvertByType) {
    struct Case {
        TCtrlValue e;
        int rcInt, asInt, rcBool, asBool;
        float asFloat;
    } cases[] = {
        {element(BOOL, 5, 0xC0), 0, 1, 0, 1, 1.0f},
        {fl(-2.7f), 0, -2, 0, 1, -2.7f},
        {element(INT, 42, 0x18), 0, 42, 0, 1, 42.0f}, // quality is not looked at
        {element(INT, 0, 0xC0), 0, 0, 0, 0, 0.0f},
    };
    for (auto &c : cases) {
        // The presets of -99 differ from each expected result, so a getter that returns 0 without
        // storing anything fails the check.
        int32_t i = -99, b = -99;
        float f = -99;
        EXPECT_EQ(ParGetInt(&c.e, &i), c.rcInt);
        EXPECT_EQ(i, c.asInt);
        EXPECT_EQ(ParGetBool(&c.e, &b), c.rcBool);
        EXPECT_EQ(b, c.asBool);
        EXPECT_EQ(ParGetFloat(&c.e, &f), 0);
        EXPECT_FLOAT_EQ(f, c.asFloat);
    }
    int32_t v;
    // A type with no conversion to an integer gives -1, an element flagged as having no value
    // gives 1, and a null element gives -2. Only 0 means that v was written.
    TCtrlValue unknown = element(UNKNOWN, 1, 0xC0), noValue = element(INT, 1, 0xC0, kFlagNoValue),
               dtm = element(DATETIME, 7, 0xC0);
    EXPECT_EQ(ParGetInt(&unknown, &v), -1);
    EXPECT_EQ(ParGetInt(&noValue, &v), 1);
    EXPECT_EQ(ParGetInt(&dtm, &v), -1);
    EXPECT_EQ(ParGetInt(nullptr, &v), -2);
    TCtrlValue int42{};
    // Pins the six-byte layout that element() otherwise hides: quality comes first, and the value
    // lies little-endian from the third byte, so 0x2A, 0, 0, 0 reads as 42.
    const uint8_t bytes[6] = {0xC0, 0x40, 0x2A, 0, 0, 0};
    std::memcpy(&int42, bytes, 6);
    EXPECT_EQ(ParGetInt(&int42, &v), 0);
    EXPECT_EQ(v, 42);
}

TEST(ParamOps, WritesConvertLockAndUnknownTakesType) {
    // The first write gives an UNKNOWN element its type, sets quality 0xC0 and clears the no-value
    // flag. Later writes convert to that type, so 1.5f is stored as 1.
    TCtrlValue e = element(UNKNOWN, 0, 0, kFlagNoValue);
    EXPECT_EQ(ParSetInt(&e, 7), 0);
    EXPECT_EQ(typeOf(e), INT);
    EXPECT_EQ(elemInt(e), 7);
    EXPECT_EQ(e.quality, 0xC0);
    EXPECT_FALSE(e.typeFlags & kFlagNoValue);
    EXPECT_EQ(ParSetFloat(&e, 1.5f), 0);
    EXPECT_EQ(elemInt(e), 1);

    TCtrlValue locked = element(INT, 3, 0x18, kFlagLocked);
    // Writes to a locked element report success, so the return code cannot show that nothing
    // changed. The six-byte compare does, covering quality, type and value.
    const TCtrlValue before = locked;
    EXPECT_EQ(ParSetInt(&locked, 9), 0);
    EXPECT_EQ(ParSetText(&locked, "9"), 0);
    EXPECT_EQ(ParReset(&locked), 0);
    EXPECT_EQ(std::memcmp(&locked, &before, 6), 0);

    TCtrlValue dtm = element(DATETIME, 5, 0xC0);
    EXPECT_EQ(ParSetFloat(&dtm, 1.0f), -1);
    // A refused write still touches the element: its quality drops to 0.
    EXPECT_EQ(dtm.quality, 0);

    TCtrlValue b = element(BOOL, 1, 0xC0);
    EXPECT_EQ(ParSetText(&b, "False"), 0);
    EXPECT_EQ(elemInt(b), 0);
    // Only "False" is shown to give 0 here. "no" is not read as a negative and becomes 1.
    EXPECT_EQ(ParSetText(&b, "no"), 0);
    EXPECT_EQ(elemInt(b), 1);
    TCtrlValue f = fl(3.0f);
    EXPECT_EQ(ParSetText(&f, "abc"), 0);
    EXPECT_FLOAT_EQ(elemFloat(f), 0.0f);
    // The value is set again because "abc" has just stored 0. Empty text, unlike unreadable text,
    // must leave the old 3.0 in place.
    f = fl(3.0f);
    EXPECT_EQ(ParSetText(&f, ""), 0);
    EXPECT_FLOAT_EQ(elemFloat(f), 3.0f);
}

TEST(ParamOps, CopyOptions) {
    TCtrlValue b = element(BOOL, 1, 0xC0), i = element(INT, 5, 0x18);
    const TCtrlValue iBefore = i;
    // Option 1 refuses a copy between different types, BOOL to INT here, with -50 and leaves the
    // destination untouched.
    EXPECT_EQ(ParCopy(&b, &i, 1), -50);
    EXPECT_EQ(std::memcmp(&i, &iBefore, 6), 0);
    TCtrlValue noValue = element(INT, 1, 0xC0, kFlagNoValue);
    EXPECT_EQ(ParCopy(&noValue, &i, 2), 1);
    // With option 8 the flag 0x08 travels with the value, while the destination keeps its own
    // type: INT 9 arrives as 9.0f. The source's quality 0x18 is not carried over.
    TCtrlValue src = element(INT, 9, 0x18, 0x08);
    TCtrlValue dst = fl(0.0f, 0xC0);
    EXPECT_EQ(ParCopy(&src, &dst, 8), 0);
    EXPECT_FLOAT_EQ(elemFloat(dst), 9.0f);
    EXPECT_EQ(dst.typeFlags & 0x08, 0x08);
    EXPECT_EQ(typeOf(dst), FLOAT);
    EXPECT_EQ(dst.quality, 0xC0); // written value
}

TEST(ParamOps, PinViewAndBitWord) {
    TCtrlValue params[3] = {element(INT, 5, 0x18), element(INT, 0, 0xC0), element(INT, 0x4, 0xC0)};
    const uint8_t map[9] = {0};
    UserTask task{3, map, params, 77, {}};
    FBHeader h{3};
    // Each entry maps a pin to an index in params, so pin 1 reads and writes params[1].
    const uint16_t pins[3] = {0, 1, 2};
    FBView view{&h, pins, &task};
    int32_t v;
    // Pin reads check quality, unlike ParGetInt, which accepts the same 0x18. Pin 3 is past the
    // three pins and gives -3.
    EXPECT_EQ(FBGetInt(&view, 0, &v), -5); // unusable quality
    EXPECT_EQ(FBGetInt(&view, 3, &v), -3);
    EXPECT_EQ(FBGetInt(nullptr, 0, &v), -2);
    EXPECT_EQ(FBSetInt(&view, 1, 12), 0);
    EXPECT_EQ(elemInt(params[1]), 12);
    uint32_t tv;
    EXPECT_EQ(FBTaskValue(&view, &tv), 0);
    EXPECT_EQ(tv, 77u);
    // Last two pins: state word (pin 1) and acknowledge word (pin 2, bit 2 set).
    EXPECT_EQ(FBBitWord(&view, 40, true), -4);
    // The state is 12 (bits 2 and 3) and the acknowledge word is 4 (bit 2). Bit 3 has no
    // acknowledgement, so clearing it succeeds but changes nothing.
    EXPECT_EQ(FBBitWord(&view, 3, false), 0);
    EXPECT_EQ(elemInt(params[1]), 12); // not acknowledged: unchanged
    // Bit 2 is acknowledged, so it leaves the state, 12 - 4 = 8, and its acknowledge bit is used
    // up as well.
    EXPECT_EQ(FBBitWord(&view, 2, false), 0);
    EXPECT_EQ(elemInt(params[1]), 8);
    EXPECT_EQ(elemInt(params[2]), 0);
}

TEST(ParamOps, ChangeQueue) {
    // Remembers whether the pool was there before, so that the test releases only a pool it
    // created itself.
    const bool hadPool = poolExists();
    RMemInit();
    ChangeQueue q;
    CQInit(&q, 4, 4);
    EXPECT_TRUE(CQIsEmpty(&q));
    EXPECT_EQ(CQPush(&q, "aaaa", false, false), 1);
    EXPECT_EQ(CQPush(&q, "bbbb", false, false), 1);
    EXPECT_EQ(CQPush(&q, "bbbb", true, false), 0); // duplicate skipped
    EXPECT_EQ(CQPush(&q, "cccc", false, false), 1);
    EXPECT_EQ(CQPush(&q, "dddd", false, false), 0); // one slot stays free
    EXPECT_EQ(q.highWater, 3u);
    // The last flag makes room in a full queue: "aaaa" goes, which is why the next pop gives
    // "bbbb".
    EXPECT_EQ(CQPush(&q, "dddd", false, true), 1); // drops the oldest
    // Entries are four characters without a terminator. The zeroed fifth byte makes out a valid
    // string.
    char out[5] = {};
    EXPECT_EQ(CQPop(&q, out), 1);
    EXPECT_STREQ(out, "bbbb");
    EXPECT_EQ(CQPushFront(&q, "zzzz"), 1);
    EXPECT_EQ(CQPop(&q, out), 1);
    EXPECT_STREQ(out, "zzzz");
    CQFree(&q);
    EXPECT_TRUE(CQIsEmpty(nullptr));
    EXPECT_EQ(CQPush(nullptr, "a", false, false), 0);
    if (!hadPool)
        poolRelease();
}
