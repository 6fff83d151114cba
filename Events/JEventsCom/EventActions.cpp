/*
 * Carries out client requests on event groups against one target database, and turns the storable
 * ones into tab-separated fields from which the same request can be rebuilt and run later. Run
 * does the database work and reports failure by throwing; kinds that return an answer leave it in
 * the action itself. WriteLine and ReadLine mirror each other and depend on field order, while
 * ReadLegacySql recovers an action from an SQL statement with literal values. Texts stay UTF-8 in
 * the action and become windows-1251 only on the way to the database. target.Version decides which
 * event columns may be used.
 */
#include "EventActions.h"

#include "Evscommon.h"
#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"

#include <QDateTime>
#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace jec {

namespace {
// A text for a CHARACTER SET NONE column: windows-1251 bytes cut to the column size.
std::string column(const std::string &utf8, size_t size) {
    // Convert first, then cut: windows-1251 has one byte per character, so size counts characters
    // and the cut cannot split one, as it could in UTF-8.
    return platform::toCp1251(utf8).substr(0, size);
}

fb::Timestamp timestampOf(double dt) {
    int32_t d;
    uint32_t t;
    evs::DateTimeToIBDateTime(dt, d, t);
    return {d, t};
}

std::string field(const char *key, const std::string &value) {
    return std::string("\t ") + key + escapeField(value);
}

// Value of a piece that starts with the key; false when the piece is missing or has another key.
bool pieceValue(const LinePieces &p, size_t i, const char *key, std::string &value) {
    if (i >= p.size())
        return false;
    std::string k = key;
    // The key passed in includes its "=" where the line has one, so what remains after the prefix
    // is the bare value. The output is left untouched when the key does not match.
    if (p[i].compare(0, k.size(), k) != 0)
        return false;
    value = unescapeField(p[i].substr(k.size()));
    return true;
}

long long toNumber(const std::string &s) {
    try {
        // stoll reads the leading number and ignores what follows it; it throws on empty,
        // non-numeric or out-of-range text, which then counts as 0.
        return std::stoll(s);
    } catch (...) {
        return 0;
    }
}

// One SQL string literal including its quotes, where '' inside stands for a quote. The inner group
// does not capture, so each use adds exactly one capture and the indexes in m follow the order of
// the literals.
const std::string kLiteral = "('(?:[^']|'')*')";
std::string unquote(const std::string &lit) {
    std::string r;
    // The bounds leave out the enclosing quotes. After a quote inside the text its twin is
    // skipped, so 'O''Neil' gives O'Neil.
    for (size_t i = 1; i + 1 < lit.size(); ++i) {
        r += lit[i];
        if (lit[i] == '\'')
            ++i;
    }
    return r;
}
bool matchSql(const std::string &sql, const std::string &pattern, std::smatch &m) {
    // The matches in m are iterators into the searched string, so it has to outlive this call. The
    // next matchSql on the same thread overwrites it: take what is needed out of m before matching
    // again.
    static thread_local std::string text;
    text = sql;
    return std::regex_match(text, m, std::regex(pattern, std::regex::icase));
}
} // namespace

std::string escapeField(const std::string &text) {
    // Replaces characters one for one, so the length stays the same and no TAB or line end of a
    // value can break the line into false fields.
    std::string r = text;
    for (char &c : r) {
        switch (c) {
        case '\t':
            c = '\x1C';
            break;
        case '\n':
            c = '\x1D';
            break;
        case '\r':
            c = '\x1E';
            break;
        case '\x1C':
        case '\x1D':
        case '\x1E':
            c = ' ';
            break;
        default:
            break;
        }
    }
    return r;
}

std::string unescapeField(const std::string &text) {
    std::string r = text;
    for (char &c : r) {
        if (c == '\x1C')
            c = '\t';
        else if (c == '\x1D')
            c = '\n';
        else if (c == '\x1E')
            c = '\r';
    }
    return r;
}

std::string formatDateTime(double dt) {
    QDateTime t = platform::qDateTimeFromDateTime(dt, Qt::UTC);
    // Always three digits of milliseconds, which makes the 23 characters that parseDateTime asks
    // for.
    return t.toString("dd.MM.yyyy hh:mm:ss.zzz").toStdString();
}

