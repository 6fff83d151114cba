// The polling thread of the link protocol and its links.
#include "Controller.h"

#include "CommonUnits/HxDateTime.h"
#include "Platform/Cp1251.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace jlogic {

namespace {
constexpr int kBuf = 5120;

std::string fmt(const char *f, auto... a) {
    char b[512];
    std::snprintf(b, sizeof b, f, a...);
    return b;
}

// Expected answer length by the sent function (serial receive path); -1 unknown.
int expectedLength(const uint8_t *frame) {
    switch (frame[2]) {
    case 10:
        return 7;
    case 20:
        return 6 * (frame[3] | frame[4] << 8) + 7;
    case 22:
        return 8 * (frame[4] | frame[5] << 8) + 11;
    default:
        return -1;
    }
}
} // namespace

TWorkThread::TWorkThread(TControllerCfg &cfg) : TController(cfg) {
    RequestPoll(false);
    const size_t n = cfg.ParamQuan;
    pub_.assign(n, TCtrlValue{});
    work_.assign(n, TCtrlValue{});
    pubText_.assign(n, {});
    workText_.assign(n, {});
    pubTime_.assign(n, 0);
    workTime_.assign(n, 0);
    send_.assign(kBuf, 0);
    recv_.assign(kBuf + 16, 0);
    Module &m = module();
    if (m.hasEvents && m.events.OPENEVENTSGROUP) {
        const std::string name = "VrLogicMngr";
        eventGroup_ = m.events.OPENEVENTSGROUP(name.c_str(), nullptr);
        if (eventGroup_ < 0 && m.events.CREATEEVENTSGROUP) {
            std::string d = platform::toCp1251("Библиотека VrLogicMngr - опрос");
            eventGroup_ = m.events.CREATEEVENTSGROUP(name.c_str(), "", d.c_str());
        }
    }
    MarkParameters(1, 0, cfg.ParamQuan);
    Publish();
    state_ = 1; // waiting for a request from the start
    startThread();
}

TWorkThread::~TWorkThread() {
    terminate();
    ResetLink();
}

void TWorkThread::RequestPoll(bool on) {
    SetServiceValue(2, on ? 1 : 0);
    polling_ = on;
    if (on)
        wakeUp();
}

void TWorkThread::MarkParameters(uint8_t quality, int first, int count) {
    const int64_t now = nowFileTime();
    for (int i = first; i < first + count && i < int(work_.size()); ++i) {
        work_[size_t(i)].Quality = quality;
        workTime_[size_t(i)] = now;
    }
}

void TWorkThread::Publish() {
    bool bad = false;
    {
        std::lock_guard l(pubLock_);
        pub_ = work_;
        pubText_ = workText_;
        pubTime_ = workTime_;
    }
    for (const TCtrlValue &v : work_)
        bad = bad || v.Quality != kGood;
    SetServiceValue(10, bad ? 1 : 0);
}

int TWorkThread::ReadParam(int index, uint16_t, TextValue &v, int64_t &time) {
    if (index < 0 || index >= cfg_.ParamQuan) {
        v.v.Quality = 60;
        return 0;
    }
    {
        std::lock_guard l(pubLock_);
        v.v = pub_[size_t(index)];
        v.text = pubText_[size_t(index)];
        time = pubTime_[size_t(index)];
    }
    if (v.v.type() == jlogiccfg::kDateTime && v.v.Quality == kGood) {
        uint32_t packed;
        std::memcpy(&packed, v.v.Value, 4);
        int64_t ft = 0;
        if (!DecodePackedDateTime(packed, ft))
            throw std::runtime_error("impossible date");
        time = ft;
    }
    return 0;
}

int TWorkThread::WriteParam(int index, uint16_t, const TextValue &v, int64_t &time) {
    if (index < 0 || index >= cfg_.ParamQuan)
        return -1;
    std::lock_guard l(writeLock_);
    if (writePending_)
        return -1;
    writeValue_ = v.v;
    writeText_ = v.text;
    writeIndex_ = index;
    time = nowFileTime();
    writePending_ = true;
    if (state_ == 1 && !polling_)
        RequestPoll(true);
    wakeUp();
    return 0;
}

int TWorkThread::WriteServiceParam(int n, TextValue &v, int64_t time) {
    const int32_t before = GetServiceValue(1);
    int rc = TController::WriteServiceParam(n, v, time);
    if (rc != 0)
        return rc;
    if (n == 1 && GetServiceValue(1) != before)
        linkChange_ = true;
    if (n == 2 && IsServiceSet(2))
        polling_ = true;
    if (n == 5 || n == 6)
        abort_ = IsServiceSet(5);
    wakeUp();
    return 0;
}

