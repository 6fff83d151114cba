/*
 * Runs the alarm module inside the test process and plays both of its neighbours, the server and a
 * network client. Tests store passport values in Host and report them through ONPARAMCHANGED; the
 * module calls back through the function pointers in record and table, which find the Host through
 * current() and work on its maps and lists under the mutex m. Call makeProject before initialize,
 * since it sets the project path and the port, and load before any call into the module. Client
 * then connects to that port, gathers the received bytes in buf and cuts them into packets.
 */
#pragma once
// A stand-in server for the alarm module: it loads Alarms.so, hands it an init record with
// passports of its own and an events table that records every call, and feeds ONPARAMCHANGED.
// A small client speaks the alarm protocol to the module's TCP service.
#include "Alrmprot.h"
#include "CommonUnits/ProcessingModule.h"
#include "FreePort.h"
#include "Platform/Cp1251.h"
#include "Platform/ModuleLoader.h"
#include "TempProject.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace alarmtest {

struct RecordedEvent {
    int32_t group;
    std::string text; // UTF-8
    uint8_t type;
    uint8_t prior;
    TPasspState state;
    // The value handed back to the module for this event, by which a RecordedAck can be matched to
    // it.
    TEventGuid guid;
};
struct RecordedAck {
    TEventGuid guid;
    std::string user; // UTF-8
};

// The type goes into the upper 16 bits and the id into the lower: type 1, id 5 gives 0x10005.
// Station and group do not count, so passports that differ only in these share an entry.
inline uint32_t keyOf(const TPasspHead &h) {
    return (uint32_t(h.PasspType) << 16) | h.PasspID;
}

class Host {
  public:
    // The callbacks are plain function pointers and cannot capture a Host, so they look it up
    // here. Only one Host can be in use at a time: a newer one takes over the pointer, and the
    // destructor sets it to null.
    static Host *&current() {
        static Host *h = nullptr;
        return h;
    }

    Host() {
        current() = this;
        // The first group gets id 10 and a second name 11, so an id is never 0 or the -1 that
        // stands for an unknown group.
        table.CREATEEVENTSGROUP = [](const char *name, const char *, const char *) -> int32_t {
            auto &h = *current();
            std::lock_guard lock(h.m);
            const int32_t id = static_cast<int32_t>(h.groups.size()) + 10;
            h.groups[name] = id;
            return id;
        };
        // count() comes first because operator[] alone would add an unknown name to the map.
        table.OPENEVENTSGROUP = [](const char *name, const char *) -> int32_t {
            auto &h = *current();
            std::lock_guard lock(h.m);
            return h.groups.count(name) ? h.groups[name] : -1;
        };
        // Tells only whether the group exists, 0 or -1, and not its id.
        table.TESTEVENTSGROUP = [](const char *name) -> int32_t {
            auto &h = *current();
            std::lock_guard lock(h.m);
            return h.groups.count(name) ? 0 : -1;
        };
        table.ADDEVENT2 = [](int32_t group, const char *text, const char *, double, uint8_t type,
                             const TPasspState *state, TEventGuid *guid, uint8_t prior, const char *) -> int32_t {
            auto &h = *current();
            std::lock_guard lock(h.m);
            TEventGuid g{};
            // Data1 is the event's position in the list, counted from 1. It starts at 1 again once
            // takeEvents has emptied the list.
            g.Data1 = static_cast<uint32_t>(h.events.size() + 1);
            if (guid)
                *guid = g;
            // A null state is recorded as a zeroed one, so tests can read the field without a
            // check.
            h.events.push_back({group, platform::fromCp1251(text), type, prior, state ? *state : TPasspState{}, g});
            return 0;
        };
        table.ACKALARM = [](TEventGuid guid, const char *user, double) -> int32_t {
            auto &h = *current();
            std::lock_guard lock(h.m);
            h.acks.push_back({guid, platform::fromCp1251(user ? user : "")});
            return 0;
        };
        record.Size = sizeof(TInitRecord);
        record.Version = kInitRecordVersion;
        // The record points into this Host, which must therefore outlive the module's use of it.
        record.Events = &table;
        record.SrvAddToLog = [](const char *text, const void *) {
            auto &h = *current();
            std::lock_guard lock(h.m);
            h.log.push_back(platform::fromCp1251(text));
        };
        // Looks the passport up by type and id and fills in the caller's structure; an unknown one
        // answers -100 and leaves it unchanged.
        record.SrvReadPassport = [](TPasspState *s) -> int32_t {
            auto &h = *current();
            // The delay comes before the lock, so a slow read does not hold up the other callbacks
            // or the test's own access.
            if (h.readDelayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(h.readDelayMs.load()));
            std::lock_guard lock(h.m);
            auto it = h.passports.find(keyOf(s->Head));
            if (it == h.passports.end())
                return -100;
            // The caller's address is put back after the copy: the lookup ignores station and
            // group, so the stored Head may differ from the one asked for.
            const TPasspHead head = s->Head;
            *s = it->second;
            s->Head = head;
            return 0;
        };
        // The text is a fresh malloc copy in CP1251 that belongs to the caller, who returns it
        // through SrvFreeString. A passport without text gives null.
        record.SrvReadPassportString = [](TPasspState *s) -> char * {
            auto &h = *current();
            std::lock_guard lock(h.m);
            auto it = h.texts.find(keyOf(s->Head));
            return it == h.texts.end() ? nullptr : strdup(platform::toCp1251(it->second).c_str());
        };
        // Must stay free(), the counterpart of the strdup above.
        record.SrvFreeString = [](char *t) { std::free(t); };
        record.StationID = 0;
    }
    ~Host() {
        // Stops the module and then deinitializes it while the Host's members still exist, even if
        // the test has already done so. current() is cleared last because callbacks arriving
        // during the shutdown still need it.
        if (loaded()) {
            fn<TSTOPPROCESS>("STOPPROCESS")(nullptr);
            fn<TDEINITIALIZE>("DEINITIALIZE")(nullptr);
        }
        current() = nullptr;
    }

