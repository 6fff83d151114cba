#pragma once
// The journal-database package DutyDbAccess.so, loaded from the program's own folder (never from
// the search path) with all seven exports required. It connects to the project's journal database
// and fills the metering API record.
#include <cstdint>
#include <string>

struct TASCUEAddonInit;
struct TAscueTextList;

// The package's exports: C calling convention; paths and the connection text UTF-8, record texts
// windows-1251 through the metering API's list structures.
namespace DutyDbAccess {
extern "C" {
typedef int32_t (*TInitialize)(const char *database, const char *user, const char *password);
typedef int32_t (*TSelectRecord)(int32_t *recordId);
typedef int32_t (*TGetRecordInfo)(int32_t recordId, TAscueTextList *names, TAscueTextList *values);
typedef int32_t (*TShowRecordInfo)(int32_t recordId, uint8_t viewOnly);
typedef void (*TDeinitialize)();
typedef int32_t (*TInitializeDutyAscue)(const char *projectFile);
typedef int32_t (*TGetDutyAscueAPI)(TASCUEAddonInit *api);
}

extern TInitialize INITIALIZE;
extern TSelectRecord SELECTRECORD;
extern TGetRecordInfo GETRECORDINFO;
extern TShowRecordInfo SHOWRECORDINFO;
extern TDeinitialize DEINITIALIZE;
extern TInitializeDutyAscue INITIALIZEDUTYASCUE;
extern TGetDutyAscueAPI GETDUTYASCUEAPI;
} // namespace DutyDbAccess

// The path the package is taken from: the program folder + "DutyDbAccess.so".
std::string DutyDbAccessPath();
// 0 all seven exports bound; -1 the package is not loaded (its message shown); -2 an export is
// missing.
int8_t LoadDutyDbAccess();
// INITIALIZEDUTYASCUE(project) when not 0, else GETDUTYASCUEAPI(api); -666 on an exception.
int32_t InitDutyDbAccess(const std::string &projectFile, TASCUEAddonInit *api);
// Unloads the package when it is loaded; errors are ignored.
void FreeDutyDbAccess();
