// Acquisition client library: polling groups and writes of passports over the UDP request protocol.
#include "AcqSrvClnt.h"

#include "ClientStations.h"
#include "RequestProtocol.h"

#include "Platform/Cp1251.h"
#include "Platform/Log.h"
#include "Platform/ModuleLoader.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

using namespace acqproto;
using Clock = std::chrono::steady_clock;

namespace {

const char *const kModule = "AcqSrvClnt.so";

// Taken from the steady clock, so setting the system time does not move a deadline. Only
// differences between two results mean anything.
int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// Each thread has its own generator, so no lock is needed. Zero is never returned, which keeps it
// free for a Chunk that has not been sent yet.
uint32_t randomId() {
    thread_local std::mt19937 rng{std::random_device{}()};
    uint32_t id;
    do {
        id = static_cast<uint32_t>(rng());
    } while (id == 0);
    return id;
}

// A UDP socket bound to the first free port from 17476 upward below 32768; -1 when none.
int openReceiveSocket(uint16_t &port) {
    // A port that cannot be bound costs one socket, closed again before the next port is tried.
    // Only a failure to create a socket ends the search early.
    for (uint32_t p = kFirstClientPort; p <= kLastClientPort; ++p) {
        int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        a.sin_port = htons(static_cast<uint16_t>(p));
        if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof(a)) == 0) {
            // 1 << 21 asks for 2097152 bytes each way, room for the answers to many requests sent
            // in one burst. The results are ignored, since the socket also works with smaller
            // buffers.
            int size = 1 << 21;
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
            port = static_cast<uint16_t>(p);
            return fd;
        }
        ::close(fd);
    }
    return -1;
}

