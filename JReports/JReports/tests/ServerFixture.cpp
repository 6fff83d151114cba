/*
 * Builds what the server tests run on: a temporary program folder, report files made in memory,
 * and a reader for exported spreadsheets. The folder takes its contents from the directory of
 * built binaries, and a client starts the program by the path it gives. Report files carry a small
 * worksheet template inside their XML, and the exported cells come back through a Python script as
 * JSON.
 */
#include "ServerFixture.h"

#include "Platform/Report/Document.h"
#include "Platform/Report/Template.h"

#include "RunProgram.h"

#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <sstream>

namespace jreports_test {

namespace {
std::string bin(const std::string &name) {
    return testing_support::binDir() + "/" + name;
}
} // namespace

ServerFolder::ServerFolder() {
    const QString program = QString::fromStdString(dir.file("JReports"));
    QFile::copy(QString::fromStdString(bin("JReportsTestHost")), program);
    // The copy needs the execute right, or the client could not start it.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::copy(QString::fromStdString(bin("JReports.actions")), QString::fromStdString(dir.file("JReports.actions")));
    for (const char *lib : {"Zuzudaz.so", "Events.so", "JEventsCom", "TPR_access.so", "ParamPicker.so"})
        QFile::link(QString::fromStdString(bin(lib)), QString::fromStdString(dir.file(lib)));
}

QString ServerFolder::program() const {
    return QString::fromStdString(dir.file("JReports"));
}

std::string reportFile(const platform::Guid &guid, const char *name, bool affirm) {
    namespace rp = platform::report;
    rp::Template t;
    rp::Worksheet &ws = t.addWorksheet();
    ws.setTitle("Лист1");
    // Coordinates are column, then row, from zero: (0, 1) is A2 and (1, 1) is B2.
    ws.setCellValue(0, 0, rp::CellValue::string(QString::fromUtf8(name)));
    ws.setCellValue(0, 1, rp::CellValue::string("Пользователь"));
    ws.setCellValue(1, 1, rp::CellValue::string("[ОбщаяИнфо.ИмяПольз]"));
    pugi::xml_document d;
    // The worksheet document is set as text, so pugixml escapes its markup and it stays a string
    // inside Template.
    d.append_child("Template").append_child(pugi::node_pcdata).set_value(rp::saveDocument(t).constData());
    std::ostringstream tpl;
    // Written without a declaration because it goes into the middle of a file that already has
    // one.
    d.save(tpl, "", pugi::format_raw | pugi::format_no_declaration);
    // The name is inserted as it is, so it must hold no quotes or markup.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Report ID=\"" + guid.toStdString() + "\" Name=\"" + name +
           "\" Comments=\"\" LinkToPsp=\"True\" NeedAffirmInt=\"" + (affirm ? "True" : "False") +
           "\"><Interval><Beg TypeBorder=\"1\" TypeRel=\"0\" Displace=\"False\" CurTime=\"False\" "
           "Time=\"07:00:00\"/><End TypeBorder=\"1\" TypeRel=\"0\" Displace=\"False\" CurTime=\"False\" "
           "Time=\"14:00:00\"/></Interval><Algoritms><Algoritm ClassName=\"TCommonInfo\" AlgName=\"ОбщаяИнфо\"/>"
           "</Algoritms>" +
           tpl.str() + "</Report>\n";
}

QJsonObject xlsxCells(const QString &path) {
    const char *py = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print(json.dumps({c.coordinate: str(c.value) for row in wb.worksheets[0].iter_rows() for c in row if c.value is not None}))
)PY";
    int code = -1;
    // After "-c" and the script, the path arrives as sys.argv[1].
    const QString text = testing_support::runProgram("/usr/bin/python3", {"-c", py, path}, &code);
    EXPECT_EQ(code, 0) << text.toStdString();
    // Output that is not JSON gives an empty object.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace jreports_test
