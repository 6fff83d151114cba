#pragma once
// Receipts of one events database: for every client, the number of the last request the
// database stored, kept in CLIENT_RECEIPTS and written in the transaction that stores the
// requests. A request that comes again (a client's resend after a restart of the server, a
// reserve-file line replayed once more after a crash) is then recognised and stored once.
#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace evs {
class TDBObject;
}

namespace jec {

// A client key: 32 letters or digits.
bool validClientKey(const std::string &key);
// A fresh key for requests that came without one (old reserve-file lines).
std::string newClientKey(char prefix = 'C');

class ClientReceipts {
  public:
    // Forgets what was read: a new connection.
    void Reset();
    // True when the database stored that request of the client already (read in the open
    // transaction). The first read of a client's row in a transaction locks the row until the
    // transaction ends: a transaction of another writer that holds it (a server killed while its
    // commit was on the way) is waited for, and its number is read once it is committed.
    bool Stored(evs::TDBObject &db, const std::string &key, int64_t number);
    // A request stored in the open transaction.
    void Note(const std::string &key, int64_t number);
    // Writes the noted numbers in the open transaction, before its commit.
    void Write(evs::TDBObject &db);
    // After the commit the noted numbers hold; after a rollback they are dropped.
    void Committed();
    void RolledBack() {
        noted_.clear();
        locked_.clear();
    }

  private:
    std::map<std::string, int64_t> known_; // committed
    std::map<std::string, int64_t> noted_; // in the open transaction
    std::set<std::string> locked_;         // rows locked by the open transaction
};

} // namespace jec