    // A project with the station list, the passport catalogue and the service settings.
    void makeProject(const std::string &alarmsXml, bool withAlarmsFile = true) {
        // A new port is chosen on each call and written to the ini file below; clients have to
        // connect to this value.
        port = testing_support::freeTcpPort();
        project.writeStations(
            "LocalStationID=0\r\nMyName=Тестовая станция\r\nMyIP_address=127.0.0.1\r\nQuanStations=0");
        // The type and group ids are both 1, matching the address {0, 1, 1, id} that the setters
        // below use.
        project.writeText("AcqServer/TagCalc.xml", R"(<?xml version="1.0" encoding="windows-1251"?>
<TagCalc>
  <PasspType Id="1" Name="Расчётные">
    <Group Id="1" Name="Котельная">
      <Passport Id="1" Cipher="T_W" Name="Температура" Kind="1" Unit="°C" Low1="20" High1="80" Low2="0" High2="100"/>
      <Passport Id="2" Cipher="PUMP" Name="Насос" Kind="2"/>
      <Passport Id="3" Cipher="MODE" Name="Режим" Kind="3"/>
      <Passport Id="4" Cipher="LOCK" Name="Блокировка" Kind="2"/>
      <Passport Id="5" Cipher="P" Name="H1" Kind="1" Unit="м" Low1="5" High1="5" Low2="1" High2="9"/>
    </Group>
  </PasspType>
</TagCalc>
)");
        project.writeText("Alarms/AlarmService.ini",
                          "[Service]\r\nBindAddress=127.0.0.1\r\nPort=" + std::to_string(port) + "\r\n");
        // Without the file, alarmsXml is ignored.
        if (withAlarmsFile)
            project.writeText("Alarms/Alarms.xml", alarmsXml, true);
        projectFile = project.projectFile();
        // The record keeps only a pointer into projectFile, so that string must not change while
        // the record is in use.
        record.ProjectFile = projectFile.c_str();
    }

    // May be called again; a module that is already loaded is kept.
    bool load() {
        if (loaded())
            return true;
        return module.load(testing_support::binDir() + "/Alarms.so");
    }
    bool loaded() const { return module.isLoaded(); }
    // F must be the exported function's real type, since the name alone does not determine it.
    template <class F> F fn(const char *name) { return module.function<F>(name); }

