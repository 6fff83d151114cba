// Reference, archive-parameter and external-reference fields: values that link to other records
// or to the archive.
#include "DspField.h"

#include "JournalFilters.h"

#include "BuildProfile.h"
#include "DataModule.h"

#include "CommonUnits/VTDXML.h"

#include <pugixml.hpp>

#include <atomic>
#include <stdexcept>

namespace journalcore {
// Raised once for each database read in readDisplayText, before the query runs, so a query that
// fails counts too and an answer from RefCache does not.
std::atomic<uint64_t> &referenceReadCounter();
}

namespace {

// Appended to a shown text when the stored list has further ids. It is added after the cache
// look-up or store, so RefCache keeps the bare text.
const char kMore[] = " (...)";

// The ids of a stored list: the trimmed text split at every ","; pieces that are no integer are
// skipped.
std::vector<int32_t> parseIds(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    std::vector<int32_t> ids;
    if (text.empty())
        return ids;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string_view piece =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        int32_t id = 0;
        if (journalfilters::tryReadInt(piece, id))
            ids.push_back(id);
        // Tested only after the piece was read, so the last piece, or a text without any comma, is
        // still taken.
        if (comma == std::string_view::npos)
            return ids;
        start = comma + 1;
    }
}

// Folds ASCII letters only. It must fold exactly as sameKey does, because cachedRef finds an entry
// by this key and then confirms it with sameKey.
std::string upperKey(const std::string &key) {
    std::string k = key;
    for (char &c : k)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return k;
}

bool sameKey(const std::string &a, const std::string &b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// Overwrites an attribute that is already there, so saving twice into one element does not
// duplicate it.
void setChildAttribute(pugi::xml_node &child, const char *name, const char *value) {
    pugi::xml_attribute a = child.attribute(name);
    if (!a)
        a = child.append_attribute(name);
    a.set_value(value);
}

} // namespace

// ---- reference to records of another journal ----

TDspJRecRefField::TDspJRecRefField() {
    DataType = 102;
    TypeName = "Ссылка на запись др. журнала";
    ListReadOnly = true;
    DirAllowed = false;
    Referable = false;
}

// Defined here, where TVTDXML is a complete type: the header only forward-declares it, and
// destroying nav_ needs the full definition.
TDspJRecRefField::~TDspJRecRefField() = default;

// Leaves a raw id in Value, not a display text: "12,7" gives Ids {12, 7} and Value "12". Resolve
// or ResolveCached then turns that id into text.
void TDspJRecRefField::LoadFromNode(const pugi::xml_node &node) {
    Value.clear();
    Refs.Ids.clear();
    const pugi::xml_attribute a = node.attribute(AttrName().c_str());
    if (!a)
        return;
    Refs.Ids = parseIds(a.value());
    if (!Refs.Ids.empty())
        Value = std::to_string(Refs.Ids.front());
}

void TDspJRecRefField::readDisplayText(fb::Transaction &tr, int32_t recordId) {
    ++journalcore::referenceReadCounter();
    // The shown field's type and the record's blob in one statement (no row: no such field; a null
    // blob: no such record or no values).
    const auto rows = tr.query("SELECT F.DATA_TYPE, R.XML_ATTRIBUTES FROM DOC_FIELDS F "
                               "LEFT JOIN DOC_RECORDS R ON R.ID = ? WHERE F.ID = ?;",
                               {int64_t(recordId), int64_t(RefFieldId)});
    // The join starts from DOC_FIELDS, so a missing record still yields a row with a null blob; no
    // row at all means RefFieldId itself is unknown.
    if (rows.empty()) {
        Value = "<Поле не найдено!>";
        return;
    }
    std::unique_ptr<TDspField> shown = TDspFieldFactory(static_cast<int32_t>(fb::asInt(rows[0][0])));
    // For an unknown type, as for a null blob below, Value stays as Resolve emptied it. This is
    // not a failure, so ResolveCached remembers the empty text.
    if (!shown)
        return;
    // Needed before LoadFromNav, which finds the value by the name made of "F" and this id.
    shown->Id = RefFieldId;
    if (fb::isNull(rows[0][1]))
        return;
    if (!nav_)
        nav_ = std::make_unique<TVTDXML>();
    nav_->ParseMS_(QByteArray::fromStdString(journaldb::bytesOf(rows[0][1])));
    // The shown field's own Resolve is not called: a reference to a reference shows raw ids.
    shown->LoadFromNav(recordId, *nav_);
    Value = shown->Value;
}

