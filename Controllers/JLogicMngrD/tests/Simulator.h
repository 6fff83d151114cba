#pragma once
// A controller of the link protocol on UDP 127.0.0.1, for tests and benchmarks.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ControllerSimulator {
  public:
    // address: the poll address it answers; count: its parameter count.
    ControllerSimulator(uint8_t address, int count, uint16_t port = 0);
    ~ControllerSimulator();
    uint16_t port() const { return port_; }
    // Sets parameter i: quality, type (0 FLOAT, 1 BOOL, 2 INT, 6 STRING), value.
    void setFloat(int i, float v, uint8_t quality = 192);
    void setInt(int i, int32_t v, uint8_t type = 2);
    void setText(int i, const std::string &t);
    float floatAt(int i);
    int32_t intAt(int i);
    // A history record of the selector at a UTC moment (seconds since 1970), stored in the
    // controller's local time: standard time UTC+stdOffset, summer time one hour more.
    void addHistory(uint8_t selector, int64_t utcSeconds, bool standard, float value, uint8_t quality = 192);
    int stdOffset = 3600;
    int maxRecords = 4; // records per answer at most
    std::atomic<int> historyRequests{0};
    std::atomic<int> countRequests{0}; // parameter count requests: one a polling cycle
    // Answers with a broken frame (bad CRC) while set.
    std::atomic<bool> corrupt{false};
    // Read answers carry one value less than their count says (the CRC is right).
    std::atomic<bool> truncate{false};
    // Answers come from another socket (another sender than the one asked).
    std::atomic<bool> spoof{false};
    std::atomic<int> requests{0};
    std::atomic<long> bytes{0};

  private:
    void run();
    int fd_ = -1, other_ = -1;
    uint16_t port_ = 0;
    uint8_t address_;
    std::mutex lock_;
    std::vector<uint8_t> values_; // 6 bytes each
    std::vector<std::string> texts_;
    struct Hist {
        uint8_t selector;
        int64_t utc;
        uint8_t rec[14];
    };
    std::vector<Hist> history_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

uint16_t simCrc(const uint8_t *d, size_t n);
