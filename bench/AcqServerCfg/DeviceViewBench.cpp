// Automatic creation of 5 000 and of 50 000 tags in one group of the device view, through the
// driver's add-tag callback (CfgAddTag -> InsertTag -> NewItemId / FreeItemSlot) and the refill of
// the tag list at its end, with the simulator driver loaded. Prints the cost per tag and the ratio
// of the two (target: per tag at 50 000 at most 1.2 x per tag at 5 000), beside the plain work of
// appending the same records to a vector.
#include "DeviceView.h"
#include "SimulatorSetup.h"
#include "SimConfig.h"
#include "TempProject.h"

#include "Platform/Cp1251.h"
#include "Platform/ModuleLoader.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// One automatic creation of n tags in group "G" of a new device; seconds for it.
double autoCreate(TfrmDeviceView &view, int n) {
    std::vector<std::string> names;
    names.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        names.push_back(platform::toCp1251("Тег " + std::to_string(i)));
    const auto t0 = Clock::now();
    view.RunAutoCreate("AutoCreateTags", [&] {
        const std::string block = simdriver::encodeDevice(platform::toCp1251("Устройство"));
        const int32_t device = view.Module->F.ADDDEVICE(0, block.data());
        view.Module->Record.AddDevice(device, "Device");
        for (int i = 0; i < n; ++i)
            view.Module->Record.AddTag(100000 + i, 1, "G", names[size_t(i)].c_str());
        return 0;
    });
    const auto t1 = Clock::now();
    if (view.RowCount != n)
        std::printf("unexpected row count %d for %d tags\n", view.RowCount, n);
    return seconds(t0, t1);
}

// The plain reference: the same records appended to a vector.
double plainAppend(int n) {
    const auto t0 = Clock::now();
    std::vector<TagTree> tags;
    for (int i = 0; i < n; ++i) {
        TagTree t;
        t.id = i;
        t.handle = 100000 + i;
        t.groupId = 1;
        t.name = "Тег " + std::to_string(i);
        t.source = t.name;
        tags.push_back(std::move(t));
    }
    const auto t1 = Clock::now();
    return tags.size() == size_t(n) ? seconds(t0, t1) : 0;
}

double perTag(int n) {
    testing_support::TempProject project;
    MODULE module;
    if (!openSimulator(project, module))
        return 0;
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        TfrmDeviceView view(&module, ConfigList()[0]);
        view.show();
        QApplication::processEvents();
        best = std::min(best, autoCreate(view, n));
        view.actSaveCfg->setEnabled(false);
        view.close();
    }
    module.Deinitialize();
    SetCurrentModule(nullptr);
    return best / n;
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VERAN_NO_MESSAGE_BOXES", "1");
    QApplication app(argc, argv);
    const double small = perTag(5000), large = perTag(50000);
    const double plainSmall = plainAppend(5000) / 5000, plainLarge = plainAppend(50000) / 50000;
    std::printf("automatic creation, one group, best of 3 runs:\n");
    std::printf("   5 000 tags: %.2f us per tag (plain append %.3f us)\n", small * 1e6, plainSmall * 1e6);
    std::printf("  50 000 tags: %.2f us per tag (plain append %.3f us)\n", large * 1e6, plainLarge * 1e6);
    const double ratio = small > 0 ? large / small : 0;
    std::printf("  ratio 50 000 / 5 000 per tag: %.2f (target at most 1.2: %s)\n", ratio,
                ratio > 0 && ratio <= 1.2 ? "met" : "not met");
    return 0;
}
