/*
 * Wraps the Firebird C client library in a Connection with one attachment and at most one open
 * transaction. query starts a transaction when none is open and leaves it open, so the caller ends
 * it with commit or rollback; execImmediate commits by itself. Statements are prepared once, kept
 * by their SQL text and run again with new parameters, and they are dropped before the attachment
 * goes. Failures of the library are turned into FbError, which carries the message, the first
 * error code and a flag for a lost connection.
 */
#include "FbClient.h"

#include <cstring>
#include <ibase.h>
#include <memory>

namespace fb {

// A double loses its fraction (2.9 gives 2). Text is read by stoll, which accepts a leading number
// ("12abc" gives 12) and throws on no number or on overflow; both then give def, as do NULL and
// the date types.
int64_t asInt(const Value &v, int64_t def) {
    if (auto p = std::get_if<int64_t>(&v))
        return *p;
    if (auto p = std::get_if<double>(&v))
        return static_cast<int64_t>(*p);
    if (auto p = std::get_if<std::string>(&v)) {
        try {
            return std::stoll(*p);
        } catch (...) {
        }
    }
    return def;
}

// Unlike asInt, this does not parse text: a string gives def.
double asDouble(const Value &v, double def) {
    if (auto p = std::get_if<double>(&v))
        return *p;
    if (auto p = std::get_if<int64_t>(&v))
        return static_cast<double>(*p);
    return def;
}

// Only text and integers have a text form here; a double, a date or NULL gives an empty string.
std::string asText(const Value &v) {
    if (auto p = std::get_if<std::string>(&v))
        return *p;
    if (auto p = std::get_if<int64_t>(&v))
        return std::to_string(*p);
    return {};
}

// Codes after which the attachment itself is considered gone, as opposed to errors of a single
// statement. They set the lost flag of FbError.
bool isConnectionError(long code) {
    switch (code) {
    case isc_bad_db_handle:
    case isc_io_error:
    case isc_unavailable:
    case isc_shutdown:
    case isc_conn_lost:
    case isc_network_error:
    case isc_net_connect_err:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_lost_db_connection:
    case isc_att_shutdown:
        return true;
    default:
        return false;
    }
}

std::string statusText(const intptr_t *status) {
    std::string text;
    char buf[1024];
    const ISC_STATUS *p = status;
    // fb_interpret moves p to the next message at each call and returns 0 after the last, so a
    // chain of errors becomes one line per message.
    while (fb_interpret(buf, sizeof(buf), &p)) {
        if (!text.empty())
            text += "\n";
        text += buf;
    }
    return text;
}

namespace {
// A status vector that starts with 1 (isc_arg_gds) holds the main error code in its second
// element; anything else gives 0.
long firstCode(const ISC_STATUS *status) {
    return status[0] == 1 ? static_cast<long>(status[1]) : 0;
}

bool anyConnectionCode(const ISC_STATUS *status) {
    // Walk the status vector: clusters of (kind, value[, value]).
    for (int i = 0; i < ISC_STATUS_LENGTH - 1 && status[i] != isc_arg_end;) {
        ISC_STATUS kind = status[i];
        // All codes are tested, not just the first, because a network error can stand behind a
        // more general one.
        if (kind == isc_arg_gds && isConnectionError(static_cast<long>(status[i + 1])))
            return true;
        // A counted string takes three elements (kind, length, pointer), the other kinds two. A
        // wrong step would read a value as a kind.
        i += (kind == isc_arg_cstring) ? 3 : 2;
    }
    return false;
}

// An entry is the tag, one length byte and the bytes. The length has to fit that byte, so longer
// values are cut to 255 bytes in both places.
void addDpbString(std::string &dpb, char tag, const std::string &value) {
    dpb.push_back(tag);
    dpb.push_back(static_cast<char>(std::min<size_t>(value.size(), 255)));
    dpb.append(value.substr(0, 255));
}

// XSQLDA is a C structure with a trailing array of variable length, so it is laid out in a raw
// zeroed buffer sized for n columns. sqln is the capacity given here; sqld is the number the
// server reports, which may be greater.
struct Sqlda {
    explicit Sqlda(int n) {
        // The structure always contains one element, so zero columns still need room for one.
        n = std::max(n, 1);
        buf.reset(new char[XSQLDA_LENGTH(n)]);
        std::memset(buf.get(), 0, XSQLDA_LENGTH(n));
        da()->version = SQLDA_VERSION1;
        da()->sqln = static_cast<ISC_SHORT>(n);
    }
    XSQLDA *da() { return reinterpret_cast<XSQLDA *>(buf.get()); }
    std::unique_ptr<char[]> buf;
};

// Storage for one bound or fetched column.
struct Cell {
    std::vector<char> data;
    // The library's NULL indicator: negative means NULL, 0 means that data holds a value.
    short ind = 0;
};
} // namespace

Connection::Connection() = default;
// A transaction still open at this point is rolled back by detach, so uncommitted work is lost.
Connection::~Connection() {
    detach();
}

// Always throws. The whole status vector is searched for connection codes, while the reported code
// is the first one.
void Connection::raise(const intptr_t *status, const std::string &context) {
    std::string text = statusText(status);
    if (!context.empty())
        text = context + ": " + text;
    bool lost = anyConnectionCode(status);
    throw FbError(text, firstCode(status), lost);
}

// An earlier attachment is closed first, so after a failed attach the object is detached. The name
// and credentials are stored only on success; setForcedWrites uses them later.
void Connection::attach(const std::string &database, const std::string &user, const std::string &password) {
    detach();
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    if (!user.empty())
        addDpbString(dpb, isc_dpb_user_name, user);
    if (!password.empty())
        addDpbString(dpb, isc_dpb_password, password);
    // With character set NONE the server passes text bytes through without converting them.
    addDpbString(dpb, isc_dpb_lc_ctype, "NONE");
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    if (isc_attach_database(status, 0, database.c_str(), &db, static_cast<short>(dpb.size()), dpb.data())) {
        std::string text = statusText(status);
        // A failure to attach is reported as a lost connection whatever its code, a refused
        // password included.
        throw FbError(text, firstCode(status), true);
    }
    db_ = db;
    database_ = database;
    user_ = user;
    password_ = password;
}

void Connection::create(const std::string &database, const std::string &user, const std::string &password, int pageSize,
                        const std::string &charset) {
    detach();
    auto quote = [](const std::string &s) {
        std::string r = "'";
        for (char c : s) {
            if (c == '\'')
                r += "''";
            else
                r += c;
        }
        return r + "'";
    };
    std::string sql = "CREATE DATABASE " + quote(database);
    if (!user.empty())
        sql += " USER " + quote(user);
    if (!password.empty())
        sql += " PASSWORD " + quote(password);
    sql += " PAGE_SIZE " + std::to_string(pageSize) + " DEFAULT CHARACTER SET " + charset;
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // CREATE DATABASE runs without an attachment or a transaction, hence the zero handles. On
    // success db holds an attachment to the new database, which this object takes over.
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(), SQL_DIALECT_V6, nullptr))
        throw FbError(statusText(status), firstCode(status), false);
    db_ = db;
    database_ = database;
    user_ = user;
    password_ = password;
}

