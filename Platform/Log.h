#pragma once
// The one logging unit of the system: libraries and programs write through it, never printf.
#include <functional>
#include <string>
#include <string_view>

namespace platform::log {

enum class Level { Debug = 0, Info = 1, Warning = 2, Error = 3 };

// Writes one line (UTF-8) to every sink; stderr gets it without colour tags.
void write(Level level, std::string_view text);
inline void debug(std::string_view t) { write(Level::Debug, t); }
inline void info(std::string_view t) { write(Level::Info, t); }
inline void warning(std::string_view t) { write(Level::Warning, t); }
inline void error(std::string_view t) { write(Level::Error, t); }

using Sink = std::function<void(Level, const std::string &)>;
// Adds a sink that receives every line; returns an id for removeSink.
int addSink(Sink sink);
void removeSink(int id);
// Lines below this level are dropped (default Info; VERAN_LOG_LEVEL=debug lowers it).
void setMinimumLevel(Level level);
// Whether lines also go to stderr (default on).
void setStderrEnabled(bool enabled);

// Removes colour tags "^clr_0x...|" that server log lines may carry.
std::string stripColourTags(std::string_view text);

} // namespace platform::log
