/*
 * Keeps one TCP connection per subscribed station and brings its alarms to callbacks on the main
 * thread. A station thread connects, exchanges the hello and loops in RunPasses; each alarm it
 * queues wakes the list's delivering thread, which has DeliveryPass run on the main thread.
 * Acknowledgements go the other way: the caller queues them in the session and wakes the station
 * thread. Initialize must come before the other exported calls, and Deinitialize ends the threads.
 * Where both locks are needed, the list's Lock is taken before a thread's SubscribersLock, and
 * neither is held while a thread is joined.
 */
#include "AlarmClntThreads.h"

#include "CommonUnits/Stationid.h"
#include "Platform/Cp1251.h"
#include "Platform/Log.h"
#include "Platform/MainThread.h"

#include <QReadLocker>
#include <QWriteLocker>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace alarmclient {

namespace {

// Length of one wait in the loops below, and so roughly the longest a waiting thread takes to
// notice its termination flag.
constexpr int kStepMs = 10;
// Also the pause Connect makes for a station without an address.
constexpr uint32_t kConnectMs = 5000;
constexpr uint32_t kSendMs = 5000;
constexpr int kRetryMs = 1000;

// Atomic because station threads read it at each connection attempt; a port changed by SetPort
// applies from the next attempt on.
std::atomic<uint16_t> servicePort{alrmprot::kDefaultPort};
std::mutex clockLock;
std::function<uint32_t()> testClock;

// The library's state between INITIALIZE and DEINITIALIZE.
struct Library {
    std::string projectFile; // UTF-8
    TStationList stations;
    std::unique_ptr<TAlarmClntThreadList> list;
};
std::mutex libraryLock; // guards the pointer, not the calls
Library *library = nullptr;

// The lock covers only the reading of the pointer, so the library must not be ended while a caller
// still uses the result.
Library *current() {
    std::lock_guard lock(libraryLock);
    return library;
}

void logLine(platform::log::Level level, const std::string &text) {
    platform::log::write(level, "AlarmClient: " + text);
}

} // namespace

