#include "ZolvarStations.h"

#include "StationServerFiles.h"
#include "Stationid.h"

#include "Platform/Cp1251.h"
#include "Platform/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr const char *kMain = "Main";
constexpr const char *kReserv = "Reserv";
constexpr const char *kLoopbackText = "127.0.0.1";

bool allowText(const platform::IniFile &ini, const std::string &sec, const char *key, const char *def) {
    return ini.readString(sec, key, def) == "allow";
}

int readInt(const platform::IniFile &ini, const std::string &sec, const char *key, int def) {
    return static_cast<int>(ini.readInteger(sec, key, def));
}

std::string noneToEmpty(std::string text) {
    if (platform::IniFile::equalNoCase(text, "none"))
        return {};
    return text;
}

// Address keys: the real value under "_" + key in debug mode, then the plain key with
// "127.0.0.1" (or empty for an empty address).
void writeAddresses(platform::IniFile &ini, const std::string &sec,
                    const std::vector<std::pair<const char *, std::string>> &addresses, bool debug) {
    if (debug) {
        for (const auto &[key, value] : addresses)
            ini.writeString(sec, std::string("_") + key, value);
        for (const auto &[key, value] : addresses)
            ini.writeString(sec, key, value.empty() ? "" : kLoopbackText);
    } else {
        for (const auto &[key, value] : addresses)
            ini.writeString(sec, key, value);
    }
}

std::string addressKey(const char *key, bool debug) {
    return debug ? std::string("_") + key : std::string(key);
}

} // namespace

std::string PortToIniText(int port) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", static_cast<unsigned>(port));
    return buf;
}

TZolvarStation &TListZolvarStations::Add(const TZolvarStation &station) {
    items_.push_back(std::make_unique<TZolvarStation>(station));
    return *items_.back();
}

void TListZolvarStations::Delete(size_t index) {
    if (index < items_.size())
        items_.erase(items_.begin() + static_cast<long>(index));
}

void TListZolvarStations::Sort() {
    std::stable_sort(items_.begin(), items_.end(), [](const auto &a, const auto &b) { return a->ID < b->ID; });
}

long TListZolvarStations::IndexOfID(int id) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->ID == id)
            return static_cast<long>(i);
    return -1;
}

TZolvarStation *TListZolvarStations::FindByID(int id) {
    long i = IndexOfID(id);
    return i < 0 ? nullptr : items_[static_cast<size_t>(i)].get();
}

std::string TStationsFile::FilePath(const std::string &projectFolder) {
    return StationsIniPath(projectFolder);
}

std::string TStationsFile::BackupPath(const std::string &projectFolder) {
    return projectFolder + "Configurator/Stations.bak";
}

