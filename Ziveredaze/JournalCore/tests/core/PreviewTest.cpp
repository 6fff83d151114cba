// The journals' print preview over a workbook of the report layer: status, zoom box, stored
// settings under both keys, the three exports read back and the current page printed to PDF.
#include "Preview.h"
#include "Screenshot.h"

#include "BuildProfile.h"

#include "Platform/Cp1251.h"
#include "Platform/Report/PrintEngine.h"
#include "Platform/Report/Workbook.h"
#include "Platform/Report/WorkbookPreview.h"
#include "Platform/Settings.h"

#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace rp = platform::report;

namespace {

// Arguments go to the program as a list with no shell between, so paths with spaces or Cyrillic
// letters need no quoting. Standard error is appended after standard output, which puts a script's
// traceback into the text a failed check prints.
std::string run(const QString &program, const QStringList &args, int *code = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (code)
        *code = p.exitCode();
    return (p.readAllStandardOutput() + p.readAllStandardError()).toStdString();
}

// The marker keeps a file that cannot be opened apart from an empty one. No text mode is set, so
// line ends reach the comparison as they are stored.
std::string readAll(const QString &file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<unreadable>");
}

// Messages of the export caught, answering No (or what the test asks).
struct Messages {
    Messages() {
        // The hook sits in the shared build profile and holds this object's address, so the object
        // has to stay in place while it is installed. The answer is read when a box comes up, not
        // here, so a test may change it between two exports.
        journaldb::buildProfile().messageBox = [this](const std::string &text, const std::string &caption, int) {
            lines.push_back(caption + ": " + text);
            return answer;
        };
    }
    // Resets the hook to empty instead of bringing back an earlier one, so two of these must not
    // overlap in life.
    ~Messages() { journaldb::buildProfile().messageBox = nullptr; }
    std::vector<std::string> lines;
    int answer = journaldb::IdNo;
};

// A journal printout: a title over three columns, rows enough for several pages.
void fill(rp::Workbook &wb, int rows) {
    // Cells are addressed column first, then row. Row 0 holds the title and record r lies in row
    // r, so 300 rows give records 1 to 299.
    rp::Worksheet &ws = wb.addWorksheet();
    ws.setTitle("Журнал смены");
    ws.setCellValue(0, 0, rp::CellValue::string("Журнал смены"));
    ws.merge(rp::Rect{0, 0, 2, 0});
    for (int r = 1; r < rows; ++r) {
        ws.setCellValue(0, r, rp::CellValue::integer(r));
        ws.setCellValue(1, r, rp::CellValue::string(QString("Запись %1").arg(r)));
        ws.setCellValue(2, r, rp::CellValue::string("Петров П.П."));
    }
}

} // namespace

