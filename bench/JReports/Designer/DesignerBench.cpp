// The template designer on large worksheets, each beside a plain loop over the model doing the
// same work, in one run:
//   - find over 50 000 cell objects with the match in the last one, and replace-all over them;
//   - a text of 10 000 lines of 10 fields pasted, and the same block copied as text;
//   - the frame's own copy and paste actions through the clipboard (both forms) on that block.
// Every figure is the median of several runs with its range; the ratios are per run.
//   jreports_designer_bench [runs]
#include "Framegriddesigner.h"

#include "Platform/Report/Workbook.h"
#include "Platform/Report/WorkbookGrid.h"
#include "RatioRuns.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

namespace rp = platform::report;
using Clock = std::chrono::steady_clock;
using jreports::TfrmGridDesigner;

double msSince(Clock::time_point a) {
    return std::chrono::duration<double, std::milli>(Clock::now() - a).count();
}

constexpr int kCells = 50000, kCols = 100;
constexpr int kLines = 10000, kFields = 10;

// 50 000 one-cell ranges, 100 to a row; only the last holds the pattern.
void fillForFind(rp::Worksheet &ws) {
    rp::Workbook::UpdateGuard g(ws.workbook());
    for (int i = 0; i < kCells; ++i)
        ws.setCellValue(i % kCols, i / kCols,
                        rp::CellValue::string(i == kCells - 1 ? QStringLiteral("last xNeedlex")
                                                              : QStringLiteral("cell a %1").arg(i)));
}

QString pasteText() {
    QString t;
    t.reserve(kLines * kFields * 8);
    for (int l = 0; l < kLines; ++l) {
        for (int f = 0; f < kFields; ++f) {
            if (f)
                t += '\t';
            t += QStringLiteral("v%1_%2").arg(l).arg(f);
        }
        t += QStringLiteral("\r\n");
    }
    return t;
}

struct Pair {
    std::vector<double> designer, plain;
    bench::RatioRuns ratio;
};

