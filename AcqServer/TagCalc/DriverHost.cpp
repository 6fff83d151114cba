/*
 * Runs each active driver configuration on a thread of its own and serves the driver's tags as
 * passports. initialize() builds the Config objects, registers them in g_configs and starts the
 * threads, which load the module and then loop over commands, writes and polls. read() answers
 * from the cached states, and write() queues a job and waits, so neither enters the driver on the
 * caller's thread. The loaded flag publishes the fixed passports, mutex guards commands, and
 * statesMutex guards readings and error texts. deinitialize() joins the threads before it frees
 * anything.
 */
#include "DriverHost.h"

#include "Globalvars_new.h"

#include "CommonUnits/DriverCatalogue.h"
#include "CommonUnits/StationServerFiles.h"
#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace tagcalc {

namespace {

constexpr uint8_t kQualityGood = 192;
constexpr auto kWriteWait = std::chrono::seconds(5);
// Limits only how long initialize() waits; a slower load goes on, and its tags are served once it
// ends.
constexpr auto kLoadWait = std::chrono::seconds(30);

// A passport of a driver tag, fixed after the load.
struct Passport {
    // The handles stay -1 in passports taken from the project files when the driver is not ready.
    // No driver call uses them, since such a configuration never starts.
    int32_t deviceHandle = -1;
    int32_t tagHandle = -1;
    uint8_t group = 0;
    uint16_t number = 0;
    uint8_t kind = vtAnalog;
    bool writable = false;
    std::string deviceName, cipher, name;
};

// What a read answers.
struct State {
    int64_t time = 0;
    uint8_t quality = 0;
    // A default State is therefore the complete "not started" answer, and the code below uses
    // State{} for that.
    uint8_t state = DriverHost::kStateNotStarted;
    float value = 0;
    int32_t error = 0; // the driver's code of a failed read
};

// A write handed to the configuration's thread; the writer waits for it at most kWriteWait.
struct WriteJob {
    // An index into the configuration's passports, which stay in place after the load.
    size_t passport = 0;
    TTagValue value{};
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    // Set by the writer when its wait runs out. The thread then skips the job if it has not begun
    // it yet.
    bool abandoned = false;
    int32_t result = -1;
};

} // namespace

struct DriverHost::Config {
    ServerConfig cfg;
    int32_t id = 0;
    TMddHost host;
    Setup setup;
    std::unique_ptr<MODULE> module; // made, used and destroyed on the thread
    // Recursive because a driver may ask for a tag address from inside a call made by load(), on
    // the thread that already holds the lock.
    std::recursive_mutex arraysMutex; // the module's arrays while they are built
    // Atomic because the log callback reads it on whatever thread the driver logs from.
    std::atomic<const void *> driverCode{nullptr};

    std::thread thread;
    std::mutex mutex; // commands and the phase
    std::condition_variable wake;
    std::deque<std::shared_ptr<WriteJob>> writes;
    // This is the request; the actual state is the local variable started in run().
    bool wantStarted = false;
    bool quit = false;
    std::atomic<bool> loaded{false}; // the passports below are fixed from then on

    // Fixed once loaded.
    std::vector<Passport> passports;
    // 0 means no passport: if passports[4] has number 17, byNumber[17] is 5.
    std::vector<uint32_t> byNumber; // tag id -> passport index + 1
    bool driverReady = false;        // loaded and initialised

    mutable std::mutex statesMutex;
    std::vector<State> states;
    std::map<int32_t, std::string> errorTexts; // the driver's code -> "Ошибка драйвера: ..." (cp1251)
    bool running = false;                      // the driver's process runs: the states hold reads

