// TagCalc: the local passport module of server slot 1. It serves the station's local passports
// (every type but the controller types) from the catalogue TagCalc.xml of the station's server
// folder, takes writes, gives some passports a generated signal, and reports every change
// through the server's broadcaster. The tags of the station's driver configurations are served
// beside the catalogue by the driver host.
#include "DriverHost.h"
#include "TagCalcWindow.h"

#include "CommonUnits/ProcessingModule.h"
#include "CommonUnits/StationServerFiles.h"
#include "CommonUnits/TagCatalogue.h"
#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"
#include "Platform/MessageBox.h"
#include "Platform/ModuleLoader.h"

#include <algorithm>
#include <QPointer>
#include <atomic>
#include <dlfcn.h>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint8_t kQualityGood = 192;
constexpr uint8_t stNotInConfig = 101;
constexpr uint8_t stBadKind = 104;
constexpr uint8_t stStopped = 105;
constexpr uint8_t stWriteFailed = 106;
constexpr uint8_t stUnknown = 109;

// The current value of a passport, as one read sees it.
struct Value {
    int64_t time = 0;
    uint8_t state = 0;
    double value = 0;
    int32_t textSize = 0; // text passports: bytes of the text
};

// Current value of a passport: changed only with Module::valuesMutex held, published through seq
// (odd while a change is being written), so that a numeric read takes no lock. Kept apart from the
// passport's description, packed, so that reads touch one small record.
// Besides the time and the value it keeps the last eight bytes of the record a read fills (the
// time's last byte, quality, status, value kind and the value as the record holds it), so that a
// read copies two words.
struct Live {
    std::atomic<uint32_t> seq{0};
    uint8_t kind = vtAnalog; // fixed
    std::atomic<int64_t> time{0};
    std::atomic<double> value{0};
    std::atomic<uint64_t> tail{0}; // the status and a text's size are read from here
};
static_assert(sizeof(Live) == 32);
constexpr size_t kTailOffset = sizeof(TPasspState) - sizeof(uint64_t);
static_assert(offsetof(TPasspState, Time) + sizeof(int64_t) == kTailOffset + 1);
static_assert(offsetof(TPasspState, State) == kTailOffset + 2 && offsetof(TPasspState, Value) == kTailOffset + 4);

void fillState(uint8_t kind, const Value &v, TPasspState &s);

struct Entry {
    TagPassport info;
    Live *live = nullptr;
    std::string text; // guarded by Module::valuesMutex
    std::chrono::steady_clock::time_point nextUpdate{};
};

struct Module {
    TInitRecord record{};
    // Fixed between INITIALIZE and DEINITIALIZE, which the server calls with no passport call in
    // flight; only the values inside the entries change meanwhile.
    std::vector<Entry> entries;
    std::vector<Live> live; // entries[i].live == &live[i]
    // Entry of a passport by type and number: byType[type][number] - 1 (0: none).
    std::vector<uint32_t> byType[256];
    std::mutex valuesMutex;
    std::atomic<bool> initialised{false};
    std::atomic<bool> started{false};
    // Every change is reported with this number, whatever station a writer addressed, so that
    // the modules that match stations (the alarm module) see one number per passport.
    uint8_t localStation = 0;

    tagcalc::DriverHost drivers;

    std::thread generator;
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool stopGenerator = false;
    std::chrono::steady_clock::time_point epoch;
};

Module &mod() {
    static Module m;
    return m;
}

// The module's window (main thread only); closed before the library is released.
QPointer<tagcalc::TagCalcWindow> g_window;

void closeWindow() {
    delete g_window.data();
    g_window.clear();
}

void logLine(const std::string &utf8);

// Position of a passport in Module::entries and Module::live, or -1.
long indexOf(const Module &m, const TPasspHead &h) {
    const std::vector<uint32_t> &numbers = m.byType[h.PasspType];
    if (h.PasspID >= numbers.size() || numbers[h.PasspID] == 0)
        return -1;
    return long(numbers[h.PasspID]) - 1;
}

Entry *find(Module &m, const TPasspHead &h) {
    const long i = indexOf(m, h);
    return i < 0 ? nullptr : &m.entries[size_t(i)];
}

