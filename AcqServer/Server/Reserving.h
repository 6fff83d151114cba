#pragma once
// Redundancy of one station group: the station list's reserving keys, the reserving decision at
// start and the watch of the master by a reserve, which reads through the master while it serves
// and takes over when it stops or is lost, and hands back when the master returns.
#include <QList>
#include <QSslCertificate>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace acqserver {

class ClientProxy;

// [Reserv] UseReserving, Priority (0 master, 1 reserve; 0 when missing), LogicAddress (for a
// reserve: the n of the PC_<n> that is its master), PC_<n> (the other servers of the group);
// [Station_<n>] UseReserv of a listed local station (its UDP_addr the master, UDP_addr2 the
// reserve); [Main] RemoteControl opens the control port to the network without reserving.
struct ReservingKeys {
    bool use = false;
    int priority = 0;
    int logicAddress = 0;
    std::vector<std::string> pcs; // PC_0, PC_1, ... (empty entries kept)
    std::string ownAddress;       // this server's address
    std::string masterAddress;    // for a reserve: the master's address
    uint16_t udpPort = 25923;     // request port of the group's servers
    int station = 0;              // the local station
    bool remoteControl = false;

    bool reserve() const { return use && priority != 0; }
};

ReservingKeys readReservingKeys(const std::string &projectFile, int localStation);

class Reserving {
  public:
    enum class Role { None, Master, Reserve };
    using Log = std::function<void(const std::string &)>;

    explicit Reserving(Log log);
    ~Reserving();

    // Sets the role from the keys and tells the proxy its master (before the modules load).
    void configure(const ReservingKeys &keys, uint16_t controlPort, const QList<QSslCertificate> &trusted,
                   ClientProxy *proxy);
    // The reserving decision at start: a master serves; a reserve asks its master and reads
    // through it when it serves, else serves itself. Then a reserve keeps watching.
    void start();
    void stop();

    Role role() const { return role_; }
    bool active() const { return active_.load(); }
    const std::string &masterAddress() const { return keys_.masterAddress; }
    // ACTIVATE: a reserve serves itself (true) until told otherwise, or reads through its master
    // again (false; refused while the master does not serve).
    bool force(bool active, std::string *error);

    // Probe timing of a reserve.
    static constexpr int kProbeMs = 500;
    static constexpr int kLostMs = 1500;

  private:
    // True when the master answers and serves.
    bool probeMaster(int timeoutMs);
    void watch();
    void setActive(bool on, const std::string &why);

    Log log_;
    ReservingKeys keys_;
    uint16_t controlPort_ = 0;
    QList<QSslCertificate> trusted_;
    ClientProxy *proxy_ = nullptr;
    Role role_ = Role::None;
    std::atomic<bool> active_{true};
    std::atomic<bool> forced_{false};
    std::atomic<bool> masterServing_{false};
    // The proxy group's cycle when the master was seen serving again (watch thread only).
    std::optional<uint64_t> handBackSince_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
    struct Probe;
    std::unique_ptr<Probe> probe_; // used by the watch thread (and by start before it runs)
};

} // namespace acqserver
