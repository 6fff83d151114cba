#pragma once
// The one client layer over the Firebird client API (libfbclient) for every database user of the
// system: attachments, transactions, prepared statements with typed parameters and columns,
// blobs, and reattach after a lost connection.
//
// Shape: an Attachment is one connection (like QSqlDatabase); a Transaction runs on it; a
// Statement is prepared in a transaction and bound, executed and fetched (like QSqlQuery). The
// Attachment also keeps one current transaction of its own (start/commit/rollback) for callers
// that work that way; outside it, query() and exec() run in a transaction of their own that is
// committed at once.
//
// Every failure is an fb::Error that says whether the connection is gone (ErrorKind::Connection)
// or the statement failed on a working connection (ErrorKind::Statement). An attachment that
// finds its connection lost reattaches on the next use, with a bounded back-off between attempts;
// a statement or a transaction start that failed with the connection before anything had been
// started is retried once on the new attachment.
//
// Texts cross the layer as the bytes of the connection's character set (windows-1251 or NONE in
// this system), unchanged; blobs as bytes. Not thread-safe: one attachment per thread at a time.
#include <chrono>
#include <functional>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace fb {

enum class ErrorKind {
    Connection, // no usable connection: lost, shut down, or the attach itself failed
    Statement,  // the statement or transaction failed; the connection stands
};

class Error : public std::runtime_error {
  public:
    Error(ErrorKind kind, const std::string &text, long gdsCode = 0, int sqlCode = 0)
        : std::runtime_error(text), kind_(kind), gdsCode_(gdsCode), sqlCode_(sqlCode) {}
    ErrorKind kind() const { return kind_; }
    bool connectionLost() const { return kind_ == ErrorKind::Connection; }
    // First engine code of the status vector (isc_...), 0 for errors of this layer.
    long gdsCode() const { return gdsCode_; }
    int sqlCode() const { return sqlCode_; }
    // Unique or primary key violation.
    bool isDuplicate() const;
    // A table or another object named in the statement does not exist.
    bool isMissingObject() const { return sqlCode_ == -204; }

  private:
    ErrorKind kind_;
    long gdsCode_;
    int sqlCode_;
};

// Values as the engine keeps them.
struct Null {
    bool operator==(const Null &) const = default;
};
struct Date { // days since 1858-11-17
    int32_t days = 0;
    bool operator==(const Date &) const = default;
};
struct Time { // 1/10000 s since midnight
    uint32_t ticks = 0;
    bool operator==(const Time &) const = default;
};
struct Timestamp {
    int32_t days = 0;
    uint32_t ticks = 0;
    bool operator==(const Timestamp &) const = default;
};
constexpr int32_t kDateOfTDateTimeZero = 15018; // 1899-12-30
constexpr uint32_t kTicksPerDay = 864000000;

// A parameter or a column. Integers of every width (and booleans) are int64_t, scaled numerics
// and floating columns double, texts and blobs std::string (bytes).
using Value = std::variant<Null, int64_t, double, std::string, Date, Time, Timestamp>;
using Row = std::vector<Value>;
using Params = std::vector<Value>;

inline bool isNull(const Value &v) {
    return std::holds_alternative<Null>(v);
}
// Conversions with a default for a null or a value of another kind.
int64_t asInt(const Value &v, int64_t def = 0);
double asDouble(const Value &v, double def = 0);
// Texts as they are; numbers in decimal; dates "YYYY-MM-DD", times "HH:MM:SS", timestamps
// "YYYY-MM-DD HH:MM:SS"; empty for null.
std::string asText(const Value &v);

// TDateTime (days since 1899-12-30, local or UTC as the caller keeps it) and engine values.
Timestamp timestampOfDateTime(double dt);
double dateTimeOfTimestamp(Timestamp ts);

struct ConnectParams {
    std::string database; // a file (embedded engine) or "host:file", "host/port:file"
    std::string user;
    std::string password;
    std::string charset = "NONE"; // connection character set
    std::string role;
    int connectTimeout = 0; // seconds to wait for a server to answer the attach; 0: the client's default
};

