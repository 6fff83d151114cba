// The export of the shown series: the table, and the written file read back with openpyxl.
#include "Platform/Format/Format.h"
#include "TempProject.h"
#include "TlmTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QProcess>
#include <gtest/gtest.h>

using platform::format::encodeDateTime;

namespace {

// Builds a date-time on one fixed day, 5 March 2026. The value counts in days, so milliseconds
// survive as a fraction and two samples can share a second and still differ.
double at(int h, int m, int s = 0, int ms = 0) { return encodeDateTime(2026, 3, 5, h, m, s, ms); }

// Lets openpyxl, a reader independent of the writer under test, open the file and print its first
// sheet as JSON. Values arrive as Python's text for them, so 1.25 is compared as "1.25" and a date
// cell as "2026-03-05 12:00:00"; an empty cell with a style has a null "v".
QJsonObject readBack(const QString &file) {
    const char *script = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
cells = {}
for row in ws.iter_rows():
    for c in row:
        if c.value is None and not c.has_style:
            continue
        cells[c.coordinate] = {"v": None if c.value is None else str(c.value), "nf": c.number_format,
                               "fill": str(c.fill.fgColor.rgb) if c.fill.fgColor is not None else None,
                               "border": c.border.left.style}
print(json.dumps({"sheets": wb.sheetnames, "cells": cells, "rows": ws.max_row, "cols": ws.max_column}))
)PY";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), file});
    p.waitForFinished(60000);
    const QByteArray out = p.readAllStandardOutput();
    // An ASSERT cannot stand in a function that returns a value, so a failed script is reported
    // here together with Python's error output, and the caller goes on with an empty object.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(out).object();
}

} // namespace

// A point is given as time, value and column index. Rows are whole seconds in time order:
// 12:00:00.400 and 12:00:00.900 share the row 12:00:00, which shows the time cut rather than
// rounded, and the later value 2.0 fills it. A column without a sample in a row's second holds
// nullopt.
TEST(TlmExport, TableOfDistinctSecondsWithEmptyCells) {
    const struct {
        const char *what;
        QStringList headers;
        std::vector<TlmExportPoint> points;
        std::vector<double> times;
        std::vector<std::vector<std::optional<double>>> values;
    } cases[] = {
        {"nothing shown", {}, {}, {}, {}},
        {"two samples in one second: the later one",
         {"Ввод 1 Ia"},
         {{at(12, 0, 0, 400), 1.0, 0}, {at(12, 0, 0, 900), 2.0, 0}},
         {at(12, 0)},
         {{2.0}}},
        {"A at 12:00 and 12:10, B at 12:05",
         {"Ввод 1 Ia", "Ввод 2 Ia"},
         {{at(12, 0), 1.0, 0}, {at(12, 10), 3.0, 0}, {at(12, 5), 7.0, 1}},
         {at(12, 0), at(12, 5), at(12, 10)},
         {{1.0, std::nullopt}, {std::nullopt, 7.0}, {3.0, std::nullopt}}},
        {"the repeated hour keeps the order of the samples",
         {"A"},
         {{at(2, 30), 1.0, 0}, {at(2, 30), 2.0, 0}, {at(2, 10), 3.0, 0}},
         {at(2, 10), at(2, 30)},
         {{3.0}, {2.0}}},
    };
    for (const auto &c : cases) {
        const TlmExportTable t = buildTlmExportTable(c.headers, c.points);
        EXPECT_EQ(t.headers, QStringList{QStringLiteral("время")} + c.headers) << c.what;
        // The loop below indexes the table by the expected size, so a different row count has to
        // end the test here.
        ASSERT_EQ(t.times.size(), c.times.size()) << c.what;
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            // A tolerance of 1e-9 day is about 0.09 ms, far below the one second that separates
            // rows.
            EXPECT_NEAR(t.times[i], c.times[i], 1e-9) << c.what;
            EXPECT_EQ(t.values[i], c.values[i]) << c.what << " row " << i;
        }
    }
}

