#pragma once
// A temporary account for tests of several accounts on one machine (needs root): of group
// "veran" unless told otherwise (then of a group of its own name), made by the object, its
// processes ended by id and the account removed with it. Several may exist at once.
#include <QProcess>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_support {

class TempAccount {
  public:
    enum class Group { Veran, Own };
    explicit TempAccount(Group group = Group::Veran);
    ~TempAccount();
    TempAccount(const TempAccount &) = delete;
    TempAccount &operator=(const TempAccount &) = delete;

    bool made() const { return uid_ != 0; }
    uid_t uid() const { return uid_; }
    gid_t gid() const { return gid_; }
    const std::string &name() const { return name_; }
    // Runs the process as this account (its groups, umask 007 unless another is given).
    void adopt(QProcess &p, mode_t umask = 007) const;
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
