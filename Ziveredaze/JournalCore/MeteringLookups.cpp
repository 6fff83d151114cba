// Read-only look-ups among the metering records: names, fields and values of records, the points
// of a controller, a point's controller, consumer, archive database and ratios, and who may add
// controllers or points. Each runs in the data module's shared transaction and never raises.
#include "Metering.h"
#include "RecordApi.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "JournalFilters.h"
#include "SettingsFiles.h"
#include "Users.h"

#include "CommonUnits/VTDXML.h"
#include "Platform/Formula/Formula.h"

#include <QString>
#include <pugixml.hpp>

using namespace journalcore;

namespace {

const journaldb::AscueSettings &settings() { return journaldb::ascueSettings(); }

// A field's value sits in an attribute of the record's root element, named by the field id: id 57
// is read from "F57".
std::string attrName(int32_t fieldId) { return "F" + std::to_string(fieldId); }

// Gives an optional instead of an out-parameter, so each caller picks its own fallback: -1 for
// record ids, 1 for ratios.
std::optional<int32_t> intOf(std::string_view text) {
    int32_t v = 0;
    if (journalfilters::tryReadInt(text, v))
        return v;
    return std::nullopt;
}

// XML_ATTRIBUTES of a record: none for no row, an empty optional inside for a null blob.
struct Attributes {
    bool row = false;
    bool present = false;
    std::string bytes;
};

// Runs in the caller's Work, so the caller still has to commit. The row and present flags keep a
// missing record apart from a null blob, which GetDefaultNameTU reports with different texts.
Attributes readAttributes(TDM::Work &w, int32_t recordId) {
    Attributes a;
    const auto rows = w.query("SELECT XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID = ?", {int64_t(recordId)});
    if (rows.empty())
        return a;
    a.row = true;
    if (!fb::isNull(rows[0][0])) {
        a.present = true;
        a.bytes = journaldb::bytesOf(rows[0][0]);
    }
    return a;
}

// The record's attribute document; false when the record or its attributes are missing.
bool readDocument(TDM::Work &w, int32_t recordId, pugi::xml_document &doc) {
    const Attributes a = readAttributes(w, recordId);
    std::string error;
    // A missing row or null blob is an ordinary outcome: the caller keeps its default and still
    // commits. A blob that does not load throws instead, which takes the caller to its catch
    // block, past the commit.
    if (!a.present)
        return false;
    if (!LoadRecordBlob(a.bytes, doc, error))
        throw std::runtime_error(error);
    return true;
}

// A record counts as a metering point only if its root has an ASCUE_TU child whose TypeTU reads as
// an integer and is accepted by IsValidTuType.
bool hasValidTu(const pugi::xml_node &root) {
    const pugi::xml_node tu = root.child("ASCUE_TU");
    if (!tu)
        return false;
    const auto type = intOf(tu.attribute("TypeTU").value());
    return type && IsValidTuType(*type);
}

// The ratio of a field's text: a formula when it holds "/", else a decimal integer; 1 when empty
// or when it does not evaluate.
int32_t ratioOf(const pugi::xml_node &root, int32_t fieldId) {
    // pugixml gives an empty string for an absent attribute, so a missing field and an empty one
    // both end as 1.
    const std::string text = root.attribute(attrName(fieldId).c_str()).value();
    if (text.empty())
        return 1;
    if (text.find('/') != std::string::npos) {
        const auto r = platform::formula::ratioValue(text);
        // The range is tested before the cast, so a result too large for int32_t becomes 1 rather
        // than a truncated number. Negative results inside the range are kept, and GetKT then
        // reports failure for them.
        return r && *r >= INT32_MIN && *r <= INT32_MAX ? static_cast<int32_t>(*r) : 1;
    }
    return intOf(text).value_or(1);
}

} // namespace

// The outcome texts come back through the same string as the name. "ERROR" is what remains when
// there is no connection or the blob fails to load.
std::string GetDefaultNameTU(int32_t pointRecordId) {
    std::string result = "ERROR";
    if (!DM || !DM->CheckConnected(false))
        return result;
    try {
        TDM::Work w = DM->IBTr();
        const Attributes a = readAttributes(w, pointRecordId);
        if (!a.row) {
            result = "Ошибка: запись не найдена, ID=" + std::to_string(pointRecordId);
        } else if (!a.present) {
            result = "В записи не найдено поле XML_ATTRIBUTES";
        } else {
            pugi::xml_document doc;
            std::string error;
            if (!LoadRecordBlob(a.bytes, doc, error))
                throw std::runtime_error(error);
            const pugi::xml_attribute name = doc.document_element().attribute(attrName(settings().IDFieldTU).c_str());
            // Tests that the attribute exists, not that it has text: an attribute present but
            // empty yields an empty name, and only an absent one yields the message.
            result = name ? std::string(name.value()) : std::string("В записи не найдено поле для имени точки учета");
        }
        w.commit();
    } catch (const std::exception &e) {
        journaldb::showMessage(std::string("Ошибка при чтении записей журнала:\n") + e.what(), "Ошибка!",
                               journaldb::MbError);
    }
    return result;
}

