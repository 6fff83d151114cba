#pragma once
// The archive configuration of a project: stations, their archive databases, groups and
// parameters, with the readers and writers of JLogger/[Station_<id>/]DBList.xml and the
// per-database settings files <GUID>.xml. Used by the archive logger, the archive reader and
// the archive configurator. Texts are UTF-8 inside.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Guid.h"
#include "Platform/InstallSettings.h"

namespace pugi {
class xml_node;
}

class TJStation;
class TJDB;
class TDBGroup;
class TJLgPassport;
class TPasspGroup;
class TParamPicker;

// Kinds of archive database (element Type).
enum : uint8_t { dbkOrdinary = 0, dbkBackLoading = 1, dbkMetering = 2, dbkDerived = 3, dbkManual = 4 };

// Every byte of the windows-1251 form XORed with the system's key; the same call restores it.
std::string ScrambleCfgPassword(const std::string &text);

// Caption prefix and message routine of the configurator; the logger and the reader install
// none and read the texts from the load results instead.
using TConfigMessageHandler = std::function<int(const std::string &text, const std::string &caption, int flags)>;
void SetConfigMessageHandler(TConfigMessageHandler handler);
int ShowConfigMessage(const std::string &text, const std::string &caption, int flags);

struct TPasspKey {
    uint8_t StId = 0;
    uint8_t Type = 1;
    uint8_t GrId = 0;
    uint16_t PsId = 0;
};

struct TScheduleItem {
    uint8_t Day = 1;
    double Time = 0; // time of day in days
};

struct TWrOnScheduleCfg {
    uint8_t Type = 0; // 0 daily, 1 weekly, 2 monthly
    std::vector<TScheduleItem> Items;
};

// Write settings of a database or a group.
struct TDBGroupCfg {
    // Back-loading.
    int32_t MaxDepthMonths = 1, MaxDepthDays = 0, MinDepthHours = 0;
    bool UseStep = true;
    int32_t StepMonths = 0, StepDays = 0, StepHours = 1;
    bool GroupRead = false;
    // Periodic writing.
    bool WrOnPeriod = true;
    int32_t PeriodMsec = 1000;
    bool WrOnlyChanges = true;
    double PeriodSensitivity = 1.0; // element Sensitivity of WrOnPeriodCfg
    bool CompareTime = false;
    bool UseMaxPeriod = false;
    int32_t MaxPeriodSecs = 600;
    bool RdUseDelay = true;
    int32_t RdDelayMins = 3, RdPeriodMins = 10;
    // Schedule.
    bool WrOnSchedule = false;
    TWrOnScheduleCfg Schedule;
    // Edges of a passport.
    bool WrOnEdge = false;
    TPasspKey EdgePassp;
    bool OnLeadingEdge = true, OnFallingEdge = false, OnToError = false, OnFromError = false;
    // On change.
    bool WrOnChanges = false;
    double ChangesSensitivity = 0.0; // element Sensitivity of WrOnChangesCfg
    bool IgnrSmTm = false;
    // Controlling passport.
    bool WrOnDiscr = false;
    TPasspKey DiscrPassp;
    bool WrUnderOne = true;
    bool NotWrite = false;
    // Derived databases.
    int32_t Per = 10;
    uint8_t PerType = 1;
    bool UseDelay = false;
    int32_t DelayMins = 5;
    bool Handling = false;
    uint8_t HandlingType = 3;
    int32_t HandlingInt = 1;
    uint8_t HandlingIntType = 2;
    bool TimeBeg = true;
    bool Scaling = false;
    double ScalingX = 1.0;
    bool Shift = false;
    double ShiftX = 0.0;

    void SaveToXML(pugi::xml_node node, uint8_t dbType) const;
    void LoadFromXML(const pugi::xml_node &node, uint8_t dbType);
};

// Connection of a main or reserve database file.
struct TDBIBCfg {
    bool ServerIsStation = true;
    int32_t ServerStationId = 0;
    std::string ServerName;
    std::string FileName;
    std::string UserName = install::adminUser();
    std::string Password = install::adminPassword(); // clear in memory

    // Station address, ServerName, or "LocalHost".
    std::string ServerAddress(const std::string &projectFolder) const;
    // ServerAddress + ":" + file; empty when either is empty.
    std::string ConnectionString(const std::string &projectFolder) const;
    // The file as this computer opens it: the bare path (embedded engine) when the server is
    // this computer, else the connection string. Empty when it cannot be formed.
    std::string ClientConnectionString(const std::string &projectFolder, int32_t localStationId) const;
    // File path on the server's file system (project-relative names resolved).
    std::string FilePath(const std::string &projectFolder) const;

