// The demo project's journal "Оперативный журнал смены": a field of every type of the journal
// record core, a reference book with icons and colours, records holding each kind of value and two
// attached files, made once; then the records printed as the field family reads them (names and
// display texts) and the attached files listed.
//
//   DemoJournalRecords <project file>
//   DemoJournalRecords <project file> --form
//   DemoJournalRecords <project file> --metering
// With --form: the journal's designed record form (its FORM_EDIT layout, written once as the form
// designer writes it), built headless; its bound controls and the record XML that an edit of one
// field gives are printed.
#include "BuildProfile.h"
#include "DataModule.h"
#include "DspField.h"
#include "EdPict.h"
#include "FormFiles.h"
#include "JRecEditD.h"
#include "SettingsFiles.h"
#include "VclControls.h"

#include "CommonUnits/VTDXML.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <pugixml.hpp>
#include <sstream>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

namespace {

// main looks the journal up in DOC_TYPES by this exact name and builds the demo data when no row
// has it, so a changed name makes a second set on the next run.
const char *const kJournal = "Оперативный журнал смены";

// Draws in memory and returns the encoded file as raw bytes, which may contain zero bytes, so
// callers must go by the string's size. With w = h = 16 the ellipse is 13 wide and its outline
// adds one pixel, so it covers pixels 1 to 14 and leaves a white margin of one.
std::string imageBytes(const char *format, int w, int h, QColor colour) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setBrush(colour);
    p.drawEllipse(1, 1, w - 3, h - 3);
    // The painter must be finished before the image is encoded.
    p.end();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return out.toStdString();
}

// Two capital digits per byte, high half first: the byte 175 gives "AF".
std::string hex(const std::string &bytes) {
    static const char d[] = "0123456789ABCDEF";
    std::string s;
    // The unsigned type matters: a signed byte above 127 would be negative, and the shifted value
    // would index before the table.
    for (unsigned char b : bytes) {
        s += d[b >> 4];
        s += d[b & 15];
    }
    return s;
}

// Escapes text for an attribute in double quotes, which is why an apostrophe may stay as it is.
// Each character is looked at once, so an ampersand produced here is not escaped again.
std::string xmlEscaped(const std::string &s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // A parser turns a raw line break inside an attribute into a space. As character
        // references the breaks survive: "a\r\nb" is stored as a&#13;&#10;b.
        case '\r': out += "&#13;"; break;
        case '\n': out += "&#10;"; break;
        default: out += c;
        }
    }
    return out;
}

// RDB$DATABASE has a single row, so the query advances the generator once and gives one value. The
// generator's name becomes part of the SQL text, since it cannot be a parameter, so pass literals
// here. Firebird generators stand outside transactions: an id taken before a rollback is not given
// out again.
int64_t newId(TDM::Work &w, const char *generator) {
    return fb::asInt(w.query(std::string("SELECT GEN_ID(") + generator + ", 1) FROM RDB$DATABASE")[0][0]);
}

// Field ids by type, for the journal of the demo.
struct Made {
    // Both are DOC_TYPES ids: the shift journal and the journal of substations it refers to. The
    // records below are DOC_RECORDS ids of the shift journal in the order of insertion, and main
    // attaches the files to the front one.
    int64_t journal = 0, objects = 0;
    std::vector<int64_t> records;
};

