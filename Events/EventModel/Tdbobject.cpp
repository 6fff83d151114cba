/*
 * Carries one events database connection from its stored settings to a probed schema version.
 * Connect resolves the server address, forms the connection name, attaches, may retry on a second
 * address, and ends with ProbeVersion, which sets Version and HasReceipts from the columns and
 * tables it finds. UpgradeSchema and EnsureReceipts change the schema and probe again, so these
 * fields follow the database and not the outcome of single statements. The XML helpers at the top
 * give the caller's default for a missing element, which lets partial settings leave the other
 * values alone.
 */
#include "Tdbobject.h"

#include "EventsSchema.h"
#include "EvsStations.h"
#include "JLoggerDBCall.h"
#include "Platform/InstallSettings.h"

#include "Platform/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <cctype>
#include <sys/stat.h>

namespace evs {

namespace xmlv {
bool readBool(pugi::xml_node parent, const char *name, bool def) {
    pugi::xml_node n = parent.child(name);
    if (!n)
        return def;
    std::string t = n.text().as_string();
    std::string low = t;
    std::transform(low.begin(), low.end(), low.begin(), [](unsigned char c) { return std::tolower(c); });
    // Only "false" and "0" in any letter case mean false; an empty element or any other text
    // counts as true.
    return !(low == "false" || low == "0");
}
long long readInt(pugi::xml_node parent, const char *name, long long def) {
    pugi::xml_node n = parent.child(name);
    if (!n)
        return def;
    std::string t = n.text().as_string();
    try {
        size_t pos = 0;
        long long v = std::stoll(t, &pos);
        // The whole text must be a number: "12" gives 12, "12a" gives def. Empty or overflowing
        // text makes stoll throw and also ends in def.
        return pos == t.size() ? v : def;
    } catch (...) {
        return def;
    }
}
std::string readText(pugi::xml_node parent, const char *name, const std::string &def) {
    pugi::xml_node n = parent.child(name);
    return n ? std::string(n.text().as_string()) : def;
}
void writeText(pugi::xml_node parent, const char *name, const std::string &value) {
    parent.append_child(name).text().set(value.c_str());
}
void writeBool(pugi::xml_node parent, const char *name, bool value) {
    writeText(parent, name, value ? "True" : "False");
}
void writeInt(pugi::xml_node parent, const char *name, long long value) {
    writeText(parent, name, std::to_string(value));
}
} // namespace xmlv

bool isAbsolutePath(const std::string &name) {
    if (!name.empty() && name[0] == '/')
        return true;
    // Windows forms written by older configurations are not paths on this platform.
    return false;
}

std::string safeRelativePath(const std::string &name) {
    std::string p = name;
    std::replace(p.begin(), p.end(), '\\', '/');
    size_t start = 0;
    // The bound includes p.size() so that the last segment is tested too: "a/.." checks "a", then
    // "..", and is refused. Whole segments are compared, so "a..b" passes, while "Base\..\x" is
    // refused after its backslashes are turned.
    while (start <= p.size()) {
        size_t end = p.find('/', start);
        if (end == std::string::npos)
            end = p.size();
        if (p.compare(start, end - start, "..") == 0)
            return {};
        start = end + 1;
    }
    return p;
}

TDBObject::TDBObject() : db_(std::make_unique<fb::Attachment>()) {
    // Starting values only; ReadXML, the ini reader and AssignSettings can replace them.
    UserName = install::adminUser();
    Password = install::adminPassword();
}

TDBObject::~TDBObject() {
    Disconnect();
}

// An open connection keeps its old address after this, because EnsureConnected looks only at
// Connected; call Connect to apply the new settings.
void TDBObject::AssignSettings(const TDBObject &o) {
    ProjectFile = o.ProjectFile;
    localStation_ = o.localStation_;
    ServerIsStation = o.ServerIsStation;
    ServerStationId = o.ServerStationId;
    ServerName = o.ServerName;
    FileName = o.FileName;
    UserName = o.UserName;
    Password = o.Password;
    RetrySecondAddress = o.RetrySecondAddress;
}

void TDBObject::SetProjectFile(const std::string &projectFile, int localStation) {
    ProjectFile = projectFile;
    localStation_ = localStation;
    ServerStationId = localStation;
}

void TDBObject::ResolveServer() {
    ServerAddr.clear();
    ServerAddr2.clear();
    if (!ServerIsStation) {
        ServerAddr = ServerName.empty() ? "LocalHost" : ServerName;
        return;
    }
    std::string first, second;
    // For this computer's own station the local address lookups come first. When one succeeds,
    // ServerAddr2 stays empty and Connect has no second address to try.
    if (ServerStationId == localStation_) {
        first = localStationIp(ProjectFile, ServerStationId, true);
        if (first.empty())
            first = localStationIp(ProjectFile, ServerStationId, false);
    }
    // Also reached for the own station when no local address was found. If the first lookup gives
    // nothing, both addresses are taken from the other pair, so the second may be filled while the
    // first is empty.
    if (first.empty()) {
        std::string c1 = stationIp(ProjectFile, ServerStationId, true, true);
        if (!c1.empty()) {
            first = c1;
            second = stationIp(ProjectFile, ServerStationId, true, false);
        } else {
            first = stationIp(ProjectFile, ServerStationId, false, true);
            second = stationIp(ProjectFile, ServerStationId, false, false);
        }
    }
    ServerAddr = first;
    ServerAddr2 = second;
}

std::string TDBObject::FullFileName() const {
    if (isAbsolutePath(FileName))
        return FileName;
    std::string rel = safeRelativePath(FileName);
    // An empty FileName gives an empty result silently; only a refused name is logged.
    if (rel.empty()) {
        if (!FileName.empty())
            platform::log::error("Имя файла БД выходит за папку проекта: " + FileName);
        return {};
    }
    return projectFolder(ProjectFile) + rel;
}

bool TDBObject::IsLocalServer() const {
    if (ServerIsStation)
        return ServerStationId == localStation_;
    std::string low = ServerName;
    std::transform(low.begin(), low.end(), low.begin(), [](unsigned char c) { return std::tolower(c); });
    return low.empty() || low == "localhost";
}

std::string TDBObject::databaseName(const std::string &server) {
    std::string file = FullFileName();
    if (file.empty())
        return {};
    // This computer's own server: the embedded engine opens the file.
    return fb::connectionString(server, file, IsLocalServer());
}

std::string TDBObject::ConnectionString() {
    // Must come first, as it fills ServerAddr used on the next line and ServerAddr2 used by
    // Connect for its retry.
    ResolveServer();
    return databaseName(ServerAddr);
}

bool TDBObject::Connect(bool showError) {
    // Any earlier attachment is closed before the state is reset, so a failed attempt leaves the
    // object disconnected and not on the old database.
    EnterCS(CritSect_);
    db_->detach();
    LeaveCS(CritSect_);
    Connected = false;
    OnFirstAddr = true;
    LastError.clear();
    std::string name = ConnectionString();
    std::string firstError;
    // No login configured and no installation file to take the default from: refused.
    const bool noLogin = Password.empty() && !install::available();
    if (name.empty()) {
        firstError = "Недопустимое имя файла БД: " + FileName;
    } else if (noLogin) {
        firstError = install::missingText();
    } else {
        try {
            db_->attach(name, UserName, Password);
            Connected = true;
        } catch (const fb::Error &e) {
            firstError = e.what();
        }
    }
    // An empty name or a missing login would fail on the second address as well, so the retry is
    // made only after a real attempt. Its own error is dropped and the message below reports the
    // first one.
    if (!Connected && RetrySecondAddress && !ServerAddr2.empty() && !name.empty() && !noLogin) {
        try {
            db_->attach(databaseName(ServerAddr2), UserName, Password);
            Connected = true;
            OnFirstAddr = false;
        } catch (const fb::Error &) {
        }
    }
    if (!Connected) {
        LastError = "Ошибка при подключении к БД:\n" + name + "\n" + firstError;
        if (showError)
            EvsMessageBox(LastError, "Ошибка!", MB_ICONERROR);
        return false;
    }
    embeddedPath_.clear();
    std::string file = FullFileName();
    // Equality with the bare path means the file was opened without a server. Its inode and device
    // are kept for Ping; otherwise embeddedPath_ stays empty and Ping skips the file check.
    if (db_->database() == file) {
        struct stat st {};
        if (::stat(file.c_str(), &st) == 0) {
            embeddedPath_ = file;
            inode_ = st.st_ino;
            device_ = st.st_dev;
        }
    }
    // A failed probe does not change the result: the connection stands and ProbeFailed tells the
    // caller that the version is unknown.
    ProbeVersion();
    return true;
}

bool TDBObject::EnsureConnected(bool showError) {
    if (!Connected)
        Connect(showError);
    return Connected;
}

void TDBObject::Disconnect() {
    EnterCS(CritSect_);
    db_->detach();
    LeaveCS(CritSect_);
    Connected = false;
}

// A false result leaves Connected as it was, so EnsureConnected alone will not reconnect
// afterwards; Disconnect or Connect has to be called.
bool TDBObject::Ping() {
    if (!Connected)
        return false;
    if (!db_->ping())
        return false;
    if (!embeddedPath_.empty()) {
        struct stat st {};
        // An open file goes on working after it is renamed or replaced, so the round trip above
        // would still succeed. A new file under the same name has another inode and is noticed
        // here.
        if (::stat(embeddedPath_.c_str(), &st) != 0 || st.st_ino != inode_ || st.st_dev != device_)
            return false;
    }
    return true;
}

void TDBObject::ProbeVersion() {
    Version = 0;
    HasReceipts = false;
    ProbeFailed = false;
    ProbeError.clear();
    try {
        auto count = [&](const char *field) {
            auto rows = db_->query("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'LIST_EVENTS' "
                                   "AND RDB$FIELD_NAME = ?",
                                   {std::string(field)});
            return rows.empty() ? 0 : fb::asInt(rows[0][0]);
        };
        // The later test wins: USER_NAME alone gives 1, STATIONID gives 2, and neither leaves 0.
        if (count("USER_NAME") > 0)
            Version = 1;
        if (count("STATIONID") > 0)
            Version = 2;
        auto tables = db_->query("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CLIENT_RECEIPTS'");
        HasReceipts = !tables.empty() && fb::asInt(tables[0][0]) > 0;
        db_->commit();
    } catch (const fb::Error &e) {
        db_->rollback();
        Version = 0;
        HasReceipts = false;
        // Separates "could not be read" from a true version 0, which has the same Version and
        // HasReceipts.
        ProbeFailed = true;
        ProbeError = e.what();
    }
}

void TDBObject::DeleteDBFile() {
    if (EnsureConnected(false)) {
        EnterCS(CritSect_);
        try {
            // The lock is released on both ways out. If the drop throws, Connected stays true and
            // the error goes to the caller.
            db_->drop();
        } catch (...) {
            LeaveCS(CritSect_);
            throw;
        }
        LeaveCS(CritSect_);
        Connected = false;
        return;
    }
    // Not connectable: only a file of this computer can be removed here.
    const std::string file = IsLocalServer() ? FullFileName() : std::string();
    // For a database on another server file is empty, and name then serves only the message.
    const std::string name = file.empty() ? ConnectionString() : file;
    if (file.empty() || !QFileInfo::exists(QString::fromStdString(file)))
        throw std::runtime_error("Файл БД\n" + (name.empty() ? FileName : name) + "\nне найден!");
    if (!QFile::remove(QString::fromStdString(file)))
        throw std::runtime_error("Не удалось удалить файл БД\n" + file);
}

bool TDBObject::CreateDB() {
    std::string error;
    bool bound = createEventsDatabase(ConnectionString(), UserName, Password, true, error);
    if (!bound) {
        EvsMessageBox(error, "Ошибка!", MB_ICONERROR);
        return false;
    }
    // The result and the text are checked separately: creation can return true and still report an
    // error.
    if (!error.empty()) {
        EvsMessageBox("Ошибка при создании БД:\n" + error, "Ошибка!", MB_ICONERROR);
        return false;
    }
    // True from here means that the database was created; if this connection fails, Connect shows
    // the message and Connected stays false.
    Connect(true);
    return true;
}

void TDBObject::UpgradeSchema() {
    if (!EnsureConnected(false))
        return;
    std::string reader = install::readerUser();
    if (install::available()) {
        try {
            createReaderUser([&](fb::Attachment &security) { security.attach(db_->database(), UserName, Password); },
                             reader, install::readerPassword());
        } catch (const fb::Error &) {
            // An existing user, or no user management on this server: nothing to report.
        }
    }
    // Runs each step as one transaction, so a failing statement undoes its whole step. The error
    // is swallowed and the following steps still run.
    auto step = [&](const std::vector<std::string> &statements) {
        try {
            db_->start();
            for (const std::string &sql : statements)
                db_->exec(sql);
            db_->commit();
            return true;
        } catch (const fb::Error &) {
            db_->rollback();
            return false;
        }
    };
    if (step(upgradeStepA(reader)))
        Version = 1;
    if (step(upgradeStepB()))
        Version = 2;
    step(upgradeStepC());
    step(upgradeStepD());
    step(upgradeStepE());
    // Replaces the versions noted above with what the schema really holds, also when a step
    // failed.
    ProbeVersion();
}

bool TDBObject::EnsureReceipts() {
    if (!Connected)
        return false;
    if (ProbeFailed)
        ProbeVersion();
    if (ProbeFailed)
        return false;
    if (HasReceipts)
        return true;
    try {
        for (const std::string &sql : upgradeStepE())
            db_->execImmediate(sql);
    } catch (const fb::Error &) {
        // Made meanwhile by another program, or refused: the probe tells.
    }
    // The probe gives the answer, so a table that already existed when the statements failed still
    // counts as success.
    ProbeVersion();
    return HasReceipts;
}

void TDBObject::ReadXML(pugi::xml_node node) {
    ServerIsStation = xmlv::readBool(node, "ServerIsStation", ServerIsStation);
    if (ServerIsStation)
        ServerStationId = static_cast<int>(xmlv::readInt(node, "ServerStationId", ServerStationId));
    else
        ServerName = xmlv::readText(node, "ServerName", ServerName);
    FileName = xmlv::readText(node, "FileName", FileName);
    UserName = xmlv::readText(node, "UserName", UserName);
    // Tested first so that a missing element keeps the current password; passing that as the
    // default would run it through ScramblePassword.
    if (node.child("Password"))
        Password = ScramblePassword(xmlv::readText(node, "Password", {}));
}

void TDBObject::WriteXML(pugi::xml_node node) const {
    xmlv::writeBool(node, "ServerIsStation", ServerIsStation);
    if (ServerIsStation)
        xmlv::writeInt(node, "ServerStationId", ServerStationId);
    else
        xmlv::writeText(node, "ServerName", ServerName);
    xmlv::writeText(node, "FileName", FileName);
    xmlv::writeText(node, "UserName", UserName);
    // Reading applies the same function, so the round trip depends on ScramblePassword undoing
    // itself.
    xmlv::writeText(node, "Password", ScramblePassword(Password));
}

} // namespace evs