    void log(const std::string &text) const {
        if (setup.log)
            setup.log("Конфигурация \"" + cfg.name + "\" (" + std::to_string(id) + "): " + text);
    }
    // Call it only after loaded was seen true, because the vectors are filled without a lock for
    // readers.
    const Passport *find(uint16_t number) const {
        if (number >= byNumber.size() || byNumber[number] == 0)
            return nullptr;
        return &passports[byNumber[number] - 1];
    }
    size_t indexOf(const Passport *p) const { return static_cast<size_t>(p - passports.data()); }
    void run();
    void load();
    void poll(std::vector<TPasspState> &changed);
    void readOne(size_t i, std::vector<TPasspState> &changed);
    void publish(size_t i, const State &now, std::vector<TPasspState> &changed);
    TPasspState passportState(size_t i, const State &st) const;
};

namespace {

// Indexed by configuration id and shared by the whole process. Driver callbacks are plain
// functions without a context argument, so this table is how they find their configuration.
std::array<std::atomic<DriverHost::Config *>, kMaxDriverConfigId + 1> g_configs{};

// The callbacks of a configuration's init record: one per configuration id.
template <int C> int32_t driverAddToLog(const char *text, int32_t) {
    // An exception must not leave through the driver's code, so it ends here and the message is
    // lost.
    try {
        DriverHost::Config *c = g_configs[C].load();
        if (c && c->setup.driverLog)
            c->setup.driverLog(text ? text : "", c->driverCode.load());
    } catch (...) {
    }
    return 0;
}

template <int C> int32_t driverTagAddress(int32_t device, int32_t tag, TMddTagAddr *address) {
    try {
        DriverHost::Config *c = g_configs[C].load();
        if (!c || !address)
            return -1;
        // Waits while load() is building the arrays on another thread.
        std::lock_guard lock(c->arraysMutex);
        // The work is done on a local copy, so the driver's record needs no particular alignment
        // and stays unchanged on failure.
        TMddTagAddr a;
        std::memcpy(&a, address, sizeof(a));
        if (!c->module || !c->module->TagAddress(device, tag, a))
            return -1;
        std::memcpy(address, &a, sizeof(a));
        return 0;
    } catch (...) {
        return -1;
    }
}

// The server takes its tags from the stored configuration, so this and the two functions below
// refuse each request of a driver to add something.
int32_t noAddDevice(int32_t, const char *) {
    return -1;
}
int32_t noAddTag(int32_t, int32_t, const char *, const char *) {
    return -1;
}
int32_t noAddTagDescr(int32_t, int32_t, const char *, const char *, const char *) {
    return -1;
}

// Element C of the array is the callback instantiated for configuration C, so the id picks its own
// function.
template <int... C> constexpr std::array<TMddAddToLog, sizeof...(C)> logCallbacks(std::integer_sequence<int, C...>) {
    return {&driverAddToLog<C>...};
}
template <int... C>
constexpr std::array<TMddGetTagAddr, sizeof...(C)> addressCallbacks(std::integer_sequence<int, C...>) {
    return {&driverTagAddress<C>...};
}
constexpr auto kLogCallbacks = logCallbacks(std::make_integer_sequence<int, kMaxDriverConfigId + 1>());
constexpr auto kAddressCallbacks = addressCallbacks(std::make_integer_sequence<int, kMaxDriverConfigId + 1>());

// Codes above 100 share the rule of the code 100 lower: 105 counts as 5 and is red, 110 counts as
// 10 and is not, 160 counts as 60 and is not.
bool redCode(uint16_t code) {
    const int index = code <= 100 ? code : code - 100;
    return index < 60 && (index < 9 || index > 13);
}

void fillValue(TPasspState &s, uint8_t kind, const State &st) {
    s.Time = st.time;
    s.Quality = st.quality;
    s.State = st.state;
    s.ValueType = kind;
    // Cleared first, because a discrete value then sets a single byte.
    s.Value.AsInt = 0;
    if (kind == vtDiscrete)
        s.Value.Bytes[0] = st.value != 0 ? 1 : 0;
    else
        s.Value.AsFloat = st.value;
}

} // namespace

