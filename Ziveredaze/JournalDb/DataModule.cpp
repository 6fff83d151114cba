/*
 * Runs the journal database connection and hands out its two transactions as Work objects. An
 * operation calls CheckConnected, which reconnects and upgrades the schema if needed, then takes a
 * Work, queries through it and commits. The transactions themselves live in the slots tr_ of TDM;
 * a Work only points at its slot and holds the database lock. Settings fields filled by
 * ReadDBSettings decide what Connect opens.
 */
#include "DataModule.h"

#include "BuildProfile.h"
#include "Schema.h"

#include "Platform/Cp1251.h"
#include "Platform/Log.h"

#include <QFileInfo>
#include <cstdlib>
#include <stdexcept>

TDM *DM = nullptr;

namespace journaldb {

fb::Value dbText(const std::string &utf8) {
    return platform::toCp1251(utf8);
}

std::string textOf(const fb::Value &v) {
    return platform::fromCp1251(fb::asText(v));
}

std::string bytesOf(const fb::Value &v) {
    return fb::asText(v);
}

namespace {
// Aborts instead of throwing, so no catch block of an operation can swallow the misuse.
[[noreturn]] void programmingError(const char *what) {
    platform::log::error(std::string("TDM: ") + what);
    std::abort();
}
} // namespace

} // namespace journaldb

using namespace journaldb;

// ---- Work ----

TDM::Work::Work(TDM &dm, bool second) : dm_(&dm), second_(second), lock_(std::make_unique<DatabaseLock>()) {
    // The lock is already held here. It is recursive, so a nested Work on the same thread gets
    // past it and is caught by this check, while another thread waits at the lock.
    std::unique_ptr<fb::Transaction> &slot = dm.tr_[second ? 1 : 0];
    if (slot && slot->active())
        programmingError(second ? "IBTrans_TROVEL is started while it is held"
                                : "IBTr is started while another operation holds it");
    slot.reset();
    slot = std::make_unique<fb::Transaction>(dm.IBDb);
}

// The source loses dm_, so its destructor leaves the transaction alone; the lock moves along with
// the duty to end it.
TDM::Work::Work(Work &&other) noexcept
    : dm_(other.dm_), second_(other.second_), lock_(std::move(other.lock_)) {
    other.dm_ = nullptr;
}

// The body runs before lock_ is destroyed, so the rollback still happens under the database lock.
// After a commit the slot is empty and nothing is rolled back.
TDM::Work::~Work() {
    rollback();
}

fb::Transaction &TDM::Work::transaction() {
    std::unique_ptr<fb::Transaction> &slot = dm_->tr_[second_ ? 1 : 0];
    if (!slot)
        throw fb::Error(fb::ErrorKind::Statement, "Транзакция уже завершена");
    return *slot;
}

std::vector<fb::Row> TDM::Work::query(std::string_view sql, const fb::Params &params) {
    return transaction().query(sql, params);
}

long TDM::Work::exec(std::string_view sql, const fb::Params &params) {
    return transaction().execute(sql, params);
}

// If the commit throws, the slot stays filled and a later rollback() or the destructor still ends
// the transaction.
void TDM::Work::commit() {
    transaction().commit();
    dm_->tr_[second_ ? 1 : 0].reset();
}

// The slot is kept, so the Work stays usable; a later rollback undoes only what followed this
// call.
void TDM::Work::commitRetaining() {
    transaction().commitRetaining();
}

void TDM::Work::rollback() noexcept {
    if (!dm_)
        return;
    std::unique_ptr<fb::Transaction> &slot = dm_->tr_[second_ ? 1 : 0];
    if (slot) {
        slot->rollback();
        slot.reset();
    }
}

bool TDM::Work::active() const {
    return dm_ && dm_->tr_[second_ ? 1 : 0] && dm_->tr_[second_ ? 1 : 0]->active();
}

// ---- TDM ----

TDM::TDM() {
    nav_[0] = std::make_unique<TVTDXML>();
    nav_[1] = std::make_unique<TVTDXML>();
}

TDM::~TDM() {
    Disconnect();
}

TDM::Work TDM::IBTr() {
    return Work(*this, false);
}

TDM::Work TDM::IBTrans_TROVEL() {
    return Work(*this, true);
}

bool TDM::InTransaction() const {
    return tr_[0] && tr_[0]->active();
}

// A server "srv" with path "/db/j.fdb" gives the value "srv:/db/j.fdb"; a local database gives the
// bare path.
DatabaseLocation TDM::Location() const {
    DatabaseLocation l;
    l.local = Local;
    l.server = Local ? std::string() : ServerName;
    l.path = DBPath;
    l.value = Local ? DBPath : ServerName + ":" + DBPath;
    l.refused = refused_;
    return l;
}

