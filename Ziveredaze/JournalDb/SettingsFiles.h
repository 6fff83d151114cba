#pragma once
// The journals' settings files in the project's folder "Ziveredaze": Ziveredaze.ini (where the
// journal database is, its login, program options) and ASCUE.ini (the metering settings). Every
// program that reads them goes through these readers, so that one path rule and one password
// rule serve all of them.
#include <cstdint>
#include <optional>
#include <string>

namespace journaldb {

// The project of the process: its file, its folder (with a trailing "/") and the path of
// Ziveredaze.ini; empty until set at start-up.
void setProjectFile(const std::string &projectFile);
const std::string &projectFile();
const std::string &projectFolder();
const std::string &dspIniPath();
std::string projectFolderOf(const std::string &projectFile);
std::string dspIniPathOf(const std::string &projectFile);

// Where the journal database is. A value that names a server ("srv:/data/j.fdb",
// "srv:D:\Base\J.fdb", "LocalHost:/x.fdb") goes to that server unchanged. Every other value is a
// local file opened through the embedded engine: an absolute path as it is; a Windows drive path
// ("C:\x.fdb", "C:/x.fdb") or one with two leading backslashes kept as written (no file of this
// computer); a relative path with "\" read as "/" below the project folder. A relative path with
// a ".." segment is refused.
struct DatabaseLocation {
    bool local = true;
    std::string server;  // remote only
    std::string path;    // local: the file; remote: the path on the server
    std::string value;   // the value as read (remote values are written back so)
    std::string refused; // why the value names no database this program opens (empty when it does)

    // What the engine is asked to open: the file, or "server:path".
    std::string connectionString() const;
};
DatabaseLocation locateDatabase(const std::string &value, const std::string &projectFolder);
// A location typed in the database dialog: a server name (empty for local) and a file.
DatabaseLocation typedLocation(const std::string &server, const std::string &file, const std::string &projectFolder);
// The DataBase value to store: a local file inside the project folder relative with "/", any other
// local file in full, a remote value as it was read or typed.
std::string storedDatabaseValue(const DatabaseLocation &location, const std::string &projectFolder);

// [DspDataBase] of Ziveredaze.ini.
struct DatabaseSettings {
    DatabaseLocation location;
    std::string user;
    std::string password; // unscrambled
};
// Nothing when the file cannot be read or has no DataBase value.
std::optional<DatabaseSettings> readDatabaseSettings(const std::string &iniPath, const std::string &projectFolder);
// Writes [DspDataBase] through a temporary file (the folder made when missing, a new file with
// mode 0640), keeping every other line; false with the reason when it cannot.
bool writeDatabaseSettings(const std::string &iniPath, const std::string &projectFolder, const DatabaseSettings &s,
                           std::string *error);

// [DspParams] ShowNestedDirR: records of nested reference-book folders shown (default false).
bool readShowNestedDirR(const std::string &iniPath);
bool writeShowNestedDirR(const std::string &iniPath, bool show, std::string *error);

// ASCUE.ini beside Ziveredaze.ini. A missing file or key gives the default.
struct AscueSettings {
    int32_t IDJrnlUSPD = -1;
    int32_t IDFieldUSPD = -1;
    int32_t IDJrnlTU = -1;
    int32_t IDFieldTU = -1;
    int32_t IDFieldRefUSPD = -1;
    int32_t IDFieldRefPotr = -1;
    int32_t IDFieldKTT = -1;
    int32_t IDFieldKTN = -1;
    int32_t IDFieldWNumber = -1;
    int32_t IDJrnlPotr = -1;
    int32_t IDFieldPotrDogovor = -1;
    int32_t IDFieldPotrINN = -1;
    int32_t IDFieldPotrName = -1;
    bool EmulateGetData = false;
    int32_t COMPort = 1;
    int32_t QuanTarif = 1;
    uint32_t MaskTypSignal = 0x80280800u;
    // PMScheduleMask in the high 32 bits, AMScheduleMask in the low: both unsigned halves.
    uint64_t ScheduleMask = 0;
    int32_t HistoryDepth = 2;
    int32_t MaxPollTimeMin = 60;
    int32_t MinPollRetryMin = 180;
    int32_t Mode = 0;
};
std::string ascueIniPathOf(const std::string &dspIniPath);
AscueSettings readAscueSettings(const std::string &ascueIniPath);

// The program-wide metering settings and the process-wide switch that makes the controller poll
// emulate its readings (set from EMULATE_GET_DATA).
AscueSettings &ascueSettings();
bool emulateGetData();
void setEmulateGetData(bool on);

} // namespace journaldb
