// The record access API of the journal packages and the store of an edited record with its
// after-store work.
#include "RecordApi.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "DspField.h"
#include "FormFiles.h"
#include "Metering.h"
#include "RecordEditors.h"
#include "SettingsFiles.h"

#include "CommonUnits/VTDXML.h"
#include "Platform/Cp1251Text.h"

#include <memory>
#include <pugixml.hpp>
#include <stdexcept>

namespace journalcore {

namespace {

// An empty document is stored as NULL, which is how ReadRecordFields later recognises a record
// without values.
fb::Value blobOf(const QByteArray &xml) {
    return xml.isEmpty() ? fb::Value(fb::Null{}) : fb::Value(xml.toStdString());
}

// Whether the stored document carries a controller descriptor (the only records that get a poll row).
bool hasControllerDescriptor(const QByteArray &xml) {
    if (xml.isEmpty())
        return false;
    pugi::xml_document doc;
    std::string error;
    // A document that cannot be read counts as one without a descriptor; the error text is
    // dropped.
    return LoadRecordBlob(xml.toStdString(), doc, error) && doc.document_element().child("ASCUE_USPD");
}

// The work after the row was written: true when every step succeeded.
bool runAfterStore(int32_t journalId, int32_t recordId, const QByteArray &xml) {
    // Gathers failures without stopping: a missing poll row or a failed field does not keep the
    // remaining fields from doing their work.
    bool complete = true;
    const journaldb::AscueSettings &ascue = journaldb::ascueSettings();
    // The conditions run from left to right, so the document is parsed only for the controllers'
    // journal, and CreateUSPDSRow is called only when the descriptor was found.
    if (journalId >= 0 && journalId == ascue.IDJrnlUSPD && hasControllerDescriptor(xml) &&
        !CreateUSPDSRow(recordId, xml)) {
        journaldb::showError("Ошибка при записи строки опроса контроллера в БД:\nзапись сохранена, строка опроса "
                             "не записана (ID = " +
                                 std::to_string(recordId) + ")",
                             true);
        complete = false;
    }
    fieldlist_t fields;
    fields.UseUserSettings = false; // every field does its work, also one hidden from this user
    // Nonzero means the fields did not load, and only code 2 shows a text. Without fields none of
    // the pending work can be done, so it is discarded.
    const int loaded = fields.Load(journalId);
    if (loaded != 0) {
        if (loaded == 2)
            journaldb::showError(fields.ErrorText);
        DiscardPendingRecordWork();
        return false;
    }
    for (TDspField *f : fields.Fields)
        if (!f->AfterRecordStored(recordId))
            complete = false;
    return complete;
}

// A null list or one without a Clear callback is passed over.
void clearList(TAscueTextList *list) {
    if (list && list->Clear)
        list->Clear(list->Context);
}

} // namespace

// Works in two stages: the row is written in one transaction, then the after-store work runs
// outside it. The returned recordId is set only once the commit has succeeded, so callers tell a
// stored record by it and read complete for the second stage.
StoredRecord StoreJournalRecord(const RecordStore &what, const QByteArray &xml) {
    StoredRecord out;
    // Adding needs a journal and no record ID, while changing needs a record ID above 0 and can do
    // without the journal, which is looked up below.
    if (what.adding ? what.journalId < 0 : what.recordId <= 0) {
        out.error = "Запись не найдена!";
        return out;
    }
    // The error text stays empty here, and ShowRecordInfo then shows no message of its own.
    if (!DM || !DM->CheckConnected(true))
        return out;
    int32_t journalId = what.journalId;
    int32_t recordId = what.adding ? 0 : what.recordId;
    try {
        journaldb::BusyCursor busy;
        TDM::Work w = DM->IBTr();
        if (what.adding) {
            // The ID is drawn before the insert because the update and the after-store work need
            // it too.
            recordId = static_cast<int32_t>(
                fb::asInt(w.query("SELECT GEN_ID(GEN_DOC_RECORDS_ID,1) FROM RDB$DATABASE;")[0][0]));
            // Only the bare row is inserted; the update below fills in the content for new and
            // existing records alike.
            w.exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE) VALUES (?, ?);", {int64_t(recordId), int64_t(journalId)});
        } else if (journalId < 0) {
            // The caller did not know the journal, but the after-store work has to load that
            // journal's fields.
            const auto rows = w.query("SELECT ID_DOC_TYPE FROM DOC_RECORDS WHERE ID = ?;", {int64_t(recordId)});
            if (rows.empty())
                throw std::runtime_error("Запись не найдена!");
            journalId = static_cast<int32_t>(fb::asInt(rows[0][0]));
        }
        // Without a user name the column USER_NAME is left out of the statement and keeps its
        // value.
        const long n =
            what.userName
                ? w.exec("UPDATE DOC_RECORDS SET USER_NAME = ?, XML_ATTRIBUTES = ? WHERE ID = ?;",
                         {journaldb::dbText(*what.userName), blobOf(xml), int64_t(recordId)})
                : w.exec("UPDATE DOC_RECORDS SET XML_ATTRIBUTES = ? WHERE ID = ?;", {blobOf(xml), int64_t(recordId)});
        if (n == 0)
            throw std::runtime_error("Запись не найдена!"); // deleted by another user meanwhile
        w.commit();
    } catch (const std::exception &e) {
        out.error = e.what();
        // The pending files belong to an edit that was not stored.
        DiscardPendingRecordWork();
        return out;
    }
    // The row is committed from here on: a failure in the after-store work clears complete but
    // does not undo the record.
    out.recordId = recordId;
    out.complete = runAfterStore(journalId, recordId, xml);
    return out;
}

