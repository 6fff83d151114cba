// The exports of the controller runtime library.
#include "JLogicLibD.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>

#include "CfgLoader.h"
#include "Platform/ModuleLoader.h"
#include "Runtime.h"
#include "SerialPorts.h"
#include "SerialTask.h"

#ifndef JLOGIC_BANNER
// Defined only if the build has not supplied its own banner text.
#define JLOGIC_BANNER "VERAN"
#endif

// C linkage keeps the names unmangled for lookup by name, and default visibility exports them even
// from a build that hides symbols.
#define JL_EXPORT extern "C" __attribute__((visibility("default")))

using namespace rt;

namespace {

constexpr const char *kModule = "JLogicLibD";

// Returns the runtime to its unloaded state; initController() also runs it before each load. The
// order matters: the stop hooks need their tasks intact, and the tasks and global array point into
// the pool, so both are dropped before poolRelease().
void stopRuntime(bool release) {
    Runtime &r = runtime();
    portsReleaseMutexes();
    // Protocols that hold connections of their own close them before the pool goes.
    SerialTasks &st = serialTasks();
    // Either pointer may be null: a protocol without connections of its own need not supply a stop
    // hook.
    for (int i = 0; i < st.count; ++i)
        if (st.task[i].protocol && st.task[i].protocol->stop)
            st.task[i].protocol->stop(&st.task[i]);
    clearSerialTasks();
    r.glob = nullptr;
    r.quanGlob = 0;
    r.work = nullptr;
    r.loaded = false;
    poolRelease();
    // An image passed with copy = 0 belongs to the caller and is never freed here; a copied one is
    // freed when release is set.
    if (r.imageOwned && release)
        std::free(r.image);
    r.image = nullptr;
    r.imageOwned = false;
    r.callback = nullptr;
    r.callbackValue = 0;
    r.pendingFrame = nullptr;
    r.pendingFrameLength = 0;
}

// Gives null before a successful load and for a number past the last task, so the exports need
// only one test.
SerialTask *taskAt(uint32_t index) {
    SerialTasks &st = serialTasks();
    if (!runtime().loaded || index >= uint32_t(st.count))
        return nullptr;
    return &st.task[index];
}

// Replaces the current configuration by a new one and returns true only when it is fully loaded.
// Bad arguments are refused before anything is touched, but after that the old configuration is
// gone even if the new one fails. With copy = 0 the runtime keeps the caller's pointer, so the
// image must stay valid while it is held.
bool initController(const uint8_t *image, int32_t length, uint32_t callerValue, uint8_t copy, JLMessageProc cb,
                    uint32_t cbValue, const uint8_t *frame, uint16_t frameLength) {
    if (!image || length <= 0)
        return false;
    Runtime &r = runtime();
    r.writePos = 0;
    try {
        // Has to precede the assignments below, because it clears the callback, the pending frame
        // and the image.
        stopRuntime(true);
        r.fatal = 0;
        r.mathError = 0;
        r.callback = cb;
        r.callbackValue = cbValue;
        r.pendingFrame = frame;
        r.pendingFrameLength = frameLength;
        r.imageLength = length;
        if (copy) {
            // Taken from the heap and not from the pool, so the poolRelease() below does not
            // destroy the fresh copy.
            r.image = static_cast<uint8_t *>(std::malloc(size_t(length)));
            if (!r.image)
                throw std::bad_alloc();
            std::memcpy(r.image, image, size_t(length));
            r.imageOwned = true;
        } else {
            r.image = const_cast<uint8_t *>(image);
            r.imageOwned = false;
        }
        r.callerValue = callerValue;
        poolRelease();
        msgLine("-= %s =-", JLOGIC_BANNER);
        msgLine("-= %s %s =-", "VrLogic", "runtime started");
        msgLine("-= Win-32 console version =-");
        // Sets up the memory that LoadConfig() draws from through RMemGet, so it must follow the
        // release and precede LoadAndPrepare().
        if (RMemInit() != 0) {
            msgLine("Error RMemInit ! Break...");
            return false;
        }
        const time_t now = time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        msgLine("Date=%02d.%02d.%04d  Time=%02d:%02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour,
                tm.tm_min, tm.tm_sec);
        msgPiece("packed, ");
        msgPiece("litle-endian version");
        msgEnd();
        portsSetUp();
        // The flag goes up only here, after tasks are initialised, so the exports that test it
        // refuse work until then.
        r.loaded = LoadAndPrepare() == 0 && !r.fatal;
        return r.loaded;
    } catch (const std::exception &e) {
        // An exception is reported as a message and falls through to the false at the end, so the
        // caller sees it as an ordinary failed load.
        msgPiece("ИСКЛЮЧЕНИЕ в InitController: %s", e.what());
    } catch (...) {
        msgPiece("ИСКЛЮЧЕНИЕ в InitController: %s", "unknown");
    }
    return false;
}

} // namespace

