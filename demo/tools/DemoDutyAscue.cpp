// The meter poller of the demo:
//   DemoDutyAscue setup <project file> <archive alias>: two controllers with three metering points
//     in the journal database (journals, records and poll queue rows, once), ASCUE.ini with
//     EMULATE_GET_DATA=1 and the MODS.ini section of the module;
//   DemoDutyAscue show <project file> <archive alias>: the finished poll queue rows, today's
//     readings and the archive samples of the first point; exit code 1 while nothing was polled.
#include "DataModule.h"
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
#include <cstdio>
#include <cstring>

namespace {

constexpr int kUspdJournal = 9101, kTuJournal = 9102;

void say(const std::string &line) {
    std::printf("%s\n", line.c_str());
}

std::string dbFile(const std::string &project) {
    auto s = journaldb::readDatabaseSettings(journaldb::dspIniPathOf(project), journaldb::projectFolderOf(project));
    return s ? s->location.path : std::string();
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
        struct Rec {
            int id, journal;
            std::string xml;
        } recs[] = {
            {910101, kUspdJournal, "<R F1=\"УСПД Котельная\" DB_TP=\"" + alias + "\"><ASCUE_USPD TypeUSPD=\"1\" PhoneGSM=\"+70000000001\"/></R>"},
            {910102, kUspdJournal, "<R F1=\"УСПД Насосная\" DB_TP=\"" + alias + "\"><ASCUE_USPD TypeUSPD=\"2\" PhoneGSM=\"+70000000002\"/></R>"},
            {910201, kTuJournal, "<R F2=\"910101\" F3=\"Ввод 1\" F4=\"1001\"><ASCUE_TU TypeTU=\"1\" Addr=\"1\"/></R>"},
            {910202, kTuJournal, "<R F2=\"910101\" F3=\"Ввод 2\" F4=\"1002\"><ASCUE_TU TypeTU=\"3\" Addr=\"2\"/></R>"},
            {910203, kTuJournal, "<R F2=\"910102\" F3=\"Насос 1\" F4=\"1003\"><ASCUE_TU TypeTU=\"1\" Addr=\"3\"/></R>"},
        };
        for (const Rec &r : recs)
            db.exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, XML_ATTRIBUTES) VALUES (?, ?, ?)",
                    {int64_t(r.id), int64_t(r.journal), platform::toCp1251(xmlHead + r.xml)});
        for (int id : {910101, 910102})
            db.exec("INSERT INTO USPDS (ID_DOC_RECORD, POLL_PRIORITY, POLL_STATE) VALUES (?, 1, 0)", {int64_t(id)});
        say("made the metering journals: 2 controllers, 3 metering points");
    }
    db.detach();
    QFile ini(QString::fromStdString(folder + "Ziveredaze/ASCUE.ini"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 2;
    ini.write(("[Main]\r\nIDJrnlUSPD=" + std::to_string(kUspdJournal) + "\r\nIDFieldUSPD=1\r\nIDJrnlTU=" +
               std::to_string(kTuJournal) +
               "\r\nIDFieldTU=3\r\nIDFieldRefUSPD=2\r\nIDFieldWNumber=4\r\nEMULATE_GET_DATA=1\r\nCOMPort=1\r\n"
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
