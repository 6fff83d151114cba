/*
 * Reads the reserving keys of a station group and, on a reserve, decides whether this server or
 * its master serves. configure() fixes the role and comes before start(), which asks the master
 * once and then leaves watch() to ask again after each pause of kProbeMs. The answers reach the
 * proxy as reachability, and a change of active_ turns reading through the master on or off.
 * force() runs outside the watch thread and shares the atomic flags with it.
 */
#include "Reserving.h"

#include "ClientProxy.h"
#include "ControlClient.h"

#include "CommonUnits/Stationid.h"
#include "Platform/IniFile.h"

#include <chrono>

namespace acqserver {
namespace {

// Steady clock, so that setting the system time neither fakes nor hides the loss of a master.
int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool noAddress(const std::string &a) {
    return a.empty() || platform::IniFile::equalNoCase(a, "none");
}

} // namespace

// [Reserv] and [Main] give the first values, and the section of the local station may then
// override them. If the file does not load, the defaults stay, with just the station filled in.
ReservingKeys readReservingKeys(const std::string &projectFile, int localStation) {
    ReservingKeys k;
    k.station = localStation;
    platform::IniFile ini(StationsIniPath(ProjectFolderOf(projectFile)));
    if (!ini.load())
        return k;
    k.use = ini.readBool("Reserv", "UseReserving", false);
    k.priority = static_cast<int>(ini.readInteger("Reserv", "Priority", 0));
    k.logicAddress = static_cast<int>(ini.readInteger("Reserv", "LogicAddress", 0));
    // Reading stops at the first missing number: with PC_0, PC_1 and PC_3 in the file, pcs gets
    // two entries. An empty entry is still added, so that pcs[n] stays PC_n.
    for (int n = 0; n < 256; ++n) {
        const std::string key = "PC_" + std::to_string(n);
        if (!ini.hasKey("Reserv", key))
            break;
        k.pcs.push_back(ini.readString("Reserv", key));
    }
    k.remoteControl = ini.readBool("Main", "RemoteControl", false);
    k.ownAddress = ini.readString("Main", "MyIP_address", "127.0.0.1");
    int64_t port = ini.readInteger("Main", "MyUDP_port", 25923);
    // The index comes from the file and may be negative or past the end; masterAddress then stays
    // empty unless the station section supplies one.
    if (k.logicAddress >= 0 && static_cast<size_t>(k.logicAddress) < k.pcs.size())
        k.masterAddress = k.pcs[static_cast<size_t>(k.logicAddress)];
    if (localStation > 0) {
        for (int n : StationSectionNumbers(ini)) {
            const std::string s = StationSection(n);
            if (ini.readInteger(s, "ID", n) != localStation)
                continue;
            port = ini.readInteger(s, "UDP_port", port);
            const std::string main = ini.readString(s, "UDP_addr"), second = ini.readString(s, "UDP_addr2");
            // With UDP_addr A and UDP_addr2 B, priority 0 makes A this server's own address, while
            // priority 1 makes B its own and A its master.
            if (ini.readBool(s, "UseReserv", false) && !noAddress(second)) {
                k.use = true;
                k.ownAddress = k.priority != 0 ? second : main;
                if (k.priority != 0)
                    k.masterAddress = main;
            } else if (!noAddress(main)) {
                k.ownAddress = main;
            }
        }
    }
    // Checked while still 64 bits wide: 70000 falls back to 25923 here, where a plain cast would
    // turn it into 4464.
    k.udpPort = (port > 0 && port < 65535) ? static_cast<uint16_t>(port) : 25923;
    if (noAddress(k.masterAddress))
        k.masterAddress.clear();
    return k;
}

struct Reserving::Probe {
    acqctl::ControlClient client;
};

Reserving::Reserving(Log log) : log_(std::move(log)) {}

Reserving::~Reserving() {
    stop();
}

void Reserving::configure(const ReservingKeys &keys, uint16_t controlPort, const QList<QSslCertificate> &trusted,
                          ClientProxy *proxy) {
    // The watch thread reads the keys, the proxy and the role without a lock, so it has to be
    // joined before they change.
    stop();
    keys_ = keys;
    controlPort_ = controlPort;
    trusted_ = trusted;
    proxy_ = proxy;
    forced_ = false;
    masterServing_ = false;
    if (!keys_.use) {
        role_ = Role::None;
    } else if (!keys_.reserve()) {
        role_ = Role::Master;
    } else if (keys_.masterAddress.empty()) {
        role_ = Role::Master;
        log_("^clr_0x0000FF|Резервирование: не задан адрес основного сервера (PC_" +
             std::to_string(keys_.logicAddress) + "): сервер работает как основной");
    } else {
        role_ = Role::Reserve;
    }
    // Until start() has heard from a master, a server of any role serves by itself.
    active_ = true;
    if (proxy_) {
        proxy_->setReadThroughMaster(false);
        if (role_ == Role::Reserve)
            proxy_->setReserveMaster(keys_.masterAddress, keys_.udpPort, keys_.station);
        else
            proxy_->clearReserveMaster();
    }
}

void Reserving::start() {
    if (role_ == Role::None)
        return;
    if (role_ == Role::Master) {
        log_("Резервирование: основной сервер группы (" + keys_.ownAddress + ")");
        return;
    }
    // The decision's probe belongs to this thread; the watch makes its own.
    probe_ = std::make_unique<Probe>();
    // Asked on the caller's thread, so the first decision is made by the time start() returns.
    const bool serving = probeMaster(2000);
    probe_.reset();
    setActive(!serving, serving ? "Резервирование: резервный сервер, основной сервер " + keys_.masterAddress +
                                      " работает: чтение через него"
                                : "Резервирование: основной сервер " + keys_.masterAddress +
                                      " недоступен: резервный сервер работает сам");
    {
        std::lock_guard l(mutex_);
        stopping_ = false;
    }
    thread_ = std::thread([this] { watch(); });
}

void Reserving::stop() {
    {
        std::lock_guard l(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
    // Done after the join, since a last pass of watch() could otherwise turn reading through the
    // master on again.
    if (proxy_)
        proxy_->setReadThroughMaster(false);
    active_ = true;
}

// The connection is kept between probes and opened again once it is gone. A master that answers
// without Active equal to 1 counts as not serving, just like one that cannot be reached. The
// timeout applies to the open and to the call separately. probe_ must exist before this is called.
bool Reserving::probeMaster(int timeoutMs) {
    acqctl::ControlClient &c = probe_->client;
    if (!c.connected() && !c.open(keys_.masterAddress, controlPort_, trusted_, timeoutMs)) {
        masterServing_ = false;
        if (proxy_)
            proxy_->setMasterReachable(false);
        return false;
    }
    auto answer = c.call(acqctl::request("GETCONTROL"), timeoutMs);
    const bool serving = answer && answer->result() == acqctl::resOk && answer->number("Active") == 1;
    masterServing_ = serving;
    if (proxy_)
        proxy_->setMasterReachable(serving);
    return serving;
}

void Reserving::setActive(bool on, const std::string &why) {
    active_ = on;
    if (proxy_)
        proxy_->setReadThroughMaster(!on);
    log_(why);
}

void Reserving::watch() {
    probe_ = std::make_unique<Probe>();
    // A reserve that reads through its master counts the loss from now; starting at 0, one failed
    // first probe could already look longer than kLostMs.
    int64_t lastGood = active_ ? 0 : nowMs();
    for (;;) {
        {
            std::unique_lock l(mutex_);
            // The wait is both the pause between probes and the way out: a timeout gives false and
            // leads to the next probe, while stop() wakes it at once.
            if (wake_.wait_for(l, std::chrono::milliseconds(kProbeMs), [&] { return stopping_; })) {
                l.unlock();
                probe_.reset();
                return;
            }
        }
        const bool serving = probeMaster(kProbeMs * 2);
        const int64_t now = nowMs();
        if (serving)
            lastGood = now;
        // A forced reserve goes on probing, which keeps masterServing_ fresh for force(false) and
        // lastGood up to date, but it makes no change of role by itself.
        if (forced_)
            continue;
        // A failure during the hand-back voids the noted poll, so the next return of the master
        // has to be proved by a newer one.
        if (!serving)
            handBackSince_.reset();
        // With the last good answer at 10000 ms, a failed probe at 11200 changes nothing (1200 <
        // 1500), and one at 11700 takes over.
        if (!active_ && !serving && now - lastGood >= kLostMs) {
            setActive(true, "^clr_0x0080FF|Резервирование: основной сервер " + keys_.masterAddress +
                                " потерян: резервный сервер принял управление через " + std::to_string(now - lastGood) +
                                " мс после его последнего ответа");
        } else if (active_ && serving) {
            // The cache goes back with the role: the reserve serves on until a poll of the proxy
            // group made since the master serves again has answered this station's passports, so
            // that no read through the master finds what the lost one left in the records.
            if (!handBackSince_)
                handBackSince_ = proxy_ ? proxy_->pollNow() : 0;
            // The noted poll has no answer yet: the reserve keeps serving, and the next pass asks
            // about the same poll.
            if (proxy_ && !proxy_->masterAnswers(*handBackSince_))
                continue;
            handBackSince_.reset();
            setActive(false, "Резервирование: основной сервер " + keys_.masterAddress +
                                 " вернулся: резервный сервер читает через него");
        }
    }
}

// Forcing on lasts, because watch() skips its role changes while forced_ is set. Switching off
// relies on the result of the latest probe and makes none of its own; a refusal leaves forced_ as
// it was. error must not be null, as a refusal writes to it.
bool Reserving::force(bool on, std::string *error) {
    if (role_ != Role::Reserve) {
        *error = "Сервер не является резервным";
        return false;
    }
    if (on) {
        forced_ = true;
        if (!active_)
            setActive(true, "Резервирование: резервный сервер работает сам по команде управления");
        return true;
    }
    if (!masterServing_) {
        *error = "Основной сервер " + keys_.masterAddress + " не работает";
        return false;
    }
    forced_ = false;
    if (active_)
        setActive(false, "Резервирование: резервный сервер читает через основной по команде управления");
    return true;
}

} // namespace acqserver
