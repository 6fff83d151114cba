// The viewer's spreadsheet export (read back by openpyxl), the report of events (its workbook and
// a PDF page) and the print preview window with its exports.
#include "JEventsFixture.h"

#include "Exptoxls.h"
#include "Previewevs.h"
#include "Rpgenerate.h"

#include "Platform/Cp1251.h"
#include "Platform/MessageBox.h"
#include "Platform/Log.h"
#include "Platform/Report/PrintEngine.h"
#include "Platform/Report/WorkbookPreview.h"
#include "Platform/Report/Writers.h"
#include "Platform/SafeFile.h"
#include "Platform/Settings.h"
#include "RunProgram.h"
#include "Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>
#include <time.h>

namespace {

namespace rp = platform::report;
using jev::TfrmJEvsMain;
using jev_test::ScopedEnv;
using jev_test::ViewerProject;

// The order of the names has no effect here. The configuration decides how groups are numbered,
// and these names serve to write the registry, to look groups up and to check them again between
// cases. A name listed here must exist in the configuration, because the lookups below use the
// found group at once.
const std::vector<std::string> kAllGroups = {"STARTSTOPGROUP", "ACQSERVERGROUP", "ALARMS", "MESSAGES",
                                             "CONTROLLERSEVENTS"};

// Puts the process in a fixed time zone while it lives, so that local times, day limits and the
// printed hours come out the same on a machine in another zone.
class ScopedZone {
  public:
    // The member is initialised before the constructor body, so TZ already holds the new zone when
    // tzset reads it. Without tzset the C library could go on using the zone it had read earlier.
    explicit ScopedZone(const char *zone) : env_("TZ", zone) { ::tzset(); }
    ~ScopedZone() { ::tzset(); }

  private:
    ScopedEnv env_;
};

// Message boxes shown while the object lives.
class BoxLog {
  public:
    // The sink keeps a pointer to this object, so a BoxLog must stay where it was built. The
    // prefix filter drops other log lines, which lets a test count boxes by the size of the list.
    BoxLog() {
        id_ = platform::log::addSink([this](platform::log::Level, const std::string &l) {
            if (l.rfind("События - ", 0) == 0)
                lines.push_back(l);
        });
    }
    // The sink is removed before the vector goes away; otherwise the next logged line would be
    // appended to a destroyed list.
    ~BoxLog() { platform::log::removeSink(id_); }
    // Looks for a part of a line, so a test may give just the fixed beginning of a message whose
    // end is an error text from the system. Lines are not used up by a match: a box seen earlier
    // in the same scope still counts.
    bool has(const std::string &text) const {
        for (const std::string &l : lines)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
    // In the order logged, and public because tests print the list on failure and compare its size
    // to prove that no further box came up.
    std::vector<std::string> lines;

  private:
    int id_;
};

using testing_support::runProgram;

// A spreadsheet as openpyxl reads it: per sheet the cells (value, bold, italic, underline, font
// colour, fill colour, left border), merged ranges, column widths and picture anchors.
QJsonObject readXlsx(const QString &path) {
    // Cells are keyed by address, and each is an array read by position in the tests: 0 text, 1
    // bold, 2 italic, 3 underline, 4 font colour, 5 fill, 6 left border. A cell with neither value
    // nor style is left out, so a missing key means nothing was written there. Picture anchors are
    // zero-based [column, row] pairs, sorted, so [3, 4] is cell D5.
    const char *script = R"PY(
import json, re, sys, zipfile, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
z = zipfile.ZipFile(sys.argv[1])
def pictures(i):
    # Picture anchors from the package itself: the sheet's drawing and its "from" cells.
    rels = "xl/worksheets/_rels/sheet%d.xml.rels" % (i + 1)
    if rels not in z.namelist():
        return []
    m = re.search(rb'Target="../drawings/(drawing[0-9]+.xml)"', z.read(rels))
    if not m:
        return []
    d = z.read("xl/drawings/" + m.group(1).decode())
    out = []
    for a in re.findall(rb"<xdr:from>(.*?)</xdr:from>.*?<xdr:pic>", d, re.S):
        out.append([int(re.search(rb"<xdr:col>([0-9]+)</xdr:col>", a).group(1)),
                    int(re.search(rb"<xdr:row>([0-9]+)</xdr:row>", a).group(1))])
    return sorted(out)
out = {"sheets": wb.sheetnames, "data": {}}
for n, ws in enumerate(wb.worksheets):
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and not c.has_style:
                continue
            f = c.font
            cells[c.coordinate] = [None if c.value is None else str(c.value), bool(f.b), bool(f.i),
                                   f.u is not None and f.u != "none",
                                   str(f.color.rgb) if f.color is not None and f.color.rgb is not None else None,
                                   str(c.fill.fgColor.rgb) if c.fill.patternType == "solid" else None,
                                   c.border.left.style]
    out["data"][ws.title] = {
        "cells": cells, "merged": sorted(str(r) for r in ws.merged_cells.ranges),
        "widths": {k: d.width for k, d in ws.column_dimensions.items()},
        "heights": {str(k): d.height for k, d in ws.row_dimensions.items()},
        "images": pictures(n)}
print(json.dumps(out))
)PY";
    int code = 0;
    // With -c the script text takes the place of a file name, so the path arrives as sys.argv[1].
    const QString output = runProgram("/usr/bin/python3", {"-c", script, path}, &code);
    EXPECT_EQ(code, 0) << output.toStdString();
    // If the script fails, its output is not JSON and the result is an empty object. Lookups in it
    // give empty texts, so the caller's expectations fail without a crash.
    return QJsonDocument::fromJson(output.toUtf8()).object();
}

// Rows of a worksheet: the displayed texts of top-left cells joined by '|', trailing empties cut.
QStringList dump(const rp::Worksheet &ws) {
    // The list has one entry per sheet row, blank rows included, so an index into it is the
    // zero-based row number of the sheet.
    QStringList rows;
    for (int r = 0; r <= ws.lastRow(); ++r) {
        QStringList cells;
        for (int c = 0; c <= ws.lastColumn(); ++c) {
            const int i = ws.rangeIndexAt(c, r);
            // A merged range is found at each cell it covers. Taking its text just at the top-left
            // corner makes it appear once, while the other cells stay as empty places that keep
            // the later columns in position.
            const bool topLeft = i >= 0 && ws.range(i).rect.left == c && ws.range(i).rect.top == r;
            cells << (topLeft ? ws.displayText(i) : QString());
        }
        // Trimming makes the expected rows independent of how wide the sheet is. Leading empties
        // remain: a date line that starts in column B reads "|Дата: |31.03.2024".
        while (!cells.isEmpty() && cells.back().isEmpty())
            cells.pop_back();
        rows << cells.join('|');
    }
    return rows;
}

class Exports : public ::testing::Test {
  protected:
    // The environment is set up in the initialiser list, before the body fills the project and
    // before a test opens a window.
    Exports() : zone_("Europe/Moscow"), user_("JEVENTS_STUB_USER", "Оператор"), refuse_("JEVENTS_STUB_REFUSE", "") {
        project_.addEvents();
        project_.writeRegistry(kAllGroups);
        // Answers queued by an earlier test and not used there would otherwise answer the first
        // question of this one.
        platform::clearMessageAnswers();
    }