    // Takes any record, so a test can pass an altered one; the overload below passes the Host's
    // own.
    int initialize(TInitRecord *r) { return fn<TINITIALIZE>("INITIALIZE")(nullptr, r); }
    int initialize() { return initialize(&record); }
    int start() { return fn<TSTARTPROCESS>("STARTPROCESS")(nullptr); }
    int stop() { return fn<TSTOPPROCESS>("STOPPROCESS")(nullptr); }
    int deinitialize() { return fn<TDEINITIALIZE>("DEINITIALIZE")(nullptr); }
    // The state is a copy, and the pointer the module gets is valid only during the call.
    int changed(TPasspState s) { return fn<TONPARAMCHANGED>("ONPARAMCHANGED")(&s); }

    // Waits until the initial pass has ended (a passport without alarm answers 0).
    bool waitReady(int ms = 3000) {
        TPasspState probe{};
        probe.Head = {0, 99, 0, 999};
        for (int waited = 0; waited < ms; waited += 5) {
            if (changed(probe) == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Only stores the value for later reads; the module learns of it through changed(). A passport
    // seen for the first time starts zeroed.
    void setAnalog(uint16_t id, float v, uint8_t status = 0) {
        std::lock_guard lock(m);
        TPasspState &s = passports[keyOf({0, 1, 1, id})];
        s.Head = {0, 1, 1, id};
        s.State = status;
        s.Quality = 192;
        setAnalogValue(s, v);
    }
    void setDiscrete(uint16_t id, bool v) {
        std::lock_guard lock(m);
        TPasspState &s = passports[keyOf({0, 1, 1, id})];
        s.Head = {0, 1, 1, id};
        s.State = 0;
        setDiscreteValue(s, v);
    }
    // The passport carries just the type vtText. The string is kept in texts, where the module
    // fetches it through SrvReadPassportString.
    void setText(uint16_t id, const std::string &t) {
        std::lock_guard lock(m);
        TPasspState &s = passports[keyOf({0, 1, 1, id})];
        s.Head = {0, 1, 1, id};
        s.State = 0;
        s.ValueType = vtText;
        texts[keyOf(s.Head)] = t;
    }
    // Returns a copy. Asking for an id that was never set creates a zeroed entry, and
    // SrvReadPassport then finds it instead of answering -100.
    TPasspState state(uint16_t id) {
        std::lock_guard lock(m);
        return passports[keyOf({0, 1, 1, id})];
    }
    // Sets and reports an analog value.
    int feedAnalog(uint16_t id, float v, uint8_t status = 0) {
        setAnalog(id, v, status);
        // The lock must be free by now: the module may call back on this same thread, the
        // callbacks lock m again, and a std::mutex locked twice by one thread would hang.
        return changed(state(id));
    }
    int feedDiscrete(uint16_t id, bool v) {
        setDiscrete(id, v);
        return changed(state(id));
    }
    int feedText(uint16_t id, const std::string &t) {
        setText(id, t);
        return changed(state(id));
    }

    // Hands over the list and leaves an empty one, so each call returns only the events since the
    // last.
    std::vector<RecordedEvent> takeEvents() {
        std::lock_guard lock(m);
        return std::exchange(events, {});
    }
    std::vector<RecordedAck> takeAcks() {
        std::lock_guard lock(m);
        return std::exchange(acks, {});
    }
    // Unlike the events, the log is copied and keeps growing.
    std::vector<std::string> logLines() {
        std::lock_guard lock(m);
        return log;
    }
    int32_t group(const std::string &name) {
        std::lock_guard lock(m);
        return groups.count(name) ? groups[name] : -1;
    }

    testing_support::TempProject project;
    std::string projectFile;
    uint16_t port = 0;
    std::atomic<int> readDelayMs{0}; // each passport read waits this long
    TEventsTable table;
    TInitRecord record{};
    // Guards the maps and lists below; record, port and projectFile are set without it.
    std::mutex m;
    std::map<uint32_t, TPasspState> passports;
    std::map<uint32_t, std::string> texts;
    std::vector<RecordedEvent> events;
    std::vector<RecordedAck> acks;
    std::vector<std::string> log;
    std::map<std::string, int32_t> groups;

  private:
    // Declared last and so destroyed first, while the maps and lists the callbacks use still
    // exist.
    platform::Module module;
};

// A client of the alarm service.
class Client {
  public:
    ~Client() { close(); }
    // With hello set, success also requires the hello answer as the first packet within 5 seconds.
    // Without it the connection is left before the handshake, and the test sends what it likes.
    bool connect(uint16_t port, bool hello = true) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0)
            return false;
        if (!hello)
            return true;
        sendType(alrmprot::ptHello);
        std::string p;
        return next(p, 5000) && p == std::string("\xBB\x02\x04\x00", 4);
    }
    void close() {
        // The -1 lets close() run twice, as when a test closes the client and the destructor
        // follows.
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    // Without MSG_NOSIGNAL, sending on a connection the module has closed would raise SIGPIPE and
    // end the test process.
    void sendRaw(const std::string &bytes) { ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    void sendType(uint8_t type, uint16_t number = 0, const alrmprot::TAck *ack = nullptr) {
        uint8_t b[alrmprot::kMaxPacket];
        // The alarm is always null here, so this client cannot send ptAlarm; BuildPacket refuses
        // it.
        alrmprot::BuildPacket(b, sizeof(b), type, ack, number, nullptr);
        sendRaw(std::string(reinterpret_cast<char *>(b), alrmprot::PacketLength(b)));
    }
    void ack(uint16_t number, int32_t id, const std::string &user) {
        alrmprot::TAck a;
        a.Id = id;
        alrmprot::setText(a.User, platform::toCp1251(user));
        sendType(alrmprot::ptAck, number, &a);
    }
    // The next whole packet; false on time-out or a closed connection (closed is set).
    bool next(std::string &packet, int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            // The buffer is checked before the socket because one recv can bring several packets.
            // With 6 bytes buffered and a declared length of 4, the packet is cut off and 2 bytes
            // wait for the next call. A malformed header is not reported: it leads to a time-out
            // like an incomplete one.
            const int h = alrmprot::CheckHeader(reinterpret_cast<const uint8_t *>(buf.data()), buf.size());
            if (h > 0) {
                packet = buf.substr(0, size_t(h));
                buf.erase(0, size_t(h));
                return true;
            }
            // The remaining time is worked out anew on each pass, so packets arriving in pieces
            // cannot stretch the limit.
            const int left = int(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
            if (left <= 0)
                return false;
            pollfd p{fd, POLLIN, 0};
            // Time-out and interruption both go back to the top, where the deadline decides.
            if (::poll(&p, 1, left) <= 0)
                continue;
            char chunk[4096];
            const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
            // 0 means the other side has closed, a negative value an error; both count as closed.
            if (n <= 0) {
                closed = true;
                return false;
            }
            buf.append(chunk, size_t(n));
        }
    }
    // The next alarm packet, answering keep-alives; receipt sent when confirm is set.
    bool nextAlarm(alrmprot::TAlrm &a, uint16_t &number, int ms = 3000, bool confirm = true) {
        std::string p;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            // Keep-alives and other packets use up the same time limit, so a steady flow of them
            // cannot keep the loop running.
            const int left = int(
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
            if (!next(p, left))
                return false;
            const uint8_t *b = reinterpret_cast<const uint8_t *>(p.data());
            if (alrmprot::ParseAlarm(b, p.size(), number, a)) {
                // With confirm off the alarm stays unconfirmed, which lets a test watch what the
                // module does without receipts.
                if (confirm)
                    sendType(alrmprot::ptAlarmReceipt, number);
                return true;
            }
            if (alrmprot::CheckPacket(b, p.size()) == alrmprot::ptKeepAlive)
                sendType(alrmprot::ptKeepAliveAnswer);
            else
                others.push_back(p);
        }
        return false;
    }
    int fd = -1;
    bool closed = false;
    std::string buf;
    std::vector<std::string> others; // packets other than alarms and keep-alives
};

} // namespace alarmtest