bool setNonBlocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL, 0);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool sameAddress(const sockaddr_in &a, const sockaddr_in &b) {
    // Both sides are compared in network byte order, so no conversion is needed.
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

// Cache key of a state text: station, quality and state.
uint32_t textKey(const TPasspState &s) {
    // Station 3, quality 192 and state 106 give 3 * 65536 + 192 * 256 + 106 = 245866. The passport
    // number is not part of the key, so passports of one station share a text.
    return (uint32_t(s.Head.StationID) << 16) | (uint32_t(s.Quality) << 8) | s.State;
}

// One buffer per thread: a returned pointer stays valid until the same thread asks for its next
// text, and calls on other threads do not disturb it.
std::string &threadText() {
    thread_local std::string text;
    return text;
}

// Texts leave the library in windows-1251, like every text of a C export.
const char *returnText(const std::string &utf8) {
    std::string &t = threadText();
    t = platform::toCp1251(utf8);
    return t.c_str();
}

// ---------------------------------------------------------------------------------------------
class Group {
public:
    // Takes over fd, which the destructor closes, and keeps a reference to stations, which must
    // outlive the group. A new group is suspended, so its thread idles until the flag is cleared.
    Group(const acqclnt::StationTable &stations, int fd, uint16_t port, int periodMs, void *user,
          TGroupCycleProc before, TGroupCycleProc after)
        : stations_(stations), fd_(fd), port_(port), user_(user), before_(before), after_(after) {
        period_ = periodMs;
        recvBuffer_.resize(kMaxDatagram + 2 + kMaxTextSize + 16);
        // Started in the body and not in the initialiser list, because run() uses members declared
        // after thread_, such as waitMutex_ and terminate_, which must exist by then.
        thread_ = std::thread([this] { run(); });
    }

    // The flag is set under waitMutex_ so that the thread cannot miss it between testing and
    // waiting. The socket is closed after the join, when nothing uses it any more. The last
    // reference must be dropped on another thread than thread_, since a thread cannot join itself.
    ~Group() {
        {
            std::lock_guard l(waitMutex_);
            terminate_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable())
            thread_.join();
        ::close(fd_);
    }

    std::mutex lock; // guards the records_ and every write into a record
    // A removed record leaves a null hole, so the other slots keep their numbers, on which slot_
    // and alive() rely. The map below holds just the records present.
    std::vector<TPasspState *> records_;
    std::unordered_map<const TPasspState *, size_t> index;

    std::atomic<int> period_{500};
    std::atomic<bool> suspended{true};
    std::atomic<int> lastCycleMs{0};
    // A running total that is never reset: failed sends, unanswered requests, error answers, and
    // each unreachable station once per cycle.
    std::atomic<int> errorCount{0};

    // wake_ keeps the call when the thread is busy with a cycle. Several calls before the next
    // cycle starts count as one.
    void wake() {
        {
            std::lock_guard l(waitMutex_);
            wake_ = true;
        }
        cv_.notify_all();
    }

    // A record already present is left alone. The group keeps the caller's pointer, so the record
    // must stay where it is until it is removed or the group is gone.
    int add(TPasspState *record) {
        std::lock_guard l(lock);
        if (index.count(record))
            return 0;
        // Fewer indexed records than slots means that there is a hole, as with 3 slots and 2
        // records. Without a hole the search is skipped and the record goes to the end.
        if (index.size() < records_.size()) { // a slot freed by remove() is used again
            for (size_t i = 0; i < records_.size(); ++i) {
                if (!records_[i]) {
                    records_[i] = record;
                    index[record] = i;
                    ++generation_;
                    return 0;
                }
            }
        }
        index[record] = records_.size();
        records_.push_back(record);
        ++generation_;
        return 0;
    }

    // Takes the lock under which the group writes into records, so after the return this group
    // touches the record no more and its owner may release it. Pointers left in ptr_ are filtered
    // by alive().
    bool remove(const TPasspState *record) {
        std::lock_guard l(lock);
        auto it = index.find(record);
        if (it == index.end())
            return false;
        records_[it->second] = nullptr;
        index.erase(it);
        ++generation_;
        return true;
    }

    // Hands back the pointers so that the caller can take them out of the library's registry after
    // this lock is released.
    std::vector<const TPasspState *> clear() {
        std::lock_guard l(lock);
        std::vector<const TPasspState *> removed;
        for (auto *p : records_)
            if (p)
                removed.push_back(p);
        records_.clear();
        index.clear();
        ++generation_;
        return removed;
    }

    std::vector<const TPasspState *> records() {
        std::lock_guard l(lock);
        std::vector<const TPasspState *> out;
        for (auto *p : records_)
            if (p)
                out.push_back(p);
        return out;
    }

    int recordCount() {
        std::lock_guard l(lock);
        return static_cast<int>(records_.size()); // record slots, freed ones included
    }

private:
    // One request datagram: a run of ptr_ that belongs to one station, at most kMaxItems long,
    // with the state of its sending. Positions are kept as offsets because the vectors are filled
    // again by rebuild().
    struct Chunk {
        uint32_t requestId = 0;
        uint8_t station = 0;
        const acqclnt::ClientStation *st = nullptr;
        size_t first = 0;  // into ptr_ and head_
        size_t count = 0;
        size_t offset = 0; // of the request in requests_
        int sends = 0;
        size_t addrIndex = 0;
        int64_t deadline = 0;
        bool done = false;
    };

    void run() {
        while (true) {
            {
                std::unique_lock l(waitMutex_);
                if (terminate_)
                    return;
                // Cleared before the cycle and not after it, so a wake() that comes during the
                // cycle is kept and ends the wait below at once.
                wake_ = false;
            }
            int64_t start = nowMs();
            bool polled = false;
            // The callbacks run on this thread with no lock of the group held. An empty group gets
            // before_ without a following after_, because cycle() reports that nothing was polled.
            if (!suspended.load()) {
                if (before_)
                    platform::guardedCall("before-cycle callback", kModule, 0, [&] { before_(user_); return 0; });
                polled = cycle();
                if (polled && after_)
                    platform::guardedCall("after-cycle callback", kModule, 0, [&] { after_(user_); return 0; });
            }
            int64_t took = nowMs() - start;
            if (polled)
                lastCycleMs = static_cast<int>(took);
            // The period counts from start to start: 500 with a cycle of 120 ms leaves 380 to
            // wait. A cycle of 495 ms would leave 5, which is raised to 10, so a slow station
            // cannot make the thread spin. Without a poll the full period is waited.
            int64_t waitMs = std::max<int64_t>(10, period_.load() - (polled ? took : 0));
            std::unique_lock l(waitMutex_);
            cv_.wait_for(l, std::chrono::milliseconds(waitMs), [this] { return wake_ || terminate_; });
            if (terminate_)
                return;
        }
    }

    // One poll of every record; false when the group was empty.
    bool cycle() {
        {
            // The generation must be tested first. After a removal ptr_ may still point to a
            // record that its owner has released, and headsKept() would read it.
            std::lock_guard l(lock);
            if (builtGeneration_ != generation_ || !headsKept())
                rebuild();
        }
        if (ptr_.empty())
            return false;
        // These stations have no address to ask, so their records are marked in each cycle without
        // a wait.
        for (const auto &[first, count] : unreachable_) {
            markNoAnswer(first, count);
            errorCount += 1;
        }
        // Every request is sent before the first answer is read, so the stations are waited for
        // side by side. Each chunk starts with the address that answered last.
        for (Chunk &ch : chunks_) {
            ch.sends = 0;
            ch.done = false;
            ch.addrIndex = ch.st->preferred.load();
            send(ch);
        }

        size_t open = chunks_.size();
        while (open > 0) {
            int64_t now = nowMs();
            int64_t next = INT64_MAX;
            for (Chunk &ch : chunks_) {
                if (ch.done)
                    continue;
                if (now >= ch.deadline) {
                    // sends is already 1 after the first attempt, so a request goes out at most
                    // kReadResends + 1 times. Each resend moves to the next address: with two
                    // addresses and a start at 1 the order is 1, 0, 1.
                    if (ch.sends <= kReadResends) {
                        if (ch.st->addresses.size() > 1)
                            ch.addrIndex = (ch.addrIndex + 1) % ch.st->addresses.size();
                        send(ch);
                    } else {
                        markNoAnswer(ch.first, ch.count);
                        errorCount += 1;
                        ch.done = true;
                        --open;
                        continue;
                    }
                }
                // The earliest deadline among the open requests limits the wait below.
                next = std::min(next, ch.deadline);
            }
            if (open == 0)
                break;
            {
                // Leaving early still returns true, so the after-cycle callback follows its
                // before-cycle one. Open requests keep their records as they were.
                std::lock_guard l(waitMutex_);
                if (terminate_)
                    return true;
            }
            // A wait lasts at most 50 ms, so terminate_ is seen soon even with a long station
            // time-out. A deadline already passed gives 0, which just collects what has arrived.
            open -= receiveAll(open, static_cast<int>(std::clamp<int64_t>(next - nowMs(), 0, 50)));
        }
        return true;
    }

    // The five bytes of a head in the low bytes of a word, read with the three bytes after it
    // (the state record's spare bytes): a head compares in one instruction.
    static constexpr uint64_t kHeadBits = (uint64_t(1) << (8 * sizeof(TPasspHead))) - 1;
    // The second condition keeps the eight-byte read of headWord() inside the record. With a
    // five-byte head the mask has its low 40 bits set.
    static_assert(sizeof(TPasspHead) == 5 && sizeof(TPasspState) >= sizeof(uint64_t));
    // The mask finds the head in the low bits only where the first byte in memory is the lowest
    // one, so this needs a little-endian machine. memcpy allows any alignment.
    static uint64_t headWord(const void *state) {
        uint64_t w;
        std::memcpy(&w, state, sizeof(w));
        return w;
    }
    TPasspHead headAt(size_t s) const {
        TPasspHead h;
        std::memcpy(&h, &head_[s], sizeof(h));
        return h;
    }

    // Every record still has the head its request was built with. Caller holds the lock.
    bool headsKept() const {
        // Differences are gathered with OR and tested once at the end. Bits outside the mask
        // belong to other fields, which change with each answer, and must not count.
        uint64_t changed = 0;
        const size_t n = ptr_.size();
        for (size_t k = 0; k < n; ++k)
            changed |= headWord(ptr_[k]) ^ head_[k];
        return (changed & kHeadBits) == 0;
    }

    // The records in request order (by station, counting sort), their heads, the requests with
    // their items and the runs of stations that cannot be reached. Kept from cycle to cycle while
    // no record is added or removed and no head changes, so that a steady cycle only stamps and
    // sends its requests. Caller holds the lock.
    void rebuild() {
        // Records of stations 3, 1, 3 give the counts 1 for station 1 and 2 for station 3, and
        // from these the starts 0 and 1. ptr_ then holds slots 1, 0, 2: grouped by station, with
        // the order inside a station kept.
        std::fill(std::begin(bucket_), std::end(bucket_), 0u);
        size_t n = 0;
        for (TPasspState *r : records_)
            if (r) {
                ++bucket_[r->Head.StationID];
                ++n;
            }
        size_t acc = 0;
        for (auto &b : bucket_) {
            size_t c = b;
            b = static_cast<uint32_t>(acc);
            acc += c;
        }
        ptr_.resize(n);
        slot_.resize(n);
        head_.resize(n);
        for (size_t i = 0; i < records_.size(); ++i)
            if (TPasspState *r = records_[i]) {
                // After the sum above, a bucket is the next free position of its station and moves
                // on with each record placed.
                const size_t at = bucket_[r->Head.StationID]++;
                ptr_[at] = r;
                slot_[at] = i;
                head_[at] = headWord(r) & kHeadBits;
            }

        chunks_.clear();
        unreachable_.clear();
        size_t bytes = 0;
        for (size_t i = 0; i < n;) {
            const uint8_t station = headAt(i).StationID;
            size_t end = i;
            while (end < n && headAt(end).StationID == station)
                ++end;
            const acqclnt::ClientStation *st = stations_.find(station);
            // A station that is not in the table, or has no address, gets no chunk. Its run is
            // remembered for cycle() to mark.
            if (!st || st->addresses.empty()) {
                unreachable_.emplace_back(i, end - i);
                i = end;
                continue;
            }
            // A long run is split: 2 * kMaxItems + 1 records make three requests, the last with
            // one item.
            for (size_t c = i; c < end; c += kMaxItems) {
                Chunk ch;
                ch.station = station;
                ch.st = st;
                ch.first = c;
                ch.count = std::min(kMaxItems, end - c);
                // An offset and not a pointer, because requests_ gets its final size only after
                // the loop.
                ch.offset = bytes;
                bytes += kHeaderSize + ch.count * kItemSize;
                chunks_.push_back(ch);
            }
            i = end;
        }
        // Items of each request: head, zero state, index.
        requests_.assign(bytes, 0);
        for (const Chunk &ch : chunks_)
            for (size_t k = 0; k < ch.count; ++k) {
                char *item = requests_.data() + ch.offset + kHeaderSize + k * kItemSize;
                std::memcpy(item + offsetof(Item, state) + offsetof(TPasspState, Head), &head_[ch.first + k],
                            sizeof(TPasspHead));
                // The position inside the request travels with the item, and apply() uses it to
                // find the record again.
                const uint16_t index = static_cast<uint16_t>(k);
                std::memcpy(item + offsetof(Item, index), &index, sizeof(index));
            }
        // From here the built data counts as current until a record is added or removed.
        builtGeneration_ = generation_;
    }

    void send(Chunk &ch) {
        // Each send gets a new id, so a late answer to an earlier send matches no chunk and is
        // dropped as stray. Just the header is written anew; the items prepared by rebuild() stay.
        ch.requestId = randomId();
        char *request = requests_.data() + ch.offset;
        Header h;
        initHeader(h, cmdRead, ch.requestId, ch.station, static_cast<uint16_t>(ch.count));
        h.clientPort = port_;
        std::memcpy(request, &h, kHeaderSize);
        const sockaddr_in &to = ch.st->addresses[ch.addrIndex];
        size_t len = kHeaderSize + ch.count * kItemSize;
        // A failed send is counted but not treated specially. The deadline is set all the same, so
        // the request is repeated like one that got no answer.
        if (::sendto(fd_, request, len, 0, reinterpret_cast<const sockaddr *>(&to), sizeof(to)) < 0)
            errorCount += 1;
        ch.sends += 1;
        ch.deadline = nowMs() + std::max(1, ch.st->timeoutMs);
    }

    // Waits up to waitMs for a datagram, then reads the waiting ones until the open requests are
    // answered or none waits; returns how many requests were completed. The wait is the socket's
    // own receive time-out, so that an answer costs one system call.
    size_t receiveAll(size_t open, int waitMs) {
        bool block = false;
        // Zero must not reach SO_RCVTIMEO, where it means waiting without limit.
        if (waitMs > 0) {
            // The option is set only when the wait changes, which saves a system call on the usual
            // path. 50 ms becomes 0 s and 50000 us.
            if (waitMs != receiveTimeoutMs_) {
                timeval tv{waitMs / 1000, (waitMs % 1000) * 1000};
                if (::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv)) == 0)
                    receiveTimeoutMs_ = waitMs;
            }
            block = receiveTimeoutMs_ == waitMs;
            // Used when the option could not be set: poll() does the waiting, and the read below
            // does not block.
            pollfd pfd{fd_, POLLIN, 0};
            if (!block && ::poll(&pfd, 1, waitMs) <= 0)
                return 0;
        }
        size_t completed = 0;
        while (completed < open) {
            sockaddr_in from{};
            socklen_t fromLen = sizeof(from);
            ssize_t got = ::recvfrom(fd_, recvBuffer_.data(), recvBuffer_.size(), block ? 0 : MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr *>(&from), &fromLen);
            // Only the first read may wait. The following ones take what is already there, so the
            // loop ends when the socket is empty.
            block = false;
            if (got < 0)
                break;
            // A datagram that does not parse, or is no answer to a read, is counted and skipped.
            // It does not end the loop, since good answers may be queued behind it.
            auto d = parse(recvBuffer_.data(), static_cast<size_t>(got));
            if (!d || d->header.command != (cmdRead | kAnswerBit)) {
                malformed_ += 1;
                continue;
            }
            Chunk *ch = nullptr;
            for (Chunk &c : chunks_)
                if (!c.done && c.requestId == d->header.requestId) {
                    ch = &c;
                    break;
                }
            // The sender must be the address this request last went to. An answer from the
            // station's other address, or to a request already closed, changes nothing.
            if (!ch || !sameAddress(from, ch->st->addresses[ch->addrIndex])) {
                stray_ += 1;
                continue;
            }
            // Stored in the station's entry, so the next cycle, the writes and the text queries
            // start with the address that answered.
            ch->st->preferred = ch->addrIndex;
            apply(*ch, *d);
            ch->done = true;
            ++completed;
        }
        return completed;
    }

    void apply(const Chunk &ch, const Datagram &d) {
        // Just the state is replaced; the value and quality of the last good answer remain in the
        // record.
        if (d.header.status == stReadRefused) {
            std::lock_guard l(lock);
            // Tested under the lock at the moment of writing, because the group may have been
            // suspended after the request was sent.
            if (suspended.load())
                return;
            for (size_t k = 0; k < ch.count; ++k)
                if (alive(ch.first + k))
                    ptr_[ch.first + k]->State = psNoReadPermission;
            return;
        }
        // Another error is counted and leaves the records as they were. The request still counts
        // as answered and is not repeated in this cycle.
        if (d.header.status != stOk) {
            errorCount += 1;
            return;
        }
        std::lock_guard l(lock);
        if (suspended.load())
            return; // playback writes these records itself
        // No record added or removed since the requests were built: every one is still in place.
        const bool intact = builtGeneration_ == generation_;
        // Fields taken straight from the datagram (no copy of the whole item first).
        const char *items = reinterpret_cast<const char *>(d.items);
        static_assert(offsetof(Item, state) == 0 && offsetof(TPasspState, Head) == 0);
        // The chunk's heads and records, taken once (the copies into records could alias them).
        const uint64_t *const heads = head_.data() + ch.first;
        TPasspState *const *const records = ptr_.data() + ch.first;
        const size_t asked = ch.count;
        const char *const end = items + size_t(d.count) * kItemSize;
        // Items are placed by the index they carry, so an answer may hold fewer items or have them
        // in another order. A record without an item keeps its old state.
        for (const char *item = items; item != end; item += kItemSize) {
            // Copied out byte by byte because the field may lie at an odd address in the datagram.
            uint16_t index;
            std::memcpy(&index, item + offsetof(Item, index), sizeof(index));
            if (index >= asked) [[unlikely]]
                continue;
            // The head as asked (the usual answer) is the same passport; any other is compared.
            if ((headWord(item) ^ heads[index]) & kHeadBits) [[unlikely]] {
                // Heads can differ in bytes and still name the same passport. The copy below then
                // takes the answer's head into the record, headsKept() notices it, and the next
                // cycle builds its requests with the new head.
                TPasspHead head;
                std::memcpy(&head, item, sizeof(head));
                if (!samePassport(head, headAt(ch.first + index)))
                    continue;
            }
            if (!intact && !alive(ch.first + index)) [[unlikely]]
                continue;
            // Replaces the whole state, head included, in one copy under the lock, so readers who
            // take that lock see either the old state or the new one.
            std::memcpy(records[index], item, sizeof(TPasspState));
        }
    }

    // Still the same record in the same slot (not deleted during the cycle). Caller holds the lock.
    bool alive(size_t s) const { return slot_[s] < records_.size() && records_[slot_[s]] == ptr_[s]; }

    // Sets quality and state but leaves the last value. fixedStateText() recognises exactly this
    // pair as a lost connection. The lock is taken here, so the caller must not hold it.
    void markNoAnswer(size_t first, size_t count) {
        std::lock_guard l(lock);
        if (suspended.load())
            return;
        for (size_t s = first; s < first + count; ++s) {
            if (!alive(s))
                continue;
            ptr_[s]->Quality = kQualityNoAnswer;
            ptr_[s]->State = psNoServer;
        }
    }

    const acqclnt::StationTable &stations_;
    int fd_;
    uint16_t port_;
    void *user_;
    TGroupCycleProc before_, after_;

    std::thread thread_;
    std::mutex waitMutex_;
    std::condition_variable cv_;
    bool wake_ = false;
    bool terminate_ = false;

    // The cycle's records and requests (rebuild()), guarded by lock; a steady cycle allocates nothing.
    uint64_t generation_ = 0;           // counts the changes of records_
    uint64_t builtGeneration_ = ~0ull;  // the generation the requests were built for
    // This pointer, slot_ and head_ run in parallel: position k means the same record in each of
    // them.
    std::vector<TPasspState *> ptr_;    // in request order
    std::vector<size_t> slot_;          // their slots in records_
    std::vector<uint64_t> head_;        // their heads when the requests were built (headWord)
    std::vector<std::pair<size_t, size_t>> unreachable_; // runs of ptr_ with no station to ask
    uint32_t bucket_[256] = {};
    std::vector<Chunk> chunks_;
    std::vector<char> requests_, recvBuffer_;
    int receiveTimeoutMs_ = 0; // the socket's SO_RCVTIMEO; 0 none set
    uint64_t malformed_ = 0, stray_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Texts of states, asked of the stations' servers and kept per station. The display's calls
