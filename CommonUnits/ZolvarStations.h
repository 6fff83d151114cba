#pragma once
// The station list file Configurator/Stations.ini as a model: the local server's settings, the
// listed stations, and the file's reader and writer (the network configurator's full form, with
// the debug-mode key variants and the Stations.bak backup). Also the station list as the
// acquisition client library reads it. Texts are UTF-8; the file is windows-1251.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int kDefaultUDPPort = 25923; // written 0x6543
constexpr int kDefaultStationTimeOut = 500;
constexpr int kMaxStations = 255;

// "0x" + upper-case hexadecimal without leading zeros, the form ports are written in.
std::string PortToIniText(int port);

// The local acquisition server: the local keys of [Main] and [Reserv].
struct TMyStation {
    std::string Name = "Станция";
    std::string Address = "127.0.0.1"; // MyIP_address; "127.0.0.1" serves this computer only
    int UDPPort = kDefaultUDPPort;
    std::string Address2;  // MyIP_address2; non-empty: the server is reserved
    bool IsMain = false;   // [Reserv] Priority 0: the main one of its reserving pair
    std::string Proxy;     // MyIP_proxy
    int ProxyLocalID = -1; // MyAdditionID
    bool FreeRead = true;  // "allow" / "no"
    bool FreeWrite = false;
    int TimeOut = kDefaultStationTimeOut;
    std::string DBEvents;
    // [Reserv] keys the configurator does not edit (LogicAddress, PC_<n> for n above 0), kept
    // as read so that a save does not drop them.
    std::vector<std::pair<std::string, std::string>> ReservExtra;
};

// Reserving by a watched tag of a station (AcqServer/Station_<ID>/Kestrun.ini, section [Tag]): the
// tag's station, configuration, device, group and tag IDs and the check period in minutes.
struct TStationReserv {
    bool Use = false;
    uint8_t StationID = 0;
    int32_t CfgID = 0;
    int32_t DeviceID = 0;
    int32_t GroupID = 0;
    int32_t TagID = 0;
    uint8_t TagType = 0; // read default 2; always written 2
    int32_t CheckPeriod = 1;

    bool operator==(const TStationReserv &) const = default;
};

struct TZolvarStation {
    int ID = 0;
    std::string Name;
    std::string Comments;
    bool AllowWrite = true;
    int TimeOut = kDefaultStationTimeOut;
    int UDPPort = kDefaultUDPPort;
    bool UseReserv = false;
    std::string Address1;       // UDP_addr
    std::string Address2;       // UDP_addr2
    std::string ClientAddress1; // ClntIPAdr1
    std::string ClientAddress2; // ClntIPAdr2
    std::string Proxy;          // UDP_proxy
    bool FreeRead = true;
    bool FreeWrite = false;
    std::string SubDir;   // station GUID without braces
    std::string DBEvents; // events database GUID
    TStationReserv Reserv;
};

// The reserving files of a listed station in the project of projectFile.
std::string KestrunIniPath(const std::string &projectFile, int stationId);
// Reads Kestrun.ini into the station's record when the file exists (missing keys keep the current
// values, TagType defaults to 2). Throws std::runtime_error when the file cannot be read.
void ReadStationReserv(const std::string &projectFile, TZolvarStation &station);
// Writes Kestrun.ini (TagType 2, Active 1) and adds the [Kestrun] module to MODS.ini when the
// station uses reserving and its record's flag is set, else erases that section; the other sections
// of MODS.ini stay as they are. Throws std::runtime_error on failure.
void WriteStationReserv(const std::string &projectFile, const TZolvarStation &station);
// The module entry the reserving writes into MODS.ini.
inline constexpr const char *kKestrunSection = "Kestrun";

// Owns its stations; kept in ascending ID order by Sort.
class TListZolvarStations {
  public:
    size_t Count() const { return items_.size(); }
    TZolvarStation &operator[](size_t i) { return *items_[i]; }
    const TZolvarStation &operator[](size_t i) const { return *items_[i]; }
    TZolvarStation &Add(const TZolvarStation &station);
    void Delete(size_t index);
    void Clear() { items_.clear(); }
    void Sort();
    // Index of the station with that ID, or -1.
    long IndexOfID(int id) const;
    TZolvarStation *FindByID(int id);

  private:
    std::vector<std::unique_ptr<TZolvarStation>> items_;
};

class TStationsFile {
  public:
    bool IgnoreLocalSettings = false;
    TMyStation Local;
    bool AutoDetect = false; // LocalStationID -1
    int LocalStationID = 0;  // 0 the local server, else a listed station's ID
    bool DebugReg = false;
    TListZolvarStations Stations;

    // Path of the file below a project folder given with its trailing '/'.
    static std::string FilePath(const std::string &projectFolder);
    static std::string BackupPath(const std::string &projectFolder);

    // Reads the file; a missing file leaves the defaults and an empty list (true). Throws
    // std::runtime_error when the file exists but cannot be read.
    bool Load(const std::string &projectFolder);
    // Writes the whole file from the model (stations in ascending ID order), keeping the previous
    // file as Stations.bak. Throws std::runtime_error on failure.
    void Save(const std::string &projectFolder);
    // The file's text as Save writes it (UTF-8).
    std::string ToText();

    // The local station by this computer's addresses: 0 when they cannot be read or when local
    // settings are in use and MyIP_address or MyIP_address2 is one of them; else the ID of the
    // first station (ascending ID) whose UDP_addr or UDP_addr2 is one of them; else -1.
    int FindLocalStationId() const;
};

// A station as the acquisition client library uses it: sections with OS 1 and an ID only;
// addresses ClntIPAdr1/ClntIPAdr2 when ClntIPAdr1 is present, else UDP_addr/UDP_addr2; "none"
// and empty texts are no address (an empty string here).
struct TClientStation {
    int ID = 0;
    std::string Name;
    std::string Address1;
    std::string Address2;
    std::string Proxy;
    int UDPPort = kDefaultUDPPort;
    int TimeOut = kDefaultStationTimeOut;
};
std::vector<TClientStation> ReadClientStations(const std::string &projectFolder);

// What a running server takes of [Main] about the proxy through which it is reached (plain keys):
// the proxy server's address (MyIP_proxy) and the number by which that proxy addresses this
// server (MyAdditionID, 1..255; -1 none). Empty and -1 when local settings are ignored.
struct TLocalProxy {
    std::string Address;
    int AdditionID = -1;
};
TLocalProxy ReadLocalProxy(const std::string &projectFolder);