bool parseDateTime(const std::string &s, double &dt) {
    // The last digit read below is at index 22, so this check keeps every access inside the
    // string. Longer text is accepted and its tail ignored.
    if (s.size() < 23)
        return false;
    // Reads len digits at a fixed position and refuses anything else, signs and blanks included.
    // In "05.03.2024 07:08:09.010" the year is at 6, the hour at 11 and the milliseconds at 20;
    // the separators between are not checked.
    auto num = [&](size_t pos, size_t len, int &out) {
        out = 0;
        for (size_t i = pos; i < pos + len; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return false;
            out = out * 10 + (s[i] - '0');
        }
        return true;
    };
    int d, mo, y, h, mi, se, ms;
    if (!num(0, 2, d) || !num(3, 2, mo) || !num(6, 4, y) || !num(11, 2, h) || !num(14, 2, mi) || !num(17, 2, se) ||
        !num(20, 3, ms))
        return false;
    QDate date(y, mo, d);
    QTime time(h, mi, se, ms);
    // Digits alone do not make a date: 31.02 or hour 25 is refused here, and dt keeps its former
    // value on every failure.
    if (!date.isValid() || !time.isValid())
        return false;
    dt = platform::dateTimeFromQDateTime(QDateTime(date, time, Qt::UTC));
    return true;
}

double utcToLocal(double utc) {
    QDateTime t = platform::qDateTimeFromDateTime(utc, Qt::UTC).toLocalTime();
    return platform::dateTimeFromQDateTime(t);
}

double nowUtc() {
    return platform::dateTimeFromUnixMs(QDateTime::currentMSecsSinceEpoch());
}

// ---- create group ----

void TEvsObj_CreateGroup::Run(evs::TDBObject &target) {
    fb::Attachment &db = target.Db();
    // A negative id means none has been given yet: the first run draws one and keeps it in the
    // action, so the same action run on another database inserts the same id. The runs must
    // therefore follow one another. The other branch steps the generator by the difference: at 7
    // with id 10 it moves by 3 and stands at 10.
    if (GroupId < 0) {
        auto rows = db.query("SELECT GEN_ID(GEN_GROUPS_LIST_ID, 1) FROM RDB$DATABASE");
        // Stored before the INSERT, so if that throws, a later run of this action reuses the id
        // instead of drawing another.
        GroupId = static_cast<int32_t>(fb::asInt(rows.at(0).at(0)));
    } else {
        // Second database or replay: its generator follows the id already given.
        db.query(
            "SELECT GEN_ID(GEN_GROUPS_LIST_ID, CAST(? AS BIGINT) - GEN_ID(GEN_GROUPS_LIST_ID, 0)) FROM RDB$DATABASE",
            {static_cast<int64_t>(GroupId)});
    }
    db.exec("INSERT INTO GROUPS_LIST (GROUP_ID, GROUP_NAME, GROUP_CREATE, GROUP_PASSWORD, GROUP_DESCRIPTION) "
            "VALUES (?, ?, ?, ?, ?)",
            {static_cast<int64_t>(GroupId), column(Name, kGroupNameSize), timestampOf(Created),
             platform::toCp1251(Password).substr(0, kGroupPasswordSize), column(Description, kGroupDescrSize)});
    ErrCode = 0;
}

// The order here is the order ReadLine expects, since it finds each field by position. The group
// id is not among these fields.
void TEvsObj_CreateGroup::WriteLine(std::string &line) const {
    line += field("GrpName=", Name);
    line += field("GrpCreate=", formatDateTime(Created));
    line += field("GrpPassword=", Password);
    line += field("GrpDescr=", Description);
}

bool TEvsObj_CreateGroup::ReadLine(const LinePieces &p, size_t i) {
    std::string created;
    // Fields are filled as they match, so after a false return the action may be partly
    // overwritten and should not be run.
    if (!pieceValue(p, i, "GrpName=", Name) || !pieceValue(p, i + 1, "GrpCreate=", created) ||
        !pieceValue(p, i + 2, "GrpPassword=", Password) || !pieceValue(p, i + 3, "GrpDescr=", Description))
        return false;
    return parseDateTime(created, Created);
}

