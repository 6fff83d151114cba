// The meter poller of the demo:
//   DemoDutyAscue setup <project file> <archive alias>: two controllers with three metering points
//     in the journal database (journals, records and poll queue rows, once): the maker's controller
//     with two points, whose emulated poll reads half-hours, and a GSM controller with one; ASCUE.ini
//     with EMULATE_GET_DATA=1, the half-hour profiles A+ and R+ in MaskTypSignal, and the MODS.ini
//     section of the module;
//   DemoDutyAscue request <project file> <archive alias>: a half-hour poll request for the first
//     controller in the poll queue, from yesterday 00:00 to now, as the controller test writes one;
//   DemoDutyAscue show <project file> <archive alias>: the poll queue rows, today's readings, the
//     archive samples and the half-hours of the first point; exit code 1 until both controllers
//     were polled and the request was served, 3 when it was served but the first point has no
//     half-hours (a module still running with an older ASCUE.ini).
#include "DataModule.h"
#include "DemoJournalFields.h"
#include "PollQueue.h"
#include "SettingsFiles.h"

#include "CommonUnits/HxDateTime.h"
#include "CommonUnits/Tpracs.h"
#include "Platform/Cp1251.h"
#include "Platform/FileTime.h"
#include "Platform/FirebirdEnv.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// These ids serve both as DOC_TYPES keys and as the journal numbers written to ASCUE.ini, so the
// database and the module's settings agree only while both come from here.
constexpr int kUspdJournal = 9101, kTuJournal = 9102;
// The journals' fields: the controller's name, its descriptor and archive; the point's controller
// (a reference showing the controller's name), name, meter number and descriptor.
constexpr int64_t kUspdName = 910111, kUspdKind = 910112, kUspdDb = 910113;
constexpr int64_t kTuRefUspd = 910121, kTuName = 910122, kTuNumber = 910123, kTuKind = 910124;
// The first controller's descriptor: the maker's controller (station 1, controller 1). Earlier demos
// made it a GSM controller, whose emulated poll reads no half-hours.
constexpr const char *kMakersController = "<ASCUE_USPD TypeUSPD=\"3\" PhoneGSM=\"\" JLStID=\"1\" JLAddr=\"1\"/>";
// Setup looks for this text byte by byte in the stored record, so a changed quote or space here
// would stop the replacement from matching.
constexpr const char *kOldGsmController = "<ASCUE_USPD TypeUSPD=\"1\" PhoneGSM=\"+70000000001\"/>";
// Half-hour profiles in the readings' mask: the default mask with A+ (0x20) and R+ (0x80).
constexpr uint32_t kMaskTypSignal = 0x80280800u | 0x20u | 0x80u;

void say(const std::string &line) {
    std::printf("%s\n", line.c_str());
}

// Takes the database path from the project's settings; without readable settings the result is an
// empty string.
std::string dbFile(const std::string &project) {
    auto s = journaldb::readDatabaseSettings(journaldb::dspIniPathOf(project), journaldb::projectFolderOf(project));
    return s ? s->location.path : std::string();
}

// Name of the XML attribute that holds a field's value: F(910111) is "F910111".
std::string F(int64_t field) {
    return "F" + std::to_string(field);
}