// One attempt at a consistent copy of the value: false when a change was under way.
inline bool tryLoad(const Live &e, Value &v) {
    const uint32_t before = e.seq.load(std::memory_order_acquire);
    if (before & 1)
        return false;
    v.time = e.time.load(std::memory_order_relaxed);
    v.value = e.value.load(std::memory_order_relaxed);
    const uint64_t tail = e.tail.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    v.state = uint8_t(tail >> 16);
    v.textSize = e.kind == vtText ? int32_t(uint32_t(tail >> 32)) : 0;
    return e.seq.load(std::memory_order_relaxed) == before;
}

// One attempt at filling a record's time, quality, status, kind and value (as fillState() does)
// straight from the published words: false when a change was under way.
inline bool tryFill(const Live &e, char *record) {
    const uint32_t before = e.seq.load(std::memory_order_acquire);
    if (before & 1)
        return false;
    const int64_t time = e.time.load(std::memory_order_relaxed);
    const uint64_t tail = e.tail.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (e.seq.load(std::memory_order_relaxed) != before)
        return false;
    std::memcpy(record + kTailOffset, &tail, sizeof(tail));
    std::memcpy(record + offsetof(TPasspState, Time), &time, sizeof(time));
    return true;
}

[[gnu::noinline]] Value loadContended(const Live &e) {
    Value v;
    for (int tries = 0; !tryLoad(e, v); ++tries)
        if (tries > 64)
            std::this_thread::yield();
    return v;
}

// A consistent copy of the value; safe beside a concurrent change. The first attempt is inline:
// a read per passport is the module's hot path.
inline Value load(const Live &e) {
    Value v;
    return tryLoad(e, v) ? v : loadContended(e);
}

// Publishes a new value (values lock held: one writer at a time).
void store(Live &e, const Value &v) {
    const uint32_t s = e.seq.load(std::memory_order_relaxed);
    e.seq.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    TPasspState read{};
    fillState(e.kind, v, read);
    uint64_t tail;
    std::memcpy(&tail, reinterpret_cast<const char *>(&read) + kTailOffset, sizeof(tail));
    e.time.store(v.time, std::memory_order_relaxed);
    e.value.store(v.value, std::memory_order_relaxed);
    e.tail.store(tail, std::memory_order_relaxed);
    e.seq.store(s + 2, std::memory_order_release);
}

Value load(const Entry &e) {
    return load(*e.live);
}

void store(Entry &e, const Value &v) {
    store(*e.live, v);
}

// Fills the outcome of a read from a value of the given kind.
void fillState(uint8_t kind, const Value &v, TPasspState &s) {
    s.Time = v.time;
    s.Quality = kQualityGood;
    s.State = v.state;
    s.ValueType = kind;
    s.Value.AsInt = 0;
    if (kind == vtAnalog)
        s.Value.AsFloat = static_cast<float>(v.value);
    else if (kind == vtDiscrete)
        s.Value.Bytes[0] = v.value != 0 ? 1 : 0;
    else
        s.Value.AsInt = v.textSize;
}

void fillState(const Entry &e, const Value &v, TPasspState &s) {
    fillState(e.info.kind, v, s);
}

void fillState(const Entry &e, TPasspState &s) {
    fillState(e.info.kind, load(e), s);
}

void setValue(Entry &e, double value, int64_t time) {
    Value v;
    v.value = e.info.kind == vtDiscrete ? (value != 0 ? 1 : 0) : value;
    v.time = time;
    v.state = e.info.kind == vtAnalog ? TagCatalogue::statusOf(e.info, v.value) : uint8_t(psNormal);
    store(e, v);
}

void setText(Entry &e, std::string text, int64_t time) {
    e.text = std::move(text);
    Value v;
    v.time = time;
    v.state = psNormal;
    v.textSize = static_cast<int32_t>(e.text.size());
    store(e, v);
}

void reportChange(const TPasspState &s) {
    Module &m = mod();
    if (initRecordHas(&m.record, SrvParamChanged) && m.record.SrvParamChanged)
        m.record.SrvParamChanged(&s);
}