TEST(JournalPreview, TextExportEdgeCases) {
    struct C {
        const char *name;
        std::function<void(rp::Worksheet &)> make;
        std::string line;
    };
    const C cases[] = {
        {"hidden column",
         [](rp::Worksheet &ws) {
             ws.setCellValue(0, 0, rp::CellValue::string("a"));
             ws.setCellValue(2, 0, rp::CellValue::string("b"));
             ws.setCellValue(1, 0, rp::CellValue::string("скрыто"));
             // Width 0 is what hides the column: its text must vanish together with its separator,
             // giving "a;b" and not "a;;b".
             ws.setColumnWidth(1, 0);
             // This cell stretches the sheet to five columns and two rows. The expected text shows
             // that trailing empty cells leave no separators, while the empty second row still
             // gets its line end.
             ws.setCellValue(4, 1, rp::CellValue::string("")); // two empty cells at the end
         },
         "a;b\r\n\r\n"},
        {"leading empties", [](rp::Worksheet &ws) { ws.setCellValue(2, 0, rp::CellValue::string("c")); }, ";;c\r\n"},
        {"merged",
         [](rp::Worksheet &ws) {
             ws.setCellValue(0, 0, rp::CellValue::string("x"));
             // The merge covers columns 0 to 2 and its covered cells still count as fields, so
             // three separators stand between x and y.
             ws.merge(rp::Rect{0, 0, 2, 0});
             ws.setCellValue(3, 0, rp::CellValue::string("y"));
         },
         "x;;;y\r\n"},
        {"quoted",
         [](rp::Worksheet &ws) {
             // Three reasons for quoting, one per cell: the separator, a quote, which is also
             // doubled, and a line break, which stays a bare \n inside the field while the row
             // ends in \r\n.
             ws.setCellValue(0, 0, rp::CellValue::string("a;b"));
             ws.setCellValue(1, 0, rp::CellValue::string("say \"hi\""));
             ws.setCellValue(2, 0, rp::CellValue::string("two\nlines"));
         },
         "\"a;b\";\"say \"\"hi\"\"\";\"two\nlines\"\r\n"},
    };
    QTemporaryDir dir;
    Messages boxes;
    for (const C &c : cases) {
        SCOPED_TRACE(c.name);
        rp::Workbook wb;
        c.make(wb.addWorksheet());
        rp::PrintEngine engine;
        TfrmPreview p(wb, engine, TfrmPreview::Store::Journals);
        // Into a folder that is not there yet.
        const QString file = dir.filePath(QString("new folder/%1.csv").arg(c.name));
        // Takes the place of the file dialog and checks on the way that the text action asks for
        // the text kind.
        p.ChooseFile = [&](TfrmPreview::ExportKind k) {
            EXPECT_EQ(k, TfrmPreview::ExportKind::Txt);
            return file;
        };
        boxes.lines.clear();
        p.actExpTxt->trigger();
        // Compared byte for byte in code page 1251, so line ends and quoting count as well.
        EXPECT_EQ(readAll(file), platform::toCp1251(c.line));
        // Stops the test here if the count is wrong, because the next line indexes the first
        // message.
        ASSERT_EQ(boxes.lines.size(), 1u);
        EXPECT_EQ(boxes.lines[0], "Внимание!: Успешный экспорт в файл '" + file.toStdString() + "'.\nОткрыть полученный файл?");
        if (std::string(c.name) == "merged")
            EXPECT_EQ(wb.worksheet(0).mergedRangesMeeting(rp::Rect{0, 0, 2, 0}).size(), 1u) << "merges intact";
    }
    // A file that cannot be written: the message with the prefix, no success.
    rp::Workbook wb;
    fill(wb, 3);
    rp::PrintEngine engine;
    TfrmPreview p(wb, engine, TfrmPreview::Store::Journals);
    // An ordinary file stands where the export path needs a folder, so neither making the folder
    // nor opening the target can succeed.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    p.ChooseFile = [&](TfrmPreview::ExportKind) { return dir.filePath("file/under a file.csv"); };
    boxes.lines.clear();
    p.actExpTxt->trigger();
    ASSERT_EQ(boxes.lines.size(), 1u);
    // A search backwards from position 0 can match only at the start, so this tests the prefix and
    // leaves the rest of the message open.
    EXPECT_EQ(boxes.lines[0].rfind("Ошибка!: Ошибка при экспорте в текстовый файл:\n", 0), 0u) << boxes.lines[0];
}

