// Alarms: the alarm module of server slot 4. It loads the local station's alarm configuration,
// evaluates every passport change the server broadcasts, keeps the active alarms, records alarms
// and acknowledgements through the server's events table and serves clients over TCP.
#include "AlarmEval.h"
#include "AlarmService.h"
#include "AlarmsTypes.h"
#include "TInfoForm.h"

#include "CommonUnits/ParamPickerdll.h"
#include "CommonUnits/ProcessingModule.h"
#include "CommonUnits/Stationid.h"
#include "CommonUnits/VTDXML.h"
#include "CommonUnits/ZolvarStations.h"
#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"
#include "Platform/IniFile.h"
#include "Platform/MessageBox.h"
#include "Platform/ModuleLoader.h"

#include <QFileInfo>
#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

using namespace alarms;

namespace {

constexpr const char *kModule = "Alarms";

// State shared by the exported calls and the starter thread. INITIALIZE fills the configuration
// part (record, root, picker, group ids, station name), which outlives stops and restarts.
// STARTPROCESS builds service and ctx on top of it, and STOPPROCESS takes only those two down.
struct Module {
    TInitRecord record{};
    std::string projectFile;
    bool initialized = false;
    std::unique_ptr<TStation> root;
    std::unique_ptr<TParamPicker> picker;
    // Both group ids come from openGroup during initialize and are copied into ctx at each start.
    int32_t alarmsGroup = -1;
    int32_t messagesGroup = -1;
    std::string stationName;
    // Guards service, ctx and the evaluation.
    std::mutex moduleLock;
    std::unique_ptr<TAlarmsThread> service;
    // Holds plain pointers to record and service, so it is rebuilt at each start and its Service
    // is cleared before the service is destroyed.
    TEvalContext ctx;
    // The initial pass after STARTPROCESS.
    std::thread starter;
    // Guards cancelStart alone. It is separate from moduleLock because the starter holds
    // moduleLock for the whole initial pass.
    std::mutex starterLock;
    std::condition_variable starterWake;
    bool cancelStart = false;
    // Set when the initial pass has ended: changes before are refused without waiting for it.
    std::atomic<bool> ready{false};
};

// The instance is built on first use, and the language makes that first call thread-safe. The
// lambdas and the starter thread can hold references to it after the exported call that made them
// has returned.
Module &mod() {
    static Module m;
    return m;
}

// Takes UTF-8 and hands the server CP1251. The text is dropped silently until a record with
// SrvAddToLog has been copied, so initialize copies the record before it logs anything here.
void logLine(const std::string &utf8) {
    const Module &m = mod();
    if (initRecordHas(&m.record, SrvAddToLog) && m.record.SrvAddToLog)
        m.record.SrvAddToLog(platform::toCp1251(utf8).c_str(), nullptr);
}

// Service settings of the project: Alarms/AlarmService.ini, section [Service].
struct ServiceSettings {
    std::string bindAddress = "0.0.0.0";
    uint16_t port = alrmprot::kDefaultPort;
    bool anyPeer = false;
    std::set<uint32_t> peers; // network byte order
};

void addPeer(std::set<uint32_t> &peers, const std::string &text) {
    if (text.empty() || text == "none")
        return;
    // Results 0 and -1 never enter the set, so an entry that yields no usable address admits
    // nobody.
    const int32_t a = GetIPAddr(text);
    if (a != 0 && a != -1)
        peers.insert(static_cast<uint32_t>(a));
}

// Merges two sources of peers: the ini list and the addresses in the project's station list.
// Neither is required. Without the ini file the defaults of ServiceSettings stay, and a station
// list that fails to load is only logged.
ServiceSettings readSettings(const std::string &projectFile) {
    ServiceSettings s;
    const std::string folder = ProjectFolderOf(projectFile);
    platform::IniFile ini(folder + "Alarms/AlarmService.ini");
    if (ini.load()) {
        s.bindAddress = ini.readString("Service", "BindAddress", s.bindAddress);
        const int64_t port = ini.readInteger("Service", "Port", s.port);
        // A port outside 1..65535 is ignored and the default stays; 70000, for example, would
        // otherwise be cut to 4464 by the cast.
        if (port > 0 && port < 65536)
            s.port = static_cast<uint16_t>(port);
        std::istringstream list(ini.readString("Service", "AllowedPeers", ""));
        for (std::string item; std::getline(list, item, ',');) {
            item.erase(0, item.find_first_not_of(" \t"));
            item.erase(item.find_last_not_of(" \t") + 1);
            if (item == "*")
                s.anyPeer = true;
            else
                addPeer(s.peers, item);
        }
    }
    // The station list's addresses.
    try {
        TStationsFile stations;
        stations.Load(folder);
        addPeer(s.peers, stations.Local.Address);
        addPeer(s.peers, stations.Local.Address2);
        for (size_t i = 0; i < stations.Stations.Count(); ++i) {
            const TZolvarStation &st = stations.Stations[i];
            for (const std::string *a : {&st.Address1, &st.Address2, &st.ClientAddress1, &st.ClientAddress2})
                addPeer(s.peers, *a);
        }
    } catch (const std::exception &e) {
        // Addresses added before the exception stay in the set, including those from the ini file.
        logLine(std::string("Список станций не прочитан: ") + e.what());
    }
    return s;
}

bool isLoopback(uint32_t address) {
    return (ntohl(address) >> 24) == 127;
}

// Given to the service as its ackAlarm callback. The user name arrives in UTF-8 and is stored in
// CP1251; the time is the current UTC moment as a date-time number.
void ackInJournal(const TEventGuid &guid, const std::string &user) {
    const Module &m = mod();
    if (!m.record.Events || !m.record.Events->ACKALARM)
        return;
    const double utc = platform::dateTimeFromFileTime(platform::fileTimeNowUtc());
    m.record.Events->ACKALARM(guid, platform::toCp1251(user).c_str(), utc);
}

// Walks the group tree depth first and evaluates each alarm against the passport the server holds
// now, so that conditions already present at start are seen without waiting for a change. An alarm
// whose passport can't be read (non-zero result) is skipped. The caller holds moduleLock.
void initialPass(TGroup &group, TEvalContext &ctx, const TInitRecord &record) {
    for (auto &a : group.Alarms) {
        TPasspState s{};
        s.Head = a->Key.Head();
        if (record.SrvReadPassport && record.SrvReadPassport(&s) == 0)
            Evaluate(ctx, *a, s);
    }
    for (auto &g : group.Groups)
        initialPass(*g, ctx, record);
}

// Cancels the starter if it is still in its 10 ms wait; once the pass has begun, the join waits
// for it to end. Never call this with moduleLock held: the starter needs that lock, and the join
// would deadlock.
void stopStarter(Module &m) {
    {
        // Setting the flag under the lock keeps the wake-up from falling between the starter's
        // check of the flag and its sleep.
        std::lock_guard lock(m.starterLock);
        m.cancelStart = true;
    }
    m.starterWake.notify_all();
    if (m.starter.joinable())
        m.starter.join();
}

int32_t stopProcess() {
    Module &m = mod();
    if (!m.initialized)
        return -1;
    // The starter goes first, because it could otherwise set ready back to true after it is
    // cleared below.
    stopStarter(m);
    std::unique_ptr<TAlarmsThread> service;
    m.ready = false;
    {
        std::lock_guard lock(m.moduleLock);
        // The service is only detached under the lock and is destroyed after it is released, so a
        // thread waiting for moduleLock isn't held up while the connection threads end.
        service = std::move(m.service);
        m.ctx.Service = nullptr;
    }
    service.reset();
    return 0;
}

// Can be called in any state and repeatedly; initialize uses it to drop an earlier configuration.
// The root goes before the picker because it keeps a plain pointer to it.
int32_t deinitialize() {
    Module &m = mod();
    if (m.initialized)
        stopProcess();
    m.initialized = false;
    m.root.reset();
    // The binding releases the picker (SPDEINITIALIZE) and the library.
    m.picker.reset();
    return 0;
}

// The five functions tested here must all be present, or initialize refuses to continue. This lets
// openGroup call its three without checks of its own.
bool eventsTableComplete(const TInitRecord &rec) {
    const TInitRecord *r = &rec;
    if (!initRecordHas(r, Events) || !r->Events)
        return false;
    const TEventsTable &t = *r->Events;
    return t.CREATEEVENTSGROUP && t.OPENEVENTSGROUP && t.TESTEVENTSGROUP && t.ADDEVENT2 && t.ACKALARM;
}

// A negative answer from TESTEVENTSGROUP leads to creation, any other to opening. The description
// is used only on creation, so changing it here doesn't alter a group that is already there.
int32_t openGroup(const TEventsTable &t, const char *name, const char *description) {
    const std::string desc = platform::toCp1251(description);
    if (t.TESTEVENTSGROUP(name) < 0)
        return t.CREATEEVENTSGROUP(name, nullptr, desc.c_str());
    return t.OPENEVENTSGROUP(name, nullptr);
}

// Returns 0 on success. Failures: -666 for a missing record, project file or server function, -1
// for no local station, -2 for no Alarms.xml, -3 for a configuration that fails to load, -5 and -6
// for the parameter picker. The initialized flag is set last, so after a failure STARTPROCESS and
// STOPPROCESS answer -1.
int32_t initialize(TInitRecord *record) {
    Module &m = mod();
    deinitialize();
    if (!copyInitRecord(record, m.record)) {
        // Goes to the platform log because without a record there is no server log to write to.
        platform::log::error("Alarms: INITIALIZE без записи инициализации");
        return -666;
    }
    if (!initRecordHas(&m.record, ProjectFile) || !m.record.ProjectFile) {
        logLine("Не задан файл проекта");
        return -666;
    }
    m.projectFile = m.record.ProjectFile;
    const int32_t station = GetLocalStationID(m.projectFile);
    if (station < 0) {
        logLine("Не удалось определить идентификатор локальной станции");
        return -1;
    }
    const std::string folder = TStation::StationFolder(ProjectFolderOf(m.projectFile), station);
    if (!QFileInfo::exists(QString::fromStdString(folder + "Alarms.xml"))) {
        logLine("Не найден файл с настройками модуля");
        return -2;
    }
    m.picker = std::make_unique<TParamPicker>();
    if (!m.picker->Loaded()) {
        logLine(m.picker->LastError);
        m.picker.reset();
        return -5;
    }
    if (!m.picker->SPINITIALIZE(0, 0, m.projectFile.c_str())) {
        logLine("Ошибка при инициализации библиотеки ParamPicker.so");
        m.picker.reset();
        return -6;
    }
    m.root = std::make_unique<TStation>();
    m.root->StationId = station;
    m.root->Folder = folder;
    m.root->ModuleBuild = true;
    // Not owned by the root: each failure path below releases the root first and the picker
    // second.
    m.root->Picker = m.picker.get();
    try {
        TVTDXML nav(platform::programFolder());
        m.root->Load(nav);
    } catch (const std::exception &e) {
        logLine(std::string("Ошибка при загрузке конфигурации:\n") + e.what());
        m.root.reset();
        m.picker.reset();
        return -3;
    }
    if (!eventsTableComplete(m.record) || !initRecordHas(&m.record, SrvReadPassport) || !m.record.SrvReadPassport) {
        logLine("Сервер не передал таблицу функций библиотеки событий или функцию чтения паспорта");
        m.root.reset();
        m.picker.reset();
        return -666;
    }
    m.alarmsGroup = openGroup(*m.record.Events, "Alarms", "Алармы");
    m.messagesGroup = openGroup(*m.record.Events, "Messages", "Сообщения");
    TStationList list;
    FillStationsList(m.projectFile, list);
    m.stationName.clear();
    // The name stays empty when no item has the local id; with duplicate ids the last one wins.
    for (const TStationListItem &item : list)
        if (item.ID == station)
            m.stationName = item.Name;
    logLine("Настроенных алармов - " + std::to_string(m.root->CountAlarms()) + ", сообщений - " +
            std::to_string(m.root->CountMessages()));
    m.initialized = true;
    return 0;
}

int32_t startProcess() {
    Module &m = mod();
    if (!m.initialized)
        return -1;
    // Makes a second STARTPROCESS a restart. When nothing is running, it merely resets the flags.
    stopProcess();
    const ServiceSettings settings = readSettings(m.projectFile);
    TAlarmsThread::Options options;
    options.bindAddress = settings.bindAddress;
    options.port = settings.port;
    // The settings are captured by value because the callback lives in the service, long after
    // this function returns. A peer passes through "*", a loopback address or the peer set.
    options.peerAllowed = [settings](uint32_t address) {
        return settings.anyPeer || isLoopback(address) || settings.peers.count(address) > 0;
    };
    options.log = [](const std::string &text) { logLine(text); };
    options.ackAlarm = ackInJournal;
    {
        std::lock_guard lock(m.moduleLock);
        // The constructor starts the listener at once, so clients may connect before the initial
        // pass has run; Ready stays false until then.
        m.service = std::make_unique<TAlarmsThread>(options);
        m.ctx = TEvalContext{};
        m.ctx.Record = &m.record;
        m.ctx.AlarmsGroup = m.alarmsGroup;
        m.ctx.MessagesGroup = m.messagesGroup;
        m.ctx.Service = m.service.get();
        m.ctx.StationName = m.stationName;
    }
    // stopProcess has left this true. Without the reset the starter would quit at once and the
    // module would never become ready. No lock is needed, since the previous starter has been
    // joined.
    m.cancelStart = false;
    // The initial pass, 10 ms later, before the service is marked ready.
    m.starter = std::thread([&m] {
        {
            std::unique_lock lock(m.starterLock);
            // Returns the flag's value: true means a stop was requested, false means the 10 ms ran
            // out and the pass may begin.
            if (m.starterWake.wait_for(lock, std::chrono::milliseconds(10), [&m] { return m.cancelStart; }))
                return;
        }
        platform::guardedCall("initial pass", kModule, 0, [&m] {
            std::lock_guard lock(m.moduleLock);
            if (!m.service)
                return 0;
            initialPass(*m.root, m.ctx, m.record);
            // Both flags are set only after the full pass and still under moduleLock, so no change
            // is evaluated between the pass and readiness.
            m.service->Ready = true;
            m.ready = true;
            return 0;
        });
    });
    return 0;
}

// Returns -1 for a null state, -2 while the module isn't ready and 0 otherwise, also when no alarm
// is configured for the parameter.
int32_t onParamChanged(TPasspState *state) {
    Module &m = mod();
    if (!state)
        return -1;
    if (!m.ready)
        return -2;
    std::lock_guard lock(m.moduleLock);
    // Checked again under the lock, because a stop may have detached the service after the test of
    // ready above.
    if (!m.service || !m.service->Ready || !m.root)
        return -2;
    if (TAlarm *a = m.root->FindAlarm(TPasspKey::FromHead(state->Head)))
        Evaluate(m.ctx, *a, *state);
    return 0;
}

// With the module stopped, the configured counts are still filled in as long as a configuration is
// loaded; the rest keep their defaults.
TInfoCounts infoCounts() {
    Module &m = mod();
    TInfoCounts c;
    if (m.root) {
        c.configuredAlarms = m.root->CountAlarms();
        c.configuredMessages = m.root->CountMessages();
    }
    // The service stays while the window reads it: STOPPROCESS runs on the same thread.
    if (TAlarmsThread *s = m.service.get()) {
        c.running = true;
        c.lastError = s->LastError();
        c.activeAlarms = s->ActiveAlarmCount();
        c.alarmTotal = s->AlarmTotal;
        c.activeMessages = s->ActiveMessageCount();
        c.messageTotal = s->MessageTotal;
        c.clients = s->ConnectionCount();
        c.clientTotal = s->ClientTotal;
    }
    return c;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t INITIALIZE(void *, TInitRecord *record) {
    return platform::guardedCall("INITIALIZE", kModule, int32_t(-666), [&] {
        try {
            return initialize(record);
        } catch (const std::exception &e) {
            // The reason is logged and a partly built configuration dropped before the exception
            // goes on to guardedCall, which is given -666 as the result for a failed call.
            logLine(e.what());
            mod().root.reset();
            throw;
        }
    });
}

__attribute__((visibility("default"))) int32_t DEINITIALIZE(void *) {
    return platform::guardedCall("DEINITIALIZE", kModule, int32_t(-666), [] { return deinitialize(); });
}

__attribute__((visibility("default"))) int32_t STARTPROCESS(void *) {
    return platform::guardedCall("STARTPROCESS", kModule, int32_t(-666), [] { return startProcess(); });
}

__attribute__((visibility("default"))) int32_t STOPPROCESS(void *) {
    return platform::guardedCall("STOPPROCESS", kModule, int32_t(-666), [] { return stopProcess(); });
}

__attribute__((visibility("default"))) int32_t ONPARAMCHANGED(TPasspState *state) {
    return platform::guardedCall("ONPARAMCHANGED", kModule, int32_t(-666), [&] { return onParamChanged(state); });
}

__attribute__((visibility("default"))) int32_t WINDOWINFOPROCESS(void *) {
    return platform::guardedCall("WINDOWINFOPROCESS", kModule, int32_t(-666), []() -> int32_t {
        // Without a display the same counts go to the server log as one line.
        if (!platform::guiAvailable()) {
            const TInfoCounts c = infoCounts();
            logLine(std::string(c.running ? "Модуль работает" : "Модуль остановлен") + "; активных алармов - " +
                    std::to_string(c.activeAlarms) + ", сообщений - " + std::to_string(c.activeMessages) +
                    ", клиентов - " + std::to_string(c.clients));
            return 0;
        }
        // Receives the function itself rather than one result, so the form can ask for current
        // counts.
        TInfoForm form(infoCounts);
        form.exec();
        return 0;
    });
}

} // extern "C"
