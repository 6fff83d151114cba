// The writers, read back by independent readers: python3-openpyxl, xmllint, headless Chromium.
#include "ReportFixtures.h"

#include "Platform/Cp1251.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/Writers.h"

#include "TempProject.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <gtest/gtest.h>

using namespace platform::report;
namespace color = platform::color;

namespace {

// Sample outputs stay under the build folder for a person to open.
QString sampleFolder() {
    QString dir = QStringLiteral(VERAN_BIN_DIR "/../report-samples");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString run(const QString &program, const QStringList &args, int *exitCode = nullptr, int timeoutMs = 60000) {
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program, args);
    // After the kill a second wait lets the process end, so its exit status is settled when it is
    // read below; a killed or crashed program yields -1.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Standard error follows standard output in one string. Callers that parse the answer need a
    // program that prints no warnings when it succeeds.
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

// A workbook with everything the spreadsheet writer maps.
Workbook exportSample() {
    // The generated report supplies the first two sheets; the two added below become the third and
    // fourth. The openpyxl test relies on this order.
    fixtures::EventsReport f;
    Workbook wb;
    EXPECT_TRUE(generate(f.request(wb)).ok());
    Worksheet &ws = wb.addWorksheet();
    // Six of the characters are forbidden in sheet names, and each turns into an underscore. The
    // 29 characters stay 29, so the limit of 31 does not cut this title.
    ws.setTitle("Данные графика: [П125]/итог*?");
    ws.setCellValue(0, 0, CellValue::string("=1+1"));
    ws.setCellValue(1, 0, CellValue::integer(42));
    ws.setCellValue(2, 0, CellValue::number(1234.5678));
    ws.setCellValue(3, 0, CellValue::dateTime(platform::format::encodeDateTime(2009, 2, 1, 10, 30, 15, 250)));
    ws.setCellValue(4, 0, CellValue::boolean(true));
    // No format is set for this cell, so the writer itself has to pick one that shows the serial
    // number as a date.
    ws.setCellValue(5, 0, CellValue::dateTime(platform::format::encodeDateTime(2009, 2, 1)));
    ws.modifyStyle(Rect::cell(2, 0), [](Style &s) { s.format = {FormatCategory::Number, "# ##0.00"}; });
    ws.modifyStyle(Rect::cell(3, 0), [](Style &s) { s.format = {FormatCategory::DateTime, "dd.mm.yyyy hh:nn:ss.zzz"}; });
    ws.modifyStyle(Rect::cell(1, 0), [](Style &s) { s.format = {FormatCategory::Number, "0.00"}; });
    ws.setCellValue(0, 1, CellValue::string("Панель \"Котел\""));
    // Coordinates are zero-based, column before row, and a Rect names its left, top, right and
    // bottom cells inclusively: {0, 1, 3, 2} is A2:D3.
    EXPECT_TRUE(ws.merge(Rect{0, 1, 3, 2}));
    ws.modifyStyle(Rect{0, 1, 3, 2}, [](Style &s) {
        s.font = {"Times New Roman", 14, true, true, true, true, color::clRed, 204};
        s.fill.backColor = color::clYellow;
        // The solid widths 3, 2 and 1 are expected back as thick, medium and thin, and the dashed
        // line of width 1 as dashed. A different style on each edge shows up any mix-up between
        // edges.
        s.borders[EdgeLeft] = {LineSolid, 3, color::clBlue};
        s.borders[EdgeTop] = {LineSolid, 2, color::clBlack};
        s.borders[EdgeRight] = {LineSolid, 1, color::clBlack};
        s.borders[EdgeBottom] = {LineDash, 1, color::clBlack};
        s.hAlign = HAlignCenter;
        s.vAlign = VAlignCenter;
        s.wordWrap = true;
    });
    ws.setColumnWidth(0, units::pixelsToTwips(100));
    // A width of zero means a hidden column, here G, and a height of zero below means a hidden
    // row, here 5. Both get a value so that they exist in the file with content.
    ws.setColumnWidth(6, 0);
    ws.setCellValue(6, 0, CellValue::string("hidden column"));
    ws.setRowHeight(1, units::pixelsToTwips(50));
    ws.setRowHeight(4, 0);
    ws.setCellValue(0, 4, CellValue::string("hidden row"));
    ws.addPicture(1, 5, fixtures::pngBytes(40, 30, Qt::blue));
    // The icon bytes make the writer convert: the test demands that each media file in the package
    // starts with the PNG signature.
    ws.addPicture(3, 5, fixtures::pngBytes(16, 16, Qt::green, "ICO"));
    Worksheet &dup = wb.addWorksheet();
    // The same title as the report's second sheet, so the writer has to make it unique as "События
    // (2)".
    dup.setTitle("События");
    dup.setCellValue(0, 0, CellValue::string("second sheet of the same title"));
    return wb;
}

// JSON read back by keys and indices.
struct J {
    QJsonValue v;
    // A missing key or an index out of range gives an undefined value, which reads as an empty
    // object, an empty string, 0 or false. A chain of lookups therefore never crashes; it fails
    // the comparison with a non-empty expected value.
    J operator[](const char *key) const { return {v.toObject().value(QString::fromUtf8(key))}; }
    J operator[](int i) const { return {v.toArray().at(i)}; }
    QString toString() const { return v.toString(); }
    double toDouble() const { return v.toDouble(); }
    int toInt() const { return v.toInt(); }
    bool toBool() const { return v.toBool(); }
    int size() const { return static_cast<int>(v.toArray().size()); }
};

} // namespace

TEST(ReportWriters, XlsxReadBackWithOpenpyxl) {
    Workbook wb = exportSample();
    // The saved bytes serve as a snapshot: saving again after the export must give the same bytes,
    // which shows that the writer did not alter cells, styles or titles on its way.
    const QByteArray before = saveDocument(wb);
    testing_support::TempFolder dir;
    QString written, error;
    const QString asked = QString::fromStdString(dir.file("Котел.xls"));
    ASSERT_TRUE(exportXlsx(wb, asked, &written, &error)) << error.toStdString();
    EXPECT_EQ(written, asked + "x") << "a name given as .xls is written as .xlsx";
    EXPECT_FALSE(QFile::exists(asked));
    ASSERT_TRUE(QFile::exists(written));
    // QFile::copy refuses to overwrite, so the sample of an earlier run has to go first.
    QFile::remove(sampleFolder() + "/events.xlsx");
    QFile::copy(written, sampleFolder() + "/events.xlsx");
    EXPECT_EQ(saveDocument(wb), before) << "the workbook is not changed";

    // The script loads the workbook twice, because openpyxl gives either the formulas or, with
    // data_only, the results stored beside them. It prints one JSON object keyed by sheet title
    // and cell address, and leaves out cells that have neither value nor style. Pictures are
    // counted straight from the zip package, so that check does not depend on how openpyxl treats
    // images.
    const char *script = R"PY(
import json, sys, zipfile, openpyxl
path = sys.argv[1]
def s(x):
    return None if x is None else str(x)
wb = openpyxl.load_workbook(path)
cached = openpyxl.load_workbook(path, data_only=True)
out = {"sheets": wb.sheetnames, "data": {}}
for ws in wb.worksheets:
    cws = cached[ws.title]
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and not c.has_style:
                continue
            f = c.font
            cells[c.coordinate] = {
                "v": str(c.value) if c.value is not None else None, "t": c.data_type,
                "cached": str(cws[c.coordinate].value) if cws[c.coordinate].value is not None else None,
                "nf": c.number_format, "font": [f.name, f.sz, bool(f.b), bool(f.i), f.u, bool(f.strike),
                                                 s(f.color.rgb) if f.color is not None else None],
                "fill": [c.fill.patternType, s(c.fill.fgColor.rgb) if c.fill.fgColor is not None else None],
                "border": [c.border.left.style, c.border.top.style, c.border.right.style, c.border.bottom.style],
                "align": [c.alignment.horizontal, c.alignment.vertical, bool(c.alignment.wrap_text)]}
    cols = {k: [d.width, bool(d.hidden)] for k, d in ws.column_dimensions.items()}
    rows = {str(k): [d.height, bool(d.hidden)] for k, d in ws.row_dimensions.items()}
    out["data"][ws.title] = {"cells": cells, "merged": sorted(str(r) for r in ws.merged_cells.ranges),
                             "cols": cols, "rows": rows,
                             "landscape": s(ws.page_setup.orientation), "paper": s(ws.page_setup.paperSize)}
# Pictures from the package itself: the media files and the pictures the drawings place.
z = zipfile.ZipFile(path)
media = [n for n in z.namelist() if n.startswith("xl/media/")]
out["media"] = len(media)
out["mediaPng"] = all(z.read(n)[:8] == b"\x89PNG\r\n\x1a\n" for n in media)
out["placed"] = sum(z.read(n).count(b"<xdr:pic>") for n in z.namelist() if n.startswith("xl/drawings/drawing"))
print(json.dumps(out))
)PY";
    int code = 0;
    // Debian's interpreter, where the set-up installs python3-openpyxl.
    QString output = run("/usr/bin/python3", {"-c", script, written}, &code);
    // Stops here when Python fails, as the output then holds an error text instead of JSON.
    ASSERT_EQ(code, 0) << output.toStdString();
    J json{QJsonDocument::fromJson(output.toUtf8()).object()};
    J sheets = json["sheets"];
    // Output that is not JSON parses to an empty object and gives a size of 0, so this line also
    // catches that before the sheets are indexed.
    ASSERT_EQ(sheets.size(), 4);
    EXPECT_EQ(sheets[0].toString(), "Группы");
    EXPECT_EQ(sheets[1].toString(), "События");
    EXPECT_EQ(sheets[2].toString(), "Данные графика_ _П125__итог__") << "forbidden characters as _, 31 at most";
    EXPECT_LE(sheets[2].toString().size(), 31);
    EXPECT_EQ(sheets[3].toString(), "События (2)");

