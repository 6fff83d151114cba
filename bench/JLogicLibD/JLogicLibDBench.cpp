// Controller runtime benchmark.
//  - Modbus TCP: 1000 holding registers read through the runtime's Modbus task from a libmodbus
//    server on loopback, beside libmodbus's own client (modbus_read_registers, 125 registers a
//    request) in the same run; the ratio of the two rates is printed, with the task's pauses at
//    the least its settings allow and with the default settings (gap 0: adjacent registers share
//    a request), five runs each.
//  - SerialTaskProc overhead without I/O: 10 tasks over a 10 000-element global array.
//  - DNP3 parse of a 2048-byte response fragment.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <modbus.h>
#include <string>

#include "FreePort.h"
#include "ImageBuilder.h"
#include "JLogicLibD.h"
#include "ModbusServer.h"
#include "ProtoDnp3.h"
#include "RatioRuns.h"
#include "SerialTask.h"

using namespace jltest;

namespace {

constexpr int kRegisters = 1000;

struct Server {
    int port = 0;
    std::unique_ptr<ModbusServer> srv;
    Server() {
        port = testing_support::freeTcpPort();
        srv.reset(ModbusServer::tcp(port));
        for (int a = 0; a < kRegisters; ++a)
            srv->map()->tab_registers[a] = uint16_t(a);
    }
};

Server &server() {
    static Server s;
    return s;
}

// One Modbus TCP task reading registers 0..999 (type 11) with the given gap setting.
std::vector<uint8_t> modbusImage(int port, uint16_t gap) {
    ImageBuilder ib(kRegisters + 1);
    std::vector<MapEntry> map;
    Bytes data;
    for (int k = 0; k < kRegisters; ++k) {
        map.push_back({uint16_t(k), 1});
        data.u16(uint16_t(k)).u8(3).u8(11).f32(1.0f).u16(0xFFFF);
    }
    map.push_back({kRegisters, 1});
    data.u16(1).u8(0).u8(0).f32(1.0f).u16(0xFFFF); // poll result
    Settings ts;
    ts.word(3, 2000).small(4, 1).word(5, gap).small(9, 1).word(8, 0).small(7, 1);
    Settings ms;
    ms.small(1, 1).word(5, uint16_t(port));
    const auto module = moduleRecord(0, kRegisters + 1, "bench", ms, data.v);
    ib.tasks.push_back(taskRecord(1, 11, map, uniIoBody(25, ts, 1, module)));
    return ib.build();
}

void runTask(benchmark::State &state, uint16_t gap) {
    Server &s = server();
    const auto image = modbusImage(s.port, gap);
    if (!InitController(image.data(), int32_t(image.size()), 0, 1, nullptr, 0, nullptr, 0)) {
        state.SkipWithError("InitController failed");
        return;
    }
    SerialTaskProc(0); // connects
    for (auto _ : state)
        SerialTaskProc(0);
    TCtrlValue e{};
    ReadParam(kRegisters - 1, &e);
    if (e.quality != 0xC0)
        state.SkipWithError("registers not read");
    state.SetItemsProcessed(int64_t(state.iterations()) * kRegisters);
    StopController(1);
}

void BM_ModbusTask_LeastPauses(benchmark::State &state) {
    runTask(state, 1);
}
void BM_ModbusTask_DefaultGrouping(benchmark::State &state) {
    runTask(state, 0);
}

void BM_LibmodbusClient(benchmark::State &state) {
    const int per = int(state.range(0));
    Server &s = server();
    modbus_t *ctx = modbus_new_tcp("127.0.0.1", s.port);
    if (modbus_connect(ctx) != 0) {
        state.SkipWithError("connect failed");
        modbus_free(ctx);
        return;
    }
    uint16_t regs[125];
    for (auto _ : state)
        for (int a = 0; a < kRegisters; a += per) {
            const int n = std::min(per, kRegisters - a);
            if (modbus_read_registers(ctx, a, n, regs) != n)
                state.SkipWithError("read failed");
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRegisters);
    modbus_close(ctx);
    modbus_free(ctx);
}

// A protocol without I/O: the step's own copy-in and write-back are what is measured.
uint32_t idleSize() {
    return 1;
}
int idleCfg(rt::SerialTask *, const uint8_t *, const uint8_t *) {
    return 0;
}
int idleInit(rt::SerialTask *) {
    return 0;
}
int idleExchange(rt::SerialTask *) {
    return 0;
}
const rt::ProtocolModule kIdle{98, "idle", idleSize, idleCfg, idleInit, nullptr, idleExchange, nullptr, nullptr, 0};

void BM_SerialTaskProcOverhead(benchmark::State &state) {
    rt::addProtocolModule(&kIdle);
    ImageBuilder ib(10000);
    for (int t = 0; t < 10; ++t) {
        std::vector<MapEntry> map;
        for (int k = 0; k < 1000; ++k)
            map.push_back({uint16_t(t * 1000 + k), uint8_t(k % 2)});
        ib.tasks.push_back(taskRecord(uint16_t(t + 1), 1, map, serialBody(1, 6, 8, 0, 0, 98, 0, {})));
    }
    const auto image = ib.build();
    if (!InitController(image.data(), int32_t(image.size()), 0, 1, nullptr, 0, nullptr, 0)) {
        state.SkipWithError("InitController failed");
        return;
    }
    for (auto _ : state)
        for (uint32_t t = 0; t < 10; ++t)
            benchmark::DoNotOptimize(SerialTaskProc(t));
    state.SetItemsProcessed(int64_t(state.iterations()) * 10);
    StopController(1);
}

void BM_Dnp3Parse2048(benchmark::State &state) {
    std::vector<uint8_t> f = {0, 0};
    const int count = (2048 - 2 - 7) / 5;
    f.insert(f.end(), {30, 1, 0x01, 0, 0, uint8_t(count - 1), uint8_t((count - 1) >> 8)});
    for (int i = 0; i < count; ++i)
        f.insert(f.end(), {0x01, uint8_t(i), uint8_t(i >> 8), 0, 0});
    f.resize(2048, 0);
    int64_t stored = 0;
    auto store = [](void *ctx, uint8_t, uint32_t, const TCtrlValue &) { ++*static_cast<int64_t *>(ctx); };
    for (auto _ : state) {
        rt::DnpParseResult r;
        rt::DnpParseFragment(f.data(), f.size(), r, store, &stored);
        benchmark::DoNotOptimize(r.values);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2048);
}

BENCHMARK(BM_LibmodbusClient)->Arg(125)->Arg(124)->Arg(1)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ModbusTask_LeastPauses)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ModbusTask_DefaultGrouping)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_SerialTaskProcOverhead);
BENCHMARK(BM_Dnp3Parse2048);