TPasspState stateOf(const Entry &e, uint8_t station) {
    TPasspState s{};
    s.Head.StationID = station;
    s.Head.PasspType = e.info.type;
    s.Head.GroupID = e.info.group;
    s.Head.PasspID = e.info.number;
    fillState(e, s);
    return s;
}

double signalValue(const TagPassport &p, double seconds) {
    const double phase = std::fmod(seconds, p.period) / p.period;
    switch (p.signal) {
    case TagSignal::Ramp:
        return p.min + (p.max - p.min) * phase;
    case TagSignal::Sine:
        return p.min + (p.max - p.min) * (0.5 + 0.5 * std::sin(2 * M_PI * phase));
    case TagSignal::Toggle:
        return phase < 0.5 ? 0 : 1;
    case TagSignal::None:
        break;
    }
    return 0;
}

void runGenerator() {
    Module &m = mod();
    std::vector<TPasspState> changed;
    for (;;) {
        {
            std::unique_lock lock(m.wakeMutex);
            if (m.wake.wait_for(lock, std::chrono::milliseconds(50), [&] { return m.stopGenerator; }))
                return;
        }
        const auto now = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(now - m.epoch).count();
        const int64_t ft = platform::fileTimeNowUtc();
        changed.clear();
        {
            std::lock_guard lock(m.valuesMutex);
            for (Entry &e : m.entries) {
                if (e.info.signal == TagSignal::None || now < e.nextUpdate)
                    continue;
                e.nextUpdate = now + std::chrono::milliseconds(e.info.updateMs);
                double v = signalValue(e.info, seconds);
                const Value now = load(e);
                if (v == now.value && now.time != 0)
                    continue;
                setValue(e, v, ft);
                changed.push_back(stateOf(e, m.localStation));
            }
        }
        for (const TPasspState &s : changed)
            reportChange(s);
    }
}

void stopGenerator() {
    Module &m = mod();
    {
        std::lock_guard lock(m.wakeMutex);
        m.stopGenerator = true;
    }
    m.wake.notify_all();
    if (m.generator.joinable())
        m.generator.join();
}

void logLine(const std::string &utf8) {
    Module &m = mod();
    if (initRecordHas(&m.record, SrvAddToLog) && m.record.SrvAddToLog)
        m.record.SrvAddToLog(platform::toCp1251(utf8).c_str(), nullptr);
}

char *newText(const std::string &bytes) {
    char *out = static_cast<char *>(std::malloc(bytes.size() + 1));
    if (out)
        std::memcpy(out, bytes.c_str(), bytes.size() + 1);
    return out;
}

std::string numberText(double v) {
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%.9g", v);
    return buf;
}

// The rows of the module's window.
std::vector<tagcalc::PassportRow> snapshot() {
    Module &m = mod();
    std::vector<tagcalc::PassportRow> rows;
    std::lock_guard lock(m.valuesMutex);
    rows.reserve(m.entries.size());
    for (const Entry &e : m.entries) {
        const Value v = load(e);
        std::string value = e.info.kind == vtText       ? e.text
                            : e.info.kind == vtDiscrete ? std::string(v.value != 0 ? "1" : "0")
                                                        : numberText(v.value);
        rows.push_back({e.info.type, e.info.group, e.info.number, e.info.kind, e.info.cipher, e.info.name, e.info.unit,
                        value, v.state, static_cast<long long>(v.time)});
    }
    for (tagcalc::PassportRow &r : m.drivers.rows())
        rows.push_back(std::move(r));
    return rows;
}

// The folder this module was loaded from: its drivers lie in its Drivers/ folder.
std::string ownFolder() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void *>(&ownFolder), &info) == 0 || !info.dli_fname)
        return platform::programFolder();
    const std::string file = info.dli_fname;
    const size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? platform::programFolder() : file.substr(0, slash + 1);
}

