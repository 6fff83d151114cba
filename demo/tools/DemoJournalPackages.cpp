// The journal packages on the demo project.
//
//   DEMO_ADMIN_NAME=<user> DemoJournalPackages <project file>
//
// Made once in the demo journal database: the journal "Замечания по смене" whose reference field
// points into the demo journal "Оперативный журнал смены", three remarks referring to its records,
// and the demo journal's external-reference field "Замечания" over it; the transformer ratios of
// the demo metering points (fields "КТТ" and "КТН" of the metering-point journal named in
// ASCUE.ini, the keys added there when missing) and their description. Then DutyDbAccess.so is loaded from the program
// folder as the analysis program loads it, INITIALIZEDUTYASCUE and GETDUTYASCUEAPI run on the
// project, and printed through the API record: its metering ids, the demo point's name and ratios,
// and the fields of the records that refer to the first demo record. The user named sees every
// field of these journals and of the metering points. The last line names what the
// demo mimic's objects show:
// "mimic <journal> <record> <field> <point> <point's field> <caption>|<point name>".
#include "DutyDbAccessUnit.h"

#include "BuildProfile.h"
#include "DataModule.h"
#include "DemoJournalFields.h"
#include "ExtRefs.h"
#include "SettingsFiles.h"

#include "CommonUnits/ASCUEaddonUnit.h"
#include "Platform/Cp1251.h"
#include "Platform/IniFile.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char *const kJournal = "Оперативный журнал смены";
const char *const kRemarks = "Замечания по смене";

using journaldb::dbText;

int64_t newId(TDM::Work &w, const char *generator) {
    return fb::asInt(w.query(std::string("SELECT GEN_ID(") + generator + ", 1) FROM RDB$DATABASE")[0][0]);
}

int64_t journalId(TDM::Work &w, const char *name) {
    const auto rows = w.query("SELECT ID FROM DOC_TYPES WHERE NAME = ?", {dbText(name)});
    return rows.empty() ? 0 : fb::asInt(rows[0][0]);
}

int64_t fieldId(TDM::Work &w, int64_t journal, const char *name, int type) {
    const auto rows = w.query("SELECT ID FROM DOC_FIELDS WHERE ID_DOC_TYPE = ? AND NAME = ? AND DATA_TYPE = ?",
                              {journal, dbText(name), int64_t(type)});
    return rows.empty() ? 0 : fb::asInt(rows[0][0]);
}

int64_t addField(TDM::Work &w, int64_t journal, const char *name, int type, fb::Value ref = fb::Null{},
                 int16_t autoComplete = 0) {
    const int64_t id = newId(w, "GEN_DOC_FIELDS_ID");
    const int64_t number = fb::asInt(
        w.query("SELECT COALESCE(MAX(NUMBER), 0) + 1 FROM DOC_FIELDS WHERE ID_DOC_TYPE = ?", {journal})[0][0]);
    w.exec("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, ID_REF_DOC_FIELD, AUTO_COMPLETE) "
           "VALUES (?, ?, ?, ?, ?, ?, ?)",
           {id, journal, dbText(name), number, int64_t(type), ref, int64_t(autoComplete)});
    return id;
}

struct Remarks {
    int64_t journal = 0, shiftJournal = 0, refField = 0, extRefField = 0, whoField = 0;
    std::vector<int64_t> shiftRecords;
};