    J events = json["data"]["События"];
    J ev = events["cells"];
    // The count covers only the detail rows of its own group, C4:C5. The stored result 2 is what a
    // reader that does not recalculate will show.
    EXPECT_EQ(ev["C6"]["v"].toString(), "=COUNTA(C4:C5)");
    EXPECT_EQ(ev["C6"]["cached"].toString(), "2") << "the formula carries its value";
    // A range of one row whose stored result is 0: the formula and its value are written even when
    // there is nothing to count.
    EXPECT_EQ(ev["C11"]["v"].toString(), "=COUNTA(C10:C10)");
    EXPECT_EQ(ev["C11"]["cached"].toString(), "0");
    // openpyxl reports type "d" for a numeric cell only when its number format is a date, so this
    // checks the value and the format together.
    EXPECT_EQ(ev["B4"]["t"].toString(), "d") << "a number under a date-time format";
    EXPECT_EQ(ev["B4"]["nf"].toString(), "hh:mm:ss.000") << "nn is minutes, zzz milliseconds";
    EXPECT_EQ(ev["D4"]["nf"].toString(), "dd.mm.yyyy hh:mm:ss.000");
    EXPECT_EQ(ev["C2"]["nf"].toString(), "dd.mm.yyyy");
    EXPECT_EQ(ev["B3"]["font"][2].toBool(), true) << "bold captions";
    EXPECT_EQ(ev["B3"]["border"][0].toString(), "thin");
    EXPECT_EQ(events["landscape"].toString(), "landscape");
    EXPECT_EQ(events["paper"].toString(), "9");

