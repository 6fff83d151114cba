/*
 * Moves a station's tree of alarm groups between memory and its XML file, and builds the tree of
 * passports that the alarms are bound to. Reading walks the document with one shared cursor: a
 * reader steps down to an element, reads its children and climbs back, so that the next reader
 * starts from the expected place. Writing builds a complete pugixml document first and then
 * replaces the file with it. A bound alarm and its passport entry point at each other without
 * owning each other, and each destructor clears the partner's pointer, so either tree may go
 * first. The passport index borrows pointers into the passport tree, so it must be built after the
 * tree is filled and rebuilt when entries are removed.
 */
#include "AlarmsTypes.h"

#include "CommonUnits/ParamPickerdll.h"
#include "CommonUnits/VTDXML.h"
#include "Platform/Cp1251.h"
#include "Platform/MessageBox.h"
#include "Platform/SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>

namespace alarms {

namespace {

const char *flagText(bool v) {
    return v ? "True" : "False";
}

void addText(pugi::xml_node &node, const char *name, const std::string &text) {
    node.append_child(name).text().set(text.c_str());
}
void addInt(pugi::xml_node &node, const char *name, int value) {
    node.append_child(name).text().set(std::to_string(value).c_str());
}
void addFlag(pugi::xml_node &node, const char *name, bool value) {
    addText(node, name, flagText(value));
}

// Keeps the low 8 bits instead of clamping: 256 becomes 0 and -1 becomes 255.
uint8_t byteOf(int32_t v) {
    return static_cast<uint8_t>(v & 0xFF);
}

// Reads the passport key elements of the element under the cursor.
void readKey(TVTDXML &nav, TPasspKey &key) {
    key.StId = byteOf(nav.ChildAsInt("StId", key.StId));
    key.Type = byteOf(nav.ChildAsInt("Type", key.Type));
    key.GrId = byteOf(nav.ChildAsInt("GrId", key.GrId));
    // Stored as a signed 16-bit number; the low 16 bits count.
    key.PsId = static_cast<uint16_t>(nav.ChildAsInt("PsId", static_cast<int16_t>(key.PsId)) & 0xFFFF);
}

void writeKey(pugi::xml_node &node, const TPasspKey &key) {
    addInt(node, "StId", key.StId);
    addInt(node, "Type", key.Type);
    addInt(node, "GrId", key.GrId);
    // Written signed to match readKey: number 40000 goes out as -25536, and the mask on reading
    // turns it back into 40000.
    addInt(node, "PsId", static_cast<int16_t>(key.PsId));
}

void readZone(TVTDXML &nav, const char *name, AnalogProps &zone) {
    // Relies on a failed ToElement leaving the cursor in place. Climbing to the parent after a
    // failure would put it one level too high for the fields read next.
    if (!nav.ToElement(FIRST_CHILD, name))
        return;
    zone.Enbl = nav.ChildAsBool("Enbl", zone.Enbl);
    zone.Txt = nav.ChildAsTxt("Txt", zone.Txt);
    nav.ToElement(PARENT_);
}

void writeZone(pugi::xml_node &node, const char *name, const AnalogProps &zone) {
    pugi::xml_node z = node.append_child(name);
    addFlag(z, "Enbl", zone.Enbl);
    addText(z, "Txt", zone.Txt);
}

} // namespace

// Each field is passed as its own default. Since a new group starts with a copy of its parent's
// settings, an element absent from a subgroup's Cfg ends up with the parent's value, not the
// built-in one.
void TGroupCfg::ReadXml(TVTDXML &nav) {
    DsAlrm = byteOf(nav.ChildAsInt("DsAlrm", DsAlrm));
    DsTxt = nav.ChildAsTxt("DsTxt", DsTxt);
    DsTxtV0 = nav.ChildAsTxt("DsTxtV0", DsTxtV0);
    DsTxtV1 = nav.ChildAsTxt("DsTxtV1", DsTxtV1);
    DsEnbl = nav.ChildAsBool("DsEnbl", DsEnbl);
    Evnt = nav.ChildAsBool("Evnt", Evnt);
    Send = nav.ChildAsBool("Send", Send);
    Type = byteOf(nav.ChildAsInt("Type", Type));
    Auto = nav.ChildAsBool("Auto", Auto);
    Prior = byteOf(nav.ChildAsInt("Prior", Prior));
    LckTyp = byteOf(nav.ChildAsInt("LckTyp", LckTyp));
    if (nav.ToElement(FIRST_CHILD, "LckPsp")) {
        readKey(nav, LckPsp);
        nav.ToElement(PARENT_);
    }
    readZone(nav, "VAU", VAU);
    readZone(nav, "VPU", VPU);
    readZone(nav, "NPU", NPU);
    readZone(nav, "NAU", NAU);
    NEnbl = nav.ChildAsBool("NEnbl", NEnbl);
    NTxt = nav.ChildAsTxt("NTxt", NTxt);
    TxtEnbl = nav.ChildAsBool("TxtEnbl", TxtEnbl);
    TxtMess = nav.ChildAsTxt("TxtMess", TxtMess);
    Enbl = nav.ChildAsBool("Enbl", Enbl);
}

// The element names must stay the same as those in ReadXml. SmsNotify and EMailNotify are left
// out, so their values do not survive saving and loading.
void TGroupCfg::WriteXml(pugi::xml_node &node) const {
    addInt(node, "DsAlrm", DsAlrm);
    addText(node, "DsTxt", DsTxt);
    addText(node, "DsTxtV0", DsTxtV0);
    addText(node, "DsTxtV1", DsTxtV1);
    addFlag(node, "DsEnbl", DsEnbl);
    addFlag(node, "Evnt", Evnt);
    addFlag(node, "Send", Send);
    addInt(node, "Type", Type);
    addFlag(node, "Auto", Auto);
    addInt(node, "Prior", Prior);
    addInt(node, "LckTyp", LckTyp);
    pugi::xml_node lck = node.append_child("LckPsp");
    writeKey(lck, LckPsp);
    writeZone(node, "VAU", VAU);
    writeZone(node, "VPU", VPU);
    writeZone(node, "NPU", NPU);
    writeZone(node, "NAU", NAU);
    addFlag(node, "NEnbl", NEnbl);
    addText(node, "NTxt", NTxt);
    addFlag(node, "TxtEnbl", TxtEnbl);
    addText(node, "TxtMess", TxtMess);
    addFlag(node, "Enbl", Enbl);
}

// Units and borders are not part of the file; they come from RefreshFromPicker, which the group
// calls after this.
void TAlarm::ReadXml(TVTDXML &nav) {
    readKey(nav, Key);
    ValTyp = byteOf(nav.ChildAsInt("ValTyp", ValTyp));
    TypNam = nav.ChildAsTxt("TypNam", TypNam);
    Cphr = nav.ChildAsTxt("Cphr", Cphr);
    Nam = nav.ChildAsTxt("Nam", Nam);
}

void TAlarm::WriteXml(pugi::xml_node &node) const {
    writeKey(node, Key);
    addInt(node, "ValTyp", ValTyp);
    addText(node, "TypNam", TypNam);
    addText(node, "Cphr", Cphr);
    addText(node, "Nam", Nam);
}

bool TAlarm::RefreshFromPicker(TParamPicker *picker) {
    // Cleared before the first exit, so a failed refresh leaves no borders marked as set, even
    // though the border numbers themselves keep their previous values.
    WarnBordersSet = false;
    AlarmBordersSet = false;
    if (!picker || !picker->Loaded() || !picker->SPGETPASSPORTINFORMATION)
        return false;
    // Just the head is filled in as the question; the value type is read back from the same record
    // after the call.
    TPasspState state{};
    state.Head = Key.Head();
    TPassportInfo info{};
    if (picker->SPGETPASSPORTINFORMATION(&state, &info) == 0)
        return false;
    // The picker's texts are CP1251 and may be null. A null text becomes an empty string and
    // replaces the one read from the file.
    auto text = [](const char *p) { return p ? platform::fromCp1251(p) : std::string(); };
    ValTyp = state.ValueType;
    TypNam = text(info.PasspTypeName);
    Cphr = text(info.Cipher);
    Nam = text(info.ParamName);
    Units = text(info.Units);
    Pma = info.UpPreAlarm;
    Pmi = info.DownPreAlarm;
    Ama = info.UpAlarm;
    Ami = info.DownAlarm;
    // A pair of equal borders counts as not configured: 0 and 0 gives false, 80 and 20 gives true.
    WarnBordersSet = Pma != Pmi;
    AlarmBordersSet = Ama != Ami;
    return true;
}

// The copy of the parent's settings is a snapshot. Later changes to the parent reach this group
// through EffectiveCfg, not through Cfg.
TGroup::TGroup(TGroup *parent) : Station(parent ? parent->Station : nullptr), Parent(parent) {
    if (parent)
        Cfg = parent->Cfg;
}

// Climbs to the nearest group with its own settings, or to the root, whose Cfg counts whatever its
// OwnCfg says. The result refers into that ancestor, so it is valid just as long as the ancestor
// lives.
const TGroupCfg &TGroup::EffectiveCfg() const {
    if (OwnCfg || !Parent)
        return Cfg;
    return Parent->EffectiveCfg();
}

TAlarm *TGroup::FindAlarm(const TPasspKey &key) const {
    for (const auto &a : Alarms)
        if (a->Key.Same(key))
            return a.get();
    for (const auto &g : Groups)
        if (TAlarm *a = g->FindAlarm(key))
            return a;
    return nullptr;
}

int TGroup::CountAlarms() const {
    // Uses the group's stored Type, not the effective one. A Type other than 0 or 1 is counted
    // neither here nor in CountMessages, so the two sums can be smaller than AlarmCount.
    int n = Cfg.Type == 1 ? static_cast<int>(Alarms.size()) : 0;
    for (const auto &g : Groups)
        n += g->CountAlarms();
    return n;
}

int TGroup::CountMessages() const {
    int n = Cfg.Type == 0 ? static_cast<int>(Alarms.size()) : 0;
    for (const auto &g : Groups)
        n += g->CountMessages();
    return n;
}

int TGroup::AlarmCount() const {
    int n = static_cast<int>(Alarms.size());
    for (const auto &g : Groups)
        n += g->AlarmCount();
    return n;
}

// One changed group anywhere below is enough to report the whole branch as changed; WriteXml
// resets the flags group by group.
bool TGroup::IsModified() const {
    if (Modified)
        return true;
    for (const auto &g : Groups)
        if (g->IsModified())
            return true;
    return false;
}

// The group itself is tested too, and ReadXml does not fill the root's name, so a root without a
// name set elsewhere gives true at once.
bool TGroup::HasEmptyName() const {
    if (Name.empty())
        return true;
    for (const auto &g : Groups)
        if (g->HasEmptyName())
            return true;
    return false;
}

void TGroup::MakeDefaultName() {
    if (!Parent)
        return;
    const std::string prefix = Parent->Parent ? Parent->Name + "_" : std::string("Группа_");
    // The group may already be in the parent's list, so its own name is ignored when looking for a
    // free number. With siblings numbered 1 and 3 the result ends in 2. The loop ends because the
    // siblings can occupy just a finite set of numbers.
    for (int n = 1;; ++n) {
        const std::string candidate = prefix + std::to_string(n);
        bool taken = false;
        for (const auto &g : Parent->Groups)
            if (g.get() != this && g->Name == candidate)
                taken = true;
        if (!taken) {
            Name = candidate;
            return;
        }
    }
}

TGroup *TGroup::AddGroup() {
    // The list holds owning pointers, so the returned address stays valid when the vector grows.
    Groups.push_back(std::make_unique<TGroup>(this));
    return Groups.back().get();
}

// Does not look for an existing alarm with the same key; ReadXml relies on this when it adds an
// alarm with a default key and fills it afterwards.
TAlarm *TGroup::AddAlarm(const TPasspKey &key) {
    Alarms.push_back(std::make_unique<TAlarm>(this));
    Alarms.back()->Key = key;
    return Alarms.back().get();
}

// The settings must be read before the alarms and subgroups: EffectiveCfg decides whether alarms
// are loaded, and AddGroup copies Cfg into each new subgroup. Alarms and subgroups are appended to
// those already present, so a second read into the same group doubles them.
void TGroup::ReadXml(TVTDXML &nav) {
    if (Parent)
        Name = nav.AttrValDef("Name", Name);
    OwnCfg = nav.ChildAsBool("OwnCfg", OwnCfg);
    if (OwnCfg && nav.ToElement(FIRST_CHILD, "Cfg")) {
        Cfg.ReadXml(nav);
        nav.ToElement(PARENT_);
    }
    // Only this group's alarms are skipped. Its subgroups are still read below, because one of
    // them may have its own settings with Enbl true.
    const bool loadAlarms = !(Station && Station->ModuleBuild) || EffectiveCfg().Enbl;
    if (loadAlarms && nav.ToElement(FIRST_CHILD, "Alarms")) {
        // Two steps down, first to the list and then to its first item. For an empty list the
        // second step fails, and just the outer climb is needed.
        if (nav.ToElement(FIRST_CHILD)) {
            do {
                TAlarm *a = AddAlarm(TPasspKey{});
                a->ReadXml(nav);
                if (Station && !Station->ModuleBuild && (Station->PasspIndex || Station->PasspTree)) {
                    TJLPassp *p = Station->PasspIndex ? Station->PasspIndex->Find(a->Key)
                                                      : Station->PasspTree->FindPassp(a->Key);
                    if (p) {
                        // A passport holds one alarm, so when two alarms in the file share a
                        // passport the later one takes the link. The earlier alarm must lose its
                        // pointer, or its destructor would clear a link that now belongs to the
                        // later one.
                        if (p->Alarm)
                            p->Alarm->PasspEntry = nullptr;
                        p->Alarm = a;
                        a->PasspEntry = p;
                    }
                }
                // Runs after the file values are in place, so names known to the picker win over
                // stored ones.
                if (Station)
                    a->RefreshFromPicker(Station->Picker);
                if (Station && Station->ModuleBuild) {
                    // Has to follow the refresh, which sets ValTyp itself and would overwrite the
                    // text type chosen here.
                    TParamPicker *picker = Station->Picker;
                    if (picker && picker->Loaded() && picker->ISSTRINGPASSPORT) {
                        TPasspState s{};
                        s.Head = a->Key.Head();
                        if (picker->ISSTRINGPASSPORT(&s))
                            a->ValTyp = vtText;
                    }
                }
            } while (nav.ToElement(NEXT_SIBLING));
            nav.ToElement(PARENT_);
        }
        nav.ToElement(PARENT_);
    }
    if (nav.ToElement(FIRST_CHILD, "Groups")) {
        if (nav.ToElement(FIRST_CHILD)) {
            do {
                TGroup *g = AddGroup();
                g->ReadXml(nav);
            } while (nav.ToElement(NEXT_SIBLING));
            nav.ToElement(PARENT_);
        }
        nav.ToElement(PARENT_);
    }
}

void TGroup::WriteXml(pugi::xml_node &node) {
    if (!node.attribute("Name"))
        node.append_attribute("Name");
    node.attribute("Name").set_value(Name.c_str());
    addFlag(node, "OwnCfg", OwnCfg);
    // Inherited settings are not written; on loading, the group gets them again as a copy from its
    // parent.
    if (OwnCfg) {
        pugi::xml_node cfg = node.append_child("Cfg");
        Cfg.WriteXml(cfg);
    }
    if (!Alarms.empty()) {
        pugi::xml_node list = node.append_child("Alarms");
        for (const auto &a : Alarms) {
            pugi::xml_node n = list.append_child("Alarm");
            a->WriteXml(n);
        }
    }
    if (!Groups.empty()) {
        pugi::xml_node list = node.append_child("Groups");
        for (const auto &g : Groups) {
            pugi::xml_node n = list.append_child("Grp");
            g->WriteXml(n);
        }
    }
    Modified = false;
}

TStation::TStation() : TGroup(nullptr) {
    // The base constructor leaves Station null for a group without a parent. It must be set before
    // subgroups are added, since they take the pointer from their parent.
    Station = this;
    OwnCfg = true;
}

// Folder "prj" and station 5 give "prj/Alarms/Station_5/"; an empty project folder gives a
// relative path starting with "Alarms/".
std::string TStation::StationFolder(const std::string &projectFolder, int32_t stationId) {
    std::string folder = projectFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    folder += "Alarms/";
    if (stationId != 0)
        folder += "Station_" + std::to_string(stationId) + "/";
    return folder;
}

// Folder, ModuleBuild, Picker and the passport tree or index must be set beforehand, because
// ReadXml consults them while it creates the alarms. A missing file is not an error and leaves the
// station as it was.
void TStation::Load(TVTDXML &nav) {
    Station = this;
    if (!QFileInfo::exists(QString::fromStdString(FileName())))
        return;
    nav.ParseFile(FileName());
    nav.ToElement(ROOT);
    ReadXml(nav);
}

std::string TStation::ToXml() {
    pugi::xml_document doc;
    doc.load_string("<Alarms/>");
    pugi::xml_node root = doc.document_element();
    WriteXml(root);
    // Added explicitly because pugixml's automatic declaration would not name the encoding; the
    // no-declaration flag on saving suppresses that automatic one.
    pugi::xml_node decl = doc.prepend_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

void TStation::Save() {
    // mkpath also succeeds when the folder already exists, so repeated saves pass here.
    if (!QDir().mkpath(QString::fromStdString(Folder)))
        throw std::runtime_error("Не удалось создать папку " + Folder);
    std::string error;
    if (!platform::replaceFile(FileName(), ToXml(), {}, &error))
        throw std::runtime_error("Не удалось записать файл " + FileName() + ": " + error);
}

// ---- passport tree ----

TAlarm::~TAlarm() {
    if (PasspEntry)
        PasspEntry->Alarm = nullptr;
}

TJLPassp::~TJLPassp() {
    if (Alarm)
        Alarm->PasspEntry = nullptr;
}

namespace {
// A mode outside the three known values matches no passport.
bool fits(const TJLPassp &p, int mode) {
    return mode == pvAll || (mode == pvWithAlarm && p.Alarm) || (mode == pvWithoutAlarm && !p.Alarm);
}
} // namespace

void TPasspGroup::Fill(TParamPicker &picker) {
    int32_t count = 0;
    TPasspState **states = nullptr;
    int32_t *images = nullptr;
    // A failed or empty enumeration is not treated as an error; the group simply gets no passports
    // and its subgroups are still read.
    if (picker.ENUMPASSPORTS(&count, &states, &images) == 0 && count > 0 && states) {
        // Copied first: the picker's arrays live until its next call.
        std::vector<std::pair<TPasspState, int32_t>> found;
        for (int32_t i = 0; i < count; ++i)
            if (states[i])
                found.push_back({*states[i], images ? images[i] : -1});
        for (const auto &[state, image] : found) {
            Passports.push_back(std::make_unique<TJLPassp>(this));
            TJLPassp &p = *Passports.back();
            p.Key = TPasspKey::FromHead(state.Head);
            p.ImageIndex = image;
            TPasspState s{};
            s.Head = state.Head;
            TPassportInfo info{};
            // Nonzero means success here, unlike the enumeration calls, where it is 0. On failure
            // the entry stays in the tree with its default cipher text and value kind 0.
            if (picker.SPGETPASSPORTINFORMATION(&s, &info) != 0) {
                p.Cipher = info.Cipher ? platform::fromCp1251(info.Cipher) : std::string();
                p.ValueKind = s.ValueType;
            }
        }
    }
    int32_t groups = 0;
    TPickerTreeItem *items = nullptr;
    if (picker.ENUMGROUPS2(&groups, &items) != 0 || groups <= 0 || !items)
        return;
    // The subgroups are all recorded before descending into the first one, because the recursive
    // Fill enumerates again and the picker's item array cannot be relied on after that. The start
    // index leaves out groups that were there before this call.
    const size_t first = Groups.size();
    for (int32_t i = 0; i < groups; ++i) {
        Groups.push_back(std::make_unique<TPasspGroup>(this));
        Groups.back()->Name = items[i].Name ? platform::fromCp1251(items[i].Name) : std::string();
        // The picker's image of the group kind (the record's own kind byte is not an image).
        Groups.back()->ImageIndex = items[i].ImageIndex;
    }
    for (size_t i = first; i < Groups.size(); ++i) {
        TPasspGroup &g = *Groups[i];
        // The name goes back to CP1251, the encoding it arrived in. After Fill the browse position
        // must be restored, or the next sibling would be looked up from inside this one. If the
        // step fails, the subgroup stays in the tree without contents.
        if (picker.CHANGEBROWSEPOSITION(1, platform::toCp1251(g.Name).c_str()) == 0) {
            g.Fill(picker);
            picker.CHANGEBROWSEPOSITION(0, nullptr);
        }
    }
}

TJLPassp *TPasspGroup::FindPassp(const TPasspKey &key) const {
    for (const auto &p : Passports)
        if (p->Key.Same(key))
            return p.get();
    for (const auto &g : Groups)
        if (TJLPassp *p = g->FindPassp(key))
            return p;
    return nullptr;
}

// Station 0 is a valid answer, so callers must test for a negative result; a byte-sized StId can
// never produce -1.
int TPasspGroup::FirstStationId() const {
    if (!Passports.empty())
        return Passports.front()->Key.StId;
    for (const auto &g : Groups) {
        const int id = g->FirstStationId();
        if (id >= 0)
            return id;
    }
    return -1;
}

bool TPasspGroup::HasMatching(int mode) const {
    for (const auto &p : Passports)
        if (fits(*p, mode))
            return true;
    for (const auto &g : Groups)
        if (g->HasMatching(mode))
            return true;
    return false;
}

bool TPasspGroup::IsGroupShown(int mode) const {
    // Groups with image 7, 106 or 109 stay visible in each mode, even with no matching passport
    // below them.
    if (mode == pvAll || ImageIndex == 7 || ImageIndex == 106 || ImageIndex == 109)
        return true;
    return HasMatching(mode);
}

bool TPasspGroup::HasShownChildren(int mode) const {
    // Needed besides HasMatching because a direct subgroup can be shown for its image alone.
    for (const auto &g : Groups)
        if (g->IsGroupShown(mode))
            return true;
    return HasMatching(mode);
}

// Appends without clearing the list; the pointers remain owned by the tree.
void TPasspGroup::CollectPassports(std::vector<TJLPassp *> &list, int mode) const {
    for (const auto &p : Passports)
        if (fits(*p, mode))
            list.push_back(p.get());
    for (const auto &g : Groups)
        g->CollectPassports(list, mode);
}

namespace {
// Must treat as equal exactly the keys that TPasspKey::Same does. Station 1, type 2, group 5,
// number 3 packs to hex 0102000300, with the group dropped; for type 222 it is 01DE000305, with
// the group kept in the lowest byte.
uint64_t indexKey(const TPasspKey &k) {
    const bool controller = k.Type == 222 || k.Type == 223;
    return (uint64_t(k.StId) << 32) | (uint64_t(k.Type) << 24) | (uint64_t(k.PsId) << 8) | (controller ? k.GrId : 0);
}
} // namespace

void TPasspIndex::Build(const TPasspGroup &root) {
    map_.clear();
    Add(root);
}

void TPasspIndex::Add(const TPasspGroup &group) {
    // try_emplace keeps the entry already present. Together with visiting own passports before
    // subgroups, this yields the same passport as FindPassp when keys repeat.
    for (const auto &p : group.Passports)
        map_.try_emplace(indexKey(p->Key), p.get());
    for (const auto &g : group.Groups)
        Add(*g);
}

TJLPassp *TPasspIndex::Find(const TPasspKey &key) const {
    auto it = map_.find(indexKey(key));
    return it == map_.end() ? nullptr : it->second;
}

std::unique_ptr<TPasspGroup> BuildPasspTree(TParamPicker &picker, std::string *error,
                                            const std::function<void(const std::string &)> &report) {
    try {
        if (!picker.Loaded())
            throw std::runtime_error(picker.LastError);
        auto root = std::make_unique<TPasspGroup>(nullptr);
        // Fill starts from the current browse position, so the position is reset first; an earlier
        // use of the picker could have left it elsewhere.
        picker.CHANGEBROWSEPOSITION(2, nullptr);
        root->Fill(picker);
        return root;
    } catch (const std::exception &e) {
        const std::string text = std::string("Ошибка при построении дерева паспортов:\n") + e.what();
        if (error)
            *error = text;
        // An empty function tests false, so a caller that passes no report gets the message box.
        if (report)
            report(text);
        else
            platform::showMessageBox(QString::fromUtf8("Ошибка"), QString::fromStdString(text));
        return nullptr;
    }
}

TAlarm *BindPassport(TAlarmList &list, TJLPassp &passport, TGroup &group) {
    if (TAlarm *a = passport.Alarm) {
        // Taken before the alarm's Group changes below, since this is how its present owner is
        // found. That works only while Group and the owning list agree, so list must belong to
        // group.
        TAlarmList &from = a->Group->Alarms;
        if (&from != &list) {
            for (auto it = from.begin(); it != from.end(); ++it)
                if (it->get() == a) {
                    // Moving the owning pointer leaves the alarm at the same address, so its
                    // passport link stays valid. The emptied slot is erased, and the loop must
                    // stop there because erase invalidates the iterator.
                    list.push_back(std::move(*it));
                    from.erase(it);
                    break;
                }
        }
        a->Group = &group;
        return a;
    }
    list.push_back(std::make_unique<TAlarm>(&group));
    TAlarm *a = list.back().get();
    // The key is needed before the refresh, which looks the passport up by it. Value type and
    // cipher taken from the passport remain when the picker cannot answer.
    a->Key = passport.Key;
    a->ValTyp = passport.ValueKind;
    a->Cphr = passport.Cipher;
    a->RefreshFromPicker(group.Station ? group.Station->Picker : nullptr);
    a->PasspEntry = &passport;
    passport.Alarm = a;
    return a;
}

} // namespace alarms
