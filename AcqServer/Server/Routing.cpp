/*
 * Chooses from a passport's head between the proxy, one of two modules and a refusal, then makes
 * the call there through guardedCall. Reads, writes, strings and error texts enter a ReadGuard,
 * resolve a route and use its bare pointers until the guard ends. The setters swap a pointer and
 * then wait for the threads that were inside a guard, so the replaced module or proxy has no
 * routed call left in it when the setter returns. This keeps the cost on the rare change and off
 * the frequent call.
 */
#include "Routing.h"

#include "Platform/Cp1251.h"
#include "CommonUnits/Plugin.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace acqserver {
namespace {

void setOutcome(TPasspState *s, uint8_t status) {
    s->Quality = 0;
    s->State = status;
}

// Allocated with malloc to match the free() in freeString(). Gives null both for a null text and
// when memory runs out.
char *copyText(const char *text) {
    if (!text)
        return nullptr;
    size_t n = std::strlen(text);
    char *out = static_cast<char *>(std::malloc(n + 1));
    if (out)
        std::memcpy(out, text, n + 1);
    return out;
}

// Routed calls in flight, without a lock or a read-modify-write per call (a call is taken per
// passport). Each thread that routes owns a slot whose phase is odd while it is inside a call.
// A change stores the new pointer, then waits for every slot that was odd to move on: a call
// either saw the new pointer or is waited for. The store-load order this needs on the calling
// side is a full fence, or, where the kernel offers it, a membarrier issued by the changing side
// (the calling side then needs only a compiler barrier).
struct alignas(64) CallSlot {
    // Even outside a call, odd inside. Only the owning thread writes it, so a plain load and store
    // are enough to count it up: 4 becomes 5 on entry and 6 on exit.
    std::atomic<uint64_t> phase{0};
    std::atomic<bool> owned{false};
    CallSlot *next = nullptr; // fixed once the slot is in the list
};

// Slots are never released, only handed to the next thread, so a change may walk the list
// without a lock.
std::atomic<CallSlot *> g_slots{nullptr};

CallSlot *takeSlot() {
    for (CallSlot *s = g_slots.load(std::memory_order_acquire); s; s = s->next) {
        bool free = false;
        // The plain look first avoids a locked write on slots that are taken. The acquire pairs
        // with the release in ~ThreadSlot, so the new owner continues from the phase the last one
        // left and the parity holds.
        if (!s->owned.load(std::memory_order_relaxed) &&
            s->owned.compare_exchange_strong(free, true, std::memory_order_acquire))
            return s;
    }
    auto *s = new CallSlot;
    s->owned.store(true, std::memory_order_relaxed);
    CallSlot *head = g_slots.load(std::memory_order_relaxed);
    // A failed exchange loads the current head into head, so next is set afresh on each try. The
    // release makes next and owned visible to threads that walk the list.
    do {
        s->next = head;
    } while (!g_slots.compare_exchange_weak(head, s, std::memory_order_release, std::memory_order_relaxed));
    return s;
}

struct ThreadSlot {
    CallSlot *slot = takeSlot();
    int depth = 0; // nested routed calls (a module may read passports while serving one)
    ~ThreadSlot() { slot->owned.store(false, std::memory_order_release); }
};

bool registerMembarrier() {
    // An unsupported call returns -1, which has every bit set and would pass the mask test, hence
    // the check for cmds > 0. The kernel accepts the private expedited command only from a process
    // that has registered for it.
    long cmds = ::syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
    return cmds > 0 && (cmds & MEMBARRIER_CMD_PRIVATE_EXPEDITED) &&
           ::syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
}

bool useMembarrier() {
    // Decided once per process, because both sides must agree: a compiler barrier in ReadGuard is
    // enough only if waitForCalls() issues the membarrier.
    static const bool yes = registerMembarrier();
    return yes;
}

class ReadGuard {
  public:
    ReadGuard() : t_(threadSlot()) {
        // Only the outermost guard moves the phase. A nested one would make it even again, and a
        // change would then take the thread for idle in the middle of its outer call.
        if (t_.depth++ > 0)
            return;
        const uint64_t p = t_.slot->phase.load(std::memory_order_relaxed);
        t_.slot->phase.store(p + 1, std::memory_order_relaxed);
        // Keeps the phase store ahead of the pointer loads in resolve(). If they changed places, a
        // call could pick up the old pointer while waitForCalls() still saw an even phase and
        // passed it by.
        if (useMembarrier())
            std::atomic_signal_fence(std::memory_order_seq_cst);
        else
            std::atomic_thread_fence(std::memory_order_seq_cst);
    }
    ~ReadGuard() {
        if (--t_.depth > 0)
            return;
        const uint64_t p = t_.slot->phase.load(std::memory_order_relaxed);
        // The release lets the waiting side, once it sees the new phase, also see everything the
        // call did before it.
        t_.slot->phase.store(p + 1, std::memory_order_release);
    }
    ReadGuard(const ReadGuard &) = delete;
    ReadGuard &operator=(const ReadGuard &) = delete;

