#pragma once
// Helpers of the meter protocol tests: a runtime loaded with one task on a pty whose other end a
// scripted meter serves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The runtime's headers come before Qt's (ParamOps.h has a field named like a Qt macro).
#include "ImageBuilder.h"
#include "JLogicLibD.h"
#include "MeterLink.h"
#include "RtDateTime.h"
#include "SerialTask.h"

#include <QDateTime>

#include "TestPeers.h"

namespace meterstest {

using namespace jltest;

inline TCtrlValue param(int index) {
    TCtrlValue e{};
    ReadParam(index, &e);
    return e;
}
// Values through the typed reads (the element keeps the type its configuration gave it).
inline float paramFloat(int index) {
    const TCtrlValue e = param(index);
    float f = -12345.0f;
    rt::ParGetFloat(&e, &f);
    return f;
}
inline int32_t paramInt(int index) {
    const TCtrlValue e = param(index);
    int32_t v = -12345;
    rt::ParGetInt(&e, &v);
    return v;
}
inline uint32_t paramRaw(int index) {
    return uint32_t(rt::elemInt(param(index)));
}

// Requests the peer printed ("REQ <hex>"), in order.
inline std::vector<std::string> requests(const std::string &out) {
    std::vector<std::string> r;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("REQ ", 0) == 0)
            r.push_back(line.substr(4));
    return r;
}

inline RtDateTime localNow(int offsetSeconds = 0) {
    const QDateTime d = QDateTime::currentDateTime().addSecs(offsetSeconds);
    RtDateTime r{};
    r.year = uint16_t(d.date().year());
    r.month = uint16_t(d.date().month());
    r.day = uint16_t(d.date().day());
    r.hour = uint16_t(d.time().hour());
    r.minute = uint16_t(d.time().minute());
    r.second = uint16_t(d.time().second());
    r.winter = d.isDaylightTime() ? 0 : 1;
    return r;
}

// A scripted meter's clock: [s, mi, h, weekday 1, d, mo, y, winter].
inline std::string clockJson(const RtDateTime &t) {
    return "[" + std::to_string(t.second) + "," + std::to_string(t.minute) + "," + std::to_string(t.hour) + ",1," +
           std::to_string(t.day) + "," + std::to_string(t.month) + "," + std::to_string(t.year) + "," +
           std::to_string(t.winter) + "]";
}

// How many requests start with the hexadecimal prefix.
inline int countFn(const std::vector<std::string> &reqs, const std::string &prefix) {
    int n = 0;
    for (auto &r : reqs)
        n += r.rfind(prefix, 0) == 0;
    return n;
}

inline uint32_t packed(RtDateTime r) {
    uint32_t p = 0;
    rt::dtPack(r, &p);
    return p;
}

// One runtime with one task whose port the peer serves.
class Bench {
  public:
    explicit Bench(int port = 4) : port_(port) {
        env_ = "VERAN_COM" + std::to_string(port);
        setenv(env_.c_str(), pty_.a().c_str(), 1);
    }
    ~Bench() {
        StopController(1);
        JLRCloseSerialPort(port_);
        unsetenv(env_.c_str());
        rt::setMeterClockShift(0);
    }
    bool ptyOk() const { return pty_.ok(); }
    std::string peerEnd() const { return pty_.b(); }
    int port() const { return port_; }

    bool start(const std::vector<uint8_t> &image) {
        Messages::lines().clear();
        if (!InitController(image.data(), int32_t(image.size()), 0, 1, Messages::callback, 0, nullptr, 0))
            return false;
        return JLROpenSerialPort(port_, 9600, 8, 0, 0, 20) == 0;
    }
    void peer(const std::string &script, const std::string &scenarioJson) {
        peer_ = std::make_unique<PythonPeer>(
            script, QStringList{QString::fromStdString(pty_.b()), QString::fromStdString(scenarioJson)});
    }
    bool peerOk() const { return peer_ && peer_->ok(); }
    std::vector<std::string> finishPeer() {
        JLRCloseSerialPort(port_);
        const std::string out = peer_ ? peer_->finish(3000) : std::string();
        peer_.reset();
        return requests(out);
    }

  private:
    int port_;
    std::string env_;
    PtyPair pty_;
    std::unique_ptr<PythonPeer> peer_;
};

} // namespace meterstest
