// DemoJournalRecords --metering: the metering journals of the journals program in the demo journal
// database (made once): a controller journal with the demo controller (the maker's controller),
// a metering-point journal with two points, a consumer journal with one consumer, readings of the
// last months and the controller's poll-state row. Printed: the points' readings column in the
// analysis modes 1 to 5 and the controller's poll state; the poll module's MODS.ini entry, when
// the demo registered it, is written again through the settings' rule.
#include "ConfigASCUE.h"
#include "DataModule.h"
#include "DspField.h"
#include "Metering.h"
#include "SettingsFiles.h"

#include "CommonUnits/VTDXML.h"
#include "Platform/Format/Format.h"

#include <QDate>
#include <cmath>
#include <cstdio>

namespace {

// The three names are both what make stores and what journalId searches for. If one is changed,
// the journals of an earlier run are no longer found and a new set is made.
const char *const kUspdJournal = "Контроллеры АСКУЭ";
const char *const kTuJournal = "Точки учета АСКУЭ";
const char *const kPotrJournal = "Потребители";

// Takes the next value of a generator. RDB$DATABASE has exactly one row, so the query advances the
// generator once and [0][0] exists. Firebird generators stand outside transactions: an insert that
// is rolled back leaves a gap, not a number that is given out twice. The name becomes part of the
// SQL text, so it must be a constant.
int64_t newId(TDM::Work &w, const char *generator) {
    return fb::asInt(w.query(std::string("SELECT GEN_ID(") + generator + ", 1) FROM RDB$DATABASE")[0][0]);
}

// Ids of the demo's journals, fields (the names with f) and records as read finds them; 0 stands
// for not found.
struct Ids {
    int64_t uspdJournal = 0, tuJournal = 0, potrJournal = 0;
    int64_t fUspdName = 0, fUspd = 0, fDb = 0, fTuName = 0, fRef = 0, fTu = 0, fKtt = 0, fKtn = 0, fInd = 0,
            fInd2 = 0, fRefPotr = 0, fPotrName = 0;
    int64_t uspd = 0, tu1 = 0, tu2 = 0, potr = 0;
};

// Returns 0 when no journal has the name. With several of the same name the first row counts, and
// the query sets no order.
int64_t journalId(TDM::Work &w, const char *name) {
    const auto rows = w.query("SELECT ID FROM DOC_TYPES WHERE NAME = ?", {journaldb::dbText(name)});
    return rows.empty() ? 0 : fb::asInt(rows[0][0]);
}

// Finds a field by its type and its place among the journal's fields of that type, counting from 0
// in the order of NUMBER. The points' journal has two fields of type 102: nth 0 is "УСПД" with
// number 2, nth 1 is "Потребитель" with number 8. Reordering them in make would swap what read
// returns.
int64_t fieldId(TDM::Work &w, int64_t journal, int type, int nth = 0) {
    const auto rows = w.query("SELECT ID FROM DOC_FIELDS WHERE ID_DOC_TYPE = ? AND DATA_TYPE = ? ORDER BY NUMBER",
                              {journal, int64_t(type)});
    return static_cast<size_t>(nth) < rows.size() ? fb::asInt(rows[nth][0]) : 0;
}

// The same for records: nth counts from 0 by NUMBER, and 0 is returned when there are fewer.
int64_t recordId(TDM::Work &w, int64_t journal, int nth) {
    const auto rows = w.query("SELECT ID FROM DOC_RECORDS WHERE ID_DOC_TYPE = ? ORDER BY NUMBER", {journal});
    return static_cast<size_t>(nth) < rows.size() ? fb::asInt(rows[nth][0]) : 0;
}

// Builds the whole set in one transaction. The order follows the references: a field or record
// that others point to is inserted first, because its id goes into theirs.
void make(TDM &dm) {
    TDM::Work w = dm.IBTr();
    // COALESCE turns the NULL of an empty table into 0. The new journals follow the existing ones:
    // with 4 as the highest number they get 5, 6 and 7.
    const int64_t number = fb::asInt(w.query("SELECT COALESCE(MAX(NUMBER), 0) FROM DOC_TYPES")[0][0]);
    const auto journal = [&](const char *name, int64_t n) {
        const int64_t id = newId(w, "GEN_DOC_TYPES_ID");
        w.exec("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (?, ?, ?)", {id, journaldb::dbText(name), number + n});
        return id;
    };
    const auto field = [&](int64_t j, const char *name, int type, int64_t n, fb::Value ref = fb::Null{}) {
        const int64_t id = newId(w, "GEN_DOC_FIELDS_ID");
        w.exec("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, ID_REF_DOC_FIELD) VALUES "
               "(?, ?, ?, ?, ?, ?)",
               {id, j, journaldb::dbText(name), n, int64_t(type), ref});
        return id;
    };
    const auto record = [&](int64_t j, int64_t n, const std::string &xml) {
        const int64_t id = newId(w, "GEN_DOC_RECORDS_ID");
        w.exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (?, ?, ?, ?)", {id, j, n, xml});
        return id;
    };
    const int64_t ju = journal(kUspdJournal, 1), jt = journal(kTuJournal, 2), jp = journal(kPotrJournal, 3);
    const int64_t fUspdName = field(ju, "Название", 37, 1);
    const int64_t fUspd = field(ju, "Контроллер", 153, 2);
    field(ju, "БД АСКУЭ", 200, 3);
    // Created ahead of the points' fields, since the reference field "Потребитель" below stores
    // this id as the field to show.
    const int64_t fPotrName = field(jp, "Наименование", 37, 1);
    const int64_t fTuName = field(jt, "Присоединение", 37, 1);
    const int64_t fRef = field(jt, "УСПД", 102, 2, fUspdName);
    const int64_t fTu = field(jt, "Точка учета", 154, 3);
    const int64_t fKtt = field(jt, "КТТ", 151, 4);
    const int64_t fKtn = field(jt, "КТН", 151, 5);
    field(jt, "Показания", 150, 6);
    field(jt, "Показания 2", 152, 7);
    const int64_t fRefPotr = field(jt, "Потребитель", 102, 8, fPotrName);
    // Name of the attribute that holds a field's value in a record's XML: field 12 is stored as
    // F12.
    const auto F = [](int64_t id) { return "F" + std::to_string(id); };
    const int64_t potr = record(jp, 1, "<XML_ATTRIBUTES " + F(fPotrName) + "=\"ООО Тепловые сети\"/>");
    const std::string uspdXml = "<XML_ATTRIBUTES " + F(fUspdName) +
                                "=\"УСПД ВЕРАН (демо)\"><ASCUE_USPD TypeUSPD=\"3\" PhoneGSM=\"\" AddrConcPLC=\"\" "
                                "JLStID=\"1\" JLAddr=\"1\" Priority=\"0\"/></XML_ATTRIBUTES>";
    const int64_t uspd = record(ju, 1, uspdXml);
    (void)fUspd;
    // XML of one metering point: name, controller, both ratios and consumer as attributes, the
    // meter's own settings in a child element. The texts are inserted as they are, so they must
    // not contain quotes, ampersands or angle brackets.
    const auto tuXml = [&](const char *name, int addr, const char *ktt, const char *ktn) {
        return "<XML_ATTRIBUTES " + F(fTuName) + "=\"" + name + "\" " + F(fRef) + "=\"" + std::to_string(uspd) + "\" " +
               F(fKtt) + "=\"" + ktt + "\" " + F(fKtn) + "=\"" + ktn + "\" " + F(fRefPotr) + "=\"" +
               std::to_string(potr) + "\"><ASCUE_TU TypeTU=\"4\" Addr=\"" + std::to_string(addr) +
               "\" Password=\"\" Const=\"0\"/></XML_ATTRIBUTES>";
    };
    const int64_t tu1 = record(jt, 1, tuXml("Ввод 1", 1, "100/5", "1"));
    const int64_t tu2 = record(jt, 2, tuXml("Ввод 2", 2, "150/5", "100/1"));
    (void)fTu;
    // Readings on the first days of the last four months, total and tariff 1.
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    for (const int64_t tu : {tu1, tu2})
        for (int m = 3; m >= 0; --m) {
            // Runs from three months back to the current month. In May that gives the first of
            // February, March, April and May; day 1 exists in each month, so addMonths never has
            // to shorten a date.
            const QDate d = first.addMonths(-m);
            // Firebird counts dates in days from 17 November 1858. The analysis dates in
            // showMetering count from another day, so the two numbers can't be exchanged.
            const int64_t days = QDate(1858, 11, 17).daysTo(d);
            // Readings rise by a fixed step, which makes the differences easy to check: 1000,
            // 1125.5, 1251 and 1376.5 for the first point, 2000, 2080.25, 2160.5 and 2240.75 for
            // the second.
            const double base = (tu == tu1 ? 1000.0 : 2000.0) + (3 - m) * (tu == tu1 ? 125.5 : 80.25);
            // Each date gets two rows: tariff 0 with the total and tariff 1 with 60 percent of it,
            // such as 1000 and 600.
            for (const auto &[tariff, value] : std::vector<std::pair<int64_t, double>>{{0, base}, {1, base * 0.6}})
                w.exec("INSERT INTO INDICATORS (ID, ID_DOC_RECORD, IND_DATE, TARIF, IND_VALUE, IND_TYPE) VALUES "
                       "(GEN_ID(GEN_INDICATORS_ID, 1), ?, ?, ?, ?, 0)",
                       {tu, fb::Date{static_cast<int32_t>(days)}, tariff, value});
        }
    // Committed before CreateUSPDSRow, which isn't given this transaction; another transaction
    // could not see the new controller record until now.
    w.commit();
    // Receives the same XML that was stored with the record. A failure is thrown to showMetering's
    // caller, and the journals committed above stay in the database.
    if (!CreateUSPDSRow(static_cast<int32_t>(uspd), QByteArray::fromStdString(uspdXml)))
        throw std::runtime_error("the controller's poll-state row was not written");
    std::printf("made the journals \"%s\", \"%s\" and \"%s\" with the demo controller, two metering points, a "
                "consumer and readings of the last four months\n",
                kUspdJournal, kTuJournal, kPotrJournal);
}

// Looks everything up in the database instead of taking ids from make, so new and reused journals
// go through the same path. If a journal is missing, the field and record ids stay 0.
Ids read(TDM &dm) {
    TDM::Work w = dm.IBTr();
    Ids i;
    i.uspdJournal = journalId(w, kUspdJournal);
    i.tuJournal = journalId(w, kTuJournal);
    i.potrJournal = journalId(w, kPotrJournal);
    if (i.uspdJournal && i.tuJournal && i.potrJournal) {
        i.fUspdName = fieldId(w, i.uspdJournal, 37);
        i.fTuName = fieldId(w, i.tuJournal, 37);
        i.fRef = fieldId(w, i.tuJournal, 102, 0);
        i.fRefPotr = fieldId(w, i.tuJournal, 102, 1);
        i.fKtt = fieldId(w, i.tuJournal, 151, 0);
        i.fKtn = fieldId(w, i.tuJournal, 151, 1);
        i.fInd = fieldId(w, i.tuJournal, 150);
        i.fInd2 = fieldId(w, i.tuJournal, 152);
        i.fTu = fieldId(w, i.tuJournal, 154);
        i.fPotrName = fieldId(w, i.potrJournal, 37);
        i.uspd = recordId(w, i.uspdJournal, 0);
        i.tu1 = recordId(w, i.tuJournal, 0);
        i.tu2 = recordId(w, i.tuJournal, 1);
    }
    w.commit();
    return i;
}

// The point's readings as a journal row lists them: the product set to 1, the ratios, then the
// readings fields.
std::string listed(TDM &dm, const Ids &ids, int64_t record) {
    // The record is read in a short transaction of its own that ends before the field objects
    // load. A record that doesn't exist gives an empty text.
    std::string blob;
    {
        TDM::Work w = dm.IBTr();
        const auto rows = w.query("SELECT XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID = ?", {record});
        blob = rows.empty() ? std::string() : journaldb::bytesOf(rows[0][0]);
        w.commit();
    }
    TVTDXML nav;
    nav.ParseMS_(QByteArray::fromStdString(blob));
    // KtProduct is shared by all rows and collects the ratios, so it must start at 1 for each
    // point. The first point has 100/5 and 1, a product of 20; the second has 150/5 and 100/1, a
    // product of 3000. Without the reset the second would start from the first one's 20.
    journalcore::KtProduct = 1;
    TDspKTField ktt, ktn;
    // Each field object needs its Id before LoadFromNav, which is passed only the record and its
    // XML.
    ktt.Id = static_cast<int32_t>(ids.fKtt);
    ktn.Id = static_cast<int32_t>(ids.fKtn);
    ktt.LoadFromNav(static_cast<int32_t>(record), nav);
    ktn.LoadFromNav(static_cast<int32_t>(record), nav);
    TDspIndField ind;
    TDspInd2Field ind2;
    TDspTUField tu;
    ind.Id = static_cast<int32_t>(ids.fInd);
    ind2.Id = static_cast<int32_t>(ids.fInd2);
    tu.Id = static_cast<int32_t>(ids.fTu);
    ind.LoadFromNav(static_cast<int32_t>(record), nav);
    ind2.LoadFromNav(static_cast<int32_t>(record), nav);
    tu.LoadFromNav(static_cast<int32_t>(record), nav);
    std::string text = tu.Value + " | КТТ " + ktt.Value + ", КТН " + ktn.Value + " | " + ind.Value;
    // An empty second readings field is left out together with its separator.
    if (!ind2.Value.empty())
        text += " | " + ind2.Value;
    return text;
}

} // namespace

