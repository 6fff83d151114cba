// A client process for the tests and the benchmark:
//   EventsTestClient <project file> <group name> <count> [text prefix] [options]
// records <count> events ("<prefix> событие <i>") and prints "ok <recorded> <median us> <p99 us>
// <first call> <last answer>" (the last two in microseconds of the system's monotonic clock), or
// the failure, on stdout. Options:
//   nodeinit        ends without DEINITIALIZE, as a program that crashed would
//   threads=<n>     records from n threads at once (the events divided among them)
//   acks=<file>     writes the number i of every event the library reported as recorded
//   hold=<file>     stays connected after its events until the file exists (at most 5 minutes)
#include "EventsClient.h"

#include "Platform/Cp1251.h"

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: EventsTestClient <project> <group> <count> [prefix] [options]\n");
        return 2;
    }
    bool deinit = true;
    int threads = 1;
    std::string acksFile, holdFile;
    for (int i = 5; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "nodeinit")
            deinit = false;
        else if (a.rfind("threads=", 0) == 0)
            threads = std::max(1, std::atoi(a.c_str() + 8));
        else if (a.rfind("acks=", 0) == 0)
            acksFile = a.substr(5);
        else if (a.rfind("hold=", 0) == 0)
            holdFile = a.substr(5);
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
    std::atomic<int> next{0}, ok{0};
    std::mutex m;
    std::vector<long long> us;
    std::vector<int> acked;
    us.reserve(static_cast<size_t>(count));
    auto work = [&] {
        for (int i; (i = next++) < count;) {
            std::string text = platform::toCp1251(prefix + " событие " + std::to_string(i));
            auto t0 = std::chrono::steady_clock::now();
            const bool recorded = ev.AddEvent(id, text.c_str(), "tester", 0) == 0;
            const long long took =
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
            std::lock_guard<std::mutex> lock(m);
            us.push_back(took);
            if (recorded) {
                ++ok;
                acked.push_back(i);
            }
        }
    };
    auto monotonicUs = [] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    const long long firstCall = monotonicUs();
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread &t : pool)
        t.join();
    const long long lastAnswer = monotonicUs();
    if (!acksFile.empty()) {
        std::ofstream out(acksFile);
        for (int i : acked)
            out << i << '\n';
    }
    if (!holdFile.empty()) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (::access(holdFile.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!deinit) {
        std::printf("ok %d 0 0\n", ok.load());
        std::fflush(stdout);
        std::_Exit(ok == count ? 0 : 1);
    }
    ev.Deinitialize(nullptr);
    std::sort(us.begin(), us.end());
    long long median = us.empty() ? 0 : us[us.size() / 2];
    long long p99 = us.empty() ? 0 : us[std::min(us.size() - 1, us.size() * 99 / 100)];
    std::printf("ok %d %lld %lld %lld %lld\n", ok.load(), median, p99, firstCall, lastAnswer);
    return ok == count ? 0 : 1;
}
