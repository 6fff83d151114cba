#pragma once
// Helpers of the poll thread's tests: descriptors, a log collector, waiting for the poll.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Jlogic.h"
#include "TempProject.h"

namespace polltest {

inline JLOGIC_USPD uspd(int type, const std::string &phone = "", const std::string &conc = "", int station = 0,
                        int address = 0) {
    JLOGIC_USPD u{};
    u.TypeUSPD = type;
    std::strncpy(u.PhoneGSM, phone.c_str(), sizeof u.PhoneGSM - 1);
    std::strncpy(u.AddrConcPLC, conc.c_str(), sizeof u.AddrConcPLC - 1);
    u.JLStID = station;
    u.JLAddr = address;
    return u;
}

inline JLOGIC_TU tu(int type, int addr, uint32_t mask, uint8_t tariffs = 0, const std::string &password = "") {
    JLOGIC_TU t{};
    t.TypeTU = type;
    t.Addr = addr;
    t.ValueMask = mask;
    t.TariffMask = tariffs;
    t.Word1 = 1;
    t.Word2 = 1;
    std::strncpy(t.Password, password.c_str(), sizeof t.Password - 1);
    return t;
}

// Log lines of one object (the poll thread writes them).
class LogLines {
  public:
    TJlogicCntrl::TLogCallback callback() {
        return [this](const std::string &s) {
            std::lock_guard l(lock_);
            lines_.push_back(s);
        };
    }
    bool has(const std::string &part) const {
        std::lock_guard l(lock_);
        for (auto &s : lines_)
            if (s.find(part) != std::string::npos)
                return true;
        return false;
    }
    int count(const std::string &part) const {
        std::lock_guard l(lock_);
        int n = 0;
        for (auto &s : lines_)
            n += s.find(part) != std::string::npos;
        return n;
    }
    std::string all() const {
        std::lock_guard l(lock_);
        std::string r;
        for (auto &s : lines_)
            r += s + "\n";
        return r;
    }

  private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

// Waits for the end of the poll (a wait, not a measurement: the bound only keeps a broken poll
// from hanging the test).
inline bool waitFinished(const TJlogicCntrl &c, int boundMs = 120000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    while (!c.Finished()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

inline JlogicTiming shortTiming() {
    JlogicTiming t;
    t.pauseMs = 20;
    t.dialMs = 3000;
    t.redialMs = 50;
    t.hangupMs = 20;
    t.readMs = 400;
    t.readIntervalMs = 50;
    t.destroyMs = 3000;
    return t;
}

inline float cellFloat(const JLOGIC_PARAM &c) {
    float f;
    std::memcpy(&f, c.Value, 4);
    return f;
}

inline void useBinFolder() {
    SetJlogicLibraryFolder(testing_support::binDir());
}

} // namespace polltest
