// One polling tick of the device view with 30 visible rows, over a group of 500 and a group of
// 50 000 simulator tags, in one run. Prints the time per tick and the READTAG calls of a tick
// (target: the tick over 50 000 at most 1.2 x the tick over 500; only the visible rows are read),
// beside the plain cost of the same number of READTAG calls straight into the driver.
#include "DeviceView.h"
#include "SimulatorSetup.h"
#include "SimConfig.h"
#include "TempProject.h"

#include "Platform/Cp1251.h"
#include "Platform/ModuleLoader.h"

#include <QApplication>
#include <QHeaderView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

TMDD_READTAG g_read = nullptr;
long g_reads = 0;

int32_t countedRead(TMddWindow w, int32_t device, int32_t tag, TTagValue *value) {
    ++g_reads;
    return g_read(w, device, tag, value);
}

struct Result {
    double tickUs = 0;
    double reads = 0;
    double plainUs = 0;
};

Result measure(int n) {
    testing_support::TempProject project;
    MODULE module;
    Result r;
    if (!openSimulator(project, module))
        return r;
    {
        TfrmDeviceView view(&module, ConfigList()[0]);
        view.resize(900, 1100);
        view.show();
        QApplication::processEvents();
        simdriver::TagBlock ramp;
        ramp.signal = simdriver::Ramp;
        const std::string one = simdriver::encodeTag(ramp);
        std::string blocks;
        for (int i = 0; i < n; ++i)
            blocks += one;
        std::vector<int32_t> handles(size_t(n), -1);
        int32_t d = -1;
        view.RunAutoCreate("AutoCreateTags", [&] {
            const std::string device = simdriver::encodeDevice(platform::toCp1251("Устройство"));
            d = module.F.ADDDEVICE(0, device.data());
            module.Record.AddDevice(d, "Device");
            module.F.ADDTAGS(0, d, n, blocks.data(), handles.data());
            for (int i = 0; i < n; ++i)
                module.Record.AddTag(handles[size_t(i)], 1, nullptr, ("T" + std::to_string(i)).c_str());
            return 0;
        });
        view.TV->setCurrentItem(view.TV->topLevelItem(0));
        QApplication::processEvents();
        // 30 rows fully visible, the 31st cut.
        const int h = view.lvTagList->rowHeight(0);
        const int chrome = view.lvTagList->height() - view.lvTagList->viewport()->height();
        view.lvTagList->setFixedHeight(chrome + 30 * h + h / 2);
        QApplication::processEvents();
        view.StartProcess();
        view.Timer1->stop();
        g_read = module.F.READTAG;
        module.F.READTAG = &countedRead;
        const int ticks = 2000;
        for (int i = 0; i < 50; ++i)
            view.Timer1Timer();
        g_reads = 0;
        double best = 1e9;
        for (int run = 0; run < 5; ++run) {
            const auto t0 = Clock::now();
            for (int i = 0; i < ticks; ++i)
                view.Timer1Timer();
            best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count() / ticks);
        }
        r.tickUs = best * 1e6;
        r.reads = double(g_reads) / (5.0 * ticks);
        // The plain reference: the same READTAG calls straight into the driver.
        TTagValue v{};
        double plain = 1e9;
        for (int run = 0; run < 5; ++run) {
            const auto t0 = Clock::now();
            for (int i = 0; i < ticks; ++i)
                for (int k = 0; k < 31; ++k)
                    g_read(0, d, handles[size_t(k)], &v);
            plain = std::min(plain, std::chrono::duration<double>(Clock::now() - t0).count() / ticks);
        }
        r.plainUs = plain * 1e6;
        module.F.READTAG = g_read;
        view.StopProcess();
        view.actSaveCfg->setEnabled(false);
        view.close();
    }
    module.Deinitialize();
    SetCurrentModule(nullptr);
    return r;
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VERAN_NO_MESSAGE_BOXES", "1");
    QApplication app(argc, argv);
    const Result small = measure(500), large = measure(50000);
    std::printf("polling tick, 30 visible rows, best of 5 x 2000 ticks:\n");
    std::printf("     500 tags: %.2f us per tick, %.1f READTAG per tick (31 READTAG straight: %.2f us)\n", small.tickUs,
                small.reads, small.plainUs);
    std::printf("  50 000 tags: %.2f us per tick, %.1f READTAG per tick (31 READTAG straight: %.2f us)\n", large.tickUs,
                large.reads, large.plainUs);
    const double ratio = small.tickUs > 0 ? large.tickUs / small.tickUs : 0;
    std::printf("  ratio 50 000 / 500: %.2f (target at most 1.2: %s)\n", ratio,
                ratio > 0 && ratio <= 1.2 ? "met" : "not met");
    return 0;
}