    J data = json["data"]["Данные графика_ _П125__итог__"];
    J cells = data["cells"];
    EXPECT_EQ(cells["A1"]["t"].toString(), "s") << "a text beginning with = stays a string";
    EXPECT_EQ(cells["A1"]["v"].toString(), "=1+1");
    EXPECT_EQ(cells["B1"]["t"].toString(), "n");
    EXPECT_EQ(cells["B1"]["v"].toString(), "42");
    EXPECT_EQ(cells["B1"]["nf"].toString(), "0.00");
    EXPECT_EQ(cells["C1"]["nf"].toString(), "# ##0.00");
    // The prefix stops inside the seconds: the time is stored as a binary fraction of a day, and
    // 15.250 seconds may come back slightly rounded.
    EXPECT_TRUE(cells["D1"]["v"].toString().startsWith("2009-02-01 10:30:1")) << "a date serial under its format";
    EXPECT_EQ(cells["E1"]["t"].toString(), "b");
    EXPECT_EQ(cells["F1"]["v"].toString(), "2009-02-01 00:00:00") << "a general date shows as a date";
    EXPECT_EQ(data["merged"][0].toString(), "A2:D3");
    J font = cells["A2"]["font"];
    EXPECT_EQ(font[0].toString(), "Times New Roman");
    EXPECT_EQ(font[1].toDouble(), 14);
    EXPECT_TRUE(font[2].toBool() && font[3].toBool() && font[5].toBool());
    EXPECT_EQ(font[4].toString(), "single");
    // Colours read back as alpha, red, green, blue in hexadecimal, so opaque red is FFFF0000 and
    // opaque yellow FFFFFF00.
    EXPECT_EQ(font[6].toString(), "FFFF0000");
    EXPECT_EQ(cells["A2"]["fill"][0].toString(), "solid");
    EXPECT_EQ(cells["A2"]["fill"][1].toString(), "FFFFFF00");
    // Borders belong to cells, not to the merged area. For A2:D3 the left and top edges are read
    // at A2, the right edge at D3 and the bottom edge at A3.
    J border = cells["A2"]["border"];
    EXPECT_EQ(border[0].toString(), "thick");
    EXPECT_EQ(border[1].toString(), "medium");
    EXPECT_EQ(cells["D3"]["border"][2].toString(), "thin") << "the area's right edge";
    EXPECT_EQ(cells["A3"]["border"][3].toString(), "dashed");
    EXPECT_EQ(cells["A2"]["align"][0].toString(), "center");
    EXPECT_EQ(cells["A2"]["align"][1].toString(), "center");
    EXPECT_TRUE(cells["A2"]["align"][2].toBool());
    // 100 pixels wide, 50 high (37.5 points); hidden row and column.
    double width = data["cols"]["A"][0].toDouble();
    // The file keeps column widths in characters. At seven pixels a character, 100 pixels are
    // about 14.3 characters, and the tolerance of 2 pixels allows for rounding and cell padding.
    EXPECT_NEAR(width * 7, 100, 2) << width;
    EXPECT_TRUE(data["cols"]["G"][1].toBool());
    EXPECT_DOUBLE_EQ(data["rows"]["2"][0].toDouble(), 37.5);
    EXPECT_TRUE(data["rows"]["5"][1].toBool());
    // Placed pictures and media files are counted apart: a file could be packed without being
    // shown on the sheet, or a placement could lack its file.
    EXPECT_EQ(json["placed"].toInt(), 2) << "a PNG and an icon converted to PNG";
    EXPECT_EQ(json["media"].toInt(), 2);
    EXPECT_TRUE(json["mediaPng"].toBool());
}

