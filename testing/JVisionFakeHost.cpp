/*
 * Keeps the call log and the refused interface ids of the fake host. The methods generated in the
 * header call record() first, then look for a handler, then for a scripted answer. One
 * non-recursive mutex guards this state, and it is released before a handler runs, so a handler
 * may call the host again.
 */
#include "JVisionFakeHost.h"

#include <algorithm>

namespace testing_support {

namespace fake_host {
QString describe(const QString &v) { return QLatin1Char('"') + v + QLatin1Char('"'); }
QString describe(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
QString describe(const TGUID &v) { return v.toString(); }
QString describe(const TPasspHead &v) {
    // Fixed-width hexadecimal: station 1, type 2, group 3 and passport 10 give $01$02$03$000A.
    return QString::asprintf("$%02X$%02X$%02X$%04X", v.StationID, v.PasspType, v.GroupID, v.PasspID);
}
QString describe(const TPassp &v) { return describe(v.Head) + QStringLiteral(" state ") + QString::number(v.State); }
} // namespace fake_host

FakeHost::FakeHost() = default;
FakeHost::~FakeHost() = default;

void FakeHost::refuse(const TGUID &iid) {
    std::lock_guard<std::mutex> g(lock_);
    refused_.push_back(iid);
}

void FakeHost::allow(const TGUID &iid) {
    std::lock_guard<std::mutex> g(lock_);
    // Removes every equal entry, so one allow() undoes repeated refuse() calls.
    std::erase(refused_, iid);
}

int32_t FakeHost::QueryInterface(const TGUID &iid, void **obj) {
    {
        std::lock_guard<std::mutex> g(lock_);
        if (std::find(refused_.begin(), refused_.end(), iid) != refused_.end()) {
            if (obj)
                *obj = nullptr;
            return JVMOI::E_NOINTERFACE;
        }
    }
    // Reached with the lock released, as the base class runs code that must not be entered holding
    // it.
    return TJVHost::QueryInterface(iid, obj);
}

void FakeHost::record(const char *method, QStringList args) {
    std::lock_guard<std::mutex> g(lock_);
    calls_.push_back({QString::fromLatin1(method), std::move(args)});
}

std::vector<FakeHost::Call> FakeHost::calls() const {
    std::lock_guard<std::mutex> g(lock_);
    // Returns a copy, which calls logged later do not change.
    return calls_;
}

std::vector<FakeHost::Call> FakeHost::callsOf(const char *method) const {
    std::lock_guard<std::mutex> g(lock_);
    std::vector<Call> out;
    for (const Call &c : calls_)
        if (c.name == QLatin1String(method))
            out.push_back(c);
    return out;
}

void FakeHost::clearCalls() {
    std::lock_guard<std::mutex> g(lock_);
    calls_.clear();
}

} // namespace testing_support
