/*
 * Keeps samples in one Firebird table per UTC day, where a row holds a run of one parameter's
 * entries as a blob beside the times of its first and last entry. Days are worked out as plain day
 * numbers, and times inside a blob count 1/10000 s from the start of the day. Writing makes a
 * missing day table first, then encodes the entries and replaces or inserts rows in one
 * transaction. Reading picks the rows whose time span meets the request, decodes them and filters
 * the entries exactly, one day at a time. The connection has to be opened first, and its calls
 * share a cached set of the day tables.
 */
#include "ArchiveStore.h"

#include "ArchiveDataSchema.h"
#include "Platform/InstallSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <zlib.h>

namespace archivedb {

namespace {

// FILETIME ticks last 100 ns, so a day has 86,400 * 10,000,000 of them.
constexpr int64_t kTicksPerDay = 864000000000LL;
constexpr int64_t kDaysFrom1601To1970 = 134774;
// Added to a day number counted from 1970, this gives the engine's date number, whose day 0 is
// 1858-11-17.
constexpr int64_t kEngineDateAt1970 = 40587;
// A day has 86,400 * 10,000 = 864,000,000 units numbered from 0, so the last one is 23:59:59.9999.
constexpr uint32_t kLastTimeOfDay = 863999999;

// Days since 1970-01-01 of a civil date and back (proleptic Gregorian).
int64_t daysFromCivil(int y, int m, int d) {
    // The year is taken to start in March, which puts the leap day at its end and lets one formula
    // give all month offsets. 1970-01-01 becomes month 10 of 1969 (March is 0): era 4, yoe 369,
    // doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    // Rounds down for negative years too, which keeps yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Undoes daysFromCivil step by step. Day number 0 gives era 4, doe 135080, yoe 369, doy 306 and mp
// 10, thus d = 1 and m = 1; January and February belong to the March year before, so y becomes
// 1969 + 1.
Day civilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Leap days are taken out before the division. For the last day of an era, 146096, this gives
    // 145999 / 365 = 399, while the plain division would give 400 and a year too many.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return Day{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

int64_t daysOf(const Day &d) { return daysFromCivil(d.year, d.month, d.day); }

// Cuts off what is finer than 1/10000 s: 12345 ticks after the day's start give 12. Times outside
// the day are clamped to its first or last unit; readDay relies on this when a range begins or
// ends on another day.
uint32_t timeOfDay(int64_t ft, int64_t dayStart) {
    int64_t t = (ft - dayStart) / kTicksPerFbUnit;
    return static_cast<uint32_t>(std::clamp<int64_t>(t, 0, kLastTimeOfDay));
}

} // namespace

std::optional<Day> makeDay(int year, int month, int day) {
    if (year < 1601 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    // A day past the end of its month passes the range check but rolls over in the conversion:
    // 2023-02-30 comes back as 2023-03-02, and the comparison refuses it.
    Day d = civilFromDays(daysFromCivil(year, month, day));
    if (d.year != year || d.month != month || d.day != day)
        return std::nullopt;
    return d;
}

Day dayOfFileTime(int64_t ft) {
    // Division rounds toward zero, so negative times need the shift to round down: -1 belongs to
    // 1600-12-31, not to 1601-01-01.
    int64_t days = ft >= 0 ? ft / kTicksPerDay : (ft - kTicksPerDay + 1) / kTicksPerDay;
    return civilFromDays(days - kDaysFrom1601To1970);
}

int64_t dayStartFileTime(const Day &d) { return (daysOf(d) + kDaysFrom1601To1970) * kTicksPerDay; }
// Stepping the day number carries over month and year ends without special cases, as from
// 2024-02-28 to 2024-02-29.
Day nextDay(const Day &d) { return civilFromDays(daysOf(d) + 1); }
Day previousDay(const Day &d) { return civilFromDays(daysOf(d) - 1); }
int32_t engineDate(const Day &d) { return static_cast<int32_t>(daysOf(d) + kEngineDateAt1970); }
Day dayOfEngineDate(int32_t date) { return civilFromDays(static_cast<int64_t>(date) - kEngineDateAt1970); }

std::string dayTableName(const Day &d) {
    // The name is pasted into SQL text by the callers, so a day that does not exist throws here
    // instead of naming an odd table.
    auto valid = makeDay(d.year, d.month, d.day);
    if (!valid)
        throw std::invalid_argument("invalid day");
    char buf[32];
    std::snprintf(buf, sizeof buf, "DATA_%04d_%02d_%02d", d.year, d.month, d.day);
    return buf;
}

std::optional<Day> parseDayTableName(std::string_view name) {
    // The system table pads relation names with blanks, which would spoil the length check.
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    if (name.size() != 15 || name.substr(0, 5) != "DATA_" || name[9] != '_' || name[12] != '_')
        return std::nullopt;
    auto num = [&](size_t at, size_t len) {
        int v = 0;
        for (size_t i = at; i < at + len; ++i) {
            // A character that is no digit yields -1, which makeDay refuses as year, month or day.
            // A table called DATA_2024_AB_01 is thus skipped and not taken for an error.
            if (name[i] < '0' || name[i] > '9')
                return -1;
            v = v * 10 + (name[i] - '0');
        }
        return v;
    };
    return makeDay(num(5, 4), num(10, 2), num(13, 2));
}

// Each entry takes 19 bytes: the time of day, then the sample. The date is not in the blob, so
// decodeChunk must be given the same dayStart. An entry of another day would be stored with a
// clamped time, hence one chunk must stay within one day.
std::string encodeChunk(const std::vector<Entry> &entries, int64_t dayStart, bool packed) {
    std::string raw(entries.size() * kEntrySize, '\0');
    char *p = raw.data();
    for (const Entry &e : entries) {
        uint32_t t = timeOfDay(e.recordTime, dayStart);
        std::memcpy(p, &t, 4);
        std::memcpy(p + 4, &e.sample, 15);
        p += kEntrySize;
    }
    if (!packed)
        return raw;
    // len goes in as the room available and comes back as the length used, hence the resize after
    // the call.
    uLongf len = compressBound(static_cast<uLong>(raw.size()));
    std::string out(len, '\0');
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &len, reinterpret_cast<const Bytef *>(raw.data()),
                  static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(len);
    return out;
}

// Encodes both ways when compression is asked for and keeps the smaller form; on equal size the
// raw one wins. The blob itself does not tell which form it has, so the caller must store packed
// along with it.
std::string storedForm(const std::vector<Entry> &entries, int64_t dayStart, bool compress, bool &packed) {
    std::string raw = encodeChunk(entries, dayStart, false);
    packed = false;
    if (!compress)
        return raw;
    std::string z = encodeChunk(entries, dayStart, true);
    if (z.size() >= raw.size())
        return raw;
    packed = true;
    return z;
}

// Both failure paths, a bad zlib stream and a size that is no multiple of 19, return before out is
// touched, so entries gathered from earlier blobs stay as they were. An empty raw blob is valid
// and adds nothing.
bool decodeChunk(std::string_view blob, bool packed, int64_t dayStart, std::vector<Entry> &out) {
    std::string inflated;
    std::string_view raw = blob;
    if (packed) {
        // zlib reads the allocator fields in inflateInit; zero selects its defaults.
        z_stream zs{};
        if (inflateInit(&zs) != Z_OK)
            return false;
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(blob.data()));
        zs.avail_in = static_cast<uInt>(blob.size());
        inflated.resize(std::max<size_t>(blob.size() * 4, 256));
        int rc;
        for (;;) {
            // The resize below may move the buffer, so the output position is worked out anew from
            // total_out on each round.
            zs.next_out = reinterpret_cast<Bytef *>(inflated.data() + zs.total_out);
            zs.avail_out = static_cast<uInt>(inflated.size() - zs.total_out);
            rc = inflate(&zs, Z_NO_FLUSH);
            if (rc == Z_STREAM_END)
                break;
            // Z_BUF_ERROR only says that no progress was possible; whether room or input ran out
            // is decided below.
            if (rc != Z_OK && rc != Z_BUF_ERROR) {
                inflateEnd(&zs);
                return false;
            }
            // A full buffer is doubled and inflating goes on. If there is room left but no input,
            // the stream ended before its end mark, so the blob is cut short.
            if (zs.avail_out == 0)
                inflated.resize(inflated.size() * 2);
            else if (zs.avail_in == 0) {
                inflateEnd(&zs);
                return false;
            }
        }
        inflated.resize(zs.total_out);
        inflateEnd(&zs);
        raw = inflated;
    }
    if (raw.size() % kEntrySize)
        return false;
    const size_t n = raw.size() / kEntrySize;
    out.reserve(out.size() + n);
    const char *p = raw.data();
    for (size_t i = 0; i < n; ++i, p += kEntrySize) {
        Entry e;
        uint32_t t;
        std::memcpy(&t, p, 4);
        e.recordTime = dayStart + static_cast<int64_t>(t) * kTicksPerFbUnit;
        std::memcpy(&e.sample, p + 4, 15);
        out.push_back(e);
    }
    return true;
}

// ---- connection ----

ArchiveConnection::ArchiveConnection(std::string connection, std::string user, std::string password)
    : connection_(std::move(connection)), user_(std::move(user)), password_(std::move(password)) {}

void ArchiveConnection::open() {
    // Opening twice does no harm: an attached connection keeps its cached day tables.
    if (db_.attached())
        return;
    db_.attach(connection_, user_, password_, "NONE");
    daysRead_ = false;
}

void ArchiveConnection::close() noexcept {
    db_.detach();
    // Tables may come and go while detached, so the next use has to read the list again.
    daysRead_ = false;
}

// The result refers to the member set, which a later refresh empties and fills again. Callers that
// walk it while calling other methods therefore take a copy.
const std::set<Day> &ArchiveConnection::dayTables(bool refresh) {
    if (daysRead_ && !refresh)
        return days_;
    fb::Transaction tr(db_, fb::Access::ReadOnly);
    // STARTING WITH takes the underscore literally, unlike LIKE. Other tables with this prefix are
    // dropped by parseDayTableName.
    fb::Statement st(tr, "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'DATA_'");
    st.execute();
    days_.clear();
    while (st.fetch())
        if (auto d = parseDayTableName(st.getText(0)))
            days_.insert(*d);
    tr.commit();
    daysRead_ = true;
    return days_;
}

bool ArchiveConnection::hasDayTable(const Day &d) {
    // A day in the cache costs no query. Only a miss reads the list again, which finds tables made
    // by other connections in the meantime.
    if (dayTables().count(d))
        return true;
    return dayTables(true).count(d) > 0;
}

void ArchiveConnection::ensureDayTable(const Day &d) {
    if (hasDayTable(d))
        return;
    const std::string name = dayTableName(d);
    try {
        db_.execImmediate(dayTableDdl(name));
        // The grant has a handler of its own: if it fails, the table is still there and can be
        // written, so the error must not reach the outer handler.
        try {
            db_.execImmediate("GRANT SELECT ON " + name + " TO " + install::readerUser());
        } catch (const fb::Error &) {
        }
    } catch (const fb::Error &) {
        // Another writer may have made it meanwhile.
        if (!dayTables(true).count(d))
            throw;
    }
    days_.insert(d);
}

void ArchiveConnection::dropDayTable(const Day &d) {
    // Throws on failure, before the day is taken out of the cache.
    db_.execImmediate("DROP TABLE " + dayTableName(d));
    days_.erase(d);
}

// The day comes from a chunk's first entry and the stored span from its first and last, so entries
// must be ascending and of one day.
void ArchiveConnection::writeChunks(const std::vector<Chunk> &chunks, bool compress) {
    if (chunks.empty())
        return;
    // Group by day: one statement per day table.
    std::vector<const Chunk *> sorted;
    for (const Chunk &c : chunks)
        if (!c.entries.empty())
            sorted.push_back(&c);
    // The sort must be stable: of two chunks with the same parameter and first time, the one given
    // later is also written later and remains.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Chunk *a, const Chunk *b) {
        return dayOfFileTime(a->entries.front().recordTime) < dayOfFileTime(b->entries.front().recordTime);
    });
    // All tables are made before the transaction begins, since the statements below are prepared
    // against them.
    for (const Chunk *c : sorted)
        ensureDayTable(dayOfFileTime(c->entries.front().recordTime));
    fb::Transaction tr(db_);
    std::optional<Day> current;
    std::unique_ptr<fb::Statement> st;
    for (const Chunk *c : sorted) {
        const Day d = dayOfFileTime(c->entries.front().recordTime);
        // A new statement is prepared only when the day changes; after the sort this happens once
        // per table.
        if (!current || *current != d) {
            st = std::make_unique<fb::Statement>(tr, "UPDATE OR INSERT INTO " + dayTableName(d) +
                                                     " (PARAMID, CLIENT_TIME, LAST_TIME, QUAN, PACKED, SAMPLES)"
                                                     " VALUES (?, ?, ?, ?, ?, ?) MATCHING (PARAMID, CLIENT_TIME)");
            current = d;
        }
        const int64_t start = dayStartFileTime(d);
        st->setInt(0, c->paramId);
        st->setTime(1, fb::Time{timeOfDay(c->entries.front().recordTime, start)});
        st->setTime(2, fb::Time{timeOfDay(c->entries.back().recordTime, start)});
        st->setInt(3, static_cast<int64_t>(c->entries.size()));
        bool packed = false;
        std::string blob = storedForm(c->entries, start, compress, packed);
        // Records the form really chosen, which may be raw although compress was set.
        st->setInt(4, packed ? 1 : 0);
        st->setBlob(5, blob);
        st->execute();
    }
    st.reset();
    tr.commit();
}

