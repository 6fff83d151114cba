/*
 * Creates Firebird databases for events and for archives behind two C exports. Each export checks
 * its arguments, builds a script of tables and grants, and hands it to createDatabase, which
 * creates the file, optionally adds the reader account, runs the script and turns on forced
 * writes. Errors travel as text: an empty string is success, and answer() converts the text to
 * windows-1251 and keeps it for the calling thread.
 */
#include "JLoggerDB.h"

#include "ArchiveSchema.h"

#include "EventsSchema.h"
#include "EvsStations.h"
#include "Platform/Firebird/Firebird.h"
#include "Platform/InstallSettings.h"

#include "Platform/Cp1251.h"
#include "Platform/Log.h"
#include "Platform/ModuleLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <functional>

namespace {

// Owns the text behind the returned pointer. One per thread, so calls on different threads do not
// overwrite each other's answers.
thread_local std::string g_answer;

const char *answer(const std::string &utf8) {
    g_answer = platform::toCp1251(utf8);
    return g_answer.c_str();
}

// Brings an incoming windows-1251 argument to UTF-8; null becomes an empty string.
std::string text(const char *p) {
    return p ? platform::fromCp1251(p) : std::string();
}

void splitConnection(const std::string &conn, std::string &server, std::string &file) {
    evs::splitConnectionString(conn, server, file);
}

bool isLocalServer(const std::string &server) {
    return evs::isLocalServerName(server);
}

// On an attachment of its own: a refused user management leaves that attachment unusable.
void addReaderUser(const std::string &conn, const std::string &user, const std::string &password) {
    try {
        evs::createReaderUser([&](fb::Attachment &db) { db.attach(conn, user, password); }, install::readerUser(),
                              install::readerPassword());
    } catch (const fb::Error &e) {
        // An existing user, or a server without user management for this login.
        std::string why = e.what();
        // Keeps a server message of several lines on one log line. The failure is only logged, and
        // the creation goes on.
        std::replace(why.begin(), why.end(), '\n', ' ');
        platform::log::info("JLoggerDB: пользователь TPR не создан: " + why);
    }
}

// Creates the database and runs the script; a failed script drops the half-made database.
std::string createDatabase(const std::string &conn, const std::string &user, const std::string &password, int pageSize,
                           bool createReader, const std::vector<std::string> &script,
                           const std::function<void(fb::Attachment &)> &fill) {
    std::string server, file;
    splitConnection(conn, server, file);
    if (file.empty())
        return "Не задана строка подключения";
    // Folders can be made only on this machine; for a remote server the path belongs to the other
    // side and is left to it.
    if (isLocalServer(server)) {
        QString folder = QFileInfo(QString::fromStdString(file)).absolutePath();
        if (!QDir().mkpath(folder))
            return "Не удалось создать папку " + folder.toStdString();
    }
    fb::Attachment db;
    try {
        db.create({conn, user, password, "NONE", {}}, pageSize, "NONE");
    } catch (const fb::Error &e) {
        // Returns without a drop: the failure may mean that the file already exists, and that
        // database must stay.
        return e.what();
    }
    // The reader account's name and password come from the install settings, so without them the
    // database just created is dropped again.
    if (createReader && !install::available()) {
        db.drop();
        return install::missingText();
    }
    if (createReader) {
        // Lets go of the database while addReaderUser works through its own attachment, then
        // attaches again for the script.
        db.detach();
        addReaderUser(conn, user, password);
        try {
            db.attach(conn, user, password);
        } catch (const fb::Error &e) {
            return e.what();
        }
    }
    try {
        for (const std::string &sql : script)
            db.execImmediate(sql);
        if (fill)
            fill(db);
        // Forced writes are set last, through a fresh attachment, once the script and the fill are
        // done.
        db.detach();
        fb::Attachment fw;
        fw.attach(conn, user, password);
        fw.setForcedWrites(true);
        fw.detach();
    } catch (const fb::Error &e) {
        std::string error = e.what();
        try {
            // The error may have come from the forced writes step, when db is already detached,
            // and a drop needs an attachment. An error of the cleanup itself is swallowed, so the
            // caller gets the first one.
            if (!db.attached())
                db.attach(conn, user, password);
            db.drop();
        } catch (const fb::Error &) {
        }
        return error;
    }
    return {};
}

} // namespace

extern "C" {

// The fallback answer is an argument, so it is built before the body runs and sits in g_answer
// until the body stores its own text. Null pointers and an empty connection string get different
// messages; an empty user or password is let through.
const char *CREATEDBEVENTSIB(const char *connection, const char *user, const char *password, uint8_t createTprUser) {
    return platform::guardedCall("CREATEDBEVENTSIB", "JLoggerDB", answer("Непредвиденная ошибка"), [&]() {
        if (!connection || !user || !password)
            return answer("Не заданы параметры подключения");
        std::string conn = text(connection);
        if (conn.empty())
            return answer("Не задана строка подключения");
        std::vector<std::string> script = evs::eventsSchemaScript();
        for (const std::string &g : evs::readerGrants(install::readerUser()))
            script.push_back(g);
        return answer(createDatabase(conn, text(user), text(password), 8192, createTprUser != 0, script, {}));
    });
}

// typeCode is stored unchanged as DB_TYPE and also gives DB_VERSION: 1 gives 11, 4 gives 13, and a
// code such as 12 stays 12.
const char *CREATEDBIB(const char *connection, const char *user, const char *password, JLoggerGuid guid,
                       const char *name, int32_t typeCode, const char *comments, uint8_t createTprUser) {
    return platform::guardedCall("CREATEDBIB", "JLoggerDB", answer("Непредвиденная ошибка"), [&]() {
        if (!connection || !user || !password)
            return answer("Не заданы параметры подключения");
        std::string conn = text(connection);
        if (conn.empty())
            return answer("Не задана строка подключения");
        std::vector<std::string> script = jloggerdb::archiveSchemaScript();
        // The grants go after the tables they name, and are included whether or not the account is
        // to be created.
        for (const std::string &g : jloggerdb::archiveGrants(install::readerUser()))
            script.push_back(g);
        QUuid uuid(guid.Data1, guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                   guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
        // QUuid writes lower-case digits; the stored form is upper case with braces, 38
        // characters, the width of DB_GUID.
        std::string guidText = uuid.toString(QUuid::WithBraces).toUpper().toStdString();
        // A new database gets 10 + kind for the kinds 0 to 2 and 13 for the kind 4.
        int version = (typeCode >= 0 && typeCode <= 2) ? 10 + typeCode : typeCode == 4 ? 13 : typeCode;
        // Name and comments skip text(): their windows-1251 bytes go as they are into columns of
        // CHARACTER SET NONE. With one byte per character, the substr calls below cut at whole
        // characters.
        std::string dbName = name ? std::string(name) : std::string();
        std::string dbComments = comments ? std::string(comments) : std::string();
        auto fill = [&](fb::Attachment &db) {
            // Both rows go in under one transaction, so the GUID and the configuration row appear
            // together.
            db.start();
            db.exec("INSERT INTO GUID (DB_GUID) VALUES (?)", {guidText});
            db.exec("INSERT INTO DB_CONFIG (DB_NAME, DB_TYPE, COMMENTS, DB_VERSION) VALUES (?, ?, ?, ?)",
                    {dbName.substr(0, 255), static_cast<int64_t>(typeCode), dbComments.substr(0, 1000),
                     static_cast<int64_t>(version)});
            db.commit();
        };
        return answer(createDatabase(conn, text(user), text(password), 4096, createTprUser != 0, script, fill));
    });
}

} // extern "C"
