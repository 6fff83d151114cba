#pragma once
// A temporary account of group "veran" for tests of two accounts on one machine (needs root):
// made by the object, its processes ended by id and the account removed with it.
#include <QProcess>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

class TempAccount {
  public:
    TempAccount();
    ~TempAccount();
    TempAccount(const TempAccount &) = delete;
    TempAccount &operator=(const TempAccount &) = delete;

    bool made() const { return uid_ != 0; }
    uid_t uid() const { return uid_; }
    const std::string &name() const { return name_; }
    // Runs the process as this account (its groups, umask 007).
    void adopt(QProcess &p) const;
    // Processes of the account still running (started by this test, directly or not).
    std::vector<pid_t> processes() const;

  private:
    void endProcesses() const;
    std::string name_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

// Gives a folder tree to a group: folders 2770, files 660.
void giveToGroup(const std::string &folder, gid_t group);

} // namespace testing_support
