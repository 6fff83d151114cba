/*
 * Wraps the Firebird ISC C API and turns failed status vectors into FbError. A Database owns the
 * attachment, a Transaction keeps a reference to it, and a Statement runs inside a Transaction, so
 * each must outlive what is built on it. A Statement is prepared and described in its constructor;
 * setters only store typed values, execute converts them into the buffers of the input descriptor,
 * and fetch fills the output buffers that the getters decode. The descriptors hold raw pointers
 * into those buffers, and the SQL types found there steer the conversions both ways.
 */
#include "FbDb.h"

#include <cstring>
#include <variant>

namespace archivedb {

// fb_interpret yields one message per call and advances p, a local copy, until nothing is left.
// Messages are joined by newlines without a trailing one.
std::string statusText(const ISC_STATUS *status) {
    std::string out;
    char buf[1024];
    const ISC_STATUS *p = status;
    while (fb_interpret(buf, sizeof buf, &p)) {
        if (!out.empty())
            out += '\n';
        out += buf;
    }
    return out;
}

// FbError takes both codes because its tests differ: isDuplicate looks at the engine code in
// status[1], isMissingTable at the SQLCODE derived from the whole vector.
void raise(const ISC_STATUS *status, const std::string &context) {
    std::string text = statusText(status);
    if (!context.empty())
        text = context + ": " + text;
    throw FbError(text, status[1], static_cast<int>(isc_sqlcode(status)));
}

namespace {

// A vector that starts with 1 and a nonzero code is an error. A zero code means success, possibly
// with warnings after it, and those pass silently.
void check(const ISC_STATUS *status, const char *context = nullptr) {
    if (status[0] == 1 && status[1])
        raise(status, context ? context : "");
}

// Builds the parameter block: a version byte, then tag, one-byte length and data for each item.
// User "AB" becomes isc_dpb_user_name, 2, 'A', 'B'. Empty values are left out altogether, and the
// one-byte length limits a value to 255 bytes.
std::vector<char> dpb(const std::string &user, const std::string &password, const std::string &charset,
                      int pageSize) {
    std::vector<char> b{isc_dpb_version1};
    auto add = [&](char tag, const std::string &v) {
        b.push_back(tag);
        b.push_back(static_cast<char>(v.size()));
        b.insert(b.end(), v.begin(), v.end());
    };
    if (!user.empty())
        add(isc_dpb_user_name, user);
    if (!password.empty())
        add(isc_dpb_password, password);
    if (!charset.empty())
        add(isc_dpb_lc_ctype, charset);
    if (pageSize > 0) {
        b.push_back(isc_dpb_page_size);
        // Four bytes follow, lowest first: 4096 (0x1000) is written as 0, 16, 0, 0.
        b.push_back(4);
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<char>((pageSize >> (8 * i)) & 0xFF));
    }
    return b;
}

// Makes an SQL string literal, doubling inner apostrophes: O'Neil becomes 'O''Neil'. Needed
// because CREATE DATABASE takes its operands as literals, not as parameters.
std::string quoted(const std::string &s) {
    std::string r = "'";
    for (char c : s) {
        if (c == '\'')
            r += '\'';
        r += c;
    }
    return r + "'";
}

} // namespace

Database::~Database() { detach(); }

void Database::attach(const std::string &connection, const std::string &user, const std::string &password,
                      const std::string &charset) {
    // The API attaches only into a zero handle. An earlier attachment is therefore gone even when
    // the new one fails.
    detach();
    ISC_STATUS_ARRAY st;
    std::vector<char> b = dpb(user, password, charset, 0);
    isc_attach_database(st, 0, connection.c_str(), &handle_, static_cast<short>(b.size()), b.data());
    if (st[0] == 1 && st[1]) {
        handle_ = 0;
        raise(st);
    }
}

void Database::create(const std::string &connection, const std::string &user, const std::string &password,
                      int pageSize, const std::string &charset) {
    detach();
    ISC_STATUS_ARRAY st;
    std::string sql = "CREATE DATABASE " + quoted(connection);
    if (!user.empty())
        sql += " USER " + quoted(user);
    if (!password.empty())
        sql += " PASSWORD " + quoted(password);
    sql += " PAGE_SIZE " + std::to_string(pageSize) + " DEFAULT CHARACTER SET " + charset;
    // CREATE DATABASE runs with no attachment and no transaction; both handles go in as zero and
    // the call fills handle_ with the new attachment.
    isc_tr_handle tr = 0;
    isc_dsql_execute_immediate(st, &handle_, &tr, 0, sql.c_str(), SQL_DIALECT_V6, nullptr);
    if (st[0] == 1 && st[1]) {
        handle_ = 0;
        raise(st);
    }
}