// Replaces the id in Value with the record's text. A Value that is no integer stays as it is, with
// ResolvedId -1. Errors in the caller's transaction propagate to the caller; with its own
// transaction they are shown in a message box and recorded in failed_.
void TDspJRecRefField::Resolve(bool ownTransaction) {
    failed_ = false;
    if (Value.empty())
        return;
    int32_t id = 0;
    if (!journalfilters::tryReadInt(Value, id)) {
        ResolvedId = -1;
        return;
    }
    ResolvedId = id;
    Value.clear();
    if (!ownTransaction) {
        fb::Transaction *tr = DM ? DM->HeldIBTr() : nullptr;
        if (!tr)
            throw std::logic_error("Ссылка на запись журнала читается без транзакции");
        readDisplayText(*tr, id);
        return;
    }
    // Declared outside the block so that the error text outlives the lock.
    std::string failure;
    {
        journaldb::DatabaseLock lock;
        if (!DM || !DM->CheckConnected(true)) {
            failed_ = true; // nothing read: not remembered either
            return;
        }
        journaldb::BusyCursor busy;
        try {
            TDM::Work w = DM->IBTr();
            readDisplayText(w.transaction(), id);
            w.commit();
        } catch (const std::exception &e) {
            // The commit can fail after readDisplayText has already set Value, so the text is
            // dropped here.
            failure = e.what();
            Value.clear();
        }
    }
    // The lock is free before the message box.
    if (!failure.empty()) {
        failed_ = true;
        journaldb::showError("Ошибка при чтении ссылок на другие журналы:\n" + failure,
                             journalcore::coreProfile().errorEvents);
    }
}

// Only the first id of a list is looked up: "12,7" searches for "12" and shows that record's text
// followed by " (...)".
int TDspJRecRefField::ResolveCached(bool ownTransaction) {
    if (Value.empty())
        return -1;
    const size_t comma = Value.find(',');
    const bool more = comma != std::string::npos;
    if (more)
        Value.erase(comma);
    if (const ref_info_t *r = cachedRef(Value)) {
        Value.assign(r->Display);
        if (more)
            Value += kMore;
        return 0;
    }
    // Copied first, because Resolve overwrites Value with the display text.
    const std::string key = Value;
    Resolve(ownTransaction);
    // A read that failed is not remembered: the next showing reads again.
    if (!failed_) {
        RefCache.push_back(ref_info_t{key, Value, ResolvedId});
        // The index is extended in place only if it covered every earlier entry: with indexed_ 3
        // and a new size of 4, the new key gets position 3. Otherwise cachedRef rebuilds it at the
        // next look-up.
        if (!indexStale_ && indexed_ + 1 == RefCache.size()) {
            cacheIndex_.emplace(upperKey(key), indexed_);
            ++indexed_;
        }
    }
    if (more)
        Value += kMore;
    return 1;
}

// RefCache is public and can change without the index knowing, so a different size forces a
// rebuild. The returned pointer holds only until RefCache next changes.
const ref_info_t *TDspJRecRefField::cachedRef(const std::string &key) {
    if (indexStale_ || indexed_ != RefCache.size()) {
        cacheIndex_.clear();
        for (size_t i = 0; i < RefCache.size(); ++i)
            cacheIndex_.emplace(upperKey(RefCache[i].Key), i);
        indexed_ = RefCache.size();
        indexStale_ = false;
    }
    const auto it = cacheIndex_.find(upperKey(key));
    // The hit is checked against the entry itself, since an in-place change of RefCache keeps the
    // size and leaves the index outdated.
    if (it != cacheIndex_.end() && it->second < RefCache.size() && sameKey(RefCache[it->second].Key, key))
        return &RefCache[it->second];
    // Not indexed (RefCache changed in place behind the index): the plain scan decides.
    for (const ref_info_t &r : RefCache)
        if (sameKey(r.Key, key)) {
            indexStale_ = true; // rebuilt at the next look-up
            return &r;
        }
    return nullptr;
}

