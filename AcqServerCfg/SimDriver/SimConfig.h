#pragma once
// The configuration blocks of the simulator driver (README.md beside it), for the driver itself
// and for the tools and tests that build configurations for it.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace simdriver {

enum Signal : uint8_t { SetPoint = 0, Ramp = 1, Sine = 2, Toggle = 3 };

// A tag block: 20 bytes, "ST", kind (1 analog, 2 discrete), signal, then four floats.
struct TagBlock {
    uint8_t kind = 1;
    uint8_t signal = SetPoint;
    float period = 60; // seconds
    float min = 0;
    float max = 100;
    float initial = 0; // the set point's start value
};
constexpr size_t kTagBlockSize = 20;

inline std::string encodeTag(const TagBlock &t) {
    std::string out("ST", 2);
    out.push_back(static_cast<char>(t.kind));
    out.push_back(static_cast<char>(t.signal));
    for (float f : {t.period, t.min, t.max, t.initial})
        out.append(reinterpret_cast<const char *>(&f), 4);
    return out;
}

// False when the bytes are no tag block of this driver.
inline bool decodeTag(const void *bytes, TagBlock &t) {
    const auto *p = static_cast<const unsigned char *>(bytes);
    if (!p || p[0] != 'S' || p[1] != 'T' || (p[2] != 1 && p[2] != 2) || p[3] > Toggle)
        return false;
    t.kind = p[2];
    t.signal = p[3];
    std::memcpy(&t.period, p + 4, 4);
    std::memcpy(&t.min, p + 8, 4);
    std::memcpy(&t.max, p + 12, 4);
    std::memcpy(&t.initial, p + 16, 4);
    if (!(t.period > 0) || !std::isfinite(t.period) || !std::isfinite(t.min) || !std::isfinite(t.max) ||
        !std::isfinite(t.initial))
        return false;
    if (t.kind == 2 && (t.signal == Ramp || t.signal == Sine))
        return false;
    return true;
}

// A device block: "SD", version 1, 0, uint16 length of the name, the name (windows-1251).
inline std::string encodeDevice(const std::string &cp1251Name) {
    std::string out("SD\x01\x00", 4);
    const uint16_t n = static_cast<uint16_t>(std::min<size_t>(cp1251Name.size(), 65535));
    out.append(reinterpret_cast<const char *>(&n), 2);
    out.append(cp1251Name.data(), n);
    return out;
}

// The name of a device block, or false (the block's size is known only from itself).
inline bool decodeDevice(const void *bytes, std::string &cp1251Name) {
    const auto *p = static_cast<const unsigned char *>(bytes);
    if (!p || p[0] != 'S' || p[1] != 'D' || p[2] != 1)
        return false;
    uint16_t n = 0;
    std::memcpy(&n, p + 4, 2);
    cp1251Name.assign(reinterpret_cast<const char *>(p + 6), n);
    return true;
}

// The library block: "key=value" lines (windows-1251). Keys in README.md.
struct Switches {
    bool failInit = false;
    int refuseDevice = 0;  // the n-th ADDDEVICE since INITIALIZE answers -1
    int refuseTag = 0;     // the n-th tag handed to ADDTAGS since INITIALIZE is refused
    bool failDeleteTag = false;
    int readDelayMs = 0;   // READTAG and MULTIREADTAGS wait that long
    int readStatus = 0;    // the status byte of READTAG and the multi-reads
    int readStatus2 = 0;   // their second status byte
    int autoDevices = 2;   // devices AUTOCREATEDEVICES reports
    int historyStep = 60;  // seconds between history points
    bool rename = false;   // SETNAMEDEVICE and SETNAMETAG give names of their own
    std::string callLog;   // every call appended to this file: "<NAME> <thread id>"
    struct Fault {
        std::string entry; // upper-case entry-point name
        int call = 0;      // only its n-th call since INITIALIZE; 0 every call
        bool raise = false; // throw, else answer code
        int32_t code = 0;
    };
    std::vector<Fault> faults;
    std::string text; // the block as it was read, kept for GETCONFIGLIB
};

inline Switches parseSwitches(const std::string &text) {
    Switches s;
    s.text = text;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        auto number = [&](const std::string &v) { return std::atoi(v.c_str()); };
        auto fault = [&](bool raise) {
            Switches::Fault f;
            f.raise = raise;
            std::string v = value;
            const size_t at = v.find('@');
            if (at != std::string::npos) {
                f.call = number(v.substr(at + 1));
                v.resize(at);
            }
            const size_t colon = v.find(':');
            if (!raise && colon != std::string::npos) {
                f.code = static_cast<int32_t>(std::strtol(v.c_str() + colon + 1, nullptr, 0));
                v.resize(colon);
            }
            f.entry = v;
            s.faults.push_back(f);
        };
        if (key == "failInit")
            s.failInit = number(value) != 0;
        else if (key == "refuseDevice")
            s.refuseDevice = number(value);
        else if (key == "refuseTag")
            s.refuseTag = number(value);
        else if (key == "failDeleteTag")
            s.failDeleteTag = number(value) != 0;
        else if (key == "readDelayMs")
            s.readDelayMs = number(value);
        else if (key == "readStatus")
            s.readStatus = number(value) & 0xFF;
        else if (key == "readStatus2")
            s.readStatus2 = number(value) & 0xFF;
        else if (key == "autoDevices")
            s.autoDevices = number(value);
        else if (key == "historyStep")
            s.historyStep = number(value) > 0 ? number(value) : 60;
        else if (key == "rename")
            s.rename = number(value) != 0;
        else if (key == "callLog")
            s.callLog = value;
        else if (key == "throw")
            fault(true);
        else if (key == "result")
            fault(false);
    }
    return s;
}

// The value of a tag at a moment (seconds since 1970, UTC); a set point answers its own value.
inline double signalValue(const TagBlock &t, double seconds, double setPoint) {
    const double phase = std::fmod(seconds, double(t.period)) / double(t.period);
    switch (t.signal) {
    case Ramp:
        return t.min + (t.max - t.min) * phase;
    case Sine:
        return t.min + (t.max - t.min) * (0.5 + 0.5 * std::sin(2 * M_PI * phase));
    case Toggle:
        return phase < 0.5 ? 0 : 1;
    default:
        return setPoint;
    }
}

// History points have a bad status (1) in the last minute of every ten.
inline bool historyGap(double seconds) {
    return std::fmod(seconds, 600.0) >= 540.0;
}

} // namespace simdriver