void startDrivers(Module &m, const std::string &project, int station, int pollMs) {
    tagcalc::DriverHost::Setup setup;
    setup.projectFile = project;
    setup.station = station;
    setup.programFolder = ownFolder();
    setup.events = initRecordHas(&m.record, Events) ? m.record.Events : nullptr;
    setup.pollMs = pollMs;
    setup.catalogueHas = [&m](uint8_t type, uint16_t number) { return indexOf(m, TPasspHead{0, type, 0, number}) >= 0; };
    setup.log = [](const std::string &line) { logLine(line); };
    setup.driverLog = [&m](const char *cp1251, const void *driverCode) {
        if (initRecordHas(&m.record, SrvAddToLog) && m.record.SrvAddToLog)
            m.record.SrvAddToLog(cp1251, driverCode);
    };
    setup.changed = [](const TPasspState &s) { reportChange(s); };
    m.drivers.initialize(setup);
    logLine("Паспортов драйверов: " + std::to_string(m.drivers.count()));
}

// One read from the states; never waits on a driver.
inline void readPassport(Module &m, TPasspState &s) {
    s.Quality = 0;
    if (!m.started) {
        s.State = stStopped;
        return;
    }
    const long i = indexOf(m, s.Head);
    if (i < 0) {
        if (!m.drivers.read(s))
            s.State = stNotInConfig;
        return;
    }
    const Live &live = m.live[size_t(i)];
    fillState(live.kind, load(live), s);
}

// readPassport() for count records stride bytes apart: the catalogue of the last type met is
// kept while the types repeat, and whether the module runs is seen once for the batch.
void readPassports(Module &m, char *first, uint32_t count, uint32_t stride, int32_t *results) {
    std::fill(results, results + count, 0);
    if (!m.started) {
        for (uint32_t k = 0; k < count; ++k) {
            TPasspState &s = *reinterpret_cast<TPasspState *>(first + size_t(k) * stride);
            s.Quality = 0;
            s.State = stStopped;
        }
        return;
    }
    const Live *const live = m.live.data();
    int type = -1;
    const uint32_t *numbers = nullptr;
    size_t known = 0;
    char *at = first;
    for (uint32_t k = 0; k < count; ++k, at += stride) {
        TPasspState &s = *reinterpret_cast<TPasspState *>(at);
        if (s.Head.PasspType != type) [[unlikely]] {
            type = s.Head.PasspType;
            numbers = m.byType[type].data();
            known = m.byType[type].size();
        }
        const uint32_t id = s.Head.PasspID;
        const uint32_t n = id < known ? numbers[id] : 0;
        if (n == 0) [[unlikely]] {
            s.Quality = 0;
            if (!m.drivers.read(s))
                s.State = stNotInConfig;
            continue;
        }
        const Live &e = live[n - 1];
        if (!tryFill(e, at)) [[unlikely]]
            fillState(e.kind, loadContended(e), s);
    }
}

} // namespace

