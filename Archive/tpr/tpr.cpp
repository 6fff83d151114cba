/*
 * Routes parameter samples from the server to the writers of the station's archive databases, and
 * exports the server's module calls for it. INITIALIZE builds one Logger: it loads the station's
 * databases, makes a DbWriter for each one that qualifies and indexes the writers by passport key.
 * STARTPROCESS then starts the writers, and from there ONPARAMCHANGED looks up a sample's key and
 * posts it to the writers found. STOPPROCESS stops them but keeps the Logger, while DEINITIALIZE
 * also destroys it. All exports share the one Logger under g_lock.
 */
#include "tpr.h"

#include "DbWriter.h"

#include "CommonUnits/JLgCfgTypes.h"
#include "CommonUnits/JLoggerDBDll.h"
#include "CommonUnits/ParamPickerdll.h"
#include "CommonUnits/Stationid.h"

#include "Platform/Cp1251.h"
#include "Platform/FirebirdEnv.h"
#include "Platform/Log.h"
#include "Platform/ModuleLoader.h"

#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace {

constexpr const char *kModule = "tpr";
constexpr const char *kGroup = "TPR_DLL";
constexpr const char *kGroupLoading = "TPR_DLL_LOADING";

// Member order matters: members are destroyed in reverse, so station outlives writers, whose
// copies were given pointers to the connection settings inside the station's databases. byKey
// holds plain pointers to objects owned by writers; they stay valid when that vector grows,
// because only the unique_ptrs move.
struct Logger {
    TInitRecord record{};
    std::string projectFile;
    std::string projectFolder;
    int32_t localStation = 0;
    TJStation station;
    std::vector<std::unique_ptr<tpr::DbWriter>> writers;
    std::unordered_map<uint64_t, std::vector<tpr::DbWriter *>> byKey;
    int32_t group = -1;
    int32_t groupLoading = -1;
    bool started = false;
};

std::shared_mutex g_lock; // shared: ONPARAMCHANGED; exclusive: the life-cycle calls
std::unique_ptr<Logger> g_logger;

// Takes no lock itself: the exports call it while holding g_lock, which is not recursive. Before
// g_logger is set, or when the server gave no SrvAddToLog, the text goes to the platform log,
// unconverted.
void serverLog(const std::string &text) {
    if (g_logger && g_logger->record.SrvAddToLog) {
        const std::string t = platform::toCp1251(text);
        g_logger->record.SrvAddToLog(t.c_str(), reinterpret_cast<const void *>(&serverLog));
    } else {
        platform::log::info("tpr: " + text);
    }
}

// Tries to open the group first and creates it only when that gives a negative number. The result
// can still be negative, and addEvent then drops its events, so a missing event service does not
// stop the logger.
int32_t openGroup(const TEventsTable *ev, const char *name, const std::string &description) {
    if (!ev || !ev->OPENEVENTSGROUP)
        return -1;
    int32_t g = ev->OPENEVENTSGROUP(name, "");
    if (g < 0 && ev->CREATEEVENTSGROUP) {
        const std::string d = platform::toCp1251(description);
        g = ev->CREATEEVENTSGROUP(name, "", d.c_str());
    }
    return g;
}

void addEvent(const std::string &text) {
    Logger *l = g_logger.get();
    if (!l || l->group < 0 || !l->record.Events || !l->record.Events->ADDEVENTTOGROUP)
        return;
    const std::string t = platform::toCp1251(text);
    platform::guardedCall("ADDEVENTTOGROUP", kModule, int32_t(-1),
                          [&] { return l->record.Events->ADDEVENTTOGROUP(l->group, t.c_str()); });
}

