/*
 * Turns a workbook into one self-contained HTML page: each worksheet becomes a table, styles are
 * written inline and pictures are embedded as base64 data. The page builder appends one sheet
 * after another to a single string, and the sheet writer first settles which rows and columns are
 * visible, then where pictures go, and only then emits cells. That order matters because picture
 * placement and cell spans both rely on the visibility flags. The file export wraps the same bytes
 * that the in-memory export returns.
 */
#include "Workbook.h"
#include "WriterSupport.h"
#include "Writers.h"

#include <map>
#include <unordered_map>

namespace platform::report {

namespace {

// Markup is escaped before the breaks go in, otherwise the <br> tags would be escaped too. CRLF is
// folded first so that it gives one break: "a\r\nb" becomes "a<br>b", not two breaks.
QString escape(const QString &text) {
    QString out = text.toHtmlEscaped();
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    out.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return out;
}

// Empty when the colour has no RGB value, which callers must test for. Six zero-padded digits are
// required: 0xff gives "#0000ff".
QString cssColor(color::TColor c) {
    auto rgb = color::toRgb(c);
    return rgb ? QStringLiteral("#%1").arg(*rgb, 6, 16, QLatin1Char('0')) : QString();
}

QString cssBorder(const Border &b) {
    if (!b.visible())
        return QStringLiteral("none");
    const char *style = b.style == LineDash || b.style == LineDashDot || b.style == LineDashDotDot ? "dashed"
                        : b.style == LineDot                                                      ? "dotted"
                                                                                                  : "solid";
    // A visible border needs some colour, so one without RGB falls back to black: width 2, dashed,
    // gives "2px dashed #000000".
    QString c = cssColor(b.color);
    return QStringLiteral("%1px %2 %3").arg(b.width).arg(QLatin1String(style), c.isEmpty() ? QStringLiteral("#000000") : c);
}

// The result goes inside a double-quoted style attribute, so it must hold no raw double quote; the
// font name is the one free text here, single-quoted with its own single quotes removed and the
// rest escaped.
QString cssOf(const Style &s, CellValue::Kind kind) {
    QStringList p;
    p << QStringLiteral("font-family:'%1'").arg(QString(s.font.name).remove(QLatin1Char('\'')).toHtmlEscaped());
    p << QStringLiteral("font-size:%1pt").arg(s.font.size);
    if (s.font.bold)
        p << QStringLiteral("font-weight:bold");
    if (s.font.italic)
        p << QStringLiteral("font-style:italic");
    // Both decorations share one declaration, since a second text-decoration would override the
    // first.
    if (s.font.underline || s.font.strikeOut)
        p << QStringLiteral("text-decoration:%1%2")
                 .arg(s.font.underline ? QStringLiteral("underline") : QString(),
                      s.font.strikeOut ? QStringLiteral(" line-through") : QString());
    if (QString c = cssColor(s.font.color); !c.isEmpty())
        p << QStringLiteral("color:") + c;
    if (s.fill.visible())
        if (QString c = cssColor(s.fill.backColor); !c.isEmpty())
            p << QStringLiteral("background-color:") + c;
    p << QStringLiteral("border-left:") + cssBorder(s.borders[EdgeLeft]);
    p << QStringLiteral("border-top:") + cssBorder(s.borders[EdgeTop]);
    p << QStringLiteral("border-right:") + cssBorder(s.borders[EdgeRight]);
    p << QStringLiteral("border-bottom:") + cssBorder(s.borders[EdgeBottom]);
    // General alignment depends on the value: numbers and dates go right, everything else left.
    // Alignments other than centre and right are written as left.
    int h = s.hAlign;
    if (h == HAlignGeneral)
        h = (kind == CellValue::Kind::Integer || kind == CellValue::Kind::Double || kind == CellValue::Kind::DateTime)
                ? HAlignRight
                : HAlignLeft;
    p << QStringLiteral("text-align:%1").arg(h == HAlignCenter ? QStringLiteral("center")
                                             : h == HAlignRight ? QStringLiteral("right")
                                                                : QStringLiteral("left"));
    p << QStringLiteral("vertical-align:%1").arg(s.vAlign == VAlignTop      ? QStringLiteral("top")
                                                 : s.vAlign == VAlignCenter ? QStringLiteral("middle")
                                                                            : QStringLiteral("bottom"));
    p << (s.wordWrap ? QStringLiteral("white-space:pre-wrap") : QStringLiteral("white-space:nowrap"));
    return p.join(QLatin1Char(';'));
}

void writeSheet(QString &out, const Worksheet &ws) {
    int lastRow = ws.lastRow(), lastCol = ws.lastColumn();
    // A picture may be anchored beyond the last used cell, so the grid grows to give it a row and
    // column.
    for (const Picture &p : ws.pictures()) {
        lastRow = std::max(lastRow, p.row);
        lastCol = std::max(lastCol, p.column);
    }
    std::vector<char> rowVisible(static_cast<std::size_t>(lastRow + 1)), colVisible(static_cast<std::size_t>(lastCol + 1));
    for (int r = 0; r <= lastRow; ++r)
        rowVisible[static_cast<std::size_t>(r)] = ws.rowHeight(r) > 0;
    for (int c = 0; c <= lastCol; ++c)
        colVisible[static_cast<std::size_t>(c)] = ws.columnWidth(c) > 0;
    // Counts visible entries with both ends included: columns 1 to 4 with column 2 hidden give 3.
    auto visibleCount = [](const std::vector<char> &v, int from, int to) {
        int n = 0;
        for (int i = from; i <= to; ++i)
            n += v[static_cast<std::size_t>(i)] ? 1 : 0;
        return n;
    };

    // Pictures at the cell that shows their anchor.
    std::map<std::pair<int, int>, QString> images;
    for (const Picture &p : ws.pictures()) {
        int col = p.column, row = p.row;
        // Cells covered by a range get no td of their own, so a picture over a range moves to the
        // cell where the range is shown. Outside a range, a picture anchored in a hidden row or
        // column is dropped.
        if (const Range *r = ws.rangeAt(col, row)) {
            std::tie(col, row) = writer::shownCell(ws, r->rect);
        } else if (col > lastCol || row > lastRow || !colVisible[static_cast<std::size_t>(col)] ||
                   !rowVisible[static_cast<std::size_t>(row)]) {
            continue;
        }
        if (col < 0 || row < 0)
            continue;
        // Appending keeps all pictures that land on the same cell, in sheet order.
        images[{col, row}] += QStringLiteral("<img alt=\"\" width=\"%1\" height=\"%2\" src=\"data:image/png;base64,%3\">")
                                  .arg(p.width)
                                  .arg(p.height)
                                  .arg(QString::fromLatin1(p.png.toBase64()));
    }

    out += QLatin1String("<table style=\"border-collapse:collapse;table-layout:fixed\">\n<caption>");
    out += escape(ws.title());
    out += QLatin1String("</caption>\n<colgroup>");
    for (int c = 0; c <= lastCol; ++c)
        if (colVisible[static_cast<std::size_t>(c)])
            out += QStringLiteral("<col style=\"width:%1px\">").arg(units::twipsToPixels(ws.columnWidth(c)));
    out += QLatin1String("</colgroup>\n");
    std::unordered_map<std::uint32_t, QString> css[3];
    for (int r = 0; r <= lastRow; ++r) {
        // Hidden rows and columns are left out entirely, which is why spans count visible ones
        // only.
        if (!rowVisible[static_cast<std::size_t>(r)])
            continue;
        out += QStringLiteral("<tr style=\"height:%1px\">").arg(units::twipsToPixels(ws.rowHeight(r)));
        for (int c = 0; c <= lastCol; ++c) {
            if (!colVisible[static_cast<std::size_t>(c)])
                continue;
            int i = ws.rangeIndexAt(c, r);
            QString pictures;
            if (auto it = images.find({c, r}); it != images.end())
                pictures = it->second;
            if (i < 0) {
                // A cell outside any range still needs its td, or later cells in the row would
                // shift left.
                out += QLatin1String("<td>") + pictures + QLatin1String("</td>");
                continue;
            }
            const Range &range = ws.range(i);
            const Rect &rect = range.rect;
            // A range starts at its first visible cell; its other cells are covered by the spans.
            if (writer::shownCell(ws, rect) != std::pair<int, int>(c, r))
                continue;
            // Clamped to the grid because the flags end at lastCol and lastRow; a range reaching
            // further would read past them.
            int colspan = visibleCount(colVisible, rect.left, std::min(rect.right, lastCol));
            int rowspan = visibleCount(rowVisible, rect.top, std::min(rect.bottom, lastRow));
            int kindClass = range.value.isNumeric() ? 1 : 0;
            // Style text is built once per sheet for each style index and numeric class. cssOf
            // never returns an empty string, so empty means not built yet.
            QString &style = css[kindClass][range.style];
            if (style.isEmpty())
                style = cssOf(ws.workbook().styles().at(range.style), range.value.kind());
            out += QLatin1String("<td");
            if (colspan > 1)
                out += QStringLiteral(" colspan=\"%1\"").arg(colspan);
            if (rowspan > 1)
                out += QStringLiteral(" rowspan=\"%1\"").arg(rowspan);
            out += QLatin1String(" style=\"") + style + QLatin1String("\">");
            out += pictures;
            out += escape(ws.displayText(i));
            out += QLatin1String("</td>");
        }
        out += QLatin1String("</tr>\n");
    }
    out += QLatin1String("</table>\n");
}

} // namespace

// Encoded as UTF-8 to match the charset declared in the head. A workbook without sheets gives a
// page with an empty title and body.
QByteArray htmlExportBytes(const Workbook &wb) {
    QString out = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>");
    out += wb.worksheetCount() > 0 ? escape(wb.worksheet(0).title()) : QString();
    out += QLatin1String("</title>\n<style>td{overflow:hidden;padding:1px 2px}caption{font-weight:bold;text-align:left}"
                         "</style>\n</head>\n<body>\n");
    for (int s = 0; s < wb.worksheetCount(); ++s)
        writeSheet(out, wb.worksheet(s));
    out += QLatin1String("</body>\n</html>\n");
    return out.toUtf8();
}

bool exportHtml(const Workbook &wb, const QString &path, QString *error) {
    // The bytes are complete before replace is called, so an exception while building them leaves
    // the path untouched.
    return writer::guarded(error, [&] { return writer::replace(path, htmlExportBytes(wb), error); });
}

} // namespace platform::report
