/*
 * Writes the station settings, the database list and one settings XML per database through
 * TempProject, then creates the matching database files if asked to. Paths, names and GUIDs all
 * derive from the database's index, so the list, the settings and the files agree with each other.
 * Where a database is read from is kept in one shared table of servers; changing an entry rewrites
 * list and settings from the remembered values.
 */
#pragma once
// A project folder with one station and one archive database (or several side by side), for the
// archive's tests, benchmarks and demo fixtures.
#include <string>
#include <vector>

#include "ArchiveCreate.h"
#include "TempProject.h"

namespace archivedb {

// The numbers become ParID, StId, Type, GrId and PsId of a Par element, and the id also makes its
// name, "Параметр 7" for 7.
struct TestParam {
    int id;
    int station, type, group, number;
    int valueType = 1;
    std::string cipher = "P";
};

// The strings are joined in as they are, without escaping, so cfg and extra must be well-formed
// XML fragments. extra comes before the main configuration and the version, cfg after them.
inline std::string testSettingsXml(const std::string &guid, const std::string &file, const std::vector<TestParam> &params,
                                   const std::string &cfg, const std::string &extra = {}, int type = 0) {
    // writeSettings later looks up the name and the main configuration in this text to replace
    // them, so a change of wording here has to be made there and in localCfg too.
    std::string x = "<DB><GUID>" + guid + "</GUID><Name>Архив</Name><Comments>Тест</Comments><Type>" +
                    std::to_string(type) + "</Type>" + extra +
                    "<IBMainCfg><ServerIsStation>True</ServerIsStation><ServerStationId>0</ServerStationId>"
                    "<FileName>" +
                    file + "</FileName><UserName>SYSDBA</UserName></IBMainCfg><Version>10</Version>" + cfg +
                    "<Params>";
    for (const TestParam &p : params)
        x += "<Par><ParID>" + std::to_string(p.id) + "</ParID><StId>" + std::to_string(p.station) + "</StId><Type>" +
             std::to_string(p.type) + "</Type><GrId>" + std::to_string(p.group) + "</GrId><PsId>" +
             std::to_string(p.number) + "</PsId><ValType>" + std::to_string(p.valueType) + "</ValType><Cipher>" +
             p.cipher + "</Cipher><Name>Параметр " + std::to_string(p.id) + "</Name></Par>";
    return x + "</Params></DB>";
}

// The database list and settings beyond the defaults of a test archive.
struct TestArchiveKind {
    // Kinds 0, 1 and 2 create files with code 10, 11 and 12; a higher one gives 13.
    int type = 0;          // database kind
    bool reserving = false; // a reserve copy Base/jdb_r.fdb beside the main one
    // Any value but 10 is written as an additional Version element ahead of the fixed one.
    int version = 10;
    int databases = 1; // databases of the same parameters: Base/jdb.fdb, then Base/jdb2.fdb, Base/jdb3.fdb ...
};

class ArchiveTestProject {
  public:
    // With create = false only the text files are written and no database file exists, for callers
    // that make it themselves or need it absent.
    explicit ArchiveTestProject(std::vector<TestParam> params, std::string cfg = {}, std::string extra = {},
                                bool create = true, TestArchiveKind kind = {})
        : params_(std::move(params)), kind_(kind), servers_(static_cast<size_t>(databaseCount())) {
        project.writeStations("LocalStationID=0\r\nMyName=Станция 1");
        writeList();
        writeSettings(cfg, extra);
        if (create) {
            const int code = kind.type <= 2 ? 10 + kind.type : 13;
            for (int i = 0; i < databaseCount(); ++i)
                createArchiveFile(dbFile(i), "SYSDBA", "", guidOf(i), nameOf(i), code, code);
            // The reserve copy carries the GUID and name of the first database, as it is the same
            // archive in a second file.
            if (kind.reserving)
                createArchiveFile(reserveFile(), "SYSDBA", "", guid, "Архив", code, code);
        }
    }
    void writeSettings(const std::string &cfg, const std::string &extra = {}) {
        cfg_ = cfg;
        // Kept without the version element added below, so that placeOnServer can pass it back
        // without adding that element twice.
        extra_ = extra;
        std::string more = extra;
        if (kind_.version != 10)
            more += "<Version>" + std::to_string(kind_.version) + "</Version>";
        for (int i = 0; i < databaseCount(); ++i) {
            std::string x = testSettingsXml(guidOf(i), fileOf(i), params_, cfg, more, kind_.type);
            if (i > 0) {
                const std::string name = "<Name>Архив</Name>";
                // The first match is the database's own name, since only its GUID stands before
                // it.
                x.replace(x.find(name), name.size(), "<Name>" + nameOf(i) + "</Name>");
            }
            const std::string local = localCfg(i);
            // localCfg must match the text from testSettingsXml character for character: if it is
            // not found, replace throws std::out_of_range. For a database without a server the
            // replacement equals the original.
            x.replace(x.find(local), local.size(), mainCfg(i));
            project.writeText("JLogger/" + guidOf(i).substr(1, 36) + ".xml", x, true);
        }
    }
    // Database i read from a Firebird server (serverName "127.0.0.1/<port>") from its file there;
    // the project's list and settings are written again.
    void placeOnServer(int i, const std::string &serverName, const std::string &file) {
        // An index outside the list throws. The database file is neither moved nor created, and
        // dbFile(i) still gives the path in the project.
        servers_.at(static_cast<size_t>(i)) = {serverName, file};
        writeList();
        writeSettings(cfg_, extra_);
    }
    // Zero and negative counts are taken as one, so database 0 always exists.
    int databaseCount() const { return kind_.databases < 1 ? 1 : kind_.databases; }
    // Database i: the first is "Архив" with `guid`, the next ones "Архив 2", "Архив 3" ... whose GUIDs
    // end in their number.
    std::string guidOf(int i) const {
        if (i == 0)
            return guid;
        static const char hex[] = "0123456789ABCDEF";
        // Overwrites the last two digits before the closing brace with the index in hex: "Архив 2"
        // has index 1 and ends in 01, index 17 ends in 11. The first GUID ends in FF, so indices 1
        // to 254 stay distinct from it.
        std::string g = guid;
        g[g.size() - 3] = hex[(i >> 4) & 15];
        g[g.size() - 2] = hex[i & 15];
        return g;
    }
    std::string nameOf(int i) const { return i == 0 ? std::string("Архив") : "Архив " + std::to_string(i + 1); }
    std::string fileOf(int i) const { return i == 0 ? std::string("Base/jdb.fdb") : "Base/jdb" + std::to_string(i + 1) + ".fdb"; }
    std::string dbFile(int i) const { return project.path(fileOf(i)); }
    std::string dbFile() const { return project.path("Base/jdb.fdb"); }
    std::string reserveFile() const { return project.path("Base/jdb_r.fdb"); }
    // The buffer file of the main copy and of the reserve one.
    std::string bufferFile(bool reserve = false) const {
        // Built from the first GUID without its braces, so it names the buffer of database 0 only.
        return project.path("JLogger/" + guid.substr(1, 36) + (reserve ? "_r.jdb" : ".jdb"));
    }

