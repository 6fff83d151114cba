#pragma once
// One connection to one events database: how its connection string is formed, connecting,
// the schema version, creation and upgrade, and its settings element of JEvents.xml.
#include "Evscommon.h"
#include "Platform/Firebird/Firebird.h"

#include <memory>
#include <pugixml.hpp>
#include <string>

namespace evs {

class TDBObject {
  public:
    TDBObject();
    ~TDBObject();
    TDBObject(const TDBObject &) = delete;
    TDBObject &operator=(const TDBObject &) = delete;
    // The settings (not the connection) of another object.
    void AssignSettings(const TDBObject &other);

    bool Created = true;
    CritSect *CritSect_ = nullptr;
    std::string ProjectFile;
    bool ServerIsStation = true;
    int ServerStationId = 0;
    std::string ServerAddr, ServerAddr2;
    bool OnFirstAddr = true;
    std::string ServerName;
    std::string FileName;
    std::string UserName;
    std::string Password;
    bool Connected = false;
    int Version = 0;
    // The database keeps the events server's receipts (CLIENT_RECEIPTS), found by the probe.
    bool HasReceipts = false;
    // The last probe could not read the schema (its error in ProbeError): Version and HasReceipts
    // say nothing then.
    bool ProbeFailed = false;
    std::string ProbeError;
    // The events server's copy makes no second attempt through ServerAddr2.
    bool RetrySecondAddress = true;
    // Last connection error (no password in it).
    std::string LastError;

    void SetProjectFile(const std::string &projectFile, int localStation);
    int LocalStationId() const { return localStation_; }

    void ResolveServer();
    // The database file: FileName when absolute, else below the project folder; empty when the
    // relative name tries to leave the project folder.
    std::string FullFileName() const;
    // "server:file", or the bare file for this computer's own server (embedded engine).
    std::string ConnectionString();
    bool IsLocalServer() const;

    bool Connect(bool showError);
    bool EnsureConnected(bool showError);
    void Disconnect();
    bool CreateDB();
    // Drops the database through the server when it can be connected; otherwise deletes the file
    // when the server is this computer. Raises std::runtime_error with the message on failure.
    void DeleteDBFile();
    void UpgradeSchema();
    void ProbeVersion();
    // Adds the receipts table to an older database (the one upgrade step the events server runs
    // itself); true when the database has it afterwards. A failed probe is tried once more first;
    // false with ProbeFailed set when it fails again.
    bool EnsureReceipts();
    // A live round trip; an embedded file that was moved away also counts as lost.
    bool Ping();

    void ReadXML(pugi::xml_node node);
    void WriteXML(pugi::xml_node node) const;

    fb::Attachment &Db() { return *db_; }

  private:
    std::string databaseName(const std::string &server);
    std::unique_ptr<fb::Attachment> db_;
    int localStation_ = 0;
    // Identity of the embedded file when connected (to notice it being moved away).
    unsigned long long inode_ = 0, device_ = 0;
    std::string embeddedPath_;
};

// XML value helpers shared by the model readers and writers.
namespace xmlv {
bool readBool(pugi::xml_node parent, const char *name, bool def);
long long readInt(pugi::xml_node parent, const char *name, long long def);
std::string readText(pugi::xml_node parent, const char *name, const std::string &def);
void writeText(pugi::xml_node parent, const char *name, const std::string &value);
void writeBool(pugi::xml_node parent, const char *name, bool value);
void writeInt(pugi::xml_node parent, const char *name, long long value);
} // namespace xmlv

// A relative path from configuration: backslashes become '/', ".." segments are refused (empty result).
std::string safeRelativePath(const std::string &name);
bool isAbsolutePath(const std::string &name);

} // namespace evs
