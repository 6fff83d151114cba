#include "ArchiveCopy.h"

#include "EvsStations.h"
#include "HxDateTime.h"
#include "JLoggerDBDll.h"
#include "Platform/Firebird/Firebird.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <pugixml.hpp>

namespace tprarchiver {

namespace {

const char *const kCancelled = "Создание архивной копии прервано";

struct Cancelled {};

std::vector<std::string> tableColumns(fb::Transaction &tr, const std::string &table) {
    std::vector<std::string> r;
    for (const fb::Row &row : tr.query("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? "
                                       "ORDER BY RDB$FIELD_POSITION",
                                       {table})) {
        std::string name = fb::asText(row[0]);
        name.erase(name.find_last_not_of(' ') + 1);
        r.push_back(name);
    }
    return r;
}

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
    if (common.empty())
        return;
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
        if (++rows % 1000 == 0 && cancelled && cancelled())
            throw Cancelled{};
    }
}

const char *const kGenerators[] = {"GEN_CATEGORIES_LIST_ID", "GEN_GROUPS_LIST_ID", "GEN_LIST_EVENTS_NUMBER"};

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

ArchiveTarget archiveTarget(const std::string &archive) {
    ArchiveTarget t;
    evs::splitConnectionString(archive, t.server, t.file);
    t.local = evs::isLocalServerName(t.server);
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
    if (target.file.empty())
        return "Не задан файл архивной БД";
    if (target.local && QFileInfo::exists(QString::fromStdString(target.file)))
        return "Файл архивной БД уже существует";
    if (!target.local) {
        // A remote file is not visible here: an attach that works means it exists.
        try {
            fb::Attachment probe;
            probe.attach(target.connection, r.user, r.password);
            return "Файл архивной БД уже существует";
        } catch (const fb::Error &) {
        }
    }

    {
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
                auto found = src.query("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?",
                                       {std::string(kGenerators[i])});
                if (!found.empty() && fb::asInt(found[0][0]) > 0) {
                    auto v = src.query(std::string("SELECT GEN_ID(") + kGenerators[i] + ", 0) FROM RDB$DATABASE");
                    generators[i] = fb::asInt(v.at(0)[0]);
                    hasGenerator[i] = true;
                }
            }
            long long rows = 0;
            copyTable(src, dst, "CATEGORIES_LIST", "", {}, r.cancelled, rows);
            copyTable(src, dst, "GROUPS_LIST", "", {}, r.cancelled, rows);
            fb::Timestamp b = fb::timestampOfDateTime(HxDateTime::LocalTimeToUTC(r.begin));
            fb::Timestamp e = fb::timestampOfDateTime(HxDateTime::LocalTimeToUTC(r.end));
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
