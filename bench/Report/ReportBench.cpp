// The report layer's figures, in one run (offscreen):
//  - generation of a band over 10 000 and 100 000 records x 10 columns, beside filling the same
//    cells straight through the model (the engine's overhead ratio);
//  - .xlsx export of the 1 000 000-cell workbook, beside libxlsxwriter writing the same cells
//    directly (the writer's overhead ratio); HTML and text export; .grw save and load;
//  - range-at-cell look-ups on a worksheet with 1 000 000 ranges.
// Run: build/bin/report_bench. Prints milliseconds and ratios.
#include "Platform/Report/DataSet.h"
#include "Platform/Report/Document.h"
#include "Platform/Report/Engine.h"
#include "Platform/Report/Template.h"
#include "Platform/Report/Writers.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>

using namespace platform::report;

namespace {

constexpr int kColumns = 10;

double millis(const std::function<void()> &f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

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
        ds.addField(QStringLiteral("F%1").arg(c), c % 3 == 0 ? FieldType::Integer : c % 3 == 1 ? FieldType::Float
                                                                                                 : FieldType::String,
                    100);
    ds.createDataSet();
    for (int r = 0; r < records; ++r) {
        ds.append();
        for (int c = 0; c < kColumns; ++c)
            ds.setValue(c, valueOf(r, c));
        ds.post();
    }
}

Template bandTemplate() {
    Template t;
    Worksheet &ws = t.addWorksheet();
    for (int c = 0; c < kColumns; ++c) {
        ws.setCellValue(c, 0, CellValue::string(QStringLiteral("[DS.F%1]").arg(c)));
        ws.modifyStyle(Rect::cell(c, 0), [c](Style &s) {
            s.format = {FormatCategory::Number, c % 3 == 1 ? QStringLiteral("0.00") : QString()};
            s.borders[EdgeBottom].width = 1;
        });
    }
    ws.setBandDataSet(t.addBand(0, kDetailBandClass, BandOrientation::Horizontal, 0, 0), "DS");
    t.addBand(0, kDataBandClass, BandOrientation::Horizontal, 0, 0);
    return t;
}

void generation(int records, Workbook &formed) {
    DataSet ds("DS");
    fillSet(ds, records);
    Template t = bandTemplate();
    double engine = millis([&] {
        GenerateRequest r;
        r.templ = &t;
        r.target = &formed;
        r.dataSets = {&ds};
        if (!generate(r).ok())
            std::printf("generation failed\n");
    });
    Workbook direct;
    double model = millis([&] {
        Workbook::UpdateGuard guard(direct);
        Worksheet &ws = direct.addWorksheet();
        Style s;
        s.borders[EdgeBottom].width = 1;
        for (int r = 0; r < records; ++r)
            for (int c = 0; c < kColumns; ++c) {
                int i = ws.ensureCell(c, r);
                ws.setValue(i, ds.value(r, c));
                ws.setStyle(i, s);
            }
    });
    std::printf("generation %7d x %d: engine %8.1f ms, model directly %8.1f ms, ratio %.2f\n", records, kColumns,
                engine, model, engine / model);
}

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
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        lxw_format *two = workbook_add_format(book);
        format_set_num_format(two, "0.00");
        format_set_bottom(two, LXW_BORDER_THIN);
        for (int i = 0; i < ws.rangeCount(); ++i) {
            const Range &r = ws.range(i);
            if (r.value.kind() == CellValue::Kind::String) {
                QByteArray u = r.value.toStringRef().toUtf8();
                worksheet_write_string(sheet, static_cast<lxw_row_t>(r.rect.top), static_cast<lxw_col_t>(r.rect.left),
                                       u.constData(), two);
            } else {
                worksheet_write_number(sheet, static_cast<lxw_row_t>(r.rect.top), static_cast<lxw_col_t>(r.rect.left),
                                       r.value.toDouble(), two);
            }
        }
        workbook_close(book);
    });
    std::printf("xlsx export of %d cells: writer %8.1f ms, libxlsxwriter directly %8.1f ms, ratio %.2f\n",
                ws.rangeCount(), writer, direct, writer / direct);
    std::printf("html export: %8.1f ms\n", millis([&] { exportHtml(wb, dir.filePath("bench.htm"), &error); }));
    std::printf("text export: %8.1f ms\n", millis([&] { exportText(wb, dir.filePath("bench.txt"), "\t", &error); }));
    std::printf(".grw save:   %8.1f ms\n", millis([&] { saveGrw(wb, dir.filePath("bench.grw"), &error); }));
    Workbook back;
    std::printf(".grw load:   %8.1f ms\n", millis([&] {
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
        Workbook::UpdateGuard guard(wb);
        for (int r = 0; r < 1000; ++r)
            for (int c = 0; c < 1000; ++c)
                ws.setCellValue(c, r, CellValue::integer(r));
    }
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, 999);
    std::vector<std::pair<int, int>> cells(1 << 20);
    for (auto &p : cells)
        p = {pick(rng), pick(rng)};
    ws.rangeIndexAt(0, 0); // builds the index
    long long found = 0;
    double ms = millis([&] {
        for (const auto &[c, r] : cells) {
            int i = ws.rangeIndexAt(c, r);
            benchmark::DoNotOptimize(i);
            found += i >= 0;
        }
    });
    std::printf("range at cell on %d ranges: %.1f million look-ups per second (%lld found)\n", ws.rangeCount(),
                cells.size() / ms / 1000.0, found);
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Workbook small, big;
    generation(10000, small);
    generation(100000, big);
    exports(big);
    lookups();
    return 0;
}
