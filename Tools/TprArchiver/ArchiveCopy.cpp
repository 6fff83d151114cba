/*
 * Makes a new Firebird database that holds one time interval of an existing one, either an events
 * database or a parameter archive. Both copies parse their XML first, refuse a target that exists,
 * let TJLoggerDB create the empty database and then copy the rows from a read-only source
 * transaction into one write transaction. Switching the result to read-only comes last, after the
 * attachments are closed. A cancel request travels as a thrown Cancelled out of the row loops to
 * the handlers at the end of each copy, which drop the half-made database and return the text for
 * the caller.
 */
#include "ArchiveCopy.h"

#include "Archive/ArchiveDb/ArchiveDataSchema.h"
#include "Archive/ArchiveDb/ArchiveStore.h"
#include "Platform/Cp1251.h"
#include "Platform/Guid.h"

#include "EvsStations.h"
#include "HxDateTime.h"
#include "JLoggerDBDll.h"
#include "Platform/Firebird/Firebird.h"

#include <QDir>
#include <cstring>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <pugixml.hpp>
#include <set>

namespace tprarchiver {

namespace {

const char *const kCancelled = "Создание архивной копии прервано";

// Thrown to leave the nested row loops. It does not derive from std::exception, so the handlers
// for engine errors cannot take it and the caller gets kCancelled.
struct Cancelled {};

// Gives the columns in their table order, or an empty vector when the database has no such table.
// The name is compared as the system tables store it, so it must be in the stored case.
std::vector<std::string> tableColumns(fb::Transaction &tr, const std::string &table) {
    std::vector<std::string> r;
    for (const fb::Row &row : tr.query("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? "
                                       "ORDER BY RDB$FIELD_POSITION",
                                       {table})) {
        std::string name = fb::asText(row[0]);
        // Firebird pads system names with blanks. In "GROUP_ID  " the last non-blank is at 7, so
        // the erase starts at 8. For an all-blank name npos + 1 wraps to 0 and the name becomes
        // empty.
        name.erase(name.find_last_not_of(' ') + 1);
        r.push_back(name);
    }
    return r;
}

// Makes a delimited identifier, which keeps its case and may be a reserved word. A quote inside is
// doubled: A"B becomes "A""B".
std::string quoted(const std::string &name) {
    std::string r = "\"";
    for (char c : name) {
        if (c == '"')
            r += '"';
        r += c;
    }
    return r + '"';
}

// Copies the rows of a table that the condition selects, column by column as stored, with the
// columns both databases have. rows counts every copied row; every 1000 rows the cancel check runs.
void copyTable(fb::Transaction &src, fb::Transaction &dst, const std::string &table, const std::string &where,
               const fb::Params &params, const std::function<bool()> &cancelled, long long &rows) {
    std::vector<std::string> from = tableColumns(src, table), to = tableColumns(dst, table), common;
    for (const std::string &c : from)
        if (std::find(to.begin(), to.end(), c) != to.end())
            common.push_back(c);
    // Also reached when one of the databases lacks the table, since its column list is then empty.
    // An INSERT without columns would not be valid SQL.
    if (common.empty())
        return;
    // list and marks grow together, so one index serves the selected column, the inserted column
    // and its parameter.
    std::string list, marks;
    for (const std::string &c : common) {
        list += (list.empty() ? "" : ", ") + quoted(c);
        marks += marks.empty() ? "?" : ", ?";
    }
    fb::Statement sel(src, "SELECT " + list + " FROM " + quoted(table) + (where.empty() ? "" : " WHERE " + where));
    for (size_t i = 0; i < params.size(); ++i)
        sel.bind(static_cast<int>(i), params[i]);
    fb::Statement ins(dst, "INSERT INTO " + quoted(table) + " (" + list + ") VALUES (" + marks + ")");
    sel.execute();
    while (sel.fetch()) {
        for (size_t i = 0; i < common.size(); ++i)
            ins.bind(static_cast<int>(i), sel.value(static_cast<int>(i)));
        ins.execute();
        // The counter belongs to the caller and runs on across tables: with 3 rows copied before,
        // the first check comes after 997 rows of the next table.
        if (++rows % 1000 == 0 && cancelled && cancelled())
            throw Cancelled{};
    }
}

// makeEventsCopy indexes its two arrays and both its loops by these names with a fixed size of 3,
// so a name added here needs them widened too.
const char *const kGenerators[] = {"GEN_CATEGORIES_LIST_ID", "GEN_GROUPS_LIST_ID", "GEN_LIST_EVENTS_NUMBER"};

// Drops through the engine, attaching again if the failure came after the detach, for example
// while setting read-only. If that fails, a local file is deleted directly. Engine errors are
// swallowed so that the caller still returns the error that started the cleanup.
void dropArchive(fb::Attachment &db, const ArchiveTarget &t, const std::string &user, const std::string &password) {
    try {
        if (!db.attached())
            db.attach(t.connection, user, password);
        db.drop();
        return;
    } catch (const fb::Error &) {
    }
    if (t.local)
        QFile::remove(QString::fromStdString(t.file));
}

} // namespace

namespace {

// The refusal of an existing target, and its creation; empty when the file was made.
std::string refuseExisting(const ArchiveTarget &target, const std::string &user, const std::string &password) {
    if (target.file.empty())
        return "Не задан файл архивной БД";
    if (target.local && QFileInfo::exists(QString::fromStdString(target.file)))
        return "Файл архивной БД уже существует";
    // A file on another server cannot be looked up in this computer's file system, so an attach
    // that succeeds is what shows that it exists.
    if (!target.local) {
        try {
            fb::Attachment probe;
            probe.attach(target.connection, user, password);
            return "Файл архивной БД уже существует";
        } catch (const fb::Error &) {
        }
    }
    return {};
}

// Recursive because a Grp can hold its own Params and further Groups. The set folds a parameter
// listed in several groups into one id. A Par without a ParID adds 0, the default of as_llong.
void collectParamIds(const pugi::xml_node &node, std::set<int64_t> &ids) {
    for (pugi::xml_node p : node.child("Params").children("Par"))
        ids.insert(p.child("ParID").text().as_llong());
    for (pugi::xml_node g : node.child("Groups").children("Grp"))
        collectParamIds(g, ids);
}

// Turns a local day number into 100 ns ticks since 1601, the scale the sample times are compared
// on. 109205 is the number of days from 1601-01-01 to 1899-12-30: UTC day 25569 (1970-01-01) gives
// 134774 days, hence 116444736000000000. Rounding to whole milliseconds first removes the noise of
// the double, which could otherwise move a bound by some ticks.
int64_t fileTimeOfLocal(double local) {
    const double utc = HxDateTime::LocalTimeToUTC(local);
    return static_cast<int64_t>(std::llround((utc + 109205.0) * 86400000.0)) * 10000;
}

} // namespace

std::string makeParamsCopy(const ParamsCopyRequest &r) {
    pugi::xml_document doc;
    // An empty DB element passes. ids then stays empty, and the copy gets its day tables but no
    // parameters or samples.
    if (!doc.load_string(r.parametersXml.c_str()) || !doc.child("DB"))
        return "Неверный формат списка параметров";
    std::set<int64_t> ids;
    collectParamIds(doc.child("DB"), ids);
    const std::string name = doc.child("DB").child("Name").text().as_string();
    ArchiveTarget target = archiveTarget(r.target);
    if (std::string refusal = refuseExisting(target, r.user, r.password); !refusal.empty())
        return refusal;
    ArchiveTarget source = archiveTarget(r.source);
    const int64_t from = fileTimeOfLocal(r.begin), to = fileTimeOfLocal(r.end);

    fb::Attachment src, dst;
    // Set only once CreateDBIB has succeeded, so the handlers never drop a database that this call
    // did not make. It and dst stand outside the try block because the handlers use them.
    bool created = false;
    try {
        src.attach(source.connection, r.user, r.password);
        // Stays 10 when DB_CONFIG has no row.
        int32_t typeCode = 10;
        std::string guidText, comments;
        {
            fb::Transaction tr(src, fb::Access::ReadOnly);
            auto cfg = tr.query("SELECT DB_TYPE, COMMENTS FROM DB_CONFIG");
            if (!cfg.empty()) {
                typeCode = static_cast<int32_t>(fb::asInt(cfg[0][0], 10));
                comments = platform::fromCp1251(fb::asText(cfg[0][1]));
            }
            auto g = tr.query("SELECT DB_GUID FROM GUID");
            if (!g.empty())
                guidText = fb::asText(g[0][0]);
            tr.commit();
        }
        guidText.erase(guidText.find_last_not_of(' ') + 1);
        // A GUID text that cannot be parsed leaves guid zeroed, and the copy goes on. The memcpy
        // needs both GUID types to have the same byte layout.
        TEventGuid guid{};
        if (auto parsed = platform::Guid::tryParse(guidText))
            std::memcpy(&guid, &*parsed, sizeof guid);
        {
            TJLoggerDB creator;
            if (!creator.Loaded())
                return creator.LastError;
            std::string error = creator.CreateDBIB(target.connection, r.user, r.password, guid, name, typeCode,
                                                   comments, true);
            if (!error.empty())
                return error;
            created = true;
        }
        dst.attach(target.connection, r.user, r.password);

        // The day tables that hold samples of the range, made first (their rows come in one
        // transaction afterwards).
        std::vector<archivedb::Day> days;
        {
            fb::Transaction tr(src, fb::Access::ReadOnly);
            for (const fb::Row &row : tr.query("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE "
                                               "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$RELATION_NAME STARTING WITH 'DATA_'")) {
                std::string t = fb::asText(row[0]);
                t.erase(t.find_last_not_of(' ') + 1);
                // The name must survive the round trip through Day, because later statements
                // rebuild it from the Day alone. A table whose name parses but is spelled
                // differently is skipped.
                auto d = archivedb::parseDayTableName(t);
                if (!d || archivedb::dayTableName(*d) != t)
                    continue;
                const int64_t start = archivedb::dayStartFileTime(*d);
                // 864000000000 ticks are one day, so this tests whether [start, start + one day)
                // overlaps [from, to). A range that ends exactly at midnight does not take the day
                // beginning there.
                if (start + 864000000000LL > from && start < to)
                    days.push_back(*d);
            }
            tr.commit();
        }
        std::sort(days.begin(), days.end());
        // Firebird can prepare an INSERT only for a table whose creation is committed, so this
        // must precede the transaction that fills the tables.
        for (const archivedb::Day &d : days)
            dst.execImmediate(archivedb::dayTableDdl(archivedb::dayTableName(d)));

        // Counts chunks read, not chunks copied, so a cancel is also noticed while a long run of
        // other parameters is being skipped.
        long long chunks = 0;
        fb::Transaction s(src, fb::Access::ReadOnly);
        fb::Transaction t(dst);
        {
            // The parameters the list names.
            std::vector<std::string> cols = tableColumns(s, "PARAMSINFO"), common;
            for (const std::string &c : tableColumns(t, "PARAMSINFO"))
                if (std::find(cols.begin(), cols.end(), c) != cols.end())
                    common.push_back(c);
            std::string list, marks;
            // Position of PARAMID among the common columns. It stays -1 when either database lacks
            // that column, and then no parameter rows are copied.
            int idCol = -1;
            for (size_t i = 0; i < common.size(); ++i) {
                const std::string &column = common[i];
                list += (i ? ", " : "") + quoted(column);
                marks += i ? ", ?" : "?";
                if (common[i] == "PARAMID")
                    idCol = static_cast<int>(i);
            }
            if (idCol >= 0) {
                fb::Statement sel(s, "SELECT " + list + " FROM PARAMSINFO");
                fb::Statement ins(t, "INSERT INTO PARAMSINFO (" + list + ") VALUES (" + marks + ")");
                sel.execute();
                while (sel.fetch()) {
                    if (!ids.count(sel.getInt(idCol)))
                        continue;
                    for (size_t i = 0; i < common.size(); ++i)
                        ins.bind(static_cast<int>(i), sel.value(static_cast<int>(i)));
                    ins.execute();
                }
            }
        }
        for (const archivedb::Day &d : days) {
            const std::string table = quoted(archivedb::dayTableName(d));
            const int64_t start = archivedb::dayStartFileTime(d);
            fb::Statement sel(s, "SELECT PARAMID, CLIENT_TIME, LAST_TIME, QUAN, PACKED, SAMPLES FROM " + table);
            fb::Statement ins(t, "INSERT INTO " + table +
                                     " (PARAMID, CLIENT_TIME, LAST_TIME, QUAN, PACKED, SAMPLES) VALUES (?, ?, ?, ?, ?, ?)");
            sel.execute();
            while (sel.fetch()) {
                if (++chunks % 1000 == 0 && r.cancelled && r.cancelled())
                    throw Cancelled{};
                const int64_t id = sel.getInt(0);
                if (!ids.count(id))
                    continue;
                // CLIENT_TIME and LAST_TIME are times of day. Adding the start of the table's day
                // puts them on the same scale as from and to.
                const int64_t first = start + int64_t(sel.getTime(1).ticks) * archivedb::kTicksPerFbUnit;
                const int64_t last = start + int64_t(sel.getTime(2).ticks) * archivedb::kTicksPerFbUnit;
                // last is the time of a sample and so inclusive, while to is exclusive. For a
                // range of 10:00 to 12:00, chunks of 09:50-09:59 and 12:00-12:10 are skipped,
                // 10:00-11:59 is copied whole and 09:55-10:05 is cut below.
                if (last < from || first >= to)
                    continue;
                // Wholly inside the range: the six columns go over as stored, without decoding the
                // samples.
                if (first >= from && last < to) {
                    for (int i = 0; i < 6; ++i)
                        ins.bind(i, sel.value(i));
                    ins.execute();
                    continue;
                }
                // A chunk across a bound: only its samples inside.
                const bool packed = sel.getInt(4) != 0;
                std::vector<archivedb::Entry> entries, kept;
                if (!archivedb::decodeChunk(sel.getBlob(5), packed, start, entries))
                    throw fb::Error(fb::ErrorKind::Statement, "Повреждён блок отсчётов в таблице " + archivedb::dayTableName(d));
                for (const archivedb::Entry &e : entries)
                    if (e.recordTime >= from && e.recordTime < to)
                        kept.push_back(e);
                // A chunk can span the range without a sample in it, say 09:50 and 12:10 for 10:00
                // to 12:00. front() and back() below need at least one entry.
                if (kept.empty())
                    continue;
                bool nowPacked = false;
                // storedForm reports in nowPacked which form the new blob has. PACKED takes that
                // value and not the source's flag, so that flag and blob agree.
                const std::string blob = archivedb::storedForm(kept, start, packed, nowPacked);
                auto timeOf = [&](int64_t ft) {
                    return fb::Time{static_cast<uint32_t>((ft - start) / archivedb::kTicksPerFbUnit)};
                };
                ins.bind(0, id);
                ins.bind(1, timeOf(kept.front().recordTime));
                ins.bind(2, timeOf(kept.back().recordTime));
                ins.bind(3, static_cast<int64_t>(kept.size()));
                ins.bind(4, static_cast<int64_t>(nowPacked ? 1 : 0));
                ins.bind(5, blob);
                ins.execute();
            }
        }
        // A copy of fewer than 1000 chunks has not asked until now, and this is the last point
        // before the rows are committed.
        if (r.cancelled && r.cancelled())
            throw Cancelled{};
        t.commit();
        s.commit();
        src.detach();
        dst.detach();
        // Firebird changes the access mode only with exclusive use of the database, hence after
        // dst is detached. A failure here still reaches the handlers, which drop the finished
        // copy.
        if (r.readOnly) {
            fb::Service service;
            service.attach(target.server, r.user, r.password);
            service.setReadOnly(target.file, true);
        }
    } catch (const Cancelled &) {
        if (created)
            dropArchive(dst, target, r.user, r.password);
        return kCancelled;
    } catch (const std::exception &e) {
        if (created)
            dropArchive(dst, target, r.user, r.password);
        return e.what();
    }
    return {};
}

ArchiveTarget archiveTarget(const std::string &archive) {
    ArchiveTarget t;
    evs::splitConnectionString(archive, t.server, t.file);
    t.local = evs::isLocalServerName(t.server);
    // Built before the server name is cleared, so it still sees the name as given.
    t.connection = fb::connectionString(t.server, t.file, t.local);
    if (t.local)
        t.server.clear();
    return t;
}

std::string makeEventsCopy(const EventsCopyRequest &r) {
    pugi::xml_document categories;
    if (!categories.load_string(r.categoriesXml.c_str()))
        return "Неверный формат списка категорий событий";
    ArchiveTarget target = archiveTarget(r.archive);
    if (std::string refusal = refuseExisting(target, r.user, r.password); !refusal.empty())
        return refusal;

    {
        // The archive is created ahead of the try block, so the handlers below run only once this
        // call has made a database to drop.
        TJLoggerDB creator;
        if (!creator.Loaded())
            return creator.LastError;
        std::string error = creator.CreateDBEventsIB(target.connection, r.user, r.password, true);
        if (!error.empty())
            return error;
    }

    fb::Attachment archive;
    try {
        fb::Attachment source;
        source.attach(r.source, r.user, r.password);
        archive.attach(target.connection, r.user, r.password);
        long long generators[3] = {0, 0, 0};
        bool hasGenerator[3] = {false, false, false};
        {
            fb::Transaction src(source, fb::Access::ReadOnly);
            fb::Transaction dst(archive);
            for (int i = 0; i < 3; ++i) {
                // GEN_ID on an unknown generator would fail the statement, so its existence is
                // checked first. A step of 0 reads the value without advancing it.
                auto found = src.query("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?",
                                       {std::string(kGenerators[i])});
                if (!found.empty() && fb::asInt(found[0][0]) > 0) {
                    auto v = src.query(std::string("SELECT GEN_ID(") + kGenerators[i] + ", 0) FROM RDB$DATABASE");
                    generators[i] = fb::asInt(v.at(0)[0]);
                    hasGenerator[i] = true;
                }
            }
            // One counter for all three tables. Categories go first, then groups, then events, so
            // that a row arrives after the rows it refers to.
            long long rows = 0;
            copyTable(src, dst, "CATEGORIES_LIST", "", {}, r.cancelled, rows);
            copyTable(src, dst, "GROUPS_LIST", "", {}, r.cancelled, rows);
            fb::Timestamp b = fb::timestampOfDateTime(HxDateTime::LocalTimeToUTC(r.begin));
            fb::Timestamp e = fb::timestampOfDateTime(HxDateTime::LocalTimeToUTC(r.end));
            // Date and time are separate columns and are compared as a pair: a later date passes,
            // an equal date needs the time as well. With a begin of 31.01 21:00 UTC, 31.01
            // 20:59:59 is left out and 01.02 00:00 is taken. Markers are filled by position, which
            // is why each date is passed twice.
            copyTable(src, dst, "LIST_EVENTS",
                      "(EVENT_DATE_UTC > ? OR (EVENT_DATE_UTC = ? AND EVENT_TIME_UTC >= ?)) AND "
                      "(EVENT_DATE_UTC < ? OR (EVENT_DATE_UTC = ? AND EVENT_TIME_UTC < ?))",
                      {fb::Date{b.days}, fb::Date{b.days}, fb::Time{b.ticks}, fb::Date{e.days}, fb::Date{e.days},
                       fb::Time{e.ticks}},
                      r.cancelled, rows);
            dst.commit();
            src.commit();
        }
        source.detach();
        // Copying rows does not carry over generator values, so they are set separately to let the
        // archive count on from the source. SET GENERATOR takes no parameters, so name and value
        // go into the text.
        for (int i = 0; i < 3; ++i)
            if (hasGenerator[i])
                archive.execImmediate(std::string("SET GENERATOR ") + kGenerators[i] + " TO " +
                                      std::to_string(generators[i]));
        archive.detach();
        if (r.readOnly) {
            fb::Service service;
            service.attach(target.server, r.user, r.password);
            service.setReadOnly(target.file, true);
        }
    } catch (const Cancelled &) {
        dropArchive(archive, target, r.user, r.password);
        return kCancelled;
    } catch (const fb::Error &e) {
        dropArchive(archive, target, r.user, r.password);
        return e.what();
    }
    return {};
}

} // namespace tprarchiver