TEST(ReportWriters, XlsxFailuresLeaveTheEarlierFile) {
    testing_support::TempFolder dir;
    const QString path = QString::fromStdString(dir.file("out.xlsx"));
    Workbook small;
    small.addWorksheet().setCellValue(0, 0, CellValue::string("earlier"));
    ASSERT_TRUE(exportXlsx(small, path));
    // These bytes are the reference: each failing export below has to leave them as they are.
    const QByteArray earlier = readAll(path);

    Workbook wb;
    Worksheet &ws = wb.addWorksheet();
    for (int r = 0; r < 12; ++r)
        ws.setCellValue(0, r, CellValue::integer(r));
    QString error;
    XlsxOptions tight;
    // Twelve rows against a limit of ten make the export fail without building a sheet of the real
    // maximum size. The message has to name the limit, which is why "10" is looked for.
    tight.maxRows = 10; // more rows than the sheet may hold
    EXPECT_FALSE(exportXlsx(wb, path, nullptr, &error, tight));
    EXPECT_TRUE(error.contains("10")) << error.toStdString();
    EXPECT_EQ(readAll(path), earlier);

    // The target's folder is taken by a plain file.
    QFile blocker(QString::fromStdString(dir.file("taken")));
    // Opening for writing creates an empty file called "taken". No folder of that name can then
    // exist, so "taken/out.xlsx" cannot be created and all three writers have to return false.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(exportXlsx(wb, QString::fromStdString(dir.file("taken/out.xlsx")), nullptr, &error));
    EXPECT_FALSE(exportHtml(wb, QString::fromStdString(dir.file("taken/out.htm")), &error));
    EXPECT_FALSE(exportText(wb, QString::fromStdString(dir.file("taken/out.txt")), "\t", &error));
    EXPECT_EQ(readAll(path), earlier);
}

