// Paging and printing: the paginator's slices, and PDF files printed through QPrinter read back
// with poppler-utils (pdfinfo, pdftotext, pdftoppm).
#include "ReportFixtures.h"
#include "UiSupport.h"

#include "Platform/Report/PageRenderer.h"
#include "Platform/Report/Paginator.h"
#include "Platform/Report/PrintEngine.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <functional>
#include <gtest/gtest.h>

using namespace platform::report;
namespace fmt = platform::format;

namespace {

// rows x cols cells "r<row>c<col>", 20 x 64 pixel cells.
void fillGrid(Worksheet &ws, int rows, int cols) {
    Workbook::UpdateGuard guard(ws.workbook());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            ws.setCellValue(c, r, CellValue::string(QStringLiteral("r%1c%2").arg(r).arg(c)));
}

PageProperties paper(int width, int height) {
    PageProperties p;
    p.width = width;
    p.height = height;
    return p;
}

QString pdfPath(const QString &name) {
    return uitest::sampleFolder() + "/" + name + ".pdf";
}

// The visible rows of every page's slice, in page order, for the first column slice.
std::vector<int> rowsOfPages(const Worksheet &ws, const PageLayout &layout, std::vector<std::pair<int, int>> *slices) {
    std::vector<int> rows;
    for (int i = 0; i < layout.rowSlices; ++i) {
        const Rect &r = layout.pages[static_cast<std::size_t>(i)];
        if (slices)
            slices->emplace_back(r.top, r.bottom);
        for (int row = r.top; row <= r.bottom; ++row)
            if (ws.rowHeight(row) > 0)
                rows.push_back(row);
    }
    return rows;
}

} // namespace

