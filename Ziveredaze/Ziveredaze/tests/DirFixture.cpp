/*
 * Sets up the database and host window that the reference book tests run against, and reads
 * results back from outside the tested window. The Fixture constructor fills the journal database
 * through exec, one committed statement at a time. Afterwards isql and blob open connections of
 * their own, so they see what the window has committed and not what it merely shows. TestHost owns
 * the report pieces, turns printing into writing a PDF file, and collects user events; pdfText
 * then reads that file as plain text.
 */
#include "DirFixture.h"

#include "DspGlobals.h"
#include "Preview.h"
#include "PrintData.h"

#include "BuildProfile.h"
#include "RecordEditors.h"

#include "Platform/Cp1251.h"
#include "Platform/Firebird/Firebird.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QWidget>

namespace dir_test {

bool TestHost::GenerateReport(QString &error) {
    return journalsframe::GenerateJournalReport(templ, output, ds, aliases, error);
}

// The engine takes the file name here, so a test sets pdf before it triggers the print.
bool TestHost::PrintSetup() {
    if (pdf.isEmpty())
        return false;
    engine.setOutputFileName(pdf);
    return true;
}

int TestHost::ShowReportPreview() {
    return ShowPreview(output, engine, TfrmPreview::Store::Journals, nullptr);
}

// Events of other groups are dropped, so an empty adjustEvents speaks for this one group alone.
void TestHost::AddUserEvent(int group, const std::string &text) {
    if (group == ziveredaze::DISPATCHER_ADJUST)
        adjustEvents.push_back(text);
}

Fixture::Fixture() {
    // This name is expected in USER_NAME of a record added through the editor.
    journaldb::buildProfile().currentUser = [] { return std::string("Иванов"); };
    // A global switch that outlives the fixture: off here, so a folder lists its own records, and
    // set to true by the destructor.
    ShowNestedDirR = false;
    // Parents come before their children. The generators end at 99, 499 and 4999, so the first
    // folder, field and record a test adds get the ids 100, 500 and 5000, which the expected rows
    // rely on.
    exec({
        "INSERT INTO DIR_FOLDERS (ID, PARENTID, NAME) VALUES (10, 0, 'Персонал')",
        "INSERT INTO DIR_FOLDERS (ID, PARENTID, NAME) VALUES (20, 0, 'Оборудование')",
        "INSERT INTO DIR_FOLDERS (ID, PARENTID, NAME) VALUES (11, 10, 'Смена 1')",
        "INSERT INTO DIR_FOLDERS (ID, PARENTID, NAME) VALUES (12, 10, 'Смена 2')",
        "INSERT INTO DIR_FOLDERS (ID, PARENTID, NAME) VALUES (13, 11, 'Группа')",
        "INSERT INTO DIR_FIELDS (ID, FOLDER_ID, NAME, NUMBER, DATA_TYPE, WIDTH) VALUES (101, 10, 'Имя', 0, 37, 120)",
        "INSERT INTO DIR_FIELDS (ID, FOLDER_ID, NAME, NUMBER, DATA_TYPE, WIDTH) VALUES (102, 10, 'Кол', 1, 8, 60)",
        "INSERT INTO DIR_FIELDS (ID, FOLDER_ID, NAME, NUMBER, DATA_TYPE, WIDTH) VALUES (103, 10, 'Заметка', 2, 38, "
        "120)",
        "INSERT INTO DIR_FIELDS (ID, FOLDER_ID, NAME, NUMBER, DATA_TYPE, WIDTH) VALUES (104, 10, 'Цвет', 3, 130, 80)",
        "INSERT INTO DIR_FIELDS (ID, FOLDER_ID, NAME, NUMBER, DATA_TYPE, WIDTH) VALUES (105, 10, 'Значок', 4, 100, 80)",
        "INSERT INTO DIR_RECORDS (ID, FOLDER_ID, XML_FIELD) VALUES (1001, 10, "
        "'<XML_FIELD F101=\"Петров\" F102=\"5\" F103=\"строка1&#10;строка2\"/>')",
        "INSERT INTO DIR_RECORDS (ID, FOLDER_ID, XML_FIELD) VALUES (1002, 10, "
        "'<XML_FIELD F101=\"Иванов\" F102=\"12\"><F104 Color=\"clRed\" Description=\"Авария\"/></XML_FIELD>')",
        "INSERT INTO DIR_RECORDS (ID, FOLDER_ID, XML_FIELD) VALUES (1101, 11, '<XML_FIELD F101=\"Сидоров\" "
        "F102=\"3\"/>')",
        "INSERT INTO DIR_RECORDS (ID, FOLDER_ID, XML_FIELD) VALUES (1301, 13, '<XML_FIELD F101=\"Кузнецов\" "
        "F102=\"40\"/>')",
        "SET GENERATOR GEN_DIR_FOLDERS_ID TO 99",
        "SET GENERATOR GEN_DIR_FIELDS_ID TO 499",
        "SET GENERATOR GEN_DIR_RECORDS_ID TO 4999",
    });
}

Fixture::~Fixture() {
    ShowNestedDirR = true;
}

void Fixture::exec(const std::vector<std::string> &statements) const {
    fb::Attachment db;
    db.attach(project.dbFile, "SYSDBA", {}, "WIN1251");
    for (const std::string &s : statements) {
        // Each statement in its own transaction: DDL is seen by the statements after it.
        fb::Transaction tr(db);
        // The source text is UTF-8 while the connection is WIN1251, so Cyrillic has to be
        // converted first.
        tr.execute(platform::toCp1251(s));
        tr.commit();
    }
}

std::vector<std::string> Fixture::isql(const std::string &select) const {
    QProcess p;
    p.start("isql-fb", {"-q", "-ch", "WIN1251", "-user", "SYSDBA", QString::fromStdString(project.dbFile)});
    // The semicolon is added here, so callers pass the query without one. With headings off, the
    // output is the rows alone.
    p.write(QByteArray::fromStdString(platform::toCp1251("SET HEADING OFF; " + select + ";\n")));
    // End of input makes isql-fb quit; with the channel open it would wait for more until the
    // timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return {"isql-fb did not finish"};
    std::vector<std::string> lines;
    const QString out = QString::fromStdString(platform::fromCp1251(p.readAllStandardOutput().toStdString()));
    for (const QString &l : out.split('\n')) {
        // Trimming removes column padding, and blank lines are skipped, so a row whose text is
        // empty yields no line.
        const QString t = l.trimmed();
        if (!t.isEmpty())
            lines.push_back(t.toStdString());
    }
    // Errors join the rows as an extra line, so a failed comparison prints their text.
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    if (!err.isEmpty())
        lines.push_back("stderr: " + err.toStdString());
    return lines;
}

std::string Fixture::blob(const std::string &select) const {
    fb::Attachment db;
    db.attach(project.dbFile, "SYSDBA", {}, "WIN1251");
    fb::Transaction tr(db);
    const auto rows = tr.query(platform::toCp1251(select));
    return rows.empty() ? std::string() : journaldb::bytesOf(rows[0][0]);
}

// Matches a part of any message collected so far, including those of earlier steps in the same
// test.
bool Fixture::messaged(const std::string &part) const {
    for (const std::string &m : project.messages)
        if (m.find(part) != std::string::npos)
            return true;
    return false;
}

std::string pdfText(const QString &pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    // This is also false when the program cannot be started, which gives an empty text as well.
    if (!p.waitForFinished(60000))
        return {};
    return p.readAllStandardOutput().toStdString();
}

void typeInto(QWidget *w, const QString &text) {
    for (const QChar c : text) {
        // The key code is 0 and the character travels as the event's text, so Cyrillic letters
        // need no key of their own.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

} // namespace dir_test