// The passport type carries the configuration id as an offset, which configOf() takes off again.
TPasspState DriverHost::Config::passportState(size_t i, const State &st) const {
    TPasspState s{};
    s.Head.StationID = static_cast<uint8_t>(setup.station);
    s.Head.PasspType = static_cast<uint8_t>(kDriverPassportType + id);
    s.Head.GroupID = passports[i].group;
    s.Head.PasspID = passports[i].number;
    fillValue(s, passports[i].kind, st);
    return s;
}

void DriverHost::Config::load() {
    // Held for the whole load, so an address callback from another thread sees the arrays complete
    // or not at all.
    std::lock_guard arrays(arraysMutex);
    module = std::make_unique<MODULE>(&host);
    driverReady = module->InitializeConfig(cfg);
    std::vector<Passport> list;
    if (driverReady) {
        driverCode = reinterpret_cast<const void *>(module->F.INITIALIZE);
        module->LoadConfiguration();
        for (const TagTree &t : module->Tags) {
            if (t.id < 0 || t.refused || t.handle < 0)
                continue;
            const GroupTree *group = nullptr;
            // A tag is served only if its group is found and the group's device was accepted;
            // otherwise it is left out without a message.
            for (const GroupTree &g : module->Groups)
                if (g.id == t.groupId && g.id >= 0) {
                    group = &g;
                    break;
                }
            const DeviceTree *device = nullptr;
            if (group)
                for (const DeviceTree &d : module->Devices)
                    if (d.id == group->deviceId && d.id >= 0 && !d.refused) {
                        device = &d;
                        break;
                    }
            if (!device)
                continue;
            // Tested before the id is narrowed to 16 bits, where 65537 would turn into 1, the
            // number of another tag.
            if (t.id > kMaxDriverTagId) {
                log("тег \"" + t.name + "\" (" + std::to_string(t.id) + ") не обслуживается: номер тега больше " +
                    std::to_string(kMaxDriverTagId));
                continue;
            }
            const uint8_t type = static_cast<uint8_t>(kDriverPassportType + id);
            if (setup.catalogueHas && setup.catalogueHas(type, static_cast<uint16_t>(t.id))) {
                log("паспорт " + std::to_string(type) + "/" + std::to_string(t.id) + " тега \"" + t.name +
                    "\" есть в каталоге TagCalc.xml: тег не обслуживается");
                continue;
            }
            Passport p;
            p.deviceHandle = device->handle;
            p.tagHandle = t.handle;
            // Only the low byte of the device id is kept, so device 300 gives group 44. Lookup
            // goes by tag number, so equal groups do no harm to it.
            p.group = static_cast<uint8_t>(device->id & 0xFF);
            p.number = static_cast<uint16_t>(t.id);
            p.kind = t.type == MDD_TAG_DISCRETE ? vtDiscrete : vtAnalog;
            p.deviceName = device->name;
            p.cipher = t.name;
            p.name = t.description;
            TTagInfo info{};
            // If the information call throws, the tag is still served, but only for reading.
            try {
                GuardedCall("GetInfoTag", [&] { return module->F.GETINFOTAG(0, p.deviceHandle, p.tagHandle, &info); });
                p.writable = info.WriteAccess != 0 && module->F.WRITETAG != nullptr;
            } catch (const std::exception &e) {
                log(e.what());
            }
            list.push_back(std::move(p));
        }
    } else {
        // The passports the files list answer "not started".
        log("драйвер " + cfg.moduleName + " не загружен или не инициализирован");
        std::vector<TagPassport> catalogue;
        for (const TagPassport &t : ReadDriverPassports(setup.projectFile, setup.station, catalogue)) {
            // The list may hold passports of other configurations, and each thread takes just its
            // own.
            if (t.type != kDriverPassportType + id)
                continue;
            Passport p;
            p.group = t.group;
            p.number = t.number;
            p.kind = t.kind;
            p.deviceName = t.groupName;
            p.cipher = t.cipher;
            p.name = t.name;
            if (!setup.catalogueHas || !setup.catalogueHas(t.type, t.number))
                list.push_back(std::move(p));
        }
    }
    passports = std::move(list);
    for (size_t i = 0; i < passports.size(); ++i) {
        if (byNumber.size() <= passports[i].number)
            byNumber.resize(size_t(passports[i].number) + 1, 0);
        // The first passport with a number wins the lookup. A later one with the same number is
        // still polled and listed in rows().
        if (byNumber[passports[i].number] == 0)
            byNumber[passports[i].number] = static_cast<uint32_t>(i + 1);
    }
    std::lock_guard states_(statesMutex);
    // Same length and order as passports, so one index serves both vectors.
    states.assign(passports.size(), State{});
}

