#include "EditorsFixture.h"

#include "BuildProfile.h"
#include "RecordEditors.h"

#include "CommonUnits/ScramblePassword.h"
#include "Platform/Cp1251.h"

#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QImage>
#include <QTableWidget>
#include <pugixml.hpp>
#include <future>
#include <sstream>

namespace editors_test {

void exec(const std::string &file, const std::vector<std::string> &statements) {
    fb::Attachment db;
    db.attach(file, "SYSDBA", {}, "WIN1251");
    fb::Transaction tr(db);
    for (const std::string &s : statements)
        tr.execute(platform::toCp1251(s));
    tr.commit();
}

void execParams(const std::string &file, const std::string &sql, const fb::Params &params) {
    fb::Attachment db;
    db.attach(file, "SYSDBA", {}, "WIN1251");
    fb::Transaction tr(db);
    tr.execute(platform::toCp1251(sql), params);
    tr.commit();
}

namespace {

std::string access(int level) {
    return "<field><width>100</width><access>" + std::to_string(level) + "</access></field>";
}

std::string iconHex(QColor c) {
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(c);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return BytesToHex(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

} // namespace

Fixture::Fixture() {
    const std::string &db = project.dbFile;
    journaldb::buildProfile().currentUser = [] { return std::string("Иванов"); };
    ShowNestedDirR = true;
    struct F {
        int id;
        const char *name;
        int type;
        const char *extra; // AUTO_COMPLETE, ID_DIR_FOLDER, ID_DIR_FIELD, ID_REF_DOC_FIELD, NOTNULL
    };
    const F fields[] = {
        {1, "Номер", 8, "0, NULL, NULL, NULL, 1"},        {2, "Нагрузка", 10, "0, NULL, NULL, NULL, 0"},
        {3, "Дата", 12, "0, NULL, NULL, NULL, 0"},        {4, "Время", 13, "0, NULL, NULL, NULL, 0"},
        {5, "Начало", 35, "0, NULL, NULL, NULL, 0"},      {6, "Дежурный", 37, "1, 7, 71, NULL, 0"},
        {7, "Заметка", 38, "0, NULL, NULL, NULL, 0"},     {8, "Знак", 100, "1, 7, 72, NULL, 0"},
        {9, "Подстанция", 102, "0, NULL, NULL, 21, 0"},   {10, "Файлы", 111, "0, NULL, NULL, NULL, 0"},
        {11, "Цвет", 130, "1, 7, 73, NULL, 0"},           {12, "Секрет", 37, "0, NULL, NULL, NULL, 0"},
        {13, "Только чтение", 37, "0, NULL, NULL, NULL, 0"}, {14, "Примечание", 37, "1, 7, 71, NULL, 0"},
    };
    // Fields the database adds itself (the answering field of a reference) take ids past the fixture's.
    exec(db, {"ALTER SEQUENCE GEN_DOC_FIELDS_ID RESTART WITH 5000"});
    std::vector<std::string> s = {
        "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (1, 'Журнал смены', 1)",
        "INSERT INTO DOC_TYPES (ID, NAME, NUMBER) VALUES (2, 'Подстанции', 2)",
        "INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE) VALUES (21, 2, 'Название', 1, 37)",
        "INSERT INTO DIR_FOLDERS (ID, PARENTID, FULL_PATH, NAME, NUMBER, CCOUNT) VALUES (7, 0, 'Персонал', 'Персонал', 1, 1)",
        "INSERT INTO DIR_FOLDERS (ID, PARENTID, FULL_PATH, NAME, NUMBER, CCOUNT) VALUES (8, 7, 'Персонал\\Резерв', "
        "'Резерв', 1, 0)",
        "INSERT INTO DIR_FIELDS (ID, FOLDER_ID, NAME, NUMBER, DATA_TYPE) VALUES (71, 7, 'Имя', 1, 37)",
        "INSERT INTO DIR_FIELDS (ID, FOLDER_ID, NAME, NUMBER, DATA_TYPE) VALUES (72, 7, 'Значок', 2, 100)",
        "INSERT INTO DIR_FIELDS (ID, FOLDER_ID, NAME, NUMBER, DATA_TYPE) VALUES (73, 7, 'Цвет', 3, 130)",
    };
    for (const F &f : fields) {
        s.push_back("INSERT INTO DOC_FIELDS (ID, ID_DOC_TYPE, NAME, NUMBER, DATA_TYPE, AUTO_COMPLETE, ID_DIR_FOLDER, "
                    "ID_DIR_FIELD, ID_REF_DOC_FIELD, NOTNULL) VALUES (" +
                    std::to_string(f.id) + ", 1, '" + f.name + "', " + std::to_string(f.id) + ", " +
                    std::to_string(f.type) + ", " + f.extra + ")");
        const int level = f.id == 12 ? 0 : f.id == 13 ? 1 : 2;
        s.push_back("INSERT INTO USER_SETTINGS (DOC_ID, FIELD_ID, NAME, DATA_TYPE, DATA_XML) VALUES (1, " +
                    std::to_string(f.id) + ", 'ИВАНОВ', 2, '" + access(level) + "')");
    }
    s.push_back("INSERT INTO DOC_LINKED_FIELDS (ID, ID_LINKED_FIELD) VALUES (6, 8)");
    s.push_back("INSERT INTO DOC_LINKED_FIELDS (ID, ID_LINKED_FIELD) VALUES (6, 11)");
    s.push_back("INSERT INTO DOC_LINKED_FIELDS (ID, ID_LINKED_FIELD) VALUES (6, 14)");
    int n = 0;
    for (const auto &[id, name] : std::vector<std::pair<int, const char *>>{
             {201, "ПС Северная"}, {202, "ПС Южная"}, {203, "ПС Западная"}})
        s.push_back("INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (" + std::to_string(id) +
                    ", 2, " + std::to_string(++n) + ", '<XML_ATTRIBUTES F21=\"" + name + "\"/>')");
    struct D {
        int id, folder;
        const char *name;
        QColor colour;
        const char *colourName;
    };
    const D dir[] = {{701, 7, "Петров", QColor(0, 128, 0), "clGreen"},
                     {702, 7, "Иванов", QColor(255, 0, 0), "clRed"},
                     {703, 7, "Петров", QColor(0, 0, 255), "clBlue"},
                     {801, 8, "Сидоров", QColor(255, 255, 0), "clYellow"}};
    n = 0;
    for (const D &d : dir)
        s.push_back("INSERT INTO DIR_RECORDS (ID, FOLDER_ID, NUMBER, XML_FIELD) VALUES (" + std::to_string(d.id) + ", " +
                    std::to_string(d.folder) + ", " + std::to_string(++n) + ", '<R F71=\"" + d.name +
                    "\"><F72 Icon=\"" + iconHex(d.colour) + "\" Description=\"Значок " + d.name +
                    "\"/><F73 Color=\"" + d.colourName + "\" Description=\"Цвет " + d.name + "\"/></R>')");
    exec(db, s);
    storedXml = "<XML_ATTRIBUTES F1=\"7\" F2=\"1,5\" F3=\"29.12.2026\" F4=\"08:30\" F5=\"30.12.99 10:15\" "
                "F6=\"Петров\" F7=\"Смена принята\" F9=\"201\" F10=\"\" F12=\"тайна\" F13=\"только\" X9=\"чужое\">"
                "<F8 Icon=\"" + iconHex(Qt::green) + "\" Description=\"Зелёный\"/>"
                "<F11 Color=\"clRed\" Description=\"Авария\"/><EXTRA a=\"1\"/></XML_ATTRIBUTES>";
    execParams(db, "INSERT INTO DOC_RECORDS (ID, ID_DOC_TYPE, NUMBER, XML_ATTRIBUTES) VALUES (100, 1, 1, ?)",
               {storedXml});
}

Fixture::~Fixture() {
    ShowNestedDirR = true;
    journalcore::recordRefsFrameFactory() = nullptr;
}

void Fixture::setLayout(const std::string &layoutXml) {
    execParams(project.dbFile, "UPDATE DOC_TYPES SET FORM_EDIT = ? WHERE ID = 1",
               {layoutXml.empty() ? fb::Value(fb::Null{}) : fb::Value(layoutXml)});
}

std::string component(const std::string &className, const std::string &name, const std::vector<std::string> &props) {
    std::string t = "object " + name + ": " + className + "\r\n";
    for (const std::string &p : props)
        t += "  " + p + "\r\n";
    return t + "end\r\n";
}

std::string control(const std::string &className, const std::string &data, int idField, int tabOrder,
                    const std::string &extra) {
    pugi::xml_document doc;
    pugi::xml_node c = doc.append_child("DsnControl");
    c.append_attribute("ClassName").set_value(className.c_str());
    c.append_attribute("DataType").set_value("37");
    if (tabOrder >= 0)
        c.append_attribute("TabOrder").set_value(tabOrder);
    if (idField > 0)
        c.append_attribute("IdField").set_value(idField);
    if (!data.empty())
        c.append_attribute("Data").set_value(data.c_str());
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    std::string xml = out.str();
    if (!extra.empty())
        xml.insert(xml.find("DsnControl") + 10, " " + extra);
    return xml;
}

std::string layout(int width, int height, const std::vector<std::string> &controls) {
    std::string x = "<DsnPanel FormWidh=\"" + std::to_string(width + 8) + "\" FormHeight=\"" + std::to_string(height + 40) +
                    "\" ElTrFieldsWidh=\"150\" PanelWidh=\"" + std::to_string(width) + "\" PanelHeight=\"" +
                    std::to_string(height) + "\">";
    for (const std::string &c : controls)
        x += c;
    return x + "</DsnPanel>";
}

bool freeForAnotherThread(std::recursive_mutex &lock) {
    return std::async(std::launch::async, [&lock] {
               const bool got = lock.try_lock();
               if (got)
                   lock.unlock();
               return got;
           }).get();
}

void typeText(QWidget *w, const QString &text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

int rowOf(QWidget *valueList, const std::string &fieldName) {
    auto *t = valueList->findChild<QTableWidget *>("ValLstEditor");
    for (int r = 0; t && r < t->rowCount(); ++r)
        if (t->item(r, 0) && t->item(r, 0)->text().toStdString() == fieldName)
            return r;
    return -1;
}

std::string attr(const std::string &xml, const std::string &name) {
    pugi::xml_document doc;
    doc.load_string(xml.c_str());
    const pugi::xml_attribute a = doc.document_element().attribute(name.c_str());
    return a ? a.value() : "<none>";
}

std::string childAttr(const std::string &xml, const std::string &child, const std::string &name) {
    pugi::xml_document doc;
    doc.load_string(xml.c_str());
    const pugi::xml_attribute a = doc.document_element().child(child.c_str()).attribute(name.c_str());
    return a ? a.value() : "<none>";
}

} // namespace editors_test
