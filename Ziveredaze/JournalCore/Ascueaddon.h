#pragma once
// The metering API record as the journal code fills it for the metering add-on (the journals
// program) and for the analysis program (the journal database access package): the callbacks that
// open records, test controllers and add controllers and metering points, the read-only look-ups
// wrapped into the record's conventions, the data module's connection, the ids of the metering
// settings and the archive reader's entries as its binding bound them.
//
// Conventions of the record: C calling convention and C types; text results are windows-1251,
// owned by this module and valid on the calling thread until its next call of the same callback;
// lists go through the record's list structures; no callback lets an error escape. Main thread
// only: the callbacks share the data module's transaction and navigators.
#include "CommonUnits/ASCUEaddonUnit.h"

#include <cstdint>

class TPRACCESS;

namespace journalcore {

// What differs between the hosts that hand out the record.
struct AscueAddonHost {
    // The host's setup mode (1) or work mode (0).
    uint8_t editMode = 0;
    // The host's tests of its active journal; none: the record's entries answer false.
    TAscueQueryFn activeJournalIsTU = nullptr;
    TAscueQueryFn activeJournalIsUSPD = nullptr;
    // The archive reader binding; none: its entries stay null.
    const TPRACCESS *archive = nullptr;
};

// Writes every field of the record: the callbacks and look-ups of this module, IBDBDisp the data
// module's fb::Attachment (null without a data module), the journal and field ids of the metering
// settings read last (each -1 when not configured) and the archive entries as bound. Reads nothing
// from the database and allocates nothing.
void FillAscueAddonInit(TASCUEAddonInit &api, const AscueAddonHost &host);

} // namespace journalcore

// The record's callbacks and look-ups (their C entries; every one catches everything).
extern "C" {
// 1 the record form closed with OK, 0 cancelled or opened for viewing, -1 storing failed.
int32_t AscueShowDocRecord(int32_t recordId);
// 0 after the poll test closed, -1 on error (after its message).
int32_t AscueTestUSPD(int32_t uspdRecordId);
// The new controller record's id, or -1 (no right, cancelled, an error).
int32_t AscueAddUSPD(int32_t sourceRecordId);
// The new metering-point record's id, or -1.
int32_t AscueAddTU(int32_t uspdRecordId, int32_t sourceRecordId);
// Always false: for hosts without a journal window.
uint8_t AscueNoActiveJournal(void);

const char *AscueGetDefaultNameTU(int32_t pointRecordId);
int32_t AscueGetRecordFields(int32_t recordId, TAscueTextList *names, TAscueTextList *values, TAscueIntList *ids);
const char *AscueGetRecFieldValue(int32_t recordId, int32_t fieldId);
int32_t AscueGetListTUfromUSPD(int32_t uspdRecordId, TAscueIntList *list);
const char *AscueGetDBTPGUID(int32_t pointRecordId);
uint8_t AscueGetKT(int32_t pointRecordId, int32_t *ktt, int32_t *ktn);
int32_t AscueGetIdUSPDbyIdTU(int32_t pointRecordId);
int32_t AscueGetIdPotrByIdTU(int32_t pointRecordId);
uint8_t AscueUserCanAddUSPDorTU(uint8_t uspdJournal, const char *userName);
}
