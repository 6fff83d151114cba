#pragma once
// A project with a journal database made by the schema script (Base/Ziveredaze.fdb), its
// Ziveredaze.ini and ASCUE.ini, the data module of the poller connected to it, and direct access
// to the rows for setting up cases.
#include "DataModule.h"
#include "DutyClock.h"
#include "TempProject.h"

#include <QStringList>
#include <memory>
#include <string>
#include <vector>

namespace duty_test {

// True in a child process started by runChild.
bool isChild();
#define DUTY_CHILD_ONLY()                                                                                              \
    if (!duty_test::isChild())                                                                                         \
    GTEST_SKIP() << "runs in a process of its own"

// A clock whose time the test moves; its waits are short.
class TestClock : public dutyascue::DutyClock {
  public:
    TestClock();
    double Now() const override;
    void advanceMinutes(double minutes);
    void setNow(double localDateTime);

  private:
    std::atomic<double> offset_{0};
    std::atomic<double> fixed_{0};
};

class JournalFixture {
  public:
    // ascueMain: extra lines of [Main] of ASCUE.ini; ascueMod: lines of [MOD].
    explicit JournalFixture(const std::string &ascueMain = {}, const std::string &ascueMod = {},
                            testing_support::TempProject *inProject = nullptr);
    ~JournalFixture();

  private:
    std::unique_ptr<testing_support::TempProject> own_;

  public:
    testing_support::TempProject &project;
    std::string dbFile;
    std::unique_ptr<TDM> dm;

    // Statements on a connection of the test's own (WIN1251; texts given in UTF-8 are converted).
    void exec(const std::string &sql, const std::vector<fb::Value> &params = {});
    std::vector<std::string> rows(const std::string &sql, const std::vector<fb::Value> &params = {});
    // A journal record; xml is UTF-8, stored in windows-1251 with its declaration.
    void addRecord(int id, int journal, const std::string &xml);
    // A USPDS row (POLL_STATE 0) for a controller record that exists.
    void addUspd(int id, std::optional<int> priority);
    void writeAscue(const std::string &ascueMain, const std::string &ascueMod);
};

// A text value in the journal database's code page.
fb::Value text(const std::string &utf8);
fb::Value stamp(double localDateTime);
double dateTime(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0);

// Runs this test binary's child case name with the environment given; returns its output; the
// process is killed when it takes longer than timeoutMs.
struct ChildResult {
    int exitCode = -1;
    std::string output;
};
ChildResult runChild(const std::string &name, const QStringList &env, int timeoutMs = 120000);

} // namespace duty_test

namespace duty_test {
// A data module connected to a journal database file (SYSDBA).
std::unique_ptr<TDM> connectedDm(const std::string &dbFile);
} // namespace duty_test