// Uses Value as the working slot for each id in turn. With MultiRef, ids 12 and 7 showing "A" and
// "B" give Value "A (...)" and ExtraText "A" and "B" on two lines. Without MultiRef only the first
// record is read and ExtraText stays empty.
void TDspJRecRefField::ResolveList(bool ownTransaction) {
    Refs.Ids = parseIds(Value);
    if (Refs.Ids.empty()) {
        Value.clear();
        ExtraText.clear();
        return;
    }
    std::string first;
    for (size_t i = 0; i < Refs.Ids.size(); ++i) {
        Value = std::to_string(Refs.Ids[i]);
        ResolveCached(ownTransaction);
        if (i == 0) {
            first = Value;
            if (!MultiRef) {
                ExtraText.clear();
                break;
            }
            ExtraText = first;
        } else {
            ExtraText += "\n" + Value;
        }
    }
    // A single reference needs no list in ExtraText, as Value already shows all of it.
    if (Refs.Ids.size() == 1) {
        Value = first;
        ExtraText.clear();
    } else {
        Value = first + kMore;
    }
}

// Borrows Value and ResolvedId for the look-up and puts them back; a newly read text stays in
// RefCache.
std::string TDspJRecRefField::DisplayTextOf(int32_t recordId, bool ownTransaction) {
    const std::string kept = Value;
    const int32_t keptId = ResolvedId;
    Value = std::to_string(recordId);
    ResolveCached(ownTransaction);
    std::string text = Value;
    Value = kept;
    ResolvedId = keptId;
    return text;
}

// The several-records editor works on the field itself, while the single chooser gets copies, so
// any result but 1 leaves Refs and Value alone.
int TDspJRecRefField::Edit(bool) {
    if (!JRecRefEditEnabled)
        return 2;
    journalcore::RecordChoosers &choosers = journalcore::recordChoosers();
    if (MultiRef)
        return choosers.EditJRecRefs ? choosers.EditJRecRefs(*this) : 2;
    if (!choosers.EditJRecRef)
        return 2;
    int32_t record = Refs.Ids.empty() ? 0 : Refs.Ids.front();
    std::string text = Value;
    const int r = choosers.EditJRecRef(RefFieldId, record, text);
    if (r == 1) {
        Refs.Ids.assign(1, record);
        Value = text;
    }
    return r;
}

// Written from Refs.Ids, because Value may hold a display text by now. An empty list removes the
// attribute instead of writing an empty one.
void TDspJRecRefField::SaveToNode(pugi::xml_node &node) {
    const std::string name = AttrName();
    if (Refs.Ids.empty()) {
        node.remove_attribute(name.c_str());
        return;
    }
    std::string text;
    for (int32_t id : Refs.Ids) {
        if (!text.empty())
            text += ',';
        text += std::to_string(id);
    }
    setAttribute(node, text);
}

void TDspJRecRefField::Clear() {
    TDspField::Clear();
    Refs.Ids.clear();
    // The cache, its index and the index counters are reset together, so the next look-up starts
    // from a matching state.
    RefCache.clear();
    cacheIndex_.clear();
    indexed_ = 0;
    indexStale_ = false;
}

// Compares the text as Value holds it at that moment, so references must be resolved first to be
// filtered by display text. The end bound is not used.
bool TDspJRecRefField::MatchFilter(int32_t kind, const std::string &begin, const std::string &) {
    return journalfilters::matchText(Value, kind, begin);
}

// Judged by the ids, since a valid reference can resolve to an empty text.
bool TDspJRecRefField::HasValue() { return !Refs.Ids.empty(); }

// ---- archive parameter ----

