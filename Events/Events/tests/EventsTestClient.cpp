// A client process for the tests and the benchmark:
//   EventsTestClient <project file> <group name> <count> [text prefix] [nodeinit]
// records <count> events and prints "ok <count> <median us> <p99 us>" (or the failure) on stdout.
#include "EventsClient.h"

#include "Platform/Cp1251.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: EventsTestClient <project> <group> <count> [prefix]\n");
        return 2;
    }
    EventsClient ev;
    std::string error;
    if (!ev.load(error)) {
        std::printf("load failed: %s\n", error.c_str());
        return 1;
    }
    std::string group = argv[2];
    int count = std::atoi(argv[3]);
    std::string prefix = argc > 4 ? argv[4] : "client";
    if (ev.Initialize2(nullptr, argv[1], ev.path().c_str(), 0, nullptr) != 0) {
        std::printf("init failed\n");
        return 1;
    }
    int id = ev.TestGroup(group.c_str()) == 0 ? ev.OpenGroup(group.c_str(), nullptr)
                                              : ev.CreateGroup(group.c_str(), "", "test group");
    if (id < 0)
        id = ev.OpenGroup(group.c_str(), nullptr); // another client created it meanwhile
    int ok = 0;
    std::vector<long long> us;
    us.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::string text = platform::toCp1251(prefix + " событие " + std::to_string(i));
        auto t0 = std::chrono::steady_clock::now();
        ok += ev.AddEvent(id, text.c_str(), "tester", 0) == 0;
        us.push_back(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count());
    }
    if (argc > 5 && std::string(argv[5]) == "nodeinit") {
        // Ends without DEINITIALIZE, as a program that crashed would.
        std::printf("ok %d 0 0\n", ok);
        std::fflush(stdout);
        std::_Exit(ok == count ? 0 : 1);
    }
    ev.Deinitialize(nullptr);
    std::sort(us.begin(), us.end());
    long long median = us.empty() ? 0 : us[us.size() / 2];
    long long p99 = us.empty() ? 0 : us[std::min(us.size() - 1, us.size() * 99 / 100)];
    std::printf("ok %d %lld %lld\n", ok, median, p99);
    return ok == count ? 0 : 1;
}