// answer from the cache at once and leave the asking to a background thread, which also
// refreshes a known text now and then; a write's refusal asks at once, within the station's
// time-out, when the text is not known yet.
class ErrorTexts {
public:
    explicit ErrorTexts(const acqclnt::StationTable &stations) : stations_(stations) {
        // thread_ is the last member, so the mutex, the queue and the cache exist before run()
        // uses them.
        thread_ = std::thread([this] { run(); });
    }
    // Queries still in the queue are dropped. One that is being asked ends after its current
    // attempt at the latest, because ask() looks at stop_ between attempts.
    ~ErrorTexts() {
        {
            std::lock_guard l(mutex_);
            stop_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

    // A known text at once; a refresh is queued when it is older than kRefreshMs. An unknown
    // one is asked in the background and a placeholder is returned meanwhile.
    std::string text(const TPasspState &s) {
        std::lock_guard l(mutex_);
        // Creates an empty entry on the first question about this key, so the times and flags
        // below start from zero.
        Entry &e = cache_[textKey(s)];
        const int64_t now = nowMs();
        if (e.known) {
            // refreshAt moves on when the query is queued and not when it is answered, so a failed
            // refresh is tried again 3 s after it was queued at the earliest. The old text is
            // returned meanwhile.
            if (now >= e.refreshAt && !e.queued) {
                e.refreshAt = now + kRefreshMs;
                e.queued = true;
                queue_.push_back(s);
                cv_.notify_all();
            }
            return e.text;
        }
        // Asked at time 0, the entry shows the placeholder and retryAt is 30000. If the worker
        // gives up at 2000, the entry gets the failure text and retryAt becomes 32000; until then
        // calls just return that text.
        if (now < e.retryAt || e.queued)
            return e.text;
        e.text = "AcqSrvClnt: Код состояния параметра " + std::to_string(s.State) + " (описание запрошено у сервера)";
        e.retryAt = now + kRetryMs;
        e.queued = true;
        queue_.push_back(s);
        cv_.notify_all();
        return e.text;
    }

    // The text itself: from the cache when known, else asked of the station's server at once
    // (one request, waiting up to the station's time-out).
    std::string textNow(const TPasspState &s) {
        {
            std::lock_guard l(mutex_);
            auto it = cache_.find(textKey(s));
            if (it != cache_.end() && it->second.known)
                return it->second.text;
        }
        uint16_t port = 0;
        // A socket of its own, since answers to this query must not end up with the background
        // thread. The mutex is free during the wait, so text() does not block.
        int fd = openReceiveSocket(port);
        std::vector<char> buf(kMaxDatagram + 2 + kMaxTextSize + 16);
        std::string answer;
        const bool ok = fd >= 0 && ask(fd, s, buf, answer, 1);
        if (fd >= 0)
            ::close(fd);
        // The failure is not put into the cache, so the next call asks again.
        if (!ok)
            return failedText(s);
        std::lock_guard l(mutex_);
        // The entry is looked up anew because the mutex was released. queued is left alone: a
        // query in the queue for the same key clears it itself.
        Entry &e = cache_[textKey(s)];
        e.text = answer;
        e.known = true;
        e.refreshAt = nowMs() + kRefreshMs;
        return answer;
    }

private:
    static constexpr int64_t kRefreshMs = 3000; // a known text is asked again when used after this
    static constexpr int64_t kRetryMs = 30000;  // an unanswered query is not repeated before this

    struct Entry {
        std::string text;
        bool known = false;
        bool queued = false;
        int64_t retryAt = 0;
        int64_t refreshAt = 0;
    };

    static std::string failedText(const TPasspState &s) {
        return "AcqSrvClnt: Не удалось получить от сервера описание состояния " + std::to_string(s.State);
    }

    void run() {
        uint16_t port = 0;
        int fd = openReceiveSocket(port);
        std::vector<char> buf(kMaxDatagram + 2 + kMaxTextSize + 16);
        while (true) {
            TPasspState s;
            {
                std::unique_lock l(mutex_);
                // stop_ is tested before the queue is used, so stopping wins over waiting queries.
                cv_.wait(l, [this] { return stop_ || !queue_.empty(); });
                if (stop_)
                    break;
                s = queue_.front();
                queue_.pop_front();
            }
            std::string answer;
            // Without a socket each query fails at once, and the callers get the failure text in
            // place of a lasting placeholder.
            bool ok = fd >= 0 && ask(fd, s, buf, answer, kReadResends + 1);
            std::lock_guard l(mutex_);
            Entry &e = cache_[textKey(s)];
            // Cleared whatever the outcome, otherwise this text could never be queued again.
            e.queued = false;
            if (ok) {
                e.text = answer;
                e.known = true;
                e.refreshAt = nowMs() + kRefreshMs;
            } else if (!e.known) { // a failed refresh keeps the text it had
                e.text = failedText(s);
                e.retryAt = nowMs() + kRetryMs;
            }
        }
        if (fd >= 0)
            ::close(fd);
    }

    // Returns true with the text in answer, or false when no address answered in time. The caller
    // must not hold mutex_, which is taken between the attempts.
    bool ask(int fd, const TPasspState &s, std::vector<char> &buf, std::string &answer, int attempts) {
        const acqclnt::ClientStation *st = stations_.find(s.Head.StationID);
        if (!st || st->addresses.empty())
            return false;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            // Begins with the preferred address and moves on with each attempt: with two addresses
            // and 1 preferred, the order is 1, 0, 1.
            const sockaddr_in &to = st->addresses[(st->preferred.load() + size_t(attempt)) % st->addresses.size()];
            Header h;
            uint32_t id = randomId();
            initHeader(h, cmdErrorText, id, s.Head.StationID, 1);
            Item it{};
            // The whole state goes to the server, which needs more than the number to choose the
            // text.
            it.state = s;
            char out[kHeaderSize + kItemSize];
            std::memcpy(out, &h, kHeaderSize);
            std::memcpy(out + kHeaderSize, &it, kItemSize);
            ::sendto(fd, out, sizeof(out), 0, reinterpret_cast<const sockaddr *>(&to), sizeof(to));
            int64_t deadline = nowMs() + std::max(1, st->timeoutMs);
            while (nowMs() < deadline) {
                pollfd pfd{fd, POLLIN, 0};
                // At least 1 ms, so that the rounding of the last millisecond does not turn the
                // loop into a spin. A time-out or an interruption goes back to the test of the
                // deadline.
                if (::poll(&pfd, 1, static_cast<int>(std::max<int64_t>(1, deadline - nowMs()))) <= 0)
                    continue;
                sockaddr_in from{};
                socklen_t fl = sizeof(from);
                ssize_t got = ::recvfrom(fd, buf.data(), buf.size(), MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr *>(&from), &fl);
                // Foreign senders, and late answers with another id, are passed over without
                // ending the wait.
                if (got <= 0 || !sameAddress(from, to))
                    continue;
                auto d = parse(buf.data(), size_t(got));
                if (!d || d->header.requestId != id || d->header.command != (cmdErrorText | kAnswerBit))
                    continue;
                // The server did answer, so another attempt or address is not tried.
                if (d->header.status != stOk)
                    return false;
                answer = platform::fromCp1251(d->text);
                return true;
            }
            std::lock_guard l(mutex_);
            if (stop_)
                return false;
        }
        return false;
    }

    const acqclnt::StationTable &stations_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<TPasspState> queue_;
    std::unordered_map<uint32_t, Entry> cache_;
    bool stop_ = false;
    std::thread thread_;
};

// ---------------------------------------------------------------------------------------------
enum class WriteOutcome {
    // Refused means that the server does not let this client write, and the record stays as it
    // was. Rejected means that the passport itself did not take the value, and the record then
    // holds the state with the reason. ServerError is any other error status.
    Written, NotInitialised, NilRecord, UnknownStation, Busy, SocketMode, SendError, WaitError, ReceiveError,
    WrongAnswer, Refused, Rejected, ServerError, NoAnswer
};

class Library {
public:
    // Declared first and so destroyed last: the groups and errorTexts refer to it from their
    // threads. It is filled before they are created and read without a lock.
    acqclnt::StationTable stations;
    // Where a group's lock is needed together with this one, this one is taken first. The reverse
    // order would allow a deadlock.
    std::mutex mutex; // guards groups and the record registry
    // A handle is an index into this vector. A deleted group leaves a null slot, so the other
    // handles stay valid.
    std::vector<std::shared_ptr<Group>> groups;
    // One record may be in several groups, hence the multimap. The weak pointers keep an entry
    // from holding a deleted group alive.
    std::unordered_multimap<const TPasspState *, std::weak_ptr<Group>> registry;
    std::unique_ptr<ErrorTexts> errorTexts;
    std::mutex writeMutex;

