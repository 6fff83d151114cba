/*
 * Keeps one Firebird connection behind a recursive mutex and runs the users, groups, actions,
 * grants and login tokens on it in short transactions. Names that serve as keys go through
 * upperName, texts through txt on the way in and utf on the way out, and inTransaction commits or
 * rolls back. create or open has to come first, because the other calls use the connection these
 * leave attached. Grants refer to actions by number, so registration keeps the id of an action
 * that is already stored, and isGranted reads the grants back together with the user's flags and
 * group.
 */
#include "UsersDb.h"

#include "Secrets.h"

#include "Platform/Cp1251.h"
#include "Platform/Log.h"

#include <QString>
#include <unistd.h>

namespace zuzudaz {
namespace {

// Use it for UTF-8 text only. Hashes and icons are bound directly as fb::Value, so their bytes do
// not go through the conversion.
fb::Value txt(const std::string &utf8) {
    return platform::toCp1251(utf8);
}
std::string utf(const fb::Value &v) {
    return platform::fromCp1251(fb::asText(v));
}

// Runs f in a transaction of its own, committed when f returns, rolled back when it throws.
// A lock held by another writer is waited for 10 s at most.
template <class F> auto inTransaction(fb::Attachment &c, F &&f) {
    // Nothing rolls back explicitly: when f throws, commit is skipped and tr is destroyed on the
    // way out. An early return from f is a normal end and commits.
    fb::Transaction tr(c, fb::Access::ReadWrite, std::chrono::seconds(10));
    // A void result cannot be held in a variable, so it needs a branch of its own. The other
    // branch keeps the result until the commit has succeeded, so a caller never gets an answer
    // from a transaction that failed to commit.
    if constexpr (std::is_void_v<decltype(f(tr))>) {
        f(tr);
        tr.commit();
    } else {
        auto r = f(tr);
        tr.commit();
        return r;
    }
}

// Reads the columns by position, so the order here and in kUserColumns must change together.
UserRecord userFromRow(const fb::Row &r) {
    UserRecord u;
    u.userName = utf(r[0]);
    u.name = utf(r[1]);
    // Kept beside the text because GRPNAME can be NULL as well as '', which is what deleteGroup
    // writes.
    u.groupIsNull = fb::isNull(r[2]);
    u.group = utf(r[2]);
    u.fullName = utf(r[3]);
    u.flags = static_cast<int>(fb::asInt(r[4]));
    u.passwordHash = fb::asText(r[5]);
    u.lastEnter = fb::asText(r[6]);
    return u;
}

constexpr const char *kUserColumns =
    "SELECT USERNAME, NAME, GRPNAME, FULLNAME, FLAGS, USERPASSW, LASTENTERTIME FROM USERLIST";

} // namespace

// Makes the key form of user and application names. Qt does the folding, so Cyrillic letters are
// raised too: " Сергеев " becomes "СЕРГЕЕВ". A lookup that skips this step misses the row. Action
// and group names are not folded and must be passed as they are stored.
std::string upperName(const std::string &utf8) {
    return QString::fromStdString(utf8).trimmed().toUpper().toStdString();
}

namespace {
// The foreign key removes a user's tokens together with the user and follows a renamed key, so
// deleteUser has no token step of its own. It also means a token cannot be stored for a user who
// does not exist.
constexpr const char *kAutoLoginTable =
    "CREATE TABLE AUTOLOGIN (TOKENHASH VARCHAR(64) NOT NULL, USERNAME VARCHAR(80) NOT NULL, CREATED TIMESTAMP, "
    "CONSTRAINT PK_AUTOLOGIN PRIMARY KEY (TOKENHASH), CONSTRAINT FK_AUTOLOGIN_USER FOREIGN KEY (USERNAME) "
    "REFERENCES USERLIST (USERNAME) ON DELETE CASCADE ON UPDATE CASCADE)";

// Texts of the users database cross as windows-1251.
fb::ConnectParams withCharset(fb::ConnectParams p) {
    p.charset = "WIN1251";
    return p;
}
} // namespace

// Plain ASCII is valid UTF-8 and passes unchanged. Only a message whose bytes do not form UTF-8 is
// converted from windows-1251.
std::string errorText(const std::exception &e) {
    std::string s = e.what();
    return platform::isValidUtf8(s) ? s : platform::fromCp1251(s);
}

// Holds the mutex from the first step to the last. setPassword locks it again on the same thread,
// which works only because the mutex is recursive.
void UsersDb::create(const fb::ConnectParams &params, const std::string &publicPassword) {
    std::lock_guard lock(mutex_);
    // Stands outside the try block, so when creation itself fails nothing is unlinked, and a file
    // that was already at that path stays.
    connection_.create(withCharset(params), 8192, "WIN1251");
    try {
        connection_.runScript(usersDbScript());
        // setPassword only updates, so the script must already have inserted the PUBLIC row, and
        // it must have made AUTOLOGIN, from which setPassword deletes.
        setPassword(kPublicUser, publicPassword);
    } catch (...) {
        // Detach comes before unlink so that the file is no longer held by this connection when it
        // is removed.
        connection_.detach();
        // A colon marks the "host:path" form, as in "dbhost:/data/Users.fdb". Such a file is on
        // another machine, so only a path without a colon is unlinked.
        if (params.database.find(':') == std::string::npos)
            ::unlink(params.database.c_str());
        throw;
    }
}

void UsersDb::open(const fb::ConnectParams &params) {
    std::lock_guard lock(mutex_);
    connection_.attach(withCharset(params));
    // Databases made before automatic login by token get its table.
    try {
        // RDB$RELATIONS is Firebird's own list of tables, so a count of 0 means the table has yet
        // to be made. A failure here is only logged and the database stays open, for example when
        // the login may not create tables.
        if (fb::asInt(connection_.query("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'AUTOLOGIN'")
                          .at(0)
                          .at(0)) == 0)
            connection_.execImmediate(kAutoLoginTable);
    } catch (const fb::Error &e) {
        platform::log::warning(std::string("Zuzudaz: no table for automatic login: ") + errorText(e));
    }
}

void UsersDb::close() {
    std::lock_guard lock(mutex_);
    connection_.detach();
}

// Brings the stored application and its actions in line with the table in one transaction, so a
// failure part way leaves the earlier state. Actions are matched by name. One that is stored but
// no longer in the table is left alone, together with its grants.
void UsersDb::registerApplication(const ActionTable &table) {
    if (!table.loaded || table.appName.empty())
        return;
    std::lock_guard lock(mutex_);
    inTransaction(connection_, [&](fb::Transaction &tr) {
        // The name is not folded here, so the table must supply it upper-cased already; the other
        // methods look it up through upperName.
        fb::Value app = txt(table.appName);
        fb::Value icon = table.icon.empty() ? fb::Value(fb::Null{}) : fb::Value(table.icon);
        if (tr.query("SELECT 1 FROM APPLIST WHERE APPNAME = ?", {app}).empty())
            tr.execute("INSERT INTO APPLIST (APPNAME, FLAGS, GLOBACTMASK, DESCRIPTION, ICO) VALUES (?, ?, ?, ?, ?)",
                       {app, int64_t(0), txt(table.globActMask), txt(table.description), icon});
        else
            tr.execute("UPDATE APPLIST SET GLOBACTMASK = ?, DESCRIPTION = ?, ICO = ? WHERE APPNAME = ?",
                       {txt(table.globActMask), txt(table.description), icon, app});
        for (const ActionEntry &a : table.actions) {
            // A missing action icon is stored as an empty value, while a missing application icon
            // above is stored as NULL.
            fb::Value aicon = a.icon.empty() ? fb::Value(std::string()) : fb::Value(a.icon);
            // An action already there keeps its id: grants refer to it.
            if (tr.execute("UPDATE ACTIONS SET DESCRIPTION = ?, ICO = ? WHERE APPNAME = ? AND ACTIONNAME = ?",
                           {txt(a.description), aicon, app, txt(a.name)}) > 0)
                continue;
            int id = a.id;
            // The id proposed by the table may belong to an older action. Say RunApplication is
            // stored as 20 and EditMode as 21, and a new table puts Print between them with id 21.
            // Print finds 21 taken, the maximum is 21, and it gets 22. EditMode then matches by
            // name and keeps 21.
            if (!tr.query("SELECT 1 FROM ACTIONS WHERE APPNAME = ? AND ACTIONID = ?", {app, int64_t(id)})
                     .empty()) {
                auto r = tr.query("SELECT MAX(ACTIONID) FROM ACTIONS WHERE APPNAME = ?", {app});
                id = static_cast<int>(fb::asInt(r.at(0).at(0), kFirstActionId - 1)) + 1;
            }
            tr.execute("INSERT INTO ACTIONS (APPNAME, ACTIONNAME, ACTIONID, FLAGS, DESCRIPTION, ICO) "
                       "VALUES (?, ?, ?, ?, ?, ?)",
                       {app, txt(a.name), int64_t(id), int64_t(1), txt(a.description), aicon});
        }
    });
}

bool UsersDb::isActionRegistered(const std::string &app, const std::string &action) {
    std::lock_guard lock(mutex_);
    return inTransaction(connection_, [&](fb::Transaction &tr) {
        return !tr.query("SELECT 1 FROM ACTIONS WHERE APPNAME = ? AND ACTIONNAME = ?",
                         {txt(upperName(app)), txt(action)})
                    .empty();
    });
}

// Unlike registerApplication, it does not update an action that exists but answers -2. The id is
// chosen here, one above the highest in use for the application.
int UsersDb::registerAction(const std::string &app, const std::string &action, const std::string &description) {
    std::lock_guard lock(mutex_);
    fb::Value a = txt(upperName(app));
    // Makes four attempts at most, numbered 0 to 3, and the last error goes to the caller. Each
    // attempt is a new transaction that repeats the name check, so if the other process registered
    // this very action, the answer becomes -2.
    for (int attempt = 0;; ++attempt) {
        try {
            return inTransaction(connection_, [&](fb::Transaction &tr) {
                if (!tr.query("SELECT 1 FROM ACTIONS WHERE APPNAME = ? AND ACTIONNAME = ?", {a, txt(action)}).empty())
                    return -2;
                // An application not yet known gets a bare row, which a later registerApplication
                // fills in through its UPDATE.
                if (tr.query("SELECT 1 FROM APPLIST WHERE APPNAME = ?", {a}).empty())
                    tr.execute("INSERT INTO APPLIST (APPNAME, FLAGS, GLOBACTMASK, DESCRIPTION) VALUES (?, 0, '', '')",
                               {a});
                auto r = tr.query("SELECT MAX(ACTIONID) FROM ACTIONS WHERE APPNAME = ?", {a});
                // MAX over no rows is NULL, which the default turns into the first id. With a
                // first id of 20, no actions give 19 + 1 = 20, a highest id of 23 gives 24, and a
                // highest id of 5 gives 6, which is raised to 20.
                int64_t id = std::max<int64_t>(kFirstActionId, fb::asInt(r.at(0).at(0), kFirstActionId - 1) + 1);
                tr.execute(
                    "INSERT INTO ACTIONS (APPNAME, ACTIONNAME, ACTIONID, FLAGS, DESCRIPTION) VALUES (?, ?, ?, 1, ?)",
                    {a, txt(action), int64_t(id), txt(description)});
                return 0;
            });
        } catch (const fb::Error &) {
            // Another process took the same id at the same moment: try again with the next one.
            if (attempt >= 3)
                throw;
        }
    }
}

std::vector<ApplicationRecord> UsersDb::applications() {
    std::lock_guard lock(mutex_);
    std::vector<ApplicationRecord> out;
    inTransaction(connection_, [&](fb::Transaction &tr) {
        for (const fb::Row &r : tr.query("SELECT APPNAME, DESCRIPTION FROM APPLIST ORDER BY APPNAME"))
            out.push_back({utf(r[0]), utf(r[1])});
    });
    return out;
}

std::vector<ActionRecord> UsersDb::actions(const std::string &app) {
    std::lock_guard lock(mutex_);
    std::vector<ActionRecord> out;
    inTransaction(connection_, [&](fb::Transaction &tr) {
        for (const fb::Row &r : tr.query("SELECT APPNAME, ACTIONNAME, ACTIONID, DESCRIPTION FROM ACTIONS "
                                       "WHERE APPNAME = ? ORDER BY ACTIONID",
                                       {txt(upperName(app))}))
            out.push_back({utf(r[0]), utf(r[1]), static_cast<int>(fb::asInt(r[2])), utf(r[3])});
    });
    return out;
}

// Finds the user whatever the letter case or outer spaces of the name. An unknown name gives an
// empty optional, while a database error is thrown.
std::optional<UserRecord> UsersDb::findUser(const std::string &name) {
    std::lock_guard lock(mutex_);
    // The return type is spelled out because the two returns, nullopt and a UserRecord, would not
    // deduce to the same type.
    return inTransaction(connection_, [&](fb::Transaction &tr) -> std::optional<UserRecord> {
        auto rows = tr.query(std::string(kUserColumns) + " WHERE USERNAME = ?", {txt(upperName(name))});
        if (rows.empty())
            return std::nullopt;
        return userFromRow(rows[0]);
    });
}

std::vector<UserRecord> UsersDb::users() {
    std::lock_guard lock(mutex_);
    std::vector<UserRecord> out;
    inTransaction(connection_, [&](fb::Transaction &tr) {
        for (const fb::Row &r : tr.query(std::string(kUserColumns) + " ORDER BY USERNAME"))
            out.push_back(userFromRow(r));
    });
    return out;
}

// Takes no lock itself: findUser locks for the query only, so the slow hash check runs without
// holding up other threads. The caller's record is left untouched when the check fails.
bool UsersDb::checkPassword(const std::string &name, const std::string &password, UserRecord *user) {
    auto u = findUser(name);
    // Hash even for an unknown user so that the answer takes the same time.
    static const std::string dummy = hashPassword("");
    // verifyPassword stands to the left of && so that it runs before the user's existence is
    // looked at. The password behind the dummy hash would verify as well, so a match counts only
    // when a record was found.
    bool ok = verifyPassword(password, u ? u->passwordHash : dummy) && u.has_value();
    if (ok && user)
        *user = *u;
    return ok;
}

// Firebird turns 'NOW' into the current time of the server. An unknown name updates no row and
// raises no error.
void UsersDb::noteLogin(const std::string &userName) {
    std::lock_guard lock(mutex_);
    inTransaction(connection_, [&](fb::Transaction &tr) {
        tr.execute("UPDATE USERLIST SET LASTENTERTIME = 'NOW' WHERE USERNAME = ?", {txt(upperName(userName))});
    });
}

// Stores the name twice: upper-cased as the key and trimmed as typed for display. A taken key
// gives false, while a bad length or a failed hash throws.
bool UsersDb::addUser(const std::string &name, const std::string &fullName, const std::string &group, int flags,
                      const std::string &password) {
    QString typed = QString::fromStdString(name).trimmed();
    // QString counts characters in UTF-16 units rather than bytes, so 39 Cyrillic letters pass
    // although they take 78 bytes in UTF-8.
    if (typed.isEmpty() || typed.size() > 39)
        throw fb::Error(fb::ErrorKind::Statement, "Имя пользователя должно содержать от 1 до 39 символов");
    // Hashing is slow by design, so it is done before the mutex is taken. An empty result means
    // failure and must not reach the table.
    std::string hash = hashPassword(password);
    if (hash.empty())
        throw fb::Error(fb::ErrorKind::Statement, "password hashing failed");
    std::lock_guard lock(mutex_);
    return inTransaction(connection_, [&](fb::Transaction &tr) {
        fb::Value key = txt(upperName(name));
        if (!tr.query("SELECT 1 FROM USERLIST WHERE USERNAME = ?", {key}).empty())
            return false;
        tr.execute(
            "INSERT INTO USERLIST (USERNAME, USERPASSW, NAME, GRPNAME, FULLNAME, FLAGS, ALLOWTIME, PWDKEEPPERIOD, "
            "REGISTERTIME, LASTENTERTIME, LASTPWDCHANGETIME) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'NOW', 'NOW', 'NOW')",
            {key, fb::Value(hash), txt(QString::fromStdString(name).trimmed().toStdString()), txt(group),
             txt(fullName), int64_t(flags), txt(""), int64_t(0)});
        return true;
    });
}

// Leaves the typed name, the password and the tokens as they are. An unknown name changes nothing
// and is not reported.
void UsersDb::updateUser(const std::string &name, const std::string &fullName, const std::string &group, int flags) {
    std::lock_guard lock(mutex_);
    inTransaction(connection_, [&](fb::Transaction &tr) {
        tr.execute("UPDATE USERLIST SET FULLNAME = ?, GRPNAME = ?, FLAGS = ? WHERE USERNAME = ?",
                   {txt(fullName), txt(group), int64_t(flags), txt(upperName(name))});
    });
}

void UsersDb::setPassword(const std::string &name, const std::string &password) {
    std::string hash = hashPassword(password);
    if (hash.empty())
        throw fb::Error(fb::ErrorKind::Statement, "password hashing failed");
    std::lock_guard lock(mutex_);
    inTransaction(connection_, [&](fb::Transaction &tr) {
        tr.execute("UPDATE USERLIST SET USERPASSW = ?, LASTPWDCHANGETIME = 'NOW' WHERE USERNAME = ?",
                   {fb::Value(hash), txt(upperName(name))});
        // In the same transaction as the new hash, so there is no moment at which the new password
        // is valid together with the old tokens.
        tr.execute("DELETE FROM AUTOLOGIN WHERE USERNAME = ?", {txt(upperName(name))});
    });
}

// The plain token exists only in the return value. The table holds its hash, so a lost token
// cannot be read back and a new one has to be issued.
std::string UsersDb::issueToken(const std::string &userName) {
    std::string token = newToken();
    std::lock_guard lock(mutex_);
    inTransaction(connection_, [&](fb::Transaction &tr) {
        tr.execute("INSERT INTO AUTOLOGIN (TOKENHASH, USERNAME, CREATED) VALUES (?, ?, 'NOW')",
                   {tokenHash(token), txt(upperName(userName))});
    });
    return token;
}

// Hashes the token again and looks the hash up, then loads the user in a second transaction. If
// the user is deleted between the two, findUser finds nothing and the result is empty, as for an
// unknown token.
std::optional<UserRecord> UsersDb::userOfToken(const std::string &token) {
    if (token.empty())
        return std::nullopt;
    std::string name;
    {
        std::lock_guard lock(mutex_);
        auto rows = inTransaction(connection_, [&](fb::Transaction &tr) {
            return tr.query("SELECT USERNAME FROM AUTOLOGIN WHERE TOKENHASH = ?", {tokenHash(token)});
        });
        if (rows.empty())
            return std::nullopt;
        name = utf(rows[0][0]);
    }
    return findUser(name);
}

// Deleting a token that is not stored is no error, so a repeated call does no harm.
void UsersDb::revokeToken(const std::string &token) {
    std::lock_guard lock(mutex_);
    inTransaction(connection_, [&](fb::Transaction &tr) {
        tr.execute("DELETE FROM AUTOLOGIN WHERE TOKENHASH = ?", {tokenHash(token)});
    });
}

void UsersDb::revokeTokens(const std::string &userName) {
    std::lock_guard lock(mutex_);
    inTransaction(connection_, [&](fb::Transaction &tr) {
        tr.execute("DELETE FROM AUTOLOGIN WHERE USERNAME = ?", {txt(upperName(userName))});
    });
}

void UsersDb::deleteUser(const std::string &name) {
    // Compared after folding, so "Public" and " public " are refused as well.
    if (upperName(name) == kPublicUser)
        throw fb::Error(fb::ErrorKind::Statement, "the public user cannot be deleted");
    std::lock_guard lock(mutex_);
    inTransaction(connection_, [&](fb::Transaction &tr) {
        tr.execute("DELETE FROM USERLIST WHERE USERNAME = ?", {txt(upperName(name))});
    });
}

std::vector<std::string> UsersDb::groups() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    inTransaction(connection_, [&](fb::Transaction &tr) {
        for (const fb::Row &r : tr.query("SELECT GRPNAME FROM GROUPLIST ORDER BY GRPNAME"))
            out.push_back(utf(r[0]));
    });
    return out;
}

