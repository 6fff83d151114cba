// TagCalc: the local passport module of server slot 1. It serves the station's local passports
// (every type but the controller types) from the catalogue TagCalc.xml of the station's server
// folder, takes writes, gives some passports a generated signal, and reports every change
// through the server's broadcaster.
#include "TagCalcWindow.h"

#include "CommonUnits/ProcessingModule.h"
#include "CommonUnits/StationServerFiles.h"
#include "CommonUnits/TagCatalogue.h"
#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"
#include "Platform/MessageBox.h"
#include "Platform/ModuleLoader.h"

#include <QPointer>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint8_t kQualityGood = 192;
constexpr uint8_t stNotInConfig = 101;
constexpr uint8_t stBadKind = 104;
constexpr uint8_t stStopped = 105;
constexpr uint8_t stWriteFailed = 106;
constexpr uint8_t stUnknown = 109;

struct Entry {
    TagPassport info;
    // Current value, guarded by Module::valuesMutex.
    int64_t time = 0;
    uint8_t state = 0;
    double value = 0;
    std::string text;
    std::chrono::steady_clock::time_point nextUpdate{};
};

struct Module {
    TInitRecord record{};
    std::vector<Entry> entries;
    std::unordered_map<uint32_t, size_t> index;
    std::mutex valuesMutex;
    std::atomic<bool> initialised{false};
    std::atomic<bool> started{false};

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

uint32_t keyOf(const TPasspHead &h) {
    return (uint32_t(h.PasspType) << 16) | h.PasspID;
}

void logLine(const std::string &utf8);

Entry *find(const TPasspHead &h) {
    Module &m = mod();
    auto it = m.index.find(keyOf(h));
    return it == m.index.end() ? nullptr : &m.entries[it->second];
}

// Fills the outcome of a read from the entry (values lock held).
void fillState(const Entry &e, TPasspState &s) {
    s.Time = e.time;
    s.Quality = kQualityGood;
    s.State = e.state;
    s.ValueType = e.info.kind;
    s.Value.AsInt = 0;
    if (e.info.kind == vtAnalog)
        s.Value.AsFloat = static_cast<float>(e.value);
    else if (e.info.kind == vtDiscrete)
        s.Value.Bytes[0] = e.value != 0 ? 1 : 0;
    else
        s.Value.AsInt = static_cast<int32_t>(e.text.size());
}

void setValue(Entry &e, double v, int64_t time) {
    e.value = e.info.kind == vtDiscrete ? (v != 0 ? 1 : 0) : v;
    e.time = time;
    e.state = e.info.kind == vtAnalog ? TagCatalogue::statusOf(e.info, e.value) : uint8_t(psNormal);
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
                if (v == e.value && e.time != 0)
                    continue;
                setValue(e, v, ft);
                changed.push_back(stateOf(e, 0));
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
        std::string value = e.info.kind == vtText       ? e.text
                            : e.info.kind == vtDiscrete ? std::string(e.value != 0 ? "1" : "0")
                                                        : numberText(e.value);
        rows.push_back({e.info.type, e.info.group, e.info.number, e.info.kind, e.info.cipher, e.info.name, e.info.unit,
                        value, e.state, static_cast<long long>(e.time)});
    }
    return rows;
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
        const std::string file = TagCatalogue::fileName(TStationServerFiles::stationFolder(project, station));
        TagCatalogue catalogue;
        m.entries.clear();
        m.index.clear();
        if (!catalogue.load(file)) {
            logLine("^clr_0x0080FF|Каталог паспортов не прочитан: " + catalogue.error);
        } else {
            for (const std::string &w : catalogue.warnings)
                logLine("^clr_0x0080FF|Каталог " + file + ": " + w);
        }
        const int64_t now = platform::fileTimeNowUtc();
        m.entries.reserve(catalogue.passports.size());
        for (TagPassport &p : catalogue.passports) {
            Entry e;
            e.info = std::move(p);
            if (e.info.kind == vtText) {
                e.text = e.info.initialText;
                e.time = now;
            } else {
                setValue(e, e.info.initial, now);
            }
            m.index.emplace((uint32_t(e.info.type) << 16) | e.info.number, m.entries.size());
            m.entries.push_back(std::move(e));
        }
        logLine("Паспортов в каталоге: " + std::to_string(m.entries.size()));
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
        std::lock_guard lock(m.valuesMutex);
        m.entries.clear();
        m.index.clear();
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
        Module &m = mod();
        s->Quality = 0;
        if (!m.started) {
            s->State = stStopped;
            return 0;
        }
        std::lock_guard lock(m.valuesMutex);
        Entry *e = find(s->Head);
        if (!e) {
            s->State = stNotInConfig;
            return 0;
        }
        fillState(*e, *s);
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
        Entry *e = find(s->Head);
        if (!e) {
            s->State = stNotInConfig;
            return nullptr;
        }
        fillState(*e, *s);
        std::string text = e->info.kind == vtText       ? platform::toCp1251(e->text)
                           : e->info.kind == vtDiscrete ? std::string(e->value != 0 ? "-1" : "0")
                                                        : numberText(e->value);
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
        TPasspState changed{};
        {
            std::lock_guard lock(m.valuesMutex);
            Entry *e = find(s->Head);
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
            changed = stateOf(*e, s->Head.StationID);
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
            Entry *e = find(s->Head);
            if (!e) {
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
            e->text = platform::fromCp1251(text);
            e->time = platform::fileTimeNowUtc();
            e->state = psNormal;
            fillState(*e, *s);
            changed = stateOf(*e, s->Head.StationID);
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
        {stUnknown, platform::toCp1251("Неизвестная ошибка")},
    };
    static const std::string nullRecord = platform::toCp1251("Нулевой указатель на параметр");
    static const std::string unknown = platform::toCp1251("Неизвестный номер ошибки");
    if (!s)
        return nullRecord.c_str();
    for (const auto &t : texts)
        if (t.code == s->State)
            return t.text.c_str();
    return unknown.c_str();
}

} // extern "C"