namespace {
// first is the row's CLIENT_TIME as read, kept as the key for deleting the old row after the
// entries have changed.
struct StoredChunk {
    uint32_t first;
    bool packed;
    std::vector<Entry> entries;
};
} // namespace

// Reads the row whose span covers the time, changes its entries in memory and writes it back in
// the same transaction. With entries at 100, 200 and 300, merging 250 gives one row of four. If no
// row covers the time, the entry becomes a row of its own with equal first and last time. packed
// only asks for compression.
void ArchiveConnection::mergeEntry(int32_t paramId, const Entry &entry, bool packed) {
    const Day d = dayOfFileTime(entry.recordTime);
    ensureDayTable(d);
    const std::string table = dayTableName(d);
    const int64_t start = dayStartFileTime(d);
    const uint32_t t = timeOfDay(entry.recordTime, start);
    fb::Transaction tr(db_);
    fb::Statement sel(tr, "SELECT FIRST 1 CLIENT_TIME, PACKED, SAMPLES FROM " + table +
                          " WHERE PARAMID = ? AND CLIENT_TIME <= ? AND LAST_TIME >= ? ORDER BY CLIENT_TIME DESC");
    sel.setInt(0, paramId);
    sel.setTime(1, fb::Time{t});
    sel.setTime(2, fb::Time{t});
    sel.execute();
    std::vector<Entry> entries;
    std::optional<uint32_t> oldFirst;
    if (sel.fetch()) {
        oldFirst = sel.getTime(0).ticks;
        const bool oldPacked = sel.getInt(1) != 0;
        std::string blob = sel.getBlob(2);
        // Thrown before anything in the table is changed.
        if (!decodeChunk(blob, oldPacked, start, entries))
            throw std::runtime_error("damaged sample blob in " + table);
        while (sel.fetch()) {
        }
    }
    Entry e = entry;
    // Brings the time to the precision of decoded entries; otherwise the comparison for equal
    // times below would miss a stored entry.
    e.recordTime = start + static_cast<int64_t>(t) * kTicksPerFbUnit;
    // Finds the first entry not older than the new one, so an insertion there keeps the ascending
    // order that the stored span depends on.
    auto at = std::find_if(entries.begin(), entries.end(), [&](const Entry &x) { return x.recordTime >= e.recordTime; });
    if (at != entries.end() && at->recordTime == e.recordTime)
        *at = e;
    else
        entries.insert(at, e);
    if (oldFirst) {
        fb::Statement del(tr, "DELETE FROM " + table + " WHERE PARAMID = ? AND CLIENT_TIME = ?");
        del.setInt(0, paramId);
        del.setTime(1, fb::Time{*oldFirst});
        del.execute();
    }
    fb::Statement ins(tr, "UPDATE OR INSERT INTO " + table +
                          " (PARAMID, CLIENT_TIME, LAST_TIME, QUAN, PACKED, SAMPLES) VALUES (?, ?, ?, ?, ?, ?)"
                          " MATCHING (PARAMID, CLIENT_TIME)");
    ins.setInt(0, paramId);
    ins.setTime(1, fb::Time{timeOfDay(entries.front().recordTime, start)});
    ins.setTime(2, fb::Time{timeOfDay(entries.back().recordTime, start)});
    ins.setInt(3, static_cast<int64_t>(entries.size()));
    bool stored = false;
    std::string form = storedForm(entries, start, packed, stored);
    ins.setInt(4, stored ? 1 : 0);
    ins.setBlob(5, form);
    ins.execute();
    tr.commit();
}