  private:
    static ThreadSlot &threadSlot() {
        thread_local ThreadSlot t;
        return t;
    }
    ThreadSlot &t_;
};

} // namespace

// Must not be reached from inside a routed call: the thread's own slot would be odd and the wait
// would never end. The new pointer has to be stored beforehand.
void Router::waitForCalls() {
    if (useMembarrier())
        ::syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
    else
        std::atomic_thread_fence(std::memory_order_seq_cst);
    for (CallSlot *s = g_slots.load(std::memory_order_acquire); s; s = s->next) {
        const uint64_t p = s->phase.load(std::memory_order_acquire);
        // An even phase means the thread is outside a call, and after the fence above its next
        // call finds the new pointer.
        if (!(p & 1))
            continue;
        // Waits for any change, not for an even value. A thread that goes from 5 through 6 to 7
        // has left the old call, so steady traffic cannot hold the wait up.
        while (s->phase.load(std::memory_order_acquire) == p)
            std::this_thread::yield();
    }
}

void Router::setLocalStation(int station) {
    localStation_.store(station, std::memory_order_relaxed);
}

void Router::setAdditionalStation(int station) {
    // Numbers 1 to 255 are accepted, as they have to match a one-byte StationID; others, 0
    // included, switch the second number off.
    additionalStation_.store(station > 0 && station < 256 ? station : -1, std::memory_order_relaxed);
}

void Router::setControllerModule(PLUGIN *module) {
    std::lock_guard lock(changeMutex_);
    // Stored before the wait: in the reverse order, a call begun between the two steps could keep
    // the old pointer after the setter returned.
    controller_.store(module, std::memory_order_seq_cst);
    waitForCalls();
}

void Router::setPassportModule(PLUGIN *module) {
    std::lock_guard lock(changeMutex_);
    passports_.store(module, std::memory_order_seq_cst);
    waitForCalls();
}

void Router::setProxy(ProxyHook *proxy) {
    std::lock_guard lock(changeMutex_);
    proxy_.store(proxy, std::memory_order_seq_cst);
    waitForCalls();
}

RouteTarget Router::route(const TPasspHead &head) const {
    ReadGuard guard;
    return resolve(head).target;
}

// With local station 5 and additional station 9, heads with 0 or 5 go to a module unchanged, and 9
// goes there renumbered to 5. A head with 7 goes to the proxy, or is refused as a wrong station
// when there is none.
Router::Route Router::resolve(const TPasspHead &head) const {
    const int station = localStation_.load(std::memory_order_relaxed);
    const int additional = additionalStation_.load(std::memory_order_relaxed);
    const bool byProxyNumber = additional > 0 && head.StationID == additional && additional != station;
    const bool local = head.StationID == 0 || (station > 0 && head.StationID == station) || byProxyNumber;
    ProxyHook *proxy = proxy_.load(std::memory_order_acquire);
    // Tested before the station, so that while the reserve is active this server's own passports
    // go through the proxy too, under the number they came with.
    if (proxy && proxy->reserveActive())
        return {RouteTarget::Proxy, nullptr, proxy};
    if (!local)
        return {proxy ? RouteTarget::Proxy : RouteTarget::WrongStation, nullptr, proxy};
    // Without a local station the module gets 0, which counts as local here as well; -1 leaves the
    // head alone.
    const int renumber = byProxyNumber ? (station > 0 ? station : 0) : -1;
    if (isControllerPassport(head.PasspType)) {
        PLUGIN *m = controller_.load(std::memory_order_acquire);
        return {m ? RouteTarget::Controller : RouteTarget::NoTarget, m, nullptr, renumber};
    }
    PLUGIN *m = passports_.load(std::memory_order_acquire);
    return {m ? RouteTarget::Passports : RouteTarget::NoTarget, m, nullptr, renumber};
}