    std::unique_ptr<TfrmJEvsMain> open() {
        jev::TJEvsStartOptions o;
        o.Args = QStringList{QString::fromStdString(project_.projectFile())};
        o.RightsFolder = testing_support::binDir() + "/testmods/jevents_rights";
        auto w = std::make_unique<TfrmJEvsMain>(o);
        // The lambda reads clock_ at each call, so a test that wants another day changes clock_
        // before open(). It captures the fixture, which must therefore outlive the window.
        w->Clock = [this] { return clock_; };
        // A refused start is handed back unshown, not reported here, so each test asserts
        // StartAborted itself before it uses the window.
        if (!w->StartAborted) {
            w->resize(1280, 600);
            w->show();
        }
        return w;
    }

    // Shows only these list columns, in this order after the icon column.
    static void showColumns(TfrmJEvsMain &w, const std::vector<int> &columns) {
        // The loop starts at 1 to leave the icon column alone; tests that want it hidden do so
        // themselves.
        QHeaderView *h = w.ElTrEvs->header();
        for (int c = 1; c < jev::kColumnCount; ++c)
            h->setSectionHidden(c, std::find(columns.begin(), columns.end(), c) == columns.end());
        // moveSection works with visual positions, and each move shifts the others, so the current
        // position is asked for anew every time. Filling from the left keeps finished places
        // still: later columns come from further right. With {colTime, colText}, time goes to
        // position 1 and text to position 2.
        for (size_t i = 0; i < columns.size(); ++i)
            h->moveSection(h->visualIndex(columns[i]), static_cast<int>(i) + 1);
    }

    // Checked groups with an icon, and rows whose group has one.
    static int withIcons(const TfrmJEvsMain &w) {
        // Computed from the live configuration, because which groups have an icon is a matter of
        // configuration and of the check marks a case has set, not a fixed number.
        int n = 0;
        for (const std::string &name : kAllGroups) {
            const evs::TEvsGroup *g = w.Config()->Categs.FindGroupByName(name);
            n += g->Checked && g->IconIndex >= 0 ? 1 : 0;
        }
        return n;
    }
    static int rowsWithIcons(const TfrmJEvsMain &w) {
        // Unlike the count of groups, this one ignores the check mark, and it allows for a row
        // that has no group.
        int n = 0;
        for (int r = 0; r < w.ListModel->rowCount(); ++r)
            n += w.ListModel->Event(r).Group && w.ListModel->Event(r).Group->IconIndex >= 0 ? 1 : 0;
        return n;
    }

    // Compares the whole text and returns the first match, or -1 if no row has it.
    int rowOf(const TfrmJEvsMain &w, const QString &text) const {
        for (int i = 0; i < w.ListModel->rowCount(); ++i)
            if (w.ListModel->CellText(i, jev::colText) == text)
                return i;
        return -1;
    }

