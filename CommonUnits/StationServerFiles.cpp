#include "StationServerFiles.h"

#include "ScramblePassword.h"
#include "XmlText.h"

#include "Platform/Cp1251.h"
#include "Platform/IniFile.h"
#include "Platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <pugixml.hpp>
#include <sstream>

namespace {

std::string folderOf(const std::string &path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

bool parseInt32(const std::string &text, int32_t &value) {
    const char *b = text.data();
    const char *e = text.data() + text.size();
    if (b != e && *b == '+')
        ++b;
    auto [p, ec] = std::from_chars(b, e, value);
    return ec == std::errc() && p == e && b != e;
}

void copyField(char *field, size_t size, const std::string &utf8) {
    std::string bytes = platform::toCp1251(utf8);
    std::memset(field, 0, size);
    std::memcpy(field, bytes.data(), std::min(size, bytes.size()));
}

std::string readField(const char *field, size_t size) {
    return platform::fromCp1251(std::string(field, strnlen(field, size)));
}

std::string changeExtension(const std::string &file, const std::string &ext) {
    size_t slash = file.find_last_of('/');
    size_t dot = file.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return file + ext;
    return file.substr(0, dot) + ext;
}

bool exists(const std::string &path) {
    return QFileInfo::exists(QString::fromStdString(path));
}

} // namespace

std::string TStationServerFiles::serverFolder(const std::string &projectFile) {
    return folderOf(projectFile) + "AcqServer/";
}

std::string TStationServerFiles::stationFolder(const std::string &projectFile, int station) {
    std::string folder = serverFolder(projectFile);
    if (station > 0)
        folder += "Station_" + std::to_string(station) + "/";
    return folder;
}

void TStationServerFiles::setStation(const std::string &projectFile, int station) {
    projectFile_ = projectFile;
    station_ = station;
    folder_ = stationFolder(projectFile, station);
}

std::string TStationServerFiles::configFileBase(int32_t id) const {
    return folder_ + "DevLibCfg" + std::to_string(id);
}

void TStationServerFiles::log(int code, const std::string &text) const {
    if (log_)
        log_(code, text);
}

bool TStationServerFiles::parseBoolean(const std::string &text, bool &value) {
    if (platform::IniFile::equalNoCase(text, "true")) {
        value = true;
        return true;
    }
    if (platform::IniFile::equalNoCase(text, "false")) {
        value = false;
        return true;
    }
    int32_t n = 0;
    if (!parseInt32(text, n))
        return false;
    value = n != 0;
    return true;
}

bool TStationServerFiles::loadConfigList(bool createFolder) {
    configList.clear();
    bool legacy = false;
    try {
        loadConfigListXml();
    } catch (const std::exception &) {
        configList.clear();
        legacy = true;
        if (!loadConfigListCfg()) {
            // A short AcqServer.cfg leaves what it read: the file scan starts afresh.
            configList.clear();
            loadConfigListDevLibCfg();
        }
    }
    if (createFolder)
        QDir().mkpath(QString::fromStdString(folder_));
    return legacy;
}

void TStationServerFiles::loadConfigListXml() {
    const std::string path = configListXmlPath();
    if (!exists(path))
        throw ServerFilesError("Файл " + path + " не найден");
    pugi::xml_document doc;
    std::string error;
    if (!loadXmlFile(doc, path, error))
        throw ServerFilesError(error);
    pugi::xml_node root = doc.document_element();
    if (!root)
        throw ServerFilesError("Файл " + path + ": нет корневого элемента");
    for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element)
            continue;
        auto attr = [&](const char *name) -> std::string {
            pugi::xml_attribute a = node.attribute(name);
            if (!a)
                throw ServerFilesError("Файл " + path + ": нет атрибута " + name);
            return a.value();
        };
        ServerConfig c;
        if (!parseInt32(attr("id"), c.id))
            throw ServerFilesError("Файл " + path + ": неверный атрибут id");
        if (!parseBoolean(attr("Active"), c.active))
            throw ServerFilesError("Файл " + path + ": неверный атрибут Active");
        c.name = attr("name");
        c.moduleName = attr("ModuleName");
        c.description = attr("Description");
        configList.push_back(std::move(c));
    }
}

