/*
 * Resolves where the project's database lies and reads and writes the ini files around it.
 * setProjectFile derives the folder and ini path that the getters return, and the other functions
 * take their paths as arguments. locateDatabase interprets a stored value, typedLocation takes
 * server and file apart, and storedDatabaseValue turns a location back into the text that
 * readDatabaseSettings later resolves. A location that cannot be used is still returned, with the
 * reason in refused, so callers must look at that before connecting.
 */
#include "SettingsFiles.h"

#include "CommonUnits/ScramblePassword.h"
#include "Platform/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cctype>

namespace journaldb {
namespace {

struct ProjectPaths {
    std::string file, folder, dspIni;
};
ProjectPaths &paths() {
    static ProjectPaths p;
    return p;
}

constexpr const char *kDbSection = "DspDataBase";

bool isWindowsDrivePath(const std::string &v) {
    // The slash after the colon is required, which is how locateDatabase tells "C:/j.fdb" from a
    // server name with a path.
    return v.size() >= 3 && std::isalpha(static_cast<unsigned char>(v[0])) && v[1] == ':' &&
           (v[2] == '\\' || v[2] == '/');
}

bool hasParentSegment(const std::string &relative) {
    size_t start = 0;
    // Compares whole segments, so "a/../b" matches but "a..b" does not. Only "/" separates them,
    // so backslashes must be converted before the call. The last segment ends at the text's end,
    // which puts start past it and stops the loop.
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        if (relative.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// A local value: absolute, a Windows form kept as written, or relative below the folder.
DatabaseLocation localLocation(const std::string &value, const std::string &projectFolder) {
    DatabaseLocation l;
    l.value = value;
    if (value.empty()) {
        l.refused = "не задан файл БД";
        return l;
    }
    // Drive and "\\" forms are kept unchanged, without turning their backslashes, because they are
    // not resolved below the project folder.
    if (value[0] == '/' || isWindowsDrivePath(value) || value.rfind("\\\\", 0) == 0) {
        l.path = value;
        return l;
    }
    std::string relative = value;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    if (hasParentSegment(relative)) {
        l.refused = "путь к БД выходит за папку проекта: " + value;
        return l;
    }
    while (relative.rfind("./", 0) == 0)
        relative.erase(0, 2);
    // projectFolder must end in "/", as projectFolderOf returns it: with "/p/" the value
    // ".\Db\J.fdb" becomes "/p/Db/J.fdb".
    l.path = projectFolder + relative;
    return l;
}

} // namespace

void setProjectFile(const std::string &projectFile) {
    // The three paths change together, and an empty project file clears them all. The getters
    // return references to these strings, so a caller holding one sees the new project.
    ProjectPaths &p = paths();
    p.file = projectFile;
    p.folder = projectFile.empty() ? std::string() : projectFolderOf(projectFile);
    p.dspIni = projectFile.empty() ? std::string() : dspIniPathOf(projectFile);
}
const std::string &projectFile() {
    return paths().file;
}
const std::string &projectFolder() {
    return paths().folder;
}
const std::string &dspIniPath() {
    return paths().dspIni;
}

std::string projectFolderOf(const std::string &projectFile) {
    // A relative file name is resolved against the current directory. The closing slash lets
    // callers append names directly.
    return QFileInfo(QString::fromStdString(projectFile)).absolutePath().toStdString() + "/";
}

std::string dspIniPathOf(const std::string &projectFile) {
    return projectFolderOf(projectFile) + "Ziveredaze/Ziveredaze.ini";
}

std::string DatabaseLocation::connectionString() const {
    return local ? path : server + ":" + path;
}

DatabaseLocation locateDatabase(const std::string &value, const std::string &projectFolder) {
    // Windows forms are ruled out first, since the colon of a drive would otherwise be read as the
    // end of a server name. "srv:/data/j.fdb" gives server srv and path /data/j.fdb; a value that
    // starts with a colon is treated as local.
    if (value.rfind("\\\\", 0) != 0 && !isWindowsDrivePath(value)) {
        const size_t colon = value.find(':');
        if (colon != std::string::npos && colon > 0) {
            DatabaseLocation l;
            l.local = false;
            l.server = value.substr(0, colon);
            l.path = value.substr(colon + 1);
            l.value = value;
            if (l.path.empty())
                l.refused = "не задан файл БД на сервере " + l.server;
            return l;
        }
    }
    return localLocation(value, projectFolder);
}

DatabaseLocation typedLocation(const std::string &server, const std::string &file, const std::string &projectFolder) {
    // Without a server the file is local even if it contains a colon; unlike locateDatabase, no
    // server is looked for in it.
    if (server.empty())
        return localLocation(file, projectFolder);
    DatabaseLocation l;
    l.local = false;
    l.server = server;
    l.path = file;
    l.value = server + ":" + file;
    if (file.empty())
        l.refused = "не задан файл БД на сервере " + server;
    return l;
}

std::string storedDatabaseValue(const DatabaseLocation &location, const std::string &projectFolder) {
    if (!location.local)
        return location.value;
    // A path below the project folder is stored relative to it, so the value still fits after the
    // project is moved: "/p/Db/J.fdb" with folder "/p/" is stored as "Db/J.fdb". The size check
    // keeps a path equal to the folder from becoming an empty value.
    if (!projectFolder.empty() && location.path.size() > projectFolder.size() &&
        location.path.compare(0, projectFolder.size(), projectFolder) == 0)
        return location.path.substr(projectFolder.size());
    return location.path;
}

std::optional<DatabaseSettings> readDatabaseSettings(const std::string &iniPath, const std::string &projectFolder) {
    platform::IniFile ini(iniPath);
    if (!ini.load())
        return std::nullopt;
    const std::string value = ini.readString(kDbSection, "DataBase");
    // An empty DataBase entry is treated like a file that cannot be loaded: there are no settings,
    // and user and password are not read.
    if (value.empty())
        return std::nullopt;
    DatabaseSettings s;
    s.location = locateDatabase(value, projectFolder);
    s.user = ini.readString(kDbSection, "UserName");
    s.password = ReadScrambledPassword(ini, kDbSection, "Password");
    return s;
}

bool writeDatabaseSettings(const std::string &iniPath, const std::string &projectFolder, const DatabaseSettings &s,
                           std::string *error) {
    const QString path = QString::fromStdString(iniPath);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = "не удалось создать папку " + QFileInfo(path).absolutePath().toStdString();
        return false;
    }
    const bool existed = QFileInfo::exists(path);
    platform::IniFile ini(iniPath);
    // An existing file is loaded first so that saving keeps its other entries; if it cannot be
    // read, nothing is written over it. A file that does not exist yet starts empty.
    if (existed && !ini.load()) {
        if (error)
            *error = "не удалось прочитать " + iniPath;
        return false;
    }
    ini.writeString(kDbSection, "DataBase", storedDatabaseValue(s.location, projectFolder));
    ini.writeString(kDbSection, "UserName", s.user);
    WriteScrambledPassword(ini, kDbSection, "Password", s.password);
    // The mode 0640 is passed only for a file that is new.
    return ini.save(error, {}, existed ? -1 : 0640);
}

bool readShowNestedDirR(const std::string &iniPath) {
    platform::IniFile ini(iniPath);
    // The result has no room for a load failure: the caller cannot tell an unreadable file from a
    // stored false.
    ini.load();
    return ini.readBool("DspParams", "ShowNestedDirR", false);
}

bool writeShowNestedDirR(const std::string &iniPath, bool show, std::string *error) {
    const bool existed = QFileInfo::exists(QString::fromStdString(iniPath));
    platform::IniFile ini(iniPath);
    if (existed && !ini.load()) {
        if (error)
            *error = "не удалось прочитать " + iniPath;
        return false;
    }
    ini.writeBool("DspParams", "ShowNestedDirR", show);
    return ini.save(error, {}, existed ? -1 : 0640);
}

std::string ascueIniPathOf(const std::string &dspIniPath) {
    return QFileInfo(QString::fromStdString(dspIniPath)).absolutePath().toStdString() + "/ASCUE.ini";
}

AscueSettings readAscueSettings(const std::string &ascueIniPath) {
    // When the file cannot be loaded, the defaults of AscueSettings itself are returned, not those
    // written below, which apply to single keys missing from a loaded file.
    AscueSettings a;
    platform::IniFile ini(ascueIniPath);
    if (!ini.load())
        return a;
    auto i32 = [&](const char *section, const char *key, int32_t def) {
        return static_cast<int32_t>(ini.readInteger(section, key, def));
    };
    auto u32 = [&](const char *section, const char *key, uint32_t def) {
        return static_cast<uint32_t>(ini.readInteger(section, key, def));
    };
    a.IDJrnlUSPD = i32("Main", "IDJrnlUSPD", -1);
    a.IDFieldUSPD = i32("Main", "IDFieldUSPD", -1);
    a.IDJrnlTU = i32("Main", "IDJrnlTU", -1);
    a.IDFieldTU = i32("Main", "IDFieldTU", -1);
    a.IDFieldRefUSPD = i32("Main", "IDFieldRefUSPD", -1);
    a.IDFieldRefPotr = i32("Main", "IDFieldRefPotr", -1);
    a.IDFieldKTT = i32("Main", "IDFieldKTT", -1);
    a.IDFieldKTN = i32("Main", "IDFieldKTN", -1);
    a.IDFieldWNumber = i32("Main", "IDFieldWNumber", -1);
    a.IDJrnlPotr = i32("Main", "IDJrnlPotr", -1);
    a.IDFieldPotrDogovor = i32("Main", "IDFieldPotrDogovor", -1);
    a.IDFieldPotrINN = i32("Main", "IDFieldPotrINN", -1);
    a.IDFieldPotrName = i32("Main", "IDFieldPotrName", -1);
    a.EmulateGetData = ini.readInteger("Main", "EMULATE_GET_DATA", 0) != 0;
    a.COMPort = i32("Main", "COMPort", 1);
    a.QuanTarif = i32("Main", "QuanTarif", 1);
    a.MaskTypSignal = u32("MOD", "MaskTypSignal", 0x80280800u);
    // PM fills the upper 32 bits and AM the lower: PM 1 and AM 2 give 0x0000000100000002. The
    // widening must come before the shift, because shifting a 32-bit value by 32 is undefined.
    a.ScheduleMask = (static_cast<uint64_t>(u32("MOD", "PMScheduleMask", 0)) << 32) | u32("MOD", "AMScheduleMask", 0);
    a.HistoryDepth = i32("MOD", "HistoryDepth", 2);
    a.MaxPollTimeMin = i32("MOD", "MaxPollTimeMin", 60);
    a.MinPollRetryMin = i32("MOD", "MinPollRetryMin", 180);
    a.Mode = i32("MOD", "Mode", 0);
    return a;
}

AscueSettings &ascueSettings() {
    // readAscueSettings returns a new value and does not touch this object; it changes only when a
    // caller assigns to it.
    static AscueSettings a;
    return a;
}

namespace {
std::atomic<bool> &emulation() {
    // Separate from AscueSettings::EmulateGetData, which does not follow it. Being atomic, it can
    // be switched in one thread while another reads it, without a lock.
    static std::atomic<bool> on{false};
    return on;
}
} // namespace

bool emulateGetData() {
    return emulation().load();
}

void setEmulateGetData(bool on) {
    emulation().store(on);
}

} // namespace journaldb
