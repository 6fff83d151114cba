/*
 * Holds the events configuration (databases, categories with groups, client aliases, stations,
 * zones) and reads events from the chosen databases into one list. LoadEvsConfig fills it from
 * JEvents.xml, or from Events.ini when that is absent, and loads the stations after the databases
 * because they point at them. The lists of databases, categories, groups and zones own their
 * elements and hand out raw pointers, which die with the element. Groups refer to icons by index
 * in a separate list. Groups of a database and of the configuration are matched by name, since ids
 * belong to one database.
 */
#include "Jevstypes.h"

#include "Platform/InstallSettings.h"

#include "EvsStations.h"

#include "Platform/Cp1251.h"
#include "Platform/IniFile.h"
#include "Platform/Log.h"
#include "Platform/SafeFile.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

namespace evs {

// MergeGroups and LoadCategsFromDB both give this name to the category they make for groups that
// have no other place.
const char *const kNewGroupsCategName = "Новые группы событий";

// Braced upper-case form, used both in the XML and in Stations.ini.
std::string guidText(const QUuid &guid) {
    return guid.toString(QUuid::WithBraces).toUpper().toStdString();
}

// Text that is no GUID gives a null QUuid, which the station loading tests for before it searches.
QUuid guidFromText(const std::string &text) {
    return QUuid::fromString(QString::fromStdString(text));
}

// High half first: byte 0x1F becomes "1F". The loop variable is unsigned so that bytes from 0x80
// up do not give negative indexes.
std::string BytesToHex(const std::string &bytes) {
    static const char *digits = "0123456789ABCDEF";
    std::string r;
    r.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        r.push_back(digits[c >> 4]);
        r.push_back(digits[c & 15]);
    }
    return r;
}

// Turns digit pairs back into bytes and rejects nothing. An odd last digit is taken as the high
// half, so "A" gives the byte 0xA0. Since wrong text still gives bytes, callers check the result,
// as the group loading does with isLoadableIcon.
std::string HexToBytes(const std::string &text) {
    auto digit = [](unsigned char c) -> int {
        if (c >= 'a' && c <= 'z')
            return 10 + (c - 'a');
        if (c >= 'A' && c <= 'Z')
            return 10 + (c - 'A');
        return (c - '0') & 0xFF; // codes up to 64 count as decimal digits
    };
    std::string r;
    r.reserve(text.size() / 2 + 1);
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = digit(static_cast<unsigned char>(text[i]));
        int lo = i + 1 < text.size() ? digit(static_cast<unsigned char>(text[i + 1])) : 0;
        r.push_back(static_cast<char>(((hi << 4) | lo) & 0xFF));
    }
    return r;
}

// Checks the structure of an ICO file (header, directory, bounds of each image) without decoding
// the pictures. The least size accepted is 62 bytes: 6 for the header, 16 for one directory entry
// and 40 for a bitmap header.
bool isLoadableIcon(const std::string &ico) {
    if (ico.size() < 6 + 16 + 40)
        return false;
    // ICO numbers are little-endian and may be unaligned, so they are put together byte by byte:
    // 28 01 reads as 0x0128.
    auto u16 = [&](size_t o) {
        return static_cast<unsigned>(static_cast<uint8_t>(ico[o]) | (static_cast<uint8_t>(ico[o + 1]) << 8));
    };
    auto u32 = [&](size_t o) { return static_cast<size_t>(u16(o)) | (static_cast<size_t>(u16(o + 2)) << 16); };
    // The first word is reserved and 0, the second is 1 for an icon, the third is the number of
    // images.
    if (u16(0) != 0 || u16(2) != 1 || u16(4) < 1)
        return false;
    size_t count = u16(4);
    // The whole directory must fit before the loop reads its entries.
    if (6 + count * 16 > ico.size())
        return false;
    for (size_t i = 0; i < count; ++i) {
        // Within a 16-byte directory entry, byte 8 starts the image size and byte 12 its offset
        // from the start of the file.
        size_t size = u32(6 + i * 16 + 8), offset = u32(6 + i * 16 + 12);
        if (size == 0 || offset + size > ico.size())
            return false;
    }
    return true;
}

// ---- groups and categories ----

TEvsGroup *TListEvsGroups::Add(TEvsCateg *categ) {
    // The group copies its category's NotWrite at this moment, and a later change of the category
    // does not reach it. The returned pointer stays valid while other groups are added, because
    // only the owning pointers move.
    auto g = std::make_unique<TEvsGroup>();
    g->Categ = categ;
    g->NotWrite = categ ? categ->NotWrite : false;
    items_.push_back(std::move(g));
    return items_.back().get();
}

namespace {
// Compares addresses, not contents; -1 when the element is not in the list.
template <class V, class T> int indexIn(const V &items, const T *p) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == p)
            return static_cast<int>(i);
    return -1;
}
// The target is the index in the finished order, because the insertion follows the erase: moving 0
// to 2 in A B C leaves B C and then gives B C A. Indexes out of range change nothing.
template <class V> void moveIn(V &items, size_t from, size_t to) {
    if (from >= items.size() || to >= items.size() || from == to)
        return;
    auto p = std::move(items[from]);
    items.erase(items.begin() + static_cast<long>(from));
    items.insert(items.begin() + static_cast<long>(to), std::move(p));
}
} // namespace

int TListEvsGroups::IndexOf(const TEvsGroup *group) const {
    return indexIn(items_, group);
}

// Passes ownership to the caller instead of destroying the group. Its Categ still names the old
// category and Insert does not change it, so a caller that moves a group between categories has to
// set Categ itself.
std::unique_ptr<TEvsGroup> TListEvsGroups::Take(const TEvsGroup *group) {
    const int i = indexIn(items_, group);
    if (i < 0)
        return nullptr;
    auto p = std::move(items_[i]);
    items_.erase(items_.begin() + i);
    return p;
}

void TListEvsGroups::Insert(size_t position, std::unique_ptr<TEvsGroup> group) {
    // A position beyond the end appends.
    items_.insert(items_.begin() + static_cast<long>(std::min(position, items_.size())), std::move(group));
}

int TListEvsCategs::IndexOf(const TEvsCateg *categ) const {
    return indexIn(items_, categ);
}

void TListEvsCategs::Remove(const TEvsCateg *categ) {
    const int i = indexIn(items_, categ);
    if (i < 0)
        return;
    // Cleared before the erase, which destroys the category with its groups; otherwise MergeGroups
    // would add groups through a dead pointer.
    if (CategForNewGroups == categ)
        CategForNewGroups = nullptr;
    items_.erase(items_.begin() + i);
}

void TListEvsCategs::Move(size_t from, size_t to) {
    moveIn(items_, from, to);
}

int TListDBEvents::IndexOf(const TDBEvents *db) const {
    return indexIn(items_, db);
}

void TListDBEvents::Remove(const TDBEvents *db) {
    const int i = indexIn(items_, db);
    // The default database cannot be removed, as stations without a valid assignment fall back to
    // it. For another entry, drop its events with RemoveEvents beforehand, because they keep a raw
    // pointer to it.
    if (i < 0 || db == DefaultDB)
        return;
    items_.erase(items_.begin() + i);
}

void TListDBEvents::Move(size_t from, size_t to) {
    moveIn(items_, from, to);
}

