// Passport reads through the client library, the request module, the server's routing and the
// local passport module, beside a plain UDP exchange of the same datagram sizes; five rounds,
// each the best of five slices of either side taken in turn, give five ratios. The write round
// trip is printed beside a plain exchange of the same datagram.
//   RequestBench [seconds per size and side, default 2]
#include "AcqSrvClnt.h"
#include "RequestProtocol.h"

#include "RatioRuns.h"

#include "FreePort.h"
#include "ServerProcess.h"
#include "TempProject.h"

#include <QCoreApplication>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace acqproto;
using Clock = std::chrono::steady_clock;

// Allocation counter for the whole process (the client library runs in it).
static std::atomic<uint64_t> gAllocations{0};
// glibc's own entry to its allocator, so the replacement below can hand requests on without
// calling itself.
extern "C" void *__libc_malloc(size_t);
// Defined in the program, this malloc takes the place of the C library's for shared libraries too,
// so allocations inside the client library are counted. Memory obtained through calloc or realloc
// does not pass through here.
extern "C" void *malloc(size_t n) {
    // Relaxed order is enough because only the total matters and no other data is published
    // through the counter.
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}

namespace {

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// (a) Plain sockets: one datagram per 1000 passports each way, answered at once.
double rawRateOnce(size_t passports, double duration) {
    int srv = ::socket(AF_INET, SOCK_DGRAM, 0), cli = ::socket(AF_INET, SOCK_DGRAM, 0);
    // Asks for 4 MiB (1 << 22 bytes) per buffer, because a whole burst of datagrams is sent before
    // the first reply is read. The kernel may grant less than asked.
    int big = 1 << 22;
    for (int fd : {srv, cli}) {
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof(big));
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &big, sizeof(big));
    }
    // The port stays 0, so bind lets the system pick a free one. getsockname then writes it back
    // into the same structure, which serves as the destination of the sends.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(srv, reinterpret_cast<sockaddr *>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    ::getsockname(srv, reinterpret_cast<sockaddr *>(&a), &len);
    std::atomic<bool> stop{false};
    // The answering side runs on its own thread and shares only the socket and the stop flag with
    // the sender.
    std::thread server([&] {
        std::vector<char> buf(kMaxDatagram);
        while (!stop) {
            pollfd p{srv, POLLIN, 0};
            // The 50 ms limit lets the loop look at the stop flag when no traffic comes. Without
            // it the join below could wait for ever.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            sockaddr_in from{};
            socklen_t fl = sizeof(from);
            ssize_t n = ::recvfrom(srv, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr *>(&from), &fl);
            if (n > 0) {
                buf[7] |= 0x80;
                ::sendto(srv, buf.data(), size_t(n), 0, reinterpret_cast<sockaddr *>(&from), fl);
            }
        }
    });
    std::vector<char> out(kMaxDatagram), in(kMaxDatagram);
    // Rounds up, so a partly filled last datagram is counted. With 1000 items to a datagram, 50
    // passports need 1 datagram and 10 000 need 10.
    size_t datagrams = (passports + kMaxItems - 1) / kMaxItems;
    uint64_t done = 0;
    auto start = Clock::now();
    while (seconds(start, Clock::now()) < duration) {
        for (size_t d = 0; d < datagrams; ++d) {
            // The last datagram carries only what is left, so the bytes sent match the number of
            // passports.
            size_t items = std::min(kMaxItems, passports - d * kMaxItems);
            ::sendto(cli, out.data(), kHeaderSize + items * kItemSize, 0, reinterpret_cast<sockaddr *>(&a), sizeof(a));
        }
        // The replies to one burst are all collected before the next burst goes out, which limits
        // the datagrams in flight to one burst.
        for (size_t d = 0; d < datagrams; ++d)
            ::recv(cli, in.data(), in.size(), 0);
        // Only complete bursts are counted. The time is checked between bursts, so the loop can
        // run a little past the requested duration, and the rate divides by the time really spent.
        done += passports;
    }
    // Taken before the thread is stopped, because the join can last up to one poll interval and
    // would lower the rate.
    double rate = double(done) / seconds(start, Clock::now());
    stop = true;
    server.join();
    ::close(srv);
    ::close(cli);
    return rate;
}

