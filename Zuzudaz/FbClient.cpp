/*
 * Wraps the Firebird C API in connections and transactions that report failures as FbError. A
 * transaction works on the handle of an attached connection, and query() and execute() both go
 * through run(), which prepares, binds, executes and fetches one statement. Values cross this
 * layer as 64-bit integers, text or blob bytes; dates and scaled numbers come back as text.
 * Scripts are split into statements here and each one is committed by itself. Handles are released
 * by destructors, so an exception thrown half-way leaves neither a statement nor a transaction
 * open.
 */
#include "FbClient.h"

#include "Platform/Cp1251.h"
#include "Platform/FirebirdEnv.h"

#include <cctype>
#include <cstring>
#include <ctime>
#include <ibase.h>

namespace zuzudaz {
namespace {

std::string statusText(const ISC_STATUS *status) {
    char buf[1024];
    const ISC_STATUS *p = status;
    std::string msg;
    // Each call turns one part of the status vector into text and moves p on to the next; it
    // returns 0 at the end. The parts are joined with "; ".
    while (fb_interpret(buf, sizeof(buf), &p)) {
        if (!msg.empty())
            msg += "; ";
        msg += buf;
    }
    return msg.empty() ? "Firebird error" : msg;
}

// A Firebird call has failed when the vector starts with 1 and a non-zero code follows. Warnings
// have another first element and pass.
void check(const ISC_STATUS *status, const char *what) {
    if (status[0] == 1 && status[1])
        throw FbError(std::string(what) + ": " + statusText(status));
}

// Database parameter block.
std::string makeDpb(const FbConnectParams &p) {
    // The block is a version byte followed by entries of tag, length and bytes: the user "SYSDBA"
    // becomes the tag, the byte 6 and six letters.
    std::string dpb;
    dpb.push_back(isc_dpb_version1);
    auto add = [&](char tag, const std::string &v) {
        // The length has to fit in one byte.
        if (v.size() > 255)
            throw FbError("connection parameter too long");
        dpb.push_back(tag);
        dpb.push_back(static_cast<char>(v.size()));
        dpb += v;
    };
    // Empty values are left out altogether, not sent as entries of length zero.
    if (!p.user.empty())
        add(isc_dpb_user_name, p.user);
    if (!p.password.empty())
        add(isc_dpb_password, p.password);
    if (!p.charset.empty())
        add(isc_dpb_lc_ctype, p.charset);
    return dpb;
}

bool isIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

std::string trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    // The casts here and in upper() are needed because bytes of non-ASCII text can be negative as
    // char, which the ctype functions don't accept.
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return std::string(s.substr(b, e - b));
}

std::string upper(std::string s) {
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

// Text that is valid UTF-8 is kept, which includes plain ASCII; anything else is read as
// windows-1251.
std::string errorText(const std::exception &e) {
    std::string s = e.what();
    return platform::isValidUtf8(s) ? s : platform::fromCp1251(s);
}

// Text is parsed from its start, so "12abc" gives 12. Text without a leading number or beyond 64
// bits makes stoll throw and gives def, as do null and blob values.
int64_t FbValue::toInt(int64_t def) const {
    if (kind == Kind::Int)
        return i;
    if (kind == Kind::Text) {
        try {
            return std::stoll(s);
        } catch (...) {
        }
    }
    return def;
}

// Splits at the current terminator, but not inside comments or quotes. In "SET TERM ^ ; CREATE ...
// BEGIN a; b; END^ SET TERM ; ^" the first piece makes "^" the terminator, the body stays whole
// despite its semicolons, and the last piece brings ";" back. The SET TERM pieces are consumed
// here and not returned, as they are a command for script tools and not SQL.
std::vector<std::string> splitScript(std::string_view script) {
    std::vector<std::string> out;
    std::string term = ";";
    std::string current;
    size_t i = 0;
    auto flush = [&] {
        std::string t = trimmed(current);
        // Cleared before the early returns, so a stray terminator or a SET TERM leaves nothing for
        // the next statement.
        current.clear();
        if (t.empty())
            return;
        // SET TERM <new> : changes the terminator.
        std::string u = upper(t.substr(0, 9));
        // The ninth character must be a space, so that a longer word beginning with TERM is not
        // taken for the command.
        if (u.rfind("SET TERM", 0) == 0 && t.size() > 8 && std::isspace(static_cast<unsigned char>(t[8]))) {
            term = trimmed(t.substr(8));
            if (term.empty())
                term = ";";
            return;
        }
        out.push_back(t);
    };
    while (i < script.size()) {
        char c = script[i];
        if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
            // Stops at the line break and leaves it in the text, where it still separates the
            // words around the comment.
            while (i < script.size() && script[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < script.size() && script[i + 1] == '*') {
            size_t end = script.find("*/", i + 2);
            i = end == std::string_view::npos ? script.size() : end + 2;
            current.push_back(' ');
            continue;
        }
        if (c == '\'' || c == '"') {
            size_t j = i + 1;
            while (j < script.size()) {
                if (script[j] == c) {
                    // A doubled quote is part of the literal, so 'it''s' is copied as one piece. A
                    // literal without a closing quote runs to the end of the script.
                    if (j + 1 < script.size() && script[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            size_t end = j < script.size() ? j + 1 : script.size();
            current.append(script.substr(i, end - i));
            i = end;
            continue;
        }
        // Reached just for text outside comments and literals, since the branches above continue
        // the loop.
        if (script.compare(i, term.size(), term) == 0) {
            i += term.size();
            flush();
            continue;
        }
        // "SET TERM ^ ;" ends with the current terminator, handled above; nothing else is special.
        current.push_back(c);
        ++i;
    }
    // The last statement needs no terminator.
    flush();
    (void)isIdentifierChar;
    return out;
}

FbConnection::~FbConnection() {
    detach();
}

void FbConnection::attach(const FbConnectParams &params) {
    // An existing connection is closed first, so a failed attach leaves the object detached and
    // not on the old database.
    detach();
    platform::ensureFirebirdEnvironment();
    std::string dpb = makeDpb(params);
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_attach_database(status, 0, params.database.c_str(), &db, static_cast<short>(dpb.size()), dpb.data());
    check(status, "attach");
    // The handle and the parameters are stored once the call is known to have succeeded.
    db_ = db;
    params_ = params;
}

void FbConnection::create(const FbConnectParams &params) {
    detach();
    platform::ensureFirebirdEnvironment();
    // The values are pasted into quoted SQL literals, where a single quote would end the literal
    // early.
    for (const std::string &v : {params.database, params.user, params.password, params.charset})
        if (v.find('\'') != std::string::npos)
            throw FbError("quote in a database creation parameter");
    std::string sql = "CREATE DATABASE '" + params.database + "'";
    if (!params.user.empty())
        sql += " USER '" + params.user + "'";
    if (!params.password.empty())
        sql += " PASSWORD '" + params.password + "'";
    sql += " PAGE_SIZE 8192";
    if (!params.charset.empty())
        sql += " DEFAULT CHARACTER SET " + params.charset;
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // Both handles start at zero: the statement runs without a connection and fills in db with one
    // to the new database.
    isc_dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(), SQL_DIALECT_V6, nullptr);
    check(status, "create database");
    // The connection made by the statement is dropped and attach() opens a regular one, which
    // applies the character set and stores the parameters.
    isc_detach_database(status, &db);
    attach(params);
}

void FbConnection::detach() noexcept {
    if (db_) {
        ISC_STATUS_ARRAY status{};
        isc_db_handle db = db_;
        // The result is ignored because detach() also runs in the destructor. The handle is
        // cleared either way, so calling it again does nothing.
        isc_detach_database(status, &db);
        db_ = 0;
    }
}

void FbConnection::executeImmediate(std::string_view sql) {
    // If execute() throws, the destructor of tr rolls the work back.
    FbTransaction tr(*this);
    tr.execute(sql);
    tr.commit();
}

// Each statement is committed before the next one starts, so a later one can use a table created
// earlier. A failure stops the script and leaves the statements before it in place.
void FbConnection::runScript(std::string_view script) {
    for (const std::string &statement : splitScript(script)) {
        std::string u = upper(statement);
        if (u == "COMMIT" || u == "COMMIT WORK")
            continue; // every statement is committed anyway
        try {
            executeImmediate(statement);
        } catch (const FbError &e) {
            // The error is extended by the first 200 bytes of the statement, to show which one
            // failed.
            throw FbError(std::string(e.what()) + "\n" + statement.substr(0, 200));
        }
    }
}

FbTransaction::FbTransaction(FbConnection &connection) : connection_(connection) {
    if (!connection.attached())
        throw FbError("not connected");
    // Read committed with record versions: reads see the latest committed version of a row and are
    // not held up by someone else's uncommitted change. A lock conflict waits 10 seconds and then
    // fails; the 1 before the 10 is the length of that value.
    static const char tpb[] = {isc_tpb_version3,
                               isc_tpb_write,
                               isc_tpb_read_committed,
                               isc_tpb_rec_version,
                               isc_tpb_wait,
                               isc_tpb_lock_timeout,
                               1,
                               10};
    ISC_STATUS_ARRAY status{};
    isc_tr_handle tr = 0;
    isc_db_handle *db = connection.handle();
    isc_start_transaction(status, &tr, 1, db, static_cast<unsigned short>(sizeof(tpb)), tpb);
    check(status, "start transaction");
    tr_ = tr;
}

// Has no effect after a successful commit, because commit() has cleared the handle.
FbTransaction::~FbTransaction() {
    rollback();
}

void FbTransaction::commit() {
    if (!tr_)
        return;
    ISC_STATUS_ARRAY status{};
    isc_tr_handle tr = tr_;
    isc_commit_transaction(status, &tr);
    // When the commit fails this throws with tr_ still set, so the destructor can roll back.
    check(status, "commit");
    tr_ = 0;
}

void FbTransaction::rollback() noexcept {
    if (!tr_)
        return;
    ISC_STATUS_ARRAY status{};
    isc_tr_handle tr = tr_;
    isc_rollback_transaction(status, &tr);
    tr_ = 0;
}

std::vector<FbRow> FbTransaction::query(std::string_view sql, const FbParams &params) {
    std::vector<FbRow> rows;
    run(sql, params, &rows);
    return rows;
}

// Returns the number of rows changed. For a statement with output columns it is the number of rows
// fetched, whose values are dropped.
long FbTransaction::execute(std::string_view sql, const FbParams &params) {
    return run(sql, params, nullptr);
}

namespace {

struct Sqlda {
    explicit Sqlda(int n) {
        // The structure has one descriptor built in, so room for at least one is kept even when
        // there are no columns or parameters.
        n = n < 1 ? 1 : n;
        buf.resize(XSQLDA_LENGTH(n));
        da = reinterpret_cast<XSQLDA *>(buf.data());
        da->version = SQLDA_VERSION1;
        da->sqln = static_cast<short>(n);
    }
    // da points into buf. Assigning a temporary moves the vector together with its heap block, so
    // da stays right; a copy would point into the other object's buffer.
    std::vector<char> buf;
    XSQLDA *da;
};

struct StatementGuard {
    isc_stmt_handle st = 0;
    ~StatementGuard() {
        if (st) {
            ISC_STATUS_ARRAY status{};
            // DSQL_drop releases the statement itself and not just its cursor.
            isc_dsql_free_statement(status, &st, DSQL_drop);
        }
    }
};

std::string readBlob(isc_db_handle *db, isc_tr_handle *tr, ISC_QUAD id) {
    ISC_STATUS_ARRAY status{};
    isc_blob_handle blob = 0;
    isc_open_blob2(status, db, tr, &blob, &id, 0, nullptr);
    check(status, "open blob");
    std::string data;
    char seg[8192];
    for (;;) {
        unsigned short len = 0;
        ISC_STATUS r = isc_get_segment(status, &blob, &len, sizeof(seg), seg);
        // isc_segment is not a failure: the segment was longer than the buffer and the next call
        // brings more of it.
        if (r == 0 || r == isc_segment) {
            data.append(seg, len);
            continue;
        }
        if (r == isc_segstr_eof)
            break;
        // Closing uses a second status vector so that the read error in the first one is still
        // there to be reported.
        ISC_STATUS_ARRAY s2{};
        isc_close_blob(s2, &blob);
        check(status, "read blob");
    }
    isc_close_blob(status, &blob);
    return data;
}

ISC_QUAD writeBlob(isc_db_handle *db, isc_tr_handle *tr, const std::string &bytes) {
    ISC_STATUS_ARRAY status{};
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    isc_create_blob2(status, db, tr, &blob, &id, 0, nullptr);
    check(status, "create blob");
    size_t pos = 0;
    while (pos < bytes.size()) {
        // A segment's length is an unsigned short, so the data is sent in pieces: 70000 bytes go
        // as 32768, 32768 and 4464. Empty data writes no segment and gives an empty blob.
        unsigned short n = static_cast<unsigned short>(std::min<size_t>(32768, bytes.size() - pos));
        isc_put_segment(status, &blob, n, bytes.data() + pos);
        if (status[0] == 1 && status[1]) {
            ISC_STATUS_ARRAY s2{};
            // Throws away the half-written blob, again with a separate status so that the write
            // error is the one reported.
            isc_cancel_blob(s2, &blob);
            check(status, "write blob");
        }
        pos += n;
    }
    isc_close_blob(status, &blob);
    check(status, "close blob");
    return id;
}

// Adds up the rows inserted, updated and deleted by the statement, or gives -1 when the engine
// does not tell. Rows it merely selected are not counted.
long updateCount(isc_stmt_handle *st) {
    static const char items[] = {isc_info_sql_records};
    char res[64];
    ISC_STATUS_ARRAY status{};
    if (isc_dsql_sql_info(status, st, sizeof(items), items, sizeof(res), res))
        return -1;
    if (res[0] != isc_info_sql_records)
        return -1;
    long total = 0;
    // The reply starts with the item byte and a two-byte length, hence the 3. The counters follow,
    // each as a type byte, a two-byte length and a value of that length, up to isc_info_end.
    const char *p = res + 3;
    while (*p != isc_info_end && p < res + sizeof(res)) {
        char item = *p++;
        short len = static_cast<short>(isc_vax_integer(p, 2));
        p += 2;
        long v = isc_vax_integer(p, len);
        p += len;
        if (item == isc_info_req_update_count || item == isc_info_req_delete_count || item == isc_info_req_insert_count)
            total += v;
    }
    return total;
}

} // namespace

// Order matters here: prepare describes the columns, the parameters are described and bound, the
// output buffers are attached, and then the statement runs. A null rows means the fetched rows are
// counted but not kept.
long FbTransaction::run(std::string_view sqlText, const FbParams &params, std::vector<FbRow> *rows) {
    if (!tr_)
        throw FbError("transaction not active");
    std::string sql(sqlText);
    ISC_STATUS_ARRAY status{};
    isc_db_handle *db = connection_.handle();
    isc_tr_handle tr = tr_;
    StatementGuard g;
    isc_dsql_allocate_statement(status, db, &g.st);
    check(status, "allocate statement");

    Sqlda out(20);
    isc_dsql_prepare(status, &tr, &g.st, 0, sql.c_str(), SQL_DIALECT_V6, out.da);
    check(status, "prepare");
    // Prepare reports the real number of columns in sqld even when there was too little room. With
    // 25 columns and room for 20 the area is made again for 25 and described a second time.
    if (out.da->sqld > out.da->sqln) {
        out = Sqlda(out.da->sqld);
        isc_dsql_describe(status, &g.st, SQL_DIALECT_V6, out.da);
        check(status, "describe");
    }

    // Parameters.
    Sqlda in(static_cast<int>(params.size()));
    isc_dsql_describe_bind(status, &g.st, SQL_DIALECT_V6, in.da);
    check(status, "describe parameters");
    if (in.da->sqld > in.da->sqln) {
        in = Sqlda(in.da->sqld);
        isc_dsql_describe_bind(status, &g.st, SQL_DIALECT_V6, in.da);
        check(status, "describe parameters");
    }
    // Checked before binding, because the loop below uses the number of params as the index into
    // the descriptors.
    if (static_cast<size_t>(in.da->sqld) != params.size())
        throw FbError("statement wants " + std::to_string(in.da->sqld) + " parameters, " +
                      std::to_string(params.size()) + " given");
    // The descriptors hold bare pointers into these vectors. They get their full size here and
    // must not grow before the statement has run.
    std::vector<std::string> inBuf(params.size());
    std::vector<short> inNull(params.size());
    std::vector<int64_t> inInt(params.size());
    std::vector<ISC_QUAD> inBlob(params.size());
    for (size_t k = 0; k < params.size(); ++k) {
        XSQLVAR &v = in.da->sqlvar[k];
        const FbValue &p = params[k];
        inNull[k] = p.isNull() ? -1 : 0;
        v.sqlind = &inNull[k];
        // The lowest bit of sqltype says that the value may be null. It is masked off to compare
        // types and set again below so that the null indicator is used.
        int baseType = v.sqltype & ~1;
        // A blob is written first, in the same transaction, and the statement then receives its
        // id.
        if (baseType == SQL_BLOB) {
            v.sqltype = SQL_BLOB | 1;
            if (!p.isNull())
                inBlob[k] = writeBlob(db, &tr, p.s);
            v.sqldata = reinterpret_cast<char *>(&inBlob[k]);
            v.sqllen = sizeof(ISC_QUAD);
        } else if (p.kind == FbValue::Kind::Int) {
            // Integers are sent as 64-bit values whatever the target column is; the engine
            // converts them.
            v.sqltype = SQL_INT64 | 1;
            v.sqlscale = 0;
            inInt[k] = p.i;
            v.sqldata = reinterpret_cast<char *>(&inInt[k]);
            v.sqllen = sizeof(int64_t);
        } else {
            // sqllen is a signed short with a maximum of 32767. Null values take this branch too,
            // with empty text and the indicator set to -1.
            if (p.s.size() > 32000)
                throw FbError("parameter text too long");
            v.sqltype = SQL_TEXT | 1;
            v.sqlsubtype = 0;
            inBuf[k] = p.s;
            v.sqldata = inBuf[k].data();
            v.sqllen = static_cast<short>(inBuf[k].size());
        }
    }

    // Output columns.
    int nOut = out.da->sqld;
    std::vector<std::vector<char>> outBuf(nOut);
    std::vector<short> outNull(nOut);
    for (int k = 0; k < nOut; ++k) {
        XSQLVAR &v = out.da->sqlvar[k];
        int t = v.sqltype & ~1;
        switch (t) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            // Unscaled numbers are all widened to 64 bits, so one branch reads them below. A
            // NUMERIC stored as 1234 with scale -2 is requested as text and arrives as "12.34".
            if (v.sqlscale == 0) {
                v.sqltype = SQL_INT64 | 1;
                v.sqllen = sizeof(int64_t);
            } else {
                v.sqltype = SQL_VARYING | 1; // the engine formats scaled numbers
                v.sqllen = 40;
            }
            break;
        case SQL_BLOB:
            v.sqltype = SQL_BLOB | 1;
            v.sqllen = sizeof(ISC_QUAD);
            break;
        case SQL_TIMESTAMP:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
            v.sqltype = t | 1;
            break;
        case SQL_TEXT:
        case SQL_VARYING:
            // CHAR columns are fetched as VARCHAR too, so all text arrives with a length in front.
            v.sqltype = SQL_VARYING | 1;
            break;
        default:
            // Types not listed above, such as floating point, are converted to text by the engine,
            // up to 64 bytes.
            v.sqltype = SQL_VARYING | 1;
            v.sqllen = 64;
            break;
        }
        // Two bytes are for the length in front of a VARYING value; eight more are spare.
        outBuf[k].assign(static_cast<size_t>(v.sqllen) + 2 + 8, 0);
        v.sqldata = outBuf[k].data();
        v.sqlind = &outNull[k];
    }

    isc_dsql_execute2(status, &tr, &g.st, SQL_DIALECT_V6, params.empty() ? nullptr : in.da, nullptr);
    check(status, "execute");
    // No output columns means there is no cursor to fetch from, so the result is the number of
    // changed rows.
    if (nOut == 0)
        return updateCount(&g.st);

    long count = 0;
    for (;;) {
        ISC_STATUS r = isc_dsql_fetch(status, &g.st, SQL_DIALECT_V6, out.da);
        // 100 is the fetch result for the end of the rows; other failures go through check().
        if (r == 100)
            break;
        check(status, "fetch");
        if (rows) {
            FbRow row(nOut);
            for (int k = 0; k < nOut; ++k) {
                XSQLVAR &v = out.da->sqlvar[k];
                // A null column keeps the default FbValue the row was made with.
                if (outNull[k] < 0)
                    continue;
                int t = v.sqltype & ~1;
                const char *d = v.sqldata;
                if (t == SQL_INT64) {
                    int64_t x;
                    // Copied with memcpy because a char buffer gives no promise about alignment or
                    // type.
                    std::memcpy(&x, d, sizeof(x));
                    row[k] = FbValue::integer(x);
                } else if (t == SQL_VARYING) {
                    short len;
                    std::memcpy(&len, d, sizeof(len));
                    row[k] = FbValue::text(std::string(d + 2, static_cast<size_t>(len)));
                } else if (t == SQL_BLOB) {
                    ISC_QUAD id;
                    std::memcpy(&id, d, sizeof(id));
                    // The row holds just the blob's id, so the content is read now, in the
                    // transaction that fetched it.
                    row[k] = FbValue::blob(readBlob(db, &tr, id));
                } else {
                    // Dates and times become text with the year first, so they sort as strings.
                    // Fractions of a second are dropped: 07:08:09.5 gives "07:08:09".
                    struct tm tmv {};
                    char text[32];
                    if (t == SQL_TIMESTAMP) {
                        isc_decode_timestamp(reinterpret_cast<ISC_TIMESTAMP *>(v.sqldata), &tmv);
                        std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &tmv);
                    } else if (t == SQL_TYPE_DATE) {
                        isc_decode_sql_date(reinterpret_cast<ISC_DATE *>(v.sqldata), &tmv);
                        std::strftime(text, sizeof(text), "%Y-%m-%d", &tmv);
                    } else {
                        isc_decode_sql_time(reinterpret_cast<ISC_TIME *>(v.sqldata), &tmv);
                        std::strftime(text, sizeof(text), "%H:%M:%S", &tmv);
                    }
                    row[k] = FbValue::text(text);
                }
            }
            rows->push_back(std::move(row));
        }
        ++count;
    }
    return count;
}

} // namespace zuzudaz
