/*
 * Turns a typed database location into a server name, a full path and connection parameters, and
 * runs creation, connection and dropping with them. Nothing derived is stored: each call reads the
 * fields and the shared Context again, so both must be filled before CreateDB or Connect.
 * StoredFileName goes the other way and gives the path form kept in settings.
 */
#include "JWzDB.h"

#include "EventsSchema.h"
#include "EvsStations.h"
#include "Platform/InstallSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace jwizard {

namespace {
std::string slashes(std::string s) {
    for (char &c : s)
        if (c == '\\')
            c = '/';
    return s;
}
bool isAbsolute(const std::string &file) {
    return file.find(":\\") != std::string::npos || file.find(":/") != std::string::npos ||
           file.rfind("\\\\", 0) == 0 || file.rfind("/", 0) == 0;
}
} // namespace

// One instance for the whole program, built on the first call. Callers get a reference, so a
// change made by one page is seen by every later path or server lookup.
TWizardContext &Context() {
    static TWizardContext context;
    return context;
}

// Uses IBDB directly, as a virtual Connection() called here could no longer reach a derived
// class's override.
TDMJWzDB::~TDMJWzDB() { IBDB.detach(); }

std::string TDMJWzDB::GetServerName() const {
    if (ServerIsStation)
        return Context().StationAddress;
    return ServerName.empty() ? "LocalHost" : ServerName;
}

std::string TDMJWzDB::GetFilePath() const {
    if (isAbsolute(DBFile))
        return DBFile;
    // Plain joining relies on the folder's trailing '/': "C:/Proj/" and "DB\Users.fdb" give
    // "C:/Proj/DB/Users.fdb".
    return Context().ProjectFolder + slashes(DBFile);
}

std::string TDMJWzDB::GetConnectionString() const {
    return fb::connectionString(GetServerName(), GetFilePath(), IsLocalServer(*this));
}

fb::ConnectParams TDMJWzDB::Params() const {
    fb::ConnectParams p;
    p.database = GetConnectionString();
    p.user = UserName;
    p.password = Password;
    return p;
}

void TDMJWzDB::CreateDB(int pageSize) {
    try {
        // Folders can be made only on this computer; on another server the directory has to exist
        // already.
        if (IsLocalServer(*this))
            QDir().mkpath(QFileInfo(QString::fromStdString(GetFilePath())).absolutePath());
        IBDB.create(Params(), pageSize, "NONE");
        // Reached only when create did not throw, so a failed attempt does not mark the database
        // as ours to roll back.
        Created = true;
    } catch (const std::exception &e) {
        throw std::runtime_error(std::string("Невозможно создать БД!\n") + e.what());
    }
}

void TDMJWzDB::Connect() {
    try {
        // A second call while attached does nothing, so the open attachment is kept.
        if (!Connection().attached())
            Connection().attach(Params());
    } catch (const std::exception &e) {
        throw std::runtime_error(std::string("Невозможно подключиться к БД!\n") + e.what());
    }
}

void TDMJWzDB::Disconnect() noexcept { Connection().detach(); }

void TDMJWzDB::DropDB() noexcept {
    try {
        if (Connection().attached())
            Connection().drop();
    } catch (...) {
    }
    Created = false;
}

bool TDMJWzDB::AddServerUser(std::string *error) {
    try {
        evs::createReaderUser([&](fb::Attachment &security) { security.attach(Params()); }, install::readerUser(),
                              install::readerPassword());
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = e.what();
        return false;
    }
}

bool TDMJWzDB::SetForcedWrites(std::string *error) {
    try {
        Connection().setForcedWrites(true);
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = e.what();
        return false;
    }
}

bool IsLocalServer(const TDMJWzDB &db) { return evs::isLocalServerName(db.GetServerName()); }

std::string StoredFileName(const TDMJWzDB &db) {
    if (!IsLocalServer(db))
        return db.DBFile;
    const QString base = QDir::cleanPath(QString::fromStdString(Context().ProjectFolder));
    const QString file = QDir::cleanPath(QString::fromStdString(db.GetFilePath()));
    // With the folder "/home/proj/", the file "/home/proj/DB/Users.fdb" becomes "DB/Users.fdb" and
    // is stored as "DB\Users.fdb". The file "/data/Users.fdb" becomes "../../data/Users.fdb" and
    // is stored as typed.
    const std::string relative = QDir(base).relativeFilePath(file).toStdString();
    // Only a file in the project folder or below it (or one typed relative) is stored relative.
    if (relative.rfind("..", 0) == 0 || slashes(db.DBFile).find(relative) == std::string::npos)
        return db.DBFile;
    std::string out = relative;
    for (char &c : out)
        if (c == '/')
            c = '\\';
    return out;
}

} // namespace jwizard
