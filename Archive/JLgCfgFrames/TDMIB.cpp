/*
 * Connects to an archive database to read its day statistics, drop it, or delete samples by time.
 * GetDaysStats uses a short read-only transaction of its own, while ClearData leaves its work
 * pending in tr_ until Commit or Rollback, and destruction rolls back whatever is still pending.
 * ClearData handles two layouts: below version 10 one DELETE on a single table, otherwise day
 * tables that are dropped whole or have their sample chunks rewritten. Errors roll back and reach
 * the caller as exceptions.
 */
#include "TDMIB.h"

#include <chrono>

#include "Platform/Firebird/Firebird.h"

#include "Archive/ArchiveDb/ArchiveStore.h"
#include "Platform/Cp1251.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

#include <QApplication>
#include <QGuiApplication>

namespace {
// The hourglass while the server works, when there is a screen.
struct WaitCursor {
    // Qt stacks override cursors, so each set needs its own restore; nested scopes are fine. The
    // cast yields null without a QApplication, and a console process then skips both.
    WaitCursor() {
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() {
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            QGuiApplication::restoreOverrideCursor();
    }
};
} // namespace

TDMIB::TDMIB(std::string projectFolder, int32_t localStation)
    : projectFolder_(std::move(projectFolder)), localStation_(localStation),
      db_(std::make_unique<fb::Attachment>()) {}

TDMIB::~TDMIB() {
    Rollback();
}

std::string TDMIB::ConnectionString(const TDBIBCfg &cfg) const {
    return cfg.ClientConnectionString(projectFolder_, localStation_);
}

fb::Attachment &TDMIB::Database() { return *db_; }

void TDMIB::Connect(const TDBIBCfg &cfg) {
    WaitCursor wait;
    // The login is converted to CP1251 bytes, and character set NONE keeps the server from
    // transliterating text on this connection.
    db_->attach(ConnectionString(cfg), platform::toCp1251(cfg.UserName), platform::toCp1251(cfg.Password), "NONE");
}

void TDMIB::DropDB(const TDBIBCfg &cfg) {
    Connect(cfg);
    WaitCursor wait;
    db_->drop();
}

void TDMIB::Commit() {
    // A transaction already finished through the pointer from Transaction() is only released. If
    // the commit throws, tr_ stays set and Rollback can still end it.
    if (tr_ && tr_->active())
        tr_->commit();
    tr_.reset();
}

void TDMIB::Rollback() {
    if (tr_)
        tr_->rollback();
    tr_.reset();
}

void TDMIB::GetDaysStats(TListIBDayStats &list) {
    WaitCursor wait;
    fb::Transaction tr(*db_, fb::Access::ReadOnly);
    try {
        fb::Statement st(tr, "SELECT * FROM GET_DAYS_STATS");
        st.execute();
        while (st.fetch()) {
            TIBDayStat row;
            // A NULL day marks the summary row, whose day and times keep their zero defaults. Rows
            // are appended, so the list is not emptied first.
            row.Total = st.isNull(0);
            row.Count = static_cast<int32_t>(st.isNull(3) ? 0 : st.getInt(3));
            if (!row.Total) {
                row.Day = st.getDate(0).days - fb::kDateOfTDateTimeZero;
                // Milliseconds of the day become a fraction of a day: 43200000 gives 0.5, noon.
                row.First = (st.isNull(1) ? 0 : st.getInt(1)) / 86400000.0;
                row.Last = (st.isNull(2) ? 0 : st.getInt(2)) / 86400000.0;
            }
            list.push_back(row);
        }
        tr.commit();
    } catch (...) {
        tr.rollback();
        throw;
    }
}

namespace {

constexpr double kFileTimeOfTDateTimeZero = 109205.0; // days from 1601-01-01 to 1899-12-30
constexpr int64_t kTicksPerDayFt = 864000000000LL;

// Converts a TDateTime to 100 ns ticks since 1601, rounding to whole milliseconds first to remove
// floating-point noise. 0.5 gives 9435355200000 ms, hence 94353552000000000 ticks.
int64_t fileTimeOf(double dt) {
    return static_cast<int64_t>(std::llround((dt + kFileTimeOfTDateTimeZero) * 86400000.0)) * 10000;
}

constexpr std::chrono::seconds kClearLockTimeout(5);

std::string quoted(const std::string &name) {
    return "\"" + name + "\"";
}

} // namespace

void TDMIB::ClearData(const TDBIBCfg &cfg, int32_t version, double begin, double end, bool compress) {
    StatementCount = 0;
    Connect(cfg);
    WaitCursor wait;
    Rollback();
    // A table or rows another attachment holds (the running logger) are waited for a few seconds
    // at most; then the server's refusal is the answer instead of an endless wait.
    tr_ = std::make_unique<fb::Transaction>(*db_, fb::Access::ReadWrite, kClearLockTimeout);
    auto cancelled = [this] {
        if (Cancel && Cancel->load())
            throw std::runtime_error("Удаление данных прервано");
    };
    // The deleted range [lo, hi): before begin, at or after end, or between them.
    double lo = 0, hi = 0;
    // Zero means unbounded. With begin = 45000 alone, hi becomes 45000 and everything earlier
    // goes; with end alone, everything from end onwards goes; with neither, all data goes.
    if (begin != 0 && end != 0) {
        lo = begin;
        hi = end;
    } else if (begin != 0) {
        hi = begin;
    } else if (end != 0) {
        lo = end;
    }
    try {
        if (version < 10) {
            // One table: CLIENT_DATE and the milliseconds of the day; [begin, end).
            std::string where;
            fb::Params params;
            auto dayOf = [](double t) { return fb::Date{static_cast<int32_t>(std::floor(t)) + fb::kDateOfTDateTimeZero}; };
            // Together with dayOf this splits a time into date and milliseconds: 45000.25 is day
            // 45000 and 21600000 ms. The date is compared first, and the milliseconds matter only
            // on the boundary day.
            auto msOf = [](double t) { return static_cast<int64_t>(std::llround((t - std::floor(t)) * 86400000.0)); };
            if (lo != 0) {
                where = "(CLIENT_DATE > ? OR (CLIENT_DATE = ? AND CLIENT_TIME_MSEC >= ?))";
                params = {dayOf(lo), dayOf(lo), msOf(lo)};
            }
            if (hi != 0) {
                where += std::string(where.empty() ? "" : " AND ") +
                         "(CLIENT_DATE < ? OR (CLIENT_DATE = ? AND CLIENT_TIME_MSEC < ?))";
                params.insert(params.end(), {dayOf(hi), dayOf(hi), msOf(hi)});
            }
            ++StatementCount;
            tr_->execute("DELETE FROM DATA" + (where.empty() ? std::string() : " WHERE " + where), params);
            return;
        }
        // The extreme values stand for open bounds, so the overlap tests below need no special
        // cases.
        const int64_t from = lo != 0 ? fileTimeOf(lo) : INT64_MIN;
        const int64_t to = hi != 0 ? fileTimeOf(hi) : INT64_MAX;
        std::vector<archivedb::Day> days;
        {
            ++StatementCount;
            fb::Statement st(*tr_, "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                   "AND RDB$RELATION_NAME STARTING WITH 'DATA'");
            st.execute();
            while (st.fetch()) {
                std::string name = st.getText(0);
                // System tables pad names with blanks, which would make the comparison with
                // dayTableName fail.
                while (!name.empty() && name.back() == ' ')
                    name.pop_back();
                // Only names of the exact day-table form with a valid date.
                auto d = archivedb::parseDayTableName(name);
                if (d && archivedb::dayTableName(*d) == name)
                    days.push_back(*d);
            }
        }
        std::sort(days.begin(), days.end());
        for (const archivedb::Day &d : days) {
            // Checked once per day table. The exception is caught below, so the rollback also
            // undoes tables already dropped, DDL being transactional in Firebird.
            cancelled();
            const int64_t start = archivedb::dayStartFileTime(d);
            const int64_t stop = start + kTicksPerDayFt;
            if (stop <= from || start >= to)
                continue;
            const std::string table = quoted(archivedb::dayTableName(d));
            // Equality counts as covered: a range of exactly one day drops that table instead of
            // rewriting its chunks.
            if (from <= start && stop <= to) {
                ++StatementCount;
                tr_->execute("DROP TABLE " + table);
                continue;
            }
            // The chunks that hold samples of the range are rewritten or deleted.
            const uint32_t first = from <= start ? 0 : static_cast<uint32_t>((from - start) / archivedb::kTicksPerFbUnit);
            // Both limits are offsets within the day in the engine's time units, clamped to the
            // day when the range reaches beyond it.
            const uint32_t last = to >= stop ? fb::kTicksPerDay - 1
                                             : static_cast<uint32_t>((to - start) / archivedb::kTicksPerFbUnit);
            struct Old {
                int64_t id;
                fb::Time first;
                bool packed;
                std::string blob;
            };
            std::vector<Old> chunks;
            {
                ++StatementCount;
                fb::Statement st(*tr_, "SELECT PARAMID, CLIENT_TIME, PACKED, SAMPLES FROM " + table +
                                           " WHERE CLIENT_TIME <= ? AND LAST_TIME >= ?");
                // The limits go in crosswise: a chunk overlaps when it starts no later than last
                // and ends no earlier than first. All rows are read before the updates begin, so
                // these cannot disturb the cursor.
                st.setTime(0, fb::Time{last});
                st.setTime(1, fb::Time{first});
                st.execute();
                while (st.fetch())
                    chunks.push_back({st.getInt(0), st.getTime(1), st.getInt(2) != 0, st.getBlob(3)});
            }
            for (const Old &c : chunks) {
                std::vector<archivedb::Entry> entries, kept;
                if (!archivedb::decodeChunk(c.blob, c.packed, start, entries))
                    throw std::runtime_error("Повреждён блок отсчётов в таблице " + archivedb::dayTableName(d));
                for (const archivedb::Entry &e : entries)
                    if (e.recordTime < from || e.recordTime >= to)
                        kept.push_back(e);
                // The query is inclusive at its upper limit, so a chunk starting exactly at the
                // end of the range can come back with nothing to delete; it stays untouched.
                if (kept.size() == entries.size())
                    continue;
                ++StatementCount;
                if (kept.empty()) {
                    tr_->execute("DELETE FROM " + table + " WHERE PARAMID = ? AND CLIENT_TIME = ?", {c.id, c.first});
                    continue;
                }
                bool packed = false;
                std::string blob = archivedb::storedForm(kept, start, compress, packed);
                auto timeOf = [&](int64_t t) {
                    return fb::Time{static_cast<uint32_t>((t - start) / archivedb::kTicksPerFbUnit)};
                };
                // The row is found by its old start time, because CLIENT_TIME itself moves when
                // leading samples are removed. PACKED must match the blob made by the same
                // storedForm call, since decodeChunk relies on it.
                tr_->execute("UPDATE " + table +
                                 " SET CLIENT_TIME = ?, LAST_TIME = ?, QUAN = ?, PACKED = ?, SAMPLES = ?"
                                 " WHERE PARAMID = ? AND CLIENT_TIME = ?",
                             {timeOf(kept.front().recordTime), timeOf(kept.back().recordTime),
                              static_cast<int64_t>(kept.size()), static_cast<int64_t>(packed ? 1 : 0), blob, c.id,
                              c.first});
            }
        }
    } catch (...) {
        Rollback();
        throw;
    }
}