void Database::detach() noexcept {
    if (!handle_)
        return;
    ISC_STATUS_ARRAY st;
    isc_detach_database(st, &handle_);
    // The status is ignored because this also runs from the destructor; the handle is forgotten
    // whatever the server answered, so a second call does nothing.
    handle_ = 0;
}

void Database::drop() {
    ISC_STATUS_ARRAY st;
    isc_drop_database(st, &handle_);
    // On failure this throws before handle_ is cleared, so a still valid attachment remains for
    // the destructor to detach.
    check(st);
    handle_ = 0;
}

void Database::execImmediate(const std::string &sql) {
    // If the statement fails, check throws and the destructor of tr rolls back; only a successful
    // statement reaches the commit.
    Transaction tr(*this);
    ISC_STATUS_ARRAY st;
    isc_dsql_execute_immediate(st, &handle_, tr.handle(), 0, sql.c_str(), SQL_DIALECT_V6, nullptr);
    check(st);
    tr.commit();
}

// Both modes are read committed with record versions: a reader gets the latest committed version
// of a row instead of stopping at another transaction's pending change. In write mode a
// conflicting update waits for the other transaction to finish.
Transaction::Transaction(Database &db, bool readOnly) : db_(db) {
    static char tpbWrite[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                              isc_tpb_wait};
    static char tpbRead[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version};
    ISC_STATUS_ARRAY st;
    char *tpb = readOnly ? tpbRead : tpbWrite;
    short len = readOnly ? sizeof tpbRead : sizeof tpbWrite;
    isc_start_transaction(st, &handle_, 1, db.handle(), len, tpb);
    if (st[0] == 1 && st[1]) {
        handle_ = 0;
        raise(st);
    }
}

Transaction::~Transaction() { rollback(); }

void Transaction::commit() {
    ISC_STATUS_ARRAY st;
    isc_commit_transaction(st, &handle_);
    // A failed commit throws with handle_ still set, so active() stays true and the caller or the
    // destructor can roll back. After success the zero handle turns the destructor's rollback into
    // a no-op.
    check(st);
    handle_ = 0;
}

void Transaction::commitRetaining() {
    ISC_STATUS_ARRAY st;
    // Makes the changes permanent but keeps the same handle and transaction context, so statements
    // built on it can go on.
    isc_commit_retaining(st, &handle_);
    check(st);
}

void Transaction::rollback() noexcept {
    if (!handle_)
        return;
    ISC_STATUS_ARRAY st;
    isc_rollback_transaction(st, &handle_);
    handle_ = 0;
}

// ---- statements ----

namespace {

struct Sqlda {
    std::vector<char> raw;
    XSQLDA *get() { return reinterpret_cast<XSQLDA *>(raw.data()); }
    const XSQLDA *get() const { return reinterpret_cast<const XSQLDA *>(raw.data()); }
    // XSQLDA ends in a variable-length array, so the storage is sized for n entries, at least one.
    // sqln tells the library the capacity; describe calls report the needed count in sqld. Calling
    // this again wipes the description and the buffer pointers.
    void alloc(int n) {
        if (n < 1)
            n = 1;
        raw.assign(XSQLDA_LENGTH(n), 0);
        get()->version = SQLDA_VERSION1;
        get()->sqln = static_cast<short>(n);
    }
};

using Value = std::variant<std::monostate, int64_t, double, std::string, ISC_TIME, ISC_DATE, FbTime, ISC_QUAD>;

} // namespace

struct Statement::Impl {
    Transaction &tr;
    isc_stmt_handle stmt = 0;
    Sqlda in, out;
    // The sqldata and sqlind pointers in the descriptors lead into these vectors, so resizing one
    // without rebinding leaves dangling pointers.
    std::vector<std::vector<char>> inBuf, outBuf;
    std::vector<short> inNull, outNull;
    // Holds one value per placeholder, kept between executions; monostate stands for NULL. Text
    // and blob bytes share std::string, and the described parameter type decides which way they
    // are sent.
    std::vector<Value> params;
    bool isSelect = false;
    bool cursorOpen = false;
    explicit Impl(Transaction &t) : tr(t) {}