TEvsGroup *TListEvsGroups::FindByName(const std::string &name) const {
    for (auto &g : items_)
        if (g->Name == name)
            return g.get();
    return nullptr;
}

TEvsGroup *TListEvsGroups::FindById(int id) const {
    // Ids of 0 or less never match, so a caller may pass 0 for a missing id.
    if (id <= 0)
        return nullptr;
    for (auto &g : items_)
        if (g->Id == id)
            return g.get();
    return nullptr;
}

int TListEvsGroups::CountChecked(bool value) const {
    int n = 0;
    for (auto &g : items_)
        n += g->Checked == value;
    return n;
}

int TListEvsGroups::CountNotWrite() const {
    int n = 0;
    for (auto &g : items_)
        n += g->NotWrite;
    return n;
}

// Appends groups to this list and their pictures to icons, clearing neither. Elements missing from
// the XML leave the defaults of a new group in place.
void TListEvsGroups::LoadFromXML(pugi::xml_node groupsNode, TEvsCateg *categ, TIconList &icons) {
    for (pugi::xml_node n : groupsNode.children("EvsGroup")) {
        TEvsGroup *g = Add(categ);
        g->Name = xmlv::readText(n, "Name", {});
        g->Descrp = xmlv::readText(n, "Descrp", {});
        if (n.child("Icon")) {
            std::string ico = HexToBytes(xmlv::readText(n, "Icon", {}));
            // A damaged icon is dropped and the group is kept, with its IconIndex untouched.
            if (isLoadableIcon(ico)) {
                icons.push_back(ico);
                // The index is that of the icon just added. Icons are not shared, so two groups
                // with the same picture get two entries.
                g->IconIndex = static_cast<int>(icons.size()) - 1;
            }
        }
        g->BkColor = static_cast<int>(xmlv::readInt(n, "BkColor", g->BkColor));
        // Without its own element the group follows the category, so the category's NotWrite has
        // to be read before its groups.
        g->NotWrite = xmlv::readBool(n, "NotWrite", categ ? categ->NotWrite : false);
        if (pugi::xml_node f = n.child("Font")) {
            g->Italic = xmlv::readBool(f, "Italic", false);
            g->Bold = xmlv::readBool(f, "Bold", false);
            g->Underline = xmlv::readBool(f, "Underline", false);
            g->Color = static_cast<int>(xmlv::readInt(f, "Color", g->Color));
        }
    }
}

void TListEvsGroups::SaveToXML(pugi::xml_node parent, const TIconList &icons) const {
    pugi::xml_node list = parent.append_child("EvsGroups");
    for (auto &g : items_) {
        pugi::xml_node n = list.append_child("EvsGroup");
        xmlv::writeText(n, "Name", g->Name);
        xmlv::writeText(n, "Descrp", g->Descrp);
        // An index outside the list writes no Icon element, and such a group is read back without
        // an icon.
        if (g->IconIndex >= 0 && g->IconIndex < static_cast<int>(icons.size()))
            xmlv::writeText(n, "Icon", BytesToHex(icons[g->IconIndex]));
        xmlv::writeInt(n, "BkColor", g->BkColor);
        xmlv::writeBool(n, "NotWrite", g->NotWrite);
        pugi::xml_node f = n.append_child("Font");
        xmlv::writeBool(f, "Italic", g->Italic);
        xmlv::writeBool(f, "Bold", g->Bold);
        xmlv::writeBool(f, "Underline", g->Underline);
        xmlv::writeInt(f, "Color", g->Color);
    }
}

TEvsCateg *TListEvsCategs::Add(const std::string &name) {
    auto c = std::make_unique<TEvsCateg>();
    c->Name = name;
    items_.push_back(std::move(c));
    return items_.back().get();
}

void TListEvsCategs::Clear() {
    items_.clear();
    // The category it pointed to has just been destroyed.
    CategForNewGroups = nullptr;
}

TEvsCateg *TListEvsCategs::FindByIdent(int ident) const {
    for (auto &c : items_)
        if (c->Ident == ident)
            return c.get();
    return nullptr;
}

TEvsCateg *TListEvsCategs::FindByName(const std::string &name) const {
    for (auto &c : items_)
        if (c->Name == name)
            return c.get();
    return nullptr;
}

// Searches all categories in list order, so when two of them hold a group of this name the first
// category wins.
TEvsGroup *TListEvsCategs::FindGroupByName(const std::string &name) const {
    for (auto &c : items_)
        if (TEvsGroup *g = c->Groups.FindByName(name))
            return g;
    return nullptr;
}

TEvsGroup *TListEvsCategs::FindGroupById(int id) const {
    for (auto &c : items_)
        if (TEvsGroup *g = c->Groups.FindById(id))
            return g;
    return nullptr;
}

// Takes the first free number, so gaps are filled again: with 1 and 3 in use the answer is number
// 2.
std::string TListEvsCategs::NewCategName() const {
    for (int i = 1;; ++i) {
        std::string name = "Новая категория " + std::to_string(i);
        if (!FindByName(name))
            return name;
    }
}

void TListEvsCategs::LoadFromXML(pugi::xml_node parent, TIconList &icons) {
    pugi::xml_node list = parent.child("EvsCategs");
    for (pugi::xml_node n : list.children("EvsCateg")) {
        TEvsCateg *c = Add(xmlv::readText(n, "Name", {}));
        // If several categories carry the mark the last one wins, and SaveToXML then writes it for
        // that one alone.
        if (xmlv::readBool(n, "CategForNewGroups", false))
            CategForNewGroups = c;
        // Must come before the groups are loaded, because they take it as their default.
        c->NotWrite = xmlv::readBool(n, "NotWrite", false);
        c->Groups.LoadFromXML(n.child("EvsGroups"), c, icons);
    }
}

void TListEvsCategs::SaveToXML(pugi::xml_node parent, const TIconList &icons) const {
    pugi::xml_node list = parent.append_child("EvsCategs");
    for (auto &c : items_) {
        pugi::xml_node n = list.append_child("EvsCateg");
        if (c.get() == CategForNewGroups)
            xmlv::writeBool(n, "CategForNewGroups", true);
        xmlv::writeText(n, "Name", c->Name);
        xmlv::writeBool(n, "NotWrite", c->NotWrite);
        c->Groups.SaveToXML(n, icons);
    }
}

// The old list is dropped before the default one is parsed, so a failure does not bring it back.
// Icons are only added to; a caller that wants a fresh icon list clears it first.
bool TListEvsCategs::LoadDefaults(TIconList &icons) {
    Clear();
    try {
        std::string xml = defaultEventsXml();
        if (xml.empty())
            throw std::runtime_error("Ошибка при загрузке списка по умолчанию!");
        pugi::xml_document doc;
        pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size());
        if (!r)
            throw std::runtime_error(r.description());
        LoadFromXML(doc.document_element(), icons);
        return true;
    } catch (const std::exception &e) {
        EvsMessageBox(std::string("Ошибка при создании списка групп по умолчанию:\n") + e.what(), "Ошибка!",
                      MB_ICONERROR);
        return false;
    }
}

