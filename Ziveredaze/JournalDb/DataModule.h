#pragma once
// The journal data module TDM and its one instance DM: the connection to the journal database,
// the shared transaction IBTr with its statement, the second transaction IBTrans_TROVEL for the
// writes made while IBTr walks a result, the XML navigators, the settings of Ziveredaze.ini and
// ASCUE.ini, and the per-connection upgrade.
//
// Every operation checks the connection, starts IBTr, works, and commits or rolls back before it
// returns: no operation runs inside another. Starting IBTr while it is held is a programming error
// that ends the process. Texts in the database are windows-1251 bytes: dbText() and textOf()
// convert at this boundary; blobs are bytes.
#include "SettingsFiles.h"

#include "CommonUnits/VTDXML.h"
#include "Platform/Firebird/Firebird.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace journaldb {

class DatabaseLock;

// A text parameter in the database's code page; a column's text in UTF-8 (empty for null).
fb::Value dbText(const std::string &utf8);
std::string textOf(const fb::Value &v);
// A blob column's bytes (empty for null).
std::string bytesOf(const fb::Value &v);

} // namespace journaldb

class TDM {
  public:
    TDM();
    // Closes the connection, ignoring any error.
    ~TDM();
    TDM(const TDM &) = delete;
    TDM &operator=(const TDM &) = delete;

    // One of the module's two transactions for the life of the object, with the process's
    // database lock held as long; rolled back unless committed.
    class Work {
      public:
        Work(Work &&other) noexcept;
        ~Work();
        Work(const Work &) = delete;
        Work &operator=(const Work &) = delete;
        Work &operator=(Work &&) = delete;

        std::vector<fb::Row> query(std::string_view sql, const fb::Params &params = {});
        long exec(std::string_view sql, const fb::Params &params = {});
        fb::Transaction &transaction();
        void commit();
        void commitRetaining();
        void rollback() noexcept;
        bool active() const;

      private:
        friend class TDM;
        Work(TDM &dm, bool second);
        TDM *dm_;
        bool second_;
        std::unique_ptr<journaldb::DatabaseLock> lock_;
    };

    // Fields of the settings, in the module's order.
    bool Local = true;      // the database is a file of this computer
    std::string ServerName; // empty for a local database
    std::string DBPath;     // the file, or the path on the server
    std::string UserName;
    std::string Password; // plain in memory, never logged or shown

    // The connection: the metering API hands it to the add-on.
    fb::Attachment IBDb;
    // The navigators for parsing blobs; the first serves the look settings and other readers.
    TVTDXML &Nav() { return *nav_[0]; }
    TVTDXML &Nav2() { return *nav_[1]; }

    // [DspDataBase] of Ziveredaze.ini into the fields; errors leave what was read so far.
    void ReadDBSettings();
    // [DspDataBase] from the fields; a failure shows "Ошибка при записи в файл настройки БД
    // диспетчера:\n" and the reason. False then.
    bool WriteDBSettings();
    // Connects when the connection does not answer; whether it is open afterwards.
    bool CheckConnected(bool showErrors);
    // Opens the connection from the fields and runs UpgradeDB once it is open.
    bool Connect(bool showErrors);
    void Disconnect() noexcept;
    // The upgrade at every connection: objects of the schema that older databases lack. Errors are
    // logged and otherwise ignored.
    void UpgradeDB();
    // ASCUE.ini beside Ziveredaze.ini into the program-wide metering settings.
    void ReadAscueSettings();
    // The size of a local database file: 0 and the size, or -1.
    int GetDBFileSize(int64_t &size) const;

    // Where the fields say the database is, and what the engine is asked to open.
    journaldb::DatabaseLocation Location() const;
    void SetLocation(const journaldb::DatabaseLocation &location);
    std::string DatabaseName() const;

    // The transactions: IBTr, shared by the operations, and IBTrans_TROVEL.
    Work IBTr();
    Work IBTrans_TROVEL();
    bool InTransaction() const;
    // The transaction of the operation that holds IBTr now, for work done inside the caller's
    // transaction; none when no operation holds it.
    fb::Transaction *HeldIBTr() { return InTransaction() ? tr_[0].get() : nullptr; }

  private:
    fb::ConnectParams connectParams() const;
    std::unique_ptr<TVTDXML> nav_[2];
    std::unique_ptr<fb::Transaction> tr_[2];
    std::string refused_;
};

// The process's data module; set by whoever creates it.
extern TDM *DM;

namespace journaldb {

// The journal of a journal field, or -1 (with the error shown and registered).
int32_t JournalIdOfField(int32_t fieldId);

} // namespace journaldb
