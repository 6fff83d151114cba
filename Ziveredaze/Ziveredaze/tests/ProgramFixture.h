#pragma once
// A project the journals program runs on in the tests: users and rights of the real rights
// library (ADMIN may do everything, Operator only start, Guest nothing), an events database of
// the real events library, the journal database with Ziveredaze.ini naming it, and an
// installation file of its own naming the events group password. Every case makes its own.
#include "JournalDbFixture.h"
#include "RightsProject.h"
#include "TempProject.h"

#include <QProcessEnvironment>
#include <memory>
#include <string>
#include <vector>

class TfrmDspMain;

namespace ziv_test {

struct ProjectOptions {
    std::string user = "ADMIN";
    bool journalDb = true;   // the journal database and Ziveredaze.ini
    bool events = true;
    std::string groupPassword = "grp-Secret7";
};

class ProgramProject {
  public:
    explicit ProgramProject(const ProjectOptions &options = {});
    ~ProgramProject();

    testing_support::TempFolder home;
    testing_support::TempProject project;
    std::unique_ptr<testing_support::RightsProject> rights;
    std::string dbFile;
    std::string iniFile; // Ziveredaze/Ziveredaze.ini
    std::string installFile;

    std::string projectFile() const { return project.projectFile(); }
    // The environment of a child process on this project.
    QProcessEnvironment environment() const;
    // Events of a group ("text" lines in order) and the group's stored (scrambled) password.
    std::vector<std::string> events(const std::string &group) const;
    std::string groupPassword(const std::string &group) const;
    // Runs SQL on the journal database (texts UTF-8).
    void exec(const std::string &sql) const;
};

// The main window on the project, started as the program does (the start timer run); null
// when the start-up ended it.
std::unique_ptr<TfrmDspMain> startMainWindow(const ProgramProject &p);
// Closes every modal dialog that opens (a login offered by the rights library) while it lives.
class RejectDialogs {
  public:
    RejectDialogs();
    ~RejectDialogs();
    int rejected() const { return *count_; }

  private:
    struct Timer;
    std::unique_ptr<Timer> timer_;
    std::shared_ptr<int> count_;
};

} // namespace ziv_test
