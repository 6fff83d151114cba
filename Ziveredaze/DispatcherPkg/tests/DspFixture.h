#pragma once
// The package's tests: a project with a journal database made by the creation path, Ziveredaze.ini
// (and ASCUE.ini when asked) and a station of its own name for the picker; the fake host with a
// real std::recursive_mutex as its database lock, the project and the user; messages caught.
// Every case makes its own (its own folder, database and settings).
#include "JVisionFakeHost.h"
#include "TempProject.h"
#include "TestEnv.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dsp_test {

struct ProjectOptions {
    bool ini = true;        // Ziveredaze/Ziveredaze.ini naming the database
    bool ascueIni = false;  // Ziveredaze/ASCUE.ini with the metering journal ids
    std::string station = "Станция";
    std::string user = "Иванов";
};

class PkgProject {
  public:
    explicit PkgProject(const ProjectOptions &options = {});
    // DEINITMOBPL, then the package state and the profiles as a fresh process has them.
    ~PkgProject();

    // The case's own settings folder (placements, registry.ini).
    testing_support::PrivateSettings settings;
    testing_support::TempProject project;
    std::string dbFile;
    testing_support::FakeHost host;
    std::string user;
    std::vector<std::string> messages; // caption ": " text, the caption with the package's prefix
    int answer = 1;                    // what the message boxes answer

    std::string projectFile() const { return project.projectFile(); }
    // The host's database lock (what IJVIBCriticalSecton hands out).
    std::recursive_mutex *hostLock();
    // REGISTERALLMNEMOCLASSES with the host, then INITMOBPL; false when the registration refused.
    bool start();
    // Statements as SYSDBA in WIN1251 (texts in UTF-8).
    void exec(const std::vector<std::string> &statements) const;
    // A journal and its fields as a user may see them (level 2 edit, 1 view, 0 hidden, -1 no row).
    void addJournal(int id, const std::string &name, int number) const;
    void addField(int journal, int id, const std::string &name, int dataType, int level) const;
};

// Whether another thread can take the lock now (it is released again at once).
bool freeForOtherThread(std::recursive_mutex &lock);

} // namespace dsp_test