int TWorkThread::BeginHistory() {
    ++sessions_;
    for (;;) {
        if (stopped())
            return -1;
        int s = state_;
        if (s == 0) {
            --sessions_;
            return -1;
        }
        if (s == 1 && !polling_)
            RequestPoll(true);
        // A closing cycle serves no new session: like an idle thread, it is asked for another.
        if (s == 7 && !repoll_) {
            repoll_ = true;
            wakeUp();
        }
        if (s == 5 || s == 6)
            return 0;
        clientWait(10);
    }
}

int TWorkThread::EndHistory() {
    int s = sessions_.load();
    while (s > 0 && !sessions_.compare_exchange_weak(s, s - 1)) {
    }
    wakeUp();
    while (IsServiceSet(2) && !stopped() && state_ != 0 && state_ != 1)
        clientWait(10);
    return 0;
}

int TWorkThread::ReadHistory(const uint8_t *guid, uint8_t selector, uint16_t, const TDateRec &start, int maxCount,
                             THistRec *buffer) {
    std::lock_guard l(recordsLock_);
    rec_ = Records{};
    rec_.events = guid == nullptr;
    if (guid)
        std::memcpy(rec_.guid, guid, 16);
    rec_.selector = selector;
    rec_.start = start;
    rec_.maxCount = maxCount;
    rec_.buffer = buffer;
    rec_.result = -1;
    for (;;) {
        int s = state_;
        if (s == 5 || s == 6)
            break;
        if (s == 0 || s == 7 || sessions_ <= 0 || stopped())
            return -1;
        clientWait(10);
    }
    recordsPending_ = true;
    wakeUp();
    while (recordsPending_ && sessions_ > 0 && !stopped() && state_ != 0)
        clientWait(10);
    recordsPending_ = false;
    return rec_.result;
}

int TWorkThread::StoreParams(const uint8_t *list, int count, int64_t time) {
    int rejected = 0;
    std::lock_guard l(pubLock_);
    for (int i = 0; i < count; ++i) {
        uint16_t index;
        std::memcpy(&index, list + i * 8, 2);
        if (index >= cfg_.ParamQuan) {
            ++rejected;
            continue;
        }
        std::memcpy(&pub_[index], list + i * 8 + 2, 6);
        work_[index] = pub_[index];
        pubTime_[index] = workTime_[index] = time;
    }
    return rejected;
}

// ---------------------------------------------------------------- polling loop

void TWorkThread::Execute() {
    // In the server's slot 0 nothing else asks for polls: the thread polls by its period.
    const bool periodic = module().serverModule;
    int64_t lastStart = monotonicMs() - 24 * 3600 * 1000LL;
    while (!stopped()) {
        state_ = 1;
        while (!stopped() && !linkChange_ && !writePending_ && !polling_ && !repoll_) {
            int wait = 10000;
            if (periodic) {
                const int32_t period = std::max<int32_t>(GetServiceValue(7), 100);
                const int64_t left = lastStart + period - monotonicMs();
                if (left <= 0)
                    break;
                wait = int(std::min<int64_t>(left, 1000));
            }
            WaitRequest(wait);
        }
        lastStart = monotonicMs();
        if (stopped())
            break;
        repoll_ = false; // this cycle serves the sessions that asked for one
        RequestPoll(true);
        int rc = ConnectLink();
        int readCount = 0;
        const int64_t startMs = monotonicMs();
        if (rc == 0) {
            rc = PollCycle(readCount);
            CloseAndReport(rc);
        }
        while (sessions_ > 0 && !stopped() && !repoll_)
            WaitRequest(10);
        if (stopped())
            break;
        if (rc == 0) {
            SetServiceValue(4, 1);
            lastGood_ = true;
            ignoreOpen_ = false;
        } else {
            SetServiceValue(4, readCount == 0 && cfg_.ParamQuan != 0 ? 0 : 1);
            if (lastGood_ && cfg_.IgnoreErrSec > 0) {
                ignoreOpen_ = true;
                ignoreUntilMs_ = monotonicMs() + int64_t(cfg_.IgnoreErrSec) * 1000;
                lastGood_ = false;
            } else if (!ignoreOpen_ || monotonicMs() > ignoreUntilMs_) {
                lastGood_ = false;
                MarkParameters(uint8_t(rc & 0xFF), readCount, cfg_.ParamQuan - readCount);
                ignoreOpen_ = false;
            }
            Publish();
        }
        SetServiceValue(3, int32_t(monotonicMs() - startMs));
        // A cycle asked for meanwhile keeps the poll request set and starts at once.
        if (polling_ && !repoll_)
            RequestPoll(false);
    }
    state_ = 0;
}