// The order is statements, transaction, attachment, since the first two belong to the attachment.
// Errors are ignored and the handles cleared in any case, so it can be called on a broken or
// already closed connection.
void Connection::detach() noexcept {
    clearStatements();
    ISC_STATUS_ARRAY status{};
    if (tr_) {
        isc_rollback_transaction(status, &tr_);
        tr_ = 0;
    }
    if (db_) {
        if (isc_detach_database(status, &db_))
            db_ = 0;
        db_ = 0;
    }
}

void Connection::drop() {
    if (!db_)
        return;
    // Statements and the transaction have to be released before the database can be dropped. When
    // the drop fails, db_ keeps its handle and the error is thrown.
    clearStatements();
    rollback();
    ISC_STATUS_ARRAY status{};
    if (isc_drop_database(status, &db_))
        raise(status, "drop database");
    db_ = 0;
}

bool Connection::ping() noexcept {
    if (!db_)
        return false;
    ISC_STATUS_ARRAY status{};
    // A small information request that needs no transaction, so a ping does not disturb the one
    // that may be open.
    char items[] = {isc_info_ods_version, isc_info_end};
    char result[64];
    if (isc_database_info(status, &db_, sizeof(items), items, sizeof(result), result))
        return false;
    return true;
}

// Does nothing when a transaction is already open, so callers join the current one.
void Connection::start() {
    if (tr_)
        return;
    if (!db_)
        throw FbError("Нет подключения к БД", isc_bad_db_handle, true);
    // Read committed with rec_version reads the newest committed version of a row instead of
    // stopping at an uncommitted one. With wait, a write that meets another transaction's change
    // waits for its outcome.
    static char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait};
    ISC_STATUS_ARRAY status{};
    if (isc_start_transaction(status, &tr_, 1, &db_, static_cast<unsigned short>(sizeof(tpb)), tpb)) {
        tr_ = 0;
        raise(status, {});
    }
}

