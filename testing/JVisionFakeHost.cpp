#include "JVisionFakeHost.h"

namespace testing_support {

namespace fake_host {
QString describe(const QString &v) { return QLatin1Char('"') + v + QLatin1Char('"'); }
QString describe(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
QString describe(const TGUID &v) { return v.toString(); }
QString describe(const TPasspHead &v) {
    return QString::asprintf("$%02X$%02X$%02X$%04X", v.StationID, v.PasspType, v.GroupID, v.PasspID);
}
QString describe(const TPassp &v) { return describe(v.Head) + QStringLiteral(" state ") + QString::number(v.State); }
} // namespace fake_host

FakeHost::FakeHost() = default;
FakeHost::~FakeHost() = default;

void FakeHost::record(const char *method, QStringList args) {
    std::lock_guard<std::mutex> g(lock_);
    calls_.push_back({QString::fromLatin1(method), std::move(args)});
}

std::vector<FakeHost::Call> FakeHost::calls() const {
    std::lock_guard<std::mutex> g(lock_);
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
