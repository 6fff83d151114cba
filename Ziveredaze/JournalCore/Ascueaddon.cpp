// The metering API record's callbacks and look-ups for the hosts that carry the journal code.
#include "Ascueaddon.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "DspField.h"
#include "ExtRefs.h"
#include "Metering.h"
#include "RecordApi.h"
#include "RecordEditors.h"
#include "SettingsFiles.h"
#include "TestUSPD.h"

#include "CommonUnits/Tpracs.h"
#include "Platform/Cp1251.h"
#include "Platform/Log.h"

#include <QByteArray>
#include <pugixml.hpp>

namespace {

// The settings are asked for again at each call, so AscueAddUSPD and AscueAddTU follow a later
// change of the ids, while a record filled earlier keeps the ids copied into it by
// FillAscueAddonInit.
const journaldb::AscueSettings &settings() { return journaldb::ascueSettings(); }

// A text result of a callback: windows-1251, kept per callback and thread until the next call.
const char *textResult(std::string &slot, const std::string &utf8) {
    // Reassigning the slot may move or overwrite its buffer, so a pointer handed out by the
    // previous call through the same slot must not be used after this line.
    slot = platform::toCp1251(utf8);
    return slot.c_str();
}

void fillInts(TAscueIntList *list, const std::vector<int32_t> &values) {
    // A missing list or Append makes this a no-op. Clear is optional: without it the new ids are
    // added after whatever the list already holds.
    if (!list || !list->Append)
        return;
    if (list->Clear)
        list->Clear(list->Context);
    for (int32_t v : values)
        list->Append(list->Context, v);
}

// Asked with askLogin and interactive both false. While no rights source is installed in
// coreProfile() the answer is false: adding is then refused and the record form opens for viewing.
bool mayEditRecords() { return journalcore::checkAction("EditJournalRecords", false, false); }

// A row the store routine could not write: its reason (the connection message is its own).
void reportStoreFailure(const journalcore::StoredRecord &stored) {
    // A negative id with an empty reason gives no message here, and neither does a record that was
    // stored but is not complete.
    if (stored.recordId < 0 && !stored.error.empty())
        journaldb::showError("Ошибка при сохранении записи:\n" + stored.error);
}

// A new record of the journal from the editor, pre-filled from the source record when there is
// one, stored by the current user: its id, or -1.
int32_t addRecord(int32_t journalId, int32_t sourceRecordId) {
    if (!mayEditRecords())
        return -1;
    // Zero and negative ids both mean an empty new record; the editor then receives 0 as the
    // source id.
    const bool copy = sourceRecordId > 0;
    QByteArray xml;
    // Only result 1 goes on to the store. On any other result the work left pending by the form is
    // dropped, so that it cannot stay behind for a later record.
    if (ShowJournalRecordEditor(false, true, copy, &xml, journalId, copy ? sourceRecordId : 0) != 1) {
        journalcore::DiscardPendingRecordWork();
        return -1;
    }
    journalcore::RecordStore what;
    what.journalId = journalId;
    what.adding = true;
    // The hook may be empty, as in a host that installed no rights source; the record is then
    // stored with an empty user name.
    const auto &user = journaldb::buildProfile().currentUser;
    what.userName = user ? user() : std::string();
    const journalcore::StoredRecord stored = journalcore::StoreJournalRecord(what, xml);
    reportStoreFailure(stored);
    return stored.recordId;
}

} // namespace