CfgTree TStationServerFiles::toRecord(const ServerConfig &config) {
    CfgTree r;
    std::memset(&r, 0, sizeof(r));
    r.Active = config.active ? 1 : 0;
    r.id = config.id;
    copyField(r.name, sizeof(r.name), config.name);
    copyField(r.driver, sizeof(r.driver), config.moduleName);
    copyField(r.description, sizeof(r.description), config.description);
    return r;
}

ServerConfig TStationServerFiles::fromRecord(const CfgTree &record) {
    ServerConfig c;
    c.active = record.Active != 0;
    c.id = record.id;
    c.name = readField(record.name, sizeof(record.name));
    c.moduleName = readField(record.driver, sizeof(record.driver));
    c.description = readField(record.description, sizeof(record.description));
    return c;
}

bool TStationServerFiles::loadConfigListCfg() {
    const std::string path = legacyListPath();
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    qint64 size = f.size();
    if (size % static_cast<qint64>(sizeof(CfgTree)) != 0) {
        log(1, path);
        return false;
    }
    size_t count = static_cast<size_t>(size / static_cast<qint64>(sizeof(CfgTree)));
    for (size_t i = 0; i < count; ++i) {
        CfgTree r;
        if (f.read(reinterpret_cast<char *>(&r), sizeof(r)) != static_cast<qint64>(sizeof(r))) {
            log(3, path);
            return false;
        }
        configList.push_back(fromRecord(r));
    }
    return true;
}

void TStationServerFiles::loadConfigListDevLibCfg() {
    QDir dir(QString::fromStdString(folder_));
    const QStringList names = dir.entryList(QStringList() << "DevLibCfg*", QDir::Files, QDir::Unsorted);
    for (const QString &name : names) {
        if (name.contains('.'))
            continue;
        int32_t id = 0;
        if (!parseInt32(name.mid(9).toStdString(), id))
            continue;
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        int32_t length = 0;
        if (f.read(reinterpret_cast<char *>(&length), 4) != 4 || length < 0 || !f.seek(4 + static_cast<qint64>(length)))
            continue;
        CfgTree r;
        if (f.read(reinterpret_cast<char *>(&r), sizeof(r)) != static_cast<qint64>(sizeof(r)))
            continue;
        ServerConfig c = fromRecord(r);
        c.id = id;
        configList.push_back(std::move(c));
    }
}

