/*
 * Creates the dispatcher database, optionally with the metering template, and writes the two ini
 * files that describe it. CreateDatabase joins the schema and template scripts and runs them
 * through the journal library on DB's attachment. WriteDispatcherIni records the location and
 * login, while WriteAscueIni records ids that the template script inserts, so those two must
 * change together. DB has to be filled and Context's project folder set before any of these calls.
 * Fatal failures leave as std::runtime_error with a text meant for the user.
 */
#include "JWzDisp.h"

#include "Schema.h"
#include "SettingsFiles.h"

#include "Platform/Cp1251.h"
#include "Platform/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace jwizard {

// The dispatcher database is placed by server name, not by the project's station, which matches
// the frame's unchecked box. With no name typed, GetServerName then gives "LocalHost".
TJWzDisp::TJWzDisp() { DB.ServerIsStation = false; }

// Both paths are joined without a separator and so depend on ProjectFolder ending in '/'.
std::string TJWzDisp::DispatcherIniPath() { return Context().ProjectFolder + "Ziveredaze/Ziveredaze.ini"; }
std::string TJWzDisp::AscueIniPath() { return Context().ProjectFolder + "Ziveredaze/ASCUE.ini"; }

// Rows carry fixed ids because they refer to one another: field 2 points to field 1, and field 6
// points back to field 2. The generators are then moved to the highest ids used, 2 for journals
// and 8 for fields, so that the next values drawn do not collide with the template. When adding a
// row, raise the matching generator too. The trigger must be switched on again at the end, or
// later reference fields would get no answering field.
std::string TJWzDisp::AscueTemplateScript() {
    // The metering template: two journals, their fields, the administrator's column settings.
    // The answering field of the reference (field 6) is part of the template: the trigger that
    // would add one is off while the rows go in.
    const char *text = R"(
ALTER TRIGGER DOC_FIELDS_AI INACTIVE;
INSERT INTO DOC_TYPES (ID, NAME, NUMBER, TIME_CREATE, FORM_EDIT, PLANNER) VALUES (1, 'Объекты', 0, '2008-09-12 14:10:11', NULL, NULL);
INSERT INTO DOC_TYPES (ID, NAME, NUMBER, TIME_CREATE, FORM_EDIT, PLANNER) VALUES (2, 'Точки учёта', 1, '2008-09-12 14:14:54', NULL, NULL);
INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, WIDTH, AUTO_COMPLETE, ID_DIR_FOLDER, ID_DIR_FIELD, ID_REF_DOC_FIELD, NOTNULL) VALUES (1, 1, 'Объект', 0, 37, 100, 0, NULL, NULL, 0, 1);
INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, WIDTH, AUTO_COMPLETE, ID_DIR_FOLDER, ID_DIR_FIELD, ID_REF_DOC_FIELD, NOTNULL) VALUES (2, 2, 'Объект', 0, 102, 100, 0, NULL, NULL, 1, 0);
INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, WIDTH, AUTO_COMPLETE, ID_DIR_FOLDER, ID_DIR_FIELD, ID_REF_DOC_FIELD, NOTNULL) VALUES (6, 1, 'Точки учёта', 2, 103, 100, 0, NULL, NULL, 2, 0);
INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, WIDTH, AUTO_COMPLETE, ID_DIR_FOLDER, ID_DIR_FIELD, ID_REF_DOC_FIELD, NOTNULL) VALUES (3, 2, 'Фидер', 1, 37, 100, 0, NULL, NULL, 0, 0);
INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, WIDTH, AUTO_COMPLETE, ID_DIR_FOLDER, ID_DIR_FIELD, ID_REF_DOC_FIELD, NOTNULL) VALUES (4, 2, 'Ктн', 3, 151, 100, 0, NULL, NULL, 0, 0);
INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, WIDTH, AUTO_COMPLETE, ID_DIR_FOLDER, ID_DIR_FIELD, ID_REF_DOC_FIELD, NOTNULL) VALUES (5, 2, 'Ктт', 4, 151, 100, 0, NULL, NULL, 0, 0);
INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, WIDTH, AUTO_COMPLETE, ID_DIR_FOLDER, ID_DIR_FIELD, ID_REF_DOC_FIELD, NOTNULL) VALUES (7, 2, 'Настройки АСКУЭ', 2, 154, 100, 0, NULL, NULL, 0, 0);
INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, WIDTH, AUTO_COMPLETE, ID_DIR_FOLDER, ID_DIR_FIELD, ID_REF_DOC_FIELD, NOTNULL) VALUES (8, 1, 'УСПД', 1, 153, 100, 0, NULL, NULL, 0, 0);
INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (1, 1, 'ADMIN', 2, '<field><width>290</width><access>2</access></field>');
INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (2, 2, 'ADMIN', 2, '<field><width>262</width><access>2</access></field>');
INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (2, 7, 'ADMIN', 2, '<field><width>100</width><access>2</access></field>');
INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (2, 3, 'ADMIN', 2, '<field><width>222</width><access>2</access></field>');
INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (2, 4, 'ADMIN', 2, '<field><width>100</width><access>2</access></field>');
INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (2, 5, 'ADMIN', 2, '<field><width>100</width><access>2</access></field>');
INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (1, 8, 'ADMIN', 2, '<field><width>208</width><access>2</access></field>');
INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (1, 6, 'ADMIN', 2, '<field><width>100</width><access>2</access></field>');
INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (1, NULL, 'ADMIN', 6, '<jrnl><default>1</default></jrnl>');
SET GENERATOR GEN_DOC_TYPES_ID TO 2;
SET GENERATOR GEN_DOC_FIELDS_ID TO 8;
SET GENERATOR GEN_DOC_RECORDS_ID TO 2;
ALTER TRIGGER DOC_FIELDS_AI ACTIVE;
)";
    // The Cyrillic names in the literal are converted to CP1251 here, so the caller appends this
    // text to the schema script as it is and must not convert it again.
    return platform::toCp1251(text);
}

