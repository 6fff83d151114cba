#pragma once
// The rights and events of a test project for the real libraries: a users database on the
// embedded engine (DB/Users.fdb) with a program's action table registered (ADMIN may do
// everything, Operator may only start and close the program, Guest nothing), the project's
// logged-in user, and optionally JEvents.xml naming an events database that the events server
// creates (Base/Events.fdb).
#include "TempProject.h"

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// JEvents.xml of the project naming one events database, Base/Events.fdb, that the events server
// creates.
void writeEventsConfig(const TempProject &project);

class RightsProject {
  public:
    // program: the program file in the build's program folder whose action table is registered.
    RightsProject(const TempProject &project, const std::string &program, bool events = true,
                  const std::string &user = "ADMIN");
    ~RightsProject();
    RightsProject(const RightsProject &) = delete;
    RightsProject &operator=(const RightsProject &) = delete;

    // Makes the user the one logged in for the project.
    void loginAs(const std::string &user) const;
    // Registers one more action of the application (one the program does not list itself) and
    // grants it to the users named; ADMIN holds every registered action.
    void addAction(const std::string &app, const std::string &action, const std::vector<std::string> &users) const;
    // The events database file the events server writes.
    std::string eventsFile() const;

  private:
    struct Users;
    const TempProject &project_;
    std::unique_ptr<Users> users_;
};

} // namespace testing_support