bool TEvsObj_CreateGroup::ReadLegacySql(const std::string &sql) {
    std::smatch m;
    // The id stands in the statement as the parameter :P0, not as a number, so GroupId is left as
    // it was; a new action has -1 and draws an id when run.
    if (!matchSql(
            sql,
            R"(\s*INSERT\s+INTO\s+GROUPS_LIST\s*\(\s*GROUP_ID\s*,\s*GROUP_NAME\s*,\s*GROUP_CREATE\s*,\s*GROUP_PASSWORD\s*,\s*GROUP_DESCRIPTION\s*\)\s*VALUES\s*\(\s*:P0\s*,\s*)" +
                kLiteral + R"(\s*,\s*)" + kLiteral + R"(\s*,\s*)" + kLiteral + R"(\s*,\s*)" + kLiteral +
                R"(\s*\)\s*;?\s*)",
            m))
        return false;
    // The captures follow the column list: 1 name, 2 creation time, 3 password, 4 description.
    Name = unquote(m[1]);
    Password = unquote(m[3]);
    Description = unquote(m[4]);
    return parseDateTime(unquote(m[2]), Created);
}

// ---- open group ----

void TEvsObj_OpenGroup::Run(evs::TDBObject &target) {
    auto rows = target.Db().query("SELECT GROUP_ID FROM GROUPS_LIST WHERE GROUP_NAME = ?", {column(Name, 255)});
    // An unknown name leaves by the exception, before GroupId, Done or ErrCode is touched.
    if (rows.empty())
        throw std::runtime_error("Группа с заданным именем не найдена");
    GroupId = static_cast<int32_t>(fb::asInt(rows[0][0]));
    Done = true;
    ErrCode = 0;
}

// ---- clear group, description ----

void TEvsObj_ClearGroup::Run(evs::TDBObject &target) {
    // Removes the group's events but keeps its row in GROUPS_LIST. The group id is all this action
    // needs, so it has no line fields of its own.
    target.Db().exec("DELETE FROM LIST_EVENTS WHERE GROUP_ID = ?", {static_cast<int64_t>(GroupId)});
}

bool TEvsObj_ClearGroup::ReadLegacySql(const std::string &sql) {
    std::smatch m;
    // The whole statement must have this form; a DELETE with any further condition is refused
    // rather than run as a full clearing.
    if (!matchSql(sql, R"(\s*DELETE\s+FROM\s+LIST_EVENTS\s+WHERE\s+GROUP_ID\s*=\s*(-?\d+)\s*;?\s*)", m))
        return false;
    GroupId = static_cast<int32_t>(toNumber(m[1]));
    return true;
}

void TEvsObj_SetGrpDescr::Run(evs::TDBObject &target) {
    target.Db().exec("UPDATE GROUPS_LIST SET GROUP_DESCRIPTION = ? WHERE GROUP_ID = ?",
                      {column(Description, kGroupDescrSize), static_cast<int64_t>(GroupId)});
}

void TEvsObj_SetGrpDescr::WriteLine(std::string &line) const {
    line += field("GrpDescr=", Description);
}

bool TEvsObj_SetGrpDescr::ReadLine(const LinePieces &p, size_t i) {
    return pieceValue(p, i, "GrpDescr=", Description);
}

bool TEvsObj_SetGrpDescr::ReadLegacySql(const std::string &sql) {
    std::smatch m;
    if (!matchSql(sql,
                  R"(\s*UPDATE\s+GROUPS_LIST\s+SET\s+GROUP_DESCRIPTION\s*=\s*)" + kLiteral +
                      R"(\s+WHERE\s+GROUP_ID\s*=\s*(-?\d+)\s*;?\s*)",
                  m))
        return false;
    // Capture 1 is the quoted description, capture 2 the bare id.
    Description = unquote(m[1]);
    GroupId = static_cast<int32_t>(toNumber(m[2]));
    return true;
}

// ---- last event ----