    // Gives null for a handle out of range or already deleted. The returned pointer keeps the
    // group alive for the length of the call, even if another thread deletes it meanwhile.
    std::shared_ptr<Group> group(int32_t handle) {
        std::lock_guard l(mutex);
        if (handle < 0 || size_t(handle) >= groups.size())
            return nullptr;
        return groups[size_t(handle)];
    }

    // Caller holds mutex. Entries of this record whose group no longer exists are removed along
    // the way.
    void unregister(const TPasspState *record, const Group *g) {
        auto range = registry.equal_range(record);
        for (auto it = range.first; it != range.second;) {
            auto sp = it->second.lock();
            if (!sp || sp.get() == g)
                it = registry.erase(it);
            else
                ++it;
        }
    }

    // Sends one record to its station and waits for the matching answer. The write is sent once
    // and not repeated, so a lost answer ends as NoAnswer although the server may have carried it
    // out.
    WriteOutcome write(TPasspState *record, int64_t timeoutMs, TWaitProc waitProc, bool tryOnly) {
        if (!record)
            return WriteOutcome::NilRecord;
        const acqclnt::ClientStation *st = stations.find(record->Head.StationID);
        if (!st || st->addresses.empty())
            return WriteOutcome::UnknownStation;
        std::unique_lock wl(writeMutex, std::defer_lock);
        // With tryOnly a write under way on another thread is reported as Busy at once; otherwise
        // this call waits for its turn, which does not count towards timeoutMs.
        if (tryOnly) {
            if (!wl.try_lock())
                return WriteOutcome::Busy;
        } else {
            wl.lock();
        }
        // Opened by the first write and kept for the later ones, under writeMutex. After a failure
        // the next write tries again.
        if (writeFd_ < 0)
            writeFd_ = openReceiveSocket(writePort_);
        if (writeFd_ < 0)
            return WriteOutcome::SendError;
        if (!setNonBlocking(writeFd_))
            return WriteOutcome::SocketMode;
        // Drop whatever a timed-out earlier write left behind.
        char drain[64];
        while (::recv(writeFd_, drain, sizeof(drain), MSG_DONTWAIT) >= 0) {
        }

        sockaddr_in to = st->addresses[st->preferred.load() % st->addresses.size()];
        // Writes go to the port after the one for reads: 25923 becomes 25924. The sum is made in
        // host byte order and turned back, since adding to the network form would change the wrong
        // byte.
        to.sin_port = htons(static_cast<uint16_t>(ntohs(to.sin_port) + 1));
        Header h;
        uint32_t id = randomId();
        initHeader(h, cmdWrite, id, record->Head.StationID, 1);
        h.clientPort = writePort_;
        Item it{};
        it.state = *record;
        char out[kHeaderSize + kItemSize];
        std::memcpy(out, &h, kHeaderSize);
        std::memcpy(out + kHeaderSize, &it, kItemSize);
        if (::sendto(writeFd_, out, sizeof(out), 0, reinterpret_cast<const sockaddr *>(&to), sizeof(to)) < 0)
            return WriteOutcome::SendError;

        std::vector<char> buf(kHeaderSize + kItemSize + 64);
        int64_t deadline = nowMs() + timeoutMs;
        while (true) {
            int64_t left = deadline - nowMs();
            if (left <= 0)
                return WriteOutcome::NoAnswer;
            pollfd pfd{writeFd_, POLLIN, 0};
            // Short slices of 50 ms with a callback, so that it is called regularly; 1 s without
            // one. The remaining time shortens the last slice.
            int r = ::poll(&pfd, 1, static_cast<int>(std::min<int64_t>(left, waitProc ? 50 : 1000)));
            if (r < 0) {
                if (errno == EINTR)
                    continue;
                return WriteOutcome::WaitError;
            }
            if (r == 0) {
                // Called after each slice without an answer and with writeMutex still held, so a
                // write with tryOnly on another thread gets Busy meanwhile.
                if (waitProc)
                    platform::guardedCall("write wait callback", kModule, 0, [&] { waitProc(); return 0; });
                continue;
            }
            sockaddr_in from{};
            socklen_t fl = sizeof(from);
            ssize_t got = ::recvfrom(writeFd_, buf.data(), buf.size(), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr *>(&from), &fl);
            if (got < 0) {
                // The datagram that poll() announced may be gone by now; that is no error and the
                // wait goes on.
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                    continue;
                return WriteOutcome::ReceiveError;
            }
            if (!sameAddress(from, to))
                continue; // not from the server we asked
            auto d = parse(buf.data(), size_t(got));
            // The id is tested before the command, so a late answer is skipped and not taken for a
            // wrong one. A datagram from the right server that does not parse ends the write
            // below.
            if (d && d->header.requestId != id)
                continue; // the late answer of an earlier write
            if (!d || d->header.command != (cmdWrite | kAnswerBit))
                return WriteOutcome::WrongAnswer;
            if (d->header.status == stWriteRefused)
                return WriteOutcome::Refused;
            if (d->header.status != stOk && d->header.status != stWriteRejected)
                return WriteOutcome::ServerError;
            if (d->count != 1)
                return WriteOutcome::WrongAnswer;
            Item ans = d->item(0);
            // Answers for another passport must not overwrite the caller's record.
            if (!samePassport(ans.state.Head, record->Head))
                return WriteOutcome::WrongAnswer;
            // The single place where the record is changed. The returns above leave it as the
            // caller filled it.
            std::memcpy(record, &ans.state, sizeof(TPasspState));
            // Rejected: the record now holds the state that tells why.
            return d->header.status == stOk ? WriteOutcome::Written : WriteOutcome::Rejected;
        }
    }