// Page counts for A4 and A3, portrait and landscape, from the printed PDF (Qt writes whole points); pages go down the
// rows first, then across the columns. 200 rows of 20 px, 12 columns of 64 px (768 px), 10 mm margins: A4 portrait
// holds 52 rows and 11 columns, landscape 35 rows; A3 portrait 75 rows, landscape 52.
TEST(Printing, PageCountsForPaperAndOrientation) {
    struct Case {
        const char *name;
        int width, height;
        int pages, rowSlices, columnSlices;
        const char *size;
    } cases[] = {
        {"grid-a4-portrait", 2100, 2970, 8, 4, 2, "595 x 842 pts (A4)"},
        {"grid-a4-landscape", 2970, 2100, 6, 6, 1, "842 x 595 pts (A4)"},
        {"grid-a3-portrait", 2970, 4200, 3, 3, 1, "842 x 1191 pts (A3)"},
        {"grid-a3-landscape", 4200, 2970, 4, 4, 1, "1191 x 842 pts (A3)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Workbook wb;
        Worksheet &ws = wb.addWorksheet();
        fillGrid(ws, 200, 12);
        ws.setPage(paper(c.width, c.height));
        PageLayout layout = paginate(ws);
        EXPECT_EQ(layout.pageCount(), c.pages);
        EXPECT_EQ(layout.rowSlices, c.rowSlices);
        EXPECT_EQ(layout.columnSlices, c.columnSlices);

        PrintEngine engine(QStringLiteral("Печать рапорта"));
        engine.setOutputFileName(pdfPath(c.name));
        QString error;
        ASSERT_TRUE(engine.printWorkbook(wb, &error)) << error.toStdString();
        EXPECT_EQ(uitest::pdfPageCount(engine.outputFileName()), c.pages);
        EXPECT_EQ(uitest::pdfInfo(engine.outputFileName(), "Page size"), c.size);
        EXPECT_EQ(uitest::pdfInfo(engine.outputFileName(), "Title"), "Печать рапорта");
        // Page 2 continues the rows of page 1 in the first columns.
        const QString p1 = uitest::pdfPageText(engine.outputFileName(), 1);
        EXPECT_TRUE(p1.contains("r0c0")) << p1.left(200).toStdString();
        const int secondTop = layout.pages[1].top;
        EXPECT_TRUE(uitest::pdfPageText(engine.outputFileName(), 2).contains(QStringLiteral("r%1c0").arg(secondTop)));
        if (c.columnSlices > 1) {
            const QString across = uitest::pdfPageText(engine.outputFileName(), c.rowSlices + 1);
            EXPECT_TRUE(across.contains("r0c11")) << across.left(200).toStdString();
            EXPECT_FALSE(across.contains("r0c0 "));
        }
    }
}

// The events report of the viewer, formed with many dates: a date's header rows (kept with the
// next row) never end a page and its footer (kept with the previous row) never starts one, while
// plain slicing would have broken both rules.
TEST(Printing, EventsReportKeepsSectionsTogether) {
    fixtures::EventsReport report;
    for (int d = 0; d < 24; ++d) {
        const int events = 3 + (d * 7) % 19;
        for (int e = 0; e < events; ++e) {
            report.events.append();
            report.events.setValue("NGrp", CellValue::integer(1 + e % 3));
            report.events.setValue("Date", CellValue::dateTime(fmt::encodeDateTime(2024, 3, 1 + d)));
            report.events.setValue("Col2", CellValue::number(fmt::encodeDateTime(1899, 12, 30, e % 24, e, 0, 0)));
            report.events.setValue("Col7", CellValue::string(QStringLiteral("Событие %1 дня %2").arg(e).arg(d)));
            report.events.post();
        }
    }
    Workbook formed;
    ASSERT_TRUE(generate(report.request(formed)).ok());
    const Worksheet &ws = formed.worksheet(1);
    const SheetGeometry g(ws);
    const PageLayout layout = paginate(ws, g);
    ASSERT_GT(layout.rowSlices, 3);
    EXPECT_EQ(layout.columnSlices, 1);

    std::vector<std::pair<int, int>> slices;
    std::vector<int> printed = rowsOfPages(ws, layout, &slices);
    std::vector<int> visible;
    for (int r = 0; r <= ws.lastRow(); ++r)
        if (ws.rowHeight(r) > 0)
            visible.push_back(r);
    EXPECT_EQ(printed, visible); // every row once, in order
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const auto [top, bottom] = slices[i];
        if (i + 1 < slices.size()) {
            EXPECT_FALSE(ws.row(bottom).keepWithNext) << "a header ends page " << i + 1 << " at row " << bottom;
        }
        if (i > 0) {
            EXPECT_FALSE(ws.row(top).keepWithPrevious) << "a footer starts page " << i + 1 << " at row " << top;
        }
    }

    // Plain slicing of the same rows breaks the rules somewhere (the case is a real one).
    const double avail = layout.printable.height() / layout.scale;
    int broken = 0;
    double used = 0;
    int last = -1;
    for (int r : visible) {
        if (used + g.rowHeight(r) > avail) {
            broken += ws.row(last).keepWithNext || ws.row(r).keepWithPrevious;
            used = 0;
        }
        used += g.rowHeight(r);
        last = r;
    }
    EXPECT_GT(broken, 0);

    PrintEngine engine(QStringLiteral("Печать событий"));
    engine.setOutputFileName(pdfPath("events-report"));
    QString error;
    ASSERT_TRUE(engine.printWorkbook(formed, &error)) << error.toStdString();
    const int groupsPages = paginate(formed.worksheet(0)).pageCount();
    EXPECT_EQ(uitest::pdfPageCount(engine.outputFileName()), groupsPages + layout.pageCount());
    EXPECT_EQ(uitest::pdfInfo(engine.outputFileName(), "Title"), "Печать событий");
    // The groups sheet is portrait, the events sheet landscape: each page has its worksheet's paper.
    EXPECT_EQ(uitest::pdfInfo(engine.outputFileName(), "Page size", 1), "595 x 842 pts (A4)");
    EXPECT_EQ(uitest::pdfInfo(engine.outputFileName(), "Page size", groupsPages + 1), "842 x 595 pts (A4)");
    const QString firstEvents = uitest::pdfPageText(engine.outputFileName(), groupsPages + 1);
    EXPECT_TRUE(firstEvents.contains("Дата:")) << firstEvents.toStdString();
    EXPECT_TRUE(firstEvents.contains("01.02.2024"));
    EXPECT_TRUE(firstEvents.contains("08:00:01.005"));
    EXPECT_FALSE(uitest::pdfPageToPng(engine.outputFileName(), 1, 70, uitest::sampleFolder() + "/events-report-page1")
                     .isEmpty());
    EXPECT_FALSE(uitest::pdfPageToPng(engine.outputFileName(), groupsPages + 1, 70,
                                      uitest::sampleFolder() + "/events-report-events-page1")
                     .isEmpty());
}

