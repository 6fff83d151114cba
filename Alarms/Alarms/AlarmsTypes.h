#pragma once
// The alarm configuration of a station and its file Alarms.xml: the station is the root group,
// every group has its settings (own or inherited), its alarms (one per passport) and subgroups.
// Shared by the alarm module (which also keeps each alarm's evaluation state here) and the alarm
// configurator. Texts are UTF-8; the file is written in UTF-8 with its declaration and read with or
// without one.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <string>
#include <vector>

#include "CommonUnits/DA_Types.h"

class TVTDXML;
class TParamPicker;
namespace pugi {
class xml_node;
}

namespace alarms {

// Passport key: station, passport type, group, passport number.
struct TPasspKey {
    uint8_t StId = 0;
    uint8_t Type = 1;
    uint8_t GrId = 0;
    uint16_t PsId = 0;

    TPasspHead Head() const { return TPasspHead{StId, Type, GrId, PsId}; }
    static TPasspKey FromHead(const TPasspHead &h) { return TPasspKey{h.StationID, h.PasspType, h.GroupID, h.PasspID}; }
    // Station, type and number equal; for the controller types 222 and 223 also the group.
    bool Same(const TPasspKey &other) const { return samePassport(Head(), other.Head()); }
    bool operator==(const TPasspKey &o) const {
        return StId == o.StId && Type == o.Type && GrId == o.GrId && PsId == o.PsId;
    }
};

// Settings of one analog zone.
struct AnalogProps {
    bool Enbl = true;
    std::string Txt = "%t (%n)";
    bool operator==(const AnalogProps &) const = default;
};

// Blocking rule (LckTyp).
enum : uint8_t { lckWhileZero = 0, lckWhileNonZero = 1, lckNone = 2 };
// Discrete rule (DsAlrm).
enum : uint8_t { dsAlarmOnOff = 0, dsAlarmOnOn = 1, dsSwitch = 2 };

// Settings of a group (the element Cfg).
struct TGroupCfg {
    bool Enbl = true;
    uint8_t LckTyp = lckNone;
    TPasspKey LckPsp;
    uint8_t DsAlrm = dsSwitch;
    bool Evnt = true;
    bool Send = true;
    uint8_t Type = 1; // 1 alarm, 0 message
    bool Auto = false;
    bool SmsNotify = false;   // memory only
    bool EMailNotify = false; // memory only
    uint8_t Prior = 3;
    bool DsEnbl = true;
    bool NEnbl = false;
    bool TxtEnbl = true;
    std::string DsTxt = "%t (%n)";
    std::string DsTxtV0 = "Отключено";
    std::string DsTxtV1 = "Включено";
    std::string NTxt = "%t (%n)";
    AnalogProps VAU{true, "%t (%n)"};
    AnalogProps VPU{false, "%t (%n)"};
    AnalogProps NPU{false, "%t (%n)"};
    AnalogProps NAU{true, "%t (%n)"};
    std::string TxtMess = "%t (%n)";

    // The navigator stands on the Cfg element; missing keys keep their values.
    void ReadXml(TVTDXML &nav);
    void WriteXml(pugi::xml_node &node) const;
    bool operator==(const TGroupCfg &) const = default;
};

class TGroup;
class TStation;
class TJLPassp;    // the configurator's passport tree entry
class TPasspGroup; // and its groups
class TPasspIndex; // and its index by passport

// One configured alarm (the element Alarm) with the passport's data and its evaluation state.
class TAlarm {
  public:
    explicit TAlarm(TGroup *group) : Group(group) {}
    ~TAlarm(); // unbinds its passport-tree entry
    TAlarm(const TAlarm &) = delete;
    TAlarm &operator=(const TAlarm &) = delete;

    TPasspKey Key;
    uint8_t ValTyp = 0; // 1 analog, 2 discrete, 3 text; 0 until known
    std::string TypNam;
    std::string Cphr;
    std::string Nam;
    TGroup *Group;
    TJLPassp *PasspEntry = nullptr; // configurator only

    // Evaluation state (alarm module).
    float LastAnalog = 0;
    bool LastDiscrete = false;
    std::string LastText;
    bool FirstPass = true;
    std::string CurText;
    float Pma = 0, Pmi = 0; // warning borders
    float Ama = 0, Ami = 0; // alarm borders
    std::string Units;
    int32_t LastCode = 0;
    bool AlarmBordersSet = false;
    bool WarnBordersSet = false;

    void ReadXml(TVTDXML &nav);
    void WriteXml(pugi::xml_node &node) const;
    // Names, value kind (and, in the module, unit and borders) from the parameter picker; the
    // values read from the file stay when the picker is missing or does not know the passport.
    bool RefreshFromPicker(TParamPicker *picker);
};

using TAlarmList = std::vector<std::unique_ptr<TAlarm>>;
using TGroupList = std::vector<std::unique_ptr<TGroup>>;

class TGroup {
  public:
    // A group below parent, with a copy of the parent's stored settings; the defaults without one.
    explicit TGroup(TGroup *parent);
    virtual ~TGroup() = default;
    TGroup(const TGroup &) = delete;
    TGroup &operator=(const TGroup &) = delete;

