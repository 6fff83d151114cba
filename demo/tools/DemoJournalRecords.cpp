// The demo project's journal "Оперативный журнал смены": a field of every type of the journal
// record core, a reference book with icons and colours, records holding each kind of value and two
// attached files, made once; then the records printed as the field family reads them (names and
// display texts) and the attached files listed.
//
//   DemoJournalRecords <project file>
#include "BuildProfile.h"
#include "DataModule.h"
#include "DspField.h"
#include "EdPict.h"
#include "FormFiles.h"
#include "SettingsFiles.h"

#include "CommonUnits/VTDXML.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

namespace {

const char *const kJournal = "Оперативный журнал смены";

std::string imageBytes(const char *format, int w, int h, QColor colour) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setBrush(colour);
    p.drawEllipse(1, 1, w - 3, h - 3);
    p.end();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return out.toStdString();
}

std::string hex(const std::string &bytes) {
    static const char d[] = "0123456789ABCDEF";
    std::string s;
    for (unsigned char b : bytes) {
        s += d[b >> 4];
        s += d[b & 15];
    }
    return s;
}

std::string xmlEscaped(const std::string &s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\r': out += "&#13;"; break;
        case '\n': out += "&#10;"; break;
        default: out += c;
        }
    }
    return out;
}

int64_t newId(TDM::Work &w, const char *generator) {
    return fb::asInt(w.query(std::string("SELECT GEN_ID(") + generator + ", 1) FROM RDB$DATABASE")[0][0]);
}

// Field ids by type, for the journal of the demo.
struct Made {
    int64_t journal = 0, objects = 0;
    std::vector<int64_t> records;
};

