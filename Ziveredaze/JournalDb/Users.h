#pragma once
// Per-user settings of the journals (USER_SETTINGS): field access levels and column widths
// (kind 2), filter modes and activity (kind 3), record sort (kind 5) and the journal opened at
// start (kind 6); the model the access dialog edits, its loaders, readers and the saving of it,
// and the rules by which the programs apply a user's access.
//
// Rows of kinds 2, 3, 5 and 6 are keyed by the upper-cased user name. Their XML is written as
// windows-1251 text without a declaration and read by the navigator's detection.
#include "DataModule.h"

#include <QByteArray>
#include <cstdint>
#include <string>
#include <vector>

namespace journaldb::users {

enum SettingKind : int { KindFieldAccess = 2, KindFilterModes = 3, KindLook = 4, KindSort = 5, KindDefaultJournal = 6 };

// Access levels of a field.
enum AccessLevel : uint8_t { NoAccess = 0, ReadAccess = 1, FullAccess = 2 };
// Filter modes.
enum FilterMode : uint8_t { FilterFull = 0, FilterAlwaysOn = 1, FilterHiddenOff = 2, FilterHiddenOn = 3 };
// Row states of a field or filter setting.
enum RowState : uint8_t { StateStored = 0, StateChanged = 1, StateNew = 2, StateAbsent = 3 };

struct field_t {
    int32_t id = 0;
    std::string name;
};

struct filter_t {
    int32_t id = 0;
    int32_t fieldId = 0;
    std::string name;
};

struct filter_ref {
    int32_t fieldId = 0;
    std::vector<int32_t> filters; // indexes into the journal's filter list
    uint8_t flag = 0;
};
using filters_ref_t = std::vector<filter_ref>;

struct journal_desc {
    int32_t id = 0;
    std::string name;
    std::vector<field_t> fields;
    std::vector<filter_t> filters;
    filters_ref_t groups;
    uint8_t fieldsNotLoaded = 1;
    uint8_t filtersNotLoaded = 1;
};
using journal_list_t = std::vector<journal_desc>;

struct field_set {
    uint8_t access = NoAccess;
    int32_t width = 100;
    uint8_t state = StateAbsent;
};

struct filter_set {
    uint8_t state = StateAbsent;
    uint8_t active = 0;
    uint8_t mode = FilterFull;
};

struct journal_set {
    uint8_t fieldMarks[3] = {0, 0, 0};
    std::vector<field_set> fields;
    std::vector<filter_set> filters;
    uint8_t filterMarks[4] = {0, 0, 0, 0};
};
using journal_list_set_t = std::vector<journal_set>;

struct user_t {
    std::string name; // as the rights library gives it
    journal_list_set_t journals;
};
using userlist_t = std::vector<user_t>;

struct group_t {
    std::string name;
    journal_list_set_t journals; // follows the journal count only
    userlist_t users;
};
// Element 0 is the pseudo-group "root": the users of no group.
using grouplist_t = std::vector<group_t>;

struct sort_info_t {
    int32_t field = -1;
    int32_t direct = 0;
    int32_t secondField = -1;
    int32_t secondDirect = 0;
};

using Messages = std::vector<std::string>;

// ---- builders and parsers ----
std::string FieldAccessXml(int access, int width);
// Access 0, width 50, state new for an empty stream or one without "field"; raises for XML that
// does not parse.
field_set ParseFieldAccess(const QByteArray &stream);
std::string DefaultJournalXml(int32_t journalId);
int32_t ParseDefaultJournal(const QByteArray &stream);
void InitSortInfo(sort_info_t &info);
std::string SortInfoXml(const sort_info_t &info);
void ParseSortInfo(sort_info_t &info, const QByteArray &text);
// Kind 5 of a journal for that name (used as given); database errors leave the defaults.
void ReadSortInfo(sort_info_t &info, int32_t journalId, const std::string &userName);
// The kind 3 XML of one filter group as the dialog and the journals frame write it.
std::string FilterGroupXml(const journal_desc &journal, const filter_ref &group, const journal_set &set);

// The rights library's current user, upper-cased (empty when none).
std::string GetCurrentUserName();
// A user name as NAME of the kinds 2, 3, 5 and 6.
std::string UpperUserName(const std::string &name);

void AddFilterToFieldGroup(int32_t filterIndex, int32_t fieldId, filters_ref_t &groups, uint8_t flag);

// ---- loaders ----
// 0 or -1 (error text set); 0 and nothing added without a connection.
int LoadJournalList(journal_list_t &journals, std::string &error);
// 0 ok, 1 no connection, 2 error (text set, list emptied).
int LoadJournalFields(journal_desc &journal, std::string &error);
int LoadJournalFilters(journal_desc &journal, std::string &error);

// ---- one user's settings: 0 ok, 1 no connection, 2 error, -1 bad arguments ----
int ReadFieldAccess(const std::string &userName, const journal_desc &journal, journal_set &set, Messages *messages);
int ReadFilterModes(const std::string &userName, const journal_desc &journal, journal_set &set, Messages *messages);
int SaveJournalSet(const std::string &userName, const journal_desc &journal, journal_set &set, Messages *messages);
// Every user's journal settings; the count of messages, 1 without a connection, 0 without a list.
int SaveUserSettings(grouplist_t &groups, const journal_list_t &journals, Messages *messages);

// ---- editing ----
void SetFieldAccess(journal_set &set, size_t field, uint8_t level);
void SetJournalAccess(journal_set &set, uint8_t level);
void SetAccessForAllJournals(const journal_list_t &journals, journal_list_set_t &sets, uint8_t level);
void SetFilterMode(journal_set &set, size_t filter, uint8_t mode);
void SetJournalFilterMode(journal_set &set, uint8_t mode);
void SetFilterModeForAllJournals(const journal_list_t &journals, journal_list_set_t &sets, uint8_t mode);
void UpdateFieldMarks(journal_set &set);
void UpdateFilterMarks(journal_set &set);
// The dialog column of a mode (0 -> 3, 1 -> 2, 2 -> 0, 3 -> 1); -1 outside 0 to 3.
int FilterModeColumn(int mode);
// The mode of a dialog column (0 -> 2, 1 -> 3, 2 -> 1, 3 -> 0).
uint8_t ColumnFilterMode(int column);
void ClearUserSets(grouplist_t &groups);
// The row state after a change.
uint8_t ChangedState(uint8_t state);

// ---- how access takes effect ----
// Whether the journal is listed for the user (upper-cased name): a kind 2 row of one of its
// fields with a level above 0, or no row and no field at all; false without a connection. One
// transaction of its own; raises on database errors.
bool IsJournalListed(int32_t journalId, const std::string &upperUser);
// A metering journal takes new records from a user with a kind 2 row of level 2 whose DOC_ID is
// that journal.
bool MayAddRecords(int32_t journalId, const std::string &upperUser);
// The row that keeps full access to a new field for the user who added it (inside the caller's
// transaction).
void InsertNewFieldAccess(TDM::Work &work, int32_t journalId, int32_t fieldId, const std::string &upperUser);

// Every USER_SETTINGS row of a user removed from the rights database: NAME upper-cased and as
// given. The count of rows removed; raises on database errors.
long RemoveUserRows(const std::string &userName);
// The same on the journal database of a project, when it has one (Ziveredaze.ini present):
// true when there was nothing to do or the rows went, else false with the reason.
bool RemoveUserRowsOfProject(const std::string &projectFile, const std::string &userName, std::string &error);

} // namespace journaldb::users