TEST(ReportWriters, SpreadsheetFormatsAndNames) {
    platform::format::FormatSettings fs;
    struct DateCase {
        // Each mask is paired with its expected spreadsheet form. The month and minute letters
        // differ: mm stays the month, while nn turns into mm after the hours. Single-quoted text
        // becomes double-quoted, "c" expands to the date and time format of the default settings,
        // and "/" becomes their date separator, a dot.
        const char *mask, *expect;
    } dates[] = {{"dd.mm.yyyy", "dd.mm.yyyy"},     {"hh:nn:ss.zzz", "hh:mm:ss.000"}, {"dd.mm.yy hh:nn", "dd.mm.yy hh:mm"},
                 {"d mmmm yyyy 'г.'", "d mmmm yyyy \"г.\""}, {"c", "dd.mm.yyyy hh:mm:ss"}, {"dd/mm/yyyy", "dd.mm.yyyy"},
                 {"hh:nn am/pm", "hh:mm AM/PM"}};
    for (const DateCase &c : dates)
        EXPECT_EQ(spreadsheetDateFormat(QString::fromUtf8(c.mask), fs), QString::fromUtf8(c.expect)) << c.mask;
    struct NumberCase {
        // Digits, separators, percent signs and the sections between semicolons pass through
        // unchanged; only the quotes around literal text are converted, in the third section as
        // well.
        const char *mask, *expect;
    } numbers[] = {{"0", "0"}, {"0.00", "0.00"}, {"#,##0.000", "#,##0.000"}, {"# ##0.00", "# ##0.00"},
                   {"0.00 'кВт'", "0.00 \"кВт\""}, {"0.00%", "0.00%"}, {"0.0;-0.0;'ноль'", "0.0;-0.0;\"ноль\""}};
    for (const NumberCase &c : numbers)
        EXPECT_EQ(spreadsheetNumberFormat(QString::fromUtf8(c.mask)), QString::fromUtf8(c.expect)) << c.mask;

    // Names are compared without regard to case, so "лист" clashes with "Лист" and gets "(2)", and
    // the third one gets "(3)". Forty x are cut to 31; their duplicate keeps only 27, since " (2)"
    // takes the other four. The empty name takes its position, the sixth, and the outer
    // apostrophes and the colon become underscores.
    std::vector<QString> names = spreadsheetSheetNames(
        {"Лист", "лист", "Лист", QString(40, 'x'), QString(40, 'x'), "", "'quoted'", "a:b"});
    std::vector<QString> expect{"Лист", "лист (2)", "Лист (3)", QString(31, 'x'), QString(27, 'x') + " (2)", "Лист6",
                                "_quoted_", "a_b"};
    EXPECT_EQ(names, expect);
    // An x is added to a name ending in .xls in either case, and the case of the rest is kept.
    // Other names, even one without an extension, come back unchanged.
    EXPECT_EQ(xlsxFileName("/r/Result.xls"), "/r/Result.xlsx");
    EXPECT_EQ(xlsxFileName("/r/Result.XLS"), "/r/Result.XLSx");
    EXPECT_EQ(xlsxFileName("/r/Result"), "/r/Result");
    EXPECT_EQ(xlsxFileName("/r/Result.xlsx"), "/r/Result.xlsx");
}

