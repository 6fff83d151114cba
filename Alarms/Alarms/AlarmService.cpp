/*
 * Keeps the list of current alarms and messages and delivers each queued change to the connected
 * clients over TCP. A listener thread accepts sockets and waits for their hello; each client then
 * gets a TAlrmThread that sends, receives and watches its timeouts. The connections' queues hold
 * entry ids only, and an entry's RefCount says how many queued ids still refer to it; a retired
 * entry is erased once that count is down to zero. listLock_ guards the entries and the
 * connections. queueLock_ may be taken while listLock_ is held, but not the other way round, or
 * two threads could block each other.
 */
#include "AlarmService.h"

#include "Platform/Cp1251.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace alarms {

using namespace alrmprot;

const char *const kAutoAckUser = "auto";
const char *const kOverflowAckUser = "заквитирован автоматически (превышен MAX_ALARM_COUNT)";

// Milliseconds cut to 32 bits, so the value wraps after about 49.7 days. 0 is kept free because
// the connection's time fields use it for "not running".
uint32_t tickCount() {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    const uint32_t t = static_cast<uint32_t>(ms);
    return t == 0 ? 1 : t;
}

namespace {
// Unsigned subtraction stays right across the wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
uint32_t since(uint32_t tick) {
    return tickCount() - tick;
}
void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
std::string addressText(uint32_t address) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = address;
    inet_ntop(AF_INET, &a, text, sizeof(text));
    return text;
}
} // namespace

// A zero guid marks an entry with nothing to acknowledge in the journal.
bool TAl::HasGuid() const {
    static const TEventGuid zero{};
    return std::memcmp(&JournalGuid, &zero, sizeof(zero)) != 0;
}

// ---- connection ----

TAlrmThread::TAlrmThread(TAlarmsThread &service, int socket, uint32_t address)
    : service_(service), Socket(socket), ClientAddress(address), ClientAddressText_(addressText(address)) {}

// The thread has to be joined before the members it uses go away. Run has normally closed the
// socket and set it to -1; the close here is for a connection that was never started.
TAlrmThread::~TAlrmThread() {
    terminate_ = true;
    if (thread_.joinable())
        thread_.join();
    if (Socket >= 0)
        ::close(Socket);
}

void TAlrmThread::Start() {
    thread_ = std::thread([this] { Run(); });
}

// The result tells the caller whether to count a reference. The caller holds listLock_ while it
// pushes and counts, so this connection's TakeForSending cannot lower RefCount before it was
// raised.
bool TAlrmThread::Enqueue(int32_t entryId) {
    std::lock_guard lock(queueLock_);
    if (Finished)
        return false;
    Queue.push_back(entryId);
    return true;
}

void TAlrmThread::Run() {
    try {
        // An exception ends just this connection; leaving the thread function it would terminate
        // the whole process.
        while (Pass()) {
        }
    } catch (...) {
    }
    if (Socket >= 0) {
        ::close(Socket);
        Socket = -1;
    }
    std::deque<int32_t> left;
    {
        std::lock_guard lock(queueLock_);
        // Set under the same lock as the swap, so an id is either among those taken here and
        // released below, or refused by Enqueue. None is left counted without a queue holding it.
        Finished = true;
        left.swap(Queue);
    }
    // Release takes listLock_, so queueLock_ must already be free.
    for (int32_t id : left)
        service_.Release(id);
    // Comes last: from here on the listener may remove this object, and nothing after it may touch
    // the service.
    done_ = true;
}

bool TAlrmThread::SendSimple(uint8_t type, uint16_t number) {
    if (!BuildPacket(Out, sizeof(Out), type, nullptr, number, nullptr))
        return false;
    return SendPacket(Out, Socket) == PacketLength(Out);
}