// The second journal and the demo journal's external-reference field, once.
Remarks makeRemarks(TDM &dm) {
    Remarks m;
    TDM::Work w = dm.IBTr();
    m.shiftJournal = journalId(w, kJournal);
    if (!m.shiftJournal)
        throw std::runtime_error(std::string("the demo journal \"") + kJournal + "\" is not there");
    for (const fb::Row &r :
         w.query("SELECT ID FROM DOC_RECORDS WHERE ID_DOC_TYPE = ? ORDER BY NUMBER", {m.shiftJournal}))
        m.shiftRecords.push_back(fb::asInt(r[0]));
    m.whoField = fieldId(w, m.shiftJournal, "Дежурный", 37);
    if (m.shiftRecords.size() < 2 || !m.whoField)
        throw std::runtime_error(std::string("the demo journal \"") + kJournal + "\" lacks its records");
    m.journal = journalId(w, kRemarks);
    if (m.journal) {
        m.refField = fieldId(w, m.journal, "Запись смены", 102);
        m.extRefField = fieldId(w, m.shiftJournal, "Замечания", 103);
        w.commit();
        std::printf("reusing the journal \"%s\"\n", kRemarks);
        return m;
    }
    const int64_t number = fb::asInt(w.query("SELECT COALESCE(MAX(NUMBER), 0) + 1 FROM DOC_TYPES")[0][0]);
    m.journal = newId(w, "GEN_DOC_TYPES_ID");
    w.exec("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (?, ?, ?)", {m.journal, dbText(kRemarks), number});
    const int64_t text = addField(w, m.journal, "Замечание", 37);
    // Several references allowed: a remark may concern more than one record of the shift.
    m.refField = addField(w, m.journal, "Запись смены", 102, m.whoField, -1);
    m.extRefField = addField(w, m.shiftJournal, "Замечания", 103, m.refField);
    const auto F = [](int64_t id) { return "F" + std::to_string(id); };
    const std::string first = std::to_string(m.shiftRecords[0]), second = std::to_string(m.shiftRecords[1]);
    const std::pair<const char *, std::string> remarks[] = {
        {"Проверить уставки РЗА Т-2 после приёмки смены", first},
        {"Записи о выводе Т-2 в ремонт согласовать с диспетчером РЭС", first + "," + second},
        {"Осмотр ПС-35 Заречная перенесён на следующую смену", second}};
    int n = 0;
    for (const auto &[remark, refs] : remarks)
        w.exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, USER_NAME, XML_ATTRIBUTES) VALUES (?, ?, ?, ?, ?)",
               {newId(w, "GEN_DOC_RECORDS_ID"), m.journal, int64_t(++n), dbText("Петров П.П."),
                "<XML_ATTRIBUTES " + F(text) + "=\"" + remark + "\" " + F(m.refField) + "=\"" + refs + "\"/>"});
    w.commit();
    std::printf("made the journal \"%s\" (3 remarks) whose field \"Запись смены\" refers to \"%s\", and the "
                "external-reference field \"Замечания\" of \"%s\"\n",
                kRemarks, kJournal, kJournal);
    return m;
}

struct Point {
    int64_t id = 0, describedBy = 0;
};

// The ratio fields of the metering-point journal and ASCUE.ini's keys for them, once, and a
// description field; the points without ratios and description get theirs. The demo metering
// point is the journal's first record.
Point preparePoints(TDM &dm) {
    dm.ReadAscueSettings();
    const journaldb::AscueSettings s = journaldb::ascueSettings();
    if (s.IDJrnlTU < 0)
        throw std::runtime_error("ASCUE.ini names no metering-point journal");
    TDM::Work w = dm.IBTr();
    const auto points =
        w.query("SELECT ID, XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID_DOC_TYPE = ? ORDER BY ID", {int64_t(s.IDJrnlTU)});
    if (points.empty())
        throw std::runtime_error("the metering-point journal has no points");
    const auto field = [&](int32_t configured, const char *name, int type) {
        const int64_t id = configured > 0 ? configured : fieldId(w, s.IDJrnlTU, name, type);
        return id ? id : addField(w, s.IDJrnlTU, name, type);
    };
    const int64_t ktt = field(s.IDFieldKTT, "КТТ", 151), ktn = field(s.IDFieldKTN, "КТН", 151);
    const int64_t described = field(-1, "Описание", 37);
    const char *const given[][3] = {
        {"200/5", "10000/100", "Счётчик на вводе 10 кВ котельной: КТТ 200/5, КТН 10000/100"},
        {"300/5", "10000/100", "Счётчик на втором вводе 10 кВ: КТТ 300/5, КТН 10000/100"},
        {"100/5", "6000/100", "Счётчик насосной 6 кВ: КТТ 100/5, КТН 6000/100"}};
    size_t i = 0, changed = 0;
    for (const fb::Row &p : points) {
        // The records hold windows-1251 XML with its declaration.
        std::string xml = journaldb::bytesOf(p[1]);
        const size_t decl = xml.find("?>");
        const size_t root = xml.find('<', decl == std::string::npos ? 0 : decl + 2);
        const size_t nameEnd = root == std::string::npos ? root : xml.find_first_of(" />", root + 1);
        const std::string attr = " F" + std::to_string(ktt) + "=";
        if (xml.find(attr) == std::string::npos && nameEnd != std::string::npos) {
            const auto &g = given[i % 3];
            xml.insert(nameEnd, attr + "\"" + g[0] + "\" F" + std::to_string(ktn) + "=\"" + g[1] + "\" F" +
                                    std::to_string(described) + "=\"" + platform::toCp1251(g[2]) + "\"");
            w.exec("UPDATE DOC_RECORDS SET XML_ATTRIBUTES = ? WHERE ID = ?", {xml, fb::asInt(p[0])});
            ++changed;
        }
        ++i;
    }
    w.commit();
    if (s.IDFieldKTT != ktt || s.IDFieldKTN != ktn) {
        platform::IniFile ini(journaldb::ascueIniPathOf(journaldb::dspIniPath()));
        ini.load();
        ini.writeInteger("Main", "IDFieldKTT", ktt);
        ini.writeInteger("Main", "IDFieldKTN", ktn);
        if (!ini.save())
            throw std::runtime_error("ASCUE.ini was not written");
        std::printf("ASCUE.ini names the ratio fields: IDFieldKTT=%lld, IDFieldKTN=%lld\n",
                    static_cast<long long>(ktt), static_cast<long long>(ktn));
    }
    if (changed)
        std::printf("transformer ratios and a description given to %zu metering points\n", changed);
    return {fb::asInt(points.front()[0]), described};
}

