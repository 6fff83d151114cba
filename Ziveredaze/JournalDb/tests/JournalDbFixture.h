#pragma once
// Journal databases for the tests: made by the data module's creation path in temporary folders,
// read back through their system tables.
#include "DataModule.h"
#include "TempProject.h"

#include <memory>
#include <string>
#include <vector>

namespace jdb_test {

// The runtime folder of this test process (VERAN_RUNTIME_DIR, set before the engine starts; the
// processes it starts inherit it).
const std::string &runtimeFolder();

// A journal database made by the creation path (connection in WIN1251, owner SYSDBA).
void createJournalDb(const std::string &file);

// The metadata of a database as sorted lines: relations and fields with types, nullability and
// defaults, keys with their rules, indexes, triggers with type and position, procedures with
// parameters, functions with module and entry point, generators with values, descriptions.
std::vector<std::string> metadata(const std::string &file);
// Statements run in one transaction as SYSDBA (texts given in UTF-8, sent in WIN1251 as the
// programs write them).
void exec(const std::string &file, const std::vector<std::string> &statements, const fb::Params &params = {});
// Every row of a query as "a|b|c" lines (texts of the database's code page read as UTF-8).
std::vector<std::string> rows(const std::string &file, const std::string &sql, const fb::Params &params = {});

// A project with Ziveredaze.ini naming Base/Ziveredaze.fdb (made by the creation path), the data
// module DM reading it and the process's project set; messages and events caught.
class JournalProject {
  public:
    JournalProject();
    ~JournalProject();
    testing_support::TempProject project;
    std::string dbFile;
    std::unique_ptr<TDM> dm;
    std::vector<std::string> messages; // caption ": " text
    std::vector<std::string> events;
    // The answer the next message boxes give (IdOk by default).
    int answer = 1;
};

} // namespace jdb_test
