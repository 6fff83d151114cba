/*
 * Keeps the list of a project's archive databases and gives each thread its own connections to
 * them. initialize builds a ReaderState and publishes it whole; connection() opens on demand and
 * caches per thread. A generation counter ties the two together: each initialize or deinitialize
 * raises it, and a thread that sees a new value drops its old connections. The functions here do
 * not take g_lock themselves; callers get it from stateLock().
 */
#include "ArchiveReader.h"

#include "CommonUnits/Stationid.h"
#include "CommonUnits/ZolvarProjectFile.h"

#include "Platform/Cp1251.h"
#include "Platform/FirebirdEnv.h"
#include "Platform/InstallSettings.h"
#include "Platform/Log.h"

#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <deque>
#include <map>

namespace tpraccess {

namespace {

std::shared_mutex g_lock;
std::unique_ptr<ReaderState> g_state;
std::atomic<uint64_t> g_generation{0};

struct ThreadData {
    uint64_t generation = 0;
    std::map<std::string, std::unique_ptr<archivedb::ArchiveConnection>> connections;
    // A deque, because push_back leaves existing elements in place, so pointers handed out earlier
    // by keepText stay valid.
    std::deque<std::string> texts;
};
thread_local ThreadData t_data;

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

} // namespace

// Tries the GUID first, in any letter case and with or without braces: 1a13... is looked up as
// {1A13...}. Only then is the text compared with the database names, exactly as written. The
// result points into this state and lives no longer than it does.
const ReaderDb *ReaderState::find(const std::string &alias) const {
    std::string a = upper(alias);
    if (!a.empty() && a.front() != '{')
        a = "{" + a + "}";
    for (const ReaderDb &d : dbs)
        if (d.alias == a)
            return &d;
    for (const ReaderDb &d : dbs)
        if (d.db->Name == alias)
            return &d;
    return nullptr;
}

std::shared_mutex &stateLock() { return g_lock; }
ReaderState *state() { return g_state.get(); }

int32_t initialize(const std::string &projectFile) {
    platform::ensureFirebirdEnvironment();
    std::string file = projectFile;
    if (file.empty())
        file = GetDefaultProjectFile();
    // A refused project returns before anything is replaced, so the previous state stays in use.
    if (file.empty() || CheckProjectFile(file) != 0)
        return rcWrongProject;
    auto s = std::make_unique<ReaderState>();
    s->projectFile = QFileInfo(QString::fromStdString(file)).absoluteFilePath().toStdString();
    s->projectFolder = ProjectFolderOf(s->projectFile);
    int32_t local = GetLocalStationID(s->projectFile);
    s->localStation = local < 0 ? 0 : local;
    LoadProjectArchiveConfig(s->projectFile, s->stations);
    for (auto &st : s->stations)
        for (auto &db : st->DBs) {
            ReaderDb r;
            // Plain pointers to objects owned by s->stations. They stay valid when g_state takes
            // over, because only the pointer to the state moves.
            r.db = db.get();
            r.station = st.get();
            r.alias = db->GUID.toStdString();
            r.connection = db->IBMainCfg.ClientConnectionString(s->projectFolder, s->localStation);
            if (db->Reserving) {
                r.reserve = db->IBReservCfg.ClientConnectionString(s->projectFolder, s->localStation);
                // A reserve copy at the same address is no second chance, so it is cleared and
                // connection() will not try it.
                if (r.reserve == r.connection)
                    r.reserve.clear();
            }
            s->dbs.push_back(r);
        }
    s->generation = ++g_generation;
    g_state = std::move(s);
    return 0;
}

void deinitialize() {
    g_state.reset();
    ++g_generation;
}

// Returns this thread's open connection or throws. The reference holds until dropConnection, a new
// generation or the end of the thread.
archivedb::ArchiveConnection &connection(const ReaderDb &db, Login login) {
    const uint64_t gen = g_generation.load();
    // One thread cannot reach another's thread_local data, so each clears its own stale
    // connections at its next call.
    if (t_data.generation != gen) {
        t_data.connections.clear();
        t_data.generation = gen;
    }
    auto &c = t_data.connections[db.alias + (login == Login::Writer ? "/w" : "/r")];
    if (c && c->isOpen())
        return *c;
    // A writer gets the main copy only, under the login from the configuration, and never falls
    // back to the reserve.
    if (login == Login::Writer) {
        if (!c)
            c = std::make_unique<archivedb::ArchiveConnection>(db.connection,
                                                               platform::toCp1251(db.db->IBMainCfg.UserName),
                                                               platform::toCp1251(db.db->IBMainCfg.Password));
        c->open();
        return *c;
    }
    if (!install::available())
        throw fb::Error(fb::ErrorKind::Connection, install::missingText());
    // The main copy first; the reserve one when the main one cannot be reached.
    c = std::make_unique<archivedb::ArchiveConnection>(db.connection, install::readerUser(), install::readerPassword());
    try {
        c->open();
        return *c;
    } catch (const std::exception &e) {
        if (db.reserve.empty())
            throw;
        platform::log::warning("TPR_access: основная БД '" + db.db->Name + "' недоступна (" + e.what() +
                               "), чтение из резервной");
    }
    c = std::make_unique<archivedb::ArchiveConnection>(db.reserve, install::readerUser(), install::readerPassword());
    c->open();
    return *c;
}

// Closes nothing for other threads: only the calling thread's entries, under both logins, are
// erased.
void dropConnection(const ReaderDb &db) {
    t_data.connections.erase(db.alias + "/r");
    t_data.connections.erase(db.alias + "/w");
}

// The pointer stays valid for the calling thread until its clearTexts.
const char *keepText(const std::string &cp1251) {
    t_data.texts.push_back(cp1251);
    return t_data.texts.back().c_str();
}

void clearTexts() { t_data.texts.clear(); }

} // namespace tpraccess
