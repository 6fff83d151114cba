#pragma once
// History view of one mimic: a worker thread reads one archived sample per passport of the mimic
// at the requested moment and hands the batch to the main thread, which writes it into the
// mimic's records and raises its changed flags, so its objects get the archive as live values.
#include "JVMOI.h"
#include "PasspRecords.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TMnemo;

class TMnemoPlaybackThread {
  public:
    // Starts reading at once for the records the mimic has now.
    TMnemoPlaybackThread(TMnemo *mnemo, double moment, uint64_t generation);
    // Terminates, wakes and waits for the thread.
    ~TMnemoPlaybackThread();
    TMnemoPlaybackThread(const TMnemoPlaybackThread &) = delete;
    TMnemoPlaybackThread &operator=(const TMnemoPlaybackThread &) = delete;

    // A new moment (local date-time); moments that arrive during a read are merged into one more read.
    void SetMoment(double moment);
    bool Failed() const { return failed_.load(); }
    // Completed reading rounds (tests).
    int Rounds() const { return rounds_.load(); }

    struct TPasspParam {
        TPasspHandleRecord *Record = nullptr;
        TPasspHead Head{};
        std::string DBName; // windows-1251, as the archive reader names it
        int32_t ParamID = 0;
        bool Missing = false;
    };
    // One record's new state from a round.
    struct TWrite {
        TPasspHandleRecord *Record;
        int64_t Time;
        uint8_t Quality;
        uint8_t State;
        uint8_t ValueType;
        uint8_t Value[4];
        bool MarkOnly; // state and time only
    };

  private:
    void run();
    void readRound(double moment, std::vector<TWrite> &out);
    void markAll(double moment, std::vector<TWrite> &out);
    void handOver(std::vector<TWrite> writes, double moment);

    TMnemo *mnemo_;
    uint64_t generation_;
    std::vector<TPasspParam> params_;
    std::mutex m_;
    std::condition_variable cv_;
    bool signalled_ = true; // the first round reads the starting moment
    bool terminated_ = false;
    std::atomic<double> requested_;
    std::atomic<bool> failed_{false};
    std::atomic<int> rounds_{0};
    std::thread thread_;
};

// The program-wide count of reading threads (main thread) and the hook that shows the animation.
std::function<void(bool)> &PlaybackAnimationHook();
int PlaybackReadingCount();