    // Members are built in the order of declaration, so the zone is in force when the initialiser
    // of clock_ works out its local time.
    ScopedZone zone_;
    ScopedEnv user_, refuse_;
    ViewerProject project_;
    QDateTime clock_ = jev_test::localTime(ViewerProject::kDay, 12);
    testing_support::TempFolder dir_;
};

// ---- spreadsheet ----

TEST_F(Exports, SpreadsheetThroughTheMenuReadBackByAnIndependentReader) {
    auto w = open();
    ASSERT_FALSE(w->StartAborted);
    // Six events lie on 31.03.2024 and one at midnight of 01.04.2024; the counts and row numbers
    // below rest on these seven.
    ASSERT_EQ(w->ListModel->rowCount(), 7);
    EXPECT_TRUE(w->MExpExcel->isEnabled());
    BoxLog boxes;
    // The old extension is typed on purpose: the export is expected to append an "x" and write a
    // .xlsx file.
    const QString asked = QString::fromStdString(dir_.file("Events.xls"));
    QString progressRange;
    // The menu command blocks in the dialog's own event loop, so the driver has to be in place
    // before the trigger. Returning false passes over a widget that is not the export dialog.
    jev_test::ModalDriver driver([&](QWidget *top) {
        auto *dlg = qobject_cast<jev::TfrmExpXls *>(top);
        if (!dlg)
            return false;
        EXPECT_EQ(dlg->windowTitle(), "Экспорт событий в файл Microsoft Excel");
        EXPECT_FALSE(dlg->BtnOk->isEnabled()) << "no file name yet";
        EXPECT_TRUE(dlg->ChBoxIco->isChecked()) << "the list shows its icon column";
        EXPECT_TRUE(dlg->ChBoxOpDoc->isChecked());
        QTest::keyClicks(dlg->EdFileName, asked);
        EXPECT_TRUE(dlg->BtnOk->isEnabled());
        // Turns off opening the finished file, so the test does not start an outside program.
        dlg->ChBoxOpDoc->click();
        // The dialog pointer is captured by value since it is local to the callback, while
        // progressRange lives in the test body and can be read after the dialog is gone. The text
        // stays empty if the bar never reaches its maximum.
        QObject::connect(dlg->ProgressBar, &QProgressBar::valueChanged, dlg, [&, dlg](int v) {
            if (v == dlg->ProgressBar->maximum())
                progressRange = QString("%1/%2").arg(v).arg(dlg->ProgressBar->maximum());
        });
        testing_support::grabToPng(dlg, "jevents_export_xls");
        QTest::mouseClick(dlg->BtnOk, Qt::LeftButton);
        return true;
    });
    // Returns once the dialog has closed, so the checks after it see a finished export.
    w->MExpExcel->trigger();
    ASSERT_TRUE(driver.fired());
    const QString written = asked + "x";
    EXPECT_TRUE(boxes.has("Успешный экспорт списка событий в файл Microsoft Excel:\n" + written.toStdString()))
        << ::testing::PrintToString(boxes.lines);
    // The name as typed must not be left behind as a second file.
    EXPECT_FALSE(QFile::exists(asked));
    ASSERT_TRUE(QFile::exists(written));
    // 17 columns shown with the icon column, plus the group numbers: the bar ends full.
    EXPECT_EQ(progressRange, "18/18");

    const QJsonObject x = readXlsx(written);
    EXPECT_EQ(x["sheets"].toArray(), (QJsonArray{"Группы", "События"}));
    const QJsonObject g = x["data"]["Группы"].toObject();
    const QJsonObject gc = g["cells"].toObject();
    // The script turns each value into text, so numbers are compared as strings such as "2" too.
    auto val = [](const QJsonObject &cells, const char *at) { return cells[at].toArray()[0].toString(); };
    EXPECT_EQ(val(gc, "A2"), "Экспортированные группы событий");
    EXPECT_TRUE(gc["A2"].toArray()[1].toBool());
    EXPECT_EQ(val(gc, "A4"), "Категория");
    EXPECT_EQ(val(gc, "C4"), "№ группы");
    EXPECT_EQ(val(gc, "E4"), "Группа");
    EXPECT_EQ(val(gc, "F4"), "Количество");
    EXPECT_EQ(gc["D4"].toArray()[6].toString(), "thin") << "the empty icon header is bordered";
    // Five checked groups in list order, each numbered, with its count of rows.
    std::map<QString, std::pair<QString, QString>> groups; // description -> number, count
    for (int r = 5; r < 10; ++r) {
        // Data starts in row 5, under the title in row 2 and the header in row 4, so five groups
        // fill rows 5 to 9.
        const std::string row = std::to_string(r);
        groups[val(gc, ("E" + row).c_str())] = {val(gc, ("C" + row).c_str()), val(gc, ("F" + row).c_str())};
    }
    // The count is 2 because the server start at midnight of the 31st and the stop at the
    // following midnight both belong to this group.
    EXPECT_EQ(groups["СДД - запуск/останов"], (std::pair<QString, QString>{"1", "2"}));
    EXPECT_EQ(groups["СДД - лог работы"], (std::pair<QString, QString>{"2", "1"}));
    EXPECT_EQ(groups["Алармы"].second, "2");
    EXPECT_EQ(groups["Сообщения"].second, "1");
    EXPECT_EQ(groups["Журнал событий контроллеров"].second, "1");
    const QJsonArray merged = g["merged"].toArray();
    EXPECT_TRUE(merged.contains("A2:F2")) << QJsonDocument(merged).toJson().toStdString();
    EXPECT_TRUE(merged.contains("A4:B4"));
    EXPECT_TRUE(merged.contains("A5:B6")) << "the category of two checked groups spans their rows";
    // The styled groups: italic and underlined; bold in green.
    for (int r = 5; r < 10; ++r) {
        // The row is found by its text, so these style checks do not depend on where a group
        // stands in the list.
        const QJsonArray cell = gc[QString("E%1").arg(r)].toArray();
        if (cell[0].toString() == "СДД - лог работы") {
            EXPECT_TRUE(cell[2].toBool());
            EXPECT_TRUE(cell[3].toBool());
            EXPECT_FALSE(cell[1].toBool());
        }
        if (cell[0].toString() == "Сообщения") {
            EXPECT_TRUE(cell[1].toBool());
            // Colours are ARGB: FF is the opaque alpha and 008000 the green.
            EXPECT_EQ(cell[4].toString(), "FF008000");
        }
        if (cell[0].toString() == "СДД - запуск/останов")
            EXPECT_EQ(cell[5].toString(), "FFFF8080") << "the group's background fills the cell";
        EXPECT_EQ(cell[6].toString(), "thin");
    }
    // Column widths as the writer maps the same pixels.
    rp::Workbook ref;
    // The expected widths are not written down as numbers. A second workbook gets the same pixel
    // widths on the same columns and goes through the same writer, so both files are rounded alike
    // and can be compared exactly.
    rp::Worksheet &rs = ref.addWorksheet();
    const int longest = static_cast<int>(QString("Журнал событий контроллеров").size());
    // Number, icon, description and count columns, in that order from C. The description column
    // follows the longest name: 27 characters give 27 * 256 + 512 = 7424, which is 29 characters
    // in units of 1/256, two more than the text.
    const int pixels[] = {60, 16, rp::units::charWidth256ToPixels(longest * 256 + 512), 78};
    for (int i = 0; i < 4; ++i)
        rs.setColumnWidth(2 + i, rp::units::pixelsToTwips(pixels[i]));
    rs.setCellValue(0, 0, rp::CellValue::string("x"));
    const QString refPath = QString::fromStdString(dir_.file("ref.xlsx"));
    ASSERT_TRUE(rp::exportXlsx(ref, refPath));
    // The reference file has a single sheet, so taking the first entry avoids depending on its
    // default title.
    const QJsonObject refWidths = readXlsx(refPath)["data"].toObject().begin()->toObject()["widths"].toObject();
    for (const char *col : {"C", "D", "E", "F"})
        EXPECT_EQ(g["widths"][col].toDouble(), refWidths[col].toDouble()) << col;
    // An icon per group with one in its cell of column D.
    const QJsonArray gi = g["images"].toArray();
    EXPECT_EQ(gi.size(), withIcons(*w));
    // Column 3, row 4 counted from zero is D5, the icon cell of the first group.
    EXPECT_EQ(gi[0].toArray(), (QJsonArray{3, 4}));

    const QJsonObject e = x["data"]["События"].toObject();
    const QJsonObject ec = e["cells"].toObject();
    EXPECT_EQ(val(ec, "A2"), "Список событий за 31.03.2024");
    EXPECT_EQ(val(ec, "A4"), "№ группы");
    EXPECT_EQ(val(ec, "C4"), "Клиент") << "B is the icon column";
    EXPECT_EQ(val(ec, "D4"), "Время");
    // Rows in list order; the group number of each row's group.
    EXPECT_EQ(val(ec, "G5"), "Останов сервера");
    // The number is taken from the groups sheet, so this proves that the two sheets agree with
    // each other and not just with a constant.
    EXPECT_EQ(val(ec, "A5"), groups["СДД - запуск/останов"].first);
    // Seven rows from row 5 end at row 11, and the newest comes first, so the day's first event is
    // the last one.
    EXPECT_EQ(val(ec, "G11"), "Запуск сервера");
    EXPECT_EQ(ec["G11"].toArray()[5].toString(), "FFFF8080");
    EXPECT_EQ(e["images"].toArray().size(), rowsWithIcons(*w)) << "each row whose group has an icon";
    // A lower bound keeps the comparison above from passing with zero pictures on both sides.
    EXPECT_GE(rowsWithIcons(*w), 5);
    // Column 1, row 4 is B5: on this sheet the icon stands right after the group number.
    EXPECT_EQ(e["images"].toArray()[0].toArray(), (QJsonArray{1, 4}));
    testing_support::grabToPng(w.get(), "jevents_after_xls");
}

TEST_F(Exports, SpreadsheetCases) {
    auto w = open();
    ASSERT_FALSE(w->StartAborted);
    // The row stays valid for the whole test, as the cases change columns, selection and check
    // marks but not the rows of the list.
    const int aq = rowOf(*w, "Опрос станции");
    // One line of the table: setUp prepares the shared window, the flags go to the dialog, and the
    // rest is what the file must hold. The callback "more" receives the groups sheet and may be
    // empty.
    struct Case {
        const char *name;
        std::function<void()> setUp;
        bool allRows, icons;
        // expected: the groups sheet's header of "Группа", the texts of the events sheet's text
        // column, group-number cells, pictures on the groups and events sheets
        const char *groupHeader;
        std::vector<QString> texts;
        std::vector<QString> numbers;
        // Negative values are markers worked out when the pictures are compared, after setUp has
        // run, so changed check marks are taken into account.
        int groupPictures, eventPictures;
        std::function<void(const QJsonObject &)> more;
    };
    // Text column letter: icons on -> the text is the 6th list column (B icon ... G text? no: see setUp)
    const std::vector<Case> cases = {
        {"selected rows only",
         [&] {
             showColumns(*w, {jev::colText});
             w->ElTrEvs->selectionModel()->select(w->ListModel->index(aq, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
         },
         // The default groups give this row's group no icon: a bordered cell without a picture.
         false, true, "E4", {"Опрос станции"}, {"2"}, -1, 0,
         [](const QJsonObject &g) {
             // The selected event belongs to group 2, whose line is row 5 + 2 - 1 = 6. The other
             // groups are still listed, with a count of zero, as F5 shows.
             EXPECT_EQ(g["cells"]["F6"].toArray()[0].toString(), "1") << "only the selected row counts";
             EXPECT_EQ(g["cells"]["F5"].toArray()[0].toString(), "0");
             EXPECT_EQ(g["cells"]["D6"].toArray()[6].toString(), "thin");
         }},
        {"icons off shift the groups sheet left", [&] { showColumns(*w, {jev::colText}); }, true, false, "D4",
         {"Останов сервера", "Сообщение оператору", "Аларм второй БД", "Уставка изменена", "Температура выше нормы",
          "Опрос станции", "Запуск сервера"},
         {"1", "5", "4", "3", "4", "2", "1"}, 0, 0,
         [](const QJsonObject &g) { EXPECT_TRUE(g["merged"].toArray().contains("A2:E2")); }},
        {"a group not checked has no number and no line",
         [&] {
             showColumns(*w, {jev::colText});
             // The numbers close up over the unchecked group: messages move from 5 to 4, while the
             // two alarm rows stay in the list with an empty number.
             w->Config()->Categs.FindGroupByName("ALARMS")->Checked = false;
         },
         true, false, "D4",
         {"Останов сервера", "Сообщение оператору", "Аларм второй БД", "Уставка изменена", "Температура выше нормы",
          "Опрос станции", "Запуск сервера"},
         {"1", "4", "", "3", "", "2", "1"}, 0, 0,
         [](const QJsonObject &g) {
             // Rows 5 to 8 hold the four groups left, so the row after them must not exist at all.
             for (int r = 5; r < 9; ++r)
                 EXPECT_NE(g["cells"][QString("D%1").arg(r)].toArray()[0].toString(), "Алармы");
             EXPECT_FALSE(g["cells"].toObject().contains("D9")) << "four groups left";
         }},
        {"the icon column follows the check box, not its visibility",
         [&] {
             showColumns(*w, {jev::colText});
             // The list hides its icons while the box in the dialog is on; the header of the group
             // column stays in E, which shows that the file still has its icon column.
             w->ElTrEvs->header()->setSectionHidden(jev::colIcon, true);
         },
         true, true, "E4",
         {"Останов сервера", "Сообщение оператору", "Аларм второй БД", "Уставка изменена", "Температура выше нормы",
          "Опрос станции", "Запуск сервера"},
         {"1", "5", "4", "3", "4", "2", "1"}, -1, -2, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one window, so selection, icon column and check marks are put back
        // before each. Otherwise the group unchecked by one case would be missing in the next.
        w->ElTrEvs->clearSelection();
        w->ElTrEvs->header()->setSectionHidden(jev::colIcon, false);
        for (const std::string &name : kAllGroups)
            w->Config()->Categs.FindGroupByName(name)->Checked = true;
        c.setUp();
        // Built after setUp, so the dialog meets the window in the state this case wants.
        jev::TfrmExpXls dlg(*w, c.allRows, w.get());
        dlg.ChBoxIco->setChecked(c.icons);
        dlg.ChBoxOpDoc->setChecked(false);
        const QString file = QString::fromStdString(dir_.file(std::string(c.name) + ".xlsx"));
        dlg.EdFileName->setText(file);
        BoxLog boxes;
        // Called directly, without showing the dialog: the export runs to its end inside the call
        // and the file can be checked on the next line.
        dlg.BtnOkClick();
        ASSERT_TRUE(QFile::exists(file)) << ::testing::PrintToString(boxes.lines);
        const QJsonObject x = readXlsx(file);
        const QJsonObject g = x["data"]["Группы"].toObject();
        const QJsonObject e = x["data"]["События"].toObject();
        EXPECT_EQ(g["cells"][c.groupHeader].toArray()[0].toString(), "Группа");
        // Column A holds the group number; the icon column, when exported, pushes the text from B
        // to C.
        const QString textCol = c.icons ? "C" : "B";
        std::vector<QString> texts, numbers;
        // A row whose group has no number still has a bordered cell in A, and the reader reports
        // styled cells even when empty. The loop therefore runs over such rows and stops at the
        // first one below the table.
        for (int r = 5; e["cells"].toObject().contains(QString("A%1").arg(r)); ++r) {
            texts.push_back(e["cells"][textCol + QString::number(r)].toArray()[0].toString());
            numbers.push_back(e["cells"][QString("A%1").arg(r)].toArray()[0].toString());
            EXPECT_EQ(e["cells"][QString("A%1").arg(r)].toArray()[6].toString(), "thin");
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(numbers, c.numbers);
        // -1: every exported group with an icon, -2: every row whose group has one.
        EXPECT_EQ(g["images"].toArray().size(), c.groupPictures == -1 ? withIcons(*w) : c.groupPictures);
        EXPECT_EQ(e["images"].toArray().size(), c.eventPictures == -2 ? rowsWithIcons(*w) : c.eventPictures);
        if (c.more)
            c.more(g);
    }
}

TEST_F(Exports, SpreadsheetOfAnEmptyListAndTheReplaceQuestion) {
    clock_ = jev_test::localTime(ViewerProject::kDay + 5, 12); // a day without events
    auto w = open();
    ASSERT_FALSE(w->StartAborted);
    ASSERT_EQ(w->ListModel->rowCount(), 0);
    const QString file = QString::fromStdString(dir_.file("Пусто"));
    // An existing file with known content makes the dialog ask, and lets the test tell a kept file
    // from a replaced one.
    platform::replaceFile(file.toStdString(), "old");
    jev::TfrmExpXls dlg(*w, true, w.get());
    dlg.ChBoxOpDoc->setChecked(false);
    dlg.EdFileName->setText(file);
    BoxLog boxes;
    // The answer is queued before the click, because the question comes up inside the call.
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    dlg.BtnOkClick();
    EXPECT_TRUE(boxes.has("Файл \"" + file.toStdString() + "\" уже существует.\nХотите заменить его?"));
    EXPECT_EQ(*platform::readFile(file.toStdString()), "old") << "No keeps the file";
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    // The same dialog is used again: after a No it must still be open for another try with the
    // name unchanged.
    dlg.BtnOkClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.WrittenFile, file) << "a name without extension is written as typed";
    // The reader goes by the extension.
    const QString copy = file + ".xlsx";
    ASSERT_TRUE(QFile::copy(file, copy));
    const QJsonObject x = readXlsx(copy);
    EXPECT_EQ(x["sheets"].toArray(), (QJsonArray{"Группы", "События"}));
    const QJsonObject gc = x["data"]["Группы"]["cells"].toObject();
    // All five checked groups are listed even when no event belongs to them.
    for (int r = 5; r < 10; ++r)
        EXPECT_EQ(gc[QString("F%1").arg(r)].toArray()[0].toString(), "0");
    // With no events this sheet has no title, no header and no borders, since a styled cell would
    // show up here as well.
    EXPECT_TRUE(x["data"]["События"]["cells"].toObject().isEmpty());
}

TEST_F(Exports, SpreadsheetErrorsAndCancel) {
    auto w = open();
    ASSERT_FALSE(w->StartAborted);
    {
        // A folder that cannot be written: the error, the dialog open with its inputs enabled.
        jev::TfrmExpXls dlg(*w, true, w.get());
        dlg.ChBoxOpDoc->setChecked(false);
        // The subfolder is never created, so writing fails whatever rights the test runs with.
        dlg.EdFileName->setText(QString::fromStdString(dir_.file("нет/Events.xlsx")));
        BoxLog boxes;
        dlg.BtnOkClick();
        EXPECT_TRUE(boxes.has("Ошибка!: Ошибка при экспорте списка событий в файл Microsoft Excel:\n"))
            << ::testing::PrintToString(boxes.lines);
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_TRUE(dlg.EdFileName->isEnabled());
        EXPECT_TRUE(dlg.BtnOk->isEnabled());
        EXPECT_FALSE(dlg.LblWait->isVisible());
    }
    {
        // Cancel while the rows are filled: nothing is written, the dialog closes.
        jev::TfrmExpXls dlg(*w, true, w.get());
        dlg.ChBoxOpDoc->setChecked(false);
        const QString file = QString::fromStdString(dir_.file("cancelled.xlsx"));
        dlg.EdFileName->setText(file);
        dlg.show();
        // The click is posted with a zero timer so that it does not run inside the signal of the
        // progress bar. It arrives when the export next handles events, which is what makes a
        // cancel possible while rows are being filled.
        QObject::connect(dlg.ProgressBar, &QProgressBar::valueChanged, &dlg, [&](int v) {
            if (v == 1)
                QTimer::singleShot(0, dlg.BtnCncl, [&] { QTest::mouseClick(dlg.BtnCncl, Qt::LeftButton); });
        });
        dlg.BtnOkClick();
        EXPECT_TRUE(dlg.Cancelled);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_FALSE(QFile::exists(file));
        // The pattern also catches a partly written file under a longer name that starts the same
        // way.
        EXPECT_TRUE(QDir(QString::fromStdString(dir_.path())).entryList({"cancelled*"}).isEmpty());
    }
    {
        // Open after creation without a program for the file: said clearly, the file stays.
        jev::TfrmExpXls dlg(*w, true, w.get());
        const QString file = QString::fromStdString(dir_.file("opened.xlsx"));
        dlg.EdFileName->setText(file);
        // Stands in for the system's file opening and reports failure. The box that asks for
        // opening is left at its default, which is on.
        dlg.OpenFile = [](const QString &) { return false; };
        BoxLog boxes;
        dlg.BtnOkClick();
        EXPECT_TRUE(boxes.has("Не удалось открыть файл:\n" + file.toStdString()));
        EXPECT_TRUE(QFile::exists(file));
    }
}

TEST_F(Exports, SomeSelectedRowsAskFirst) {
    auto w = open();
    ASSERT_FALSE(w->StartAborted);
    // One row out of seven: a selection that is neither empty nor complete, the case in which the
    // commands ask.
    w->ElTrEvs->selectionModel()->select(w->ListModel->index(0, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    BoxLog boxes;
    platform::queueMessageAnswer(platform::MessageAnswer::Cancel);
    // Cancel at the question ends the command before a dialog opens, so nothing is needed here to
    // close one.
    EXPECT_EQ(jev::ShowExportToXlsDialog(*w), QDialog::Rejected);
    EXPECT_TRUE(boxes.has("Экспортировать в файл Microsoft Excel только выделенные события?"));
    platform::queueMessageAnswer(platform::MessageAnswer::Cancel);
    EXPECT_FALSE(jev::GenerateEventsReport(*w));
    EXPECT_TRUE(boxes.has("Включить в отчёт только выделенные события?"));
    bool allRows = true;
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    // The callback gets the dialog before its event loop runs. The zero timer fires inside that
    // loop and closes the dialog, so the call returns and the noted AllRows can be checked.
    jev::ShowExportToXlsDialog(*w, [&](jev::TfrmExpXls &dlg) {
        allRows = dlg.AllRows;
        QTimer::singleShot(0, &dlg, &QDialog::reject);
    });
    EXPECT_FALSE(allRows);
    // Every row selected: no question, all rows.
    w->ElTrEvs->selectAll();
    // The number of boxes so far is kept, so that an unchanged size afterwards proves there was no
    // question. No answer is queued for the same reason.
    const size_t asked = boxes.lines.size();
    jev::ShowExportToXlsDialog(*w, [&](jev::TfrmExpXls &dlg) {
        allRows = dlg.AllRows;
        QTimer::singleShot(0, &dlg, &QDialog::reject);
    });
    EXPECT_TRUE(allRows);
    EXPECT_EQ(boxes.lines.size(), asked);
}

// ---- report ----

TEST_F(Exports, ReportWithAndWithoutGroups) {
    auto w = open();
    ASSERT_FALSE(w->StartAborted);
    showColumns(*w, {jev::colTime, jev::colText, jev::colAckTime});
    // A width unlike the default shows that the report takes it from the list. The number and time
    // columns come first, so the text is column 2 of the sheet.
    w->ElTrEvs->header()->resizeSection(jev::colText, 200);

    w->Settings.PrintGrps = true;
    ASSERT_TRUE(jev::GenerateEventsReport(*w));
    // Each run fills this same workbook of the main window, so the reference stays good across the
    // second report; its sheets are fetched again after that run.
    rp::Workbook &wb = w->vgrWorkbook;
    ASSERT_EQ(wb.worksheetCount(), 2);
    EXPECT_EQ(wb.worksheet(0).title(), "Группы");
    EXPECT_EQ(wb.worksheet(1).title(), "События");
    // Sizes are in tenths of a millimetre: 2100 by 2970 is A4 upright.
    EXPECT_EQ(wb.worksheet(0).page().width, 2100);
    EXPECT_EQ(wb.worksheet(0).page().height, 2970);
    EXPECT_EQ(wb.worksheet(1).page().width, 2970) << "events are landscape on A4";
    const QStringList groups = dump(wb.worksheet(0));
    EXPECT_EQ(groups.join('\n').toStdString(),
              QStringList({"", "Сервер", "|№ гр.|Описание группы", "|1|СДД - запуск/останов", "|2|СДД - лог работы",
                           "Технология", "|№ гр.|Описание группы", "|3|Журнал событий контроллеров", "|4|Алармы",
                           "|5|Сообщения"})
                  .join('\n')
                  .toStdString());
    const QStringList events = dump(wb.worksheet(1));
    // Each date forms a block of date line, header, its events and a closing count. The newest
    // date comes first, and the counts 1 and 6 add up to the seven rows of the list.
    EXPECT_EQ(events.join('\n').toStdString(),
              QStringList({"", "|Дата: |01.04.2024", " № гр.|Время|Текст|Время квитирования",
                           "1|00:00:00|Останов сервера", "|Событий: |1", "", "|Дата: |31.03.2024",
                           " № гр.|Время|Текст|Время квитирования", "5|13:00:00|Сообщение оператору",
                           "4|12:00:00|Аларм второй БД|31.03.2024 12:05:00", "3|10:00:00|Уставка изменена",
                           "4|09:00:00|Температура выше нормы|01.04.2024 08:00:00", "2|06:30:15|Опрос станции",
                           "1|00:00:00|Запуск сервера", "|Событий: |6"})
                  .join('\n')
                  .toStdString());
    // The text column keeps the list's width.
    EXPECT_EQ(wb.worksheet(1).columnWidth(2), rp::units::pixelsToTwips(200));

    // Without groups, A3 and milliseconds; a group not checked on the way.
    w->Settings.PrintGrps = false;
    // This format gives 2970 by 4200, which is A3 upright, whereas the A4 events sheet lies on its
    // side.
    w->Settings.PrintFormat = 1;
    // Milliseconds are switched in the main window, and the report follows: 06:30:15 becomes
    // 06:30:15.250.
    w->MShowMsec->setChecked(true);
    ASSERT_TRUE(jev::GenerateEventsReport(*w));
    ASSERT_EQ(wb.worksheetCount(), 1);
    const rp::Worksheet &only = wb.worksheet(0);
    EXPECT_EQ(only.title(), "События");
    EXPECT_EQ(only.page().width, 2970);
    EXPECT_EQ(only.page().height, 4200);
    const QStringList plain = dump(only);
    // Guards the fixed indexes below. Rows 0 to 4 are the blank line, date, header, one event and
    // count; 5 to 7 are blank, date and header again; the second day's events start at 8, so its
    // fourth is row 11 and its fifth is row 12.
    ASSERT_GE(plain.size(), 13);
    EXPECT_EQ(plain[2], "Время|Текст|Время квитирования") << "the first column is the first list column";
    EXPECT_EQ(plain[3], "00:00:00.000|Останов сервера");
    EXPECT_EQ(plain[12], "06:30:15.250|Опрос станции");
    EXPECT_EQ(plain[11], "09:00:00.000|Температура выше нормы|01.04.2024 08:00:00.000");
}

TEST_F(Exports, ReportCountsTheRowsOfEachDateGroup) {
    auto w = open();
    ASSERT_FALSE(w->StartAborted);
    // Column C holds the user, empty in all rows but one.
    w->Settings.PrintGrps = true;
    showColumns(*w, {jev::colText, jev::colUser, jev::colParamTime});
    ASSERT_TRUE(jev::GenerateEventsReport(*w));
    QStringList rows = dump(w->vgrWorkbook.worksheet(1));
    EXPECT_EQ(rows.filter("Событий: ").join(','), "|Событий: |1,|Событий: |6");
    // The count stays a live formula over the day's rows.
    const rp::Worksheet &ws = w->vgrWorkbook.worksheet(1);
    const int last = ws.rangeIndexAt(2, ws.lastRow());
    // Rows 9 to 14 are the six events of the second day. ROWS measures the height of the area and
    // not its contents, so the mostly empty user column in C does not lower the count.
    EXPECT_EQ(ws.range(last).value.formula(), "=ROWS(C9:C14)");

    // Sorted by the parameter time, one day falls into two date groups, each with its own count.
    w->ElTrEvs->sortByColumn(jev::colParamTime, Qt::DescendingOrder);
    ASSERT_TRUE(jev::GenerateEventsReport(*w));
    rows = dump(w->vgrWorkbook.worksheet(1));
    // A block ends when the date changes from one row to the next; equal dates further down are
    // not gathered. The event of 1 April now stands between two runs of 31 March, which gives
    // three blocks with 1 + 1 + 5 = 7 rows.
    EXPECT_EQ(rows.filter("|Дата: |").join(','), "|Дата: |31.03.2024,|Дата: |01.04.2024,|Дата: |31.03.2024")
        << rows.join('\n').toStdString();
    EXPECT_EQ(rows.filter("Событий: ").join(','), "|Событий: |1,|Событий: |1,|Событий: |5");

    // A PDF of the report, its first page rendered to PNG for a person to look at.
    const QString pdf = QString::fromStdString(dir_.file("report.pdf"));
    rp::PrintEngine engine("Печать событий");
    engine.setOutputFileName(pdf);
    QString error;
    ASSERT_TRUE(engine.printWorkbook(w->vgrWorkbook, &error)) << error.toStdString();
    const QString png = QString::fromStdString(testing_support::binDir() + "/../screenshots/jevents_report_page");
    // The folder is made first, since pdftoppm writes into an existing one.
    QDir().mkpath(QFileInfo(png).path());
    int code = 0;
    // Renders page 2 alone, where the events sheet begins after the groups sheet. With -singlefile
    // no page number is added to the name, so the picture is found as the given path plus ".png".
    const QString out = runProgram("pdftoppm", {"-png", "-r", "60", "-f", "2", "-l", "2", "-singlefile", pdf, png}, &code);
    ASSERT_EQ(code, 0) << out.toStdString();
    QImage page(png + ".png");
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(page.width(), page.height()) << "the events sheet is landscape";
}

TEST_F(Exports, ReportErrorLeavesTheWorkbookEmpty) {
    auto w = open();
    ASSERT_FALSE(w->StartAborted);
    // A good report comes first, so that the empty workbook at the end is the result of the
    // failure and not just its starting state.
    ASSERT_TRUE(jev::GenerateEventsReport(*w));
    ASSERT_GT(w->vgrWorkbook.worksheetCount(), 0);
    jev::TfrmRpGenerate dlg(*w, true, w.get());
    // A template the engine refuses: a group-by field the data set does not have.
    dlg.vgrReportTemplate.worksheet(1).setBandGroupBy(0, "DSEvents.Nope");
    BoxLog boxes;
    // Runs the filling step directly on the altered template; the error is caught there, shown in
    // a box and reflected in Result.
    dlg.FillReportData();
    EXPECT_FALSE(dlg.Result);
    EXPECT_TRUE(boxes.has("Ошибка!: Ошибка при генерации отчёта:\n")) << ::testing::PrintToString(boxes.lines);
    EXPECT_EQ(w->vgrWorkbook.worksheetCount(), 0);
}

// ---- preview ----

class Preview : public Exports {
  protected:
    // A fatal assertion in SetUp makes gtest skip the test body, so the tests below can use both
    // windows without checking them again.
    void SetUp() override {
        w_ = open();
        ASSERT_FALSE(w_->StartAborted);
        w_->Settings.PrintGrps = true;
        ASSERT_TRUE(jev::GenerateEventsReport(*w_));
        preview_ = std::make_unique<jev::TfrmPreviewEvs>(*w_, w_.get());
        // Keeps the exports from starting a real program; a test that cares about opening sets its
        // own function.
        preview_->OpenFile = [](const QString &) { return true; };
        preview_->show();
        // Lets the pending show and layout events run, so that page count and status text are
        // settled before the first check.
        QApplication::processEvents();
    }
    void TearDown() override {
        // The preview refers to the main window and is its child in Qt, so it has to go first. If
        // the main window went first, it would delete the preview, and the unique_ptr would then
        // delete it a second time.
        preview_.reset();
        w_.reset();
    }
    QString status() const { return preview_->StatusBar->currentMessage(); }
    std::unique_ptr<TfrmJEvsMain> w_;
    std::unique_ptr<jev::TfrmPreviewEvs> preview_;
};

TEST_F(Preview, ToolBarStatusAndScaleBox) {
    jev::TfrmPreviewEvs &p = *preview_;
    rp::WorkbookPreview &v = *p.vgrWorkbookPreview;
    EXPECT_EQ(p.windowTitle(), "Предварительный просмотр событий");
    EXPECT_EQ(p.actZoomInTool->toolTip(), "Инструмент Увеличть");
    ASSERT_EQ(v.activeWorksheet(), 0);
    // Three categories over few rows: the groups sheet has one page.
    EXPECT_EQ(status(), QString("Страница 1 из %1").arg(v.pageCount()));
    EXPECT_TRUE(p.actPrint->isEnabled());
    EXPECT_TRUE(p.actEditPageParams->isEnabled());
    EXPECT_TRUE(p.actExpXls->isEnabled());
    EXPECT_FALSE(p.actFirstPage->isEnabled());
    EXPECT_FALSE(p.actPriorPage->isEnabled());
    EXPECT_TRUE(p.actNoneTool->isChecked());
    EXPECT_TRUE(p.actZoom100Percent->isChecked());
    EXPECT_EQ(p.CBoxScalePercent->currentText(), "100%");
    // Page set-up works on the active sheet's page.
    int setups = 0;
    // Replaces the page set-up dialog. The page properties are a copy, so the change takes effect
    // only when it is set back on the sheet.
    p.PageSetup = [&] {
        ++setups;
        rp::PageProperties page = v.activeSheet()->page();
        page.setOrientation(rp::Orientation::Landscape);
        v.activeSheet()->setPage(page);
        return true;
    };
    p.actEditPageParams->trigger();
    EXPECT_EQ(setups, 1);
    // Read through the main window's workbook, which shows that the preview edits that very object
    // and not a copy of its own.
    EXPECT_EQ(w_->vgrWorkbook.worksheet(0).page().orientation(), rp::Orientation::Landscape);

    // Enough rows for several pages: the events sheet at a big scale of its own paper.
    rp::Worksheet &events = w_->vgrWorkbook.worksheet(1);
    // 380 extra rows make the sheet long enough for at least three pages, so that there is a page
    // with neighbours on both sides.
    for (int r = 20; r < 400; ++r)
        events.setCellValue(1, r, rp::CellValue::string(QString("строка %1").arg(r)));
    v.setActiveWorksheet(1);
    QApplication::processEvents();
    const int pages = v.pageCount();
    ASSERT_GE(pages, 3);
    EXPECT_EQ(status(), QString("Страница 1 из %1").arg(pages));
    EXPECT_TRUE(p.actNextPage->isEnabled());
    EXPECT_TRUE(p.actLastPage->isEnabled());
    QTest::keyClick(&p, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(status(), QString("Страница 2 из %1").arg(pages));
    EXPECT_TRUE(p.actPriorPage->isEnabled());
    p.actLastPage->trigger();
    // QString::arg fills every place that bears the same number, so one value gives both the
    // current page and the total.
    EXPECT_EQ(status(), QString("Страница %1 из %1").arg(pages));
    EXPECT_FALSE(p.actNextPage->isEnabled());
    EXPECT_FALSE(p.actLastPage->isEnabled());
    QTest::keyClick(&p, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(status(), QString("Страница %1 из %2").arg(pages - 1).arg(pages));
    p.actFirstPage->trigger();
    EXPECT_EQ(status(), QString("Страница 1 из %1").arg(pages));

    // Scale modes press their own button.
    p.actZoomWholePage->trigger();
    EXPECT_TRUE(p.actZoomWholePage->isChecked());
    EXPECT_FALSE(p.actZoom100Percent->isChecked());
    // The box shows the scale without decimals, so the computed value is rounded the same way.
    EXPECT_EQ(p.CBoxScalePercent->currentText(), QString::number(v.scalePercent(), 'f', 0) + "%");
    // Tools and scale modes are checked separately: choosing the hand releases the arrow tool's
    // button and sets the mouse tool of the view.
    p.actHandTool->trigger();
    EXPECT_TRUE(p.actHandTool->isChecked());
    EXPECT_FALSE(p.actNoneTool->isChecked());
    EXPECT_EQ(v.mouseTool(), rp::WorkbookPreview::ToolHand);

    // The scale box: a number and Enter zooms; a number with a percent sign changes nothing.
    QLineEdit *edit = p.CBoxScalePercent->lineEdit();
    // With the old text selected, the typed digits replace it instead of being added to "100%" or
    // the like.
    edit->selectAll();
    QTest::keyClicks(edit, "150");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(v.scaleMode(), rp::WorkbookPreview::ScalePercent);
    EXPECT_DOUBLE_EQ(v.scalePercent(), 150);
    EXPECT_EQ(p.CBoxScalePercent->currentText(), "150%");
    EXPECT_TRUE(p.isVisible()) << "Enter does not close the window";
    p.actZoomPageWidth->trigger();
    // The page-width scale is remembered so that the rejected entry can be shown to leave both the
    // mode and the number as they were.
    const double width = v.scalePercent();
    edit->selectAll();
    QTest::keyClicks(edit, "150%");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(v.scaleMode(), rp::WorkbookPreview::ScalePageWidth);
    EXPECT_DOUBLE_EQ(v.scalePercent(), width);
    testing_support::grabToPng(&p, "jevents_preview");

    // The settings are kept under "PreviewForm" and come back.
    p.actZoomTwoPages->trigger();
    // Escape closes the window, and closing is what stores the settings read back below.
    QTest::keyClick(&p, Qt::Key_Escape);
    EXPECT_FALSE(p.isVisible());
    platform::RegistryKey key(QString(jev::kRegistryKey) + "\\PreviewForm");
    // The default of -1 is no valid mode here, so a missing value cannot pass for a stored one.
    EXPECT_EQ(key.readInteger("ScaleMode", -1), rp::WorkbookPreview::ScaleTwoPages);
    EXPECT_TRUE(key.readBool("actZoomTwoPages.Checked"));
    EXPECT_TRUE(key.contains("Placement"));
    // A second window built while the first is merely hidden has to take its mode from the
    // registry.
    jev::TfrmPreviewEvs again(*w_, w_.get());
    EXPECT_EQ(again.vgrWorkbookPreview->scaleMode(), rp::WorkbookPreview::ScaleTwoPages);
    EXPECT_TRUE(again.actZoomTwoPages->isChecked());
}

TEST_F(Preview, ExportsWrittenAndReadBack) {
    jev::TfrmPreviewEvs &p = *preview_;
    BoxLog boxes;
    QString chosen;
    // Replaces the file dialog. The name is captured by reference, so assigning chosen before each
    // command decides where that export goes.
    p.ChooseFile = [&](jev::TfrmPreviewEvs::ExportKind) { return chosen; };
    // Spreadsheet.
    chosen = QString::fromStdString(dir_.file("Events.xls"));
    // Answers the question whether to open the file, which follows a successful export.
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    p.actExpXls->trigger();
    EXPECT_TRUE(boxes.has("Успешный экспорт событий в файл '" + chosen.toStdString() + "x'.\nОткрыть полученный файл?"))
        << ::testing::PrintToString(boxes.lines);
    const QJsonObject x = readXlsx(chosen + "x");
    EXPECT_EQ(x["sheets"].toArray(), (QJsonArray{"Группы", "События"}));
    EXPECT_EQ(x["data"]["События"]["cells"]["B2"].toArray()[0].toString(), "Дата: ");
    // HTML.
    chosen = QString::fromStdString(dir_.file("Events.htm"));
    platform::queueMessageAnswer(platform::MessageAnswer::Yes);
    QString opened;
    p.OpenFile = [&](const QString &f) {
        opened = f;
        return true;
    };
    p.actExpHtml->trigger();
    EXPECT_EQ(opened, chosen) << "Yes opens the file";
    const std::string html = platform::readFile(chosen.toStdString()).value_or("");
    EXPECT_NE(html.find("Температура выше нормы"), std::string::npos);
    EXPECT_NE(html.find("<table"), std::string::npos);
    // Text, with a merged range on the events sheet and the events sheet shown.
    rp::Workbook &wb = w_->vgrWorkbook;
    // Column 4, row 0 is E1, and the merge that follows spans E1 to G1.
    wb.worksheet(1).setCellValue(4, 0, rp::CellValue::string("слито"));
    ASSERT_TRUE(wb.worksheet(1).merge(rp::Rect{4, 0, 6, 0}));
    p.vgrWorkbookPreview->setActiveWorksheet(1);
    chosen = QString::fromStdString(dir_.file("Events.txt"));
    platform::queueMessageAnswer(platform::MessageAnswer::No);
    p.actExpTxt->trigger();
    const std::string text = platform::readFile(chosen.toStdString()).value_or("");
    // The four empty cells A to D give one tab each before the text, and the covered cells F and G
    // add nothing after it. The file is in code page 1251, so the expected text is converted
    // before the search.
    EXPECT_NE(text.find(platform::toCp1251("\t\t\t\tслито\r\n")), std::string::npos)
        << "a merged text stands once\n" << platform::fromCp1251(text);
    EXPECT_NE(text.find(platform::toCp1251("\tДата: \t01.04.2024\r\n")), std::string::npos) << "an empty cell adds a tab";
    // Text of the groups sheet is found as well, although the events sheet is the active one: the
    // export covers the whole workbook.
    EXPECT_NE(text.find(platform::toCp1251("Сервер\r\n\t№ гр.\tОписание группы\r\n")), std::string::npos);
    EXPECT_EQ(p.vgrWorkbookPreview->activeWorksheet(), 1) << "the same sheet as before";
    // The export must leave the merge in the workbook as it was, since the same workbook is still
    // shown and printed.
    EXPECT_EQ(wb.worksheet(1).mergedRangesMeeting(rp::Rect{4, 0, 6, 0}).size(), 1u) << "merges intact";
}

TEST_F(Preview, AFailedTextExportReloadsTheWorkbook) {
    jev::TfrmPreviewEvs &p = *preview_;
    rp::Workbook &wb = w_->vgrWorkbook;
    // The merge is there to be lost: if the failed export left the workbook changed, the count of
    // merged ranges below would show it.
    ASSERT_TRUE(wb.worksheet(1).merge(rp::Rect{4, 0, 6, 0}));
    p.vgrWorkbookPreview->setActiveWorksheet(1);
    const QString bad = QString::fromStdString(dir_.file("нет/Events.txt"));
    p.ChooseFile = [&](jev::TfrmPreviewEvs::ExportKind) { return bad; };
    BoxLog boxes;
    // No answer is queued, because a failed export must not get as far as the question about
    // opening the file.
    p.actExpTxt->trigger();
    EXPECT_TRUE(boxes.has("Ошибка!: Ошибка при экспорте событий в текстовый файл:\n"))
        << ::testing::PrintToString(boxes.lines);
    EXPECT_FALSE(boxes.has("Успешный экспорт"));
    EXPECT_EQ(wb.worksheet(1).mergedRangesMeeting(rp::Rect{4, 0, 6, 0}).size(), 1u);
    EXPECT_EQ(p.vgrWorkbookPreview->activeWorksheet(), 1);
    EXPECT_EQ(wb.worksheetCount(), 2);
}

TEST_F(Preview, PrintTheCurrentPageOrTheWholeReportToPdf) {
    jev::TfrmPreviewEvs &p = *preview_;
    // The engine belongs to the main window and is used by both print commands, so range and
    // copies set here apply to whichever prints next.
    rp::PrintEngine &engine = w_->vgrPrintEngine;
    EXPECT_EQ(engine.documentTitle(), "Печать событий");
    const QString pdf = QString::fromStdString(dir_.file("print.pdf"));
    int setups = 0;
    // Stands in for the print dialog: it sends the output to a PDF and returns true to go ahead.
    p.PrintSetup = [&] {
        ++setups;
        engine.setOutputFileName(pdf);
        return true;
    };
    // Counts pages with pdfinfo by reading the number after "Pages:", whose length is the 6 that
    // is skipped. The result is -1 when there is no such line, which no expected count can equal.
    auto pdfPages = [&] {
        int code = 0;
        const QString info = runProgram("pdfinfo", {pdf}, &code);
        const int at = static_cast<int>(info.indexOf("Pages:"));
        return at < 0 ? -1 : info.mid(at + 6).section('\n', 0, 0).trimmed().toInt();
    };
    engine.properties().range = rp::PrintRange::CurrentPage;
    engine.properties().copies = 2;
    p.actPrint->trigger();
    EXPECT_EQ(setups, 1);
    // One page times two copies gives two pages in the file.
    EXPECT_EQ(pdfPages(), 2) << "the current page once per copy";
    engine.properties().range = rp::PrintRange::All;
    engine.properties().copies = 1;
    QTest::keyClick(&p, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(setups, 2);
    EXPECT_EQ(pdfPages(), rp::workbookPageCount(w_->vgrWorkbook));
    // Declined set-up: nothing printed.
    QFile::remove(pdf);
    p.PrintSetup = [] { return false; };
    p.actPrint->trigger();
    EXPECT_FALSE(QFile::exists(pdf));

    // The main window's print command: the report, the set-up, the whole workbook.
    preview_.reset();
    // The PDF was removed above and not printed again, so a right page count now can only come
    // from this command.
    w_->PrintSetup = [&] {
        engine.setOutputFileName(pdf);
        return true;
    };
    w_->MPrint->trigger();
    EXPECT_EQ(pdfPages(), rp::workbookPageCount(w_->vgrWorkbook));
}

TEST_F(Preview, TheMainWindowsPreviewCommand) {
    preview_.reset();
    bool shown = false;
    // The command opens its own modal preview, so the check is done from inside its event loop;
    // the fixture's preview was closed beforehand to leave a single one.
    jev_test::ModalDriver driver([&](QWidget *top) {
        auto *p = qobject_cast<jev::TfrmPreviewEvs *>(top);
        if (!p)
            return false;
        // Compares addresses: the preview must show the main window's own workbook, already filled
        // with at least one page.
        shown = p->vgrWorkbookPreview->workbook() == &w_->vgrWorkbook && p->vgrWorkbookPreview->pageCount() > 0;
        // Ends the modal loop; without it the trigger below would not return.
        p->reject();
        return true;
    });
    EXPECT_TRUE(w_->MPreview->isEnabled());
    w_->MPreview->trigger();
    EXPECT_TRUE(driver.fired());
    EXPECT_TRUE(shown);
}

} // namespace
