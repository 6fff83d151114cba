/*
 * Maintains references between journal records, kept as comma-separated record ids in an attribute
 * of each record's XML. The list functions at the top work on plain strings; the record functions
 * read a record's XML from the database, change one attribute through them and write the whole XML
 * back. Bulk changes go through changeRecords, which puts a set of records into one transaction.
 * Creating a new referring record works differently: it is committed first, then shown in the
 * editor, and deleted again if the user cancels or storing fails.
 */
#include "ExtRefs.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "DspField.h"
#include "RecordApi.h"
#include "RecordEditors.h"
#include "SettingsFiles.h"

#include "Platform/Firebird/Firebird.h"

#include <pugixml.hpp>

#include <charconv>
#include <optional>

namespace journalcore {

namespace {

// DM is tested first, as it may be null.
bool connected() { return DM && DM->CheckConnected(false); }

// A list element as a record id: digits with an optional sign and blanks around them.
std::optional<int64_t> elementId(std::string_view e) {
    while (!e.empty() && (e.front() == ' ' || e.front() == '\t'))
        e.remove_prefix(1);
    while (!e.empty() && (e.back() == ' ' || e.back() == '\t'))
        e.remove_suffix(1);
    // std::from_chars takes a minus sign but not a plus, so the plus is removed by hand.
    if (!e.empty() && e.front() == '+')
        e.remove_prefix(1);
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(e.data(), e.data() + e.size(), v);
    // The number must fill the whole element: 12 is accepted, while 12a, an empty element and a
    // value too large for 64 bits give nothing.
    if (e.empty() || ec != std::errc() || end != e.data() + e.size())
        return std::nullopt;
    return v;
}

// Calls each(element) for every element of the list, stopping when it answers true.
template <class F> bool anyElement(std::string_view list, F each) {
    // An empty list still yields one empty element, and 1,,2 yields three. Callers must cope with
    // empty elements; elementId rejects them.
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        const std::string_view e = list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (each(e))
            return true;
        if (comma == std::string_view::npos)
            return false;
        start = comma + 1;
    }
}

bool isElement(std::string_view e, int32_t id) {
    const std::optional<int64_t> v = elementId(e);
    // Compared in 64 bits, so a number beyond the 32-bit range is simply unequal and cannot wrap
    // round to a valid id.
    return v && *v == id;
}

// The record's blob, or nothing for a record that is gone or has none.
std::optional<std::string> recordBlob(TDM::Work &w, int32_t recordId) {
    const std::vector<fb::Row> rows = w.query("SELECT XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID = ?;", {int64_t(recordId)});
    if (rows.empty() || fb::isNull(rows[0][0]))
        return std::nullopt;
    return fb::asText(rows[0][0]);
}

// Does not commit; the caller's transaction decides whether the change stays.
void storeChanged(TDM::Work &w, int32_t recordId, const pugi::xml_document &doc) {
    w.exec("UPDATE DOC_RECORDS SET USER_NAME = ?, XML_ATTRIBUTES = ? WHERE ID = ?;",
           {fb::Null{}, RecordBlobText(doc.document_element()), int64_t(recordId)});
}

} // namespace

// For a single reference only the first element counts: in the list 5,7 the id 7 is found when
// multiple is true and not found otherwise.
bool IsRefInList(const std::string &list, int32_t id, bool multiple) {
    if (!multiple) {
        const size_t comma = list.find(',');
        return isElement(std::string_view(list).substr(0, comma), id);
    }
    return anyElement(list, [id](std::string_view e) { return isElement(e, id); });
}

// A single reference is replaced whatever it was. In a multiple list, adding 9 to 5,7 gives 5,7,9,
// and adding 7 returns the list as it stands.
std::string AddRefInList(const std::string &list, int32_t id, bool multiple) {
    if (!multiple)
        return std::to_string(id);
    if (IsRefInList(list, id, true))
        return list;
    return list.empty() ? std::to_string(id) : list + "," + std::to_string(id);
}