namespace {
// The head under the number the module knows, for the time of one call.
class Renumbered {
  public:
    // Changes the caller's own record and puts the number back when the scope ends, so the caller
    // finds its StationID again whichever result the call gave.
    Renumbered(TPasspState *state, int station) : state_(state), old_(state->Head.StationID), on_(station >= 0) {
        if (on_)
            state_->Head.StationID = static_cast<uint8_t>(station);
    }
    ~Renumbered() {
        if (on_)
            state_->Head.StationID = old_;
    }
    Renumbered(const Renumbered &) = delete;
    Renumbered &operator=(const Renumbered &) = delete;

  private:
    TPasspState *state_;
    uint8_t old_;
    bool on_;
};
} // namespace

// Reads and writes take the same route; only the entry point at its end differs.
int32_t Router::dispatch(TPasspState *state, bool writing) {
    if (!state)
        return -1;
    // Taken before resolve() and held until call() has returned, because the route carries
    // pointers that a setter may replace meanwhile.
    ReadGuard guard;
    return call(resolve(state->Head), state, writing);
}

int32_t Router::call(const Route &r, TPasspState *state, bool writing) {
    switch (r.target) {
    case RouteTarget::Proxy:
        return platform::guardedCall(writing ? "WritePassport" : "ReadPassport", "proxy", int32_t(-666),
                                     [&] { return writing ? r.proxy->write(*state) : r.proxy->read(*state); });
    case RouteTarget::WrongStation:
        setOutcome(state, kStatusWrongStation);
        return kSrvWrongStation;
    case RouteTarget::NoTarget:
        setOutcome(state, kStatusNoTarget);
        return kSrvNoTarget;
    default:
        break;
    }
    PLUGIN *m = r.module;
    const TREADPASSPORT entry = writing ? m->WRITEPASSPORT : m->READPASSPORT;
    // A module without the entry point gives the same outcome as an empty slot.
    if (!entry) {
        setOutcome(state, kStatusNoTarget);
        return kSrvNoTarget;
    }
    Renumbered renumbered(state, r.renumber);
    return platform::guardedCall(writing ? "WRITEPASSPORT" : "READPASSPORT", m->name().c_str(), int32_t(-666),
                                 [&] { return entry(state); });
}

// One guard for the whole batch. Consecutive records of one station and kind take one route;
// a run bound for a module that reads many records at once goes to it in one call.
void Router::readMany(char *states, uint32_t count, uint32_t stride, int32_t *results) {
    ReadGuard guard;
    // The offset is computed as size_t, since a 32-bit product of index and stride could wrap in a
    // large batch.
    auto at = [&](uint32_t k) { return reinterpret_cast<TPasspState *>(states + size_t(k) * stride); };
    for (uint32_t k = 0; k < count;) {
        // A copy, because renumbering below overwrites the head in the record, while the old
        // station is still needed to restore it.
        const TPasspHead head = at(k)->Head;
        const bool controller = isControllerPassport(head.PasspType);
        uint32_t end = k + 1;
        // The same station and type (one two-byte word) continue the run at once.
        uint16_t word;
        std::memcpy(&word, &head, sizeof(word));
        for (const char *p = states + size_t(end) * stride; end < count; ++end, p += stride) {
            uint16_t next;
            std::memcpy(&next, p, sizeof(next));
            // A different word can still continue the run: two types of station 5 stay together if
            // isControllerPassport() says the same of both. For one kind, stations 5, 5, 7, 5 make
            // three runs of 2, 1 and 1 records; only neighbours are joined, so the order is kept.
            if (next != word && (p[offsetof(TPasspHead, StationID)] != char(head.StationID) ||
                                 isControllerPassport(uint8_t(p[offsetof(TPasspHead, PasspType)])) != controller))
                break;
        }
        const Route r = resolve(head);
        PLUGIN *m = r.module;
        if ((r.target == RouteTarget::Controller || r.target == RouteTarget::Passports) && m->READPASSPORTS) {
            if (r.renumber >= 0)
                for (uint32_t j = k; j < end; ++j)
                    at(j)->Head.StationID = static_cast<uint8_t>(r.renumber);
            // The lambda returns 0, so a nonzero value can only be the fallback. The whole run
            // then gets -666, even records the module had already filled in.
            const int32_t failed = platform::guardedCall("READPASSPORTS", m->name().c_str(), int32_t(-666), [&] {
                m->READPASSPORTS(at(k), end - k, stride, results + k);
                return int32_t(0);
            });
            if (failed)
                std::fill(results + k, results + end, failed);
            // The run holds a single station, so the one saved number restores each of its heads.
            if (r.renumber >= 0)
                for (uint32_t j = k; j < end; ++j)
                    at(j)->Head.StationID = head.StationID;
        } else {
            // Proxy routes, refusals and modules without READPASSPORTS are handled record by
            // record, so that each gets its own result and status.
            for (uint32_t j = k; j < end; ++j)
                results[j] = call(r, at(j), false);
        }
        k = end;
    }
}

