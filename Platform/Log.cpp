/*
 * Filters log lines by level and passes each accepted one to the registered sinks, then to stderr
 * unless that is switched off. All functions but the tag stripper share one State, created on
 * first use; its mutex guards the sink table, and the level and stderr switch are atomics.
 */
#include "Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace platform::log {
namespace {
struct State {
    std::mutex mutex;
    std::map<int, Sink> sinks;
    int nextId = 1;
    std::atomic<int> minLevel{static_cast<int>(Level::Info)};
    std::atomic<bool> toStderr{true};
    State() {
        const char *env = std::getenv("VERAN_LOG_LEVEL");
        if (env && std::strcmp(env, "debug") == 0)
            minLevel = static_cast<int>(Level::Debug);
    }
};
State &state() {
    static State s;
    return s;
}
const char *levelTag(Level l) {
    switch (l) {
    case Level::Debug: return "debug";
    case Level::Info: return "info";
    case Level::Warning: return "warning";
    case Level::Error: return "error";
    }
    return "";
}
} // namespace

void write(Level level, std::string_view text) {
    State &s = state();
    if (static_cast<int>(level) < s.minLevel.load())
        return;
    std::string line(text);
    std::map<int, Sink> sinks;
    {
        std::lock_guard lock(s.mutex);
        // Sinks run from a copy, outside the lock, so a sink may itself log or add and remove
        // sinks without deadlock. A sink removed meanwhile can still receive the current line.
        sinks = s.sinks;
    }
    for (auto &[id, sink] : sinks) {
        // A throwing sink must not break the caller or keep the line from the remaining sinks.
        try {
            sink(level, line);
        } catch (...) {
        }
    }
    if (s.toStderr.load()) {
        std::string plain = stripColourTags(line);
        std::fprintf(stderr, "[%s] %s\n", levelTag(level), plain.c_str());
    }
}

int addSink(Sink sink) {
    State &s = state();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks[id] = std::move(sink);
    return id;
}

void removeSink(int id) {
    State &s = state();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

void setMinimumLevel(Level level) { state().minLevel = static_cast<int>(level); }
void setStderrEnabled(bool enabled) { state().toStderr = enabled; }

std::string stripColourTags(std::string_view text) {
    static constexpr std::string_view tag = "^clr_0x";
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, tag.size(), tag) == 0) {
            // The tag runs through the next "|": "^clr_0xFF|Pump" becomes "Pump". Without a "|"
            // the text is kept as it stands.
            size_t end = text.find('|', i + tag.size());
            if (end != std::string_view::npos) {
                i = end + 1;
                continue;
            }
        }
        out.push_back(text[i++]);
    }
    return out;
}

} // namespace platform::log
