#pragma once
// The new project's journal database (the journals' creation script, or that script followed by
// the metering template), its place in Ziveredaze/Ziveredaze.ini and, for the template, the ids of
// the template's journals and fields in Ziveredaze/ASCUE.ini.
#include "JWzDB.h"

#include <string>

namespace jwizard {

class TJWzDisp {
  public:
    TJWzDisp();
    TDMJWzDB DB;

    // The template of ours that follows the creation script for the metering variant.
    static std::string AscueTemplateScript();

    // Creates the database with the creation script (and the template when ascue), then forced
    // writes on. Throws "Невозможно создать метаданные для БД диспетчера!\n" + the reason (the
    // half-made database is gone), or the creation's "Невозможно создать БД!\n" + the reason.
    // A refusal of forced writes is kept in ForcedWritesError.
    void CreateDatabase(bool ascue);
    std::string ForcedWritesError;
    // Throws "Ошибка при записи в файл\n" + path + "\n" + the reason.
    void WriteDispatcherIni();
    void WriteAscueIni();
    static std::string DispatcherIniPath();
    static std::string AscueIniPath();
};

} // namespace jwizard
