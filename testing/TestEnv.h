#pragma once
// Small scoped pieces of a test's environment: the log lines written while an object lives, a
// private settings folder, the process's time zone. Each puts back what it changed.
#include "TempProject.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// Log lines written while the object lives (message boxes without a person become log lines);
// with a prefix only the lines that start with it.
class LogCapture {
  public:
    explicit LogCapture(std::string prefix = {});
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    std::vector<std::string> lines() const;
    bool contains(const std::string &text) const;
    int count(const std::string &text) const;
    size_t size() const;
    bool empty() const { return size() == 0; }
    void clear();
    std::string all() const;

  private:
    int id_;
    std::shared_ptr<std::pair<std::mutex, std::vector<std::string>>> lines_;
};

// A settings folder of the test's own (XDG_CONFIG_HOME) while the object lives.
class PrivateSettings {
  public:
    PrivateSettings();
    ~PrivateSettings();
    PrivateSettings(const PrivateSettings &) = delete;
    PrivateSettings &operator=(const PrivateSettings &) = delete;

  private:
    TempFolder dir_;
    std::string old_;
    bool had_ = false;
};

// The process's time zone (TZ) while the object lives.
class ScopedZone {
  public:
    explicit ScopedZone(const char *zone);
    ~ScopedZone();
    ScopedZone(const ScopedZone &) = delete;
    ScopedZone &operator=(const ScopedZone &) = delete;

  private:
    std::string old_;
    bool had_ = false;
};

// Runs the event loop for at least ms milliseconds (once when 0).
void processEvents(int ms = 0);

} // namespace testing_support
