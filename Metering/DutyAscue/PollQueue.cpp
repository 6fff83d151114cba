/*
 * Claims, finishes and requests controller polls by reading and updating rows of USPDS. Each
 * database method of TPollQueue opens its own short transaction from dm_, commits it before
 * returning, and turns an exception into a plain return value plus the text in error_. A poll runs
 * as WaitForSyncObject, SelectNextController, ReleaseSyncObject, the poll itself, then FinishPoll
 * under the lock again. The free functions below the class work in the caller's transaction
 * instead: they neither commit nor catch, so the caller decides on both.
 */
#include "PollQueue.h"

#include "DataModule.h"

#include <QUuid>
#include <cmath>

namespace dutyascue {

using journaldb::dbText;

// Pollers share a lock only if they derive the same name, and letter case is kept, so they must
// spell the path alike. "C:\Data\duty-1.fdb" gives "DutyAscueCDataduty1fdb".
std::string LockNameOf(const std::string &databasePath) {
    std::string name = "DutyAscue";
    for (char c : databasePath)
        if (c != '\\' && c != '/' && c != ':' && c != '-' && c != '.' && c != ' ')
            name += c;
    return name;
}

std::string NewOwnerId() {
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toStdString();
}

namespace {

fb::Value ts(double dt) {
    return fb::timestampOfDateTime(dt);
}

// Null and any other type come back as 0, which callers read as "no time". A DATE column is
// accepted too and gives midnight of that day.
double dateTimeOf(const fb::Value &v) {
    if (auto *t = std::get_if<fb::Timestamp>(&v))
        return fb::dateTimeOfTimestamp(*t);
    if (auto *d = std::get_if<fb::Date>(&v))
        return double(d->days - fb::kDateOfTDateTimeZero);
    return 0;
}

// Keeps a null column apart from a stored 0.
std::optional<int32_t> optInt(const fb::Value &v) {
    if (fb::isNull(v))
        return std::nullopt;
    return static_cast<int32_t>(fb::asInt(v));
}

// The claimable condition shared by every rule of the selection.
constexpr const char *kFree = "(POLL_STATE = 0 OR POLL_START_TIME < ? OR POLL_START_TIME IS NULL)";

// Returns the placeholders for an IN list and appends the ids to params in the same order; {5, 9}
// gives "?, ?". Parameters of placeholders that stand earlier in the statement must already be in
// params.
std::string idList(const std::vector<int32_t> &ids, fb::Params &params) {
    std::string list;
    for (int32_t id : ids) {
        list += list.empty() ? "?" : ", ?";
        params.push_back(int64_t(id));
    }
    return list;
}

} // namespace

TPollQueue::TPollQueue(TDM &dm, QueueSettings settings) : dm_(dm), s_(settings) {}

int TPollQueue::WaitForSyncObject(const std::string &name, const std::string &owner, int lifetimeSec, int waitMs) {
    try {
        TDM::Work w = dm_.IBTr();
        const std::vector<fb::Row> rows =
            w.query("SELECT UDF_RES FROM WAIT_FOR_SYNC_OBJ_PROC(?, ?, ?, ?)",
                    {dbText(name), dbText(owner), int64_t(lifetimeSec), int64_t(waitMs)});
        // A procedure that returns no row counts as 0, the same answer as a lock that is held.
        const int res = rows.empty() ? 0 : static_cast<int>(fb::asInt(rows[0][0], 0));
        w.commit();
        error_.clear();
        return res;
    } catch (const std::exception &e) {
        error_ = e.what();
        return 0;
    }
}

// The procedure's own answer is ignored; a failure shows only in LastError().
void TPollQueue::ReleaseSyncObject(const std::string &name, const std::string &owner, int waitSec) {
    try {
        TDM::Work w = dm_.IBTr();
        w.query("SELECT * FROM RELEASE_SYNC_OBJ_PROC(?, ?, ?)", {dbText(name), dbText(owner), int64_t(waitSec)});
        w.commit();
        error_.clear();
    } catch (const std::exception &e) {
        error_ = e.what();
    }
}

// Finds a candidate, then claims it with an UPDATE that repeats the condition that found it.
// Because -1 stands both for "nothing claimed" and for a database error, callers have to look at
// LastError() to tell them apart.
int32_t TPollQueue::SelectNextController(int32_t id) {
    const double now = dutyClock().Now();
    // Times are in days, so minutes are divided by 1440. With the default settings at 12:00, stale
    // is 11:00 and retry is 09:00.
    const double stale = now - s_.maxPollTimeMin / 1440.0;
    const double retry = now - s_.minPollRetryMin / 1440.0;
    const double today = std::floor(now);
    // The mode limits only the automatic choice; a controller named by id is still tried.
    if (id < 0 && s_.mode >= 2)
        return -1;
    try {
        TDM::Work w = dm_.IBTr();
        int32_t found = -1;
        std::string condition; // what made the row claimable, checked again by the claim
        fb::Params condParams;
        // A named controller is taken regardless of its priority or pending request. At 12:00 with
        // the defaults, a free row last polled well at 10:00 is refused, while a busy row whose
        // poll started at 10:30 is taken over as abandoned.
        if (id >= 0) {
            condition = "((POLL_STATE = 0 AND (LAST_GOOD_POLL_TIME IS NULL OR LAST_GOOD_POLL_TIME < ?)) OR "
                        "(POLL_STATE <> 0 AND POLL_START_TIME < ?))";
            condParams = {ts(retry), ts(stale)};
            fb::Params p{int64_t(id)};
            p.insert(p.end(), condParams.begin(), condParams.end());
            if (!w.query("SELECT ID_DOC_RECORD FROM USPDS WHERE ID_DOC_RECORD = ? AND " + condition, p).empty())
                found = id;
        } else {
            struct Rule {
                std::string where, order;
                fb::Params params;
            };
            // The rules are tried in order and the first one that yields a row ends the search, so
            // their order is the real priority. In each rule the parameters follow the
            // placeholders, with the one for kFree last.
            std::vector<Rule> rules;
            rules.push_back({"POLL_PRIORITY >= 0 AND FORCED_POLL_REQ > 0 AND " + std::string(kFree),
                             "FORCED_POLL_REQ DESC, FORCED_POLL_REQ_TIME ASC NULLS FIRST, POLL_PRIORITY DESC",
                             {ts(stale)}});
            // Mode 1 stops after the operators' requests; the two scheduled rules are left out.
            if (s_.mode != 1) {
                // Controllers not yet started today, highest priority first.
                rules.push_back({"POLL_PRIORITY >= 0 AND (POLL_START_TIME IS NULL OR POLL_START_TIME < ?) AND " +
                                     std::string(kFree),
                                 "POLL_PRIORITY DESC, LAST_GOOD_POLL_TIME DESC NULLS LAST, POLL_START_TIME ASC NULLS "
                                 "FIRST",
                                 {ts(today), ts(stale)}});
                // Repeat polls for controllers whose last start is older than the retry interval,
                // the longest without a good poll first. At 02:00 with 180 minutes the limit is
                // 23:00 yesterday, so this rule adds no rows to the previous one until later in
                // the day.
                rules.push_back({"POLL_PRIORITY >= 0 AND (POLL_START_TIME IS NULL OR POLL_START_TIME < ?) AND " +
                                     std::string(kFree),
                                 "LAST_GOOD_POLL_TIME ASC NULLS FIRST, POLL_START_TIME ASC NULLS FIRST, POLL_PRIORITY "
                                 "DESC",
                                 {ts(retry), ts(stale)}});
            }
            for (const Rule &r : rules) {
                const std::vector<fb::Row> rows =
                    w.query("SELECT FIRST 1 ID_DOC_RECORD FROM USPDS WHERE " + r.where + " ORDER BY " + r.order,
                            r.params);
                if (!rows.empty()) {
                    found = static_cast<int32_t>(fb::asInt(rows[0][0], -1));
                    condition = "(" + r.where + ")";
                    condParams = r.params;
                    break;
                }
            }
        }
        if (found < 0) {
            w.commit();
            error_.clear();
            return -1;
        }
        // The order must match the UPDATE: state, start time, port, record id, then the parameters
        // of the repeated condition.
        fb::Params p{int64_t(1), ts(now), int64_t(s_.port), int64_t(found)};
        p.insert(p.end(), condParams.begin(), condParams.end());
        const long changed = w.exec("UPDATE USPDS SET POLL_STATE = ?, POLL_START_TIME = ?, POLL_COM_PORT = ? "
                                    "WHERE ID_DOC_RECORD = ? AND " +
                                        condition,
                                    p);
        // Another poller changed the row after the SELECT. That is a lost race and not an error,
        // so error_ is cleared.
        if (changed != 1) {
            w.rollback();
            error_.clear();
            return -1;
        }
        w.commit();
        error_.clear();
        return found;
    } catch (const std::exception &e) {
        error_ = e.what();
        return -1;
    }
}

// start and end are written only for a request above 1; otherwise the caller's values stay. A
// missing row or a negative priority answers false.
bool TPollQueue::ReadForcedPollWindow(int32_t id, double &start, double &end) {
    try {
        TDM::Work w = dm_.IBTr();
        const std::vector<fb::Row> rows =
            w.query("SELECT FORCED_POLL_REQ, FORCED_POLL_HH_BEGIN_TIME, FORCED_POLL_HH_END_TIME FROM USPDS "
                    "WHERE ID_DOC_RECORD = ? AND POLL_PRIORITY >= 0",
                    {int64_t(id)});
        w.commit();
        error_.clear();
        if (rows.empty())
            return false;
        const int64_t req = fb::asInt(rows[0][0], 0);
        if (req > 1) {
            start = dateTimeOf(rows[0][1]);
            end = dateTimeOf(rows[0][2]);
        }
        return req > 0;
    } catch (const std::exception &e) {
        error_ = e.what();
        return false;
    }
}

bool TPollQueue::FinishPoll(int32_t id, int result) {
    const double now = dutyClock().Now();
    try {
        TDM::Work w = dm_.IBTr();
        const std::vector<fb::Row> rows =
            w.query("SELECT POLL_COM_PORT, POLL_START_TIME FROM USPDS WHERE ID_DOC_RECORD = ?", {int64_t(id)});
        // The port is the owner mark. If another poller has taken the row over in the meantime,
        // its claim must not be overwritten; the UPDATE below tests the port once more for the
        // same reason.
        if (rows.empty() || fb::isNull(rows[0][0]) || fb::asInt(rows[0][0]) != s_.port) {
            w.commit();
            error_.clear();
            return false;
        }
        const double start = dateTimeOf(rows[0][1]);
        // Whole seconds, rounded down. The small addend keeps binary rounding from losing one:
        // 89.9999999 becomes 90, not 89. A missing start or a clock set back gives 0.
        const int64_t duration = start > 0 ? std::max<int64_t>(0, std::llround(std::floor((now - start) * 86400.0 + 1e-6))) : 0;
        std::string sql = "UPDATE USPDS SET POLL_STATE = ?, POLL_DURATION_SEC = ?, POLL_RESULT = ?, FORCED_POLL_REQ = ?";
        // State 0 frees the row, and the request is cleared whatever the result was.
        // POLL_START_TIME stays, since the selection rules compare it later.
        fb::Params p{int64_t(0), duration, int64_t(result), int64_t(0)};
        // A result of 0 moves neither the good nor the bad time.
        if (result > 0) {
            sql += ", LAST_GOOD_POLL_TIME = ?";
            p.push_back(ts(now));
        } else if (result < 0) {
            sql += ", LAST_BAD_POLL_TIME = ?";
            p.push_back(ts(now));
        }
        sql += " WHERE ID_DOC_RECORD = ? AND POLL_COM_PORT = ?";
        p.push_back(int64_t(id));
        p.push_back(int64_t(s_.port));
        const long changed = w.exec(sql, p);
        w.commit();
        error_.clear();
        return changed == 1;
    } catch (const std::exception &e) {
        error_ = e.what();
        return false;
    }
}

long RequestPolls(fb::Transaction &tr, const std::vector<int32_t> &ids, int request, double now, double hhBegin,
                  double hhEnd) {
    // An empty list would produce "IN ()", which is not valid SQL.
    if (ids.empty())
        return 0;
    fb::Params p{int64_t(request)};
    std::string sql = "UPDATE USPDS SET FORCED_POLL_REQ = ?";
    // Withdrawing a request leaves the old request time in the row.
    if (request > 0) {
        sql += ", FORCED_POLL_REQ_TIME = ?";
        p.push_back(ts(now));
    }
    if (request == kRequestHalfHours) {
        sql += ", FORCED_POLL_HH_BEGIN_TIME = ?, FORCED_POLL_HH_END_TIME = ?";
        p.push_back(ts(hhBegin));
        p.push_back(ts(hhEnd));
    }
    // The ids have to be appended last, because their placeholders follow those of the SET list.
    sql += " WHERE ID_DOC_RECORD IN (" + idList(ids, p) + ")";
    return tr.execute(sql, p);
}

std::vector<PollRow> ReadPollRows(fb::Transaction &tr, const std::vector<int32_t> &ids) {
    fb::Params p;
    std::string sql = "SELECT ID_DOC_RECORD, POLL_PRIORITY, POLL_STATE, POLL_START_TIME, POLL_COM_PORT, "
                      "POLL_DURATION_SEC, POLL_RESULT, LAST_GOOD_POLL_TIME, LAST_BAD_POLL_TIME, FORCED_POLL_REQ, "
                      "FORCED_POLL_REQ_TIME, FORCED_POLL_HH_BEGIN_TIME, FORCED_POLL_HH_END_TIME FROM USPDS";
    if (!ids.empty())
        sql += " WHERE ID_DOC_RECORD IN (" + idList(ids, p) + ")";
    sql += " ORDER BY ID_DOC_RECORD";
    std::vector<PollRow> out;
    // Columns are read by position, so the SELECT list and the indexes 0 to 12 must change
    // together.
    for (const fb::Row &r : tr.query(sql, p)) {
        PollRow row;
        row.id = static_cast<int32_t>(fb::asInt(r[0]));
        row.priority = optInt(r[1]);
        row.state = static_cast<int32_t>(fb::asInt(r[2]));
        row.startTime = dateTimeOf(r[3]);
        row.comPort = static_cast<int32_t>(fb::asInt(r[4]));
        row.durationSec = static_cast<int32_t>(fb::asInt(r[5]));
        row.result = optInt(r[6]);
        row.lastGood = dateTimeOf(r[7]);
        row.lastBad = dateTimeOf(r[8]);
        row.request = static_cast<int32_t>(fb::asInt(r[9]));
        row.requestTime = dateTimeOf(r[10]);
        row.hhBegin = dateTimeOf(r[11]);
        row.hhEnd = dateTimeOf(r[12]);
        out.push_back(row);
    }
    return out;
}

// A missing row gives the same empty string as a controller without results. SavePollResultsXml
// writes this column.
std::string ReadPollResults(fb::Transaction &tr, int32_t id) {
    const std::vector<fb::Row> rows =
        tr.query("SELECT LAST_GOOD_POLL_RESULTS FROM USPDS WHERE ID_DOC_RECORD = ?", {int64_t(id)});
    return rows.empty() ? std::string() : fb::asText(rows[0][0]);
}

} // namespace dutyascue
