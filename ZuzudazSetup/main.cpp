// ZuzudazSetup: administration of a project's users, groups and rights.
//
//   ZuzudazSetup [project file]                 the administration window (an administrator logs in)
//   ZuzudazSetup <project file> <operations>    the same work from the command line
//
// Passwords never appear on the command line: each operation that needs one reads the next line
// of standard input (--as first).
#include "ActionTable.h"
#include "LoginDialog.h"
#include "Secrets.h"
#include "Session.h"
#include "SetupDialog.h"
#include "UserListIni.h"
#include "UsersDb.h"

#include "CommonUnits/ZolvarProjectFile.h"
#include "Ziveredaze/JournalDb/Users.h"
#include "Platform/Cp1251.h"
#include "Platform/InstallSettings.h"
#include "Platform/Log.h"
#include "Platform/MessageBox.h"
#include "Platform/ModuleLoader.h"
#include "Platform/QtTexts.h"
#include "Platform/Settings.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

using namespace zuzudaz;

namespace {

constexpr const char *kAppName = "ZuzudazSetup";

const char *kUsage = "Использование: ZuzudazSetup [файл проекта] [операции]\n"
                     "Без операций открывается окно администрирования.\n"
                     "Операции (пароли читаются по одному из строк стандартного ввода):\n"
                     "  --create-database FILE      создать базу пользователей FILE (относительно папки проекта)\n"
                     "                              и записать Configurator/UserList.ini\n"
                     "  --as NAME                   администратор, от имени которого выполняются изменения\n"
                     "  --add-user NAME             добавить пользователя (пароль из ввода);\n"
                     "      --full-name TEXT --group NAME --admin\n"
                     "  --set-password NAME         сменить пароль (пароль из ввода)\n"
                     "  --delete-user NAME\n"
                     "  --add-group NAME\n"
                     "  --grant APP ACTION USER     разрешить действие пользователю\n"
                     "  --revoke APP ACTION USER\n"
                     "  --grant-group APP ACTION GROUP\n"
                     "  --revoke-group APP ACTION GROUP\n"
                     "  --register PROGRAM          зарегистрировать таблицу действий программы\n"
                     "  --register-all              зарегистрировать программы системы из папки ZuzudazSetup\n"
                     "  --default-user NAME         входить под NAME автоматически (пароль NAME из ввода)\n"
                     "  --list                      показать пользователей, группы и действия\n"
                     "  --check APP ACTION          проверить действие для текущего пользователя проекта\n";

// The system's programs, in the wizard's order of registration.
const char *const kPrograms[] = {"Alarm.exe",   "AcqServer.exe", "AcqServerCfg.exe", "Ziveredaze.exe",  "Equipment.exe",
                                 "History.exe", "JEvents.exe",   "JLauncher.exe",    "JNetCfg.exe",     "JReports.exe",
                                 "JVision.exe", "Pasports.exe",  "JLoggerCfg.exe",   "ZuzudazSetup.exe"};

// One operation with its values. args holds exactly argCount(name) entries, which main() ensures,
// so runOperations indexes it without checking. The remaining fields are filled only for
// --add-user.
struct Op {
    std::string name;
    std::vector<std::string> args;
    std::string fullName, group;
    bool admin = false;
};

void out(const std::string &s) {
    std::cout << s << std::endl;
}
// Returns the exit code 1, so that a caller can report and leave in one statement.
int fail(const std::string &s) {
    std::cerr << "ZuzudazSetup: " << s << std::endl;
    return 1;
}

// Each call takes one line, so the input must hold the passwords in the order in which they are
// asked for. Only the end of input gives nullopt; an empty line is an empty password. A carriage
// return left by Windows line ends is removed: "secret\r" becomes "secret".
std::optional<std::string> readSecret() {
    std::string line;
    if (!std::getline(std::cin, line))
        return std::nullopt;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    return line;
}

// Whatever isn't listed takes one value. A new operation with another number of values needs an
// entry here as well as in knownOp.
int argCount(const std::string &op) {
    if (op == "--grant" || op == "--revoke" || op == "--grant-group" || op == "--revoke-group")
        return 3;
    if (op == "--check")
        return 2;
    if (op == "--register-all" || op == "--list")
        return 0;
    return 1;
}

// Holds the operations alone. --as, --admin, --full-name and --group are modifiers, which main()
// handles before it asks here.
bool knownOp(const std::string &op) {
    static const char *const ops[] = {
        "--create-database", "--add-user",     "--set-password", "--delete-user",  "--add-group",
        "--grant",           "--revoke",       "--grant-group",  "--revoke-group", "--register",
        "--register-all",    "--default-user", "--list",         "--check"};
    for (const char *o : ops)
        if (op == o)
            return true;
    return false;
}

bool hasAdministrator(UsersDb &db) {
    for (const UserRecord &u : db.users())
        if (u.isAdmin())
            return true;
    return false;
}

// Gives the id under which the application's action is registered, or -1 when there is none. The
// action's name must match exactly, including case.
int actionId(UsersDb &db, const std::string &app, const std::string &action) {
    for (const ActionRecord &a : db.actions(app))
        if (a.name == action)
            return a.id;
    return -1;
}

// An init record for the in-process library, as a program fills it.
struct Record {
    // rec points into these strings, so a Record has to stay alive as long as the library may read
    // it; the callers keep it until after deinitialize().
    std::string project, lib, app;
    TSh_Init rec{};
    Record(const std::string &projectFile, const std::string &appName, uint8_t messages)
        : project(platform::toCp1251(projectFile)), lib(platform::programFolder() + "Zuzudaz.so"),
          app(platform::toCp1251(appName)) {
        rec.ProjFile = project.c_str();
        rec.LibFile = lib.c_str();
        rec.MessageEnable = messages;
        rec.Appl_ID = app.c_str();
        // The value that means "allowed": --check compares the result of checkAction with 1.
        rec.OkValue = 1;
    }
};

// A deleted user's journal settings go with him, so that a later user of that name starts with
// none; the deletion stands when that fails.
bool removeJournalRows(const std::string &projectFile, const std::string &user, std::string &error) {
    if (journaldb::users::RemoveUserRowsOfProject(projectFile, user, error))
        return true;
    // The incoming error text is put at the end of the new one before the assignment replaces it,
    // so the cause stays visible.
    error = "настройки пользователя " + user + " в БД журналов не удалены: " + error;
    return false;
}

// Works in passes: databases are created or the existing one is opened, the administrator is
// checked, the operations on the database run in command-line order, and last come those that need
// a library session. So --create-database takes effect first wherever it stands. Most failures
// return at once and leave the later operations undone.
int runOperations(const std::string &projectFile, const std::vector<Op> &ops, const std::string &asUser) {
    // Becomes 1 when a user was deleted but the journal rows were not. The remaining operations
    // still run, and the exit code reports the failure at the end.
    int hookFailed = 0;
    UsersDb db;
    bool created = false;
    for (const Op &op : ops) {
        if (op.name != "--create-database")
            continue;
        UserListConfig cfg;
        cfg.dbFileName = op.args[0];
        cfg.userName = platform::fromCp1251(defaultDbUser());
        cfg.password = platform::fromCp1251(defaultDbPassword());
        if (cfg.password.empty() && !install::available())
            return fail(install::missingText());
        fb::ConnectParams params = connectParams(projectFile, cfg);
        // An existing file is refused before anything is created or written, so a mistyped name
        // can't replace a database in use.
        if (QFileInfo::exists(QString::fromStdString(params.database)))
            return fail("база данных уже есть: " + params.database);
        QDir().mkpath(QFileInfo(QString::fromStdString(params.database)).absolutePath());
        db.create(params, publicPassword());
        std::string err;
        // The settings are written only after the database has been created; if creation throws,
        // they still name the previous database.
        if (!writeUserList(projectFile, cfg, &err))
            return fail("Ошибка при записи в файл\n" + userListPath(projectFile) + "\n" + err);
        // Starts the list of login names afresh, since names cached for an earlier database don't
        // belong to this one. --add-user extends it, and the login in runWindow offers it.
        writeCacheList(projectFile, {"Public"});
        out("создана база пользователей " + params.database);
        created = true;
    }
    // Without a new database the connection comes from the project's own settings, so a project
    // that has none fails here.
    if (!created) {
        UserListConfig cfg;
        std::string err;
        if (!readUserList(projectFile, &cfg, &err))
            return fail(err);
        fb::ConnectParams params = connectParams(projectFile, cfg);
        if (params.password.empty() && !install::available())
            return fail(install::missingText());
        db.open(params);
    }

    // Changes need an administrator, unless the database has none yet.
    bool changes = false;
    // One changing operation is enough: "--list --add-group X" counts as a change. --default-user
    // is left out because it asks for that user's own password further down.
    for (const Op &op : ops)
        changes = changes || (op.name != "--list" && op.name != "--check" && op.name != "--create-database" &&
                              op.name != "--default-user");
    // This password is read before those of the operations, so the administrator's line comes
    // first in the input. A given --as is checked even if nothing will be changed, and after
    // --create-database it is checked against the new database.
    if (!asUser.empty()) {
        auto password = readSecret();
        UserRecord u;
        if (!password || !db.checkPassword(asUser, *password, &u) || !u.isAdmin())
            return fail("нужен вход администратора: неверное имя или пароль");
    } else if (changes && !created && hasAdministrator(db)) {
        // Reached neither for a database created in this run nor for one without administrators;
        // that is how the first administrator can be added, as in "--create-database DB/Users.fdb
        // --add-user Boss --admin".
        return fail("изменения требуют входа администратора (--as NAME)");
    }

    for (const Op &op : ops) {
        const auto &a = op.args;
        if (op.name == "--add-user") {
            auto password = readSecret();
            if (!password)
                return fail("нет пароля для " + a[0]);
            // A user added here may always change the password; --admin sets both administrator
            // bits together.
            int flags = kUserMayChangePassword | (op.admin ? kUserAdmin | kUserAdminMark : 0);
            // The group is added before the user who refers to it, so --group may name one that
            // doesn't exist yet.
            if (!op.group.empty())
                db.addGroup(op.group);
            if (!db.addUser(a[0], op.fullName, op.group, flags, *password))
                return fail("пользователь " + a[0] + " уже есть");
            addToCacheList(projectFile, a[0]);
            out("добавлен пользователь " + a[0] + (op.admin ? " (администратор)" : ""));
        } else if (op.name == "--set-password") {
            auto password = readSecret();
            if (!password || !db.findUser(a[0]))
                return fail("нет пользователя или пароля: " + a[0]);
            db.setPassword(a[0], *password);
            out("пароль изменён: " + a[0]);
        } else if (op.name == "--delete-user") {
            // The record is read before the deletion, because its stored name is needed afterwards
            // and may be spelled differently from the argument.
            auto deleted = db.findUser(a[0]);
            if (!deleted)
                return fail("нет пользователя " + a[0]);
            db.deleteUser(a[0]);
            out("удалён пользователь " + a[0]);
            std::string error;
            // The typed name serves only when the stored one is empty. A failure here doesn't stop
            // the loop, as the user is already gone.
            if (!removeJournalRows(projectFile, deleted->name.empty() ? a[0] : deleted->name, error))
                hookFailed = fail(error);
        } else if (op.name == "--add-group") {
            db.addGroup(a[0]);
            out("группа " + a[0]);
        } else if (op.name == "--grant" || op.name == "--revoke" || op.name == "--grant-group" ||
                   op.name == "--revoke-group") {
            // Grants are stored by action id, so the application's actions must have been
            // registered, possibly by an earlier --register in the same command.
            int id = actionId(db, a[0], a[1]);
            if (id < 0)
                return fail("действие " + a[1] + " не зарегистрировано для " + a[0]);
            // Four operations come down to two choices: grant or revoke here, user or group in the
            // branch below.
            bool grant = op.name == "--grant" || op.name == "--grant-group";
            if (op.name == "--grant" || op.name == "--revoke") {
                if (!db.findUser(a[2]))
                    return fail("нет пользователя " + a[2]);
                db.setUserGrant(a[0], id, a[2], grant);
            } else {
                db.setGroupGrant(a[0], id, a[2], grant);
            }
            out(std::string(grant ? "разрешено: " : "запрещено: ") + upperName(a[0]) + " " + a[1] + " -> " + a[2]);
        } else if (op.name == "--register") {
            ActionTable t = readActionTable(a[0]);
            if (!t.loaded)
                return fail("нет таблицы действий " + actionTablePath(a[0]));
            db.registerApplication(t);
            out("зарегистрировано " + t.appName + ": " + std::to_string(t.actions.size()) + " действий");
        } else if (op.name == "--register-all") {
            for (const char *program : kPrograms) {
                // The list has Windows file names; platformFileName turns each into the name used
                // on this platform before its table is looked up.
                ActionTable t = readActionTable(platform::programFolder() + platform::platformFileName(program));
                // A program without an action table is passed over silently, whereas --register
                // treats that as an error.
                if (!t.loaded)
                    continue;
                // Caught for each program, so that one failed registration is logged and the
                // others still go ahead. The exit code doesn't change.
                try {
                    db.registerApplication(t);
                    out("зарегистрировано " + t.appName + ": " + std::to_string(t.actions.size()) + " действий");
                } catch (const std::exception &e) {
                    platform::log::warning(std::string("ZuzudazSetup: ") + program + " not registered: " + e.what());
                }
            }
        } else if (op.name == "--default-user") {
            // Only who knows the user's password makes him log in by himself.
            auto password = readSecret();
            // Only the password is checked in this pass, which keeps its input line in order with
            // the other operations. The default user is set below, once the database is closed.
            if (!password || !db.checkPassword(a[0], *password))
                return fail("пользователь по умолчанию: неверное имя или пароль");
        } else if (op.name == "--list") {
            for (const UserRecord &u : db.users())
                out("пользователь " + u.name + (u.group.empty() ? "" : " [" + u.group + "]") +
                    (u.isAdmin() ? " администратор" : ""));
            for (const std::string &g : db.groups())
                out("группа " + g);
            for (const ApplicationRecord &app : db.applications()) {
                out("приложение " + app.appName + (app.description.empty() ? "" : " — " + app.description));
                for (const ActionRecord &act : db.actions(app.appName)) {
                    // Collects the holders of one action, users first and groups in brackets.
                    // Action 22 AC granted to Petrov and to the group Operators is shown as "  22
                    // AC: Petrov [Operators]".
                    std::string who;
                    for (const std::string &u : db.grantedUsers(app.appName, act.id))
                        who += " " + u;
                    for (const std::string &g : db.grantedGroups(app.appName, act.id))
                        who += " [" + g + "]";
                    out("  " + std::to_string(act.id) + " " + act.name + (who.empty() ? "" : ":" + who));
                }
            }
        }
    }
    // The library session below uses its own database object, so this one is closed first and the
    // session sees the finished changes.
    db.close();

    // Steps done through the library as a program of the project does them.
    for (const Op &op : ops) {
        // Each of these operations opens and closes a session of its own, because the application
        // differs: this program for --default-user, the named one for --check.
        if (op.name == "--default-user") {
            Record r(projectFile, kAppName, 0);
            if (initializeSession(0, &r.rec) != 0)
                return fail("библиотека прав не инициализирована");
            // Looked up again although the password was right earlier, because a --delete-user in
            // the same command may have removed the user since.
            if (!session().db().findUser(op.args[0]))
                return fail("нет пользователя " + op.args[0]);
            session().setDefaultUser(op.args[0], true);
            session().deinitialize();
            out("пользователь по умолчанию: " + op.args[0]);
        } else if (op.name == "--check") {
            Record r(projectFile, op.args[0], 0);
            if (initializeSession(0, &r.rec) != 0)
                return fail("библиотека прав не инициализирована");
            int32_t result = session().checkAction(0, op.args[1], 0, 0);
            // Printed before the session is closed, since actingUser() is asked of the session. A
            // result other than 1 is shown with its number, so the reason can be told apart.
            out("пользователь " + session().actingUser() + ", " + upperName(op.args[0]) + " " + op.args[1] + ": " +
                (result == 1 ? "разрешено" : "запрещено (" + std::to_string(result) + ")"));
            session().deinitialize();
        }
    }
    return hookFailed;
}

// The window: an administrator logs in, then administers.
int runWindow(const std::string &projectFileArg) {
    // The project is taken from the argument, then from the default, then from a file dialog;
    // cancelling that dialog ends the program with 1.
    std::string projectFile = projectFileArg;
    if (projectFile.empty())
        projectFile = GetDefaultProjectFile();
    if (projectFile.empty() && !ChooseProjectFile(nullptr, projectFile))
        return 1;
    if (CheckProjectFile(projectFile) != 0) {
        platform::showMessageBox("Ошибка!", QString::fromStdString("Файл не является файлом проекта:\n" + projectFile));
        return 1;
    }
    Record r(projectFile, kAppName, 1);
    if (initializeSession(0, &r.rec) != 0)
        return 1;
    std::string user = session().baseUser();
    auto u = session().db().findUser(user);
    // No login is asked for when the project's current user is already an administrator.
    if (!u || !u->isAdmin()) {
        QStringList names;
        for (const std::string &n : readCacheList(projectFile))
            names << QString::fromStdString(n);
        UserRecord admin;
        LoginDialog dlg(nullptr, names, "Администрирование доступно только администратору",
                        [&](const QString &name, const QString &password, QString *error) {
                            // Runs for each login attempt. A wrong name or password leaves the
                            // error text untouched, while a correct login without administrator
                            // rights gets its own message. The record is captured by reference so
                            // that it can be read once the dialog has been accepted.
                            if (!session().db().checkPassword(name.toStdString(), password.toStdString(), &admin))
                                return false;
                            if (!admin.isAdmin()) {
                                *error = "Пользователь \"" + name + "\" не администратор";
                                return false;
                            }
                            return true;
                        });
        if (dlg.exec() != QDialog::Accepted) {
            session().deinitialize();
            return 1;
        }
        // Takes the name from the database record, not the text typed into the dialog.
        user = admin.name;
    }
    int rc = 0;
    {
        // The dialog works on the session's database, so the enclosing block destroys it before
        // deinitialize() is called.
        AdminDialog dlg(nullptr, session().db(), user);
        // Deletions in the window clean up the journal rows through the same function as
        // --delete-user. The path is captured by value, so the hook doesn't depend on this
        // function's variable.
        dlg.setAfterDeletionHook([projectFile](const std::string &name, std::string &error) {
            return removeJournalRows(projectFile, name, error);
        });
        dlg.setWindowTitle(dlg.windowTitle() + " — " + QString::fromStdString(GetProjectName(projectFile)));
        dlg.exec();
    }
    session().deinitialize();
    return rc;
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool cli = false;
    // One argument beginning with "--", at whatever position, selects the command line. This is
    // settled before an application object exists, because the window needs a QApplication while
    // the command line makes do with a QCoreApplication, which needs no display.
    for (const std::string &a : args)
        cli = cli || (a.rfind("--", 0) == 0);
    if (!cli) {
        QApplication app(argc, argv);
        platform::installQtTranslations();
        return runWindow(args.empty() ? std::string() : args[0]);
    }

    QCoreApplication app(argc, argv);
    std::string projectFile, asUser;
    std::vector<Op> ops;
    // Only collects and checks the arguments; nothing is carried out until the whole line has been
    // parsed, so a mistake at its end leaves the project unchanged.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (a == "--as" || a == "--full-name" || a == "--group") {
            if (i + 1 >= args.size())
                return fail("нет значения у " + a);
            // The next argument is taken as the value whatever it looks like, even if it begins
            // with "--". --as may stand anywhere and the last one wins; --full-name and --group
            // belong to the latest operation, which must be --add-user.
            const std::string &v = args[++i];
            if (a == "--as")
                asUser = v;
            else if (ops.empty() || ops.back().name != "--add-user")
                return fail(a + " относится к --add-user");
            else if (a == "--full-name")
                ops.back().fullName = v;
            else
                ops.back().group = v;
            continue;
        }
        if (a == "--admin") {
            if (ops.empty() || ops.back().name != "--add-user")
                return fail("--admin относится к --add-user");
            ops.back().admin = true;
            continue;
        }
        if (knownOp(a)) {
            Op op;
            op.name = a;
            int n = argCount(a);
            // The last value would be at index i + n, which must lie inside the list. With
            // "project --grant APP DC", i is 1, n is 3 and the size is 4, so 4 >= 4 reports a
            // missing value.
            if (i + n >= args.size())
                return fail("не хватает значений у " + a);
            for (int k = 0; k < n; ++k)
                op.args.push_back(args[++i]);
            ops.push_back(op);
            continue;
        }
        if (a.rfind("--", 0) == 0)
            return fail("неизвестная операция " + a + "\n" + kUsage);
        // A bare argument is the project file, and only one is accepted.
        if (!projectFile.empty())
            return fail("лишний аргумент " + a);
        // Made absolute at once, so that paths derived from it don't depend on the current folder.
        projectFile = QFileInfo(QString::fromStdString(a)).absoluteFilePath().toStdString();
    }
    if (projectFile.empty())
        projectFile = GetDefaultProjectFile();
    if (projectFile.empty() || CheckProjectFile(projectFile) != 0)
        return fail("нет файла проекта " + projectFile);
    // Exceptions from the database layer end up here as a message and exit code 1, like the
    // failures reported by fail() itself.
    try {
        return runOperations(projectFile, ops, asUser);
    } catch (const std::exception &e) {
        return fail(errorText(e));
    }
}