void TEvsObj_GetLastEvent::Run(evs::TDBObject &target) {
    fb::Attachment &db = target.Db();
    // Asked separately so that an unknown group is an error, while a known group without events
    // gives Time 0 below.
    auto rows = db.query("SELECT COUNT(*) FROM GROUPS_LIST WHERE GROUP_ID = ?", {static_cast<int64_t>(GroupId)});
    if (rows.empty() || fb::asInt(rows[0][0]) == 0)
        throw std::runtime_error("Группа с заданным идентификатором не найдена");
    // 255 and 0xFFFF mean that the part is not filtered. The filter columns are written only from
    // version 2 on, so an older database can answer only the unfiltered question.
    bool filtered = Station != 255 || PasspType != 255 || Group != 255 || PasspId != 0xFFFF;
    if (filtered && target.Version < 2)
        throw std::runtime_error("Старый формат БД");
    std::string sql = "SELECT FIRST 1 EVENT_DATE_UTC, EVENT_TIME_UTC FROM LIST_EVENTS WHERE GROUP_ID = ?";
    // Each condition adds its text and its parameter together, which keeps the question marks and
    // values in step. Station 3 and Group 7 give "GROUP_ID = ? AND STATIONID = ? AND GROUPID = ?"
    // with GroupId, 3, 7. GROUP_ID holds the events group, GROUPID the one-byte Group of the
    // action.
    std::vector<fb::Value> params = {static_cast<int64_t>(GroupId)};
    if (Station != 255) {
        sql += " AND STATIONID = ?";
        params.emplace_back(static_cast<int64_t>(Station));
    }
    if (PasspType != 255) {
        sql += " AND PASSPTYPE = ?";
        params.emplace_back(static_cast<int64_t>(PasspType));
    }
    if (Group != 255) {
        sql += " AND GROUPID = ?";
        params.emplace_back(static_cast<int64_t>(Group));
    }
    if (PasspId != 0xFFFF) {
        sql += " AND PASSPID = ?";
        params.emplace_back(static_cast<int64_t>(PasspId));
    }
    sql += " ORDER BY EVENT_DATE_UTC DESC, EVENT_TIME_UTC DESC";
    rows = db.query(sql, params);
    if (rows.empty()) {
        Time = 0;
    } else {
        auto d = std::get<fb::Date>(rows[0][0]);
        auto t = std::get<fb::Time>(rows[0][1]);
        Time = evs::IBDateTimeToDateTime(d.days, t.ticks);
    }
    ErrCode = 0;
}

// ---- add event ----

void TEvsObj_AddEvent::Run(evs::TDBObject &target) {
    int version = target.Version;
    int32_t dU, dL;
    uint32_t tU, tL;
    evs::DateTimeToIBDateTime(EventTime, dU, tU);
    // The local columns are derived from the same UTC moment, with the time zone of the computer
    // that runs the action, also when a stored line is run later.
    evs::DateTimeToIBDateTime(utcToLocal(EventTime), dL, tL);
    // The type decides which columns are filled: 5 stores the GUID and priority, 14 or 15 only the
    // cipher, 0 none of them; the rest are NULL.
    bool alarm = EventType != 0 && EventType != 14 && EventType != 15;
    bool telecontrol = EventType == 14 || EventType == 15;
    // The value and its time are stored only when all four passport parts are set and the quality
    // is at most 9; otherwise both columns are NULL.
    bool withValue = PassportComplete() && Quality <= 9;
    std::vector<fb::Value> p = {static_cast<int64_t>(GroupId),
                                column(ClientId, kClientIdSize),
                                fb::Date{dU},
                                fb::Time{tU},
                                fb::Date{dL},
                                fb::Time{tL},
                                column(EventText, kEventTextSize)};
    std::string sql = "INSERT INTO LIST_EVENTS (GROUP_ID, CLIENT_ID, EVENT_DATE_UTC, EVENT_TIME_UTC, EVENT_DATE_LOCAL, "
                      "EVENT_TIME_LOCAL, EVENT_TEXT";
    // Columns, question marks and parameters grow in step: 7 of each for version 0, 13 for version
    // 1, 18 for version 2. A new column needs all three in the same place.
    std::string values = "?, ?, ?, ?, ?, ?, ?";
    if (version >= 1) {
        sql += ", USER_NAME, EVENT_TYPE, ALARM_GUID, ALARM_CIPHER, ALARM_VALUE, ALARM_PRIORITY";
        values += ", ?, ?, ?, ?, ?, ?";
        p.emplace_back(column(UserName, kUserNameSize));
        p.emplace_back(static_cast<int64_t>(EventType));
        p.emplace_back(alarm ? fb::Value(column(AlarmGuid, kGuidSize)) : fb::Value(fb::Null{}));
        p.emplace_back(telecontrol ? fb::Value(column(Cipher, kCipherSize)) : fb::Value(fb::Null{}));
        p.emplace_back(withValue ? fb::Value(static_cast<double>(Value)) : fb::Value(fb::Null{}));
        p.emplace_back(alarm ? fb::Value(static_cast<int64_t>(Priority)) : fb::Value(fb::Null{}));
    }
    if (version >= 2) {
        sql += ", STATIONID, PASSPTYPE, GROUPID, PASSPID, PASSPTIME";
        values += ", ?, ?, ?, ?, ?";
        // Stores NULL for 255, the mark of a part that is not set.
        auto opt8 = [](uint8_t v) { return v != 255 ? fb::Value(static_cast<int64_t>(v)) : fb::Value(fb::Null{}); };
        p.emplace_back(opt8(Station));
        p.emplace_back(opt8(PasspType));
        p.emplace_back(opt8(Group));
        p.emplace_back(PasspId != 0xFFFF ? fb::Value(static_cast<int64_t>(PasspId)) : fb::Value(fb::Null{}));
        p.emplace_back(withValue ? fb::Value(timestampOf(PasspTime)) : fb::Value(fb::Null{}));
    }
    target.Db().exec(sql + ") VALUES (" + values + ")", p);
}