int TWorkThread::ConnectLink() {
    state_ = 2;
    const int32_t sel = GetServiceValue(1);
    if (sel < 0 || sel > 2) {
        if (linkChange_) {
            ResetLink();
            linkChange_ = false;
        }
        state_ = 0;
        return 1;
    }
    bool change = false;
    if (sel == 2) {
        preferred_ = mainLink_;
        change = linkKind_ != mainLink_ && reserveLink_ != 255;
    }
    if (linkChange_) {
        linkChange_ = false;
        change = true;
    }
    int rc = 0;
    if (linkKind_ == 255 || change) {
        ResetLink();
        SetupLink();
    }
    rc = OpenAndCount();
    if (rc != 0 && !stopped() && sel == 2 && reserveLink_ != 255) {
        preferred_ = reserveLink_;
        ResetLink();
        SetupLink();
        rc = OpenAndCount();
    }
    if (rc != 0)
        state_ = 0;
    return rc;
}

int TWorkThread::OpenAndCount() {
    ctrlCount_ = -1;
    int rc = OpenLink();
    if (rc == 0) {
        linkOpen_ = true;
        if (ctrlCount_ < 0)
            rc = RequestCount();
    }
    if (rc != 0)
        CloseAndReport(rc);
    return rc;
}

void TWorkThread::CloseAndReport(int rc) {
    if (rc != 41)
        CloseLink();
    if (linkKind_ == 1 && rc != 0 && rc != 31)
        LogLine(fmt("Ошибка %d (%s)\n", rc, LinkStatusText(uint8_t(rc)).c_str()));
}

int TWorkThread::RequestCount() {
    int rc = 7;
    for (int a = 1; a <= attempts_; ++a) {
        if (stopped())
            return 16;
        int n = buildRequest(send_.data(), cfg_.pollAddress(), linkKind_ == 0, 10, nullptr, 0);
        int got = 0;
        rc = Exchange(n, got, 3);
        int count = 0;
        if (rc == 0)
            rc = ParseAnswer(got, 0, count);
        if (linkKind_ == 1) {
            std::string line = "Запрос кол-ва параметров в конфигурации";
            if (a > 1)
                line += fmt(", попытка %d", a);
            line += " - " + (rc == 0 ? fmt("%d параметров", ctrlCount_) : LinkStatusText(uint8_t(rc)));
            LogLine(line);
            if (rc != 0 && incomplete_ && expected_ > 0)
                LogLine(fmt("Ожидалось %d байт, принято %d", expected_, got));
        }
        if (rc == 0)
            break;
        if (linkChange_)
            return 7;
    }
    return rc;
}

int TWorkThread::PollCycle(int &readCount) {
    state_ = 3;
    readCount = 0;
    int rc = ReadAllParameters(readCount);
    if (rc != 0) {
        state_ = 0;
        return rc;
    }
    state_ = 5;
    Publish();
    for (int i = 0; i < 10 && sessions_ == 0 && !stopped(); ++i)
        WaitMs(10);
    while (sessions_ > 0 && !stopped()) {
        state_ = 6;
        const int64_t until = monotonicMs() + 5000;
        while (!recordsPending_ && sessions_ > 0 && !stopped() && monotonicMs() < until)
            WaitRequest(10);
        if (!recordsPending_)
            break;
        if (RequestRecords() != 0)
            break;
    }
    state_ = 7;
    return 0;
}

