/*
 * Gives each journal column an object that keeps one cell value as text and can load it from
 * record XML, check typed input, edit it, test it against a filter and write it back.
 * TDspFieldFactory turns a DATA_TYPE number into the matching subclass, and fieldlist_t::Load runs
 * it over the DOC_FIELDS rows to build the list, which then owns the objects. A field's Id yields
 * its XML attribute name, so Id has to be set before values are loaded or saved. Number, date and
 * text comparisons go to journalfilters, with the current moment supplied by filterClock.
 */
#include "DspField.h"

#include "DateTimeDlg.h"
#include "Metering.h"
#include "JournalFilters.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "FieldEditors.h"
#include "Users.h"

#include "CommonUnits/VTDXML.h"
#include "CommonUnits/XmlText.h"

#include <QTreeWidget>
#include <pugixml.hpp>

#include <cmath>
#include <sstream>

namespace journalcore {

const platform::format::FormatSettings &journalFormat() { return journalfilters::journalFormat(); }

// Hands out the function object itself, so assigning to the result replaces the clock for later
// number and date matches and for the moment an empty date editor opens with.
std::function<double()> &filterClock() {
    static std::function<double()> clock = [] { return journalfilters::currentMoment(); };
    return clock;
}

} // namespace journalcore

using journalcore::filterClock;

planner_info_t PlannerInfo;
bool JRecRefEditEnabled = true;

// ---- TDspField ----

TDspField::TDspField() = default;
TDspField::~TDspField() = default;

// Id 57 gives "F57".
std::string TDspField::AttrName() const { return "F" + std::to_string(Id); }

// The Id is remembered beside the cached text, so a changed Id rebuilds the name on the next call.
// The separate flag covers the first call, when the remembered Id could equal the real one by
// chance. Although const, this writes to the object, so concurrent calls on one field need outside
// locking.
const std::string &TDspField::attrNameOfId() const {
    if (!attrNameMade_ || attrNameId_ != Id) {
        attrName_ = AttrName();
        attrNameId_ = Id;
        attrNameMade_ = true;
    }
    return attrName_;
}

// When the attribute can't be read, Value is emptied, so a field object reused from row to row
// doesn't keep the text of the previous record.
void TDspField::LoadFromNav(int32_t, TVTDXML &nav) {
    if (!nav.AttrInto(attrNameOfId(), Value))
        Value.clear();
    ExtraText.clear();
}

void TDspField::LoadFromNode(const pugi::xml_node &node) {
    Value.clear();
    const pugi::xml_attribute a = node.attribute(AttrName().c_str());
    if (a)
        Value = a.value();
}

void TDspField::Resolve(bool) {}

// The base type has no editor: it returns 2 and leaves Value alone, while the date types report an
// accepted value with 1.
int TDspField::Edit(bool) { return 2; }

bool TDspField::IsValidText(const std::string &) { return true; }

// An existing attribute is reused because append_attribute doesn't look for duplicates, and an
// element with the same attribute twice is not well-formed XML. Empty text is still written, as an
// empty attribute.
void TDspField::setAttribute(pugi::xml_node &node, const std::string &text) const {
    const std::string name = AttrName();
    pugi::xml_attribute a = node.attribute(name.c_str());
    if (!a)
        a = node.append_attribute(name.c_str());
    a.set_value(text.c_str());
}

void TDspField::SaveToNode(pugi::xml_node &node) { setAttribute(node, Value); }

void TDspField::Clear() {
    Value.clear();
    ExtraText.clear();
}

// A type that brings no comparison of its own matches no filter, whatever the kind.
bool TDspField::MatchFilter(int32_t, const std::string &, const std::string &) { return false; }

bool TDspField::AfterRecordStored(int32_t) { return true; }

bool TDspField::HasValue() { return !Value.empty(); }

// ---- numbers ----

namespace {
// Only the first point is replaced: "12.5" becomes "12,5", but "1.2.3" becomes "1,2.3".
std::string pointToComma(std::string s) {
    const size_t p = s.find('.');
    if (p != std::string::npos)
        s[p] = ',';
    return s;
}
} // namespace

