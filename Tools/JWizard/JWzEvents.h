#pragma once
// The new project's events database (made by the database-creation library, the reader user
// included) and its events configuration JEvents/JEvents.xml: the default categories and one
// database entry naming this database.
#include "JWzDB.h"

#include <QUuid>
#include <string>

namespace jwizard {

class TJWzEvents {
  public:
    TJWzEvents();
    std::string Name = "БД событий";
    TDMJWzDB DB;
    QUuid GUID; // made when the wizard starts
    // "{...}" upper-case.
    std::string GuidText() const;

    // False with the library's error shown when it cannot be bound; throws the library's error text.
    // libraryFolder: where JLoggerDB lies (the program's folder when empty).
    bool CreateEventsDB(const std::string &libraryFolder = {});
    // Throws "Ошибка при записи в файл\n" + path + "\n" + the reason.
    void WriteJEventsXml();
    static std::string ConfigPath();
};

} // namespace jwizard
