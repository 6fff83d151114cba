// The alarm client on loopback: the send-all of 1024 active entries of one station and of four
// stations delivered into OnAlarm, beside a raw client of the same protocol that only confirms
// what it receives; then one host refresh asking the alarm state of 5000 objects with 1024 listed
// alarms, beside an empty list. Prints its figures.
#include "AlarmClientTestKit.h"
#include "AlpTestKit.h"
#include "Alp_autoload.h"

#include <QApplication>
#include <QTabWidget>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

extern "C" {
// INITAUTOLOADEDBPL has to run before the first GETALARMBYPASSPORT and DEINITAUTOLOADEDBPL after
// the last; refresh keeps that order and leaves the start and stop outside its timing.
bool INITAUTOLOADEDBPL(TJVControl *host, QMenu *plugInsMenu, QMenu *adjustMenu, unsigned char description[256]);
void DEINITAUTOLOADEDBPL();
const uint8_t *GETALARMBYPASSPORT(const TPasspHead *head);
}

using namespace alarmclienttest;
using clock_type = std::chrono::steady_clock;

namespace {

// Entries per station: one station gives 1024 alarms in a run, four give 4096. The count must fit
// the 16-bit packet numbers that serveList compares it with.
constexpr int kEntries = 1024;

// A station that sends its whole list, at most 15 unconfirmed, as the module's send-all does.
void serveList(FakeStation &station, int entries, uint8_t stationId, std::atomic<bool> &failed) {
    uint16_t lastSent = 0, lastConfirmed = 0;
    int sent = 0;
    std::string p;
    // Runs until everything is sent and the last receipt carries the final number, 1024 for a full
    // list. An empty list returns at once, since both numbers start at 0.
    while (lastConfirmed != uint16_t(entries) || sent < entries) {
        // Fills the window before reading, so the station blocks only when it may not send more or
        // has nothing left. The number in the alarm, sent + 1, must stay in step with lastSent, or
        // the window test would judge the wrong packets.
        while (sent < entries && alrmprot::WindowOpen(lastSent, lastConfirmed)) {
            station.sendAlarm(makeAlarm(sent + 1, 1, stationId, uint16_t(sent + 1)));
            lastSent = alrmprot::NextNumber(lastSent);
            ++sent;
        }
        // A station left without an answer gives up and raises the flag shared by the sender
        // threads; libraryRun watches it to end its wait early.
        if (!station.next(p, 10000)) {
            failed = true;
            return;
        }
        uint16_t n = 0;
        if (alrmprot::ParseReceipt(reinterpret_cast<const uint8_t *>(p.data()), p.size(), n))
            lastConfirmed = n;
        else if (uint8_t(p[1]) == alrmprot::ptKeepAlive)
            station.sendType(alrmprot::ptKeepAliveAnswer);
    }
}

// The raw client: connects, says hello, confirms every alarm at once; the time to the last one.
double rawClient(const std::string &address, uint16_t port, int entries) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
        return -1;
    // Receipts are tiny and the station stops once its window is full, so a receipt held back to
    // be merged with later data would stall the exchange and spoil the baseline.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    uint8_t b[alrmprot::kMaxPacket];
    alrmprot::BuildPacket(b, sizeof b, alrmprot::ptHello, nullptr, 0, nullptr);
    ::send(fd, b, 4, MSG_NOSIGNAL);
    std::string buf;
    int received = 0;
    bool hello = false;
    const auto t0 = clock_type::now();
    while (received < entries) {
        char chunk[8192];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            break;
        buf.append(chunk, size_t(n));
        // TCP keeps no packet borders: one read may bring several packets or part of one. Whole
        // packets are cut off the front by the length CheckHeader gives, and an incomplete tail
        // stays in buf for the next read.
        for (;;) {
            const int h = alrmprot::CheckHeader(reinterpret_cast<const uint8_t *>(buf.data()), buf.size());
            if (h <= 0)
                break;
            const std::string p = buf.substr(0, size_t(h));
            buf.erase(0, size_t(h));
            uint16_t number = 0;
            alrmprot::TAlrm alarm;
            // The first packet is taken as the station's hello without being parsed, so it neither
            // counts nor gets a receipt.
            if (!hello) {
                hello = true;
                continue;
            }
            if (alrmprot::ParseAlarm(reinterpret_cast<const uint8_t *>(p.data()), p.size(), number, alarm)) {
                alrmprot::BuildPacket(b, sizeof b, alrmprot::ptAlarmReceipt, nullptr, number, nullptr);
                ::send(fd, b, 6, MSG_NOSIGNAL);
                ++received;
            }
        }
    }
    const double s = std::chrono::duration<double>(clock_type::now() - t0).count();
    ::close(fd);
    // A connection that ended early leaves the count short and gives -1, never a time for a
    // partial list.
    return received == entries ? s : -1;
}

