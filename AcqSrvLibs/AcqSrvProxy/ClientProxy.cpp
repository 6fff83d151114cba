/*
 * Serves passports of other stations from records that a polling group of the dynamically loaded
 * AcqSrvClnt library fills. read() adds a passport on its first request and afterwards copies what
 * the group last stored; write() goes straight to the library and waits for the outcome. start()
 * binds the functions, prepares the station list, initialises the library and starts the group; a
 * non-null api_ marks that state. mutex_ guards index_, free_ and entries_, while the group holds
 * raw pointers into entries_, so a record leaves the group before its slot is reused.
 */
#include "ClientProxy.h"

#include "AcqSrvClnt.h"
#include "Stationid.h"
#include "ZolvarStations.h"

#include "Platform/IniFile.h"

#include <QDir>
#include <chrono>
#include <cstring>

namespace acqserver {
namespace {
constexpr int kProxyPeriodMs = 500;
constexpr int64_t kIdleMs = 60000; // a remote passport nobody asked for this long stops being polled

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

// Pointers to the library's functions, typed from its header through decltype, which only names
// each function and needs no link to it. start() fills them from the loaded library.
struct ClientProxy::Api {
    decltype(&INITIALIZE) init = nullptr;
    decltype(&DEINITIALIZE) deinit = nullptr;
    decltype(&CREATEGROUP2) createGroup = nullptr;
    decltype(&DELETEGROUP) deleteGroup = nullptr;
    decltype(&ADDPASSPORT) add = nullptr;
    decltype(&DELETEPASSPORT) remove = nullptr;
    decltype(&RESUMEGROUP) resume = nullptr;
    decltype(&NEEDSTART) needStart = nullptr;
    decltype(&WRITEPASSPORTWAIT) write = nullptr;
    decltype(&GETPASSPORTERROR) error = nullptr;
    decltype(&GETPASSPORTERRORNOW) errorNow = nullptr;
    decltype(&COPYPASSPORTSTATE) copy = nullptr;
};

ClientProxy::ClientProxy() = default;
ClientProxy::~ClientProxy() { stop(); }

bool ClientProxy::start(const std::string &projectFile, const std::string &folder) {
    stop();
    std::string file = folder.empty() ? std::string("AcqSrvClnt.so") : folder + "/AcqSrvClnt.so";
    if (!lib_.load(file)) {
        error_ = "Не удалось загрузить " + file + ": " + lib_.error();
        return false;
    }
    api_ = std::make_unique<Api>();
    Api &a = *api_;
    auto missing = platform::bindAll(lib_, {{"INITIALIZE", true, platform::slotOf(a.init)},
                                            {"DEINITIALIZE", true, platform::slotOf(a.deinit)},
                                            {"CREATEGROUP2", true, platform::slotOf(a.createGroup)},
                                            {"DELETEGROUP", true, platform::slotOf(a.deleteGroup)},
                                            {"ADDPASSPORT", true, platform::slotOf(a.add)},
                                            {"DELETEPASSPORT", true, platform::slotOf(a.remove)},
                                            {"RESUMEGROUP", true, platform::slotOf(a.resume)},
                                            {"NEEDSTART", true, platform::slotOf(a.needStart)},
                                            {"WRITEPASSPORTWAIT", true, platform::slotOf(a.write)},
                                            {"GETPASSPORTERROR", true, platform::slotOf(a.error)},
                                            {"GETPASSPORTERRORNOW", true, platform::slotOf(a.errorNow)},
                                            {"COPYPASSPORTSTATE", true, platform::slotOf(a.copy)}});
    if (!missing.empty()) {
        error_ = "Не все функции найдены в библиотеке AcqSrvClnt.dll";
        api_.reset();
        lib_.unload();
        return false;
    }
    std::string listProject = projectFile;
    if (!writeClientStations(projectFile, &listProject)) {
        api_.reset();
        lib_.unload();
        return false;
    }
    TAcqSrvClntInit init{0, listProject.c_str(), lib_.path().c_str()};
    if (a.init(0, &init) < 0) {
        error_ = "Не удалось инициализировать клиентскую библиотеку сервера доступа к данным 'AcqSrvClnt.dll'";
        api_.reset();
        lib_.unload();
        return false;
    }
    stations_.clear();
    for (const TClientStation &st : ReadClientStations(ProjectFolderOf(projectFile)))
        stations_.insert(st.ID);
    group_ = a.createGroup(0, kProxyPeriodMs, this, &ClientProxy::beforeCycle, &ClientProxy::afterCycle);
    if (group_ < 0 || a.resume(0, group_) != 0) {
        error_ = "Не удалось создать группу опроса для других станций";
        a.deinit(0);
        api_.reset();
        lib_.unload();
        return false;
    }
    return true;
}

void ClientProxy::stop() {
    if (!api_)
        return;
    // This comes first because the group still points into entries_ and its code lives in the
    // module: both may go only afterwards.
    api_->deinit(0); // stops the group; no callback runs after this
    api_.reset();
    lib_.unload();
    std::lock_guard l(mutex_);
    entries_.clear();
    free_.clear();
    index_.clear();
    group_ = -1;
}

// Packs the head into one number: station from bit 32, type from bit 24, group from bit 16, ID
// below. Station 5, type 1, group 0, ID 7 gives 0x501000007. The group counts only for controller
// passports; for others it is taken as 0, so heads that differ only there share one record.
uint64_t ClientProxy::keyOf(const TPasspHead &h) {
    uint8_t group = isControllerPassport(h.PasspType) ? h.GroupID : 0;
    return (uint64_t(h.StationID) << 32) | (uint64_t(h.PasspType) << 24) | (uint64_t(group) << 16) | h.PasspID;
}

int32_t ClientProxy::read(TPasspState &state) {
    if (!api_) {
        state.Quality = kQualityNoAnswer;
        state.State = psNoServer;
        return 0;
    }
    if (!reachable(state.Head.StationID)) {
        state.Quality = 0;
        state.State = kStatusWrongStation;
        return kSrvWrongStation;
    }
    const uint64_t key = keyOf(state.Head);
    TPasspState *record = nullptr;
    bool added = false;
    {
        std::lock_guard l(mutex_);
        auto it = index_.find(key);
        if (it == index_.end()) {
            size_t slot;
            // Freed slots are taken oldest first; only when there are none does entries_ grow, and
            // growth at a deque's end leaves the addresses the group holds valid.
            if (!free_.empty()) {
                slot = free_.front();
                free_.pop_front();
            } else {
                slot = entries_.size();
                entries_.emplace_back();
            }
            Entry &e = entries_[slot];
            // A reused slot still holds the former passport's values, so the record is wiped
            // before it is given its new head.
            std::memset(&e.record, 0, sizeof(e.record));
            e.record.Head = state.Head;
            e.record.State = psNotPolledYet;
            it = index_.emplace(key, slot).first;
            added = true;
        }
        Entry &e = entries_[it->second];
        e.lastUse = nowMs();
        record = &e.record;
    }
    if (added) {
        // A new passport answers at once with what the proxy has ("not yet read"); the group's
        // next cycle, started now, fills it. No read waits here: the request module serves every
        // client of the station from one thread.
        api_->add(0, group_, record);
        api_->needStart(0, group_);
    }
    // The record has the head of whoever asked first, and its GroupID may differ from this
    // caller's when keyOf() ignores the group; the caller gets its own head back.
    TPasspHead head = state.Head;
    api_->copy(0, record, &state);
    state.Head = head;
    forgetIdle();
    return 0;
}

// Works in three steps: idle passports leave index_ under the lock, leave the group without it,
// and only then have their slots put in free_. Sweeps run from read(), at least 15 s apart (60000
// / 4), so while reads go on an idle passport is dropped some 60 to 75 s after its last use.
void ClientProxy::forgetIdle() {
    int64_t now = nowMs();
    std::vector<size_t> idle;
    std::vector<TPasspState *> records;
    {
        std::lock_guard l(mutex_);
        if (now - lastSweep_ < kIdleMs / 4)
            return;
        lastSweep_ = now;
        for (auto it = index_.begin(); it != index_.end();) {
            Entry &e = entries_[it->second];
            if (now - e.lastUse > kIdleMs) {
                idle.push_back(it->second);
                records.push_back(&e.record);
                it = index_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // A slot is reused only after the group has let go of it: DELETEPASSPORT takes the group's
    // lock, so no copy into the record is in progress once it returns.
    for (TPasspState *r : records)
        api_->remove(0, group_, r);
    std::lock_guard l(mutex_);
    for (size_t slot : idle)
        free_.push_back(slot);
}

// Returns 0 for a write that was done and the negated library code for one that failed; an
// unreachable station gives kSrvWrongStation, and a call without the library loaded gives -1 with
// the state untouched.
int32_t ClientProxy::write(TPasspState &state) {
    if (!api_)
        return -1;
    if (!reachable(state.Head.StationID)) {
        state.Quality = 0;
        state.State = kStatusWrongStation;
        return kSrvWrongStation;
    }
    // Only this server's own station goes through the master; a write to another station goes
    // ahead even while the master is silent.
    const bool toMaster = reserveActive() && (state.Head.StationID == 0 || state.Head.StationID == localStation_);
    if (toMaster && !masterReachable_.load()) {
        // The master did not answer the last probe: no write waits for it.
        state.Quality = kQualityNoAnswer;
        state.State = psNoServer;
        return -10;
    }
    const TPasspHead head = state.Head;
    TPasspState copy = state;
    copy.Quality = 0;
    copy.State = 0; // the other server's answer sets them
    const int32_t r = api_->write(0, &copy, kForwardedWriteMs);
    if (r == 0) {
        state = copy;
        state.Head = head;
        return 0;
    }
    // Negative: the write did not reach the passport. The state tells why.
    if (r == 8 && copy.State >= 5) {
        // The other station's module refused it: its state, whose text is asked of that
        // station now, so that this server's error texts give it at once.
        state = copy;
        // With r 8 and State 106, the caller gets State 106 and the result -8; a State below 5
        // with the same r ends in the last branch as an unknown error.
        state.Head = head;
        api_->errorNow(0, &state);
    } else if (r == 10) {
        state.Quality = kQualityNoAnswer;
        state.State = psNoServer;
    } else {
        state.Quality = 0;
        state.State = kStatusUnknownError;
    }
    return -r;
}

bool ClientProxy::reachable(uint8_t station) const {
    if (reserveActive() && (station == 0 || station == localStation_))
        return true;
    return stations_.count(station) != 0;
}

void ClientProxy::setLocalStation(int localStation) { localStation_ = localStation; }

// Only stores the settings: start() puts the address into the station list, and reserveActive()
// also needs setReadThroughMaster(true). An empty address means no master.
void ClientProxy::setReserveMaster(const std::string &address, uint16_t port, int localStation) {
    reserve_ = !address.empty();
    masterAddress_ = address;
    masterPort_ = port;
    localStation_ = localStation;
}

void ClientProxy::clearReserveMaster() {
    reserve_ = false;
    throughMaster_.store(false);
    masterAddress_.clear();
}

namespace {
bool isAddress(const std::string &text) {
    return !text.empty() && !platform::IniFile::equalNoCase(text, "none");
}

// A lookup result of 0 or -1 matches nothing, so two texts that both give 0 are not taken for one
// host.
bool sameHost(const std::string &a, const std::string &b) {
    const int32_t x = GetIPAddr(a), y = GetIPAddr(b);
    return x != 0 && x != -1 && x == y;
}
} // namespace

// Without a station number the addresses come from Main, or there are none when
// IgnoreLocalSettings is on; otherwise they come from that station's section. Entries may be
// empty, so the caller filters them with isAddress().
std::vector<std::string> ClientProxy::ownAddresses(const platform::IniFile &ini) const {
    std::vector<std::string> own;
    if (localStation_ <= 0) {
        if (!ini.readBool("Main", "IgnoreLocalSettings", false)) {
            own.push_back(ini.readString("Main", "MyIP_address", "127.0.0.1"));
            own.push_back(ini.readString("Main", "MyIP_address2"));
        }
        return own;
    }
    for (int n : StationSectionNumbers(ini)) {
        const std::string s = StationSection(n);
        // A section without an ID counts by its number: section 3 is then station 3.
        if (ini.readInteger(s, "ID", n) != localStation_)
            continue;
        for (const char *key : {"UDP_addr", "UDP_addr2", "ClntIPAdr1", "ClntIPAdr2"})
            own.push_back(ini.readString(s, key));
    }
    return own;
}

// Edits the list in memory and saves it under a temporary folder, so the project's own file stays
// as it is. On success listProject changes only if a copy was written.
bool ClientProxy::writeClientStations(const std::string &projectFile, std::string *listProject) {
    platform::IniFile ini(StationsIniPath(ProjectFolderOf(projectFile)));
    if (!ini.load()) {
        if (!reserve_)
            return true; // the client library reports the missing list itself
        error_ = "Нет списка станций " + ini.path();
        return false;
    }
    bool changed = false;
    // A station reached through this very server is reached directly from here: the proxy does
    // not send its own requests back to itself.
    const std::vector<std::string> own = ownAddresses(ini);
    for (int n : StationSectionNumbers(ini)) {
        const std::string s = StationSection(n);
        const std::string proxy = ini.readString(s, "UDP_proxy");
        if (!isAddress(proxy))
            continue;
        for (const std::string &a : own)
            if (isAddress(a) && sameHost(a, proxy)) {
                ini.writeString(s, "UDP_proxy", "");
                changed = true;
                break;
            }
    }
    if (reserve_) {
        // This station is reached at the master's address only, never at its own.
        const std::string port = std::to_string(masterPort_);
        ini.writeString("Main", "MyIP_address", masterAddress_);
        ini.writeString("Main", "MyIP_address2", "");
        ini.writeString("Main", "MyUDP_port", port);
        for (int n : StationSectionNumbers(ini)) {
            const std::string s = StationSection(n);
            if (localStation_ <= 0 || ini.readInteger(s, "ID", n) != localStation_)
                continue;
            ini.writeString(s, "UDP_addr", masterAddress_);
            ini.writeString(s, "UDP_addr2", "");
            ini.writeString(s, "UDP_port", port);
            ini.writeString(s, "UDP_proxy", "");
            if (ini.hasKey(s, "ClntIPAdr1")) {
                ini.writeString(s, "ClntIPAdr1", masterAddress_);
                ini.writeString(s, "ClntIPAdr2", "");
            }
        }
        changed = true;
    }
    if (!changed)
        return true;
    // Held as a member because QTemporaryDir by default deletes its folder when destroyed, and the
    // library is given a path inside it.
    stationList_ = std::make_unique<QTemporaryDir>();
    if (!stationList_->isValid()) {
        error_ = "Не удалось создать временную папку для списка станций";
        return false;
    }
    const std::string folder = stationList_->path().toStdString() + "/";
    ini.setPath(StationsIniPath(folder));
    std::string err;
    if (!QDir().mkpath(QString::fromStdString(folder + "Configurator")) || !ini.save(&err)) {
        error_ = "Не удалось записать список станций клиентской библиотеки: " + err;
        return false;
    }
    *listProject = folder + "Stations.vpr";
    return true;
}

// Takes the indexed passports out of the group first, then offers all slots again. free_ is
// rebuilt from nothing so that no slot stands in it twice: with three entries it becomes 0, 1, 2.
void ClientProxy::reset() {
    if (!api_)
        return;
    std::vector<TPasspState *> records;
    {
        std::lock_guard l(mutex_);
        for (auto &[key, slot] : index_)
            records.push_back(&entries_[slot].record);
    }
    for (TPasspState *r : records)
        api_->remove(0, group_, r);
    std::lock_guard l(mutex_);
    index_.clear();
    free_.clear();
    for (size_t i = 0; i < entries_.size(); ++i)
        free_.push_back(i);
}

void ClientProxy::beforeCycle(void *self) {
    static_cast<ClientProxy *>(self)->cycleStarted_.fetch_add(1);
}

void ClientProxy::afterCycle(void *self) {
    auto *p = static_cast<ClientProxy *>(self);
    p->cycleFinished_.store(p->cycleStarted_.load()); // the group runs one cycle at a time
}

uint64_t ClientProxy::pollNow() {
    // Read before the request, so the requested cycle gets a higher number. If cycle 7 is running,
    // 7 is returned and its end does not satisfy masterAnswers(7); cycle 8 has to finish.
    const uint64_t last = cycleStarted_.load();
    if (api_)
        api_->needStart(0, group_);
    return last;
}

bool ClientProxy::masterAnswers(uint64_t since) const {
    // With nothing polled no record can hold a stale value, so there is nothing to wait for.
    // polled() takes mutex_ itself and has to be called before the lock below.
    if (!api_ || polled() == 0)
        return true;
    if (cycleFinished_.load() <= since)
        return false;
    // Held over the copies so that forgetIdle() and reset() cannot free a slot during the walk.
    std::lock_guard l(mutex_);
    for (const auto &[key, slot] : index_) {
        const TPasspState &r = entries_[slot].record;
        if (r.Head.StationID != 0 && r.Head.StationID != localStation_)
            continue;
        TPasspState s{};
        api_->copy(0, &r, &s);
        if (s.Quality == kQualityNoAnswer && s.State == psNoServer)
            return false;
    }
    return true;
}

const char *ClientProxy::errorText(const TPasspState &state) { return api_ ? api_->error(0, &state) : nullptr; }

size_t ClientProxy::polled() const {
    std::lock_guard l(mutex_);
    return index_.size();
}

} // namespace acqserver