int TAlrmThread::SendNext() {
    // With too many packets unconfirmed the ids simply wait in the queue, and the entries they
    // refer to stay in the list.
    if (!WindowOpen(LastSentNumber, LastConfirmedNumber))
        return 0;
    int32_t id;
    {
        // Held only for taking the id out; TakeForSending below needs listLock_.
        std::lock_guard lock(queueLock_);
        if (Queue.empty())
            return 0;
        id = Queue.front();
        Queue.pop_front();
    }
    TAlrm alarm;
    // From here the queue's reference is given up, whether or not the send succeeds; a failed send
    // ends the connection anyway.
    if (!service_.TakeForSending(id, alarm))
        return 0;
    const uint16_t number = NextNumber(LastSentNumber);
    if (!BuildPacket(Out, sizeof(Out), ptAlarm, nullptr, number, &alarm) ||
        SendPacket(Out, Socket) != PacketLength(Out))
        return -1;
    LastSentNumber = number;
    // Runs from the oldest packet still unconfirmed; sending more does not extend the client's
    // time to answer.
    if (UnconfirmedSince == 0)
        UnconfirmedSince = tickCount();
    return 1;
}

// Reads what is there and looks for a whole packet: -1 ends the connection; got tells whether a
// packet lies at the front of the buffer.
int TAlrmThread::Receive(bool &got) {
    got = false;
    // Reads only while there is room for a whole packet of the largest size; otherwise the
    // buffered packets are worked off first.
    if (sizeof(Buffer) - Count >= kMaxPacket) {
        pollfd p{Socket, POLLIN, 0};
        const int r = ::poll(&p, 1, 0);
        if (r < 0 && errno != EINTR)
            return -1;
        if (r > 0) {
            const ssize_t n = ::recv(Socket, Buffer + Count, sizeof(Buffer) - Count, 0);
            // Zero bytes mean that the client has closed its side.
            if (n == 0)
                return -1;
            if (n < 0) {
                // These errors only say that nothing could be read just now; the next pass tries
                // again.
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    return -1;
            } else {
                Count += static_cast<size_t>(n);
            }
        }
    }
    const int h = CheckHeader(Buffer, Count);
    if (h < 0) {
        // A wrong mark: the buffered bytes are dropped. A declared length no packet can have
        // would never complete: the connection ends.
        const bool oversize = Count >= kHeaderSize && Buffer[0] == kMark;
        Count = 0;
        return oversize ? -1 : 0;
    }
    got = h > 0;
    return 0;
}

// A result of 0 means ignored, 1 handled, and a negative one ends the connection in Pass; the
// negative values differ by the step that failed.
int TAlrmThread::Dispatch(const uint8_t *packet, size_t length) {
    uint16_t number = 0;
    switch (CheckPacket(packet, length)) {
    case ptAlarmReceipt:
        if (!ParseReceipt(packet, length, number))
            return 0;
        // Receipts are taken strictly one after another: with packets up to 7 sent and 4
        // confirmed, only 5 is accepted, while 6 or a repeated 4 is ignored.
        if (LastConfirmedNumber == LastSentNumber || number != NextNumber(LastConfirmedNumber))
            return 0;
        LastConfirmedNumber = number;
        // Stops the clock when everything is confirmed, otherwise gives the remaining packets a
        // fresh period.
        UnconfirmedSince = number == LastSentNumber ? 0 : tickCount();
        return 1;
    case ptKeepAlive:
        if (!BuildPacket(Out, sizeof(Out), ptKeepAliveAnswer, nullptr, 0, nullptr))
            return -2;
        return SendPacket(Out, Socket) == PacketLength(Out) ? 1 : -3;
    case ptKeepAliveAnswer:
        KeepAliveSent = 0;
        return 1;
    case ptSendAll:
        if (!BuildPacket(Out, sizeof(Out), ptSendAllAnswer, nullptr, 0, nullptr))
            return -4;
        if (SendPacket(Out, Socket) != PacketLength(Out))
            return -5;
        // Queued after the answer has gone out, so the client sees the answer before the list.
        service_.QueueAllTo(*this);
        return 1;
    case ptAck: {
        TAck ack;
        if (!ParseAck(packet, length, number, ack))
            return 0;
        // A repeated or skipped number gets no receipt and acknowledges nothing.
        if (number != NextNumber(LastAckNumber))
            return 0;
        LastAckNumber = number;
        if (!BuildPacket(Out, sizeof(Out), ptAckReceipt, nullptr, number, nullptr))
            return -6;
        if (SendPacket(Out, Socket) != PacketLength(Out))
            return -7;
        // Follows the receipt, so on this connection the receipt precedes the packet with the
        // alarm's new state.
        service_.Acknowledge(ack.Id, platform::fromCp1251(ack.User), ClientAddressText_);
        return 1;
    }
    default:
        return 0;
    }
}

