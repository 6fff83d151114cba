#pragma once
// The journal-database package DutyDbAccess.so, loaded from the program's own folder (never from
// the search path) with all seven exports required. It connects to the project's journal database
// and fills the metering API record.
#include <cstdint>
#include <string>

struct TASCUEAddonInit;

namespace DutyDbAccess {
typedef int32_t (*TInitialize)(intptr_t window);
typedef int32_t (*TSelectRecord)(int32_t journal, int32_t *record);
typedef int32_t (*TGetRecordInfo)(int32_t record, char *buffer, int32_t size);
typedef int32_t (*TShowRecordInfo)(int32_t record, uint8_t readOnly);
typedef int32_t (*TDeinitialize)();
typedef int32_t (*TInitializeDutyAscue)(const char *projectFile);
typedef int32_t (*TGetDutyAscueAPI)(TASCUEAddonInit *api);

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