void TJWzDisp::CreateDatabase(bool ascue) {
    std::string script = journaldb::schema::creationScript();
    // The template goes after the schema because its inserts need the tables, trigger and
    // generators to exist already.
    if (ascue)
        script += "\n" + AscueTemplateScript();
    // This path does not go through TDMJWzDB::CreateDB, so the folder for a local file has to be
    // made here as well.
    if (IsLocalServer(DB))
        QDir().mkpath(QFileInfo(QString::fromStdString(DB.GetFilePath())).absolutePath());
    try {
        journaldb::schema::createDatabase(DB.Connection(), DB.Params(), script);
    } catch (const journaldb::schema::CreationError &e) {
        // The stage picks the message: a failure at Create means there is no database, while a
        // later one means the file was made but its metadata was not. Created is still false in
        // both cases, as it is set only after the script has run.
        if (e.stage == journaldb::schema::CreationError::Create)
            throw std::runtime_error(std::string("Невозможно создать БД!\n") + e.what());
        throw std::runtime_error(std::string("Невозможно создать метаданные для БД диспетчера!\n") + e.what());
    } catch (const std::exception &e) {
        throw std::runtime_error(std::string("Невозможно создать БД!\n") + e.what());
    }
    // Set before forced writes are tried, so a refusal there still leaves the database marked as
    // created by the wizard.
    DB.Created = true;
    ForcedWritesError.clear();
    // The result is not checked because a refusal does not undo the creation. The reason stays in
    // ForcedWritesError, which is cleared first so that a text from an earlier run cannot be
    // mistaken for a new one.
    DB.SetForcedWrites(&ForcedWritesError);
}

void TJWzDisp::WriteDispatcherIni() {
    const std::string folder = Context().ProjectFolder;
    journaldb::DatabaseSettings s;
    // A local server is passed as an empty name, so "LocalHost" or the computer's own name does
    // not reach the settings. For another server the name goes along with the path.
    s.location = journaldb::typedLocation(IsLocalServer(DB) ? std::string() : DB.GetServerName(),
                                          DB.GetFilePath(), folder);
    s.user = DB.UserName;
    s.password = DB.Password;
    std::string error;
    if (!journaldb::writeDatabaseSettings(DispatcherIniPath(), folder, s, &error))
        throw std::runtime_error("Ошибка при записи в файл\n" + DispatcherIniPath() + "\n" + error);
}

void TJWzDisp::WriteAscueIni() {
    const std::string path = AscueIniPath();
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    platform::IniFile ini(path);
    // An existing file is read before the keys are set, so that its other entries are there when
    // it is saved. If it cannot be read, the method stops before changing anything; a file that
    // does not exist yet is no error.
    if (QFileInfo::exists(QString::fromStdString(path)) && !ini.load())
        throw std::runtime_error("Ошибка при записи в файл\n" + path + "\nне удалось прочитать файл");
    // These numbers are the ids from AscueTemplateScript: journals 1 and 2, then fields. For
    // example, IDFieldKTT is 5, the row 'Ктт', IDFieldKTN is 4, the row 'Ктн', and IDFieldRefUSPD
    // is 2, the field of journal 2 that refers to journal 1.
    const std::pair<const char *, int> keys[] = {{"IDJrnlUSPD", 1}, {"IDFieldUSPD", 1},  {"IDJrnlTU", 2},
                                                 {"IDFieldTU", 3},  {"IDFieldKTT", 5},   {"IDFieldKTN", 4},
                                                 {"IDFieldRefUSPD", 2}};
    for (const auto &[key, value] : keys)
        ini.writeInteger("Main", key, value);
    std::string error;
    // The keys above change only the object in memory; the file is written here, and a failure is
    // reported with its path and reason.
    if (!ini.save(&error))
        throw std::runtime_error("Ошибка при записи в файл\n" + path + "\n" + error);
}

} // namespace jwizard