// Records made by an earlier demo kept their values in attributes F1 to F4, which no field
// defines: they are renamed to the fields' attributes. Returns the records changed.
int renameOldAttributes(fb::Transaction &tr) {
    struct Rename {
        int journal;
        const char *from;
        int64_t to;
    };
    // Each rename is tied to its journal, since the short names are not unique to a field across
    // the journals: F1 is looked for in controller records only, F2 to F4 in point records only.
    const Rename renames[] = {
        {kUspdJournal, "F1", kUspdName}, {kTuJournal, "F2", kTuRefUspd}, {kTuJournal, "F3", kTuName}, {kTuJournal, "F4", kTuNumber}};
    int changed = 0;
    for (const fb::Row &r : tr.query("SELECT ID, XML_ATTRIBUTES, ID_DOC_TYPE FROM DOC_RECORDS WHERE ID_DOC_TYPE IN (?, ?)",
                                     {int64_t(kUspdJournal), int64_t(kTuJournal)})) {
        if (fb::isNull(r[1]))
            continue;
        const int64_t journal = fb::asInt(r[2]);
        std::string xml = journaldb::bytesOf(r[1]);
        // Finds the root's start tag. With the declaration that setup writes, "?>" is at 43 and
        // the root at 45; without a declaration the search starts at 0. If there is no root or no
        // closing bracket, end is npos and the record stays as it is.
        const size_t decl = xml.find("?>");
        const size_t root = xml.find('<', decl == std::string::npos ? 0 : decl + 2);
        size_t end = root == std::string::npos ? root : xml.find('>', root);
        bool renamed = false;
        for (const auto &[inJournal, from, to] : renames) {
            if (inJournal != journal)
                continue;
            // The leading space and the =" pin down the whole name, so F1 matches neither F10 nor
            // the tail of a longer name.
            const std::string old = std::string(" ") + from + "=\"";
            const size_t at = end == std::string::npos ? end : xml.find(old, root);
            // Skips a record without the old attribute, a match beyond the root's start tag, which
            // would belong to a nested element, and a root that already has the new name, because
            // a repeated attribute would make the XML malformed.
            if (at == std::string::npos || at > end || xml.find(" " + F(to) + "=\"", root) < end)
                continue;
            const std::string now = " " + F(to) + "=\"";
            xml.replace(at, old.size(), now);
            // The tag grows with the name: " F1=\"" has 5 characters and " F910111=\"" has 10, so
            // end moves by 5. Later renames in the same record compare against it.
            end += now.size() - old.size();
            renamed = true;
        }
        if (renamed) {
            // Only changed records are written. The names are plain ASCII, so the windows-1251
            // bytes around them stay untouched, and a second run finds nothing left to rename.
            tr.execute("UPDATE DOC_RECORDS SET XML_ATTRIBUTES = ? WHERE ID = ?", {xml, fb::asInt(r[0])});
            ++changed;
        }
    }
    return changed;
}

// The fields of both journals, the old records' attributes renamed to them, and the demo user's
// access to every field.
void ensureFields(fb::Attachment &db) {
    fb::Transaction tr(db);
    // The controllers' fields come first; the point's reference field names kUspdName, which is
    // one of them.
    const int added =
        demo::ensureJournalFields(tr, kUspdJournal,
                                  {{kUspdName, "Название", 37}, {kUspdKind, "Контроллер", 153}, {kUspdDb, "БД АСКУЭ", 200}}) +
        demo::ensureJournalFields(tr, kTuJournal,
                                  {{kTuRefUspd, "УСПД", 102, kUspdName},
                                   {kTuName, "Присоединение", 37},
                                   {kTuNumber, "Номер счётчика", 37},
                                   {kTuKind, "Точка учёта", 154}});
    const int renamed = renameOldAttributes(tr);
    // Without DEMO_ADMIN_NAME, or with an empty one, no access is granted, and the fields are
    // still made.
    const char *user = std::getenv("DEMO_ADMIN_NAME");
    if (user && *user)
        demo::grantJournalFields(tr, {kUspdJournal, kTuJournal}, user, 140);
    // Fields, renames and access are committed together, and the messages follow, so they report
    // only what has been stored.
    tr.commit();
    if (added)
        say("the metering journals got " + std::to_string(added) + " field definitions");
    if (renamed)
        say("the values of " + std::to_string(renamed) + " older records moved to their fields");
    if (user && *user)
        say(std::string("\"") + user + "\" sees every field of the metering journals");
}

