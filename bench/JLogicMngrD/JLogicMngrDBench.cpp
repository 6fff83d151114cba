// Figures of the controller manager (VrLogicMngrD.so) against simulated controllers on UDP
// loopback: one full poll cycle for 100, 1 000 and 10 000 parameters (wall time, requests and
// bytes per cycle), idle CPU of 255 polling threads, READPASSPORT throughput with 16 threads.
#include "Simulator.h"

#include "CommonUnits/ProcessingModule.h"
#include "Platform/ModuleLoader.h"
#include "TempProject.h"

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Holds the loaded module, its entry points and the record handed to INITIALIZE. That record
// points at the events and file members of this same object, so a Mgr has to stay where it is,
// uncopied, from open() until the caller has called DEINITIALIZE.
struct Mgr {
    platform::Module m;
    int32_t (*INITIALIZE)(void *, TInitRecord *) = nullptr;
    int32_t (*DEINITIALIZE)(void *) = nullptr;
    int32_t (*SETCURRENTSTATION)(int32_t) = nullptr;
    int32_t (*WRITEPASSPORT)(TPasspState *) = nullptr;
    int32_t (*READPASSPORT)(TPasspState *) = nullptr;
    TEventsFunctions events{};
    TInitRecord rec{};
    std::string file;
    // Returns false when the module does not load or when INITIALIZE or SETCURRENTSTATION gives a
    // nonzero code. The second call runs only after the first has returned 0.
    bool open(const std::string &projectFile) {
        if (!m.load(testing_support::binDir() + "/VrLogicMngrD.so"))
            return false;
        platform::bindAll(m, {{"INITIALIZE", true, platform::slotOf(INITIALIZE)},
                              {"DEINITIALIZE", true, platform::slotOf(DEINITIALIZE)},
                              {"SETCURRENTSTATION", true, platform::slotOf(SETCURRENTSTATION)},
                              {"WRITEPASSPORT", true, platform::slotOf(WRITEPASSPORT)},
                              {"READPASSPORT", true, platform::slotOf(READPASSPORT)}});
        // The path is copied into the member before c_str() is taken, because the argument may be
        // a temporary that is gone once open() returns.
        file = projectFile;
        rec.Size = sizeof rec;
        rec.ProjectFile = file.c_str();
        rec.Events = &events;
        rec.StationID = kNoStationChosen;
        return INITIALIZE(nullptr, &rec) == 0 && SETCURRENTSTATION(0) == 0;
    }
    // Reads value n under the 223 head of one controller. The code returned by READPASSPORT is
    // dropped, so a caller judges the answer by its State field. cycle() uses n = 2 as the flag
    // that starts a cycle and n = 3 as the duration.
    TPasspState service(uint8_t controller, uint16_t n) {
        TPasspState s{};
        s.Head = {0, 223, controller, n};
        READPASSPORT(&s);
        return s;
    }
    // One poll cycle of the controller; its duration in ms as the thread measured it.
    float cycle(uint8_t controller) {
        TPasspState s{};
        s.Head = {0, 223, controller, 2};
        // Writing true to value 2 requests the cycle, and the loop below then waits for that value
        // to read 0 again.
        setDiscreteValue(s, true);
        WRITEPASSPORT(&s);
        // Sleeps before each read, so a call takes at least 1 ms. After 20 000 tries, at least 20
        // s, it gives up waiting and reads the duration anyway.
        for (int i = 0; i < 20000; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            TPasspState r = service(controller, 2);
            if (r.State == 0 && r.Value.Bytes[0] == 0)
                break;
        }
        return service(controller, 3).Value.AsFloat;
    }
};

// Builds the configuration of one controller on loopback. The number is padded to twelve digits in
// the GUID, so 7 ends in 000000000007 and different numbers give different GUIDs. The count goes
// into ParamQuan alone: a single Param is described whatever the count is.
std::string controllerXml(int number, int count, uint16_t port) {
    char guid[64];
    std::snprintf(guid, sizeof guid, "{11111111-2222-3333-4444-%012d}", number);
    std::string x = "<Controller><Settings><KntrlrNumber>" + std::to_string(number) + "</KntrlrNumber><StaticGUID>" +
                    guid + "</StaticGUID><ParamQuan>" + std::to_string(count) +
                    "</ParamQuan><PCPort><LinkRS232>False</LinkRS232><IPAddress>127.0.0.1</IPAddress><IPPortNumber>" +
                    std::to_string(port) + "</IPPortNumber><ModbusAddrPoll>0</ModbusAddrPoll></PCPort></Settings>"
                    "<Params><Param><PasspID>1</PasspID><Address>0</Address></Param></Params></Controller>";
    return x;
}

