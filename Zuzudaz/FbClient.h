#pragma once
// A small layer over the Firebird client API: one attachment, transactions, statements with bound
// parameters. Texts cross it as the connection's character set bytes (windows-1251 here); errors
// are thrown as FbError.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zuzudaz {

class FbError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct FbValue {
    enum class Kind { Null, Int, Text, Blob };
    Kind kind = Kind::Null;
    int64_t i = 0;
    std::string s; // text (connection code page) or blob bytes

    FbValue() = default;
    static FbValue null() { return {}; }
    static FbValue integer(int64_t v) {
        FbValue x;
        x.kind = Kind::Int;
        x.i = v;
        return x;
    }
    static FbValue text(std::string v) {
        FbValue x;
        x.kind = Kind::Text;
        x.s = std::move(v);
        return x;
    }
    static FbValue blob(std::string bytes) {
        FbValue x;
        x.kind = Kind::Blob;
        x.s = std::move(bytes);
        return x;
    }
    bool isNull() const { return kind == Kind::Null; }
    // The value as text (integers in decimal), empty for null.
    std::string str() const { return kind == Kind::Int ? std::to_string(i) : s; }
    int64_t toInt(int64_t def = 0) const;
};
using FbRow = std::vector<FbValue>;
using FbParams = std::vector<FbValue>;

struct FbConnectParams {
    std::string database; // "path" (embedded engine) or "host:path"
    std::string user = "SYSDBA";
    std::string password;
    std::string charset = "WIN1251";
};

class FbTransaction;

class FbConnection {
  public:
    FbConnection() = default;
    ~FbConnection();
    FbConnection(const FbConnection &) = delete;
    FbConnection &operator=(const FbConnection &) = delete;

    void attach(const FbConnectParams &params);
    void detach() noexcept;
    bool attached() const { return db_ != 0; }
    const FbConnectParams &params() const { return params_; }

    // Creates a database file (page size 8192, default character set of params.charset) and leaves
    // it attached.
    void create(const FbConnectParams &params);

    // Runs a statement in a transaction of its own and commits it.
    void executeImmediate(std::string_view sql);
    // Runs a script of statements separated by ';' (SET TERM changes the terminator; COMMIT and
    // COMMIT WORK are honoured; every statement is committed).
    void runScript(std::string_view script);

    unsigned int *handle() { return &db_; }

  private:
    unsigned int db_ = 0;
    FbConnectParams params_;
};

class FbTransaction {
  public:
    explicit FbTransaction(FbConnection &connection);
    ~FbTransaction();
    FbTransaction(const FbTransaction &) = delete;
    FbTransaction &operator=(const FbTransaction &) = delete;

    void commit();
    void rollback() noexcept;
    bool active() const { return tr_ != 0; }

    // A select: every row. Integers (scale 0) come as Int, other columns as Text, blobs as Blob;
    // timestamps as "YYYY-MM-DD HH:MM:SS".
    std::vector<FbRow> query(std::string_view sql, const FbParams &params = {});
    // Any other statement; returns the number of rows it changed (-1 when unknown).
    long execute(std::string_view sql, const FbParams &params = {});

  private:
    struct Statement;
    long run(std::string_view sql, const FbParams &params, std::vector<FbRow> *rows);
    FbConnection &connection_;
    unsigned int tr_ = 0;
};

// Text of an error for a person: database messages may carry windows-1251 bytes.
std::string errorText(const std::exception &e);

// Splits a script into statements (exposed for tests).
std::vector<std::string> splitScript(std::string_view script);

} // namespace zuzudaz
