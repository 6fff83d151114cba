#pragma once
// The server's log: lines kept in memory (5000 by default), each beginning with the local date
// and time "dd.mm.yy hh:nn:ss" and the name of the module that wrote it. Colour tags
// "^clr_0x...|" stay in memory; the terminal and the system journal get the line without them.
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class QDateTime;

namespace acqserver {

class ServerLog {
  public:
    static ServerLog &instance();

    // Adds one line (UTF-8) under the module's name.
    void add(const std::string &module, const std::string &text);
    std::vector<std::string> lines() const;
    void clear();
    void setCapacity(size_t lines);
    size_t capacity() const;

    using Listener = std::function<void(const std::string &line)>;
    int addListener(Listener listener);
    void removeListener(int id);

    // Lines written through the platform log (the server's own messages) land here too.
    void capturePlatformLog();

    static std::string formatLine(const QDateTime &localTime, const std::string &module, const std::string &text);
    // Name of the module (library file without ".so", or the program) that holds the address.
    static std::string moduleNameAt(const void *address);

  private:
    ServerLog() = default;
    // Keeps the line and hands it to the listeners.
    void store(const std::string &line);
    mutable std::mutex mutex_;
    std::deque<std::string> lines_;
    size_t capacity_ = 5000;
    std::map<int, Listener> listeners_;
    int nextListener_ = 1;
    int platformSink_ = 0;
};

} // namespace acqserver
