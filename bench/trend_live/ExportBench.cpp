// The trend export of two series of one day of one-second samples: the workbook built in the report
// layer's model and written by its .xlsx writer, beside libxlsxwriter writing the same cells with the
// same formats directly. Target: the export through the layer runs at least at 0.8 of the direct
// writer's speed (ratio = direct time / layer time).
#include "TrendLiveBench.h"
#include "Xlsexport.h"

#include "Platform/Report/Workbook.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <xlsxwriter.h>

namespace {

// One sample for each second of the day: 24 * 3600 = 86400.
constexpr int kSamples = 86400;
constexpr double kSecond = 1.0 / 86400;
constexpr double kBegin = 46091.0; // 2026-03-10 00:00 UTC
// A fixed shift of one hour, in days. Both writers add it to each time, so their time cells hold
// the same numbers whatever zone the machine is in.
constexpr double kLocalShift = 1.0 / 24;

// The smallest time of the runs in milliseconds, which drops runs slowed by other work on the
// machine. Every run executes f in full, so its side effects repeat and those of the last run
// remain.
double best(const std::function<void()> &f, int runs = 3) {
    double b = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        b = std::min(b, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return b;
}

// The data is a pure function of the index, so every start of the bench exports identical cells.
// It is built once, outside the timed parts.
std::vector<xlsexport::SeriesSheet> daySeries() {
    std::vector<xlsexport::SeriesSheet> out(2);
    for (int k = 0; k < 2; ++k) {
        xlsexport::SeriesSheet &s = out[static_cast<size_t>(k)];
        s.Title = k == 0 ? QStringLiteral("T_WATER") : QStringLiteral("P_LINE");
        s.Units = k == 0 ? QStringLiteral("°C") : QStringLiteral("бар");
        s.Digits = 2;
        s.Samples.resize(kSamples);
        for (int i = 0; i < kSamples; ++i) {
            xlsexport::Sample &x = s.Samples[static_cast<size_t>(i)];
            x.Time = kBegin + i * kSecond;
            x.Value = 50 + 20 * std::sin(i / 600.0 + k);
            // The first error is at i = 1800 (00:30), the next at 5400, which makes 24 in each
            // series.
            x.Error = i % 3600 == 1800 ? 555 : 0; // an error sample an hour
        }
    }
    return out;
}

// The cells of one series written straight through libxlsxwriter, with the formats the export uses.
void writeDirect(lxw_workbook *book, const xlsexport::SeriesSheet &s) {
    const QByteArray name = s.Title.toUtf8();
    lxw_worksheet *ws = workbook_add_worksheet(book, name.constData());
    // Each call adds a new format that belongs to the workbook and lives until workbook_close. One
    // sheet makes 13: the title and four each for the heading, the body and the last row.
    auto fmt = [&](bool bold, double size, uint8_t align, const char *num, uint8_t left, uint8_t right, uint8_t top,
                   uint8_t bottom) {
        lxw_format *f = workbook_add_format(book);
        if (bold)
            format_set_bold(f);
        format_set_font_size(f, size);
        format_set_font_name(f, "Arial");
        format_set_align(f, align);
        // The library keeps horizontal and vertical alignment apart, so this second call adds to
        // the first and does not replace it.
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (num)
            format_set_num_format(f, num);
        format_set_left(f, left);
        format_set_right(f, right);
        format_set_top(f, top);
        format_set_bottom(f, bottom);
        return f;
    };
    lxw_format *title = fmt(true, 12, LXW_ALIGN_CENTER, nullptr, 0, 0, 0, 0);
    lxw_format *head[4], *body[4], *last[4];
    const char *nums[4] = {nullptr, "dd.mm.yy hh:mm:ss", "0.00", nullptr};
    for (int c = 0; c < 4; ++c) {
        // Thick lines go only on the outer left of column 0 and the outer right of column 3; the
        // inner edges stay thin.
        const uint8_t l = c == 0 ? LXW_BORDER_THICK : LXW_BORDER_THIN, r = c == 3 ? LXW_BORDER_THICK : LXW_BORDER_THIN;
        const uint8_t align = c == 2 ? LXW_ALIGN_RIGHT : LXW_ALIGN_CENTER;
        head[c] = fmt(true, 10, LXW_ALIGN_CENTER, nullptr, l, r, LXW_BORDER_THICK, LXW_BORDER_THICK);
        body[c] = fmt(false, 10, align, nums[c], l, r, LXW_BORDER_THIN, LXW_BORDER_THIN);
        // Same as the body except for the thick bottom line that closes the table, so only the
        // final sample may use it.
        last[c] = fmt(false, 10, align, nums[c], l, r, LXW_BORDER_THIN, LXW_BORDER_THICK);
    }
    const double widths[4] = {100, 200, 100, 200};
    for (int c = 0; c < 4; ++c)
        worksheet_set_column_pixels(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                    static_cast<uint32_t>(widths[c]), nullptr);
    const QByteArray caption = (QStringLiteral("Данные графика ") + s.Title).toUtf8();
    worksheet_merge_range(ws, 0, 0, 0, 3, caption.constData(), title);
    const char *heads[4] = {"Шифр", "Время регистрации", "Значение", "Единицы измерения"};
    for (int c = 0; c < 4; ++c)
        worksheet_write_string(ws, 1, static_cast<lxw_col_t>(c), heads[c], head[c]);
    const QByteArray units = s.Units.toUtf8();
    for (size_t i = 0; i < s.Samples.size(); ++i) {
        const xlsexport::Sample &x = s.Samples[i];
        lxw_format **f = i + 1 == s.Samples.size() ? last : body;
        // Rows 0 and 1 hold the caption and the headings: sample 0 lands in row 2 and sample 86399
        // in row 86401.
        const auto row = static_cast<lxw_row_t>(i + 2);
        worksheet_write_string(ws, row, 0, name.constData(), f[0]);
        worksheet_write_number(ws, row, 1, x.Time + kLocalShift, f[1]);
        // An error sample puts text in the value column in place of its number, so x.Value is not
        // written for it.
        if (x.Error != 0) {
            const QByteArray e = (QStringLiteral("Ошибка ") + QString::number(x.Error)).toUtf8();
            worksheet_write_string(ws, row, 2, e.constData(), f[2]);
        } else {
            worksheet_write_number(ws, row, 2, x.Value, f[2]);
        }
        worksheet_write_string(ws, row, 3, units.constData(), f[3]);
    }
}

int exportPart(int, char **) {
    const std::vector<xlsexport::SeriesSheet> series = daySeries();
    // These pointers refer into series, which has to outlive both measurements and keep its size.
    std::vector<const xlsexport::SeriesSheet *> list{&series[0], &series[1]};
    QTemporaryDir dir;
    const QString layerPath = dir.filePath("layer.xlsx");
    // Overwritten by every run, while layer keeps the fastest one, so the two figures can come
    // from different runs.
    double build = 0;
    // The timed part covers building the model, saving it and destroying the workbook at the end
    // of the lambda.
    const double layer = best([&] {
        const auto t0 = std::chrono::steady_clock::now();
        platform::report::Workbook wb;
        xlsexport::BuildWorkbook(wb, nullptr, list, [](double t) { return t + kLocalShift; });
        build = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        QString error;
        if (!xlsexport::SaveWorkbook(wb, layerPath, false, nullptr, &error))
            std::printf("export failed: %s\n", error.toUtf8().constData());
    });
    const QByteArray directPath = QFile::encodeName(dir.filePath("direct.xlsx"));
    const double direct = best([&] {
        lxw_workbook *book = workbook_new(directPath.constData());
        for (const xlsexport::SeriesSheet *s : list)
            writeDirect(book, *s);
        // Closing assembles and writes the file and frees the workbook with its formats, so it has
        // to stay inside the timed part.
        workbook_close(book);
    });
    // Above 1 the layer is the faster one; 800 ms direct against 1000 ms through the layer gives
    // 0.80, which just meets the target.
    const double ratio = direct / layer;
    std::printf("export of 2 series x %d one-second samples to .xlsx: through the report layer %8.1f ms (model %.1f ms "
                "of the last run), libxlsxwriter directly %8.1f ms; speed ratio %.2f (target >= 0.80: %s)\n",
                kSamples, layer, build, direct, ratio, ratio >= 0.8 ? "met" : "not met");
    // The sizes are read while dir still exists, since its destructor removes the folder with both
    // files.
    std::printf("  files: %lld and %lld bytes\n", static_cast<long long>(QFile(layerPath).size()),
                static_cast<long long>(QFile(QString::fromLocal8Bit(directPath)).size()));
    return 0;
}

const trendlive::BenchPart kPart("2 export", &exportPart);

} // namespace
