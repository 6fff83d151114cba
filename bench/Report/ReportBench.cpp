// The report layer's figures, in one run (offscreen):
//  - generation of a band over 10 000 and 100 000 records x 10 columns, beside filling the same
//    cells straight through the model (the engine's overhead ratio);
//  - .xlsx export of the 1 000 000-cell workbook, beside libxlsxwriter writing the same cells
//    directly (the writer's overhead ratio); HTML and text export; .grw save and load;
//  - range-at-cell look-ups on a worksheet with 1 000 000 ranges;
//  - paging: pagination and rendering of every page of that workbook, beside drawing the same
//    texts straight with QPainter (the renderer's overhead ratio);
//  - grid: painting one screen of the 100 000-row worksheet at its top, middle and end;
//  - parameter-table refill: 2 000 value cells rewritten in one update bracket and one repaint of
//    the view, as a share of the 500 ms polling period;
//  - template scripts (ScriptBench.cpp).
// Run: build/bin/report_bench (or "report_bench scripts" for the scripts alone). Prints milliseconds
// and ratios.
#include "Platform/Report/DataSet.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/Engine.h"
#include "Platform/Report/PageRenderer.h"
#include "Platform/Report/Paginator.h"
#include "Platform/Report/Template.h"
#include "Platform/Report/WorkbookGrid.h"
#include "Platform/Report/Writers.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

using namespace platform::report;

