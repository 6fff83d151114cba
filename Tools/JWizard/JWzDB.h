#pragma once
// The wizard's database service: where one of the new project's databases lies (the project's
// station or a named server, the file, the server login), its connection string, creating,
// connecting and dropping it, and the database-server user TPR. Also the rules every settings
// writer of the wizard shares: whether the server is this computer and how the file is stored.
#include "Platform/Firebird/Firebird.h"

#include <string>

namespace jwizard {

// What the wizard's pages have decided so far.
struct TWizardContext {
    std::string ProjectFolder;  // with a trailing '/'
    std::string StationAddress; // the station address typed on the network page
    bool StationIsLocal = false;
};
TWizardContext &Context();
inline constexpr int kStationId = 1;

class TDMJWzDB {
  public:
    TDMJWzDB() = default;
    virtual ~TDMJWzDB();
    TDMJWzDB(const TDMJWzDB &) = delete;
    TDMJWzDB &operator=(const TDMJWzDB &) = delete;

    bool ServerIsStation = true;
    std::string ServerName;
    std::string DBFile; // as typed: absolute, or relative to the project folder ("\" or "/")
    std::string UserName;
    std::string Password;

    // The station address, else the typed server name, else "LocalHost".
    std::string GetServerName() const;
    // DBFile when it is absolute ("/...", a drive path or "\\..."), else the project folder and
    // DBFile with "\" read as "/".
    std::string GetFilePath() const;
    // The file alone for a server of this computer (opened through the embedded engine), else
    // "server:file".
    std::string GetConnectionString() const;

    // Creates the database and leaves it attached; throws std::runtime_error
    // "Невозможно создать БД!\n" + the server's text.
    virtual void CreateDB(int pageSize);
    // Throws std::runtime_error "Невозможно подключиться к БД!\n" + the server's text.
    virtual void Connect();
    void Disconnect() noexcept;
    // Drops the attached database; a database that was never created or attached is left alone.
    // Nothing is reported.
    void DropDB() noexcept;
    // The database-server user TPR (its password the installation's setting) on the server of
    // this location. False with the reason when it could not be made (an existing user is made
    // again, no error).
    bool AddServerUser(std::string *error = nullptr);
    // Forced writes on; false with the reason when the server refuses.
    bool SetForcedWrites(std::string *error = nullptr);

    // The attachment of this location.
    virtual fb::Attachment &Connection() { return IBDB; }
    bool Attached() { return Connection().attached(); }
    // Whether this service created its database (the rollback drops only those).
    bool Created = false;

    fb::ConnectParams Params() const;

  protected:
    fb::Attachment IBDB;
};

// The server is this computer: evs::isLocalServerName of GetServerName.
bool IsLocalServer(const TDMJWzDB &db);
// The database file as the settings files keep it: for a server of this computer the path
// relative to the project folder when the file lies in it (written with "\"), otherwise DBFile
// exactly as typed.
std::string StoredFileName(const TDMJWzDB &db);

} // namespace jwizard