int TWorkThread::ReadAllParameters(int &readCount) {
    int i = 0, retries = 0, batch = valuesPerRequest_, step = 1, rc = 0;
    while (i < ctrlCount_ && !stopped()) {
        if (abort_)
            return 55;
        if (writePending_) {
            WriteNow();
            i = 0;
            retries = 0;
        }
        if (i >= cfg_.ParamQuan)
            break;
        int n, echo, len;
        uint8_t data[8];
        if (cfg_.UseIECtask) {
            ++seq_;
            n = std::min<int>(cfg_.ParamQuan - i, valuesPerRequest_);
            data[0] = seq_;
            data[1] = uint8_t(n);
            data[2] = uint8_t(n >> 8);
            data[3] = uint8_t(i);
            data[4] = uint8_t(i >> 8);
            data[5] = 0;
            len = buildRequest(send_.data(), cfg_.pollAddress(), linkKind_ == 0, 22, data, 6);
            echo = 4;
        } else {
            n = std::min<int>(cfg_.ParamQuan - i, std::max(1, batch));
            batch -= step;
            step = -step;
            data[0] = uint8_t(n);
            data[1] = uint8_t(n >> 8);
            data[2] = uint8_t(i);
            data[3] = uint8_t(i >> 8);
            len = buildRequest(send_.data(), cfg_.pollAddress(), linkKind_ == 0, 20, data, 4);
            echo = 5;
        }
        int got = 0;
        rc = Exchange(len, got, echo);
        if (rc == 0)
            rc = ParseAnswer(got, i, n);
        if (linkKind_ == 1) {
            std::string line = fmt("Запрос параметров с %d", i);
            if (retries > 0)
                line += fmt(", попытка %d", retries + 1);
            line += fmt(" - получено %d шт (%d байт)", n, got);
            if (rc != 0) {
                if (incomplete_ && expected_ > 0)
                    line += fmt(" (ожидалось %d)", expected_);
                line += "-" + LinkStatusText(uint8_t(rc));
            }
            LogLine(line);
        }
        if (rc != 0) {
            if (++retries < attempts_)
                continue;
            return 23;
        }
        retries = 0;
        i += n;
        readCount = i;
    }
    if (stopped())
        return 16;
    return ReadStrings();
}

int TWorkThread::ReadStrings() {
    int failures = 0, rc = 0;
    const int limit = std::min<int>(ctrlCount_, cfg_.ParamQuan);
    for (int j = 0; j < limit; ++j) {
        if (work_[size_t(j)].type() != jlogiccfg::kString)
            continue;
        for (;;) {
            if (stopped())
                return 0;
            if (abort_)
                return 55;
            uint8_t data[2] = {uint8_t(j), uint8_t(j >> 8)};
            int len = buildRequest(send_.data(), cfg_.pollAddress(), linkKind_ == 0, 24, data, 2);
            int got = 0;
            rc = Exchange(len, got, 5);
            if (rc == 0) {
                const uint8_t *a = recv_.data() + frameOffset();
                const int flen = got - frameOffset();
                const int index = a[3] | a[4] << 8;
                const int tlen = flen >= 14 ? a[11] : -1;
                // The answer must hold the value, the text of its length and the CRC.
                if (tlen < 0 || flen != 12 + tlen + 2 || index >= limit || index != j) {
                    rc = 25;
                } else {
                    std::memcpy(&work_[size_t(index)], a + 5, 6);
                    uint32_t packed;
                    std::memcpy(&packed, a + 7, 4);
                    int64_t ft = 0;
                    workTime_[size_t(index)] = DecodePackedDateTime(packed, ft) ? ft : nowFileTime();
                    workText_[size_t(index)].assign(reinterpret_cast<const char *>(a + 12), size_t(tlen));
                    work_[size_t(index)].setType(jlogiccfg::kString);
                }
            }
            if (rc == 0) {
                failures = 0;
                break;
            }
            if (++failures >= attempts_)
                return 23;
        }
    }
    return 0;
}

int TWorkThread::WriteNow() {
    if (!writePending_)
        return 0;
    TCtrlValue v;
    std::string text;
    int index;
    {
        std::lock_guard l(writeLock_);
        v = writeValue_;
        text = writeText_;
        index = writeIndex_;
    }
    uint8_t data[300];
    int len;
    if (cfg_.UseIECtask) {
        int item = cfg_.findByAddress(uint16_t(index));
        uint16_t passp = item >= 0 ? cfg_.Params[size_t(item)].PasspID : 0;
        if (passp == 0) {
            writePending_ = false;
            return 21;
        }
        data[0] = uint8_t(passp);
        data[1] = uint8_t(passp >> 8);
        std::memcpy(data + 2, &v, 6);
        len = buildRequest(send_.data(), cfg_.pollAddress(), linkKind_ == 0, 32, data, 8);
    } else if (v.type() == jlogiccfg::kString) {
        // Texts travel with a one-byte length: a longer text is cut to 255 bytes.
        const size_t n = std::min<size_t>(text.size(), 255);
        data[0] = uint8_t(index);
        data[1] = uint8_t(index >> 8);
        data[2] = uint8_t(n);
        std::memcpy(data + 3, text.data(), n);
        len = buildRequest(send_.data(), cfg_.pollAddress(), linkKind_ == 0, 34, data, int(3 + n));
    } else {
        data[0] = uint8_t(index);
        data[1] = uint8_t(index >> 8);
        std::memcpy(data + 2, &v, 6);
        len = buildRequest(send_.data(), cfg_.pollAddress(), linkKind_ == 0, 30, data, 8);
    }
    int rc = 7;
    for (int a = 0; a < attempts_; ++a) {
        int got = 0, count = 0;
        rc = Exchange(len, got, 3);
        if (rc == 0)
            rc = ParseAnswer(got, 0, count);
        if (rc == 0)
            break;
    }
    if (rc != 0)
        LogLine(fmt("Запись параметра %d не выполнена: %s", index, LinkStatusText(uint8_t(rc)).c_str()));
    writePending_ = false;
    return rc;
}