// The connection string of a database file on a server: the bare file for this computer's own
// server (the embedded engine opens it), else "server:file".
std::string connectionString(const std::string &server, const std::string &file, bool localServer);

// Reattach after a lost connection: the first attempt comes at the next use; while attempts fail
// the next one waits firstDelay, doubled each time up to maxDelay. Uses in between fail at once.
struct ReattachPolicy {
    bool enabled = true;
    std::chrono::milliseconds firstDelay{500};
    std::chrono::milliseconds maxDelay{15000};
};

enum class Access { ReadWrite, ReadOnly };

class Transaction;
class Statement;

// Blob bodies in segments, never whole in memory. A source fills the buffer and answers the bytes
// put there, 0 at the end; a sink takes each segment read. Either may throw to stop the transfer
// (the blob is cancelled or closed, the exception passes on).
using BlobSource = std::function<size_t(char *buffer, size_t capacity)>;
using BlobSink = std::function<void(const char *data, size_t size)>;

class Attachment {
  public:
    Attachment();
    ~Attachment();
    Attachment(const Attachment &) = delete;
    Attachment &operator=(const Attachment &) = delete;

    // Attaches (an Error of kind Connection when that fails).
    void attach(const ConnectParams &params);
    void attach(const std::string &database, const std::string &user, const std::string &password,
                const std::string &charset = "NONE");
    // Creates the database (dialect 3) and leaves it attached.
    void create(const ConnectParams &params, int pageSize = 8192, const std::string &defaultCharset = "NONE");
    void detach() noexcept;
    // Drops the attached database (its file is removed).
    void drop();
    // From attach() until detach(), also while the connection is lost and not yet back.
    bool attached() const;
    // A live engine attachment as far as known (false while lost).
    bool connected() const;
    const ConnectParams &params() const;
    const std::string &database() const;

    void setReattachPolicy(const ReattachPolicy &policy);
    // A live round trip on the current connection (no reattach); false when it does not answer.
    bool ping() noexcept;
    // Times the connection was attached again after a loss.
    int reattachCount() const;
    // Statements prepared on this attachment so far (the cached ones once each).
    long long statementsPrepared() const;

    // The attachment's current transaction.
    void start(Access access = Access::ReadWrite);
    void commit();
    void commitRetaining();
    void rollback() noexcept;
    bool inTransaction() const;

    // One statement with bound parameters: in the current transaction when one is started, else
    // in a transaction of its own, committed (and retried once after a lost connection).
    std::vector<Row> query(std::string_view sql, const Params &params = {});
    long exec(std::string_view sql, const Params &params = {});
    // A statement without parameters (DDL, grants, users) in a transaction of its own.
    void execImmediate(std::string_view sql);
    // Statements separated by ';' (SET TERM changes the terminator; COMMIT is implied after each).
    void runScript(std::string_view script);
    // Forced writes of the database on or off (the owner's login).
    void setForcedWrites(bool on);

    struct Impl;
    Impl &impl() { return *d_; }

  private:
    std::unique_ptr<Impl> d_;
};

class Transaction {
  public:
    // Starts a transaction; reattaches first when the connection was lost, and once more when
    // the start finds the connection gone. A lock held by another transaction is waited for
    // lockTimeout at most (0: as long as it is held).
    explicit Transaction(Attachment &attachment, Access access = Access::ReadWrite,
                         std::chrono::seconds lockTimeout = std::chrono::seconds(0));
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    // First phase of a two-phase commit: after it the transaction can still be committed or
    // rolled back, and it survives a failure of the other side.
    void prepare();
    void commitRetaining();
    void rollback() noexcept;
    bool active() const;
    Attachment &attachment() { return att_; }

    // One statement: every row of a select (or the one row of a procedure), prepared once per
    // attachment and SQL text.
    std::vector<Row> query(std::string_view sql, const Params &params = {});
    // Any other statement; the number of rows it changed (-1 when unknown).
    long execute(std::string_view sql, const Params &params = {});

    struct Impl;
    Impl &impl() { return *d_; }

  private:
    Attachment &att_;
    std::unique_ptr<Impl> d_;
};

