/*
 * Holds the process-wide state, builds message lines in one fixed buffer and hands out zero-filled
 * memory blocks that are released together. Message pieces share the buffer and write position in
 * Runtime; ending a line passes it to the callback and clears both. Pool requests succeed only
 * between RMemInit and poolRelease, and a failed request of non-zero size sets the fatal code that
 * makes serialTaskStep return at once.
 */
#include "Runtime.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Cp1251.h"

namespace rt {

Runtime &runtime() {
    static Runtime r;
    return r;
}

namespace {
void vpiece(const char *fmt, va_list ap) {
    Runtime &r = runtime();
    if (r.writePos >= kMessageBufferSize - 1)
        return;
    const size_t room = kMessageBufferSize - r.writePos;
    const int n = std::vsnprintf(r.message + r.writePos, room, fmt, ap);
    if (n < 0)
        return;
    // vsnprintf returns the length it wanted, even when it cut the text. With writePos 31990 the
    // room is 10, so a 25-character piece stores 9 characters and writePos stops at 31999, the
    // place of the closing zero.
    r.writePos = size_t(n) >= room ? kMessageBufferSize - 1 : r.writePos + size_t(n);
}
} // namespace

void msgPiece(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vpiece(fmt, ap);
    va_end(ap);
}

void msgEnd() {
    Runtime &r = runtime();
    if (r.callback) {
        // The converted text lives only until the callback returns, so a receiver that needs it
        // later must copy it.
        const std::string text = platform::toCp1251(std::string_view(r.message, r.writePos));
        r.callback(r.callbackValue, text.c_str());
    }
    msgReset();
}

void msgLine(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vpiece(fmt, ap);
    va_end(ap);
    msgEnd();
}

void msgReset() {
    Runtime &r = runtime();
    std::memset(r.message, 0, sizeof r.message);
    r.writePos = 0;
}

namespace {
struct Pool {
    bool exists = false;
    std::vector<void *> blocks;
    size_t taken = 0;
    size_t limit = 0;
} g_pool;
} // namespace

int RMemInit() {
    g_pool.exists = true;
    return 0;
}

void *RMemGet(size_t size) {
    void *p = nullptr;
    // A size of 0 still asks calloc for one byte, so success gives a real pointer; if that fails,
    // it returns null without turning the runtime fatal.
    if (g_pool.exists && (g_pool.limit == 0 || g_pool.taken + size <= g_pool.limit))
        p = std::calloc(1, size ? size : 1);
    if (!p) {
        if (size == 0)
            return nullptr;
        // No box and no release here: tasks still hold pointers into the pool.
        msgLine("GetMem() error! malloc() return is NULL.");
        runtime().fatal = kFatalPool;
        return nullptr;
    }
    g_pool.blocks.push_back(p);
    g_pool.taken += size;
    return p;
}

void poolFree(void *block) {
    // A pointer that is not in the list is ignored, so only blocks the pool still holds are freed.
    for (auto it = g_pool.blocks.begin(); it != g_pool.blocks.end(); ++it)
        if (*it == block) {
            std::free(block);
            g_pool.blocks.erase(it);
            return;
        }
}

void poolRelease() {
    for (void *b : g_pool.blocks)
        std::free(b);
    g_pool.blocks.clear();
    g_pool.taken = 0;
    g_pool.exists = false;
}

bool poolExists() {
    return g_pool.exists;
}
unsigned long poolSizeReport() {
    return 1000000UL;
}
void poolSetLimit(size_t bytes) {
    g_pool.limit = bytes;
}
size_t poolTaken() {
    return g_pool.taken;
}

uint32_t msOfDay() {
    using namespace std::chrono;
    // Uses the steady clock, so setting the system time does not disturb durations. The value is
    // not the local time of day; only differences between two readings mean anything.
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return uint32_t(ms % 86400000);
}

uint32_t elapsedMs(uint32_t start, uint32_t end) {
    // Undoes one wrap at midnight of that count: start 86399000 and end 500 give 1500 ms. Spans of
    // a day or more lose their whole days.
    return end < start ? end + 86400000u - start : end - start;
}

void sleepMs(int32_t ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace rt