// Receives the library's callbacks; the user value carries its address, so it must outlive the
// subscriptions. The count is a plain int because deliveries run on the main thread, which also
// reads it.
struct Counter {
    int alarms = 0;
    int passes = 0;
    static void State(uint8_t, uint8_t, intptr_t) {}
    static void Alarm(uint8_t, const TAlrmStr *, intptr_t user) { ++reinterpret_cast<Counter *>(user)->alarms; }
};

// The library: subscribes to `stations` stations, each of which sends its list; alarms per second.
double libraryRun(int stations, double &mainThreadPerPassUs) {
    testing_support::AlarmLoopbackNet net;
    testing_support::TempProject project;
    // The last argument is the highest station index: 0 for one station, 3 for four. Station s
    // listens on address s + 1.
    writeStations(project, net, stations - 1);
    std::vector<std::unique_ptr<FakeStation>> fakes;
    for (int s = 0; s < stations; ++s)
        fakes.push_back(std::make_unique<FakeStation>(net.address(s + 1), net.port()));
    alarmclient::Initialize(platform::toCp1251(project.projectFile()).c_str());
    Counter c;
    for (int s = 0; s < stations; ++s)
        alarmclient::Subscribe(s, &Counter::State, &Counter::Alarm, reinterpret_cast<intptr_t>(&c));
    for (auto &f : fakes)
        f->accept();
    // The condition never holds, so this serves calls for its full time and keeps connection
    // set-up out of the measured part.
    serveUntil([] { return false; }, 300);
    std::atomic<bool> failed{false};
    std::vector<std::thread> senders;
    const auto t0 = clock_type::now();
    for (int s = 0; s < stations; ++s)
        senders.emplace_back([&, s] { serveList(*fakes[s], kEntries, uint8_t(s), failed); });
    // The main thread serves the deliveries; its busy time is what the calls take.
    double busy = 0;
    int calls = 0;
    // Ends when all alarms have arrived, a sender has failed or a minute has passed; the last two
    // leave the count short unless the rest came in time.
    while (c.alarms < stations * kEntries && !failed &&
           clock_type::now() - t0 < std::chrono::seconds(60)) {
        const auto b0 = clock_type::now();
        const int n = platform::serveMainThreadCalls();
        // Only passes that delivered something count as busy time; idle polling would otherwise
        // inflate the cost per call.
        if (n > 0) {
            busy += std::chrono::duration<double, std::micro>(clock_type::now() - b0).count();
            calls += n;
        } else {
            std::this_thread::yield();
        }
    }
    const double s = std::chrono::duration<double>(clock_type::now() - t0).count();
    // The senders may still be waiting for their last receipts when the last alarm is counted, so
    // the client is shut down only after they finish.
    for (auto &t : senders)
        t.join();
    alarmclient::Deinitialize();
    mainThreadPerPassUs = calls ? busy / calls : 0;
    return c.alarms == stations * kEntries ? c.alarms / s : -1;
}