// Can be repeated on the same project: the journals are inserted once, the fields and the first
// controller are brought up to date, ASCUE.ini is written anew, and MODS.ini gains its section
// only if it lacks one. Returns 2 when one of the two files cannot be opened for writing.
int setup(const std::string &project, const std::string &alias) {
    const std::string folder = journaldb::projectFolderOf(project);
    fb::Attachment db;
    db.attach(dbFile(project), "SYSDBA", {}, "WIN1251");
    const std::string xmlHead = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";
    // The controllers' journal stands for the whole set: if it exists, neither journals nor
    // records nor queue rows are inserted.
    if (db.query("SELECT 1 FROM DOC_TYPES WHERE ID = ?", {int64_t(kUspdJournal)}).empty()) {
        // COALESCE covers an empty table. With a highest NUMBER of 12 the journals get 13 and 14;
        // with no rows they get 1 and 2.
        const int64_t n = fb::asInt(db.query("SELECT COALESCE(MAX(NUMBER), 0) FROM DOC_TYPES").at(0).at(0));
        db.exec("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (?, ?, ?)",
                {int64_t(kUspdJournal), platform::toCp1251("УСПД АСКУЭ"), n + 1});
        db.exec("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (?, ?, ?)",
                {int64_t(kTuJournal), platform::toCp1251("Точки учёта АСКУЭ"), n + 2});
        const auto uspd = [&](const char *name, const std::string &descriptor) {
            return "<R " + F(kUspdName) + "=\"" + name + "\" DB_TP=\"" + alias + "\">" + descriptor + "</R>";
        };
        // ref is the controller's record id as text, so "910101" links a point to the first
        // controller.
        const auto tu = [](const char *ref, const char *name, const char *number, const char *type, const char *addr) {
            return "<R " + F(kTuRefUspd) + "=\"" + ref + "\" " + F(kTuName) + "=\"" + name + "\" " + F(kTuNumber) + "=\"" +
                   number + "\"><ASCUE_TU TypeTU=\"" + type + "\" Addr=\"" + addr + "\"/></R>";
        };
        // Request and show use these record ids as literals, so a change here has to be made there
        // too. Points 910201 and 910202 belong to controller 910101, point 910203 to 910102.
        struct Rec {
            int id, journal;
            std::string xml;
        } recs[] = {
            {910101, kUspdJournal, uspd("УСПД Котельная", kMakersController)},
            {910102, kUspdJournal, uspd("УСПД Насосная", "<ASCUE_USPD TypeUSPD=\"2\" PhoneGSM=\"+70000000002\"/>")},
            {910201, kTuJournal, tu("910101", "Ввод 1", "1001", "1", "1")},
            {910202, kTuJournal, tu("910101", "Ввод 2", "1002", "3", "2")},
            {910203, kTuJournal, tu("910102", "Насос 1", "1003", "1", "3")},
        };
        // The whole document is converted, because its declaration and the connection both say
        // windows-1251 while the Cyrillic literals here still need toCp1251.
        for (const Rec &r : recs)
            db.exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, XML_ATTRIBUTES) VALUES (?, ?, ?)",
                    {int64_t(r.id), int64_t(r.journal), platform::toCp1251(xmlHead + r.xml)});
        for (int id : {910101, 910102})
            db.exec("INSERT INTO USPDS (ID_DOC_RECORD, POLL_PRIORITY, POLL_STATE) VALUES (?, 1, 0)", {int64_t(id)});
        say("made the metering journals: 2 controllers, 3 metering points");
    }
    // Runs outside the branch above, so that journals made by an earlier demo also get their
    // fields.
    ensureFields(db);
    {
        fb::Transaction tr(db);
        const std::vector<fb::Row> rows = tr.query("SELECT XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID = 910101");
        // A missing record or a null value becomes an empty string; the search then fails and
        // nothing is updated.
        std::string xml = rows.empty() || fb::isNull(rows[0][0]) ? std::string() : journaldb::bytesOf(rows[0][0]);
        if (const size_t at = xml.find(kOldGsmController); at != std::string::npos) {
            xml.replace(at, std::strlen(kOldGsmController), kMakersController);
            tr.execute("UPDATE DOC_RECORDS SET XML_ATTRIBUTES = ? WHERE ID = 910101", {xml});
            say("\"УСПД Котельная\" is now the maker's controller");
        }
        tr.commit();
    }
    db.detach();
    // The folder is joined without a separator, so projectFolderOf has to return it with a
    // trailing one. Truncate drops whatever the file held before, including settings changed by
    // hand.
    QFile ini(QString::fromStdString(folder + "Ziveredaze/ASCUE.ini"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 2;
    // The mask goes out as a signed number: 0x802808A0 has its top bit set and is written as
    // -2144860000. The journal and field numbers come from the same constants as the database
    // rows.
    ini.write(("[Main]\r\nIDJrnlUSPD=" + std::to_string(kUspdJournal) + "\r\nIDFieldUSPD=" + std::to_string(kUspdName) +
               "\r\nIDJrnlTU=" + std::to_string(kTuJournal) + "\r\nIDFieldTU=" + std::to_string(kTuName) +
               "\r\nIDFieldRefUSPD=" + std::to_string(kTuRefUspd) + "\r\nIDFieldWNumber=" + std::to_string(kTuNumber) +
               "\r\nEMULATE_GET_DATA=1\r\nCOMPort=1\r\n"
               "QuanTarif=2\r\n[MOD]\r\nMaskTypSignal=" +
               std::to_string(int32_t(kMaskTypSignal)) + "\r\nHistoryDepth=2\r\nMode=0\r\n")
                  .c_str());
    ini.close();
    // Unlike ASCUE.ini this file may hold sections of other modules, so it is read whole, extended
    // and written back. If it cannot be read, text stays empty and the new file has this section
    // alone.
    QFile mods(QString::fromStdString(folder + "AcqServer/MODS.ini"));
    QByteArray text;
    if (mods.open(QIODevice::ReadOnly)) {
        text = mods.readAll();
        mods.close();
    }
    if (!text.contains("[DutyAscue]")) {
        // A last line without a line break would otherwise run into the section's heading.
        if (!text.isEmpty() && !text.endsWith('\n'))
            text += "\r\n";
        text += QByteArray("[DutyAscue]\r\nFileName=DutyAscue.dll\r\nDescription=") +
                QByteArray::fromStdString(platform::toCp1251("Опрос счётчиков АСКУЭ")) + "\r\n";
        if (!mods.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 2;
        mods.write(text);
    }
    say("ASCUE.ini (EMULATE_GET_DATA=1, half-hours A+ and R+ in MaskTypSignal) and the MODS.ini section "
        "[DutyAscue] written");
    return 0;
}

double nowLocal() {
    return platform::dateTimeFromQDateTime(QDateTime::currentDateTime());
}

std::string timeText(double local, const char *format = "dd.MM.yyyy hh:mm:ss") {
    return platform::qDateTimeFromDateTime(local).toString(format).toStdString();
}

// Succeeds only if RequestPolls reports exactly one request; the transaction is committed before
// that count is judged.
int request(const std::string &project) {
    fb::Attachment db;
    db.attach(dbFile(project), "SYSDBA", {}, "WIN1251");
    fb::Transaction tr(db);
    // Dates are day numbers with the time as the fraction: for 46082.6 the floor is 46082 and
    // begin is 46081.0, yesterday's midnight.
    const double now = nowLocal(), begin = std::floor(now) - 1;
    const long n = dutyascue::RequestPolls(tr, {910101}, dutyascue::kRequestHalfHours, now, begin, now);
    tr.commit();
    db.detach();
    say("half-hour poll request for \"УСПД Котельная\" (910101): " + timeText(begin, "dd.MM.yyyy hh:mm") + " - " +
        timeText(now, "dd.MM.yyyy hh:mm"));
    return n == 1 ? 0 : 1;
}

// The archive samples of one parameter of a point, local times, from the given local time on.
std::vector<std::pair<double, float>> pointSamples(TPRACCESS &archive, const std::string &alias, int32_t point,
                                                   int16_t code, double fromLocal) {
    std::vector<std::pair<double, float>> out;
    TR_PasspAddr addr{0, 221, code, point};
    const int32_t id = archive.R_GETPARAMID(alias.c_str(), &addr);
    // A negative id means that the archive has no such parameter, which gives the same empty
    // result as a parameter without samples.
    if (id < 0)
        return out;
    // The archive is asked in UTC, and the callback turns each time back to local. The upper bound
    // is a day number thousands of years ahead, so the range is open at its end.
    archive.GETDBPARAMSDATAUTC(
        alias.c_str(), 1, &id, HxDateTime::LocalTimeToUTC(fromLocal), 2958465.0,
        [](void *user, const TParamDataRecord *r) -> uint8_t {
            // A lambda passed as a plain function pointer cannot capture, so the vector travels
            // through user, and this cast must name its exact type.
            static_cast<std::vector<std::pair<double, float>> *>(user)->emplace_back(
                HxDateTime::UTCToLocalTime(r->RecordTime), r->Value.AsFloat);
            return 1;
        },
        &out);
    return out;
}

// Reads the queue rows and today's readings from the database, detaches, and then counts samples
// in the archive. Everything is printed along the way; the exit code is decided from the collected
// counts at the end.
int show(const std::string &project, const std::string &alias) {
    fb::Attachment db;
    db.attach(dbFile(project), "SYSDBA", {}, "WIN1251");
    fb::Transaction tr(db);
    int good = 0;
    bool served = false;
    double requestedFrom = 0;
    for (const dutyascue::PollRow &r : dutyascue::ReadPollRows(tr, {910101, 910102})) {
        // A controller counts as polled when its row has result 1 and is back in state 0; a row
        // without a result does not count.
        if (r.result && *r.result == 1 && r.state == 0)
            ++good;
        if (r.id == 910101) {
            // A cleared request is not enough: the last good poll must not be older than the
            // request. For a request at 10:00, a good poll at 09:50 leaves it unserved and one at
            // 10:05 serves it.
            served = r.request == 0 && r.requestTime > 0 && r.lastGood >= r.requestTime;
            requestedFrom = r.hhBegin;
        }
        say("USPDS " + std::to_string(r.id) + ": state " + std::to_string(r.state) + ", request " +
            std::to_string(r.request) + ", result " + (r.result ? std::to_string(*r.result) : std::string("-")) +
            ", port " + std::to_string(r.comPort) + ", last good poll " +
            (r.lastGood > 0 ? platform::qDateTimeFromDateTime(r.lastGood).toString("dd.MM.yyyy hh:mm:ss").toStdString()
                            : std::string("-")) +
            ", results " + std::to_string(dutyascue::ReadPollResults(tr, r.id).size()) + " bytes");
    }
    // Counts days from 30 December 1899, then shifts them to Firebird's own day numbers: 1 March
    // 2026 is 46082 before the shift.
    const fb::Date today{int32_t(QDate(1899, 12, 30).daysTo(QDate::currentDate())) + fb::kDateOfTDateTimeZero};
    int readings = 0;
    for (const fb::Row &r : tr.query("SELECT ID_DOC_RECORD, IND_DATE, TARIF, IND_VALUE FROM INDICATORS "
                                     "WHERE ID_DOC_RECORD BETWEEN 910201 AND 910203 AND IND_DATE = ? "
                                     "ORDER BY ID_DOC_RECORD, TARIF",
                                     {today})) {
        ++readings;
        say("INDICATORS point " + fb::asText(r[0]) + " " + fb::asText(r[1]) + " tariff " + fb::asText(r[2]) + ": " +
            fb::asText(r[3]));
    }
    tr.commit();
    db.detach();
    TPRACCESS archive(TPRACCESSVariant::MeterPolling, project, mmSilent);
    int samples = 0;
    size_t halfHours = 0;
    if (archive.Initialised) {
        // Tries each code in the range and passes over those without a parameter. Leaving out 90
        // to 93 keeps half-hours from counting as readings in the final check.
        for (int16_t code = 10; code < 600; ++code) {
            if (code >= 90 && code <= 93)
                continue; // the half-hours, below
            TR_PasspAddr addr{0, 221, code, 910201};
            const int32_t id = archive.R_GETPARAMID(alias.c_str(), &addr);
            if (id < 0)
                continue;
            // One counter collects the records of all codes, read from time 0 on, so older samples
            // count as well as today's.
            archive.GETDBPARAMSDATAUTC(
                alias.c_str(), 1, &id, 0, 2958465.0,
                [](void *user, const TParamDataRecord *) -> uint8_t {
                    ++*static_cast<int *>(user);
                    return 1;
                },
                &samples);
        }
    }
    say("archive samples of the first point (910201, Ввод 1): " + std::to_string(samples) + " readings");
    // requestedFrom stays 0 when the first controller has no queue row, and the half-hours are
    // then not read.
    if (archive.Initialised && requestedFrom > 0) {
        const struct {
            int16_t code;
            const char *name;
        } profiles[] = {{90, "A+"}, {92, "R+"}};
        for (const auto &[code, name] : profiles) {
            const auto hh = pointSamples(archive, alias, 910201, code, requestedFrom);
            // Only the A+ profile decides the exit code; R+ is just printed.
            if (code == 90)
                halfHours = hh.size();
            std::string line = std::string("half-hours ") + name + " of the first point since " +
                               timeText(requestedFrom, "dd.MM.yyyy hh:mm") + ": " + std::to_string(hh.size());
            if (!hh.empty()) {
                line += ", " + timeText(hh.front().first, "dd.MM hh:mm") + " - " +
                        timeText(hh.back().first, "dd.MM hh:mm") + ", the last:";
                // Shows at most the last four: with 6 half-hours it starts at index 2, with 3 at
                // index 0. The comparison comes first because size_t would wrap around below zero.
                for (size_t i = hh.size() > 4 ? hh.size() - 4 : 0; i < hh.size(); ++i)
                    line += " " + timeText(hh[i].first, "hh:mm") + " " +
                            QString::number(hh[i].second, 'f', 2).toStdString();
            }
            say(line);
        }
    }
    // Tested before the general result, so a caller that repeats show while it returns 1 can stop
    // at 3.
    if (served && halfHours == 0)
        return 3; // the request was polled without half-hours: waiting longer changes nothing
    // Zero needs both controllers polled, a reading dated today, an archive sample and the served
    // request together.
    return good == 2 && readings > 0 && samples > 0 && served ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Prepares the Firebird environment before a command attaches to a database.
    platform::ensureFirebirdEnvironment();
    // All commands need both arguments, even request, which does not use the alias.
    if (argc < 4) {
        std::fprintf(stderr, "usage: DemoDutyAscue setup|request|show <project file> <archive alias>\n");
        return 2;
    }
    try {
        const std::string cmd = argv[1];
        if (cmd == "setup")
            return setup(argv[2], argv[3]);
        if (cmd == "request")
            return request(argv[2]);
        // Any word other than setup and request ends up here.
        return show(argv[2], argv[3]);
    } catch (const std::exception &e) {
        // A failure thrown by a command ends with its message on stderr and code 2, the same code
        // as for wrong usage, which keeps it apart from show's 1 and 3.
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