// Copies over only the groups whose name is in no category here; existing groups keep their
// category, colours and flags. Groups added during the run are found too, so a name that occurs
// twice in the source is added once.
void TListEvsCategs::MergeGroups(const TListEvsCategs &source, const TEvsCateg *sourceNewGroups,
                                 const TIconList &sourceIcons, TIconList &icons) {
    for (size_t c = 0; c < source.Count(); ++c) {
        const TEvsCateg *sc = source[c];
        for (size_t g = 0; g < sc->Groups.Count(); ++g) {
            const TEvsGroup *sg = sc->Groups[g];
            if (FindGroupByName(sg->Name))
                continue;
            TEvsCateg *target;
            // The source's category for new groups is recognised by its address, not its name, and
            // its groups go to the category marked here, whatever that is called. The marked
            // category is made only when the first such group turns up.
            if (sc == sourceNewGroups) {
                if (!CategForNewGroups)
                    CategForNewGroups = Add(kNewGroupsCategName);
                target = CategForNewGroups;
            } else {
                target = FindByName(sc->Name);
                if (!target)
                    target = Add(sc->Name);
            }
            TEvsGroup *ng = target->Groups.Add(target);
            ng->Name = sg->Name;
            ng->Descrp = sg->Descrp;
            if (sg->IconIndex >= 0 && sg->IconIndex < static_cast<int>(sourceIcons.size())) {
                // The picture is copied because an index is valid only for its own list: with 5
                // icons already here the copy gets index 5.
                icons.push_back(sourceIcons[sg->IconIndex]);
                ng->IconIndex = static_cast<int>(icons.size()) - 1;
            }
            ng->Italic = sg->Italic;
            ng->Bold = sg->Bold;
            ng->Underline = sg->Underline;
            ng->Color = sg->Color;
            ng->BkColor = sg->BkColor;
            // Either side can forbid writing: a group stays unwritten if its own flag or that of
            // its new category is set.
            ng->NotWrite = target->NotWrite || sg->NotWrite;
        }
    }
}

// Passes on what LoadCategsFromDB has filled in, so that has to run first; otherwise there is
// nothing to merge.
void TListEvsCategs::MergeDBGroups(const TDBEvents &dbEntry, TIconList &icons) {
    MergeGroups(dbEntry.Categs, dbEntry.NewGroupsCateg, dbEntry.Icons, icons);
}

// ---- archive settings ----

void TDBArchiveCfg::SetDefaults(const std::string &folder, int localStation, const QDate &today) {
    ServerStationId = localStation;
    // The folder has to end with a separator, as the name is appended directly.
    Folder = folder + "Archives";
    User = install::adminUser();
    Password = install::adminPassword();
    // Default: the first day of the month before the current one.
    QDate d = (today.isValid() ? today : QDate::currentDate()).addMonths(-1);
    // From 31.03.2024, addMonths(-1) gives 29.02.2024, the last day that month has, and this line
    // makes it 01.02.2024. Counted in days from 30.12.1899 that is 45323.
    d = QDate(d.year(), d.month(), 1);
    NextStartDate = static_cast<int>(QDate(1899, 12, 30).daysTo(d));
}

// A missing element keeps the current value, so the defaults must be set beforehand. Only one of
// the station id and the server text is read, depending on ServerIsStation, and StorageMonths only
// when the storage is limited.
void TDBArchiveCfg::ReadXML(pugi::xml_node n) {
    ServerIsStation = xmlv::readBool(n, "ServerIsStation", ServerIsStation);
    if (ServerIsStation)
        ServerStationId = static_cast<int>(xmlv::readInt(n, "ServerStationId", ServerStationId));
    else
        Server = xmlv::readText(n, "Server", Server);
    Folder = xmlv::readText(n, "Folder", Folder);
    User = xmlv::readText(n, "User", User);
    // Reading and writing both pass the text through ScramblePassword, so that function has to
    // undo itself. The test for the element keeps the present password when the file has none,
    // instead of replacing it with an empty one.
    if (n.child("Password"))
        Password = ScramblePassword(xmlv::readText(n, "Password", {}));
    ReadOnly = xmlv::readBool(n, "ReadOnly", ReadOnly);
    Cyclicity = static_cast<int>(xmlv::readInt(n, "Cyclicity", Cyclicity));
    DelayHours = static_cast<int>(xmlv::readInt(n, "DelayHours", DelayHours));
    NextStartDate = static_cast<int>(xmlv::readInt(n, "NextStartDate", NextStartDate));
    LimitStorage = xmlv::readBool(n, "LimitStorage", LimitStorage);
    if (LimitStorage)
        StorageMonths = static_cast<int>(xmlv::readInt(n, "StorageMonths", StorageMonths));
}

// Writes the same optional elements that ReadXML looks for under the same flags; a change to one
// has to be made in the other.
void TDBArchiveCfg::WriteXML(pugi::xml_node n) const {
    xmlv::writeBool(n, "ServerIsStation", ServerIsStation);
    if (ServerIsStation)
        xmlv::writeInt(n, "ServerStationId", ServerStationId);
    else
        xmlv::writeText(n, "Server", Server);
    xmlv::writeText(n, "Folder", Folder);
    xmlv::writeText(n, "User", User);
    xmlv::writeText(n, "Password", ScramblePassword(Password));
    xmlv::writeBool(n, "ReadOnly", ReadOnly);
    xmlv::writeInt(n, "Cyclicity", Cyclicity);
    xmlv::writeInt(n, "DelayHours", DelayHours);
    xmlv::writeInt(n, "NextStartDate", NextStartDate);
    xmlv::writeBool(n, "LimitStorage", LimitStorage);
    if (LimitStorage)
        xmlv::writeInt(n, "StorageMonths", StorageMonths);
}

// ---- events databases ----

TDBEvents::TDBEvents(const std::string &projectFile, int localStation) : projectFile_(projectFile) {
    DBPair.SetProjectFile(projectFile, localStation);
    ArchiveCfg.SetDefaults(projectFolder(projectFile), localStation);
    // Replaces the password that SetDefaults has just filled in, so it has to stay after that
    // call.
    ArchiveCfg.Password = DBPair.MainDB->Password;
}

void TDBEvents::ReadXML(pugi::xml_node n, bool *isDefault) {
    if (isDefault)
        *isDefault = xmlv::readBool(n, "DefaultDB", false);
    std::string g = xmlv::readText(n, "GUID", {});
    // An empty or missing GUID gives a null one, and then no station can be assigned to this
    // database by GUID.
    GUID = g.empty() ? QUuid() : guidFromText(g);
    Name = xmlv::readText(n, "Name", Name);
    AutoCreate = xmlv::readBool(n, "AutoCreate", AutoCreate);
    DBPair.ReadXML(n);
    CreateArchives = xmlv::readBool(n, "CreateArchives", CreateArchives);
    // The archive settings are read and written only while archives are on. Saving with archives
    // off therefore drops them, and the next load starts again from the defaults of the
    // constructor.
    if (CreateArchives)
        if (pugi::xml_node a = n.child("ArchiveCfg"))
            ArchiveCfg.ReadXML(a);
}

void TDBEvents::WriteXML(pugi::xml_node n, bool isDefault) const {
    if (isDefault)
        xmlv::writeBool(n, "DefaultDB", true);
    xmlv::writeText(n, "GUID", guidText(GUID));
    xmlv::writeText(n, "Name", Name);
    xmlv::writeBool(n, "AutoCreate", AutoCreate);
    DBPair.WriteXML(n);
    xmlv::writeBool(n, "CreateArchives", CreateArchives);
    if (CreateArchives)
        ArchiveCfg.WriteXML(n.append_child("ArchiveCfg"));
}