class Statement {
  public:
    Statement(Transaction &tr, std::string_view sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    int paramCount() const;
    int columnCount() const;
    void bind(int i, const Value &v);
    void setNull(int i) { bind(i, Null{}); }
    void setInt(int i, int64_t v) { bind(i, v); }
    void setDouble(int i, double v) { bind(i, v); }
    void setText(int i, std::string_view v) { bind(i, std::string(v)); }
    void setBlob(int i, std::string_view bytes) { bind(i, std::string(bytes)); }
    void setDate(int i, Date v) { bind(i, v); }
    void setTime(int i, Time v) { bind(i, v); }
    void setTimestamp(int i, Timestamp v) { bind(i, v); }

    // A blob parameter written from source, in segments, when the statement runs (once per run:
    // bind it again before running again).
    void setBlobStream(int i, BlobSource source);
    // Blob columns of the rows fetched from now on are left unread (an empty text in the row, null
    // stays null): readBlob gives a column of the current row in segments.
    void deferBlobs(bool on = true);
    // False for a null blob; otherwise every segment to sink.
    bool readBlob(int col, const BlobSink &sink);

    // Runs the statement with the bound parameters; a select opens its cursor.
    void execute();
    // The next row of the open cursor; false at its end.
    bool fetch();
    // Rows changed by the last execute (-1 when unknown).
    long affectedRows() const;

    // Columns of the current row (or of a procedure's answer).
    const Row &row() const;
    const Value &value(int col) const;
    bool isNull(int col) const { return fb::isNull(value(col)); }
    int64_t getInt(int col) const;
    double getDouble(int col) const;
    std::string getText(int col) const; // CHAR columns keep their trailing blanks
    std::string getBlob(int col) const { return getText(col); }
    Date getDate(int col) const;
    Time getTime(int col) const;
    Timestamp getTimestamp(int col) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Commits several transactions (of different attachments) as one: each is prepared first, and
// only when all were prepared are they committed; a failed preparation rolls all of them back
// and raises its error.
void commitTogether(const std::vector<Transaction *> &transactions);

// The client library puts its own SIGTERM and SIGINT handlers in place at the first attachment
// and, when the program already had handlers then, closes every attachment on those signals.
// This lets it install them now, with the default actions in place (so they do nothing); handlers
// the program installs afterwards (platform::TerminationSignals) replace them. Once per process.
void settleClientSignalHandlers();

// Whether the client library can be used: it loads (the file VERAN_FBCLIENT_LIBRARY names, else
// libfbclient.so.2) with the entry points of attachments, transactions and statements, and an
// attachment object can be made. False and the reason otherwise.
bool clientUsable(std::string *error = nullptr);

// The engine's service manager ("service_mgr" of the embedded engine, or "<server>:service_mgr"):
// backup, restore and database properties. The database names given to it are the file names as
// the server sees them (no "server:" in front). Parameter buffers holding the password are wiped
// after use.
class Service {
  public:
    Service();
    ~Service();
    Service(const Service &) = delete;
    Service &operator=(const Service &) = delete;

    // server empty: the embedded engine. An Error of kind Connection when the attach fails.
    void attach(const std::string &server, const std::string &user, const std::string &password);
    void detach() noexcept;
    bool attached() const;

    // One line of the service's verbose output.
    using LineHandler = std::function<void(const std::string &line)>;
    // Both run until the service is done; its failure is raised after the lines read so far.
    void backup(const std::string &database, const std::string &backupFile, const LineHandler &onLine);
    // Restores with the options replace, create and use all space.
    void restore(const std::string &backupFile, const std::string &database, const LineHandler &onLine);
    void setReadOnly(const std::string &database, bool readOnly);

  private:
    void run(std::string &request, const LineHandler &onLine);
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Attaches to the server's service manager and detaches: the time of the attach in milliseconds.
long long serviceAttachMilliseconds(const std::string &server, const std::string &user, const std::string &password);

// Splits a script into statements (SET TERM honoured, comments dropped, literals kept whole).
std::vector<std::string> splitScript(std::string_view script);

} // namespace fb