// One round of the connection: at most one alarm sent and one packet handled, then the timeouts.
// Returning false makes Run close the socket and release the queue.
bool TAlrmThread::Pass() {
    if (terminate_)
        return false;
    const int sent = SendNext();
    if (sent < 0)
        return false;
    bool got = false;
    if (Receive(got) < 0)
        return false;
    // Any traffic restarts the idle period; the first quiet pass notes the time and the later ones
    // measure against it.
    if (sent > 0 || got || terminate_) {
        IdleSince = 0;
    } else if (IdleSince == 0) {
        IdleSince = tickCount();
    } else if (since(IdleSince) > kIdleMs) {
        if (!SendSimple(ptKeepAlive))
            return false;
        // Only the client's answer clears this again. Without one, the check at the end of a pass
        // ends the connection after kAnswerMs.
        KeepAliveSent = tickCount();
        IdleSince = 0;
    } else {
        // Nothing happened: wait up to 10 ms, or until the client sends something.
        pollfd p{Socket, POLLIN, 0};
        ::poll(&p, 1, 10);
    }
    if (got) {
        const size_t length = PacketLength(Buffer);
        const int r = Dispatch(Buffer, length);
        // Several packets may have arrived at once. The rest moves to the front, where the next
        // pass looks for a header; Dispatch has to be finished with the packet by then.
        std::memmove(Buffer, Buffer + length, Count - length);
        Count -= length;
        if (r < 0)
            return false;
    }
    if (UnconfirmedSince != 0 && since(UnconfirmedSince) > kAnswerMs)
        return false;
    if (KeepAliveSent != 0 && since(KeepAliveSent) > kAnswerMs)
        return false;
    return true;
}

// ---- service ----

TAlarmsThread::TAlarmsThread(Options options) : options_(std::move(options)) {
    // Started in the constructor's body, when the options the thread reads are already in place.
    listener_ = std::thread([this] { Listen(); });
}

TAlarmsThread::~TAlarmsThread() {
    // The listener goes first: once it has ended, no connection can be added after the swap below.
    terminate_ = true;
    if (listener_.joinable())
        listener_.join();
    std::vector<std::unique_ptr<TAlrmThread>> connections;
    {
        // Only the swap is done under the lock. Destroying a connection joins its thread, which
        // needs listLock_ to release its queue; holding the lock here would hang both.
        std::lock_guard lock(listLock_);
        connections.swap(Connections);
    }
    // Each connection releases its queue into the list while it ends.
    connections.clear();
    std::lock_guard lock(listLock_);
    Entries.clear();
}

void TAlarmsThread::Log(const std::string &text) const {
    if (options_.log)
        options_.log(text);
}

void TAlarmsThread::SetError(const std::string &text) {
    std::lock_guard lock(errorLock_);
    lastError_ = text;
}

std::string TAlarmsThread::LastError() {
    std::lock_guard lock(errorLock_);
    return lastError_;
}

// Also true once Listen has ended on an error, so that a caller does not sit out the whole
// timeout; LastError() then tells the reason.
bool TAlarmsThread::WaitListening(int timeoutMs) {
    for (int waited = 0; waited < timeoutMs && !listening_; waited += 5)
        sleepMs(5);
    return listening_;
}

// The caller holds listLock_. Only connections that are done are destroyed, so the join inside
// cannot wait for that lock. Going backwards keeps the remaining indexes valid while erasing.
void TAlarmsThread::RemoveFinished() {
    for (size_t i = Connections.size(); i-- > 0;)
        if (Connections[i]->Done())
            Connections.erase(Connections.begin() + static_cast<long>(i));
}