bool TStationsFile::Load(const std::string &projectFolder) {
    *this = TStationsFile();
    std::string path = FilePath(projectFolder);
    QFileInfo info(QString::fromStdString(path));
    if (!info.exists())
        return true;
    platform::IniFile ini(path);
    if (!ini.load())
        throw std::runtime_error("Не удалось прочитать файл " + path);

    DebugReg = ini.readBool(kMain, "DebugReg", false);
    IgnoreLocalSettings = ini.readBool(kMain, "IgnoreLocalSettings", false);
    if (!IgnoreLocalSettings) {
        TMyStation &l = Local;
        l.Name = ini.readString(kMain, "MyName", l.Name);
        l.Address = ini.readString(kMain, addressKey("MyIP_address", DebugReg), l.Address);
        l.Address2 = ini.readString(kMain, addressKey("MyIP_address2", DebugReg));
        l.Proxy = ini.readString(kMain, addressKey("MyIP_proxy", DebugReg));
        l.UDPPort = readInt(ini, kMain, "MyUDP_port", kDefaultUDPPort);
        if (!l.Proxy.empty())
            l.ProxyLocalID = readInt(ini, kMain, "MyAdditionID", -1);
        l.FreeRead = allowText(ini, kMain, "FreeRead", "allow");
        l.FreeWrite = allowText(ini, kMain, "FreeWrite", "no");
        l.TimeOut = readInt(ini, kMain, "TimeOut", kDefaultStationTimeOut);
        l.DBEvents = ini.readString(kMain, "DBEvents");
        if (!l.Address2.empty())
            l.IsMain = ini.readInteger(kReserv, "Priority", 1) == 0;
        for (const std::string &key : ini.keys(kReserv)) {
            if (platform::IniFile::equalNoCase(key, "UseReserving") ||
                platform::IniFile::equalNoCase(key, "Priority") || platform::IniFile::equalNoCase(key, "PC_0"))
                continue;
            l.ReservExtra.emplace_back(key, ini.readString(kReserv, key));
        }
    }
    LocalStationID = readInt(ini, kMain, "LocalStationID", 0);
    AutoDetect = LocalStationID == -1;

    for (int n : StationSectionNumbers(ini)) {
        std::string sec = StationSection(n);
        TZolvarStation s;
        s.ID = readInt(ini, sec, "ID", 0);
        s.Name = ini.readString(sec, "Name");
        s.Comments = ini.readString(sec, "Comments");
        s.AllowWrite = allowText(ini, sec, "AllowWrite", "allow");
        s.TimeOut = readInt(ini, sec, "TimeOut", kDefaultStationTimeOut);
        s.UDPPort = readInt(ini, sec, "UDP_port", kDefaultUDPPort);
        s.UseReserv = ini.readBool(sec, "UseReserv", false);
        s.Address1 = ini.readString(sec, addressKey("UDP_addr", DebugReg));
        s.Address2 = ini.readString(sec, addressKey("UDP_addr2", DebugReg));
        s.ClientAddress1 = ini.readString(sec, addressKey("ClntIPAdr1", DebugReg));
        s.ClientAddress2 = ini.readString(sec, addressKey("ClntIPAdr2", DebugReg));
        s.Proxy = ini.readString(sec, addressKey("UDP_proxy", DebugReg));
        s.FreeRead = ini.readBool(sec, "FreeRead", true);
        s.FreeWrite = ini.readBool(sec, "FreeWrite", false);
        s.SubDir = ini.readString(sec, "SubDir");
        s.DBEvents = ini.readString(sec, "DBEvents");
        Stations.Add(s);
    }
    Stations.Sort();
    return true;
}

static platform::IniFile buildIni(TStationsFile &m) {
    platform::IniFile ini;
    ini.writeString(kMain, "FileDescription", "SCADA list stations");
    ini.writeInteger(kMain, "FileVersion", 1);
    ini.writeBool(kMain, "IgnoreLocalSettings", m.IgnoreLocalSettings);
    if (!m.IgnoreLocalSettings) {
        const TMyStation &l = m.Local;
        ini.writeString(kMain, "MyName", l.Name);
        writeAddresses(ini, kMain,
                       {{"MyIP_address", l.Address}, {"MyIP_address2", l.Address2}, {"MyIP_proxy", l.Proxy}},
                       m.DebugReg);
        ini.writeString(kMain, "MyUDP_port", PortToIniText(l.UDPPort));
        if (!l.Proxy.empty())
            ini.writeInteger(kMain, "MyAdditionID", l.ProxyLocalID);
        ini.writeString(kMain, "FreeRead", l.FreeRead ? "allow" : "no");
        ini.writeString(kMain, "FreeWrite", l.FreeWrite ? "allow" : "no");
        ini.writeInteger(kMain, "TimeOut", l.TimeOut);
        if (!l.DBEvents.empty())
            ini.writeString(kMain, "DBEvents", l.DBEvents);
        ini.writeBool(kReserv, "UseReserving", !l.Address2.empty());
        ini.writeBool(kReserv, "Priority", !l.IsMain);
        ini.writeString(kReserv, "PC_0", l.Address2);
        for (const auto &[key, value] : l.ReservExtra)
            ini.writeString(kReserv, key, value);
    }
    if (m.AutoDetect)
        ini.writeInteger(kMain, "LocalStationID", -1);
    else if (m.LocalStationID > 0)
        ini.writeInteger(kMain, "LocalStationID", m.LocalStationID);
    m.Stations.Sort();
    ini.writeInteger(kMain, "QuanStations", static_cast<int64_t>(m.Stations.Count()));
    ini.writeBool(kMain, "DebugReg", m.DebugReg);
    for (size_t i = 0; i < m.Stations.Count(); ++i) {
        const TZolvarStation &s = m.Stations[i];
        std::string sec = StationSection(static_cast<int>(i + 1));
        ini.writeInteger(sec, "OS", 1);
        ini.writeString(sec, "OS_str", "WIN");
        ini.writeInteger(sec, "ID", s.ID);
        ini.writeString(sec, "Name", s.Name);
        ini.writeString(sec, "Comments", s.Comments);
        ini.writeString(sec, "AllowWrite", s.AllowWrite ? "allow" : "no");
        ini.writeInteger(sec, "TimeOut", s.TimeOut);
        ini.writeString(sec, "UDP_port", PortToIniText(s.UDPPort));
        ini.writeBool(sec, "UseReserv", s.UseReserv);
        writeAddresses(ini, sec,
                       {{"UDP_addr", s.Address1},
                        {"UDP_addr2", s.Address2},
                        {"ClntIPAdr1", s.ClientAddress1},
                        {"ClntIPAdr2", s.ClientAddress2},
                        {"UDP_proxy", s.Proxy}},
                       m.DebugReg);
        ini.writeBool(sec, "FreeRead", s.FreeRead);
        ini.writeBool(sec, "FreeWrite", s.FreeWrite);
        if (!s.SubDir.empty())
            ini.writeString(sec, "SubDir", s.SubDir);
        if (!s.DBEvents.empty())
            ini.writeString(sec, "DBEvents", s.DBEvents);
    }
    return ini;
}

