/*
 * Remembers for each client the highest request number the database stored, so that a repeated
 * request is recognised. In a transaction Stored is asked first, Note records what ran, Write
 * saves the numbers in that same transaction, and Committed or RolledBack settles them. Only the
 * highest number is kept, so a client's numbers must grow: once 12 is stored, 9 counts as stored
 * too.
 */
#include "Receipts.h"

#include "EventActions.h"
#include "Tdbobject.h"

#include <QUuid>
#include <algorithm>
#include <cctype>

namespace jec {

bool validClientKey(const std::string &key) {
    return key.size() == 32 &&
           std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

std::string newClientKey(char prefix) {
    std::string k = QUuid::createUuid().toString(QUuid::Id128).toUpper().toStdString();
    k[0] = prefix;
    return k;
}

void ClientReceipts::Reset() {
    known_.clear();
    noted_.clear();
    locked_.clear();
}

bool ClientReceipts::Stored(evs::TDBObject &db, const std::string &key, int64_t number) {
    if (!db.HasReceipts || !validClientKey(key) || number <= 0)
        return false;
    // Catches a repeat inside the open transaction, before its number is committed.
    if (auto n = noted_.find(key); n != noted_.end() && number <= n->second)
        return true;
    // The insert succeeds once per key and transaction; that read replaces a cached number which
    // another writer may have raised since.
    if (db.Db().inTransaction() && locked_.insert(key).second) {
        // Read committed and waiting: a transaction holding the row is waited for.
        auto rows = db.Db().query("SELECT LAST_NUMBER FROM CLIENT_RECEIPTS WHERE CLIENT_KEY = ? WITH LOCK", {key});
        known_[key] = rows.empty() ? 0 : fb::asInt(rows[0][0]);
    }
    auto k = known_.find(key);
    if (k == known_.end()) {
        auto rows = db.Db().query("SELECT LAST_NUMBER FROM CLIENT_RECEIPTS WHERE CLIENT_KEY = ?", {key});
        k = known_.emplace(key, rows.empty() ? 0 : fb::asInt(rows[0][0])).first;
    }
    return number <= k->second;
}

void ClientReceipts::Note(const std::string &key, int64_t number) {
    if (!validClientKey(key) || number <= 0)
        return;
    int64_t &n = noted_[key];
    n = std::max(n, number);
}

void ClientReceipts::Write(evs::TDBObject &db) {
    if (!db.HasReceipts)
        return;
    const fb::Timestamp now = fb::timestampOfDateTime(nowUtc());
    for (const auto &[key, number] : noted_) {
        // A number the database already holds is not written again, which also keeps LAST_NUMBER
        // from going down.
        auto k = known_.find(key);
        if (k != known_.end() && k->second >= number)
            continue;
        db.Db().exec("UPDATE OR INSERT INTO CLIENT_RECEIPTS (CLIENT_KEY, LAST_NUMBER, RECEIPT_TIME) VALUES (?, ?, ?) "
                     "MATCHING (CLIENT_KEY)",
                     {key, number, now});
    }
}

void ClientReceipts::Committed() {
    for (const auto &[key, number] : noted_) {
        int64_t &k = known_[key];
        k = std::max(k, number);
    }
    noted_.clear();
    locked_.clear();
}

} // namespace jec
