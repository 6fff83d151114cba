// Demo client: polls passports of the demo project through the client library and prints them.
//   DemoPoll <project file> <seconds> <station:type:group:number>... [station:type:group:number=value]
// A passport given with "=value" is written once, half-way through; when it is polled too, the
// polling goes on (at most 10 s longer) until it reads the written value back. Exit code 1 when a
// polled passport never gave a good value, a write was refused or its value did not read back.
#include "AcqSrvClnt.h"

#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"
#include "Platform/ModuleLoader.h"

#include <QDateTime>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {
// The client library is loaded at run time and its functions are called through the pointers in
// Api, whose types come from the header's declarations. The command line is split into passports
// to poll and values to write. The group's callback only raises gCycles; the loop in main sees the
// change, copies the states, checks them and prints. The order is init, createGroup, add, resume,
// and deinit after the loop. Failures are collected on the way and decide the exit code.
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
// Atomic, so that the loop can read it soundly even if the callback comes on another thread. Work
// on the states stays in main's loop, which keeps its vectors free of locking.
std::atomic<int> gCycles{0};
void afterCycle(void *) { ++gCycles; }
} // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: DemoPoll <project file> <seconds> <station:type:group:number>...\n");
        return 2;
    }
    // The pointers in api lead into this module, so it has to outlive every call through them.
    platform::Module lib;
    if (!lib.load("AcqSrvClnt.dll")) {
        std::fprintf(stderr, "AcqSrvClnt not loaded: %s\n", lib.error().c_str());
        return 1;
    }
    Api api{};
    // Names that could not be bound come back in the result; only the first is printed, and
    // nothing is called when there is one.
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
        // The longer form must be tried first. "0:1:1:3=1" fills five fields here, while the
        // four-field pattern would also accept it and drop the value. "0:1:1:3" fills only four
        // and falls through; an argument fitting neither form is skipped. The casts narrow the
        // numbers, so a station of 256 would become 0.
        if (std::sscanf(argv[i], "%u:%u:%u:%u=%f", &st, &type, &group, &number, &value) == 5) {
            s.Head = {uint8_t(st), uint8_t(type), uint8_t(group), uint16_t(number)};
            setAnalogValue(s, value);
            writes.push_back(s);
        } else if (std::sscanf(argv[i], "%u:%u:%u:%u", &st, &type, &group, &number) == 4) {
            s.Head = {uint8_t(st), uint8_t(type), uint8_t(group), uint16_t(number)};
            // Marks the record as unread until the library delivers a state. A passport given only
            // with "=value" does not get here and is therefore not polled.
            s.State = psNotPolledYet;
            records.push_back(s);
        }
    }
    int g = api.createGroup(0, 500, nullptr, nullptr, &afterCycle);
    // records is complete by now and does not grow again, so the addresses passed here stay valid.
    for (auto &r : records)
        api.add(0, g, &r);
    api.resume(0, g);
    const auto headText = [](const TPasspHead &h) {
        return std::to_string(h.StationID) + ":" + std::to_string(h.PasspType) + ":" + std::to_string(h.GroupID) +
               ":" + std::to_string(h.PasspID);
    };
    // Compares identity only, leaving state and value aside, to match a write with its polled
    // record.
    const auto sameHead = [](const TPasspHead &a, const TPasspHead &b) {
        return a.StationID == b.StationID && a.PasspType == b.PasspType && a.GroupID == b.GroupID &&
               a.PasspID == b.PasspID;
    };
    // Set once and not cleared again: a single good reading during the run is enough.
    std::vector<bool> good(records.size(), false);
    // Written values still to be read back: the polled record's index and the value.
    std::vector<std::pair<size_t, float>> readBack;
    std::vector<std::string> failures;
    auto begin = std::chrono::steady_clock::now();
    auto end = begin + std::chrono::seconds(std::atoi(argv[2]));
    // With 20 seconds the writes go out at 10 s, the normal end is at 20 s and the hard limit at
    // 30 s. A text that is no number gives 0, and without writes the loop then ends at once.
    auto half = begin + (end - begin) / 2;
    const auto longest = end + std::chrono::seconds(10);
    int shown = 0;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        // Past the normal end only pending writes or read-backs keep the loop going, and the hard
        // limit stops even those.
        if (now >= longest || (now >= end && writes.empty() && readBack.empty()))
            break;
        if (!writes.empty() && now >= half) {
            for (auto &w : writes) {
                // A null answer means the write was accepted; otherwise it is the error text in
                // code page 1251.
                const char *answer = api.write(0, &w, 5, nullptr);
                std::printf("write %s = %.3f: %s\n", headText(w.Head).c_str(), double(analogValue(w)),
                            answer ? platform::fromCp1251(answer).c_str() : "OK");
                if (answer) {
                    failures.push_back("the write of " + headText(w.Head) + " was refused");
                    continue;
                }
                // A passport listed twice gets two entries, and both must read back. One that is
                // not polled gets none, so only a refusal can fail it.
                for (size_t i = 0; i < records.size(); ++i)
                    if (sameHead(records[i].Head, w.Head))
                        readBack.emplace_back(i, analogValue(w));
            }
            // Each write is tried once; a refused one is not repeated.
            writes.clear();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // No new cycle: go back to the time check, so a stalled group cannot hang the program.
        // Several cycles since the last look are handled as one.
        if (gCycles.load() == shown)
            continue;
        shown = gCycles.load();
        std::vector<TPasspState> states(records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            api.copy(0, &records[i], &states[i]);
            if (states[i].State < 5)
                good[i] = true;
        }
        for (auto it = readBack.begin(); it != readBack.end();) {
            const TPasspState &s = states[it->first];
            const double value = s.ValueType == vtDiscrete ? double(discreteValue(s)) : double(analogValue(s));
            // The tolerance is a thousandth of the value read, but at least 0.001. After writing
            // 500, a reading of 500.4 passes (0.5004 allowed); around 0.2 the difference may be
            // 0.001.
            if (s.State < 5 && std::fabs(value - double(it->second)) <= 1e-3 * std::max(1.0, std::fabs(value))) {
                std::printf("read back %s = %.3f\n", headText(s.Head).c_str(), value);
                // erase returns the next entry, which is why the loop header does not advance the
                // iterator.
                it = readBack.erase(it);
            } else {
                ++it;
            }
        }
        // Stands after the checks, so odd cycles skip the printing only.
        if (shown % 2)
            continue; // a line a second
        std::string line = QDateTime::currentDateTime().toString("hh:mm:ss").toStdString();
        for (size_t i = 0; i < records.size(); ++i) {
            const TPasspState &s = states[i];
            // snprintf cuts a long error text to fit the buffer.
            char buf[96];
            if (s.State < 5)
                std::snprintf(buf, sizeof(buf), "  %s=%.3f", headText(s.Head).c_str(),
                              s.ValueType == vtDiscrete ? double(discreteValue(s)) : double(analogValue(s)));
            else
                std::snprintf(buf, sizeof(buf), "  %s=<%s>", headText(s.Head).c_str(),
                              platform::fromCp1251(api.error(0, &s)).c_str());
            line += buf;
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    for (size_t i = 0; i < records.size(); ++i)
        if (!good[i])
            failures.push_back(headText(records[i].Head) + " gave no good value");
    // Whatever is still waiting here was accepted but not seen again in time.
    for (const auto &[index, value] : readBack)
        failures.push_back(headText(records[index].Head) + " did not read back the written " + std::to_string(value));
    api.deinit(0);
    for (const std::string &f : failures)
        std::fprintf(stderr, "DemoPoll: %s\n", f.c_str());
    return failures.empty() ? 0 : 1;
}