void TEvsObj_AddEvent::WriteLine(std::string &line) const {
    char value[64];
    // Nine significant digits are enough to get the same float back. The decimal point then
    // becomes a comma, 1.5 as "1,5", and ReadLine turns it back.
    std::snprintf(value, sizeof(value), "%.9g", static_cast<double>(Value));
    std::string v = value;
    for (char &c : v)
        if (c == '.')
            c = ',';
    line += field("ClientId=", ClientId);
    line += field("EventText=", EventText);
    line += field("EventTime=", formatDateTime(EventTime));
    line += field("UserName=", UserName);
    // This key is written without "=", so type 6 gives "EventType6"; ReadLine accepts it with or
    // without the sign.
    line += field("EventType", std::to_string(EventType));
    // Parts that are not set are written as 255 or 65535 too, so they are still unset after
    // reading.
    line += field("ParStnId=", std::to_string(Station));
    line += field("ParType=", std::to_string(PasspType));
    line += field("ParGrpId=", std::to_string(Group));
    line += field("ParId=", std::to_string(PasspId));
    line += field("ParamTime=", formatDateTime(PasspTime));
    line += field("ParamVal=", v);
    line += field("ParamQual=", std::to_string(Quality));
    line += field("AlarmGUID=", AlarmGuid);
    line += field("AlarmPriority=", std::to_string(Priority));
    line += field("TUCipher=", Cipher);
    line += "\t";
}

bool TEvsObj_AddEvent::ReadLine(const LinePieces &p, size_t i) {
    std::string eventTime, type, stn, ptype, grp, pid, ptime, val, qual, prio;
    // The first fourteen fields must all be present, in exactly the order of WriteLine.
    if (!pieceValue(p, i, "ClientId=", ClientId) || !pieceValue(p, i + 1, "EventText=", EventText) ||
        !pieceValue(p, i + 2, "EventTime=", eventTime) || !pieceValue(p, i + 3, "UserName=", UserName) ||
        !pieceValue(p, i + 4, "EventType", type) || !pieceValue(p, i + 5, "ParStnId=", stn) ||
        !pieceValue(p, i + 6, "ParType=", ptype) || !pieceValue(p, i + 7, "ParGrpId=", grp) ||
        !pieceValue(p, i + 8, "ParId=", pid) || !pieceValue(p, i + 9, "ParamTime=", ptime) ||
        !pieceValue(p, i + 10, "ParamVal=", val) || !pieceValue(p, i + 11, "ParamQual=", qual) ||
        !pieceValue(p, i + 12, "AlarmGUID=", AlarmGuid) || !pieceValue(p, i + 13, "AlarmPriority=", prio))
        return false;
    // Only the cipher may be missing; clearing it keeps no older value in the action.
    if (!pieceValue(p, i + 14, "TUCipher=", Cipher))
        Cipher.clear();
    if (!type.empty() && type[0] == '=')
        type.erase(0, 1);
    EventType = static_cast<uint8_t>(toNumber(type));
    Station = static_cast<uint8_t>(toNumber(stn));
    PasspType = static_cast<uint8_t>(toNumber(ptype));
    Group = static_cast<uint8_t>(toNumber(grp));
    PasspId = static_cast<uint16_t>(toNumber(pid));
    Quality = static_cast<uint8_t>(toNumber(qual));
    Priority = static_cast<uint8_t>(toNumber(prio));
    for (char &c : val)
        if (c == ',')
            c = '.';
    try {
        Value = std::stof(val);
    } catch (...) {
        Value = 0;
    }
    // The event time is indispensable, so a line without a readable one is refused. The parameter
    // time is not, and falls back to 0.
    if (!parseDateTime(eventTime, EventTime))
        return false;
    if (!parseDateTime(ptime, PasspTime))
        PasspTime = 0;
    return true;
}