    ~Library() {
        if (writeFd_ >= 0)
            ::close(writeFd_);
    }

private:
    int writeFd_ = -1;
    uint16_t writePort_ = 0;
};

std::mutex gLibMutex;
std::shared_ptr<Library> gLib;

// Hands out a counted copy, so a library taken out by DEINITIALIZE lives on until the calls that
// are using it return.
std::shared_ptr<Library> lib() {
    std::lock_guard l(gLibMutex);
    return gLib;
}

// The fixed texts of a state, or empty when the station's server gives it.
std::string fixedStateText(const TPasspState &s, const std::shared_ptr<Library> &l) {
    // Tested first, so a good state gets its text even when its station is not in the list.
    if (s.State == 0)
        return "AcqSrvClnt: Состояние параметра в норме";
    // Both fields must match the pair set by markNoAnswer(). The same state with another quality
    // goes on to the server's own text.
    if (s.Quality == kQualityNoAnswer && s.State == psNoServer)
        return "AcqSrvClnt: Нет связи с Сервером Доступа к Данным !";
    if (s.State == psNoReadPermission)
        return "AcqSrvClnt: На сервере нет разрешения для данной станции на чтение параметров !";
    // Without an address nobody can be asked, so this is answered here and does not go to the text
    // cache.
    const acqclnt::ClientStation *st = l->stations.find(s.Head.StationID);
    if (!st || st->addresses.empty())
        return "AcqSrvClnt: Станция " + std::to_string(s.Head.StationID) + " не найдена в списке станций";
    return {};
}

// For the display: never waits for a server.
std::string stateText(const TPasspState &s, const std::shared_ptr<Library> &l) {
    std::string fixed = fixedStateText(s, l);
    return fixed.empty() ? l->errorTexts->text(s) : fixed;
}

// For a write's outcome: the server's text itself, asked within the station's time-out.
std::string stateTextNow(const TPasspState &s, const std::shared_ptr<Library> &l) {
    std::string fixed = fixedStateText(s, l);
    return fixed.empty() ? l->errorTexts->textNow(s) : fixed;
}

// Wraps the body of an export. -666 is the fallback handed to guardedCall, chosen apart from the
// codes that the exports return themselves.
template <class F> int32_t guarded(const char *name, F &&f) {
    return platform::guardedCall(name, kModule, int32_t(-666), std::forward<F>(f));
}

} // namespace

