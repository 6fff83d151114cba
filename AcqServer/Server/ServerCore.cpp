/*
 * Hosts the server's modules: it plans which libraries to load, initialises them with a record of
 * callbacks, starts, stops and unloads them. Data requests from modules come back through those
 * callbacks, which find the server in one process-wide pointer and pass reads and writes to the
 * router and changes to the broadcaster. The expected order is setProject(), loadModules(),
 * startModules() and finally shutdown(). Modules get the address of the record, and the router
 * holds bare pointers to two of them, so both must be kept valid until the modules are unloaded.
 * Log lines are also fed to the events library through a listener.
 */
#include "ServerCore.h"

#include "ServerLog.h"

#include "CommonUnits/StationServerFiles.h"
#include "CommonUnits/Stationid.h"
#include "CommonUnits/ZolvarStations.h"
#include "Platform/Cp1251.h"
#include "Platform/ModuleLoader.h"

#include <QFileInfo>
#include <algorithm>
#include <atomic>

namespace acqserver {

// The index is the slot number, so the order matters: entries 0 and 1 must stay the modules that
// loadPlanned() hands to the router.
const char *const kFixedSlotFiles[kFixedSlots] = {"VrLogicMngr.so", "TagCalc.so", "tpr.so", "AcqSrvAPI.so",
                                                  "Alarms.so"};

namespace {

// The callbacks are plain C functions without an object argument, so this is their only way to the
// server. It is atomic because they may be called on threads of the modules.
std::atomic<ServerCore *> g_current{nullptr};

// A MODS.ini name that could leave the MODS folder is refused.
bool safeName(const std::string &name) {
    // Separators are refused anywhere, the dot names only as a whole: "../x" fails on its slash,
    // while "a..b" passes.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

} // namespace

// Callbacks of the init record.
extern "C" {

// Must not be inlined: the return address tells which module wrote the line, and inside another
// function it would point to that function's caller.
__attribute__((noinline)) static void SrvAddToLog(const char *text, const void *code) {
    // Read outside the lambda, where the return address would lie in the guard and not in the
    // module. An address passed in code takes precedence.
    const void *caller = code ? code : __builtin_return_address(0);
    platform::guardedCall("SrvAddToLog", "AcqServer", 0, [&] {
        ServerLog::instance().add(ServerLog::moduleNameAt(caller), platform::fromCp1251(text ? text : ""));
        return 0;
    });
}

// The callbacks modules call: no exception may go back into a module.
static int32_t SrvReadPassport(TPasspState *state) {
    // Two failures can be told apart: -666 is the value given to the guard for a failed call, -1
    // means that no ServerCore exists.
    return platform::guardedCall("SrvReadPassport", "AcqServer", int32_t(-666), [&]() -> int32_t {
        ServerCore *s = g_current.load();
        return s ? s->router().read(state) : -1;
    });
}

static void SrvReadPassports(void *states, uint32_t count, uint32_t stride, int32_t *results) {
    platform::guardedCall("SrvReadPassports", "AcqServer", 0, [&] {
        ServerCore *s = g_current.load();
        if (s)
            s->router().readMany(static_cast<char *>(states), count, stride, results);
        else
            std::fill(results, results + count, -1);
        return 0;
    });
}

static int32_t SrvWritePassport(TPasspState *state) {
    return platform::guardedCall("SrvWritePassport", "AcqServer", int32_t(-666), [&]() -> int32_t {
        ServerCore *s = g_current.load();
        return s ? s->router().write(state) : -1;
    });
}

// A module gives the returned text back through SrvFreeString, which uses the router's own release
// function; null means there is no text.
static char *SrvReadPassportString(TPasspState *state) {
    return platform::guardedCall("SrvReadPassportString", "AcqServer", static_cast<char *>(nullptr), [&]() -> char * {
        ServerCore *s = g_current.load();
        return s ? s->router().readString(state) : nullptr;
    });
}

static void SrvFreeString(char *text) {
    Router::freeString(text);
}

static void SrvParamChanged(const TPasspState *state) {
    platform::guardedCall("SrvParamChanged", "AcqServer", 0, [&] {
        ServerCore *s = g_current.load();
        if (s && state)
            s->broadcaster().post(*state);
        return 0;
    });
}

static const char *SrvGetPassportError(const TPasspState *state) {
    return platform::guardedCall("SrvGetPassportError", "AcqServer", static_cast<const char *>(nullptr),
                                 [&]() -> const char * {
        ServerCore *s = g_current.load();
        return s ? s->router().errorText(state) : nullptr;
    });
}
}

// The pointer and the record are set before the listener is added, since from then on log lines
// may arrive at eventsLog_.
ServerCore::ServerCore() : programFolder_(platform::programFolder()) {
    g_current.store(this);
    fillRecord();
    broadcaster_.start();
    logListener_ = ServerLog::instance().addListener([this](const std::string &line) { eventsLog_.post(line); });
}

// Modules go first because they may call back into the router and broadcaster until they are
// unloaded. The listener captures this and is removed before the writer it feeds is stopped.
ServerCore::~ServerCore() {
    shutdown();
    ServerLog::instance().removeListener(logListener_);
    eventsLog_.stop();
    broadcaster_.stop();
    // Clears the pointer only if it still names this object, as a ServerCore made later may have
    // replaced it. The local copy is needed because a failed exchange writes the value found into
    // it.
    ServerCore *self = this;
    g_current.compare_exchange_strong(self, nullptr);
}

ServerCore *ServerCore::current() {
    return g_current.load();
}

// Paths are built by plain concatenation, so the slash must be there: "/opt/acq" is stored as
// "/opt/acq/". An empty folder stays empty and gives relative paths.
void ServerCore::setProgramFolder(const std::string &folder) {
    programFolder_ = folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

void ServerCore::setProject(const std::string &projectFile, int localStation) {
    projectFile_ = projectFile;
    station_ = localStation;
    router_.setLocalStation(localStation);
    // The local server of the station list may be reached through a proxy that knows it by a
    // number of its own.
    router_.setAdditionalStation(localStation <= 0 ? ReadLocalProxy(ProjectFolderOf(projectFile)).AdditionID : -1);
    proxy_.setLocalStation(localStation);
    // Needed after each change of projectFile_: the record keeps a pointer to its characters,
    // which the assignment may have moved.
    fillRecord();
}

// The writer is stopped while the table and groups change. Group numbers belong to the table that
// issued them, so the old ones are dropped before new ones are opened; with a null table they stay
// -1.
void ServerCore::setEventsTable(const TEventsTable *table) {
    eventsLog_.stop();
    events_ = table;
    startStopGroup_ = logGroup_ = -1;
    fillRecord();
    openEventGroups();
    eventsLog_.start(events_, logGroup_);
}

// Rebuilds the whole record from the members, so a value set directly through initRecord() is lost
// at the next call. A new field must be filled here.
void ServerCore::fillRecord() {
    std::memset(&record_, 0, sizeof(record_));
    record_.Size = sizeof(TInitRecord);
    record_.Version = kInitRecordVersion;
    record_.AppWindow = nullptr;
    record_.ProjectFile = projectFile_.c_str();
    record_.Events = events_;
    record_.SrvAddToLog = &SrvAddToLog;
    record_.SrvReadPassport = &SrvReadPassport;
    record_.StationID = station_;
    record_.Flag = 1;
    record_.SrvReadPassportString = &SrvReadPassportString;
    record_.SrvWritePassport = &SrvWritePassport;
    record_.SrvParamChanged = &SrvParamChanged;
    record_.DBLock = &dbLock_;
    record_.SrvFreeString = &SrvFreeString;
    record_.SrvGetPassportError = &SrvGetPassportError;
    record_.SrvReadPassports = &SrvReadPassports;
}

void ServerCore::openEventGroups() {
    if (!events_)
        return;
    // A test result of 0 leads to opening the group, otherwise it is created. Each function of the
    // table may be null, and -1 is returned when none can be used.
    auto open = [&](const char *name, const char *description) -> int32_t {
        return platform::guardedCall("OPENEVENTSGROUP", "Events", int32_t(-1), [&]() -> int32_t {
            if (events_->TESTEVENTSGROUP && events_->TESTEVENTSGROUP(name) == 0 && events_->OPENEVENTSGROUP)
                return events_->OPENEVENTSGROUP(name, "");
            if (events_->CREATEEVENTSGROUP)
                return events_->CREATEEVENTSGROUP(name, "", platform::toCp1251(description).c_str());
            return -1;
        });
    };
    startStopGroup_ = open("STARTSTOPGROUP", "СДД - запуск/останов");
    logGroup_ = open("ACQSERVERGROUP", "СДД - лог работы");
}

void ServerCore::log(const std::string &text) const {
    ServerLog::instance().add("AcqServer", text);
}

void ServerCore::startStopEvent(const std::string &text) const {
    ServerLog::instance().add("AcqServer", text);
    // A negative group means that it could not be opened; the text then goes to the log only.
    if (events_ && startStopGroup_ >= 0 && events_->ADDEVENTTOGROUP) {
        std::string bytes = platform::toCp1251(platform::log::stripColourTags(text));
        platform::guardedCall("ADDEVENTTOGROUP", "Events", int32_t(-1),
                              [&] { return events_->ADDEVENTTOGROUP(startStopGroup_, bytes.c_str()); });
    }
}

// Only computes the list and loads nothing, so rescanModules() can compare it with what is loaded.
// A missing fixed library leaves its slot empty and does not shift the others.
std::vector<SlotPlan> ServerCore::plan() const {
    std::vector<SlotPlan> out;
    for (int slot = 0; slot < kFixedSlots; ++slot) {
        std::string path = programFolder_ + kFixedSlotFiles[slot];
        if (QFileInfo::exists(QString::fromStdString(path)))
            out.push_back({slot, path, {}});
    }
    if (projectFile_.empty())
        return out;
    TStationServerFiles files(projectFile_, station_);
    int slot = kFixedSlots;
    for (const ServerModuleEntry &m : files.loadModules()) {
        // The check below must see the converted name, as that is the one put into the path.
        std::string file = platform::platformFileName(m.fileName);
        if (!safeName(m.subfolder) || !safeName(file)) {
            log("^clr_0x0000FF|Модуль [" + m.subfolder + "] файла MODS.ini пропущен: неверное имя папки или файла");
            continue;
        }
        // The slot advances only for accepted entries: of three sections with the second refused,
        // the others get slots 5 and 6.
        out.push_back({slot++, programFolder_ + "MODS/" + m.subfolder + "/" + file, m.description});
    }
    return out;
}

void ServerCore::loadModules() {
    if (!modules_.empty())
        return;
    // The proxy comes before the modules because INITIALIZE may already read passports through the
    // router. Its failure costs only the other stations, and loading goes on.
    if (proxy_.start(projectFile_, programFolder_)) {
        router_.setProxy(&proxy_);
    } else {
        router_.setProxy(nullptr);
        log("Другие станции недоступны: " + proxy_.error());
    }
    for (int slot = 0; slot < kFixedSlots; ++slot) {
        // plan() leaves out absent fixed libraries silently, so they are reported here.
        if (!QFileInfo::exists(QString::fromStdString(programFolder_ + kFixedSlotFiles[slot])))
            log("Модуль слота " + std::to_string(slot) + " (" + kFixedSlotFiles[slot] + ") отсутствует");
    }
    for (const SlotPlan &p : plan())
        loadPlanned(p);
}

bool ServerCore::loadPlanned(const SlotPlan &p) {
    auto plugin = std::make_unique<PLUGIN>();
    if (!plugin->Load(p.path)) {
        log("^clr_0x0000FF|Модуль " + p.path + " не загружен: " + plugin->error());
        return false;
    }
    const std::string name = plugin->name();
    int32_t rc = platform::guardedCall("INITIALIZE", name.c_str(), int32_t(-666),
                                       [&] { return plugin->INITIALIZE(nullptr, &record_); });
    // Zero and positive codes are accepted. A refused module is released without DEINITIALIZE, and
    // the router never learns of it.
    if (rc < 0) {
        log("^clr_0x0000FF|Модуль " + name + " не инициализирован (код " + std::to_string(rc) + ")");
        plugin->Unload();
        return false;
    }
    log("Модуль " + name + " загружен (слот " + std::to_string(p.slot) + ")");
    // The router gets the bare pointer before ownership moves into modules_. It stays valid when
    // the vector grows or is sorted, because only the unique_ptr moves and not the PLUGIN.
    if (p.slot == kSlotController)
        router_.setControllerModule(plugin.get());
    else if (p.slot == kSlotPassports)
        router_.setPassportModule(plugin.get());
    modules_.push_back(LoadedModule{p.slot, std::move(plugin), p.description, false});
    return true;
}

// Modules are recognised by full path, not by slot, because an edited MODS.ini can shift the
// planned numbers. Loaded modules that are no longer planned stay.
int ServerCore::rescanModules() {
    int loaded = 0;
    for (SlotPlan p : plan()) {
        bool known = false;
        int last = -1;
        // Runs to the end even after a match, since last must be the highest slot of all modules.
        for (const LoadedModule &m : modules_) {
            known = known || m.plugin->fullPath() == p.path;
            last = std::max(last, m.slot);
        }
        if (known)
            continue;
        // A loaded module keeps its slot and the newcomer gives way: with 5 and 6 in use, a
        // section inserted at the top is planned as 5 and becomes 7. A free slot is kept.
        if (moduleAt(p.slot))
            p.slot = std::max(last + 1, kFixedSlots);
        if (!loadPlanned(p))
            continue;
        startModule(modules_.back());
        ++loaded;
    }
    // New modules were appended, so a late fixed one, say slot 4 after 5 and 6, is moved forward
    // to restore slot order. This invalidates LoadedModule pointers held from before.
    std::stable_sort(modules_.begin(), modules_.end(),
                     [](const LoadedModule &a, const LoadedModule &b) { return a.slot < b.slot; });
    return loaded;
}

// The result says only whether the slot holds a module; a negative STARTPROCESS code goes to the
// log.
bool ServerCore::setModuleStarted(int slot, bool started) {
    LoadedModule *m = moduleAt(slot);
    if (!m)
        return false;
    if (started)
        startModule(*m);
    else
        stopModule(*m);
    return true;
}

void ServerCore::startModules() {
    for (LoadedModule &m : modules_)
        startModule(m);
}

void ServerCore::startModule(LoadedModule &m) {
    if (m.started)
        return;
    PLUGIN &p = *m.plugin;
    int32_t rc = platform::guardedCall("STARTPROCESS", p.name().c_str(), int32_t(-666),
                                       [&] { return p.STARTPROCESS(nullptr); });
    // Set even for a negative code, so that stopModule() will still call STOPPROCESS.
    m.started = true;
    if (rc < 0)
        log("^clr_0x0000FF|STARTPROCESS модуля " + p.name() + ": код " + std::to_string(rc));
    // Joined after STARTPROCESS, so the module gets no change notices before it was asked to
    // start.
    broadcaster_.addTarget(m.slot, p.name(), p.ONPARAMCHANGED);
}

void ServerCore::stopModules() {
    for (LoadedModule &m : modules_)
        stopModule(m);
}

void ServerCore::stopModule(LoadedModule &m) {
    if (!m.started)
        return;
    // The reverse of the start: notices end before STOPPROCESS is called.
    broadcaster_.removeTarget(m.slot);
    PLUGIN &p = *m.plugin;
    platform::guardedCall("STOPPROCESS", p.name().c_str(), int32_t(-666), [&] { return p.STOPPROCESS(nullptr); });
    m.started = false;
}

// Two passes, so that each DEINITIALIZE runs while all the libraries are still loaded. The router
// forgets a module before that module is deinitialised.
void ServerCore::unloadModules() {
    for (LoadedModule &m : modules_) {
        if (m.slot == kSlotController)
            router_.setControllerModule(nullptr);
        else if (m.slot == kSlotPassports)
            router_.setPassportModule(nullptr);
        PLUGIN &p = *m.plugin;
        platform::guardedCall("DEINITIALIZE", p.name().c_str(), int32_t(-666), [&] { return p.DEINITIALIZE(nullptr); });
    }
    for (LoadedModule &m : modules_) {
        log("Модуль " + m.plugin->name() + " выгружен");
        m.plugin->Unload();
    }
    modules_.clear();
    // The router lets go of the proxy before it stops, so no read is sent to a stopped one.
    router_.setProxy(nullptr);
    proxy_.stop();
}

// The destructor calls this too; after an earlier shutdown the empty list makes it return at once.
void ServerCore::shutdown() {
    if (modules_.empty())
        return;
    stopModules();
    // Gives queued changes time to drain before the dropped count is read and the libraries that
    // receive them are released.
    broadcaster_.waitIdle(2000);
    if (size_t dropped = broadcaster_.dropped())
        log("^clr_0x0080FF|Изменений параметров отброшено при переполнении очереди: " + std::to_string(dropped));
    unloadModules();
}

// The pointer leads into modules_ and holds only until the next load, rescan or unload.
LoadedModule *ServerCore::moduleAt(int slot) {
    for (LoadedModule &m : modules_)
        if (m.slot == slot)
            return &m;
    return nullptr;
}

int32_t ServerCore::showModuleWindow(int slot) {
    LoadedModule *m = moduleAt(slot);
    if (!m)
        return -1;
    PLUGIN &p = *m->plugin;
    return platform::guardedCall("WINDOWINFOPROCESS", p.name().c_str(), int32_t(-666),
                                 [&] { return p.WINDOWINFOPROCESS(nullptr); });
}

} // namespace acqserver
