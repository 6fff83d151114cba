#pragma once
// The record access API of the journal packages: the field names and value texts of a record into
// the C lists of the metering API, a record opened in its journal's edit form and stored, and the
// one way every caller outside the journals frame stores a record that an editor handed back
// (with the fields' after-store work and the controller's poll row).
//
// What the two packages differ in is given by RecordApiBuild; the database lock, when the build
// has one, is taken by the data module around each database step and never held while a form
// waits for the user.
#include "CommonUnits/ASCUEaddonUnit.h"

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TDspField;
class TVTDXML;

namespace journalcore {

// ---- storing a record ----

struct RecordStore {
    int32_t journalId = -1; // the record's journal; -1: read from the record (not when adding)
    int32_t recordId = 0;
    bool adding = false; // a new record of journalId is made (GEN_DOC_RECORDS_ID), recordId unused
    // USER_NAME := this name (UTF-8) when set; the column is left alone otherwise.
    std::optional<std::string> userName;
};

struct StoredRecord {
    // The record written, -1 when its row was not written (error says why; empty after the
    // connection message of the data module).
    int32_t recordId = -1;
    // Every after-store step succeeded (the fields' own work and, for a controller, its poll row);
    // a failed step has shown its message and leaves the stored row as it is.
    bool complete = false;
    std::string error;
};

// Writes XML_ATTRIBUTES (null when xml is empty) of the record, making the row first when adding;
// then every field of the journal's field list runs AfterRecordStored with the record id (the
// files field writes its pending files), and a record of the controller journal (IDJrnlUSPD) gets
// its poll row (CreateUSPDSRow). Checks the connection with messages; shows no message of its own
// for a failed write (the caller does, with its prefix). A record deleted meanwhile gives -1 with
// "Запись не найдена!".
StoredRecord StoreJournalRecord(const RecordStore &what, const QByteArray &xml);

// Forgets what an editor left pending for a record that is not stored (files added in the files
// field of a cancelled or view-only form).
void DiscardPendingRecordWork();

// ---- reading a record's fields ----

// The text of a field loaded from a record: a memo's ExtraText when not empty, else its Value.
std::string LoadedFieldText(const TDspField &field);

// The value texts of loaded fields from the navigator: the cursor goes back to the document root
// before each field, so a field that leaves it on a child does not empty the following ones; a
// memo's ExtraText replaces its Value when not empty.
void LoadFieldTexts(int32_t recordId, TVTDXML &nav, const std::vector<TDspField *> &fields,
                    std::vector<std::string> &values);

// The names, value texts and ids of the fields of the record's journal in field order (external
// references and types without a field class left out); hasValues false when the record has no
// XML_ATTRIBUTES. Every value has passed through the field's Resolve. 0, or -1 (lists cleared).
int ReadRecordFields(int32_t recordId, std::vector<std::string> &names, std::vector<std::string> &values,
                     std::vector<int32_t> &ids, bool &hasValues);

// ReadRecordFields into the C lists (windows-1251 texts): the lists are cleared first, one entry
// per field of the record's journal (external references left out); ids may be null, and holds
// each field's id (also for a record without values). 0, or -1 (lists cleared, no message).
// The metering API's GetRecordFields and the packages' GETRECORDINFO.
int32_t FillRecordFieldLists(int32_t recordId, TAscueTextList *names, TAscueTextList *values, TAscueIntList *ids);

// ---- opening a record ----

// What the record API of a package differs in.
struct RecordApiBuild {
    // Whether the current user may change records opened through the API (the package's edit
    // right, asked without a login prompt); none: never. Without it a record opens for viewing,
    // whatever the caller asked.
    std::function<bool()> editRight;
    // The name written to USER_NAME of a stored record; none: the column is not touched.
    std::function<std::string()> userName;
    // The journal and its edit form are checked before the form opens, a failure shown as
    // "Ошибка при проверке наличия формы редактирования записей журнала:\n..." (the HMI package);
    // otherwise the editor entry finds the journal itself.
    bool checkJournalFirst = false;
    // The answer after the form closed: true: 1 for "ОК", 0 otherwise; false: 0 for both.
    bool answerConfirmation = false;
};

// The record in its journal's edit form (designed form or value list), stored after "ОК" when it
// may be changed: SHOWRECORDINFO of both packages. -1 after a failure (message shown), else 0 or
// 1 as the build answers. A stored record whose after-store work failed also gives -1.
int32_t ShowRecordInfo(const RecordApiBuild &build, int32_t recordId, bool viewOnly);

} // namespace journalcore
