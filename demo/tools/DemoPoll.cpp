// Demo client: polls passports of the demo project through the client library and prints them.
//   DemoPoll <project file> <seconds> <station:type:group:number>... [station:type:group:number=value]
// A passport given with "=value" is written once, half-way through.
#include "AcqSrvClnt.h"

#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"
#include "Platform/ModuleLoader.h"

#include <QDateTime>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {
struct Api {
    decltype(&INITIALIZE) init;
    decltype(&DEINITIALIZE) deinit;
    decltype(&CREATEGROUP2) createGroup;
    decltype(&ADDPASSPORT) add;
    decltype(&RESUMEGROUP) resume;
    decltype(&COPYPASSPORTSTATE) copy;
    decltype(&GETPASSPORTERROR) error;
    decltype(&WRITEPASSPORT2) write;
};
std::atomic<int> gCycles{0};
void afterCycle(void *) { ++gCycles; }
} // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: DemoPoll <project file> <seconds> <station:type:group:number>...\n");
        return 2;
    }
    platform::Module lib;
    if (!lib.load("AcqSrvClnt.dll")) {
        std::fprintf(stderr, "AcqSrvClnt not loaded: %s\n", lib.error().c_str());
        return 1;
    }
    Api api{};
    auto missing = platform::bindAll(lib, {{"INITIALIZE", true, platform::slotOf(api.init)},
                                           {"DEINITIALIZE", true, platform::slotOf(api.deinit)},
                                           {"CREATEGROUP2", true, platform::slotOf(api.createGroup)},
                                           {"ADDPASSPORT", true, platform::slotOf(api.add)},
                                           {"RESUMEGROUP", true, platform::slotOf(api.resume)},
                                           {"COPYPASSPORTSTATE", true, platform::slotOf(api.copy)},
                                           {"GETPASSPORTERROR", true, platform::slotOf(api.error)},
                                           {"WRITEPASSPORT2", true, platform::slotOf(api.write)}});
    if (!missing.empty()) {
        std::fprintf(stderr, "AcqSrvClnt lacks %s\n", missing.front().c_str());
        return 1;
    }
    std::string project = argv[1];
    TAcqSrvClntInit init{0, project.c_str(), lib.path().c_str()};
    if (api.init(0, &init) < 0) {
        std::fprintf(stderr, "Не удалось инициализировать клиентскую библиотеку сервера доступа к данным\n");
        return 1;
    }
    std::vector<TPasspState> records;
    std::vector<TPasspState> writes;
    for (int i = 3; i < argc; ++i) {
        unsigned st, type, group, number;
        float value;
        TPasspState s{};
        if (std::sscanf(argv[i], "%u:%u:%u:%u=%f", &st, &type, &group, &number, &value) == 5) {
            s.Head = {uint8_t(st), uint8_t(type), uint8_t(group), uint16_t(number)};
            setAnalogValue(s, value);
            writes.push_back(s);
        } else if (std::sscanf(argv[i], "%u:%u:%u:%u", &st, &type, &group, &number) == 4) {
            s.Head = {uint8_t(st), uint8_t(type), uint8_t(group), uint16_t(number)};
            s.State = psNotPolledYet;
            records.push_back(s);
        }
    }
    int g = api.createGroup(0, 500, nullptr, nullptr, &afterCycle);
    for (auto &r : records)
        api.add(0, g, &r);
    api.resume(0, g);
    auto begin = std::chrono::steady_clock::now();
    auto end = begin + std::chrono::seconds(std::atoi(argv[2]));
    auto half = begin + (end - begin) / 2;
    int shown = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (!writes.empty() && std::chrono::steady_clock::now() >= half) {
            for (auto &w : writes) {
                const char *answer = api.write(0, &w, 5, nullptr);
                std::printf("write %u:%u:%u:%u = %.3f: %s\n", w.Head.StationID, w.Head.PasspType, w.Head.GroupID,
                            w.Head.PasspID, double(analogValue(w)),
                            answer ? platform::fromCp1251(answer).c_str() : "OK");
            }
            writes.clear();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (gCycles.load() == shown)
            continue;
        shown = gCycles.load();
        if (shown % 2)
            continue; // a line a second
        std::string line = QDateTime::currentDateTime().toString("hh:mm:ss").toStdString();
        for (const auto &r : records) {
            TPasspState s;
            api.copy(0, &r, &s);
            char buf[96];
            if (s.State < 5)
                std::snprintf(buf, sizeof(buf), "  %u:%u:%u:%u=%.3f", s.Head.StationID, s.Head.PasspType,
                              s.Head.GroupID, s.Head.PasspID,
                              s.ValueType == vtDiscrete ? double(discreteValue(s)) : double(analogValue(s)));
            else
                std::snprintf(buf, sizeof(buf), "  %u:%u:%u:%u=<%s>", s.Head.StationID, s.Head.PasspType,
                              s.Head.GroupID, s.Head.PasspID, platform::fromCp1251(api.error(0, &s)).c_str());
            line += buf;
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    api.deinit(0);
    return 0;
}
