// The meter poller of the demo:
//   DemoDutyAscue setup <project file> <archive alias>: two controllers with three metering points
//     in the journal database (journals, records and poll queue rows, once), ASCUE.ini with
//     EMULATE_GET_DATA=1 and the MODS.ini section of the module;
//   DemoDutyAscue show <project file> <archive alias>: the finished poll queue rows, today's
//     readings and the archive samples of the first point; exit code 1 while nothing was polled.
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
#include <QFile>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kUspdJournal = 9101, kTuJournal = 9102;
// The journals' fields: the controller's name, its descriptor and archive; the point's controller
// (a reference showing the controller's name), name, meter number and descriptor.
constexpr int64_t kUspdName = 910111, kUspdKind = 910112, kUspdDb = 910113;
constexpr int64_t kTuRefUspd = 910121, kTuName = 910122, kTuNumber = 910123, kTuKind = 910124;

void say(const std::string &line) {
    std::printf("%s\n", line.c_str());
}

std::string dbFile(const std::string &project) {
    auto s = journaldb::readDatabaseSettings(journaldb::dspIniPathOf(project), journaldb::projectFolderOf(project));
    return s ? s->location.path : std::string();
}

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
    const Rename renames[] = {
        {kUspdJournal, "F1", kUspdName}, {kTuJournal, "F2", kTuRefUspd}, {kTuJournal, "F3", kTuName}, {kTuJournal, "F4", kTuNumber}};
    int changed = 0;
    for (const fb::Row &r : tr.query("SELECT ID, XML_ATTRIBUTES, ID_DOC_TYPE FROM DOC_RECORDS WHERE ID_DOC_TYPE IN (?, ?)",
                                     {int64_t(kUspdJournal), int64_t(kTuJournal)})) {
        if (fb::isNull(r[1]))
            continue;
        const int64_t journal = fb::asInt(r[2]);
        std::string xml = journaldb::bytesOf(r[1]);
        const size_t decl = xml.find("?>");
        const size_t root = xml.find('<', decl == std::string::npos ? 0 : decl + 2);
        size_t end = root == std::string::npos ? root : xml.find('>', root);
        bool renamed = false;
        for (const auto &[inJournal, from, to] : renames) {
            if (inJournal != journal)
                continue;
            const std::string old = std::string(" ") + from + "=\"";
            const size_t at = end == std::string::npos ? end : xml.find(old, root);
            if (at == std::string::npos || at > end || xml.find(" " + F(to) + "=\"", root) < end)
                continue;
            const std::string now = " " + F(to) + "=\"";
            xml.replace(at, old.size(), now);
            end += now.size() - old.size();
            renamed = true;
        }
        if (renamed) {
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
    const int added =
        demo::ensureJournalFields(tr, kUspdJournal,
                                  {{kUspdName, "Название", 37}, {kUspdKind, "Контроллер", 153}, {kUspdDb, "БД АСКУЭ", 200}}) +
        demo::ensureJournalFields(tr, kTuJournal,
                                  {{kTuRefUspd, "УСПД", 102, kUspdName},
                                   {kTuName, "Присоединение", 37},
                                   {kTuNumber, "Номер счётчика", 37},
                                   {kTuKind, "Точка учёта", 154}});
    const int renamed = renameOldAttributes(tr);
    const char *user = std::getenv("DEMO_ADMIN_NAME");
    if (user && *user)
        demo::grantJournalFields(tr, {kUspdJournal, kTuJournal}, user, 140);
    tr.commit();
    if (added)
        say("the metering journals got " + std::to_string(added) + " field definitions");
    if (renamed)
        say("the values of " + std::to_string(renamed) + " older records moved to their fields");
    if (user && *user)
        say(std::string("\"") + user + "\" sees every field of the metering journals");
}

int setup(const std::string &project, const std::string &alias) {
    const std::string folder = journaldb::projectFolderOf(project);
    fb::Attachment db;
    db.attach(dbFile(project), "SYSDBA", {}, "WIN1251");
    const std::string xmlHead = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";
    if (db.query("SELECT 1 FROM DOC_TYPES WHERE ID = ?", {int64_t(kUspdJournal)}).empty()) {
        const int64_t n = fb::asInt(db.query("SELECT COALESCE(MAX(NUMBER), 0) FROM DOC_TYPES").at(0).at(0));
        db.exec("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (?, ?, ?)",
                {int64_t(kUspdJournal), platform::toCp1251("УСПД АСКУЭ"), n + 1});
        db.exec("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (?, ?, ?)",
                {int64_t(kTuJournal), platform::toCp1251("Точки учёта АСКУЭ"), n + 2});
        const auto uspd = [&](const char *name, const char *type, const char *phone) {
            return "<R " + F(kUspdName) + "=\"" + name + "\" DB_TP=\"" + alias + "\"><ASCUE_USPD TypeUSPD=\"" + type +
                   "\" PhoneGSM=\"" + phone + "\"/></R>";
        };
        const auto tu = [](const char *ref, const char *name, const char *number, const char *type, const char *addr) {
            return "<R " + F(kTuRefUspd) + "=\"" + ref + "\" " + F(kTuName) + "=\"" + name + "\" " + F(kTuNumber) + "=\"" +
                   number + "\"><ASCUE_TU TypeTU=\"" + type + "\" Addr=\"" + addr + "\"/></R>";
        };
        struct Rec {
            int id, journal;
            std::string xml;
        } recs[] = {
            {910101, kUspdJournal, uspd("УСПД Котельная", "1", "+70000000001")},
            {910102, kUspdJournal, uspd("УСПД Насосная", "2", "+70000000002")},
            {910201, kTuJournal, tu("910101", "Ввод 1", "1001", "1", "1")},
            {910202, kTuJournal, tu("910101", "Ввод 2", "1002", "3", "2")},
            {910203, kTuJournal, tu("910102", "Насос 1", "1003", "1", "3")},
        };
        for (const Rec &r : recs)
            db.exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, XML_ATTRIBUTES) VALUES (?, ?, ?)",
                    {int64_t(r.id), int64_t(r.journal), platform::toCp1251(xmlHead + r.xml)});
        for (int id : {910101, 910102})
            db.exec("INSERT INTO USPDS (ID_DOC_RECORD, POLL_PRIORITY, POLL_STATE) VALUES (?, 1, 0)", {int64_t(id)});
        say("made the metering journals: 2 controllers, 3 metering points");
    }
    ensureFields(db);
    db.detach();
    QFile ini(QString::fromStdString(folder + "Ziveredaze/ASCUE.ini"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 2;
    ini.write(("[Main]\r\nIDJrnlUSPD=" + std::to_string(kUspdJournal) + "\r\nIDFieldUSPD=" + std::to_string(kUspdName) +
               "\r\nIDJrnlTU=" + std::to_string(kTuJournal) + "\r\nIDFieldTU=" + std::to_string(kTuName) +
               "\r\nIDFieldRefUSPD=" + std::to_string(kTuRefUspd) + "\r\nIDFieldWNumber=" + std::to_string(kTuNumber) +
               "\r\nEMULATE_GET_DATA=1\r\nCOMPort=1\r\n"
               "QuanTarif=2\r\n[MOD]\r\nMaskTypSignal=-2144860160\r\nMode=0\r\n")
                  .c_str());
    ini.close();
    QFile mods(QString::fromStdString(folder + "AcqServer/MODS.ini"));
    QByteArray text;
    if (mods.open(QIODevice::ReadOnly)) {
        text = mods.readAll();
        mods.close();
    }
    if (!text.contains("[DutyAscue]")) {
        if (!text.isEmpty() && !text.endsWith('\n'))
            text += "\r\n";
        text += QByteArray("[DutyAscue]\r\nFileName=DutyAscue.dll\r\nDescription=") +
                QByteArray::fromStdString(platform::toCp1251("Опрос счётчиков АСКУЭ")) + "\r\n";
        if (!mods.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 2;
        mods.write(text);
    }
    say("ASCUE.ini (EMULATE_GET_DATA=1) and the MODS.ini section [DutyAscue] written");
    return 0;
}

int show(const std::string &project, const std::string &alias) {
    fb::Attachment db;
    db.attach(dbFile(project), "SYSDBA", {}, "WIN1251");
    fb::Transaction tr(db);
    int good = 0;
    for (const dutyascue::PollRow &r : dutyascue::ReadPollRows(tr, {910101, 910102})) {
        if (r.result && *r.result == 1 && r.state == 0)
            ++good;
        say("USPDS " + std::to_string(r.id) + ": state " + std::to_string(r.state) + ", result " +
            (r.result ? std::to_string(*r.result) : std::string("-")) + ", port " + std::to_string(r.comPort) +
            ", last good poll " +
            (r.lastGood > 0 ? platform::qDateTimeFromDateTime(r.lastGood).toString("dd.MM.yyyy hh:mm:ss").toStdString()
                            : std::string("-")) +
            ", results " + std::to_string(dutyascue::ReadPollResults(tr, r.id).size()) + " bytes");
    }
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
    if (archive.Initialised) {
        for (int16_t code = 10; code < 600; ++code) {
            TR_PasspAddr addr{0, 221, code, 910201};
            const int32_t id = archive.R_GETPARAMID(alias.c_str(), &addr);
            if (id < 0)
                continue;
            archive.GETDBPARAMSDATAUTC(
                alias.c_str(), 1, &id, 0, 2958465.0,
                [](void *user, const TParamDataRecord *) -> uint8_t {
                    ++*static_cast<int *>(user);
                    return 1;
                },
                &samples);
        }
    }
    say("archive samples of the first point (910201, Ввод 1): " + std::to_string(samples));
    return good == 2 && readings > 0 && samples > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    platform::ensureFirebirdEnvironment();
    if (argc < 4) {
        std::fprintf(stderr, "usage: DemoDutyAscue setup|show <project file> <archive alias>\n");
        return 2;
    }
    try {
        const std::string cmd = argv[1];
        return cmd == "setup" ? setup(argv[2], argv[3]) : show(argv[2], argv[3]);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