// Builds everything in one transaction that is committed at the very end. Parents come before
// children, and field ids are taken before the records, because the record XML names its
// attributes and elements after them. Nothing here looks for existing rows, so the caller must
// first make sure that the journal is not there.
Made makeJournal(TDM &dm) {
    using journaldb::dbText;
    Made m;
    TDM::Work w = dm.IBTr();
    // A reference book (a top-level folder below the root row 0) of equipment states with an icon
    // and a colour each.
    const int64_t folder = newId(w, "GEN_DIR_FOLDERS_ID");
    w.exec("INSERT INTO DIR_FOLDERS (ID, PARENTID, FULL_PATH, NAME, NUMBER) VALUES (?, 0, ?, ?, 1)",
           {folder, dbText("Состояния оборудования"), dbText("Состояния оборудования")});
    const int64_t dirName = newId(w, "GEN_DIR_FIELDS_ID"), dirIcon = newId(w, "GEN_DIR_FIELDS_ID"),
                  dirColour = newId(w, "GEN_DIR_FIELDS_ID");
    w.exec("INSERT INTO DIR_FIELDS (ID, FOLDER_ID, NAME, NUMBER, DATA_TYPE) VALUES (?, ?, ?, 1, 37)", {dirName, folder, dbText("Состояние")});
    w.exec("INSERT INTO DIR_FIELDS (ID, FOLDER_ID, NAME, NUMBER, DATA_TYPE) VALUES (?, ?, ?, 2, 100)", {dirIcon, folder, dbText("Значок")});
    w.exec("INSERT INTO DIR_FIELDS (ID, FOLDER_ID, NAME, NUMBER, DATA_TYPE) VALUES (?, ?, ?, 3, 130)", {dirColour, folder, dbText("Цвет")});
    // Each state has the colour its icon is drawn in and the colour name that is stored as text.
    // The records of the shift journal use the same three state names.
    const std::pair<const char *, std::pair<QColor, const char *>> states[] = {
        {"В работе", {QColor(0, 160, 0), "clGreen"}}, {"В резерве", {QColor(0, 0, 200), "clBlue"}},
        {"В ремонте", {QColor(200, 0, 0), "clRed"}}};
    int n = 0;
    for (const auto &[name, look] : states) {
        const std::string icon = hex(imageBytes("ICO", 16, 16, look.first));
        // A plain text value is an attribute of the root, while an icon or a colour is a child
        // element with attributes of its own. With ids 5, 6 and 7 the first row becomes <R F5="В
        // работе"><F6 Icon="..." Description="В работе"/><F7 Color="clGreen" Description="В
        // работе"/></R>. The names go in unescaped, so they must stay free of markup characters.
        const std::string xml = "<R F" + std::to_string(dirName) + "=\"" + name + "\"><F" + std::to_string(dirIcon) +
                                " Icon=\"" + icon + "\" Description=\"" + name + "\"/><F" + std::to_string(dirColour) +
                                " Color=\"" + look.second + "\" Description=\"" + name + "\"/></R>";
        w.exec("INSERT INTO DIR_RECORDS (ID, FOLDER_ID, NUMBER, NAME, XML_FIELD) VALUES (?, ?, ?, ?, ?)",
               {newId(w, "GEN_DIR_RECORDS_ID"), folder, int64_t(++n), dbText(name), xml});
    }

    // The journal of substations the references point into.
    m.objects = newId(w, "GEN_DOC_TYPES_ID");
    w.exec("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (?, ?, 100)", {m.objects, dbText("Подстанции")});
    // This id is needed again below: the reference field of the shift journal stores it as
    // ID_REF_DOC_FIELD, so the substations have to be made first.
    const int64_t objName = newId(w, "GEN_DOC_FIELDS_ID");
    w.exec("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (?, ?, ?, 0, 37)",
           {objName, m.objects, dbText("Название")});
    std::vector<int64_t> objects;
    for (const char *name : {"ПС-110 Северная", "ПС-35 Заречная", "ТП-10 Школьная"}) {
        // The id is added before the insert, so the list's size serves as the record number: 1, 2,
        // 3.
        objects.push_back(newId(w, "GEN_DOC_RECORDS_ID"));
        w.exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (?, ?, ?, ?)",
               {objects.back(), m.objects, int64_t(objects.size()),
                "<R F" + std::to_string(objName) + "=\"" + std::string(name) + "\"/>"});
    }

    m.journal = newId(w, "GEN_DOC_TYPES_ID");
    w.exec("INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (?, ?, 101)", {m.journal, dbText(kJournal)});
    // Each type code appears once in this table. The map below is keyed by the code, so a second
    // field of the same type would replace the id of the first.
    const std::pair<const char *, int> fields[] = {
        {"Номер", 8},          {"Нагрузка, МВт", 10},   {"Дата", 12},         {"Время", 13},
        {"Начало", 35},        {"Дежурный", 37},        {"Содержание", 38},   {"Распоряжение", 39},
        {"Знак", 100},         {"Параметр архива", 101}, {"Подстанция", 102},  {"Файлы", 111},
        {"Цвет строки", 130},  {"Схема", 261}};
    std::map<int, int64_t> id;
    int number = 0;
    for (const auto &[name, type] : fields) {
        id[type] = newId(w, "GEN_DOC_FIELDS_ID");
        // Numbering starts at 0 and follows the table. Type 102 is the one that points at a field
        // of another journal; the others store NULL there.
        w.exec("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, ID_REF_DOC_FIELD) VALUES (?, ?, ?, ?, ?, ?)",
               {id[type], m.journal, dbText(name), int64_t(number++), int64_t(type),
                type == 102 ? fb::Value(objName) : fb::Value(fb::Null{})});
    }
    // Gives the XML name of the field with this type, for example "F" followed by the id of the
    // type 37 field. Ask only for types in the table above: an absent one would be added to the
    // map with id 0 and give "F0".
    auto F = [&](int type) { return "F" + std::to_string(id[type]); };
    const std::string picture = journalcore::TextOfPicture(imageBytes("PNG", 64, 40, QColor(230, 160, 0)), 64, 40);
    // The icon and state members hold description texts, not image data. The object member is a
    // zero-based index into the substations made above, so it must stay below 3.
    struct Rec {
        const char *number, *load, *date, *time, *start, *who, *text, *doc, *icon, *state, *colour, *alias, *cipher;
        int param, object;
        bool withPicture;
    };
    // The rows differ on purpose in form: a start time with and without seconds, text with and
    // without a line break, a colour by name and by number, and empty values. Numbers and dates
    // are kept as text, with a decimal comma and day.month.year.
    const Rec recs[] = {
        {"1", "12,5", "29.12.2026", "08:00", "29.12.2026 08:00", "Петров П.П.", "Смена принята.\r\nЗамечаний нет.",
         "{\\rtf1\\ansi Принять смену без замечаний.\\par}", "В работе", "В работе", "clGreen", "Архив", "P_SEV_110", 1, 0, true},
        {"2", "7,25", "29.12.2026", "10:15", "29.12.2026 10:15:30", "Петров П.П.", "Вывод в ремонт Т-2.", "", "В ремонте",
         "В ремонте", "clRed", "Архив", "P_ZAR_35", 2, 1, false},
        {"3", "0", "29.12.2026", "19:45", "29.12.2026 19:45", "Сидоров С.С.", "Т-2 в резерве.", "", "В резерве", "В резерве",
         "$00FFCC99", "", "", 0, 2, false}};
    for (const Rec &r : recs) {
        // Single values are attributes of the root. The long text, the document and the picture go
        // through the escaping, the first because of its line breaks. The attribute of type 111
        // stays empty, since the attached files are rows of the FILES table.
        std::string xml = "<R " + F(8) + "=\"" + r.number + "\" " + F(10) + "=\"" + r.load + "\" " + F(12) + "=\"" + r.date +
                          "\" " + F(13) + "=\"" + r.time + "\" " + F(35) + "=\"" + r.start + "\" " + F(37) + "=\"" + r.who +
                          "\" " + F(38) + "=\"" + xmlEscaped(r.text) + "\" " + F(39) + "=\"" + xmlEscaped(r.doc) + "\" " +
                          F(102) + "=\"" + std::to_string(objects[static_cast<size_t>(r.object)]) + "\" " + F(111) +
                          "=\"\" " + F(261) + "=\"" + (r.withPicture ? xmlEscaped(picture) : "") + "\">";
        // Types 100, 101 and 130 have several parts, so each is a child element. The icon drawn
        // here is the same blue one for all three records; what differs is its description.
        xml += "<" + F(100) + " Icon=\"" + hex(imageBytes("ICO", 16, 16, QColor(0, 128, 255))) + "\" Description=\"" + r.icon + "\"/>";
        xml += "<" + F(101) + " DBAlias=\"" + r.alias + "\" ParamID=\"" + std::to_string(r.param) + "\" Cipher=\"" + r.cipher + "\"/>";
        xml += "<" + F(130) + " Color=\"" + r.colour + "\" Description=\"" + r.state + "\"/>";
        xml += "</R>";
        // As with the substations, adding the id first makes the size the record number.
        m.records.push_back(newId(w, "GEN_DOC_RECORDS_ID"));
        w.exec("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (?, ?, ?, ?)",
               {m.records.back(), m.journal, int64_t(m.records.size()), xml});
    }
    // Until this point other transactions see none of the rows, so the journal appears complete
    // with its fields and records.
    w.commit();
    return m;
}

