#pragma once
// A project for the journal database access package: the journal database made by the creation
// path with a controller journal, a metering-point journal and a consumer journal, Ziveredaze.ini
// and ASCUE.ini naming them, and users (ADMIN holds every right, Operator may edit journal records
// but not switch to the setup mode, Guest holds nothing). The package is bound by the analysis
// program's own binding code, from the program folder.
#include "RightsProject.h"
#include "TempProject.h"

#include "ASCUEaddonUnit.h"
#include "Platform/Firebird/Firebird.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace duty_test {

// Journal 10 "Контроллеры": 101 Название (37), 102 Контроллер (153), 103 БД (200).
// Journal 11 "Точки учета": 111 Имя (37), 112 Контроллер (102 -> 101), 113 ТУ (154), 114 КТТ (151),
//   115 КТН (151), 116 Номер (37), 119 Потребитель (102 -> 121).
// Journal 12 "Потребители": 121 Наименование (37), 122 Договор (37), 123 ИНН (37).
// Controllers: 1001 type 1 priority "Не опрашивать" (-2), 1002 type 3 with DB_TP, 1003 no descriptor.
// Points: 2001 under 1002, ratios 100/5 and 2, consumer 3001; 2002 under 1002.
struct Ids {
    static constexpr int32_t JrnlUSPD = 10, FieldUSPD = 101, JrnlTU = 11, FieldTU = 111, FieldRefUSPD = 112,
                             FieldKTT = 114, FieldKTN = 115, FieldWNumber = 116, FieldRefPotr = 119, JrnlPotr = 12,
                             FieldPotrName = 121, FieldPotrDogovor = 122, FieldPotrINN = 123;
};

class DutyProject {
  public:
    // user: who is logged in; journal: Ziveredaze.ini and the database; ascue: ASCUE.ini.
    explicit DutyProject(const std::string &user = "ADMIN", bool journal = true, bool ascue = true);
    ~DutyProject();

    testing_support::TempProject project;
    std::unique_ptr<testing_support::RightsProject> rights;
    std::string dbFile;

    // Rows of a query on the journal database as "a|b" lines (texts read as UTF-8).
    std::vector<std::string> rows(const std::string &sql) const;
};

// The log lines written while the object lives (the package's message boxes land there).
class LogLines {
  public:
    LogLines();
    ~LogLines();
    std::vector<std::string> lines() const;
    bool contains(const std::string &text) const;

  private:
    int sink_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Binds the seven exports of the program folder's DutyDbAccess.so as the analysis program does:
// 0 when all are bound.
int bindPackage();

// INITIALIZEDUTYASCUE on the project and GETDUTYASCUEAPI into api; the result of the first that
// did not give 0.
int32_t startPackage(const DutyProject &p, TASCUEAddonInit &api);

// A windows-1251 text of the package in UTF-8.
std::string utf8(const char *cp1251);

} // namespace duty_test