namespace {

// Shared by the data set, the template and the direct fill, which have to agree on it. With 100
// 000 records it gives the 1 000 000 cells used by the later figures.
constexpr int kColumns = 10;

double millis(const std::function<void()> &f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The column picks the type: 0, 3, 6 and 9 are integers, 1, 4 and 7 numbers, 2, 5 and 8 non-ASCII
// texts. Record 12 gives 123 in column 3 and 4.0 in column 1. fillSet declares its field types by
// the same remainder, so the two must change together.
CellValue valueOf(int record, int col) {
    switch (col % 3) {
    case 0:
        return CellValue::integer(record * 10 + col);
    case 1:
        return CellValue::number(record * 0.25 + col);
    default:
        return CellValue::string(QStringLiteral("текст %1").arg(record));
    }
}

void fillSet(DataSet &ds, int records) {
    ds.clearFields();
    for (int c = 0; c < kColumns; ++c)
        ds.addField(QStringLiteral("F%1").arg(c),
                    c % 3 == 0   ? FieldType::Integer
                    : c % 3 == 1 ? FieldType::Float
                                 : FieldType::String,
                    100);
    // The fields have to be declared before the set is created, and every record then goes through
    // append, setValue and post.
    ds.createDataSet();
    for (int r = 0; r < records; ++r) {
        ds.append();
        for (int c = 0; c < kColumns; ++c)
            ds.setValue(c, valueOf(r, c));
        ds.post();
    }
}

// A single template row whose cells name the fields F0..F9. The prefix "DS" in the cell texts, the
// name given to the band and the name of the data set in generation() must be the same for the
// fields to be found.
Template bandTemplate() {
    Template t;
    Worksheet &ws = t.addWorksheet();
    for (int c = 0; c < kColumns; ++c) {
        ws.setCellValue(c, 0, CellValue::string(QStringLiteral("[DS.F%1]").arg(c)));
        // The lambda takes the column by value; only columns 1, 4 and 7 get the "0.00" format,
        // while the bottom border goes to all of them.
        ws.modifyStyle(Rect::cell(c, 0), [c](Style &s) {
            s.format = {FormatCategory::Number, c % 3 == 1 ? QStringLiteral("0.00") : QString()};
            s.borders[EdgeBottom].width = 1;
        });
    }
    ws.setBandDataSet(t.addBand(0, kDetailBandClass, BandOrientation::Horizontal, 0, 0), "DS");
    t.addBand(0, kDataBandClass, BandOrientation::Horizontal, 0, 0);
    return t;
}

// Leaves the engine's result in `formed`, which main passes on to the later measurements. Data set
// and template are made before the clock starts, and the direct fill reads its values from the
// same set, so the ratio compares only the ways of producing cells.
void generation(int records, Workbook &formed) {
    DataSet ds("DS");
    fillSet(ds, records);
    Template t = bandTemplate();
    double engine = millis([&] {
        GenerateRequest r;
        r.templ = &t;
        r.target = &formed;
        // The request holds plain pointers, so template, target and data set have to live until
        // generate() returns.
        r.dataSets = {&ds};
        if (!generate(r).ok())
            std::printf("generation failed\n");
    });
    Workbook direct;
    double model = millis([&] {
        // The guard closes inside the timed lambda, so whatever the end of the update bracket
        // costs is part of the model's time.
        Workbook::UpdateGuard guard(direct);
        Worksheet &ws = direct.addWorksheet();
        Style s;
        s.borders[EdgeBottom].width = 1;
        for (int r = 0; r < records; ++r)
            for (int c = 0; c < kColumns; ++c) {
                // The index from ensureCell serves both setters, which saves a second look-up of
                // the cell.
                int i = ws.ensureCell(c, r);
                ws.setValue(i, ds.value(r, c));
                ws.setStyle(i, s);
            }
    });
    std::printf("generation %7d x %d: engine %8.1f ms, model directly %8.1f ms, ratio %.2f\n", records, kColumns,
                engine, model, engine / model);
}

// Writes the workbook in every format to a temporary folder. The direct .xlsx goes through the
// same ranges in index order, so both writers handle the same values.
void exports(const Workbook &wb) {
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("bench.xlsx");
    QString error;
    double writer = millis([&] {
        if (!exportXlsx(wb, xlsx, nullptr, &error))
            std::printf("xlsx failed: %s\n", error.toUtf8().constData());
    });
    const Worksheet &ws = wb.worksheet(0);
    double direct = millis([&] {
        QByteArray name = QFile::encodeName(dir.filePath("direct.xlsx"));
        lxw_workbook *book = workbook_new(name.constData());
        // A null name lets libxlsxwriter give the sheet its default one.
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        lxw_format *two = workbook_add_format(book);
        format_set_num_format(two, "0.00");
        format_set_bottom(two, LXW_BORDER_THIN);
        for (int i = 0; i < ws.rangeCount(); ++i) {
            const Range &r = ws.range(i);
            // Texts are converted because libxlsxwriter takes UTF-8; every other kind is written
            // as a double. The conversion is part of the direct time.
            if (r.value.kind() == CellValue::Kind::String) {
                QByteArray u = r.value.toStringRef().toUtf8();
                worksheet_write_string(sheet, static_cast<lxw_row_t>(r.rect.top), static_cast<lxw_col_t>(r.rect.left),
                                       u.constData(), two);
            } else {
                worksheet_write_number(sheet, static_cast<lxw_row_t>(r.rect.top), static_cast<lxw_col_t>(r.rect.left),
                                       r.value.toDouble(), two);
            }
        }
        // libxlsxwriter assembles and packs the file only on closing, so this call has to be
        // inside the timed part.
        workbook_close(book);
    });
    std::printf("xlsx export of %d cells: writer %8.1f ms, libxlsxwriter directly %8.1f ms, ratio %.2f\n",
                ws.rangeCount(), writer, direct, writer / direct);
    std::printf("html export: %8.1f ms\n", millis([&] { exportHtml(wb, dir.filePath("bench.htm"), &error); }));
    std::printf("text export: %8.1f ms\n", millis([&] { exportText(wb, dir.filePath("bench.txt"), "\t", &error); }));
    std::printf(".grw save:   %8.1f ms\n", millis([&] { saveGrw(wb, dir.filePath("bench.grw"), &error); }));
    Workbook back;
    std::printf(".grw load:   %8.1f ms\n", millis([&] {
                    // Reads the file saved just above, so the save has to come first.
                    if (!loadGrw(dir.filePath("bench.grw"), back, &error))
                        std::printf("load failed: %s\n", error.toUtf8().constData());
                }));
    std::printf(".grw size:   %8.1f MiB for %d cells\n", QFileInfo(dir.filePath("bench.grw")).size() / 1048576.0,
                ws.rangeCount());
}

void lookups() {
    Workbook wb;
    Worksheet &ws = wb.addWorksheet();
    {
        // The bracket ends with this block, so the million single-cell ranges are complete before
        // the first look-up.
        Workbook::UpdateGuard guard(wb);
        for (int r = 0; r < 1000; ++r)
            for (int c = 0; c < 1000; ++c)
                ws.setCellValue(c, r, CellValue::integer(r));
    }
    // A fixed seed gives the same cells in every run of the program, which keeps the figures
    // comparable.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, 999);
    // The 1 048 576 positions are drawn beforehand, so the random generator is not in the measured
    // time.
    std::vector<std::pair<int, int>> cells(1 << 20);
    for (auto &p : cells)
        p = {pick(rng), pick(rng)};
    ws.rangeIndexAt(0, 0); // builds the index
    long long found = 0;
    double ms = millis([&] {
        for (const auto &[c, r] : cells) {
            int i = ws.rangeIndexAt(c, r);
            // Keeps the compiler from dropping a look-up; the count of hits is printed as well and
            // should equal the number of positions, since every cell is filled.
            benchmark::DoNotOptimize(i);
            found += i >= 0;
        }
    });
    // Look-ups per millisecond divided by 1000 are millions per second: 1 048 576 in 100 ms print
    // as 10.5.
    std::printf("range at cell on %d ranges: %.1f million look-ups per second (%lld found)\n", ws.rangeCount(),
                cells.size() / ms / 1000.0, found);
}

// The geometry and layout made in the timed pagination are used again by both drawing passes, so
// neither pays for them and both draw the same pages.
void paging(const Workbook &wb) {
    const Worksheet &ws = wb.worksheet(0);
    SheetGeometry g;
    PageLayout layout;
    const double pagination = millis([&] {
        // paginate() takes the geometry as input, so it is rebuilt from the sheet first.
        g.rebuild(ws);
        layout = paginate(ws, g);
    });
    const QSize paper = layout.paper.toSize();
    QImage page(paper, QImage::Format_RGB32);
    const double rendering = millis([&] {
        for (int i = 0; i < layout.pageCount(); ++i) {
            page.fill(Qt::white);
            // The painter lives for one page only and ends before the next fill() touches the
            // image it draws on.
            QPainter p(&page);
            renderPage(p, ws, g, layout, i);
        }
    });
    // The floor: every page's displayed texts drawn straight into their cells, nothing else.
    const double straight = millis([&] {
        QFont font(QStringLiteral("Arial"));
        for (int i = 0; i < layout.pageCount(); ++i) {
            page.fill(Qt::white);
            QPainter p(&page);
            p.setFont(font);
            const Rect &cells = layout.pages[static_cast<std::size_t>(i)];
            p.translate(layout.printable.topLeft());
            for (int r = cells.top; r <= cells.bottom; ++r)
                for (int c = cells.left; c <= cells.right; ++c) {
                    // A negative index means that no range covers the cell, so there is no text to
                    // draw.
                    const int k = ws.rangeIndexAt(c, r);
                    if (k < 0)
                        continue;
                    // Sheet positions are made relative to the page's first cell: if that row
                    // starts at 1000 and this one at 1020, the text goes to y = 20 below the
                    // printable corner.
                    const QRectF cell(double(g.columnX(c) - g.columnX(cells.left)),
                                      double(g.rowY(r) - g.rowY(cells.top)), g.columnWidth(c), g.rowHeight(r));
                    p.drawText(cell, Qt::AlignLeft | Qt::AlignBottom, ws.displayText(k));
                }
        }
    });
    std::printf("paging of %d cells: pagination %8.1f ms, %d pages rendered in %8.1f ms (%.2f ms a page); "
                "texts drawn straight %8.1f ms, ratio %.2f\n",
                ws.rangeCount(), pagination, layout.pageCount(), rendering, rendering / layout.pageCount(), straight,
                rendering / straight);
}

// Paints into an image of the grid's own size. The ratio to the top shows whether painting grows
// dearer further down the sheet.
void gridScreens(Workbook &wb) {
    WorkbookGrid grid;
    grid.resize(1280, 800);
    grid.show();
    grid.setWorkbook(&wb);
    QCoreApplication::processEvents();
    QImage screen(grid.size(), QImage::Format_RGB32);
    // lastRow() counts from zero, so 99 999 becomes 100 000 rows. The end place is then row 99
    // 970; a sheet of fewer than 30 rows would give a negative one.
    const int rows = wb.worksheet(0).lastRow() + 1;
    const std::pair<const char *, int> places[] = {{"top", 0}, {"middle", rows / 2}, {"end", rows - 30}};
    // Rounds over the three places, the best round of each: other work on the machine shows less.
    constexpr int kRounds = 8, kRepeats = 10;
    // Starts far above any real time, so the first round replaces it.
    double best[3] = {1e9, 1e9, 1e9};
    for (int round = 0; round < kRounds; ++round)
        for (int k = 0; k < 3; ++k) {
            grid.scrollTo(0, places[k].second);
            grid.setSelection(Rect::cell(0, places[k].second));
            grid.render(&screen); // glyphs of this place cached
            // Each round gives the mean of ten paintings, and std::min then keeps the lowest mean
            // of the eight rounds.
            const double ms = millis([&] {
                                  for (int i = 0; i < kRepeats; ++i)
                                      grid.render(&screen);
                              }) /
                              kRepeats;
            best[k] = std::min(best[k], ms);
        }
    for (int k = 0; k < 3; ++k)
        std::printf("grid screen 1280 x 800 of %d rows at the %-6s (row %6d): %6.2f ms, ratio to the top %.2f\n", rows,
                    places[k].first, places[k].second, best[k], best[k] / best[0]);
}

// Sets up a bare read-only view that shows a whole table of 100 x 20 cells, then rewrites every
// value and repaints it a hundred times. The result is the mean cost of one such cycle.
void parameterTable() {
    Workbook wb;
    Worksheet &ws = wb.addWorksheet();
    constexpr int kRows = 100, kCols = 20;
    {
        Workbook::UpdateGuard guard(wb);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                ws.setCellValue(c, r, CellValue::number(r + c));
                ws.modifyStyle(Rect::cell(c, r), [](Style &s) { s.format = {FormatCategory::Number, "0.00"}; });
            }
    }
    WorkbookGrid view;
    view.setReadOnly(true);
    view.setColumnHeadersVisible(false);
    view.setRowHeadersVisible(false);
    view.setScrollBarsVisible(false);
    view.setBorder(false);
    view.setWorkbook(&wb);
    // The used area depends on the workbook and on the hidden headers, bars and border, so the
    // size is taken after all of them are set. The view then shows every cell, and each repaint
    // covers the whole table.
    view.resize(view.usedAreaSize());
    view.show();
    QCoreApplication::processEvents();
    // The range indexes are looked up once, outside the measured time. They hold because the
    // cycles only change values and neither add nor remove ranges.
    std::vector<int> cells;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            cells.push_back(ws.rangeIndexAt(c, r));
    constexpr int kCycles = 100;
    double value = 0;
    const double ms = millis([&] {
                          for (int cycle = 0; cycle < kCycles; ++cycle) {
                              {
                                  // The inner block closes the bracket before the repaint, so the
                                  // view paints a finished refill.
                                  Workbook::UpdateGuard guard(wb);
                                  // The running sum changes each cell in every cycle: the first
                                  // one gets 0.37, then 740.37 after 2 000 steps, so its text is
                                  // never the same twice.
                                  for (int i : cells)
                                      ws.setValue(i, CellValue::number(value += 0.37));
                              }
                              // The cells are painted on the viewport, and repaint() does it at
                              // once, inside the measured time.
                              view.viewport()->repaint();
                          }
                      }) /
                      kCycles;
    std::printf("parameter table: %zu value cells rewritten in one bracket and the view repainted: %.2f ms, "
                "%.2f %% of the 500 ms polling period\n",
                cells.size(), ms, ms / 500.0 * 100.0);
}

} // namespace

// Declared outside the unnamed namespace, because a function inside it could not be linked to a
// definition in another source file.
void templateScriptFigures();

int main(int argc, char **argv) {
    // Set before QApplication is made and without regard to the user's value, so this program
    // always runs without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "scripts") {
        templateScriptFigures();
        return 0;
    }
    Workbook small, big;
    // The small workbook serves only its own generation line; the big one is the input of exports,
    // paging and gridScreens, so it must be generated before them.
    generation(10000, small);
    generation(100000, big);
    exports(big);
    lookups();
    paging(big);
    gridScreens(big);
    parameterTable();
    templateScriptFigures();
    return 0;
}
