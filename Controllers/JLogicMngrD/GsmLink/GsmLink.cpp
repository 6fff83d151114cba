// VrLogicGsmLink.so: a stand-in for the outside GSM runtime library. It offers the runtime's
// export set plus FullUTStep by forwarding to a runtime of its own: VrLogicGsmRuntime.so, a copy of
// the controller runtime under another name, so that it never shares the one configuration of the
// host's VrLogicLibD.so. The configuration folder of InitController becomes the runtime's folder
// (JLSetCfgFolder); FullUTStep only waits the given time (the runtime has no timed step of its own).
#include "Platform/ModuleLoader.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

#define GSM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Holds the loaded library together with one pointer for each function it must export. The
// pointers may be called only while ok is true, which is why the forwarding functions below test
// ok first and have a fallback result.
struct Runtime {
    platform::Module m;
    bool ok = false;
    // The third parameter here is a number, while the InitController exported below takes a folder
    // text in that place. The two signatures differ, so the call cannot be passed through
    // unchanged.
    bool (*InitController)(const uint8_t *, int32_t, uint32_t, uint8_t, void (*)(uint32_t, const char *), uint32_t,
                           const uint8_t *, uint16_t) = nullptr;
    void (*StopController)(uint8_t) = nullptr;
    bool (*GetGlobArray)(uint16_t, void *) = nullptr;
    bool (*SetGlobArray)(uint16_t, const void *) = nullptr;
    bool (*ReadParam)(int32_t, void *) = nullptr;
    uint32_t (*SerialTaskProc)(uint32_t) = nullptr;
    int32_t (*FullOpros)(uint32_t) = nullptr;
    bool (*GetSerialTaskInfo)(uint32_t, void *) = nullptr;
    int32_t (*JLROpenSerialPort)(int32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) = nullptr;
    int32_t (*JLRCloseSerialPort)(int32_t) = nullptr;
    int32_t (*JLRSendSerialPort)(int32_t, const uint8_t *, uint32_t) = nullptr;
    int32_t (*JLRRecvSerialPort)(int32_t, uint8_t *, uint32_t *, uint32_t) = nullptr;
    int32_t (*JLSetSP)(int32_t, intptr_t, intptr_t, const void *, const void *, uint32_t) = nullptr;
    int32_t (*JLResetSP)(int32_t) = nullptr;
    int32_t (*JLSetCfgFolder)(const char *) = nullptr;
};

// Gives the one shared Runtime, loading it on the first call that needs it rather than when this
// library is loaded. call_once makes threads that arrive together wait until the binding has
// ended, so none of them sees half-filled pointers. The attempt is made once per process: after a
// failure ok stays false and later calls go straight to their fallback results.
Runtime &rt() {
    static Runtime r;
    static std::once_flag once;
    std::call_once(once, [] {
        // Returning here leaves ok false and the pointers null.
        if (!r.m.load("VrLogicGsmRuntime.so"))
            return;
        auto missing = platform::bindAll(
            r.m, {{"InitController", true, platform::slotOf(r.InitController)},
                  {"StopController", true, platform::slotOf(r.StopController)},
                  {"GetGlobArray", true, platform::slotOf(r.GetGlobArray)},
                  {"SetGlobArray", true, platform::slotOf(r.SetGlobArray)},
                  {"ReadParam", true, platform::slotOf(r.ReadParam)},
                  {"SerialTaskProc", true, platform::slotOf(r.SerialTaskProc)},
                  {"FullOpros", true, platform::slotOf(r.FullOpros)},
                  {"GetSerialTaskInfo", true, platform::slotOf(r.GetSerialTaskInfo)},
                  {"JLROpenSerialPort", true, platform::slotOf(r.JLROpenSerialPort)},
                  {"JLRCloseSerialPort", true, platform::slotOf(r.JLRCloseSerialPort)},
                  {"JLRSendSerialPort", true, platform::slotOf(r.JLRSendSerialPort)},
                  {"JLRRecvSerialPort", true, platform::slotOf(r.JLRRecvSerialPort)},
                  {"JLSetSP", true, platform::slotOf(r.JLSetSP)},
                  {"JLResetSP", true, platform::slotOf(r.JLResetSP)},
                  {"JLSetCfgFolder", true, platform::slotOf(r.JLSetCfgFolder)}});
        // One name that could not be bound is enough to keep ok false, so a partly matching
        // library is not used at all.
        r.ok = missing.empty();
    });
    return r;
}
} // namespace

GSM_EXPORT bool InitController(const uint8_t *image, int32_t length, const char *folder, uint8_t copy,
                               void (*callback)(uint32_t, const char *), uint32_t context, const uint8_t *frame,
                               uint16_t frameLength) {
    if (!rt().ok)
        return false;
    // The folder has to be set before the runtime starts, because its own InitController gets 0
    // where this one received the folder. The result of the folder call does not affect the start.
    rt().JLSetCfgFolder(folder);
    return rt().InitController(image, length, 0, copy, callback, context, frame, frameLength);
}
GSM_EXPORT void StopController(uint8_t release) {
    if (rt().ok)
        rt().StopController(release);
}
// The && stops before the null pointer is called when the runtime is not there. The caller then
// gets false and its buffer is not written.
GSM_EXPORT bool GetGlobArray(uint16_t n, void *d) { return rt().ok && rt().GetGlobArray(n, d); }
GSM_EXPORT bool SetGlobArray(uint16_t n, const void *s) { return rt().ok && rt().SetGlobArray(n, s); }
GSM_EXPORT bool ReadParam(int32_t i, void *d) { return rt().ok && rt().ReadParam(i, d); }
GSM_EXPORT uint32_t SerialTaskProc(uint32_t t) { return rt().ok ? rt().SerialTaskProc(t) : 0; }
GSM_EXPORT int32_t FullOpros(uint32_t pause) { return rt().ok ? rt().FullOpros(pause) : -1; }
// Does not touch rt(), so it neither loads the runtime nor depends on it. The calling thread is
// blocked for at least ms milliseconds.
GSM_EXPORT int32_t FullUTStep(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return 0;
}
GSM_EXPORT bool GetSerialTaskInfo(uint32_t t, void *d) { return rt().ok && rt().GetSerialTaskInfo(t, d); }
GSM_EXPORT int32_t JLROpenSerialPort(int32_t p, uint32_t b, uint32_t d, uint32_t pa, uint32_t s, uint32_t r) {
    // Without the runtime an open reports 2, whereas the other port functions report -1.
    return rt().ok ? rt().JLROpenSerialPort(p, b, d, pa, s, r) : 2;
}
GSM_EXPORT int32_t JLRCloseSerialPort(int32_t p) { return rt().ok ? rt().JLRCloseSerialPort(p) : -1; }
GSM_EXPORT int32_t JLRSendSerialPort(int32_t p, const uint8_t *d, uint32_t n) {
    return rt().ok ? rt().JLRSendSerialPort(p, d, n) : -1;
}
GSM_EXPORT int32_t JLRRecvSerialPort(int32_t p, uint8_t *b, uint32_t *n, uint32_t t) {
    return rt().ok ? rt().JLRRecvSerialPort(p, b, n, t) : -1;
}
GSM_EXPORT int32_t JLSetSP(int32_t p, intptr_t h, intptr_t m, const void *w, const void *r, uint32_t i) {
    return rt().ok ? rt().JLSetSP(p, h, m, w, r, i) : -1;
}
GSM_EXPORT int32_t JLResetSP(int32_t p) { return rt().ok ? rt().JLResetSP(p) : -1; }
