/*
 * Sends a journal record to one of two editors, depending on whether its journal's FORM_EDIT is
 * null, and holds the helpers the editors share. ShowJournalRecordEditor does its look-up in a
 * transaction that goes out of scope before the editor starts, so none of its own stays open while
 * a form waits for the user. The helpers work on field objects and record blobs: one collects pick
 * values, one merges fields into stored XML, one prepares a reference for display.
 */
#include "RecordEditors.h"

#include "DspField.h"

#include "BuildProfile.h"
#include "DataModule.h"

#include <pugixml.hpp>
#include <set>
#include <stdexcept>

bool ShowNestedDirR = true;

namespace journalcore {

bool &designedFormPrints() {
    static bool prints = true;
    return prints;
}

std::function<RecordRefsFrame *()> &recordRefsFrameFactory() {
    static std::function<RecordRefsFrame *()> factory;
    return factory;
}

// The set sorts the values by bytes and drops duplicates, so the query's ORDER BY has no effect on
// the result. Without a connection the list is empty; an unreadable blob raises.
std::vector<std::string> DirPickList(int32_t folderId, int32_t dirFieldId) {
    std::set<std::string> values;
    if (!DM || !DM->CheckConnected(true))
        return {};
    TDM::Work w = DM->IBTr();
    const std::string name = "F" + std::to_string(dirFieldId);
    for (const fb::Row &r : w.query("SELECT ID, XML_FIELD FROM DIR_RECORDS WHERE FOLDER_ID = ? ORDER BY NUMBER;",
                                    {int64_t(folderId)})) {
        const std::string blob = journaldb::bytesOf(r[1]);
        if (blob.empty())
            continue;
        pugi::xml_document doc;
        std::string why;
        if (!LoadRecordBlob(blob, doc, why))
            throw std::runtime_error(why);
        // A record without the attribute adds nothing, while one whose attribute is present but
        // empty adds an empty string.
        if (const pugi::xml_attribute a = doc.document_element().attribute(name.c_str()))
            values.insert(a.value());
    }
    w.commit();
    return {values.begin(), values.end()};
}

std::string RecordXmlFrom(const std::string &storedBlob, const std::vector<TDspField *> &fields) {
    pugi::xml_document doc;
    if (!storedBlob.empty()) {
        std::string why;
        if (!LoadRecordBlob(storedBlob, doc, why))
            throw std::runtime_error(why);
    }
    // An empty blob leaves no root element, and the fields need one to save into.
    if (!doc.document_element()) {
        doc.reset();
        doc.append_child("XML_ATTRIBUTES");
    }
    pugi::xml_node root = doc.document_element();
    for (TDspField *f : fields)
        f->SaveToNode(root);
    return RecordBlobText(root);
}

// The field is resolved as if it held only its first id, so the full list is copied before and put
// back after. With ids 12 and 15, Value becomes "12", Resolve turns it into the display text, and
// " (...)" is appended.
void ShowReference(TDspJRecRefField &field) {
    const std::vector<int32_t> ids = field.Refs.Ids;
    if (ids.empty()) {
        field.Value.clear();
        return;
    }
    field.Value = std::to_string(ids.front());
    field.Resolve(false);
    if (ids.size() >= 2)
        field.Value += " (...)";
    field.Refs.Ids = ids;
}

} // namespace journalcore

int32_t ShowJournalRecordEditor(bool view, bool add, bool insert, QByteArray *output, int32_t journalId,
                                int32_t recordId, journalcore::JournalWindowLink *journalWindow) {
    bool designed = false;
    {
        journaldb::BusyCursor busy;
        if (DM && DM->CheckConnected(true)) {
            bool missing = false;
            try {
                TDM::Work w = DM->IBTr();
                // The id found here is also what the editors receive. If the record is gone, the
                // exception is caught below and the value list opens with -1.
                if (journalId == -1) {
                    const auto rows = w.query("SELECT ID_DOC_TYPE FROM DOC_RECORDS WHERE ID = ?;", {int64_t(recordId)});
                    if (rows.empty())
                        throw std::runtime_error("Запись не найдена!");
                    journalId = static_cast<int32_t>(fb::asInt(rows[0][0]));
                }
                const auto rows = w.query("SELECT FORM_EDIT FROM DOC_TYPES WHERE ID = ?;", {int64_t(journalId)});
                if (rows.empty()) {
                    w.rollback();
                    missing = true;
                } else {
                    designed = !fb::isNull(rows[0][0]);
                    w.commit();
                }
            } catch (const std::exception &) {
                designed = false; // the value list reports what it finds
            }
            if (missing) {
                journaldb::showError("Не найден журнал с заданным идентификатором.");
                return -1;
            }
        }
    }
    if (designed)
        return ExecuteDesignedRecordForm(view, add, insert, output, journalId, recordId, journalWindow);
    return ShowValueListEditor(view, add, insert, output, journalId, recordId);
}