Made makeJournal(TDM &dm) {
    using journaldb::dbText;
    Made m;
    TDM::Work w = dm.IBTr();
    // A reference book of equipment states with an icon and a colour each.
    const int64_t folder = newId(w, "GEN_DIR_FOLDERS_ID");
    w.exec("INSERT INTO DIR_FOLDERS (ID, FULL_PATH, NAME, NUMBER) VALUES (?, ?, ?, 1)",
           {folder, dbText("Состояния оборудования"), dbText("Состояния оборудования")});
    const int64_t dirName = newId(w, "GEN_DIR_FIELDS_ID"), dirIcon = newId(w, "GEN_DIR_FIELDS_ID"),
                  dirColour = newId(w, "GEN_DIR_FIELDS_ID");
    w.exec("INSERT INTO DIR_FIELDS (ID, FOLDER_ID, NAME, NUMBER, DATA_TYPE) VALUES (?, ?, ?, 1, 37)", {dirName, folder, dbText("Состояние")});
    w.exec("INSERT INTO DIR_FIELDS (ID, FOLDER_ID, NAME, NUMBER, DATA_TYPE) VALUES (?, ?, ?, 2, 100)", {dirIcon, folder, dbText("Значок")});
    w.exec("INSERT INTO DIR_FIELDS (ID, FOLDER_ID, NAME, NUMBER, DATA_TYPE) VALUES (?, ?, ?, 3, 130)", {dirColour, folder, dbText("Цвет")});
    const std::pair<const char *, std::pair<QColor, const char *>> states[] = {
        {"В работе", {QColor(0, 160, 0), "clGreen"}}, {"В резерве", {QColor(0, 0, 200), "clBlue"}},
        {"В ремонте", {QColor(200, 0, 0), "clRed"}}};
    int n = 0;
    for (const auto &[name, look] : states) {
        const std::string icon = hex(imageBytes("ICO", 16, 16, look.first));
        const std::string xml = "<R F" + std::to_string(dirName) + "=\"" + name + "\"><F" + std::to_string(dirIcon) +
                                " Icon=\"" + icon + "\" Description=\"" + name + "\"/><F" + std::to_string(dirColour) +
                                " Color=\"" + look.second + "\" Description=\"" + name + "\"/></R>";
        w.exec("INSERT INTO DIR_RECORDS (ID, FOLDER_ID, NUMBER, NAME, XML_FIELD) VALUES (?, ?, ?, ?, ?)",
               {newId(w, "GEN_DIR_RECORDS_ID"), folder, int64_t(++n), dbText(name), xml});
    }

    // The journal of substations the references point into.
    m.objects = newId(w, "GEN_DOC_TYPES_ID");
    w.exec("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (?, ?, 100)", {m.objects, dbText("Подстанции")});
    const int64_t objName = newId(w, "GEN_DOC_FIELDS_ID");
    w.exec("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (?, ?, ?, 0, 37)",
           {objName, m.objects, dbText("Название")});
    std::vector<int64_t> objects;
    for (const char *name : {"ПС-110 Северная", "ПС-35 Заречная", "ТП-10 Школьная"}) {
        objects.push_back(newId(w, "GEN_DOC_RECORDS_ID"));
        w.exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (?, ?, ?, ?)",
               {objects.back(), m.objects, int64_t(objects.size()),
                "<R F" + std::to_string(objName) + "=\"" + std::string(name) + "\"/>"});
    }

    m.journal = newId(w, "GEN_DOC_TYPES_ID");
    w.exec("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (?, ?, 101)", {m.journal, dbText(kJournal)});
    const std::pair<const char *, int> fields[] = {
        {"Номер", 8},          {"Нагрузка, МВт", 10},   {"Дата", 12},         {"Время", 13},
        {"Начало", 35},        {"Дежурный", 37},        {"Содержание", 38},   {"Распоряжение", 39},
        {"Знак", 100},         {"Параметр архива", 101}, {"Подстанция", 102},  {"Файлы", 111},
        {"Цвет строки", 130},  {"Схема", 261}};
    std::map<int, int64_t> id;
    int number = 0;
    for (const auto &[name, type] : fields) {
        id[type] = newId(w, "GEN_DOC_FIELDS_ID");
        w.exec("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, ID_REF_DOC_FIELD) VALUES (?, ?, ?, ?, ?, ?)",
               {id[type], m.journal, dbText(name), int64_t(number++), int64_t(type),
                type == 102 ? fb::Value(objName) : fb::Value(fb::Null{})});
    }
    auto F = [&](int type) { return "F" + std::to_string(id[type]); };
    const std::string picture = journalcore::TextOfPicture(imageBytes("PNG", 64, 40, QColor(230, 160, 0)), 64, 40);
    struct Rec {
        const char *number, *load, *date, *time, *start, *who, *text, *doc, *icon, *state, *colour, *alias, *cipher;
        int param, object;
        bool withPicture;
    };
    const Rec recs[] = {
        {"1", "12,5", "29.12.2026", "08:00", "29.12.2026 08:00", "Петров П.П.", "Смена принята.\r\nЗамечаний нет.",
         "{\\rtf1\\ansi Принять смену без замечаний.\\par}", "В работе", "В работе", "clGreen", "Архив", "P_SEV_110", 1, 0, true},
        {"2", "7,25", "29.12.2026", "10:15", "29.12.2026 10:15:30", "Петров П.П.", "Вывод в ремонт Т-2.", "", "В ремонте",
         "В ремонте", "clRed", "Архив", "P_ZAR_35", 2, 1, false},
        {"3", "0", "29.12.2026", "19:45", "29.12.2026 19:45", "Сидоров С.С.", "Т-2 в резерве.", "", "В резерве", "В резерве",
         "$00FFCC99", "", "", 0, 2, false}};
    for (const Rec &r : recs) {
        std::string xml = "<R " + F(8) + "=\"" + r.number + "\" " + F(10) + "=\"" + r.load + "\" " + F(12) + "=\"" + r.date +
                          "\" " + F(13) + "=\"" + r.time + "\" " + F(35) + "=\"" + r.start + "\" " + F(37) + "=\"" + r.who +
                          "\" " + F(38) + "=\"" + xmlEscaped(r.text) + "\" " + F(39) + "=\"" + xmlEscaped(r.doc) + "\" " +
                          F(102) + "=\"" + std::to_string(objects[static_cast<size_t>(r.object)]) + "\" " + F(111) +
                          "=\"\" " + F(261) + "=\"" + (r.withPicture ? xmlEscaped(picture) : "") + "\">";
        xml += "<" + F(100) + " Icon=\"" + hex(imageBytes("ICO", 16, 16, QColor(0, 128, 255))) + "\" Description=\"" + r.icon + "\"/>";
        xml += "<" + F(101) + " DBAlias=\"" + r.alias + "\" ParamID=\"" + std::to_string(r.param) + "\" Cipher=\"" + r.cipher + "\"/>";
        xml += "<" + F(130) + " Color=\"" + r.colour + "\" Description=\"" + r.state + "\"/>";
        xml += "</R>";
        m.records.push_back(newId(w, "GEN_DOC_RECORDS_ID"));
        w.exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (?, ?, ?, ?)",
               {m.records.back(), m.journal, int64_t(m.records.size()), xml});
    }
    w.commit();
    return m;
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: DemoJournalRecords <project file>\n");
        return 2;
    }
    journaldb::setProjectFile(argv[1]);
    journaldb::buildProfile().currentUser = [] { return std::string("Диспетчер"); };
    journaldb::buildProfile().messageBox = [](const std::string &text, const std::string &caption, int) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return 1;
    };
    TDM dm;
    DM = &dm;
    dm.ReadDBSettings();
    if (!dm.Connect(true)) {
        std::fprintf(stderr, "DemoJournalRecords: the journal database does not open\n");
        return 1;
    }
    int64_t journal = 0;
    {
        TDM::Work w = dm.IBTr();
        const auto rows = w.query("SELECT ID FROM DOC_TYPES WHERE NAME = ?", {journaldb::dbText(kJournal)});
        if (!rows.empty())
            journal = fb::asInt(rows[0][0]);
        w.commit();
    }
    try {
        if (journal == 0) {
            const Made m = makeJournal(dm);
            journal = m.journal;
            // Two files attached to the first record, as the files window stores them.
            QTemporaryDir dir;
            const QString txt = dir.filePath("Акт приёмки смены.txt"), png = dir.filePath("Схема ПС.png");
            QFile t(txt);
            t.open(QIODevice::WriteOnly);
            t.write(QString::fromUtf8("Смена принята в 08:00.\nОборудование в работе.\n").toUtf8());
            t.close();
            QFile p(png);
            p.open(QIODevice::WriteOnly);
            const std::string bytes = imageBytes("PNG", 120, 80, QColor(90, 90, 200));
            p.write(bytes.data(), static_cast<qint64>(bytes.size()));
            p.close();
            TFormFiles files(nullptr, true);
            files.RecordId = static_cast<int32_t>(m.records.front());
            files.AddFiles({txt, png});
            if (!journalcore::StoreDialogFiles(static_cast<int32_t>(m.records.front())))
                throw std::runtime_error("the attached files were not stored");
            std::printf("made the journal \"%s\" (%zu records), the journal of substations and a reference book\n",
                        kJournal, m.records.size());
        } else {
            std::printf("reusing the journal \"%s\"\n", kJournal);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "DemoJournalRecords: %s\n", e.what());
        return 1;
    }

    fieldlist_t fields;
    fields.UseUserSettings = false;
    if (fields.Load(static_cast<int32_t>(journal)) != 0) {
        std::fprintf(stderr, "DemoJournalRecords: %s\n", fields.ErrorText.c_str());
        return 1;
    }
    std::printf("fields read by the family: %zu\n", fields.Count());
    int status = 0;
    {
        TDM::Work w = dm.IBTr();
        const auto rows = w.query("SELECT ID, XML_ATTRIBUTES FROM DOC_RECORDS WHERE ID_DOC_TYPE = ? ORDER BY NUMBER",
                                  {journal});
        for (const fb::Row &r : rows) {
            const int32_t id = static_cast<int32_t>(fb::asInt(r[0]));
            std::printf("record %d\n", id);
            dm.Nav().ParseMS_(QByteArray::fromStdString(fb::asText(r[1])));
            for (TDspField *f : fields.Fields) {
                f->LoadFromNav(id, dm.Nav());
                if (auto *ref = dynamic_cast<TDspJRecRefField *>(f))
                    ref->ResolveCached(false);
                std::string shown = f->Value;
                if (!f->ExtraText.empty() && f->DataType != 100)
                    shown += "  [" + f->ExtraText + "]";
                for (char &c : shown)
                    if (c == '\r' || c == '\n')
                        c = ' ';
                std::printf("  %s (%d): %s\n", f->Name.c_str(), f->DataType, shown.c_str());
            }
        }
        const auto files = w.query("SELECT F.ID_DOC_RECORD, F.FILE_NAME, F.FILE_SIZE, F.ADD_USER_NAME FROM FILES F JOIN "
                                   "DOC_RECORDS R ON R.ID = F.ID_DOC_RECORD WHERE R.ID_DOC_TYPE = ? ORDER BY F.ID",
                                   {journal});
        std::printf("attached files: %zu\n", files.size());
        for (const fb::Row &f : files)
            std::printf("  record %lld: %s, %lld bytes, added by %s\n", static_cast<long long>(fb::asInt(f[0])),
                        journaldb::textOf(f[1]).c_str(), static_cast<long long>(fb::asInt(f[2])),
                        journaldb::textOf(f[3]).c_str());
        if (files.size() != 2)
            status = 1;
        w.commit();
    }
    dm.Disconnect();
    DM = nullptr;
    return status;
}