namespace journalcore {

void FillAscueAddonInit(TASCUEAddonInit &api, const AscueAddonHost &host) {
    const journaldb::AscueSettings &s = settings();
    // Starting from a zeroed record leaves the archive entries null when the host gives no
    // archive, and clears what an earlier fill had put there.
    api = TASCUEAddonInit{};
    api.EditMode = host.editMode ? 1 : 0;
    // The address is lent, not given: it stays usable only as long as the data module lives, and a
    // record filled before the module exists keeps null.
    api.IBDBDisp = DM ? static_cast<void *>(&DM->IBDb) : nullptr;
    api.ShowDocRecord = &AscueShowDocRecord;
    api.ActiveJournalIsTU = host.activeJournalIsTU ? host.activeJournalIsTU : &AscueNoActiveJournal;
    api.GetDefaultNameTU = &AscueGetDefaultNameTU;
    api.GetRecordFields = &AscueGetRecordFields;
    api.GetRecFieldValue = &AscueGetRecFieldValue;
    api.ActiveJournalIsUSPD = host.activeJournalIsUSPD ? host.activeJournalIsUSPD : &AscueNoActiveJournal;
    api.GetListTUfromUSPD = &AscueGetListTUfromUSPD;
    api.IDFieldNameUSPD = s.IDFieldUSPD;
    api.IDFieldNameTU = s.IDFieldTU;
    // The entries are copied as they are now. If the binding binds its functions later, the record
    // has to be filled again to see them.
    if (const TPRACCESS *a = host.archive) {
        api.GetDBParamsDataUTC = a->GETDBPARAMSDATAUTC;
        api.LocalTimeToUTC = a->LOCALTIMETOUTC;
        api.UTCToLocalTime = a->UTCTOLOCALTIME;
        api.GetDBParamID = a->R_GETPARAMID;
        api.AddSamplesUTC = a->R_ADDSAMPLESUTC;
        api.TPR_AddParam = a->R_ADDPARAM;
    }
    api.GetDBTPGUID = &AscueGetDBTPGUID;
    api.GetKT = &AscueGetKT;
    api.TestUSPD = &AscueTestUSPD;
    api.GetIdUSPDbyIdTU = &AscueGetIdUSPDbyIdTU;
    api.AddUSPD = &AscueAddUSPD;
    api.AddTU = &AscueAddTU;
    api.UserCanAddUSPDorTU = &AscueUserCanAddUSPDorTU;
    api.GetIdPotrByIdTU = &AscueGetIdPotrByIdTU;
    api.IDJrnlUSPD = s.IDJrnlUSPD;
    api.IDJrnlTU = s.IDJrnlTU;
    api.IDFieldRefUSPD = s.IDFieldRefUSPD;
    api.IDFieldRefPotr = s.IDFieldRefPotr;
    api.IDFieldKTT = s.IDFieldKTT;
    api.IDFieldKTN = s.IDFieldKTN;
    api.IDFieldWNumber = s.IDFieldWNumber;
    api.IDJrnlPotr = s.IDJrnlPotr;
    api.IDFieldPotrName = s.IDFieldPotrName;
    api.IDFieldPotrDogovor = s.IDFieldPotrDogovor;
    api.IDFieldPotrINN = s.IDFieldPotrINN;
}

} // namespace journalcore