void Connection::commit() {
    if (!tr_)
        return;
    ISC_STATUS_ARRAY status{};
    // On failure tr_ is kept, so the transaction still exists and the caller can roll it back.
    if (isc_commit_transaction(status, &tr_))
        raise(status, {});
    tr_ = 0;
}

void Connection::commitRetaining() {
    if (!tr_)
        return;
    ISC_STATUS_ARRAY status{};
    // Makes the work permanent but keeps the transaction and its handle, so tr_ is not cleared.
    if (isc_commit_retaining(status, &tr_))
        raise(status, {});
}

void Connection::rollback() noexcept {
    if (!tr_)
        return;
    ISC_STATUS_ARRAY status{};
    // A refused rollback, for example on a dead connection, still clears the handle, so that start
    // can begin a new transaction.
    if (isc_rollback_transaction(status, &tr_))
        tr_ = 0;
    tr_ = 0;
}

// Prepared statements are dropped first because they could hold the objects that the SQL changes.
// If a transaction is already open, the statement joins it, and the commit or rollback here also
// covers the caller's earlier work.
void Connection::execImmediate(const std::string &sql) {
    clearStatements();
    start();
    ISC_STATUS_ARRAY status{};
    if (isc_dsql_execute_immediate(status, &db_, &tr_, 0, sql.c_str(), SQL_DIALECT_V6, nullptr)) {
        // The error is built by hand because raise would throw before the rollback below.
        std::string text = statusText(status);
        bool lost = anyConnectionCode(status);
        long code = firstCode(status);
        rollback();
        throw FbError(text, code, lost);
    }
    commit();
}

void Connection::setForcedWrites(bool on) {
    // Forced writes are a database property set through an attachment with the flag in its DPB.
    std::string dpb(1, static_cast<char>(isc_dpb_version1));
    if (!user_.empty())
        addDpbString(dpb, isc_dpb_user_name, user_);
    if (!password_.empty())
        addDpbString(dpb, isc_dpb_password, password_);
    // This entry is a tag, the length 1 and the value 1 or 0. The second attachment exists only to
    // carry it and is closed at once; the main one stays as it is.
    dpb.push_back(static_cast<char>(isc_dpb_force_write));
    dpb.push_back(1);
    dpb.push_back(on ? 1 : 0);
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    if (isc_attach_database(status, 0, database_.c_str(), &db, static_cast<short>(dpb.size()), dpb.data()))
        raise(status, "forced writes");
    isc_detach_database(status, &db);
}

// A statement prepared once per attachment and run again with new parameters.
struct PreparedStatement {
    isc_stmt_handle handle = 0;
    // Twenty result columns and one parameter fit without a second describe call; query replaces
    // either area with a larger one when the server reports more.
    Sqlda out{20};
    Sqlda in{1};
    // Binding overwrites the types and lengths in the in area, so query restores them from here
    // before each run.
    std::vector<ISC_SHORT> inType, inLen, inScale, inSubtype; // as the server described them
    ISC_LONG type = 0;
};

