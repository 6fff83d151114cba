#pragma once
// The journal report sources' tests: a journal database made by the journals' creation script in
// the project's folder, Ziveredaze.ini naming it, and helpers that fill journals, fields, records
// and filters through the embedded engine; log lines caught (boxes and events are logged).
#include "AlgFixture.h"

#include "Platform/Firebird/Firebird.h"
#include "TempProject.h"

#include <memory>
#include <string>
#include <vector>

namespace dsp_test {

using namespace jreports;

// A journal database in <project folder>/Base/Ziveredaze.fdb with Ziveredaze.ini naming it
// (relative "Base\Ziveredaze.fdb", user SYSDBA, a scrambled password).
class JournalDb {
  public:
    explicit JournalDb(const std::string &projectFile, bool writeIni = true);
    ~JournalDb();
    std::string projectFolder;
    std::string file;
    std::string iniPath;
    void writeIni(const std::string &databaseValue, const std::string &user = "SYSDBA",
                  const std::string &passwordLine = {}) const;

    void journal(int id, const std::string &name, int number);
    void field(int id, int journal, const std::string &name, int number, int dataType, int width = 100);
    // xml: UTF-8 text stored as it stands (cp1251 true: converted to windows-1251 bytes first);
    // a record with no XML when null.
    void record(int id, int journal, int number, const std::string &xml, bool cp1251 = false, bool null = false);
    void filter(int id, int journal, int field, const std::string &name, int number, bool active, int type,
                const std::string &xml);
    void exec(const std::string &sql, const fb::Params &params = {});
    void deleteRecord(int id);
    // Statements of the database's own monitoring: transactions still open by others than this one.
    fb::Attachment db;
};

// Catches log lines (error boxes and the algorithms' events are written there too).
class LogCatcher {
  public:
    LogCatcher();
    ~LogCatcher();
    std::vector<std::string> lines;
    bool contains(const std::string &part) const;
    int count(const std::string &part) const;

  private:
    int id_;
};

// An algorithm test with a temporary project holding a journal database.
class DspTest : public alg_test::AlgTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<testing_support::TempProject> project;
    std::unique_ptr<JournalDb> jdb;
    std::unique_ptr<LogCatcher> log;
};

// Hex of a small real ICO file (16x16, 32 bits) of one colour.
std::string icoHex(unsigned rgb);

} // namespace dsp_test