// The caller holds statesMutex. Time counts as a difference, so an unchanged value with a new time
// stamp is reported as well. Failed reads are stamped with the current time and are thus reported
// again as the clock moves on.
void DriverHost::Config::publish(size_t i, const State &now, std::vector<TPasspState> &changed) {
    State &old = states[i];
    const bool differs = old.time != now.time || old.quality != now.quality || old.state != now.state ||
                         old.value != now.value;
    old = now;
    if (differs)
        changed.push_back(passportState(i, now));
}

void DriverHost::Config::readOne(size_t i, std::vector<TPasspState> &changed) {
    const Passport &p = passports[i];
    TTagValue v{};
    v.Type = p.kind;
    // Stays -1 when the guarded call throws, so an exception takes the same path as a failed read.
    int32_t r = -1;
    try {
        r = GuardedCall("ReadTag", [&] { return module->F.READTAG(0, p.deviceHandle, p.tagHandle, &v); });
    } catch (const std::exception &e) {
        log(e.what());
    }
    State now;
    if (r == 0 && v.Status == 0) {
        now.quality = kQualityGood;
        now.state = 0;
        now.time = v.Time;
        // A nonzero byte becomes exactly 1, whatever the driver uses for true.
        now.value = p.kind == vtDiscrete ? float(v.Value.AsByte != 0) : v.Value.AsFloat;
    } else {
        now.quality = 0;
        now.state = kStateDriverError;
        now.time = platform::fileTimeNowUtc();
        // The code of the call comes first, and the tag's status is used only when the call itself
        // succeeded.
        now.error = r != 0 ? r : v.Status;
    }
    bool known = true;
    // The text is looked up, fetched and stored in separate steps, so that readers do not wait on
    // statesMutex during a driver call. No other thread adds texts, so the answer in known stays
    // true in between.
    if (now.state == kStateDriverError) {
        std::lock_guard lock(statesMutex);
        known = errorTexts.count(now.error) != 0;
    }
    // GETSTRINGERROR runs here, on the configuration's thread, once per code.
    const std::string text = known ? std::string() : ToDriverText("Ошибка драйвера: " + module->GetErrorText(now.error));
    std::lock_guard lock(statesMutex);
    if (!known)
        errorTexts[now.error] = text;
    publish(i, now, changed);
}

