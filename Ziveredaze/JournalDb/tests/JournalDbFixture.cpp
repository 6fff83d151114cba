/*
 * Builds throwaway journal projects around a real Firebird database and reads databases back as
 * text lines that tests can compare. The helpers that open a database first make sure of the
 * runtime folder, because the engine's environment has to stand before the engine starts. Each
 * works through an attachment of its own that lives for one call, so it sees what other
 * connections have committed. JournalProject puts the parts together: database, settings file,
 * then the process-wide project file, build profile and DM, which its destructor sets back. As
 * that state is shared, only one such project can be in use at a time.
 */
#include "JournalDbFixture.h"

#include "BuildProfile.h"
#include "Schema.h"

#include "Platform/Cp1251.h"
#include "Platform/FirebirdEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>

namespace jdb_test {

const std::string &runtimeFolder() {
    static const std::string folder = [] {
        // Static, because a plain local would delete the folder as soon as the lambda returns;
        // this one lasts until the process ends.
        static QTemporaryDir dir;
        const std::string path = dir.path().toStdString() + "/run";
        QDir().mkpath(QString::fromStdString(path));
        ::setenv("VERAN_RUNTIME_DIR", path.c_str(), 1);
        ::unsetenv("FIREBIRD_LOCK");
        // Has to follow the two changes above, so that a FIREBIRD_LOCK inherited from the shell is
        // already gone.
        platform::ensureFirebirdEnvironment();
        return path;
    }();
    return folder;
}

void createJournalDb(const std::string &file) {
    runtimeFolder();
    QDir().mkpath(QFileInfo(QString::fromStdString(file)).absolutePath());
    fb::Attachment db;
    journaldb::schema::createDatabase(db, {file, "SYSDBA", {}, "WIN1251", {}});
}

namespace {
// Connects the caller's own object in UTF-8, while exec uses WIN1251 as the programs do.
fb::Attachment &attached(fb::Attachment &db, const std::string &file) {
    runtimeFolder();
    db.setReattachPolicy({false});
    db.attach(file, "SYSDBA", {}, "UTF8");
    return db;
}

// CHAR values come padded with blanks to their full length; without this, names would carry the
// padding into the lines.
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::string line(const fb::Row &r) {
    std::string out;
    for (size_t i = 0; i < r.size(); ++i)
        out += (i ? "|" : "") + trimmed(fb::asText(r[i]));
    return out;
}
} // namespace

void exec(const std::string &file, const std::vector<std::string> &statements, const fb::Params &params) {
    runtimeFolder();
    fb::Attachment db;
    db.setReattachPolicy({false});
    db.attach(file, "SYSDBA", {}, "WIN1251");
    // A statement that throws skips the commit, so the list is applied whole or not at all. The
    // same params go to every statement, and only the statement text is converted to WIN1251.
    fb::Transaction tr(db);
    for (const std::string &s : statements)
        tr.execute(platform::toCp1251(s), params);
    tr.commit();
}

std::vector<std::string> rows(const std::string &file, const std::string &sql, const fb::Params &params) {
    fb::Attachment db;
    attached(db, file);
    std::vector<std::string> out;
    for (const fb::Row &r : db.query(sql, params)) {
        std::string l = line(r);
        // Columns without a character set arrive as their stored bytes even on a UTF-8 connection.
        // A joined line that is not valid UTF-8 is therefore read as windows-1251; the choice is
        // made for the line, not for each column.
        out.push_back(platform::isValidUtf8(l) ? l : platform::fromCp1251(l));
    }
    return out;
}

std::vector<std::string> metadata(const std::string &file) {
    fb::Attachment db;
    attached(db, file);
    std::vector<std::string> out;
    auto add = [&](const std::string &prefix, const std::string &sql) {
        for (const fb::Row &r : db.query(sql))
            out.push_back(prefix + line(r));
    };
    add("relation ", "SELECT RDB$RELATION_NAME, RDB$DESCRIPTION FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0");
    add("field ", "SELECT RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME, RF.RDB$FIELD_POSITION, F.RDB$FIELD_TYPE, "
                  "F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_LENGTH, F.RDB$SEGMENT_LENGTH, RF.RDB$NULL_FLAG, "
                  "RF.RDB$DEFAULT_SOURCE FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F "
                  "ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$SYSTEM_FLAG = 0");
    // NOT NULL constraints are left out here, as the field lines already carry the null flag. The
    // LEFT JOIN keeps primary and unique keys, which have no row among the references.
    add("constraint ", "SELECT C.RDB$CONSTRAINT_NAME, C.RDB$RELATION_NAME, C.RDB$CONSTRAINT_TYPE, C.RDB$INDEX_NAME, "
                       "R.RDB$CONST_NAME_UQ, R.RDB$UPDATE_RULE, R.RDB$DELETE_RULE FROM RDB$RELATION_CONSTRAINTS C "
                       "LEFT JOIN RDB$REF_CONSTRAINTS R ON R.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
                       "WHERE C.RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'FOREIGN KEY', 'UNIQUE')");
    add("index ", "SELECT I.RDB$INDEX_NAME, I.RDB$RELATION_NAME, I.RDB$UNIQUE_FLAG, I.RDB$INDEX_TYPE, "
                  "S.RDB$FIELD_NAME, S.RDB$FIELD_POSITION FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S "
                  "ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME WHERE I.RDB$SYSTEM_FLAG = 0");
    add("trigger ", "SELECT RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, "
                    "RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$SYSTEM_FLAG = 0");
    add("procedure ", "SELECT RDB$PROCEDURE_NAME, RDB$PROCEDURE_INPUTS, RDB$PROCEDURE_OUTPUTS, RDB$PROCEDURE_TYPE "
                      "FROM RDB$PROCEDURES WHERE RDB$SYSTEM_FLAG = 0");
    add("parameter ", "SELECT P.RDB$PROCEDURE_NAME, P.RDB$PARAMETER_NAME, P.RDB$PARAMETER_TYPE, "
                      "P.RDB$PARAMETER_NUMBER, F.RDB$FIELD_TYPE, F.RDB$FIELD_LENGTH FROM RDB$PROCEDURE_PARAMETERS P "
                      "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE WHERE P.RDB$SYSTEM_FLAG = 0");
    add("function ", "SELECT RDB$FUNCTION_NAME, RDB$MODULE_NAME, RDB$ENTRYPOINT, RDB$RETURN_ARGUMENT "
                     "FROM RDB$FUNCTIONS WHERE RDB$SYSTEM_FLAG = 0");
    add("argument ", "SELECT A.RDB$FUNCTION_NAME, A.RDB$ARGUMENT_POSITION, A.RDB$MECHANISM, A.RDB$FIELD_TYPE, "
                     "A.RDB$FIELD_LENGTH FROM RDB$FUNCTION_ARGUMENTS A JOIN RDB$FUNCTIONS F "
                     "ON F.RDB$FUNCTION_NAME = A.RDB$FUNCTION_NAME WHERE F.RDB$SYSTEM_FLAG = 0");
    // A generator's name cannot be passed as a parameter, so each one gets a query of its own. A
    // step of 0 reads the value without moving it.
    for (const fb::Row &r : db.query("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0")) {
        const std::string name = trimmed(fb::asText(r[0]));
        const auto v = db.query("SELECT GEN_ID(\"" + name + "\", 0) FROM RDB$DATABASE");
        out.push_back("generator " + name + "|" + fb::asText(v[0][0]));
    }
    // The queries ask for no order, so only the sorting makes the lists of two databases
    // comparable.
    std::sort(out.begin(), out.end());
    return out;
}

JournalProject::JournalProject() {
    runtimeFolder();
    dbFile = project.path("Base/Ziveredaze.fdb");
    createJournalDb(dbFile);
    project.writeText("Ziveredaze/Ziveredaze.ini", "[DspDataBase]\r\nDataBase=Base\\Ziveredaze.fdb\r\nUserName=SYSDBA\r\n");
    journaldb::setProjectFile(project.projectFile());
    journaldb::BuildProfile &p = journaldb::buildProfile();
    // Both callbacks hold this object's address, which is why the destructor has to take them out
    // of the profile.
    p.messageBox = [this](const std::string &text, const std::string &caption, int) {
        messages.push_back(caption + ": " + text);
        return answer;
    };
    p.debugEvent = [this](const std::string &text) { events.push_back(text); };
    dm = std::make_unique<TDM>();
    DM = dm.get();
    dm->ReadDBSettings();
}

JournalProject::~JournalProject() {
    // DM is cleared first, so nothing reaches a module that is being destroyed. The module goes
    // while the callbacks still work, and the temporary folder goes last, with the members.
    DM = nullptr;
    dm.reset();
    journaldb::buildProfile() = journaldb::BuildProfile{};
    journaldb::setProjectFile({});
}

} // namespace jdb_test
