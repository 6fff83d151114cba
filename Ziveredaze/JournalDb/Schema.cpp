/*
 * Creates the journal database from a compiled-in script and upgrades existing ones statement by
 * statement. For an upgrade, runMissing splits the script, objectOf finds which object each
 * statement concerns, exists looks it up in the system tables, and the outcome is recorded in a
 * list. Later statements consult that list, so the order of statements in a script matters.
 * UpgradeTables also fills USPDS from the controller records when that run created the table, and
 * reads the journal id from ascueSettings(), which must be filled beforehand.
 */
#include "Schema.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "JournalRecords.h"

#include "Platform/Log.h"

#include <QFile>
#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace journaldb::schema {
namespace {

std::string resource(const char *name) {
    QFile f(QString(":/journaldb/sql/") + name);
    // The scripts are Qt resources, so a failure here means a wrong name or a build without them.
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("Не найден скрипт ") + name);
    const QByteArray bytes = f.readAll();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The statement's leading words, upper-cased; "(" ends a word.
std::vector<std::string> headWords(std::string_view sql, size_t count) {
    std::vector<std::string> words;
    // Only the head of the statement is split, so the body of a trigger or procedure is not
    // scanned. Stopping at "(" separates a name from its column list: "CREATE TABLE T(ID INTEGER)"
    // gives CREATE, TABLE, T, ID, INTEGER).
    size_t i = 0;
    while (words.size() < count && i < sql.size()) {
        while (i < sql.size() && (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '('))
            ++i;
        std::string w;
        while (i < sql.size() && !std::isspace(static_cast<unsigned char>(sql[i])) && sql[i] != '(' && sql[i] != ';')
            w.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++]))));
        if (w.empty())
            break;
        words.push_back(std::move(w));
    }
    // Pads with empty words up to count, so objectOf can compare words by position even when the
    // statement is short.
    while (words.size() < count)
        words.emplace_back();
    return words;
}

} // namespace

std::string creationScript() {
    return resource("JournalDb.sql");
}
std::string upgradeDbScript() {
    return resource("UpgradeDB.sql");
}
std::string upgradeTablesScript() {
    return resource("UpgradeTables.sql");
}

void createDatabase(fb::Attachment &db, const fb::ConnectParams &params, const std::string &script) {
    try {
        // Kept apart from the script's try block: when creation itself fails there is nothing of
        // ours to drop, and the stage tells the caller which part went wrong.
        db.create(params, 4096, "NONE");
    } catch (const std::exception &e) {
        throw CreationError(CreationError::Create, e.what());
    }
    try {
        BusyCursor busy;
        db.runScript(script);
    } catch (const std::exception &e) {
        // Copied before the clean-up, so the caller gets the script's error and not one raised by
        // the drop.
        const std::string text = e.what();
        try {
            db.drop();
        } catch (const std::exception &dropError) {
            platform::log::error("Новая БД журналов не удалена: " + std::string(dropError.what()));
            // When the drop fails the file may remain, but the attachment is still released.
            db.detach();
        }
        throw CreationError(CreationError::Script, text);
    }
}