// Rebuilds Categs, Icons and NewGroupsCateg from the given database, or from the pair's working
// one when db is null. The lists are emptied first, so without a connection they stay empty, and
// group pointers taken earlier are dead in either case.
void TDBEvents::LoadCategsFromDB(TDBObject *db) {
    Categs.Clear();
    Icons.clear();
    NewGroupsCateg = nullptr;
    TDBObject *use = db ? db : DBPair.GetWorkingDB();
    if (!use || !use->EnsureConnected(false))
        return;
    // The main database's section is entered whichever connection is read; readDatabase takes the
    // same one.
    EnterCS(DBPair.MainDB->CritSect_);
    // Inside a transaction of the caller (the events writer's turn) it reads there and leaves
    // the commit to the caller.
    const bool own = !use->Db().inTransaction();
    try {
        fb::Attachment &c = use->Db();
        c.start();
        // Categories come first because each group below looks up its category by Ident. The
        // sequence column gives the order in the list.
        for (auto &row : c.query("SELECT CATEGORY_IDENT, CATEGORY_DESCRIPTION FROM CATEGORIES_LIST ORDER BY "
                                 "CATEGORY_SEQUENCE")) {
            TEvsCateg *cat = Categs.Add(platform::fromCp1251(fb::asText(row[1])));
            cat->Ident = static_cast<int>(fb::asInt(row[0]));
        }
        for (auto &row : c.query("SELECT GROUP_ID, GROUP_NAME, GROUP_DESCRIPTION, GROUP_CATEGORY, GROUP_ICO, "
                                 "GROUP_ITALIC, GROUP_BOLD, GROUP_UNDERLINED, GROUP_COLOR, GROUP_BKCOLOR FROM "
                                 "GROUPS_LIST ORDER BY GROUP_SEQUENCE")) {
            TEvsCateg *cat = fb::isNull(row[3]) ? nullptr : Categs.FindByIdent(static_cast<int>(fb::asInt(row[3])));
            // A null category, or an id that is not in the category table, sends the group to a
            // common category. It is made at the first such group, so NewGroupsCateg stays null
            // when there are none.
            if (!cat) {
                if (!NewGroupsCateg)
                    NewGroupsCateg = Categs.Add(kNewGroupsCategName);
                cat = NewGroupsCateg;
            }
            TEvsGroup *g = cat->Groups.Add(cat);
            g->Id = static_cast<int>(fb::asInt(row[0]));
            g->Name = platform::fromCp1251(fb::asText(row[1]));
            g->Descrp = platform::fromCp1251(fb::asText(row[2]));
            if (!fb::isNull(row[4])) {
                // The column holds the icon's raw bytes, not the hex text used in the XML, but the
                // same check applies.
                std::string ico = fb::asText(row[4]);
                if (isLoadableIcon(ico)) {
                    Icons.push_back(ico);
                    g->IconIndex = static_cast<int>(Icons.size()) - 1;
                }
            }
            g->Italic = fb::asInt(row[5]) == 1;
            g->Bold = fb::asInt(row[6]) == 1;
            g->Underline = fb::asInt(row[7]) == 1;
            // A null colour leaves the new group's default, which 0 would replace with black.
            if (!fb::isNull(row[8]))
                g->Color = static_cast<int>(fb::asInt(row[8]));
            if (!fb::isNull(row[9]))
                g->BkColor = static_cast<int>(fb::asInt(row[9]));
        }
        if (own)
            c.commit();
    } catch (const fb::Error &) {
        // Only a transaction begun here is rolled back. Categories and groups read before the
        // failure stay in the lists.
        if (own)
            use->Db().rollback();
    }
    LeaveCS(DBPair.MainDB->CritSect_);
}

// Marks groups by id, so Categs has to be loaded from the database first: loading from XML sets no
// ids. It only turns NotWrite on, and a missing file, section or group changes nothing.
void TDBEvents::LoadUnwrittenGroups() {
    try {
        platform::IniFile ini(projectFolder(projectFile_) + "Configurator/Events.ini");
        if (!ini.load() || !ini.hasSection("UnwrittenGroups"))
            return;
        int64_t count = ini.readInteger("UnwrittenGroups", "Count", 0);
        for (int64_t i = 0; i < count; ++i) {
            // Keys run from Group0 to Group(Count - 1). A missing key gives 0, which FindGroupById
            // never matches.
            int id = static_cast<int>(ini.readInteger("UnwrittenGroups", "Group" + std::to_string(i), 0));
            if (TEvsGroup *g = Categs.FindGroupById(id))
                g->NotWrite = true;
        }
    } catch (...) {
    }
}

TDBEvents *TListDBEvents::Add(const std::string &projectFile, int localStation) {
    items_.push_back(std::make_unique<TDBEvents>(projectFile, localStation));
    return items_.back().get();
}

void TListDBEvents::Clear() {
    items_.clear();
    // The pointer would otherwise name a destroyed entry, and the station loading falls back to
    // it.
    DefaultDB = nullptr;
}

void TListDBEvents::LoadFromXML(pugi::xml_node parent, const std::string &projectFile, int localStation) {
    for (pugi::xml_node n : parent.child("DBs").children("DB")) {
        TDBEvents *db = Add(projectFile, localStation);
        bool isDefault = false;
        db->ReadXML(n, &isDefault);
        if (isDefault)
            DefaultDB = db;
    }
}

void TListDBEvents::SaveToXML(pugi::xml_node parent) const {
    pugi::xml_node list = parent.append_child("DBs");
    for (auto &db : items_)
        db->WriteXML(list.append_child("DB"), db.get() == DefaultDB);
}

// Makes one entry from Events.ini and declares it the default. Its GUID is random, so it differs
// at each load until the configuration has been saved as JEvents.xml.
TDBEvents *TListDBEvents::LoadFromEventsIni(const std::string &projectFile, int localStation) {
    TDBEvents *db = Add(projectFile, localStation);
    db->GUID = QUuid::createUuid();
    db->Name = "БД событий";
    DefaultDB = db;
    db->DBPair.LoadFromEventsIni(true);
    return db;
}

TDBEvents *TListDBEvents::FindByGUID(const QUuid &guid) const {
    for (auto &db : items_)
        if (db->GUID == guid)
            return db.get();
    return nullptr;
}

std::string TListDBEvents::NewDBName() const {
    for (int i = 1;; ++i) {
        std::string name = "Новая БД событий " + std::to_string(i);
        bool used = false;
        for (auto &db : items_)
            used = used || db->Name == name;
        if (!used)
            return name;
    }
}

int TListDBEvents::CheckedCount() const {
    int n = 0;
    for (auto &db : items_)
        n += db->Checked;
    return n;
}

// ---- aliases ----

void TListEvsClntAlias::LoadFromXML(pugi::xml_node parent) {
    // A ClntAliases element sets Loaded even when it is empty, which keeps a list the user has
    // emptied apart from one that was never stored. Without the element nothing is changed.
    pugi::xml_node list = parent.child("ClntAliases");
    if (!list)
        return;
    for (pugi::xml_node n : list.children("ClntAlias"))
        Items.push_back({xmlv::readText(n, "IPAddr", {}), xmlv::readText(n, "Alias", {}), false});
    Loaded = true;
}

