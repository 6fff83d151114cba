/*
 * Holds the common part of a controller: link choice, the polling thread, a table of service
 * parameters and stand-alone answers for when polling is stopped or simulated. The constructor
 * fills the table from the configuration, startThread() then runs Execute(), and terminate()
 * signals the stop and waits. Callers and the polling thread share service_, whose reads and
 * writes after construction take serviceLock_. Small helpers for values, time and checksums come
 * first.
 */
#include "Controller.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace jlogic {

int64_t nowFileTime() {
    return platform::fileTimeNowUtc();
}

int64_t monotonicMs() {
    // The steady clock does not jump when the system time is set, so differences between two calls
    // are usable as durations.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

float TCtrlValue::f() const {
    float v;
    std::memcpy(&v, Value, 4);
    return v;
}
int32_t TCtrlValue::i() const {
    int32_t v;
    std::memcpy(&v, Value, 4);
    return v;
}
void TCtrlValue::setF(float v) {
    std::memcpy(Value, &v, 4);
}
void TCtrlValue::setI(int32_t v) {
    std::memcpy(Value, &v, 4);
}

// This is the Modbus CRC-16: start value 0xFFFF, reflected polynomial 0xA001, low bit first. Empty
// input returns 0xFFFF.
uint16_t crc16(const uint8_t *data, size_t length) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

// Searches linearly and returns an index into Params, not an address. With duplicate addresses the
// first one wins.
int TControllerCfg::findByAddress(uint16_t address) const {
    for (size_t i = 0; i < Params.size(); ++i)
        if (Params[i].Address == address)
            return int(i);
    return -1;
}

// ---------------------------------------------------------------- TController

namespace {
TCtrlValue makeValue(uint8_t type, int32_t v, uint8_t q = kGood) {
    TCtrlValue c{};
    c.Quality = q;
    c.setType(type);
    c.setI(v);
    return c;
}
} // namespace

TController::TController(TControllerCfg &cfg) : cfg_(cfg) {
    const int64_t now = nowFileTime();
    bool udp = cfg.LinkUDP, com = cfg.LinkRS232;
    // 0 stands for UDP, 1 for the serial link and 255 for none. LinkType matters only when both
    // are enabled: with LinkType 0 the main link is 0 and the reserve 1, otherwise the reverse.
    // With a single link the reserve is 255.
    mainLink_ = udp && !com ? 0 : com && !udp ? 1 : udp && com ? (cfg.LinkType == 0 ? 0 : 1) : 255;
    reserveLink_ = mainLink_ == 0 && com ? 1 : mainLink_ == 1 && udp ? 0 : 255;
    const int32_t period = mainLink_ == 0 ? cfg.PeriodTCP : mainLink_ == 1 ? cfg.PeriodCOM : -1;
    const int32_t station = module().stationFilter.load();
    service_[0].v = makeValue(jlogiccfg::kUnknown, 0);
    service_[1].v = makeValue(jlogiccfg::kInt, 2);
    service_[2].v = makeValue(jlogiccfg::kBool, 0);
    // Starts with quality 19 instead of good, and SetServiceValue(3, ...) makes it good.
    service_[3].v = makeValue(jlogiccfg::kInt, 0, 19);
    service_[4].v = makeValue(jlogiccfg::kBool, 0);
    service_[5].v = makeValue(jlogiccfg::kBool, 0);
    service_[6].v = makeValue(jlogiccfg::kBool, 0);
    service_[7].v = makeValue(jlogiccfg::kInt, period);
    service_[8].v = makeValue(jlogiccfg::kInt, 0);
    service_[9].v = makeValue(jlogiccfg::kInt, station == kNoStationChosen ? -1 : station);
    service_[10].v = makeValue(jlogiccfg::kBool, 1);
    for (Entry &e : service_)
        e.time = now;
}

TController::~TController() {
    terminate();
}

void TController::startThread() {
    thread_ = std::thread([this] {
        // An exception that left the thread function would end the whole program, so it is logged
        // and only the polling stops.
        try {
            Execute();
        } catch (const std::exception &e) {
            LogLine(std::string("Исключение в потоке опроса: ") + e.what());
        } catch (...) {
            LogLine("Неизвестное исключение в потоке опроса");
        }
    });
}

void TController::terminate() {
    // The stop signal must come before the join, which would otherwise wait for a loop that was
    // never told to end. A second call finds no joinable thread and does nothing more.
    stop_.set();
    if (thread_.joinable()) {
        // A thread cannot join itself, so a call from the polling thread detaches instead.
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }
}

// The order of the tests is the ranking. 19 beats everything; 15, 55 and 10 give way to the other
// code, except that 15 wins over 55. So (15, 55) gives 15, (55, 10) gives 10 and (10, 7) gives 7.
// 7 in turn yields to any code not listed here.
uint8_t TController::MergeQuality(uint8_t a, uint8_t b) {
    if (a == 19 || b == 19)
        return 19;
    if (a == 15 || b == 15) {
        uint8_t other = a == 15 ? b : a;
        return other == 55 ? 15 : other;
    }
    if (a == 55 || b == 55)
        return a == 55 ? b : a;
    if (a == 10 || b == 10)
        return a == 10 ? b : a;
    if (a == 7)
        return b;
    return a;
}

int TController::WriteParam(int, uint16_t, const TextValue &, int64_t &) {
    return 39;
}

int TController::ReadHistory(const uint8_t *, uint8_t, uint16_t, const TDateRec &, int, THistRec *) {
    return 39;
}

int32_t TController::GetServiceValue(int n) {
    // -1 is also a possible stored value, for example the period in 7 when no link is enabled, so
    // it does not prove a bad number.
    if (n < 1 || n > 10 || n == 9)
        return -1;
    std::lock_guard l(serviceLock_);
    return service_[n].v.i();
}

void TController::SetServiceValue(int n, int32_t value) {
    std::lock_guard l(serviceLock_);
    switch (n) {
    // These four also get good quality and a new time. The second group changes its value only,
    // and other numbers, 9 included, are ignored.
    case 1:
    case 3:
    case 7:
    case 8:
        service_[n].v.setI(value);
        service_[n].v.Quality = kGood;
        service_[n].time = nowFileTime();
        break;
    case 2:
    case 4:
    case 5:
    case 6:
    case 10:
        service_[n].v.setI(value);
        break;
    default:
        break;
    }
}

int TController::ReadServiceParam(int n, TextValue &v, int64_t &time) {
    if (n >= 1 && n <= 10) {
        std::lock_guard l(serviceLock_);
        v.v = service_[n].v;
        time = service_[n].time;
        // Entry 7 is stored in thousandths of the unit shown to readers: 5000 reads as 5, and 1500
        // as 1. GetServiceValue() returns it undivided.
        if (n == 7)
            v.v.setI(service_[n].v.i() / 1000);
        return 0;
    }
    // An unknown number still returns 0, so the caller has to look at quality 60.
    v.v.Quality = 60;
    time = nowFileTime();
    return 0;
}

int TController::WriteServiceParam(int n, TextValue &v, int64_t time) {
    if (n < 1 || n > 10) {
        v.v.Quality = 60;
        return -2;
    }
    if (v.v.Quality != kGood)
        return -4;
    {
        std::lock_guard l(serviceLock_);
        // Converts the caller's value in place to the entry's type, so the comparison and the
        // store below work on matching types.
        ConvertCtrlValue(service_[n].v.type(), v);
        if (n == 1) {
            // Only a real change of link resets the period, so writing the same link again keeps a
            // period set through 7. A value other than 0 or 1 stores -1000, which reads back as
            // -1.
            if (v.v.i() != service_[1].v.i()) {
                int32_t p = v.v.i() == 0 ? cfg_.PeriodTCP : v.v.i() == 1 ? cfg_.PeriodCOM : -1000;
                service_[7].v.setI(p);
            }
        } else if (n != 2 && n != 5 && n != 6 && n != 7) {
            v.v.Quality = 61;
            return -5;
        }
        service_[n].v = v.v;
        service_[n].v.Quality = kGood;
        service_[n].time = time;
        // Undoes the division made on reading: a written 5 is stored as 5000.
        if (n == 7)
            service_[n].v.setI(v.v.i() * 1000);
    }
    return 0;
}

// Returning false means that neither mode is on and the caller must get the value elsewhere; true
// means v and time are filled in. An unknown address gives 60 in both modes, and stopped polling
// (55) takes precedence over simulation.
bool TController::ReadParamOffline(int index, uint16_t, TextValue &v, int64_t &time) {
    const bool stoppedPoll = IsServiceSet(5), simulation = IsServiceSet(6);
    if (!stoppedPoll && !simulation)
        return false;
    int item = cfg_.findByAddress(uint16_t(index));
    uint8_t type = item >= 0 ? cfg_.Params[size_t(item)].Kind : v.v.type();
    v.v.setType(type);
    time = nowFileTime();
    if (item < 0) {
        v.v.Quality = 60;
        return true;
    }
    if (stoppedPoll) {
        v.v.Quality = 55;
        return true;
    }
    v.v.Quality = kGood;
    // The mask keeps the number non-negative, so the remainders below stay in range.
    auto r = [] { return std::rand() & 0x7FFFFFFF; };
    switch (type) {
    case jlogiccfg::kFloat:
        v.v.setF(float(r() % 100));
        break;
    case jlogiccfg::kBool:
        v.v.setI(r() % 2);
        break;
    case jlogiccfg::kInt:
        v.v.setI(r() % 100);
        break;
    case jlogiccfg::kDateTime: {
        // The year is cut to five bits, 99 becoming 3, so that it fits in bits 26 to 30 and leaves
        // the top bit alone.
        uint32_t y = uint32_t(r() % 100) & 0x1F, mo = uint32_t(r() % 12 + 1), d = uint32_t(r() % 31 + 1);
        uint32_t h = uint32_t(r() % 24), mi = uint32_t(r() % 60), s = uint32_t(r() % 60);
        uint32_t packed = 0x80000000u | (y << 26) | (mo << 22) | (d << 17) | (h << 12) | (mi << 6) | s;
        std::memcpy(v.v.Value, &packed, 4);
        break;
    }
    case jlogiccfg::kString: {
        static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
        int n = r() % 64;
        v.text.clear();
        for (int i = 0; i < n; ++i)
            v.text += letters[r() % 52];
        break;
    }
    default:
        v.v.Quality = 21;
        break;
    }
    return true;
}

bool TController::WriteParamOffline(int index, uint16_t, TextValue &v, int64_t &time) {
    const bool stoppedPoll = IsServiceSet(5), simulation = IsServiceSet(6);
    if (!stoppedPoll && !simulation)
        return false;
    int item = cfg_.findByAddress(uint16_t(index));
    if (item >= 0)
        v.v.setType(cfg_.Params[size_t(item)].Kind);
    // Nothing is stored or sent: the write is answered by its quality alone, 60 for an unknown
    // address, then 55 for stopped polling, else good.
    v.v.Quality = item < 0 ? 60 : stoppedPoll ? 55 : kGood;
    time = nowFileTime();
    return true;
}

void TController::LogLine(const std::string &text) {
    // The polling thread logs from its own catch handlers, where a further exception would end the
    // program, so a failed log is dropped.
    try {
        if (text.empty())
            return;
        std::string line;
        for (char c : text) {
            // Keeps the message on one line: "\r\n" becomes a single space and a lone "\n"
            // vanishes.
            if (c == '\r')
                line += ' ';
            else if (c != '\n')
                line += c;
        }
        WriteLog(cfg_.Name + ": " + line);
    } catch (...) {
    }
}

} // namespace jlogic
