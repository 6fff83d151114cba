#pragma once
// The event model: events databases, categories and groups, client aliases, stations and zones
// of a project, and their persistent form JEvents\JEvents.xml.
#include "Tdatabaseobject.h"

#include <QDate>
#include <QUuid>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace evs {

constexpr int kDefaultColor = -2147483640;    // window text
constexpr int kDefaultBkColor = -2147483643;  // window
extern const char *const kNewGroupsCategName; // "Новые группы событий"

// Group icons: complete .ico files; a group keeps an index into the list.
using TIconList = std::vector<std::string>;
// True when the bytes are an icon that can be loaded.
bool isLoadableIcon(const std::string &ico);

class TEvsCateg;

struct TEvsGroup {
    int Id = 0;
    std::string Name;
    std::string Descrp;
    TEvsCateg *Categ = nullptr;
    int IconIndex = -1;
    bool Italic = false, Bold = false, Underline = false;
    int Color = kDefaultColor;
    int BkColor = kDefaultBkColor;
    bool NotWrite = false;
    bool Checked = false;
};

class TListEvsGroups {
  public:
    TEvsGroup *Add(TEvsCateg *categ);
    size_t Count() const { return items_.size(); }
    TEvsGroup *operator[](size_t i) const { return items_[i].get(); }
    TEvsGroup *FindByName(const std::string &name) const;
    TEvsGroup *FindById(int id) const;
    int IndexOf(const TEvsGroup *group) const;
    // Takes a group out of the list (null when it is not here) and puts one in at a position.
    std::unique_ptr<TEvsGroup> Take(const TEvsGroup *group);
    void Insert(size_t position, std::unique_ptr<TEvsGroup> group);
    int CountChecked(bool value) const;
    int CountNotWrite() const;
    void LoadFromXML(pugi::xml_node groupsNode, TEvsCateg *categ, TIconList &icons);
    void SaveToXML(pugi::xml_node parent, const TIconList &icons) const;

  private:
    std::vector<std::unique_ptr<TEvsGroup>> items_;
};

class TEvsCateg {
  public:
    int Ident = 0;
    std::string Name;
    bool NotWrite = false;
    bool Expanded = false; // shown expanded in the viewer's tree
    TListEvsGroups Groups;
};

class TListEvsCategs {
  public:
    TEvsCateg *Add(const std::string &name);
    size_t Count() const { return items_.size(); }
    TEvsCateg *operator[](size_t i) const { return items_[i].get(); }
    void Clear();
    TEvsCateg *FindByIdent(int ident) const;
    TEvsCateg *FindByName(const std::string &name) const;
    int IndexOf(const TEvsCateg *categ) const;
    // Removes a category with its groups (the category for new groups is then none).
    void Remove(const TEvsCateg *categ);
    void Move(size_t from, size_t to);
    TEvsGroup *FindGroupByName(const std::string &name) const;
    TEvsGroup *FindGroupById(int id) const;
    std::string NewCategName() const;

    // Reads EvsCategs below the node; the category marked CategForNewGroups (the last one) becomes
    // the category for new groups; icons are appended to the list.
    void LoadFromXML(pugi::xml_node parent, TIconList &icons);
    void SaveToXML(pugi::xml_node parent, const TIconList &icons) const;
    // The built-in default categories and groups; a failure is shown in an error box.
    bool LoadDefaults(TIconList &icons);
    // Adds every group of another list whose name is not here yet (see MergeDBGroups of TDBEvents).
    void MergeGroups(const TListEvsCategs &source, const TEvsCateg *sourceNewGroups, const TIconList &sourceIcons,
                     TIconList &icons);
    // The groups of a database entry (read by LoadCategsFromDB) merged into this list.
    void MergeDBGroups(const class TDBEvents &dbEntry, TIconList &icons);

    TEvsCateg *CategForNewGroups = nullptr;

  private:
    std::vector<std::unique_ptr<TEvsCateg>> items_;
};

struct TDBArchiveCfg {
    bool ServerIsStation = true;
    int ServerStationId = 0;
    std::string Server;
    std::string Folder;
    std::string User;
    std::string Password;
    bool ReadOnly = true;
    int Cyclicity = 2;
    int DelayHours = 1;
    int NextStartDate = 0;
    bool LimitStorage = false;
    int StorageMonths = 12;

