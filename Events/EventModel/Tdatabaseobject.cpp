/*
 * Keeps a main events database together with an optional reserve one and the settings of the
 * events writer. The settings come from an XML node or from an ini file below the project folder,
 * and the flag Reserving decides whether the reserve takes part in anything that follows.
 * GetWorkingDB picks a single connection, main before reserve, while ConnectAll opens what the
 * transaction methods need. Those methods then address both databases in turn, each in its own
 * transaction.
 */
#include "Tdatabaseobject.h"

#include "EvsStations.h"

#include "Platform/IniFile.h"

namespace evs {

TDataBaseObject::TDataBaseObject() : MainDB(std::make_unique<TDBObject>()), ReserveDB(std::make_unique<TDBObject>()) {
    MainDB->FileName = "Base/Events.fdb";
    ReserveDB->FileName = "Base/Events_R.fdb";
}

// Call this before LoadFromEventsIni, which finds its file through MainDB->ProjectFile. It also
// resets ServerStationId to the local station in both objects, so a call after the settings are
// read replaces the station they named.
void TDataBaseObject::SetProjectFile(const std::string &projectFile, int localStation) {
    MainDB->SetProjectFile(projectFile, localStation);
    ReserveDB->SetProjectFile(projectFile, localStation);
}

void TDataBaseObject::AssignSettings(const TDataBaseObject &o) {
    // Values are copied into the existing TDBObject instances, so pointers handed out by
    // GetWorkingDB stay valid.
    MainDB->AssignSettings(*o.MainDB);
    ReserveDB->AssignSettings(*o.ReserveDB);
    Reserving = o.Reserving;
    MaxBufferEvents = o.MaxBufferEvents;
    ReserveFile = o.ReserveFile;
    ReserveFileMaxSize = o.ReserveFileMaxSize;
    LimitStorage = o.LimitStorage;
    StorageDays = o.StorageDays;
}

void TDataBaseObject::ReadXML(pugi::xml_node db) {
    if (pugi::xml_node m = db.child("IBMainCfg"))
        MainDB->ReadXML(m);
    // Read ahead of the reserve element because it decides whether that element is looked at. An
    // absent element keeps the current value, here and below.
    Reserving = xmlv::readBool(db, "Reserving", Reserving);
    if (Reserving)
        if (pugi::xml_node r = db.child("IBReservCfg"))
            ReserveDB->ReadXML(r);
    LimitStorage = xmlv::readBool(db, "LimitStorage", LimitStorage);
    if (LimitStorage)
        StorageDays = static_cast<int>(xmlv::readInt(db, "StorageDays", StorageDays));
    MaxBufferEvents = static_cast<int>(xmlv::readInt(db, "MaxBufferEvents", MaxBufferEvents));
    ReserveFile = xmlv::readText(db, "ReserveFile", ReserveFile);
    ReserveFileMaxSize = static_cast<int>(xmlv::readInt(db, "ReserveFileMaxSize", ReserveFileMaxSize));
}

// Elements are appended, not replaced, while ReadXML takes the first child of a name, so the node
// passed in should not hold these elements yet.
void TDataBaseObject::WriteXML(pugi::xml_node db) const {
    MainDB->WriteXML(db.append_child("IBMainCfg"));
    xmlv::writeBool(db, "Reserving", Reserving);
    if (Reserving)
        ReserveDB->WriteXML(db.append_child("IBReservCfg"));
    xmlv::writeBool(db, "LimitStorage", LimitStorage);
    if (LimitStorage)
        xmlv::writeInt(db, "StorageDays", StorageDays);
    xmlv::writeInt(db, "MaxBufferEvents", MaxBufferEvents);
    xmlv::writeText(db, "ReserveFile", ReserveFile);
    xmlv::writeInt(db, "ReserveFileMaxSize", ReserveFileMaxSize);
}

namespace {
void readIniConnection(const platform::IniFile &ini, const char *section, TDBObject &db) {
    // The presence of this key, not its value, selects the newer form with separate keys.
    if (ini.hasKey(section, "ServerIsStation")) {
        db.ServerIsStation = ini.readBool(section, "ServerIsStation", db.ServerIsStation);
        if (db.ServerIsStation)
            db.ServerStationId = static_cast<int>(ini.readInteger(section, "ServerStationId", db.ServerStationId));
        else
            db.ServerName = ini.readString(section, "ServerName", db.ServerName);
        db.FileName = ini.readString(section, "DBFileName", db.FileName);
    } else {
        // The oldest form: one DataBase text, "server:path" or a bare path.
        db.ServerIsStation = false;
        db.ServerName.clear();
        db.FileName = ini.readString(section, "DataBase", "");
        size_t colon = db.FileName.find(':');
        // "srv:/data/e.fdb" splits into server "srv" and file "/data/e.fdb". In "C:\Base\e.fdb" a
        // backslash follows the first colon, so that is a drive letter and the text stays whole.
        if (colon != std::string::npos && (colon + 1 >= db.FileName.size() || db.FileName[colon + 1] != '\\')) {
            db.ServerName = db.FileName.substr(0, colon);
            db.FileName = db.FileName.substr(colon + 1);
        }
    }
    db.UserName = ini.readString(section, "UserName", "");
    db.Password = ScramblePassword(ini.readString(section, "Password", ""));
}
} // namespace

bool TDataBaseObject::LoadFromEventsIni(bool showError) {
    try {
        platform::IniFile ini(projectFolder(MainDB->ProjectFile) + "Configurator/Events.ini");
        ini.load();
        readIniConnection(ini, "EventsDataBase", *MainDB);
        // The section's presence is the switch, so a missing section turns reserving off even if
        // it was on before.
        Reserving = ini.hasSection("ReserveDataBase");
        if (Reserving)
            readIniConnection(ini, "ReserveDataBase", *ReserveDB);
        MaxBufferEvents = static_cast<int>(ini.readInteger("JEventsComParams", "MaxBufferSize", MaxBufferEvents));
        ReserveFile = ini.readString("JEventsComParams", "ReserveFile", ReserveFile);
        ReserveFileMaxSize =
            static_cast<int>(ini.readInteger("JEventsComParams", "ReserveFileMaxSize", ReserveFileMaxSize));
        LimitStorage = ini.readBool("JEventsComParams", "LimitStorageTime", LimitStorage);
        StorageDays = static_cast<int>(ini.readInteger("JEventsComParams", "StorageDays", StorageDays));
        return true;
    } catch (const std::exception &e) {
        if (showError)
            EvsMessageBox(std::string("Ошибка при чтении конфигурации из файла настройки БД:\n") + e.what(), "Ошибка!",
                          MB_ICONERROR);
        return false;
    }
}

TDBObject *TDataBaseObject::GetWorkingDB() {
    // With a reserve configured the main failure stays quiet, since the reserve may still serve;
    // if that fails too, its message is the one shown.
    if (MainDB->EnsureConnected(!Reserving))
        return MainDB.get();
    if (Reserving && ReserveDB->EnsureConnected(true))
        return ReserveDB.get();
    return nullptr;
}

bool TDataBaseObject::ConnectAll() {
    if (!MainDB->EnsureConnected(true))
        return false;
    if (Reserving && !ReserveDB->EnsureConnected(true))
        return false;
    return true;
}

void TDataBaseObject::StartTransactions() {
    // Expects open connections, which ConnectAll provides when it returns true.
    MainDB->Db().start();
    if (Reserving)
        ReserveDB->Db().start();
}

void TDataBaseObject::CommitAll() {
    MainDB->Db().commit();
    if (Reserving)
        ReserveDB->Db().commit();
}

void TDataBaseObject::RollbackAll() {
    MainDB->Db().rollback();
    if (Reserving)
        ReserveDB->Db().rollback();
}

void TDataBaseObject::ExecSQLOnAll(const std::string &sql, const std::vector<fb::Value> &params) {
    MainDB->Db().exec(sql, params);
    if (Reserving)
        ReserveDB->Db().exec(sql, params);
}

} // namespace evs