void DiscardPendingRecordWork() { ClearDialogFiles(); }

std::string LoadedFieldText(const TDspField &field) {
    if (field.DataType == 38 && !field.ExtraText.empty())
        return field.ExtraText;
    return field.Value;
}

void LoadFieldTexts(int32_t recordId, TVTDXML &nav, const std::vector<TDspField *> &fields,
                    std::vector<std::string> &values) {
    // The values match the fields by position.
    values.resize(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        // Each field starts from the root, wherever the previous one left the navigator.
        nav.ToElement(ROOT);
        fields[i]->LoadFromNav(recordId, nav);
        values[i] = LoadedFieldText(*fields[i]);
    }
}

// Fills three parallel lists in the order of the fields' NUMBER. Gives 0 on success, or -1 with
// the lists emptied and no message; hasValues is false when the record exists but its document is
// NULL.
int ReadRecordFields(int32_t recordId, std::vector<std::string> &names, std::vector<std::string> &values,
                     std::vector<int32_t> &ids, bool &hasValues) {
    names.clear();
    values.clear();
    ids.clear();
    hasValues = false;
    if (!DM || !DM->CheckConnected(false))
        return -1;
    // owned keeps the field objects alive, while fields holds plain pointers to them in the same
    // order for LoadFieldTexts.
    std::vector<std::unique_ptr<TDspField>> owned;
    std::vector<TDspField *> fields;
    try {
        TDM::Work w = DM->IBTr();
        const auto rec = w.query("SELECT ID_DOC_TYPE, XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID = ?;",
                                 {int64_t(recordId)});
        if (rec.empty())
            throw std::runtime_error("Запись не найдена!");
        const auto rows = w.query("SELECT ID, NAME, DATA_TYPE, ID_REF_DOC_FIELD FROM DOC_FIELDS WHERE ID_DOC_TYPE = ? "
                                  "ORDER BY NUMBER;",
                                  {rec[0][0]});
        for (const fb::Row &r : rows) {
            const auto type = static_cast<int32_t>(fb::asInt(r[2]));
            // Fields of this type, like those the factory does not make, are skipped before
            // anything is appended, so the lists stay in step.
            if (type == 103)
                continue;
            std::unique_ptr<TDspField> f = TDspFieldFactory(type);
            if (!f)
                continue;
            f->Id = static_cast<int32_t>(fb::asInt(r[0]));
            f->RefFieldId = static_cast<int32_t>(fb::asInt(r[3]));
            names.push_back(journaldb::textOf(r[1]));
            ids.push_back(f->Id);
            // The pointer must be taken before the move below, which leaves f empty.
            fields.push_back(f.get());
            owned.push_back(std::move(f));
        }
        // Gives each field an empty text, so the loop further down can index values even when
        // there is no document.
        values.assign(fields.size(), std::string());
        if (!fb::isNull(rec[0][1])) {
            hasValues = true;
            TVTDXML nav;
            nav.ParseMS_(QByteArray::fromStdString(journaldb::bytesOf(rec[0][1])));
            LoadFieldTexts(recordId, nav, fields, values);
        }
        // Every field passes through Resolve, also when the record holds no values.
        for (size_t i = 0; i < fields.size(); ++i) {
            // The loaded text may have come from ExtraText, so it is put back into Value, which is
            // read again after Resolve.
            fields[i]->Value = values[i];
            fields[i]->Resolve(false);
            values[i] = fields[i]->Value;
        }
        w.commit();
        return 0;
    } catch (const std::exception &) {
        names.clear();
        values.clear();
        ids.clear();
        hasValues = false;
        return -1;
    }
}