void TDM::SetLocation(const DatabaseLocation &location) {
    Local = location.local;
    ServerName = location.local ? std::string() : location.server;
    DBPath = location.path;
    refused_ = location.refused;
}

std::string TDM::DatabaseName() const {
    return Location().connectionString();
}

void TDM::ReadDBSettings() {
    try {
        if (auto s = readDatabaseSettings(dspIniPath(), projectFolder())) {
            SetLocation(s->location);
            UserName = s->user;
            Password = s->password;
        } else {
            // Without stored settings only the location is replaced; UserName and Password keep
            // their values.
            SetLocation(locateDatabase({}, projectFolder()));
        }
    } catch (const std::exception &e) {
        platform::log::warning(std::string("Ziveredaze.ini: ") + e.what());
    }
}

bool TDM::WriteDBSettings() {
    DatabaseSettings s;
    s.location = Location();
    s.user = UserName;
    s.password = Password;
    std::string error;
    if (writeDatabaseSettings(dspIniPath(), projectFolder(), s, &error))
        return true;
    showError("Ошибка при записи в файл настройки БД диспетчера:\n" + error);
    return false;
}

fb::ConnectParams TDM::connectParams() const {
    fb::ConnectParams p;
    p.database = DatabaseName();
    p.user = UserName;
    p.password = Password;
    p.charset = "WIN1251";
    return p;
}

bool TDM::CheckConnected(bool showErrors) {
    {
        DatabaseLock lock;
        if (IBDb.connected() && IBDb.ping())
            return true;
    }
    // Connect runs outside the block above and takes the lock itself, so a message it shows does
    // not wait under the lock taken here.
    return Connect(showErrors);
}

bool TDM::Connect(bool showErrors) {
    std::string error;
    {
        DatabaseLock lock;
        // Drops both transactions too, so a reconnect must not happen while a Work is in use.
        Disconnect();
        // A refusal that came with the location becomes the error text, and no attach is tried.
        if (!refused_.empty()) {
            error = refused_;
        } else {
            try {
                IBDb.attach(connectParams());
            } catch (const std::exception &e) {
                error = e.what();
            }
        }
    }
    if (!error.empty()) {
        if (showErrors)
            showError("Ошибка при подключении к БД:\n" + error);
        return false;
    }
    // UpgradeDB swallows its own errors, so a failed upgrade still counts as connected.
    UpgradeDB();
    return true;
}

void TDM::Disconnect() noexcept {
    DatabaseLock lock;
    // The transactions belong to the attachment and have to end before it is detached.
    tr_[0].reset();
    tr_[1].reset();
    IBDb.detach();
}

void TDM::UpgradeDB() {
    BusyCursor busy;
    DatabaseLock lock;
    try {
        schema::runUpgradeDB(IBDb);
    } catch (const std::exception &e) {
        platform::log::warning(std::string("Обновление БД журналов: ") + e.what());
    }
}

void TDM::ReadAscueSettings() {
    ascueSettings() = readAscueSettings(ascueIniPathOf(dspIniPath()));
    setEmulateGetData(ascueSettings().EmulateGetData);
}

// The size is written only when 0 is returned; a server database, an empty path or a missing file
// gives -1 and leaves it untouched.
int TDM::GetDBFileSize(int64_t &size) const {
    if (!Local || DBPath.empty())
        return -1;
    QFileInfo fi(QString::fromStdString(DBPath));
    if (!fi.isFile())
        return -1;
    size = fi.size();
    return 0;
}

namespace journaldb {

int32_t JournalIdOfField(int32_t fieldId) {
    if (!DM || !DM->CheckConnected(true))
        return -1;
    std::string failure;
    int32_t journal = -1;
    {
        // The inner block ends the Work, and with it the lock, before the error is shown; the text
        // waits in failure until then.
        TDM::Work w = DM->IBTr();
        try {
            const std::vector<fb::Row> rows =
                w.query("SELECT ID_DOC_TYPE FROM DOC_FIELDS WHERE ID = ?", {int64_t(fieldId)});
            if (rows.empty())
                throw std::runtime_error("Поле журнала с идентификатором '" + std::to_string(fieldId) +
                                         "' не найдено");
            journal = static_cast<int32_t>(fb::asInt(rows[0][0], -1));
            w.commit();
        } catch (const std::exception &e) {
            w.rollback();
            failure = e.what();
            // The commit can fail after the id was read, so the result is set back to -1.
            journal = -1;
        }
    }
    if (!failure.empty())
        showError("Ошибка при чтении идентификатора журнала из БД:\n" + failure, true);
    return journal;
}

} // namespace journaldb