// A single reference is emptied without checking that it held this id; callers wanting that check
// must use IsRefInList first.
std::string DelRefFromList(const std::string &list, int32_t id, bool multiple) {
    if (!multiple)
        return {};
    std::string out;
    // Testing out for emptiness would not do, as a kept element can itself be empty. In the list
    // ,7 the first one leaves out empty, yet its comma must still be written.
    bool first = true;
    anyElement(list, [&](std::string_view e) {
        if (!isElement(e, id)) {
            if (!first)
                out += ',';
            out += e;
            first = false;
        }
        // Going on to the end removes every occurrence: taking 5 from 5,7,5 leaves 7.
        return false;
    });
    return out;
}

std::string RefAttrName(int32_t refFieldId) { return "F" + std::to_string(refFieldId); }

// The references sit inside the XML, where the query cannot filter them, so every record of the
// journal is fetched and parsed. The callback runs while the statement is still open.
void ForEachReferencingRecord(fb::Transaction &tr, int32_t journalId, int32_t refFieldId, int32_t recordId,
                              bool multiple, const std::function<void(int32_t, const std::string &)> &found) {
    const std::string name = RefAttrName(refFieldId);
    fb::Statement st(tr, "SELECT ID, XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID_DOC_TYPE = ?;");
    st.setInt(0, journalId);
    st.execute();
    pugi::xml_document doc;
    std::string error;
    while (st.fetch()) {
        if (st.isNull(1))
            continue;
        const std::string blob = st.getBlob(1);
        // A record whose XML does not parse is skipped, so one bad record does not hide the
        // others.
        if (!LoadRecordBlob(blob, doc, error))
            continue;
        const pugi::xml_attribute a = doc.document_element().attribute(name.c_str());
        if (a && IsRefInList(a.value(), recordId, multiple))
            found(static_cast<int32_t>(st.getInt(0)), blob);
    }
}

namespace {

// Each record's XML changed by change (false: the record is left as it is) and stored with USER_NAME
// emptied, all in one transaction. A record without XML is passed over; one whose XML does not
// parse stops everything when strict. 0 when done; -1 when not connected or failed (shown with the
// prefix, nothing changed).
int changeRecords(const std::vector<int32_t> &recordIds, bool strict, const std::string &errorPrefix,
                  const std::function<bool(pugi::xml_node &root)> &change) {
    if (!connected())
        return -1;
    std::string failure;
    {
        // This block ends the cursor object and the transaction object before a message is shown,
        // so neither is held while the user reads it.
        journaldb::BusyCursor busy;
        try {
            TDM::Work w = DM->IBTr();
            pugi::xml_document doc;
            std::string error;
            for (int32_t id : recordIds) {
                const std::optional<std::string> blob = recordBlob(w, id);
                if (!blob)
                    continue;
                if (!LoadRecordBlob(*blob, doc, error)) {
                    // Throwing leaves the loop before the commit, so updates already made for
                    // earlier ids are not kept either.
                    if (strict)
                        throw std::runtime_error("ID = " + std::to_string(id) + ": " + error);
                    continue;
                }
                pugi::xml_node root = doc.document_element();
                // The root is a handle into doc, so edits made through it are part of what is
                // stored here.
                if (change(root))
                    storeChanged(w, id, doc);
            }
            w.commit();
        } catch (const std::exception &e) {
            failure = e.what();
        }
    }
    if (failure.empty())
        return 0;
    journaldb::showMessage(errorPrefix + failure, "Ошибка!", journaldb::MbError);
    return -1;
}

} // namespace

// Strict, so an unreadable record cancels the whole addition. An id given twice does no harm: the
// second pass finds the reference already in the list.
int AddExternalRefs(const std::vector<int32_t> &recordIds, int32_t refFieldId, int32_t recordId, bool multiple) {
    const std::string name = RefAttrName(refFieldId);
    return changeRecords(recordIds, true, "Ошибка при добавлении ссылок:\n", [&](pugi::xml_node &root) {
        // The attribute is created only if missing. The callback answers true even when the list
        // did not change, so each readable record is written again.
        pugi::xml_attribute a = root.attribute(name.c_str());
        const std::string text = AddRefInList(a ? a.value() : "", recordId, multiple);
        if (!a)
            a = root.append_attribute(name.c_str());
        a.set_value(text.c_str());
        return true;
    });
}