// Handed to the writers through WriterReport. Returns the library's LastError when it does not
// load, otherwise the text CreateDBIB gives.
std::string createDatabase(const TJDB &db, const std::string &connection) {
    TJLoggerDB lib(TJLoggerDBVariant::Viewer);
    if (!lib.Loaded())
        return lib.LastError;
    // Current points to a local object, so it must be cleared before the return.
    TJLoggerDB::Current = &lib;
    TEventGuid guid;
    std::memcpy(&guid, &db.GUID, sizeof guid);
    // Types 0, 1 and 2 become 10, 11 and 12; a higher type becomes 13.
    const int32_t typeCode = db.Type <= 2 ? 10 + db.Type : 13;
    // The reader user is made where the server's databases are set up (the events databases);
    // the archive's grants name it either way.
    std::string r = lib.CreateDBIB(connection, db.IBMainCfg.UserName, db.IBMainCfg.Password, guid, db.Name, typeCode,
                                   db.Comments, false);
    TJLoggerDB::Current = nullptr;
    return r;
}

tpr::WriterOptions optionsFromEnvironment() {
    tpr::WriterOptions o;
    // An unset variable leaves the default of WriterOptions. Values below 10 are raised to 10, and
    // so is text that is not a number, since atoi gives 0 for it.
    if (const char *v = std::getenv("VERAN_TPR_FLUSH_MSEC"))
        o.flushMsec = std::max(10, std::atoi(v));
    if (const char *v = std::getenv("VERAN_TPR_RECONNECT_MSEC"))
        o.reconnectMsec = std::max(10, std::atoi(v));
    return o;
}

// Scales of the passports from the parameter picker, when it is there and knows them.
void readScales(Logger &l) {
    if (!QFileInfo::exists(QString::fromStdString(platform::programFolder() + "ParamPicker.so")))
        return;
    // Scales are optional: an exception here is logged and INITIALIZE still succeeds.
    try {
        TParamPicker picker;
        if (!picker.Loaded() || !picker.SPINITIALIZE || !picker.SPGETPASSPORTINFORMATION)
            return;
        if (!picker.SPINITIALIZE(0, 0, l.projectFile.c_str()))
            return;
        for (auto &w : l.writers)
            w->db().ForEachParam([&](const TDBParam &p, const TDBGroupCfg &) {
                TPasspState s{};
                s.Head = TPasspHead{p.Key.StId, p.Key.Type, p.Key.GrId, p.Key.PsId};
                TPassportInfo info{};
                // Demanding an upper border above the lower one keeps the scale positive: borders
                // of -50 and 150 give 200, while equal or reversed borders set no scale.
                if (picker.SPGETPASSPORTINFORMATION(&s, &info) && info.UpMeasuringBorder > info.DownMeasuringBorder) {
                    uint8_t st = p.Key.StId == l.localStation ? 0 : p.Key.StId;
                    w->setScale(tpr::passportKey(st, p.Key.Type, p.Key.GrId, p.Key.PsId),
                                double(info.UpMeasuringBorder) - double(info.DownMeasuringBorder));
                }
            });
        if (picker.SPDEINITIALIZE)
            picker.SPDEINITIALIZE(0);
    } catch (const std::exception &e) {
        serverLog(std::string("шкалы паспортов не прочитаны: ") + e.what());
    }
}

// Clearing started makes ONPARAMCHANGED answer -2 from then on. The caller must hold g_lock
// exclusively.
void stopWriters(Logger &l, bool breakpoints) {
    for (auto &w : l.writers)
        w->stop(breakpoints);
    l.started = false;
}

} // namespace