// Keeps the items-per-second rate of every run for the ratio lines.
class RateReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> rate;
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs) {
            auto it = r.counters.find("items_per_second");
            if (it != r.counters.end())
                rate[r.benchmark_name()] = it->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// The ratio of the task's rate to libmodbus's, measured in alternating rounds so that the load
// of the machine weighs on both alike.
struct Ratios {
    double to125 = 0; // libmodbus in 125-register requests (8 a step)
    double to124 = 0; // libmodbus in the task's own request sizes (124 registers, 9 a step)
};

Ratios interleavedRatio(uint16_t gap, int rounds, int perRound) {
    Server &s = server();
    const auto image = modbusImage(s.port, gap);
    modbus_t *ctx = modbus_new_tcp("127.0.0.1", s.port);
    if (modbus_connect(ctx) != 0 ||
        !InitController(image.data(), int32_t(image.size()), 0, 1, nullptr, 0, nullptr, 0)) {
        modbus_free(ctx);
        return {};
    }
    SerialTaskProc(0);
    using Clock = std::chrono::steady_clock;
    // The quickest round of each side counts: a loaded machine only ever slows a round down.
    Clock::duration lib = Clock::duration::max(), lib124 = lib, task = lib;
    uint16_t regs[125];
    auto libRound = [&](int per) {
        const auto t0 = Clock::now();
        for (int i = 0; i < perRound; ++i)
            for (int a = 0; a < kRegisters; a += per)
                modbus_read_registers(ctx, a, std::min(per, kRegisters - a), regs);
        return Clock::now() - t0;
    };
    for (int r = 0; r < rounds; ++r) {
        lib = std::min(lib, libRound(125));
        const auto t0 = Clock::now();
        for (int i = 0; i < perRound; ++i)
            SerialTaskProc(0);
        task = std::min(task, Clock::now() - t0);
        lib124 = std::min(lib124, libRound(124));
    }
    StopController(1);
    modbus_close(ctx);
    modbus_free(ctx);
    const double t = std::chrono::duration<double>(task).count();
    return {std::chrono::duration<double>(lib).count() / t, std::chrono::duration<double>(lib124).count() / t};
}

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double lib = reporter.rate.count("BM_LibmodbusClient/125/min_time:1.000/real_time")
                           ? reporter.rate["BM_LibmodbusClient/125/min_time:1.000/real_time"]
                           : 0.0;
    if (lib > 0)
        std::printf("Modbus TCP registers/s from the table: libmodbus %.0f\n", lib);
    // 1000 registers a step: the task sends 9 requests (quantities stay below 125), libmodbus 8.
    bench::RatioRuns least124;
    const bench::RatioRuns least = bench::measure(5, [&] {
        const Ratios r = interleavedRatio(1, 60, 10);
        least124.values.push_back(r.to124);
        return r.to125;
    });
    const bench::RatioRuns defaults = bench::measure(5, [] { return interleavedRatio(0, 60, 10).to125; });
    bench::printRatio("ratio to libmodbus (alternating rounds), least pauses (read pause 0, gap 1)", least, 0.9,
                      bench::Goal::AtLeast, "%.3f");
    bench::printRuns("  to libmodbus in the same 124-register requests", least124, "%.3f");
    bench::printRatio("ratio to libmodbus (alternating rounds), default settings (gap 0)", defaults, 0.9,
                      bench::Goal::AtLeast, "%.3f");
    benchmark::Shutdown();
    return 0;
}