TEST(ReportWriters, TextExportBytes) {
    Workbook wb;
    Worksheet &a = wb.addWorksheet();
    a.setCellValue(0, 0, CellValue::string("a"));
    a.setCellValue(2, 0, CellValue::string("c"));          // a, empty, c
    // Row 2, counted from zero, gets no value at all, and the expected text shows it as an empty
    // line. Rows between used ones are kept; only hidden ones such as row 3 drop out.
    a.setCellValue(2, 1, CellValue::string("x"));          // empty, empty, x
    a.setCellValue(0, 3, CellValue::string("hidden row")); // row 3 hidden
    a.setRowHeight(3, 0);
    a.setCellValue(0, 4, CellValue::string("x"));
    // The merged area spans columns 0 to 2. Its text stands in the first field and the covered
    // cells stay as empty fields, so y remains in the fourth: "x\t\t\ty".
    a.merge(Rect{0, 4, 2, 4});
    a.setCellValue(3, 4, CellValue::string("y"));
    // The four texts of this row test the quoting. A field is quoted when it contains the
    // separator, a quote or a line break, and inner quotes are doubled. So "a;b" is quoted only
    // under ";" and "tab\there" only under a tab.
    a.setCellValue(0, 5, CellValue::string("a;b"));
    a.setCellValue(1, 5, CellValue::string("tab\there"));
    a.setCellValue(2, 5, CellValue::string("say \"hi\""));
    a.setCellValue(3, 5, CellValue::string("two\nlines"));
    a.setCellValue(0, 6, CellValue::string("Привет, €"));
    // The euro sign has a code in windows-1251 but the check mark has none, so it is expected as a
    // question mark.
    a.setCellValue(1, 6, CellValue::string("✓"));
    a.setCellValue(1, 7, CellValue::number(2.5));
    // The text export writes what the cell displays, so 2.5 appears as 2.500. The empty cell
    // before it leaves a leading separator.
    a.modifyStyle(Rect::cell(1, 7), [](Style &s) { s.format = {FormatCategory::Number, "0.000"}; });
    Worksheet &b = wb.addWorksheet();
    b.setCellValue(0, 0, CellValue::string("a"));
    b.setCellValue(1, 0, CellValue::string("hidden column"));
    b.setColumnWidth(1, 0);
    b.setCellValue(2, 0, CellValue::string("b"));
    // With column 1 hidden, columns 0, 2 and 3 remain before this value, which gives three
    // separators and not four.
    b.setCellValue(4, 1, CellValue::string("last"));
    // Merged areas whose top-left column or row is hidden: the text stands at the first visible cell.
    b.setCellValue(1, 2, CellValue::string("m"));
    // Column 1 is hidden, so the text moves to column 2, the first visible one of the area, and
    // the line reads "\tm". In the next area row 3 is hidden, and "v" appears on the line of row
    // 4.
    b.merge(Rect{1, 2, 2, 2});
    b.setCellValue(0, 3, CellValue::string("v"));
    b.merge(Rect{0, 3, 0, 4});
    b.setRowHeight(3, 0);
    const QByteArray before = saveDocument(wb);

    struct Case {
        // The cases share one workbook and differ only in the separator, which may be longer than
        // one character. The second sheet follows the first without a heading or a blank line, and
        // empty cells after the last value of a line add no separators.
        const char *separator;
        const char *expect; // UTF-8; written in windows-1251
    } cases[] = {
        {"\t", "a\t\tc\r\n\t\tx\r\n\r\nx\t\t\ty\r\na;b\t\"tab\there\"\t\"say \"\"hi\"\"\"\t\"two\nlines\"\r\n"
               "Привет, €\t?\r\n\t2.500\r\na\tb\r\n\t\t\tlast\r\n\tm\r\nv\r\n"},
        {";", "a;;c\r\n;;x\r\n\r\nx;;;y\r\n\"a;b\";tab\there;\"say \"\"hi\"\"\";\"two\nlines\"\r\n"
              "Привет, €;?\r\n;2.500\r\na;b\r\n;;;last\r\n;m\r\nv\r\n"},
        {" | ", "a |  | c\r\n |  | x\r\n\r\nx |  |  | y\r\na;b | tab\there | \"say \"\"hi\"\"\" | \"two\nlines\"\r\n"
                "Привет, € | ?\r\n | 2.500\r\na | b\r\n |  |  | last\r\n | m\r\nv\r\n"},
    };
    for (const Case &c : cases) {
        QByteArray got = textExportBytes(wb, QString::fromUtf8(c.separator));
        QByteArray want = QByteArray::fromStdString(platform::toCp1251(c.expect));
        EXPECT_EQ(got, want) << "separator [" << c.separator << "]\n" << platform::fromCp1251(got.toStdString());
    }
    // The loop above builds its expected bytes with toCp1251. These literal bytes check the
    // encoding without that function.
    EXPECT_TRUE(textExportBytes(wb, "\t").contains("\xcf\xf0\xe8\xe2\xe5\xf2, \x88")) << "windows-1251 bytes";
    EXPECT_EQ(saveDocument(wb), before) << "the workbook is not changed: merges stay";

    testing_support::TempFolder dir;
    const QString path = QString::fromStdString(dir.file("Events.txt"));
    QString error;
    ASSERT_TRUE(exportText(wb, path, "\t", &error)) << error.toStdString();
    EXPECT_EQ(readAll(path), textExportBytes(wb, "\t"));
}