extern "C" {

int32_t INITIALIZE(void *, TInitRecord *record) {
    return platform::guardedCall("INITIALIZE", kModule, int32_t(-666), [&]() -> int32_t {
        std::unique_lock lock(g_lock);
        // A repeated call replaces the old logger, stopping its writers with breakpoints off,
        // unlike STOPPROCESS and DEINITIALIZE. The old one is gone even when the new record is
        // then refused with -1.
        if (g_logger) {
            stopWriters(*g_logger, false);
            g_logger.reset();
        }
        auto l = std::make_unique<Logger>();
        if (!copyInitRecord(record, l->record) || !l->record.ProjectFile)
            return -1;
        platform::ensureFirebirdEnvironment();
        l->projectFile = l->record.ProjectFile;
        l->projectFolder = ProjectFolderOf(l->projectFile);
        l->localStation = l->record.StationID < 0 ? 0 : l->record.StationID;
        // Published before the remaining setup, so that serverLog reaches the server's own log
        // from here on.
        g_logger = std::move(l);
        Logger &g = *g_logger;
        g.group = openGroup(g.record.Events, kGroup, "Библиотека регистрации параметров");
        g.groupLoading = openGroup(g.record.Events, kGroupLoading, "Библиотека регистрации параметров - дочитка БД");
        g.station.Init(g.projectFolder, g.localStation);
        int32_t ip = GetStationIP(g.projectFolder, g.localStation, false);
        if (ip != 0 && ip != -1)
            g.station.Address = IPToStr(ip);
        g.station.Load();
        // A load error is only logged; the loop below still goes through the databases the station
        // has.
        if (!g.station.LastError.empty())
            serverLog(g.station.LastError);
        const tpr::WriterOptions options = optionsFromEnvironment();
        tpr::WriterReport report{serverLog, addEvent, createDatabase};
        for (auto &db : g.station.DBs) {
            if (!db->Loaded) {
                serverLog("настройки БД '" + db->Name + "' не прочитаны: " + db->LastError);
                continue;
            }
            // Kinds 0 and 1 get the live samples by their write rules (the back-loading of kind 1
            // is not done here); kind 2 gets its samples from the metering poller, the logger
            // keeps its storage time; derived and manual databases are written elsewhere.
            const bool live = db->Type == dbkOrdinary || db->Type == dbkBackLoading;
            if (!live && db->Type != dbkMetering)
                continue;
            // The substr drops the braces around the GUID text, leaving its 36 characters. The
            // main copy uses that name with .jdb and the reserve copy with _r.jdb, so their files
            // never collide.
            const std::string base = g.station.Folder + db->GUID.toStdString().substr(1, 36);
            std::vector<tpr::WriterCopy> copies;
            const std::string main = db->IBMainCfg.ClientConnectionString(g.projectFolder, g.localStation);
            if (main.empty())
                serverLog("для БД '" + db->Name + "' не задана строка подключения");
            else
                copies.push_back({main, base + ".jdb", &db->IBMainCfg, ""});
            // The reserve copy does not depend on the main one: with an empty main connection it
            // becomes the only copy. One equal to the main connection is skipped, or the same
            // database would be listed twice.
            if (db->Reserving) {
                const std::string reserve = db->IBReservCfg.ClientConnectionString(g.projectFolder, g.localStation);
                if (reserve.empty())
                    serverLog("для резервной БД '" + db->Name + "' не задана строка подключения");
                else if (reserve == main)
                    serverLog("резервная БД '" + db->Name + "' совпадает с основной: резервная копия не пишется");
                else
                    copies.push_back({reserve, base + "_r.jdb", &db->IBReservCfg, "резервной "});
            }
            if (copies.empty())
                continue;
            auto w = std::make_unique<tpr::DbWriter>(*db, std::move(copies), g.localStation, options, report, live);
            // One key can lead to several writers, as a parameter may belong to more than one
            // database. The pointer taken here stays good after the move below, which transfers
            // ownership without moving the object.
            for (uint64_t k : w->keys())
                g.byKey[k].push_back(w.get());
            g.writers.push_back(std::move(w));
        }
        // Needs the finished writers list, since it walks the parameters of each writer's
        // database.
        readScales(g);
        serverLog("БД архива: " + std::to_string(g.writers.size()));
        return 0;
    });
}

int32_t DEINITIALIZE(void *) {
    return platform::guardedCall("DEINITIALIZE", kModule, int32_t(-666), [&]() -> int32_t {
        std::unique_lock lock(g_lock);
        if (g_logger) {
            if (g_logger->started)
                stopWriters(*g_logger, true);
            g_logger.reset();
        }
        return 0;
    });
}

int32_t STARTPROCESS(void *) {
    return platform::guardedCall("STARTPROCESS", kModule, int32_t(-666), [&]() -> int32_t {
        std::unique_lock lock(g_lock);
        if (!g_logger)
            return -1;
        for (auto &w : g_logger->writers)
            w->start();
        g_logger->started = true;
        return 0;
    });
}

// Returns 0 also when nothing was initialized or started, where STARTPROCESS returns -1 without a
// logger.
int32_t STOPPROCESS(void *) {
    return platform::guardedCall("STOPPROCESS", kModule, int32_t(-666), [&]() -> int32_t {
        std::unique_lock lock(g_lock);
        if (g_logger && g_logger->started)
            stopWriters(*g_logger, true);
        return 0;
    });
}

int32_t WINDOWINFOPROCESS(void *) {
    return platform::guardedCall("WINDOWINFOPROCESS", kModule, int32_t(-666), [&]() -> int32_t {
        std::shared_lock lock(g_lock);
        if (!g_logger)
            return -1;
        for (auto &w : g_logger->writers)
            serverLog("БД '" + w->db().Name + "': " + (w->online() ? "на связи" : "нет связи") +
                      ", записано " + std::to_string(w->stored()) + ", в буфере " + std::to_string(w->buffered()) +
                      ", потеряно " + std::to_string(w->dropped()));
        return 0;
    });
}

int32_t ONPARAMCHANGED(TPasspState *state) {
    return platform::guardedCall("ONPARAMCHANGED", kModule, int32_t(-666), [&]() -> int32_t {
        if (!state)
            return -1;
        // Held until the posts are done, so no life-cycle call can destroy a writer in use, while
        // several samples may still be handed over at once.
        std::shared_lock lock(g_lock);
        Logger *l = g_logger.get();
        if (!l || !l->started)
            return -2;
        const TPasspHead &h = state->Head;
        // The local station is written as 0 in keys: with local station 5, a sample from 5 is
        // looked up under 0 and one from 7 under 7. readScales maps stations the same way, and the
        // two must stay alike.
        const uint8_t st = h.StationID == l->localStation ? 0 : h.StationID;
        auto it = l->byKey.find(tpr::passportKey(st, h.PasspType, h.GroupID, h.PasspID));
        // A parameter that no database archives is normal, not an error.
        if (it == l->byKey.end())
            return 0;
        for (tpr::DbWriter *w : it->second)
            w->post(*state, it->first);
        return 0;
    });
}

int32_t TPRWAITIDLE(int32_t timeoutMs) {
    return platform::guardedCall("TPRWAITIDLE", kModule, int32_t(-666), [&]() -> int32_t {
        std::shared_lock lock(g_lock);
        if (!g_logger)
            return -1;
        // Writers are waited for in turn, each with the full timeoutMs, so three writers and 1000
        // ms can take about 3000 ms. The first one to time out ends the call with -2. Life-cycle
        // calls block meanwhile.
        for (auto &w : g_logger->writers)
            if (!w->waitIdle(timeoutMs))
                return -2;
        return 0;
    });
}

void TPRCOUNTERS(uint64_t *stored, uint64_t *buffered, uint64_t *dropped) {
    platform::guardedCall("TPRCOUNTERS", kModule, 0, [&] {
        std::shared_lock lock(g_lock);
        // Without a logger the sums stay 0 and are still written out. Null pointers are skipped,
        // so a caller can ask for just one counter.
        uint64_t s = 0, b = 0, d = 0;
        if (g_logger)
            for (auto &w : g_logger->writers) {
                s += w->stored();
                b += w->buffered();
                d += w->dropped();
            }
        if (stored)
            *stored = s;
        if (buffered)
            *buffered = b;
        if (dropped)
            *dropped = d;
        return 0;
    });
}

} // extern "C"