TDspIntField::TDspIntField() {
    DataType = 8;
    TypeName = "Целый";
    ColumnKind = 2;
    HasEditor = false;
}

bool TDspIntField::IsValidText(const std::string &text) {
    int32_t v = 0;
    return journalfilters::tryReadInt(text, v);
}

bool TDspIntField::MatchFilter(int32_t kind, const std::string &begin, const std::string &end) {
    return journalfilters::matchNumeric(Value, kind, begin, end, filterClock()());
}

TDspFloatField::TDspFloatField() {
    DataType = 10;
    TypeName = "Вещественный";
    ColumnKind = 3;
    HasEditor = false;
}

// A point is accepted as the decimal sign by converting a copy for the parser; the caller's text
// stays as typed.
bool TDspFloatField::IsValidText(const std::string &text) {
    double v = 0;
    return journalfilters::tryReadFloat(pointToComma(text), v);
}

// The comma form goes to the XML while Value keeps its own spelling, so "3.14" is stored as
// "3,14".
void TDspFloatField::SaveToNode(pugi::xml_node &node) { setAttribute(node, pointToComma(Value)); }

bool TDspFloatField::MatchFilter(int32_t kind, const std::string &begin, const std::string &end) {
    return journalfilters::matchFloat(Value, kind, begin, end, filterClock()());
}

// ---- dates and times ----

TDspDateField::TDspDateField() {
    // The number does more than label the type: the shared date code switches on it in TextOf and
    // IsValidText and passes it to EditDateTime.
    DataType = 12;
    TypeName = "Дата";
    ColumnKind = 5;
}
TDspTimeField::TDspTimeField() {
    DataType = 13;
    TypeName = "Время";
    ColumnKind = 6;
}
TDspDateTimeField::TDspDateTimeField() {
    DataType = 35;
    TypeName = "Дата и время";
    ColumnKind = 4;
}

// In these patterns nn stands for minutes, as mm is the month. Half past two on 5 March 2024 gives
// "14:30" for type 13 and "05.03.24 14:30" for type 35; type 12 follows the journal's short date
// format.
std::string TDspDateTimeBase::TextOf(double moment) const {
    const auto &fs = journalcore::journalFormat();
    switch (DataType) {
    case 12: return platform::format::formatDateTime(fs.shortDateFormat, moment, fs);
    case 13: return platform::format::formatDateTime("hh:nn", moment, fs);
    default: return platform::format::formatDateTime("dd.mm.yy hh:nn", moment, fs);
    }
}

// An empty or unreadable Value opens the editor at the current moment. Only result 1 writes back,
// and for types 13 and 35 the text ends at the minute, so seconds don't survive an accepted edit.
int TDspDateTimeBase::Edit(bool) {
    double v = 0;
    if (!journalfilters::tryReadDateTime(Value, v))
        v = filterClock()();
    const int r = EditDateTime(v, DataType);
    if (r == 1)
        Value = TextOf(v);
    return r;
}

// The text must parse first, then its separators decide whether it suits the type. "05.03.24"
// passes for type 12 and fails for 13, "14:30" does the reverse, and a date with a time passes for
// neither. Type 35 takes whatever parses, even a date alone.
bool TDspDateTimeBase::IsValidText(const std::string &text) {
    double v = 0;
    if (!journalfilters::tryReadDateTime(text, v))
        return false;
    const bool hasDate = text.find('.') != std::string::npos;
    const bool hasTime = text.find(':') != std::string::npos;
    switch (DataType) {
    case 12: return hasDate && !hasTime;
    case 13: return hasTime && !hasDate;
    default: return true;
    }
}

bool TDspDateTimeBase::MatchFilter(int32_t kind, const std::string &begin, const std::string &end) {
    return journalfilters::matchDate(Value, kind, begin, end, filterClock()());
}

// ---- texts ----

TDspStringField::TDspStringField() {
    DataType = 37;
    TypeName = "Строка";
    HasEditor = false;
}