void TListEvsClntAlias::SaveToXML(pugi::xml_node parent) const {
    // Aliases that were not loaded from a file are not written either.
    if (!Loaded)
        return;
    pugi::xml_node list = parent.append_child("ClntAliases");
    for (const TEvsClntAlias &a : Items) {
        pugi::xml_node n = list.append_child("ClntAlias");
        xmlv::writeText(n, "IPAddr", a.IPAddr);
        xmlv::writeText(n, "Alias", a.Alias);
    }
}

void TListEvsClntAlias::LoadFromEventsIni(const std::string &projectFile) {
    try {
        platform::IniFile ini(projectFolder(projectFile) + "Configurator/Events.ini");
        ini.load();
        // Two layouts are understood. ClientAliases has the address as key and the alias as value;
        // Clients has numbered keys from 1, such as IPaddr_1 and Alias_1, and also stores the
        // check mark. The first is preferred when both are present.
        if (ini.hasSection("ClientAliases")) {
            Loaded = true;
            for (const std::string &key : ini.keys("ClientAliases"))
                Items.push_back({key, ini.readString("ClientAliases", key), false});
        } else if (ini.hasSection("Clients")) {
            Loaded = true;
            int64_t count = ini.readInteger("Clients", "Count", 0);
            for (int64_t i = 1; i <= count; ++i) {
                std::string n = std::to_string(i);
                Items.push_back({ini.readString("Clients", "IPaddr_" + n), ini.readString("Clients", "Alias_" + n),
                                 ini.readBool("Clients", "Checked_" + n, false)});
            }
        }
    } catch (...) {
    }
}

// The pointer leads into the Items vector, so adding or removing aliases can invalidate it.
TEvsClntAlias *TListEvsClntAlias::FindByIP(const std::string &ip) {
    for (TEvsClntAlias &a : Items)
        if (a.IPAddr == ip)
            return &a;
    return nullptr;
}

int TListEvsClntAlias::CheckedCount() const {
    int n = 0;
    for (const TEvsClntAlias &a : Items)
        n += a.Checked;
    return n;
}

// With nothing checked the filter is off and everyone passes. Otherwise names are compared, not
// addresses, so two clients that share a checked alias both pass.
bool TListEvsClntAlias::AliasAccepted(const std::string &alias) const {
    if (CheckedCount() == 0)
        return true;
    for (const TEvsClntAlias &a : Items)
        if (a.Checked && a.Alias == alias)
            return true;
    return false;
}

// ---- stations ----

void TListJStations::LoadFromStationsIni(const std::string &projectFile, int localStation, TListDBEvents &dbs) {
    // The stations keep pointers into dbs, so that list must be loaded before, and the stations
    // reloaded whenever it is cleared.
    Items.clear();
    platform::IniFile ini(projectFolder(projectFile) + "Configurator/Stations.ini");
    ini.load();
    // An empty, unreadable or unknown GUID leads to the default database, which itself may be
    // null.
    auto dbOf = [&](const std::string &text) -> TDBEvents * {
        if (text.empty())
            return dbs.DefaultDB;
        QUuid g = guidFromText(text);
        TDBEvents *db = g.isNull() ? nullptr : dbs.FindByGUID(g);
        return db ? db : dbs.DefaultDB;
    };
    // Entry 0 is made from the Main section, unless the file says that the local settings are to
    // be ignored.
    if (!ini.readBool("Main", "IgnoreLocalSettings", false))
        Items.push_back(
            {0, ini.readString("Main", "MyName", "Мой компьютер"), dbOf(ini.readString("Main", "DBEvents")), {}});
    int64_t count = ini.readInteger("Main", "QuanStations", 0);
    for (int64_t n = 1; n <= count; ++n) {
        std::string sec = "Station_" + std::to_string(n);
        // A gap in the numbering is skipped and does not end the loop, so QuanStations has to
        // cover the highest section number.
        if (!ini.hasSection(sec))
            continue;
        Items.push_back({static_cast<int>(ini.readInteger(sec, "ID", 0)),
                         ini.readString(sec, "Name", "<Без имени>"),
                         dbOf(ini.readString(sec, "DBEvents")),
                         {}});
    }
    for (TJStation &s : Items) {
        std::string ip;
        // Only the local station asks localStationIp first; an empty answer there, and every other
        // station, goes to stationIp.
        if (s.ID == localStation)
            ip = localStationIp(projectFile, s.ID, false);
        if (ip.empty())
            ip = stationIp(projectFile, s.ID, false, true);
        s.IPText = ip;
    }
}

// Changes only the DBEvents keys of an existing file. Sections are matched to stations by the ID
// stored in them, not by their number.
bool TListJStations::SaveDBsToStationsIni(const std::string &projectFile, std::string *error) const {
    platform::IniFile ini(projectFolder(projectFile) + "Configurator/Stations.ini");
    if (!ini.load())
        return true; // no station list: nothing to assign
    auto findById = [&](int id) -> const TJStation * {
        for (const TJStation &s : Items)
            if (s.ID == id)
                return &s;
        return nullptr;
    };
    if (!ini.readBool("Main", "IgnoreLocalSettings", false)) {
        // Deleted first, so a station without a database ends up with no key and gets the default
        // database at the next load.
        ini.deleteKey("Main", "DBEvents");
        if (const TJStation *s = findById(0); s && s->DB)
            ini.writeString("Main", "DBEvents", guidText(s->DB->GUID));
    }
    int64_t count = ini.readInteger("Main", "QuanStations", 0);
    for (int64_t n = 1; n <= count; ++n) {
        std::string sec = "Station_" + std::to_string(n);
        if (!ini.hasSection(sec))
            continue;
        ini.deleteKey(sec, "DBEvents");
        // With -1 for a missing ID, such a section does not pick up the database of entry 0.
        const TJStation *s = findById(static_cast<int>(ini.readInteger(sec, "ID", -1)));
        if (s && s->DB)
            ini.writeString(sec, "DBEvents", guidText(s->DB->GUID));
    }
    return ini.save(error);
}

TJStation *TListJStations::FindById(int id) {
    for (TJStation &s : Items)
        if (s.ID == id)
            return &s;
    return nullptr;
}

// ---- zones ----

void TEvsZone::SetChecked(bool value) {
    if (Kind == 3 || Kind == 4)
        Checked = value;
    if (Children)
        for (auto &c : Children->Items)
            c->SetChecked(value);
}

// Walks the picker's tree through its current browse position: lists a level, enters each zone by
// name, builds the level below in the same way and steps back. A picker that fails or lists
// nothing leaves Items as it was.
void TListEvsZones::BuildZoneTree(ZonePicker &picker, int stationId) {
    std::vector<ZonePicker::Group> groups;
    if (!picker.enumGroups || picker.enumGroups(groups) != 0 || groups.empty())
        return;
    // Holds just the zones of this call, so zones already in Items are not entered again.
    std::vector<TEvsZone *> added;
    for (const ZonePicker::Group &g : groups) {
        if (g.kind > 4 || (g.kind == 4 && g.number == 0))
            continue;
        auto z = std::make_unique<TEvsZone>();
        z->Kind = g.kind;
        z->GroupId = g.number;
        // A zone of kind 2 supplies the station number for everything below it, others hand on the
        // one they were given. Under a kind 2 zone with number 7, the child zones get StationId 7.
        z->StationId = g.kind == 2 ? g.number : stationId;
        z->Name = g.name;
        z->Tag = g.tag;
        added.push_back(z.get());
        Items.push_back(std::move(z));
    }
    for (TEvsZone *z : added) {
        // A zone that cannot be entered stays without Children. Each successful entry needs the
        // matching call with 0 after the recursion, or the next sibling would be looked for one
        // level too deep.
        if (picker.changeBrowsePosition && picker.changeBrowsePosition(1, z->Name) == 0) {
            z->Children = std::make_unique<TListEvsZones>();
            z->Children->BuildZoneTree(picker, z->StationId);
            picker.changeBrowsePosition(0, {});
        }
    }
}