// Answers false both for a blank name and for one already in the list. The name is trimmed but
// keeps its letter case.
bool UsersDb::addGroup(const std::string &group) {
    std::string g = QString::fromStdString(group).trimmed().toStdString();
    if (g.empty())
        return false;
    std::lock_guard lock(mutex_);
    return inTransaction(connection_, [&](fb::Transaction &tr) {
        if (!tr.query("SELECT 1 FROM GROUPLIST WHERE GRPNAME = ?", {txt(g)}).empty())
            return false;
        tr.execute("INSERT INTO GROUPLIST (GRPNAME) VALUES (?)", {txt(g)});
        return true;
    });
}

void UsersDb::deleteGroup(const std::string &group) {
    std::lock_guard lock(mutex_);
    inTransaction(connection_, [&](fb::Transaction &tr) {
        // Members stay as users without a group. Both statements share a transaction, so a failure
        // cannot leave users detached from a group that is still listed.
        tr.execute("UPDATE USERLIST SET GRPNAME = '' WHERE GRPNAME = ?", {txt(group)});
        tr.execute("DELETE FROM GROUPLIST WHERE GRPNAME = ?", {txt(group)});
    });
}

// Answers in one query whether the action is open to the user: by the administrator flag, by a
// grant to the user, or by a grant to the user's group. The outer SELECT needs the action's row,
// so an unregistered action is refused even to an administrator.
bool UsersDb::isGranted(const std::string &app, const std::string &action, const std::string &userName) {
    std::lock_guard lock(mutex_);
    fb::Value a = txt(upperName(app)), n = txt(action), u = txt(upperName(userName));
    return inTransaction(connection_, [&](fb::Transaction &tr) {
        // The 64 is kUserAdmin, and PUBLIC is left out just as in UserRecord::isAdmin. FLAGS 70 is
        // 64 + 4 + 2, so the mask gives 64 and the user passes; FLAGS 6 gives 0. NULL flags count
        // as 0. The user name is bound three times, once for each EXISTS.
        auto rows =
            tr.query("SELECT 1 FROM ACTIONS A WHERE A.APPNAME = ? AND A.ACTIONNAME = ? AND ("
                     " EXISTS (SELECT 1 FROM USERLIST U WHERE U.USERNAME = ? AND U.USERNAME <> 'PUBLIC'"
                     "         AND BIN_AND(COALESCE(U.FLAGS, 0), 64) <> 0)"
                     " OR EXISTS (SELECT 1 FROM ALLOWS L WHERE L.APPNAME = A.APPNAME AND L.ACTIONID = A.ACTIONID"
                     "         AND L.USERNAME = ?)"
                     " OR EXISTS (SELECT 1 FROM ALLOWSGRP G JOIN USERLIST U ON U.GRPNAME = G.GRPNAME"
                     "         WHERE G.APPNAME = A.APPNAME AND G.ACTIONID = A.ACTIONID AND U.USERNAME = ?))",
                     {a, n, u, u, u});
        return !rows.empty();
    });
}