int TWorkThread::RequestRecords() {
    if (!recordsPending_)
        return 0;
    const int count = std::min(recordsPerRequest_, rec_.maxCount);
    uint8_t data[34];
    std::memcpy(data, rec_.guid, 16);
    data[16] = rec_.selector;
    std::memcpy(data + 17, &rec_.start, 16);
    data[33] = uint8_t(count);
    int len = buildRequest(send_.data(), cfg_.pollAddress(), linkKind_ == 0, 110, data, 34);
    int rc = 7, k = 0;
    for (int a = 1; a <= attempts_ && !stopped(); ++a) {
        if (abort_) {
            rc = 55;
            break;
        }
        int got = 0;
        rc = Exchange(len, got, 20);
        k = count;
        if (rc == 0)
            rc = ParseAnswer(got, 0, k);
        if (linkKind_ == 1) {
            std::string line = rec_.events ? std::string("Запрос событий") : fmt("Запрос истории параметра №%d", rec_.selector);
            line += fmt(" c %d.%d.%d %d:%d:%d", rec_.start.Day, rec_.start.Month, rec_.start.Year, rec_.start.Hour,
                        rec_.start.Minute, rec_.start.Second);
            if (a > 1)
                line += fmt(", попытка %d", a);
            line += fmt(" - принято %d байт (%d шт)", got, rc == 0 ? k : 0);
            if (rc != 0)
                line += "-" + LinkStatusText(uint8_t(rc));
            LogLine(line);
        }
        if (rc == 0)
            break;
    }
    rec_.result = rc == 0 ? k : -1;
    recordsPending_ = false;
    return rc;
}

// ---------------------------------------------------------------- protocol

int TWorkThread::buildRequest(uint8_t *buf, uint8_t address, bool udp, uint8_t code, const uint8_t *data, int length) {
    int at = udp ? 32 : 0;
    if (udp)
        std::memset(buf, 0, 32);
    buf[at] = address;
    buf[at + 1] = 0x41;
    buf[at + 2] = code;
    if (length > 0)
        std::memcpy(buf + at + 3, data, size_t(length));
    int n = at + 3 + length;
    uint16_t crc = crc16(buf, size_t(n));
    buf[n] = uint8_t(crc);
    buf[n + 1] = uint8_t(crc >> 8);
    return n + 2;
}

int TWorkThread::CheckAnswer(int received, int echo) {
    const int off = frameOffset();
    if (received <= 0)
        return 23;
    if (received < off + echo + 2)
        return 24;
    if (std::memcmp(recv_.data() + off, send_.data() + off, size_t(echo)) != 0)
        return 24;
    uint16_t crc = crc16(recv_.data(), size_t(received - 2));
    if (crc != uint16_t(recv_[size_t(received - 2)] | recv_[size_t(received - 1)] << 8))
        return 6;
    return 0;
}

