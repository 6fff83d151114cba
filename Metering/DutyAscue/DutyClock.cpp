#include "DutyClock.h"

#include "Platform/FileTime.h"

#include <QDateTime>
#include <chrono>

namespace dutyascue {

double DutyClock::Now() const {
    return platform::dateTimeFromQDateTime(QDateTime::currentDateTime());
}

namespace {
DutyClock realClock;
std::atomic<DutyClock *> current{&realClock};
} // namespace

DutyClock &dutyClock() {
    return *current.load();
}

void setDutyClock(DutyClock *clock) {
    current.store(clock ? clock : &realClock);
}

void StopFlag::request() {
    {
        std::lock_guard l(m_);
        stop_.store(true);
    }
    cv_.notify_all();
}

bool StopFlag::sleep(int ms) {
    std::unique_lock l(m_);
    return cv_.wait_for(l, std::chrono::milliseconds(ms > 0 ? ms : 0), [&] { return stop_.load(); });
}

void StopFlag::reset() {
    std::lock_guard l(m_);
    stop_.store(false);
}

} // namespace dutyascue