// Takes the entry out of each row that covers the time and writes the rest of the row back. A
// missing day table means there is nothing to delete, and none is made for it.
bool ArchiveConnection::deleteEntry(int32_t paramId, int64_t recordTime, bool compress) {
    const Day d = dayOfFileTime(recordTime);
    if (!hasDayTable(d))
        return false;
    const std::string table = dayTableName(d);
    const int64_t start = dayStartFileTime(d);
    const uint32_t t = timeOfDay(recordTime, start);
    fb::Transaction tr(db_);
    fb::Statement sel(tr, "SELECT CLIENT_TIME, PACKED, SAMPLES FROM " + table +
                          " WHERE PARAMID = ? AND CLIENT_TIME <= ? AND LAST_TIME >= ?");
    sel.setInt(0, paramId);
    sel.setTime(1, fb::Time{t});
    sel.setTime(2, fb::Time{t});
    sel.execute();
    // All rows are fetched and decoded before the first change, so the cursor does not run over
    // rows being rewritten and a damaged blob throws with nothing deleted.
    std::vector<StoredChunk> hits;
    while (sel.fetch()) {
        StoredChunk c{sel.getTime(0).ticks, sel.getInt(1) != 0, {}};
        std::string blob = sel.getBlob(2);
        if (!decodeChunk(blob, c.packed, start, c.entries))
            throw std::runtime_error("damaged sample blob in " + table);
        hits.push_back(std::move(c));
    }
    bool removed = false;
    // Cut to stored precision: a time 12345 ticks into the day matches the entry decoded as 12000.
    const int64_t key = start + static_cast<int64_t>(t) * kTicksPerFbUnit;
    for (StoredChunk &c : hits) {
        auto it = std::remove_if(c.entries.begin(), c.entries.end(), [&](const Entry &e) { return e.recordTime == key; });
        if (it == c.entries.end())
            continue;
        c.entries.erase(it, c.entries.end());
        removed = true;
        fb::Statement del(tr, "DELETE FROM " + table + " WHERE PARAMID = ? AND CLIENT_TIME = ?");
        del.setInt(0, paramId);
        del.setTime(1, fb::Time{c.first});
        del.execute();
        // A row whose only entry was removed is not written back.
        if (c.entries.empty())
            continue;
        fb::Statement ins(tr, "INSERT INTO " + table +
                              " (PARAMID, CLIENT_TIME, LAST_TIME, QUAN, PACKED, SAMPLES) VALUES (?, ?, ?, ?, ?, ?)");
        ins.setInt(0, paramId);
        // The span is taken anew, as the removed entry may have been at either end: without 100,
        // the entries 100, 200, 300 become a row that starts at 200.
        ins.setTime(1, fb::Time{timeOfDay(c.entries.front().recordTime, start)});
        ins.setTime(2, fb::Time{timeOfDay(c.entries.back().recordTime, start)});
        ins.setInt(3, static_cast<int64_t>(c.entries.size()));
        bool stored = false;
        std::string form = storedForm(c.entries, start, compress, stored);
        ins.setInt(4, stored ? 1 : 0);
        ins.setBlob(5, form);
        ins.execute();
    }
    tr.commit();
    return removed;
}

