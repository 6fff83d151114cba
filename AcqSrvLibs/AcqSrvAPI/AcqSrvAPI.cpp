// Request module of the acquisition server: serves passport reads and error texts on the station's
// request port and writes on the next port, for the clients the station list admits.
#include "RequestPermissions.h"
#include "RequestProtocol.h"

#include "CommonUnits/ProcessingModule.h"
#include "Platform/Cp1251.h"
#include "Platform/Log.h"
#include "Platform/ModuleLoader.h"

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace acqproto;

namespace {

const char *const kModule = "AcqSrvAPI.so";
const char *const kEventsGroup = "ACQSRVAPI_LOG";
const char *const kEventsGroupDescription = "Лог AcqSrvAPI.dll";

class RequestServer {
public:
    explicit RequestServer(const TInitRecord &init) : init_(init) {}
    ~RequestServer() { stop(); }

    bool configure(std::string &error) {
        std::string file = init_.ProjectFile ? init_.ProjectFile : "";
        return perms_.load(file, init_.StationID, error);
    }

    bool start(std::string &error) {
        if (!readThreads_.empty())
            return true; // already serving: opening the ports again would close the working ones
        if (!openSocket(readFd_, perms_.requestPort(), error) ||
            !openSocket(writeFd_, static_cast<uint16_t>(perms_.requestPort() + 1), error)) {
            closeSockets();
            return false;
        }
        stop_ = false;
        handOver_ = false;
        helperBusy_ = false;
        readThreads_.emplace_back([this] { serveReads(); });
        readThreads_.emplace_back([this] { helpReads(); });
        writeThread_ = std::thread([this] { serveWrites(); });
        return true;
    }

    void stop() {
        stop_ = true;
        {
            std::lock_guard l(helperMutex_); // a helper between its test and its wait sees the stop
        }
        helperWake_.notify_all();
        for (std::thread &t : readThreads_)
            t.join();
        readThreads_.clear();
        if (writeThread_.joinable())
            writeThread_.join();
        closeSockets();
    }

    void log(const std::string &utf8) {
        if (init_.SrvAddToLog)
            init_.SrvAddToLog(platform::toCp1251(utf8).c_str(),
                              reinterpret_cast<const void *>(&log_anchor));
        else
            platform::log::info("AcqSrvAPI: " + utf8);
    }

    void event(const std::string &utf8) {
        const TEventsTable *ev = initRecordHas(&init_, Events) ? init_.Events : nullptr;
        if (!ev || !ev->ADDEVENTTOGROUP)
            return;
        if (eventsGroup_ < 0 && ev->TESTEVENTSGROUP && ev->CREATEEVENTSGROUP && ev->OPENEVENTSGROUP) {
            std::string desc = platform::toCp1251(kEventsGroupDescription);
            eventsGroup_ = ev->TESTEVENTSGROUP(kEventsGroup) != 0 ? ev->CREATEEVENTSGROUP(kEventsGroup, "", desc.c_str())
                                                                  : ev->OPENEVENTSGROUP(kEventsGroup, "");
        }
        if (eventsGroup_ >= 0)
            ev->ADDEVENTTOGROUP(eventsGroup_, platform::toCp1251(utf8).c_str());
    }

    const Permissions &permissions() const { return perms_; }
    uint64_t malformed() const { return malformed_; }

private:
    static void log_anchor() {}

