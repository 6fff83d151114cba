// DemoJournalReports: gives the demo project's journal database the journal "Оперативный журнал"
// (a moment, an event text and a reference to the archive parameter T_WATER) with a few records of
// the last day, and the demo's report branch the report "Журнал смены": a band of those records
// with the temperature nearest to the report's end, and the last event before the report's end.
// Then the report builder's windows open on the project without a display, form the report and
// print its text export.
#include "DemoReportTools.h"
#include "Rpgenerate.h"
#include "Rpglobals.h"
#include "Rpmain.h"
#include "Rpstree.h"
#include "Tinttmp.h"
#include "Treport.h"

#include "Platform/Cp1251.h"
#include "Platform/Firebird/Firebird.h"
#include "Platform/Format/Format.h"
#include "Platform/Log.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/Template.h"
#include "Platform/SafeFile.h"
#include "ReportsList.h"
#include "SettingsFiles.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstdio>
#include <pugixml.hpp>
#include <sstream>

namespace {

using namespace jreports;
using namespace demo_reports;
namespace rp = platform::report;

// The document, its template file and its entry in the demo branch all receive this one id in
// ensureReport, so repeated runs address the same report.
const platform::Guid kReport = platform::Guid::parse("{8B1F3C2D-5A6E-4F70-9B81-2C3D4E5F6A71}");
// Kept as UTF-8 here and converted where the database needs it. The template cell in
// templateDocument repeats this name literally, so a renamed journal needs both places changed.
const char *const kJournal = "Оперативный журнал";

// Local time as days since 30 December 1899, with the time of day as the fraction: 1 January 1900
// at 12:00 gives 2 + 43200000 / 86400000 = 2.5.
double localNow() {
    const QDateTime now = QDateTime::currentDateTime();
    return QDate(1899, 12, 30).daysTo(now.date()) + now.time().msecsSinceStartOfDay() / 86400000.0;
}

std::string momentText(double t) {
    return platform::format::formatDateTime("dd.mm.yyyy hh:nn:ss", t);
}

// The journal and its records, once: the journals' settings file names the database.
bool fillJournal(const std::string &projectFile, const std::string &archiveAlias, int32_t &journal, int32_t fields[3]) {
    const std::string folder = journaldb::projectFolderOf(projectFile);
    const auto settings = journaldb::readDatabaseSettings(journaldb::dspIniPathOf(projectFile), folder);
    // Missing settings and a refused location end the same way. The order of the test matters: the
    // location may be looked at only once the settings are known to exist.
    if (!settings || !settings->location.refused.empty()) {
        std::fprintf(stderr, "no journal database in Ziveredaze.ini\n");
        return false;
    }
    try {
        fb::Attachment db;
        db.attach(settings->location.connectionString(), settings->user, settings->password, "WIN1251");
        // The attachment speaks WIN1251 while the source text is UTF-8, so without the conversion
        // the name would neither match an existing journal nor be stored readably.
        const fb::Value name = platform::toCp1251(kJournal);
        std::vector<fb::Row> rows = db.query("SELECT ID FROM DOC_TYPES WHERE NAME = ?", {name});
        // The journal is recognised by its name. When it exists its ids are reused and nothing is
        // inserted, so a second run makes no duplicates, and the records keep the moments of the
        // run that created them.
        if (!rows.empty()) {
            journal = static_cast<int32_t>(fb::asInt(rows[0][0]));
            // NUMBER was written as 0, 1, 2 at creation, so sorting by it returns the ids in the
            // order the callers expect: moment, event, temperature.
            rows = db.query("SELECT ID FROM DOC_FIELDS WHERE ID_DOC_TYPE = ? ORDER BY NUMBER", {int64_t(journal)});
            for (size_t i = 0; i < 3 && i < rows.size(); ++i)
                fields[i] = static_cast<int32_t>(fb::asInt(rows[i][0]));
            std::printf("the journal \"%s\" is there already (id %d)\n", kJournal, journal);
            // With fewer than three fields the remaining ids stay as the caller set them, and the
            // false result stops main before a report is built on them.
            return rows.size() >= 3;
        }
        // One transaction holds the journal, its fields and its records, so they appear together
        // at the commit. Generator values lie outside transactions in Firebird: ids taken by a run
        // that fails are not given back and leave gaps.
        fb::Transaction tr(db);
        // New ids from the database's own generators, as the journals program takes them.
        auto next = [&](const char *generator) {
            // A generator's name is an identifier and cannot be a bound parameter, hence the
            // concatenation. RDB$DATABASE holds exactly one row, so the generator advances once
            // and r[0][0] exists.
            const auto r = tr.query(std::string("SELECT GEN_ID(") + generator + ", 1) FROM RDB$DATABASE");
            return static_cast<int32_t>(fb::asInt(r[0][0]));
        };
        journal = next("GEN_DOC_TYPES_ID");
        // Counted before the insert, so the new journal goes behind the others: with five journals
        // present it gets NUMBER 5.
        const int32_t number = static_cast<int32_t>(fb::asInt(tr.query("SELECT COUNT(*) FROM DOC_TYPES")[0][0]));
        tr.execute("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (?, ?, ?)", {int64_t(journal), name, int64_t(number)});
        // ensureReport repeats these names, codes and their order for the report's fields; change
        // both tables together.
        const std::pair<const char *, int> kinds[3] = {{"Момент", 35}, {"Событие", 37}, {"Температура", 101}};
        for (int i = 0; i < 3; ++i) {
            fields[i] = next("GEN_DOC_FIELDS_ID");
            tr.execute("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, WIDTH) VALUES (?, ?, ?, ?, ?, ?)",
                       {int64_t(fields[i]), int64_t(journal), platform::toCp1251(kinds[i].first), int64_t(i),
                        int64_t(kinds[i].second), int64_t(i == 1 ? 200 : 120)});
        }
        // Records of the last day, the last one after the report's end (today 07:00).
        const double today = std::floor(localNow());
        // Fractions of a day added to midnight: 15.5 / 24 is 15:30. The moments are yesterday
        // 08:00 and 15:30, today 05:00 and 07:30, so with an end at 07:00 the last event before it
        // is the one at 05:00.
        const std::pair<double, const char *> events[4] = {{today - 1 + 8.0 / 24, "Приём смены"},
                                                           {today - 1 + 15.5 / 24, "Пуск насоса подпитки"},
                                                           {today + 5.0 / 24, "Замена фильтра"},
                                                           {today + 7.5 / 24, "Сдача смены"}};
        for (int i = 0; i < 4; ++i) {
            const int32_t record = next("GEN_DOC_RECORDS_ID");
            pugi::xml_document x;
            pugi::xml_node r = x.append_child("XML_ATTRIBUTES");
            // Values are keyed by field id, for example F12 for id 12; the letter is needed
            // because an XML name cannot begin with a digit.
            r.append_attribute(("F" + std::to_string(fields[0])).c_str()) = momentText(events[i].first).c_str();
            r.append_attribute(("F" + std::to_string(fields[1])).c_str()) = events[i].second;
            // The temperature is stored as a reference, not a number: a child element names the
            // archive by its alias and the parameter by id and cipher.
            pugi::xml_node p = r.append_child(("F" + std::to_string(fields[2])).c_str());
            p.append_attribute("DBAlias") = archiveAlias.c_str();
            p.append_attribute("ParamID") = "1";
            p.append_attribute("Cipher") = "T_WATER";
            std::ostringstream s;
            x.save(s, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
            tr.execute("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, NAME, XML_ATTRIBUTES) VALUES (?, ?, ?, ?, ?)",
                       {int64_t(record), int64_t(journal), int64_t(i), platform::toCp1251(events[i].second), s.str()});
        }
        // ensureReport reads the records through an attachment of its own, so they must be
        // committed before it runs.
        tr.commit();
        std::printf("the journal \"%s\" (id %d) with 4 records of the last day, their temperature T_WATER\n", kJournal,
                    journal);
        return true;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "the journal database: %s\n", e.what());
        return false;
    }
}

// Cells are addressed as column, row from zero: row 0 the title, row 1 the heads, row 2 the
// placeholders repeated per record, row 4 the last event. The saved bytes become the text of the
// report's Template element.
QByteArray templateDocument() {
    rp::Template t;
    rp::Worksheet &ws = t.addWorksheet();
    ws.setTitle("Лист1");
    ws.setColumnWidth(0, 800);
    ws.setColumnWidth(1, 2600);
    ws.setColumnWidth(2, 3600);
    ws.setColumnWidth(3, 2000);
    ws.setCellValue(0, 0, rp::CellValue::string("Журнал смены"));
    ws.modifyStyle(rp::Rect::cell(0, 0), [](rp::Style &s) { s.font.bold = true; });
    const char *heads[4] = {"№", "Момент", "Событие", "T воды в конце"};
    for (int c = 0; c < 4; ++c)
        ws.setCellValue(c, 1, rp::CellValue::string(QString::fromUtf8(heads[c])));
    // The part before the first dot must equal the AlgName written in ensureReport, and the part
    // after it uses the DscrpField names given there.
    const char *band[4] = {"[{ОперЖурнал1.НомерЗап}]", "[{ОперЖурнал1.Момент}]", "[{ОперЖурнал1.Событие}]",
                           "[{ОперЖурнал1.Температура.БлижЗнач1}]"};
    for (int c = 0; c < 4; ++c)
        ws.setCellValue(c, 2, rp::CellValue::string(QString::fromUtf8(band[c])));
    ws.modifyStyle(rp::Rect::cell(1, 2), [](rp::Style &s) {
        s.format = {rp::FormatCategory::DateTime, QStringLiteral("dd.mm.yyyy hh:nn")};
    });
    ws.modifyStyle(rp::Rect::cell(3, 2), [](rp::Style &s) { s.format = {rp::FormatCategory::Number, QStringLiteral("0.0")}; });
    ws.setCellValue(0, 4, rp::CellValue::string("Последнее событие до конца смены"));
    // Built from the second algorithm's AlgName, the journal's name and the event field's name; it
    // stands outside the bands because it is a single value.
    ws.setCellValue(2, 4, rp::CellValue::string("[ЗначОперЖурн1.Оперативный журнал_Событие]"));
    // Both bands are given row 2 alone, which keeps the title, the heads and the last event from
    // being repeated. A negative index means no band to attach a data set to.
    const int detail = t.addBand(0, rp::kDetailBandClass, rp::BandOrientation::Horizontal, 2, 2);
    if (detail >= 0)
        t.worksheet(0).setBandDataSet(detail, "DspAlg1");
    t.addBand(0, rp::kDataBandClass, rp::BandOrientation::Horizontal, 2, 2);
    return rp::saveDocument(t);
}

// Needs the ids fillJournal delivered, with fields in the order moment, event, temperature. It
// builds the whole report document in memory, then writes and lists it.
bool ensureReport(const QString &projectFile, int32_t journal, const int32_t fields[3]) {
    pugi::xml_document doc;
    pugi::xml_node root = newReportDocument(doc, kReport, "Журнал смены", "Записи оперативного журнала за смену");
    root.append_attribute("LinkToPsp") = "True";
    root.append_attribute("NeedAffirmInt") = "False";
    TIntTmp interval;
    // Defaults come first because only the differing members are set below; the beginning's time
    // of day stays as this call leaves it.
    InitIntervalSetting(interval);
    interval.Beg.Displace = true; // yesterday 07:00 to today 07:00
    interval.Beg.SignShift = -1;
    interval.Beg.Shift = 1;
    interval.Beg.TypeShift = 0;
    interval.End.Time = 7.0 / 24;
    SaveIntervalToXml(interval, root);
    pugi::xml_node algs = root.append_child("Algoritms");
    // The records with the temperature nearest to the end (no search limit: the demo's archive holds
    // only the samples of its own run).
    pugi::xml_node a = algs.append_child("Algoritm");
    a.append_attribute("ClassName") = "TDspAlg";
    a.append_attribute("AlgName") = "ОперЖурнал1";
    a.append_attribute("SearchPeriod") = 0;
    a.append_attribute("IdJrnl") = journal;
    // Both moments are relative with no offset, and the Moment of the second algorithm below
    // carries the same abs and RelDT; change them together to keep both algorithms on one
    // reference.
    for (const char *m : {"Moment1", "Moment2"}) {
        pugi::xml_node e = a.append_child(m);
        e.append_attribute("abs") = "False";
        e.append_attribute("RelDT") = 2;
        for (const char *k : {"Days", "Hours", "Mins", "Secs"})
            e.append_attribute(k) = 0;
    }
    pugi::xml_node fs = a.append_child("DspFields");
    const std::pair<const char *, int> kinds[3] = {{"Момент", 35}, {"Событие", 37}, {"Температура", 101}};
    for (int i = 0; i < 3; ++i) {
        pugi::xml_node f = fs.append_child("DspField");
        f.append_attribute("IdField") = fields[i];
        f.append_attribute("DscrpField") = kinds[i].first;
        f.append_attribute("DataType") = kinds[i].second;
    }
    pugi::xml_node recs = a.append_child("DspJRecs");
    {
        // The records of the journal in their order.
        const std::string pf = projectFile.toStdString();
        // Relies on fillJournal having read the same settings successfully earlier in this run.
        const auto s = journaldb::readDatabaseSettings(journaldb::dspIniPathOf(pf), journaldb::projectFolderOf(pf));
        fb::Attachment db;
        db.attach(s->location.connectionString(), s->user, s->password, "WIN1251");
        fb::Transaction tr(db, fb::Access::ReadOnly);
        // The ids are fixed in the report now, without a filter by date: after a first run all
        // four records are listed, including the one at 07:30. Records added later join only when
        // the report is written again.
        for (const fb::Row &r : tr.query("SELECT ID FROM DOC_RECORDS WHERE ID_DOC_TYPE = ? ORDER BY NUMBER", {int64_t(journal)}))
            recs.append_child("DspJRec").append_attribute("Id") = static_cast<int>(fb::asInt(r[0]));
        tr.commit();
    }
    // The last event before the end.
    pugi::xml_node v = algs.append_child("Algoritm");
    v.append_attribute("ClassName") = "TDspValAlg";
    v.append_attribute("AlgName") = "ЗначОперЖурн1";
    pugi::xml_node vm = v.append_child("Moment");
    vm.append_attribute("abs") = "False";
    vm.append_attribute("RelDT") = 2;
    pugi::xml_node vp = v.append_child("DspValParams").append_child("DspValParam");
    vp.append_attribute("JrnlId") = journal;
    vp.append_attribute("JrnlDescrp") = kJournal;
    vp.append_attribute("MomFieldId") = fields[0];
    vp.append_attribute("MomFieldDescrp") = "Момент";
    vp.append_attribute("ValFieldId") = fields[1];
    vp.append_attribute("ValFieldDescrp") = "Событие";
    // pugixml copies the text, so the temporary byte array may go at the end of the statement, and
    // markup characters in it are escaped on saving.
    root.append_child("Template").append_child(pugi::node_pcdata).set_value(templateDocument().constData());
    // The report is listed in the branch only if its file was written, so a failed write adds no
    // entry.
    return writeTemplateFile(projectFile, kReport, doc) &&
           listInDemoBranch(projectFile, kReport, "Журнал смены", "Записи оперативного журнала за смену");
}

} // namespace