// User plus system time of the whole process, all threads together, so work the simulator does in
// this process is counted too. 1 s and 250 000 us give 1.25.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    std::printf("JLogicMngrD benchmark (UDP loopback)\n");
    for (int count : {100, 1000, 10000}) {
        // The simulator comes first because the configuration needs its port. As locals die in
        // reverse order, the manager goes first, then the project, then the simulator.
        ControllerSimulator sim(1, count);
        testing_support::TempProject project;
        project.writeText("VrLogic/Cfg/cfg.xml", "<?xml version=\"1.0\" encoding=\"windows-1251\"?><Config>" +
                                                     controllerXml(1, count, sim.port()) + "</Config>");
        Mgr mgr;
        if (!mgr.open(project.projectFile())) {
            std::printf("manager failed to start\n");
            return 1;
        }
        mgr.cycle(1); // the first cycle also asks for the parameter count
        // Both counters are noted after the warm-up cycle, so the differences printed below belong
        // to the second cycle.
        const int req0 = sim.requests.load();
        const long bytes0 = sim.bytes.load();
        const auto t0 = Clock::now();
        const float ms = mgr.cycle(1);
        // Wall time includes the 1 ms sleeps and the flag reads of cycle(), so for short cycles it
        // says more about that waiting than the thread's own figure does.
        const double wall = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        std::printf("poll cycle, %5d parameters: %8.2f ms in the thread, %8.2f ms wall, %4d requests, %7ld bytes\n",
                    count, double(ms), wall, sim.requests.load() - req0, sim.bytes.load() - bytes0);
        mgr.DEINITIALIZE(nullptr);
    }
    {
        ControllerSimulator sim(0, 4);
        testing_support::TempProject project;
        std::string body;
        // Controllers 1 to 255 all point at the port of one simulator; 255 is also the largest
        // number the uint8_t arguments of Mgr can carry.
        for (int n = 1; n <= 255; ++n)
            body += controllerXml(n, 4, sim.port());
        project.writeText("VrLogic/Cfg/cfg.xml",
                          "<?xml version=\"1.0\" encoding=\"windows-1251\"?><Config>" + body + "</Config>");
        Mgr mgr;
        if (!mgr.open(project.projectFile()))
            return 1;
        // Half a second for start-up work to settle before the CPU time is first noted. No cycle
        // is requested in this part.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double c0 = cpuSeconds();
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        // CPU seconds over wall seconds: 0.03 s used in 3 s prints as 1.000 %.
        std::printf("idle, 255 polling threads: %.3f %% of one core\n", 100.0 * (cpuSeconds() - c0) / wall);
        mgr.DEINITIALIZE(nullptr);
    }
    {
        ControllerSimulator sim(1, 100);
        testing_support::TempProject project;
        project.writeText("VrLogic/Cfg/cfg.xml", "<?xml version=\"1.0\" encoding=\"windows-1251\"?><Config>" +
                                                     controllerXml(1, 100, sim.port()) + "</Config>");
        Mgr mgr;
        if (!mgr.open(project.projectFile()))
            return 1;
        mgr.cycle(1);
        std::atomic<long> reads{0};
        std::atomic<bool> stop{false};
        std::vector<std::thread> clients;
        for (int i = 0; i < 16; ++i)
            clients.emplace_back([&] {
                // Counted locally and added to the shared atomic once, after the loop, so that the
                // 16 threads do not contend for one counter on each read.
                long n = 0;
                while (!stop) {
                    TPasspState s{};
                    s.Head = {0, 222, 1, 1};
                    mgr.READPASSPORT(&s);
                    ++n;
                }
                reads += n;
            });
        // The polling thread keeps polling while the clients read.
        std::atomic<bool> pollStop{false};
        std::thread poller([&] {
            while (!pollStop)
                mgr.cycle(1);
        });
        std::this_thread::sleep_for(std::chrono::seconds(2));
        stop = true;
        // The total is complete only after these joins, since a client adds its count on leaving
        // its loop.
        for (auto &t : clients)
            t.join();
        // The poller is stopped after the clients, so polling goes on beside their reads to the
        // end. Its join waits for the cycle in progress.
        pollStop = true;
        poller.join();
        std::printf("READPASSPORT, 16 client threads beside one polling thread: %.0f reads/s\n", double(reads) / 2.0);
        // Comes after all the joins, because the clients and the poller call into the manager
        // through mgr.
        mgr.DEINITIALIZE(nullptr);
    }
    return 0;
}