void TAlarmsThread::Listen() {
    struct Pending {
        int fd;
        uint32_t address;
        uint32_t since;
        uint8_t bytes[4];
        size_t count;
    };
    std::vector<Pending> pending;
    int fd = -1;
    const std::string port = std::to_string(options_.port);
    try {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            throw std::runtime_error("Не удалось открыть сокет для приёма запросов на подключение");
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(options_.port);
        if (::inet_pton(AF_INET, options_.bindAddress.c_str(), &a.sin_addr) != 1 ||
            ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0)
            throw std::runtime_error("Error bind socket " + port);
        if (::listen(fd, 10) != 0)
            throw std::runtime_error("Error listen socket " + port);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        listening_ = true;
        while (!terminate_) {
            {
                std::lock_guard lock(listLock_);
                RemoveFinished();
            }
            for (;;) {
                sockaddr_in peer{};
                socklen_t len = sizeof(peer);
                const int c = ::accept4(fd, reinterpret_cast<sockaddr *>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (c < 0) {
                    // No further client is waiting: go on to the hellos.
                    if (errno == EAGAIN || errno == EWOULDBLOCK)
                        break;
                    // Passing conditions, among them a shortage of descriptors: the listener lives
                    // on and tries again in the next round. Any other error ends it.
                    if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE)
                        break;
                    throw std::runtime_error("Accept error!");
                }
                const uint32_t address = peer.sin_addr.s_addr;
                // Refused before a single byte is read from the client.
                if (options_.peerAllowed && !options_.peerAllowed(address)) {
                    Log("Отклонено подключение с адреса " + addressText(address));
                    ::close(c);
                    continue;
                }
                pending.push_back(Pending{c, address, tickCount(), {}, 0});
            }
            // Hellos: each accepted socket has its own deadline.
            std::vector<pollfd> fds;
            // The listening socket takes place 0, so pending[i] belongs to fds[i + 1]. Walking
            // backwards keeps that pairing intact while entries are erased.
            fds.push_back({fd, POLLIN, 0});
            for (const Pending &p : pending)
                fds.push_back({p.fd, POLLIN, 0});
            ::poll(fds.data(), fds.size(), 10);
            for (size_t i = pending.size(); i-- > 0;) {
                Pending &p = pending[i];
                bool drop = false, take = false;
                if (fds[i + 1].revents != 0) {
                    // The four bytes may arrive in pieces. No more than the missing ones are read,
                    // so whatever follows the hello stays in the socket for the connection.
                    const ssize_t n = ::recv(p.fd, p.bytes + p.count, sizeof(p.bytes) - p.count, 0);
                    if (n > 0)
                        p.count += static_cast<size_t>(n);
                    else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                        drop = true;
                    if (p.count == sizeof(p.bytes)) {
                        take = CheckPacket(p.bytes, 4) == ptHello;
                        drop = !take;
                    }
                }
                // A client that connects and stays silent is dropped after kHelloWaitMs without
                // holding up the others.
                if (!take && !drop && since(p.since) > kHelloWaitMs)
                    drop = true;
                if (take) {
                    // The list is queued to the connection before the answer goes out, so that the
                    // client's first packets are the list as it stood at its hello.
                    auto connection = std::make_unique<TAlrmThread>(*this, p.fd, p.address);
                    // The pointer moves into Connections on the next line; the reference stays
                    // good because only this thread removes connections while the listener runs.
                    TAlrmThread &c = *connection;
                    AddConnection(std::move(connection));
                    uint8_t answer[kHeaderSize];
                    if (BuildPacket(answer, sizeof(answer), ptHelloAnswer, nullptr, 0, nullptr) &&
                        SendPacket(answer, p.fd) == int(kHeaderSize))
                        ++ClientTotal;
                    else
                        ::shutdown(p.fd, SHUT_RDWR); // the connection ends at its first pass
                    // Started even when the answer failed: Run is what releases the ids already
                    // queued and marks the connection as done for RemoveFinished.
                    c.Start();
                } else if (drop) {
                    ::close(p.fd);
                }
                if (take || drop)
                    pending.erase(pending.begin() + static_cast<long>(i));
            }
        }
    } catch (const std::exception &e) {
        SetError(e.what());
        Log(std::string("ИСКЛЮЧЕНИЕ в TAlarmsThread::Execute (") + e.what() + ")");
    }
    // These sockets have no connection object yet that would close them.
    for (const Pending &p : pending)
        ::close(p.fd);
    if (fd >= 0)
        ::close(fd);
    listening_ = true;
}