extern "C" {

int32_t AscueShowDocRecord(int32_t recordId) {
    try {
        // The right is asked once and the answer used twice, for the form's first argument and for
        // the decision to store, so the two cannot disagree within one call.
        const bool mayEdit = mayEditRecords();
        QByteArray xml;
        const int32_t r = ShowJournalRecordEditor(!mayEdit, false, false, &xml, -1, recordId);
        // Both ways out without storing meet here: a form not confirmed, and a form without the
        // edit right, whose result 1 is still passed on as 1.
        if (r != 1 || !mayEdit) {
            journalcore::DiscardPendingRecordWork();
            return r == 1 ? 1 : 0;
        }
        journalcore::RecordStore what;
        what.recordId = recordId;
        const journalcore::StoredRecord stored = journalcore::StoreJournalRecord(what, xml);
        reportStoreFailure(stored);
        // An id alone is not enough: a record that got its id but came back not complete is
        // reported as -1 as well.
        return stored.recordId >= 0 && stored.complete ? 1 : -1;
    } catch (const std::exception &e) {
        platform::log::error(std::string("ShowDocRecord: ") + e.what());
        return -1;
    } catch (...) {
        return -1;
    }
}

int32_t AscueTestUSPD(int32_t uspdRecordId) {
    try {
        if (!DM || !DM->CheckConnected(true))
            return -1;
        bool found = false;
        std::string blob;
        {
            // The inner block ends the unit of work before a message box or the poll dialog opens,
            // so no transaction is held while the user reads them.
            TDM::Work w = DM->IBTr();
            const auto rows = w.query("SELECT XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID = ?", {int64_t(uspdRecordId)});
            w.commit();
            if (!rows.empty()) {
                // Kept apart from the blob because a record may exist with empty attributes: that
                // case must reach the message about the controller type, not the one about a
                // missing record.
                found = true;
                blob = journaldb::bytesOf(rows[0][0]);
            }
        }
        if (!found) {
            journaldb::showMessage("Запись с идентификатором " + std::to_string(uspdRecordId) + " не найдена!",
                                   "Ошибка!", journaldb::MbError);
            return -1;
        }
        // The descriptor as the controller field reads it; no child gives no valid type.
        JLOGIC_USPD uspd{};
        pugi::xml_document doc;
        std::string error;
        // The order matters: the document is searched for the child only after it has loaded. An
        // empty blob, a failed load and a missing child all leave uspd zeroed for the type test
        // below; the text in error is not shown.
        if (!blob.empty() && journalcore::LoadRecordBlob(blob, doc, error) && doc.document_element().child("ASCUE_USPD")) {
            TDspUSPDField field;
            field.LoadFromNode(doc.document_element());
            uspd = field.Uspd;
        }
        if (!IsValidUspdType(uspd.TypeUSPD)) {
            journaldb::showMessage("Ошибка при чтении настроек УСПД! Возможно не настроен тип УСПД.", "Ошибка!",
                                   journaldb::MbError);
            return -1;
        }
        // A host can put its own poll dialog in place of the built-in one; both get the same
        // record id and descriptor.
        if (journalcore::meteringDialogs().pollTest)
            journalcore::meteringDialogs().pollTest(uspdRecordId, uspd);
        else
            journalcore::TestUSPDDialog(uspdRecordId, uspd);
        return 0;
    } catch (const std::exception &e) {
        platform::log::error(std::string("TestUSPD: ") + e.what());
        return -1;
    } catch (...) {
        return -1;
    }
}

int32_t AscueAddUSPD(int32_t sourceRecordId) {
    try {
        return addRecord(settings().IDJrnlUSPD, sourceRecordId);
    } catch (...) {
        return -1;
    }
}

int32_t AscueAddTU(int32_t uspdRecordId, int32_t sourceRecordId) {
    try {
        // Needed here because the CreateReferencingRecord path does not pass through addRecord;
        // the copying path simply asks a second time.
        if (!mayEditRecords())
            return -1;
        // With a source record uspdRecordId plays no part: a call with 12 and 57 opens a copy of
        // record 57 and does not look at 12.
        if (sourceRecordId > 0)
            return addRecord(settings().IDJrnlTU, sourceRecordId);
        return CreateReferencingRecord(settings().IDJrnlTU, settings().IDFieldRefUSPD, uspdRecordId, true);
    } catch (const std::exception &e) {
        platform::log::error(std::string("AddTU: ") + e.what());
        return -1;
    } catch (...) {
        return -1;
    }
}

uint8_t AscueNoActiveJournal(void) { return 0; }

const char *AscueGetDefaultNameTU(int32_t pointRecordId) {
    // Each text callback has a slot of its own, so a default name stays readable while the caller
    // fetches a field value or a GUID.
    thread_local std::string slot;
    try {
        return textResult(slot, GetDefaultNameTU(pointRecordId));
    } catch (...) {
        return textResult(slot, "ERROR");
    }
}

int32_t AscueGetRecordFields(int32_t recordId, TAscueTextList *names, TAscueTextList *values, TAscueIntList *ids) {
    try {
        return journalcore::FillRecordFieldLists(recordId, names, values, ids);
    } catch (...) {
        return -1;
    }
}

const char *AscueGetRecFieldValue(int32_t recordId, int32_t fieldId) {
    thread_local std::string slot;
    try {
        return textResult(slot, GetRecFieldValue(recordId, fieldId));
    } catch (...) {
        return textResult(slot, "Ошибка при чтении значения поля");
    }
}

int32_t AscueGetListTUfromUSPD(int32_t uspdRecordId, TAscueIntList *list) {
    try {
        std::vector<int32_t> ids;
        const int r = GetListTUfromUSPD(uspdRecordId, ids);
        // The list is refilled whatever r says, so after a look-up that returns an error code the
        // caller's old ids are gone too. After an exception the list is left as it was.
        fillInts(list, ids);
        return r;
    } catch (...) {
        return -1;
    }
}

const char *AscueGetDBTPGUID(int32_t pointRecordId) {
    thread_local std::string slot;
    try {
        return textResult(slot, GetDBTPGUID(pointRecordId));
    } catch (...) {
        // An empty text, not a null pointer, stands for the failure.
        return textResult(slot, {});
    }
}

uint8_t AscueGetKT(int32_t pointRecordId, int32_t *ktt, int32_t *ktn) {
    try {
        // Both ratios start at the neutral 1 and are handed out even when GetKT answers false, so
        // the caller must look at the result. An exception leaves the caller's variables
        // untouched, and either pointer may be null.
        int32_t t = 1, n = 1;
        const bool ok = GetKT(pointRecordId, t, n);
        if (ktt)
            *ktt = t;
        if (ktn)
            *ktn = n;
        return ok ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int32_t AscueGetIdUSPDbyIdTU(int32_t pointRecordId) {
    try {
        return GetIdUSPDbyIdTU(pointRecordId);
    } catch (...) {
        return -1;
    }
}

int32_t AscueGetIdPotrByIdTU(int32_t pointRecordId) {
    try {
        return GetIdPotrByIdTU(pointRecordId);
    } catch (...) {
        return -1;
    }
}

uint8_t AscueUserCanAddUSPDorTU(uint8_t uspdJournal, const char *userName) {
    try {
        // The name comes in as windows-1251 like the other texts of the record; null is taken as
        // an empty name.
        return UserCanAddUSPDorTU(uspdJournal != 0, platform::fromCp1251(userName ? userName : "")) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

} // extern "C"