void UsersDb::setUserGrant(const std::string &app, int actionId, const std::string &userName, bool allowed) {
    std::lock_guard lock(mutex_);
    fb::Params p{txt(upperName(app)), int64_t(actionId), txt(upperName(userName))};
    inTransaction(connection_, [&](fb::Transaction &tr) {
        // Deleting first makes the call repeatable: granting twice still leaves one row, and
        // revoking a grant that is not there does nothing. Both statements take p, so their
        // placeholders must stay in the same order.
        tr.execute("DELETE FROM ALLOWS WHERE APPNAME = ? AND ACTIONID = ? AND USERNAME = ?", p);
        if (allowed)
            tr.execute("INSERT INTO ALLOWS (APPNAME, ACTIONID, USERNAME) VALUES (?, ?, ?)", p);
    });
}

void UsersDb::setGroupGrant(const std::string &app, int actionId, const std::string &group, bool allowed) {
    std::lock_guard lock(mutex_);
    // The group name is used as given, without upperName, and so must match the stored spelling.
    fb::Params p{txt(upperName(app)), int64_t(actionId), txt(group)};
    inTransaction(connection_, [&](fb::Transaction &tr) {
        tr.execute("DELETE FROM ALLOWSGRP WHERE APPNAME = ? AND ACTIONID = ? AND GRPNAME = ?", p);
        if (allowed)
            tr.execute("INSERT INTO ALLOWSGRP (APPNAME, ACTIONID, GRPNAME) VALUES (?, ?, ?)", p);
    });
}