double rawRun(int stations) {
    testing_support::AlarmLoopbackNet net;
    std::vector<std::unique_ptr<FakeStation>> fakes;
    for (int s = 0; s < stations; ++s)
        fakes.push_back(std::make_unique<FakeStation>(net.address(s + 1), net.port()));
    // Each client thread writes only its own slot and the vector is never resized, so no lock is
    // needed. A slot still at -1 marks a failed client.
    std::vector<double> times(stations, -1);
    std::vector<std::thread> clients;
    for (int s = 0; s < stations; ++s)
        clients.emplace_back([&, s] { times[s] = rawClient(net.address(s + 1), net.port(), kEntries); });
    std::atomic<bool> failed{false};
    for (int s = 0; s < stations; ++s)
        fakes[s]->accept();
    // The rate comes from this clock, started once all stations are connected, as in libraryRun;
    // the clients' own times only tell success from failure.
    const auto t0 = clock_type::now();
    std::vector<std::thread> senders;
    for (int s = 0; s < stations; ++s)
        senders.emplace_back([&, s] { serveList(*fakes[s], kEntries, uint8_t(s), failed); });
    for (auto &t : senders)
        t.join();
    for (auto &t : clients)
        t.join();
    const double s = std::chrono::duration<double>(clock_type::now() - t0).count();
    for (double t : times)
        if (t < 0)
            return -1;
    return stations * kEntries / s;
}

double refresh(int listed, int objects) {
    alptest::Env env({{"Паспорта", gtPasspRoot, 0, {{"Станция 0", gtStation, 0, {}}}}});
    QTabWidget site;
    pugi::xml_document settings;
    pugi::xml_node ae = settings.append_child("AE");
    env.host.answer<QWidget *>("GetBottomDockSite", &site);
    // The node is a light handle into settings, so the document must live until the plug-in is
    // shut down.
    env.host.handle<void(const QString &, pugi::xml_node &)>("GetSettingsXMLNodeIntf",
                                                             [&](const QString &, pugi::xml_node &n) { n = ae; });
    unsigned char d[256] = {};
    INITAUTOLOADEDBPL(&env.host, nullptr, nullptr, d);
    // Listed objects are numbered from 1 to at most 1024, while the queries ask for 2000 to 6999,
    // so the two ranges never meet.
    for (int i = 0; i < listed; ++i) {
        alptest::Record r(i + 1, 1, alptest::Head(0, 1, 1, uint16_t(i + 1)));
        env.client.alarm(0, *r);
    }
    const auto t0 = clock_type::now();
    int active = 0;
    for (int o = 0; o < objects; ++o) {
        const TPasspHead h{0, 1, 1, uint16_t(2000 + o)}; // objects whose passports have no alarm: a full scan each
        // Summing a byte of each answer uses the result and checks it: a single non-zero value
        // turns the figure into -1.
        active += GETALARMBYPASSPORT(&h)[162];
    }
    const double ms = std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
    DEINITAUTOLOADEDBPL();
    return active == 0 ? ms : -1;
}

} // namespace

int main(int argc, char **argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("VERAN_NO_MESSAGE_BOXES", "1", 0);
    // The environment is set before this because Qt picks its platform here; values already set by
    // the caller are kept.
    QApplication app(argc, argv);
    for (int stations : {1, 4}) {
        double perPass = 0;
        const double lib = libraryRun(stations, perPass);
        const double raw = rawRun(stations);
        // For example, 60000 against 100000 alarms/s gives 0.60 and "met". A failed raw run prints
        // 0.00 and a failed library run a negative ratio, both "not met".
        std::printf("send-all of %d entries x %d station(s): library %.0f alarms/s (main thread %.1f us per hand-over "
                    "of delivery passes), raw client %.0f alarms/s, ratio %.2f (target >= 0.50: %s)\n",
                    kEntries, stations, lib, perPass, raw, raw > 0 ? lib / raw : 0.0,
                    raw > 0 && lib / raw >= 0.5 ? "met" : "not met");
    }
    const double full = refresh(1024, 5000), empty = refresh(0, 5000);
    std::printf("host refresh: 5000 GETALARMBYPASSPORT with 1024 listed alarms %.2f ms, with an empty list %.2f ms\n",
                full, empty);
    // The exit code does not depend on the target, so the verdict has to be read from the printed
    // lines.
    return 0;
}