// The 32-bit count wraps after about 49.7 days, so two readings must not be compared with a plain
// less-than.
uint32_t Tick() {
    {
        std::lock_guard lock(clockLock);
        // The test clock runs with clockLock held, so it must not call Tick or SetClock itself.
        if (testClock) {
            const uint32_t t = testClock();
            return t ? t : 1;
        }
    }
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // Computed in 64 bits and then cut to 32: 5 s and 250000000 ns give 5250.
    const uint32_t t = static_cast<uint32_t>(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
    return t ? t : 1;
}

void SetClock(std::function<uint32_t()> clock) {
    std::lock_guard lock(clockLock);
    testClock = std::move(clock);
}

// Sends with a deadline on a non-blocking socket: a peer that stops reading ends the connection
// after kSendMs instead of blocking the thread for ever.
class TAlarmClntThread::SocketLink : public Transport {
  public:
    // Borrows the descriptor and the flag of the station thread; closing the socket stays with
    // Execute.
    SocketLink(int fd, const std::atomic<bool> &terminated) : fd_(fd), terminated_(terminated) {}
    // Returns count once everything is out, otherwise 0 or a negative errno. With count 300 and a
    // first call that takes 200, the loop goes on at offset 200 with the remaining 100.
    int send(const uint8_t *bytes, size_t count) override {
        size_t done = 0;
        const uint32_t start = Tick();
        while (done < count) {
            // MSG_NOSIGNAL makes a closed peer show up as an error code; without it SIGPIPE could
            // end the whole program.
            const ssize_t r = ::send(fd_, bytes + done, count - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (r > 0) {
                done += static_cast<size_t>(r);
                continue;
            }
            if (r < 0 && errno == EINTR)
                continue;
            if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // Checked only when the socket has no room. The time runs from the start of the
                // send, not from the last progress, and termination gives the same code as the
                // deadline.
                if (terminated_ || olderThan(start, Tick(), kSendMs))
                    return -ETIMEDOUT;
                pollfd p{fd_, POLLOUT, 0};
                ::poll(&p, 1, kStepMs);
                continue;
            }
            return r == 0 ? 0 : -errno;
        }
        return static_cast<int>(count);
    }

  private:
    int fd_;
    const std::atomic<bool> &terminated_;
};

TAlarmClntThread::TAlarmClntThread(TAlarmClntThreadList &list, uint8_t stationId, uint32_t address)
    : StationId(stationId), StationAddress(address), list_(list) {
    // Non-blocking, so neither Wake nor the reading side can hang on it. If creation fails, Wake
    // does nothing and poll ignores the negative descriptor, leaving the 10 ms step to pick up new
    // work.
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

// The thread has to be over before the eventfd is closed, because RunPasses polls it.
TAlarmClntThread::~TAlarmClntThread() {
    Terminate();
    WaitFor();
    if (wake_ >= 0)
        ::close(wake_);
}

void TAlarmClntThread::Start() {
    if (!thread_.joinable())
        thread_ = std::thread([this] {
            Execute();
            // Set as the last step, so the join that follows in WaitFor has next to nothing left
            // to wait for.
            finished_ = true;
        });
}

void TAlarmClntThread::Terminate() {
    // The flag is set before the wake-up, so a thread woken by it already sees the flag.
    terminated_ = true;
    Wake();
}

void TAlarmClntThread::WaitFor() {
    // Not started or already joined: this makes a second call harmless, such as the destructor's
    // after Unsubscribe has waited.
    if (!thread_.joinable())
        return;
    // The station thread may be waiting in runOnMainThread for this very thread; a bare join would
    // then block both for ever.
    platform::waitServing([this] { return finished_.load(); });
    thread_.join();
}

// The eventfd adds the ones up and a read sets it back to 0, so three calls before the next read
// cost a single wake-up.
void TAlarmClntThread::Wake() {
    if (wake_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t r = ::write(wake_, &one, sizeof one);
    }
}

// Sleeps in 10 ms steps and looks only at the termination flag; Wake alone does not shorten it.
void TAlarmClntThread::Pause(int ms) {
    for (int waited = 0; waited < ms && !terminated_; waited += kStepMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
}

// One round is one connection from start to loss. Whatever ended it, the socket is closed and a
// pause follows before the next attempt.
void TAlarmClntThread::Execute() {
    while (!terminated_) {
        try {
            if (Connect()) {
                // Reset comes before Connected is set: AckAlarm queues only while Connected holds,
                // so no acknowledgement for the new connection is queued ahead of the reset.
                Session.reset();
                Connections++;
                Connected = true;
                // Returns after the callbacks have run, so subscribers hear of the connection
                // before RunPasses can queue its first alarm.
                NotifyState(1);
                RunPasses();
                ReportLoss();
            }
        } catch (const std::exception &e) {
            logLine(platform::log::Level::Warning,
                    "station " + std::to_string(StationId) + ": " + e.what());
            // Connected still set means the loss has not been reported yet; ReportLoss clears it
            // first, so it is not reported twice.
            if (Connected)
                ReportLoss();
        } catch (...) {
            if (Connected)
                ReportLoss();
        }
        // Connect leaves its socket open on failure and relies on this step to close it.
        if (socket_ >= 0) {
            ::close(socket_);
            socket_ = -1;
        }
        Pause(kRetryMs);
    }
}

bool TAlarmClntThread::Connect() {
    // No address to connect to: waits instead of failing at once. With the retry pause in Execute,
    // such a station comes round about every 6 s.
    if (StationAddress == 0)
        return (Pause(static_cast<int>(kConnectMs)), false);
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket_ < 0)
        return false;
    // Small packets go out at once instead of being held back to be joined with later ones.
    const int on = 1;
    ::setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(servicePort.load());
    a.sin_addr.s_addr = StationAddress;
    // A non-blocking connect normally answers EINPROGRESS; the loop below waits for the outcome.
    if (::connect(socket_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 && errno != EINPROGRESS)
        return false;
    const uint32_t start = Tick();
    for (;;) {
        if (terminated_ || olderThan(start, Tick(), kConnectMs))
            return false;
        pollfd p{socket_, POLLOUT, 0};
        const int r = ::poll(&p, 1, kStepMs);
        if (r < 0 && errno != EINTR)
            return false;
        if (r > 0) {
            // A failed connect also makes the socket writable, so only SO_ERROR tells success from
            // failure.
            int error = 0;
            socklen_t len = sizeof error;
            if (::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0)
                return false;
            break;
        }
    }
    // The socket stays non-blocking: every send has its deadline (SocketLink).
    SocketLink link(socket_, terminated_);
    uint8_t hello[alrmprot::kMaxPacket];
    // The hello has no body, so only the header's bytes of the buffer are sent.
    if (!alrmprot::BuildPacket(hello, sizeof hello, alrmprot::ptHello, nullptr, 0, nullptr) ||
        link.send(hello, alrmprot::kHeaderSize) != static_cast<int>(alrmprot::kHeaderSize))
        return false;
    uint8_t answer[alrmprot::kMaxPacket];
    size_t have = 0;
    // The answer has its own time limit, counted from here and not from the start of the connect.
    const uint32_t helloStart = Tick();
    for (;;) {
        if (terminated_ || olderThan(helloStart, Tick(), alrmprot::kHelloWaitMs))
            return false;
        pollfd p{socket_, POLLIN, 0};
        const int r = ::poll(&p, 1, kStepMs);
        if (r < 0 && errno != EINTR)
            return false;
        if (r <= 0)
            continue;
        // Only the answer's four bytes: whatever follows stays for the first pass.
        const ssize_t n = ::recv(socket_, answer + have, alrmprot::kHeaderSize - have, 0);
        if (n <= 0)
            return false;
        have += static_cast<size_t>(n);
        // A negative result rejects the bytes, 0 asks for more, and a positive one is taken as the
        // packet's length. An answer arriving as 3 bytes and then 1 passes through here twice.
        const int h = alrmprot::CheckHeader(answer, have);
        if (h < 0)
            return false;
        if (h > 0)
            return alrmprot::CheckPacket(answer, static_cast<size_t>(h)) == alrmprot::ptHelloAnswer;
    }
}

// One thread does both directions: each pass sends, receives and handles at most one packet.
// Returning means the connection is over or the thread is to end; Execute does the rest.
void TAlarmClntThread::RunPasses() {
    SocketLink link(socket_, terminated_);
    uint8_t packet[alrmprot::kMaxPacket];
    while (!terminated_) {
        const uint32_t now = Tick();
        const int sent = Session.sendStep(link, now);
        if (sent < 0)
            return;
        // Receive: read only with room for a whole packet.
        bool readSomething = false;
        if (Session.freeSpace() >= alrmprot::kMaxPacket) {
            const ssize_t n = ::recv(socket_, Session.freePart(), Session.freeSpace(), MSG_DONTWAIT);
            // The peer closed the connection. The room was checked above, so 0 cannot come from an
            // empty buffer.
            if (n == 0)
                return;
            // The three excluded codes only mean that nothing could be read this time.
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return;
            if (n > 0) {
                Session.received(static_cast<size_t>(n));
                readSomething = true;
            }
        }
        const size_t length = Session.nextPacket(packet);
        // Any traffic skips the wait below, so further packets already in the buffer are handled
        // without a 10 ms gap between them.
        const bool active = sent > 0 || readSomething || length > 0;
        Session.noteActivity(active || terminated_, now);
        if (length > 0) {
            const int r = Session.dispatch(packet, length, link, Tick());
            if (r < 0)
                return;
            if (r > 0 && packet[1] == alrmprot::ptAlarm)
                list_.AlarmQueued();
        }
        if (Session.timedOut(Tick()))
            return;
        if (!active) {
            // In place of a plain 10 ms sleep: woken early by data, an acknowledgement or the end.
            pollfd p[2] = {{socket_, POLLIN, 0}, {wake_, POLLIN, 0}};
            // The counter must be read back to 0, or the next poll would return at once and the
            // loop would spin. A wake-up during a busy pass stays counted and ends the next wait
            // immediately.
            if (::poll(p, 2, kStepMs) > 0 && (p[1].revents & POLLIN)) {
                uint64_t v;
                [[maybe_unused]] ssize_t r = ::read(wake_, &v, sizeof v);
            }
        }
    }
}

void TAlarmClntThread::ReportLoss() {
    // Cleared first: from here DeliveryPass skips the station and AckAlarm refuses, and only then
    // are the queues emptied.
    Connected = false;
    Session.clearAlarms();
    // Acknowledgements that never went out: the caller was told they were queued. Nothing can be
    // queued once Connected is false.
    for (const alrmprot::TAck &a : Session.takeAcks())
        logLine(platform::log::Level::Warning, "station " + std::to_string(StationId) +
                                                   ": connection lost, acknowledgement of alarm " +
                                                   std::to_string(a.Id) + " by \"" + platform::fromCp1251(a.User) +
                                                   "\" not sent");
    NotifyState(0);
}

void TAlarmClntThread::NotifyState(uint8_t connected) {
    // Works on a copy so that no lock is held during the callbacks, which may subscribe or
    // unsubscribe themselves.
    std::vector<TSubscriber> subscribers;
    {
        QReadLocker lock(&SubscribersLock);
        subscribers = Subscribers;
    }
    if (subscribers.empty())
        return;
    const uint8_t station = StationId;
    TAlarmClntThreadList &list = list_;
    platform::runOnMainThread([&] {
        for (const TSubscriber &s : subscribers) {
            // Asked again before each call, because an earlier callback in this loop may have
            // removed a later subscriber.
            if (!list.StillSubscribed(station, s.Id))
                continue; // gone meanwhile
            // One subscriber's exception must not keep the others from hearing the change.
            try {
                s.OnState(station, connected, s.UserData);
            } catch (...) {
            }
        }
    });
}

// ---------------------------------------------------------------------------------------------

TAlarmClntThreadList::TAlarmClntThreadList() {
    notice_ = std::thread([this] {
        Notice();
        finished_ = true;
    });
}

TAlarmClntThreadList::~TAlarmClntThreadList() {
    // No subscriber hears from the library once it ends.
    {
        QWriteLocker lock(&Lock);
        // With the lists empty, StillSubscribed answers false, so calls served during the waits
        // below reach no callback.
        for (auto &t : Threads) {
            QWriteLocker s(&t->SubscribersLock);
            t->Subscribers.clear();
        }
    }
    terminated_ = true;
    wake_.notify_all();
    // The delivering thread may itself be waiting for the main thread, so its calls are served
    // until it is done.
    platform::waitServing([this] { return finished_.load(); });
    notice_.join();
    // Taken out of the list under its lock, ended without it: the calls they wait for, served
    // meanwhile, look into the list (a read lock cannot nest in a write lock).
    std::vector<std::unique_ptr<TAlarmClntThread>> ending;
    {
        QWriteLocker lock(&Lock);
        ending.swap(Threads);
    }
    // Repeated for a subscriber that was added after the first clearing.
    for (auto &t : ending) {
        QWriteLocker s(&t->SubscribersLock);
        t->Subscribers.clear();
    }
    // All are told to end before any is waited for, so the total wait is near that of the slowest
    // thread, not the sum.
    for (auto &t : ending)
        t->Terminate();
    for (auto &t : ending) {
        t->WaitFor();
        t->Session.clearAlarms();
        t->Session.takeAcks();
    }
}

// The caller must hold Lock, and the pointer is good only while it does: Unsubscribe can take the
// thread out and destroy it. Null when the station has no thread.
TAlarmClntThread *TAlarmClntThreadList::Find(uint8_t station) const {
    for (const auto &t : Threads)
        if (t->StationId == station)
            return t.get();
    return nullptr;
}

// Matches the id as well as the station, so a subscription made anew after an unsubscribe does not
// pass for the old one.
bool TAlarmClntThreadList::StillSubscribed(uint8_t station, int32_t id) {
    QReadLocker lock(&Lock);
    TAlarmClntThread *t = Find(station);
    if (!t)
        return false;
    QReadLocker s(&t->SubscribersLock);
    for (const TSubscriber &x : t->Subscribers)
        if (x.Id == id)
            return true;
    return false;
}

void TAlarmClntThreadList::AlarmQueued() {
    {
        // Set under the mutex so that it cannot fall between Notice's check and its sleep and be
        // missed.
        std::lock_guard lock(wakeLock_);
        queued_ = true;
    }
    wake_.notify_all();
}

// Takes the alarms under the locks first and calls back afterwards. With 3 alarms waiting at one
// station and 1 at another, successive passes return 2, 1, 1 and 0.
int TAlarmClntThreadList::DeliveryPass() {
    struct Taken {
        uint8_t station;
        alrmprot::TAlrm alarm;
        std::vector<TSubscriber> subscribers;
    };
    std::vector<Taken> taken;
    {
        QReadLocker lock(&Lock);
        for (const auto &t : Threads) {
            // Alarms of a lost connection are not delivered.
            if (!t->Connected)
                continue;
            Taken x;
            if (!t->Session.popAlarm(x.alarm))
                continue;
            x.station = t->StationId;
            QReadLocker s(&t->SubscribersLock);
            x.subscribers = t->Subscribers;
            taken.push_back(std::move(x));
        }
    }
    // Callbacks run without the locks held: a callback may subscribe or unsubscribe.
    for (const Taken &x : taken) {
        TAlarmRec rec{};
        rec.Id = x.alarm.Id;
        rec.Kind = x.alarm.Kind;
        rec.State = x.alarm.State;
        rec.Code = x.alarm.Code;
        rec.Passp = x.alarm.Passp;
        rec.Prior = x.alarm.Prior;
        rec.Time = x.alarm.Time;
        rec.ValueText = x.alarm.ValueText;
        rec.Message = x.alarm.Message;
        for (const TSubscriber &s : x.subscribers) {
            if (!StillSubscribed(x.station, s.Id))
                continue;
            try {
                s.OnAlarm(x.station, &rec, s.UserData);
            } catch (...) {
            }
        }
    }
    // Counts alarms taken, not callbacks made, so one whose subscribers are all gone still keeps
    // Notice going.
    return static_cast<int>(taken.size());
}

void TAlarmClntThreadList::Notice() {
    while (!terminated_) {
        bool run = false;
        {
            std::unique_lock lock(wakeLock_);
            wake_.wait_for(lock, std::chrono::milliseconds(kStepMs), [this] { return queued_ || terminated_; });
            // Cleared before the delivery, so an alarm queued while it runs sets the flag again
            // and starts another round.
            run = std::exchange(queued_, false);
        }
        while (run && !terminated_) {
            // Several passes per hand-over while alarms wait, each pass one alarm per station in
            // turn; the main thread is let go after 5 ms so that it stays responsive.
            int delivered = 0;
            // Waits until the main thread has run the block, which is why delivered can be
            // captured by reference and read afterwards.
            platform::runOnMainThread([&] {
                const auto start = std::chrono::steady_clock::now();
                for (int passes = 0; passes < 256; ++passes) {
                    const int n = DeliveryPass();
                    delivered += n;
                    // The time is looked at after a whole pass: with passes of 2 ms the third ends
                    // at 6 ms and stops the loop, and the rest waits for the next hand-over.
                    if (n == 0 || terminated_ || std::chrono::steady_clock::now() - start > std::chrono::milliseconds(5))
                        break;
                }
            });
            run = delivered > 0;
        }
    }
}

// ---------------------------------------------------------------------------------------------

int32_t Initialize(const char *projectFile) {
    // A library already running is ended first, even if this call then fails.
    Deinitialize();
    if (!projectFile)
        return -1;
    auto lib = std::make_unique<Library>();
    lib->projectFile = platform::fromCp1251(projectFile);
    FillStationsList(lib->projectFile, lib->stations);
    if (lib->stations.empty())
        return -2;
    // Created only once stations are known, because its constructor starts the delivering thread.
    lib->list = std::make_unique<TAlarmClntThreadList>();
    std::lock_guard lock(libraryLock);
    library = lib.release();
    return 0;
}

int32_t Subscribe(int32_t station, TOnAlarmState onState, TOnAlarm onAlarm, intptr_t userData) {
    Library *lib = current();
    if (!lib)
        return -1;
    if (!onState || !onAlarm)
        return -2;
    // Station 257 becomes 1, for example.
    const uint8_t id = static_cast<uint8_t>(station & 0xFF);
    bool listed = false;
    for (const TStationListItem &s : lib->stations)
        listed = listed || s.ID == id;
    if (!listed)
        return -3;
    TAlarmClntThreadList &list = *lib->list;
    // Held from the search to the start of the thread, so two simultaneous calls cannot create two
    // threads for one station.
    QWriteLocker lock(&list.Lock);
    TAlarmClntThread *t = list.Find(id);
    const bool created = !t;
    if (created) {
        // An answer of -1 is stored as 0, the value that makes Connect wait instead of connecting.
        const int32_t address = GetStationIpForClient(ProjectFolderOf(lib->projectFile), id, false);
        list.Threads.push_back(
            std::make_unique<TAlarmClntThread>(list, id, address == -1 ? 0u : static_cast<uint32_t>(address)));
        t = list.Threads.back().get();
    }
    const int32_t subscription = list.NextId;
    // Wraps to 1 so that ids stay positive and cannot be mistaken for the negative error results.
    list.NextId = list.NextId == INT32_MAX ? 1 : list.NextId + 1;
    {
        QWriteLocker s(&t->SubscribersLock);
        // Added before Connected is read: a connection made at this moment is reported either by
        // NotifyState or by the call below, so it is not missed.
        t->Subscribers.push_back({subscription, onState, onAlarm, userData});
    }
    if (t->Connected) {
        try {
            // Runs inside this call on the caller's thread, before the caller has the subscription
            // id.
            onState(id, 1, userData);
        } catch (...) {
        }
        t->Session.requestSendAll();
        t->Wake();
    }
    // Started last, with the subscriber already in place for the first NotifyState.
    if (created)
        t->Start();
    return subscription;
}

int32_t AckAlarm(int32_t station, const TAckRec *ack) {
    Library *lib = current();
    if (!lib)
        return -1;
    const uint8_t id = static_cast<uint8_t>(station & 0xFF);
    // The read lock keeps Unsubscribe from destroying the thread while it is used here.
    QReadLocker lock(&lib->list->Lock);
    TAlarmClntThread *t = lib->list->Find(id);
    if (!ack || !t)
        return -2;
    if (!t->Connected)
        return -1;
    t->Session.queueAck(ack->Id, ack->User, ack->Comment);
    t->Wake();
    return 0;
}

int32_t Unsubscribe(uint8_t station, int32_t subscription) {
    Library *lib = current();
    if (!lib)
        return -1;
    TAlarmClntThreadList &list = *lib->list;
    std::unique_ptr<TAlarmClntThread> ending;
    {
        QWriteLocker lock(&list.Lock);
        TAlarmClntThread *t = list.Find(station);
        if (!t)
            return -1;
        bool last = false;
        {
            QWriteLocker s(&t->SubscribersLock);
            auto &subs = t->Subscribers;
            // Searched from the newest back, which matters only if ids repeat after the counter
            // has wrapped or been set.
            auto it =
                std::find_if(subs.rbegin(), subs.rend(), [&](const TSubscriber &x) { return x.Id == subscription; });
            if (it == subs.rend())
                return -2;
            // Turns the reverse iterator into a forward one for the same element: at index 1 of 3,
            // it.base() is index 2 and std::next(it).base() is index 1.
            subs.erase(std::next(it).base());
            last = subs.empty();
        }
        // The last subscriber takes the connection with it; a later Subscribe builds a new thread.
        if (last)
            for (auto it = list.Threads.begin(); it != list.Threads.end(); ++it)
                if (it->get() == t) {
                    // Moved out before the erase, which would otherwise destroy the thread object
                    // and wait for it under the lock.
                    ending = std::move(*it);
                    list.Threads.erase(it);
                    break;
                }
    }
    // Ended outside the list's lock: the main-thread calls it waits for are served meanwhile and
    // find their station gone.
    if (ending) {
        ending->Terminate();
        ending->WaitFor();
    }
    return 0;
}

int32_t Deinitialize() {
    Library *lib = nullptr;
    {
        std::lock_guard lock(libraryLock);
        // Taken out before the deletion, so callbacks served during the shutdown find no library
        // and get -1. A second call deletes a null pointer, which does nothing.
        lib = std::exchange(library, nullptr);
    }
    delete lib; // the thread list ends its threads, serving their main-thread calls
    return 0;
}

void SetPort(uint16_t port) {
    servicePort = port ? port : alrmprot::kDefaultPort;
}

void SetNextId(int32_t id) {
    if (Library *lib = current()) {
        QWriteLocker lock(&lib->list->Lock);
        lib->list->NextId = id;
    }
}

int ThreadCount() {
    Library *lib = current();
    if (!lib)
        return 0;
    QReadLocker lock(&lib->list->Lock);
    return static_cast<int>(lib->list->Threads.size());
}

// Counts for the current thread only: 0 without one, and from 0 again once a new thread is created
// for the station.
int ConnectionCount(uint8_t station) {
    Library *lib = current();
    if (!lib)
        return 0;
    QReadLocker lock(&lib->list->Lock);
    TAlarmClntThread *t = lib->list->Find(station);
    return t ? t->Connections.load() : 0;
}

} // namespace alarmclient
