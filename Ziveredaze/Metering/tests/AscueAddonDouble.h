#pragma once
// What the test add-on (AscueAddonDouble.cpp) received, read through its own exports from the
// copy a binding loaded.
#include "CommonUnits/ASCUEaddonUnit.h"
#include "Platform/ModuleLoader.h"

#include <string>
#include <vector>

class QWidget;

namespace ascue_test {

class AddonDouble {
  public:
    // The copy loaded from that path (nothing is loaded here).
    explicit AddonDouble(const std::string &path) { loaded_ = module_.load(path, platform::Module::OnlyIfLoaded); }
    bool loaded() const { return loaded_; }
    int runs() const { return module_.function<int32_t (*)()>("AscueDoubleRuns")(); }
    // A copy of the record of the last start.
    TASCUEAddonInit record() const {
        TASCUEAddonInit r{};
        module_.function<void (*)(TASCUEAddonInit *)>("AscueDoubleRecord")(&r);
        return r;
    }
    void setRunResult(int32_t result) const { module_.function<void (*)(int32_t)>("AscueDoubleSetRunResult")(result); }
    // The events as "code,value,reserved", reserved "null" or "set".
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        const int n = module_.function<int32_t (*)()>("AscueDoubleEventCount")();
        for (int i = 0; i < n; ++i) {
            uint8_t code = 0;
            int32_t value = 0;
            void *reserved = nullptr;
            module_.function<void (*)(int32_t, uint8_t *, int32_t *, void **)>("AscueDoubleEventAt")(i, &code, &value,
                                                                                                   &reserved);
            out.push_back(std::to_string(code) + "," + std::to_string(value) + "," + (reserved ? "set" : "null"));
        }
        return out;
    }
    // The window it shows on a start (null before).
    QWidget *window() const { return module_.function<QWidget *(*)()>("AscueDoubleWindow")(); }
    void closeWindow() const { module_.function<void (*)()>("AscueDoubleCloseWindow")(); }

  private:
    platform::Module module_;
    bool loaded_ = false;
};

} // namespace ascue_test