    void bindBuffers(Sqlda &da, std::vector<std::vector<char>> &bufs, std::vector<short> &nulls) {
        XSQLDA *x = da.get();
        bufs.resize(x->sqld);
        nulls.assign(x->sqld, 0);
        for (int i = 0; i < x->sqld; ++i) {
            XSQLVAR &v = x->sqlvar[i];
            size_t len = v.sqllen;
            // sqllen of a VARYING leaves out its two-byte length prefix: VARCHAR(10) in a
            // single-byte charset needs 12 bytes and gets 20 with the spare eight.
            if ((v.sqltype & ~1) == SQL_VARYING)
                len += 2;
            bufs[i].assign(len + 8, 0);
            v.sqldata = bufs[i].data();
            v.sqlind = &nulls[i];
            v.sqltype |= 1; // nullable from our side
        }
    }

    // Converts params[i] to the type in the descriptor. The lowest bit of sqltype is only the
    // nullable flag, hence the masking. For NULL the indicator alone counts and the data buffer is
    // left as it was.
    void putParam(int i, ISC_STATUS *st) {
        XSQLVAR &v = in.get()->sqlvar[i];
        const Value &val = params[i];
        if (std::holds_alternative<std::monostate>(val)) {
            inNull[i] = -1;
            return;
        }
        inNull[i] = 0;
        const int type = v.sqltype & ~1;
        auto asInt = [&]() -> int64_t {
            if (auto p = std::get_if<int64_t>(&val))
                return *p;
            if (auto p = std::get_if<double>(&val))
                return static_cast<int64_t>(*p);
            if (auto p = std::get_if<std::string>(&val))
                return std::stoll(*p);
            throw FbError("parameter type mismatch", 0, 0);
        };
        auto asDouble = [&]() -> double {
            if (auto p = std::get_if<double>(&val))
                return *p;
            if (auto p = std::get_if<int64_t>(&val))
                return static_cast<double>(*p);
            throw FbError("parameter type mismatch", 0, 0);
        };
        switch (type) {
        case SQL_SHORT: {
            int64_t n = asInt();
            // Scaled columns store integers with an implied decimal point: with sqlscale -2 the
            // value 12 must be sent as 1200.
            for (int s = 0; s < -v.sqlscale; ++s)
                n *= 10;
            short x = static_cast<short>(n);
            std::memcpy(v.sqldata, &x, 2);
            break;
        }
        case SQL_LONG: {
            int64_t n = asInt();
            for (int s = 0; s < -v.sqlscale; ++s)
                n *= 10;
            int32_t x = static_cast<int32_t>(n);
            std::memcpy(v.sqldata, &x, 4);
            break;
        }
        case SQL_INT64: {
            int64_t x = asInt();
            for (int s = 0; s < -v.sqlscale; ++s)
                x *= 10;
            std::memcpy(v.sqldata, &x, 8);
            break;
        }
        case SQL_BOOLEAN: {
            char x = asInt() ? 1 : 0;
            std::memcpy(v.sqldata, &x, 1);
            break;
        }
        case SQL_FLOAT: {
            float x = static_cast<float>(asDouble());
            std::memcpy(v.sqldata, &x, 4);
            break;
        }
        case SQL_DOUBLE: {
            double x = asDouble();
            std::memcpy(v.sqldata, &x, 8);
            break;
        }
        case SQL_TYPE_TIME: {
            // No conversion here: std::get throws std::bad_variant_access unless the value came
            // from setTime. Dates and timestamps below are equally strict.
            ISC_TIME x = std::get<ISC_TIME>(val);
            std::memcpy(v.sqldata, &x, 4);
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE x = std::get<ISC_DATE>(val);
            std::memcpy(v.sqldata, &x, 4);
            break;
        }
        case SQL_TIMESTAMP: {
            FbTime t = std::get<FbTime>(val);
            ISC_TIMESTAMP x{t.date, t.time};
            std::memcpy(v.sqldata, &x, 8);
            break;
        }
        case SQL_BLOB: {
            const std::string &bytes = std::get<std::string>(val);
            isc_blob_handle bh = 0;
            ISC_QUAD id{};
            // The row stores only a blob id. The blob is created in the statement's own
            // transaction, filled and closed first, and then its id is bound as the parameter.
            isc_create_blob2(st, tr.db().handle(), tr.handle(), &bh, &id, 0, nullptr);
            check(st);
            size_t pos = 0;
            while (pos < bytes.size()) {
                // A segment length is an unsigned short, so data goes out in pieces: 70000 bytes
                // become 32768, 32768 and 4464. Empty data skips the loop and gives an empty blob.
                unsigned short n = static_cast<unsigned short>(std::min<size_t>(bytes.size() - pos, 32768));
                isc_put_segment(st, &bh, n, bytes.data() + pos);
                if (st[0] == 1 && st[1]) {
                    // The cancel call gets its own vector so that st still holds the original
                    // error for raise.
                    ISC_STATUS_ARRAY st2;
                    isc_cancel_blob(st2, &bh);
                    raise(st);
                }
                pos += n;
            }
            isc_close_blob(st, &bh);
            check(st);
            std::memcpy(v.sqldata, &id, sizeof id);
            break;
        }
        case SQL_TEXT:
        case SQL_VARYING:
        default: {
            std::string s;
            if (auto p = std::get_if<std::string>(&val))
                s = *p;
            else if (auto p = std::get_if<int64_t>(&val))
                s = std::to_string(*p);
            else
                s = std::to_string(asDouble());
            // Send as VARYING of our own length.
            inBuf[i].assign(s.size() + 2 + 8, 0);
            unsigned short n = static_cast<unsigned short>(s.size());
            std::memcpy(inBuf[i].data(), &n, 2);
            std::memcpy(inBuf[i].data() + 2, s.data(), s.size());
            v.sqldata = inBuf[i].data();
            // This change stays in the descriptor, so later executions also land in this branch
            // and send even numbers as text, which the server converts to the declared type.
            v.sqltype = SQL_VARYING | 1;
            v.sqllen = static_cast<short>(s.size());
            break;
        }
        }
    }