void TStationServerFiles::saveConfigList() const {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("SDD_Base_cfg");
    for (const ServerConfig &c : configList) {
        if (c.id < 0)
            continue;
        pugi::xml_node n = root.append_child("cfg");
        n.append_attribute("id") = std::to_string(c.id).c_str();
        n.append_attribute("name") = c.name.c_str();
        n.append_attribute("ModuleName") = c.moduleName.c_str();
        n.append_attribute("Description") = c.description.c_str();
        n.append_attribute("Active") = c.active ? "True" : "False";
    }
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n";
    doc.save(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    QDir().mkpath(QString::fromStdString(folder_));
    std::string error;
    if (!platform::replaceFile(configListXmlPath(), platform::toCp1251(out.str()), {}, &error))
        throw ServerFilesError("Ошибка записи файла " + configListXmlPath() + ": " + error);
}

void TStationServerFiles::writeLegacyAndMods(const std::vector<ServerModuleEntry> &modules,
                                             const std::vector<std::string> *listed) const {
    std::string records;
    for (const ServerConfig &c : configList) {
        if (c.id < 0)
            continue;
        CfgTree r = toRecord(c);
        records.append(reinterpret_cast<const char *>(&r), sizeof(r));
    }
    QDir().mkpath(QString::fromStdString(folder_));
    std::string error;
    if (!platform::replaceFile(legacyListPath(), records, {}, &error))
        throw ServerFilesError("Не удалось создать файл\n" + error);
    saveModules(modules, listed);
}

bool TStationServerFiles::saveLegacyListAndMods(const std::vector<ServerModuleEntry> &modules,
                                                const RetryFn &retry, const std::vector<std::string> *listed) const {
    for (;;) {
        try {
            writeLegacyAndMods(modules, listed);
            return true;
        } catch (const std::exception &e) {
            std::string text = e.what();
            size_t nl = text.find('\n');
            text = nl == std::string::npos ? std::string() : text.substr(nl + 1);
            if (!retry || !retry("Ошибка", "Файл " + legacyListPath() + ":\n" + text))
                return false;
        }
    }
}

bool TStationServerFiles::save(const std::vector<ServerModuleEntry> &modules, const RetryFn &retry) const {
    saveConfigList();
    return saveLegacyListAndMods(modules, retry);
}

std::vector<ServerModuleEntry> TStationServerFiles::loadModules() const {
    std::vector<ServerModuleEntry> out;
    platform::IniFile ini(modsPath());
    if (!ini.load())
        return out;
    for (const std::string &section : ini.sections())
        out.push_back({section, ini.readString(section, "FileName"), ini.readString(section, "Description")});
    return out;
}

void TStationServerFiles::saveModules(const std::vector<ServerModuleEntry> &modules,
                                      const std::vector<std::string> *listed) const {
    // The sections, each with FileName and then Description.
    std::string text;
    for (const ServerModuleEntry &m : modules)
        text += "[" + m.subfolder + "]\r\nFileName=" + m.fileName + "\r\nDescription=" + m.description + "\r\n";
    if (listed) {
        // Sections of modules the caller does not know (written by other tools) stay as they were.
        platform::IniFile old(modsPath());
        if (old.load()) {
            platform::IniFile kept;
            for (const std::string &section : old.sections()) {
                bool known = false;
                for (const std::string &l : *listed)
                    known = known || platform::IniFile::equalNoCase(l, section);
                for (const ServerModuleEntry &m : modules)
                    known = known || platform::IniFile::equalNoCase(m.subfolder, section);
                if (known)
                    continue;
                for (const std::string &key : old.keys(section))
                    kept.writeString(section, key, old.readString(section, key));
            }
            text += platform::fromCp1251(kept.toBytes());
        }
    }
    QDir().mkpath(QString::fromStdString(folder_));
    std::string error;
    if (!platform::replaceFile(modsPath(), platform::toCp1251(text), {}, &error))
        throw ServerFilesError("Ошибка записи файла " + modsPath() + "\n" + error);
}

namespace {
// MODS.ini as lines of bytes, its line end kept; the section of a module found by its header.
struct ModsLines {
    std::vector<std::string> lines;
    std::string eol = "\r\n";
    bool finalEol = true;

    bool load(const std::string &path) {
        QFile f(QString::fromStdString(path));
        if (!f.exists())
            return true;
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const std::string data = f.readAll().toStdString();
        if (data.find("\r\n") == std::string::npos && data.find('\n') != std::string::npos)
            eol = "\n";
        size_t pos = 0;
        while (pos < data.size()) {
            size_t nl = data.find('\n', pos);
            std::string line = data.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
            if (nl == std::string::npos) {
                finalEol = false;
                break;
            }
            pos = nl + 1;
        }
        return true;
    }
    static bool isHeader(const std::string &line, std::string *name = nullptr) {
        const size_t a = line.find_first_not_of(" \t");
        const size_t b = line.find_last_not_of(" \t");
        if (a == std::string::npos || line[a] != '[' || line[b] != ']')
            return false;
        if (name)
            *name = line.substr(a + 1, b - a - 1);
        return true;
    }
    // [first, end) of the section, or first == end == lines.size() when it is missing.
    std::pair<size_t, size_t> find(const std::string &section) const {
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string name;
            if (isHeader(lines[i], &name) && platform::IniFile::equalNoCase(name, section)) {
                size_t j = i + 1;
                while (j < lines.size() && !isHeader(lines[j]))
                    ++j;
                return {i, j};
            }
        }
        return {lines.size(), lines.size()};
    }
    std::string bytes() const {
        std::string out;
        for (size_t i = 0; i < lines.size(); ++i) {
            out += lines[i];
            if (i + 1 < lines.size() || finalEol)
                out += eol;
        }
        return out;
    }
};

void saveMods(const ModsLines &mods, const std::string &folder, const std::string &path) {
    QDir().mkpath(QString::fromStdString(folder));
    std::string error;
    if (!platform::replaceFile(path, mods.bytes(), {}, &error))
        throw ServerFilesError("Ошибка записи файла " + path + "\n" + error);
}
} // namespace