TEST(JournalPreview, StatusZoomAndSettingsUnderBothKeys) {
    rp::Workbook wb;
    fill(wb, 300);
    rp::PrintEngine engine;
    for (const TfrmPreview::Store store : {TfrmPreview::Store::Journals, TfrmPreview::Store::Hmi}) {
        SCOPED_TRACE(TfrmPreview::SettingsKey(store).toStdString());
        {
            // The inner block ends this preview's life before the key is read and a second preview
            // is built from it.
            TfrmPreview p(wb, engine, store);
            p.show();
            QApplication::processEvents();
            EXPECT_EQ(p.windowTitle().toStdString(), "Предварительный просмотр");
            EXPECT_EQ(p.CBoxScalePercent->count(), 0);
            EXPECT_EQ(p.actPrint->text().toStdString(), "Печать...");
            EXPECT_EQ(p.actPrint->toolTip().toStdString(), "Печать");
            EXPECT_EQ(p.actPrint->shortcut(), QKeySequence("Ctrl+P"));
            EXPECT_EQ(p.actExpXls->toolTip().toStdString(), "Экспортировать в файл Microsoft Excel");
            EXPECT_EQ(p.actZoomInTool->toolTip().toStdString(), "Инструмент Увеличть");
            rp::WorkbookPreview &v = *p.vgrWorkbookPreview;
            ASSERT_GE(v.pageCount(), 5);
            QTest::keyClick(&p, Qt::Key_Right, Qt::ControlModifier);
            EXPECT_EQ(p.StatusBar->currentMessage().toStdString(), "Страница 2 из " + std::to_string(v.pageCount()));
            // Leaves percent mode first, so the typed number has to bring it back.
            p.actZoomWholePage->trigger();
            QLineEdit *edit = p.CBoxScalePercent->lineEdit();
            edit->selectAll();
            QTest::keyClicks(edit, "150");
            QTest::keyClick(edit, Qt::Key_Return);
            EXPECT_EQ(v.scaleMode(), rp::WorkbookPreview::ScalePercent);
            EXPECT_DOUBLE_EQ(v.scalePercent(), 150);
            // The action is checked at 150 percent too: its mark stands for the percent mode, not
            // for the value 100.
            EXPECT_TRUE(p.actZoom100Percent->isChecked());
            EXPECT_EQ(p.CBoxScalePercent->currentText().toStdString(), "150%");
            p.actZoomPageWidth->trigger();
            const double width = v.scalePercent();
            edit->selectAll();
            // With the sign typed in, the entry is not taken: mode and scale stay as page width
            // set them. Only the bare number above was accepted, although the box itself displays
            // "150%".
            QTest::keyClicks(edit, "150%");
            QTest::keyClick(edit, Qt::Key_Return);
            EXPECT_EQ(v.scaleMode(), rp::WorkbookPreview::ScalePageWidth);
            EXPECT_DOUBLE_EQ(v.scalePercent(), width);
            testing_support::grabToPng(&p, store == TfrmPreview::Store::Hmi ? "JournalCore_Preview_hmi" : "JournalCore_Preview");
            // The last mode chosen before closing is the one expected in the key and in the next
            // preview.
            p.actZoomTwoPages->trigger();
            QTest::keyClick(&p, Qt::Key_Escape);
            EXPECT_FALSE(p.isVisible());
        }
        platform::RegistryKey key(TfrmPreview::SettingsKey(store));
        // The default of -1 shows up if the value was never written.
        EXPECT_EQ(key.readInteger("ScaleMode", -1), rp::WorkbookPreview::ScaleTwoPages);
        EXPECT_TRUE(key.readBool("actZoomTwoPages.Checked"));
        EXPECT_TRUE(key.contains("Placement"));
        // Never shown, so the stored mode must already be applied during construction.
        TfrmPreview again(wb, engine, store);
        EXPECT_EQ(again.vgrWorkbookPreview->scaleMode(), rp::WorkbookPreview::ScaleTwoPages);
        EXPECT_TRUE(again.actZoomTwoPages->isChecked());
    }
    // Written out in full because the loop above uses the same function for both sides and would
    // not notice a changed path.
    EXPECT_EQ(TfrmPreview::SettingsKey(TfrmPreview::Store::Journals).toStdString(), "Software\\VERAN\\Ziveredaze\\PreviewForm");
    EXPECT_EQ(TfrmPreview::SettingsKey(TfrmPreview::Store::Hmi).toStdString(),
              "Software\\Zolvar\\JVision\\JVMObjects\\Ziveredaze\\PreviewForm");
}

