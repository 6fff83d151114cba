#pragma once
// The report builder's access to the dispatcher's journal database: where it is (Ziveredaze.ini of
// the project, read through the journals' own reader), the connection, one read-only transaction
// and one XML document for the readers. The report builder only reads this database.
//
// One module is current at a time (DspAlgDM), owned by a TDspAlgDMOwner for one operation (an
// algorithm run, one opening of a configuration dialog); dialogs opened from that operation reach it
// through DspAlgDM and never free it.
#include "Platform/Firebird/Firebird.h"
#include "SettingsFiles.h"

#include <QString>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace jreports {

// The module's transaction: read-only, read committed; started and ended explicitly by every reader.
class TDspTransaction {
  public:
    explicit TDspTransaction(fb::Attachment &db) : db_(db) {}
    ~TDspTransaction();
    void StartTransaction();
    void Commit();
    void Rollback() noexcept;
    bool InTransaction() const;
    // The running transaction (raises when none is started).
    fb::Transaction &tr();

  private:
    fb::Attachment &db_;
    std::unique_ptr<fb::Transaction> tr_;
};

class TDspAlgDM {
  public:
    // Takes the project of the report builder; reads nothing and does not connect.
    TDspAlgDM();
    // Disconnects; errors are ignored.
    ~TDspAlgDM();
    TDspAlgDM(const TDspAlgDM &) = delete;
    TDspAlgDM &operator=(const TDspAlgDM &) = delete;

    fb::Attachment IBDb;
    TDspTransaction IBTr{IBDb};
    pugi::xml_document XMLDoc;

    QString IniFileName;     // the project's Ziveredaze/Ziveredaze.ini
    std::string DBPath;      // the file, or the path on the server
    std::string ServerName;  // empty for a local database
    bool IsLocal = true;
    std::string DBUser;
    std::string DBPassword;  // unscrambled; held for the connection only
    // Why the settings name no database this program can open (empty when they do).
    std::string Refused;
    // The message of the last failed connection (no password in it).
    QString LastError;

    bool IniFileExists() const;
    // [DspDataBase] of Ziveredaze.ini through the journals' reader; a failure leaves what was read.
    void ReadDBSettings();
    // Connects unless connected; whether connected afterwards. With showErrors a failure shows
    // "Ошибка при подключении к БД оперативного журнала диспетчера:\n" + the message.
    bool Connect(bool showErrors);
    // What the engine is asked to open: the file for the embedded engine, else "server:path".
    std::string DatabaseName() const;

    // Rows of a statement with bound parameters, in the running transaction.
    std::vector<fb::Row> Query(std::string_view sql, const fb::Params &params = {});

    // Parses a record or filter blob into XMLDoc: its declared encoding, else UTF-8 when the bytes
    // are valid UTF-8, else windows-1251. False for an empty document; raises when it does not parse.
    bool LoadXml(const std::string &bytes);
    static bool LoadXmlInto(pugi::xml_document &doc, const std::string &bytes);
};

// The current module, or none.
extern TDspAlgDM *DspAlgDM;

// Creates a module and makes it current for its lifetime; frees it and clears DspAlgDM (back to
// whatever was current before) on every path.
class TDspAlgDMOwner {
  public:
    TDspAlgDMOwner();
    ~TDspAlgDMOwner();
    TDspAlgDMOwner(const TDspAlgDMOwner &) = delete;
    TDspAlgDMOwner &operator=(const TDspAlgDMOwner &) = delete;
    TDspAlgDM *operator->() const { return dm_.get(); }
    TDspAlgDM &operator*() const { return *dm_; }

  private:
    std::unique_ptr<TDspAlgDM> dm_;
    TDspAlgDM *previous_;
};

// The journal database's texts: columns in windows-1251 read as UTF-8.
QString DspText(const fb::Value &v);
// A blob column's bytes (empty for null).
std::string DspBytes(const fb::Value &v);

// The messages of the configuration path.
extern const char *const kNoDspIniText;      // "Не найден файл настройки БД ..."
extern const char *const kDspConnectText;    // "Ошибка при подключении к БД ...:\n"

} // namespace jreports