int32_t Router::read(TPasspState *state) { return dispatch(state, false); }
int32_t Router::write(TPasspState *state) { return dispatch(state, true); }

char *Router::readString(TPasspState *state) {
    if (!state)
        return nullptr;
    ReadGuard guard;
    const Route r = resolve(state->Head);
    const RouteTarget t = r.target;
    if (t == RouteTarget::Proxy) {
        return platform::guardedCall("ReadPassportString", "proxy", static_cast<char *>(nullptr), [&]() -> char * {
            // The proxy's text is released with delete[], whereas the caller releases with
            // freeString(); copying gives callers one way to free whatever the source.
            char *remote = r.proxy->readString(*state);
            char *copy = copyText(remote);
            delete[] remote;
            return copy;
        });
    }
    if (t == RouteTarget::WrongStation || t == RouteTarget::NoTarget) {
        setOutcome(state, t == RouteTarget::WrongStation ? kStatusWrongStation : kStatusNoTarget);
        return nullptr;
    }
    PLUGIN *m = r.module;
    if (!m->READPASSPORTSTRING) {
        setOutcome(state, kStatusNoTarget);
        return nullptr;
    }
    Renumbered renumbered(state, r.renumber);
    return platform::guardedCall("READPASSPORTSTRING", m->name().c_str(), static_cast<char *>(nullptr),
                                 [&]() -> char * {
                                     char *text = m->READPASSPORTSTRING(state);
                                     char *copy = copyText(text);
                                     if (text) {
                                         // The text goes back through the module's own FREESTRING
                                         // if it has one, since it may come from an allocator
                                         // other than this program's.
                                         if (m->FREESTRING)
                                             m->FREESTRING(text);
                                         else
                                             std::free(text);
                                     }
                                     return copy;
                                 });
}

void Router::freeString(char *text) {
    std::free(text);
}

// Null means that the status is not one of the server's own, which sends errorText() on to the
// proxy or module. The texts are static, so the pointers stay valid between calls.
const char *Router::serverStatusText(uint8_t status) {
    static const std::string noTarget = platform::toCp1251("Контроллер с запрашиваемым адресом не найден");
    static const std::string wrongStation = platform::toCp1251("Параметр запрашивается не у своей станции");
    static const std::string unknownError = platform::toCp1251("Неизвестная ошибка");
    if (status == kStatusNoTarget)
        return noTarget.c_str();
    if (status == kStatusWrongStation)
        return wrongStation.c_str();
    if (status == kStatusUnknownError)
        return unknownError.c_str();
    return nullptr;
}

const char *Router::errorText(const TPasspState *state) {
    static const std::string nullRecord = platform::toCp1251("Нулевой указатель на параметр");
    static const std::string unknown = platform::toCp1251("Неизвестный номер ошибки");
    thread_local std::string text;
    if (!state)
        return nullRecord.c_str();
    if (const char *own = serverStatusText(state->State))
        return own;
    ReadGuard guard;
    const Route r = resolve(state->Head);
    const char *found = nullptr;
    if (r.target == RouteTarget::Proxy) {
        found = platform::guardedCall("GetPassportError", "proxy", static_cast<const char *>(nullptr),
                                      [&] { return r.proxy->errorText(*state); });
    } else if (PLUGIN *m = r.module; m && m->GETPASSPORTERROR) {
        // The caller's record is const, so the station number is changed in a copy.
        TPasspState copy = *state;
        if (r.renumber >= 0)
            copy.Head.StationID = static_cast<uint8_t>(r.renumber);
        found = platform::guardedCall("GETPASSPORTERROR", m->name().c_str(), static_cast<const char *>(nullptr),
                                      [&] { return m->GETPASSPORTERROR(&copy); });
    }
    // Copied while the guard is still held: the text may belong to a module or proxy that can be
    // released afterwards. The thread's own string then keeps it until the next call here replaces
    // it.
    text = found ? found : unknown;
    return text.c_str();
}

} // namespace acqserver