    // today: the day the settings are made (default: the current date).
    void SetDefaults(const std::string &projectFolder, int localStation, const QDate &today = {});
    void ReadXML(pugi::xml_node node);
    void WriteXML(pugi::xml_node node) const;
};

class TDBEvents {
  public:
    TDBEvents(const std::string &projectFile, int localStation);

    QUuid GUID;
    std::string Name;
    bool AutoCreate = false;
    TDataBaseObject DBPair;
    TListEvsCategs Categs;
    TEvsCateg *NewGroupsCateg = nullptr;
    TIconList Icons;
    bool CreateArchives = false;
    TDBArchiveCfg ArchiveCfg;
    bool Checked = false;

    // Categories and groups stored in a database (db null: the pair's working database).
    void LoadCategsFromDB(TDBObject *db);
    // Groups listed in [UnwrittenGroups] of the legacy Events.ini become NotWrite.
    void LoadUnwrittenGroups();

    void ReadXML(pugi::xml_node dbNode, bool *isDefault);
    void WriteXML(pugi::xml_node dbNode, bool isDefault) const;

  private:
    std::string projectFile_;
};

class TListDBEvents {
  public:
    TDBEvents *Add(const std::string &projectFile, int localStation);
    size_t Count() const { return items_.size(); }
    TDBEvents *operator[](size_t i) const { return items_[i].get(); }
    void Clear();
    void LoadFromXML(pugi::xml_node parent, const std::string &projectFile, int localStation);
    void SaveToXML(pugi::xml_node parent) const;
    // One entry from the legacy Events.ini (new GUID, name "БД событий", the default database).
    TDBEvents *LoadFromEventsIni(const std::string &projectFile, int localStation);
    TDBEvents *FindByGUID(const QUuid &guid) const;
    int IndexOf(const TDBEvents *db) const;
    // Removes an entry (not the default one).
    void Remove(const TDBEvents *db);
    void Move(size_t from, size_t to);
    std::string NewDBName() const;
    int CheckedCount() const;

    TDBEvents *DefaultDB = nullptr;

  private:
    std::vector<std::unique_ptr<TDBEvents>> items_;
};

struct TEvsClntAlias {
    std::string IPAddr;
    std::string Alias;
    bool Checked = false;
};

class TListEvsClntAlias {
  public:
    std::vector<TEvsClntAlias> Items;
    bool Loaded = false;
    void LoadFromXML(pugi::xml_node parent);
    void SaveToXML(pugi::xml_node parent) const;
    void LoadFromEventsIni(const std::string &projectFile);
    TEvsClntAlias *FindByIP(const std::string &ip);
    int CheckedCount() const;
    bool AliasAccepted(const std::string &alias) const;
};

struct TJStation {
    int ID = 0;
    std::string Name;
    TDBEvents *DB = nullptr;
    std::string IPText;
};

class TListJStations {
  public:
    std::vector<TJStation> Items;
    void LoadFromStationsIni(const std::string &projectFile, int localStation, TListDBEvents &dbs);
    bool SaveDBsToStationsIni(const std::string &projectFile, std::string *error = nullptr) const;
    TJStation *FindById(int id);
};

class TListEvsZones;
struct TEvsZone {
    int Kind = 0;
    int StationId = -1;
    int GroupId = 0;
    std::string Name;
    int Tag = -1;
    bool Checked = false;
    std::unique_ptr<TListEvsZones> Children;
    void SetChecked(bool value);
};

// The parameter picker's tree as the zone builder walks it.
struct ZonePicker {
    struct Group {
        std::string name;
        uint8_t kind;
        uint8_t number;
        int32_t tag;
    };
    std::function<int(std::vector<Group> &)> enumGroups; // 0 on success
    std::function<int(int down, const std::string &name)> changeBrowsePosition;
};

class TListEvsZones {
  public:
    std::vector<std::unique_ptr<TEvsZone>> Items;
    void BuildZoneTree(ZonePicker &picker, int stationId);
    // The first entry of kind 3 or 4 with both ids, depth first, or none.
    TEvsZone *FindZone(int stationId, int zoneId) const;
};

