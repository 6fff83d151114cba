#pragma once
// A thin layer over the Firebird client API (ibase.h): attachments, transactions, prepared
// statements with typed parameters and columns, binary blobs. Every failure raises FbError with
// the server's text. Not thread-safe: one object per thread.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <ibase.h>

namespace archivedb {

class FbError : public std::runtime_error {
  public:
    FbError(const std::string &text, ISC_STATUS code, int sqlCode)
        : std::runtime_error(text), code(code), sqlCode(sqlCode) {}
    ISC_STATUS code;
    int sqlCode;
    // Unique or primary key violation.
    bool isDuplicate() const { return code == isc_unique_key_violation || code == isc_no_dup; }
    // The table (or another object) named in the statement does not exist.
    bool isMissingTable() const { return sqlCode == -204; }
};

class Database {
  public:
    Database() = default;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    void attach(const std::string &connection, const std::string &user, const std::string &password,
                const std::string &charset = "NONE");
    void create(const std::string &connection, const std::string &user, const std::string &password,
                int pageSize = 4096, const std::string &charset = "NONE");
    void detach() noexcept;
    void drop();
    bool attached() const { return handle_ != 0; }
    isc_db_handle *handle() { return &handle_; }
    // DDL or any statement without parameters, committed in a transaction of its own.
    void execImmediate(const std::string &sql);

  private:
    isc_db_handle handle_ = 0;
};

class Transaction {
  public:
    explicit Transaction(Database &db, bool readOnly = false);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();
    void commitRetaining();
    void rollback() noexcept;
    bool active() const { return handle_ != 0; }
    isc_tr_handle *handle() { return &handle_; }
    Database &db() { return db_; }

  private:
    Database &db_;
    isc_tr_handle handle_ = 0;
};

// Wall-clock parts as the engine keeps them.
struct FbTime {
    ISC_DATE date = 0;   // days since 1858-11-17
    ISC_TIME time = 0;   // 1/10000 s since midnight
};
constexpr int32_t kFbDateOfTDateTimeZero = 15018; // 1899-12-30 as an engine date

class Statement {
  public:
    Statement(Transaction &tr, const std::string &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    int paramCount() const;
    int columnCount() const;
    void setNull(int i);
    void setInt(int i, int64_t v);
    void setDouble(int i, double v);
    void setText(int i, std::string_view v);
    void setTime(int i, ISC_TIME v);
    void setDate(int i, ISC_DATE v);
    void setTimestamp(int i, FbTime v);
    void setBlob(int i, std::string_view bytes);

    // Runs the statement (parameters as set); a select opens its cursor.
    void execute();
    // Next row of an open cursor; false at the end (the cursor is closed).
    bool fetch();

    bool isNull(int col) const;
    int64_t getInt(int col) const;
    double getDouble(int col) const;
    std::string getText(int col) const; // trailing blanks of CHAR kept
    ISC_TIME getTime(int col) const;
    ISC_DATE getDate(int col) const;
    FbTime getTimestamp(int col) const;
    std::string getBlob(int col);

  private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Text of a failed status vector.
std::string statusText(const ISC_STATUS *status);
[[noreturn]] void raise(const ISC_STATUS *status, const std::string &context = {});

} // namespace archivedb