int GetRecordFields(int32_t recordId, std::vector<std::string> &names, std::vector<std::string> &values,
                    std::vector<std::optional<int32_t>> &ids) {
    std::vector<int32_t> fieldIds;
    bool hasValues = false;
    ids.clear();
    // On failure ids stays empty, having been cleared above. On success it gets one entry per
    // field id, in the same order.
    if (ReadRecordFields(recordId, names, values, fieldIds, hasValues) != 0)
        return -1;
    // A record without attributes leaves the ids null.
    for (const int32_t id : fieldIds)
        ids.push_back(hasValues ? std::optional<int32_t>(id) : std::nullopt);
    return 0;
}

// Returns the same error text for no connection and for every exception caught below, so the more
// specific messages thrown inside do not reach the caller. A record without attributes gives an
// empty string.
std::string GetRecFieldValue(int32_t recordId, int32_t fieldId) {
    if (!DM || !DM->CheckConnected(false))
        return "Ошибка при чтении значения поля";
    try {
        TDM::Work w = DM->IBTr();
        const auto rows = w.query("SELECT DATA_TYPE, ID_REF_DOC_FIELD FROM DOC_FIELDS WHERE ID = ?", {int64_t(fieldId)});
        if (rows.empty())
            throw std::runtime_error("Поле не найдено!");
        const auto type = static_cast<int32_t>(fb::asInt(rows[0][0]));
        std::string text;
        // Fields of type 103 yield empty text without the record being read.
        if (type != 103) {
            std::unique_ptr<TDspField> f = TDspFieldFactory(type);
            if (!f)
                throw std::runtime_error("Неизвестный тип поля");
            f->Id = fieldId;
            f->RefFieldId = static_cast<int32_t>(fb::asInt(rows[0][1]));
            const Attributes a = readAttributes(w, recordId);
            if (a.present) {
                TVTDXML nav;
                nav.ParseMS_(QByteArray::fromStdString(a.bytes));
                f->LoadFromNav(recordId, nav);
                // The order matters: the field needs its ids before loading, LoadedFieldText works
                // on the loaded field, and Value is taken as the result only after Resolve has run
                // on it.
                f->Value = LoadedFieldText(*f);
                f->Resolve(false);
                text = f->Value;
            }
        }
        w.commit();
        return text;
    } catch (const std::exception &) {
        return "Ошибка при чтении значения поля";
    }
}

// The controller reference lives inside the XML blob, not in a column, so every record of the
// points journal is fetched and parsed; the cost grows with the journal. Returning 0 with an empty
// list means no points, -1 means the look-up failed.
int GetListTUfromUSPD(int32_t uspdRecordId, std::vector<int32_t> &list) {
    list.clear();
    if (!DM || !DM->CheckConnected(false))
        return -1;
    try {
        TDM::Work w = DM->IBTr();
        const auto rows = w.query("SELECT ID, XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID_DOC_TYPE = ?",
                                  {int64_t(settings().IDJrnlTU)});
        const std::string ref = attrName(settings().IDFieldRefUSPD);
        for (const fb::Row &r : rows) {
            if (fb::isNull(r[1]))
                continue;
            pugi::xml_document doc;
            std::string error;
            // One unreadable blob drops only that record here, whereas the single-record look-ups
            // give up on it.
            if (!LoadRecordBlob(journaldb::bytesOf(r[1]), doc, error))
                continue;
            const pugi::xml_node root = doc.document_element();
            if (!hasValidTu(root))
                continue;
            // With a reference field id of 12, controller 345 matches a root holding F12="345". A
            // missing or unreadable reference becomes -1 and so matches no non-negative id.
            if (intOf(root.attribute(ref.c_str()).value()).value_or(-1) == uspdRecordId)
                list.push_back(static_cast<int32_t>(fb::asInt(r[0])));
        }
        w.commit();
        return 0;
    } catch (const std::exception &) {
        // Drops points gathered before the failure, so a partial list is not handed out.
        list.clear();
        return -1;
    }
}

// Takes two steps within one transaction: from the point to its controller through the reference
// field, then to the DB_TP attribute on the controller's root. A break at either step gives an
// empty string.
std::string GetDBTPGUID(int32_t pointRecordId) {
    if (!DM || !DM->CheckConnected(false))
        return {};
    try {
        TDM::Work w = DM->IBTr();
        std::unique_ptr<TDspField> ref = TDspFieldFactory(102);
        ref->Id = settings().IDFieldRefUSPD;
        std::string result;
        const Attributes a = readAttributes(w, pointRecordId);
        if (a.present) {
            TVTDXML nav;
            nav.ParseMS_(QByteArray::fromStdString(a.bytes));
            ref->LoadFromNav(pointRecordId, nav);
            // An empty or non-numeric reference skips the second read and leaves the result empty.
            if (const auto uspd = ref->Value.empty() ? std::nullopt : intOf(ref->Value)) {
                pugi::xml_document doc;
                if (readDocument(w, *uspd, doc))
                    result = doc.document_element().attribute("DB_TP").value();
            }
        }
        w.commit();
        return result;
    } catch (const std::exception &) {
        return {};
    }
}