ObjectRef objectOf(std::string_view statement) {
    const std::vector<std::string> w = headWords(statement, 8);
    auto make = [](ObjectRef::Kind kind, std::string name, std::string table = {}) {
        ObjectRef r;
        r.kind = kind;
        r.name = std::move(name);
        r.table = std::move(table);
        return r;
    };
    // k ends on the word that names the kind of object and the name follows it. "CREATE UNIQUE
    // DESC INDEX X" moves k from 1 to 3 and takes X from w[4]; "CREATE OR ALTER TRIGGER T" starts
    // at 3 and takes T from w[4].
    size_t k = 1; // after CREATE, past OR ALTER / UNIQUE / ASC / DESC
    if (w[0] == "CREATE") {
        if (w[1] == "OR" && w[2] == "ALTER")
            k = 3;
        while (w[k] == "UNIQUE" || w[k] == "ASC" || w[k] == "ASCENDING" || w[k] == "DESC" || w[k] == "DESCENDING")
            ++k;
        if (w[k] == "TABLE")
            return make(ObjectRef::Table, w[k + 1]);
        if (w[k] == "TRIGGER")
            return make(ObjectRef::Trigger, w[k + 1]);
        if (w[k] == "PROCEDURE")
            return make(ObjectRef::Procedure, w[k + 1]);
        if (w[k] == "GENERATOR" || w[k] == "SEQUENCE")
            return make(ObjectRef::Generator, w[k + 1]);
        if (w[k] == "INDEX")
            return make(ObjectRef::Index, w[k + 1]);
    } else if (w[0] == "ALTER" && w[1] == "TABLE" && w[3] == "ADD") {
        // "ALTER TABLE T ADD CONSTRAINT FK" names FK in w[5], while "ALTER TABLE T ADD F INTEGER"
        // names the column F in w[4]; the table is w[2] in both.
        if (w[4] == "CONSTRAINT")
            return make(ObjectRef::Constraint, w[5], w[2]);
        return make(ObjectRef::Column, w[4], w[2]);
    } else if (w[0] == "DECLARE" && w[1] == "EXTERNAL" && w[2] == "FUNCTION") {
        return make(ObjectRef::Function, w[3]);
    } else if (w[0] == "SET" && w[1] == "GENERATOR") {
        return make(ObjectRef::GeneratorValue, w[2]);
    } else if (w[0] == "DROP" && w[1] == "TABLE") {
        return make(ObjectRef::DropTable, w[2]);
    }
    // Only the first 80 characters go into the message, since a statement may carry a long body.
    throw std::invalid_argument("Оператор обновления без объекта: " + std::string(statement.substr(0, 80)));
}

bool exists(fb::Attachment &db, const ObjectRef &o) {
    std::string sql;
    // Most kinds are found by name alone. The name is already upper-case from headWords, as
    // Firebird stores unquoted identifiers.
    fb::Params params{o.name};
    switch (o.kind) {
    case ObjectRef::Column:
        sql = "SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? AND RDB$FIELD_NAME = ?";
        // A column name is unique only within its table, so both are bound, in the order of the
        // placeholders.
        params = {o.table, o.name};
        break;
    case ObjectRef::Table:
    case ObjectRef::DropTable:
        sql = "SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?";
        break;
    case ObjectRef::Trigger:
        sql = "SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?";
        break;
    case ObjectRef::Procedure:
        sql = "SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ?";
        break;
    case ObjectRef::Function:
        sql = "SELECT 1 FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = ?";
        break;
    case ObjectRef::Generator:
    case ObjectRef::GeneratorValue:
        sql = "SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?";
        break;
    case ObjectRef::Index:
        sql = "SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?";
        break;
    case ObjectRef::Constraint:
        sql = "SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = ?";
        break;
    }
    return !db.query(sql, params).empty();
}

std::vector<StepResult> runMissing(fb::Attachment &db, std::string_view script,
                                   const std::set<std::string> &keysOnlyWithTheirTable) {
    std::vector<StepResult> results;
    for (const std::string &statement : fb::splitScript(script)) {
        StepResult r;
        // Stands outside the try block: a statement of an unknown kind ends the whole run with an
        // exception, while a database error is only recorded for its own step.
        r.object = objectOf(statement);
        auto createdNow = [&](ObjectRef::Kind kind, const std::string &name) {
            return outcomeOf(results, kind, name) == StepResult::Created;
        };
        try {
            const bool present = exists(db, r.object);
            bool run = false;
            switch (r.object.kind) {
            case ObjectRef::DropTable:
                // The reverse of the other kinds: a drop runs only while the table is still there,
                // and its success is recorded as Created too.
                run = present;
                break;
            case ObjectRef::GeneratorValue:
                // The generator itself is present by now in either case, so the decision rests on
                // the earlier CREATE step. Setting the value on an older generator would move a
                // counter already in use.
                run = createdNow(ObjectRef::Generator, r.object.name);
                break;
            case ObjectRef::Constraint:
                // A listed key whose table was there before this run stays out and is recorded as
                // Skipped; a key not on the list is added whenever it is missing.
                run = !present && (!keysOnlyWithTheirTable.count(r.object.name) ||
                                   createdNow(ObjectRef::Table, r.object.table));
                break;
            default:
                run = !present;
            }
            if (!run) {
                r.outcome = present && r.object.kind != ObjectRef::GeneratorValue ? StepResult::Existed
                                                                                 : StepResult::Skipped;
            } else {
                db.execImmediate(statement);
                r.outcome = StepResult::Created;
            }
        } catch (const fb::Error &e) {
            // The loop goes on after a failed statement. The object is still missing, so the next
            // run tries it again.
            r.outcome = StepResult::Failed;
            r.error = e.what();
            platform::log::warning("Обновление БД журналов, " + r.object.name + ": " + r.error);
        }
        results.push_back(std::move(r));
    }
    return results;
}