TEvsZone *TListEvsZones::FindZone(int stationId, int zoneId) const {
    for (const auto &z : Items) {
        // Zones of other kinds are not matched themselves, but the search still goes through their
        // children.
        if ((z->Kind == 3 || z->Kind == 4) && z->StationId == stationId && z->GroupId == zoneId)
            return z.get();
        if (z->Children)
            if (TEvsZone *inner = z->Children->FindZone(stationId, zoneId))
                return inner;
    }
    return nullptr;
}

// ---- the module-wide configuration ----

TEvsConfig::TEvsConfig(const std::string &projectFile)
    : ProjectFile(projectFile), ConfigPath(projectFolder(projectFile) + "JEvents/JEvents.xml") {}

void TEvsConfig::LoadEvsConfig() {
    // Events go first because they point to the databases and groups cleared after them. All
    // pointers into these lists taken before a reload are invalid afterwards.
    Events.Clear();
    DBs.Clear();
    Categs.Clear();
    Icons.clear();
    Aliases = {};
    LocalStationId = localStationId(ProjectFile);
    ConvertedFromEventsIni = false;
    if (QFileInfo::exists(QString::fromStdString(ConfigPath))) {
        pugi::xml_document doc;
        pugi::xml_parse_result r = doc.load_file(ConfigPath.c_str());
        // A damaged JEvents.xml ends the load with an exception; Events.ini is used only when the
        // XML file does not exist.
        if (!r)
            throw std::runtime_error(std::string("JEvents.xml: ") + r.description());
        pugi::xml_node root = doc.document_element();
        DBs.LoadFromXML(root, ProjectFile, LocalStationId);
        Categs.LoadFromXML(root, Icons);
        Aliases.LoadFromXML(root);
    } else if (QFileInfo::exists(QString::fromStdString(projectFolder(ProjectFile) + "Configurator/Events.ini"))) {
        DBs.LoadFromEventsIni(ProjectFile, LocalStationId);
        // Tells callers where the data came from. On this path Categs stays empty, as no
        // categories are read from Events.ini.
        ConvertedFromEventsIni = true;
        Aliases.LoadFromEventsIni(ProjectFile);
    }
    // Only checked databases are read, so a single default one is checked at once.
    if (DBs.Count() == 1 && DBs.DefaultDB)
        DBs.DefaultDB->Checked = true;
    Stations.LoadFromStationsIni(ProjectFile, LocalStationId, DBs);
    // Without a stored alias list the station names serve as aliases. Loaded stays false, so they
    // are not saved but built again from the stations at each load.
    if (!Aliases.Loaded)
        for (const TJStation &s : Stations.Items)
            Aliases.Items.push_back({s.IPText, s.Name, false});
}