TEST(ReportWriters, HtmlParsedAndRendered) {
    fixtures::EventsReport f;
    Workbook wb;
    ASSERT_TRUE(generate(f.request(wb)).ok());
    Worksheet &ws = wb.addWorksheet();
    ws.setTitle("Объединения <и> пр.");
    // Looks like markup on purpose: the page has to show the tags as text, and the parsed table
    // must contain no b element.
    ws.setCellValue(0, 0, CellValue::string("<b>не жирный</b> & \"текст\""));
    ws.merge(Rect{0, 0, 2, 1});
    ws.setCellValue(3, 0, CellValue::string("строка 1\nстрока 2"));
    ws.setCellValue(3, 1, CellValue::string("hidden"));
    // Hides the lower of the two merged rows, so the area keeps its colspan of 3 but needs no
    // rowspan. The text in column 3 of that row must vanish too.
    ws.setRowHeight(1, 0);
    ws.setCellValue(4, 0, CellValue::string("hidden column"));
    ws.setColumnWidth(4, 0);
    ws.modifyStyle(Rect{0, 0, 2, 1}, [](Style &s) {
        // This fill and the picture below are what the screenshot is searched for, so both need
        // colours that are easy to tell from the rest of the page.
        s.fill.backColor = color::clAqua;
        s.borders[EdgeLeft] = {LineSolid, 2, color::clRed};
    });
    ws.addPicture(0, 3, fixtures::pngBytes(20, 10, Qt::red));
    const QString page = sampleFolder() + "/events.htm";
    QString error;
    ASSERT_TRUE(exportHtml(wb, page, &error)) << error.toStdString();
    QByteArray html = readAll(page);
    EXPECT_TRUE(html.contains("<meta charset=\"utf-8\">"));

    auto xpath = [&](const char *expr) {
        int code = 0;
        // Warnings are switched off because run() appends standard error, which would otherwise
        // mix with the answer. Results come back as text, so counts are compared with strings such
        // as "3".
        QString out = run("xmllint", {"--html", "--nowarning", "--xpath", expr, page}, &code);
        return out.trimmed();
    };
    // One table for each sheet: two from the generated report and the one added here, which is why
    // the checks above and below address table[3].
    EXPECT_EQ(xpath("count(//table)"), "3");
    EXPECT_EQ(xpath("string(//table[3]/caption)"), "Объединения <и> пр.");
    EXPECT_EQ(xpath("string(//table[3]//td[@colspan='3']/@colspan)"), "3");
    EXPECT_EQ(xpath("count(//table[3]//td[@rowspan])"), "0") << "the hidden row leaves the merge one row high";
    EXPECT_EQ(xpath("count(//table[3]//b)"), "0") << "texts are escaped, never markup";
    EXPECT_EQ(xpath("string(//table[3]//td[@colspan='3'])"), "<b>не жирный</b> & \"текст\"");
    EXPECT_EQ(xpath("count(//table[3]//td[contains(.,'hidden')])"), "0");
    EXPECT_EQ(xpath("count(//table[3]//br)"), "1");
    EXPECT_EQ(xpath("count(//img[starts-with(@src,'data:image/png;base64,')])"), "1");
    EXPECT_EQ(xpath("string(//table[2]/caption)"), "События");
    EXPECT_EQ(xpath("string(//table[2]//tr[4]/td[3])"), "Запуск сервера");

    // One page rendered by headless Chromium; the screenshot stays beside the page.
    QString chromium = QStandardPaths::findExecutable("chromium");
    ASSERT_FALSE(chromium.isEmpty()) << "chromium is installed by the set-up";
    // A profile folder of its own keeps the browser apart from any profile or running instance of
    // the user.
    testing_support::TempFolder profile;
    const QString shot = sampleFolder() + "/events-html.png";
    // The existence of the file is the sign of success further down, so a screenshot from an
    // earlier run must not remain.
    QFile::remove(shot);
    int code = 0;
    QString out = run(chromium,
                      {"--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage", "--hide-scrollbars",
                       "--user-data-dir=" + QString::fromStdString(profile.path()), "--window-size=1100,1400",
                       "--screenshot=" + shot, QUrl::fromLocalFile(page).toString()},
                      &code, 90000);
    ASSERT_TRUE(QFile::exists(shot)) << out.toStdString();
    QImage img(shot);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), 1100);
    // Not a blank page: the aqua merge and the red picture are there.
    bool aqua = false, red = false;
    // Looking at each second pixel in both directions is enough to meet filled areas of this size
    // and reads a quarter of the image. The margins in the colour tests allow small rendering
    // differences.
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) {
            QColor c = img.pixelColor(x, y);
            aqua = aqua || (c.red() < 20 && c.green() > 230 && c.blue() > 230);
            red = red || (c.red() > 230 && c.green() < 20 && c.blue() < 20);
        }
    EXPECT_TRUE(aqua);
    EXPECT_TRUE(red);
}

