// Stand-in archive reader that keeps what the host handed to two of its exports: the group of
// GETDBPARAMBYPASSPEX and the 16 sample bytes of ADDSAMPLEUTC (read back through STUBLASTCALL).
// Built with STUB_PLAYBACK it is the archive of the history view instead: passports 1 and 2 lie in
// the database "Хорошая", 3 in "Сломанная" whose reads fail, any other is unknown; each read of
// samples takes STUBSETDELAY milliseconds and is counted with its moment (STUBREADS, STUBREADAT).
#include "StubCommon.h"

#include "CommonUnits/DA_Types.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {
int lastGroup = -1;
unsigned char lastSample[16];
}

#ifdef STUB_PLAYBACK
namespace {
char goodName[32], badName[32];
std::atomic<int> delayMs{0};
std::mutex readsLock;
std::vector<std::pair<std::string, double>> reads;
} // namespace

STUB_EXPORT int32_t GETDBPARAMBYPASSPEX(uint8_t, uint8_t, uint8_t, uint16_t number, TDBParamRef *ref) {
    stubCp1251("Хорошая", goodName, sizeof goodName);
    stubCp1251("Сломанная", badName, sizeof badName);
    if (!ref || number < 1 || number > 3)
        return -1;
    ref->DBName = number == 3 ? badName : goodName;
    ref->ParamID = 10 + number;
    return 0;
}
// Passport n's sample has the value n x 100 + the number of the read (1, 2, ...).
STUB_EXPORT int32_t GETDBPARAMSONESAMPLEEXUTC(const char *alias, int32_t count, const int32_t *ids, double moment,
                                              int32_t, uint8_t, int32_t, uint8_t (*callback)(void *, const TSampleRecord *),
                                              void *user) {
    size_t number = 0;
    {
        std::lock_guard<std::mutex> g(readsLock);
        reads.emplace_back(alias ? alias : "", moment);
        number = reads.size();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
    if (!alias || std::strcmp(alias, badName) == 0)
        return -1;
    for (int32_t i = 0; i < count; ++i) {
        TSampleRecord r{};
        r.ParamID = ids[i];
        r.ResultCode = 1;
        r.Left.ParamID = ids[i];
        r.Left.RecordTime = moment;
        r.Left.TimeStamp = 133000000000000000LL;
        r.Left.PasspQuality = 0;
        r.Left.ValueType = 1;
        const float v = float((ids[i] - 10) * 100 + int(number));
        std::memcpy(r.Left.Value.Bytes, &v, 4);
        if (!callback(user, &r))
            break;
    }
    return 0;
}
STUB_EXPORT void STUBSETDELAY(int32_t ms) { delayMs.store(ms); }
STUB_EXPORT int32_t STUBREADS() {
    std::lock_guard<std::mutex> g(readsLock);
    return int32_t(reads.size());
}
// The moment (UTC) of read i, and whether it was of the failing database.
STUB_EXPORT double STUBREADAT(int32_t i, int32_t *bad) {
    std::lock_guard<std::mutex> g(readsLock);
    if (i < 0 || size_t(i) >= reads.size())
        return -1;
    if (bad)
        *bad = reads[size_t(i)].first == badName ? 1 : 0;
    return reads[size_t(i)].second;
}
#else
STUB_EXPORT int32_t GETDBPARAMBYPASSPEX(uint8_t, uint8_t, uint8_t group, uint16_t, void *) {
    lastGroup = group;
    return -1;
}
#endif
struct Sample16 {
    unsigned char b[16];
};
STUB_EXPORT int32_t ADDSAMPLEUTC(const char *, int32_t, double, Sample16 s) {
    std::memcpy(lastSample, s.b, 16);
    return 0;
}
// The last group, and the byte at index of the last sample.
STUB_EXPORT int32_t STUBLASTCALL(int32_t what) { return what < 0 ? lastGroup : lastSample[what & 15]; }

// Every other export as the plain stand-in has it.
#define STUB_OMIT_GETDBPARAMBYPASSPEX
#define STUB_OMIT_ADDSAMPLEUTC
#ifdef STUB_PLAYBACK
#define STUB_OMIT_GETDBPARAMSONESAMPLEEXUTC
#endif
#include "TprStub.cpp"
