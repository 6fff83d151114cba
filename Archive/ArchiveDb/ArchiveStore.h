#pragma once
// Samples in the archive database: day tables, chunks of samples per parameter, their blobs.
// One ArchiveConnection per thread and database.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CommonUnits/DA_Types.h"
#include "Platform/Firebird/Firebird.h"

namespace archivedb {

// One stored sample: when it was recorded (UTC FILETIME) and the 15 stored bytes.
struct Entry {
    int64_t recordTime = 0;
    TArchiveSample sample{};
};

// A UTC calendar day.
struct Day {
    int year = 0, month = 0, day = 0;
    auto operator<=>(const Day &) const = default;
};

constexpr int64_t kTicksPerFbUnit = 1000; // engine times count 1/10000 s
constexpr size_t kEntrySize = 19;         // uint32 time of day (1/10000 s) + 15-byte sample

std::optional<Day> makeDay(int year, int month, int day);
Day dayOfFileTime(int64_t ft);
int64_t dayStartFileTime(const Day &d);
Day nextDay(const Day &d);
Day previousDay(const Day &d);
int32_t engineDate(const Day &d);
Day dayOfEngineDate(int32_t date);
// "DATA_yyyy_mm_dd" of a valid day.
std::string dayTableName(const Day &d);
std::optional<Day> parseDayTableName(std::string_view name);

// Blob of entries of one day (sorted by record time); zlib stream when packed.
std::string encodeChunk(const std::vector<Entry> &entries, int64_t dayStart, bool packed);
// The stored form: the zlib stream when compression is asked for and makes the blob smaller
// (packed is set then), else the raw entries.
std::string storedForm(const std::vector<Entry> &entries, int64_t dayStart, bool compress, bool &packed);
// Appends the entries of a blob; false when it is damaged.
bool decodeChunk(std::string_view blob, bool packed, int64_t dayStart, std::vector<Entry> &out);

// Reliable for the statistics and the "only good" searches.
inline bool isReliable(const TArchiveSample &s) { return s.PasspQuality < 5; }

struct Chunk {
    int32_t paramId = 0;
    std::vector<Entry> entries; // one day, ascending record time
};

class ArchiveConnection {
  public:
    ArchiveConnection(std::string connection, std::string user, std::string password);
    void open();
    void close() noexcept;
    bool isOpen() const { return db_.attached(); }
    fb::Attachment &db() { return db_; }

    // Day tables present, ascending (read again on refresh).
    const std::set<Day> &dayTables(bool refresh = false);
    bool hasDayTable(const Day &d);
    void ensureDayTable(const Day &d);
    void dropDayTable(const Day &d);

    // Writes chunks in one transaction; a chunk of the same parameter and first time replaces
    // the stored one (so that a replay writes nothing twice, and a growing chunk is rewritten).
    void writeChunks(const std::vector<Chunk> &chunks, bool compress);
    // Puts one entry in place of a stored entry of the same time, or adds it.
    void mergeEntry(int32_t paramId, const Entry &entry, bool packed);
    // Removes the entry of that record time; false when there was none.
    bool deleteEntry(int32_t paramId, int64_t recordTime, bool packed);

    // Entries of one parameter with begin <= record time <= end, ascending.
    std::vector<Entry> readRange(int32_t paramId, int64_t begin, int64_t end);
    // The same, handed over one day at a time; f answers false to stop (then false).
    bool visitRange(int32_t paramId, int64_t begin, int64_t end,
                    const std::function<bool(const std::vector<Entry> &)> &f);
    // The newest entry at or before t (left) / the oldest at or after t (right); bound limits
    // the search (0: none); onlyGood keeps reliable samples only.
    std::optional<Entry> findLeft(int32_t paramId, int64_t t, int64_t bound, bool onlyGood);
    std::optional<Entry> findRight(int32_t paramId, int64_t t, int64_t bound, bool onlyGood);
    std::optional<Entry> firstEntry(int32_t paramId);
    std::optional<Entry> lastEntry(int32_t paramId);

  private:
    std::vector<Entry> readDay(const Day &d, int32_t paramId, int64_t begin, int64_t end);
    std::string connection_, user_, password_;
    fb::Attachment db_;
    std::set<Day> days_;
    bool daysRead_ = false;
};

} // namespace archivedb
