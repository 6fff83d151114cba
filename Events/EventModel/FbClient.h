#pragma once
// A thin layer over the Firebird client API: one attachment, its transaction and statements.
// Every failure is an FbError that tells a lost connection from a statement error.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace fb {

struct PreparedStatement;

class FbError : public std::runtime_error {
  public:
    FbError(const std::string &text, long gdsCode, bool connectionLost)
        : std::runtime_error(text), gdsCode_(gdsCode), connectionLost_(connectionLost) {}
    long gdsCode() const { return gdsCode_; }
    // True when the attachment is gone (network, shutdown, I/O): the database is not connected.
    bool connectionLost() const { return connectionLost_; }

  private:
    long gdsCode_;
    bool connectionLost_;
};

struct Date {
    int32_t days;
}; // days since 17.11.1858
struct Time {
    uint32_t ticks;
}; // 1/10000 s since midnight
struct Timestamp {
    int32_t days;
    uint32_t ticks;
};
struct Null {};
// Texts are the column's bytes (windows-1251 for CHARACTER SET NONE columns).
using Value = std::variant<Null, int64_t, double, std::string, Date, Time, Timestamp>;

inline bool isNull(const Value &v) {
    return std::holds_alternative<Null>(v);
}
int64_t asInt(const Value &v, int64_t def = 0);
double asDouble(const Value &v, double def = 0);
std::string asText(const Value &v);

class Connection {
  public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Attaches; the database name is a file (embedded engine) or "host:file". Throws FbError.
    void attach(const std::string &database, const std::string &user, const std::string &password);
    // Creates a database (CREATE DATABASE); throws FbError.
    void create(const std::string &database, const std::string &user, const std::string &password, int pageSize = 8192,
                const std::string &charset = "NONE");
    void detach() noexcept;
    // Drops the attached database (its file is removed).
    void drop();
    bool attached() const { return db_ != 0; }
    const std::string &database() const { return database_; }

    // A live round trip; false when the attachment no longer answers.
    bool ping() noexcept;

    void start();
    void commit();
    void commitRetaining();
    void rollback() noexcept;
    bool inTransaction() const { return tr_ != 0; }

    // Runs one statement in the open transaction (started when none); returns the rows.
    std::vector<std::vector<Value>> query(const std::string &sql, const std::vector<Value> &params = {});
    void exec(const std::string &sql, const std::vector<Value> &params = {}) { query(sql, params); }
    // Runs a statement in its own transaction (DDL, grants).
    void execImmediate(const std::string &sql);

    // Forced writes on/off (needs the owner's login).
    void setForcedWrites(bool on);

    unsigned int *dbHandle() { return &db_; }

  private:
    [[noreturn]] void raise(const intptr_t *status, const std::string &context);
    void clearStatements() noexcept;
    std::map<std::string, std::unique_ptr<PreparedStatement>> statements_;
    unsigned int db_ = 0;
    unsigned int tr_ = 0;
    std::string database_;
    std::string user_;
    std::string password_;
};

// Error text of a status vector.
std::string statusText(const intptr_t *status);
bool isConnectionError(long gdsCode);

} // namespace fb
