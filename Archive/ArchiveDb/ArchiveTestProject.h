#pragma once
// A project folder with one station and one archive database, for the archive's tests,
// benchmarks and demo fixtures.
#include <string>
#include <vector>

#include "ArchiveCreate.h"
#include "TempProject.h"

namespace archivedb {

struct TestParam {
    int id;
    int station, type, group, number;
    int valueType = 1;
    std::string cipher = "P";
};

inline std::string testSettingsXml(const std::string &guid, const std::string &file, const std::vector<TestParam> &params,
                                   const std::string &cfg, const std::string &extra = {}) {
    std::string x = "<DB><GUID>" + guid + "</GUID><Name>Архив</Name><Comments>Тест</Comments><Type>0</Type>" + extra +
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

class ArchiveTestProject {
  public:
    explicit ArchiveTestProject(std::vector<TestParam> params, std::string cfg = {}, std::string extra = {},
                                bool create = true)
        : params_(std::move(params)) {
        project.writeStations("LocalStationID=0\r\nMyName=Станция 1");
        project.writeText("JLogger/DBList.xml", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<DBList><DB><GUID>" +
                                                    guid + "</GUID><Name>Архив</Name><Type>0</Type><IBMainCfg>"
                                                           "<ServerIsStation>True</ServerIsStation><ServerStationId>0"
                                                           "</ServerStationId><FileName>Base/jdb.fdb</FileName>"
                                                           "<UserName>SYSDBA</UserName></IBMainCfg></DB></DBList>");
        writeSettings(cfg, extra);
        if (create)
            createArchiveFile(dbFile(), "SYSDBA", "", guid, "Архив", 10, 10);
    }
    void writeSettings(const std::string &cfg, const std::string &extra = {}) {
        project.writeText("JLogger/" + guid.substr(1, 36) + ".xml", testSettingsXml(guid, "Base/jdb.fdb", params_, cfg, extra),
                          true);
    }
    std::string dbFile() const { return project.path("Base/jdb.fdb"); }

    testing_support::TempProject project{"Архивный проект"};
    const std::string guid = "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";

  private:
    std::vector<TestParam> params_;
};

} // namespace archivedb
