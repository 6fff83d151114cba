/*
 * Prepares the users side of a new project: creates or opens the users database, registers the
 * programs' rights actions in it, adds the administrator and writes the project's user files.
 * TBinAppl reads one program's table, and TJWzUsers hands it to DB.Users, which must be open
 * before CreateMetadata is called. The file writers take their values from DB and AdminName, so
 * these must be filled first. They find their place through ProjectFile, which follows the project
 * folder held in the shared Context().
 */
#include "JWzUsers.h"

#include "UserListIni.h"

#include "CommonUnits/VersionInfo.h"
#include "Platform/ModuleLoader.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

namespace jwizard {

namespace {
QString q(const std::string &s) { return QString::fromStdString(s); }
} // namespace

// Loaded is set on the last line, so an early return for an absent program file or an unread table
// leaves it false, which RegisterApplication reports as missing.
TBinAppl::TBinAppl(const std::string &programFile) {
    if (!QFileInfo(q(programFile)).isFile())
        return;
    Table = zuzudaz::readActionTable(programFile);
    if (!Table.loaded)
        return;
    // A table without a name takes the program's base name: JEvents.exe gives JEvents, which then
    // goes through upperName.
    if (Table.appName.empty())
        Table.appName = zuzudaz::upperName(QFileInfo(q(programFile)).completeBaseName().toStdString());
    if (Table.description.empty()) {
        try {
            TVersionInfo version(programFile);
            Table.description = version.GetFileDescription();
        } catch (const std::exception &) {
            // No version block: the description stays empty.
        }
    }
    Loaded = true;
}

void TUsersDBService::CreateDB(int /*pageSize*/) {
    try {
        // On a remote server the path belongs to another machine, so folders are made for a local
        // one only. The result of mkpath is not checked; a failure is left for create to meet.
        if (IsLocalServer(*this))
            QDir().mkpath(QFileInfo(q(GetFilePath())).absolutePath());
        Users.create(Params(), zuzudaz::publicPassword());
        Created = true;
    } catch (const std::exception &e) {
        throw std::runtime_error(std::string("Невозможно создать БД!\n") + zuzudaz::errorText(e));
    }
}

void TUsersDBService::Connect() {
    try {
        if (!Users.isOpen())
            Users.open(Params());
    } catch (const std::exception &e) {
        throw std::runtime_error(std::string("Невозможно подключиться к БД!\n") + zuzudaz::errorText(e));
    }
}

const std::vector<std::string> &TJWzUsers::ProgramNames() {
    static const std::vector<std::string> names = {
        "Alarm.exe",    "AcqServer.exe", "AcqServerCfg.exe", "Ziveredaze.exe", "Equipment.exe",
        "History.exe",  "JEvents.exe",   "JLauncher.exe",    "JNetCfg.exe",    "JReports.exe",
        "JVision.exe",  "Pasports.exe",  "JLoggerCfg.exe",   "ZuzudazSetup.exe"};
    return names;
}

std::string TJWzUsers::ProjectFile() { return Context().ProjectFolder + "veran.vpr"; }

void TJWzUsers::CreateMetadata(const std::string &programFolder) {
    if (!DB.Users.isOpen())
        throw std::runtime_error("Невозможно создать метаданные для БД пользователей!\nБД не подключена");
    RegisterApplications(programFolder.empty() ? platform::programFolder() : programFolder);
}

bool TJWzUsers::RegisterApplication(const std::string &programFile, bool *missing) {
    TBinAppl appl(programFile);
    if (missing)
        *missing = !appl.Loaded;
    if (!appl.Loaded)
        return false;
    // The exception stops here so that one refused program does not end the loop over the others.
    try {
        DB.Users.registerApplication(appl.Table);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void TJWzUsers::RegisterApplications(const std::string &programFolder) {
    FailedPrograms.clear();
    QString folder = q(programFolder);
    if (!folder.endsWith('/'))
        folder += '/';
    std::vector<QString> done;
    auto registerOne = [&](const QString &program) {
        // Noted before the attempt, so a program that fails or is missing is not tried again by
        // the scan for tables below.
        done.push_back(program);
        bool missing = false;
        if (!RegisterApplication((folder + program).toStdString(), &missing) && !missing)
            FailedPrograms.push_back(program.toStdString());
    };
    for (const std::string &name : ProgramNames())
        registerOne(q(platform::platformFileName(name)));
    // The system's other programs that carry a table (their program file beside it).
    const QStringList tables = QDir(folder).entryList({"*.actions"}, QDir::Files, QDir::Name);
    for (const QString &table : tables) {
        // Only the last suffix is dropped: JEvents.exe.actions gives JEvents.exe, the form in
        // which done keeps its names.
        const QString program = QFileInfo(table).completeBaseName();
        if (std::find(done.begin(), done.end(), program) == done.end() && QFileInfo(folder + program).isFile())
            registerOne(program);
    }
}

void TJWzUsers::AddAdministrator(const std::string &name, const std::string &fullName, const std::string &password) {
    try {
        const int flags = zuzudaz::kUserAdmin | zuzudaz::kUserMayChangePassword | zuzudaz::kUserAdminMark;
        if (!DB.Users.addUser(name, fullName, "", flags, password))
            throw std::runtime_error("пользователь с таким именем уже есть");
    } catch (const std::exception &e) {
        // The duplicate-name error thrown above is caught here too and gets the same heading.
        throw std::runtime_error("Невозможно создать пользователя '" + name + "'!\n" + zuzudaz::errorText(e));
    }
}

void TJWzUsers::WriteUserListIni() {
    zuzudaz::UserListConfig cfg;
    cfg.serverIsStation = DB.ServerIsStation;
    cfg.serverStationId = kStationId;
    cfg.serverName = DB.ServerName;
    // On a local server a file below the project folder is stored relative to it:
    // /srv/proj/Base/Users.fdb becomes Base\Users.fdb.
    cfg.dbFileName = StoredFileName(DB);
    cfg.userName = DB.UserName;
    cfg.password = DB.Password;
    std::string error;
    if (!zuzudaz::writeUserList(ProjectFile(), cfg, &error))
        throw std::runtime_error("Ошибка при записи в файл\n" + zuzudaz::userListPath(ProjectFile()) + "\n" + error);
}

void TJWzUsers::WriteCacheList() {
    try {
        zuzudaz::writeCacheList(ProjectFile(), {"Public", AdminName});
    } catch (...) {
    }
}

bool TJWzUsers::SetDefaultUser(bool clear) {
    try {
        if (clear) {
            zuzudaz::clearDefaultUser(ProjectFile());
            return true;
        }
        // The token comes first: if it cannot be issued, the exception skips the write and the
        // default user's record stays untouched.
        const std::string token = DB.Users.issueToken(zuzudaz::upperName(AdminName));
        return zuzudaz::writeDefaultUser(ProjectFile(), AdminName, token);
    } catch (...) {
        return false;
    }
}

} // namespace jwizard
