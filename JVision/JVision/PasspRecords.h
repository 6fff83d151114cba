#pragma once
// The passport records the HMI hands to objects (as TPasspHandle), with the 24-byte states it
// hands to the client library. A record stays allocated while its owner lives; a record no longer
// polled is retired (state 254, refused by the copy), never freed under a holder, so a stale
// handle can never match a new record.
#include "JVMOI.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace jv {
class TPasspRecordList;
}

struct TPasspHandleRecord {
    explicit TPasspHandleRecord(TPasspState &state) : State(state) {}
    // The state the client library writes to. The list keeps the states of its records side by
    // side, apart from the rest, so that reading a group's states touches few cache lines and the
    // main thread's writes below never share a line with the polling threads' writes.
    TPasspState &State;
    bool Retired = false;
    uint8_t Groups = 0; // the polling groups it was added to (bit 1 normal, bit 2 fast)
    const jv::TPasspRecordList *Owner = nullptr; // the list the record is active in
    // The state as the last read of a whole group copied it, and the number of that read.
    TPasspState Copy{};
    uint64_t CopyMark = 0;
};

namespace jv {

// The record's state copied under the lock of the group that fills it (COPYPASSPORTSTATE when the
// client library is bound; no writer exists otherwise).
void copyRecordState(const TPasspHandleRecord *record, TPasspState &out);

// Items made at the end only, in blocks that double up to 4 096 items: no item ever moves, and
// items made one after another lie side by side.
template <class T> class TStableBlocks {
  public:
    template <class... A> T &emplace_back(A &&...args) {
        if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
            std::vector<T> block;
            block.reserve(blocks_.empty() ? 64 : std::min<size_t>(blocks_.back().capacity() * 2, 4096));
            blocks_.push_back(std::move(block)); // a moved block keeps its items where they are
        }
        return blocks_.back().emplace_back(std::forward<A>(args)...);
    }
    void clear() { blocks_.clear(); }

  private:
    std::vector<std::vector<T>> blocks_;
};

class TPasspRecordList {
  public:
    // The active record of that passport (the group number counts for types 222 and 223 only).
    TPasspHandleRecord *Find(const TPasspHead &head) const;
    // A fresh active record: the head, state 254.
    TPasspHandleRecord *Add(const TPasspHead &head);
    // True when the handle is an active record of this list.
    bool IsActive(TPasspHandle handle) const { return handle && !handle->Retired && handle->Owner == this; }
    // Retires every active record (state 254); the memory stays until the list goes.
    void RetireAll();
    // Frees every record (the holders of the handles go with it).
    void Clear();
    // The active records, in the order they were made.
    const std::deque<TPasspHandleRecord *> &Active() const { return active_; }
    int ActiveCount() const { return static_cast<int>(active_.size()); }
    // Changes whenever a record is added, retired or freed.
    uint64_t Generation() const { return generation_; }

  private:
    // The passport's key: station, type, number, and the group for types 222 and 223 only.
    static uint64_t keyOf(const TPasspHead &head);
    TStableBlocks<TPasspState> states_;
    TStableBlocks<TPasspHandleRecord> all_;
    std::deque<TPasspHandleRecord *> active_;
    std::unordered_map<uint64_t, TPasspHandleRecord *> byKey_;
    uint64_t generation_ = 0;
};

} // namespace jv
