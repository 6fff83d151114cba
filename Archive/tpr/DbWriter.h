#pragma once
// The writer of one archive database: applies the write rules of the settings to the passport
// changes it is handed, collects the samples and stores them in batches on a thread of its own,
// into each copy of the database (the main one and, with reserving, the reserve one); while a
// copy cannot be reached its batches go to that copy's buffer file and are replayed in order
// when it is back.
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

// One copy of the database as the writer reaches it.
struct WriterCopy {
    std::string connection;   // as this computer opens it
    std::string bufferPath;   // its buffer file
    const TDBIBCfg *cfg;      // its login
    std::string qualifier;    // "" for the main copy, "резервной " for the reserve one
};

class DbWriter {
  public:
    // live: apply the write rules to the changes (kinds 0 and 1); without it the writer only keeps
    // the storage time of the copies (kind 2, whose samples others write).
    DbWriter(const TJDB &db, std::vector<WriterCopy> copies, int32_t localStation, WriterOptions options,
             WriterReport report, bool live = true);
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

    // Counters for tests and benchmarks: samples stored and buffered (summed over the copies),
    // samples lost (the change queue full, or a full buffer file).
    uint64_t stored() const { return stored_; }
    uint64_t buffered() const { return buffered_; }
    uint64_t dropped() const { return dropped_; }
    // Every copy is reachable.
    bool online() const;
    size_t copies() const { return copies_.size(); }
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
    };
    struct Copy {
        explicit Copy(WriterCopy c, uint64_t bufferLimit)
            : settings(std::move(c)), buffer(settings.bufferPath, bufferLimit) {}
        WriterCopy settings;
        BufferFile buffer;
        std::unique_ptr<archivedb::ArchiveConnection> conn;
        std::atomic<bool> online{false};
        bool offlineReported = false;
        bool fullReported = false; // the buffer file reached its limit during this outage
        // Per parameter: samples that this copy's buffer file could not take, tried again first.
        std::vector<std::vector<archivedb::Entry>> backlog;
        size_t backlogCount = 0;
        int64_t lastConnectTry = 0;
        int64_t lastCleanup = 0;
        // Per parameter: the chunk stored last in this copy, which later samples extend.
        std::vector<std::vector<archivedb::Entry>> open;
        std::string name(const std::string &db) const { return settings.qualifier + "БД '" + db + "'"; }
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
    // Stores a batch (per parameter, in parameter order) in one copy, or in its buffer file;
    // false when it is kept nowhere (the buffer file failed).
    bool store(Copy &c, int64_t now, bool force, const std::vector<std::vector<archivedb::Entry>> &batch,
               size_t count);
    void goOffline(Copy &c, int64_t now);
    // The chunks of a batch: extending the copy's open chunks when given.
    std::vector<archivedb::Chunk> buildChunks(const std::vector<std::vector<archivedb::Entry>> &batch,
                                              const Copy *extend) const;
    bool connect(Copy &c);
    void replay(Copy &c);
    void cleanup(Copy &c, int64_t now);
    void log(const std::string &s) const;
    void event(const std::string &s) const;

    const TJDB &db_;
    std::vector<std::unique_ptr<Copy>> copies_;
    int32_t localStation_;
    WriterOptions options_;
    WriterReport report_;
    bool live_;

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

    int64_t lastFlush_ = 0;
    int64_t lastTick_ = 0;
    // Samples not stored yet, per parameter (in the order of params_).
    std::vector<std::vector<archivedb::Entry>> pending_;
    size_t pendingCount_ = 0;
    std::atomic<size_t> pendingAtomic_{0};
    std::atomic<uint64_t> stored_{0}, buffered_{0}, dropped_{0};
};

} // namespace tpr
