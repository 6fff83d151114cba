#pragma once
// The server's way to other stations: a proxy group of the client library that polls every remote
// passport asked of this server, answering reads from the group's records.
#include "CommonUnits/ProxyHook.h"

#include "Platform/IniFile.h"
#include "Platform/ModuleLoader.h"

#include <QTemporaryDir>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace acqserver {

class ClientProxy : public ProxyHook {
public:
    ClientProxy();
    ~ClientProxy() override;

    // Loads AcqSrvClnt from the program folder (or the given folder) and initialises it on the
    // project; false with error() when it cannot.
    bool start(const std::string &projectFile, const std::string &folder = {});
    void stop();
    const std::string &error() const { return error_; }

    int32_t read(TPasspState &state) override;
    int32_t write(TPasspState &state) override;
    const char *errorText(const TPasspState &state) override;
    bool reserveActive() const override { return reserve_ && throughMaster_.load(); }

    // The station this server is (0: the local server of the station list). Set before start():
    // a station whose UDP_proxy is this server's own address is reached directly from here.
    void setLocalStation(int localStation);
    // This server is the reserve of the master at the address (its request port): the passports of
    // the local station can then be read through the master. Set before start().
    void setReserveMaster(const std::string &address, uint16_t port, int localStation);
    void clearReserveMaster();
    // While true (and a master is set), every read and write goes through the master.
    void setReadThroughMaster(bool on) { throughMaster_.store(on); }
    // Whether the master answered the reserve's last probe: while it does not, a write through it
    // is refused at once ("no connection" state) instead of waiting for a master that is gone.
    void setMasterReachable(bool on) { masterReachable_.store(on); }
    // Before reads go through the master again: pollNow() asks the group's passports at once and
    // gives the number of the group's last cycle so far; masterAnswers(since) tells whether a
    // later cycle has finished and left none of this station's passports without answer, so that
    // reads find the master's values rather than what the lost master left in the records.
    uint64_t pollNow();
    bool masterAnswers(uint64_t since) const;

    // How long a write forwarded to another server waits for its answer at most: the station's
    // time-out, and never as long as the client library's own write wait (2 s), so that the
    // client that waits for this server gets the outcome before it gives up.
    static constexpr int kForwardedWriteMs = 1000;
    // Forgets every polled passport: they are polled afresh on their next read.
    void reset();

    // Passports the proxy group polls at the moment.
    size_t polled() const;

private:
    struct Api;
    static uint64_t keyOf(const TPasspHead &h);
    void forgetIdle();
    bool reachable(uint8_t station) const;
    // The station list the client library reads: the project's, with the stations proxied by this
    // server reached directly and, on a reserve, this station at the master's address alone.
    bool writeClientStations(const std::string &projectFile, std::string *listProject);
    std::vector<std::string> ownAddresses(const platform::IniFile &ini) const;

    std::unique_ptr<Api> api_;
    platform::Module lib_;
    std::string error_;
    int32_t group_ = -1;
    std::set<int> stations_; // stations the station list lets the client library reach

    bool reserve_ = false;
    std::string masterAddress_;
    uint16_t masterPort_ = 0;
    int localStation_ = 0;
    std::atomic<bool> throughMaster_{false};
    std::atomic<bool> masterReachable_{true};
    // The group's cycles: the number of the last one started, and of the last one finished.
    static void beforeCycle(void *self);
    static void afterCycle(void *self);
    std::atomic<uint64_t> cycleStarted_{0}, cycleFinished_{0};

    std::unique_ptr<QTemporaryDir> stationList_;

    mutable std::mutex mutex_;
    struct Entry {
        TPasspState record;
        int64_t lastUse = 0;
    };
    std::deque<Entry> entries_; // stable addresses: the group keeps pointers to the records
    std::deque<size_t> free_;
    std::unordered_map<uint64_t, size_t> index_;
    int64_t lastSweep_ = 0;
};

} // namespace acqserver