int TWorkThread::ParseAnswer(int received, int first, int &count) {
    const uint8_t *a = recv_.data() + frameOffset();
    const int len = received - frameOffset();
    int rc = 0;
    const int64_t now = nowFileTime();
    // The short answer to a records request (code 8 to 11, checked by Exchange): no records.
    if (len == 5 && send_[size_t(frameOffset() + 2)] == 110 && a[2] >= 8 && a[2] <= 11) {
        count = 0;
        return 0;
    }
    switch (a[2]) {
    case 10:
        if (len != 7) {
            rc = 25;
            break;
        }
        ctrlCount_ = a[3] | a[4] << 8;
        if (!cfg_.UseIECtask && ctrlCount_ != cfg_.ParamQuan)
            rc = 22;
        break;
    case 20: {
        const int n = a[3] | a[4] << 8;
        if (len != 6 * n + 7 || n != count || first < 0 || first + n > cfg_.ParamQuan) {
            rc = 25;
            break;
        }
        for (int k = 0; k < n; ++k) {
            std::memcpy(&work_[size_t(first + k)], a + 5 + 6 * k, 6);
            workTime_[size_t(first + k)] = now;
        }
        break;
    }
    case 22: {
        if (len < 11) {
            rc = 25;
            break;
        }
        const int m = a[4] | a[5] << 8;
        if (a[6] != 0)
            return 25;
        count = m;
        for (int k = 0; k < m && 7 + 8 * (k + 1) <= len - 4; ++k) {
            const uint8_t *e = a + 7 + 8 * k;
            const uint16_t passp = uint16_t(e[0] | e[1] << 8);
            const int idx = cfg_.ByPassport.empty() ? -1 : cfg_.ByPassport[passp];
            if (idx < 0 || size_t(idx) >= cfg_.Params.size())
                continue;
            const TPAAItem &it = cfg_.Params[size_t(idx)];
            if (it.PasspID != passp || it.Address >= cfg_.ParamQuan)
                continue;
            std::memcpy(&work_[it.Address], e + 2, 6);
            workTime_[it.Address] = now;
        }
        if (len == 8 * m + 11)
            count = a[7 + 8 * m] | a[8 + 8 * m] << 8;
        break;
    }
    case 24:
    case 30:
    case 32:
    case 34:
        break;
    case 66:
        break;
    case 67:
        if (len < 6 || a[3] != 0)
            rc = 50;
        break;
    case 110: {
        if (len < 23) {
            rc = 25;
            break;
        }
        const int k = a[20];
        if (len != 21 + 14 * k + 2) {
            rc = 25;
            break;
        }
        const int n = std::min(k, rec_.maxCount);
        if (rec_.buffer && n > 0)
            std::memcpy(rec_.buffer, a + 21, size_t(n) * 14);
        count = n;
        break;
    }
    default:
        rc = 24;
        break;
    }
    if (rc != 0)
        LogLine(LinkStatusText(uint8_t(rc)));
    return rc;
}

// ---------------------------------------------------------------- links

int TWorkThread::SetupLink() {
    const int32_t sel = GetServiceValue(1);
    linkKind_ = uint8_t(sel == 2 ? preferred_ : sel);
    LogLine("Тип связи - " + std::string(linkKind_ == 0   ? "Ethernet"
                                         : linkKind_ == 1 ? (cfg_.UseModem ? "COM (modem)" : "COM")
                                                          : "Unknown"));
    if (linkKind_ == 1) {
        if (cfg_.InBufferSize < 50)
            cfg_.InBufferSize = 50;
        const int f = std::min(cfg_.InBufferSize, 610);
        attempts_ = 3;
        answerTimeout_ = cfg_.ToutGetParamMSec;
        valuesPerRequest_ = cfg_.UseIECtask ? (f - 11) / 8 : (f - 10) / 6;
        recordsPerRequest_ = (f - 25) / 14;
        linkPeriod_ = cfg_.PeriodCOM;
    } else if (linkKind_ == 0) {
        attempts_ = 2;
        answerTimeout_ = cfg_.UDPTimeOutMs;
        udpRecvSize_ = 650;
        valuesPerRequest_ = cfg_.UseIECtask ? 75 : 101;
        recordsPerRequest_ = 42;
        linkPeriod_ = cfg_.PeriodTCP;
    } else {
        linkKind_ = 255;
        return 27;
    }
    valuesPerRequest_ = std::min<int>(valuesPerRequest_, cfg_.ParamQuan);
    SetServiceValue(4, 0);
    ctrlCount_ = -1;
    if (sel == 2)
        SetServiceValue(7, linkPeriod_);
    return 0;
}