// ---- category and group list ----

void TEvsObj_GetCtgGrpsList::Run(evs::TDBObject &target) {
    // Works on the shared Config, not on a copy: its categories are reloaded from this database,
    // and the category for new groups is set before they are written out.
    Config->LoadCategsFromDB(&target);
    Config->Categs.CategForNewGroups = Config->NewGroupsCateg;
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("EventsCategsList");
    Config->Categs.SaveToXML(root, Config->Icons);
    std::ostringstream out;
    // Raw format without a declaration gives one compact UTF-8 text, ready to be handed over as a
    // string.
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    Xml = out.str();
    Done = true;
    ErrCode = 0;
}

// ---- alarm acknowledgement ----

void TEvsObj_AckAlarm::Run(evs::TDBObject &target) {
    // The alarm columns are used only from version 1 on; on an older database this does nothing
    // and still counts as done. The GUID is cut just as when the event was added, so that the
    // comparison finds the stored value.
    if (target.Version >= 1)
        target.Db().exec("UPDATE LIST_EVENTS SET ALARM_ACK = 1, ALARM_ACK_USER = ?, ALARM_ACK_TIME = ? "
                          "WHERE ALARM_GUID = ?",
                          {column(User, kUserNameSize), timestampOf(Time), column(AlarmGuid, kGuidSize)});
}

void TEvsObj_AckAlarm::WriteLine(std::string &line) const {
    line += field("AlarmGUID=", AlarmGuid);
    line += field("AckUser=", User);
    line += field("AckTime=", formatDateTime(Time));
}

bool TEvsObj_AckAlarm::ReadLine(const LinePieces &p, size_t i) {
    std::string t;
    // All three fields are required, in the order WriteLine gives them.
    if (!pieceValue(p, i, "AlarmGUID=", AlarmGuid) || !pieceValue(p, i + 1, "AckUser=", User) ||
        !pieceValue(p, i + 2, "AckTime=", t))
        return false;
    return parseDateTime(t, Time);
}

bool TEvsObj_AckAlarm::ReadLegacySql(const std::string &sql) {
    std::smatch m;
    if (!matchSql(sql,
                  R"(\s*UPDATE\s+LIST_EVENTS\s+SET\s+ALARM_ACK\s*=\s*'?1'?\s*,\s*ALARM_ACK_USER\s*=\s*)" + kLiteral +
                      R"(\s*,\s*ALARM_ACK_TIME\s*=\s*)" + kLiteral + R"(\s+WHERE\s+ALARM_GUID\s*=\s*)" + kLiteral +
                      R"(\s*;?\s*)",
                  m))
        return false;
    // Captures in statement order: 1 user, 2 time, 3 GUID.
    User = unquote(m[1]);
    AlarmGuid = unquote(m[3]);
    return parseDateTime(unquote(m[2]), Time);
}

std::unique_ptr<TEventObject> makeReservableAction(int kind) {
    // The kinds here are those whose constructors set Reservable. A new reservable kind needs a
    // case too, or its stored lines cannot be turned back into an action. The caller must expect
    // null for any other number.
    switch (kind) {
    case akCreateGroup:
        return std::make_unique<TEvsObj_CreateGroup>();
    case akClearGroup:
        return std::make_unique<TEvsObj_ClearGroup>();
    case akSetDescr:
        return std::make_unique<TEvsObj_SetGrpDescr>();
    case akAddEvent:
        return std::make_unique<TEvsObj_AddEvent>();
    case akAckAlarm:
        return std::make_unique<TEvsObj_AckAlarm>();
    default:
        return nullptr;
    }
}

} // namespace jec