// Invalidates every PreparedStatement pointer taken from the map. The map is emptied even if the
// server refuses to free a handle.
void Connection::clearStatements() noexcept {
    ISC_STATUS_ARRAY status{};
    for (auto &entry : statements_)
        if (entry.second->handle)
            isc_dsql_free_statement(status, &entry.second->handle, DSQL_drop);
    statements_.clear();
}

// Returns all rows in memory, each with one Value per column; a statement without result columns
// gives an empty list. Parameters are matched to the question marks by position. Preparing needs a
// transaction as well, so start comes first.
std::vector<std::vector<Value>> Connection::query(const std::string &sql, const std::vector<Value> &params) {
    start();
    ISC_STATUS_ARRAY status{};
    PreparedStatement *ps = nullptr;
    std::unique_ptr<PreparedStatement> uncached;
    if (auto it = statements_.find(sql); it != statements_.end()) {
        ps = it->second.get();
    } else {
        auto fresh = std::make_unique<PreparedStatement>();
        if (isc_dsql_allocate_statement(status, &db_, &fresh->handle))
            raise(status, {});
        if (isc_dsql_prepare(status, &tr_, &fresh->handle, 0, sql.c_str(), SQL_DIALECT_V6, fresh->out.da())) {
            isc_dsql_free_statement(status, &fresh->handle, DSQL_drop);
            ISC_STATUS_ARRAY again{};
            // Prepare once more only to take its status (the first was overwritten by the free).
            isc_stmt_handle h = 0;
            isc_dsql_allocate_statement(again, &db_, &h);
            isc_dsql_prepare(again, &tr_, &h, 0, sql.c_str(), SQL_DIALECT_V6, nullptr);
            ISC_STATUS_ARRAY ignore{};
            if (h)
                isc_dsql_free_statement(ignore, &h, DSQL_drop);
            raise(again, {});
        }
        // More columns than the area can hold: only their number is known so far, so an area of
        // that size is described again.
        if (fresh->out.da()->sqld > fresh->out.da()->sqln) {
            Sqlda bigger(fresh->out.da()->sqld);
            if (isc_dsql_describe(status, &fresh->handle, SQL_DIALECT_V6, bigger.da()))
                raise(status, {});
            fresh->out = std::move(bigger);
        }
        if (isc_dsql_describe_bind(status, &fresh->handle, SQL_DIALECT_V6, fresh->in.da()))
            raise(status, {});
        if (fresh->in.da()->sqld > fresh->in.da()->sqln) {
            Sqlda bigger(fresh->in.da()->sqld);
            if (isc_dsql_describe_bind(status, &fresh->handle, SQL_DIALECT_V6, bigger.da()))
                raise(status, {});
            fresh->in = std::move(bigger);
        }
        for (int i = 0; i < fresh->in.da()->sqld; ++i) {
            XSQLVAR &v = fresh->in.da()->sqlvar[i];
            fresh->inType.push_back(v.sqltype);
            fresh->inLen.push_back(v.sqllen);
            fresh->inScale.push_back(v.sqlscale);
            fresh->inSubtype.push_back(v.sqlsubtype);
        }
        // The reply is the item byte, a two-byte length and the value, both in the library's own
        // byte order, hence isc_vax_integer. If the request fails, type stays 0 and the statement
        // is treated as an ordinary one.
        char item[] = {isc_info_sql_stmt_type};
        char res[16];
        if (!isc_dsql_sql_info(status, &fresh->handle, sizeof(item), item, sizeof(res), res) &&
            res[0] == isc_info_sql_stmt_type) {
            short l = static_cast<short>(isc_vax_integer(res + 1, 2));
            fresh->type = isc_vax_integer(res + 3, l);
        }
        if (fresh->type == isc_info_sql_stmt_ddl) {
            // Definitions are not kept, and prepared statements must not hold the objects they change.
            clearStatements();
            uncached = std::move(fresh);
            ps = uncached.get();
        } else {
            // The cache is emptied as a whole when it is full, which happens before the new
            // statement is stored, so the new one survives. ps stays valid after the move because
            // only the ownership changes, not the object's address.
            if (statements_.size() >= 64)
                clearStatements();
            ps = fresh.get();
            statements_.emplace(sql, std::move(fresh));
        }
    }
    // The handle is a server resource that unique_ptr does not release. This guard frees that of a
    // definition statement on each way out, exceptions included; for a cached statement uncached
    // is empty and nothing happens.
    struct DropUncached {
        std::unique_ptr<PreparedStatement> &p;
        ~DropUncached() {
            ISC_STATUS_ARRAY s{};
            if (p && p->handle)
                isc_dsql_free_statement(s, &p->handle, DSQL_drop);
        }
    } dropUncached{uncached};

    XSQLDA *in = ps->in.da();
    XSQLDA *out = ps->out.da();
    int nIn = in->sqld;
    if (nIn != static_cast<int>(params.size()))
        throw FbError("Число параметров запроса не совпадает: " + std::to_string(nIn) + " / " +
                          std::to_string(params.size()),
                      0, false);
    // Sized once and not changed afterwards: the parameter descriptors point into these cells
    // until the statement has run.
    std::vector<Cell> inCells(nIn);
    for (int i = 0; i < nIn; ++i) {
        XSQLVAR &var = in->sqlvar[i];
        // Undoes the binding of an earlier run. If that run bound NULL and this one a string, the
        // blob test below still has to see the type the server described.
        var.sqltype = ps->inType[i];
        var.sqllen = ps->inLen[i];
        var.sqlscale = ps->inScale[i];
        var.sqlsubtype = ps->inSubtype[i];
        Cell &cell = inCells[i];
        const Value &v = params[i];
        var.sqlind = &cell.ind;
        // The lowest bit of sqltype tells the library that the column has a NULL indicator.
        var.sqltype = static_cast<ISC_SHORT>(var.sqltype | 1);
        if (isNull(v)) {
            cell.ind = -1;
            // The indicator alone says NULL, but sqldata still gets a valid buffer, large enough
            // for the described type.
            cell.data.resize(std::max<size_t>(8, static_cast<size_t>(var.sqllen) + 2));
            var.sqldata = cell.data.data();
            continue;
        }
        cell.ind = 0;
        // Binds the value in its own C type and lets the server convert it to the column's type.
        // Scale 0 means the number is taken as it stands: 5 sent to a NUMERIC(9,2) parameter is 5,
        // not 0.05.
        auto put = [&](short type, const void *p, size_t n, short scale = 0) {
            cell.data.assign(static_cast<const char *>(p), static_cast<const char *>(p) + n);
            var.sqltype = static_cast<ISC_SHORT>(type | 1);
            var.sqlscale = scale;
            var.sqllen = static_cast<ISC_SHORT>(n);
            var.sqlsubtype = 0;
            var.sqldata = cell.data.data();
        };
        if (auto p = std::get_if<int64_t>(&v)) {
            ISC_INT64 x = *p;
            put(SQL_INT64, &x, sizeof(x));
        } else if (auto p = std::get_if<double>(&v)) {
            double x = *p;
            put(SQL_DOUBLE, &x, sizeof(x));
        } else if (auto p = std::get_if<std::string>(&v)) {
            if ((ps->inType[i] & ~1) == SQL_BLOB) {
                // Blob parameter: write a blob and bind its id.
                isc_blob_handle blob = 0;
                ISC_QUAD id{};
                if (isc_create_blob2(status, &db_, &tr_, &blob, &id, 0, nullptr))
                    raise(status, {});
                size_t off = 0;
                while (off < p->size()) {
                    // A segment length is an unsigned short, so the data goes in pieces of up to
                    // 32000 bytes: 70000 bytes become 32000, 32000 and 6000. An empty string makes
                    // a blob without segments.
                    unsigned short n = static_cast<unsigned short>(std::min<size_t>(p->size() - off, 32000));
                    if (isc_put_segment(status, &blob, n, p->data() + off))
                        raise(status, {});
                    off += n;
                }
                if (isc_close_blob(status, &blob))
                    raise(status, {});
                // The id stands in for the contents. sqltype keeps the described blob type, and
                // the blob belongs to the current transaction.
                cell.data.assign(reinterpret_cast<char *>(&id), reinterpret_cast<char *>(&id) + sizeof(id));
                var.sqldata = cell.data.data();
                continue;
            }
            // Text is cut at 32000 bytes, which keeps its length within the signed short of
            // sqllen.
            std::string bytes = p->substr(0, 32000);
            // VARYING: 2-byte length, then the bytes; charset NONE (sqlsubtype 0).
            cell.data.resize(2 + bytes.size());
            uint16_t n = static_cast<uint16_t>(bytes.size());
            std::memcpy(cell.data.data(), &n, 2);
            std::memcpy(cell.data.data() + 2, bytes.data(), bytes.size());
            var.sqltype = SQL_VARYING | 1;
            // sqllen counts only the text, not the two length bytes in front: "abc" has sqllen 3
            // in a buffer of 5.
            var.sqllen = static_cast<ISC_SHORT>(bytes.size());
            var.sqlsubtype = 0;
            var.sqldata = cell.data.data();
        } else if (auto p = std::get_if<Date>(&v)) {
            ISC_DATE d = p->days;
            put(SQL_TYPE_DATE, &d, sizeof(d));
        } else if (auto p = std::get_if<Time>(&v)) {
            ISC_TIME t = p->ticks;
            put(SQL_TYPE_TIME, &t, sizeof(t));
        } else if (auto p = std::get_if<Timestamp>(&v)) {
            ISC_TIMESTAMP ts{p->days, p->ticks};
            put(SQL_TIMESTAMP, &ts, sizeof(ts));
        }
    }

    int nOut = out->sqld;
    // The cells belong to this call, so a cached statement gets new data and indicator pointers at
    // every run.
    std::vector<Cell> outCells(nOut);
    for (int i = 0; i < nOut; ++i) {
        XSQLVAR &var = out->sqlvar[i];
        int t = var.sqltype & ~1;
        size_t len = var.sqllen;
        if (t == SQL_VARYING)
            len += 2;
        outCells[i].data.resize(std::max<size_t>(len, 8));
        var.sqldata = outCells[i].data.data();
        var.sqlind = &outCells[i].ind;
        var.sqltype = static_cast<ISC_SHORT>(var.sqltype | 1);
    }

    std::vector<std::vector<Value>> rows;
    // Statements without result columns, such as a plain INSERT or UPDATE, are finished once
    // executed.
    if (nOut == 0) {
        if (isc_dsql_execute(status, &tr_, &ps->handle, SQL_DIALECT_V6, nIn ? in : nullptr))
            raise(status, {});
        return rows;
    }
    // Such a statement delivers its single row straight from execute2 and opens no cursor, so it
    // must be neither fetched from nor closed.
    bool singleton = ps->type == isc_info_sql_stmt_exec_procedure;
    if (singleton) {
        if (isc_dsql_execute2(status, &tr_, &ps->handle, SQL_DIALECT_V6, nIn ? in : nullptr, out))
            raise(status, {});
    } else if (isc_dsql_execute(status, &tr_, &ps->handle, SQL_DIALECT_V6, nIn ? in : nullptr)) {
        raise(status, {});
    }
    struct CloseCursor {
        isc_stmt_handle *h;
        bool open;
        ~CloseCursor() {
            ISC_STATUS_ARRAY s{};
            // DSQL_close ends the cursor but keeps the statement prepared for its next run. Being
            // declared after dropUncached, this guard runs before it, also when a fetch throws.
            if (open && *h)
                isc_dsql_free_statement(s, h, DSQL_close);
        }
    } closeCursor{&ps->handle, !singleton};
    auto readRow = [&]() {
        std::vector<Value> row;
        row.reserve(nOut);
        for (int i = 0; i < nOut; ++i) {
            XSQLVAR &var = out->sqlvar[i];
            if (outCells[i].ind < 0) {
                row.emplace_back(Null{});
                continue;
            }
            const char *d = var.sqldata;
            int t = var.sqltype & ~1;
            double scale = 1;
            // Firebird stores NUMERIC as an integer with a negative scale: 12345 with scale -2 is
            // divided by 100 and becomes 123.45. With scale 0 the value stays an exact int64_t.
            for (int s = 0; s < -var.sqlscale; ++s)
                scale *= 10;
            switch (t) {
            case SQL_SHORT: {
                int16_t x;
                std::memcpy(&x, d, 2);
                if (var.sqlscale < 0)
                    row.emplace_back(x / scale);
                else
                    row.emplace_back(static_cast<int64_t>(x));
                break;
            }
            case SQL_LONG: {
                int32_t x;
                std::memcpy(&x, d, 4);
                if (var.sqlscale < 0)
                    row.emplace_back(x / scale);
                else
                    row.emplace_back(static_cast<int64_t>(x));
                break;
            }
            case SQL_INT64: {
                int64_t x;
                std::memcpy(&x, d, 8);
                if (var.sqlscale < 0)
                    row.emplace_back(x / scale);
                else
                    row.emplace_back(x);
                break;
            }
            case SQL_FLOAT: {
                float x;
                std::memcpy(&x, d, 4);
                row.emplace_back(static_cast<double>(x));
                break;
            }
            case SQL_DOUBLE: {
                double x;
                std::memcpy(&x, d, 8);
                row.emplace_back(x);
                break;
            }
            case SQL_TEXT:
                // CHAR columns keep their padding: a CHAR(16) in a single-byte set gives 16 bytes,
                // trailing spaces included.
                row.emplace_back(std::string(d, var.sqllen));
                break;
            case SQL_VARYING: {
                uint16_t n;
                std::memcpy(&n, d, 2);
                row.emplace_back(std::string(d + 2, n));
                break;
            }
            case SQL_TYPE_DATE: {
                ISC_DATE x;
                std::memcpy(&x, d, 4);
                row.emplace_back(Date{x});
                break;
            }
            case SQL_TYPE_TIME: {
                ISC_TIME x;
                std::memcpy(&x, d, 4);
                row.emplace_back(Time{x});
                break;
            }
            case SQL_TIMESTAMP: {
                ISC_TIMESTAMP x;
                std::memcpy(&x, d, 8);
                row.emplace_back(Timestamp{x.timestamp_date, x.timestamp_time});
                break;
            }
            case SQL_BLOB: {
                ISC_QUAD id;
                std::memcpy(&id, d, sizeof(id));
                isc_blob_handle blob = 0;
                std::string bytes;
                if (isc_open_blob2(status, &db_, &tr_, &blob, &id, 0, nullptr))
                    raise(status, {});
                char seg[8192];
                unsigned short got = 0;
                for (;;) {
                    ISC_STATUS r = isc_get_segment(status, &blob, &got, sizeof(seg), seg);
                    // isc_segment means that the segment is longer than seg and this is only a
                    // piece of it, so reading goes on.
                    if (r != 0 && r != isc_segment)
                        break;
                    bytes.append(seg, got);
                }
                isc_close_blob(status, &blob);
                row.emplace_back(std::move(bytes));
                break;
            }
            case SQL_BOOLEAN:
                // Value carries a BOOLEAN as the integer 1 or 0.
                row.emplace_back(static_cast<int64_t>(d[0] != 0));
                break;
            default:
                // A column type not handled above is returned as NULL, so the row keeps one value
                // per column.
                row.emplace_back(Null{});
            }
        }
        return row;
    };
    if (singleton) {
        rows.push_back(readRow());
        return rows;
    }
    for (;;) {
        ISC_STATUS r = isc_dsql_fetch(status, &ps->handle, SQL_DIALECT_V6, out);
        // The fetch call returns 100 when there are no more rows; any other nonzero result is an
        // error.
        if (r == 100)
            break;
        if (r)
            raise(status, {});
        // readRow copies out of the cells, which the next fetch overwrites.
        rows.push_back(readRow());
    }
    return rows;
}

} // namespace fb
