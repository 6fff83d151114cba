/*
 * Builds the surroundings the rights library's tests run in and drives the library's modal dialogs
 * for them. A test first redirects the XDG folders, then creates a project whose users database is
 * filled with known users, groups and grants, and then passes an init record to the library, which
 * is loaded once per process. The environment object has to come before the project and outlive
 * it, so that shared users are written to and read from the private folders. Calls that open a
 * dialog need a driver set up beforehand.
 */
#include "Platform/InstallSettings.h"
#include "ZuzudazFixture.h"

#include "Platform/Cp1251.h"
#include "Secrets.h"
#include "SharedUser.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>

namespace zuzudaz_test {

// The library is loaded on the first call and the object is never deleted, so the function
// pointers stay usable until the process ends.
ZuzudazLib &lib() {
    static ZuzudazLib *l = [] {
        auto *x = new ZuzudazLib;
        x->load();
        return x;
    }();
    return *l;
}

PrivateEnvironment::PrivateEnvironment() {
    config_ = dir_.file("config");
    runtime_ = dir_.file("run");
    // The flag is kept beside the value because a variable that was unset and one that was empty
    // have to be restored differently.
    if (const char *v = std::getenv("XDG_CONFIG_HOME")) {
        hadConfig_ = true;
        oldConfig_ = v;
    }
    if (const char *v = std::getenv("XDG_RUNTIME_DIR")) {
        hadRuntime_ = true;
        oldRuntime_ = v;
    }
    ::mkdir(config_.c_str(), 0700);
    ::mkdir(runtime_.c_str(), 0700);
    ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
}

PrivateEnvironment::~PrivateEnvironment() {
    // This runs before the members are destroyed, so the variables no longer name the temporary
    // folder when dir_ goes.
    if (hadConfig_)
        ::setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    if (hadRuntime_)
        ::setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}

UsersProject::UsersProject(const testing_support::FirebirdServer *server) {
    projectFile_ = project_.projectFile();
    dbPath_ = server ? server->dataFolder() + "Users.fdb" : project_.path("DB/Users.fdb");
    project_.makeFolder("DB");
    fb::ConnectParams params;
    params.database = server ? server->database(dbPath_) : dbPath_;
    params.user = "SYSDBA";
    params.password = server ? server->password() : std::string();
    db_.create(params, "");
    zuzudaz::UserListConfig cfg;
    cfg.dbFileName = server ? dbPath_ : "DB\\Users.fdb";
    cfg.serverName = server ? "127.0.0.1/" + std::to_string(server->port()) : std::string();
    cfg.userName = "SYSDBA";
    cfg.password = server ? server->password() : install::usersDbPassword();
    std::string err;
    if (!zuzudaz::writeUserList(projectFile_, cfg, &err))
        throw std::runtime_error(err);

    db_.addUser("ADMIN", "Администратор", "", zuzudaz::kUserAdmin | zuzudaz::kUserAdminMark | 2, kAdminPassword);
    db_.addGroup("Operators");
    // Inserted out of order: lists come ordered by USERNAME.
    db_.addUser("Petrov", "Пётр Петров", "", 2, kPassword);
    db_.addUser("Ivanov", "Иван Иванов", "Operators", 2, kPassword);
    db_.addUser("Sidorov", "", "", 0, kPassword);
    // addUser is given the group as text, so the NULL group is made by SQL afterwards; the name is
    // matched in upper case.
    isql("UPDATE USERLIST SET GRPNAME = NULL WHERE USERNAME = 'SIDOROV';");

    zuzudaz::ActionTable t;
    t.loaded = true;
    t.appName = "TESTAPP";
    t.description = "Тестовое приложение";
    // Each id is computed before its row is pushed, so the four names get consecutive ids from
    // kFirstActionId: 20, 21, 22 and 23. The grants below refer to these numbers, so changing the
    // order of the names changes what is granted.
    for (const char *a : {"RunApplication", "DC", "AC", "EditMode"})
        t.actions.push_back({a, std::string("Действие ") + a, zuzudaz::kFirstActionId + int(t.actions.size()), {}});
    db_.registerApplication(t);
    db_.setUserGrant("TESTAPP", 21, "Petrov", true);
    db_.setGroupGrant("TESTAPP", 22, "Operators", true);
    db_.setUserGrant("TESTAPP", 20, "PUBLIC", true);
}

UsersProject::~UsersProject() {
    db_.close();
}

std::string UsersProject::code() const {
    return zuzudaz::projectRegistryCode(projectFile_);
}

// Writes the name straight to the shared store under the project's code, with no login or password
// check.
void UsersProject::shareUser(const std::string &name) const {
    zuzudaz::SharedUser(code()).write(name);
}

// rec holds raw pointers into the three strings, so this object must outlive each use of rec; the
// pointers in a copy would still refer to the source's strings.
InitRecord::InitRecord(const std::string &projectFile, const std::string &appName, int32_t okValue, uint8_t messages,
                       TCB_UserChange cb)
    : project(platform::toCp1251(projectFile)), lib("Zuzudaz.so"), app(platform::toCp1251(appName)) {
    rec.hApplication = 0;
    rec.ProjFile = project.c_str();
    rec.LibFile = lib.c_str();
    rec.MessageEnable = messages;
    rec.WaitShow = 0;
    rec.Appl_ID = app.c_str();
    rec.pcsIB = nullptr;
    rec.CB_UserChange = cb;
    rec.OkValue = okValue;
}

// Looks for a modal dialog every 20 ms. The time-out runs from construction, not from the moment
// the blocking call starts.
DialogDriver::DialogDriver(std::function<void(QDialog *)> action, int timeoutMs)
    : action_(std::move(action)), timeoutMs_(timeoutMs) {
    elapsed_.start();
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (fired_ || elapsed_.elapsed() > timeoutMs_) {
            timer_.stop();
            return;
        }
        if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            // Marked and stopped before the action runs, since the action may enter another event
            // loop where a further tick would start it again.
            fired_ = true;
            timer_.stop();
            action_(dlg);
        }
    });
    timer_.start();
}

DialogDriver::~DialogDriver() {
    timer_.stop();
}

void fillLogin(QDialog *dlg, const QString &name, const QString &password) {
    auto *nameEdit = dlg->findChild<QComboBox *>("UserNameEdit");
    auto *pw = dlg->findChild<QLineEdit *>("PasswordEdit");
    ASSERT_TRUE(nameEdit && pw);
    nameEdit->setCurrentText(name);
    pw->setText(password);
    dlg->findChild<QDialogButtonBox *>("Buttons")->button(QDialogButtonBox::Ok)->click();
}

// The 'N=' marker makes the number easy to find in the tool's output: "N=3" gives 3. Output
// without the marker, as after a failed query, gives -1. The argument is a table name, with a
// WHERE clause if needed.
int countRows(const UsersProject &p, const std::string &where) {
    std::string out = p.isql("SET HEADING OFF;\nSELECT 'N=' || COUNT(*) FROM " + where + ";");
    auto pos = out.find("N=");
    return pos == std::string::npos ? -1 : std::atoi(out.c_str() + pos + 2);
}

} // namespace zuzudaz_test