    void SaveToXML(pugi::xml_node node) const;
    void LoadFromXML(const pugi::xml_node &node);
};

struct TDBArchiveCfg {
    bool ServerIsStation = true;
    int32_t ServerStationId = 0;
    std::string Server;
    std::string Folder;
    std::string User = install::adminUser();
    std::string Password = install::adminPassword();
    bool ReadOnly = true;
    uint8_t Cyclicity = 2;
    int32_t DelayHours = 1;
    double NextStartDate = 0; // TDateTime, whole days
    bool LimitStorage = false;
    int32_t StorageMonths = 12;

    // Start of the archiving period that contains the date.
    double PeriodStart(double date) const;
    void SaveToXML(pugi::xml_node node) const;
    void LoadFromXML(const pugi::xml_node &node);
};

class TDBParam {
  public:
    int32_t ParID = 0;
    TPasspKey Key;
    uint8_t ValType = 0;
    std::string TypeName, Cipher, Name;
    std::string ZoneName; // not stored
    TJDB *DB = nullptr;
    TDBGroup *Group = nullptr;
    TJLgPassport *Passport = nullptr; // catalogue passport, none when not found

    TDBParam() = default;
    TDBParam(const TDBParam &) = default;
    TDBParam &operator=(const TDBParam &) = default;
    ~TDBParam(); // clears the passport's link when it points here
    // Value type, texts and zone name from the parameter picker, when it is loaded and knows
    // the passport.
    void FillPassportInfo();
    void SaveToXML(pugi::xml_node node) const;
    void LoadFromXML(const pugi::xml_node &node);
};

using TListDBParams = std::vector<std::unique_ptr<TDBParam>>;
using TListDBGroups = std::vector<std::unique_ptr<TDBGroup>>;

void SaveParamsToXML(const TListDBParams &list, pugi::xml_node parent);
void LoadParamsFromXML(TListDBParams &list, const pugi::xml_node &node, TJDB *db, TDBGroup *group);
// Puts a catalogue passport into a list of the database (group: the list's group, or none).
void AddPassport(TListDBParams &list, TJLgPassport *passport, TJDB *db, TDBGroup *group);
// The parameter of the list linked to the passport, or none.
TDBParam *FindByPassport(const TListDBParams &list, const TJLgPassport *passport);
void SaveGroupsToXML(const TListDBGroups &list, pugi::xml_node parent);
void LoadGroupsFromXML(TListDBGroups &list, const pugi::xml_node &node, TJDB *db, TDBGroup *parent);

class TDBGroup {
  public:
    TDBGroup(TJDB *db, TDBGroup *parent);
    std::string Name;
    TJDB *DB;
    TDBGroup *Parent;
    bool OwnCfg = false;
    TDBGroupCfg Cfg;
    TListDBParams Params;
    TListDBGroups Groups;

    const TDBGroupCfg &EffectiveCfg() const;
    void MakeUniqueName();
    bool HasUnnamed() const;
    void SetDB(TJDB *db);
    void ClearParamIds();
    void RenumberParams();
    void SaveToXML(pugi::xml_node node) const;
    void LoadFromXML(const pugi::xml_node &node);
};

class TJDB {
  public:
    explicit TJDB(TJStation *station);
    int32_t ParamId = 0;
    platform::Guid GUID;
    std::string Name;
    std::string Comments;
    TJStation *Station;
    TListDBParams Params;
    TListDBGroups Groups;
    bool Loaded = false;
    bool Modified = false;
    std::string ConnectionStr = "Provider=MSDAORA.1";
    bool AutoCreate = false;
    TDBIBCfg IBMainCfg;
    bool Reserving = false;
    TDBIBCfg IBReservCfg;
    uint8_t Type = 0;
    uint8_t Version = 10;
    bool LimitStorage = true;
    int32_t StorageDays = 100;
    bool Compressed = true;
    bool NoBreakpoints = false;
    // Largest size of the logger's buffer file of each copy (main, reserve) while that copy cannot
    // be reached, in MiB (element BufferLimitMB of the settings file, kinds 0 and 1, written when
    // it is not the default); at least 1.
    static constexpr int32_t kDefaultBufferLimitMB = 1024;
    int32_t BufferLimitMB = kDefaultBufferLimitMB;
    TDBGroupCfg Cfg;
    bool CreateArchives = false;
    TDBArchiveCfg ArchiveCfg;