    testing_support::TempProject project{"Архивный проект"};
    const std::string guid = "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";

  private:
    // An empty name means the database is the local file of the station.
    struct Server {
        std::string name, file;
    };
    std::string localCfg(int i) const {
        return "<ServerIsStation>True</ServerIsStation><ServerStationId>0</ServerStationId><FileName>" + fileOf(i) +
               "</FileName><UserName>SYSDBA</UserName>";
    }
    std::string mainCfg(int i) const {
        const Server &s = servers_[static_cast<size_t>(i)];
        if (s.name.empty())
            return localCfg(i);
        return "<ServerIsStation>False</ServerIsStation><ServerName>" + s.name + "</ServerName><FileName>" + s.file +
               "</FileName><UserName>SYSDBA</UserName>";
    }
    void writeList() {
        // Only the first database has a reserve copy. It is named in the list alone; the settings
        // XML gets it only if the caller passes it in extra.
        const std::string reserve =
            kind_.reserving ? "<Reserving>True</Reserving><IBReservCfg><ServerIsStation>True</ServerIsStation>"
                              "<ServerStationId>0</ServerStationId><FileName>Base/jdb_r.fdb</FileName>"
                              "<UserName>SYSDBA</UserName></IBReservCfg>"
                            : "";
        std::string list;
        for (int i = 0; i < databaseCount(); ++i)
            list += "<DB><GUID>" + guidOf(i) + "</GUID><Name>" + nameOf(i) + "</Name><Type>" +
                    std::to_string(kind_.type) + "</Type><IBMainCfg>" + mainCfg(i) + "</IBMainCfg>" +
                    (i == 0 ? reserve : "") + "</DB>";
        project.writeText("JLogger/DBList.xml",
                          "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<DBList>" + list + "</DBList>");
    }

    std::vector<TestParam> params_;
    // Must stay declared before servers_, whose initializer calls databaseCount() and so reads
    // kind_.
    TestArchiveKind kind_;
    std::vector<Server> servers_;
    std::string cfg_, extra_;
};

} // namespace archivedb