extern "C" {

int32_t INITIALIZE(intptr_t, const TAcqSrvClntInit *init) {
    return guarded("INITIALIZE", [&]() -> int32_t {
        // A missing file name gives -1 and a list that cannot be loaded gives -2. In both cases
        // the library stays uninitialised and the call can be repeated.
        if (!init || !init->ProjectFile)
            return -1;
        std::lock_guard l(gLibMutex);
        // A repeated call succeeds and keeps the stations already loaded, also when it names
        // another project file.
        if (gLib)
            return 0;
        auto nl = std::make_shared<Library>();
        std::string error;
        if (!nl->stations.load(init->ProjectFile, &error)) {
            platform::log::error("AcqSrvClnt: " + error);
            return -2;
        }
        // Created after the load, because its thread reads the table without a lock. gLib is set
        // last, so other calls never see a half-built library.
        nl->errorTexts = std::make_unique<ErrorTexts>(nl->stations);
        gLib = nl;
        return 0;
    });
}

int32_t DEINITIALIZE(intptr_t) {
    return guarded("DEINITIALIZE", [&]() -> int32_t {
        std::shared_ptr<Library> old;
        {
            std::lock_guard l(gLibMutex);
            // Later calls find no library from here on, while those already running keep their own
            // reference.
            old.swap(gLib);
        }
        if (!old)
            return -1;
        std::vector<std::shared_ptr<Group>> groups;
        {
            std::lock_guard l(old->mutex);
            // Taken out under the mutex but destroyed after it is released: the destructor joins a
            // thread whose callback may be waiting for that mutex in an export.
            groups.swap(old->groups);
            old->registry.clear();
        }
        groups.clear(); // stops every group thread
        return 0;
    });
}

// Returns a handle of 0 or more, or -1 without a library, a free port or a valid period. The group
// stays idle until RESUMEGROUP, so records can be added first.
int32_t CREATEGROUP2(intptr_t, int32_t periodMs, void *userParam, TGroupCycleProc beforeCycle,
                     TGroupCycleProc afterCycle) {
    return guarded("CREATEGROUP2", [&]() -> int32_t {
        auto l = lib();
        if (!l || periodMs < 0)
            return -1;
        uint16_t port = 0;
        int fd = openReceiveSocket(port);
        if (fd < 0)
            return -1;
        auto g = std::make_shared<Group>(l->stations, fd, port, periodMs, userParam, beforeCycle, afterCycle);
        std::lock_guard lk(l->mutex);
        // The lowest free handle is used again: with groups 0, 1 and 2, deleting 1 makes the next
        // new group 1. A handle must therefore not be used after DELETEGROUP.
        for (size_t i = 0; i < l->groups.size(); ++i)
            if (!l->groups[i]) {
                l->groups[i] = g;
                return static_cast<int32_t>(i);
            }
        l->groups.push_back(g);
        return static_cast<int32_t>(l->groups.size() - 1);
    });
}

int32_t CREATEGROUP(intptr_t window, int32_t periodMs) {
    return CREATEGROUP2(window, periodMs, nullptr, nullptr, nullptr);
}

int32_t DELETEGROUP(intptr_t, int32_t group) {
    return guarded("DELETEGROUP", [&]() -> int32_t {
        auto l = lib();
        if (!l)
            return -1;
        std::shared_ptr<Group> g;
        {
            std::lock_guard lk(l->mutex);
            if (group < 0 || size_t(group) >= l->groups.size() || !l->groups[size_t(group)])
                return -1;
            // Taken out of the table first, so no new call finds the group. Its records are then
            // unregistered while the mutex is still held.
            g.swap(l->groups[size_t(group)]);
            for (const TPasspState *r : g->records())
                l->unregister(r, g.get());
        }
        // Done without the mutex, because a cycle callback may call an export that needs it while
        // the destructor waits for the thread.
        g.reset(); // waits for the thread
        return 0;
    });
}

int32_t CLEARGROUP(intptr_t, int32_t group) {
    return guarded("CLEARGROUP", [&]() -> int32_t {
        auto l = lib();
        auto g = l ? l->group(group) : nullptr;
        if (!g)
            return -1;
        // The group's lock is released again before the library's mutex is taken, which keeps the
        // order of the two locks.
        auto removed = g->clear();
        std::lock_guard lk(l->mutex);
        for (const TPasspState *r : removed)
            l->unregister(r, g.get());
        return 0;
    });
}

int32_t SUSPENDGROUP(intptr_t, int32_t group) {
    return guarded("SUSPENDGROUP", [&]() -> int32_t {
        auto l = lib();
        auto g = l ? l->group(group) : nullptr;
        if (!g)
            return -1;
        // Sets the flag without waiting for a cycle under way. apply() and markNoAnswer() test it
        // under the lock before they write into records.
        g->suspended = true;
        return 0;
    });
}

int32_t RESUMEGROUP(intptr_t, int32_t group) {
    return guarded("RESUMEGROUP", [&]() -> int32_t {
        auto l = lib();
        auto g = l ? l->group(group) : nullptr;
        if (!g)
            return -1;
        // The flag is cleared before the wake. The other way round, the thread could wake, still
        // find itself suspended and sleep for another whole period.
        g->suspended = false;
        g->wake();
        return 0;
    });
}

int32_t NEEDSTART(intptr_t, int32_t group) {
    return guarded("NEEDSTART", [&]() -> int32_t {
        auto l = lib();
        auto g = l ? l->group(group) : nullptr;
        if (!g)
            return -1;
        // Starts the next cycle without waiting for the rest of the period. In a suspended group
        // the thread wakes but polls nothing.
        g->wake();
        return 0;
    });
}

int32_t ADDPASSPORT(intptr_t, int32_t group, TPasspState *record) {
    return guarded("ADDPASSPORT", [&]() -> int32_t {
        auto l = lib();
        auto g = l ? l->group(group) : nullptr;
        if (!g || !record)
            return -1;
        // The record joins the group first and the registry second, each under its own lock.
        // Adding the same record again changes neither and returns 0.
        g->add(record);
        std::lock_guard lk(l->mutex);
        auto range = l->registry.equal_range(record);
        // Looks for an entry of this group among those of the record, so that each pair is
        // registered once.
        for (auto it = range.first; it != range.second; ++it)
            if (it->second.lock() == g)
                return 0;
        l->registry.emplace(record, g);
        return 0;
    });
}

int32_t DELETEPASSPORT(intptr_t, int32_t group, TPasspState *record) {
    return guarded("DELETEPASSPORT", [&]() -> int32_t {
        auto l = lib();
        auto g = l ? l->group(group) : nullptr;
        // A record that is not in the group gives -1, and the registry is not touched.
        if (!g || !record || !g->remove(record))
            return -1;
        std::lock_guard lk(l->mutex);
        l->unregister(record, g.get());
        return 0;
    });
}

int32_t SETPERIODOPROS(intptr_t, int32_t group, int32_t periodMs) {
    return guarded("SETPERIODOPROS", [&]() -> int32_t {
        auto l = lib();
        auto g = l ? l->group(group) : nullptr;
        if (!g || periodMs < 0)
            return -1;
        // Read when the thread works out its next wait, so a wait already begun keeps its old
        // length. 0 is allowed and then means the 10 ms minimum.
        g->period_ = periodMs;
        return 0;
    });
}

// Each of the three pointers may be null and is then skipped. On -1 nothing is written. The cycle
// time is that of the last finished poll, 0 before the first.
int32_t GETINFOOPROS(intptr_t, int32_t group, int32_t *cycleMs, int32_t *recordCount, int32_t *errorCount) {
    return guarded("GETINFOOPROS", [&]() -> int32_t {
        auto l = lib();
        auto g = l ? l->group(group) : nullptr;
        if (!g)
            return -1;
        if (cycleMs)
            *cycleMs = g->lastCycleMs;
        if (recordCount)
            *recordCount = g->recordCount();
        if (errorCount)
            *errorCount = g->errorCount;
        return 0;
    });
}

namespace {
// WRITEPASSPORT's result codes of a write outcome.
int32_t writeCode(WriteOutcome o) {
    switch (o) {
    case WriteOutcome::Written: return 0;
    case WriteOutcome::NotInitialised: return 1;
    case WriteOutcome::NilRecord: return 2;
    case WriteOutcome::UnknownStation: return 3;
    case WriteOutcome::SendError:
    case WriteOutcome::SocketMode: return 4;
    case WriteOutcome::WaitError:
    case WriteOutcome::Busy: return 5;
    case WriteOutcome::ReceiveError: return 6;
    case WriteOutcome::WrongAnswer: return 7;
    case WriteOutcome::Refused:
    case WriteOutcome::Rejected:
    case WriteOutcome::ServerError: return 8;
    case WriteOutcome::NoAnswer: return 10;
    }
    // Reached just for a value outside the enumeration; treated like a wrong answer.
    return 7;
}
} // namespace

int32_t WRITEPASSPORT(intptr_t, TPasspState *record) {
    // Waits for other writes to finish, then up to 2 s for the answer. A null record gives 2.
    return guarded("WRITEPASSPORT", [&]() -> int32_t {
        auto l = lib();
        return l ? writeCode(l->write(record, 2000, nullptr, false)) : 1;
    });
}

int32_t WRITEPASSPORTWAIT(intptr_t, TPasspState *record, int32_t maxWaitMs) {
    return guarded("WRITEPASSPORTWAIT", [&]() -> int32_t {
        auto l = lib();
        if (!l)
            return 1;
        const acqclnt::ClientStation *st = record ? l->stations.find(record->Head.StationID) : nullptr;
        // The smaller of the station's time-out and maxWaitMs, but at least 1 ms. With a time-out
        // of 500, a limit of 200 gives 200, 900 gives 500 and 0 gives 1.
        const int64_t wait = std::max(1, std::min(st ? st->timeoutMs : 2000, maxWaitMs));
        return writeCode(l->write(record, wait, nullptr, false));
    });
}

// Returns null on success, otherwise a windows-1251 text in the calling thread's buffer. It does
// not queue behind another write but reports that the procedure is busy.
const char *WRITEPASSPORT2(intptr_t, TPasspState *record, int32_t timeoutSeconds, TWaitProc waitProc) {
    return platform::guardedCall("WRITEPASSPORT2", kModule, static_cast<const char *>(nullptr),
                                 [&]() -> const char * {
        auto l = lib();
        if (!l)
            return returnText("Библиотека не инициализирована");
        if (timeoutSeconds < 1)
            return returnText("Время ожидания ответа задано меньше 1 секунды");
        WriteOutcome o = l->write(record, int64_t(timeoutSeconds) * 1000, waitProc, true);
        switch (o) {
        case WriteOutcome::Written:
            // The server took the write, but the state it sent back decides: 0 to 4 count as
            // success, from 5 upward the text of the state is returned.
            if (record->State < 5)
                return nullptr;
            return returnText(stateTextNow(*record, l));
        // The record already holds the rejecting state. Its text may have to be fetched, so the
        // call can last longer than timeoutSeconds by the station's time-out.
        case WriteOutcome::Rejected: return returnText(stateTextNow(*record, l));
        case WriteOutcome::NotInitialised: return returnText("Библиотека не инициализирована");
        case WriteOutcome::NilRecord: return returnText("Переданный указатель равен нулю");
        case WriteOutcome::UnknownStation: return returnText("Не найдено описание соответствующей станции");
        case WriteOutcome::Busy: return returnText("Процедура записи состояния паспорта занята");
        case WriteOutcome::SocketMode:
            return returnText("Ошибка при переводе приемного сокета в неблокирующий режим");
        case WriteOutcome::SendError: return returnText("Ошибка при отправке запроса (sendto)");
        case WriteOutcome::WaitError: return returnText("Ошибка при ожидании ответа (select)");
        case WriteOutcome::ReceiveError: return returnText("Ошибка при приеме ответа (recvfrom)");
        case WriteOutcome::WrongAnswer: return returnText("Неправильный формат пришедшего ответа");
        case WriteOutcome::Refused: return returnText("Сервер блокировал запись. Запрещенный IP-адрес клиента.");
        case WriteOutcome::ServerError: return returnText("Сервер возвратил ошибку. Запись значения невозможна.");
        case WriteOutcome::NoAnswer: return returnText("Нет ответа от СДД");
        }
        return returnText("Неправильный формат пришедшего ответа");
    });
}

int32_t READHISTORYPASSPORT(intptr_t, TPasspState *, double, double) {
    return guarded("READHISTORYPASSPORT", [] {
        // History is refused with -1 and a line in the log, whatever the arguments are.
        platform::log::warning("AcqSrvClnt: READHISTORYPASSPORT is not served by this library");
        return int32_t(-1);
    });
}

const char *GETPASSPORTERROR(intptr_t, const TPasspState *record) {
    return platform::guardedCall("GETPASSPORTERROR", kModule, static_cast<const char *>(nullptr),
                                 [&]() -> const char * {
        auto l = lib();
        if (!l)
            return returnText("AcqSrvClnt: Библиотека не инициализирована");
        if (!record)
            return returnText("AcqSrvClnt: Передан пустой указатель на состояние параметра");
        TPasspState copy;
        // Works on a copy taken under the group's lock, so quality and state belong to the same
        // answer and are not read while a poll writes them.
        COPYPASSPORTSTATE(0, record, &copy);
        return returnText(stateText(copy, l));
    });
}

const char *GETPASSPORTERRORNOW(intptr_t, const TPasspState *record) {
    return platform::guardedCall("GETPASSPORTERRORNOW", kModule, static_cast<const char *>(nullptr),
                                 [&]() -> const char * {
        auto l = lib();
        if (!l)
            return returnText("AcqSrvClnt: Библиотека не инициализирована");
        if (!record)
            return returnText("AcqSrvClnt: Передан пустой указатель на состояние параметра");
        TPasspState copy;
        COPYPASSPORTSTATE(0, record, &copy);
        // Unlike GETPASSPORTERROR, this may block for the station's time-out when the text is not
        // in the cache, so it does not suit a display loop.
        return returnText(stateTextNow(copy, l));
    });
}

int32_t COPYPASSPORTSTATE(intptr_t, const TPasspState *record, TPasspState *out) {
    return guarded("COPYPASSPORTSTATE", [&]() -> int32_t {
        if (!record || !out)
            return -1;
        std::shared_ptr<Group> g;
        if (auto l = lib()) {
            // The mutex covers just the search in the registry. It is released before the group's
            // lock is taken, and the shared pointer keeps the group alive in between.
            std::lock_guard lk(l->mutex);
            auto it = l->registry.find(record);
            if (it != l->registry.end())
                g = it->second.lock();
        }
        if (g) {
            std::lock_guard gl(g->lock);
            std::memcpy(out, record, sizeof(TPasspState));
        } else {
            // A record that is in no group has no polling thread writing to it from here, so a
            // plain copy does. The same path serves an uninitialised library.
            std::memcpy(out, record, sizeof(TPasspState));
        }
        return 0;
    });
}

int32_t COPYGROUPSTATES(intptr_t, int32_t group, const TPasspState *const *records, TPasspState *const *out,
                        int32_t count) {
    return guarded("COPYGROUPSTATES", [&]() -> int32_t {
        // Null arrays are accepted with a count of 0. A null entry in either array skips that pair
        // and leaves its output as it was.
        if (count < 0 || (count > 0 && (!records || !out)))
            return -1;
        auto l = lib();
        auto g = l ? l->group(group) : nullptr;
        if (!g)
            return -1;
        // One lock for the whole list makes it cheaper than single copies, and no answer is
        // applied halfway through. The records should belong to this group, since other groups
        // write theirs under another lock.
        std::lock_guard gl(g->lock);
        for (int32_t i = 0; i < count; ++i)
            if (records[i] && out[i])
                std::memcpy(out[i], records[i], sizeof(TPasspState));
        return 0;
    });
}

} // extern "C"