long TAlarmsThread::IndexOfId(int32_t id) const {
    for (size_t i = 0; i < Entries.size(); ++i)
        if (Entries[i]->Alrm.Id == id)
            return static_cast<long>(i);
    return -1;
}

// The counter may wrap over a long run, so 0 and ids still in the list are skipped. The caller
// holds listLock_.
int32_t TAlarmsThread::NewId() {
    for (;;) {
        ++nextId_;
        const int32_t id = static_cast<int32_t>(nextId_);
        if (id != 0 && IndexOfId(id) < 0)
            return id;
    }
}

// Counts one reference per connection that accepted the id: with three connections of which one
// has finished, RefCount grows by 2. The caller holds listLock_.
void TAlarmsThread::QueueToAll(TAl &entry) {
    for (auto &c : Connections)
        if (c->Enqueue(entry.Alrm.Id))
            ++entry.RefCount;
}

// On true the entry is destroyed and the index means the one after it, so references to the entry
// must not be used any more.
bool TAlarmsThread::RemoveIfDone(size_t index) {
    if (!Entries[index]->Retired() || Entries[index]->RefCount >= 1)
        return false;
    Entries.erase(Entries.begin() + static_cast<long>(index));
    return true;
}

void TAlarmsThread::Add(std::unique_ptr<TAl> entry) {
    std::lock_guard lock(listLock_);
    // The passport's previous message ends (not sent for that).
    for (size_t i = 0; i < Entries.size(); ++i) {
        TAl &e = *Entries[i];
        // A passport has at most one current message, so the search stops at the first. The new
        // entry's kind does not matter: an alarm ends the earlier message too.
        if (!e.Retired() && e.Alrm.Kind == aotMessage && samePassport(e.Alrm.Passp.Head, entry->Alrm.Passp.Head)) {
            e.Alrm.State = asAck;
            RemoveIfDone(i);
            break;
        }
    }
    // The limit: the oldest entry is pushed out.
    if (Entries.size() >= MAX_ALARM_COUNT && !Entries.front()->Retired()) {
        TAl &oldest = *Entries.front();
        // Erased below only if no queue holds it; until its last send the list may be longer than
        // the limit. A message is pushed out silently, while for an alarm the clients get the new
        // state.
        oldest.Alrm.State = asAck;
        if (oldest.Alrm.Kind == aotAlarm) {
            if (oldest.HasGuid() && options_.ackAlarm)
                options_.ackAlarm(oldest.JournalGuid, kOverflowAckUser);
            QueueToAll(oldest);
        }
        RemoveIfDone(0);
    }
    // Assigned here under the lock; whatever id the caller set is overwritten.
    entry->Alrm.Id = NewId();
    entry->RefCount = 0;
    Entries.push_back(std::move(entry));
    // entry has been moved from, so the object is reached through the list.
    QueueToAll(*Entries.back());
}

void TAlarmsThread::ReturnToNorm(const TAlarm *alarm, const TGroupCfg &cfg) {
    if (cfg.Type != 1 || !alarm)
        return;
    const TPasspHead head = alarm->Key.Head();
    std::lock_guard lock(listLock_);
    for (size_t i = 0; i < Entries.size();) {
        TAl &e = *Entries[i];
        // Only alarms still active are touched, so a repeated return to norm queues nothing new.
        if (e.Alrm.State == asActive && e.Alrm.Kind == aotAlarm && samePassport(e.Alrm.Passp.Head, head)) {
            // With Auto the alarm is acknowledged on the spot and leaves the list after its last
            // send; otherwise it only turns passive.
            if (cfg.Auto) {
                e.Alrm.State = asAck;
                if (e.HasGuid() && options_.ackAlarm)
                    options_.ackAlarm(e.JournalGuid, kAutoAckUser);
            } else {
                e.Alrm.State = asPassive;
            }
            QueueToAll(e);
            // The next entry has slid into place i, so the index must not advance.
            if (RemoveIfDone(i))
                continue;
        }
        ++i;
    }
}