// The query selects whole rows by their span, so the decoded entries can reach beyond begin and
// end; the loop at the end cuts them exactly.
std::vector<Entry> ArchiveConnection::readDay(const Day &d, int32_t paramId, int64_t begin, int64_t end) {
    std::vector<Entry> out;
    if (!hasDayTable(d))
        return out;
    const int64_t start = dayStartFileTime(d);
    fb::Transaction tr(db_, fb::Access::ReadOnly);
    fb::Statement st(tr, "SELECT PACKED, SAMPLES FROM " + dayTableName(d) +
                         " WHERE PARAMID = ? AND CLIENT_TIME <= ? AND LAST_TIME >= ? ORDER BY CLIENT_TIME");
    st.setInt(0, paramId);
    st.setTime(1, fb::Time{timeOfDay(end, start)});
    st.setTime(2, fb::Time{timeOfDay(begin, start)});
    st.execute();
    std::vector<Entry> all;
    while (st.fetch()) {
        const bool packed = st.getInt(0) != 0;
        std::string blob = st.getBlob(1);
        if (!decodeChunk(blob, packed, start, all))
            throw std::runtime_error("damaged sample blob in " + dayTableName(d));
    }
    tr.commit();
    // Rows come ordered by first time, but their spans may overlap, as 100 to 300 and 200 to 400
    // do. The stable sort then keeps entries of equal time in row order, and the loop below takes
    // the first of them.
    if (!std::is_sorted(all.begin(), all.end(), [](const Entry &a, const Entry &b) { return a.recordTime < b.recordTime; }))
        std::stable_sort(all.begin(), all.end(),
                         [](const Entry &a, const Entry &b) { return a.recordTime < b.recordTime; });
    out.reserve(all.size());
    for (const Entry &e : all)
        if (e.recordTime >= begin && e.recordTime <= end && (out.empty() || out.back().recordTime != e.recordTime))
            out.push_back(e);
    return out;
}