JL_EXPORT bool InitController(const uint8_t *image, int32_t length, uint32_t callerValue, uint8_t copy,
                              JLMessageProc callback, uint32_t callbackValue, const uint8_t *pendingFrame,
                              uint16_t pendingFrameLength) {
    return platform::guardedCall("InitController", kModule, false, [&] {
        return initController(image, length, callerValue, copy, callback, callbackValue, pendingFrame,
                              pendingFrameLength);
    });
}

JL_EXPORT void StopController(uint8_t release) {
    platform::guardedCall("StopController", kModule, 0, [&] {
        stopRuntime(release != 0);
        return 0;
    });
}

JL_EXPORT bool GetGlobArray(uint16_t count, TCtrlValue *dest) {
    return platform::guardedCall("GetGlobArray", kModule, false, [&] {
        Runtime &r = runtime();
        // The count must match exactly, since the whole array is copied; a shorter buffer is
        // refused and not partly filled.
        if (!r.loaded || !r.glob || !dest || count != r.quanGlob)
            return false;
        std::memcpy(dest, r.glob, sizeof(TCtrlValue) * count);
        const SerialTasks &st = serialTasks();
        // Clears the quality of the parameters that tasks map as non-outputs, in the caller's copy
        // alone. If such a map entry has global index 7, dest[7].quality becomes 0 while r.glob[7]
        // keeps its value, which ReadParam still returns.
        for (int i = 0; i < st.count; ++i)
            for (int k = 0; k < st.task[i].quanParams; ++k)
                if (!isOutput(st.task[i], k) && globalIndexOf(st.task[i], k) < count)
                    dest[globalIndexOf(st.task[i], k)].quality = 0;
        return true;
    });
}

JL_EXPORT bool SetGlobArray(uint16_t count, const TCtrlValue *src) {
    return platform::guardedCall("SetGlobArray", kModule, false, [&] {
        Runtime &r = runtime();
        if (!r.loaded || !r.glob || !src || count != r.quanGlob)
            return false;
        // Overwrites the whole array, inputs and outputs alike, with no merging; a caller changing
        // one value should start from a full set.
        std::memcpy(r.glob, src, sizeof(TCtrlValue) * count);
        return true;
    });
}

JL_EXPORT bool ReadParam(int32_t index, TCtrlValue *dest) {
    return platform::guardedCall("ReadParam", kModule, false, [&] {
        Runtime &r = runtime();
        if (!r.loaded || !r.glob || !dest || index < 0 || index >= r.quanGlob)
            return false;
        *dest = r.glob[index];
        return true;
    });
}

JL_EXPORT uint32_t SerialTaskProc(uint32_t task) {
    return platform::guardedCall("SerialTaskProc", kModule, 0u, [&] {
        // Only the low 16 bits choose the task, so 0x00020001 steps task 1. An unknown task gives
        // 0.
        SerialTask *t = taskAt(task & 0xFFFF);
        return t ? serialTaskStep(*t) : 0u;
    });
}

JL_EXPORT int32_t FullOpros(uint32_t pauseMs) {
    return platform::guardedCall("FullOpros", kModule, 0, [&] {
        if (!runtime().loaded)
            return 0;
        // Steps each task once in table order and returns how many there are. The pause comes
        // before every step, the first included: three tasks with pauseMs = 100 ask for 300 ms of
        // waiting in total.
        const int n = serialTasks().count;
        for (int i = 0; i < n; ++i) {
            sleepMs(int32_t(pauseMs));
            serialTaskStep(serialTasks().task[i]);
        }
        return n;
    });
}

