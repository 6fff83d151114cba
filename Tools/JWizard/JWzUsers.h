#pragma once
// The new project's users database: created with its schema and every program's rights actions,
// or an existing one connected; its place in Configurator/UserList.ini, the administrator, the
// project's default user and the login dialog's name list.
#include "JWzDB.h"

#include "ActionTable.h"
#include "UsersDb.h"

#include <string>
#include <vector>

namespace jwizard {

// One program's table of rights actions, as the wizard registers it.
class TBinAppl {
  public:
    // programFile: the program's path; its table lies beside it as "<program>.actions".
    explicit TBinAppl(const std::string &programFile);
    bool Loaded = false;
    zuzudaz::ActionTable Table;
};

// The location of the users database; its schema is made by the rights library's own code.
class TUsersDBService : public TDMJWzDB {
  public:
    // The schema's page size is the rights library's; pageSize gives way to it.
    void CreateDB(int pageSize) override;
    void Connect() override;
    fb::Attachment &Connection() override { return Users.connection(); }
    zuzudaz::UsersDb Users;
};

class TJWzUsers {
  public:
    TUsersDBService DB;
    std::string AdminName;
    std::string AdminPassword;

    // The fourteen programs whose tables are registered first, by their file names.
    static const std::vector<std::string> &ProgramNames();

    // Registers the programs of the folder (the wizard's own by default). Throws when the
    // database is not attached.
    void CreateMetadata(const std::string &programFolder = {});
    // The fourteen programs in their order, then every other action table of the folder in name
    // order. A program that is missing is skipped; the names of those whose rows could not be
    // inserted are kept in FailedPrograms.
    void RegisterApplications(const std::string &programFolder);
    // True when the rows were inserted; false when the file or its table is missing (missing set)
    // or the insert failed.
    bool RegisterApplication(const std::string &programFile, bool *missing = nullptr);
    std::vector<std::string> FailedPrograms;

    // Throws "Невозможно создать пользователя '<name>'!\n" + the reason.
    void AddAdministrator(const std::string &name, const std::string &fullName, const std::string &password);
    // Throws "Ошибка при записи в файл\n" + the path + "\n" + the reason.
    void WriteUserListIni();
    // [CacheList]: Public, then the administrator. Errors are not reported.
    void WriteCacheList();
    // Writes (clear false) or removes (clear true) the project's default user; false on failure.
    bool SetDefaultUser(bool clear);

    static std::string ProjectFile();
};

} // namespace jwizard