    bool openSocket(int &fd, uint16_t port, std::string &error) {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            error = "socket: " + std::string(std::strerror(errno));
            return false;
        }
        int size = 1 << 22;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
        sockaddr_in a = perms_.bindAddress();
        a.sin_port = htons(port);
        if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0) {
            char ip[INET_ADDRSTRLEN];
            ::inet_ntop(AF_INET, &a.sin_addr, ip, sizeof(ip));
            error = "cannot bind UDP " + std::string(ip) + ":" + std::to_string(port) + ": " + std::strerror(errno);
            ::close(fd);
            fd = -1;
            return false;
        }
        return true;
    }

    void closeSockets() {
        if (readFd_ >= 0)
            ::close(readFd_);
        if (writeFd_ >= 0)
            ::close(writeFd_);
        readFd_ = writeFd_ = -1;
    }

    // One thread's buffers for a request and its answer.
    struct Work {
        std::vector<char> in = std::vector<char>(kMaxDatagram + 2 + kMaxTextSize + 16);
        std::vector<char> out = std::vector<char>(kMaxDatagram + 2 + kMaxTextSize);
        std::vector<int32_t> results = std::vector<int32_t>(kMaxItems);
        std::vector<uint64_t> heads = std::vector<uint64_t>(kMaxItems);
        sockaddr_in from{};
        size_t size = 0;
    };

    // A blocking receive that gives up after 100 ms, so that a stop is seen: one system call a
    // request rather than a wait and a receive.
    static void receiveTimeout(int fd) {
        timeval wait{0, 100000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    }

    // Reads are served by two threads, so that the requests of a large group (several datagrams
    // at once) are answered side by side. One thread waits on the socket and answers every
    // request; when another request already waits behind the one it takes, that one is received
    // with it into the second thread's buffer and handed over, and the second thread then takes
    // what else waits until none is left. A lone request so never wakes a second thread: threads
    // that wait on the socket together are woken in turn, each after a longer sleep.
    void serveReads() {
        Work own;
        Work &helper = helperWork_;
        receiveTimeout(readFd_);
        Work *into[2] = {&own, &helper};
        while (!stop_) {
            mmsghdr msgs[2]{};
            iovec iov[2];
            for (int k = 0; k < 2; ++k) {
                iov[k] = {into[k]->in.data(), into[k]->in.size()};
                msgs[k].msg_hdr.msg_name = &into[k]->from;
                msgs[k].msg_hdr.msg_namelen = sizeof(sockaddr_in);
                msgs[k].msg_hdr.msg_iov = &iov[k];
                msgs[k].msg_hdr.msg_iovlen = 1;
            }
            // The second thread's buffer only while it is free (its release of it is seen here).
            const unsigned vlen = helperBusy_.load(std::memory_order_acquire) ? 1 : 2;
            const int got = ::recvmmsg(readFd_, msgs, vlen, MSG_WAITFORONE, nullptr);
            if (got <= 0)
                continue;
            if (got == 2) {
                helper.size = msgs[1].msg_len;
                helperBusy_.store(true, std::memory_order_relaxed);
                {
                    std::lock_guard l(helperMutex_);
                    handOver_ = true;
                }
                helperWake_.notify_one();
            }
            own.size = msgs[0].msg_len;
            answer(readFd_, own, false);
        }
    }

    void helpReads() {
        Work &w = helperWork_;
        for (;;) {
            {
                std::unique_lock l(helperMutex_);
                helperWake_.wait(l, [this] { return handOver_ || stop_; });
                if (!handOver_)
                    return;
                handOver_ = false;
            }
            answer(readFd_, w, false);
            while (!stop_) {
                socklen_t fl = sizeof(w.from);
                const ssize_t got = ::recvfrom(readFd_, w.in.data(), w.in.size(), MSG_DONTWAIT,
                                               reinterpret_cast<sockaddr *>(&w.from), &fl);
                if (got < 0)
                    break;
                w.size = size_t(got);
                answer(readFd_, w, false);
            }
            helperBusy_.store(false, std::memory_order_release);
        }
    }

    void serveWrites() {
        Work w;
        receiveTimeout(writeFd_);
        while (!stop_) {
            socklen_t fl = sizeof(w.from);
            const ssize_t got =
                ::recvfrom(writeFd_, w.in.data(), w.in.size(), 0, reinterpret_cast<sockaddr *>(&w.from), &fl);
            if (got <= 0)
                continue;
            w.size = size_t(got);
            answer(writeFd_, w, true);
        }
    }

    void answer(int fd, Work &w, bool writes) {
        if (w.size == 0)
            return;
        auto d = parse(w.in.data(), w.size);
        if (!d || (d->header.command & kAnswerBit)) {
            ++malformed_;
            return;
        }
        const char *answer = w.out.data();
        size_t len = writes ? handleWrite(*d, w.from, w.out)
                            : handleRead(*d, w.from, w.in.data(), w.out, w.results.data(), w.heads.data(), answer);
        if (len)
            ::sendto(fd, answer, len, 0, reinterpret_cast<const sockaddr *>(&w.from), sizeof(w.from));
    }

    size_t answerHeader(const Datagram &d, uint8_t status, uint16_t count, char *out) {
        Header h;
        initHeader(h, d.header.command | kAnswerBit, d.header.requestId, d.header.station, count);
        h.status = status;
        std::memcpy(out, &h, kHeaderSize);
        return kHeaderSize;
    }
    size_t answerHeader(const Datagram &d, uint8_t status, uint16_t count, std::vector<char> &out) {
        return answerHeader(d, status, count, out.data());
    }

    // A read's answer is written over its request in the receive buffer (request), each item
    // keeping its place and index, and is then in answer; any other answer is built in out.
    // heads holds the asked heads meanwhile.
    size_t handleRead(const Datagram &d, const sockaddr_in &from, char *request, std::vector<char> &out,
                      int32_t *results, uint64_t *heads, const char *&answer) {
        if (d.header.command == cmdErrorText)
            return handleErrorText(d, from, out);
        if (d.header.command != cmdRead)
            return answerHeader(d, stBadRequest, 0, out);
        if (!perms_.mayRead(from.sin_addr)) {
            refusal("чтение", from);
            return answerHeader(d, stReadRefused, 0, out);
        }
        // The states are cleared and then read straight into the items (the state record is
        // packed), so that no copy of a freshly written state follows the read.
        static_assert(sizeof(TPasspHead) == 5 && offsetof(Item, index) == 24 && sizeof(TPasspState) == 24);
        constexpr uint64_t kHeadBits = 0x000000ffffffffffull;
        char *const items = request + kHeaderSize;
        for (size_t k = 0; k < d.count; ++k) {
            char *item = items + k * kItemSize;
            // The head and the three bytes after it in one word; those three are cleared.
            uint64_t head;
            std::memcpy(&head, item, sizeof(head));
            heads[k] = head;
            head &= kHeadBits;
            std::memcpy(item, &head, sizeof(head));
            std::memset(item + 8, 0, 16);
        }
        // The whole datagram in one call when the server offers it.
        if (initRecordHas(&init_, SrvReadPassports) && init_.SrvReadPassports) {
            init_.SrvReadPassports(items, d.count, kItemSize, results);
        } else {
            for (size_t k = 0; k < d.count; ++k) {
                auto *s = reinterpret_cast<TPasspState *>(items + k * kItemSize);
                results[k] = init_.SrvReadPassport ? init_.SrvReadPassport(s) : kSrvNoTarget;
            }
        }
        // Every head as it was asked (put back only where the read changed it); statuses of the
        // reads that failed.
        for (size_t k = 0; k < d.count; ++k) {
            char *item = items + k * kItemSize;
            uint64_t now;
            std::memcpy(&now, item, sizeof(now));
            const int32_t r = results[k];
            if ((((now ^ heads[k]) & kHeadBits) != 0) | (r < 0)) [[unlikely]] {
                std::memcpy(item, &heads[k], sizeof(TPasspHead));
                uint8_t &state = reinterpret_cast<TPasspState *>(item)->State;
                if (r == kSrvNoTarget)
                    state = kStatusNoTarget;
                else if (r == kSrvWrongStation)
                    state = kStatusWrongStation;
                else if (r < 0 && state < 5)
                    state = 109;
            }
        }
        answer = request;
        return answerHeader(d, stOk, d.count, request) + d.count * kItemSize;
    }

    size_t handleErrorText(const Datagram &d, const sockaddr_in &from, std::vector<char> &out) {
        if (d.count != 1)
            return answerHeader(d, stBadRequest, 0, out);
        if (!perms_.mayRead(from.sin_addr))
            return answerHeader(d, stReadRefused, 0, out);
        Item it = d.item(0);
        const char *text = nullptr;
        if (initRecordHas(&init_, SrvGetPassportError) && init_.SrvGetPassportError)
            text = init_.SrvGetPassportError(&it.state);
        std::string t = text ? std::string(text) : platform::toCp1251("Неизвестная ошибка");
        if (t.size() > kMaxTextSize)
            t.resize(kMaxTextSize);
        size_t len = answerHeader(d, stOk, 1, out);
        std::memcpy(out.data() + len, &it, kItemSize);
        len += kItemSize;
        uint16_t n = static_cast<uint16_t>(t.size());
        std::memcpy(out.data() + len, &n, 2);
        std::memcpy(out.data() + len + 2, t.data(), n);
        return len + 2 + n;
    }

    size_t handleWrite(const Datagram &d, const sockaddr_in &from, std::vector<char> &out) {
        if (d.header.command != cmdWrite || d.count != 1)
            return answerHeader(d, stBadRequest, 0, out);
        if (!perms_.mayWrite(from.sin_addr)) {
            refusal("запись", from);
            return answerHeader(d, stWriteRefused, 0, out);
        }
        Item it = d.item(0);
        TPasspState s = it.state;
        int32_t r = (initRecordHas(&init_, SrvWritePassport) && init_.SrvWritePassport) ? init_.SrvWritePassport(&s)
                                                                                         : kSrvNoTarget;
        s.Head = it.state.Head;
        uint8_t status = stOk;
        if (r == kSrvNoTarget) {
            s.Quality = 0;
            s.State = kStatusNoTarget;
            status = stWriteRejected;
        } else if (r == kSrvWrongStation) {
            s.Quality = 0;
            s.State = kStatusWrongStation;
            status = stWriteRejected;
        } else if (r < 0) {
            // The module's state tells the client why; a module that left none gets the
            // generic "unknown error".
            if (s.State < 5)
                s.State = kStatusUnknownError;
            log("запись паспорта отклонена модулем, код " + std::to_string(r) + ", состояние " +
                std::to_string(s.State));
            status = stWriteRejected;
        }
        it.state = s;
        size_t len = answerHeader(d, status, 1, out);
        std::memcpy(out.data() + len, &it, kItemSize);
        return len + kItemSize;
    }

    void refusal(const char *what, const sockaddr_in &from) {
        char ip[INET_ADDRSTRLEN];
        ::inet_ntop(AF_INET, &from.sin_addr, ip, sizeof(ip));
        std::string line = std::string("Запрещено ") + what + " клиенту " + ip;
        std::lock_guard l(refusalMutex_);
        // One line per client and kind, so that a flood does not fill the log.
        std::string key = std::string(what) + ip;
        for (const auto &k : refused_)
            if (k == key)
                return;
        if (refused_.size() < 256)
            refused_.push_back(key);
        log(line);
        event(line);
    }

    TInitRecord init_;
    Permissions perms_;
    int readFd_ = -1, writeFd_ = -1;
    std::atomic<bool> stop_{false};
    std::vector<std::thread> readThreads_;
    Work helperWork_;                     // the second read thread's request and answer
    std::atomic<bool> helperBusy_{false}; // helperWork_ handed over and not answered yet
    std::mutex helperMutex_;
    std::condition_variable helperWake_;
    bool handOver_ = false;               // guarded by helperMutex_
    std::thread writeThread_;
    std::atomic<uint64_t> malformed_{0};
    int32_t eventsGroup_ = -1;
    std::mutex refusalMutex_;
    std::vector<std::string> refused_;
};