TEST(JournalPreview, SpreadsheetAndHtmlReadBack) {
    QTemporaryDir dir;
    rp::Workbook wb;
    fill(wb, 4);
    // Replaces the text of the last record with one that looks like a formula and holds markup
    // characters; both exports must give it back unchanged.
    wb.worksheet(0).setCellValue(1, 3, rp::CellValue::string("=1+1 <b>&"));
    rp::PrintEngine engine;
    TfrmPreview p(wb, engine, TfrmPreview::Store::Journals);
    Messages boxes;
    QString chosen;
    // Captures the variable by reference, so a new path assigned later serves the next export.
    p.ChooseFile = [&](TfrmPreview::ExportKind) { return chosen; };
    chosen = dir.filePath("Журнал.xlsx");
    p.actExpXls->trigger();
    ASSERT_EQ(boxes.lines.size(), 1u) << boxes.lines.front();
    int code = 0;
    // openpyxl gives None for the cells a merge covers and the script prints them as empty, hence
    // the title row "Журнал смены||".
    const std::string cells =
        run("/usr/bin/python3", {"-c",
                        "import openpyxl,sys\n"
                        "wb=openpyxl.load_workbook(sys.argv[1])\n"
                        "ws=wb.active\n"
                        "print(ws.title)\n"
                        "print([str(m) for m in ws.merged_cells.ranges])\n"
                        "for r in ws.iter_rows(values_only=True): print('|'.join('' if v is None else str(v) for v in r))",
                        chosen},
            &code);
    EXPECT_EQ(code, 0) << cells;
    EXPECT_EQ(cells, "Журнал смены\n['A1:C1']\nЖурнал смены||\n1|Запись 1|Петров П.П.\n2|Запись 2|Петров П.П.\n"
                     "3|=1+1 <b>&|Петров П.П.\n");
    // HTML: escaped, parsed back.
    chosen = dir.filePath("Журнал.htm");
    QString opened;
    p.OpenFile = [&](const QString &f) {
        opened = f;
        return true;
    };
    // Yes leads the export on to the OpenFile hook; the spreadsheet export before it was answered
    // No.
    boxes.answer = journaldb::IdYes;
    p.actExpHtml->trigger();
    EXPECT_EQ(opened, chosen);
    // Collects one string per td, with a colspan put in front as "[3]". The parser turns entities
    // back into characters, so the text can be compared as it was entered.
    const std::string parsed = run("/usr/bin/python3", {"-c",
                                               "import html.parser,sys\n"
                                               "class P(html.parser.HTMLParser):\n"
                                               "  def __init__(s):\n"
                                               "    super().__init__(); s.cells=[]; s.span=''\n"
                                               "  def handle_starttag(s,t,a):\n"
                                               "    if t=='td': s.cells.append(''); s.span=dict(a).get('colspan','')\n"
                                               "    if t=='td' and s.span: s.cells[-1]='['+s.span+']'\n"
                                               "  def handle_data(s,d):\n"
                                               "    if s.cells: s.cells[-1]+=d\n"
                                               "p=P(); p.feed(open(sys.argv[1],encoding='utf-8').read()); print('|'.join(c.strip() for c in p.cells))",
                                               chosen});
    EXPECT_NE(parsed.find("|1|Запись 1|Петров П.П.|2|"), std::string::npos) << parsed;
    EXPECT_NE(readAll(chosen).find("colspan=\"3\""), std::string::npos);
    EXPECT_NE(parsed.find("=1+1 <b>&"), std::string::npos) << parsed;
    // Looks at the raw file, where the cell's markup must not stand as a real tag.
    EXPECT_EQ(readAll(chosen).find("<b>"), std::string::npos) << "escaped";
}

TEST(JournalPreview, CurrentPagePrintedToPdf) {
    QTemporaryDir dir;
    rp::Workbook wb;
    fill(wb, 300);
    rp::PrintEngine engine;
    TfrmPreview p(wb, engine, TfrmPreview::Store::Journals);
    p.show();
    QApplication::processEvents();
    ASSERT_GE(p.vgrWorkbookPreview->pageCount(), 3);
    const QString pdf = dir.filePath("page.pdf");
    // Stands in for the print setup dialog: it sets up the engine the preview was built on, sends
    // output to the PDF and returns true to go on.
    p.PrintSetup = [&] {
        engine.setAutoDefaultPrinter(false);
        engine.setOutputFileName(pdf);
        engine.properties().range = rp::PrintRange::CurrentPage;
        engine.properties().copies = 1;
        return true;
    };
    // Two steps from page 1 make page 3 current, which has to happen before printing because the
    // range is the current page.
    p.actNextPage->trigger();
    p.actNextPage->trigger();
    p.actPrint->trigger();
    int code = 0;
    const std::string info = run("pdfinfo", {pdf}, &code);
    ASSERT_EQ(code, 0) << info;
    // The line end in the pattern keeps a count such as 10 from passing as 1.
    EXPECT_NE(QString::fromStdString(info).indexOf(QRegularExpression("Pages:\\s+1\n")), -1) << info;
    // The page printed is the third: its first record lies past two pages' worth of rows.
    const QString text = QString::fromStdString(run("pdftotext", {pdf, "-"}));
    const QRegularExpressionMatch first = QRegularExpression("Запись (\\d+)").match(text);
    ASSERT_TRUE(first.hasMatch()) << text.toStdString();
    // With 6 pages, for example, 299 / 6 gives 49, so the first record must be above 98, while
    // page 2 would begin near 50. Rounding down and a partly filled last page both keep the bound
    // low.
    EXPECT_GT(first.captured(1).toInt(), 2 * (299 / p.vgrWorkbookPreview->pageCount())) << text.left(200).toStdString();
    // The singlefile option leaves the page number out of the name, so the result is exactly
    // page.png.
    run("pdftoppm", {"-png", "-r", "40", "-singlefile", pdf, dir.filePath("page")});
    EXPECT_TRUE(QFile::exists(dir.filePath("page.png")));
    // Puts the printed page beside the screenshot of the preview, under the same name with a
    // suffix.
    QFile::copy(dir.filePath("page.png"), QString::fromStdString(testing_support::grabToPng(&p, "JournalCore_Preview_print")) + ".pdfpage.png");
}