// Runs the export from the list of points down to the written workbook. The dialog and the opening
// of the file are replaced by callbacks, and the fake host answers with a temporary project
// folder, so the suggested path is known in advance.
TEST(TlmExport, TheFrameWritesTheShownSeriesIntoTheProjectsExportFolder) {
    tlmtest::Host host(tlmtest::fixturePoints());
    testing_support::TempProject project;
    const QString folder = QString::fromStdString(project.folder());
    host.fake().handle<void(QString &)>("GetProjectFolder", [folder](QString &f) { f = folder; });
    RegisterTlmClass([](TGUID, const QMetaObject *, const QString &, const QString &, const QIcon *,
                        const QString &) { return true; },
                     &host.fake());
    TTlm tlm(nullptr);
    tlm.SetUserKind(TTlm_Frame::ukAnalit);
    tlm.ChangeUserKind(TTlm_Frame::ukAnalit);
    for (const auto &p : host.points)
        tlm.Items.push_back(tlmtest::itemOf(p));
    // The list is built from Items and the series from the list's points, so Items has to be
    // filled before this call and ChangeChart has to follow it.
    tlm.AssignList();
    tlm.ChangeChart();
    TVSL *set = tlm.series();
    ASSERT_EQ(set->Count(), 6); // Ia Ib Ic of two points
    // Series 0 to 2 belong to the first point and 3 to 5 to the second. After the time column A
    // they become columns B to D and E to G, so series 3 is read back from column E.
    set->Seria(0)->series()->add(at(12, 0), 1.25);
    set->Seria(0)->series()->add(at(12, 10), 3.5);
    set->Seria(3)->series()->add(at(12, 5), 1234.5); // Ia of the second point
    // Only the second point's row is checked, the first one is selected: both shown, others hidden.
    tlm.checkList()->item(1)->setCheckState(Qt::Checked);
    tlm.checkList()->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    // Carries the check marks and the selection over to the series; the export takes the series
    // shown after this call.
    tlm.HighlightSeries();
    QString asked;
    bool opened = false;
    tlm.AskExportFile = [&](const QString &suggested) {
        asked = suggested;
        return suggested.left(suggested.size() - 1); // given as .xls
    };
    tlm.OpenFile = [&](const QString &) { return opened = true; };
    tlm.ActExcelExecute();
    // The path is joined without a separator, so the folder has to end with one. LastExportFile
    // must equal the suggested .xlsx name although the callback returned it cut to .xls.
    EXPECT_EQ(asked, folder + "History/Exported/данные телеизмерений.xlsx");
    ASSERT_TRUE(opened);
    EXPECT_EQ(tlm.LastExportFile, asked);
    ASSERT_TRUE(QFile::exists(asked));

    const QJsonObject json = readBack(asked);
    EXPECT_EQ(json["sheets"].toArray().at(0).toString(), QStringLiteral("данные телеизмерений"));
    EXPECT_EQ(json["cols"].toInt(), 7); // time and six shown series
    // The header and three distinct times: 12:00, 12:05 and 12:10.
    EXPECT_EQ(json["rows"].toInt(), 4);
    const QJsonObject cells = json["cells"].toObject();
    auto cell = [&](const char *ref) { return cells[QString::fromLatin1(ref)].toObject(); };
    EXPECT_EQ(cell("A1")["v"].toString(), QStringLiteral("время"));
    EXPECT_EQ(cell("B1")["v"].toString(), QStringLiteral("Ввод 1 Ia"));
    EXPECT_EQ(cell("E1")["v"].toString(), QStringLiteral("Ввод 2 Ia"));
    EXPECT_EQ(cell("A2")["v"].toString(), QStringLiteral("2026-03-05 12:00:00"));
    EXPECT_EQ(cell("A4")["v"].toString(), QStringLiteral("2026-03-05 12:10:00"));
    EXPECT_EQ(cell("B2")["v"].toString(), QStringLiteral("1.25"));
    // 12:05 was sampled on the second point alone, so row 3 has a value in E and none in B.
    EXPECT_TRUE(cell("B3")["v"].isNull());
    EXPECT_EQ(cell("E3")["v"].toString(), QStringLiteral("1234.5"));
    EXPECT_EQ(cell("B2")["nf"].toString(), QStringLiteral("#,###.00"));
    EXPECT_EQ(cell("A2")["nf"].toString(), QStringLiteral("dd.mm.yy hh:mm:ss"));
    // openpyxl gives a fill as alpha, red, green, blue: values are light yellow, the time column
    // light green and the header light blue.
    EXPECT_EQ(cell("B2")["fill"].toString(), QStringLiteral("FFFFFFCC"));
    EXPECT_EQ(cell("A3")["fill"].toString(), QStringLiteral("FFCCFFCC"));
    EXPECT_EQ(cell("C1")["fill"].toString(), QStringLiteral("FFCCCCFF"));
    // Series C has no samples, yet its cells are framed like the filled ones.
    EXPECT_EQ(cell("C3")["border"].toString(), QStringLiteral("thin"));

    // Hidden series are left out; with none shown only "время" remains.
    tlm.checkList()->item(1)->setCheckState(Qt::Unchecked);
    // A selected row keeps its series visible even when unchecked, so the selection has to go as
    // well as the check mark.
    tlm.checkList()->clearSelection();
    tlm.HighlightSeries();
    const TlmExportTable none = tlm.exportTable();
    EXPECT_EQ(none.headers, QStringList{QStringLiteral("время")});
    EXPECT_TRUE(none.times.empty());
    QString written, error;
    const QString empty = folder + "empty.xlsx";
    ASSERT_TRUE(writeTlmExport(none, empty, &written, &error)) << error.toStdString();
    const QJsonObject e = readBack(empty);
    EXPECT_EQ(e["cells"].toObject()["A1"].toObject()["v"].toString(), QStringLiteral("время"));
    // A table without series still gives a valid workbook, with the time header as its one cell.
    EXPECT_EQ(e["rows"].toInt(), 1);
    EXPECT_EQ(e["cols"].toInt(), 1);
}
