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

TPasspHandleRecord *TPasspRecordList::Find(const TPasspHead &head) const {
    for (TPasspHandleRecord *r : active_)
        if (samePassport(r->State.Head, head))
            return r;
    return nullptr;
}

TPasspHandleRecord *TPasspRecordList::Add(const TPasspHead &head) {
    auto r = std::make_unique<TPasspHandleRecord>();
    r->State.Head = head;
    r->State.State = psNotPolledYet;
    TPasspHandleRecord *p = r.get();
    all_.push_back(std::move(r));
    active_.push_back(p);
    return p;
}

bool TPasspRecordList::IsActive(TPasspHandle handle) const {
    if (!handle || handle->Retired)
        return false;
    return std::find(active_.begin(), active_.end(), handle) != active_.end();
}

void TPasspRecordList::RetireAll() {
    for (TPasspHandleRecord *r : active_) {
        r->Retired = true;
        r->State.State = psNotPolledYet;
    }
    active_.clear();
}

} // namespace jv