void print(const char *name, Pair &p) {
    auto line = [](const char *label, std::vector<double> v) {
        std::sort(v.begin(), v.end());
        std::printf("  %-12s median %9.2f ms  (min %.2f, max %.2f)\n", label, v[v.size() / 2], v.front(), v.back());
    };
    std::printf("%s\n", name);
    line("designer", p.designer);
    line("plain loop", p.plain);
    bench::printRuns("  ratio designer/plain", p.ratio);
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("%d runs; find/replace over %d cell objects, paste/copy of %d lines x %d fields\n", runs, kCells,
                kLines, kFields);

    rp::Workbook base;
    fillForFind(base.addWorksheet());
    Pair find, replace, paste, copy, frameCopy, framePaste;
    const QString text = pasteText();
    // The same fields ready made for the plain loop.
    std::vector<QString> values;
    for (int l = 0; l < kLines; ++l)
        for (int f = 0; f < kFields; ++f)
            values.push_back(QStringLiteral("v%1_%2").arg(l).arg(f));
    const rp::Rect block{0, 0, kFields - 1, kLines - 1};
    volatile long long sink = 0;

    for (int r = 0; r < runs; ++r) {
        // Find: the designer's search from the first object (the selection's corner is empty).
        {
            const rp::Worksheet &ws = base.worksheet(0);
            auto a = Clock::now();
            const int found = jreports::FindRangeText(ws, -1, QStringLiteral("needle"), false);
            const double d = msSince(a);
            a = Clock::now();
            int plain = -1;
            const QString p = QStringLiteral("NEEDLE");
            for (int i = 0; i < ws.rangeCount() && plain < 0; ++i)
                if (ws.range(i).value.toStringRef().toUpper().contains(p))
                    plain = i;
            const double q = msSince(a);
            if (found != kCells - 1 || plain != found)
                std::fprintf(stderr, "find: %d / %d\n", found, plain);
            find.designer.push_back(d);
            find.plain.push_back(q);
            find.ratio.values.push_back(d / q);
        }
        // Replace-all of "a" by "b", letter case ignored, on copies of the sheet.
        {
            rp::Workbook one = base, two = base;
            one.worksheet(0).setCellValue(0, 0, rp::CellValue::string("cell a 0")); // detach before timing
            two.worksheet(0).setCellValue(0, 0, rp::CellValue::string("cell a 0"));
            auto a = Clock::now();
            const int n = jreports::ReplaceAllText(one.worksheet(0), "a", "b", false);
            const double d = msSince(a);
            a = Clock::now();
            int m = 0;
            {
                rp::Worksheet &ws = two.worksheet(0);
                rp::Workbook::UpdateGuard g(two);
                for (int i = 0; i < ws.rangeCount(); ++i) {
                    QString t = ws.range(i).value.toStringRef();
                    const QString s = t;
                    if (t.replace("a", "b", Qt::CaseInsensitive) != s) {
                        ws.setValue(i, rp::CellValue::string(t));
                        ++m;
                    }
                }
            }
            const double q = msSince(a);
            if (n != m || n != kCells)
                std::fprintf(stderr, "replace: %d / %d\n", n, m);
            replace.designer.push_back(d);
            replace.plain.push_back(q);
            replace.ratio.values.push_back(d / q);
        }
        // Paste of the text beside setting the same cells through the model.
        rp::Workbook pasted;
        {
            pasted.addWorksheet();
            rp::Workbook plainBook;
            plainBook.addWorksheet();
            auto a = Clock::now();
            rp::Rect written;
            QString error;
            jreports::PasteTextIntoCells(pasted.worksheet(0), 0, 0, text, &written, &error);
            const double d = msSince(a);
            a = Clock::now();
            {
                rp::Worksheet &ws = plainBook.worksheet(0);
                rp::Workbook::UpdateGuard g(plainBook);
                for (int l = 0; l < kLines; ++l)
                    for (int f = 0; f < kFields; ++f)
                        ws.setValue(ws.ensureCell(f, l),
                                    rp::CellValue::string(values[static_cast<size_t>(l * kFields + f)]));
            }
            const double q = msSince(a);
            if (written != block || pasted.worksheet(0).rangeCount() != plainBook.worksheet(0).rangeCount())
                std::fprintf(stderr, "paste: wrong area\n");
            paste.designer.push_back(d);
            paste.plain.push_back(q);
            paste.ratio.values.push_back(d / q);
        }
        // Copy of the block as text beside reading the same cells through the model.
        {
            const rp::Worksheet &ws = pasted.worksheet(0);
            auto a = Clock::now();
            const QString out = jreports::SelectionPlainText(ws, block);
            const double d = msSince(a);
            a = Clock::now();
            QString plain;
            plain.reserve(out.size());
            for (int l = 0; l < kLines; ++l) {
                if (l)
                    plain += QStringLiteral("\r\n");
                for (int f = 0; f < kFields; ++f) {
                    if (f)
                        plain += '\t';
                    if (const int i = ws.rangeIndexAt(f, l); i >= 0)
                        plain += ws.range(i).value.toStringRef();
                }
            }
            const double q = msSince(a);
            if (plain != out || out + "\r\n" != text)
                std::fprintf(stderr, "copy: texts differ\n");
            sink += out.size();
            copy.designer.push_back(d);
            copy.plain.push_back(q);
            copy.ratio.values.push_back(d / q);
        }
        // The frame's actions: copy (text and the grid's own form on the clipboard) and paste of
        // both at another place, beside the plain text copy and paste above.
        {
            TfrmGridDesigner frame;
            frame.EditMode = true;
            frame.SetWorkbook(&pasted);
            frame.vgrWorkbookGrid->setSelection(block);
            auto a = Clock::now();
            frame.actCopy->trigger();
            const double d = msSince(a);
            frameCopy.designer.push_back(d);
            frameCopy.plain.push_back(copy.plain.back());
            frameCopy.ratio.values.push_back(d / copy.plain.back());
            frame.vgrWorkbookGrid->setSelection(rp::Rect::cell(kFields + 1, 0));
            frame.UpdateActions();
            a = Clock::now();
            frame.actPaste->trigger();
            const double e = msSince(a);
            framePaste.designer.push_back(e);
            framePaste.plain.push_back(paste.plain.back());
            framePaste.ratio.values.push_back(e / paste.plain.back());
            if (frame.vgrWorkbookGrid->lastSelection() != rp::Rect{kFields + 1, 0, 2 * kFields, kLines - 1})
                std::fprintf(stderr, "frame paste: wrong area\n");
            frame.SetWorkbook(nullptr);
        }
    }
    print("find (match in the last of 50 000 objects)", find);
    print("replace-all of a by b (all 50 000 changed)", replace);
    print("paste text (10 000 x 10) vs setting the cells", paste);
    print("copy as text (10 000 x 10) vs reading the cells", copy);
    print("frame copy action (text + own form) vs reading the cells", frameCopy);
    print("frame paste action (text, then own form) vs setting the cells", framePaste);
    return sink < 0;
}