// Text kinds compare with one operand, so the end bound is ignored.
bool TDspStringField::MatchFilter(int32_t kind, const std::string &begin, const std::string &) {
    return journalfilters::matchText(Value, kind, begin);
}

TDspMemoField::TDspMemoField() {
    DataType = 38;
    TypeName = "Многострочный текст";
    HasExtraText = true;
    DirAllowed = false;
    Referable = false;
}

// Value is cut to its first line for display and ExtraText keeps the whole: "a\nb" gives "a..."
// and "a\nb". The copy has to be made before the resize. For single-line text ExtraText stays
// empty, as the base call left it.
void TDspMemoField::LoadFromNav(int32_t recordId, TVTDXML &nav) {
    TDspField::LoadFromNav(recordId, nav);
    const size_t lf = Value.find('\n');
    if (lf != std::string::npos) {
        ExtraText = Value;
        Value.resize(lf);
        Value += "...";
    }
}

int TDspMemoField::Edit(bool readOnly) { return journaldialogs::EditMemoText(readOnly, Value); }

bool TDspMemoField::MatchFilter(int32_t kind, const std::string &begin, const std::string &) {
    return journalfilters::matchText(Value, kind, begin);
}

// ---- record blobs ----

namespace journalcore {

bool LoadRecordBlob(const std::string &bytes, pugi::xml_document &doc, std::string &error) {
    if (!loadXmlBytes(doc, bytes, error))
        return false;
    // Input may parse yet hold no element, for example just a comment. Refusing it here means a
    // true result promises the caller a root element.
    if (!doc.document_element()) {
        error = "No document element";
        return false;
    }
    return true;
}

// Raw format adds no indentation or line breaks, so the text is the element and its children
// alone, in UTF-8 and without an XML declaration.
std::string RecordBlobText(const pugi::xml_node &element) {
    std::ostringstream out;
    element.print(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

} // namespace journalcore

// ---- factory, key filter ----

std::unique_ptr<TDspField> TDspFieldFactory(int32_t dataType) {
    // The case numbers are the values kept in DOC_FIELDS.DATA_TYPE, so renumbering one would break
    // existing rows.
    switch (dataType) {
    case 8: return std::make_unique<TDspIntField>();
    case 10: return std::make_unique<TDspFloatField>();
    case 12: return std::make_unique<TDspDateField>();
    case 13: return std::make_unique<TDspTimeField>();
    case 35: return std::make_unique<TDspDateTimeField>();
    case 37: return std::make_unique<TDspStringField>();
    case 38: return std::make_unique<TDspMemoField>();
    case 39: return std::make_unique<TDspDocField>();
    case 100: return std::make_unique<TDspIconField>();
    case 101: return std::make_unique<TDspDBParField>();
    case 102: return std::make_unique<TDspJRecRefField>();
    case 103: return std::make_unique<TDspExtRefField>();
    case 111: return std::make_unique<TDspFilesField>();
    case 130: return std::make_unique<TDspRecColorField>();
    case 150: return std::make_unique<TDspIndField>();
    case 151: return std::make_unique<TDspKTField>();
    case 152: return std::make_unique<TDspInd2Field>();
    case 153: return std::make_unique<TDspUSPDField>();
    case 154: return std::make_unique<TDspTUField>();
    case 200: return std::make_unique<TDspDBField>();
    case 261: return std::make_unique<TDspPictField>();
    // Both loaders skip a row with an unknown type, so one such column doesn't stop the rest of
    // the journal from loading.
    default: return nullptr;
    }
}

// Returns the key to accept it or 0 to drop it; digits, backspace (8) and Enter (13) pass for
// every type. A comma is dropped for type 8 and kept for type 10. Characters are judged singly, so
// "1-2-" can still be typed into an integer field and the finished text needs IsValidText.
char16_t FilterFieldKey(const TDspField &field, char16_t key) {
    if ((key >= u'0' && key <= u'9') || key == 8 || key == 13)
        return key;
    std::u16string allowed;
    switch (field.DataType) {
    case 8: allowed = u"-"; break;
    case 10: allowed = u",-.Ee"; break;
    case 12: allowed = u"-."; break;
    case 13: allowed = u":"; break;
    case 35: allowed = u" -.:"; break;
    default: return key;
    }
    return allowed.find(key) != std::u16string::npos ? key : char16_t(0);
}

// ---- fieldlist_t ----

fieldlist_t::fieldlist_t() = default;
fieldlist_t::~fieldlist_t() { Clear(); }

// The list owns its fields, so pointers taken from Fields, including those FillTree puts into tree
// items, are dead after this call.
void fieldlist_t::Clear() {
    for (TDspField *f : Fields)
        delete f;
    Fields.clear();
}

// Empties the values but keeps the field objects, so pointers to them stay valid.
void fieldlist_t::ClearValues() {
    for (TDspField *f : Fields)
        f->Clear();
}

namespace {
int loadAll(fieldlist_t &list, TDM::Work &w);
int loadForUser(fieldlist_t &list, TDM::Work &w);
} // namespace

// Returns 0 on success, 1 without a database connection and 2 on an exception, with the message in
// ErrorText. Fields are appended to those already present, which is why FillTree calls Clear
// first.
int fieldlist_t::Load(int32_t journalId) {
    using journaldb::dbText;
    JournalId = journalId;
    WorkStream.clear();
    // Held until the function returns, so it covers the connection check and all the queries.
    journaldb::DatabaseLock lock;
    if (!DM || !DM->CheckConnected(true))
        return 1;
    int r = 0;
    try {
        TDM::Work w = DM->IBTr();
        if (ReadName) {
            const auto rows = w.query("SELECT NAME FROM DOC_TYPES WHERE ID = ?;", {int64_t(journalId)});
            if (!rows.empty())
                JournalName = "'" + journaldb::textOf(rows[0][0]) + "'";
        }
        r = UseUserSettings ? loadForUser(*this, w) : loadAll(*this, w);
        // A retaining commit keeps the transaction context open, so w can still run the link
        // queries below.
        w.commitRetaining();
        if (r == 0)
            for (TDspField *f : Fields)
                for (const fb::Row &row :
                     w.query("SELECT ID_LINKED_FIELD FROM DOC_LINKED_FIELDS WHERE ID = ?;", {int64_t(f->Id)}))
                    f->LinkedFields.push_back(static_cast<int32_t>(fb::asInt(row[0])));
        w.commit();
        return r;
    } catch (const std::exception &e) {
        ErrorText = std::string("Ошибка при чтении полей журнала из БД:\n") + e.what();
        return 2;
    }
}

namespace {
// Reads columns 0 to 6, so both SELECT lists must keep these in the same order; column 2 has
// already gone to the factory. Width and NotNull are placed differently in the two queries and are
// left to the loaders.
void fillFrom(TDspField &f, const fb::Row &r) {
    f.Id = static_cast<int32_t>(fb::asInt(r[0]));
    f.Name = journaldb::textOf(r[1]);
    f.AutoComplete = static_cast<int16_t>(fb::asInt(r[3]));
    if (f.AutoComplete == 1) {
        f.DirFolderId = static_cast<int32_t>(fb::asInt(r[4]));
        f.DirFieldId = static_cast<int32_t>(fb::asInt(r[5]));
    }
    f.RefFieldId = static_cast<int32_t>(fb::asInt(r[6]));
    // For type 102 AUTO_COMPLETE has a second use: -1 marks a field that takes several references.
    if (f.DataType == 102)
        f.MultiRef = f.AutoComplete == -1;
}
} // namespace

namespace {

int loadAll(fieldlist_t &list, TDM::Work &w) {
    const auto rows =
        w.query("SELECT ID, NAME, DATA_TYPE, AUTO_COMPLETE, ID_DIR_FOLDER, ID_DIR_FIELD, ID_REF_DOC_FIELD, WIDTH, "
                "NOTNULL FROM DOC_FIELDS WHERE ID_DOC_TYPE = ? ORDER BY NUMBER;",
                {int64_t(list.JournalId)});
    for (const fb::Row &r : rows) {
        std::unique_ptr<TDspField> f = TDspFieldFactory(static_cast<int32_t>(fb::asInt(r[2])));
        if (!f)
            continue;
        fillFrom(*f, r);
        f->Width = static_cast<int32_t>(fb::asInt(r[7]));
        f->NotNull = fb::asInt(r[8]) != 0;
        list.Fields.push_back(f.release());
    }
    return 0;
}

int loadForUser(fieldlist_t &list, TDM::Work &w) {
    const std::string user = journaldb::users::GetCurrentUserName();
    // The condition on T2.NAME drops the rows the left join fills with nulls, so fields without a
    // settings row for this user don't arrive here; the count further down accounts for them.
    const auto rows = w.query(
        "SELECT T1.ID, T1.NAME, T1.DATA_TYPE, T1.AUTO_COMPLETE, T1.ID_DIR_FOLDER, T1.ID_DIR_FIELD, "
        "T1.ID_REF_DOC_FIELD, T1.NOTNULL, T2.NAME AS USERNAME, T2.DATA_XML FROM DOC_FIELDS T1 "
        "LEFT JOIN USER_SETTINGS T2 ON T2.FIELD_ID = T1.ID WHERE T2.NAME = ? AND ID_DOC_TYPE = ? "
        "AND T2.DATA_TYPE = ? ORDER BY NUMBER;",
        {journaldb::dbText(user), int64_t(list.JournalId), int64_t(2)});
    size_t counted = 0;
    for (const fb::Row &r : rows) {
        ++counted;
        list.WorkStream = QByteArray::fromStdString(journaldb::bytesOf(r[9]));
        const journaldb::users::field_set set = journaldb::users::ParseFieldAccess(list.WorkStream);
        // Flags gather over all rows, including those skipped just below, so the list can tell
        // that something is hidden even though no field object exists for it. Access 0 is hidden,
        // 1 is view and any other value counts as edit.
        list.AccessKinds |= set.access == 0   ? fieldlist_t::AccessHidden
                            : set.access == 1 ? fieldlist_t::AccessView
                                              : fieldlist_t::AccessEdit;
        if (set.access == 0)
            continue;
        std::unique_ptr<TDspField> f = TDspFieldFactory(static_cast<int32_t>(fb::asInt(r[2])));
        if (!f)
            continue;
        fillFrom(*f, r);
        f->NotNull = fb::asInt(r[7]) != 0;
        f->SettingsStored = set.state != journaldb::users::StateNew;
        f->SettingsChanged = false;
        f->Access = set.access;
        f->Width = set.width;
        list.Fields.push_back(f.release());
    }
    w.commitRetaining();
    const auto count = w.query("SELECT COUNT(*) FROM DOC_FIELDS WHERE ID_DOC_TYPE = ?;", {int64_t(list.JournalId)});
    // With 10 fields in the journal and 8 settings rows, the two without a row make the list count
    // as partly hidden. Skipped rows were counted too, so they cause no mismatch by themselves.
    if (!count.empty() && static_cast<size_t>(fb::asInt(count[0][0])) != counted)
        list.AccessKinds |= fieldlist_t::AccessHidden;
    return 0;
}

} // namespace

// Returns false when the tree was filled, and true when the profile doesn't offer it or loading
// failed.
bool fieldlist_t::FillTree(int32_t journalId, QTreeWidget *tree, bool attach) {
    if (!journalcore::coreProfile().fillTreeOffered)
        return true;
    Clear();
    ReadName = false;
    // Selects loadAll, so the tree shows fields regardless of the user's access settings.
    UseUserSettings = false;
    const int r = Load(journalId);
    if (r != 0) {
        // Only a read error sets ErrorText; a missing connection (1) ends here without a message.
        if (r == 2)
            journaldb::showMessage(ErrorText, "Ошибка", journaldb::MbError);
        return true;
    }
    tree->clear();
    for (TDspField *f : Fields) {
        auto *item = new QTreeWidgetItem(tree, QStringList(QString::fromStdString(f->Name)));
        if (attach) {
            // The item borrows the pointer and the list stays the owner, so it must not be used
            // after Clear or once the list is destroyed.
            item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(f)));
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        }
    }
    return false;
}