TDspDBParField::TDspDBParField() {
    DataType = 101;
    TypeName = "Ссылка на параметр БД";
    ListReadOnly = true;
    Filterable = false;
    Importable = false;
}

// Takes only the cipher for display; Param is filled by LoadFromNode.
void TDspDBParField::LoadFromNav(int32_t, TVTDXML &nav) {
    Value.clear();
    ExtraText.clear();
    if (nav.ToElement(FIRST_CHILD, attrNameOfId())) {
        nav.AttrInto("Cipher", Value);
        // Back to the record's root, where the next field expects the navigator; needed only when
        // the move to the child succeeded.
        nav.ToElement(PARENT_);
    }
}

void TDspDBParField::LoadFromNode(const pugi::xml_node &node) {
    Value.clear();
    Param = TDBParam{};
    const pugi::xml_node child = node.child(AttrName().c_str());
    if (!child)
        return;
    if (const pugi::xml_attribute a = child.attribute("DBAlias"))
        Param.DBAlias = a.value();
    if (const pugi::xml_attribute a = child.attribute("ParamID"))
        Param.ParamID = journalfilters::readInt(a.value());
    if (const pugi::xml_attribute a = child.attribute("Cipher")) {
        Param.Cipher = a.value();
        Value = Param.Cipher;
    }
}

// The choice arrives in a separate object, so Param keeps its old content unless the result is 1
// or more. A result of 0 or -8 ends silently with 2; other negative numbers show a message first.
int TDspDBParField::Edit(bool) {
    const journalcore::CoreProfile &p = journalcore::coreProfile();
    if (!p.selectDBParam)
        return 2;
    journalcore::ParamChoice chosen;
    const int32_t r = p.selectDBParam(Param.DBAlias, Param.ParamID, chosen);
    if (r >= 1) {
        Param.DBAlias = chosen.alias;
        Param.ParamID = chosen.paramId;
        Param.Cipher = chosen.cipher;
        Value = Param.Cipher;
        return 1;
    }
    if (r < 0 && r != -8)
        journaldb::showMessage(p.selectDBParamError ? p.selectDBParamError(r)
                                                    : "Ошибка при вызове диалога выбора параметров из базы данных ТП!",
                               "Ошибка!", journaldb::MbError);
    return 2;
}

// The child is written even for an empty Param, then with ParamID "0" and empty texts.
void TDspDBParField::SaveToNode(pugi::xml_node &node) {
    const std::string name = AttrName();
    pugi::xml_node child = node.child(name.c_str());
    if (!child)
        child = node.append_child(name.c_str());
    setChildAttribute(child, "DBAlias", Param.DBAlias.c_str());
    setChildAttribute(child, "ParamID", std::to_string(Param.ParamID).c_str());
    setChildAttribute(child, "Cipher", Param.Cipher.c_str());
}

void TDspDBParField::Clear() {
    TDspField::Clear();
    Param = TDBParam{};
}

// ---- external reference ----

TDspExtRefField::TDspExtRefField() {
    DataType = 103;
    TypeName = "Внешняя ссылка";
    ListReadOnly = true;
    Filterable = false;
    Importable = false;
}

void TDspExtRefField::LoadFromNav(int32_t, TVTDXML &) {
    Value.clear();
    ExtraText.clear();
}

void TDspExtRefField::LoadFromNode(const pugi::xml_node &) {
    Value.clear();
    RecordId = journalcore::recordBeingLoaded();
}

// Returns 2 on every path, so the caller never sees a changed value; the window needs a stored
// record's id to work on.
int TDspExtRefField::Edit(bool readOnly) {
    if (RecordId <= 0) {
        journaldb::showMessage("Невозможно добавить связи для еще не созданной записи!", "Внимание!",
                               journaldb::MbWarning);
        return 2;
    }
    if (auto &show = journalcore::showExternalRefs())
        show(*this, readOnly);
    return 2;
}

// Deliberately empty: the inherited version would write a value attribute even for an empty value.
void TDspExtRefField::SaveToNode(pugi::xml_node &) {}