void DriverHost::Config::poll(std::vector<TPasspState> &changed) {
    if (passports.empty())
        return;
    // This function is optional in a driver; without it the tags are read one by one.
    if (!module->F.MULTIREADTAGS) {
        for (size_t i = 0; i < passports.size(); ++i)
            readOne(i, changed);
        return;
    }
    std::vector<TMDDTag> items(passports.size());
    for (size_t i = 0; i < passports.size(); ++i) {
        items[i].Device = passports[i].deviceHandle;
        items[i].Tag = passports[i].tagHandle;
        items[i].Value.Type = passports[i].kind;
        // An item that the driver leaves untouched keeps this code and is taken as failed.
        items[i].Result = static_cast<int32_t>(MDD_E_NOTPROCESSED);
    }
    bool called = true;
    try {
        GuardedCall("MultiReadTags",
                    [&] { return module->F.MULTIREADTAGS(0, static_cast<int32_t>(items.size()), items.data()); });
    } catch (const std::exception &e) {
        log(e.what());
        // The whole batch now counts as failed with code -1, whatever the items hold.
        called = false;
    }
    std::vector<State> now(items.size());
    std::vector<int32_t> newCodes;
    for (size_t i = 0; i < items.size(); ++i) {
        const TMDDTag &item = items[i];
        State &st = now[i];
        if (called && item.Result == int32_t(MDD_S_OK) && item.Value.Status == 0) {
            st.quality = kQualityGood;
            st.state = 0;
            st.time = item.Value.Time;
            st.value = passports[i].kind == vtDiscrete ? float(item.Value.Value.AsByte != 0) : item.Value.Value.AsFloat;
        } else {
            st.quality = 0;
            st.state = kStateDriverError;
            st.time = platform::fileTimeNowUtc();
            // Here the tag's own status goes before the item result: status 7 with result 2 is
            // stored as 7.
            st.error = !called ? -1 : item.Value.Status != 0 ? item.Value.Status : item.Result;
            newCodes.push_back(st.error);
        }
    }
    {
        // Leaves only the codes that have no text yet, so the driver is not asked again on each
        // poll.
        std::lock_guard lock(statesMutex);
        std::vector<int32_t> missing;
        for (int32_t c : newCodes)
            if (!errorTexts.count(c))
                missing.push_back(c);
        newCodes.swap(missing);
    }
    std::map<int32_t, std::string> texts;
    // The list can repeat a code. If 50 tags fail alike on the first poll, the driver is asked for
    // the text once.
    for (int32_t c : newCodes)
        if (!texts.count(c))
            texts[c] = ToDriverText("Ошибка драйвера: " + module->GetErrorText(c));
    // Texts and states change under one lock, so a reader that finds an error code finds its text
    // too.
    std::lock_guard lock(statesMutex);
    for (auto &[c, t] : texts)
        errorTexts[c] = t;
    for (size_t i = 0; i < items.size(); ++i)
        publish(i, now[i], changed);
}

void DriverHost::Config::run() {
    load();
    {
        // Taken although loaded is atomic: otherwise the notification could fall between the test
        // and the sleep of initialize() and be missed.
        std::lock_guard lock(mutex);
        loaded.store(true, std::memory_order_release);
    }
    wake.notify_all();
    bool started = false;
    bool startFailed = false;
    auto next = std::chrono::steady_clock::now();
    // The period is at least 10 ms, so a pollMs of 0 does not make the loop spin.
    const auto period = std::chrono::milliseconds(std::max(10, setup.pollMs));
    std::vector<TPasspState> changed;
    for (;;) {
        std::shared_ptr<WriteJob> job;
        bool want = false;
        {
            std::unique_lock lock(mutex);
            // A stopped configuration sleeps until a command comes; a started one also wakes for
            // its next poll. A request that differs from the state ends the wait at once, so it
            // has to be settled below.
            wake.wait_until(lock, started ? next : std::chrono::steady_clock::time_point::max(), [&] {
                return quit || !writes.empty() || wantStarted != started ||
                       (started && std::chrono::steady_clock::now() >= next);
            });
            // Writes still queued are not carried out, and their writers give up after kWriteWait.
            if (quit)
                break;
            want = wantStarted;
            if (!writes.empty()) {
                job = writes.front();
                writes.pop_front();
            }
        }
        changed.clear();
        if (want != started && driverReady) {
            // startFailed is not cleared again, so a further attempt takes a new initialize().
            if (want && startFailed) {
                // Asked again after a failed start: stays not started.
            } else if (module->StartStop(want, false)) {
                started = want;
                // Makes the first poll due at once instead of one period later.
                next = std::chrono::steady_clock::now();
                std::lock_guard lock(statesMutex);
                running = started;
                // Old readings are wiped, so a later start does not show them before its first
                // poll.
                if (!started)
                    for (size_t i = 0; i < states.size(); ++i)
                        states[i] = State{};
            } else if (want) {
                log("процесс драйвера " + module->LibraryFile + " не запущен");
                startFailed = true;
            }
        }
        if (want != started && (!driverReady || startFailed)) {
            std::lock_guard lock(mutex);
            // Without this the wait above would return at once again and again.
            wantStarted = started; // nothing to start: no further attempts
        }
        if (job) {
            {
                // Decided under the job's lock: a writer that has reported a failure does not have
                // its value sent afterwards.
                std::lock_guard lock(job->mutex);
                if (job->abandoned)
                    job.reset();
            }
            if (job) {
                int32_t r = -1;
                const Passport &p = passports[job->passport];
                try {
                    r = GuardedCall("WriteTag",
                                    [&] { return module->F.WRITETAG(0, p.deviceHandle, p.tagHandle, &job->value); });
                } catch (const std::exception &e) {
                    log(e.what());
                }
                // Read back before the job is marked finished, so the writer finds the new reading
                // in the states when it wakes.
                if (r >= 0)
                    readOne(job->passport, changed); // the value written, read back
                {
                    std::lock_guard lock(job->mutex);
                    job->result = r;
                    job->finished = true;
                }
                job->done.notify_all();
            }
        }
        if (started && std::chrono::steady_clock::now() >= next) {
            poll(changed);
            // Counted from the planned time, not from the end of the poll, so the rhythm does not
            // drift. With a period of 1000 ms, a poll due at 0 that ends at 300 is followed by one
            // at 1000. If it ends at 2500, the missed polls are dropped and the next is at 3500.
            next += period;
            const auto now = std::chrono::steady_clock::now();
            if (next < now)
                next = now + period;
        }
        // Called with no lock held, so the receiver may call read(). It runs on this thread, and a
        // slow receiver delays the polls and writes.
        if (setup.changed)
            for (const TPasspState &s : changed)
                setup.changed(s);
    }
    if (module && driverReady) {
        if (started)
            module->StartStop(false, false);
    }
    // The module is torn down under the lock, so an address callback from another thread waits and
    // then finds no module.
    std::lock_guard arrays(arraysMutex);
    if (module)
        module->Deinitialize();
    module.reset();
}