// A text list of the API record over a vector (texts windows-1251, kept as UTF-8).
struct Texts {
    std::vector<std::string> items;
    TAscueTextList list{this, [](void *c) { static_cast<Texts *>(c)->items.clear(); },
                        [](void *c, const char *t) { static_cast<Texts *>(c)->items.push_back(platform::fromCp1251(t ? t : "")); }};
};

std::string text(const char *cp1251) {
    return cp1251 ? platform::fromCp1251(cp1251) : std::string("(null)");
}

int runDutyDbAccess(const std::string &project, const Remarks &m, int64_t point, std::string &pointName) {
    std::printf("DutyDbAccess: %s\n", DutyDbAccessPath().c_str());
    const int8_t loaded = LoadDutyDbAccess();
    if (loaded != 0) {
        std::fprintf(stderr, "DemoJournalPackages: DutyDbAccess.so %s\n",
                     loaded == -1 ? "did not load" : "lacks one of its seven exports");
        return 1;
    }
    TASCUEAddonInit api{};
    const int32_t r = InitDutyDbAccess(project, &api);
    std::printf("INITIALIZEDUTYASCUE and GETDUTYASCUEAPI: %d\n", r);
    if (r != 0)
        return 1;
    std::printf("metering ids of the record: IDJrnlUSPD %d, IDJrnlTU %d, IDFieldNameUSPD %d, IDFieldNameTU %d, "
                "IDFieldRefUSPD %d, IDFieldKTT %d, IDFieldKTN %d, IDFieldWNumber %d, IDJrnlPotr %d; EditMode %d, "
                "journal database %s\n",
                api.IDJrnlUSPD, api.IDJrnlTU, api.IDFieldNameUSPD, api.IDFieldNameTU, api.IDFieldRefUSPD, api.IDFieldKTT,
                api.IDFieldKTN, api.IDFieldWNumber, api.IDJrnlPotr, api.EditMode, api.IBDBDisp ? "bound" : "none");
    if (!api.GetDefaultNameTU || !api.GetKT || !api.GetRecordFields || !api.GetIdUSPDbyIdTU) {
        std::fprintf(stderr, "DemoJournalPackages: the API record lacks its look-ups\n");
        return 1;
    }
    const int32_t id = static_cast<int32_t>(point);
    pointName = text(api.GetDefaultNameTU(id));
    int32_t ktt = 0, ktn = 0;
    const bool ratios = api.GetKT(id, &ktt, &ktn) != 0;
    const int32_t uspd = api.GetIdUSPDbyIdTU(id);
    std::printf("demo metering point %d: GetDefaultNameTU \"%s\", GetKT %s: КТТ %d, КТН %d; its controller %d\n", id,
                pointName.c_str(), ratios ? "true" : "false", ktt, ktn, uspd);
    int status = ratios && ktt > 1 && ktn > 1 && !pointName.empty() ? 0 : 1;

    // The records of the second journal referring to the first demo record, found as the
    // external-references window finds them, each listed through the record's GetRecordFields.
    const int32_t target = static_cast<int32_t>(m.shiftRecords.front());
    std::vector<int32_t> referring;
    {
        TDM::Work w = DM->IBTr();
        journalcore::ForEachReferencingRecord(w.transaction(), static_cast<int32_t>(m.journal),
                                              static_cast<int32_t>(m.refField), target, true,
                                              [&](int32_t rec, const std::string &) { referring.push_back(rec); });
        w.commit();
    }
    std::printf("records of \"%s\" referring to record %d of \"%s\": %zu\n", kRemarks, target, kJournal,
                referring.size());
    for (const int32_t rec : referring) {
        Texts names, values;
        const int32_t got = api.GetRecordFields(rec, &names.list, &values.list, nullptr);
        std::printf("  record %d (GetRecordFields %d):", rec, got);
        for (size_t i = 0; i < names.items.size() && i < values.items.size(); ++i)
            std::printf("%s %s = \"%s\"", i ? ";" : "", names.items[i].c_str(), values.items[i].c_str());
        std::printf("\n");
    }
    if (referring.size() != 2)
        status = 1;
    // As the analysis program does: the package goes without DEINITIALIZE.
    FreeDutyDbAccess();
    return status;
}

