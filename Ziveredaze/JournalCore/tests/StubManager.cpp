// A stand-in for the controller manager (VrLogicMngrD.so) for the benchmark and the cases the
// real manager cannot be made to show. GETHISTORY answers JLSTUB_HH_RECORDS records (default 100):
// consecutive half-hours from the asked begin, one record per head and slice, head after head
// within a slice; the value is the record's number.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CommonUnits/DA_Types.h"
#include "Controllers/JLogicMngrD/JLogicMngr.h"

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

using jlogic::THistItem;

namespace {
void release(void *p) {
    std::free(p);
}
} // namespace

STUB_EXPORT int32_t INITIALIZE(void *, TInitRecord *) {
    return 0;
}
STUB_EXPORT int32_t DEINITIALIZE(void *) {
    return 0;
}
STUB_EXPORT int32_t SETCURRENTSTATION(int32_t) {
    return 0;
}
STUB_EXPORT int32_t STARTCONTROLLER(int32_t) {
    return 0;
}
STUB_EXPORT int32_t SETCOMPORTD(int32_t port) {
    return port;
}
STUB_EXPORT int32_t READPASSPORT(TPasspState *p) {
    if (!p)
        return -1;
    p->State = 0;
    p->ValueType = 1;
    p->Value.AsFloat = 1.0f;
    return 0;
}
STUB_EXPORT int32_t GETHISTORYBEGIN(int32_t) {
    return 0;
}
STUB_EXPORT int32_t GETHISTORYEND(int32_t) {
    return 0;
}
STUB_EXPORT int32_t GETHISTORY(int32_t count, TPasspState **ps, int64_t from, int64_t to, THistItem **out,
                               jlogic::TFreeHistory *freeFn, int32_t *itemCount) {
    *out = nullptr;
    *freeFn = &release;
    *itemCount = 0;
    if (!ps || from > to)
        return -1;
    if (count <= 0)
        return 0;
    const char *env = std::getenv("JLSTUB_HH_RECORDS");
    const int32_t n = env ? std::atoi(env) : 100;
    if (n <= 0)
        return 0;
    auto *items = static_cast<THistItem *>(std::malloc(sizeof(THistItem) * size_t(n)));
    if (!items)
        return -3;
    constexpr int64_t kHalfHour = 1800LL * 10000000LL;
    for (int32_t i = 0; i < n; ++i) {
        THistItem &it = items[i];
        std::memset(&it, 0, sizeof it);
        it.Sample.Time = from + (i / count) * kHalfHour;
        it.Sample.Quality = 192;
        it.Sample.State = 0;
        it.Sample.ValueType = 1;
        const float v = float(i);
        std::memcpy(it.Sample.Value, &v, 4);
        it.Index = i % count;
    }
    *out = items;
    *itemCount = n;
    return n;
}
