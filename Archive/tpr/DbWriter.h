#pragma once
// The writer of one archive database: applies the write rules of the settings to the passport
// changes it is handed, collects the samples and stores them in batches on a thread of its own;
// while the database cannot be reached the batches go to the buffer file and are replayed in
// order when it is back.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ArchiveStore.h"
#include "BufferFile.h"
#include "CommonUnits/DA_Types.h"
#include "CommonUnits/JLgCfgTypes.h"

namespace tpr {

// Station (0 = the local station), type, group for controller passports, number.
uint64_t passportKey(uint8_t station, uint8_t type, uint8_t group, uint16_t number);

struct WriterOptions {
    int flushMsec = 1000;        // longest time a sample waits in memory
    size_t flushSamples = 200000; // or this many samples
    size_t queueLimit = 2000000; // changes waiting for the writer; more are dropped
    int reconnectMsec = 2000;
    int tickMsec = 50;
};

struct WriterReport {
    std::function<void(const std::string &)> log;   // server log line (UTF-8)
    std::function<void(const std::string &)> event; // events group TPR_DLL (UTF-8)
    // Creates the missing database file; empty text on success.
    std::function<std::string(const TJDB &, const std::string &connection)> create;
};

class DbWriter {
  public:
    DbWriter(const TJDB &db, std::string connection, std::string bufferPath, int32_t localStation,
             WriterOptions options, WriterReport report);
    ~DbWriter();

    const TJDB &db() const { return db_; }
    // Passport keys whose changes this writer wants (parameters and controlling passports).
    std::vector<uint64_t> keys() const;
    void setScale(uint64_t key, double scale);

    void start();
    // Writes the break points (unless the settings forbid them), stores what is pending and ends
    // the thread.
    void stop(bool breakpoints);
    // Called on the change dispatcher's thread; never waits for the database.
    void post(const TPasspState &state, uint64_t key);

    // Counters for tests and benchmarks.
    uint64_t stored() const { return stored_; }
    uint64_t buffered() const { return buffered_; }
    uint64_t dropped() const { return dropped_; }
    bool online() const { return online_; }
    // Waits until the queue is empty and nothing is pending in memory.
    bool waitIdle(int timeoutMs);

  private:
    struct Param {
        int32_t id = 0;
        uint64_t key = 0;
        const TDBGroupCfg *cfg = nullptr;
        double scale = 0;
        bool hasCurrent = false;
        TPasspState current{};
        bool hasWritten = false;
        TArchiveSample lastWritten{};
        int64_t lastWriteTime = 0;
        int64_t lastRecordTime = 0;
        int64_t nextPeriod = 0;
        std::vector<archivedb::Entry> pending; // not stored yet
        std::vector<archivedb::Entry> open;    // the stored chunk that later samples extend
    };
    struct Control {
        uint64_t key = 0;
        bool has = false;
        TPasspState state{};
    };
    struct Change {
        TPasspState state;
        uint64_t key;
    };

    void run();
    void handle(const Change &c, int64_t now);
    void periodic(int64_t now);
    void schedules(int64_t now);
    bool allowed(const Param &p) const;
    bool changed(const Param &p, double sensitivity, bool compareTime) const;
    void record(Param &p, int64_t now, bool breakpoint = false);
    void flush(int64_t now, bool force);
    // The chunks of the pending samples: extending the open chunks when online is true.
    std::vector<archivedb::Chunk> buildChunks(bool extendOpen);
    bool connect();
    void replay();
    void cleanup(int64_t now);
    void log(const std::string &s) const;

    const TJDB &db_;
    std::string connection_;
    BufferFile buffer_;
    int32_t localStation_;
    WriterOptions options_;
    WriterReport report_;

    std::vector<Param> params_;
    std::unordered_map<uint64_t, std::vector<size_t>> paramsByKey_;
    std::vector<Control> controls_;
    std::unordered_map<uint64_t, size_t> controlByKey_;
    // Parameters grouped by the settings in force for them.
    std::map<const TDBGroupCfg *, std::vector<size_t>> byCfg_;

    std::mutex queueMutex_;
    std::condition_variable queueCv_, idleCv_;
    std::deque<Change> queue_;
    bool stopping_ = false;
    bool writeBreakpoints_ = false;
    bool busy_ = false;
    bool flushNow_ = false;
    std::thread thread_;

    std::unique_ptr<archivedb::ArchiveConnection> conn_;
    std::atomic<bool> online_{false};
    bool offlineReported_ = false;
    int64_t lastConnectTry_ = 0;
    int64_t lastFlush_ = 0;
    int64_t lastCleanup_ = 0;
    int64_t lastTick_ = 0;
    size_t pendingCount_ = 0;
    std::atomic<size_t> pendingAtomic_{0};
    std::atomic<uint64_t> stored_{0}, buffered_{0}, dropped_{0};
};

} // namespace tpr