int TWorkThread::OpenLink() {
    if (linkOpen_)
        return 0;
    if (linkKind_ == 1) {
        const int port = cfg_.ComPort;
        if (port < 0 || port >= ports::kCount)
            return 40;
        if (ports::LockPort(port, 3600000, &stop_) != 0)
            return 41;
        if (const int open = ports::OpenPort(port, cfg_.Speed, cfg_.ToutBetwBytesMSec)) {
            if (open == ports::kBadSpeed)
                LogLine(ports::badSpeedText(cfg_.Speed, port));
            ports::UnlockPort(port);
            return 40;
        }
        if (!cfg_.UseModem)
            return 0;
        LogLine(fmt("Команда - Позвонить на %s\r", cfg_.PhoneString.c_str()));
        for (int a = 1; a <= cfg_.RedialCnt; ++a) {
            if (stopped())
                return 16;
            if (linkChange_)
                break;
            LogLine(fmt("Попытка установить связь %d из %d\r", a, cfg_.RedialCnt));
            if (cfg_.PhoneString.empty()) {
                LogLine(LinkStatusText(35));
                break;
            }
            int rc = Dial();
            if (rc == 0) {
                LogLine("Соединение установлено\r");
                return 0;
            }
            LogLine(LinkStatusText(uint8_t(rc)));
            if (a < cfg_.RedialCnt) {
                LogLine(fmt("Следующая попытка через %d сек\r", cfg_.TimeOutBRedial));
                if (WaitMs(cfg_.TimeOutBRedial * 1000))
                    return 16;
            }
        }
        LogLine("Соединение не установлено\r");
        return 31;
    }
    if (linkKind_ == 0) {
        udp_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (udp_ < 0) {
            LogLine(std::strerror(errno));
            return -1;
        }
        bool bound = false;
        for (int p = 17476; p <= 32767; ++p) {
            if (stopped() || linkChange_) {
                ::close(udp_);
                udp_ = -1;
                return -6;
            }
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(uint16_t(p));
            a.sin_addr.s_addr = htonl(INADDR_ANY);
            if (::bind(udp_, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) {
                bound = true;
                break;
            }
        }
        if (!bound) {
            LogLine(std::strerror(errno));
            ::close(udp_);
            udp_ = -1;
            return -2;
        }
        in_addr addr{};
        if (::inet_pton(AF_INET, cfg_.IPAddress.c_str(), &addr) != 1)
            addr.s_addr = htonl(INADDR_NONE);
        peerAddr_ = addr.s_addr;
        peerPort_ = htons(cfg_.IPPortNumber);
        return 0;
    }
    return 1;
}

void TWorkThread::CloseLink() {
    if (linkKind_ == 1 && linkOpen_) {
        if (cfg_.UseModem)
            HangUp(true);
        ports::ClosePort(cfg_.ComPort);
        ports::UnlockPort(cfg_.ComPort);
        linkOpen_ = false;
    } else if (linkKind_ == 1) {
        ports::ClosePort(cfg_.ComPort);
        ports::UnlockPort(cfg_.ComPort);
    }
}

void TWorkThread::ResetLink() {
    if (linkKind_ == 0 && udp_ >= 0) {
        ::close(udp_);
        udp_ = -1;
    }
    linkKind_ = 255;
    linkOpen_ = false;
}

int TWorkThread::Exchange(int requestLength, int &answerLength, int echo) {
    answerLength = 0;
    int rc;
    incomplete_ = false;
    expected_ = -1;
    const int off = frameOffset();
    if (linkKind_ == 1) {
        const int port = cfg_.ComPort;
        rc = ports::PortWrite(port, send_.data(), requestLength) == 0 ? 0 : 9;
        if (rc == 0)
            rc = ports::PortRead(port, recv_.data(), kBuf, answerLength, answerTimeout_, &stop_);
    } else if (linkKind_ == 0) {
        rc = ExchangeUdp(requestLength, answerLength);
    } else {
        return 27;
    }
    if (rc != 0)
        return rc;
    if (send_[size_t(off + 2)] == 110 && answerLength == off + 5) {
        const uint8_t *a = recv_.data() + off;
        uint16_t crc = crc16(recv_.data(), size_t(answerLength - 2));
        if (a[0] == send_[size_t(off)] && a[1] == 0x41 && a[2] >= 8 && a[2] <= 11 &&
            crc == uint16_t(a[3] | a[4] << 8))
            return 0;
        return 24;
    }
    rc = CheckAnswer(answerLength, echo);
    if (linkKind_ == 1 && (rc == 6 || rc == 24)) {
        incomplete_ = true;
        expected_ = expectedLength(send_.data());
        int budget = kBuf - answerLength;
        while (budget >= 2) {
            int more = 0;
            if (ports::PortRead(cfg_.ComPort, recv_.data() + answerLength, budget, more, answerTimeout_, &stop_) != 0 ||
                more == 0)
                break;
            answerLength += more;
            budget -= more;
            if (expected_ > 0 && answerLength >= expected_)
                break;
        }
        if (expected_ > 0 && answerLength > expected_)
            answerLength = expected_;
        rc = CheckAnswer(answerLength, echo);
    }
    return rc;
}

int TWorkThread::ExchangeUdp(int requestLength, int &answerLength) {
    uint8_t junk[700];
    while (::recv(udp_, junk, sizeof junk, MSG_DONTWAIT) > 0) {
    }
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = peerAddr_;
    peer.sin_port = peerPort_;
    if (::sendto(udp_, send_.data(), size_t(requestLength), 0, reinterpret_cast<sockaddr *>(&peer), sizeof peer) !=
        requestLength)
        return 9;
    const int64_t until = monotonicMs() + answerTimeout_;
    for (;;) {
        if (stopped())
            return 16;
        const int64_t left = until - monotonicMs();
        if (left <= 0)
            return 7;
        pollfd p{udp_, POLLIN, 0};
        int r = ::poll(&p, 1, int(std::min<int64_t>(left, 1000)));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return 10;
        }
        if (r == 0)
            continue;
        sockaddr_in from{};
        socklen_t fl = sizeof from;
        ssize_t n = ::recvfrom(udp_, recv_.data(), size_t(udpRecvSize_), MSG_DONTWAIT,
                               reinterpret_cast<sockaddr *>(&from), &fl);
        if (n <= 0)
            return 10;
        // Datagrams of other senders are discarded.
        if (from.sin_addr.s_addr != peerAddr_ || from.sin_port != peerPort_)
            continue;
        answerLength = int(n);
        return 0;
    }
}

