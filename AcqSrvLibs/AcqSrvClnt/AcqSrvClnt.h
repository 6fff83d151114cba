#pragma once
// Exports of the acquisition client library AcqSrvClnt.so. Every export takes the caller's window
// handle first (unused). Texts are windows-1251, paths UTF-8; returned texts belong to the library
// and stay valid until the calling thread's next call that returns a text.
#include "DA_Types.h"

#include <cstdint>

extern "C" {

#pragma pack(push, 1)
struct TAcqSrvClntInit {
    intptr_t Window;
    const char *ProjectFile;
    const char *LibraryPath;
};
#pragma pack(pop)

typedef void (*TGroupCycleProc)(void *userParam);
typedef void (*TWaitProc)();

int32_t INITIALIZE(intptr_t window, const TAcqSrvClntInit *init);
int32_t DEINITIALIZE(intptr_t window);
int32_t CREATEGROUP(intptr_t window, int32_t periodMs);
int32_t CREATEGROUP2(intptr_t window, int32_t periodMs, void *userParam, TGroupCycleProc beforeCycle,
                     TGroupCycleProc afterCycle);
int32_t DELETEGROUP(intptr_t window, int32_t group);
int32_t CLEARGROUP(intptr_t window, int32_t group);
int32_t SUSPENDGROUP(intptr_t window, int32_t group);
int32_t RESUMEGROUP(intptr_t window, int32_t group);
int32_t NEEDSTART(intptr_t window, int32_t group);
int32_t ADDPASSPORT(intptr_t window, int32_t group, TPasspState *record);
int32_t DELETEPASSPORT(intptr_t window, int32_t group, TPasspState *record);
int32_t SETPERIODOPROS(intptr_t window, int32_t group, int32_t periodMs);
int32_t GETINFOOPROS(intptr_t window, int32_t group, int32_t *cycleMs, int32_t *recordCount, int32_t *errorCount);
int32_t WRITEPASSPORT(intptr_t window, TPasspState *record);
// The write of WRITEPASSPORT, waiting the station's time-out (its TimeOut) but at most maxWaitMs,
// with the same results: for the server's proxy, whose client waits for the forwarded write's
// answer and must get it before it gives up itself.
int32_t WRITEPASSPORTWAIT(intptr_t window, TPasspState *record, int32_t maxWaitMs);
const char *WRITEPASSPORT2(intptr_t window, TPasspState *record, int32_t timeoutSeconds, TWaitProc waitProc);
int32_t READHISTORYPASSPORT(intptr_t window, TPasspState *record, double fromTime, double toTime);
const char *GETPASSPORTERROR(intptr_t window, const TPasspState *record);
// The text of a record's state as GETPASSPORTERROR gives it, but asked of the station's server at
// once (waiting up to the station's time-out) when it is not known yet; for callers that may wait,
// such as the server's proxy after a refused write. Never called from a display thread.
const char *GETPASSPORTERRORNOW(intptr_t window, const TPasspState *record);
// Copies one record under the lock of the group that fills it: the only safe way to read a record
// while its group polls.
int32_t COPYPASSPORTSTATE(intptr_t window, const TPasspState *record, TPasspState *out);
// Copies records[i] to *out[i] for count records the caller added to that group, all under the
// group's lock taken once: a display reading a whole group after its cycle. Answers 0, or -1 for
// an unknown group or a missing array.
int32_t COPYGROUPSTATES(intptr_t window, int32_t group, const TPasspState *const *records, TPasspState *const *out,
                        int32_t count);
}
