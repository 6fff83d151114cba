#include "RightsProject.h"

#include "ActionTable.h"
#include "Jevstypes.h"
#include "Platform/InstallSettings.h"
#include "Secrets.h"
#include "SharedUser.h"
#include "UserListIni.h"
#include "UsersDb.h"

#include <QUuid>
#include <stdexcept>

namespace testing_support {

void writeEventsConfig(const TempProject &project) {
    evs::TEvsConfig config(project.projectFile());
    config.LoadEvsConfig();
    evs::TDBEvents *db = config.DBs.Add(project.projectFile(), 0);
    db->GUID = QUuid::createUuid();
    db->Name = "БД событий";
    db->AutoCreate = true;
    db->DBPair.MainDB->UserName = "SYSDBA";
    db->DBPair.ReserveFile = "JEvents/Buffer/Events.buf";
    config.DBs.DefaultDB = db;
    config.Categs.LoadDefaults(config.Icons);
    std::string error;
    if (!config.SaveEvsConfig(&error))
        throw std::runtime_error(error);
}

struct RightsProject::Users {
    zuzudaz::UsersDb db;
    ~Users() { db.close(); }
};

RightsProject::RightsProject(const TempProject &project, const std::string &program, bool events,
                             const std::string &user)
    : project_(project), users_(std::make_unique<Users>()) {
    const std::string file = project.projectFile();
    project.makeFolder("DB");
    fb::ConnectParams params;
    params.database = project.path("DB/Users.fdb");
    params.user = "SYSDBA";
    users_->db.create(params, "");
    zuzudaz::UserListConfig cfg;
    cfg.dbFileName = "DB\\Users.fdb";
    cfg.userName = "SYSDBA";
    cfg.password = install::usersDbPassword();
    std::string err;
    if (!zuzudaz::writeUserList(file, cfg, &err))
        throw std::runtime_error(err);
    users_->db.addUser("ADMIN", "Администратор", "", zuzudaz::kUserAdmin | 2, "Adm1n");
    users_->db.addUser("Operator", "Оператор", "", 2, "secret");
    users_->db.addUser("Guest", "Гость", "", 2, "secret");
    zuzudaz::ActionTable table = zuzudaz::readActionTable(binDir() + "/" + program);
    if (!table.loaded)
        throw std::runtime_error("no action table in " + program);
    users_->db.registerApplication(table);
    for (const zuzudaz::ActionEntry &a : table.actions)
        if (a.name == "RunApplication" || a.name == "CloseApplication")
            users_->db.setUserGrant(table.appName, a.id, "Operator", true);
    loginAs(user);

    if (events)
        writeEventsConfig(project);
}

RightsProject::~RightsProject() = default;

void RightsProject::loginAs(const std::string &user) const {
    zuzudaz::SharedUser(zuzudaz::projectRegistryCode(project_.projectFile())).write(user);
}

void RightsProject::addAction(const std::string &app, const std::string &action,
                              const std::vector<std::string> &users) const {
    users_->db.registerAction(app, action, action);
    for (const zuzudaz::ActionRecord &a : users_->db.actions(app))
        if (a.name == action)
            for (const std::string &user : users)
                users_->db.setUserGrant(app, a.id, user, true);
}

std::string RightsProject::eventsFile() const {
    return project_.path("Base/Events.fdb");
}

} // namespace testing_support