StepResult::Outcome outcomeOf(const std::vector<StepResult> &results, ObjectRef::Kind kind, const std::string &name) {
    // The first match counts, should a script name the same object twice.
    for (const StepResult &r : results)
        if (r.object.kind == kind && r.object.name == name)
            return r.outcome;
    return StepResult::Existed;
}

std::vector<StepResult> runUpgradeDB(fb::Attachment &db) {
    return runMissing(db, upgradeDbScript(), {"FK_FILES_1"});
}

namespace {

// One poll row per controller record of the controller journal; false when the step must be
// repeated (USPDS is dropped again).
bool fillPollRows(TDM &dm) {
    const int32_t journal = ascueSettings().IDJrnlUSPD;
    try {
        // The records are read in one transaction and the rows written in another, so the inserts
        // can be committed as a whole while the query's own transaction stays apart.
        TDM::Work read = dm.IBTr();
        TDM::Work write = dm.IBTrans_TROVEL();
        for (const fb::Row &row : read.query("SELECT ID, XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID_DOC_TYPE = ?",
                                             {int64_t(journal)})) {
            if (fb::isNull(row[1]))
                continue;
            std::optional<int> priority;
            // A record with an unreadable document or number is logged and left out; it does not
            // undo the rows of the others.
            try {
                priority = pollPriority(fb::asText(row[1]));
            } catch (const std::exception &e) {
                platform::log::warning("USPDS: запись " + fb::asText(row[0]) + " пропущена: " + e.what());
                continue;
            }
            // A record without ASCUE_USPD gets no row, but a priority of -1 still does: TypeUSPD 7
            // gives a row with POLL_PRIORITY -1.
            if (priority)
                write.exec("INSERT INTO USPDS (ID_DOC_RECORD, POLL_PRIORITY, POLL_STATE) VALUES (?, ?, ?)",
                           {row[0], int64_t(*priority), int64_t(0)});
        }
        write.commit();
        read.commit();
        return true;
    } catch (const std::exception &e) {
        platform::log::warning(std::string("USPDS не заполнена: ") + e.what());
    }
    try {
        // Reached only after a failure, with both work objects already destroyed by leaving the
        // try block. An empty USPDS left behind would count as existing at the next start and not
        // be filled again.
        dm.IBDb.execImmediate("DROP TABLE USPDS");
    } catch (const std::exception &e) {
        platform::log::warning(std::string("USPDS не удалена: ") + e.what());
    }
    return false;
}

} // namespace

int UpgradeTables(TDM &dm) {
    if (!dm.CheckConnected(true))
        return -1;
    std::vector<StepResult> results;
    {
        DatabaseLock lock;
        results = runMissing(dm.IBDb, upgradeTablesScript(), {"FK_USER_SETTINGS1", "FK_USER_SETTINGS2"});
        // Filling depends on creation in this very run, so poll rows of an existing table are not
        // added a second time.
        if (outcomeOf(results, ObjectRef::Table, "USPDS") == StepResult::Created)
            fillPollRows(dm);
    }
    // The result speaks for USER_SETTINGS alone; a failure of another object shows only in the
    // log.
    switch (outcomeOf(results, ObjectRef::Table, "USER_SETTINGS")) {
    case StepResult::Created:
        return 1;
    case StepResult::Failed:
        return 0;
    default:
        return -1;
    }
}

} // namespace journaldb::schema