std::unique_ptr<RequestServer> gServer;
std::mutex gMutex;

int32_t guarded(const char *name, const std::function<int32_t()> &f) {
    return platform::guardedCall(name, kModule, int32_t(-666), f);
}

} // namespace

extern "C" {

int32_t INITIALIZE(void *, TInitRecord *record) {
    return guarded("INITIALIZE", [&]() -> int32_t {
        TInitRecord init;
        if (!copyInitRecord(record, init) || !initRecordHas(&init, SrvReadPassport) || !init.SrvReadPassport)
            return -1;
        std::lock_guard l(gMutex);
        auto server = std::make_unique<RequestServer>(init);
        std::string error;
        if (!server->configure(error)) {
            server->log("не удалось прочитать список станций: " + error);
            return -2;
        }
        gServer = std::move(server);
        return 0;
    });
}

int32_t STARTPROCESS(void *) {
    return guarded("STARTPROCESS", [&]() -> int32_t {
        std::lock_guard l(gMutex);
        if (!gServer)
            return -1;
        std::string error;
        if (!gServer->start(error)) {
            gServer->log("не удалось открыть порт запросов: " + error);
            return -2;
        }
        gServer->log("запросы принимаются на порту " + std::to_string(gServer->permissions().requestPort()) +
                     ", запись на порту " + std::to_string(gServer->permissions().requestPort() + 1));
        return 0;
    });
}

int32_t STOPPROCESS(void *) {
    return guarded("STOPPROCESS", [&]() -> int32_t {
        std::lock_guard l(gMutex);
        if (gServer)
            gServer->stop();
        return 0;
    });
}

int32_t DEINITIALIZE(void *) {
    return guarded("DEINITIALIZE", [&]() -> int32_t {
        std::lock_guard l(gMutex);
        gServer.reset();
        return 0;
    });
}

int32_t WINDOWINFOPROCESS(void *) {
    return guarded("WINDOWINFOPROCESS", [&]() -> int32_t {
        std::lock_guard l(gMutex);
        if (gServer)
            gServer->log(gServer->permissions().describe());
        return 0;
    });
}

} // extern "C"