    const XSQLVAR &col(int c) const {
        if (c < 0 || c >= out.get()->sqld)
            throw FbError("column index out of range", 0, 0);
        return out.get()->sqlvar[c];
    }
};

Statement::Statement(Transaction &tr, const std::string &sql) : d(std::make_unique<Impl>(tr)) {
    ISC_STATUS_ARRAY st;
    isc_dsql_allocate_statement(st, tr.db().handle(), &d->stmt);
    check(st);
    d->out.alloc(20);
    isc_dsql_prepare(st, tr.handle(), &d->stmt, 0, sql.c_str(), SQL_DIALECT_V6, d->out.get());
    check(st);
    // sqld above sqln means the columns did not fit. With 25 columns and 20 slots only the count
    // is usable, so the descriptor is reallocated for 25 and described again.
    if (d->out.get()->sqld > d->out.get()->sqln) {
        int n = d->out.get()->sqld;
        d->out.alloc(n);
        isc_dsql_describe(st, &d->stmt, SQL_DIALECT_V6, d->out.get());
        check(st);
    }
    d->isSelect = d->out.get()->sqld > 0;
    d->bindBuffers(d->out, d->outBuf, d->outNull);
    d->in.alloc(10);
    isc_dsql_describe_bind(st, &d->stmt, SQL_DIALECT_V6, d->in.get());
    check(st);
    if (d->in.get()->sqld > d->in.get()->sqln) {
        int n = d->in.get()->sqld;
        d->in.alloc(n);
        isc_dsql_describe_bind(st, &d->stmt, SQL_DIALECT_V6, d->in.get());
        check(st);
    }
    // Binding must follow the last alloc and describe, since it relies on the final lengths and
    // alloc would wipe its pointers. The same holds for the output side.
    d->bindBuffers(d->in, d->inBuf, d->inNull);
    d->params.assign(d->in.get()->sqld, std::monostate{});
    // Executable procedures answer one row without a cursor.
    static const char info[] = {isc_info_sql_stmt_type};
    char res[16];
    isc_dsql_sql_info(st, &d->stmt, sizeof info, info, sizeof res, res);
    check(st);
    // The reply is the item byte, a two-byte length and the value, lowest byte first. INSERT ...
    // RETURNING has output columns but is no select, so this type overrides the guess made from
    // sqld.
    if (res[0] == isc_info_sql_stmt_type) {
        int len = isc_vax_integer(res + 1, 2);
        int type = isc_vax_integer(res + 3, static_cast<short>(len));
        d->isSelect = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
    }
}

