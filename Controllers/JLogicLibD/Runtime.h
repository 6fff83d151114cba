#pragma once
// The one runtime state of the process, its message lines and its memory pool.
#include <cstddef>
#include <cstdint>
#include <string>

#include "RtTypes.h"

namespace rt {

using MessageCallback = void (*)(uint32_t value, const char *text);

constexpr size_t kMessageBufferSize = 32000;
constexpr int kFatalPool = 9;

struct Runtime {
    uint8_t *image = nullptr;
    bool imageOwned = false;
    int32_t imageLength = 0;
    uint32_t callerValue = 0;
    MessageCallback callback = nullptr;
    uint32_t callbackValue = 0;
    const uint8_t *pendingFrame = nullptr;
    uint16_t pendingFrameLength = 0;
    char message[kMessageBufferSize] = {};
    size_t writePos = 0;
    int fatal = 0; // 9 after a pool failure: the configuration is unusable
    bool loaded = false;
    int mathError = 0;

    // Working copy and global parameter array.
    uint8_t *work = nullptr;
    TCtrlValue *glob = nullptr;
    uint16_t quanGlob = 0;
    int32_t linkMode = 0;

    // Folder where the runtime keeps its files (mPLC-II node lists), given by JLSetCfgFolder; kept
    // across InitController and StopController.
    std::string cfgFolder;
};

Runtime &runtime();

// Message lines: pieces are appended (bounded: a piece that does not fit is cut) and an ended line
// goes to the callback in windows-1251.
void msgPiece(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void msgEnd();
void msgLine(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void msgReset();

// Memory pool: every block of a loaded configuration comes from here and is released at once.
int RMemInit();
void *RMemGet(size_t size); // zero-filled; none on failure (the runtime turns fatal)
void poolFree(void *block);
void poolRelease();
bool poolExists();
unsigned long poolSizeReport();
// Test hook: the pool refuses blocks once this many bytes are taken (0 = no limit).
void poolSetLimit(size_t bytes);
size_t poolTaken();

// Milliseconds of the day and elapsed time between two such values.
uint32_t msOfDay();
uint32_t elapsedMs(uint32_t start, uint32_t end);
void sleepMs(int32_t ms);

} // namespace rt