// The user sees and edits every field of the journals (the journals' access is per user and
// field), as the journals program's demo gives it for the demo journal.
void grantFields(TDM &dm, const std::vector<int64_t> &journals, const std::string &user) {
    TDM::Work w = dm.IBTr();
    demo::grantJournalFields(w.transaction(), journals, user, 160);
    w.commit();
    std::printf("\"%s\" sees every field of \"%s\", \"%s\" and the metering points\n", user.c_str(), kJournal,
                kRemarks);
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Lines reach the demo's log as they are printed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc != 2) {
        std::fprintf(stderr, "usage: DemoJournalPackages <project file>\n");
        return 2;
    }
    const std::string project = argv[1];
    journaldb::setProjectFile(project);
    journaldb::buildProfile().currentUser = [] { return std::string("Диспетчер"); };
    journaldb::buildProfile().messageBox = [](const std::string &t, const std::string &caption, int) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), t.c_str());
        return 1;
    };
    TDM dm;
    DM = &dm;
    dm.ReadDBSettings();
    if (!dm.Connect(true)) {
        std::fprintf(stderr, "DemoJournalPackages: the journal database does not open\n");
        return 1;
    }
    int status = 1;
    try {
        const Remarks m = makeRemarks(dm);
        const Point demoPoint = preparePoints(dm);
        const int64_t point = demoPoint.id;
        if (const char *user = std::getenv("DEMO_ADMIN_NAME"); user && *user)
            grantFields(dm, {m.shiftJournal, m.journal, journaldb::ascueSettings().IDJrnlTU}, user);
        std::string caption;
        {
            TDM::Work w = dm.IBTr();
            const std::string attr = "F" + std::to_string(m.whoField);
            const auto rows = w.query("SELECT XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID = ?", {m.shiftRecords.front()});
            w.commit();
            const std::string xml = rows.empty() ? std::string() : journaldb::bytesOf(rows[0][0]);
            const size_t at = xml.find(" " + attr + "=\"");
            if (at != std::string::npos) {
                const size_t from = at + attr.size() + 3;
                caption = xml.substr(from, xml.find('"', from) - from);
            }
        }
        std::string pointName;
        status = runDutyDbAccess(project, m, point, pointName);
        std::printf("mimic %lld %lld %lld %lld %lld %s|%s\n", static_cast<long long>(m.shiftJournal),
                    static_cast<long long>(m.shiftRecords.front()), static_cast<long long>(m.whoField),
                    static_cast<long long>(point), static_cast<long long>(demoPoint.describedBy), caption.c_str(),
                    pointName.c_str());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "DemoJournalPackages: %s\n", e.what());
        status = 1;
    }
    dm.Disconnect();
    DM = nullptr;
    return status;
}