Statement::~Statement() {
    ISC_STATUS_ARRAY st;
    if (d->stmt)
        isc_dsql_free_statement(st, &d->stmt, DSQL_drop);
}

int Statement::paramCount() const { return d->in.get()->sqld; }
int Statement::columnCount() const { return d->out.get()->sqld; }

// Indexes start at zero. The setters store without converting, so a value of the wrong type is
// reported by execute, not here.
#define CHECK_PARAM(i)                                                                                               \
    if ((i) < 0 || (i) >= static_cast<int>(d->params.size()))                                                       \
        throw FbError("parameter index out of range", 0, 0);

void Statement::setNull(int i) {
    CHECK_PARAM(i);
    d->params[i] = std::monostate{};
}
void Statement::setInt(int i, int64_t v) {
    CHECK_PARAM(i);
    d->params[i] = v;
}
void Statement::setDouble(int i, double v) {
    CHECK_PARAM(i);
    d->params[i] = v;
}
void Statement::setText(int i, std::string_view v) {
    CHECK_PARAM(i);
    d->params[i] = std::string(v);
}
void Statement::setTime(int i, ISC_TIME v) {
    CHECK_PARAM(i);
    d->params[i] = v;
}
void Statement::setDate(int i, ISC_DATE v) {
    CHECK_PARAM(i);
    d->params[i] = v;
}
void Statement::setTimestamp(int i, FbTime v) {
    CHECK_PARAM(i);
    d->params[i] = v;
}
void Statement::setBlob(int i, std::string_view bytes) {
    CHECK_PARAM(i);
    d->params[i] = std::string(bytes);
}

void Statement::execute() {
    ISC_STATUS_ARRAY st;
    // A statement cannot be executed again while its cursor is open, which happens when the caller
    // stopped before the last row.
    if (d->cursorOpen) {
        isc_dsql_free_statement(st, &d->stmt, DSQL_close);
        d->cursorOpen = false;
    }
    for (int i = 0; i < static_cast<int>(d->params.size()); ++i)
        d->putParam(i, st);
    XSQLDA *in = d->params.empty() ? nullptr : d->in.get();
    if (d->isSelect) {
        isc_dsql_execute(st, d->tr.handle(), &d->stmt, SQL_DIALECT_V6, in);
        check(st);
        d->cursorOpen = true;
    } else {
        XSQLDA *out = d->out.get()->sqld > 0 ? d->out.get() : nullptr;
        // The single row, if there is one, lands directly in the output buffers. The getters work
        // right after execute, while fetch returns false because no cursor was opened.
        isc_dsql_execute2(st, d->tr.handle(), &d->stmt, SQL_DIALECT_V6, in, out);
        check(st);
    }
}

bool Statement::fetch() {
    if (!d->cursorOpen)
        return false;
    ISC_STATUS_ARRAY st;
    ISC_STATUS r = isc_dsql_fetch(st, &d->stmt, SQL_DIALECT_V6, d->out.get());
    // 100 is the API's end-of-rows answer, not an error, so it is handled before check.
    if (r == 100) {
        isc_dsql_free_statement(st, &d->stmt, DSQL_close);
        d->cursorOpen = false;
        return false;
    }
    check(st);
    return true;
}

bool Statement::isNull(int c) const {
    const XSQLVAR &v = d->col(c);
    return *v.sqlind == -1;
}

int64_t Statement::getInt(int c) const {
    const XSQLVAR &v = d->col(c);
    if (*v.sqlind == -1)
        return 0;
    int64_t n = 0;
    switch (v.sqltype & ~1) {
    case SQL_SHORT: {
        short x;
        std::memcpy(&x, v.sqldata, 2);
        n = x;
        break;
    }
    case SQL_LONG: {
        int32_t x;
        std::memcpy(&x, v.sqldata, 4);
        n = x;
        break;
    }
    case SQL_INT64: {
        std::memcpy(&n, v.sqldata, 8);
        break;
    }
    case SQL_BOOLEAN:
        n = v.sqldata[0] ? 1 : 0;
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return static_cast<int64_t>(getDouble(c));
    default:
        return std::stoll(getText(c));
    }
    // Drops the implied decimals by integer division: raw 1299 with sqlscale -2 gives 12. NULL was
    // already answered with 0, so callers who care must ask isNull.
    for (int s = 0; s < -v.sqlscale; ++s)
        n /= 10;
    return n;
}