// The journal's layout as the designer writes it: the labels first, then the windowed controls,
// each with its class, bound field, tab order and its properties as component text.
std::string designedLayout(const fieldlist_t &fields) {
    namespace vcl = journalcore::vcl;
    // Takes the first field of the type, or gives 0 when the journal has none.
    auto idOf = [&](int type) {
        for (const TDspField *f : fields.Fields)
            if (f->DataType == type)
                return f->Id;
        return 0;
    };
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("DsnPanel");
    // The controls placed below fit the 540 by 330 panel: the rightmost end at 400 + 128 = 528 and
    // the lowest at 244 + 21 = 265.
    for (const auto &[name, value] : std::vector<std::pair<const char *, int>>{
             {"FormWidh", 560}, {"FormHeight", 420}, {"ElTrFieldsWidh", 150}, {"PanelWidh", 540}, {"PanelHeight", 330}})
        root.append_attribute(name).set_value(value);
    // Shared by both helpers below, so the order of their calls is the tab order of the form.
    // Moving a call renumbers the controls after it.
    int tab = 0;
    // Creates a real widget, sets it up and writes its properties out as component text. The
    // widget lives just for this call; what stays is the XML node.
    auto add = [&](vcl::ControlClass cls, const char *name, int type, QRect place, const QString &caption = {},
                   std::function<void(QWidget *)> look = {}) {
        std::unique_ptr<QWidget> w(vcl::create(cls));
        w->setObjectName(name);
        w->setGeometry(place);
        if (auto *l = qobject_cast<QLabel *>(w.get()))
            l->setText(caption);
        if (auto *b = qobject_cast<QPushButton *>(w.get()))
            b->setText(caption);
        // The extra settings must be made before the widget is written out below, or they would be
        // missing from the Data attribute.
        if (look)
            look(w.get());
        pugi::xml_node c = root.append_child("DsnControl");
        c.append_attribute("ClassName").set_value(vcl::classNameOf(cls));
        c.append_attribute("DataType").set_value(type);
        // A control that is not windowed gets no TabOrder and does not use up a number.
        if (vcl::isWindowed(cls))
            c.append_attribute("TabOrder").set_value(tab++);
        if (type)
            c.append_attribute("IdField").set_value(idOf(type));
        c.append_attribute("Data").set_value(platform::componenttext::write(vcl::componentOf(w.get())).c_str());
    };
    // Writes a composite control without creating a widget: its position goes into separate
    // attributes instead of component text.
    auto frame = [&](const char *cls, int type, QRect place) {
        pugi::xml_node c = root.append_child("DsnControl");
        c.append_attribute("ClassName").set_value(cls);
        c.append_attribute("DataType").set_value(type);
        c.append_attribute("TabOrder").set_value(tab++);
        c.append_attribute("IdField").set_value(idOf(type));
        c.append_attribute("Left").set_value(place.left());
        c.append_attribute("Top").set_value(place.top());
        c.append_attribute("Width").set_value(place.width());
        c.append_attribute("Height").set_value(place.height());
        if (std::string(cls) != "TfrmRecColor")
            c.append_attribute("ParentFont").set_value("True");
        // This class has an inner box that starts 22 pixels from the left and fills the rest: for
        // a width of 260 it is 238 wide.
        if (std::string(cls) == "TfrmIconEdit") {
            pugi::xml_node inner = c.append_child("ComboEdit");
            for (const auto &[n, v] : std::vector<std::pair<const char *, int>>{
                     {"Left", 22}, {"Top", 0}, {"Width", place.width() - 22}, {"Height", place.height()}})
                inner.append_attribute(n).set_value(v);
            inner.append_attribute("ReadOnly").set_value("False");
            inner.append_attribute("ParentFont").set_value("True");
        }
    };
    using C = vcl::ControlClass;
    const std::pair<const char *, int> labels[] = {{"LblNumber", 8}, {"LblWho", 37}, {"LblDate", 12}, {"LblText", 38},
                                                   {"LblSign", 100}, {"LblObject", 102}, {"LblColour", 130}};
    int y = 12;
    for (const auto &[name, type] : labels) {
        add(C::Label, name, type, QRect(8, y, 110, 16), "Поле");
        // The row of type 38 is higher to make room for the memo. The labels land at 12, 42, 72,
        // 102, 188, 218 and 248, which is 4 pixels below the top of the input beside them, so a
        // changed step needs the same change in the rectangles below.
        y += type == 38 ? 86 : 30;
    }
    add(C::Image, "ImgScheme", 261, QRect(400, 180, 128, 80));
    add(C::Edit, "EdNumber", 8, QRect(124, 8, 80, 21));
    add(C::Edit, "EdWho", 37, QRect(124, 38, 200, 21));
    add(C::DateTimePicker, "DtDate", 12, QRect(124, 68, 110, 21),
        {}, [](QWidget *w) { static_cast<TDateTimePickerW *>(w)->setShowCheckbox(true); });
    add(C::DateTimePicker, "DtTime", 13, QRect(244, 68, 80, 21), {}, [](QWidget *w) {
        static_cast<TDateTimePickerW *>(w)->setKind(TDateTimePickerW::dtkTime);
        static_cast<TDateTimePickerW *>(w)->setShowCheckbox(true);
    });
    add(C::Memo, "MmText", 38, QRect(124, 98, 260, 76));
    frame("TfrmIconEdit", 100, QRect(124, 184, 260, 21));
    frame("TfrmComboEdit", 102, QRect(124, 214, 260, 21));
    frame("TfrmRecColor", 130, QRect(124, 244, 260, 21));
    add(C::BitBtn, "BbFiles", 111, QRect(400, 8, 128, 25), "Файлы");
    std::ostringstream out;
    // Raw output without a declaration keeps the stored text free of indentation and line breaks.
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

// Makes sure that the layout and the user's access rows are stored, opens the form on the first
// record, changes one text as a user would and prints the XML that comes out. Returns 1 when a
// step fails; exceptions are left to main.
int showDesignedForm(TDM &dm, int64_t journal) {
    fieldlist_t fields;
    // Switched off before loading, since the access rows of the demo user are written further
    // down.
    fields.UseUserSettings = false;
    if (fields.Load(static_cast<int32_t>(journal)) != 0) {
        std::fprintf(stderr, "DemoJournalRecords: %s\n", fields.ErrorText.c_str());
        return 1;
    }
    int64_t record = 0;
    {
        TDM::Work w = dm.IBTr();
        const auto rows = w.query("SELECT FORM_EDIT FROM DOC_TYPES WHERE ID = ?", {journal});
        // The layout is written while the column is NULL. Once stored it is kept, so a change in
        // designedLayout has no effect on a database that already has one.
        if (rows.empty() || fb::isNull(rows[0][0])) {
            w.exec("UPDATE DOC_TYPES SET FORM_EDIT = ? WHERE ID = ?", {designedLayout(fields), journal});
            std::printf("the designed form of the journal written (FORM_EDIT)\n");
        } else {
            std::printf("the designed form of the journal is there\n");
        }
        const auto recs = w.query("SELECT FIRST 1 ID FROM DOC_RECORDS WHERE ID_DOC_TYPE = ? ORDER BY NUMBER", {journal});
        if (!recs.empty())
            record = fb::asInt(recs[0][0]);
        // Committed before the form is built, so that a transaction started later can see the
        // layout.
        w.commit();
    }
    if (record == 0) {
        std::fprintf(stderr, "DemoJournalRecords: the journal has no record\n");
        return 1;
    }
    // Every field visible and editable for the demo's dispatcher.
    {
        TDM::Work w = dm.IBTr();
        // Removing the old rows first makes the step repeatable; without it each run would add
        // another set of rows. The conditions leave other users, other journals and other kinds of
        // settings alone.
        w.exec("DELETE FROM USER_SETTINGS WHERE NAME = ? AND DOC_ID = ? AND DATA_TYPE = 2",
               {journaldb::dbText("ДИСПЕТЧЕР"), journal});
        for (const TDspField *f : fields.Fields)
            w.exec("INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (?, ?, ?, 2, ?)",
                   {journal, int64_t(f->Id), journaldb::dbText("ДИСПЕТЧЕР"),
                    std::string("<field><width>100</width><access>2</access></field>")});
        w.commit();
    }
    TfrmJRecEditD form(false, false, false, static_cast<int32_t>(journal), static_cast<int32_t>(record), nullptr);
    form.LoadForm();
    form.show();
    // No event loop runs in this mode, so the events caused by showing the form are delivered by
    // hand.
    QApplication::processEvents();
    std::printf("designed form \"%s\", %zu controls:\n", form.windowTitle().toStdString().c_str(), form.Controls().size());
    QLineEdit *who = nullptr;
    std::string whoField;
    for (const TfrmJRecEditD::Control &c : form.Controls()) {
        std::printf("  %-16s %-12s %s\n", c.widget->metaObject()->className(), c.widget->objectName().toStdString().c_str(),
                    c.field ? ("-> " + c.field->Name).c_str() : "(unbound)");
        // The label LblWho is bound to type 37 as well, so the kind is tested along with the type.
        // The cast below relies on that kind being a line edit.
        if (c.kind == TfrmJRecEditD::Kind::Edit && c.field && c.field->DataType == 37) {
            who = static_cast<QLineEdit *>(c.widget);
            whoField = c.field->AttrName();
        }
    }
    if (!who) {
        std::fprintf(stderr, "DemoJournalRecords: no text box bound to the text field\n");
        return 1;
    }
    std::printf("  tab order:");
    for (QWidget *w : form.TabChain())
        std::printf(" %s", w->objectName().toStdString().c_str());
    std::printf("\n");
    // Read before the new text replaces it, for the comparison printed below.
    const QString before = who->text();
    who->setText("Сидоров С.С.");
    // Calls the handler directly in place of a click. A result of 1 is taken as confirmed, and the
    // XML is read only after that.
    form.BtnOkClick();
    if (form.result() != 1) {
        std::fprintf(stderr, "DemoJournalRecords: the form did not confirm\n");
        return 1;
    }
    // Parsing the result again shows that the edit reached the XML. If the attribute were missing,
    // pugixml would give an empty string, and the printed line would show it.
    pugi::xml_document doc;
    doc.load_string(form.ResultXml.c_str());
    std::printf("edit of %s: \"%s\" -> \"%s\"; the record XML the form gives:\n", whoField.c_str(),
                before.toStdString().c_str(), doc.document_element().attribute(whoField.c_str()).value());
    for (const pugi::xml_attribute &a : doc.document_element().attributes()) {
        QString v = QString::fromUtf8(a.value()).replace('\r', ' ').replace('\n', ' ');
        // A value longer than 48 characters is cut to 45 plus three dots, which makes 48 again.
        // Cutting the QString instead of its UTF-8 bytes keeps Cyrillic letters whole.
        if (v.size() > 48)
            v = v.left(45) + "...";
        std::printf("  %s=\"%s\"\n", a.name(), v.toStdString().c_str());
    }
    // For child elements the first attribute is enough here. Its value is cut to 24 bytes, which
    // for a hex icon means the first 12 bytes of the image.
    for (const pugi::xml_node &n : doc.document_element().children())
        std::printf("  <%s %s=\"%s\" .../>\n", n.name(), n.first_attribute().name(),
                    std::string(n.first_attribute().value()).substr(0, 24).c_str());
    return 0;
}

} // namespace