DriverHost::DriverHost() = default;

DriverHost::~DriverHost() {
    deinitialize();
}

void DriverHost::initialize(const Setup &setup) {
    // Calling it again starts afresh: the old threads are joined before new ones are made.
    deinitialize();
    TStationServerFiles files(setup.projectFile, setup.station);
    files.loadConfigList(false);
    for (const ServerConfig &c : files.configList) {
        if (c.id < 0 || !c.active)
            continue;
        // Such an id would have no passport type and no slot in g_configs.
        if (driverPassportType(c.id) < 0) {
            if (setup.log)
                setup.log("Конфигурация \"" + c.name + "\" (" + std::to_string(c.id) +
                          ") не обслуживается: номер конфигурации больше " + std::to_string(kMaxDriverConfigId));
            continue;
        }
        if (g_configs[size_t(c.id)].load())
            continue; // a repeated id: the first counts
        auto config = std::make_unique<Config>();
        Config &k = *config;
        k.cfg = c;
        k.id = c.id;
        k.setup = setup;
        TMddHost &h = k.host;
        h.HostKind = MDD_HOST_SERVER;
        h.ProgramFolder = setup.programFolder;
        h.ProjectFile = setup.projectFile;
        h.Station = setup.station;
        h.ConfigFilePrefix = files.folder() + "DevLibCfg";
        // Only the pointer is kept, so the events table has to outlive the configurations.
        const TEventsTable *events = setup.events;
        h.Events = [events] { return reinterpret_cast<const TMddEventsTable *>(events); };
        // The server offers drivers no parent window, hence the zero handles.
        h.AppWindow = [] { return TMddWindow(0); };
        h.OwnerWindow = [] { return TMddWindow(0); };
        h.AddDevice = &noAddDevice;
        h.AddTag = &noAddTag;
        h.AddTagDescr = &noAddTagDescr;
        h.AddToLog = kLogCallbacks[size_t(c.id)];
        h.GetTagAddr = kAddressCallbacks[size_t(c.id)];
        // Stays valid when the unique_ptr is moved into configs_, since the object itself does not
        // move.
        Config *raw = &k;
        h.Log = [raw](uint16_t code, const std::string &text, platform::MessageIcon) {
            raw->log((redCode(code) ? "^clr_0x0000FF|" : "") + FormatLogLine(code, text));
        };
        // Registered before the thread starts, because the driver may already call back during the
        // load.
        g_configs[size_t(c.id)].store(raw);
        configs_.push_back(std::move(config));
    }
    for (auto &c : configs_)
        c->thread = std::thread([raw = c.get()] { raw->run(); });
    // The loads run side by side, but the waits follow one another, each up to kLoadWait. A
    // configuration that runs out of time is logged and kept.
    for (auto &c : configs_) {
        std::unique_lock lock(c->mutex);
        if (!c->wake.wait_for(lock, kLoadWait, [&] { return c->loaded.load(); }))
            c->log("драйвер не загрузил конфигурацию за " + std::to_string(kLoadWait.count()) + " с");
    }
}