std::vector<std::string> UsersDb::grantedUsers(const std::string &app, int actionId) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    inTransaction(connection_, [&](fb::Transaction &tr) {
        for (const fb::Row &r :
             tr.query("SELECT USERNAME FROM ALLOWS WHERE APPNAME = ? AND ACTIONID = ? ORDER BY USERNAME",
                      {txt(upperName(app)), int64_t(actionId)}))
            out.push_back(utf(r[0]));
    });
    return out;
}

std::vector<std::string> UsersDb::grantedGroups(const std::string &app, int actionId) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    inTransaction(connection_, [&](fb::Transaction &tr) {
        for (const fb::Row &r :
             tr.query("SELECT GRPNAME FROM ALLOWSGRP WHERE APPNAME = ? AND ACTIONID = ? ORDER BY GRPNAME",
                      {txt(upperName(app)), int64_t(actionId)}))
            out.push_back(utf(r[0]));
    });
    return out;
}

// Uses a transaction directly instead of inTransaction because a database error during the reads
// is answered with false and a log entry, while names already collected stay with the caller.
bool UsersDb::groupListCp1251(std::vector<std::string> *names, long *count) {
    std::lock_guard lock(mutex_);
    *count = 0;
    fb::Transaction tr(connection_);
    try {
        auto c = tr.query("SELECT COUNT(*) FROM GROUPLIST");
        *count = static_cast<long>(fb::asInt(c.at(0).at(0)));
        for (const fb::Row &r : tr.query("SELECT GRPNAME FROM GROUPLIST ORDER BY GRPNAME")) {
            // Keeps the list from outgrowing the count read before it, should a group be added
            // between the two queries. The size of names itself is compared, so the vector has to
            // come in empty.
            if (static_cast<long>(names->size()) >= *count)
                break;
            names->push_back(fb::asText(r[0]));
        }
        tr.commit();
        return true;
    } catch (const fb::Error &e) {
        tr.rollback();
        platform::log::error(std::string("GETGROUPLIST: ") + e.what());
        return false;
    }
}

// Works like groupListCp1251 for the members of one group. It returns the names as typed but sorts
// them by the upper-cased key, so letter case does not affect the order.
bool UsersDb::userListCp1251(const std::string &groupCp1251, std::vector<std::string> *names, long *count) {
    std::lock_guard lock(mutex_);
    *count = 0;
    fb::Transaction tr(connection_);
    try {
        // The text is windows-1251 already, so it is bound directly; txt expects UTF-8.
        fb::Value g = fb::Value(groupCp1251);
        auto c = tr.query("SELECT COUNT(*) FROM USERLIST WHERE GRPNAME = ?", {g});
        *count = static_cast<long>(fb::asInt(c.at(0).at(0)));
        for (const fb::Row &r : tr.query("SELECT NAME FROM USERLIST WHERE GRPNAME = ? ORDER BY USERNAME", {g})) {
            if (static_cast<long>(names->size()) >= *count)
                break;
            names->push_back(fb::asText(r[0]));
        }
        tr.commit();
        return true;
    } catch (const fb::Error &e) {
        tr.rollback();
        platform::log::error(std::string("GETUSERLIST: ") + e.what());
        return false;
    }
}

} // namespace zuzudaz