JL_EXPORT bool GetSerialTaskInfo(uint32_t task, TSerialTaskInfo *dest) {
    return platform::guardedCall("GetSerialTaskInfo", kModule, false, [&] {
        // The number is used whole here, without the mask of SerialTaskProc.
        SerialTask *t = taskAt(task);
        if (!dest || !t)
            return false;
        dest->exchangeCount = t->exchangeCount;
        dest->errorCount = t->errorCount;
        return true;
    });
}

JL_EXPORT int32_t GetHistoryST(uint32_t task, uint16_t param, RtDateTime from, RtDateTime to, THistRecord *buffer,
                               uint16_t capacity, uint16_t *count) {
    return platform::guardedCall("GetHistoryST", kModule, -1, [&] {
        // The task is in the low 8 bits. A protocol without a history function gives -1, the same
        // as an unknown task or a fatal state.
        SerialTask *t = taskAt(task & 0xFF);
        if (!t || !t->protocol || !t->protocol->history || runtime().fatal)
            return -1;
        // from and to came by value, so the protocol receives the addresses of local copies that
        // last only for this call.
        return t->protocol->history(0xFFFF, t, param, &from, &to, buffer, capacity, count);
    });
}

// The JLR exports hand their arguments straight to the port layer and do not test for a loaded
// configuration themselves.
JL_EXPORT int32_t JLROpenSerialPort(int32_t port, uint32_t baud, uint32_t dataBits, uint32_t parity, uint32_t stopBits,
                                    uint32_t readIntervalMs) {
    return platform::guardedCall("JLROpenSerialPort", kModule, 2,
                                 [&] { return portOpen(port, baud, dataBits, parity, stopBits, readIntervalMs); });
}

JL_EXPORT int32_t JLRCloseSerialPort(int32_t port) {
    return platform::guardedCall("JLRCloseSerialPort", kModule, 0, [&] { return portClose(port); });
}

JL_EXPORT int32_t JLRObmenSerialPort(int32_t port, const uint8_t *request, uint32_t requestLength, uint8_t *answer,
                                     uint32_t *answerLength, uint32_t timeoutMs) {
    return platform::guardedCall("JLRObmenSerialPort", kModule, -1, [&] {
        return portExchange(port, request, requestLength, answer, answerLength, timeoutMs);
    });
}

JL_EXPORT int32_t JLRSendSerialPort(int32_t port, const uint8_t *data, uint32_t length) {
    return platform::guardedCall("JLRSendSerialPort", kModule, -1, [&] { return portSend(port, data, length); });
}

// On entry length holds the room in buffer, on success the number of bytes received, the way
// MeterLink uses portRecv.
JL_EXPORT int32_t JLRRecvSerialPort(int32_t port, uint8_t *buffer, uint32_t *length, uint32_t timeoutMs) {
    return platform::guardedCall("JLRRecvSerialPort", kModule, -1,
                                 [&] { return portRecv(port, buffer, length, timeoutMs); });
}

JL_EXPORT int32_t JLSetSP(int32_t port, intptr_t handle, intptr_t mutex, const void *writeBlock, const void *readBlock,
                          uint32_t readIntervalMs) {
    return platform::guardedCall("JLSetSP", kModule, 0, [&] {
        return portHandOver(port, handle, mutex, writeBlock, readBlock, readIntervalMs);
    });
}

JL_EXPORT int32_t JLResetSP(int32_t port) {
    return platform::guardedCall("JLResetSP", kModule, 0, [&] { return portTakeBack(port); });
}

JL_EXPORT int32_t JLSetCfgFolder(const char *folder) {
    return platform::guardedCall("JLSetCfgFolder", kModule, -1, [&] {
        // Neither stopRuntime() nor initController() resets the folder, so it can be set before
        // InitController. Null is replaced first, as it must not reach the assignment.
        runtime().cfgFolder = folder ? folder : "";
        return 0;
    });
}