// The report builder's and the journal print's fixture reports, formed and printed, for a person
// to open; the texts on paper are the displayed texts of the model.
TEST(Printing, FixtureReportsToPdf) {
    fixtures::BuilderReport builder;
    Workbook builderFormed;
    ASSERT_TRUE(generate(builder.request(builderFormed)).ok());
    fixtures::JournalPrint journal;
    Workbook journalFormed;
    ASSERT_TRUE(generate(journal.request(journalFormed)).ok());
    struct Case {
        const char *name;
        const Workbook &wb;
        std::vector<const char *> texts;
    } cases[] = {
        // The date-times are wider than their 64-pixel column: "#" as in a spreadsheet.
        {"builder-report", builderFormed, {"########", "11.26", "12.35", "Алгоритм \"Неизв1\" не найден", "13:00"}},
        {"journal-print",
         journalFormed,
         {"Примечание. Текст", "вторая строка", "Показания с 31.01.2024 по 29.02.2024"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PrintEngine engine(QStringLiteral("Оперативный журнал"));
        engine.setOutputFileName(pdfPath(c.name));
        QString error;
        ASSERT_TRUE(engine.printWorkbook(c.wb, &error)) << error.toStdString();
        ASSERT_EQ(uitest::pdfPageCount(engine.outputFileName()), workbookPageCount(c.wb));
        QString all;
        for (int p = 1; p <= workbookPageCount(c.wb); ++p)
            all += uitest::pdfPageText(engine.outputFileName(), p);
        for (const char *t : c.texts)
            EXPECT_TRUE(all.contains(QString::fromUtf8(t))) << t << "\n" << all.toStdString();
        EXPECT_FALSE(
            uitest::pdfPageToPng(engine.outputFileName(), 1, 70, uitest::sampleFolder() + "/" + c.name + "-page1")
                .isEmpty());
    }
}

// Rule 2: a row taller than a page gets a page of its own (clipped there), a keep-with chain longer
// than a page starts a page of its own and flows on; every row is printed once. Hidden rows and
// columns take no room; fit to the page width scales the columns onto one page.
TEST(Paginator, TallRowsChainsHiddenLinesAndFit) {
    struct Case {
        const char *name;
        std::function<void(Worksheet &)> build;
        std::vector<std::pair<int, int>> slices;
    } cases[] = {
        {"tall row in the middle",
         [](Worksheet &ws) {
             fillGrid(ws, 6, 2);
             ws.setRowHeight(3, units::pixelsToTwips(3000));
         },
         {{0, 2}, {3, 3}, {4, 5}}},
        {"tall first row",
         [](Worksheet &ws) {
             fillGrid(ws, 3, 2);
             ws.setRowHeight(0, units::pixelsToTwips(1500));
         },
         {{0, 0}, {1, 2}}},
        {"chain longer than a page",
         [](Worksheet &ws) {
             fillGrid(ws, 90, 2);
             for (int r = 10; r < 89; ++r) {
                 LineRecord rec = ws.row(r);
                 rec.keepWithNext = true;
                 ws.setRow(r, rec);
             }
         },
         {{0, 9}, {10, 61}, {62, 89}}},
        {"chain kept by keep-with-previous",
         [](Worksheet &ws) {
             fillGrid(ws, 60, 2);
             for (int r = 50; r <= 55; ++r) {
                 LineRecord rec = ws.row(r);
                 rec.keepWithPrevious = true;
                 ws.setRow(r, rec);
             }
         },
         {{0, 48}, {49, 59}}},
        {"hidden rows take no room",
         [](Worksheet &ws) {
             fillGrid(ws, 70, 2);
             for (int r = 10; r < 30; ++r)
                 ws.setRowHeight(r, 0);
         },
         {{0, 69}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Workbook wb;
        Worksheet &ws = wb.addWorksheet();
        c.build(ws);
        PageLayout layout = paginate(ws);
        std::vector<std::pair<int, int>> slices;
        std::vector<int> printed = rowsOfPages(ws, layout, &slices);
        EXPECT_EQ(slices, c.slices);
        std::vector<int> visible;
        for (int r = 0; r <= ws.lastRow(); ++r)
            if (ws.rowHeight(r) > 0)
                visible.push_back(r);
        EXPECT_EQ(printed, visible);
    }

    // Columns: a hidden column takes no room, fit to width puts 30 columns on one page.
    Workbook wb;
    Worksheet &ws = wb.addWorksheet();
    fillGrid(ws, 3, 30);
    EXPECT_EQ(paginate(ws).columnSlices, 3); // 11 + 11 + 8
    for (int c = 0; c < 8; ++c)
        ws.setColumnWidth(c, 0);
    EXPECT_EQ(paginate(ws).columnSlices, 2);
    PageProperties fit = ws.page();
    fit.fitToPageWidth = true;
    ws.setPage(fit);
    PageLayout fitted = paginate(ws);
    EXPECT_EQ(fitted.columnSlices, 1);
    EXPECT_NEAR(fitted.scale, fitted.printable.width() / (22 * 64.0), 1e-9);
    fit.fitToPageWidth = false;
    fit.scalePercent = 50;
    ws.setPage(fit);
    EXPECT_EQ(paginate(ws).columnSlices, 1);

    // An empty worksheet has one blank page.
    Workbook empty;
    empty.addWorksheet();
    EXPECT_EQ(paginate(empty.worksheet(0)).pageCount(), 1);
}

// The current page once per copy; collated and uncollated copies; a page range over the workbook.
TEST(Printing, CopiesCurrentPageAndRanges) {
    Workbook wb;
    Worksheet &ws = wb.addWorksheet();
    fillGrid(ws, 100, 3); // two pages of A4 portrait: rows 0-51 and 52-99
    ASSERT_EQ(paginate(ws).pageCount(), 2);
    QString error;

    PrintEngine engine(QStringLiteral("Печать рапорта"));
    engine.properties().copies = 3;
    engine.setOutputFileName(pdfPath("current-page"));
    ASSERT_TRUE(engine.printPage(wb, 0, 1, &error)) << error.toStdString();
    ASSERT_EQ(uitest::pdfPageCount(engine.outputFileName()), 3);
    for (int p = 1; p <= 3; ++p)
        EXPECT_TRUE(uitest::pdfPageText(engine.outputFileName(), p).contains("r52c0")) << p;
    EXPECT_FALSE(engine.printPage(wb, 0, 2, &error));

    struct Case {
        bool collate;
        PrintRange range;
        int from, to;
        std::vector<const char *> firstCells;
    } cases[] = {
        {true, PrintRange::All, 1, 1, {"r0c0", "r52c0", "r0c0", "r52c0"}},
        {false, PrintRange::All, 1, 1, {"r0c0", "r0c0", "r52c0", "r52c0"}},
        {true, PrintRange::PageRange, 2, 2, {"r52c0", "r52c0"}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        engine.properties() = PrintProperties{2, c.collate, c.range, c.from, c.to};
        engine.setOutputFileName(pdfPath(QStringLiteral("copies-%1").arg(n++)));
        ASSERT_TRUE(engine.printWorkbook(wb, &error)) << error.toStdString();
        ASSERT_EQ(uitest::pdfPageCount(engine.outputFileName()), static_cast<int>(c.firstCells.size()));
        for (std::size_t p = 0; p < c.firstCells.size(); ++p) {
            const QString text = uitest::pdfPageText(engine.outputFileName(), static_cast<int>(p) + 1);
            EXPECT_TRUE(text.trimmed().startsWith(c.firstCells[p])) << p << ": " << text.left(40).toStdString();
        }
    }

    // Without any printer the automatic choice fails with a reason instead of printing nowhere.
    if (!PrintEngine::printerInstalled()) {
        PrintEngine none;
        error.clear();
        EXPECT_FALSE(none.printWorkbook(wb, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

// The renderer draws styles, merges, wrap, borders and pictures the same onto an image and paper;
// system colours come from the fixed table unless a palette is given.
TEST(Renderer, StylesMergesBordersPicturesAndColours) {
    Workbook wb;
    Worksheet &ws = wb.addWorksheet();
    ws.setCellValue(0, 0, CellValue::string("Объединено"));
    ws.merge(Rect{0, 0, 2, 1});
    ws.modifyStyle(Rect{0, 0, 2, 1}, [](Style &s) {
        s.fill.backColor = platform::color::clYellow;
        s.hAlign = HAlignCenter;
        s.vAlign = VAlignCenter;
        s.font.bold = true;
        for (Border &b : s.borders) {
            b.width = 2;
            b.color = platform::color::clRed;
        }
    });
    ws.setCellValue(3, 0, CellValue::number(12.5));
    ws.modifyStyle(Rect::cell(3, 0), [](Style &s) { s.fill.backColor = platform::color::clBtnFace; });
    ASSERT_TRUE(ws.addPicture(1, 3, fixtures::pngBytes(30, 20, Qt::blue)));

    QImage img(400, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        renderRegion(p, ws, SheetGeometry(ws), Rect{0, 0, 4, 5}, QPointF(0, 0));
    }
    img.save(uitest::sampleFolder() + "/renderer-region.png");
    EXPECT_EQ(img.pixelColor(20, 35), QColor(Qt::yellow));         // inside the merged fill
    EXPECT_EQ(img.pixelColor(192, 20), QColor(Qt::red));           // its right border at x = 192
    EXPECT_EQ(img.pixelColor(64, 35), QColor(Qt::yellow));         // one fill across the merged cells
    EXPECT_EQ(img.pixelColor(200, 10), QColor(0xD4, 0xD0, 0xC8));  // button face from the fixed table
    EXPECT_EQ(img.pixelColor(64 + 10, 60 + 10), QColor(Qt::blue)); // picture at B4
    // The right-aligned number sits at the right of its cell.
    bool dark = false;
    for (int x = 240; x < 254; ++x)
        for (int y = 2; y < 18; ++y)
            dark = dark || img.pixelColor(x, y).lightness() < 100;
    EXPECT_TRUE(dark);

    QPalette palette;
    palette.setColor(QPalette::Button, QColor(10, 200, 10));
    RenderOptions viewOptions;
    viewOptions.palette = &palette;
    img.fill(Qt::white);
    {
        QPainter p(&img);
        renderRegion(p, ws, SheetGeometry(ws), Rect{0, 0, 4, 5}, QPointF(0, 0), viewOptions);
    }
    EXPECT_EQ(img.pixelColor(200, 10), QColor(10, 200, 10));
}
