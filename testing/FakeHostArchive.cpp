#include "FakeHostArchive.h"

#include "Archive/TPR_access/TPR_access.h"
#include "Platform/Cp1251.h"
#include "Platform/ModuleLoader.h"
#include "TempProject.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace testing_support {

struct FakeHostArchive::State {
    platform::Module lib;
    std::string error;
    bool ok = false;
    std::atomic<int> delayMs{0};
    mutable std::mutex lock;
    std::vector<Request> log;
    std::function<void(const TParamDataRecord &)> recordHook; // set before the requests
#define FN(name) decltype(&::name) name = nullptr
    FN(INITIALIZE);
    FN(DEINITIALIZE);
    FN(GETDBINFO);
    FN(GETDBPARAMINFO);
    FN(GETDBPARAMBYPASSPEX);
    FN(GETDBPARAMSDATAUTC);
    FN(GETDBPARAMSLIMITEDDATAUTC);
    FN(GETDBPARAMSONESAMPLEEXUTC);
    FN(GETDBPARAMSINTEGRALUTC);
    FN(GETDBPARAMSINTEGRAL);
    FN(LOCALTIMETOUTC);
    FN(UTCTOLOCALTIME);
#undef FN

    void wait() const {
        if (int ms = delayMs.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    void add(Request r) {
        std::lock_guard<std::mutex> g(lock);
        log.push_back(std::move(r));
    }
};

namespace {
struct DataHop {
    TDataCallback callback;
    intptr_t user;
    const std::function<void(const TParamDataRecord &)> *hook;
};
uint8_t dataHop(void *user, const TParamDataRecord *r) {
    auto *h = static_cast<DataHop *>(user);
    if (*h->hook && r)
        (*h->hook)(*r);
    return h->callback(h->user, r) ? 1 : 0;
}
struct SampleHop {
    TSampleCallback callback;
    intptr_t user;
};
uint8_t sampleHop(void *user, const TSampleRecord *r) {
    auto *h = static_cast<SampleHop *>(user);
    return h->callback(h->user, r) ? 1 : 0;
}
struct IntegralHop {
    TIntegralCallback callback;
    intptr_t user;
};
uint8_t integralHop(void *user, const TIntegralRecord *r) {
    auto *h = static_cast<IntegralHop *>(user);
    return h->callback(h->user, r) ? 1 : 0;
}
std::string alias8(const QString &alias) { return platform::toCp1251(alias.toStdString()); }
} // namespace

FakeHostArchive::FakeHostArchive(FakeHost &host, const std::string &projectFile) : state_(std::make_shared<State>()) {
    State &s = *state_;
    if (!s.lib.load(binDir() + "/TPR_access.so")) {
        s.error = s.lib.error();
        return;
    }
#define B(name) s.name = s.lib.function<decltype(s.name)>(#name)
    B(INITIALIZE);
    B(DEINITIALIZE);
    B(GETDBINFO);
    B(GETDBPARAMINFO);
    B(GETDBPARAMBYPASSPEX);
    B(GETDBPARAMSDATAUTC);
    B(GETDBPARAMSLIMITEDDATAUTC);
    B(GETDBPARAMSONESAMPLEEXUTC);
    B(GETDBPARAMSINTEGRALUTC);
    B(GETDBPARAMSINTEGRAL);
    B(LOCALTIMETOUTC);
    B(UTCTOLOCALTIME);
#undef B
    if (!s.INITIALIZE || !s.DEINITIALIZE || !s.GETDBINFO || !s.GETDBPARAMINFO || !s.GETDBPARAMBYPASSPEX ||
        !s.GETDBPARAMSDATAUTC || !s.GETDBPARAMSLIMITEDDATAUTC || !s.GETDBPARAMSONESAMPLEEXUTC ||
        !s.GETDBPARAMSINTEGRALUTC || !s.GETDBPARAMSINTEGRAL || !s.LOCALTIMETOUTC || !s.UTCTOLOCALTIME) {
        s.error = "TPR_access.so lacks a name";
        return;
    }
    if (int rc = s.INITIALIZE(projectFile.c_str(), nullptr); rc != 0) {
        s.error = "INITIALIZE answered " + std::to_string(rc);
        return;
    }
    s.ok = true;
    std::weak_ptr<State> w = state_;

    host.handle<int32_t(const QString &, TDBInfoRec &)>("GetDBInfo", [w](const QString &alias, TDBInfoRec &info) {
        auto s = w.lock();
        return s && s->ok ? s->GETDBINFO(alias8(alias).c_str(), &info) : -4;
    });
    host.handle<int32_t(const QString &, int32_t, TDBParamInfoRec &)>(
        "GetDBParamInfo", [w](const QString &alias, int32_t id, TDBParamInfoRec &info) {
            auto s = w.lock();
            return s && s->ok ? s->GETDBPARAMINFO(alias8(alias).c_str(), id, &info) : -4;
        });
    host.handle<int32_t(const TPasspHead *, TDBParamRef &)>("GetDBParamByPasspEx",
                                                            [w](const TPasspHead *head, TDBParamRef &ref) {
                                                                auto s = w.lock();
                                                                if (!s || !s->ok)
                                                                    return -4;
                                                                if (!head)
                                                                    return -33;
                                                                return s->GETDBPARAMBYPASSPEX(head->StationID,
                                                                                              head->PasspType,
                                                                                              head->GroupID,
                                                                                              head->PasspID, &ref);
                                                            });
    host.handle<TDateTime(TDateTime)>("LocalTimeToUTC", [w](TDateTime t) {
        auto s = w.lock();
        return s && s->ok ? s->LOCALTIMETOUTC(t) : t;
    });
    host.handle<TDateTime(TDateTime)>("UTCToLocalTime", [w](TDateTime t) {
        auto s = w.lock();
        return s && s->ok ? s->UTCTOLOCALTIME(t) : t;
    });
    host.handle<int32_t(const QString &, int32_t, const int32_t *, TDateTime, TDateTime, TDataCallback, intptr_t)>(
        "GetDBParamsDataUTC", [w](const QString &alias, int32_t count, const int32_t *ids, TDateTime b, TDateTime e,
                                  TDataCallback cb, intptr_t user) {
            auto s = w.lock();
            if (!s || !s->ok)
                return -4;
            Request r{"GetDBParamsDataUTC", alias, {}, b, e};
            if (ids && count > 0)
                r.ids.assign(ids, ids + count);
            s->wait();
            DataHop hop{cb, user, &s->recordHook};
            r.result = s->GETDBPARAMSDATAUTC(alias8(alias).c_str(), count, ids, b, e, cb ? dataHop : nullptr, &hop);
            s->add(r);
            return r.result;
        });
    host.handle<int32_t(const QString &, int32_t, const int32_t *, TDateTime, TDateTime, int32_t, TDataCallback,
                        intptr_t)>(
        "GetDBParamsLimitedDataUTC", [w](const QString &alias, int32_t count, const int32_t *ids, TDateTime b,
                                         TDateTime e, int32_t points, TDataCallback cb, intptr_t user) {
            auto s = w.lock();
            if (!s || !s->ok)
                return -4;
            Request r{"GetDBParamsLimitedDataUTC", alias, {}, b, e, points};
            if (ids && count > 0)
                r.ids.assign(ids, ids + count);
            s->wait();
            DataHop hop{cb, user, &s->recordHook};
            r.result = s->GETDBPARAMSLIMITEDDATAUTC(alias8(alias).c_str(), count, ids, b, e, points,
                                                    cb ? dataHop : nullptr, &hop);
            s->add(r);
            return r.result;
        });
    host.handle<int32_t(const QString &, int32_t, const int32_t *, TDateTime, int32_t, bool, int32_t, TSampleCallback,
                        intptr_t)>(
        "GetDBParamsOneSampleExUTC", [w](const QString &alias, int32_t count, const int32_t *ids, TDateTime t,
                                         int32_t mode, bool onlyGood, int32_t limit, TSampleCallback cb,
                                         intptr_t user) {
            auto s = w.lock();
            if (!s || !s->ok)
                return -4;
            Request r{"GetDBParamsOneSampleExUTC", alias};
            if (ids && count > 0)
                r.ids.assign(ids, ids + count);
            r.time = t;
            r.mode = mode;
            s->wait();
            SampleHop hop{cb, user};
            r.result = s->GETDBPARAMSONESAMPLEEXUTC(alias8(alias).c_str(), count, ids, t, mode, onlyGood ? 1 : 0,
                                                    limit, cb ? sampleHop : nullptr, &hop);
            s->add(r);
            return r.result;
        });
    host.handle<int32_t(const QString &, int32_t, const int32_t *, TDateTime, TDateTime, TIntegralCallback,
                        intptr_t)>(
        "GetDBParamsIntegralUTC", [w](const QString &alias, int32_t count, const int32_t *ids, TDateTime b,
                                      TDateTime e, TIntegralCallback cb, intptr_t user) {
            auto s = w.lock();
            if (!s || !s->ok)
                return -4;
            Request r{"GetDBParamsIntegralUTC", alias, {}, b, e};
            if (ids && count > 0)
                r.ids.assign(ids, ids + count);
            s->wait();
            IntegralHop hop{cb, user};
            r.result = s->GETDBPARAMSINTEGRALUTC(alias8(alias).c_str(), count, ids, b, e, cb ? integralHop : nullptr,
                                                 &hop);
            s->add(r);
            return r.result;
        });
    // The same statistics over a period in local time.
    host.handle<int32_t(const QString &, int32_t, const int32_t *, TDateTime, TDateTime, TIntegralCallback,
                        intptr_t)>(
        "GetDBParamsIntegral", [w](const QString &alias, int32_t count, const int32_t *ids, TDateTime b, TDateTime e,
                                   TIntegralCallback cb, intptr_t user) {
            auto s = w.lock();
            if (!s || !s->ok)
                return -4;
            Request r{"GetDBParamsIntegral", alias, {}, b, e};
            if (ids && count > 0)
                r.ids.assign(ids, ids + count);
            s->wait();
            IntegralHop hop{cb, user};
            r.result =
                s->GETDBPARAMSINTEGRAL(alias8(alias).c_str(), count, ids, b, e, cb ? integralHop : nullptr, &hop);
            s->add(r);
            return r.result;
        });
}

FakeHostArchive::~FakeHostArchive() {
    if (state_->ok) {
        state_->ok = false;
        state_->DEINITIALIZE();
    }
}

bool FakeHostArchive::ok() const { return state_->ok; }
const std::string &FakeHostArchive::error() const { return state_->error; }
void FakeHostArchive::setDelayMs(int ms) { state_->delayMs = ms; }
void FakeHostArchive::setRecordHook(std::function<void(const TParamDataRecord &)> hook) {
    state_->recordHook = std::move(hook);
}

std::vector<FakeHostArchive::Request> FakeHostArchive::requests() const {
    std::lock_guard<std::mutex> g(state_->lock);
    return state_->log;
}

std::vector<FakeHostArchive::Request> FakeHostArchive::requestsOf(const std::string &method) const {
    std::vector<Request> out;
    for (Request &r : requests())
        if (r.method == method)
            out.push_back(std::move(r));
    return out;
}

void FakeHostArchive::clearRequests() {
    std::lock_guard<std::mutex> g(state_->lock);
    state_->log.clear();
}

} // namespace testing_support