std::vector<Entry> ArchiveConnection::readRange(int32_t paramId, int64_t begin, int64_t end) {
    std::vector<Entry> out;
    visitRange(paramId, begin, end, [&](const std::vector<Entry> &part) {
        out.insert(out.end(), part.begin(), part.end());
        return true;
    });
    return out;
}

// Days without a table are passed over. A day that has a table but no entry in the range still
// calls f, with an empty vector. A range with end before begin counts as done.
bool ArchiveConnection::visitRange(int32_t paramId, int64_t begin, int64_t end,
                                   const std::function<bool(const std::vector<Entry> &)> &f) {
    if (end < begin)
        return true;
    const Day last = dayOfFileTime(end);
    // A copy, because readDay and f may cause the cached set to be read again, which would
    // invalidate the iterator.
    const std::set<Day> days = dayTables();
    for (auto it = days.lower_bound(dayOfFileTime(begin)); it != days.end() && *it <= last; ++it)
        if (!f(readDay(*it, paramId, begin, end)))
            return false;
    return true;
}

// Goes back day by day from the day of t and, within a day, from the newest entry. The list is
// read again first, and copied for the same reason as in visitRange.
std::optional<Entry> ArchiveConnection::findLeft(int32_t paramId, int64_t t, int64_t bound, bool onlyGood) {
    const std::set<Day> days = dayTables(true);
    const int64_t lower = bound > 0 ? t - bound : INT64_MIN;
    // upper_bound with the step back inside the loop begins at the day of t if it has a table,
    // else at the nearest earlier one.
    for (auto it = days.upper_bound(dayOfFileTime(t)); it != days.begin();) {
        --it;
        const int64_t start = dayStartFileTime(*it);
        // Stops at a day that ends before the window. With t at noon on the 10th and a bound of 24
        // hours, lower is noon on the 9th: the 9th is searched from noon, the 8th no more.
        if (start + kTicksPerDay <= lower)
            break;
        std::vector<Entry> part = readDay(*it, paramId, std::max(start, lower), t);
        for (auto e = part.rbegin(); e != part.rend(); ++e)
            if (!onlyGood || isReliable(e->sample))
                return *e;
    }
    return std::nullopt;
}

