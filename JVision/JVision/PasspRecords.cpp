/*
 * Makes passport records and finds the active ones through a packed 64-bit key. RetireAll takes
 * records off that index but leaves them allocated for their holders, while Clear destroys them.
 * Each of these changes raises the generation number.
 */
#include "PasspRecords.h"

#include "AcqSrvClntDLL.h"

#include <algorithm>
#include <cstring>

namespace jv {

void copyRecordState(const TPasspHandleRecord *record, TPasspState &out) {
    if (!record)
        return;
    if (AcqSrvClntDLL::COPYPASSPORTSTATE && AcqSrvClntDLL::COPYPASSPORTSTATE(0, &record->State, &out) == 0)
        return;
    std::memcpy(&out, &record->State, sizeof(TPasspState));
}

// Station 1, type 222, group 2, number 5 give 0x1DE020005; for types other than 222 and 223 the
// group byte stays zero.
uint64_t TPasspRecordList::keyOf(const TPasspHead &h) {
    const bool controller = h.PasspType == 222 || h.PasspType == 223;
    return (uint64_t(h.StationID) << 32) | (uint64_t(h.PasspType) << 24) | (uint64_t(controller ? h.GroupID : 0) << 16) |
           uint64_t(h.PasspID);
}

TPasspHandleRecord *TPasspRecordList::Find(const TPasspHead &head) const {
    auto it = byKey_.find(keyOf(head));
    return it == byKey_.end() ? nullptr : it->second;
}

TPasspHandleRecord *TPasspRecordList::Add(const TPasspHead &head) {
    TPasspState &state = states_.emplace_back();
    state.Head = head;
    state.State = psNotPolledYet;
    TPasspHandleRecord *p = &all_.emplace_back(state);
    active_.push_back(p);
    // emplace keeps an existing entry, so Find goes on returning the first record of a repeated
    // key.
    byKey_.emplace(keyOf(head), p);
    p->Owner = this;
    ++generation_;
    return p;
}

void TPasspRecordList::RetireAll() {
    for (TPasspHandleRecord *r : active_) {
        r->Retired = true;
        r->Owner = nullptr;
        r->State.State = psNotPolledYet;
    }
    active_.clear();
    byKey_.clear();
    ++generation_;
}

void TPasspRecordList::Clear() {
    active_.clear();
    byKey_.clear();
    // Records refer to their states, so they go first.
    all_.clear();
    states_.clear();
    ++generation_;
}

} // namespace jv
