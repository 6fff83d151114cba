#pragma once
// A program folder with simulator drivers, a host that records what a MODULE reports, and
// helpers to build simulator configurations.
#include "Globalvars_new.h"
#include "SimConfig.h"

#include "Platform/Cp1251.h"
#include "Platform/Log.h"
#include "Platform/SafeFile.h"
#include "CommonUnits/ScramblePassword.h"
#include "TempProject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace cfgtest {

inline std::string driverBuild(const std::string &variant) {
    if (variant == "SimDriver")
        return std::string(VERAN_BIN_DIR) + "/Drivers/Simulator/SimDriver.so";
    return std::string(VERAN_BIN_DIR) + "/testmods/SimDriver/" + variant + ".so";
}

// A program folder of its own: Drivers/<subfolder>/<file> copies of the simulator's variants.
class ProgramFolder {
  public:
    std::string path() const { return dir_.path(); }
    // Copies a variant (copies are libraries of their own, with state of their own).
    void addDriver(const std::string &variant, const std::string &relative) const {
        const QString to = QString::fromStdString(dir_.path() + relative);
        QDir().mkpath(QFileInfo(to).absolutePath());
        QFile::remove(to);
        QFile::copy(QString::fromStdString(driverBuild(variant)), to);
    }

  private:
    testing_support::TempFolder dir_;
};

// A host that keeps the MODULE's reports and resolves files below a project folder.
struct TestHost {
    TMddHost host;
    std::vector<std::pair<int, std::string>> lines;
    std::mutex mutex;

    TestHost(const std::string &programFolder, const std::string &configPrefix, int32_t station = 0) {
        host.HostKind = MDD_HOST_CONFIGURATOR;
        host.ProgramFolder = programFolder;
        host.ConfigFilePrefix = configPrefix;
        host.Station = station;
        host.AppWindow = [] { return TMddWindow(0); };
        host.OwnerWindow = [] { return TMddWindow(0); };
        host.Log = [this](uint16_t code, const std::string &text, platform::MessageIcon) {
            std::lock_guard lock(mutex);
            lines.emplace_back(code, text);
        };
    }
    std::vector<std::string> textsOf(int code) {
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        for (auto &[c, t] : lines)
            if (c == code)
                out.push_back(t);
        return out;
    }
};

// The simulator's call log: lines "<NAME> <thread>" and the init record line.
class CallLog {
  public:
    CallLog() : file_(dir_.file("calls.log")) {}
    const std::string &file() const { return file_; }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::ifstream in(file_);
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    }
    int count(const std::string &entry) const {
        int n = 0;
        for (const std::string &l : lines())
            n += l.rfind(entry + " ", 0) == 0 ? 1 : 0;
        return n;
    }
    void clear() const { std::ofstream(file_, std::ios::trunc); }

  private:
    testing_support::TempFolder dir_;
    std::string file_;
};

// A binary configuration file with only a library block (the simulator's switches) and no
// devices: InitializeConfig hands the block to INITIALIZE.
inline void writeLibraryBlock(const std::string &binaryFile, const std::string &switches) {
    std::string out;
    const std::string block = platform::toCp1251(switches);
    const int32_t n = static_cast<int32_t>(block.size());
    out.append(reinterpret_cast<const char *>(&n), 4);
    out += block;
    out.append(275, '\0');
    out.append(12, '\0');
    QDir().mkpath(QFileInfo(QString::fromStdString(binaryFile)).absolutePath());
    platform::replaceFile(binaryFile, out);
}

// Adds a device with its root group and tags to the driver and to the module's arrays, as the
// device view would. Returns the device index.
inline size_t addSimDevice(MODULE &m, int32_t deviceId, const std::string &name,
                           const std::vector<std::pair<std::string, simdriver::TagBlock>> &tags,
                           int32_t firstTagId, int32_t groupId) {
    const std::string block = simdriver::encodeDevice(platform::toCp1251(name));
    DeviceTree d;
    d.id = deviceId;
    d.cfgId = m.ConfigId;
    d.name = name;
    d.description = "Описание " + name;
    d.handle = m.F.ADDDEVICE(0, block.data());
    GroupTree g;
    g.id = groupId;
    g.deviceId = deviceId;
    g.name = "RootGroup";
    d.rootGroupId = groupId;
    m.Groups.push_back(g);
    std::string blocks;
    for (const auto &t : tags)
        blocks += simdriver::encodeTag(t.second);
    std::vector<int32_t> handles(tags.size(), -1);
    m.F.ADDTAGS(0, d.handle, static_cast<int32_t>(tags.size()), blocks.data(), handles.data());
    for (size_t i = 0; i < tags.size(); ++i) {
        TagTree t;
        t.id = firstTagId + static_cast<int32_t>(i);
        t.groupId = groupId;
        t.name = tags[i].first;
        t.type = tags[i].second.kind;
        t.description = "Тег " + tags[i].first;
        t.handle = handles[i];
        t.deviceHandle = d.handle;
        m.Tags.push_back(t);
    }
    m.Devices.push_back(d);
    return m.Devices.size() - 1;
}

inline simdriver::TagBlock analog(uint8_t signal, float min = 0, float max = 100, float initial = 0) {
    simdriver::TagBlock b;
    b.kind = MDD_TAG_ANALOG;
    b.signal = signal;
    b.min = min;
    b.max = max;
    b.initial = initial;
    return b;
}

inline simdriver::TagBlock discrete(uint8_t signal, float initial = 0) {
    simdriver::TagBlock b;
    b.kind = MDD_TAG_DISCRETE;
    b.signal = signal;
    b.min = 0;
    b.max = 1;
    b.period = 20;
    b.initial = initial;
    return b;
}

// Collects the platform log's lines (message boxes shown without a display land there).
class LogLines {
  public:
    LogLines() {
        id_ = platform::log::addSink([this](platform::log::Level, const std::string &l) {
            std::lock_guard lock(mutex_);
            lines_.push_back(l);
        });
    }
    ~LogLines() { platform::log::removeSink(id_); }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    int countPrefix(const std::string &prefix) const {
        int n = 0;
        for (const std::string &l : lines())
            n += l.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

  private:
    int id_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace cfgtest