// Both outputs start at -1, meaning not read. A record with attributes but blank ratio fields
// gives 1 and 1 and returns true; a missing record leaves -1 and -1 and returns false.
bool GetKT(int32_t pointRecordId, int32_t &ktt, int32_t &ktn) {
    ktt = -1;
    ktn = -1;
    if (!DM || !DM->CheckConnected(false))
        return false;
    try {
        TDM::Work w = DM->IBTr();
        pugi::xml_document doc;
        if (readDocument(w, pointRecordId, doc)) {
            ktt = ratioOf(doc.document_element(), settings().IDFieldKTT);
            ktn = ratioOf(doc.document_element(), settings().IDFieldKTN);
        }
        w.commit();
    } catch (const std::exception &) {
        // The ratios may already be set when the exception comes, for example from the commit, so
        // both are reset together.
        ktt = -1;
        ktn = -1;
    }
    // Zero passes this test; a negative ratio in either output makes the call return false.
    return ktt >= 0 && ktn >= 0;
}

// Returns -1 alike for no connection, a missing record, an unreadable reference and a failure.
// Unlike GetIdPotrByIdTU, it does not require a valid ASCUE_TU element.
int32_t GetIdUSPDbyIdTU(int32_t pointRecordId) {
    if (!DM || !DM->CheckConnected(false))
        return -1;
    try {
        TDM::Work w = DM->IBTr();
        pugi::xml_document doc;
        int32_t id = -1;
        if (readDocument(w, pointRecordId, doc))
            id = intOf(doc.document_element().attribute(attrName(settings().IDFieldRefUSPD).c_str()).value())
                     .value_or(-1);
        w.commit();
        return id;
    } catch (const std::exception &) {
        return -1;
    }
}

int32_t GetIdPotrByIdTU(int32_t pointRecordId) {
    if (!DM || !DM->CheckConnected(false))
        return -1;
    try {
        TDM::Work w = DM->IBTr();
        pugi::xml_document doc;
        int32_t id = -1;
        // The hasValidTu test keeps records that are not metering points from yielding a consumer
        // id, even if they carry the attribute.
        if (readDocument(w, pointRecordId, doc) && hasValidTu(doc.document_element()))
            id = intOf(doc.document_element().attribute(attrName(settings().IDFieldRefPotr).c_str()).value())
                     .value_or(-1);
        w.commit();
        return id;
    } catch (const std::exception &) {
        return -1;
    }
}

// Denies by default: no connection, no matching settings row or an exception all return false.
bool UserCanAddUSPDorTU(bool uspdJournal, const std::string &userName) {
    if (!DM || !DM->CheckConnected(false))
        return false;
    try {
        journaldb::BusyCursor busy;
        TDM::Work w = DM->IBTr();
        const auto rows = w.query("SELECT DATA_XML FROM USER_SETTINGS WHERE NAME = ? AND DATA_TYPE = ? AND DOC_ID = ?",
                                  {journaldb::dbText(QString::fromStdString(userName).toUpper().toStdString()),
                                   int64_t(2),
                                   int64_t(uspdJournal ? settings().IDJrnlUSPD : settings().IDJrnlTU)});
        bool can = false;
        for (const fb::Row &r : rows) {
            const std::string xml = journaldb::bytesOf(r[0]);
            if (xml.empty())
                continue;
            const journaldb::users::field_set set = journaldb::users::ParseFieldAccess(QByteArray::fromStdString(xml));
            // Both conditions must hold in the same row; the first row that meets them settles the
            // answer and the rest are not parsed.
            if (set.state == journaldb::users::StateStored && set.access == 2) {
                can = true;
                break;
            }
        }
        w.commit();
        return can;
    } catch (const std::exception &) {
        return false;
    }
}

// Reads DB_TP from the given record itself, without following a reference. GetDBTPGUID is the
// counterpart that starts from a metering point.
std::string GetRecordDBTP(int32_t recordId) {
    if (!DM || !DM->CheckConnected(false))
        return {};
    try {
        TDM::Work w = DM->IBTr();
        pugi::xml_document doc;
        std::string result;
        if (readDocument(w, recordId, doc))
            result = doc.document_element().attribute("DB_TP").value();
        w.commit();
        return result;
    } catch (const std::exception &) {
        return {};
    }
}