// One loaded event (TListEvents owns it). Times are UTC date-times.
struct TEvsEvent {
    TDBEvents *DB = nullptr;
    TEvsGroup *Group = nullptr; // the configured group of the row's group name, or none
    double Time = 0;
    std::string ClientId;
    std::string ClientName;
    std::string Text;
    std::string UserName;
    int EventType = 0;
    std::string AlarmGUID;
    bool HasValue = false;
    float Value = 0;
    int Priority = 0;
    bool Acked = false;
    double AckTime = 0;
    std::string AckUser;
    uint8_t StationId = 255, PasspType = 255, GroupId = 255;
    uint16_t PasspId = 65535;
    double PasspTime = 0;
    std::string CipherHead;
    std::string Cipher;
};

class TEvsConfig;

// The loaded events of the checked databases, groups, zones, clients and event types.
class TListEvents {
  public:
    explicit TListEvents(TEvsConfig &config) : config_(config) {}

    size_t Count() const { return items_.size(); }
    const TEvsEvent &operator[](size_t i) const { return *items_[i]; }

    // Reads the events of every checked database (or of db, group or categ only, appended).
    // from, till: UTC date-times, the time condition applies when both are above 0 (inclusive
    // at whole seconds). maxCount above 0 limits each database's answer; eventTypes empty: all.
    // A database that cannot be read contributes nothing: one log line when it starts failing.
    void Load(double from, double till, bool sortByTime, bool ascending, TDBEvents *db = nullptr,
              TEvsGroup *group = nullptr, TEvsCateg *categ = nullptr, int maxCount = 0,
              const std::vector<int> &eventTypes = {});
    // Drops the events of the database and those of the group (either may be none); the others
    // keep their order.
    void RemoveEvents(TDBEvents *db, TEvsGroup *group);
    void Clear();
    // Sorts by event time; equal times keep their order.
    void SortByTime(bool ascending);

    // The statement Load runs on a database of the given schema version (for tests and the log),
    // or empty when the database has none of the requested groups. Parameters go to params.
    std::string Statement(TDBEvents *entry, int version, double from, double till, bool sortByTime, bool ascending,
                          TEvsGroup *group, TEvsCateg *categ, int maxCount, const std::vector<int> &eventTypes,
                          std::vector<fb::Value> &params) const;

  private:
    bool readDatabase(TDBEvents *entry, double from, double till, bool sortByTime, bool ascending, TEvsGroup *group,
                      TEvsCateg *categ, int maxCount, const std::vector<int> &eventTypes);
    void noteFailure(const TDBEvents *entry, const std::string &text);
    TEvsConfig &config_;
    // One object per event: sorting and removing move pointers, not events.
    std::vector<std::unique_ptr<TEvsEvent>> items_;
    std::vector<const TDBEvents *> failing_;
};

// The module-wide configuration of one process.
class TEvsConfig {
  public:
    explicit TEvsConfig(const std::string &projectFile);

    std::string ProjectFile;
    std::string ConfigPath; // project folder + "JEvents/JEvents.xml"
    TListDBEvents DBs;
    TListEvsCategs Categs;
    TIconList Icons;
    TListJStations Stations;
    TListEvsClntAlias Aliases;
    TListEvsZones Zones;
    TListEvents Events{*this};
    int LocalStationId = 0;
    bool ConvertedFromEventsIni = false;

    // Throws on a parse error of JEvents.xml.
    void LoadEvsConfig();
    // Writes JEvents.xml (temporary file and rename, the previous one kept as JEvents.~xml, mode 0640)
    // and the stations' database assignment. False with the error text on failure.
    bool SaveEvsConfig(std::string *error = nullptr);
    // The document text that SaveEvsConfig writes.
    std::string ConfigXml() const;
};

// The module-wide configuration of the process (the viewer's and the tools' single instance).
TEvsConfig *CreateEvsLists(const std::string &projectFile);
void FreeEvsLists();
TEvsConfig *EvsConfig();
void LoadEvsConfig();
bool SaveEvsConfig(std::string *error = nullptr);

// Icon hex helpers of JEvents.xml.
std::string BytesToHex(const std::string &bytes);
std::string HexToBytes(const std::string &text);

// GUID in registry form, upper case with braces.
std::string guidText(const QUuid &guid);
QUuid guidFromText(const std::string &text);

// The default categories and groups as the XML document the program carries.
std::string defaultEventsXml();
// The 16x16 16-colour icons of the default groups (318 bytes each).
std::string defaultIcon(int index);

} // namespace evs