// Only leaves a request and does not wait. If the load is still running, the request is met when
// the loop begins.
void DriverHost::start() {
    for (auto &c : configs_) {
        {
            std::lock_guard lock(c->mutex);
            c->wantStarted = true;
        }
        c->wake.notify_all();
    }
}

void DriverHost::stop() {
    for (auto &c : configs_) {
        {
            std::lock_guard lock(c->mutex);
            c->wantStarted = false;
        }
        c->wake.notify_all();
        // Reads answer "not started" from here on, without waiting for the thread to stop the
        // driver's process.
        std::lock_guard lock(c->statesMutex);
        c->running = false;
    }
}

void DriverHost::deinitialize() {
    // All threads are told to quit before the first join, so they close down at the same time.
    for (auto &c : configs_) {
        {
            std::lock_guard lock(c->mutex);
            c->quit = true;
        }
        c->wake.notify_all();
    }
    for (auto &c : configs_) {
        if (c->thread.joinable())
            c->thread.join();
        DriverHost::Config *self = c.get();
        // The slot is cleared after the join, since the driver may call back until its module is
        // gone. The exchange leaves the slot alone if it no longer points to this configuration.
        g_configs[size_t(c->id)].compare_exchange_strong(self, nullptr);
    }
    configs_.clear();
}

namespace {

// Null means that the type is outside the driver range or that no such configuration is
// registered. The pointer holds until deinitialize(), which must not run beside calls that use it.
DriverHost::Config *configOf(const TPasspState &s) {
    const int c = int(s.Head.PasspType) - kDriverPassportType;
    if (c < 0 || c > kMaxDriverConfigId)
        return nullptr;
    return g_configs[size_t(c)].load();
}

} // namespace

// Needs the type and number in the head of s. False means that no passport is served under them,
// or not yet; a known passport gives true even while its driver is stopped.
bool DriverHost::read(TPasspState &s) const {
    Config *c = configOf(s);
    if (!c)
        return false;
    if (!c->loaded.load(std::memory_order_acquire))
        return false;
    const Passport *p = c->find(s.Head.PasspID);
    if (!p)
        return false;
    std::lock_guard states(c->statesMutex);
    // Keeps its default, the "not started" answer, unless the driver is running.
    State st;
    if (c->running)
        st = c->states[c->indexOf(p)];
    fillValue(s, p->kind, st);
    return true;
}

bool DriverHost::readText(TPasspState &s, std::string &cp1251) const {
    if (!read(s))
        return false;
    char buf[64];
    // A discrete true is written as "-1". Nine digits are enough to restore a float exactly, so
    // 0.1 comes out as "0.100000001".
    if (s.ValueType == vtDiscrete)
        cp1251 = s.Value.Bytes[0] ? "-1" : "0";
    else {
        std::snprintf(buf, sizeof(buf), "%.9g", double(s.Value.AsFloat));
        cp1251 = buf;
    }
    return true;
}

