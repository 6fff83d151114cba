#pragma once
// A stand-in for the HMI's host in the tests of object and extension packages: it answers every
// method of the host table from scripted values (or a handler given for a method), records every
// call with its arguments, and answers the 46 host GUIDs like the HMI's host.
//
//   testing_support::FakeHost host;
//   host.answer("IsAdjustMode", true);
//   host.handle<void(QString &)>("ZuzudazGetUserName", [](QString &n) { n = "Оператор"; });
//   ... hand &host to the package ...
//   EXPECT_EQ(host.callsOf("ZuzudazCheckAction").size(), 1u);
#include "JVHostTable.h"

#include <QString>
#include <QStringList>
#include <any>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace testing_support {

namespace fake_host {
QString describe(const QString &v);
QString describe(const TPasspHead &v);
QString describe(const TGUID &v);
QString describe(const TPassp &v);
QString describe(bool v);
template <class T> QString describe(const T &v) {
    if constexpr (std::is_enum_v<T>)
        return QString::number(static_cast<long long>(v));
    else if constexpr (std::is_arithmetic_v<T>)
        return QString::number(v);
    else if constexpr (std::is_pointer_v<T>)
        return v ? QStringLiteral("ptr") : QStringLiteral("nullptr");
    else
        return QStringLiteral("...");
}
template <class... A> QStringList describeAll(const A &...args) { return QStringList{describe(args)...}; }
} // namespace fake_host

class FakeHost : public TJVHost {
    Q_OBJECT
  public:
    struct Call {
        QString name;
        QStringList args;
    };

    FakeHost();
    ~FakeHost() override;

    // The value the method returns (of its exact return type).
    template <class R> void answer(const char *method, R value) {
        std::lock_guard<std::mutex> g(lock_);
        answers_[method] = std::any(std::move(value));
    }
    // The body of a method (its exact signature): for out-arguments and computed answers.
    template <class Sig> void handle(const char *method, std::function<Sig> body) {
        std::lock_guard<std::mutex> g(lock_);
        handlers_[method] = std::any(std::move(body));
    }
    template <class Sig, class F> void handle(const char *method, F body) {
        handle<Sig>(method, std::function<Sig>(std::move(body)));
    }

    // The host answers no more for that interface id (a host that lacks it); allow() undoes it.
    void refuse(const TGUID &iid);
    void allow(const TGUID &iid);
    int32_t QueryInterface(const TGUID &iid, void **obj) override;

    std::vector<Call> calls() const;
    std::vector<Call> callsOf(const char *method) const;
    void clearCalls();

#define JV_FAKE_HOST_METHOD(I, R, N, P, A)                                                                             \
    R N P override {                                                                                                   \
        record(#N, fake_host::describeAll A);                                                                          \
        if (const auto *h = handler<R P>(#N))                                                                          \
            return (*h)A;                                                                                              \
        return answerOf<R>(#N);                                                                                        \
    }
    JV_HOST_METHODS(JV_FAKE_HOST_METHOD)
#undef JV_FAKE_HOST_METHOD

  private:
    void record(const char *method, QStringList args);
    template <class Sig> const std::function<Sig> *handler(const char *method) const {
        std::lock_guard<std::mutex> g(lock_);
        auto it = handlers_.find(method);
        return it == handlers_.end() ? nullptr : std::any_cast<std::function<Sig>>(&it->second);
    }
    template <class R> R answerOf(const char *method) {
        if constexpr (std::is_void_v<R>) {
            return;
        } else {
            std::lock_guard<std::mutex> g(lock_);
            auto it = answers_.find(method);
            if (it != answers_.end())
                if (const R *v = std::any_cast<R>(&it->second))
                    return *v;
            if constexpr (std::is_same_v<R, TPasspHeadPtrList *>)
                return &emptyList_;
            else if constexpr (std::is_same_v<R, std::recursive_mutex *>)
                return &ibLock_;
            else
                return R{};
        }
    }

    mutable std::mutex lock_;
    std::map<std::string, std::any> answers_;
    std::map<std::string, std::any> handlers_;
    std::vector<Call> calls_;
    TPasspHeadPtrList emptyList_;
    std::recursive_mutex ibLock_;
    std::vector<TGUID> refused_;
};

} // namespace testing_support
