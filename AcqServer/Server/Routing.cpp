#include "Routing.h"

#include "Platform/Cp1251.h"
#include "Plugin.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace acqserver {
namespace {

void setOutcome(TPasspState *s, uint8_t status) {
    s->Quality = 0;
    s->State = status;
}

char *copyText(const char *text) {
    if (!text)
        return nullptr;
    size_t n = std::strlen(text);
    char *out = static_cast<char *>(std::malloc(n + 1));
    if (out)
        std::memcpy(out, text, n + 1);
    return out;
}

} // namespace

void Router::setLocalStation(int station) {
    std::unique_lock lock(mutex_);
    localStation_ = station;
}

void Router::setControllerModule(PLUGIN *module) {
    std::unique_lock lock(mutex_);
    controller_ = module;
}

void Router::setPassportModule(PLUGIN *module) {
    std::unique_lock lock(mutex_);
    passports_ = module;
}

void Router::setProxy(ProxyHook *proxy) {
    std::unique_lock lock(mutex_);
    proxy_ = proxy;
}

RouteTarget Router::route(const TPasspHead &head) const {
    std::shared_lock lock(mutex_);
    return routeLocked(head);
}

RouteTarget Router::routeLocked(const TPasspHead &head) const {
    const bool local = head.StationID == 0 || (localStation_ > 0 && head.StationID == localStation_);
    if (proxy_ && proxy_->reserveActive())
        return RouteTarget::Proxy;
    if (!local)
        return proxy_ ? RouteTarget::Proxy : RouteTarget::WrongStation;
    if (isControllerPassport(head.PasspType))
        return controller_ ? RouteTarget::Controller : RouteTarget::NoTarget;
    return passports_ ? RouteTarget::Passports : RouteTarget::NoTarget;
}

PLUGIN *Router::moduleFor(RouteTarget target) const {
    return target == RouteTarget::Controller ? controller_ : target == RouteTarget::Passports ? passports_ : nullptr;
}

int32_t Router::read(TPasspState *state) {
    if (!state)
        return -1;
    std::shared_lock lock(mutex_);
    RouteTarget t = routeLocked(state->Head);
    switch (t) {
    case RouteTarget::Proxy:
        return platform::guardedCall("ReadPassport", "proxy", int32_t(-666), [&] { return proxy_->read(*state); });
    case RouteTarget::WrongStation:
        setOutcome(state, kStatusWrongStation);
        return kSrvWrongStation;
    case RouteTarget::NoTarget:
        setOutcome(state, kStatusNoTarget);
        return kSrvNoTarget;
    default:
        break;
    }
    PLUGIN *m = moduleFor(t);
    if (!m->READPASSPORT) {
        setOutcome(state, kStatusNoTarget);
        return kSrvNoTarget;
    }
    return platform::guardedCall("READPASSPORT", m->name().c_str(), int32_t(-666),
                                 [&] { return m->READPASSPORT(state); });
}

int32_t Router::write(TPasspState *state) {
    if (!state)
        return -1;
    std::shared_lock lock(mutex_);
    RouteTarget t = routeLocked(state->Head);
    switch (t) {
    case RouteTarget::Proxy:
        return platform::guardedCall("WritePassport", "proxy", int32_t(-666), [&] { return proxy_->write(*state); });
    case RouteTarget::WrongStation:
        setOutcome(state, kStatusWrongStation);
        return kSrvWrongStation;
    case RouteTarget::NoTarget:
        setOutcome(state, kStatusNoTarget);
        return kSrvNoTarget;
    default:
        break;
    }
    PLUGIN *m = moduleFor(t);
    if (!m->WRITEPASSPORT) {
        setOutcome(state, kStatusNoTarget);
        return kSrvNoTarget;
    }
    return platform::guardedCall("WRITEPASSPORT", m->name().c_str(), int32_t(-666),
                                 [&] { return m->WRITEPASSPORT(state); });
}

char *Router::readString(TPasspState *state) {
    if (!state)
        return nullptr;
    std::shared_lock lock(mutex_);
    RouteTarget t = routeLocked(state->Head);
    if (t == RouteTarget::Proxy) {
        return platform::guardedCall("ReadPassportString", "proxy", static_cast<char *>(nullptr), [&]() -> char * {
            char *remote = proxy_->readString(*state);
            char *copy = copyText(remote);
            delete[] remote;
            return copy;
        });
    }
    if (t == RouteTarget::WrongStation || t == RouteTarget::NoTarget) {
        setOutcome(state, t == RouteTarget::WrongStation ? kStatusWrongStation : kStatusNoTarget);
        return nullptr;
    }
    PLUGIN *m = moduleFor(t);
    if (!m->READPASSPORTSTRING) {
        setOutcome(state, kStatusNoTarget);
        return nullptr;
    }
    return platform::guardedCall("READPASSPORTSTRING", m->name().c_str(), static_cast<char *>(nullptr),
                                 [&]() -> char * {
                                     char *text = m->READPASSPORTSTRING(state);
                                     char *copy = copyText(text);
                                     if (text) {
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

const char *Router::serverStatusText(uint8_t status) {
    static const std::string noTarget = platform::toCp1251("Контроллер с запрашиваемым адресом не найден");
    static const std::string wrongStation = platform::toCp1251("Параметр запрашивается не у своей станции");
    if (status == kStatusNoTarget)
        return noTarget.c_str();
    if (status == kStatusWrongStation)
        return wrongStation.c_str();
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
    std::shared_lock lock(mutex_);
    RouteTarget t = routeLocked(state->Head);
    const char *found = nullptr;
    if (t == RouteTarget::Proxy) {
        found = platform::guardedCall("GetPassportError", "proxy", static_cast<const char *>(nullptr),
                                      [&] { return proxy_->errorText(*state); });
    } else if (PLUGIN *m = moduleFor(t); m && m->GETPASSPORTERROR) {
        TPasspState copy = *state;
        found = platform::guardedCall("GETPASSPORTERROR", m->name().c_str(), static_cast<const char *>(nullptr),
                                      [&] { return m->GETPASSPORTERROR(&copy); });
    }
    text = found ? found : unknown;
    return text.c_str();
}

} // namespace acqserver