int showMetering(TDM &dm) {
    Ids ids = read(dm);
    if (!ids.uspdJournal || !ids.tuJournal || !ids.potrJournal) {
        make(dm);
        ids = read(dm);
    } else {
        std::printf("reusing the metering journals\n");
    }
    // Covers the records that the output below depends on, in new journals as well as reused ones.
    if (!ids.tu1 || !ids.tu2 || !ids.uspd) {
        std::fprintf(stderr, "DemoJournalRecords: the metering journals are incomplete\n");
        return 1;
    }
    // The metering settings as the journals program reads them from its ASCUE.ini, with this
    // demo's journals.
    journaldb::AscueSettings &s = journaldb::ascueSettings();
    s.IDJrnlUSPD = static_cast<int32_t>(ids.uspdJournal);
    s.IDFieldUSPD = static_cast<int32_t>(ids.fUspdName);
    s.IDJrnlTU = static_cast<int32_t>(ids.tuJournal);
    s.IDFieldTU = static_cast<int32_t>(ids.fTuName);
    s.IDFieldRefUSPD = static_cast<int32_t>(ids.fRef);
    s.IDFieldRefPotr = static_cast<int32_t>(ids.fRefPotr);
    s.IDFieldKTT = static_cast<int32_t>(ids.fKtt);
    s.IDFieldKTN = static_cast<int32_t>(ids.fKtn);
    s.IDJrnlPotr = static_cast<int32_t>(ids.potrJournal);
    s.IDFieldPotrName = static_cast<int32_t>(ids.fPotrName);

    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    // Day 0 of the TDateTime count, in which 1 January 2000 is 36526.
    const QDate epoch(1899, 12, 30);
    // The analysis compares the first days of the previous and the current month. In the month the
    // demo data was made, both dates have readings: for the first point 1251 and 1376.5, a
    // difference of 125.5 before the ratios.
    journalcore::IndDate1 = static_cast<double>(epoch.daysTo(first.addMonths(-1)));
    journalcore::IndDate2 = static_cast<double>(epoch.daysTo(first));
    const auto &fs = journalcore::journalFormat();
    std::printf("dates of the analysis: %s and %s\n",
                platform::format::formatDateTime("dd.mm.yyyy", journalcore::IndDate1, fs).c_str(),
                platform::format::formatDateTime("dd.mm.yyyy", journalcore::IndDate2, fs).c_str());
    for (int mode = 1; mode <= 5; ++mode) {
        // The mode is a global, set before listed creates and loads the field objects. It is also
        // the index into the captions, so that list must reach at least to 5.
        journalcore::IndProcessMode = mode;
        std::printf("mode %d \"%s\":\n", mode, journalcore::indProcessModeCaptions()[mode].c_str());
        for (const int64_t tu : {ids.tu1, ids.tu2})
            std::printf("  %s: %s\n", GetDefaultNameTU(static_cast<int32_t>(tu)).c_str(),
                        listed(dm, ids, tu).c_str());
    }
    // Back to 0, so that what runs after this is not left in the last analysis mode.
    journalcore::IndProcessMode = 0;
    int32_t ktt = 0, ktn = 0;
    // Fills both ratios for the second point, whose texts 150/5 and 100/1 amount to 30 and 100.
    GetKT(static_cast<int32_t>(ids.tu2), ktt, ktn);
    std::printf("ratios of \"%s\": КТТ %d, КТН %d; its consumer: %s\n", GetDefaultNameTU(int32_t(ids.tu2)).c_str(),
                ktt, ktn, GetRecFieldValue(GetIdPotrByIdTU(int32_t(ids.tu2)), int32_t(ids.fPotrName)).c_str());
    {
        TDM::Work w = dm.IBTr();
        const auto rows = w.query("SELECT POLL_PRIORITY, POLL_STATE, LAST_GOOD_POLL_TIME FROM USPDS WHERE "
                                  "ID_DOC_RECORD = ?",
                                  {ids.uspd});
        // Ended before the check, so the early return leaves no transaction open; the rows fetched
        // remain usable after it.
        w.commit();
        if (rows.empty()) {
            std::fprintf(stderr, "DemoJournalRecords: the controller has no poll-state row\n");
            return 1;
        }
        std::printf("poll state of \"%s\": priority %lld, state %lld, last good poll %s\n",
                    GetRecFieldValue(int32_t(ids.uspd), int32_t(ids.fUspdName)).c_str(),
                    static_cast<long long>(fb::asInt(rows[0][0])), static_cast<long long>(fb::asInt(rows[0][1])),
                    fb::isNull(rows[0][2]) ? "none yet" : "recorded");
    }
    // The poll module's entry, where the demo registered it, written again by the settings' rule.
    const std::string mods = ascuecfg::modsIniPath();
    // The mode is read first and the same value is written back, so the registration keeps its
    // mode. With PollOff nothing is written, and the demo does not register the module by itself.
    const int mode = ascuecfg::readPollMode(mods, ascuecfg::ascueIniPath());
    if (mode != ascuecfg::PollOff) {
        std::string error;
        if (!ascuecfg::writeModsIni(mods, mode, &error)) {
            std::fprintf(stderr, "DemoJournalRecords: MODS.ini: %s\n", error.c_str());
            return 1;
        }
        std::printf("the poll module stays registered in MODS.ini (mode %d)\n", mode);
    } else {
        std::printf("the poll module is not registered in MODS.ini\n");
    }
    return 0;
}