TEST(ReportWriters, SampleOutputsOfEveryFixture) {
    fixtures::BuilderReport builder;
    fixtures::JournalPrint journal;
    Workbook a, b;
    // Generation is asserted because exporting a workbook that failed to fill would prove nothing.
    // The exports below are only expected, so one failing writer does not keep the other samples
    // from being written.
    ASSERT_TRUE(generate(builder.request(a)).ok());
    ASSERT_TRUE(generate(journal.request(b)).ok());
    const QString dir = sampleFolder();
    QString error;
    EXPECT_TRUE(exportXlsx(a, dir + "/builder.xlsx", nullptr, &error)) << error.toStdString();
    EXPECT_TRUE(exportHtml(a, dir + "/builder.htm", &error));
    EXPECT_TRUE(exportText(a, dir + "/builder.txt", "\t", &error));
    EXPECT_TRUE(exportXlsx(b, dir + "/journal.xls", nullptr, &error)) << error.toStdString();
    EXPECT_TRUE(exportHtml(b, dir + "/journal.htm", &error));
    EXPECT_TRUE(exportText(b, dir + "/journal.csv", ";", &error));
    fixtures::EventsReport events;
    Workbook c;
    ASSERT_TRUE(generate(events.request(c)).ok());
    EXPECT_TRUE(exportText(c, dir + "/events.txt", "\t", &error));
    EXPECT_TRUE(saveGrw(c, dir + "/events.grw", &error));
    // The journal was exported under a name ending in .xls, so its file has to be found with the x
    // added.
    EXPECT_TRUE(QFile::exists(dir + "/journal.xlsx"));
}
