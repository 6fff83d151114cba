#pragma once
// The main and the reserve events database of one events database entry, with the writer's settings.
#include "Tdbobject.h"

#include <memory>

namespace evs {

class TDataBaseObject {
  public:
    TDataBaseObject();
    void SetProjectFile(const std::string &projectFile, int localStation);
    void AssignSettings(const TDataBaseObject &other);

    std::unique_ptr<TDBObject> MainDB;
    bool Reserving = false;
    std::unique_ptr<TDBObject> ReserveDB;
    int MaxBufferEvents = 1000;
    std::string ReserveFile;
    int ReserveFileMaxSize = 100;
    bool LimitStorage = true;
    int StorageDays = 100;

    void ReadXML(pugi::xml_node dbNode);
    void WriteXML(pugi::xml_node dbNode) const;
    bool LoadFromEventsIni(bool showError);
    TDBObject *GetWorkingDB();
    bool ConnectAll();
    void StartTransactions();
    void CommitAll();
    void RollbackAll();
    void ExecSQLOnAll(const std::string &sql, const std::vector<fb::Value> &params = {});
};

} // namespace evs