// Passes the fields to the caller's lists through their callbacks. The lists are cleared before
// any check, so a failure leaves no old entries in them; names and values are required, ids may be
// null.
int32_t FillRecordFieldLists(int32_t recordId, TAscueTextList *names, TAscueTextList *values, TAscueIntList *ids) {
    clearList(names);
    clearList(values);
    if (ids && ids->Clear)
        ids->Clear(ids->Context);
    if (!names || !values || !names->Append || !values->Append || (ids && !ids->Append))
        return -1;
    std::vector<std::string> n, v;
    std::vector<int32_t> i;
    bool hasValues = false;
    {
        journaldb::BusyCursor busy;
        if (ReadRecordFields(recordId, n, v, i, hasValues) != 0)
            return -1;
    }
    // Reached only after the whole record was read, so a failed read appends nothing.
    for (size_t k = 0; k < n.size(); ++k) {
        // The converted text is a temporary that dies with this statement, so the callback has to
        // copy it.
        names->Append(names->Context, platform::toCp1251(n[k]).c_str());
        values->Append(values->Context, platform::toCp1251(v[k]).c_str());
        if (ids)
            ids->Append(ids->Context, i[k]);
    }
    return 0;
}

int32_t ShowRecordInfo(const RecordApiBuild &build, int32_t recordId, bool viewOnly) {
    // The caller's flag can only narrow what the user's right allows.
    const bool view = viewOnly || !build.editRight || !build.editRight();
    // Stays -1 unless the journal is checked first; StoreJournalRecord then finds it from the
    // record.
    int32_t journalId = -1;
    bool designed = false;
    if (!DM || !DM->CheckConnected(true))
        return -1;
    if (build.checkJournalFirst) {
        try {
            journaldb::BusyCursor busy;
            TDM::Work w = DM->IBTr();
            const auto rows = w.query("SELECT T.ID, T.FORM_EDIT FROM DOC_RECORDS R JOIN DOC_TYPES T ON T.ID = "
                                      "R.ID_DOC_TYPE WHERE R.ID = ?;",
                                      {int64_t(recordId)});
            if (rows.empty())
                throw std::runtime_error("Запись не найдена!");
            journalId = static_cast<int32_t>(fb::asInt(rows[0][0]));
            // A journal with a stored form opens that form; NULL leads to the plain value list.
            designed = !fb::isNull(rows[0][1]);
            // Ends the transaction before the modal editor opens, so it is not held while the user
            // edits.
            w.commit();
        } catch (const std::exception &e) {
            journaldb::showError(
                std::string("Ошибка при проверке наличия формы редактирования записей журнала:\n") + e.what());
            return -1;
        }
    }
    QByteArray stream;
    int32_t result = 0;
    if (!build.checkJournalFirst)
        result = ShowJournalRecordEditor(view, false, false, &stream, -1, recordId, nullptr);
    else if (designed)
        result = ExecuteDesignedRecordForm(view, false, false, &stream, journalId, recordId, nullptr);
    else
        result = ShowValueListEditor(view, false, false, &stream, journalId, recordId);

    if (result == 1 && !view) {
        RecordStore what;
        what.journalId = journalId;
        what.recordId = recordId;
        // Left unset without the callback, so the stored user name does not change.
        if (build.userName)
            what.userName = build.userName();
        const StoredRecord stored = StoreJournalRecord(what, stream);
        if (stored.recordId < 0) {
            if (!stored.error.empty())
                journaldb::showError("Ошибка при записи изменений в БД:\n" + stored.error);
            return -1;
        }
        // The record itself is stored at this point; -1 reports that its after-store work was not
        // finished.
        if (!stored.complete)
            return -1;
    } else {
        // A cancelled or view-only showing stores nothing, so files waiting for the store are
        // dropped.
        DiscardPendingRecordWork();
    }
    // A build without answerConfirmation gets 0 for a stored edit as well as for a cancelled one;
    // with it, 1 tells a confirmed editor from the rest.
    return build.answerConfirmation && result == 1 ? 1 : 0;
}

} // namespace journalcore
