/*
 * Creates the events database through a library bound at run time, then writes the events
 * configuration that names it. The two steps share DB and GUID, so the creation goes first and the
 * configuration describes the same server, file and user. Errors leave as exceptions, except a
 * library that cannot be bound, which is shown here and reported as false.
 */
#include "JWzEvents.h"

#include "Jevstypes.h"

#include "CommonUnits/JLoggerDBDll.h"
#include "Platform/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <memory>
#include <stdexcept>

namespace jwizard {

TJWzEvents::TJWzEvents() : GUID(QUuid::createUuid()) {}

std::string TJWzEvents::GuidText() const { return GUID.toString(QUuid::WithBraces).toUpper().toStdString(); }

std::string TJWzEvents::ConfigPath() { return Context().ProjectFolder + "JEvents/JEvents.xml"; }

bool TJWzEvents::CreateEventsDB(const std::string &libraryFolder) {
    auto binding = std::make_unique<TJLoggerDB>(TJLoggerDBVariant::Viewer, libraryFolder);
    // Current is a plain pointer to an object owned by this function, so it has to be null again
    // before binding is destroyed.
    TJLoggerDB::Current = binding.get();
    if (!binding->Loaded()) {
        platform::askMessageBox(QStringLiteral("JWizard - Ошибка!"), QString::fromStdString(binding->LastError),
                                platform::MessageIcon::Error, platform::MessageButtons::Ok);
        TJLoggerDB::Current = nullptr;
        return false;
    }
    // The file path has a meaning on this machine just for a local server; for a remote one no
    // folder is made here.
    if (IsLocalServer(DB))
        QDir().mkpath(QFileInfo(QString::fromStdString(DB.GetFilePath())).absolutePath());
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const std::string error = binding->CreateDBEventsIB(DB.GetConnectionString(), DB.UserName, DB.Password, true);
    QApplication::restoreOverrideCursor();
    TJLoggerDB::Current = nullptr;
    if (!error.empty())
        throw std::runtime_error(error);
    DB.Created = true;
    return true;
}

void TJWzEvents::WriteJEventsXml() {
    const std::string path = ConfigPath();
    try {
        if (!QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath()))
            throw std::runtime_error("не удалось создать папку");
        const std::string projectFile = Context().ProjectFolder + "veran.vpr";
        evs::TEvsConfig config(projectFile);
        config.Categs.LoadDefaults(config.Icons);
        evs::TDBEvents *db = config.DBs.Add(projectFile, kStationId);
        db->GUID = GUID;
        db->Name = Name;
        evs::TDBObject &main = *db->DBPair.MainDB;
        main.ServerIsStation = DB.ServerIsStation;
        main.ServerStationId = kStationId;
        main.ServerName = DB.ServerIsStation ? std::string() : DB.ServerName;
        main.FileName = StoredFileName(DB);
        main.UserName = DB.UserName;
        main.Password = DB.Password;
        db->DBPair.Reserving = false;
        // The buffer folder carries the GUID without braces, while GuidText, which goes to the
        // station list, keeps them.
        db->DBPair.ReserveFile =
            "JEvents\\Buffer\\" + GUID.toString(QUuid::WithoutBraces).toUpper().toStdString() + "\\JEvents.jdb";
        config.DBs.DefaultDB = db;
        // The writer also keeps the stations' DBEvents: the station list names this database.
        config.Stations.LoadFromStationsIni(projectFile, kStationId, config.DBs);
        std::string error;
        if (!config.SaveEvsConfig(&error))
            throw std::runtime_error(error);
    } catch (const std::exception &e) {
        // Failures of the folder, the defaults and the saving all end here, so the caller gets one
        // text with the path in it.
        throw std::runtime_error("Ошибка при записи в файл\n" + path + "\n" + e.what());
    }
}

} // namespace jwizard