std::string TStationsFile::ToText() {
    platform::IniFile ini = buildIni(*this);
    return platform::fromCp1251(ini.toBytes());
}

void TStationsFile::Save(const std::string &projectFolder) {
    if (Stations.Count() > kMaxStations)
        throw std::runtime_error("В проекте не может быть более 255 станций!");
    QString folder = QString::fromStdString(projectFolder + "Configurator");
    if (!QDir().mkpath(folder))
        throw std::runtime_error("Не удалось создать папку " + folder.toStdString());
    platform::IniFile ini = buildIni(*this);
    ini.setPath(FilePath(projectFolder));
    std::string error;
    if (!ini.save(&error, BackupPath(projectFolder)))
        throw std::runtime_error(error.empty() ? "Не удалось записать файл " + FilePath(projectFolder) : error);
}

int TStationsFile::FindLocalStationId() const {
    TArrayOfLongint ips;
    if (GetCurentIPs(ips) != 0)
        return 0;
    auto local = [&ips](const std::string &a) { return ArrayContainsIP(ips, GetIPAddr(a)); };
    if (!IgnoreLocalSettings && (local(Local.Address) || local(Local.Address2)))
        return 0;
    std::vector<const TZolvarStation *> sorted;
    for (size_t i = 0; i < Stations.Count(); ++i)
        sorted.push_back(&Stations[i]);
    std::stable_sort(sorted.begin(), sorted.end(), [](auto *a, auto *b) { return a->ID < b->ID; });
    for (const TZolvarStation *s : sorted)
        if (local(s->Address1) || local(s->Address2))
            return s->ID;
    return -1;
}

std::vector<TClientStation> ReadClientStations(const std::string &projectFolder) {
    std::vector<TClientStation> result;
    platform::IniFile ini(StationsIniPath(projectFolder));
    ini.load();
    for (int n : StationSectionNumbers(ini)) {
        std::string sec = StationSection(n);
        if (!ini.hasKey(sec, "OS") || ini.readInteger(sec, "OS", 0) != 1)
            continue;
        auto id = ini.hasKey(sec, "ID") ? platform::IniFile::parseInteger(ini.readString(sec, "ID")) : std::nullopt;
        if (!id)
            continue;
        TClientStation c;
        c.ID = static_cast<int>(*id);
        c.Name = ini.readString(sec, "Name");
        bool client = ini.hasKey(sec, "ClntIPAdr1");
        c.Address1 = noneToEmpty(ini.readString(sec, client ? "ClntIPAdr1" : "UDP_addr"));
        c.Address2 = noneToEmpty(ini.readString(sec, client ? "ClntIPAdr2" : "UDP_addr2", "none"));
        c.Proxy = noneToEmpty(ini.readString(sec, "UDP_proxy", "none"));
        c.UDPPort = readInt(ini, sec, "UDP_port", kDefaultUDPPort);
        c.TimeOut = readInt(ini, sec, "TimeOut", kDefaultStationTimeOut);
        result.push_back(c);
    }
    return result;
}

