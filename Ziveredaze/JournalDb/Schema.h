#pragma once
// The journal database's schema scripts (files of sql/, compiled in) and the runner of the two
// upgrades: every statement of an upgrade creates one object and runs, in a transaction of its
// own, only when the system tables lack that object, so an upgrade cut short is finished by the
// next run and a second run changes nothing.
#include "Platform/Firebird/Firebird.h"

#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class TDM;

namespace journaldb::schema {

// The scripts' bytes (windows-1251, isql-style with SET TERM).
std::string creationScript();
std::string upgradeDbScript();
std::string upgradeTablesScript();

// A new journal database: created with page size 4096 and no default character set from the
// parameters (no statement text is built from them), then the script runs on it. A failure of the
// script drops the new database, so no file stays. On success the attachment stays attached.
struct CreationError : std::runtime_error {
    enum Stage { Create, Script };
    CreationError(Stage stage, const std::string &text) : std::runtime_error(text), stage(stage) {}
    Stage stage;
};
void createDatabase(fb::Attachment &db, const fb::ConnectParams &params, const std::string &script = creationScript());

// The object a statement of an upgrade creates (or drops).
struct ObjectRef {
    enum Kind { Column, Table, Trigger, Procedure, Function, Generator, GeneratorValue, Index, Constraint, DropTable };
    Kind kind = Table;
    std::string table; // Column and Constraint: the table
    std::string name;
    bool operator==(const ObjectRef &) const = default;
};
// Raises std::invalid_argument for a statement of a kind an upgrade does not hold.
ObjectRef objectOf(std::string_view statement);
bool exists(fb::Attachment &db, const ObjectRef &object);

struct StepResult {
    enum Outcome { Existed, Created, Skipped, Failed };
    ObjectRef object;
    Outcome outcome = Existed;
    std::string error;
};
// Runs what is missing. A foreign key named in keysOnlyWithTheirTable is added only when this run
// created its table (tables a creation script makes without them keep that form); a generator's
// start value is set only when this run created the generator.
std::vector<StepResult> runMissing(fb::Attachment &db, std::string_view script,
                                   const std::set<std::string> &keysOnlyWithTheirTable = {});
// The outcome for one object (Existed when the script does not name it).
StepResult::Outcome outcomeOf(const std::vector<StepResult> &results, ObjectRef::Kind kind, const std::string &name);

// The upgrade at every connection.
std::vector<StepResult> runUpgradeDB(fb::Attachment &db);

// The start-up upgrade, then the poll rows of the controller records when it made the table USPDS
// (a failure there drops USPDS again, so the next start repeats it). 1 when it created
// USER_SETTINGS, 0 when that failed, -1 when the table was there or there is no connection.
int UpgradeTables(TDM &dm);

} // namespace journaldb::schema