    void MakeUniqueName();
    std::string SettingsFileName() const;
    bool HasUnnamed() const;
    int32_t CountParams() const;
    int32_t NextParamId();
    // Links the imported parameters to their catalogue passports; drops (and reports) those
    // whose passports are archived elsewhere already. Answers the number dropped.
    int32_t LinkImportedParams();
    // Every parameter of the database and its groups, depth first, with its effective settings.
    void ForEachParam(const std::function<void(const TDBParam &, const TDBGroupCfg &)> &f) const;

    std::string SaveSettingsText() const;
    // Writes the settings file; raises on a write error.
    void SaveSettings();
    // Reads the settings file; false (with the message shown and kept in LastError) on failure.
    bool LoadSettings();
    std::string LastError;
};

using TListJDBs = std::vector<std::unique_ptr<TJDB>>;

class TJStation {
  public:
    int32_t ID = 0;
    std::string Name;
    std::string Address;
    std::string Folder; // with a trailing '/'
    std::string ProjectFolder;
    std::string ProjectName;
    bool ListChanged = false;
    TListJDBs DBs;
    // Databases taken out of this station in this session (deleted or moved away) and databases
    // imported from old settings: the next save deletes their settings files here (<GUID>.xml,
    // and _<GUID>.xml of an import), and no other file.
    std::vector<platform::Guid> RemovedDBs;
    std::vector<platform::Guid> ImportedDBs;
    // Takes the database out of the list (the caller owns it then) and records its removal.
    std::unique_ptr<TJDB> TakeDB(TJDB *db);
    // Set while old settings are imported: settings files are read from "_" + name.
    bool ImportMode = false;

    // Station folder of a project folder: JLogger/ for station 0, JLogger/Station_<id>/ else.
    static std::string StationFolder(const std::string &projectFolder, int32_t id);
    void Init(const std::string &projectFolder, int32_t id, const std::string &name = {});

    bool LoadDBList();
    bool Load();
    std::string SaveDBListText() const;
    // Writes DBList.xml and the modified settings files; raises on a write error.
    void Save();
    bool HasUnnamed() const;
    bool HasDuplicateNames() const;
    TJDB *AddDB();
    std::string LastError;
};

class TListStations : public std::vector<std::unique_ptr<TJStation>> {
  public:
    TJStation *FindStation(int32_t id) const;
};

// The archive configuration of every station of a project (the station list's stations, with
// station 0 first); each station loaded.
void LoadProjectArchiveConfig(const std::string &projectFile, TListStations &stations);

// The project-wide station list used for the station addresses of connection groups.
void SetArchiveStations(const TListStations *stations);

// ---- passport catalogue ----

class TJLgPassport {
  public:
    uint8_t StId = 0, Type = 1, GrId = 0;
    uint16_t PsId = 0;
    std::string Cipher = "Шифр не известен";
    uint8_t ValueType = 0;
    TPasspGroup *Parent = nullptr;
    TDBParam *Param = nullptr; // the linked parameter
    int32_t ImageIndex = -1;

    TJLgPassport() = default;
    TJLgPassport(const TJLgPassport &) = delete;
    TJLgPassport &operator=(const TJLgPassport &) = delete;
    ~TJLgPassport(); // clears the link of its parameter
};

using TListPassports = std::vector<std::unique_ptr<TJLgPassport>>;
using TListPasspGroups = std::vector<std::unique_ptr<TPasspGroup>>;

class TPasspGroup {
  public:
    std::string Name;
    TListPassports Passports;
    TListPasspGroups Groups;
    TPasspGroup *Parent = nullptr;
    int32_t ImageIndex = -1;
    uint8_t Kind = 4;

    int32_t Count() const;
    // The passport with the parameter's station, type and number (and group for the controller
    // types 222 and 223): own passports first, then the sub-groups depth first.
    TJLgPassport *FindPassport(const TDBParam &param) const;
    // Appends the passports of the group and its sub-groups that pass the catalogue filter.
    void CollectPassports(std::vector<TJLgPassport *> &list) const;
    bool HasMatching(int filter) const;
    bool IsShown() const;
    bool HasShownContent() const;
};

// The catalogue (null until built), its filter (0 all, 1 archived, 2 not archived).
extern TPasspGroup *PasspTree;
extern int PasspTreeFilter;
// Builds the catalogue through the parameter picker (the program-wide one when none is given):
// 0, or -1 after an error (shown; what was built stays).
int32_t BuildPassportTree();
int32_t BuildPassportTree(TParamPicker &picker);
void FreePassportTree();