// Exit code 2 means missing arguments, 1 a failure at some step, 0 a report formed and printed.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: DemoJournalReports <project file> <archive alias>\n");
        return 2;
    }
    platform::log::setMinimumLevel(platform::log::Level::Warning);
    const QString project = QString::fromLocal8Bit(argv[1]);
    int32_t journal = 0;
    int32_t fields[3] = {0, 0, 0};
    // The left side must run first: it fills journal and fields, which ensureReport then reads,
    // and a failure there skips the report.
    if (!fillJournal(project.toStdString(), argv[2], journal, fields) || !ensureReport(project, journal, fields))
        return 1;
    // The builder starts after the report is written and listed, since it is asked to open it by
    // branch and name; the last part must match the name passed to listInDemoBranch.
    Builder b = startBuilder(project, "Демонстрация\\Журнал смены");
    if (!b.main)
        return 1;
    bool formed = false;
    // CurrentReport is a global pointer dereferenced below, so it is tested along with the opened
    // flag; otherwise formed stays false and the exit code is 1.
    if (b.opened && CurrentReport) {
        double begin = 0, end = 0;
        CalcIntervalBounds(CurrentReport->Interval, begin, end);
        std::printf("report \"%s\", interval %s - %s\n", CurrentReport->GetFullName().toUtf8().constData(),
                    platform::format::formatDateTime("dd.mm.yyyy hh:nn", begin).c_str(),
                    platform::format::formatDateTime("dd.mm.yyyy hh:nn", end).c_str());
        const QString file = QFileInfo(project).absolutePath() + "/logs/JReports-journal-formed.txt";
        // Creates the logs folder beside the project when it is absent; an existing one is left as
        // it is.
        QDir().mkpath(QFileInfo(file).absolutePath());
        formed = formAndPrintText(*b.main, file, "the formed report, as its text export " + file + ":");
    } else {
        std::printf("the report \"Журнал смены\" did not open\n");
    }
    return formed ? 0 : 1;
}