// DemoJournalMetering.cpp
int showMetering(TDM &dm);

// Without an option the demo data is made if needed and then read back; the two options each run
// their own branch and return early. The exit code is 2 for wrong usage, 1 for a failure and 0
// otherwise.
int main(int argc, char **argv) {
    // Must come before QApplication, which picks its platform plugin while it is constructed. A
    // platform already set in the environment is kept; otherwise offscreen lets the tool run
    // without a display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const bool formMode = argc == 3 && std::string(argv[2]) == "--form";
    const bool meteringMode = argc == 3 && std::string(argv[2]) == "--metering";
    if (argc != 2 && !formMode && !meteringMode) {
        std::fprintf(stderr, "usage: DemoJournalRecords <project file> [--form | --metering]\n");
        return 2;
    }
    journaldb::setProjectFile(argv[1]);
    journaldb::buildProfile().currentUser = [] { return std::string("Диспетчер"); };
    // Messages go to stderr and are answered with 1 at once, so that an unattended run does not
    // wait for a click.
    journaldb::buildProfile().messageBox = [](const std::string &text, const std::string &caption, int) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return 1;
    };
    TDM dm;
    // The global points at a local object, so after the work it is cleared once the database is
    // disconnected.
    DM = &dm;
    dm.ReadDBSettings();
    if (!dm.Connect(true)) {
        std::fprintf(stderr, "DemoJournalRecords: the journal database does not open\n");
        return 1;
    }
    if (meteringMode) {
        // Starts as a failure, so an exception leaves the exit code at 1.
        int r = 1;
        try {
            r = showMetering(dm);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "DemoJournalRecords: %s\n", e.what());
        }
        dm.Disconnect();
        DM = nullptr;
        return r;
    }
    // Stays 0 when no journal has the name, and the branches below test for that.
    int64_t journal = 0;
    {
        TDM::Work w = dm.IBTr();
        const auto rows = w.query("SELECT ID FROM DOC_TYPES WHERE NAME = ?", {journaldb::dbText(kJournal)});
        if (!rows.empty())
            journal = fb::asInt(rows[0][0]);
        w.commit();
    }
    // This mode does not create the journal, so a run without options has to come first.
    if (formMode) {
        if (journal == 0) {
            std::fprintf(stderr, "DemoJournalRecords: the journal \"%s\" is not there\n", kJournal);
            return 1;
        }
        int r = 1;
        try {
            r = showDesignedForm(dm, journal);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "DemoJournalRecords: %s\n", e.what());
        }
        dm.Disconnect();
        DM = nullptr;
        return r;
    }
    try {
        if (journal == 0) {
            // The rows are committed when this returns, so the record the files belong to already
            // exists for other transactions.
            const Made m = makeJournal(dm);
            journal = m.journal;
            // Two files attached to the first record, as the files window stores them.
            QTemporaryDir dir;
            // The temporary folder is deleted with its files at the end of this block, so they
            // have to be stored before that.
            const QString txt = dir.filePath("Акт приёмки смены.txt"), png = dir.filePath("Схема ПС.png");
            QFile t(txt);
            t.open(QIODevice::WriteOnly);
            t.write(QString::fromUtf8("Смена принята в 08:00.\nОборудование в работе.\n").toUtf8());
            // Closing flushes the file, so its full content is on disk before it is added below.
            t.close();
            QFile p(png);
            p.open(QIODevice::WriteOnly);
            const std::string bytes = imageBytes("PNG", 120, 80, QColor(90, 90, 200));
            // The length is passed explicitly because the PNG bytes contain zeros.
            p.write(bytes.data(), static_cast<qint64>(bytes.size()));
            p.close();
            TFormFiles files(nullptr, true);
            // The record is set before the files are added. They are stored by the separate call
            // that follows, and its failure ends the run with exit code 1.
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

    // From here on new and reused data take the same path: the records are read back from the
    // database, not from what was just built.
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
            // All fields read from this one navigator, so the record's XML must be parsed before
            // the loop over them, one record at a time.
            dm.Nav().ParseMS_(QByteArray::fromStdString(fb::asText(r[1])));
            for (TDspField *f : fields.Fields) {
                f->LoadFromNav(id, dm.Nav());
                // A reference field needs this further step, and it has to follow the load, which
                // gives the field its value for this record.
                if (auto *ref = dynamic_cast<TDspJRecRefField *>(f))
                    ref->ResolveCached(false);
                // A copy, so that the changes for printing do not touch the field's own value.
                std::string shown = f->Value;
                if (!f->ExtraText.empty() && f->DataType != 100)
                    shown += "  [" + f->ExtraText + "]";
                // Keeps each field on one output line; a "\r\n" pair becomes two spaces.
                for (char &c : shown)
                    if (c == '\r' || c == '\n')
                        c = ' ';
                std::printf("  %s (%d): %s\n", f->Name.c_str(), f->DataType, shown.c_str());
            }
        }
        // The join limits the list to files whose record belongs to this journal.
        const auto files = w.query("SELECT F.ID_DOC_RECORD, F.FILE_NAME, F.FILE_SIZE, F.ADD_USER_NAME FROM FILES F JOIN "
                                   "DOC_RECORDS R ON R.ID = F.ID_DOC_RECORD WHERE R.ID_DOC_TYPE = ? ORDER BY F.ID",
                                   {journal});
        std::printf("attached files: %zu\n", files.size());
        for (const fb::Row &f : files)
            std::printf("  record %lld: %s, %lld bytes, added by %s\n", static_cast<long long>(fb::asInt(f[0])),
                        journaldb::textOf(f[1]).c_str(), static_cast<long long>(fb::asInt(f[2])),
                        journaldb::textOf(f[3]).c_str());
        // The demo attaches two files when it makes the journal, so another count, also on a later
        // run, gives exit code 1.
        if (files.size() != 2)
            status = 1;
        w.commit();
    }
    dm.Disconnect();
    DM = nullptr;
    return status;
}