extern "C" {

int32_t INITIALIZE(void *, TInitRecord *record) {
    return platform::guardedCall("INITIALIZE", "TagCalc", int32_t(-666), [&]() -> int32_t {
        Module &m = mod();
        if (m.initialised)
            return -1;
        if (!copyInitRecord(record, m.record) || !initRecordHas(&m.record, ProjectFile) || !m.record.ProjectFile)
            return -1;
        const std::string project = m.record.ProjectFile;
        const int station = initRecordHas(&m.record, StationID) && m.record.StationID > 0 ? m.record.StationID : 0;
        m.localStation = static_cast<uint8_t>(station);
        const std::string file = TagCatalogue::fileName(TStationServerFiles::stationFolder(project, station));
        TagCatalogue catalogue;
        m.entries.clear();
        m.live.clear();
        for (auto &numbers : m.byType)
            numbers.clear();
        if (!catalogue.load(file)) {
            logLine("^clr_0x0080FF|Каталог паспортов не прочитан: " + catalogue.error);
        } else {
            for (const std::string &w : catalogue.warnings)
                logLine("^clr_0x0080FF|Каталог " + file + ": " + w);
        }
        const int64_t now = platform::fileTimeNowUtc();
        std::vector<Entry> entries(catalogue.passports.size());
        std::vector<Live> live(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            Entry &e = entries[i];
            e.info = std::move(catalogue.passports[i]);
            e.live = &live[i];
            live[i].kind = e.info.kind;
            if (e.info.kind == vtText)
                setText(e, e.info.initialText, now);
            else
                setValue(e, e.info.initial, now);
            std::vector<uint32_t> &numbers = m.byType[e.info.type];
            if (numbers.size() <= e.info.number)
                numbers.resize(size_t(e.info.number) + 1, 0);
            if (numbers[e.info.number] == 0) // the first of repeated passports counts
                numbers[e.info.number] = static_cast<uint32_t>(i + 1);
        }
        m.entries.swap(entries); // the buffers move: entries keep pointing into live
        m.live.swap(live);
        logLine("Паспортов в каталоге: " + std::to_string(m.entries.size()));
        startDrivers(m, project, station, catalogue.driverPollMs);
        m.initialised = true;
        return 0;
    });
}

int32_t STARTPROCESS(void *) {
    return platform::guardedCall("STARTPROCESS", "TagCalc", int32_t(-666), []() -> int32_t {
        Module &m = mod();
        if (!m.initialised)
            return -1;
        if (m.started)
            return 0;
        m.epoch = std::chrono::steady_clock::now();
        bool anySignal = false;
        for (Entry &e : m.entries)
            anySignal = anySignal || e.info.signal != TagSignal::None;
        m.started = true;
        m.drivers.start();
        if (anySignal) {
            m.stopGenerator = false;
            m.generator = std::thread(runGenerator);
        }
        return 0;
    });
}

int32_t STOPPROCESS(void *) {
    return platform::guardedCall("STOPPROCESS", "TagCalc", int32_t(-666), []() -> int32_t {
        stopGenerator();
        mod().started = false;
        mod().drivers.stop();
        return 0;
    });
}

int32_t DEINITIALIZE(void *) {
    return platform::guardedCall("DEINITIALIZE", "TagCalc", int32_t(-666), []() -> int32_t {
        Module &m = mod();
        closeWindow();
        stopGenerator();
        m.started = false;
        m.initialised = false;
        m.drivers.deinitialize();
        std::lock_guard lock(m.valuesMutex);
        m.entries.clear();
        m.live.clear();
        for (auto &numbers : m.byType)
            numbers.clear();
        return 0;
    });
}

int32_t WINDOWINFOPROCESS(void *) {
    return platform::guardedCall("WINDOWINFOPROCESS", "TagCalc", int32_t(-666), []() -> int32_t {
        Module &m = mod();
        if (!platform::guiAvailable()) {
            logLine("Паспортов: " + std::to_string(m.entries.size()) + (m.started ? ", работает" : ", остановлен"));
            return 0;
        }
        if (!g_window)
            g_window = new tagcalc::TagCalcWindow(&snapshot);
        g_window->show();
        g_window->raise();
        g_window->activateWindow();
        return 0;
    });
}

int32_t READPASSPORT(TPasspState *s) {
    if (!s)
        return -1;
    return platform::guardedCall("READPASSPORT", "TagCalc", int32_t(0), [&]() -> int32_t {
        readPassport(mod(), *s);
        return 0;
    });
}

void READPASSPORTS(void *states, uint32_t count, uint32_t stride, int32_t *results) {
    if (!results)
        return;
    if (!states || stride < sizeof(TPasspState)) {
        std::fill(results, results + count, -1);
        return;
    }
    char *const first = static_cast<char *>(states);
    platform::guardedCall("READPASSPORTS", "TagCalc", 0, [first, count, stride, results] {
        readPassports(mod(), first, count, stride, results);
        return 0;
    });
}

char *READPASSPORTSTRING(TPasspState *s) {
    if (!s)
        return nullptr;
    return platform::guardedCall("READPASSPORTSTRING", "TagCalc", static_cast<char *>(nullptr), [&]() -> char * {
        Module &m = mod();
        s->Quality = 0;
        if (!m.started) {
            s->State = stStopped;
            return nullptr;
        }
        std::lock_guard lock(m.valuesMutex);
        Entry *e = find(m, s->Head);
        if (!e) {
            std::string text;
            if (m.drivers.readText(*s, text))
                return newText(text);
            s->State = stNotInConfig;
            return nullptr;
        }
        const Value v = load(*e);
        fillState(*e, v, *s);
        std::string text = e->info.kind == vtText       ? platform::toCp1251(e->text)
                           : e->info.kind == vtDiscrete ? std::string(v.value != 0 ? "-1" : "0")
                                                        : numberText(v.value);
        return text.empty() ? nullptr : newText(text);
    });
}

void FREESTRING(char *text) {
    std::free(text);
}

int32_t WRITEPASSPORT(TPasspState *s) {
    if (!s)
        return -1;
    return platform::guardedCall("WRITEPASSPORT", "TagCalc", int32_t(-666), [&]() -> int32_t {
        Module &m = mod();
        if (!m.started) {
            s->State = stStopped;
            return -3;
        }
        if (indexOf(m, s->Head) < 0) {
            // A driver's tag: the change is reported when the driver's value is read back.
            int32_t result = -4;
            if (!m.drivers.write(*s, result))
                s->State = stNotInConfig;
            return result;
        }
        TPasspState changed{};
        {
            std::lock_guard lock(m.valuesMutex);
            Entry *e = find(m, s->Head);
            if (!e) {
                s->State = stNotInConfig;
                return -4;
            }
            if (s->ValueType != e->info.kind || e->info.kind == vtText) {
                s->State = stBadKind;
                return -5;
            }
            if (!e->info.writable) {
                s->State = stWriteFailed;
                return -8;
            }
            double v = e->info.kind == vtAnalog ? double(s->Value.AsFloat) : double(s->Value.Bytes[0] != 0);
            if (!std::isfinite(v)) {
                s->State = stWriteFailed;
                return -8;
            }
            setValue(*e, v, platform::fileTimeNowUtc());
            fillState(*e, *s);
            changed = stateOf(*e, m.localStation);
        }
        reportChange(changed);
        return 0;
    });
}

int32_t WRITEPASSPORTSTRING(TPasspState *s, const char *text) {
    if (!s || !text)
        return -1;
    return platform::guardedCall("WRITEPASSPORTSTRING", "TagCalc", int32_t(-666), [&]() -> int32_t {
        Module &m = mod();
        if (!m.started) {
            s->State = stStopped;
            return -3;
        }
        TPasspState changed{};
        {
            std::lock_guard lock(m.valuesMutex);
            Entry *e = find(m, s->Head);
            if (!e) {
                TPasspState probe = *s;
                if (m.drivers.read(probe)) { // a driver's tag holds no text
                    s->State = stBadKind;
                    return -5;
                }
                s->State = stNotInConfig;
                return -4;
            }
            if (e->info.kind != vtText) {
                s->State = stBadKind;
                return -5;
            }
            if (!e->info.writable) {
                s->State = stWriteFailed;
                return -7;
            }
            setText(*e, platform::fromCp1251(text), platform::fileTimeNowUtc());
            fillState(*e, *s);
            changed = stateOf(*e, m.localStation);
        }
        reportChange(changed);
        return 0;
    });
}

const char *GETPASSPORTERROR(TPasspState *s) {
    static const struct {
        int code;
        std::string text;
    } texts[] = {
        {0, "OK"},
        {1, platform::toCp1251("Значение ниже предупредительной границы")},
        {2, platform::toCp1251("Значение выше предупредительной границы")},
        {3, platform::toCp1251("Значение ниже аварийной границы")},
        {4, platform::toCp1251("Значение выше аварийной границы")},
        {stNotInConfig, platform::toCp1251("Запрошенный параметр отсутствует в конфигурации")},
        {stBadKind, platform::toCp1251("Неподдерживаемый тип параметра")},
        {stStopped, platform::toCp1251("Модуль расчёта параметров остановлен")},
        {stWriteFailed, platform::toCp1251("Ошибка при записи параметра")},
        {tagcalc::DriverHost::kStateDriverError, platform::toCp1251("Ошибка драйвера")},
        {stUnknown, platform::toCp1251("Неизвестная ошибка")},
    };
    static const std::string nullRecord = platform::toCp1251("Нулевой указатель на параметр");
    static const std::string unknown = platform::toCp1251("Неизвестный номер ошибки");
    if (!s)
        return nullRecord.c_str();
    if (const char *driver = mod().drivers.errorText(*s))
        return driver;
    for (const auto &t : texts)
        if (t.code == s->State)
            return t.text.c_str();
    return unknown.c_str();
}

} // extern "C"