double Statement::getDouble(int c) const {
    const XSQLVAR &v = d->col(c);
    if (*v.sqlind == -1)
        return 0;
    switch (v.sqltype & ~1) {
    case SQL_FLOAT: {
        float x;
        std::memcpy(&x, v.sqldata, 4);
        return x;
    }
    case SQL_DOUBLE: {
        double x;
        std::memcpy(&x, v.sqldata, 8);
        return x;
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        double x = static_cast<double>(getInt(c) * 1.0);
        // getInt drops the scale; recompute exactly for scaled values.
        if (v.sqlscale < 0) {
            int64_t raw = 0;
            if ((v.sqltype & ~1) == SQL_SHORT) {
                short s;
                std::memcpy(&s, v.sqldata, 2);
                raw = s;
            } else if ((v.sqltype & ~1) == SQL_LONG) {
                int32_t s;
                std::memcpy(&s, v.sqldata, 4);
                raw = s;
            } else
                std::memcpy(&raw, v.sqldata, 8);
            // Dividing as a double keeps the fraction: raw 1299 with sqlscale -2 gives 12.99,
            // where getInt gives 12.
            x = static_cast<double>(raw);
            for (int s = 0; s < -v.sqlscale; ++s)
                x /= 10;
        }
        return x;
    }
    default:
        return std::stod(getText(c));
    }
}

std::string Statement::getText(int c) const {
    const XSQLVAR &v = d->col(c);
    if (*v.sqlind == -1)
        return {};
    switch (v.sqltype & ~1) {
    case SQL_TEXT:
        return std::string(v.sqldata, v.sqllen);
    case SQL_VARYING: {
        unsigned short n;
        std::memcpy(&n, v.sqldata, 2);
        return std::string(v.sqldata + 2, n);
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return std::to_string(getDouble(c));
    default:
        return std::to_string(getInt(c));
    }
}

ISC_TIME Statement::getTime(int c) const {
    const XSQLVAR &v = d->col(c);
    if (*v.sqlind == -1)
        return 0;
    if ((v.sqltype & ~1) == SQL_TIMESTAMP)
        return getTimestamp(c).time;
    ISC_TIME x;
    std::memcpy(&x, v.sqldata, 4);
    return x;
}

ISC_DATE Statement::getDate(int c) const {
    const XSQLVAR &v = d->col(c);
    if (*v.sqlind == -1)
        return 0;
    if ((v.sqltype & ~1) == SQL_TIMESTAMP)
        return getTimestamp(c).date;
    ISC_DATE x;
    std::memcpy(&x, v.sqldata, 4);
    return x;
}

FbTime Statement::getTimestamp(int c) const {
    const XSQLVAR &v = d->col(c);
    if (*v.sqlind == -1)
        return {};
    // Reads eight bytes without looking at the type, so the column must be a timestamp; getTime
    // and getDate test for that before they come here.
    ISC_TIMESTAMP x;
    std::memcpy(&x, v.sqldata, 8);
    return {x.timestamp_date, x.timestamp_time};
}

std::string Statement::getBlob(int c) {
    const XSQLVAR &v = d->col(c);
    if (*v.sqlind == -1)
        return {};
    if ((v.sqltype & ~1) != SQL_BLOB)
        return getText(c);
    ISC_QUAD id;
    std::memcpy(&id, v.sqldata, sizeof id);
    ISC_STATUS_ARRAY st;
    isc_blob_handle bh = 0;
    isc_open_blob2(st, d->tr.db().handle(), d->tr.handle(), &bh, &id, 0, nullptr);
    check(st);
    std::string out;
    char buf[32768];
    for (;;) {
        unsigned short got = 0;
        // Zero means a whole segment was read; isc_segment means the buffer was too small and the
        // next call continues the same segment. Both deliver bytes to append, and isc_segstr_eof
        // ends the loop.
        ISC_STATUS r = isc_get_segment(st, &bh, &got, sizeof buf, buf);
        if (r == 0 || r == isc_segment) {
            out.append(buf, got);
            continue;
        }
        if (r == isc_segstr_eof)
            break;
        ISC_STATUS_ARRAY st2;
        isc_close_blob(st2, &bh);
        raise(st);
    }
    isc_close_blob(st, &bh);
    return out;
}

} // namespace archivedb
