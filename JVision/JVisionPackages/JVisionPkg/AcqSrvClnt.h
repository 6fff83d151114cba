#pragma once
// The packages' binding of the acquisition client library: its exports as procedure variables.
// The HMI has initialised the library; packages share that instance and never call
// InitAcqSrvClnt themselves.
#include "CommonUnits/DA_Types.h"

#include <QString>
#include <cstdint>
#include <string>

namespace AcqSrvClnt {

// Every export takes the caller's window handle first (not used by the library).
using TWindow = intptr_t;

#pragma pack(push, 1)
// The record INITIALIZE takes: window, project file (windows-1251), the library's full path.
struct TAcqSrvClntInit {
    TWindow Window;
    const char *ProjectFile;
    const char *LibraryPath;
};
#pragma pack(pop)

// Called by a group's thread before and after a poll cycle with the group's user parameter.
using TGroupCycleProc = void (*)(void *userParam);

using TInitAcqSrvClnt = int32_t (*)(TWindow window, const TAcqSrvClntInit *init);
using TDeinitAcqSrvClnt = int32_t (*)(TWindow window);
using TCreatePollingGroup = int32_t (*)(TWindow window, int32_t periodMs); // bound, not called
using TCreatePollingGroup2 = int32_t (*)(TWindow window, int32_t periodMs, void *userParam, TGroupCycleProc beforeCycle,
                                         TGroupCycleProc afterCycle);
using TGroupProc = int32_t (*)(TWindow window, int32_t group);
using TGroupRecordProc = int32_t (*)(TWindow window, int32_t group, TPasspState *record);
using TSetGroupPollingPeriod = int32_t (*)(TWindow window, int32_t group, int32_t periodMs);
using TGetPollingInfo = int32_t (*)(TWindow window, int32_t group, int32_t *cycleMs, int32_t *recordCount,
                                    int32_t *errorCount);
using TWritePassport = int32_t (*)(TWindow window, TPasspState *record);
using TReadHistoryPassport = int32_t (*)(TWindow window, TPasspState *record, double fromTime,
                                         double toTime); // bound, not called
// The library's text (windows-1251), valid until the calling thread's next call.
using TGetPassportError = const char *(*)(TWindow window, const TPasspState *record);
// Copies a record of a group under that group's lock: 0 copied, -1 not initialised or nil.
using TCopyPassportState = int32_t (*)(TWindow window, const TPasspState *record, TPasspState *state);
// Copies records[i] to *out[i] for records of one group under its lock taken once: 0, or -1.
using TCopyGroupStates = int32_t (*)(TWindow window, int32_t group, const TPasspState *const *records,
                                     TPasspState *const *out, int32_t count);

extern TInitAcqSrvClnt InitAcqSrvClnt;
extern TDeinitAcqSrvClnt DeinitAcqSrvClnt;
extern TCreatePollingGroup CreatePollingGroup;
extern TCreatePollingGroup2 CreatePollingGroup2;
extern TGroupProc DeletePollingGroup;
extern TGroupProc ClearPollingGroup;
extern TGroupProc ResumePollingGroup;
extern TGroupProc SuspendPollingGroup;
extern TGroupProc NeedStartPollingGroup;
extern TGroupRecordProc AddPassportToPollingGroup;
extern TGroupRecordProc DeletePassportFromPollingGroup;
extern TSetGroupPollingPeriod SetGroupPollingPeriod;
extern TGetPollingInfo GetPollingInfo;
extern TWritePassport WritePassport;
extern TReadHistoryPassport ReadHistoryPassport;
extern TGetPassportError GetPassportError;
extern TCopyPassportState CopyPassportState;

// Loads "AcqSrvClnt.dll" (AcqSrvClnt.so of the program folder, or of folder when given) and binds
// every export; all are required. A failure shows its message box and leaves nothing bound.
bool LoadAcqSrvClntDLL(const std::string &folder = {});
// Frees the library when it was loaded; the procedure variables become null.
void FreeAcqSrvClntDLL();
bool AcqSrvClntLoaded();

// GetPassportError copied at once into a text of the caller's (empty when not bound).
QString PassportErrorText(TWindow window, const TPasspState *record);

} // namespace AcqSrvClnt