TLocalProxy ReadLocalProxy(const std::string &projectFolder) {
    TLocalProxy p;
    platform::IniFile ini(StationsIniPath(projectFolder));
    if (!ini.load() || ini.readBool(kMain, "IgnoreLocalSettings", false))
        return p;
    p.Address = noneToEmpty(ini.readString(kMain, "MyIP_proxy"));
    if (p.Address.empty())
        return p;
    const int id = readInt(ini, kMain, "MyAdditionID", -1);
    p.AdditionID = id >= 1 && id <= kMaxStations ? id : -1;
    return p;
}

namespace {
constexpr const char *kTagSection = "Tag";
}

std::string KestrunIniPath(const std::string &projectFile, int stationId) {
    return TStationServerFiles::stationFolder(projectFile, stationId) + "Kestrun.ini";
}

void ReadStationReserv(const std::string &projectFile, TZolvarStation &station) {
    const std::string path = KestrunIniPath(projectFile, station.ID);
    if (!QFileInfo::exists(QString::fromStdString(path)))
        return;
    platform::IniFile ini(path);
    if (!ini.load())
        throw std::runtime_error("Не удалось прочитать файл " + path);
    TStationReserv &r = station.Reserv;
    r.Use = ini.readBool(kTagSection, "Use", r.Use);
    r.StationID = static_cast<uint8_t>(ini.readInteger(kTagSection, "StationID", r.StationID));
    r.CfgID = static_cast<int32_t>(ini.readInteger(kTagSection, "CfgID", r.CfgID));
    r.DeviceID = static_cast<int32_t>(ini.readInteger(kTagSection, "DeviceID", r.DeviceID));
    r.GroupID = static_cast<int32_t>(ini.readInteger(kTagSection, "GroupID", r.GroupID));
    r.TagID = static_cast<int32_t>(ini.readInteger(kTagSection, "TagID", r.TagID));
    r.TagType = static_cast<uint8_t>(ini.readInteger(kTagSection, "TagType", 2));
    r.CheckPeriod = static_cast<int32_t>(ini.readInteger(kTagSection, "CheckPeriod", r.CheckPeriod));
}

void WriteStationReserv(const std::string &projectFile, const TZolvarStation &station) {
    TStationServerFiles files(projectFile, station.ID);
    if (!QDir().mkpath(QString::fromStdString(files.folder())))
        throw std::runtime_error("Не удалось создать папку " + files.folder());
    if (station.UseReserv && station.Reserv.Use)
        files.writeModuleSection(
            {kKestrunSection, "Kestrun.dll", "Поддержка резервирования по тегу \"крах сети\""});
    else
        files.eraseModuleSection(kKestrunSection);

    const TStationReserv &r = station.Reserv;
    platform::IniFile ini;
    ini.writeBool(kTagSection, "Use", r.Use);
    ini.writeInteger(kTagSection, "StationID", r.StationID);
    ini.writeInteger(kTagSection, "CfgID", r.CfgID);
    ini.writeInteger(kTagSection, "DeviceID", r.DeviceID);
    ini.writeInteger(kTagSection, "GroupID", r.GroupID);
    ini.writeInteger(kTagSection, "TagID", r.TagID);
    ini.writeInteger(kTagSection, "TagType", 2);
    ini.writeInteger(kTagSection, "Active", 1);
    ini.writeInteger(kTagSection, "CheckPeriod", r.CheckPeriod);
    ini.setPath(KestrunIniPath(projectFile, station.ID));
    std::string error;
    if (!ini.save(&error))
        throw std::runtime_error(error.empty() ? "Не удалось записать файл " + ini.path() : error);
}