int TAlarmsThread::Acknowledge(int32_t id, const std::string &user, const std::string &client) {
    std::lock_guard lock(listLock_);
    const long i = IndexOfId(id);
    // Logged before the checks, so an attempt on an unknown id leaves a trace too.
    Log("Квитирование аларма " + std::to_string(id) + " пользователем \"" + user + "\" с адреса " + client +
        (i < 0 ? " (аларм не найден)" : ""));
    if (i < 0)
        return -1;
    TAl &e = *Entries[size_t(i)];
    // When two clients acknowledge the same alarm, the second gets 0 and the journal keeps the
    // first user.
    if (e.Retired() || e.Alrm.Kind == aotMessage)
        return 0;
    e.Alrm.State = asAck;
    if (e.HasGuid() && options_.ackAlarm)
        options_.ackAlarm(e.JournalGuid, user);
    QueueToAll(e);
    RemoveIfDone(size_t(i));
    return 0;
}

// Copies the state as it is at the moment of sending. If an alarm changed twice while its id was
// queued twice, both packets carry the latest state.
bool TAlarmsThread::TakeForSending(int32_t id, TAlrm &out) {
    std::lock_guard lock(listLock_);
    const long i = IndexOfId(id);
    if (i < 0)
        return false;
    TAl &e = *Entries[size_t(i)];
    CopyAlrm(out, e.Alrm);
    --e.RefCount;
    RemoveIfDone(size_t(i));
    return true;
}

// The counterpart of TakeForSending for ids that will not be sent any more.
void TAlarmsThread::Release(int32_t id) {
    std::lock_guard lock(listLock_);
    const long i = IndexOfId(id);
    if (i < 0)
        return;
    --Entries[size_t(i)]->RefCount;
    RemoveIfDone(size_t(i));
}

void TAlarmsThread::QueueAllTo(TAlrmThread &connection) {
    std::lock_guard lock(listLock_);
    // Newest entries are queued first; retired ones are left out, even those still waiting in
    // other queues.
    for (size_t i = Entries.size(); i-- > 0;) {
        TAl &e = *Entries[i];
        if (!e.Retired() && connection.Enqueue(e.Alrm.Id))
            ++e.RefCount;
    }
}

void TAlarmsThread::AddConnection(std::unique_ptr<TAlrmThread> connection) {
    std::lock_guard lock(listLock_);
    // Filling the queue and joining Connections happen under one lock, so an entry added meanwhile
    // is neither missed nor sent twice. QueueAllTo locks listLock_ again, which requires a
    // recursive mutex.
    QueueAllTo(*connection);
    Connections.push_back(std::move(connection));
}

int TAlarmsThread::ActiveAlarmCount() {
    std::lock_guard lock(listLock_);
    int n = 0;
    for (const auto &e : Entries)
        n += !e->Retired() && e->Alrm.Kind == aotAlarm;
    return n;
}

int TAlarmsThread::ActiveMessageCount() {
    std::lock_guard lock(listLock_);
    int n = 0;
    for (const auto &e : Entries)
        n += !e->Retired() && e->Alrm.Kind == aotMessage;
    return n;
}

int TAlarmsThread::ConnectionCount() {
    std::lock_guard lock(listLock_);
    int n = 0;
    // A finished connection stays in the vector until the listener's next round and must not be
    // counted.
    for (const auto &c : Connections)
        n += !c->Done();
    return n;
}

size_t TAlarmsThread::EntryCount() {
    std::lock_guard lock(listLock_);
    // Includes retired entries still waiting to be sent, so it can exceed the alarms and messages
    // counted above.
    return Entries.size();
}

std::vector<TAlrm> TAlarmsThread::Snapshot() {
    std::lock_guard lock(listLock_);
    std::vector<TAlrm> out;
    for (const auto &e : Entries)
        out.push_back(e->Alrm);
    return out;
}

} // namespace alarms