// The mirror of findLeft: days and entries are taken in ascending order, and the search ends at
// the first day that starts after upper.
std::optional<Entry> ArchiveConnection::findRight(int32_t paramId, int64_t t, int64_t bound, bool onlyGood) {
    const std::set<Day> days = dayTables(true);
    const int64_t upper = bound > 0 ? t + bound : INT64_MAX;
    for (auto it = days.lower_bound(dayOfFileTime(t)); it != days.end(); ++it) {
        const int64_t start = dayStartFileTime(*it);
        if (start > upper)
            break;
        // The day's last tick is its end, so midnight of the next day is left to the next table.
        std::vector<Entry> part = readDay(*it, paramId, t, std::min(start + kTicksPerDay - 1, upper));
        for (const Entry &e : part)
            if (!onlyGood || isReliable(e.sample))
                return e;
    }
    return std::nullopt;
}

// Half of INT64_MIN lies before all day tables and still leaves room for the subtractions in
// dayOfFileTime and timeOfDay, which would overflow with INT64_MIN itself.
std::optional<Entry> ArchiveConnection::firstEntry(int32_t paramId) { return findRight(paramId, INT64_MIN / 2, 0, false); }
std::optional<Entry> ArchiveConnection::lastEntry(int32_t paramId) { return findLeft(paramId, INT64_MAX / 2, 0, false); }

} // namespace archivedb