std::string TEvsConfig::ConfigXml() const {
    pugi::xml_document doc;
    // The declaration is added by hand to state the encoding; pugixml then does not write one of
    // its own.
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("JEvents");
    DBs.SaveToXML(root);
    Categs.SaveToXML(root, Icons);
    Aliases.SaveToXML(root);
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

namespace {
// The one configuration of the module. CreateEvsLists replaces it with an empty one that still has
// to be loaded, and pointers got from EvsConfig die with the old one.
std::unique_ptr<TEvsConfig> g_config;
}

TEvsConfig *CreateEvsLists(const std::string &projectFile) {
    g_config = std::make_unique<TEvsConfig>(projectFile);
    return g_config.get();
}
void FreeEvsLists() {
    g_config.reset();
}
TEvsConfig *EvsConfig() {
    return g_config.get();
}
void LoadEvsConfig() {
    if (g_config)
        g_config->LoadEvsConfig();
}
bool SaveEvsConfig(std::string *error) {
    // Without a configuration the answer is false and error is left untouched.
    return g_config && g_config->SaveEvsConfig(error);
}

bool TEvsConfig::SaveEvsConfig(std::string *error) {
    QDir().mkpath(QFileInfo(QString::fromStdString(ConfigPath)).absolutePath());
    platform::ReplaceOptions opt;
    // Cuts the four characters of ".xml", so JEvents.xml is kept as JEvents.~xml.
    opt.backupPath = ConfigPath.substr(0, ConfigPath.size() - 4) + ".~xml";
    // The owner may write, the group may read and others get nothing, since the file can hold the
    // archive password.
    opt.mode = 0640;
    // The configuration is written before the stations, so a failure here leaves Stations.ini
    // without GUIDs that JEvents.xml does not know. If the second step fails, the answer is false
    // although JEvents.xml is already the new one.
    if (!platform::replaceFile(ConfigPath, ConfigXml(), opt, error))
        return false;
    return Stations.SaveDBsToStationsIni(ProjectFile, error);
}

// ---- the event list ----

namespace {

// The UTC date-time as the database's date and its time cut to whole seconds.
void wholeSeconds(double dt, fb::Date &date, fb::Time &time) {
    // For 45323.5 the day is 45323 and the rest 43200000 ms, which gives 432000000 ticks, that is
    // 12:00:00.
    double day = std::floor(dt);
    int64_t ms = std::llround((dt - day) * 86400000.0);
    // A fraction just below 1 can round up to a full day; it then becomes midnight of the next day
    // instead of a time of 24:00.
    if (ms >= 86400000) {
        day += 1;
        ms -= 86400000;
    }
    date.days = static_cast<int32_t>(day) + fb::kDateOfTDateTimeZero;
    time.ticks = static_cast<uint32_t>(ms / 1000) * 10000u;
}

double dateTimeOf(const fb::Date &d, const fb::Time &t) {
    return IBDateTimeToDateTime(d.days, t.ticks);
}

// Adds one bracketed condition for each checked zone of the whole tree and joins them with OR. The
// text is shared by all levels of the recursion, so the OR is set correctly across them. An empty
// text means that no zone is checked.
void appendZoneTerms(const TListEvsZones &zones, std::string &terms) {
    for (const auto &z : zones.Items) {
        if (z->Checked && (z->Kind == 3 || z->Kind == 4)) {
            if (!terms.empty())
                terms += " OR ";
            terms +=
                "(STATIONID = " + std::to_string(z->StationId) + " AND GROUPID = " + std::to_string(z->GroupId) + ")";
        }
        if (z->Children)
            appendZoneTerms(*z->Children, terms);
    }
}

// The order of these three lists fixes the column numbers in readDatabase: 0 to 4 here, 5 to 13 in
// the next list and 14 to 18 in the last. An insertion shifts every number after it.
const char *const kColumnsV0 = "GROUP_ID, CLIENT_ID, EVENT_DATE_UTC, EVENT_TIME_UTC, EVENT_TEXT";
const char *const kColumnsV1 = ", USER_NAME, EVENT_TYPE, ALARM_GUID, ALARM_CIPHER, ALARM_VALUE, ALARM_PRIORITY, "
                               "ALARM_ACK, ALARM_ACK_TIME, ALARM_ACK_USER";
const char *const kColumnsV2 = ", STATIONID, PASSPTYPE, GROUPID, PASSPID, PASSPTIME";

std::string rightTrimmed(std::string s) {
    // Trailing blanks would keep a stored client id from matching an alias address. A text of
    // blanks alone becomes empty.
    size_t end = s.find_last_not_of(' ');
    s.resize(end == std::string::npos ? 0 : end + 1);
    return s;
}

} // namespace

// Builds the SELECT for one database and fills params in the order of its question marks. An empty
// result means that none of the wanted groups exists there, and the database is then skipped. The
// version decides on columns and conditions: event types need at least 1, zones at least 2.
std::string TListEvents::Statement(TDBEvents *entry, int version, double from, double till, bool sortByTime,
                                   bool ascending, TEvsGroup *group, TEvsCateg *categ, int maxCount,
                                   const std::vector<int> &eventTypes, std::vector<fb::Value> &params) const {
    params.clear();
    // Group ids of this database, found by name among its own categories.
    std::string groups;
    auto addGroup = [&](const TEvsGroup *g) {
        if (const TEvsGroup *own = entry->Categs.FindGroupByName(g->Name)) {
            if (!groups.empty())
                groups += " OR ";
            groups += "GROUP_ID = " + std::to_string(own->Id);
        }
    };
    if (group) {
        addGroup(group);
    } else if (categ) {
        // A whole category asks for its groups that are not checked, unlike the branch below,
        // which takes the checked ones. Load makes the matching test with CountChecked(false).
        for (size_t i = 0; i < categ->Groups.Count(); ++i)
            if (!categ->Groups[i]->Checked)
                addGroup(categ->Groups[i]);
    } else {
        for (size_t c = 0; c < config_.Categs.Count(); ++c) {
            const TEvsCateg *cat = config_.Categs[c];
            for (size_t i = 0; i < cat->Groups.Count(); ++i)
                if (cat->Groups[i]->Checked)
                    addGroup(cat->Groups[i]);
        }
    }
    if (groups.empty())
        return {};
    std::string sql = "SELECT";
    // The limit holds for each database separately: 100 with three databases can give 300 events.
    if (maxCount > 0)
        sql += " FIRST(" + std::to_string(maxCount) + ")";
    sql += std::string(" ") + kColumnsV0;
    if (version > 0)
        sql += kColumnsV1;
    if (version > 1)
        sql += kColumnsV2;
    sql += " FROM LIST_EVENTS WHERE (" + groups + ")";
    // Both ends must be given; if either is 0 or less, there is no time condition at all.
    if (from > 0 && till > 0) {
        fb::Date F, T;
        fb::Time f, t;
        wholeSeconds(from, F, f);
        wholeSeconds(till, T, t);
        // Date and time are separate columns, so a range over several days has three parts: the
        // rest of the first day, the whole days between and the beginning of the last. For 1 March
        // 22:00 to 3 March 06:00 these are 1 March from 22:00, all of 2 March, and 3 March up to
        // 06:00. Between neighbouring days the middle part matches nothing.
        if (F.days != T.days) {
            sql += " AND ((EVENT_DATE_UTC = ? AND EVENT_TIME_UTC >= ?) OR (EVENT_DATE_UTC > ? AND EVENT_DATE_UTC < ?) "
                   "OR (EVENT_DATE_UTC = ? AND EVENT_TIME_UTC <= ?))";
            params = {F, f, F, T, T, t};
        } else {
            sql += " AND (EVENT_DATE_UTC = ? AND EVENT_TIME_UTC >= ? AND EVENT_TIME_UTC <= ?)";
            params = {F, f, t};
        }
    }
    if (version > 1) {
        std::string zones;
        appendZoneTerms(config_.Zones, zones);
        // The brackets keep the OR terms together under the AND; with no zone checked the events
        // are not limited by zone.
        if (!zones.empty())
            sql += " AND (" + zones + ")";
    }
    if (version > 0 && !eventTypes.empty()) {
        std::string types;
        for (int n : eventTypes)
            types += (types.empty() ? "EVENT_TYPE = " : " OR EVENT_TYPE = ") + std::to_string(n);
        sql += " AND (" + types + ")";
    }
    if (sortByTime) {
        // DESC applies to one column only, so it is repeated. Together with FIRST the direction
        // also decides whether the oldest or the newest events are kept.
        const char *dir = ascending ? "" : " DESC";
        sql += std::string(" ORDER BY EVENT_DATE_UTC") + dir + ", EVENT_TIME_UTC" + dir;
    }
    return sql;
}

void TListEvents::Load(double from, double till, bool sortByTime, bool ascending, TDBEvents *db, TEvsGroup *group,
                       TEvsCateg *categ, int maxCount, const std::vector<int> &eventTypes) {
    // Only a call without database, group and category starts a new list. Any other call adds to
    // it, so asking for a part that is already loaded would give its events twice; RemoveEvents
    // takes such a part out.
    if (!db && !group && !categ)
        Clear();
    // Anything to read at all.
    if (db ? !db->Checked : config_.DBs.CheckedCount() == 0)
        return;
    if (group && !group->Checked)
        return;
    // Statement asks for the unchecked groups of a category, so with all of them checked there is
    // nothing to read.
    if (categ && categ->Groups.CountChecked(false) == 0)
        return;
    if (!group && !categ) {
        bool any = false;
        for (size_t c = 0; c < config_.Categs.Count() && !any; ++c)
            any = config_.Categs[c]->Groups.CountChecked(true) > 0;
        if (!any)
            return;
    }
    for (size_t i = 0; i < config_.DBs.Count(); ++i) {
        TDBEvents *entry = config_.DBs[i];
        // A given database is read alone; otherwise every checked one is read.
        if (db ? entry != db : !entry->Checked)
            continue;
        readDatabase(entry, from, till, sortByTime, ascending, group, categ, maxCount, eventTypes);
    }
    // Rows arrive sorted within one database only, and the list may hold earlier events, so the
    // whole is sorted again.
    if (sortByTime)
        SortByTime(ascending);
}

// Appends the events of one database and returns true when at least one was added, which can be
// the case even when reading broke off halfway.
bool TListEvents::readDatabase(TDBEvents *entry, double from, double till, bool sortByTime, bool ascending,
                               TEvsGroup *group, TEvsCateg *categ, int maxCount, const std::vector<int> &eventTypes) {
    std::vector<fb::Value> params;
    // The group condition does not depend on the version: skip a database without any of them.
    if (Statement(entry, 0, from, till, false, ascending, group, categ, maxCount, eventTypes, params).empty())
        return false;
    CritSect *cs = entry->DBPair.MainDB->CritSect_;
    // Held until the last row is read. Each way out below has to leave it, which is why errors are
    // caught inside this method.
    EnterCS(cs);
    TDBObject *use = entry->DBPair.GetWorkingDB();
    if (!use) {
        LeaveCS(cs);
        noteFailure(entry, "нет подключения");
        return false;
    }
    const int version = use->Version;
    const std::string sql =
        Statement(entry, version, from, till, sortByTime, ascending, group, categ, maxCount, eventTypes, params);
    // Groups of this database by id, mapped by name onto the configured ones.
    std::unordered_map<int64_t, TEvsGroup *> groupOf;
    // Clients by their stored bytes: the id, the name shown and whether the alias filter takes it.
    struct Client {
        std::string id;
        std::string name;
        bool accepted;
    };
    // This map and groupOf are caches for one call: text conversion and name lookups run once for
    // each distinct client and group id, not for each row.
    std::unordered_map<std::string, Client> clients;
    const size_t before = items_.size();
    // A text column as stored (windows-1251), without a copy; empty for null.
    static const std::string kNone;
    // The reference leads into the statement's current value, so anything needed after the next
    // fetch has to be copied.
    auto raw = [](const fb::Statement &st, int col) -> const std::string & {
        const std::string *t = std::get_if<std::string>(&st.value(col));
        return t ? *t : kNone;
    };
    auto text = [&](const fb::Statement &st, int col) { return platform::fromCp1251(raw(st, col)); };
    try {
        fb::Transaction tr(use->Db(), fb::Access::ReadOnly);
        fb::Statement st(tr, sql);
        for (size_t p = 0; p < params.size(); ++p)
            st.bind(static_cast<int>(p), params[p]);
        st.execute();
        while (st.fetch()) {
            const std::string &storedClient = raw(st, 1);
            auto c = clients.find(storedClient);
            if (c == clients.end()) {
                std::string id = rightTrimmed(platform::fromCp1251(storedClient));
                const TEvsClntAlias *alias = config_.Aliases.FindByIP(id);
                std::string name = alias ? alias->Alias : id;
                // A client without an alias is filtered by its address. The filter works on
                // fetched rows, so rows it drops still count towards maxCount.
                const bool accepted = config_.Aliases.AliasAccepted(name);
                c = clients.emplace(storedClient, Client{std::move(id), std::move(name), accepted}).first;
            }
            if (!c->second.accepted)
                continue;
            TEvsEvent &e = *items_.emplace_back(std::make_unique<TEvsEvent>());
            e.DB = entry;
            const int64_t gid = st.getInt(0);
            auto g = groupOf.find(gid);
            if (g == groupOf.end()) {
                // The id leads to the database's own group and its name to the configured one. If
                // either is missing, a null is remembered and the event has no Group.
                const TEvsGroup *own = entry->Categs.FindGroupById(static_cast<int>(gid));
                g = groupOf.emplace(gid, own ? config_.Categs.FindGroupByName(own->Name) : nullptr).first;
            }
            e.Group = g->second;
            e.Time = dateTimeOf(st.getDate(2), st.getTime(3));
            e.ClientId = c->second.id;
            e.ClientName = c->second.name;
            e.Text = text(st, 4);
            if (version > 0) {
                e.UserName = text(st, 5);
                e.EventType = st.isNull(6) ? 0 : static_cast<int>(st.getInt(6));
                e.AlarmGUID = raw(st, 7);
                // Only types 14 and 15 take a cipher. For 15 the text is split at the first bar:
                // "A|B|C" gives the head A and the cipher B|C, and without a bar the whole text is
                // the cipher.
                if (!st.isNull(8) && (e.EventType == 14 || e.EventType == 15)) {
                    std::string cipher = text(st, 8);
                    if (e.EventType == 14) {
                        e.Cipher = std::move(cipher);
                    } else if (size_t bar = cipher.find('|'); bar != std::string::npos) {
                        e.CipherHead = cipher.substr(0, bar);
                        e.Cipher = cipher.substr(bar + 1);
                    } else {
                        e.Cipher = std::move(cipher);
                    }
                }
                // The flag keeps a missing value apart from a real 0.
                e.HasValue = !st.isNull(9);
                if (e.HasValue)
                    e.Value = static_cast<float>(st.getDouble(9));
                e.Priority = st.isNull(10) ? 0 : static_cast<int>(st.getInt(10));
                e.Acked = !st.isNull(11) && st.getInt(11) == 1;
                // Time and user of the acknowledgement are read only for an acknowledged event.
                if (e.Acked) {
                    if (!st.isNull(12))
                        e.AckTime = fb::dateTimeOfTimestamp(st.getTimestamp(12));
                    e.AckUser = text(st, 13);
                }
            }
            if (version > 1) {
                // Null columns leave the fields as they are in a new event.
                if (!st.isNull(14))
                    e.StationId = static_cast<uint8_t>(st.getInt(14));
                if (!st.isNull(15))
                    e.PasspType = static_cast<uint8_t>(st.getInt(15));
                if (!st.isNull(16))
                    e.GroupId = static_cast<uint8_t>(st.getInt(16));
                if (!st.isNull(17))
                    e.PasspId = static_cast<uint16_t>(st.getInt(17));
                if (!st.isNull(18))
                    e.PasspTime = fb::dateTimeOfTimestamp(st.getTimestamp(18));
            }
        }
        tr.commit();
        // A complete read takes the database off the failing list, so its next failure is logged
        // again.
        failing_.erase(std::remove(failing_.begin(), failing_.end(), entry), failing_.end());
    } catch (const std::exception &e) {
        // What was read stays; the other databases are still read.
        noteFailure(entry, e.what());
    }
    LeaveCS(cs);
    return items_.size() > before;
}

void TListEvents::noteFailure(const TDBEvents *entry, const std::string &text) {
    // Logs a database once until a read succeeds, so repeated loads during an outage do not fill
    // the log with the same warning.
    if (std::find(failing_.begin(), failing_.end(), entry) != failing_.end())
        return;
    failing_.push_back(entry);
    platform::log::warning("События БД \"" + entry->Name + "\" не прочитаны: " + text);
}

// One match is enough: with both arguments given, all events of the database and all events of the
// group go, not just those in both. A null argument matches nothing, so events without a group are
// not removed by a null group.
void TListEvents::RemoveEvents(TDBEvents *db, TEvsGroup *group) {
    if (!db && !group)
        return;
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [&](const std::unique_ptr<TEvsEvent> &e) {
                                    return (db && e->DB == db) || (group && e->Group == group);
                                }),
                 items_.end());
}