// True means only that the passport belongs here; the outcome is in result. It is 0 on success, -3
// when the driver is not running, -5 for a wrong value type and -8 when the tag is read-only, the
// driver refuses or the wait runs out.
bool DriverHost::write(TPasspState &s, int32_t &result) {
    Config *c = configOf(s);
    if (!c)
        return false;
    if (!c->loaded.load(std::memory_order_acquire))
        return false;
    const Passport *p = c->find(s.Head.PasspID);
    if (!p)
        return false;
    {
        std::lock_guard lock(c->statesMutex);
        if (!c->running) {
            s.State = kStateNotStarted;
            result = -3;
            return true;
        }
    }
    if (s.ValueType != p->kind) {
        s.State = 104;
        result = -5;
        return true;
    }
    if (!p->writable) {
        s.State = kStateNotWritable;
        result = -8;
        return true;
    }
    // Shared ownership lets the job outlive whichever side leaves first.
    auto job = std::make_shared<WriteJob>();
    job->passport = c->indexOf(p);
    job->value.Type = p->kind;
    job->value.Time = platform::fileTimeNowUtc();
    if (p->kind == vtDiscrete)
        job->value.Value.AsByte = s.Value.Bytes[0] != 0 ? 1 : 0;
    else
        job->value.Value.AsFloat = s.Value.AsFloat;
    {
        std::lock_guard lock(c->mutex);
        c->writes.push_back(job);
    }
    c->wake.notify_all();
    std::unique_lock lock(job->mutex);
    // The mark is set while the job's lock is held. A write already inside the driver goes on, but
    // its result is no longer awaited.
    if (!job->done.wait_for(lock, kWriteWait, [&] { return job->finished; }))
        job->abandoned = true;
    if (!job->finished || job->result < 0) {
        s.State = kStateNotWritable;
        result = -8;
        return true;
    }
    lock.unlock();
    // Fills s with the cached reading, which may differ from the value that was sent.
    read(s);
    result = 0;
    return true;
}

const char *DriverHost::errorText(const TPasspState &s) const {
    Config *c = configOf(s);
    if (!c || s.State != kStateDriverError)
        return nullptr;
    if (!c->loaded.load(std::memory_order_acquire))
        return nullptr;
    const Passport *p = c->find(s.Head.PasspID);
    if (!p)
        return nullptr;
    // Gives each thread its own buffer: the returned pointer is good until that thread next gets a
    // text here.
    thread_local std::string text;
    std::lock_guard lock(c->statesMutex);
    // The code comes from the latest state of the tag and not from s, which has no room for it
    // here.
    auto it = c->errorTexts.find(c->states[c->indexOf(p)].error);
    if (it == c->errorTexts.end())
        return nullptr;
    text = it->second;
    return text.c_str();
}

size_t DriverHost::count() const {
    size_t n = 0;
    // Configurations that are still loading count as nothing, so the number can grow after
    // initialize().
    for (const auto &c : configs_)
        if (c->loaded.load(std::memory_order_acquire))
            n += c->passports.size();
    return n;
}

std::vector<PassportRow> DriverHost::rows() const {
    std::vector<PassportRow> out;
    for (const auto &c : configs_) {
        if (!c->loaded.load(std::memory_order_acquire))
            continue;
        // Held for all rows of a configuration, so a poll is seen in them either whole or not at
        // all.
        std::lock_guard lock(c->statesMutex);
        for (size_t i = 0; i < c->passports.size(); ++i) {
            const Passport &p = c->passports[i];
            const State st = c->running ? c->states[i] : State{};
            char value[64];
            if (p.kind == vtDiscrete)
                std::snprintf(value, sizeof(value), "%d", st.value != 0 ? 1 : 0);
            else
                std::snprintf(value, sizeof(value), "%.9g", double(st.value));
            // The value text is given only for a good reading; otherwise the column stays empty
            // and the state tells why.
            out.push_back({kDriverPassportType + c->id, p.group, p.number, p.kind, p.cipher, p.name, {},
                           st.quality == kQualityGood ? value : std::string(), st.state,
                           static_cast<long long>(st.time)});
        }
    }
    return out;
}

} // namespace tagcalc