    std::string Name;
    TStation *Station;
    TGroup *Parent;
    bool OwnCfg = false;
    TGroupCfg Cfg;
    TAlarmList Alarms;
    TGroupList Groups;
    bool Modified = false;

    const TGroupCfg &EffectiveCfg() const;

    // First alarm depth first (own alarms, then each subgroup) of the same passport.
    TAlarm *FindAlarm(const TPasspKey &key) const;
    // Alarms of the subtree in groups whose stored Type is 1, respectively 0.
    int CountAlarms() const;
    int CountMessages() const;
    int AlarmCount() const;
    bool IsModified() const;
    bool HasEmptyName() const;
    // "Группа_<n>" below the root, "<parent name>_<n>" deeper down: the smallest free n.
    void MakeDefaultName();

    TGroup *AddGroup();
    TAlarm *AddAlarm(const TPasspKey &key);

    // The navigator stands on the group's element.
    void ReadXml(TVTDXML &nav);
    // Writes the group into node (the element already made for it); clears Modified.
    void WriteXml(pugi::xml_node &node);
};

// The root group of a station.
class TStation : public TGroup {
  public:
    TStation();

    int32_t StationId = 0;
    std::string Address;
    std::string Folder; // folder of Alarms.xml with its trailing '/'

    // Module build: the alarms of a group whose effective Enbl is false are not loaded, and text
    // passports are recognised through the picker.
    bool ModuleBuild = false;
    TParamPicker *Picker = nullptr;
    // Configurator: alarms read are linked to their passports of this tree (through its index
    // when one is given).
    const TPasspGroup *PasspTree = nullptr;
    const TPasspIndex *PasspIndex = nullptr;

    std::string FileName() const { return Folder + "Alarms.xml"; }
    // Reads Folder + "Alarms.xml" when it exists; raises on a file that cannot be parsed.
    void Load(TVTDXML &nav);
    // Writes Folder + "Alarms.xml" (folders created, the file replaced safely); raises on failure.
    void Save();
    // The document Save writes.
    std::string ToXml();

    // Folder of a station's Alarms.xml below a project folder (with its trailing '/'):
    // "Alarms/" for station 0, else "Alarms/Station_<id>/".
    static std::string StationFolder(const std::string &projectFolder, int32_t stationId);
};

// ---- Passport tree of the configurator: every passport the parameter picker knows ----

class TPasspGroup;

// One passport of the tree; bound two ways to its alarm.
class TJLPassp {
  public:
    explicit TJLPassp(TPasspGroup *group) : Group(group) {}
    ~TJLPassp();
    TJLPassp(const TJLPassp &) = delete;
    TJLPassp &operator=(const TJLPassp &) = delete;

    TPasspKey Key;
    std::string Cipher = "Шифр неизвестен";
    uint8_t ValueKind = 0;
    TPasspGroup *Group;
    TAlarm *Alarm = nullptr;
    int32_t ImageIndex = -1;
};

using TListPassports = std::vector<std::unique_ptr<TJLPassp>>;
using TListPasspGroups = std::vector<std::unique_ptr<TPasspGroup>>;

// View modes of the passport tree.
enum : int { pvAll = 0, pvWithAlarm = 1, pvWithoutAlarm = 2 };

class TPasspGroup {
  public:
    explicit TPasspGroup(TPasspGroup *parent) : Parent(parent) {}
    TPasspGroup(const TPasspGroup &) = delete;
    TPasspGroup &operator=(const TPasspGroup &) = delete;

    std::string Name;
    TListPassports Passports;
    TListPasspGroups Groups;
    TPasspGroup *Parent;
    int32_t ImageIndex = -1;

    // Fills the group from the picker's current browse position, subgroups recursively.
    void Fill(TParamPicker &picker);
    TJLPassp *FindPassp(const TPasspKey &key) const;
    int ChildCount() const { return static_cast<int>(Groups.size() + Passports.size()); }
    // Station of the first passport depth first; -1 without passports.
    int FirstStationId() const;
    bool HasMatching(int mode) const;
    bool IsGroupShown(int mode) const;
    bool HasShownChildren(int mode) const;
    void CollectPassports(std::vector<TJLPassp *> &list, int mode) const;
};

// The passports of a tree by passport: for every key the passport that FindPassp finds (the first
// met depth first), in constant time.
class TPasspIndex {
  public:
    TPasspIndex() = default;
    explicit TPasspIndex(const TPasspGroup &root) { Build(root); }
    void Build(const TPasspGroup &root);
    TJLPassp *Find(const TPasspKey &key) const;
    size_t Size() const { return map_.size(); }

  private:
    void Add(const TPasspGroup &group);
    std::unordered_map<uint64_t, TJLPassp *> map_;
};

// The tree of every passport of the picker; null (and error set) when building it failed, after
// "Ошибка при построении дерева паспортов:\n" + the reason went to report (an error box without one).
std::unique_ptr<TPasspGroup> BuildPasspTree(TParamPicker &picker, std::string *error = nullptr,
                                            const std::function<void(const std::string &)> &report = {});
// Binds a passport into group (list is group.Alarms): its alarm moves there, or a new alarm is made.
TAlarm *BindPassport(TAlarmList &list, TJLPassp &passport, TGroup &group);

} // namespace alarms
