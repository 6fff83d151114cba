/*
 * Keeps a bounded log in memory, hands each new line to the listeners and is joined to the
 * platform log in both directions. add() formats a line, stores it and then writes it to the
 * platform log, while the sink set by capturePlatformLog() brings other platform messages into the
 * same store(). A thread-local flag stops a line of add() from coming back through that sink. One
 * mutex guards the lines, the capacity and the listeners, and it is released before listeners run.
 */
#include "ServerLog.h"

#include "Platform/Log.h"

#include <QDateTime>
#include <dlfcn.h>

namespace acqserver {
namespace {
// Set for the current thread alone, so a message that another thread logs at the same moment is
// still captured.
thread_local bool inServerLog = false;
}

ServerLog &ServerLog::instance() {
    static ServerLog log;
    return log;
}

std::string ServerLog::formatLine(const QDateTime &localTime, const std::string &module, const std::string &text) {
    std::string line = localTime.toString("dd.MM.yy hh:mm:ss").toStdString();
    line += ' ';
    if (!module.empty()) {
        line += module;
        line += ": ";
    }
    line += text;
    return line;
}

std::string ServerLog::moduleNameAt(const void *address) {
    Dl_info info{};
    if (!address || ::dladdr(address, &info) == 0 || !info.dli_fname)
        return "AcqServer";
    // An address inside the program itself (this code is linked into it).
    Dl_info own{};
    // The program is recognised by its load address, not its file name: both addresses lie in one
    // image when their bases match.
    if (::dladdr(reinterpret_cast<const void *>(&ServerLog::moduleNameAt), &own) != 0 &&
        own.dli_fbase == info.dli_fbase)
        return "AcqServer";
    std::string file = info.dli_fname;
    size_t slash = file.find_last_of('/');
    if (slash != std::string::npos)
        file = file.substr(slash + 1);
    // "/opt/libabc.so" gives "libabc", but "libabc.so.1" stays whole because only the ending is
    // compared.
    if (file.size() > 3 && file.compare(file.size() - 3, 3, ".so") == 0)
        file.resize(file.size() - 3);
    return file.empty() ? std::string("AcqServer") : file;
}

void ServerLog::add(const std::string &module, const std::string &text) {
    std::string line = formatLine(QDateTime::currentDateTime(), module, text);
    store(line);
    // The terminal and the journal: the platform log strips the colour tags there.
    inServerLog = true;
    platform::log::info(line);
    inServerLog = false;
}

void ServerLog::store(const std::string &line) {
    std::map<int, Listener> listeners;
    {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
        while (lines_.size() > capacity_)
            lines_.pop_front();
        // The copy is called without the lock, so a listener may itself call lines() or
        // removeListener(). A listener removed meanwhile by another thread can still get this
        // line.
        listeners = listeners_;
    }
    for (auto &[id, l] : listeners) {
        // One throwing listener must not keep the line from the others or break the code that
        // logs.
        try {
            l(line);
        } catch (...) {
        }
    }
}

std::vector<std::string> ServerLog::lines() const {
    std::lock_guard lock(mutex_);
    return {lines_.begin(), lines_.end()};
}

void ServerLog::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

void ServerLog::setCapacity(size_t lines) {
    std::lock_guard lock(mutex_);
    // At least one line is kept, so a capacity of 0 acts as 1.
    capacity_ = lines == 0 ? 1 : lines;
    while (lines_.size() > capacity_)
        lines_.pop_front();
}

size_t ServerLog::capacity() const {
    std::lock_guard lock(mutex_);
    return capacity_;
}

int ServerLog::addListener(Listener listener) {
    std::lock_guard lock(mutex_);
    // Ids start at 1 and go up, so 0 can stand for no listener.
    int id = nextListener_++;
    listeners_[id] = std::move(listener);
    return id;
}

void ServerLog::removeListener(int id) {
    std::lock_guard lock(mutex_);
    listeners_.erase(id);
}

void ServerLog::capturePlatformLog() {
    // A second sink would store each captured message twice.
    if (platformSink_)
        return;
    platformSink_ = platform::log::addSink([this](platform::log::Level level, const std::string &text) {
        if (inServerLog || level == platform::log::Level::Debug)
            return;
        // Only into memory and the listeners: the platform log itself writes the terminal.
        store(formatLine(QDateTime::currentDateTime(), "AcqServer", text));
    });
}

} // namespace acqserver