int TWorkThread::modemCommand(const std::string &cmd, int timeoutMs, std::string &answer) {
    answer.clear();
    if (ports::PortWrite(cfg_.ComPort, reinterpret_cast<const uint8_t *>(cmd.data()), int(cmd.size())) != 0)
        return 9;
    uint8_t b[512];
    int n = 0;
    int rc = ports::PortRead(cfg_.ComPort, b, sizeof b - 1, n, timeoutMs, &stop_);
    answer.assign(reinterpret_cast<char *>(b), size_t(n));
    return rc;
}

namespace {
// Dial strings keep only the dial alphabet.
bool dialSafe(const std::string &s) {
    for (char c : s)
        if (!(std::isdigit(uint8_t(c)) || std::strchr("+*#,WPTwpt!", c)))
            return false;
    return !s.empty();
}
} // namespace

int TWorkThread::Dial() {
    std::string a;
    if (modemCommand("AT\r", 1000, a) != 0 || a.find("OK") == std::string::npos)
        return 30;
    if (cfg_.PhoneString.empty() || !dialSafe(cfg_.PhoneString))
        return 35;
    modemCommand("AT&d2\r", 1000, a);
    const int64_t start = monotonicMs();
    const int64_t total = int64_t(cfg_.HangUpSec) * 1000;
    int rc = modemCommand("ATD" + cfg_.PhoneString + "\r\n", int(total), a);
    if (rc != 0 && rc != 7)
        return rc;
    for (;;) {
        if (a.empty())
            return 7;
        if (a.find("BUSY") != std::string::npos)
            return 32;
        if (a.find("NO CARRIER") != std::string::npos)
            return 33;
        if (a.find("NO ANSWER") != std::string::npos)
            return 34;
        if (a.find("CONNECT") != std::string::npos) {
            // Let the rest of the result line arrive so that it does not precede the first answer.
            uint8_t b[64];
            int n = 0;
            ports::PortRead(cfg_.ComPort, b, sizeof b, n, 100, &stop_);
            return 0;
        }
        const int64_t left = total - (monotonicMs() - start);
        if (left <= 0)
            return -3;
        uint8_t b[256];
        int n = 0;
        ports::PortRead(cfg_.ComPort, b, sizeof b, n, int(left), &stop_);
        if (n == 0)
            return 7;
        a.append(reinterpret_cast<char *>(b), size_t(n));
    }
}

void TWorkThread::HangUp(bool log) {
    if (log)
        LogLine(fmt("Команда - Разорвать соединение c %s\n", cfg_.PhoneString.c_str()));
    std::string a;
    modemCommand("+++", 1000, a);
    WaitMs(1000);
    modemCommand("ATH\r", 1000, a);
    WaitMs(1000);
    if (log)
        linkOpen_ = false;
}

} // namespace jlogic