void TListEvents::Clear() {
    items_.clear();
    // clear() alone keeps the array's memory; this asks for it to be given back after a large
    // list.
    items_.shrink_to_fit();
}

// Sorts pairs of time and old position, then moves the events into the new order. The sort is
// stable both ways, so events of equal time keep their order. Times 5, 3, 5 give positions 1, 0, 2
// ascending and 0, 2, 1 descending.
void TListEvents::SortByTime(bool ascending) {
    // The times side by side (sorting through the pointers would miss the cache at every step).
    std::vector<std::pair<double, uint32_t>> keys(items_.size());
    for (size_t i = 0; i < items_.size(); ++i)
        keys[i] = {items_[i]->Time, static_cast<uint32_t>(i)};
    using K = std::pair<double, uint32_t>;
    if (ascending)
        std::stable_sort(keys.begin(), keys.end(), [](const K &a, const K &b) { return a.first < b.first; });
    else
        std::stable_sort(keys.begin(), keys.end(), [](const K &a, const K &b) { return a.first > b.first; });
    std::vector<std::unique_ptr<TEvsEvent>> sorted(items_.size());
    // Each old position occurs exactly once in keys, so no event is moved twice or lost.
    for (size_t i = 0; i < keys.size(); ++i)
        sorted[i] = std::move(items_[keys[i].second]);
    items_ = std::move(sorted);
}

} // namespace evs
