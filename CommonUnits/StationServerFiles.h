#pragma once
// The acquisition server's files of one station: AcqServer.xml (driver configurations), MODS.ini
// (extension processing modules, in load order), WDTCfg.ini (watchdog), with the legacy list
// AcqServer.cfg and the per-configuration files DevLibCfg<id>. The server reads them at start,
// the server configurator reads and writes them. Every file is written in windows-1251 (AcqServer.xml
// with its declaration); the XML reader honours a declared encoding and takes UTF-8 without one
// when the bytes are valid UTF-8, else windows-1251, as the INI readers do.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#pragma pack(push, 1)
// One configuration as the legacy files store it (275 bytes); the string slots carry nothing.
struct CfgTree {
    uint8_t Active;
    int32_t id;
    char name[46];
    uint32_t nameSlot;
    char driver[106];
    uint32_t driverSlot;
    char description[106];
    uint32_t descriptionSlot;
};
#pragma pack(pop)
static_assert(sizeof(CfgTree) == 275);

// A configuration of the list in memory. An id below 0 is a free slot: kept, never written.
struct ServerConfig {
    bool active = false;
    int32_t id = -1;
    std::string name;        // UTF-8
    std::string moduleName;  // "Drivers\<subfolder>\<file>", relative to the program folder
    std::string description; // UTF-8

    bool operator==(const ServerConfig &) const = default;
};

// One section of MODS.ini.
struct ServerModuleEntry {
    std::string subfolder;   // the section: folder under the program folder's "MODS\"
    std::string fileName;    // library file inside that folder
    std::string description; // UTF-8

    bool operator==(const ServerModuleEntry &) const = default;
};

// [Cfg] of WDTCfg.ini.
struct WatchdogSettings {
    bool use = false;
    int timeout = 10;   // seconds, 1..32767 in the dialog
    std::string config; // hexadecimal text, two upper-case digits per byte

    bool operator==(const WatchdogSettings &) const = default;
};

class ServerFilesError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TStationServerFiles {
  public:
    // Log writer of the legacy readers: code 1 wrong format, 3 read error; the text is the file path.
    using LogFn = std::function<void(int code, const std::string &text)>;
    // Offered after a failed write of AcqServer.cfg/MODS.ini: true = retry, false = give up.
    using RetryFn = std::function<bool(const std::string &caption, const std::string &text)>;

    TStationServerFiles() = default;
    TStationServerFiles(const std::string &projectFile, int station) { setStation(projectFile, station); }

    // Folder of the project file + "AcqServer/" (trailing '/').
    static std::string serverFolder(const std::string &projectFile);
    // The server folder for station 0, else server folder + "Station_<N>/".
    static std::string stationFolder(const std::string &projectFile, int station);

    void setStation(const std::string &projectFile, int station);
    int station() const { return station_; }
    const std::string &folder() const { return folder_; }
    std::string configListXmlPath() const { return folder_ + "AcqServer.xml"; }
    std::string legacyListPath() const { return folder_ + "AcqServer.cfg"; }
    std::string modsPath() const { return folder_ + "MODS.ini"; }
    std::string watchdogPath() const { return folder_ + "WDTCfg.ini"; }
    // Folder + "DevLibCfg" + id (the XML file adds ".xml").
    std::string configFileBase(int32_t id) const;

    void setLog(LogFn log) { log_ = std::move(log); }

    // The configuration list: AcqServer.xml, else the legacy AcqServer.cfg, else one entry per
    // binary DevLibCfg<id>. Creates the station folder (the configurator does; readers that only
    // serve the files do not). Returns true when a legacy file was used (the list then counts as
    // changed).
    bool loadConfigList(bool createFolder = true);
    // Reads AcqServer.xml; throws ServerFilesError on any failure, entries read so far stay.
    void loadConfigListXml();
    bool loadConfigListCfg();
    void loadConfigListDevLibCfg();

    // Writes AcqServer.xml from the list (throws ServerFilesError when it cannot be written).
    void saveConfigList() const;
    // Writes AcqServer.cfg and MODS.ini; on a failure asks retry; false when the caller gave up.
    // With the list of the modules the caller knows (listed), every section of the old MODS.ini
    // whose module is not among them is kept, with all its keys, after the given ones.
    bool saveLegacyListAndMods(const std::vector<ServerModuleEntry> &modules, const RetryFn &retry,
                               const std::vector<std::string> *listed = nullptr) const;
    // The whole save: AcqServer.xml, then AcqServer.cfg and MODS.ini.
    bool save(const std::vector<ServerModuleEntry> &modules, const RetryFn &retry) const;

    // MODS.ini sections in file order (those without FileName are kept with an empty file name);
    // an unreadable file gives an empty list.
    std::vector<ServerModuleEntry> loadModules() const;
    void saveModules(const std::vector<ServerModuleEntry> &modules,
                     const std::vector<std::string> *listed = nullptr) const;
    // One module's section of MODS.ini written (its keys replaced by FileName and Description, the
    // section added at the end when missing) or erased; every other line stays as it was. The
    // station folder is made when missing. Throw ServerFilesError when the file cannot be written.
    void writeModuleSection(const ServerModuleEntry &module) const;
    void eraseModuleSection(const std::string &section) const;

    WatchdogSettings loadWatchdog() const;
    void saveWatchdog(const WatchdogSettings &settings) const;

    // Backups of the per-configuration files when a configuration is added or deleted.
    void backupOnAdd(int32_t id) const;
    void backupOnDelete(int32_t id) const;

    std::vector<ServerConfig> configList;

    // Text <-> CfgTree record (texts cut to their fields; windows-1251 in the record).
    static CfgTree toRecord(const ServerConfig &config);
    static ServerConfig fromRecord(const CfgTree &record);
    // A Boolean attribute: "True"/"False" in any letter case, or a number (0 false).
    static bool parseBoolean(const std::string &text, bool &value);
    // Hexadecimal text -> bytes; an odd last digit gives the high half of a last byte.
    static std::string hexToBytes(const std::string &hex);
    static std::string bytesToHex(const std::string &bytes);
    // Deletes file + newExtension, then renames file to it; false when the file is missing.
    static bool backupFile(const std::string &file, const std::string &newExtension);

  private:
    void log(int code, const std::string &text) const;
    void writeLegacyAndMods(const std::vector<ServerModuleEntry> &modules, const std::vector<std::string> *listed) const;

    std::string projectFile_;
    int station_ = 0;
    std::string folder_;
    LogFn log_;
};