void TStationServerFiles::writeModuleSection(const ServerModuleEntry &module) const {
    ModsLines mods;
    if (!mods.load(modsPath()))
        throw ServerFilesError("Ошибка чтения файла " + modsPath());
    const std::vector<std::string> block = {"[" + module.subfolder + "]", "FileName=" + platform::toCp1251(module.fileName),
                                            "Description=" + platform::toCp1251(module.description)};
    auto [first, end] = mods.find(module.subfolder);
    if (first < mods.lines.size()) {
        // Lines after the section's keys (blank lines, comments) stay.
        size_t keysEnd = end;
        while (keysEnd > first + 1 && (mods.lines[keysEnd - 1].find('=') == std::string::npos))
            --keysEnd;
        mods.lines.erase(mods.lines.begin() + long(first), mods.lines.begin() + long(keysEnd));
        mods.lines.insert(mods.lines.begin() + long(first), block.begin(), block.end());
    } else {
        mods.lines.insert(mods.lines.end(), block.begin(), block.end());
    }
    mods.finalEol = true;
    saveMods(mods, folder_, modsPath());
}

void TStationServerFiles::eraseModuleSection(const std::string &section) const {
    ModsLines mods;
    if (!mods.load(modsPath()))
        throw ServerFilesError("Ошибка чтения файла " + modsPath());
    auto [first, end] = mods.find(section);
    if (first >= mods.lines.size())
        return;
    const bool last = end == mods.lines.size();
    mods.lines.erase(mods.lines.begin() + long(first), mods.lines.begin() + long(end));
    if (last)
        mods.finalEol = true;
    saveMods(mods, folder_, modsPath());
}

WatchdogSettings TStationServerFiles::loadWatchdog() const {
    WatchdogSettings s;
    platform::IniFile ini(watchdogPath());
    if (!ini.load())
        return s;
    s.use = ini.readBool("Cfg", "Use", false);
    s.timeout = static_cast<int>(ini.readInteger("Cfg", "Timeout", 10));
    s.config = ini.readString("Cfg", "Config");
    return s;
}

void TStationServerFiles::saveWatchdog(const WatchdogSettings &settings) const {
    platform::IniFile ini(watchdogPath());
    if (!ini.load() && QFileInfo::exists(QString::fromStdString(watchdogPath())))
        throw ServerFilesError("Ошибка чтения файла " + watchdogPath()); // keep its other keys
    ini.writeString("Cfg", "Use", settings.use ? "1" : "0");
    ini.writeInteger("Cfg", "Timeout", settings.timeout);
    ini.writeString("Cfg", "Config", settings.config);
    QDir().mkpath(QString::fromStdString(folder_));
    std::string error;
    if (!ini.save(&error))
        throw ServerFilesError("Ошибка записи файла " + watchdogPath() + ": " + error);
}

std::string TStationServerFiles::hexToBytes(const std::string &hex) {
    std::vector<uint8_t> bytes = HexToBytes(hex);
    return std::string(bytes.begin(), bytes.end());
}

std::string TStationServerFiles::bytesToHex(const std::string &bytes) {
    return BytesToHex(bytes);
}

bool TStationServerFiles::backupFile(const std::string &file, const std::string &newExtension) {
    if (!exists(file))
        return false;
    return platform::moveOver(file, changeExtension(file, newExtension));
}

void TStationServerFiles::backupOnAdd(int32_t id) const {
    const std::string base = configFileBase(id);
    if (exists(base))
        backupFile(base, ".bak");
    else // the backup of an earlier configuration with this id goes
        QFile::remove(QString::fromStdString(base + ".bak"));
}

void TStationServerFiles::backupOnDelete(int32_t id) const {
    const std::string base = configFileBase(id);
    backupFile(base, ".bak");
    backupFile(base + ".xml", ".xmlbak");
}