// Not strict: unreadable records are passed over and the rest are still cleaned of the reference.
int DelExternalRefs(const std::vector<int32_t> &recordIds, int32_t refFieldId, int32_t recordId, bool multiple) {
    const std::string name = RefAttrName(refFieldId);
    return changeRecords(recordIds, false, "Ошибка при удалении ссылок:\n", [&](pugi::xml_node &root) {
        pugi::xml_attribute a = root.attribute(name.c_str());
        if (!a)
            return false;
        const std::string text = DelRefFromList(a.value(), recordId, multiple);
        // When the last reference goes, the attribute goes with it, so no empty one stays in the
        // XML. Records without the attribute are not written at all.
        if (text.empty())
            root.remove_attribute(a);
        else
            a.set_value(text.c_str());
        return true;
    });
}

} // namespace journalcore

int32_t CreateReferencingRecord(int32_t journalId, int32_t refFieldId, int32_t recordId, bool quiet) {
    using namespace journalcore;
    if (!DM || !DM->CheckConnected(false))
        return -1;
    const journaldb::BuildProfile &profile = journaldb::buildProfile();
    // The callback may be unset; the user name is then empty.
    const std::string user = profile.currentUser ? profile.currentUser() : std::string();
    // Every failure gives -1; quiet suppresses only the message.
    auto fail = [quiet](const std::string &message) {
        if (!quiet)
            journaldb::showMessage("Ошибка при добавлении  ссылки:\n" + message, "Ошибка!", journaldb::MbError);
        return -1;
    };

    // The new record as stored, referring to the record. Its poll-state row waits for the user's
    // confirmation: a cancelled creation leaves nothing for the poll module.
    int32_t created = 0;
    std::string failure;
    try {
        journaldb::BusyCursor busy;
        TDM::Work w = DM->IBTr();
        // The id is drawn before the insert because the XML update, the editor and a later delete
        // all need it. Firebird generators do not roll back, so a failure leaves a gap in the
        // numbers.
        created = static_cast<int32_t>(fb::asInt(w.query("SELECT GEN_ID(GEN_DOC_RECORDS_ID,1) FROM RDB$DATABASE;")[0][0]));
        w.exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE) VALUES (?, ?);", {int64_t(created), int64_t(journalId)});
        pugi::xml_document doc;
        doc.append_child("XML_ATTRIBUTES").append_attribute(RefAttrName(refFieldId).c_str()).set_value(
            std::to_string(recordId).c_str());
        w.exec("UPDATE DOC_RECORDS SET USER_NAME = ?, XML_ATTRIBUTES = ? WHERE ID = ?;",
               {journaldb::dbText(user), RecordBlobText(doc.document_element()), int64_t(created)});
        // Committed before the editor opens, so no transaction stays open while the user types.
        w.commit();
    } catch (const std::exception &e) {
        failure = e.what();
    }
    if (!failure.empty())
        return fail(failure);

    QByteArray stream;
    const int32_t result = ShowJournalRecordEditor(false, false, false, &stream, journalId, created, nullptr);
    // Only 1 confirms. Any other result drops the pending work and falls through to the delete
    // below.
    if (result == 1) {
        // The confirmed values with the fields' after-store work and the controller's poll row.
        const StoredRecord stored = StoreJournalRecord({journalId, created, false, user}, stream);
        if (stored.recordId > 0)
            return created;
        failure = stored.error;
        if (failure.empty())
            return -1; // not connected: the data module has said so
    } else {
        DiscardPendingRecordWork();
    }
    // Cancelled, or the confirmed values could not be stored: the record goes.
    try {
        TDM::Work w = DM->IBTr();
        w.exec("DELETE FROM DOC_RECORDS WHERE ID = ?;", {int64_t(created)});
        w.commit();
    } catch (const std::exception &e) {
        // Keeps the earlier storing error if there is one, as that is the cause the user should
        // see.
        if (failure.empty())
            failure = e.what();
    }
    // A plain cancel ends here without a message, as failure is still empty.
    return failure.empty() ? -1 : fail(failure);
}