// Round trip of one datagram of the given size, answered at once; microseconds, best of the rounds.
double rawRoundTripUs(size_t size, int exchanges) {
    // The default buffer sizes are kept here, since at most one datagram is under way in either
    // direction.
    int srv = ::socket(AF_INET, SOCK_DGRAM, 0), cli = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(srv, reinterpret_cast<sockaddr *>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    ::getsockname(srv, reinterpret_cast<sockaddr *>(&a), &len);
    std::atomic<bool> stop{false};
    std::thread server([&] {
        std::vector<char> buf(kMaxDatagram);
        while (!stop) {
            pollfd p{srv, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            sockaddr_in from{};
            socklen_t fl = sizeof(from);
            ssize_t n = ::recvfrom(srv, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr *>(&from), &fl);
            if (n > 0)
                ::sendto(srv, buf.data(), size_t(n), 0, reinterpret_cast<sockaddr *>(&from), fl);
        }
    });
    std::vector<char> out(size), in(kMaxDatagram);
    auto start = Clock::now();
    for (int i = 0; i < exchanges; ++i) {
        ::sendto(cli, out.data(), out.size(), 0, reinterpret_cast<sockaddr *>(&a), sizeof(a));
        ::recv(cli, in.data(), in.size(), 0);
    }
    // This is the mean over all exchanges of one call. The caller makes one call per round and
    // keeps the figures apart.
    const double us = seconds(start, Clock::now()) * 1e6 / exchanges;
    stop = true;
    server.join();
    ::close(srv);
    ::close(cli);
    return us;
}

// Shared between the group's callback, which adds cycles, and the main thread, which reads them
// while the group runs; hence the atomic counter. It must outlive the group that was given its
// address.
struct Poll {
    std::atomic<uint64_t> cycles{0};
    int group = -1;
};
// Called by the client library after a cycle, with the pointer given to CREATEGROUP2. Asking for
// the next cycle at once makes the rate depend on the speed of the path and not on a polling
// period.
void afterCycle(void *p) {
    auto *poll = static_cast<Poll *>(p);
    ++poll->cycles;
    NEEDSTART(0, poll->group); // back to back
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // The time is split over all slices of a size. Text that is not a number gives 0, as atof
    // does.
    double duration = argc > 1 ? std::atof(argv[1]) : 2.0;
    const size_t sizes[] = {50, 1000, 10000};

    // The server: a project whose local passport module serves 10 000 passports.
    testing_support::TempProject project("Bench");
    uint16_t port = testing_support::freeUdpPortPair();
    project.writeStations("MyIP_address=127.0.0.1\r\nMyUDP_port=" + std::to_string(port) + "\r\nTimeOut=1000");
    std::string cat = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<TagCalc>\n<PasspType Id=\"1\" Name=\"B\">\n"
                      "<Group Id=\"1\" Name=\"G\">\n";
    // Each passport's value equals its id, which lets the check after the measurement tell whether
    // every record received its own value.
    for (int i = 1; i <= 10000; ++i)
        cat += "<Passport Id=\"" + std::to_string(i) + "\" Cipher=\"P" + std::to_string(i) + "\" Name=\"P" +
               std::to_string(i) + "\" Kind=\"1\" Value=\"" + std::to_string(i) + "\"/>\n";
    cat += "</Group>\n</PasspType>\n</TagCalc>\n";
    project.writeText("AcqServer/TagCalc.xml", cat);
    testing_support::ServerProcess server(project.projectFile());
    if (!server.waitStarted(20000)) {
        std::fprintf(stderr, "server did not start:\n%s\n", server.output().c_str());
        return 1;
    }

    std::string file = project.projectFile();
    // The structure keeps bare pointers, so the file string is held in a variable that lives to
    // the end of main.
    TAcqSrvClntInit init{0, file.c_str(), "AcqSrvClnt.so"};
    if (INITIALIZE(0, &init) < 0)
        return 1;

    std::printf("%-10s %16s %16s %14s %14s\n", "passports", "raw UDP pass/s", "client pass/s", "us/passport",
                "allocs/cycle");
    std::vector<std::pair<size_t, bench::RatioRuns>> ratios;
    double costAt1000 = 0, costAt10000 = 0;
    for (size_t n : sizes) {
        // Sized once and never grown afterwards: the group is given the addresses of the elements,
        // and a reallocation would leave it pointing at freed memory.
        std::vector<TPasspState> records(n);
        for (size_t i = 0; i < n; ++i)
            records[i].Head = {0, 1, 1, uint16_t(i + 1)};
        Poll poll;
        poll.group = CREATEGROUP2(0, 0, &poll, nullptr, &afterCycle);
        for (auto &r : records)
            ADDPASSPORT(0, poll.group, &r);
        // Loopback exchanges vary with where the scheduler puts the threads and with the
        // machine's other load: each round takes five slices of either side in turn and keeps
        // the best of each, so that both meet the same conditions.
        const double slice = duration / 25;
        double bestRaw = 0, bestClient = 0;
        uint64_t cycles = 0, allocations = 0;
        bench::RatioRuns runs;
        for (int round = 0; round < 5; ++round) {
            double raw = 0, rate = 0;
            for (int turn = 0; turn < 5; ++turn) {
                raw = std::max(raw, rawRateOnce(n, slice));
                RESUMEGROUP(0, poll.group);
                // Three further cycles must end before counting starts, so that the cost of
                // resuming the group stays out of the slice.
                for (uint64_t warm = poll.cycles + 3; poll.cycles < warm;)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // Both counters are read as differences over the slice, which leaves out the
                // warm-up and the allocations of the raw side.
                uint64_t c0 = poll.cycles, a0 = gAllocations;
                auto start = Clock::now();
                std::this_thread::sleep_for(std::chrono::duration<double>(slice));
                uint64_t c1 = poll.cycles, a1 = gAllocations;
                // For example, 400 cycles of 1000 passports in 0.08 s give 5 000 000 passports per
                // second.
                rate = std::max(rate, double(c1 - c0) * double(n) / seconds(start, Clock::now()));
                cycles += c1 - c0;
                allocations += a1 - a0;
                // The group is halted so that its polling does not compete with the raw slice of
                // the next turn.
                SUSPENDGROUP(0, poll.group);
                std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the last cycle ends
            }
            // Both figures come from the same round. The best values over all rounds are kept
            // separately and serve only the table.
            runs.values.push_back(rate / raw);
            bestRaw = std::max(bestRaw, raw);
            bestClient = std::max(bestClient, rate);
        }
        // The group goes before the records are checked, and before the records and the poll
        // object it points to leave scope.
        DELETEGROUP(0, poll.group);
        for (size_t i = 0; i < n; ++i)
            if (records[i].State != 0 || analogValue(records[i]) != float(i + 1)) {
                std::fprintf(stderr, "wrong value in record %zu\n", i);
                return 1;
            }
        // Averaged over all 25 slices, not just the best ones. The lower bound of 1 avoids a
        // division by zero when no cycle was counted.
        const double allocs = double(allocations) / double(std::max<uint64_t>(1, cycles));
        std::printf("%-10zu %16.0f %16.0f %14.3f %14.1f\n", n, bestRaw, bestClient, 1e6 / bestClient, allocs);
        ratios.emplace_back(n, runs);
        if (n == 1000)
            costAt1000 = 1e6 / bestClient;
        if (n == 10000)
            costAt10000 = 1e6 / bestClient;
    }

    // Round trip of one write beside a plain exchange of the same datagram, five rounds.
    TPasspState w{};
    // Passport 1 already has the value 1 in the catalogue, so the write leaves the server's data
    // as it was.
    w.Head = {0, 1, 1, 1};
    setAnalogValue(w, 1.0f);
    const int writes = 200;
    bench::RatioRuns writeUs, rawUs;
    for (int round = 0; round < 5; ++round) {
        // The two sides alternate round by round, so a change in the machine's load touches both.
        // The size is a header with a single item.
        rawUs.values.push_back(rawRoundTripUs(kHeaderSize + kItemSize, writes));
        auto ws = Clock::now();
        for (int i = 0; i < writes; ++i)
            if (WRITEPASSPORT(0, &w) != 0) {
                std::fprintf(stderr, "write failed\n");
                return 1;
            }
        writeUs.values.push_back(seconds(ws, Clock::now()) * 1e6 / writes);
    }
    std::printf("\n");
    // The smallest size is printed for information only; the larger ones are held against the goal
    // of half the raw rate.
    for (const auto &[n, runs] : ratios) {
        const std::string label = "client/raw at " + std::to_string(n) + " passports";
        if (n == 50)
            bench::printRuns(label, runs);
        else
            bench::printRatio(label, runs, 0.5, bench::Goal::AtLeast);
    }
    std::printf("cost per passport 10000 vs 1000: %.2f (target <= 1.2)\n", costAt10000 / costAt1000);
    bench::printRuns("write round trip, us", writeUs, "%.1f");
    bench::printRuns("plain exchange of the same datagram, us", rawUs, "%.1f");

    DEINITIALIZE(0);
    return 0;
}
