/*
 * Loads the journals with their fields and filters, reads and saves users' rights to them, and
 * answers what a user may open or add. The loaders fill a journal_desc; the readers fill a
 * journal_set whose entries stand at the same positions, so a caller loads the journal, sizes the
 * set and then reads. Edits move a row's state through ChangedState, and SaveJournalSet turns that
 * state into an INSERT or UPDATE and marks it stored after the commit. Database work goes through
 * the global DM, which RemoveUserRowsOfProject replaces for the length of its call.
 */
#include "Users.h"

#include "BuildProfile.h"

#include "CommonUnits/VTDXML.h"
#include "Platform/Cp1251.h"

#include <QString>
#include <QFileInfo>
#include <algorithm>

namespace journaldb::users {

namespace {

// A settings row is found by field, user name and kind; DOC_ID takes no part, so kinds 2 and 3 of
// one field are told apart by DATA_TYPE alone.
const char *const kSelectUserRow = "SELECT DATA_XML FROM USER_SETTINGS WHERE FIELD_ID = ? AND NAME = ? AND DATA_TYPE = ?;";
const char *const kInsertRow = "INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) "
                               "VALUES (?, ?, ?, ?, ?);";
// The XML is the first parameter here but the last one of kInsertRow; callers must keep to each
// order.
const char *const kUpdateRow = "UPDATE USER_SETTINGS SET DATA_XML = ? "
                               "WHERE (FIELD_ID = ? AND NAME = ? AND DATA_TYPE = ?);";

// The blob as a document; false for an empty one. Raises for one that does not parse.
bool parse(TVTDXML &nav, const QByteArray &stream) {
    if (stream.isEmpty())
        return false;
    nav.ParseMS_(stream);
    return true;
}

// QByteArray copies the bytes, so the result stays valid after the local string is gone.
QByteArray blobOf(const fb::Value &v) {
    const std::string b = bytesOf(v);
    return QByteArray(b.data(), qsizetype(b.size()));
}

std::string xmlBlob(const std::string &utf8) {
    return platform::toCp1251(utf8);
}

// DM is tested first because it may be null; the short circuit then skips the call.
bool connected() {
    return DM && DM->CheckConnected(false);
}

void add(Messages *messages, const std::string &text) {
    if (messages)
        messages->push_back(text);
}

std::string aboutJournal(const journal_desc &journal, const std::string &userName) {
    return "<" + journal.name + ">" + " для пользователя <" + userName + ">";
}

} // namespace

std::string FieldAccessXml(int access, int width) {
    return "<field><width>" + std::to_string(width) + "</width><access>" + std::to_string(access) +
           "</access></field>";
}

// The defaults stand unless a "field" element is found, and only then does the state become
// stored. For example, a blob with access 2 and no width gives access 2, width 50, StateStored.
field_set ParseFieldAccess(const QByteArray &stream) {
    field_set s;
    s.access = NoAccess;
    s.width = 50;
    s.state = StateNew;
    TVTDXML nav;
    if (parse(nav, stream) && nav.ToElement(ROOT, "field")) {
        s.width = nav.ChildAsInt("width", 50);
        s.access = static_cast<uint8_t>(nav.ChildAsInt("access", 0));
        s.state = StateStored;
    }
    return s;
}

std::string DefaultJournalXml(int32_t journalId) {
    return "<jrnl><default>" + std::to_string(journalId) + "</default></jrnl>";
}

int32_t ParseDefaultJournal(const QByteArray &stream) {
    TVTDXML nav;
    // An empty blob, a missing "jrnl" root and a missing "default" child all give 0, so 0 stands
    // for no default journal.
    if (!parse(nav, stream) || !nav.ToElement(ROOT, "jrnl"))
        return 0;
    return nav.ChildAsInt("default", 0);
}

void InitSortInfo(sort_info_t &info) {
    info = sort_info_t{};
}

// The primary field is not part of the XML; it is the row's FIELD_ID. Direct 1, second field 12
// and second direct 0 give a "direct" of 1 followed by a "secondary" holding field 12 and direct
// 0.
std::string SortInfoXml(const sort_info_t &info) {
    return "<sort><direct>" + std::to_string(info.direct) + "</direct><secondary><field>" +
           std::to_string(info.secondField) + "</field><direct>" + std::to_string(info.secondDirect) +
           "</direct></secondary></sort>";
}

// Fills only what the XML holds and leaves info untouched for an empty blob or another root, so
// the caller passes an initialised structure. The member field is never set here.
void ParseSortInfo(sort_info_t &info, const QByteArray &text) {
    TVTDXML nav;
    if (!parse(nav, text) || !nav.ToElement(ROOT, "sort"))
        return;
    // Must be read before the cursor moves into "secondary", which has a "direct" child of its
    // own.
    info.direct = nav.ChildAsInt("direct", 0);
    if (nav.ToElement(FIRST_CHILD, "secondary")) {
        info.secondField = nav.ChildAsInt("field", -1);
        info.secondDirect = nav.ChildAsInt("direct", 0);
    }
}

void ReadSortInfo(sort_info_t &info, int32_t journalId, const std::string &userName) {
    InitSortInfo(info);
    if (!DM)
        return;
    try {
        TDM::Work w = DM->IBTr();
        const auto rows = w.query("SELECT FIELD_ID, DATA_XML FROM USER_SETTINGS WHERE NAME = ? AND DATA_TYPE = ? AND DOC_ID = ?;",
                                  {dbText(userName), int64_t(KindSort), int64_t(journalId)});
        if (!rows.empty()) {
            // Parsed into a fresh structure, so info is replaced only once the whole blob has been
            // read.
            sort_info_t read;
            ParseSortInfo(read, blobOf(rows[0][1]));
            read.field = static_cast<int32_t>(fb::asInt(rows[0][0], -1));
            info = read;
        }
        w.commit();
    } catch (const std::exception &) {
        // Needed even after info was assigned: a commit that raises also ends here, and the caller
        // then gets the defaults.
        InitSortInfo(info);
    }
}

// Writes the whole group, not just its changed filters. An active filter with id 17 and mode 2
// becomes an element id_17 with active 1 and readonly 2; the "id_" prefix is there because an XML
// name cannot begin with a digit. ReadFilterModes looks up the same names.
std::string FilterGroupXml(const journal_desc &journal, const filter_ref &group, const journal_set &set) {
    std::string xml = "<filters>";
    for (int32_t index : group.filters) {
        // The index is checked against both lists, since the id comes from the journal and the
        // values from the user's set.
        if (index < 0 || size_t(index) >= journal.filters.size() || size_t(index) >= set.filters.size())
            continue;
        const filter_set &f = set.filters[size_t(index)];
        const std::string tag = "id_" + std::to_string(journal.filters[size_t(index)].id);
        xml += "<" + tag + "><active>" + (f.active ? "1" : "0") + "</active><readonly>" + std::to_string(f.mode) +
               "</readonly></" + tag + ">";
    }
    return xml + "</filters>";
}

// The conversion goes through QString because upper-casing UTF-8 byte by byte would miss Cyrillic
// letters. Reading and saving must use the same form, or the rows of a user are not found.
std::string UpperUserName(const std::string &name) {
    return QString::fromStdString(name).toUpper().toStdString();
}

std::string GetCurrentUserName() {
    const BuildProfile &p = buildProfile();
    return p.currentUser ? UpperUserName(p.currentUser()) : std::string();
}

// Groups appear in the order in which their fields are first met. Filters 0, 1 and 2 on fields 7,
// 9 and 7 give the groups 7 with {0, 2} and 9 with {1}. A flag of 0 leaves the group's flag as it
// is.
void AddFilterToFieldGroup(int32_t filterIndex, int32_t fieldId, filters_ref_t &groups, uint8_t flag) {
    auto it = std::find_if(groups.begin(), groups.end(), [&](const filter_ref &r) { return r.fieldId == fieldId; });
    if (it == groups.end()) {
        groups.push_back(filter_ref{fieldId, {}, 0});
        // push_back may move the vector's storage, so the iterator is taken anew.
        it = groups.end() - 1;
    }
    if (flag)
        it->flag = flag;
    it->filters.push_back(filterIndex);
}

// ---- loaders ----

int LoadJournalList(journal_list_t &journals, std::string &error) {
    if (!connected())
        return 0;
    TDM::Work w = DM->IBTr();
    try {
        for (const fb::Row &r : w.query("SELECT ID, NAME FROM DOC_TYPES ORDER BY NUMBER;")) {
            // Only id and name are filled; the "not loaded" marks keep their initial 1 until the
            // field and filter loaders succeed. The journals are added to whatever the list
            // already holds.
            journal_desc j;
            j.id = static_cast<int32_t>(fb::asInt(r[0]));
            j.name = textOf(r[1]);
            journals.push_back(std::move(j));
        }
        w.commit();
        return 0;
    } catch (const std::exception &e) {
        w.rollback();
        error = std::string("Ошибка при чтении списка журналов:\n") + e.what();
        return -1;
    }
}

int LoadJournalFields(journal_desc &journal, std::string &error) {
    if (!connected())
        return 1;
    TDM::Work w = DM->IBTr();
    // Cleared so that a repeated load does not double the list. This comes after the connection
    // test, so without a connection the earlier list stays.
    journal.fields.clear();
    try {
        const auto rows = w.query("SELECT ID, NAME, DATA_TYPE, WIDTH, AUTO_COMPLETE, ID_DIR_FOLDER, ID_DIR_FIELD, "
                                  "ID_REF_DOC_FIELD FROM DOC_FIELDS WHERE ID_DOC_TYPE = ? ORDER BY NUMBER;",
                                  {int64_t(journal.id)});
        for (const fb::Row &r : rows)
            journal.fields.push_back(field_t{static_cast<int32_t>(fb::asInt(r[0])), textOf(r[1])});
        w.commit();
        // Lowered only after the commit; SetAccessForAllJournals passes over journals where it is
        // still set.
        journal.fieldsNotLoaded = 0;
        return 0;
    } catch (const std::exception &e) {
        w.rollback();
        journal.fields.clear();
        error = std::string("Ошибка при чтении полей журнала из БД:\n") + e.what();
        return 2;
    }
}

int LoadJournalFilters(journal_desc &journal, std::string &error) {
    if (!connected())
        return 1;
    TDM::Work w = DM->IBTr();
    journal.filters.clear();
    // The groups hold indexes into the filter list, so the two are always emptied together.
    journal.groups.clear();
    try {
        const auto rows = w.query("SELECT ID, NAME, ID_DOC_FIELD FROM DOC_FILTERS WHERE ID_DOC_TYPE = ? ORDER BY NUMBER;",
                                  {int64_t(journal.id)});
        for (const fb::Row &r : rows) {
            filter_t f{static_cast<int32_t>(fb::asInt(r[0])), static_cast<int32_t>(fb::asInt(r[2])), textOf(r[1])};
            journal.filters.push_back(f);
            AddFilterToFieldGroup(int32_t(journal.filters.size() - 1), f.fieldId, journal.groups, 0);
        }
        w.commit();
        journal.filtersNotLoaded = 0;
        return 0;
    } catch (const std::exception &e) {
        w.rollback();
        journal.filters.clear();
        journal.groups.clear();
        error = std::string("Ошибка при чтении фильтров журнала из БД:\n") + e.what();
        return 2;
    }
}

// ---- one user's settings ----

int ReadFieldAccess(const std::string &userName, const journal_desc &journal, journal_set &set, Messages *messages) {
    if (userName.empty())
        return -1;
    if (!connected())
        return 1;
    const std::string name = UpperUserName(userName);
    TDM::Work w = DM->IBTr();
    try {
        // Fields are paired by position up to the shorter list. A set whose fields were not sized
        // beforehand therefore reads nothing.
        for (size_t i = 0; i < journal.fields.size() && i < set.fields.size(); ++i) {
            const auto rows = w.query(kSelectUserRow, {int64_t(journal.fields[i].id), dbText(name), int64_t(KindFieldAccess)});
            // Without a row the entry keeps its state. For a fresh entry that is StateAbsent, so a
            // later edit makes it StateNew and the save inserts it.
            if (rows.empty())
                continue;
            TVTDXML nav;
            if (parse(nav, blobOf(rows[0][0])) && nav.ToElement(ROOT, "field")) {
                set.fields[i].access = static_cast<uint8_t>(nav.ChildAsInt("access", 0));
                set.fields[i].width = nav.ChildAsInt("width", 50);
            }
            // Set even when the blob is empty or has no "field": the row exists, so a later change
            // must be an UPDATE. ParseFieldAccess reports StateNew in that case.
            set.fields[i].state = StateStored;
        }
        w.commit();
    } catch (const std::exception &) {
        w.rollback();
        add(messages, "Ошибка при чтении прав доступа к журналу " + aboutJournal(journal, name));
        // Some fields may have been read before the error, so the marks are brought in line with
        // them here too.
        UpdateFieldMarks(set);
        return 2;
    }
    UpdateFieldMarks(set);
    return 0;
}

int ReadFilterModes(const std::string &userName, const journal_desc &journal, journal_set &set, Messages *messages) {
    if (userName.empty())
        return -1;
    if (!connected())
        return 1;
    const std::string name = UpperUserName(userName);
    // Indexes into the journal's filters would not fit a set of another size, so nothing is read,
    // yet the result is 0.
    if (set.filters.size() != journal.filters.size()) {
        UpdateFilterMarks(set);
        return 0;
    }
    TDM::Work w = DM->IBTr();
    try {
        for (const filter_ref &g : journal.groups) {
            const auto rows = w.query(kSelectUserRow, {int64_t(g.fieldId), dbText(name), int64_t(KindFilterModes)});
            if (rows.empty())
                continue;
            TVTDXML nav;
            if (!parse(nav, blobOf(rows[0][0])) || !nav.ToElement(ROOT, "filters"))
                continue;
            for (int32_t index : g.filters) {
                if (index < 0 || size_t(index) >= journal.filters.size())
                    continue;
                // A filter added after the row was stored has no element in it; it keeps its state
                // and the loop goes on from the same "filters" element.
                if (!nav.ToElement(FIRST_CHILD, "id_" + std::to_string(journal.filters[size_t(index)].id)))
                    continue;
                filter_set &f = set.filters[size_t(index)];
                f.mode = static_cast<uint8_t>(nav.ChildAsInt("readonly", 0));
                f.active = nav.ChildAsInt("active", 0) != 0 ? 1 : 0;
                f.state = StateStored;
                // Back to "filters", because the next id is looked up among the children of the
                // current element.
                nav.ToElement(PARENT_);
            }
        }
        w.commit();
    } catch (const std::exception &) {
        w.rollback();
        add(messages, "Ошибка при чтении настроек фильтров к журналу " + aboutJournal(journal, name));
        UpdateFilterMarks(set);
        return 2;
    }
    UpdateFilterMarks(set);
    return 0;
}

int SaveJournalSet(const std::string &userName, const journal_desc &journal, journal_set &set, Messages *messages) {
    if (userName.empty())
        return -1;
    if (!connected())
        return 1;
    const std::string name = UpperUserName(userName);
    const bool filtersMatch = journal.filters.size() == set.filters.size();
    TDM::Work w = DM->IBTr();
    try {
        for (size_t i = 0; i < set.fields.size() && i < journal.fields.size(); ++i) {
            const field_set &f = set.fields[i];
            const std::string xml = xmlBlob(FieldAccessXml(f.access, f.width));
            // Stored and absent fields are not written. An absent field given level 2 is StateNew
            // and is inserted; after the save it is stored, and the next change makes it an
            // UPDATE.
            if (f.state == StateChanged)
                w.exec(kUpdateRow, {xml, int64_t(journal.fields[i].id), dbText(name), int64_t(KindFieldAccess)});
            else if (f.state == StateNew)
                w.exec(kInsertRow, {int64_t(journal.id), int64_t(journal.fields[i].id), dbText(name),
                                    int64_t(KindFieldAccess), xml});
        }
        if (filtersMatch) {
            for (const filter_ref &g : journal.groups) {
                // One new or changed filter is enough to rewrite the group, since all its filters
                // share one row.
                const bool dirty = std::any_of(g.filters.begin(), g.filters.end(), [&](int32_t index) {
                    if (index < 0 || size_t(index) >= set.filters.size())
                        return false;
                    const uint8_t s = set.filters[size_t(index)].state;
                    return s == StateNew || s == StateChanged;
                });
                if (!dirty)
                    continue;
                const std::string xml = xmlBlob(FilterGroupXml(journal, g, set));
                // One row per user and field: the group's row is rewritten wherever it exists,
                // also when the changed filter was added after the row was stored.
                const long updated = w.exec(kUpdateRow, {xml, int64_t(g.fieldId), dbText(name), int64_t(KindFilterModes)});
                // No row was touched, so the group has none yet. DOC_ID stays null for this kind;
                // the lookup goes by field, name and kind.
                if (updated == 0)
                    w.exec(kInsertRow, {fb::Null{}, int64_t(g.fieldId), dbText(name), int64_t(KindFilterModes), xml});
            }
        }
        w.commit();
    } catch (const std::exception &e) {
        w.rollback();
        add(messages, "Ошибка при сохранении прав доступа к журналу " + aboutJournal(journal, name) + " : " + e.what());
        return 2;
    }
    // States are lowered only after the commit. After a rollback they keep their marks, so another
    // save writes the same rows again.
    for (field_set &f : set.fields)
        if (f.state == StateChanged || f.state == StateNew)
            f.state = StateStored;
    if (filtersMatch)
        for (filter_set &f : set.filters)
            if (f.state == StateChanged || f.state == StateNew)
                f.state = StateStored;
    return 0;
}

int SaveUserSettings(grouplist_t &groups, const journal_list_t &journals, Messages *messages) {
    if (!messages)
        return 0;
    if (!connected())
        return 1;
    messages->clear();
    // SaveJournalSet runs one transaction per user and journal, so a failure adds its message and
    // the rest are still saved. Its return code is not used; the result counts messages.
    for (group_t &g : groups)
        for (user_t &u : g.users)
            for (size_t k = 0; k < u.journals.size() && k < journals.size(); ++k)
                SaveJournalSet(u.name, journals[k], u.journals[k], messages);
    return int(messages->size());
}

// ---- editing ----

uint8_t ChangedState(uint8_t state) {
    // StateNew and StateChanged stay as they are: a new entry has no row yet, and however often it
    // is edited it must still be inserted.
    if (state == StateStored)
        return StateChanged;
    if (state == StateAbsent)
        return StateNew;
    return state;
}

void SetFieldAccess(journal_set &set, size_t field, uint8_t level) {
    // Setting the level a field already has changes no state, so no row is written for it.
    if (field >= set.fields.size() || set.fields[field].access == level)
        return;
    set.fields[field].access = level;
    set.fields[field].state = ChangedState(set.fields[field].state);
    UpdateFieldMarks(set);
}

// Unlike SetFieldAccess, marks every field as edited, also those already at that level. Absent
// fields thus get rows of their own at the next save, even for level 0.
void SetJournalAccess(journal_set &set, uint8_t level) {
    for (int l = 0; l < 3; ++l)
        set.fieldMarks[l] = l == level ? 1 : 0;
    for (field_set &f : set.fields) {
        f.access = level;
        f.state = ChangedState(f.state);
    }
}

void SetAccessForAllJournals(const journal_list_t &journals, journal_list_set_t &sets, uint8_t level) {
    // Journals not loaded, or with a set of another size, are skipped so that levels are not given
    // to entries that match no field.
    for (size_t k = 0; k < journals.size() && k < sets.size(); ++k)
        if (!journals[k].fieldsNotLoaded && journals[k].fields.size() == sets[k].fields.size())
            SetJournalAccess(sets[k], level);
}

void SetFilterMode(journal_set &set, size_t filter, uint8_t mode) {
    if (filter >= set.filters.size() || set.filters[filter].mode == mode)
        return;
    set.filters[filter].mode = mode;
    set.filters[filter].state = ChangedState(set.filters[filter].state);
    UpdateFilterMarks(set);
}

void SetJournalFilterMode(journal_set &set, uint8_t mode) {
    // The marks are indexed by dialog column, not by mode: mode 2 sets mark 0. A mode outside 0 to
    // 3 gives -1 and leaves all marks 0.
    const int column = FilterModeColumn(mode);
    for (int c = 0; c < 4; ++c)
        set.filterMarks[c] = c == column ? 1 : 0;
    for (filter_set &f : set.filters) {
        f.mode = mode;
        f.state = ChangedState(f.state);
    }
}

void SetFilterModeForAllJournals(const journal_list_t &journals, journal_list_set_t &sets, uint8_t mode) {
    for (size_t k = 0; k < journals.size() && k < sets.size(); ++k)
        if (!journals[k].filtersNotLoaded && journals[k].filters.size() == sets[k].filters.size())
            SetJournalFilterMode(sets[k], mode);
}

// A mark is 1 when all fields have that level, 2 when some do and 0 when none do. Five fields, two
// at level 0 and three at level 2, give {2, 0, 2}; all five at level 1 give {0, 1, 0}.
void UpdateFieldMarks(journal_set &set) {
    size_t count[3] = {0, 0, 0};
    for (const field_set &f : set.fields)
        if (f.access < 3)
            ++count[f.access];
    for (uint8_t &m : set.fieldMarks)
        m = 0;
    for (int l = 0; l < 3; ++l) {
        // With no fields the first comparison is 0 == 0, so level 0 is marked 1 and the break
        // leaves the others at 0.
        if (count[l] == set.fields.size()) {
            set.fieldMarks[l] = 1;
            break;
        }
        if (count[l] > 0)
            set.fieldMarks[l] = 2;
    }
}

// Same meaning of 0, 1 and 2 as the field marks, but by column. Modes 0, 0 and 2 fall in columns
// 3, 3 and 0 and give {2, 0, 0, 2}. With no filters each of the four columns gets 1.
void UpdateFilterMarks(journal_set &set) {
    size_t count[4] = {0, 0, 0, 0};
    for (const filter_set &f : set.filters) {
        const int c = FilterModeColumn(f.mode);
        if (c >= 0)
            ++count[c];
    }
    for (int c = 0; c < 4; ++c)
        set.filterMarks[c] = count[c] == set.filters.size() ? 1 : count[c] > 0 ? 2 : 0;
}

int FilterModeColumn(int mode) {
    switch (mode) {
    case 0:
        return 3;
    case 1:
        return 2;
    case 2:
        return 0;
    case 3:
        return 1;
    default:
        return -1;
    }
}

uint8_t ColumnFilterMode(int column) {
    // The inverse of FilterModeColumn; the two tables must be changed together.
    static const uint8_t modes[4] = {FilterHiddenOff, FilterHiddenOn, FilterAlwaysOn, FilterFull};
    return column >= 0 && column < 4 ? modes[column] : uint8_t(FilterFull);
}

void ClearUserSets(grouplist_t &groups) {
    for (group_t &g : groups)
        for (user_t &u : g.users)
            u.journals.clear();
}

// ---- how access takes effect ----

bool IsJournalListed(int32_t journalId, const std::string &upperUser) {
    if (!connected())
        return false;
    TDM::Work w = DM->IBTr();
    // The journal is taken from the field's own record, not from DOC_ID. The condition on T2 drops
    // rows whose field no longer exists, in spite of the LEFT JOIN.
    const auto rows = w.query("SELECT T1.NAME AS USERNAME, T1.DATA_XML FROM USER_SETTINGS T1 "
                              "LEFT JOIN DOC_FIELDS T2 ON T1.FIELD_ID = T2.ID "
                              "WHERE T1.NAME = ? AND T2.ID_DOC_TYPE = ? AND T1.DATA_TYPE = ? ORDER BY NUMBER;",
                              {dbText(upperUser), int64_t(journalId), int64_t(KindFieldAccess)});
    bool listed = false;
    for (const fb::Row &r : rows)
        if (ParseFieldAccess(blobOf(r[1])).access != NoAccess) {
            listed = true;
            break;
        }
    // Without rows for the user, the journal is listed only if it has no fields at all. Rows that
    // all carry level 0 hide it, and this query is not run.
    if (!listed && rows.empty())
        listed = w.query("SELECT FIRST 1 ID FROM DOC_FIELDS WHERE ID_DOC_TYPE = ?;", {int64_t(journalId)}).empty();
    w.commit();
    return listed;
}

bool MayAddRecords(int32_t journalId, const std::string &upperUser) {
    if (!connected())
        return false;
    TDM::Work w = DM->IBTr();
    // Goes by the DOC_ID stored in the row, whereas IsJournalListed goes through DOC_FIELDS. One
    // field with full access is enough; read access is not.
    const auto rows = w.query("SELECT DATA_XML FROM USER_SETTINGS WHERE NAME = ? AND DOC_ID = ? AND DATA_TYPE = ?;",
                              {dbText(upperUser), int64_t(journalId), int64_t(KindFieldAccess)});
    w.commit();
    return std::any_of(rows.begin(), rows.end(),
                       [](const fb::Row &r) { return ParseFieldAccess(blobOf(r[0])).access == FullAccess; });
}

// A plain INSERT, so it is meant for a field that has no row for this user yet. It does not
// commit: the row stands or falls with the caller's transaction.
void InsertNewFieldAccess(TDM::Work &work, int32_t journalId, int32_t fieldId, const std::string &upperUser) {
    work.exec(kInsertRow, {int64_t(journalId), int64_t(fieldId), dbText(upperUser), int64_t(KindFieldAccess),
                           xmlBlob(FieldAccessXml(FullAccess, 100))});
}

long RemoveUserRows(const std::string &userName) {
    // Raised rather than returned, so that 0 can only mean that no rows matched.
    if (!connected())
        throw std::runtime_error("Нет подключения к БД журналов");
    TDM::Work w = DM->IBTr();
    const std::string upper = UpperUserName(userName);
    // No kind is named, so rows of all kinds go. When the given name is already upper-case both
    // parameters are equal, and a row is still deleted and counted once.
    long n = w.exec("DELETE FROM USER_SETTINGS WHERE NAME = ? OR NAME = ?;", {dbText(upper), dbText(userName)});
    w.commit();
    return n;
}

bool RemoveUserRowsOfProject(const std::string &projectFile, const std::string &userName, std::string &error) {
    if (!QFileInfo(QString::fromStdString(dspIniPathOf(projectFile))).isFile())
        return true;
    TDM dm;
    TDM *previous = DM;
    // Copied before the message box is replaced below, so that the caller's own handler can be put
    // back.
    const BuildProfile savedProfile = buildProfile();
    setProjectFile(projectFile);
    // RemoveUserRows and connected() work on the global DM, so it has to point to the local module
    // before they are called.
    DM = &dm;
    // Reports go back to the caller, not to a message box.
    std::string shown;
    buildProfile().messageBox = [&shown](const std::string &text, const std::string &, int) {
        shown = text;
        // Answers as if the user had pressed OK; only the last text is kept.
        return int(IdOk);
    };
    bool ok = false;
    try {
        dm.ReadDBSettings();
        if (!dm.Connect(true)) {
            error = shown.empty() ? "Нет подключения к БД журналов" : shown;
        } else {
            RemoveUserRows(userName);
            ok = true;
        }
    } catch (const std::exception &e) {
        error = e.what();
    }
    // Reached after success and after a caught error alike. DM is set back before the local module
    // is destroyed, so it does not point to a dead object.
    dm.Disconnect();
    DM = previous;
    // Also drops the handler that holds a reference to the local string shown, which ends with
    // this function.
    buildProfile() = savedProfile;
    if (!ok && error.empty())
        error = shown;
    return ok;
}

} // namespace journaldb::users
